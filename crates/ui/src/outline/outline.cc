// The outline bar's layout, painting and hit test. Everything is derived from the frame's
// geometry each time, so a button is hit exactly where it was drawn.

#include "cellwright_ui/outline.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "cellwright_core/cell_ref.h"
#include "cellwright_model/sheet.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/theme.h"
#include "grid/internal.h"

namespace cellwright_ui::outline {

namespace {

using cellwright_model::sheet::LineIndex;
using cellwright_model::sheet::Sheet;

// Turns the row and column groups held in the frame's geometry into level buttons, group buttons
// and brackets, then either draws them or finds the button under a point. Layout runs one shared
// routine per axis, with Dir translating between "along the lines" and "across the bar" so that
// rows and columns use the same arithmetic. Painting and hit testing each lay the bar out afresh,
// so they agree only when given the geometry of the same frame. A button carries an Action, which
// supplies both its caption and the command name with JSON parameters.
struct Sizes {
  float unit = 15, side = 11, half = 5.5f, font = 10;
};

Sizes sizes_of(const grid::Geo& g) {
  // Sizes follow the zoom, with scale 0.8 as the base: there z is 1, giving unit 15, side 11, half
  // 5.5 and font 10. At scale 1.6 z is 2, so unit is 30 and side 26, while the font stops at 14.
  // The floor of 0.75 keeps buttons usable when the sheet is zoomed far out.
  const float z = std::max(g.scale / 0.8f, 0.75f);
  Sizes s;
  s.unit = grid::round_away(z * 15);
  s.side = std::max(s.unit - 4, 7.0f);
  s.half = s.side / 2;
  s.font = std::min(z * 10, 14.0f);
  return s;
}

// One direction of the bar: rows (lines along y) or columns (lines along x).
struct Dir {
  // Both references point into the caller's geometry, so a Dir must not outlive it.
  const grid::Geo& g;
  bool rows;
  const LineIndex& idx;
  float area_start, area_end, scroll_start, origin, cross;
  std::uint32_t frozen, first_scrolled, last_visible;

