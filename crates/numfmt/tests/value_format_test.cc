/*
 * Checks the two ways of turning a cell value into text. format_value always yields something to
 * display, along with its colour and whether it counts as numeric, whereas text_function yields
 * either a string or an error value. Both must first sort values by kind, since only some kinds
 * reach the number sections. Several rows use the same input in both tables with different
 * results, so a change to one path should not be copied blindly to the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "cellwright_numfmt/number_format.h"
#include "cellwright_numfmt/value_format.h"

namespace cellwright_numfmt {
namespace value_format_test {

using cellwright_core::value::Array;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using parse::SectionColour;

TEST(FormatValue, EveryKindOfValue) {
  struct Case {
    Value value;
    std::string code;
    std::string text;
    bool numeric;
  };
  // Infinity and NaN show as #NUM! and are not numeric, while -1 as a date shows hashes and still
  // is. An array shows its first element, and nothing when it is empty or when that element is
  // itself an array. Booleans pass by the text section: FALSE under "@ \"x\"" gains no suffix.
  const std::vector<Case> cases = {
      {Value(), "0.00", "", false},
      {Value::boolean(true), "0.00", "TRUE", false},
      {Value::boolean(false), "@ \"x\"", "FALSE", false},
      {Value::error(CellError::Div0), "0.00", "#DIV/0!", false},
      {Value::number(std::numeric_limits<double>::infinity()), "0.00", "#NUM!", false},
      {Value::number(std::nan("")), "General", "#NUM!", false},
      {Value::number(1.5), "0.00", "1.50", true},
      {Value::number(45292), "yyyy", "2024", true},
      {Value::number(-1), "yyyy", "########", true},
      {Value::text("abc"), "0.00", "abc", false},
      {Value::text("abc"), "@ \"units\"", "abc units", false},
      {Value::text("abc"), "0;0;0;\"none\"", "none", false},
      {Value::text("abc"), "General", "abc", false},
      {Value(Array::row({Value::number(2), Value::text("x")})), "0.0", "2.0", true},
      {Value(Array::row({Value::text("x"), Value::number(2)})), "0.0", "x", false},
      {Value(Array()), "0.0", "", false},
      {Value(Array::scalar(Value(Array::scalar(Value::number(1))))), "0.0", "", false},
  };
  for (const auto& c : cases) {
    const Formatted f = format_value(c.value, NumberFormat::parse(c.code), false);
    EXPECT_EQ(f.text, c.text) << c.code;
    EXPECT_EQ(f.numeric, c.numeric) << c.code;
  }
}

TEST(FormatValue, ColoursOnlyFromTheSectionUsed) {
  // Each section has its own colour, so the colour returned tells which section was used.
  const NumberFormat f = NumberFormat::parse("[Red]0;[Blue]0;[Green]0;[Magenta]@");
  EXPECT_EQ(format_value(Value::text("t"), f, false).colour,
            SectionColour::named(SectionColour::Kind::Magenta));
  EXPECT_EQ(format_value(Value::number(0), f, false).colour,
            SectionColour::named(SectionColour::Kind::Green));
  // Booleans and errors are shown without any section, so they take no colour even though a text
  // section exists.
  EXPECT_FALSE(format_value(Value::boolean(true), f, false).colour.has_value());
  EXPECT_FALSE(format_value(Value::error(CellError::NA), f, false).colour.has_value());
  // Without a text section a text keeps no colour.
  EXPECT_FALSE(format_value(Value::text("t"), NumberFormat::parse("[Red]0"), false).colour);
}

// The flag decides which day serial numbers count from: serial 0 is 1904-01-01 when it is true,
// and serial 1 is 1900-01-01 when it is false.
TEST(FormatValue, DateSystemIsPassedOn) {
  const NumberFormat f = NumberFormat::parse("yyyy-mm-dd");
  EXPECT_EQ(format_value(Value::number(0), f, true).text, "1904-01-01");
  EXPECT_EQ(format_value(Value::number(1), f, false).text, "1900-01-01");
}

TEST(TextFunction, Examples) {
  struct Case {
    Value value;
    std::string code;
    std::variant<std::string, CellError> result;
  };
  // Unlike format_value, an empty value counts as 0, a boolean goes through the text section
  // (<FALSE>), and a date that cannot be shown is an error, not hashes. Text that reads as a
  // number, an amount, a percentage or a date is converted first, so "50%" under "0.0" gives 0.5;
  // "1e999" is too large for a double and stays text. A code of 255 characters works and one of
  // 300 gives an error. An empty code gives an empty string.
  const std::vector<Case> cases = {
      {Value::number(1234.5), "#,##0", std::string("1,235")},
      {Value::text("12.5"), "0.0", std::string("12.5")},
      {Value::text("abc"), "0.0", std::string("abc")},
      {Value::boolean(true), "0", std::string("TRUE")},
      {Value::number(5), "", std::string("")},
      {Value::number(-1), "yyyy", CellError::Value},
      {Value::number(1), std::string(300, '0'), CellError::Value},
      {Value::number(1), std::string(255, '0'), std::string(254, '0') + "1"},
      {Value(), "0.00", std::string("0.00")},
      {Value::error(CellError::NA), "0", CellError::NA},
      {Value::number(std::numeric_limits<double>::infinity()), "0", CellError::Num},
      {Value::text("1e999"), "0", std::string("1e999")},
      {Value::text("abc"), "@ \"x\"", std::string("abc x")},
      {Value::boolean(false), "\"<\"@\">\"", std::string("<FALSE>")},
      {Value::text("$1,000"), "0.00", std::string("1000.00")},
      {Value::text("3/4/2024"), "yyyy-mm-dd", std::string("2024-03-04")},
      {Value::text("50%"), "0.0", std::string("0.5")},
      {Value(Array::row({Value::number(0.25), Value::number(9)})), "0%", std::string("25%")},
      {Value::number(0.5), "[Red]h:mm*-", std::string("12:00")},
  };
  for (const auto& c : cases) {
    // Variants are equal only when they hold the same alternative, so an error returned as its
    // text would fail here.
    EXPECT_EQ(text_function(c.value, c.code, false), c.result) << c.code;
  }
}

TEST(TextFunction, TextDatesAndNumbersAreDatesOfTheWorkbooksSystem) {
  // The date inside the text is read in the system it is shown in, so the
  // calendar date stays the one written.
  using Out = std::variant<std::string, CellError>;
  EXPECT_EQ(text_function(Value::text("1/1/2024"), "yyyy-mm-dd", true), Out(std::string("2024-01-01")));
  EXPECT_EQ(text_function(Value::text("1/1/2024"), "yyyy-mm-dd", false), Out(std::string("2024-01-01")));
  // The two systems lie 1462 days apart, so the same written day is serial 1 in one and 1463 in
  // the other.
  EXPECT_EQ(text_function(Value::text("1/2/1904"), "0", true), Out(std::string("1")));
  EXPECT_EQ(text_function(Value::text("1/2/1904"), "0", false), Out(std::string("1463")));
  // A text of a day the 1904 system cannot hold is shown as the text.
  EXPECT_EQ(text_function(Value::text("2/29/1900"), "0", true), Out(std::string("2/29/1900")));
  // A plain number is already a serial and is not shifted.
  EXPECT_EQ(text_function(Value::number(0), "yyyy-mm-dd", true), Out(std::string("1904-01-01")));
}

}  // namespace
}  // namespace cellwright_numfmt
