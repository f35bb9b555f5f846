/*
 * Checks the workbook model through its public calls: defaults, sheet naming, lookups of sheets,
 * names and tables, object ids, and the spelling of calls to LAMBDA names. Workbooks hold their
 * sheets through shared pointers, so a copied workbook shares its sheets until sheet_mut or
 * apply_name_call_case has to change one, and two tests compare pointers to prove that. Lookups
 * ignore ASCII letter case and report a miss as a null pointer or an empty optional. The last two
 * tests install a fake formula syntax before they create any formula.
 */
#include "cellwright_model/workbook.h"

#include <gtest/gtest.h>

#include "fake_syntax.h"
#include "plv_base/ascii.h"
#include "plv_base/result.h"

namespace cellwright_model::workbook {
namespace workbook_test {

using cell::Cell;
using cell::Formula;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;

// Clears the sheet a new workbook starts with, so sheet indices follow `names` from 0 and an empty
// list gives a workbook with no sheets at all.
Workbook with_sheets(std::initializer_list<const char*> names) {
  Workbook wb;
  wb.sheets.clear();
  for (const char* n : names) wb.sheets.push_back(std::make_shared<sheet::Sheet>(n));
  return wb;
}

TEST(Workbook, NewWorkbook) {
  const Workbook wb;
  ASSERT_EQ(wb.sheets.size(), 1u);
  EXPECT_EQ(wb.sheets[0]->name, "Sheet1");
  EXPECT_EQ(wb.active_sheet, 0u);
  EXPECT_EQ(wb.calc.mode, CalcMode::Automatic);
  EXPECT_EQ(wb.calc.max_iterations, 100u);
  EXPECT_EQ(wb.calc.max_change, 0.001);
  EXPECT_FALSE(wb.calc.iterative);
  EXPECT_EQ(wb.styles.size(), 1u);
  EXPECT_EQ(wb.theme.name, "Wright");
  EXPECT_EQ(wb.date_system, cellwright_core::date::DateSystem::D1900);
  EXPECT_FALSE(wb.structure_password.has_value());
  EXPECT_EQ(calc_mode_name(CalcMode::AutomaticExceptTables), "AutomaticExceptTables");
  EXPECT_EQ(parse_calc_mode("Manual"), CalcMode::Manual);
  // Parsing a mode is exact in letter case, unlike the lookups of sheets and names below.
  EXPECT_EQ(parse_calc_mode("manual"), std::nullopt);
}

TEST(Workbook, SheetMutCopiesOnlyASharedSheet) {
  Workbook a = with_sheets({"One", "Two"});
  a.sheet_mut(0)->set_value(0, 0, Value::number(1));
  // Rows are grouped in bands of 64, so row 200 lies in band 200 >> 6 = 3 and row 0 in band 0. A
  // later write to row 0 must therefore leave this row's band shared.
  a.sheet_mut(0)->set_value(200, 0, Value::number(2));
  // A borrowed pointer: `a` keeps the sheet alive, and the address serves as its identity in the
  // checks below.
  const sheet::Sheet* own = a.sheets[0].get();
  EXPECT_EQ(a.sheet_mut(0), own);  // held alone: changed in place

  Workbook b = a;
  EXPECT_EQ(b.sheets[0], a.sheets[0]);
  // Both workbooks now hold sheet 0, so asking to change it through `b` first gives `b` its own
  // copy. Pointers taken earlier still refer to the sheet of `a`.
  sheet::Sheet* copy = b.sheet_mut(0);
  EXPECT_NE(copy, own);
  copy->set_value(0, 0, Value::number(9));
  copy->name = "Renamed";
  EXPECT_EQ(a.sheets[0]->value(0, 0), Value::number(1));
  EXPECT_EQ(a.sheets[0]->name, "One");
  EXPECT_EQ(b.sheets[1], a.sheets[1]);                             // the other sheet stays shared
  EXPECT_EQ(copy->cells.band(200 >> 6), own->cells.band(200 >> 6));  // and so do untouched bands
  // Index 2 is one past the last sheet; the answer is null, so callers with an unchecked index
  // must test it.
  EXPECT_EQ(b.sheet_mut(2), nullptr);
}

TEST(Workbook, NextSheetName) {
  // The lowest free number is used, not the highest plus one: with 1 and 3 taken the result is 2.
  EXPECT_EQ(with_sheets({"Sheet1", "Sheet3"}).next_sheet_name(), "Sheet2");
  // Existing names count in any letter case, otherwise the result could clash with a name that
  // check_sheet_name treats as taken.
  EXPECT_EQ(with_sheets({"sheet1", "SHEET2"}).next_sheet_name(), "Sheet3");
  EXPECT_EQ(with_sheets({}).next_sheet_name(), "Sheet1");
}

TEST(Workbook, CheckSheetName) {
  const Workbook wb = with_sheets({"SHEET1", "Data"});
  const std::string blank = "A sheet name can't be blank.";
  const std::string too_long = "A sheet name can't be longer than 31 characters.";
  const std::string chars = "A sheet name can't contain any of these characters: : \\ / ? * [ ]";
  const std::string apostrophe = "A sheet name can't begin or end with an apostrophe.";
  const std::string reserved = "\"History\" is a reserved name.";
  const std::string taken = "That name is already taken. Try a different one.";
  std::string accented;
  // Each of these letters takes two bytes in UTF-8, so the name is 62 bytes but 31 characters
  // long. It is accepted, which shows that the limit counts characters.
  for (int i = 0; i < 31; ++i) accented += "\xC3\xA9";
  struct Case {
    std::string name;
    // Index of the sheet being renamed, which may keep its own name; without it every sheet's name
    // counts as taken.
    std::optional<std::size_t> except;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      {"", std::nullopt, blank},
      {"   ", std::nullopt, std::nullopt},
      {std::string(31, 'a'), std::nullopt, std::nullopt},
      {std::string(32, 'a'), std::nullopt, too_long},
      {accented, std::nullopt, std::nullopt},
      {accented + "e", std::nullopt, too_long},
      {"a/b", std::nullopt, chars},
      {"what?", std::nullopt, chars},
      {"[x]", std::nullopt, chars},
      {"back\\slash", std::nullopt, chars},
      {"star*", std::nullopt, chars},
      {"'quoted:", std::nullopt, chars},  // the character rule comes first
      {"'quoted", std::nullopt, apostrophe},
      {"quoted'", std::nullopt, apostrophe},
      {"it's", std::nullopt, std::nullopt},
      {"history", std::nullopt, reserved},
      {"Histories", std::nullopt, std::nullopt},
      {"Sheet1", 0, std::nullopt},  // renaming SHEET1 to another letter case of itself
      {"Sheet1", std::nullopt, taken},
      {"Sheet1", 1, taken},
      {"data", std::nullopt, taken},
      {"D\xC3\xA4ta", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const plv_base::Status got = wb.check_sheet_name(c.name, c.except);
    // The error text is read only on failure; success maps to an empty optional, so one comparison
    // covers both outcomes.
    EXPECT_EQ(got.ok() ? std::nullopt : std::optional<std::string>(got.error()), c.want) << c.name;
  }
}

TEST(Workbook, NamesCompareAsciiCaseOnly) {
  EXPECT_TRUE(plv_base::ascii::iequal("Sales", "sALES"));
  EXPECT_FALSE(plv_base::ascii::iequal("\xC3\x84", "\xC3\xA4"));  // non-ASCII letters match exactly
  EXPECT_FALSE(plv_base::ascii::iequal("Sales", "Sales "));
  const Workbook wb = with_sheets({"Alpha", "beta"});
  EXPECT_EQ(wb.sheet_index("BETA"), 1u);
  // A miss is an empty optional rather than an index, since 0 is a valid sheet.
  EXPECT_EQ(wb.sheet_index("gamma"), std::nullopt);
}

TEST(Workbook, DefinedNameScopes) {
  Workbook wb = with_sheets({"A", "B"});
  wb.names.push_back(DefinedName{"RATE", std::nullopt, "=0.1", "", false});
  // The second field is the scope: a sheet index, or empty for the whole workbook. The same name
  // may exist in both scopes, here differing only in letter case.
  wb.names.push_back(DefinedName{"Rate", 1, "=0.2", "", false});
  wb.names.push_back(DefinedName{"Only0", 0, "=1", "", false});
  // The sheet's own name wins over the workbook-wide one although it comes later in the list;
  // sheet 0 has no such name and falls back to 0.1.
  EXPECT_EQ(wb.name("rate", 1)->formula, "=0.2");
  EXPECT_EQ(wb.name("rate", 0)->formula, "=0.1");
  EXPECT_EQ(wb.name("only0", 0)->formula, "=1");
  EXPECT_EQ(wb.name("only0", 1), nullptr);  // another sheet's name is never returned
  EXPECT_EQ(wb.name("missing", 0), nullptr);
}

TEST(Workbook, TablesAndObjectIds) {
  Workbook wb = with_sheets({"A", "B", "C"});
  // Ids start at 1 when the workbook has no objects.
  EXPECT_EQ(wb.next_object_id(), 1u);
  features::Table sales;
  sales.name = "Sales";
  sales.id = 3;
  features::Table other;
  other.name = "Other";
  other.id = 2;
  wb.sheet_mut(2)->tables = {other, sales};
  wb.sheet_mut(0)->charts.emplace_back().id = 7;
  // The pair is the sheet index and the position in that sheet's tables: "Sales" was stored second
  // on sheet 2, giving (2, 1).
  EXPECT_EQ(wb.table("sales"), std::make_pair(std::size_t{2}, std::size_t{1}));
  EXPECT_EQ(wb.table("none"), std::nullopt);
  // Tables and charts draw on one id sequence across all sheets: the largest of 2, 3 and 7, plus
  // one.
  EXPECT_EQ(wb.next_object_id(), 8u);
  wb.sheet_mut(1)->slicers.emplace_back().id = 40;
  wb.sheet_mut(1)->images.emplace_back().id = 12;
  wb.sheet_mut(1)->shapes.emplace_back().id = 39;
  // Slicers, images and shapes count too, and the largest id decides rather than the one added
  // last: 40 + 1, not 39 + 1.
  EXPECT_EQ(wb.next_object_id(), 41u);
}

TEST(Workbook, LambdaNames) {
  struct Case {
    std::string formula;
    bool lambda;
  };
  // Leading "=" signs and white space are skipped in any mix, then LAMBDA must follow in any
  // letter case with "(" directly after it. A space before the bracket or a missing bracket makes
  // it an ordinary name.
  const Case cases[] = {
      {"= lambda(x, x)", true},       {"LAMBDA(x,x)", true},
      {"==\t LaMbDa(x)", true},       {"=\xE3\x80\x80LAMBDA(x)", true},  // ideographic space
      {"=LAMBDA (x)", false},         {"=SUM(1)", false},
      {"lambda", false},              {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_lambda_name(DefinedName{"F", std::nullopt, c.formula, "", false}), c.lambda) << c.formula;
  }
}

TEST(Workbook, NameCallCase) {
  const auto& syntax = testing::install_fake_syntax();
  Workbook wb;
  wb.names.push_back(DefinedName{"MyFunc", std::nullopt, "= lambda(x, x)", "", false});
  wb.names.push_back(DefinedName{"NotLambda", std::nullopt, "=SUM(1)", "", false});

  // Outer and nested calls both take the spelling of the definition. notlambda keeps its own,
  // because its definition is not a LAMBDA.
  const auto call = Formula::create("=MYFUNC(myfunc(1), notlambda(2))").cached_expr();
  const auto renamed = wb.name_call_case(call);
  EXPECT_EQ(syntax.print(*renamed), "MyFunc(MyFunc(1),notlambda(2))");
  const auto plain = Formula::create("=SUM(A1)").cached_expr();
  EXPECT_TRUE(syntax.equal(*wb.name_call_case(plain), *plain));

  Workbook none;
  // Compares the pointers, not the trees: the very same expression comes back.
  EXPECT_EQ(none.name_call_case(call), call);  // no LAMBDA names: unchanged
}

TEST(Workbook, ApplyNameCallCase) {
  testing::install_fake_syntax();
  Workbook wb = with_sheets({"A", "B"});
  wb.names.push_back(DefinedName{"MyFunc", std::nullopt, "=LAMBDA(x, x)", "", false});
  wb.names.push_back(DefinedName{"Wrap", std::nullopt, "=myfunc(1)", "", false});
  wb.names.push_back(DefinedName{"Broken", std::nullopt, "=myfunc(1", "", false});
  const auto block = RangeRef::parse("B1:B2");
  // A cell at B1 with a value, an array block and a style, to show that rewriting the formula text
  // drops none of them.
  Cell typed(Value::number(42), cell::FormulaRef::make(Formula::stored("MYFUNC(A1)", block)), 5);
  wb.sheet_mut(0)->set_cell(0, 1, typed);
  wb.sheet_mut(0)->set_cell(5, 0, Cell::with_formula(Formula::stored("myfunc(")));  // does not parse
  wb.sheet_mut(1)->set_cell(0, 0, Cell::with_formula(Formula::create("SUM(A1)")));
  // Taken before the rewrite so that both sheets are shared; this makes the pointer checks below
  // meaningful.
  const Workbook before = wb;

  wb.apply_name_call_case();
  const Cell* c = wb.sheets[0]->cells.get(0, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->formula->text(), "MyFunc(A1)");
  // The rewritten formula carries its parsed form along with the new text.
  EXPECT_NE(c->formula->cached_expr(), nullptr);
  EXPECT_EQ(c->formula->array(), block);
  EXPECT_EQ(c->value, Value::number(42));
  EXPECT_EQ(c->style, 5u);
  EXPECT_EQ(wb.sheets[0]->cells.get(5, 0)->formula->text(), "myfunc(");
  // The earlier copy still has the old formula; the untouched sheet is still shared.
  EXPECT_EQ(before.sheets[0]->cells.get(0, 1)->formula->text(), "MYFUNC(A1)");
  EXPECT_NE(wb.sheets[0], before.sheets[0]);
  // Nothing in the second sheet calls a LAMBDA name, so it must not be copied.
  EXPECT_EQ(wb.sheets[1], before.sheets[1]);
  // Definitions: rewritten without "=", unparsable ones left alone.
  EXPECT_EQ(wb.names[1].formula, "MyFunc(1)");
  EXPECT_EQ(wb.names[2].formula, "=myfunc(1");
  // This definition calls no LAMBDA name itself, so its text stays as it was, "=" included.
  EXPECT_EQ(wb.names[0].formula, "=LAMBDA(x, x)");
}

}  // namespace
}  // namespace cellwright_model::workbook
