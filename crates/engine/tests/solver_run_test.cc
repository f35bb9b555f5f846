// The Solver run through the session: every status with its message, the dialog request, the
// saved model, keep and undo, the numeric problem, branch and bound's order, the generator,
// the Answer and Limits reports, and a run searched on another thread and stopped there.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "cmd/solver/reports.h"
#include "cmd/solver/solver.h"
#include "engine_fixture.h"

namespace {

using engine_fixture::fails;
using engine_fixture::ok;
using Json = engine_fixture::Json;
using namespace cellwright_engine::cmd::solver;

// Holds the example most tests here share. At (10, 15) both limits are used up, 10 + 30 = 40 and
// 30 + 15 = 45, and the profit is 200 + 450. The labels in column A and in B1 matter as well: the
// Answer report builds its cell names from them.
struct SolverRun : engine_fixture::Book {
  // Chairs in B2 and tables in B3: profit 20 and 30, assembly hours B6 at most 40 and
  // finishing hours B7 at most 45. The best mix is 10 chairs and 15 tables, profit 650.
  void product_mix() {
    set("A2", "Chairs");
    set("A3", "Tables");
    set("A5", "Profit");
    set("B1", "Count");
    set("B2", "0");
    set("B3", "0");
    set("B5", "=20*B2+30*B3");
    set("B6", "=B2+2*B3");
    set("B7", "=3*B2+B3");
  }
  // Names no goal and no lower bounds, so the tests that use it also depend on the defaults:
  // maximise, and keep the variables at 0 or above.
  Json product_params() {
    return {{"objective", "B5"},
            {"variables", "B2:B3"},
            {"method", "simplex"},
            {"constraints", {"B6 <= 40", "B7 <= 45"}}};
  }
  Json solve(const Json& p) { return ok(s, "data.solver", p.dump()); }
  double num(std::string_view cell) { return value(cell).get<double>(); }
};

TEST_F(SolverRun, ProductMixIsOptimalAndWritten) {
  product_mix();
  const Json r = solve(product_params());
  EXPECT_EQ(r["status"], "optimal");
  EXPECT_EQ(r["message"], "Solver found an optimal solution. All constraints are satisfied.");
  EXPECT_NEAR(r["objective"].get<double>(), 650, 1e-9);
  EXPECT_NEAR(r["values"]["B2"].get<double>(), 10, 1e-9);
  EXPECT_NEAR(r["values"]["B3"].get<double>(), 15, 1e-9);
  // `original` keeps the values from before the run, although the cells already hold the solution
  // by now.
  EXPECT_EQ(r["original"]["B2"], 0.0);
  EXPECT_EQ(r["changed"], true);
  // Two unit steps and the test point: n + 2 evaluations, none inside the linear program.
  EXPECT_EQ(r["evaluations"], 4);
  EXPECT_NEAR(num("B2"), 10, 1e-9);
  EXPECT_NEAR(num("B5"), 650, 1e-9);
  EXPECT_EQ(r["model"]["objective"], "Sheet1!B5");
  EXPECT_FALSE(r.contains("reports"));
}

// Each of the seven statuses, reached through the command with its own message.
TEST_F(SolverRun, EveryStatusHasItsMessage) {
  // The flat objective =0*B2+5 reaches two statuses through its options alone: giving up after one
  // generation without improvement ends in "cannotImprove", and a population of 10 without that
  // option ends in "converged".
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> cells;
    Json params;
    const char* status;
    const char* message;
  } cases[] = {
      {"linear",
       {{"B2", "0"}, {"B5", "=B2"}},
       {{"objective", "B5"},
        {"variables", "B2"},
        {"method", "simplex"},
        {"constraints", {"B2 <= 4"}}},
       "optimal",
       "Solver found an optimal solution. All constraints are satisfied."},
      {"smooth",
       {{"B2", "0"}, {"B5", "=(B2-3)^2"}},
       {{"objective", "B5"}, {"goal", "min"}, {"variables", "B2"}},
       "converged",
       "Solver converged to a locally optimal solution. All constraints are satisfied."},
      {"flat evolutionary",
       {{"B2", "1"}, {"B5", "=0*B2+5"}},
       {{"objective", "B5"},
        {"variables", "B2"},
        {"method", "evolutionary"},
        {"constraints", {"B2 <= 10"}},
        {"generationsWithoutImprovement", 1}},
       "cannotImprove",
       "Solver stopped when the best solution stopped improving. All constraints are satisfied."},
      {"converging population",
       {{"B2", "1"}, {"B5", "=0*B2+5"}},
       {{"objective", "B5"},
        {"variables", "B2"},
        {"method", "evolutionary"},
        {"constraints", {"B2 <= 10"}},
        {"populationSize", 10}},
       "converged",
       "The population converged. The best solution found satisfies all constraints."},
      {"budget",
       {{"B2", "0"}, {"B3", "0"}, {"B5", "=(B2-3)^2+(B3-1)^2"}},
       {{"objective", "B5"}, {"goal", "min"}, {"variables", "B2:B3"}, {"maxEvaluations", 10}},
       "iterationLimit",
       "Solver stopped at its evaluation limit; the best solution found satisfies the "
       "constraints."},
      {"budget without feasible point",
       {{"B2", "0"}, {"B3", "0"}, {"B5", "=(B2-3)^2+(B3-1)^2"}, {"B6", "=B2+B3"}},
       {{"objective", "B5"},
        {"goal", "min"},
        {"variables", "B2:B3"},
        {"maxEvaluations", 10},
        {"constraints", {"B6 >= 50"}}},
       "iterationLimit",
       "Solver stopped at its evaluation limit without finding a feasible solution."},
      {"conflicting constraints",
       {{"B2", "0"}, {"B5", "=B2"}, {"B6", "=B2"}},
       {{"objective", "B5"},
        {"variables", "B2"},
        {"method", "simplex"},
        {"constraints", {"B2 <= 1", "B6 >= 100"}}},
       "infeasible",
       "Solver could not find a solution that satisfies all constraints."},
      {"no upper bound",
       {{"B2", "0"}, {"B5", "=2*B2+1"}},
       {{"objective", "B5"}, {"variables", "B2"}, {"method", "simplex"}},
       "unbounded",
       "The objective can grow without limit: the problem is unbounded."},
      {"grg without upper bound",
       {{"B2", "0"}, {"B5", "=B2"}},
       {{"objective", "B5"}, {"variables", "B2"}},
       "unbounded",
       "The objective can grow without limit: the problem is unbounded."},
      {"product",
       {{"B2", "1"}, {"B3", "1"}, {"B5", "=B2*B3"}},
       {{"objective", "B5"}, {"variables", "B2:B3"}, {"method", "simplex"}},
       "notLinear",
       "The model isn't linear in the variable cells, so Simplex LP can't solve it. Try GRG "
       "Nonlinear."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.new_workbook();
    for (const auto& [cell, input] : c.cells) set(cell, input);
    const Json r = solve(c.params);
    EXPECT_EQ(r["status"], c.status);
    EXPECT_EQ(r["message"], c.message);
    // The evaluation count must stay within the budget, which is 20000 where a case gives no
    // maxEvaluations of its own.
    EXPECT_LE(r["evaluations"].get<std::uint64_t>(), c.params.value("maxEvaluations", 20000));
    // "iterationLimit" is left out of both checks, because it occurs with a feasible point and
    // without one, and the two differ in what they return.
    if (std::string(c.status) == "optimal" || std::string(c.status) == "converged") {
      EXPECT_EQ(r["changed"], true);
    }
    // These three statuses carry no solution: no values, a null objective and untouched cells.
    if (std::string(c.status) == "infeasible" || std::string(c.status) == "notLinear" ||
        std::string(c.status) == "unbounded") {
      EXPECT_TRUE(r["values"].empty());
      EXPECT_EQ(r["changed"], false);
      EXPECT_TRUE(r["objective"].is_null());
    }
  }
}

TEST_F(SolverRun, SmoothMinimumIsFoundAndBoundsHold) {
  set("B2", "0");
  set("B5", "=(B2-3)^2");
  // Each run writes its answer, so the next one starts from it: the second run begins with B2 at 3
  // and the third with B2 at 7.
  Json r = solve({{"objective", "B5"}, {"goal", "min"}, {"variables", "B2"}});
  EXPECT_NEAR(num("B2"), 3, 1e-4);
  // Maximising B2 up to a bound converges at the bound.
  set("B6", "=B2");
  r = solve({{"objective", "B6"}, {"variables", "B2"}, {"constraints", {"B2 <= 7"}}});
  EXPECT_EQ(r["status"], "converged");
  EXPECT_NEAR(num("B2"), 7, 1e-6);
  // An objective showing an error at the start is infeasible after one evaluation.
  set("B7", "=1/0+B2");
  r = solve({{"objective", "B7"}, {"variables", "B2"}});
  EXPECT_EQ(r["status"], "infeasible");
  // The single evaluation is the one at the starting point. Compare
  // EmptyRangeIsInfeasibleWithoutAnyEvaluation, where not even that is made.
  EXPECT_EQ(r["evaluations"], 1);
}

TEST_F(SolverRun, GeneralConstraintsPullTheNonlinearMethodToTheBoundary) {
  // min (x-3)^2 + (y-2)^2 with x + y <= 2: the answer is (1.5, 0.5).
  set("B2", "0");
  set("B3", "0");
  set("B5", "=(B2-3)^2+(B3-2)^2");
  set("B6", "=B2+B3");
  // The free minimum (3, 2) has a sum of 5, which is 3 too much. Both squares weigh the same, so
  // each variable gives up 1.5, which leads to (1.5, 0.5).
  const Json r = solve(
      {{"objective", "B5"}, {"goal", "min"}, {"variables", "B2:B3"}, {"constraints", {"B6 <= 2"}}});
  EXPECT_EQ(r["status"], "converged");
  EXPECT_NEAR(num("B2"), 1.5, 1e-4);
  EXPECT_NEAR(num("B3"), 0.5, 1e-4);
}

TEST_F(SolverRun, WithoutObjectiveOnlyAsksForTheDialog) {
  // Asking for the dialog must not add an undo step, so the count is taken first and compared
  // after the call.
  const std::size_t steps = doc().undo.size();
  Json r = solve(Json::object());
  EXPECT_EQ(r, Json({{"model", nullptr}}));
  ASSERT_EQ(s.ui_requests.size(), 1u);
  EXPECT_EQ(s.ui_requests[0].text, "solver");
  EXPECT_EQ(s.ui_requests[0].payload, "{}");
  EXPECT_EQ(doc().undo.size(), steps);
  // With a saved model the answer carries it.
  product_mix();
  solve(product_params());
  // An objective of blanks counts as none: nothing is solved, and the answer is the saved model by
  // itself.
  r = solve(Json{{"objective", "  "}});
  ASSERT_TRUE(r["model"].is_object());
  // The saved model gives the cell as it was entered, while the answer to a solve names the sheet
  // too, as in "Sheet1!B5".
  EXPECT_EQ(r["model"]["objective"], "B5");
  EXPECT_EQ(r.size(), 1u);
}

TEST_F(SolverRun, SavedModelIsSolvedWithParametersGivenOverIt) {
  product_mix();
  // Must come before the first solve, because a solve saves its model on the sheet by default.
  EXPECT_EQ(fails(s, "data.solver", R"({"saved":true})"), "This sheet has no saved Solver model.");
  Json p = product_params();
  p["method"] = "grg";
  p["keep"] = false;
  Json r = solve(p);
  EXPECT_EQ(r["changed"], false);
  EXPECT_EQ(num("B2"), 0);  // keep false leaves the cells, still saving the model
  // GRG approaches the corner step by step, hence 1e-3 here against 1e-9 where Simplex LP solves
  // the same model.
  EXPECT_NEAR(r["values"]["B2"].get<double>(), 10, 1e-3);
  // The stored model supplies the cells and constraints, and the method given here replaces the
  // stored "grg". The earlier keep false doesn't carry over: this run writes its solution.
  r = solve({{"saved", true}, {"method", "simplex"}});
  EXPECT_EQ(r["status"], "optimal");
  EXPECT_NEAR(num("B3"), 15, 1e-9);
  // Neither keeping nor saving runs no transaction at all.
  const std::size_t steps = doc().undo.size();
  // With both switched off there is nothing to write, so the undo list must not grow even though
  // the model is solved again.
  r = solve({{"saved", true}, {"keep", false}, {"saveModel", false}});
  EXPECT_EQ(doc().undo.size(), steps);
}

TEST_F(SolverRun, OneUndoStepRestoresValuesAndNames) {
  product_mix();
  // A copy of the workbook, not a reference, so that the count of names from before the run
  // survives it.
  const auto before = *doc().workbook;
  const std::size_t steps = doc().undo.size();
  solve(product_params());
  // The values and the saved model go into one step; as two, a single undo would leave the names
  // behind.
  EXPECT_EQ(doc().undo.size(), steps + 1);
  ok(s, "edit.undo");
  EXPECT_EQ(num("B2"), 0);
  EXPECT_EQ(num("B3"), 0);
  EXPECT_EQ(doc().workbook->names.size(), before.names.size());
}

TEST_F(SolverRun, ProtectedCellRefusesTheWholeRun) {
  product_mix();
  ok(s, "review.protectSheet", "{}");
  const std::string e = fails(s, "data.solver", product_params().dump());
  EXPECT_NE(e.find("protected"), std::string::npos) << e;
  // The refusal must leave nothing half done: neither the solution in the cells nor the saved
  // model among the names.
  EXPECT_EQ(num("B2"), 0);
  EXPECT_TRUE(doc().workbook->names.empty());
}

TEST_F(SolverRun, BudgetOptionsAreReadByTheirRule) {
  // The rule these pairs pin down: a number of at least 1 is cut to a whole number and capped at
  // 200000, so 12.9 gives 12 and 1e9 gives 200000. Anything else falls back to 20000, including
  // 0.5, -3, null and the string "100", which isn't converted.
  const struct {
    Json value;
    std::uint64_t budget;
  } cases[] = {{0.5, 20000}, {"100", 20000},   {-3, 20000}, {1e9, 200000},
               {12.9, 12},   {nullptr, 20000}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(max_evaluations_of(Json{{"maxEvaluations", c.value}}), c.budget);
  }
}

TEST_F(SolverRun, IntegerModelsBranchToWholeValues) {
  // max 5x + 4y, 6x + 4y <= 24, x + 2y <= 6, whole x, y: the relaxation (3, 1.5) is not whole;
  // the best whole point is (4, 0) with 20.
  set("B2", "0");
  set("B3", "0");
  set("B5", "=5*B2+4*B3");
  set("B6", "=6*B2+4*B3");
  set("B7", "=B2+2*B3");
  // Rounding the relaxation down to (3, 1) would give only 19, so reaching 20 at (4, 0) shows that
  // the search really branches.
  Json r = solve({{"objective", "B5"},
                  {"variables", "B2:B3"},
                  {"method", "simplex"},
                  {"constraints", {"B6 <= 24", "B7 <= 6", "B2:B3 int"}}});
  EXPECT_EQ(r["status"], "optimal");
  // Compared exactly: a whole variable must come back as 4.0 itself, not as a value near it.
  EXPECT_EQ(r["values"]["B2"], 4.0);
  EXPECT_EQ(r["values"]["B3"], 0.0);
  // The same with GRG as the relaxation.
  ok(s, "range.setValues", R"({"range":"B2","values":[[0],[0]]})");
  // The cells were set back to 0 first; otherwise GRG would start at the answer Simplex LP had
  // just written. No method is given here, which selects GRG.
  r = solve({{"objective", "B5"},
             {"variables", "B2:B3"},
             {"constraints", {"B6 <= 24", "B7 <= 6", "B2:B3 int"}}});
  EXPECT_EQ(r["status"], "converged");
  EXPECT_EQ(r["values"]["B2"], 4.0);
  EXPECT_EQ(r["values"]["B3"], 0.0);
  // Binary variables stay at 0 or 1.
  set("C5", "=3*B2+2*B3");
  // No other constraint limits this model, so the upper bounds come from "bin" alone, and both
  // variables go to 1.
  r = solve({{"objective", "C5"},
             {"variables", "B2:B3"},
             {"method", "simplex"},
             {"constraints", {"B2:B3 bin"}}});
  EXPECT_EQ(r["values"]["B2"], 1.0);
  EXPECT_EQ(r["values"]["B3"], 1.0);
}

TEST(SolverProblem, BoundsAndGeneralConstraints) {
  Model m;
  // Only constraints on these three cells can turn into bounds; B5 and B6 below are not variables,
  // so theirs stay general constraints.
  m.variables = {*CellRef::parse("B2"), *CellRef::parse("B3"), *CellRef::parse("B4")};
  const auto con = [](const char* lhs, Rel rel, Rhs rhs) {
    Constraint c;
    c.lhs = {*CellRef::parse(lhs)};
    c.rel = rel;
    c.rhs = std::move(rhs);
    return c;
  };
  m.constraints = {con("B2", Rel::Ge, -5.0),
                   con("B3", Rel::Le, -1.0),
                   con("B2", Rel::Le, 10.0),
                   con("B2", Rel::Le, 12.0),
                   con("B5", Rel::Le, 10.0),
                   con("B4", Rel::Bin, {}),
                   con("B6", Rel::Ge, std::vector<CellRef>{*CellRef::parse("C6")})};
  // B2 gets -5 in place of the default lower bound 0, and the tighter of its two upper bounds, 10
  // and 12. B3 keeps its lower bound 0 beside an upper bound of -1: the empty range is stored as
  // it is, not corrected. "bin" gives B4 the range 0 to 1 and marks it whole.
  const Problem p = build_problem(m);
  EXPECT_EQ(p.lo, (std::vector<double>{-5, 0, 0}));
  EXPECT_EQ(p.hi, (std::vector<double>{10, -1, 1}));
  EXPECT_EQ(p.integer, (std::vector<bool>{false, false, true}));
  // The general constraints keep the order in which they were given, which the indexes below rely
  // on.
  ASSERT_EQ(p.constraints.size(), 2u);
  EXPECT_EQ(p.constraints[0].lhs, *CellRef::parse("B5"));
  EXPECT_EQ(p.constraints[0].rhs, 10);
  EXPECT_EQ(p.constraints[0].sense, Sense::Le);
  // A right side that is a cell is kept as a reference, because building the problem reads no
  // sheet and so has no value for it.
  EXPECT_EQ(p.constraints[1].rhs_cell, *CellRef::parse("C6"));
  EXPECT_EQ(p.constraints[1].sense, Sense::Ge);
  EXPECT_NEAR(feasibility_tolerance(p.constraints), 0.00001, 1e-18);
}

TEST_F(SolverRun, EmptyRangeIsInfeasibleWithoutAnyEvaluation) {
  set("B3", "0");
  set("B5", "=B3");
  // The default lower bound 0 and the upper bound -1 leave B3 no value at all. That can be seen
  // from the bounds alone, so the sheet isn't calculated even once.
  const Json r = solve({{"objective", "B5"}, {"variables", "B3"}, {"constraints", {"B3 <= -1"}}});
  EXPECT_EQ(r["status"], "infeasible");
  EXPECT_EQ(r["evaluations"], 0);
}

// The order in which branch and bound visits nodes: at 2.5 the up child first, at 2.4 the
// down child first.
TEST(SolverBranch, ChildOrderFollowsTheFraction) {
  for (const double at : {2.5, 2.4}) {
    SCOPED_TRACE(at);
    std::vector<std::pair<double, double>> seen;
    // Stands in for a real relaxation: it records the bounds of each node and answers with `at`
    // moved into them. The value is -x, so of two whole points the larger one wins.
    const auto relax = [&](const std::vector<double>& lo, const std::vector<double>& hi) {
      seen.emplace_back(lo[0], hi[0]);
      Outcome o{Outcome::Solved};
      o.x = {std::clamp(at, lo[0], hi[0])};
      o.value = -o.x[0];
      o.finished = true;
      return o;
    };
    const Outcome o = branch_and_bound({0}, {10}, {true}, 100, relax, 0);
    // Checked before seen[1] is read. Entry 0 is the root with the range 0 to 10, and entry 1 is
    // the child visited first.
    ASSERT_GE(seen.size(), 2u);
    if (at == 2.5) {
      EXPECT_EQ(seen[1], (std::pair<double, double>{3, 10}));
    } else {
      EXPECT_EQ(seen[1], (std::pair<double, double>{0, 2}));
    }
    EXPECT_EQ(o.status, Outcome::Solved);
    EXPECT_TRUE(o.finished);
    // At 2.5 the up child finds 3 first, and the 2 from the down child doesn't replace it. At 2.4
    // the down child finds 2 first, and 3 replaces it because -3 is below -2. The order changes
    // the path, not the answer.
    EXPECT_EQ(o.x[0], 3);  // the incumbent with the lower minimised value wins
  }
}

TEST(SolverSimplex, TwoPhasesAndTheirVerdicts) {
  std::uint64_t budget = 1000000;
  const double inf = std::numeric_limits<double>::infinity();
  // min x + y with x + y = 3 (phase 1 needed) and x - y >= 1.
  Outcome o = linear_program({{{1, 1}, Sense::Eq, 3}, {{1, -1}, Sense::Ge, 1}}, {1, 1}, {0, 0},
                             {inf, inf}, budget);
  ASSERT_EQ(o.status, Outcome::Solved);
  // Each point with a sum of 3 costs the same, (2, 1) as well as (3, 0), so the test checks the
  // constraints instead of one particular point.
  EXPECT_NEAR(o.x[0] + o.x[1], 3, 1e-12);
  EXPECT_GE(o.x[0] - o.x[1], 1 - 1e-12);
  // A free variable (two columns) and a two-sided bound (a bound row).
  o = linear_program({}, {1, -1}, {-inf, -2}, {inf, 5}, budget);
  EXPECT_EQ(o.status, Outcome::Unbounded);
  // The added row x >= -4 stops that fall, so the optimum is x = -4 with y at its upper bound 5.
  o = linear_program({{{1, 0}, Sense::Ge, -4}}, {1, -1}, {-inf, -2}, {inf, 5}, budget);
  ASSERT_EQ(o.status, Outcome::Solved);
  EXPECT_NEAR(o.x[0], -4, 1e-12);
  EXPECT_NEAR(o.x[1], 5, 1e-12);
  // The costs are zero, so the verdict rests on the rows alone: a sum can't be at most 1 and at
  // least 2.
  o = linear_program({{{1, 1}, Sense::Le, 1}, {{1, 1}, Sense::Ge, 2}}, {0, 0}, {0, 0}, {inf, inf},
                     budget);
  EXPECT_EQ(o.status, Outcome::Infeasible);
  // The origin breaks x + y >= 2, so work is needed before the first feasible point, and a budget
  // of 5 runs out on the way there.
  std::uint64_t tiny = 5;
  o = linear_program({{{1, 1}, Sense::Ge, 2}}, {1, 1}, {0, 0}, {inf, inf}, tiny);
  EXPECT_EQ(o.status, Outcome::LimitNoFeasible);
}

// The expected words are literals, so a change to the generator shows up here and not only as
// different results from seeded evolutionary runs.
TEST(SolverRng, SeedZeroStartsFromTheFixedWord) {
  Rng r(0);
  EXPECT_EQ(r.state, 0x2545F4914F6CDD1DULL);
  EXPECT_EQ(r.next(), 0xc0e16b163a85a4dcULL);
  EXPECT_EQ(r.next(), 0x890acd8dd443c47cULL);
  Rng a(7), b(7);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(a.normal(), b.normal());
  Rng u(3);
  for (int i = 0; i < 1000; ++i) {
    // The range is half open: 0 may occur and 1 may not.
    const double x = u.uniform();
    EXPECT_TRUE(x >= 0 && x < 1);
  }
}

TEST_F(SolverRun, EvolutionarySearchRepeatsAndRespectsBounds) {
  set("B2", "0");
  set("B3", "0");
  set("B5", "=0-(B2-2)^2-(B3+1)^2");
  // The best point is (2, -1) with an objective of 0. Both variables have bounds on each side,
  // which this method demands by default, and the fixed seed makes the run repeatable.
  const Json p = {{"objective", "B5"},
                  {"variables", "B2:B3"},
                  {"method", "evolutionary"},
                  {"constraints", {"B2:B3 <= 5", "B2:B3 >= -5", "B3 int"}},
                  {"randomSeed", 11}};
  const Json a = solve(p);
  // The first run has written its solution, so the cells are reset to give the second run the same
  // start. Without this the comparison would be between two different searches.
  ok(s, "range.setValues", R"({"range":"B2","values":[[0],[0]]})");
  const Json b = solve(p);
  EXPECT_EQ(a["values"], b["values"]);
  EXPECT_EQ(a["evaluations"], b["evaluations"]);
  EXPECT_NEAR(a["values"]["B2"].get<double>(), 2, 1e-3) << a.dump();
  // B3 is declared whole and is compared exactly, while the continuous B2 is allowed a small
  // error.
  EXPECT_EQ(a["values"]["B3"], -1.0);
  Json unbounded = p;
  unbounded["constraints"] = Json::array();
  EXPECT_EQ(fails(s, "data.solver", unbounded.dump()),
            "The Evolutionary method needs a lower and an upper bound on every variable cell "
            "(constraints such as \"A1:A3 <= 10\"), or requireBounds: false.");
  unbounded["requireBounds"] = false;
  const Json c = solve(unbounded);
  // A search without bounds has no answer that could be pinned down, so the test only asks that
  // the model is accepted and not called infeasible.
  EXPECT_NE(c["status"], "infeasible");
}

TEST_F(SolverRun, AnswerReportShowsBeforeAndAfter) {
  product_mix();
  Json p = product_params();
  // Names are trimmed, matched without regard to case and used once each, so these three entries
  // make two sheets.
  p["reports"] = {"Answer", " limits ", "answer"};
  const Json r = solve(p);
  ASSERT_EQ(r["reports"], Json({"Answer Report 1", "Limits Report 1"}));
  // The reports stand before the model's sheet, which stays active.
  EXPECT_EQ(doc().workbook->sheet(0)->name, "Answer Report 1");
  EXPECT_EQ(doc().workbook->sheet(1)->name, "Limits Report 1");
  // With two sheets inserted before it, the model's sheet moves from index 0 to 2, and the active
  // index has to move with it.
  EXPECT_EQ(doc().workbook->active_sheet, 2u);
  const auto& ans = *doc().workbook->sheet(0);
  const auto text = [&](const cellwright_model::sheet::Sheet& sh, const char* a1) {
    const auto c = *CellRef::parse(a1);
    return sh.value(c.row, c.col).display();
  };
  EXPECT_EQ(text(ans, "A1"), "Cellwright Answer Report");
  EXPECT_EQ(text(ans, "A2"), "Worksheet: Sheet1");
  EXPECT_EQ(text(ans, "A4"),
            "Result: Solver found an optimal solution. All constraints are satisfied.");
  EXPECT_EQ(text(ans, "A5"), "Engine: Simplex LP");
  EXPECT_EQ(text(ans, "A7"), "Objective Cell (Max)");
  EXPECT_EQ(text(ans, "B9"), "$B$5");
  // The name joins the label to the left, "Profit" in A5, with the heading above, "Count" in B1.
  EXPECT_EQ(text(ans, "C9"), "Profit Count");
  EXPECT_EQ(text(ans, "D9"), "0");
  EXPECT_EQ(text(ans, "E9"), "650");
  EXPECT_EQ(text(ans, "A11"), "Variable Cells");
  EXPECT_EQ(text(ans, "B13"), "$B$2");
  EXPECT_EQ(text(ans, "F13"), "Contin");
  EXPECT_EQ(text(ans, "A16"), "Constraints");
  EXPECT_EQ(text(ans, "E18"), "$B$6<=40");
  // At the solution B6 is 10 + 2 * 15 = 40, which is exactly its limit.
  EXPECT_EQ(text(ans, "F18"), "Binding");
  const auto& lim = *doc().workbook->sheet(1);
  EXPECT_EQ(text(lim, "A1"), "Cellwright Limits Report");
  // Each line of this report moves one variable while the others stay at the solution. With B3
  // fixed at 15, B2 may run from 0, where the profit is 30 * 15 = 450, up to 10, where both limits
  // are met: 40 - 30 = 10 and (45 - 15) / 3 = 10.
  EXPECT_EQ(text(lim, "B8"), "$B$2");
  EXPECT_EQ(text(lim, "E8"), "0");    // B2 can fall to 0 alone
  EXPECT_EQ(text(lim, "F8"), "450");  // the objective there
  EXPECT_EQ(text(lim, "G8"), "10");   // and rise no further than 10
  ok(s, "edit.undo");
  // The undo takes back both report sheets together, which shows that they belong to the same step
  // as the solution.
  EXPECT_EQ(doc().workbook->sheets.size(), 1u);
}

TEST_F(SolverRun, ReportCommandChecksItsParameters) {
  product_mix();
  // Solving first leaves a saved model on the sheet, so the cases that give no `model` fail on the
  // parameter under test and not for want of a model.
  solve(product_params());
  const struct {
    const char* params;
    const char* error;
  } cases[] = {
      {R"({})", "missing `reports` (answer, limits)"},
      {R"({"reports":[]})", "`reports` is empty (answer, limits)"},
      {R"({"reports":"answer"})", "`reports` must be an array of answer and limits"},
      {R"({"reports":["sensitivity"]})", "unknown report \"sensitivity\" (answer or limits)"},
      {R"({"reports":["answer"],"model":3})", "`model` must be data.solver params"},
      {R"({"reports":["answer"],"values":[1]})", "`values` must map cells to numbers"},
      {R"({"reports":["answer"],"values":{"Sheet1!B2":1}})", "not a cell: `Sheet1!B2`"},
      {R"({"reports":["answer"],"values":{"C9":1}})", "`C9` is not a variable cell"},
      {R"({"reports":["answer"],"original":{"B2":"x"}})", "`original.B2` must be a number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.params);
    // Looks for the text anywhere in the message, so wording around it may change without breaking
    // the case.
    EXPECT_NE(fails(s, "data.solverReport", c.params).find(c.error), std::string::npos);
  }
  // Dollar signs in a key are accepted, unlike the sheet name refused above, and a variable
  // without an entry in `values` is allowed.
  const Json r = ok(s, "data.solverReport", R"({"reports":["answer"],"values":{"$B$2":3}})");
  EXPECT_EQ(r["sheets"], Json({"Answer Report 1"}));
}

// ---- A run searched on a thread of its own, as the window runs it

// Not `Run`: the test fixture has a member of that name.
using Searched = cellwright_engine::cmd::solver::Run;

// Splits a run into three calls that must come in this order: ready() prepares it from the
// session, search() works on the run alone and may be on another thread, and finish() writes the
// result back through the session.
struct SolverThread : SolverRun {
  // An Evolutionary model that would use its whole budget: nothing converges at a convergence
  // of 0, and 100,000 generations without improvement never pass.
  Json long_params() {
    set("B1", "1");
    set("B2", "1");
    set("B4", "=SIN(B1)*COS(B2)+B1/10");
    // 200000 is the largest budget the command accepts. The constraints bound both variables on
    // each side, since the Evolutionary method refuses a model without that by default.
    return {{"objective", "B4"},        {"variables", "B1:B2"},
            {"method", "evolutionary"}, {"constraints", {"B1:B2 <= 100", "B1:B2 >= 0"}},
            {"convergence", 0},         {"generationsWithoutImprovement", 100000},
            {"maxEvaluations", 200000}};
  }
  // Null means there is nothing to search and the command itself must give the answer, so callers
  // check the pointer before using it.
  std::unique_ptr<Searched> ready_for(const Json& p) { return ready(s, p.dump()); }
  Json finished(Searched& run) {
    auto r = finish(s, run);
    // finish() returns either an error text or the answer as JSON. An error is recorded as a
    // failure with its text, and the empty Json lets the test go on without reading the wrong
    // alternative.
    if (auto* e = std::get_if<std::string>(&r)) {
      ADD_FAILURE() << *e;
      return Json();
    }
    return Json::parse(std::get<cellwright_engine::JsonText>(r).text);
  }
};

TEST_F(SolverThread, SearchedElsewhereItAnswersAsTheCommand) {
  product_mix();
  const std::size_t steps = doc().undo.size();
  const std::size_t lines = s.journal.size();
  auto run = ready_for(product_params());
  ASSERT_NE(run, nullptr);
  // The search reads its own copy: the document is untouched until the run is finished.
  std::thread worker([&] { search(*run); });
  // The run is shared with the worker by reference, so the join has to come before anything here
  // reads it or finishes it.
  worker.join();
  EXPECT_EQ(num("B2"), 0);
  const Json r = finished(*run);
  EXPECT_EQ(r["status"], "optimal");
  EXPECT_EQ(r["evaluations"], 4);
  EXPECT_NEAR(num("B2"), 10, 1e-9);
  EXPECT_NEAR(num("B3"), 15, 1e-9);
  EXPECT_EQ(doc().undo.size(), steps + 1);
  // One journal line under the command's own id and with the parameters as given, so the journal
  // shows no difference from a run made in one piece.
  ASSERT_EQ(s.journal.size(), lines + 1);
  EXPECT_EQ(s.journal.back().id, "data.solver");
  EXPECT_EQ(Json::parse(s.journal.back().params), product_params());
  // The same answer as the command run in one piece from the same cells.
  ok(s, "edit.undo");
  // The undo above restores the starting cells. The whole answer is compared, so the number of
  // evaluations and the original values must agree too.
  Json whole = solve(product_params());
  EXPECT_EQ(whole, r);
}

TEST_F(SolverThread, StopEndsTheRunWithItsBestPoint) {
  auto run = ready_for(long_params());
  ASSERT_NE(run, nullptr);
  std::thread worker([&] { search(*run); });
  // Stopped once the search is well under way: generations are then being scored.
  for (int i = 0; i < 600000 && run->evaluator->evaluations.load() < 2500; ++i)
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  run->stop = true;
  worker.join();
  const Json r = finished(*run);
  EXPECT_EQ(r["status"], "iterationLimit");
  EXPECT_EQ(r["message"],
            "Solver stopped at its evaluation limit; the best solution found satisfies the "
            "constraints.");
  const auto made = r["evaluations"].get<std::uint64_t>();
  // At least 2500 shows that the search was under way, and fewer than 200000 that the stop ended
  // it and not the budget, which would give the same status.
  EXPECT_GE(made, 2500u);
  EXPECT_LT(made, 200000u);
  EXPECT_EQ(r["changed"], true);
  for (const char* cell : {"B1", "B2"}) {
    EXPECT_GE(num(cell), 0) << cell;
    EXPECT_LE(num(cell), 100) << cell;
    EXPECT_EQ(r["values"][cell].get<double>(), num(cell)) << cell;
  }
  // The objective is the solution's own, evaluated after the stop.
  EXPECT_NEAR(r["objective"].get<double>(), num("B4"), 1e-12);
  EXPECT_EQ(r["model"]["method"], "evolutionary");
}

// Stopped before its first evaluation, every method ends as with no budget at all.
TEST_F(SolverThread, StoppedAtOnceEveryMethodHasNoFeasiblePoint) {
  product_mix();
  for (const char* method : {"simplex", "grg", "evolutionary"}) {
    SCOPED_TRACE(method);
    Json p = product_params();
    p["method"] = method;
    // The Evolutionary method needs upper bounds. 100 lies well beyond what the hours allow, so
    // the bounds don't change the model for the other two methods.
    p["constraints"].push_back("B2:B3 <= 100");
    auto run = ready_for(p);
    ASSERT_NE(run, nullptr);
    // Raised before search() is called, so no second thread is needed to get the timing right.
    run->stop = true;
    search(*run);
    const Json r = finished(*run);
    EXPECT_EQ(r["status"], "iterationLimit");
    EXPECT_EQ(r["message"],
              "Solver stopped at its evaluation limit without finding a feasible solution.");
    // The starting point (0, 0) does satisfy the constraints, but nothing has been evaluated, so
    // no feasible point is known and the message says so.
    EXPECT_EQ(r["evaluations"], 0);
    EXPECT_EQ(r["changed"], false);
    EXPECT_EQ(num("B2"), 0);
  }
}

TEST(SolverSimplexStop, ARaisedStopEndsTheProgramAsASpentBudget) {
  // The product mix written as a program: the costs are negated because linear_program minimises.
  const std::vector<LinearRow> rows = {{{1, 2}, Sense::Le, 40}, {{3, 1}, Sense::Le, 45}};
  const std::vector<double> cost = {-20, -30}, lo = {0, 0}, hi = {kInf, kInf};
  std::atomic<bool> stop{true};
  std::uint64_t budget = 1000000;
  EXPECT_EQ(linear_program(rows, cost, lo, hi, budget, &stop).status, Outcome::LimitNoFeasible);
  // A stopped program must not use up any of the budget, and the second call below goes on with
  // the same variable.
  EXPECT_EQ(budget, 1000000u);
  stop = false;
  // The same rows solve once the flag is lowered, so it was the flag and nothing in the model that
  // ended the first call.
  const Outcome solved = linear_program(rows, cost, lo, hi, budget, &stop);
  ASSERT_EQ(solved.status, Outcome::Solved);
  EXPECT_NEAR(solved.x[0], 10, 1e-9);
  EXPECT_NEAR(solved.x[1], 15, 1e-9);
}

// The solution belongs to the cells it was found for.
TEST_F(SolverThread, FinishChecksTheDocumentItWasFoundFor) {
  product_mix();
  {
    SCOPED_TRACE("a cell typed meanwhile");
    // The cell typed after the search, C1, plays no part in the model. It still makes finish()
    // refuse, because the check is for a change to the workbook, not to the cells the model uses.
    auto run = ready_for(product_params());
    ASSERT_NE(run, nullptr);
    search(*run);
    set("C1", "typed");
    // Counted after the typing, which adds a step of its own, so that only a step made by finish()
    // would show.
    const std::size_t steps = doc().undo.size();
    auto r = finish(s, *run);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find("The workbook changed while Solver was running"),
              std::string::npos)
        << std::get<std::string>(r);
    EXPECT_EQ(num("B2"), 0);
    EXPECT_EQ(doc().undo.size(), steps);
    EXPECT_TRUE(doc().workbook->names.empty());
  }
  {
    SCOPED_TRACE("another sheet shown and another workbook active");
    ok(s, "home.insertSheet");
    // The references name Sheet1, so the model doesn't depend on which sheet is shown after the
    // insertion.
    auto run = ready_for(Json{{"objective", "Sheet1!B5"},
                              {"variables", "Sheet1!B2:B3"},
                              {"method", "simplex"},
                              {"constraints", {"Sheet1!B6 <= 40", "Sheet1!B7 <= 45"}}});
    ASSERT_NE(run, nullptr);
    search(*run);
    // Showing another sheet changes no cells, so the result is still accepted, unlike after the
    // typing above.
    ok(s, "sheet.activate", R"({"sheet":0})");
    const std::size_t book = s.active;
    s.new_workbook();
    const std::size_t other = s.active;
    const Json r = finished(*run);
    EXPECT_EQ(r["status"], "optimal");
    // finish() writes into the workbook the run was made for and must leave the active one as the
    // user has it.
    EXPECT_EQ(s.active, other);
    // `num` reads the active workbook, so the solved one is made active again before its cell is
    // checked.
    s.active = book;
    EXPECT_NEAR(num("B2"), 10, 1e-9);
  }
  {
    SCOPED_TRACE("the workbook closed");
    auto run = ready_for(product_params());
    ASSERT_NE(run, nullptr);
    search(*run);
    // The run outlives its document here. finish() has to notice that and answer with an error.
    s.close_document(s.active);
    auto r = finish(s, *run);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find("no longer open"), std::string::npos);
  }
}

