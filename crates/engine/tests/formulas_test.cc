/*
 * Drives the formula commands through a session with JSON parameters and checks what they answer,
 * what they leave in the cells and names, and what they ask of the UI. `ok` yields a command's
 * answer and `fails` its error message, while `set` types into a cell as a user would. Within a
 * test the steps build on one another: names, selection, options and the active sheet carry over,
 * so moving a step changes what later ones expect. Cells are read back by zero-based row and
 * column, so `get(4, 1)` is B5, and a stored formula's text has no leading "=". A command that
 * leaves its work to the user answers null and adds a UI request.
 */
#include <gtest/gtest.h>

#include <map>

#include "cmd/formulas/formulas.h"
#include "engine_fixture.h"

namespace formulas_test {

using namespace cellwright_engine;
using cellwright_engine::cmd::formulas::valid_name;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

TEST(NameRules, ValidAndInvalidNames) {
  // Names that come close to a reference yet are none: XFE1 is one column past the last, XFD, and
  // ABC0 has row zero. RC1X begins like an R1C1 reference but does not end as one. A leading
  // backslash or underscore, inner dots, a question mark and letters outside ASCII are all
  // allowed.
  for (const char* good : {"Sales_2024", "_x", "\\net", "Qty.Total?", "XFE1", "ABC0", "Rate",
                           "Cost", "RC1X", "Überschuss"})
    EXPECT_TRUE(valid_name(good)) << good;
  // References are refused in both notations and in either case: XFD1048576 is the very last cell,
  // and R, C and RC are R1C1 references without numbers. The others fail on their characters: a
  // leading digit or dot, a space, a hyphen.
  for (const char* bad : {"", "2024", "A1", "$B$2", "XFD1048576", "R1C1", "r", "C5", "R", "C", "RC",
                          "R1", "C12", "r2c", "My Name", "a-b", ".x"})
    EXPECT_FALSE(valid_name(bad)) << bad;
  // The length limit includes 255 itself.
  EXPECT_TRUE(valid_name(std::string(255, 'n')));
  EXPECT_FALSE(valid_name(std::string(256, 'n')));
  // Row 1048577 is one past the last row, so this is no cell reference and may be a name.
  EXPECT_TRUE(valid_name("A1048577"));
}

using Names = Book;

TEST_F(Names, DefineRelativeAbsoluteAndFromSelection) {
  // A relative reference in a name is taken from the active cell, so the selection has to be made
  // before the name is defined.
  ok(s, "selection.set", R"({"range":"C5"})");
  // Seen from C5, B1 lies one column to the left and four rows up. The answer spells that offset
  // from A1, wrapping at the sheet's edges: one column left of A is XFD, and row 1 - 4 = -3
  // becomes 1048576 - 3 = 1048573.
  EXPECT_EQ(ok(s, "formulas.defineName", R"({"name":"Tax","refersTo":"=B1"})"),
            Json::parse(R"({"name":"Tax","refersTo":"=XFD1048573"})"));
  // A doubled equals sign is reduced to one, and an absolute reference does not move with the
  // active cell.
  EXPECT_EQ(ok(s, "formulas.defineName", R"({"name":"Fixed","refersTo":"==$B$1"})")["refersTo"],
            "=$B$1");
  ok(s, "sheet.rename", R"({"sheet":0,"name":"My Data"})");
  ok(s, "selection.set", R"({"range":"B3:D9"})");
  // Without `refersTo` the name takes the selection as an absolute range. The sheet's name is
  // quoted because it holds a space, which is why the sheet is renamed first.
  EXPECT_EQ(ok(s, "formulas.defineName", R"({"name":"Block"})")["refersTo"],
            "='My Data'!$B$3:$D$9");
  EXPECT_EQ(fails(s, "formulas.defineName", R"({"name":"A1"})"),
            "The name that you entered is not valid.");
  EXPECT_EQ(fails(s, "formulas.defineName", R"({"name":"Bad","refersTo":"=1+"})"),
            "There's a problem with this formula.");
  EXPECT_EQ(fails(s, "formulas.defineName", R"({"name":"X","scope":"Nope"})"),
            "invalid parameters for `formulas.defineName`: no such sheet");
  // With no parameters at all nothing is defined: the command asks the UI for its dialog instead.
  EXPECT_TRUE(ok(s, "formulas.defineName", "{}").is_null());
  ASSERT_FALSE(s.ui_requests.empty());
  EXPECT_EQ(s.ui_requests.back().text, "defineName");
}

TEST_F(Names, RedefineEditRenameAndDelete) {
  ok(s, "formulas.defineName", R"({"name":"Rate","refersTo":"=0.1"})");
  ok(s, "formulas.defineName", R"({"name":"Other","refersTo":"=1"})");
  // Names are matched without regard to case, so this replaces Rate rather than adding a third
  // name. The redefined name is then the last in the list, which is what `names.back()` relies on
  // below.
  ok(s, "formulas.defineName", R"({"name":"RATE","refersTo":"=0.2"})");
  const auto& names = doc().workbook->names;
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names.back().formula, "0.2");
  set("A1", "=Rate*2");
  EXPECT_DOUBLE_EQ(sheet().value(0, 0).as_number(), 0.4);
  // Changing just the case of a name does not clash with the name itself, and the formula that
  // uses it still reads `Rate*2`.
  ok(s, "formulas.defineName", R"({"name":"Rate","refersTo":"=0.2","oldName":"RATE"})");
  EXPECT_EQ(sheet().cells.get(0, 0)->formula->text(), "Rate*2");
  // An edit may not take the name of another entry, although a definition without `oldName` would
  // replace that entry.
  EXPECT_EQ(fails(s, "formulas.defineName", R"({"name":"Other","refersTo":"=1","oldName":"Rate"})"),
            "The name entered already exists. Enter a unique name.");
  EXPECT_EQ(fails(s, "formulas.defineName", R"({"name":"X","refersTo":"=1","oldName":"Nope"})"),
            "invalid parameters for `formulas.defineName`: no such name to edit");
  // A rename also rewrites the formulas that use the name and recalculates them: 0.3 * 2 gives
  // 0.6. Undo takes the formula text back in the same single step.
  ok(s, "formulas.defineName", R"({"name":"Interest","refersTo":"=0.3","oldName":"Rate"})");
  EXPECT_EQ(sheet().cells.get(0, 0)->formula->text(), "Interest*2");
  EXPECT_DOUBLE_EQ(sheet().value(0, 0).as_number(), 0.6);
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().cells.get(0, 0)->formula->text(), "Rate*2");

  ok(s, "home.insertSheet");
  // A name of the sheet may stand beside the workbook's name of the same spelling. The delete
  // below gives no scope and removes both, so repeating it finds nothing.
  ok(s, "formulas.defineName", R"({"name":"Rate","refersTo":"=5","scope":"Sheet2"})");
  ok(s, "formulas.deleteName", R"({"name":"rate"})");
  for (const auto& n : doc().workbook->names) EXPECT_NE(n.name, "Rate");
  EXPECT_EQ(fails(s, "formulas.deleteName", R"({"name":"rate"})"),
            "invalid parameters for `formulas.deleteName`: no such name");
  EXPECT_EQ(fails(s, "formulas.deleteName", "{}"),
            "invalid parameters for `formulas.deleteName`: missing `name`");
}

