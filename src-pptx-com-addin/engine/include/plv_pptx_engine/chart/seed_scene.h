// The seed scene: a first, plain scene of a laid-out chart (plot area,
// furniture, text boxes, axis boxes, size key, segments, waterfall
// connectors and the elements of the detail, leader, annotation and series
// label producers) with the layout diagnostics of the solver run.
// It stands with the chart module because the seed scene draws with the
// producers of every floor below it (details, annotations, size key).
#pragma once

#include <string_view>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"

namespace plv_pptx_engine::text {
class MeasureText;
class TextMetrics;
}  // namespace plv_pptx_engine::text

namespace plv_pptx_engine::seed {

inline constexpr std::string_view kSeedProducer = "engine-seed (E8 port)";

plv_pptx_scene::Scene scene_of(std::string_view chart_id, const plv_json::Value& document,
                               const Laid& laid, const text::TextMetrics* metrics,
                               text::MeasureText* measurer);

// The scene's layout diagnostics of a solve.
plv_pptx_scene::LayoutInfo layout_info(const solver::Solved& solved);

}  // namespace plv_pptx_engine::seed
