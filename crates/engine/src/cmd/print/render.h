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

// Draws onto another surface mirrored about the vertical line x = axis / 2, as a
// right-to-left sheet is shown: shapes and lines are flipped, while texts and pictures are
// only moved to their mirrored place so that they still read the right way. Between
// `move_whole` and `flip` everything is only moved, by the one amount that puts the span
// given there at its mirrored place: a chart or picture lands mirrored without being turned
// over.
class MirrorSurface final : public Surface {
 public:
  MirrorSurface(Surface& to, double axis) : to_(to), axis_(axis) {}
  void move_whole(double x, double w) { shift_ = axis_ - 2 * x - w; }
  void flip() { shift_.reset(); }

  void fill_rect(PdfColor color, double x, double y, double w, double h) override;
  void rect_stroke(PdfColor color, double x, double y, double w, double h,
                   double line_width) override;
  void stroke_line_dashed(PdfColor color, const std::vector<double>& dash, double x1, double y1,
                          double x2, double y2, double line_width) override;
  void polyline(const std::vector<cellwright_pdf::Point>& points, PdfColor color,
                const std::vector<double>& dash, double line_width) override;
  void polygon(const std::vector<cellwright_pdf::Point>& points, std::optional<PdfColor> fill,
               std::optional<cellwright_pdf::Stroke> stroke) override;
  void circle(std::optional<PdfColor> fill, std::optional<cellwright_pdf::Stroke> stroke,
              double cx, double cy, double radius) override;
  void clip_rect(double x, double y, double w, double h) override;
  void text_rotated(cellwright_pdf::Font font, PdfColor color, std::string_view text, double x,
                    double y, double size, double angle) override;
  void image_rgba(std::string_view rgba, std::uint32_t pixel_width, std::uint32_t pixel_height,
                  double x, double y, double w, double h) override;
  void save() override { to_.save(); }
  void restore() override { to_.restore(); }

 private:
  double px(double x) const { return shift_ ? x + *shift_ : axis_ - x; }
  // The left edge of a box from x, w wide, once placed.
  double left(double x, double w) const { return shift_ ? x + *shift_ : axis_ - x - w; }
  std::vector<cellwright_pdf::Point> points(const std::vector<cellwright_pdf::Point>& in) const;

  Surface& to_;
  double axis_;
  std::optional<double> shift_;
};

// While alive, the objects drawn on `mirror` (when there is one) are moved as a whole to the
// mirrored place of the span from x, w wide, rather than flipped.
class MovedWhole {
 public:
  MovedWhole(MirrorSurface* mirror, double x, double w) : mirror_(mirror) {
    if (mirror_) mirror_->move_whole(x, w);
  }
  ~MovedWhole() {
    if (mirror_) mirror_->flip();
  }
  MovedWhole(const MovedWhole&) = delete;
  MovedWhole& operator=(const MovedWhole&) = delete;

 private:
  MirrorSurface* mirror_;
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
  // The surface that mirrors the page of a right-to-left sheet; none for other sheets.
  MirrorSurface* mirror = nullptr;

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

// Chart text widths in the face charts print in (the window's own, Helvetica's widths where it is
// not installed).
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
