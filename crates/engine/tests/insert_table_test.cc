// Tables through the command table: inserting over blocks and selections, column and table
// names, style options, renames that follow into formulas, the total row, conversion back to
// a range and resizing, each with its undo.

#include <gtest/gtest.h>

#include <string>

#include "cellwright_engine/tables.h"
#include "cmd/insert/insert.h"
#include "engine_fixture.h"

namespace insert_table_test {

using cellwright_core::addr::RangeRef;
using cellwright_model::features::Table;
using cellwright_model::features::TotalsFn;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
namespace insert = cellwright_engine::cmd::insert;

// The helpers work on the session `s` and the current workbook that the fixture supplies. Commands
// run by name with JSON parameters, and the results are then read straight from the model, so a
// wrong reply and a wrong workbook show up separately.
struct Tables : Book {
  // The reference points into the sheet as it is now. Fetch it again after a command or an undo; a
  // test that needs the old table afterwards copies it, as the conversion test does.
  const Table& table(std::size_t i = 0) { return sheet().tables.at(i); }
  // Row and column count from zero, so `formula(4, 2)` reads C5. The text comes without its
  // leading `=`, and both a missing cell and a cell with a plain value give an empty string.
  std::string formula(std::uint32_t row, std::uint32_t col, std::size_t si = 0) {
    const auto* c = sheet(si).cells.get(row, col);
    return c && c->formula ? c->formula->text() : std::string();
  }
  // Without an active cell the key is left out of the request altogether, which leaves the choice
  // to the command.
  void select(std::string_view range, std::string_view active = "") {
    Json p = {{"range", std::string(range)}};
    if (!active.empty()) p["active"] = std::string(active);
    ok(s, "selection.set", p.dump());
  }
  // Fills A1:C4 with one header row and three records. Later numbers rest on these: Units add up
  // to 6 with a mean of 2, and Amount adds up to 60.
  void sales() {
    ok(s, "range.setValues",
       R"({"range":"A1","values":[["Region","Units","Amount"],["N",1,10],["S",2,20],["E",3,30]]})");
  }
};

TEST_F(Tables, OneSelectedCellTakesTheCurrentRegionAndALargerSelectionItself) {
  sales();
  // B3 lies inside the filled block, so the command has to grow it in all four directions to reach
  // A1:C4.
  select("B3");
  // The whole reply is compared, so an additional key in it would fail here too.
  EXPECT_EQ(ok(s, "insert.table"), (Json{{"table", "Table1"}, {"range", "A1:C4"}}));
  const Table& t = table();
  EXPECT_TRUE(t.header_row);
  EXPECT_TRUE(t.banded_rows);
  EXPECT_TRUE(t.filter_button);
  EXPECT_FALSE(t.totals_row || t.banded_cols || t.first_col || t.last_col);
  EXPECT_EQ(t.style, "TableStyleMedium2");
  ASSERT_EQ(t.columns.size(), 3u);
  EXPECT_EQ(t.columns[2].name, "Amount");
  // The table has to go before the second insert, because a new table over A1:B2 would overlap it
  // and be refused.
  ok(s, "edit.undo");
  EXPECT_TRUE(sheet().tables.empty());

  // Two rows by two columns are taken as they stand, although the data around them reaches C4.
  select("A1:B2");
  EXPECT_EQ(ok(s, "insert.table")["range"], "A1:B2");
}

// A table holds no merged cells: a list under a merged title, taken whole from one of its cells,
// becomes a table with the title unmerged; a merged cell reaching into the range from outside is
// unmerged too, one beside it stays, and undo merges them again.
TEST_F(Tables, MergedCellsInTheRangeAreUnmerged) {
  // The title stands in row 1 directly above the real headings, so the region found from B3 takes
  // in both rows.
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["Sales"],["Region","Units","Amount"],["N",1,10],["S",2,20]]})");
  ok(s, "home.mergeCells", R"({"range":"A1:C1"})");
  // C6:D7 shares only C7 with the second table's range C7:C9, and that one cell is enough to
  // unmerge all of it. F1:G2 meets neither table.
  ok(s, "home.mergeCells", R"({"range":"C6:D7"})");
  ok(s, "home.mergeCells", R"({"range":"F1:G2"})");
  select("B3");
  // With `header` set, the first row of the region becomes the header. That is the title row, so
  // column one is called Sales and the Region row counts as data.
  EXPECT_EQ(ok(s, "insert.table", R"({"header":true})")["range"], "A1:C4");
  ok(s, "insert.table", R"({"range":"C7:C9","name":"Below","header":true})");
  std::vector<std::string> merges;
  for (const auto& m : sheet().merges) merges.push_back(m.a1());
  EXPECT_EQ(merges, std::vector<std::string>{"F1:G2"});
  EXPECT_EQ(table().columns[0].name, "Sales");
  // One undo for each insert: the first brings back C6:D7 and the second A1:C1, which with the
  // untouched F1:G2 makes three.
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().merges.size(), 3u);
}

