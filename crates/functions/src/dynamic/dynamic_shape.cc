/*
 * Generates, stacks, flattens, wraps, cuts and grows arrays for the worksheet functions defined at
 * the end. Each of those passes its arguments to a helper that returns a result or a CellError,
 * and finish turns either into the Value handed back. The helpers return at the first argument
 * that fails, so the order in which they read arguments decides which error the user sees. Several
 * of them split the source into lines and rebuild it with from_rows, and the column forms of
 * wrapping and choosing reuse the row code by transposing. The only outside state used is the
 * random source in the context.
 */
#include <cmath>

#include "dynamic_internal.h"

namespace cellwright_functions::dynamic::fn {
namespace {

using util::finish;
using util::Res;

// expand_fn checks against these two limits; dims holds the same numbers as literals.
constexpr std::size_t kMaxRows = 1048576;
constexpr std::size_t kMaxCols = 16384;

// A result that is not finite becomes #NUM! in its own cell and leaves the rest of the array
// alone. Negative zero is stored as plain zero.
Value clean(double x) {
  if (!std::isfinite(x)) return Value(CellError::Num);
  return Value::number(x == 0 ? 0.0 : x);
}

Res<Value> sequence_fn(Args a) {
  auto d = dims(a);
  if (util::failed(d)) return err(d);
  auto start = present(a, 2) ? util::num(a, 2) : Res<double>(1.0);
  if (util::failed(start)) return err(start);
  auto step = present(a, 3) ? util::num(a, 3) : Res<double>(1.0);
  if (util::failed(step)) return err(step);
  auto [rows, cols] = ok(d);
  std::vector<Value> data;
  data.reserve(rows * cols);
  // Each element is computed from its index and not from the one before, so rounding errors do not
  // add up. Two rows by three columns from 10 in steps of 5 read 10, 15, 20 and then 25, 30, 35.
  for (std::size_t k = 0; k < rows * cols; ++k) data.push_back(clean(ok(start) + ok(step) * static_cast<double>(k)));
  return util::array_val(rows, cols, std::move(data));
}

Res<Value> randarray_fn(Args a, Ctx& ctx) {
  auto d = dims(a);
  if (util::failed(d)) return err(d);
  auto lo = present(a, 2) ? util::num(a, 2) : Res<double>(0.0);
  if (util::failed(lo)) return err(lo);
  auto hi = present(a, 3) ? util::num(a, 3) : Res<double>(1.0);
  if (util::failed(hi)) return err(hi);
  bool whole = false;
  if (present(a, 4)) {
    auto b = util::opt_bool(a, 4, false);
    if (util::failed(b)) return err(b);
    whole = ok(b);
  }
  double mn = ok(lo), mx = ok(hi);
  if (mn > mx) return CellError::Value;
  auto [rows, cols] = ok(d);
  // Whole numbers are drawn between the bounds rounded inward: 1.2 to 3.8 allows 2 and 3, while
  // 1.2 to 1.8 gives 2 above 1 and so #VALUE!.
  double wlo = std::ceil(mn), whi = std::floor(mx);
  if (whole && wlo > whi) return CellError::Value;
  std::vector<Value> data;
  data.reserve(rows * cols);
  for (std::size_t k = 0; k < rows * cols; ++k) {
    double r = ctx.random();
    // The + 1 makes the upper bound reachable: with bounds 2 and 3 and a draw of 0.6, floor(2 *
    // 0.6) is 1 and the result is 3. The min holds the result at the upper bound if rounding
    // carries the product too far.
    double x = whole ? std::min(whi, wlo + std::floor((whi - wlo + 1) * r)) : mn + (mx - mn) * r;
    data.push_back(clean(x));
  }
  return util::array_val(rows, cols, std::move(data));
}

Res<Value> vstack_fn(Args a) {
  std::vector<std::vector<Value>> rows;
  std::size_t total = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto arr = arr_arg(a, i);
    if (util::failed(arr)) return err(arr);
    total += ok(arr)->rows * ok(arr)->cols;
    // Tested before the lines are copied, so an oversized stack stops early. This total leaves out
    // padding; from_rows checks the padded size.
    if (total > util::kMaxElements) return CellError::Num;
    for (auto& line : lines_of(*ok(arr))) rows.push_back(std::move(line));
  }
  // Narrower arrays are filled on the right with #N/A: a single cell above a row of three gives a
  // first row of the value and two #N/A.
  return from_rows(rows, Value(CellError::NA));
}

Res<Value> hstack_fn(Args a) {
  std::vector<ArrayPtr> arrays;
  std::size_t total = 0, height = 0, width = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto arr = arr_arg(a, i);
    if (util::failed(arr)) return err(arr);
    total += ok(arr)->rows * ok(arr)->cols;
    if (total > util::kMaxElements) return CellError::Num;
    height = std::max(height, ok(arr)->rows);
    width += ok(arr)->cols;
    arrays.push_back(ok(arr));
  }
  // Checks the padded rectangle before any row is allocated, since one tall array beside a wide
  // one can need far more cells than the two hold.
  if (width != 0 && height > util::kMaxElements / width) return CellError::Num;
  std::vector<std::vector<Value>> rows(height);
  for (std::size_t r = 0; r < height; ++r) {
    rows[r].reserve(width);
    for (const auto& arr : arrays) {
      for (std::size_t c = 0; c < arr->cols; ++c) {
        const Value* v = r < arr->rows ? arr->get(r, c) : nullptr;
        // A row below the end of a shorter array gives #N/A, but an element absent from the data
        // inside the array's own shape reads as Empty.
        rows[r].push_back(r < arr->rows ? (v ? *v : Value()) : Value(CellError::NA));
      }
    }
  }
  return from_rows(rows, Value(CellError::NA));
}