TEST_F(Names, NameManagerAndCreateFromSelection) {
  ok(s, "formulas.defineName", R"({"name":"Broken","refersTo":"=1/0","comment":"c"})");
  auto list = ok(s, "formulas.nameManager");
  ASSERT_EQ(list.size(), 1u);
  // The value of a name that fails to compute is an object with the error's text, which tells it
  // apart from a text value of the same spelling.
  EXPECT_EQ(list[0]["value"], Json::parse(R"({"error":"#DIV/0!"})"));
  EXPECT_EQ(list[0]["scope"], "Workbook");
  EXPECT_EQ(list[0]["comment"], "c");

  set("A1", "2024");
  set("B1", "Net Sales");
  set("C1", "'A1");
  set("D1", "?");
  // By default the top row holds the labels and each name covers the cells below its label. E1 is
  // empty and gives no name, hence four from five columns.
  auto made = ok(s, "formulas.createFromSelection", R"({"range":"A1:E3"})");
  EXPECT_EQ(made["created"], 4);
  std::vector<std::string> got;
  for (const auto& n : doc().workbook->names) got.push_back(n.name + "=" + n.formula);
  // Labels are turned into valid names: 2024 gets an underscore before its digit, the space in Net
  // Sales becomes one, A1 gets one because it would be a cell reference, and the lone question
  // mark is replaced by one.
  EXPECT_EQ(got, (std::vector<std::string>{"Broken=1/0", "_2024=Sheet1!$A$2:$A$3",
                                           "Net_Sales=Sheet1!$B$2:$B$3", "_A1=Sheet1!$C$2:$C$3",
                                           "_=Sheet1!$D$2:$D$3"}));
  // Names that exist already are reported as skipped and keep their definition unless `replace` is
  // given.
  auto again = ok(s, "formulas.createFromSelection", R"({"range":"A1:B3"})");
  EXPECT_EQ(again["created"], 0);
  EXPECT_EQ(again["skipped"], Json::parse(R"(["_2024","Net_Sales"])"));
  EXPECT_EQ(ok(s, "formulas.createFromSelection", R"({"range":"A1:B3","replace":true})")["created"],
            2);

  // Top and left labels; the corner is no label.
  set("G2", "rowx");
  set("H1", "colx");
  // `left` is added to the default top labels rather than replacing them. Both names leave out the
  // label row and the label column, so colx from H1 and rowx from G2 each come to the one cell H2.
  ok(s, "formulas.createFromSelection", R"({"range":"G1:H2","left":true})");
  const auto* c1 = doc().workbook->name("colx", 0);
  const auto* r1 = doc().workbook->name("rowx", 0);
  ASSERT_NE(c1, nullptr);
  ASSERT_NE(r1, nullptr);
  EXPECT_EQ(c1->formula, "Sheet1!$H$2:$H$2");
  EXPECT_EQ(r1->formula, "Sheet1!$H$2:$H$2");
}

// Lets a table of cases share one sheet, by clearing the area the cases use before each of them is
// typed in.
struct Sums : Book {
  using Cells = std::vector<std::pair<const char*, const char*>>;
  // A sheet holding only CELLS in A1:E9.
  void fill(const Cells& cells) {
    // Cells outside A1:E9 are left as they are, so a case has to keep its cells and its target
    // inside that area.
    ok(s, "edit.clearAll", R"({"range":"A1:E9"})");
    for (const auto& [cell, input] : cells) set(cell, input);
  }
  // AutoSum over RANGE on a sheet holding only CELLS: its answer.
  Json sum_over(const Cells& cells, const char* range) {
    fill(cells);
    Json p = Json::object();
    p["range"] = range;
    return ok(s, "formulas.autoSum", p.dump());
  }
};

TEST_F(Sums, OneCellRules) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> cells;
    const char* target;
    Json formula;
  };
  // The run is looked for above the target first, and to its left when there is nothing above. One
  // blank is bridged, as B3 is in the first case, but two end the run, so the second sums B4
  // alone. A text heading ends it too. In the sixth case the column D2:D4 wins over the 9 in C5,
  // and a run of one cell is written without a colon.
  const std::vector<Case> cases = {
      {{{"B1", "1"}, {"B2", "2"}, {"B4", "4"}}, "B5", "=SUM(B1:B4)"},
      {{{"B1", "1"}, {"B4", "4"}}, "B5", "=SUM(B4)"},
      {{{"B1", "Sales"}, {"B2", "1"}, {"B3", "2"}, {"B4", "3"}}, "B5", "=SUM(B2:B4)"},
      {{{"A5", "1"}, {"B5", "2"}, {"C5", "3"}}, "D5", "=SUM(A5:C5)"},
      {{{"B5", "2"}, {"C5", "3"}}, "D5", "=SUM(B5:C5)"},
      {{{"D2", "1"}, {"D3", "2"}, {"D4", "3"}, {"C5", "9"}}, "D5", "=SUM(D2:D4)"},
      {{{"A1", "1"}}, "B1", "=SUM(A1)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sum_over(c.cells, c.target)["formula"], c.formula) << c.target;
    // The answer is checked against the cell as well, so a formula that is reported but not
    // written would fail.
    auto at = *cellwright_core::addr::CellRef::parse(c.target);
    EXPECT_EQ("=" + sheet().cells.get(at.row, at.col)->formula->text(),
              c.formula.get<std::string>().substr(0))
        << c.target;
  }
  ok(s, "edit.clearAll", R"({"range":"A1:E9"})");
  s.ui_requests.clear();
  // With no numbers to sum nothing is written: the empty call goes to the UI for the user to fill
  // in.
  EXPECT_TRUE(ok(s, "formulas.autoSum", R"({"range":"A1"})").is_null());
  ASSERT_EQ(s.ui_requests.size(), 1u);
  EXPECT_EQ(s.ui_requests[0].payload, "=SUM()");
  set("A1", "1");
  s.ui_requests.clear();
  // With `enter` false the formula is found and answered as usual but is handed to the UI for
  // editing, so A2 has no cell afterwards.
  EXPECT_EQ(
      ok(s, "formulas.autoSum", R"({"range":"A2","function":"average","enter":false})")["formula"],
      "=AVERAGE(A1)");
  EXPECT_EQ(sheet().cells.get(1, 0), nullptr);
  ASSERT_EQ(s.ui_requests.size(), 1u);
  EXPECT_EQ(s.ui_requests[0].payload, "=AVERAGE(A1)");
}

// A subtotal (a SUM or SUBTOTAL over its own column above it, or its own row to its left) ends
// the run of numbers, so that the total does not count the subtotalled rows twice; directly
// under subtotals the total is their grand total. A row's own total in a column is data.
TEST_F(Sums, RunsEndAtSubtotals) {
  struct Case {
    const char* what;
    Cells cells;
    const char* target;
    const char* formula;
    double value;
  };
  // The values show what each formula counts. Under the first subtotal it is 4 + 5 = 9, without
  // the 6 of B4. The grand total takes the nearest subtotal first, 9 from B6 and 3 from B3, giving
  // 12. In the last case B1 and B2 sum the cells to their right, 3 and 7, so they count as plain
  // numbers and make 10.
  const std::vector<Case> cases = {
      {"numbers under a subtotal",
       {{"B1", "1"}, {"B2", "2"}, {"B3", "3"}, {"B4", "=SUM(B1:B3)"}, {"B5", "4"}, {"B6", "5"}},
       "B7", "=SUM(B5:B6)", 9},
      {"grand total of two subtotals",
       {{"B1", "1"}, {"B2", "2"}, {"B3", "=SUM(B1:B2)"}, {"B4", "4"}, {"B5", "5"},
        {"B6", "=SUM(B4:B5)"}},
       "B7", "=SUM(B6,B3)", 12},
      {"a SUBTOTAL ends the run",
       {{"B1", "1"}, {"B2", "2"}, {"B3", "=SUBTOTAL(9,B1:B2)"}, {"B4", "7"}}, "B5", "=SUM(B4)",
       7},
      {"no blank bridged up to a subtotal",
       {{"B1", "1"}, {"B2", "=SUM(B1)"}, {"B4", "5"}}, "B5", "=SUM(B4)", 5},
      {"a row's subtotal ends the row run",
       {{"A5", "1"}, {"B5", "2"}, {"C5", "=SUM(A5:B5)"}, {"D5", "6"}}, "E5", "=SUM(D5)", 6},
      {"row totals in a column are data",
       {{"C1", "1"}, {"D1", "2"}, {"C2", "3"}, {"D2", "4"}, {"B1", "=SUM(C1:D1)"},
        {"B2", "=SUM(C2:D2)"}},
       "B3", "=SUM(B1:B2)", 10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sum_over(c.cells, c.target)["formula"], c.formula) << c.what;
    auto at = *cellwright_core::addr::CellRef::parse(c.target);
    EXPECT_DOUBLE_EQ(sheet().value(at.row, at.col).as_number(), c.value) << c.what;
  }
}

// A single empty row selected under a list gets each column's total of the numbers above it,
// found as for one cell: never a range that takes in the total's own cell.
TEST_F(Sums, AnEmptyRowOnItsOwnTotalsWhatIsAbove) {
  struct Case {
    const char* what;
    Cells cells;
    const char* range;
    std::vector<std::pair<const char*, const char*>> totals;  // cell, formula ("" for none)
  };
  // An empty formula text stands for a cell that must get no formula: a column that is blank or
  // holds just text above the row, or a row with nothing over it. In the last case the number in
  // B3 lies below the selected row and is not picked up.
  const std::vector<Case> cases = {
      {"under a list with a heading",
       {{"B1", "Qty"}, {"C1", "Cost"}, {"B2", "1"}, {"B3", "2"}, {"C2", "5"}, {"C3", "6"}},
       "B4:C4",
       {{"B4", "SUM(B2:B3)"}, {"C4", "SUM(C2:C3)"}}},
      {"a column with nothing above gets nothing",
       {{"B2", "1"}, {"B3", "2"}, {"D3", "x"}},
       "B4:D4",
       {{"B4", "SUM(B2:B3)"}, {"C4", ""}, {"D4", ""}}},
      {"under subtotals",
       {{"B1", "1"}, {"B2", "=SUM(B1)"}, {"B3", "4"}, {"B4", "=SUM(B3)"}},
       "B5:B5",
       {{"B5", "SUM(B4,B2)"}}},
      {"the first row has nothing above", {{"B3", "1"}}, "A1:C1", {{"A1", ""}, {"B1", ""}}},
  };
  for (const auto& c : cases) {
    // The answer is not looked at here, since a row can get several totals or none; the cells
    // themselves are checked.
    sum_over(c.cells, c.range);
    for (const auto& [cell, formula] : c.totals) {
      auto at = *cellwright_core::addr::CellRef::parse(cell);
      const auto* got = sheet().cells.get(at.row, at.col);
      EXPECT_EQ(got && got->formula ? got->formula->text() : "", formula) << c.what << " " << cell;
      // Tests the first character, which is the terminating zero for an empty text: a cell meant
      // to stay without a formula has no number to check.
      if (*formula != 0) {
        EXPECT_TRUE(sheet().value(at.row, at.col).is_number()) << c.what << " " << cell;
      }
    }
  }
}

// Under a list its filter narrows, AutoSum totals the rows shown: SUBTOTAL with the function's
// number, as Excel writes it, so the total is what the list shows. Rows hidden by hand, or a
// function SUBTOTAL has no number for, keep the plain call.
TEST_F(Sums, AFilteredListIsTotalledOverItsShownRows) {
  struct Case {
    const char* params;
    bool filter;
    const char* cell;
    const char* formula;
    double value;
  };
  // The filter shows rows 2, 4 and 6 with 1, 3 and 5: their sum is 9 and their average 3. PRODUCT
  // stays a plain call and multiplies all six rows to 720, and with rows hidden by hand SUM adds
  // all six to 21. Selecting the numbers B2:B7 themselves also puts the total in B8.
  const std::vector<Case> cases = {
      {R"({"range":"B8"})", true, "B8", "SUBTOTAL(9,B2:B7)", 9},
      {R"({"range":"B8","function":"average"})", true, "B8", "SUBTOTAL(1,B2:B7)", 3},
      {R"({"range":"B8:B8"})", true, "B8", "SUBTOTAL(9,B2:B7)", 9},
      {R"({"range":"B2:B7"})", true, "B8", "SUBTOTAL(9,B2:B7)", 9},
      {R"({"range":"B8","function":"product"})", true, "B8", "PRODUCT(B2:B7)", 720},
      {R"({"range":"B8"})", false, "B8", "SUM(B2:B7)", 21},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    // The filter and the hidden rows of the previous case are taken away first, as `fill` clears
    // cells and would leave both in place.
    if (sheet().autofilter) ok(s, "data.filter", R"({"range":"A1"})");
    ok(s, "home.unhideRows", R"({"rows":"1:9"})");
    fill({{"A1", "Fruit"}, {"B1", "Qty"}, {"A2", "apple"}, {"A3", "pear"}, {"A4", "apple"},
          {"A5", "kiwi"}, {"A6", "apple"}, {"A7", "pear"}, {"B2", "1"}, {"B3", "2"}, {"B4", "3"},
          {"B5", "4"}, {"B6", "5"}, {"B7", "6"}});
    // The filter command below names a column but no range, so the active cell has to stand in the
    // list it is meant for.
    ok(s, "selection.set", R"({"cell":"A2"})");
    if (c.filter) {
      ok(s, "data.filterBy", R"({"column":"A","values":["apple"]})");
    } else {
      // These are the very rows the filter would hide, so the two ways of hiding differ in nothing
      // but how the rows were hidden.
      for (const char* rows : {"3:3", "5:5", "7:7"})
        ok(s, "home.hideRows", Json{{"rows", rows}}.dump());
    }
    ok(s, "formulas.autoSum", c.params);
    const auto at = *cellwright_core::addr::CellRef::parse(c.cell);
    const auto* got = sheet().cells.get(at.row, at.col);
    ASSERT_TRUE(got && got->formula);
    EXPECT_EQ(got->formula->text(), c.formula);
    EXPECT_DOUBLE_EQ(sheet().value(at.row, at.col).as_number(), c.value);
  }
}

TEST_F(Sums, OneAutoSumIsOneUndoStepAndOneJournalLine) {
  set("B1", "1");
  set("B2", "2");
  // Both counts are taken after the typing, which adds entries of its own.
  const std::size_t undo = doc().undo.size();
  const std::size_t journal = s.journal.size();
  ok(s, "formulas.autoSum", R"({"range":"B3"})");
  EXPECT_EQ(doc().undo.size(), undo + 1);
  ASSERT_EQ(s.journal.size(), journal + 1);
  EXPECT_EQ(s.journal.back().id, "formulas.autoSum");
  // Undo leaves no cell at all in B3, rather than an empty one.
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().cells.get(2, 1), nullptr);
}

