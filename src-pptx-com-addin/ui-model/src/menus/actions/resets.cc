/*
 * Builds commands for gridline and size key menu actions, and cleans per-point label visibility
 * out of override maps. The command builders read the document and return nullopt when the action
 * does not apply; the document itself is never changed here. The cleaning functions work from the
 * innermost patch outwards and return fresh values, so a caller can write a result over the old
 * one. The bar cleaner also names the path its value belongs to.
 */
#include <string>

#include "menus/actions/common.h"
#include "plv_pptx_ui_model/menus/actions.h"

namespace plv_pptx_ui_model::menus::actions {

using commands::Command;
using plv_json::Value;

// Both edits go into one composite. The overrides are replaced by an empty object, so no override
// outlives the new setting for the whole side. A side without a gridlines entry gives no command.
OptCommand gridlines_toggle(const Value& document, std::string_view side, bool visible) {
  const std::string base = cat("axes.", side, ".gridlines");
  if (!value_at(document, base)) return std::nullopt;
  return Command::composite({Command::change_property(base + ".visible", visible),
                             Command::change_property(base + ".overrides", Value::object())});
}

OptCommand size_key_visibility(const Value& document, std::string_view action) {
  // The two names merely admit the action. Below, an existing key has its stored flag flipped,
  // whichever name was sent, and an absent "visible" counts as false, so it turns true.
  if (action != "showSizeKey" && action != "hideSizeKey") return std::nullopt;
  const Value* key = value_at(document, "sizeKey");
  if (key && key->is_object())
    return Command::change_property("sizeKey.visible", !truthy(plv_json::find(*key, "visible")));
  // A document without a size key object gets a complete one. Its font follows the legend text
  // when that is a non-empty string, so an empty family falls back to Arial.
  const Value* family = value_at(document, "legend.text.fontFamily");
  const std::string font = family && family->is_string() && !family->get_ref<const std::string&>().empty()
                               ? family->get_ref<const std::string&>()
                               : std::string("Arial");
  return Command::change_property(
      "sizeKey", Value::object({{"visible", true},
                                {"mode", "wide"},
                                {"orientation", "horizontal"},
                                {"position", "topLeft"},
                                {"x", 0},
                                {"y", 0},
                                {"values", nullptr},
                                {"title", nullptr},
                                {"text", Value::object({{"fontSize", 11},
                                                        {"fontColor", "black"},
                                                        {"fontFamily", font}})}}));
}

namespace clear_data_label_visibility {

// Walks series, then points. For example {"0":{"1":{"visible":false},"2":{"visible":true,"dx":5}}}
// becomes {"0":{"2":{"dx":5}}}. Members that are not objects are dropped at both levels, and a
// null input gives an empty object.
Value series_point(const Value* overrides) {
  Value out = Value::object();
  if (!overrides || !overrides->is_object()) return out;
  for (const auto& [series_key, series] : overrides->items()) {
    if (!series.is_object()) continue;
    Value kept = Value::object();
    for (const auto& [point_key, patch] : series.items()) {
      if (!patch.is_object()) continue;
      Value p = patch;
      p.erase("visible");
      if (!p.empty()) kept[point_key] = std::move(p);
    }
    if (!kept.empty()) out[series_key] = std::move(kept);
  }
  return out;
}

// Returns nullopt when nothing is left, which tells the caller to drop the entry:
// {"dataLabel":{"visible":false}} vanishes, while {"dataLabel":{"visible":false,"fontSize":9}}
// keeps its font size. A dataLabel that is not an object is treated as empty and removed.
std::optional<Value> without_label_visibility(const Value& patch) {
  const Value* label = patch.is_object() ? plv_json::find(patch, "dataLabel") : nullptr;
  Value cleaned = label && label->is_object() ? *label : Value::object();
  cleaned.erase("visible");
  Value copy = patch.is_object() ? patch : Value::object();
  if (!cleaned.empty())
    copy["dataLabel"] = std::move(cleaned);
  else
    copy.erase("dataLabel");
  if (copy.empty()) return std::nullopt;
  return copy;
}

// Unlike series_point, this strips the flag inside "dataLabel" and also keeps non-empty arrays and
// strings. Numbers, booleans, nulls and empty containers at the second level are dropped.
Value column_series(const Value* overrides) {
  Value out = Value::object();
  if (!overrides || !overrides->is_object()) return out;
  for (const auto& [first, inner] : overrides->items()) {
    if (!inner.is_object()) continue;
    Value kept = Value::object();
    for (const auto& [second, entry] : inner.items()) {
      if (entry.is_object()) {
        if (truthy(plv_json::find(entry, "dataLabel"))) {
          if (auto p = without_label_visibility(entry)) kept[second] = std::move(*p);
        } else if (!entry.empty()) {
          kept[second] = entry;
        }
      } else if ((entry.is_array() && !entry.empty()) ||
                 (entry.is_string() && !entry.get_ref<const std::string&>().empty())) {
        kept[second] = entry;
      }
    }
    if (!kept.empty()) out[first] = std::move(kept);
  }
  return out;
}

namespace {

// A setting with truthy overrides keeps its other members, and its "overrides" member stays
// present, as an empty object if every entry was dropped. Overrides that are truthy but not an
// object also become an empty object.
Value clean_setting(const Value& setting) {
  const Value* overrides = setting.is_object() ? plv_json::find(setting, "overrides") : nullptr;
  if (!truthy(overrides)) return setting;
  Value fresh = Value::object();
  if (overrides->is_object()) {
    for (const auto& [key, entry] : overrides->items()) {
      if (entry.is_object() && truthy(plv_json::find(entry, "dataLabel"))) {
        if (auto p = without_label_visibility(entry)) fresh[key] = std::move(*p);
      } else {
        // Entries without a truthy dataLabel are copied as they are, even null or empty ones,
        // which column_series would drop.
        fresh[key] = entry;
      }
    }
  }
  Value copy = setting;
  copy["overrides"] = std::move(fresh);
  return copy;
}

}  // namespace

std::optional<std::pair<std::string, Value>> bar_series(const Value& document) {
  const Value* series = value_at(document, "bar.series");
  if (!truthy(series)) return std::nullopt;
  Value cleaned;
  // An array stays an array of equal length, because each setting yields exactly one result, so
  // series positions still match after the write.
  if (series->is_array()) {
    cleaned = Value::array();
    for (const Value& s : *series) cleaned.push_back(clean_setting(s));
  } else if (series->is_object()) {
    cleaned = Value::object();
    for (const auto& [key, s] : series->items()) cleaned[key] = clean_setting(s);
  } else {
    cleaned = *series;
  }
  return std::make_pair(std::string("bar.series"), std::move(cleaned));
}

}  // namespace clear_data_label_visibility

}  // namespace plv_pptx_ui_model::menus::actions
