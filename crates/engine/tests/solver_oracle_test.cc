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

std::string col_name(std::uint32_t c) { return cellwright_core::addr::col_to_letters(c); }

std::string temp_path(const std::string& name) {
  return ::testing::TempDir() + "/" + name + "_" + std::to_string(::getpid());
}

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
    row[j % n] = std::max(row[j % n], 1.0);  // every variable held by some row
    lp.a.push_back(row);
    lp.rel.push_back("<=");
    lp.b.push_back(two_places(10 + 100 * u(rng)));
  }
  lp.integer.assign(n, false);
  return lp;
}

struct Verdict {
  std::string status;  // optimal, infeasible, unbounded
  double objective = 0;
};

Verdict glpsol(const Lp& lp, const std::string& name) {
  const std::string mod = temp_path(name) + ".mod";
  {
    std::ofstream f(mod);
    f.precision(17);
    for (std::size_t k = 0; k < lp.n; ++k) {
      f << "var x" << k << " >= 0" << (lp.upper > 0 ? ", <= " + std::to_string(lp.upper) : "")
        << (lp.integer[k] ? ", integer" : "") << ";\n";
    }
    f << (lp.maximise ? "maximize" : "minimize") << " z: 0";
    for (std::size_t k = 0; k < lp.n; ++k) f << " + " << lp.cost[k] << " * x" << k;
    f << ";\n";
    for (std::size_t j = 0; j < lp.a.size(); ++j) {
      f << "s.t. c" << j << ": 0";
      for (std::size_t k = 0; k < lp.n; ++k) {
        if (lp.a[j][k] != 0) f << " + " << lp.a[j][k] << " * x" << k;
      }
      f << " " << (lp.rel[j] == "=" ? "=" : lp.rel[j]) << " " << lp.b[j] << ";\n";
    }
    f << "solve;\nprintf \"OBJ %.17g\\n\", z;\nend;\n";
  }
  const std::string out = run("glpsol --math " + mod + " 2>&1");
  std::remove(mod.c_str());
  Verdict v;
  if (out.find("NO PRIMAL FEASIBLE") != std::string::npos ||
      out.find("NO INTEGER FEASIBLE") != std::string::npos) {
    v.status = "infeasible";
  } else if (out.find("UNBOUNDED") != std::string::npos) {
    v.status = "unbounded";
  } else if (const auto at = out.find("OBJ "); at != std::string::npos) {
    v.status = "optimal";
    v.objective = std::stod(out.substr(at + 4));
  } else {
    v.status = "glpsol said: " + out;
  }
  return v;
}

// Variables in row 1 from column B, the objective in A2, cost row 3, constraint rows from 4
// with the constraint formula in column A.
Json sheet_model(engine_fixture::Book& book, const Lp& lp) {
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
    const std::string r = std::to_string(j + 4);
    Json row = Json::array({"=SUMPRODUCT(" + vars + ",B" + r + ":" + last + r + ")"});
    for (const double x : lp.a[j]) row.push_back(x);
    rows.push_back(row);
  }
  ok(book.s, "range.setValues", Json({{"range", "A1"}, {"values", rows}}).dump());
  Json constraints = Json::array();
  for (std::size_t j = 0; j < lp.a.size(); ++j) {
    std::ostringstream c;
    c.precision(17);
    c << "A" << j + 4 << " " << lp.rel[j] << " " << lp.b[j];
    constraints.push_back(c.str());
  }
  for (std::size_t k = 0; k < lp.n; ++k) {
    if (lp.integer[k]) constraints.push_back(col_name(static_cast<std::uint32_t>(k + 1)) + "1 int");
  }
  if (lp.upper > 0) constraints.push_back("B1:" + last + "1 <= " + std::to_string(lp.upper));
  return {{"objective", "A2"},
          {"goal", lp.maximise ? "max" : "min"},
          {"variables", "B1:" + last + "1"},
          {"method", "simplex"},
          {"constraints", constraints}};
}

