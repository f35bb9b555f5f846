// The context menu at a point of a chart: what was hit, what is selected,
// the facts of the drawn chart, the route, and the rows with the commands
// behind them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/routing.h"

namespace plv_pptx_ui::menu_model {

// One menu row: its JSON row ("ported" or "header" marked) and the command
// choosing it runs, if any.
struct Entry {
  std::optional<plv_pptx_ui_model::commands::Command> command;
  plv_json::Value item;
};

struct MenuAnswer {
  std::vector<Entry> entries;
  // "no_items", or "engine_error: " and the builder's message.
  std::optional<std::string> error;
  std::optional<std::string_view> menu;  // the built menu's name
  std::optional<plv_pptx_ui_model::menus::routing::MenuRoute> route;
};

// The menu for the element `hit` (none: the chart background) with the
// selected elements; `pointer` in the scene's coordinates, where it was
// opened. Rows without a command are greyed out.
MenuAnswer menu_for_all_at(const plv_json::Value& document, const plv_pptx_scene::Scene& scene,
                           const std::optional<std::string>& hit, const std::vector<std::string>& selected,
                           std::uint32_t menu, std::optional<std::pair<double, double>> pointer);

}  // namespace plv_pptx_ui::menu_model
