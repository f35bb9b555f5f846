// Input: a JSON object {"description", "document", "keys"} (any of them
// missing or of another type), as a toolbar request could bring them. Builds
// the rows of the description with that document and selection; every pick
// list's current choice is one of its options, and every button of the
// rows, nested panels included, is pressed with each of its first options
// and with a text, run on the document when it gives a command.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

namespace {

using plv_json::Value;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;

void press_all(const std::vector<ta::Row>& rows,
               const plv_pptx_ui_model::menus::ToolbarInputsView& view, std::size_t& budget) {
  for (const ta::Row& row : rows)
    for (const ta::Button& b : row.buttons) {
      if (budget == 0) return;
      --budget;
      if (const auto* choose = b.act.get<ta::Act::Choose>()) {
        if (choose->current && *choose->current >= choose->options.size()) __builtin_trap();
        if (const auto range = ta::slider(b); range && range->second + 1 != choose->options.size())
          __builtin_trap();
      }
      if (const auto* panel = b.act.get<ta::Act::Table>()) {
        if (panel->row_texts.size() != panel->rows.size()) __builtin_trap();
        press_all(panel->rows, view, budget);
      }
      std::vector<plv_pptx_ui_model::commands::Command> made;
      for (std::size_t i = 0; i < 3; ++i)
        if (auto c = ta::command(b, i, std::nullopt, view)) made.push_back(std::move(*c));
      if (auto c = ta::command(b, std::nullopt, std::nullopt, view)) made.push_back(std::move(*c));
      if (auto c = ta::command(b, std::nullopt, std::string("0.0%"), view))
        made.push_back(std::move(*c));
      for (auto& c : made) {
        Value doc = view.doc();
        plv_pptx_ui_model::commands::Host host;
        c.execute(doc, host);
      }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plv_json::Limits limits;
  limits.max_bytes = 1 << 16;
  limits.max_depth = 48;
  const Value input = plv_json::parse_or(
      std::string_view(reinterpret_cast<const char*>(data), size), Value::object(), limits);
  const Value* description = input.is_object() ? plv_json::find(input, "description") : nullptr;
  const Value* document = input.is_object() ? plv_json::find(input, "document") : nullptr;
  const Value* keys = input.is_object() ? plv_json::find(input, "keys") : nullptr;
  const Value doc = document ? *document : Value::object();
  std::vector<std::string> selected;
  if (keys && keys->is_array())
    for (const Value& k : *keys)
      if (k.is_string() && selected.size() < 64) selected.push_back(k.get<std::string>());
  const std::vector<std::string> palette = {"#000000", "#FFFFFF", "#1E90FF", "#8B0000"};
  plv_pptx_ui_model::menus::ToolbarInputsView view;
  view.document = &doc;
  view.keys = selected;
  view.palette = palette;
  view.column_count = size % 7;
  view.series_count = size % 5;
  view.secondary_scales =
      plv_pptx_ui_model::menus::SecondaryScales{0, size % 3 ? 100.0 : 0.0, 0, 10};
  const auto rows = ta::rows(description ? *description : input, view);
  std::size_t budget = 200;
  press_all(rows, view, budget);
  return 0;
}
