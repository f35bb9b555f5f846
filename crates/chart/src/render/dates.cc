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
  return out;
}

}  // namespace cellwright_chart::render
