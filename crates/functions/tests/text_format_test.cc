/*
 * Checks how numbers and cell values turn into text, calling each function by name and comparing
 * whole values, errors included. Tables go through run_cases, while results too long for a row are
 * built in code and checked after a direct call_named. The Thai number words are also tested one
 * level down, on plain strings of digits.
 */
#include <string>

#include <gtest/gtest.h>

#include "cellwright_functions/text.h"
#include "text_cases.h"

namespace cellwright_functions::testing {
namespace text_format_test {

// The other text tests define helpers with the same names and external linkage, so this file's own
// namespace keeps them from clashing at link time.
Arg tt(const char* s) { return typed(txt(s)); }
Arg tn(double x) { return typed(num(x)); }
Arg tb(bool b) { return typed(boolv(b)); }
const Value kValue = errv(CellError::Value);
const Value kNum = errv(CellError::Num);

TEST(TextFixed, RoundsAndGroups) {
  // Halves round away from zero on the shortest decimal form: 2.675 is stored slightly below that
  // value, yet two places must give 2.68. Negative places round left of the point, so -1234.567 at
  // -2 gives -1,200. A result that rounds to zero loses its minus sign.
  run_cases({
      {"default two decimals", "FIXED", {tn(1234.567)}, txt("1,234.57")},
      {"no commas", "FIXED", {tn(1234.567), tn(1), tb(true)}, txt("1234.6")},
      {"negative decimals", "FIXED", {tn(-1234.567), tn(-2)}, txt("-1,200")},
      {"half away", "FIXED", {tn(0.5), tn(0)}, txt("1")},
      {"shortest decimal half", "FIXED", {tn(2.675), tn(2)}, txt("2.68")},
      {"negative zero unsigned", "FIXED", {tn(-0.001), tn(2)}, txt("0.00")},
      {"decimals over 127", "FIXED", {tn(1), tn(128)}, kValue},
      {"huge", "FIXED", {tn(1e300)}, kNum},
      {"large integer grouped", "FIXED", {tn(1e20), tn(0)}, txt("100,000,000,000,000,000,000")},
      {"million", "FIXED", {tn(-1234567), tn(0)}, txt("-1,234,567")},
      {"three digits no comma", "FIXED", {tn(999), tn(0)}, txt("999")},
      {"bad flag", "FIXED", {tn(1), tn(1), tt("x")}, kValue},
      {"error number", "FIXED", {typed(errv(CellError::Div0)), tn(1)}, errv(CellError::Div0)},
      {"dollar negative", "DOLLAR", {tn(-1234.5)}, txt("($1,234.50)")},
      {"dollar rounds", "DOLLAR", {tn(0.125)}, txt("$0.13")},
      {"dollar no decimals", "DOLLAR", {tn(99.5), tn(0)}, txt("$100")},
      {"usdollar", "USDOLLAR", {tn(1)}, txt("$1.00")},
      {"dollar tens", "DOLLAR", {tn(1250), tn(-2)}, txt("$1,300")},
  });
  // The fraction of the places is dropped before the limit applies, so 127.9 passes as 127 while
  // 128 in the table gives #VALUE!.
  Value got = call_named("FIXED", {tn(1), tn(127.9)});
  ASSERT_TRUE(got.is_text()) << describe(got);
  EXPECT_EQ(got.as_text(), "1." + std::string(127, '0'));
}

TEST(TextBaht, ThaiWords) {
  // Amounts round to whole satang, so 0.005 becomes one satang. A zero baht part is left out when
  // satang follow, as for 0.5.
  run_cases({
      {"one", "BAHTTEXT", {tn(1)}, u8(u8"หนึ่งบาทถ้วน")},
      {"with satang", "BAHTTEXT", {tn(21.25)}, u8(u8"ยี่สิบเอ็ดบาทยี่สิบห้าสตางค์")},
      {"rounded satang", "BAHTTEXT", {tn(0.005)}, u8(u8"หนึ่งสตางค์")},
      {"minus million", "BAHTTEXT", {tn(-1000000)}, u8(u8"ลบหนึ่งล้านบาทถ้วน")},
      {"million million", "BAHTTEXT", {tn(1e12)}, u8(u8"หนึ่งล้านล้านบาทถ้วน")},
      {"zero", "BAHTTEXT", {tn(0)}, u8(u8"ศูนย์บาทถ้วน")},
      {"half", "BAHTTEXT", {tn(0.5)}, u8(u8"ห้าสิบสตางค์")},
      {"minus quarter", "BAHTTEXT", {tn(-0.25)}, u8(u8"ลบยี่สิบห้าสตางค์")},
      {"text not number", "BAHTTEXT", {tt("x")}, kValue},
  });
}

TEST(TextBaht, NumberWords) {
  struct Row {
    const char* digits;
    const char8_t* words;
  };
  // A final 1 reads เอ็ด when its own group of six digits has a higher digit, as in 11 and 101. In
  // 1000001 the last group is 000001, so it stays หนึ่ง.
  const Row rows[] = {
      {"11", u8"สิบเอ็ด"},
      {"21", u8"ยี่สิบเอ็ด"},
      {"101", u8"หนึ่งร้อยเอ็ด"},
      {"1000000", u8"หนึ่งล้าน"},
      {"1000001", u8"หนึ่งล้านหนึ่ง"},
      {"000", u8"ศูนย์"},
      {"345678", u8"สามแสนสี่หมื่นห้าพันหกร้อยเจ็ดสิบแปด"},
      {"10", u8"สิบ"},
      {"1", u8"หนึ่ง"},
      {"2000000000000", u8"สองล้านล้าน"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(text::thai_number(r.digits), reinterpret_cast<const char*>(r.words)) << r.digits;
  }
}

TEST(TextValueToText, ConciseAndStrict) {
  // An error as the value is written out as text, but an error as the format is returned, even
  // when both are errors.
  run_cases({
      {"text concise", "VALUETOTEXT", {tt("a")}, txt("a")},
      {"text strict quotes", "VALUETOTEXT", {tt("say \"hi\""), tn(1)}, txt("\"say \"\"hi\"\"\"")},
      {"error shown", "VALUETOTEXT", {typed(errv(CellError::Div0))}, txt("#DIV/0!")},
      {"bool strict", "VALUETOTEXT", {tb(true), tn(1)}, txt("TRUE")},
      {"bad format", "VALUETOTEXT", {tn(1), tn(2)}, kValue},
      {"negative format", "VALUETOTEXT", {tn(1), tn(-1)}, kValue},
      {"format error first", "VALUETOTEXT", {typed(errv(CellError::Div0)), typed(errv(CellError::NA))}, errv(CellError::NA)},
      {"number general", "VALUETOTEXT", {tn(0.1 + 0.2), tn(1)}, txt("0.3")},
      {"empty", "VALUETOTEXT", {ref(Value())}, txt("")},
  });
}

TEST(TextArrayToText, ConciseAndStrict) {
  const Value grid = arr(2, 2, {num(1), txt("a"), boolv(true), errv(CellError::NA)});
  run_cases({
      {"concise", "ARRAYTOTEXT", {ref(grid)}, txt("1, a, TRUE, #N/A")},
      {"strict", "ARRAYTOTEXT", {ref(grid), tn(1)}, txt("{1,\"a\";TRUE,#N/A}")},
      {"empty cell", "ARRAYTOTEXT", {ref(arr(2, 2, {num(1), Value(), num(3), num(4)}))}, txt("1, , 3, 4")},
      {"scalar strict", "ARRAYTOTEXT", {tt("x"), tn(1)}, txt("{\"x\"}")},
      {"bad format", "ARRAYTOTEXT", {ref(grid), tn(3)}, kValue},
  });
  // Five texts of 30,000 bytes and four two-byte separators make 150,008 bytes, which must give an
  // error and not a shortened text.
  std::vector<Value> cells(5, Value::text(std::string(30000, 'q')));
  Value got = call_named("ARRAYTOTEXT", {ref(arr(5, 1, cells))});
  EXPECT_TRUE(got == kValue) << "a join past the byte bound";
}

}  // namespace
}  // namespace cellwright_functions::testing
