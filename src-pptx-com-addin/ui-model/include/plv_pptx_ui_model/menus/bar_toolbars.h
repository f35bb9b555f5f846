// Reads of the bar, label and key toolbars that chart writes share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui_model::menus {
struct Context;
}  // namespace plv_pptx_ui_model::menus

namespace plv_pptx_ui_model::menus::bar_toolbars {

struct WaterfallMetadata {
  bool is_total = false;
  bool start_bar = false;
  bool show_segments = false;
};

// Column i of "waterfall.columns" (an array element or a member named by the
// decimal index). Column 0 is always the start column.
WaterfallMetadata waterfall_metadata(const plv_json::Value& doc, std::int64_t column);
// The column's type from its flags: "contribution" unless it is a total,
// then "start" for a start bar and "total" otherwise.
std::string waterfall_column_type(const plv_json::Value& doc, std::int64_t column);

// The parts the data labels show ("text", "absolute", "percentage"), in
// order, each once: from "annotations.dataLabels.labelParts" when it names
// any, else from "annotations.dataLabels.displayType", with "text" first
// when `has_cell_text`.
std::vector<std::string> data_label_part_ids(const plv_json::Value& doc, bool has_cell_text);
std::vector<std::string> label_part_ids(const plv_json::Value& doc);
// Whether any data label of the chart holds a cell text that is not blank.
bool has_any_cell_text(const plv_json::Value& doc);

// The "Category Position" module of a line chart whose category axis is
// laid out on points: edge or center alignment of the category positions.
// None for other chart types and scales.
std::optional<plv_json::Value> category_alignment_module(const Context& context);

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
