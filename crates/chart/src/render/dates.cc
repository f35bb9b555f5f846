// A date axis: categories that are dates placed by their distance in time, one slot per day,
// month or year from the first to the last, so that dates missing between them leave room.

#include <algorithm>
#include <cmath>

#include "cellwright_core/date.h"
#include "cellwright_chart/render.h"
#include "cellwright_numfmt/parse_cache.h"
#include "cellwright_numfmt/value_format.h"
#include "limits.h"

namespace cellwright_chart::render {

namespace {

using cellwright_model::features::CategoryAxis;
using cellwright_model::features::DateUnit;
namespace date = cellwright_core::date;

struct Day {
  std::size_t category = 0;
  std::int64_t serial = 0;  // whole days: a date axis steps by days at the finest
  std::int64_t year = 0;
  std::int32_t month = 1, day = 1;
};

std::int64_t index_of(const Day& d, DateUnit unit) {
  switch (unit) {
    case DateUnit::Months:
      return d.year * 12 + d.month - 1;
    case DateUnit::Years:
      return d.year;
    default:
      return d.serial;
  }
}

std::int32_t days_in_month(std::int64_t year, std::int32_t month) {
  const std::int64_t next_year = month == 12 ? year + 1 : year;
  const std::int32_t next_month = month == 12 ? 1 : month + 1;
  return static_cast<std::int32_t>(date::days_from_civil(next_year, next_month, 1) -
                                   date::days_from_civil(year, month, 1));
}

// Excel's automatic unit: years when every date falls on one day of one month, months when
// every date falls on one day of the month, else days.
DateUnit auto_unit(const std::vector<Day>& days) {
  const Day& f = days.front();
  const bool same_day = std::all_of(days.begin(), days.end(), [&](const Day& d) {
    return d.day == f.day;
  });
  const bool same_month = std::all_of(days.begin(), days.end(), [&](const Day& d) {
    return d.month == f.month;
  });
  return same_day && same_month ? DateUnit::Years : same_day ? DateUnit::Months : DateUnit::Days;
}

// The slots of the dates from the first on, stepping `count` units of `step` (no finer than the
// axis's `unit`), as long as they fall on the axis's `slots`.
std::vector<std::size_t> steps_from(const Day& first, DateUnit unit, std::size_t slots,
                                    std::int64_t count, DateUnit step) {
  std::vector<std::size_t> out;
  if (count < 1) return out;
  if (step == DateUnit::Auto) step = unit;
  if (step < unit) {
    // A step finer than the axis's slots is as long in the axis's unit (60 days on a month
    // axis are two months), a whole slot at least.
    const double days = step == DateUnit::Days ? 1 : 365.25 / 12;
    const double per = unit == DateUnit::Months ? 365.25 / 12 : 365.25;
    count = std::max<std::int64_t>(
        1, static_cast<std::int64_t>(std::round(static_cast<double>(count) * days / per)));
    step = unit;
  }
  if (step == DateUnit::Days) {
    for (std::int64_t p = 0; p < static_cast<std::int64_t>(slots); p += count)
      out.push_back(static_cast<std::size_t>(p));
    return out;
  }
  // A month or a year on: the first date's day, or the month's last where it has fewer.
  const std::int64_t months = step == DateUnit::Years ? count * 12 : count;
  const std::int64_t origin = first.year * 12 + first.month - 1;
  const std::int64_t first_day = date::days_from_civil(first.year, first.month, first.day);
  for (std::int64_t m = 0;; m += months) {
    const std::int64_t at = origin + m;
    const std::int64_t year = at >= 0 ? at / 12 : (at - 11) / 12;
    const auto month = static_cast<std::int32_t>(at - year * 12 + 1);
    std::int64_t p = m;
    if (unit == DateUnit::Years) {
      p = year - first.year;
    } else if (unit == DateUnit::Days) {
      p = date::days_from_civil(year, month, std::min(first.day, days_in_month(year, month))) -
          first_day;
    }
    if (p >= static_cast<std::int64_t>(slots)) break;
    out.push_back(static_cast<std::size_t>(p));
  }
  return out;
}

// The label steps a date axis may take, finest first: a few days, then months, then years in
// steps of 1, 2 and 5 times a power of ten, as far as one that labels only the first date.
std::vector<std::vector<std::size_t>> auto_steps(const Day& first, DateUnit unit,
                                                 std::size_t slots) {
  std::vector<std::vector<std::size_t>> out;
  auto add = [&](std::int64_t count, DateUnit step) {
    out.push_back(steps_from(first, unit, slots, count, step));
    return out.back().size() <= 1;
  };
  if (unit == DateUnit::Days)
    for (std::int64_t c : {1, 2, 3, 7, 14})
      if (add(c, DateUnit::Days)) return out;
  if (unit != DateUnit::Years)
    for (std::int64_t c : {1, 2, 3, 6})
      if (add(c, DateUnit::Months)) return out;
  for (std::int64_t e = 1; e <= 1'000'000; e *= 10)
    for (std::int64_t c : {1, 2, 5})
      if (add(c * e, DateUnit::Years)) return out;
  return out;
}

}  // namespace

std::optional<DateSlots> date_slots(const Chart& chart, const ChartData& data, std::size_t n) {
  if (chart.category_axis == CategoryAxis::Text || !data.category_dates) return std::nullopt;
  const auto& dates = *data.category_dates;
  const date::DateSystem sys =
      data.date_system_1904 ? date::DateSystem::D1904 : date::DateSystem::D1900;
  std::vector<Day> days;
  for (std::size_t k = 0; k < n && k < dates.size(); ++k) {
    if (!dates[k]) continue;
    const double whole = std::floor(*dates[k]);
    const auto parts = date::datetime_from_serial(sys, whole);
    if (!parts) continue;
    days.push_back({k, static_cast<std::int64_t>(whole), parts->year, std::max(parts->month, 1),
                    std::max(parts->day, 1)});
  }
  if (days.empty()) return std::nullopt;
  DateUnit unit = chart.date_unit == DateUnit::Auto ? auto_unit(days) : chart.date_unit;
  std::int64_t lo = 0, hi = 0;
  // A span too long for the slots a chart draws steps by the next larger unit.
  while (true) {
    lo = hi = index_of(days.front(), unit);
    for (const Day& d : days) {
      lo = std::min(lo, index_of(d, unit));
      hi = std::max(hi, index_of(d, unit));
    }
    if (static_cast<std::uint64_t>(hi - lo) < limits::kMaxSlots) break;
    if (unit == DateUnit::Years) return std::nullopt;
    unit = unit == DateUnit::Months ? DateUnit::Years : DateUnit::Months;
  }
  DateSlots out;
  out.count = static_cast<std::size_t>(hi - lo + 1);
  out.slot.assign(n, std::nullopt);
  for (const Day& d : days) out.slot[d.category] = static_cast<std::size_t>(index_of(d, unit) - lo);
  // Each slot is labelled with its date in the first date's format: a month or a year on the
  // first date's day (the month's last where it has fewer days).
  const auto format = cellwright_numfmt::parse_cache::get(data.date_format);
  const Day& first = *std::min_element(days.begin(), days.end(), [](const Day& a, const Day& b) {
    return a.serial < b.serial;
  });
  out.labels.reserve(out.count);
  for (std::int64_t i = lo; i <= hi; ++i) {
    std::optional<double> serial;
    if (unit == DateUnit::Days) {
      serial = static_cast<double>(i);
    } else {
      const std::int64_t year = unit == DateUnit::Years ? i : (i >= 0 ? i / 12 : (i - 11) / 12);
      const std::int32_t month =
          unit == DateUnit::Years ? first.month : static_cast<std::int32_t>(i - year * 12 + 1);
      serial = date::serial_from_ymd(sys, year, month,
                                     std::min(first.day, days_in_month(year, month)));
    }
    out.labels.push_back(serial ? cellwright_numfmt::format_value(
                                      cellwright_core::value::Value::number(*serial), format,
                                      data.date_system_1904)
                                      .text
                                : std::string());
  }
  // Labels step from the first date by the chart's own step, or by one that fits.
  if (chart.date_major && std::isfinite(*chart.date_major) && *chart.date_major >= 0.5) {
    const auto count = static_cast<std::int64_t>(std::min(std::round(*chart.date_major), 1e6));
    out.steps.push_back(steps_from(first, unit, out.count, count, chart.date_major_unit));
  } else {
    out.steps = auto_steps(first, unit, out.count);
  }
  return out;
}

}  // namespace cellwright_chart::render
