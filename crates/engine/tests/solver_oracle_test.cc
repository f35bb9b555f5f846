// The Solver against reference solvers: generated linear and integer models are written as a
// sheet and as a MathProg file, and Simplex LP must reach glpsol's optimum (or its verdict);
// smooth convex models must reach the minimum SciPy's minimize finds.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "engine_fixture.h"

namespace {

using engine_fixture::ok;
using engine_fixture::run;
using Json = engine_fixture::Json;

// Column indexes count from 0, so 0 is A and 1 is B. Column A is kept for labels and formulas,
// which puts variable k in column k + 1 and the last of n variables in column n: for n = 6 that is
// G.
std::string col_name(std::uint32_t c) { return cellwright_core::addr::col_to_letters(c); }

// The process id keeps test processes that share a temp directory from writing over each other's
// files. Within one process the same name gives the same path, so callers remove the file once it
// has been read.
std::string temp_path(const std::string& name) {
  return ::testing::TempDir() + "/" + name + "_" + std::to_string(::getpid());
}

// One model for both writers, glpsol() and sheet_model(). `a`, `rel` and `b` run in parallel with
// one entry per row; `cost`, `integer` and each row of `a` have n entries. Variables are at least
// 0: the MathProg file says so, while the sheet model relies on data.solver's default.
struct Lp {
  std::size_t n = 0;
  std::vector<double> cost;
  std::vector<std::vector<double>> a;
  std::vector<std::string> rel;  // "<=", ">=", "="
  std::vector<double> b;
  std::vector<bool> integer;
  double upper = 0;  // 0: no upper bound on the variables
  bool maximise = true;
};

// Coefficients in two decimals, so that the sheet and the MathProg file hold the same numbers.
double two_places(double x) { return std::round(x * 100) / 100; }

// Costs fall in 1 to 10, coefficients in 0.1 to 5.1 and right sides in 10 to 110, and the rows are
// all "<=", so the origin is feasible until a caller edits the model. The number of draws depends
// on the density, so an extra draw or a reordered call changes every model generated after it.
Lp generate(std::mt19937_64& rng, std::size_t n, std::size_t m, double density) {
  std::uniform_real_distribution<double> u(0, 1);
  Lp lp;
  lp.n = n;
  for (std::size_t k = 0; k < n; ++k) lp.cost.push_back(two_places(1 + 9 * u(rng)));
  for (std::size_t j = 0; j < m; ++j) {
    std::vector<double> row(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
      if (u(rng) < density) row[k] = two_places(0.1 + 5 * u(rng));
    }
    // The floor goes to column j mod n, which reaches every column once m is at least n. A 0 or a
    // 0.4 there becomes 1, and a 3.2 stays.
    row[j % n] = std::max(row[j % n], 1.0);  // every variable held by some row
    lp.a.push_back(row);
    lp.rel.push_back("<=");
    lp.b.push_back(two_places(10 + 100 * u(rng)));
  }
  lp.integer.assign(n, false);
  return lp;
}

// The status words are those data.solver answers with, so the test can compare the two directly.
// `objective` has a meaning only for "optimal".
struct Verdict {
  std::string status;  // optimal, infeasible, unbounded
  double objective = 0;
};

// Writes the model as MathProg, runs glpsol on it and reads the verdict from the text it prints.
Verdict glpsol(const Lp& lp, const std::string& name) {
  const std::string mod = temp_path(name) + ".mod";
  {
    // The enclosing block ends before glpsol is started, so the stream's destructor has flushed
    // and closed the file by then.
    std::ofstream f(mod);
    // Seventeen significant digits bring a double back unchanged when it is read, so rounding in
    // the text can't make the two models differ.
    f.precision(17);
    for (std::size_t k = 0; k < lp.n; ++k) {
      f << "var x" << k << " >= 0" << (lp.upper > 0 ? ", <= " + std::to_string(lp.upper) : "")
        << (lp.integer[k] ? ", integer" : "") << ";\n";
    }
    // The leading 0 lets each term follow with the same " + " and no special first term: "maximize
    // z: 0 + 3.5 * x0 + 2 * x1". A negative coefficient simply gives " + -1 * x4".
    f << (lp.maximise ? "maximize" : "minimize") << " z: 0";
    for (std::size_t k = 0; k < lp.n; ++k) f << " + " << lp.cost[k] << " * x" << k;
    f << ";\n";
    for (std::size_t j = 0; j < lp.a.size(); ++j) {
      f << "s.t. c" << j << ": 0";
      for (std::size_t k = 0; k < lp.n; ++k) {
        // Leaving out zeros keeps the large model short: 1000 rows of 200 columns at density 0.05
        // have about 11,000 terms instead of 200,000.
        if (lp.a[j][k] != 0) f << " + " << lp.a[j][k] << " * x" << k;
      }
      f << " " << (lp.rel[j] == "=" ? "=" : lp.rel[j]) << " " << lp.b[j] << ";\n";
    }
    // "OBJ " marks the one line the parser below looks for. It prints z in 17 digits, so the value
    // loses nothing on its way through the text.
    f << "solve;\nprintf \"OBJ %.17g\\n\", z;\nend;\n";
  }
  const std::string out = run("glpsol --math " + mod + " 2>&1");
  std::remove(mod.c_str());
  Verdict v;
  // The messages are looked for before the OBJ line, so output that holds both counts as having no
  // optimum.
  if (out.find("NO PRIMAL FEASIBLE") != std::string::npos ||
      out.find("NO INTEGER FEASIBLE") != std::string::npos) {
    v.status = "infeasible";
  } else if (out.find("UNBOUNDED") != std::string::npos) {
    v.status = "unbounded";
  } else if (const auto at = out.find("OBJ "); at != std::string::npos) {
    v.status = "optimal";
    v.objective = std::stod(out.substr(at + 4));
  } else {
    // Output that fits no verdict, such as a missing program or a syntax error, becomes the status
    // itself. It equals no status of data.solver, so the comparison fails and shows the text.
    v.status = "glpsol said: " + out;
  }
  return v;
}

// Variables in row 1 from column B, the objective in A2, cost row 3, constraint rows from 4
// with the constraint formula in column A.
Json sheet_model(engine_fixture::Book& book, const Lp& lp) {
  // For n = 6 this is G, and the variables are $B$1:$G$1; for n = 200 it is GS.
  const std::string last = col_name(static_cast<std::uint32_t>(lp.n));
  const std::string vars = "$B$1:$" + last + "$1";
  Json rows = Json::array();
  Json first = Json::array({"x"});
  for (std::size_t k = 0; k < lp.n; ++k) first.push_back(0);
  rows.push_back(first);
  rows.push_back(Json::array({"=SUMPRODUCT(" + vars + ",B3:" + last + "3)"}));
  Json cost = Json::array({"cost"});
  for (const double c : lp.cost) cost.push_back(c);
  rows.push_back(cost);
  for (std::size_t j = 0; j < lp.a.size(); ++j) {
    // Rows 1 to 3 hold the variables, the objective and the costs, so constraint j stands in row j
    // + 4, and its formula in A there multiplies the variables by that same row.
    const std::string r = std::to_string(j + 4);
    Json row = Json::array({"=SUMPRODUCT(" + vars + ",B" + r + ":" + last + r + ")"});
    for (const double x : lp.a[j]) row.push_back(x);
    rows.push_back(row);
  }
  ok(book.s, "range.setValues", Json({{"range", "A1"}, {"values", rows}}).dump());
  Json constraints = Json::array();
  for (std::size_t j = 0; j < lp.a.size(); ++j) {
    std::ostringstream c;
    // The right side is printed with the same precision as in the MathProg file, so both solvers
    // get the same double.
    c.precision(17);
    c << "A" << j + 4 << " " << lp.rel[j] << " " << lp.b[j];
    constraints.push_back(c.str());
  }
  for (std::size_t k = 0; k < lp.n; ++k) {
    // Integrality is stated cell by cell, because a mixed model leaves some variables continuous.
    // Variable 0 gives "B1 int".
    if (lp.integer[k]) constraints.push_back(col_name(static_cast<std::uint32_t>(k + 1)) + "1 int");
  }
  // One range constraint bounds every variable, with the same to_string text that glpsol gets: 20
  // becomes "20.000000".
  if (lp.upper > 0) constraints.push_back("B1:" + last + "1 <= " + std::to_string(lp.upper));
  return {{"objective", "A2"},
          {"goal", lp.maximise ? "max" : "min"},
          {"variables", "B1:" + last + "1"},
          {"method", "simplex"},
          {"constraints", constraints}};
}

struct SolverOracle : engine_fixture::Book {};

TEST_F(SolverOracle, SimplexMatchesGlpsol) {
  // A fixed seed repeats the models from run to run. The standard leaves the distribution's
  // algorithm open, so another standard library may generate different ones; the test still holds,
  // because both solvers get the same model.
  std::mt19937_64 rng(97);
  struct Case {
    std::string name;
    Lp lp;
  };
  std::vector<Case> cases;
  for (int i = 0; i < 6; ++i)
    cases.push_back({"small" + std::to_string(i), generate(rng, 6, 5, 0.7)});
  cases.push_back({"medium", generate(rng, 40, 80, 0.3)});
  cases.push_back({"largest", generate(rng, 200, 1000, 0.05)});
  {
    // Equality and covering rows force the first phase.
    Lp lp = generate(rng, 8, 6, 0.8);
    // The origin meets neither changed row: row 0 must equal a right side of at least 10, and row
    // 1 must reach 5. A solver can't simply start from all zeros as it can with "<=" rows.
    lp.rel[0] = "=";
    lp.rel[1] = ">=";
    lp.b[1] = 5;
    // Costs are positive, so minimising pulls toward the origin, and the covering row is what
    // holds the answer away from it.
    lp.maximise = false;
    cases.push_back({"phases", lp});
  }
  {
    Lp lp = generate(rng, 5, 3, 0.9);
    // The variables must now total 1e6. One that has a coefficient in a generated row is at most
    // 110 / 0.1 = 1100, so five of them reach no more than 5500.
    lp.a.push_back(std::vector<double>(5, 1));
    lp.rel.push_back(">=");
    lp.b.push_back(1e6);
    cases.push_back({"infeasible", lp});
  }
  {
    Lp lp = generate(rng, 5, 3, 0.9);
    // The goal is still to maximise and the fifth cost is at least 1, so each unit of that
    // variable adds to the objective while every row stays satisfied.
    for (auto& row : lp.a) row[4] = -1;  // the fifth variable only loosens every row
    cases.push_back({"unbounded", lp});
  }
  for (int i = 0; i < 4; ++i) {
    Lp lp = generate(rng, 10, 8, 0.6);
    lp.integer.assign(lp.n, true);
    // Odd cases leave the first variable continuous, which makes them mixed models, where
    // branching must pass over a fractional x0.
    if (i % 2 == 1) lp.integer[0] = false;
    // With 10 variables and 8 rows the floor in generate() reaches only x0 to x7. The bound gives
    // the rest a finite range too, 0 to 20, and so limits the branching.
    lp.upper = 20;
    cases.push_back({"integer" + std::to_string(i), lp});
  }
  {
    Lp lp = generate(rng, 4, 2, 1);
    lp.integer.assign(4, true);
    // Twice the total must be 3. Without integrality a total of 1.5 solves it and fits the other
    // rows, since 1.5 * 5.1 is below 10, so the relaxation is feasible and only branching can show
    // that no whole solution exists.
    lp.a.push_back({2, 2, 2, 2});
    lp.rel.push_back("=");
    lp.b.push_back(3);  // an odd total from even steps: no whole solution
    cases.push_back({"integer infeasible", lp});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new workbook for each case keeps cells of a larger earlier model from staying beside a
    // smaller one.
    s.new_workbook();
    const Json params = sheet_model(*this, c.lp);
    // The index names the file, because case names may hold spaces and the path goes into the
    // command line unquoted. `c` must stay a reference for the pointer difference to give it: the
    // last case gives "oracle_15".
    const Verdict want = glpsol(c.lp, "oracle_" + std::to_string(&c - cases.data()));
    const Json got = ok(s, "data.solver", params.dump());
    // This has to stop the case on a mismatch, since the objective below is a number only when
    // there is a solution.
    ASSERT_EQ(got["status"], want.status) << got["message"];
    if (want.status == "optimal") {
      const double z = got["objective"].get<double>();
      // The error allowed is relative above 1 and absolute below it: 5e-4 for an optimum of 500,
      // 1e-6 for one of 0.2. Only objectives are compared, because a linear model may have several
      // optimal points.
      EXPECT_LE(std::fabs(z - want.objective), 1e-6 * std::max(1.0, std::fabs(want.objective)))
          << z << " vs " << want.objective;
    }
  }
}

// min Σ w_k (x_k - t_k)^2 + (Σ x_k)^2 / 4 with Σ x_k <= cap and 0 <= x_k <= 5.
TEST_F(SolverOracle, NonlinearReachesScipy) {
  std::mt19937_64 rng(17);
  std::uniform_real_distribution<double> u(0, 1);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    s.new_workbook();
    const std::size_t n = 2 + static_cast<std::size_t>(i);
    std::vector<double> w, t;
    for (std::size_t k = 0; k < n; ++k) {
      w.push_back(two_places(0.5 + 2 * u(rng)));
      // Targets run from -1 to 5, so some lie below 0 and the lower bound decides those variables.
      t.push_back(two_places(-1 + 6 * u(rng)));
    }
    const double cap = two_places(1 + 3 * u(rng));
    const std::string last = col_name(static_cast<std::uint32_t>(n));
    Json rows = Json::array();
    Json vars = Json::array({"x"}), ws = Json::array({"w"}), ts = Json::array({"t"});
    for (std::size_t k = 0; k < n; ++k) {
      vars.push_back(0);
      ws.push_back(w[k]);
      ts.push_back(t[k]);
    }
    rows.push_back(vars);
    rows.push_back(ws);
    rows.push_back(ts);
    // For n = 2 this is =SUMPRODUCT(B2:C2,(B1:C1-B3:C3)^2)+SUM(B1:C1)^2/4 in A4, and A5 below it
    // holds the sum the cap applies to.
    rows.push_back(Json::array({"=SUMPRODUCT(B2:" + last + "2,(B1:" + last + "1-B3:" + last +
                                "3)^2)+SUM(B1:" + last + "1)^2/4"}));
    rows.push_back(Json::array({"=SUM(B1:" + last + "1)"}));
    ok(s, "range.setValues", Json({{"range", "A1"}, {"values", rows}}).dump());
    // The lower bound of 0 isn't among the constraints: it is the command's default, and the (0,5)
    // bounds in the SciPy script depend on it.
    const Json got =
        ok(s, "data.solver",
           Json({{"objective", "A4"},
                 {"goal", "min"},
                 {"variables", "B1:" + last + "1"},
                 {"constraints", {"A5 <= " + std::to_string(cap), "B1:" + last + "1 <= 5"}}})
               .dump());
    // The weights are at least 0.5, so the objective is strictly convex and has one minimum. A
    // local answer can therefore be held to SciPy's.
    ASSERT_EQ(got["status"], "converged") << got["message"];
    std::ostringstream py;
    py.precision(17);
    py << "import numpy as np\nfrom scipy.optimize import minimize\n";
    py << "w=np.array([";
    for (const double x : w) py << x << ",";
    py << "]);t=np.array([";
    for (const double x : t) py << x << ",";
    py << "]);cap=" << cap << "\n";
    // SciPy's "ineq" means the function must be at least 0, hence cap minus the sum.
    py << "f=lambda x: float(np.sum(w*(x-t)**2)+np.sum(x)**2/4)\n"
          "r=minimize(f,np.zeros(len(w)),method='SLSQP',bounds=[(0,5)]*len(w),"
          "constraints=[{'type':'ineq','fun':lambda x: cap-np.sum(x)}],"
          "options={'ftol':1e-14,'maxiter':1000})\n"
          "print(repr(r.fun))\n";
    const std::string script = temp_path("nlp") + ".py";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // Python reads it.
    std::ofstream(script) << py.str();
    const std::string out = run("/usr/bin/python3 " + script);
    std::remove(script.c_str());
    // Checked before std::stod, which throws on text that doesn't begin with a number.
    ASSERT_EQ(out.find("(failed)"), std::string::npos) << out;
    const double want = std::stod(out);
    const double z = got["objective"].get<double>();
    EXPECT_LE(std::fabs(z - want), 1e-4 * std::max(1.0, std::fabs(want))) << z << " vs " << want;
  }
}


