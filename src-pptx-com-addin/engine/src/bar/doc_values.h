// Tolerant readers of chart document values: a missing key or a value of the
// wrong JSON type reads as absent.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <plv_json/json.h>

namespace plv_pptx_engine::bar::doc {

// The member `key` of `v` when `v` is an object holding it, else nullptr.
inline const plv_json::Value* member(const plv_json::Value* v, std::string_view key) {
  if (v == nullptr || !v->is_object()) return nullptr;
  auto it = v->find(key);
  if (it == v->end()) return nullptr;
  return &*it;
}

inline const plv_json::Value* path(const plv_json::Value* v,
                                   std::initializer_list<std::string_view> keys) {
  for (std::string_view k : keys) {
    v = member(v, k);
    if (v == nullptr) return nullptr;
  }
  return v;
}

// Any JSON number (unsigned, signed or float) as a double.
inline std::optional<double> number(const plv_json::Value* v) {
  if (v == nullptr || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

inline std::optional<std::string> string(const plv_json::Value* v) {
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// Shown only when the key holds the boolean true.
inline bool is_true(const plv_json::Value* v) {
  return v != nullptr && v->is_boolean() && v->get<bool>();
}

// Hidden only when the key holds the boolean false.
inline bool is_false(const plv_json::Value* v) {
  return v != nullptr && v->is_boolean() && !v->get<bool>();
}

inline const plv_json::Value& null_value() {
  static const plv_json::Value kNull;
  return kNull;
}

}  // namespace plv_pptx_engine::bar::doc

namespace plv_pptx_engine::bar::doc {

// The family named by the first face attribute of a rich text: what follows
// the first `face="` up to the next double quote (to the end of the text when
// none follows). Nothing when the text has no face attribute. Case-sensitive.
inline std::optional<std::string> face_attribute(std::string_view text) {
  constexpr std::string_view kFace = "face=\"";
  const std::size_t at = text.find(kFace);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(at + kFace.size());
  const std::size_t end = rest.find('"');
  return std::string(end == std::string_view::npos ? rest : rest.substr(0, end));
}

}  // namespace plv_pptx_engine::bar::doc
