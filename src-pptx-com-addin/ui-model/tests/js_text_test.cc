/*
 * Checks the text helpers that imitate JavaScript: number to text, String() of JSON values,
 * trimming and cutting by UTF-16 length. Numbers go through two writers side by side, js_number
 * without exponents and number_text::js with them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "plv_base/number_text.h"
#include "plv_pptx_ui_model/settings.h"

namespace js_text_test {

using plv_json::Value;
using namespace plv_pptx_ui_model::settings;

TEST(JsText, NumberIsPositionalAndShortest) {
  struct Case {
    double x;
    std::string positional;
    std::string ecmascript;  // what plv_json writes, for the same number
  };
  // 1152921504606846976 is 2 to the power 60: the positional form prints its exact digits, the
  // other the shortest digits that identify the double, padded with zeros.
  const Case cases[] = {
      {3, "3", "3"},
      {-0.0, "0", "0"},
      {-2.5, "-2.5", "-2.5"},
      {0.1 + 0.2, "0.30000000000000004", "0.30000000000000004"},
      {1e20, "1" + std::string(20, '0'), "1" + std::string(20, '0')},
      {1152921504606846976.0, "1152921504606846976", "1152921504606847000"},
      {1e21, "1" + std::string(21, '0'), "1e+21"},
      {1.5e22, "15" + std::string(21, '0'), "1.5e+22"},
      {1e-7, "0.0000001", "1e-7"},
      {1.5e-7, "0.00000015", "1.5e-7"},
      {123.456, "123.456", "123.456"},
      {std::nan(""), "NaN", "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity", "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity", "-Infinity"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(js_number(c.x), c.positional) << c.positional;
    EXPECT_EQ(plv_base::number_text::js(c.x), c.ecmascript) << c.positional;
  }
}

TEST(JsText, StringOfValues) {
  Value arr = plv_json::must_parse(R"([1, null, [2, "a"], {}])");
  EXPECT_EQ(js_string(arr), "1,,2,a,[object Object]");
  EXPECT_EQ(js_string(Value::array()), "");
  EXPECT_EQ(js_string(plv_json::must_parse("[null]")), "");
  EXPECT_EQ(js_string(Value("x,y")), "x,y");
  EXPECT_EQ(js_string(Value(true)), "true");
  EXPECT_EQ(js_string(Value()), "null");
  EXPECT_EQ(js_string(plv_json::must_parse("12.50")), "12.5");
  EXPECT_EQ(js_string(Value(3.0)), "3");
}

TEST(JsText, TrimAndUtf16Prefix) {
  // The no-break space and the byte order mark count as white space here; U+0085 on the next line
  // does not.
  EXPECT_EQ(js_trim("\xC2\xA0 a b\xEF\xBB\xBF"), "a b");
  EXPECT_EQ(js_trim("x\xC2\x85"), "x");
  EXPECT_EQ(js_trim(" \t \t"), "");
  EXPECT_EQ(js_trim("\xE3\x80\x80in  side\xE2\x80\xA8"), "in  side");
  const std::string s =
      "a\xF0\x9F\x98\x80"
      "b";
  // The emoji takes two UTF-16 units, so the length is 1 + 2 + 1. A prefix of 2 splits the pair
  // and yields U+FFFD.
  EXPECT_EQ(utf16_length(s), 4u);
  EXPECT_EQ(utf16_prefix(s, 0), "");
  EXPECT_EQ(utf16_prefix(s, 2), "a\xEF\xBF\xBD");
  EXPECT_EQ(utf16_prefix(s, 3), "a\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16_prefix(s, 9), s);
}

}  // namespace js_text_test
