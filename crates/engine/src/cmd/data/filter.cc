// The AutoFilter of a sheet: the Data tab's filter commands and the evaluation behind them.
#include "cmd/data/filter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "cellwright_core/compare.h"
#include "cellwright_core/parse.h"
#include "cellwright_engine/display.h"
#include "cellwright_engine/fill.h"
#include "cellwright_engine/selection.h"
#include "cellwright_model/style.h"
#include "cmd/composite.h"
#include "cmd/data/sort.h"
#include "cmd/edit/edit.h"
#include "cmd/format/format.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::data {

using cellwright_core::value::Value;
using cellwright_model::features::AutoFilter;
using cellwright_model::features::FilterCondition;
using cellwright_model::features::FilterCriterion;
namespace fc = cellwright_model::features::filter_criterion;

namespace {

// A value matches when one listed entry equals it regardless of ASCII case. An empty list matches
// no text, so a value filter without values can let through only blanks, which `passes` decides
// before it comes here.
bool in_values(const std::vector<std::string>& values, std::string_view text) {
  for (const auto& v : values) {
    if (plv_base::ascii::iequal(v, text)) return true;
  }
  return false;
}

bool contains_wild(std::string_view s) {
  return s.find('*') != std::string_view::npos || s.find('?') != std::string_view::npos;
}

std::u32string lower(std::string_view s) { return cellwright_core::value::text_key(s); }

// The statistics of one Top10 or AboveAverage entry.
struct Stats {
  // Stays 0 when the column holds no number. That 0 is never compared then, since `passes` turns
  // away a non-numeric cell before it reads the mean.
  double mean = 0;
  // The value of the last number still inside a Top10 selection. It is set for Top10 alone, and
  // stays empty when the column has no numbers, in which case no row passes.
  std::optional<double> threshold;
};

// Gathers the numeric cells of the data rows and skips texts, Booleans and missing cells, so these
// count neither in the mean nor in the number of items a percentage is taken of. Row flags are not
// looked at: rows already hidden take part too.
Stats column_stats(const Sheet& sheet, std::uint32_t first, std::uint32_t last, std::uint32_t col,
                   const FilterCriterion& crit) {
  std::vector<double> nums;
  for (std::uint32_t r = first; r <= last && first <= last; ++r) {
    const Value* v = sheet.value_ref(r, col);
    if (v != nullptr && v->is_number()) nums.push_back(v->as_number());
    // Leaving at the last row before the increment keeps the unsigned counter from wrapping to 0
    // should `last` be the largest 32-bit number.
    if (r == last) break;
  }
  Stats st;
  if (!nums.empty()) {
    double sum = 0;
    for (double x : nums) sum += x;
    st.mean = sum / static_cast<double>(nums.size());
  }
  if (const auto* top = std::get_if<fc::Top10>(&crit.kind)) {
    const std::size_t n = nums.size();
    std::uint64_t k = top->count;
    // A percentage becomes a count, rounded up: 10 percent of 25 numbers is 2.5, so 3 items are
    // kept and the threshold is the third in order.
    if (top->percent) k = static_cast<std::uint64_t>(std::ceil(static_cast<double>(n) * top->count / 100.0));
    // Turns the count into a zero-based rank held within the numbers present. A count of 10 over 4
    // numbers gives rank 3, the last one, so every number passes; a count of 0 acts like 1. With
    // no numbers the rank is 0, which the next test rejects.
    const std::uint64_t index = k == 0 ? 0 : std::min<std::uint64_t>(k, std::max<std::uint64_t>(n, 1)) - 1;
    if (index < n) {
      auto cmp = [&](double a, double b) { return top->bottom ? a < b : a > b; };
      // Only the element at the rank is needed, so a partial ordering does instead of a full sort.
      // It shuffles `nums`, which is local and not read in sheet order afterwards.
      std::nth_element(nums.begin(), nums.begin() + static_cast<std::ptrdiff_t>(index), nums.end(), cmp);
      st.threshold = nums[index];
    }
  }
  return st;
}

// A custom condition with its operand read once.
struct Condition {
  std::string op;
  std::string operand;
  std::optional<double> number;  // the operand read as a number
  bool wild = false;             // "=" and "<>" match the operand as a pattern
  std::string pattern;           // the folded operand of a pattern
  std::u32string folded;         // the lowercase operand of the text tests
};

// The operators that search the shown text for the operand. `condition_of`, `needs_text` and
// `condition_ok` all rely on this one list, so an operator added here also needs its branch in
// `condition_ok`.
bool text_test(std::string_view op) {
  return op == "beginsWith" || op == "endsWith" || op == "contains" || op == "notContains";
}

bool ordering(std::string_view op) { return op == "<" || op == ">" || op == "<=" || op == ">="; }

// Does the work that depends on the operand alone, so that a column of many rows pays for it once.
// The number is read from the trimmed operand, while text comparisons use the operand as given,
// spaces included.
Condition condition_of(std::string_view op, std::string_view operand) {
  Condition c{std::string(op), std::string(operand), std::nullopt, false, {}, {}};
  c.number = cellwright_core::parse::parse_number_text_in(plv_base::utf8::trim_white_space(operand),
                                                          cellwright_core::date::DateSystem::D1900);
  c.wild = (op == "=" || op == "<>") && contains_wild(operand);
  // The pattern is folded with the same mode that `condition_ok` applies to the cell's text. The
  // two must stay alike, or matches would begin to depend on letter case.
  if (c.wild) c.pattern = fill::apply_case(operand, 2);
  if (text_test(op)) c.folded = lower(operand);
  return c;
}

// Whether deciding a cell of value `v` takes the text it shows.
bool needs_text(const Condition& c, const Value& v) {
  // Formatting a cell is the costly part of a test, so this must say true exactly where
  // `condition_ok` reads its text argument: `passes` hands over an empty string when no condition
  // needs it. A change to the comparisons there has to be mirrored here.
  if (c.wild || text_test(c.op)) return true;
  if (c.op != "=" && c.op != "<>" && !ordering(c.op)) return false;
  // With a numeric operand, a number is compared as a number and a non-number fails any ordering
  // test, neither of which needs text. Only "=" and "<>" on a non-number still compare what is
  // shown.
  if (c.number) return !v.is_number() && !ordering(c.op);
  return true;
}

// Decides one cell in two steps: first how value and operand compare, then what the operator makes
// of that. Number against number compares numerically; otherwise the shown text `t` is compared
// with the operand. For instance, ">" with operand 5 accepts 12 as a number, although "12" sorts
// before "5" as text.
bool condition_ok(const Condition& cond, const Value& v, std::string_view t) {
  const std::string_view op = cond.op;
  enum class C { Less, Equal, Greater, Unordered };
  C c = C::Unordered;
  if (v.is_number() && cond.number) {
    const double a = v.as_number(), b = *cond.number;
    // NaN is unordered against everything, so "=" and the ordering operators fail for it while
    // "<>" holds.
    c = (std::isnan(a) || std::isnan(b)) ? C::Unordered : a < b ? C::Less : a > b ? C::Greater : C::Equal;
  } else if (!v.is_number() && cond.number && ordering(op)) {
    // A text is neither above nor below a number: "abc" fails both "> 5" and "<= 5" instead of
    // being ranked by its characters.
    c = C::Unordered;
  } else if (!cond.wild && !text_test(op)) {
    const auto o = cellwright_core::value::compare_text(t, cond.operand);
    c = o < 0 ? C::Less : o > 0 ? C::Greater : C::Equal;
  }
  if (op == "=") {
    if (cond.wild) return edit::wildcard(fill::apply_case(t, 2), cond.pattern);
    return c == C::Equal;
  }
  if (op == "<>") {
    if (cond.wild) return !edit::wildcard(fill::apply_case(t, 2), cond.pattern);
    // Unordered counts as different, so this is the exact opposite of "=".
    return c != C::Equal;
  }
  if (op == ">") return c == C::Greater;
  if (op == "<") return c == C::Less;
  if (op == ">=") return c == C::Greater || c == C::Equal;
  if (op == "<=") return c == C::Less || c == C::Equal;
  if (text_test(op)) {
    const std::u32string lt = lower(t);
    if (op == "beginsWith") return lt.starts_with(cond.folded);
    if (op == "endsWith") return lt.ends_with(cond.folded);
    const bool has = lt.find(cond.folded) != std::u32string::npos;
    return op == "contains" ? has : !has;
  }
  // An operator that none of the branches knows filters nothing out.
  return true;
}

// One column's criterion over the data rows: operands read once, and each distinct value
// under each style shown and decided once.
class ColumnTest {
 public:
  // Keeps references to the workbook, sheet, cell reader, criterion and statistics, so all of them
  // must outlive the test and stay where they are. The conditions are prepared here for a custom
  // criterion only; `b_` stays empty when it has a single condition.
  ColumnTest(const Workbook& wb, const Sheet& sheet, const RowCells& cells, std::uint32_t col,
             const FilterCriterion& crit, const Stats& st)
      : wb_(wb), sheet_(sheet), cells_(cells), col_(col), crit_(crit), st_(st) {
    if (const auto* c = std::get_if<fc::Custom>(&crit.kind)) {
      a_ = condition_of(c->a.op, c->a.operand);
      if (c->b) b_ = condition_of(c->b->op, c->b->operand);
    }
  }

