/*
 * Converts cell values, arrays, error codes, cell and range references and date systems to ordered
 * JSON and back. Each reader is a template in the unnamed namespace, so nlohmann::json and
 * nlohmann::ordered_json share one body, and the overloads at the end only pick the instance. A
 * reader returns either its result or a std::string saying what is wrong, and the first failure is
 * passed up unchanged. A value is an object tagged by "t" with its payload in "v"; arrays hold
 * such values again, so both reading and writing recurse between value and array.
 */
#include "cellwright_core/json_forms.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace cellwright_core::json_forms {

using value::Array;
using value::CellError;
using value::Kind;
using value::Value;

namespace {

std::string unknown_variant(std::string_view got, std::string_view expected) {
  return "unknown variant `" + std::string(got) + "`, expected " + std::string(expected);
}

constexpr std::string_view kErrorVariants =
    "one of `Null`, `Div0`, `Value`, `Ref`, `Name`, `Num`, `NA`, `GettingData`, `Spill`, "
    "`Calc`, `Circ`";
constexpr std::string_view kValueVariants =
    "one of `Empty`, `Number`, `Text`, `Bool`, `Error`, `Array`";

// Takes a plain string such as "Div0", or an object with exactly one key, whose key is then the
// name: {"Div0": null} reads as the same error. What stands under that key is not looked at. An
// object with no key or with several is a type error, while a well-formed but unknown name gets
// the list of variants.
template <class J>
Read<CellError> read_error(const J& j) {
  std::string_view name;
  if (j.is_string()) {
    name = j.template get_ref<const std::string&>();
  } else if (j.is_object() && j.size() == 1) {
    name = j.begin().key();
  } else {
    return std::string("invalid type for an error code: expected a string");
  }
  if (auto e = CellError::from_variant_name(name)) return *e;
  return unknown_variant(name, kErrorVariants);
}

// The result points into j and is valid only while j lives unchanged. A key that is present with a
// JSON null yields a pointer, not nullptr, so callers report it as a wrong type and not as a
// missing field.
template <class J>
const J* member(const J& j, const char* key) {
  const auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

template <class J>
Read<std::uint64_t> read_unsigned(const J& j, const char* key) {
  const J* m = member(j, key);
  if (!m) return "missing field `" + std::string(key) + "`";
  if (m->is_number_unsigned()) return m->template get<std::uint64_t>();
  // nlohmann tags a number parsed from text without a minus sign as unsigned, but one built in
  // code from a signed int as signed, so a signed 3 must be accepted here too. A float such as 3.0
  // matches neither test and is refused.
  if (m->is_number_integer() && m->template get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(m->template get<std::int64_t>());
  }
  return "field `" + std::string(key) + "` must be a non-negative integer";
}

// Declared ahead because read_array and read_value call each other.
template <class J>
Read<Value> read_value(const J& j, int depth);

template <class J>
Read<Array> read_array(const J& j, int depth) {
  // The outermost array has depth 0 and each level inside adds one, so kMaxArrayDepth + 1 levels
  // are accepted. Testing before anything else bounds the recursion whatever the input holds.
  if (depth > kMaxArrayDepth) return std::string("arrays nested too deeply");
  if (!j.is_object()) return std::string("invalid type for an array: expected an object");
  auto rows = read_unsigned(j, "rows");
  if (auto* e = std::get_if<std::string>(&rows)) return *e;
  auto cols = read_unsigned(j, "cols");
  if (auto* e = std::get_if<std::string>(&cols)) return *e;
  const J* data = member(j, "data");
  if (!data) return std::string("missing field `data`");
  if (!data->is_array()) return std::string("field `data` must be a list");
  const std::uint64_t r = std::get<0>(rows);
  const std::uint64_t c = std::get<0>(cols);
  // The order of the tests matters: c == 0 must be ruled out before the division, and the division
  // shows that r * c fits in 64 bits before it is computed. Without it, 4294967296 x 4294967296
  // would wrap to 0 and match an empty list. Both counts come from the input, so memory is
  // reserved only for elements that are really there.
  if (r == 0 || c == 0 || r > std::numeric_limits<std::uint64_t>::max() / c ||
      r * c != data->size()) {
    return "array of " + std::to_string(r) + " x " + std::to_string(c) + " does not hold " +
           std::to_string(data->size()) + " elements";
  }
  std::vector<Value> values;
  values.reserve(data->size());
  for (const J& el : *data) {
    // One bad element rejects the whole array, and its message goes up as it is, without the
    // element's position.
    auto v = read_value(el, depth + 1);
    if (auto* e = std::get_if<std::string>(&v)) return *e;
    values.push_back(std::move(std::get<0>(v)));
  }
  return Array(std::move(values), static_cast<std::size_t>(r), static_cast<std::size_t>(c));
}

// The depth counts enclosing arrays, not objects: it is handed on unchanged to read_array, which
// adds one for its elements. Keys other than "t" and "v" are ignored.
template <class J>
Read<Value> read_value(const J& j, int depth) {
  if (!j.is_object()) return std::string("invalid type for a value: expected an object");
  const J* t = member(j, "t");
  if (!t) return std::string("missing field `t`");
  if (!t->is_string()) return std::string("field `t` must be a string");
  const std::string& kind = t->template get_ref<const std::string&>();
  if (kind == "Empty") return Value();
  const J* v = member(j, "v");
  // Only known kinds are asked for "v" here, so {"t": "Foo"} is reported as an unknown variant and
  // not as a missing field. Past this test the branches below may dereference v.
  if (kind == "Number" || kind == "Text" || kind == "Bool" || kind == "Error" || kind == "Array") {
    if (!v) return std::string("missing field `v`");
  }
  if (kind == "Number") {
    // Integers pass as well and become doubles, so whole numbers beyond 2^53 may be rounded.
    if (!v->is_number()) return std::string("a Number value needs a JSON number");
    return Value::number(v->template get<double>());
  }
  if (kind == "Text") {
    if (!v->is_string()) return std::string("a Text value needs a JSON string");
    return Value::text(v->template get<std::string>());
  }
  if (kind == "Bool") {
    if (!v->is_boolean()) return std::string("a Bool value needs true or false");
    return Value::boolean(v->template get<bool>());
  }
  if (kind == "Error") {
    auto e = read_error(*v);
    if (auto* msg = std::get_if<std::string>(&e)) return *msg;
    return Value(std::get<0>(e));
  }
  if (kind == "Array") {
    auto a = read_array(*v, depth);
    if (auto* msg = std::get_if<std::string>(&a)) return *msg;
    return Value(std::move(std::get<0>(a)));
  }
  return unknown_variant(kind, kValueVariants);
}

template <class J>
Read<addr::CellRef> read_cell_ref(const J& j) {
  if (!j.is_object()) return std::string("invalid type for a cell: expected an object");
  auto row = read_unsigned(j, "row");
  if (auto* e = std::get_if<std::string>(&row)) return *e;
  auto col = read_unsigned(j, "col");
  if (auto* e = std::get_if<std::string>(&col)) return *e;
  // Compared while still 64 bits wide: if narrowed first, a row of 4294967296 would become 0 and
  // pass.
  if (std::get<0>(row) > addr::kMaxRow || std::get<0>(col) > addr::kMaxCol) {
    return std::string("cell outside the sheet");
  }
  return addr::CellRef(static_cast<std::uint32_t>(std::get<0>(row)),
                       static_cast<std::uint32_t>(std::get<0>(col)));
}

template <class J>
Read<addr::RangeRef> read_range_ref(const J& j) {
  if (!j.is_object()) return std::string("invalid type for a range: expected an object");
  const J* s = member(j, "start");
  const J* e = member(j, "end");
  // Both corners are looked up before either is read, so a missing `end` is reported ahead of a
  // malformed `start`. The corners go to RangeRef in the order given, with no comparison between
  // them here.
  if (!s) return std::string("missing field `start`");
  if (!e) return std::string("missing field `end`");
  auto start = read_cell_ref(*s);
  if (auto* m = std::get_if<std::string>(&start)) return *m;
  auto end = read_cell_ref(*e);
  if (auto* m = std::get_if<std::string>(&end)) return *m;
  return addr::RangeRef(std::get<0>(start), std::get<0>(end));
}

template <class J>
Read<date::DateSystem> read_date_system(const J& j) {
  if (!j.is_string()) return std::string("invalid type for a date system: expected a string");
  const std::string& name = j.template get_ref<const std::string&>();
  if (auto sys = date::date_system_from_name(name)) return *sys;
  return unknown_variant(name, "one of `D1900`, `D1904`");
}

}  // namespace

nlohmann::ordered_json to_json(CellError e) { return std::string(e.variant_name()); }

nlohmann::ordered_json to_json(const Array& a) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  // An ordered_json object keeps insertion order, so the order of these assignments is the order
  // of the keys in the output.
  j["rows"] = a.rows;
  j["cols"] = a.cols;
  nlohmann::ordered_json data = nlohmann::ordered_json::array();
  for (const Value& v : a.data) data.push_back(to_json(v));
  j["data"] = std::move(data);
  return j;
}

