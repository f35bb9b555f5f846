// The Solver run: reads the model and the run's options, evaluates on a trial copy, dispatches
// to the chosen method and commits the solution and the saved model in one undo step.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/frame.h"
#include "cmd/solver/reports.h"
#include "cmd/solver/solver.h"
#include "cmd/table.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::solver {

namespace {

using cellwright_core::value::CellError;

// Carries a Solver request through three phases that share one Run. begin turns the parameters
// into a Model, a Problem of bounds and general constraints, and an Evaluator; search runs the
// chosen method and stores its Outcome; end checks that the workbook still matches, writes the
// solution and builds the answer. run does the three in place, while ready and finish wrap the
// first and last so that search can be called between them. The methods see the sheet only as
// numbers from Evaluator::eval, which shape turns into a value to minimise.
std::string_view objective_text(const Json& params) {
  for (const char* key : {"objective", "setObjective", "set"}) {
    const Json* v = member(params, key);
    if (v != nullptr && v->is_string() &&
        !plv_base::utf8::trim_white_space(v->get_ref<const std::string&>()).empty())
      return v->get_ref<const std::string&>();
  }
  return {};
}

// Only an explicit boolean false turns an option off; an absent value or one of another type, such
// as the text "false", leaves it on.
bool flag_or_true(const Json& params, std::string_view key) {
  const Json* v = member(params, key);
  return v == nullptr || !v->is_boolean() || v->get<bool>();
}

// JSON has no infinity or NaN, so these become null. The x == 0 test also catches negative zero,
// which is written as plain 0.
Json number_or_null(double x) { return std::isfinite(x) ? Json(x == 0 ? 0.0 : x) : Json(nullptr); }

struct Verdict {
  const char* status;
  const char* message;
};

// The order of the tests matters: not_linear is looked at before status, and an unfinished run
// before the success texts, so a run that hit its limit is not reported as optimal or converged.
Verdict verdict(const Outcome& o, Method method) {
  if (o.not_linear)
    return {"notLinear",
            "The model isn't linear in the variable cells, so Simplex LP can't solve it. Try GRG "
            "Nonlinear."};
  switch (o.status) {
    case Outcome::Infeasible:
      return {"infeasible", "Solver could not find a solution that satisfies all constraints."};
    case Outcome::Unbounded:
      return {"unbounded", "The objective can grow without limit: the problem is unbounded."};
    case Outcome::LimitNoFeasible:
      return {"iterationLimit",
              "Solver stopped at its evaluation limit without finding a feasible solution."};
    case Outcome::Solved:
      break;
  }
  if (!o.finished)
    return {"iterationLimit",
            "Solver stopped at its evaluation limit; the best solution found satisfies the "
            "constraints."};
  if (method == Method::Simplex)
    return {"optimal", "Solver found an optimal solution. All constraints are satisfied."};
  // GRG says converged only where the optimality conditions hold; a point it cannot improve
  // on without them is said as that.
  if (method == Method::Grg && o.stop != Outcome::NoImprovement)
    return {"converged",
            "Solver converged to a locally optimal solution. All constraints are satisfied."};
  if (o.stop == Outcome::NoImprovement)
    return {"cannotImprove",
            "Solver stopped when the best solution stopped improving. All constraints are "
            "satisfied."};
  return {"converged",
          "The population converged. The best solution found satisfies all constraints."};
}

}  // namespace

// Text and error values become NaN, which the callers treat as a failed number; an empty cell
// counts as 0, as it does in sheet arithmetic.
double solver_number(const Value& v) {
  if (v.is_empty()) return 0;
  if (v.is_number()) return v.as_number();
  if (v.is_bool()) return v.as_bool() ? 1 : 0;
  return kNaN;
}

// A value that is not finite is stored as a Num error, so formulas that depend on the cell see the
// failure.
Value variable_value(double x) {
  return std::isfinite(x) ? Value::number(x == 0 ? 0.0 : x) : Value::error(CellError::Num);
}

// Unusable input falls back to 20000, and the result stays within 1 to 200000: 2500.9 gives 2500,
// 0.5 gives 20000 and 1000000 gives 200000.
std::uint64_t max_evaluations_of(const Json& params) {
  const Json* v = member(params, "maxEvaluations");
  if (v == nullptr || !v->is_number()) return 20000;
  const double x = v->get<double>();
  if (!std::isfinite(x) || x < 1) return 20000;
  return static_cast<std::uint64_t>(std::min(std::trunc(x), 200000.0));
}

