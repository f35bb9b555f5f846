// Evolutionary: a generational genetic search with one elite, feasibility-first comparison,
// tournament selection, blend crossover and Gaussian mutation, then a pattern-search polish.
// The generator is seeded from the model, so the same model on the same sheet repeats exactly.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/solver/solver.h"

namespace cellwright_engine::cmd::solver {

namespace {

// Searches by evolving a population inside finite bounds. evolutionary makes those bounds, fills
// the population, breeds generations until they converge, stall or run out of budget, then refines
// the best member with small steps. Every candidate passes through EvoSearch::repair and then
// score, and better is the one ordering used throughout. All randomness comes from one Rng, so the
// number and order of its calls are part of what makes a run repeatable.
struct Member {
  std::vector<double> x;
  double f = kInf;
  double violation = kInf;
};

// Holds references to the caller's evaluator, goal and integer flags, so it must not outlive the
// call that made it.
struct EvoSearch {
  Evaluator& ev;
  const Goal& goal;
  std::vector<double> lower, upper;
  const std::vector<bool>& integer;
  double tol = 0;

  bool feasible(const Member& m) const { return m.violation <= tol; }
  // Strictly better only: on equal terms the member already held stays.
  bool better(const Member& a, const Member& b) const {
    // A feasible member beats an infeasible one whatever their objectives; two feasible ones
    // compare by f and two infeasible ones by violation, which pulls the population towards the
    // feasible region.
    const bool fa = feasible(a), fb = feasible(b);
    if (fa != fb) return fa;
    if (fa) return a.f < b.f;
    return a.violation < b.violation;
  }

  std::optional<Member> score(std::vector<double> x) {
    auto e = ev.eval(x);
    if (!e) return std::nullopt;
    const Shaped s = shape(*e, ev.constraints, goal);
    Member m;
    m.x = std::move(x);
    m.f = std::isfinite(s.f) ? s.f : kInf;
    double v = 0;
    // One constraint that is not finite makes the whole member infinitely infeasible. Without this
    // flag a NaN could be dropped by std::max and the member pass as feasible.
    bool finite = true;
    for (std::size_t j = 0; j < s.c.size(); ++j) {
      if (!std::isfinite(s.c[j])) finite = false;
      const double r = j < ev.constraints.size() && ev.constraints[j].sense == Sense::Eq
                           ? std::fabs(s.c[j])
                           : s.c[j];
      v = std::max(v, r);
    }
    m.violation = finite && std::isfinite(v) ? v : kInf;
    return m;
  }

