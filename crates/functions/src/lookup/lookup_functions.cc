/*
 * Implements the lookup functions, INDEX, ADDRESS and the functions on array shape, and lists them
 * in specs(). A lookup prepares its key with needle(), views the searched row or column as a flat
 * list, gets a zero-based position from one of the search routines, and uses it to read a value or
 * a line of the result array. Inner functions return a value or an error, and thin wrappers pass
 * that through finish(). VLOOKUP and HLOOKUP share vh_lookup(), which can also reuse work between
 * cells through SharedWork. The checks run in a fixed order, which decides the error a call with
 * several faults reports.
 */
#include <cmath>
#include <string>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/compare.h"
#include "cellwright_functions/lookup.h"
#include "cellwright_functions/shared_work.h"

namespace cellwright_functions::lookups {
namespace {

using cellwright_core::value::Array;
using util::finish;
using util::Res;

// Call it only after util::failed() has said no. It returns a reference into r, so r must outlive
// every use of the result.
template <class T>
const T& ok(const Res<T>& r) {
  return std::get<0>(r);
}
CellError err(const auto& r) { return std::get<1>(r); }

// An argument written and not just an empty slot typed in the call.
bool given(Args args, std::size_t i) {
  return i < args.size() && (args[i].from_ref || !args[i].value.is_empty());
}

// The element at (r, c), Empty outside the array. The lookups give an empty
// cell they find as it is: the formula's cell shows it as 0, while text joined
// to it and a comparison with "" see the empty text, so that VLOOKUP(...)&""
// is blank, as in Excel.
Value elem(const Array& a, std::size_t r, std::size_t c) {
  const Value* v = a.get(r, c);
  return v ? *v : Value();
}


// Returns exactly a.rows entries, with Empty for missing ones, so a position found in the list is
// also a row number of the array.
std::vector<Value> column_of(const Array& a, std::size_t c) {
  std::vector<Value> out;
  out.reserve(a.rows);
  for (std::size_t r = 0; r < a.rows; ++r) out.push_back(elem(a, r, c));
  return out;
}

std::vector<Value> row_of(const Array& a, std::size_t r) {
  std::vector<Value> out;
  out.reserve(a.cols);
  for (std::size_t c = 0; c < a.cols; ++c) out.push_back(elem(a, r, c));
  return out;
}

// A single cell counts as a vector too, both as a row and as a column.
bool is_vector(const Array& a) { return a.rows == 1 || a.cols == 1; }

// The elements of a one-row or one-column array in order: the array's own
// storage when it is complete (so a sorted search stays logarithmic), else a
// copy with missing elements read as Empty.
struct VectorView {
  std::vector<Value> copy;
  // Points either into the array's own storage or into copy above. In the first case the array
  // must stay alive as long as the view is used.
  std::span<const Value> values;
};
VectorView vector_values(const Array& a) {
  VectorView v;
  if (a.data.size() == a.rows * a.cols) {
    v.values = a.data;
  } else {
    v.copy = a.rows == 1 ? row_of(a, 0) : column_of(a, 0);
    // The span refers to the buffer owned by copy. Moving the view, as on return, hands over that
    // buffer and keeps the span valid; copying the view would leave the new span pointing at the
    // old view's buffer.
    v.values = v.copy;
  }
  return v;
}

// The 0/absent/typed-Empty rule of XMATCH and XLOOKUP's modes.
Res<std::int64_t> mode_arg(Args args, std::size_t i, std::int64_t fallback) {
  if (!given(args, i)) return fallback;
  return util::integer(args, i);
}

// The first (or, from the end, the last) of the largest values of a list,
// across types; errors and blanks are passed over.
Found largest_of_all(std::span<const Value> values, bool reverse) {
  const std::size_t n = values.size();
  std::optional<std::size_t> best;
  for (std::size_t k = 0; k < n; ++k) {
    // The direction of the walk settles ties, because only a strictly greater value replaces the
    // best so far. For 3, 7, 7 the forward walk gives position 1 and the reverse walk position 2.
    const std::size_t i = reverse ? n - 1 - k : k;
    const Value& v = values[i];
    if (v.is_empty() || v.is_error()) continue;
    if (!best || cellwright_core::value::compare(v, values[*best]) == std::weak_ordering::greater) best = i;
  }
  if (best) return Found{true, *best};
  return Found{};
}

// XMATCH and XLOOKUP's search: an empty lookup value finds the first (or,
// searching from the end, the last) blank, as Excel's do; without a blank it
// is the number 0.
util::Res<Found> xsearch_of(Args a, const Value& nd, std::span<const Value> values,
                            std::int64_t match_mode, std::int64_t search_mode) {
  // Excel's binary search does not take wildcards: that pairing of modes is
  // refused whatever the data holds.
  if (match_mode == 2 && (search_mode == 2 || search_mode == -2)) return CellError::Value;
  // Looks at the argument itself, not at nd, since a blank key can't be told from the number 0
  // once it has been converted. Binary searches and mode numbers outside -1 to 2 skip this block
  // and go to xsearch().
  if (a[0].value.scalar().is_empty() && (search_mode == 1 || search_mode == -1) &&
      match_mode >= -1 && match_mode <= 2) {
    Found blank = find_exact(Value(), values, false, search_mode == -1);
    if (blank.found) return blank;
    // An empty value orders after every other one, as blanks sort last in
    // Excel: the next smaller is the largest value of all, numbers before
    // texts before logicals.
    if (match_mode == -1) return largest_of_all(values, search_mode == -1);
    // Nothing orders after it, so there is no next larger value.
    if (match_mode == 1) return Found{};
  }
  // Also reached by an empty key in match modes 0 and 2 when the list holds no blank; nd is then
  // searched for.
  return xsearch(nd, values, match_mode, search_mode);
}

Value vlookup(Args a, Ctx& ctx) { return finish(vh_lookup(a, true, ctx.shared_work())); }
Value hlookup(Args a, Ctx& ctx) { return finish(vh_lookup(a, false, ctx.shared_work())); }

Res<Value> lookup_fn(Args a) {
  auto nd = needle(a);
  if (util::failed(nd)) return err(nd);
  if (a[1].value.is_error()) return a[1].value.as_error();
  auto arr = util::as_array(a[1].value);
  if (a.size() == 2) {
    // With two arguments the shape decides. An array wider than tall is searched along its first
    // row and answers from its last row; a square or taller one is searched down its first column
    // and answers from its last column.
    if (arr->rows < arr->cols) {
      Found f = bsearch_last(ok(nd), row_of(*arr, 0), false);
      if (!f.found) return CellError::NA;
      return elem(*arr, arr->rows - 1, f.pos);
    }
    Found f = bsearch_last(ok(nd), column_of(*arr, 0), false);
    if (!f.found) return CellError::NA;
    return elem(*arr, f.pos, arr->cols - 1);
  }
  VectorView keys;
  if (is_vector(*arr)) {
    keys = vector_values(*arr);
  } else {
    // A two-dimensional lookup array is reduced to its first column.
    keys.copy = column_of(*arr, 0);
    keys.values = keys.copy;
  }
  Found f = bsearch_last(ok(nd), keys.values, false);
  if (!f.found) return CellError::NA;
  // Checked only after the key was found, so a missing key gives #N/A even when the result
  // argument is an error.
  if (a[2].value.is_error()) return a[2].value.as_error();
  auto res = util::as_array(a[2].value);
  const Value* v = nullptr;
  if (is_vector(*res)) {
    // Only the position counts for a vector, not its direction: keys in a column may be paired
    // with results in a row. The result may be shorter than the keys as long as it reaches the
    // position found.
    v = f.pos < res->data.size() ? &res->data[f.pos] : nullptr;
  } else {
    // A result block must have at least one row per key, even if the position found would fit.
    if (res->rows < keys.values.size()) return CellError::NA;
    v = res->get(f.pos, 0);
  }
  if (!v) return CellError::NA;
  return *v;
}

Res<Value> match_fn(Args a) {
  auto nd = needle(a);
  if (util::failed(nd)) return err(nd);
  if (a[1].value.is_error()) return a[1].value.as_error();
  auto arr = util::as_array(a[1].value);
  // MATCH answers #N/A for a block where XMATCH and XLOOKUP answer #VALUE!.
  if (!is_vector(*arr)) return CellError::NA;
  auto mt = util::opt_num(a, 2, 1);
  if (util::failed(mt)) return err(mt);
  double t = ok(mt);
  VectorView view = vector_values(*arr);
  std::span<const Value> values = view.values;
  // Only the sign of the match type matters: above zero searches ascending order, below zero
  // descending, and zero looks for an exact match. A missing type counts as 1.
  Found f = t != 0 ? bsearch_last(ok(nd), values, t < 0) : find_exact(ok(nd), values, true, false);
  if (!f.found) return CellError::NA;
  return Value::number(static_cast<double>(f.pos + 1));
}

Res<Value> xmatch_fn(Args a) {
  auto nd = needle(a);
  if (util::failed(nd)) return err(nd);
  if (a[1].value.is_error()) return a[1].value.as_error();
  auto arr = util::as_array(a[1].value);
  if (!is_vector(*arr)) return CellError::Value;
  auto mm = mode_arg(a, 2, 0);
  if (util::failed(mm)) return err(mm);
  auto sm = mode_arg(a, 3, 1);
  if (util::failed(sm)) return err(sm);
  VectorView view = vector_values(*arr);
  auto f = xsearch_of(a, ok(nd), view.values, ok(mm), ok(sm));
  if (util::failed(f)) return err(f);
  if (!ok(f).found) return CellError::NA;
  return Value::number(static_cast<double>(ok(f).pos + 1));
}

Res<Value> xlookup_fn(Args a) {
  auto nd = needle(a);
  if (util::failed(nd)) return err(nd);
  if (a[1].value.is_error()) return a[1].value.as_error();
  if (a[2].value.is_error()) return a[2].value.as_error();
  auto look = util::as_array(a[1].value);
  auto ret = util::as_array(a[2].value);
  if (!is_vector(*look)) return CellError::Value;
  // Tells whether the position found picks a row or a column of the return array. The sizes are
  // checked before the search, so a mismatch gives #VALUE! even if the key is absent and a
  // fallback was supplied.
  bool by_rows;
  if (look->cols == 1 && look->rows > 1) {
    by_rows = true;
    if (ret->rows != look->rows) return CellError::Value;
  } else if (look->rows == 1 && look->cols > 1) {
    by_rows = false;
    if (ret->cols != look->cols) return CellError::Value;
  } else if (ret->rows == 1) {
    by_rows = true;
  } else if (ret->cols == 1) {
    by_rows = false;
  } else {
    return CellError::Value;
  }
  auto mm = mode_arg(a, 4, 0);
  if (util::failed(mm)) return err(mm);
  auto sm = mode_arg(a, 5, 1);
  if (util::failed(sm)) return err(sm);
  VectorView view = vector_values(*look);
  auto f = xsearch_of(a, ok(nd), view.values, ok(mm), ok(sm));
  if (util::failed(f)) return err(f);
  if (!ok(f).found) {
    // The fallback is returned untouched, arrays included. Without one, or with only an empty
    // slot, the answer is #N/A.
    if (given(a, 3)) return a[3].value;
    return CellError::NA;
  }
  std::size_t k = ok(f).pos;
  std::vector<Value> picked = by_rows ? row_of(*ret, k) : column_of(*ret, k);
  // A single item comes back as a plain value, not as a 1 by 1 array.
  if (picked.size() == 1) return picked.front();
  // The size is read before the vector is moved, because the order in which a call's arguments are
  // evaluated is not fixed.
  std::size_t n = picked.size();
  return by_rows ? util::array_val(1, n, std::move(picked)) : util::array_val(n, 1, std::move(picked));
}

Res<Value> index_fn(Args a) {
  if (a[0].value.is_error()) return a[0].value.as_error();
  auto arr = util::as_array(a[0].value);
  // Zero, also the value for a missing argument, stands for the whole row or column.
  double row = 0, col = 0;
  if (given(a, 1)) {
    auto r = util::num(a, 1);
    if (util::failed(r)) return err(r);
    row = ok(r);
  }
  if (given(a, 2)) {
    auto c = util::num(a, 2);
    if (util::failed(c)) return err(c);
    col = ok(c);
  }
  if (given(a, 3)) {
    auto area = util::num(a, 3);
    if (util::failed(area)) return err(area);
    // Only one area is supported; 1.9 is cut to 1 and accepted.
    if (std::trunc(ok(area)) != 1) return CellError::Ref;
  }
  // Tested before truncation, so -0.5 is refused and not turned into 0, which would mean the whole
  // line.
  if (row < 0 || col < 0 || std::isnan(row) || std::isnan(col)) return CellError::Value;
  row = std::trunc(row);
  col = std::trunc(col);
  // With a single index, a one-row array is counted along its columns: INDEX(A1:C1, 2) becomes row
  // 1, column 2. An array with more rows keeps the index as a row, so INDEX(A1:B3, 2) returns the
  // second row.
  if (a.size() == 2 && arr->rows == 1 && arr->cols >= 2) {
    col = row;
    row = 1;
  }
  // Compared as doubles, so a huge index ends in #REF! before it is cast to an integer.
  if (row > static_cast<double>(arr->rows) || col > static_cast<double>(arr->cols)) return CellError::Ref;
  auto r = static_cast<std::size_t>(row), c = static_cast<std::size_t>(col);
  if (r != 0 && c != 0) return elem(*arr, r - 1, c - 1);
  if (r != 0) {
    auto line = row_of(*arr, r - 1);
    std::size_t n = line.size();
    if (n == 1) return line.front();
    return util::array_val(1, n, std::move(line));
  }
  if (c != 0) {
    auto line = column_of(*arr, c - 1);
    std::size_t n = line.size();
    if (n == 1) return line.front();
    return util::array_val(n, 1, std::move(line));
  }
  // Both indexes are zero, so the array is returned as it came in.
  return a[0].value;
}

Value rows_fn(Args a, Ctx&) {
  const Value& v = a[0].value;
  if (v.is_error()) return finish(v.as_error());
  return finish(Value::number(v.is_array() ? static_cast<double>(v.as_array().rows) : 1));
}

Value columns_fn(Args a, Ctx&) {
  const Value& v = a[0].value;
  if (v.is_error()) return finish(v.as_error());
  return finish(Value::number(v.is_array() ? static_cast<double>(v.as_array().cols) : 1));
}

Value transpose_fn(Args a, Ctx&) {
  const Value& v = a[0].value;
  // A single value is its own transpose, and an error passes through the same way.
  if (!v.is_array()) return finish(v);
  return finish(Value(v.as_array().transpose()));
}

// Goes through an integer because std::to_string of a double would write 5 as "5.000000".
std::string whole(double x) { return std::to_string(static_cast<long long>(x)); }

Res<Value> address_fn(Args a) {
  auto rn = util::num(a, 0);
  if (util::failed(rn)) return err(rn);
  auto cn = util::num(a, 1);
  if (util::failed(cn)) return err(cn);
  std::int64_t abs_num = 1;
  if (given(a, 2)) {
    auto k = util::integer(a, 2);
    if (util::failed(k)) return err(k);
    abs_num = ok(k);
  }
  bool a1 = true;
  if (given(a, 3)) {
    auto b = util::opt_bool(a, 3, true);
    if (util::failed(b)) return err(b);
    a1 = ok(b);
  }
  double row = std::trunc(ok(rn)), col = std::trunc(ok(cn));
  // The sheet limits are 1048576 rows and 16384 columns. The negated form also turns away NaN, for
  // which every comparison is false.
  if (!(row >= 1 && row <= 1048576) || !(col >= 1 && col <= 16384) || abs_num < 1 || abs_num > 4) {
    return CellError::Value;
  }
  // 1 fixes both parts, 2 only the row, 3 only the column, 4 neither. ADDRESS(2, 3, 2) therefore
  // gives C$2, and the same call with a1 FALSE gives R2C[3].
  bool col_abs = abs_num == 1 || abs_num == 3;
  bool row_abs = abs_num == 1 || abs_num == 2;
  std::string out;
  if (a1) {
    if (col_abs) out += '$';
    // col_to_letters() counts from zero, so column 3 is passed as 2 and becomes C.
    out += cellwright_core::addr::col_to_letters(static_cast<std::uint32_t>(col - 1));
    if (row_abs) out += '$';
    out += whole(row);
  } else {
    out += row_abs ? "R" + whole(row) : "R[" + whole(row) + "]";
    out += col_abs ? "C" + whole(col) : "C[" + whole(col) + "]";
  }
  if (given(a, 4)) {
    auto s = util::text(a, 4);
    if (util::failed(s)) return err(s);
    const std::string& sheet = ok(s);
    // An empty sheet name still leaves the "!" in front of the address. It is handled here because
    // quote_sheet() would return a pair of quotes for it.
    out = (sheet.empty() ? std::string() : quote_sheet(sheet)) + "!" + out;
  }
  return util::text_val(std::move(out));
}

Value lookup_w(Args a, Ctx&) { return finish(lookup_fn(a)); }
Value match_w(Args a, Ctx&) { return finish(match_fn(a)); }
Value xlookup_w(Args a, Ctx&) { return finish(xlookup_fn(a)); }
Value xmatch_w(Args a, Ctx&) { return finish(xmatch_fn(a)); }
Value index_w(Args a, Ctx&) { return finish(index_fn(a)); }
Value address_w(Args a, Ctx&) { return finish(address_fn(a)); }

// Letters and digits in the Unicode sense, "." and "_".
bool plain_chars(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    UChar32 c;
    U8_NEXT(s.data(), i, s.size(), c);
    // U8_NEXT moves i on and gives a negative value for malformed UTF-8; such a name is not plain
    // and gets quoted.
    if (c < 0) return false;
    if (c == '.' || c == '_') continue;
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) continue;
    auto t = u_charType(c);
    if (t == U_DECIMAL_DIGIT_NUMBER || t == U_LETTER_NUMBER || t == U_OTHER_NUMBER) continue;
    return false;
  }
  return true;
}

