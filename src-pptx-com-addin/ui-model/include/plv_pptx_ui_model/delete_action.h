// The Delete key over selected chart elements: one command that hides them
// (visibility switches, per-index overrides) or removes what the user added.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_ui_model::delete_action {

// What the caller knows of the chart's scene.
struct DeleteFacts {
  std::vector<std::string> gridline_keys;
  std::vector<std::uint32_t> combo_line_series;
  std::vector<std::uint32_t> pie_outside_slices;
  bool is_scatter = false;
};

std::optional<commands::Command> delete_action(const plv_json::Value& doc, const std::vector<std::string>& keys,
                                               const DeleteFacts& facts);
// The key by which the Delete action knows a scene element, or nothing.
std::optional<std::string> engine_delete_key(const plv_json::Value& doc, std::string_view scene_id);
// Sets "visible" false at the end of the member chain, creating objects on the
// way.
void hide_at(plv_json::Value& target, const std::vector<std::string>& names);

}  // namespace plv_pptx_ui_model::delete_action