TEST_F(Sums, BlockRules) {
  for (const char* c : {"B2", "C2", "D2", "B3", "C3", "D3", "B4", "C4", "D4"}) set(c, "1");
  // The selection's last row is empty, so the totals go into it. Column E has no numbers and its
  // cell in that row stays absent.
  ok(s, "formulas.autoSum", R"({"range":"B2:F5"})");
  EXPECT_EQ(sheet().cells.get(4, 1)->formula->text(), "SUM(B2:B4)");
  EXPECT_EQ(sheet().cells.get(4, 3)->formula->text(), "SUM(D2:D4)");
  EXPECT_EQ(sheet().cells.get(4, 4), nullptr);
  EXPECT_DOUBLE_EQ(sheet().value(4, 2).as_number(), 3);
  // Row 5 now holds the totals, so the selection has no empty last row and the new ones go below
  // it into row 6. They cover the whole selected column, B5 included.
  ok(s, "formulas.autoSum", R"({"range":"B2:D5"})");
  EXPECT_EQ(sheet().cells.get(5, 1)->formula->text(), "SUM(B2:B5)");
  set("A1048576", "1");
  // A filled last row needs a row beneath it, and row 1048576 is the last of the sheet.
  EXPECT_EQ(fails(s, "formulas.autoSum", R"({"range":"A1048575:A1048576"})"),
            "There's no room below the selection for the totals.");
  // A separate session gives a sheet with no numbers anywhere; a block without numbers gets no
  // totals and answers null.
  Session empty;
  empty.new_workbook();
  EXPECT_TRUE(ok(empty, "formulas.autoSum", R"({"range":"B2:C3"})").is_null());
}

