// Array builders and a printable form of values for the lookup and
// dynamic-array tests.
#pragma once

#include <string>
#include <vector>

#include "test_ctx.h"

namespace cellwright_functions::testing {

inline const Value kT = Value::boolean(true);
inline const Value kF = Value::boolean(false);
inline const Value kNA = Value(CellError::NA);
inline const Value kRef = Value(CellError::Ref);
inline const Value kVal = Value(CellError::Value);
inline const Value kCalc = Value(CellError::Calc);
inline const Value kNum = Value(CellError::Num);
inline const Value kDiv0 = Value(CellError::Div0);

inline Value col(std::vector<Value> v) {
  // The size is read before the move; inside the call, argument order is unspecified and v could
  // already be empty.
  auto n = v.size();
  return arr(n, 1, std::move(v));
}
inline Value row(std::vector<Value> v) {
  auto n = v.size();
  return arr(1, n, std::move(v));
}
// Gives a bare list, as the search routines take it; colv and rowv wrap the same numbers in a
// column or row array.
inline std::vector<Value> nums(std::initializer_list<double> xs) {
  std::vector<Value> out;
  for (double x : xs) out.push_back(num(x));
  return out;
}
inline Value colv(std::initializer_list<double> xs) { return col(nums(xs)); }
inline Value rowv(std::initializer_list<double> xs) { return row(nums(xs)); }

// A compact text form: arrays as {a,b;c,d}, texts quoted.
inline std::string show_value(const Value& v) {
  switch (v.kind()) {
    case cellwright_core::value::Kind::Empty:
      return "_";
    case cellwright_core::value::Kind::Number: {
      // Fifteen significant digits with sign, point and exponent need at most 22 characters, so 32
      // is enough. Numbers that differ only beyond the 15th digit print alike: 0.1 + 0.2 shows as
      // 0.3.
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.15g", v.as_number());
      return buf;
    }
    case cellwright_core::value::Kind::Text:
      // The quotes keep the text "4" apart from the number 4; quotes inside the text are not
      // escaped.
      return "\"" + std::string(v.as_text()) + "\"";
    case cellwright_core::value::Kind::Bool:
      return v.as_bool() ? "TRUE" : "FALSE";
    case cellwright_core::value::Kind::Error:
      return std::string(v.as_error().as_str());
    case cellwright_core::value::Kind::Array: {
      const auto& a = v.as_array();
      std::string s = "{";
      for (std::size_t r = 0; r < a.rows; ++r) {
        if (r) s += ";";
        for (std::size_t c = 0; c < a.cols; ++c) {
          if (c) s += ",";
          // A null element is one the array does not hold. It prints as "?", apart from a stored
          // blank, which prints as "_".
          const Value* e = a.get(r, c);
          s += e ? show_value(*e) : "?";
        }
      }
      return s + "}";
    }
  }
  return "";
}

}  // namespace cellwright_functions::testing
