// Writing dates in the date patterns of the category axis.
#include <array>
#include <string>
#include <string_view>

#include "dates/internal.h"
#include "plv_pptx_engine/dates/dates.h"

namespace plv_pptx_engine::dates {
namespace {

constexpr std::array<std::string_view, 12> kMonthFull = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first to match DateTime::weekday(), whose result is the index into both weekday
// tables.
constexpr std::array<std::string_view, 7> kWeekdayAbbrev = {"Sun", "Mon", "Tue", "Wed",
                                                            "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> kWeekdayFull = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string num(std::int64_t v) { return std::to_string(v); }
// Pads to two characters and never shortens: 7 gives "07", 123 stays "123".
std::string two(std::int64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// Copies into a new string and searches on behind each match, so inserted text is not searched
// again within the same call. The token must not be empty, or the position would never advance.
void replace_all(std::string& text, std::string_view token, const std::string& with) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t at = text.find(token, pos);
    if (at == std::string::npos) break;
    out.append(text, pos, at - pos);
    out += with;
    pos = at + token.size();
  }
  out.append(text, pos, std::string::npos);
  text = std::move(out);
}

}  // namespace

// Tries the known patterns by exact comparison first and falls back to token replacement for the
// rest. The common pieces are built up front and shared by both ways.
std::string format(const DateTime& date, std::string_view pattern) {
  // Look-ups go through the normalised month so hand-made fields stay in range.
  const std::size_t mi = static_cast<std::size_t>(wrap::floor_mod(date.month, 12));
  const std::int64_t month = static_cast<std::int64_t>(mi) + 1;
  const std::string_view mon = kMonthAbbrev[mi];
  const std::string_view month_full = kMonthFull[mi];
  const std::size_t wd = static_cast<std::size_t>(date.weekday());
  // Month index 0 to 2 gives quarter 1; October, index 9, gives 9 / 3 + 1 = 4.
  const std::int64_t quarter = static_cast<std::int64_t>(mi) / 3 + 1;
  const std::string year = num(date.year);
  const std::string day = num(date.day);
  const std::string s_yy = yy(date.year);
  // Hours 0 and 12 both show as 12, and 15 shows as 3.
  const std::int64_t h12 = date.hour % 12 == 0 ? 12 : date.hour % 12;
  const std::string ampm = date.hour < 12 ? "AM" : "PM";
  const std::string hm = two(date.hour) + ":" + two(date.minute);
  const std::string hma = num(h12) + ":" + two(date.minute) + " " + ampm;
  const std::string ymd = year + "-" + two(month) + "-" + two(date.day);
  const std::string mdy = two(month) + "/" + two(date.day) + "/" + year;

  const std::string m = std::string(mon);
  const std::string mf = std::string(month_full);
  // Patterns with month names, weekday names, quarters or week numbers work only through this
  // list. The replacement below has no such tokens: it would turn "MMM" in March into "033", by
  // "MM" and then "M". A new pattern of that sort needs a line of its own here.
  if (pattern == "YYYY") return year;
  if (pattern == "MMM D") return m + " " + day;
  if (pattern == "HH:mm") return hm;
  if (pattern == "M/D/YY") return num(month) + "/" + day + "/" + s_yy;
  if (pattern == "MMM YY") return m + " " + s_yy;
  if (pattern == "h:mm A") return hma;
  if (pattern == "YYYY-MM") return year + "-" + two(month);
  if (pattern == "MMMM YY") return mf + " " + s_yy;
  if (pattern == "MMM 'YY") return m + " '" + s_yy;
  if (pattern == "MM/DD/YY") return two(month) + "/" + two(date.day) + "/" + s_yy;
  if (pattern == "M/D/YYYY") return num(month) + "/" + day + "/" + year;
  if (pattern == "DD.MM.YY") return two(date.day) + "." + two(month) + "." + s_yy;
  if (pattern == "DD/MM/YY") return two(date.day) + "/" + two(month) + "/" + s_yy;
  if (pattern == "MMM YYYY") return m + " " + year;
  if (pattern == "Q[Q] 'YY") return "Q" + num(quarter) + " '" + s_yy;
  if (pattern == "HH:mm:ss") return hm + ":" + two(date.second);
  if (pattern == "MMMM YYYY") return mf + " " + year;
  if (pattern == "YYYY-Q[Q]") return year + "-Q" + num(quarter);
  if (pattern == "Q[Q] YYYY") return "Q" + num(quarter) + " " + year;
  if (pattern == "YYYY-W[W]") return year + "-W" + num(week_number(date));
  if (pattern == "YYYY-MM-DD") return ymd;
  if (pattern == "YYYY/MM/DD") return year + "/" + two(month) + "/" + two(date.day);
  if (pattern == "MM/DD/YYYY") return mdy;
  if (pattern == "DD.MM.YYYY") return two(date.day) + "." + two(month) + "." + year;
  if (pattern == "DD/MM/YYYY") return two(date.day) + "/" + two(month) + "/" + year;
  if (pattern == "DD-MM-YYYY") return two(date.day) + "-" + two(month) + "-" + year;
  if (pattern == "D MMM YYYY") return day + " " + m + " " + year;
  if (pattern == "DDD, MMM D") return std::string(kWeekdayAbbrev[wd]) + ", " + m + " " + day;
  if (pattern == "MMM D, YYYY") return m + " " + day + ", " + year;
  if (pattern == "D MMMM YYYY") return day + " " + mf + " " + year;
  if (pattern == "MMMM D, YYYY") return mf + " " + day + ", " + year;
  // 25569 is the Excel serial of 1970-01-01, so 2000-01-01, day 10957, gives 36526. The time of
  // day is left out.
  if (pattern == "excel-serial") return num(wrap::add(day_number(date), 25569));
  if (pattern == "YYYY-MM-DD HH:mm") return ymd + " " + hm;
  if (pattern == "MM/DD/YYYY h:mm A") return mdy + " " + hma;
  if (pattern == "DDDD, MMMM D, YYYY") {
    return std::string(kWeekdayFull[wd]) + ", " + mf + " " + day + ", " + year;
  }

  // Any other pattern: plain token replacement, one token after the other.
  std::string text(pattern);
  // Longer tokens go first: with "YY" ahead, "YYYY" would be replaced twice and 2024 would come
  // out as "2424". The same holds for "MM" before "M" and the other pairs.
  replace_all(text, "YYYY", year);
  replace_all(text, "YY", s_yy);
  // The inserted values are numbers without letters, so no later token can match inside them. A
  // month name put in here would break that, as the "M" of "March" would be replaced next.
  replace_all(text, "MM", two(month));
  replace_all(text, "M", num(month));
  replace_all(text, "DD", two(date.day));
  replace_all(text, "D", day);
  replace_all(text, "HH", two(date.hour));
  replace_all(text, "H", num(date.hour));
  // Only the case separates minutes from months. As a whole example, "D.M.YY H:mm" for 5 March
  // 2024 at 09:07 gives "5.3.24 9:07".
  replace_all(text, "mm", two(date.minute));
  replace_all(text, "m", num(date.minute));
  replace_all(text, "ss", two(date.second));
  replace_all(text, "s", num(date.second));
  return text;
}

}  // namespace plv_pptx_engine::dates
