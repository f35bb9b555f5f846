// GRG Nonlinear: an augmented Lagrangian. The outer loop moves the multipliers and the penalty
// weight; the inner loop minimises the augmented function by projected gradient steps with a
// Barzilai-Borwein step length and backtracking. Slopes are central differences on the sheet.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/solver/solver.h"

namespace cellwright_engine::cmd::solver {

namespace {

constexpr int kOuter = 40;
constexpr int kInner = 500;
constexpr int kTries = 40;
constexpr double kMaxRho = 10000000000.0;
constexpr double kMinStep = 0.000000000001;
constexpr double kMaxStep = 1000000000000.0;

struct Augmented {
  const std::vector<GeneralConstraint>& constraints;
  const std::vector<double>& lambda;
  double rho = 10;

  double operator()(const Shaped& s) const {
    double sum = s.f;
    for (std::size_t j = 0; j < s.c.size() && j < lambda.size(); ++j) {
      const double cj = s.c[j];
      if (constraints[j].sense == Sense::Eq) {
        sum += lambda[j] * cj + rho / 2 * cj * cj;
      } else {
        const double t = std::max(lambda[j] + rho * cj, 0.0);
        sum += (t * t - lambda[j] * lambda[j]) / (2 * rho);
      }
    }
    return sum;
  }
};

class Search {
 public:
  Search(Evaluator& ev, const std::vector<double>& lo, const std::vector<double>& hi,
         const Goal& goal)
      : ev_(ev), lo_(lo), hi_(hi), goal_(goal) {}

  std::optional<Shaped> at(const std::vector<double>& x) {
    auto e = ev_.eval(x);
    if (!e) return std::nullopt;
    return shape(*e, ev_.constraints, goal_);
  }

  double lower(std::size_t i) const { return i < lo_.size() ? lo_[i] : -kInf; }
  double upper(std::size_t i) const { return i < hi_.size() ? hi_[i] : kInf; }

  std::vector<double> clamp(std::vector<double> x) const {
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::clamp(x[i], lower(i), upper(i));
    return x;
  }

  // None when the budget ran out.
  std::optional<std::vector<double>> gradient(std::vector<double> x, const Augmented& L) {
    std::vector<double> g(x.size(), 0);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double xi = x[i];
      const double h = 0.000001 * std::max(std::fabs(xi), 1.0);
      const double up = xi + h <= upper(i) ? xi + h : xi;
      const double down = xi - h >= lower(i) ? xi - h : xi;
      if (!(up > down)) continue;
      x[i] = down;
      const auto a = at(x);
      if (!a) return std::nullopt;
      x[i] = up;
      const auto b = at(x);
      x[i] = xi;
      if (!b) return std::nullopt;
      const double slope = (L(*b) - L(*a)) / (up - down);
      g[i] = std::isfinite(slope) ? slope : 0;
    }
    return g;
  }

  Evaluator& ev_;

 private:
  const std::vector<double>& lo_;
  const std::vector<double>& hi_;
  const Goal& goal_;
};

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) s += a[i] * b[i];
  return s;
}

}  // namespace

