/*
 * Groups rows by key columns and aggregates value columns, producing either a vertical table of
 * groups (groupby) or a cross table of row keys against column keys (pivotby). Both parse the
 * aggregation with parse_agg, then call prepare, which settles the headers and lists the source
 * rows that take part. Row indexes are bucketed under string keys made by row_key, and
 * distinct_keys supplies the order of the groups. Each result cell then goes through
 * aggregate_column, which hands pointers to the chosen cells to aggregate. Row indexes always
 * refer to the original arrays, header row included, so keys, values and filter stay aligned.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "dynamic_internal.h"
#include "plv_base/ascii.h"

namespace cellwright_functions::dynamic {
namespace {

using cellwright_core::value::Array;
using cellwright_core::value::Kind;
using fn::err;
using fn::ok;
using util::Res;

struct AggName {
  const char* name;
  Agg agg;
};
// Several spellings may map to one aggregation. Names must be upper case here, because parse_agg
// folds its input to upper case and then compares exactly.
constexpr AggName kNames[] = {
    {"SUM", Agg::Sum},
    {"AVERAGE", Agg::Average},
    {"COUNT", Agg::Count},
    {"COUNTA", Agg::CountA},
    {"MAX", Agg::Max},
    {"MIN", Agg::Min},
    {"PRODUCT", Agg::Product},
    {"MEDIAN", Agg::Median},
    {"STDEV.S", Agg::StdevS},
    {"STDEV", Agg::StdevS},
    {"STDEV.P", Agg::StdevP},
    {"STDEVP", Agg::StdevP},
    {"VAR.S", Agg::VarS},
    {"VAR", Agg::VarS},
    {"VAR.P", Agg::VarP},
    {"VARP", Agg::VarP},
    {"PERCENTOF", Agg::PercentOf},
};

// Most aggregations answer to two numbers 100 apart, such as 9 and 109 for Sum; Median has only
// 12. An unlisted number gives no value, which parse_agg turns into a Value error.
std::optional<Agg> agg_of_number(std::int64_t n) {
  switch (n) {
    case 9: case 109: return Agg::Sum;
    case 1: case 101: return Agg::Average;
    case 2: case 102: return Agg::Count;
    case 3: case 103: return Agg::CountA;
    case 4: case 104: return Agg::Max;
    case 5: case 105: return Agg::Min;
    case 6: case 106: return Agg::Product;
    case 12: return Agg::Median;
    case 7: case 107: return Agg::StdevS;
    case 8: case 108: return Agg::StdevP;
    case 10: case 110: return Agg::VarS;
    case 11: case 111: return Agg::VarP;
    default: return std::nullopt;
  }
}

// Turns overflow and NaN into a Num error. Negative zero compares equal to 0, so it leaves here as
// plain 0.
Value clean(double x) {
  if (!std::isfinite(x)) return Value(CellError::Num);
  return Value::number(x == 0 ? 0.0 : x);
}

// Returns a reference even for a position without a cell. The blank is static so that pointers
// taken to it, as in aggregate_column, stay valid after the call.
const Value& at(const Array& a, std::size_t r, std::size_t c) {
  static const Value kEmpty;
  const Value* v = a.get(r, c);
  return v ? *v : kEmpty;
}

std::vector<Value> row_values(const Array& a, std::size_t r) {
  std::vector<Value> out;
  out.reserve(a.cols);
  for (std::size_t c = 0; c < a.cols; ++c) out.push_back(at(a, r, c));
  return out;
}

// The aggregate of column `col` over `rows`; PERCENTOF divides their sum by
// the sum over `all`, the rows the table is built of.
Value aggregate_column(Agg agg, const Array& values, std::size_t col,
                       std::span<const std::size_t> rows, std::span<const std::size_t> all) {
  std::vector<const Value*> cells;
  cells.reserve(rows.size());
  for (auto r : rows) cells.push_back(&at(values, r, col));
  // For PercentOf this is just the sum of the part. Errors are not numbers, so they return on the
  // next line before any division.
  Value part = aggregate(agg, cells);
  if (agg != Agg::PercentOf || !part.is_number()) return part;
  cells.clear();
  for (auto r : all) cells.push_back(&at(values, r, col));
  const Value whole = aggregate(Agg::Sum, cells);
  if (!whole.is_number()) return whole;
  // A zero whole is caught before dividing. Otherwise a part of 30 in a whole of 120 gives 0.25.
  if (whole.as_number() == 0) return Value(CellError::Div0);
  return clean(part.as_number() / whole.as_number());
}

Value total_label() { return Value::text("Total"); }

int sign_of(std::int64_t x) { return x < 0 ? -1 : 1; }

Res<Value> groupby_fn(Args a) {
  auto keys = arr_arg(a, 0);
  if (util::failed(keys)) return err(keys);
  auto vals = arr_arg(a, 1);
  if (util::failed(vals)) return err(vals);
  if (a.size() < 3) return CellError::Value;
  auto agg = parse_agg(a[2].value);
  if (util::failed(agg)) return err(agg);
  auto fh = opt_count(a, 3);
  if (util::failed(fh)) return err(fh);
  auto td = opt_count(a, 4);
  if (util::failed(td)) return err(td);
  auto so = opt_count(a, 5);
  if (util::failed(so)) return err(so);
  auto filter = opt_arr(a, 6);
  if (util::failed(filter)) return err(filter);
  // Omitted options default to 1: a total below the groups, and an ascending sort on the first key
  // column.
  const std::int64_t total_depth = ok(td).value_or(1), sort_order = ok(so).value_or(1);
  ArrayPtr key_arr[] = {ok(keys)};
  auto prep = prepare(key_arr, *ok(vals), ok(fh), ok(filter));
  if (util::failed(prep)) return err(prep);
  const Prepared& p = ok(prep);
  const Array& K = *ok(keys);
  const Array& V = *ok(vals);
  const std::size_t kc = K.cols, vc = V.cols;

  std::vector<std::vector<Value>> key_rows;
  // Maps each key string to the source rows that share it, in source order. Only rows kept by
  // prepare enter, so headers and filtered rows never reach a group.
  std::unordered_map<std::string, std::vector<std::size_t>> groups;
  key_rows.reserve(p.rows.size());
  for (auto r : p.rows) {
    key_rows.push_back(row_values(K, r));
    groups[row_key(key_rows.back())].push_back(r);
  }
  // The sort order counts key columns first and then value columns. With two key columns, -3 means
  // the first value column, descending; that can only be sorted once the aggregates exist, so the
  // keys get their default order for now.
  const bool by_value = static_cast<std::uint64_t>(std::llabs(sort_order)) > kc;
  auto distinct = distinct_keys(key_rows, by_value ? 0 : sort_order);

  std::vector<std::vector<Value>> group_rows;
  group_rows.reserve(distinct.size());
  for (auto& key : distinct) {
    // The distinct keys come from key_rows, whose keys filled this map, so the lookup finds an
    // existing entry.
    const auto& rows = groups[row_key(key)];
    std::vector<Value> line = key;
    for (std::size_t c = 0; c < vc; ++c)
      line.push_back(aggregate_column(ok(agg), V, c, rows, p.rows));
    group_rows.push_back(std::move(line));
  }
  if (by_value) {
    auto col = static_cast<std::size_t>(std::llabs(sort_order)) - 1;
    std::vector<std::vector<Value>> keys_of(group_rows.size());
    for (std::size_t i = 0; i < group_rows.size(); ++i) {
      // A column number past the end of the line yields blank sort keys rather than an error.
      keys_of[i].push_back(col < group_rows[i].size() ? group_rows[i][col] : Value());
    }
    int dir[] = {sign_of(sort_order)};
    auto order = dynamic::sort(keys_of, dir);
    std::vector<std::vector<Value>> sorted;
    for (auto k : order) sorted.push_back(std::move(group_rows[k]));
    group_rows = std::move(sorted);
  }
  // The total is aggregated afresh from the source rows, not from the group results. For averages,
  // groups {2, 4} and {9} show 3 and 9, while the total is 5, not 6.
  std::vector<Value> total{total_label()};
  for (std::size_t i = 1; i < kc; ++i) total.push_back(Value());
  for (std::size_t c = 0; c < vc; ++c)
    total.push_back(aggregate_column(ok(agg), V, c, p.rows, p.rows));

  std::vector<std::vector<Value>> out;
  if (p.show_headers) {
    std::vector<Value> h = p.key_headers;
    h.insert(h.end(), p.value_headers.begin(), p.value_headers.end());
    out.push_back(std::move(h));
  }
  // Only the sign of total_depth counts: negative puts the total above the groups, positive below,
  // and zero leaves it out.
  if (total_depth < 0) out.push_back(total);
  for (auto& g : group_rows) out.push_back(std::move(g));
  if (total_depth > 0) out.push_back(total);
  return from_rows(out, Value());
}

Res<Value> pivotby_fn(Args a) {
  auto rkeys = arr_arg(a, 0);
  if (util::failed(rkeys)) return err(rkeys);
  auto ckeys = arr_arg(a, 1);
  if (util::failed(ckeys)) return err(ckeys);
  auto vals = arr_arg(a, 2);
  if (util::failed(vals)) return err(vals);
  if (a.size() < 4) return CellError::Value;
  auto agg = parse_agg(a[3].value);
  if (util::failed(agg)) return err(agg);
  std::optional<std::int64_t> opts[5];
  // Arguments 4 to 8 land in opts in this order: field headers, row total, row sort, column total,
  // column sort.
  for (std::size_t i = 0; i < 5; ++i) {
    auto c = opt_count(a, 4 + i);
    if (util::failed(c)) return err(c);
    opts[i] = ok(c);
  }
  auto filter = opt_arr(a, 9);
  if (util::failed(filter)) return err(filter);
  const std::int64_t row_total = opts[1].value_or(1), row_sort = opts[2].value_or(1);
  const std::int64_t col_total = opts[3].value_or(1), col_sort = opts[4].value_or(1);
  // Row keys go first, so the leading A entries of key_headers belong to the row key columns; the
  // value header line relies on this.
  ArrayPtr key_arrs[] = {ok(rkeys), ok(ckeys)};
  auto prep = prepare(key_arrs, *ok(vals), opts[0], ok(filter));
  if (util::failed(prep)) return err(prep);
  const Prepared& p = ok(prep);
  const Array& RK = *ok(rkeys);
  const Array& CK = *ok(ckeys);
  const Array& V = *ok(vals);
  const std::size_t A = RK.cols, B = CK.cols, vc = V.cols;

  std::vector<std::vector<Value>> row_rows, col_rows;
  // These run parallel to p.rows: position k in each holds the key of source row p.rows[k]. The
  // total cells scan them together.
  std::vector<std::string> rk_str, ck_str;
  // Buckets source rows by crossing, under the row key and column key joined with a separator.
  // Lookups in body_row must build the string the same way.
  std::unordered_map<std::string, std::vector<std::size_t>> cells;
  for (auto r : p.rows) {
    row_rows.push_back(row_values(RK, r));
    col_rows.push_back(row_values(CK, r));
    rk_str.push_back(row_key(row_rows.back()));
    ck_str.push_back(row_key(col_rows.back()));
    cells[rk_str.back() + '\x02' + ck_str.back()].push_back(r);
  }
  // A sort order whose magnitude exceeds the number of key columns becomes 0, which distinct_keys
  // reads as ascending over the whole key.
  auto clip = [](std::int64_t so, std::size_t width) {
    return static_cast<std::uint64_t>(std::llabs(so)) > width ? 0 : so;
  };
  auto row_keys = distinct_keys(row_rows, clip(row_sort, A));
  auto col_keys = distinct_keys(col_rows, clip(col_sort, B));

  // A slot is a column key's index, or none for the total slot.
  std::vector<std::optional<std::size_t>> slots;
  if (col_total < 0) slots.push_back(std::nullopt);
  for (std::size_t i = 0; i < col_keys.size(); ++i) slots.push_back(i);
  if (col_total > 0) slots.push_back(std::nullopt);
  // With several value columns, each column key spans more than one output column, so the value
  // names are shown even if headers were not requested.
  const bool value_header = p.show_headers || vc > 1;

  std::size_t out_rows = B + (value_header ? 1 : 0) + (row_total != 0 ? 1 : 0) + row_keys.size();
  // The size limit is tested by division so that the products cannot overflow, and before the
  // table is built. One row key column, two value columns and four slots make 1 + 2 * 4 = 9 output
  // columns.
  if (vc != 0 && slots.size() > util::kMaxElements / vc) return CellError::Num;
  std::size_t out_cols = A + vc * slots.size();
  if (out_cols != 0 && out_rows > util::kMaxElements / out_cols) return CellError::Num;

  // Excel fills the corner above the row keys and the header cells that name
  // nothing with empty texts, not blanks.
  const Value unnamed = Value::text("");
  std::vector<std::vector<Value>> out;
  // Each column key column gets its own header line. A slot repeats its key part once per value
  // column, and the total slot carries its label on the top line only.
  for (std::size_t level = 0; level < B; ++level) {
    std::vector<Value> line(A, unnamed);
    for (const auto& s : slots) {
      Value v = s ? col_keys[*s][level] : (level == 0 ? total_label() : unnamed);
      for (std::size_t c = 0; c < vc; ++c) line.push_back(v);
    }
    out.push_back(std::move(line));
  }
  if (value_header) {
    std::vector<Value> line;
    for (std::size_t i = 0; i < A; ++i) line.push_back(p.show_headers ? p.key_headers[i] : unnamed);
    for (std::size_t s = 0; s < slots.size(); ++s) {
      line.insert(line.end(), p.value_headers.begin(), p.value_headers.end());
    }
    out.push_back(std::move(line));
  }
  // The total slot's entry is only a filler that keeps the indexes aligned with slots; body_row
  // checks the slot before using the string.
  std::vector<std::string> ck_of_slot;
  for (const auto& s : slots) ck_of_slot.push_back(s ? row_key(col_keys[*s]) : std::string());

  // Builds one output line for a row key, or the total line when given null. The line has A key
  // cells followed by vc cells per slot, matching the header lines.
  auto body_row = [&](const std::vector<Value>* rkey) {
    std::vector<Value> line;
    if (rkey) {
      line = *rkey;
    } else {
      line.push_back(total_label());
      for (std::size_t i = 1; i < A; ++i) line.push_back(Value());
    }
    std::string rk = rkey ? row_key(*rkey) : std::string();
    for (std::size_t s = 0; s < slots.size(); ++s) {
      std::vector<std::size_t> rows;
      // An ordinary crossing is a direct lookup, and a missing entry leaves rows empty. If either
      // side is a total, the kept rows are scanned with that side's condition dropped, so the
      // corner where both totals meet takes them all.
      if (rkey && slots[s]) {
        auto it = cells.find(rk + '\x02' + ck_of_slot[s]);
        if (it != cells.end()) rows = it->second;
      } else {
        for (std::size_t k = 0; k < p.rows.size(); ++k) {
          if ((!rkey || rk_str[k] == rk) && (!slots[s] || ck_str[k] == ck_of_slot[s])) rows.push_back(p.rows[k]);
        }
      }
      // A share of nothing is 0%, a number, where the other aggregations of
      // an empty crossing leave the cell blank.
      const bool blank = rows.empty() && ok(agg) != Agg::PercentOf;
      for (std::size_t c = 0; c < vc; ++c) {
        // Passing all the kept rows as the last argument makes PercentOf a share of the whole
        // table, not of its row or column.
        line.push_back(blank ? Value() : aggregate_column(ok(agg), V, c, rows, p.rows));
      }
    }
    return line;
  };
  if (row_total < 0) out.push_back(body_row(nullptr));
  for (const auto& rk : row_keys) out.push_back(body_row(&rk));
  if (row_total > 0) out.push_back(body_row(nullptr));
  return from_rows(out, Value());
}

}  // namespace

// Accepts an aggregation as a number or a name. An error value is passed on as that error, an
// array is reduced through scalar() and parsed again, and other kinds give a Value error.
util::Res<Agg> parse_agg(const Value& v) {
  switch (v.kind()) {
    case Kind::Number: {
      double x = std::trunc(v.as_number());
      // Written as a negated comparison so that NaN is rejected as well; what remains fits the
      // integer cast. Fractions are truncated, so 9.7 selects Sum.
      if (!(std::fabs(x) < 1e6)) return CellError::Value;
      if (auto a = agg_of_number(static_cast<std::int64_t>(x))) return *a;
      return CellError::Value;
    }
    case Kind::Text: {
      std::string name(plv_base::ascii::trim_c_space(v.as_text()));
      for (auto& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      }
      // The prefix is removed after trimming and upper-casing, so " _xlfn.stdev.s" becomes
      // "STDEV.S" and is found in the table.
      if (name.size() > 5 && name.compare(0, 6, "_XLFN.") == 0) name.erase(0, 6);
      for (const auto& n : kNames) {
        if (name == n.name) return n.agg;
      }
      return CellError::Value;
    }
    case Kind::Error:
      return v.as_error();
    case Kind::Array:
      return parse_agg(v.scalar());
    default:
      return CellError::Value;
  }
}

// Reduces the cells to one value. Apart from CountA, which counts whatever is not empty, errors
// included, it uses only numeric cells and skips the rest. The first error met becomes the result,
// except for Count, which ignores errors.
Value aggregate(Agg agg, std::span<const Value* const> values) {
  if (agg == Agg::CountA) {
    double n = 0;
    for (const Value* v : values) n += v->is_empty() ? 0 : 1;
    return Value::number(n);
  }
  std::vector<double> xs;
  // Negative zero is the exact identity of floating-point addition, so it leaves the first
  // number's sign alone; with no numbers at all, clean turns it into 0.
  double s = -0.0;
  for (const Value* v : values) {
    if (v->is_number()) {
      xs.push_back(v->as_number());
      s += v->as_number();
    } else if (v->is_error() && agg != Agg::Count) {
      return *v;
    }
  }
  const auto n = static_cast<double>(xs.size());
  switch (agg) {
    case Agg::Sum:
    case Agg::PercentOf:
      return clean(s);
    case Agg::Average:
      if (xs.empty()) return Value(CellError::Div0);
      return clean(s / n);
    case Agg::Count:
      return Value::number(n);
    case Agg::Max:
      // No numbers gives 0, as it does for Min and Product, whereas Average and Median return
      // errors.
      return clean(xs.empty() ? 0 : *std::max_element(xs.begin(), xs.end()));
    case Agg::Min:
      return clean(xs.empty() ? 0 : *std::min_element(xs.begin(), xs.end()));
    case Agg::Product: {
      if (xs.empty()) return Value::number(0);
      double p = 1;
      for (double x : xs) p *= x;
      return clean(p);
    }
    case Agg::Median: {
      if (xs.empty()) return Value(CellError::Num);
      std::sort(xs.begin(), xs.end());
      // After sorting, an odd count takes the middle element and an even count averages the two
      // around the middle: 1, 3, 5, 9 has m = 2 and gives (3 + 5) * 0.5 = 4.
      std::size_t m = xs.size() / 2;
      return clean(xs.size() % 2 ? xs[m] : (xs[m - 1] + xs[m]) * 0.5);
    }
    // Handles the four variance and deviation cases. The sample forms divide by n - 1 and so need
    // two numbers; the population forms need one. For 2, 4, 6 the mean is 4 and q is 8, so VarS is
    // 4, StdevS is 2 and VarP is 8 / 3.
    default: {
      bool sample = agg == Agg::StdevS || agg == Agg::VarS;
      if (xs.size() < (sample ? 2u : 1u)) return Value(CellError::Div0);
      double mean = s / n, q = -0.0;
      for (double x : xs) q += (x - mean) * (x - mean);
      double var = q / (sample ? n - 1 : n);
      if (!std::isfinite(var)) return Value(CellError::Num);
      bool stdev = agg == Agg::StdevS || agg == Agg::StdevP;
      return clean(stdev ? (var == 0 ? 0 : std::sqrt(var)) : var);
    }
  }
}

// Checks the shapes, decides on headers and collects the participating rows for both table
// functions. The key arrays must have as many rows as the values, since one row index is used for
// all of them.
util::Res<Prepared> prepare(std::span<const ArrayPtr> keys, const Array& values,
                            std::optional<std::int64_t> field_headers, const std::optional<ArrayPtr>& filter) {
  for (const auto& k : keys) {
    if (k->rows != values.rows) return CellError::Value;
  }
  std::int64_t h = 0;
  if (field_headers) {
    if (*field_headers < 0 || *field_headers > 3) return CellError::Value;
    h = *field_headers;
  } else if (values.rows >= 2 && values.cols >= 1) {
    // Excel's automatic detection reads the first column of the values, a
    // text above a number, and takes the row for a header row only when it
    // names every key column with a text: a first row holding a number or a
    // blank among its keys is data. A row so found is read as the headers
    // and not shown, as with field_headers 1.
    bool keys_named = true;
    for (const auto& key : keys) {
      for (std::size_t c = 0; c < key->cols; ++c) keys_named = keys_named && at(*key, 0, c).is_text();
    }
    if (keys_named && at(values, 0, 0).is_text() && at(values, 1, 0).is_number()) h = 1;
  }
  // The header modes combine two choices: 1 and 3 treat the first row as headers, while 2 and 3
  // show a header line. Mode 2 therefore shows generated names, and 0 does neither.
  const bool has_headers = h == 1 || h == 3;
  Prepared p;
  p.show_headers = h == 2 || h == 3;
  // The field number runs on across the key arrays, so two row key columns and one column key
  // column are named Field 1, Field 2 and Field 3.
  std::size_t k = 1;
  // A header cell that is empty shows as an empty text, as Excel writes it.
  auto header = [](const Value& v) { return v.is_empty() ? Value::text("") : v; };
  for (const auto& key : keys) {
    for (std::size_t c = 0; c < key->cols; ++c, ++k) {
      p.key_headers.push_back(has_headers ? header(at(*key, 0, c)) : Value::text("Field " + std::to_string(k)));
    }
  }
  for (std::size_t c = 0; c < values.cols; ++c) {
    p.value_headers.push_back(has_headers ? header(at(values, 0, c)) : Value::text("Value " + std::to_string(c + 1)));
  }
  // With headers, the scan starts at row 1, but j still counts from the top of the arrays, so the
  // filter is expected to have a cell for the header row, which is never read. Positions past the
  // filter's end are tested as blanks, and a cell that truthy rejects fails the call.
  for (std::size_t j = has_headers ? 1 : 0; j < values.rows; ++j) {
    if (filter) {
      const auto& data = (*filter)->data;
      auto t = truthy(j < data.size() ? data[j] : Value());
      if (util::failed(t)) return err(t);
      if (!ok(t)) continue;
    }
    p.rows.push_back(j);
  }
  return p;
}

// Returns the distinct keys in display order. The sort order is a 1-based key column whose sign
// gives the direction; 0, or a column beyond the width, sorts ascending by the whole key.
std::vector<std::vector<Value>> distinct_keys(const std::vector<std::vector<Value>>& key_rows,
                                              std::int64_t sort_order) {
  std::vector<std::vector<Value>> out;
  std::unordered_map<std::string, bool> seen;
  for (const auto& r : key_rows) {
    // Only the first row with a given key string is kept; emplace reports false for later ones.
    if (seen.emplace(row_key(r), true).second) out.push_back(r);
  }
  std::size_t width = 0;
  for (const auto& r : out) width = std::max(width, r.size());
  std::vector<int> all(width, 1);
  auto mag = static_cast<std::uint64_t>(std::llabs(sort_order));
  std::vector<std::size_t> order(out.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (sort_order != 0 && mag <= width) {
    std::size_t col = static_cast<std::size_t>(mag) - 1;
    int dir[] = {sign_of(sort_order)};
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
      // The chosen column decides first, and ties fall back to the whole key ascending. With order
      // -2, keys (b, 5), (a, 5), (a, 7) come out as (a, 7), (a, 5), (b, 5).
      auto o = cmp_keys(std::span(out[x]).subspan(col, 1), std::span(out[y]).subspan(col, 1), dir);
      if (o != std::weak_ordering::equivalent) return o == std::weak_ordering::less;
      return cmp_keys(out[x], out[y], all) == std::weak_ordering::less;
    });
  } else {
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
      return cmp_keys(out[x], out[y], all) == std::weak_ordering::less;
    });
  }
  std::vector<std::vector<Value>> sorted;
  sorted.reserve(out.size());
  // The comparators read out through the indexes, so the lines are moved only after sorting. Each
  // index occurs once, so no line is moved twice.
  for (auto i : order) sorted.push_back(std::move(out[i]));
  return sorted;
}

namespace fn {
Value groupby(Args a, Ctx&) { return util::finish(groupby_fn(a)); }
Value pivotby(Args a, Ctx&) { return util::finish(pivotby_fn(a)); }
}  // namespace fn

}  // namespace cellwright_functions::dynamic
