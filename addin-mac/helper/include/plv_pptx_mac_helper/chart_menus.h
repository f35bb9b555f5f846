// The chart's context menu and element toolbar as lines for the bridge:
// "Q" lines for menu rows, "R" and "B" lines for toolbar rows and buttons,
// and what a chosen row or pressed button runs. The rows themselves come
// from the menu and toolbar model behind `MenuModel`.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui/menu_model/toolbar.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

namespace plv_pptx_mac_helper::chart {

namespace toolbar_actions = plv_pptx_ui_model::menus::toolbar_actions;

// One row of a context menu: its JSON row and the command it runs, if any.
struct MenuEntry {
  plv_json::Value row;
  std::optional<plv_pptx_ui_model::commands::Command> command;
};

// The toolbar of a selection: its rows and the inputs a press needs.
using ToolbarInputs = plv_pptx_ui::menu_model::ToolbarInputs;
struct ToolbarBuilt {
  std::vector<toolbar_actions::Row> rows;
  ToolbarInputs inputs;
};

// The menu and toolbar model. The model in place builds context menus from
// the chart's scene (rows without a command greyed), toolbars from the
// element toolbar's description, and a press's command from the toolbar
// rows' press dispatcher.
class MenuModel {
 public:
  virtual ~MenuModel() = default;
  // The menu entries, or the model's error text.
  virtual std::variant<std::vector<MenuEntry>, std::string> menu_for_all_at(
      const plv_json::Value& document, const plv_pptx_scene::Scene& scene,
      const std::optional<std::string>& key, const std::vector<std::string>& element_ids,
      const plv_json::Value& extra) = 0;
  virtual ToolbarBuilt toolbar_for_all(const plv_json::Value& document,
                                       const plv_pptx_scene::Scene& scene,
                                       const std::optional<std::string>& key,
                                       const std::vector<std::string>& selected_ids) = 0;
  // The command of a press, with the inputs viewed with the current document.
  virtual std::optional<plv_pptx_ui_model::commands::Command> command(
      const toolbar_actions::Button& button, std::optional<std::size_t> choice,
      const std::optional<std::string>& text, const plv_pptx_ui::menu_model::ToolbarView& view) = 0;
  // A typed or picked colour in its normal form, or none.
  virtual std::optional<std::string> normalize_colour(std::string_view text) = 0;
  // The colour as a value in the form of the button's existing options.
  virtual plv_json::Value in_form_of(const std::vector<toolbar_actions::Option>& options,
                                     const std::string& colour) = 0;
};
// The model the sessions use; `use_menu_model` replaces it (null: the
// model in place), for tests.
MenuModel& menu_model();
void use_menu_model(MenuModel* model);

// The stored toolbar of a session.
struct ToolbarState {
  std::optional<std::string> key;
  std::vector<std::string> extra_ids;
  std::vector<toolbar_actions::Row> rows;
  ToolbarInputs inputs;
};

// Value, kind and options of a button's action as its line gives them.
struct ActFields {
  std::string value;
  std::string kind;
  std::string options;
};
ActFields act_fields(const toolbar_actions::Act& act);

// "Q\t{index}\t{kind}\t{enabled}\t{checked}\t{label}\n" of a menu row.
std::string menu_line(std::size_t index, const plv_json::Value& row);
// The toolbar lines of rows, depth first, "> " once per nesting level.
void emit_toolbar(std::string& out, const std::vector<toolbar_actions::Row>& rows, int depth = 0);
// Every button id, depth first.
std::vector<std::string> toolbar_ids(const std::vector<toolbar_actions::Row>& rows);
// The first button with the id: a row's buttons before a panel's rows.
const toolbar_actions::Button* find_button(const std::vector<toolbar_actions::Row>& rows,
                                           std::string_view id);

}  // namespace plv_pptx_mac_helper::chart
