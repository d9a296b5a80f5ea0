// Splitting an input path and naming the output file of each lamp set.
#include "output_path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace candorix {
namespace {

// Two tables and one case with long names check how an input path is split and how output names
// are built from the parts. Each split row gives all four parts, which joined in order spell the
// input again, so no byte may be lost or moved. The naming tests pass SplitPath's result straight
// to OutputPath, so a wrong split shows there too.
struct SplitCase {
  std::string path;
  std::string drive;
  std::string directory;
  std::string baseName;
  std::string extension;
};

TEST(SplitPath, Table) {
  // The directory runs through the last slash or backslash and keeps it; the extension starts at
  // the last dot after that and keeps the dot. So lamp.old.ldt has the base name lamp.old.
  const std::vector<SplitCase> cases = {
      {"abc123.ldt", "", "", "abc123", ".ldt"},
      {"data/lamp.ldt", "", "data/", "lamp", ".ldt"},
      {"c:\\dir\\lamp.ldt", "c:", "\\dir\\", "lamp", ".ldt"},
      {"c:lamp.ldt", "c:", "", "lamp", ".ldt"},
      {"/abs/dir/lamp.ldt", "", "/abs/dir/", "lamp", ".ldt"},
      // The only dot lies in a directory name.
      {"rev1.2/lamp", "", "rev1.2/", "lamp", ""},
      {"rev1.2\\lamp", "", "rev1.2\\", "lamp", ""},
      {"lamp", "", "", "lamp", ""},
      {".ldt", "", "", "", ".ldt"},
      {"abc.", "", "", "abc", "."},
      {"lamp.old.ldt", "", "", "lamp.old", ".ldt"},
      {"a/b\\c/d.e\\lamp.ldt", "", "a/b\\c/d.e\\", "lamp", ".ldt"},
      {"dir.d/", "", "dir.d/", "", ""},
      // Any first character makes a drive; a separator in it starts no directory.
      {"\\:lamp.ldt", "\\:", "", "lamp", ".ldt"},
      {"x:", "x:", "", "", ""},
      // A colon elsewhere is an ordinary byte.
      {"ab:c.ldt", "", "", "ab:c", ".ldt"},
      {"", "", "", "", ""},
  };
  for (const SplitCase& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.baseName, c.baseName) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

// The index counts from 0, while lampSetCount alone decides between the two forms of extension.
struct NameCase {
  std::string input;
  std::int32_t index;
  std::int32_t lampSetCount;
  std::string output;
};

TEST(OutputPath, Table) {
  // A count of 1 gives .ies. A larger count gives .i and the index, padded to at least two digits:
  // 9 of 101 becomes .i09 and 100 becomes .i100. The input's own extension is dropped whatever its
  // case.
  const std::vector<NameCase> cases = {
      {"abc123.ldt", 0, 1, "abc123.ies"},
      {"name.ldt", 0, 3, "name.i00"},
      {"name.ldt", 1, 3, "name.i01"},
      {"name.ldt", 2, 3, "name.i02"},
      {"name.ldt", 0, 2, "name.i00"},
      {"name.ldt", 9, 101, "name.i09"},
      {"name.ldt", 10, 101, "name.i10"},
      {"name.ldt", 99, 101, "name.i99"},
      {"name.ldt", 100, 101, "name.i100"},
      {"name.ldt", 2147483646, 2147483647, "name.i2147483646"},
      {"data/lamp.ldt", 0, 1, "data/lamp.ies"},
      {"c:\\dir\\lamp.ldt", 0, 1, "c:\\dir\\lamp.ies"},
      {"c:lamp.ldt", 1, 2, "c:lamp.i01"},
      {"rev1.2/lamp", 0, 1, "rev1.2/lamp.ies"},
      {"rev1.2\\lamp", 0, 1, "rev1.2\\lamp.ies"},
      {"lamp", 0, 1, "lamp.ies"},
      {".ldt", 0, 1, ".ies"},
      {"abc.", 0, 1, "abc.ies"},
      {"lamp.old.ldt", 0, 1, "lamp.old.ies"},
      {"lamp.IES", 0, 1, "lamp.ies"},
      {"a/b\\c/d.e\\lamp.ldt", 0, 1, "a/b\\c/d.e\\lamp.ies"},
      {"dir.d/", 0, 1, "dir.d/.ies"},
      {"", 0, 1, ".ies"},
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(OutputPath(SplitPath(c.input), c.index, c.lampSetCount), c.output)
        << c.input << " lamp set " << c.index << " of " << c.lampSetCount;
  }
}

// Directory, base name and extension of any length are kept whole.
TEST(OutputPath, LongPathComposedInFull) {
  // The directory is 301 + 281 = 582 bytes long and ends in a backslash after an earlier slash, so
  // the split has to accept both separators.
  const std::string directory = std::string(300, 'd') + "/" + std::string(280, 'e') + "\\";
  const std::string baseName(300, 'b');
  const std::string input = "z:" + directory + baseName + "." + std::string(300, 'x');
  const PathParts parts = SplitPath(input);
  EXPECT_EQ(parts.directory, directory);
  EXPECT_EQ(parts.baseName, baseName);
  // The dot counts as part of the extension: 1 + 300 bytes.
  EXPECT_EQ(parts.extension.size(), 301u);
  EXPECT_EQ(OutputPath(parts, 0, 1), "z:" + directory + baseName + ".ies");
  EXPECT_EQ(OutputPath(parts, 7, 8), "z:" + directory + baseName + ".i07");
}

}  // namespace
}  // namespace candorix
