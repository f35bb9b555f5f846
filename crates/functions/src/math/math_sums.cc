/*
 * Computes the sum, product and matrix worksheet functions. The wrappers in detail turn their
 * arguments into doubles through shared helpers such as plain_sum, pair_sum, matrix and square, do
 * the arithmetic and return a Value. Those helpers give either a result or a CellError, so a
 * caller tests util::failed before taking the number and hands an error on as the cell's result.
 * Matrices are flat vectors in row order: element (r, c) sits at r * cols + c.
 */
#include <algorithm>

#include "math_internal.h"

namespace cellwright_functions::math {

using cellwright_core::value::Array;
using detail::element;
using detail::Res;

namespace {

Res<double> plain_sum(Args args) {
  auto nums = util::numbers(args);
  if (util::failed(nums)) return std::get<1>(nums);
  // Adding to -0.0 leaves the other operand as it is, even another -0.0, whose sign a start of
  // +0.0 would lose. With no numbers the sum stays -0.0, which still compares equal to 0.
  double s = -0.0;
  for (double x : std::get<0>(nums)) s += x;
  return s;
}

constexpr std::size_t kMaxSquare = 2000;

}  // namespace

Res<Matrix> matrix(const Value& arg) {
  auto a = util::as_array(arg);
  Matrix m;
  m.rows = a->rows;
  m.cols = a->cols;
  // The limit is divided rather than the sizes multiplied, so rows * cols cannot overflow before
  // it is checked; the zero test guards the division.
  if (m.cols != 0 && m.rows > util::kMaxElements / m.cols) return CellError::Num;
  const std::size_t n = m.rows * m.cols;
  m.data.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Value& e = element(*a, i);
    if (e.is_error()) return e.as_error();
    // Text, logicals and blanks fail the whole matrix instead of counting as 0. The first bad
    // element in row order decides which error is returned.
    if (!e.is_number()) return CellError::Value;
    m.data.push_back(e.as_number());
  }
  return m;
}

Res<Matrix> square(Args args) {
  if (args.empty()) return CellError::Value;
  auto m = matrix(args[0].value);
  if (util::failed(m)) return m;
  const Matrix& mm = std::get<0>(m);
  if (mm.rows != mm.cols) return CellError::Value;
  // Elimination takes on the order of n^3 steps, about 8,000,000,000 at n = 2000, so larger
  // matrices are refused here for both MDETERM and MINVERSE.
  if (mm.rows > kMaxSquare) return CellError::Num;
  return m;
}

Res<double> pair_sum(Args args, double (*term)(double x, double y)) {
  if (args.size() < 2) return CellError::Value;
  auto a = util::as_array(args[0].value);
  auto b = util::as_array(args[1].value);
  const std::size_t n = a->rows * a->cols;
  // Only the element counts must agree, not the shapes: a 1x6 array pairs with a 2x3 one, element
  // by element in row order.
  if (n != b->rows * b->cols) return CellError::NA;
  double sum = 0;
  bool any = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Value& x = element(*a, i);
    const Value& y = element(*b, i);
    if (x.is_error()) return x.as_error();
    if (y.is_error()) return y.as_error();
    // A pair counts only when both sides are numbers; otherwise both are skipped, so a blank
    // opposite 5 adds nothing.
    if (x.is_number() && y.is_number()) {
      sum += term(x.as_number(), y.as_number());
      any = true;
    }
  }
  if (!any) return CellError::Div0;
  return sum;
}

