#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_core/cell_error.h"
#include "cellwright_core/date_system.h"
#include "plv_base/result.h"

namespace cellwright_core::value {

struct Array;

// The kinds of a value, in their fixed order.
enum class Kind : std::uint8_t { Empty = 0, Number = 1, Text = 2, Bool = 3, Error = 4, Array = 5 };

// The result of a coercion: a T, or the spreadsheet error that stopped it.
template <class T>
using Coerced = plv_base::Result<T, CellError>;

// The value of a cell, a formula result, a function argument or an array
// element. Immutable; copies share text and array storage (atomic reference
// counts), so copying is cheap and thread-safe.
class Value {
 public:
  Value() = default;     // Empty
  Value(std::string s);  // Text
  Value(CellError e) : v_(std::in_place_index<4>, e) {}
  Value(Array a);                         // Array
  Value(std::shared_ptr<const Array> a);  // Array sharing `a` (null gives Empty)

  static Value empty() { return Value(); }
  static Value number(double x) {
    Value v;
    v.v_.emplace<1>(x);
    return v;
  }
  static Value text(std::string s) { return Value(std::move(s)); }
  static Value text(std::string_view s) { return Value(std::string(s)); }
  static Value text(const char* s) { return Value(std::string(s)); }
  static Value text(std::shared_ptr<const std::string> s);  // null gives ""
  static Value boolean(bool b) {
    Value v;
    v.v_.emplace<3>(b);
    return v;
  }
  static Value error(CellError e) { return Value(e); }
  static Value array(Array a);

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_empty() const { return v_.index() == 0; }
  bool is_number() const { return v_.index() == 1; }
  bool is_text() const { return v_.index() == 2; }
  bool is_bool() const { return v_.index() == 3; }
  bool is_error() const { return v_.index() == 4; }
  bool is_array() const { return v_.index() == 5; }

  // Payload accessors; each requires the matching kind.
  double as_number() const { return std::get<1>(v_); }
  std::string_view as_text() const { return *std::get<2>(v_); }
  const std::shared_ptr<const std::string>& text_ptr() const { return std::get<2>(v_); }
  bool as_bool() const { return std::get<3>(v_); }
  CellError as_error() const { return std::get<4>(v_); }
  const Array& as_array() const { return *std::get<5>(v_); }
  const std::shared_ptr<const Array>& array_ptr() const { return std::get<5>(v_); }

  // Kind rank for mixed comparisons: Number 0, Text 1, Bool 2, Error 3,
  // Empty 4, Array 5.
  std::uint8_t rank() const;

  // An array's first element (Empty when it has none); any other value as is.
  Value scalar() const;

  // Empty 0, Number itself, Bool 1/0, Text through the typed-number
  // recognition (else #VALUE!), Error itself, Array its first element (0 when
  // it has none).
  Coerced<double> to_number_in(date::DateSystem sys) const;
  // Empty false, Number != 0 (NaN true), Bool itself, Text "TRUE"/"FALSE" in any
  // ASCII case without trimming (else #VALUE!), Error itself, Array first element.
  Coerced<bool> to_bool() const;
  // Empty "", Number number_to_text, Text itself, Bool "TRUE"/"FALSE", Error
  // itself (as the failure), Array first element ("" when it has none).
  Coerced<std::string> to_text() const;
  // Plain text where no number format applies: an error's literal, else
  // to_text, else "".
  std::string display() const;

  // Structural identity (same kind, same payload; numbers by ==, arrays
  // element by element). Not the spreadsheet comparison: use compare() for that.
  friend bool operator==(const Value& a, const Value& b);

 private:
  std::variant<std::monostate, double, std::shared_ptr<const std::string>, bool, CellError,
               std::shared_ptr<const Array>>
      v_;
};

// A rectangular block of values, row by row: element (r, c) is data[r * cols + c].
// Readers never assume rows * cols == data.size(): an index outside `data` is
// an absent element.
struct Array {
  std::vector<Value> data;
  std::size_t rows = 0;
  std::size_t cols = 0;

  Array() = default;
  Array(std::vector<Value> d, std::size_t r, std::size_t c)
      : data(std::move(d)), rows(r), cols(c) {}

  static Array scalar(Value v);
  // One row (1 x n) / one column (n x 1); an empty list gives scalar(#CALC!).
  static Array row(std::vector<Value> list);
  static Array column(std::vector<Value> list);

  // Rows become columns; an element missing from `data` becomes Empty.
  Array transpose() const;
  // Element (r, c), or nullptr when it falls outside the array or `data`.
  const Value* get(std::size_t r, std::size_t c) const;
  // Element with broadcasting: one row takes r as 0, one column takes c as 0;
  // a position still outside gives #N/A.
  Value get_broadcast(std::size_t r, std::size_t c) const;

  friend bool operator==(const Array& a, const Array& b);
};

}  // namespace cellwright_core::value
