// The dispatch of function calls and the forms the evaluator implements
// itself: conditionals that evaluate lazily, reference inspectors, INDIRECT,
// TEXT, XLOOKUP's reference form and the function-name rewrite of GROUPBY
// and PIVOTBY.
#include <algorithm>
#include <array>
#include <cmath>

#include "cellwright_calc/trimrange.h"
#include "cellwright_core/compare.h"
#include "cellwright_formula/parser.h"
#include "cellwright_functions/shared_work.h"
#include "eval/internal.h"
#include "plv_base/ascii.h"

namespace cellwright_calc::eval {

namespace {

// The tags that form_of returns and Evaluator::call switches on. A tag stands for a way of
// handling, not for one name: NOW, TODAY, RAND, RANDARRAY and RANDBETWEEN share Volatile. A new
// form needs a tag here, a row in kForms at its sorted place and a case in call.
enum class Form : std::uint8_t {
  If, Ifs, IfError, IfNa, Choose, Switch, Row, Column, Rows, Columns, Offset, Indirect, Index, Subtotal,
  Aggregate, Text, Let, Lambda, Map, Reduce, Scan, ByRow, ByCol, MakeArray, Cell, IsRef, IsFormula,
  FormulaText, Sheet, Sheets, Areas, TrimRange, IsOmitted, XLookup, GroupBy, PivotBy, Volatile,
  AnchorArray,
};

struct FormName {
  std::string_view name;
  Form form;
};

// The size is written out, so a new name also means raising 43. The last row is a placeholder with
// an empty name; the checks and the letter index below leave it out by stopping one short of the
// end.
constexpr auto kForms = [] {
  std::array<FormName, 43> t = {{
      {"AGGREGATE", Form::Aggregate}, {"ANCHORARRAY", Form::AnchorArray},
      {"AREAS", Form::Areas},         {"BYCOL", Form::ByCol},
      {"BYROW", Form::ByRow},         {"CELL", Form::Cell},           {"CHOOSE", Form::Choose},
      {"COLUMN", Form::Column},       {"COLUMNS", Form::Columns},     {"FORMULATEXT", Form::FormulaText},
      {"GROUPBY", Form::GroupBy},     {"IF", Form::If},               {"IFERROR", Form::IfError},
      {"IFNA", Form::IfNa},           {"IFS", Form::Ifs},             {"INDEX", Form::Index},
      {"INDIRECT", Form::Indirect},   {"ISFORMULA", Form::IsFormula}, {"ISOMITTED", Form::IsOmitted},
      {"ISREF", Form::IsRef},         {"LAMBDA", Form::Lambda},       {"LET", Form::Let},
      {"MAKEARRAY", Form::MakeArray}, {"MAP", Form::Map},             {"NOW", Form::Volatile},
      {"OFFSET", Form::Offset},       {"PIVOTBY", Form::PivotBy},     {"RAND", Form::Volatile},
      {"RANDARRAY", Form::Volatile},  {"RANDBETWEEN", Form::Volatile}, {"REDUCE", Form::Reduce},
      {"ROW", Form::Row},             {"ROWS", Form::Rows},           {"SCAN", Form::Scan},
      {"SHEET", Form::Sheet},         {"SHEETS", Form::Sheets},       {"SUBTOTAL", Form::Subtotal},
      {"SWITCH", Form::Switch},       {"TEXT", Form::Text},           {"TODAY", Form::Volatile},
      {"TRIMRANGE", Form::TrimRange}, {"XLOOKUP", Form::XLookup},     {"", Form::Volatile},
  }};
  return t;
}();

// The empty name of the last row would sort before all the others, so the check ends just before
// it. Without this order the per-letter ranges in kLetterStart would miss names.
static_assert(std::is_sorted(kForms.begin(), kForms.end() - 1,
                             [](const FormName& a, const FormName& b) { return a.name < b.name; }),
              "the form table keeps each first letter's names together");

// form_of looks a name up among those of its first letter, so a name beginning with
// anything else would never be found.
static_assert(std::all_of(kForms.begin(), kForms.end() - 1,
                          [](const FormName& f) {
                            return !f.name.empty() && f.name[0] >= 'A' && f.name[0] <= 'Z';
                          }),
              "every form's name begins with a capital letter");

// Where the names of each first letter start in the table (its final empty placeholder
// aside), and past the last of them.
constexpr auto kLetterStart = [] {
  // Entry c is the first row whose name begins with letter c or a later one, and entry c + 1 ends
  // its range. The A names fill rows 0 to 2, so B starts at 3; the C names fill 5 to 8, so D, E
  // and F all start at 9 and the ranges of D and E are empty.
  std::array<std::uint8_t, 27> at{};
  std::size_t k = 0;
  // k is never reset between letters: the table is sorted, so one walk through it serves all 26.
  for (std::size_t c = 0; c < 26; ++c) {
    while (k < kForms.size() - 1 && kForms[k].name[0] < static_cast<char>('A' + c)) ++k;
    // The narrowing holds only while the table has no more than 255 rows.
    at[c] = static_cast<std::uint8_t>(k);
  }
  // The extra entry gives Z an end to its range and keeps the placeholder row out of every range.
  at[26] = static_cast<std::uint8_t>(kForms.size() - 1);
  return at;
}();

// Finds the form of a name, or nullopt when the evaluator does not handle that name itself. The
// comparison is exact, so the name must arrive in capitals; "if" would not be found. "DATE" gets
// the empty range 9 to 9 and is turned down without comparing a single name.
CW_NOINLINE std::optional<Form> form_of(std::string_view name) {
  // Every call of every formula asks, most often for a function that is no form: the few
  // names of its first letter are compared by length before their bytes, where a bisection
  // of the whole table compared bytes at each of its steps.
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') return std::nullopt;
  // The test above keeps this between 0 and 25, so letter + 1 stays inside the 27 entries.
  const auto letter = static_cast<std::size_t>(name[0] - 'A');
  for (std::size_t k = kLetterStart[letter]; k < kLetterStart[letter + 1]; ++k)
    if (kForms[k].name == name) return kForms[k].form;
  return std::nullopt;
}

Ev bool_ev(bool b) { return Ev(Value::boolean(b)); }

}  // namespace

// Routes a call to its form, or to builtin when the name is no form. The arguments arrive as
// unevaluated expressions, which is what lets a form skip some of them or look at a reference
// itself. Argument counts are checked here for handlers that index their arguments without
// looking, such as form_if; others, such as form_indirect and form_xlookup, check for themselves.
Ev Evaluator::call(std::string_view name, Args args) {
  auto form = form_of(name);
  if (!form) return builtin(name, args);
  const std::size_t n = args.size();
  switch (*form) {
    case Form::If:
      if (n < 1 || n > 3) return Ev(CellError::Value);
      return EvalAccess::form_if(*this, args);
    case Form::Ifs:
      // The arguments must come in pairs of condition and value; ifs_lifted relies on this when it
      // halves the count.
      if (n < 2 || n % 2 != 0) return Ev(CellError::Value);
      return EvalAccess::form_ifs(*this, args);
    case Form::IfError:
    case Form::IfNa:
      if (n != 2) return Ev(CellError::Value);
      return EvalAccess::form_iferror(*this, args, *form == Form::IfNa);
    case Form::Choose:
      if (n < 2) return Ev(CellError::Value);
      return EvalAccess::form_choose(*this, args);
    case Form::Switch:
      if (n < 3) return Ev(CellError::Value);
      return EvalAccess::form_switch(*this, args);
    case Form::AnchorArray:
      // The spilled range of the cell given: what a file writes for "A1#".
      if (n != 1) return Ev(CellError::Value);
      return EvalAccess::form_anchorarray(*this, args);
    case Form::Row:
    case Form::Column:
      return EvalAccess::form_row_col(*this, args, *form == Form::Row);
    case Form::Rows:
    case Form::Columns:
      if (n != 1) return Ev(CellError::Value);
      return EvalAccess::form_rows_cols(*this, args, *form == Form::Rows);
    case Form::Offset:
      return offset(args);
    case Form::Indirect:
      return EvalAccess::form_indirect(*this, args);
    case Form::Index:
      return index(args);
    case Form::Subtotal:
      if (n < 2) return Ev(CellError::Value);
      return subtotal(false, args);
    case Form::Aggregate:
      if (n < 3) return Ev(CellError::Value);
      return subtotal(true, args);
    case Form::Text:
      if (n != 2) return Ev(CellError::Value);
      return EvalAccess::form_text(*this, args);
    case Form::Let:
      return EvalAccess::form_let(*this, args);
    case Form::Lambda:
      return EvalAccess::form_lambda(*this, args);
    case Form::Map:
      return EvalAccess::form_map(*this, args);
    case Form::Reduce:
    case Form::Scan:
      return EvalAccess::form_reduce(*this, args, *form == Form::Scan);
    case Form::ByRow:
    case Form::ByCol:
      return EvalAccess::form_by(*this, args, *form == Form::ByRow);
    case Form::MakeArray:
      return EvalAccess::form_makearray(*this, args);
    case Form::Cell:
      return cell_info(args);
    case Form::IsRef:
      return EvalAccess::form_isref(*this, args);
    case Form::IsFormula:
    case Form::FormulaText:
      return EvalAccess::form_isformula(*this, args, *form == Form::FormulaText);
    case Form::Sheet:
    case Form::Sheets:
      return EvalAccess::form_sheet(*this, args, *form == Form::Sheets);
    case Form::Areas:
      if (n < 1) return Ev(CellError::Value);
      return EvalAccess::form_areas(*this, args);
    case Form::TrimRange:
      if (n < 1 || n > 3) return Ev(CellError::Value);
      return EvalAccess::form_trimrange(*this, args);
    case Form::IsOmitted:
      return EvalAccess::form_isomitted(*this, args);
    case Form::XLookup:
      return EvalAccess::form_xlookup(*this, args);
    case Form::GroupBy:
      // The last argument is the zero-based position of the aggregating function among the
      // arguments, which form_groupby may rewrite: 2 for GROUPBY, 3 for PIVOTBY.
      return EvalAccess::form_groupby(*this, name, args, 2);
    case Form::PivotBy:
      return EvalAccess::form_groupby(*this, name, args, 3);
    case Form::Volatile:
      // The host is told before the function runs, so the note is made whatever the result.
      // INDIRECT does the same inside its own handler.
      host_.note_volatile();
      return builtin(name, args);
  }
  // Each tag above has a case that returns, so only a tag added without a case would come here.
  return builtin(name, args);
}

// A single condition evaluates just the branch it selects, so an error or a costly formula in the
// other one has no effect. An array condition needs both branches, since different elements may
// choose differently, and the result is built element by element.
CW_NOINLINE Ev EvalAccess::form_if(Evaluator& e, Evaluator::Args a) {
  const std::size_t n = a.size();
  Value cond = e.value(a[0]);
  if (!cond.is_array()) {
    auto b = cond.to_bool();
    if (!b) return Ev(b.error());
    const std::size_t pos = *b ? 1 : 2;
    // A branch that was not written gives the condition itself: IF(FALSE,5) has n = 2 and pos = 2,
    // so the result is FALSE.
    if (n <= pos) return bool_ev(*b);
    // A branch written but left blank, as in IF(TRUE,,5), counts as 0.
    if (is_missing(a[pos])) return Ev(Value::number(0));
    // The branch is evaluated without being turned into a value, so a branch that is a reference
    // stays one for the caller.
    return e.eval(a[pos]);
  }
  auto branch = [&](std::size_t pos, bool fallback) -> Value {
    if (n <= pos) return Value::boolean(fallback);
    // Unlike the single condition above, a blank branch becomes an empty value here, not the
    // number 0.
    if (is_missing(a[pos])) return Value();
    return e.value(a[pos]);
  };
  // Both branches are evaluated once, before the loop, because their shapes help to decide the
  // size of the result.
  Value then_v = branch(1, true);
  Value else_v = branch(2, false);
  auto [cr, cc] = dims(cond);
  auto [tr, tc] = dims(then_v);
  auto [er, ec] = dims(else_v);
  const std::size_t rows = combine_size(combine_size(cr, tr), er);
  const std::size_t cols = combine_size(combine_size(cc, tc), ec);
  // This must come before the next test, which divides by cols.
  if (rows == 0 || cols == 0) return Ev(CellError::Value);
  // Dividing the limit avoids computing rows * cols, which could overflow, before the size is
  // known to be acceptable.
  if (rows > kMaxCells / cols) return Ev(CellError::Num);
  const Array& c = cond.as_array();
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) {
      auto b = c.get_broadcast(i, j).to_bool();
      if (!b) {
        // A condition that cannot be read as true or false spoils only its own element.
        out.push_back(Value(b.error()));
      } else {
        out.push_back(pick(*b ? then_v : else_v, i, j));
      }
    }
  }
  return Ev(Value(Array(std::move(out), rows, cols)));
}

