#pragma once
// The pieces of page rendering that the cell text printer shares with the page loop.

#include <optional>
#include <vector>

#include "cellwright_chart/prim.h"
#include "cellwright_engine/cf.h"
#include "cellwright_model/line_index.h"
#include "cellwright_model/style.h"
#include "cmd/print/print.h"

namespace cellwright_engine::cmd::print {

using cellwright_pdf::Surface;
using PdfColor = cellwright_pdf::Color;

// The appearance of one cell on paper: its style with table and conditional looks laid over.
struct Look {
  cellwright_model::style::Style style;
  std::optional<PdfColor> fill;
  // A hatched or dotted pattern drawn in this colour over `fill`, its background.
  std::optional<PdfColor> pattern_ink;
  // The style's gradient is drawn over `fill` (no rule's fill stands in its place).
  bool gradient = false;
  PdfColor font_color = 0;
  std::optional<cf::DataBarLook> data_bar;
  std::optional<cf::IconDrawing> icon;
  bool hide_value = false;
  bool has_cf = false;
};

Look cell_look(const Workbook& workbook, std::size_t sheet_index, const Sheet& sheet,
               std::uint32_t row, std::uint32_t col, cf::CfCache* cache);

struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

// The edges of one run of rows by one run of columns on the page.
struct Block {
  const Workbook* workbook = nullptr;
  const Sheet* sheet = nullptr;
  std::size_t sheet_index = 0;
  const cellwright_model::sheet::LineIndex* row_index = nullptr;
  const cellwright_model::sheet::LineIndex* col_index = nullptr;
  std::uint32_t first_row = 0, last_row = 0, first_col = 0, last_col = 0;
  std::vector<double> xs;  // left edges of the columns and the right edge of the last
  std::vector<double> ys;
  double k = 0.75;
  double scale = 1;

  double x(std::uint32_t col) const;
  double y(std::uint32_t row) const;
  Rect rect(const RangeRef& range) const;
  Rect bounds() const {
    return Rect{xs.front(), ys.front(), xs.back() - xs.front(), ys.back() - ys.front()};
  }
};

void draw_border(Surface& page, const cellwright_model::style::BorderLine& border,
                 const Workbook& workbook, double x1, double y1, double x2, double y2, double k);

// Prints the text of one cell into its rectangle (the merged area's for a merge's top-left).
void print_cell_text(Surface& page, const Look& look, const Block& block, std::uint32_t row,
                     std::uint32_t col, const Rect& cell, const std::vector<RangeRef>& merged,
                     bool merged_cell);

// An icon set's icon at the cell's left, as the grid draws it: a 12 px square, 2 px in.
void draw_cell_icon(Surface& page, const cf::IconDrawing& icon, const Rect& cell, double k);

// The sheet's sparklines, pictures, shapes and charts over the page's band block.
void draw_objects(Surface& page, const Block& band);
// The notes shown on the sheet whose cells lie in the band, in boxes beside their cells, cut
// to the page's printable area.
void draw_shown_notes(Surface& page, const Block& band, const Rect& printable);

// Chart primitives on the page: their (x, y) at (ox + k·x, oy + k·y), lengths times k, colours
// composed over white.
void draw_prims(Surface& page, const std::vector<cellwright_chart::Prim>& prims, double ox, double oy,
                double k);

// Chart text widths in the printed fonts: Helvetica, Helvetica-Bold when bold.
class PdfMeasure final : public cellwright_chart::Measure {
 public:
  float text_width(std::string_view text, bool bold, float size) const override;
};
// A picture in a cell, fitted into the cell less 2 px on each side, centred.
void draw_cell_picture(Surface& page, const cellwright_model::cell::CellPicture& picture,
                       const Rect& cell, double k);

PdfColor resolve_color(const cellwright_model::style::Color& color, const Workbook& workbook,
                       PdfColor fallback);

}  // namespace cellwright_engine::cmd::print
