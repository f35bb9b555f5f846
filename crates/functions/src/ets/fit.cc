/*
 * Fits an additive exponential smoothing model, with level, trend and an optional season, by least
 * squares. fit() takes starting values from initial_state, scores parameter triples through
 * Objective, which clamps them and runs filter, and searches first on a coarse grid and then with
 * a Nelder-Mead simplex. A last run of filter with the chosen parameters yields the end state and
 * the one-step errors. The starting state is computed once and stays the same for the whole
 * search, so scores differ through the parameters alone.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "cellwright_functions/ets.h"

namespace cellwright_functions::ets {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The default score of infinity lets a first finite score replace an unset vertex.
struct Vertex {
  std::array<double, 3> p{};
  double f = kInf;
};

Params as_params(const std::array<double, 3>& p) { return Params{p[0], p[1], p[2]}; }
std::array<double, 3> as_array(const Params& p) { return {p.alpha, p.beta, p.gamma}; }

// Keeps a pointer to the values and a reference to the initial state, not copies, so both must
// outlive it. k is the number of free parameters.
class Objective {
 public:
  Objective(const double* values, std::size_t n, const State& initial, int k)
      : values_(values), n_(n), initial_(initial), k_(k) {}

  // The vertex of a clamped parameter triple with its SSE; a non-finite SSE
  // counts as +inf so that it never wins a comparison.
  Vertex vertex(std::array<double, 3> p) const {
    const Params c = clamp(as_params(p), k_);
    const double sse = filter(values_, n_, initial_, c, nullptr).sse;
    // Stores the clamped triple, so the simplex holds the point that was scored and not the one
    // that was asked for.
    return Vertex{as_array(c), std::isfinite(sse) ? sse : kInf};
  }

 private:
  const double* values_;
  std::size_t n_;
  const State& initial_;
  int k_;
};

}  // namespace

// Parameters from index k on are forced to 0, so k = 2 switches gamma off; the others are limited
// to 0..1.
Params clamp(Params p, int k) {
  std::array<double, 3> a = as_array(p);
  for (int i = 0; i < 3; ++i) {
    if (i >= k) {
      a[i] = 0;
    } else if (a[i] < 0) {
      a[i] = 0;
    } else if (a[i] > 1) {
      a[i] = 1;
    }
  }
  return as_params(a);
}

std::vector<double> detrend(const double* y, std::size_t n) {
  std::vector<double> r(n);
  if (n == 0) return r;
  const double nn = static_cast<double>(n);
  double i_mean = 0, y_mean = 0;
  for (std::size_t i = 0; i < n; ++i) {
    i_mean += static_cast<double>(i);
    y_mean += y[i];
  }
  i_mean /= nn;
  y_mean /= nn;
  double sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double di = static_cast<double>(i) - i_mean;
    sxy += di * (y[i] - y_mean);
    sxx += di * di;
  }
  // A single value has no spread in its index, so the slope is 0 and the residual is 0.
  const double b = sxx > 0 ? sxy / sxx : 0;
  const double c = y_mean - i_mean * b;
  for (std::size_t i = 0; i < n; ++i) r[i] = y[i] - (c + b * static_cast<double>(i));
  return r;
}

State initial_state(const double* y, std::size_t n, std::size_t s) {
  State st;
  if (s >= 2) {
    std::vector<double> sum(s, 0.0);
    std::vector<std::size_t> count(s, 0);
    // Two full seasons are needed for the centred averages; a shorter series uses residuals from a
    // straight line instead.
    if (n >= 2 * s) {
      // Centred moving averages over the first two to four seasons.
      const std::size_t m = std::max(2 * s, std::min(4 * s, n));
      const std::size_t h = s / 2;
      for (std::size_t k = h; k + h < m; ++k) {
        double avg;
        if (s % 2 == 1) {
          double t = 0;
          for (std::size_t i = k - h; i <= k + h; ++i) t += y[i];
          avg = t / static_cast<double>(s);
        } else {
          // An even season has no middle value, so the window takes s + 1 values with half weight
          // at the ends. For s = 4 the weights 0.5, 1, 1, 1, 0.5 add up to 4.
          double t = 0.5 * y[k - h];
          for (std::size_t i = k - h + 1; i + 1 <= k + h; ++i) t += y[i];
          t += 0.5 * y[k + h];
          avg = t / static_cast<double>(s);
        }
        sum[k % s] += y[k] - avg;
        ++count[k % s];
      }
    } else {
      const std::vector<double> r = detrend(y, n);
      for (std::size_t i = 0; i < n; ++i) {
        sum[i % s] += r[i];
        ++count[i % s];
      }
    }
    st.seasonal.assign(s, 0.0);
    double mean = 0;
    for (std::size_t i = 0; i < s; ++i) {
      st.seasonal[i] = count[i] > 0 ? sum[i] / static_cast<double>(count[i]) : 0;
      mean += st.seasonal[i];
    }
    mean /= static_cast<double>(s);
    // Centres the seasonal values on zero, so that the level alone carries the series' height.
    for (double& v : st.seasonal) v -= mean;
  }
  // Level and trend from a line through the first ten deseasonalised values,
  // on t = 1..m, so the level sits one step before the first observation.
  const std::size_t m = std::min<std::size_t>(n, 10);
  if (m == 0) return st;
  std::vector<double> z(m);
  double t_mean = 0, z_mean = 0;
  for (std::size_t i = 0; i < m; ++i) {
    z[i] = y[i] - (st.seasonal.empty() ? 0 : st.seasonal[i % st.seasonal.size()]);
    t_mean += static_cast<double>(i + 1);
    z_mean += z[i];
  }
  t_mean /= static_cast<double>(m);
  z_mean /= static_cast<double>(m);
  double sxy = 0, sxx = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const double dt = static_cast<double>(i + 1) - t_mean;
    sxy += dt * (z[i] - z_mean);
    sxx += dt * dt;
  }
  st.trend = sxx > 0 ? sxy / sxx : 0;
  // The line's value at t = 0. For 3, 5, 7 the trend is 2 and the level 5 - 2 * 2 = 1; the filter
  // adds the trend first and so predicts 3 exactly.
  st.level = z_mean - t_mean * st.trend;
  return st;
}

FilterResult filter(const double* y, std::size_t n, const State& initial, const Params& prm,
                    std::vector<double>* errors) {
  FilterResult r{initial, 0};
  State& st = r.state;
  const std::size_t s = st.seasonal.size();
  std::size_t p = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // The state moves forward before the forecast is compared. With level 1, trend 2, y = 4 and
    // alpha = beta = 0.5, the level becomes 3, the error 1, the trend 2.25 and the final level
    // 3.5.
    st.level += st.trend;
    double e;
    if (s > 0) {
      e = y[i] - (st.level + st.seasonal[p]);
      st.seasonal[p] += prm.gamma * e;
    } else {
      e = y[i] - st.level;
    }
    st.trend += prm.alpha * prm.beta * e;
    r.sse += e * e;
    st.level += prm.alpha * e;
    if (errors) errors->push_back(e);
    // Seasonal values stay in place while p walks round them, so observation i uses slot i % s.
    // Forecasts depend on that layout.
    if (s > 0) p = (p + 1) % s;
  }
  return r;
}

Fit fit(const double* y, std::size_t n, std::size_t season) {
  const std::size_t s = season >= 2 ? season : 0;
  const int k = s > 0 ? 3 : 2;
  const State initial = initial_state(y, n, s);
  const Objective objective(y, n, initial, k);

  // Coarse grid; among equal objectives the first in loop order stays.
  static constexpr double kGrid[5] = {0.05, 0.25, 0.5, 0.75, 0.95};
  Vertex best{{0.5, 0.1, 0.1}, kInf};
  // Without a season clamp sets gamma to 0, so more gamma points would repeat the same score.
  const int gamma_points = s > 0 ? 5 : 1;
  for (double a : kGrid) {
    for (double b : kGrid) {
      for (int g = 0; g < gamma_points; ++g) {
        Vertex v = objective.vertex({a, b, kGrid[g]});
        if (v.f < best.f) best = v;
      }
    }
  }

  // Nelder-Mead simplex on the active parameters, every point clamped.
  std::vector<Vertex> simplex{best};
  for (int j = 0; j < k; ++j) {
    std::array<double, 3> p = best.p;
    // Steps inward from the grid's edges, 0.95 to 0.85 and 0.05 to 0.15, so clamping doesn't
    // collapse the starting simplex.
    p[j] += p[j] > 0.5 ? -0.1 : 0.1;
    simplex.push_back(objective.vertex(p));
  }
  const std::size_t worst = simplex.size() - 1;
  auto by_objective = [](const Vertex& a, const Vertex& b) { return a.f < b.f; };
  for (int iter = 0; iter < 400; ++iter) {
    std::stable_sort(simplex.begin(), simplex.end(), by_objective);
    const Vertex& b = simplex[0];
    double spread = 0;
    for (const Vertex& v : simplex) {
      for (int i = 0; i < 3; ++i) spread = std::max(spread, std::fabs(v.p[i] - b.p[i]));
    }
    if (spread < 1e-7) break;
    // The tiny constant lets the search stop on a perfect fit, where the scores are 0 and a
    // relative tolerance alone would be 0 as well.
    if (std::fabs(simplex[worst].f - b.f) <= std::fabs(b.f) * 1e-12 + 1e-300) break;
    std::array<double, 3> c{};
    for (std::size_t v = 0; v < worst; ++v) {
      for (int i = 0; i < 3; ++i) c[i] += simplex[v].p[i];
    }
    for (int i = 0; i < 3; ++i) c[i] /= static_cast<double>(worst);
    const std::array<double, 3> w = simplex[worst].p;
    // Points on the line through the centroid of the better vertices (t = 0) and the worst vertex
    // (t = 1): -1 reflects, -2 expands, 0.5 contracts.
    auto along = [&](double t) {
      std::array<double, 3> p{};
      for (int i = 0; i < 3; ++i) p[i] = c[i] + t * (w[i] - c[i]);
      return p;
    };
    const Vertex r = objective.vertex(along(-1));
    if (r.f < simplex[0].f) {
      const Vertex e = objective.vertex(along(-2));
      simplex[worst] = e.f < r.f ? e : r;
    } else if (r.f < simplex[worst - 1].f) {
      simplex[worst] = r;
    } else {
      const Vertex q = objective.vertex(along(0.5));
      if (q.f < simplex[worst].f) {
        simplex[worst] = q;
      } else {
        // When contraction fails too, the other vertices move halfway toward the best one and are
        // scored again.
        const std::array<double, 3> bp = simplex[0].p;
        for (std::size_t v = 1; v < simplex.size(); ++v) {
          std::array<double, 3> p{};
          for (int i = 0; i < 3; ++i) p[i] = bp[i] + 0.5 * (simplex[v].p[i] - bp[i]);
          simplex[v] = objective.vertex(p);
        }
      }
    }
  }
  // The loop can run out of iterations just after replacing a vertex, so the order has to be
  // restored before the best is read.
  std::stable_sort(simplex.begin(), simplex.end(), by_objective);
  const Params final_params = clamp(as_params(simplex[0].p), k);

  Fit out;
  out.errors.reserve(n);
  FilterResult last = filter(y, n, initial, final_params, &out.errors);
  out.seasonal = std::move(last.state.seasonal);
  out.level = last.state.level;
  out.trend = last.state.trend;
  out.sse = last.sse;
  out.alpha = final_params.alpha;
  out.beta = final_params.beta;
  out.gamma = final_params.gamma;
  out.season = s;
  out.n = n;
  return out;
}

}  // namespace cellwright_functions::ets
