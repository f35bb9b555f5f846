// Where the rows and columns of a sheet lie on the screen: headers, outline gutters, frozen
// panes and the scrolled part. Pure computation over the sheet.

#include <algorithm>
#include <cmath>

#include "cellwright_model/sheet.h"
#include "cellwright_ui/grid.h"
#include "outline/outline.h"

namespace cellwright_ui::grid {

// Turns a sheet's line sizes, zoom, scroll and frozen panes into pixel positions and back.
// Geo::make takes the line indexes from a shared Lines, or builds them, and works out the scale,
// header sizes, gutters and frozen extents that the other methods read. axis_pos and axis_at hold
// the mapping for one axis; x, y, col_at and row_at apply it to columns and rows. These positions
// run left to right even for a right-to-left sheet, and screen_cell_rect and sheet_point_to_screen
// mirror them last. Scroll is in unscaled sheet units, counted past the frozen lines.
float round_away(float v) { return std::round(v); }

namespace {

std::vector<OutlineGroup> groups_of(const cellwright_model::sheet::LineMap& map,
                                    std::uint8_t levels) {
  std::vector<OutlineGroup> out;
  if (levels == 0) return out;
  for (const auto& g : cellwright_engine::outline::groups(map))
    out.push_back({g.first, g.last, g.level, g.hidden});
  return out;
}

}  // namespace

std::shared_ptr<const Lines> Lines::of(const Sheet& sheet) {
  // The level counts and groups are values taken at this moment, so a Lines that is kept and
  // shared does not follow a later change to the outline. Geo::make calls this only when it is
  // handed none.
  const std::uint8_t rl = cellwright_engine::outline::max_level(sheet.rows),
                     cl = cellwright_engine::outline::max_level(sheet.cols);
  return std::make_shared<const Lines>(
      Lines{cellwright_model::sheet::LineIndex(sheet.rows, kRows, sheet.default_row_height),
            cellwright_model::sheet::LineIndex(sheet.cols, kCols, sheet.default_col_width), rl, cl,
            groups_of(sheet.rows, rl), groups_of(sheet.cols, cl)});
}

Geo Geo::make(const Sheet& sheet, tk::Rect rect, float scroll_x, float scroll_y,
              std::shared_ptr<const Lines> lines) {
  Geo g;
  g.lines = lines ? std::move(lines) : Lines::of(sheet);
  g.rect = rect;
  g.scroll_x = scroll_x;
  g.scroll_y = scroll_y;
  const float zoom = std::clamp(static_cast<float>(sheet.zoom) / 100.0f, 0.1f, 4.0f);
  g.scale = zoom * 0.8f;
  // Headers and gutters stop shrinking at 75%, so they stay readable: at 50% zoom the cells scale
  // by 0.4 and the headers by 0.75.
  const float h = std::max(zoom, 0.75f);
  if (sheet.show_headings) {
    // The row at the bottom of the window, with 200 units to spare, sets the header's width, so it
    // widens before a longer number scrolls in. For n = 99 the number is 100, three digits, and at
    // 100% zoom the width is 3 * 7 + 14 = 35.
    const double n = g.rows().at(static_cast<double>(scroll_y) +
                                 static_cast<double>(rect.height()) / g.scale + 200.0);
    const int digits = std::max(static_cast<int>(std::floor(std::log10(n + 1))) + 1, 2);
    g.row_header_width = round_away(h * static_cast<float>(digits * 7 + 14));
    g.col_header_height = round_away(h * 21);
  }
  if (sheet.freeze) {
    g.frozen_rows = sheet.freeze->row;
    g.frozen_cols = sheet.freeze->col;
  }
  g.frozen_width = g.scale * static_cast<float>(g.cols().start(g.frozen_cols));
  g.frozen_height = g.scale * static_cast<float>(g.rows().start(g.frozen_rows));
  const float u = round_away(h * 15);
  const std::uint8_t rl = g.lines->row_levels, cl = g.lines->col_levels;
  // One step per level and one more, plus 3 pixels: two levels at 100% zoom give 15 * 3 + 3 = 48.
  // Without levels the gutter is left alone.
  if (rl > 0) g.row_gutter = u * static_cast<float>(rl + 1) + 3;
  if (cl > 0) g.col_gutter = u * static_cast<float>(cl + 1) + 3;
  // The corner where the level buttons sit never collapses.
  if (cl > 0 && g.row_header_width == 0) g.row_gutter = std::max(g.row_gutter, u + 3);
  if (rl > 0 && g.col_header_height == 0) g.col_gutter = std::max(g.col_gutter, u + 3);
  g.cells_left = rect.left + g.row_gutter + g.row_header_width;
  g.cells_top = rect.top + g.col_gutter + g.col_header_height;
  g.right = rect.right;
  g.bottom = rect.bottom;
  g.rtl = sheet.right_to_left;
  return g;
}

namespace {

float axis_pos(const cellwright_model::sheet::LineIndex& idx, std::uint32_t line,
               std::uint32_t frozen, float origin, float frozen_size, float scroll, float scale) {
  // Frozen lines ignore the scroll. With 40 units frozen, a scroll of 30 and a scale of 0.8, a
  // line starting at 100 lies (100 - 40 - 30) * 0.8 = 24 pixels past the frozen edge. A line
  // scrolled away gets a position before that edge, so callers must clip.
  if (line < frozen) return origin + static_cast<float>(idx.start(line)) * scale;
  return origin + frozen_size +
         (static_cast<float>(idx.start(line)) - static_cast<float>(idx.start(frozen)) - scroll) *
             scale;
}

std::uint32_t axis_at(const cellwright_model::sheet::LineIndex& idx, float p, std::uint32_t frozen,
                      float origin, float frozen_size, float scroll, float scale) {
  // The inverse of axis_pos. A point before the origin is looked up at offset 0 whatever the
  // scroll, so a caller that wants the nearest visible line clamps the point into the cells first.
  const float u = (p - origin) / scale;
  if (u < frozen_size / scale) return idx.at(std::max(u, 0.0f));
  return idx.at(idx.start(frozen) + static_cast<double>(scroll) +
                static_cast<double>(u - frozen_size / scale));
}

}  // namespace

float Geo::x(std::uint32_t col) const {
  return axis_pos(cols(), col, frozen_cols, cells_left, frozen_width, scroll_x, scale);
}
float Geo::y(std::uint32_t row) const {
  return axis_pos(rows(), row, frozen_rows, cells_top, frozen_height, scroll_y, scale);
}
std::uint32_t Geo::col_at(float px) const {
  return axis_at(cols(), px, frozen_cols, cells_left, frozen_width, scroll_x, scale);
}
std::uint32_t Geo::row_at(float py) const {
  return axis_at(rows(), py, frozen_rows, cells_top, frozen_height, scroll_y, scale);
}
std::pair<std::uint32_t, std::uint32_t> Geo::cell_at(float px, float py) const {
  return {row_at(py), col_at(px)};
}

bool Geo::in_cells(float px, float py) const {
  return cells_left <= px && px <= right && cells_top <= py && py <= bottom;
}

tk::Rect Geo::cell_rect(const Sheet& sheet, std::uint32_t row, std::uint32_t col) const {
  const float x0 = x(col), y0 = y(row);
  return {x0, y0, x0 + sheet.col_width(col) * scale, y0 + sheet.row_height(row) * scale};
}

tk::Rect Geo::range_rect(const Sheet& sheet, const RangeRef& r) const {
  // Each corner is placed by its own pane, so a range that crosses the frozen edge changes size as
  // the sheet scrolls.
  const tk::Rect a = cell_rect(sheet, r.start.row, r.start.col);
  const tk::Rect b = cell_rect(sheet, r.end.row, r.end.col);
  return {a.left, a.top, b.right, b.bottom};
}

std::vector<tk::Rect> Geo::range_panes(const RangeRef& r) const {
  std::vector<std::pair<float, float>> xs, ys;
  // Gives the whole panes the range reaches into, not its own outline: up to two spans each way,
  // so one to four rectangles. Callers use them to clip what range_rect returns.
  if (r.start.col < frozen_cols) xs.emplace_back(cells_left, cells_left + frozen_width);
  if (r.end.col >= frozen_cols) xs.emplace_back(cells_left + frozen_width, right);
  if (r.start.row < frozen_rows) ys.emplace_back(cells_top, cells_top + frozen_height);
  if (r.end.row >= frozen_rows) ys.emplace_back(cells_top + frozen_height, bottom);
  std::vector<tk::Rect> out;
  for (auto [t, b] : ys)
    for (auto [l, rr] : xs) out.push_back({l, t, rr, b});
  return out;
}

tk::Rect Geo::screen_cell_rect(const Sheet& sheet, std::uint32_t row, std::uint32_t col) const {
  tk::Rect r = cell_rect(sheet, row, col);
  if (rtl) {
    const float s = rect.left + rect.right;
    // Left and right swap in the mirror: in a window from 0 to 1000, a cell at 100 to 180 lands at
    // 820 to 900.
    r = {s - r.right, r.top, s - r.left, r.bottom};
  }
  return r;
}

bool Geo::hidden_under_frozen(const Sheet& sheet, std::uint32_t row, std::uint32_t col) const {
  const tk::Rect r = cell_rect(sheet, row, col);
  // A scrolled cell that still shows a sliver past the frozen edge does not count as hidden, and a
  // frozen cell is never hidden.
  if (frozen_cols > 0 && col >= frozen_cols && r.right <= cells_left + frozen_width) return true;
  return frozen_rows > 0 && row >= frozen_rows && r.bottom <= cells_top + frozen_height;
}

float Geo::scroll_top_of(const Sheet& sheet, std::uint32_t row) const {
  // The result is a scroll value in sheet units, not pixels: 0 puts the first unfrozen row right
  // below the frozen ones.
  if (lines) return static_cast<float>(lines->rows.start(row) - lines->rows.start(frozen_rows));
  return static_cast<float>(sheet.row_top(row) - sheet.row_top(frozen_rows));
}
float Geo::scroll_left_of(const Sheet& sheet, std::uint32_t col) const {
  if (lines) return static_cast<float>(lines->cols.start(col) - lines->cols.start(frozen_cols));
  return static_cast<float>(sheet.col_left(col) - sheet.col_left(frozen_cols));
}

std::vector<tk::Vec2> sheet_point_to_screen(const Geo& geo, const Sheet&,
                                            const std::vector<tk::Vec2>& points) {
  // The shared indexes answer each lookup by binary search; walking the line maps per point
  // would cost the number of custom lines every time.
  std::vector<tk::Vec2> out;
  out.reserve(points.size());
  for (const tk::Vec2 p : points) {
    // Going through the point's own cell keeps ink on frozen lines in place while the rest
    // scrolls. The clamp is for the lookup alone; a negative coordinate still lands before the
    // first line.
    const std::uint32_t col = geo.cols().at(std::max(p.x, 0.0f));
    const std::uint32_t row = geo.rows().at(std::max(p.y, 0.0f));
    float sx = geo.x(col) + (p.x - static_cast<float>(geo.cols().start(col))) * geo.scale;
    const float sy = geo.y(row) + (p.y - static_cast<float>(geo.rows().start(row))) * geo.scale;
    out.push_back({geo.mirror_x(sx), sy});
  }
  return out;
}

std::vector<Pane> panes(const Geo& g) {
  const auto& rows = g.rows();
  const auto& cols = g.cols();
  // Sheet offsets of the first unfrozen row and column on screen; the last ones follow from the
  // pixels left over, divided by the scale.
  const double rbase = rows.start(g.frozen_rows) + g.scroll_y;
  const double cbase = cols.start(g.frozen_cols) + g.scroll_x;
  const std::uint32_t first_row = rows.at(rbase);
  const std::uint32_t last_row =
      rows.at(rbase + (g.bottom - g.cells_top - g.frozen_height) / g.scale);
  const std::uint32_t first_col = cols.at(cbase);
  const std::uint32_t last_col =
      cols.at(cbase + (g.right - g.cells_left - g.frozen_width) / g.scale);
  const float fx = g.cells_left + g.frozen_width, fy = g.cells_top + g.frozen_height;
  std::vector<Pane> out;
  Pane scrolling{std::max(first_row, g.frozen_rows),
                 std::min(last_row, kRows - 1),
                 std::max(first_col, g.frozen_cols),
                 std::min(last_col, kCols - 1),
                 {fx, fy, g.right, g.bottom}};
  // The scrolling pane comes first and is always there; the frozen ones reuse its row or column
  // span, so lines match across the frozen edge.
  out.push_back(scrolling);
  if (g.frozen_rows > 0)
    out.push_back(
        {0, g.frozen_rows - 1, scrolling.c0, scrolling.c1, {fx, g.cells_top, g.right, fy}});
  if (g.frozen_cols > 0)
    out.push_back(
        {scrolling.r0, scrolling.r1, 0, g.frozen_cols - 1, {g.cells_left, fy, fx, g.bottom}});
  if (g.frozen_rows > 0 && g.frozen_cols > 0)
    out.push_back(
        {0, g.frozen_rows - 1, 0, g.frozen_cols - 1, {g.cells_left, g.cells_top, fx, fy}});
  return out;
}

}  // namespace cellwright_ui::grid