// Sorts the constraints into two kinds. A constant limit on a variable cell becomes an entry in lo
// or hi, which costs no evaluation; the rest become general constraints read from the sheet. With
// A1 variable, A1 <= 10 sets hi to 10, while A1 <= B1 becomes a general constraint.
Problem build_problem(const Model& model) {
  const std::size_t n = model.variables.size();
  Problem p;
  p.lo.assign(n, -kInf);
  p.hi.assign(n, kInf);
  p.integer.assign(n, false);
  // Remembers that a lower limit was stated, apart from its value, so that A1 >= -5 keeps its -5
  // when non_negative is applied at the end.
  std::vector<bool> lower_given(n, false);
  // The position found here is the index shared by lo, hi, integer, start and every trial vector
  // x.
  const auto index_of = [&](CellRef c) -> std::optional<std::size_t> {
    const auto it = std::find(model.variables.begin(), model.variables.end(), c);
    if (it == model.variables.end()) return std::nullopt;
    return static_cast<std::size_t>(it - model.variables.begin());
  };
  // Bounds only tighten; comparisons with a NaN fail, so a NaN never lands.
  const auto raise = [](double& bound, double x) {
    if (x > bound) bound = x;
  };
  const auto lower = [](double& bound, double x) {
    if (x < bound) bound = x;
  };
  for (const Constraint& c : model.constraints) {
    for (std::size_t i = 0; i < c.lhs.size(); ++i) {
      const CellRef left = c.lhs[i];
      const auto var = index_of(left);
      if (c.rel == Rel::Int || c.rel == Rel::Bin) {
        // Int and Bin describe cells the search may change, so they have no effect on a cell that
        // is not a variable.
        if (!var) continue;
        p.integer[*var] = true;
        if (c.rel == Rel::Bin) {
          raise(p.lo[*var], 0);
          lower(p.hi[*var], 1);
          lower_given[*var] = true;
        }
        continue;
      }
      const Sense sense = c.rel == Rel::Le ? Sense::Le : c.rel == Rel::Ge ? Sense::Ge : Sense::Eq;
      const auto* cells = std::get_if<std::vector<CellRef>>(&c.rhs);
      if (cells != nullptr && !cells->empty()) {
        // A single right-hand cell serves every left cell; otherwise the cells pair up by
        // position, which needs a right-hand cell for each left one.
        const CellRef right = cells->size() == 1 ? cells->front() : (*cells)[i];
        p.constraints.push_back(GeneralConstraint{left, 0, right, sense});
        continue;
      }
      const double* num = std::get_if<double>(&c.rhs);
      const double rhs = num != nullptr ? *num : 0;
      if (var) {
        // An equality passes both tests and pins the variable: A1 = 4 sets lo and hi to 4. Adding
        // A1 = 7 leaves lo at 7 and hi at 4, which optimise detects before any method runs.
        if (sense != Sense::Ge) lower(p.hi[*var], rhs);
        if (sense != Sense::Le) {
          raise(p.lo[*var], rhs);
          lower_given[*var] = true;
        }
      } else {
        p.constraints.push_back(GeneralConstraint{left, rhs, std::nullopt, sense});
      }
    }
  }
  if (model.non_negative) {
    for (std::size_t i = 0; i < n; ++i) {
      // As raise only tightens, a variable with just A1 <= -3 ends with lo 0 and hi -3, again a
      // crossed pair.
      if (!lower_given[i]) raise(p.lo[i], 0);
    }
  }
  return p;
}

// The constraints are taken from the Problem, not the Model, so plain bounds on variables are not
// evaluated here; the methods receive those as lo and hi.
Evaluator::Evaluator(const DocState& doc, const Model& model, const Problem& problem,
                     std::uint64_t budget)
    : trial(doc),
      variables(model.variables),
      constraints(problem.constraints),
      sheet(model.sheet),
      objective(model.objective),
      max_evaluations(budget) {}