TEST_F(Tables, ColumnNamesAreMadeUniqueAndHeaderCellsBecomeText) {
  // Names are compared without regard to case. `sales` clashes with `Sales` and becomes `sales2`
  // in its own spelling, the third becomes `Sales3`, and the blank one is named after its
  // position, `Column4`.
  ok(s, "range.setValues", R"({"range":"A1","values":[["Sales","sales","Sales",""],[1,2,3,4]]})");
  ok(s, "insert.table", R"({"range":"A1:D2","header":true})");
  std::vector<std::string> names;
  for (const auto& c : table().columns) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Sales", "sales2", "Sales3", "Column4"}));
  // The adjusted names are written back to the header cells, so cell and column name agree.
  EXPECT_EQ(value("C1"), "Sales3");
  EXPECT_EQ(value("D1"), "Column4");

  // A numeric or formula header becomes its displayed text.
  ok(s, "range.setValues", R"({"range":"F1","values":[[5,"=1+1"],[1,2]]})");
  ok(s, "insert.table", R"({"range":"F1:G2","header":true})");
  // The expected value is a JSON string; a cell still holding the number 5 would not compare
  // equal.
  EXPECT_EQ(value("F1"), "5");
  EXPECT_EQ(value("G1"), "2");
  // G1 showed 2 through `=1+1`. Once it is a header only the text is left and the formula is gone.
  EXPECT_EQ(formula(0, 6), "");
}

