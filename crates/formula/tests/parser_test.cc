/*
 * Parses formula texts and compares the result, written as a compact string, with the expected
 * tree or error. The helper that renders a tree is recursive and leaves numbers, references and
 * structured references to the printer, so a printer change can alter results here. A parse
 * failure becomes message plus offset in the same kind of string, which lets one table hold good
 * and bad input. Where such a string would hide a difference, the tests look at the tree itself.
 */
#include "cellwright_formula/parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cellwright_formula/printer.h"

namespace parser_test {

using namespace cellwright_formula;
using ast::Expr;
using ast::Kind;

// A compact form of a tree that shows its shape: Add(1, Mul(2, 3)).
std::string shape(const Expr& e) {
  // Starts at index from so that Invoke can show its callee apart from its arguments. With nothing
  // to list it gives an empty string, which is why f() shows as F().
  auto list = [](const std::vector<Expr>& xs, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < xs.size(); ++i) {
      if (i > from) s += ", ";
      s += shape(xs[i]);
    }
    return s;
  };
  // Indexed by the numeric value of the operator, so the order must follow the enumerators; an
  // operator added without an entry here would get a wrong name or read past the end.
  static const char* kBin[] = {"Add", "Sub", "Mul", "Div", "Pow", "Concat", "Eq", "Ne",
                               "Lt",  "Gt",  "Le",  "Ge",  "Range", "Union", "Intersect"};
  static const char* kUn[] = {"Neg", "Pos", "Percent", "At", "Spill", "Trim"};
  switch (e.kind) {
    case Kind::Number: {
      // The printer rounds to 15 digits, so two numbers that differ only beyond them have the same
      // shape.
      std::string s = printer::print(e);
      return s;
    }
    case Kind::Text:
      return "\"" + std::string(e.text_view()) + "\"";
    case Kind::Bool:
      return e.flag ? "TRUE" : "FALSE";
    case Kind::Error:
      return std::string(e.error.as_str());
    case Kind::Array: {
      std::string s = "Array[";
      for (std::size_t r = 0; r < e.rows->size(); ++r) {
        if (r) s += "; ";
        s += list((*e.rows)[r], 0);
      }
      return s + "]";
    }
    // The printed text keeps $ signs and the order of the ends, so B2:A1 shows that the parser
    // does not sort them.
    case Kind::Ref:
      return "Ref(" + printer::print(e) + ")";
    case Kind::Name:
      return "Name(" + std::string(e.text_view()) + ")";
    case Kind::StructRef:
      return "Struct(" + printer::print(e) + ")";
    case Kind::Unary:
      return std::string(kUn[static_cast<int>(e.unop.kind)]) +
             (e.unop.kind == ast::UnOpKind::Trim ? std::string(ast::trim_text(e.unop.trim)) : "") +
             "(" + shape(e.children[0]) + ")";
    case Kind::Binary:
      return std::string(kBin[static_cast<int>(e.binop)]) + "(" + list(e.children, 0) + ")";
    case Kind::Call:
      return std::string(e.text_view()) + "(" + list(e.children, 0) + ")";
    case Kind::Invoke:
      return "Invoke(" + shape(e.children[0]) + "; " + list(e.children, 1) + ")";
    case Kind::Missing:
      return "Missing";
    case Kind::Paren:
      return "Paren(" + shape(e.children[0]) + ")";
  }
  // Reached only if kind holds no listed value. Without a default label, compilers that check enum
  // switches can report a new kind.
  return "?";
}

std::string parsed(std::string_view text, bool localized = false) {
  auto r = parser::parse_syntax(text, localized);
  if (auto* e = std::get_if<parser::ParseError>(&r)) {
    return "error: " + e->message + " @" + std::to_string(e->position);
  }
  return shape(std::get<Expr>(r));
}

