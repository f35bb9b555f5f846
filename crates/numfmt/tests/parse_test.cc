/*
 * Checks the path of a format code from raw text to a classified NumberFormat: splitting into
 * sections, tokenizing, analysis, the choice of kind and the cache of parsed codes. The
 * lower-level tests call the parse functions directly, while the others go through
 * NumberFormat::parse or parse_cache::get. Tokenizing reads colours, conditions and the currency
 * flag, and analysis then rewrites the tokens and fills in the kind, scale and grouping. Most
 * tests are tables that print the code on failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "cellwright_numfmt/number_format.h"
#include "cellwright_numfmt/parse.h"
#include "cellwright_numfmt/parse_cache.h"

namespace cellwright_numfmt {
namespace parse_test {

using parse::CondOp;
using parse::DatePart;
using parse::SectionColour;
using parse::SectionKind;
using parse::Tok;

// Runs both stages in the order they depend on; tests of the raw token list call tokenize alone,
// since analysis drops or rewrites tokens.
parse::Section section_of(const std::string& text) { return parse::analyze(parse::tokenize(text)); }

// Keeps the date tokens in order and ignores literals, so a table can state how each m was
// resolved without spelling out the separators.
std::vector<DatePart> date_parts(const parse::Section& s) {
  std::vector<DatePart> out;
  for (const Tok& t : s.tokens) {
    if (t.kind == Tok::Kind::Date) out.push_back(t.part);
  }
  return out;
}

TEST(GeneralCodes, BlankWordAndOverlongCodesAreGeneral) {
  struct Case {
    std::string code;
    bool general;
  };
  // "General" matches in any case and with white space around it, but "checkbox" matches only in
  // lower case. A code of 256 characters or more falls back to General, and 255 is the longest
  // that is still parsed.
  const std::vector<Case> cases = {
      {"", true},
      {"   ", true},
      {"General", true},
      {"GENERAL", true},
      {" general ", true},
      {"checkbox", true},
      {"Checkbox", false},
      {"0.00", false},
      {"Generals", false},
      {"General;0", false},
      {"\tgeNeRaL\n", true},
      {std::string(256, '0'), true},
      {std::string(255, '0'), false},
      // Characters, not bytes: 128 two-byte euro signs are 128 characters.
      {std::string(128 * 1, 'x') +
           [] {
             // Each pass adds one three-byte character, so with the 128 x's the code has 255
             // characters in 509 bytes. A limit counted in bytes would turn it into General.
             std::string e;
             for (int i = 0; i < 127; ++i) e += "\xE2\x82\xAC";
             return e;
           }(),
       false},
  };
  for (const auto& c : cases) {
    const NumberFormat f = NumberFormat::parse(c.code);
    EXPECT_EQ(f.is_general(), c.general) << "code '" << c.code << "'";
    // A General format carries no sections at all, so code that indexes sections has to test
    // is_general first.
    if (c.general) {
      EXPECT_TRUE(f.sections().empty());
      EXPECT_EQ(f.inner().numeric_sections, 0u);
      EXPECT_FALSE(f.inner().has_text_section);
    }
    // The code is kept exactly as given, including blanks, case and overlong text, even when it is
    // treated as General.
    EXPECT_EQ(f.code(), c.code);
  }
}

TEST(SplitSections, QuotesEscapesAndBracketsDoNotSplit) {
  struct Case {
    std::string code;
    std::vector<std::string> sections;
  };
  // At most four sections are kept and a fifth is dropped, while empty ones are preserved because
  // position gives a section its role. The character after a backslash, "*" or "_" is taken with
  // it, so a semicolon there does not split, and an escaped quote does not open quoted text.
  const std::vector<Case> cases = {
      {"0;0;0;@;0", {"0", "0", "0", "@"}},
      {"0;;", {"0", "", ""}},
      {";;;", {"", "", "", ""}},
      {"0\\;0", {"0\\;0"}},
      {"\"a;b\"0", {"\"a;b\"0"}},
      {"[<;>]0;1", {"[<;>]0", "1"}},
      {"*;0;1", {"*;0", "1"}},
      {"_;0", {"_;0"}},
      {"\\\"0;1", {"\\\"0", "1"}},
      // A "[" with no later "]" is an ordinary character.
      {"[0;1", {"[0", "1"}},
      // An unbalanced quote runs to the end.
      {"\"abc;0", {"\"abc;0"}},
      {"[Red];[Blue]", {"[Red]", "[Blue]"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse::split_sections(c.code), c.sections) << c.code;
  }
}

TEST(SectionRoles, TextSectionAndNumericCount) {
  struct Case {
    std::string code;
    std::size_t sections;
    std::size_t numeric;
    bool has_text;
    std::size_t text_index;
  };
  // A fourth section is the text section even without "@", as in "0;0;0;0". With fewer sections,
  // the last one takes that role only if it holds "@", so "@;0" has two numeric sections and no
  // text section.
  const std::vector<Case> cases = {
      {"0.00", 1, 1, false, 0},   {"0.00;@", 2, 1, true, 1},    {"@", 1, 0, true, 0},
      {"0;0;0;0", 4, 3, true, 3}, {"0;0;0;@;0", 4, 3, true, 3}, {"0;-0;;@", 4, 3, true, 3},
      {"0;0;0", 3, 3, false, 0},  {"0;0;@", 3, 2, true, 2},     {"@;0", 2, 2, false, 0},
  };
  for (const auto& c : cases) {
    const NumberFormat f = NumberFormat::parse(c.code);
    const Inner& in = f.inner();
    EXPECT_EQ(in.sections.size(), c.sections) << c.code;
    EXPECT_EQ(in.numeric_sections, c.numeric) << c.code;
    EXPECT_EQ(in.has_text_section, c.has_text) << c.code;
    // The index means something only when a text section exists; the 0 in the other rows is a
    // filler.
    if (c.has_text) {
      EXPECT_EQ(in.text_section, c.text_index) << c.code;
    }
  }
}

TEST(Tokenize, TokensOfTypicalCodes) {
  struct Case {
    std::string text;
    std::vector<Tok> tokens;
  };
  // Neighbouring literals merge into one token, so the escaped letters of "Sold" come out as a
  // single literal. A "*", "_" or backslash with nothing after it is dropped. A number after a
  // slash is a fixed denominator unless it starts with 0: "/123x" gives 123, but "/05" gives a
  // digit placeholder and a literal 5. The flags of exp are upper case and plus sign, in that
  // order.
  const std::vector<Case> cases = {
      {"# ?/8", {Tok::digit('#'), Tok::lit(" "), Tok::digit('?'), Tok::slash(), Tok::denom("8")}},
      {"0.0E+00",
       {Tok::digit('0'), Tok::point(), Tok::digit('0'), Tok::exp(true, true), Tok::digit('0'),
        Tok::digit('0')}},
      {"0e-0", {Tok::digit('0'), Tok::exp(false, false), Tok::digit('0')}},
      {"\"a\"\"b\"0", {Tok::lit("ab"), Tok::digit('0')}},
      {"0_)", {Tok::digit('0'), Tok::lit(" ")}},
      {"0*-", {Tok::digit('0'), Tok::fill(U'-')}},
      {"0*", {Tok::digit('0')}},
      {"0_", {Tok::digit('0')}},
      {"0\\", {Tok::digit('0')}},
      {"\\S\\o\\l\\d", {Tok::lit("Sold")}},
      {"[$\xE2\x82\xAC-407]0", {Tok::lit("\xE2\x82\xAC"), Tok::digit('0')}},
      {"[$-409]0", {Tok::digit('0')}},
      {"[DBNum1][]0", {Tok::digit('0')}},
      {"[0", {Tok::lit("["), Tok::digit('0')}},
      {"General", {Tok::general()}},
      {"@ \"x\"", {Tok::at(), Tok::lit(" x")}},
      {"yyyy-mm-dd",
       {Tok::date(DatePart::Year, 4), Tok::lit("-"), Tok::date(DatePart::Month, 2), Tok::lit("-"),
        Tok::date(DatePart::Day, 2)}},
      {"ee", {Tok::date(DatePart::Year, 4)}},
      {"E", {Tok::date(DatePart::Year, 4)}},
      {"AM/PM", {Tok::date(DatePart::AmPm, 5)}},
      {"am/pm", {Tok::date(DatePart::AmPm, 5)}},
      {"A/p", {Tok::ap(U'A', U'p')}},
      {"[hh]", {Tok::date(DatePart::ElapsedHours, 2)}},
      {"[MMM]", {Tok::date(DatePart::ElapsedMinutes, 3)}},
      {"[ s ]", {Tok::date(DatePart::ElapsedSeconds, 1)}},
      {"[hm]", {}},
      {"0/05", {Tok::digit('0'), Tok::slash(), Tok::digit('0'), Tok::lit("5")}},
      {"/123x", {Tok::slash(), Tok::denom("123"), Tok::lit("x")}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse::tokenize(c.text).tokens, c.tokens) << c.text;
  }
}

TEST(Tokenize, DateRunCountIsCappedButTheWholeRunIsConsumed) {
  // The count stops at 255, but the scan goes on to the end of the 300 letters. If it stopped at
  // the cap, the remaining 45 would form a second year token and the size check would fail.
  const parse::Section s = parse::tokenize(std::string(300, 'y') + "0");
  ASSERT_EQ(s.tokens.size(), 2u);
  EXPECT_EQ(s.tokens[0], Tok::date(DatePart::Year, 255));
  EXPECT_EQ(s.tokens[1], Tok::digit('0'));
}

TEST(Tokenize, CurrencyFlag) {
  struct Case {
    std::string text;
    bool currency;
  };
  // A symbol sets the flag whether it is bare, quoted, escaped or inside "[$...]". "[$-409]" has a
  // locale but no symbol, so it does not count, and neither does the generic currency sign U+00A4.
  const std::vector<Case> cases = {
      {"$#,##0", true},
      {"\"\xC2\xA3\"0", true},
      {"\\\xC2\xA5"
       "0",
       true},
      {"[$\xE2\x82\xAC-407]0", true},
      {"[$-409]0", false},
      {"0.00", false},
      {"\xC2\xA4"
       "0",
       false},
      {"\xE2\x82\xB9"
       "0",
       true},
      {"\xE2\x82\xBD"
       "0",
       true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse::tokenize(c.text).currency, c.currency) << c.text;
  }
  EXPECT_TRUE(parse::is_currency_char(0x0E3F));
  EXPECT_TRUE(parse::is_currency_char(0x20A9));
  EXPECT_TRUE(parse::is_currency_char(0x20AA));
  EXPECT_TRUE(parse::is_currency_char(0x20AB));
  EXPECT_FALSE(parse::is_currency_char(0x00A4));
  EXPECT_FALSE(parse::is_currency_char(U'E'));
}

TEST(Directives, ColoursAndConditions) {
  struct Case {
    std::string text;
    std::optional<SectionColour> colour;
    CondOp op;
    double value;
  };
  using K = SectionColour::Kind;
  // A directive that cannot be read is skipped and leaves earlier ones in place: "[>1][<x]" keeps
  // >1, while "[>1][<2]" ends with <2 because the last valid one wins. Colour indexes run from 1
  // to 56. An operand that overflows, such as 1e999, is refused, but 1e-999 underflows to 0 and is
  // accepted.
  const std::vector<Case> cases = {
      {"[Red][>100]0.00", SectionColour::named(K::Red), CondOp::Gt, 100},
      {"[Color 5]0", SectionColour::indexed(5), CondOp::None, 0},
      {"[color+056]0", SectionColour::indexed(56), CondOp::None, 0},
      {"[COLOR  12]0", SectionColour::indexed(12), CondOp::None, 0},
      {"[Color57]0", std::nullopt, CondOp::None, 0},
      {"[Color0]0", std::nullopt, CondOp::None, 0},
      {"[Color]0", std::nullopt, CondOp::None, 0},
      {"[Color99999999999999999999]0", std::nullopt, CondOp::None, 0},
      {"[<abc]0", std::nullopt, CondOp::None, 0},
      {"[Blue][Green]0", SectionColour::named(K::Green), CondOp::None, 0},
      {"[ yellow ]0", SectionColour::named(K::Yellow), CondOp::None, 0},
      {"[<=-1.5e2]0", std::nullopt, CondOp::Le, -150},
      {"[>= 3]0", std::nullopt, CondOp::Ge, 3},
      {"[<>0]0", std::nullopt, CondOp::Ne, 0},
      {"[<7]0", std::nullopt, CondOp::Lt, 7},
      {"[=.5]0", std::nullopt, CondOp::Eq, 0.5},
      {"[>1][<2]0", std::nullopt, CondOp::Lt, 2},
      {"[>1][<x]0", std::nullopt, CondOp::Gt, 1},
      {"[>1e999]0", std::nullopt, CondOp::None, 0},
      {"[>inf]0", std::nullopt, CondOp::None, 0},
      {"[>nan]0", std::nullopt, CondOp::None, 0},
      {"[>--1]0", std::nullopt, CondOp::None, 0},
      {"[>1e-999]0", std::nullopt, CondOp::Gt, 0},
      {"[=]0", std::nullopt, CondOp::None, 0},
  };
  for (const auto& c : cases) {
    const parse::Section s = parse::tokenize(c.text);
    EXPECT_EQ(s.colour, c.colour) << c.text;
    EXPECT_EQ(s.cond.op, c.op) << c.text;
    // The operand is compared only when a condition was read, so the table's value for the other
    // rows plays no part.
    if (c.op != CondOp::None) {
      EXPECT_EQ(s.cond.value, c.value) << c.text;
    }
  }
}

TEST(Cond, Tests) {
  struct Case {
    CondOp op;
    double x;
    bool expected;
  };
  // The tested number stands on the left of the operator and the stored 5 on the right: Lt with 4
  // asks whether 4 < 5.
  const std::vector<Case> cases = {
      {CondOp::Eq, 5, true}, {CondOp::Eq, 4, false}, {CondOp::Ne, 4, true}, {CondOp::Ne, 5, false},
      {CondOp::Lt, 4, true}, {CondOp::Lt, 5, false}, {CondOp::Le, 5, true}, {CondOp::Le, 6, false},
      {CondOp::Gt, 6, true}, {CondOp::Gt, 5, false}, {CondOp::Ge, 5, true}, {CondOp::Ge, 4, false},
  };
  for (const auto& c : cases) {
    // The extra parentheses keep the comma inside the braces from being taken as a macro argument
    // separator.
    EXPECT_EQ((parse::Cond{5, c.op}.test(c.x)), c.expected) << static_cast<int>(c.op) << " " << c.x;
  }
}

TEST(AnalyzeNumber, CommasPercentExponentAndFraction) {
  struct Case {
    std::string text;
    bool grouping;
    int scale;
    int percent;
    bool scientific;
    bool fraction;
    std::vector<Tok> tokens;
  };
  // A comma between digits turns on grouping and one after the last digit adds to the scale; both
  // vanish from the tokens, so "#,##0," leaves four digits and a scale of 1. A comma before the
  // first digit or between decimals stays as a literal. Only the first point, exponent or fraction
  // slash is active and later ones become text. An exponent wins over a slash, and a decimal point
  // before the slash also rules out a fraction. A slash needs a digit on both sides, though a
  // literal may come between.
  const std::vector<Case> cases = {
      {"#,##0,",
       true,
       1,
       0,
       false,
       false,
       {Tok::digit('#'), Tok::digit('#'), Tok::digit('#'), Tok::digit('0')}},
      {"0,,", false, 2, 0, false, false, {Tok::digit('0')}},
      {"0.0,0",
       false,
       0,
       0,
       false,
       false,
       {Tok::digit('0'), Tok::point(), Tok::digit('0'), Tok::lit(","), Tok::digit('0')}},
      {",0", false, 0, 0, false, false, {Tok::lit(","), Tok::digit('0')}},
      {"0.00E+00%",
       false,
       0,
       1,
       true,
       false,
       {Tok::digit('0'), Tok::point(), Tok::digit('0'), Tok::digit('0'), Tok::exp(true, true),
        Tok::digit('0'), Tok::digit('0'), Tok::percent()}},
      // Commas of a section with an exponent after its first digit neither
      // scale nor show.
      {"0,E+0,",
       false,
       0,
       0,
       true,
       false,
       {Tok::digit('0'), Tok::exp(true, true), Tok::digit('0')}},
      {"0.0E+0E+0",
       false,
       0,
       0,
       true,
       false,
       {Tok::digit('0'), Tok::point(), Tok::digit('0'), Tok::exp(true, true), Tok::digit('0'),
        Tok::lit("E+"), Tok::digit('0')}},
      {"E+0", false, 0, 0, false, false, {Tok::lit("E+"), Tok::digit('0')}},
      {"0.0.0",
       false,
       0,
       0,
       false,
       false,
       {Tok::digit('0'), Tok::point(), Tok::digit('0'), Tok::lit("."), Tok::digit('0')}},
      {"# ?/8",
       false,
       0,
       0,
       false,
       true,
       {Tok::digit('#'), Tok::lit(" "), Tok::digit('?'), Tok::slash(), Tok::denom("8")}},
      {"0/0.0",
       false,
       0,
       0,
       false,
       true,
       {Tok::digit('0'), Tok::slash(), Tok::digit('0'), Tok::lit("."), Tok::digit('0')}},
      {"0.0 ?/?",
       false,
       0,
       0,
       false,
       false,
       {Tok::digit('0'), Tok::point(), Tok::digit('0'), Tok::lit(" "), Tok::digit('?'),
        Tok::lit("/"), Tok::digit('?')}},
      {"/0", false, 0, 0, false, false, {Tok::lit("/"), Tok::digit('0')}},
      {"0/x", false, 0, 0, false, false, {Tok::digit('0'), Tok::lit("/x")}},
      {"0/ \"a\"0",
       false,
       0,
       0,
       false,
       true,
       {Tok::digit('0'), Tok::slash(), Tok::lit(" a"), Tok::digit('0')}},
      {"0/0 0/0",
       false,
       0,
       0,
       false,
       true,
       {Tok::digit('0'), Tok::slash(), Tok::digit('0'), Tok::lit(" "), Tok::digit('0'),
        Tok::lit("/"), Tok::digit('0')}},
      {"0/0E+0",
       false,
       0,
       0,
       true,
       false,
       {Tok::digit('0'), Tok::lit("/"), Tok::digit('0'), Tok::exp(true, true), Tok::digit('0')}},
      {"x/8", false, 0, 0, false, false, {Tok::lit("x/8")}},
      {"#,##0.00",
       true,
       0,
       0,
       false,
       false,
       {Tok::digit('#'), Tok::digit('#'), Tok::digit('#'), Tok::digit('0'), Tok::point(),
        Tok::digit('0'), Tok::digit('0')}},
  };
  for (const auto& c : cases) {
    const parse::Section s = section_of(c.text);
    // The rows all stay Number sections, fractions and exponents included; those are told apart by
    // flags, not by kind.
    EXPECT_EQ(s.kind, SectionKind::Number) << c.text;
    EXPECT_EQ(s.grouping, c.grouping) << c.text;
    EXPECT_EQ(s.scale, c.scale) << c.text;
    EXPECT_EQ(s.percent, c.percent) << c.text;
    EXPECT_EQ(s.scientific, c.scientific) << c.text;
    EXPECT_EQ(s.fraction, c.fraction) << c.text;
    EXPECT_EQ(s.tokens, c.tokens) << c.text;
  }
}

TEST(AnalyzeDate, MinutesMonthsAndSubSeconds) {
  struct Case {
    std::string text;
    std::vector<DatePart> parts;
  };
  // One or two m's mean minutes when the nearest date part before them is an hour or the one after
  // is a second; literals between do not count. Three m's stay a month even after an hour, and in
  // "h d m" the day comes between, so m is a month.
  const std::vector<Case> cases = {
      {"h:mm", {DatePart::Hour, DatePart::Minute}},
      {"mm:ss", {DatePart::Minute, DatePart::Second}},
      {"mm/dd", {DatePart::Month, DatePart::Day}},
      {"h \\h mm", {DatePart::Hour, DatePart::Minute}},
      {"[h]:mm:ss", {DatePart::ElapsedHours, DatePart::Minute, DatePart::Second}},
      {"mm:[ss]", {DatePart::Minute, DatePart::ElapsedSeconds}},
      {"h:mmm", {DatePart::Hour, DatePart::Month}},
      {"yyyy mm", {DatePart::Year, DatePart::Month}},
      {"h d m", {DatePart::Hour, DatePart::Day, DatePart::Month}},
      {"ss.000", {DatePart::Second, DatePart::SubSecond}},
  };
  for (const auto& c : cases) {
    const parse::Section s = section_of(c.text);
    EXPECT_EQ(s.kind, SectionKind::Date) << c.text;
    EXPECT_EQ(date_parts(s), c.parts) << c.text;
  }
}

TEST(AnalyzeDate, OtherTokensBecomeText) {
  // In a date section digit placeholders lose their meaning: the leading 0 and the "#/" turn into
  // text, and ".00" becomes two sub-second digits. "@" leaves no token behind and shows only in
  // has_at.
  const parse::Section s = section_of("0.00 h #/@*x");
  EXPECT_EQ(s.kind, SectionKind::Date);
  EXPECT_TRUE(s.has_at);
  EXPECT_TRUE(s.has_fill);
  EXPECT_FALSE(s.has_digits);
  const std::vector<Tok> expected = {Tok::lit("0"),   Tok::date(DatePart::SubSecond, 2),
                                     Tok::lit(" "),   Tok::date(DatePart::Hour, 1),
                                     Tok::lit(" #/"), Tok::fill(U'x')};
  EXPECT_EQ(s.tokens, expected);
}

TEST(AnalyzeKinds, SectionKindChoice) {
  struct Case {
    std::string text;
    SectionKind kind;
  };
  // Any date token outweighs digits and General: the bare s in "0 units" makes it a date, and
  // quoting the word avoids that. Digits outweigh "@", so "0@" is a Number section. An empty
  // section and one with just a literal are Number too.
  const std::vector<Case> cases = {
      {"0 units", SectionKind::Date},    {"0 \"units\"", SectionKind::Number},
      {"@", SectionKind::Text},          {"\"x\"@", SectionKind::Text},
      {"0@", SectionKind::Number},       {"General \"x\"", SectionKind::General},
      {"General d", SectionKind::Date},  {"", SectionKind::Number},
      {"\"Sold\"", SectionKind::Number},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(section_of(c.text).kind, c.kind) << c.text;
  }
  const parse::Section text = section_of("\"n\"0@");
  EXPECT_TRUE(text.has_at);
  EXPECT_TRUE(text.has_digits);
  // Once a section is General, the percent sign and digit after the word are shown as they stand
  // and have no numeric effect.
  const parse::Section general = section_of("General %0");
  const std::vector<Tok> expected = {Tok::general(), Tok::lit(" %0")};
  EXPECT_EQ(general.tokens, expected);
}

TEST(FormatKindTest, Classification) {
  struct Case {
    std::string code;
    FormatKind kind;
  };
  // The first section decides, so "General;0" is General and "@;0" is Text. A currency sign alone
  // gives Currency, but in the layout with padding and a fill it gives Accounting. Codes such as
  // "00000" count as Special although "0.00" is a plain Number, and a code with only a literal is
  // Custom.
  const std::vector<Case> cases = {
      {"General", FormatKind::General},
      {"0.00", FormatKind::Number},
      {"$#,##0", FormatKind::Currency},
      {"_($* #,##0.00_)", FormatKind::Accounting},
      {"0%", FormatKind::Percentage},
      {"0.00E+00", FormatKind::Scientific},
      {"# ?/?", FormatKind::Fraction},
      {"yyyy-mm-dd", FormatKind::Date},
      {"h:mm", FormatKind::Time},
      {"[h]:mm:ss", FormatKind::Time},
      {"@", FormatKind::Text},
      {"00000", FormatKind::Special},
      {"00000-0000", FormatKind::Special},
      {"[<=9999999]###-####;(###) ###-####", FormatKind::Special},
      {"000-00-0000", FormatKind::Special},
      {"\"abc\"", FormatKind::Custom},
      {"General;0", FormatKind::General},
      {"@;0", FormatKind::Text},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberFormat::parse(c.code).kind(), c.kind) << c.code;
  }
  EXPECT_EQ(format_kind_name(FormatKind::Accounting), "Accounting");
  EXPECT_EQ(format_kind_name(FormatKind::Custom), "Custom");
}

TEST(Helpers, StartsWithCiAndPushLit) {
  // The match starts at the given index: from 1 the rest is "Am/Pm", while from 2 just four
  // characters are left for a pattern of five. An index past the end must return false without
  // reading the string.
  const std::u32string s = U"xAm/Pm";
  EXPECT_TRUE(parse::starts_with_ci(s, 1, "am/pm"));
  EXPECT_FALSE(parse::starts_with_ci(s, 0, "am/pm"));
  EXPECT_FALSE(parse::starts_with_ci(s, 2, "am/pm"));  // runs past the end
  EXPECT_FALSE(parse::starts_with_ci(s, 9, "a"));
  EXPECT_FALSE(parse::starts_with_ci(U"A-", 0, "a/"));

  // Empty text adds no token, and text is joined only to a literal at the very end of the list, so
  // the digit keeps "c" apart from "ab".
  std::vector<Tok> toks;
  parse::push_lit(toks, "");
  EXPECT_TRUE(toks.empty());
  parse::push_lit(toks, "a");
  parse::push_lit(toks, "b");
  toks.push_back(Tok::digit('0'));
  parse::push_lit(toks, "c");
  const std::vector<Tok> expected = {Tok::lit("ab"), Tok::digit('0'), Tok::lit("c")};
  EXPECT_EQ(toks, expected);

  // The literal form gives back the spelling of a token that loses its role, which is why case and
  // sign are kept. Fill and date tokens have no such form and yield an empty string.
  EXPECT_EQ(Tok::exp(true, false).literal_text(), "E-");
  EXPECT_EQ(Tok::exp(false, true).literal_text(), "e+");
  EXPECT_EQ(Tok::denom("16").literal_text(), "16");
  EXPECT_EQ(Tok::digit('?').literal_text(), "?");
  EXPECT_EQ(Tok::fill(U'x').literal_text(), "");
  EXPECT_EQ(Tok::date(DatePart::Day, 2).literal_text(), "");
}

TEST(ParseCache, SharesParsedCodesAndKeepsExactKeys) {
  // The two formats must share one parse, not merely hold equal codes; same_as tells these apart.
  // The trailing blank below makes a different key because lookups do not trim.
  const NumberFormat a = parse_cache::get("0.00");
  const NumberFormat b = parse_cache::get("0.00");
  EXPECT_TRUE(a.same_as(b));
  const NumberFormat c = parse_cache::get("0.00 ");
  EXPECT_FALSE(a.same_as(c));
  EXPECT_EQ(c.code(), "0.00 ");
  // Filling the cache past 64 entries empties it, so the first code is parsed again.
  for (int i = 0; i < 70; ++i)
    parse_cache::get("0." + std::string(static_cast<std::size_t>(i % 60 + 1), '0') +
                     std::to_string(i));
  // The pass with i = 0 spells "0.00" and finds the existing entry; the other 69 codes are new,
  // enough to go past the limit. The format held in a stays usable after the cache is emptied, but
  // a fresh lookup no longer shares its parse.
  const NumberFormat d = parse_cache::get("0.00");
  EXPECT_EQ(d.code(), "0.00");
  EXPECT_FALSE(a.same_as(d));
  // Long codes are never cached.
  const std::string long_code(300, '0');
  // Both lookups run on the same thread with the same key, so a difference can only come from
  // parsing twice.
  EXPECT_FALSE(parse_cache::get(long_code).same_as(parse_cache::get(long_code)));
}

TEST(ParseCache, EachThreadHasItsOwnCache) {
  // This fills the calling thread's cache first, so a cache shared between threads would give the
  // new thread the same parse.
  const NumberFormat here = parse_cache::get("0.000;@");
  NumberFormat there_first;
  NumberFormat there_second;
  std::thread t([&] {
    there_first = parse_cache::get("0.000;@");
    there_second = parse_cache::get("0.000;@");
  });
  // The thread writes both formats through references, so they may be read only after the join.
  t.join();
  EXPECT_TRUE(there_first.same_as(there_second));
  EXPECT_FALSE(here.same_as(there_first));
  EXPECT_TRUE(here.same_as(parse_cache::get("0.000;@")));
}

}  // namespace
}  // namespace cellwright_numfmt
