/*
 * Builds the menus for the legend as a whole, for the text of one legend entry and for a series
 * label. In the settings read here, an entry is hidden only if its stored value is exactly false.
 * The series label menu alone looks at the selection, counting the shown labels once two or more
 * are selected.
 */
#include "menus/builders/terms.h"
#include "plv_pptx_ui_model/menus/builders.h"
#include "menus/reading.h"
#include "plv_base/utf8.h"

namespace plv_pptx_ui_model::menus::builders {

using plv_json::Value;
using namespace terms;

Items legend(const Context& c) {
  Items out;
  out.push_back(truthy(c.at("legend.visible")) ? item("Hide legend", "hideLegend") : item("Show legend", "showLegend"));
  // One hidden entry is enough to offer the row that shows them all. The flag in the facts settles
  // it at once; otherwise the stored visibility values are searched.
  bool hidden_item = c.facts.legend_item_hidden;
  if (!hidden_item) {
    const Value* items = c.at("legend.itemVisibility");
    if (items && items->is_object())
      for (const auto& [key, v] : items->items()) {
        (void)key;
        hidden_item = hidden_item || exactly_false(&v);
      }
  }
  if (hidden_item) out.push_back(item("Show all legend items", "showAll"));
  for (auto& i : direct_label_items(c)) out.push_back(std::move(i));
  if (c.facts.sized_points)
    out.push_back(truthy(c.at("sizeKey.visible")) ? item("Hide size key", "hideSizeKey")
                                                  : item("Show size key", "showSizeKey"));
  return out;
}

Items legend_text(const Context& c) {
  if (!c.target.in_legend) return {};
  const std::string raw = c.target.ancestors.legend_index.value_or("");
  std::string key = raw;
  // The index is brought to plain decimal form so that " 2 " finds the entry stored under "2".
  // Text that does not parse is looked up unchanged.
  if (const auto n = reading::parse_signed(plv_base::utf8::trim_white_space(raw))) key = std::to_string(*n);
  const Value* items = c.at("legend.itemVisibility");
  const bool hidden = items && items->is_object() && exactly_false(plv_json::find(*items, key));
  return {hidden ? item("Show in legend", "showLegend") : item("Hide from legend", "hideLegend")};
}

Items series_label(const Context& c) {
  const auto key = c.target.attr("data-series-index");
  if (!key || key->empty()) return {};
  const auto entries = selected(c, {"seriesLabel"}, {"seriesIndex"});
  const Value* labels = c.at("seriesLabels");
  if (entries.size() < 2) {
    const bool hidden = exactly_false(state::index(state::index(state::index(labels, "overrides"), *key), "visible"));
    return {hidden ? item("Show label", "showAxisLabel") : item("Hide label", "hideAxisLabel")};
  }
  std::size_t shown = 0;
  const Value* overrides = labels && labels->is_object() ? plv_json::find(*labels, "overrides") : nullptr;
  for (const Value* e : entries) {
    const std::string t = entry_text(*e, "seriesIndex");
    const Value* entry = nullptr;
    // Overrides can be an array or an object. A position at or past the end of the array, like a
    // missing key, means no override, and the label counts as shown.
    if (overrides && overrides->is_array()) {
      if (const auto i = plain_index(t); i && *i < overrides->size()) entry = &(*overrides)[static_cast<std::size_t>(*i)];
    } else if (overrides && overrides->is_object()) {
      entry = plv_json::find(*overrides, t);
    }
    const bool hidden = entry && entry->is_object() && exactly_false(plv_json::find(*entry, "visible"));
    shown += hidden ? 0 : 1;
  }
  return {majority_shown(shown, entries.size()) ? item("Hide series labels", "hideAxisLabel")
                                                : item("Show series labels", "showAxisLabel")};
}

}  // namespace plv_pptx_ui_model::menus::builders