TEST(FunctionList, EvaluatorFunctionsOnceInNameOrder) {
  const Json& list = cmd::formulas::function_list();
  for (const char* f :
       {"IF",        "IFS",    "IFERROR",   "IFNA",      "CHOOSE",   "SWITCH",    "ROW",
        "COLUMN",    "ROWS",   "COLUMNS",   "OFFSET",    "INDIRECT", "INDEX",     "SUBTOTAL",
        "AGGREGATE", "TEXT",   "LET",       "LAMBDA",    "MAP",      "REDUCE",    "SCAN",
        "BYROW",     "BYCOL",  "MAKEARRAY", "CELL",      "ISREF",    "ISFORMULA", "FORMULATEXT",
        "SHEET",     "SHEETS", "AREAS",     "TRIMRANGE", "ISOMITTED"}) {
    // Counting rather than searching catches a function that is listed twice as well as one that
    // is absent.
    int count = 0;
    for (const auto& e : list) count += e["name"] == f;
    EXPECT_EQ(count, 1) << f;
  }
  for (const auto& e : list) {
    // The size check keeps further fields out; the loop below makes sure the four expected ones
    // are there as texts.
    EXPECT_EQ(e.size(), 4u) << e.dump();
    for (const char* key : {"name", "category", "signature", "description"})
      EXPECT_TRUE(e[key].is_string()) << e.dump();
  }
  for (std::size_t i = 1; i < list.size(); ++i)
    EXPECT_LE(list[i - 1]["name"].get<std::string>(), list[i]["name"].get<std::string>());
  // The names checked above are 33, so the list has to hold more than those.
  EXPECT_GT(list.size(), 33u);
  // The function list is asked for before any workbook exists in the session; one is created
  // further down, before a function is inserted.
  Session s;
  // The category is matched without regard to case, though the entries spell it with a capital.
  auto logical = ok(s, "formulas.functions", R"({"category":"logical"})");
  bool has_if = false;
  for (const auto& e : logical) {
    EXPECT_EQ(e["category"], "Logical");
    has_if = has_if || e["name"] == "IF";
  }
  EXPECT_TRUE(has_if);
  // An empty category matches no entry, while an empty search matches the whole list.
  EXPECT_TRUE(ok(s, "formulas.functions", R"({"category":""})").empty());
  EXPECT_EQ(ok(s, "formulas.functions", R"({"search":""})").size(), list.size());
  std::vector<std::string> lambda;
  // MAP and BYROW do not have the searched word in their names, so the search has to look beyond
  // the name to find them.
  for (const auto& e : ok(s, "formulas.functions", R"({"search":"lambda"})"))
    lambda.push_back(e["name"]);
  for (const char* f : {"LAMBDA", "MAP", "BYROW", "MAKEARRAY"})
    EXPECT_NE(std::find(lambda.begin(), lambda.end(), f), lambda.end()) << f;
  s.new_workbook();
  // The name is put in capitals and goes to the UI as an open call, ready for its arguments.
  EXPECT_TRUE(ok(s, "formulas.insertFunction", R"({"name":"vlookup"})").is_null());
  EXPECT_EQ(s.ui_requests.back().payload, "=VLOOKUP(");
}

