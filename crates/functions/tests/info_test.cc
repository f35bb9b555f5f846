/*
 * Runs tables of calls against the information, logical and selection functions and compares each
 * result with an expected Value. Each argument is wrapped either as typed, a value given directly
 * in the formula, or as ref, a value read from cells, because several functions treat the same
 * content differently in the two cases. Each test fills a local array and one loop calls every row
 * by its function name, so a new case needs only a new row.
 */
#include "cellwright_functions/info.h"

#include <gtest/gtest.h>

#include "test_ctx.h"

namespace info_test {

using namespace cellwright_functions;
using namespace cellwright_functions::testing;

// Shared logical constants, used both as arguments and as expected results.
const Value T = Value::boolean(true);
const Value F = Value::boolean(false);

// Parity is taken after truncation, so -3.7 counts as -3 and is odd; 2^53 + 2 is out of range and
// gives #NUM!. TYPE sees a one-cell reference as its content (2 for text), but a typed 1x1 array
// is still an array (64).
TEST(Info, TestsAndCodes) {
  struct Case {
    const char* fn;
    std::vector<Arg> args;
    Value expected;
  } cases[] = {
      {"ISBLANK", {ref(Value())}, T},
      {"ISBLANK", {ref(txt(""))}, F},
      {"ISNONTEXT", {ref(Value())}, T},
      {"ISERR", {typed(Value(CellError::NA))}, F},
      {"ISERR", {typed(Value(CellError::Div0))}, T},
      {"ISNA", {typed(Value(CellError::NA))}, T},
      {"ISEVEN", {typed(num(-3.7))}, F},
      {"ISODD", {typed(num(-3.7))}, T},
      {"ISEVEN", {ref(Value())}, T},
      {"ISEVEN", {typed(T)}, Value(CellError::Value)},
      {"ISODD", {typed(num(9007199254740994.0))}, Value(CellError::Num)},
      {"TYPE", {ref(arr(1, 1, {txt("a")}))}, num(2)},
      {"TYPE", {ref(arr(2, 1, {num(1), num(2)}))}, num(64)},
      {"TYPE", {typed(arr(1, 1, {num(1)}))}, num(64)},
      {"TYPE", {ref(arr(1, 1, {Value()}))}, num(1)},
      {"ERROR.TYPE", {typed(Value(CellError::Calc))}, num(14)},
      {"ERROR.TYPE", {typed(num(5))}, Value(CellError::NA)},
      {"N", {typed(T)}, num(1)},
      {"N", {typed(txt("7"))}, num(0)},
      {"INFO", {typed(txt("RELEASE"))}, txt("16.0")},
      {"INFO", {typed(txt(" release"))}, Value(CellError::Value)},
      {"INFO", {typed(txt("numfile"))}, num(1)},
      {"CUBEVALUE", {typed(txt("x"))}, Value(CellError::NA)},
      {"WEBSERVICE", {typed(txt("http://x"))}, Value(CellError::Value)},
      {"ENCODEURL", {typed(txt(" "))}, txt("%20")},
      {"ENCODEURL", {typed(txt("a\xC3\xA9-_.~"))}, txt("a%C3%A9-_.~")},
      {"HYPERLINK", {typed(txt("http://x"))}, txt("http://x")},
      {"HYPERLINK", {typed(txt("http://x")), ref(Value())}, num(0)},
      {"HYPERLINK", {typed(txt("http://x")), typed(txt("site"))}, txt("site")},
  };
  for (const auto& c : cases) EXPECT_EQ(call_named(c.fn, c.args), c.expected) << c.fn;
}

// Text in a reference is ignored, so AND of TRUE and a cell holding FALSE as text stays TRUE,
// whereas typed text is parsed. When nothing usable is left the result is #VALUE!. XOR is TRUE for
// an odd number of true inputs.
TEST(Info, Logicals) {
  struct Case {
    const char* fn;
    std::vector<Arg> args;
    Value expected;
  } cases[] = {
      {"AND", {ref(arr(2, 1, {txt("a"), txt("b")}))}, Value(CellError::Value)},
      {"AND", {typed(T), ref(txt("FALSE"))}, T},
      {"AND", {typed(T), typed(txt("false"))}, F},
      {"AND", {typed(T), typed(txt("maybe"))}, Value(CellError::Value)},
      {"OR", {ref(arr(2, 1, {num(0), Value(CellError::Div0)}))}, Value(CellError::Div0)},
      {"XOR", {typed(T), typed(T), typed(T)}, T},
      {"XOR", {typed(T), typed(num(2))}, F},
      {"NOT", {typed(num(0))}, T},
      {"NOT", {typed(txt("x"))}, Value(CellError::Value)},
  };
  for (const auto& c : cases) EXPECT_EQ(call_named(c.fn, c.args), c.expected) << c.fn;
}

// A missing else branch gives FALSE, and a branch array shorter than the condition gives #N/A
// beyond its end, as in the 1x3 row. IFS with an unpaired argument is #N/A even though its first
// condition holds. SWITCH compares in order, so an error ahead of the matching case is returned.
TEST(Info, SelectionFunctions) {
  struct Case {
    const char* fn;
    std::vector<Arg> args;
    Value expected;
  } cases[] = {
      {"IF", {typed(T), ref(Value())}, num(0)},
      {"IF", {typed(F), typed(num(1))}, F},
      {"IF", {typed(arr(1, 2, {T, F})), typed(num(1)), typed(num(2))}, arr(1, 2, {num(1), num(2)})},
      {"IF", {typed(arr(1, 3, {T, F, T})), typed(arr(1, 2, {num(1), num(2)}))},
       arr(1, 3, {num(1), F, Value(CellError::NA)})},
      {"IFS", {typed(F), typed(num(1)), typed(T), typed(num(2))}, num(2)},
      {"IFS", {typed(F), typed(num(1))}, Value(CellError::NA)},
      {"IFS", {typed(T), typed(num(1)), typed(T)}, Value(CellError::NA)},
      {"IFERROR", {typed(Value(CellError::Div0)), typed(num(9))}, num(9)},
      {"IFNA", {typed(Value(CellError::Div0)), typed(num(9))}, Value(CellError::Div0)},
      {"SWITCH", {typed(num(2)), typed(num(1)), typed(txt("a")), typed(num(2)), typed(txt("b"))}, txt("b")},
      {"SWITCH", {typed(num(3)), typed(num(1)), typed(txt("a")), typed(txt("z"))}, txt("z")},
      {"SWITCH", {typed(num(3)), typed(num(1)), typed(txt("a"))}, Value(CellError::NA)},
      {"SWITCH", {typed(num(2)), typed(Value(CellError::Div0)), typed(txt("a")), typed(num(2)), typed(txt("b"))},
       Value(CellError::Div0)},
      {"SWITCH", {typed(txt("ABC")), typed(txt("abc")), typed(num(1))}, num(1)},
      {"CHOOSE", {typed(num(2.9)), typed(txt("a")), typed(txt("b")), typed(txt("c"))}, txt("b")},
      {"CHOOSE", {typed(num(4)), typed(txt("a")), typed(txt("b")), typed(txt("c"))}, Value(CellError::Value)},
      {"CHOOSE", {typed(num(0)), typed(txt("a"))}, Value(CellError::Value)},
  };
  // A failed row does not stop the loop, so one run reports every mismatch in the table.
  for (const auto& c : cases) EXPECT_EQ(call_named(c.fn, c.args), c.expected) << c.fn;
}

}  // namespace
