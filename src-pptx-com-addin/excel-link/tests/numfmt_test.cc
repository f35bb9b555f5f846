/*
 * Checks how Excel number format codes become the chart's own format object, and which codes have
 * no such form. Each convertible code is listed with only the members that differ from the
 * defaults; want() lays these over a full default object, and the two dumps are compared.
 */
#include "plv_pptx_excel_link/numfmt.h"

#include <gtest/gtest.h>

#include "plv_json/json.h"

namespace plv_pptx_excel_link::numfmt {
namespace {

// The members that differ from the defaults, as compact JSON of the whole object.
std::string want(std::string_view diff) {
  plv_json::Value v = plv_json::must_parse(
      R"({"decimalPlaces":0,"decimalSeparator":".","forceDecimals":true,"postfix":"","prefix":"","scaleDown":0,"thousandSeparator":""})");
  const plv_json::Value d = plv_json::must_parse(diff);
  // A key that the defaults lack would be added here and then fail the comparison, so a misspelt
  // one can't pass unnoticed.
  for (const auto& [k, x] : *d.if_object()) v[k] = x;
  return plv_json::dump(v);
}

TEST(ExcelNumberFormat, ConvertsWhatTheChartCanShow) {
  struct FormatCase {
    const char* code;
    const char* diff;
  };
  // scaleDown is a power of ten to divide by: one comma after the last digit gives 3, two give 6,
  // and percent gives -2, once even for 0%%. A comma with a digit after it groups thousands
  // instead, as in 0.0,0.
  const FormatCase cases[] = {
      {"0", "{}"},
      {"0.00", R"({"decimalPlaces":2})"},
      {"#,##0", R"({"thousandSeparator":","})"},
      {"#,##0.0;[Red]-#,##0.0", R"({"decimalPlaces":1,"thousandSeparator":","})"},
      {"0.0%", R"({"decimalPlaces":1,"postfix":"%","scaleDown":-2})"},
      {"$#,##0.00", R"({"decimalPlaces":2,"prefix":"$","thousandSeparator":","})"},
      {"#,##0,\"k\"", R"({"postfix":"k","scaleDown":3,"thousandSeparator":","})"},
      {"0.0,,\" M\"", R"({"decimalPlaces":1,"postfix":" M","scaleDown":6})"},
      {"[$€-407] #,##0", R"({"prefix":"€ ","thousandSeparator":","})"},
      {"0.00 [$USD]", R"({"decimalPlaces":2,"postfix":" USD"})"},
      {"_(* #,##0_)", R"({"thousandSeparator":","})"},
      {"0\" a;b\";0", R"({"postfix":" a;b"})"},
      {"0m", "{}"},
      {"#.##", R"({"decimalPlaces":2})"},
      {".00", R"({"decimalPlaces":2})"},
      {"\"Total: \"0", R"({"prefix":"Total: "})"},
      {"0%%", R"({"postfix":"%%","scaleDown":-2})"},
      {"0.0,0", R"({"decimalPlaces":2,"thousandSeparator":","})"},
      {"\\€0", R"({"prefix":"€"})"},
  };
  for (const FormatCase& c : cases) {
    const auto got = custom_format(c.code);
    ASSERT_TRUE(got) << c.code;
    EXPECT_EQ(plv_json::dump(*got), want(c.diff)) << c.code;
  }
  for (const char* none : {"General", "@", "", " general ", "dd/mm/yyyy", "h:mm", "[h]:mm",
                           "0.00E+00", "# ?/?", "0 m", "\"text\"", "[mm]:ss"}) {
    EXPECT_EQ(custom_format(none), std::nullopt) << none;
  }
  // number_format wraps the same object and adds the mode.
  EXPECT_EQ(plv_json::dump(*number_format("0")).substr(0, 28), R"({"customFormat":{"decimalPla)");
  EXPECT_EQ(plv_json::dump(*plv_json::find(*number_format("0"), "mode")), R"("custom")");
}

}  // namespace
}  // namespace plv_pptx_excel_link::numfmt
