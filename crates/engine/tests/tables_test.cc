/*
 * Checks that a table's column names follow what is typed into its header cells. The fixture
 * builds a workbook with one table and a formula that names a column; the tests then edit header
 * cells and read back the column name, the cell's value and the formula's text.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace tables_test {

using namespace cellwright_engine;
using cellwright_core::addr::RangeRef;
using engine_fixture::Book;
using engine_fixture::Json;
using engine_fixture::ok;

struct Headers : Book {
  void SetUp() override {
    Book::SetUp();
    ok(s, "range.setValues", R"({"range":"A1","values":[["Sales","Cost"],[1,2],[3,4]]})");
    // The table is put into a copy of the workbook, which then replaces the document's own.
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
    cellwright_model::features::Table t;
    t.id = 1;
    t.name = "T";
    t.range = *RangeRef::parse("A1:B3");
    t.header_row = true;
    t.columns = {"Sales", "Cost"};
    wb->sheet_mut(0)->tables.push_back(t);
    doc().workbook = wb;
    // The swap bypasses the commands, so the calculation state is rebuilt by hand. D1 is set
    // afterwards because its formula needs table T to exist.
    doc().calc.rebuild(*wb);
    set("D1", "=SUM(T[Sales])");
  }
  // Looks the table up again on each call, so it reflects the workbook as the last edit left it.
  const cellwright_model::features::Table& table() { return sheet().tables[0]; }
};

TEST_F(Headers, RenamedHeaderRenamesTheColumnAndItsReferences) {
  // The Sales column holds 1 and 3, hence 4.
  ASSERT_EQ(value("D1"), 4);
  set("A1", "Revenue");
  EXPECT_EQ(table().columns[0].name, "Revenue");
  EXPECT_EQ(sheet().cells.get(0, 3)->formula->text(), "SUM(T[Revenue])");
  EXPECT_EQ(value("D1"), 4);
}

TEST_F(Headers, BlankAndClashingHeadersGetGeneratedNames) {
  set("B1", "");
  EXPECT_EQ(table().columns[1].name, "Column2");
  EXPECT_EQ(value("B1"), "Column2");
  set("B1", "sales");
  // "sales" clashes with "Sales" in the first column when case is ignored, so it gets the suffix
  // 2, and the cell is rewritten to match.
  EXPECT_EQ(table().columns[1].name, "sales2");
  EXPECT_EQ(value("B1"), "sales2");
  // A change of letter case only renames the column; references keep working.
  set("A1", "SALES");
  EXPECT_EQ(table().columns[0].name, "SALES");
}

// A formula typed into a header becomes the text it shows, as formatted in that cell, and the
// column takes that name; references that used the old name follow it.
TEST_F(Headers, AHeaderFormulaBecomesTheTextItShows) {
  set("F1", "Q");
  set("F2", "0.25");
  struct Case {
    const char* input;
    const char* name;
  };
  const Case cases[] = {
      {"=\"Net \"&F1", "Net Q"},
      {"=1+1", "2"},
      {"=F2", "0.25"},
      {"=UPPER(\"gross\")", "GROSS"},
  };
  // The cases build on one another: each renames the column from the name the previous case left,
  // so D1's reference has to follow four times.
  for (const Case& c : cases) {
    set("A1", c.input);
    EXPECT_EQ(table().columns[0].name, c.name) << c.input;
    EXPECT_EQ(value("A1"), c.name) << c.input;
    EXPECT_FALSE(sheet().cells.get(0, 0)->formula) << c.input;
    EXPECT_EQ(sheet().cells.get(0, 3)->formula->text(), "SUM(T[" + std::string(c.name) + "])")
        << c.input;
    EXPECT_EQ(value("D1"), 4) << c.input;
  }
  ok(s, "home.numberFormat", R"({"range":"B1","code":"0%"})");
  set("B1", "=F2");
  // The same 0.25 that gave "0.25" in A1 gives "25%" here, because B1 now has a percent format.
  EXPECT_EQ(table().columns[1].name, "25%");
}

}  // namespace tables_test