 private:
  // `decide` of the text the cell shows; a formula shown as its text is decided alone.
  template <class Fn>
  bool decided(std::uint32_t row, const Value& v, Fn&& decide) {
    // With formulas shown, two cells of equal value may show different formula texts, so an answer
    // remembered by value and style would be wrong for one of them. Such a cell goes round the
    // memo.
    if (sheet_.show_formulas) {
      if (const auto* cell = cells_.cell(row, col_); cell != nullptr && cell->formula)
        return decide(display::cell_text(wb_, sheet_, row, col_));
    }
    const auto style = cells_.style(row, col_);
    // The answer is remembered under style and value, so `decide` may depend on nothing else that
    // varies by row. A column with 50,000 cells but three distinct values in one style is
    // formatted three times.
    return memo_.get(style, v, [&] { return decide(display::value_text_as(wb_, v, wb_.styles.get(style).num_fmt.text())); });
  }

 public:
  // Whether the row satisfies this one criterion on the sheet as it stood before any flag was
  // written. A cell that does not exist is treated as an empty value, so gaps in the column are
  // judged like blank cells.
  bool passes(std::uint32_t row) {
    static const Value kEmpty;
    const Value* found = cells_.value(row, col_);
    const Value& v = found != nullptr ? *found : kEmpty;
    const auto& kind = crit_.kind;
    if (const auto* c = std::get_if<fc::Values>(&kind)) {
      // Blanks follow their own flag and are never looked up in the list.
      if (v.is_empty()) return c->blanks;
      return decided(row, v, [&](const std::string& shown) {
        // A listed value may name either the formatted text or the value's plain display, so a
        // list made of raw values still finds cells whose number format shows them differently.
        return in_values(c->values, shown) || in_values(c->values, v.display());
      });
    }
    if (const auto* c = std::get_if<fc::Custom>(&kind)) {
      const auto decide = [&](const std::string& t) {
        const bool a = condition_ok(*a_, v, t);
        if (!b_) return a;
        const bool b = condition_ok(*b_, v, t);
        return c->and_ ? (a && b) : (a || b);
      };
      // Purely numeric comparisons skip both formatting and the memo. The empty string is a filler
      // that `condition_ok` does not read in these cases.
      if (!needs_text(*a_, v) && !(b_ && needs_text(*b_, v))) return decide(std::string());
      return decided(row, v, decide);
    }
    if (const auto* c = std::get_if<fc::Top10>(&kind)) {
      if (!v.is_number() || !st_.threshold) return false;
      // The comparison includes the threshold, so ties with the last item all pass: the top 2 of
      // 9, 7, 7, 5 has threshold 7 and keeps three rows.
      return c->bottom ? v.as_number() <= *st_.threshold : v.as_number() >= *st_.threshold;
    }
    if (const auto* c = std::get_if<fc::AboveAverage>(&kind)) {
      if (!v.is_number()) return false;
      // Strict on both sides: a number equal to the mean passes neither the above nor the below
      // filter.
      return c->above ? v.as_number() > st_.mean : v.as_number() < st_.mean;
    }
    if (const auto* c = std::get_if<fc::FillColor>(&kind)) return wb_.styles.get(cells_.style(row, col_)).fill.fg == c->color;
    if (const auto* c = std::get_if<fc::FontColor>(&kind)) return wb_.styles.get(cells_.style(row, col_)).font.color == c->color;
    // A criterion of any other kind is not evaluated. The row keeps its present state: it passes
    // when it is visible or has no record, and fails when it is already hidden.
    auto it = sheet_.rows.find(row);
    return it == sheet_.rows.end() || !it->second.hidden;
  }

