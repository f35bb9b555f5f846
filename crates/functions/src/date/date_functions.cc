/*
 * Works out the date and time functions on serial numbers, where whole days are the integer part
 * and the time of day is the fraction. Most functions read their dates through day_arg(), split
 * them with parts_of(), do calendar arithmetic on year, month and day, and go back through
 * serial_of(). Helpers return a Res holding either a value at index 0 or a CellError at index 1,
 * and the functions turn that error into their result. The workbook's date system is taken from
 * the context and must be passed along, since the same serial means different days in the two
 * systems. specs() lists the functions with their argument limits.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "cellwright_core/date.h"
#include "cellwright_core/parse.h"
#include "cellwright_functions/date_functions.h"
#include "cellwright_functions/util.h"
#include "plv_base/result.h"

namespace cellwright_functions::date {
namespace {

using cellwright_core::date::DateParts;
using cellwright_core::date::DateSystem;
using util::failed;
using util::finish;
using util::Res;

// The limit is exclusive and is applied to serials of both date systems.
constexpr double kDayLimit = 2958466;  // 10000-01-01 in the 1900 system
// This is 2 to the power 53, up to which a double holds every whole number exactly.
constexpr double kTwo53 = 9007199254740992.0;

using Mask = std::array<bool, 7>;  // by weekday index, Sunday 0
// True marks a day off, here index 0 for Sunday and index 6 for Saturday.
constexpr Mask kSatSun = {true, false, false, false, false, false, true};

// Follows the real calendar, so 1900 is not a leap year here although the 1900 system has a serial
// for 29 February 1900. Code that meets that day has to allow for it separately.
bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int month_days(std::int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && leap(y) ? 29 : kDays[m - 1];
}

// The % operator keeps the sign of a, so -1 % 7 is -1; this gives 6 instead. The divisor b must be
// positive.
std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
  std::int64_t r = a % b;
  return r < 0 ? r + b : r;
}

// The offset lines serial 0 up with its weekday: Saturday (6) in the 1900 system and Friday (5) in
// the 1904 system. Serial 2 in the 1900 system gives 8 mod 7 = 1, a Monday. Serials below 0 work
// too, which isoweek() and workday_core() need room for.
int weekday_index(DateSystem sys, std::int64_t serial) {
  return static_cast<int>(floor_mod(serial + (sys == DateSystem::D1900 ? 6 : 5), 7));
}

// A date argument: a date text is read as a serial of the workbook's date
// system, as DATEVALUE reads it, so that YEAR("1/2/1904") is 1904 in either.
Res<std::int64_t> day_arg(Args a, std::size_t i, const Ctx& ctx) {
  PLV_TRY(x, util::num(a, i, ctx.date_system()));
  // The negated test also turns NaN away. Any time of day is then dropped, so 45292.75 is read as
  // day 45292.
  if (!(x >= 0 && x < kDayLimit)) return CellError::Num;
  return static_cast<std::int64_t>(std::floor(x));
}

// Drops the fraction toward zero, so -1.9 becomes -1. The range test has to come first, because
// casting a NaN or a huge double to an integer is undefined.
Res<std::int64_t> whole(double x) {
  if (!std::isfinite(x) || std::fabs(x) > kTwo53) return CellError::Num;
  return static_cast<std::int64_t>(std::trunc(x));
}

Res<DateParts> parts_of(DateSystem sys, std::int64_t serial) {
  auto p = cellwright_core::date::datetime_from_serial(sys, static_cast<double>(serial));
  if (!p) return CellError::Num;
  return *p;
}

Res<double> serial_of(DateSystem sys, std::int64_t y, std::int64_t m, std::int64_t d) {
  auto s = cellwright_core::date::serial_from_ymd(sys, y, m, d);
  if (!s) return CellError::Num;
  return *s;
}

Res<std::int64_t> day_seconds(Args a, const Ctx& ctx) {
  PLV_TRY(x, util::num(a, 0, ctx.date_system()));
  if (!(x >= 0 && x < kDayLimit)) return CellError::Num;
  double frac = x - std::floor(x);
  // Rounding to the nearest second absorbs the small errors of a binary fraction, which could
  // otherwise show 12:00:00 as 11:59:59.
  auto s = static_cast<std::int64_t>(std::round(frac * 86400.0));
  // A time within half a second of midnight rounds up to a full day and wraps to 0, so the hour
  // cannot come out as 24.
  return s == 86400 ? 0 : s;
}

Value date_fn(Args a, Ctx& ctx) {
  std::int64_t v[3];
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = util::num(a, i);
    if (failed(n)) return finish(std::get<1>(n));
    auto w = whole(std::get<0>(n));
    if (failed(w)) return finish(std::get<1>(w));
    v[i] = std::get<0>(w);
  }
  // Month and day may lie far outside their usual ranges, even below zero; they go to serial_of()
  // as given, within these bounds.
  if (v[0] < 0 || v[0] > 9999 || std::llabs(v[1]) > 1000000 || std::llabs(v[2]) > 100000000) {
    return finish(CellError::Num);
  }
  auto s = serial_of(ctx.date_system(), v[0], v[1], v[2]);
  if (failed(s)) return finish(std::get<1>(s));
  return finish(Value::number(std::trunc(std::get<0>(s))));
}

Value time_fn(Args a, Ctx&) {
  std::int64_t v[3];
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = util::num(a, i);
    if (failed(n)) return finish(std::get<1>(n));
    auto w = whole(std::get<0>(n));
    if (failed(w)) return finish(std::get<1>(w));
    v[i] = std::get<0>(w);
    if (v[i] > 32767) return finish(CellError::Num);
  }
  std::int64_t total = v[0] * 3600 + v[1] * 60 + v[2];
  // Single parts may be negative as long as the total is not: TIME(1, -30, 0) is 3600 - 1800 =
  // 1800 seconds, or half past midnight.
  if (total < 0) return finish(CellError::Num);
  // Whole days are dropped, so TIME(25, 0, 0) gives 90000 mod 86400 = 3600 seconds, the same as
  // one o'clock.
  return finish(Value::number(static_cast<double>(total % 86400) / 86400.0));
}

enum class Field { Year, Month, Day };

Value part(Args a, Ctx& ctx, Field f) {
  auto d = day_arg(a, 0, ctx);
  if (failed(d)) return finish(std::get<1>(d));
  auto p = parts_of(ctx.date_system(), std::get<0>(d));
  if (failed(p)) return finish(std::get<1>(p));
  const DateParts& dp = std::get<0>(p);
  return finish(Value::number(f == Field::Year ? dp.year : f == Field::Month ? dp.month : dp.day));
}

Value year_fn(Args a, Ctx& c) { return part(a, c, Field::Year); }
Value month_fn(Args a, Ctx& c) { return part(a, c, Field::Month); }
Value day_fn(Args a, Ctx& c) { return part(a, c, Field::Day); }

Value clock(Args a, const Ctx& ctx, int which) {
  auto s = day_seconds(a, ctx);
  if (failed(s)) return finish(std::get<1>(s));
  std::int64_t x = std::get<0>(s);
  // 3661 seconds split into 1 hour, 1 minute and 1 second.
  std::int64_t r = which == 0 ? x / 3600 : which == 1 ? (x / 60) % 60 : x % 60;
  return finish(Value::number(static_cast<double>(r)));
}
Value hour_fn(Args a, Ctx& ctx) { return clock(a, ctx, 0); }
Value minute_fn(Args a, Ctx& ctx) { return clock(a, ctx, 1); }
Value second_fn(Args a, Ctx& ctx) { return clock(a, ctx, 2); }

double now_in(Ctx& ctx) {
  double n = ctx.now_serial();
  // The clock value is a serial of the 1900 system, and the same day has a number lower by 1462 in
  // the 1904 system.
  return ctx.date_system() == DateSystem::D1904 ? n - 1462 : n;
}
Value now_fn(Args, Ctx& ctx) { return finish(Value::number(now_in(ctx))); }
Value today_fn(Args, Ctx& ctx) { return finish(Value::number(std::floor(now_in(ctx)))); }

Value weekday_fn(Args a, Ctx& ctx) {
  auto d = day_arg(a, 0, ctx);
  if (failed(d)) return finish(std::get<1>(d));
  auto t = util::opt_num(a, 1, 1);
  if (failed(t)) return finish(std::get<1>(t));
  double type = std::get<0>(t);
  int w = weekday_index(ctx.date_system(), std::get<0>(d));
  if (type == 1 || type == 17) return finish(Value::number(w + 1));
  // Monday is 1 here and Sunday moves from index 0 to 7; type 3 below is the same order counted
  // from 0.
  if (type == 2 || type == 11) return finish(Value::number(w == 0 ? 7 : w));
  if (type == 3) return finish(Value::number(w == 0 ? 6 : w - 1));
  if (type >= 12 && type <= 16 && type == std::floor(type)) {
    // Types 12 to 16 start the week on Tuesday to Saturday, and type - 10 is the index of that
    // first day. For type 14 the week starts on Thursday (4), so a Wednesday gives (3 - 4) mod 7 +
    // 1 = 7.
    auto shift = static_cast<std::int64_t>(type) - 10;
    return finish(Value::number(static_cast<double>(floor_mod(w - shift, 7) + 1)));
  }
  return finish(CellError::Num);
}

Res<std::int64_t> isoweek(DateSystem sys, std::int64_t d) {
  int iso = weekday_index(sys, d);
  // ISO weeks run from Monday 1 to Sunday 7, so Sunday has to move to the end before the Thursday
  // is worked out.
  if (iso == 0) iso = 7;
  // The week's Thursday decides its year; before 1 January 1900 it falls in
  // 1899, a year of 365 days, as Excel counts it: day 0 is in week 52.
  std::int64_t t = d - iso + 4;
  const bool d1900 = sys == DateSystem::D1900;
  double j = 0;
  // The year is taken from the Thursday and not from the date itself. Sunday 1 January 2023 has
  // its Thursday on 29 December 2022, so it is counted from 1 January 2022.
  if (t >= 1) {
    PLV_TRY(p, parts_of(sys, t));
    PLV_TRY(jan1, serial_of(sys, p.year, 1, 1));
    j = jan1;
  } else if (d1900) {
    // This is the serial that 1 January 1899 would have, 365 days before serial 1. Day 0 has its
    // Thursday at -2, and (-2 + 364) / 7 rounds down to 51, giving week 52.
    j = 1 - 365;
  } else {
    return CellError::Num;
  }
  // For that Thursday in 2022 the distance from 1 January is 362 days; 362 / 7 rounds down to 51,
  // so the week is 52.
  return static_cast<std::int64_t>(std::floor((static_cast<double>(t) - j) / 7)) + 1;
}

Value weeknum_fn(Args a, Ctx& ctx) {
  auto d = day_arg(a, 0, ctx);
  if (failed(d)) return finish(std::get<1>(d));
  auto t = util::opt_num(a, 1, 1);
  if (failed(t)) return finish(std::get<1>(t));
  double type = std::get<0>(t);
  DateSystem sys = ctx.date_system();
  std::int64_t day = std::get<0>(d);
  if (type == 21) {
    auto w = isoweek(sys, day);
    if (failed(w)) return finish(std::get<1>(w));
    return finish(Value::number(static_cast<double>(std::get<0>(w))));
  }
  // Added to a weekday index, k turns it modulo 7 into the distance from the week's first day.
  // Type 2 has k = 6, so Monday gives (1 + 6) mod 7 = 0; type 12 has k = 5 and does the same for
  // Tuesday.
  int k;
  if (type == 1 || type == 17) {
    k = 7;
  } else if (type == 2 || type == 11) {
    k = 6;
  } else if (type >= 12 && type <= 16 && type == std::floor(type)) {
    k = 17 - static_cast<int>(type);
  } else {
    return finish(CellError::Num);
  }
  auto p = parts_of(sys, day);
  if (failed(p)) return finish(std::get<1>(p));
  auto j = serial_of(sys, std::get<0>(p).year, 1, 1);
  if (failed(j)) return finish(std::get<1>(j));
  double jan1 = std::get<0>(j);
  // Days of the first week that fall before 1 January; adding them makes week 2 begin on the
  // chosen first weekday.
  int pw = (weekday_index(sys, static_cast<std::int64_t>(jan1)) + k) % 7;
  // In 2024, 1 January is a Monday, so type 1 has pw = 1. Sunday 7 January gives (1 + 6) / 7 = 1
  // and is in week 2, whereas type 2 has pw = 0 and keeps it in week 1.
  return finish(Value::number(std::floor((pw + static_cast<double>(day) - jan1) / 7) + 1));
}

Value isoweeknum_fn(Args a, Ctx& ctx) {
  auto d = day_arg(a, 0, ctx);
  if (failed(d)) return finish(std::get<1>(d));
  auto w = isoweek(ctx.date_system(), std::get<0>(d));
  if (failed(w)) return finish(std::get<1>(w));
  return finish(Value::number(static_cast<double>(std::get<0>(w))));
}

// Reads the second argument as a whole number of months, fraction dropped.
Res<std::int64_t> months_arg(Args a) {
  PLV_TRY(x, util::num(a, 1));
  PLV_TRY(m, whole(x));
  if (std::llabs(m) > 200000) return CellError::Num;
  return m;
}

Value month_shift(Args a, Ctx& ctx, bool end_of_month) {
  DateSystem sys = ctx.date_system();
  auto d = day_arg(a, 0, ctx);
  if (failed(d)) return finish(std::get<1>(d));
  auto p = parts_of(sys, std::get<0>(d));
  if (failed(p)) return finish(std::get<1>(p));
  auto m = months_arg(a);
  if (failed(m)) return finish(std::get<1>(m));
  const DateParts& dp = std::get<0>(p);
  // Months are counted from year 0 with January as 0, so a shift across years needs no special
  // case. January 2024 plus one month is 2024 * 12 + 1 + 1 - 1 = 24289, which is year 2024 with
  // remainder 1, or February.
  std::int64_t count = std::int64_t{dp.year} * 12 + dp.month + std::get<0>(m) - 1;
  // Rounds down for negative counts as well, to agree with floor_mod() in the next line; -1 gives
  // year -1 and month 12.
  std::int64_t year = count >= 0 ? count / 12 : -((-count + 11) / 12);
  int month = static_cast<int>(floor_mod(count, 12)) + 1;
  if (year < 1900 || year > 9999) return finish(CellError::Num);
  int last = month_days(year, month);
  // A day the target month lacks moves back to its last day: 31 January 2024 plus one month is 29
  // February.
  int day = end_of_month ? last : std::min(dp.day, last);
  auto s = serial_of(sys, year, month, day);
  if (failed(s)) return finish(std::get<1>(s));
  return finish(Value::number(std::get<0>(s)));
}
Value edate_fn(Args a, Ctx& c) { return month_shift(a, c, false); }
Value eomonth_fn(Args a, Ctx& c) { return month_shift(a, c, true); }

Value datedif_fn(Args a, Ctx& ctx) {
  DateSystem sys = ctx.date_system();
  auto s = day_arg(a, 0, ctx);
  if (failed(s)) return finish(std::get<1>(s));
  auto e = day_arg(a, 1, ctx);
  if (failed(e)) return finish(std::get<1>(e));
  auto u = util::text(a, 2);
  if (failed(u)) return finish(std::get<1>(u));
  std::string unit = std::get<0>(u);
  // Units are accepted in either case; just the ASCII letters a to z are changed.
  for (auto& c : unit) {
    if (c >= 'a' && c <= 'z') c -= 32;
  }
  std::int64_t start = std::get<0>(s), end = std::get<0>(e);
  if (end < start) return finish(CellError::Num);
  auto p1 = parts_of(sys, start);
  auto p2 = parts_of(sys, end);
  if (failed(p1) || failed(p2)) return finish(CellError::Num);
  const DateParts& a1 = std::get<0>(p1);
  const DateParts& a2 = std::get<0>(p2);
  // Whole months completed: the last one is taken off when the end day falls short of the start
  // day. From 31 January to 1 March 2023 that is 2 - 1 = 1. As end is not before start, n is not
  // negative, and Y and YM can use plain / and %.
  std::int64_t n = (std::int64_t{a2.year} - a1.year) * 12 + a2.month - a1.month - (a2.day < a1.day ? 1 : 0);
  double r;
  if (unit == "Y") {
    r = static_cast<double>(n / 12);
  } else if (unit == "M") {
    r = static_cast<double>(n);
  } else if (unit == "D") {
    r = static_cast<double>(end - start);
  } else if (unit == "YM") {
    r = static_cast<double>(n % 12);
  } else if (unit == "MD") {
    if (a2.day >= a1.day) {
      r = a2.day - a1.day;
    } else {
      // When the end day is the smaller one, the length of the month before the end month is
      // borrowed. From 20 January to 10 March 2023 this gives 10 - 20 + 28 = 18.
      int prev = a2.month == 1 ? 12 : a2.month - 1;
      r = a2.day - a1.day + month_days(a2.month == 1 ? a2.year - 1 : a2.year, prev);
      if (prev == 2) r = a2.day - a1.day + month_days(a2.year, 2);
    }
  } else if (unit == "YD") {
    std::int64_t y = a2.year;
    // Finds the latest anniversary of the start that is not after the end. From 1 June 2022 to 15
    // March 2024 it is 1 June 2023, and the result is 288 days.
    if (a2.month < a1.month || (a2.month == a1.month && a2.day < a1.day)) --y;
    // A start on 29 February has its anniversary on 28 February in common years.
    int day = std::min(a1.day, month_days(y, a1.month));
    auto anniversary = serial_of(sys, y, a1.month, day);
    if (failed(anniversary)) return finish(std::get<1>(anniversary));
    r = static_cast<double>(end) - std::get<0>(anniversary);
  } else {
    return finish(CellError::Num);
  }
  return finish(Value::number(r));
}

// Runs text through the parser for cell input and returns the number with the format it
// recognised. Arguments that are not text are refused, even when they are valid serials.
Res<std::pair<double, std::string_view>> parsed_text(Args a, Ctx& ctx) {
  Value v = a.empty() ? Value() : a[0].value.scalar();
  if (v.is_error()) return v.as_error();
  if (!v.is_text()) return CellError::Value;
  auto r = cellwright_core::parse::parse_input(v.as_text(), ctx.date_system());
  if (!r.value.is_number() || !r.format) return CellError::Value;
  std::string_view f = *r.format;
  // The format tells dates and times from other numbers: it must contain a d, y or h, so a text
  // read as a plain number or a percentage gives #VALUE!.
  if (f.find_first_of("dyh") == std::string_view::npos) return CellError::Value;
  return std::make_pair(r.value.as_number(), f);
}

Value datevalue_fn(Args a, Ctx& ctx) {
  auto p = parsed_text(a, ctx);
  if (failed(p)) return finish(std::get<1>(p));
  auto [x, f] = std::get<0>(p);
  // A text with a time alone has neither d nor y in its format and is no date. With both present,
  // the time is cut off below.
  if (f.find_first_of("dy") == std::string_view::npos) return finish(CellError::Value);
  return finish(Value::number(std::floor(x)));
}

Value timevalue_fn(Args a, Ctx& ctx) {
  auto p = parsed_text(a, ctx);
  if (failed(p)) return finish(std::get<1>(p));
  double x = std::get<0>(p).first;
  // A date part is allowed and ignored; a date without a time gives 0.
  return finish(Value::number(x - std::floor(x)));
}

Value days_fn(Args a, Ctx& ctx) {
  // The end date comes first in this function, unlike DATEDIF and DAYS360. The result is negative
  // when the end lies before the start.
  auto e = day_arg(a, 0, ctx);
  if (failed(e)) return finish(std::get<1>(e));
  auto s = day_arg(a, 1, ctx);
  if (failed(s)) return finish(std::get<1>(s));
  return finish(Value::number(static_cast<double>(std::get<0>(e) - std::get<0>(s))));
}

Value days360_fn(Args a, Ctx& ctx) {
  DateSystem sys = ctx.date_system();
  auto s = day_arg(a, 0, ctx);
  if (failed(s)) return finish(std::get<1>(s));
  auto e = day_arg(a, 1, ctx);
  if (failed(e)) return finish(std::get<1>(e));
  auto m = util::opt_bool(a, 2, false);
  if (failed(m)) return finish(std::get<1>(m));
  auto p1 = parts_of(sys, std::get<0>(s));
  auto p2 = parts_of(sys, std::get<0>(e));
  if (failed(p1) || failed(p2)) return finish(CellError::Num);
  DateParts x = std::get<0>(p1), y = std::get<0>(p2);
  int d1 = x.day, d2 = y.day;
  // The European method turns day 31 into 30 at either end and looks at nothing else.
  if (std::get<0>(m)) {
    d1 = std::min(d1, 30);
    d2 = std::min(d2, 30);
  } else {
    if (d1 == 31) {
      d1 = 30;
    } else if (x.month == 2 && d1 == month_days(x.year, 2)) {
      d1 = 30;
    }
    // Has to follow the change of d1, since it tests the adjusted value. From 28 February to 31
    // March 2023 both days become 30 and the result is 30; from 15 to 31 January the end stays at
    // 31 and the result is 16.
    if (d1 >= 30 && d2 == 31) d2 = 30;
  }
  double r = (double(y.year) - x.year) * 360 + (double(y.month) - x.month) * 30 + d2 - d1;
  return finish(Value::number(r));
}

// Builds the days off from an omitted argument, a text of seven digits or a number code. Every
// mask it returns leaves at least one working day, which workday_core() needs because it divides
// by that count.
Res<Mask> weekend_mask(Args a, std::size_t i) {
  if (i >= a.size() || (a[i].value.is_empty() && !a[i].from_ref)) return kSatSun;
  Value v = a[i].value.scalar();
  if (v.is_error()) return v.as_error();
  if (v.is_text()) {
    std::string_view t = v.as_text();
    if (t.size() != 7 || t == "1111111") return CellError::Value;
    Mask m{};
    for (std::size_t k = 0; k < 7; ++k) {
      if (t[k] != '0' && t[k] != '1') return CellError::Value;
      // The text starts with Monday and the mask with Sunday, hence the shift by one: "0000011"
      // sets index 6 for Saturday and wraps round to index 0 for Sunday.
      m[(k + 1) % 7] = t[k] == '1';  // Monday first
    }
    return m;
  }
  auto n = v.to_number_in(DateSystem::D1900);
  if (!n) return n.error();
  PLV_TRY(code, whole(*n));
  Mask m{};
  if (code >= 1 && code <= 7) {
    // 1 is Saturday and Sunday, 2 Sunday and Monday, ... 7 Friday and Saturday.
    int first = static_cast<int>((code + 5) % 7);
    m[first] = true;
    m[(first + 1) % 7] = true;
    return m;
  }
  if (code >= 11 && code <= 17) {
    // Codes 11 to 17 give a single day off, from Sunday (index 0) to Saturday (index 6).
    m[static_cast<std::size_t>((code - 11) % 7)] = true;
    return m;
  }
  return CellError::Num;
}

// Reads the holiday list as day serials, with blanks skipped and the first error passed on. An
// absent argument gives an empty list.
Res<std::vector<std::int64_t>> holidays(Args a, std::size_t i, const Ctx& ctx) {
  std::vector<std::int64_t> out;
  if (i >= a.size()) return out;
  auto arr = util::as_array(a[i].value);
  for (const auto& v : arr->data) {
    if (v.is_empty()) continue;
    if (v.is_error()) return v.as_error();
    auto n = v.to_number_in(ctx.date_system());
    if (!n) return n.error();
    if (!(*n >= 0 && *n < kDayLimit)) return CellError::Num;
    out.push_back(static_cast<std::int64_t>(std::floor(*n)));
  }
  // workday_core() finds its range by binary search and needs the list in order; unique() also
  // removes just neighbouring duplicates.
  std::sort(out.begin(), out.end());
  // A holiday listed twice would otherwise be taken off twice.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Looks at the weekend mask alone; callers deal with holidays themselves.
bool working(DateSystem sys, const Mask& m, std::int64_t d) { return !m[static_cast<std::size_t>(weekday_index(sys, d))]; }

// Counts both end dates. Full weeks are counted by multiplication and just the remaining days one
// by one, so a long span costs no more than a short one.
Value networkdays_core(Args a, Ctx& ctx, const Mask& mask, std::size_t holiday_index) {
  DateSystem sys = ctx.date_system();
  auto s = day_arg(a, 0, ctx);
  if (failed(s)) return finish(std::get<1>(s));
  auto e = day_arg(a, 1, ctx);
  if (failed(e)) return finish(std::get<1>(e));
  auto hs = holidays(a, holiday_index, ctx);
  if (failed(hs)) return finish(std::get<1>(hs));
  std::int64_t lo = std::min(std::get<0>(s), std::get<0>(e));
  std::int64_t hi = std::max(std::get<0>(s), std::get<0>(e));
  std::int64_t n = hi - lo + 1;
  std::int64_t per_week = std::count(mask.begin(), mask.end(), false);
  std::int64_t count = per_week * (n / 7);
  // At most six days are left. From Monday 1 to Wednesday 10 January 2024 there are n = 10 days:
  // one week gives 5, and the 8th to the 10th add 3, for a total of 8.
  for (std::int64_t d = lo + 7 * (n / 7); d <= hi; ++d) count += working(sys, mask, d) ? 1 : 0;
  for (auto h : std::get<0>(hs)) {
    // A holiday on a day off was not counted in the first place, so it must not be subtracted.
    if (h >= lo && h <= hi && working(sys, mask, h)) --count;
  }
  // The span was put in order above; the sign tells that the start came after the end.
  if (std::get<0>(s) > std::get<0>(e)) count = -count;
  return finish(Value::number(static_cast<double>(count)));
}

// Moves in rounds. The first ignores holidays; each later one walks as many working days as there
// were holidays on working days in the stretch just covered, until a stretch has none. Five days
// from Friday 5 January 2024 lead to the 12th; a holiday on the 10th adds a round of one day,
// which ends on Monday the 15th.
Value workday_core(Args a, Ctx& ctx, const Mask& mask, std::size_t holiday_index) {
  DateSystem sys = ctx.date_system();
  auto s = day_arg(a, 0, ctx);
  if (failed(s)) return finish(std::get<1>(s));
  auto n = util::num(a, 1);
  if (failed(n)) return finish(std::get<1>(n));
  auto days_w = whole(std::get<0>(n));
  if (failed(days_w)) return finish(std::get<1>(days_w));
  std::int64_t days = std::get<0>(days_w);
  if (std::llabs(days) > 10000000) return finish(CellError::Num);
  auto hs = holidays(a, holiday_index, ctx);
  if (failed(hs)) return finish(std::get<1>(hs));
  std::int64_t c = std::get<0>(s);
  // Zero days returns the start itself, even if it is a day off or a holiday.
  if (days == 0) return finish(Value::number(static_cast<double>(c)));
  std::int64_t per_week = std::count(mask.begin(), mask.end(), false);
  std::int64_t dir = days > 0 ? 1 : -1;
  std::int64_t r = std::llabs(days);
  const auto& hol = std::get<0>(hs);
  while (r > 0) {
    // Jumps whole weeks and leaves between 1 and per_week days to walk. Using r - 1 keeps at least
    // one step, so the walk ends on a working day: for r = 12 and 5 days a week, q is 2 and 2 days
    // are left.
    std::int64_t q = (r - 1) / per_week;
    std::int64_t x = c + 7 * dir * q;
    std::int64_t left = r - q * per_week;
    while (left > 0) {
      x += dir;
      // The margin of seven days lets the walk cross days off just outside the valid range; the
      // exact limits are tested after the round.
      if (x < -7 || x > kDayLimit + 7) return finish(CellError::Num);
      if (working(sys, mask, x)) --left;
    }
    // The stretch leaves out c and includes x, so a holiday is counted in one round only, and
    // landing on one leads to another round.
    std::int64_t lo = dir > 0 ? c + 1 : x, hi = dir > 0 ? x : c - 1;
    r = 0;
    for (auto it = std::lower_bound(hol.begin(), hol.end(), lo); it != hol.end() && *it <= hi; ++it) {
      if (working(sys, mask, *it)) ++r;
    }
    c = x;
    if (c < 0 || c >= kDayLimit) return finish(CellError::Num);
  }
  return finish(Value::number(static_cast<double>(c)));
}

Value networkdays_fn(Args a, Ctx& ctx) { return networkdays_core(a, ctx, kSatSun, 2); }
Value networkdays_intl_fn(Args a, Ctx& ctx) {
  // The weekend is read before the dates, so an error in it is reported first. It also moves the
  // holidays from index 2 to index 3.
  auto m = weekend_mask(a, 2);
  if (failed(m)) return finish(std::get<1>(m));
  return networkdays_core(a, ctx, std::get<0>(m), 3);
}
Value workday_fn(Args a, Ctx& ctx) { return workday_core(a, ctx, kSatSun, 2); }
Value workday_intl_fn(Args a, Ctx& ctx) {
  auto m = weekend_mask(a, 2);
  if (failed(m)) return finish(std::get<1>(m));
  return workday_core(a, ctx, std::get<0>(m), 3);
}

// Tells whether a real 29 February lies between two serials, both ends included. The day in 1900
// is not found here because leap() rejects that year.
bool feb29_between(DateSystem sys, double first, double last, std::int64_t y1, std::int64_t y2) {
  for (std::int64_t y = y1; y <= y2; ++y) {
    if (!leap(y)) continue;
    auto s = cellwright_core::date::serial_from_ymd(sys, y, 2, 29);
    if (s && *s >= first && *s <= last) return true;
  }
  return false;
}

Value yearfrac_fn(Args a, Ctx& ctx) {
  DateSystem sys = ctx.date_system();
  // An error among the arguments is passed on before any argument is read,
  // as Excel does: YEARFRAC("x", #N/A) is #N/A, not the text's #VALUE!.
  for (const auto& arg : a) {
    if (arg.value.is_error()) return finish(arg.value.as_error());
  }
  auto s = day_arg(a, 0, ctx);
  if (failed(s)) return finish(std::get<1>(s));
  auto e = day_arg(a, 1, ctx);
  if (failed(e)) return finish(std::get<1>(e));
  std::int64_t basis = 0;
  // An omitted or empty basis keeps 0, the American 30/360 count.
  if (a.size() >= 3 && !(a[2].value.is_empty() && !a[2].from_ref)) {
    auto b = util::num(a, 2);
    if (failed(b)) return finish(std::get<1>(b));
    auto w = whole(std::get<0>(b));
    if (failed(w)) return finish(std::get<1>(w));
    basis = std::get<0>(w);
  }
  // The dates are put in order, so the fraction is not negative whichever comes first.
  std::int64_t lo = std::min(std::get<0>(s), std::get<0>(e));
  std::int64_t hi = std::max(std::get<0>(s), std::get<0>(e));
  auto p1 = parts_of(sys, lo);
  auto p2 = parts_of(sys, hi);
  if (failed(p1) || failed(p2)) return finish(CellError::Num);
  DateParts x = std::get<0>(p1), y = std::get<0>(p2);
  double diff = static_cast<double>(hi - lo);
  // Length in years of 360 days with months of 30; the callers adjust the two day numbers first,
  // each by its own rule.
  auto thirty = [&](int d1, int d2) {
    return ((double(y.year) - x.year) * 360 + (double(y.month) - x.month) * 30 + d2 - d1) / 360;
  };
  // Serial 60 of the 1900 system is 29 February 1900, a day that leap() does not know, so basis 1
  // has to be told of it.
  bool fictitious = sys == DateSystem::D1900 && hi == 60;
  switch (basis) {
    case 0: {
      int d1 = x.day, d2 = y.day;
      bool last1 = x.month == 2 && d1 == month_days(x.year, 2);
      bool last2 = y.month == 2 && d2 == month_days(y.year, 2);
      if (d1 == 31) {
        d1 = 30;
        if (d2 == 31) d2 = 30;
      } else if (d1 == 30 && d2 == 31) {
        d2 = 30;
      } else if (last1) {
        if (last2) d2 = 30;
        d1 = 30;
      }
      return finish(Value::number(thirty(d1, d2)));
    }
    case 1: {
      // Within one calendar year the divisor is the length of that year.
      if (x.year == y.year) return finish(Value::number(diff / (leap(x.year) || fictitious ? 366 : 365)));
      // Spans of up to a year that cross New Year use 366 days if a 29 February falls inside them,
      // whichever of the two years it belongs to.
      if (y.year == x.year + 1 && (y.month < x.month || (y.month == x.month && y.day <= x.day))) {
        bool has29 = feb29_between(sys, static_cast<double>(lo), static_cast<double>(hi), x.year, y.year) || fictitious;
        return finish(Value::number(diff / (has29 ? 366 : 365)));
      }
      auto j1 = serial_of(sys, x.year, 1, 1);
      if (failed(j1)) return finish(std::get<1>(j1));
      double end;
      if (y.year == 9999) {
        end = static_cast<double>(hi + 1);
      } else {
        auto j2 = serial_of(sys, y.year + 1, 1, 1);
        if (failed(j2)) return finish(std::get<1>(j2));
        end = std::get<0>(j2);
      }
      // Excel counts the year 1900 as its 365 real days here, leaving out
      // the fictitious 29 February that the serials hold.
      if (sys == DateSystem::D1900 && x.year == 1900) end -= 1;
      // Longer spans use the average length of all the calendar years touched. From 1 January 2020
      // to 1 July 2022 that is 1096 / 3 days, and 912 days make about 2.496 years.
      double avg = (end - std::get<0>(j1)) / (double(y.year) - x.year + 1);
      return finish(Value::number(diff / avg));
    }
    case 2:
      return finish(Value::number(diff / 360));
    case 3:
      return finish(Value::number(diff / 365));
    case 4:
      // European 30/360: day 31 becomes 30 at either end, and February gets no special treatment.
      return finish(Value::number(thirty(std::min(x.day, 30), std::min(y.day, 30))));
    default:
      return finish(CellError::Num);
  }
}

// Fills one entry of the function table. The limits matter to the code above, which reads its
// required arguments without checking how many there are.
FunctionSpec row(const char* name, std::size_t min, std::size_t max, std::vector<std::uint8_t> mask, bool vol,
                 const char* signature, const char* description, Func f) {
  FunctionSpec s;
  s.name = name;
  s.scalar = std::move(mask);
  s.signature = signature;
  s.description = description;
  s.min_args = min;
  s.max_args = max;
  s.func = f;
  s.category = Category::DateTime;
  s.is_volatile = vol;
  return s;
}

}  // namespace

// NOW and TODAY are the entries marked volatile, as their results change with the clock and not
// with arguments. The masks of the four working-day functions end in 0 for the holidays, the
// argument that is read as a whole array.
std::vector<FunctionSpec> specs() {
  return {
      row("DATE", 3, 3, {1}, false, "DATE(year, month, day)", "Builds a date serial number from a year, month and day.", date_fn),
      row("TIME", 3, 3, {1}, false, "TIME(hour, minute, second)", "Builds a time (a fraction of a day) from hours, minutes and seconds.", time_fn),
      row("YEAR", 1, 1, {1}, false, "YEAR(serial_number)", "Returns the year of a date.", year_fn),
      row("MONTH", 1, 1, {1}, false, "MONTH(serial_number)", "Returns the month (1-12) of a date.", month_fn),
      row("DAY", 1, 1, {1}, false, "DAY(serial_number)", "Returns the day of the month of a date.", day_fn),
      row("HOUR", 1, 1, {1}, false, "HOUR(serial_number)", "Returns the hour (0-23) of a time.", hour_fn),
      row("MINUTE", 1, 1, {1}, false, "MINUTE(serial_number)", "Returns the minute (0-59) of a time.", minute_fn),
      row("SECOND", 1, 1, {1}, false, "SECOND(serial_number)", "Returns the second (0-59) of a time.", second_fn),
      row("NOW", 0, 0, {1}, true, "NOW()", "Returns the current date and time.", now_fn),
      row("TODAY", 0, 0, {1}, true, "TODAY()", "Returns the current date.", today_fn),
      row("WEEKDAY", 1, 2, {1}, false, "WEEKDAY(serial_number, [return_type])", "Returns the day of the week of a date as a number.", weekday_fn),
      row("WEEKNUM", 1, 2, {1}, false, "WEEKNUM(serial_number, [return_type])", "Returns the week number of a date within its year.", weeknum_fn),
      row("ISOWEEKNUM", 1, 1, {1}, false, "ISOWEEKNUM(date)", "Returns the ISO 8601 week number of a date.", isoweeknum_fn),
      row("EDATE", 2, 2, {1}, false, "EDATE(start_date, months)", "Returns the date a number of months before or after a date.", edate_fn),
      row("EOMONTH", 2, 2, {1}, false, "EOMONTH(start_date, months)", "Returns the last day of the month a number of months away.", eomonth_fn),
      row("DATEDIF", 3, 3, {1}, false, "DATEDIF(start_date, end_date, unit)", "Counts whole years, months or days between two dates. unit: Y, M, D, MD, YM or YD.", datedif_fn),
      row("DATEVALUE", 1, 1, {1}, false, "DATEVALUE(date_text)", "Converts a date written as text into a date serial number.", datevalue_fn),
      row("TIMEVALUE", 1, 1, {1}, false, "TIMEVALUE(time_text)", "Converts a time written as text into a fraction of a day.", timevalue_fn),
      row("DAYS", 2, 2, {1}, false, "DAYS(end_date, start_date)", "Returns the number of days between two dates.", days_fn),
      row("DAYS360", 2, 3, {1}, false, "DAYS360(start_date, end_date, [method])", "Counts days between two dates on a 360-day year (US or European method).", days360_fn),
      row("NETWORKDAYS", 2, 3, {1, 1, 0}, false, "NETWORKDAYS(start_date, end_date, [holidays])", "Counts working days (Monday to Friday) between two dates, excluding holidays.", networkdays_fn),
      row("NETWORKDAYS.INTL", 2, 4, {1, 1, 1, 0}, false, "NETWORKDAYS.INTL(start_date, end_date, [weekend], [holidays])", "Counts working days between two dates with a custom weekend, excluding holidays.", networkdays_intl_fn),
      row("WORKDAY", 2, 3, {1, 1, 0}, false, "WORKDAY(start_date, days, [holidays])", "Returns the date a number of working days before or after a date.", workday_fn),
      row("WORKDAY.INTL", 2, 4, {1, 1, 1, 0}, false, "WORKDAY.INTL(start_date, days, [weekend], [holidays])", "Returns the date a number of working days away with a custom weekend.", workday_intl_fn),
      row("YEARFRAC", 2, 3, {1}, false, "YEARFRAC(start_date, end_date, [basis])", "Returns the fraction of a year between two dates under a day-count basis.", yearfrac_fn),
  };
}

}  // namespace cellwright_functions::date