// Smooth nonlinear models with the optimum SciPy's SLSQP finds for each, written as literals so
// that GRG is held to them where SciPy is not installed; SmoothTableAgreesWithScipy checks the
// literals themselves. Variables are B2:B4 (x, y, z), the objective B6, constraint cells B7
// and B8; `python` states the same model for SciPy (v the variables).
struct SmoothModel {
  const char* name;
  const char* goal;
  std::vector<const char*> formulas;  // B6, then B7, B8
  std::vector<const char*> constraints;
  // Its length is also the number of variables: two entries make the variable range B2:B3.
  std::vector<double> start;
  // For the goal "value" this is also the target handed to the Solver.
  double objective;  // SLSQP's optimum of the objective cell (not shaped)
  std::vector<double> at;
  // Must define `f`, `b` and `c`, the names the generated script passes to minimize. A "max" model
  // negates its objective here, and a "value" model squares its distance to the target.
  const char* python;  // f (minimised), bounds, constraints
};

const std::vector<SmoothModel>& smooth_models() {
  // The first optimum by hand: the product is largest when x, 2y and 2z share the 72 equally, 24
  // each, which gives (24, 12, 12) and 3456. The order counts: ProductUnderABudgetFromEveryStart
  // takes the first entry, and SmoothTableAgreesWithScipy pairs output lines with entries by
  // position.
  static const std::vector<SmoothModel> models = {
      {"product under a budget", "max", {"=B2*B3*B4", "=B2+2*B3+2*B4"}, {"B7 <= 72"},
       {10, 10, 10}, 3456, {24, 12, 12},
       "f=lambda v:-(v[0]*v[1]*v[2]); b=[(0,None)]*3; "
       "c=[{'type':'ineq','fun':lambda v:72-(v[0]+2*v[1]+2*v[2])}]"},
      {"product of two", "max", {"=B2*B3", "=B2+B3"}, {"B7 <= 10"}, {1, 2}, 25, {5, 5},
       "f=lambda v:-(v[0]*v[1]); b=[(0,None)]*2; c=[{'type':'ineq','fun':lambda v:10-(v[0]+v[1])}]"},
      {"start at a corner", "min", {"=(B2-3)^2+(B3-2)^2", "=B2+B3"}, {"B7 <= 4"}, {0, 0}, 0.5,
       {2.5, 1.5},
       "f=lambda v:(v[0]-3)**2+(v[1]-2)**2; b=[(0,None)]*2; "
       "c=[{'type':'ineq','fun':lambda v:4-(v[0]+v[1])}]"},
      {"linear equality", "min", {"=B2^2+B3^2", "=B2+B3"}, {"B7 = 1"}, {0, 0}, 0.5, {0.5, 0.5},
       "f=lambda v:v[0]**2+v[1]**2; b=[(0,None)]*2; c=[{'type':'eq','fun':lambda v:v[0]+v[1]-1}]"},
      {"cubic", "min", {"=B2^3-3*B2+(B3-1)^2"}, {"B2 <= 3"}, {2, 0}, -2, {1, 1},
       "f=lambda v:v[0]**3-3*v[0]+(v[1]-1)**2; b=[(0,3),(0,None)]; c=[]"},
      {"round constraint", "max", {"=B2+B3", "=B2^2+B3^2"}, {"B7 <= 1"}, {0, 0},
       1.4142135623730951, {0.70710678118654757, 0.70710678118654757},
       "f=lambda v:-(v[0]+v[1]); b=[(0,None)]*2; "
       "c=[{'type':'ineq','fun':lambda v:1-(v[0]**2+v[1]**2)}]"},
      {"Rosenbrock in a disc", "min", {"=(1-B2)^2+100*(B3-B2^2)^2", "=B2^2+B3^2"}, {"B7 <= 1.5"},
       {0.2, 1}, 0.0086156506599084721, {0.90723396030951962, 0.82275545653681631},
       "f=lambda v:(1-v[0])**2+100*(v[1]-v[0]**2)**2; b=[(0,None)]*2; "
       "c=[{'type':'ineq','fun':lambda v:1.5-(v[0]**2+v[1]**2)}]"},
      {"nonlinear equality", "min", {"=B2+B3+B4", "=B2*B3*B4"}, {"B7 = 8"}, {1, 1, 1}, 6,
       {2, 2, 2},
       "f=lambda v:v[0]+v[1]+v[2]; b=[(0,None)]*3; "
       "c=[{'type':'eq','fun':lambda v:v[0]*v[1]*v[2]-8}]"},
      {"start at the optimum", "min", {"=(B2-1)^2+(B3-2)^2+(B4-3)^2", "=B2+B3+B4"}, {"B7 <= 3"},
       {0, 1, 2}, 3, {0, 1, 2},
       "f=lambda v:(v[0]-1)**2+(v[1]-2)**2+(v[2]-3)**2; b=[(0,None)]*3; "
       "c=[{'type':'ineq','fun':lambda v:3-(v[0]+v[1]+v[2])}]"},
      {"logarithms", "max", {"=LN(B2)+2*LN(B3)", "=B2+B3"}, {"B7 <= 6", "B2 >= 0.5", "B3 >= 0.01"},
       {1, 1}, 3.4657359027997265, {2, 4},
       "f=lambda v:-(np.log(v[0])+2*np.log(v[1])); b=[(0.5,None),(0.01,None)]; "
       "c=[{'type':'ineq','fun':lambda v:6-(v[0]+v[1])}]"},
      {"covering", "min", {"=B2^2+2*B3^2+3*B4^2", "=B2+B3+B4"}, {"B7 >= 6"}, {0, 0, 0},
       19.636363636363637, {3.2727272727272729, 1.6363636363636365, 1.0909090909090908},
       "f=lambda v:v[0]**2+2*v[1]**2+3*v[2]**2; b=[(0,None)]*3; "
       "c=[{'type':'ineq','fun':lambda v:(v[0]+v[1]+v[2])-6}]"},
      {"a target", "value",
       {"=B2*B3", "=B2+B3"}, {"B7 = 7"}, {1, 2}, 12, {4, 3},
       "f=lambda v:(v[0]*v[1]-12)**2; b=[(0,None)]*2; "
       "c=[{'type':'eq','fun':lambda v:v[0]+v[1]-7}]"},
      {"portfolio", "min",
       {"=0.1*B2^2+0.2*B3^2+0.15*B4^2+0.05*B2*B3", "=B2+B3+B4", "=0.1*B2+0.2*B3+0.15*B4"},
       {"B7 = 1", "B8 >= 0.16"}, {0, 0, 0}, 0.063973684210526316,
       {0.20526315789473684, 0.40526315789473684, 0.38947368421052632},
       "f=lambda v:0.1*v[0]**2+0.2*v[1]**2+0.15*v[2]**2+0.05*v[0]*v[1]; b=[(0,None)]*3; "
       "c=[{'type':'eq','fun':lambda v:v[0]+v[1]+v[2]-1},"
       "{'type':'ineq','fun':lambda v:0.1*v[0]+0.2*v[1]+0.15*v[2]-0.16}]"},
  };
  return models;
}

