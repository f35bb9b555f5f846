// Colour and stroke of an axis's gridlines: the whole axis in its
// "gridlines" object, some gridlines as overrides keyed by tick value, never
// an override that repeats the axis's own style.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_ui_model::menus::gridline_style {

enum class Kind { Single, Axis, Several };

struct Scope {
  std::string axis;
  Kind kind = Kind::Single;
  std::vector<std::string> tick_keys;
};

// Selected ids "gridLine-{axis}-{value}" of one axis; `scene` holds every
// gridline key of the chart's scene.
std::optional<Scope> scope_of(std::span<const std::string> selected,
                              std::span<const std::string> scene);

using Pairs = std::vector<std::pair<std::string, plv_json::Value>>;

std::optional<commands::Command> command(const plv_json::Value& document,
                                         std::span<const std::string> selected,
                                         std::span<const std::string> scene, const Pairs& pairs);

}  // namespace plv_pptx_ui_model::menus::gridline_style