// An argument given several values where one is wanted: these functions
// already return an array, so they give #VALUE! rather than lift over it.
bool several(Args a, std::size_t i) {
  if (i >= a.size() || !a[i].value.is_array()) return false;
  const Array& x = a[i].value.as_array();
  // A 1 by 1 array still passes as a single value.
  return x.rows * x.cols > 1;
}

// Lists the elements in scan order. The ignore code 0 keeps everything, 1 skips blanks, 2 skips
// errors and 3 skips both.
Res<std::vector<Value>> flat_filtered(Args a) {
  auto arr = arr_arg(a, 0);
  if (util::failed(arr)) return err(arr);
  std::int64_t ignore = 0;
  if (several(a, 1)) return CellError::Value;
  if (present(a, 1)) {
    auto n = util::num(a, 1);
    if (util::failed(n)) return err(n);
    double t = std::trunc(ok(n));
    // The code is compared as a double before the cast, so NaN and huge values are refused here.
    // Fractions are cut first, so 1.9 acts as 1.
    if (t != 0 && t != 1 && t != 2 && t != 3) return CellError::Value;
    ignore = static_cast<std::int64_t>(t);
  }
  auto by_col = util::opt_bool(a, 2, false);
  if (util::failed(by_col)) return err(by_col);
  const Array& x = *ok(arr);
  std::vector<Value> out;
  auto visit = [&](std::size_t r, std::size_t c) {
    const Value* p = x.get(r, c);
    Value v = p ? *p : Value();
    if (v.is_empty() && (ignore == 1 || ignore == 3)) return;
    if (v.is_error() && (ignore == 2 || ignore == 3)) return;
    out.push_back(std::move(v));
  };
  // For rows 1, 2 and 3, 4 the column scan gives 1, 3, 2, 4 and the row scan 1, 2, 3, 4.
  if (ok(by_col)) {
    for (std::size_t c = 0; c < x.cols; ++c)
      for (std::size_t r = 0; r < x.rows; ++r) visit(r, c);
  } else {
    for (std::size_t r = 0; r < x.rows; ++r)
      for (std::size_t c = 0; c < x.cols; ++c) visit(r, c);
  }
  // Reached with nothing kept when, for example, each element was skipped.
  if (out.empty()) return CellError::Calc;
  return out;
}

