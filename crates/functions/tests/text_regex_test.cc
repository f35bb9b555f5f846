/*
 * Pins down the regular expression dialect that the sheet functions accept, along with their
 * flags, result shapes and order of argument errors. The tables run through run_cases; the length
 * and nesting limits need generated patterns, so they call call_named directly. A pattern that is
 * malformed, unsupported or too large gives #VALUE!, which stays distinct from the #N/A of an
 * extraction that finds nothing.
 */
#include <string>

#include <gtest/gtest.h>

#include "cellwright_functions/text.h"
#include "text_cases.h"

namespace cellwright_functions::testing {
namespace text_regex_test {

Arg tt(const char* s) { return typed(txt(s)); }
Arg tn(double x) { return typed(num(x)); }
const Value kValue = errv(CellError::Value);
const Value kNA = errv(CellError::NA);

TEST(TextRegex, TestAndExtract) {
  // Extraction mode 1 stacks the matches in a column and mode 2 lays the groups of the first match
  // in a row, with empty text for a group that took no part. An empty match that touches the end
  // of the previous match is skipped: a* on "ab" gives "a" at 0 to 1, nothing at 1, then an empty
  // match at 2. The mode is read before the pattern, so its error wins.
  run_cases({
      {"case sensitive", "REGEXTEST", {tt("abc"), tt("B")}, boolv(false)},
      {"case ignored", "REGEXTEST", {tt("abc"), tt("B"), tn(1)}, boolv(true)},
      {"empty pattern", "REGEXTEST", {tt("abc"), tt("")}, boolv(true)},
      {"syntax error", "REGEXTEST", {tt("abc"), tt("(")}, kValue},
      {"bad case flag", "REGEXTEST", {tt("abc"), tt("a"), tn(2)}, kValue},
      {"look-behind refused", "REGEXTEST", {tt("ab"), tt("(?<=a)b")}, kValue},
      {"anchors whole text", "REGEXTEST", {tt("a\nb"), tt("^b")}, boolv(false)},
      {"multi-line flag", "REGEXTEST", {tt("a\nb"), tt("(?m)^b")}, boolv(true)},
      {"first match", "REGEXEXTRACT", {tt("a1b22"), tt("[0-9]+")}, txt("1")},
      {"all matches", "REGEXEXTRACT", {tt("a1b22"), tt("[0-9]+"), tn(1)}, arr(2, 1, {txt("1"), txt("22")})},
      {"no match", "REGEXEXTRACT", {tt("abc"), tt("x")}, kNA},
      {"no match all", "REGEXEXTRACT", {tt("abc"), tt("x"), tn(1)}, kNA},
      {"bad mode", "REGEXEXTRACT", {tt("abc"), tt("a"), tn(3)}, kValue},
      {"groups", "REGEXEXTRACT", {tt("2024-05"), tt("(\\d+)-(\\d+)"), tn(2)}, arr(1, 2, {txt("2024"), txt("05")})},
      {"group not taking part", "REGEXEXTRACT", {tt("ab"), tt("a(x)?b"), tn(2)}, arr(1, 1, {txt("")})},
      {"no groups", "REGEXEXTRACT", {tt("ab"), tt("ab"), tn(2)}, kValue},
      {"empty matches skip after match", "REGEXEXTRACT", {tt("ab"), tt("a*"), tn(1)}, arr(2, 1, {txt("a"), txt("")})},
      {"named group counts", "REGEXEXTRACT", {tt("ab"), tt("(?<n>a)(?:b)"), tn(2)}, arr(1, 1, {txt("a")})},
      {"mode read before pattern", "REGEXEXTRACT", {tt("a"), typed(errv(CellError::Div0)), typed(errv(CellError::NA))}, errv(CellError::NA)},
  });
}

TEST(TextRegex, Replace) {
  // The occurrence counts from the left when positive and from the right when negative; one that
  // does not exist leaves the text unchanged. In the replacement, $1x is group 1 followed by x, an
  // unknown group adds nothing, and a dollar sign that starts no reference stays as written.
  run_cases({
      {"all", "REGEXREPLACE", {tt("a1b2"), tt("[0-9]"), tt("#")}, txt("a#b#")},
      {"second", "REGEXREPLACE", {tt("a1b2"), tt("[0-9]"), tt("#"), tn(2)}, txt("a1b#")},
      {"second from end", "REGEXREPLACE", {tt("a1b2"), tt("[0-9]"), tt("#"), tn(-2)}, txt("a#b2")},
      {"missing occurrence", "REGEXREPLACE", {tt("a1b2"), tt("[0-9]"), tt("#"), tn(3)}, txt("a1b2")},
      {"swap groups", "REGEXREPLACE", {tt("ab"), tt("(a)(b)"), tt("$2$1")}, txt("ba")},
      {"number ends at digits", "REGEXREPLACE", {tt("ab"), tt("(a)"), tt("$1x")}, txt("axb")},
      {"named group", "REGEXREPLACE", {tt("ab"), tt("(?<n>a)"), tt("${n}$n")}, txt("aab")},
      {"dollar escape", "REGEXREPLACE", {tt("ab"), tt("a"), tt("$$")}, txt("$b")},
      {"missing group", "REGEXREPLACE", {tt("ab"), tt("a"), tt("$9")}, txt("b")},
      {"lone dollar", "REGEXREPLACE", {tt("ab"), tt("a"), tt("$-")}, txt("$-b")},
      {"replacement read before pattern", "REGEXREPLACE",
       {tt("ab"), typed(errv(CellError::NA)), typed(errv(CellError::Div0))}, errv(CellError::Div0)},
  });
}

TEST(TextRegex, ClassesCoverUnicode) {
  auto t8 = [](const char8_t* s) { return typed(u8(s)); };
  // The short classes must cover Unicode inside brackets as well as outside, and the negated forms
  // must agree: a no-break space counts as space, so \S finds nothing in it. Between \Q and \E the
  // characters \d stay literal.
  run_cases({
      {"arabic digit", "REGEXTEST", {t8(u8"٣"), tt("^\\d$")}, boolv(true)},
      {"digit in bracket", "REGEXTEST", {t8(u8"x٣"), tt("^x[\\d]$")}, boolv(true)},
      {"accented word char", "REGEXTEST", {t8(u8"é"), tt("^\\w$")}, boolv(true)},
      {"ideographic space", "REGEXTEST", {t8(u8"a\u3000b"), tt("a\\sb")}, boolv(true)},
      {"not space", "REGEXTEST", {t8(u8"\u00A0"), tt("\\S")}, boolv(false)},
      {"not digit", "REGEXTEST", {t8(u8"٣"), tt("\\D")}, boolv(false)},
      {"quoted literal", "REGEXTEST", {tt("a\\d"), tt("\\Q\\d\\E")}, boolv(true)},
      {"unicode case folding", "REGEXTEST", {t8(u8"ÄB"), t8(u8"äb"), tn(1)}, boolv(true)},
      {"extract unicode digits", "REGEXEXTRACT", {t8(u8"a١٢b"), tt("\\d+")}, u8(u8"١٢")},
  });
}

TEST(TextRegex, PatternBounds) {
  // Text and pattern are both this long, and the limit itself is still accepted.
  std::string at_limit(32767, 'a');
  std::string over(32768, 'a');
  Value got = call_named("REGEXTEST", {typed(Value::text(at_limit)), typed(Value::text(at_limit))});
  EXPECT_TRUE(got == boolv(true)) << describe(got);
  got = call_named("REGEXTEST", {typed(Value::text(over)), typed(Value::text(over))});
  EXPECT_TRUE(got == kValue) << describe(got);
  // Groups may nest 100 deep; one level more is refused although the pattern is well formed and
  // would match "a".
  std::string deep = std::string(101, '(') + "a" + std::string(101, ')');
  got = call_named("REGEXTEST", {tt("a"), typed(Value::text(deep))});
  EXPECT_TRUE(got == kValue) << describe(got);
  std::string ok = std::string(100, '(') + "a" + std::string(100, ')');
  got = call_named("REGEXTEST", {tt("a"), typed(Value::text(ok))});
  EXPECT_TRUE(got == boolv(true)) << describe(got);
}

}  // namespace
}  // namespace cellwright_functions::testing
