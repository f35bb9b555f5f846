// From a PivotTable record and its source to the report grid: the fields that take part, the
// rows that count, one accumulator per value and report cell (subtotals and grand totals come
// straight from the rows), the item trees, and the layout of lines, headers and value cells.
#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <unordered_set>

#include "cellwright_engine/pivot.h"
#include "pivot/walk.h"
#include "pivot_calc/pivot_calc.h"
#include "plv_base/ascii.h"
#include "plv_base/hash.h"
#include "plv_base/result.h"

namespace cellwright_engine::pivot {

using cellwright_core::value::CellError;
using cellwright_model::features::PivotFilter;
using cellwright_model::features::PivotFunc;
using cellwright_model::features::PivotLayout;
using cellwright_model::features::PivotShowAs;
using cellwright_model::features::PivotSort;
using cellwright_model::features::PivotValue;
using plv_base::ascii::iequal;

// ---------------------------------------------------------------------------------------
// Accumulators

void Acc::add(const Value& in) {
  const Value& v = in;
  // An empty cell counts nowhere, not even in count. A column of 3, "x" and an empty cell ends
  // with count 2, numbers 1 and sum 3.
  if (v.is_empty()) return;
  if (!v.is_number()) {
    ++count;
    // Only the first error is kept; result returns it for every function but the two counts.
    if (v.is_error() && !error) error = v.as_error();
    return;
  }
  const double x = v.as_number();
  ++count;
  ++numbers;
  sum += x;
  // The first number seeds product, min and max, so whatever they held before has no effect.
  if (numbers == 1) {
    product = min = max = x;
  } else {
    product *= x;
    min = std::min(min, x);
    max = std::max(max, x);
  }
  const double n = static_cast<double>(numbers);
  // Running mean and sum of squared deviations, which needs no second pass over the rows. For 2,
  // 4, 6 the mean goes 2, 3, 4 and m2 goes 0, 2, 8. m2 needs the distance from the old mean times
  // the distance from the new one, so the mean is updated between the two steps.
  const double delta = x - mean;
  mean += delta / n;
  m2 += delta * (x - mean);
}

namespace {

// An overflowed or undefined result becomes a #NUM! error here, so no infinity or NaN reaches a
// report cell.
Value finite(double x) {
  if (!std::isfinite(x)) return Value::error(CellError::Num);
  if (x == 0) x = 0;  // no negative zero
  return Value::number(x);
}

}  // namespace

// The counts are answered before the error check, so an error in the source spoils sums and
// averages but not counts. Without numbers, Sum, Max, Min and Product give 0, while the averages
// and variances give a division error.
Value Acc::result(PivotFunc func) const {
  switch (func) {
    case PivotFunc::Count:
      return Value::number(static_cast<double>(count));
    case PivotFunc::CountNumbers:
      return Value::number(static_cast<double>(numbers));
    default:
      break;
  }
  if (error) return Value::error(*error);
  const double n = static_cast<double>(numbers);
  switch (func) {
    case PivotFunc::Sum:
      return finite(sum);
    case PivotFunc::Average:
      if (numbers == 0) return Value::error(CellError::Div0);
      return finite(sum / n);
    case PivotFunc::Max:
      return finite(numbers ? max : 0);
    case PivotFunc::Min:
      return finite(numbers ? min : 0);
    case PivotFunc::Product:
      return finite(numbers ? product : 0);
    case PivotFunc::StdDev:
    case PivotFunc::Var: {
      // The sample forms divide by n - 1, so a single number has no answer. The population forms
      // below need only one.
      if (numbers < 2) return Value::error(CellError::Div0);
      // The clamp keeps a rounding error from handing sqrt a negative number.
      const double v = std::max(m2 / (n - 1), 0.0);
      return finite(func == PivotFunc::Var ? v : std::sqrt(v));
    }
    case PivotFunc::StdDevP:
    case PivotFunc::VarP: {
      if (numbers == 0) return Value::error(CellError::Div0);
      const double v = std::max(m2 / n, 0.0);
      return finite(func == PivotFunc::VarP ? v : std::sqrt(v));
    }
    default:
      return finite(sum);
  }
}

// Compares with the item's label, ignoring ASCII case; a name in the list that matches no item has
// no effect.
bool is_collapsed(const PivotField& field, std::string_view label) {
  for (const auto& c : field.collapsed_items)
    if (iequal(c, label)) return true;
  return false;
}

// ---------------------------------------------------------------------------------------
// Grid

Or<std::size_t> Grid::push_row(std::uint8_t kind) {
  // Both limits are tested before the row is added, so a refused row leaves the grid unchanged.
  // With max_cells 100 and width 10, ten rows fit and the eleventh, at 110 cells, is refused. A
  // width of 0 is charged as 1.
  const std::uint64_t w = std::max<std::size_t>(width, 1);
  if ((rows.size() + 1) * w > max_cells || rows.size() >= max_lines) return std::string(kTooLarge);
  rows.emplace_back(width);
  kinds.push_back(kind);
  return rows.size() - 1;
}

// A position outside the grid is ignored. Inside it the whole cell is replaced, with its style,
// indent and format.
void Grid::set(std::size_t row, std::size_t col, Value value, std::uint8_t style,
               std::uint8_t indent, std::optional<std::string> format) {
  if (row >= rows.size() || col >= width) return;
  rows[row][col] = OutCell{std::move(format), std::move(value), style, indent};
}

namespace {

using Path = std::vector<std::uint32_t>;

// The transparent hash and equality let the maps be searched with a span, so a lookup need not
// build a Path.
struct PathHash {
  using is_transparent = void;
  std::size_t operator()(std::span<const std::uint32_t> p) const {
    std::uint64_t h = 1469598103934665603ull;
    for (auto x : p) {
      h ^= x + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
      h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
  }
  // Forwards to the span version, since a stored Path and a span with the same items must hash
  // alike to be found.
  std::size_t operator()(const Path& p) const { return (*this)(std::span<const std::uint32_t>(p)); }
};
struct PathEq {
  using is_transparent = void;
  bool operator()(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) const {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  bool operator()(const Path& a, std::span<const std::uint32_t> b) const {
    return (*this)(std::span<const std::uint32_t>(a), b);
  }
  bool operator()(std::span<const std::uint32_t> a, const Path& b) const {
    return (*this)(a, std::span<const std::uint32_t>(b));
  }
  bool operator()(const Path& a, const Path& b) const { return a == b; }
};

// item is an index into the FieldItems of the node's depth, so the same number means different
// items at different depths. The children belong to the next field.
struct Node {
  std::uint32_t item = 0;
  std::vector<Node> children;
};

// A row or column field whose source column was found: its index in the source, the field's own
// settings and the column's number format.
struct AxisField {
  std::size_t col = 0;
  PivotField field;
  std::string format;
};

// prepare sets exactly one of col and calc. v keeps the name, function, format and display mode
// from the record.
struct ValueSpec {
  PivotValue v;
  std::optional<std::size_t> col;   // a source value
  std::optional<std::size_t> calc;  // a calculated value
};

// report is true when the field is on neither axis; only then does the filter get a line above the
// report. filter points into the PivotTable record, which must outlive this object. selected is
// empty when the filter has no selection, and then every row passes.
struct FilterSpec {
  std::size_t col = 0;
  Grouping group;
  bool report = false;
  const PivotFilter* filter = nullptr;
  std::string format;
  std::unordered_set<std::string> selected;  // ASCII-lowered labels
  FieldItems items;
  std::vector<std::int8_t> passes;  // per item: -1 not yet decided
};

// Groups the paths by their item at this depth, recurses into each group and then sorts the
// siblings. Paths {0,1}, {0,2}, {3,1} give node 0 with children 1 and 2, and node 3 with child 1.
std::vector<Node> build_tree(const std::vector<Path>& paths, std::size_t depth,
                             const std::vector<AxisField>& fields,
                             const std::vector<FieldItems>& items) {
  if (depth >= fields.size()) return {};
  std::vector<Node> nodes;
  std::unordered_map<std::uint32_t, std::size_t> at;
  std::vector<std::vector<Path>> groups;
  for (const auto& p : paths) {
    if (p.size() <= depth) continue;
    // Maps an item to its position in nodes and groups, which grow together.
    auto [it, fresh] = at.try_emplace(p[depth], nodes.size());
    if (fresh) {
      nodes.push_back(Node{p[depth], {}});
      groups.emplace_back();
    }
    groups[it->second].push_back(p);
  }
  // The children are built before the sort, because groups[i] matches nodes[i] only while the
  // nodes keep their first order.
  for (std::size_t i = 0; i < nodes.size(); ++i)
    nodes[i].children = build_tree(groups[i], depth + 1, fields, items);
  // Sorting works on the items themselves, found by index. Descending swaps the arguments, and no
  // sort falls back on each item's order number.
  const auto& its = items[depth].items;
  const PivotSort sort = fields[depth].field.sort;
  std::stable_sort(nodes.begin(), nodes.end(), [&](const Node& a, const Node& b) {
    const Item& x = its[a.item];
    const Item& y = its[b.item];
    switch (sort) {
      case PivotSort::Asc:
        return cmp_items(x, y) < 0;
      case PivotSort::Desc:
        return cmp_items(y, x) < 0;
      case PivotSort::None:
        return x.order < y.order;
    }
    return false;
  });
  return nodes;
}

// Records, for every path in the tree, the items directly below it, in report order; a leaf gets
// an empty list. The path is restored after each child, so the caller gets it back unchanged. Rank
// looks its rivals up here.
void collect_siblings(const std::vector<Node>& nodes, Path& path,
                      std::unordered_map<Path, std::vector<std::uint32_t>, PathHash, PathEq>& map) {
  auto& list = map[path];
  for (const auto& n : nodes) list.push_back(n.item);
  for (const auto& n : nodes) {
    path.push_back(n.item);
    collect_siblings(n.children, path, map);
    path.pop_back();
  }
}

// One label to write on a line: the label column, the indent within it and a number format if the
// label needs one.
struct LabelCell {
  Value value;
  std::size_t col = 0;
  std::uint8_t indent = 0;
  std::optional<std::string> format;
};

// value_index names the value field of a line when values run down the rows. leaf marks a data
// line, which charts may use, and values marks a line whose value cells are filled. kind is 0
// item, 1 group, 2 subtotal, 3 grand total, and indexes the style tables in lay_out.
struct Line {
  std::optional<std::size_t> value_index;
  Path path;
  std::vector<LabelCell> labels;
  bool leaf = false;
  bool values = false;
  std::uint8_t kind = 0;
};

// kind is 0 for an item column, 1 for a subtotal and 2 for the grand total, whose path is empty.
struct ColSpec {
  Path path;
  std::uint8_t kind = 0;
};

// spec indexes the column specs. With per_value the column names its own value field; without it,
// the line does.
struct OutCol {
  std::size_t spec = 0;
  bool per_value = false;
  std::size_t value = 0;
};

// Whether a source row passes the selections of the filters; value(c) is the row's value in
// source column c and j its position among the source's rows.
template <class ValueOf>
bool passes_filters(const Workbook& wb, std::vector<FilterSpec>& filters, ValueOf&& value,
                    std::size_t j) {
  for (auto& fs : filters) {
    // A filter without a selection lets every row pass and makes no items.
    if (!fs.filter->selected) continue;
    const std::uint32_t id = fs.items.intern(wb, value(fs.col), fs.group, fs.format, j);
    // A new item gets a slot marked undecided, so its label is lowered and looked up once, however
    // many rows repeat it.
    if (id >= fs.passes.size()) fs.passes.resize(id + 1, -1);
    if (fs.passes[id] < 0)
      fs.passes[id] =
          fs.selected.contains(plv_base::ascii::lower(fs.items.items[id].label)) ? 1 : 0;
    // The first filter that refuses ends the test, so the later filters make no items for this
    // row.
    if (fs.passes[id] == 0) return false;
  }
  return true;
}

// Counts distinct 64-bit hashes. A table of a million of them is larger than the caches, and
// every hash put straight into it would be a miss, so the hashes are dealt by their top bits
// into parts, appended where they come, and each part is made distinct on its own in a table
// small enough to stay in cache, while counting, every so often, and at the end.
class DistinctCount {
 public:
  // `enough`: the count that answers the caller's question, so that no count is made while
  // fewer hashes than that have come.
  explicit DistinctCount(std::uint64_t enough)
      : parts_(kParts), enough_(enough), check_at_(enough) {}