Res<Value> wrap(Args a, bool rows) {
  auto arr = arr_arg(a, 0);
  if (util::failed(arr)) return err(arr);
  const Array& x = *ok(arr);
  if (x.rows != 1 && x.cols != 1) return CellError::Value;
  // Several wrap counts lift, as Excel lifts them: each member is what its
  // own count gives in one cell, the first value of that wrap.
  if (a.size() > 1 && a[1].value.is_array() && a[1].value.as_array().data.size() > 1) {
    const Array& counts = a[1].value.as_array();
    // The arguments are copied so that the count can be replaced for each call. A failing count
    // fills only its own cell: counts 2 and 0 give the first value and #NUM!.
    std::vector<Arg> one(a.begin(), a.end());
    std::vector<Value> out;
    out.reserve(counts.rows * counts.cols);
    for (std::size_t r = 0; r < counts.rows; ++r) {
      for (std::size_t c = 0; c < counts.cols; ++c) {
        const Value* k = counts.get(r, c);
        one[1] = Arg{k ? *k : Value(), false};
        auto member = wrap(one, rows);
        out.push_back(util::failed(member) ? Value(err(member)) : ok(member).scalar());
      }
    }
    return util::array_val(counts.rows, counts.cols, std::move(out));
  }
  auto n = util::num(a, 1);
  if (util::failed(n)) return err(n);
  double count = std::trunc(ok(n));
  if (!std::isfinite(count) || count < 1) return CellError::Num;
  Value pad = present(a, 2) ? a[2].value.scalar() : Value(CellError::NA);
  auto lines = lines_of(x);
  std::vector<Value> items;
  for (auto& l : lines)
    for (auto& v : l) items.push_back(std::move(v));
  std::size_t total = items.size();
  // A count above the element count gives lines of all the elements.
  std::size_t w = count >= static_cast<double>(total) ? total : static_cast<std::size_t>(count);
  // With no elements the width would be 0; it is held at 1, the loop adds no line and from_rows
  // returns #CALC!.
  w = std::max<std::size_t>(w, 1);
  std::vector<std::vector<Value>> out;
  for (std::size_t i = 0; i * w < total; ++i) {
    std::vector<Value> line(items.begin() + static_cast<std::ptrdiff_t>(i * w),
                            items.begin() + static_cast<std::ptrdiff_t>(std::min((i + 1) * w, total)));
    // Only the last line can be short. Five elements with a count of 2 give 1 2, then 3 4, then 5
    // and the pad.
    line.resize(w, pad);
    out.push_back(std::move(line));
  }
  auto res = from_rows(out, pad);
  if (util::failed(res) || rows) return res;
  // Columns are the wrapped rows transposed, so the same five elements read 1 3 5 over 2 4 pad.
  return Value(ok(res).as_array().transpose());
}

// The kept range [begin, end) of n lines for a TAKE or DROP count.
Res<std::pair<std::size_t, std::size_t>> span_of(std::int64_t k, std::size_t n, bool take) {
  // The size of the count is capped at n, so asking for more lines than exist means all of them.
  // For n = 5, taking 2 keeps [0, 2) and taking -2 keeps [3, 5); dropping 2 keeps [2, 5) and
  // dropping -2 keeps [0, 3).
  auto m = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(k < 0 ? -k : k), n));
  std::pair<std::size_t, std::size_t> out;
  if (take) {
    if (k == 0) return CellError::Calc;
    out = k > 0 ? std::pair{std::size_t{0}, m} : std::pair{n - m, n};
  } else {
    out = k >= 0 ? std::pair{m, n} : std::pair{std::size_t{0}, n - m};
    // Dropping every line leaves an empty range, which is an error just as taking 0 is; dropping 0
    // keeps everything.
    if (out.first >= out.second) return CellError::Calc;
  }
  return out;
}

// TAKE, DROP and EXPAND refuse a count given as several values (a range or
// an array where one number belongs), as Excel does, instead of reading the
// first.
Res<Value> take_drop(Args a, bool take) {
  auto arr = arr_arg(a, 0);
  if (util::failed(arr)) return err(arr);
  const Array& x = *ok(arr);
  if (several(a, 1) || several(a, 2)) return CellError::Value;
  auto r = opt_count(a, 1);
  if (util::failed(r)) return err(r);
  // Both ranges start as the full extent, so an omitted count leaves that direction uncut.
  std::pair<std::size_t, std::size_t> rows{0, x.rows}, cols{0, x.cols};
  if (ok(r)) {
    auto s = span_of(*ok(r), x.rows, take);
    if (util::failed(s)) return err(s);
    rows = ok(s);
  }
  auto c = opt_count(a, 2);
  if (util::failed(c)) return err(c);
  if (ok(c)) {
    auto s = span_of(*ok(c), x.cols, take);
    if (util::failed(s)) return err(s);
    cols = ok(s);
  }
  std::vector<std::vector<Value>> out;
  for (std::size_t i = rows.first; i < rows.second; ++i) {
    std::vector<Value> line;
    for (std::size_t j = cols.first; j < cols.second; ++j) {
      const Value* v = x.get(i, j);
      line.push_back(v ? *v : Value());
    }
    out.push_back(std::move(line));
  }
  return from_rows(out, Value());
}