using Audit = Book;

TEST_F(Audit, EvaluateFormulaSteps) {
  set("A1", "1");
  set("A2", "2");
  set("A3", "3");
  auto r = ok(s, "formulas.evaluateFormula", R"({"formula":"=SUM(A1:A3)*2"})");
  // The steps are the range, the call and the whole product; the constant 2 is no step of its own.
  ASSERT_EQ(r["steps"].size(), 3u);
  EXPECT_EQ(r["steps"][0]["expression"], "A1:A3");
  EXPECT_EQ(r["steps"][1], Json::parse(R"~({"expression":"SUM(A1:A3)","value":6})~"));
  EXPECT_EQ(r["result"], 12);
  set("B5", "=IF(A1>0,B1,C1)");
  auto steps = ok(s, "formulas.evaluateFormula", R"({"cell":"B5"})")["steps"];
  std::vector<std::string> order;
  for (const auto& st : steps) order.push_back(st["expression"]);
  // Both branches of the IF are listed, not just the one taken, and the arguments come last to
  // first: C1, B1, then the condition with A1 before it. The whole formula ends the list.
  EXPECT_EQ(order, (std::vector<std::string>{"C1", "B1", "A1", "A1>0", "IF(A1>0,B1,C1)"}));
  auto twice = ok(s, "formulas.evaluateFormula", R"({"formula":"==1+2"})");
  EXPECT_EQ(twice["formula"], "=1+2");
  EXPECT_EQ(twice["steps"].size(), 1u);
  EXPECT_EQ(fails(s, "formulas.evaluateFormula", R"({"cell":"A1"})"), "The cell has no formula.");
  std::string many = "=";
  // A1+A2+...+A150 has 150 references and 149 additions, which would make 299 steps. The list
  // stops at 200 but the result is still complete: 1 + 2 + 3 from A1:A3, the rest being blank.
  for (int i = 0; i < 150; ++i) many += (i ? "+A" : "A") + std::to_string(i + 1);
  auto capped = ok(s, "formulas.evaluateFormula", Json{{"formula", many}}.dump());
  EXPECT_EQ(capped["steps"].size(), 200u);
  EXPECT_EQ(capped["result"], 6);
}

