// The value operators: arithmetic, concatenation and comparison with array
// broadcasting, the unary numeric operators and TEXT's element-wise form.
#include <cmath>

#include "cellwright_core/compare.h"
#include "cellwright_numfmt/value_format.h"
#include "eval/internal.h"

namespace cellwright_calc::eval {

using ast::BinOp;
using cellwright_core::date::DateSystem;

// Applies an operator to two single values; zip2 handles arrays by calling this for each pair of
// elements. Errors pass through before any conversion and the left one wins, so #N/A + #DIV/0! is
// #N/A.
Value binary_scalar(BinOp op, const Value& left, const Value& right, DateSystem date_system) {
  if (left.is_error()) return left;
  if (right.is_error()) return right;
  switch (op) {
    case BinOp::Add:
    case BinOp::Sub:
    case BinOp::Mul:
    case BinOp::Div:
    case BinOp::Pow: {
      // Operands convert left to right, so when neither is a number the left one's error is the
      // result.
      auto a = left.to_number_in(date_system);
      if (!a) return Value(a.error());
      auto b = right.to_number_in(date_system);
      if (!b) return Value(b.error());
      const double x = *a, y = *b;
      switch (op) {
        case BinOp::Add:
          return number_result(x + y);
        case BinOp::Sub:
          return number_result(x - y);
        case BinOp::Mul:
          return number_result(x * y);
        case BinOp::Div:
          // Tested before dividing, because number_result would turn the infinity or NaN into
          // #NUM!. This covers 0/0 as well.
          if (y == 0) return Value(CellError::Div0);
          return number_result(x / y);
        default:
          // std::pow gives 1 for 0^0 and an infinity for 0 to a negative power, so both cases are
          // settled before the call. Other undefined powers, such as (-8)^0.5, come back as NaN
          // and become #NUM!.
          if (x == 0 && y == 0) return Value(CellError::Num);
          if (x == 0 && y < 0) return Value(CellError::Div0);
          return number_result(std::pow(x, y));
      }
    }
    case BinOp::Concat: {
      auto a = left.to_text();
      if (!a) return Value(a.error());
      auto b = right.to_text();
      if (!b) return Value(b.error());
      // The limit is in bytes, not characters, and is checked before the joined string is
      // allocated.
      if (a->size() + b->size() > kMaxConcatBytes) return Value(CellError::Value);
      std::string out;
      out.reserve(a->size() + b->size());
      out += *a;
      out += *b;
      return Value::text(std::move(out));
    }
    case BinOp::Eq:
    case BinOp::Ne:
    case BinOp::Lt:
    case BinOp::Gt:
    case BinOp::Le:
    case BinOp::Ge: {
      // One three-way comparison serves all six operators, each testing its outcome against zero.
      const auto c = cellwright_core::value::compare(left, right);
      bool r = false;
      switch (op) {
        case BinOp::Eq:
          r = c == 0;
          break;
        case BinOp::Ne:
          r = c != 0;
          break;
        case BinOp::Lt:
          r = c < 0;
          break;
        case BinOp::Gt:
          r = c > 0;
          break;
        case BinOp::Le:
          r = c <= 0;
          break;
        default:
          r = c >= 0;
          break;
      }
      return Value::boolean(r);
    }
    default:
      return Value(CellError::Value);
  }
}

namespace {

// Broadcasts `f` over two values as the operators do: a scalar meets every
// element, two arrays combine to the larger shape with #N/A outside either.
template <typename F>
Value broadcast(const Value& left, const Value& right, F&& f) {
  // Two plain values give a plain result, with no 1 x 1 array around it.
  if (!left.is_array() && !right.is_array()) return f(left, right);
  auto [lr, lc] = dims(left);
  auto [rr, rc] = dims(right);
  std::size_t rows = 0, cols = 0;
  if (left.is_array() && right.is_array()) {
    // Rows and columns combine separately: 3 x 1 with 1 x 4 makes 3 x 4, and 2 x 2 with 3 x 3
    // makes 3 x 3.
    rows = combine_size(lr, rr);
    cols = combine_size(lc, rc);
  } else if (left.is_array()) {
    rows = lr;
    cols = lc;
  } else {
    rows = rr;
    cols = rc;
  }
  // An array without elements has no value to operate on, as a number it
  // reads as #VALUE! (the same as Value::to_number_in gives for it).
  if (rows == 0 || cols == 0) return Value(CellError::Value);
  // Must follow the zero check, as it divides by `cols`; in this form the product cannot overflow
  // before it is compared.
  if (rows > kMaxCells / cols) return Value(CellError::Num);
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) {
      // Elements are produced row by row, the order Array stores them in.
      out.push_back(f(left.is_array() ? left.as_array().get_broadcast(i, j) : left,
                      right.is_array() ? right.as_array().get_broadcast(i, j) : right));
    }
  }
  return Value(Array(std::move(out), rows, cols));
}

// An error in the value is returned before the format is looked at. The formatter takes a flag for
// the 1904 date system, since a serial number means another day there.
Value text_one(const Value& value, const Value& format, DateSystem sys) {
  if (value.is_error()) return value;
  auto code = format.to_text();
  if (!code) return Value(code.error());
  auto r = cellwright_numfmt::text_function(value, *code, sys == DateSystem::D1904);
  if (r.index() == 1) return Value(std::get<1>(r));
  return Value::text(std::get<0>(std::move(r)));
}

}  // namespace

Value zip2(const Value& left, const Value& right, BinOp op, DateSystem date_system) {
  return broadcast(left, right,
                   [&](const Value& a, const Value& b) { return binary_scalar(op, a, b, date_system); });
}

Value zip2_text(const Value& value, const Value& format, DateSystem date_system) {
  return broadcast(value, format, [&](const Value& a, const Value& b) { return text_one(a, b, date_system); });
}

// Recurses into arrays, so each element follows the scalar rules and an error stays in its own
// place: negating {1,#N/A,3} gives {-1,#N/A,-3}.
Value map_unary(const Value& value, ast::UnOpKind op, bool keep_text, DateSystem date_system) {
  // Unary plus changes nothing in Excel: a text or a logical stays as it is.
  if ((value.is_text() || value.is_bool()) && keep_text) return value;
  if (value.is_error()) return value;
  if (value.is_array()) {
    const Array& a = value.as_array();
    // Catches an empty array here as #VALUE!, before make_array could answer #CALC!, which matches
    // what the binary operators give.
    if (a.data.empty() || a.rows == 0 || a.cols == 0) return Value(CellError::Value);
    std::vector<Value> out;
    out.reserve(a.data.size());
    for (const Value& v : a.data) out.push_back(map_unary(v, op, keep_text, date_system));
    return make_array(std::move(out), a.rows, a.cols);
  }
  auto x = value.to_number_in(date_system);
  if (!x) return Value(x.error());
  switch (op) {
    case ast::UnOpKind::Neg:
      // Negating 0 yields negative zero, which number_result turns back into plain 0.
      return number_result(-*x);
    case ast::UnOpKind::Percent:
      return number_result(*x / 100);
    default:
      // Unary plus on anything not returned earlier still converts to a number, so with
      // `keep_text` off a text is read as a number or gives its conversion error.
      return number_result(*x);
  }
}

}  // namespace cellwright_calc::eval
