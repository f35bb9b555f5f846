// The page grid of the page-layout view: sizes, numbering and hit tests of a sheet's pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "cellwright_engine/paper.h"

namespace page_grid_test {

using cellwright_core::value::Value;
using cellwright_engine::paper::HfPart;
using cellwright_engine::paper::HfZone;
using cellwright_engine::paper::PageGrid;
using cellwright_engine::paper::PageSpan;
using cellwright_model::workbook::Workbook;

using Need = std::pair<std::uint32_t, std::uint32_t>;
using Number = std::pair<std::size_t, std::size_t>;

// A1 to AD90: ten 64-unit columns and 45 rows of 20 fit a Letter page at 100 %, so the
// printed range is two page rows by three page columns.
Workbook six_pages(std::uint16_t scale = 100) {
  Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->set_value(0, 0, Value::number(1));
  sh->set_value(89, 29, Value::number(2));
  sh->print.scale = scale;
  return wb;
}

TEST(PageGrid, SizesFollowTheScale) {
  const auto full = *PageGrid::build(six_pages(), 0, 0, 0);
  EXPECT_DOUBLE_EQ(full.page_width, 816);  // 612 points
  EXPECT_DOUBLE_EQ(full.page_height, 1056);
  EXPECT_NEAR(full.margins[0], 67.2, 1e-4);  // 50.4 points
  EXPECT_DOUBLE_EQ(full.gap, 14);
  const auto half = *PageGrid::build(six_pages(50), 0, 0, 0);
  EXPECT_DOUBLE_EQ(half.page_width, 1632);
  EXPECT_NEAR(half.margins[0], 134.4, 1e-4);
  EXPECT_DOUBLE_EQ(half.gap, 28);
  EXPECT_FALSE(PageGrid::build(six_pages(), 3, 0, 0));
}

TEST(PageGrid, NumbersPagesDownThenAcross) {
  const auto g = *PageGrid::build(six_pages(), 0, 0, 0);
  ASSERT_EQ(g.row_bands.size(), 2u);
  ASSERT_EQ(g.col_bands.size(), 3u);
  EXPECT_EQ(g.page_number(1, 0), Number(2, 6));
  EXPECT_EQ(g.page_number(0, 1), Number(3, 6));
  EXPECT_EQ(g.page_number(1, 2), Number(6, 6));
  EXPECT_FALSE(g.page_number(2, 0));
  // A view needing more rows gets more (unnumbered) page rows.
  const auto tall = *PageGrid::build(six_pages(), 0, 300, 0);
  EXPECT_EQ(tall.row_bands.size(), 7u);
  EXPECT_FALSE(tall.page_number(3, 0));
  // A print area starting further down and right: the pages above and left of it have no
  // number, and its own pages hold the rows and columns that print on them, from its first
  // row and column on.
  Workbook area = six_pages();
  area.sheet_mut(0)->print.print_area = cellwright_core::addr::RangeRef::parse("C50:L90");
  const auto a = *PageGrid::build(area, 0, 0, 0);
  using Band = std::pair<std::uint32_t, std::uint32_t>;
  ASSERT_EQ(a.row_bands.size(), 3u);
  EXPECT_EQ(a.row_bands[0], Band(0, 44));
  EXPECT_EQ(a.row_bands[1], Band(45, 48));
  EXPECT_EQ(a.row_bands[2].first, 49u);
  ASSERT_EQ(a.col_bands.size(), 2u);
  EXPECT_EQ(a.col_bands[0], Band(0, 1));
  EXPECT_EQ(a.col_bands[1].first, 2u);
  EXPECT_GE(a.col_bands[1].second, 11u);
  EXPECT_FALSE(a.page_number(0, 0));
  EXPECT_FALSE(a.page_number(1, 1));
  EXPECT_EQ(a.page_number(2, 1), Number(1, 1));
  // The page that prints C50 shows it at the top-left of its cell area.
  EXPECT_DOUBLE_EQ(a.col_x(2), a.gap + (a.gap + a.page_width) + a.margins[0]);
  EXPECT_DOUBLE_EQ(a.row_y(49), a.gap + 2 * (a.gap + a.page_height) + a.margins[2]);
  // Without a print area the pages run from A1 however far from it the cells start.
  Workbook late;
  late.sheet_mut(0)->set_value(5, 3, Value::number(42));
  const auto l = *PageGrid::build(late, 0, 0, 0);
  EXPECT_EQ(l.row_bands, std::vector<Band>{Band(0, 5)});
  EXPECT_EQ(l.col_bands, std::vector<Band>{Band(0, 3)});
  EXPECT_EQ(l.page_number(0, 0), Number(1, 1));
}

// Over, then down numbers the pages across each page row first; a first page number of the
// sheet's own shifts the numbers the pages print, not their places.
TEST(PageGrid, NumbersPagesInTheSheetsOrderFromItsFirstNumber) {
  Workbook wb = six_pages();
  wb.sheet_mut(0)->print.over_then_down = true;
  wb.sheet_mut(0)->print.first_page_number = std::int16_t{10};
  const auto g = *PageGrid::build(wb, 0, 0, 0);
  EXPECT_EQ(g.page_number(0, 1), Number(2, 6));
  EXPECT_EQ(g.page_number(1, 0), Number(4, 6));
  EXPECT_EQ(g.page_number(1, 2), Number(6, 6));
  EXPECT_EQ(g.printed_number(0, 0), 10);
  EXPECT_EQ(g.printed_number(1, 0), 13);
  EXPECT_FALSE(g.printed_number(2, 0));
  EXPECT_EQ(PageGrid::build(six_pages(), 0, 0, 0)->printed_number(0, 1), 3);
}

TEST(PageGrid, PositionsAndHitTests) {
  const auto g = *PageGrid::build(six_pages(), 0, 0, 0);
  const double W = g.page_width, H = g.page_height, gap = g.gap, L = g.margins[0], T = g.margins[2];
  EXPECT_DOUBLE_EQ(g.col_x(0), gap + L);
  EXPECT_DOUBLE_EQ(g.col_x(11), gap + (gap + W) + L + 64);
  EXPECT_DOUBLE_EQ(g.row_y(46), gap + (gap + H) + T + 20);
  EXPECT_EQ(g.col_at(g.col_x(12) + 1), 12u);
  EXPECT_EQ(g.row_at(g.row_y(50) + 19), 50u);
  EXPECT_EQ(g.col_at(gap + L - 5), 0u);  // in the margin: the band's first column
  // In the gap between page columns 0 and 1: no page, no cells, no zone; col_at gives the
  // nearer page's edge column.
  const double in_gap = gap + W + gap / 4;
  EXPECT_FALSE(g.page_at(in_gap, gap + T + 5));
  EXPECT_FALSE(g.on_cells(in_gap, gap + T + 5));
  EXPECT_FALSE(g.hf_zone_at(in_gap, gap + 5));
  EXPECT_EQ(g.col_at(in_gap), 9u);
  EXPECT_EQ(g.col_at(gap + W + gap * 3 / 4), 10u);
  EXPECT_EQ(g.page_at(gap + W + gap + 1, gap + 1), (Number(0, 1)));
  EXPECT_TRUE(g.on_cells(gap + L + 1, gap + T + 1));
  EXPECT_FALSE(g.on_cells(gap + L - 1, gap + T + 1));
  // The header zone: a quarter across the printable width is left, the right margin right.
  const double printable = W - L - g.margins[1];
  EXPECT_EQ(g.hf_zone_at(gap + L + printable / 4, gap + T / 2), (HfZone{0, 0, 0, HfPart::Header}));
  EXPECT_EQ(g.hf_zone_at(gap + W - 2, gap + T / 2), (HfZone{0, 0, 2, HfPart::Header}));
  EXPECT_EQ(g.hf_zone_at(gap + W / 2, gap + H - 2), (HfZone{0, 0, 1, HfPart::Footer}));
  EXPECT_EQ(g.pages_in(0, 0, 2 * (gap + W) + gap + 10, gap + H + gap), (PageSpan{0, 1, 0, 2}));
  EXPECT_EQ(g.pages_in(0, 0, 2 * (gap + W), 10), (PageSpan{0, 0, 0, 1}));  // the gap's first half
  EXPECT_TRUE(g.covers(89, 29));
  EXPECT_FALSE(g.covers(90, 0));
  EXPECT_FALSE(g.covers(0, 30));
}

// Bands of rows or columns that are all hidden print no page, so the grid has no page row or
// column for them; it still reaches as far as it was cut, so a view scrolled over hidden rows
// at its end does not ask for it again.
TEST(PageGrid, BandsThatAreAllHiddenHaveNoPage) {
  using cellwright_engine::paper::Band;
  struct Case {
    const char* name;
    const char* area;                            // the print area, or none
    std::vector<Band> hidden_rows, hidden_cols;  // runs of lines
    std::vector<std::uint32_t> row_breaks, col_breaks;
    std::uint32_t rows_needed;
    std::vector<Band> rows, cols;
    std::optional<Number> last;  // number and count of the last numbered page
  };
  const Case cases[] = {
      {"rows between breaks",
       nullptr,
       {{2, 3}},
       {},
       {2, 4},
       {},
       0,
       {{0, 1}, {4, 5}},
       {{0, 2}},
       Number(2, 2)},
      {"columns between breaks",
       nullptr,
       {},
       {{1, 1}},
       {},
       {1, 2},
       0,
       {{0, 5}},
       {{0, 0}, {2, 2}},
       Number(2, 2)},
      {"rows to the end", nullptr, {{4, 600}}, {}, {4}, {}, 511, {{0, 3}}, {{0, 2}}, Number(1, 1)},
      {"hidden inside bands",
       nullptr,
       {{1, 1}, {3, 3}},
       {},
       {2, 4},
       {},
       0,
       {{0, 1}, {2, 3}, {4, 5}},
       {{0, 2}},
       Number(3, 3)},
      // The page under the print area's last rows shows only rows below it.
      {"the area's rows on a page hidden",
       "A1:C3",
       {{2, 4}},
       {},
       {2},
       {},
       5,
       {{0, 1}, {2, 5}},
       {{0, 2}},
       Number(1, 1)},
      // The row above the area gets a page of its own.
      {"a hidden print area",
       "A2:C3",
       {{1, 2}},
       {},
       {},
       {},
       5,
       {{0, 0}, {1, 5}},
       {{0, 2}},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook wb;
    auto* sh = wb.sheet_mut(0);
    sh->set_value(0, 0, Value::number(1));
    sh->set_value(5, 2, Value::number(2));
    for (const auto& [first, last] : c.hidden_rows)
      for (std::uint32_t r = first; r <= last; ++r) sh->rows[r].hidden = true;
    for (const auto& [first, last] : c.hidden_cols)
      for (std::uint32_t col = first; col <= last; ++col) sh->cols[col].hidden = true;
    sh->print.row_breaks = c.row_breaks;
    sh->print.col_breaks = c.col_breaks;
    if (c.area) sh->print.print_area = cellwright_core::addr::RangeRef::parse(c.area);
    const auto g = *PageGrid::build(wb, 0, c.rows_needed, 0);
    EXPECT_EQ(g.row_bands, c.rows);
    EXPECT_EQ(g.col_bands, c.cols);
    EXPECT_EQ(g.page_number(g.last_page_row, g.last_page_col), c.last);
    EXPECT_EQ(g.prints, c.last.has_value());
    const std::uint32_t cut = std::max<std::uint32_t>(c.rows_needed, 5);
    EXPECT_TRUE(g.covers(cut, 2));
    EXPECT_FALSE(g.covers(cut + 1, 0));
  }
}

TEST(PageGrid, NeedsAndTheSheetsEdge) {
  Workbook wb;
  const auto& sh = *wb.sheet(0);
  EXPECT_EQ(cellwright_engine::paper::need_for(sh, 0, 1e12),
            (std::pair<std::uint32_t, std::uint32_t>(1048575, 1)));
  EXPECT_EQ(cellwright_engine::paper::need_for(sh, 130, 45),
            (std::pair<std::uint32_t, std::uint32_t>(3, 3)));
  const auto whole = *PageGrid::build(wb, 0, 1048575, 16383);
  EXPECT_TRUE(whole.reaches_last_row);
  EXPECT_TRUE(whole.reaches_last_col);
  EXPECT_TRUE(whole.covers(1048575, 16383));
}

}  // namespace page_grid_test