// Puts x into the variable cells on the trial copy and returns the objective with one difference
// per general constraint. An empty result means the budget is spent or a stop was requested; a
// cell that fails to give a number shows up as NaN inside a normal result instead.
std::optional<Evaluation> Evaluator::eval(std::span<const double> x) {
  if (evaluations.load(std::memory_order_relaxed) >= max_evaluations || stopped())
    return std::nullopt;
  evaluations.fetch_add(1, std::memory_order_relaxed);
  std::vector<whatif::Change> changes;
  const std::size_t n = std::min(variables.size(), x.size());
  changes.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    changes.push_back(whatif::Change{sheet, variables[i], variable_value(x[i])});
  // The order of outputs is a contract with next below: the objective, then for each constraint
  // its left cell and, if it has one, its right cell. Change one loop and the other must follow,
  // or values land on the wrong constraint.
  std::vector<whatif::Output> outputs;
  outputs.reserve(1 + 2 * constraints.size());
  outputs.push_back(whatif::Output{sheet, objective});
  for (const auto& c : constraints) {
    outputs.push_back(whatif::Output{sheet, c.lhs});
    if (c.rhs_cell) outputs.push_back(whatif::Output{sheet, *c.rhs_cell});
  }
  const std::vector<Value> got = trial.run(changes, outputs);
  std::size_t at = 0;
  // If fewer values come back than were asked for, the rest read as NaN instead of running past
  // the end.
  const auto next = [&] { return at < got.size() ? solver_number(got[at++]) : kNaN; };
  Evaluation e;
  e.objective = next();
  // When this index is set, the objective is taken straight from the trial vector and replaces the
  // value read from the sheet.
  if (objective_variable)
    e.objective = *objective_variable < x.size() ? x[*objective_variable] : kNaN;
  e.g.reserve(constraints.size());
  for (const auto& c : constraints) {
    const double left = next();
    const double right = c.rhs_cell ? next() : c.rhs;
    // Left minus right: with a limit of 5, a left side of 7 gives 2, a breach for Le and satisfied
    // for Ge.
    e.g.push_back(left - right);
  }
  return e;
}

// Brings each goal to a form where lower is better. A target is met by squaring the distance:
// objective 7 with target 10 gives 9. Ge differences change sign so that, as with Le, a positive
// entry is a breach; Eq entries keep their sign and are judged by size.
Shaped shape(const Evaluation& e, const std::vector<GeneralConstraint>& constraints,
             const Goal& goal) {
  Shaped s;
  switch (goal.kind) {
    case Goal::Max:
      s.f = -e.objective;
      break;
    case Goal::Min:
      s.f = e.objective;
      break;
    case Goal::Value:
      s.f = (e.objective - goal.target) * (e.objective - goal.target);
      break;
  }
  s.c.reserve(e.g.size());
  for (std::size_t j = 0; j < e.g.size(); ++j) {
    const bool ge = j < constraints.size() && constraints[j].sense == Sense::Ge;
    s.c.push_back(ge ? -e.g[j] : e.g[j]);
  }
  return s;
}

// Expects values already passed through shape. The result is the largest single breach, not a sum,
// and 0 when there is none: Le entries of -3 and 2 give 2.
double violation(const std::vector<double>& c, const std::vector<GeneralConstraint>& constraints) {
  double v = 0;
  for (std::size_t j = 0; j < c.size(); ++j) {
    const bool eq = j < constraints.size() && constraints[j].sense == Sense::Eq;
    const double r = eq ? std::fabs(c[j]) : c[j];
    if (r > v) v = r;  // false for a NaN
  }
  return v;
}

// Scales the tolerance with the largest constant right side, and never goes below 0.000001: a
// limit of 5000 allows 0.005. Right sides held in cells do not count towards the scale.
double feasibility_tolerance(const std::vector<GeneralConstraint>& constraints) {
  double scale = 1;
  for (const auto& c : constraints) {
    if (!c.rhs_cell) scale = std::max(scale, std::fabs(c.rhs));
  }
  return 0.000001 * scale;
}