namespace detail {

Value w_sum(Args args, Ctx&) { return fin(plain_sum(args)); }

Value w_percentof(Args args, Ctx&) {
  if (args.size() < 2) return Value(CellError::Value);
  auto part = plain_sum(args.subspan(0, 1));
  if (util::failed(part)) return Value(std::get<1>(part));
  auto all = plain_sum(args.subspan(1, 1));
  if (util::failed(all)) return Value(std::get<1>(all));
  // This also catches a total with no numbers in it, since -0.0 == 0 holds.
  if (std::get<0>(all) == 0) return Value(CellError::Div0);
  return fin(Res<double>(std::get<0>(part) / std::get<0>(all)));
}

Value w_sumsq(Args args, Ctx&) {
  auto nums = util::numbers(args);
  if (util::failed(nums)) return Value(std::get<1>(nums));
  double s = -0.0;
  for (double x : std::get<0>(nums)) s += x * x;
  return fin(Res<double>(s));
}

Value w_product(Args args, Ctx&) {
  auto nums = util::numbers(args);
  if (util::failed(nums)) return Value(std::get<1>(nums));
  const auto& v = std::get<0>(nums);
  // The loop below would give 1 for an empty list; a product of no numbers is 0 here.
  if (v.empty()) return Value::number(0);
  double p = 1;
  for (double x : v) p *= x;
  return fin(Res<double>(p));
}

Value w_sumproduct(Args args, Ctx&) {
  struct Operand {
    std::shared_ptr<const Array> a;
    // Must be read from the argument itself, because as_array makes a single value look like an
    // array. Text fails the call as a single value but counts as 0 inside an array.
    bool single;
  };
  std::vector<Operand> ops;
  ops.reserve(args.size());
  for (const auto& arg : args) ops.push_back({util::as_array(arg.value), !arg.value.is_array()});
  if (ops.empty()) return Value(CellError::Value);
  const std::size_t rows = ops[0].a->rows, cols = ops[0].a->cols;
  for (const auto& op : ops) {
    // Unlike pair_sum, the shapes must match exactly: 1x6 against 2x3 is an error.
    if (op.a->rows != rows || op.a->cols != cols) return Value(CellError::Value);
  }
  const std::size_t n = rows * cols;
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double p = 1;
    bool zero = false;
    for (const auto& op : ops) {
      const Value& e = element(*op.a, i);
      if (e.is_number()) {
        p *= e.as_number();
      } else if (e.is_error()) {
        return Value(e.as_error());
      } else if (e.is_text() && op.single) {
        return Value(CellError::Value);
      } else {
        // Text in a range, booleans and blanks count as 0; later arrays are
        // still checked for errors.
        zero = true;
      }
    }
    if (!zero) sum += p;
  }
  return fin(Res<double>(sum));
}

Value w_sumx2my2(Args args, Ctx&) {
  return fin(pair_sum(args, [](double x, double y) { return x * x - y * y; }));
}
Value w_sumx2py2(Args args, Ctx&) {
  return fin(pair_sum(args, [](double x, double y) { return x * x + y * y; }));
}
Value w_sumxmy2(Args args, Ctx&) {
  return fin(pair_sum(args, [](double x, double y) { return (x - y) * (x - y); }));
}

Value w_mmult(Args args, Ctx&) {
  if (args.size() < 2) return Value(CellError::Value);
  auto ra = matrix(args[0].value);
  if (util::failed(ra)) return Value(std::get<1>(ra));
  auto rb = matrix(args[1].value);
  if (util::failed(rb)) return Value(std::get<1>(rb));
  const Matrix& a = std::get<0>(ra);
  const Matrix& b = std::get<0>(rb);
  if (a.cols != b.rows) return Value(CellError::Value);
  // Size and work limits, checked in a wide type so no product overflows.
  const unsigned __int128 m = static_cast<unsigned __int128>(a.rows) * b.cols;
  // The first limit bounds the result's cells, the second the multiply-adds. Two 1000x1000
  // matrices need 1,000,000,000 and pass; two 1300x1300 need 2,197,000,000 and give Num.
  if (m > 10'000'000 || m * a.cols > 2'000'000'000) return Value(CellError::Num);
  const std::size_t n = a.rows, s = a.cols, p = b.cols;
  std::vector<double> out(n * p, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < s; ++j) {
      const double x = a.data[i * s + j];
      // Skipping zeros keeps an infinity in b from making a NaN.
      if (x == 0) continue;
      const double* brow = &b.data[j * p];
      double* orow = &out[i * p];
      for (std::size_t k = 0; k < p; ++k) orow[k] += x * brow[k];
    }
  }
  return fin(to_value_array(n, p, out));
}