// Unary minus binds tighter than ^, so -2^2 is (-2)^2 or 4, and ^ groups to the left, so 2^3^2 is
// 8^2 or 64. A blank between two references is the intersection operator, but blanks around + are
// dropped. A comma separates arguments directly inside a call and means union inside further
// parentheses.
TEST(Parser, OperatorsBindAndAssociateAsWritten) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"=1+2*3", "Add(1, Mul(2, 3))"},
      {"2^3^2", "Pow(Pow(2, 3), 2)"},
      {"-2^2", "Pow(Neg(2), 2)"},
      {"5%%", "Percent(Percent(5))"},
      {"-5%", "Neg(Percent(5))"},
      {"1=2=3", "Eq(Eq(1, 2), 3)"},
      {"1-2-3", "Sub(Sub(1, 2), 3)"},
      {"\"a\"&1+2", "Concat(\"a\", Add(1, 2))"},
      {"@A1:B2", "At(Ref(A1:B2))"},
      {"A1 B1", "Intersect(Ref(A1), Ref(B1))"},
      {"A1 + B1", "Add(Ref(A1), Ref(B1))"},
      {"SUM (A1)", "Intersect(Name(SUM), Paren(Ref(A1)))"},
      {"(A1,B1)", "Paren(Union(Ref(A1), Ref(B1)))"},
      {"SUM(A1,B1)", "SUM(Ref(A1), Ref(B1))"},
      {"SUM((A1,B1))", "SUM(Paren(Union(Ref(A1), Ref(B1))))"},
      {"f(,)", "F(Missing, Missing)"},
      {"f(1,)", "F(1, Missing)"},
      {"f()", "F()"},
      {"LAMBDA(x,x+1)(2)", "Invoke(LAMBDA(Name(x), Add(Name(x), 1)); 2)"},
      {"_xlfn.xlookup(1,A:A,B:B)", "XLOOKUP(1, Ref(A:A), Ref(B:B))"},
      {"_xlfn._xlws.sort(A1:A3)", "SORT(Ref(A1:A3))"},
      {"_xludf.myfunc(1)", "_xludf.MYFUNC(1)"},
      // Both spellings of the day functions files store either way.
      {"_xlfn.WORKDAY.INTL(1,5)", "WORKDAY.INTL(1, 5)"},
      {"_XLFN.networkdays.intl(1,5)", "NETWORKDAYS.INTL(1, 5)"},
      // A prefixed function the file writer does not know to prefix keeps its prefix.
      {"_xlfn.STOCKHISTORY(\"X\",1)", "_xlfn.STOCKHISTORY(\"X\", 1)"},
      {"_XLFN._XLWS.futurefn(1)", "_xlfn._xlws.FUTUREFN(1)"},
      {"_xlws.Later(1)", "_xlws.LATER(1)"},
      {"_xlfn.(0)", "_xlfn.(0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

// Two plain ends of the same kind join into one Ref; a third end, a right end with its own sheet,
// or a column against a row leaves a Range node. Columns stop at XFD, so XFE1 is a name. Digits in
// brackets before a sheet name mark another workbook, while [Book] and [] are ordinary sheet text.
TEST(Parser, ReferenceShapes) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"A1:B2", "Ref(A1:B2)"},
      {"B2:A1", "Ref(B2:A1)"},
      {"A1:B2:C3", "Range(Ref(A1:B2), Ref(C3))"},
      {"Sheet1!A1:B2", "Ref(Sheet1!A1:B2)"},
      {"A1:'Sheet2'!B2", "Range(Ref(A1), Ref(Sheet2!B2))"},
      // A word, a colon and a word before "!" make a sheet span.
      {"A1:Sheet2!B2", "Ref('A1:Sheet2'!B2)"},
      {"A:C", "Ref(A:C)"},
      {"1:3", "Ref(1:3)"},
      {"$A:$C", "Ref($A:$C)"},
      {"A:1", "Range(Name(A), 1)"},
      {"0:3", "error: unexpected `0` @1"},
      {"A1.:B10", "Trim.:(Ref(A1:B10))"},
      {"_xlfn._TRO_ALL(A1:B10)", "Trim.:.(Ref(A1:B10))"},
      {"A1#", "Spill(Ref(A1))"},
      {"_xlfn.ANCHORARRAY(A1)", "Spill(Ref(A1))"},
      {"ANCHORARRAY(A1:B2)", "ANCHORARRAY(Ref(A1:B2))"},
      {"_xlfn.SINGLE(A1:A3)", "At(Ref(A1:A3))"},
      {"Sheet1!#REF!", "#REF!"},
      {"Sheet1!MyName", "Name(Sheet1!MyName)"},
      {"Sheet1:Sheet3!MyName", "error: invalid 3-D reference @20"},
      {"Sheet1:Sheet3!A1", "Ref(Sheet1:Sheet3!A1)"},
      // References into another workbook, quoted or not, do not parse.
      {"'[1]My Ext'!A1+1", "error: a reference into another workbook @12"},
      {"SUM('[12]Q''s:R'!A1:B2)", "error: a reference into another workbook @17"},
      {"'[1]Ext'!Rate", "error: a reference into another workbook @9"},
      {"'[Book]S'!A1", "Ref('[Book]S'!A1)"},
      {"'[]S'!A1", "Ref('[]S'!A1)"},
      {"Sheet1!SUM(1)", "error: expected a reference after the sheet name, found Func(\"SUM\") @11"},
      {"R1C1", "Name(R1C1)"},
      {"_xleta.abc", "Name(ABC)"},
      {"XFD1048576", "Ref(XFD1048576)"},
      {"XFE1", "Name(XFE1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
}