// Reads the pairs from left to right and stops at the first true condition, so later conditions
// and the values of false ones are not evaluated. The first array condition passes the whole work
// to ifs_lifted.
CW_NOINLINE Ev EvalAccess::form_ifs(Evaluator& e, Evaluator::Args a) {
  std::vector<Value> conds;
  for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
    conds.push_back(e.value(a[i]));
    // The conditions already read go along, so that none is evaluated a second time.
    if (conds.back().is_array()) return ifs_lifted(e, a, std::move(conds));
    auto b = conds.back().to_bool();
    if (!b) return Ev(b.error());
    if (*b) return e.eval(a[i + 1]);
  }
  return Ev(CellError::NA);
}

// IFS with an array condition, element by element as Excel lifts it: each
// element takes the value of its first true condition, the error of a
// condition met first, or #N/A. `conds` holds the conditions read so far
// (all false scalars but the last, an array).
CW_NOINLINE Ev EvalAccess::ifs_lifted(Evaluator& e, Evaluator::Args a, std::vector<Value> conds) {
  // The conditions still unread are fetched next. Condition k stands at argument 2k and its value
  // at 2k + 1, so the length of conds gives the next one to read.
  const std::size_t pairs = a.size() / 2;
  while (conds.size() < pairs) conds.push_back(e.value(a[2 * conds.size()]));
  std::vector<Value> values;
  std::size_t rows = 1, cols = 1;
  for (std::size_t k = 0; k < pairs; ++k) {
    // Every value is evaluated, even one that no element will choose, because its shape counts
    // towards the size of the result.
    values.push_back(is_missing(a[2 * k + 1]) ? Value() : e.value(a[2 * k + 1]));
    for (const Value* v : {&conds[k], &values[k]}) {
      auto [r, c] = dims(*v);
      rows = combine_size(rows, r);
      cols = combine_size(cols, c);
    }
  }
  if (rows == 0 || cols == 0) return Ev(CellError::Value);
  if (rows > kMaxCells / cols) return Ev(CellError::Num);
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) {
      // This stands if no condition is true for the element. For IFS({TRUE,FALSE},1,TRUE,2) the
      // first element stops at pair 0 with 1, the second goes on to pair 1 with 2, and the result
      // is {1,2}.
      Value got(CellError::NA);
      for (std::size_t k = 0; k < pairs; ++k) {
        auto b = pick(conds[k], i, j).to_bool();
        if (!b) {
          got = Value(b.error());
          break;
        }
        if (*b) {
          got = pick(values[k], i, j);
          break;
        }
      }
      out.push_back(std::move(got));
    }
  }
  return Ev(Value(Array(std::move(out), rows, cols)));
}

