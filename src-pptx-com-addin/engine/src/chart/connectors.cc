/*
 * Turns the connectors between a waterfall chart's columns into stroked scene elements. The
 * positions come from the bar geometry, worked out against the solved plot rectangle, and the
 * colour, dash and width come from the document. Each of these three is settled on its own for
 * each connector. layout_with adds the result after the axis titles.
 */
#include "plv_pptx_engine/chart/connectors.h"

#include <string>

#include "entry_util.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/colour.h"

namespace plv_pptx_engine::chart {

std::vector<plv_pptx_scene::Element> waterfall_connectors(const seed::Laid& laid) {
  using document::member;
  std::vector<plv_pptx_scene::Element> out;
  const model::Chart& chart = laid.chart;
  // Any other stacking gives an empty list, so the function holds its own condition even though
  // layout_with tests the same one.
  if (chart.stacking != model::Stacking::Waterfall) return out;
  const plv_json::Value* w = member(&chart.document.get(), "waterfall");
  const plv_json::Value* overrides = member(w, "connectorOverrides");
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  const plv_pptx_scene::Rect rect{plot.x, plot.y, plot.w, plot.h};
  for (const bar::Connector& c : bar::waterfall_connectors(chart, laid.values, rect)) {
    const std::string index = std::to_string(c.column);
    // Overrides are keyed by the column number as text, so column 3 looks up "3".
    const plv_json::Value* o = member(overrides, index);
    // The connector's own override wins, then the chart's setting.
    auto text_setting = [&](std::string_view key, std::string_view fallback) {
      // An override that sets only the colour still takes its dash and width from the chart's
      // setting or the fallback.
      if (const auto v = document::string(member(o, key))) return *v;
      if (const auto v = document::string(member(w, key))) return *v;
      return std::string(fallback);
    };
    const std::string colour = text_setting("connectorColor", "#777777");
    const std::string dash = text_setting("connectorDasharray", "2,2");
    double width = 1.5;
    if (const auto v = document::number(member(o, "connectorWidth"))) {
      width = *v;
    } else if (const auto v = document::number(member(w, "connectorWidth"))) {
      width = *v;
    }

    plv_pptx_scene::Element e;
    e.id = "waterfallConnector-" + index;
    e.key = "waterfall-connector-" + index;
    // layout_with drops seed elements of this kind, so these have to be added after that pass.
    e.kind = plv_pptx_scene::ElementKind::Annotation;
    e.bounds = entry::points(c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
    e.stroke = paint::paint(colour);
    e.stroke_width_pt = kPt * width;
    // "none" leaves the dash unset. The width passed is the one before scaling by kPt.
    if (dash != "none") e.dash = paint::dash_in_widths(dash, width);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace plv_pptx_engine::chart