TEST_F(Audit, EvaluateUsesTheFixedClockAndOtherSheets) {
  // With the clock fixed, NOW() gives a value that can be compared exactly.
  doc().calc.fixed_now = 45000.25;
  EXPECT_EQ(ok(s, "formulas.evaluate", R"~({"formula":"=NOW()"})~"), 45000.25);
  EXPECT_EQ(ok(s, "formulas.evaluateFormula", R"~({"formula":"=NOW()+1"})~"),
            Json::parse(R"~({"formula":"=NOW()+1","result":45001.25,"steps":[
              {"expression":"NOW()","value":45000.25},{"expression":"NOW()+1","value":45001.25}]})~"));
  ok(s, "formulas.defineName", R"~({"name":"Stamp","refersTo":"=NOW()"})~");
  // A hidden name stays out of the Name Manager's list.
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  wb->names.push_back(
      cellwright_model::workbook::DefinedName{"Secret", std::nullopt, "1", "", true});
  // The workbook is copied, changed and put back whole, so the hidden name gets in without a
  // command.
  doc().workbook = wb;
  EXPECT_EQ(ok(s, "formulas.nameManager"), Json::parse(R"~([{"name":"Stamp","refersTo":"=NOW()",
            "scope":"Workbook","value":45000.25,"comment":""}])~"));
  ok(s, "home.insertSheet");
  // The formula is computed as if it stood in the given cell: row 7 plus sheet number 2 makes 9.
  EXPECT_EQ(ok(s, "formulas.evaluate", R"~({"formula":"=ROW()+SHEET()","cell":"Sheet2!C7"})~"), 9);
  EXPECT_EQ(fails(s, "formulas.evaluate", R"({"formula":"=1","cell":"Nope!A1"})"),
            "invalid parameters for `cell`: no sheet named `Nope`");
  EXPECT_EQ(fails(s, "formulas.evaluate", "{}"),
            "invalid parameters for `formulas.evaluate`: missing `formula`");
}