// Serves IFERROR and, with only_na set, IFNA. The first argument is evaluated once and tested
// through a dereferenced copy; the fallback is evaluated only when the value or at least one array
// member is an error that counts.
CW_NOINLINE Ev EvalAccess::form_iferror(Evaluator& e, Evaluator::Args a, bool only_na) {
  Ev first = e.eval(a[0]);
  // A lambda has no value to test, so it is handed back before deref is reached.
  if (first.is_lambda()) return first;
  const Value tested = e.deref(first);
  auto reacts = [&](const Value& v) { return v.is_error() && (!only_na || v.as_error() == CellError::NA); };
  // For a single value the fallback's own result is returned as it is, so it may be a reference.
  if (reacts(tested)) return e.eval(a[1]);
  if (tested.is_array()) {
    const Array& arr = tested.as_array();
    if (std::any_of(arr.data.begin(), arr.data.end(), reacts)) {
      const Value fallback = e.value(a[1]);
      // A single fallback replaces the errors in place and the array keeps its shape.
      if (!fallback.is_array()) {
        std::vector<Value> out;
        out.reserve(arr.data.size());
        for (const Value& v : arr.data) out.push_back(reacts(v) ? fallback : v);
        return Ev(Value(Array(std::move(out), arr.rows, arr.cols)));
      }
      // An array fallback is taken member by member, as Excel lifts both
      // arguments: each error gives way to the fallback's member at its place.
      auto [fr, fc] = dims(fallback);
      const std::size_t rows = combine_size(arr.rows, fr), cols = combine_size(arr.cols, fc);
      if (rows == 0 || cols == 0) return Ev(CellError::Value);
      if (rows > kMaxCells / cols) return Ev(CellError::Num);
      std::vector<Value> out;
      out.reserve(rows * cols);
      for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t j = 0; j < cols; ++j) {
          Value v = pick(tested, i, j);
          // The test comes before the move, so v is given up only when it is the member to keep.
          out.push_back(reacts(v) ? pick(fallback, i, j) : std::move(v));
        }
      }
      return Ev(Value(Array(std::move(out), rows, cols)));
    }
  }
  // The original result is returned, not the tested value, so that a reference passed through
  // unchanged is still a reference.
  return first;
}

