#include "plv_pptx_engine/bar/axis_boxes.h"

#include <optional>
#include <string>

#include "plv_pptx_engine/bar/side_stacks.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/inputs.h"
#include "plv_pptx_engine/solver/records.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

using plv_json::Value;

double axis_gap(const Value& axis) {
  return axis_label_gap(doc::at(axis, "labels"), ticks_at_labels(axis));
}

}  // namespace

std::map<std::string, Box, std::less<>> axis_boxes(const model::Inputs& inputs,
                                                   const solver::Solved& solved) {
  std::map<std::string, Box, std::less<>> out;
  const Measured& m = inputs.measured;
  if (!m.plot_area) return out;
  const model::Chart& chart = inputs.chart;
  const Box& p = *m.plot_area;
  const double fx = solved.plot.x, fy = solved.plot.y, fw = solved.plot.width,
               fh = solved.plot.height;

  if (m.axis_left) {
    const Box& l = *m.axis_left;
    const Value* axis_ptr = doc::path(&chart.document, {"axes", "left"});
    const Value& axis = axis_ptr != nullptr ? *axis_ptr : doc::null_value();
    const bool domain = doc::string(doc::member(&axis, "id")) == "domain";
    const double w = domain ? l.width : axis_gap(axis) + inputs.value_label_width(axis);
    double x0 = fx;
    const double max = inputs.value_max;
    const double min = inputs.value_min;
    if (chart.horizontal && domain && max > min && min < 0 && fx < l.x + l.width - 1) {
      // The category axis of a horizontal chart stands at the value 0.
      x0 = fx - min / (max - min) * fw;
    }
    out["axis:left"] = Box{x0 - w, fy - (p.y - l.y), w, l.height - p.height + fh};
  }
  if (m.axis_bottom) {
    const Box& b = *m.axis_bottom;
    out["axis:bottom"] = Box{b.x - p.x + fx, b.y - p.y - p.height + (fy + fh),
                             b.width - p.width + fw, b.height};
  }
  const Value* secondary = chart.secondary_axis();
  if (secondary != nullptr && m.axis_right) {
    const Box& r = *m.axis_right;
    const double w = inputs.value_label_width(*secondary) + axis_gap(*secondary);
    out["axis:right"] = Box{fx + fw, fy - (p.y - r.y), w, r.height - p.height + fh};
  }
  if (secondary != nullptr && m.axis_top &&
      doc::path(&chart.document, {"axes", "top"}) == secondary) {
    const Box& t = *m.axis_top;
    out["axis:top"] = Box{t.x - p.x + fx, fy - (p.y - t.y), t.width - p.width + fw, t.height};
  }
  return out;
}

std::vector<AxisTitleBox> axis_titles(const model::Inputs& inputs, const solver::Solved& solved) {
  std::vector<AxisTitleBox> out;
  const model::Chart& chart = inputs.chart;
  const solver::Rect& f = solved.plot;
  if (const auto t = inputs.axis_title_h("left")) {
    out.push_back({"left", Box{solved.left.get("leftTitle").start, f.y, *t, f.height}});
  }
  if (const auto t = inputs.axis_title_h("right")) {
    out.push_back({"right", Box{chart.canvas_width - solved.right.get("rightTitle").end, f.y, *t,
                                f.height}});
  }
  if (const auto t = inputs.axis_title_h("bottom")) {
    out.push_back({"bottom", Box{f.x, chart.canvas_height - solved.bottom.get("bottomTitle").end,
                                 f.width, *t}});
  }
  return out;
}

}  // namespace plv_pptx_engine::bar