// The model's cells with the variables at `start`, and its data.solver parameters.
Json smooth_sheet(engine_fixture::Book& book, const SmoothModel& m,
                  const std::vector<double>& start) {
  book.s.new_workbook();
  for (std::size_t k = 0; k < start.size(); ++k) {
    std::ostringstream v;
    v.precision(17);
    v << start[k];
    book.set("B" + std::to_string(2 + k), v.str());
  }
  for (std::size_t k = 0; k < m.formulas.size(); ++k)
    book.set("B" + std::to_string(6 + k), m.formulas[k]);
  Json constraints = Json::array();
  for (const char* c : m.constraints) constraints.push_back(c);
  // No method is named, so the default one runs, and the variables are kept at 0 or above by
  // default, as the (0,None) bounds in the table assume.
  Json params = {{"objective", "B6"},
                 {"goal", m.goal},
                 {"variables", "B2:B" + std::to_string(1 + start.size())},
                 {"constraints", constraints}};
  // A target is the value the objective reaches.
  if (std::string(m.goal) == "value") params["value"] = m.objective;
  return params;
}

// Relative to `want` above 1 and absolute below it: 3456 at 1e-6 allows 0.003456, and 0 allows
// 1e-6. A NaN compares false and so fails.
bool near_rel(double got, double want, double rel) {
  return std::fabs(got - want) <= rel * std::max(1.0, std::fabs(want));
}

