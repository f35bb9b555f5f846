// The calendar of the financial functions: date, frequency and basis
// arguments, month shifts with the end-of-month rule, the 30/360 counts, the
// year fractions of the five bases and the coupon schedule of a security.
// Securities are always dated in the 1900 system, whatever the workbook uses.
#include "cellwright_core/date.h"
#include "fin_internal.h"
#include "plv_base/result.h"

namespace cellwright_functions::financial {

using namespace detail;
using cellwright_core::date::DateSystem;

namespace {

constexpr double kLastSerial = 2958465;          // 31 December 9999
constexpr double kAfterLastSerial = 2958466;     // 1 January 10000, which has no serial
constexpr int kCouponSearchSteps = 100'001;

// The split parts as the date system gives them (day 0 kept).
Res<Ymd> split_raw(double serial) {
  auto parts = cellwright_core::date::datetime_from_serial(DateSystem::D1900, std::trunc(serial));
  if (!parts) return CellError::Num;
  return Ymd{parts->year, parts->month, parts->day};
}

double first_of_year(int year) {
  // Lets year_frac measure a span that ends in 9999, for which it asks where the year 10000
  // begins.
  if (year >= 10000) return kAfterLastSerial;
  auto s = cellwright_core::date::serial_from_ymd(DateSystem::D1900, year, 1, 1);
  return s ? *s : 0;
}

}  // namespace

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && is_leap(year)) return 29;
  return kDays[(month - 1) % 12];
}

Res<double> date(Args args, std::size_t i) {
  PLV_TRY(x, util::num(args, i));
  const double d = std::trunc(x);
  // The negated test also turns away NaN. Truncation comes first, so -0.5 becomes zero and passes.
  if (!(d >= 0) || d > kLastSerial) return CellError::Num;
  return d;
}

Res<int> freq_arg(Args args, std::size_t i) {
  PLV_TRY(x, util::num(args, i));
  const double f = std::trunc(x);
  // These three values divide 12 exactly, which keeps the month step 12 / frequency whole: 12, 6
  // or 3.
  if (f != 1 && f != 2 && f != 4) return CellError::Num;
  return static_cast<int>(f);
}

Res<int> basis_arg(Args args, std::size_t i) {
  PLV_TRY(x, util::opt_num(args, i, 0));
  const double b = std::trunc(x);
  if (!(b >= 0 && b <= 4)) return CellError::Num;
  return static_cast<int>(b);
}

Res<Ymd> ymd(double serial) {
  PLV_TRY(d, split_raw(serial));
  // Day 0 becomes 1 so that shift_months, which keeps the smaller of this day and the month's
  // length, never builds a date with day 0.
  if (d.day == 0) d.day = 1;
  return d;
}

Res<double> shift_months(Ymd d, std::int64_t months, bool to_month_end) {
  // Months are counted from year 0. For 31 January 2023 plus one month the total is 24277, which
  // splits into year 2023 and remainder 1, so February, and the day is cut to 28.
  const std::int64_t total = 12 * static_cast<std::int64_t>(d.year) + d.month - 1 + months;
  std::int64_t year = total / 12, rem = total % 12;
  // Integer division rounds towards zero, so a negative total leaves a negative remainder;
  // borrowing a year brings it back to 0..11.
  if (rem < 0) {
    rem += 12;
    year -= 1;
  }
  // Checked before the casts, so the narrowing to int cannot lose digits.
  if (year < 1900 || year > 9999) return CellError::Num;
  const int y = static_cast<int>(year), m = static_cast<int>(rem) + 1;
  const int dim = days_in_month(y, m);
  const int day = to_month_end ? dim : std::min(d.day, dim);
  auto s = cellwright_core::date::serial_from_ymd(DateSystem::D1900, y, m, day);
  if (!s) return CellError::Num;
  return *s;
}

