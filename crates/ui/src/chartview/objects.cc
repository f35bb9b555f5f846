// The floating objects over the cells: where they sit on screen, how each kind is painted into
// the grid's shape list, which one a point hits, and a slicer's buttons. Everything here is
// rebuilt every frame from the sheet; pictures come from the window's picture cache.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "cellwright_chart/render.h"
#include "cellwright_chart/resolve.h"
#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/cell_pictures.h"
#include "cellwright_ui/chartview.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"
#include "cmd/slicer/slicer.h"
#include "plv_base/ascii.h"

namespace cellwright_ui::chartview {

namespace {

namespace f = cellwright_model::features;
using cellwright_model::style::Color;

tk::Color rgb_of(const Color& c, const Workbook& wb, tk::Color automatic) {
  if (auto v = c.resolve(wb.theme)) return tk::Color::rgb(v->r, v->g, v->b);
  return automatic;
}

bool overlaps(tk::Rect a, tk::Rect b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool inside(tk::Rect r, tk::Vec2 p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

constexpr float kHandleRadius = 4;

// The selection frame's eight handles: the corners and the edges' midpoints.
std::array<tk::Vec2, 8> frame_handles(tk::Rect r) {
  const float mx = r.center().x, my = r.center().y;
  return {tk::Vec2{r.left, r.top},    tk::Vec2{mx, r.top},      tk::Vec2{r.right, r.top},
          tk::Vec2{r.left, my},       tk::Vec2{r.right, my},    tk::Vec2{r.left, r.bottom},
          tk::Vec2{mx, r.bottom},     tk::Vec2{r.right, r.bottom}};
}

// Whether a point lies on what the selection frame draws outside the rectangle: its outline or
// a handle with its stroke.
bool on_selection_frame(tk::Rect r, tk::Vec2 p) {
  if (inside(r.expand(1.5f), p)) return true;
  const auto handles = frame_handles(r);
  return std::any_of(handles.begin(), handles.end(), [&](tk::Vec2 h) {
    return std::hypot(p.x - h.x, p.y - h.y) <= kHandleRadius + 0.5f;
  });
}
tk::Rect meet(tk::Rect a, tk::Rect b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}
// One place an object shows: its rectangle as one pane maps the sheet, and that pane, named by
// whether its columns and its rows stay still (are frozen) or scroll.
struct View {
  tk::Rect rect, pane;
  bool still_cols = false, still_rows = false;
};
// Each pane of a frozen sheet looks at the sheet through its own scroll, as its cells do. An
// object anchored in the scrolling part lies wholly there and shows in the scrolling pane only,
// cut where the frozen rows and columns begin. One anchored in the frozen rows or columns shows
// its part that lies there fixed, and its part beyond the split in the panes that scroll, moving
// with their cells: scrolled on, that part slides under the frozen rows and columns as the
// cells it covers do, so the object is seen cut at the split, and a press meets it only where
// it is seen.
std::vector<View> views_of(const grid::Geo& geo, const Sheet& sheet, const f::Anchor& a) {
  constexpr float kFar = std::numeric_limits<float>::max();
  const float split_x = geo.cells_left + geo.frozen_width,
              split_y = geo.cells_top + geo.frozen_height;
  const bool frozen_row = a.cell.row < geo.frozen_rows, frozen_col = a.cell.col < geo.frozen_cols;
  if (!frozen_row && !frozen_col)
    return {{anchor_rect(geo, sheet, a), {split_x, split_y, kFar, kFar}}};
  // Measured unscrolled, where every pane agrees, then moved by the scroll of the panes that
  // have one.
  grid::Geo still = geo;
  still.scroll_x = still.scroll_y = 0;
  const tk::Rect base = anchor_rect(still, sheet, a);
  const float sx = geo.x(geo.frozen_cols) - still.x(geo.frozen_cols),
              sy = geo.y(geo.frozen_rows) - still.y(geo.frozen_rows);
  std::vector<View> out;
  for (const bool rows_still : {true, false}) {
    if (rows_still && !frozen_row) continue;
    for (const bool cols_still : {true, false}) {
      if (cols_still && !frozen_col) continue;
      const float dx = cols_still ? 0 : sx, dy = rows_still ? 0 : sy;
      out.push_back({{base.left + dx, base.top + dy, base.right + dx, base.bottom + dy},
                     {cols_still ? geo.cells_left : split_x, rows_still ? geo.cells_top : split_y,
                      cols_still ? split_x : kFar, rows_still ? split_y : kFar},
                     cols_still,
                     rows_still});
    }
  }
  return out;
}
// Whether a point of the cells area lies in a view's pane. The split line itself belongs to the
// scrolling pane, as it does for the cells (`Geo::col_at`).
bool in_pane(const grid::Geo& geo, const View& v, tk::Vec2 p) {
  const bool still_cols = geo.frozen_cols > 0 && p.x < geo.cells_left + geo.frozen_width;
  const bool still_rows = geo.frozen_rows > 0 && p.y < geo.cells_top + geo.frozen_height;
  return still_cols == v.still_cols && still_rows == v.still_rows;
}
std::uint8_t radius_of(float r) {
  return static_cast<std::uint8_t>(std::clamp(std::round(r), 0.0f, 255.0f));
}

// Greedy word wrap at `width`; a word longer than the line keeps a line of its own.
std::vector<std::string> wrap(const grid::Canvas& cv, std::string_view text, const tk::Font& font,
                              float width) {
  std::vector<std::string> lines;
  std::size_t p = 0;
  while (p <= text.size()) {
    const std::size_t nl = std::min(text.find('\n', p), text.size());
    const std::string_view para = text.substr(p, nl - p);
    std::string line;
    std::size_t w = 0;
    while (w < para.size()) {
      const std::size_t sp = std::min(para.find(' ', w), para.size());
      const std::string_view word = para.substr(w, sp - w);
      std::string tried = line.empty() ? std::string(word) : line + " " + std::string(word);
      if (!line.empty() && cv.measure(tried, font).x > width) {
        lines.push_back(std::move(line));
        line = std::string(word);
      } else {
        line = std::move(tried);
      }
      w = sp + 1;
    }
    lines.push_back(std::move(line));
    if (lines.size() > 2000) break;
    p = nl + 1;
  }
  return lines;
}

void shape_text(grid::Canvas& cv, const f::Shape& sh, tk::Rect r, float s, const Workbook& wb) {
  const bool box = sh.kind == f::ShapeKind::TextBox;
  const float size_px = sh.format.font_size ? *sh.format.font_size * 96.0f / 72.0f : 14.0f;
  const tk::Font font{theme::cell_family(sh.format.font.value_or(""), sh.format.bold,
                                         sh.format.italic),
                      s * std::clamp(size_px, 1.0f, 2000.0f)};
  const tk::Color colour =
      sh.format.text_color
          ? rgb_of(*sh.format.text_color, wb, tk::Color::rgb(0, 0, 0))
          : (box ? tk::Color::rgb(0, 0, 0) : tk::Color::rgb(255, 255, 255));
  const f::ShapeTextAlign align =
      sh.format.align.value_or(box ? f::ShapeTextAlign::Left : f::ShapeTextAlign::Center);
  const f::ShapeTextAnchor anchor =
      sh.format.anchor.value_or(box ? f::ShapeTextAnchor::Top : f::ShapeTextAnchor::Middle);
  const auto lines = wrap(cv, sh.text, font, std::max(r.width() - 8, 1.0f));
  std::vector<float> widths;
  float line_h = font.size, total = 0;
  for (const auto& l : lines) {
    const tk::Vec2 m = cv.measure(l, font);
    widths.push_back(m.x);
    line_h = std::max(line_h, m.y);
  }
  total = line_h * static_cast<float>(lines.size());
  float y = anchor == f::ShapeTextAnchor::Top      ? r.top + 4
            : anchor == f::ShapeTextAnchor::Middle ? r.center().y - total / 2
                                                   : r.bottom - 4 - total;
  const tk::Rect keep = cv.clip();
  cv.set_clip(meet(keep, r));
  auto place = [&](std::size_t i) {
    switch (align) {
      case f::ShapeTextAlign::Left: return r.left + 4;
      case f::ShapeTextAlign::Center: return r.center().x - widths[i] / 2;
      case f::ShapeTextAlign::Right: return r.right - 4 - widths[i];
    }
    return r.left + 4;
  };
  if (sh.format.text_outline) {
    const tk::Color oc = rgb_of(sh.format.text_outline->first, wb, tk::Color::rgb(0, 0, 0));
    const float k = std::clamp(s * sh.format.text_outline->second * 96.0f / 72.0f / 2, 0.5f, 20.0f);
    for (std::size_t i = 0; i < lines.size(); ++i)
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (dx != 0 || dy != 0)
            cv.text({place(i) + dx * k, y + line_h * static_cast<float>(i) + dy * k}, lines[i],
                    font, oc, widths[i]);
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    cv.text({place(i), y + line_h * static_cast<float>(i)}, lines[i], font, colour, widths[i]);
  cv.set_clip(keep);
}

std::vector<tk::Vec2> ellipse(tk::Rect r) {
  std::vector<tk::Vec2> pts;
  pts.reserve(64);
  const tk::Vec2 c = r.center();
  for (int i = 0; i < 64; ++i) {
    const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / 64;
    pts.push_back({c.x + r.width() / 2 * std::cos(a), c.y + r.height() / 2 * std::sin(a)});
  }
  return pts;
}

void paint_shape(grid::Canvas& cv, const f::Shape& sh, tk::Rect r, float s, const Workbook& wb,
                 bool selected, bool edited) {
  const tk::Color fill = rgb_of(sh.fill, wb, tk::Color::transparent());
  const std::optional<tk::Color> line =
      sh.format.no_line ? std::nullopt
                        : std::optional<tk::Color>(rgb_of(sh.line, wb, tk::Color::rgb(0x60, 0x60, 0x60)));
  auto outline_path = [&](std::vector<tk::Vec2> pts) {
    cv.polygon(pts, fill);
    if (line) cv.polyline(std::move(pts), 1, *line, true);
  };
  bool text = true;
  switch (sh.kind) {
    case f::ShapeKind::Rectangle:
    case f::ShapeKind::TextBox:
    case f::ShapeKind::RoundedRectangle: {
      const float rad =
          sh.kind == f::ShapeKind::RoundedRectangle ? radius_of(10 * s) : 0.0f;
      cv.fill_rect(r, rad, fill);
      if (line) cv.stroke_rect(r, rad, 1, *line);
      break;
    }
    case f::ShapeKind::Ellipse:
      outline_path(ellipse(r));
      break;
    case f::ShapeKind::Triangle:
      outline_path({{r.center().x, r.top}, {r.right, r.bottom}, {r.left, r.bottom}});
      break;
    case f::ShapeKind::Line:
    case f::ShapeKind::Arrow: {
      if (!line) break;
      const tk::Vec2 a = r.min(), e = r.max();
      cv.line(a, e, 2, *line);
      if (sh.kind == f::ShapeKind::Arrow) {
        const float len = std::hypot(e.x - a.x, e.y - a.y);
        if (len > 0) {
          const float ux = (e.x - a.x) / len, uy = (e.y - a.y) / len;
          cv.polygon({e,
                      {e.x - 10 * ux + 5 * -uy, e.y - 10 * uy + 5 * ux},
                      {e.x - 10 * ux - 5 * -uy, e.y - 10 * uy - 5 * ux}},
                     *line);
        }
      }
      break;
    }
    case f::ShapeKind::Icon:
      text = false;
      if (auto icon = icons::from_name(sh.text))
        cv.icon(r, *icon, sh.fill.is_auto() ? tk::Color::rgb(0, 0, 0) : fill);
      break;
    case f::ShapeKind::Ink: {
      text = false;
      const auto pts = ink_points(sh.text);
      if (pts.size() < 2 || !line) break;
      const std::optional<float> width =
          sh.fill.kind() == Color::Kind::Rgb
              ? std::optional<float>(static_cast<float>((sh.fill.rgb_value() >> 16) & 0xFF))
              : std::nullopt;
      const float w = width ? s * std::max(*width, 1.0f) : s * 2;
      std::vector<tk::Vec2> screen;
      screen.reserve(pts.size());
      for (const auto& p : pts) screen.push_back({r.left + p.x * s, r.top + p.y * s});
      cv.polyline(std::move(screen), w, w > 8 ? line->scaled(0.45f) : *line);
      break;
    }
  }
  if (text && !edited && !sh.text.empty()) shape_text(cv, sh, r, s, wb);
  if (selected && sh.kind == f::ShapeKind::TextBox) selection_frame(cv, r);
}

struct Palette {
  tk::Color panel, separator, header, caption, accent, muted, hover;
};
Palette palette(bool dark) {
  using C = tk::Color;
  if (dark)
    return {C::rgb(0x29, 0x29, 0x29), C::rgb(0x48, 0x48, 0x48), C::rgb(0x1F, 0x35, 0x55),
            C::rgb(0x66, 0x9D, 0xF6), C::rgb(0x8A, 0xB4, 0xF8), C::rgb(0xB0, 0xB0, 0xB0),
            C::rgb(0x42, 0x42, 0x42)};
  return {C::rgb(0xF3, 0xF3, 0xF3), C::rgb(0xE0, 0xE0, 0xE0), C::rgb(0xE8, 0xF0, 0xFE),
          C::rgb(0x15, 0x5C, 0xBA), C::rgb(0x1A, 0x73, 0xE8), C::rgb(0x61, 0x61, 0x61),
          C::rgb(0xEB, 0xEB, 0xEB)};
}

void paint_slicer(grid::Canvas& cv, const f::Slicer& sl, tk::Rect r, float s, bool dark,
                  const std::vector<std::pair<std::string, bool>>& items, bool selected) {
  const Palette pal = palette(dark);
  const float rad = radius_of(4 * s);
  cv.fill_rect({r.left, r.top + 1.5f, r.right, r.bottom + 1.5f}, rad,
               tk::Color::straight(0, 0, 0, 18));
  cv.fill_rect(r, rad, pal.panel);
  cv.stroke_rect(r, rad, 1, pal.separator);
  const SlicerLayout lay = slicer_layout(r, items.size(), sl.columns, s);
  cv.fill_rect(lay.header, rad, pal.header);
  cv.fill_rect({lay.header.left, lay.header.bottom - 4 * s, lay.header.right, lay.header.bottom},
               0, pal.header);
  const tk::Font caption{"ui-bold", 12.5f * s};
  const std::string& title = sl.caption.empty() ? sl.column : sl.caption;
  const tk::Vec2 m = cv.measure(title, caption);
  const tk::Rect keep = cv.clip();
  cv.set_clip(meet(keep, r));
  cv.text({lay.header.left + 8 * s, lay.header.center().y - m.y / 2}, title, caption, pal.caption,
          m.x);
  cv.icon(lay.clear, 79, sl.selected ? pal.accent : pal.muted);
  const tk::Font item_font{"ui", 12 * s};
  for (std::size_t i = 0; i < lay.items.size() && i < items.size(); ++i) {
    const tk::Rect ir = lay.items[i];
    if (!inside(r, ir.min())) continue;
    cv.set_clip(meet(keep, r));
    cv.fill_rect(ir, radius_of(3 * s), items[i].second ? pal.accent : pal.hover);
    const tk::Vec2 tm = cv.measure(items[i].first, item_font);
    cv.set_clip(meet(meet(keep, r), ir));
    cv.text({ir.left + 6 * s, ir.center().y - tm.y / 2}, items[i].first, item_font,
            items[i].second ? tk::Color::rgb(255, 255, 255) : pal.muted, tm.x);
  }
  cv.set_clip(keep);
  if (selected) selection_frame(cv, r);
}

// A series formula that is one reference to `sheet`: its range.
std::optional<cellwright_core::addr::RangeRef> own_range(std::string_view text,
                                                         std::string_view sheet) {
  while (!text.empty() && (text.front() == '=' || text.front() == ' ')) text.remove_prefix(1);
  const std::size_t bang = text.rfind('!');
  if (bang != std::string_view::npos) {
    std::string_view name = text.substr(0, bang);
    std::string unquoted;
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
      name = name.substr(1, name.size() - 2);
      for (std::size_t i = 0; i < name.size(); ++i) {
        unquoted += name[i];
        if (name[i] == '\'' && i + 1 < name.size() && name[i + 1] == '\'') ++i;
      }
    } else {
      unquoted = std::string(name);
    }
    if (!plv_base::ascii::iequal(unquoted, sheet)) return std::nullopt;
    text = text.substr(bang + 1);
  }
  if (text.find_first_of(",;() ") != std::string_view::npos) return std::nullopt;
  return cellwright_core::addr::RangeRef::parse(text);
}

void paint_chart(grid::Canvas& cv, const f::Chart& ch, tk::Rect r, float s, const Workbook& wb,
                 std::size_t sheet_index, bool selected) {
  cv.fill_rect({r.left, r.top + 1.5f, r.right, r.bottom + 1.5f}, 2,
               tk::Color::straight(0, 0, 0, 18));
  cv.fill_rect(r, 0, tk::Color::rgb(255, 255, 255));
  if (tk::Context* ctx = cv.context()) {
    const auto data = cellwright_chart::resolve::resolve(wb, sheet_index, ch);
    const ScreenMeasure measure(*ctx, s);
    const auto prims = cellwright_chart::render::render(ch, data, measure, ch.anchor.width,
                                                        std::max(ch.anchor.height, 1.0f));
    const tk::Rect keep = cv.clip();
    cv.set_clip(meet(keep, r));
    paint_prims(cv, prims, r.left, r.top, s);
    cv.set_clip(keep);
  }
  if (selected) selection_frame(cv, r);
}

// The cells a selected chart plots from this sheet, outlined on the cells: drawn after the
// chart's own piece, as they belong to the cells and mirror with them on a right-to-left
// sheet instead of moving with the chart.
void outline_plotted(grid::Canvas& cv, const f::Chart& ch, const Sheet& sheet,
                     const grid::Geo& geo) {
  const tk::Rect keep = cv.clip();
  for (const auto& series : ch.series) {
    const auto range = own_range(series.values, sheet.name);
    if (!range) continue;
    const tk::Rect rr = geo.range_rect(sheet, *range);
    for (const tk::Rect pane : geo.range_panes(*range)) {
      cv.set_clip(meet(keep, pane));
      cv.stroke_rect(rr, 0, 1.5f, tk::Color::rgb(0x2E, 0x6F, 0xD8));
    }
  }
  cv.set_clip(keep);
}

}  // namespace

std::vector<tk::Vec2> ink_points(std::string_view text) {
  std::vector<tk::Vec2> out;
  auto number = [](std::string_view t, float* v) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), *v);
    return ec == std::errc() && end == t.data() + t.size() && std::isfinite(*v);
  };
  std::size_t p = 0;
  while (p <= text.size()) {
    const std::size_t semi = std::min(text.find(';', p), text.size());
    const std::string_view piece = text.substr(p, semi - p);
    const std::size_t comma = piece.find(',');
    float x = 0, y = 0;
    if (comma != std::string_view::npos && number(piece.substr(0, comma), &x) &&
        number(piece.substr(comma + 1), &y))
      out.push_back({x, y});
    p = semi + 1;
  }
  return out;
}

