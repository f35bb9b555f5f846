// JSON values of the add-in side: documents, schemas, requests and answers.
//
// Objects are kept as maps sorted by key, so members are visited and written
// back in ascending byte order. Integers and numbers with a fraction part stay
// apart from the parse on: 1 and 1.0 are different values, and `equal` says so
// (the value's own == treats them as equal).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "plv_json/value.h"

namespace plv_json {

struct Limits {
  std::size_t max_bytes = 64u << 20;  // whole text
  std::size_t max_depth = 256;        // nesting of arrays and objects
};

struct ParseError {
  std::string message;  // says what went wrong and where
  std::size_t offset = 0;
};

using ParseResult = std::variant<Value, ParseError>;

// Parses one JSON text. Never throws; over-long or over-deep input is refused.
ParseResult parse(std::string_view text, const Limits& limits = {});

// Parses, or gives `fallback` (null by default) for any error.
Value parse_or(std::string_view text, Value fallback = nullptr, const Limits& limits = {});

// Parses text the program itself holds (a literal, an embedded template), so
// a failure is a programming error: throws std::invalid_argument with the
// parse error's message. Never use it on outside input.
Value must_parse(std::string_view text);

// JSON equality that keeps integers and fractions apart: an integer equals an
// integer of the same value (signed or unsigned), a float only a float.
bool equal(const Value& a, const Value& b);

// Compact JSON text, members in key order, numbers in ECMAScript's
// Number.prototype.toString form for floats and plain digits for integers.
std::string dump(const Value& v);

// The same text spread over lines for a person to read: each member and
// element on a line of its own, indented by two spaces a level, empty
// objects and arrays as "{}" and "[]", no final line feed.
std::string dump_pretty(const Value& v);

// Reads a JSON number of any kind as a double; nullopt-like NaN is never
// returned for non-numbers: callers test is_number() first.
inline double as_double(const Value& v) { return v.get<double>(); }

// Pointer helpers that tolerate absent keys and wrong types.
const Value* find(const Value& object, std::string_view key);
const Value* find_path(const Value& root, std::initializer_list<std::string_view> keys);

}  // namespace plv_json
