// GRG Nonlinear: sequential quadratic programming. At each point the slopes of the objective
// and of every constraint come from central differences on the sheet (one evaluation gives the
// objective and all constraints at once); a quadratic model of the Lagrangian with the
// constraints linearised gives the step (a dual active-set method, so the active constraints
// are found exactly); a damped BFGS update keeps the model's curvature positive, and a line
// search on the L1 merit function decides how much of the step to take.
//
// A quadratic penalty cannot hold a model whose objective grows faster than the penalty
// (maximising A1*B1*C1 under a linear budget), and a step rule on that penalty stops short of
// the optimum; the linearised constraints bound every step instead, and the run says
// "converged" only where the optimality conditions hold.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "cmd/solver/solver.h"

namespace cellwright_engine::cmd::solver {

namespace {

using Vec = std::vector<double>;

constexpr int kMaxIterations = 1000;
constexpr int kLineTries = 30;
// The optimality conditions must hold to this, relative to the size of the slopes.
constexpr double kKktTolerance = 0.000001;
// A step this small relative to the point ends the iteration.
constexpr double kStepTolerance = 0.0000000001;
// Conditions this tight end the iteration at once; finite differences do not let the slopes
// get much closer to zero.
constexpr double kTightKkt = 0.0000000001;

double dot(const double* a, const double* b, std::size_t n) {
  double s = 0;
  for (std::size_t i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

double inf_norm(const Vec& v) {
  double m = 0;
  for (const double x : v) m = std::max(m, std::fabs(x));
  return m;
}

// Lower triangular L with L·Lᵀ = a (n × n, row-major); false when a is not positive definite.
bool cholesky(const Vec& a, std::size_t n, Vec& l) {
  l.assign(n * n, 0);
  for (std::size_t j = 0; j < n; ++j) {
    double d = a[j * n + j] - dot(&l[j * n], &l[j * n], j);
    if (!(d > 0) || !std::isfinite(d)) return false;
    d = std::sqrt(d);
    l[j * n + j] = d;
    for (std::size_t i = j + 1; i < n; ++i)
      l[i * n + j] = (a[i * n + j] - dot(&l[i * n], &l[j * n], j)) / d;
  }
  return true;
}

// x ← L⁻¹ x.
void forward(const Vec& l, std::size_t n, double* x) {
  for (std::size_t i = 0; i < n; ++i) x[i] = (x[i] - dot(&l[i * n], x, i)) / l[i * n + i];
}

// x ← L⁻ᵀ x.
void backward(const Vec& l, std::size_t n, double* x) {
  for (std::size_t i = n; i-- > 0;) {
    double s = x[i];
    for (std::size_t k = i + 1; k < n; ++k) s -= l[k * n + i] * x[k];
    x[i] = s / l[i * n + i];
  }
}

// One linear constraint of the quadratic program: a·d ≥ b, or a·d = b.
struct Row {
  Vec a;
  double b = 0;
  bool eq = false;
};

struct QpSolution {
  enum Status { Solved, Infeasible, Failed } status = Failed;
  Vec d;
  Vec u;  // one multiplier per row; ≥ 0 for inequalities
};

// min gᵀd + ½ dᵀBd over the rows, B positive definite: the dual method of Goldfarb and Idnani
// in the variables y = Lᵀd, where the objective is ½|y|² + (L⁻¹g)ᵀy. It starts at the
// unconstrained minimum and adds the most violated constraint at a time, dropping one whose
// multiplier would turn negative; an empty step in both spaces proves the rows inconsistent.
QpSolution solve_qp(const Vec& l, std::size_t n, const Vec& g, const std::vector<Row>& rows) {
  QpSolution out;
  const std::size_t m = rows.size();
  Vec y(g);
  forward(l, n, y.data());
  for (double& v : y) v = -v;
  std::vector<Vec> an(m);
  Vec norms(m, 0);
  for (std::size_t i = 0; i < m; ++i) {
    an[i] = rows[i].a;
    forward(l, n, an[i].data());
    norms[i] = std::sqrt(dot(an[i].data(), an[i].data(), n));
  }
  std::vector<double> sign(m, 1);
  std::vector<std::size_t> active;  // row indexes
  Vec u;                            // multipliers of the active rows
  std::vector<Vec> q;               // orthonormal basis of the active normals
  Vec r;                            // upper triangular, q × q, row-major by active count
  std::vector<bool> is_active(m, false), skipped(m, false);

  const auto normal = [&](std::size_t i, std::size_t k) { return sign[i] * an[i][k]; };
  const auto slack = [&](std::size_t i) {
    double s = 0;
    for (std::size_t k = 0; k < n; ++k) s += normal(i, k) * y[k];
    return s - sign[i] * rows[i].b;
  };
  const auto rebuild = [&] {
    // Modified Gram-Schmidt, twice over, of the active normals in their order.
    const std::size_t qn = active.size();
    q.assign(qn, Vec(n, 0));
    r.assign(qn * qn, 0);
    for (std::size_t c = 0; c < qn; ++c) {
      Vec v(n);
      for (std::size_t k = 0; k < n; ++k) v[k] = normal(active[c], k);
      for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t p = 0; p < c; ++p) {
          const double h = dot(q[p].data(), v.data(), n);
          r[p * qn + c] += h;
          for (std::size_t k = 0; k < n; ++k) v[k] -= h * q[p][k];
        }
      }
      const double len = std::sqrt(dot(v.data(), v.data(), n));
      r[c * qn + c] = len;
      for (std::size_t k = 0; k < n; ++k) q[c][k] = len > 0 ? v[k] / len : 0;
    }
  };
  const double scale_y = [&] {
    double s = 1;
    for (const double v : y) s = std::max(s, std::fabs(v));
    return s;
  }();
  const auto violated = [&](std::size_t i, double s) {
    return s < -1e-11 * std::max({1.0, std::fabs(rows[i].b), norms[i] * scale_y});
  };

  const std::size_t cap = 20 * (m + n) + 100;
  std::size_t steps = 0;
  while (true) {
    // The constraint to add: an equality not yet held, else the most violated inequality.
    std::optional<std::size_t> pick;
    double worst = 0;
    for (std::size_t i = 0; i < m && !pick; ++i) {
      if (!rows[i].eq || is_active[i] || skipped[i]) continue;
      sign[i] = 1;
      const double s = slack(i);
      if (s > 0) sign[i] = -1;
      pick = i;
    }
    if (!pick) {
      for (std::size_t i = 0; i < m; ++i) {
        if (rows[i].eq || is_active[i] || norms[i] == 0) continue;
        const double s = slack(i);
        if (!violated(i, s)) continue;
        const double scaled = s / norms[i];
        if (scaled < worst) {
          worst = scaled;
          pick = i;
        }
      }
    }
    if (!pick) break;
    const std::size_t p = *pick;
    double up = 0;  // the multiplier the new row gathers
    while (true) {
      if (++steps > cap) return out;
      const std::size_t qn = active.size();
      Vec np(n);
      for (std::size_t k = 0; k < n; ++k) np[k] = normal(p, k);
      // z: the part of the new normal outside the active ones; rv: R⁻¹Qᵀn.
      Vec qt(qn);
      for (std::size_t c = 0; c < qn; ++c) qt[c] = dot(q[c].data(), np.data(), n);
      Vec z(np);
      for (std::size_t c = 0; c < qn; ++c)
        for (std::size_t k = 0; k < n; ++k) z[k] -= qt[c] * q[c][k];
      Vec rv(qn, 0);
      for (std::size_t c = qn; c-- > 0;) {
        double s = qt[c];
        for (std::size_t k = c + 1; k < qn; ++k) s -= r[c * qn + k] * rv[k];
        rv[c] = r[c * qn + c] != 0 ? s / r[c * qn + c] : 0;
      }
      const double zn = dot(z.data(), np.data(), n);
      const double sp = slack(p);
      const bool no_primal = !(zn > 1e-14 * std::max(1.0, norms[p] * norms[p]));
      double t2 = kInf;
      if (!no_primal) t2 = -sp / zn;
      double t1 = kInf;
      std::optional<std::size_t> drop;
      for (std::size_t c = 0; c < qn; ++c) {
        if (rows[active[c]].eq || !(rv[c] > 0)) continue;
        const double t = u[c] / rv[c];
        if (t < t1) {
          t1 = t;
          drop = c;
        }
      }
      if (rows[p].eq && no_primal && !violated(p, -std::fabs(sp))) {
        // An equality the others already imply.
        skipped[p] = true;
        break;
      }
      const double t = std::min(t1, t2);
      if (!std::isfinite(t)) {
        out.status = QpSolution::Infeasible;
        return out;
      }
      for (std::size_t c = 0; c < qn; ++c) u[c] -= t * rv[c];
      up += t;
      if (!no_primal) {
        for (std::size_t k = 0; k < n; ++k) y[k] += t * z[k];
      }
      if (!no_primal && t2 <= t1) {
        active.push_back(p);
        u.push_back(up);
        is_active[p] = true;
        rebuild();
        break;
      }
      // A partial step: the row whose multiplier reached zero leaves.
      is_active[active[*drop]] = false;
      active.erase(active.begin() + static_cast<std::ptrdiff_t>(*drop));
      u.erase(u.begin() + static_cast<std::ptrdiff_t>(*drop));
      rebuild();
    }
  }
  out.status = QpSolution::Solved;
  backward(l, n, y.data());
  out.d = std::move(y);
  out.u.assign(m, 0);
  for (std::size_t c = 0; c < active.size(); ++c)
    out.u[active[c]] = sign[active[c]] * u[c];  // a flipped equality's multiplier flips back
  return out;
}

// The state at one point: shaped objective, residuals, and their slopes in the free variables.
struct Point {
  Vec x;
  Shaped s;
  Vec g;               // slopes of f
  std::vector<Vec> a;  // slopes of each c_j
};

class Sqp {
 public:
  Sqp(Evaluator& ev, const Vec& lo, const Vec& hi, const Goal& goal)
      : ev_(ev), cons_(ev.constraints), lo_(lo), hi_(hi), goal_(goal) {}

