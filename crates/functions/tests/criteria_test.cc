/*
 * Checks how criteria are parsed and matched against cell values, along with the operator,
 * wildcard and lookup helpers beneath them. The first four tests are tables that expect_matches
 * runs through Criterion::parse and matches; the others call the helpers and the argument parsers
 * directly. The tests share only the small value builders and no state, so they can run in any
 * order.
 */
#include <string>

#include <gtest/gtest.h>

#include "cellwright_functions/criteria.h"

namespace cellwright_functions::criteria {
namespace criteria_test {

using CE = CellError;

Value n(double x) { return Value::number(x); }
Value t(const std::string& s) { return Value::text(s); }
Value b(bool x) { return Value::boolean(x); }
Value e(CellError x) { return Value(x); }

// One row of a table. A default Value() in either place stands for a blank.
struct MatchCase {
  Value criterion;
  Value cell;
  bool want;
};

// EXPECT_EQ lets the remaining rows run after a failure. The kind is printed because some rows
// differ only in it, such as the number 5 and the text "5".
void expect_matches(const std::vector<MatchCase>& cases) {
  for (const auto& c : cases) {
    Criterion crit = Criterion::parse(c.criterion);
    EXPECT_EQ(crit.matches(c.cell), c.want)
        << "criterion " << c.criterion.display() << " against " << c.cell.display() << " (kind "
        << static_cast<int>(c.cell.kind()) << ")";
  }
}

// Equality with a number accepts numeric text, while an ordering operator does not: "7" fails
// ">5". 0.1 + 0.2 is slightly more than 0.3 as a double, so the "=0.3" row holds only if the
// comparison tolerates that difference. A blank criterion acts as 0 and does not match a blank
// cell.
TEST(Criteria, NumbersAndNumericText) {
  expect_matches({
      {n(5), n(5), true},
      {n(5), t("5"), true},
      {n(5), t(" 5 "), true},
      {n(5), Value(), false},
      {t(">5"), t("7"), false},
      {t(">5"), n(7), true},
      {t("<>5"), Value(), true},
      {t("<>5"), t("abc"), true},
      {t("<>5"), b(true), true},
      {t("<>5"), e(CE::NA), true},
      {t("<>5"), n(5), false},
      {t("10%"), n(0.1), true},
      {t("<=$5"), n(5), true},
      {t(">=0.3"), n(0.1 + 0.2), true},
      {t("=0.3"), n(0.1 + 0.2), true},
      {Value(), n(0), true},
      {Value(), Value(), false},
  });
}

// An empty criterion text matches blanks and empty texts, a lone "=" only blanks. A lone "<>" is
// the reverse of "=", so an empty text passes it and a blank does not.
TEST(Criteria, BlanksAndLoneOperators) {
  expect_matches({
      {t(""), Value(), true},
      {t(""), t(""), true},
      {t(""), n(0), false},
      {t("="), Value(), true},
      {t("="), t(""), false},
      {t("<>"), t(""), true},
      {t("<>"), n(0), true},
      {t("<>"), Value(), false},
      // A bare relational operator matches nothing, as in Excel, not even an
      // empty text.
      {t(">"), t("a"), false},
      {t(">"), t(""), false},
      {t(">"), n(1), false},
      {t(">"), Value(), false},
      {t("<"), t("a"), false},
      {t("<"), n(-1), false},
      {t(">="), t(""), false},
      {t(">="), t("a"), false},
      {t(">="), Value(), false},
      {t("<="), t(""), false},
      {t("<="), t("a"), false},
      {t("<="), n(0), false},
      {t("<="), Value(), false},
      {t("<"), t(""), false},
  });
}

// Patterns ignore case and must cover the whole text, so "*b*d" rejects "abcde". A tilde makes the
// next wildcard literal, and one at the very end stands for itself. The last row needs case
// folding beyond ASCII, as its first letter is two bytes in UTF-8.
TEST(Criteria, TextPatternsAndOrdering) {
  expect_matches({
      {t("=apple"), t("Apple"), true},
      {t("APPLE"), t("Apple"), true},
      {t("a*"), t("Apple"), true},
      {t("a?ple"), t("apple"), true},
      {t("a?ple"), t("aple"), false},
      {t("~*"), t("*"), true},
      {t("~*"), t("a"), false},
      {t("ab~"), t("ab~"), true},
      {t("*~"), t("x~"), true},
      {t("*b*d"), t("abcd"), true},
      {t("*b*d"), t("abcde"), false},
      {t("<>a*"), t("banana"), true},
      {t("<>a*"), t("apple"), false},
      {t("<>a*"), n(1), true},
      {t("apple"), n(1), false},
      {t(">=b"), t("Banana"), true},
      {t(">=b"), t("c"), true},
      {t(">=b"), t("apple"), false},
      {t(">=b"), n(5), false},
      {t("<b*"), t("a"), true},
      {t("=\xC3\x84pfel"), t("\xC3\xA4PFEL"), true},
  });
}

// The criterion text "TRUE" is read as a boolean and so does not match a cell holding that text.
// Errors have an order of their own: Ref and Calc rank above Value, Div0 below it.
TEST(Criteria, BooleansAndErrors) {
  expect_matches({
      {t("TRUE"), b(true), true},
      {t("=true"), b(true), true},
      {t("TRUE"), t("TRUE"), false},
      {b(false), b(false), true},
      {t(">FALSE"), b(true), true},
      {t("=#N/A"), e(CE::NA), true},
      {e(CE::NA), e(CE::NA), true},
      {t(">#VALUE!"), e(CE::Ref), true},
      {t(">#VALUE!"), e(CE::Calc), true},
      {t(">#VALUE!"), e(CE::Div0), false},
      {t("<>#N/A"), n(1), true},
  });
}

TEST(Criteria, LongCriterionTexts) {
  const std::string long256(256, 'a');
  auto strict = Criterion::parse_arg(t(long256));
  // This has to be an ASSERT, because std::get<1> in the next line throws if a criterion came back
  // instead of an error.
  ASSERT_EQ(strict.index(), 1u);
  EXPECT_EQ(std::get<1>(strict), CE::Value);
  EXPECT_EQ(Criterion::parse_arg(t(std::string(255, 'a'))).index(), 0u);

  Criterion cut = Criterion::parse_arg_truncated(t(long256));
  // The criterion is cut to 255 characters, so it matches the shortened text and no longer the one
  // it was made from.
  EXPECT_TRUE(cut.matches(t(std::string(255, 'a'))));
  EXPECT_FALSE(cut.matches(t(long256)));

  // "=" + 253 letters, then a character beyond the Basic Multilingual Plane
  // whose two units straddle the 255-unit limit.
  const std::string emoji = "\xF0\x9F\x98\x80";
  // "=" and 253 letters fill 254 units, so the emoji takes units 255 and 256 and the cut falls
  // inside it. Such a criterion equals neither the shortened nor the full text.
  const std::string body = std::string(253, 'a') + emoji + "tail";
  const std::string text_eq = "=" + body;
  Criterion eq = Criterion::parse_arg_truncated(t(text_eq));
  EXPECT_EQ(eq.operand.kind, CriterionOperand::Kind::CutText);
  EXPECT_FALSE(eq.matches(t(std::string(253, 'a'))));
  EXPECT_FALSE(eq.matches(t(body)));
  // "<>" is one unit longer than "=", so 252 letters put the emoji at the same place. Since
  // nothing equals the cut operand, these cells all pass.
  Criterion ne = Criterion::parse_arg_truncated(t("<>" + std::string(252, 'a') + emoji + "tail"));
  EXPECT_TRUE(ne.matches(t(std::string(252, 'a'))));
  EXPECT_TRUE(ne.matches(n(1)));
  EXPECT_TRUE(ne.matches(Value()));
}

TEST(Criteria, SplitOpAndCmpOp) {
  struct C {
    const char* in;
    CmpOp op;
    const char* rest;
  };
  // Text without an operator means equality and is kept whole. "=<" is not an operator of its own,
  // so "<" stays in the rest, as does the space in "< 3".
  for (const auto& c : {C{">=1", CmpOp::Ge, "1"}, C{"<=x", CmpOp::Le, "x"}, C{"<>", CmpOp::Ne, ""},
                        C{"=<", CmpOp::Eq, "<"}, C{">", CmpOp::Gt, ""}, C{"< 3", CmpOp::Lt, " 3"},
                        C{"abc", CmpOp::Eq, "abc"}, C{"", CmpOp::Eq, ""}}) {
    auto [op, rest] = split_op(c.in);
    EXPECT_EQ(op, c.op) << c.in;
    EXPECT_EQ(rest, c.rest) << c.in;
  }
  EXPECT_TRUE(cmp_op(CmpOp::Le, Ordering::Equal));
  EXPECT_FALSE(cmp_op(CmpOp::Le, Ordering::Greater));
  EXPECT_TRUE(cmp_op(CmpOp::Ge, Ordering::Greater));
  EXPECT_FALSE(cmp_op(CmpOp::Gt, Ordering::Equal));
  EXPECT_TRUE(cmp_op(CmpOp::Ne, Ordering::Less));
}

TEST(Criteria, WildcardFindAndHelpers) {
  struct C {
    const char* pattern;
    const char* text;
    std::size_t start;
    bool found;
    std::size_t pos;
  };
  // Positions count from the start of the text, not from the start offset: "c" sought from 3 in
  // "abcabc" is found at 5. An empty pattern is found at offset 3, the end of "abc", but not at 4.
  // The failed rows report 3, the length of their text.
  for (const auto& c : {C{"b*d", "abcde", 0, true, 1}, C{"", "abc", 3, true, 3}, C{"", "abc", 4, false, 3},
                        C{"x", "abc", 0, false, 3}, C{"c", "abcabc", 3, true, 5}, C{"?", "abc", 3, false, 3},
                        C{"C", "abc", 0, true, 2}}) {
    auto [found, pos] = wildcard_find(c.pattern, c.text, c.start);
    EXPECT_EQ(found, c.found) << c.pattern << " in " << c.text;
    EXPECT_EQ(pos, c.pos) << c.pattern << " in " << c.text;
  }
  // A tilde alone counts as a wildcard, since the pattern must still go through the matcher to
  // drop it and match "ab".
  EXPECT_TRUE(has_wildcards("a~b"));
  EXPECT_TRUE(wildcard_match("a~b", "ab"));
  EXPECT_TRUE(has_wildcards("a*"));
  EXPECT_FALSE(has_wildcards("abc"));
  // Lazy any-run: without a full match the shortest stretch is taken.
  auto tokens = tokenize("a*c");
  auto chars = lower_chars("abcbc");
  auto [m, end] = match_from(tokens, chars, false);
  EXPECT_TRUE(m);
  EXPECT_EQ(end, 3u);
  // Requiring a full match forces the run on to the second "c", which ends at 5.
  EXPECT_EQ(match_from(tokens, chars, true).second, 5u);
}

// Lookups are stricter than criteria: the text "1" does not equal the number 1, and a blank equals
// a blank but not 0. The last argument turns wildcards on.
TEST(Criteria, LookupEquality) {
  EXPECT_TRUE(lookup_equal(Value(), Value(), false));
  EXPECT_FALSE(lookup_equal(Value(), n(0), false));
  EXPECT_TRUE(lookup_equal(n(0.3), n(0.1 + 0.2), false));
  EXPECT_TRUE(lookup_equal(t("ABC"), t("abc"), false));
  EXPECT_FALSE(lookup_equal(t("a*"), t("abc"), false));
  EXPECT_TRUE(lookup_equal(t("a*"), t("abc"), true));
  EXPECT_FALSE(lookup_equal(t("1"), n(1), false));
  EXPECT_TRUE(lookup_equal(e(CE::NA), e(CE::NA), false));
  EXPECT_FALSE(lookup_equal(e(CE::NA), e(CE::Ref), false));
  EXPECT_FALSE(lookup_equal(b(true), n(1), false));
}

}  // namespace
}  // namespace cellwright_functions::criteria