  void repair(std::vector<double>& x) const {
    for (std::size_t i = 0; i < x.size() && i < lower.size(); ++i) {
      x[i] = std::isfinite(x[i]) ? std::clamp(x[i], lower[i], upper[i]) : lower[i];
      // Rounding can leave the range, so the value is clamped again to the whole numbers inside
      // it: with bounds 0.5 to 3.4, 0.5 rounds to 1, and 3.4 gives 3. The range must contain a
      // whole number, which evolutionary checks first.
      if (i < integer.size() && integer[i])
        x[i] = std::clamp(std::round(x[i]), std::ceil(lower[i]), std::floor(upper[i]));
    }
  }
};

}  // namespace

Rng::Rng(std::uint64_t seed) : state(seed ^ 0x2545F4914F6CDD1DULL) {}

std::uint64_t Rng::next() {
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, so the result lies in 0 up to but not
// including 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * 0x1p-53; }

double Rng::normal() {
  // uniform can return 0, whose logarithm is infinite; the floor keeps the result finite.
  const double u1 = std::max(uniform(), 0x1p-1022);
  const double u2 = uniform();
  return std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

std::size_t Rng::below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

Outcome evolutionary(Evaluator& evaluator, const EvoOptions& options,
                     const std::vector<double>& start, const std::vector<double>& lo,
                     const std::vector<double>& hi, const std::vector<bool>& integer,
                     const Goal& goal) {
  const std::size_t n = start.size();
  EvoSearch search{evaluator, goal, {}, {}, integer, feasibility_tolerance(evaluator.constraints)};
  std::vector<double> from(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double l = i < lo.size() ? lo[i] : -kInf;
    const double h = i < hi.size() ? hi[i] : kInf;
    from[i] = std::max(l, std::min(start[i], h));
    // Random sampling needs a finite range, so an open side is put 100 away from the start: a
    // start of 20 without bounds searches -80 to 120, and members cannot leave that range.
    search.lower.push_back(std::isfinite(l) ? l : from[i] - 100);
    search.upper.push_back(std::isfinite(h) ? h : from[i] + 100);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (search.lower[i] > search.upper[i]) return Outcome{};
    // A range such as 1.2 to 1.8 holds no whole number, so repair would have nothing to clamp to.
    if (i < integer.size() && integer[i] &&
        std::ceil(search.lower[i]) > std::floor(search.upper[i]))
      return Outcome{};
  }
  std::vector<double> width(n);
  for (std::size_t i = 0; i < n; ++i)
    width[i] = std::max(search.upper[i] - search.lower[i], 0.000000001);
  const std::size_t P = std::clamp<std::size_t>(options.population_size, 10, 1000);
  Rng rng(options.random_seed);

  Outcome::Stop stop = Outcome::Converged;
  std::vector<Member> population;
  bool out_of_budget = false;
  for (std::size_t k = 0; k < P; ++k) {
    std::vector<double> x = from;
    // The first member is the user's own starting point, moved inside the bounds; the others are
    // drawn evenly from the range.
    if (k > 0) {
      for (std::size_t i = 0; i < n; ++i)
        x[i] = search.lower[i] + (search.upper[i] - search.lower[i]) * rng.uniform();
    }
    search.repair(x);
    auto m = search.score(std::move(x));
    if (!m) {
      if (population.empty()) return Outcome{Outcome::LimitNoFeasible};
      out_of_budget = true;
      break;
    }
    population.push_back(std::move(*m));
  }
  Member best = population.front();
  for (const Member& m : population) {
    if (search.better(m, best)) best = m;
  }

  if (out_of_budget) {
    stop = Outcome::Limit;
  } else {
    std::uint64_t g = 0, improved = 0;
    for (;;) {
      // Convergence is tested only after five generations and with a feasible best, so a chance
      // cluster at the start does not end the search.
      if (g >= 5 && search.feasible(best)) {
        std::size_t close = 0;
        const double reach = options.convergence * std::max(std::fabs(best.f), 1.0);
        for (const Member& m : population) {
          if (search.feasible(m) && std::fabs(m.f - best.f) <= reach) ++close;
        }
        // At least 99% of the members must be feasible and close to the best: with 100 members, 99
        // are enough.
        if (100 * close >= 99 * P) {
          stop = Outcome::Converged;
          break;
        }
      }
      if ((g > improved ? g - improved : 0) >= options.generations_without_improvement) {
        stop = Outcome::NoImprovement;
        break;
      }
      const auto pick = [&]() -> const Member& {
        const std::size_t i1 = rng.below(population.size());
        const std::size_t i2 = rng.below(population.size());
        return search.better(population[i2], population[i1]) ? population[i2] : population[i1];
      };
      // The best member goes into the next generation unchanged, so breeding can never lose it.
      std::vector<Member> next{best};
      bool spent = false;
      while (next.size() < P) {
        const Member& a = pick();
        const Member& b = pick();
        std::vector<double> x(n);
        for (std::size_t i = 0; i < n; ++i) {
          const double u = rng.uniform();
          const double m = rng.uniform();
          // The factor runs from -0.25 to 1.25, so children can land slightly outside their
          // parents: parents 10 and 20 give 7.5 to 22.5.
          x[i] = a.x[i] + (b.x[i] - a.x[i]) * (1.5 * u - 0.25);
          if (m < options.mutation_rate) x[i] += width[i] * 0.1 * rng.normal();
        }
        search.repair(x);
        auto child = search.score(std::move(x));
        if (!child) {
          spent = true;
          break;
        }
        next.push_back(std::move(*child));
      }
      if (spent) {
        stop = Outcome::Limit;
        break;
      }
      population = std::move(next);
      ++g;
      for (const Member& m : population) {
        if (!search.better(m, best)) continue;
        // Tiny gains still replace best but do not reset the stall counter, otherwise endless
        // small steps could keep the search going.
        const bool counts =
            !search.feasible(best) || best.f - m.f > 0.000000001 * std::max(std::fabs(best.f), 1.0);
        best = m;
        if (counts) improved = g;
      }
    }
  }

  // Polish: a compass search around the best member, on the continuous variables.
  std::vector<double> steps(n);
  for (std::size_t i = 0; i < n; ++i) steps[i] = 0.01 * width[i];
  const auto continuous = [&](std::size_t i) { return i >= integer.size() || !integer[i]; };
  bool polishing = true;
  for (int sweep = 0; sweep < 10000 && polishing; ++sweep) {
    bool movable = false;
    for (std::size_t i = 0; i < n; ++i) {
      // Steps start at 1% of the width and halve after each sweep that finds nothing: with width
      // 100 they go from 1 to below 0.0000001 after 24 halvings, and polishing stops.
      if (continuous(i) && steps[i] > std::max(width[i], 1.0) * 0.000000001) movable = true;
    }
    if (!movable) break;
    bool better_found = false;
    for (std::size_t i = 0; i < n && polishing; ++i) {
      if (!continuous(i)) continue;
      for (const double dir : {1.0, -1.0}) {
        std::vector<double> x = best.x;
        x[i] += dir * steps[i];
        search.repair(x);
        // repair may push the step back onto the same point, for instance at a bound; skipping it
        // saves an evaluation.
        if (x == best.x) continue;
        auto m = search.score(std::move(x));
        if (!m) {
          polishing = false;
          break;
        }
        if (search.better(*m, best)) {
          best = std::move(*m);
          better_found = true;
          break;
        }
      }
    }
    if (polishing && !better_found) {
      for (double& s : steps) s /= 2;
    }
  }

  if (search.feasible(best)) {
    Outcome out{Outcome::Solved};
    out.x = best.x;
    out.value = best.f;
    out.finished = stop != Outcome::Limit;
    out.stop = stop;
    return out;
  }
  // Without a feasible member, a spent budget is told apart from a search that ended on its own,
  // as only the former might succeed with more evaluations.
  return Outcome{stop == Outcome::Limit ? Outcome::LimitNoFeasible : Outcome::Infeasible};
}

}  // namespace cellwright_engine::cmd::solver