  double lower(std::size_t i) const { return i < lo_.size() ? lo_[i] : -kInf; }
  double upper(std::size_t i) const { return i < hi_.size() ? hi_[i] : kInf; }

  std::optional<Shaped> at(const Vec& x) {
    auto e = ev_.eval(x);
    if (!e) return std::nullopt;
    return shape(*e, cons_, goal_);
  }

  // Slopes by differences: central where both probes fit in the bounds, else a one-sided
  // second-order formula, so a variable at its bound keeps an accurate slope. False when the
  // budget ran out.
  bool slopes(Point& p, const std::vector<std::size_t>& free) {
    const std::size_t nf = free.size(), m = cons_.size();
    p.g.assign(nf, 0);
    p.a.assign(m, Vec(nf, 0));
    Vec x = p.x;
    for (std::size_t k = 0; k < nf; ++k) {
      const std::size_t i = free[k];
      const double xi = p.x[i];
      const double h = 0.000001 * std::max(std::fabs(xi), 1.0);
      const double lo = lower(i), hi = upper(i);
      double w0 = 0, w1 = 0, w2 = 0, p1 = xi, p2 = xi;  // slope = (w0 f(x) + w1 f(p1) + w2 f(p2))
      if (xi - h >= lo && xi + h <= hi) {
        p1 = xi - h, p2 = xi + h, w1 = -1 / (2 * h), w2 = 1 / (2 * h);
      } else if (xi + 2 * h <= hi) {
        p1 = xi + h, p2 = xi + 2 * h, w0 = -3 / (2 * h), w1 = 4 / (2 * h), w2 = -1 / (2 * h);
      } else if (xi - 2 * h >= lo) {
        p1 = xi - h, p2 = xi - 2 * h, w0 = 3 / (2 * h), w1 = -4 / (2 * h), w2 = 1 / (2 * h);
      } else {
        p1 = lo, p2 = hi, w1 = -1 / (hi - lo), w2 = 1 / (hi - lo);
      }
      x[i] = p1;
      const auto s1 = at(x);
      if (!s1) return false;
      x[i] = p2;
      const auto s2 = at(x);
      x[i] = xi;
      if (!s2) return false;
      const auto slope = [&](double f0, double f1, double f2) {
        const double v = (w0 != 0 ? w0 * f0 : 0) + w1 * f1 + w2 * f2;
        return std::isfinite(v) ? v : 0.0;
      };
      p.g[k] = slope(p.s.f, s1->f, s2->f);
      for (std::size_t j = 0; j < m; ++j) {
        const double c0 = j < p.s.c.size() ? p.s.c[j] : kNaN;
        const double c1 = j < s1->c.size() ? s1->c[j] : kNaN;
        const double c2 = j < s2->c.size() ? s2->c[j] : kNaN;
        p.a[j][k] = slope(c0, c1, c2);
      }
    }
    return true;
  }