  Dir(const grid::Geo& geo, bool r) : g(geo), rows(r), idx(r ? geo.rows() : geo.cols()) {
    const float lead = rows ? g.cells_top : g.cells_left;
    const float frozen_size = rows ? g.frozen_height : g.frozen_width;
    area_start = lead;
    area_end = rows ? g.bottom : g.right;
    scroll_start = lead + frozen_size;
    frozen = rows ? g.frozen_rows : g.frozen_cols;
    // The innermost coordinate of the levels: a 2 pixel inset from the bar's outer edge, from
    // which each level takes one unit. The cross value below centres the level buttons on the
    // other axis's header, or in its gutter when that header is hidden.
    origin = rows ? g.rect.left + 2 : g.rect.top + 2;
    if (rows)
      cross = g.col_header_height > 0 ? g.cells_top - g.col_header_height / 2
                                      : g.rect.top + g.col_gutter / 2;
    else
      cross = g.row_header_width > 0 ? g.cells_left - g.row_header_width / 2
                                     : g.rect.left + g.row_gutter / 2;
    // Offsets in the line index and the scroll are unscaled, so the pane's pixel length is divided
    // by the scale before it is added. The first scrolled line is never taken from the frozen
    // ones, and a pane with no room left counts as length zero.
    const double base = idx.start(frozen) + (rows ? g.scroll_y : g.scroll_x);
    first_scrolled = std::max(idx.at(base), frozen);
    last_visible = idx.at(base + std::max(area_end - scroll_start, 0.0f) / g.scale);
  }
  std::uint32_t count() const { return idx.count(); }
  float start(std::uint32_t line) const { return rows ? g.y(line) : g.x(line); }
  // The visible span of a line on screen, or nothing when it is hidden or out of its pane.
  std::optional<std::pair<float, float>> visible(std::uint32_t line) const {
    // The size is read from the start of the next line, so the line has to exist first. A hidden
    // line has size zero and is dropped just below.
    if (line >= count()) return std::nullopt;
    const double size = idx.start(line + 1) - idx.start(line);
    if (size <= 0) return std::nullopt;
    const float s = start(line);
    // A scrolled line is cut where the frozen pane ends, not where the cells begin; otherwise a
    // line scrolled partly away would claim a span over the frozen lines.
    const float a = std::max(s, line < frozen ? area_start : scroll_start);
    const float b = std::min(s + g.scale * static_cast<float>(size), area_end);
    if (!(b > a)) return std::nullopt;
    return std::make_pair(a, b);
  }
  // A square of side `side` centred at `along` on the line axis and `across` on the other.
  tk::Rect square(float along, float across, float side) const {
    const float h = side / 2;
    return rows ? tk::Rect{across - h, along - h, across + h, along + h}
                : tk::Rect{along - h, across - h, along + h, across + h};
  }
  tk::Vec2 point(float along, float across) const {
    return rows ? tk::Vec2{across, along} : tk::Vec2{along, across};
  }
};

void lay_out_dir(const Dir& d, const Sizes& sz, Layout& out) {
  const std::uint8_t levels = d.rows ? d.g.lines->row_levels : d.g.lines->col_levels;
  // There is one more button than there are levels, so two levels give buttons 1, 2 and 3. The
  // upper bound keeps levels + 1 within the byte that holds an action's level: 254 gives 255.
  if (levels < 1 || levels > 254) return;
  for (int k = 1; k <= levels + 1; ++k) {
    Action a;
    a.kind = Action::Kind::Level;
    a.rows = d.rows;
    a.level = static_cast<std::uint8_t>(k);
    // Level buttons run along the gutter at the cross position beside the headers.
    const float along = d.origin + sz.unit * (static_cast<float>(k) - 0.5f);
    out.buttons.push_back({a, d.square(d.cross, along, sz.side)});
  }
  for (const auto& grp : d.rows ? d.g.lines->row_groups : d.g.lines->col_groups) {
    // The same formula as for the level buttons, so a level 2 group lines up with button 2. With
    // unit 15 the centres of levels 1 and 2 lie 7.5 and 22.5 from the origin.
    const float across = d.origin + sz.unit * (static_cast<float>(grp.level) - 0.5f);
    std::optional<float> button_centre;
    // The button sits on the line just after the group, so a group that ends on the last line gets
    // none. It also gets none while that following line is hidden or off screen, and the bracket
    // below then finds its end another way.
    if (grp.last + 1 < d.count()) {
      if (auto span = d.visible(grp.last + 1)) {
        Action a;
        a.kind = Action::Kind::Group;
        a.rows = d.rows;
        a.level = grp.level;
        a.first = grp.first;
        a.last = grp.last;
        a.collapsed = grp.collapsed;
        button_centre = (span->first + span->second) / 2;
        out.buttons.push_back({a, d.square(*button_centre, across, sz.side)});
      }
    }
    // A collapsed group keeps its button, which is already added, but has no bracket.
    if (grp.collapsed) continue;
    // The first line of the group that shows: among its frozen lines, then among the lines
    // from the first scrolled one on, never past the last line on screen.
    std::optional<std::pair<std::uint32_t, float>> first_shown;
    for (std::uint32_t l = grp.first; l <= grp.last && l < d.frozen && !first_shown; ++l)
      if (auto v = d.visible(l)) first_shown = std::make_pair(l, v->first);
    const std::uint32_t from = std::max(grp.first, d.first_scrolled);
    for (std::uint32_t l = from; !first_shown && l <= grp.last && l <= d.last_visible; ++l)
      if (auto v = d.visible(l)) first_shown = std::make_pair(l, v->first);
    if (!first_shown) continue;
    const float p = first_shown->second;
    // With a button, the bracket stops at the button's near edge. Without one, it runs to the
    // start of the line after the group, or to the end of the pane if that comes first. The index
    // is held to the last line so that only an existing line is asked for.
    const float end = button_centre
                          ? *button_centre - sz.half
                          : std::min(d.start(std::min(grp.last + 1, d.count() - 1)), d.area_end);
    // Drops a bracket with no length left once its start is moved in by half a pixel, for instance
    // when the button covers the whole shown part.
    if (!(end - (p + 0.5f) > 0)) continue;
    Bracket b;
    b.rows = d.rows;
    b.from = d.point(p + 0.5f, across);
    b.to = d.point(end, across);
    // A tick marks the group's real first edge; a group cut by the pane has none.
    if (first_shown->first == grp.first && std::abs(p - d.start(grp.first)) <= 0.5f) {
      // The tick points from the bracket towards the cells, half a button long.
      const tk::Vec2 tip =
          d.rows ? tk::Vec2{b.from.x + sz.half, b.from.y} : tk::Vec2{b.from.x, b.from.y + sz.half};
      b.tick = std::make_pair(b.from, tip);
    }
    out.brackets.push_back(b);
  }
}

// The strip of one bar that runs beside the cells. It starts at the first cell edge, so brackets
// and group buttons cannot paint over the corner where the level buttons stand.
tk::Rect clip_of(const grid::Geo& g, bool rows) {
  return rows ? tk::Rect{g.rect.left, g.cells_top, g.rect.left + g.row_gutter, g.rect.bottom}
              : tk::Rect{g.cells_left, g.rect.top, g.rect.right, g.rect.top + g.col_gutter};
}

}  // namespace

std::string Action::label() const {
  if (kind == Kind::Level) return std::to_string(level);
  return collapsed ? "+" : "\xE2\x88\x92";
}

// Lines are counted from zero here, while the command's row numbers start at one: rows 2 to 4 at
// level 1 become "rows":"3:5" with "level":1. A collapsed group asks to be shown and an open one
// to be hidden. A level button sends only its level.
std::pair<std::string, std::string> Action::command() const {
  const char* axis = rows ? "rows" : "cols";
  if (kind == Kind::Level) return {"data.showLevels", nlohmann::json{{axis, level}}.dump()};
  const std::string span = rows ? std::to_string(first + 1) + ":" + std::to_string(last + 1)
                                : cellwright_core::addr::col_to_letters(first) + ":" +
                                      cellwright_core::addr::col_to_letters(last);
  return {collapsed ? "data.showDetail" : "data.hideDetail",
          nlohmann::json{{axis, span}, {"level", level}}.dump()};
}

// The groups come from the geometry's line indexes, which were built from this sheet.
Layout layout(const grid::Geo& geo, [[maybe_unused]] const Sheet& sheet) {
  // A gutter of zero means that axis has no bar, so nothing is laid out for it. Row buttons are
  // added before column buttons, and hit testing takes the first match in that order.
  Layout out;
  const Sizes sz = sizes_of(geo);
  if (geo.row_gutter > 0) lay_out_dir(Dir(geo, true), sz, out);
  if (geo.col_gutter > 0) lay_out_dir(Dir(geo, false), sz, out);
  return out;
}

void paint(grid::Canvas& cv, const grid::Geo& g, const Sheet& sheet, const theme::Tokens& tokens) {
  const float J = g.row_gutter, M = g.col_gutter;
  if (J == 0 && M == 0) return;
  // The caller's clip is narrowed for each item below and put back at the end; every clip is
  // intersected with it so that nothing is painted outside the area the caller allowed.
  const tk::Rect keep = cv.clip();
  const tk::Rect L0T0{g.rect.left, g.rect.top, g.rect.right, g.rect.bottom};
  cv.fill_rect({L0T0.left, L0T0.top, L0T0.left + J, L0T0.bottom}, 0, tokens.bg);
  cv.fill_rect({L0T0.left, L0T0.top, L0T0.right, L0T0.top + M}, 0, tokens.bg);
  if (J > 0)
    cv.line({L0T0.left + J - 0.5f, L0T0.top}, {L0T0.left + J - 0.5f, L0T0.bottom}, 1,
            tokens.header_line);
  if (M > 0)
    cv.line({L0T0.left, L0T0.top + M - 0.5f}, {L0T0.right, L0T0.top + M - 0.5f}, 1,
            tokens.header_line);
  const Layout lay = layout(g, sheet);
  for (const Bracket& b : lay.brackets) {
    cv.set_clip(grid::intersect(keep, clip_of(g, b.rows)));
    cv.line(b.from, b.to, 1, tokens.header_text);
    if (b.tick) cv.line(b.tick->first, b.tick->second, 1, tokens.header_text);
  }
  const Sizes sz = sizes_of(g);
  const tk::Font font{"ui", sz.font};
  for (const Button& b : lay.buttons) {
    // Group buttons are cut at their own bar as they scroll. Level buttons stand beside the
    // headers, outside that strip, so they are cut only at the grid's edge.
    cv.set_clip(b.action.kind == Action::Kind::Group
                    ? grid::intersect(keep, clip_of(g, b.action.rows))
                    : grid::intersect(keep, g.rect));
    cv.fill_rect(b.rect, 1, tokens.header_bg);
    cv.stroke_rect(b.rect.shrink(0.5f), 1, 1, tokens.header_text);
    const std::string label = b.action.label();
    const tk::Vec2 size = cv.measure(label, font);
    const tk::Vec2 c = b.rect.center();
    cv.text({c.x - size.x / 2, c.y - size.y / 2}, label, font, tokens.header_text, size.x);
  }
  cv.set_clip(keep);
}

std::optional<Action> hit(const grid::Geo& g, const Sheet& sheet, float x, float y) {
  const float L0 = g.rect.left, T0 = g.rect.top;
  const bool in_rows =
      g.row_gutter > 0 && x >= L0 && x <= L0 + g.row_gutter && y >= T0 && y <= g.rect.bottom;
  const bool in_cols =
      g.col_gutter > 0 && x >= L0 && x <= g.rect.right && y >= T0 && y <= T0 + g.col_gutter;
  // Leaves before building a layout when the point is in neither bar.
  if (!in_rows && !in_cols) return std::nullopt;
  for (const Button& b : layout(g, sheet).buttons) {
    // The target is 1.5 pixels larger on each side than the drawn button. Buttons are at least 4
    // pixels smaller than their unit, so the enlarged targets of neighbouring levels still do not
    // overlap.
    const tk::Rect r = b.rect.expand(1.5f);
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return b.action;
  }
  return std::nullopt;
}

}  // namespace cellwright_ui::outline