  void add(std::uint64_t h) {
    // The top bits choose the part, so equal hashes land in the same part.
    parts_[h >> (64 - kPartBits)].push_back(h);
    if (++added_ >= check_at_) {
      // With enough at 1000, a first count that finds 400 distinct among 1000 puts the next one at
      // 1600: at least 600 more are needed.
      const std::uint64_t d = count();
      // The count cannot reach `enough` before that many more come; waiting for at least as
      // many as are kept makes every count cost no more than the hashes added since the last.
      check_at_ = added_ + std::max<std::uint64_t>(enough_ > d ? enough_ - d : 1, d);
    }
  }
  // The distinct hashes at the last count: never more than all of them.
  std::uint64_t counted() const { return counted_; }
  // All of them, each part left holding its distinct hashes alone.
  std::uint64_t count() {
    // Nothing has been added since the last count, so its answer still holds.
    if (added_ == counted_at_) return counted_;
    counted_at_ = added_;
    counted_ = 0;
    for (auto& part : parts_) {
      // A power of two lets the mask replace a division. At twice the part's size the table is at
      // most half full, so the probe below ends at a free slot.
      std::size_t cap = 16;
      while (cap < 2 * part.size()) cap *= 2;
      table_.assign(cap, 0);
      const std::size_t mask = cap - 1;
      std::size_t kept = 0;
      // The part is compacted in place. kept never passes the reading position, so no unread hash
      // is overwritten.
      for (std::uint64_t h : part) {
        // 0 marks a free slot, so a hash of 0 stands in as 1 (two items may then count once,
        // which only ever lowers a count).
        if (h == 0) h = 1;
        std::size_t i = h & mask;
        while (table_[i] != 0 && table_[i] != h) i = (i + 1) & mask;
        if (table_[i] == h) continue;
        table_[i] = h;
        part[kept++] = h;
      }
      part.resize(kept);
      // No hash can be in two parts, so the parts' counts simply add up.
      counted_ += kept;
    }
    return counted_;
  }

 private:
  static constexpr int kPartBits = 8;
  static constexpr std::size_t kParts = std::size_t{1} << kPartBits;

  std::vector<std::vector<std::uint64_t>> parts_;
  // Scratch table, cleared for each part and kept as a member so that its memory is reused.
  std::vector<std::uint64_t> table_;
  std::uint64_t added_ = 0;
  std::uint64_t counted_ = 0;
  std::uint64_t counted_at_ = 0;  // what had been added at the last count
  std::uint64_t enough_;
  std::uint64_t check_at_;
};

// The whole computation: the resolved record, the cell map and the layout.
class Engine {
 public:
  // The workbook, the record and the source are held by reference and must outlive the engine; the
  // limits are copied.
  Engine(const Workbook& wb, const PivotTable& pt, const Source& src, const Limits& limits)
      : wb_(wb), pt_(pt), src_(src), limits_(limits), calc_(pt, src.names) {}

