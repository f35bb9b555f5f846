/*
 * Carries the measured axis boxes over from the measured plot area to the solved one, and places
 * the axis titles. Each box keeps its distance from the plot edge and stretches by as much as the
 * plot did, while value axes at the left and right get a new width from their labels. Titles take
 * their position from the solved side stacks instead. Both functions only read their inputs.
 */
#include "plv_pptx_engine/bar/axis_boxes.h"

#include <optional>
#include <string>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/side_stacks.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

using plv_json::Value;

double axis_gap(const Value& axis) {
  return axis_label_gap(doc::at(axis, "labels"), ticks_at_labels(axis));
}

}  // namespace

std::map<std::string, plv_pptx_scene::Rect, std::less<>> axis_boxes(const bar::Inputs& inputs,
                                                                    const solver::Solved& solved) {
  std::map<std::string, plv_pptx_scene::Rect, std::less<>> out;
  const Measured& m = inputs.measured;
  // Without a measured plot area there is nothing to take distances from, so no box is given.
  if (!m.plot_area) return out;
  const model::Chart& chart = inputs.chart;
  const plv_pptx_scene::Rect& p = *m.plot_area;
  const double fx = solved.plot.x, fy = solved.plot.y, fw = solved.plot.w, fh = solved.plot.h;

  if (m.axis_left) {
    const plv_pptx_scene::Rect& l = *m.axis_left;
    const Value* axis_ptr = doc::path(&chart.document.get(), {"axes", "left"});
    const Value& axis = axis_ptr != nullptr ? *axis_ptr : doc::null_value();
    const bool domain = doc::string(doc::member(&axis, "id")) == "domain";
    // Category labels keep their measured width; value labels may have changed with the scale, so
    // their width is worked out anew.
    const double w = domain ? l.w : axis_gap(axis) + inputs.value_label_width(axis);
    double x0 = fx;
    const double max = inputs.value_max;
    const double min = inputs.value_min;
    // Applies only if the measured box reaches more than 1 past the solved plot's left edge. For a
    // scale from -20 to 80 on a plot 500 wide, the axis then moves right by 20 / 100 x 500 = 100.
    if (chart.horizontal && domain && max > min && min < 0 && fx < l.x + l.w - 1) {
      // The category axis of a horizontal chart stands at the value 0.
      x0 = fx - min / (max - min) * fw;
    }
    out["axis:left"] = plv_pptx_scene::Rect{x0 - w, fy - (p.y - l.y), w, l.h - p.h + fh};
  }
  if (m.axis_bottom) {
    const plv_pptx_scene::Rect& b = *m.axis_bottom;
    // Keeps the gap below the plot: the measured offset from its bottom edge is added to the
    // solved bottom edge.
    out["axis:bottom"] =
        plv_pptx_scene::Rect{b.x - p.x + fx, b.y - p.y - p.h + (fy + fh), b.w - p.w + fw, b.h};
  }
  const Value* secondary = chart.secondary_axis();
  if (secondary != nullptr && m.axis_right) {
    const plv_pptx_scene::Rect& r = *m.axis_right;
    const double w = inputs.value_label_width(*secondary) + axis_gap(*secondary);
    out["axis:right"] = plv_pptx_scene::Rect{fx + fw, fy - (p.y - r.y), w, r.h - p.h + fh};
  }
  // Compares addresses, so the secondary axis must be the very object stored under "top".
  if (secondary != nullptr && m.axis_top &&
      doc::path(&chart.document.get(), {"axes", "top"}) == secondary) {
    const plv_pptx_scene::Rect& t = *m.axis_top;
    out["axis:top"] = plv_pptx_scene::Rect{t.x - p.x + fx, fy - (p.y - t.y), t.w - p.w + fw, t.h};
  }
  return out;
}

std::vector<AxisTitleBox> axis_titles(const bar::Inputs& inputs, const solver::Solved& solved) {
  std::vector<AxisTitleBox> out;
  const model::Chart& chart = inputs.chart;
  const plv_pptx_scene::Rect& f = solved.plot;
  if (const auto t = inputs.axis_title_h("left")) {
    out.push_back({"left", plv_pptx_scene::Rect{solved.left.get("leftTitle").start, f.y, *t, f.h}});
  }
  if (const auto t = inputs.axis_title_h("right")) {
    // Stack positions on this side count inward from the canvas edge: on a canvas 800 wide, an end
    // of 30 puts the title's left edge at 770. The bottom title works the same way.
    out.push_back(
        {"right", plv_pptx_scene::Rect{chart.canvas_width - solved.right.get("rightTitle").end, f.y,
                                       *t, f.h}});
  }
  if (const auto t = inputs.axis_title_h("bottom")) {
    out.push_back(
        {"bottom", plv_pptx_scene::Rect{
                       f.x, chart.canvas_height - solved.bottom.get("bottomTitle").end, f.w, *t}});
  }
  return out;
}

}  // namespace plv_pptx_engine::bar