tk::Rect anchor_rect(const grid::Geo& geo, const Sheet& sheet, const f::Anchor& a) {
  const float s = geo.scale;
  const float left = geo.x(a.cell.col) + a.dx * s, top = geo.y(a.cell.row) + a.dy * s;
  tk::Rect r{left, top, left + a.width * s, top + std::max(a.height, 1.0f) * s};
  if (a.mode != f::AnchorMode::MoveAndSize) return r;
  using cellwright_model::sheet::cell_bound_span;
  const auto cols = cell_bound_span(sheet.cols, sheet.default_col_width,
                                    cellwright_core::addr::kMaxCol + 1, a.cell.col, a.dx, a.width);
  if (cols.touches_hidden) {
    r.left = geo.x(cols.from_line) + static_cast<float>(cols.from_offset) * s;
    r.right = std::max(geo.x(cols.to_line) + static_cast<float>(cols.to_offset) * s, r.left);
  }
  const auto rows =
      cell_bound_span(sheet.rows, sheet.default_row_height, cellwright_core::addr::kMaxRow + 1,
                      a.cell.row, a.dy, std::max(a.height, 1.0f));
  if (rows.touches_hidden) {
    r.top = geo.y(rows.from_line) + static_cast<float>(rows.from_offset) * s;
    r.bottom = std::max(geo.y(rows.to_line) + static_cast<float>(rows.to_offset) * s, r.top);
  }
  return r;
}