  Evaluator& ev_;
  const std::vector<GeneralConstraint>& cons_;

 private:
  const Vec& lo_;
  const Vec& hi_;
  const Goal& goal_;
};

bool is_eq(const std::vector<GeneralConstraint>& cons, std::size_t j) {
  return j < cons.size() && cons[j].sense == Sense::Eq;
}

// How much one residual misses its constraint; a residual that is not a number counts as met,
// as the violation of a point does.
double miss(const std::vector<GeneralConstraint>& cons, std::size_t j, double c) {
  if (!std::isfinite(c)) return std::isnan(c) ? 0 : kInf;
  return is_eq(cons, j) ? std::fabs(c) : std::max(c, 0.0);
}

// One run from `start`.
Outcome sqp(Evaluator& evaluator, const std::vector<double>& start, const std::vector<double>& lo,
            const std::vector<double>& hi, const Goal& goal) {
  Sqp method(evaluator, lo, hi, goal);
  const auto& cons = evaluator.constraints;
  const std::size_t n = start.size(), m = cons.size();
  Point cur;
  cur.x = start;
  for (std::size_t i = 0; i < n; ++i)
    cur.x[i] = std::clamp(cur.x[i], method.lower(i), method.upper(i));
  auto first = method.at(cur.x);
  if (!first) return Outcome{Outcome::LimitNoFeasible};
  cur.s = std::move(*first);
  if (!std::isfinite(cur.s.f)) return Outcome{};
  const double big_f = (std::fabs(cur.s.f) + 1) * 1e15;
  Vec big_x(n);
  for (std::size_t i = 0; i < n; ++i) big_x[i] = (std::fabs(start[i]) + 1) * 1e15;
  const double tol = feasibility_tolerance(cons);

  // Variables whose bounds leave them room; the others keep their value and cost nothing.
  std::vector<std::size_t> free;
  for (std::size_t i = 0; i < n; ++i)
    if (method.lower(i) < method.upper(i)) free.push_back(i);
  const std::size_t nf = free.size();

  enum class Stop { Converged, Stalled, Cap, Budget, Infeasible, Unbounded } stop = Stop::Cap;
  Vec b(nf * nf, 0);
  const auto reset_b = [&](double scale) {
    std::fill(b.begin(), b.end(), 0.0);
    for (std::size_t k = 0; k < nf; ++k) b[k * nf + k] = scale;
  };
  reset_b(1);
  bool fresh_b = true;  // B is a multiple of the identity, not yet updated
  int settled = 0;      // consecutive steps that changed nothing that matters
  Vec mu(m, 0);  // the merit function's weights
  Vec lambda(m, 0);
  bool kkt_holds = false;

  const auto merit = [&](const Shaped& s) {
    double phi = s.f;
    for (std::size_t j = 0; j < m; ++j) phi += mu[j] * miss(cons, j, j < s.c.size() ? s.c[j] : kNaN);
    return phi;
  };

  if (!method.slopes(cur, free)) {
    stop = Stop::Budget;
  } else {
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
      // The quadratic program in the free variables: general constraints first, then bounds.
      std::vector<Row> rows;
      std::vector<std::size_t> row_of(m, SIZE_MAX);
      for (std::size_t j = 0; j < m; ++j) {
        const double c = cur.s.c[j];
        if (!std::isfinite(c)) continue;
        Row r;
        r.eq = is_eq(cons, j);
        r.a = cur.a[j];
        if (r.eq) {
          r.b = -c;
        } else {
          for (double& v : r.a) v = -v;
          r.b = c;
        }
        row_of[j] = rows.size();
        rows.push_back(std::move(r));
      }
      const std::size_t general = rows.size();
      for (std::size_t k = 0; k < nf; ++k) {
        const std::size_t i = free[k];
        if (std::isfinite(method.lower(i))) {
          Row r;
          r.a.assign(nf, 0);
          r.a[k] = 1;
          r.b = method.lower(i) - cur.x[i];
          rows.push_back(std::move(r));
        }
        if (std::isfinite(method.upper(i))) {
          Row r;
          r.a.assign(nf, 0);
          r.a[k] = -1;
          r.b = cur.x[i] - method.upper(i);
          rows.push_back(std::move(r));
        }
      }
      Vec l;
      if (!cholesky(b, nf, l)) {
        reset_b(1);
        fresh_b = true;
        cholesky(b, nf, l);
      }
      QpSolution qp = solve_qp(l, nf, cur.g, rows);
      double xi = 0;  // how much of the current violation the step leaves
      if (qp.status != QpSolution::Solved) {
        // The linearised constraints contradict each other here: a step that reduces their
        // violation as far as it can, with one more variable for the share left over.
        const std::size_t ne = nf + 1;
        double weight = 1;
        for (std::size_t k = 0; k < nf; ++k) weight = std::max(weight, b[k * nf + k]);
        weight *= 1e6;
        weight = std::max(weight, 1e6 * (1 + inf_norm(cur.g)));
        Vec be(ne * ne, 0);
        for (std::size_t r0 = 0; r0 < nf; ++r0)
          for (std::size_t c0 = 0; c0 < nf; ++c0) be[r0 * ne + c0] = b[r0 * nf + c0];
        be[nf * ne + nf] = weight;
        Vec ge(cur.g);
        ge.push_back(0);
        std::vector<Row> relaxed;
        for (std::size_t r0 = 0; r0 < rows.size(); ++r0) {
          Row r = rows[r0];
          // A general row is c + A·d ≤ 0 (or = 0) with b = c (or −c); relaxing keeps (1 − ξ)
          // of c where it misses.
          double share = 0;
          if (r0 < general) {
            const bool missed = r.eq ? r.b != 0 : r.b > 0;
            if (missed) share = r.b;
          }
          r.a.push_back(share);
          relaxed.push_back(std::move(r));
        }
        Row floor_row;
        floor_row.a.assign(ne, 0);
        floor_row.a[nf] = 1;
        floor_row.b = 0;
        relaxed.push_back(floor_row);
        Row ceil_row;
        ceil_row.a.assign(ne, 0);
        ceil_row.a[nf] = -1;
        ceil_row.b = -1;
        relaxed.push_back(ceil_row);
        Vec le;
        if (!cholesky(be, ne, le)) {
          stop = Stop::Stalled;
          break;
        }
        QpSolution rq = solve_qp(le, ne, ge, relaxed);
        if (rq.status != QpSolution::Solved) {
          stop = Stop::Stalled;
          break;
        }
        xi = std::clamp(rq.d[nf], 0.0, 1.0);
        qp.status = QpSolution::Solved;
        qp.d.assign(rq.d.begin(), rq.d.begin() + static_cast<std::ptrdiff_t>(nf));
        qp.u.assign(rq.u.begin(), rq.u.begin() + static_cast<std::ptrdiff_t>(rows.size()));
        if (xi >= 1 - 1e-9 && violation(cur.s.c, cons) > tol) {
          // No step reduces the violation to first order: a point of least violation.
          stop = Stop::Infeasible;
          break;
        }
      }
      for (std::size_t j = 0; j < m; ++j) {
        if (row_of[j] == SIZE_MAX) continue;
        const double u = qp.u[row_of[j]];
        lambda[j] = u;
        mu[j] = std::max(std::fabs(u), 0.5 * (mu[j] + std::fabs(u)));
      }

      // The optimality conditions at the current point, with the multipliers of the program.
      const double v = violation(cur.s.c, cons);
      bool tight = false;
      {
        Vec res(cur.g);
        double size = std::max(1.0, inf_norm(cur.g));
        double comp = 0;
        for (std::size_t r0 = 0; r0 < rows.size(); ++r0) {
          const double u = r0 < qp.u.size() ? qp.u[r0] : 0;
          if (u == 0) continue;
          for (std::size_t k = 0; k < nf; ++k) {
            res[k] -= u * rows[r0].a[k];
            size = std::max(size, std::fabs(u * rows[r0].a[k]));
          }
          if (!rows[r0].eq) comp = std::max(comp, std::fabs(u * rows[r0].b));
        }
        const double fsize = std::max(1.0, std::fabs(cur.s.f));
        kkt_holds = xi == 0 && v <= tol && inf_norm(res) <= kKktTolerance * size &&
                    comp <= kKktTolerance * fsize;
        tight = kkt_holds && inf_norm(res) <= kTightKkt * size && comp <= kTightKkt * fsize;
      }
      if (tight || (settled >= 3 && xi == 0)) {
        stop = kkt_holds ? Stop::Converged : v <= tol ? Stop::Stalled : Stop::Infeasible;
        break;
      }
      double xsize = 1;
      for (const double x : cur.x) xsize = std::max(xsize, std::fabs(x));
      const double dsize = inf_norm(qp.d);
      if (dsize <= kStepTolerance * xsize && xi == 0) {
        stop = v <= tol ? (kkt_holds ? Stop::Converged : Stop::Stalled) : Stop::Infeasible;
        break;
      }

      // The merit function's slope along the step: the objective's plus the change the
      // linearised constraints predict in the weighted violation.
      double slope = dot(cur.g.data(), qp.d.data(), nf);
      for (std::size_t j = 0; j < m; ++j) {
        if (row_of[j] == SIZE_MAX) continue;
        double lin = cur.s.c[j] + dot(cur.a[j].data(), qp.d.data(), nf);
        slope += mu[j] * (miss(cons, j, lin) - miss(cons, j, cur.s.c[j]));
      }
      const double phi0 = merit(cur.s);
      double alpha = 1;
      std::optional<Point> next;
      bool budget = false;
      // A step along which the merit function does not fall is not tried.
      for (int tries = 0; slope < 0 && tries < kLineTries; ++tries) {
        Point trial;
        trial.x = cur.x;
        for (std::size_t k = 0; k < nf; ++k) {
          const std::size_t i = free[k];
          trial.x[i] = std::clamp(cur.x[i] + alpha * qp.d[k], method.lower(i), method.upper(i));
        }
        auto got = method.at(trial.x);
        if (!got) {
          budget = true;
          break;
        }
        trial.s = std::move(*got);
        const double phi = merit(trial.s);
        if (std::isfinite(phi) && std::isfinite(trial.s.f) && phi <= phi0 + 0.0001 * alpha * slope) {
          next = std::move(trial);
          break;
        }
        // The minimum of the quadratic through φ(0), its slope and φ(α), kept within [0.1α, 0.5α].
        double shrink = 0.5;
        if (std::isfinite(phi)) {
          const double curv = phi - phi0 - alpha * slope;
          if (curv > 0) shrink = std::clamp(-slope * alpha / (2 * curv), 0.1, 0.5);
        } else {
          shrink = 0.25;
        }
        alpha *= shrink;
      }
      if (budget) {
        stop = Stop::Budget;
        break;
      }
      if (!next) {
        // No step improves the point: the answer where the conditions hold; else the model of
        // the curvature starts afresh once before the run gives up.
        if (kkt_holds) {
          stop = Stop::Converged;
          break;
        }
        if (!fresh_b) {
          reset_b(1);
          fresh_b = true;
          continue;
        }
        stop = v <= tol ? Stop::Stalled : Stop::Infeasible;
        break;
      }
      if (std::fabs(next->s.f) > big_f) {
        stop = Stop::Unbounded;
        break;
      }
      bool far = false;
      for (std::size_t i = 0; i < n; ++i) far = far || std::fabs(next->x[i]) > big_x[i];
      if (far) {
        stop = Stop::Unbounded;
        break;
      }
      if (!method.slopes(*next, free)) {
        cur = std::move(*next);
        stop = Stop::Budget;
        break;
      }
      // Damped BFGS on the Lagrangian's slopes, with the multipliers of this step.
      Vec s(nf), y(nf);
      for (std::size_t k = 0; k < nf; ++k) {
        s[k] = next->x[free[k]] - cur.x[free[k]];
        y[k] = next->g[k] - cur.g[k];
        for (std::size_t j = 0; j < m; ++j) {
          if (lambda[j] == 0 || row_of[j] == SIZE_MAX) continue;
          // Rows hold −A for inequalities and A for equalities; the Lagrangian adds λ·c.
          const double w = is_eq(cons, j) ? -lambda[j] : lambda[j];
          y[k] += w * (next->a[j][k] - cur.a[j][k]);
        }
      }
      Vec bs(nf, 0);
      for (std::size_t r0 = 0; r0 < nf; ++r0) bs[r0] = dot(&b[r0 * nf], s.data(), nf);
      double sbs = dot(s.data(), bs.data(), nf);
      double sy = dot(s.data(), y.data(), nf);
      if (fresh_b && sy > 0) {
        // The first curvature seen sets the scale of the starting model.
        const double scale = dot(y.data(), y.data(), nf) / sy;
        if (std::isfinite(scale) && scale > 0) {
          reset_b(scale);
          for (std::size_t k = 0; k < nf; ++k) bs[k] = scale * s[k];
          sbs = scale * dot(s.data(), s.data(), nf);
        }
      }
      if (sbs > 0 && std::isfinite(sbs)) {
        if (sy < 0.2 * sbs) {
          const double theta = 0.8 * sbs / (sbs - sy);
          for (std::size_t k = 0; k < nf; ++k) y[k] = theta * y[k] + (1 - theta) * bs[k];
          sy = dot(s.data(), y.data(), nf);
        }
        if (sy > 0 && std::isfinite(sy)) {
          for (std::size_t r0 = 0; r0 < nf; ++r0)
            for (std::size_t c0 = 0; c0 < nf; ++c0)
              b[r0 * nf + c0] += y[r0] * y[c0] / sy - bs[r0] * bs[c0] / sbs;
          fresh_b = false;
        }
      }
      {
        double moved = 0, xsize_next = 1;
        for (std::size_t k = 0; k < nf; ++k) {
          moved = std::max(moved, std::fabs(s[k]));
          xsize_next = std::max(xsize_next, std::fabs(next->x[free[k]]));
        }
        const bool still = moved <= 1e-9 * xsize_next &&
                           std::fabs(next->s.f - cur.s.f) <= 1e-14 * std::max(1.0, std::fabs(cur.s.f));
        settled = still ? settled + 1 : 0;
      }
      cur = std::move(*next);
    }
  }