// Decides whether a sheet name can stand without quotes. A workbook in brackets may come first:
// for [Book1.xlsx]Data the inside and the rest are checked separately.
bool plain_name(std::string_view s) {
  if (s.empty()) return false;
  if (s.front() == '[') {
    auto close = s.find(']');
    if (close == std::string_view::npos) return false;
    std::string_view inside = s.substr(1, close - 1);
    return !inside.empty() && plain_chars(inside) && plain_name(s.substr(close + 1));
  }
  // A leading digit forces quotes, so 2024 becomes '2024'. Inside the brackets it is allowed,
  // since that part goes through plain_chars() only.
  if (s.front() >= '0' && s.front() <= '9') return false;
  return plain_chars(s);
}

FunctionSpec row(const char* name, std::vector<std::uint8_t> mask, const char* sig, const char* desc,
                 std::size_t min, std::size_t max, Func f) {
  return FunctionSpec{name, std::move(mask), sig, desc, min, max, f, Category::Lookup, false};
}

}  // namespace

Res<Value> vh_lookup(Args a, bool vertical, SharedWork* shared) {
  auto nd = needle(a);
  if (util::failed(nd)) return err(nd);
  if (a.size() < 3) return CellError::Value;
  if (a[1].value.is_error()) return a[1].value.as_error();
  auto table = util::as_array(a[1].value);
  auto idx = util::num(a, 2);
  if (util::failed(idx)) return err(idx);
  // Anything below 1, including 0.5, is #VALUE!, while an index past the table's edge is #REF!
  // below. The negated form catches NaN as well.
  if (!(ok(idx) >= 1)) return CellError::Value;
  auto range = util::opt_bool(a, 3, true);
  if (util::failed(range)) return err(range);
  double index = std::trunc(ok(idx));
  std::size_t extent = vertical ? table->cols : table->rows;
  if (index > static_cast<double>(extent)) return CellError::Ref;
  auto at = static_cast<std::size_t>(index) - 1;
  // Many cells looking keys up in one large table share its key line and its
  // exact-match index instead of copying and scanning the table each time.
  if (shared && !ok(range)) {
    // Two levels of answer: an empty hit means the shared work has nothing to offer and the
    // ordinary search follows; a hit without a position means the key is known to be absent.
    if (auto hit = shared->exact_first(table, vertical, ok(nd))) {
      if (!*hit) return CellError::NA;
      return vertical ? elem(*table, **hit, at) : elem(*table, at, **hit);
    }
  }
  std::shared_ptr<const std::vector<Value>> shared_keys = shared ? shared->keys(table, vertical) : nullptr;
  std::vector<Value> own_keys;
  // Copies the key line only when no shared one is available. The span below points to one of the
  // two lists, both of which live until the function returns.
  if (!shared_keys) own_keys = vertical ? column_of(*table, 0) : row_of(*table, 0);
  std::span<const Value> keys = shared_keys ? std::span<const Value>(*shared_keys) : std::span<const Value>(own_keys);
  // An approximate match is the default and relies on ascending keys; with FALSE the order doesn't
  // matter.
  Found f = ok(range) ? bsearch_last(ok(nd), keys, false) : find_exact(ok(nd), keys, true, false);
  if (!f.found) return CellError::NA;
  return vertical ? elem(*table, f.pos, at) : elem(*table, at, f.pos);
}