nlohmann::ordered_json to_json(const Value& v) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  switch (v.kind()) {
    case Kind::Empty:
      j["t"] = "Empty";
      break;
    case Kind::Number:
      // JSON has no infinity or NaN, and nlohmann would print them as null, which read_value
      // refuses as a Number. They are written as the Num error instead, so such a value comes back
      // as an Error and not as a Number.
      if (!std::isfinite(v.as_number())) return to_json(Value(CellError::Num));
      j["t"] = "Number";
      j["v"] = v.as_number();
      break;
    case Kind::Text:
      j["t"] = "Text";
      j["v"] = std::string(v.as_text());
      break;
    case Kind::Bool:
      j["t"] = "Bool";
      j["v"] = v.as_bool();
      break;
    case Kind::Error:
      j["t"] = "Error";
      j["v"] = to_json(v.as_error());
      break;
    case Kind::Array:
      j["t"] = "Array";
      j["v"] = to_json(v.as_array());
      break;
  }
  return j;
}

nlohmann::ordered_json to_json(addr::CellRef c) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["row"] = c.row;
  j["col"] = c.col;
  return j;
}

nlohmann::ordered_json to_json(const addr::RangeRef& r) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["start"] = to_json(r.start);
  j["end"] = to_json(r.end);
  return j;
}

