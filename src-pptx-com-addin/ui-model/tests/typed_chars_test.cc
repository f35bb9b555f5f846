// Which characters a typed number format may hold, and how a refused one is
// written, against ICU's character properties for every scalar value of the
// Basic Multilingual Plane and a sample beyond it.
#include <unicode/uchar.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <string_view>
#include <variant>

#include "plv_base/utf8.h"
#include "plv_pptx_ui_model/menus/numfmt.h"

namespace typed_chars_test {

using plv_json::Value;
namespace numfmt = plv_pptx_ui_model::menus::numfmt;

// Tries numfmt::typed_format on one character at a time, placed after a "1", and compares the
// outcome with two local predictions. allowed_by_icu decides whether the character may stand in a
// format, and literal_by_icu builds the quoted form the refusal message must show. Both get the
// same scalar value, so a wrong decision and a wrong spelling each fail the test.
bool allowed_by_icu(char32_t c) {
  if (c < 0x80 && (std::isalnum(static_cast<int>(c)) != 0)) return true;
  if (std::u32string_view(U"$€£¥%.,-()#@+/:").find(c) != std::u32string_view::npos) return true;
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

std::string literal_by_icu(char32_t c) {
  if (c == '\'') return "'\\''";
  if (c == '\\') return "'\\\\'";
  if (c == 0) return "'\\0'";
  const auto t = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(c)));
  const bool hidden = t == U_CONTROL_CHAR || t == U_FORMAT_CHAR || t == U_PRIVATE_USE_CHAR ||
                      t == U_UNASSIGNED || t == U_LINE_SEPARATOR || t == U_PARAGRAPH_SEPARATOR;
  if (!hidden) return "'" + plv_base::utf8::encode(c) + "'";
  char buf[16];
  std::snprintf(buf, sizeof buf, "'\\u{%x}'", static_cast<unsigned>(c));
  return buf;
}

TEST(TypedFormatCharacters, AgreeWithIcu) {
  const Value base = numfmt::default_format();
  int checked = 0;
  // 63488 values up to U+FFFF plus 17190 in steps of 61 make 80678, just above the minimum checked
  // after the loop.
  for (char32_t c = 0; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 61) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // no scalar values
    const std::string text = "1" + plv_base::utf8::encode(c);
    auto r = numfmt::typed_format(text, base, 0, 1);
    const auto* error = std::get_if<numfmt::FormatError>(&r);
    const std::string refused = literal_by_icu(c) + " is not allowed in a format";
    // An allowed character may still be refused for another reason, so just this one message is
    // ruled out.
    if (allowed_by_icu(c)) {
      EXPECT_TRUE(!error || error->message != refused) << std::hex << static_cast<unsigned>(c);
    } else {
      ASSERT_TRUE(error) << std::hex << static_cast<unsigned>(c);
      EXPECT_EQ(error->message, refused) << std::hex << static_cast<unsigned>(c);
    }
    ++checked;
  }
  EXPECT_GT(checked, 80000);
}

}  // namespace typed_chars_test