// A single index evaluates only the chosen argument. An array index may need several, so all
// choices are evaluated and the registry's own CHOOSE does the selection.
CW_NOINLINE Ev EvalAccess::form_choose(Evaluator& e, Evaluator::Args a) {
  Value index = e.value(a[0]);
  if (index.is_array()) {
    const auto* spec = cellwright_functions::lookup("CHOOSE");
    if (!spec) return Ev(CellError::Name);
    std::vector<cellwright_functions::Arg> args;
    args.reserve(a.size());
    args.push_back({index, false});
    for (std::size_t i = 1; i < a.size(); ++i) args.push_back({e.value(a[i]), false});
    return Ev(registry_call(e, *spec, std::move(args)));
  }
  auto x = index.to_number_in(cellwright_core::date::DateSystem::D1900);
  if (!x) return Ev(x.error());
  const double t = std::trunc(*x);
  // The index is cut to a whole number: 2.9 selects a[2], the second choice. The comparisons are
  // negated so that a NaN fails them too, and they must come before the cast to an unsigned index.
  if (!(t >= 1) || !(t < static_cast<double>(a.size()))) return Ev(CellError::Value);
  return e.eval(a[static_cast<std::size_t>(t)]);
}

// The argument is kept as evaluated, not read as a value, because spilled_range works from the
// cell referred to and not from its contents.
CW_NOINLINE Ev EvalAccess::form_anchorarray(Evaluator& e, Evaluator::Args a) {
  Ev v = e.eval(a[0]);
  if (v.is_error()) return v;
  return spilled_range(e, v);
}

namespace {
// Whether SWITCH's case value `c` is the expression's value `target`.
bool switch_case_fits(const Value& c, const Value& target) {
  // The kinds are compared first, so the number 1 does not fit the text "1". An empty value on
  // either side is let through, and compare decides.
  const bool kinds_fit = c.kind() == target.kind() || c.is_empty() || target.is_empty();
  return kinds_fit && cellwright_core::value::compare(c, target) == 0;
}
}  // namespace

// The case values are read in order up to the one that fits; an error among
// them is the result, as an error in the expression is. An expression of
// several values (a range in a legacy array formula) is switched member by
// member.
CW_NOINLINE Ev EvalAccess::form_switch(Evaluator& e, Evaluator::Args a) {
  const Value expression = e.value(a[0]);
  // An array of one member is not lifted; scalar below reduces it to that member.
  if (expression.is_array() && expression.as_array().data.size() > 1) return switch_lifted(e, a, expression);
  const Value target = expression.scalar();
  if (target.is_error()) return Ev(target);
  const std::size_t last = a.size() - 1;
  // Cases stand at odd positions, each followed by its result. With four arguments last is 3, so
  // only a[1] is a case and a[3] is the default; with five last is 4, a[1] and a[3] are cases and
  // there is no default.
  for (std::size_t i = 1; i < last; i += 2) {
    const Value c = e.value(a[i]).scalar();
    if (c.is_error()) return Ev(c);
    if (switch_case_fits(c, target)) return e.eval(a[i + 1]);
  }
  // An even count means that one argument is left over after the pairs, and that one is the
  // default.
  if (a.size() % 2 == 0) return e.eval(a[last]);
  return Ev(CellError::NA);
}

// Evaluates all arguments up front and then repeats the choice of form_switch for each element.
// The list args keeps the positions of a, so the same odd and even rule finds cases, results and
// default.
CW_NOINLINE Ev EvalAccess::switch_lifted(Evaluator& e, Evaluator::Args a, const Value& expression) {
  std::vector<Value> args{expression};
  auto [rows, cols] = dims(expression);
  for (std::size_t i = 1; i < a.size(); ++i) {
    args.push_back(is_missing(a[i]) ? Value() : e.value(a[i]));
    auto [r, c] = dims(args.back());
    rows = combine_size(rows, r);
    cols = combine_size(cols, c);
  }
  if (rows == 0 || cols == 0) return Ev(CellError::Value);
  if (rows > kMaxCells / cols) return Ev(CellError::Num);
  const std::size_t last = args.size() - 1;
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) {
      const Value target = pick(args[0], r, c);
      // Starts from the default or #N/A, which stands unless the expression is an error or a case
      // ends the search.
      Value got = args.size() % 2 == 0 ? pick(args[last], r, c) : Value(CellError::NA);
      if (target.is_error()) {
        got = target;
      } else {
        for (std::size_t i = 1; i < last; i += 2) {
          const Value v = pick(args[i], r, c);
          // An error among the case values ends the search for this element only, and only if no
          // earlier case fitted.
          if (v.is_error() || switch_case_fits(v, target)) {
            got = v.is_error() ? v : pick(args[i + 1], r, c);
            break;
          }
        }
      }
      out.push_back(std::move(got));
    }
  }
  return Ev(Value(Array(std::move(out), rows, cols)));
}

