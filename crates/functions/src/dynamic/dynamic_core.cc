/*
 * Implements four array worksheet functions that select or reorder the lines of an array: filter,
 * sort, sortby and unique. Each parses its arguments into results that may carry an error,
 * returning the first failure, then copies the array into one vector per row with lines_of. The
 * selected or reordered lines are moved into a new list and rebuilt into a value. Sort, sortby and
 * unique handle columns by transposing first, working on rows, and transposing the result back;
 * filter handles columns within each line instead. The public wrappers at the end pass the outcome
 * through finish.
 */
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "dynamic_internal.h"

namespace cellwright_functions::dynamic::fn {
namespace {

using util::finish;
using util::Res;

// A result that is not an array has no orientation to undo, so it passes through unchanged.
Value transposed(const Value& v) {
  if (!v.is_array()) return v;
  return Value(v.as_array().transpose());
}

Res<Value> filter_fn(Args a) {
  auto arr = arr_arg(a, 0);
  if (util::failed(arr)) return err(arr);
  auto inc = arr_arg(a, 1);
  if (util::failed(inc)) return err(inc);
  const Array& x = *ok(arr);
  const Array& f = *ok(inc);
  bool row_mode;
  // The shape of the second argument picks the direction. For a 5x3 array, a 5x1 argument selects
  // rows, a 1x3 one selects columns, and other shapes give a Value error.
  if (f.cols == 1 && f.rows == x.rows) {
    row_mode = true;
  } else if (f.rows == 1 && f.cols == x.cols) {
    row_mode = false;
  } else {
    return CellError::Value;
  }
  std::vector<bool> flags;
  flags.reserve(f.data.size());
  // The flags are all evaluated before anything is selected, so one cell that truthy rejects fails
  // the whole call, wherever it stands.
  for (const Value& v : f.data) {
    auto t = truthy(v);
    if (util::failed(t)) return err(t);
    flags.push_back(ok(t));
  }
  auto lines = lines_of(x);
  std::vector<std::vector<Value>> kept;
  if (row_mode) {
    for (std::size_t r = 0; r < lines.size() && r < flags.size(); ++r) {
      if (flags[r]) kept.push_back(std::move(lines[r]));
    }
  } else {
    // Here each line survives, though possibly with no cells left, which is why the emptiness
    // check below looks inside the lines instead of counting them.
    for (auto& line : lines) {
      std::vector<Value> out;
      for (std::size_t c = 0; c < line.size() && c < flags.size(); ++c) {
        if (flags[c]) out.push_back(std::move(line[c]));
      }
      kept.push_back(std::move(out));
    }
  }
  bool any = false;
  for (const auto& k : kept) any = any || !k.empty();
  if (any) return from_rows(kept, Value());
  if (present(a, 2)) return a[2].value;
  return CellError::Calc;
}

Res<Value> sort_fn(Args a) {
  auto arr = arr_arg(a, 0);
  if (util::failed(arr)) return err(arr);
  auto by_col = util::opt_bool(a, 3, false);
  if (util::failed(by_col)) return err(by_col);
  // With by_col set, the columns become rows, so the sort indexes below are checked against the
  // original row count.
  Array work = ok(by_col) ? ok(arr)->transpose() : *ok(arr);
  std::vector<std::int64_t> indexes{1}, orders{1};
  if (present(a, 1)) {
    auto l = int_list(a[1].value);
    if (util::failed(l)) return err(l);
    indexes = ok(l);
  }
  if (present(a, 2)) {
    auto l = int_list(a[2].value);
    if (util::failed(l)) return err(l);
    orders = ok(l);
  }
  for (auto i : indexes) {
    if (i < 1 || static_cast<std::uint64_t>(i) > work.cols) return CellError::Value;
  }
  for (auto o : orders) {
    if (o != 1 && o != -1) return CellError::Value;
  }
  if (orders.size() != 1 && orders.size() != indexes.size()) return CellError::Value;
  std::vector<int> dirs;
  // A single order serves all indexes: indexes {2, 3} with orders {-1} give dirs {-1, -1}.
  for (std::size_t k = 0; k < indexes.size(); ++k) dirs.push_back(static_cast<int>(k < orders.size() ? orders[k] : orders[0]));
  auto lines = lines_of(work);
  std::vector<std::vector<Value>> keys;
  keys.reserve(lines.size());
  for (const auto& line : lines) {
    std::vector<Value> key;
    for (auto i : indexes) key.push_back(line[static_cast<std::size_t>(i - 1)]);
    keys.push_back(std::move(key));
  }
  auto order = dynamic::sort(keys, dirs);
  std::vector<std::vector<Value>> sorted;
  sorted.reserve(order.size());
  // The order holds line positions, so the keys can be sorted apart from the full lines, which are
  // then moved once each.
  for (auto k : order) sorted.push_back(std::move(lines[k]));
  auto out = from_lines(sorted);
  if (util::failed(out) || !ok(by_col)) return out;
  return transposed(ok(out));
}

Res<Value> sortby_fn(Args a) {
  auto arr = arr_arg(a, 0);
  if (util::failed(arr)) return err(arr);
  std::vector<ArrayPtr> bys;
  std::vector<int> dirs;
  // Arguments after the first come in pairs, an array and its direction; an absent direction means
  // 1, and fractions are truncated, so 1.9 counts as 1.
  for (std::size_t i = 1; i < a.size(); i += 2) {
    auto by = arr_arg(a, i);
    if (util::failed(by)) return err(by);
    int dir = 1;
    if (present(a, i + 1)) {
      auto n = util::num(a, i + 1);
      if (util::failed(n)) return err(n);
      double o = std::trunc(ok(n));
      if (o != 1 && o != -1) return CellError::Value;
      dir = static_cast<int>(o);
    }
    bys.push_back(ok(by));
    dirs.push_back(dir);
  }
  const Array& x = *ok(arr);
  const Array& first = *bys.front();
  bool row_mode;
  if (first.cols == 1 && first.rows == x.rows) {
    row_mode = true;
  } else if (first.cols == 1) {
    // A single cell is both a row and a column. If the data is not one row high, the cell can
    // still match data one column wide, in column mode.
    if (first.rows != 1 || x.cols != 1) return CellError::Value;
    row_mode = false;
  } else {
    if (first.rows != 1 || first.cols != x.cols) return CellError::Value;
    row_mode = false;
  }
  // The first array fixed the direction, so the others must match it in both orientation and
  // length.
  for (const auto& b : bys) {
    bool fits = row_mode ? (b->cols == 1 && b->rows == x.rows) : (b->rows == 1 && b->cols == x.cols);
    if (!fits) return CellError::Value;
  }
  Array work = row_mode ? x : x.transpose();
  auto lines = lines_of(work);
  std::vector<std::vector<Value>> keys(lines.size());
  for (std::size_t j = 0; j < lines.size(); ++j) {
    // Key j takes element j of each sorting array, in argument order, and belongs to line j of the
    // working array.
    for (const auto& b : bys) keys[j].push_back(j < b->data.size() ? b->data[j] : Value());
  }
  auto order = dynamic::sort(keys, dirs);
  std::vector<std::vector<Value>> sorted;
  sorted.reserve(order.size());
  for (auto k : order) sorted.push_back(std::move(lines[k]));
  auto out = from_lines(sorted);
  if (util::failed(out) || row_mode) return out;
  return transposed(ok(out));
}

Res<Value> unique_fn(Args a) {
  auto arr = arr_arg(a, 0);
  if (util::failed(arr)) return err(arr);
  auto by_col = util::opt_bool(a, 1, false);
  if (util::failed(by_col)) return err(by_col);
  auto once = util::opt_bool(a, 2, false);
  if (util::failed(once)) return err(once);
  Array work = ok(by_col) ? ok(arr)->transpose() : *ok(arr);
  auto lines = lines_of(work);
  std::vector<std::string> keys;
  keys.reserve(lines.size());
  // Occurrences are counted before selection because the once option must know about later
  // repeats: A, B, A gives only B with it, and A, B without it.
  std::unordered_map<std::string, std::size_t> counts;
  for (const auto& line : lines) {
    keys.push_back(row_key(line));
    ++counts[keys.back()];
  }
  std::unordered_set<std::string> seen;
  std::vector<std::vector<Value>> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (ok(once) && counts[keys[i]] != 1) continue;
    if (!seen.insert(keys[i]).second) continue;
    kept.push_back(std::move(lines[i]));
  }
  // Reached with nothing kept when, for example, once is set and each line has a duplicate.
  if (kept.empty()) return CellError::Calc;
  auto out = from_rows(kept, Value());
  if (util::failed(out) || !ok(by_col)) return out;
  return transposed(ok(out));
}

}  // namespace

// Copies the cells, so callers may move values out of the result without touching the array. A
// position for which get returns null becomes a blank, keeping each line a.cols long.
std::vector<std::vector<Value>> lines_of(const Array& a) {
  std::vector<std::vector<Value>> out(a.rows);
  for (std::size_t r = 0; r < a.rows; ++r) {
    out[r].reserve(a.cols);
    for (std::size_t c = 0; c < a.cols; ++c) {
      const Value* v = a.get(r, c);
      out[r].push_back(v ? *v : Value());
    }
  }
  return out;
}

util::Res<Value> from_lines(const std::vector<std::vector<Value>>& lines) { return from_rows(lines, Value()); }

Value filter(Args a, Ctx&) { return finish(filter_fn(a)); }
Value sort(Args a, Ctx&) { return finish(sort_fn(a)); }
Value sortby(Args a, Ctx&) { return finish(sortby_fn(a)); }
Value unique(Args a, Ctx&) { return finish(unique_fn(a)); }

}  // namespace cellwright_functions::dynamic::fn
