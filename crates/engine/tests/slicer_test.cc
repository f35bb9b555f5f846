// Slicers: insertion defaults, items, single and multiple toggles and the AutoFilter rows they
// hide, several slicers on one table, clearing and deleting.
#include <gtest/gtest.h>

#include "cmd/slicer/slicer.h"
#include "engine_fixture.h"

namespace slicer_test {

using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

struct Slicers : engine_fixture::Book {
  // Table "Sales" over A1:C7 with a totals row: Region, Product, Units.
  void SetUp() override {
    Book::SetUp();
    const char* rows[][3] = {
        {"Region", "Product", "Units"}, {"East", "Pen", "1"}, {"West", "Pen", "2"},
        {"east", "Ink", "3"},           {"", "Ink", "4"},     {"North", "Pad", "5"}};
    // An empty string is skipped rather than written, so A5 never gets a cell. The address comes
    // from the indexes: r = 4, c = 1 gives B5.
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 3; ++c)
        if (*rows[r][c])
          set(std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1), rows[r][c]);
    set("A7", "Total");
    // The table is placed directly: the test is about slicers, not the table commands.
    cellwright_model::features::Table t;
    t.id = 1;
    t.name = "Sales";
    t.range = *cellwright_core::addr::RangeRef::parse("A1:C7");
    t.header_row = true;
    t.totals_row = true;
    for (const char* n : {"Region", "Product", "Units"}) {
      cellwright_model::features::TableColumn c;
      c.name = n;
      t.columns.push_back(c);
    }
    auto& wb = const_cast<cellwright_model::workbook::Workbook&>(*doc().workbook);
    wb.sheet_mut(0)->tables.push_back(t);
  }
  // Gives the 1-based numbers of the data rows that are not hidden. The rows map is keyed from 0,
  // so key 1 is row 2, and a row without an entry counts as shown. The header and the totals row
  // are not looked at.
  std::vector<int> shown() {
    std::vector<int> out;
    for (std::uint32_t r = 1; r <= 5; ++r) {
      auto it = sheet().rows.find(r);
      if (it == sheet().rows.end() || !it->second.hidden) out.push_back(static_cast<int>(r) + 1);
    }
    return out;
  }
  std::vector<std::pair<std::string, bool>> items(std::size_t i = 0) {
    return cellwright_engine::cmd::slicer::slicer_items(*doc().workbook, 0, sheet().slicers.at(i));
  }
};

// E9 lies outside the table, so no table can be found; C3 lies in its third column, which makes
// Units the slicer's column and caption. Sizes out of range are clamped, not refused: 25 columns
// become 10 and a width of 10 becomes 60.
TEST_F(Slicers, InsertDefaultsAndRefusals) {
  ok(s, "selection.set", R"({"range":"E9"})");
  EXPECT_EQ(fails(s, "insert.slicer"), "Select a cell inside a table first, or pass `table`.");
  ok(s, "selection.set", R"({"range":"C3"})");
  const Json r = ok(s, "table.insertSlicer", R"({"columns":25,"width":10})");
  const auto& sl = sheet().slicers.at(0);
  EXPECT_EQ(r["slicer"], sl.id);
  EXPECT_EQ(sl.column, "Units");
  EXPECT_EQ(sl.caption, "Units");
  EXPECT_EQ(sl.anchor.cell.a1(), "E1");
  EXPECT_EQ(sl.anchor.width, 60);
  EXPECT_EQ(sl.anchor.height, 200);
  EXPECT_EQ(sl.columns, 10u);
  EXPECT_FALSE(sl.selected.has_value());
  EXPECT_EQ(fails(s, "insert.slicer", R"({"table":"sales","column":"Nope"})"),
            "invalid parameters for `insert.slicer`: table has no column `Nope`");
  ok(s, "insert.slicer", R"({"table":"sales","column":"region","columns":0,"width":50000})");
  EXPECT_EQ(sheet().slicers.at(1).columns, 1u);
  EXPECT_EQ(sheet().slicers.at(1).anchor.width, 10000);
  EXPECT_NE(sheet().slicers.at(1).id, sheet().slicers.at(0).id);
}

// Row 4's east folds into East, which keeps the first spelling; A5 is blank and A7 is the totals
// row. With no selection, each item reports true.
TEST_F(Slicers, ItemsSkipBlanksTotalsAndCaseRepeats) {
  ok(s, "insert.slicer", R"({"table":"Sales","column":"Region"})");
  EXPECT_EQ(items(), (std::vector<std::pair<std::string, bool>>{
                         {"East", true}, {"West", true}, {"North", true}}));
}