// Chooses the method and how whole numbers are handled: simplex_lp and evolutionary take the
// integer flags themselves, while nlp knows only bounds and is wrapped in branch_and_bound when a
// variable must be whole.
Outcome optimise(Evaluator& evaluator, const Model& model, const Goal& goal,
                 const std::vector<double>& start, const std::vector<double>& lo,
                 const std::vector<double>& hi, const std::vector<bool>& integer,
                 double integer_optimality) {
  const bool any_integer = std::find(integer.begin(), integer.end(), true) != integer.end();
  // Crossed bounds leave no point to try, so the run ends here without spending an evaluation.
  for (std::size_t i = 0; i < lo.size() && i < hi.size(); ++i) {
    if (lo[i] > hi[i]) return Outcome{};
  }
  switch (model.method) {
    case Method::Simplex:
      return simplex_lp(evaluator, goal, start, lo, hi, integer, integer_optimality);
    case Method::Grg:
      if (!any_integer) return nlp(evaluator, start, lo, hi, goal);
      return branch_and_bound(
          lo, hi, integer, 200,
          [&](const std::vector<double>& node_lo, const std::vector<double>& node_hi) {
            std::vector<double> from = start;
            // Each node starts from the user's values moved inside the node's bounds. The inner
            // max keeps std::clamp valid when branching crosses them: a range of 0.3 to 0.7 split
            // at 0.5 gives a node with lo 0.3 and hi 0.
            for (std::size_t i = 0; i < from.size() && i < node_lo.size(); ++i)
              from[i] = std::clamp(from[i], node_lo[i], std::max(node_lo[i], node_hi[i]));
            return nlp(evaluator, from, node_lo, node_hi, goal);
          },
          integer_optimality);
    case Method::Evolutionary:
      return evolutionary(evaluator, model.evo, start, lo, hi, integer, goal);
  }
  return Outcome{};
}

// Returns either a Run ready for search or a Result that already settles the command: an error, or
// the stored model when no objective was given.
std::variant<std::unique_ptr<Run>, Result> begin(Session& session, const Json& given) {
  Json params = given;
  if (const Json* saved = member(given, "saved");
      saved != nullptr && saved->is_boolean() && saved->get<bool>()) {
    const DocState* doc = session.active_doc();
    if (doc == nullptr) return Result(EngineError::no_workbook());
    auto stored = saved_model(*doc->workbook, doc->workbook->active_sheet);
    if (!stored) return Result(EngineError::failed("This sheet has no saved Solver model."));
    Json merged = *stored;
    // Parameters given now win over stored ones, so a caller can rerun the saved model with, say,
    // another maxEvaluations.
    for (const auto& [key, value] : given.items()) merged[key] = value;
    params = std::move(merged);
  }
  // Without an objective there is nothing to solve: the dialog is requested and the active sheet's
  // stored model, or null, is returned to fill it.
  if (objective_text(params).empty()) {
    const DocState* doc = session.active_doc();
    Json out = Json::object();
    out["model"] = nullptr;
    if (doc != nullptr) {
      if (auto stored = saved_model(*doc->workbook, doc->workbook->active_sheet))
        out["model"] = *stored;
    }
    session.ui_requests.push_back({UiRequest::Kind::Dialog, "solver", "{}"});
    return Result(std::move(out));
  }
  auto parsed = parse_model(session, params);
  if (failed(parsed)) return Result(err(parsed));

  auto r = std::make_unique<Run>();
  // The parameters are kept as received because finish passes them on to execute_as; the merged
  // set goes into params.
  r->given = given;
  r->model = std::get<Model>(std::move(parsed));
  r->budget = max_evaluations_of(params);
  if (const Json* v = member(params, "integerOptimality"); v != nullptr && v->is_number()) {
    const double x = v->get<double>();
    // The option is a percentage while branch_and_bound expects a fraction: 5 becomes 0.05, and
    // 250 is clamped to 100 and becomes 1.
    if (std::isfinite(x)) r->integer_optimality = std::clamp(x, 0.0, 100.0) / 100;
  }
  r->keep = flag_or_true(params, "keep");
  r->save = flag_or_true(params, "saveModel");
  auto kinds = report_kinds(kSolverId, params);
  if (failed(kinds)) return Result(err(kinds));
  r->reports = std::get<std::optional<std::vector<ReportKind>>>(std::move(kinds));
  r->params = std::move(params);

  const Model& model = r->model;
  r->problem = build_problem(model);
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return Result(EngineError::no_workbook());
  const auto* sheet = doc->workbook->sheet(model.sheet);
  if (sheet == nullptr) return Result(EngineError::no_workbook());
  r->start.reserve(model.variables.size());
  for (const CellRef& c : model.variables) {
    const double x = solver_number(sheet->value(c.row, c.col));
    // Text or an error in a variable cell starts the search from 0, because the methods need a
    // finite starting point.
    r->start.push_back(std::isfinite(x) ? x : 0);
  }
  // end compares these two with the session to tell whether the document is still open and
  // unchanged.
  r->doc = doc->uid;
  r->from = doc->workbook;
  r->evaluator.emplace(*doc, model, r->problem, r->budget);
  // The reports are worked out after the search, where it runs, on trial copies made now.
  if (r->reports && !r->reports->empty())
    r->report_work = prepare_reports(*doc, *r->reports,
                                     ReportInput{r->start, {}, {}, model, r->problem, r->budget});
  if (model.method == Method::Evolutionary && model.evo.require_bounds) {
    const auto finite = [](double x) { return std::isfinite(x); };
    const Problem& p = r->problem;
    if (!std::all_of(p.lo.begin(), p.lo.end(), finite) ||
        !std::all_of(p.hi.begin(), p.hi.end(), finite)) {
      return Result(EngineError::failed(
          "The Evolutionary method needs a lower and an upper bound on every variable cell "
          "(constraints such as \"A1:A3 <= 10\"), or requireBounds: false."));
    }
  }
  return r;
}

