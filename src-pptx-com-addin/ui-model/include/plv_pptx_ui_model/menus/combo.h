// Combination charts: what the series panel shows, series type changes with
// their dependent writes, and the binding of series to the value axes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::combo {

using Writes = std::vector<settings::Write>;

std::uint64_t series_count(const plv_json::Value& doc);
// The side comes back as an owned string, so it stays valid after the document changes; an empty
// optional has to be handled before the side is used.
std::optional<std::string> position_of(const plv_json::Value& doc, std::string_view axis_id);
std::string panel_type(const plv_json::Value& doc, std::uint64_t series);
// The optional pair is a series index with a type text, so a caller can pass a type that the
// document, which is read-only here, does not hold.
std::string series_type(const plv_json::Value& doc, std::uint64_t series,
                        const std::optional<std::pair<std::uint64_t, std::string>>& override_type = std::nullopt);
std::string fallback_type(const plv_json::Value& doc, std::uint64_t series);
std::string series_axis_role(const plv_json::Value& doc, std::uint64_t series);
bool shows_type_column(const plv_json::Value& doc);
bool shows_axis_column(const plv_json::Value& doc);
std::string type_toggle_value(const plv_json::Value& doc, std::uint64_t series);

struct AxisOption {
  std::string value;
  std::string label;
};
std::vector<AxisOption> axis_toggle_options(const plv_json::Value& doc);

std::vector<std::uint64_t> bound(const plv_json::Value& doc, std::string_view side);
bool visible(const plv_json::Value& doc, std::uint64_t series);
// Takes the side's series lists from both ends of a change, as index lists like those of `bound`,
// and returns the writes without applying them, since the document is const.
Writes axis_transitions(const plv_json::Value& doc, std::string_view side, const std::vector<std::uint64_t>& before,
                        const std::vector<std::uint64_t>& after);
// Unlike `series_type_change`, this may return no command, so callers must test the result.
std::optional<commands::Command> bind_series_to_axes(const plv_json::Value& doc,
                                                     const std::vector<std::uint64_t>& series, std::string_view role);
commands::Command series_type_change(const plv_json::Value& doc, std::uint64_t series, std::string_view new_type,
                                     const std::optional<std::string>& layout = std::nullopt);
Writes resolve_writes(const plv_json::Value& doc);
// Takes the list by value, so move a finished list in to spare a copy. The name does not clash
// with the `commands` namespace, because lookup before `::` ignores functions.
std::optional<commands::Command> commands(Writes writes);

}  // namespace plv_pptx_ui_model::menus::combo
