/*
 * Decides whether a list of times is evenly spaced by a number or by whole calendar months, and
 * converts between times and step positions. detect_axis expects ascending distinct times and
 * tries the numeric grid first, then months. Axis::position maps a time to a possibly fractional
 * count of steps from the first point, and Timeline::after_last goes the other way, from a step
 * count to a time. Timeline::detect sorts and dedupes raw times before it relies on the other two.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "cellwright_core/date.h"
#include "cellwright_functions/ets.h"

namespace cellwright_functions::ets {
namespace {

using cellwright_core::date::DateParts;

// Turns a date into one running month number so that month steps become integer arithmetic: March
// 2024 is 2024 * 12 + 3 - 1 = 24290.
std::int64_t month_index(const DateParts& d) { return static_cast<std::int64_t>(d.year) * 12 + d.month - 1; }

// The calendar date of a whole serial with a real day of month.
std::optional<DateParts> date_of(double serial, DateSystem sys) {
  auto d = cellwright_core::date::datetime_from_serial(sys, serial);
  if (!d || d->day == 0 || d->month < 1 || d->month > 12) return std::nullopt;
  return d;
}

bool gregorian_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Division that rounds down, unlike C++ division, which rounds toward zero: -1 by 12 gives -1. The
// remainder taken from it is then 0 to 11 for negative months too.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

int month_length(std::int64_t year, int month, DateSystem sys) {
  switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2:
      // The 1900 date system counts a 29 February 1900 that the Gregorian calendar doesn't have.
      if (year == 1900 && sys == DateSystem::D1900) return 29;
      return gregorian_leap(year) ? 29 : 28;
    default: return 31;
  }
}

Res<Axis> detect_axis(const double* times, std::size_t n, DateSystem sys) {
  if (n <= 1) return CellError::Num;
  double step = std::numeric_limits<double>::infinity();
  // The smallest gap is the candidate step, and larger gaps must be multiples of it. Times 1, 2, 4
  // give step 1 and ratios 1 and 2, so a missing point is allowed.
  for (std::size_t i = 1; i < n; ++i) step = std::min(step, times[i] - times[i - 1]);
  if (step > 0 && std::isfinite(step)) {
    bool grid = true;
    for (std::size_t i = 1; i < n && grid; ++i) {
      const double r = (times[i] - times[i - 1]) / step;
      grid = std::fabs(r - std::round(r)) <= 1e-6;
    }
    if (grid) {
      Axis a;
      a.kind = Axis::Kind::Numeric;
      a.origin = times[0];
      a.step = step;
      a.date_system = sys;
      return a;
    }
  }
  // Not a numeric grid: whole months, all on the first point's day of the
  // month or all on month ends.
  std::vector<std::int64_t> months(n);
  bool all_same_day = true, all_month_end = true;
  std::uint32_t first_day = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::floor(times[i]) != times[i]) return CellError::Num;
    auto d = date_of(times[i], sys);
    if (!d) return CellError::Num;
    if (i == 0) first_day = static_cast<std::uint32_t>(d->day);
    months[i] = month_index(*d);
    all_same_day = all_same_day && static_cast<std::uint32_t>(d->day) == first_day;
    all_month_end = all_month_end && d->day == month_length(d->year, d->month, sys);
  }
  if (!all_same_day && !all_month_end) return CellError::Num;
  // gcd(0, d) is d, so the first gap sets the value. Gaps of 3 and 6 months give a step of 3.
  std::int64_t g = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const std::int64_t diff = months[i] - months[i - 1];
    if (diff < 1) return CellError::Num;
    g = std::gcd(g, diff);
  }
  auto first = date_of(std::floor(times[0]), sys);
  if (!first) return CellError::Num;
  Axis a;
  // Both flags can hold, as for 30 April, 30 June and 30 September; the same day then wins and
  // later points stay on the 30th.
  a.kind = all_same_day ? Axis::Kind::MonthSameDay : Axis::Kind::MonthEnd;
  a.day = first_day;
  a.month_origin = month_index(*first);
  a.month_step = g;
  a.date_system = sys;
  return a;
}

std::optional<double> Axis::position(double t) const {
  if (kind == Kind::Numeric) return (t - origin) / step;
  const double whole_day = std::floor(t);
  auto d = date_of(whole_day, date_system);
  if (!d) return std::nullopt;
  const double len = month_length(d->year, d->month, date_system);
  const double anchor = kind == Kind::MonthSameDay ? std::min<double>(day, len) : len;
  // Days away from the anchor count as a part of the month. With anchor 15, 1 March is (1 - 15) /
  // 31, about 0.45 of a month before the March point.
  const double fraction = (d->day - anchor + (t - whole_day)) / len;
  return (static_cast<double>(month_index(*d) - month_origin) + fraction) / static_cast<double>(month_step);
}

std::optional<Timeline> Timeline::detect(const double* times, std::size_t n, DateSystem sys) {
  std::vector<double> t(times, times + n);
  for (double x : t) {
    if (!std::isfinite(x)) return std::nullopt;
  }
  std::stable_sort(t.begin(), t.end(), [](double a, double b) { return a < b; });
  // Equal values compare equal except -0/+0, which count as one time.
  t.erase(std::unique(t.begin(), t.end()), t.end());
  auto axis = detect_axis(t.data(), t.size(), sys);
  if (util::failed(axis)) return std::nullopt;
  const Axis& a = std::get<0>(axis);
  auto pos = a.position(t.back());
  if (!pos) return std::nullopt;
  const double c = std::round(*pos);
  if (!(c >= 0 && c < static_cast<double>(kMaxSteps))) return std::nullopt;
  const double slots = c + 1;
  // At most 30% of the slots may lack a time. Times 1, 2, 4 fill 3 of 4 slots, and 1 missing is
  // within 1.2.
  if (slots - static_cast<double>(t.size()) > 0.3 * slots) return std::nullopt;
  return Timeline{a, static_cast<std::int64_t>(c)};
}

std::optional<double> Timeline::after_last(std::uint32_t k) const {
  std::int64_t i;
  if (__builtin_add_overflow(last, static_cast<std::int64_t>(k), &i)) return std::nullopt;
  if (axis.kind == Axis::Kind::Numeric) {
    const double v = axis.origin + axis.step * static_cast<double>(i);
    if (!std::isfinite(v)) return std::nullopt;
    return v;
  }
  std::int64_t offset, m;
  if (__builtin_mul_overflow(i, axis.month_step, &offset)) return std::nullopt;
  if (__builtin_add_overflow(axis.month_origin, offset, &m)) return std::nullopt;
  const std::int64_t year = floor_div(m, 12);
  const int month = static_cast<int>(m - year * 12) + 1;
  if (year < 1900 || year > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  const int len = month_length(year, month, axis.date_system);
  // A day past the month's end falls back to its last day, so a series on the 31st lands on 30
  // April.
  const std::int64_t d =
      axis.kind == Axis::Kind::MonthSameDay ? std::min<std::int64_t>(axis.day, len) : static_cast<std::int64_t>(len);
  return cellwright_core::date::serial_from_ymd(axis.date_system, year, month, d);
}

}  // namespace cellwright_functions::ets