// Serves ROW and COLUMN. Positions are held from zero and reported from one, hence the added 1.
// Without an argument the formula's own cell is meant. Of a reference with several areas only the
// first is used.
CW_NOINLINE Ev EvalAccess::form_row_col(Evaluator& e, Evaluator::Args a, bool row) {
  if (a.empty() || is_missing(a[0])) return Ev(Value::number(row ? e.row() + 1.0 : e.col() + 1.0));
  Ev v = e.eval(a[0]);
  if (v.is_lambda()) return Ev(CellError::Value);
  // A plain value has no position: ROW(5) is #VALUE!, while an error passes through unchanged.
  if (v.is_value()) return v.is_error() ? v : Ev(CellError::Value);
  if (v.areas().empty()) return Ev(CellError::Ref);
  const RangeRef r = e.trim_lines(v.areas().front());
  const std::uint32_t lo = row ? r.start.row : r.start.col;
  const std::uint32_t hi = row ? r.end.row : r.end.col;
  // A range one line deep gives a single number, not an array of one: for ROW(B3:D3) both bounds
  // are 2 and the result is 3.
  if (lo == hi) return Ev(Value::number(lo + 1.0));
  std::vector<Value> list;
  list.reserve(hi - lo + 1);
  // With lo = 1 and hi = 3 the list is 2, 3, 4. ROW lays it out as a column and COLUMN as a row.
  // The 64-bit counter cannot wrap round before it passes hi.
  for (std::uint64_t k = lo; k <= hi; ++k) list.push_back(Value::number(static_cast<double>(k + 1)));
  return Ev(Value(row ? Array::column(std::move(list)) : Array::row(std::move(list))));
}

// Takes the size from the reference itself without reading its cells; arrays and single values are
// measured by their dimensions. A reference must have exactly one area, otherwise the result is
// #REF!.
CW_NOINLINE Ev EvalAccess::form_rows_cols(Evaluator& e, Evaluator::Args a, bool rows) {
  Ev v = e.eval(a[0]);
  if (v.is_lambda()) return Ev(CellError::Value);
  if (v.is_value()) {
    if (v.is_error()) return v;
    auto [r, c] = dims(v.value());
    return Ev(Value::number(static_cast<double>(rows ? r : c)));
  }
  if (v.areas().size() != 1) return Ev(CellError::Ref);
  const RangeRef& r = v.areas().front().range;
  // Both ends of a range belong to it, hence the added 1: ROWS(A2:A4) is 3 - 1 + 1 = 3.
  return Ev(Value::number(rows ? r.end.row - r.start.row + 1.0 : r.end.col - r.start.col + 1.0));
}

CW_NOINLINE Ev EvalAccess::form_areas(Evaluator& e, Evaluator::Args a) {
  Ev v = e.eval(a[0]);
  if (v.is_ref()) return Ev(Value::number(static_cast<double>(v.areas().size())));
  if (v.is_error()) return v;
  return Ev(CellError::Value);
}

CW_NOINLINE Ev EvalAccess::form_isref(Evaluator& e, Evaluator::Args a) {
  if (a.empty()) return bool_ev(false);
  // The cells are not read, so a reference to a cell holding an error is still TRUE, while an
  // argument that itself evaluates to an error value is FALSE.
  return bool_ev(e.eval(a[0]).is_ref());
}

// Serves SHEET and, with count set, SHEETS. Without an argument these give the number of the
// formula's own sheet and the number of sheets in the workbook.
CW_NOINLINE Ev EvalAccess::form_sheet(Evaluator& e, Evaluator::Args a, bool count) {
  const Workbook& wb = e.workbook();
  if (a.empty()) {
    return Ev(Value::number(count ? static_cast<double>(wb.sheets.size()) : e.sheet() + 1.0));
  }
  Ev v = e.eval(a[0]);
  if (v.is_ref()) {
    const auto areas = v.areas();
    if (!count) return Ev(Value::number(areas.front().sheet + 1.0));
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < areas.size(); ++i) {
      // An area adds to the count when its sheet differs from that of the area before it: sheets
      // 0, 0, 1 give 2.
      if (i == 0 || areas[i].sheet != areas[i - 1].sheet) ++distinct;
    }
    return Ev(Value::number(static_cast<double>(distinct)));
  }
  if (!count && v.is_value() && v.value().is_text()) {
    // Only SHEET takes text as a sheet name; an unknown name falls through to #N/A.
    if (auto s = wb.sheet_index(v.value().as_text())) return Ev(Value::number(*s + 1.0));
  }
  return Ev(CellError::NA);
}

