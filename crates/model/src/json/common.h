#pragma once
// Helpers the record readers and writers of the model share.

#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_core/json.h"
#include "cellwright_core/json/forms.h"

namespace cellwright_model::json_common {

using cellwright_core::json::FieldSpec;
using cellwright_core::json::Need;
using cellwright_core::json::Reader;
using cellwright_core::json::Tok;
using cellwright_core::json::Writer;

template <class E, std::size_t N>
bool read_enum(Reader& r, E& out, const std::array<std::string_view, N>& names) {
  std::size_t i = 0;
  if (!cellwright_core::json::read_unit_enum(r, names, i)) return false;
  out = static_cast<E>(i);
  return true;
}

template <class E, std::size_t N>
void write_enum(Writer& w, E e, const std::array<std::string_view, N>& names) {
  w.string(names[static_cast<std::size_t>(e)]);
}

// Nullable values: null (or, for the callers that allow it, absence) gives none.
template <class T, class Fn>
bool read_opt(Reader& r, std::optional<T>& out, Fn&& read_one) {
  if (r.peek() == Tok::Null) {
    out.reset();
    return r.take_null();
  }
  T v{};
  if (!read_one(r, v)) return false;
  out = std::move(v);
  return true;
}

inline bool read_opt_string(Reader& r, std::optional<std::string>& out) {
  return read_opt(r, out, [](Reader& rr, std::string& s) { return rr.read_string(s); });
}

inline void key_bool(Writer& w, std::string_view k, bool b) {
  w.key(k);
  w.boolean(b);
}
inline void key_uint(Writer& w, std::string_view k, std::uint64_t n) {
  w.key(k);
  w.uint(n);
}
inline void key_string(Writer& w, std::string_view k, std::string_view s) {
  w.key(k);
  w.string(s);
}
inline void key_opt_string(Writer& w, std::string_view k, const std::optional<std::string>& s) {
  w.key(k);
  if (s) {
    w.string(*s);
  } else {
    w.null();
  }
}
inline void key_f32(Writer& w, std::string_view k, float x) {
  w.key(k);
  // A required number that is not finite would make the file unreadable: 0 stands for it.
  w.f32(std::isfinite(x) ? x : 0.0f);
}
inline void key_f64(Writer& w, std::string_view k, double x) {
  w.key(k);
  w.f64(std::isfinite(x) ? x : 0.0);
}
inline void key_opt_f32(Writer& w, std::string_view k, const std::optional<float>& x) {
  w.key(k);
  if (x && std::isfinite(*x)) {
    w.f32(*x);
  } else {
    w.null();
  }
}
inline void key_opt_f64(Writer& w, std::string_view k, const std::optional<double>& x) {
  w.key(k);
  if (x && std::isfinite(*x)) {
    w.f64(*x);
  } else {
    w.null();
  }
}
inline void string_list(Writer& w, const std::vector<std::string>& list) {
  w.begin_array();
  for (const auto& s : list) w.string(s);
  w.end_array();
}

}  // namespace cellwright_model::json_common
