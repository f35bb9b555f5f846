/*
 * Gives the menus read access to a clicked target, to tallies of the scene and to values in the
 * chart document. Missing data comes back as an empty optional, tally, view or null pointer. The
 * views and pointers refer into the object that was asked, so they last only as long as it stays
 * unchanged.
 */
#include "plv_pptx_ui_model/menus/context.h"

#include <algorithm>
#include <cmath>

namespace plv_pptx_ui_model::menus {

using plv_json::Value;

std::optional<std::string_view> Target::attr(std::string_view name) const {
  const auto it = attrs.find(name);
  if (it == attrs.end()) return std::nullopt;
  return std::string_view(it->second);
}

bool Target::classed(std::string_view name) const {
  return std::find(classes.begin(), classes.end(), name) != classes.end();
}

// An unknown side and a side without a gridline tally both give an empty Tally.
Tally SceneFacts::gridline_stats(std::string_view side) const {
  const auto it = axis_tallies.find(side);
  return it != axis_tallies.end() && it->second.gridlines ? *it->second.gridlines : Tally{};
}

Tally SceneFacts::axis_label_stats(std::string_view side) const {
  const auto it = axis_tallies.find(side);
  return it != axis_tallies.end() && it->second.labels ? *it->second.labels : Tally{};
}

std::string_view Context::chart_type() const {
  const Value* v = document.is_object() ? plv_json::find(document, "chartType") : nullptr;
  if (!v || !v->is_string()) return {};
  return v->get_ref<const std::string&>();
}

const Value* Context::at(std::string_view path) const { return value_at(document, path); }

// Follows object members only, so a path that meets a list or a plain value before its end gives
// null.
const Value* value_at(const Value& document, std::string_view path) {
  const Value* current = &document;
  while (true) {
    const auto dot = path.find('.');
    const std::string_view segment = path.substr(0, dot);
    if (!current->is_object()) return nullptr;
    current = plv_json::find(*current, segment);
    if (!current) return nullptr;
    if (dot == std::string_view::npos) return current;
    path.remove_prefix(dot + 1);
  }
}

// Follows JavaScript truthiness: empty lists and objects are true, while 0, NaN and "" are false.
bool truthy(const Value* v) {
  if (!v || v->is_null()) return false;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) {
    const double d = v->get<double>();
    return d != 0 && !std::isnan(d);
  }
  if (v->is_string()) return !v->get_ref<const std::string&>().empty();
  return true;
}

bool truthy(const Value& v) { return truthy(&v); }

}  // namespace plv_pptx_ui_model::menus
