/*
 * Computes the geometry of a single difference or CAGR arrow from the bars in Ctx: its side, end
 * points, line, label box and bounds. Smaller y is up, so clearing bars means a smaller y for
 * arrows above and a larger one for arrows below. difference() draws a flat spine with a leg to
 * each bar, while cagr() draws a sloped line between two anchors. diff_at() and cagr_at() wrap
 * them into the common At form, which lets the lane placer retry either kind with a new lift.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "plv_pptx_engine/arrow_geometry/geometry.h"

namespace plv_pptx_engine::arrow_geometry {
namespace {

// Limits how steep a CAGR line may start out: 30 degrees.
constexpr double kTan30 = 0.5773502691896256;

// The smallest rectangle holding every point added.
struct Hull {
  // The bounds start inverted so that the first point sets both ends. rect() makes sense only
  // after at least one x and one y have been added.
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  double y1 = -std::numeric_limits<double>::infinity();
  void x(double v) {
    x0 = std::min(x0, v);
    x1 = std::max(x1, v);
  }
  void y(double v) {
    y0 = std::min(y0, v);
    y1 = std::max(y1, v);
  }
  plv_pptx_scene::Rect rect() const { return plv_pptx_scene::Rect{x0, y0, x1 - x0, y1 - y0}; }
};

// Half the width the arrowhead takes up. For a line width of 2 the clamped term is 6.9, so the
// result is (1 + 5.52) * 1.18 * 0.5, about 3.85.
double head_half(double line_width) {
  const double half = line_width / 2;
  return (half + 0.8 * std::min(std::max(0.7 * line_width + 5.5, 6.0), 8.0)) * 1.18 * 0.5;
}

// The outer edges of a bar together with its total box, if it has one.
double box_top(const Bar& b) { return b.total_box ? std::min(b.top, b.total_box->y) : b.top; }
double box_bottom(const Bar& b) {
  return b.total_box ? std::max(b.bottom, b.total_box->y + b.total_box->h) : b.bottom;
}

}  // namespace

std::optional<DiffGeometry> difference(const Ctx& ctx, const DiffInput& input,
                                       const Offsets& offsets) {
  const Bar* start = ctx.bar(input.start_column, input.start_series);
  const Bar* end = ctx.bar(input.end_column, input.end_series);
  // Without both bars there is nothing to span, and callers drop the arrow.
  if (start == nullptr || end == nullptr) return std::nullopt;
  DiffGeometry g;
  g.from_x = start->mid + offsets.start_shift;
  g.to_x = end->mid + offsets.end_shift;
  // The arrow goes below only if both bars are negative or both are falling steps; mixed pairs go
  // above.
  const bool below = (start->value < 0 && end->value < 0) || (start->falls && end->falls);
  g.side = below ? Side::Below : Side::Above;

  auto leg = [below](const Bar& b) {
    // A column whose end level lies more than 0.5 px inside the edge facing the arrow starts its
    // leg at that level. For an arrow above, a step with top 100 that ends at 160 starts at 160.
    // Otherwise the leg starts outside the bar and its total box.
    if (b.end && (below ? *b.end < b.bottom - 0.5 : *b.end > b.top + 0.5)) return *b.end;
    const double gap = b.total_box ? 12 : 6;
    return below ? box_bottom(b) + gap : box_top(b) - gap;
  };
  g.from_y = leg(*start);
  g.to_y = leg(*end);

  double left = std::min(g.from_x, g.to_x);
  double right = std::max(g.from_x, g.to_x);
  // label_at runs from the left end to the right, whichever way the arrow points, with 3 px kept
  // free at each end: between 100 and 200, a value of 0 gives 103 and 1 gives 197.
  g.label_cx = (left + 3) + ((right - 3) - (left + 3)) * input.label_at;

  double spine = below ? std::max(g.from_y, g.to_y) + 18 : std::min(g.from_y, g.to_y) - 18;
  if (!ctx.bars.empty()) {
    // A label wider than the arrow can hang over neighbouring bars, so those must be cleared as
    // well.
    left = std::min(left, g.label_cx - input.label_along / 2);
    right = std::max(right, g.label_cx + input.label_along / 2);
    // The label straddles the spine, so half its height plus 4 px is needed, and at least 20: a
    // height of 40 gives 24.
    const double c = std::max(input.label_across / 2 + 4, 20.0);
    for (const Bar& b : ctx.bars) {
      if (!(b.x1 > left && b.x0 < right)) continue;
      spine = below ? std::max(spine, box_bottom(b) + c) : std::min(spine, box_top(b) - c);
    }
  }
  spine += offsets.lift + input.bar_offset.value_or(0.0);
  // Lift and bar_offset are added after the clearance and may pull the spine back over bars, but
  // it always stays 10 px beyond both leg ends.
  spine = below ? std::max(spine, std::max(g.from_y, g.to_y) + 10)
                : std::min(spine, std::min(g.from_y, g.to_y) - 10);
  g.spine = spine;
  g.label = plv_pptx_scene::Rect{g.label_cx - input.label_along / 2, spine - input.label_across / 2,
                                 input.label_along, input.label_across};

  const double half = input.line_width / 2;
  const double head = head_half(input.line_width);
  Hull hull;
  hull.x(g.from_x - half);
  hull.x(g.from_x + half);
  hull.x(g.to_x - half);
  hull.x(g.to_x + half);
  // The arrowhead sits at the `to` end only, so just that end is widened by it.
  hull.x(g.to_x - head);
  hull.x(g.to_x + head);
  hull.x(g.label.x - half);
  hull.x(g.label.x + input.label_along + half);
  hull.y(g.from_y);
  hull.y(g.to_y);
  hull.y(spine - half);
  hull.y(spine + half);
  hull.y(g.label.y - half);
  hull.y(g.label.y + input.label_across + half);
  g.bounds = hull.rect();
  return g;
}

std::optional<CagrGeometry> cagr(const Ctx& ctx, const CagrInput& input) {
  const Bar* start = ctx.bar(input.start_column, input.start_series);
  const Bar* end = ctx.bar(input.end_column, input.end_series);
  if (start == nullptr || end == nullptr) return std::nullopt;
  CagrGeometry g;
  // Zero counts as positive. Bars of opposite sign give Across.
  if (start->value >= 0 && end->value >= 0) {
    g.side = Side::Above;
  } else if (start->value < 0 && end->value < 0) {
    g.side = Side::Below;
  } else {
    g.side = Side::Across;
  }
  auto anchor = [](const Bar& b) {
    const double gap = b.total_box ? 12 : 6;
    return b.value >= 0 ? box_top(b) - gap : box_bottom(b) + gap;
  };
  double fa = anchor(*start);
  double ta = anchor(*end);
  g.from_x = start->mid;
  g.to_x = end->mid;
  // The end nearer the bars is moved outward until the slope fits. Over a distance of 100 the
  // limit is 57.7, so anchors at 100 and 300 become 100 and 157.7. An end is never pulled towards
  // its bar.
  const double s = std::abs(g.to_x - g.from_x) * kTan30;
  if (g.side == Side::Below) {
    fa = std::max(fa, ta - s);
    ta = std::max(ta, fa - s);
  } else {
    fa = std::min(fa, ta + s);
    ta = std::min(ta, fa + s);
  }
  g.label_at = input.label_at;
  const double label_x = g.from_x + (g.to_x - g.from_x) * input.label_at;

  // An Across arrow runs from one side of the axis to the other, so neither bar clearance nor lift
  // applies to it.
  if (g.side != Side::Across) {
    const bool above = g.side == Side::Above;
    const double fx = g.from_x;
    const double tx = g.to_x;
    const double f0 = fa;
    const double t0 = ta;
    auto y_at = [&](double x) {
      // Both ends at the same x would otherwise divide by zero.
      if (fx == tx) return f0;
      return f0 + (t0 - f0) * (x - fx) / (tx - fx);
    };
    const double yl = y_at(label_x);
    const double lo = std::min(fx, tx);
    const double hi = std::max(fx, tx);
    const double w = input.label_along;
    const double h = input.label_across;
    double o = 0;
    const auto first = static_cast<std::int64_t>(input.start_column);
    const auto last = static_cast<std::int64_t>(input.end_column);
    // Raises `o` to the largest shift that any box demands. The line is straight, so checking both
    // ends of the shared x range is enough: with the line at 100, a box top at 95 and margin 12,
    // `o` becomes 17. The label is checked separately with a margin of 4.
    auto test = [&](double rl, double rr, double rt, double rb, double m) {
      const double xa = std::max(rl, lo);
      const double xb = std::min(rr, hi);
      if (xa < xb) {
        if (above) {
          o = std::max({o, y_at(xa) - (rt - m), y_at(xb) - (rt - m)});
        } else {
          o = std::max({o, rb + m - y_at(xa), rb + m - y_at(xb)});
        }
      }
      if (rl < label_x + w / 2 && rr > label_x - w / 2) {
        o = above ? std::max(o, yl + h / 2 - (rt - 4)) : std::max(o, rb + 4 - (yl - h / 2));
      }
    };
    for (const Bar& b : ctx.bars) {
      // Bars in the arrow's own end categories need only 4 px, since the anchors already keep
      // their distance there; others need 12.
      const double m = (b.category == first || b.category == last) ? 4 : 12;
      test(b.x0, b.x1, b.top, b.bottom, m);
      if (b.total_box) {
        const plv_pptx_scene::Rect& r = *b.total_box;
        test(r.x, r.x + r.w, r.y, r.y + r.h, m);
      }
    }
    const double dir = above ? -1 : 1;
    // Both ends move by the same amount, so the slope limit still holds.
    if (o > 0) {
      fa += dir * o;
      ta += dir * o;
    }
    if (input.lift != 0) {
      fa += dir * input.lift;
      ta += dir * input.lift;
    }
  }
  g.from_anchor = fa;
  g.to_anchor = ta;
  // An offset can move an end at most 50 px down from its anchor and no higher than the ceiling.
  // With anchor 120 and ceiling 10, an offset of 80 gives 170 and one of -200 gives 10.
  g.start_y = input.start_offset
                  ? std::max(std::min(fa + *input.start_offset, fa + 50), ctx.ceiling)
                  : fa;
  g.end_y = input.end_offset ? std::max(std::min(ta + *input.end_offset, ta + 50), ctx.ceiling)
                             : ta;
  // The label follows the line after the offsets, so it stays centred on what is drawn.
  const double cy = g.start_y + input.label_at * (g.end_y - g.start_y);
  g.label = plv_pptx_scene::Rect{label_x - input.label_along / 2, cy - input.label_across / 2,
                                 input.label_along, input.label_across};
  const double S = std::max(input.line_width / 2, head_half(input.line_width));
  Hull hull;
  hull.x(g.from_x - S);
  hull.x(g.from_x + S);
  hull.x(g.to_x - S);
  hull.x(g.to_x + S);
  hull.y(g.start_y - S);
  hull.y(g.start_y + S);
  hull.y(g.end_y - S);
  hull.y(g.end_y + S);
  hull.x(g.label.x);
  hull.x(g.label.x + g.label.w);
  hull.y(g.label.y);
  hull.y(g.label.y + g.label.h);
  g.bounds = hull.rect();
  return g;
}

std::optional<At> diff_at(const Ctx& ctx, const DiffEntry& entry, bool above, double lift) {
  // `above` only gives the lift its sign, since difference() adds it to y directly; the side
  // itself comes from the bars.
  const double signed_lift = lift == 0 ? 0.0 : (above ? -lift : lift);
  const Offsets offsets{entry.start_shift, entry.end_shift, signed_lift};
  auto g = difference(ctx, entry.input, offsets);
  if (!g) return std::nullopt;
  At at;
  at.segments = {Segment{g->from_x, g->spine, g->to_x, g->spine}};
  at.label = g->label;
  at.line_width = entry.input.line_width;
  at.side = g->side;
  at.lift = signed_lift;
  at.offsets = offsets;
  at.kind = g->side == Side::Below ? At::Kind::DifferenceBelow : At::Kind::DifferenceAbove;
  at.bounds = g->bounds;
  // Moved last, because the fields above still read from it.
  at.diff = std::move(g);
  return at;
}

std::optional<At> cagr_at(const Ctx& ctx, const CagrInput& input, double lift, double label_at) {
  // The copy keeps the entry's own lift and label position intact. Lift stays unsigned here, as
  // cagr() applies the direction itself.
  CagrInput copy = input;
  copy.lift = lift;
  copy.label_at = label_at;
  auto g = cagr(ctx, copy);
  if (!g) return std::nullopt;
  At at;
  at.segments = {Segment{g->from_x, g->start_y, g->to_x, g->end_y}};
  at.label = g->label;
  at.line_width = input.line_width;
  at.side = g->side;
  at.lift = lift;
  at.kind = At::Kind::Cagr;
  at.bounds = g->bounds;
  at.cagr_geo = std::move(g);
  return at;
}

}  // namespace plv_pptx_engine::arrow_geometry
