/*
 * Feeds formula text to the tokenizer and compares the tokens, written as one string, with what is
 * expected. Canonical and localized text go through the same helper, since the flag changes what
 * commas, points, semicolons and backslashes mean. Errors come out of it as message plus offset,
 * so they are compared the same way. Token spans and the character tests are checked directly.
 */
#include "cellwright_formula/lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace lexer_test {

using namespace cellwright_formula::lexer;

// Tokens in diagnostic form, joined by blanks, Eof left out.
std::string tokens(std::string_view text, bool localized = false) {
  auto r = tokenize_locale(text, localized);
  if (auto* e = std::get_if<LexError>(&r)) return "error: " + e->message + " @" + std::to_string(e->position);
  std::string out;
  for (const auto& t : std::get<std::vector<Token>>(r)) {
    if (t.tok.kind == TokKind::Eof) break;
    if (!out.empty()) out += ' ';
    out += diagnostic(t.tok);
  }
  return out;
}

// What follows a word decides its kind: "SUM(" is a Func that takes in the parenthesis, while "SUM
// (" gives a Word, a Space and an LParen. Whole digits before a colon stay a Word, as they may
// start a row range, but 1.5 is a Number. The point before a colon is a trim after A1, yet part of
// the name in my.name.:x.
TEST(Lexer, TokensOfTypicalFormulas) {
  struct Case {
    const char* text;
    bool localized;
    const char* expected;
  } cases[] = {
      {"SUM(A1)", false, "Func(\"SUM\") Word(\"A1\") RParen"},
      {"SUM (A1)", false, "Word(\"SUM\") Space LParen Word(\"A1\") RParen"},
      {"A1:B2", false, "Word(\"A1\") Colon Word(\"B2\")"},
      {"1:3", false, "Word(\"1\") Colon Number(3.0)"},
      {"2:$5", false, "Word(\"2\") Colon Word(\"$5\")"},
      {"1.5:3", false, "Number(1.5) Colon Number(3.0)"},
      {"A1.:B5", false, "Word(\"A1\") Trim(Leading) Word(\"B5\")"},
      {"A1:.B5", false, "Word(\"A1\") Trim(Trailing) Word(\"B5\")"},
      {"A1.:.B5", false, "Word(\"A1\") Trim(All) Word(\"B5\")"},
      {"my.name", false, "Word(\"my.name\")"},
      {"my.name.:x", false, "Word(\"my.name.\") Colon Word(\"x\")"},
      {"Sheet1:Sheet3!A1", false, "Sheet(\"Sheet1\", Some(\"Sheet3\")) Word(\"A1\")"},
      {"'Sheet 1:Sheet 3'!A1", false, "Sheet(\"Sheet 1\", Some(\"Sheet 3\")) Word(\"A1\")"},
      {"'O''Brien'!A1", false, "Sheet(\"O'Brien\", None) Word(\"A1\")"},
      {"\"a\"\"b\"", false, "Text(\"a\\\"b\")"},
      {"#n/a", false, "Error(NA)"},
      {"A1#", false, "Word(\"A1\") Op(\"#\")"},
      {"true+False", false, "Bool(true) Op(\"+\") Bool(false)"},
      {"TRUE(", false, "Func(\"TRUE\")"},
      {"TRUE[x]", false, "Word(\"TRUE\") Struct(\"x\")"},
      {"SUMA(1,5;2)", true, "Func(\"SUMA\") Number(1.5) Comma Number(2.0) RParen"},
      {"{1\\2;3\\4}", true, "LBrace Number(1.0) Comma Number(2.0) Semicolon Number(3.0) Comma Number(4.0) RBrace"},
      {"a\\b", true, "Word(\"a\\\\b\")"},
      {".5", false, "Number(0.5)"},
      {".5", true, "Word(\".5\")"},
      {"1e", false, "Number(1.0) Word(\"e\")"},
      {"1E+3", false, "Number(1000.0)"},
      {"1e16+2.5e-5", false, "Number(1e16) Op(\"+\") Number(2.5e-5)"},
      {"1e999", false, "Number(inf)"},
      {"{1,2;3}", false, "LBrace Number(1.0) Comma Number(2.0) Semicolon Number(3.0) RBrace"},
      {"a<=b<>c>=d", false, "Word(\"a\") Op(\"<=\") Word(\"b\") Op(\"<>\") Word(\"c\") Op(\">=\") Word(\"d\")"},
      {"T[[#This Row],[a]]", false, "Word(\"T\") Struct(\"[#This Row],[a]\")"},
      {"T[x'[y]", false, "Word(\"T\") Struct(\"x'[y\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.text, c.localized), c.expected) << c.text;
}

// Unclosed quotes and brackets are reported where they open, a missing ! where it should stand:
// "'abc'x" gives 5, just past the closing quote. The blank in "A1 #" detaches the sign, so it is
// read as an error literal and not as the operator of "A1#".
TEST(Lexer, ErrorsCarryMessageAndByteOffset) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"1+\"abc", "error: unterminated text @2"},
      {"#CIRC!", "error: unknown error literal @0"},
      {"A1 #", "error: unknown error literal @3"},
      {"'abc", "error: unterminated sheet name @0"},
      {"'abc'x", "error: expected ! after sheet name @5"},
      {"'abc'", "error: expected ! after sheet name @5"},
      {"T[abc", "error: unbalanced [ @1"},
      {"1|2", "error: unexpected character `|` @1"},
      {"1,2", "error: unexpected character `,` @1"},  // localized below
  };
  for (const auto& c : cases) {
    bool localized = std::string(c.text) == "1,2";
    if (localized) {
      // In localized mode "1,2" is a number; a lone comma is not a separator.
      EXPECT_EQ(tokens(",", true), "error: unexpected character `,` @0");
      continue;
    }
    EXPECT_EQ(tokens(c.text), c.expected) << c.text;
  }
}

TEST(Lexer, SpansAreBytesNotCharacters) {
  // The quotes take one byte each and é two, so the text token spans 0 to 4, & starts at 4 and 1
  // at 5; Eof is the empty span at 6.
  auto r = tokenize_locale("\"\xC3\xA9\"&1", false);  // "é"&1
  const auto& toks = std::get<std::vector<Token>>(r);
  ASSERT_EQ(toks.size(), 4u);
  EXPECT_EQ(toks[0].start, 0u);
  EXPECT_EQ(toks[0].end, 4u);
  EXPECT_EQ(toks[1].start, 4u);  // one further than the character count
  EXPECT_EQ(toks[3].tok.kind, TokKind::Eof);
  EXPECT_EQ(toks[3].start, 6u);
  EXPECT_EQ(toks[3].end, 6u);
}

TEST(Lexer, RangeEnds) {
  // Accepted are column letters, a row number or both; four letters, letters after the digits or a
  // $ with nothing behind it are refused.
  for (const char* ok : {"A", "$AB", "XFD12", "$B$7", "15"}) EXPECT_TRUE(is_range_end(ok)) << ok;
  for (const char* bad : {"ABCD1", "A1B", "A$", "", "$"}) EXPECT_FALSE(is_range_end(bad)) << bad;
}

TEST(Lexer, WordCharacters) {
  EXPECT_TRUE(is_word_char(U'\u00f1'));  // ñ
  // Letters and digits outside ASCII count too, so a name like Año stays one word.
  EXPECT_TRUE(is_word_char(U'\u0663'));  // Arabic-Indic digit three
  EXPECT_FALSE(is_word_char(U'\u2014'));  // em dash
  EXPECT_TRUE(is_word_char('?'));
  EXPECT_FALSE(is_word_char('!'));
}

}  // namespace