std::string quote_sheet(std::string_view name) {
  if (plain_name(name)) return std::string(name);
  std::string out = "'";
  for (char c : name) {
    // A quote inside the name is doubled, so Q1's becomes 'Q1''s'.
    if (c == '\'') out += '\'';
    out += c;
  }
  out += '\'';
  return out;
}

std::vector<FunctionSpec> specs() {
  // Masks are written per argument here. A 0 marks the arguments that take a whole array: the
  // table of VLOOKUP is the second, the array of INDEX the first.
  std::vector<FunctionSpec> t;
  t.push_back(row("VLOOKUP", {1, 0, 1, 1}, "VLOOKUP(lookup_value, table_array, col_index_num, [range_lookup])",
                  "Finds a value in the first column of a table and returns the value in the same row of another column.",
                  3, 4, vlookup));
  t.push_back(row("HLOOKUP", {1, 0, 1, 1}, "HLOOKUP(lookup_value, table_array, row_index_num, [range_lookup])",
                  "Finds a value in the first row of a table and returns the value in the same column of another row.",
                  3, 4, hlookup));
  t.push_back(row("LOOKUP", {1, 0, 0}, "LOOKUP(lookup_value, lookup_vector, [result_vector])",
                  "Approximate lookup in a sorted vector or the first row/column of an array.", 2, 3, lookup_w));
  t.push_back(row("MATCH", {1, 0, 1}, "MATCH(lookup_value, lookup_array, [match_type])",
                  "Returns the 1-based position of a value in a row or column.", 2, 3, match_w));
  t.push_back(row("XLOOKUP", {1, 0, 0, 0, 0, 0},
                  "XLOOKUP(lookup_value, lookup_array, return_array, [if_not_found], [match_mode], [search_mode])",
                  "Searches a row or column and returns the matching item, row or column from another array.", 3, 6,
                  xlookup_w));
  t.push_back(row("XMATCH", {1, 0, 1, 1}, "XMATCH(lookup_value, lookup_array, [match_mode], [search_mode])",
                  "Returns the position of a value in a row or column with flexible match and search modes.", 2, 4,
                  xmatch_w));
  t.push_back(row("INDEX", {0, 1, 1, 1}, "INDEX(array, row_num, [column_num], [area_num])",
                  "Returns the element, row or column of an array at the given position.", 2, 4, index_w));
  t.push_back(row("ROWS", {0}, "ROWS(array)", "Counts the rows in an array or range.", 1, 1, rows_fn));
  t.push_back(row("COLUMNS", {0}, "COLUMNS(array)", "Counts the columns in an array or range.", 1, 1, columns_fn));
  t.push_back(row("TRANSPOSE", {0}, "TRANSPOSE(array)", "Swaps the rows and columns of an array.", 1, 1, transpose_fn));
  t.push_back(row("ADDRESS", {1}, "ADDRESS(row_num, column_num, [abs_num], [a1], [sheet_text])",
                  "Builds a cell address as text from row and column numbers.", 2, 5, address_w));
  return t;
}

}  // namespace cellwright_functions::lookups