Outcome nlp(Evaluator& evaluator, const std::vector<double>& start, const std::vector<double>& lo,
            const std::vector<double>& hi, const Goal& goal) {
  for (std::size_t i = 0; i < lo.size() && i < hi.size(); ++i) {
    if (lo[i] > hi[i]) return Outcome{};  // a branch can cross a variable's bounds
  }
  Search search(evaluator, lo, hi, goal);
  const auto& cons = evaluator.constraints;
  std::vector<double> x = search.clamp(start);
  auto first = search.at(x);
  if (!first) return Outcome{Outcome::LimitNoFeasible};
  Shaped s = std::move(*first);
  if (!std::isfinite(s.f)) return Outcome{};
  const double big_f = (std::fabs(s.f) + 1) * 1e15;
  std::vector<double> big_x(start.size());
  for (std::size_t i = 0; i < start.size(); ++i) big_x[i] = (std::fabs(start[i]) + 1) * 1e15;

  std::vector<double> lambda(cons.size(), 0);
  Augmented L{cons, lambda, 10};
  const double tol = feasibility_tolerance(cons);
  double step = 1;
  bool budget_flag = false;
  enum class Stop { Converged, Cap, Budget } stop = Stop::Cap;

  for (int outer = 0; outer < kOuter; ++outer) {
    double l_now = L(s);
    const double v_start = violation(s.c, cons);
    auto grad = search.gradient(x, L);
    if (!grad) {
      stop = Stop::Budget;
      break;
    }
    if (outer == 0) {
      double biggest = 0;
      for (const double g : *grad) biggest = std::max(biggest, std::fabs(g));
      step = biggest > 0 ? 1 / biggest : 1;
    }

    enum class End { Normal, Cap, NoResult } end = End::Cap;
    bool rejected_all = false;
    int stalls = 0;
    for (int inner = 0; inner < kInner; ++inner) {
      const double step_began = step;
      std::optional<std::vector<double>> accepted;
      Shaped s_new;
      double l_new = 0;
      bool no_result = false;
      for (int tries = 0; tries < kTries; ++tries) {
        std::vector<double> trial(x.size());
        for (std::size_t i = 0; i < x.size(); ++i) trial[i] = x[i] - step * (*grad)[i];
        trial = search.clamp(std::move(trial));
        auto got = search.at(trial);
        if (!got) {
          no_result = true;
          break;
        }
        const double lt = L(*got);
        double descent = 0;
        for (std::size_t i = 0; i < x.size(); ++i) descent += (x[i] - trial[i]) * (*grad)[i];
        if (std::isfinite(lt) && lt <= l_now - 0.0001 * descent) {
          accepted = std::move(trial);
          s_new = std::move(*got);
          l_new = lt;
          break;
        }
        step *= 0.25;
      }
      if (no_result) {
        end = End::NoResult;
        break;
      }
      if (!accepted) {
        rejected_all = true;
        step = step_began;
        end = End::Normal;
        break;
      }
      if (evaluator.evaluations >= evaluator.max_evaluations) budget_flag = true;
      if (std::fabs(s_new.f) > big_f) return Outcome{Outcome::Unbounded};
      for (std::size_t i = 0; i < accepted->size() && i < big_x.size(); ++i) {
        if (std::fabs((*accepted)[i]) > big_x[i]) return Outcome{Outcome::Unbounded};
      }
      std::vector<double> sdiff(x.size());
      double largest_s = 0, largest_x = 1;
      for (std::size_t i = 0; i < x.size(); ++i) {
        sdiff[i] = (*accepted)[i] - x[i];
        largest_s = std::max(largest_s, std::fabs(sdiff[i]));
        largest_x = std::max(largest_x, std::fabs((*accepted)[i]));
      }
      const bool stalled = largest_s <= 0.0000000001 * largest_x ||
                           std::fabs(l_now - l_new) <= 0.0000000000001 * (std::fabs(l_now) + 1);
      stalls = stalled ? stalls + 1 : 0;
      x = std::move(*accepted);
      s = std::move(s_new);
      if (stalls >= 3) {
        step = step_began;
        end = End::Normal;
        break;
      }
      auto next = search.gradient(x, L);
      if (!next) {
        end = End::NoResult;
        break;
      }
      std::vector<double> y(x.size());
      for (std::size_t i = 0; i < x.size(); ++i) y[i] = (*next)[i] - (*grad)[i];
      const double sy = dot(sdiff, y);
      step = sy > 0 ? std::clamp(dot(sdiff, sdiff) / sy, kMinStep, kMaxStep)
                    : std::min(4 * step, kMaxStep);
      grad = std::move(next);
      l_now = l_new;
      if (std::all_of(grad->begin(), grad->end(), [](double g) { return g == 0; })) {
        end = End::Normal;
        break;
      }
    }
    if (end == End::NoResult || (budget_flag) ||
        (rejected_all && evaluator.evaluations >= evaluator.max_evaluations)) {
      stop = Stop::Budget;
      break;
    }
    const double v = violation(s.c, cons);
    if (cons.empty() && v <= 0.000001 && end == End::Normal) {
      stop = Stop::Converged;
      break;
    }
    for (std::size_t j = 0; j < cons.size(); ++j) {
      const double moved = lambda[j] + L.rho * s.c[j];
      lambda[j] = cons[j].sense == Sense::Eq ? moved : std::max(moved, 0.0);
    }
    if (!cons.empty() && end == End::Normal && v <= 0.01 * tol) {
      stop = Stop::Converged;
      break;
    }
    if (v > 0.25 * v_start) L.rho = std::min(10 * L.rho, kMaxRho);
  }

  const double final_v = violation(s.c, cons);
  Outcome out{Outcome::Solved};
  out.x = x;
  out.value = s.f;
  switch (stop) {
    case Stop::Converged:
      out.finished = true;
      return out;
    case Stop::Cap:
      if (final_v > 10 * tol) return Outcome{};
      out.finished = final_v <= tol;
      return out;
    case Stop::Budget:
      if (final_v > 10 * tol) return Outcome{Outcome::LimitNoFeasible};
      out.finished = false;
      return out;
  }
  return out;
}

}  // namespace cellwright_engine::cmd::solver
