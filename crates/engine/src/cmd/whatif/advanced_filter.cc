// The advanced filter: a list filtered by a criteria range on a sheet (rows OR'ed, cells of a
// row AND'ed, formula cells computed per list row), in place by hiding rows or by copying.
#include <algorithm>
#include <cmath>
#include <set>

#include "plv_base/ascii.h"
#include "cellwright_calc/recalc.h"
#include "cellwright_core/compare.h"
#include "cellwright_core/parse.h"
#include "cellwright_engine/display.h"
#include "cellwright_engine/selection.h"
#include "cellwright_formula/adjust.h"
#include "cmd/edit/edit.h"
#include "cmd/frame.h"
#include "cmd/whatif/whatif.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::whatif {

namespace {

// Prefixes this command's error results; the same id goes to the range readers so that their
// messages name the filter too.
constexpr std::string_view kFilter = "data.advancedFilter";
constexpr std::uint64_t kMaxList = 50000000;
// Computed criteria cost one formula evaluation per data row and condition: a list of a
// million rows under a hundred formula criteria is the most this waits for.
constexpr std::uint64_t kMaxComputed = 100000000;

// Folds text to its comparison key and encodes that back to UTF-8. Headings, patterns and the
// duplicate check compare the folded strings, so both sides of a comparison must pass through
// here.
std::string lower(std::string_view s) {
  return plv_base::utf8::encode_all(cellwright_core::value::text_key(s));
}

// Works on the displayed text, so a heading that holds a number is matched as the sheet shows it.
// Outer spaces go before folding; an empty result means the column has no usable label.
std::string heading(const Workbook& wb, const Sheet& s, std::uint32_t row, std::uint32_t col) {
  return lower(plv_base::ascii::trim_c_space(display::cell_text(wb, s, row, col)));
}

// One criteria cell that holds a value or a formula. If `expr` is set it is evaluated for the list
// row under test; otherwise `value` is tested against the list column `field`. The choice rests on
// `expr` alone.
struct Condition {
  std::size_t field = 0;  // list column, for a field condition
  Value value;
  cellwright_model::cell::ExprHandle expr;  // set for a computed condition
  // Position of the criteria cell itself, from which a computed expression is evaluated.
  std::uint32_t row = 0, col = 0;
};

// Typed criteria need a cell of the same type: a criterion of TRUE does not accept the text
// "TRUE". Text goes on to `text_criterion`, which knows operators and wildcards. An empty value,
// such as an empty formula result, sets no condition.
bool field_holds(const Value& crit, const Value& v, const std::string& shown) {
  if (crit.is_empty()) return true;
  if (crit.is_number()) {
    const double L = crit.as_number();
    // The tolerance grows with the criterion: 2000 accepts a difference of up to 2e-9. Below size
    // 1 it stays at 1e-12, so a criterion of 0 still has some slack.
    return v.is_number() && std::fabs(v.as_number() - L) <= std::max(std::fabs(L), 1.0) * 1e-12;
  }
  if (crit.is_bool()) return v.is_bool() && v.as_bool() == crit.as_bool();
  if (crit.is_error()) return v.is_error() && v.as_error() == crit.as_error();
  if (crit.is_text()) return text_criterion(crit.as_text(), shown, v);
  return false;
}

}  // namespace

