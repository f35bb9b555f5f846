#include "cellwright_formula/printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cellwright_formula/parser.h"

namespace printer_test {

using namespace cellwright_formula;
using ast::Expr;

Expr parse(std::string_view text) {
  auto r = parser::parse_syntax(text, false);
  EXPECT_TRUE(std::holds_alternative<Expr>(r)) << text;
  if (auto* e = std::get_if<parser::ParseError>(&r)) ADD_FAILURE() << e->message;
  return std::holds_alternative<Expr>(r) ? std::get<Expr>(std::move(r)) : Expr::make_missing();
}

TEST(Printer, RoundTripsParsedFormulas) {
  const char* cases[] = {
      "1+2*3",
      "(1+2)*3",
      "-(-A1)",
      "IF(A1,,2)",
      "SUM((A1,B1))",
      "A1 B1",
      "A1:A1",
      "$B$3+B$3+$B3",
      "Sheet1!A1:B2",
      "'My Sheet'!A1",
      "Jan:Mar!A1",
      "'Jan:Mar 2'!A1",
      "'My Sheet'!Rate",
      "A1:.C9",
      "A1.:.C9",
      "A:.C",
      "1.:5",
      "A1#",
      "@A1:B2",
      "5%%",
      "{1,2;3,4}",
      "\"a\"\"b\"",
      "LAMBDA(x,x+1)(2)",
      "A1.:.INDEX(B:B,9)",
      "Table1[[#Headers],[#Data]]",
      "Table1[[Jan]:[Mar]]",
      "[@[Unit Price]]",
      "_xludf.MYFUNC(1)",
      "#REF!+1",
      "$A:$C",
      "$3:$3",
      "TRUE=FALSE",
      "1=2=3",
      "Sheet1!Name",
  };
  for (const char* c : cases) EXPECT_EQ(printer::print(parse(c)), c) << c;
}

TEST(Printer, NumbersAndTexts) {
  EXPECT_EQ(printer::print(Expr::make_number(1.0 / 3)), "0.333333333333333");
  EXPECT_EQ(printer::print(Expr::make_number(1e20)), "1E+20");
  EXPECT_EQ(printer::print(Expr::make_number(-0.0)), "0");
  EXPECT_EQ(printer::print(Expr::make_text("a\"b")), "\"a\"\"b\"");
}

// The exact form differs from the General form only where those 15 digits would read back as
// another double, and then reads back as the number itself; the quick test of that agrees
// with printing and reading back, over short decimals, whole numbers and arbitrary bits.
TEST(Printer, ExactNumbersReadBackAsThemselves) {
  std::vector<double> xs = {0.1,
                            0.30000000000000004,
                            1234567890123456.0,
                            1e15,
                            1e15 + 1,
                            123456789012345.0,
                            2.5e-9,
                            5e-324,
                            1.7976931348623157e308,
                            0.1 + 0.7,
                            1.0 / 3,
                            1e-10,
                            99999999999999.99,
                            4.35};
  std::uint64_t bits = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 20000; ++i) {
    bits = bits * 6364136223846793005u + 1442695040888963407u;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) xs.push_back(std::fabs(x));
    xs.push_back(static_cast<double>(bits % 100000007) /
                 std::pow(10.0, static_cast<int>(bits % 13)));
    xs.push_back(static_cast<double>(bits >> 11) * (i % 2 ? 1.0 : 0.001));
  }
  for (double x : xs) {
    const std::string general = printer::print(Expr::make_number(x));
    const bool reads_back = std::strtod(general.c_str(), nullptr) == x;
    ASSERT_EQ(printer::number_prints_exactly(x), reads_back) << general;
    const std::string exact = printer::print_exact_numbers(Expr::make_number(x));
    ASSERT_EQ(std::strtod(exact.c_str(), nullptr), x) << exact;
    if (reads_back) {
      ASSERT_EQ(exact, general);
    }
  }
  EXPECT_EQ(printer::print_exact_numbers(parse("A1*0.30000000000000004+{1,0.1}")),
            "A1*0.30000000000000004+{1,0.1}");
}

TEST(Printer, R1C1FromABase) {
  struct Case {
    const char* formula;
    std::uint32_t row, col;
    const char* expected;
  } cases[] = {
      {"B3", 2, 1, "RC"},    {"$B$3", 9, 9, "R3C2"},     {"A1", 2, 1, "R[-2]C[-1]"},
      {"A:A", 0, 0, "C"},    {"B:D", 0, 0, "C[1]:C[3]"}, {"1:3", 1, 0, "R[-1]:R[1]"},
      {"2:2", 0, 0, "R[1]"}, {"$2:$2", 0, 0, "R2"},
  };
  for (const auto& c : cases) {
    std::string out;
    printer::write_expr(out, parse(c.formula), printer::Base{c.row, c.col});
    EXPECT_EQ(out, c.expected) << c.formula;
  }
}

