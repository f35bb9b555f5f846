// The four FORECAST.ETS worksheet functions over a prepared series and its fit.
#include <algorithm>
#include <cmath>

#include "cellwright_functions/ets.h"
#include "cellwright_functions/special.h"
#include "ets_internal.h"
#include "plv_base/result.h"

namespace cellwright_functions::ets::detail {
namespace {

// Turns errors and non-finite results into cell errors, so the functions below can return a raw
// double.
Value done(const Res<double>& r) {
  if (util::failed(r)) return util::finish(std::get<1>(r));
  const double x = std::get<0>(r);
  if (!std::isfinite(x)) return util::finish(CellError::Num);
  return util::finish(Value::number(x));
}

// The model's forecast k steps after the last observation.
double forecast_at(const Fit& f, double k) {
  double v = f.level + k * f.trend;
  if (f.season > 0) {
    // Step k after the last observation is observation n - 1 + k, counted from 0, and its slot is
    // that index modulo the season. With n = 10, season 4 and k = 1 this is 10 mod 4 = 2, the slot
    // the filter would use next.
    const double idx = std::fmod(k + static_cast<double>(f.n) - 1, static_cast<double>(f.season));
    const auto i = static_cast<std::size_t>(idx);
    if (i < f.seasonal.size()) v += f.seasonal[i];
  }
  return v;
}

Res<double> forecast_ets(Args args, Ctx& ctx) {
  PLV_TRY(target, util::num(args, 0));
  PLV_TRY(opts, options(args, true, 3, 4, 5));
  PLV_TRY(series, prepare(args, ctx, 1, 2, opts));
  PLV_TRY(h, series.horizon(target));
  const Fit f = fit(series.values.data(), series.values.size(), series.season);
  const double base = std::floor(h);
  double result = forecast_at(f, base);
  // Seasonal values exist at whole steps, so a target between two steps is interpolated: h = 2.25
  // takes step 2 plus a quarter of the way to step 3.
  if (h != base) result += (h - base) * (forecast_at(f, base + 1) - result);
  return result;
}

Res<double> forecast_confint(Args args, Ctx& ctx) {
  PLV_TRY(target, util::num(args, 0));
  double level = 0.95;
  // An omitted or blank argument keeps 0.95, but a reference to an empty cell is read through num
  // like other values.
  if (args.size() >= 4 && !(args[3].value.is_empty() && !args[3].from_ref)) {
    PLV_TRY(c, util::num(args, 3));
    level = c;
  }
  if (!(level > 0 && level < 1)) return CellError::Num;
  PLV_TRY(opts, options(args, true, 4, 5, 6));
  PLV_TRY(series, prepare(args, ctx, 1, 2, opts));
  PLV_TRY(h, series.horizon(target));
  // Two-sided interval: level 0.95 asks for the 0.975 quantile, about 1.96.
  const double z = special::norm_inv((level + 1) / 2);
  const Fit f = fit(series.values.data(), series.values.size(), series.season);
  const double a = f.alpha, b = f.beta, g = f.gamma;
  // h is rounded up to a whole step, at least 1, and u counts the steps beyond the first. For h up
  // to 1, u and e are 0 and the margin is z times the root mean square error.
  const double u = std::max(std::ceil(h), 1.0) - 1;
  // Closed form of the sum over i = 1..u of (a * (1 + b * i))^2, which avoids a loop over the
  // horizon.
  double e = u * a * a + u * (u + 1) * a * a * b + u * (u + 1) * (2 * u + 1) * (a * b) * (a * b) / 6;
  if (f.season > 0) {
    const double s = static_cast<double>(f.season);
    // Whole seasons within u; each adds gamma to one term of that sum. With u = 5 and s = 4, j is
    // 1.
    const double j = std::floor(u / s);
    e += 2 * g * (a * j + a * b * s * j * (j + 1) / 2) + j * g * g;
  }
  const double n = f.n < 2 ? 1 : static_cast<double>(f.n);
  return z * std::sqrt(std::max(f.sse / n * (e + 1), 0.0));
}

Res<double> forecast_seasonality(Args args, Ctx& ctx) {
  PLV_TRY(opts, options(args, false, 0, 2, 3));
  PLV_TRY(series, prepare(args, ctx, 0, 1, opts));
  return static_cast<double>(series.season);
}

Res<double> forecast_stat(Args args, Ctx& ctx) {
  PLV_TRY(type_arg, util::num(args, 2));
  if (!std::isfinite(type_arg)) return CellError::Num;
  const double type = std::trunc(type_arg);
  if (type < 1 || type > 8) return CellError::Num;
  PLV_TRY(opts, options(args, true, 3, 4, 5));
  PLV_TRY(series, prepare(args, ctx, 0, 1, opts));
  // The step size comes from the axis alone, so it is returned before the costly fit.
  if (type == 8) return series.step;
  const std::vector<double>& y = series.values;
  const Fit f = fit(y.data(), y.size(), series.season);
  const std::vector<double>& e = f.errors;
  const double n = f.n < 2 ? 1 : static_cast<double>(f.n);
  auto mae = [&] {
    double s = 0;
    for (double x : e) s += std::fabs(x);
    return s / n;
  };
  switch (static_cast<int>(type)) {
    case 1: return f.alpha;
    case 2: return f.beta;
    case 3: return f.gamma;
    case 4: {
      // prepare yields at least two values, so this can't wrap below zero.
      const std::size_t pairs = y.size() - 1;
      double s = 0;
      for (std::size_t i = 0; i + 1 < y.size(); ++i) s += std::fabs(y[i + 1] - y[i]);
      const double denominator = s / (pairs < 2 ? 1 : static_cast<double>(pairs));
      // A constant series has no step-to-step change to scale the error by.
      if (denominator == 0) return CellError::Div0;
      return mae() / denominator;
    }
    case 5: {
      double s = 0;
      std::size_t terms = 0;
      for (std::size_t i = 0; i < std::min(y.size(), e.size()); ++i) {
        // y - e is the model's one-step forecast. For y = 10 and e = 2 the term is 2 / ((10 + 8) /
        // 2), about 0.22; terms where both are zero are skipped.
        const double d = (std::fabs(y[i]) + std::fabs(y[i] - e[i])) / 2;
        if (d > 0) {
          s += std::fabs(e[i]) / d;
          ++terms;
        }
      }
      return s / (terms < 2 ? 1 : static_cast<double>(terms));
    }
    case 6: return mae();
    default: {
      double s = 0;
      for (double x : e) s += x * x;
      return std::sqrt(s / n);
    }
  }
}

}  // namespace

Value w_forecast_ets(Args args, Ctx& ctx) { return done(forecast_ets(args, ctx)); }
Value w_forecast_ets_confint(Args args, Ctx& ctx) { return done(forecast_confint(args, ctx)); }
Value w_forecast_ets_seasonality(Args args, Ctx& ctx) { return done(forecast_seasonality(args, ctx)); }
Value w_forecast_ets_stat(Args args, Ctx& ctx) { return done(forecast_stat(args, ctx)); }

}  // namespace cellwright_functions::ets::detail