TEST_F(SolverOracle, SmoothModelsReachTheirOptimumAndSayConverged) {
  for (const SmoothModel& m : smooth_models()) {
    SCOPED_TRACE(m.name);
    const Json got = ok(s, "data.solver", smooth_sheet(*this, m, m.start).dump());
    EXPECT_EQ(got["status"], "converged") << got["message"];
    EXPECT_EQ(got["message"],
              "Solver converged to a locally optimal solution. All constraints are satisfied.");
    ASSERT_TRUE(got["objective"].is_number()) << got.dump();
    EXPECT_TRUE(near_rel(got["objective"].get<double>(), m.objective, 1e-6))
        << got["objective"] << " vs " << m.objective;
    // `at` is in the order of the variables, so entry k belongs to cell B(2 + k). Both the answer
    // and the sheet are compared, which ties what is reported to what is written.
    for (std::size_t k = 0; k < m.at.size(); ++k) {
      const std::string cell = "B" + std::to_string(2 + k);
      EXPECT_TRUE(near_rel(got["values"][cell].get<double>(), m.at[k], 1e-6))
          << cell << " " << got["values"][cell] << " vs " << m.at[k];
      // The solution is what the cells hold afterwards.
      EXPECT_TRUE(near_rel(value(cell).get<double>(), m.at[k], 1e-6)) << cell;
    }
  }
}

