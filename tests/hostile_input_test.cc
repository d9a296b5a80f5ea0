// Hostile input against the real binary: whatever the path names, candorix
// converts it or refuses it with the read-failure message and status 1, at
// once and in bounded memory, and never changes the input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace candorix::test {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

std::string Valid(const LdtFixture& fixture = {}) { return JoinLines(LdtLines(fixture)); }

// A valid file with line `number` (1-based) replaced.
std::string WithLine(std::size_t number, const std::string& text, const LdtFixture& fixture = {}) {
  std::vector<std::string> lines = LdtLines(fixture);
  lines[number - 1] = text;
  return JoinLines(lines);
}

// Symmetry 0 with 36 planes of 37 values: an output of about 9 KB.
LdtFixture BigOutput() {
  LdtFixture fixture;
  fixture.symmetry = 0;
  fixture.cAngles.clear();
  fixture.gammaAngles.clear();
  for (int c = 0; c < 360; c += 10) fixture.cAngles.push_back(std::to_string(c));
  for (int g = 0; g <= 180; g += 5) fixture.gammaAngles.push_back(std::to_string(g));
  fixture.intensities.assign(fixture.cAngles.size(),
                             std::vector<std::string>(fixture.gammaAngles.size(), "123.4"));
  return fixture;
}

// `prefix`, then `count` copies of `byte`, then `suffix`, written in blocks
// so that the test process itself stays small.
void WriteLarge(const std::string& path, const std::string& prefix, char byte, std::uint64_t count,
                const std::string& suffix) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << prefix;
  const std::string block(1 << 16, byte);
  for (std::uint64_t left = count; left != 0;) {
    const std::uint64_t n = std::min<std::uint64_t>(left, block.size());
    file.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  file << suffix;
  ASSERT_TRUE(file.good()) << path;
}

