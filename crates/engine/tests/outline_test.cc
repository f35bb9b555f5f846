// Outline groups, the grouping commands and subtotals.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "outline/outline.h"

namespace outline_test {

using cellwright_engine::outline::Group;
using cellwright_engine::outline::groups;
using cellwright_engine::outline::max_level;
using cellwright_model::features::LineInfo;
using cellwright_model::sheet::LineMap;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

// Builds a LineMap from pairs of zero-based line index and level. The level is stored as given, so
// 9 reaches the code under test unclamped.
LineMap levels(std::initializer_list<std::pair<std::uint32_t, std::uint8_t>> list) {
  LineMap m;
  for (auto [i, l] : list) m[i].outline = l;
  return m;
}

TEST(OutlineGroups, NestedRunsCloseDeepestFirst) {
  // Rows 2 to 5 (one-based) at level 1, rows 3 and 4 at level 2.
  const LineMap m = levels({{1, 1}, {2, 2}, {3, 2}, {4, 1}});
  EXPECT_EQ(groups(m), (std::vector<Group>{{2, 3, 2, false}, {1, 4, 1, false}}));
  EXPECT_EQ(max_level(m), 2);
  // A gap or a level-0 entry breaks a run; levels beyond 7 count as 7.
  LineMap g = levels({{1, 1}, {3, 1}, {4, 0}, {5, 9}});
  g[3].hidden = true;
  EXPECT_EQ(groups(g), (std::vector<Group>{{1, 1, 1, false},
                                           {3, 3, 1, true},
                                           {5, 5, 7, false},
                                           {5, 5, 6, false},
                                           {5, 5, 5, false},
                                           {5, 5, 4, false},
                                           {5, 5, 3, false},
                                           {5, 5, 2, false},
                                           {5, 5, 1, false}}));
  EXPECT_EQ(max_level(g), 7);
  EXPECT_TRUE(groups(LineMap{}).empty());
  EXPECT_EQ(max_level(LineMap{}), 0);
}

// Takes one-based rows, as the commands do, and subtracts 1 for the zero-based map. A row without
// an entry reads as a default LineInfo, and looking it up with find adds nothing to the map.
struct Outline : engine_fixture::Book {
  LineInfo row(std::uint32_t row1) {
    auto it = sheet().rows.find(row1 - 1);
    return it == sheet().rows.end() ? LineInfo{} : it->second;
  }
  std::vector<int> hidden_rows(int last) {
    std::vector<int> out;
    for (int r = 1; r <= last; ++r) {
      if (row(static_cast<std::uint32_t>(r)).hidden) out.push_back(r);
    }
    return out;
  }
};

TEST_F(Outline, GroupAndUngroupLevels) {
  ok(s, "data.group", R"({"rows":"2:5"})");
  // Grouping the same rows again nests them one level deeper instead of being a no-op.
  ok(s, "data.group", R"({"rows":"2:5"})");
  EXPECT_EQ(row(2).outline, 2);
  EXPECT_EQ(row(5).outline, 2);
  EXPECT_EQ(row(6).outline, 0);
  EXPECT_EQ(doc().undo.back().label, "Group");
  // Two levels plus eight more would be 10; the level stops at 7 and the surplus commands still
  // succeed.
  for (int i = 0; i < 8; ++i) ok(s, "data.group", R"({"rows":"2:5"})");
  EXPECT_EQ(row(3).outline, 7);
  // Ungrouping to level 0 shows the line; a level-0 line stays at 0.
  ok(s, "data.group", R"({"rows":"9:9"})");
  ok(s, "home.hideRows", R"({"rows":"9:9"})");
  ok(s, "data.ungroup", R"({"rows":"9:10"})");
  EXPECT_EQ(row(9).outline, 0);
  EXPECT_FALSE(row(9).hidden);
  EXPECT_EQ(row(10).outline, 0);
  EXPECT_EQ(doc().undo.back().label, "Ungroup");
}

TEST_F(Outline, UngroupEndingAGroupClearsTheSummaryMark) {
  ok(s, "data.group", R"({"rows":"2:4"})");
  // Hiding the group of rows 2 to 4 puts the collapsed mark on row 5, the line just after the
  // group.
  ok(s, "data.hideDetail", R"({"rows":"3:3"})");
  EXPECT_TRUE(row(5).collapsed);
  ok(s, "data.ungroup", R"({"rows":"4:4"})");
  // Rows 2 and 3 remain a group ending at row 3, so row 5 is no longer a summary line.
  EXPECT_FALSE(row(5).collapsed);
}

TEST_F(Outline, LinesFromTheSelection) {
  // With no parameters the selection decides the direction: whole columns group columns, and a
  // block of cells such as B2:C3 groups its rows unless "by" says otherwise. The column keys are
  // zero-based, so 1 and 2 are B and C.
  ok(s, "selection.set", R"({"range":"B:C"})");
  ok(s, "data.group");
  EXPECT_EQ(sheet().cols.at(1).outline, 1);
  EXPECT_EQ(sheet().cols.at(2).outline, 1);
  EXPECT_TRUE(sheet().rows.empty());
  ok(s, "selection.set", R"({"range":"B2:C3"})");
  ok(s, "data.group");
  EXPECT_EQ(row(2).outline, 1);
  EXPECT_EQ(row(3).outline, 1);
  ok(s, "data.group", R"({"by":"columns"})");
  EXPECT_EQ(sheet().cols.at(1).outline, 2);
  // A text that is no range falls through to the selection.
  ok(s, "data.group", R"({"rows":"nonsense"})");
  EXPECT_EQ(row(2).outline, 2);
}

TEST_F(Outline, HideAndShowDetail) {
  ok(s, "data.group", R"({"rows":"2:5"})");
  ok(s, "data.group", R"({"rows":"3:4"})");
  ok(s, "selection.set", R"({"cell":"A3"})");
  // A3 lies in both groups, and the innermost one, rows 3 and 4, is hidden. Its summary line is
  // row 5, which is itself a detail row of the outer group.
  ok(s, "data.hideDetail");
  EXPECT_EQ(hidden_rows(8), (std::vector<int>{3, 4}));
  EXPECT_TRUE(row(5).collapsed);
  EXPECT_EQ(doc().undo.back().label, "Hide Detail");
  // Showing the outer group keeps the collapsed inner one hidden.
  ok(s, "data.showDetail", R"({"rows":"2:2"})");
  EXPECT_EQ(hidden_rows(8), (std::vector<int>{3, 4}));
  ok(s, "data.hideDetail", R"({"rows":"2:2"})");
  EXPECT_EQ(hidden_rows(8), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_TRUE(row(6).collapsed);
  // Here "level" picks the inner group and clears its mark on row 5. That is why showing the outer
  // group next brings back rows 3 and 4 as well, unlike the earlier showDetail.
  ok(s, "data.showDetail", R"({"rows":"3:3","level":2})");
  EXPECT_FALSE(row(5).collapsed);
  ok(s, "data.showDetail", R"({"rows":"2:2","level":1})");
  EXPECT_EQ(hidden_rows(8), std::vector<int>{});
  EXPECT_FALSE(row(6).collapsed);
}

TEST_F(Outline, HideDetailFromTheSummaryRowAndWithoutAGroup) {
  ok(s, "data.group", R"({"rows":"2:5"})");
  // Row 6 is outside the group but is its summary line, so the command acts on rows 2 to 5.
  ok(s, "data.hideDetail", R"({"rows":"6:6"})");
  EXPECT_EQ(hidden_rows(8), (std::vector<int>{2, 3, 4, 5}));
  const auto before = doc().workbook;
  const std::size_t undo = doc().undo.size();
  // With no group at row 20 the command succeeds without changing the workbook or adding an undo
  // step.
  ok(s, "data.hideDetail", R"({"rows":"20:20"})");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(doc().undo.size(), undo);
}

TEST_F(Outline, ShowLevels) {
  ok(s, "data.group", R"({"rows":"2:5"})");
  ok(s, "data.group", R"({"rows":"3:4"})");
  // Level n leaves visible the rows whose outline level is below n: 1 hides levels 1 and 2, 2
  // hides only level 2, and 8 shows everything because levels end at 7. Row 5 gets its collapsed
  // mark even while it is hidden itself.
  ok(s, "data.showLevels", R"({"rows":1})");
  EXPECT_EQ(hidden_rows(8), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_TRUE(row(5).collapsed);
  EXPECT_TRUE(row(6).collapsed);
  ok(s, "data.showLevels", R"({"rows":2})");
  EXPECT_EQ(hidden_rows(8), (std::vector<int>{3, 4}));
  EXPECT_FALSE(row(6).collapsed);
  ok(s, "data.showLevels", R"({"rows":8})");
  EXPECT_EQ(hidden_rows(8), std::vector<int>{});
  EXPECT_FALSE(row(5).collapsed);
  EXPECT_EQ(doc().undo.back().label, "Show Outline Levels");
  const std::size_t undo = doc().undo.size();
  EXPECT_EQ(fails(s, "data.showLevels", R"({"rows":-1})"),
            "invalid parameters for `data.showLevels`: give `rows` or `cols`: the outline level to "
            "show (1 = top-level "
            "summaries only)");
  EXPECT_EQ(doc().undo.size(), undo);
}

struct Subtotal : Outline {
  // Equal keys stand next to each other: East in rows 2 and 3, West in 4 to 6, North in 7. The
  // amounts run from 10 to 60 and add up to 210.
  void data() {
    const char* keys[] = {"East", "East", "West", "West", "West", "North"};
    set("A1", "Region");
    set("B1", "Item");
    set("C1", "Amount");
    for (int i = 0; i < 6; ++i) {
      set("A" + std::to_string(i + 2), keys[i]);
      set("B" + std::to_string(i + 2), "i" + std::to_string(i));
      set("C" + std::to_string(i + 2), std::to_string((i + 1) * 10));
    }
  }
  // Returns the text as entered, so a formula comes back as its source and not its result. The
  // address must be valid, as the parse result is dereferenced unchecked.
  std::string input(const char* a1) {
    auto c = *cellwright_core::addr::CellRef::parse(a1);
    return sheet().input_text(c.row, c.col);
  }
};

TEST_F(Subtotal, GroupsTotalsAndOneUndoStep) {
  data();
  const std::size_t undo = doc().undo.size();
  const auto before = doc().workbook;
  EXPECT_EQ(ok(s, "data.subtotal", R"({"range":"A1:C7","groupBy":"A","columns":["C"]})"),
            Json::parse(R"({"groups":3})"));
  // Each inserted total row pushes the later groups down: East stays in rows 2 and 3 with its
  // total in 4, West moves to 5 to 7 with its total in 8, and North moves to 9 with its total in
  // 10.
  const std::pair<const char*, const char*> want[] = {{"A4", "East Total"},
                                                      {"C4", "=SUBTOTAL(9,C2:C3)"},
                                                      {"A8", "West Total"},
                                                      {"C8", "=SUBTOTAL(9,C5:C7)"},
                                                      {"A9", "North"},
                                                      {"A10", "North Total"},
                                                      {"C10", "=SUBTOTAL(9,C9)"},
                                                      {"A11", "Grand Total"},
                                                      {"C11", "=SUBTOTAL(9,C2:C10)"}};
  for (const auto& [cell, text] : want) EXPECT_EQ(input(cell), text) << cell;
  // SUBTOTAL skips cells that hold SUBTOTAL themselves, so C2:C10 gives 210; a plain sum would
  // count every amount twice and give 420.
  EXPECT_EQ(value("C11"), 210.0);
  EXPECT_EQ(value("C8"), 120.0);
  EXPECT_EQ(row(2).outline, 1);
  EXPECT_EQ(row(3).outline, 1);
  EXPECT_EQ(row(4).outline, 0);
  EXPECT_EQ(row(11).outline, 0);
  const auto& styles = doc().workbook->styles;
  // The indexes are zero-based row and column: B4 is bold although it holds no total, while the
  // grand total's label in A11 is not.
  EXPECT_TRUE(styles.get(sheet().style_id(3, 1)).font.bold);
  EXPECT_FALSE(styles.get(sheet().style_id(10, 0)).font.bold);
  // The inserted rows, formulas, levels and styles form one undo step, so a single undo must bring
  // back the earlier workbook.
  ASSERT_EQ(doc().undo.size(), undo + 1);
  EXPECT_EQ(doc().undo.back().label, "Subtotal");
  ok(s, "edit.undo");
  EXPECT_EQ(doc().workbook, before);
}

TEST_F(Subtotal, CountLabelsFormulaLikeKeysAndNoColumns) {
  data();
  set("A2", "=\"East\"");
  set("A3", "=\"East\"");
  // Without "groupBy" the rows are still grouped by the region column. The label uses the key's
  // result, East, not its formula text, and "count" becomes function 3, which counts non-empty
  // cells, where the default sum is 9.
  ok(s, "data.subtotal", R"({"range":"A1:C7","function":"count","columns":["C"]})");
  EXPECT_EQ(input("A4"), "East Count");
  EXPECT_EQ(input("C4"), "=SUBTOTAL(3,C2:C3)");
  EXPECT_EQ(input("A11"), "Grand Count");
  ok(s, "edit.undo");
  // A key that reads like a formula is entered as text.
  set("A2", "'=A1");
  set("A3", "'=A1");
  // An empty column list still groups the rows and inserts the label rows, but writes no SUBTOTAL
  // formulas.
  ok(s, "data.subtotal", R"({"range":"A1:C7","columns":[]})");
  EXPECT_EQ(value("A4"), "=A1 Total");
  EXPECT_FALSE(sheet().cells.get(3, 0)->formula);
  EXPECT_EQ(input("C4"), "");
  EXPECT_EQ(input("C11"), "");
  EXPECT_EQ(row(2).outline, 1);
}

TEST_F(Subtotal, FailingStepLeavesNothing) {
  data();
  ok(s, "review.protectSheet");
  // Taken after the sheet is protected, so the comparison covers only what the failing subtotal
  // might leave behind.
  const auto before = doc().workbook;
  const std::size_t undo = doc().undo.size();
  const std::string err = fails(s, "data.subtotal", R"({"range":"A1:C7","columns":["C"]})");
  EXPECT_FALSE(err.empty());
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(doc().undo.size(), undo);
}

}  // namespace outline_test

namespace outline_test {

// The Data tab's Flash Fill answers with the editing command's own result or error.
TEST(DataFlashFill, ForwardsToTheEditingCommand) {
  cellwright_engine::Session s;
  s.new_workbook();
  const auto before = s.active_doc()->workbook;
  // The editing command's own error serves as the expected text, so this test needs no change when
  // the wording does. Both calls fail, and the checks below confirm that neither changed the
  // workbook or left an undo step.
  const std::string edit_err = engine_fixture::fails(s, "edit.flashFill", R"({"range":"B1:B3"})");
  EXPECT_EQ(engine_fixture::fails(s, "data.flashFill", R"({"range":"B1:B3"})"), edit_err);
  EXPECT_EQ(s.active_doc()->workbook, before);
  EXPECT_TRUE(s.active_doc()->undo.empty());
}

}  // namespace outline_test
