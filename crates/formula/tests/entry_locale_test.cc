/*
 * Checks that formulas typed in Spanish become canonical text and that canonical trees print back
 * in Spanish. Both helpers turn a failure into an "error: " string, so one string comparison
 * covers success and failure. The workbook passed along matters because its defined names decide
 * which words may be translated.
 */
#include <gtest/gtest.h>

#include <cellwright_model/workbook.h>

#include "cellwright_formula/input.h"
#include "cellwright_formula/printer.h"

namespace entry_locale_test {

using namespace cellwright_formula;
using input::FormulaLocale;

std::string read_es(std::string_view text, const cellwright_model::workbook::Workbook& wb) {
  auto r = input::parse_input(text, FormulaLocale::Spanish, wb, 0);
  if (auto* e = std::get_if<parser::ParseError>(&r)) return "error: " + e->message;
  return printer::print(std::get<ast::Expr>(r));
}

std::string show_es(std::string_view canonical, const cellwright_model::workbook::Workbook& wb) {
  // Throws std::bad_variant_access if the canonical text does not parse, so callers must pass
  // valid text.
  auto tree = std::get<ast::Expr>(parser::parse_syntax(canonical, false));
  auto r = input::print_input(tree, FormulaLocale::Spanish, wb, 0);
  if (auto* e = std::get_if<parser::ParseError>(&r)) return "error: " + e->message;
  return std::get<std::string>(r);
}

TEST(LocaleNames, TableLookups) {
  EXPECT_EQ(input::function_name(FormulaLocale::Spanish, "sum"), "SUMA");
  EXPECT_EQ(input::function_name(FormulaLocale::Spanish, "Sum"), "SUMA");
  EXPECT_EQ(input::function_name(FormulaLocale::Spanish, "MAX"), "MAX");
  EXPECT_EQ(input::canonical_name(FormulaLocale::Spanish, "buscarv"), "VLOOKUP");
  EXPECT_EQ(input::function_name(FormulaLocale::Canonical, "sum"), "sum");
  EXPECT_EQ(input::canonical_name(FormulaLocale::Canonical, "SUMA"), "SUMA");
  EXPECT_EQ(input::boolean_alias("verdadero"), true);
  // An empty optional is not equal to false, so this also proves that the word was found.
  EXPECT_EQ(input::boolean_alias("Falso"), false);
  EXPECT_EQ(input::boolean_alias("TRUE"), std::nullopt);
}

TEST(EntryLocale, ReadsAndPrintsSpanish) {
  cellwright_model::workbook::Workbook wb;
  EXPECT_EQ(read_es("=SI(VERDADERO;SUMA(1,5;2);0)", wb), "IF(TRUE,SUM(1.5,2),0)");
  EXPECT_EQ(show_es("IF(TRUE,SUM(1.5,2),0)", wb), "SI(VERDADERO;SUMA(1,5;2);0)");
  EXPECT_EQ(read_es("suma(1;2)", wb), "SUM(1,2)");
  EXPECT_EQ(read_es("SUM(1;2)", wb), "SUM(1,2)");
  EXPECT_EQ(read_es("LET(x;1;SI(x;2;3))", wb), "LET(x,1,IF(x,2,3))");
  // The bound name si hides the function SI inside LET, whatever the case, so SI is not turned
  // into IF. The scope ends with the call: in LET(si;1;si)+SI(1;2;3) the SI after LET becomes IF.
  EXPECT_EQ(read_es("LET(si;1;SI(si;2;3))", wb), "LET(si,1,SI(si,2,3))");
  EXPECT_EQ(read_es("LAMBDA(si;SI(si;1;2))", wb), "LAMBDA(si,SI(si,1,2))");
  EXPECT_EQ(read_es("LET(si;1;si)+SI(1;2;3)", wb), "LET(si,1,si)+IF(1,2,3)");
  EXPECT_EQ(show_es("{1,2;3,4}", wb), "{1\\2;3\\4}");
  EXPECT_EQ(show_es("\"a,b\"&1234.5", wb), "\"a,b\"&1234,5");
  EXPECT_EQ(show_es("{TRUE,1}", wb), "{VERDADERO\\1}");
}

TEST(EntryLocale, DefinedNamesAreNeverTranslated) {
  cellwright_model::workbook::Workbook wb;
  wb.names.push_back({"SI", std::nullopt, "1", "", false});
  wb.names.push_back({"FALSO", std::nullopt, "0", "", false});
  EXPECT_EQ(read_es("SI(1;2;3)", wb), "SI(1,2,3)");
  // Printing SI here would read back as the workbook's own name, so IF keeps its canonical
  // spelling.
  EXPECT_EQ(show_es("IF(1,2,3)", wb), "IF(1;2;3)");
  EXPECT_EQ(show_es("FALSE", wb), "FALSE");
}

TEST(EntryLocale, DepthLimit) {
  cellwright_model::workbook::Workbook wb;
  auto nest = [](std::size_t levels) {
    ast::Expr e = ast::Expr::make_number(1);
    for (std::size_t i = 0; i < levels; ++i) e = ast::Expr::make_paren(std::move(e));
    return e;
  };
  for (auto locale : {FormulaLocale::Canonical, FormulaLocale::Spanish}) {
    // 257 parentheses around a number fail and 256 pass. The tree is built in code, so the
    // printer's own limit is tested, not the parser's.
    auto deep = input::print_input(nest(257), locale, wb, 0);
    ASSERT_TRUE(std::holds_alternative<parser::ParseError>(deep));
    EXPECT_EQ(std::get<parser::ParseError>(deep).message, "formula is nested too deeply");
    EXPECT_TRUE(std::holds_alternative<std::string>(input::print_input(nest(256), locale, wb, 0)));
  }
}

}  // namespace