// Reduces the matrix to upper triangular form and multiplies the pivots, negating for each row
// swap. For rows (0, 2) and (3, 4) the rows swap, det becomes -1, and the pivots 3 and 2 make it
// -6.
Value w_mdeterm(Args args, Ctx&) {
  auto rm = square(args);
  if (util::failed(rm)) return Value(std::get<1>(rm));
  Matrix m = std::get<0>(std::move(rm));
  const std::size_t n = m.rows;
  auto at = [&](std::size_t r, std::size_t c) -> double& { return m.data[r * n + c]; };
  double det = 1;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t u = i;
    double best = std::fabs(at(i, i));
    for (std::size_t r = i + 1; r < n; ++r) {
      if (std::fabs(at(r, i)) > best) {
        best = std::fabs(at(r, i));
        u = r;
      }
    }
    // The largest candidate in the column is 0, so the matrix is singular; stopping here also
    // avoids dividing by a zero pivot.
    if (best == 0) {
      det = 0;
      break;
    }
    if (u != i) {
      for (std::size_t c = 0; c < n; ++c) std::swap(at(i, c), at(u, c));
      det = -det;
    }
    const double g = at(i, i);
    for (std::size_t k = i + 1; k < n; ++k) {
      const double factor = at(k, i) / g;
      if (factor == 0) continue;
      for (std::size_t c = i; c < n; ++c) at(k, c) -= factor * at(i, c);
    }
    det *= g;
  }
  if (std::fabs(det) > 1e-300) det = clean(det);
  return fin(Res<double>(det));
}

Value w_minverse(Args args, Ctx&) {
  auto rm = square(args);
  if (util::failed(rm)) return Value(std::get<1>(rm));
  Matrix m = std::get<0>(std::move(rm));
  const std::size_t n = m.rows;
  std::vector<double> inv(n * n, 0.0);
  for (std::size_t i = 0; i < n; ++i) inv[i * n + i] = 1;
  auto A = [&](std::size_t r, std::size_t c) -> double& { return m.data[r * n + c]; };
  auto I = [&](std::size_t r, std::size_t c) -> double& { return inv[r * n + c]; };
  double largest = 0;
  for (double x : m.data) largest = std::max(largest, std::fabs(x));
  // The singularity threshold scales with the largest element: with a largest element of 4, a
  // pivot must exceed 4e-15.
  const double tol = std::max(largest, 1e-300) * 1e-15;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t d = k;
    double best = std::fabs(A(k, k));
    for (std::size_t r = k + 1; r < n; ++r) {
      if (std::fabs(A(r, k)) > best) {
        best = std::fabs(A(r, k));
        d = r;
      }
    }
    // Written as a negated comparison so that a NaN pivot is refused too.
    if (!(best > tol)) return Value(CellError::Num);
    if (d != k) {
      for (std::size_t c = 0; c < n; ++c) {
        std::swap(A(k, c), A(d, c));
        std::swap(I(k, c), I(d, c));
      }
    }
    // Copied because the loop overwrites A(k, k) while later columns still need the old value; g
    // below is copied for the same reason.
    const double piv = A(k, k);
    for (std::size_t c = 0; c < n; ++c) {
      A(k, c) /= piv;
      I(k, c) /= piv;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      const double g = A(i, k);
      if (g == 0) continue;
      for (std::size_t c = 0; c < n; ++c) {
        A(i, c) -= g * A(k, c);
        I(i, c) -= g * I(k, c);
      }
    }
  }
  std::vector<Value> elems;
  elems.reserve(n * n);
  for (double x : inv) {
    if (std::fabs(x) < 1e-15) x = 0;
    // An overflowed element becomes an error in its own cell, and the rest of the inverse is kept.
    elems.push_back(std::isfinite(x) ? Value::number(x) : Value(CellError::Num));
  }
  return fin(util::array_val(n, n, std::move(elems)));
}

Value w_munit(Args args, Ctx&) {
  auto d = util::num(args, 0);
  if (util::failed(d)) return Value(std::get<1>(d));
  // The fraction is dropped before the size check, so 2.9 asks for a 2x2 matrix.
  const double n = std::trunc(std::get<0>(d));
  auto size = util::check_size(n, n);
  if (util::failed(size)) return Value(std::get<1>(size));
  const std::size_t k = std::get<0>(size).first;
  std::vector<Value> elems(k * k, Value::number(0));
  for (std::size_t i = 0; i < k; ++i) elems[i * k + i] = Value::number(1);
  return fin(util::array_val(k, k, std::move(elems)));
}

}  // namespace detail
}  // namespace cellwright_functions::math