TEST(Printer, SheetNameQuoting) {
  for (const char* bare :
       {"Sales", "Sales.2024", "Ventas_A\xC3\xB1o", "R1C1", "XFE1", "A0", ".x"}) {
    EXPECT_FALSE(printer::needs_quotes(bare)) << bare;
  }
  for (const char* quoted : {"2024", "Q1 2024", "A1", "xfd9", "true", "Bob's", "", ".5", ".5x"}) {
    EXPECT_TRUE(printer::needs_quotes(quoted)) << quoted;
  }
  EXPECT_EQ(printer::quote_sheet("Bob's"), "'Bob''s'");
  EXPECT_EQ(printer::quote_sheet("My Sheet"), "'My Sheet'");
}

TEST(Printer, StructuredReferences) {
  auto make = [](std::string table, std::vector<ast::TableSpecifier> items,
                 std::optional<std::string> c1, std::optional<std::string> c2 = std::nullopt) {
    ast::StructRef s;
    s.table = std::move(table);
    s.specifiers = std::move(items);
    s.first_column = std::move(c1);
    s.last_column = std::move(c2);
    return s;
  };
  using TS = ast::TableSpecifier;
  EXPECT_EQ(printer::write_struct_ref(make("Table1", {}, std::nullopt), true), "Table1[]");
  EXPECT_EQ(printer::write_struct_ref(make("Table1", {TS::All}, std::nullopt), true),
            "Table1[#All]");
  EXPECT_EQ(printer::write_struct_ref(make("Table1", {}, "Qty"), true), "Table1[Qty]");
  EXPECT_EQ(printer::write_struct_ref(make("Table1", {}, " Qty "), true), "Table1[[ Qty ]]");
  EXPECT_EQ(printer::write_struct_ref(make("Table1", {}, "A#B"), true), "Table1[A'#B]");
  EXPECT_EQ(printer::write_struct_ref(make("Table1", {TS::ThisRow}, "Qty"), false),
            "Table1[[#This Row],[Qty]]");
  EXPECT_EQ(printer::write_struct_ref(make("", {TS::ThisRow}, "Qty"), true), "[@Qty]");
  EXPECT_EQ(printer::write_struct_ref(make("", {TS::ThisRow}, std::nullopt), true), "[@]");
  EXPECT_EQ(printer::write_struct_ref(make("T", {TS::Totals}, "Sales"), true),
            "T[[#Totals],[Sales]]");
  EXPECT_EQ(printer::write_struct_ref(make("T", {TS::ThisRow}, "Jan", "Mar"), true),
            "T[[#This Row],[Jan]:[Mar]]");
}

