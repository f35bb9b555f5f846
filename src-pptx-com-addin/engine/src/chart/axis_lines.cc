// Axis lines and tick marks. Each is a zero-width or zero-height element
// stroked in its side's axis colour; where the bottom or left line stands
// follows the value zero, so bars grow from the line they stand on.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "path_points.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/chart/area_paths.h"
#include "plv_pptx_engine/chart/axis_lines.h"
#include "plv_pptx_engine/chart/scene_layers.h"
#include "plv_pptx_engine/details/value_sides.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/scatter/frame.h"

namespace plv_pptx_engine::chart {
namespace {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::Side;

const Value& axis_of(const model::Chart& chart, std::string_view side) {
  return document::at(document::member(chart.document, "axes"), side);
}

// One element of a side: stroked in the side's colour and width, bounds in
// pixels written in points.
Element stroke_element(std::string id, std::string key, Side side, const AxisStyle& style, double x,
                       double y, double w, double h) {
  Element e;
  e.id = std::move(id);
  e.kind = ElementKind::Other;
  e.side = side;
  e.key = std::move(key);
  e.bounds = {x * kPt, y * kPt, w * kPt, h * kPt};
  e.stroke = paint::paint(style.colour);
  e.stroke_width_pt = style.width * kPt;
  e.visible = true;
  return e;
}

Element axis_line(Side side, const AxisStyle& style, double x, double y, double w, double h) {
  return stroke_element("axisLine-" + std::string(plv_pptx_scene::side_name(side)), "axisLine",
                        side, style, x, y, w, h);
}

// Appends one tick per position; `place` gives the tick's (x, y, w, h) in
// pixels for a position.
template <typename Place>
void ticks_into(std::vector<Element>& out, Side side, const AxisStyle& style,
                const std::vector<double>& positions, Place place) {
  // Ticks are numbered from 0 by their place in `positions`, separately for each side. The key
  // holds just that number, as in "tickMark 0", while the id also names the side.
  const std::string prefix = "tickMark-" + std::string(plv_pptx_scene::side_name(side)) + "-";
  for (std::size_t n = 0; n < positions.size(); ++n) {
    const plv_pptx_scene::Rect r = place(positions[n]);
    const std::string number = std::to_string(n);
    out.push_back(
        stroke_element(prefix + number, "tickMark " + number, side, style, r.x, r.y, r.w, r.h));
  }
}

std::vector<double> positions_of(const std::vector<details::Tick>& ticks) {
  std::vector<double> out;
  out.reserve(ticks.size());
  for (const details::Tick& t : ticks) out.push_back(t.second);
  return out;
}

// `v` kept inside [lo, hi]; lo for an empty range or a NaN.
double clamp_into(double v, double lo, double hi) {
  // The order of the tests matters. With v 5, lo 10 and hi 2, v first drops to 2 and then rises to
  // 10, so an empty range ends at lo. A NaN passes the first test untouched, and the negated
  // second test catches it.
  if (v > hi) v = hi;
  if (!(v >= lo)) v = lo;
  return v;
}

// The pointer refers into `sides`, so the caller has to keep that vector alive while using the
// result. It is null when no entry has the side.
const details::ValueSide* first_on(const std::vector<details::ValueSide>& sides, Side side) {
  for (const details::ValueSide& s : sides) {
    if (s.side == side) return &s;
  }
  return nullptr;
}

}  // namespace

// Settings that are absent or unusable leave the defaults of AxisStyle in place. `shown` and
// `ticks_visible` are set independently, so side_axes and right_axis test both before drawing
// ticks.
AxisStyle axis_style(const plv_json::Value& axis) {
  AxisStyle style;
  // The two flags work in opposite ways: `visible` has to be true for the axis to show, while
  // `enabled` hides it just when it is false. An axis with neither setting is not shown.
  style.shown = document::is_true(document::member(axis, "visible")) &&
                !document::is_false(document::member(axis, "enabled"));
  const Value* tick_marks = document::member(axis, "tickMarks");
  style.ticks_visible = document::is_true(document::member(tick_marks, "visible"));
  if (auto colour = document::text(document::member(axis, "axisColor"))) {
    style.colour = std::string(*colour);
  }
  // The width is taken as given, zero included, whereas a tick length counts just when it is above
  // zero.
  if (auto width = document::number(document::member(axis, "axisWidth"))) style.width = *width;
  if (auto length = document::number(document::member(tick_marks, "length"));
      length && *length > 0) {
    style.tick_length = *length;
  }
  return style;
}

// Whether there is a top axis depends on top_value_side alone; the "top" settings supply its
// colour, width and tick marks.
std::vector<plv_pptx_scene::Element> top_axis(const seed::Laid& laid) {
  std::vector<Element> out;
  const auto side = details::top_value_side(laid);
  if (!side) return out;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  const AxisStyle style = axis_style(axis_of(laid.chart, "top"));
  out.push_back(axis_line(Side::Top, style, plot.x, plot.y, plot.w, 0));
  if (style.ticks_visible) {
    const double len = style.tick_length;
    ticks_into(out, Side::Top, style, positions_of(side->ticks), [&](double x) {
      // Ticks stand outside the plot: with the plot's top at 50 and a length of 5, a tick covers
      // 45 to 50.
      return plv_pptx_scene::Rect{x, plot.y - len, 0, len};
    });
  }
  return out;
}

// Horizontal charts return early with the values along the bottom and the categories on the left.
// The other charts carry on with the values on the left, and scatter charts get their bottom ticks
// in a step of their own.
std::vector<plv_pptx_scene::Element> side_axes(const seed::Laid& laid) {
  std::vector<Element> out;
  const model::Chart& chart = laid.chart;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  const double l = plot.x, t = plot.y, w = plot.w, h = plot.h;
  const double r = l + w, b = t + h;
  const AxisStyle left = axis_style(axis_of(chart, "left"));
  const AxisStyle bottom = axis_style(axis_of(chart, "bottom"));

  if (chart.horizontal) {
    if (left.shown) {
      // The category line stands at value zero, held inside the plot. If zero falls at x 60 and
      // the plot runs from 100 to 500, the line is drawn at 100.
      const double x0 = clamp_into(details::value_px(laid, 0), l, r);
      out.push_back(axis_line(Side::Left, left, x0, t, 0, h));
      if (left.ticks_visible) {
        const double len = left.tick_length;
        // The ticks start from x0 rather than the plot edge, so they stay attached to the line
        // when zero lies inside the plot.
        ticks_into(out, Side::Left, left, category_ticks(chart, t, b), [&](double y) {
          return plv_pptx_scene::Rect{x0 - len, y, len, 0};
        });
      }
    }
    if (bottom.shown) {
      // In a horizontal chart this is the value axis, so it stays on the plot's lower edge
      // whatever the position of zero.
      out.push_back(axis_line(Side::Bottom, bottom, l, b, w, 0));
      if (bottom.ticks_visible) {
        const double len = bottom.tick_length;
        ticks_into(out, Side::Bottom, bottom, positions_of(details::value_ticks(laid)),
                   [&](double x) {
                     return plv_pptx_scene::Rect{x, b, 0, len};
                   });
      }
    }
    return out;
  }

  if (left.shown) out.push_back(axis_line(Side::Left, left, l, t, 0, h));
  // The lower edge is the fallback for a value range with a NaN end, where an offset for zero
  // would mean nothing.
  double y0 = b;
  if (!std::isnan(laid.values.min) && !std::isnan(laid.values.max)) {
    // Offsets count up from the lower edge while y grows downwards, hence the subtraction. With b
    // at 300 and an offset of 100 for zero, the line stands at 200; a zero outside the range is
    // held to the nearer edge.
    y0 = clamp_into(b - laid.values.offset(0, h), t, b);
  }
  if (bottom.shown) out.push_back(axis_line(Side::Bottom, bottom, l, y0, w, 0));

  // Scatter charts have no categories to mark along the bottom, so they skip this block and take
  // their ticks from the solved x frame below.
  const bool scatter = chart.scatter.has_value();
  if (bottom.shown && bottom.ticks_visible && !scatter) {
    std::vector<double> xs;
    if (chart.line_like) {
      // Line-like charts are marked at the category centres: a fraction of 0.5 in a plot 400 wide
      // starting at 100 gives 300. The other charts use the positions from category_ticks.
      for (double f : chart.centre_fractions()) xs.push_back(l + f * w);
    } else {
      xs = category_ticks(chart, l, r);
    }
    const double len = bottom.tick_length;
    ticks_into(out, Side::Bottom, bottom, xs, [&](double x) {
      // Ticks hang from y0, so they move with the zero line.
      return plv_pptx_scene::Rect{x, y0, 0, len};
    });
  }

  if (left.shown && left.ticks_visible) {
    const std::vector<details::ValueSide> sides = details::value_sides(laid);
    // `side` points into `sides`, which is why the vector is a named local that outlives the tick
    // loop. Without a value side on the left, the axis keeps its line but gets no ticks.
    if (const details::ValueSide* side = first_on(sides, Side::Left)) {
      const double len = left.tick_length;
      ticks_into(out, Side::Left, left, positions_of(side->ticks), [&](double y) {
        return plv_pptx_scene::Rect{l - len, y, len, 0};
      });
    }
  }

  // The frame is optional, so its presence is tested here before it is dereferenced below.
  if (bottom.shown && bottom.ticks_visible && scatter && laid.solved.scatter_x) {
    std::vector<double> xs;
    for (const auto& tick : scatter::x_ticks(*laid.solved.scatter_x, plot))
      xs.push_back(tick.second);
    const double len = bottom.tick_length;
    ticks_into(out, Side::Bottom, bottom, xs, [&](double x) {
      return plv_pptx_scene::Rect{x, b, 0, len};
    });
  }
  return out;
}

// Drawn just when three conditions hold: the chart is not horizontal, the "right" settings show
// the axis, and some value side is placed on the right. Otherwise the result is empty.
std::vector<plv_pptx_scene::Element> right_axis(const seed::Laid& laid) {
  std::vector<Element> out;
  if (laid.chart.horizontal) return out;
  const AxisStyle right = axis_style(axis_of(laid.chart, "right"));
  if (!right.shown) return out;
  const std::vector<details::ValueSide> sides = details::value_sides(laid);
  const details::ValueSide* side = first_on(sides, Side::Right);
  if (side == nullptr) return out;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  const double r = plot.x + plot.w;
  Element axis = line("axisLine-right", right.colour, r, plot.y, r, plot.y + plot.h, right.width);
  // This line comes from the shared line helper instead of stroke_element, so the key and side
  // that the other axis lines carry are set by hand.
  axis.key = "axisLine";
  axis.side = Side::Right;
  out.push_back(std::move(axis));
  if (right.ticks_visible) {
    const double len = right.tick_length;
    ticks_into(out, Side::Right, right, positions_of(side->ticks), [&](double y) {
      // Right ticks extend outwards from the plot's right edge, the mirror image of the left ones.
      return plv_pptx_scene::Rect{r, y, len, 0};
    });
  }
  return out;
}

}  // namespace plv_pptx_engine::chart
