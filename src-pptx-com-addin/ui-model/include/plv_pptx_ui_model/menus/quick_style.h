// Chart-wide style operations: all text one step smaller or larger, one font
// family everywhere (font tags of rich texts included), a colour set, and
// the readings the quick style panel shows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::quick_style {

struct ColourSet {
  std::string id;
  std::string name;
  plv_json::Value style;  // made by colour_style
};

// The document with a colour style applied, or nothing; registered once for
// the process by the toolbar model.
using Applier = std::optional<plv_json::Value> (*)(const plv_json::Value& document,
                                                   const plv_json::Value& style);

// Every (path, value) of a bool, number or string under the key `name`, in
// walk order (keys ascending, array elements by index), skipping "canvas",
// "rowData", "seriesData" and keys beginning with "_".
std::vector<std::pair<std::string, plv_json::Value>> collect(const plv_json::Value& document,
                                                             std::string_view name);

// The most frequent string under `name` (the first to appear of equal counts).
std::optional<std::string> dominant_value(const plv_json::Value& document, std::string_view name);

// (matched, index of the first set whose palette gives the legend colours),
// or (false, number of sets).
std::pair<bool, std::size_t> matching_set(const plv_json::Value& document,
                                          std::span<const ColourSet> sets);

std::vector<settings::Write> step_text_size(const plv_json::Value& document, std::int32_t d);
bool can_step_text_size(const plv_json::Value& document, std::int32_t d);
std::vector<settings::Write> set_font_family(const plv_json::Value& document,
                                             std::string_view family);
std::vector<settings::Write> set_colour_writes(const plv_json::Value& document,
                                               const plv_json::Value& style, std::uint64_t needed,
                                               Applier applier);

// Appends the writes that turn `old_value` into `new_value`, object members
// by key, anything else whole.
void diff(const plv_json::Value& old_value, const plv_json::Value& new_value,
          std::vector<std::string>& stack, std::vector<settings::Write>& out);

bool is_colour_path(std::string_view path);

// The writes the settings policy allows on the "ui" surface as one
// composite; nothing when none is left.
std::optional<commands::Command> command(const plv_json::Value& document,
                                         const std::vector<settings::Write>& writes);

// The colour style keys of a chart-default style that are set; nothing when
// none is.
std::optional<plv_json::Value> colour_style(const plv_json::Value& source);

}  // namespace plv_pptx_ui_model::menus::quick_style
