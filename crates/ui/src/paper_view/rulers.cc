// The page layout view's rulers: each visible page and its printable area with a scale counted
// from the margin, the header and footer marks, and the margin markers that can be dragged,
// with the pages following the drag live and one command when the mouse is released.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/json_util.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "paper_view/internal.h"

namespace cellwright_ui::paper_view {

namespace paper = cellwright_engine::paper;

namespace {

// Draws the rulers of the page layout view and turns pointer movement on them into page margins.
// Painting and hit testing read marker positions from the same page grid, so what is drawn is what
// can be grabbed. A grab puts a drag record in app.paper.drag; ruler_interaction updates its value
// frame by frame, and with_dragged_margin lays out a temporary grid from it. The workbook is left
// alone until the release runs a page setup command. Margins holds inches while PageGrid holds
// layout units, both indexed left, right, top, bottom, header, footer.
constexpr float kEpsilon = std::numeric_limits<float>::epsilon();
// A marker is grabbed from this many points away along its ruler.
constexpr double kGrab = 4;

struct EdgeRow {
  std::string_view key, label;
};
// Rows are looked up by the numeric value of Edge, so their order has to match the enum. The same
// order is relied on by margins_of and by the pointer table in with_dragged_margin.
constexpr EdgeRow kEdges[] = {{"left", "Left Margin"},     {"right", "Right Margin"},
                              {"top", "Top Margin"},       {"bottom", "Bottom Margin"},
                              {"header", "Header Margin"}, {"footer", "Footer Margin"}};

// Margins on the same axis limit each other, which is why header pairs with footer here and not
// with top.
Edge opposite(Edge e) {
  switch (e) {
    case Edge::Left:
      return Edge::Right;
    case Edge::Right:
      return Edge::Left;
    case Edge::Top:
      return Edge::Bottom;
    case Edge::Bottom:
      return Edge::Top;
    case Edge::Header:
      return Edge::Footer;
    case Edge::Footer:
      return Edge::Header;
  }
  return Edge::Left;
}

// Negative, infinite and NaN margins count as 0, so a bad stored value can't turn into a bound for
// a drag.
double non_negative(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

}  // namespace

std::string_view key(Edge e) { return kEdges[static_cast<int>(e)].key; }
std::string_view label(Edge e) { return kEdges[static_cast<int>(e)].label; }

Margins margins_of(const Sheet& sheet) {
  const auto& m = sheet.print.margins;
  return {m.left, m.right, m.top, m.bottom, m.header, m.footer};
}

// Both strips follow the viewport along their length and the frame across it. The corner where
// they would meet belongs to neither, so paint_rulers fills it separately.
RulerRects ruler_rects(const RulerFrame& f, const Geo& geo) {
  return {{geo.viewport.left, f.top, geo.viewport.right, f.top + kRuler},
          {f.left, geo.viewport.top, f.left + kRuler, geo.viewport.bottom}};
}

// Takes a position in points from the page's left or top edge and returns the margin in inches,
// rounded to hundredths. On a page 612 points wide with a 0.7 inch left margin, dragging the right
// marker to 540 gives a distance of 72; the upper bound is 612 - 50.4 - 36 = 525.6, so the result
// is 1.00.
std::optional<float> margin_from_drag(Edge edge, const Margins& m, double position,
                                      double paper_width, double paper_height) {
  const double extent = horizontal(edge) ? paper_width : paper_height;
  const double opp = m[static_cast<int>(opposite(edge))];
  // An empty result tells the caller to keep the last good value. Without this test a NaN would
  // pass through the clamp and reach the sheet.
  if (!std::isfinite(position) || !std::isfinite(extent) || !(extent > 0) || !std::isfinite(opp))
    return std::nullopt;
  const bool from_start = edge == Edge::Left || edge == Edge::Top || edge == Edge::Header;
  const double distance = from_start ? position : extent - position;
  // At least half an inch of the page stays between a margin and its opposite.
  double upper = std::max(extent - std::max(opp, 0.0) * 72 - 36, 0.0);
  // The header can't be dragged below the top margin, nor the footer above the bottom margin; the
  // lower bounds further down keep the same order when top or bottom is the one that moves.
  if (edge == Edge::Header) upper = std::min(upper, std::max<double>(m[2], 0) * 72);
  if (edge == Edge::Footer) upper = std::min(upper, std::max<double>(m[3], 0) * 72);
  double lower = 0;
  if (edge == Edge::Top) lower = non_negative(m[4]) * 72;
  if (edge == Edge::Bottom) lower = non_negative(m[5]) * 72;
  // std::clamp is undefined when its low bound exceeds the high one. That can arise on a small
  // page: a 144 point header with only 100 points available gives 100 for both bounds.
  lower = std::min(lower, upper);
  const double inches = std::clamp(distance, lower, upper) / 72;
  return static_cast<float>(std::round(inches * 100) / 100);
}

// Gives the on-screen length of one ruler unit. At zoom 1 and print scale 0.5 an inch takes 96 /
// 0.5 = 192 points, and a centimetre 192 / 2.54, about 75.6. The scale is held to 0.1 through 4,
// which also rules out division by zero.
RulerUnit ruler_unit(i18n::Language language, double zoom, float print_scale) {
  RulerUnit u;
  u.cm = language.code() != i18n::Language::Code::En;
  u.points_per_unit = zoom * 96 / std::clamp<double>(print_scale, 0.1, 4);
  if (u.cm) u.points_per_unit /= 2.54;
  u.subdivisions = u.cm ? 2 : 4;
  return u;
}

// Names just the dragged edge in the command. The value is rounded again after widening because
// 0.7f as a double is about 0.69999999, and those digits would show up in the JSON text.
std::string margin_drag_params(std::size_t sheet, Edge edge, float inches) {
  const double two_decimals = std::round(static_cast<double>(inches) * 100) / 100;
  return json_util::Json{{"sheet", sheet}, {"margins", {{std::string(key(edge)), two_decimals}}}}
      .dump();
}

std::string margin_tip(i18n::Language language, Edge edge, float inches) {
  const bool cm = language.code() != i18n::Language::Code::En;
  char buf[64];
  // The stored value stays in inches; centimetres exist only in this text, so 0.7 reads as 1.78
  // cm.
  std::snprintf(buf, sizeof buf, ": %.2f %s", cm ? static_cast<double>(inches) * 2.54 : inches,
                cm ? "cm" : "in");
  return std::string(language.tr(label(edge))) + buf;
}

// Returns the grid to show during a drag. Without a drag on this sheet, or when the rebuild fails,
// the caller gets its own grid back, so the result is null only if the input was.
GridPtr with_dragged_margin(SheetApp& app, const Workbook& wb, std::size_t sheet_index,
                            GridPtr grid) {
  auto& drag = app.paper.drag;
  if (!drag || drag->sheet != sheet_index || !grid) return grid;
  // Layout is rebuilt only after the value has changed. Values from a drag are rounded to
  // hundredths, so two different ones lie far more than kEpsilon apart.
  if (drag->preview && std::fabs(drag->preview_value - drag->value) < kEpsilon)
    return drag->preview;
  // The margin is changed in a copy, so a cancelled drag has nothing to undo in the real workbook.
  Workbook copy = wb;
  auto* sheet = copy.sheet_mut(sheet_index);
  if (!sheet) return grid;
  auto& m = sheet->print.margins;
  float* fields[6] = {&m.left, &m.right, &m.top, &m.bottom, &m.header, &m.footer};
  *fields[static_cast<int>(drag->edge)] = drag->value;
  const std::uint32_t rows = grid->row_bands.empty() ? 0 : grid->row_bands.back().second;
  const std::uint32_t cols = grid->col_bands.empty() ? 0 : grid->col_bands.back().second;
  GridPtr preview = internal::build(copy, sheet_index, rows, cols);
  if (!preview) return grid;
  // Grid and value are stored together, and only after a successful build, because the test at the
  // top trusts the pair to match.
  drag->preview = preview;
  drag->preview_value = drag->value;
  return preview;
}

namespace {

struct Span {
  double page0, page1, start, end;  // screen positions along the ruler
};

// Projects the visible pages onto one ruler. Pages in a column share their horizontal extent and
// pages in a row their vertical one, so row 0 or column 0 stands for the rest. At most
// kMaxRulerPages spans are returned.
std::vector<Span> spans(const Geo& geo, const paper::PageGrid& g, bool horizontal_ruler) {
  std::vector<Span> out;
  const paper::PageSpan v = visible_pages(geo, g);
  if (horizontal_ruler) {
    for (std::size_t j = v.first_col; j <= v.last_col && out.size() < kMaxRulerPages; ++j) {
      const LayoutRect p = page_rect(g, 0, j);
      const tk::Rect s = screen_rect(geo, p);
      const tk::Rect a = screen_rect(
          geo, {p.x + g.margins[0], p.y, p.width - g.margins[0] - g.margins[1], p.height});
      out.push_back({s.left, s.right, a.left, a.right});
    }
  } else {
    for (std::size_t i = v.first_row; i <= v.last_row && out.size() < kMaxRulerPages; ++i) {
      const LayoutRect p = page_rect(g, i, 0);
      const tk::Rect s = screen_rect(geo, p);
      const tk::Rect a = screen_rect(
          geo, {p.x, p.y + g.margins[2], p.width, p.height - g.margins[2] - g.margins[3]});
      out.push_back({s.top, s.bottom, a.top, a.bottom});
    }
  }
  return out;
}

// Counts from the start of the printable area, not from the paper's edge. Zero gets a tick instead
// of a number, as do whole units that "every" leaves out.
void paint_ticks(tk::Painter& p, tk::Rect ruler, bool horizontal_ruler, const Span& s,
                 const RulerUnit& unit, std::size_t every, const Colors& c) {
  const tk::Font font{"ui", 9.5f};
  const tk::Color tick = c.ruler_text.scaled(0.6f);
  const double step = unit.points_per_unit / unit.subdivisions;
  if (!(step > 0) || !std::isfinite(step)) return;
  // The count is rounded up so that the last partial step is visited, and capped so a tiny step
  // can't make the loop run on. For 6.5 inches in quarters the limit is 26.
  const double limit =
      std::min(std::ceil((s.end - s.start) / unit.points_per_unit * unit.subdivisions), 4000.0);
  // Below 3.5 points the subdivisions would run together, so only whole units are drawn.
  const bool between = step >= 3.5;
  for (std::size_t k = 0; static_cast<double>(k) <= limit; ++k) {
    const double pos = s.start + static_cast<double>(k) * step;
    if (pos > s.end + 0.5) break;
    const std::size_t sub = static_cast<std::size_t>(unit.subdivisions);
    const bool whole = k % sub == 0;
    const std::size_t u = k / sub;
    if (whole && u >= 1 && u % every == 0) {
      const tk::Vec2 at = horizontal_ruler ? tk::Vec2{static_cast<float>(pos), ruler.center().y}
                                           : tk::Vec2{ruler.center().x, static_cast<float>(pos)};
      p.text(at, tk::Align::Center, std::to_string(u), font, c.ruler_text);
      continue;
    }
    float length = 6;
    if (!whole) {
      if (!between) continue;
      // With quarter-inch steps, remainder 2 is the half inch and gets a longer tick than the
      // quarters.
      length = !unit.cm && k % sub == 2 ? 4.0f : 2.5f;
    }
    const float q = static_cast<float>(pos);
    if (horizontal_ruler) {
      p.line({q, ruler.bottom - 2}, {q, ruler.bottom - 2 - length}, 1, tick);
    } else {
      p.line({ruler.right - 2, q}, {ruler.right - 2 - length, q}, 1, tick);
    }
  }
}

}  // namespace

void paint_rulers(SheetApp& app, tk::Painter& painter, const RulerFrame& f, const Geo& geo,
                  const paper::PageGrid& g, const theme::Tokens& tokens) {
  // Too little room above the viewport means no rulers; ruler_interaction uses the same threshold,
  // so hidden markers can't be grabbed.
  if (geo.viewport.top - f.top < 17.5f) return;
  const Colors c = colors_of(tokens);
  const RulerUnit unit = ruler_unit(app.ui_state.language, geo.zoom, g.scale);
  // Spaces the numbers at least 22 points apart. With 9.6 points per unit, 22 / 9.6 rounds up to
  // 3, giving 3, 6, 9 and so on.
  const std::size_t every =
      static_cast<std::size_t>(std::max(std::ceil(22 / unit.points_per_unit), 1.0));
  const RulerRects r = ruler_rects(f, geo);
  painter.fill_rect({f.left, f.top, f.right, f.top + kRuler}, 0, c.ruler_bg);
  painter.fill_rect({r.vertical.left, f.top, r.vertical.right, geo.viewport.bottom}, 0, c.ruler_bg);
  for (const bool h : {true, false}) {
    const tk::Rect ruler = h ? r.horizontal : r.vertical;
    tk::Painter p = painter.with_clip(ruler);
    for (const Span& s : spans(geo, g, h)) {
      const auto band = [&](double a, double b) {
        return h ? tk::Rect{static_cast<float>(a), ruler.top + 2, static_cast<float>(b),
                            ruler.bottom - 2}
                 : tk::Rect{ruler.left + 2, static_cast<float>(a), ruler.right - 2,
                            static_cast<float>(b)};
      };
      // Order matters: the printable band covers part of the page band, and the ticks go on top of
      // both.
      p.fill_rect(band(s.page0, s.page1), 0, c.ruler_page);
      p.fill_rect(band(s.start, s.end), 0, c.ruler_printable);
      paint_ticks(p, ruler, h, s, unit, every, c);
    }
    // Header and footer distances are vertical, so their triangles appear only on the vertical
    // ruler. The footer is measured up from the page's bottom edge.
    if (!h) {
      const paper::PageSpan v = visible_pages(geo, g);
      std::size_t n = 0;
      for (std::size_t i = v.first_row; i <= v.last_row && n < kMaxRulerPages; ++i, ++n) {
        const LayoutRect page = page_rect(g, i, 0);
        for (const double y : {page.y + g.margins[4], page.y + page.height - g.margins[5]}) {
          const float sy = screen_rect(geo, {0, y, 0, 0}).top;
          const float base = ruler.left + 2;
          p.polygon({{base, sy - 3.5f}, {base + 6, sy}, {base, sy + 3.5f}}, c.ruler_text);
        }
      }
    }
  }
  painter.line({f.left, f.top + kRuler - 0.5f}, {f.right, f.top + kRuler - 0.5f}, 1, c.ruler_line);
  painter.line({r.vertical.right - 0.5f, f.top}, {r.vertical.right - 0.5f, geo.viewport.bottom}, 1,
               c.ruler_line);
}

namespace {

struct Marker {
  std::size_t page = 0;
  Edge edge = Edge::Left;
};

// Finds the closest marker within kGrab, a distance of exactly 4 included. On a tie the one
// considered first wins, so where top and header margins coincide, the top margin is grabbed. The
// page cap matches the one used in painting.
std::optional<Marker> marker_near(const Geo& geo, const paper::PageGrid& g, bool h, float at) {
  std::optional<Marker> best;
  double best_d = kGrab;
  const paper::PageSpan v = visible_pages(geo, g);
  const auto consider = [&](std::size_t page, Edge e, double pos) {
    const double d = std::fabs(pos - at);
    if (d <= best_d && (!best || d < best_d)) {
      best = Marker{page, e};
      best_d = d;
    }
  };
  std::size_t n = 0;
  if (h) {
    for (std::size_t j = v.first_col; j <= v.last_col && n < kMaxRulerPages; ++j, ++n) {
      const LayoutRect p = page_rect(g, 0, j);
      consider(j, Edge::Left, screen_rect(geo, {p.x + g.margins[0], 0, 0, 0}).left);
      consider(j, Edge::Right, screen_rect(geo, {p.x + p.width - g.margins[1], 0, 0, 0}).left);
    }
  } else {
    for (std::size_t i = v.first_row; i <= v.last_row && n < kMaxRulerPages; ++i, ++n) {
      const LayoutRect p = page_rect(g, i, 0);
      const auto y = [&](double ly) { return screen_rect(geo, {0, ly, 0, 0}).top; };
      consider(i, Edge::Top, y(p.y + g.margins[2]));
      consider(i, Edge::Bottom, y(p.y + p.height - g.margins[3]));
      consider(i, Edge::Header, y(p.y + g.margins[4]));
      consider(i, Edge::Footer, y(p.y + p.height - g.margins[5]));
    }
  }
  return best;
}

tk::Cursor resize_cursor(Edge e) {
  return horizontal(e) ? tk::Cursor::ResizeColumn : tk::Cursor::ResizeRow;
}

void tip(tk::Ui& ui, tk::Vec2 at, const std::string& text) {
  ui.ctx().area("ruler_margin_tip", {at.x + 14, at.y + 18}, "tooltip", 260, true,
                [&](tk::Ui& a) { a.label(text); });
}

}  // namespace

// Runs once per frame. A drag in progress is handled first and returns early, so hovering and new
// grabs are looked at only when nothing is being dragged.
void ruler_interaction(SheetApp& app, tk::Ui& ui, const Geo& geo, const paper::PageGrid& g,
                       const Sheet& sheet, const tk::Response& rh, const tk::Response& rv) {
  auto& st = app.paper;
  if (!st.ruler_frame) return;
  const RulerFrame f = *st.ruler_frame;
  const std::size_t active = app.active_doc() ? app.active_doc()->workbook->active_sheet : 0;
  if (geo.viewport.top - f.top < 17.5f) {
    st.drag.reset();
    return;
  }
  // The drag belongs to the sheet it began on; carrying on after a switch would apply the margin
  // to another sheet.
  if (st.drag && st.drag->sheet != active) st.drag.reset();
  tk::Context& ctx = ui.ctx();
  const Margins m = margins_of(sheet);
  if (st.drag) {
    if (ctx.consume_key(tk::Key::Escape)) {
      st.drag.reset();
      return;
    }
    RulerDrag& d = *st.drag;
    ctx.set_cursor(resize_cursor(d.edge));
    if (const auto pointer = ctx.pointer()) {
      const tk::Vec2 p = mirrored(geo, *pointer);
      const bool h = horizontal(d.edge);
      // Points of paper per layout unit, needed because margin_from_drag works in points. A zero
      // page size gives infinity or NaN, which the next test skips.
      const double per = h ? g.page_width_pt / g.page_width : g.page_height_pt / g.page_height;
      if (per > 0 && std::isfinite(per)) {
        // Undoes scroll and zoom, then subtracts where the dragged page starts. With a gap of 20
        // and pages 800 wide, page 1 starts at 20 + 820 = 840.
        const double local =
            h ? geo.origin_x + (p.x - geo.viewport.left) / geo.zoom -
                    (g.gap + (g.page_width + g.gap) * static_cast<double>(d.page))
              : geo.origin_y + (p.y - geo.viewport.top) / geo.zoom -
                    (g.gap + (g.page_height + g.gap) * static_cast<double>(d.page));
        if (auto v = margin_from_drag(d.edge, m, local * per, g.page_width_pt, g.page_height_pt))
          d.value = *v;
      }
    }
    // While the button is held only the tip and the preview change; the repaint request keeps
    // frames coming.
    if (ctx.pointer_down()) {
      if (const auto p = ctx.pointer())
        tip(ui, *p, margin_tip(app.ui_state.language, d.edge, d.value));
      ctx.request_repaint();
      return;
    }
    // Copied first because d refers into st.drag, which the reset on the next line destroys.
    const RulerDrag done = d;
    st.drag.reset();
    // A marker released at its starting value runs no command.
    if (std::fabs(done.value - done.start) > kEpsilon) {
      app.run_or_alert("pageLayout.pageSetup", margin_drag_params(active, done.edge, done.value));
    }
    return;
  }
  for (const bool h : {true, false}) {
    const tk::Response& resp = h ? rh : rv;
    std::optional<tk::Vec2> at;
    if (resp.drag_started) {
      // Uses the place of the press, since by the time a drag is recognised the pointer may
      // already be out of the marker's reach.
      at = ctx.press_origin();
    } else if (resp.hovered) {
      at = ctx.pointer();
    }
    if (!at) continue;
    const tk::Vec2 laid = mirrored(geo, *at);
    const auto mk = marker_near(geo, g, h, h ? laid.x : laid.y);
    if (!mk) continue;
    const float current = m[static_cast<int>(mk->edge)];
    if (resp.drag_started) {
      // Start and current value begin equal, and the null preview makes with_dragged_margin build
      // a grid on its first call.
      st.drag = RulerDrag{active, mk->page, 0, nullptr, current, current, mk->edge};
      ctx.set_cursor(resize_cursor(mk->edge));
      return;
    }
    ctx.set_cursor(resize_cursor(mk->edge));
    if (const auto p = ctx.pointer())
      tip(ui, *p, margin_tip(app.ui_state.language, mk->edge, current));
  }
}

}  // namespace cellwright_ui::paper_view
