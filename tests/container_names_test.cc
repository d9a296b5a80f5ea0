// The names of a container's members: decoded as their archive's writer
// meant them, and made one safe file name each, as the web page names them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "candorix/output_path.h"
#include "safe_name.h"
#include "zip_names.h"

namespace candorix {
namespace {

void AppendCodePoint(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A field of safe_names.tsv: \u{HEX} a code point, \\ a backslash.
std::string Unescaped(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 1 < field.size() && field[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (field.compare(i, 3, "\\u{") == 0) {
      const std::size_t close = field.find('}', i);
      AppendCodePoint(out, static_cast<std::uint32_t>(
                               std::stoul(field.substr(i + 3, close - i - 3), nullptr, 16)));
      i = close;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
  return fields;
}

// The table the page's tests read too, so that the two namings cannot drift.
TEST(SafeNames, SharedTable) {
  std::ifstream table(CANDORIX_SOURCE_DIR "/tests/data/safe_names.tsv", std::ios::binary);
  ASSERT_TRUE(table) << "tests/data/safe_names.tsv";
  int groups = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = Fields(line);
    std::vector<std::string> paths;
    std::vector<std::string> names;
    bool arrow = false;
    for (std::size_t i = 1; i < fields.size(); ++i) {
      if (fields[i] == "=>") {
        arrow = true;
      } else {
        (arrow ? names : paths).push_back(Unescaped(fields[i]));
      }
    }
    ASSERT_TRUE(arrow && paths.size() == names.size()) << line;
    EXPECT_EQ(UniqueSafeNames(paths), names) << fields[0];
    ++groups;
  }
  EXPECT_GE(groups, 8);
}

// What the page's table can't say: UTF-16 units counted over UTF-8, a
// character never cut, bytes that are no UTF-8.
TEST(SafeNames, CutsCountUtf16UnitsAndKeepCharactersWhole) {
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  auto repeated = [](const std::string& piece, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += piece;
    return text;
  };
  struct Case {
    std::string path;
    std::string name;
  };
  const std::vector<Case> cases = {
      // 150 of them are 300 units: 98 fit before ".ies".
      {repeated(smile, 150) + ".ies", repeated(smile, 98) + ".ies"},
      // One unit before them: the 98th would be cut in half and is left out.
      {repeated("a", 1) + repeated(smile, 150) + ".ies",
       repeated("a", 1) + repeated(smile, 97) + ".ies"},
      // An extension of four emoji is eight units, of five ten: too long to keep.
      {repeated("x", 300) + "." + repeated(smile, 4),
       repeated("x", 191) + "." + repeated(smile, 4)},
      {repeated("x", 300) + "." + repeated(smile, 5), repeated("x", 200)},
      // Bytes that are no UTF-8 pass through, one unit each.
      {"bad\xFF\xC3.ldt", "bad\xFF\xC3.ldt"},
      {repeated("\xFF", 300), repeated("\xFF", 200)},
      // A C1 control character is unsafe; its bytes alone are not one.
      {"c\xC2\x85.ldt", "c_.ldt"},
      {"c\x85.ldt", "c\x85.ldt"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeFileName(c.path), c.name) << c.path;
}

TEST(ContainerMemberPath, KeepsTheContainersDirectoryAndFlattensTheRest) {
  struct Case {
    std::string container;
    std::string member;
    std::string path;
  };
  const std::vector<Case> cases = {
      {"dir/product.gldf", "ldc/lamp.ldt", "dir/product.gldf_ldc_lamp.ldt"},
      {"product.gldf", "lamp.ies", "product.gldf_lamp.ies"},
      {"c:\\data\\p.gldf", "../../x.ldt", "c:\\data\\p.gldf_x.ldt"},
      {"c:p.gldf", "/abs/x.ldt", "c:p.gldf_abs_x.ldt"},
      {"/tmp/a/p.gldf", "..\\..\\\x01x?.ldt", "/tmp/a/p.gldf__x_.ldt"},
      // The container's own name is made safe as well; its directory is not.
      {"we:ird/a|b.gldf", "x.ldt", "we:ird/a_b.gldf_x.ldt"},
      {"d/con", "x.ldt", "d/con_x.ldt"},
      {"d/con.gldf", "x.ldt", "d/_con.gldf_x.ldt"},
      {"d/", "", "d/output"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContainerMemberPath(c.container, c.member), c.path) << c.container << " " << c.member;
  }
  // The outputs are named from it as from a file's path.
  EXPECT_EQ(OutputPath(ContainerMemberPath("dir/product.gldf", "ldc/lamp.ldt"), 0, 1),
            "dir/product.gldf_ldc_lamp.ies");
}

std::string UnicodePathField(const std::string& name, std::uint8_t version = 1) {
  std::string field = "\x75\x70";
  const std::size_t size = 5 + name.size();
  field += static_cast<char>(size & 0xFF);
  field += static_cast<char>(size >> 8);
  field += static_cast<char>(version);
  field += std::string(4, '\x55');  // the CRC of the stored name, not checked
  return field + name;
}

TEST(ZipMemberName, DecodesAsTheArchivesWriterMeantIt) {
  const std::string other("\x01\x00\x02\x00zz", 6);  // another extra field first
  struct Case {
    std::string raw;
    std::uint16_t flags;
    std::string extra;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"lamp.ldt", 0, "", "lamp.ldt"},
      // Code page 437 without the UTF-8 flag.
      {"L\x84mpchen\x81.ldt", 0, "", "L\xC3\xA4mpchen\xC3\xBC.ldt"},
      {"\x80\x9E\xE1\xFF", 0, "", "\xC3\x87\xE2\x82\xA7\xC3\x9F\xC2\xA0"},
      // UTF-8 with the flag, whatever the extra fields say.
      {"L\xC3\xA4mp.ldt", 0x800, UnicodePathField("no.ldt"), "L\xC3\xA4mp.ldt"},
      // Ill-formed UTF-8: each maximal part once as U+FFFD.
      {"a\xC3(\xE2\x82\xFF\xF0\x9F\x98.ldt", 0x800, "",
       "a\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.ldt"},
      {"\xED\xA0\x80\xC0\xAF", 0x800, "",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // The Unicode Path field without the flag, after another field.
      {"L\x84mp.ldt", 0, other + UnicodePathField("L\xC3\xA4mp \xE2\x9C\x93.ldt"),
       "L\xC3\xA4mp \xE2\x9C\x93.ldt"},
      // The last of two; one of another version is not read.
      {"x.ldt", 0, UnicodePathField("first.ldt") + UnicodePathField("second.ldt"), "second.ldt"},
      {"x\x84.ldt", 0, UnicodePathField("v2.ldt", 2), "x\xC3\xA4.ldt"},
      // A field longer than the extra fields: what there is of it.
      {"x.ldt", 0, UnicodePathField("cut.ldt").substr(0, 11), "cu"},
      {"x.ldt", 0, std::string("\x75\x70\x06\x00\x01", 5), ""},
      // A field of five bytes holds no name: not one.
      {"x.ldt", 0, std::string("\x75\x70\x05\x00\x01\0\0\0\0", 9), "x.ldt"},
  };
  for (const Case& c : cases) EXPECT_EQ(ZipMemberName(c.raw, c.flags, c.extra), c.name) << c.raw;
}

}  // namespace
}  // namespace candorix