// The long form [[#This Row],[Col]] comes out as [@Col], the printer's short form. A1[x] fails
// because A1 is read as a cell, not as a table name.
TEST(Parser, StructuredReferences) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Table1[Col]", "Struct(Table1[Col])"},
      {"Table1[[#This Row],[Col]]", "Struct(Table1[@Col])"},
      {"[@Col]", "Struct([@Col])"},
      {"[@[Col A]]", "Struct([@[Col A]])"},
      {"Table1[[Col1]:[Col2]]", "Struct(Table1[[Col1]:[Col2]])"},
      {"Table1[[A]:[B]:[C]]", "error: a structured reference names at most two columns @6"},
      {"Table1[x'[y]", "Struct(Table1[x'[y])"},
      {"Table1 [Col]", "Struct(Table1[Col])"},
      {"Table1[#all]", "Struct(Table1[#All])"},
      {"Table1[[#Headers],[#Data]]", "Struct(Table1[[#Headers],[#Data]])"},
      {"Table1[[#This Row], Qty]", "Struct(Table1[@Qty])"},
      {"Table1[[a]x]", "error: unexpected `x` in structured reference @6"},
      {"A1[x]", "error: unexpected Struct(\"x\") @2"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.text;
  // These texts go straight to the bracket parser, since the lexer pairs brackets first and a
  // formula with unpaired ones would not get this far.
  auto direct = parser::parse_struct("T", "[a]]");
  ASSERT_EQ(direct.index(), 1u);
  EXPECT_EQ(std::get<1>(direct), "unexpected `]` in structured reference");
  auto open = parser::parse_struct("T", "[a");
  EXPECT_EQ(std::get<1>(open), "unclosed `[` in structured reference");
  auto r = parser::parse_syntax("Table1[x'[y]", false);
  // The printer escapes the bracket again, so the field itself is read to show that the stored
  // column name is unescaped.
  EXPECT_EQ(*std::get<Expr>(r).sref->first_column, "x[y");
}

// A minus sign is folded into the number, so -2 is a constant and no Neg node. Each offset is the
// end of the token that stopped the parse: in {1,A1} the word A1 covers bytes 3 and 4, so 5 is
// reported.
TEST(Parser, ArrayConstants) {
  struct Case {
    const char* text;
    bool localized;
    const char* expected;
  } cases[] = {
      {"{1,2;3,4}", false, "Array[1, 2; 3, 4]"},
      {"{1,-2}", false, "Array[1, -2]"},
      {"{1,2;3}", false, "error: array rows must have the same length @7"},
      {"{1,A1}", false, "error: array constants may only contain constants, found Word(\"A1\") @5"},
      {"{}", false, "error: array constants may only contain constants, found RBrace @2"},
      {"{1,-x}", false, "error: expected a number in array, found Word(\"x\") @5"},
      {"{1 2}", false, "error: expected `,`, `;` or `}`, found Number(2.0) @4"},
      {"{VERDADERO\\FALSO}", true, "Array[TRUE, FALSE]"},
  };
  for (const auto& c : cases) EXPECT_EQ(parsed(c.text, c.localized), c.expected) << c.text;
}