  const double final_v = violation(cur.s.c, cons);
  Outcome out{Outcome::Solved};
  out.x = cur.x;
  out.value = cur.s.f;
  switch (stop) {
    case Stop::Converged:
      out.finished = true;
      return out;
    case Stop::Stalled:
    case Stop::Infeasible:
      // No step improves the point and the optimality conditions do not hold there: without
      // the constraints met that is a point of least violation, else the best point found,
      // said as such rather than as converged.
      if (final_v > 10 * tol) return Outcome{};
      out.finished = true;
      out.stop = Outcome::NoImprovement;
      return out;
    case Stop::Unbounded:
      return Outcome{Outcome::Unbounded};
    case Stop::Cap:
      if (final_v > 10 * tol) return Outcome{};
      out.finished = false;
      return out;
    case Stop::Budget:
      if (final_v > 10 * tol) return Outcome{Outcome::LimitNoFeasible};
      out.finished = false;
      return out;
  }
  return out;
}

}  // namespace

Outcome nlp(Evaluator& evaluator, const std::vector<double>& start, const std::vector<double>& lo,
            const std::vector<double>& hi, const Goal& goal) {
  for (std::size_t i = 0; i < lo.size() && i < hi.size(); ++i) {
    if (lo[i] > hi[i]) return Outcome{};  // a branch can cross a variable's bounds
  }
  Outcome first = sqp(evaluator, start, lo, hi, goal);
  if (first.status != Outcome::Solved || !first.finished || first.stop != Outcome::Converged)
    return first;
  // The optimality conditions hold at saddles and maxima too: where every slope is zero (a
  // product of empty cells), or where a symmetric start keeps every step symmetric (a target
  // for x·y with x + y fixed, from x = y). The search starts once more from a point nudged
  // into the box, by a different share for each variable, and keeps what is better; at a
  // true optimum it comes back to it in a few steps.
  std::vector<double> nudged = first.x;
  for (std::size_t i = 0; i < nudged.size(); ++i) {
    const double step =
        0.001 * (1 + 0.618 * static_cast<double>(i % 5)) * std::max(1.0, std::fabs(nudged[i]));
    const double up = i < hi.size() ? hi[i] : kInf, down = i < lo.size() ? lo[i] : -kInf;
    if (nudged[i] + step <= up) {
      nudged[i] += step;
    } else if (nudged[i] - step >= down) {
      nudged[i] -= step;
    }
  }
  Outcome second = sqp(evaluator, nudged, lo, hi, goal);
  if (second.status == Outcome::Unbounded) return second;
  if (second.status == Outcome::Solved &&
      second.value < first.value - 1e-9 * (1 + std::fabs(first.value)))
    return second;
  return first;
}

}  // namespace cellwright_engine::cmd::solver