 private:
  const Workbook& wb_;
  const Sheet& sheet_;
  const RowCells& cells_;
  std::uint32_t col_;
  const FilterCriterion& crit_;
  const Stats& st_;
  std::optional<Condition> a_, b_;
  ValueMemo<bool> memo_;
};

// Counts every hidden row of the sheet, including those outside the filter's range or hidden in
// some other way. This is the number the filter commands report as "hiddenRows".
std::size_t hidden_rows(const Sheet& sheet) {
  std::size_t n = 0;
  for (const auto& [row, info] : sheet.rows) n += info.hidden ? 1 : 0;
  return n;
}

// The criterion of the "data.filterBy" parameters, or none to remove the column's.
std::optional<FilterCriterion> criterion_of(const Json& params) {
  using edit::json_to_input;
  // The forms are tried in a fixed order and the first one present wins: clear, values, custom,
  // top, aboveAverage. When none is usable the result is the same as for "clear", so the column's
  // criterion is removed.
  if (bool_param(params, "clear") == std::optional<bool>(true)) return std::nullopt;
  if (const Json* values = member(params, "values"); values != nullptr && values->is_array()) {
    fc::Values c;
    for (const auto& e : *values) c.values.push_back(json_to_input(e));
    c.blanks = bool_param(params, "blanks").value_or(false);
    return FilterCriterion{c};
  }
  if (const Json* custom = member(params, "custom")) {
    fc::Custom c;
    // These defaults stand when "custom" is not an object or leaves out a key: equality with an
    // empty operand, and both conditions required.
    c.a.op = "=";
    c.and_ = true;
    if (custom->is_object()) {
      if (auto op = str_param(*custom, "op")) c.a.op = std::string(*op);
      if (const Json* v = member(*custom, "value")) c.a.operand = json_to_input(*v);
      // The second condition exists only when "op2" is given; a "value2" alone is ignored.
      if (auto op2 = str_param(*custom, "op2")) {
        FilterCondition b;
        b.op = std::string(*op2);
        if (const Json* v = member(*custom, "value2")) b.operand = json_to_input(*v);
        c.b = b;
      }
      c.and_ = bool_param(*custom, "and").value_or(true);
    }
    return FilterCriterion{c};
  }
  if (const Json* top = member(params, "top")) {
    fc::Top10 c;
    // Anything but an object, or an object without an unsigned count, gives the top 10 items.
    c.count = 10;
    if (top->is_object()) {
      if (const Json* n = member(*top, "count"); n != nullptr && n->is_number_unsigned())
        c.count = static_cast<std::uint32_t>(n->get<std::uint64_t>() & 0xFFFFFFFFull);
      c.bottom = bool_param(*top, "bottom").value_or(false);
      c.percent = bool_param(*top, "percent").value_or(false);
    }
    return FilterCriterion{c};
  }
  if (auto above = bool_param(params, "aboveAverage")) return FilterCriterion{fc::AboveAverage{*above}};
  return std::nullopt;
}

}  // namespace