  Or<Output> run();
  // The fields, filters and value specs resolved; the error that refuses the record, if any.
  std::optional<std::string> prepare();
  // The refusal a count of the first row field's items alone gives, made from the sheet's
  // cells before any row of the source is read or cell of the report made.
  std::optional<std::string> count_first();
  // The cell map and the report's lines and cells.
  Or<Output> lay_out();

 private:
  // Whether source row j passes the selections of the filters.
  bool passes(std::size_t j);
  // The fewest items of the first row field that make the report certainly too large, when
  // the source's rows are enough for that many.
  std::optional<std::uint64_t> items_refused_at() const;

  // Cell map
  std::optional<std::size_t> cell(std::span<const std::uint32_t> r,
                                  std::span<const std::uint32_t> c) const;
  std::optional<Value> lookup(const Path& r, const Path& c, std::size_t k) const;
  std::optional<Value> shown(const Path& r, const Path& c, std::size_t k) const;
  std::optional<std::string> value_format(std::size_t k) const;

  // Layout
  std::pair<std::size_t, std::uint8_t> place(std::size_t level) const;
  LabelCell label_cell(std::size_t depth, std::uint32_t item, std::size_t level) const;
  LabelCell text_cell(std::string text, std::size_t level) const;
  void flatten(const std::vector<Node>& nodes, std::size_t depth, bool below,
               std::optional<std::size_t> vi, Path& path, std::vector<Line>& lines) const;
  void flatten_values(const std::vector<Node>& nodes, std::size_t depth, std::size_t level,
                      Path& path, std::vector<Line>& lines) const;
  void flatten_tabular(const std::vector<Node>& nodes, std::size_t depth, bool below,
                       std::optional<std::size_t> vi, Path& path,
                       const std::vector<LabelCell>& leading, std::vector<Line>& lines) const;
  void flatten_tabular_values(const std::vector<Node>& nodes, std::size_t depth, Path& path,
                              const std::vector<LabelCell>& leading,
                              std::vector<Line>& lines) const;
  void flatten_cols(const std::vector<Node>& nodes, std::size_t depth, Path& path,
                    std::vector<ColSpec>& specs) const;
  // True while the value captions are still to come further down the row axis; below says that
  // they have already been placed above this point.
  bool values_below(bool below) const { return values_on_rows_ && !below; }

