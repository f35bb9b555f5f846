// Time value of money: annuity payments, values and periods, cumulative
// interest and principal, net present value and the rate conversions.
#include "fin_internal.h"
#include "plv_base/result.h"

namespace cellwright_functions::financial {

using namespace detail;

// Solves the annuity equation, in which present value, payments and future value add up to zero,
// for whichever term is asked, so money received and money paid carry opposite signs. payment and
// ipmt_calc hold the shared arithmetic: w_ipmt and w_ppmt call them for one period after
// period_args has checked the range, and cumulative runs ipmt_calc over a span of periods. Zero
// rates take separate branches because the closed forms divide by the rate or by p - 1. The
// remaining wrappers compound, discount or convert rates on their own.
double ipmt_calc(double r, double per, double n, double pv, double fv, double type) {
  if (r == 0) return 0;
  const double p = std::pow(1 + r, n);
  const double payment = -r * (fv + pv * p) / ((p - 1) * (1 + r * type));
  const double q = std::pow(1 + r, per - 1);
  // The balance after per - 1 payments. For 1000 at 0.1 over 2 periods the payment is -576.19, so
  // period 2 starts from 1100 - 576.19 = 523.81 and its interest is -52.38.
  const double b = q * pv + (q - 1) * (1 + r * type) * payment / r;
  // Callers pass exactly 0 or 1 as type. A payment at the start of period 1 carries no interest;
  // for later ones, dividing by 1 + r steps back to the balance on which the interest arose.
  if (type == 1) return per == 1 ? 0.0 : -b * r / (1 + r);
  return -b * r;
}

Value cumulative(Args args, bool principal) {
  PLV_TRY(r, util::num(args, 0));
  PLV_TRY(nper_raw, util::num(args, 1));
  PLV_TRY(pv, util::num(args, 2));
  PLV_TRY(start_raw, util::num(args, 3));
  PLV_TRY(end_raw, util::num(args, 4));
  PLV_TRY(type, util::num(args, 5));
  // The number of periods is taken as it is, fractions too, as Excel does;
  // the first and last period are whole periods, but their order is that of
  // the periods as given: 2.5 to 2 is out of order even though both are 2.
  const double nper = nper_raw, start = std::trunc(start_raw), end = std::trunc(end_raw);
  if (end > nper || r <= 0 || nper <= 0 || pv <= 0 || start < 1 || end < start || end_raw < start_raw) {
    return num_error();
  }
  // The two limits keep the loop finite: below 1e15 adding 1 to a double is exact, and the span
  // sets the number of passes.
  if ((type != 0 && type != 1) || nper > 1e15 || end - start > 10'000'000) return num_error();
  const double p = std::pow(1 + r, nper);
  const double payment = -r * pv * p / ((p - 1) * (r * type + 1));
  double sum = 0;
  for (double period = start; period <= end; period += 1) {
    const double i = ipmt_calc(r, period, nper, pv, 0, type);
    // Principal is whatever part of the level payment is not interest.
    sum += principal ? payment - i : i;
  }
  // A large p can overflow to infinity and turn the sum into a non-number.
  if (!std::isfinite(sum)) return num_error();
  return fin(sum);
}

namespace detail {

Value w_pv(Args args, Ctx&) {
  PLV_TRY(r, util::num(args, 0));
  PLV_TRY(n, util::num(args, 1));
  PLV_TRY(pmt, util::num(args, 2));
  PLV_TRY(fv, util::opt_num(args, 3, 0));
  PLV_TRY(type, util::opt_num(args, 4, 0));
  const double t = timing(type);
  if (r == 0) return fin(-(n * pmt + fv));
  const double p = std::pow(1 + r, n);
  return fin(-(fv + (p - 1) * pmt * (1 + r * t) / r) / p);
}

Value w_fv(Args args, Ctx&) {
  PLV_TRY(r, util::num(args, 0));
  PLV_TRY(n, util::num(args, 1));
  PLV_TRY(pmt, util::num(args, 2));
  PLV_TRY(pv, util::opt_num(args, 3, 0));
  PLV_TRY(type, util::opt_num(args, 4, 0));
  const double t = timing(type);
  if (r == 0) return fin(-(n * pmt + pv));
  const double p = std::pow(1 + r, n);
  // Two payments of -100 at 0.1 with no present value grow to 0.21 * 100 / 0.1 = 210.
  return fin(-(pv * p + (p - 1) * pmt * (1 + r * t) / r));
}

namespace {

// n must not be 0, since the zero-rate branch divides by it; w_pmt and period_args both check this
// first.
double payment(double r, double n, double pv, double fv, double t) {
  if (r == 0) return -(pv + fv) / n;
  const double p = std::pow(1 + r, n);
  return -r * (pv * p + fv) / ((p - 1) * (1 + r * t));
}

struct PeriodArgs {
  double r, per, n, pv, fv, t;
};

Res<PeriodArgs> period_args(Args args) {
  PLV_TRY(r, util::num(args, 0));
  PLV_TRY(per, util::num(args, 1));
  PLV_TRY(n, util::num(args, 2));
  PLV_TRY(pv, util::num(args, 3));
  PLV_TRY(fv, util::opt_num(args, 4, 0));
  PLV_TRY(type, util::opt_num(args, 5, 0));
  // Together the last two tests also rule out a negative n.
  if (n == 0 || per < 1 || per > n) return CellError::Num;
  return PeriodArgs{r, per, n, pv, fv, timing(type)};
}

}  // namespace

Value w_pmt(Args args, Ctx&) {
  PLV_TRY(r, util::num(args, 0));
  PLV_TRY(n, util::num(args, 1));
  PLV_TRY(pv, util::num(args, 2));
  PLV_TRY(fv, util::opt_num(args, 3, 0));
  PLV_TRY(type, util::opt_num(args, 4, 0));
  if (n == 0) return num_error();
  return fin(payment(r, n, pv, fv, timing(type)));
}

Value w_nper(Args args, Ctx&) {
  PLV_TRY(r, util::num(args, 0));
  PLV_TRY(pmt, util::num(args, 1));
  PLV_TRY(pv, util::num(args, 2));
  PLV_TRY(fv, util::opt_num(args, 3, 0));
  PLV_TRY(type, util::opt_num(args, 4, 0));
  if (r == 0) {
    if (pmt == 0) return num_error();
    return fin(-(pv + fv) / pmt);
  }
  const double a = pmt * (1 + r * timing(type));
  const double d = r * pv + a;
  // d is 0 when the payment just covers the interest, as with 1000 at 0.1 and -100, so the balance
  // never moves. With -50 the debt grows and x becomes -1, which the next check rejects.
  if (d == 0 || r <= -1) return num_error();
  const double x = (a - r * fv) / d;
  if (x <= 0) return num_error();
  return fin(std::log(x) / std::log(1 + r));
}

Value w_ipmt(Args args, Ctx&) {
  PLV_TRY(a, period_args(args));
  return fin(ipmt_calc(a.r, a.per, a.n, a.pv, a.fv, a.t));
}

Value w_ppmt(Args args, Ctx&) {
  PLV_TRY(a, period_args(args));
  // Subtracting keeps the two parts adding up to w_pmt: -576.19 less -100 leaves -476.19 in period
  // 1.
  return fin(payment(a.r, a.n, a.pv, a.fv, a.t) - ipmt_calc(a.r, a.per, a.n, a.pv, a.fv, a.t));
}

Value w_cumipmt(Args args, Ctx&) { return cumulative(args, false); }
Value w_cumprinc(Args args, Ctx&) { return cumulative(args, true); }

Value w_npv(Args args, Ctx&) {
  PLV_TRY(r, util::num(args, 0));
  if (r == -1) return Value(CellError::Div0);
  PLV_TRY(values, util::numbers(args.subspan(1)));
  double sum = 0, factor = 1;
  for (double v : values) {
    // Growing the factor before dividing discounts the first value by a full period, unlike w_irr,
    // which leaves its first flow undiscounted.
    factor *= 1 + r;
    sum += v / factor;
  }
  if (!std::isfinite(sum)) return num_error();
  return fin(sum);
}

Value w_fvschedule(Args args, Ctx&) {
  PLV_TRY(principal, util::num(args, 0));
  double x = principal;
  for (const Value& v : util::flatten(args.subspan(1, 1))) {
    // Empty cells leave the product unchanged, while the first error or value of another kind ends
    // the calculation.
    if (v.is_empty()) continue;
    if (v.is_number()) {
      x *= 1 + v.as_number();
    } else if (v.is_error()) {
      return v;
    } else {
      return Value(CellError::Value);
    }
  }
  if (!std::isfinite(x)) return num_error();
  return fin(x);
}

Value w_effect(Args args, Ctx&) {
  PLV_TRY(rate, util::num(args, 0));
  PLV_TRY(npery_raw, util::num(args, 1));
  // Truncation precedes the check, so 12.9 counts as 12 and 0.9 is rejected.
  const double npery = std::trunc(npery_raw);
  if (rate <= 0 || npery < 1) return num_error();
  return fin(std::pow(1 + rate / npery, npery) - 1);
}

Value w_nominal(Args args, Ctx&) {
  PLV_TRY(rate, util::num(args, 0));
  PLV_TRY(npery_raw, util::num(args, 1));
  const double npery = std::trunc(npery_raw);
  if (rate <= 0 || npery < 1) return num_error();
  // The inverse of w_effect: 0.12 over 12 periods becomes 0.126825 there and returns to 0.12 here.
  return fin(npery * (std::pow(1 + rate, 1 / npery) - 1));
}

Value w_rri(Args args, Ctx&) {
  PLV_TRY(nper, util::num(args, 0));
  PLV_TRY(pv, util::num(args, 1));
  PLV_TRY(fv, util::num(args, 2));
  if (nper <= 0 || pv == 0) return num_error();
  return fin(std::pow(fv / pv, 1 / nper) - 1);
}

Value w_pduration(Args args, Ctx&) {
  PLV_TRY(rate, util::num(args, 0));
  PLV_TRY(pv, util::num(args, 1));
  PLV_TRY(fv, util::num(args, 2));
  if (rate <= 0 || pv <= 0 || fv <= 0) return num_error();
  // Taking the logarithms separately avoids overflow in fv / pv. From 100 to 121 at 0.1 takes 2
  // periods.
  return fin((std::log(fv) - std::log(pv)) / std::log(1 + rate));
}

Value w_ispmt(Args args, Ctx&) {
  PLV_TRY(rate, util::num(args, 0));
  PLV_TRY(per, util::num(args, 1));
  PLV_TRY(nper, util::num(args, 2));
  PLV_TRY(pv, util::num(args, 3));
  if (nper == 0) return Value(CellError::Div0);
  // Periods count from 0: for 1200 at 0.01 over 12, period 0 gives -12, period 3 gives -9 and
  // period 12 gives 0.
  return fin((per / nper - 1) * (rate * pv));
}

namespace {

Value dollar(Args args, bool to_decimal) {
  PLV_TRY(x, util::num(args, 0));
  PLV_TRY(fraction, util::num(args, 1));
  const double f = std::trunc(fraction);
  if (f < 0) return num_error();
  if (f < 1) return Value(CellError::Div0);
  const double i = std::trunc(x);
  // s is the smallest power of ten not below f, which sets how many decimals hold the numerator.
  // With f = 16, s is 100, so 1.02 means 1 and 2/16, or 1.125, and converts back to 1.02.
  const double s = std::pow(10.0, std::ceil(std::log10(f)));
  return fin(to_decimal ? i + (x - i) * s / f : i + (x - i) * f / s);
}

}  // namespace

Value w_dollarde(Args args, Ctx&) { return dollar(args, true); }
Value w_dollarfr(Args args, Ctx&) { return dollar(args, false); }

}  // namespace detail
}  // namespace cellwright_functions::financial
