// Depreciation: straight line, sum of years' digits, fixed and variable
// declining balance, and the French accounting schedules with a prorated
// first period.
#include "fin_internal.h"
#include "plv_base/result.h"

namespace cellwright_functions::financial {

using namespace detail;

// Works out how much of an asset's cost is charged in one period, or over a span of periods in
// w_vdb. The wrappers read their arguments and turn away values outside the method's domain before
// computing, because the divisions, powers and loops that follow rely on those checks. w_vdb takes
// whole-period charges from vdb_schedule and weights them by how much of each period is asked for.
// The two French schedules share amor_args and amor_domain_ok, and they number the prorated first
// period 0.
std::vector<double> vdb_schedule(bool no_switch, std::size_t count, double cost, double salvage, double life,
                                 double factor) {
  std::vector<double> out;
  out.reserve(count);
  double book = cost;
  bool switched = false;
  double straight = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double remaining = std::max(book - salvage, 0.0);
    double amount = 0;
    if (switched) {
      amount = std::min(straight, remaining);
    } else {
      // Capping at the remaining amount keeps a charge from taking the book value below salvage.
      amount = std::min(factor * book / life, remaining);
      if (!no_switch) {
        const double left = life - static_cast<double>(i);
        // A fractional life can leave less than one period at the end; dividing by at least 1
        // keeps s from exceeding what remains.
        const double s = left > 0 ? (book - salvage) / std::max(left, 1.0) : 0.0;
        // The switch is one-way and the straight-line amount then stays fixed. With cost 1000,
        // salvage 0, life 5 and factor 2 the charges start 400, 240, 144; in the fourth period 216
        // / 2 = 108 beats 86.4, so the last two are 108 each.
        if (s > amount) {
          switched = true;
          straight = s;
          amount = std::min(s, remaining);
        }
      }
    }
    out.push_back(amount);
    book -= amount;
  }
  return out;
}

namespace detail {

Value w_sln(Args args, Ctx&) {
  PLV_TRY(cost, util::num(args, 0));
  PLV_TRY(salvage, util::num(args, 1));
  PLV_TRY(life, util::num(args, 2));
  if (life == 0) return Value(CellError::Div0);
  return fin((cost - salvage) / life);
}

Value w_syd(Args args, Ctx&) {
  PLV_TRY(cost, util::num(args, 0));
  PLV_TRY(salvage, util::num(args, 1));
  PLV_TRY(life, util::num(args, 2));
  PLV_TRY(per, util::num(args, 3));
  if (salvage < 0 || per > life || life <= 0 || per <= 0) return num_error();
  // For cost 1000, salvage 100, life 5 and period 1 this is 900 * 5 * 2 / 30 = 300.
  return fin((cost - salvage) * (life - per + 1) * 2 / (life * (life + 1)));
}

Value w_db(Args args, Ctx&) {
  PLV_TRY(cost, util::num(args, 0));
  PLV_TRY(salvage, util::num(args, 1));
  PLV_TRY(life, util::num(args, 2));
  PLV_TRY(period_raw, util::num(args, 3));
  PLV_TRY(month_raw, util::opt_num(args, 4, 12));
  const double period = std::trunc(period_raw), month = std::trunc(month_raw);
  if (cost < 0 || salvage < 0 || life <= 0 || period <= 0 || month < 1 || month > 12) return num_error();
  if (period > 10'000'000) return num_error();
  const double whole_life = std::trunc(life);
  // A first year of fewer than 12 months leaves its missing months to one extra year after the
  // life.
  const double last = month == 12 ? whole_life : whole_life + 1;
  if (period > std::max(last, 1.0)) return num_error();
  // This has to come before the rate, which divides by cost.
  if (cost == 0) return fin(0.0);
  // The rounded rate feeds every period: cost 1000, salvage 100 and life 5 give 0.369043, used as
  // 0.369.
  const double rate = util::round_half_away(3, 1 - std::pow(salvage / cost, 1 / life));
  double total = 0, amount = 0;
  const auto periods = static_cast<long long>(period);
  for (long long t = 1; t <= periods; ++t) {
    if (t == 1) {
      amount = month * (cost * rate) / 12;
    } else {
      amount = rate * (cost - total);
      if (static_cast<double>(t) == whole_life + 1) amount = amount * (12 - month) / 12;
    }
    total += amount;
  }
  return fin(amount);
}

Value w_ddb(Args args, Ctx&) {
  PLV_TRY(cost, util::num(args, 0));
  PLV_TRY(salvage, util::num(args, 1));
  PLV_TRY(life, util::num(args, 2));
  PLV_TRY(period, util::num(args, 3));
  PLV_TRY(factor, util::opt_num(args, 4, 2));
  if (period > life || cost < 0 || salvage < 0 || life <= 0 || period <= 0 || factor <= 0) return num_error();
  double rate = factor / life;
  double opening = 0;
  if (rate >= 1) {
    rate = 1;
    opening = period == 1 ? cost : 0;
  } else {
    opening = cost * std::pow(1 - rate, period - 1);
  }
  double closing = cost * std::pow(1 - rate, period);
  // The charge is opening less closing book value, with closing held at salvage. Cost 1000,
  // salvage 100, life 5, period 5: opening 129.6, closing 77.76 raised to 100, charge 29.6. Once
  // opening itself is below salvage the charge is 0.
  if (closing < salvage) closing = salvage;
  return fin(std::max(opening - closing, 0.0));
}

Value w_vdb(Args args, Ctx&) {
  PLV_TRY(cost, util::num(args, 0));
  PLV_TRY(salvage, util::num(args, 1));
  PLV_TRY(life, util::num(args, 2));
  PLV_TRY(start, util::num(args, 3));
  PLV_TRY(end, util::num(args, 4));
  PLV_TRY(factor, util::opt_num(args, 5, 2));
  PLV_TRY(no_switch, util::opt_bool(args, 6, false));
  if (end > life || cost < 0 || salvage < 0 || life <= 0 || start < 0 || end < start || factor <= 0) {
    return num_error();
  }
  const double periods = std::ceil(end);
  if (periods > 10'000'000) return num_error();
  const auto count = static_cast<std::size_t>(periods);
  const std::vector<double> amounts = vdb_schedule(no_switch, count, cost, salvage, life, factor);
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const double lo = static_cast<double>(i);
    // The part of period i that lies between start and end. From 0.5 to 2.25 the weights are 0.5,
    // 1 and 0.25, and a period wholly before start comes out negative and counts as 0.
    const double part = std::min(lo + 1, end) - std::max(lo, start);
    sum += amounts[i] * std::max(part, 0.0);
  }
  return fin(sum);
}

