// Control characters of paths as C escapes; everything else as it is.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "escaped_text.h"

namespace candorix {
namespace {

TEST(EscapeControls, ControlCharactersOnly) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"lamp.ldt", "lamp.ldt"},
      {"c:\\dir\\x1b\\n.ldt", "c:\\dir\\x1b\\n.ldt"},  // backslashes as they are
      {"λάμπα 灯具.ldt", "λάμπα 灯具.ldt"},            // bytes from 0x80 as they are
      {" ~!", " ~!"},                                  // 0x20 and 0x7E are no controls
      {"a\nIESNA file forged.ies written", "a\\nIESNA file forged.ies written"},
      {"\x1b[2K", "\\x1b[2K"},
      {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
      {std::string("\0\x01\x06\x0e\x1f\x7f", 6), "\\x00\\x01\\x06\\x0e\\x1f\\x7f"},
      {"end\r", "end\\r"},
  };
  for (const Case& c : cases) {
    std::string storage;
    const std::string_view shown = EscapeControls(c.text, storage);
    EXPECT_EQ(shown, c.shown) << c.shown;
    // Nothing copied when there is nothing to escape.
    if (c.text == c.shown) {
      EXPECT_EQ(shown.data(), c.text.data()) << c.shown;
    }
  }
}

}  // namespace
}  // namespace candorix