TEST_F(Audit, TracesErrorsAndShowFormulas) {
  set("A1", "1");
  set("D5", "=A1+SUM(A1:B2)");
  set("C1", "=A1*2+A1");
  // References are listed in the order of the formula, and A1 keeps its own entry although A1:B2
  // takes it in.
  EXPECT_EQ(ok(s, "formulas.tracePrecedents", R"({"cell":"D5"})"),
            Json::parse(R"([{"sheet":"Sheet1","range":"A1"},{"sheet":"Sheet1","range":"A1:B2"}])"));
  // C1 refers to A1 twice but is listed once.
  EXPECT_EQ(ok(s, "formulas.traceDependents", R"({"cell":"A1"})"),
            Json::parse(R"([{"sheet":"Sheet1","cell":"C1"},{"sheet":"Sheet1","cell":"D5"}])"));
  EXPECT_EQ(ok(s, "formulas.errorChecking"), Json::parse(R"({"errors":[],"circular":[]})"));
  set("D1", "#N/A");
  set("D2", "=1/0");
  set("E1", "=E1");
  auto errs = ok(s, "formulas.errorChecking");
  // The errors come row by row, so D1 is first. It was typed as an error value, hence no formula
  // to report.
  EXPECT_EQ(errs["errors"][0]["formula"], nullptr);
  EXPECT_EQ(errs["errors"][0]["error"], "#N/A");
  // The third entry is E1, which refers to itself: it stands between D1 and D2 here and is listed
  // as circular too.
  ASSERT_EQ(errs["errors"].size(), 3u);
  EXPECT_EQ(errs["errors"][2]["cell"], "D2");
  EXPECT_EQ(errs["errors"][2]["formula"], "=1/0");
  EXPECT_EQ(errs["circular"], Json::parse(R"(["Sheet1!E1"])"));
  // Without a parameter the command switches to the other state; with `on` it sets the state
  // given, so repeating it changes nothing.
  EXPECT_EQ(ok(s, "formulas.showFormulas"), Json::parse(R"({"on":true})"));
  EXPECT_EQ(ok(s, "formulas.showFormulas", R"({"on":true})"), Json::parse(R"({"on":true})"));
  EXPECT_TRUE(sheet().show_formulas);
  EXPECT_EQ(ok(s, "formulas.showFormulas"), Json::parse(R"({"on":false})"));
  EXPECT_TRUE(ok(s, "formulas.removeArrows").is_null());
}