// Touches only the Run, not the session, so the workbook stays as it is until end commits.
void search(Run& run) {
  Evaluator& evaluator = *run.evaluator;
  const Model& model = run.model;
  evaluator.stop = &run.stop;
  run.outcome = optimise(evaluator, model, model.goal, run.start, run.problem.lo, run.problem.hi,
                         run.problem.integer, run.integer_optimality);
  // The count is taken before the extra evaluation below, so the reported figure covers the search
  // alone.
  run.evaluations = evaluator.evaluations;
  // The solution's objective is part of the answer, also of a stopped run.
  evaluator.stop = nullptr;
  if (run.outcome.status == Outcome::Solved && !run.outcome.not_linear) {
    // The search may have used its whole budget, so one more evaluation is allowed for the
    // solution itself. The test keeps an unlimited budget from wrapping round to 0.
    if (evaluator.max_evaluations < std::numeric_limits<std::uint64_t>::max())
      ++evaluator.max_evaluations;
    if (auto e = evaluator.eval(run.outcome.x)) run.objective = e->objective;
    if (run.report_work) {
      run.report_work->input.values = run.outcome.x;
      run.report_work->input.message = verdict(run.outcome, model.method).message;
      work_reports(*run.report_work, &run.stop);
    }
  }
}

// Compares names and cells only, so other differences between the sheets do not discard a
// solution. Sheets that both workbooks share are skipped by pointer, which keeps the check cheap
// after small edits.
bool same_cells(const Workbook& a, const Workbook& b) {
  if (a.sheets.size() != b.sheets.size() || a.names != b.names) return false;
  for (std::size_t i = 0; i < a.sheets.size(); ++i) {
    const auto& x = a.sheets[i];
    const auto& y = b.sheets[i];
    if (x == y) continue;
    if (x->name != y->name || !x->cells.diff(y->cells).empty()) return false;
  }
  return true;
}

