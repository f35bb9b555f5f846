#include <string_view>

#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;

std::vector<std::string> data_label_part_ids(const Value& doc, bool has_cell_text) {
  std::vector<std::string> kept;
  const Value* parts = plv_json::find_path(doc, {"annotations", "dataLabels", "labelParts"});
  if (parts && parts->is_array()) {
    for (const Value& p : *parts) {
      if (!p.is_string()) continue;
      const std::string& s = p.get_ref<const std::string&>();
      if (s != "text" && s != "absolute" && s != "percentage") continue;
      bool seen = false;
      for (const auto& k : kept) seen = seen || k == s;
      if (!seen) kept.push_back(s);
    }
    if (!kept.empty()) return kept;
  }
  const Value* d = plv_json::find_path(doc, {"annotations", "dataLabels", "displayType"});
  std::string_view type = d && d->is_string() ? std::string_view(d->get_ref<const std::string&>()) : "";
  std::vector<std::string> base;
  if (type == "absoluteWithPercentage" || type == "absolute_percentage") {
    base = {"absolute", "percentage"};
  } else if (type == "percentageWithAbsolute" || type == "percentage_absolute") {
    base = {"percentage", "absolute"};
  } else if (type == "percentage") {
    base = {"percentage"};
  } else {
    base = {"absolute"};
  }
  if (has_cell_text) base.insert(base.begin(), "text");
  return base;
}

std::vector<std::string> label_part_ids(const Value& doc) {
  return data_label_part_ids(doc, has_any_cell_text(doc));
}

namespace {

bool is_cell_text(const Value* v) {
  return v && v->is_string() && !settings::js_trim(v->get_ref<const std::string&>()).empty();
}

template <class F>
bool any_member(const Value* collection, F&& f) {
  if (!collection || !collection->is_structured()) return false;
  for (const Value& m : *collection)
    if (f(m)) return true;
  return false;
}

const Value* member(const Value& v, std::string_view key) {
  return v.is_object() ? plv_json::find(v, key) : nullptr;
}

bool label_text_of_data_label(const Value& entry) {
  const Value* label = member(entry, "dataLabel");
  return label && is_cell_text(member(*label, "textLabel"));
}

}  // namespace

bool has_any_cell_text(const Value& doc) {
  if (any_member(plv_json::find_path(doc, {"waterfall", "overrides"}), [](const Value& column) {
        return any_member(&column, [](const Value& cell) { return label_text_of_data_label(cell); });
      }))
    return true;
  const Value* series = plv_json::find_path(doc, {"bar", "series"});
  if (series && series->is_array()) {
    for (const Value& s : *series)
      if (any_member(member(s, "overrides"),
                     [](const Value& cell) { return label_text_of_data_label(cell); }))
        return true;
  }
  return any_member(plv_json::find_path(doc, {"area", "dataLabels", "overrides"}), [](const Value& s) {
    return any_member(&s, [](const Value& cell) { return is_cell_text(member(cell, "textLabel")); });
  });
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