TEST(Printer, TrimAndSpillForms) {
  Expr cell = parse("C3");
  EXPECT_EQ(printer::print(Expr::make_unary({ast::UnOpKind::Trim, ast::TrimKind::Trailing}, cell)),
            "TRIMRANGE(C3,2,2)");
  EXPECT_EQ(printer::print(Expr::make_unary({ast::UnOpKind::Trim, ast::TrimKind::All},
                                            Expr::make_name("Data"))),
            "TRIMRANGE(Data,3,3)");
  EXPECT_EQ(printer::print(Expr::make_unary({ast::UnOpKind::Spill, ast::TrimKind::Leading},
                                            Expr::make_error(ast::CellError::Ref))),
            "#REF!");
  EXPECT_EQ(printer::print(Expr::make_unary({ast::UnOpKind::Trim, ast::TrimKind::All},
                                            Expr::make_error(ast::CellError::Ref))),
            "#REF!");
  // Texts whose operands would run together when printed without their
  // spaces (a name ending in "." before ".:", two numbers around ":", a
  // number before a trim operator, which would take its dot).
  for (std::string_view text :
       {"my.\t.:B5", "x. .:.B5", "my.:B5", "9:\n9", "2.:\t3", "1: $4", "9:9", "A1:9", "55.:2.:2",
        "9 .:9", "9 :.9", "9 .:.9", "1:2.:3", "1:2 :.3", "H:\n.X", "H. :X", "x. : .y", "A1.: .X",
        "x. :.y", "A1:. .B", "Sz .:ij", "Sz .:.ij", "A1.:B5", "JJ55:J5:\ni5A!iA:Z", "A1:Data!B2",
        // Words beginning with ".", which may be taken for a trim's dot.
        "..9:.2:9:.", "..z!0.:.90", ". .:.6  :.6", "x.0:.3: .6",
        // Numbers beside trailing trims, which may become row ranges.
        "2:.5:.5", "A:.1: .6", "x.:.3: 16", ".6 :.6  :.6", "9.:A[x]",
        // R1C1-looking words with sheets and range colons.
        "R2222C$=R222.:C!Q:CzQ", "R022\r.:C!R02", "J:\nA!i", "J:\nix!iA:.R",
        // Structured references without a table, and odd column names.
        "[[]]", "[[@]]", "[[@ ce]]", "[@[\ni]]", "Y[\n@[\t\n]]", "[[#This Row],[]]", "9:[]&[[]]",
        "T[[]:[x]]",
        // Function names that normalising would change again.
        "_xlfn.(0)", "_xlfn.( )", "_xlfn._xlfn.single(1)", "_xlws._xlws.x()", "_xlfn.1(2)",
        "_xlfn._xludf.x(1)", "_xlfn..5(1)",
        // Names read from their "_xleta." form.
        "_xleta.a1", "_xleta.1", "_xleta.true", "SUM(_xleta.)", "A:_xleta.b", "A1:_xleta.b2",
        "-_xleta.a:b", "_xleta.$5:2",
        // Sheets whose names begin like a number.
        "'.5'!A1", "'.5'!x", "'x:.5'!A1",
        // Trims whose right side cannot follow the trim's dot.
        "_xlfn._TRO_TRAILING(A1:(B1))", "_xlfn._TRO_ALL(x:#REF!)",
        "_xlfn._TRO_TRAILING(x:'a b'!A1)", "_xlfn._TRO_ALL(A1:-B1)",
        // A name after a sheet whose word is a number, which reads as a name
        // only before a range, after a trim that cannot take a quoted sheet.
        "(A):.zC9!0.:.0", "90.:.zC9!0.:.0", "(A):.zC9!07:.0",
        // Implicit intersections the SINGLE function gave over any operand.
        "SINGLE(1+2)", "SINGLE(A1%)", "SINGLE(x.:y)", "SINGLE(-x)%", "SINGLE(-x):y",
        "(SINGLE(-x),y)", "SINGLE(A):B", "SINGLE(SINGLE(-x)) y"}) {
    const std::string printed = printer::print(parse(text));
    EXPECT_TRUE(parse(printed) == parse(text)) << text << " printed as " << printed;
    EXPECT_EQ(printer::print(parse(printed)), printed);
  }
  // The gaps and prefixes go only where they are needed.
  struct Written {
    const char* formula;
    const char* printed;
  } written[] = {
      {"9:\n9", "9: 9"},
      {"x. : .y", "x. : .y"},
      {"[[]]", "[[]]"},
      {"[@[\ni]]", "[@[\ni]]"},
      {"_xlfn._xlfn.single(1)", "_xlfn._XLFN.SINGLE(1)"},
      {"_xlfn.(0)", "_xlfn.(0)"},
      {"_xleta.a1+1", "_xleta.A1+1"},
      {"A1:_xleta.b2", "A1:_xleta.B2"},
      {"'.5'!A1", "'.5'!A1"},
      {"_xlfn._TRO_TRAILING(A1:(B1))", "_xlfn._TRO_TRAILING(A1:(B1))"},
      {"(A):.zC9!A1", "_xlfn._TRO_TRAILING((A):'zC9'!A1)"},
      {"(A):.zC9!0.:.0", "(A):.zC9!0.:.0"},
      {"A1:INDEX(B:B,9)", "A1:INDEX(B:B,9)"},
      {"x:.$A$1", "x:.$A$1"},
      {"SINGLE(1+2)", "SINGLE(1+2)"},
      {"SINGLE(A1:B2)", "@A1:B2"},
      {"@-1%", "@-1%"},
  };
  for (const auto& w : written) EXPECT_EQ(printer::print(parse(w.formula)), w.printed) << w.formula;
}

