/*
 * Tests cutting text at delimiters, first through the matcher and then through the sheet functions
 * TEXTBEFORE, TEXTAFTER and TEXTSPLIT. The matcher rows fix which spans are found, and the later
 * tables show what those choices mean for instances counted from either end and for the cells of a
 * split. Read the matcher table first, since results such as those for "aaa" follow from it.
 */
#include <gtest/gtest.h>

#include "cellwright_functions/text.h"
#include "text_cases.h"

namespace cellwright_functions::testing {
namespace text_split_test {

Arg tt(const char* s) { return typed(txt(s)); }
Arg tn(double x) { return typed(num(x)); }
Arg tb(bool b) { return typed(boolv(b)); }
// An omitted argument is a typed empty value and takes its default, whereas ref(Value()) stands
// for an empty cell and is read as a value. As the instance, the first means 1 and the second 0,
// which is an error.
Arg omitted() { return typed(Value()); }
const Value kValue = errv(CellError::Value);
const Value kNA = errv(CellError::NA);

text::Chars ch(const char* s) { return text::to_chars(s); }

TEST(TextMatching, LongestDelimiterAndDirection) {
  using text::Match;
  struct Row {
    const char* text;
    std::vector<const char*> delims;
    bool ignore_case, backward;
    std::vector<Match> want;
  };
  // Spans are start and end offsets with the end excluded, listed from left to right even for a
  // backward search. Direction matters when matches could overlap: "aa" in "aaa" is found at 0 to
  // 2 going forward and at 1 to 3 going backward. The longest delimiter wins at a position. An
  // empty delimiter matches at every boundary when alone, but here yields nothing beside another
  // one.
  const Row rows[] = {
      {"aaa", {"aa"}, false, false, {{0, 2}}},
      {"aaa", {"aa"}, false, true, {{1, 3}}},
      {"a--b", {"-", "--"}, false, false, {{1, 3}}},
      {"a--b", {"-", "--"}, false, true, {{1, 3}}},
      {"aaaa", {"aa"}, false, true, {{0, 2}, {2, 4}}},
      {"aXbxc", {"x"}, true, false, {{1, 2}, {3, 4}}},
      {"aXbxc", {"x"}, false, false, {{3, 4}}},
      {"ab", {""}, false, false, {{0, 0}, {1, 1}, {2, 2}}},
      {"ab", {"", "z"}, false, false, {}},
  };
  for (const auto& r : rows) {
    text::Delimiters d;
    for (auto* s : r.delims) d.push_back(ch(s));
    EXPECT_EQ(text::find_matches(ch(r.text), d, r.ignore_case, r.backward), r.want) << r.text;
  }
}

TEST(TextBeforeAfter, Instances) {
  // With the match-end flag set, the edge of the text counts as one more match: "a-b-c" has two
  // dashes, so instance 3 after the dash gives empty text instead of #N/A. Counting from the end,
  // that extra match is the start of the text. An instance larger than the text length is #VALUE!,
  // as with 3 on "ab", while 3 on the five characters of "a-b-c" is merely not found.
  run_cases({
      {"before first", "TEXTBEFORE", {tt("a-b-c"), tt("-")}, txt("a")},
      {"before second", "TEXTBEFORE", {tt("a-b-c"), tt("-"), tn(2)}, txt("a-b")},
      {"before last", "TEXTBEFORE", {tt("a-b-c"), tt("-"), tn(-1)}, txt("a-b")},
      {"after last", "TEXTAFTER", {tt("a-b-c"), tt("-"), tn(-1)}, txt("c")},
      {"after missing", "TEXTAFTER", {tt("a-b-c"), tt("-"), tn(3)}, kNA},
      {"after match end", "TEXTAFTER", {tt("a-b-c"), tt("-"), tn(3), tn(0), tb(true)}, txt("")},
      {"before match end backward", "TEXTBEFORE", {tt("abc"), tt("-"), tn(-1), tn(0), tb(true)}, txt("")},
      {"if not found", "TEXTAFTER", {tt("abc"), tt("x"), tn(1), tn(0), tb(false), tt("none")}, txt("none")},
      {"if not found empty", "TEXTAFTER", {tt("abc"), tt("x"), tn(1), tn(0), tb(false), ref(Value())}, Value()},
      {"case exact", "TEXTBEFORE", {tt("aXb"), tt("x")}, kNA},
      {"case ignored", "TEXTBEFORE", {tt("aXb"), tt("x"), tn(1), tn(1)}, txt("a")},
      {"bad mode", "TEXTBEFORE", {tt("aXb"), tt("x"), tn(1), tn(2)}, kValue},
      {"negative mode", "TEXTBEFORE", {tt("aXb"), tt("x"), tn(1), tn(-1)}, kValue},
      {"instance zero", "TEXTBEFORE", {tt("aXb"), tt("x"), tn(0)}, kValue},
      {"instance over length", "TEXTBEFORE", {tt("ab"), tt("b"), tn(3)}, kValue},
      {"empty text", "TEXTBEFORE", {tt(""), tt("x"), tn(1)}, kNA},
      {"omitted instance takes one", "TEXTBEFORE", {tt("a-b-c"), tt("-"), omitted(), tn(0)}, txt("a")},
      {"empty cell instance reads zero", "TEXTBEFORE", {tt("a-b-c"), tt("-"), ref(Value()), tn(0)}, kValue},
      {"omitted places take defaults", "TEXTAFTER", {tt("abc"), tt("x"), omitted(), omitted(), omitted(), tt("none")},
       txt("none")},
      {"omitted mode is exact", "TEXTAFTER", {tt("aXbxc"), tt("x"), tn(1), omitted()}, txt("c")},
      {"omitted if not found", "TEXTAFTER", {tt("abc"), tt("x"), tn(1), tn(0), tb(false), omitted()}, kNA},
      {"empty delimiter before", "TEXTBEFORE", {tt("abc"), tt("")}, txt("")},
      {"empty delimiter after", "TEXTAFTER", {tt("abc"), tt("")}, txt("abc")},
      {"empty delimiter last", "TEXTBEFORE", {tt("abc"), tt(""), tn(-1)}, txt("abc")},
      {"longer delimiter wins before", "TEXTBEFORE", {tt("a--b"), typed(arr(1, 2, {txt("-"), txt("--")}))}, txt("a")},
      {"longer delimiter wins after", "TEXTAFTER", {tt("a--b"), typed(arr(1, 2, {txt("-"), txt("--")}))}, txt("b")},
      {"backward aaaa", "TEXTAFTER", {tt("aaaa"), tt("aa"), tn(-1)}, txt("")},
      {"backward aaa", "TEXTAFTER", {tt("aaa"), tt("aa"), tn(-1)}, txt("")},
      {"forward aaa", "TEXTAFTER", {tt("aaa"), tt("aa"), tn(1)}, txt("a")},
      {"delimiter error", "TEXTAFTER", {tt("abc"), typed(arr(1, 2, {txt("b"), errv(CellError::Div0)}))}, errv(CellError::Div0)},
      {"multibyte", "TEXTAFTER", {typed(u8(u8"日-本")), tt("-")}, u8(u8"本")},
  });
}

TEST(TextSplit, Grid) {
  // The column delimiter comes before the row delimiter, and short rows are filled up to the
  // widest: "a,b;c" becomes a, b over c and #N/A, or the given pad. An omitted column delimiter
  // means splitting into rows only, but an empty text there is #VALUE!. If skipping empty pieces
  // leaves nothing, the result is #CALC!.
  run_cases({
      {"rows and columns", "TEXTSPLIT", {tt("a,b;c"), tt(","), tt(";")}, arr(2, 2, {txt("a"), txt("b"), txt("c"), kNA})},
      {"pad", "TEXTSPLIT", {tt("a,b;c"), tt(","), tt(";"), tb(false), tn(0), tt("-")},
       arr(2, 2, {txt("a"), txt("b"), txt("c"), txt("-")})},
      {"keeps empty pieces", "TEXTSPLIT", {tt("a,,b"), tt(",")}, arr(1, 3, {txt("a"), txt(""), txt("b")})},
      {"ignores empty", "TEXTSPLIT", {tt("a,,b"), tt(","), omitted(), tb(true)}, arr(1, 2, {txt("a"), txt("b")})},
      {"nothing left", "TEXTSPLIT", {tt(";"), tt(","), tt(";"), tb(true)}, errv(CellError::Calc)},
      {"empty column delimiter", "TEXTSPLIT", {tt("abc"), tt("")}, kValue},
      {"both empty", "TEXTSPLIT", {tt("abc"), tt(""), tt("")}, kValue},
      {"case ignored", "TEXTSPLIT", {tt("aXbxc"), tt("x"), omitted(), omitted(), tn(1)}, arr(1, 3, {txt("a"), txt("b"), txt("c")})},
      {"case exact", "TEXTSPLIT", {tt("aXbxc"), tt("x"), omitted(), omitted(), tn(0)}, arr(1, 2, {txt("aXb"), txt("c")})},
      {"rows only", "TEXTSPLIT", {tt("a;b"), omitted(), tt(";")}, arr(2, 1, {txt("a"), txt("b")})},
      {"bad mode", "TEXTSPLIT", {tt("a,b"), tt(","), omitted(), omitted(), tn(2)}, kValue},
      {"no delimiter found", "TEXTSPLIT", {tt("abc"), tt(",")}, arr(1, 1, {txt("abc")})},
  });
}

}  // namespace
}  // namespace cellwright_functions::testing
