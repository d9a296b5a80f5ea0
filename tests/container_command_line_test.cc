// Containers on the command line of the real candorix binary: each member
// converted beside the container with the page's names, each failure said
// as a file's, the status, and outputs equal to the member's as a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "zip_fixture.h"

namespace candorix::test {
namespace {

namespace fs = std::filesystem;

// An EULUMDAT text whose lamp sets are all copies of the fixture's first. The count decides the
// output names expected below: one set gives a single .ies file, two give .i00 and .i01 in the
// 1995 edition or _00.ies and _01.ies in 2019.
std::string LdtWithLampSets(std::size_t count) {
  LdtFixture fixture;
  fixture.lampSets.assign(count, fixture.lampSets[0]);
  return JoinLines(LdtLines(fixture), "\r\n");
}

// An LM-63 file of absolute photometry, whose EULUMDAT form has a note.
std::string AbsoluteIes() {
  // The path is joined to the source directory at compile time, so the test finds the seed from
  // any working directory. The flux of 16.671059 lm expected below comes from this file's candela
  // values; changing the seed changes that note.
  return ReadFile(CANDORIX_SOURCE_DIR "/fuzz/lm63_seeds/e1995_absolute_sym3.ies");
}

// The members of product.gldf, as a GLDF holds them (a folder entry, the
// product's XML) and with a few a converter must refuse.
std::vector<ZipEntry> ProductMembers() {
  return {
      ZipEntry("product.xml", "<Root/>"),
      ZipEntry("ldc/"),
      ZipEntry("ldc/lamp.ldt", LdtWithLampSets(1)),
      ZipEntry("ldc/two.LDT", LdtWithLampSets(2)),
      ZipEntry("ldc/absolute.ies", AbsoluteIes()),
      ZipEntry("ldc/bad.ldt", "Maker\r\n1\r\n"),
      ZipEntry("ldc/bad\n\x1b[2J.ies", "Maker\r\n"),
      ZipEntry("ldc/locked.ldt", LdtWithLampSets(1)).Flags(1),
      ZipEntry("../../escape\x01.ldt", LdtWithLampSets(1)),
  };
}

// Each case gets its own directory with a new container, so the listing afterwards shows exactly
// what that one run wrote. Both cases end with status 1 because some members are refused, although
// the others are converted.
TEST(ContainerCommandLine, ConvertsEachMemberBesideTheContainer) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    std::vector<std::string> entries;  // the directory afterwards
  };
  // Shared by both cases: the edition applies to LM-63 outputs, and this member becomes EULUMDAT.
  // It is a note on a converted member, not a failure.
  const std::string kAbsoluteNote =
      ": absolute photometry: the flux, 16.671059 lm, is the zonal sum of the candela values, "
      "and the number of lamps is written negative\n";
  // Control characters in a member's name appear as escapes in messages, "\n" as a backslash and
  // an n, but the output names hold "_" instead, as in product.gldf_escape_.ies. The second case
  // also shows that refused members don't keep the next argument from being tried.
  const std::vector<Case> cases = {
      {"default edition",
       {"product.gldf"},
       "IESNA file product.gldf_escape_.ies written\n"
       "EULUMDAT file product.gldf_ldc_absolute.ldt written\n"
       "Could not read file product.gldf/ldc/bad\\n\\x1b[2J.ies\n"
       "Could not read file product.gldf/ldc/bad.ldt\n"
       "IESNA file product.gldf_ldc_lamp.ies written\n"
       "Could not read file product.gldf/ldc/locked.ldt\n"
       "IESNA file product.gldf_ldc_two.i00 written\n"
       "IESNA file product.gldf_ldc_two.i01 written\n",
       "candorix: product.gldf/ldc/absolute.ies" + kAbsoluteNote +
           "candorix: product.gldf/ldc/bad\\n\\x1b[2J.ies:2: the file ends before the type "
           "indicator\n"
           "candorix: product.gldf/ldc/bad.ldt:3: the file ends before the symmetry indicator\n"
           "candorix: product.gldf/ldc/locked.ldt: the member is encrypted\n",
       {"product.gldf", "product.gldf_escape_.ies", "product.gldf_ldc_absolute.ldt",
        "product.gldf_ldc_lamp.ies", "product.gldf_ldc_two.i00", "product.gldf_ldc_two.i01"}},
      {"2019 edition, and a file after the container",
       {"--lm63=2019", "product.gldf", "missing.ldt"},
       "IESNA file product.gldf_escape_.ies written\n"
       "EULUMDAT file product.gldf_ldc_absolute.ldt written\n"
       "Could not read file product.gldf/ldc/bad\\n\\x1b[2J.ies\n"
       "Could not read file product.gldf/ldc/bad.ldt\n"
       "IESNA file product.gldf_ldc_lamp.ies written\n"
       "Could not read file product.gldf/ldc/locked.ldt\n"
       "IESNA file product.gldf_ldc_two_00.ies written\n"
       "IESNA file product.gldf_ldc_two_01.ies written\n"
       "Could not read file missing.ldt\n",
       "candorix: product.gldf/ldc/absolute.ies" + kAbsoluteNote +
           "candorix: product.gldf/ldc/bad\\n\\x1b[2J.ies:2: the file ends before the type "
           "indicator\n"
           "candorix: product.gldf/ldc/bad.ldt:3: the file ends before the symmetry indicator\n"
           "candorix: product.gldf/ldc/locked.ldt: the member is encrypted\n"
           "candorix: missing.ldt: No such file or directory\n",
       {"product.gldf", "product.gldf_escape_.ies", "product.gldf_ldc_absolute.ldt",
        "product.gldf_ldc_lamp.ies", "product.gldf_ldc_two_00.ies", "product.gldf_ldc_two_01.ies"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "product.gldf", ZipArchiveBytes(ProductMembers()));
    const RunResult run = RunCandorixBinary(c.args, dir.path());
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, c.out) << c.name;
#ifndef _WIN32
    // The reason for missing.ldt is the system's own wording, which differs on Windows.
    EXPECT_EQ(run.err, c.err) << c.name;
#endif
    // An exact listing: a refused member leaves no file behind, and the "../../" member lands
    // beside the container.
    EXPECT_EQ(dir.Entries(), c.entries) << c.name;
  }
}