Res<double> days360(bool us_method, double start, double end) {
  PLV_TRY(a, split_raw(start));
  PLV_TRY(b, split_raw(end));
  const int d1 = a.day, d2 = b.day;
  const int d1c = std::max(d1, 1), d2c = std::max(d2, 1);
  int day1 = 0, day2 = 0;
  if (!us_method) {
    day1 = std::min(d1c, 30);
    day2 = std::min(d2c, 30);
  } else {
    // The raw day is compared with >=, so a 29 February in 1900, a year is_leap calls common,
    // would still count as the month's end.
    const bool start_feb_end = a.month == 2 && d1 >= days_in_month(a.year, 2);
    const bool end_feb_end = b.month == 2 && d2 >= days_in_month(b.year, 2);
    if (start_feb_end && end_feb_end) {
      day1 = day2 = 30;
    } else if (start_feb_end) {
      day1 = 30;
      day2 = d2 == 31 ? 30 : d2c;
    } else {
      day1 = d1 == 31 ? 30 : d1c;
      // An end on the 31st stays 31 unless the start is the 30th or 31st: 15 January to 31 March
      // gives 60 + 16 = 76 days, 30 January to 31 March gives 60. The other method caps both days
      // at 30 and gives 75 for the first pair.
      day2 = d2 == 31 ? (d1 < 30 ? 31 : 30) : d2c;
    }
  }
  return static_cast<double>((b.year - a.year) * 360 + (b.month - a.month) * 30 + (day2 - day1));
}

Res<double> day_count(int basis, double start, double end) {
  if (basis == 0) return days360(true, start, end);
  if (basis == 4) return days360(false, start, end);
  return end - start;
}

Res<double> year_frac(int basis, double a, double b) {
  // Ordering the dates makes the result the same whichever comes first.
  const double start = std::min(a, b), end = std::max(a, b);
  switch (basis) {
    case 0: {
      PLV_TRY(d, days360(true, start, end));
      return d / 360;
    }
    case 2: return (end - start) / 360;
    case 3: return (end - start) / 365;
    case 4: {
      PLV_TRY(d, days360(false, start, end));
      return d / 360;
    }
    // Basis 1 leaves the switch here, as its year length depends on the dates.
    default: break;
  }
  PLV_TRY(p, split_raw(start));
  PLV_TRY(q, split_raw(end));
  const int d1c = std::max(p.day, 1);
  double year_length = 0;
  if (p.year == q.year) {
    year_length = is_leap(p.year) ? 366 : 365;
  } else if (q.year == p.year + 1 && (q.month < p.month || (q.month == p.month && q.day <= d1c))) {
    // The span is at most one year here, and the year counts 366 days when a 29 February falls
    // within it. From 15 March 2023, an end on 10 February 2024 gives 365 and one on 1 March 2024
    // gives 366.
    const bool leap = (is_leap(p.year) && p.month <= 2) ||
                      (is_leap(q.year) && (q.month > 2 || (q.month == 2 && q.day == 29)));
    year_length = leap ? 366 : 365;
  } else {
    // Longer spans use the mean length of the calendar years they touch, both end years included:
    // 2022 to 2025 gives 1461 / 4 = 365.25.
    year_length = (first_of_year(q.year + 1) - first_of_year(p.year)) / (q.year - p.year + 1);
  }
  return (end - start) / year_length;
}

Res<double> disc_frac(int basis, double settlement, double maturity) {
  PLV_TRY(days, day_count(basis, settlement, maturity));
  switch (basis) {
    case 3: return days / 365;
    case 1: {
      PLV_TRY(s, ymd(settlement));
      // Only the settlement's year sets the length, unlike in year_frac: 1 December 2023 to 1
      // March 2024 is 91 / 365, though it crosses into a leap year.
      return days / (is_leap(s.year) ? 366 : 365);
    }
    default: return days / 360;
  }
}

