// The Answer report (objective, variables and constraints before and after) and the Limits
// report (how far each variable moves alone while the constraints hold), each built as a list
// of cells on trial copies and then added as new sheets in one undo step.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "cellwright_core/number_text.h"
#include "cellwright_core/parse.h"
#include "cmd/frame.h"
#include "cmd/solver/reports.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::solver {

namespace {

using cellwright_core::value::CellError;

constexpr std::string_view kReportId = "data.solverReport";

const char* kind_word(ReportKind k) { return k == ReportKind::Answer ? "Answer" : "Limits"; }

// NaN stands for "no value" throughout the reports, and this is where it becomes visible: a NaN or
// infinite number is written as an error cell, so a missing result never looks like a real number.
Value num(double x) { return std::isfinite(x) ? Value::number(x) : Value::error(CellError::Value); }

// Puts `x` into the variable cells of the trial copy and reads `outputs` back as numbers. The
// result has exactly one entry per requested output, in the same order, and callers index into it
// on that basis.
std::vector<double> trial_run(whatif::Trial& trial, const Model& m, const std::vector<double>& x,
                              const std::vector<CellRef>& outputs) {
  std::vector<whatif::Change> changes;
  // The shorter of the two lists ends the loop, so a variable without a value in `x` gets no
  // change.
  for (std::size_t i = 0; i < m.variables.size() && i < x.size(); ++i)
    changes.push_back(whatif::Change{m.sheet, m.variables[i], variable_value(x[i])});
  std::vector<whatif::Output> outs;
  for (const CellRef& c : outputs) outs.push_back(whatif::Output{m.sheet, c});
  const auto got = trial.run(changes, outs);
  std::vector<double> out;
  // Outputs the trial did not return are filled with NaN, which keeps the positions of the others
  // intact.
  for (std::size_t i = 0; i < outputs.size(); ++i)
    out.push_back(i < got.size() ? solver_number(got[i]) : kNaN);
  return out;
}

Value text(std::string s) { return Value::text(std::move(s)); }

// Runs the trial twice: with the original values for the objective alone, then with the final
// values for the objective and all constraint cells at once. The rows are laid out from top to
// bottom, each table giving the row where the next section starts.
ReportCells answer_report(const Workbook& wb, whatif::Trial& trial, const ReportInput& in) {
  const Model& m = in.model;
  const auto& sheet = *wb.sheet(m.sheet);
  const double before = trial_run(trial, m, in.original, {m.objective}).front();
  // The second run reads one flat list: the objective at index 0, then for each constraint its
  // left cells followed by its right cells, if it has any. For A1:A2 <= B1:B2 and then C1 >= 5 the
  // order is objective, A1, A2, B1, B2, C1. The constraint loop further down walks the list in
  // this same order, so both must change together.
  std::vector<CellRef> outputs{m.objective};
  for (const Constraint& c : m.constraints) {
    outputs.insert(outputs.end(), c.lhs.begin(), c.lhs.end());
    if (const auto* cells = std::get_if<std::vector<CellRef>>(&c.rhs))
      outputs.insert(outputs.end(), cells->begin(), cells->end());
  }
  const std::vector<double> after = trial_run(trial, m, in.values, outputs);

  ReportCells cells;
  title(cells, ReportKind::Answer, sheet.name);
  cells.push_back({text("Result: " + in.message), 3, 0, false});
  const char* engine = m.method == Method::Simplex ? "Simplex LP"
                       : m.method == Method::Grg   ? "GRG Nonlinear"
                                                   : "Evolutionary";
  cells.push_back({text(std::string("Engine: ") + engine), 4, 0, false});
  const std::string goal = m.goal.kind == Goal::Max   ? "Max"
                           : m.goal.kind == Goal::Min ? "Min"
                                                      : "Value Of " + plain_number(m.goal.target);
  cells.push_back({text("Objective Cell (" + goal + ")"), 6, 0, true});
  const auto ref = [](CellRef c) { return abs_ref(c.row, c.col); };
  const auto name = [&](CellRef c) { return cell_name(sheet, c.row, c.col); };
  std::uint32_t row =
      table(cells, 7, {"Cell", "Name", "Original Value", "Final Value"},
            {{text(ref(m.objective)), text(name(m.objective)), num(before), num(after.front())}});
  cells.push_back({text("Variable Cells"), row, 0, true});
  std::vector<std::vector<Value>> vars;
  for (std::size_t i = 0; i < m.variables.size(); ++i) {
    const CellRef v = m.variables[i];
    // Being binary comes from the model's constraints, being whole from the built problem. Binary
    // is tested first when the label is chosen, so a variable that is both reads "Binary".
    bool binary = false;
    for (const Constraint& c : m.constraints) {
      if (c.rel == Rel::Bin && std::find(c.lhs.begin(), c.lhs.end(), v) != c.lhs.end())
        binary = true;
    }
    const bool whole = i < in.problem.integer.size() && in.problem.integer[i];
    vars.push_back({text(ref(v)), text(name(v)),
                    num(i < in.original.size() ? in.original[i] : kNaN),
                    num(i < in.values.size() ? in.values[i] : kNaN),
                    text(binary  ? "Binary"
                         : whole ? "Integer"
                                 : "Contin")});
  }
  row = table(cells, row + 1, {"Cell", "Name", "Original Value", "Final Value", "Integer"}, vars);
  cells.push_back({text("Constraints"), row, 0, true});
  std::vector<std::vector<Value>> rows;
  // Index 0 of `after` is the objective, so the constraint cells begin at 1. In the example above
  // the first constraint has its left cells at 1 and its right cells at 3, and the second starts
  // at 5.
  std::size_t at = 1;
  for (const Constraint& c : m.constraints) {
    const auto* rcells = std::get_if<std::vector<CellRef>>(&c.rhs);
    const std::size_t lhs_at = at;
    const std::size_t rhs_at = lhs_at + c.lhs.size();
    for (std::size_t i = 0; i < c.lhs.size(); ++i) {
      const CellRef left = c.lhs[i];
      const double L = lhs_at + i < after.size() ? after[lhs_at + i] : kNaN;
      std::string formula;
      std::string status = "Binding";
      double slack = 0;
      // Integer and binary constraints have no right side to compare with, so they keep the
      // defaults: "Binding" with a slack of 0.
      if (c.rel == Rel::Int || c.rel == Rel::Bin) {
        formula = ref(left) + (c.rel == Rel::Int ? "=Integer" : "=Binary");
      } else {
        double R = kNaN;
        std::string right;
        if (rcells != nullptr && !rcells->empty()) {
          // A single right-hand cell serves every left cell; a longer list is paired by position,
          // which relies on it having a cell for each one on the left.
          const std::size_t k = rcells->size() == 1 ? 0 : i;
          R = rhs_at + k < after.size() ? after[rhs_at + k] : kNaN;
          right = ref((*rcells)[k]);
        } else if (const double* x = std::get_if<double>(&c.rhs)) {
          R = *x;
          right = cellwright_core::value::number_to_text(*x);
        }
        formula = ref(left) + (c.rel == Rel::Le ? "<=" : c.rel == Rel::Eq ? "=" : ">=") + right;
        // An equality stays "Binding" with no slack. For the others the slack is the distance
        // between the two sides, whichever is larger.
        if (c.rel != Rel::Eq) {
          slack = std::fabs(L - R);
          // The tolerance grows with the right side. For R = 100 it is 0.000101, so L = 99.99995
          // counts as binding and its slack is shown as 0, while L = 99 is not binding with a
          // slack of 1.
          if (slack <= (std::fabs(R) + 1) * 0.000001) {
            slack = 0;
          } else {
            status = "Not Binding";
          }
        }
      }
      rows.push_back(
          {text(ref(left)), text(name(left)), num(L), text(formula), text(status), num(slack)});
    }
    // Steps over the right cells too. A constant right side added nothing to the list, so it moves
    // the index by nothing.
    at = rhs_at + (rcells != nullptr ? rcells->size() : 0);
  }
  table(cells, row + 1, {"Cell", "Name", "Cell Value", "Formula", "Status", "Slack"}, rows);
  return cells;
}

// Why the Limits report does not apply to the model, if it does not.
std::optional<EngineError> limits_refused(const ReportInput& in) {
  // One integer flag among the variables is enough to refuse.
  if (std::find(in.problem.integer.begin(), in.problem.integer.end(), true) !=
      in.problem.integer.end())
    return EngineError::failed(
        "The Limits report doesn't apply to models with integer or binary constraints.");
  if (in.model.method == Method::Evolutionary)
    return EngineError::failed("The Limits report is available for Simplex LP and GRG Nonlinear.");
  return std::nullopt;
}

// A stop raised meanwhile ends each search that is left as a spent budget does, so the report
// shows what was found until then.
ReportCells limits_report(const Workbook& wb, Evaluator& ev, const ReportInput& in,
                          const std::atomic<bool>* stop) {
  const Model& m = in.model;
  const auto& sheet = *wb.sheet(m.sheet);
  // A single evaluation is all that is needed for the objective at the final values. If it cannot
  // be had, the report shows an error cell in its place.
  ev.max_evaluations = 1;
  const auto at_values = ev.eval(in.values);
  const double objective = at_values ? at_values->objective : kNaN;
  const std::uint64_t n = m.variables.size();
  // Each variable needs two searches, so the budget is split into 2n shares, but none falls below
  // n + 3. With n = 4, a budget of 1000 gives 125 each; a budget of 20 would give 2, so each gets
  // 7 and the total may pass the budget. The inner maximum avoids dividing by zero when there are
  // no variables.
  const std::uint64_t share =
      std::max<std::uint64_t>(in.max_evaluations / std::max<std::uint64_t>(2 * n, 1), n + 3);

  std::vector<std::vector<Value>> rows;
  for (std::size_t i = 0; i < m.variables.size(); ++i) {
    // Lower and upper bounds both start as the final values, which pins every variable; only
    // variable i then gets its real bounds back. A value that is missing is pinned at 0.
    std::vector<double> lo = in.values, hi = in.values;
    lo.resize(n, 0);
    hi.resize(n, 0);
    lo[i] = in.problem.lo[i];
    hi[i] = in.problem.hi[i];
    std::vector<Value> limit_cells;
    // The order matters: Min fills the first two entries of `limit_cells` and Max the last two.
    // Each branch below must push exactly two cells, because the row is built from indexes 0 to 3.
    for (const Goal::Kind kind : {Goal::Min, Goal::Max}) {
      // The search now minimises or maximises variable i itself instead of the objective cell,
      // starting from the final values.
      ev.objective_variable = i;
      // The count starts again for each search; otherwise the first one would use up the shares of
      // those after it.
      ev.evaluations = 0;
      ev.max_evaluations = share;
      ev.stop = stop;
      const Outcome o = optimise(ev, m, Goal{kind, 0}, in.values, lo, hi, in.problem.integer, 0);
      // The limit's own objective is shown also after a stop.
      ev.stop = nullptr;
      // An unbounded result is reported only when the model did not turn out to be non-linear; a
      // non-linear one falls through to #N/A. Neither has a point to evaluate, so the objective
      // cell beside it stays empty.
      if (o.status == Outcome::Unbounded && !o.not_linear) {
        limit_cells.push_back(text("Unbounded"));
        limit_cells.push_back(Value());
      } else if (o.status != Outcome::Solved || o.not_linear) {
        limit_cells.push_back(Value::error(CellError::NA));
        limit_cells.push_back(Value());
      } else {
        limit_cells.push_back(num(i < o.x.size() ? o.x[i] : kNaN));
        // Back to the real objective cell, since the next evaluation must give the objective at
        // the limit and not the variable's own value.
        ev.objective_variable.reset();
        // The search may have spent its whole share, so the limit is raised to allow one more:
        // after 125 evaluations it becomes 126.
        ev.max_evaluations = ev.evaluations + 1;
        const auto e = ev.eval(o.x);
        limit_cells.push_back(num(e ? e->objective : kNaN));
      }
    }
    const CellRef v = m.variables[i];
    rows.push_back({text(abs_ref(v.row, v.col)), text(cell_name(sheet, v.row, v.col)),
                    num(i < in.values.size() ? in.values[i] : kNaN), limit_cells[0], limit_cells[1],
                    limit_cells[2], limit_cells[3]});
  }
  ReportCells cells;
  title(cells, ReportKind::Limits, sheet.name);
  table(cells, 3, {"Objective Cell", "Name", "Value"},
        {{text(abs_ref(m.objective.row, m.objective.col)),
          text(cell_name(sheet, m.objective.row, m.objective.col)), num(objective)}});
  table(cells, 6,
        {"Variable Cell", "Name", "Value", "Lower Limit", "Objective Result", "Upper Limit",
         "Objective Result"},
        rows);
  return cells;
}

}  // namespace