// Splits the criterion into an optional operator and an operand, then compares by number or by
// text depending on whether the operand parses as a number. `shown` is the cell's displayed text
// and `v` its value; text tests use the former, numeric tests the latter.
bool text_criterion(std::string_view t, std::string_view shown, const Value& v) {
  static constexpr std::string_view kOps[] = {"<>", ">=", "<=", "=", ">", "<"};
  std::string_view op;
  // The first prefix that fits wins, so the two-character operators must come before the single
  // ones. With "<" first, "<=5" would be read as "<" with the operand "=5".
  for (const std::string_view o : kOps) {
    if (t.substr(0, o.size()) == o) {
      op = o;
      break;
    }
  }
  const std::string_view r = t.substr(op.size());
  // Without an operand, "=" asks for blank cells and "<>" for filled ones; a cell that displays
  // nothing counts as blank. The other operators, or none, accept the cell.
  if (r.empty()) {
    if (op == "=") return shown.empty() || v.is_empty();
    if (op == "<>") return !shown.empty() && !v.is_empty();
    return true;
  }
  const auto n =
      cellwright_core::parse::parse_number_text_in(r, cellwright_core::date::DateSystem::D1900);
  // Stays unset when cell and operand are of different kinds, for example the text "abc" against
  // ">=10", or when a cell is empty. The four ordering operators then fail.
  std::optional<std::weak_ordering> c;
  if (v.is_number()) {
    if (n)
      c = cellwright_core::value::compare_numbers(v.as_number(), *n) == 0
              ? std::weak_ordering::equivalent
              : (v.as_number() < *n ? std::weak_ordering::less : std::weak_ordering::greater);
  } else if (!v.is_empty() && !n) {
    c = cellwright_core::value::compare_text(shown, r);
  }
  const auto equal_text = [&] {
    const std::string d = lower(shown), p = lower(r);
    // Wildcards are looked for in the raw operand. Unlike the plain criterion at the end, this has
    // to match the whole text: "=ab" rejects "abacus", while "=ab*" accepts it.
    if (r.find_first_of("*?") != std::string_view::npos) return edit::wildcard(d, p);
    return d == p;
  };
  if (op == "<") return c && *c < 0;
  if (op == ">") return c && *c > 0;
  if (op == "<=") return c && *c <= 0;
  if (op == ">=") return c && *c >= 0;
  if (op == "=") return n ? (c && *c == 0) : equal_text();
  // An unset comparison counts as different, so "<>5" keeps text cells and empty cells.
  if (op == "<>") return n ? !(c && *c == 0) : !equal_text();
  if (v.is_number() && n)
    return std::fabs(v.as_number() - *n) <= std::max(1.0, std::fabs(*n)) * 1e-12;
  if (v.is_empty()) return false;
  // Without an operator the operand is a prefix: "ab" accepts "Abacus". A numeric operand also
  // gets here when the cell is not a number, so "10" accepts the text "100" although it rejects
  // the number 100.
  return edit::wildcard(lower(shown), lower(r) + "*");
}