// Bytes from a fixed linear congruential sequence.
std::string Junk(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

std::string Utf16(const std::string& text) {
  std::string bytes = "\xff\xfe";
  for (const char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream x(a, std::ios::binary);
  std::ifstream y(b, std::ios::binary);
  std::string blockX(1 << 16, '\0');
  std::string blockY(1 << 16, '\0');
  while (x && y) {
    x.read(blockX.data(), static_cast<std::streamsize>(blockX.size()));
    y.read(blockY.data(), static_cast<std::streamsize>(blockY.size()));
    if (x.gcount() != y.gcount() || blockX.compare(0, static_cast<std::size_t>(x.gcount()), blockY,
                                                   0, static_cast<std::size_t>(y.gcount())) != 0) {
      return false;
    }
  }
  return x.eof() && y.eof();
}

struct HostileCase {
  const char* name;
  std::function<void(const TempDir&)> setup;  // creates what the path names
  std::string path;                           // the argument, relative to the directory
  std::string out;                            // exact standard output
  std::string err;                            // exact standard error, or kReadReason
  int status;
  std::vector<std::string> files;     // the directory's entries afterwards
  std::uint64_t addressSpaceMb = 0;   // an address-space limit for the child, or none
  std::uint64_t maxResidentMb = 0;    // a bound on the child's peak memory, or none
  std::uint64_t fileSizeBytes = 0;    // a file-size limit for the child, or none
  bool fileSizeSignalIgnored = true;  // SIGXFSZ ignored by the parent under that limit
};

std::function<void(const TempDir&)> File(const std::string& name, const std::string& bytes) {
  return [=](const TempDir& dir) { WriteFile(dir / name, bytes); };
}

const std::string kRefused = "Could not read file lamp.ldt\n";
// Standard error holds one line saying why lamp.ldt was refused, in the
// reader's words: "candorix: lamp.ldt:<line>: <reason>".
const std::string kReadReason = "the reader's reason";

std::string Why(const std::string& path, const std::string& reason) {
  return "candorix: " + path + ": " + reason + "\n";
}
const std::string kNotRegular = Why("lamp.ldt", "not a regular file");
const std::string kWriteRefused = "Could not write IESNA file lamp.ies\n";

// What an earlier conversion left as lamp.ies: 1224 bytes.
const std::string kOldOutput = std::string(1222, 'o') + "\r\n";

const HostileCase kCases[] = {
    {"EmptyFile",
     File("lamp.ldt", ""),
     "lamp.ldt",
     kRefused,
     Why("lamp.ldt:1", "the file ends before the company identification"),
     1,
     {"lamp.ldt"}},
    {"DirectoryAsPath",
     [](const TempDir& dir) { std::filesystem::create_directory(dir / "lamp.ldt"); },
     "lamp.ldt",
     kRefused,
     kNotRegular,
     1,
     {"lamp.ldt"}},
    {"DirectoryWithSlash",
     [](const TempDir& dir) { std::filesystem::create_directory(dir / "folder"); },
     "./folder/",
     "Could not read file ./folder/\n",
     Why("./folder/", "not a regular file"),
     1,
     {"folder"}},
    {"OnlyNulBytes",
     File("lamp.ldt", std::string(1 << 20, '\0')),
     "lamp.ldt",
     kRefused,
     kReadReason,
     1,
     {"lamp.ldt"}},
    // Every line after the first begins with NUL, so every count reads 0:
    // symmetry 0 with no C-plane.
    {"Utf16", File("lamp.ldt", Utf16(Valid())), "lamp.ldt", kRefused, kReadReason, 1, {"lamp.ldt"}},
    {"XmlNamedLdt",
     File(
         "lamp.ldt",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<luminaire>\n  <name>X</name>\n</luminaire>\n"),
     "lamp.ldt",
     kRefused,
     kReadReason,
     1,
     {"lamp.ldt"}},
    {"BinaryJunk",
     File("lamp.ldt", Junk(1 << 16)),
     "lamp.ldt",
     kRefused,
     kReadReason,
     1,
     {"lamp.ldt"}},
    // One 50 MB line is one value: a single line, so the file is refused. It
    // is read a window at a time and never held whole.
    {"FiftyMegabyteLineWithoutLineEnd",
     [](const TempDir& dir) { WriteLarge(dir / "lamp.ldt", "", 'x', 50 * kMiB, ""); },
     "lamp.ldt",
     kRefused,
     kReadReason,
     1,
     {"lamp.ldt"},
     256,
     20},
    // The same line as the company line of a valid file: it converts.
    {"FiftyMegabyteFirstLine",
     [](const TempDir& dir) { WriteLarge(dir / "lamp.ldt", "", 'x', 50 * kMiB, Valid()); },
     "lamp.ldt",
     "IESNA file lamp.ies written\n",
     "",
     0,
     {"lamp.ies", "lamp.ldt"},
     256,
     20},
    {"MaxLampSets",
     File("lamp.ldt", WithLine(26, "2147483647")),
     "lamp.ldt",
     kRefused,
     kReadReason,
     1,
     {"lamp.ldt"},
     256,
     16},
    {"MaxCPlanes",
     File("lamp.ldt", WithLine(4, "2147483647")),
     "lamp.ldt",
     kRefused,
     Why("lamp.ldt:4", "number of C-planes 2147483647 asks for more lines than the file has"),
     1,
     {"lamp.ldt"},
     256,
     16},
    {"MaxGammaAngles",
     File("lamp.ldt", WithLine(6, "2147483647")),
     "lamp.ldt",
     kRefused,
     kReadReason,
     1,
     {"lamp.ldt"},
     256,
     16},
    // 200 MB of gamma angles would fit under the limit: only the memory bound
    // shows that nothing was reserved.
    {"FiftyMillionGammaAngles",
     File("lamp.ldt", WithLine(6, "50000000")),
     "lamp.ldt",
     kRefused,
     kReadReason,
     1,
     {"lamp.ldt"},
     256,
     16},
    // 40000 C-planes and 40000 gamma angles are in the file; their 1.6e9
    // intensities are not.
    {"IntensityTableBeyondInput",
     [](const TempDir& dir) {
       LdtFixture fixture;
       fixture.symmetry = 0;
       fixture.cAngles.assign(40000, "0");
       fixture.gammaAngles.assign(40000, "0");
       fixture.intensities.assign(1, std::vector<std::string>(10, "1"));
       WriteFile(dir / "lamp.ldt", Valid(fixture));
     },
     "lamp.ldt",
     kRefused,
     kReadReason,
     1,
     {"lamp.ldt"},
     256,
     16},
    // 20 million C-planes with no gamma angles: 20 million empty rows of
    // intensities cost nothing, and the 120 MB output goes out as it is made.
    // The 80 MB of C-angles are reserved once their first 65,536 are read.
    {"TwentyMillionEmptyPlanes",
     [](const TempDir& dir) {
       LdtFixture fixture;
       fixture.symmetry = 0;
       fixture.cAngles.clear();
       fixture.gammaAngles.clear();
       fixture.intensities.clear();
       std::vector<std::string> lines = LdtLines(fixture);
       lines[3] = "20000000";
       WriteLarge(dir / "lamp.ldt", JoinLines(lines), '\n', 20000000, "");
     },
     "lamp.ldt",
     "IESNA file lamp.ies written\n",
     "",
     0,
     {"lamp.ies", "lamp.ldt"},
     1024,
     100},
    // Ten million intensities (1,000 planes of 10,000, empty lines): their
    // 40 MB are reserved once, with the 256 KB they started in.
    {"TenMillionValues",
     [](const TempDir& dir) {
       LdtFixture fixture;
       fixture.symmetry = 0;
       fixture.cAngles.assign(1000, "0");
       fixture.gammaAngles.assign(10000, "0");
       fixture.intensities.clear();
       WriteLarge(dir / "lamp.ldt", JoinLines(LdtLines(fixture)), '\n', 10000000, "");
     },
     "lamp.ldt",
     "IESNA file lamp.ies written\n",
     "",
     0,
     {"lamp.ies", "lamp.ldt"},
     1024,
     44},
    {"NegativeLampSets",
     File("lamp.ldt", WithLine(26, "-1")),
     "lamp.ldt",
     kRefused,
     Why("lamp.ldt:26", "number of lamp sets -1 is negative"),
     1,
     {"lamp.ldt"}},
    {"NegativeCPlanes",
     File("lamp.ldt", WithLine(4, "-1")),
     "lamp.ldt",
     kRefused,
     Why("lamp.ldt:4", "number of C-planes -1 is negative"),
     1,
     {"lamp.ldt"}},
    {"NegativeGammaAngles",
     File("lamp.ldt", WithLine(6, "-1")),
     "lamp.ldt",
     kRefused,
     kReadReason,
     1,
     {"lamp.ldt"}},
    {"MinimumGammaAngles",
     File("lamp.ldt", WithLine(6, "-2147483648")),
     "lamp.ldt",
     kRefused,
     kReadReason,
     1,
     {"lamp.ldt"}},
    {"DevZero",
     nullptr,
     "/dev/zero",
     "Could not read file /dev/zero\n",
     Why("/dev/zero", "not a regular file"),
     1,
     {},
     256,
     16},
    {"DevUrandom",
     nullptr,
     "/dev/urandom",
     "Could not read file /dev/urandom\n",
     Why("/dev/urandom", "not a regular file"),
     1,
     {},
     256,
     16},
    {"DevNull",
     nullptr,
     "/dev/null",
     "Could not read file /dev/null\n",
     Why("/dev/null", "not a regular file"),
     1,
     {}},
    {"Fifo",
     [](const TempDir& dir) { ASSERT_EQ(::mkfifo((dir / "lamp.ldt").c_str(), 0600), 0); },
     "lamp.ldt",
     kRefused,
     kNotRegular,
     1,
     {"lamp.ldt"}},
    {"Socket",
     [](const TempDir& dir) { MakeSocket(dir / "lamp.ldt"); },
     "lamp.ldt",
     kRefused,
     Why("lamp.ldt", "not a regular file"),
     1,
     {"lamp.ldt"}},
    {"LinkToRegularFile",
     [](const TempDir& dir) {
       WriteFile(dir / "data.txt", Valid());
       std::filesystem::create_symlink("data.txt", dir / "lamp.ldt");
     },
     "lamp.ldt",
     "IESNA file lamp.ies written\n",
     "",
     0,
     {"data.txt", "lamp.ies", "lamp.ldt"}},
    // The file-size limit ends the output after 4096 bytes, as a full disk
    // would; the earlier conversion stays whole, with or without the signal
    // ignored by whoever started the program.
    {"FullDisk",
     [](const TempDir& dir) {
       WriteFile(dir / "lamp.ldt", Valid(BigOutput()));
       WriteFile(dir / "lamp.ies", kOldOutput);
     },
     "lamp.ldt",
     kWriteRefused,
     Why("lamp.ies", "File too large"),
     1,
     {"lamp.ies", "lamp.ldt"},
     0,
     0,
     4096},
    {"FileSizeLimitWithTheSignalNotIgnored",
     [](const TempDir& dir) {
       WriteFile(dir / "lamp.ldt", Valid(BigOutput()));
       WriteFile(dir / "lamp.ies", kOldOutput);
     },
     "lamp.ldt",
     kWriteRefused,
     Why("lamp.ies", "File too large"),
     1,
     {"lamp.ies", "lamp.ldt"},
     0,
     0,
     1024,
     false},
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, IsConvertedOrRefused) {
  const HostileCase& c = GetParam();
  TempDir dir;
  if (c.setup) c.setup(dir);
  ASSERT_FALSE(HasFatalFailure());

  // Copies of the regular files, to show afterwards that none changed.
  TempDir before;
  std::vector<std::string> regular;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (std::filesystem::is_regular_file(entry.symlink_status())) {
      regular.push_back(entry.path().filename().string());
      std::filesystem::copy_file(entry.path(), before.path() / regular.back());
    }
  }

  ChildLimits limits;
  // A guard against a hang, not a timing: a sanitized build on two busy
  // cores takes over 30 s for the largest rows.
  limits.alarmSeconds = CANDORIX_SANITIZED_BINARY ? 180 : 30;
  limits.fileSizeBytes = c.fileSizeBytes;
  limits.ignoreFileSizeSignal = c.fileSizeSignalIgnored;
  // AddressSanitizer reserves terabytes of address space at start-up, so a
  // sanitized binary runs without the limit; the memory bound still applies.
  if (!CANDORIX_SANITIZED_BINARY) limits.addressSpaceBytes = c.addressSpaceMb * kMiB;
  const LimitedRunResult result = RunCandorixLimited({c.path}, dir.path(), limits);

  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.run.out, c.out);
  if (c.err == kReadReason) {
    EXPECT_TRUE(result.run.err.starts_with("candorix: lamp.ldt:")) << result.run.err;
    EXPECT_EQ(result.run.err.find('\n'), result.run.err.size() - 1) << result.run.err;
  } else {
    EXPECT_EQ(result.run.err, c.err);
  }
  EXPECT_EQ(result.run.status, c.status);
  EXPECT_EQ(dir.Entries(), c.files);
  for (const std::string& name : regular) {
    EXPECT_TRUE(SameBytes(before.path() / name, dir.path() / name)) << name << " changed";
  }
  if (c.maxResidentMb != 0) {
    // A sanitized binary needs room for its shadow memory and quarantine,
    // which keeps the earlier blocks of an array that grew.
    const std::uint64_t bound = c.maxResidentMb * kMiB * (CANDORIX_SANITIZED_BINARY ? 2 : 1) +
                                (CANDORIX_SANITIZED_BINARY ? 64 * kMiB : 0);
    EXPECT_LE(static_cast<std::uint64_t>(result.maxResidentKb) * 1024, bound);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<HostileCase>& row) {
                           return std::string(row.param.name);
                         });

// The converted file that `input` alone gives as lamp.ies.
std::string ConversionOf(const std::string& input) {
  TempDir dir;
  WriteFile(dir / "lamp.ldt", input);
  EXPECT_EQ(RunCandorixBinary({"lamp.ldt"}, dir.path()).status, 0);
  return ReadFile(dir / "lamp.ies");
}

// The first `size` bytes of the file at `path`.
std::string Head(const std::string& path, std::size_t size) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes(size, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(size));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return bytes;
}

