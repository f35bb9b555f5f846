// Simplex LP: the sheet is never trusted to be linear. Unit steps of each variable measure
// the slopes, one further point checks them, and only then a dense two-phase tableau simplex
// solves the linear program, with depth-first branch and bound for whole-number variables.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cmd/solver/solver.h"

namespace cellwright_engine::cmd::solver {

namespace {

// Solves linear models in layers. simplex_lp samples the sheet through the evaluator, builds rows
// and costs and checks them at one more point; linear_program turns these with the bounds into a
// Tableau; simplex and pivot work on it. With whole-number variables, branch_and_bound calls
// linear_program again with narrower bounds for each node. The work budget is passed by reference
// and shared by all those calls, so a long search runs out as a whole.
constexpr double kEnterTol = 0.000000001;
constexpr double kRatioTie = 0.000000000001;
constexpr std::size_t kBlandAfter = 50;

// Ties a tableau column to its variable; a sign of -1 means that the variable falls as the column
// grows.
struct Column {
  std::size_t variable = 0;
  double sign = 1;
};

// r -= e·p over one row; the rows never overlap, which lets the compiler vectorise this.
void subtract_scaled(double* __restrict r, const double* __restrict p, double e, std::size_t w) {
  std::size_t k = 0;
  for (; k + 4 <= w; k += 4) {
    r[k] -= e * p[k];
    r[k + 1] -= e * p[k + 1];
    r[k + 2] -= e * p[k + 2];
    r[k + 3] -= e * p[k + 3];
  }
  for (; k < w; ++k) r[k] -= e * p[k];
}

}  // namespace

// Scales the pivot row so its entry is 1 and clears the column from the other rows and the
// objective. It leaves t.basis alone, so the caller must record the new basic column.
void pivot(Tableau& t, std::size_t row, std::size_t col) {
  const std::size_t rows = t.rows();
  if (row >= rows || col >= t.width) return;
  double* p = t.row(row);
  const double entry = p[col];
  if (entry == 0) return;
  const std::size_t w = t.width;
  const double inv = 1 / entry;
  for (std::size_t k = 0; k < w; ++k) p[k] *= inv;
  // Written exactly, as is the 0 in the eliminated rows, so rounding does not leave small residues
  // in a basic column.
  p[col] = 1;
  const auto eliminate = [&](double* r) {
    const double e = r[col];
    if (e == 0) return;
    subtract_scaled(r, p, e, w);
    r[col] = 0;
  };
  for (std::size_t r = 0; r < rows; ++r) {
    if (r != row) eliminate(t.row(r));
  }
  if (t.objective.size() == w) eliminate(t.objective.data());
}

// Improves the tableau one pivot at a time until no column has a negative reduced cost. It needs a
// basis whose columns are already cleared from the objective row and non-negative right sides.
LpEnd simplex(Tableau& t, std::uint64_t& budget, const std::atomic<bool>* stop) {
  const std::size_t rows = t.rows();
  const std::size_t w = t.width;
  // An iteration is charged by the cells it may touch: 3 rows of width 8 cost 4 * 8 = 32 units.
  const std::uint64_t cost = std::max<std::uint64_t>(1, (rows + 1) * w);
  const std::size_t columns = w == 0 ? 0 : w - 1;
  std::size_t degenerate = 0;
  for (;;) {
    if (budget < cost) return LpEnd::Limit;
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return LpEnd::Limit;
    budget -= cost;
    if (columns == 0) return LpEnd::Optimal;
    std::optional<std::size_t> enter;
    // Normally the most negative reduced cost enters. After more than 50 steps in a row without
    // progress, the first eligible column is taken instead, which with the tie rule below prevents
    // endless cycling.
    const bool bland = degenerate > kBlandAfter;
    for (std::size_t j = 0; j < columns; ++j) {
      if (j < t.can_enter.size() && !t.can_enter[j]) continue;
      const double d = t.objective[j];
      if (!(d < -kEnterTol)) continue;
      if (bland) {
        enter = j;
        break;
      }
      if (!enter || d < t.objective[*enter]) enter = j;
    }
    if (!enter) return LpEnd::Optimal;
    std::optional<std::size_t> leave;
    double best = 0;
    for (std::size_t r = 0; r < rows; ++r) {
      const double* row = t.row(r);
      const double e = row[*enter];
      // Only rows with a positive entry limit the growth of the entering column. If there are
      // none, it can grow for ever and the problem is unbounded.
      if (!(e > kEnterTol)) continue;
      const double ratio = row[w - 1] / e;
      if (!leave || ratio < best - kRatioTie) {
        leave = r;
        // Among equal ratios the row whose basic column has the lowest index leaves, the other
        // half of the rule against cycling.
        best = ratio;
      } else if (std::fabs(ratio - best) <= kRatioTie && t.basis[r] < t.basis[*leave]) {
        leave = r;
        best = ratio;
      }
    }
    if (!leave) return LpEnd::Unbounded;
    degenerate = best <= kEnterTol ? degenerate + 1 : 0;
    pivot(t, *leave, *enter);
    t.basis[*leave] = *enter;
  }
}

// Minimises cost over the rows and bounds in two phases: the first finds a feasible basis with the
// help of artificial columns, the second optimises the real costs from there. The optimum is
// mapped back to the original variables at the end.
Outcome linear_program(const std::vector<LinearRow>& lines, const std::vector<double>& cost,
                       const std::vector<double>& lo, const std::vector<double>& hi,
                       std::uint64_t& budget, const std::atomic<bool>* stop) {
  const std::size_t n = std::min(lo.size(), hi.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (lo[i] > hi[i]) return Outcome{};
  }
  // Standard form: every column non-negative, each variable measured from a finite bound.
  std::vector<Column> columns;
  std::vector<double> shift(n, 0);
  std::vector<std::vector<std::size_t>> of_variable(n);
  struct SparseRow {
    std::vector<std::pair<std::size_t, double>> entries;
    Sense sense = Sense::Le;
    double rhs = 0;
  };
  std::vector<SparseRow> bounds;
  for (std::size_t i = 0; i < n; ++i) {
    const bool has_lo = std::isfinite(lo[i]);
    const bool has_hi = std::isfinite(hi[i]);
    // A variable from 2 to 5 becomes x = 2 + y with an added row y <= 3. With only an upper bound
    // of 5 it becomes x = 5 - y and needs no row.
    if (has_lo) {
      shift[i] = lo[i];
      of_variable[i].push_back(columns.size());
      if (has_hi) bounds.push_back(SparseRow{{{columns.size(), 1.0}}, Sense::Le, hi[i] - lo[i]});
      columns.push_back(Column{i, 1});
    } else if (has_hi) {
      shift[i] = hi[i];
      of_variable[i].push_back(columns.size());
      columns.push_back(Column{i, -1});
    } else {
      // A variable without bounds is split into two non-negative columns, x = y1 - y2.
      of_variable[i].push_back(columns.size());
      columns.push_back(Column{i, 1});
      of_variable[i].push_back(columns.size());
      columns.push_back(Column{i, -1});
    }
  }
  const std::size_t structural = columns.size();
  const std::size_t m = lines.size() + bounds.size();

  // Dense rows over the structural columns, right sides made non-negative.
  std::vector<std::vector<double>> dense(m, std::vector<double>(structural, 0));
  std::vector<Sense> sense(m);
  std::vector<double> rhs(m);
  for (std::size_t r = 0; r < lines.size(); ++r) {
    double b = lines[r].rhs;
    for (std::size_t i = 0; i < n && i < lines[r].a.size(); ++i) {
      const double a = lines[r].a[i];
      for (const std::size_t col : of_variable[i]) dense[r][col] = a * columns[col].sign;
      // Moving the variable's origin moves the right side too: x + z <= 10 with x shifted by 2
      // becomes y + z <= 8.
      b -= a * shift[i];
    }
    sense[r] = lines[r].sense;
    rhs[r] = b;
  }
  for (std::size_t k = 0; k < bounds.size(); ++k) {
    const std::size_t r = lines.size() + k;
    for (const auto& [col, a] : bounds[k].entries) dense[r][col] = a;
    sense[r] = bounds[k].sense;
    rhs[r] = bounds[k].rhs;
  }
  double scale = 1;
  for (std::size_t r = 0; r < m; ++r) {
    // The starting basis needs non-negative right sides, so the row is multiplied by -1 and its
    // sense turned round: -y <= -3 becomes y >= 3. An equality keeps its sense.
    if (rhs[r] < 0) {
      for (double& a : dense[r]) a = -a;
      rhs[r] = -rhs[r];
      if (sense[r] == Sense::Le) {
        sense[r] = Sense::Ge;
      } else if (sense[r] == Sense::Ge) {
        sense[r] = Sense::Le;
      }
    }
    scale = std::max(scale, std::fabs(rhs[r]));
  }
  // Le rows get a slack, Eq rows an artificial, and Ge rows both. The slacks come first, so any
  // index from first_artificial up to the right-side column is artificial.
  std::size_t slacks = 0, artificials = 0;
  for (std::size_t r = 0; r < m; ++r) {
    if (sense[r] != Sense::Eq) ++slacks;
    if (sense[r] != Sense::Le) ++artificials;
  }
  const std::size_t first_artificial = structural + slacks;
  Tableau t;
  t.width = structural + slacks + artificials + 1;
  t.cells.assign(m * t.width, 0);
  t.basis.assign(m, 0);
  std::size_t slack = structural, artificial = first_artificial;
  for (std::size_t r = 0; r < m; ++r) {
    double* row = t.row(r);
    std::copy(dense[r].begin(), dense[r].end(), row);
    row[t.width - 1] = rhs[r];
    // A slack can start in the basis since it equals the non-negative right side. The surplus of a
    // Ge row would start negative, so an artificial takes its place.
    if (sense[r] == Sense::Le) {
      row[slack] = 1;
      t.basis[r] = slack++;
    } else if (sense[r] == Sense::Ge) {
      row[slack++] = -1;
      row[artificial] = 1;
      t.basis[r] = artificial++;
    } else {
      row[artificial] = 1;
      t.basis[r] = artificial++;
    }
  }
  dense.clear();
  dense.shrink_to_fit();

  if (artificials > 0) {
    t.objective.assign(t.width, 0);
    for (std::size_t j = first_artificial; j + 1 < t.width; ++j) t.objective[j] = 1;
    // Subtracting the rows with basic artificials clears those columns from the objective row,
    // which simplex requires. The last entry then holds minus the sum of the artificials.
    for (std::size_t r = 0; r < m; ++r) {
      if (t.basis[r] < first_artificial) continue;
      const double* row = t.row(r);
      for (std::size_t k = 0; k < t.width; ++k) t.objective[k] -= row[k];
    }
    t.can_enter.assign(t.width - 1, true);
    if (simplex(t, budget, stop) == LpEnd::Limit) return Outcome{Outcome::LimitNoFeasible};
    // A sum of artificials that stays above the scaled tolerance means that no point meets all the
    // rows.
    if (-t.objective[t.width - 1] > 0.0000001 * scale) return Outcome{};
    // Artificials still basic at zero are swapped for real columns. If a row has no usable entry
    // it is redundant, and its artificial may stay.
    for (std::size_t r = 0; r < m; ++r) {
      if (t.basis[r] < first_artificial) continue;
      const double* row = t.row(r);
      for (std::size_t j = 0; j < first_artificial; ++j) {
        if (std::fabs(row[j]) > 0.000000001) {
          pivot(t, r, j);
          t.basis[r] = j;
          break;
        }
      }
    }
  }

  // Phase 2 over the original costs; artificial columns may leave but never come back.
  std::vector<double> column_cost(t.width - 1, 0);
  for (std::size_t j = 0; j < structural; ++j) {
    const std::size_t i = columns[j].variable;
    column_cost[j] = (i < cost.size() ? cost[i] : 0) * columns[j].sign;
  }
  t.objective.assign(t.width, 0);
  std::copy(column_cost.begin(), column_cost.end(), t.objective.begin());
  // Removes the cost of each basic column so that the row holds reduced costs for the basis left
  // by phase one.
  for (std::size_t r = 0; r < m; ++r) {
    const double cb = column_cost[t.basis[r]];
    if (cb == 0) continue;
    const double* row = t.row(r);
    for (std::size_t k = 0; k < t.width; ++k) t.objective[k] -= cb * row[k];
  }
  t.can_enter.assign(t.width - 1, true);
  for (std::size_t j = first_artificial; j + 1 < t.width; ++j) t.can_enter[j] = false;
  switch (simplex(t, budget, stop)) {
    case LpEnd::Limit:
      return Outcome{Outcome::LimitNoFeasible};
    case LpEnd::Unbounded:
      return Outcome{Outcome::Unbounded};
    case LpEnd::Optimal:
      break;
  }
  std::vector<double> value(t.width - 1, 0);
  // Columns outside the basis are zero, so only the basic ones take a value from the right side.
  for (std::size_t r = 0; r < m; ++r) value[t.basis[r]] = t.row(r)[t.width - 1];
  Outcome out{Outcome::Solved};
  out.x = shift;
  for (std::size_t j = 0; j < structural; ++j)
    out.x[columns[j].variable] += columns[j].sign * value[j];
  out.value = 0;
  for (std::size_t i = 0; i < n && i < cost.size(); ++i) out.value += cost[i] * out.x[i];
  out.finished = true;
  return out;
}

// Explores bounds depth first, calling relaxation for each node and keeping the best whole-number
// solution as incumbent. Values are compared as minimised, so relaxation must return a value where
// lower is better.
Outcome branch_and_bound(const std::vector<double>& lo, const std::vector<double>& hi,
                         const std::vector<bool>& integer, std::size_t node_limit,
                         const Relaxation& relaxation, double integer_optimality) {
  struct Node {
    std::vector<double> lo, hi;
  };
  std::vector<Node> stack{{lo, hi}};
  std::optional<Outcome> incumbent;
  std::size_t nodes = 0;
  bool relaxation_limit = false;
  // On an early end the incumbent is still returned, marked unfinished; without one the result is
  // LimitNoFeasible.
  const auto stopped = [&]() {
    if (incumbent) {
      Outcome o = *incumbent;
      o.finished = false;
      return o;
    }
    return Outcome{Outcome::LimitNoFeasible};
  };
  while (!stack.empty()) {
    Node node = std::move(stack.back());
    stack.pop_back();
    if (nodes >= node_limit) return stopped();
    Outcome r = relaxation(node.lo, node.hi);
    const bool first = nodes == 0;
    ++nodes;
    if (r.status == Outcome::LimitNoFeasible) return stopped();
    if (r.status == Outcome::Unbounded) {
      // Only the first node, with the full bounds, can show the whole problem to be unbounded; a
      // later one is passed over.
      if (first) return Outcome{Outcome::Unbounded};
      continue;
    }
    if (r.status != Outcome::Solved) continue;
    if (!r.finished) relaxation_limit = true;
    if (incumbent) {
      const double z = incumbent->value;
      // A node must beat the incumbent by the allowed gap: with an incumbent of 100 and
      // integer_optimality 0.05 the bar is just under 95, so a node at 96 is dropped. The last
      // term stops nodes that differ only by rounding.
      const double bar = z - integer_optimality * std::max(std::fabs(z), 0.000000000001) -
                         0.000000001 * (std::fabs(z) + 1);
      if (r.value >= bar) continue;
    }
    std::optional<std::size_t> branch;
    double farthest = 0;
    for (std::size_t i = 0; i < r.x.size() && i < integer.size(); ++i) {
      if (!integer[i]) continue;
      const double d = std::fabs(r.x[i] - std::round(r.x[i]));
      // A value within 0.000001 of a whole number counts as whole and is rounded when the solution
      // is accepted.
      if (d <= 0.000001) continue;
      // Branches on the variable farthest from a whole number; on a tie the later one is taken.
      if (!branch || d >= farthest) {
        branch = i;
        farthest = d;
      }
    }
    if (!branch) {
      for (std::size_t i = 0; i < r.x.size() && i < integer.size(); ++i) {
        if (integer[i]) r.x[i] = std::round(r.x[i]);
      }
      r.finished = true;
      incumbent = std::move(r);
      continue;
    }
    const std::size_t k = *branch;
    const double c = r.x[k];
    Node down = node, up = std::move(node);
    // At 2.3 one child gets an upper bound of 2 and the other a lower bound of 3, which cuts off
    // 2.3 without losing a whole number.
    down.hi[k] = std::min(down.hi[k], std::floor(c));
    up.lo[k] = std::max(up.lo[k], std::ceil(c));
    // The child nearer to the value is pushed last and so explored first: for 2.3 that is the one
    // with upper bound 2. An early incumbent prunes more nodes.
    if (c - std::floor(c) < 0.5) {
      stack.push_back(std::move(up));
      stack.push_back(std::move(down));
    } else {
      stack.push_back(std::move(down));
      stack.push_back(std::move(up));
    }
  }
  if (incumbent) {
    // The search covered the tree, but if a relaxation stopped at its limit its values may not be
    // the best, so the result is not called finished.
    incumbent->finished = !relaxation_limit;
    return *incumbent;
  }
  return Outcome{relaxation_limit ? Outcome::LimitNoFeasible : Outcome::Infeasible};
}

// Uses n + 2 evaluations at most: the start, one step per variable and one check point. The sheet
// is not read again after that, as everything else works on the measured coefficients.
Outcome simplex_lp(Evaluator& evaluator, const Goal& goal, const std::vector<double>& start,
                   const std::vector<double>& lo, const std::vector<double>& hi,
                   const std::vector<bool>& integer, double integer_optimality) {
  const std::size_t n = start.size();
  Outcome not_linear;
  not_linear.not_linear = true;
  const auto e0 = evaluator.eval(start);
  if (!e0) return Outcome{Outcome::LimitNoFeasible};
  const double f0 = e0->objective;
  if (!std::isfinite(f0)) return not_linear;
  for (const double g : e0->g) {
    if (!std::isfinite(g)) return not_linear;
  }
  const std::size_t m = e0->g.size();
  std::vector<double> c(n);
  std::vector<std::vector<double>> a(m, std::vector<double>(n));
  std::vector<double> x = start;
  for (std::size_t k = 0; k < n; ++k) {
    // Steps one variable at a time from the start and restores it, so each difference is that
    // variable's slope alone. With A1 at 4, a formula 3*A1 goes from 12 to 15 and gives 3.
    x[k] = start[k] + 1;
    const auto e = evaluator.eval(x);
    x[k] = start[k];
    if (!e) return Outcome{Outcome::LimitNoFeasible};
    c[k] = e->objective - f0;
    for (std::size_t j = 0; j < m; ++j) a[j][k] = e->g[j] - e0->g[j];
  }
  // Takes the slopes back to the origin to find the constant term: 3*A1 + 2 is 14 at A1 = 4, and
  // 14 - 3 * 4 = 2.
  double fc = f0;
  for (std::size_t k = 0; k < n; ++k) fc -= c[k] * start[k];
  std::vector<double> b(m);
  for (std::size_t j = 0; j < m; ++j) {
    b[j] = e0->g[j];
    for (std::size_t k = 0; k < n; ++k) b[j] -= a[j][k] * start[k];
  }
  std::vector<double> t(n);
  for (std::size_t k = 0; k < n; ++k) {
    // The check point moves all variables at once by uneven amounts, the first three by +1.7, -0.8
    // and +2.3, so that products and curves are unlikely to match the prediction.
    t[k] = k % 2 == 0 ? start[k] + 1.7 + 0.3 * static_cast<double>(k % 5)
                      : start[k] - 0.6 - 0.2 * static_cast<double>(k % 3);
  }
  const auto et = evaluator.eval(t);
  if (!et) return Outcome{Outcome::LimitNoFeasible};
  {
    const double F = et->objective;
    if (!std::isfinite(F)) return not_linear;
    double predicted = fc, spread = 0;
    for (std::size_t k = 0; k < n; ++k) {
      predicted += c[k] * t[k];
      spread += std::fabs(c[k] * t[k]);
    }
    // Written as a negated comparison so that a NaN in the prediction, left by a failed unit step,
    // also counts as not linear. The allowance grows with the size of the terms.
    if (!(std::fabs(F - predicted) <= 0.000001 * (std::fabs(F) + 1 + spread))) return not_linear;
    for (std::size_t j = 0; j < m; ++j) {
      const double G = j < et->g.size() ? et->g[j] : std::numeric_limits<double>::quiet_NaN();
      if (!std::isfinite(G)) return not_linear;
      double p = b[j], s = 0;
      for (std::size_t k = 0; k < n; ++k) {
        p += a[j][k] * t[k];
        s += std::fabs(a[j][k] * t[k]);
      }
      if (!(std::fabs(G - p) <= 0.000001 * (std::fabs(G) + 1 + s))) return not_linear;
    }
  }
  std::vector<LinearRow> rows;
  rows.reserve(m + 1);
  // A difference a*x + b compared with 0 is the same as a*x compared with -b, which is the form
  // linear_program takes.
  for (std::size_t j = 0; j < m; ++j)
    rows.push_back(LinearRow{std::move(a[j]), evaluator.constraints[j].sense, -b[j]});
  std::vector<double> cost(n, 0);
  if (goal.kind == Goal::Value) {
    // A target value becomes an equality row and the costs stay zero, so any point that meets all
    // the rows is a solution.
    rows.push_back(LinearRow{c, Sense::Eq, goal.target - fc});
  } else {
    // linear_program minimises, so a maximum is sought by negating the slopes.
    for (std::size_t k = 0; k < n; ++k) cost[k] = goal.kind == Goal::Max ? -c[k] : c[k];
  }
  const std::uint64_t rm = rows.size(), rn = n;
  std::uint64_t budget =
      std::max<std::uint64_t>((2 * rm + 4 * rn + 1) * (rm + 2 * rn + 1), 2000000000ULL);
  // Captures budget by reference, so the nodes of branch_and_bound draw on one allowance instead
  // of starting afresh.
  const auto relax = [&](const std::vector<double>& node_lo, const std::vector<double>& node_hi) {
    return linear_program(rows, cost, node_lo, node_hi, budget, evaluator.stop);
  };
  if (std::find(integer.begin(), integer.end(), true) == integer.end()) return relax(lo, hi);
  return branch_and_bound(lo, hi, integer, 10000, relax, integer_optimality);
}

}  // namespace cellwright_engine::cmd::solver
