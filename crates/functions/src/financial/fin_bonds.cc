// Securities with periodic coupons: price, yield and duration of a regular
// bond, accrued interest, and bonds whose first or last period is odd.
#include "fin_internal.h"
#include "plv_base/result.h"

namespace cellwright_functions::financial {

using namespace detail;

namespace {

constexpr int kYieldDoublings = 60;
constexpr int kBisectionSteps = 200;
constexpr int kOddPeriods = 40'000;

double period_length(int basis, int frequency, double from, double to) {
  if (basis == 3) return 365.0 / frequency;
  if (basis == 1) return to - from;
  return 360.0 / frequency;
}

// The yield at which a price function falls to `pr`: the upper end doubles
// from 1 until the price is at or below pr, the lower end sits just above a
// rate of -100 % per period, and the bracket is halved a fixed number of times.
template <class Price>
Res<double> bisect_yield(const Price& price, double pr, int frequency) {
  double hi = 1;
  for (int i = 0; i < kYieldDoublings && price(hi) - pr > 0; ++i) hi *= 2;
  double lo = -0.999999 * frequency;
  if (price(hi) > pr || price(lo) < pr) return CellError::Num;
  for (int step = 0; step < kBisectionSteps; ++step) {
    const double m = (lo + hi) / 2;
    if (price(m) > pr) {
      lo = m;
    } else {
      hi = m;
    }
  }
  return (lo + hi) / 2;
}

}  // namespace

Res<BondTerms> bond(int basis, double settlement, double maturity, int frequency) {
  PLV_TRY(c, coupons(settlement, maturity, frequency));
  BondTerms t;
  t.n = c.count;
  t.frequency = frequency;
  t.e = basis == 1 ? c.next - c.previous : (basis == 3 ? 365.0 : 360.0) / frequency;
  PLV_TRY(a, day_count(basis, c.previous, settlement));
  t.a = a;
  t.dsc = coup_daysnc(c, basis, settlement, frequency);
  if (t.e <= 0) return CellError::Num;
  return t;
}

double bond_price(const BondTerms& t, double rate, double yld, double redemption) {
  const double f = t.frequency;
  const double c = 100 * rate / f;
  const double v = 1 + yld / f;
  const double frac = t.dsc / t.e;
  const double accrued = c * t.a / t.e;
  if (t.n == 1) return (redemption + c) / (1 + yld * frac / f) - accrued;
  double price = redemption / std::pow(v, t.n - 1 + frac);
  for (double k = 1; k <= t.n; k += 1) price += c / std::pow(v, frac + k - 1);
  return price - accrued;
}

Res<OddFirstTerms> odd_first(int basis, double settlement, double maturity, double issue, double first_coupon,
                             int frequency) {
  if (!(issue < settlement && settlement < first_coupon && first_coupon < maturity)) return CellError::Num;
  PLV_TRY(fc, ymd(first_coupon));
  const bool eom = fc.day == days_in_month(fc.year, fc.month);
  const std::int64_t step = 12 / frequency;
  OddFirstTerms t;
  t.frequency = frequency;
  bool found = false;
  double q_end = first_coupon;  // Q(i)
  for (std::int64_t i = 0;; ++i) {
    if (i >= kOddPeriods) return CellError::Num;
    PLV_TRY(q_start, shift_months(fc, -(i + 1) * step, eom));  // Q(i + 1)
    const double len = period_length(basis, frequency, q_start, q_end);
    if (len <= 0) return CellError::Num;
    const double s = std::max(q_start, issue);
    if (q_end > s) {
      PLV_TRY(d, day_count(basis, s, q_end));
      t.dc += d / len;
    }
    const double upto = std::min(settlement, q_end);
    if (upto > s) {
      PLV_TRY(d, day_count(basis, s, upto));
      t.a += d / len;
    }
    if (q_start <= settlement && settlement < q_end) {
      PLV_TRY(d, day_count(basis, settlement, q_end));
      found = true;
      t.index = static_cast<double>(i);
      t.dsc = d / len;
    }
    if (q_start <= issue) break;
    q_end = q_start;
  }
  if (!found) return CellError::Num;
  PLV_TRY(regular, coupons(first_coupon, maturity, frequency));
  t.n = regular.count;
  return t;
}

double odd_first_price(const OddFirstTerms& t, double rate, double yld, double redemption) {
  const double f = t.frequency;
  const double c = 100 * rate / f;
  const double v = 1 + yld / f;
  const double g = t.index + t.dsc;
  double price = redemption / std::pow(v, t.n + g) + c * t.dc / std::pow(v, g);
  for (double k = 1; k <= t.n; k += 1) price += c / std::pow(v, g + k);
  return price - c * t.a;
}

Res<OddLastTerms> odd_last(int basis, double settlement, double maturity, double last_interest, int frequency) {
  if (!(last_interest < settlement && settlement < maturity)) return CellError::Num;
  PLV_TRY(li, ymd(last_interest));
  const bool eom = li.day == days_in_month(li.year, li.month);
  const std::int64_t step = 12 / frequency;
  OddLastTerms t;
  t.frequency = frequency;
  double q_prev = last_interest;
  for (std::int64_t j = 1;; ++j) {
    if (j > kOddPeriods) return CellError::Num;
    PLV_TRY(q, shift_months(li, j * step, eom));
    const double len = period_length(basis, frequency, q_prev, q);
    if (len <= 0) return CellError::Num;
    const double e = std::min(q, maturity);
    if (e > q_prev) {
      PLV_TRY(d, day_count(basis, q_prev, e));
      t.dc += d / len;
    }
    const double upto = std::min(settlement, e);
    if (upto > q_prev) {
      PLV_TRY(d, day_count(basis, q_prev, upto));
      t.a += d / len;
    }
    const double from = std::max(settlement, q_prev);
    if (e > from) {
      PLV_TRY(d, day_count(basis, from, e));
      t.dsc += d / len;
    }
    if (q >= maturity) break;
    q_prev = q;
  }
  return t;
}

namespace detail {
namespace {

struct PriceArgs {
  double settlement, maturity, rate, x, redemption;
  int frequency, basis;
};

// settlement, maturity, rate, yld or pr, redemption, frequency, basis.
Res<PriceArgs> price_args(Args args) {
  PLV_TRY(settlement, date(args, 0));
  PLV_TRY(maturity, date(args, 1));
  PLV_TRY(rate, util::num(args, 2));
  PLV_TRY(x, util::num(args, 3));
  PLV_TRY(redemption, util::num(args, 4));
  PLV_TRY(frequency, freq_arg(args, 5));
  PLV_TRY(basis, basis_arg(args, 6));
  return PriceArgs{settlement, maturity, rate, x, redemption, frequency, basis};
}

struct Duration {
  double macaulay, yld;
  int frequency;
};

Res<Duration> duration_calc(Args args) {
  PLV_TRY(settlement, date(args, 0));
  PLV_TRY(maturity, date(args, 1));
  PLV_TRY(coupon, util::num(args, 2));
  PLV_TRY(yld, util::num(args, 3));
  PLV_TRY(frequency, freq_arg(args, 4));
  PLV_TRY(basis, basis_arg(args, 5));
  if (coupon < 0 || yld < 0) return CellError::Num;
  PLV_TRY(t, bond(basis, settlement, maturity, frequency));
  if (t.n < 1) return CellError::Num;
  const double f = frequency;
  const double frac = t.dsc / t.e;
  double s = 0, total = 0;
  for (double k = 1; k <= t.n; k += 1) {
    double flow = 100 * coupon / f;
    if (k == t.n) flow += 100;
    const double w = frac + k - 1;
    const double pv = flow / std::pow(1 + yld / f, w);
    s += w * pv;
    total += pv;
  }
  if (total == 0) return CellError::Num;
  return Duration{s / total / f, yld, frequency};
}

struct OddArgs {
  double rate, x, redemption;
  int frequency;
};

}  // namespace

Value w_price(Args args, Ctx&) {
  PLV_TRY(a, price_args(args));
  if (a.rate < 0 || a.x < 0 || a.redemption <= 0) return num_error();
  PLV_TRY(t, bond(a.basis, a.settlement, a.maturity, a.frequency));
  return fin(bond_price(t, a.rate, a.x, a.redemption));
}

Value w_yield(Args args, Ctx&) {
  PLV_TRY(a, price_args(args));
  const double pr = a.x;
  if (a.rate < 0 || pr <= 0 || a.redemption <= 0) return num_error();
  PLV_TRY(t, bond(a.basis, a.settlement, a.maturity, a.frequency));
  const double f = a.frequency;
  if (t.n == 1) {
    const double p = pr / 100 + (a.rate * (t.a / t.e)) / f;
    return fin(((a.redemption / 100 + a.rate / f) - p) / p * f * t.e / t.dsc);
  }
  auto price = [&](double y) { return bond_price(t, a.rate, y, a.redemption); };
  return fin(bisect_yield(price, pr, a.frequency));
}

Value w_duration(Args args, Ctx&) {
  PLV_TRY(d, duration_calc(args));
  return fin(d.macaulay);
}

Value w_mduration(Args args, Ctx&) {
  PLV_TRY(d, duration_calc(args));
  return fin(d.macaulay / (1 + d.yld / d.frequency));
}

Value w_accrint(Args args, Ctx&) {
  PLV_TRY(issue, date(args, 0));
  PLV_TRY(first_interest, date(args, 1));
  PLV_TRY(settlement, date(args, 2));
  PLV_TRY(rate, util::num(args, 3));
  double par = 1000;
  if (args.size() >= 5 && !(args[4].value.is_empty() && !args[4].from_ref)) {
    PLV_TRY(p, util::num(args, 4));
    par = p;
  }
  PLV_TRY(frequency, freq_arg(args, 5));
  PLV_TRY(basis, basis_arg(args, 6));
  PLV_TRY(calc_method, util::opt_bool(args, 7, true));
  if (issue >= settlement || rate <= 0 || par <= 0) return num_error();
  PLV_TRY(fi, ymd(first_interest));
  const bool eom = fi.day == days_in_month(fi.year, fi.month);
  const std::int64_t step = 12 / frequency;
  auto boundary = [&](std::int64_t j) { return shift_months(fi, j * step, eom); };
  // The whole k with boundary(k) <= x < boundary(k + 1).
  auto period_of = [&](double x) -> Res<std::int64_t> {
    double estimate = std::floor((x - first_interest) / 365.25 * frequency);
    estimate = std::clamp(estimate, -200'000.0, 200'000.0);
    auto k = static_cast<std::int64_t>(estimate);
    int steps = 0;
    for (;;) {
      PLV_TRY(b, boundary(k));
      if (!(b > x)) break;
      if (++steps > 400'001) return CellError::Num;
      --k;
    }
    for (;;) {
      PLV_TRY(b, boundary(k + 1));
      if (!(b <= x)) break;
      if (++steps > 400'001) return CellError::Num;
      ++k;
    }
    return k;
  };
  double start = issue;
  if (first_interest < settlement && !calc_method) {
    PLV_TRY(k, period_of(settlement));
    PLV_TRY(b, boundary(k));
    start = b;
  } else if (!calc_method) {
    // Settling before the first interest date, Excel accrues from the first
    // coupon date of the schedule after the issue, when settlement is past it.
    PLV_TRY(k, period_of(issue));
    PLV_TRY(b, boundary(k + 1));
    if (b < settlement) start = b;
  }
  // Settling before the quasi-coupon date that precedes the first interest
  // date, Excel still accrues period by period up to that date, and then
  // takes off the actual days from settlement to it counted in the length of
  // the last quasi-coupon period: the days left before settlement are weighed
  // by that period's length, not by their own. The 30/360 bases accrue
  // period by period to the settlement: their periods have one nominal
  // length too, and so a whole period keeps counting as that length at
  // month ends.
  const bool thirty = basis == 0 || basis == 4;
  double accrue_to = settlement, taken_off = 0;
  if (settlement < first_interest && !thirty) {
    PLV_TRY(last_start, boundary(-1));
    if (settlement < last_start) {
      PLV_TRY(d, day_count(basis, settlement, last_start));
      taken_off = d / period_length(basis, frequency, last_start, first_interest);
      accrue_to = last_start;
    }
  }
  PLV_TRY(k, period_of(start));
  double sum = 0;
  for (int periods = 0;; ++periods, ++k) {
    if (periods >= 100'001) return num_error();
    PLV_TRY(p, boundary(k));
    if (p >= accrue_to) break;
    PLV_TRY(q, boundary(k + 1));
    const double from = std::max(p, start), to = std::min(q, accrue_to);
    // A whole coupon period counts as one period under every basis, as Excel
    // counts it: under actual/360 and actual/365 a quarter of 92 actual days
    // is one quarter, not 92 / 90 of one, whatever its month ends give.
    if (from == p && to == q) {
      sum += 1;
    } else if (to > from) {
      PLV_TRY(d, day_count(basis, from, to));
      sum += d / period_length(basis, frequency, p, q);
    }
  }
  return fin(rate * par / frequency * (sum - taken_off));
}

namespace {

// settlement, maturity, issue, first_coupon, rate, yld or pr, redemption, frequency, basis.
Res<std::pair<OddArgs, OddFirstTerms>> odd_first_args(Args args) {
  PLV_TRY(settlement, date(args, 0));
  PLV_TRY(maturity, date(args, 1));
  PLV_TRY(issue, date(args, 2));
  PLV_TRY(first_coupon, date(args, 3));
  PLV_TRY(rate, util::num(args, 4));
  PLV_TRY(x, util::num(args, 5));
  PLV_TRY(redemption, util::num(args, 6));
  PLV_TRY(frequency, freq_arg(args, 7));
  PLV_TRY(basis, basis_arg(args, 8));
  if (rate < 0 || redemption <= 0) return CellError::Num;
  PLV_TRY(t, odd_first(basis, settlement, maturity, issue, first_coupon, frequency));
  return std::make_pair(OddArgs{rate, x, redemption, frequency}, t);
}

// settlement, maturity, last_interest, rate, yld or pr, redemption, frequency, basis.
Res<std::pair<OddArgs, OddLastTerms>> odd_last_args(Args args) {
  PLV_TRY(settlement, date(args, 0));
  PLV_TRY(maturity, date(args, 1));
  PLV_TRY(last_interest, date(args, 2));
  PLV_TRY(rate, util::num(args, 3));
  PLV_TRY(x, util::num(args, 4));
  PLV_TRY(redemption, util::num(args, 5));
  PLV_TRY(frequency, freq_arg(args, 6));
  PLV_TRY(basis, basis_arg(args, 7));
  if (rate < 0 || redemption <= 0) return CellError::Num;
  PLV_TRY(t, odd_last(basis, settlement, maturity, last_interest, frequency));
  return std::make_pair(OddArgs{rate, x, redemption, frequency}, t);
}

}  // namespace

Value w_oddfprice(Args args, Ctx&) {
  PLV_TRY(r, odd_first_args(args));
  const auto& [a, t] = r;
  if (a.x < 0) return num_error();
  return fin(odd_first_price(t, a.rate, a.x, a.redemption));
}

Value w_oddfyield(Args args, Ctx&) {
  PLV_TRY(r, odd_first_args(args));
  const auto& a = std::get<0>(r);
  const auto& t = std::get<1>(r);
  if (a.x <= 0) return num_error();
  auto price = [&](double y) { return odd_first_price(t, a.rate, y, a.redemption); };
  return fin(bisect_yield(price, a.x, a.frequency));
}

Value w_oddlprice(Args args, Ctx&) {
  PLV_TRY(r, odd_last_args(args));
  const auto& [a, t] = r;
  if (a.x < 0) return num_error();
  const double c = 100 * a.rate / a.frequency;
  return fin((a.redemption + t.dc * c) / (1 + t.dsc * a.x / a.frequency) - t.a * c);
}

Value w_oddlyield(Args args, Ctx&) {
  PLV_TRY(r, odd_last_args(args));
  const auto& [a, t] = r;
  if (a.x <= 0 || t.dsc <= 0) return num_error();
  const double c = 100 * a.rate / a.frequency;
  const double p = a.x + t.a * c;
  if (p <= 0) return num_error();
  return fin(a.frequency * ((a.redemption + t.dc * c - p) / p) / t.dsc);
}

}  // namespace detail
}  // namespace cellwright_functions::financial
