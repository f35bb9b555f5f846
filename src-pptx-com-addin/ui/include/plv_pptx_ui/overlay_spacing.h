// The gap overrides of the elements docked along a chart's sides (title,
// subtitle, footnote, a docked legend, the four axis titles): their paths in
// the chart document, the validating writer, and the writes that reset them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui::overlay_spacing {

// The largest gap override, in em.
inline constexpr double kMaxEm = 6;

// The owner path and the field ("edge", "inner", or none for the whole
// "spacing" object) of a spacing path; none for any other path.
std::optional<std::pair<std::string, std::optional<std::string>>> split_path(std::string_view path);
bool is_spacing_path(std::string_view path);

// Stores `value` at a spacing path; on an error the document is unchanged.
std::optional<std::string> put_spacing(plv_json::Value& document, std::string_view path, plv_json::Value value);

// The spacing element id of a scene element id ("axisTitle-left" gives
// "axisTitle:left").
std::optional<std::string> element_of(std::string_view scene_id);
// The owner path of a spacing element id.
std::string owner(std::string_view id);
// The side a legend position docks on ("topRight" gives "top").
std::optional<std::string> legend_dock(std::string_view position);
// The legend's edge and inner padding-request names on a side.
std::pair<std::string, std::string> gap_ids(std::string_view side);

using Writes = std::vector<std::pair<std::string, plv_json::Value>>;
// The writes that remove every manual gap override of the chart.
Writes reset_writes(const plv_json::Value& document);

// The legend's new "spacing" value after it moved from one position to
// another, or none to leave it.
std::optional<plv_json::Value> legend_spacing_after_move(const plv_json::Value& spacing, std::string_view old_position,
                                                         std::string_view new_position);

}  // namespace plv_pptx_ui::overlay_spacing
