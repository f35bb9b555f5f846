// The document path families that drags write, each with a recogniser and a
// writer that checks the value, walks to the field and sets it. Drag
// previews, the set-values request and the setups' trial documents all go
// through them, so every caller gets the same checks and messages. A writer
// that fails leaves the document as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/json.h"

namespace plv_pptx_ui::overlay_handles {

// Done, or the message of the refusal.
using Written = plv_base::Status;

bool is_dock_path(std::string_view path);
Written put_dock(plv_json::Value& document, std::string_view path, plv_json::Value value);

bool is_bound_path(std::string_view path);
Written put_bound(plv_json::Value& document, std::string_view path, plv_json::Value value);

bool is_annotation_path(std::string_view path);
Written put_annotation(plv_json::Value& document, std::string_view path, plv_json::Value value);

// Scatter, line and area data-label placements.
bool point_placement(const std::vector<std::string_view>& parts);
bool is_label_placement(std::string_view path);
// Lists are lengthened only up to the chart's own counts of series and
// categories, so a path cannot make the document hold long runs of padding.
Written put_label_placement(plv_json::Value& document, std::string_view path, plv_json::Value value);

}  // namespace plv_pptx_ui::overlay_handles
