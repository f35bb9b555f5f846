#pragma once
// A sheet seen as printed pages: the page-layout view's geometry and hit tests, built from
// the same pagination as printing, so the view's pages, cell runs, margins and numbers are
// those of the printed output. Positions are in view units (the sheet's own unit of row
// heights and column widths, 1/0.75 of a point), from the top-left of the page area; the
// caller applies the view's zoom.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "cellwright_model/line_index.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace cellwright_engine::paper {

using Band = std::pair<std::uint32_t, std::uint32_t>;  // first and last, inclusive

// The rows and columns a view of width × height units needs, capped at the sheet's last.
std::pair<std::uint32_t, std::uint32_t> need_for(const cellwright_model::sheet::Sheet& sheet,
                                                 double width, double height);

enum class HfPart : std::uint8_t { Header, Footer };

struct HfZone {
  std::size_t page_row = 0;
  std::size_t page_col = 0;
  int section = 0;  // 0 left, 1 centre, 2 right
  HfPart part = HfPart::Header;
  friend bool operator==(const HfZone&, const HfZone&) = default;
};

struct PageSpan {
  std::size_t first_row = 0;
  std::size_t last_row = 0;
  std::size_t first_col = 0;
  std::size_t last_col = 0;
  friend bool operator==(const PageSpan&, const PageSpan&) = default;
};

class PageGrid {
 public:
  static std::optional<PageGrid> build(const cellwright_model::workbook::Workbook& workbook,
                                       std::size_t sheet, std::uint32_t rows_needed,
                                       std::uint32_t cols_needed);

  double col_x(std::uint32_t col) const;
  double row_y(std::uint32_t row) const;
  std::uint32_t col_at(double x) const;
  std::uint32_t row_at(double y) const;
  std::optional<std::pair<std::size_t, std::size_t>> page_at(double x, double y) const;
  bool on_cells(double x, double y) const;
  PageSpan pages_in(double min_x, double min_y, double max_x, double max_y) const;
  // (number, count) of a numbered page in the sheet's page order: down the page rows first,
  // then across, or across first when the sheet prints over, then down.
  std::optional<std::pair<std::size_t, std::size_t>> page_number(std::size_t page_row,
                                                                 std::size_t page_col) const;
  // The number a numbered page prints for &P: its place counted from the sheet's first page
  // number.
  std::optional<std::int64_t> printed_number(std::size_t page_row, std::size_t page_col) const;
  std::optional<HfZone> hf_zone_at(double x, double y) const;
  bool covers(std::uint32_t row, std::uint32_t col) const;

  std::vector<Band> row_bands;
  std::vector<Band> col_bands;
  cellwright_model::sheet::LineIndex rows;
  cellwright_model::sheet::LineIndex cols;
  double page_width = 0;            // view units
  double page_height = 0;           // view units
  std::array<double, 6> margins{};  // left, right, top, bottom, header, footer; view units
  double gap = 14;
  float page_width_pt = 612;
  float page_height_pt = 792;
  std::size_t first_page_row = 0;
  std::size_t last_page_row = 0;
  std::size_t first_page_col = 0;
  std::size_t last_page_col = 0;
  // Whether any page prints: not when every row or column of the printed range is hidden.
  // Without, no page is numbered.
  bool prints = true;
  float scale = 1;
  bool reaches_last_row = false;
  bool reaches_last_col = false;
  bool over_then_down = false;
  std::int64_t first_number = 1;

 private:
  PageGrid(cellwright_model::sheet::LineIndex r, cellwright_model::sheet::LineIndex c)
      : rows(std::move(r)), cols(std::move(c)) {}
  // The last row and column the pagination cut into bands, hidden bands included: the grid
  // reaches that far even where the last bands show no page.
  std::optional<std::uint32_t> last_cut_row_;
  std::optional<std::uint32_t> last_cut_col_;
  // The page row (or column) of a coordinate; the boundary lies in the middle of the gap.
  std::size_t page_index(double coordinate, double page_size, std::size_t bands) const;
};

}  // namespace cellwright_engine::paper
