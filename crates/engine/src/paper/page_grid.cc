// The page grid of the page-layout view, from the printing's own pagination.
#include <algorithm>
#include <cmath>

#include "cellwright_core/cell_ref.h"
#include "cellwright_engine/paper.h"
#include "cmd/print/print.h"

namespace cellwright_engine::paper {

namespace {

using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_core::addr::RangeRef;
namespace print = cellwright_engine::cmd::print;

// The first band whose last line is at or after `line`, else the last band.
std::size_t band_of(const std::vector<Band>& bands, std::uint32_t line) {
  const auto it = std::lower_bound(bands.begin(), bands.end(), line,
                                   [](const Band& b, std::uint32_t l) { return b.second < l; });
  if (it == bands.end()) return bands.empty() ? 0 : bands.size() - 1;
  return static_cast<std::size_t>(it - bands.begin());
}

// The first and last band that holds a shown line of first..last, the lines the sheet
// prints; none when every such line is hidden, as then no page prints.
std::optional<std::pair<std::size_t, std::size_t>> numbered(
    const std::vector<Band>& bands, std::uint32_t first, std::uint32_t last,
    const cellwright_model::sheet::LineMap& lines, double default_size) {
  std::vector<Band> printed;
  printed.reserve(bands.size());
  // Clipping turns a band wholly outside first..last round, as 0-4 against 10-20 becomes 10-4. The
  // result relies on shown_bands reporting such a band as not shown.
  for (const Band& b : bands)
    printed.emplace_back(std::max(b.first, first), std::min(b.second, last));
  const auto shown = print::shown_bands(lines, default_size, printed);
  const auto lo = std::find(shown.begin(), shown.end(), true);
  if (lo == shown.end()) return std::nullopt;
  // The reverse search finds the last shown band. With four bands of which 1 and 2 are shown, rend
  // - hi is 3, so the index is 2.
  const auto hi = std::find(shown.rbegin(), shown.rend(), true);
  return std::pair(static_cast<std::size_t>(lo - shown.begin()),
                   static_cast<std::size_t>(shown.rend() - hi - 1));
}

// `shown` must have an entry for each band.
std::vector<Band> only_shown(const std::vector<Band>& bands, const std::vector<bool>& shown) {
  std::vector<Band> out;
  out.reserve(bands.size());
  for (std::size_t i = 0; i < bands.size(); ++i)
    if (shown[i]) out.push_back(bands[i]);
  return out;
}

}  // namespace

// The last row and column a grid must reach to fill the given size: the line found at that offset
// plus one more, held at the sheet's end. Negative sizes count as zero.
std::pair<std::uint32_t, std::uint32_t> need_for(const cellwright_model::sheet::Sheet& sheet,
                                                 double width, double height) {
  using cellwright_model::sheet::line_at;
  const auto row =
      line_at(sheet.rows, kMaxRow + 1, std::max(height, 0.0), sheet.default_row_height);
  const auto col = line_at(sheet.cols, kMaxCol + 1, std::max(width, 0.0), sheet.default_col_width);
  return {std::min<std::uint64_t>(std::uint64_t{row} + 1, kMaxRow),
          std::min<std::uint64_t>(std::uint64_t{col} + 1, kMaxCol)};
}

// Lays out the sheet as for printing, widens the range to the rows and columns needed, cuts it
// into bands and drops the hidden ones. Page numbers are then worked out from the range that
// really prints. Gives nothing when the sheet does not exist or has no layout.
std::optional<PageGrid> PageGrid::build(const cellwright_model::workbook::Workbook& workbook,
                                        std::size_t sheet_index, std::uint32_t rows_needed,
                                        std::uint32_t cols_needed) {
  const auto* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return std::nullopt;
  auto layout = print::layout_sheet(workbook, sheet_index, print::PrintOptions{}, std::nullopt);
  if (!layout) return std::nullopt;
  // Copied because layout->range is overwritten twice below, while the page numbers still need the
  // printed range.
  const RangeRef printed = layout->range;
  // The pages of a print area break where its printed pages do; the rows and columns before
  // it get pages of their own, without numbers, so that the view still starts at A1. Without
  // a print area the pages run from A1, as the sheet's cells are entered into them.
  const cellwright_core::addr::CellRef start =
      sheet->print.print_area ? printed.start : cellwright_core::addr::CellRef(0, 0);
  // The end only grows: with printing up to row 20 and row 50 needed, the bands run to row 50, and
  // never past the sheet.
  layout->range = RangeRef(start, cellwright_core::addr::CellRef(
                                      std::min(std::max(printed.end.row, rows_needed), kMaxRow),
                                      std::min(std::max(printed.end.col, cols_needed), kMaxCol)));
  auto bands = print::split_bands(*sheet, *layout, 1048576);
  if (start.row > 0 || start.col > 0) {
    // With a print area starting at C5 this covers rows 0-3 and columns 0-1. If an area starts in
    // row 0, the row range here is just row 0 and its bands are not used.
    layout->range = RangeRef(cellwright_core::addr::CellRef(0, 0),
                             cellwright_core::addr::CellRef(start.row > 0 ? start.row - 1 : 0,
                                                            start.col > 0 ? start.col - 1 : 0));
    auto before = print::split_bands(*sheet, *layout, 1048576);
    if (start.row > 0)
      bands.rows.insert(bands.rows.begin(), before.rows.begin(), before.rows.end());
    if (start.col > 0)
      bands.cols.insert(bands.cols.begin(), before.cols.begin(), before.cols.end());
  }
  PageGrid g(
      cellwright_model::sheet::LineIndex(sheet->rows, kMaxRow + 1, sheet->default_row_height),
      cellwright_model::sheet::LineIndex(sheet->cols, kMaxCol + 1, sheet->default_col_width));
  // Whether the bands reach the sheet's end is asked of the bands as cut: a hidden band at
  // the end still reaches it, though it shows no page.
  g.reaches_last_row = !bands.rows.empty() && bands.rows.back().second > kMaxRow - 1;
  g.reaches_last_col = !bands.cols.empty() && bands.cols.back().second > kMaxCol - 1;
  // Also taken before hidden bands are dropped, so that covers() counts hidden lines at the end as
  // reached.
  if (!bands.rows.empty()) g.last_cut_row_ = bands.rows.back().second;
  if (!bands.cols.empty()) g.last_cut_col_ = bands.cols.back().second;
  // A band whose rows (or columns) are all hidden prints no page, so the view shows none.
  g.row_bands = only_shown(bands.rows,
                           print::shown_bands(sheet->rows, sheet->default_row_height, bands.rows));
  g.col_bands =
      only_shown(bands.cols, print::shown_bands(sheet->cols, sheet->default_col_width, bands.cols));
  g.scale = layout->scale;
  // The clamp keeps the divisions below away from zero; g.scale keeps the layout's own value.
  const double s = std::clamp<double>(layout->scale, 0.1, 4);
  g.page_width_pt = layout->page_width;
  g.page_height_pt = layout->page_height;
  // A pixel is 0.75 points at 96 per inch. Dividing by the scale leaves cells at their own size
  // and resizes the page around them: 612 points make 816 pixels, and 1632 at half scale.
  g.page_width = layout->page_width / 0.75 / s;
  g.page_height = layout->page_height / 0.75 / s;
  // The methods below use entries 0 to 3 as left, right, top and bottom.
  for (int i = 0; i < 6; ++i) g.margins[i] = layout->margins[i] / 0.75 / s;
  g.gap = 14 / s;
  // Only bands that hold printed lines get numbers; those before a print area or added to fill the
  // view stay outside first..last.
  const auto page_rows = numbered(g.row_bands, printed.start.row, printed.end.row, sheet->rows,
                                  sheet->default_row_height);
  const auto page_cols = numbered(g.col_bands, printed.start.col, printed.end.col, sheet->cols,
                                  sheet->default_col_width);
  g.prints = page_rows && page_cols;
  if (page_rows) std::tie(g.first_page_row, g.last_page_row) = *page_rows;
  if (page_cols) std::tie(g.first_page_col, g.last_page_col) = *page_cols;
  g.over_then_down = sheet->print.over_then_down;
  g.first_number = sheet->print.first_page_number.value_or(1);
  return g;
}

// The x of a column's left edge: the pages and gaps before its page, the left margin, then its
// offset within the band. With a gap of 14, pages of 816 and a margin of 50, the first column of
// band 1 is at 14 + 830 + 50 = 894.
double PageGrid::col_x(std::uint32_t col) const {
  if (col_bands.empty()) return gap + margins[0];
  const std::size_t j = band_of(col_bands, col);
  return gap + static_cast<double>(j) * (gap + page_width) + margins[0] +
         (cols.start(col) - cols.start(col_bands[j].first));
}

double PageGrid::row_y(std::uint32_t row) const {
  if (row_bands.empty()) return gap + margins[2];
  const std::size_t i = band_of(row_bands, row);
  return gap + static_cast<double>(i) * (gap + page_height) + margins[2] +
         (rows.start(row) - rows.start(row_bands[i].first));
}

// Finds the page nearest to a coordinate, with each gap split in the middle. With a gap of 14 and
// a size of 816, page 0 ends at 830 and page 1 starts at 844, so 836 gives 0 and 838 gives 1.
std::size_t PageGrid::page_index(double c, double size, std::size_t bands) const {
  if (bands == 0 || !std::isfinite(c)) return 0;
  const double k = std::floor((c - gap / 2) / (gap + size));
  // Written as a negation so that coordinates before the first page end here too.
  if (!(k > 0)) return 0;
  // The limit is applied while the value is still a double, since converting one too large for
  // std::size_t is undefined.
  return static_cast<std::size_t>(std::min(k, static_cast<double>(bands - 1)));
}

// The reverse of col_x. A point in the left margin gives the page's first column, one to the right
// of its cells the last, so a drag off the page still finds a column.
std::uint32_t PageGrid::col_at(double x) const {
  if (col_bands.empty()) return 0;
  const std::size_t j = page_index(x, page_width, col_bands.size());
  const auto [f, l] = col_bands[j];
  const double local = x - (gap + static_cast<double>(j) * (gap + page_width)) - margins[0];
  if (!(local > 0)) return f;
  return std::clamp(cols.at(local + cols.start(f)), f, l);
}

// The same rule for rows, with the top margin.
std::uint32_t PageGrid::row_at(double y) const {
  if (row_bands.empty()) return 0;
  const std::size_t i = page_index(y, page_height, row_bands.size());
  const auto [f, l] = row_bands[i];
  const double local = y - (gap + static_cast<double>(i) * (gap + page_height)) - margins[2];
  if (!(local > 0)) return f;
  return std::clamp(rows.at(local + rows.start(f)), f, l);
}

std::optional<std::pair<std::size_t, std::size_t>> PageGrid::page_at(double x, double y) const {
  const std::size_t i = page_index(y, page_height, row_bands.size());
  const std::size_t j = page_index(x, page_width, col_bands.size());
  const double left = gap + static_cast<double>(j) * (gap + page_width);
  const double top = gap + static_cast<double>(i) * (gap + page_height);
  // page_index names a page even for a point in a gap or outside the grid, so the page's rectangle
  // must be tested. Right and bottom edges do not belong to the page.
  if (!(x >= left && x < left + page_width && y >= top && y < top + page_height))
    return std::nullopt;
  return std::pair(i, j);
}

bool PageGrid::on_cells(double x, double y) const {
  const auto page = page_at(x, y);
  // Without bands page_at can still return page 0, which would index an empty vector below.
  if (!page || page->first >= row_bands.size() || page->second >= col_bands.size()) return false;
  const auto [i, j] = *page;
  const double left = gap + static_cast<double>(j) * (gap + page_width) + margins[0];
  const double top = gap + static_cast<double>(i) * (gap + page_height) + margins[2];
  const auto [cf, cl] = col_bands[j];
  const auto [rf, rl] = row_bands[i];
  // The cells end at the band's width or at the right margin, whichever comes first. The floor of
  // 1 keeps the area from vanishing when the margins take up the whole page.
  const double right = std::min(left + (cols.start(cl + 1) - cols.start(cf)),
                                left + std::max(page_width - margins[0] - margins[1], 1.0));
  const double bottom = std::min(top + (rows.start(rl + 1) - rows.start(rf)),
                                 top + std::max(page_height - margins[2] - margins[3], 1.0));
  return x >= left && x < right && y >= top && y < bottom;
}

// Both ends are inclusive, rows of pages before columns. Without bands the indices are 0 although
// no such page exists, so a caller must check the bands.
PageSpan PageGrid::pages_in(double min_x, double min_y, double max_x, double max_y) const {
  return PageSpan{page_index(min_y, page_height, row_bands.size()),
                  page_index(max_y, page_height, row_bands.size()),
                  page_index(min_x, page_width, col_bands.size()),
                  page_index(max_x, page_width, col_bands.size())};
}

// The page's position in printing order, from 1, and the page total. With 2 rows and 3 columns of
// pages, the page in row 1, column 0 is number 4 when going over then down and number 2 when going
// down first; the total is 6.
std::optional<std::pair<std::size_t, std::size_t>> PageGrid::page_number(std::size_t i,
                                                                         std::size_t j) const {
  if (!prints || row_bands.empty() || col_bands.empty()) return std::nullopt;
  if (i < first_page_row || i > last_page_row || j < first_page_col || j > last_page_col)
    return std::nullopt;
  const std::size_t n = last_page_row - first_page_row + 1;
  const std::size_t m = last_page_col - first_page_col + 1;
  const std::size_t row = i - first_page_row, col = j - first_page_col;
  return std::pair(over_then_down ? row * m + col + 1 : row + col * n + 1, n * m);
}

std::optional<std::int64_t> PageGrid::printed_number(std::size_t i, std::size_t j) const {
  const auto number = page_number(i, j);
  if (!number) return std::nullopt;
  // With a first number of 5, page 1 prints as 5 and page 2 as 6.
  return static_cast<std::int64_t>(number->first) - 1 + first_number;
}

std::optional<HfZone> PageGrid::hf_zone_at(double x, double y) const {
  const auto page = page_at(x, y);
  if (!page) return std::nullopt;
  const auto [i, j] = *page;
  const double left = gap + static_cast<double>(j) * (gap + page_width);
  const double top = gap + static_cast<double>(i) * (gap + page_height);
  HfPart part;
  // The header is tested first, so it wins where the top and bottom margins overlap.
  if (y < top + margins[2]) {
    part = HfPart::Header;
  } else if (y >= top + page_height - margins[3]) {
    part = HfPart::Footer;
  } else {
    return std::nullopt;
  }
  // The minimum of 3 makes a third at least 1 wide, so the division below cannot be by zero.
  const double third = std::max(page_width - margins[0] - margins[1], 3.0) / 3;
  const double section = std::floor((x - left - margins[0]) / third);
  // The clamp gives points in the side margins to the nearest section, 0 on the left and 2 on the
  // right.
  return HfZone{i, j, static_cast<int>(std::clamp(section, 0.0, 2.0)), part};
}

// Whether the grid as built reaches the cell; when it does not, a larger one must be built to show
// it. An axis cut to the sheet's end covers every line, and one without bands covers none.
bool PageGrid::covers(std::uint32_t row, std::uint32_t col) const {
  if (!reaches_last_row && (!last_cut_row_ || *last_cut_row_ < row)) return false;
  if (reaches_last_col) return true;
  return last_cut_col_ && *last_cut_col_ >= col;
}

}  // namespace cellwright_engine::paper
