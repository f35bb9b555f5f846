#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/details/axis_labels.h"
#include "plv_pptx_engine/details/data_labels.h"
#include "plv_pptx_engine/details/gridlines.h"
#include "plv_pptx_engine/details/legend.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/details/pass.h"
#include "plv_pptx_engine/details/totals.h"
#include "plv_pptx_engine/details/value_sides.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/scatter/details.h"

namespace plv_pptx_engine::details {
namespace {

namespace doc = plv_pptx_engine::document;
using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::Side;

enum class Direction { Horizontal, Vertical };

const Value* axis_of(const model::Chart& chart, std::string_view side) {
  return doc::path(&chart.document.get(), {"axes", side});
}

bool bottom_is_domain(const model::Chart& chart) {
  const auto id = doc::string(doc::path(&chart.document.get(), {"axes", "bottom", "id"}));
  return id && *id == "domain";
}

bool is_bar_mekko(const model::Chart& chart) { return chart.mekko_widths.has_value(); }

// One family of gridlines drawn by the shared style rule. `ticks` pairs the
// value (or category index) that names each line's key with its position.
void append_gridlines(const model::Chart& chart, const plv_pptx_scene::Rect& plot,
                      std::string_view side_name, Side side, Direction direction,
                      const std::vector<Tick>& ticks, std::vector<Element>& out) {
  const Value* g = doc::member(axis_of(chart, side_name), "gridlines");
  const Value& settings = g != nullptr ? *g : doc::null_value();
  const std::string prefix = "gridline-" + std::string(side_name) + "-";
  const std::optional<GridlineLook> shared = shared_gridline_look(settings);
  if (shared && !shared->visible) return;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const double value = ticks[i].first;
    const double at = ticks[i].second;
    std::string key = number_key(value);
    const GridlineLook look = shared ? *shared : gridline_look(settings, key);
    if (!look.visible) continue;
    Element e;
    e.kind = ElementKind::Gridline;
    e.id = prefix + std::to_string(i);
    e.side = side;
    e.key = std::move(key);
    e.stroke_width_pt = 0.75 * look.width;
    e.stroke = paint::paint(look.colour);
    e.dash = look.dash;
    if (direction == Direction::Horizontal) {
      e.bounds = {plot.x * 0.75, at * 0.75, plot.w * 0.75, 0};
    } else {
      e.bounds = {at * 0.75, plot.y * 0.75, 0, plot.h * 0.75};
    }
    out.push_back(std::move(e));
  }
}

// Category i at the centre of its slot along the bottom axis.
std::vector<Tick> category_ticks(const model::Chart& chart, const plv_pptx_scene::Rect& plot) {
  std::vector<Tick> ticks;
  const std::vector<bar::Slot> slots = bar::slots(chart, plot.x, plot.x + plot.w);
  ticks.reserve(slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) {
    ticks.emplace_back(static_cast<double>(i), slots[i].start + 0.5 * slots[i].width);
  }
  return ticks;
}

// The middle of each Mekko column, named by its percentage along the axis.
std::vector<Tick> column_ticks(const model::Chart& chart, const plv_pptx_scene::Rect& plot) {
  std::vector<Tick> ticks;
  const auto columns = chart.mekko_columns();
  if (!columns) return ticks;
  for (std::size_t i = 0; i < columns->size(); ++i) {
    if (model::widthless(columns, i)) continue;
    const model::ColumnSpan& c = (*columns)[i];
    const double mid = 0.5 * (c.first + c.second);
    ticks.emplace_back(100 * mid, plot.x + plot.w * mid);
  }
  return ticks;
}

// The percentage ticks of a horizontal Mekko chart's left axis.
std::vector<Tick> percent_ticks(const model::Chart& chart, const plv_pptx_scene::Rect& plot) {
  std::vector<Tick> ticks;
  const Value* labels = doc::member(axis_of(chart, "left"), "labels");
  std::optional<double> interval = doc::number(doc::member(labels, "customTickInterval"));
  if (!interval) interval = doc::number(doc::member(labels, "preferredTickInterval"));
  if (!interval || !(*interval > 0)) return ticks;
  const double t = *interval;
  const double last = std::floor(100.00000001 / t);
  if (!(last < kMaxTicks)) return ticks;
  for (double k = 0; k <= last; k += 1) {
    const double value = k * t;
    ticks.emplace_back(value, plot.y + plot.h * value / 100);
  }
  return ticks;
}

// std::erase_if over the elements from `start` on.
template <class Drop>
void erase_from(std::vector<Element>& out, std::size_t start, Drop drop) {
  const auto first = out.begin() + static_cast<std::ptrdiff_t>(start);
  out.erase(std::remove_if(first, out.end(), drop), out.end());
}

bool near_any(double at, const std::vector<double>& lines) {
  for (double p : lines) {
    if (std::fabs(at - p) <= 0.5) return true;
  }
  return false;
}

// Gridlines drawn over an axis line would double it; they go (from the
// elements at `start` on).
void remove_gridlines_on_axes(const seed::Laid& laid, std::vector<Element>& out,
                              std::size_t start) {
  const model::Chart& chart = laid.chart;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  const Value* bottom = axis_of(chart, "bottom");
  const Value* left = axis_of(chart, "left");
  std::vector<double> across;  // y of horizontal axis lines
  std::vector<double> down;    // x of vertical axis lines
  if (doc::is_true(doc::member(bottom, "enabled"))) across.push_back(plot.y + plot.h);
  if (doc::is_true(doc::member(axis_of(chart, "top"), "enabled"))) across.push_back(plot.y);
  if (doc::is_true(doc::member(left, "enabled"))) down.push_back(plot.x);
  if (doc::is_true(doc::member(axis_of(chart, "right"), "enabled"))) {
    down.push_back(plot.x + plot.w);
  }
  const bool has_range = laid.values.max > laid.values.min;
  if (doc::is_true(doc::member(bottom, "visible")) &&
      !doc::is_false(doc::member(bottom, "enabled"))) {
    if (!chart.horizontal && has_range) {
      const double zero = plot.y + plot.h - laid.values.offset(0, plot.h);
      across.push_back(std::clamp(zero, plot.y, plot.y + plot.h));
    } else {
      across.push_back(plot.y + plot.h);
    }
  }
  if (doc::is_true(doc::member(left, "visible")) && !doc::is_false(doc::member(left, "enabled"))) {
    if (chart.horizontal) {
      const double zero = plot.x + laid.values.offset(0, plot.w);
      down.push_back(std::clamp(zero, plot.x, plot.x + plot.w));
    } else {
      down.push_back(plot.x);
    }
  }
  const bool keep_vertical =
      !chart.horizontal && !chart.scatter && !chart.mekko && !is_bar_mekko(chart);
  erase_from(out, start, [&](const Element& e) {
    if (e.kind != ElementKind::Gridline || !e.side) return false;
    if (*e.side == Side::Left || *e.side == Side::Right) {
      return near_any(e.bounds.y / 0.75, across);
    }
    if (keep_vertical) return false;
    return near_any(e.bounds.x / 0.75, down);
  });
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::vector<plv_pptx_scene::Element> details(const seed::Laid& laid, const bar::Inputs& inputs) {
  std::vector<Element> out;
  details(laid, inputs, out);
  return out;
}

void details(const seed::Laid& laid, const bar::Inputs& inputs, std::vector<Element>& out) {
  const std::size_t start = out.size();
  const model::Chart& chart = laid.chart;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  const bool horizontal = chart.horizontal;
  const bool any_mekko = chart.mekko || is_bar_mekko(chart);
  const bool domain = bottom_is_domain(chart);

  // 1. Value sides of vertical charts: each side's gridlines, then its labels.
  if (!horizontal) {
    for (const ValueSide& side : value_sides(laid)) {
      const std::string_view name = plv_pptx_scene::side_name(side.side);
      if (side.side == Side::Left || doc::is_true(doc::member(axis_of(chart, name), "enabled"))) {
        append_gridlines(chart, plot, name, side.side, Direction::Horizontal, side.ticks, out);
      }
      side_value_labels(laid, inputs, side.side, side.ticks, side.format, out);
    }
  }
  // 2. Category gridlines.
  if (!horizontal && !any_mekko && domain) {
    append_gridlines(chart, plot, "bottom", Side::Bottom, Direction::Vertical,
                     category_ticks(chart, plot), out);
  }
  // 3. Column gridlines of vertical Mekko charts.
  if (!horizontal && any_mekko) {
    append_gridlines(chart, plot, "bottom", Side::Bottom, Direction::Vertical,
                     column_ticks(chart, plot), out);
  }
  // 4. Percentage gridlines of horizontal Mekko charts.
  if (horizontal && any_mekko) {
    append_gridlines(chart, plot, "left", Side::Left, Direction::Horizontal,
                     percent_ticks(chart, plot), out);
  }
  // 5. The bottom value axis of horizontal charts.
  if (horizontal && !domain) {
    const std::vector<Tick> ticks = value_ticks(laid);
    append_gridlines(chart, plot, "bottom", Side::Bottom, Direction::Vertical, ticks, out);
    bottom_value_labels(laid, inputs, ticks, out);
  }
  // 6. The top value labels of horizontal charts.
  if (horizontal) {
    if (const std::optional<ValueSide> top = top_value_side(laid)) {
      top_value_labels(laid, inputs, top->ticks, top->format, out);
    }
  }
  // 7. Category labels under vertical charts.
  if (!horizontal && domain) bottom_category_labels(laid, inputs, out);
  // 8. Category labels left of horizontal charts.
  if (horizontal) left_category_labels(laid, inputs, out);
  // 9. Total labels placed at their home box; the others wait for step 11.
  Totals totals = details::totals(laid, inputs, out);
  // 10 and 11. Data labels prepared, then every waiting label placed and
  // appended with its leader lines.
  data_labels(laid, inputs, std::move(totals), out);
  // 12. Scatter gridlines, tick labels, markers and point labels.
  scatter::details(laid, inputs, out);
  // 13. Legend entries.
  legend_entries(laid, inputs, out);
  // 14. Pies have no axes, whatever the document describes.
  if (chart.pie) {
    erase_from(out, start, [](const Element& e) {
      return starts_with(e.id, "axisLabel-") || starts_with(e.id, "axisLine-") ||
             starts_with(e.id, "tickMark-") || starts_with(e.id, "gridline-");
    });
  }
  // 15. Gridlines on axis lines.
  remove_gridlines_on_axes(laid, out, start);
}

}  // namespace plv_pptx_engine::details