bool hidden_with_cells(const Sheet& sheet, const f::Anchor& a) {
  if (a.mode != f::AnchorMode::MoveAndSize) return false;
  using cellwright_model::sheet::cell_bound_span;
  return cell_bound_span(sheet.cols, sheet.default_col_width, cellwright_core::addr::kMaxCol + 1,
                         a.cell.col, a.dx, a.width)
             .all_hidden ||
         cell_bound_span(sheet.rows, sheet.default_row_height, cellwright_core::addr::kMaxRow + 1,
                         a.cell.row, a.dy, std::max(a.height, 1.0f))
             .all_hidden;
}

SlicerLayout slicer_layout(tk::Rect r, std::size_t items, std::uint32_t columns, float s) {
  SlicerLayout out;
  const std::uint32_t n = std::max<std::uint32_t>(columns, 1);
  const float w = std::max((std::max(r.width() - 12 * s, 1.0f) - 3 * s * static_cast<float>(n - 1)) /
                               static_cast<float>(n),
                           1.0f);
  out.header = {r.left, r.top, r.right, r.top + 26 * s};
  const float cy = r.top + 13 * s;
  out.clear = {r.right - 6 * s - 16 * s, cy - 8 * s, r.right - 6 * s, cy + 8 * s};
  out.items.reserve(std::min<std::size_t>(items, 100000));
  for (std::size_t i = 0; i < items && i < 100000; ++i) {
    const float col = static_cast<float>(i % n), row = static_cast<float>(i / n);
    const float x = r.left + 6 * s + (w + 3 * s) * col;
    const float y = r.top + 26 * s + 6 * s + 25 * s * row;
    out.items.push_back({x, y, x + w, y + 22 * s});
  }
  return out;
}