  const Workbook& wb_;
  const PivotTable& pt_;
  const Source& src_;
  const Limits limits_;
  pivot_calc::CalcSet calc_;
  std::vector<AxisField> rows_, cols_;
  std::vector<ValueSpec> specs_;
  std::vector<FilterSpec> filters_;
  // Names of the source columns the calculated values need, each listed once; extra_cols_ holds
  // their indexes in the same order.
  std::vector<std::string> extras_;  // source columns the calculated values need
  std::vector<std::size_t> extra_cols_;
  bool values_on_rows_ = false;
  // How many of the resolved row fields stand above the value captions; also the label column of
  // those captions outside the compact layout.
  std::size_t values_pos_ = 0;
  std::vector<FieldItems> row_items_, col_items_;
  std::unordered_map<Path, std::size_t, PathHash, PathEq> cells_;  // key: [r, row.., col..]
  // Each report cell owns per_cell_ accumulators in a row: one per value field, then one per extra
  // column. cells_ holds the index of the first.
  std::vector<Acc> accs_;
  std::size_t per_cell_ = 0;
  std::vector<Node> row_tree_, col_tree_;
  std::unordered_map<Path, std::vector<std::uint32_t>, PathHash, PathEq> siblings_;
};

// Finds the first accumulator of a cell, or nothing if no counted row fell into it. An empty path
// on either side asks for the total over that axis.
std::optional<std::size_t> Engine::cell(std::span<const std::uint32_t> r,
                                        std::span<const std::uint32_t> c) const {
  // Kept between calls so that the many lookups of a layout reuse one buffer.
  thread_local Path key;
  key.clear();
  // The length of the row path comes first because the items alone are ambiguous: row {1} with
  // column {2} gives 1,1,2, while row {1,2} with no column gives 2,1,2.
  key.push_back(static_cast<std::uint32_t>(r.size()));
  key.insert(key.end(), r.begin(), r.end());
  key.insert(key.end(), c.begin(), c.end());
  auto it = cells_.find(std::span<const std::uint32_t>(key));
  if (it == cells_.end()) return std::nullopt;
  return it->second;
}

// Gives the value before any display mode. Nothing comes back when the combination never occurred,
// which is not the same as a result of 0.
std::optional<Value> Engine::lookup(const Path& r, const Path& c, std::size_t k) const {
  auto base = cell(r, c);
  if (!base) return std::nullopt;
  const ValueSpec& spec = specs_[k];
  // A calculated value works on the cell's sums, not row by row: the formula asks for a column by
  // name and gets its total in this cell. A name without an accumulator reads as 0.
  if (spec.calc) {
    auto sum = [&](std::string_view name) -> Value {
      for (std::size_t e = 0; e < extras_.size(); ++e) {
        if (iequal(extras_[e], name))
          return accs_[*base + specs_.size() + e].result(PivotFunc::Sum);
      }
      return Value::number(0);
    };
    return calc_.value(wb_, *spec.calc, sum);
  }
  return accs_[*base + k].result(spec.v.func);
}

// Turns the plain value into the one displayed, by looking up other cells of the same value field:
// totals for the percentages, other row items for running totals and ranks.
std::optional<Value> Engine::shown(const Path& r, const Path& c, std::size_t k) const {
  auto found = lookup(r, c, k);
  if (!found) return std::nullopt;
  const Value v = *found;
  // The cell's own error comes first, then a zero divisor, then the divisor's error. A missing
  // total leaves the value as it is. 30 of 120 gives 0.25, which the percent format shows as
  // 25.00%.
  auto divide = [&](const std::optional<Value>& d) -> Value {
    if (v.is_error()) return v;
    if (!d) return v;
    if (v.is_number() && d->is_number()) {
      if (d->as_number() == 0) return Value::error(CellError::Div0);
      return finite(v.as_number() / d->as_number());
    }
    if (d->is_error()) return *d;
    return v;
  };
  static const Path kEmpty;
  switch (specs_[k].v.show_as) {
    case PivotShowAs::Normal:
      return v;
    case PivotShowAs::PercentOfGrandTotal:
      return divide(lookup(kEmpty, kEmpty, k));
    case PivotShowAs::PercentOfColumnTotal:
      // The column's total is the cell with the empty row path; the row's total, below, is the one
      // with the empty column path.
      return divide(lookup(kEmpty, c, k));
    case PivotShowAs::PercentOfRowTotal:
      return divide(lookup(r, kEmpty, k));
    case PivotShowAs::RunningTotal: {
      // The grand total line and values that are not numbers are shown without running up.
      if (r.empty() || !v.is_number()) return v;
      double total = 0;
      Path other = r;
      // Runs over the first row field only, in report order, keeping the deeper items fixed. For
      // {East, Pens} it adds up Pens in each top item down to and including East. Combinations
      // that do not exist or are not numbers add nothing.
      for (const auto& top : row_tree_) {
        other[0] = top.item;
        auto x = lookup(other, c, k);
        if (x && x->is_number()) total += x->as_number();
        if (top.item == r[0]) break;
      }
      return finite(total);
    }
    case PivotShowAs::Rank: {
      // The grand total has no siblings to be ranked against, so its cell stays empty.
      if (r.empty()) return Value();
      if (!v.is_number()) return v;
      Path parent(r.begin(), r.end() - 1);
      // The rank is one more than the number of siblings with a larger value, so ties share a
      // rank: 50, 30, 30, 10 rank 1, 2, 2, 4.
      std::size_t rank = 1;
      if (auto it = siblings_.find(parent); it != siblings_.end()) {
        Path other = r;
        for (auto sib : it->second) {
          other.back() = sib;
          auto x = lookup(other, c, k);
          if (x && x->is_number() && x->as_number() > v.as_number()) ++rank;
        }
      }
      return Value::number(static_cast<double>(rank));
    }
  }
  return v;
}

// The value field's own format wins, then the percent format for shares. Ranks, counts and
// calculated values get none, since the source column's format, a date for instance, would not
// suit them.
std::optional<std::string> Engine::value_format(std::size_t k) const {
  const ValueSpec& s = specs_[k];
  if (s.v.number_format) return s.v.number_format;
  switch (s.v.show_as) {
    case PivotShowAs::PercentOfGrandTotal:
    case PivotShowAs::PercentOfColumnTotal:
    case PivotShowAs::PercentOfRowTotal:
      return std::string("0.00%");
    case PivotShowAs::Rank:
      return std::nullopt;
    default:
      break;
  }
  if (s.v.func == PivotFunc::Count || s.v.func == PivotFunc::CountNumbers) return std::nullopt;
  if (s.calc || !s.col) return std::nullopt;
  // What is left is an aggregate of one source column, which takes that column's format; General
  // is passed on as no format.
  const std::string& f = src_.formats[*s.col];
  if (f == "General") return std::nullopt;
  return f;
}

// The compact layout puts every level in label column 0 and shows depth by indent, capped at 250
// to fit its byte. The other layouts use one column per level with no indent.
std::pair<std::size_t, std::uint8_t> Engine::place(std::size_t level) const {
  if (pt_.layout == PivotLayout::Compact)
    return {0, static_cast<std::uint8_t>(std::min<std::size_t>(level, 250))};
  return {level, 0};
}

LabelCell Engine::label_cell(std::size_t depth, std::uint32_t item, std::size_t level) const {
  const Item& it = row_items_[depth].items[item];
  auto [col, indent] = place(level);
  LabelCell c{it.value, col, indent, std::nullopt};
  // Only numeric items carry the field's number format, and General is left unset.
  if (it.numeric && rows_[depth].format != "General") c.format = rows_[depth].format;
  return c;
}

LabelCell Engine::text_cell(std::string text, std::size_t level) const {
  auto [col, indent] = place(level);
  return LabelCell{Value::text(std::move(text)), col, indent, std::nullopt};
}

// Writes the lines of the layouts that give a group a line of its own. vi is the value field in
// force once below is true. path holds the items down to the current node and is restored after
// each, so every line stores its own copy.
void Engine::flatten(const std::vector<Node>& nodes, std::size_t depth, bool below,
                     std::optional<std::size_t> vi, Path& path, std::vector<Line>& lines) const {
  // The value captions belong at this depth, so flatten_values takes over and comes back here with
  // below set.
  if (values_below(below) && depth == values_pos_) {
    flatten_values(nodes, depth, depth, path, lines);
    return;
  }
  // Once the captions are above, every deeper field moves one level further in.
  const std::size_t level = depth + (below ? 1 : 0);
  for (const auto& node : nodes) {
    path.push_back(node.item);
    const std::string& label = row_items_[depth].items[node.item].label;
    // A node opens only if it has a deeper field, children and is not collapsed. Otherwise it
    // closes the branch as data, and the cells found for its path already hold everything beneath
    // it.
    const bool innermost = depth + 1 == rows_.size();
    const bool expanded =
        !innermost && !node.children.empty() && !is_collapsed(rows_[depth].field, label);
    const LabelCell me = label_cell(depth, node.item, level);
    // The values are still further down, so the group's own line cannot say which value it would
    // show and stays without any. Its subtotals come after the children, one line per value field.
    if (expanded && values_below(below)) {
      lines.push_back(Line{vi, path, {me}, false, false, 1});
      flatten(node.children, depth + 1, below, vi, path, lines);
      if (pt_.subtotals) {
        for (std::size_t k = 0; k < specs_.size(); ++k) {
          LabelCell t = text_cell(label + " " + specs_[k].v.name, level);
          lines.push_back(Line{k, path, {t}, false, true, 2});
        }
      }
    } else if (expanded) {
      // The subtotal sits on the group's line when subtotals go on top; otherwise that line stays
      // bare and a Total line follows the children.
      lines.push_back(Line{vi, path, {me}, false, pt_.subtotals && pt_.subtotals_top, 1});
      flatten(node.children, depth + 1, below, vi, path, lines);
      if (pt_.subtotals && !pt_.subtotals_top) {
        lines.push_back(Line{vi, path, {text_cell(label + " Total", level)}, false, true, 2});
      }
    } else if (values_below(below)) {
      // The branch ends before the captions were reached, so they are written directly under this
      // node, one data line per value field.
      lines.push_back(Line{vi, path, {me}, false, false, 1});
      const std::size_t vlevel = pt_.layout == PivotLayout::Compact ? depth + 1 : values_pos_;
      flatten_values({}, depth + 1, vlevel, path, lines);
    } else {
      // A collapsed group is data like an innermost item, so it has leaf set, but it keeps the
      // group kind.
      lines.push_back(
          Line{vi, path, {me}, true, true, static_cast<std::uint8_t>(innermost ? 0 : 1)});
    }
    path.pop_back();
  }
}

// Repeats everything below this point once per value field. With nodes, a caption line without
// values heads each repetition; without them, the caption line is itself the data line.
void Engine::flatten_values(const std::vector<Node>& nodes, std::size_t depth, std::size_t level,
                            Path& path, std::vector<Line>& lines) const {
  for (std::size_t k = 0; k < specs_.size(); ++k) {
    LabelCell cap = text_cell(specs_[k].v.name, level);
    if (!nodes.empty()) {
      lines.push_back(Line{k, path, {cap}, false, false, 1});
      flatten(nodes, depth, true, k, path, lines);
    } else {
      lines.push_back(Line{k, path, {cap}, true, true, 0});
    }
  }
}

// The tabular layout gives a group no line of its own. Its label is carried down in leading and
// printed on the first line beneath it: East with Pens and Ink gives "East, Pens", then "Ink"
// alone, then "East Total".
void Engine::flatten_tabular(const std::vector<Node>& nodes, std::size_t depth, bool below,
                             std::optional<std::size_t> vi, Path& path,
                             const std::vector<LabelCell>& leading,
                             std::vector<Line>& lines) const {
  if (values_below(below) && depth == values_pos_) {
    flatten_tabular_values(nodes, depth, path, leading, lines);
    return;
  }
  const std::size_t level = depth + (below ? 1 : 0);
  bool first = true;
  for (const auto& node : nodes) {
    path.push_back(node.item);
    const std::string& label = row_items_[depth].items[node.item].label;
    const bool innermost = depth + 1 == rows_.size();
    const bool expanded =
        !innermost && !node.children.empty() && !is_collapsed(rows_[depth].field, label);
    // Only the first child takes the labels carried from above; the later ones leave those columns
    // blank.
    std::vector<LabelCell> carried = first ? leading : std::vector<LabelCell>{};
    first = false;
    carried.push_back(label_cell(depth, node.item, level));
    if (expanded) {
      flatten_tabular(node.children, depth + 1, below, vi, path, carried, lines);
      // Subtotals come after the children in this layout, whatever subtotals_top says.
      if (pt_.subtotals) {
        auto [col, indent] = std::pair<std::size_t, std::uint8_t>{level, 0};
        if (values_below(below)) {
          for (std::size_t k = 0; k < specs_.size(); ++k) {
            LabelCell t{Value::text(label + " " + specs_[k].v.name), col, indent, std::nullopt};
            lines.push_back(Line{k, path, {t}, false, true, 2});
          }
        } else {
          LabelCell t{Value::text(label + " Total"), col, indent, std::nullopt};
          lines.push_back(Line{vi, path, {t}, false, true, 2});
        }
      }
    } else if (values_below(below)) {
      flatten_tabular_values({}, depth + 1, path, carried, lines);
    } else {
      lines.push_back(Line{vi, path, std::move(carried), true, true, 0});
    }
    path.pop_back();
  }
}

// The outer labels go to the first value field only, and each caption goes in the column at
// values_pos_. Without nodes the line is complete; otherwise the labels travel on to the first
// line below.
void Engine::flatten_tabular_values(const std::vector<Node>& nodes, std::size_t depth, Path& path,
                                    const std::vector<LabelCell>& leading,
                                    std::vector<Line>& lines) const {
  for (std::size_t k = 0; k < specs_.size(); ++k) {
    std::vector<LabelCell> carried = k == 0 ? leading : std::vector<LabelCell>{};
    carried.push_back(LabelCell{Value::text(specs_[k].v.name), values_pos_, 0, std::nullopt});
    if (!nodes.empty()) {
      flatten_tabular(nodes, depth, true, k, path, carried, lines);
    } else {
      lines.push_back(Line{k, path, std::move(carried), true, true, 0});
    }
  }
}

// Produces the columns from left to right. A group's children come before its subtotal, and a
// collapsed group shrinks to a single item column without a subtotal.
void Engine::flatten_cols(const std::vector<Node>& nodes, std::size_t depth, Path& path,
                          std::vector<ColSpec>& out) const {
  for (const auto& node : nodes) {
    path.push_back(node.item);
    const std::string& label = col_items_[depth].items[node.item].label;
    const bool innermost = depth + 1 == cols_.size();
    if (innermost || node.children.empty() || is_collapsed(cols_[depth].field, label)) {
      out.push_back(ColSpec{path, 0});
    } else {
      flatten_cols(node.children, depth + 1, path, out);
      if (pt_.subtotals) out.push_back(ColSpec{path, 1});
    }
    path.pop_back();
  }
}

// prepare fills the fields, filters and value specs that lay_out reads, so it has to come first.
Or<Output> Engine::run() {
  if (auto e = prepare()) return *e;
  return lay_out();
}

bool Engine::passes(std::size_t j) {
  const auto row = src_.rows[j];
  return passes_filters(
      wb_, filters_, [&](std::size_t c) -> const Value& { return row[c]; }, j);
}

// Fields whose source column cannot be found are passed over rather than refused. The results are
// appended to the members, so this runs once per engine.
std::optional<std::string> Engine::prepare() {
  // Fields that take part.
  for (const auto& f : pt_.rows)
    if (auto c = src_.col(f.source_col)) rows_.push_back(AxisField{*c, f, src_.formats[*c]});
  for (const auto& f : pt_.columns)
    if (auto c = src_.col(f.source_col)) cols_.push_back(AxisField{*c, f, src_.formats[*c]});
  for (const auto& v : pt_.values) {
    // A source column is tried before a calculated value of the same name; a value matching
    // neither is dropped.
    if (auto c = src_.col(v.source_col)) {
      specs_.push_back(ValueSpec{v, c, std::nullopt});
    } else if (auto k = calc_.index(v.source_col)) {
      specs_.push_back(ValueSpec{v, std::nullopt, k});
      // Each source column a formula uses gets one accumulator, even when several calculated
      // values share it.
      for (const auto& name : calc_.source_refs(*k)) {
        bool seen = false;
        for (const auto& e : extras_) seen = seen || iequal(e, name);
        auto col = src_.col(name);
        if (!seen && col) {
          extras_.push_back(name);
          extra_cols_.push_back(*col);
        }
      }
    }
  }
  // The limits are checked after the lookup, so fields that were passed over do not count against
  // them.
  if (rows_.size() + cols_.size() > kMaxAxisFields)
    return "A PivotTable can have at most " + std::to_string(kMaxAxisFields) +
           " row and column fields.";
  if (specs_.size() > kMaxValueFields)
    return "A PivotTable can have at most " + std::to_string(kMaxValueFields) + " value fields.";
  for (const auto& f : pt_.filters) {
    auto c = src_.col(f.source_col);
    if (!c) continue;
    FilterSpec fs;
    fs.col = *c;
    fs.filter = &f;
    fs.format = src_.formats[*c];
    fs.report = true;
    // A filter on a field that is also on an axis takes over that field's grouping, so its
    // selected labels are compared with labels made the same way as the report's. It then gets no
    // line above the report.
    for (const auto& r : rows_) {
      if (iequal(r.field.source_col, f.source_col)) {
        fs.group = Grouping::of(r.field);
        fs.report = false;
        break;
      }
    }
    if (fs.report) {
      for (const auto& r : cols_) {
        if (iequal(r.field.source_col, f.source_col)) {
          fs.group = Grouping::of(r.field);
          fs.report = false;
          break;
        }
      }
    }
    if (f.selected)
      for (const auto& s : *f.selected) fs.selected.insert(plv_base::ascii::lower(s));
    filters_.push_back(std::move(fs));
  }
  // With fewer than two value fields there is nothing to tell apart, so the setting has no effect.
  values_on_rows_ = specs_.size() >= 2 && pt_.values_on_rows;
  if (values_on_rows_) {
    // The position in the record counts all row fields, but values_pos_ counts only those found in
    // the source. With rows A, B, C, B missing and position 2, the result is 1.
    const std::size_t limit = pt_.values_position
                                  ? std::min<std::uint64_t>(*pt_.values_position, pt_.rows.size())
                                  : pt_.rows.size();
    values_pos_ = 0;
    for (std::size_t i = 0; i < limit; ++i)
      if (src_.col(pt_.rows[i].source_col)) ++values_pos_;
  }
  row_items_.resize(rows_.size());
  col_items_.resize(cols_.size());
  // Fixes the stride of accs_, so it is set only once all specs and extras are known.
  per_cell_ = specs_.size() + extras_.size();
  return std::nullopt;
}

std::optional<std::uint64_t> Engine::items_refused_at() const {
  // What a report holds whatever its items: the report filters and the gap below them, the
  // header lines and the grand total lines. Each item of the first row field takes a line of
  // its own at least (one per value field when the values run down the rows), and every line
  // is as wide as the label columns and, per column item (one at least) and the grand total
  // column, one column per value field.
  const std::uint64_t specs = specs_.size();
  const bool vor = values_on_rows_;
  std::uint64_t report = 0;
  for (const auto& f : filters_) report += f.report ? 1 : 0;
  // With one report filter, one column field, two values across and a grand total line this is 2 +
  // 1 + 2 + 1 = 6 lines.
  const std::uint64_t fixed = (report != 0 ? report + 1 : 0) + 1 +
                              (cols_.empty() ? 0 : cols_.size() + (!vor && specs >= 2 ? 1 : 0)) +
                              (pt_.grand_totals_cols ? (vor ? specs : 1) : 0);
  const std::uint64_t per_item = vor ? specs : 1;
  const std::uint64_t label_cols =
      pt_.layout == PivotLayout::Compact ? 1 : rows_.size() + (vor ? 1 : 0);
  const std::uint64_t per_col = !vor && specs != 0 ? specs : (!vor && cols_.empty() ? 0 : 1);
  const std::uint64_t col_specs = cols_.empty() ? 1 : 1 + (pt_.grand_totals_rows ? 1 : 0);
  // Uses the same minimum width as lay_out, where report filter lines need two cells.
  const std::uint64_t width =
      std::max<std::uint64_t>(label_cols + col_specs * per_col, report != 0 ? 2 : 1);
  // An item has a cell at every depth of the row paths, with the empty column path and with
  // each depth of the column paths, besides the grand totals' cells.
  const std::uint64_t unit = std::max<std::size_t>(per_cell_, 1);
  const auto too_large = [&](std::uint64_t n) {
    const std::uint64_t lines = fixed + per_item * n;
    if (lines > limits_.report_lines || lines * width > limits_.grid_cells) return true;
    return (1 + n * rows_.size()) * (1 + cols_.size()) * unit > limits_.accumulators;
  };
  // The source has no more rows than its range has below the header.
  const std::uint64_t most = src_.range.end.row - src_.range.start.row;
  // If even a different item on every source row would fit, there is nothing to look for.
  if (most == 0 || !too_large(most)) return std::nullopt;
  // Finds the smallest count that is too large. The halving holds because more items never make a
  // report smaller.
  std::uint64_t lo = 1, hi = most;
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (too_large(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

std::optional<std::string> Engine::count_first() {
  // Counting first: a report whose first row field has more items than its lines and cells
  // can hold is refused before any row of the source is read, from the sheet's cells, each
  // value hashed as its item is keyed (numbers by their bits, texts in lower case). Values
  // that are one item share a hash, so the count never exceeds the items and refuses only
  // what the build refuses; it stops as soon as it has enough.
  if (rows_.empty()) return std::nullopt;
  const auto enough = items_refused_at();
  const auto* sheet = wb_.sheet(src_.sheet);
  if (!enough || sheet == nullptr) return std::nullopt;
  // The build says its columns do not fit, rather than that it is too large, when it meets too
  // many column items first; the count refuses only where no column can be one too many: with
  // column fields, while the distinct column paths stay few enough for every column of the
  // report (subtotals and grand totals included) to fit.
  const std::uint64_t per = std::max<std::size_t>(specs_.size(), 1);
  std::uint64_t most_paths = 0;
  if (cols_.empty()) {
    // Without column fields there is one column per value field, so this case is already certain
    // to end in the message about columns and is left to the build.
    if (per > limits_.output_cols) return std::nullopt;
  } else {
    const std::uint64_t grand = pt_.grand_totals_rows ? 1 : 0;
    // Also keeps the subtraction below from going under zero.
    if (limits_.output_cols / per < grand + cols_.size()) return std::nullopt;
    // A column path adds at most one column per depth. With 1000 columns allowed, two values, a
    // grand total and three column fields, (500 - 1) / 3 = 166 paths are certain to fit.
    most_paths = (limits_.output_cols / per - grand) / cols_.size();
  }
  static const Value kEmpty;
  const std::size_t key = rows_[0].col;
  const Grouping group = Grouping::of(rows_[0].field);
  // The items of every row are never fewer than those of the rows the filters keep: where
  // they are not enough, no filter is asked, which would make an item with its label for
  // every value of its field.
  if (std::any_of(filters_.begin(), filters_.end(),
                  [](const FilterSpec& f) { return f.filter->selected.has_value(); })) {
    DistinctCount all(*enough);
    walk_rows(*sheet, src_.range, [&](std::span<const Value* const> row) {
      all.add(item_hash(wb_, row[key] != nullptr ? *row[key] : kEmpty, group));
      // Returning false ends the walk, here as soon as the last count has reached the number
      // needed.
      return all.counted() < *enough;
    });
    // The count made while walking may lag behind the last hashes, so a full one decides.
    if (all.count() < *enough) return std::nullopt;
  }
  std::vector<FilterSpec> filters = filters_;  // the build makes the filters' items itself
  // One more than most_paths, because the question for the paths is whether there are more than
  // that.
  DistinctCount items(*enough), paths(most_paths + 1);
  // j advances on every row walked, including those the filters drop, so it stays the row's
  // position in the source.
  walk_rows(*sheet, src_.range, [&, j = std::size_t{0}](std::span<const Value* const> row) mutable {
    const auto value = [&](std::size_t c) -> const Value& {
      return row[c] != nullptr ? *row[c] : kEmpty;
    };
    if (!passes_filters(wb_, filters, value, j++)) return true;
    // Once there are enough items no more are added, but with column fields the walk goes on to
    // see whether the columns stay few enough.
    if (items.counted() < *enough) items.add(item_hash(wb_, value(key), group));
    if (cols_.empty()) return items.counted() < *enough;
    // Folds the row's column items into one hash, field by field, so that each column path counts
    // as one value.
    std::uint64_t h = plv_base::hash::kFnv64Basis;
    for (const auto& c : cols_)
      h = (h ^ item_hash(wb_, value(c.col), Grouping::of(c.field))) * plv_base::hash::kFnv64Prime;
    paths.add(h);
    return paths.counted() <= most_paths;
  });
  const bool too_many = items.count() >= *enough;
  const bool wide = !cols_.empty() && paths.count() > most_paths;
  // Refuses only when the items are too many and the columns are certain to fit; otherwise the
  // build finds the right message.
  if (too_many && !wide) return std::string(kTooLarge);
  return std::nullopt;
}

// Works in stages that depend on each other: the rows fill the accumulators, the item trees fix
// the order, the columns and the grid's width follow, and only then are headers, lines and values
// written.
Or<Output> Engine::lay_out() {
  // Counting the rows.
  std::unordered_set<Path, PathHash, PathEq> row_paths, col_paths, visible_cols;
  std::unordered_map<Path, std::vector<std::size_t>, PathHash, PathEq> combos;
  Path rp, cp, key;
  const std::uint64_t budget_unit = std::max<std::size_t>(per_cell_, 1);
  for (std::size_t j = 0; j < src_.rows.size(); ++j) {
    const auto& row = src_.rows[j];
    if (!passes(j)) continue;
    rp.clear();
    cp.clear();
    for (std::size_t d = 0; d < rows_.size(); ++d)
      rp.push_back(row_items_[d].intern(wb_, row[rows_[d].col], Grouping::of(rows_[d].field),
                                        rows_[d].format, j));
    for (std::size_t d = 0; d < cols_.size(); ++d)
      cp.push_back(col_items_[d].intern(wb_, row[cols_[d].col], Grouping::of(cols_[d].field),
                                        cols_[d].format, j));
    // Rows repeat their combination of items, so the cells a combination adds to are found
    // once and kept; only a new combination can bring new cells, paths or columns.
    key.assign(rp.begin(), rp.end());
    key.insert(key.end(), cp.begin(), cp.end());
    auto known = combos.find(std::span<const std::uint32_t>(key));
    if (known == combos.end()) {
      std::vector<std::size_t> offsets;
      Path cell_key;
      // A row counts in every pairing of a row prefix with a column prefix, the empty ones
      // included. Two row fields and one column field make 3 * 2 = 6 cells, from the grand total
      // to the innermost cell.
      for (std::size_t r = 0; r <= rp.size(); ++r) {
        for (std::size_t c = 0; c <= cp.size(); ++c) {
          cell_key.clear();
          cell_key.push_back(static_cast<std::uint32_t>(r));
          cell_key.insert(cell_key.end(), rp.begin(), rp.begin() + static_cast<std::ptrdiff_t>(r));
          cell_key.insert(cell_key.end(), cp.begin(), cp.begin() + static_cast<std::ptrdiff_t>(c));
          auto it = cells_.find(std::span<const std::uint32_t>(cell_key));
          if (it == cells_.end()) {
            // A cell is remembered by its offset, not by a pointer, because the resize that
            // follows may move the accumulators.
            it = cells_.emplace(cell_key, accs_.size()).first;
            accs_.resize(accs_.size() + per_cell_);
          }
          offsets.push_back(it->second);
        }
      }
      known = combos.emplace(key, std::move(offsets)).first;
      row_paths.insert(rp);
      if (col_paths.insert(cp).second && !cols_.empty()) {
        // The path is cut after its first collapsed item, so all paths hidden under one collapsed
        // group count as a single visible column.
        Path vis;
        for (std::size_t d = 0; d < cp.size(); ++d) {
          vis.push_back(cp[d]);
          if (is_collapsed(cols_[d].field, col_items_[d].items[cp[d]].label)) break;
        }
        visible_cols.insert(std::move(vis));
      }
      if (!cols_.empty()) {
        // A lower bound on the final columns, tested as they appear so that a hopeless report
        // stops early. Subtotal columns are not in it; the check on outcols covers those.
        const std::uint64_t n = (visible_cols.size() + (pt_.grand_totals_rows ? 1 : 0)) *
                                std::max<std::size_t>(specs_.size(), 1);
        if (n > limits_.output_cols) return std::string(kNotFit);
      }
      if (cells_.size() * budget_unit > limits_.accumulators) return std::string(kTooLarge);
    }
    for (const std::size_t base : known->second) {
      // The pointer is good for the whole loop, as nothing below resizes accs_.
      Acc* a = accs_.data() + base;
      for (std::size_t k = 0; k < specs_.size(); ++k)
        if (specs_[k].col) a[k].add(row[*specs_[k].col]);
      for (std::size_t e = 0; e < extra_cols_.size(); ++e)
        a[specs_.size() + e].add(row[extra_cols_[e]]);
    }
  }

  // Item trees.
  {
    // The sets are unordered; build_tree puts the paths in report order.
    std::vector<Path> rps(row_paths.begin(), row_paths.end());
    std::vector<Path> cps(col_paths.begin(), col_paths.end());
    row_tree_ = build_tree(rps, 0, rows_, row_items_);
    col_tree_ = build_tree(cps, 0, cols_, col_items_);
    Path p;
    // Has to be filled before the lines are written, since Rank reads it.
    collect_siblings(row_tree_, p, siblings_);
  }

  Output out;
  // Value captions down the side make a row axis even without any row field.
  const bool has_rows = !rows_.empty() || values_on_rows_;
  const std::size_t nrow_axis = rows_.size() + (values_on_rows_ ? 1 : 0);

  // Column specs and output columns.
  std::vector<ColSpec> colspecs;
  if (cols_.empty()) {
    colspecs.push_back(ColSpec{{}, 0});
  } else {
    Path p;
    flatten_cols(col_tree_, 0, p, colspecs);
    // The totals of the rows stand in a last column, whose empty path makes lookup sum over all
    // columns.
    if (pt_.grand_totals_rows) colspecs.push_back(ColSpec{{}, 2});
  }
  std::vector<OutCol> outcols;
  // Values across the top give each spec one column per value field. Values down the side give it
  // one column, with the value chosen by the line. Without value fields, columns exist only to
  // show the column items.
  for (std::size_t s = 0; s < colspecs.size(); ++s) {
    if (!values_on_rows_ && !specs_.empty()) {
      for (std::size_t k = 0; k < specs_.size(); ++k) outcols.push_back(OutCol{s, true, k});
    } else if (!values_on_rows_) {
      if (!cols_.empty()) outcols.push_back(OutCol{s, false, 0});
    } else {
      outcols.push_back(OutCol{s, false, 0});
    }
    if (outcols.size() > limits_.output_cols) return std::string(kNotFit);
  }
  std::size_t label_cols = 0;
  if (has_rows) {
    label_cols = pt_.layout == PivotLayout::Compact ? 1 : nrow_axis;
  } else if (!cols_.empty()) {
    // With column fields alone, one label column is still kept; it holds the caption of a single
    // value field.
    label_cols = 1;
  }
  std::vector<const FilterSpec*> report;
  for (const auto& f : filters_)
    if (f.report) report.push_back(&f);
  std::size_t width = label_cols + outcols.size();
  // A report filter takes two cells, its name and its selection, even when the report itself is
  // narrower.
  width = std::max<std::size_t>(width, report.empty() ? 1 : 2);
  Grid& g = out.grid;
  // The limits and the width go in before the first push_row, which checks against them and sizes
  // each row by them.
  g.max_cells = limits_.grid_cells;
  g.max_lines = limits_.report_lines;
  g.width = width;
  out.width = width;
  out.row_labels = has_rows;
  // The column of the innermost labels, which charts use for their categories.
  out.label_col = pt_.layout == PivotLayout::Compact ? 0 : (nrow_axis ? nrow_axis - 1 : 0);

  // Report filters.
  for (const auto* f : report) {
    PLV_TRY(r, g.push_row(row_kind::kFilter));
    g.set(r, 0, Value::text(src_.names[f->col]), code::kFilter, 0, std::nullopt);
    std::string shown = "(Multiple Items)";
    if (!f->filter->selected) {
      shown = "(All)";
    } else if (f->filter->selected->size() == 1) {
      shown = f->filter->selected->front();
    }
    g.set(r, 1, Value::text(shown), code::kFilter, 0, std::nullopt);
  }
  if (!report.empty()) {
    PLV_TRY(gap, g.push_row(row_kind::kFilterGap));
    (void)gap;
  }
  // Counts the gap line as well, so it is also the index of the first line after the filters.
  out.filter_rows = g.rows.size();

  // With no field in use the report is a single line of placeholder text and has no data rows or
  // series.
  if (rows_.empty() && cols_.empty() && specs_.empty()) {
    PLV_TRY(r, g.push_row(row_kind::kPlaceholder));
    g.set(r, 0, Value::text(pt_.name + " \u2014 choose fields"), code::kPlaceholder, 0,
          std::nullopt);
    return out;
  }

  // Header rows.
  PLV_TRY(h0, g.push_row(row_kind::kHeader));
  std::size_t last_header = h0;
  if (!cols_.empty()) {
    if (label_cols >= 1 && specs_.size() == 1)
      g.set(h0, 0, Value::text(specs_[0].v.name), code::kCaption, 0, std::nullopt);
    if (pt_.show_headers) {
      const std::string cap =
          pt_.layout == PivotLayout::Compact ? "Column Labels" : cols_[0].field.source_col;
      g.set(h0, label_cols, Value::text(cap), code::kCaption, 0, std::nullopt);
    }
    // One header line per column field below the caption line, and one more for the value names
    // when several values run across.
    const std::size_t extra = cols_.size() + (!values_on_rows_ && specs_.size() >= 2 ? 1 : 0);
    for (std::size_t i = 0; i < extra; ++i) {
      PLV_TRY(h, g.push_row(row_kind::kHeader));
      last_header = h;
    }
    const bool many = specs_.size() >= 2;
    const ColSpec* prev = nullptr;
    for (std::size_t i = 0; i < outcols.size(); ++i) {
      const OutCol& oc = outcols[i];
      const ColSpec& cs = colspecs[oc.spec];
      const std::size_t gc = label_cols + i;
      if (cs.kind == 0) {
        for (std::size_t j = 0; j < cs.path.size(); ++j) {
          // A header label is written only where the path first differs from the column to the
          // left. {East, 2023} and {East, 2024} show East once and both years, and a second value
          // column of the same path repeats nothing.
          const bool differs =
              !prev || prev->kind == 2 || prev->path.size() <= j ||
              !std::equal(cs.path.begin(), cs.path.begin() + j + 1, prev->path.begin());
          if (!differs) continue;
          const Item& it = col_items_[j].items[cs.path[j]];
          std::optional<std::string> fmt;
          if (it.numeric && cols_[j].format != "General") fmt = cols_[j].format;
          g.set(h0 + j + 1, gc, it.value, code::kColHeader, 0, fmt);
        }
        if (many && oc.per_value)
          g.set(last_header, gc, Value::text(specs_[oc.value].v.name), code::kColHeader, 0,
                std::nullopt);
      } else if (cs.kind == 1) {
        // A subtotal's label stands on the header line of the field it totals, which is the last
        // one in its path.
        const std::size_t j = cs.path.size() - 1;
        const std::string& label = col_items_[j].items[cs.path[j]].label;
        const std::string text =
            many && oc.per_value ? label + " " + specs_[oc.value].v.name : label + " Total";
        g.set(h0 + j + 1, gc, Value::text(text), code::kColHeader, 0, std::nullopt);
      } else {
        const std::string text =
            many && oc.per_value ? "Total " + specs_[oc.value].v.name : "Grand Total";
        g.set(h0 + 1, gc, Value::text(text), code::kColHeader, 0, std::nullopt);
      }
      prev = &cs;
    }
  } else {
    for (std::size_t i = 0; i < outcols.size(); ++i) {
      const std::size_t gc = label_cols + i;
      if (outcols[i].per_value) {
        g.set(h0, gc, Value::text(specs_[outcols[i].value].v.name), code::kCaption, 0,
              std::nullopt);
      } else if (values_on_rows_) {
        g.set(h0, gc, Value::text("Total"), code::kCaption, 0, std::nullopt);
      }
    }
  }
  if (has_rows && pt_.show_headers) {
    if (pt_.layout == PivotLayout::Compact) {
      g.set(last_header, 0, Value::text("Row Labels"), code::kCaption, 0, std::nullopt);
    } else {
      // The loop runs one step past the last row field, because the Values caption may stand after
      // all of them.
      std::size_t col = 0;
      for (std::size_t i = 0; i <= rows_.size(); ++i) {
        if (values_on_rows_ && i == values_pos_)
          g.set(last_header, col++, Value::text("Values"), code::kCaption, 0, std::nullopt);
        if (i < rows_.size())
          g.set(last_header, col++, Value::text(rows_[i].field.source_col), code::kCaption, 0,
                std::nullopt);
      }
    }
  }

  // Lines.
  std::vector<Line> lines;
  if (!has_rows) {
    // Without a row axis there is one line without labels, whose empty path reads the column
    // totals.
    lines.push_back(Line{std::nullopt, {}, {}, true, true, 0});
  } else {
    Path p;
    if (pt_.layout == PivotLayout::Tabular) {
      flatten_tabular(row_tree_, 0, false, std::nullopt, p, {}, lines);
    } else {
      flatten(row_tree_, 0, false, std::nullopt, p, lines);
    }
    // Without row fields the lines of the value captions are the totals already, so no grand total
    // is added.
    if (!rows_.empty() && pt_.grand_totals_cols) {
      if (values_on_rows_) {
        for (std::size_t k = 0; k < specs_.size(); ++k)
          lines.push_back(Line{k,
                               {},
                               {LabelCell{Value::text("Total " + specs_[k].v.name), 0, 0, {}}},
                               false,
                               true,
                               3});
      } else {
        lines.push_back(Line{
            std::nullopt, {}, {LabelCell{Value::text("Grand Total"), 0, 0, {}}}, false, true, 3});
      }
    }
  }
  std::vector<std::optional<std::string>> formats;
  // The format depends on the value field alone, so it is worked out once rather than for every
  // cell.
  for (std::size_t k = 0; k < specs_.size(); ++k) formats.push_back(value_format(k));
  // These three tables are indexed by Line::kind and must keep its order: item, group, subtotal,
  // grand total.
  static constexpr std::uint8_t kRowKinds[4] = {row_kind::kItem, row_kind::kGroup,
                                                row_kind::kSubtotal, row_kind::kGrandTotal};
  static constexpr std::uint8_t kLabelStyles[4] = {code::kRowLabel, code::kRowLabel,
                                                   code::kSubtotal, code::kGrandTotal};
  static constexpr std::uint8_t kValueStyles[4] = {code::kValue, code::kValue, code::kSubtotal,
                                                   code::kGrandTotal};
  for (const Line& line : lines) {
    PLV_TRY(r, g.push_row(kRowKinds[line.kind]));
    // Collapsed groups count as data rows; group headings, subtotals and grand totals do not, so a
    // chart never plots a total beside its parts.
    if (line.leaf && !specs_.empty()) out.data_rows.push_back(r);
    for (const auto& lc : line.labels)
      g.set(r, lc.col, lc.value, kLabelStyles[line.kind], lc.indent, lc.format);
    if (!line.values) continue;
    for (std::size_t i = 0; i < outcols.size(); ++i) {
      const OutCol& oc = outcols[i];
      std::optional<std::size_t> k;
      if (oc.per_value) {
        k = oc.value;
      } else {
        k = line.value_index;
      }
      // Neither the column nor the line names a value field, so there is nothing to show.
      if (!k) continue;
      auto v = shown(line.path, colspecs[oc.spec].path, *k);
      // A combination that never occurred stays blank instead of showing 0.
      if (!v) continue;
      g.set(r, label_cols + i, *v, kValueStyles[line.kind], 0, formats[*k]);
    }
  }

  // Series for charts.
  if (!specs_.empty()) {
    for (std::size_t i = 0; i < outcols.size(); ++i) {
      const OutCol& oc = outcols[i];
      const ColSpec& cs = colspecs[oc.spec];
      // Subtotal and grand total columns are left out of the charts, as their lines are left out
      // of data_rows.
      if (cs.kind != 0) continue;
      std::vector<std::string> parts;
      for (std::size_t j = 0; j < cs.path.size(); ++j)
        parts.push_back(col_items_[j].items[cs.path[j]].label);
      // The value's name is added only where it tells series apart or where there is nothing else
      // to name them by. {East, 2023} with two value fields gives "East - 2023 - Sales" for one
      // named Sales; with a single value field it is "East - 2023".
      if (oc.per_value && (specs_.size() >= 2 || cs.path.empty()))
        parts.push_back(specs_[oc.value].v.name);
      std::string name;
      if (!oc.per_value && cs.path.empty()) {
        name = "Total";
      } else {
        for (std::size_t p = 0; p < parts.size(); ++p) name += (p ? " - " : "") + parts[p];
      }
      out.series.push_back(SeriesCol{label_cols + i, std::move(name)});
    }
  }
  return out;
}

}  // namespace

// Needs only the names, formats and range of the source: count_first walks the sheet's cells
// itself and does not touch the source's rows.
std::optional<std::string> refuse_by_count(const Workbook& workbook, const PivotTable& pivot,
                                           const Source& source, const Limits& limits) {
  Engine engine(workbook, pivot, source, limits);
  if (auto e = engine.prepare()) return e;
  return engine.count_first();
}

Or<Output> compute(const Workbook& workbook, const PivotTable& pivot, std::size_t sheet,
                   const Limits& limits) {
  // The fields first, and the count they allow, so that a report too large is refused before
  // the rows of its source are read.
  if (limits.count_first) {
    PLV_TRY(fields, read_source(workbook, pivot.source, sheet, Reading::Fields));
    if (auto e = refuse_by_count(workbook, pivot, fields, limits)) return *e;
  }
  PLV_TRY(source, read_source(workbook, pivot.source, sheet));
  // A second engine is built on the full source, since the one used for counting held only the
  // fields and prepare appends to its members.
  Engine engine(workbook, pivot, source, limits);
  return engine.run();
}

}  // namespace cellwright_engine::pivot
