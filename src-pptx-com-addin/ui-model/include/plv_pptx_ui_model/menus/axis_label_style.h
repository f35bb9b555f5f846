// Text styles of an axis's tick labels: the whole axis in its "labels"
// object, some ticks as overrides keyed by position ("byIndex") or by value
// text ("byValue"), kept minimal after every write.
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

namespace plv_pptx_ui_model::menus::axis_label_style {

// One tick of an axis: its value text as the element id writes it, and its
// position.
struct Tick {
  std::string text;
  std::uint64_t index = 0;
};

enum class Kind { Single, Several, Axis };

struct Scope {
  std::string axis;
  Kind kind = Kind::Single;
  std::vector<Tick> ticks;
};

// "axisLabel-{axis}-{index}-{text}"; the text may hold "-" and may be empty.
std::optional<std::pair<std::string, Tick>> parse_key(std::string_view id);

// Only the number of `ticks` counts.
std::optional<Scope> scope_of(std::span<const std::string> ids, std::span<const Tick> ticks);

// True: overrides are keyed by value text ("byValue").
bool uses_value_key_in(const plv_json::Value& document, std::string_view axis);

std::optional<std::string> normalize(std::string_view key, const plv_json::Value* value);

std::optional<plv_json::Value> apply(const plv_json::Value& document, std::string_view axis,
                                     std::string_view key, const plv_json::Value& value, Kind kind,
                                     std::span<const Tick> keys, std::span<const Tick> ticks);

// `scene_ticks` are the tick labels the chart's scene shows, with their axis.
std::optional<commands::Command> command(const plv_json::Value& document, std::string_view key,
                                         const plv_json::Value& value,
                                         std::span<const std::string> selected,
                                         std::span<const std::pair<std::string, Tick>> scene_ticks);

}  // namespace plv_pptx_ui_model::menus::axis_label_style