// Takes rows 0 and 1 of the sheet, counted from zero, so the content of a report has to start
// below them.
void title(ReportCells& cells, ReportKind kind, std::string_view sheet_name) {
  cells.push_back(
      {Value::text(std::string("Cellwright ") + kind_word(kind) + " Report"), 0, 0, true});
  cells.push_back({Value::text("Worksheet: " + std::string(sheet_name)), 1, 0, false});
}

// Writes the headers in `row` and the lines below it, from column 1 on, leaving column 0 to the
// section titles. Returns the row after one blank line: headers in row 7 with one line in row 8
// give 10.
std::uint32_t table(ReportCells& cells, std::uint32_t row, const std::vector<std::string>& headers,
                    const std::vector<std::vector<Value>>& rows) {
  for (std::size_t k = 0; k < headers.size(); ++k)
    cells.push_back({Value::text(headers[k]), row, static_cast<std::uint32_t>(k + 1), true});
  std::uint32_t r = row;
  for (const auto& line : rows) {
    ++r;
    for (std::size_t k = 0; k < line.size(); ++k)
      cells.push_back({line[k], r, static_cast<std::uint32_t>(k + 1), false});
  }
  return r + 2;
}

// There are three outcomes to tell apart: an error for a malformed list, an empty optional when
// `reports` is absent, and a list, which may itself be empty.
Or<std::optional<std::vector<ReportKind>>> report_kinds(std::string_view id, const Json& params) {
  const Json* list = member(params, "reports");
  if (list == nullptr) return std::optional<std::vector<ReportKind>>();
  if (!list->is_array())
    return bad(id, std::string("`reports` must be an array of answer and limits"));
  std::vector<ReportKind> kinds;
  for (const Json& e : *list) {
    std::optional<ReportKind> k;
    if (e.is_string()) {
      std::string t(plv_base::utf8::trim_white_space(e.get_ref<const std::string&>()));
      // The cast to unsigned char is needed because `tolower` is undefined for negative values,
      // which bytes of non-ASCII text can be.
      for (char& ch : t) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (t == "answer") k = ReportKind::Answer;
      if (t == "limits") k = ReportKind::Limits;
    }
    if (!k) return bad(id, "unknown report " + e.dump() + " (answer or limits)");
    // Repeats are dropped and the first mention sets the order: limits, answer, Limits gives
    // limits, answer.
    if (std::find(kinds.begin(), kinds.end(), *k) == kinds.end()) kinds.push_back(*k);
  }
  return std::optional<std::vector<ReportKind>>(std::move(kinds));
}

