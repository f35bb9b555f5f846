/*
 * Exercises the text functions by name on small inputs and compares the full result, including
 * which error comes back. Tables of cases, each with a label, function, arguments and expected
 * value, go through run_cases, while some checks use call_named or call directly. The helpers
 * below decide whether an argument arrives typed or as a reference, and several cases depend on
 * that difference. No test changes shared state, so they can run in any order.
 */
#include <string>

#include <gtest/gtest.h>

#include "cellwright_functions/text.h"
#include "text_cases.h"

namespace cellwright_functions::testing {
namespace text_basic_test {

Arg tt(const char* s) { return typed(txt(s)); }
// Takes a char8_t literal, whose bytes are UTF-8 whatever character set the compiler uses for
// ordinary strings.
Arg tt8(const char8_t* s) { return typed(u8(s)); }
Arg tn(double x) { return typed(num(x)); }
Arg tb(bool b) { return typed(boolv(b)); }
Arg te(CellError e) { return typed(errv(e)); }
// An empty cell reached through a reference. It holds the same empty Value as omitted() and
// differs only in the reference flag, yet SUBSTITUTE treats the two differently as its instance
// argument.
Arg blank_ref() { return ref(Value()); }
Arg omitted() { return typed(Value()); }
const Value kValue = errv(CellError::Value);

TEST(TextSlicing, CountsCharactersNotBytes) {
  // Positions and counts are in characters for the names ending in B as well, so LEFTB with 2
  // keeps two three-byte characters. A start past the end is not an error: MID gives empty text
  // and REPLACE appends. A start below 1 is refused. Counts such as 1e300 do not fit any integer
  // type, so they have to be limited to the text length before conversion. LEN measures the text
  // form of its argument: 1.5 has 3 characters and TRUE has 4.
  run_cases({
      {"left default one", "LEFT", {tt("abc")}, txt("a")},
      {"left zero", "LEFT", {tt("abc"), tn(0)}, txt("")},
      {"left negative", "LEFT", {tt("abc"), tn(-1)}, kValue},
      {"right past length", "RIGHT", {tt("abc"), tn(10)}, txt("abc")},
      {"right two", "RIGHT", {tt8(u8"日本語"), tn(2)}, u8(u8"本語")},
      {"leftb counts characters", "LEFTB", {tt8(u8"日本語"), tn(2)}, u8(u8"日本")},
      {"mid past end", "MID", {tt("abc"), tn(4), tn(2)}, txt("")},
      {"mid start zero", "MID", {tt("abc"), tn(0), tn(1)}, kValue},
      {"mid huge count", "MID", {tt("abc"), tn(2), tn(1e300)}, txt("bc")},
      {"mid multibyte", "MIDB", {tt8(u8"añbç"), tn(2), tn(2)}, u8(u8"ñb")},
      {"mid start beyond cap", "MID", {tt("abc"), tn(5e9), tn(1)}, txt("")},
      {"len number", "LEN", {tn(1.5)}, num(3)},
      {"len bool", "LEN", {tb(true)}, num(4)},
      {"len empty cell", "LEN", {blank_ref()}, num(0)},
      {"len multibyte", "LENB", {tt8(u8"日本")}, num(2)},
      {"len error", "LEN", {te(CellError::Div0)}, errv(CellError::Div0)},
      {"first error wins", "LEFT", {te(CellError::NA), te(CellError::Div0)}, errv(CellError::NA)},
      {"replace middle", "REPLACE", {tt("abcdef"), tn(3), tn(2), tt("XY")}, txt("abXYef")},
      {"replace past end appends", "REPLACE", {tt("abc"), tn(10), tn(1), tt("Z")}, txt("abcZ")},
      {"replace count past end", "REPLACEB", {tt("abcdef"), tn(2), tn(1e12), tt("-")}, txt("a-")},
      {"replace start below one", "REPLACE", {tt("abc"), tn(0.5), tn(1), tt("Z")}, kValue},
      {"replace multibyte", "REPLACE", {tt8(u8"äöü"), tn(2), tn(1), tt("o")}, u8(u8"äoü")},
  });
}

TEST(TextSlicing, LiftsOverArrays) {
  // The single count 2 applies to each element, and the result keeps the 1 x 2 shape of the text
  // argument.
  Value got = call_named("LEFT", {typed(arr(1, 2, {txt("abc"), txt("xyz")})), tn(2)});
  EXPECT_TRUE(got == arr(1, 2, {txt("ab"), txt("xy")})) << describe(got);
}

TEST(TextCase, FullMappingsAndWords) {
  // PROPER capitalises a letter that follows anything other than a letter, so a digit or an
  // apostrophe starts a new word. The single character U+01C6 must become the full capital U+01C4,
  // not the title-case form U+01C5. Lowercasing cannot work one character at a time, because a
  // sigma at the end of a word has its own form. Uppercasing can lengthen the text, as the sharp s
  // becomes SS.
  run_cases({
      {"proper words", "PROPER", {tt("hello WORLD-x")}, txt("Hello World-X")},
      {"proper digits and apostrophe", "PROPER", {tt("2nd o'neil")}, txt("2Nd O'Neil")},
      {"proper upper not title case", "PROPER", {tt8(u8"ǆ")}, u8(u8"Ǆ")},
      {"proper non-ascii letters", "PROPER", {tt8(u8"élan ÉCOLE")}, u8(u8"Élan École")},
      {"lower final sigma", "LOWER", {tt8(u8"ΟΔΟΣ")}, u8(u8"οδος")},
      {"upper sharp s", "UPPER", {tt8(u8"straße")}, u8(u8"STRASSE")},
      {"upper number", "UPPER", {tn(1.5)}, txt("1.5")},
  });
}

TEST(TextCleaning, TrimAndClean) {
  // TRIM acts on the ordinary space alone: a tab or a no-break space stays and also separates
  // runs, so the space after U+00A0 is kept. CLEAN removes the control characters below U+0020 but
  // leaves U+007F and U+0085 in place.
  run_cases({
      {"trim collapses spaces", "TRIM", {tt("  a   b  ")}, txt("a b")},
      {"trim keeps tab", "TRIM", {tt(" a\tb ")}, txt("a\tb")},
      {"trim only spaces", "TRIM", {tt("   ")}, txt("")},
      {"trim keeps no-break space", "TRIM", {tt8(u8"a\u00A0 b")}, u8(u8"a\u00A0 b")},
      {"clean controls", "CLEAN", {tt("a\nb\x01\x7F")}, txt("ab\x7F")},
      {"clean keeps c1", "CLEAN", {tt8(u8"x\u0085y")}, u8(u8"x\u0085y")},
  });
}

TEST(TextSubstitute, OccurrencesAndInstance) {
  // The scan runs left to right and resumes after each match, so "aaa" holds one "aa" and leaves a
  // final a. An empty search text returns the input before the instance is examined, which is why
  // instance 0 passes there and fails elsewhere. An instance left out replaces every match, while
  // one taken from an empty cell is refused just like 0.
  run_cases({
      {"non overlapping", "SUBSTITUTE", {tt("aaa"), tt("aa"), tt("b")}, txt("ba")},
      {"second instance", "SUBSTITUTE", {tt("a-b-c"), tt("-"), tt("+"), tn(2)}, txt("a-b+c")},
      {"instance missing", "SUBSTITUTE", {tt("abc"), tt("x"), tt("y"), tn(1)}, txt("abc")},
      {"instance past count", "SUBSTITUTE", {tt("abab"), tt("a"), tt("x"), tn(3)}, txt("abab")},
      {"empty old", "SUBSTITUTE", {tt("abc"), tt(""), tt("y")}, txt("abc")},
      {"empty old ignores bad instance", "SUBSTITUTE", {tt("abc"), tt(""), tt("y"), tn(0)}, txt("abc")},
      {"instance zero", "SUBSTITUTE", {tt("abc"), tt("b"), tt("y"), tn(0)}, kValue},
      {"omitted instance replaces all", "SUBSTITUTE", {tt("abab"), tt("a"), tt("x"), omitted()}, txt("xbxb")},
      {"empty cell instance", "SUBSTITUTE", {tt("abab"), tt("a"), tt("x"), blank_ref()}, kValue},
      {"multibyte replace all", "SUBSTITUTE", {tt8(u8"äbä"), tt8(u8"ä"), tt("ae")}, txt("aebae")},
      {"shrinking", "SUBSTITUTE", {tt("a--b--c"), tt("--"), tt("")}, txt("abc")},
      {"case sensitive", "SUBSTITUTE", {tt("aAa"), tt("A"), tt("x")}, txt("axa")},
  });
}

TEST(TextSubstitute, RefusesOversizedReplaceAll) {
  // The three calls step through the limits. Growing each a to 7 bytes gives 140,000 bytes, above
  // the bound of 32,767 * 4 = 131,068. Growing to 2 bytes gives 40,000, which passes that bound
  // but exceeds 32,767 characters.
  std::string s(20000, 'a');
  // 20,000 occurrences growing by 6 bytes each pass 131,068 bytes.
  Value got = call_named("SUBSTITUTE", {typed(Value::text(s)), tt("a"), tt("bbbbbbb")});
  EXPECT_TRUE(got == kValue) << describe(got);
  // Growth within the byte bound but above 32,767 characters still fails.
  got = call_named("SUBSTITUTE", {typed(Value::text(s)), tt("a"), tt("bb")});
  EXPECT_TRUE(got == kValue) << describe(got);
  // 16,000 * 2 = 32,000 characters is within both limits, so the replacement goes through.
  got = call_named("SUBSTITUTE", {typed(Value::text(std::string(16000, 'a'))), tt("a"), tt("bb")});
  EXPECT_TRUE(got == Value::text(std::string(32000, 'b')));
}

TEST(TextRept, BoundedByResultLength) {
  // 32,766 is 2 * 16,383, the longest repeat of a two-character text that fits in 32,767
  // characters. One more repeat would need 32,768.
  std::string two(32766, 'x');
  for (std::size_t i = 1; i < two.size(); i += 2) two[i] = 'y';
  // The limit applies to the length of the result, not to the count: empty text may be repeated
  // 1e300 times. It is measured in characters, so 32,767 copies of a three-byte character are
  // accepted although they take 98,301 bytes. A fractional count is truncated, so 2.9 repeats
  // twice.
  run_cases({
      {"just under limit", "REPT", {tt("xy"), tn(16383)}, Value::text(two)},
      {"over limit", "REPT", {tt("ab"), tn(16384)}, kValue},
      {"fraction truncated", "REPT", {tt("ab"), tn(2.9)}, txt("abab")},
      {"empty huge count", "REPT", {tt(""), tn(1e300)}, txt("")},
      {"zero times", "REPT", {tt("ab"), tn(0)}, txt("")},
      {"negative", "REPT", {tt("ab"), tn(-1)}, kValue},
      {"multibyte counts characters", "REPT", {tt8(u8"日"), tn(32767)}, Value::text([] {
         std::string s;
         // A u8 literal is an array of char8_t in C++20, which std::string cannot append, so its
         // bytes are read through a char pointer.
         for (int i = 0; i < 32767; ++i) s += reinterpret_cast<const char*>(u8"日");
         return s;
       }())},
  });
}

TEST(TextJoin, LimitsAndDelimiters) {
  // The lengths straddle the limit: 16,384 + 16,383 = 32,767 is accepted, and one more character
  // is refused.
  const std::string half(16384, 'a');
  const Arg a = typed(Value::text(half));
  const Arg b = typed(Value::text(std::string(16383, 'b')));
  const Arg c = typed(Value::text(std::string(16384, 'b')));
  // Ranges are read row by row. TEXTJOIN cycles through its delimiters and moves to the next one
  // for each item it actually joins. Skipping the empty cell gives a, -, b, +, c. Keeping it gives
  // a, -, nothing, +, b, -, c, hence "a-+b-c". Empty text inside a range is skipped like an empty
  // cell.
  run_cases({
      {"concatenate at limit", "CONCATENATE", {a, b}, Value::text(half + std::string(16383, 'b'))},
      {"concatenate over limit", "CONCATENATE", {a, c}, kValue},
      {"concatenate values", "CONCATENATE", {tt("a"), tn(1.5), tb(false), blank_ref()}, txt("a1.5FALSE")},
      {"concat range", "CONCAT", {ref(arr(2, 2, {txt("a"), Value(), num(2), txt("b")})), tt("!")}, txt("a2b!")},
      {"concat error", "CONCAT", {ref(arr(1, 2, {txt("a"), errv(CellError::Ref)}))}, errv(CellError::Ref)},
      {"textjoin skip empty", "TEXTJOIN",
       {typed(arr(1, 2, {txt("-"), txt("+")})), tb(true), tt("a"), blank_ref(), tt("b"), tt("c")}, txt("a-b+c")},
      {"textjoin keep empty", "TEXTJOIN",
       {typed(arr(1, 2, {txt("-"), txt("+")})), tb(false), tt("a"), blank_ref(), tt("b"), tt("c")}, txt("a-+b-c")},
      {"textjoin range items", "TEXTJOIN", {tt(", "), tb(true), ref(arr(3, 1, {txt("x"), txt(""), num(3)}))}, txt("x, 3")},
      {"textjoin no items", "TEXTJOIN", {tt(","), tb(true), blank_ref()}, txt("")},
      {"textjoin delimiter error", "TEXTJOIN", {te(CellError::NA), tb(true), tt("a")}, errv(CellError::NA)},
      {"textjoin bad flag", "TEXTJOIN", {tt(","), tt("maybe"), tt("a")}, kValue},
  });
}

TEST(TextJoin, ConcatStopsBeforeLaterError) {
  // The second cell already brings the total to 60,000 characters, above 32,767, so the length
  // error must be returned before the Div0 in the sixth cell is reached. Scanning all cells for
  // errors first would change the result.
  std::vector<Value> cells(5, Value::text(std::string(30000, 'z')));
  cells.push_back(errv(CellError::Div0));
  Value got = call_named("CONCAT", {ref(arr(6, 1, cells))});
  EXPECT_TRUE(got == kValue) << describe(got);
}

TEST(TextFind, FindAndSearch) {
  // The position returned counts from the beginning of the text, not from the start argument. The
  // start is compared with the length before it is truncated: 3.5 exceeds 3 and fails, although 3
  // would have found the c. An empty search text gives back the start, but not past the end. Empty
  // in empty is the exception, where start 1 is accepted with length 0. SEARCH ignores case and
  // takes wildcards, and ~ makes the next one literal.
  run_cases({
      {"find from start", "FIND", {tt("b"), tt("abcb"), tn(3)}, num(4)},
      {"find case sensitive", "FIND", {tt("B"), tt("abc")}, kValue},
      {"search ignores case", "SEARCH", {tt("B"), tt("abc")}, num(2)},
      {"search wildcard", "SEARCH", {tt("a?c"), tt("xxABC")}, num(3)},
      {"search escaped star", "SEARCHB", {tt("~*"), tt("a*b")}, num(2)},
      {"find start past end", "FIND", {tt("a"), tt("abc"), tn(4)}, kValue},
      {"find empty past end", "FINDB", {tt(""), tt("abc"), tn(4)}, kValue},
      {"find empty gives start", "FIND", {tt(""), tt("abc"), tn(3)}, num(3)},
      {"find empty in empty", "FIND", {tt(""), tt(""), tn(1)}, num(1)},
      {"start compared before truncation", "FIND", {tt("c"), tt("abc"), tn(3.5)}, kValue},
      {"find start zero", "FIND", {tt("a"), tt("abc"), tn(0)}, kValue},
      {"find multibyte position", "FIND", {tt("c"), tt8(u8"日本c")}, num(3)},
      {"search from later start", "SEARCH", {tt("a"), tt("abca"), tn(2)}, num(4)},
      {"search no match", "SEARCH", {tt("z*"), tt("abc")}, kValue},
  });
}

TEST(TextCompare, ExactAndT) {
  // EXACT compares text forms, so the number 1 equals the text "1", and case counts. T passes text
  // and errors through and turns a number into empty text.
  run_cases({
      {"exact case", "EXACT", {tt("a"), tt("A")}, boolv(false)},
      {"exact number text", "EXACT", {tn(1), tt("1")}, boolv(true)},
      {"t number", "T", {tn(5)}, txt("")},
      {"t text", "T", {tt("x")}, txt("x")},
      {"t error", "T", {te(CellError::Div0)}, errv(CellError::Div0)},
      {"asc number", "ASC", {tn(12)}, txt("12")},
      {"phonetic bool", "PHONETIC", {tb(true)}, txt("TRUE")},
      {"dbcs text", "DBCS", {tt8(u8"ｶ")}, u8(u8"ｶ")},
  });
}

TEST(TextCodes, Windows1252AndUnicode) {
  // Byte 129 has no character in Windows-1252, so CHAR keeps it as U+0081, and CODE likewise maps
  // U+008D back to 141. Byte 128 belongs to the euro sign, so U+0080 itself has no code and gives
  // 63, the question mark, as does any character outside the table. For UNICHAR, 55296 is U+D800,
  // the first surrogate, and gives NA, while 1114112 is one past U+10FFFF and gives Value.
  // Fractions are truncated before the range check, so CHAR of 0.9 is refused as 0.
  run_cases({
      {"char euro", "CHAR", {tn(128)}, u8(u8"€")},
      {"char unassigned", "CHAR", {tn(129)}, u8(u8"\u0081")},
      {"char trademark", "CHAR", {tn(153)}, u8(u8"™")},
      {"char latin1", "CHAR", {tn(233)}, u8(u8"é")},
      {"char too big", "CHAR", {tn(256)}, kValue},
      {"char zero", "CHAR", {tn(0.9)}, kValue},
      {"char truncates", "CHAR", {tn(65.9)}, txt("A")},
      {"code euro", "CODE", {tt8(u8"€")}, num(128)},
      {"code y diaeresis", "CODE", {tt8(u8"Ÿ")}, num(159)},
      {"code outside", "CODE", {tt8(u8"Ā")}, num(63)},
      {"code c1 not in table", "CODE", {tt8(u8"\u0080")}, num(63)},
      {"code unassigned kept", "CODE", {tt8(u8"\u008D")}, num(141)},
      {"code empty", "CODE", {tt("")}, kValue},
      {"code first char", "CODE", {tt("Abc")}, num(65)},
      {"unichar surrogate", "UNICHAR", {tn(55296)}, errv(CellError::NA)},
      {"unichar too big", "UNICHAR", {tn(1114112)}, kValue},
      {"unichar emoji", "UNICHAR", {tn(128512)}, u8(u8"😀")},
      {"unicode emoji", "UNICODE", {tt8(u8"😀x")}, num(128512)},
      {"unicode empty", "UNICODE", {tt("")}, kValue},
  });
}

TEST(TextNumbers, ValueAndNumberValue) {
  // VALUE reads an empty cell as 0 but refuses empty text, whereas NUMBERVALUE turns text made of
  // spaces into 0. NUMBERVALUE removes spaces anywhere, including U+3000 and U+00A0, and uses just
  // the first character of a separator argument. The group separator defaults to a comma, so
  // naming a comma as the decimal separator alone makes the two equal and fails. A group separator
  // after the decimal one is also refused.
  run_cases({
      {"value percent", "VALUE", {tt("12%")}, num(0.12)},
      {"value bool", "VALUE", {tb(true)}, kValue},
      {"value empty text", "VALUE", {tt("")}, kValue},
      {"value empty cell", "VALUE", {blank_ref()}, num(0)},
      {"value currency", "VALUE", {tt("$1,234.5")}, num(1234.5)},
      {"value not numeric", "VALUE", {tt("abc")}, kValue},
      {"value error", "VALUE", {te(CellError::NA)}, errv(CellError::NA)},
      {"value number", "VALUE", {tn(-2)}, num(-2)},
      {"nv european", "NUMBERVALUE", {tt("1.234,5"), tt(","), tt(".")}, num(1234.5)},
      {"nv two decimal seps", "NUMBERVALUE", {tt("1,2,3"), tt(","), tt(".")}, kValue},
      {"nv group after decimal", "NUMBERVALUE", {tt("1.5,3"), tt("."), tt(",")}, kValue},
      {"nv spaces removed", "NUMBERVALUE", {tt(" 1 000 ")}, num(1000)},
      {"nv only spaces", "NUMBERVALUE", {tt("   ")}, num(0)},
      {"nv same separators", "NUMBERVALUE", {tt("5"), tt(","), tt(",")}, kValue},
      {"nv default group equals decimal", "NUMBERVALUE", {tt("2,5"), tt(",")}, kValue},
      {"nv empty separator", "NUMBERVALUE", {tt("2"), tt("")}, kValue},
      {"nv wide spaces", "NUMBERVALUE", {tt8(u8"1\u3000234\u00A0")}, num(1234)},
      {"nv not numeric", "NUMBERVALUE", {tt("1x")}, kValue},
      {"nv first separator char", "NUMBERVALUE", {tt("3;5"), tt(";x"), tt(" ")}, num(3.5)},
  });
  // Each percent sign divides by 100, so two of them turn 2.5 into 0.00025. The scaling may round,
  // so the comparison allows a few units in the last place.
  Value got = call_named("NUMBERVALUE", {tt("2,5%%"), tt(","), tt(".")});
  ASSERT_TRUE(got.is_number()) << describe(got);
  EXPECT_DOUBLE_EQ(got.as_number(), 0.00025);
}

TEST(TextNumbers, ValueUsesWorkbookDateSystem) {
  class Ctx1904 : public FixedCtx {
   public:
    cellwright_core::date::DateSystem date_system() const override {
      return cellwright_core::date::DateSystem::D1904;
    }
  };
  // The context is passed to call directly because call_named builds its own FixedCtx, which
  // reports the 1900 system.
  Ctx1904 ctx;
  std::vector<Arg> args{tt("1904-01-02")};
  Value got = call(*lookup("VALUE"), args, ctx);
  // The 1904 system counts 1904-01-01 as day 0, so the next day is 1. The 1900 system runs 1,462
  // days ahead, which gives 1,463 for the same text.
  EXPECT_TRUE(got == num(1)) << describe(got);
  got = call_named("VALUE", args);
  EXPECT_TRUE(got == num(1463)) << describe(got);
}

}  // namespace
}  // namespace cellwright_functions::testing
