// The in-memory path of conditional-format records. A value is first checked for what only
// in-memory values refuse (tagged choices with more than one key, rule payloads in array
// form, colour stops that are too long, values that are neither a name nor a tagged object);
// then it is written out as text and read by the one record reader of the workbook file.
#include "cf/cf_value.h"

#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "cellwright_model/features_json.h"
#include "plv_base/result.h"

namespace cellwright_engine::cf_value {

using Json = nlohmann::json;
using cellwright_core::json::Error;

namespace {

constexpr std::array<std::string_view, 18> kTags = {
    "CellIs", "Expression",   "ContainsText", "NotContainsText", "BeginsWith", "EndsWith",
    "Blanks", "NoBlanks",     "Errors",       "NoErrors",        "Duplicate",  "Unique",
    "Top10",  "AboveAverage", "TimePeriod",   "ColorScale",      "DataBar",    "IconSet"};

// Passed, or why a value is refused.
using Checked = plv_base::Result<void, Error>;

Error plain(std::string message) {
  Error e;
  e.message = std::move(message);
  e.has_position = false;
  return e;
}

// What a value is, in the words of the reading messages.
std::string found(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(v.get<std::uint64_t>()) + "`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(v.get<std::int64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + cellwright_core::json::format_f64(v.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + v.dump(-1, ' ', false, Json::error_handler_t::replace);
    case Json::value_t::array:
      return "sequence";
    default:
      return "map";
  }
}

Checked invalid_type(const Json& v, std::string_view expected) {
  return plain("invalid type: " + found(v) + ", expected " + std::string(expected));
}

// A name or a one-key object (operators, thresholds and rules alike).
Checked check_choice(const Json& v) {
  if (v.is_string()) return {};
  if (!v.is_object()) return invalid_type(v, "string or map");
  if (v.size() != 1) return plain("invalid value: map, expected map with a single key");
  return {};
}

Checked check_threshold(const Json& v) { return check_choice(v); }

Checked check_payload(const Json& p) {
  if (auto it = p.find("op"); it != p.end()) {
    PLV_TRY(check_choice(*it));
  }
  for (const char* key : {"min", "max"}) {
    if (auto it = p.find(key); it != p.end()) {
      PLV_TRY(check_threshold(*it));
    }
  }
  if (auto it = p.find("thresholds"); it != p.end() && it->is_array()) {
    for (const Json& t : *it) {
      PLV_TRY(check_threshold(t));
    }
  }
  if (auto it = p.find("stops"); it != p.end() && it->is_array()) {
    for (const Json& stop : *it) {
      if (!stop.is_array()) continue;  // the record reader names the type
      if (stop.size() > 2)
        return plain("invalid length " + std::to_string(stop.size()) +
                     ", expected fewer elements in array");
      if (!stop.empty()) {
        PLV_TRY(check_threshold(stop[0]));
      }
    }
  }
  return {};
}

Checked check_rule(const Json& v) {
  PLV_TRY(check_choice(v));
  if (!v.is_object()) return {};
  const auto it = v.begin();
  bool known = false;
  for (auto t : kTags) known = known || t == it.key();
  if (!known) return {};  // the record reader lists the tags
  if (!it.value().is_object()) return invalid_type(it.value(), "struct variant");
  return check_payload(it.value());
}

Checked check_record(const Json& v) {
  if (v.is_object()) {
    if (auto it = v.find("rule"); it != v.end()) return check_rule(*it);
  } else if (v.is_array() && v.size() >= 2) {
    return check_rule(v[1]);
  }
  return {};
}

}  // namespace

Json to_value(const CondFormat& record) {
  std::string text;
  cellwright_core::json::Writer w(text);
  cellwright_model::features::write(w, record);
  return Json::parse(text);
}

std::variant<CondFormat, Error> cond_format_from_value(const Json& value) {
  if (auto checked = check_record(value); !checked) return std::move(checked).error();
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  cellwright_core::json::Reader r(text);
  CondFormat out;
  if (!cellwright_model::features::read(r, out) || !r.finish()) {
    Error e = r.error();
    e.has_position = false;
    return e;
  }
  return out;
}

}  // namespace cellwright_engine::cf_value
