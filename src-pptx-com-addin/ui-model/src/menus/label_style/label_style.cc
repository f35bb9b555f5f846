#include "plv_pptx_ui_model/menus/label_style.h"

#include <string_view>

#include "menus/reading.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::label_style {

using plv_json::Value;
using reading::truthy;

std::vector<std::string> data_label_keys(const Value& doc, std::uint64_t category,
                                         std::uint64_t series) {
  const std::string type = reading::chart_type(doc);
  const std::string s = series == kTotal ? std::string("total") : std::to_string(series);
  const std::string c = std::to_string(category);
  if (type == "mekko" || type == "barMekko" || type == "waterfall")
    return {type, "overrides", c, s, "dataLabel"};
  return {"bar", "series", s, "overrides", c, "dataLabel"};
}

const Value* child(const Value& value, std::uint64_t i) {
  if (value.is_array()) return i < value.size() ? &value[static_cast<std::size_t>(i)] : nullptr;
  if (value.is_object()) return plv_json::find(value, std::to_string(i));
  return nullptr;
}

Value* child_mut(Value& value, std::uint64_t i) {
  if (value.is_array()) return i < value.size() ? &value[static_cast<std::size_t>(i)] : nullptr;
  if (value.is_object()) {
    auto it = value.find(std::to_string(i));
    return it == value.end() ? nullptr : &*it;
  }
  return nullptr;
}

namespace {

// One ensure step: the node's element or member named `key` exists and is
// no falsy value afterwards; nothing when an index lies past the bound.
Value* ensure(Value& node, std::string_view key, std::uint64_t bound, bool series_list) {
  auto index = path::parse_index(key);
  if (index && node.is_array()) {
    if (*index >= bound) return nullptr;
    while (node.size() <= *index) node.push_back(nullptr);
    Value& element = node[static_cast<std::size_t>(*index)];
    if (!truthy(element)) {
      element = Value::object();
      if (series_list) element["overrides"] = Value::object();
    }
    return &element;
  }
  // A list met by a name stays a list: replacing it would drop its entries.
  if (node.is_array()) return nullptr;
  if (!node.is_object()) node = Value::object();
  Value& member = node[key];
  if (!truthy(member)) member = Value::object();
  return &member;
}

}  // namespace

void initialize(Family family, Value& doc, const Target& target) {
  const std::uint64_t bound = path::index_bound(doc);
  if (family == Family::TotalLabels) {
    Value* totals = path::get_mut(doc, "annotations.totals");
    if (!totals) return;
    if (!totals->is_object()) *totals = Value::object();
    Value* cur = ensure(*totals, "overrides", bound, false);
    if (cur) cur = ensure(*cur, std::to_string(target.first), bound, false);
    if (cur && target.has_second) ensure(*cur, std::to_string(target.second), bound, false);
    return;
  }
  const std::vector<std::string> keys = data_label_keys(doc, target.first, target.second);
  const bool bar = keys.front() == "bar";
  Value* cur = &doc;
  for (std::size_t i = 0; i < keys.size() && cur; ++i) {
    if (bar && i == 1) {
      // "series" starts as a list whose falsy elements become {"overrides": {}}.
      if (!cur->is_object()) *cur = Value::object();
      Value& series = (*cur)["series"];
      if (!truthy(series)) series = Value::array();
      cur = &series;
      continue;
    }
    cur = ensure(*cur, keys[i], bound, bar && i == 2);
  }
}

}  // namespace plv_pptx_ui_model::menus::label_style