TEST(Printer, ReadsBackAsNamesTheFormsWrittenOnPurpose) {
  // Trees whose printed text reads back as another tree by design.
  struct Case {
    const char* formula;
    const char* reads_back_as;
  } cases[] = {
      {"_xlfn._TRO_ALL(C3)", "TRIMRANGE(C3,3,3)"},
      {"_xlfn._TRO_LEADING(Data)", "TRIMRANGE(Data,1,1)"},
      {"_xlfn._TRO_TRAILING(#REF!)", "#REF!"},
      {"_xlfn._TRO_ALL(A1#)+1", "TRIMRANGE(A1#,3,3)+1"},
      {"0.1234567890123456", "0.123456789012346"},
      {"{1,-2.00000000000000001}", "{1,-2}"},
      {"A1:B2+_xlfn._TRO_ALL(A1:B2)", "A1:B2+A1.:.B2"},
  };
  for (const auto& c : cases) {
    const Expr tree = parse(c.formula);
    EXPECT_TRUE(printer::reads_back_as(tree) == parse(c.reads_back_as)) << c.formula;
    EXPECT_TRUE(parse(printer::print(tree)) == printer::reads_back_as(tree)) << c.formula;
  }
  // A spilled reference moved off the sheet prints as the error alone, and a
  // trim around it stays the TRIMRANGE call of that error.
  Expr spill = Expr::make_unary({ast::UnOpKind::Spill, ast::TrimKind::Leading},
                                Expr::make_error(ast::CellError::Ref));
  EXPECT_TRUE(printer::reads_back_as(spill) == parse("#REF!"));
  Expr trimmed = Expr::make_unary({ast::UnOpKind::Trim, ast::TrimKind::All}, spill);
  EXPECT_EQ(printer::print(trimmed), "TRIMRANGE(#REF!,3,3)");
  EXPECT_TRUE(printer::reads_back_as(trimmed) == parse("TRIMRANGE(#REF!,3,3)"));
  // A number that rounds to a whole one beside a range operator keeps the
  // two ends apart in the rounded text too.
  for (std::string_view text :
       {"_xleta.$5:2.999999999999999", "0.9999999999999999:5", "x:.1.9999999999999999"}) {
    const Expr tree = parse(text);
    EXPECT_TRUE(parse(printer::print(tree)) == printer::reads_back_as(tree))
        << printer::print(tree);
  }
}

TEST(Printer, LongChainsNeedNoDeepStack) {
  std::string text = "A1";
  for (int i = 2; i <= 1500; ++i) text += "+A" + std::to_string(i);
  EXPECT_EQ(printer::print(parse(text)), text);
  // A tree built by code may be deeper than anything the parser accepts.
  Expr chain = Expr::make_number(1);
  for (int i = 0; i < 5000; ++i)
    chain = Expr::make_binary(ast::BinOp::Add, std::move(chain), Expr::make_number(1));
  std::string printed = printer::print(chain);
  EXPECT_EQ(printed.size(), 1 + 5000 * 2u);
  // Trims that keep their file form nest without writing their sides again
  // at every level.
  std::string nested = "y";
  for (int i = 0; i < 60; ++i) nested = "_xlfn._TRO_TRAILING(x:(" + nested + "))";
  EXPECT_EQ(printer::print(parse(nested)), nested);
}

TEST(Ast, TraversalOrderAndRanges) {
  Expr e = parse("SUM(A1,ABS(B1))");
  auto refs = e.references();
  ASSERT_EQ(refs.size(), 2u);
  EXPECT_EQ(refs[0]->range().start.col, 0u);
  EXPECT_EQ(refs[1]->range().start.col, 1u);
  auto fns = e.functions();
  ASSERT_EQ(fns.size(), 2u);
  EXPECT_EQ(*fns[0], "SUM");
  EXPECT_EQ(*fns[1], "ABS");
  EXPECT_EQ(*parse("LAMBDA(x,x+1)(2)").functions().at(0), "LAMBDA");
  EXPECT_TRUE(parse("1+2").references().empty());

  std::vector<std::string> order;
  Expr mapped = Expr::map(parse("1+2"), [&](Expr n) {
    order.push_back(n.kind == ast::Kind::Binary ? "bin" : printer::print(n));
    return n;
  });
  EXPECT_EQ(order, (std::vector<std::string>{"1", "2", "bin"}));
  EXPECT_TRUE(mapped == parse("1+2"));

  using cellwright_core::addr::CellRef;
  EXPECT_EQ(parse("B5:A1").ref->range(),
            cellwright_core::addr::RangeRef(CellRef(0, 0), CellRef(4, 1)));
  EXPECT_EQ(parse("5:3").ref->range(),
            cellwright_core::addr::RangeRef(CellRef(2, 0), CellRef(4, 16383)));
  EXPECT_EQ(parse("C:A").ref->range(),
            cellwright_core::addr::RangeRef(CellRef(0, 0), CellRef(1048575, 2)));
}

}  // namespace printer_test