void selection_frame(grid::Canvas& cv, tk::Rect r) {
  // A 1-point outline just outside the rectangle.
  cv.stroke_rect(r.expand(1), 0, 1, tk::Color::rgb(0x78, 0x78, 0x78));
  for (const tk::Vec2 p : frame_handles(r)) {
    cv.fill_circle(p, kHandleRadius, tk::Color::rgb(255, 255, 255));
    cv.stroke_circle(p, kHandleRadius, 1, tk::Color::rgb(0x64, 0x64, 0x64));
  }
}

std::vector<Painted> paint_objects(const SheetApp& app, grid::Canvas& cv, const grid::Geo& geo,
                                   const Workbook& wb, std::size_t sheet_index,
                                   const Sheet& sheet) {
  std::vector<Painted> out;
  const float s = geo.scale;
  const tk::Rect clip = cv.clip();
  const auto selected = app.selected_object;
  // Seen when it reaches into what its pane shows of the cells; the frame's handles reach past
  // the rectangle.
  auto visible = [&](tk::Rect r, tk::Rect pane) { return overlaps(r.expand(5), meet(clip, pane)); };
  auto done = [&](std::uint32_t id, std::size_t from, tk::Rect r) {
    out.push_back({id, from, cv.size(), r});
    cv.set_clip(clip);
  };
  // On a right-to-left sheet an object is drawn in the sheet's unmirrored terms and then moved
  // whole to its mirrored place (`Canvas::mirror`), its clips with it: the part of its pane it
  // shows in is taken back to those terms, so that what it shows is what lies in that pane
  // once moved, not what lay there before.
  auto pane_clip = [&](tk::Rect pane_rect, tk::Rect r) {
    const tk::Rect pane = meet(clip, pane_rect);
    if (!geo.rtl) return cv.set_clip(pane);
    const float axis = geo.rect.left + geo.rect.right, dx = axis - (r.left + r.right);
    cv.set_clip({axis - pane.right - dx, pane.top, axis - pane.left - dx, pane.bottom});
  };
  const bool dark = cv.context() && theme::Tokens::get(*cv.context()).is_dark;
  using cellwright_model::sheet::ObjectKind;
  for (const auto& o : sheet.drawing_order()) {
    const f::Anchor& anchor = o.kind == ObjectKind::Shape   ? sheet.shapes[o.index].anchor
                              : o.kind == ObjectKind::Image ? sheet.images[o.index].anchor
                              : o.kind == ObjectKind::Chart ? sheet.charts[o.index].anchor
                                                            : sheet.slicers[o.index].anchor;
    if (hidden_with_cells(sheet, anchor)) continue;
    // A slicer's items are read once, however many panes show a part of it.
    std::optional<std::vector<std::pair<std::string, bool>>> items;
    bool painted = false;
    for (const View& v : views_of(geo, sheet, anchor)) {
      const tk::Rect r = v.rect;
      if (!visible(r, v.pane)) continue;
      const std::size_t from = cv.size();
      pane_clip(v.pane, r);
      switch (o.kind) {
        case ObjectKind::Shape: {
          const f::Shape& sh = sheet.shapes[o.index];
          paint_shape(cv, sh, r, s, wb, selected == sh.id, app.editing_text_box(sh.id));
          break;
        }
        case ObjectKind::Image: {
          const f::Image& im = sheet.images[o.index];
          std::shared_ptr<tk::Texture> tex;
          if (tk::Context* ctx = cv.context(); ctx && im.data.shared())
            tex = cell_pictures::texture(
                *ctx, im.data.shared(),
                std::span<const std::uint8_t>(im.data.data(), im.data.size()));
          if (tex) {
            cv.picture(r, *tex);
          } else {
            cv.fill_rect(r, 0, tk::Color::rgb(0xE6, 0xE6, 0xE6));
          }
          if (selected == im.id) selection_frame(cv, r);
          break;
        }
        case ObjectKind::Chart: {
          const f::Chart& ch = sheet.charts[o.index];
          paint_chart(cv, ch, r, s, wb, sheet_index, selected == ch.id);
          break;
        }
        case ObjectKind::Slicer: {
          const f::Slicer& sl = sheet.slicers[o.index];
          if (!items) items = cellwright_engine::cmd::slicer::slicer_items(wb, sheet_index, sl);
          paint_slicer(cv, sl, r, s, dark, *items, selected == sl.id);
          break;
        }
      }
      done(o.id, from, r);
      painted = true;
    }
    if (painted && o.kind == ObjectKind::Chart && selected == o.id)
      outline_plotted(cv, sheet.charts[o.index], sheet, geo);
  }
  return out;
}

