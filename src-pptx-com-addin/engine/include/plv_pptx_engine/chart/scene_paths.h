// Dotted property paths into a chart document ("legend.text.fontSize",
// "legend.colors.2"): pieces are object keys compared byte for byte or
// decimal array indexes. There is no escaping, so a key holding "." cannot be
// addressed.
#pragma once

#include <string>
#include <string_view>

#include <plv_json/json.h>

#include "plv_base/result.h"

namespace plv_pptx_engine::chart {

// The value at `path` inside `root`, or nullptr. Every piece counts, empty
// ones included ("" looks up the empty key on the root).
const plv_json::Value* get_path(const plv_json::Value& root, std::string_view path);

// Replaces the existing value at `path` with `value`. Nothing is ever
// created: a missing key or index is an error, and `root` is then unchanged.
plv_base::Status set_path(plv_json::Value& root, std::string_view path, plv_json::Value value);

}  // namespace plv_pptx_engine::chart
