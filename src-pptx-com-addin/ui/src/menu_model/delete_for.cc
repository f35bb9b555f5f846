// The Delete key over selected chart parts: the selection's keys with the
// delete names of the selected elements themselves, the scene facts the
// delete rules read, and the command.
#include "plv_pptx_ui/menu_model/delete_for.h"

#include <algorithm>

#include "plv_pptx_engine/pie/layout.h"
#include "plv_pptx_ui/menu_model/facts.h"
#include "plv_pptx_ui/menu_model/laid.h"
#include "plv_pptx_ui/menu_model/selection.h"
#include "plv_pptx_ui/menu_model/toolbar.h"
#include "plv_pptx_ui/series_labels.h"

namespace plv_pptx_ui::menu_model {
namespace {

using plv_json::Value;

std::string text_at(const Value& document, const char* key) {
  const Value* v = document.is_object() ? plv_json::find(document, key) : nullptr;
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

}  // namespace

std::vector<std::string> delete_keys(const Value& document, const plv_pptx_scene::Scene& scene,
                                     const std::vector<std::string>& ids,
                                     const std::vector<std::string>& extra) {
  std::vector<std::string> keys;
  auto add = [&](const std::string& key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  };
  for (const Value& d : selection_for_all(document, scene, std::nullopt, ids)) {
    const Value* key = d.is_object() ? plv_json::find(d, "key") : nullptr;
    if (key && key->is_string()) add(key->get_ref<const std::string&>());
  }
  for (const auto& k : extra) add(k);
  // Arrows, their label parts and free texts are removed by the names the
  // delete rules know them by, which their selection keys are not.
  for (const auto& id : ids)
    if (auto key = plv_pptx_ui_model::delete_action::engine_delete_key(document, id)) add(*key);
  return keys;
}

plv_pptx_ui_model::delete_action::DeleteFacts delete_facts(const Value& document,
                                                           const plv_pptx_scene::Scene& scene) {
  plv_pptx_ui_model::delete_action::DeleteFacts facts;
  facts.gridline_keys = drawn_gridlines(document, scene);
  if (text_at(document, "chartType") == "combo") {
    const std::uint64_t series = facts_for(document, scene).series_count;
    for (std::uint64_t i = 0; i < series; ++i)
      if (combo_line(document, i)) facts.combo_line_series.push_back(static_cast<std::uint32_t>(i));
  }
  std::vector<std::string> ids;
  ids.reserve(scene.elements.size());
  for (const auto& e : scene.elements) ids.push_back(e.id);
  facts.pie_outside_slices = plv_pptx_engine::pie::outside_values(document, ids);
  facts.is_scatter = is_xy(document);
  return facts;
}

std::optional<plv_pptx_ui_model::commands::Command> delete_for(
    const Value& document, const plv_pptx_scene::Scene& scene, const std::vector<std::string>& ids,
    const std::vector<std::string>& extra) {
  // Direct series labels have their own rule: the labels that stay drawn
  // decide whether the legend comes back. Anything else selected with them
  // stays.
  std::vector<std::uint32_t> selected;
  for (const auto& id : ids) {
    if (auto n = series_labels::series_of(id)) selected.push_back(*n);
  }
  if (!selected.empty()) {
    std::vector<std::uint32_t> drawn;
    for (const auto& e : scene.elements) {
      if (!e.visible || !e.id.starts_with("directLabel-")) continue;
      if (auto n = series_labels::series_of(e.id)) drawn.push_back(*n);
    }
    return series_labels::delete_labels(document, selected, drawn);
  }
  const std::vector<std::string> keys = delete_keys(document, scene, ids, extra);
  if (keys.empty()) return std::nullopt;
  return plv_pptx_ui_model::delete_action::delete_action(document, keys,
                                                         delete_facts(document, scene));
}

}  // namespace plv_pptx_ui::menu_model