// Does the part that needs the open document: it makes the trial copies and keeps hold of the
// workbook they came from. The search can then run on the returned work alone, and `end_report`
// can tell whether the document has changed since.
std::shared_ptr<ReportWork> prepare_reports(const DocState& doc, std::vector<ReportKind> kinds,
                                            ReportInput input) {
  auto work = std::make_shared<ReportWork>();
  work->kinds = std::move(kinds);
  work->input = std::move(input);
  work->from = doc.workbook;
  for (const ReportKind k : work->kinds) {
    if (k == ReportKind::Answer) {
      work->answer.emplace(doc);
    } else {
      // The refusal is stored rather than returned. It covers the whole request, so an Answer
      // report asked for along with a refused Limits report is not made either.
      work->refused = limits_refused(work->input);
      if (!work->refused) work->limits.emplace(doc, work->input.model, work->input.problem, 1);
    }
  }
  return work;
}

// Fills `lists` with one entry per kind, in the order of `kinds`, without touching the session.
// When the work is refused or the model's sheet is gone it returns early, and `write_reports` then
// gives the error.
void work_reports(ReportWork& work, const std::atomic<bool>* stop) {
  if (work.refused || work.from->sheet(work.input.model.sheet) == nullptr) return;
  work.lists.clear();
  for (const ReportKind k : work.kinds) {
    if (k == ReportKind::Answer) {
      work.lists.push_back(answer_report(*work.from, *work.answer, work.input));
    } else {
      work.lists.push_back(limits_report(*work.from, *work.limits, work.input, stop));
    }
  }
}