// Resolves the list and the criteria, turns the criteria cells into conditions, and sorts the data
// rows into `kept` and `dropped`. Only then does it change the workbook, in one transaction:
// hiding rows, or writing to `copyTo` when that is given as a string. Errors found while reading
// the parameters therefore leave the sheets untouched.
Result advanced_filter(Session& session, const Json& params) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  std::size_t list_sheet = wb.active_sheet;
  RangeRef list;
  if (const Json* r = member(params, "range"); r != nullptr && r->is_string()) {
    auto got = parse_range(wb, r->get_ref<const std::string&>(), kFilter);
    if (failed(got)) return err(got);
    std::tie(list_sheet, list) = std::get<std::pair<std::size_t, RangeRef>>(got);
  } else {
    const auto* s = wb.sheet(list_sheet);
    if (s == nullptr) return EngineError::no_workbook();
    // Without a `range` string the list is the region around the active cell of the active sheet.
    list = selection::current_region(*s, doc->selection.active.row, doc->selection.active.col);
  }
  auto crit = range_arg(session, params, "criteria", kFilter);
  if (failed(crit)) return err(crit);
  const std::size_t crit_sheet = std::get<std::pair<std::size_t, RangeRef>>(crit).first;
  const RangeRef crit_range = std::get<std::pair<std::size_t, RangeRef>>(crit).second;
  // The row count is widened first because a full sheet, 1048576 by 16384, has 2^34 cells and
  // overflows 32 bits.
  const std::uint64_t list_cells =
      std::uint64_t{list.end.row - list.start.row + 1} * (list.end.col - list.start.col + 1);
  if (list_cells > kMaxList) return bad(kFilter, std::string("the list range is too large"));
  if (crit_range.end.row - crit_range.start.row + 1 > 10000 ||
      crit_range.end.col - crit_range.start.col + 1 > 1024)
    return bad(kFilter, std::string("the criteria range is too large"));
  const Sheet& ls = *wb.sheet(list_sheet);
  const Sheet& cs = *wb.sheet(crit_sheet);
  std::vector<std::string> fields;
  // Filled in column order, so an index here plus `list.start.col` is the sheet column.
  // `Condition::field` depends on that.
  for (std::uint32_t c = list.start.col; c <= list.end.col; ++c)
    fields.push_back(heading(wb, ls, list.start.row, c));

  std::vector<std::vector<Condition>> rows;
  std::uint64_t computed = 0;
  for (std::uint32_t r = crit_range.start.row + 1;
       r <= crit_range.end.row && r > crit_range.start.row; ++r) {
    std::vector<Condition> conds;
    for (std::uint32_t c = crit_range.start.col; c <= crit_range.end.col; ++c) {
      const auto* cell = cs.cells.get(r, c);
      const Value v = cs.value(r, c);
      const bool has_formula = cell != nullptr && static_cast<bool>(cell->formula);
      // A formula with an empty result still counts as a criterion, so both tests are needed.
      if (v.is_empty() && !has_formula) continue;
      const std::string h = heading(wb, cs, crit_range.start.row, c);
      // A blank label must not match a blank list heading, hence the explicit `end()`. If two list
      // columns share a heading, the first is used.
      const auto f = h.empty() ? fields.end() : std::find(fields.begin(), fields.end(), h);
      Condition cond;
      cond.row = r;
      cond.col = c;
      // A known label takes precedence over the formula: under "Price", a formula cell supplies
      // its current value as an ordinary field criterion. Under a blank or unknown label a formula
      // is computed per row, while a constant there is an error.
      if (f != fields.end()) {
        cond.field = static_cast<std::size_t>(f - fields.begin());
        cond.value = v;
      } else if (has_formula) {
        cond.expr = cell->formula->expr_arc();
        ++computed;
      } else {
        return EngineError::failed("The criteria label `" + h +
                                   "` doesn't match a column of the list.");
      }
      conds.push_back(std::move(cond));
    }
    // A criteria row without conditions is kept as an empty set. It accepts every list row, so one
    // blank row inside the criteria range turns the filter off.
    rows.push_back(std::move(conds));
  }
  const std::uint64_t data_rows = list.end.row - list.start.row;
  // 200 formulas over 600000 data rows would be 120 million evaluations and are refused before any
  // is run.
  if (computed * data_rows > kMaxComputed)
    return bad(kFilter, std::string("the criteria range is too large"));

  const auto matches = [&](std::uint32_t row) {
    // A criteria range that is just its label row has no condition rows and keeps the whole list.
    if (rows.empty()) return true;
    for (const auto& conds : rows) {
      bool all = true;
      for (const Condition& cond : conds) {
        if (cond.expr) {
          // Computed criteria are written for the first data row. With the heading at row index 4,
          // list row 5 is evaluated unshifted and row 8 with relative references moved down by 3.
          const auto shifted = cellwright_formula::adjust::shift_relative(
              *cond.expr, static_cast<std::int64_t>(row) - (list.start.row + 1), 0);
          const Value got =
              cellwright_calc::recalc::evaluate_expr(wb, crit_sheet, cond.row, cond.col, shifted)
                  .scalar();
          const auto b = got.to_bool();
          // A result that cannot become a boolean counts as not matching.
          all = std::holds_alternative<bool>(b) && std::get<bool>(b);
        } else {
          const std::uint32_t col = list.start.col + static_cast<std::uint32_t>(cond.field);
          all = field_holds(cond.value, ls.value(row, col), display::cell_text(wb, ls, row, col));
        }
        if (!all) break;
      }
      if (all) return true;
    }
    return false;
  };
  const bool unique = [&] {
    const Json* u = member(params, "unique");
    return u != nullptr && u->is_boolean() && u->get<bool>();
  }();
  std::vector<std::uint32_t> kept;
  std::vector<std::uint32_t> dropped;
  std::set<std::vector<std::string>> seen;
  for (std::uint32_t row = list.start.row + 1; row <= list.end.row && row > list.start.row; ++row) {
    bool keep = matches(row);
    // Duplicates are judged among matching rows, by folded displayed text over all list columns.
    // The first one stays; later ones land in `dropped` and are hidden just like rows that fail
    // the criteria.
    if (keep && unique) {
      std::vector<std::string> texts;
      for (std::uint32_t c = list.start.col; c <= list.end.col; ++c)
        texts.push_back(lower(display::cell_text(wb, ls, row, c)));
      keep = seen.insert(std::move(texts)).second;
    }
    (keep ? kept : dropped).push_back(row);
  }

  const Json* copy_to = member(params, "copyTo");
  if (copy_to == nullptr || !copy_to->is_string()) {
    auto r = transact(session, [&](Ctx& ctx) -> Result {
      auto target = ctx.sheet_mut(list_sheet);
      if (failed(target)) return err(target);
      Sheet* s = std::get<Sheet*>(target);
      // Rows kept now may be hidden from an earlier filter, so they are shown again. An entry left
      // with nothing but defaults is erased to keep the row map sparse.
      for (const std::uint32_t row : kept) {
        const auto it = s->rows.find(row);
        if (it == s->rows.end()) continue;
        it->second.hidden = false;
        if (it->second == cellwright_model::features::LineInfo{}) s->rows.erase(it);
      }
      for (const std::uint32_t row : dropped) s->rows[row].hidden = true;
      // Hiding rows adds nothing to `ctx.changed`, so the recalculation is requested as a whole.
      ctx.full_recalc = true;
      return Json::object();
    });
    if (failed(r)) return r;
    return Json{{"matched", kept.size()}, {"hiddenRows", dropped.size()}};
  }
  auto dest = parse_range(wb, copy_to->get_ref<const std::string&>(), kFilter);
  if (failed(dest)) return err(dest);
  const std::size_t dest_sheet = std::get<std::pair<std::size_t, RangeRef>>(dest).first;
  const RangeRef dest_range = std::get<std::pair<std::size_t, RangeRef>>(dest).second;
  const CellRef top = dest_range.start;
  const std::uint32_t height = list.end.row - list.start.row, width = list.end.col - list.start.col;
  // The block has room for the heading and the entire list, not just the matches, and is clipped
  // at the sheet's edges. Clearing it removes leftovers of a longer earlier extract, and the
  // overlap test below covers the same area.
  const RangeRef block{top,
                       {std::min<std::uint32_t>(1048575, top.row + std::min(height, 1048575u)),
                        std::min<std::uint32_t>(16383, top.col + std::min(width, 16383u))}};
  const auto overlaps = [](const RangeRef& a, const RangeRef& b) {
    return a.start.row <= b.end.row && b.start.row <= a.end.row && a.start.col <= b.end.col &&
           b.start.col <= a.end.col;
  };
  if (dest_sheet == list_sheet && overlaps(block, list))
    return EngineError::failed("The extract range can't overlap the list range.");
  // The heading row leads, so the extract carries its own labels.
  std::vector<std::uint32_t> source_rows{list.start.row};
  source_rows.insert(source_rows.end(), kept.begin(), kept.end());
  auto r = transact(session, [&](Ctx& ctx) -> Result {
    auto target = ctx.sheet_mut(dest_sheet);
    if (failed(target)) return err(target);
    Sheet* s = std::get<Sheet*>(target);
    for (auto& [at, cell] : s->take_cells(block))
      ctx.changed.push_back(Changed{dest_sheet, at.row, at.col});
    for (std::size_t k = 0; k < source_rows.size(); ++k) {
      const std::uint64_t row = top.row + k;
      if (row > 1048575) break;
      for (std::uint32_t c = 0; c <= width; ++c) {
        const std::uint64_t col = top.col + c;
        if (col > 16383) break;
        const std::uint32_t sr = source_rows[k], sc = list.start.col + c;
        const Value v = ls.value(sr, sc);
        const auto style = ls.style_id(sr, sc);
        if (v.is_empty() && style == 0) continue;
        // Value and style are copied without the formula, so the extract does not follow later
        // changes in the list.
        s->set_cell(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col),
                    cellwright_model::cell::Cell(v, {}, style));
        ctx.changed.push_back(
            Changed{dest_sheet, static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)});
      }
    }
    return Json::object();
  });
  if (failed(r)) return r;
  // Reports the heading plus the matches, not the larger cleared block: with `top` at row index 4
  // and 3 matches, the last row index is 7.
  const RangeRef written{
      top,
      {std::min<std::uint32_t>(1048575, top.row + static_cast<std::uint32_t>(kept.size())),
       std::min<std::uint32_t>(16383, top.col + width)}};
  return Json{{"matched", kept.size()}, {"range", written.a1()}};
}

}  // namespace cellwright_engine::cmd::whatif
