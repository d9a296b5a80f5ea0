// Containers read by the library: the members converted, their names and
// paths, and the refusals of a hostile or broken archive, whole or per member.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "candorix/gldf.h"
#include "candorix/luminaire_data.h"
#include "test_support.h"
#include "zip_fixture.h"

namespace candorix {
namespace {

using test::ZipArchiveBytes;
using test::ZipEntry;

// Runs zip archives built in memory through ParseContainer, and one written to disk through
// ReadContainer, then checks what became of their members. The EULUMDAT text made here fills most
// entries that are meant to be converted, and Ies() turns it into LM-63, so the tests vary names,
// sizes, flags and damage rather than photometry. Refusals show at two levels: the returned
// ReadResult speaks for the whole container, while each ContainerMember carries a result of its
// own.
std::string Ldt() { return test::JoinLines(test::LdtLines({}), "\r\n"); }

// Makes LM-63 text by parsing Ldt() and formatting its lamp set 0. The checks are EXPECT because
// gtest's ASSERT macros return without a value, which a function returning a string does not
// allow.
std::string Ies() {
  LuminaireData record;
  EXPECT_TRUE(record.ParseEulumdat(Ldt()));
  std::string ies;
  EXPECT_TRUE(record.FormatIes(ies, "lamp.ldt", 0));
  return ies;
}

// prefix, i, suffix: "e12", "m3.ldt".
std::string Numbered(std::string prefix, int i, std::string_view suffix) {
  prefix += std::to_string(i);
  prefix += suffix;
  return prefix;
}

// Keeps only the two fields the name test compares, so one EXPECT_EQ on a vector covers order,
// count and content. The vector comparison uses the defaulted operator.
struct NamedMember {
  std::string name;
  std::string path;
  bool operator==(const NamedMember&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NamedMember. Without it a mismatch would be printed as raw bytes.
void PrintTo(const NamedMember& m, std::ostream* os) { *os << m.name << " -> " << m.path; }

std::vector<NamedMember> Named(const std::vector<ContainerMember>& members) {
  std::vector<NamedMember> named;
  for (const ContainerMember& m : members) named.push_back({m.name, m.path});
  return named;
}

TEST(ParseContainer, NamesEachMemberOnceAndSafely) {
  const std::string ldt = Ldt();
  const std::string ies = Ies();
  auto member = [&](std::string name) { return ZipEntry(std::move(name), ldt); };
  // ldc/lamp.ldt., notes.txt and ldt are left out of the result because none ends in .ldt or .ies.
  // The extra fields are built with explicit lengths, since they contain NUL bytes that would end
  // a plain literal early. The Unicode Path size 0x12 is 18: one version byte, four CRC bytes and
  // 13 bytes of name. The literal before "ber.ies" is split because b and e are hex digits and
  // would join the escape.
  std::vector<ZipEntry> entries = {
      ZipEntry("product.xml", "<Root/>"),
      ZipEntry("ldc/"),
      member("ldc/lamp.ldt"),
      member("../../../etc/escape.ldt"),
      member("/abs/root.LDT"),
      member("C:\\win\\drive.ldt"),
      member("ctl\x01\x1f\x7f.ldt"),
      member("ldc/CON.ldt"),
      member("ldc/LAMP.ldt"),
      member("ldc\\lamp.ldt"),
      member("./ ./ldc/lamp.ldt"),
      member("ldc/lamp.ldt."),
      member("notes.txt"),
      member("ldt"),
      // Code page 437 without the UTF-8 flag, UTF-8 with it.
      member("L\x84mpchen.ldt"),
      // An extended timestamp field, then the Unicode Path field, which
      // names the member in place of its code page 437 name.
      member("x\x84.ldt")
          .Extra(std::string("\x55\x54\x05\x00\x01\x00\x00\x00\x00", 9) +
                 std::string("\x75\x70\x12\x00\x01", 5) + std::string(4, '\0') +
                 "\xC3\xA9t\xC3\xA9 \xE2\x9C\x93.ldt"),
      ZipEntry("\xC3\xBC"
               "ber.ies",
               ies)
          .Flags(0x800),
  };
  std::vector<ContainerMember> members;
  // The archive comes from memory, so no file of the name dir/product.gldf is needed; that name
  // only becomes the prefix of each member's path.
  const ReadResult result = ParseContainer(ZipArchiveBytes(entries), "dir/product.gldf", members);
  ASSERT_TRUE(result) << result.reason;
  // Sorted by name; the path of each its own, ignoring case.
  const std::vector<NamedMember> expected = {
      {"../../../etc/escape.ldt", "dir/product.gldf_etc_escape.ldt"},
      {"./ ./ldc/lamp.ldt", "dir/product.gldf_ldc_lamp.ldt"},
      {"/abs/root.LDT", "dir/product.gldf_abs_root.LDT"},
      {"C:\\win\\drive.ldt", "dir/product.gldf_C__win_drive.ldt"},
      {"L\xC3\xA4mpchen.ldt", "dir/product.gldf_L\xC3\xA4mpchen.ldt"},
      {"ctl\x01\x1f\x7f.ldt", "dir/product.gldf_ctl___.ldt"},
      {"ldc/CON.ldt", "dir/product.gldf_ldc_CON.ldt"},
      {"ldc/LAMP.ldt", "dir/product.gldf_ldc_LAMP (2).ldt"},
      {"ldc/lamp.ldt", "dir/product.gldf_ldc_lamp (3).ldt"},
      {"ldc\\lamp.ldt", "dir/product.gldf_ldc_lamp (4).ldt"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x9C\x93.ldt", "dir/product.gldf_\xC3\xA9t\xC3\xA9 \xE2\x9C\x93.ldt"},
      {"\xC3\xBC"
       "ber.ies",
       "dir/product.gldf_\xC3\xBC"
       "ber.ies"},
  };
  EXPECT_EQ(Named(members), expected);
  for (const ContainerMember& m : members) {
    EXPECT_TRUE(m.result) << m.name << ": " << m.result.reason;
    EXPECT_EQ(m.format, m.name.ends_with(".ies") ? InputFormat::kLm63 : InputFormat::kEulumdat)
        << m.name;
    EXPECT_EQ(m.record.lampSetCount, 1) << m.name;
  }
}

TEST(ParseContainer, RefusesAContainerWhole) {
  const std::string ldt = Ldt();
  std::vector<ZipEntry> manyEntries;
  // The inclusive bound makes 10001 entries, one over the limit. None is named .ldt or .ies, so
  // the limit must count all entries, and must be checked before the lack of members is reported.
  for (int i = 0; i <= 10000; ++i) manyEntries.push_back(ZipEntry(Numbered("e", i, "")).Stored());
  const std::string good = ZipArchiveBytes({ZipEntry("a.ldt", ldt)});
  std::vector<ZipEntry> tooMuchTogether;
  // Each member declares 60 MiB, below the 64 MiB limit for one, so only the total can refuse
  // them: 5 x 62914560 = 314572800 bytes. Four would make 240 MiB and stay under 256 MiB. The real
  // data remain small.
  for (int i = 0; i < 5; ++i) {
    tooMuchTogether.push_back(
        ZipEntry(Numbered("m", i, ".ldt"), ldt).Stored().Size(std::uint32_t{60} << 20));
  }
  struct Case {
    std::string name;
    std::string bytes;
    ReadError error;
    std::string reason;
  };
  // An end record without a comment takes 22 bytes. Cutting 10 bytes off the archive damages that
  // record, while "directory cut" keeps it whole and drops the 8 bytes just before it, so the
  // directory no longer fits what the record says.
  const std::vector<Case> cases = {
      {"empty archive", ZipArchiveBytes({}), ReadError::kNoContainerMembers,
       "a zip archive with no EULUMDAT (.ldt) or LM-63 (.ies) member"},
      {"no such member", ZipArchiveBytes({ZipEntry("product.xml", "<Root/>"), ZipEntry("ldt/")}),
       ReadError::kNoContainerMembers,
       "a zip archive with no EULUMDAT (.ldt) or LM-63 (.ies) member"},
      {"cut short", good.substr(0, good.size() - 10), ReadError::kNotZipArchive,
       "not a readable zip archive (its central directory is damaged)"},
      {"no zip at all", "PK\x03\x04 and then nothing", ReadError::kNotZipArchive,
       "not a readable zip archive (no central directory that can be read)"},
      {"directory cut", good.substr(0, good.size() - 30) + good.substr(good.size() - 22),
       ReadError::kNotZipArchive,
       "not a readable zip archive (no central directory that can be read)"},
      {"more than 10,000 entries", ZipArchiveBytes(manyEntries), ReadError::kContainerLimit,
       "the zip archive has 10001 entries, more than the limit of 10000"},
      // A bomb by the size declared: refused before anything is unpacked.
      {"one member beyond 64 MiB",
       ZipArchiveBytes(
           {ZipEntry("a.ldt", ldt), ZipEntry("big.ldt", ldt).Stored().Size((64u << 20) + 1)}),
       ReadError::kContainerLimit,
       "member big.ldt unpacks to 67108865 bytes, more than the limit of 67108864 (64 MiB)"},
      {"members beyond 256 MiB together", ZipArchiveBytes(tooMuchTogether),
       ReadError::kContainerLimit,
       "the members to convert unpack to 314572800 bytes, more than the limit of 268435456 "
       "(256 MiB)"},
  };
  for (const Case& c : cases) {
    // Starts with one member so that the emptiness check below proves a refusal clears the
    // caller's vector.
    std::vector<ContainerMember> members(1);
    const ReadResult result = ParseContainer(c.bytes, "p.gldf", members);
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.reason, c.reason) << c.name;
    // A refusal of the whole container concerns no line of text, so the line stays 0.
    EXPECT_EQ(result.line, 0) << c.name;
    EXPECT_TRUE(members.empty()) << c.name;
  }
}

TEST(ParseContainer, RefusesAMemberAndReadsTheOthers) {
  const std::string ldt = Ldt();
  // Deflated zeros that would unpack to 16 MiB, declared as 1,000 bytes.
  const std::string zeros(std::size_t{16} << 20, '\0');
  // The letter prefixes keep the members, which come back sorted by name, in the order of this
  // list; the expected results below are matched by index.
  const std::vector<ZipEntry> entries = {
      ZipEntry("a_good.ldt", ldt),
      ZipEntry("b_encrypted.ldt", ldt).Stored().Flags(1),
      ZipEntry("c_bzip2.ldt", ldt).Stored().Method(12),
      ZipEntry("d_crc.ldt", ldt).Crc(0x12345678),
      ZipEntry("e_cut.ldt", ldt).Stored().Size(static_cast<std::uint32_t>(ldt.size() + 1)),
      ZipEntry("f_bomb.ldt", zeros).Size(1000),
      ZipEntry("g_damaged.ldt", ldt),
      ZipEntry("h_not_photometry.ies", "just text\r\n"),
      ZipEntry("i_good.ies", Ies()),
  };
  std::string bytes = ZipArchiveBytes(entries);
  // The deflated data of g_damaged.ldt made a stored block of the wrong length.
  const std::string deflatedLdt = test::Deflated(ldt);
  // Other members hold the same deflated bytes, so the search starts at this member's name, whose
  // first occurrence is in its local header, just ahead of its data.
  const std::size_t g = bytes.find(deflatedLdt, bytes.find("g_damaged.ldt"));
  // Must stop the test here, for writing at npos would be out of bounds.
  ASSERT_NE(g, std::string::npos);
  bytes[g] = '\x00';
  std::vector<ContainerMember> members;
  // Succeeds although seven of the nine members are refused: a bad member does not fail the
  // container.
  ASSERT_TRUE(ParseContainer(bytes, "p.gldf", members));
  struct Expected {
    ReadError error;
    std::string reason;
  };
  // f_bomb.ldt is expected to fail on its CRC, like d_crc.ldt, not on its size.
  // h_not_photometry.ies gets the refusal of a EULUMDAT text in spite of its extension.
  const std::vector<Expected> expected = {
      {ReadError::kNone, ""},
      {ReadError::kEncryptedMember, "the member is encrypted"},
      {ReadError::kUnsupportedMethod,
       "the member is compressed by method 12, not stored or deflated"},
      {ReadError::kDamagedMember, "the member's data are damaged (its CRC does not match)"},
      {ReadError::kDamagedMember,
       "the member's data are damaged (its data end before its declared size)"},
      {ReadError::kDamagedMember, "the member's data are damaged (its CRC does not match)"},
      {ReadError::kDamagedMember,
       "the member's data are damaged (its compressed data are damaged)"},
      {ReadError::kEndsBefore, "the file ends before the type indicator"},
      {ReadError::kNone, ""},
  };
  // Sizes must agree before the loop and the fixed index 8 below are used.
  ASSERT_EQ(members.size(), expected.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(members[i].result.error, expected[i].error) << members[i].name;
    EXPECT_EQ(members[i].result.reason, expected[i].reason) << members[i].name;
  }
  EXPECT_EQ(members[0].record.lampSetCount, 1);
  EXPECT_EQ(members[8].format, InputFormat::kLm63);
}

TEST(ReadContainer, ReadsTheFileAsEveryInputIsRead) {
  test::TempDir dir;
  const std::string path = dir / "p.gldf";
  test::WriteFile(path, ZipArchiveBytes({ZipEntry("ldc/lamp.ldt", Ldt())}));
  std::vector<ContainerMember> members;
  ASSERT_TRUE(ReadContainer(path, members));
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].path, dir / "p.gldf_ldc_lamp.ldt");
  EXPECT_TRUE(members[0].result);

  // Reuses the vector filled by the good read, so the check that it is empty shows that a failed
  // read leaves no old members behind.
  const ReadResult missing = ReadContainer(dir / "none.gldf", members);
  EXPECT_EQ(missing.error, ReadError::kSystem);
  // Worded as every input's: by the system on Windows.
  EXPECT_EQ(missing.reason, LuminaireData().ReadEulumdat(dir / "none.gldf").reason);
#ifndef _WIN32
  EXPECT_EQ(missing.reason, "No such file or directory");
#endif
  EXPECT_TRUE(members.empty());
  const ReadResult folder = ReadContainer(dir.path().string(), members);
  EXPECT_EQ(folder.error, ReadError::kNotRegularFile);
}

}  // namespace
}  // namespace candorix
