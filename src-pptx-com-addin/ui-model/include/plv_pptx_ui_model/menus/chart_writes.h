// Commands that rewrite larger parts of a chart document: chart type and
// orientation changes, legend entries, series colours and visibility, and the
// text of one data label. Each reads the document and returns a command.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_ui_model::menus::chart_writes {

// Nothing when the chart already has the type, or for "combo".
std::optional<commands::Command> chart_type(const plv_json::Value& doc, std::string_view new_type);
// Nothing when "axes" is no object or the orientation stays.
std::optional<commands::Command> orientation(const plv_json::Value& doc, std::string_view new_orientation);
// The four sides "left", "right", "top", "bottom" with the axes placed for
// the new orientation.
plv_json::Value remap_axes(const plv_json::Value& axes, std::string_view new_orientation);

// The series index all ones names the category's total label.
commands::Command label_text(const plv_json::Value& doc, std::uint64_t category, std::uint64_t series,
                             std::string_view text);
commands::Command legend_items(const plv_json::Value& doc, const std::vector<std::uint64_t>& series,
                               bool visible, std::uint64_t series_count);
commands::Command legend_total(const plv_json::Value& doc, bool visible, std::uint64_t series_count);
bool any_series_legend_visible(const plv_json::Value& doc,
                               const std::vector<std::pair<std::uint64_t, bool>>& pending,
                               std::uint64_t series_count);
commands::Command series_colour(const plv_json::Value& doc, std::uint64_t series, std::string_view colour);
// "rgb(…)" and "rgba(…)" texts become "#RRGGBB"; anything else is returned as
// it is. A component above 255 leaves the text unchanged.
std::string palette_colour(std::string_view colour);
commands::Command series_visibility(const plv_json::Value& doc, std::uint64_t series, bool visible);

}  // namespace plv_pptx_ui_model::menus::chart_writes
