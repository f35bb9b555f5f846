// Calls of registry functions with evaluated arguments, the SUM / COUNT /
// AVERAGE path that walks references without building arrays, numeric
// argument reading and the function context handed to registry functions.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "cellwright_calc/precedents.h"
#include "cellwright_formula/adjust.h"
#include "cellwright_functions/criteria.h"
#include "eval/internal.h"
#include "plv_base/ascii.h"
#include "plv_base/result.h"

namespace cellwright_calc::eval {

using cellwright_functions::Arg;
using cellwright_functions::FunctionSpec;

Ev Evaluator::builtin(std::string_view name, Args args) { return EvalAccess::builtin_pre(*this, name, args, {}); }

namespace {

// One evaluated argument: a value, or a reference read as the registry wants.
Arg to_arg(Evaluator& e, const Ev& v) {
  if (v.is_value()) return {v.value(), false};
  if (v.is_lambda()) return {e.deref(v), false};
  const auto areas = v.areas();
  if (areas.size() == 1) return {e.area_value(areas.front()), true};
  std::vector<Value> flat;
  for (const SheetArea& a : areas) {
    Value part = e.area_value(a);
    if (part.is_array()) {
      const auto& d = part.as_array().data;
      if (flat.size() + d.size() > kMaxCells) return {Value(CellError::Num), true};
      flat.insert(flat.end(), d.begin(), d.end());
    } else {
      flat.push_back(std::move(part));
    }
  }
  return {Value(Array::row(std::move(flat))), true};
}

bool same_size(const RangeRef& a, const RangeRef& b) {
  return a.end.row - a.start.row == b.end.row - b.start.row && a.end.col - a.start.col == b.end.col - b.start.col;
}

// The counting functions whose ranges' blank cells count.
enum class BlankCount { CountIf, CountIfs, CountBlank };

std::optional<BlankCount> blank_count_of(std::string_view name) {
  if (name == "COUNTIF") return BlankCount::CountIf;
  if (name == "COUNTIFS") return BlankCount::CountIfs;
  if (name == "COUNTBLANK") return BlankCount::CountBlank;
  return std::nullopt;
}

// Whether argument `i` is one of the ranges counted.
bool counted_range(BlankCount kind, std::size_t i) {
  return kind == BlankCount::CountIfs ? i % 2 == 0 : i == 0;
}

// Whether a blank cell meets every criterion of the call, each read as the
// function reads it: one criterion whole, several cut to their length limit.
// A call given arrays of criteria counts once per place of its result: the
// criteria of place (i, j) are the arrays' members there.
bool blanks_match(BlankCount kind, const Arg* list, std::size_t n, std::size_t i, std::size_t j) {
  using cellwright_functions::criteria::Criterion;
  if (kind == BlankCount::CountBlank) return true;
  if (n < 2) return false;
  for (std::size_t k = 1; k < n; k += 2) {
    const Value& given = list[k].value;
    const Value v = given.is_array() ? given.as_array().get_broadcast(i, j).scalar() : given.scalar();
    if (n == 2) {
      auto c = Criterion::parse_arg(v);
      if (!c || !c->matches(Value())) return false;
    } else if (!Criterion::parse_arg_truncated(v).matches(Value())) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool takes_sheet_spans(std::string_view name, std::size_t index) {
  // Every argument is a list of values.
  static constexpr std::string_view kLists[] = {
      "SUM",     "AVERAGE", "AVERAGEA", "COUNT",   "COUNTA",  "MAX",     "MAXA",    "MIN",
      "MINA",    "PRODUCT", "STDEV",    "STDEVA",  "STDEVP",  "STDEVPA", "STDEV.S", "STDEV.P",
      "VAR",     "VARA",    "VARP",     "VARPA",   "VAR.S",   "VAR.P",   "SUMSQ",   "AVEDEV",
      "DEVSQ",   "GEOMEAN", "HARMEAN",  "KURT",    "SKEW",    "SKEW.P",  "MEDIAN",  "MODE",
      "MODE.SNGL", "MODE.MULT"};
  // The first argument is the list, the rest single values.
  static constexpr std::string_view kFirst[] = {
      "LARGE",         "SMALL",           "PERCENTILE",      "PERCENTILE.INC",  "PERCENTILE.EXC",
      "QUARTILE",      "QUARTILE.INC",    "QUARTILE.EXC",    "PERCENTRANK",     "PERCENTRANK.INC",
      "PERCENTRANK.EXC", "TRIMMEAN"};
  // The second argument is the list a number is ranked in.
  static constexpr std::string_view kSecond[] = {"RANK", "RANK.EQ", "RANK.AVG"};
  for (std::string_view f : kLists) {
    if (f == name) return true;
  }
  for (std::string_view f : kFirst) {
    if (f == name) return index == 0;
  }
  for (std::string_view f : kSecond) {
    if (f == name) return index == 1;
  }
  return false;
}

CW_NOINLINE Ev EvalAccess::named_lambda_call(Evaluator& e, std::string_view name, Evaluator::Args args) {
  const bool refused_before = depth_refused(e);
  depth_refused(e) = false;
  Ev named = e.name(name);
  const bool refused = depth_refused(e);
  depth_refused(e) = refused_before || refused;
  if (named.is_lambda()) return e.apply_lambda(*named.lambda(), args);
  // A name that could not be evaluated within the nesting limit (a lambda
  // recursing through its own name) reports that limit, not a missing name.
  if (refused && named.is_error()) return named;
  return Ev(CellError::Name);
}

// Kept small: a lambda recursing through a defined name passes through here
// at every level.
CW_NOINLINE Ev EvalAccess::builtin_pre(Evaluator& e, std::string_view name, Evaluator::Args args,
                                       PreEvaluated pre) {
  const FunctionSpec* spec = cellwright_functions::lookup(name);
  if (!spec) return named_lambda_call(e, name, args);
  const std::size_t n = args.size();
  if (n < spec->min_args || n > spec->max_args) return Ev(CellError::Value);
  if (spec->name == "SUM" || spec->name == "COUNT" || spec->name == "AVERAGE") {
    return fast_aggregate(e, *spec, args, pre);
  }
  return registry_call_args(e, *spec, args, pre);
}

CW_NOINLINE Ev EvalAccess::registry_call_args(Evaluator& e, const FunctionSpec& spec_row, Evaluator::Args args,
                                              PreEvaluated pre) {
  const FunctionSpec* spec = &spec_row;
  const std::size_t n = args.size();
  auto evaluate = [&](std::size_t i) -> Ev {
    if (i < pre.size() && pre[i]) return *pre[i];
    return e.eval(args[i]);
  };
  const bool database = spec->category == cellwright_functions::Category::Database;
  const bool resize = resizes_sum_range(spec->name, n);
  // A large range is read only up to the used range; the blank cells past it
  // still count when the criteria match a blank, as they do in Excel.
  const std::optional<BlankCount> blanks = blank_count_of(spec->name);
  std::optional<std::size_t> beyond;
  std::optional<std::pair<std::uint32_t, std::uint32_t>> shape;
  std::optional<SheetArea> criteria;
  // Most calls take a few arguments: those are kept on the stack, so that a
  // pass of many calls makes no list on the heap for each.
  constexpr std::size_t kInlineArgs = 6;
  std::array<Arg, kInlineArgs> inline_list;
  std::vector<Arg> heap_list;
  if (n > kInlineArgs) heap_list.resize(n);
  Arg* const list = n > kInlineArgs ? heap_list.data() : inline_list.data();
  struct LargeArea {
    std::size_t index;
    SheetArea area;
    RangeRef read;  // the part of it read
  };
  // Kept only for areas above the size that is trimmed, which are few.
  std::vector<LargeArea> large;
  bool small_counted = false;
  // Arguments of other sizes computed from large areas read short
  // (SUMPRODUCT(ROW(A2:A1048576),B2:B1048576)) are computed again with those
  // areas read as far as the largest reaches, so that their cells pair up;
  // the floor stays raised while the call measures what it read.
  RaisedFloor floor(e);
  // Evaluates the arguments into `list`; false when the call is #VALUE!.
  const auto build = [&](Shape& shape_seen) {
    large.clear();
    small_counted = false;
    shape.reset();
    criteria.reset();
    for (std::size_t i = 0; i < n; ++i) {
      Ev v = evaluate(i);
      if (spans_sheets(v) && !takes_sheet_spans(spec->name, i)) {
        // Read as a value it is #VALUE!, which the functions that tell what
        // a value is (ISERROR, TYPE) answer about; to any other it is no
        // argument it could take.
        if (spec->category != cellwright_functions::Category::Information) return false;
        v = Ev(CellError::Value);
      }
      if (database && i == 2 && v.is_ref() && v.areas().size() == 1) criteria = v.areas().front();
      if (resize && i == 0) {
        if (v.is_ref() && v.areas().size() == 1) {
          const RangeRef& r = v.areas().front().range;
          shape = {{r.end.row - r.start.row + 1, r.end.col - r.start.col + 1}};
        } else if (v.is_value()) {
          auto [rows, cols] = dims(v.value());
          shape = {{static_cast<std::uint32_t>(std::min<std::size_t>(rows, cellwright_core::addr::kRowCount)),
                    static_cast<std::uint32_t>(std::min<std::size_t>(cols, cellwright_core::addr::kColCount))}};
        }
      }
      if (resize && i == 2 && shape && v.is_ref() && v.areas().size() == 1) {
        SheetArea a = v.areas().front();
        const CellRef s = a.range.start;
        auto end_of = [](std::uint32_t start, std::uint32_t extent, std::uint32_t max) {
          const std::uint64_t end = std::uint64_t{start} + (extent == 0 ? 0 : extent - 1);
          return static_cast<std::uint32_t>(std::min<std::uint64_t>(end, max));
        };
        const CellRef f(end_of(s.row, shape->first, cellwright_core::addr::kMaxRow),
                        end_of(s.col, shape->second, cellwright_core::addr::kMaxCol));
        a.range = RangeRef(CellRef(std::min(s.row, f.row), std::min(s.col, f.col)),
                           CellRef(std::max(s.row, f.row), std::max(s.col, f.col)));
        v = Ev::ref(a);
      }
      if (v.is_ref() && v.areas().size() == 1) {
        if (v.areas().front().range.cell_count() > kTrimAbove) {
          large.push_back({i, v.areas().front(), v.areas().front().range});
        } else if (blanks && counted_range(*blanks, i)) {
          small_counted = true;
        }
      }
      const bool is_large = !large.empty() && large.back().index == i;
      const auto read_arg = [&] {
        Arg got = to_arg(e, v);
        if (is_large) large.back().read = e.value_extent(large.back().area);
        return got;
      };
      const RangeRef whole = is_large ? large.back().area.range : RangeRef();
      if (is_large && !floor.fits(std::size_t{whole.end.row} - whole.start.row + 1,
                                  std::size_t{whole.end.col} - whole.start.col + 1)) {
        list[i] = floor.lowered(read_arg);
      } else {
        list[i] = read_arg();
      }
      shape_seen.add(list[i].value);
    }
    return true;
  };
  const auto cuts = take_cuts(e);
  Shape seen;
  bool built = build(seen);
  if (built && pre.empty() && read_again(e, seen)) {
    floor.raise(seen);
    Shape again;
    built = build(again);
  }
  add_cuts(e, cuts);
  if (!built) return Ev(CellError::Value);
  // Large areas of one size read from sheets of different used sizes are
  // read at the largest of their sizes, so that the cells they pair up
  // (SUMPRODUCT(Sheet1!A:A,Sheet2!A:A)) stay paired.
  std::vector<std::optional<RangeRef>> joint(large.size());
  for (std::size_t p = 0; large.size() > 1 && p < large.size(); ++p) {
    const RangeRef own = large[p].read;
    RangeRef read = own;
    for (const LargeArea& q : large) {
      if (!same_size(q.area.range, large[p].area.range) || q.area.sheet == large[p].area.sheet) continue;
      const RangeRef other = q.read;
      const CellRef s = read.start;
      read = RangeRef(s, CellRef(s.row + std::max(read.end.row - s.row, other.end.row - other.start.row),
                                 s.col + std::max(read.end.col - s.col, other.end.col - other.start.col)));
    }
    if (read == own) continue;
    joint[p] = read;
    list[large[p].index] = {read.cell_count() > kMaxCells ? Value(CellError::Num)
                                                          : e.host().range_value(large[p].area.sheet, read),
                            true};
  }
  for (std::size_t p = 0; blanks && p < large.size(); ++p) {
    if (!counted_range(*blanks, large[p].index)) continue;
    const std::size_t full = large[p].area.range.cell_count();
    const std::size_t read = (joint[p] ? *joint[p] : large[p].read).cell_count();
    beyond = !beyond || *beyond == full - read ? std::optional<std::size_t>(full - read) : 0;
  }
  // A counted area read whole leaves no blank cells past it.
  if (small_counted && beyond) beyond = 0;
  FnCtx ctx(e, criteria);
  Value out = cellwright_functions::call(*spec, std::span<const Arg>(list, n), ctx);
  if (blanks && beyond && *beyond > 0) {
    const auto past = static_cast<double>(*beyond);
    if (out.is_number() && blanks_match(*blanks, list, n, 0, 0)) {
      out = Value::number(out.as_number() + past);
    } else if (out.is_array()) {
      const Array& counts = out.as_array();
      std::vector<Value> more(counts.data);
      for (std::size_t at = 0; counts.cols != 0 && at < more.size(); ++at) {
        Value& c = more[at];
        if (c.is_number() && blanks_match(*blanks, list, n, at / counts.cols, at % counts.cols))
          c = Value::number(c.as_number() + past);
      }
      out = Value(Array(std::move(more), counts.rows, counts.cols));
    }
  }
  return Ev(std::move(out));
}

namespace {

enum class AggKind { Sum, Count, Average };

struct Accumulator {
  double sum = 0;
  std::uint64_t count = 0;
  void add_count(std::uint64_t k) {
    count = (count > std::numeric_limits<std::uint64_t>::max() - k) ? std::numeric_limits<std::uint64_t>::max()
                                                                    : count + k;
  }
};

bool accepts_one(const FunctionSpec& s) { return s.min_args <= 1 && s.max_args >= 1; }

// Done, or the value (an error) that stops SUM, COUNT or AVERAGE.
using AggStop = plv_base::Result<void, Value>;

// A single value through the registry's SUM and COUNT, so that what they
// accept (text given directly versus text from references) stays theirs.
AggStop aggregate_value(Evaluator& e, AggKind kind, const Value& v, bool from_ref,
                        Accumulator& acc) {
  const FunctionSpec* sum = cellwright_functions::lookup("SUM");
  const FunctionSpec* count = cellwright_functions::lookup("COUNT");
  if (!sum || !count) return Value(CellError::Name);
  const Arg arg{v, from_ref};
  FnCtx ctx(e);
  if (kind != AggKind::Count) {
    if (!accepts_one(*sum)) return Value(CellError::Value);
    Value r = cellwright_functions::lift::call_lifted(*sum, std::span<const Arg>(&arg, 1), ctx);
    if (!r.is_number()) return r;
    acc.sum += r.as_number();
    if (kind == AggKind::Sum) return {};
  }
  if (!accepts_one(*count)) return Value(CellError::Value);
  Value r = cellwright_functions::lift::call_lifted(*count, std::span<const Arg>(&arg, 1), ctx);
  if (!r.is_number()) return r;
  const double c = std::trunc(r.as_number());
  acc.add_count(c > 0 ? (c >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(c)) : 0);
  return {};
}

class AggVisitor final : public RangeVisitor {
 public:
  AggVisitor(AggKind kind, Accumulator& acc) : kind_(kind), acc_(acc) {}
  bool visit(const Value& v) override {
    if (v.is_number()) {
      acc_.sum += v.as_number();
      acc_.add_count(1);
    } else if (v.is_error() && kind_ != AggKind::Count) {
      error = v;
      return false;
    }
    return true;
  }
  std::optional<Value> error;

 private:
  AggKind kind_;
  Accumulator& acc_;
};

AggStop aggregate_area(Evaluator& e, AggKind kind, const SheetArea& area, Accumulator& acc) {
  if (area.range.start != area.range.end) {
    // Shared totals were added up from 0 in row order, so they stand for the
    // walk only while nothing has been added yet (COUNT adds no fractions).
    if (kind == AggKind::Count || acc.sum == 0) {
      if (auto t = e.host().range_totals(area.sheet, area.range)) {
        if (kind == AggKind::Count) {
          acc.add_count(t->all_count);
          return {};
        }
        acc.sum += t->sum;
        acc.add_count(t->count);
        if (t->error) return *t->error;
        return {};
      }
    }
    AggVisitor visitor(kind, acc);
    if (e.host().visit_range(area.sheet, area.range, visitor)) {
      if (visitor.error) return *std::move(visitor.error);
      return {};
    }
  }
  return aggregate_value(e, kind, e.area_value(area), true, acc);
}

}  // namespace

CW_NOINLINE Ev EvalAccess::fast_aggregate(Evaluator& e, const FunctionSpec& spec, Evaluator::Args args,
                                          PreEvaluated pre) {
  const AggKind kind = spec.name == "SUM" ? AggKind::Sum : spec.name == "COUNT" ? AggKind::Count : AggKind::Average;
  Accumulator acc;
  for (std::size_t i = 0; i < args.size(); ++i) {
    Ev v = (i < pre.size() && pre[i]) ? *pre[i] : e.eval(args[i]);
    if (v.is_ref()) {
      std::optional<Value> first_error;
      for (const SheetArea& a : v.areas()) {
        auto stop = aggregate_area(e, kind, a, acc);
        if (!stop.ok() && !first_error) first_error = std::move(stop).error();
      }
      if (first_error) return Ev(*first_error);
      continue;
    }
    if (auto stop = aggregate_value(e, kind, e.deref(v), false, acc); !stop.ok())
      return Ev(std::move(stop).error());
  }
  switch (kind) {
    case AggKind::Sum:
      return Ev(number_result(acc.sum));
    case AggKind::Count:
      return Ev(Value::number(static_cast<double>(acc.count)));
    case AggKind::Average:
      if (acc.count == 0) return Ev(CellError::Div0);
      return Ev(number_result(acc.sum / static_cast<double>(acc.count)));
  }
  return Ev(CellError::Value);
}

plv_base::Result<double, CellError> Evaluator::arg_num(Args args, std::size_t index,
                                                       double fallback) {
  if (index >= args.size() || is_missing(args[index])) return fallback;
  const Value v = value(args[index]);
  // An array without elements has no first element to stand for it.
  if (v.is_array() && v.as_array().data.empty()) return CellError::Value;
  auto x = v.scalar().to_number_in(cellwright_core::date::DateSystem::D1900);
  if (!x) return x.error();
  return *x;
}

cellwright_core::date::DateSystem FnCtx::date_system() const { return evaluator.date_system(); }
double FnCtx::now_serial() const { return evaluator.host().now_serial(); }
double FnCtx::random() { return evaluator.host().random(); }
cellwright_functions::SharedWork* FnCtx::shared_work() { return evaluator.host().shared_work(); }

std::optional<bool> FnCtx::computed_criterion(std::size_t criteria_row, std::size_t criteria_col,
                                              const Array& database, std::size_t data_row) {
  if (!criteria) return std::nullopt;
  const RangeRef& cr = criteria->range;
  const std::uint64_t row = std::uint64_t{cr.start.row} + criteria_row;
  const std::uint64_t col = std::uint64_t{cr.start.col} + criteria_col;
  if (criteria_row > cellwright_core::addr::kRowCount || criteria_col > cellwright_core::addr::kColCount) {
    return std::nullopt;
  }
  if (row > cr.end.row || col > cr.end.col || row > cellwright_core::addr::kMaxRow ||
      col > cellwright_core::addr::kMaxCol) {
    return std::nullopt;
  }
  const auto* sh = evaluator.workbook().sheet(criteria->sheet);
  if (!sh) return std::nullopt;
  const auto* cell = sh->cells.get(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
  if (!cell || !cell->formula) return std::nullopt;
  auto tree = formula_tree(*cell->formula);
  if (!tree) return std::nullopt;
  const std::int64_t down = data_row == 0 ? -1 : static_cast<std::int64_t>(std::min<std::size_t>(data_row, 1u << 30)) - 1;
  Expr moved = cellwright_formula::adjust::shift_relative(*tree, down, 0);
  Evaluator sub(evaluator.host(), criteria->sheet, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
  sub.set_depth(evaluator.depth());
  for (std::size_t c = 0; c < database.cols; ++c) {
    const Value* header = database.get(0, c);
    if (!header || !header->is_text()) continue;
    const std::string_view h = plv_base::ascii::trim_c_space(header->as_text());
    if (h.empty()) continue;
    const Value* field = database.get(data_row, c);
    sub.locals().emplace_back(std::string(h), Ev(field ? *field : Value()));
  }
  auto b = sub.value(moved).scalar().to_bool();
  if (!b) return false;
  return *b;
}

}  // namespace cellwright_calc::eval