Or<std::vector<std::string>> write_reports(Session& session, const std::vector<ReportKind>& kinds,
                                           const ReportInput& input) {
  if (kinds.empty()) return std::vector<std::string>();
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  auto work = prepare_reports(*doc, kinds, input);
  work_reports(*work, nullptr);
  return write_reports(session, *work);
}

Or<std::vector<std::string>> write_reports(Session& session, const ReportWork& work) {
  const std::vector<ReportKind>& kinds = work.kinds;
  const ReportInput& input = work.input;
  if (kinds.empty()) return std::vector<std::string>();
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  if (wb.protected_structure)
    return EngineError::failed("The workbook is protected and cannot be changed.");
  if (wb.sheet(input.model.sheet) == nullptr) return EngineError::no_workbook();
  if (work.refused) return *work.refused;
  const std::vector<ReportCells>& lists = work.lists;
  // Lists, kinds and names are matched by index from here on, so work that has not been searched
  // yet stops here.
  if (lists.size() != kinds.size()) return EngineError::no_workbook();
  std::vector<std::string> names;
  for (const ReportKind k : kinds) {
    std::optional<std::string> free;
    for (int n = 1; n <= 10000 && !free; ++n) {
      std::string candidate = std::string(kind_word(k)) + " Report " + std::to_string(n);
      // A name must be free both in the workbook and among those chosen in this call, ignoring
      // ASCII case. If "answer report 1" exists, the new sheet becomes "Answer Report 2".
      const bool taken =
          std::any_of(wb.sheets.begin(), wb.sheets.end(),
                      [&](const auto& s) { return plv_base::ascii::iequal(s->name, candidate); }) ||
          std::any_of(names.begin(), names.end(),
                      [&](const std::string& s) { return plv_base::ascii::iequal(s, candidate); });
      if (!taken) free = std::move(candidate);
    }
    if (!free) return EngineError::failed("Too many report sheets.");
    names.push_back(std::move(*free));
  }
  // The reports go directly in front of the model's sheet. With sheets A, Model, C and two
  // reports, pos is 1 and the result is A, first report, second report, Model, C.
  const std::size_t pos = input.model.sheet;
  auto r = commit(*doc, [&](Ctx& ctx) -> Result {
    auto& w = ctx.workbook;
    const auto bold =
        w.styles.derive(0, [](cellwright_model::style::Style& s) { s.font.bold = true; });
    for (std::size_t k = 0; k < lists.size(); ++k) {
      auto sheet = std::make_shared<Sheet>(names[k]);
      for (const ReportCell& c : lists[k])
        sheet->set_cell(c.row, c.col, cellwright_model::cell::Cell(c.value, {}, c.bold ? bold : 0));
      // Column 0 holds just the titles and can be narrow. Tables start at column 1, and the
      // widest, the Limits table, reaches column 7.
      sheet->cols[0].size = 14;
      sheet->cols[1].size = 110;
      sheet->cols[2].size = 140;
      for (std::uint32_t col = 3; col <= 7; ++col) sheet->cols[col].size = 120;
      w.sheets.insert(w.sheets.begin() + static_cast<std::ptrdiff_t>(pos + k), std::move(sheet));
    }
    // Names refer to their sheet by index, so those scoped to the model's sheet or a later one
    // move along with it: with pos 1 and two reports, scope 1 becomes 3. Without this they would
    // belong to a report sheet.
    for (auto& n : w.names) {
      if (n.scope && *n.scope >= pos) *n.scope += lists.size();
    }
    // Keeps the same sheet active as before the insertion.
    if (w.active_sheet >= pos) w.active_sheet += lists.size();
    return Json::object();
  });
  if (failed(r)) return err(r);
  // The selections are kept by sheet position outside the workbook, so they get matching entries
  // once the commit has succeeded. The minimum keeps the insertion point valid when the list is
  // shorter than the sheets.
  auto& sel = doc->sheet_selections;
  for (std::size_t k = 0; k < lists.size(); ++k) {
    sel.insert(sel.begin() + static_cast<std::ptrdiff_t>(std::min(sel.size(), pos + k)),
               Selection::at(0, 0));
  }
  return names;
}