// Limits for a child that must stay small: reading stops at the last value
// the format calls for, whatever follows it.
ChildLimits SmallChild() {
  ChildLimits limits;
  limits.alarmSeconds = CANDORIX_SANITIZED_BINARY ? 180 : 30;
  if (!CANDORIX_SANITIZED_BINARY) limits.addressSpaceBytes = 256 * kMiB;
  return limits;
}

// A run that converted the valid start of lamp.ldt in `dir` into lamp.ies,
// and nothing else, in little memory.
void ExpectSmallConversion(const LimitedRunResult& result, const TempDir& dir,
                           const std::string& valid) {
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.run.out, "IESNA file lamp.ies written\n");
  EXPECT_EQ(result.run.err, "");
  EXPECT_EQ(result.run.status, 0);
  const std::uint64_t bound = 20 * kMiB + (CANDORIX_SANITIZED_BINARY ? 64 * kMiB : 0);
  EXPECT_LE(static_cast<std::uint64_t>(result.maxResidentKb) * 1024, bound);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lamp.ies", "lamp.ldt"}));
  EXPECT_TRUE(ReadFile(dir / "lamp.ies") == ConversionOf(valid));
}

// A valid file followed by 8 GiB of nothing (a sparse file): converted as
// the valid file alone, in little memory.
TEST(LargeInput, SparseEightGigabyteFile) {
  const std::string valid = Valid(BigOutput());
  TempDir dir;
  WriteFile(dir / "lamp.ldt", valid);
  constexpr std::uint64_t kSize = std::uint64_t{8} << 30;
  ASSERT_EQ(::truncate((dir / "lamp.ldt").c_str(), static_cast<off_t>(kSize)), 0);
  const LimitedRunResult result = RunCandorixLimited({"lamp.ldt"}, dir.path(), SmallChild());
  ExpectSmallConversion(result, dir, valid);
  EXPECT_EQ(std::filesystem::file_size(dir / "lamp.ldt"), kSize);
  EXPECT_EQ(Head(dir / "lamp.ldt", valid.size() + 4096), valid + std::string(4096, '\0'));
}

