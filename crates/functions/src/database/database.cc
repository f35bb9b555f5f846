/*
 * Works out the database functions, which pick the records of a table that meet a criteria range
 * and reduce one field of them to a single value. Every function goes through select(), which
 * checks the arguments, settles the field and collects the matching row numbers. The numeric
 * functions then hand the numbers of that field to a small lambda by way of field_numbers() and
 * over_numbers(), while the counting functions and DGET read the chosen cells themselves. An error
 * met in choosing the records becomes the result. specs() ties each function name to its code.
 */
#include "cellwright_functions/database.h"

#include <cmath>

#include "cellwright_core/compare.h"
#include "cellwright_core/number_text.h"
#include "cellwright_core/parse.h"
#include "cellwright_functions/criteria.h"
#include "cellwright_functions/util.h"
#include "plv_base/ascii.h"
#include "plv_base/result.h"
#include "plv_base/utf8.h"

namespace cellwright_functions::database {
namespace {

using cellwright_core::value::Array;
using criteria::Criterion;
using util::finish;

// A position outside the array, or one for which get() gives null, reads as a default Value, so
// callers need no bounds checks of their own.
Value cell(const Array& a, std::size_t r, std::size_t c) {
  const Value* v = r < a.rows && c < a.cols ? a.get(r, c) : nullptr;
  return v ? *v : Value();
}

// One non-blank criteria cell. A column condition fills column and criterion; a computed one fills
// crit_row and crit_col and leaves criterion unset, so computed must be tested before criterion is
// dereferenced.
struct Condition {
  bool computed = false;
  std::size_t column = 0;      // database column (column condition)
  std::size_t crit_row = 0;    // criteria cell (computed condition)
  std::size_t crit_col = 0;
  std::optional<Criterion> criterion;
};

// A plain text criterion matches every text that begins with it.
Criterion compile(const Value& v, cellwright_core::date::DateSystem sys) {
  if (!v.is_text()) return Criterion::parse(v, sys);
  std::string_view t = v.as_text();
  // These texts already have a meaning of their own and are parsed as they stand: a comparison
  // such as ">5", a number or date text, a boolean, an error name, or a pattern that ends in a
  // star. Other text gains a star, so "Ann" becomes "Ann*" and also matches "Anna", while "=Ann"
  // is left alone.
  bool as_is =
      (!t.empty() && (t[0] == '=' || t[0] == '<' || t[0] == '>')) ||
      cellwright_core::parse::parse_number_text_in(t, sys) ||
      plv_base::ascii::iequal(t, "TRUE") || plv_base::ascii::iequal(t, "FALSE") ||
      CellError::parse(t) || (!t.empty() && t.back() == '*');
  if (as_is) return Criterion::parse(v, sys);
  return Criterion::parse(Value::text(std::string(t) + "*"), sys);
}

std::optional<std::size_t> header_column(const Array& db, const Value& header) {
  if (header.is_text()) return find_column(db, header.as_text());
  if (header.is_number()) return find_column(db, cellwright_core::value::number_to_text(header.as_number()));
  // A header that is neither text nor a number names no column, and select() then takes the cells
  // below it as computed conditions.
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> find_column(const Array& db, std::string_view name) {
  std::string_view want = plv_base::utf8::trim_white_space(name);
  // The scan runs from the left, so of two columns with the same header the first one is used.
  for (std::size_t c = 0; c < db.cols; ++c) {
    Value h = cell(db, 0, c);
    if (h.is_text()) {
      if (cellwright_core::value::compare_text(plv_base::utf8::trim_white_space(h.as_text()),
                                               want) == 0)
        return c;
    } else if (h.is_number()) {
      if (cellwright_core::value::number_to_text(h.as_number()) == want) return c;
    }
  }
  return std::nullopt;
}

plv_base::Result<Selection, CellError> select(Args args, Ctx& ctx) {
  // Errors in the database and the criteria are passed on before the field is looked at, so they
  // win over an error in the field.
  if (args[0].value.is_error()) return args[0].value.as_error();
  if (args[2].value.is_error()) return args[2].value.as_error();
  Selection sel;
  // The selection holds on to the table because its records are row numbers into that same array.
  sel.table = util::as_array(args[0].value);
  auto crit = util::as_array(args[2].value);
  const Array& db = *sel.table;
  // A database of its header row alone holds no records to choose from:
  // #VALUE! in Excel, whatever the function.
  if (db.rows < 2) return CellError::Value;

  const Arg& f = args[1];
  // An omitted field leaves sel.field unset, which DCOUNT and DCOUNTA take as a wish to count
  // records and the other functions answer with #VALUE!.
  if (!(f.value.is_empty() && !f.from_ref)) {
    Value v = f.value.scalar();
    if (v.is_number()) {
      // The column number counts from 1 and loses its fraction: 2.9 becomes 2 and selects index 1,
      // while 0.5 becomes 0 and is refused.
      double n = std::trunc(v.as_number());
      // Written as a negated range test so that NaN fails too; the cast below needs a value
      // already known to be in range.
      if (!(n >= 1 && n <= static_cast<double>(db.cols))) return CellError::Value;
      sel.field = static_cast<std::size_t>(n) - 1;
    } else if (v.is_text()) {
      sel.field = find_column(db, v.as_text());
      if (!sel.field) return CellError::Value;
    } else if (v.is_bool()) {
      return CellError::Value;
    } else if (v.is_error()) {
      return v.as_error();
    }
  }

  // The outer list is joined by OR and each inner list by AND: a record matches when all the
  // conditions of at least one criteria row hold.
  std::vector<std::vector<Condition>> rows;
  if (crit->rows >= 2) {
    for (std::size_t r = 1; r < crit->rows; ++r) {
      std::vector<Condition> row;
      for (std::size_t c = 0; c < crit->cols; ++c) {
        Value v = cell(*crit, r, c);
        // Blank cells set no condition. A criteria row that is blank throughout still adds an
        // empty list, which every record passes.
        if (v.is_empty()) continue;
        Condition cond;
        if (auto col = header_column(db, cell(*crit, 0, c))) {
          cond.column = *col;
          cond.criterion = compile(v, ctx.date_system());
        } else {
          cond.computed = true;
          cond.crit_row = r;
          cond.crit_col = c;
        }
        row.push_back(std::move(cond));
      }
      rows.push_back(std::move(row));
    }
  }
  for (std::size_t rec = 1; rec < db.rows; ++rec) {
    // Criteria with nothing below their header row give no rows, and then all records match.
    bool match = rows.empty();
    for (const auto& row : rows) {
      bool pass = true;
      for (const auto& cond : row) {
        if (cond.computed) {
          // The context evaluates the criteria cell for this record; no answer counts as a failed
          // condition.
          auto answer = ctx.computed_criterion(cond.crit_row, cond.crit_col, db, rec);
          pass = answer.value_or(false);
        } else {
          pass = cond.criterion->matches(cell(db, rec, cond.column));
        }
        if (!pass) break;
      }
      if (pass) {
        match = true;
        break;
      }
    }
    if (match) sel.records.push_back(rec);
  }
  return sel;
}

// Keeps the number cells of the chosen field in record order. Blanks, text and other kinds of
// value add nothing, so the list can be empty and each caller decides what that means.
plv_base::Result<std::vector<double>, CellError> field_numbers(Args args, Ctx& ctx) {
  auto s = select(args, ctx);
  if (auto* e = std::get_if<CellError>(&s)) return *e;
  const auto& sel = std::get<Selection>(s);
  if (!sel.field) return CellError::Value;
  std::vector<double> out;
  for (auto r : sel.records) {
    Value v = cell(*sel.table, r, *sel.field);
    if (v.is_number()) out.push_back(v.as_number());
  }
  return out;
}

plv_base::Result<double, CellError> variance(const std::vector<double>& xs, bool sample) {
  std::size_t n = xs.size();
  // A sample needs two numbers because its divisor is n - 1; a population needs one.
  if (n < (sample ? 2u : 1u)) return CellError::Div0;
  double sum = 0;
  for (double x : xs) sum += x;
  double mean = sum / static_cast<double>(n);
  double sq = 0;
  // For 2, 4 and 6 the mean is 4 and the squares add up to 8, giving 8 / 2 = 4 for a sample and 8
  // / 3 for a population.
  for (double x : xs) sq += (x - mean) * (x - mean);
  return sq / static_cast<double>(sample ? n - 1 : n);
}

namespace {

template <typename F>
Value over_numbers(Args a, Ctx& ctx, F&& f) {
  auto r = field_numbers(a, ctx);
  if (auto* e = std::get_if<CellError>(&r)) return finish(*e);
  return finish(f(std::get<std::vector<double>>(r)));
}

Value num_or(const plv_base::Result<double, CellError>& r) {
  if (auto* e = std::get_if<CellError>(&r)) return Value(*e);
  return Value::number(std::get<double>(r));
}

Value dsum(Args a, Ctx& c) {
  return over_numbers(a, c, [](const std::vector<double>& xs) {
    double s = 0;
    for (double x : xs) s += x;
    return Value::number(s);
  });
}
Value daverage(Args a, Ctx& c) {
  return over_numbers(a, c, [](const std::vector<double>& xs) {
    if (xs.empty()) return Value(CellError::Div0);
    double s = 0;
    for (double x : xs) s += x;
    return Value::number(s / static_cast<double>(xs.size()));
  });
}
Value dmax(Args a, Ctx& c) {
  return over_numbers(a, c, [](const std::vector<double>& xs) {
    if (xs.empty()) return Value::number(0);
    // Starting from the first number rather than 0 keeps the result right when all the numbers are
    // negative.
    double m = xs[0];
    for (double x : xs) m = std::max(m, x);
    return Value::number(m);
  });
}
Value dmin(Args a, Ctx& c) {
  return over_numbers(a, c, [](const std::vector<double>& xs) {
    if (xs.empty()) return Value::number(0);
    double m = xs[0];
    for (double x : xs) m = std::min(m, x);
    return Value::number(m);
  });
}
Value dproduct(Args a, Ctx& c) {
  return over_numbers(a, c, [](const std::vector<double>& xs) {
    // Without this test an empty list would give 1, the starting value of the product.
    if (xs.empty()) return Value::number(0);
    double p = 1;
    for (double x : xs) p *= x;
    return Value::number(p);
  });
}
Value dvar(Args a, Ctx& c) {
  return over_numbers(a, c, [](const std::vector<double>& xs) { return num_or(variance(xs, true)); });
}
Value dvarp(Args a, Ctx& c) {
  return over_numbers(a, c, [](const std::vector<double>& xs) { return num_or(variance(xs, false)); });
}
Value dstdev(Args a, Ctx& c) {
  return over_numbers(a, c, [](const std::vector<double>& xs) {
    auto v = variance(xs, true);
    // The root is taken just when there is a variance; #DIV/0! from too few numbers passes through
    // unchanged.
    return std::holds_alternative<CellError>(v) ? num_or(v) : Value::number(std::sqrt(std::get<double>(v)));
  });
}
Value dstdevp(Args a, Ctx& c) {
  return over_numbers(a, c, [](const std::vector<double>& xs) {
    auto v = variance(xs, false);
    return std::holds_alternative<CellError>(v) ? num_or(v) : Value::number(std::sqrt(std::get<double>(v)));
  });
}

template <typename Counts>
Value count_with(Args a, Ctx& ctx, Counts&& counts) {
  auto s = select(a, ctx);
  if (auto* e = std::get_if<CellError>(&s)) return finish(*e);
  const auto& sel = std::get<Selection>(s);
  // With no field given, the matching records themselves are counted, whatever their cells hold.
  if (!sel.field) return finish(Value::number(static_cast<double>(sel.records.size())));
  std::size_t n = 0;
  for (auto r : sel.records) n += counts(cell(*sel.table, r, *sel.field)) ? 1 : 0;
  return finish(Value::number(static_cast<double>(n)));
}
Value dcount(Args a, Ctx& c) {
  return count_with(a, c, [](const Value& v) { return v.is_number(); });
}
Value dcounta(Args a, Ctx& c) {
  // Anything but a blank counts here, including empty text, which DGET below skips.
  return count_with(a, c, [](const Value& v) { return !v.is_empty(); });
}

Value dget(Args a, Ctx& ctx) {
  auto s = select(a, ctx);
  if (auto* e = std::get_if<CellError>(&s)) return finish(*e);
  const auto& sel = std::get<Selection>(s);
  if (!sel.field) return finish(CellError::Value);
  std::optional<Value> found;
  for (auto r : sel.records) {
    Value v = cell(*sel.table, r, *sel.field);
    // Blank cells and empty text do not count as candidates, so several records may match as long
    // as one of them has a value in the field.
    if (v.is_empty() || (v.is_text() && v.as_text().empty())) continue;
    // A second value makes the answer ambiguous, even if it equals the first.
    if (found) return finish(CellError::Num);
    found = v;
  }
  if (!found) return finish(CellError::Value);
  return finish(*found);
}

FunctionSpec row(const char* name, const char* signature, const char* description, Func f) {
  FunctionSpec s;
  s.name = name;
  s.scalar = {0};
  s.signature = signature;
  s.description = description;
  // select() reads args[0] to args[2] without a size check and relies on exactly three arguments,
  // even where the signature shows the field as optional.
  s.min_args = 3;
  s.max_args = 3;
  s.func = f;
  s.category = Category::Database;
  return s;
}

}  // namespace

std::vector<FunctionSpec> specs() {
  return {
      row("DSUM", "DSUM(database, field, criteria)", "Adds the numbers in a field of the records that meet the criteria.", dsum),
      row("DAVERAGE", "DAVERAGE(database, field, criteria)", "Averages the numbers in a field of the records that meet the criteria.", daverage),
      row("DCOUNT", "DCOUNT(database, [field], criteria)", "Counts numeric cells in a field of the matching records (or the matching records).", dcount),
      row("DCOUNTA", "DCOUNTA(database, [field], criteria)", "Counts non-blank cells in a field of the matching records (or the matching records).", dcounta),
      row("DGET", "DGET(database, field, criteria)", "Returns the field value of the single record that meets the criteria.", dget),
      row("DMAX", "DMAX(database, field, criteria)", "Largest number in a field of the matching records.", dmax),
      row("DMIN", "DMIN(database, field, criteria)", "Smallest number in a field of the matching records.", dmin),
      row("DPRODUCT", "DPRODUCT(database, field, criteria)", "Multiplies the numbers in a field of the matching records.", dproduct),
      row("DSTDEV", "DSTDEV(database, field, criteria)", "Sample standard deviation of a field over the matching records.", dstdev),
      row("DSTDEVP", "DSTDEVP(database, field, criteria)", "Population standard deviation of a field over the matching records.", dstdevp),
      row("DVAR", "DVAR(database, field, criteria)", "Sample variance of a field over the matching records.", dvar),
      row("DVARP", "DVARP(database, field, criteria)", "Population variance of a field over the matching records.", dvarp),
  };
}

}  // namespace cellwright_functions::database