TEST_F(Audit, CalculationCommandsAndOptions) {
  set("A1", "1");
  set("A2", "=A1+1");
  ok(s, "home.insertSheet");
  set("A1", "=Sheet1!A2*2");
  const std::size_t undo = doc().undo.size();
  // The two formulas are Sheet1!A2 and the one on the new sheet. Calculating just the sheet
  // reports both as well, and neither command adds an undo step.
  EXPECT_EQ(ok(s, "formulas.calculateNow"), Json::parse(R"({"cells":2})"));
  EXPECT_EQ(ok(s, "formulas.calculateSheet"), Json::parse(R"({"cells":2})"));
  EXPECT_EQ(doc().undo.size(), undo);
  struct Case {
    const char* params;
    const char* key;
    Json expect;
  };
  // The options persist from case to case, so the order counts. Iterations are held within 1 to
  // 32767 and a negative `maxChange` loses its sign. Modes are matched by exact case: "Manual" is
  // passed over and leaves Automatic, "manual" is taken, and the empty call after it reads Manual
  // back.
  const std::vector<Case> cases = {
      {R"({"maxIterations":0})", "maxIterations", 1},
      {R"({"maxIterations":50000})", "maxIterations", 32767},
      {R"({"maxIterations":32767})", "maxIterations", 32767},
      {R"({"maxChange":-0.01})", "maxChange", 0.01},
      {R"({"maxChange":0})", "maxChange", 0.0},
      {R"({"mode":"Manual"})", "mode", "Automatic"},
      {R"({"mode":"manual"})", "mode", "Manual"},
      {R"({})", "mode", "Manual"},
      {R"({"iterative":true})", "iterative", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ok(s, "formulas.calculationOptions", c.params)[c.key], c.expect) << c.params;
  // A value of the wrong type is an error, unlike a mode that is not recognised, and the mode set
  // before stays in force.
  EXPECT_EQ(
      fails(s, "formulas.calculationOptions", R"({"iterative":1})"),
      "invalid parameters for `formulas.calculationOptions`: `iterative` must be true or false, "
      "not 1");
  EXPECT_EQ(doc().workbook->calc.mode, cellwright_model::workbook::CalcMode::Manual);
}

TEST_F(Audit, CalculationOptionsRecalculateOnlyWhenTheyMatter) {
  // NOW() shows which option changes recalculate the workbook: the clock moves between them.
  doc().calc.fixed_now = 100;
  set("A1", "=NOW()");
  ASSERT_EQ(sheet().value(0, 0).as_number(), 100);
  struct Step {
    const char* params;
    double now;
    double shown;
  };
  // Choosing automatic recalculates even if it was chosen already. Switching to
  // automaticExceptTables does not, but a changed `maxChange` does under it, and the same 0.5
  // again does not. In manual mode nothing recalculates, and "Automatic" with a capital leaves it
  // manual, so 310 stays until the last step shows 700.
  const std::vector<Step> steps = {
      {R"({"mode":"automatic"})", 200, 200},
      {R"({"mode":"automatic"})", 250, 250},
      {R"({"mode":"automaticExceptTables"})", 300, 250},
      {R"({"maxChange":0.5})", 310, 310},
      {R"({"maxChange":0.5})", 320, 310},
      {R"({"mode":"manual"})", 400, 310},
      {R"({"maxChange":0.25,"iterative":true,"maxIterations":7})", 500, 310},
      {R"({"mode":"Automatic"})", 600, 310},
      {R"({"mode":"automatic"})", 700, 700},
  };
  for (const auto& st : steps) {
    // The clock has to move before the command, so that the value shown tells whether this very
    // call recalculated.
    doc().calc.fixed_now = st.now;
    ok(s, "formulas.calculationOptions", st.params);
    EXPECT_EQ(sheet().value(0, 0).as_number(), st.shown) << st.params << " at " << st.now;
  }
  // Calculate Now recalculates outside the history: undo takes back the last edit before it.
  set("B1", "5");
  doc().calc.fixed_now = 800;
  ok(s, "formulas.calculateNow");
  EXPECT_EQ(sheet().value(0, 0).as_number(), 800);
  // B1 was typed before the recalculation, and undo reaches it directly: a step left by Calculate
  // Now would have been undone in its place.
  ok(s, "edit.undo");
  EXPECT_TRUE(sheet().value(0, 1).is_empty());
}

TEST_F(Audit, CommandListShowsTheRows) {
  std::map<std::string, cellwright_engine::CommandInfo> listed;
  // The listing is keyed by id, so that each row of the command tables can be looked up in what
  // the session offers.
  for (auto& info : s.commands()) listed.emplace(info.id, info);
  struct Table {
    std::vector<cmd::CommandSpec> rows;
    std::size_t count;
  };
  const std::vector<std::string> edit_ids = {
      "cell.set",          "range.setValues",    "range.fill",          "selection.set",
      "selection.move",    "selection.next",     "edit.selectAll",      "selection.currentRegion",
      "selection.row",     "selection.column",   "edit.goTo",           "edit.goToSpecial",
      "edit.undo",         "edit.redo",          "edit.copy",           "edit.cut",
      "edit.paste",        "edit.pasteSpecial",  "edit.clearClipboard", "edit.clearAll",
      "edit.clearFormats", "edit.clearContents", "edit.clearComments",  "edit.clearHyperlinks",
      "edit.fillDown",     "edit.fillRight",     "edit.fillUp",         "edit.fillLeft",
      "edit.autoFill",     "edit.fillSeries",    "edit.flashFill",      "edit.find",
      "edit.replace",      "edit.formatPainter", "edit.beginEdit"};
  const std::vector<std::string> formulas_ids = {"formulas.autoSum",
                                                 "formulas.insertFunction",
                                                 "formulas.functions",
                                                 "formulas.defineName",
                                                 "formulas.deleteName",
                                                 "formulas.nameManager",
                                                 "formulas.createFromSelection",
                                                 "formulas.tracePrecedents",
                                                 "formulas.traceDependents",
                                                 "formulas.removeArrows",
                                                 "formulas.showFormulas",
                                                 "formulas.errorChecking",
                                                 "formulas.evaluateFormula",
                                                 "formulas.evaluate",
                                                 "formulas.calculateNow",
                                                 "formulas.calculateSheet",
                                                 "formulas.calculationOptions"};
  const std::vector<std::string> spelling_ids = {"review.spelling", "review.addToDictionary",
                                                 "review.changeSpelling", "review.thesaurus"};
  // Points at the id lists above, which outlive the loop that uses them.
  struct Order {
    std::vector<cmd::CommandSpec> rows;
    const std::vector<std::string>* ids;
  };
  for (const Order& o :
       {Order{cmd::edit::specs(), &edit_ids}, Order{cmd::formulas::specs(), &formulas_ids},
        Order{cmd::spelling::specs(), &spelling_ids}}) {
    std::vector<std::string> got;
    for (const auto& spec : o.rows) got.emplace_back(spec.id);
    // Compares the ids with their order, so a command that is added, removed or moved in a table
    // has to be changed here too.
    EXPECT_EQ(got, *o.ids);
  }
  for (const Table& t : {Table{cmd::edit::specs(), 35}, Table{cmd::formulas::specs(), 17},
                         Table{cmd::spelling::specs(), 4}}) {
    EXPECT_EQ(t.rows.size(), t.count);
    for (const auto& spec : t.rows) {
      EXPECT_NE(spec.handler, nullptr) << spec.id;
      auto it = listed.find(std::string(spec.id));
      // Stops the test when the id is missing, because the lines below read through the iterator.
      ASSERT_NE(it, listed.end()) << spec.id;
      EXPECT_EQ(it->second.label, spec.label);
      EXPECT_EQ(it->second.params, spec.params);
    }
  }
  // Indexing a map adds an empty entry for an unknown id, so a missing command shows up here as a
  // failed comparison.
  EXPECT_NE(listed["formulas.calculationOptions"].params.find("maxIterations?: 1–32767 (100)"),
            std::string::npos);
  EXPECT_EQ(listed["formulas.insertFunction"].label, "Insert Function…");
  EXPECT_EQ(listed["review.spelling"].shortcut, "F7");
}

}  // namespace formulas_test