// Counts that claim 2^28 C-planes in a 3 GiB sparse file: the count fits the
// file's size, but the hole after the direct ratios is a single line, so only
// one C-angle is there. Memory follows the values read, not the count.
TEST(LargeInput, SparseFileWhoseCountClaimsTwoTo28CPlanes) {
  std::vector<std::string> lines = LdtLines({});
  lines[3] = "268435456";
  lines.resize(42);  // up to the direct ratios
  TempDir dir;
  WriteFile(dir / "lamp.ldt", JoinLines(lines));
  constexpr off_t kSize = off_t{3} << 30;
  const int fd = ::open((dir / "lamp.ldt").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, kSize), 0);
  ::close(fd);
  ChildLimits limits;
  limits.alarmSeconds = 60;
  const LimitedRunResult result = RunCandorixLimited({"lamp.ldt"}, dir.path(), limits);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.run.out, kRefused);
  EXPECT_EQ(result.run.err, Why("lamp.ldt:44", "the file ends before C-plane angle 2"));
  EXPECT_EQ(result.run.status, 1);
  const std::uint64_t bound = 20 * kMiB + (CANDORIX_SANITIZED_BINARY ? 64 * kMiB : 0);
  EXPECT_LE(static_cast<std::uint64_t>(result.maxResidentKb) * 1024, bound);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"lamp.ldt"});
  EXPECT_EQ(std::filesystem::file_size(dir / "lamp.ldt"), static_cast<std::uintmax_t>(kSize));
}