struct SolverOracle : engine_fixture::Book {};

TEST_F(SolverOracle, SimplexMatchesGlpsol) {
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
    lp.rel[0] = "=";
    lp.rel[1] = ">=";
    lp.b[1] = 5;
    lp.maximise = false;
    cases.push_back({"phases", lp});
  }
  {
    Lp lp = generate(rng, 5, 3, 0.9);
    lp.a.push_back(std::vector<double>(5, 1));
    lp.rel.push_back(">=");
    lp.b.push_back(1e6);
    cases.push_back({"infeasible", lp});
  }
  {
    Lp lp = generate(rng, 5, 3, 0.9);
    for (auto& row : lp.a) row[4] = -1;  // the fifth variable only loosens every row
    cases.push_back({"unbounded", lp});
  }
  for (int i = 0; i < 4; ++i) {
    Lp lp = generate(rng, 10, 8, 0.6);
    lp.integer.assign(lp.n, true);
    if (i % 2 == 1) lp.integer[0] = false;
    lp.upper = 20;
    cases.push_back({"integer" + std::to_string(i), lp});
  }
  {
    Lp lp = generate(rng, 4, 2, 1);
    lp.integer.assign(4, true);
    lp.a.push_back({2, 2, 2, 2});
    lp.rel.push_back("=");
    lp.b.push_back(3);  // an odd total from even steps: no whole solution
    cases.push_back({"integer infeasible", lp});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.new_workbook();
    const Json params = sheet_model(*this, c.lp);
    const Verdict want = glpsol(c.lp, "oracle_" + std::to_string(&c - cases.data()));
    const Json got = ok(s, "data.solver", params.dump());
    ASSERT_EQ(got["status"], want.status) << got["message"];
    if (want.status == "optimal") {
      const double z = got["objective"].get<double>();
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
    rows.push_back(Json::array({"=SUMPRODUCT(B2:" + last + "2,(B1:" + last + "1-B3:" + last +
                                "3)^2)+SUM(B1:" + last + "1)^2/4"}));
    rows.push_back(Json::array({"=SUM(B1:" + last + "1)"}));
    ok(s, "range.setValues", Json({{"range", "A1"}, {"values", rows}}).dump());
    const Json got =
        ok(s, "data.solver",
           Json({{"objective", "A4"},
                 {"goal", "min"},
                 {"variables", "B1:" + last + "1"},
                 {"constraints", {"A5 <= " + std::to_string(cap), "B1:" + last + "1 <= 5"}}})
               .dump());
    ASSERT_EQ(got["status"], "converged") << got["message"];
    std::ostringstream py;
    py.precision(17);
    py << "import numpy as np\nfrom scipy.optimize import minimize\n";
    py << "w=np.array([";
    for (const double x : w) py << x << ",";
    py << "]);t=np.array([";
    for (const double x : t) py << x << ",";
    py << "]);cap=" << cap << "\n";
    py << "f=lambda x: float(np.sum(w*(x-t)**2)+np.sum(x)**2/4)\n"
          "r=minimize(f,np.zeros(len(w)),method='SLSQP',bounds=[(0,5)]*len(w),"
          "constraints=[{'type':'ineq','fun':lambda x: cap-np.sum(x)}],"
          "options={'ftol':1e-14,'maxiter':1000})\n"
          "print(repr(r.fun))\n";
    const std::string script = temp_path("nlp") + ".py";
    std::ofstream(script) << py.str();
    const std::string out = run("/usr/bin/python3 " + script);
    std::remove(script.c_str());
    ASSERT_EQ(out.find("(failed)"), std::string::npos) << out;
    const double want = std::stod(out);
    const double z = got["objective"].get<double>();
    EXPECT_LE(std::fabs(z - want), 1e-4 * std::max(1.0, std::fabs(want))) << z << " vs " << want;
  }
}

}  // namespace