TEST_F(Tables, AHeaderIsGuessedFromTheFirstRow) {
  // `header` is the guess that is expected. When it is false, `table_range` is one row taller than
  // `range`, for the header row put in above the data.
  struct Case {
    const char* values;
    const char* range;
    bool header;
    const char* table_range;
  } cases[] = {
      {R"([["a","b"],[1,2]])", "A1:B2", true, "A1:B2"},
      // One number in the first row: a header row is inserted and the data moves down.
      {R"([["a",1],[1,2]])", "A1:B2", false, "A1:B3"},
      // One row never guesses a header.
      {R"([["a","b"]])", "A1:B1", false, "A1:B2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    // Each case gets its own session, so its block starts at A1 on an empty sheet with no table
    // left over from the case before.
    cellwright_engine::Session fresh;
    fresh.new_workbook();
    ok(fresh, "range.setValues", std::string(R"({"range":"A1","values":)") + c.values + "}");
    Json r = ok(fresh, "insert.table", std::string(R"({"range":")") + c.range + "\"}");
    EXPECT_EQ(r["range"], c.table_range);
    // The cells are read from this session's own workbook, not from the fixture's `s`.
    const auto& sh = *fresh.active_doc()->workbook->sheet(0);
    // With a header put in, row 0 holds the default names and the old first row has moved to row
    // 1. Otherwise `a` stays where it was.
    if (!c.header) {
      EXPECT_EQ(sh.value(0, 0).display(), "Column1");
      EXPECT_EQ(sh.value(0, 1).display(), "Column2");
      EXPECT_EQ(sh.value(1, 0).display(), "a");
    } else {
      EXPECT_EQ(sh.value(0, 0).display(), "a");
    }
  }
}

// Format as Table over a block whose first row is not all text puts a header row in by
// shifting the block's columns down as Insert Cells does: formulas inside the block, above
// it, below it and on another sheet, a defined name, a conditional format, a validation and
// a chart all follow their cells, every formula keeps its value, and one undo gives back
// the workbook as it was, byte for byte.
TEST_F(Tables, AGuessedHeaderRowMovesTheCellsWithEverythingThatPointsAtThem) {
  // The new sheet becomes the active one, so Sheet1 is activated again before cells are written
  // without a sheet name.
  ok(s, "home.insertSheet", R"({"name":"Other"})");
  ok(s, "sheet.activate", R"({"sheet":"Sheet1"})");
  // The first row holds a blank and the number 1, so it isn't taken for a header and a row has to
  // be inserted.
  ok(s, "range.setValues",
     R"~({"range":"A3","values":[["North","",1],["South",75,2],["East",90,3],["West",60,4]]})~");
  set("E5", "100");
  ok(s, "formulas.defineName", R"({"name":"Amounts","refersTo":"=Sheet1!$B$3:$B$6"})");
  set("D3", "=B3*2+1");  // beside the block: stays put, keeps pointing at B3 as it moves
  set("C4", "=B4*2+$E$5");
  set("C5", "=B5*2+1");
  set("A1", "=SUM(B3:B6)");
  set("B1", "=COUNTA(A3:A6)");
  set("C1", "=SUM(Amounts)");
  set("A2", "=B4");
  set("A8", "=A3&\"!\"");
  set("E1", "=SUM(C3:C6)");
  set("Other!A1", "=Sheet1!B5+SUM(Sheet1!B3:B6)");
  set("Other!A2", "=INDEX(Amounts,2)");
  {
    // The rest is put straight into the model: a copy of the workbook is edited and then swapped
    // in whole, so the document's current workbook isn't altered in place.
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
    auto& sh = *wb->sheet_mut(0);
    cellwright_model::features::CondFormat cf;
    cf.ranges = {*RangeRef::parse("B3:B6")};
    // One relative and one absolute reference, both into the block. The two must move: `B3>$B$5`
    // becomes `B4>$B$6`.
    cf.rule.kind = cellwright_model::features::CfRule::Expression{"B3>$B$5", {}};
    sh.cond_formats = {cf};
    cellwright_model::features::Validation v;
    v.ranges = {*RangeRef::parse("C3:C6")};
    v.kind = cellwright_model::features::ValidationKind::Custom;
    // This rule belongs to column C but also reads column B, at the block's last row. It has to
    // become `C4<B7`.
    v.f1 = "C3<B6";
    sh.validations = {v};
    cellwright_model::features::Chart ch;
    ch.id = 7;
    ch.anchor.cell = *cellwright_core::addr::CellRef::parse("G3");
    ch.anchor.width = 200;
    ch.anchor.height = 120;
    // The source is written without dollar signs and the series with them, so both spellings are
    // tried.
    ch.source = "Sheet1!A3:B6";
    cellwright_model::features::Series se;
    se.values = "Sheet1!$B$3:$B$6";
    se.categories = "Sheet1!$A$3:$A$6";
    ch.series = {se};
    sh.charts = {ch};
    // The calculation state is rebuilt from the copy before the copy is installed, so formulas are
    // not worked out from the workbook it replaces.
    doc().calc.rebuild(*wb);
    doc().workbook = wb;
  }
  // Everything is calculated before values and bytes are recorded; otherwise a later difference
  // could come from calculation and not from the move.
  ok(s, "formulas.calculateNow");
  // Where each formula stands before and after: the block's columns A:C move down from
  // row 3, the rest stays.
  const std::pair<const char*, const char*> moved[] = {
      {"D3", "D3"}, {"C4", "C5"}, {"C5", "C6"}, {"A1", "A1"},          {"B1", "B1"},
      {"C1", "C1"}, {"A2", "A2"}, {"A8", "A9"}, {"E1", "E1"},          {"Other!A1", "Other!A1"},
      {"Other!A2", "Other!A2"}};
  // Values are recorded at the old addresses and compared by index at the new ones. A8 is in the
  // list because it lies below the block in column A and is pushed to A9.
  std::vector<Json> before_values;
  for (const auto& [was, _] : moved) before_values.push_back(value(was));
  const std::string before = doc().workbook->serialize();

  // Four rows of data and the inserted header make five rows, A3:C7.
  const Json r = ok(s, "home.formatAsTable", R"({"range":"A3:C6"})");
  EXPECT_EQ(r["range"], "A3:C7");
  for (std::size_t i = 0; i < std::size(moved); ++i) {
    SCOPED_TRACE(moved[i].second);
    EXPECT_EQ(value(moved[i].second), before_values[i]);
  }
  EXPECT_EQ(value("A3"), "Column1");
  EXPECT_EQ(value("C3"), "Column3");
  // This is C5, which stood in C4 as `=B4*2+$E$5`. B4 moved to B5, but column E lies outside the
  // shifted columns A:C, so `$E$5` stays although it is in a row further down.
  EXPECT_EQ(formula(4, 2), "B5*2+$E$5");
  // D3 itself did not move, yet the cell it reads did, from B3 to B4.
  EXPECT_EQ(formula(2, 3), "B4*2+1");
  const auto& wb = *doc().workbook;
  // Absolute references follow as well: dollar signs fix a reference when a formula is copied, not
  // when its cells are moved.
  EXPECT_EQ(wb.names.at(0).formula, "Sheet1!$B$4:$B$7");
  EXPECT_EQ(sheet().cond_formats.at(0).ranges.at(0).a1(), "B4:B7");
  const auto& rule = std::get<cellwright_model::features::CfRule::Expression>(
      sheet().cond_formats.at(0).rule.kind);
  EXPECT_EQ(rule.formula, "B4>$B$6");
  EXPECT_EQ(sheet().validations.at(0).ranges.at(0).a1(), "C4:C7");
  EXPECT_EQ(sheet().validations.at(0).f1, "C4<B7");
  EXPECT_EQ(sheet().charts.at(0).series.at(0).values, "Sheet1!$B$4:$B$7");
  EXPECT_EQ(sheet().charts.at(0).series.at(0).categories, "Sheet1!$A$4:$A$7");
  EXPECT_EQ(*sheet().charts.at(0).source, "Sheet1!A4:B7");
  ASSERT_EQ(table().columns.size(), 3u);
  EXPECT_EQ(table().columns[1].name, "Column2");

  // Taken before the undo, so that redo can be held to the same bytes.
  const std::string after = doc().workbook->serialize();
  ok(s, "edit.undo");
  EXPECT_EQ(doc().workbook->serialize(), before);
  ok(s, "edit.redo");
  EXPECT_EQ(doc().workbook->serialize(), after);
}

TEST_F(Tables, NamesAreCheckedAndDefaultsSkipTakenOnes) {
  // An underscore or a backslash may begin a name, and dots and digits may follow. `A1B` passes
  // because it is no cell address, and letters outside ASCII are accepted.
  EXPECT_TRUE(insert::valid_table_name("_Totals.2024"));
  EXPECT_TRUE(insert::valid_table_name("\\Back"));
  EXPECT_TRUE(insert::valid_table_name("A1B"));
  EXPECT_TRUE(insert::valid_table_name("Übersicht"));
  // Refused are the empty name, the cell addresses A1 and XFD10, a backslash after the first
  // character, a leading digit or dot, a space and a hyphen.
  for (const char* bad : {"", "A1", "XFD10", "a\\b", "1abc", "a b", "a-b", ".a"})
    EXPECT_FALSE(insert::valid_table_name(bad)) << bad;
  // The limit lies between these two lines: 255 characters pass and 256 do not.
  EXPECT_FALSE(insert::valid_table_name(std::string(256, 'a')));
  EXPECT_TRUE(insert::valid_table_name(std::string(255, 'a')));

  // Table1 and Table3 are taken, so the third insert fills the gap with Table2 and doesn't count
  // on from the highest number.
  ok(s, "insert.table", R"({"range":"A1:A2","name":"Table1"})");
  ok(s, "insert.table", R"({"range":"C1:C2","name":"Table3"})");
  EXPECT_EQ(ok(s, "insert.table", R"({"range":"E1:E2"})")["table"], "Table2");
  // `TABLE1` clashes with `Table1`, since case makes no difference between names.
  EXPECT_EQ(fails(s, "insert.table", R"({"range":"G1:G2","name":"TABLE1"})"),
            "The name entered already exists. Enter a unique name.");
  EXPECT_EQ(fails(s, "insert.table", R"({"range":"G1:G2","name":"A1"})"),
            "The name that you entered is not valid.");
  // A defined name blocks the same table name, and the default number passes over it.
  ok(s, "formulas.defineName", R"({"name":"Table4","refersTo":"=Sheet1!$A$1"})");
  EXPECT_EQ(fails(s, "insert.table", R"({"range":"G1:G2","name":"table4"})"),
            "The name entered already exists. Enter a unique name.");
  // Tables hold the numbers 1 to 3 and the defined name holds 4, which makes 5 the first free one.
  EXPECT_EQ(ok(s, "insert.table", R"({"range":"G1:G2"})")["table"], "Table5");
}

TEST_F(Tables, InsertRefusals) {
  // The first case meets this table in C4 alone, and the fourth would have to push it down.
  ok(s, "insert.table", R"({"range":"B2:C4"})");
  // The array formula is entered over the selection F1:G2, so G2 belongs to it and the second case
  // runs into it.
  select("F1:G2", "F1");
  ok(s, "cell.set", R"({"cell":"F1","input":"={1,2;3,4}","array":true})");
  // The third case spans 53 columns of 1,048,576 rows, more than 55 million cells, and is refused
  // for its size.
  struct Case {
    const char* params;
    const char* error;
  } cases[] = {
      {R"({"range":"C4:D5"})", "A table can't overlap another table."},
      {R"({"range":"G2:H3"})", "Multi-cell array formulas aren't allowed in tables."},
      {R"({"range":"AZ1:CZ1048576"})", "invalid parameters for `insert.table`: range too large"},
      // A header row inserted above B1:C1 would push the table below it down.
      {R"({"range":"B1:C1","header":false})",
       "This operation isn't allowed: it would shift cells in a table on your worksheet."},
      {R"({"range":"J1048575:J1048576","header":false})", ""},
  };
  // Something must stand in the last row for the insertion to push it off the sheet. J1048576 is
  // filled, and the matching message goes into the fifth case below.
  ok(s, "cell.set", R"({"cell":"J1048576","input":"x"})");
  cases[4].error =
      "To prevent possible loss of data, cells can't be pushed off the end of the worksheet.";
  // The pointer is kept, not a copy of the content. After a refusal the document must still hold
  // the very same workbook object.
  const auto before = doc().workbook;
  for (const auto& c : cases) {
    EXPECT_EQ(fails(s, "insert.table", c.params), c.error) << c.params;
    EXPECT_EQ(doc().workbook, before);
  }
}

TEST_F(Tables, StyleOptionsToggleOrTakeOn) {
  sales();
  ok(s, "insert.table", R"({"range":"A1:C4"})");
  // Without `on` the option flips, here from its default on to off. The table is found although
  // its name is typed in lower case.
  ok(s, "table.bandedRows", R"({"table":"table1"})");
  EXPECT_FALSE(table().banded_rows);
  // With `on` the value is set. Sent twice it stays on, where two flips would have ended at off.
  ok(s, "table.bandedColumns", R"({"table":"Table1","on":true})");
  ok(s, "table.bandedColumns", R"({"table":"Table1","on":true})");
  EXPECT_TRUE(table().banded_cols);
  ok(s, "table.firstColumn", R"({"table":"Table1"})");
  ok(s, "table.lastColumn", R"({"table":"Table1"})");
  EXPECT_TRUE(table().first_col && table().last_col);
  // Header Row switches the filter buttons and forgets the filter; the header row stays.
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  // A filter on column 0 that keeps only `N`, written straight into the model so that the next
  // command has something to clear.
  wb->sheet_mut(0)->tables[0].filter.push_back(
      {0, cellwright_model::features::FilterCriterion{
              cellwright_model::features::FilterCriterion::Values{{"N"}, false}}});
  doc().workbook = wb;
  ok(s, "table.headerRow", R"({"table":"Table1","on":false})");
  EXPECT_FALSE(table().filter_button);
  EXPECT_TRUE(table().filter.empty());
  EXPECT_TRUE(table().header_row);
  ok(s, "table.style", R"({"table":"Table1","style":"TableStyleLight9"})");
  EXPECT_EQ(table().style, "TableStyleLight9");
  // Only the style goes back; the option changes before it are separate undo steps.
  ok(s, "edit.undo");
  EXPECT_EQ(table().style, "TableStyleMedium2");

  // The name of the table is looked up before the missing `style` matters, so the message is about
  // the table.
  EXPECT_EQ(fails(s, "table.style", R"({"table":"Nope"})"),
            "invalid parameters for `table`: no table named `Nope`");
  // With no `table` given the selection decides. H9 is outside the table and the command is
  // unavailable, while B2 further down is inside it.
  select("H9");
  EXPECT_EQ(fails(s, "table.bandedRows"),
            "command `table` is not available right now: select a cell in a table");
  select("B2");
  ok(s, "table.bandedRows");
  // Banded rows were switched off at the start, so this flip turns them on again.
  EXPECT_TRUE(table().banded_rows);
}

TEST_F(Tables, RenameFollowsIntoFormulasUnlessADefinedNameShadowsIt) {
  sales();
  // Table, and later defined name, are both called Sales. The test depends on the formulas telling
  // the two apart.
  ok(s, "insert.table", R"({"range":"A1:C4","name":"Sales"})");
  ok(s, "home.insertSheet", R"({"name":"Other"})");
  set("A1", "=SUM(Sales[Amount])");
  set("A2", "=ROWS(Sales)");
  // The name is valid only on the sheet Other, where a bare `Sales` now means the name and no
  // longer the table.
  ok(s, "formulas.defineName", R"({"name":"Sales","refersTo":"=Sheet1!$B$2","scope":"Other"})");
  ok(s, "sheet.activate", R"({"sheet":0})");
  set("E1", "=ROWS(Sales)");
  ok(s, "table.rename", R"({"table":"Sales","name":"Revenue"})");
  EXPECT_EQ(table().name, "Revenue");
  // A column in brackets can only belong to a table, so this reference follows the rename even on
  // Other.
  EXPECT_EQ(formula(0, 0, 1), "SUM(Revenue[Amount])");
  // The bare `Sales` on Other means the defined name, and rewriting it would change what the
  // formula refers to.
  EXPECT_EQ(formula(1, 0, 1), "ROWS(Sales)");
  // On Sheet1 nothing shadows the table, so the same formula does follow. It counts the three data
  // rows without the header.
  EXPECT_EQ(formula(0, 4), "ROWS(Revenue)");
  EXPECT_EQ(value("E1"), 3);

  // A change of case alone must pass, so the table's own name may not count as taken.
  ok(s, "table.rename", R"({"table":"Revenue","name":"REVENUE"})");
  EXPECT_EQ(table().name, "REVENUE");
  ok(s, "insert.table", R"({"range":"H1:H2","name":"Other"})");
  EXPECT_EQ(fails(s, "table.rename", R"({"table":"REVENUE","name":"other"})"),
            "The name entered already exists. Enter a unique name.");
  EXPECT_EQ(fails(s, "table.rename", R"({"table":"REVENUE","name":"A1"})"),
            "The name that you entered is not valid.");
  EXPECT_EQ(fails(s, "table.rename", R"({"table":"REVENUE"})"),
            "invalid parameters for `table.rename`: missing `name`");
  // Three steps are undone: the insert of the table Other and two renames. The refused renames in
  // between left nothing to undo.
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  EXPECT_EQ(table().name, "Sales");
  EXPECT_EQ(formula(0, 0, 1), "SUM(Sales[Amount])");
}

TEST_F(Tables, TotalRowWritesLabelAndSubtotals) {
  sales();
  ok(s, "insert.table", R"({"range":"A1:C4"})");
  ok(s, "table.totalRow", R"({"table":"Table1"})");
  EXPECT_TRUE(table().totals_row);
  // The total row counts as part of the table, so the range grows from four rows to five.
  EXPECT_EQ(table().range, *RangeRef::parse("A1:C5"));
  EXPECT_EQ(value("A5"), "Total");
  EXPECT_TRUE(value("B5").is_null());
  // By default the first column carries the label, the last one a sum, and those between stay
  // empty. For Amount the sum is 10 + 20 + 30 = 60.
  EXPECT_EQ(formula(4, 2), "SUBTOTAL(109,Table1[Amount])");
  EXPECT_EQ(value("C5"), 60);
  // Asking for a row that is already there must not add a second one.
  ok(s, "table.totalRow", R"({"table":"Table1","on":true})");
  EXPECT_EQ(table().range, *RangeRef::parse("A1:C5"));

  // The column is matched without regard to case. `stdev` gives the same formula as a sum, and
  // `none` empties the cell except in the first column, where the label Total remains. Units hold
  // 1, 2 and 3, hence average 2, count 3 and sum 6.
  struct Case {
    const char* column;
    const char* function;
    const char* formula;
    Json value;
  } cases[] = {
      {"units", "average", "SUBTOTAL(101,Table1[Units])", 2},
      {"Units", "count", "SUBTOTAL(103,Table1[Units])", 3},
      {"Units", "max", "SUBTOTAL(104,Table1[Units])", 3},
      {"Units", "stdev", "SUBTOTAL(109,Table1[Units])", 6},
      {"Region", "none", "", "Total"},
      {"Units", "none", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.function);
    ok(s, "table.totalFunction",
       Json{{"table", "Table1"}, {"column", c.column}, {"function", c.function}}.dump());
    // Only the columns Region and Units occur in the cases, so two positions are enough. Row 4 is
    // the total row, sheet row 5.
    const std::uint32_t col = std::string_view(c.column) == "Region" ? 0 : 1;
    EXPECT_EQ(formula(4, col), c.formula);
    EXPECT_EQ(value(col == 0 ? "A5" : "B5"), c.value);
  }
  // An unknown column changes nothing; a missing one is refused.
  ok(s, "table.totalFunction", R"({"table":"Table1","column":"Nope","function":"max"})");
  EXPECT_EQ(fails(s, "table.totalFunction", R"({"table":"Table1"})"),
            "invalid parameters for `table.totalFunction`: missing `column`");

  // Off removes the row's cells, formatting included, and shrinks the range back.
  ok(s, "home.bold", R"({"range":"A5"})");
  ok(s, "table.totalRow", R"({"table":"Table1"})");
  EXPECT_EQ(table().range, *RangeRef::parse("A1:C4"));
  EXPECT_EQ(sheet().cells.get(4, 0), nullptr);
  EXPECT_EQ(sheet().cells.get(4, 2), nullptr);
  // The function chosen while the row is off shows when it comes back.
  ok(s, "table.totalFunction", R"({"table":"Table1","column":"Units","function":"min"})");
  ok(s, "table.totalRow", R"({"table":"Table1"})");
  EXPECT_EQ(formula(4, 1), "SUBTOTAL(105,Table1[Units])");
  EXPECT_EQ(table().columns[1].totals, TotalsFn::Min);
}

TEST_F(Tables, TotalRowEdges) {
  // In a table of one column the first column is also the last. The label wins and no subtotal is
  // written.
  ok(s, "cell.set", R"({"cell":"A1","input":"Only"})");
  ok(s, "insert.table", R"({"range":"A1:A3","header":true})");
  ok(s, "table.totalRow", R"({"table":"Table1"})");
  EXPECT_EQ(value("A4"), "Total");
  EXPECT_EQ(formula(3, 0), "");
  // This table ends in the last row of the sheet, which leaves no row below it to grow into.
  ok(s, "insert.table", R"({"range":"C1048575:C1048576","header":true})");
  EXPECT_EQ(fails(s, "table.totalRow", R"({"table":"Table2"})"),
            "There's no room below the table for the total row.");
}

TEST_F(Tables, ConvertKeepsTheLookAndRemovesTheTable) {
  sales();
  ok(s, "insert.table", R"({"range":"A1:C4"})");
  // A copy, since the conversion removes the table and a reference would have nothing left to
  // refer to.
  const Table t = table();
  // The style a cell shows through its table is worked out beforehand, for the header at A1 and
  // for B2 in the first data row. After the conversion the cells' own styles must equal these.
  const auto header = cellwright_engine::tables::table_cell_style(*doc().workbook, 0, t, 0, 0);
  const auto stripe = cellwright_engine::tables::table_cell_style(*doc().workbook, 0, t, 1, 1);
  ok(s, "table.convertToRange", R"({"table":"Table1"})");
  EXPECT_TRUE(sheet().tables.empty());
  const auto& styles = doc().workbook->styles;
  EXPECT_EQ(styles.get(sheet().style_id(0, 0)), header);
  EXPECT_EQ(styles.get(sheet().style_id(1, 1)), stripe);
  EXPECT_EQ(value("C4"), 30);
}

TEST_F(Tables, ResizeKeepsSurvivingColumnsAndRefusesAMovedHeader) {
  sales();
  ok(s, "insert.table", R"({"range":"A1:C4"})");
  // The function is chosen without a total row, so only the column itself can carry it through the
  // resize.
  ok(s, "table.totalFunction", R"({"table":"Table1","column":"Amount","function":"max"})");
  set("D1", "Cost");
  // Columns A to C survive as they are, D takes its name from the text in D1, and E, with an empty
  // header cell, is named after its position, which is also written to E1.
  ok(s, "table.resize", R"({"table":"Table1","range":"A1:E4"})");
  std::vector<std::string> names;
  for (const auto& c : table().columns) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Region", "Units", "Amount", "Cost", "Column5"}));
  EXPECT_EQ(table().columns[2].totals, TotalsFn::Max);
  EXPECT_EQ(table().range, *RangeRef::parse("A1:E4"));
  EXPECT_EQ(value("E1"), "Column5");

  const char* moved =
      "The headers must remain in the same row, and the resulting table range must overlap the "
      "original table range.";
  // Two ways to the same message: A2:C5 overlaps but moves the header down a row, while H1:J4
  // keeps the row but has no cell in common with the table.
  EXPECT_EQ(fails(s, "table.resize", R"({"table":"Table1","range":"A2:C5"})"), moved);
  EXPECT_EQ(fails(s, "table.resize", R"({"table":"Table1","range":"H1:J4"})"), moved);
  EXPECT_EQ(fails(s, "table.resize", R"({"table":"Table1"})"),
            "invalid parameters for `table.resize`: missing `range`");
  EXPECT_EQ(fails(s, "table.resize", R"({"table":"Nope","range":"A1:B2"})"),
            "invalid parameters for `table.resize`: select a cell in a table");
  // One undo reaches the resize, because the refused attempts added no step of their own.
  ok(s, "edit.undo");
  EXPECT_EQ(table().range, *RangeRef::parse("A1:C4"));
}

}  // namespace insert_table_test
