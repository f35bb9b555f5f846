// Painting the cells of one pane: gridlines, fills, contents (data bars, icons, checkboxes,
// text), borders with note marks, and autofilter buttons. Only the pane's cells are read.

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "cell_text.h"
#include "internal.h"
#include "cellwright_calc/one_off.h"
#include "cellwright_chart/resolve.h"
#include "cellwright_chart/sparkline.h"
#include "cellwright_engine/cf.h"
#include "cellwright_engine/tables.h"
#include "cellwright_model/features.h"
#include "cellwright_model/pattern.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/cell_pictures.h"
#include "cellwright_ui/chartview.h"
#include "cellwright_ui/grid.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"

namespace cellwright_ui::grid {

using cellwright_model::style::BorderLine;
using cellwright_model::style::Borders;
using cellwright_model::style::BorderStyle;

namespace {

tk::Color rgb(cellwright_model::style::Rgb8 c) { return tk::Color::rgb(c.r, c.g, c.b); }

bool intersects(const RangeRef& r, const Pane& p) {
  return r.start.row <= p.r1 && r.end.row >= p.r0 && r.start.col <= p.c1 && r.end.col >= p.c0;
}

struct Entry {
  std::uint32_t row = 0, col = 0;  // the anchor cell
  tk::Rect rect;
  Look look;
  std::optional<cellwright_engine::cf::CfLook> cf;
  const RangeRef* merge = nullptr;
};

void paint_data_bar(Canvas& cv, tk::Rect r, const cellwright_engine::cf::DataBarLook& bar) {
  const float x1 = r.left + 2 + bar.length * (r.width() - 4);
  const tk::Rect b{r.left + 2, r.top + 2, x1, r.bottom - 2};
  if (b.width() <= 0 || b.height() <= 0) return;
  const tk::Color c = rgb(bar.color);
  if (!bar.gradient) {
    cv.fill_rect(b, 0, c);
    return;
  }
  // Two triangles whose right corners fade to a quarter of the colour on white.
  auto pale = [](std::uint8_t v) { return static_cast<std::uint8_t>((v + 3 * 255) / 4); };
  const tk::Color light = tk::Color::rgb(pale(c.r), pale(c.g), pale(c.b));
  const int steps = 8;
  for (int i = 0; i < steps; ++i) {
    const float t0 = static_cast<float>(i) / steps, t1 = static_cast<float>(i + 1) / steps;
    auto mix = [&](float t) {
      auto ch = [&](std::uint8_t a, std::uint8_t z) {
        return static_cast<std::uint8_t>(std::lround(a + (z - a) * t));
      };
      return tk::Color::rgb(ch(c.r, light.r), ch(c.g, light.g), ch(c.b, light.b));
    };
    cv.fill_rect({b.left + b.width() * t0, b.top, b.left + b.width() * t1, b.bottom}, 0,
                 mix((t0 + t1) / 2));
  }
  cv.stroke_rect(b, 0, 1, c);
}

void paint_icon(Canvas& cv, tk::Rect r, float x0, float s, const std::string& set,
                std::uint32_t i) {
  using Shape = cellwright_engine::cf::IconDrawing::Shape;
  const auto d = cellwright_engine::cf::icon_drawing(set, i);
  const tk::Color col = tk::Color::rgb(d.color.r, d.color.g, d.color.b);
  const float side = 12 * s, top = (r.top + r.bottom) / 2 - 6 * s;
  const float cx = x0 + 2 + side / 2, cy = top + side / 2, h = 6 * s;
  switch (d.shape) {
    case Shape::ArrowUp:
      cv.polygon({{cx, cy - h}, {cx + h, cy + 0.1f * h}, {cx - h, cy + 0.1f * h}}, col);
      break;
    case Shape::ArrowDown:
      cv.polygon({{cx - h, cy - 0.1f * h}, {cx + h, cy - 0.1f * h}, {cx, cy + h}}, col);
      break;
    case Shape::ArrowRight:
      cv.polygon({{cx - 0.1f * h, cy - h}, {cx + h, cy}, {cx - 0.1f * h, cy + h}}, col);
      break;
    case Shape::Rating: {
      cv.stroke_circle({cx, cy}, h - 0.5f, 1, tk::Color::rgb(0xA0, 0xA0, 0xA0));
      const float bottom = top + side - 2, height = d.fraction * (side - 4);
      cv.fill_rect({x0 + 4, bottom - height, x0 + side, bottom}, 1,
                   tk::Color::rgb(0x2B, 0x7C, 0xD3));
      break;
    }
    case Shape::Dot:
      cv.fill_circle({cx, cy}, h - 0.5f, col);
      break;
    case Shape::ArrowUpRight:
    case Shape::ArrowDownRight: {
      // An arrow head on a shaft, so that its direction shows at a glance, turned half a
      // right angle either way about the icon's centre.
      const float turn = d.shape == Shape::ArrowUpRight ? 0.7853982f : 2.3561945f;
      const float co = std::cos(turn), si = std::sin(turn);
      const auto at = [&](float x, float y) { return tk::Vec2{cx + x * co - y * si, cy + x * si + y * co}; };
      cv.polygon({at(0, -h), at(0.65f * h, -0.05f * h), at(-0.65f * h, -0.05f * h)}, col);
      cv.polygon({at(-0.25f * h, -0.1f * h), at(0.25f * h, -0.1f * h), at(0.25f * h, 0.9f * h),
                  at(-0.25f * h, 0.9f * h)},
                 col);
      break;
    }
    case Shape::Quarter: {
      const float radius = h - 0.5f;
      cv.stroke_circle({cx, cy}, radius - 0.5f, 1, col);
      // Filled clockwise from twelve o'clock, in slices narrow enough to stay convex.
      const int slices = static_cast<int>(std::lround(d.fraction * 24));
      for (int k = 0; k < slices; ++k) {
        const auto rim = [&](int i) {
          const float a = static_cast<float>(i) * 0.2617994f;
          return tk::Vec2{cx + radius * std::sin(a), cy - radius * std::cos(a)};
        };
        cv.polygon({{cx, cy}, rim(k), rim(k + 1)}, col);
      }
      break;
    }
  }
}

void paint_checkbox(Canvas& cv, tk::Rect r, float s, bool checked) {
  const float half = std::clamp(13.2f * s, 8.0f, 24.0f) / 2;
  const tk::Vec2 c = r.center();
  const tk::Rect box{c.x - half, c.y - half, c.x + half, c.y + half};
  const tk::Color blue = tk::Color::rgb(0x1A, 0x73, 0xE8);
  cv.fill_rect(box, 2, checked ? blue : tk::Color::rgb(255, 255, 255));
  cv.stroke_rect(box, 2, 1, checked ? blue : tk::Color::rgb(0x6E, 0x6E, 0x6E));
  if (checked) {
    const tk::Rect in = box.shrink(1.5f);
    const float w = in.width(), hh = in.height();
    cv.polyline({{in.left + w * 0.2f, in.top + hh * 0.52f},
                 {in.left + w * 0.42f, in.top + hh * 0.74f},
                 {in.left + w * 0.8f, in.top + hh * 0.3f}},
                std::max(1.5f, w * 0.12f), tk::Color::rgb(255, 255, 255));
  }
}

void paint_filter_button(Canvas& cv, tk::Rect b, bool active) {
  if (b.width() <= 0) return;
  cv.fill_rect(b, 2, tk::Color::rgb(0xFA, 0xFA, 0xFA));
  cv.stroke_rect(b, 2, 1, tk::Color::rgb(0xAA, 0xAA, 0xAA));
  const tk::Rect in = b.shrink(1.5f);
  const tk::Color ink = tk::Color::rgb(0x46, 0x46, 0x46);
  const float u = in.width() / 16;
  auto at = [&](float x, float y) { return tk::Vec2{in.left + x * u, in.top + y * u}; };
  if (active) {
    cv.polygon(
        {at(3, 4), at(13, 4), at(9.2f, 8.5f), at(9.2f, 12.5f), at(6.8f, 13.5f), at(6.8f, 8.5f)},
        ink);
  } else {
    cv.polyline({at(4.5f, 6.5f), at(8, 10), at(11.5f, 6.5f)}, 1.2f * u, ink);
  }
}

}  // namespace

namespace {

// A cell waiting for its conditional formats: a grey no rule's look is mistaken for.
const tk::Color kWaitingShade = tk::Color::rgb(0xD9, 0xD9, 0xD9);

// The fill and font colour of a look whose style is settled.
void colour_look(Look& l, const Workbook& wb, const std::optional<cellwright_engine::cf::CfLook>& c) {
  const auto& style = l.style();
  if (const auto f = cellwright_model::style::fill_look(style.fill, wb.theme)) {
    l.fill = rgb(f->ground);
    if (f->ink) l.pattern_ink = rgb(*f->ink);
    l.gradient = style.fill.gradient != nullptr;
  }
  if (c && c->fill) {
    l.fill = rgb(*c->fill);
    l.pattern_ink.reset();
    l.gradient = false;
  }
  l.font_color = rgb(cellwright_model::style::text_color(style.font.color, wb.theme));
}

// The pixels a filled rectangle touches: a clip to them keeps a pattern or gradient over the
// whole of the fill beneath, its partly covered edge pixels too.
tk::Rect pixels_of(tk::Rect r) {
  return {std::floor(r.left), std::floor(r.top), std::ceil(r.right), std::ceil(r.bottom)};
}

std::vector<tk::Vec2> corners(const cellwright_model::style::PatternQuad& q) {
  std::vector<tk::Vec2> out;
  for (int i = 0; i < 4; ++i) out.push_back({static_cast<float>(q.x[i]), static_cast<float>(q.y[i])});
  return out;
}

// The foreground of a hatched or dotted fill over its background, a pattern pixel a screen
// pixel (more on a dense screen), laid from the window's corner so neighbours join up. A range
// too large for its marks keeps the background with the ink mixed in.
void paint_pattern(Canvas& cv, tk::Rect r, const Look& l, float scale) {
  const auto pattern = l.style().fill.pattern;
  const double unit = std::max(1.0f, std::round(scale));
  const auto marks =
      cellwright_model::style::pattern_marks(pattern, r.left, r.top, r.right, r.bottom, unit);
  if (marks.empty()) {
    const tk::Color f = *l.pattern_ink, g = *l.fill;
    cv.fill_rect(
        r, 0,
        rgb(cellwright_model::style::mix({f.r, f.g, f.b}, {g.r, g.g, g.b},
                                         cellwright_model::style::pattern_coverage(pattern))));
    return;
  }
  const tk::Rect saved = cv.clip();
  cv.set_clip(intersect(saved, pixels_of(r)));
  for (const auto& q : marks)
    cv.polygon(corners(q), *l.pattern_ink);
  cv.set_clip(saved);
}

// A gradient fill in its bands, clipped to the cell.
void paint_gradient(Canvas& cv, tk::Rect r, const cellwright_model::style::Gradient& g,
                    const cellwright_model::style::Theme& theme) {
  const tk::Rect saved = cv.clip();
  cv.set_clip(intersect(saved, pixels_of(r)));
  for (const auto& band : cellwright_model::style::gradient_bands(g, theme, r.left, r.top, r.right, r.bottom))
    cv.polygon(corners(band.quad), rgb(band.color));
  cv.set_clip(saved);
}

}  // namespace

std::pair<Look, std::optional<cellwright_engine::cf::CfLook>> look(
    const Workbook& wb, std::size_t sheet_index, const Sheet& sheet, std::uint32_t row,
    std::uint32_t col, cellwright_engine::cf::CfCache& cf) {
  Look l;
  l.shared = &wb.styles.get(sheet.style_id(row, col));
  std::optional<cellwright_model::style::Style> own;
  if (const auto* t = sheet.table_at(row, col))
    own = cellwright_engine::tables::table_cell_style(wb, sheet_index, *t, row, col);
  std::optional<cellwright_engine::cf::CfLook> c;
  if (!sheet.cond_formats.empty()) c = cf.look(wb, sheet_index, row, col);
  if (c && c->style) {
    if (!own) own = *l.shared;
    cellwright_engine::cf::lay_over(*own, *c->style);
  }
  if (own) l.own = std::make_shared<const cellwright_model::style::Style>(std::move(*own));
  colour_look(l, wb, c);
  // A cell whose rules are not all tried yet, with no earlier look to stand in, is shaded as
  // waiting rather than drawn as if it had no format; a frame or two later it has its look.
  if (c && c->pending && !c->earlier) l.fill = kWaitingShade;
  return {std::move(l), std::move(c)};
}

namespace {

// A dash of 4 and `dots` dots of 1, each followed by a gap of 1.5, as the printed page draws
// a dash-dot border: the dashes and each row of dots are dashed lines of one period.
void dash_dots(Canvas& cv, tk::Vec2 a, tk::Vec2 b, int dots, float width, tk::Color c) {
  const float period = 5.5f + 2.5f * static_cast<float>(dots);
  cv.dashed({a, b}, false, 4, period - 4, 0, width, c);
  for (int i = 0; i < dots; ++i)
    cv.dashed({a, b}, false, 1, period - 1, 5.5f + 2.5f * static_cast<float>(i), width, c);
}

}  // namespace

void paint_border(Canvas& cv, tk::Vec2 a, tk::Vec2 b, BorderStyle st, tk::Color c) {
  // A line along a cell's edge stands on the pixel row (or column) of the gridline it covers,
  // one of even width on the boundary after it, so that it is drawn crisp rather than smeared
  // half-lit over two rows. Double lines are three pixels across, as thick ones.
  const bool even = st == BorderStyle::Medium || st == BorderStyle::MediumDashed ||
                    st == BorderStyle::MediumDashDot || st == BorderStyle::MediumDashDotDot ||
                    st == BorderStyle::SlantDashDot;
  const auto snap = [even](float v) { return round_away(v) - (even ? 0.0f : 0.5f); };
  if (a.y == b.y) {
    a.y = b.y = snap(a.y);
  } else if (a.x == b.x) {
    a.x = b.x = snap(a.x);
  }
  switch (st) {
    case BorderStyle::None:
      return;
    case BorderStyle::Thin:
      cv.line(a, b, 1, c);
      return;
    case BorderStyle::Medium:
      cv.line(a, b, 2, c);
      return;
    case BorderStyle::Thick:
      cv.line(a, b, 3, c);
      return;
    case BorderStyle::Dashed:
      cv.dashed({a, b}, false, 4, 2, 0, 1, c);
      return;
    case BorderStyle::MediumDashed:
      cv.dashed({a, b}, false, 4, 2, 0, 2, c);
      return;
    case BorderStyle::DashDot:
    case BorderStyle::MediumDashDot:
    case BorderStyle::SlantDashDot:
      dash_dots(cv, a, b, 1, st == BorderStyle::DashDot ? 1 : 2, c);
      return;
    case BorderStyle::DashDotDot:
    case BorderStyle::MediumDashDotDot:
      dash_dots(cv, a, b, 2, st == BorderStyle::DashDotDot ? 1 : 2, c);
      return;
    case BorderStyle::Dotted:
    case BorderStyle::Hair: {
      const float len = std::hypot(b.x - a.x, b.y - a.y);
      const int n = std::min(20000, static_cast<int>(std::floor(len / 2)));
      for (int i = 0; i <= n; ++i) {
        const float t = len > 0 ? static_cast<float>(i) * 2 / len : 0;
        cv.fill_circle({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, 0.5f, c);
      }
      return;
    }
    case BorderStyle::Double: {
      const bool horizontal = std::abs(a.y - b.y) < 0.5f;
      // Two lines with a pixel between them, on the same pixel rows as a thin line's
      // neighbours, so that both stay crisp.
      const tk::Vec2 d = horizontal ? tk::Vec2{0, 1} : tk::Vec2{1, 0};
      cv.line({a.x - d.x, a.y - d.y}, {b.x - d.x, b.y - d.y}, 1, c);
      cv.line({a.x + d.x, a.y + d.y}, {b.x + d.x, b.y + d.y}, 1, c);
      return;
    }
  }
  // A code past the known styles draws as a thin line rather than nothing.
  cv.line(a, b, 1, c);
}

void paint_border(tk::Painter& painter, tk::Vec2 a, tk::Vec2 b, std::uint8_t style,
                  tk::Color color) {
  Canvas cv(painter.clip());
  paint_border(cv, a, b, static_cast<BorderStyle>(style), color);
  cv.paint(painter);
}

tk::Rect filter_button_rect(const Geo& geo, const Sheet& sheet, std::uint32_t row,
                            std::uint32_t col) {
  const tk::Rect r = geo.cell_rect(sheet, row, col);
  const float s = geo.scale;
  const float base = sheet.has_filter_button(row, col)
                         ? 16.666666f / std::min(std::max(sheet.zoom / 100.0f, 0.1f), 1.0f)
                         : 0.0f;
  const float side =
      std::min(std::clamp(r.height() - 4, 10.0f, 18.0f), std::max(s * base - 2 * s, 0.0f));
  const float x1 = r.right - 2 * s, y1 = r.bottom - 2 * s;
  return {x1 - side, y1 - side, x1, y1};
}

void SparkValues::keep_for(const void* s, std::uint64_t d, std::uint64_t r) {
  if (s == sheet && d == doc && r == revision) return;
  sheet = s;
  doc = d;
  revision = r;
  values.clear();
  extents.clear();
}

const std::vector<std::optional<double>>& SparkValues::of(const Workbook& wb,
                                                          std::size_t sheet_index, const Sheet& s,
                                                          std::size_t index) {
  auto found = values.find(index);
  if (found != values.end()) return found->second;
  std::vector<std::optional<double>> out;
  if (index < s.sparklines.size()) {
    const auto& sp = s.sparklines[index];
    if (!evaluator) evaluator = std::make_shared<cellwright_calc::recalc::OneOff>();
    const auto v = evaluator->evaluate(wb, sheet_index, sp.cell.row, sp.cell.col, sp.source);
    if (v.is_array()) {
      const auto& data = v.as_array().data;
      out.reserve(data.size());
      for (const auto& x : data) out.push_back(cellwright_chart::resolve::number_of(x));
    } else {
      out.push_back(cellwright_chart::resolve::number_of(v));
    }
  }
  return values.emplace(index, std::move(out)).first->second;
}

void SparkValues::prepare(const Workbook& wb, std::size_t sheet_index, const Sheet& s,
                          const std::vector<std::size_t>& indexes) {
  const bool missing =
      std::any_of(indexes.begin(), indexes.end(), [&](std::size_t i) { return !values.count(i); });
  if (!missing) return;
  if (!evaluator) evaluator = std::make_shared<cellwright_calc::recalc::OneOff>();
  // All of them in one hand-over to the evaluation thread rather than one each.
  evaluator->batch([&] {
    for (std::size_t i : indexes) of(wb, sheet_index, s, i);
  });
}

void paint_quadrant(Canvas& cv, const Geo& geo, const Workbook& wb, std::size_t sheet_index,
                    const Sheet& sheet, const Pane& p, cellwright_engine::cf::CfCache& cf,
                    const theme::Tokens& tokens, bool spanish, SparkValues* sparks,
                    CellTextMemo* texts) {
  if (p.empty()) return;
  if (texts) texts->keep_for(&sheet, cv.context());
  const float s = geo.scale;
  if (!sheet.cond_formats.empty()) cf.prefetch(wb, sheet_index, p.r0, p.c0, p.r1, p.c1);
  // Pass A: gridlines.
  if (sheet.show_gridlines) {
    const float top = geo.y(p.r0), bottom = geo.y(p.r1 + 1);
    const float left = geo.x(p.c0), right = geo.x(p.c1 + 1);
    for (std::uint32_t c = p.c0; c <= p.c1 + 1; ++c) {
      if (c <= p.c1 && sheet.col_width(c) <= 0) continue;
      const float x = (c == p.c1 + 1 ? right : geo.x(c));
      const float lx = round_away(x) - 0.5f;
      cv.line({lx, top}, {lx, bottom}, 1, tokens.gridline);
    }
    for (std::uint32_t r = p.r0; r <= p.r1 + 1; ++r) {
      if (r <= p.r1 && sheet.row_height(r) <= 0) continue;
      const float y = (r == p.r1 + 1 ? bottom : geo.y(r));
      const float ly = round_away(y) - 0.5f;
      cv.line({left, ly}, {right, ly}, 1, tokens.gridline);
    }
  }
  // Pass B: the cell list and fills.
  // Each merged range is painted once, at its first row and column that are in the pane and
  // not hidden: a range whose top row or left column is hidden still shows over the rest.
  struct Merge {
    const RangeRef* range;
    std::uint32_t row, col;
  };
  std::vector<Merge> merges;
  for (const auto& m : sheet.merges) {
    if (!intersects(m, p)) continue;
    std::uint32_t r = std::max(m.start.row, p.r0), c = std::max(m.start.col, p.c0);
    while (r < std::min(m.end.row, p.r1) && sheet.row_height(r) <= 0) ++r;
    while (c < std::min(m.end.col, p.c1) && sheet.col_width(c) <= 0) ++c;
    merges.push_back({&m, r, c});
  }
  auto merge_of = [&](std::uint32_t r, std::uint32_t c) -> const Merge* {
    for (const auto& m : merges)
      if (m.range->contains({r, c})) return &m;
    return nullptr;
  };
  // Without tables and conditional formats a cell's look is its style's alone: worked out once
  // for a run of cells of one style.
  const bool plain = sheet.tables.empty() && sheet.cond_formats.empty();
  std::optional<Look> plain_look;
  cellwright_model::style::StyleId plain_id = 0;
  std::vector<Entry> entries;
  const std::uint64_t visible =
      static_cast<std::uint64_t>(p.r1 - p.r0 + 1) * static_cast<std::uint64_t>(p.c1 - p.c0 + 1);
  entries.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(visible, 20000)));
  for (std::uint32_t r = p.r0; r <= p.r1; ++r) {
    if (sheet.row_height(r) <= 0) continue;
    for (std::uint32_t c = p.c0; c <= p.c1; ++c) {
      if (sheet.col_width(c) <= 0) continue;
      Entry e;
      const Merge* merge = merges.empty() ? nullptr : merge_of(r, c);
      e.merge = merge ? merge->range : nullptr;
      if (e.merge) {
        if (r != merge->row || c != merge->col) continue;
        e.row = e.merge->start.row;
        e.col = e.merge->start.col;
        e.rect = geo.range_rect(sheet, *e.merge);
      } else {
        e.row = r;
        e.col = c;
        e.rect = geo.cell_rect(sheet, r, c);
      }
      if (plain) {
        const auto id = sheet.style_id(e.row, e.col);
        if (!plain_look || plain_id != id) {
          plain_id = id;
          plain_look = Look{};
          plain_look->shared = &wb.styles.get(id);
          colour_look(*plain_look, wb, std::nullopt);
        }
        e.look = *plain_look;
      } else {
        auto [l, cfl] = look(wb, sheet_index, sheet, e.row, e.col, cf);
        e.look = std::move(l);
        e.cf = std::move(cfl);
      }
      if (e.look.fill) {
        cv.fill_rect(e.rect, 0, *e.look.fill);
        if (e.look.pattern_ink) paint_pattern(cv, e.rect, e.look, s);
        if (e.look.gradient) paint_gradient(cv, e.rect, *e.look.style().fill.gradient, wb.theme);
      } else if (e.merge) {
        cv.fill_rect(e.rect.shrink(0.5f), 0, tk::Color::rgb(255, 255, 255));
      }
      entries.push_back(std::move(e));
    }
  }
  // Pass C: contents.
  std::uint32_t text_row = 0;
  const std::function<bool(std::uint32_t)> filled = [&](std::uint32_t c) {
    if (plain)
      return cellwright_model::style::fill_look(wb.styles.get(sheet.style_id(text_row, c)).fill,
                                                wb.theme)
          .has_value();
    return look(wb, sheet_index, sheet, text_row, c, cf).first.fill.has_value();
  };
  for (const Entry& e : entries) {
    if (auto pic = sheet.cell_pictures.find({e.row, e.col}); pic != sheet.cell_pictures.end()) {
      cell_pictures::paint(cv, e.rect, pic->second);
      continue;
    }
    const auto* value = sheet.value_ref(e.row, e.col);
    float x0 = e.rect.left;
    if (e.cf && e.cf->data_bar) paint_data_bar(cv, e.rect, *e.cf->data_bar);
    if (e.cf && e.cf->icon) {
      paint_icon(cv, e.rect, x0, s, e.cf->icon->first, e.cf->icon->second);
      x0 += 15 * s;
    }
    const bool empty = !value || value->is_empty();
    if (e.look.style().num_fmt.text() == "checkbox" && (empty || value->is_bool())) {
      paint_checkbox(cv, e.rect, s, !empty && value->as_bool());
      continue;
    }
    if (empty || (e.cf && e.cf->hide_text)) continue;
    text_row = e.row;
    cell_text::paint(cv, geo, wb, sheet,
                     {e.row, e.col, e.rect, &e.look, x0, p.c0, p.c1, e.merge != nullptr,
                      tokens.sheet, &filled, spanish, texts},
                     *value);
  }
  // Pass D: borders and note marks.
  const auto& theme = wb.theme;
  auto border = [&](tk::Vec2 a, tk::Vec2 b, const BorderLine& line) {
    if (line.style == BorderStyle::None) return;
    auto c = line.color.resolve(theme);
    paint_border(cv, a, b, line.style, c ? rgb(*c) : tk::Color::rgb(0, 0, 0));
  };
  auto borders_of = [&](std::uint32_t r, std::uint32_t c) {
    return look(wb, sheet_index, sheet, r, c, cf).first.style().borders;
  };
  // Of two lines on the edge two cells share only the one that wins is drawn.
  auto won = [&](std::uint32_t r, std::uint32_t c, BorderLine Borders::*side,
                   const BorderLine& line) {
    return cellwright_model::style::side_shown(r, c, side, line, borders_of);
  };
  // A pane's edges cut off what stands beyond them: the headings, the frozen panes and the page
  // margins hide the outer part of a line along a cell edge that lies on the pane's edge. There
  // the line moves inside the cell, so that it shows its whole width wherever the sheet is
  // scrolled to, as it does between two cells.
  auto before = [](const BorderLine& line) {
    switch (line.style) {
      case BorderStyle::None:
        return 0.0f;
      case BorderStyle::Thick:
      case BorderStyle::Double:
        return 2.0f;
      default:
        return 1.0f;
    }
  };
  // Past the edge after the cell a thin line (on the cell's last pixels) loses nothing.
  auto after = [](const BorderLine& line) {
    switch (line.style) {
      case BorderStyle::None:
      case BorderStyle::Thin:
      case BorderStyle::Hair:
      case BorderStyle::Dotted:
      case BorderStyle::Dashed:
      case BorderStyle::DashDot:
      case BorderStyle::DashDotDot:
        return 0.0f;
      default:
        return 1.0f;
    }
  };
  auto on = [](float edge, float pane_edge) {
    return std::abs(round_away(edge) - round_away(pane_edge)) < 0.5f;
  };
  auto vertical = [&](float x, float ya, float yb, const BorderLine& line) {
    float d = 0;
    if (on(x, p.clip.left)) d = before(line);
    else if (on(x, p.clip.right)) d = -after(line);
    border({x + d, ya}, {x + d, yb}, line);
  };
  auto horizontal = [&](float y, float xa, float xb, const BorderLine& line) {
    float d = 0;
    if (on(y, p.clip.top)) d = before(line);
    else if (on(y, p.clip.bottom)) d = -after(line);
    border({xa, y + d}, {xb, y + d}, line);
  };
  // The frozen panes' divider stands on the gridline of their last column (row), over the fills
  // and under the lines of the cells on either side of it, which both show whole.
  const tk::Color divider = tk::Color::rgb(0x96, 0x96, 0x96);
  const float fx = geo.cells_left + geo.frozen_width, fy = geo.cells_top + geo.frozen_height;
  if (geo.frozen_cols > 0 && on(p.clip.right, fx))
    cv.line({round_away(fx) - 0.5f, p.clip.top}, {round_away(fx) - 0.5f, p.clip.bottom}, 1,
            divider);
  if (geo.frozen_rows > 0 && on(p.clip.bottom, fy))
    cv.line({p.clip.left, round_away(fy) - 0.5f}, {p.clip.right, round_away(fy) - 0.5f}, 1,
            divider);
  for (const Entry& e : entries) {
    const float L = e.rect.left, T = e.rect.top, R = e.rect.right, B = e.rect.bottom;
    const auto& bd = e.look.style().borders;
    if (!e.merge) {
      horizontal(T, L, R, won(e.row, e.col, &Borders::top, bd.top));
      horizontal(B, L, R, won(e.row, e.col, &Borders::bottom, bd.bottom));
      vertical(L, T, B, won(e.row, e.col, &Borders::left, bd.left));
      vertical(R, T, B, won(e.row, e.col, &Borders::right, bd.right));
    } else {
      const RangeRef& m = *e.merge;
      for (std::uint32_t q = std::max(m.start.col, p.c0); q <= std::min(m.end.col, p.c1); ++q) {
        const float xa = geo.x(q), xb = xa + sheet.col_width(q) * s;
        horizontal(T, xa, xb, won(m.start.row, q, &Borders::top, borders_of(m.start.row, q).top));
        horizontal(B, xa, xb,
                   won(m.end.row, q, &Borders::bottom, borders_of(m.end.row, q).bottom));
      }
      for (std::uint32_t r = std::max(m.start.row, p.r0); r <= std::min(m.end.row, p.r1); ++r) {
        const float ya = geo.y(r), yb = ya + sheet.row_height(r) * s;
        vertical(L, ya, yb, won(r, m.start.col, &Borders::left, borders_of(r, m.start.col).left));
        vertical(R, ya, yb, won(r, m.end.col, &Borders::right, borders_of(r, m.end.col).right));
      }
    }
    border({L, T}, {R, B}, bd.diag_down);
    border({L, B}, {R, T}, bd.diag_up);
    auto note = sheet.comments.find({e.row, e.col});
    if (note != sheet.comments.end()) {
      const float k = 6 * std::max(s, 0.7f);
      cv.polygon({{R, T}, {R, T + k}, {R - k, T}}, note->second.threaded
                                                       ? tk::Color::rgb(0x88, 0x55, 0xC8)
                                                       : tk::Color::rgb(0xD0, 0x2E, 0x2E));
    }
  }
  // Pass E: sparklines, each drawn into its own cell inset by 3 sheet pixels, in sheet pixels
  // scaled to the screen.
  SparkValues own;
  SparkValues& spark = sparks ? *sparks : own;
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < sheet.sparklines.size(); ++i) {
    const auto& cell = sheet.sparklines[i].cell;
    if (cell.row >= p.r0 && cell.row <= p.r1 && cell.col >= p.c0 && cell.col <= p.c1)
      shown.push_back(i);
  }
  // A group drawn on one axis needs the values of all its members, evaluated together with
  // the shown ones the first time.
  std::vector<std::size_t> wanted = shown;
  std::set<const cellwright_model::features::SparklineGroup*> grouped;
  for (const std::size_t i : shown) {
    const auto* g = sheet.sparklines[i].group.get();
    if (g == nullptr || spark.extents.count(g) || !grouped.insert(g).second) continue;
    const auto o = cellwright_chart::sparkline::options_of(g, theme, {});
    if (!o.group_min && !o.group_max) continue;
    for (std::size_t j = 0; j < sheet.sparklines.size(); ++j)
      if (sheet.sparklines[j].group.get() == g) wanted.push_back(j);
  }
  spark.prepare(wb, sheet_index, sheet, wanted);
  for (const std::size_t i : shown) {
    const auto& sp = sheet.sparklines[i];
    const std::uint32_t r = sp.cell.row, c = sp.cell.col;
    const tk::Rect rect = geo.cell_rect(sheet, r, c);
    const float w = rect.width() / s - 6, h = rect.height() / s - 6;
    if (!(w >= 1 && h >= 1)) continue;
    const auto col = sp.color.resolve(theme);
    const cellwright_chart::Rgba ink = col ? cellwright_chart::Rgba{col->r, col->g, col->b, 255}
                                           : cellwright_chart::Rgba{43, 124, 211, 255};
    chartview::paint_prims(
        cv,
        cellwright_chart::sparkline::render_in_sheet(
            wb, sheet_index, sheet, i, ink, w, h,
            [&](std::size_t j) { return spark.of(wb, sheet_index, sheet, j); }, &spark.extents),
        rect.left + 3 * s, rect.top + 3 * s, s);
  }
  // Pass F: filter buttons.
  struct Button {
    std::uint32_t row, col;
    bool active;
  };
  std::vector<Button> buttons;
  if (sheet.autofilter) {
    const auto& af = *sheet.autofilter;
    for (std::uint32_t c = af.range.start.col; c <= af.range.end.col; ++c) {
      bool active = false;
      for (const auto& [offset, criterion] : af.criteria)
        if (af.range.start.col + offset == c) active = true;
      buttons.push_back({af.range.start.row, c, active});
    }
  }
  for (const auto& t : sheet.tables) {
    if (!t.header_row || !t.filter_button) continue;
    for (std::uint32_t c = t.range.start.col; c <= t.range.end.col; ++c) {
      // A column the table's own criteria filter shows it on its button, as the sheet's do.
      bool active = false;
      for (const auto& [offset, criterion] : t.filter)
        if (t.range.start.col + offset == c) active = true;
      buttons.push_back({t.range.start.row, c, active});
    }
  }
  for (const Button& b : buttons) {
    if (b.row < p.r0 || b.row > p.r1 || b.col < p.c0 || b.col > p.c1) continue;
    paint_filter_button(cv, filter_button_rect(geo, sheet, b.row, b.col), b.active);
  }
}

}  // namespace cellwright_ui::grid
