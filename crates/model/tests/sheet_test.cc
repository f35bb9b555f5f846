/*
 * Exercises a worksheet through its public calls and fields, mostly by building a small sheet,
 * setting rows, columns, tables, merges or spills directly, and checking what the lookups answer.
 * Rows and columns are counted from zero in the calls, while ranges are written in A1 form, so
 * cell (2, 2) is C3. Several answers combine stored cells with side tables such as spilled values,
 * pictures and line styles, and the tests fix which source wins. Tests that create formulas first
 * install the fake syntax.
 */
#include "cellwright_model/sheet.h"

#include <gtest/gtest.h>

#include "fake_syntax.h"

namespace cellwright_model::sheet {
namespace sheet_test {

using cellwright_core::value::CellError;

// Dereferences the parse result unchecked, so the text must be a well-formed A1 range.
RangeRef range(const char* a1) { return *RangeRef::parse(a1); }

features::LineInfo line_style(style::StyleId id) {
  features::LineInfo l;
  l.style = id;
  return l;
}

// The filter tests only need a criterion to be present; the sheets they use hold no cells for "a"
// to match.
features::FilterCriterion values_criterion() {
  return features::FilterCriterion{features::FilterCriterion::Values{{"a"}, false}};
}

// Geometry relies on the row default too: a row without a size of its own counts as 20 high.
TEST(Sheet, NewSheetDefaults) {
  const Sheet s("Data");
  EXPECT_EQ(s.name, "Data");
  EXPECT_EQ(s.default_col_width, 64.0f);
  EXPECT_EQ(s.default_row_height, 20.0f);
  EXPECT_EQ(s.zoom, 100);
  EXPECT_TRUE(s.show_gridlines && s.show_headings && s.show_zeros);
  EXPECT_FALSE(s.show_formulas || s.right_to_left);
  EXPECT_EQ(s.visibility, Visibility::Visible);
  EXPECT_EQ(s.view, SheetViewMode::Normal);
  EXPECT_EQ(s.used_range(), std::nullopt);
}

// A stored value or formula hides the spilled value beneath it, while a cell that has only a style
// lets it through. Row 2 therefore reads as empty, not 6, until its formula has a result.
TEST(Sheet, ValueFallsBackToSpilledValues) {
  testing::install_fake_syntax();
  Sheet s("S");
  s.spill_values[CellRef(1, 0)] = Value::number(5);
  s.spill_values[CellRef(2, 0)] = Value::number(6);
  s.spill_values[CellRef(3, 0)] = Value::number(7);
  s.set_style(1, 0, 4);                                              // style only: shows the spill
  s.set_cell(2, 0, Cell::with_formula(cell::Formula::create("x")));  // formula not yet computed
  s.set_value(3, 0, Value::text("own"));
  EXPECT_EQ(s.value(1, 0), Value::number(5));
  EXPECT_EQ(s.value(2, 0), Value());
  // The pointer tells a stored but empty value from no value at all: non-null here, null at (9,
  // 9).
  ASSERT_NE(s.value_ref(2, 0), nullptr);
  EXPECT_TRUE(s.value_ref(2, 0)->is_empty());
  EXPECT_EQ(s.value(3, 0), Value::text("own"));
  EXPECT_EQ(s.value(9, 9), Value());
  EXPECT_EQ(s.value_ref(9, 9), nullptr);
  // Texts are shared, not copied.
  EXPECT_EQ(s.value(3, 0).text_ptr(), s.value_ref(3, 0)->text_ptr());
}

TEST(Sheet, StyleIdPrecedence) {
  Sheet s("S");
  s.rows[2] = line_style(7);
  s.cols[1] = line_style(9);
  s.cells.set(2, 3, Cell(Value::number(1), {}, 0));
  struct Case {
    std::uint32_t row, col;
    style::StyleId want;
  };
  const Case cases[] = {
      {2, 3, 0},  // a stored cell's own style, even 0
      {2, 5, 7},  // the row's style
      {2, 1, 7},  // row beats column
      {4, 1, 9},  // the column's style
      {4, 4, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(s.style_id(c.row, c.col), c.want) << c.row << "," << c.col;

  // Row 6 has no style, so the new cell stores column 1's style 9 as its own.
  s.set_value(6, 1, Value::number(3));  // takes over the column style
  ASSERT_NE(s.cells.get(6, 1), nullptr);
  EXPECT_EQ(s.cells.get(6, 1)->style, 9u);
}

TEST(Sheet, SetValueDropsFormulaKeepsStyle) {
  testing::install_fake_syntax();
  Sheet s("S");
  Cell f = Cell::with_formula(cell::Formula::create("sum(a1)"));
  f.style = 3;
  s.set_cell(0, 0, f);
  s.set_value(0, 0, Value::number(8));
  const Cell* c = s.cells.get(0, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->formula);
  EXPECT_EQ(c->style, 3u);
  EXPECT_EQ(s.input_text(0, 0), "8");
  // set_style keeps value and formula; style 0 on a style-only cell removes it.
  s.set_cell(1, 1, f);
  s.set_style(1, 1, 6);
  // The formula made from "sum(a1)" reads back in upper case with a leading equals sign.
  EXPECT_EQ(s.input_text(1, 1), "=SUM(A1)");
  EXPECT_EQ(s.cells.get(1, 1)->style, 6u);
  s.set_style(2, 2, 5);
  // The three are (0, 0), (1, 1) and the style-only (2, 2); clearing the last one's style leaves
  // two.
  EXPECT_EQ(s.cells.len(), 3u);
  s.set_style(2, 2, 0);
  EXPECT_EQ(s.cells.get(2, 2), nullptr);
  EXPECT_EQ(s.cells.len(), 2u);
}

TEST(Sheet, PicturesTravelWithTheirCells) {
  Sheet s("S");
  s.rows[3] = line_style(2);
  auto pic = std::make_shared<const CellPicture>(CellPicture{{1, 2, 3}, "image/png", "logo"});
  s.set_picture(3, 0, pic);
  const Cell* c = s.cells.get(3, 0);
  ASSERT_NE(c, nullptr);
  // A picture's cell stores the #VALUE! error as its value, yet its input text is empty. Like a
  // newly set value, it takes the style of its row.
  EXPECT_EQ(c->value, Value(CellError::Value));
  EXPECT_EQ(c->style, 2u);
  EXPECT_EQ(s.input_text(3, 0), "");
  s.set_style(3, 0, 8);  // the picture stays
  EXPECT_EQ(s.cell_pictures.count(CellRef(3, 0)), 1u);
  // Cell and picture go together: removing the cell must leave no entry in cell_pictures.
  auto removed = s.remove_cell(3, 0);
  ASSERT_TRUE(removed.has_value());
  EXPECT_TRUE(s.cell_pictures.empty());
  EXPECT_EQ(s.cells.len(), 0u);

  s.set_picture(0, 0, pic);
  s.set_picture(5, 5, pic);
  s.set_picture(20, 0, pic);
  s.set_cell(5, 5, Cell(Value::number(1)));  // overwriting removes the picture
  EXPECT_EQ(s.cell_pictures.count(CellRef(5, 5)), 0u);
  // A1:F6 covers rows and columns 0 to 5, so it takes the picture cell at (0, 0) and the plain
  // number at (5, 5). The picture in row 20 lies outside and stays.
  const auto taken = s.take_cells(range("A1:F6"));
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_EQ(s.cell_pictures.size(), 1u);
  EXPECT_EQ(s.cell_pictures.count(CellRef(20, 0)), 1u);
}

TEST(Sheet, UsedRangeIncludesSpillRanges) {
  testing::install_fake_syntax();
  Sheet s("S");
  s.set_cell(0, 0, Cell::with_formula(cell::Formula::create("x")));
  s.spill_ranges[CellRef(0, 0)] = range("A1:A5");
  EXPECT_EQ(s.used_range(), range("A1:A5"));
  // No cell is stored at (9, 9); the spill range alone stretches the used range to K11.
  s.spill_ranges[CellRef(9, 9)] = range("J10:K11");
  EXPECT_EQ(s.used_range(), range("A1:K11"));
  Sheet only_spill("T");
  only_spill.spill_ranges[CellRef(2, 2)] = range("C3:D4");
  EXPECT_EQ(only_spill.used_range(), range("C3:D4"));
}

TEST(Sheet, MergesAndTablesFirstMatchWins) {
  Sheet s("S");
  s.merges = {range("B2:C3"), range("A1:D4")};
  // C3 lies in both merges, so list order decides. D1 is only in the second, and row 4 is below
  // both.
  EXPECT_EQ(*s.merge_at(2, 2), range("B2:C3"));
  EXPECT_EQ(*s.merge_at(0, 3), range("A1:D4"));
  EXPECT_EQ(s.merge_at(4, 0), nullptr);
  features::Table t1;
  t1.name = "One";
  t1.range = range("A1:B6");
  features::Table t2;
  t2.name = "Two";
  t2.range = range("B1:C9");
  s.tables = {t1, t2};
  // B1 belongs to both tables and the earlier one answers; C9 is only in the second, whose last
  // row is 8.
  EXPECT_EQ(s.table_at(0, 1)->name, "One");
  EXPECT_EQ(s.table_at(8, 2)->name, "Two");
  EXPECT_EQ(s.table_at(9, 2), nullptr);
}

TEST(Sheet, FilteredRows) {
  Sheet s("S");
  for (std::uint32_t r : {0u, 4u, 11u}) s.rows[r].hidden = true;
  s.rows[5] = features::LineInfo{};  // shown
  s.autofilter = features::AutoFilter{range("A1:C10"), {}};
  // Hidden rows do not count as filtered while the autofilter has no criteria.
  for (std::uint32_t r : {0u, 4u, 5u, 11u}) EXPECT_FALSE(s.is_row_filtered(r)) << r;
  s.autofilter->criteria.emplace_back(0, values_criterion());
  // Filtered means hidden, inside the range, below its header, and with a criterion set.
  EXPECT_TRUE(s.is_row_filtered(4));
  EXPECT_FALSE(s.is_row_filtered(0));   // header row
  EXPECT_FALSE(s.is_row_filtered(11));  // below the range
  EXPECT_FALSE(s.is_row_filtered(5));   // not hidden

  Sheet t("T");
  for (std::uint32_t r = 0; r < 6; ++r) t.rows[r].hidden = true;
  features::Table table;
  table.range = range("A1:B6");
  table.header_row = true;
  table.totals_row = true;
  t.tables.push_back(table);
  for (std::uint32_t r = 0; r < 6; ++r) EXPECT_FALSE(t.is_row_filtered(r)) << "no filter " << r;
  t.tables[0].filter.emplace_back(1, values_criterion());
  // A1:B6 spans rows 0 to 5. Row 0 is the header and row 5 the totals, which leaves data rows 1 to
  // 4.
  const bool want[] = {false, true, true, true, true, false};
  for (std::uint32_t r = 0; r < 6; ++r) EXPECT_EQ(t.is_row_filtered(r), want[r]) << r;
  // A one-row table with header and totals has no data rows.
  t.tables[0].range = range("A1:B1");
  // Rows 0 and 1 are still hidden and the criterion is still set, so only the range rules them
  // out.
  EXPECT_FALSE(t.is_row_filtered(0));
  EXPECT_FALSE(t.is_row_filtered(1));
}

TEST(Sheet, FilterButtons) {
  Sheet s("S");
  s.autofilter = features::AutoFilter{range("B3:D9"), {}};
  // The button shows on the range's top row, 2, across columns 1 to 3, even without criteria.
  EXPECT_TRUE(s.has_filter_button(2, 1));
  EXPECT_TRUE(s.has_filter_button(2, 3));
  EXPECT_FALSE(s.has_filter_button(2, 4));
  EXPECT_FALSE(s.has_filter_button(3, 1));
  // Without the autofilter, only the table can supply a button. It needs both its header row and
  // its button flag.
  s.autofilter.reset();
  features::Table t;
  t.range = range("F1:G4");
  t.header_row = true;
  t.filter_button = false;
  s.tables.push_back(t);
  EXPECT_FALSE(s.has_filter_button(0, 5));
  s.tables[0].filter_button = true;
  EXPECT_TRUE(s.has_filter_button(0, 6));
  s.tables[0].header_row = false;
  EXPECT_FALSE(s.has_filter_button(0, 6));
}

// Parsing is case-sensitive, and each name that parses must be written back unchanged.
TEST(Sheet, ViewModeNames) {
  struct Case {
    const char* text;
    std::optional<SheetViewMode> mode;
  };
  const Case cases[] = {{"normal", SheetViewMode::Normal},
                        {"pageLayout", SheetViewMode::PageLayout},
                        {"pageBreakPreview", SheetViewMode::PageBreakPreview},
                        {"PageLayout", std::nullopt},
                        {"Normal", std::nullopt},
                        {"", std::nullopt}};
  for (const auto& c : cases) {
    EXPECT_EQ(parse_view_mode(c.text), c.mode) << c.text;
    if (c.mode) {
      EXPECT_EQ(view_mode_name(*c.mode), c.text);
    }
  }
}

TEST(Sheet, Geometry) {
  Sheet s("S");
  s.rows[1].hidden = true;
  s.rows[3].size = 50;
  s.cols[0].size = 10;
  s.default_col_width = 30;
  EXPECT_EQ(s.row_height(1), 0.0f);
  EXPECT_EQ(s.row_height(3), 50.0f);
  EXPECT_EQ(s.row_height(7), 20.0f);
  // A row's top is the sum of the heights above it, a hidden row adding 0: 20 + 0 = 20 here, and
  // 20 + 0 + 20 + 50 = 90 for row 4.
  EXPECT_EQ(s.row_top(2), 20.0);
  EXPECT_EQ(s.row_top(4), 90.0);
  EXPECT_EQ(s.col_width(0), 10.0f);
  EXPECT_EQ(s.col_width(1), 30.0f);
  // 10 + 30 + 30: the sized column and two at the changed default.
  EXPECT_EQ(s.col_left(3), 70.0);
}

TEST(Sheet, CopiesShareCellBands) {
  Sheet a("S");
  a.set_value(0, 0, Value::number(1));
  a.set_value(100, 0, Value::number(2));
  Sheet b = a;
  b.set_value(100, 0, Value::number(3));
  EXPECT_EQ(a.value(100, 0), Value::number(2));
  // Bands hold 64 rows, so row 100 is in band 1. Writing it through the copy replaces that band
  // only; band 0 remains the same object in both sheets.
  EXPECT_EQ(b.cells.band(0), a.cells.band(0));
  EXPECT_NE(b.cells.band(1), a.cells.band(1));
}

}  // namespace
}  // namespace cellwright_model::sheet
