/*
 * Checks the number texts of a chart, from digits up to whole formats. js_to_fixed rounds to a
 * fixed number of digits, plain_number gives the shortest text, and format_number applies a JSON
 * format with its scaling, separators and affixes. interval_decimals finds how many decimals an
 * axis step needs, and tick_format raises a format's count to that where it is too low. Texts are
 * compared character by character, mostly in tables of cases.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/number_format.h"

namespace plv_pptx_engine::bar {
namespace format_number_test {

using plv_json::Value;

// Expected texts come from exact decimal arithmetic on each double's value
// (round half up), computed independently of this code.
TEST(JsToFixed, MatchesExactHalfUpRounding) {
  struct Case {
    double value;
    std::uint32_t digits;
    const char* text;
  };
  // Rounding works on the double as stored, not on the literal as typed. 0.125 is exact, so at two
  // digits it is a true tie and goes up to 0.13, while 1.005 is stored as 1.00499999999999989342
  // and gives 1.00. A carry may lengthen the integer part, as when 99.995 becomes 100.00.
  const Case cases[] = {
      {2.5, 0, "3"},
      {0.125, 2, "0.13"},
      {1.005, 2, "1.00"},
      {1e-7, 2, "0.00"},
      {0.5, 0, "1"},
      {4.5, 0, "5"},
      {0.625, 2, "0.63"},
      {0.0625, 3, "0.063"},
      {1000000000000000.5, 0, "1000000000000001"},
      {0.0, 8, "0.00000000"},
      {1.5, 1, "1.5"},
      {4.5, 2, "4.50"},
      {0.375, 8, "0.37500000"},
      {1.005, 20, "1.00499999999999989342"},
      {1e-07, 0, "0"},
      {1.23e+25, 1, "12300000000000000276824064.0"},
      {0.1, 2, "0.10"},
      {0.1, 30, "0.100000000000000005551115123126"},
      {123.456, 3, "123.456"},
      {0.045, 2, "0.04"},
      {9.995, 2, "9.99"},
      {99.995, 2, "100.00"},
      {99.995, 20, "99.99500000000000454747"},
      {1e+21, 0, "1000000000000000000000"},
      {5e-05, 1, "0.0"},
      {5e-05, 4, "0.0001"},
      {1.5e-05, 5, "0.00002"},
      {2.675, 2, "2.67"},
      {0.3333333333333333, 20, "0.33333333333333331483"},
      {0.6666666666666666, 0, "1"},
      {9007199254740994, 3, "9007199254740994.000"},
      {12345.6789, 20, "12345.67890000000079453457"},
      {1e-300, 0, "0"},
      {0.0625, 1, "0.1"},
      {323.83276483316234, 2, "323.83"},
      {650.9344730398537, 5, "650.93447"},
      {72.43628666754276, 8, "72.43628667"},
      {535.8820043066892, 20, "535.88200430668916851573"},
      {365.6889169125855, 0, "366"},
      {57.99892477470681, 1, "58.0"},
      {37.49565844198488, 3, "37.496"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(js_to_fixed(c.digits, c.value), c.text) << c.value << " digits " << c.digits;
  }
}

TEST(JsToFixed, HugeAndTinyValuesArePositionalAndExact) {
  // The largest double has 309 integer digits, printed in full.
  const std::string max = js_to_fixed(0, std::numeric_limits<double>::max());
  EXPECT_EQ(max.size(), 309u);
  EXPECT_EQ(max.substr(0, 20), "17976931348623157081");
  EXPECT_EQ(max.substr(max.size() - 10), "4124858368");

  // The smallest subnormal has 1074 fraction digits; its exact expansion ends
  // in ...5 and more digits are plain zeros.
  const double tiny = std::numeric_limits<double>::denorm_min();
  const std::string t = js_to_fixed(1100, tiny);
  // "0." and 1100 digits make 1102 characters. Fraction digit n stands at index n + 1, so the
  // 1074th is at 2 + 1073, and the 26 after it are zeros.
  ASSERT_EQ(t.size(), 1102u);
  EXPECT_EQ(t.substr(0, 2 + 323), "0." + std::string(323, '0'));
  EXPECT_EQ(t.substr(2 + 323, 10), "4940656458");
  EXPECT_EQ(t[2 + 1073], '5');
  EXPECT_EQ(t.substr(2 + 1074), std::string(26, '0'));
  // Rounded at 324 places the tail rounds up.
  EXPECT_EQ(js_to_fixed(324, tiny), "0." + std::string(323, '0') + "5");
}

TEST(JsToFixed, DigitCountIsBounded) {
  const std::string at_limit = js_to_fixed(kMaxFixedDigits, 1.25);
  // The 2 is for the "1." before the fraction. A count above the limit is cut to it, so four
  // billion digits give the same text and no huge string.
  EXPECT_EQ(at_limit.size(), 2u + kMaxFixedDigits);
  EXPECT_EQ(js_to_fixed(4000000000u, 1.25), at_limit);
}

TEST(JsToFixed, SignsAndSpecialValues) {
  // Negative zero loses its sign, but a negative value that merely rounds to zero keeps it, as
  // -0.001 does below.
  EXPECT_EQ(js_to_fixed(2, -0.0), "0.00");
  EXPECT_EQ(js_to_fixed(2, -1.234), "-1.23");
  EXPECT_EQ(js_to_fixed(2, -0.001), "-0.00");
  // Exact ties go toward positive infinity for negative values too.
  EXPECT_EQ(js_to_fixed(0, -2.5), "-2");
  EXPECT_EQ(js_to_fixed(1, std::nan("")), "NaN");
  // Infinity is spelled "inf" here, unlike the "Infinity" of JavaScript's own toFixed.
  EXPECT_EQ(js_to_fixed(1, INFINITY), "inf");
  EXPECT_EQ(js_to_fixed(1, -INFINITY), "-inf");
}

// The shortest digits that read back as the same double, written without an exponent: 0.1 stays
// "0.1" rather than its long exact expansion. Unlike js_to_fixed, negative zero keeps its sign.
TEST(PlainNumber, ShortestPositionalText) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {3, "3"},
      {0.1, "0.1"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      {-2.5, "-2.5"},
      {-0.0, "-0"},
      {0.0, "0"},
      {0.30000000000000004, "0.30000000000000004"},
      {123456789.125, "123456789.125"},
      {std::nan(""), "NaN"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plain_number(c.value), c.text) << c.value;
  }
  EXPECT_EQ(plain_number(1.5e300), "15" + std::string(299, '0'));
  // The same smallest subnormal that js_to_fixed expands as 4940656458... needs just the digit 5
  // here.
  EXPECT_EQ(plain_number(5e-324), "0." + std::string(323, '0') + "5");
}

// Wraps the given settings as the customFormat of a format in "custom" mode, the mode in which
// they take effect.
Value custom(Value cf) { return Value{{"mode", "custom"}, {"customFormat", std::move(cf)}}; }

// The value is divided by 10^scaleDown, then rounded, then grouped: 1234567 with scaleDown 3 is
// 1234.567, and one decimal and the postfix make "1,234.6k". A negative scaleDown multiplies, so
// 0.256 with -2 becomes 25.6 and then "26%".
TEST(FormatNumber, CustomFormats) {
  struct Case {
    Value format;
    double value;
    const char* text;
  };
  // The minus sign goes before the prefix, as in "-$5", and is dropped when the result rounds to
  // zero. With forceDecimals false, trailing zeros go: 2.50 becomes "2.5" and 3.00 becomes "3". A
  // fractional decimalPlaces is cut down, 2.9 to 2, and a negative one counts as 0.
  const Case cases[] = {
      {Value{{"mode", "custom"}}, 1234.56, "1,235"},
      {custom({{"decimalPlaces", 1}}), 1234.56, "1,234.6"},
      {custom({{"decimalPlaces", 1}}), -1234.56, "-1,234.6"},
      {custom({{"decimalPlaces", 1}}), -0.04, "0.0"},
      {custom({{"scaleDown", 3}, {"decimalPlaces", 1}, {"postfix", "k"}}), 1234567, "1,234.6k"},
      {custom({{"scaleDown", 6}, {"decimalPlaces", 2}, {"forceDecimals", false}, {"postfix", "M"}}),
       2500000, "2.5M"},
      {custom({{"scaleDown", 6}, {"decimalPlaces", 2}, {"forceDecimals", false}, {"postfix", "M"}}),
       3000000, "3M"},
      {custom({{"prefix", "$"}}), -5, "-$5"},
      {custom({{"thousandSeparator", "."}, {"decimalSeparator", ","}, {"decimalPlaces", 2}}),
       1234567.891, "1.234.567,89"},
      {custom({{"thousandSeparator", ""}, {"decimalSeparator", ","}, {"decimalPlaces", 2}}),
       1234567.891, "1234567,89"},
      {custom(Value::object()), 999, "999"},
      {custom(Value::object()), 100000, "100,000"},
      {custom(Value::object()), 1000000, "1,000,000"},
      {custom({{"decimalPlaces", 2.9}}), 1.2345, "1.23"},
      {custom({{"decimalPlaces", -1}}), 1.6, "2"},
      // Wrong JSON types count as absent.
      {custom({{"decimalPlaces", "3"}, {"thousandSeparator", 5}, {"prefix", true}}), 12345.6,
       "12,346"},
      // Fractional and negative powers of ten.
      {custom({{"scaleDown", -2}, {"postfix", "%"}}), 0.256, "26%"},
      {custom({{"decimalPlaces", 2}, {"forceDecimals", false}}), 0.001, "0"},
      {custom({{"decimalPlaces", 2}, {"forceDecimals", true}}), 2, "2.00"},
      // Not "custom": the plain number.
      {Value{{"mode", "linked"}, {"customFormat", {{"decimalPlaces", 2}}}}, 1234.5, "1234.5"},
      {Value(), 1e21, "1000000000000000000000"},
      {Value("custom"), 0.1, "0.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_number(c.format, c.value), c.text)
        << plv_json::dump(c.format) << " " << c.value;
  }
}

TEST(FormatNumber, HugeDecimalPlacesStayBounded) {
  // 1e300 does not fit the 32-bit digit count, and converting it directly would be undefined in
  // C++, so the bound has to apply while it is still a double.
  const std::string text = format_number(custom({{"decimalPlaces", 1e300}}), 1.5);
  EXPECT_EQ(text.size(), 2u + kMaxFixedDigits);
  EXPECT_EQ(text.substr(0, 4), "1.50");
}

// Counts the decimals of interval / 10^scale_down, up to six. 500 with scale 3 is 0.5 and needs
// one; 12.5 with scale -1 is 125 and needs none. Zero, infinity and NaN give 0, and so does
// 2.5e-7, too small to show in six places.
TEST(IntervalDecimals, CountsFractionDigits) {
  struct Case {
    double interval, scale_down;
    std::uint32_t decimals;
  };
  const Case cases[] = {
      {3, 0, 0},
      {0.1, 0, 1},
      {0.30000000000000004, 0, 6},
      {0.25, 0, 2},
      {500, 3, 1},
      {2.5e-7, 0, 0},
      {1.2345678, 0, 6},
      {0, 0, 0},
      {INFINITY, 0, 0},
      {std::nan(""), 0, 0},
      {5, 1, 1},
      {12.5, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(interval_decimals(c.interval, c.scale_down), c.decimals)
        << c.interval << " / 10^" << c.scale_down;
  }
}

// A tick step of 0.25 needs two decimals, so a format with none is raised to 2 and one with 3 is
// left alone. The count is taken after scaling: a step of 500 with scaleDown 3 is 0.5, which needs
// one. Decimals are never lowered in these cases.
TEST(TickFormat, RaisesDecimalsOnlyWhenNeeded) {
  const Value no_dp = custom(Value::object());
  const Value dp3 = custom({{"decimalPlaces", 3}, {"postfix", "x"}});
  const Value dp1 = custom({{"decimalPlaces", 1}, {"prefix", "$"}});
  const Value linked = Value{{"mode", "linked"}};
  // In "custom" mode, but with a number where the settings object belongs, so there is nothing to
  // raise.
  const Value bare = Value{{"mode", "custom"}, {"customFormat", 3}};
  struct Case {
    Value format;
    double interval;
    std::optional<Value> raised;  // nothing: the format serves unchanged
  };
  const Case cases[] = {
      {no_dp, 0.25, custom({{"decimalPlaces", 2u}})},
      {dp3, 0.25, std::nullopt},
      {custom({{"scaleDown", 3}}), 500, custom({{"scaleDown", 3}, {"decimalPlaces", 1u}})},
      {no_dp, 1.2345678, custom({{"decimalPlaces", 6u}})},
      {no_dp, 2.5e-7, std::nullopt},
      // A smaller document count is raised, other keys kept.
      {dp1, 0.125, custom({{"decimalPlaces", 3u}, {"prefix", "$"}})},
      // Negative counts read as 0.
      {custom({{"decimalPlaces", -4}}), 0.5, custom({{"decimalPlaces", 1u}})},
      // Unchanged: not custom, no customFormat object, interval not above 0.
      {linked, 0.25, std::nullopt},
      {bare, 0.25, std::nullopt},
      {no_dp, -0.25, std::nullopt},
      {no_dp, std::nan(""), std::nullopt},
      {Value(), 0.25, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plv_json::dump(c.format) + " at " + std::to_string(c.interval));
    const Value& expected = c.raised ? *c.raised : c.format;
    EXPECT_TRUE(plv_json::equal(tick_format(c.format, c.interval), expected));
    // The table's entry is const and is read again below, so a copy is moved from to try the call
    // with a temporary.
    Value moved = c.format;
    EXPECT_TRUE(plv_json::equal(tick_format(std::move(moved), c.interval), expected));
    // The reading form hands back the format itself when it serves, and the
    // raised copy in `changed` otherwise.
    Value changed;
    // The result may refer to `changed` or to the format passed in, so both must outlive `read`.
    const Value& read = tick_format(c.format, c.interval, changed);
    EXPECT_TRUE(plv_json::equal(read, expected));
    // Addresses are compared, not contents: an equal copy would pass the check above but fail here
    // when the format should have served as it is.
    EXPECT_EQ(&read == &c.format, !c.raised.has_value());
  }
}

}  // namespace format_number_test
}  // namespace plv_pptx_engine::bar