// Each output has the bytes of the member converted as a file at the path
// the messages give it, which the outputs quote.
TEST(ContainerCommandLine, OutputsAreTheMembersAsFiles) {
  TempDir dir;
  WriteFile(dir / "product.gldf", ZipArchiveBytes(ProductMembers()));
  // Status 1 comes from the refused members; the good ones are written all the same and are read
  // below.
  ASSERT_EQ(RunCandorixBinary({"product.gldf"}, dir.path()).status, 1);
  TempDir plain;
  // Here product.gldf is a directory, so each plain file has the same relative path as the member
  // has in the messages. With another path the quoted source would differ and so would the bytes.
  fs::create_directories(plain.path() / "product.gldf" / "ldc");
  WriteFile(plain / "product.gldf/ldc/lamp.ldt", LdtWithLampSets(1));
  WriteFile(plain / "product.gldf/ldc/two.LDT", LdtWithLampSets(2));
  WriteFile(plain / "product.gldf/ldc/absolute.ies", AbsoluteIes());
  const RunResult run = RunCandorixBinary(
      {"product.gldf/ldc/lamp.ldt", "product.gldf/ldc/two.LDT", "product.gldf/ldc/absolute.ies"},
      plain.path());
  ASSERT_EQ(run.status, 0) << run.err;
  // Left the flattened name beside the container, right the output next to the plain file.
  const std::vector<std::pair<std::string, std::string>> same = {
      {"product.gldf_ldc_lamp.ies", "product.gldf/ldc/lamp.ies"},
      {"product.gldf_ldc_two.i00", "product.gldf/ldc/two.i00"},
      {"product.gldf_ldc_two.i01", "product.gldf/ldc/two.i01"},
      {"product.gldf_ldc_absolute.ldt", "product.gldf/ldc/absolute.ldt"},
  };
  for (const auto& [member, file] : same) {
    EXPECT_EQ(ReadFile(dir / member), ReadFile(plain / file)) << member;
  }
}

TEST(ContainerCommandLine, RefusesAContainerOrAnOutputAsAFile) {
  const std::string good = ZipArchiveBytes({ZipEntry("lamp.ldt", LdtWithLampSets(1))});
  TempDir dir;
  // The record that ends a zip archive takes 22 bytes when it has no comment, so losing 30 removes
  // it and part of the central directory before it.
  WriteFile(dir / "cut.gldf", good.substr(0, good.size() - 30));
  WriteFile(dir / "empty.zip", ZipArchiveBytes({ZipEntry("readme.txt", "hello")}));
  WriteFile(dir / "good.gldf", good);
  // A zip's first bytes and a file beyond 256 MiB (sparse: no disk taken),
  // refused by its size before any byte more is read.
  WriteFile(dir / "huge.gldf", good);
  // Growing a written file keeps the zip signature at its start, so it is still taken for a
  // container. The size is 268435456 + 1 bytes, the smallest one over the limit.
  fs::resize_file(dir / "huge.gldf", (std::uintmax_t{256} << 20) + 1);
  WriteFile(dir / "in_the_way.gldf", good);
  // A folder under the output's name makes the write fail while the container itself reads well,
  // so the message names the output, not the input.
  fs::create_directory(dir.path() / "in_the_way.gldf_lamp.ies");
  // The good container comes last, after four failures, to show that none of them stops the run.
  // Its output is still there when it is converted again at the end.
  const RunResult run = RunCandorixBinary(
      {"cut.gldf", "empty.zip", "huge.gldf", "in_the_way.gldf", "good.gldf"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "Could not read file cut.gldf\n"
            "Could not read file empty.zip\n"
            "Could not read file huge.gldf\n"
            "Could not write IESNA file in_the_way.gldf_lamp.ies\n"
            "IESNA file good.gldf_lamp.ies written\n");
#ifndef _WIN32
  EXPECT_EQ(run.err,
            "candorix: cut.gldf: not a readable zip archive (no central directory that can be "
            "read)\n"
            "candorix: empty.zip: a zip archive with no EULUMDAT (.ldt) or LM-63 (.ies) member\n"
            "candorix: huge.gldf: the zip archive is 268435457 bytes, more than the limit of "
            "268435456 (256 MiB)\n"
            "candorix: in_the_way.gldf_lamp.ies: not a regular file\n");
#endif
  // A container that converts whole is a success.
  EXPECT_EQ(RunCandorixBinary({"good.gldf"}, dir.path()).status, 0);
}

}  // namespace
}  // namespace candorix::test
