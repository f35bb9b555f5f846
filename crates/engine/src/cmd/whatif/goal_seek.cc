// Goal seek and the trial copy on which it, and every other what-if substitution, evaluates.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cellwright_core/parse.h"
#include "cmd/frame.h"
#include "cmd/whatif/whatif.h"

namespace cellwright_engine::cmd::whatif {

namespace {

using cellwright_core::value::CellError;
using cellwright_model::workbook::CalcMode;

// Finds the input that brings one formula cell to a target number by evaluating private copies of
// the workbook again and again. The command handler checks its arguments and wraps one trial run
// into a function of x that returns the formula's result minus the goal; the search looks for that
// function's zero and knows nothing of workbooks. The document itself is written once, in a
// transaction after the search has ended. A trial keeps a snapshot of the workbook and of its
// recalculation state, and every run starts from that snapshot.
constexpr std::string_view kGoalSeek = "data.goalSeek";

bool holds_formula(const Workbook& wb, std::size_t sheet, CellRef at) {
  const auto* s = wb.sheet(sheet);
  if (s == nullptr) return false;
  const auto* c = s->cells.get(at.row, at.col);
  return c != nullptr && static_cast<bool>(c->formula);
}

// A change that replaces a formula or lands in a spilled area alters the recalculation
// state's graph, not only values.
bool changes_graph(const Workbook& wb, const Change& ch) {
  if (holds_formula(wb, ch.sheet, ch.cell)) return true;
  const auto* s = wb.sheet(ch.sheet);
  if (s == nullptr) return false;
  if (s->spill_values.count(ch.cell) != 0) return true;
  // A cell inside a spill range counts even when no spilled value is stored for it.
  for (const auto& [anchor, area] : s->spill_ranges) {
    if (area.contains(ch.cell)) return true;
  }
  return false;
}

}  // namespace

Trial::Trial(const DocState& doc) : workbook_(*doc.workbook), calc_(doc.calc) {
  // Outputs are read straight after a change, so a trial must recalculate whatever mode the
  // document uses. The mode is set on the snapshot, and the document keeps its own.
  workbook_.calc.mode = CalcMode::Automatic;
}

// Writes all changes into a fresh copy, recalculates once and reads the outputs in the order
// asked. For two changes to one cell the later wins. A change whose sheet index is out of range is
// skipped, and an output whose sheet is not found yields an empty value, so the result has one
// entry per output.
std::vector<Value> Trial::run(const std::vector<Change>& changes,
                              const std::vector<Output>& outputs) {
  Workbook copy = workbook_;
  std::vector<cellwright_calc::SheetCell> cells;
  bool structural = false;
  for (const auto& ch : changes) {
    if (ch.sheet >= copy.sheets.size()) continue;
    // Asked of the snapshot and not of `copy`, where an earlier change may already have
    // overwritten the formula the test looks for.
    structural = structural || changes_graph(workbook_, ch);
    copy.sheet_mut(ch.sheet)->set_value(ch.cell.row, ch.cell.col, ch.value);
    cells.push_back(cellwright_calc::SheetCell{ch.sheet, ch.cell});
  }
  if (!cells.empty()) {
    if (structural) {
      // The graph entry of a replaced formula would be lost for the runs after this one: give
      // this run a state of its own.
      cellwright_calc::recalc::Calc own = calc_;
      own.cells_changed(copy, cells);
    } else {
      // Only the scalar state moves on a value change; put it back so that every run sees the
      // state the trial began with.
      const auto random = calc_.random;
      auto circular = calc_.circular;
      const auto formulas = calc_.formula_count;
      calc_.cells_changed(copy, cells);
      calc_.random = random;
      calc_.circular = std::move(circular);
      calc_.formula_count = formulas;
    }
  }
  std::vector<Value> out;
  out.reserve(outputs.size());
  for (const auto& o : outputs) {
    const auto* s = copy.sheet(o.sheet);
    out.push_back(s != nullptr ? s->value(o.cell.row, o.cell.col) : Value());
  }
  return out;
}

Seek seek(const std::function<double(double)>& f, std::uint32_t limit, double start, double tol) {
  const double tolerance = std::isfinite(tol) && tol > 0 ? tol : 0.001;
  const std::uint32_t bound = std::min<std::uint32_t>(limit, 10000);
  const auto fin = [](double v) { return std::isfinite(v); };
  const double x0 = fin(start) ? start : 0;
  const double f0 = f(x0);
  if (fin(f0) && std::fabs(f0) <= tolerance) return Seek{x0, f0, 0, true};
  // The second point lies one percent away, so the step scales with x: 200 gives 202. Zero has no
  // scale and takes 0.01.
  const double x1 = x0 == 0 ? x0 + 0.01 : x0 + 0.01 * std::fabs(x0);
  const double f1 = f(x1);
  double best_x = x0;
  double best_f = f0;
  if (fin(f1) && (std::fabs(f1) < std::fabs(f0) || !fin(f0))) {
    best_x = x1;
    best_f = f1;
  }
  const auto finish = [&](std::uint32_t n) {
    return Seek{best_x, best_f, n, fin(best_f) && std::fabs(best_f) <= tolerance};
  };
  if (limit < 2) return finish(1);

  double a = x0, fa = f0, b = x1, fb = f1;
  std::uint32_t n = 1;
  bool bracket = false;
  double e1 = 0, v1 = 0, e2 = 0, v2 = 0;
  int slow = 0;
  for (;;) {
    if (fin(fb) && std::fabs(fb) <= tolerance) break;
    if (!bracket && fin(fa) && fin(fb) && ((fa < 0) != (fb < 0))) {
      bracket = true;
      e1 = a, v1 = fa, e2 = b, v2 = fb;
    }
    std::optional<double> secant;
    if (fin(fa) && fin(fb) && fa != fb) secant = b - fb * (b - a) / (fb - fa);
    double c = 0;
    if (bracket) {
      const double lo = std::min(e1, e2), hi = std::max(e1, e2);
      // The secant runs through the last two points, which need not be the ends of the bracket, so
      // it can land outside. In that case, or after two steps in a row that failed to halve the
      // bracket, the midpoint is taken.
      if (slow >= 2 || !secant || !(*secant > lo && *secant < hi)) {
        c = (e1 + e2) / 2;
      } else {
        c = *secant;
      }
    } else if (!fin(fb)) {
      // The newest point has no value, so step back halfway towards the one before it.
      c = (a + b) / 2;
    } else if (!secant) {
      // No slope can be computed here, so go on in the same direction by twice the last step.
      c = b + 2 * (b - a);
    } else {
      c = *secant;
      // Limits the jump a nearly flat slope can cause. After 0 and 0.01 the reach is 100 * 0.01 +
      // 1 = 2, so a secant pointing at 5 is cut to 2.01.
      const double reach = 100 * std::max(std::fabs(b - a), std::numeric_limits<double>::min()) + 1;
      if (std::fabs(c - b) > reach) c = c > b ? b + reach : b - reach;
    }
    if (!fin(c)) break;
    const double fc = f(c);
    if (fin(fc) && (!fin(best_f) || std::fabs(fc) < std::fabs(best_f))) {
      best_x = c;
      best_f = fc;
    }
    if (bracket) {
      const double width = std::fabs(e1 - e2);
      if (fin(fc)) {
        // The end with the same sign as the new point is replaced, which keeps the signs at the
        // two ends opposite.
        if ((fc < 0) == (v1 < 0)) {
          e1 = c, v1 = fc;
        } else {
          e2 = c, v2 = fc;
        }
      } else if (!(std::fabs(v2) > std::fabs(v1))) {
        e1 = c;  // the end keeps its old value: a point without one cannot move the signs
      } else {
        e2 = c;
      }
      const double now = std::fabs(e1 - e2);
      slow = now <= width / 2 ? 0 : slow + 1;
      // The bracket has shrunk to rounding size, as happens when the function jumps across zero
      // without coming near it. The count is raised here because the break skips the one below.
      if (now <= (std::max(std::fabs(e1), std::fabs(e2)) + 1) * 2.220446049250313e-16) {
        ++n;
        break;
      }
    }
    ++n;
    a = b, fa = fb;
    b = c, fb = fc;
    if (n >= bound) break;
  }
  return finish(n);
}

Result goal_seek(Session& session, const Json& params) {
  auto set = cell_arg(session, params, "set", kGoalSeek);
  if (failed(set)) return err(set);
  auto changing = cell_arg(session, params, "changing", kGoalSeek);
  if (failed(changing)) return err(changing);
  std::optional<double> target;
  if (const Json* to = member(params, "to")) {
    if (to->is_number()) {
      target = to->get<double>();
    } else if (to->is_string()) {
      target = cellwright_core::parse::parse_number_text_in(
          to->get_ref<const std::string&>(), cellwright_core::date::DateSystem::D1900);
    }
  }
  if (!target || !std::isfinite(*target))
    return bad(kGoalSeek, std::string("`to` must be a number"));
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const SheetCellArg s = std::get<SheetCellArg>(set);
  const SheetCellArg c = std::get<SheetCellArg>(changing);
  const Workbook& wb = *doc->workbook;
  if (!holds_formula(wb, s.sheet, s.cell))
    return EngineError::failed("Cell must contain a formula.");
  if (holds_formula(wb, c.sheet, c.cell)) return EngineError::failed("Cell must contain a value.");
  const Value now = wb.sheet(c.sheet)->value(c.cell.row, c.cell.col);
  // A changing cell that is blank or holds text starts the search at 0.
  const double start = now.is_number() ? now.as_number() : 0;

  Trial trial(*doc);
  const double goal = *target;
  const auto f = [&](double x) {
    // Adding this test for 0 turns negative zero into plain zero, here and in the value written
    // later.
    const Value tried =
        std::isfinite(x) ? Value::number(x == 0 ? 0.0 : x) : Value::error(CellError::Num);
    const Value got =
        trial.run({Change{c.sheet, c.cell, tried}}, {Output{s.sheet, s.cell}}).front();
    return got.is_number() ? got.as_number() - goal : std::numeric_limits<double>::quiet_NaN();
  };
  const Seek found = seek(f, wb.calc.max_iterations, start, wb.calc.max_change);

  // The best x is written even if the search did not converge; the reply says so in `converged`.
  const Value written = std::isfinite(found.x) ? Value::number(found.x == 0 ? 0.0 : found.x)
                                               : Value::error(CellError::Num);
  auto r = transact(session, [&](Ctx& ctx) -> Result {
    auto sheet = ctx.sheet_mut(c.sheet);
    if (failed(sheet)) return err(sheet);
    std::get<Sheet*>(sheet)->set_value(c.cell.row, c.cell.col, written);
    ctx.changed.push_back(Changed{c.sheet, c.cell.row, c.cell.col});
    return Json::object();
  });
  if (failed(r)) return r;
  // Read from the document after the transaction, so the reply shows what the cell now holds and
  // not a trial's value.
  const Value result =
      session.active_doc()->workbook->sheet(s.sheet)->value(s.cell.row, s.cell.col);
  Json out = Json::object();
  out["value"] = std::isfinite(found.x) ? Json(found.x == 0 ? 0.0 : found.x) : Json(nullptr);
  out["result"] = value_json(result);
  out["iterations"] = found.iterations;
  out["converged"] = found.converged;
  return out;
}

}  // namespace cellwright_engine::cmd::whatif