Result end(Session& session, Run& run) {
  const Model& model = run.model;
  const Outcome& outcome = run.outcome;
  const DocState* doc = session.active_doc();
  if (doc == nullptr || doc->uid != run.doc)
    return EngineError::failed("The workbook Solver worked on is no longer open.");
  // The pointer test settles the usual case of no edit; the full comparison runs only when the
  // workbook was replaced since begin.
  if (doc->workbook != run.from && !same_cells(*doc->workbook, *run.from))
    return EngineError::failed(
        "The workbook changed while Solver was running, so its solution was not kept. Run "
        "Solver again.");
  const Verdict said = verdict(outcome, model.method);
  const bool solved = outcome.status == Outcome::Solved && !outcome.not_linear;
  const bool changed = run.keep && solved;
  // The model can be saved even when no solution was found or keep is false, so both writes share
  // one transaction and undo together.
  if (changed || run.save) {
    auto r = transact(session, [&](Ctx& ctx) -> Result {
      if (changed) {
        auto s = ctx.sheet_mut(model.sheet);
        if (failed(s)) return err(s);
        Sheet* target = std::get<Sheet*>(s);
        for (std::size_t i = 0; i < model.variables.size() && i < outcome.x.size(); ++i) {
          const CellRef c = model.variables[i];
          // The new cell takes over the old style id, so writing a solution does not lose the
          // formatting of the variable cells.
          target->set_cell(c.row, c.col,
                           cellwright_model::cell::Cell(variable_value(outcome.x[i]), {},
                                                        target->style_id(c.row, c.col)));
          ctx.changed.push_back(Changed{model.sheet, c.row, c.col});
        }
      }
      if (run.save) save_model(ctx.workbook, model);
      return Json::object();
    });
    if (failed(r)) return r;
  }

  Json out = Json::object();
  out["status"] = said.status;
  out["message"] = said.message;
  out["objective"] = number_or_null(run.objective);
  Json values = Json::object();
  Json original = Json::object();
  if (solved) {
    for (std::size_t i = 0; i < model.variables.size() && i < outcome.x.size(); ++i)
      values[model.variables[i].a1()] = number_or_null(outcome.x[i]);
  }
  // The starting values are returned for every outcome, whereas values stays empty unless the run
  // was solved.
  for (std::size_t i = 0; i < model.variables.size() && i < run.start.size(); ++i)
    original[model.variables[i].a1()] = number_or_null(run.start[i]);
  out["values"] = std::move(values);
  out["original"] = std::move(original);
  out["model"] = model_params(*session.active_doc()->workbook, model);
  out["evaluations"] = run.evaluations;
  out["changed"] = changed;
  // Reports are written after the solution has been committed, so an error here returns a failure
  // although the variable cells already hold their new values.
  if (run.report_work && solved) {
    auto names = write_reports(session, *run.report_work);
    if (failed(names)) return err(names);
    out["reports"] = std::get<std::vector<std::string>>(names);
  }
  return out;
}

Result run(Session& session, const Json& given) {
  return run_in_place<Run>(session, given, begin, search, end);
}

// Tries begin ahead of the run and answers whether the command can go on in phases. Exceptions,
// parameter faults and a begin that makes no Run all give false, and dialog requests added on the
// way are dropped.
bool ready_with(Session& session, std::string_view id, std::string_view params_json,
                const std::function<bool(Session&, const Json&)>& begin) {
  if (find_command(id) == nullptr || find_command(id)->check(session)) return false;
  if (!json_text_problem(params_json)) return false;
  Json params = params_json.empty() ? Json() : Json::parse(params_json, nullptr, false);
  if (params.is_discarded()) return false;
  if (params.is_null()) params = Json::object();
  const std::size_t requests = session.ui_requests.size();
  ParamFaults faults;
  bool made = false;
  try {
    made = begin(session, params);
  } catch (...) {
    made = false;
  }
  // The plain command asks for the same again, once.
  session.ui_requests.resize(std::min(session.ui_requests.size(), requests));
  return made && !faults.first();
}

// Commits the end phase as the named command against the document with this uid, whichever one is
// active, and turns the result into error text or JSON.
RunOutcome finish_with(Session& session, std::string_view id, const Json& given, std::uint64_t doc,
                       const std::function<Result(Session&)>& end) {
  std::optional<std::size_t> index;
  for (std::size_t i = 0; i < session.documents.size(); ++i) {
    if (session.documents[i].uid == doc) index = i;
  }
  if (!index) return EngineError::failed("The workbook Solver worked on is no longer open.").text();
  // What the run found goes to the document it was found in, whichever the window shows now.
  const std::size_t shown = std::exchange(session.active, *index);
  Result r = execute_as(session, id, given, [&end](Session& s, const Json&) { return end(s); });
  // The earlier document is shown again only if end left the active index alone and that index
  // still exists.
  if (session.active == *index && shown < session.documents.size()) session.active = shown;
  if (auto* e = std::get_if<EngineError>(&r)) return e->text();
  return JsonText{dump(std::get<Json>(r))};
}

std::unique_ptr<Run> ready(Session& session, std::string_view params_json) {
  return ready_as<Run>(session, kSolverId, params_json, begin);
}

RunOutcome finish(Session& session, Run& run) {
  return finish_with(session, kSolverId, run.given, run.doc,
                     [&run](Session& s) { return end(s, run); });
}

// Undo and redo are named explicitly so that they count as changes whatever their history flag
// says; an unknown id counts as no change.
bool changes_cells(std::string_view command_id) {
  const CommandSpec* spec = find_command(command_id);
  if (spec == nullptr) return false;
  return spec->history || command_id == "edit.undo" || command_id == "edit.redo";
}

}  // namespace cellwright_engine::cmd::solver
