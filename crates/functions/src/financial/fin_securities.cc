// Securities without periodic coupons: discounted securities, securities
// paying interest at maturity, and Treasury bills.
#include "fin_internal.h"
#include "plv_base/result.h"

namespace cellwright_functions::financial {
namespace detail {
namespace {

// Prices and yields for securities that pay once, at maturity, using simple interest throughout
// except for long bills in w_tbilleq. Three readers check the arguments and turn dates into time
// spans, and the wrappers then apply one formula to the result. The meaning of x and y depends on
// the caller: w_disc divides one amount by the other, while w_received takes y as a rate.
struct DiscArgs {
  double settlement, maturity, x, y;
  int basis;
  double t;  // the year fraction from settlement to maturity
};

Res<DiscArgs> disc_args(Args args) {
  PLV_TRY(settlement, date(args, 0));
  PLV_TRY(maturity, date(args, 1));
  PLV_TRY(x, util::num(args, 2));
  PLV_TRY(y, util::num(args, 3));
  PLV_TRY(basis, basis_arg(args, 4));
  // Both amounts must be positive because the callers divide by either one.
  if (settlement >= maturity || x <= 0 || y <= 0) return CellError::Num;
  PLV_TRY(t, disc_frac(basis, settlement, maturity));
  return DiscArgs{settlement, maturity, x, y, basis, t};
}

// The three spans are measured under the same basis. x is a yield for w_pricemat and a price per
// 100 for w_yieldmat.
struct MatTerms {
  double dim, dsm, a;  // issue to maturity, settlement to maturity, issue to settlement
  double rate, x;
};

Res<MatTerms> mat_terms(Args args) {
  PLV_TRY(settlement, date(args, 0));
  PLV_TRY(maturity, date(args, 1));
  PLV_TRY(issue, date(args, 2));
  PLV_TRY(rate, util::num(args, 3));
  PLV_TRY(x, util::num(args, 4));
  PLV_TRY(basis, basis_arg(args, 5));
  // Settlement must fall strictly between issue and maturity. A zero x passes because w_pricemat
  // accepts a zero yield; w_yieldmat rejects it itself.
  if (settlement >= maturity || settlement <= issue || rate < 0 || x < 0) return CellError::Num;
  PLV_TRY(dim, year_frac(basis, issue, maturity));
  PLV_TRY(dsm, year_frac(basis, settlement, maturity));
  PLV_TRY(a, year_frac(basis, issue, settlement));
  return MatTerms{dim, dsm, a, rate, x};
}

// Here dsm is a number of days, not a year fraction as in MatTerms.
struct TbillArgs {
  double dsm, x;
};

// A bill runs at most one year: to the same day a year later, 29 February
// moving to 28 February.
Res<TbillArgs> tbill_args(Args args) {
  PLV_TRY(settlement, date(args, 0));
  PLV_TRY(maturity, date(args, 1));
  PLV_TRY(x, util::num(args, 2));
  if (settlement >= maturity || x <= 0) return CellError::Num;
  PLV_TRY(s, ymd(settlement));
  PLV_TRY(limit, shift_months(s, 12, false));
  if (maturity > limit) return CellError::Num;
  return TbillArgs{maturity - settlement, x};
}

}  // namespace

Value w_disc(Args args, Ctx&) {
  PLV_TRY(a, disc_args(args));
  // The discount is relative to redemption: 97 against 100 over half a year gives 0.06, and
  // w_pricedisc turns 0.06 back into 97.
  return fin((1 - a.x / a.y) / a.t);
}

Value w_pricedisc(Args args, Ctx&) {
  PLV_TRY(a, disc_args(args));
  return fin(a.y - a.x * a.y * a.t);
}

Value w_yielddisc(Args args, Ctx&) {
  PLV_TRY(a, disc_args(args));
  return fin((a.y / a.x - 1) / a.t);
}

Value w_intrate(Args args, Ctx&) {
  PLV_TRY(a, disc_args(args));
  return fin((a.y - a.x) / a.x / a.t);
}

Value w_received(Args args, Ctx&) {
  PLV_TRY(a, disc_args(args));
  const double d = 1 - a.y * a.t;
  // At zero or below, the discount would use up the whole redemption amount.
  if (d <= 0) return num_error();
  return fin(a.x / d);
}

Value w_pricemat(Args args, Ctx&) {
  PLV_TRY(m, mat_terms(args));
  // Redemption and all interest since issue are discounted to settlement, then the interest
  // already accrued is taken off. With spans 1, 0.5 and 0.5, rate 0.04 and yield 0.05: 104 / 1.025
  // - 2 = 99.46.
  return fin((100 + m.dim * m.rate * 100) / (1 + m.dsm * m.x) - m.a * m.rate * 100);
}

Value w_yieldmat(Args args, Ctx&) {
  PLV_TRY(m, mat_terms(args));
  if (m.dsm == 0 || m.x <= 0) return num_error();
  const double q = m.a * m.rate + m.x / 100;
  return fin((m.dim * m.rate + 1 - q) / q / m.dsm);
}

Value w_accrintm(Args args, Ctx&) {
  PLV_TRY(issue, date(args, 0));
  PLV_TRY(settlement, date(args, 1));
  PLV_TRY(rate, util::num(args, 2));
  double par = 1000;
  // An omitted par or an empty literal keeps 1000, but a reference to an empty cell is read as 0
  // and ends in #NUM!.
  if (args.size() >= 4 && !(args[3].value.is_empty() && !args[3].from_ref)) {
    PLV_TRY(p, util::num(args, 3));
    par = p;
  }
  PLV_TRY(basis, basis_arg(args, 4));
  if (issue >= settlement || rate <= 0 || par <= 0) return num_error();
  PLV_TRY(yf, year_frac(basis, issue, settlement));
  return fin(rate * par * yf);
}

Value w_tbillprice(Args args, Ctx&) {
  PLV_TRY(b, tbill_args(args));
  const double price = 100 * (1 - b.x * b.dsm / 360);
  if (price <= 0) return num_error();
  return fin(price);
}

Value w_tbillyield(Args args, Ctx&) {
  PLV_TRY(b, tbill_args(args));
  return fin((100 - b.x) / b.x * 360 / b.dsm);
}

Value w_tbilleq(Args args, Ctx&) {
  PLV_TRY(b, tbill_args(args));
  // Up to 182 days simple interest is enough. Beyond that the result y solves (1 + y / 2) * (1 + y
  // * (t - 0.5)) = 100 / price, which compounds once at the half year.
  if (b.dsm <= 182) return fin(365 * b.x / (360 - b.x * b.dsm));
  const double price = 100 * (1 - b.x * b.dsm / 360);
  if (price <= 0) return num_error();
  const double t = b.dsm / 365;
  const double q = t * t - (2 * t - 1) * (1 - 100 / price);
  if (q < 0) return num_error();
  return fin((std::sqrt(q) - t) / (t - 0.5));
}

}  // namespace detail
}  // namespace cellwright_functions::financial
