/*
 * Forwards bar layout questions to the scatter size key and the series label modules, and reduces
 * their answers to plain pairs, strings and numbers. An empty optional passes on that the
 * neighbour had no key or column to report.
 */
#include "plv_pptx_engine/bar/neighbour_services.h"

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/model/chart.h"

// The size key and the direct series labels live in their own modules; the
// stacks reach them through these few functions.
#include "plv_pptx_engine/scatter/size_key.h"
#include "plv_pptx_engine/series_labels/series_labels.h"

namespace plv_pptx_engine::bar {

std::optional<std::pair<double, double>> size_key_extent(const bar::Inputs& inputs) {
  if (const auto key = scatter::size_key(inputs)) return std::pair{key->width, key->height};
  return std::nullopt;
}

// The side is copied into a string the caller owns, so it does not depend on the lifetime of what
// key_side returns.
std::string size_key_side(const model::Chart& chart) {
  return std::string(scatter::key_side(chart));
}

std::optional<std::pair<double, double>> direct_label_column(const bar::Inputs& inputs,
                                                             std::string_view side) {
  if (const auto c = series_labels::column(inputs, side)) return std::pair{c->first, c->second};
  return std::nullopt;
}

std::optional<double> settled_label_column(const bar::Inputs& inputs, const solver::Solved& solved,
                                           const plv_pptx_scene::Rect& plot) {
  return series_labels::settle(inputs, solved, plot);
}

}  // namespace plv_pptx_engine::bar
