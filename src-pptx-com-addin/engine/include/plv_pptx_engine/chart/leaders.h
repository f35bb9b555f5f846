// Leader lines: a thin line from the edge of a label box, a short straight
// stub, then on to the mark the label belongs to. Drawn for data labels of
// line series, bar and area labels and total labels that the placement engine
// moved away from their marks, and for the direct series labels.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/label_placement/placement.h"

namespace plv_pptx_engine::bar {
struct Box;
struct Chart;
struct Inputs;
struct Values;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::seed {
struct Laid;
}  // namespace plv_pptx_engine::seed

namespace plv_pptx_engine::chart {

// One leader from the label box centred at (cx, cy), w x h pixels, to the
// target (tx, ty); none when the target lies less than `min_length` from the
// box edge. `settings` is a "leadline" object (any JSON value: only its
// "color", "opacity" and "width" are read here). `route` is
// "horizontal-first", "vertical-first" or anything else for the direction the
// box centre faces. Path and bounds in points.
std::optional<plv_pptx_scene::Element> leader(const plv_json::Value& settings, std::string id,
                                              double cx, double cy, double w, double h,
                                              std::string_view route, double tx, double ty,
                                              double min_length, double elbow);

// The leaders "leadline-{category}-{series}" of the visible data labels among
// `so_far` that stand away from their line points.
std::vector<plv_pptx_scene::Element> line_leaders(const bar::Chart& chart,
                                                  const bar::Values& values,
                                                  const bar::Box& plot,
                                                  const std::vector<plv_pptx_scene::Element>& so_far,
                                                  const bar::Inputs& inputs);

}  // namespace plv_pptx_engine::chart

namespace plv_pptx_engine::details {

// What a caller of bar_leaders uses unless the "leadline" settings say
// otherwise.
struct LeaderDefaults {
  double min_length = 18;
  bool attach = false;  // end at the anchor point rather than the outline
  std::string route = "auto";

  // Totals: 18 px, "auto", attached to the anchor except in waterfalls,
  // charts with combination line series and (bar-)Mekko charts.
  static LeaderDefaults totals(const bar::Chart& chart);
  // Data labels: 18 px and "auto"; stacked areas 8 px and "horizontal-first".
  static LeaderDefaults data_labels(const bar::Chart& chart);
};

// Whether some series of a combination chart is drawn as a line.
bool has_combo_lines(const bar::Chart& chart);

// Leaders "leadline-{element id}" of placed bar, area or total labels
// (`totals` picks the settings under "annotations" -> "totals" instead of
// "dataLabels"). Entry k of the three lists belongs to one label; the
// shortest list decides how many are looked at. Each leader takes its
// element's series and category.
std::vector<plv_pptx_scene::Element> bar_leaders(const seed::Laid& laid, bool totals,
                                                 const LeaderDefaults& defaults,
                                                 std::span<const label_placement::Label> labels,
                                                 std::span<const label_placement::State> placed,
                                                 std::span<const plv_pptx_scene::Element> elements);

}  // namespace plv_pptx_engine::details