Res<CouponDates> coupons(double settlement, double maturity, int frequency) {
  // With settlement strictly before maturity, coupon(0) lies after settlement, so the index found
  // below is at least 1 and coupon(j - 1) exists.
  if (settlement >= maturity) return CellError::Num;
  PLV_TRY(m, ymd(maturity));
  const bool eom = m.day == days_in_month(m.year, m.month);
  const std::int64_t step = 12 / frequency;
  // Every coupon date is shifted from the maturity itself, so a month-end
  // maturity keeps its coupons on month ends.
  auto coupon = [&](std::int64_t j) { return shift_months(m, -j * step, eom); };
  // The mean year length gives only an estimate, corrected in both directions below. For 15
  // February 2024 to 15 November 2025 at frequency 2 it is floor(3.499) = 3; the upward search
  // then moves to 4, with coupons on 15 November 2023 and 15 May 2024 around the settlement.
  std::int64_t k = std::max<std::int64_t>(
      static_cast<std::int64_t>(std::floor(frequency * (maturity - settlement) / 365.25)), 1);
  // Takes back an estimate that is too large; otherwise the next search would stop at once on a
  // coupon date too far before the settlement.
  while (k >= 2) {
    PLV_TRY(c, coupon(k - 1));
    if (c > settlement) break;
    --k;
  }
  std::int64_t j = k;
  for (int steps = 0;; ++steps) {
    PLV_TRY(c, coupon(j));
    // A settlement on a coupon date takes that date as the previous coupon, so no days have
    // elapsed. A search that has to go back before 1900 ends in the error from shift_months.
    if (c <= settlement) break;
    if (steps >= kCouponSearchSteps) return CellError::Num;
    ++j;
  }
  PLV_TRY(previous, coupon(j));
  PLV_TRY(next, coupon(j - 1));
  // The index doubles as the number of coupons still to be paid after settlement, the one at
  // maturity included.
  return CouponDates{previous, next, static_cast<double>(j)};
}

double coup_daysnc(const CouponDates& c, int basis, double settlement, int frequency) {
  if (basis == 0 || basis == 4) {
    // The remaining days are the nominal period less the elapsed ones, so the two always add up to
    // 360 / frequency: 45 days into a half-year leaves 135. Counting directly to the next coupon
    // could break that sum at month ends.
    auto elapsed = day_count(basis, c.previous, settlement);
    // The coupon dates and the settlement were split already, so the count cannot fail.
    return 360.0 / frequency - (util::failed(elapsed) ? 0.0 : std::get<0>(elapsed));
  }
  return c.next - settlement;
}

namespace detail {
namespace {

struct CoupArgs {
  double settlement, maturity;
  int frequency, basis;
  CouponDates dates;
};

Res<CoupArgs> coup_args(Args args) {
  // Arguments are read in order and the first failure returns, which decides the error shown when
  // several are bad.
  PLV_TRY(settlement, date(args, 0));
  PLV_TRY(maturity, date(args, 1));
  PLV_TRY(frequency, freq_arg(args, 2));
  PLV_TRY(basis, basis_arg(args, 3));
  PLV_TRY(dates, coupons(settlement, maturity, frequency));
  return CoupArgs{settlement, maturity, frequency, basis, dates};
}

}  // namespace

Value w_couppcd(Args args, Ctx&) {
  PLV_TRY(c, coup_args(args));
  return fin(c.dates.previous);
}

Value w_coupncd(Args args, Ctx&) {
  PLV_TRY(c, coup_args(args));
  return fin(c.dates.next);
}

Value w_coupnum(Args args, Ctx&) {
  PLV_TRY(c, coup_args(args));
  return fin(c.dates.count);
}

Value w_coupdaybs(Args args, Ctx&) {
  PLV_TRY(c, coup_args(args));
  return fin(day_count(c.basis, c.dates.previous, c.settlement));
}

Value w_coupdays(Args args, Ctx&) {
  PLV_TRY(c, coup_args(args));
  // Basis 1 takes the real length of the current period; the others use a nominal one, such as
  // 182.5 days for basis 3 at frequency 2. Under bases 2 and 3 elapsed and remaining days are
  // still actual, so they need not add up to this figure.
  if (c.basis == 1) return fin(c.dates.next - c.dates.previous);
  return fin((c.basis == 3 ? 365.0 : 360.0) / c.frequency);
}

Value w_coupdaysnc(Args args, Ctx&) {
  PLV_TRY(c, coup_args(args));
  return fin(coup_daysnc(c.dates, c.basis, c.settlement, c.frequency));
}

}  // namespace detail
}  // namespace cellwright_functions::financial
