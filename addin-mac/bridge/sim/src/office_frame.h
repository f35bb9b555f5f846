// Reading a relayed frame's tree (texts at the leaves) and writing the
// VBA's answers, shared by the object model's operation files.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "plv_json/json.h"

namespace plvmac_sim::frame {

using plv_json::Value;

inline std::string failed(const std::string& code, const std::string& message) {
  Value err = Value::object();
  err["code"] = Value(code);
  err["message"] = Value(message);
  Value out = Value::object();
  out["error"] = std::move(err);
  out["ok"] = Value(false);
  return plv_json::dump(out);
}

inline std::string done(Value out) {
  out["ok"] = Value(true);
  return plv_json::dump(out);
}

inline const Value* at(const Value& v, const char* key) {
  return v.is_object() ? plv_json::find(v, key) : nullptr;
}

inline std::string str(const Value& v, const char* key, std::string fallback = {}) {
  const Value* m = at(v, key);
  return m && m->is_string() ? m->get<std::string>() : fallback;
}

// Frame values are texts: numbers and flags are read from them (a number
// of a saved file is a number already).
inline std::optional<double> number(const Value& v, const char* key) {
  const Value* m = at(v, key);
  if (!m) return std::nullopt;
  if (m->is_number()) return plv_json::as_double(*m);
  if (!m->is_string() || m->get<std::string>().empty()) return std::nullopt;
  const std::string& t = m->get<std::string>();
  char* end = nullptr;
  const double d = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

inline double number_or(const Value& v, const char* key, double fallback) {
  return number(v, key).value_or(fallback);
}

inline std::optional<bool> flag(const Value& v, const char* key) {
  if (const Value* m = at(v, key); m && m->is_boolean()) return m->get<bool>();
  const std::string t = str(v, key);
  if (t == "true") return true;
  if (t == "false") return false;
  return std::nullopt;
}

inline Value whole(long long v) { return Value(static_cast<std::int64_t>(v)); }

}  // namespace plvmac_sim::frame
