#pragma once
// A Solver run: the numeric problem of a model, the evaluation of variable values on a private
// trial copy of the workbook, the common minimisation form every method works in, and the
// three methods (Simplex LP with branch and bound, GRG Nonlinear, Evolutionary).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "cmd/solver/model.h"
#include "cmd/whatif/whatif.h"

namespace cellwright_engine::cmd::solver {

using cellwright_core::value::Value;

inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A cell value as the Solver reads it: empty 0, a number itself, a boolean 1 or 0, anything
// else not-a-number.
double solver_number(const Value& v);
// A variable's value as written into a cell: negative zero as 0, not finite as #NUM!.
Value variable_value(double x);

// Not the order of Rel: the linear program flips Le and Ge, and Eq never moves.
enum class Sense : std::uint8_t { Le, Ge, Eq };

// A constraint that is not a plain bound on a variable: left value (sense) right value.
struct GeneralConstraint {
  CellRef lhs;
  double rhs = 0;  // 0 when the right side is a cell
  std::optional<CellRef> rhs_cell;
  Sense sense = Sense::Le;
};

struct Problem {
  std::vector<double> lo;
  std::vector<double> hi;
  std::vector<bool> integer;
  std::vector<GeneralConstraint> constraints;
};

Problem build_problem(const Model& model);

struct Evaluation {
  std::vector<double> g;  // left minus right, per general constraint
  double objective = 0;
};

// Every evaluation writes the variable values into a fresh copy of the trial workbook, so the
// document never sees one and no evaluation sees another's.
struct Evaluator {
  whatif::Trial trial;
  std::optional<std::size_t> objective_variable;
  std::vector<CellRef> variables;
  std::vector<GeneralConstraint> constraints;
  std::size_t sheet = 0;
  CellRef objective;
  // Written by the searching thread alone; others may read it while the search runs.
  std::atomic<std::uint64_t> evaluations{0};
  std::uint64_t max_evaluations = 0;
  // Set from another thread, it ends the run as a used-up budget does: the methods then stop
  // with the best point they hold.
  const std::atomic<bool>* stop = nullptr;

