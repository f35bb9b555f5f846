// Rates from cash flows: RATE over the annuity, IRR and MIRR over periodic
// flows, XNPV and XIRR over dated flows.
#include <cmath>
#include <utility>

#include "cellwright_core/value.h"
#include "fin_internal.h"
#include "plv_base/result.h"

namespace cellwright_functions::financial {

using namespace detail;

Res<DatedFlows> dated_flows(const Value& values, const Value& dates) {
  const auto va = util::as_array(values);
  const auto da = util::as_array(dates);
  if (va->data.size() != da->data.size()) return CellError::Num;
  DatedFlows out;
  out.values.reserve(va->data.size());
  out.dates.reserve(va->data.size());
  for (std::size_t i = 0; i < va->data.size(); ++i) {
    const Value& v = va->data[i];
    if (v.is_number()) {
      out.values.push_back(v.as_number());
    } else if (v.is_error()) {
      return v.as_error();
    } else if (v.is_empty()) {
      return CellError::Num;  // a flow left empty, as Excel has it
    } else {
      return CellError::Value;
    }
    const Value& d = da->data[i];
    if (d.is_number()) {
      out.dates.push_back(std::trunc(d.as_number()));
    } else if (d.is_text()) {
      auto c = d.to_number_in(cellwright_core::date::DateSystem::D1900);
      if (!c) return c.error();
      out.dates.push_back(std::trunc(*c));
    } else if (d.is_error()) {
      return d.as_error();
    } else {
      return CellError::Value;
    }
  }
  if (out.values.empty()) return CellError::Num;
  // A day number outside Excel's calendar (0 up to 9999-12-31) is no date
  // at all, #VALUE! as in Excel; a real date before the first one is #NUM!.
  constexpr double kLastDay = 2958465;
  const double first = out.dates.front();
  for (double d : out.dates) {
    if (!(d >= 0 && d <= kLastDay)) return CellError::Value;
    if (d < first) return CellError::Num;
  }
  return out;
}

namespace detail {
namespace {

bool has_both_signs(const std::vector<double>& v) {
  bool pos = false, neg = false;
  for (double x : v) {
    pos = pos || x > 0;
    neg = neg || x < 0;
  }
  return pos && neg;
}

Value solved(const Res<double>& r) {
  if (util::failed(r)) return Value(std::get<1>(r));
  const double x = std::get<0>(r);
  if (!std::isfinite(x)) return num_error();
  return fin(x);
}

}  // namespace

Value w_rate(Args args, Ctx&) {
  PLV_TRY(nper, util::num(args, 0));
  PLV_TRY(pmt, util::num(args, 1));
  PLV_TRY(pv, util::num(args, 2));
  PLV_TRY(fv, util::opt_num(args, 3, 0));
  PLV_TRY(type, util::opt_num(args, 4, 0));
  PLV_TRY(guess, util::opt_num(args, 5, 0.1));
  if (nper <= 0) return num_error();
  const double t = timing(type);
  // Near zero the closed form divides by the rate; its limit is used instead.
  auto annuity = [=](double x) {
    if (std::fabs(x) < 1e-12) return fv + pv + pmt * nper;
    const double p = std::pow(1 + x, nper);
    return fv + pv * p + pmt * (1 + x * t) * (p - 1) / x;
  };
  return solved(solve_rate(annuity, guess));
}

Value w_irr(Args args, Ctx&) {
  // An error inside an array of flows written or computed in the formula is
  // #VALUE! in Excel; one read from a cell is passed on.
  if (!args[0].from_ref && args[0].value.is_array()) {
    for (const auto& e : args[0].value.as_array().data) {
      if (e.is_error()) return Value(CellError::Value);
    }
  }
  PLV_TRY(values, util::array_numbers(args[0].value));
  // A logical is no guess: Excel's IRR wants a number there.
  if (args.size() > 1 && args[1].value.is_bool()) return Value(CellError::Value);
  PLV_TRY(guess, util::opt_num(args, 1, 0.1));
  if (!has_both_signs(values)) return num_error();
  auto npv = [&values](double x) {
    double sum = 0, factor = 1;
    for (double v : values) {
      sum += v / factor;
      factor *= 1 + x;
    }
    return sum;
  };
  return solved(solve_rate(npv, guess));
}

namespace {

// XIRR iterates as Excel documents it: Newton's method from the guess alone,
// until a step moves the rate by less than 0.000001 percent. A step that would
// leave the rates above -100% goes halfway to -100% instead, so a negative
// root is reached as Excel reaches it. No converging step within 100
// iterations, a residual or slope that is not a finite number, a flat
// residual, or a guess at or below -100% is #NUM!, even where another start
// would find a root: a user's guess picks the root, and a workbook shows what
// Excel shows. Steps that shrink only because they crowd against -100% also
// settle, where no rate is a root (flows whose value is below 0 at every
// rate): a settled rate whose net present value is not 0, within rounding of
// the discounted flows, is #NUM! too, never a rate given as the answer.
Res<double> xirr_newton(const DatedFlows& flows, double guess) {
  const double d0 = flows.dates.front();
  // The net present value at x and, as its scale, the sum of the discounted
  // flows' sizes; the slope when asked.
  auto npv_at = [&](double x, double* slope) {
    double f = 0, scale = 0, d = 0;
    for (std::size_t i = 0; i < flows.values.size(); ++i) {
      const double t = (flows.dates[i] - d0) / 365;
      const double discounted = flows.values[i] / std::pow(1 + x, t);
      f += discounted;
      scale += std::fabs(discounted);
      d -= t * discounted / (1 + x);
    }
    if (slope != nullptr) *slope = d;
    return std::pair{f, scale};
  };
  double x = guess;
  for (int iter = 0; iter < 100; ++iter) {
    if (!(x > -1)) return CellError::Num;
    double slope = 0;
    const double f = npv_at(x, &slope).first;
    if (!std::isfinite(f) || !std::isfinite(slope) || slope == 0) return CellError::Num;
    double next = x - f / slope;
    if (!std::isfinite(next)) return CellError::Num;
    if (!(next > -1)) next = (x - 1) / 2;
    if (std::fabs(next - x) < 1e-8) {
      if (!(next > -1)) return CellError::Num;
      const auto [residual, scale] = npv_at(next, nullptr);
      if (!(std::fabs(residual) <= 1e-9 * scale)) return CellError::Num;
      return next;
    }
    x = next;
  }
  return CellError::Num;
}

}  // namespace

Value w_xirr(Args args, Ctx&) {
  PLV_TRY(flows, dated_flows(args[0].value, args[1].value));
  PLV_TRY(guess, util::opt_num(args, 2, 0.1));
  if (!has_both_signs(flows.values)) return num_error();
  return solved(xirr_newton(flows, guess));
}

Value w_xnpv(Args args, Ctx&) {
  PLV_TRY(rate, util::num(args, 0));
  if (rate <= -1) return num_error();
  PLV_TRY(flows, dated_flows(args[1].value, args[2].value));
  const double d0 = flows.dates.front();
  double sum = 0;
  for (std::size_t i = 0; i < flows.values.size(); ++i) {
    sum += flows.values[i] / std::pow(1 + rate, (flows.dates[i] - d0) / 365);
  }
  if (!std::isfinite(sum)) return num_error();
  return fin(sum);
}

Value w_mirr(Args args, Ctx&) {
  PLV_TRY(values, util::array_numbers(args[0].value));
  PLV_TRY(finance, util::num(args, 1));
  PLV_TRY(reinvest, util::num(args, 2));
  const std::size_t k = values.size();
  if (k < 2) return Value(CellError::Div0);
  double p = 0, n = 0;
  for (std::size_t i = 0; i < k; ++i) {
    const double v = values[i];
    const double e = static_cast<double>(i);
    if (v > 0) p += v / std::pow(1 + reinvest, e);
    if (v < 0) n += v / std::pow(1 + finance, e);
  }
  if (n == 0) return Value(CellError::Div0);
  const double periods = static_cast<double>(k - 1);
  const double r = std::pow(-p * std::pow(1 + reinvest, periods) / n, 1 / periods) - 1;
  if (!std::isfinite(r)) return num_error();
  return fin(r);
}

}  // namespace detail
}  // namespace cellwright_functions::financial
