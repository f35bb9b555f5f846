#include "plv_pptx_ui/menu_model/menu.h"

#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/menu_model/facts.h"
#include "plv_pptx_ui/menu_model/selection.h"
#include "plv_pptx_ui/menu_model/target.h"
#include "plv_pptx_ui/platform.h"
#include "plv_pptx_ui/series_labels.h"
#include "plv_pptx_ui_model/menus/actions.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "plv_pptx_ui_model/menus/native.h"
#include "plv_pptx_ui_model/menus/routing.h"

namespace plv_pptx_ui::menu_model {

using plv_json::Value;
using plv_pptx_ui_model::commands::Command;
namespace menus = plv_pptx_ui_model::menus;
using menus::native::MenuItem;

namespace {

// A direct series label's fixed menu: the legend back, and the labels'
// own positions reset when some were placed by hand.
MenuAnswer series_label_menu(const Value& document, std::uint32_t menu) {
  std::vector<std::pair<std::string, Command>> pairs;
  pairs.emplace_back("Show legend", menus::actions::direct_labels_visible(false));
  if (auto reset = series_labels::reset_positions(document))
    pairs.emplace_back("Reset series label positions", std::move(*reset));
  std::vector<MenuItem> items;
  for (const auto& [label, command] : pairs) items.push_back(MenuItem::label(label, "showLegend"));
  std::vector<Value> rows = menus::native::serialize_menu_items(items, menu);
  MenuAnswer answer;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i]["ported"] = Value(true);
    answer.entries.push_back(Entry{std::move(pairs[i].second), std::move(rows[i])});
  }
  answer.menu = "directLabel";
  return answer;
}

// The regions an add-region row would create where the menu was opened.
void pending_regions(const Value& document, std::optional<std::pair<double, double>> pointer,
                     menus::SceneFacts& facts) {
  if (!pointer) return;
  const auto layout = platform::solved(document);
  if (!layout) return;
  const auto axes = plv_pptx_engine::shaded_regions::RegionAxes::of(*layout);
  if (!axes) return;
  for (const char* kind : {"categories", "values", "area"}) {
    if (auto region = plv_pptx_engine::shaded_regions::RegionAxes::region_at(
            *axes, kind, pointer->first, pointer->second))
      facts.pending_regions[kind] = plv_pptx_engine::shaded_regions::ShadedRegion::to_json(*region);
  }
}

bool is_separator(const Value& row) {
  const Value* kind = plv_json::find(row, "kind");
  return kind && kind->is_string() && kind->get_ref<const std::string&>() == "separator";
}

// The element whose menu a label of an annotation opens: a text part of an
// arrow's label, or a level line's label, has no menu of its own, so a right
// click on it opens its arrow's or its level line's, as a click on the line
// does. Nothing for any other element, or when the line is not drawn.
std::optional<std::string> menu_owner(const plv_pptx_scene::Scene& scene, const std::string& hit) {
  const plv_pptx_scene::Element* e = find_element(scene, hit);
  if (!e || e->kind != plv_pptx_scene::ElementKind::Annotation) return std::nullopt;
  std::string owner;
  constexpr std::string_view kLevelLabel = "hll-label-";
  if (const auto part = arrow_label_part(*e)) {
    owner = "annotation-" + part->first + "-line";
  } else if (e->key && e->key->size() > kLevelLabel.size() && e->key->starts_with(kLevelLabel)) {
    owner = "annotation-hll-line-" + e->key->substr(kLevelLabel.size()) + "-line";
  } else {
    return std::nullopt;
  }
  if (!find_element(scene, owner)) return std::nullopt;
  return owner;
}

}  // namespace

MenuAnswer menu_for_all_at(const Value& document, const plv_pptx_scene::Scene& scene,
                           const std::optional<std::string>& hit,
                           const std::vector<std::string>& selected, std::uint32_t menu,
                           std::optional<std::pair<double, double>> pointer) {
  if (hit && series_labels::series_of(*hit)) return series_label_menu(document, menu);
  if (hit && !menus::routing::menu_route(target_for(document, scene, hit))) {
    if (auto owner = menu_owner(scene, *hit))
      return menu_for_all_at(document, scene, owner, selected, menu, pointer);
  }
  const menus::Target target = target_for(document, scene, hit);
  const std::vector<Value> selection = selection_for_all(document, scene, hit, selected);
  menus::SceneFacts facts = facts_for(document, scene);
  pending_regions(document, pointer, facts);
  MenuAnswer answer;
  answer.route = menus::routing::menu_route(target);
  const menus::Context context{document, target, selection, facts};
  menus::builders::MenuResult built = menus::builders::build_menu(context);
  if (std::holds_alternative<std::monostate>(built)) {
    answer.error = "no_items";
    return answer;
  }
  if (const auto* error = std::get_if<menus::builders::MenuError>(&built)) {
    answer.error = "engine_error: " + error->message;
    return answer;
  }
  auto& menu_built = std::get<menus::builders::BuiltMenu>(built);
  std::vector<Value> rows = menus::native::serialize_menu_items(menu_built.items, menu);
  std::size_t next = 0;
  for (Value& row : rows) {
    if (is_separator(row)) {
      answer.entries.push_back(Entry{std::nullopt, std::move(row)});
      continue;
    }
    const MenuItem* paired = nullptr;
    while (next < menu_built.items.size() && menu_built.items[next].is_separator()) ++next;
    if (next < menu_built.items.size()) paired = &menu_built.items[next++];
    // A row runs a command when it is enabled and an action answers its
    // label or its action id; any other row is shown greyed.
    std::optional<Command> command;
    const Value* enabled = plv_json::find(row, "enabled");
    const auto* item = paired ? paired->item() : nullptr;
    if (answer.route && enabled && enabled->is_boolean() && enabled->get<bool>() && item &&
        item->icon_name) {
      const Value* label = plv_json::find(row, "label");
      const std::string text =
          label && label->is_string() ? label->get_ref<const std::string&>() : std::string();
      command = menus::actions::label_command(context, text);
      if (!command) command = menus::actions::command_for(context, *answer.route, *item->icon_name);
    }
    if (paired && paired->heading_of()) {
      row["header"] = Value(true);
    } else {
      row["ported"] = Value(command.has_value());
      if (!command) row["enabled"] = Value(false);
    }
    answer.entries.push_back(Entry{std::move(command), std::move(row)});
  }
  answer.menu = menu_built.name;
  return answer;
}

}  // namespace plv_pptx_ui::menu_model