// Localized text lets a word begin with a point and a digit, which canonical text reads as a
// number: such a function name is refused, as no stored formula could keep it, while a point
// later in a name is a name's own.
TEST(Parser, AFunctionNameOfAPointAndADigitIsRefused) {
  for (const char* text : {".1()", ".1(1)", ".1a()"}) {
    // With start 0, rfind can match only at the front, so this is a starts-with test that leaves
    // the offset out.
    EXPECT_EQ(parsed(text, true).rfind("error: a function name cannot begin with a point", 0), 0u)
        << text << " -> " << parsed(text, true);
  }
  EXPECT_EQ(parsed("A.1()", true), "A.1()");
}

TEST(Parser, LimitsAndPositions) {
  EXPECT_EQ(parsed("=1+"), "error: unexpected end of formula @0");
  EXPECT_EQ(parsed("=1 2"), "error: unexpected Number(2.0) @2");
  EXPECT_EQ(parsed("(1"), "error: expected `)`, found end of formula @2");
  EXPECT_EQ(parsed("f(1 2)"), "error: expected `,` or `)`, found Number(2.0) @5");

  std::string long_text(8193, '1');
  EXPECT_EQ(parsed("=" + long_text), "error: formula is longer than 8192 characters @0");
  // One digit less gives exactly 8192 characters, the longest text allowed.
  EXPECT_EQ(parsed(long_text.substr(1)).rfind("error", 0), std::string::npos);
  // More than 8192 bytes but not more than 8192 characters is accepted.
  std::string wide = "\"";
  // 5000 letters of two bytes and two quotes make 10002 bytes but 5002 characters.
  for (int i = 0; i < 5000; ++i) wide += "\xC3\xA9";
  wide += "\"";
  EXPECT_EQ(parsed(wide).rfind("error", 0), std::string::npos);

  EXPECT_EQ(parsed(std::string(256, '(') + "1" + std::string(256, ')')),
            "error: formula is nested too deeply @256");
  EXPECT_EQ(parsed(std::string(200, '(') + "1" + std::string(200, ')')).rfind("error", 0),
            std::string::npos);
  // The sum makes a tree 1000 levels deep on its left side, yet such a chain does not use up the
  // nesting limit as parentheses and signs do.
  std::string sum = "1";
  for (int i = 0; i < 1000; ++i) sum += "+1";
  EXPECT_EQ(parsed(sum).rfind("error", 0), std::string::npos);

  // There is one argument more than there are commas, even if all are empty: 254 commas give 255,
  // the most allowed. Offset 258 is 2 for "f(" plus 255 commas plus the closing parenthesis, so it
  // stays the same with +1 behind it.
  std::string args255 = "f(" + std::string(254, ',') + ")";
  std::string args256 = "f(" + std::string(255, ',') + ")";
  EXPECT_EQ(parsed(args255).rfind("error", 0), std::string::npos);
  EXPECT_EQ(parsed(args256), "error: too many arguments @258");
  EXPECT_EQ(parsed("f(" + std::string(255, ',') + ")+1"), "error: too many arguments @258");
  EXPECT_EQ(parsed(std::string(300, '-') + "1"), "error: formula is nested too deeply @256");
}

TEST(Parser, FunctionNamesAndEquality) {
  auto a = std::get<Expr>(parser::parse_syntax("SUM(A1)", false));
  auto b = std::get<Expr>(parser::parse_syntax("sum(A1)", false));
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(Expr::make_text("a") == Expr::make_text("A"));
  // NaN differs from itself, so a tree that holds one does not equal its own copy.
  Expr nan = Expr::make_number(std::nan(""));
  Expr copy = nan;
  EXPECT_FALSE(nan == copy);
  EXPECT_TRUE(Expr::make_number(0.0) == Expr::make_number(-0.0));
  // Parentheses are a node of their own, so (1) and 1 are different trees.
  auto paren = std::get<Expr>(parser::parse_syntax("(1)", false));
  EXPECT_FALSE(paren == Expr::make_number(1));
}

}  // namespace