namespace {

// Evaluates the criteria over the data rows of the filter's range (its first row is the
// header) and writes the hidden flags of those rows. The record is a copy: the sheet it came
// from may be copied before the flags are written.
void apply_criteria(Workbook& workbook, std::size_t si, const AutoFilter af) {
  const Sheet* before = workbook.sheet(si);
  // A range of the header row alone has no data rows. Stopping here also guarantees `first <=
  // last`, which the loops and the size of `fail` below depend on.
  if (af.range.end.row <= af.range.start.row) return;
  const std::uint32_t first = af.range.start.row + 1, last = af.range.end.row;
  std::vector<Stats> stats(af.criteria.size());
  for (std::size_t i = 0; i < af.criteria.size(); ++i) {
    const auto& crit = af.criteria[i].second;
    if (std::holds_alternative<fc::Top10>(crit.kind) || std::holds_alternative<fc::AboveAverage>(crit.kind)) {
      const std::uint64_t col = std::uint64_t{af.range.start.col} + af.criteria[i].first;
      // The column is computed in 64 bits so that a large offset cannot wrap round to a valid
      // column. An entry that is skipped keeps empty statistics, and no test is built from it
      // below.
      if (col < cellwright_core::addr::kColCount)
        stats[i] = column_stats(*before, first, last, static_cast<std::uint32_t>(col), crit);
    }
  }
  // Decide every row on the sheet as it stands, then write the flags.
  const RowCells cells(*before, first, last);
  std::vector<ColumnTest> tests;
  // Space for all tests is set aside at once, so none is moved while the list grows. `stats`
  // already has its final size, which keeps the references the tests hold to its elements valid.
  tests.reserve(af.criteria.size());
  for (std::size_t i = 0; i < af.criteria.size(); ++i) {
    const std::uint64_t col = std::uint64_t{af.range.start.col} + af.criteria[i].first;
    // An offset past the sheet's last column (only a file can hold one) tests nothing.
    if (col >= cellwright_core::addr::kColCount) continue;
    tests.emplace_back(workbook, *before, cells, static_cast<std::uint32_t>(col), af.criteria[i].second, stats[i]);
  }
  // One flag per data row, indexed from the first: for rows 5 to 9 there are 5 flags, and row 7 is
  // flag 2.
  std::vector<bool> fail(std::size_t{last} - first + 1, false);
  for (std::uint32_t r = first;; ++r) {
    // Criteria on different columns are combined with "and", so the first failure settles the row.
    // With no criteria nothing fails and every data row is shown again, which is how clearing a
    // filter works.
    for (auto& test : tests) {
      if (!test.passes(r)) {
        fail[r - first] = true;
        break;
      }
    }
    if (r == last) break;
  }
  // One walk of the row records beside the rows.
  Sheet& sheet = *workbook.sheet_mut(si);
  // Both the records and the loop run in ascending row order, so the iterator only moves forward
  // and no row needs a search of its own.
  auto it = sheet.rows.lower_bound(first);
  for (std::uint32_t r = first;; ++r) {
    while (it != sheet.rows.end() && it->first < r) ++it;
    const bool has = it != sheet.rows.end() && it->first == r;
    if (fail[r - first]) {
      // A record is created only for a row that must be hidden. A passing row without one is
      // visible already and gets none, which keeps the row map small.
      if (!has) it = sheet.rows.emplace_hint(it, r, cellwright_model::features::LineInfo{});
      it->second.hidden = true;
    } else if (has) {
      // A passing row is shown whatever had hidden it before, so the result depends on the
      // criteria and not on earlier flags.
      it->second.hidden = false;
    }
    if (r == last) break;
  }
}

}  // namespace