TEST_F(Slicers, TogglesFilterTheTable) {
  ok(s, "insert.slicer", R"({"table":"Sales","column":"Region"})");
  // The steps share one slicer, so each starts from the selection the one before left, and their
  // order matters.
  struct Step {
    const char* params;
    // No value means no filter; an empty list is a filter that lets no row through, as the last
    // step shows.
    std::optional<std::vector<std::string>> selected;
    std::vector<int> shown;
  } steps[] = {
      {R"({"value":"East"})", std::vector<std::string>{"East"}, {2, 4}},
      {R"({"value":"east"})", std::nullopt, {2, 3, 4, 5, 6}},
      {R"({"value":"West"})", std::vector<std::string>{"West"}, {3}},
      {R"({"value":"east"})", std::vector<std::string>{"east"}, {2, 4}},
      {R"({"value":"East"})", std::nullopt, {2, 3, 4, 5, 6}},
      // Multiple selection from no filter: every item but East.
      {R"({"value":"East","multi":true})", std::vector<std::string>{"West", "North"}, {3, 6}},
      {R"({"value":"East","multi":true})", std::nullopt, {2, 3, 4, 5, 6}},
      {R"({"value":"East"})", std::vector<std::string>{"East"}, {2, 4}},
      {R"({"value":"East","multi":true})", std::vector<std::string>{}, {}},
  };
  // A plain toggle replaces the selection, or drops the filter when its value was the only one
  // selected. A multi toggle adds or removes one value; adding East to West and North completes
  // the list, so the filter goes and blank row 5 shows again.
  for (const auto& st : steps) {
    EXPECT_TRUE(ok(s, "slicer.toggle", st.params).is_null());
    EXPECT_EQ(sheet().slicers[0].selected, st.selected) << st.params;
    EXPECT_EQ(shown(), st.shown) << st.params;
  }
  EXPECT_EQ(fails(s, "slicer.toggle", R"({"value":"South"})"),
            "invalid parameters for `slicer.toggle`: value is not in the column");
  EXPECT_EQ(fails(s, "slicer.toggle", R"({"value":5})"),
            "invalid parameters for `slicer.toggle`: missing `value`");
  // The steps end with an empty selection, so clearing brings back five rows and one undo hides
  // them again.
  ok(s, "slicer.clear");
  EXPECT_EQ(shown(), (std::vector<int>{2, 3, 4, 5, 6}));
  ok(s, "edit.undo");
  EXPECT_EQ(shown(), (std::vector<int>{}));
}

TEST_F(Slicers, TwoSlicersCombineAndDeletingShowsRowsAgain) {
  ok(s, "insert.slicer", R"({"table":"Sales","column":"Region"})");
  const auto region = sheet().slicers[0].id;
  ok(s, "insert.slicer", R"({"table":"Sales","column":"Product"})");
  // A toggle that names no slicer reaches the Product one here, though the sheet has two. Ink is
  // in rows 4 and 5 and East in rows 2 and 4, so only row 4 passes both.
  ok(s, "slicer.toggle", R"({"value":"Ink"})");
  ok(s, "slicer.toggle", Json{{"slicer", region}, {"value", "East"}}.dump());
  EXPECT_EQ(shown(), (std::vector<int>{4}));
  ok(s, "slicer.selectAll", Json{{"slicer", region}}.dump());
  EXPECT_EQ(shown(), (std::vector<int>{4, 5}));
  ok(s, "slicer.delete");
  EXPECT_EQ(shown(), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(sheet().slicers.size(), 1u);
  // The new sheet becomes the active one and has no slicers, so even an existing id is refused.
  ok(s, "home.insertSheet");
  EXPECT_EQ(fails(s, "slicer.toggle", Json{{"slicer", region}, {"value", "East"}}.dump()),
            "invalid parameters for `slicer`: no slicer on this sheet");
}

TEST_F(Slicers, AnAutoFilterThatMissesTheColumnIsRefused) {
  ok(s, "insert.slicer", R"({"table":"Sales","column":"Region"})");
  auto& wb = const_cast<cellwright_model::workbook::Workbook&>(*doc().workbook);
  // B1:C7 leaves out column A, where Region is. The refusal must leave nothing behind: neither a
  // criterion nor a selection may remain.
  wb.sheet_mut(0)->autofilter =
      cellwright_model::features::AutoFilter{*cellwright_core::addr::RangeRef::parse("B1:C7"), {}};
  EXPECT_EQ(
      fails(s, "slicer.toggle", R"({"value":"East"})"),
      "The slicer's column isn't inside the sheet's AutoFilter range, so it can't filter it.");
  EXPECT_TRUE(sheet().autofilter->criteria.empty());
  EXPECT_FALSE(sheet().slicers[0].selected.has_value());
}

}  // namespace slicer_test
