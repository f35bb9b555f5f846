// The element toolbar request: the selection with ids that moved on put
// back on drawn elements, the target (the legend's own when the legend is
// selected), the inputs a press needs, and the rows of the toolbar's
// description.
#include "plv_pptx_ui/menu_model/toolbar.h"

#include <algorithm>
#include <atomic>
#include <charconv>

#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_ui/menu_model/facts.h"
#include "plv_pptx_ui/menu_model/labels.h"
#include "plv_pptx_ui/menu_model/laid.h"
#include "plv_pptx_ui/menu_model/selection.h"
#include "plv_pptx_ui/menu_model/target.h"
#include "plv_pptx_ui/overlay/geom/hit.h"
#include "plv_pptx_ui/series_labels.h"
#include "plv_pptx_ui/set_colours.h"
#include "plv_pptx_ui/toolbar_geom.h"
#include "plv_pptx_ui_model/menus/toolbar.h"

namespace plv_pptx_ui::menu_model {

using plv_json::Value;
namespace menus = plv_pptx_ui_model::menus;

namespace {

std::atomic<const RowParts*> g_parts{nullptr};

// The toolbar rows' own direct label rows and press dispatcher, unless a
// test put others in their place.
const RowParts& parts() {
  static const RowParts kInPlace{&toolbar_actions::direct_label_rows, &toolbar_actions::command};
  const RowParts* p = g_parts.load(std::memory_order_acquire);
  return p ? *p : kInPlace;
}

// The registered source's restyler, in the plain-function form the view
// carries.
std::optional<Value> restyle_with_source(const Value& document, const Value& style) {
  const set_colours::Source* s = set_colours::source();
  if (!s || !s->restyle) return std::nullopt;
  return s->restyle(document, style);
}

// An id that is drawn stays; one that is not stands for the nearest drawn
// member of its family, when there is one.
std::string drawn_or_nearest(const plv_pptx_scene::Scene& scene, const std::string& id) {
  if (find_element(scene, id)) return id;
  return overlay_geom::nearest_drawn(scene.elements, id).value_or(id);
}

// The legend's own toolbar target, for a selection that holds the legend.
menus::Target legend_target() {
  menus::Target t;
  t.tag = "rect";
  t.classes = {"selectable", "selectable-legend-main", "contextMenu", "contextMenu-legend-main",
               "movable"};
  return t;
}

const std::string* key_text_of(const Value& description) {
  const Value* key = description.is_object() ? plv_json::find(description, "key") : nullptr;
  return key && key->is_string() ? &key->get_ref<const std::string&>() : nullptr;
}

// A label index: decimal digits with an optional leading "+", else 0.
std::uint64_t label_index(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return text.empty() || ec != std::errc() || end != text.data() + text.size() ? 0 : n;
}

std::optional<SecondaryScales> secondary_scales(const Value& document) {
  const auto layout = laid(document);
  if (!layout) return std::nullopt;
  const auto secondary = plv_pptx_engine::bar::secondary_values(layout->chart);
  if (!secondary) return std::nullopt;
  return SecondaryScales{layout->values.min, layout->values.max, secondary->min, secondary->max};
}

}  // namespace

void use_row_parts(const RowParts* p) { g_parts.store(p, std::memory_order_release); }

std::optional<plv_pptx_ui_model::commands::Command> press_command(
    const toolbar_actions::Button& button, std::optional<std::size_t> choice,
    const std::optional<std::string>& text, const ToolbarView& view) {
  const RowParts& p = parts();
  return p.command ? p.command(button, choice, text, view) : std::nullopt;
}

ToolbarView ToolbarInputs::view(const Value& document) const {
  ToolbarView v;
  v.secondary_scales = secondary_scales;
  v.document = &document;
  v.keys = keys;
  v.palette = palette;
  v.tick_labels = tick_labels;
  v.gridlines = gridlines;
  v.colours = colours;
  v.column_count = column_count;
  v.series_count = series_count;
  v.drawn_series = drawn_series;
  if (set_colours::source()) v.source = &restyle_with_source;
  return v;
}

std::vector<std::string> drawn_gridlines(const Value& document,
                                         const plv_pptx_scene::Scene& scene) {
  std::vector<std::string> out;
  for (const auto& e : scene.elements) {
    // Only gridline elements describe themselves with "gridLine-" keys;
    // asking the others would look each one up in the scene again.
    if (e.kind != plv_pptx_scene::ElementKind::Gridline) continue;
    for (const Value& d : selection_for(document, scene, e.id)) {
      const std::string* key = key_text_of(d);
      if (key && key->starts_with("gridLine-")) out.push_back(*key);
    }
  }
  return out;
}

ToolbarAnswer toolbar_for_all(const Value& document, const plv_pptx_scene::Scene& scene,
                              const std::optional<std::string>& hit_id,
                              const std::vector<std::string>& selected_ids) {
  // 1. and 2. Ids that are no longer drawn.
  std::optional<std::string> hit = hit_id;
  if (hit) hit = drawn_or_nearest(scene, *hit);
  std::vector<std::string> selected;
  selected.reserve(selected_ids.size());
  for (const auto& id : selected_ids) selected.push_back(drawn_or_nearest(scene, id));

  ToolbarAnswer answer;
  // 3. Direct series labels have their own rows.
  if (hit && series_labels::series_of(*hit)) {
    std::vector<std::uint32_t> series;
    for (const auto& id : selected)
      if (auto n = series_labels::series_of(id)) series.push_back(*n);
    if (series.empty()) series.push_back(*series_labels::series_of(*hit));
    if (const auto build = parts().direct_label_rows) answer.rows = build(document, series);
    answer.inputs.keys = selected;
    return answer;
  }

  // 4. to 6. Selection, target and facts.
  const std::vector<Value> selection = selection_for_all(document, scene, hit, selected);
  const bool has_legend = std::any_of(selection.begin(), selection.end(), [](const Value& d) {
    return key_text_of(d) && *key_text_of(d) == "legend";
  });
  const bool has_size_key = std::any_of(selection.begin(), selection.end(), [](const Value& d) {
    return key_text_of(d) && *key_text_of(d) == "sizeKey";
  });
  if (!has_legend && has_size_key) hit = "sizeKeyCircle-0";
  const menus::Target target = has_legend ? legend_target() : target_for(document, scene, hit);
  const menus::SceneFacts facts = facts_for(document, scene);

  // 7. The inputs.
  ToolbarInputs& in = answer.inputs;
  for (const Value& d : selection)
    if (const std::string* key = key_text_of(d)) in.keys.push_back(*key);
  in.palette = toolbar_geom::standard_palette();
  for (const auto& e : scene.elements) {
    if (!e.visible || e.kind != plv_pptx_scene::ElementKind::TickLabel) continue;
    const auto attrs = label_attrs(document, e);
    auto attr = [&](const char* name) {
      const auto it = attrs.find(name);
      return it == attrs.end() ? std::string() : it->second;
    };
    in.tick_labels.push_back(
        {attr("data-axis-position"),
         menus::axis_label_style::Tick{attr("data-value-original"),
                                       label_index(attr("data-label-index"))}});
  }
  in.gridlines = drawn_gridlines(document, scene);
  in.secondary_scales = secondary_scales(document);
  in.colours = set_colours::offered();
  in.column_count = facts.column_count;
  in.series_count = facts.series_count;
  if (const Value* type = document.is_object() ? plv_json::find(document, "chartType") : nullptr;
      type && type->is_string() &&
      (type->get_ref<const std::string&>() == "scatter" || type->get_ref<const std::string&>() == "bubble"))
    in.drawn_series = plv_pptx_engine::model::Scatter::load(document).series;

  // 8. The rows of the toolbar's description.
  const auto description = menus::toolbar::toolbar({document, target, selection, facts}, false);
  if (const auto* value = std::get_if<Value>(&description))
    answer.rows = toolbar_actions::rows(*value, in.view(document));
  return answer;
}

}  // namespace plv_pptx_ui::menu_model
