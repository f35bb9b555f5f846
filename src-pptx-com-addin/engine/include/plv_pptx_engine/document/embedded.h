// The chart-data schema, the chart templates and the default fixture, compiled
// into the engine from data/*.json (see the engine's CMakeLists.txt).
#pragma once

#include <string_view>

namespace plv_pptx_engine::document {

extern const std::string_view chart_schema_json;
extern const std::string_view default_fixture_json;

extern const std::string_view template_stackedBar_json;
extern const std::string_view template_clusteredBar_json;
extern const std::string_view template_stackedBar100_json;
extern const std::string_view template_waterfall_json;
extern const std::string_view template_mekko_json;
extern const std::string_view template_barMekko_json;
extern const std::string_view template_line_json;
extern const std::string_view template_stackedArea_json;
extern const std::string_view template_stackedArea100_json;
extern const std::string_view template_combo_json;
extern const std::string_view template_pie_json;
extern const std::string_view template_donut_json;
extern const std::string_view template_scatter_json;
extern const std::string_view template_bubble_json;

}  // namespace plv_pptx_engine::document