void apply_filter(Workbook& workbook, std::size_t si) {
  if (si >= workbook.sheets.size()) return;
  const Sheet* sheet = workbook.sheet(si);
  if (sheet == nullptr || !sheet->autofilter) return;
  apply_criteria(workbook, si, *sheet->autofilter);
}

// Wraps the table's range and criteria in a temporary filter record, so tables and sheet filters
// share one evaluation. An index past the last table does nothing.
void apply_table_filter(Workbook& workbook, std::size_t si, std::size_t table) {
  if (si >= workbook.sheets.size()) return;
  const Sheet* sheet = workbook.sheet(si);
  if (sheet == nullptr || table >= sheet->tables.size()) return;
  const auto& t = sheet->tables[table];
  apply_criteria(workbook, si, AutoFilter{table_filter_range(t), t.filter});
}

// For a single test: the operand is parsed anew on each call. `t` must be the text the cell shows,
// as it is used whenever value and operand are not both numbers.
bool custom_ok(const Value& v, std::string_view t, std::string_view op, std::string_view operand) {
  return condition_ok(condition_of(op, operand), v, t);
}

namespace {

// A protected sheet keeps its filter as its owner left it unless the owner allowed the
// AutoFilter to be used: Filter took a table's buttons away there, and a drop-down's choice
// hid the rows the owner meant to show.
std::optional<EngineError> filter_protected(const Sheet& sheet) {
  if (sheet.protection && !sheet.protection->autofilter)
    return EngineError::failed(std::string(format::kProtectedSheet));
  return std::nullopt;
}

}  // namespace

