/*
 * Renders a serial day number through the date tokens of one section. A first pass finds the
 * finest sub-second precision, whether calendar fields are needed and whether hours run on a
 * twelve-hour clock. The serial is then rounded once to that precision and split into whole days
 * and milliseconds. A second pass writes the tokens from those shared values, so the fields agree
 * on one rounded instant. An empty result means that the value cannot be shown as a date.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "cellwright_core/date.h"
#include "cellwright_numfmt/render.h"
#include "plv_base/utf8.h"
#include "render_internal.h"

namespace cellwright_numfmt::render {

using parse::DatePart;
using parse::Tok;

namespace {

// Exclusive bounds. The 1904 system counts 1462 days fewer for the same date, and 2958466 - 1462 =
// 2957004.
constexpr double kFirstSerialPast9999In1900 = 2958466;
constexpr double kFirstSerialPast9999In1904 = 2957004;
constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::uint32_t kMaxPad = 20;

constexpr std::string_view kMonthNames[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
constexpr std::string_view kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

// Decimal text of v: unpadded for count 1, zero-padded to count digits (at
// most 20) otherwise.
std::string padded(std::int64_t v, std::uint32_t count) {
  std::string s = std::to_string(v);
  const std::size_t width = count >= 2 ? std::min(count, kMaxPad) : 0;
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

}  // namespace

std::optional<Out> render_date(const parse::Section& section, bool date_system_1904, double x) {
  const double limit = date_system_1904 ? kFirstSerialPast9999In1904 : kFirstSerialPast9999In1900;
  // NaN would slip past both comparisons, since each is false for it, so finiteness is tested on
  // its own.
  if (!std::isfinite(x) || x < 0 || x >= limit) return std::nullopt;

  std::uint32_t sub_count = 0;
  bool needs_date = false;
  bool twelve_hour = false;
  for (const Tok& t : section.tokens) {
    if (t.kind != Tok::Kind::Date) continue;
    switch (t.part) {
      case DatePart::SubSecond:
        // The largest count sets the precision for the whole section, so tokens with counts 1 and
        // 3 both work from a time rounded to milliseconds.
        sub_count = std::max(sub_count, t.count);
        break;
      case DatePart::Year:
      case DatePart::Month:
      case DatePart::Day:
        // Only these parts need the calendar conversion; a section of times alone never runs it
        // and cannot fail there.
        needs_date = true;
        break;
      case DatePart::AmPm:
      case DatePart::AP:
        twelve_hour = true;
        break;
      default:
        break;
    }
  }
  // Rounding step in milliseconds: whole seconds when no sub-second part is present, and never
  // finer than one millisecond.
  const std::int64_t unit = sub_count == 0 ? 1000 : sub_count == 1 ? 100 : sub_count == 2 ? 10 : 1;

  double day = std::floor(x);
  // Rounding comes before the split into fields so that a carry reaches them all. Without
  // sub-seconds, 0.999999 is 86399913.6 ms, which rounds to 86400 seconds and becomes midnight of
  // the next day.
  std::int64_t ms = unit * static_cast<std::int64_t>(
                               std::round((x - day) * 86'400'000.0 / static_cast<double>(unit)));
  if (ms >= kMsPerDay) {
    day += 1;
    ms -= kMsPerDay;
  }
  // Elapsed milliseconds including whole days, used by the elapsed parts: 1.5 gives 129600000,
  // which is 36 hours. The maximum stays in place when the sum would not fit.
  std::int64_t total = std::numeric_limits<std::int64_t>::max();
  {
    const double t = day * static_cast<double>(kMsPerDay);
    // Tested as a double first, because converting an out-of-range double to an integer is
    // undefined.
    if (t < 9.2e18) {
      const std::int64_t whole = static_cast<std::int64_t>(t);
      if (whole <= std::numeric_limits<std::int64_t>::max() - ms) total = whole + ms;
    }
  }

  cellwright_core::date::DateParts date{};
  if (needs_date) {
    const auto sys = date_system_1904 ? cellwright_core::date::DateSystem::D1904
                                      : cellwright_core::date::DateSystem::D1900;
    const auto parts = cellwright_core::date::datetime_from_serial(sys, day);
    if (!parts) return std::nullopt;
    date = *parts;
  }

  const std::int64_t hour24 = ms / 3'600'000;
  const std::int64_t minute = (ms / 60'000) % 60;
  const std::int64_t second = (ms / 1000) % 60;
  const std::int64_t milli = ms % 1000;
  // Taken from ms because the twelve-hour value of hour no longer tells the halves of the day
  // apart: noon and midnight both become 12.
  const bool pm = ms >= 43'200'000;
  std::int64_t hour = hour24;
  if (twelve_hour) {
    hour = hour24 % 12;
    if (hour == 0) hour = 12;
  }

  Out out;
  for (const Tok& t : section.tokens) {
    switch (t.kind) {
      case Tok::Kind::Lit:
        out.text += t.text;
        continue;
      case Tok::Kind::Fill:
        detail::note_fill(out, t.ch);
        continue;
      case Tok::Kind::Date:
        // Leaves only this switch, so that date tokens reach the one below; the other kinds are
        // finished and continue with the next token.
        break;
      default:
        out.text += t.literal_text();
        continue;
    }
    const std::uint32_t c = t.count;
    switch (t.part) {
      case DatePart::Year:
        if (c <= 2) {
          // The second remainder keeps the result within 0 to 99 even for a negative year.
          out.text += padded(((date.year % 100) + 100) % 100, 2);
        } else {
          out.text += padded(date.year, 4);
        }
        break;
      case DatePart::Month: {
        // The clamp keeps the table index valid whatever month holds; the numeric forms below
        // print the unclamped value.
        const std::string_view name = kMonthNames[std::clamp(date.month, 1, 12) - 1];
        if (c <= 2) {
          out.text += padded(date.month, c);
        } else if (c == 3) {
          out.text += name.substr(0, 3);
        } else if (c == 5) {
          // A count of five gives the initial alone, so January, June and July all read "J"; four,
          // or six and more, give the full name.
          out.text += name.substr(0, 1);
        } else {
          out.text += name;
        }
        break;
      }
      case DatePart::Day: {
        const std::string_view name = kDayNames[std::clamp(date.weekday, 0, 6)];
        if (c <= 2) {
          out.text += padded(date.day, c);
        } else if (c == 3) {
          out.text += name.substr(0, 3);
        } else {
          out.text += name;
        }
        break;
      }
      case DatePart::Hour:
        out.text += padded(hour, c);
        break;
      case DatePart::Minute:
        out.text += padded(minute, c);
        break;
      case DatePart::Second:
        out.text += padded(second, c);
        break;
      case DatePart::ElapsedHours:
        out.text += padded(total / 3'600'000, c);
        break;
      case DatePart::ElapsedMinutes:
        out.text += padded(total / 60'000, c);
        break;
      case DatePart::ElapsedSeconds:
        out.text += padded(total / 1000, c);
        break;
      case DatePart::SubSecond: {
        // Cutting from three digits loses nothing at the section's largest count, as milli is then
        // a multiple of unit: 250 with count 2 gives ".25". Places beyond the third are filled
        // with zeros.
        const std::string three = padded(milli, 3);
        out.text += ".";
        out.text += three.substr(0, std::min<std::uint32_t>(c, 3));
        if (c > 3) out.text.append(c - 3, '0');
        break;
      }
      case DatePart::AmPm:
        out.text += pm ? "PM" : "AM";
        break;
      case DatePart::AP:
        plv_base::utf8::append(out.text, pm ? t.ap_second : t.ap_first);
        break;
    }
  }
  return out;
}

}  // namespace cellwright_numfmt::render