  Evaluator(const DocState& doc, const Model& model, const Problem& problem, std::uint64_t budget);
  // None once the budget is used up or the run was stopped.
  std::optional<Evaluation> eval(std::span<const double> x);
  bool stopped() const { return stop != nullptr && stop->load(std::memory_order_relaxed); }
};

struct Shaped {
  double f = 0;
  std::vector<double> c;  // <= 0 holds for Le and Ge, = 0 for Eq
};

Shaped shape(const Evaluation& e, const std::vector<GeneralConstraint>& constraints,
             const Goal& goal);
// The largest amount by which a point misses a constraint; not-a-number residuals left out.
double violation(const std::vector<double>& c, const std::vector<GeneralConstraint>& constraints);
// 0.000001 scaled by the largest constant right side, at least 1.
double feasibility_tolerance(const std::vector<GeneralConstraint>& constraints);

struct Outcome {
  enum Status : std::uint8_t { Solved, Infeasible, Unbounded, LimitNoFeasible };
  enum Stop : std::uint8_t { Converged, NoImprovement, Limit };
  Outcome() = default;
  explicit Outcome(Status s) : status(s) {}
  Status status = Infeasible;
  std::vector<double> x;
  double value = 0;  // the minimised value of x
  bool finished = false;
  bool not_linear = false;
  // The Evolutionary method's reason; GRG gives NoImprovement for a point it cannot improve
  // on where the optimality conditions do not hold.
  Stop stop = Converged;
};

Outcome optimise(Evaluator& evaluator, const Model& model, const Goal& goal,
                 const std::vector<double>& start, const std::vector<double>& lo,
                 const std::vector<double>& hi, const std::vector<bool>& integer,
                 double integer_optimality);

// ---- Linear and integer methods

// A dense tableau: `width` entries per row, the right side last.
struct Tableau {
  std::size_t width = 0;
  std::vector<double> cells;  // rows × width
  std::vector<std::size_t> basis;
  std::vector<double> objective;  // reduced costs, right side last
  std::vector<bool> can_enter;
  std::size_t rows() const { return width == 0 ? 0 : cells.size() / width; }
  double* row(std::size_t r) { return cells.data() + r * width; }
  const double* row(std::size_t r) const { return cells.data() + r * width; }
};

enum class LpEnd : std::uint8_t { Optimal, Unbounded, Limit };

// `budget` counts tableau cells and is shared by every linear program of one run; a raised
// `stop` ends the program as a spent budget does.
LpEnd simplex(Tableau& t, std::uint64_t& budget, const std::atomic<bool>* stop = nullptr);
void pivot(Tableau& t, std::size_t row, std::size_t col);

struct LinearRow {
  std::vector<double> a;
  Sense sense = Sense::Le;
  double rhs = 0;
};

// min cost·x over a·x (sense) rhs and lo <= x <= hi, in two phases.
Outcome linear_program(const std::vector<LinearRow>& rows, const std::vector<double>& cost,
                       const std::vector<double>& lo, const std::vector<double>& hi,
                       std::uint64_t& budget, const std::atomic<bool>* stop = nullptr);

using Relaxation =
    std::function<Outcome(const std::vector<double>& lo, const std::vector<double>& hi)>;
Outcome branch_and_bound(const std::vector<double>& lo, const std::vector<double>& hi,
                         const std::vector<bool>& integer, std::size_t node_limit,
                         const Relaxation& relaxation, double integer_optimality);

// The Simplex LP path: linearises the sheet at the start (n + 2 evaluations), checks the
// linear model at one more point, then solves the linear program (with branch and bound for
// integer variables) without evaluating anything further.
Outcome simplex_lp(Evaluator& evaluator, const Goal& goal, const std::vector<double>& start,
                   const std::vector<double>& lo, const std::vector<double>& hi,
                   const std::vector<bool>& integer, double integer_optimality);

// ---- Nonlinear method

Outcome nlp(Evaluator& evaluator, const std::vector<double>& start, const std::vector<double>& lo,
            const std::vector<double>& hi, const Goal& goal);

// ---- Evolutionary method

// SplitMix64, so that a seeded run repeats exactly.
struct Rng {
  std::uint64_t state = 0;
  explicit Rng(std::uint64_t seed);
  std::uint64_t next();
  double uniform();  // [0, 1)
  double normal();
  std::size_t below(std::size_t n);
};

Outcome evolutionary(Evaluator& evaluator, const EvoOptions& options,
                     const std::vector<double>& start, const std::vector<double>& lo,
                     const std::vector<double>& hi, const std::vector<bool>& integer,
                     const Goal& goal);

// ---- The command

inline constexpr std::string_view kSolverId = "data.solver";
// The evaluation budget a parameter object asks for: 1 to 200000, else 20000.
std::uint64_t max_evaluations_of(const Json& params);

enum class ReportKind : std::uint8_t;
struct ReportWork;

// One data.solver run, in three steps so that its search can leave the session's thread:
// `begin` reads the parameters and copies the workbook on the session's thread, `search`
// works on that copy alone (on any one thread; `stop` may be raised meanwhile from any
// other), and `end`, on the session's thread again, writes the solution and the saved model
// into the document in one edit.
struct Run {
  Json given;   // the parameters as the caller gave them
  Json params;  // with the saved model under them
  Model model;
  Problem problem;
  std::vector<double> start;
  std::uint64_t budget = 0;
  double integer_optimality = 0;
  bool keep = true;
  bool save = true;
  std::optional<std::vector<ReportKind>> reports;
  std::shared_ptr<ReportWork> report_work;  // the reports' trials, and their cells once found
  std::uint64_t doc = 0;                    // the document's uid
  Snapshot from;                            // its workbook as the search saw it
  std::optional<Evaluator> evaluator;
  Outcome outcome;
  std::uint64_t evaluations = 0;  // made by the method, the solution's own one left out
  double objective = kNaN;        // at the solution
  std::atomic<bool> stop{false};
};

// The run made ready to search, or the command's whole answer when it has nothing to search
// (no objective: the dialog is asked for; a model or option that is refused).
std::variant<std::unique_ptr<Run>, Result> begin(Session& session, const Json& params);
void search(Run& run);
Result end(Session& session, Run& run);

Result run(Session& session, const Json& params);

// For a window that searches on a thread of its own. `ready` is `begin` without any of its
// effects: null when data.solver would answer without a search, which the caller then runs
// as a plain command for that answer. `finish` ends a searched run as the command data.solver
// on the run's document (journal, one undo step); it refuses when that document was closed
// or its cells changed while the search ran, since the solution belongs to the cells it was
// found for.
std::unique_ptr<Run> ready(Session& session, std::string_view params_json);
RunOutcome finish(Session& session, Run& run);
// Whether a command changes a document's cells, which a search in flight must not see.
bool changes_cells(std::string_view command_id);

// The parts of `ready` and `finish` that every run made ready to leave the session's thread
// shares. `begin` gets the parameters as the command `id` would and says whether it made a
// run; ready_with is false, with none of its effects kept, when it made none or the command
// would refuse them. finish_with runs `end` as the command on document `doc`.
bool ready_with(Session& session, std::string_view id, std::string_view params_json,
                const std::function<bool(Session&, const Json&)>& begin);
RunOutcome finish_with(Session& session, std::string_view id, const Json& given, std::uint64_t doc,
                       const std::function<Result(Session&)>& end);
// ready_with for a `begin` that gives the run (std::unique_ptr<R>) or the command's answer.
template <class R, class Begin>
std::unique_ptr<R> ready_as(Session& session, std::string_view id, std::string_view params_json,
                            Begin&& begin) {
  std::unique_ptr<R> made;
  const bool ok = ready_with(session, id, params_json, [&](Session& s, const Json& p) {
    auto begun = begin(s, p);
    if (auto* r = std::get_if<std::unique_ptr<R>>(&begun)) made = std::move(*r);
    return made != nullptr;
  });
  return ok ? std::move(made) : nullptr;
}
// The plain command: the three steps one after another on the session's thread.
template <class R, class Begin, class Search, class End>
Result run_in_place(Session& session, const Json& params, Begin&& begin, Search&& search,
                    End&& end) {
  auto begun = begin(session, params);
  if (auto* answer = std::get_if<Result>(&begun)) return std::move(*answer);
  R& run = *std::get<std::unique_ptr<R>>(begun);
  search(run);
  return end(session, run);
}
// Whether two workbooks hold the same cells and names: a sheet switch or a stored view makes
// a new workbook without changing what a run worked out for its cells.
bool same_cells(const Workbook& a, const Workbook& b);

}  // namespace cellwright_engine::cmd::solver
