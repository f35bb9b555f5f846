// The few answers the side stacks and docking guides need from the size key
// and direct series label modules, in one place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::solver {
struct Solved;
}  // namespace plv_pptx_engine::solver

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model
namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::bar {

// The drawn bubble size key's (width, height) in px; nothing without a key.
std::optional<std::pair<double, double>> size_key_extent(const bar::Inputs& inputs);

// The side the size key docks on.
std::string size_key_side(const model::Chart& chart);

// (column width, gap) of the direct series labels on `side`, when they stand
// in a column there.
std::optional<std::pair<double, double>> direct_label_column(const bar::Inputs& inputs,
                                                             std::string_view side);

// The width of the direct series label column placed against the solved plot,
// when the labels hug the plot.
std::optional<double> settled_label_column(const bar::Inputs& inputs, const solver::Solved& solved,
                                           const plv_pptx_scene::Rect& plot);

}  // namespace plv_pptx_engine::bar
