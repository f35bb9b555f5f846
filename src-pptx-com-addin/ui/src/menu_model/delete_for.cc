// The Delete key over selected chart parts: scene elements named by the keys
// the delete rules know, the scene facts those rules read, and the command.
#include <algorithm>

#include "plv_pptx_engine/pie/layout.h"
#include "plv_pptx_ui/menu_model/delete_for.h"
#include "plv_pptx_ui/menu_model/labels.h"
#include "plv_pptx_ui/menu_model/selection.h"
#include "plv_pptx_ui/series_labels.h"

namespace plv_pptx_ui::menu_model {
namespace {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

std::string text_at(const Value& document, const char* key) {
  const Value* v = document.is_object() ? plv_json::find(document, key) : nullptr;
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// The key the delete rules know an element by: its selection key, except
// where naming it needs the laid-out chart (tick labels, scatter points) and
// for texts, which the rules name by their own ids.
std::optional<std::string> named(const Value& document, const plv_pptx_scene::Scene& scene, const Element& e) {
  switch (e.kind) {
    case ElementKind::TickLabel:
      return std::nullopt;
    case ElementKind::AxisTitle:
    case ElementKind::Title:
    case ElementKind::Subtitle:
    case ElementKind::Footnote:
    case ElementKind::TextBox:
      return plv_pptx_ui_model::delete_action::engine_delete_key(document, e.id);
    case ElementKind::Point: {
      const std::string type = text_at(document, "chartType");
      if (type == "scatter" || type == "bubble") return std::nullopt;
      break;
    }
    default:
      break;
  }
  for (const Value& d : selection_for(document, scene, e.id)) {
    const Value* key = plv_json::find(d, "key");
    if (key && key->is_string()) return key->get<std::string>();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> selection_key(const Value& document, const plv_pptx_scene::Scene& scene,
                                         const std::string& id) {
  if (const Element* e = find_element(scene, id)) {
    if (auto key = named(document, scene, *e)) return key;
  }
  // What the delete rules know by the element's own name (centre labels,
  // regions and level lines named by their delete keys).
  return plv_pptx_ui_model::delete_action::engine_delete_key(document, id);
}

plv_pptx_ui_model::delete_action::DeleteFacts delete_facts(const Value& document,
                                                           const plv_pptx_scene::Scene& scene) {
  plv_pptx_ui_model::delete_action::DeleteFacts facts;
  const std::string type = text_at(document, "chartType");
  facts.is_scatter = type == "scatter" || type == "bubble";
  std::vector<std::string> visible;
  for (const auto& e : scene.elements) {
    if (e.kind == ElementKind::Gridline)
      facts.gridline_keys.push_back(named(document, scene, e).value_or(""));
    if (type == "combo" && e.visible && e.kind == ElementKind::Line && e.id.starts_with("line-") &&
        e.series &&
        std::find(facts.combo_line_series.begin(), facts.combo_line_series.end(), *e.series) ==
            facts.combo_line_series.end()) {
      facts.combo_line_series.push_back(*e.series);
    }
    if (e.visible) visible.push_back(e.id);
  }
  if (type == "pie" || type == "donut")
    facts.pie_outside_slices = plv_pptx_engine::pie::outside_values(document, visible);
  return facts;
}

std::optional<plv_pptx_ui_model::commands::Command> delete_for(
    const Value& document, const plv_pptx_scene::Scene& scene, const std::vector<std::string>& ids,
    const std::vector<std::string>& extra) {
  // Direct series labels have their own rule: the labels that stay drawn
  // decide whether the legend comes back.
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
  std::vector<std::string> keys;
  auto add = [&](std::string key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  };
  for (const auto& id : ids) {
    if (auto key = selection_key(document, scene, id)) add(std::move(*key));
  }
  for (const auto& k : extra) add(k);
  if (keys.empty()) return std::nullopt;
  return plv_pptx_ui_model::delete_action::delete_action(document, keys,
                                                         delete_facts(document, scene));
}

}  // namespace plv_pptx_ui::menu_model
