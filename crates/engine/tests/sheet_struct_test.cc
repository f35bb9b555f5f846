// Rows, columns and cells inserted and deleted, and the features that follow them.
#include <gtest/gtest.h>

#include <memory>

#include "cellwright_chart/resolve.h"
#include "cellwright_engine/cf.h"
#include "cellwright_model/workbook.h"
#include "cmd/sheet/sheet.h"
#include "engine_fixture.h"

namespace sheet_struct_test {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_engine::cmd::sheet::Axis;
using cellwright_engine::cmd::sheet::Edit;
using cellwright_engine::cmd::sheet::map_range;
using cellwright_model::workbook::Workbook;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

RangeRef rows(std::uint32_t a, std::uint32_t b) { return RangeRef({a, 0}, {b, 3}); }

struct MapCase {
  RangeRef range;
  Edit edit;
  std::optional<RangeRef> expected;
};

TEST(MapRange, FollowsTheBoundaryRulesOfAnAreaReference) {
  const MapCase cases[] = {
      {rows(4, 6), Edit::insert(4, 2, Axis::Rows), rows(6, 8)},
      {rows(4, 6), Edit::insert(7, 2, Axis::Rows), rows(4, 6)},
      {rows(4, 6), Edit::insert(5, 2, Axis::Rows), rows(4, 8)},
      {rows(1, 4), Edit::remove(3, 3, Axis::Rows), rows(1, 2)},
      {rows(4, 9), Edit::remove(3, 3, Axis::Rows), rows(3, 6)},
      {rows(3, 5), Edit::remove(3, 3, Axis::Rows), std::nullopt},
      // Pushed partly past the last row: cut there.
      {rows(1048570, 1048575), Edit::insert(0, 3, Axis::Rows), rows(1048573, 1048575)},
      // Cell shifts move only what lies wholly in the band's rows (or columns).
      {RangeRef({1, 1}, {2, 3}), Edit::insert_cells(RangeRef({1, 1}, {2, 2}), Axis::Cols),
       RangeRef({1, 3}, {2, 5})},
      {RangeRef({0, 1}, {2, 3}), Edit::insert_cells(RangeRef({1, 1}, {2, 2}), Axis::Cols),
       RangeRef({0, 1}, {2, 3})},
      {RangeRef({5, 0}, {6, 0}), Edit::move(RangeRef({5, 0}, {9, 1}), CellRef(0, 4)),
       RangeRef({0, 4}, {1, 4})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map_range(c.range, c.edit), c.expected) << c.range.a1();
  }
}

// Whole columns and whole rows stay whole when lines come and go, as Excel's B:B and 3:3 do;
// cells shifted or moved take them as the areas they cover.
TEST(MapRange, WholeLinesStayWholeUnderInsertedAndDeletedLines) {
  using cellwright_core::addr::kMaxCol;
  using cellwright_core::addr::kMaxRow;
  const RangeRef col_b({0, 1}, {kMaxRow, 1});
  const RangeRef col_c({0, 2}, {kMaxRow, 2});
  const RangeRef row_3({2, 0}, {2, kMaxCol});
  const RangeRef row_4({3, 0}, {3, kMaxCol});
  const RangeRef sheet({0, 0}, {kMaxRow, kMaxCol});
  const MapCase cases[] = {
      {col_b, Edit::remove(4, 2, Axis::Rows), col_b},
      {col_b, Edit::insert(0, 3, Axis::Rows), col_b},
      {col_b, Edit::insert(0, 1, Axis::Cols), col_c},
      {col_b, Edit::remove(1, 1, Axis::Cols), std::nullopt},
      {row_3, Edit::insert(0, 1, Axis::Cols), row_3},
      {row_3, Edit::remove(0, 2, Axis::Cols), row_3},
      {row_3, Edit::insert(1, 1, Axis::Rows), row_4},
      {row_3, Edit::remove(2, 1, Axis::Rows), std::nullopt},
      {sheet, Edit::remove(0, 5, Axis::Rows), sheet},
      {sheet, Edit::insert(3, 2, Axis::Cols), sheet},
      {col_b, Edit::insert_cells(RangeRef({0, 1}, {0, 1}), Axis::Rows),
       RangeRef({1, 1}, {kMaxRow, 1})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(map_range(c.range, c.edit), c.expected) << c.range.a1();
  }
}

TEST(TableColumns, NewColumnsGetFreeNamesAndDeletionsRemoveTheirs) {
  cellwright_model::features::Table t;
  t.range = *RangeRef::parse("C1:E4");
  t.columns = {"a", "Column4", "c"};
  // Inserting at the first column moves the table; nothing is added.
  cellwright_engine::cmd::sheet::shift_table_columns(t, 2, 2, true);
  EXPECT_EQ(t.columns.size(), 3u);
  // Two columns before D: candidates start at 4 (taken), so Column5 and Column6.
  cellwright_engine::cmd::sheet::shift_table_columns(t, 3, 2, true);
  ASSERT_EQ(t.columns.size(), 5u);
  EXPECT_EQ(t.columns[1].name, "Column5");
  EXPECT_EQ(t.columns[2].name, "Column6");
  EXPECT_EQ(t.columns[3].name, "Column4");
  // Deleting B:D (one column before the table) removes the first two columns of C1:E4.
  cellwright_engine::cmd::sheet::shift_table_columns(t, 1, 3, false);
  ASSERT_EQ(t.columns.size(), 3u);
  EXPECT_EQ(t.columns[0].name, "Column6");
}

struct Structure : engine_fixture::Book {
  // Replaces the active workbook with an edited copy, as a file read would.
  template <class F>
  void edit_book(F&& f) {
    Workbook wb(*doc().workbook);
    f(wb);
    doc().calc.rebuild(wb);
    auto snap = std::make_shared<Workbook>(std::move(wb));
    doc().calc.recalc_all(*snap);
    doc().workbook = snap;
  }
  // The first sheet's only table: T over `range`, with a header row and the given columns.
  void give_table(std::string_view range, bool totals_row,
                  std::vector<cellwright_model::features::TableColumn> columns = {"a", "b"}) {
    edit_book([&](Workbook& wb) {
      cellwright_model::features::Table t;
      t.id = 1;
      t.name = "T";
      t.range = *RangeRef::parse(range);
      t.header_row = true;
      t.totals_row = totals_row;
      t.columns = columns;
      wb.sheet_mut(0)->tables = {t};
    });
  }
  std::string input(std::string_view cell, std::size_t sheet_index = 0) {
    auto r = RangeRef::parse(cell);
    return sheet(sheet_index).input_text(r->start.row, r->start.col);
  }
};

TEST_F(Structure, InsertRowsMovesCellsAndFormulas) {
  set("A3", "x");
  set("B1", "=A3");
  set("C1", "=SUM(A1:A10)");
  EXPECT_TRUE(ok(s, "home.insertRows", R"({"rows":"3:5"})").is_null());
  EXPECT_EQ(input("A6"), "x");
  EXPECT_EQ(input("A3"), "");
  EXPECT_EQ(input("B1"), "=A6");
  EXPECT_EQ(input("C1"), "=SUM(A1:A13)");
  // With "count" one row only, and a count of 0 counts as one.
  ok(s, "home.insertRows", R"({"rows":"3:5","count":1})");
  EXPECT_EQ(input("A7"), "x");
  ok(s, "home.insertRows", R"({"rows":"1:1","count":0})");
  EXPECT_EQ(input("A8"), "x");
  EXPECT_EQ(doc().undo.back().label, "Insert Sheet Rows");
  EXPECT_EQ(doc().undo.size(), 6u);  // three entries, three insertions
  EXPECT_EQ(s.journal.back().id, "home.insertRows");
  ok(s, "edit.undo");
  EXPECT_EQ(input("A7"), "x");
}

TEST_F(Structure, InsertColumnsAndDeleteColumns) {
  set("B1", "b");
  set("D1", "d");
  set("A2", "=D1&B1");
  ok(s, "home.insertColumns", R"({"cols":"B:C"})");
  EXPECT_EQ(input("D1"), "b");
  EXPECT_EQ(input("F1"), "d");
  EXPECT_EQ(input("A2"), "=F1&D1");
  ok(s, "home.deleteColumns", R"({"cols":"D:D"})");
  EXPECT_EQ(input("E1"), "d");
  EXPECT_EQ(input("A2"), "=E1&#REF!");
}

TEST_F(Structure, SheetEndRefusals) {
  set("A1048576", "last");
  EXPECT_EQ(fails(s, "home.insertRows", R"({"rows":"5:5"})"),
            "To prevent possible loss of data, Cellwright can't shift nonblank cells off of the "
            "worksheet.");
  EXPECT_EQ(fails(s, "home.insertRows", R"({"rows":"1048576:1048576","count":2})"),
            "invalid parameters for `home.insertRows`: the inserted lines would extend past the "
            "end of the worksheet");
  EXPECT_EQ(fails(s, "home.insertRows", R"({"rows":"1x"})"),
            "invalid parameters for `rows`: not a range: 1x");
  EXPECT_EQ(fails(s, "home.insertColumns", R"({"range":"??"})"),
            "invalid parameters for `cols`: not a range: ??");
  // A cell shift that would push the last row's cell off is refused as well.
  EXPECT_EQ(fails(s, "home.insertCells", R"({"range":"A2","shift":"down"})"),
            "To prevent possible loss of data, Cellwright can't shift nonblank cells off of the "
            "worksheet.");
  EXPECT_EQ(input("A1048576"), "last");
  EXPECT_TRUE(doc().undo.size() == 1u);  // only the cell.set
}

TEST_F(Structure, DeleteRowListsMergeAndRunHighestFirst) {
  for (int r = 1; r <= 10; ++r) set("A" + std::to_string(r), std::to_string(r));
  ok(s, "home.deleteRows", R"({"rows":"2:3, 3:6,8:8"})");
  // Rows 1, 7, 9, 10 remain.
  EXPECT_EQ(input("A1"), "1");
  EXPECT_EQ(input("A2"), "7");
  EXPECT_EQ(input("A3"), "9");
  EXPECT_EQ(input("A4"), "10");
  EXPECT_EQ(input("A5"), "");
  EXPECT_EQ(doc().undo.size(), 11u);  // one step
  // A count past the end deletes to the last line.
  ok(s, "home.deleteRows", R"({"rows":"2:2","count":4000000})");
  EXPECT_EQ(input("A1"), "1");
  EXPECT_EQ(input("A2"), "");
}

// Selected rows of a filtered list are the rows it shows: deleting them keeps the rows the filter
// hides, as Excel does, while rows hidden by hand, or named by the command's own "rows", go with
// the band. Undo brings the deleted rows back.
TEST_F(Structure, DeletingSelectedRowsOfAFilteredListKeepsTheRowsItHides) {
  struct Case {
    const char* what;
    bool filter;  // the list filtered to a, c and e; else rows 3 and 5 hidden by hand
    const char* params;
    std::vector<const char*> left;  // A1:A7 afterwards
  };
  const std::vector<Case> cases = {
      {"the selection over a filtered list", true, "{}", {"k", "b", "b", "e", "", "", ""}},
      {"rows named by the command", true, R"({"rows":"2:5"})", {"k", "e", "", "", "", "", ""}},
      {"rows hidden by hand", false, "{}", {"k", "e", "", "", "", "", ""}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    s.new_workbook();
    const char* list[] = {"k", "a", "b", "c", "b", "e"};
    for (int r = 0; r < 6; ++r) set("A" + std::to_string(r + 1), list[r]);
    if (k.filter) {
      ok(s, "selection.set", R"({"range":"A1"})");
      ok(s, "data.filter");
      ok(s, "data.filterBy", R"({"column":"A","values":["a","c","e"]})");
    } else {
      ok(s, "selection.set", R"({"range":"A3,A5"})");
      ok(s, "home.hideRows");
    }
    ok(s, "selection.set", R"({"range":"2:5"})");
    ok(s, "home.deleteRows", k.params);
    std::vector<std::string> left;
    for (int r = 1; r <= 7; ++r) left.push_back(input("A" + std::to_string(r)));
    EXPECT_EQ(left, std::vector<std::string>(k.left.begin(), k.left.end()));
    ok(s, "edit.undo");
    EXPECT_EQ(input("A2"), "a");
    EXPECT_EQ(input("A6"), "e");
  }
}

TEST_F(Structure, InsertedRowsTakeTheRowAbovesFormat) {
  edit_book([](Workbook& wb) {
    auto& r = wb.sheet_mut(0)->rows;
    r[1].size = 40.0f;
    r[1].custom = true;
    r[1].hidden = true;
    r[1].outline = 2;
    r[0].size = 30.0f;
  });
  ok(s, "home.insertRows", R"({"rows":"3:4"})");
  const auto& rows_map = sheet().rows;
  for (std::uint32_t r : {2u, 3u}) {
    ASSERT_TRUE(rows_map.count(r)) << r;
    EXPECT_EQ(rows_map.at(r).size, 40.0f);
    EXPECT_TRUE(rows_map.at(r).custom);
    EXPECT_FALSE(rows_map.at(r).hidden);
    EXPECT_EQ(rows_map.at(r).outline, 0);
  }
  // Rows inserted at the top take nothing; the old row 1 moves down.
  ok(s, "home.insertRows", R"({"rows":"1:1"})");
  EXPECT_FALSE(sheet().rows.count(0));
  EXPECT_EQ(sheet().rows.at(1).size, 30.0f);
}

TEST_F(Structure, CellShiftsAndTheirForms) {
  edit_book([](Workbook& wb) {
    using namespace cellwright_model::features;
    auto* sh = wb.sheet_mut(0);
    CondFormat a;
    a.ranges = {*RangeRef::parse("B2:D3")};
    a.rule.kind = CfRule::Blanks{};
    CondFormat b = a;
    b.ranges = {*RangeRef::parse("B1:D3")};
    sh->cond_formats = {a, b};
  });
  set("B2", "v");
  ok(s, "home.insertCells", R"({"range":"B2:C3","shift":"right"})");
  EXPECT_EQ(input("D2"), "v");
  EXPECT_EQ(sheet().cond_formats[0].ranges[0].a1(), "D2:F3");
  // A rule reaching above the shifted rows stays there and goes with its cells in them.
  ASSERT_EQ(sheet().cond_formats[1].ranges.size(), 2u);
  EXPECT_EQ(sheet().cond_formats[1].ranges[0].a1(), "B1:D1");
  EXPECT_EQ(sheet().cond_formats[1].ranges[1].a1(), "D2:F3");
  // "Right" is not "right": it shifts down.
  ok(s, "home.insertCells", R"({"range":"D2","shift":"Right"})");
  EXPECT_EQ(input("D3"), "v");
  ok(s, "home.deleteCells", R"({"range":"D1:D2"})");
  EXPECT_EQ(input("D1"), "v");
  ok(s, "home.deleteCells", R"({"range":"A1:C1","shift":"left"})");
  EXPECT_EQ(input("A1"), "v");
  // The entire-row form inserts rows.
  EXPECT_TRUE(ok(s, "home.insertCells", R"({"range":"C3:D5","shift":"row"})").is_null());
  EXPECT_EQ(s.journal.back().id, "home.insertCells");
  EXPECT_EQ(doc().undo.back().label, "Insert Cells");
  set("A3", "r3");
  ok(s, "home.deleteCells", R"({"range":"B3:B5","shift":"entireRow"})");
  EXPECT_EQ(input("A3"), "");
}

// A cell shift that would move part of a merged area and leave the rest is refused, as in
// Excel: the merged cell would be torn and its value moved out of it. A shift that moves the
// whole area, or misses it, goes ahead.
TEST_F(Structure, CellShiftsRefuseToTearMergedAreas) {
  struct Case {
    const char* merge;
    const char* command;
    const char* params;
    const char* after;  // the merged area afterwards; nullptr when refused
  };
  const Case cases[] = {
      {"B3:C3", "home.insertCells", R"({"range":"B1","shift":"down"})", nullptr},
      {"B3:C3", "home.deleteCells", R"({"range":"C1","shift":"up"})", nullptr},
      {"B3:C3", "home.insertCells", R"({"range":"A3:C3","shift":"down"})", "B4:C4"},
      {"B3:C3", "home.insertCells", R"({"range":"B1:C1","shift":"down"})", "B4:C4"},
      {"B3:C3", "home.deleteCells", R"({"range":"B1:D2","shift":"up"})", "B1:C1"},
      {"B3:C3", "home.insertCells", R"({"range":"B5","shift":"down"})", "B3:C3"},
      {"B3:C3", "home.insertCells", R"({"range":"A3","shift":"right"})", "C3:D3"},
      {"B3:C3", "home.insertCells", R"({"range":"D3","shift":"right"})", "B3:C3"},
      {"B3:B4", "home.insertCells", R"({"range":"A3","shift":"right"})", nullptr},
      {"B3:B4", "home.deleteCells", R"({"range":"A4","shift":"left"})", nullptr},
      {"B3:B4", "home.insertCells", R"({"range":"A3:A4","shift":"right"})", "C3:C4"},
  };
  const std::string msg = "We can't do that to a merged cell.";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params + " over " + c.merge);
    const RangeRef m = *RangeRef::parse(c.merge);
    edit_book([&](Workbook& wb) {
      auto& sh = *wb.sheet_mut(0);
      sh.cells = {};
      sh.merges = {m};
      sh.set_value(m.start.row, m.start.col, cellwright_core::value::Value::text("Head"));
    });
    if (c.after == nullptr) {
      EXPECT_EQ(fails(s, c.command, c.params), msg);
      ASSERT_EQ(sheet().merges.size(), 1u);
      EXPECT_EQ(sheet().merges[0], m);
      EXPECT_EQ(input(m.start.a1()), "Head");
    } else {
      ok(s, c.command, c.params);
      ASSERT_EQ(sheet().merges.size(), 1u);
      const RangeRef after = sheet().merges[0];
      EXPECT_EQ(after.a1(), c.after);
      EXPECT_EQ(input(after.start.a1()), "Head");
    }
  }
}

// A PivotTable's report is laid out by its definition: a cell shift that moved some of its
// cells and not others would put one row's labels beside another's figures, under a
// definition still naming the old place. Such a shift is refused, as in Excel, and the report
// stays as it was; one that moves the whole report, or misses it, goes ahead and the report's
// place follows its cells.
TEST_F(Structure, CellShiftsRefuseToCutThroughAPivotTableReport) {
  struct Case {
    const char* command;
    const char* params;
    const char* report;  // the report's cells afterwards; nullptr when refused
  };
  const Case cases[] = {
      {"home.insertCells", R"({"range":"E5","shift":"down"})", nullptr},
      {"home.insertCells", R"({"range":"D5:E5","shift":"down"})", nullptr},
      {"home.insertCells", R"({"range":"E1","shift":"down"})", nullptr},
      {"home.deleteCells", R"({"range":"D4:E4","shift":"up"})", nullptr},
      {"home.deleteCells", R"({"range":"E1","shift":"up"})", nullptr},
      {"home.insertCells", R"({"range":"E4","shift":"right"})", nullptr},
      {"home.insertCells", R"({"range":"C3:C5","shift":"right"})", nullptr},
      {"home.deleteCells", R"({"range":"C4","shift":"left"})", nullptr},
      {"home.insertCells", R"({"range":"D1:E1","shift":"down"})", "D4:E7"},
      {"home.insertCells", R"({"range":"D3:F3","shift":"down"})", "D4:E7"},
      {"home.deleteCells", R"({"range":"D1:E2","shift":"up"})", "D1:E4"},
      {"home.insertCells", R"({"range":"C1:C9","shift":"right"})", "E3:F6"},
      {"home.deleteCells", R"({"range":"C3:C6","shift":"left"})", "C3:D6"},
      {"home.insertCells", R"({"range":"D8:E8","shift":"down"})", "D3:E6"},
      {"home.insertCells", R"({"range":"F3:F6","shift":"right"})", "D3:E6"},
      {"home.insertCells", R"({"range":"A2:B2","shift":"down"})", "D3:E6"},
  };
  const std::string msg =
      "We can't make this change for the selected cells because it will affect a PivotTable. "
      "Use the field list to change the report. If you are trying to insert or delete cells, "
      "move the PivotTable and try again.";
  // What the report's cells in `area` show, row by row.
  const auto report_cells = [&](const std::string& area) {
    const RangeRef r = *RangeRef::parse(area);
    std::string out;
    for (std::uint32_t row = r.start.row; row <= r.end.row; ++row) {
      for (std::uint32_t col = r.start.col; col <= r.end.col; ++col)
        out += shown(CellRef(row, col).a1()) + "|";
      out += "\n";
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params);
    ok(s, "file.new");
    ok(s, "range.setValues",
       R"({"range":"A1","values":[["a","b"],["x",1],["y",2],["x",3],["y",4]]})");
    ok(s, "insert.pivotTable",
       R"({"source":"Sheet1!A1:B5","destination":"Sheet1!D3","rows":["a"],"values":["b"]})");
    ASSERT_EQ(sheet().pivots.size(), 1u);
    ASSERT_EQ(sheet().pivots[0].last_range->a1(), "D3:E6");
    const std::string before = report_cells("D3:E6");
    ASSERT_EQ(before, "Row Labels|Sum of b|\nx|4|\ny|6|\nGrand Total|10|\n");
    if (c.report == nullptr) {
      EXPECT_EQ(fails(s, c.command, c.params), msg);
      EXPECT_EQ(sheet().pivots[0].last_range->a1(), "D3:E6");
      EXPECT_EQ(report_cells("D3:E6"), before);
      continue;
    }
    ok(s, c.command, c.params);
    ASSERT_EQ(sheet().pivots.size(), 1u);
    EXPECT_EQ(sheet().pivots[0].last_range->a1(), c.report);
    EXPECT_EQ(report_cells(c.report), before);
    // A refresh lays the same figures out in the same place.
    ok(s, "pivot.refresh", R"({"pivot":"PivotTable1"})");
    EXPECT_EQ(sheet().pivots[0].last_range->a1(), c.report);
    EXPECT_EQ(report_cells(c.report), before);
  }
}

// Manual page breaks and print titles go with their rows and columns when lines are inserted
// or deleted, as Excel's do: a page still starts at the row it started at, a break on a
// deleted line goes with it, and the titles grow or shrink by the lines among them.
TEST_F(Structure, PageBreaksAndPrintTitlesFollowTheirLines) {
  using Lines = std::vector<std::uint32_t>;
  using Span = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
  struct Case {
    const char* command;
    const char* params;
    Lines row_breaks, col_breaks;
    Span title_rows, title_cols;
  };
  const Span rows12 = std::make_pair(0u, 1u), colA = std::make_pair(0u, 0u);
  const std::vector<Case> cases = {
      {"home.insertRows", R"({"rows":"3:4"})", {7, 12}, {3}, rows12, colA},
      {"home.insertRows", R"({"rows":"2:2"})", {6, 11}, {3}, std::make_pair(0u, 2u), colA},
      {"home.insertRows", R"({"rows":"1:1"})", {6, 11}, {3}, std::make_pair(1u, 2u), colA},
      {"home.insertRows", R"({"rows":"6:6"})", {6, 11}, {3}, rows12, colA},
      {"home.deleteRows", R"({"rows":"6:6"})", {9}, {3}, rows12, colA},
      {"home.deleteRows", R"({"rows":"1:1"})", {4, 9}, {3}, std::make_pair(0u, 0u), colA},
      {"home.deleteRows", R"({"rows":"1:2"})", {3, 8}, {3}, std::nullopt, colA},
      {"home.deleteRows", R"({"rows":"2:7"})", {4}, {3}, std::make_pair(0u, 0u), colA},
      {"home.insertColumns", R"({"cols":"A:A"})", {5, 10}, {4}, rows12, std::make_pair(1u, 1u)},
      {"home.deleteColumns", R"({"cols":"A:A"})", {5, 10}, {2}, rows12, std::nullopt},
      {"home.deleteColumns", R"({"cols":"D:D"})", {5, 10}, {}, rows12, colA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params);
    edit_book([](Workbook& wb) {
      auto& p = wb.sheet_mut(0)->print;
      p.row_breaks = {5, 10};
      p.col_breaks = {3};
      p.title_rows = std::make_pair(0u, 1u);
      p.title_cols = std::make_pair(0u, 0u);
    });
    ok(s, c.command, c.params);
    const auto& p = sheet().print;
    EXPECT_EQ(p.row_breaks, c.row_breaks);
    EXPECT_EQ(p.col_breaks, c.col_breaks);
    EXPECT_EQ(p.title_rows, c.title_rows);
    EXPECT_EQ(p.title_cols, c.title_cols);
  }
}

TEST_F(Structure, TablesRefusePartialShifts) {
  give_table("B2:C5", false);
  const std::string msg =
      "This operation isn't allowed: it would shift cells in a table on your worksheet.";
  EXPECT_EQ(fails(s, "home.insertCells", R"({"range":"B3","shift":"down"})"), msg);
  EXPECT_EQ(fails(s, "home.deleteCells", R"({"range":"B2:C2"})"), msg);
  EXPECT_EQ(fails(s, "home.insertCells", R"({"range":"A3","shift":"right"})"), msg);
  // Covering the table's columns moves it whole; a row shift wholly above it is free.
  ok(s, "home.insertCells", R"({"range":"B1:C1","shift":"down"})");
  EXPECT_EQ(sheet().tables[0].range.a1(), "B3:C6");
  ok(s, "home.insertCells", R"({"range":"A3:A6","shift":"right"})");
  EXPECT_EQ(sheet().tables[0].range.a1(), "C3:D6");
  // Columns inserted inside widen the table with new names.
  ok(s, "home.insertColumns", R"({"cols":"D:E"})");
  ASSERT_EQ(sheet().tables[0].columns.size(), 4u);
  EXPECT_EQ(sheet().tables[0].range.a1(), "C3:F6");
  ok(s, "home.deleteColumns", R"({"cols":"C:F"})");
  EXPECT_TRUE(sheet().tables.empty());
}

// The totals row is the table's last row: deleting the rows that hold it leaves a table
// without one, so that the data row above it is neither drawn as totals nor left out of the
// column's sum.
TEST_F(Structure, DeletingTheTotalsRowTurnsItOff) {
  set("C3", "1");
  set("C4", "2");
  set("C5", "3");
  give_table("B2:C6", true);
  set("E1", "=SUM(T[b])");
  struct Case {
    const char* command;
    const char* params;
    const char* range;
    bool totals;
    double sum;
  };
  const Case cases[] = {
      {"home.deleteRows", R"({"rows":"6:6"})", "B2:C5", false, 6},
      {"home.deleteRows", R"({"rows":"5:7"})", "B2:C4", false, 3},
      {"home.deleteRows", R"({"rows":"4:4"})", "B2:C5", true, 4},
      {"home.deleteCells", R"({"range":"A6:D6","shift":"up"})", "B2:C5", false, 6},
      {"home.deleteCells", R"({"range":"B5:C5","shift":"up"})", "B2:C5", true, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params);
    ok(s, c.command, c.params);
    ASSERT_EQ(sheet().tables.size(), 1u);
    EXPECT_EQ(sheet().tables[0].range.a1(), c.range);
    EXPECT_EQ(sheet().tables[0].totals_row, c.totals);
    EXPECT_EQ(value("E1"), Json(c.sum));
    ok(s, "edit.undo");
    EXPECT_TRUE(sheet().tables[0].totals_row);
  }
}

// Deleting every data row of a table leaves it one empty data row, as Excel does: a table of its
// header row alone is a file Excel repairs on open, and its name would give #REF!. The table
// takes the empty row under it, or a row is inserted under its header in its own columns, so
// nothing from under the table is taken into it; undo brings the rows back.
TEST_F(Structure, DeletingEveryDataRowOfATableKeepsOneEmptyRow) {
  struct Case {
    const char* command;
    const char* params;
    bool totals;        // the table B2:C5 (data in rows 3 to 5) has a total row 6
    const char* range;  // the table after the deletion
    bool totals_after;
    const char* below;   // where B8 ("below") is then
    const char* beside;  // where E8 ("beside") is then
  };
  const Case cases[] = {
      {"home.deleteRows", R"({"rows":"3:5"})", false, "B2:C3", false, "B5", "E5"},
      {"home.deleteRows", R"({"rows":"3:3,4:5"})", false, "B2:C3", false, "B5", "E5"},
      {"home.deleteCells", R"({"range":"B3:C5"})", false, "B2:C3", false, "B5", "E8"},
      {"home.deleteCells", R"({"range":"A3:D5","shift":"up"})", false, "B2:C3", false, "B5", "E8"},
      {"home.deleteCells", R"({"range":"B3:C5","shift":"entireRow"})", false, "B2:C3", false, "B5",
       "E5"},
      // The total row stays the last: the empty row is inserted above it, in the table's columns.
      {"home.deleteRows", R"({"rows":"3:5"})", true, "B2:C4", true, "B6", "E5"},
      {"home.deleteCells", R"({"range":"B3:C5"})", true, "B2:C4", true, "B6", "E8"},
      {"home.deleteRows", R"({"rows":"3:6"})", true, "B2:C3", false, "B4", "E4"},
      // Something right under the table: the row is inserted, in the table's columns alone.
      {"home.deleteRows", R"({"rows":"3:7"})", false, "B2:C3", false, "B4", "E3"},
      // A data row left over: nothing is added.
      {"home.deleteRows", R"({"rows":"3:4"})", false, "B2:C3", false, "B6", "E6"},
  };
  const std::pair<const char*, const char*> cells[] = {
      {"B2", "a"}, {"C2", "b"}, {"B3", "x"},     {"C3", "1"},      {"B4", "y"},         {"C4", "2"},
      {"B5", "z"}, {"C5", "3"}, {"B8", "below"}, {"E8", "beside"}, {"E1", "=SUM(T[b])"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params + (c.totals ? " with totals" : ""));
    ok(s, "edit.clearAll", R"({"range":"A1:H12"})");
    for (const auto& [a1, v] : cells) set(a1, v);
    give_table(c.totals ? "B2:C6" : "B2:C5", c.totals);
    ok(s, c.command, c.params);
    ASSERT_EQ(sheet().tables.size(), 1u);
    const auto& t = sheet().tables[0];
    EXPECT_EQ(t.range.a1(), c.range);
    EXPECT_EQ(t.totals_row, c.totals_after);
    if (std::string(c.params) != R"({"rows":"3:4"})") {
      EXPECT_EQ(value("B3"), Json());
      EXPECT_EQ(value("C3"), Json());
      EXPECT_EQ(value("E1"), Json(0.0));
    }
    EXPECT_EQ(value(c.below), "below");
    EXPECT_EQ(value(c.beside), "beside");
    ok(s, "edit.undo");
    EXPECT_EQ(sheet().tables[0].range.a1(), c.totals ? "B2:C6" : "B2:C5");
    EXPECT_EQ(value("C5"), Json(3.0));
    EXPECT_EQ(value("B8"), "below");
  }
  // Two tables side by side, emptied by one deletion.
  give_table("B2:C5", false);
  edit_book([](Workbook& wb) {
    auto u = wb.sheet(0)->tables[0];
    u.id = 2;
    u.name = "U";
    u.range = *RangeRef::parse("E2:F5");
    wb.sheet_mut(0)->tables.push_back(u);
  });
  const std::pair<const char*, const char*> deletions[] = {
      {"home.deleteRows", R"({"rows":"3:5"})"},
      {"home.deleteCells", R"({"range":"B3:F5","shift":"up"})"}};
  for (const auto& [command, params] : deletions) {
    SCOPED_TRACE(params);
    ok(s, command, params);
    ASSERT_EQ(sheet().tables.size(), 2u);
    EXPECT_EQ(sheet().tables[0].range.a1(), "B2:C3");
    EXPECT_EQ(sheet().tables[1].range.a1(), "E2:F3");
    EXPECT_EQ(value("B5"), "below");
    ok(s, "edit.undo");
  }
}

// A structured reference to a table column that a deletion takes away gives #REF!, as a
// reference to the deleted cells would, rather than naming a column the table no longer has.
TEST_F(Structure, DeletedTableColumnsLeaveRefErrors) {
  set("B2", "a");
  set("C2", "b");
  set("D2", "c");
  give_table("B2:D5", false, {"a", "b", "c"});
  set("A10", "=SUM(T[a])");
  set("A11", "=SUM(T[B])");
  set("A12", "=ROWS(T[#All])");
  set("A13", "=SUM(T[[a]:[b]])");
  struct Case {
    const char* command;
    const char* params;
    const char* a10;
    const char* a11;
    const char* a12;
    const char* a13;
  };
  const Case cases[] = {
      {"home.deleteColumns", R"({"cols":"C:C"})", "=SUM(T[a])", "=SUM(#REF!)", "=ROWS(T[#All])",
       "=SUM(T[a])"},
      {"home.deleteColumns", R"({"cols":"B:B"})", "=SUM(#REF!)", "=SUM(T[B])", "=ROWS(T[#All])",
       "=SUM(T[b])"},
      {"home.deleteColumns", R"({"cols":"B:C"})", "=SUM(#REF!)", "=SUM(#REF!)", "=ROWS(T[#All])",
       "=SUM(#REF!)"},
      {"home.deleteColumns", R"({"cols":"B:D"})", "=SUM(#REF!)", "=SUM(#REF!)", "=ROWS(#REF!)",
       "=SUM(#REF!)"},
      {"home.deleteColumns", R"({"cols":"E:F"})", "=SUM(T[a])", "=SUM(T[B])", "=ROWS(T[#All])",
       "=SUM(T[[a]:[b]])"},
      // Cells shifted left over all the table's rows take its columns as well.
      {"home.deleteCells", R"({"range":"C1:C6","shift":"left"})", "=SUM(T[a])", "=SUM(#REF!)",
       "=ROWS(T[#All])", "=SUM(T[a])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    ok(s, c.command, c.params);
    EXPECT_EQ(input("A10"), c.a10);
    EXPECT_EQ(input("A11"), c.a11);
    EXPECT_EQ(input("A12"), c.a12);
    EXPECT_EQ(input("A13"), c.a13);
    ok(s, "edit.undo");
    EXPECT_EQ(input("A11"), "=SUM(T[B])");
  }
}

// A column span loses its deleted end columns as A1:C1 does, whatever order it is written in
// and whatever items it carries; a reference without a table name, in a cell of the table or
// in a column formula, follows the deletion as a named one does.
TEST_F(Structure, StructuredSpansShrinkAndThisRowReferencesFollow) {
  ok(s, "range.setValues",
     R"({"range":"B2","values":[["a","b","c","d","e"],[13,23,33,43],[14,24,34,44],[15,25,35,45]]})");
  give_table("B2:F5", false, {"a", "b", "c", "d", "e"});
  edit_book([](Workbook& wb) { wb.sheet_mut(0)->tables[0].columns[4].formula = "[@a]+[@d]"; });
  const char* outside[] = {"=SUM(T[[a]:[c]])", "=SUM(T[[d]:[b]])", "=SUM(T[[#Data],[b]:[d]])",
                           "=SUM(T[[a]:[b]])"};
  for (int i = 0; i < 4; ++i) set("A" + std::to_string(i + 7), outside[i]);
  set("F3", "=[@a]");
  set("F4", "=SUM([[#This Row],[a]:[c]])");
  set("F5", "=SUM([[#This Row],[b]:[d]])");
  struct Case {
    const char* cols;
    char inside;                       // the column holding the table's last column afterwards
    std::vector<std::string> outside;  // A7 to A10
    std::vector<std::string> inside_inputs;  // rows 3 to 5 of the last column
    std::string column_formula;
    std::vector<std::string> shown;  // A7 to A10, then the inside cells
  };
  const Case cases[] = {
      // The middle of a span goes: the span keeps its ends.
      {"C:C",
       'E',
       {"=SUM(T[[a]:[c]])", "=SUM(T[[d]:[c]])", "=SUM(T[[#Data],[c]:[d]])", "=SUM(T[a])"},
       {"=[@a]", "=SUM([[#This Row],[a]:[c]])", "=SUM([[#This Row],[c]:[d]])"},
       "[@a]+[@d]",
       {"144", "234", "234", "42", "13", "48", "80"}},
      // A first end goes: the span starts at the column after it.
      {"B:B",
       'E',
       {"=SUM(T[[b]:[c]])", "=SUM(T[[d]:[b]])", "=SUM(T[[#Data],[b]:[d]])", "=SUM(T[b])"},
       {"=#REF!", "=SUM([[#This Row],[b]:[c]])", "=SUM([[#This Row],[b]:[d]])"},
       "#REF!+[@d]",
       {"174", "306", "306", "72", "#REF!", "58", "105"}},
      // A last end goes: the span ends at the column before it.
      {"D:D",
       'E',
       {"=SUM(T[[a]:[b]])", "=SUM(T[[d]:[b]])", "=SUM(T[[#Data],[b]:[d]])", "=SUM(T[[a]:[b]])"},
       {"=[@a]", "=SUM([[#This Row],[a]:[b]])", "=SUM([[#This Row],[b]:[d]])"},
       "[@a]+[@d]",
       {"114", "204", "204", "114", "13", "38", "70"}},
      // Both ends move onto one column: the span names that column alone.
      {"C:D",
       'D',
       {"=SUM(T[a])", "=SUM(T[d])", "=SUM(T[[#Data],[d]])", "=SUM(T[a])"},
       {"=[@a]", "=SUM([@a])", "=SUM([@d])"},
       "[@a]+[@d]",
       {"42", "132", "132", "42", "13", "14", "45"}},
  };
  const auto texts = [&](char col, int first, int last, bool shown) {
    std::vector<std::string> out;
    for (int r = first; r <= last; ++r) {
      const std::string cell = std::string(1, col) + std::to_string(r);
      out.push_back(shown ? Book::shown(cell) : input(cell));
    }
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cols);
    ok(s, "home.deleteColumns", Json{{"cols", c.cols}}.dump());
    EXPECT_EQ(texts('A', 7, 10, false), c.outside);
    EXPECT_EQ(texts(c.inside, 3, 5, false), c.inside_inputs);
    EXPECT_EQ(sheet().tables[0].columns.back().formula, c.column_formula);
    auto shown = texts('A', 7, 10, true);
    for (auto& t : texts(c.inside, 3, 5, true)) shown.push_back(t);
    EXPECT_EQ(shown, c.shown);
    ok(s, "edit.undo");
    EXPECT_EQ(input("A7"), outside[0]);
  }
}

// Structured references written outside cells (defined names, rule formulas, validation
// formulas and chart series) follow a deletion of table columns as cell formulas do, so what
// they show afterwards is what the cells left in the table give.
struct TableOutsideCells : Structure {
  void SetUp() override {
    Structure::SetUp();
    ok(s, "range.setValues",
       R"({"range":"B2","values":[["a","b","c"],[1,10,100],[2,20,200],[3,30,300]]})");
    give_table("B2:D5", false, {"a", "b", "c"});
  }
  // Deletes the columns, checks the case through `check`, and undoes the deletion.
  template <class F>
  void after_deleting(const char* cols, F&& check) {
    SCOPED_TRACE(cols);
    ok(s, "home.deleteColumns", Json{{"cols", cols}}.dump());
    check();
    ok(s, "edit.undo");
  }
};

TEST_F(TableOutsideCells, DefinedNamesFollowTheDeletedColumns) {
  edit_book([](Workbook& wb) {
    wb.names.push_back({"Span", std::nullopt, "=T[[a]:[b]]", "", false});
    wb.names.push_back({"Third", std::nullopt, "=T[c]", "", false});
  });
  set("A10", "=SUM(Span)");
  set("A11", "=SUM(Third)");
  struct Case {
    const char* cols;
    const char* span;
    const char* third;
    const char* sum_span;  // shown in A10
    const char* sum_third;
  };
  const Case cases[] = {
      {"C:C", "=T[a]", "=T[c]", "6", "600"},
      {"B:B", "=T[b]", "=T[c]", "60", "600"},
      {"D:D", "=T[[a]:[b]]", "=#REF!", "66", "#REF!"},
      {"B:D", "=#REF!", "=#REF!", "#REF!", "#REF!"},
      {"F:G", "=T[[a]:[b]]", "=T[c]", "66", "600"},
  };
  for (const auto& c : cases) {
    after_deleting(c.cols, [&] {
      const auto& names = doc().workbook->names;
      ASSERT_EQ(names.size(), 2u);
      EXPECT_EQ(names[0].formula, c.span);
      EXPECT_EQ(names[1].formula, c.third);
      EXPECT_EQ(shown("A10"), c.sum_span);
      EXPECT_EQ(shown("A11"), c.sum_third);
    });
  }
}

TEST_F(TableOutsideCells, RuleFormulasFollowTheDeletedColumns) {
  using cellwright_model::features::CfRule;
  cellwright_model::style::Style fill;
  fill.fill.pattern = cellwright_model::style::PatternType::Solid;
  fill.fill.fg = cellwright_model::style::Color::rgb(0xFFC7CE);
  set("A21", "50");
  edit_book([&](Workbook& wb) {
    const auto rule = [&](const char* range, CfRule::Kind kind, std::uint32_t priority) {
      cellwright_model::features::CondFormat cf;
      cf.ranges = {*RangeRef::parse(range)};
      cf.rule.kind = std::move(kind);
      cf.priority = priority;
      return cf;
    };
    wb.sheet_mut(0)->cond_formats = {
        rule("A20", CfRule::Expression{"SUM(T[[a]:[b]])>50", fill}, 1),
        rule("A21",
             CfRule::CellIs{cellwright_model::features::CfOperator::Less, "MIN(T[[b]:[c]])",
                            std::nullopt, fill},
             2),
        // Written in the table without its name, as the table's own cells read it.
        rule("B3:D5", CfRule::Expression{"[@a]>1", fill}, 3)};
  });
  struct Case {
    const char* cols;
    std::vector<std::string> texts;  // the three rules' formulas, in order
    std::vector<bool> drawn;         // whether A20, A21 and B4 are filled
  };
  const Case cases[] = {
      {"C:C", {"SUM(T[a])>50", "MIN(T[c])", "[@a]>1"}, {false, true, true}},
      {"B:B", {"SUM(T[b])>50", "MIN(T[[b]:[c]])", "#REF!>1"}, {true, false, false}},
      {"D:D", {"SUM(T[[a]:[b]])>50", "MIN(T[b])", "[@a]>1"}, {true, false, true}},
      // An error bound takes its place in the value order, above every number.
      {"B:D", {"SUM(#REF!)>50", "MIN(#REF!)"}, {false, true, false}},
      {"F:G", {"SUM(T[[a]:[b]])>50", "MIN(T[[b]:[c]])", "[@a]>1"}, {true, false, true}},
  };
  const auto text_of = [](const cellwright_model::features::CondFormat& cf) {
    if (const auto* e = std::get_if<CfRule::Expression>(&cf.rule.kind)) return e->formula;
    if (const auto* c = std::get_if<CfRule::CellIs>(&cf.rule.kind)) return c->a;
    return std::string("(another kind)");
  };
  for (const auto& c : cases) {
    after_deleting(c.cols, [&] {
      std::vector<std::string> texts;
      for (const auto& cf : sheet().cond_formats) texts.push_back(text_of(cf));
      EXPECT_EQ(texts, c.texts);
      cellwright_engine::cf::CfCache cache;
      std::vector<bool> drawn;
      for (const char* cell : {"A20", "A21", "B4"}) {
        const auto at = *CellRef::parse(cell);
        const auto look = cache.look(*doc().workbook, 0, at.row, at.col);
        drawn.push_back(look && look->style && look->style->fill.fg == fill.fill.fg);
      }
      EXPECT_EQ(drawn, c.drawn);
    });
  }
}

TEST_F(TableOutsideCells, ValidationFormulasFollowTheDeletedColumns) {
  ok(s, "data.validation",
     R"~({"range":"A30","type":"whole","operator":"lessOrEqual","formula1":"=SUM(T[[a]:[b]])"})~");
  ok(s, "data.validation",
     R"~({"range":"A31","type":"custom","formula1":"=A31<MIN(T[[b]:[c]])"})~");
  struct Case {
    const char* cols;
    const char* whole;   // the formula of A30's rule
    const char* custom;  // of A31's
    bool takes_50_in_a30;
    bool takes_50_in_a31;
  };
  const Case cases[] = {
      {"C:C", "SUM(T[a])", "A31<MIN(T[c])", false, true},
      {"B:B", "SUM(T[b])", "A31<MIN(T[[b]:[c]])", true, false},
      {"D:D", "SUM(T[[a]:[b]])", "A31<MIN(T[b])", true, false},
      {"B:D", "SUM(#REF!)", "A31<MIN(#REF!)", false, false},
      {"F:G", "SUM(T[[a]:[b]])", "A31<MIN(T[[b]:[c]])", true, false},
  };
  const auto takes = [&](const char* cell) {
    return ok(s, "data.validate", Json{{"cell", cell}, {"input", "50"}}.dump())["ok"] == true;
  };
  for (const auto& c : cases) {
    after_deleting(c.cols, [&] {
      ASSERT_EQ(sheet().validations.size(), 2u);
      EXPECT_EQ(sheet().validations[0].f1, c.whole);
      EXPECT_EQ(sheet().validations[1].f1, c.custom);
      EXPECT_EQ(takes("A30"), c.takes_50_in_a30);
      EXPECT_EQ(takes("A31"), c.takes_50_in_a31);
    });
  }
}

TEST_F(TableOutsideCells, ChartSeriesFollowTheDeletedColumns) {
  edit_book([](Workbook& wb) {
    cellwright_model::features::Chart chart;
    chart.id = 1;
    chart.anchor.cell = *CellRef::parse("H2");
    chart.anchor.width = 200;
    chart.anchor.height = 120;
    cellwright_model::features::Series first;
    first.values = "T[b]";
    first.categories = "T[a]";
    cellwright_model::features::Series second;
    second.values = "T[[b]:[c]]";
    chart.series = {first, second};
    wb.sheet_mut(0)->charts = {chart};
  });
  using Values = std::vector<std::optional<double>>;
  struct Case {
    const char* cols;
    std::vector<std::string> texts;  // first values, first categories, second values
    std::vector<Values> values;      // of the two series as the chart draws them
  };
  const Case cases[] = {
      // A series of gone cells draws one empty point; a series over two columns takes its
      // values row by row.
      {"C:C", {"#REF!", "T[a]", "T[c]"}, {{std::nullopt}, {100, 200, 300}}},
      {"B:B", {"T[b]", "#REF!", "T[[b]:[c]]"}, {{10, 20, 30}, {10, 100, 20, 200, 30, 300}}},
      {"D:D", {"T[b]", "T[a]", "T[b]"}, {{10, 20, 30}, {10, 20, 30}}},
      {"B:D", {"#REF!", "#REF!", "#REF!"}, {{std::nullopt}, {std::nullopt}}},
      {"F:G", {"T[b]", "T[a]", "T[[b]:[c]]"}, {{10, 20, 30}, {10, 100, 20, 200, 30, 300}}},
  };
  for (const auto& c : cases) {
    after_deleting(c.cols, [&] {
      ASSERT_EQ(sheet().charts.size(), 1u);
      const auto& series = sheet().charts[0].series;
      ASSERT_EQ(series.size(), 2u);
      EXPECT_EQ((std::vector<std::string>{series[0].values, series[0].categories.value_or(""),
                                          series[1].values}),
                c.texts);
      const auto data = cellwright_chart::resolve::resolve(*doc().workbook, 0, sheet().charts[0]);
      std::vector<Values> values;
      for (const auto& d : data.series) values.push_back(d.values);
      EXPECT_EQ(values, c.values);
    });
  }
}

// A link into the workbook follows its cells as a formula does; once they are gone it keeps
// its sheet and names #REF! there, so that a saved file still holds a place of that sheet
// rather than a bare "REF!" when the leading "#" is dropped.
TEST_F(Structure, LinksIntoDeletedCellsKeepTheirSheet) {
  ok(s, "home.insertSheet", R"({"name":"Other"})");
  ok(s, "sheet.activate", R"({"sheet":0})");
  const char* targets[] = {"Sheet1!A10",    "#Sheet1!A10", "'Sheet1'!B10:C10", "Sheet1!A12",
                           "Sheet1!A9:A11", "Other!B2",    "#Other!B2:B20",    "Sheet1"};
  edit_book([&](Workbook& wb) {
    for (std::uint32_t i = 0; i < std::size(targets); ++i)
      wb.sheet_mut(0)->hyperlinks[CellRef(i, 0)].target = targets[i];
  });
  struct Case {
    const char* command;
    const char* params;
    std::vector<std::string> targets;
  };
  const Case cases[] = {
      {"home.deleteRows",
       R"({"rows":"10:10"})",
       {"Sheet1!#REF!", "#Sheet1!#REF!", "'Sheet1'!#REF!", "Sheet1!A11", "Sheet1!A9:A10",
        "Other!B2", "#Other!B2:B20", "Sheet1"}},
      {"home.deleteSheet",
       R"({"sheet":1})",
       {"Sheet1!A10", "#Sheet1!A10", "'Sheet1'!B10:C10", "Sheet1!A12", "Sheet1!A9:A11",
        "Other!#REF!", "#Other!#REF!", "Sheet1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ok(s, c.command, c.params);
    std::vector<std::string> now;
    for (const auto& [cell, link] : sheet().hyperlinks) now.push_back(link.target);
    EXPECT_EQ(now, c.targets);
    ok(s, "edit.undo");
  }
}

TEST_F(Structure, ProtectionRulesForLines) {
  using cellwright_model::features::SheetProtection;
  std::uint32_t unlocked = 0;
  edit_book([&](Workbook& wb) {
    auto st = wb.styles.get(0);
    st.protection.locked = false;
    unlocked = wb.styles.intern(st);
    SheetProtection p;
    p.delete_rows = true;
    wb.sheet_mut(0)->protection = p;
    wb.sheet_mut(0)->rows[4].style = unlocked;
    wb.sheet_mut(0)->cells.set(
        4, 1, cellwright_model::cell::Cell(cellwright_core::value::Value(), {}, unlocked));
  });
  const std::string msg = "The cell or chart you're trying to change is on a protected sheet.";
  const auto before = doc().workbook;
  EXPECT_EQ(fails(s, "home.insertRows", R"({"rows":"2:2"})"), msg);
  EXPECT_EQ(fails(s, "home.deleteColumns", R"({"cols":"B:B"})"), msg);
  EXPECT_EQ(fails(s, "home.deleteRows", R"({"rows":"2:2"})"), msg);
  EXPECT_EQ(doc().workbook, before);
  EXPECT_TRUE(doc().undo.empty());
  ok(s, "home.deleteRows", R"({"rows":"5:5"})");
  EXPECT_EQ(doc().undo.size(), 1u);
}

TEST_F(Structure, FeaturesFollowARowInsertion) {
  edit_book([](Workbook& wb) {
    using namespace cellwright_model::features;
    auto* sh = wb.sheet_mut(0);
    sh->merges = {*RangeRef::parse("A5:B5"), *RangeRef::parse("C2:C3")};
    Validation v;
    v.ranges = {*RangeRef::parse("D4:D8")};
    v.kind = ValidationKind::Custom;
    v.f1 = "D4>A$10";
    sh->validations = {v};
    sh->autofilter = AutoFilter{*RangeRef::parse("A4:C20"), {}};
    sh->comments[CellRef(5, 0)] = Comment{};
    sh->hyperlinks[CellRef(6, 0)] = Hyperlink{"Sheet1!A10", std::nullopt, false};
    Image img;
    img.id = 1;
    img.anchor.cell = CellRef(1, 1);
    img.anchor.height = 60.0f;  // three default rows: rows 2 to 4
    img.anchor.width = 10.0f;
    sh->images = {img};
    Image abs = img;
    abs.id = 2;
    abs.anchor.mode = AnchorMode::Absolute;
    sh->images.push_back(abs);
    Sparkline sp;
    sp.cell = CellRef(9, 5);
    sp.source = "Sheet1!A10:E10";
    sh->sparklines = {sp};
    sh->print.print_area = *RangeRef::parse("A1:E20");
    wb.names.push_back({"Top", std::nullopt, "=Sheet1!$A$10", "", false});
  });
  ok(s, "home.insertRows", R"({"rows":"3:4"})");
  const auto& sh = sheet();
  ASSERT_EQ(sh.merges.size(), 2u);
  EXPECT_EQ(sh.merges[0].a1(), "A7:B7");
  EXPECT_EQ(sh.merges[1].a1(), "C2:C5");
  EXPECT_EQ(sh.validations[0].ranges[0].a1(), "D6:D10");
  EXPECT_EQ(sh.validations[0].f1, "D6>A$12");
  EXPECT_EQ(sh.autofilter->range.a1(), "A6:C22");
  EXPECT_TRUE(sh.comments.count(CellRef(7, 0)));
  ASSERT_TRUE(sh.hyperlinks.count(CellRef(8, 0)));
  EXPECT_EQ(sh.hyperlinks.at(CellRef(8, 0)).target, "Sheet1!A12");
  // The picture spans the inserted rows, so it grows by them; the absolute one stays.
  EXPECT_EQ(sh.images[0].anchor.cell, CellRef(1, 1));
  EXPECT_FLOAT_EQ(sh.images[0].anchor.height, 100.0f);
  EXPECT_EQ(sh.images[1].anchor, doc().undo.back().workbook->sheet(0)->images[1].anchor);
  EXPECT_EQ(sh.sparklines[0].cell, CellRef(11, 5));
  EXPECT_EQ(sh.sparklines[0].source, "Sheet1!A12:E12");
  EXPECT_EQ(sh.print.print_area->a1(), "A1:E22");
  EXPECT_EQ(doc().workbook->names[0].formula, "=Sheet1!$A$12");
  // Deleting the merge's row drops it; deleting the comment's row drops the comment.
  ok(s, "home.deleteRows", R"({"rows":"7:9"})");
  EXPECT_EQ(sheet().merges.size(), 1u);
  EXPECT_TRUE(sheet().comments.empty());
  EXPECT_TRUE(sheet().hyperlinks.empty());
}

// A picture that moves and sizes with its cells keeps its cells over rows hidden under it:
// rows inserted below its last cell leave it as it is, rows inserted inside it grow it.
TEST_F(Structure, APictureOverHiddenRowsKeepsItsCellsThroughInsertedRows) {
  struct Case {
    const char* rows;
    float height;
  };
  for (const Case& c : {Case{"17:18", 100}, Case{"14:15", 140}}) {
    SCOPED_TRACE(c.rows);
    s.new_workbook();
    edit_book([](Workbook& wb) {
      using namespace cellwright_model::features;
      auto* sh = wb.sheet_mut(0);
      Image img;
      img.id = 1;
      img.anchor.cell = CellRef(10, 2);  // C11 down to the end of row 15, every row shown
      img.anchor.width = 64;
      img.anchor.height = 100;
      sh->images = {img};
      sh->rows[11].hidden = true;
      sh->rows[12].hidden = true;
    });
    ok(s, "home.insertRows", Json{{"rows", c.rows}}.dump());
    ASSERT_EQ(sheet().images.size(), 1u);
    EXPECT_EQ(sheet().images[0].anchor.cell, CellRef(10, 2));
    EXPECT_FLOAT_EQ(sheet().images[0].anchor.height, c.height);
    ok(s, "edit.undo");
    EXPECT_FLOAT_EQ(sheet().images[0].anchor.height, 100);
  }
}

// Every range of a print area of several follows inserted and deleted rows; when the first
// range is deleted the next one becomes the print area, and setting a print area replaces
// them all.
TEST_F(Structure, EveryRangeOfAPrintAreaFollowsRowEdits) {
  edit_book([](Workbook& wb) {
    auto& p = wb.sheet_mut(0)->print;
    p.print_area = *RangeRef::parse("A1:C2");
    p.more_print_areas = {*RangeRef::parse("E4:F6"), *RangeRef::parse("A8:B9")};
  });
  const auto areas = [&] {
    std::string out = sheet().print.print_area ? sheet().print.print_area->a1() : "none";
    for (const auto& r : sheet().print.more_print_areas) out += "," + r.a1();
    return out;
  };
  ok(s, "home.insertRows", R"({"rows":"3:4"})");
  EXPECT_EQ(areas(), "A1:C2,E6:F8,A10:B11");
  ok(s, "home.deleteRows", R"({"rows":"1:2"})");
  EXPECT_EQ(areas(), "E4:F6,A8:B9");
  ok(s, "home.deleteRows", R"({"rows":"8:9"})");
  EXPECT_EQ(areas(), "E4:F6");
  const auto more = [&] {
    edit_book([](Workbook& wb) {
      wb.sheet_mut(0)->print.more_print_areas = {*RangeRef::parse("H1:H2")};
    });
  };
  more();
  ok(s, "pageLayout.pageSetup", R"({"printArea":"B2:C3"})");
  EXPECT_EQ(areas(), "B2:C3");
  more();
  ok(s, "pageLayout.printArea", R"({"range":"D1:D4"})");
  EXPECT_EQ(areas(), "D1:D4");
  more();
  ok(s, "pageLayout.printArea", R"({"clear":true})");
  EXPECT_EQ(areas(), "none");
  // A paper chosen replaces a paper the file named only by its code.
  edit_book([](Workbook& wb) { wb.sheet_mut(0)->print.paper_code = std::uint16_t{70}; });
  ok(s, "pageLayout.size", R"({"paper":"Legal"})");
  EXPECT_EQ(sheet().print.paper, "Legal");
  EXPECT_FALSE(sheet().print.paper_code);
}

// A rule's formula is written for the first cell of its first range; when an edit takes that
// cell away, the rule keeps meaning the same neighbours for every cell it still covers.
TEST_F(Structure, RuleFormulasKeepTheirMeaningWhenTheFirstCellGoes) {
  struct Case {
    const char* command;
    const char* params;
    const char* range;  // of both rules afterwards
    const char* row_rule;
    const char* cell_rule;
  };
  const Case cases[] = {
      {"home.deleteRows", R"({"rows":"2:2"})", "B2:D8", "$A2>5", "B2<>C2"},
      {"home.deleteRows", R"({"rows":"1:3"})", "B1:D6", "$A1>5", "B1<>C1"},
      {"home.deleteRows", R"({"rows":"5:5"})", "B2:D8", "$A2>5", "B2<>C2"},
      {"home.insertRows", R"({"rows":"1:1"})", "B3:D10", "$A3>5", "B3<>C3"},
      {"home.deleteColumns", R"({"cols":"B:B"})", "B2:C9", "$A2>5", "B2<>C2"},
      // The cells move up past column A, which stays: they now sit beside the row below.
      {"home.deleteCells", R"({"range":"B2:D2","shift":"up"})", "B2:D8", "$A3>5", "B2<>C2"},
      {"home.deleteCells", R"({"range":"B2:B9","shift":"left"})", "B2:C9", "$A2>5", "B2<>C2"},
  };
  for (const Case& c : cases) {
    edit_book([](Workbook& wb) {
      using namespace cellwright_model::features;
      auto* sh = wb.sheet_mut(0);
      CondFormat cf;
      cf.ranges = {*RangeRef::parse("B2:D9")};
      cf.rule.kind = CfRule::Expression{"$A2>5", {}};
      CondFormat is = cf;
      is.rule.kind = CfRule::CellIs{CfOperator::Between, "B2", "C2", {}};
      sh->cond_formats = {cf, is};
      Validation v;
      v.ranges = cf.ranges;
      v.kind = ValidationKind::Custom;
      v.f1 = "$A2>5";
      sh->validations = {v};
    });
    ok(s, c.command, c.params);
    const auto& sh = sheet();
    const std::string what = std::string(c.command) + " " + c.params;
    ASSERT_EQ(sh.cond_formats.size(), 2u) << what;
    EXPECT_EQ(sh.cond_formats[0].ranges.at(0).a1(), c.range) << what;
    using cellwright_model::features::CfRule;
    EXPECT_EQ(std::get<CfRule::Expression>(sh.cond_formats[0].rule.kind).formula, c.row_rule)
        << what;
    const auto& between = std::get<CfRule::CellIs>(sh.cond_formats[1].rule.kind);
    EXPECT_EQ(between.a + "<>" + between.b.value_or(""), c.cell_rule) << what;
    ASSERT_EQ(sh.validations.size(), 1u) << what;
    EXPECT_EQ(sh.validations[0].f1, c.row_rule) << what;
  }
}

// A rule or validation over whole columns or rows keeps covering them whole when lines are
// inserted or deleted, and its formulas keep reading at each cell as before: the cell itself
// stays the cell itself, and fixed references follow their cells.
TEST_F(Structure, RulesOverWholeLinesKeepThemWhole) {
  struct Case {
    const char* command;
    const char* params;
    const char* column_range;
    const char* column_rule;
    const char* row_range;
    const char* row_rule;
  };
  const Case cases[] = {
      {"home.insertRows", R"({"rows":"1:1"})", "B:B", "B1>$C$4", "4:4", "A4>A$3"},
      {"home.insertRows", R"({"rows":"1:3"})", "B:B", "B1>$C$6", "6:6", "A6>A$5"},
      {"home.insertRows", R"({"rows":"5:6"})", "B:B", "B1>$C$3", "3:3", "A3>A$2"},
      {"home.deleteRows", R"({"rows":"1:2"})", "B:B", "B1>$C$1", "1:1", "A1>#REF!"},
      {"home.deleteRows", R"({"rows":"5:6"})", "B:B", "B1>$C$3", "3:3", "A3>A$2"},
      {"home.insertColumns", R"({"cols":"A:A"})", "C:C", "C1>$D$3", "3:3", "A3>A$2"},
      {"home.insertColumns", R"({"cols":"A:B"})", "D:D", "D1>$E$3", "3:3", "A3>A$2"},
      {"home.insertColumns", R"({"cols":"C:C"})", "B:B", "B1>$D$3", "3:3", "A3>A$2"},
      {"home.deleteColumns", R"({"cols":"A:A"})", "A:A", "A1>$B$3", "3:3", "A3>A$2"},
  };
  using namespace cellwright_model::features;
  for (const Case& c : cases) {
    edit_book([](Workbook& wb) {
      auto* sh = wb.sheet_mut(0);
      CondFormat column;
      column.ranges = {*RangeRef::parse("B:B")};
      column.rule.kind = CfRule::Expression{"B1>$C$3", {}};
      CondFormat row;
      row.ranges = {*RangeRef::parse("3:3")};
      row.rule.kind = CfRule::Expression{"A3>A$2", {}};
      sh->cond_formats = {column, row};
      Validation v;
      v.ranges = column.ranges;
      v.kind = ValidationKind::Custom;
      v.f1 = "B1>$C$3";
      sh->validations = {v};
    });
    ok(s, c.command, c.params);
    const auto& sh = sheet();
    const std::string what = std::string(c.command) + " " + c.params;
    ASSERT_EQ(sh.cond_formats.size(), 2u) << what;
    EXPECT_EQ(sh.cond_formats[0].ranges, std::vector{*RangeRef::parse(c.column_range)}) << what;
    EXPECT_EQ(std::get<CfRule::Expression>(sh.cond_formats[0].rule.kind).formula, c.column_rule)
        << what;
    EXPECT_EQ(sh.cond_formats[1].ranges, std::vector{*RangeRef::parse(c.row_range)}) << what;
    EXPECT_EQ(std::get<CfRule::Expression>(sh.cond_formats[1].rule.kind).formula, c.row_rule)
        << what;
    ASSERT_EQ(sh.validations.size(), 1u) << what;
    EXPECT_EQ(sh.validations[0].ranges, sh.cond_formats[0].ranges) << what;
    EXPECT_EQ(sh.validations[0].f1, c.column_rule) << what;
  }

  // A header row highlighted by a rule over row 1: the cell a new column A brings into it is
  // drawn with the rule too, and so is the last column after one is deleted.
  edit_book([](Workbook& wb) {
    auto* sh = wb.sheet_mut(0);
    CondFormat header;
    header.ranges = {*RangeRef::parse("1:1")};
    cellwright_model::style::Style bold;
    bold.font.bold = true;
    header.rule.kind = CfRule::Expression{"ISBLANK(A2)", bold};
    sh->cond_formats = {header};
  });
  ok(s, "range.setValues", R"({"range":"B2","values":[[1]]})");
  const auto bold_at = [&](const char* a1) {
    const auto c = *CellRef::parse(a1);
    cellwright_engine::cf::CfCache cache(45000.0);
    const auto look = cache.look(*doc().workbook, 0, c.row, c.col);
    return look && look->style && look->style->font.bold;
  };
  ok(s, "home.insertColumns", R"({"cols":"A:A"})");
  EXPECT_TRUE(bold_at("A1"));
  EXPECT_FALSE(bold_at("C1"));  // the 1 in B2 moved to C2
  EXPECT_TRUE(bold_at("D1"));
  ok(s, "home.deleteColumns", R"({"cols":"A:A"})");
  EXPECT_TRUE(bold_at("XFD1"));
  EXPECT_FALSE(bold_at("B1"));
}

// A colour-scale, data-bar or icon point given by a formula follows the cells it names.
TEST_F(Structure, RulePointsGivenByFormulasFollowTheirCells) {
  using namespace cellwright_model::features;
  const auto at = [](const char* f) { return CfValueKind::of_formula(f); };
  edit_book([&](Workbook& wb) {
    auto* sh = wb.sheet_mut(0);
    CondFormat scale;
    scale.ranges = {*RangeRef::parse("B2:B7")};
    scale.rule.kind = CfRule::ColorScale{{{at("$A$1"), {}}, {CfValueKind::max(), {}}}};
    CondFormat bar = scale;
    bar.rule.kind = CfRule::DataBar{CfValueKind::min(), at("$A$1*2"), {}, true, true};
    CondFormat icons = scale;
    icons.rule.kind = CfRule::IconSet{"3Arrows", {at("0"), at("$A$1"), at("$A$3")}, false, true, {}};
    sh->cond_formats = {scale, bar, icons};
  });
  ok(s, "home.insertRows", R"({"rows":"1:1"})");
  const auto& rules = sheet().cond_formats;
  ASSERT_EQ(rules.size(), 3u);
  EXPECT_EQ(std::get<CfRule::ColorScale>(rules[0].rule.kind).stops[0].first.formula, "$A$2");
  EXPECT_EQ(std::get<CfRule::DataBar>(rules[1].rule.kind).max.formula, "$A$2*2");
  const auto& points = std::get<CfRule::IconSet>(rules[2].rule.kind).thresholds;
  EXPECT_EQ(points[0].formula, "0");
  EXPECT_EQ(points[1].formula, "$A$2");
  EXPECT_EQ(points[2].formula, "$A$4");
}

TEST_F(Structure, CopyMarqueeIsCancelledAfterAStructuralEdit) {
  cellwright_engine::Clipboard clip;
  clip.source_uid = doc().uid + 1000;  // another document's copy stays
  s.clipboard = clip;
  ok(s, "home.insertRows", R"({"rows":"4:4"})");
  EXPECT_TRUE(s.clipboard.has_value());
  clip.source_uid = doc().uid;
  s.clipboard = clip;
  EXPECT_FALSE(fails(s, "home.insertRows", R"({"rows":"1048576:1048576","count":2})").empty());
  EXPECT_TRUE(s.clipboard.has_value());  // a refusal keeps it
  ok(s, "home.deleteColumns", R"({"cols":"B:B"})");
  EXPECT_FALSE(s.clipboard.has_value());
}

TEST_F(Structure, MoveColumnsBeforeAnotherColumn) {
  set("B1", "b");
  set("C1", "c");
  set("D1", "d");
  set("F1", "=B1&C1&D1");
  set("G1", "=SUM(A2:C2)");
  edit_book([](Workbook& wb) { wb.sheet_mut(0)->cols[1].size = 99.0f; });
  EXPECT_EQ(ok(s, "sheet.moveColumns", R"({"cols":"B:C","before":4})"),
            Json::parse(R"({"cols":"C:D"})"));
  EXPECT_EQ(input("B1"), "d");
  EXPECT_EQ(input("C1"), "b");
  EXPECT_EQ(input("D1"), "c");
  EXPECT_EQ(input("F1"), "=C1&D1&B1");
  // A range only partly in the moved columns is cut by the deletion step.
  EXPECT_EQ(input("G1"), "=SUM(A2:A2)");
  EXPECT_EQ(sheet().cols.at(2).size, 99.0f);
  EXPECT_FALSE(sheet().cols.count(1));
  EXPECT_EQ(doc().selection.current().a1(), "C:D");
  EXPECT_EQ(doc().undo.back().label, "Move Columns");
  EXPECT_EQ(ok(s, "sheet.moveColumns", R"({"cols":"D:E","before":1})"),
            Json::parse(R"({"cols":"B:C"})"));
  // D:E held "c" and an empty column; B:C were "d" and "b" and now follow them.
  EXPECT_EQ(input("B1"), "c");
  EXPECT_EQ(input("C1"), "");
  EXPECT_EQ(input("D1"), "d");
  EXPECT_EQ(input("E1"), "b");
  // Already in place: nothing changes.
  const auto steps = doc().undo.size();
  EXPECT_EQ(ok(s, "sheet.moveColumns", R"({"cols":"B:C","before":3})"),
            Json::parse(R"({"cols":"B:C"})"));
  EXPECT_EQ(ok(s, "sheet.moveColumns", R"({"cols":"B:C","before":1})"),
            Json::parse(R"({"cols":"B:C"})"));
  EXPECT_EQ(doc().undo.size(), steps);
  EXPECT_EQ(fails(s, "sheet.moveColumns", R"({"cols":"B:C"})"),
            "invalid parameters for `sheet.moveColumns`: missing `before`");
  EXPECT_EQ(fails(s, "sheet.moveColumns", R"({"cols":"B:C","before":16383})"),
            "invalid parameters for `sheet.moveColumns`: destination columns are outside the "
            "worksheet");
}

}  // namespace sheet_struct_test
