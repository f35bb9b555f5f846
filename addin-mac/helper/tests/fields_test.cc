/*
 * Checks the text-field helpers: trimming strips ASCII white space from the ends, and number()
 * reads a whole field as a double, or gives nullopt, under the rules passed with it.
 */
#include "plv_pptx_mac_helper/fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>
#include "plv_base/ascii.h"

namespace fields_test {

namespace fields = plv_pptx_mac_helper::fields;

TEST(Fields, TrimTakesAsciiWhiteSpaceFromBothEnds) {
  // All six space characters sit at each end, while the one inside "ab c" must survive.
  EXPECT_EQ(plv_base::ascii::trim_c_space(" \t\r\n\f\vab c\v\f\n\r\t "), "ab c");
  EXPECT_EQ(plv_base::ascii::trim_c_space(""), "");
  EXPECT_EQ(plv_base::ascii::trim_c_space("   "), "");
  // No-break spaces are text, not white space.
  EXPECT_EQ(plv_base::ascii::trim_c_space("\xC2\xA0x"), "\xC2\xA0x");
}

TEST(Fields, NumbersUnderEachRule) {
  const fields::NumberRules protocol{400, true, false};
  // In order: the longest field accepted, whether infinity and NaN are read, whether a comma may
  // be the decimal mark. So 64 digits pass here and 65 give nullopt.
  const fields::NumberRules record{64, false, true};
  struct Case {
    std::string_view field;
    fields::NumberRules rules;
    std::optional<double> value;
  };
  const Case cases[] = {
      {" 12.5 ", {}, 12.5},
      {"-1e3", {}, -1000},
      {"+7", {}, 7},
      {"", {}, std::nullopt},
      {"  ", {}, std::nullopt},
      {"1,5", {}, std::nullopt},
      {"1,5", record, 1.5},
      {"0x10", {}, std::nullopt},  // no hexadecimal forms
      {"1e", {}, std::nullopt},    // read whole or not at all
      {"+-", {}, std::nullopt},
      {"inf", {}, std::nullopt},
      {"-Infinity", protocol, -INFINITY},
      {"INF", protocol, INFINITY},
      {"inf", record, std::nullopt},
      {"12345678901234567890123456789012345678901234567890123456789012345", record, std::nullopt},
      {"1234567890123456789012345678901234567890123456789012345678901234", record,
       1234567890123456789012345678901234567890123456789012345678901234.0},
  };
  for (const Case& c : cases) EXPECT_EQ(fields::number(c.field, c.rules), c.value) << c.field;
  // NaN compares unequal even to itself, so it can't be a row of the table above.
  const auto nan = fields::number("-NaN", protocol);
  // Stops the test here on nullopt, since the next line dereferences the result.
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
  EXPECT_FALSE(fields::number("nan"));
}

}  // namespace fields_test
