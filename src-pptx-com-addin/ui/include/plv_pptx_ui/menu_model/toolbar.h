// The floating element toolbar of the selected chart parts: its rows of
// buttons and what a press on one of them needs besides the document, kept
// by the chart session between the toolbar request and the press.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/quick_style.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"
#include "plv_pptx_ui_model/menus/toolbar_inputs.h"

namespace plv_pptx_ui::menu_model {

namespace toolbar_actions = plv_pptx_ui_model::menus::toolbar_actions;
using plv_pptx_ui_model::menus::SecondaryScales;
// The borrowed form the toolbar rows and a press read.
using ToolbarView = plv_pptx_ui_model::menus::ToolbarInputsView;

struct ToolbarInputs {
  // The laid-out chart's primary value range and its secondary axis's, when
  // the chart has a secondary value axis.
  std::optional<SecondaryScales> secondary_scales;
  std::vector<std::string> keys;     // selection keys, in selection order
  std::vector<std::string> palette;  // the standard swatch colours
  // Per visible tick label in scene order: its axis side, its original
  // value text and its label index.
  std::vector<std::pair<std::string, plv_pptx_ui_model::menus::axis_label_style::Tick>> tick_labels;
  std::vector<std::string> gridlines;  // `drawn_gridlines`
  std::vector<plv_pptx_ui_model::menus::quick_style::ColourSet> colours;
  std::uint64_t column_count = 0;
  std::uint64_t series_count = 0;
  std::vector<std::string> drawn_series;  // a scatter or bubble chart's point groups

  // Borrows the inputs and the document, with the registered colour-set
  // restyler when there is one.
  ToolbarView view(const plv_json::Value& document) const;
};

struct ToolbarAnswer {
  std::vector<toolbar_actions::Row> rows;
  ToolbarInputs inputs;
};

// The toolbar of the element `hit` with the selected elements; ids that are
// no longer drawn stand for the nearest drawn element of their family.
ToolbarAnswer toolbar_for_all(const plv_json::Value& document, const plv_pptx_scene::Scene& scene,
                              const std::optional<std::string>& hit,
                              const std::vector<std::string>& selected);

// Every "gridLine-" selection key of the scene's elements, in scene order,
// repeats kept.
std::vector<std::string> drawn_gridlines(const plv_json::Value& document,
                                         const plv_pptx_scene::Scene& scene);

// The parts of the toolbar rows reached through this seam: the direct
// series labels' rows and the press's command. The parts in place are
// `toolbar_actions::direct_label_rows` and `toolbar_actions::command`; a
// test may put others in their place. Unset parts answer none.
struct RowParts {
  std::vector<toolbar_actions::Row> (*direct_label_rows)(
      const plv_json::Value& document, const std::vector<std::uint32_t>& series) = nullptr;
  std::optional<plv_pptx_ui_model::commands::Command> (*command)(
      const toolbar_actions::Button& button, std::optional<std::size_t> choice,
      const std::optional<std::string>& text, const ToolbarView& view) = nullptr;
};
void use_row_parts(const RowParts* parts);  // null: the parts in place

// The command of a press on one of the toolbar's buttons, or none.
std::optional<plv_pptx_ui_model::commands::Command> press_command(
    const toolbar_actions::Button& button, std::optional<std::size_t> choice,
    const std::optional<std::string>& text, const ToolbarView& view);

}  // namespace plv_pptx_ui::menu_model
