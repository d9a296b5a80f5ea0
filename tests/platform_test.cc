// SameFile: whether an output path names the input, through any name or link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform.h"
#include "test_support.h"

namespace candorix {
namespace {

// One file gets a hard link and a symbolic link, and a second file gets equal bytes, to show that
// SameFile compares the files reached, not path spelling or content. A missing file matches
// nothing, not even the same path.
TEST(SameFile, NamesAndLinks) {
  test::TempDir dir;
  test::WriteFile(dir / "lamp.ldt", "x");
  test::WriteFile(dir / "other.ldt", "x");
  ASSERT_EQ(::link((dir / "lamp.ldt").c_str(), (dir / "hard.ies").c_str()), 0);
  // A relative target resolves from the link's own directory, so the working directory doesn't
  // matter.
  ASSERT_EQ(::symlink("lamp.ldt", (dir / "soft.ies").c_str()), 0);
  struct Case {
    std::string first;
    std::string second;
    bool same;
  };
  const Case cases[] = {
      {"lamp.ldt", "lamp.ldt", true},
      {"hard.ies", "lamp.ldt", true},
      {"soft.ies", "lamp.ldt", true},
      {"./lamp.ldt", "lamp.ldt", true},
      {"other.ldt", "lamp.ldt", false},  // same content, another file
      {"missing.ies", "lamp.ldt", false},
      {"lamp.ldt", "missing.ies", false},
      {"missing.ies", "missing.ies", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameFile(dir / c.first, dir / c.second), c.same) << c.first << " " << c.second;
  }
}

}  // namespace
}  // namespace candorix