Result install_filter(Session& session, const Json& params) {
  auto range_r = list_range(session, params);
  if (auto* e = std::get_if<EngineError>(&range_r)) return *e;
  RangeRef range = std::get<RangeRef>(range_r);
  const DocState* doc = session.active_doc();
  const std::size_t si = doc->workbook->active_sheet;
  // Without an explicit range, a one-row list is taken as a header and extended down to the end of
  // the data around it. With headers in row 1 and data to row 20, selecting only row 1 filters
  // rows 1 to 20. The columns stay as selected.
  if (!member(params, "range") && range.start.row == range.end.row) {
    const Sheet& sheet = *doc->workbook->sheet(si);
    const RangeRef region = selection::current_region(sheet, range.start.row, range.start.col);
    if (region.end.row > range.end.row) range.end.row = region.end.row;
  }
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    // Replaces any filter the sheet had and starts without criteria. Row flags are not touched
    // here.
    std::get<Sheet*>(s)->autofilter = AutoFilter{range, {}};
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json{{"filter", true}, {"range", range.a1()}};
}

Result toggle_filter(Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const std::size_t si = doc->workbook->active_sheet;
  const Sheet& sheet = *doc->workbook->sheet(si);
  if (auto e = filter_protected(sheet)) return *e;
  const CellRef a = doc->selection.active;
  if (const auto* t = sheet.table_at(a.row, a.col)) {
    // The name is copied because the edit works on the sheet obtained inside the transaction,
    // where the table is found again by it.
    const std::string name = t->name;
    Result r = transact(session, [&](Ctx& ctx) -> Result {
      auto s = ctx.sheet_mut(si);
      if (auto* e = std::get_if<EngineError>(&s)) return *e;
      Sheet& sh = *std::get<Sheet*>(s);
      for (std::size_t ti = 0; ti < sh.tables.size(); ++ti) {
        auto& table = sh.tables[ti];
        if (table.name != name) continue;
        table.filter_button = !table.filter_button;
        // The buttons go with the criteria, and the rows those hid come back: a row left
        // hidden would have no filter to say why, nor a button to show it again.
        if (!table.filter_button && !table.filter.empty()) {
          table.filter.clear();
          apply_table_filter(ctx.workbook, si, ti);
          ctx.full_recalc = true;
        }
        break;
      }
      return Json();
    });
    if (auto* e = std::get_if<EngineError>(&r)) return *e;
    return Json();
  }
  if (!sheet.autofilter) return install_filter(session, params);
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    Sheet& sh = *std::get<Sheet*>(s);
    // The rows are gathered while the filter still stands, since afterwards nothing tells which
    // rows it had hidden. Rows that do not count as filtered keep their hidden flag.
    std::vector<std::uint32_t> filtered;
    for (const auto& [row, info] : sh.rows) {
      if (sh.is_row_filtered(row)) filtered.push_back(row);
    }
    sh.autofilter.reset();
    for (std::uint32_t row : filtered) sh.rows[row].hidden = false;
    ctx.full_recalc = true;
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json{{"filter", false}};
}

namespace {

// The offset from the range's first column of the "column" parameter, which must lie within
// the range's columns.
std::variant<std::uint32_t, EngineError> column_offset(const Json& params, const RangeRef& range) {
  // A number counts from the range's first column, starting at 0: in a range from C to F, 1 means
  // D and the result is 1. Other forms go through `col_param` as a sheet column, and the last line
  // turns it back into an offset.
  const Json* column = member(params, "column");
  std::optional<std::uint32_t> col;
  if (column != nullptr && column->is_number_unsigned()) {
    const std::uint64_t v = column->get<std::uint64_t>();
    // Checked before adding, so the sum always fits in 32 bits and cannot wrap into the range.
    if (v > 0xFFFFFFFFull - range.start.col) return EngineError::failed("column outside the filter range");
    col = static_cast<std::uint32_t>(v + range.start.col);
  } else {
    col = col_param(column, range.start.col);
  }
  if (!col) return bad("data.filterBy", std::string_view("missing `column`"));
  if (*col < range.start.col || *col > range.end.col) return EngineError::failed("column outside the filter range");
  return *col - range.start.col;
}

// Sets the column's criterion in the criteria list: the column's entry goes, the new one is
// appended.
void set_criterion(std::vector<std::pair<std::uint32_t, FilterCriterion>>& list, std::uint32_t offset,
                   const std::optional<FilterCriterion>& crit) {
  // Removing first keeps at most one criterion per column. With none given, the removal is the
  // whole effect.
  std::erase_if(list, [&](const auto& entry) { return entry.first == offset; });
  if (crit) list.emplace_back(offset, *crit);
}

// "data.filterBy" inside a table: the criterion is the table's own, over the table's rows, so
// that no sheet filter is laid over the table (a saved file could not keep one there).
Result filter_table_by(Session& session, std::size_t si, std::size_t ti, const Json& params) {
  const Sheet& sheet = *session.active_doc()->workbook->sheet(si);
  // Column and criterion are worked out before the transaction, so a bad parameter is refused
  // without any edit having begun.
  auto offset = column_offset(params, table_filter_range(sheet.tables[ti]));
  if (auto* e = std::get_if<EngineError>(&offset)) return *e;
  const std::optional<FilterCriterion> crit = criterion_of(params);
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    auto& table = std::get<Sheet*>(s)->tables[ti];
    // A criterion shows its buttons, as the table's filter is set through them.
    if (crit) table.filter_button = true;
    set_criterion(table.filter, std::get<std::uint32_t>(offset), crit);
    apply_table_filter(ctx.workbook, si, ti);
    ctx.full_recalc = true;
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json{{"hiddenRows", hidden_rows(*session.active_doc()->workbook->sheet(si))}};
}

// The table of the active cell whose own filter the Data commands work on, if any.
std::optional<std::size_t> active_table(const DocState& doc) {
  const CellRef a = doc.selection.active;
  return filter_table(*doc.workbook->sheet(doc.workbook->active_sheet), a.row, a.col);
}

}  // namespace

