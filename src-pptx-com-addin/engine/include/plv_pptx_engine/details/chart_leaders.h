// Leader lines: a thin line from the edge of a label box, a short straight
// stub, then on to the mark the label belongs to. Drawn for data labels of
// line series, bar and area labels and total labels that the placement engine
// moved away from their marks, and for the direct series labels.
// They stand with the details, below the scatter module's point labels and
// the seed scene, which draw them too.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model
namespace plv_pptx_engine::bar {
struct Inputs;
struct Values;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::chart {

// The switch every leader family shares: leaders are off when the "leadline"
// settings (any JSON value, or nullptr) have "enabled" false or "mode" "never".
bool leaders_off(const plv_json::Value* settings);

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

// The line paint every leader of one "leadline" settings object shares
// ("color", "opacity" and "width"), read once for a family of leaders: a long
// chart draws thousands of them with one look.
struct LeaderLook {
  std::optional<plv_pptx_scene::Paint> stroke;
  double width_pt = 0.6375;  // 0.85 px

  static LeaderLook of(const plv_json::Value& settings);
};

// The same leader as `leader`, appended to `out` with `look` and the id
// `prefix` + `id`; false, and nothing appended, when there is none.
bool append_leader(std::vector<plv_pptx_scene::Element>& out, const LeaderLook& look,
                   std::string_view prefix, std::string_view id, double cx, double cy, double w,
                   double h, std::string_view route, double tx, double ty, double min_length,
                   double elbow);

// The leaders "leadline-{category}-{series}" of the visible data labels among
// `so_far` that stand away from their line points.
std::vector<plv_pptx_scene::Element> line_leaders(
    const model::Chart& chart, const bar::Values& values, const plv_pptx_scene::Rect& plot,
    const std::vector<plv_pptx_scene::Element>& so_far, const bar::Inputs& inputs);

}  // namespace plv_pptx_engine::chart