// The product under a budget from every start a user tried, the optimum among them, and from
// empty cells (where every slope is zero): each reaches 3456 at (24, 12, 12).
TEST_F(SolverOracle, ProductUnderABudgetFromEveryStart) {
  const SmoothModel& m = smooth_models().front();
  // All of these keep within the budget of 72; (24, 12, 12) uses it up exactly. At (0, 0, 0) each
  // slope is a product of two zeros, so following the slope alone would not leave it.
  const std::vector<std::vector<double>> starts = {
      {1, 1, 1}, {10, 10, 10}, {20, 10, 10}, {24, 12, 12}, {2, 3, 4}, {0, 0, 0}};
  for (const auto& start : starts) {
    SCOPED_TRACE(::testing::PrintToString(start));
    const Json got = ok(s, "data.solver", smooth_sheet(*this, m, start).dump());
    EXPECT_EQ(got["status"], "converged") << got["message"];
    EXPECT_TRUE(near_rel(got["objective"].get<double>(), 3456, 1e-6)) << got["objective"];
    EXPECT_TRUE(near_rel(got["values"]["B2"].get<double>(), 24, 1e-6)) << got["values"];
    EXPECT_TRUE(near_rel(got["values"]["B3"].get<double>(), 12, 1e-6)) << got["values"];
    EXPECT_TRUE(near_rel(got["values"]["B4"].get<double>(), 12, 1e-6)) << got["values"];
  }
}