// Serves ISFORMULA and, with text set, FORMULATEXT. It needs the reference and not the value,
// since it looks up the cell in the workbook; only the first area is considered.
CW_NOINLINE Ev EvalAccess::form_isformula(Evaluator& e, Evaluator::Args a, bool text) {
  if (a.empty()) return Ev(CellError::NA);
  Ev v = e.eval(a[0]);
  if (!v.is_ref() || v.areas().empty()) return Ev(CellError::NA);
  const SheetArea& area = v.areas().front();
  const auto* sh = e.workbook().sheet(area.sheet);
  // Over a range, Excel's ISFORMULA gives FALSE for every cell of it, except
  // in a legacy array formula, which asks it of each cell in turn.
  if (!text && area.range.cell_count() > 1) {
    const std::size_t rows = area.range.end.row - area.range.start.row + 1;
    const std::size_t cols = area.range.end.col - area.range.start.col + 1;
    // The limit is checked before the result vector, which needs one value per cell, is allocated.
    if (area.range.cell_count() > kMaxCells) return Ev(CellError::Num);
    std::vector<Value> out(rows * cols, Value::boolean(false));
    const auto* own_sheet = e.workbook().sheet(e.sheet());
    // Whether this is a legacy array formula is read from the cell being calculated, not from the
    // range asked about.
    const cellwright_model::cell::Cell* own = own_sheet ? own_sheet->cells.get(e.row(), e.col()) : nullptr;
    if (sh && own && own->formula && own->formula->array()) {
      for (std::size_t i = 0; i < rows; ++i) {
        for (std::size_t k = 0; k < cols; ++k) {
          const auto* cell = sh->cells.get(area.range.start.row + static_cast<std::uint32_t>(i),
                                           area.range.start.col + static_cast<std::uint32_t>(k));
          out[i * cols + k] = Value::boolean(cell && cell->formula);
        }
      }
    }
    return Ev(Value(Array(std::move(out), rows, cols)));
  }
  // FORMULATEXT of a larger range also comes here and answers for the top left cell.
  const cellwright_model::cell::Cell* cell = sh ? sh->cells.get(area.range.start.row, area.range.start.col) : nullptr;
  const bool has = cell && cell->formula;
  if (!text) return bool_ev(has);
  if (!has) return Ev(CellError::NA);
  return Ev(Value::text("=" + cell->formula->text()));
}

// Turns text into a reference: R1C1 text is first rewritten as A1, then the text is parsed and
// evaluated like any other expression. The volatile note comes before the argument checks, so
// calls that end in an error are noted as well.
CW_NOINLINE Ev EvalAccess::form_indirect(Evaluator& e, Evaluator::Args a) {
  e.host().note_volatile();
  if (a.empty() || a.size() > 2) return Ev(CellError::Value);
  auto text = e.value(a[0]).scalar().to_text();
  if (!text) return Ev(text.error());
  bool a1 = true;
  if (a.size() == 2 && !is_missing(a[1])) {
    auto b = e.value(a[1]).scalar().to_bool();
    if (b && !*b) a1 = false;
  }
  std::string ref_text = *text;
  bool refs_allowed = true;
  if (!a1) {
    auto conv = r1c1_to_a1(ref_text, e.row(), e.col());
    // The variant holds the A1 text at index 0, NotR1C1 at 1 and an error at 2.
    if (conv.index() == 2) return Ev(std::get<2>(conv));
    if (conv.index() == 0) {
      ref_text = std::get<0>(std::move(conv));
    } else {
      // Text that is not R1C1 may still be a name, so it goes on to the parser, but a cell
      // reference is no longer accepted: INDIRECT("A1",FALSE) is #REF!.
      refs_allowed = false;
    }
  }
  auto parsed = cellwright_formula::parser::parse_syntax(ref_text, false);
  if (parsed.index() != 0) return Ev(CellError::Ref);
  const Expr& x = std::get<0>(parsed);
  // Only a reference, a name or a structured reference may come from text; "1+1" parses but is
  // refused.
  const bool accepted = (x.kind == ast::Kind::Ref && refs_allowed) || x.kind == ast::Kind::Name ||
                        x.kind == ast::Kind::StructRef;
  if (!accepted) return Ev(CellError::Ref);
  Ev out = e.eval(x);
  // A name may stand for a constant or a formula, so the outcome is checked again after
  // evaluation.
  if (!out.is_ref()) return Ev(CellError::Ref);
  return out;
}

