// Faults injected one at a time into a whole conversion: the Nth
// allocation, read, write, close or rename fails, or an interrupt arrives
// right after the Nth system call, for every N until the run no longer meets
// the fault. At each N the outputs are each either announced and complete or
// as they were, no temporary file is left, and the message says why.
//
// The program's own code runs here in a child process (RunCandorix after
// PrepareProcess, as in main), with the faults of fault_injection.h.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"
#include "driver.h"
#include "fault_injection.h"
#include "files.h"
#include "test_support.h"

namespace candorix::test {
namespace {

constexpr int kLampSets = 3;
const std::string kOld = "an earlier conversion\r\n";
const char* const kNames[kLampSets] = {"lamp.i00", "lamp.i01", "lamp.i02"};

std::string Input() {
  LdtFixture fixture;
  fixture.lampSets = {{"1", "A", "1000", "0", "0", "10"},
                      {"2", "B", "2000", "0", "0", "20"},
                      {"3", "C", "3000", "0", "0", "30"}};
  return JoinLines(LdtLines(fixture));
}

struct Outcome {
  int status = -1;  // exit status, or -1
  int signal = 0;
  bool fired = false;
  std::string out;
  std::string err;
};

// The conversion of lamp.ldt in `dir` with `injection`, in a child.
Outcome Convert(const TempDir& dir, const Injection& injection) {
  TempDir capture;
  WriteFile(capture / "out", "");
  WriteFile(capture / "err", "");
  const std::string out = capture / "out";
  const std::string err = capture / "err";
  const pid_t child = ::fork();
  if (child == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_TRUNC);
    const int e = ::open(err.c_str(), O_WRONLY | O_TRUNC);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 ||
        ::chdir(dir.path().c_str()) != 0) {
      ::_exit(100);
    }
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) (void)::signal(s, SIG_DFL);
    platform::PrepareProcess();
    const char* const argv[] = {"candorix", "lamp.ldt", nullptr};
    gInjection = injection;
    gInjection.process = ::getpid();
    SetAllocationRule(&kInjectedAllocationFaults);
    const int status = RunCandorix(2, argv);
    const bool fired = gInjection.fired;
    gInjection.fault = Fault::kNone;
    ::_exit(status + (fired ? 10 : 0));
  }
  int wait = 0;
  Outcome run;
  if (::waitpid(child, &wait, 0) != child) return run;
  if (WIFEXITED(wait)) {
    run.fired = WEXITSTATUS(wait) >= 10;
    run.status = WEXITSTATUS(wait) % 10;
  } else if (WIFSIGNALED(wait)) {
    run.signal = WTERMSIG(wait);
    run.fired = true;  // only an injected interrupt ends a run by a signal
  }
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  return run;
}

// The lines of `text`.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start != text.size()) lines.push_back(text.substr(start) + " (no line end)");
  return lines;
}

// Whether the run in `dir` kept its promises; `reason` is what a failure
// must give (the reader's line number aside).
void ExpectWholeOrOld(const TempDir& dir, const Outcome& run,
                      const std::vector<std::string>& expected, const std::string& reason,
                      bool interrupt, const std::string& where) {
  const std::vector<std::string> lines = Lines(run.out);
  std::size_t announced = 0;
  while (announced < lines.size() && announced < kLampSets &&
         lines[announced] == "IESNA file " + std::string(kNames[announced]) + " written") {
    ++announced;
  }
  const bool complete = announced == kLampSets;
  if (interrupt && run.fired) {
    EXPECT_EQ(run.signal, SIGINT) << where;
    EXPECT_EQ(lines.size(), announced) << where << ": " << run.out;
    EXPECT_EQ(run.err, "") << where;
  } else if (complete) {
    EXPECT_EQ(lines.size(), announced) << where << ": " << run.out;
    EXPECT_EQ(run.status, 0) << where;
    EXPECT_EQ(run.err, "") << where;
  } else {
    EXPECT_EQ(run.status, 1) << where;
    ASSERT_EQ(lines.size(), announced + 1) << where << ": " << run.out;
    if (lines.back() == "Could not read file lamp.ldt") {
      EXPECT_EQ(announced, 0u) << where;
      EXPECT_TRUE(run.err.starts_with("candorix: lamp.ldt") &&
                  run.err.ends_with(": " + reason + "\n"))
          << where << ": " << run.err;
    } else {
      const std::string name = kNames[announced];
      EXPECT_EQ(lines.back(), "Could not write IESNA file " + name) << where;
      EXPECT_EQ(run.err, "candorix: " + name + ": " + reason + "\n") << where;
    }
  }
  // Nothing but the input and the outputs: no temporary file.
  std::vector<std::string> entries = dir.Entries();
  std::vector<std::string> allowed = {"lamp.i00", "lamp.i01", "lamp.i02", "lamp.ldt"};
  for (const std::string& entry : entries) {
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), entry), allowed.end())
        << where << ": " << entry << " left";
  }
  // Each output: complete where announced, else as it was (lamp.i01
  // existed, the others did not).
  for (std::size_t i = 0; i < kLampSets; ++i) {
    const std::string path = dir / kNames[i];
    const bool exists = std::filesystem::exists(path);
    if (i < announced) {
      EXPECT_TRUE(exists && ReadFile(path) == expected[i]) << where << ": " << kNames[i];
    } else if (i == 1) {
      EXPECT_TRUE(exists && ReadFile(path) == kOld) << where << ": " << kNames[i] << " changed";
    } else {
      EXPECT_FALSE(exists) << where << ": " << kNames[i] << " made but not announced";
    }
  }
  EXPECT_EQ(ReadFile(dir / "lamp.ldt"), Input()) << where;
}