Res<Value> choose_lines(Args a, bool rows) {
  auto arr = arr_arg(a, 0);
  if (util::failed(arr)) return err(arr);
  Array work = rows ? *ok(arr) : ok(arr)->transpose();
  auto lines = lines_of(work);
  const auto count = static_cast<std::int64_t>(lines.size());
  std::vector<std::vector<Value>> picked;
  for (std::size_t i = 1; i < a.size(); ++i) {
    auto list = int_list(a[i].value);
    if (util::failed(list)) return err(list);
    // The whole list is checked before any of its lines is picked. Zero is refused because
    // positions count from 1, or from -1 at the end.
    for (auto n : ok(list)) {
      if (n == 0 || n > count || n < -count) return CellError::Value;
    }
    for (auto n : ok(list)) {
      // With 4 lines, 1 maps to index 0 and -1 to index 3.
      std::size_t at = static_cast<std::size_t>(n > 0 ? n - 1 : count + n);
      // Copied and not moved, because the same line may be picked again.
      picked.push_back(lines[at]);
      if (work.cols != 0 && picked.size() > util::kMaxElements / work.cols) return CellError::Num;
    }
  }
  auto out = from_rows(picked, Value());
  if (util::failed(out) || rows) return out;
  return Value(ok(out).as_array().transpose());
}

Res<Value> expand_fn(Args a) {
  auto arr = arr_arg(a, 0);
  if (util::failed(arr)) return err(arr);
  const Array& x = *ok(arr);
  if (several(a, 1) || several(a, 2)) return CellError::Value;
  auto r = opt_count(a, 1);
  if (util::failed(r)) return err(r);
  auto c = opt_count(a, 2);
  if (util::failed(c)) return err(c);
  // An omitted size keeps the present one. A given size may not be smaller than the source, since
  // this function only grows an array.
  std::int64_t rows = ok(r) ? *ok(r) : static_cast<std::int64_t>(x.rows);
  std::int64_t cols = ok(c) ? *ok(c) : static_cast<std::int64_t>(x.cols);
  if (rows < static_cast<std::int64_t>(x.rows) || cols < static_cast<std::int64_t>(x.cols)) return CellError::Value;
  // The separate limits are tested first, which keeps the product below far inside int64.
  if (rows > static_cast<std::int64_t>(kMaxRows) || cols > static_cast<std::int64_t>(kMaxCols) ||
      rows * cols > static_cast<std::int64_t>(util::kMaxElements)) {
    return CellError::Num;
  }
  Value pad = present(a, 3) ? a[3].value.scalar() : Value(CellError::NA);
  auto R = static_cast<std::size_t>(rows), C = static_cast<std::size_t>(cols);
  std::vector<Value> data(R * C, pad);
  for (std::size_t i = 0; i < x.rows; ++i) {
    for (std::size_t j = 0; j < x.cols; ++j) {
      const Value* v = x.get(i, j);
      // The grid starts full of the pad, then the source is laid over its top left corner. A gap
      // in the source is written as Empty, so the pad shows only in the added cells.
      data[i * C + j] = v ? *v : Value();
    }
  }
  return util::array_val(R, C, std::move(data));
}

}  // namespace

Value sequence(Args a, Ctx&) { return finish(sequence_fn(a)); }
Value randarray(Args a, Ctx& ctx) { return finish(randarray_fn(a, ctx)); }
Value vstack(Args a, Ctx&) { return finish(vstack_fn(a)); }
Value hstack(Args a, Ctx&) { return finish(hstack_fn(a)); }
Value torow(Args a, Ctx&) {
  auto f = flat_filtered(a);
  if (util::failed(f)) return finish(err(f));
  // The size is read before the vector is moved from; within one call C++ leaves the order of
  // evaluating arguments open.
  std::size_t n = ok(f).size();
  return finish(util::array_val(1, n, std::move(std::get<0>(f))));
}
Value tocol(Args a, Ctx&) {
  auto f = flat_filtered(a);
  if (util::failed(f)) return finish(err(f));
  std::size_t n = ok(f).size();
  return finish(util::array_val(n, 1, std::move(std::get<0>(f))));
}
Value wraprows(Args a, Ctx&) { return finish(wrap(a, true)); }
Value wrapcols(Args a, Ctx&) { return finish(wrap(a, false)); }
Value take(Args a, Ctx&) { return finish(take_drop(a, true)); }
Value drop(Args a, Ctx&) { return finish(take_drop(a, false)); }
Value chooserows(Args a, Ctx&) { return finish(choose_lines(a, true)); }
Value choosecols(Args a, Ctx&) { return finish(choose_lines(a, false)); }
Value expand(Args a, Ctx&) { return finish(expand_fn(a)); }

}  // namespace cellwright_functions::dynamic::fn