// The literals above against SciPy itself, once.
TEST_F(SolverOracle, SmoothTableAgreesWithScipy) {
  // The marker is printed only if the import works, so a missing interpreter and a missing package
  // both lead to the skip.
  if (run("/usr/bin/python3 -c 'import scipy.optimize; print(\"scipy here\")' 2>/dev/null")
          .find("scipy here") == std::string::npos)
    GTEST_SKIP() << "python3 with SciPy is not installed";
  std::ostringstream py;
  py.precision(17);
  py << "import numpy as np\nfrom scipy.optimize import minimize\n";
  // One script solves every model, so SciPy is imported once. Each model rebinds `f`, `b` and `c`
  // and prints a single line: the minimum, then the point.
  for (const SmoothModel& m : smooth_models()) {
    py << m.python << "\n";
    py << "r=minimize(f,np.array([";
    for (const double x : m.start) py << x << ",";
    py << "],float),method='SLSQP',bounds=b,constraints=c,"
          "options={'ftol':1e-12,'maxiter':2000})\n"
          "print(repr(float(r.fun)),' '.join(repr(float(x)) for x in r.x))\n";
  }
  const std::string script = temp_path("smooth") + ".py";
  std::ofstream(script) << py.str();
  const std::string out = run("/usr/bin/python3 " + script);
  std::remove(script.c_str());
  std::istringstream lines(out);
  for (const SmoothModel& m : smooth_models()) {
    SCOPED_TRACE(m.name);
    std::string line;
    // A script that breaks off leaves fewer lines than models; the first missing one fails with
    // the whole output.
    ASSERT_TRUE(std::getline(lines, line)) << out;
    std::istringstream fields(line);
    double fun = 0;
    ASSERT_TRUE(fields >> fun) << line;
    // SciPy minimises the shaped objective: minus it for max, its square distance to a target.
    if (std::string(m.goal) == "value") {
      // The square must reach 0. A limit of 1e-9 on it allows the product to miss 12 by about
      // 3.2e-5.
      EXPECT_LE(std::fabs(fun), 1e-9) << fun;
    } else {
      // The script minimises the negated objective for "max", so a maximum of 3456 arrives as
      // -3456 and is turned back here.
      const double sign = std::string(m.goal) == "max" ? -1 : 1;
      EXPECT_TRUE(near_rel(sign * fun, m.objective, 1e-6)) << sign * fun << " vs " << m.objective;
    }
    for (const double want : m.at) {
      double x = 0;
      ASSERT_TRUE(fields >> x) << line;
      // Looser than for the objective: a smooth objective hardly changes near its optimum, so the
      // point is less sharply determined than the value.
      EXPECT_TRUE(near_rel(x, want, 1e-5)) << x << " vs " << want;
    }
  }
}