std::optional<Hit> hit(const grid::Geo& geo, const Sheet& sheet, float x, float y,
                       std::optional<std::uint32_t> selected) {
  if (x < geo.cells_left || y < geo.cells_top || x > geo.rect.right || y > geo.rect.bottom)
    return std::nullopt;
  const tk::Vec2 p{x, y};
  // Front to back: the object drawn last is the one a click meets. The selected chart or
  // shape takes a few pixels around it, where its handles are drawn; a selected picture or
  // slicer takes its frame and the handles drawn half outside it, not the cells seen between
  // them. Each pane shows the part of an object its own scroll brings there (`views_of`): a
  // part scrolled under the frozen rows or columns is not met, as it is not seen.
  using cellwright_model::sheet::ObjectKind;
  const auto order = sheet.drawing_order();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const f::Anchor& anchor = it->kind == ObjectKind::Shape   ? sheet.shapes[it->index].anchor
                              : it->kind == ObjectKind::Image ? sheet.images[it->index].anchor
                              : it->kind == ObjectKind::Chart ? sheet.charts[it->index].anchor
                                                              : sheet.slicers[it->index].anchor;
    if (hidden_with_cells(sheet, anchor)) continue;
    const auto views = views_of(geo, sheet, anchor);
    const auto seen =
        std::find_if(views.begin(), views.end(), [&](const View& v) { return in_pane(geo, v, p); });
    if (seen == views.end()) continue;
    const tk::Rect r = seen->rect;
    const bool chosen = selected == it->id;
    const float handles = !chosen                         ? 0.0f
                          : it->kind == ObjectKind::Chart ? 4.0f
                          : it->kind == ObjectKind::Shape ? 3.0f
                                                          : 0.0f;
    const bool framed = chosen && (it->kind == ObjectKind::Image || it->kind == ObjectKind::Slicer) &&
                        on_selection_frame(r, p);
    if (!(inside(r.expand(handles), p) || framed)) continue;
    const char* kind = it->kind == ObjectKind::Shape   ? "shape"
                       : it->kind == ObjectKind::Image ? "image"
                       : it->kind == ObjectKind::Chart ? "chart"
                                                       : "slicer";
    return Hit{kind, it->id, r};
  }
  return std::nullopt;
}