Result filter_by(Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const std::size_t si = doc->workbook->active_sheet;
  if (auto e = filter_protected(*doc->workbook->sheet(si))) return *e;
  if (auto ti = active_table(*doc)) return filter_table_by(session, si, *ti, params);
  // A filter installed here is taken back when the rest of the command is refused.
  Composite composite(session);
  // Every refusal after the filter may have been installed must leave through here, or the sheet
  // would keep a filter from a command that failed.
  auto fail = [&](EngineError e) -> Result {
    composite.restore();
    return e;
  };
  if (!doc->workbook->sheet(si)->autofilter) {
    Result r = install_filter(session, Json::object());
    if (auto* e = std::get_if<EngineError>(&r)) return *e;
    // Installing the filter changed the document, so its state is fetched again before the new
    // filter is read.
    doc = session.active_doc();
  }
  const Sheet& sheet = *doc->workbook->sheet(si);
  if (!sheet.autofilter) return fail(EngineError::failed("no filter"));
  auto offset = column_offset(params, sheet.autofilter->range);
  if (auto* e = std::get_if<EngineError>(&offset)) return fail(*e);
  const std::optional<FilterCriterion> crit = criterion_of(params);
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    set_criterion(std::get<Sheet*>(s)->autofilter->criteria, std::get<std::uint32_t>(offset), crit);
    apply_filter(ctx.workbook, si);
    ctx.full_recalc = true;
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return fail(*e);
  return Json{{"hiddenRows", hidden_rows(*session.active_doc()->workbook->sheet(si))}};
}

Result clear_filter(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const std::size_t si = doc->workbook->active_sheet;
  const std::optional<std::size_t> ti = active_table(*doc);
  // With no filter there is nothing to do, and the command succeeds quietly, even on a protected
  // sheet, because this comes before the protection check.
  if (!ti && !doc->workbook->sheet(si)->autofilter) return Json();
  if (auto e = filter_protected(*doc->workbook->sheet(si))) return *e;
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    Sheet& sh = *std::get<Sheet*>(s);
    if (ti) {
      sh.tables[*ti].filter.clear();
      apply_table_filter(ctx.workbook, si, *ti);
    } else {
      // Only the criteria go; the filter and its range remain, and evaluating it without criteria
      // shows its rows again.
      sh.autofilter->criteria.clear();
      apply_filter(ctx.workbook, si);
    }
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json();
}

// Evaluates the stored criteria again over the present cell values, so rows edited since the last
// run are hidden or shown accordingly. The criteria themselves do not change.
Result reapply(Session& session, const Json&) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const std::size_t si = doc->workbook->active_sheet;
  const std::optional<std::size_t> ti = active_table(*doc);
  if (!ti && !doc->workbook->sheet(si)->autofilter) return Json();
  if (auto e = filter_protected(*doc->workbook->sheet(si))) return *e;
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    if (ti) {
      apply_table_filter(ctx.workbook, si, *ti);
    } else {
      apply_filter(ctx.workbook, si);
    }
    return Json();
  });
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return Json();
}

}  // namespace cellwright_engine::cmd::data