// Models without an answer get the status that says why, and starts where the optimality
// conditions hold without an optimum do not end there.
TEST_F(SolverOracle, SmoothModelsWithoutAnswerSayWhy) {
  // Three answers by hand: B2^2+B3^2 <= 1 keeps the sum at or below 1.414, so 5 is out of reach.
  // With a sum of 7 the symmetric point (3.5, 3.5) gives 12.25, and the target 12 needs 3 and 4.
  // The cubic falls without limit only because nonNegative is false; at 0 and above it has a
  // minimum at 1.
  const struct {
    const char* name;
    std::vector<std::pair<const char*, const char*>> cells;
    Json params;
    const char* status;
  } cases[] = {
      {"constraints that cannot all hold",
       {{"B2", "1"}, {"B3", "1"}, {"B6", "=B2*B3"}, {"B7", "=B2^2+B3^2"}, {"B8", "=B2+B3"}},
       {{"objective", "B6"}, {"variables", "B2:B3"}, {"constraints", {"B7 <= 1", "B8 >= 5"}}},
       "infeasible"},
      {"a product that grows without limit",
       {{"B2", "1"}, {"B3", "1"}, {"B6", "=B2*B3"}},
       {{"objective", "B6"}, {"variables", "B2:B3"}},
       "unbounded"},
      {"the same from empty cells",
       {{"B6", "=B2*B3"}},
       {{"objective", "B6"}, {"variables", "B2:B3"}},
       "unbounded"},
      // From x = y every step stays symmetric and ends where x·y is largest on the line, a
      // point where the conditions hold but the target is missed; the run goes on from there.
      {"a target from a symmetric start",
       {{"B2", "1"}, {"B3", "1"}, {"B6", "=B2*B3"}, {"B7", "=B2+B3"}},
       {{"objective", "B6"}, {"goal", "value"}, {"value", 12}, {"variables", "B2:B3"},
        {"constraints", {"B7 = 7"}}},
       "converged"},
      {"a cubic that falls without limit",
       {{"B2", "-2"}, {"B6", "=B2^3-3*B2"}},
       {{"objective", "B6"}, {"goal", "min"}, {"variables", "B2"}, {"nonNegative", false}},
       "unbounded"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.new_workbook();
    for (const auto& [cell, input] : c.cells) set(cell, input);
    const Json got = ok(s, "data.solver", c.params.dump());
    EXPECT_EQ(got["status"], c.status) << got.dump();
    // Only the target case has a numeric "value" among its parameters; for the others the status
    // is the whole check.
    if (const auto target = c.params.find("value");
        target != c.params.end() && target->is_number()) {
      EXPECT_TRUE(near_rel(got["objective"].get<double>(), target->get<double>(), 1e-6))
          << got.dump();
    }
  }
}

}  // namespace
