/*
 * Implements the cell value, a variant over blank, number, text, boolean, error and array,
 * together with the row-major array it can hold. Text and arrays sit behind shared pointers to
 * const data. The conversions switch on the kind, pass errors through unchanged and let an array
 * stand for its first element. Array lookups check both the stated dimensions and the real data
 * size, because the two may disagree.
 */
#include "cellwright_core/value.h"

#include <limits>

#include "cellwright_core/number_text.h"
#include "cellwright_core/parse.h"
#include "plv_base/ascii.h"

namespace cellwright_core::value {

Value::Value(std::string s)
    : v_(std::in_place_index<2>, std::make_shared<const std::string>(std::move(s))) {}

Value::Value(Array a) : v_(std::in_place_index<5>, std::make_shared<const Array>(std::move(a))) {}

// A null pointer leaves the value as default construction made it, which is blank.
Value::Value(std::shared_ptr<const Array> a) {
  if (a) v_.emplace<5>(std::move(a));
}

Value Value::text(std::shared_ptr<const std::string> s) {
  // A null pointer becomes empty text here, not a blank, so the result is still of kind Text.
  if (!s) return Value(std::string());
  Value v;
  v.v_.emplace<2>(std::move(s));
  return v;
}

Value Value::array(Array a) { return Value(std::move(a)); }

std::uint8_t Value::rank() const {
  switch (kind()) {
    case Kind::Number:
      return 0;
    case Kind::Text:
      return 1;
    case Kind::Bool:
      return 2;
    case Kind::Error:
      return 3;
    case Kind::Empty:
      return 4;
    case Kind::Array:
      return 5;
  }
  return 4;
}

// Unwraps one level only: an array nested as the first element is returned as an array. The
// conversions below recurse instead.
Value Value::scalar() const {
  if (!is_array()) return *this;
  const Array& a = as_array();
  return a.data.empty() ? Value() : a.data.front();
}

Coerced<double> Value::to_number_in(date::DateSystem sys) const {
  switch (kind()) {
    case Kind::Empty:
      return 0.0;
    case Kind::Number:
      return as_number();
    case Kind::Bool:
      return as_bool() ? 1.0 : 0.0;
    case Kind::Text: {
      // The date system matters because text that reads as a date has a different serial number in
      // each system.
      if (auto x = parse::parse_number_text_in(as_text(), sys)) return *x;
      return CellError::Value;
    }
    case Kind::Error:
      return as_error();
    case Kind::Array: {
      const Array& a = as_array();
      if (a.data.empty()) return 0.0;
      return a.data.front().to_number_in(sys);
    }
  }
  return CellError::Value;
}

Coerced<bool> Value::to_bool() const {
  switch (kind()) {
    case Kind::Empty:
      return false;
    case Kind::Number:
      return as_number() != 0;  // NaN != 0 holds, so NaN is true
    case Kind::Bool:
      return as_bool();
    case Kind::Text: {
      const std::string_view t = as_text();
      // Nothing is trimmed, so " TRUE" with a leading space gives CellError::Value.
      if (t.size() == 4 && plv_base::ascii::iequal(t, "TRUE")) return true;
      if (t.size() == 5 && plv_base::ascii::iequal(t, "FALSE")) return false;
      return CellError::Value;
    }
    case Kind::Error:
      return as_error();
    case Kind::Array: {
      const Array& a = as_array();
      if (a.data.empty()) return false;
      return a.data.front().to_bool();
    }
  }
  return CellError::Value;
}

Coerced<std::string> Value::to_text() const {
  switch (kind()) {
    case Kind::Empty:
      return std::string();
    case Kind::Number:
      return number_to_text(as_number());
    case Kind::Text:
      return std::string(as_text());
    case Kind::Bool:
      return std::string(as_bool() ? "TRUE" : "FALSE");
    case Kind::Error:
      return as_error();
    case Kind::Array: {
      const Array& a = as_array();
      if (a.data.empty()) return std::string();
      return a.data.front().to_text();
    }
  }
  return CellError::Value;
}

std::string Value::display() const {
  // Errors are handled first because to_text hands them back as a failure, not as text. The empty
  // fallback is left for an array whose first element is an error.
  if (is_error()) return std::string(as_error().as_str());
  auto t = to_text();
  return t.ok() ? t.value() : std::string();
}

// Strict equality: kinds must match, numbers get no tolerance and text is case-sensitive. A NaN
// number is unequal even to itself.
bool operator==(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Empty:
      return true;
    case Kind::Number:
      return a.as_number() == b.as_number();
    case Kind::Text:
      return a.as_text() == b.as_text();
    case Kind::Bool:
      return a.as_bool() == b.as_bool();
    case Kind::Error:
      return a.as_error() == b.as_error();
    case Kind::Array:
      // Sharing one block settles equality without walking it, so a shared array that holds NaN
      // still equals itself.
      return a.array_ptr() == b.array_ptr() || a.as_array() == b.as_array();
  }
  return false;
}

Array Array::scalar(Value v) {
  std::vector<Value> d;
  d.push_back(std::move(v));
  return Array(std::move(d), 1, 1);
}

Array Array::row(std::vector<Value> list) {
  // An empty list becomes a 1 by 1 array holding CellError::Calc, so the result has at least one
  // cell.
  if (list.empty()) return scalar(Value(CellError::Calc));
  // The size is taken before the move, since argument evaluation order is unspecified and the
  // moved list may already be empty.
  const std::size_t n = list.size();
  return Array(std::move(list), 1, n);
}

Array Array::column(std::vector<Value> list) {
  if (list.empty()) return scalar(Value(CellError::Calc));
  const std::size_t n = list.size();
  return Array(std::move(list), n, 1);
}

const Value* Array::get(std::size_t r, std::size_t c) const {
  if (r >= rows || c >= cols) return nullptr;
  // r * cols + c cannot exceed rows * cols - 1, but rows * cols itself may
  // not fit when the dimensions are inconsistent with the data.
  if (r > (std::numeric_limits<std::size_t>::max() - c) / cols) return nullptr;
  const std::size_t index = r * cols + c;
  if (index >= data.size()) return nullptr;
  return &data[index];
}

Value Array::get_broadcast(std::size_t r, std::size_t c) const {
  // A single row or column repeats without end: in a 1 by 3 array, position (5, 2) reads (0, 2).
  // In a 2 by 3 array the same position gives CellError::NA.
  if (rows == 1) r = 0;
  if (cols == 1) c = 0;
  const Value* v = get(r, c);
  return v ? *v : Value(CellError::NA);
}

Array Array::transpose() const {
  std::vector<Value> out;
  if (rows != 0 && cols != 0) {
    if (rows > std::numeric_limits<std::size_t>::max() / cols) {
      // Dimensions that cannot describe any block in memory: nothing to move.
      return Array({}, cols, rows);
    }
    out.reserve(rows * cols);
    for (std::size_t nr = 0; nr < cols; ++nr) {
      for (std::size_t nc = 0; nc < rows; ++nc) {
        // Each output row is a source column, so a 2 by 3 block is read as (0,0), (1,0), (0,1) and
        // so on. Cells lacking data become blanks, which keeps the output at its full size.
        const Value* v = get(nc, nr);
        out.push_back(v ? *v : Value());
      }
    }
  }
  return Array(std::move(out), cols, rows);
}

bool operator==(const Array& a, const Array& b) {
  return a.rows == b.rows && a.cols == b.cols && a.data == b.data;
}

}  // namespace cellwright_core::value