TEST_F(SolverThread, ReadyLeavesAnswersWithoutSearchToTheCommand) {
  product_mix();
  const std::size_t requests = s.ui_requests.size();
  // In turn: no objective, an objective without variables, `reports` of the wrong type,
  // `nonNegative` of the wrong type, and a saved model asked for where none exists.
  const Json cases[] = {Json::object(), Json{{"objective", "B5"}},
                        Json{{"objective", "B5"}, {"variables", "B2:B3"}, {"reports", 3}},
                        Json{{"objective", "B5"}, {"variables", "B2:B3"}, {"nonNegative", "x"}},
                        Json{{"saved", true}}};
  for (const Json& p : cases) {
    SCOPED_TRACE(p.dump());
    EXPECT_EQ(ready_for(p), nullptr);
    // ready() must not ask for the dialog itself; otherwise the command run after it would ask a
    // second time.
    EXPECT_EQ(s.ui_requests.size(), requests);
  }
  EXPECT_EQ(ready(s, "{not json"), nullptr);
}

TEST(SolverThreadGate, CommandsThatChangeCells) {
  // Undo and redo count as changes because they rewrite cells. Moving the selection, showing a
  // sheet and saving do not, and neither does an unknown id.
  const struct {
    const char* id;
    bool changes;
  } cases[] = {{"cell.set", true},       {"edit.undo", true},   {"edit.redo", true},
               {"data.solver", true},    {"cell.get", false},   {"sheet.activate", false},
               {"selection.set", false}, {"no.such.id", false}, {"file.save", false}};
  for (const auto& c : cases) EXPECT_EQ(changes_cells(c.id), c.changes) << c.id;
}

}  // namespace