std::optional<SlicerClick> slicer_click(const grid::Geo& geo, const Sheet& sheet,
                                        const Workbook& wb, std::size_t sheet_index, float x,
                                        float y, std::optional<std::uint32_t> selected) {
  if (x < geo.cells_left || y < geo.cells_top || x > geo.rect.right || y > geo.rect.bottom)
    return std::nullopt;
  // Only the object on top under the point takes the click: a slicer under a text box does not.
  const auto top = hit(geo, sheet, x, y, selected);
  if (!top || top->kind != "slicer") return std::nullopt;
  const tk::Rect r = top->rect;
  // A right-to-left sheet shows the slicer at its mirrored place but unturned, its clear
  // button still at its right and its first item column at its left: the point, given in the
  // sheet's unmirrored terms, is turned back within the slicer to meet its layout.
  const tk::Vec2 p{geo.rtl ? r.left + r.right - x : x, y};
  for (auto it = sheet.slicers.rbegin(); it != sheet.slicers.rend(); ++it) {
    if (it->id != top->id) continue;
    const auto items = cellwright_engine::cmd::slicer::slicer_items(wb, sheet_index, *it);
    const SlicerLayout lay = slicer_layout(r, items.size(), it->columns, geo.scale);
    if (inside(lay.clear, p)) return SlicerClick{it->id, std::nullopt};
    for (std::size_t i = 0; i < lay.items.size() && i < items.size(); ++i)
      if (inside(r, lay.items[i].min()) && inside(lay.items[i], p))
        return SlicerClick{it->id, items[i].first};
    return std::nullopt;  // the topmost slicer under the point decides alone
  }
  return std::nullopt;
}

}  // namespace cellwright_ui::chartview