namespace {

// The two failures are kept apart because they end differently: NotR1C1 text may yet be a name,
// while OutOfRange text has the right form but points off the sheet and becomes #REF!.
enum class PartKind { Ok, NotR1C1, OutOfRange };

// One row or column text of an R1C1 part against the formula cell's index.
PartKind read_axis(std::string_view s, std::uint32_t base, std::uint64_t limit, bool& absolute,
                   std::uint64_t& out) {
  // Both base and out count from zero. Empty text means the formula's own line, brackets give an
  // offset from it and bare digits give a fixed line counted from one.
  absolute = false;
  if (s.empty()) {
    out = base;
    return PartKind::Ok;
  }
  auto digits = [](std::string_view d, std::uint64_t& v) {
    if (d.empty()) return false;
    v = 0;
    for (char c : d) {
      if (c < '0' || c > '9') return false;
      // Digits are still checked after the number stops growing at 2^40, so a very long run
      // neither overflows nor passes with a stray letter in it. The result still fits the signed
      // arithmetic below.
      if (v < (std::uint64_t{1} << 40)) v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
  };
  if (s.front() == '[') {
    // At least three characters are required, so inner is never empty and its first character can
    // be read.
    if (s.back() != ']' || s.size() < 3) return PartKind::NotR1C1;
    std::string_view inner = s.substr(1, s.size() - 2);
    bool neg = false;
    if (inner.front() == '+' || inner.front() == '-') {
      neg = inner.front() == '-';
      inner.remove_prefix(1);
    }
    std::uint64_t n = 0;
    if (!digits(inner, n)) return PartKind::NotR1C1;
    // The sum is signed so that a step before the first line shows as negative: base 4 with [-2]
    // gives 2, with [-5] gives -1 and OutOfRange.
    const std::int64_t v = neg ? std::int64_t{base} - static_cast<std::int64_t>(n)
                               : std::int64_t{base} + static_cast<std::int64_t>(n);
    if (v < 0 || static_cast<std::uint64_t>(v) >= limit) return PartKind::OutOfRange;
    out = static_cast<std::uint64_t>(v);
    return PartKind::Ok;
  }
  absolute = true;
  if (s.front() == '+') s.remove_prefix(1);
  std::uint64_t n = 0;
  if (!digits(s, n)) return PartKind::NotR1C1;
  // The number counts from one, so 0 is out of range and the limit itself is the last line: 5
  // becomes 4.
  if (n == 0 || n > limit) return PartKind::OutOfRange;
  out = n - 1;
  return PartKind::Ok;
}

// One cell part: Ok with its A1 text, NotR1C1 or OutOfRange.
PartKind convert_part(std::string_view part, std::uint32_t row, std::uint32_t col, std::string& out) {
  // Capitals are made first, so "r1c1" is read like "R1C1". For the cell in row index 4, "R[-2]C3"
  // gives row 2 and column 2, only the column is fixed, and the text is "$C3".
  const std::string up = plv_base::ascii::upper(part);
  if (up.empty() || up.front() != 'R') return PartKind::NotR1C1;
  const auto c = up.find('C', 1);
  if (c == std::string::npos) return PartKind::NotR1C1;
  bool row_abs = false, col_abs = false;
  std::uint64_t r = 0, k = 0;
  const PartKind rk = read_axis(std::string_view(up).substr(1, c - 1), row, cellwright_core::addr::kRowCount,
                                row_abs, r);
  const PartKind ck = read_axis(std::string_view(up).substr(c + 1), col, cellwright_core::addr::kColCount,
                                col_abs, k);
  // This order matters: "R0Cx" has a bad row number but is not R1C1 text at all, so it is left to
  // be tried as a name.
  if (rk == PartKind::NotR1C1 || ck == PartKind::NotR1C1) return PartKind::NotR1C1;
  if (rk == PartKind::OutOfRange || ck == PartKind::OutOfRange) return PartKind::OutOfRange;
  out.clear();
  if (col_abs) out += '$';
  out += cellwright_core::addr::col_to_letters(static_cast<std::uint32_t>(k));
  if (row_abs) out += '$';
  out += std::to_string(r + 1);
  return PartKind::Ok;
}

}  // namespace

std::variant<std::string, NotR1C1, CellError> r1c1_to_a1(std::string_view text, std::uint32_t row,
                                                         std::uint32_t col) {
  std::string prefix;
  std::string_view rest = text;
  // The last exclamation mark is taken, as a quoted sheet name may contain one. The prefix is kept
  // letter for letter, mark included.
  if (auto bang = text.rfind('!'); bang != std::string_view::npos) {
    prefix = std::string(text.substr(0, bang + 1));
    rest = text.substr(bang + 1);
  }
  std::string a, b;
  if (auto colon = rest.find(':'); colon != std::string_view::npos) {
    const PartKind ka = convert_part(rest.substr(0, colon), row, col, a);
    const PartKind kb = convert_part(rest.substr(colon + 1), row, col, b);
    // For a range, an end that is off the sheet decides before an end that is not R1C1 text. When
    // both convert, "Data!R1C1:R2C2" becomes "Data!$A$1:$B$2".
    if (ka == PartKind::OutOfRange || kb == PartKind::OutOfRange) return CellError::Ref;
    if (ka == PartKind::NotR1C1 || kb == PartKind::NotR1C1) return NotR1C1{};
    return prefix + a + ":" + b;
  }
  const PartKind k = convert_part(rest, row, col, a);
  if (k == PartKind::OutOfRange) return CellError::Ref;
  if (k == PartKind::NotR1C1) return NotR1C1{};
  return prefix + a;
}

CW_NOINLINE Ev EvalAccess::form_text(Evaluator& e, Evaluator::Args a) {
  const Value v = e.value(a[0]);
  // A code written in the formula is read where it stands: a column's cells
  // share one formula tree, and taking the code as a value would count every
  // cell on that one string from every thread of the pass.
  const bool literal = a.size() == 2 && a[1].kind == cellwright_formula::ast::Kind::Text && a[1].text;
  Value f;
  if (!literal) f = e.value(a[1]);
  // A pass formatting many cells alike (a column of dates) formats each
  // number once for each code.
  auto* shared = v.is_number() && (literal || f.is_text()) ? e.host().shared_work() : nullptr;
  // Without a shared store, a numeric value or a text code there is nothing to reuse, so the
  // result is formatted directly and a literal code is evaluated only here.
  if (shared == nullptr) return Ev(zip2_text(v, literal ? e.value(a[1]) : f, e.date_system()));
  const std::string_view code = literal ? std::string_view(*a[1].text) : f.as_text();
  // The date system is part of the key, because the same number stands for different dates in the
  // 1900 and 1904 systems.
  const bool date1904 = e.date_system() == cellwright_core::date::DateSystem::D1904;
  if (auto known = shared->text_result(v.as_number(), code, date1904)) return Ev(std::move(*known));
  Value out = zip2_text(v, literal ? e.value(a[1]) : f, e.date_system());
  // The result is stored before it is moved into the return value; after the move there would be
  // nothing left to keep.
  shared->keep_text_result(v.as_number(), code, date1904, out);
  return Ev(std::move(out));
}

// Finds the position with XMATCH and returns the matching row or column of the return range as a
// reference, not as copied values. Cases that do not suit this go to the ordinary function through
// builtin_pre, together with the arguments evaluated so far.
CW_NOINLINE Ev EvalAccess::form_xlookup(Evaluator& e, Evaluator::Args a) {
  const std::size_t n = a.size();
  if (n < 3 || n > 6) return e.builtin("XLOOKUP", a);
  std::vector<std::optional<Ev>> pre(n);
  pre[1] = e.eval(a[1]);
  pre[2] = e.eval(a[2]);
  // These refer to elements of pre, which therefore must not be resized while they are in use.
  const Ev& look = *pre[1];
  const Ev& ret = *pre[2];
  const auto* xmatch = cellwright_functions::lookup("XMATCH");
  if (!look.is_ref() || !ret.is_ref() || look.areas().size() != 1 || ret.areas().size() != 1 || !xmatch) {
    return builtin_pre(e, "XLOOKUP", a, pre);
  }
  pre[0] = e.eval(a[0]);
  const Value key = e.deref(*pre[0]);
  const SheetArea la = look.areas().front();
  const SheetArea ra = ret.areas().front();
  // The sizes are computed in 64 bits.
  const std::uint64_t lrows = la.range.end.row - la.range.start.row + 1ULL;
  const std::uint64_t lcols = la.range.end.col - la.range.start.col + 1ULL;
  const std::uint64_t rrows = ra.range.end.row - ra.range.start.row + 1ULL;
  const std::uint64_t rcols = ra.range.end.col - ra.range.start.col + 1ULL;
  // The lookup range must be a single line of at least two cells, and the return range must have
  // the same length in that direction. A single cell fits neither case and goes to the ordinary
  // function.
  const bool vertical = lcols == 1 && lrows >= 2 && rrows == lrows;
  const bool horizontal = !vertical && lrows == 1 && lcols >= 2 && rcols == lcols;
  if ((!vertical && !horizontal) || key.is_array()) return builtin_pre(e, "XLOOKUP", a, pre);

  std::vector<cellwright_functions::Arg> args;
  args.push_back({key, false});
  args.push_back({e.area_value(la), true});
  // XMATCH takes its options by position, so when a search mode is given a match mode must fill
  // the place before it, 0 if none was written.
  if (n >= 6 && !is_missing(a[5])) {
    args.push_back({is_missing(a[4]) ? Value::number(0) : e.value(a[4]), false});
    args.push_back({e.value(a[5]), false});
  } else if (n >= 5 && !is_missing(a[4])) {
    args.push_back({e.value(a[4]), false});
  }
  const Value answer = registry_call(e, *xmatch, std::move(args));
  if (answer.is_number()) {
    // The position counts from one. Looking in B2:B10 with D2:E10 to return, an answer of 3 gives
    // k = 2 and row index 1 + 2 = 3, which is D4:E4.
    const double pos = std::trunc(answer.as_number());
    if (!(pos >= 1)) return Ev(CellError::Value);
    const std::uint64_t k = static_cast<std::uint64_t>(pos) - 1;
    if (vertical) {
      if (k >= rrows) return Ev(CellError::Value);
      const std::uint32_t r = ra.range.start.row + static_cast<std::uint32_t>(k);
      return Ev::ref(SheetArea{ra.sheet, RangeRef(CellRef(r, ra.range.start.col), CellRef(r, ra.range.end.col))});
    }
    if (k >= rcols) return Ev(CellError::Value);
    const std::uint32_t c = ra.range.start.col + static_cast<std::uint32_t>(k);
    return Ev::ref(SheetArea{ra.sheet, RangeRef(CellRef(ra.range.start.row, c), CellRef(ra.range.end.row, c))});
  }
  if (answer.is_error()) {
    // The fallback argument is evaluated only when nothing was found; other errors from XMATCH are
    // returned as they are.
    if (answer.as_error() == CellError::NA && n >= 4 && !is_missing(a[3])) return e.eval(a[3]);
    return Ev(answer);
  }
  return Ev(CellError::Value);
}

// When function_by_name recognises the argument at fn_pos, it is replaced by the function's name
// as text before builtin runs; otherwise the arguments go on unchanged.
CW_NOINLINE Ev EvalAccess::form_groupby(Evaluator& e, std::string_view name, Evaluator::Args a,
                                        std::size_t fn_pos) {
  if (fn_pos < a.size()) {
    if (auto fn = e.function_by_name(a[fn_pos])) {
      // The change is made in a copy, so the formula's own expressions stay as they were. The copy
      // must live until builtin returns.
      std::vector<Expr> copy(a.begin(), a.end());
      copy[fn_pos] = Expr::make_text(*fn);
      return e.builtin(name, copy);
    }
  }
  return e.builtin(name, a);
}

// The row and column modes are read before the range is evaluated, so an error in a mode is the
// result even if the range has one too. Index 1 of each variant is the error.
CW_NOINLINE Ev EvalAccess::form_trimrange(Evaluator& e, Evaluator::Args a) {
  auto rows = trimrange::trim_mode(e, a, 1);
  if (rows.index() == 1) return Ev(std::get<1>(rows));
  auto cols = trimrange::trim_mode(e, a, 2);
  if (cols.index() == 1) return Ev(std::get<1>(cols));
  Ev range = e.eval(a[0]);
  const auto [top, bottom] = std::get<0>(rows);
  const auto [left, right] = std::get<0>(cols);
  auto r = trimrange::trim_ev(e, range, top, bottom, left, right);
  if (r.index() == 1) return Ev(std::get<1>(r));
  return std::get<0>(std::move(r));
}

}  // namespace cellwright_calc::eval