// A valid file that keeps growing while it is read (as under "yes 1 >> f"):
// the conversion stops at the last value, in little memory.
TEST(LargeInput, FileThatKeepsGrowing) {
  const std::string valid = Valid(BigOutput());
  TempDir dir;
  WriteFile(dir / "lamp.ldt", valid);
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    std::string block;
    for (int i = 0; i < 1 << 15; ++i) block += "1\n";
    std::ofstream file(dir / "lamp.ldt", std::ios::binary | std::ios::app);
    // At most 4 GiB, so that a reader that never stops fails the test
    // without filling the disk.
    for (std::uint64_t written = 0; !stop && written < (std::uint64_t{4} << 30);
         written += block.size()) {
      file.write(block.data(), static_cast<std::streamsize>(block.size()));
      file.flush();
    }
  });
  while (std::filesystem::file_size(dir / "lamp.ldt") <= valid.size()) std::this_thread::yield();
  CandorixProcess process({"lamp.ldt"}, dir.path(), SmallChild());
  const LimitedRunResult result = process.Wait();
  stop = true;
  writer.join();
  ExpectSmallConversion(result, dir, valid);
  EXPECT_EQ(Head(dir / "lamp.ldt", valid.size() + 2), valid + "1\n");
}

// Values near the float range make line 11 longer than 130 characters; it is
// cut before its last blank within 131 characters, like a line of numbers.
TEST(HugeValues, LineElevenIsCutAt130Characters) {
  LdtFixture fixture;
  fixture.intensityFactor = "1e30";
  fixture.lampSets = {{"1", "LED", "1e38", "0", "0", "10"}};
  TempDir dir;
  WriteFile(dir / "lamp.ldt", Valid(fixture));
  const RunResult run = RunCandorixBinary({"lamp.ldt"}, dir.path());
  EXPECT_EQ(run.out, "IESNA file lamp.ies written\n");
  EXPECT_EQ(run.status, 0);
  const std::string ies = ReadFile(dir / "lamp.ies");
  const std::size_t tilt = ies.find("TILT=NONE\r\n");
  ASSERT_NE(tilt, std::string::npos);
  EXPECT_EQ(
      ies.substr(tilt),
      "TILT=NONE\r\n"
      "1 99999996802856925000000000000000000000.0 "
      "99999998307603505000000000000000000000000000000000000000000000000.000 3 1 1 2 0.10 0.00\r\n"
      " 0.00\r\n"
      "1.0 1 10.0\r\n"
      "0.0 45.0 90.0\r\n"
      "0.0\r\n"
      "100.0 50.0 0.0\r\n");
}

}  // namespace
}  // namespace candorix::test
