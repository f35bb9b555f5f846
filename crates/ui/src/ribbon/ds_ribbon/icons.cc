// The data-sheet ribbon's icons, drawn in code: every point is given on a 24 × 24 design grid
// and mapped through the pen, which snaps it so that one-pixel lines fall on pixel centres and
// two-pixel lines on pixel edges.

#include <cmath>

#include "cellwright_ui/ribbon/ds_ribbon.h"

namespace cellwright_ui::ribbon::ds_ribbon {

namespace {

using V = tk::Vec2;
constexpr double kPi = 3.14159265358979323846;

// Rounding of this catalogue: halves away from zero.
float round_away(float v) { return std::round(v); }

}  // namespace

// Fits the largest centred square into the rectangle, so a wide or tall button leaves empty
// margins instead of stretching the icon. The square's corner is rounded to a whole physical
// pixel, using ppp as pixels per layout unit, so the snapping in pt starts from a pixel edge.
Pen::Pen(tk::Painter& painter, tk::Rect rect, float ppp, tk::Color ink)
    : painter_(&painter), ppp_(ppp), ink_(ink) {
  const float side = std::min(rect.width(), rect.height());
  const V c = rect.center();
  origin_ = {round_away(ppp * (c.x - side / 2)) / ppp, round_away(ppp * (c.y - side / 2)) / ppp};
  unit_ = side / 24;
  // The default stroke is two design units, rounded to whole pixels and never below one. A side of
  // 24 at ppp 1 gives 2 pixels; a side of 16 gives 1.33, which becomes 1; the same side at ppp 2
  // gives 2.67, which becomes 3.
  stroke_px_ = std::max(1, static_cast<int>(round_away(2 * unit_ * ppp)));
}

// Returns a copy and leaves this pen as it was. The width also steers pt, so a copy whose width
// has the other parity can place the same design point half a pixel away.
Pen Pen::with_stroke(int px) const {
  Pen p = *this;
  p.stroke_px_ = std::max(1, px);
  return p;
}

tk::Color Pen::faded() const { return ink_.scaled(0.45f); }

// Turns a design point into a screen point, each axis on its own. With the origin at 0 and ppp 1,
// design x 4 at side 16 is 2.67 and the stroke is 1 pixel, so it lands on 2.5; at side 24 the
// stroke is 2 pixels and x 3.5 lands on 4.
V Pen::pt(float x, float y) const {
  const auto snap = [&](float o, float d) {
    const float s = ppp_ * (o + d * unit_);
    // An odd width needs a pixel centre, so that the stroke reaches equally far to both sides and
    // still ends on pixel edges. An even width needs the edge itself.
    const float placed = stroke_px_ % 2 == 1 ? std::floor(s) + 0.5f : std::round(s);
    return placed / ppp_;
  };
  return {snap(origin_.x, x), snap(origin_.y, y)};
}

// Takes points that have already been through pt, unlike line, closed and path, which take design
// points. It is the way to draw in a colour other than the pen's ink.
void Pen::stroke_pts(const std::vector<V>& screen, bool closed, tk::Color colour) {
  const float w = static_cast<float>(stroke_px_) / ppp_;
  // Round joins and caps: a dot under every point of a line two pixels wide or more.
  if (stroke_px_ >= 2)
    for (const V& p : screen) painter_->fill_circle(p, w / 2, colour);
  painter_->polyline(screen, w, colour, closed);
}

void Pen::line(const std::vector<V>& design) { path({design}, false); }
void Pen::closed(const std::vector<V>& design) { path({design}, true); }

// Joins all the lists into one continuous stroke, with a straight segment from the end of one list
// to the start of the next. Parts that must stay apart need separate calls.
void Pen::path(const std::vector<std::vector<V>>& polylines, bool closed_path) {
  std::vector<V> screen;
  for (const auto& list : polylines)
    for (const V& d : list) {
      const V s = pt(d.x, d.y);
      // Drops a point that snaps onto the one before it. This happens where a line ends at the
      // start of an arc, and on small icons where neighbouring arc points share a pixel, and it
      // would otherwise leave a segment of no length.
      if (screen.empty() || !(screen.back() == s)) screen.push_back(s);
    }
  stroke_pts(screen, closed_path, ink_);
}

// Angles are in degrees from the positive x axis and, as y grows downwards, rise clockwise: -90 is
// the top and 90 the bottom. When a1 is below a0 the arc runs the other way. The points stay in
// design units and are not snapped here.
std::vector<V> Pen::arc(float cx, float cy, float r, float a0, float a1) {
  // Steps span at most ten degrees: a sweep of 180 gives 18 steps and 19 points, and one of 52
  // gives 6 steps. The floor of two also keeps the division below from having a zero divisor when
  // both angles are equal.
  const int n = std::max(static_cast<int>(std::ceil(std::fabs(a1 - a0) / 10)), 2);
  std::vector<V> out;
  out.reserve(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = (a0 + (a1 - a0) * i / static_cast<double>(n)) * kPi / 180;
    out.push_back(
        {static_cast<float>(cx + r * std::cos(t)), static_cast<float>(cy + r * std::sin(t))});
  }
  return out;
}

// Without a fill, whatever was drawn earlier shows through the rectangle. With one, the fill goes
// down before the outline, so the outline stays whole and earlier strokes underneath are hidden.
void Pen::rrect(std::optional<tk::Color> fill, float x0, float y0, float x1, float y1,
                float radius) {
  const float corner = std::min(round_away(radius * unit_), 255.0f);
  const V a = pt(x0, y0);
  const V b = pt(x1, y1);
  const tk::Rect r{a.x, a.y, b.x, b.y};
  if (fill) painter_->fill_rect(r, corner, *fill);
  const float w = static_cast<float>(stroke_px_) / ppp_;
  // The outline is centred on the rectangle's edge.
  painter_->stroke_rect(r.expand(w / 2), corner + w / 2, w, ink_);
}

// Makes a bar with round ends, by taking half the shorter side as the corner radius. The side is
// measured after snapping, so the ends follow the bar as it is really drawn.
void Pen::fill_round(tk::Color colour, float x0, float y0, float x1, float y1) {
  const V a = pt(x0, y0);
  const V b = pt(x1, y1);
  const tk::Rect r{a.x, a.y, b.x, b.y};
  painter_->fill_rect(r, round_away(std::min(r.width(), r.height()) / 2), colour);
}

// The left edge is fixed at design x 7, so the arguments are the top, the right edge and the
// bottom, in that order. The corner is half a unit, rounded: 1 at a side of 24, and 0 at any
// smaller side.
void Pen::fill_rect(tk::Color colour, float y0, float x1, float y1) {
  const V a = pt(7, y0);
  const V b = pt(x1, y1);
  painter_->fill_rect({a.x, a.y, b.x, b.y}, round_away(unit_ / 2), colour);
}

// Centre and radius are scaled but not snapped, here and in dot, so round shapes keep their exact
// proportions while the lines beside them may shift by part of a pixel.
void Pen::circle(float cx, float cy, float r) {
  painter_->stroke_circle({origin_.x + cx * unit_, origin_.y + cy * unit_}, r * unit_,
                          static_cast<float>(stroke_px_) / ppp_, ink_);
}

void Pen::dot(float cx, float cy, float r) {
  painter_->fill_circle({origin_.x + cx * unit_, origin_.y + cy * unit_}, r * unit_, ink_);
}

tk::Color ink(tk::Theme theme, bool enabled) {
  const tk::Color c = theme == tk::Theme::Dark ? tk::Color::rgb(0xEE, 0xEE, 0xEE)
                                               : tk::Color::rgb(0x37, 0x41, 0x51);
  // A disabled icon painted in this colour has its faded parts scaled twice, by 0.4 here and then
  // by 0.45 in Pen::faded.
  return enabled ? c : c.scaled(0.4f);
}

namespace {

// An arc's points, appended to a path's point list.
std::vector<V> arc(float cx, float cy, float r, float a0, float a1) {
  return Pen::arc(cx, cy, r, a0, a1);
}

// A zero of the decimal icons: a circle stretched 1.7 times in height about its centre line.
std::vector<V> oval(float cx) {
  // The circle spans y 6.9 to 12.1, and the stretch takes it to about 5.08 to 13.92 without
  // changing its width.
  std::vector<V> pts = arc(cx, 9.5f, 2.6f, 0, 360);
  for (V& p : pts) p.y = 9.5f + 1.7f * (p.y - 9.5f);
  return pts;
}

// The crossbar is a stroke of its own; in the same path it would be tied to the right foot by an
// extra segment.
void letter_a(Pen& p, V left, V top, V right, V bar0, V bar1) {
  p.line({left, top, right});
  p.line({bar0, bar1});
}

// Draws the grid that the insert, delete and format icons share. The dividers sit at 9.25, halfway
// between 3.5 and 15, and the block stops at 15 to leave the lower right for each icon's own mark.
void cell_block(Pen& p) {
  p.rrect(std::nullopt, 3.5f, 3.5f, 15, 15, 1.5f);
  Pen faded = p;
  faded = Pen(p);
  const tk::Color f = p.faded();
  p.stroke_pts({p.pt(9.25f, 3.5f), p.pt(9.25f, 15)}, false, f);
  p.stroke_pts({p.pt(3.5f, 9.25f), p.pt(15, 9.25f)}, false, f);
}

// Mode 0 starts every line at x 4, mode 1 centres them on x 12 and mode 2 ends them at x 20. The
// short line of 10 therefore starts at 4, 7 or 10, while the long one of 16 starts at 4 in all
// three.
void align_lines(Pen& p, int mode) {
  const float ys[] = {5, 10, 15, 20};
  const float lengths[] = {16, 10, 16, 10};
  for (int i = 0; i < 4; ++i) {
    float x0 = 4;
    if (mode == 1) x0 = 12 - lengths[i] / 2;
    if (mode == 2) x0 = 20 - lengths[i];
    p.line({{x0, ys[i]}, {x0 + lengths[i], ys[i]}});
  }
}

}  // namespace

// Strokes are laid down in code order, so later ones cover earlier ones. The surface colour should
// match the background behind the icon: Paste and Copy fill with it to hide lines under their
// front shape.
void paint(tk::Painter& painter, float ppp, tk::Rect rect, Icon icon, tk::Color ink_colour,
           tk::Color surface) {
  Pen p(painter, rect, ppp, ink_colour);
  const tk::Color faded = p.faded();
  const auto faded_line = [&](std::vector<V> pts, bool closed_line = false) {
    std::vector<V> s;
    for (V d : pts) s.push_back(p.pt(d.x, d.y));
    p.stroke_pts(s, closed_line, faded);
  };
  switch (icon) {
    case Icon::Transpose:
      p.fill_round(ink_colour, 8, 2.5f, 21.5f, 7.5f);
      p.fill_round(faded, 2.5f, 8, 7.5f, 21.5f);
      p.line(arc(8, 8, 11, 20, 72));
      // The middle point is the arrow tip and must follow the arc above: 8 + 11 cos 72° is 11.40
      // and 8 + 11 sin 72° is 18.46.
      p.line({{15.57f, 20.15f}, {11.40f, 18.46f}, {13.78f, 14.65f}});
      break;
    case Icon::Undo:
      p.path({{{4, 9}, {14.5f, 9}}, arc(14.5f, 14, 5, -90, 90), {{14.5f, 19}, {9, 19}}}, false);
      p.line({{8.5f, 4.5f}, {4, 9}, {8.5f, 13.5f}});
      break;
    case Icon::Redo:
      // Sweeping from -90 down to -270 passes through the left side, which makes this the mirror
      // image of Undo.
      p.path({{{20, 9}, {9.5f, 9}}, arc(9.5f, 14, 5, -90, -270), {{9.5f, 19}, {15, 19}}}, false);
      p.line({{15.5f, 4.5f}, {20, 9}, {15.5f, 13.5f}});
      break;
    case Icon::Paste:
      p.rrect(std::nullopt, 5, 4.5f, 19, 21, 2);
      // The clip overlaps the board's top edge at y 4.5, and its fill hides that edge between x 9
      // and 15.
      p.rrect(surface, 9, 2.5f, 15, 6.5f, 1);
      p.line({{9, 12}, {15, 12}});
      p.line({{9, 16}, {13, 16}});
      break;
    case Icon::Cut:
      p.circle(6.5f, 17.5f, 3);
      p.circle(17.5f, 17.5f, 3);
      p.line({{8.5f, 15.2f}, {17, 3.5f}});
      p.line({{15.5f, 15.2f}, {7, 3.5f}});
      break;
    case Icon::Copy:
      p.rrect(std::nullopt, 4, 4, 15, 15, 2);
      p.rrect(surface, 9, 9, 20, 20, 2);
      break;
    case Icon::GrowFont:
    case Icon::ShrinkFont:
      letter_a(p, {3, 20}, {8.5f, 6}, {14, 20}, {5.2f, 15}, {11.8f, 15});
      p.line({{16, 7}, {22, 7}});
      if (icon == Icon::GrowFont) p.line({{19, 4}, {19, 10}});
      break;
    case Icon::Bold: {
      // A 2-pixel stroke becomes 3 and a 3-pixel one becomes 4, but a 1-pixel stroke stays at 1
      // because 1.4 rounds down.
      Pen heavy = p.with_stroke(static_cast<int>(round_away(p.stroke_px() * 1.4f)));
      heavy.path(
          {{{7, 4.5f}, {12.5f, 4.5f}}, arc(12.5f, 8.25f, 3.75f, -90, 90), {{12.5f, 12}, {7, 12}}},
          false);
      // The lower bowl starts where the upper one ended, at (7, 12), and its last segment runs up
      // to y 4.5 to form the whole stem.
      heavy.path({{{7, 12}, {13.5f, 12}},
                  arc(13.5f, 15.75f, 3.75f, -90, 90),
                  {{13.5f, 19.5f}, {7, 19.5f}, {7, 4.5f}}},
                 false);
      break;
    }
    case Icon::Italic:
      p.line({{10, 4.5f}, {18, 4.5f}});
      p.line({{6, 19.5f}, {14, 19.5f}});
      p.line({{14, 4.5f}, {10, 19.5f}});
      break;
    case Icon::Underline:
      p.path({{{7, 4}, {7, 10.5f}}, arc(12, 10.5f, 5, 180, 0), {{17, 10.5f}, {17, 4}}}, false);
      p.line({{5, 20.5f}, {19, 20.5f}});
      break;
    case Icon::Strikethrough:
      // The first arc ends at the bottom of the upper circle and the second starts at the top of
      // the lower one, both at (12, 12), so they join into one S.
      p.path({arc(12, 8, 4, -15, -270), arc(12, 16, 4, -90, 165)}, false);
      p.line({{4, 12}, {20, 12}});
      break;
    case Icon::Borders:
      faded_line({{4, 20}, {4, 4}, {20, 4}, {20, 20}});
      faded_line({{12, 4}, {12, 20}});
      faded_line({{4, 12}, {20, 12}});
      // Drawn last in full ink, and one unit longer at each end, so the bottom border stands out
      // from the faded grid.
      p.line({{3, 20}, {21, 20}});
      break;
    case Icon::FillColor:
      p.closed({{11, 3.5f}, {19, 11.5f}, {12, 18.5f}, {4, 10.5f}});
      p.line({{4, 10.5f}, {19, 11.5f}});
      p.dot(20.5f, 17, 1.8f);
      break;
    case Icon::FontColor:
      letter_a(p, {5.5f, 19}, {12, 3.5f}, {18.5f, 19}, {8, 13.5f}, {16, 13.5f});
      break;
    case Icon::AlignTop:
      p.rrect(std::nullopt, 8, 7, 16, 16, 1.5f);
      p.line({{3, 3.5f}, {21, 3.5f}});
      break;
    case Icon::AlignMiddle:
      p.rrect(std::nullopt, 8, 6, 16, 18, 1.5f);
      p.line({{3, 12}, {8, 12}});
      p.line({{16, 12}, {21, 12}});
      break;
    case Icon::AlignBottom:
      p.rrect(std::nullopt, 8, 8, 16, 17, 1.5f);
      p.line({{3, 20.5f}, {21, 20.5f}});
      break;
    case Icon::AlignLeft:
      align_lines(p, 0);
      break;
    case Icon::AlignCenter:
      align_lines(p, 1);
      break;
    case Icon::AlignRight:
      align_lines(p, 2);
      break;
    case Icon::WrapText:
      p.line({{4, 6}, {20, 6}});
      p.path({{{4, 12}, {16.5f, 12}},
              arc(16.5f, 15.25f, 3.25f, -90, 90),
              {{16.5f, 18.5f}, {13, 18.5f}}},
             false);
      p.line({{15, 16.5f}, {13, 18.5f}, {15, 20.5f}});
      p.line({{4, 18.5f}, {9, 18.5f}});
      break;
    case Icon::ConditionalFormat:
      p.rrect(std::nullopt, 3.5f, 3.5f, 20.5f, 20.5f, 2.5f);
      p.fill_rect(ink_colour, 7, 11, 9.5f);
      p.fill_rect(ink_colour, 10.75f, 14, 13.25f);
      p.fill_rect(ink_colour, 14.5f, 17, 17);
      break;
    case Icon::Accounting:
      p.rrect(std::nullopt, 2.5f, 6.5f, 21.5f, 17.5f, 2);
      p.circle(12, 12, 2.75f);
      p.dot(6, 12, 1.1f);
      p.dot(18, 12, 1.1f);
      break;
    case Icon::Percent:
      p.line({{18.5f, 5.5f}, {5.5f, 18.5f}});
      p.circle(7, 7, 2.5f);
      p.circle(17, 17, 2.5f);
      break;
    case Icon::Comma:
      p.dot(11, 11.5f, 3);
      // The tail leaves from the dot's right edge, x 11 + 3 = 14, and the arc of radius 6 about
      // (8, 13) starts at that same x.
      p.path({{{14, 11.5f}, {14, 13}}, arc(8, 13, 6, 0, 70)}, false);
      break;
    case Icon::MoreDecimals:
      p.dot(3.5f, 14, 1.5f);
      p.closed(oval(9.5f));
      p.closed(oval(17));
      p.line({{20, 20}, {8, 20}});
      p.line({{10.5f, 17.5f}, {8, 20}, {10.5f, 22.5f}});
      break;
    case Icon::FewerDecimals:
      p.dot(3.5f, 14, 1.5f);
      p.closed(oval(9.5f));
      p.line({{6, 20}, {18, 20}});
      p.line({{15.5f, 17.5f}, {18, 20}, {15.5f, 22.5f}});
      break;
    case Icon::InsertCells:
      cell_block(p);
      p.line({{18.5f, 14.5f}, {18.5f, 21.5f}});
      p.line({{15, 18}, {22, 18}});
      break;
    case Icon::DeleteCells:
      cell_block(p);
      p.line({{15.5f, 15}, {21, 20.5f}});
      p.line({{21, 15}, {15.5f, 20.5f}});
      break;
    case Icon::FormatCells:
      cell_block(p);
      p.line({{13, 19.5f}, {22, 19.5f}});
      p.line({{15, 17.5f}, {13, 19.5f}, {15, 21.5f}});
      p.line({{20, 17.5f}, {22, 19.5f}, {20, 21.5f}});
      break;
    case Icon::CellsGroup:
      p.rrect(std::nullopt, 3.5f, 3.5f, 20, 20, 1.5f);
      p.line({{11.75f, 3.5f}, {11.75f, 20}});
      p.line({{3.5f, 11.75f}, {20, 11.75f}});
      break;
    case Icon::AutoSum:
      p.line({{18, 5}, {6, 5}, {12.5f, 12}, {6, 19}, {18, 19}});
      break;
    case Icon::FillDown:
      p.line({{12, 3.5f}, {12, 15}});
      p.line({{7.5f, 10.5f}, {12, 15}, {16.5f, 10.5f}});
      p.line({{5, 20}, {19, 20}});
      break;
    case Icon::Clear:
      p.closed({{14, 3.5f}, {21, 10.5f}, {12.5f, 19}, {8, 19}, {3.5f, 14.5f}});
      p.line({{9, 9}, {16, 16}});
      p.line({{12.5f, 20.5f}, {20.5f, 20.5f}});
      break;
    case Icon::SortFilter:
      p.closed({{3.5f, 4.5f}, {20.5f, 4.5f}, {14, 12.5f}, {14, 18.5f}, {10, 20.5f}, {10, 12.5f}});
      break;
    case Icon::Find:
      p.circle(10.5f, 10.5f, 6.5f);
      p.line({{15.5f, 15.5f}, {20.5f, 20.5f}});
      break;
    case Icon::FontGroup:
      letter_a(p, {3, 20}, {9, 4}, {15, 20}, {5.3f, 14}, {12.7f, 14});
      // The bowl's right edge is at 18 + 3.5 = 21.5, exactly where the stem below is drawn.
      p.closed(arc(18, 16.5f, 3.5f, 0, 360));
      p.line({{21.5f, 13}, {21.5f, 20}});
      break;
    case Icon::Chevron:
      p.line({{6, 9.5f}, {12, 15.5f}, {18, 9.5f}});
      break;
  }
}

}  // namespace cellwright_ui::ribbon::ds_ribbon