namespace {

// The run made ready, or the command's whole answer when it is refused.
std::variant<std::unique_ptr<ReportRun>, Result> begin_report(Session& session,
                                                              const Json& params) {
  auto kinds = report_kinds(kReportId, params);
  if (failed(kinds)) return Result(err(kinds));
  const auto& wanted = std::get<std::optional<std::vector<ReportKind>>>(kinds);
  if (!wanted) return Result(bad(kReportId, std::string("missing `reports` (answer, limits)")));
  if (wanted->empty())
    return Result(bad(kReportId, std::string("`reports` is empty (answer, limits)")));
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return Result(EngineError::no_workbook());
  Json model_json;
  if (const Json* given = member(params, "model"); given != nullptr && !given->is_null()) {
    if (!given->is_object())
      return Result(bad(kReportId, std::string("`model` must be data.solver params")));
    model_json = *given;
  } else {
    // Without a `model`, the model saved for the active sheet is the base and the request's own
    // keys replace those of the same name. With no saved model, the request alone has to describe
    // it.
    model_json = saved_model(*doc->workbook, doc->workbook->active_sheet).value_or(Json::object());
    for (const auto& [key, value] : params.items()) model_json[key] = value;
  }
  auto parsed = parse_model(session, model_json);
  if (failed(parsed)) return Result(err(parsed));
  ReportInput input;
  input.model = std::get<Model>(std::move(parsed));
  input.problem = build_problem(input.model);
  const auto* sheet = doc->workbook->sheet(input.model.sheet);
  if (sheet == nullptr) return Result(EngineError::no_workbook());
  std::vector<double> current;
  for (const CellRef& c : input.model.variables)
    current.push_back(solver_number(sheet->value(c.row, c.col)));
  // Replaces the numbers of the cells named in the map and leaves the rest. Dollar signs are
  // ignored: with variables B1 and B2 at 1 and 2, an entry "$B$2": 5 gives 1 and 5. A cell that is
  // not a variable is an error, not skipped.
  const auto overlay = [&](std::string_view key,
                           std::vector<double>& into) -> std::optional<EngineError> {
    const Json* map = member(params, key);
    if (map == nullptr) return std::nullopt;
    if (!map->is_object())
      return bad(kReportId, "`" + std::string(key) + "` must map cells to numbers");
    for (const auto& [k, v] : map->items()) {
      std::string bare;
      for (const char ch : k) {
        if (ch != '$') bare += ch;
      }
      const auto cell = CellRef::parse(bare);
      if (!cell) return bad(kReportId, "not a cell: `" + k + "`");
      const auto it = std::find(input.model.variables.begin(), input.model.variables.end(), *cell);
      if (it == input.model.variables.end())
        return bad(kReportId, "`" + k + "` is not a variable cell");
      if (!v.is_number() || !std::isfinite(v.get<double>()))
        return bad(kReportId, "`" + std::string(key) + "." + k + "` must be a number");
      into[static_cast<std::size_t>(it - input.model.variables.begin())] = v.get<double>();
    }
    return std::nullopt;
  };
  input.values = current;
  if (auto e = overlay("values", input.values)) return Result(*e);
  // An `original` that is present, even as an empty map, starts from the numbers now on the sheet.
  // When it is absent the final values are used, so before and after come out the same.
  if (member(params, "original") != nullptr) {
    input.original = current;
    if (auto e = overlay("original", input.original)) return Result(*e);
  } else {
    input.original = input.values;
  }
  input.max_evaluations = max_evaluations_of(model_json);
  if (const Json* msg = member(params, "message"); msg != nullptr && msg->is_string()) {
    // The first 500 characters, not bytes: a cut never splits a character.
    const std::string& t = msg->get_ref<const std::string&>();
    std::size_t chars = 0, end = 0;
    while (end < t.size() && chars < 500) {
      // Takes the first byte of a character and then its UTF-8 continuation bytes, those whose top
      // bits are 10. A two-byte letter therefore counts as one towards the 500.
      ++end;
      while (end < t.size() && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80) ++end;
      ++chars;
    }
    input.message = t.substr(0, end);
  }
  auto run = std::make_unique<ReportRun>();
  run->given = params;
  run->doc = doc->uid;
  // `input` is moved away here, so nothing may read it afterwards.
  run->work = prepare_reports(*doc, *wanted, std::move(input));
  return run;
}

Result end_report(Session& session, const ReportRun& run) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr || doc->uid != run.doc)
    return EngineError::failed("The workbook Solver worked on is no longer open.");
  // The same workbook object needs no comparison. If it was replaced, the reports are still added
  // as long as the cells are equal, since their numbers then still hold.
  if (doc->workbook != run.work->from && !same_cells(*doc->workbook, *run.work->from))
    return EngineError::failed(
        "The workbook changed while Solver was making its reports, so they were not added. "
        "Ask for them again.");
  auto names = write_reports(session, *run.work);
  if (failed(names)) return err(names);
  Json out = Json::object();
  out["sheets"] = std::get<std::vector<std::string>>(names);
  return out;
}

}  // namespace

// First of three steps, to be followed by `search_report` and then `finish_report` on the same
// run. This one and the last need the session.
std::unique_ptr<ReportRun> ready_report(Session& session, std::string_view params_json) {
  return ready_as<ReportRun>(session, kReportId, params_json, begin_report);
}

// Works on the run alone and passes on its stop flag, so raising that flag cuts the Limits
// searches short.
void search_report(ReportRun& run) { work_reports(*run.work, &run.stop); }

RunOutcome finish_report(Session& session, ReportRun& run) {
  return finish_with(session, kReportId, run.given, run.doc,
                     [&run](Session& s) { return end_report(s, run); });
}

// Goes through the same three steps in a single call, with the same checks at the start and the
// end.
Result report(Session& session, const Json& params) {
  return run_in_place<ReportRun>(session, params, begin_report, search_report, end_report);
}

}  // namespace cellwright_engine::cmd::solver