nlohmann::ordered_json to_json(date::DateSystem sys) {
  return std::string(date::date_system_name(sys));
}

Read<CellError> cell_error_from_json(const nlohmann::json& j) { return read_error(j); }
Read<CellError> cell_error_from_json(const nlohmann::ordered_json& j) { return read_error(j); }
// Reading starts at depth 0 here and in array_from_json, so an array may nest equally deep whether
// it is read bare or inside a value.
Read<Value> value_from_json(const nlohmann::json& j) { return read_value(j, 0); }
Read<Value> value_from_json(const nlohmann::ordered_json& j) { return read_value(j, 0); }
Read<Array> array_from_json(const nlohmann::json& j) { return read_array(j, 0); }
Read<Array> array_from_json(const nlohmann::ordered_json& j) { return read_array(j, 0); }
Read<addr::CellRef> cell_ref_from_json(const nlohmann::json& j) { return read_cell_ref(j); }
Read<addr::CellRef> cell_ref_from_json(const nlohmann::ordered_json& j) { return read_cell_ref(j); }
Read<addr::RangeRef> range_ref_from_json(const nlohmann::json& j) { return read_range_ref(j); }
Read<addr::RangeRef> range_ref_from_json(const nlohmann::ordered_json& j) {
  return read_range_ref(j);
}
Read<date::DateSystem> date_system_from_json(const nlohmann::json& j) {
  return read_date_system(j);
}
Read<date::DateSystem> date_system_from_json(const nlohmann::ordered_json& j) {
  return read_date_system(j);
}

}  // namespace cellwright_core::json_forms
