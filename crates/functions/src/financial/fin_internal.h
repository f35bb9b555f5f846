// What the source files of the financial module share: result helpers, the
// argument-reading macro, the rate solver and the wrappers the table lists.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <variant>

#include "cellwright_functions/financial.h"

namespace cellwright_functions::financial::detail {

using util::Res;

inline Value fin(double x) { return util::finish(Value::number(x)); }
inline Value fin(const Res<double>& r) {
  if (util::failed(r)) return Value(std::get<1>(r));
  return fin(std::get<0>(r));
}
inline Value num_error() { return Value(CellError::Num); }

// An optional argument counts as written when present and not an empty
// literal (a reference to an empty cell is written, with the value 0).
inline bool given(Args args, std::size_t i) {
  return i < args.size() && (!args[i].value.is_empty() || args[i].from_ref);
}

// The payment-timing argument: any non-zero value means the beginning of the period.
inline double timing(double type) { return type != 0 ? 1.0 : 0.0; }

// Finds a root of a present-value residual F: Newton from a list of starts,
// then the first sign change on a fixed grid, bisected. Every stage has a
// fixed step limit, so it ends on every input.
template <class F>
Res<double> solve_rate(const F& f, double guess) {
  const std::array<double, 10> starts{guess, 0.1, 0.01, 0.5, -0.5, 1, 0.001, 5, -0.9, 10};
  // The acceptance threshold follows the residual at the user's guess; a
  // guess whose residual is not a number does not loosen or tighten it
  // beyond the cap.
  double at_guess = std::fabs(f(guess));
  if (!(at_guess < 1e12)) at_guess = 1e12;
  const double tolerance = (at_guess + 1) * 1e-7;
  for (double x : starts) {
    for (int iter = 0; iter < 200; ++iter) {
      const double v = f(x);
      if (!std::isfinite(v)) break;
      const double h = std::max(std::fabs(x), 0.001) * 1e-6;
      const double d = (f(x + h) - f(x - h)) / (2 * h);
      if (d == 0 || !std::isfinite(d)) break;
      double next = x - v / d;
      if (next <= -1) {
        next = (x - 1) / 2;
        if (next <= -1) next = -0.999999999;
      }
      if (std::fabs(next - x) < std::max(std::fabs(next), 1.0) * 1e-12) {
        const double r = f(next);
        if (std::isfinite(r) && std::fabs(r) < tolerance) return next;
        break;
      }
      x = next;
    }
  }
  static constexpr std::array<double, 16> grid{-0.999999, -0.99, -0.9, -0.5, -0.2, 0, 0.05, 0.1,
                                               0.2,       0.5,   1,    2,    5,    10, 100, 1000};
  std::array<double, 16> at{};
  for (std::size_t i = 0; i < grid.size(); ++i) at[i] = f(grid[i]);
  for (std::size_t i = 0; i + 1 < grid.size(); ++i) {
    const double flo = at[i], fhi = at[i + 1];
    if (!std::isfinite(flo) || !std::isfinite(fhi) || !(flo * fhi <= 0)) continue;
    double lo = grid[i], hi = grid[i + 1];
    const bool lo_negative = flo < 0;
    for (int step = 0; step < 200; ++step) {
      const double m = (lo + hi) / 2;
      if ((f(m) < 0) == lo_negative) {
        lo = m;
      } else {
        hi = m;
      }
    }
    return (lo + hi) / 2;
  }
  return CellError::Num;
}

#define CW_FIN_WRAPPERS(X)                                                                          \
  X(pmt) X(ipmt) X(ppmt) X(pv) X(fv) X(nper) X(rate) X(cumipmt) X(cumprinc) X(npv) X(xnpv) X(irr)  \
  X(xirr) X(mirr) X(fvschedule) X(effect) X(nominal) X(ispmt) X(pduration) X(rri) X(dollarde)     \
  X(dollarfr) X(sln) X(syd) X(db) X(ddb) X(vdb) X(amorlinc) X(amordegrc) X(accrint) X(accrintm)   \
  X(coupdaybs) X(coupdays) X(coupdaysnc) X(coupncd) X(couppcd) X(coupnum) X(disc) X(pricedisc)    \
  X(yielddisc) X(intrate) X(received) X(tbillprice) X(tbillyield) X(tbilleq) X(pricemat)          \
  X(yieldmat) X(price) X(yield) X(duration) X(mduration) X(oddfprice) X(oddfyield) X(oddlprice)   \
  X(oddlyield) X(euroconvert)

#define CW_DECLARE_WRAPPER(name) Value w_##name(Args args, Ctx& ctx);
CW_FIN_WRAPPERS(CW_DECLARE_WRAPPER)
#undef CW_DECLARE_WRAPPER

}  // namespace cellwright_functions::financial::detail
