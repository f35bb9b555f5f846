// Small pieces the menu actions share.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::actions {

inline std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}
template <typename... Parts>
std::string cat(const Parts&... parts) {
  return cat({std::string_view(parts)...});
}

// None for an empty list, the command alone for one, else their composite.
inline std::optional<commands::Command> one_or_composite(std::vector<commands::Command> list) {
  if (list.empty()) return std::nullopt;
  if (list.size() == 1) return std::move(list.front());
  return commands::Command::composite(std::move(list));
}

// An object's member, or none for a missing one or a value that is no
// object.
inline const plv_json::Value* member(const plv_json::Value& v, std::string_view key) {
  return v.is_object() ? plv_json::find(v, key) : nullptr;
}
inline const plv_json::Value* member(const plv_json::Value* v, std::string_view key) {
  return v ? member(*v, key) : nullptr;
}

// A non-negative integral JSON number, as an index.
inline std::optional<std::uint64_t> index_number(const plv_json::Value* v) {
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) return v->get<std::uint64_t>();
  if (v->is_number_integer()) {
    const auto i = v->get<std::int64_t>();
    if (i >= 0) return static_cast<std::uint64_t>(i);
    return std::nullopt;
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    if (d >= 0 && d < 18446744073709551616.0 && d == static_cast<double>(static_cast<std::uint64_t>(d)))
      return static_cast<std::uint64_t>(d);
  }
  return std::nullopt;
}

// An unsigned attribute number: optional "+" and decimal digits, 64 bits.
inline std::optional<std::uint64_t> attr_index(std::optional<std::string_view> attr) {
  if (!attr) return std::nullopt;
  return path::parse_index(*attr);
}

// A signed attribute number: an optional "+" or "-" and decimal digits,
// 64 bits.
inline std::optional<std::int64_t> signed_attr(std::optional<std::string_view> attr) {
  if (!attr) return std::nullopt;
  std::string_view t = *attr;
  const bool negative = !t.empty() && t.front() == '-';
  if (negative) t.remove_prefix(1);
  const auto magnitude = path::parse_index(t);
  if (!magnitude || (!t.empty() && t.front() == '+' && negative)) return std::nullopt;
  if (negative) {
    if (*magnitude > 9223372036854775808ULL) return std::nullopt;
    return *magnitude == 9223372036854775808ULL ? INT64_MIN
                                                : -static_cast<std::int64_t>(*magnitude);
  }
  if (*magnitude > 9223372036854775807ULL) return std::nullopt;
  return static_cast<std::int64_t>(*magnitude);
}

// A list entry an action would pad up to: refused past the chart's own
// index bound, as the chart writers refuse such writes.
inline bool within_bound(const plv_json::Value& document, std::uint64_t index) {
  return index <= path::index_bound(document);
}

}  // namespace plv_pptx_ui_model::menus::actions