struct FaultCase {
  const char* what;
  Fault fault;
  std::string reason;  // of the failure
  bool interrupt = false;
};

TEST(Faults, EveryOutputWholeOrAsItWas) {
  const FaultCase cases[] = {
      {"allocation", Fault::kAllocation, "out of memory"},
      {"read", Fault::kRead, std::strerror(EIO)},
      {"write", Fault::kWrite, std::strerror(ENOSPC)},
      {"close", Fault::kClose, std::strerror(EIO)},
      {"rename", Fault::kRename, std::strerror(EACCES)},
      {"interrupt", Fault::kInterrupt, "", true},
  };
  struct System {
    const char* what;
    bool unnamedRefused;
    bool linkRefused;
  };
  const System systems[] = {
      {"unnamed files", false, false},
      {"no unnamed files", true, false},
      {"unnamed files that can't be linked", false, true},
  };
  LuminaireData record;
  ASSERT_TRUE(record.ParseEulumdat(Input()));
  std::vector<std::string> expected(kLampSets);
  for (int i = 0; i < kLampSets; ++i)
    ASSERT_TRUE(record.FormatIes(expected[static_cast<std::size_t>(i)], "lamp.ldt", i));

  for (const System& system : systems) {
    for (const FaultCase& c : cases) {
      int failures = 0;
      bool done = false;
      for (long n = 1; n < 5000 && !done; ++n) {
        TempDir dir;
        WriteFile(dir / "lamp.ldt", Input());
        WriteFile(dir / "lamp.i01", kOld);
        Injection injection;
        injection.fault = c.fault;
        injection.at = n;
        injection.unnamedRefused = system.unnamedRefused;
        injection.linkRefused = system.linkRefused;
        const Outcome run = Convert(dir, injection);
        const std::string where =
            std::string(system.what) + ", " + c.what + " " + std::to_string(n);
        ExpectWholeOrOld(dir, run, expected, c.reason, c.interrupt, where);
        if (HasFailure()) return;
        if (run.status != 0 || run.signal != 0) ++failures;
        done = !run.fired;
      }
      EXPECT_TRUE(done) << system.what << ", " << c.what << ": never got past the faults";
      EXPECT_GT(failures, 0) << system.what << ", " << c.what << ": no fault made a run fail";
    }
  }
}

// A replaced file's ACL that can't be given to the new file (fsetxattr
// refused) gives no one more access than the old file did: the group gets
// what the ACL's group:: entry allowed through its mask, and the named
// users lose theirs, as the mode can't carry them.
TEST(Faults, AnAclThatCantBeGivenGivesNoMoreAccess) {
  // user::rw- user:65534:rw- group::r-- mask::rw- other::---, as Linux
  // stores it: the mode's group bits show the mask (0660).
  std::string acl = {2, 0, 0, 0};
  for (const auto& [tag, permissions, id] : {std::array<unsigned, 3>{0x01, 6, 0xFFFFFFFF},
                                             {0x02, 6, 65534},
                                             {0x04, 4, 0xFFFFFFFF},
                                             {0x10, 6, 0xFFFFFFFF},
                                             {0x20, 0, 0xFFFFFFFF}}) {
    for (const unsigned value : {tag, tag >> 8, permissions, permissions >> 8}) {
      acl += static_cast<char>(value & 0xFF);
    }
    for (int i = 0; i < 4; ++i) acl += static_cast<char>((id >> (8 * i)) & 0xFF);
  }
  struct Case {
    const char* what;
    bool refused;
    mode_t mode;
    bool aclKept;
  };
  const Case cases[] = {
      {"the ACL given", false, 0660, true},
      {"the ACL refused", true, 0640, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "lamp.ldt", Input());
    WriteFile(dir / "lamp.i01", kOld);
    const std::string replaced = dir / "lamp.i01";
    ASSERT_EQ(::chmod(replaced.c_str(), 0660), 0);
    if (::setxattr(replaced.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
      GTEST_SKIP() << "no POSIX ACLs on " << dir.path() << ": " << std::strerror(errno);
    }
    Injection injection;
    injection.attributesRefused = c.refused;
    const Outcome run = Convert(dir, injection);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    struct stat info {};
    ASSERT_EQ(::stat(replaced.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode) << c.what;
    EXPECT_EQ(::getxattr(replaced.c_str(), "system.posix_acl_access", nullptr, 0) > 0, c.aclKept)
        << c.what;
    EXPECT_NE(ReadFile(replaced), kOld) << c.what;
  }
}

}  // namespace
}  // namespace candorix::test
