// Which series a chart hides and which it lists in its legend.
// It stands with the model because the loader and the accessors skip hidden
// series while reading the document, before any later stage runs.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::details {

// True exactly when seriesVisibility.overrides[series] is the literal false.
bool series_hidden(const plv_json::Value& document, std::size_t series);

// (series index, name) of every legend entry, in legend order.
std::vector<std::pair<std::size_t, std::string>> legend_series(const plv_json::Value& document);

// Whether legend_series(document) has any entry, without building names.
bool has_legend_series(const plv_json::Value& document);

}  // namespace plv_pptx_engine::details