namespace {

struct AmorArgs {
  double cost, purchased, first_period, salvage, period, rate;
  int basis;
};

Res<AmorArgs> amor_args(Args args) {
  PLV_TRY(cost, util::num(args, 0));
  PLV_TRY(purchased, date(args, 1));
  PLV_TRY(first_period, date(args, 2));
  PLV_TRY(salvage, util::num(args, 3));
  PLV_TRY(period, util::num(args, 4));
  PLV_TRY(rate, util::num(args, 5));
  PLV_TRY(basis, basis_arg(args, 6));
  // Truncating here lets both callers test for period 0 exactly; 0.7 means the first period.
  return AmorArgs{cost, purchased, first_period, salvage, std::trunc(period), rate, basis};
}

bool amor_domain_ok(const AmorArgs& a) {
  return !(a.first_period < a.purchased || a.salvage > a.cost || a.cost < 0 || a.salvage < 0 || a.period < 0 ||
           a.rate <= 0);
}

}  // namespace

Value w_amorlinc(Args args, Ctx&) {
  PLV_TRY(a, amor_args(args));
  if (!amor_domain_ok(a)) return num_error();
  PLV_TRY(yf, year_frac(a.basis, a.purchased, a.first_period));
  const double c = a.cost * a.rate;
  const double first = std::min(c * yf, a.cost - a.salvage);
  if (a.period == 0) return fin(first);
  // With cost 1000, salvage 100, rate 0.3 and a half-year start, the charges are 150, 300, 300,
  // 150 and then 0.
  return fin(std::min(c, std::max(a.cost - a.salvage - first - (a.period - 1) * c, 0.0)));
}

Value w_amordegrc(Args args, Ctx&) {
  PLV_TRY(a, amor_args(args));
  if (a.period > 1'000'000 || !amor_domain_ok(a)) return num_error();
  const double life = 1 / a.rate;
  const double coefficient = life < 3 ? 1.0 : life < 5 ? 1.5 : life <= 6 ? 2.0 : 2.5;
  PLV_TRY(yf, year_frac(a.basis, a.purchased, a.first_period));
  const double r = a.rate * coefficient;
  const double first = std::round(a.cost * (r * yf));
  if (a.period == 0) return fin(first);
  double book = a.cost - first;
  double rest = book - a.salvage;
  double amount = 0;
  const auto periods = static_cast<long long>(a.period);
  for (long long w = 1; w <= periods; ++w) {
    amount = std::round(r * book);
    rest -= amount;
    // A charge that would pass salvage is replaced by half the book value, for this period and the
    // next; later ones are 0. Cost 1000, salvage 100, rate 0.3 and a half-year start give 225,
    // 349, 192, 105, 65, 65, 0.
    if (rest < 0) return fin(periods - w > 1 ? 0.0 : std::round(book * 0.5));
    book -= amount;
  }
  return fin(amount);
}

}  // namespace detail
}  // namespace cellwright_functions::financial
