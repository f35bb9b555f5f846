// The date format module of category labels: twenty date patterns, each
// previewed with the selected label's own date.
#include <array>
#include <string>

#include "menus/bar_toolbars/common.h"
#include "plv_pptx_ui_model/menus/bar_toolbars.h"
#include "plv_pptx_ui_model/menus/toolbar.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui_model::menus::bar_toolbars {

using plv_json::Value;

namespace {

// The order here is the order of the dropdown. Every entry except "YYYY" needs its own branch in
// preview, because a pattern without one falls through to the bare year.
constexpr std::array<const char*, 20> kPatterns = {
    "MMM D, YYYY", "MMMM D, YYYY", "D MMM YYYY", "D MMMM YYYY", "MMM D",
    "MM/DD/YYYY",  "MM/DD/YY",     "M/D/YYYY",   "M/D/YY",      "DD/MM/YYYY",
    "YYYY-MM-DD",  "MMM YY",       "MMM 'YY",    "MMM YYYY",    "MMMM YY",
    "MMMM YYYY",   "YYYY-Q[Q]",    "Q[Q] YYYY",  "Q[Q] 'YY",    "YYYY"};
// Both name tables are indexed by month minus one, so January sits at 0.
constexpr std::array<const char*, 12> kShort = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kFull = {"January",   "February", "March",    "April",
                                               "May",       "June",     "July",     "August",
                                               "September", "October",  "November", "December"};

// A calendar date as read, not checked as a real one: "2024-02-31" has a month in range and a
// 32-bit day, so it is kept and previewed with day 31.
struct Date {
  std::uint64_t year = 0;
  std::uint64_t month = 1;
  std::uint64_t day = 1;
};

// "YYYY-MM-DD…": the year, a month from 1 to 12 and any 32-bit day; the
// pieces after the third are not read.
std::optional<Date> read_date(std::string_view text) {
  const std::vector<std::string_view> pieces = detail::dash_pieces(text);
  // Fewer than three pieces, as in "2024-03", is not a date, and the test also guards the three
  // element accesses below.
  if (pieces.size() < 3) return std::nullopt;
  const auto y = path::parse_index(pieces[0]);
  const auto m = path::parse_index(pieces[1]);
  const auto d = path::parse_index(pieces[2]);
  // The month range matters most: preview uses the month as an array index without checking it
  // again. The year is held to the largest signed 64-bit value and the day to the largest unsigned
  // 32-bit one.
  if (!y || *y > 9223372036854775807ULL || !m || *m < 1 || *m > 12 || !d || *d > 0xffffffffULL)
    return std::nullopt;
  return Date{*y, *m, *d};
}

// Pads to at least two digits and never cuts: 5 gives "05", 12 gives "12" and 123 stays "123".
std::string two(std::uint64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Writes the date in one of the patterns by comparing the whole pattern text, not by parsing its
// tokens. The month must be from 1 to 12, which read_date ensures. For 5 March 2024, "MMM D, YYYY"
// gives "Mar 5, 2024" and "DD/MM/YYYY" gives "05/03/2024".
std::string preview(std::string_view pattern, const Date& date) {
  // The remainder is padded, so 2005 becomes "05" and not "5".
  const std::string y = std::to_string(date.year), yy = two(date.year % 100);
  const std::string m = std::to_string(date.month), d = std::to_string(date.day);
  const std::string mon = kShort[date.month - 1], month = kFull[date.month - 1];
  // Integer division groups the months by three: March gives 2 / 3 + 1 = 1, April 3 / 3 + 1 = 2
  // and December 11 / 3 + 1 = 4.
  const std::string q = std::to_string((date.month - 1) / 3 + 1);
  if (pattern == "MMM D, YYYY") return mon + " " + d + ", " + y;
  if (pattern == "MMMM D, YYYY") return month + " " + d + ", " + y;
  if (pattern == "D MMM YYYY") return d + " " + mon + " " + y;
  if (pattern == "D MMMM YYYY") return d + " " + month + " " + y;
  if (pattern == "MMM D") return mon + " " + d;
  if (pattern == "MM/DD/YYYY") return two(date.month) + "/" + two(date.day) + "/" + y;
  if (pattern == "MM/DD/YY") return two(date.month) + "/" + two(date.day) + "/" + yy;
  if (pattern == "M/D/YYYY") return m + "/" + d + "/" + y;
  if (pattern == "M/D/YY") return m + "/" + d + "/" + yy;
  if (pattern == "DD/MM/YYYY") return two(date.day) + "/" + two(date.month) + "/" + y;
  if (pattern == "YYYY-MM-DD") return y + "-" + two(date.month) + "-" + two(date.day);
  if (pattern == "MMM YY") return mon + " " + yy;
  if (pattern == "MMM 'YY") return mon + " '" + yy;
  if (pattern == "MMM YYYY") return mon + " " + y;
  if (pattern == "MMMM YY") return month + " " + yy;
  if (pattern == "MMMM YYYY") return month + " " + y;
  // The first Q is printed as a letter and the bracketed one stands for the quarter number, so
  // March 2024 reads "2024-Q1".
  if (pattern == "YYYY-Q[Q]") return y + "-Q" + q;
  if (pattern == "Q[Q] YYYY") return "Q" + q + " " + y;
  if (pattern == "Q[Q] 'YY") return "Q" + q + " '" + yy;
  // This is the branch for "YYYY", the one listed pattern not named above.
  return y;
}

}  // namespace

// Builds the module from the stored dateFormat settings and a sample text for the selected label.
// The settings decide which option is current, while the sample only changes how the options are
// worded.
Value date_format_module(const Value& labels, std::string_view side, std::string_view target_text,
                         const SceneFacts& facts) {
  const Value* settings = labels.is_object() ? plv_json::find(labels, "dateFormat") : nullptr;
  const Value* format = settings && truthy(settings) && settings->is_object()
                            ? plv_json::find(*settings, "format")
                            : nullptr;
  const Value* as_date =
      settings && settings->is_object() ? plv_json::find(*settings, "treatAsDate") : nullptr;
  const Value pattern = truthy(format) ? *format : Value("MMM D, YYYY");
  // A stored pattern takes effect only while treatAsDate is truthy; otherwise the spreadsheet's
  // own format is shown as current, whatever pattern is stored.
  const Value current = truthy(as_date) ? pattern : Value("Spreadsheet format");

  std::optional<std::string> sample;
  // A value recorded for the target text wins even if it is empty or no date. The first label's
  // value is used only when the target has no entry, and with neither there is no sample.
  if (const auto it = facts.label_values.find(target_text); it != facts.label_values.end())
    sample = it->second;
  else if (!facts.first_label_value.empty())
    sample = facts.first_label_value;
  const std::optional<Date> date = sample ? read_date(*sample) : std::nullopt;

  // This value must stay the same text as the fallback of current above, or the dropdown would
  // have no option matching its current choice.
  Value options = Value::array(
      {Value::object({{"value", "Spreadsheet format"}, {"label", "Spreadsheet format"}})});
  for (const char* p : kPatterns) {
    // With a readable date the option shows that date, with the sample "invalid" it shows "Invalid
    // Date", and in the remaining cases it shows the pattern itself. The option's value is the
    // pattern in all three cases.
    std::string label = date                             ? preview(p, *date)
                        : sample && *sample == "invalid" ? "Invalid Date"
                                                         : std::string(p);
    options.push_back(Value::object({{"value", p}, {"label", std::move(label)}}));
  }
  // The control takes a copy of the options here because the same list is moved into
  // dateFormatOptions below; moving it here would leave that second list without its entries.
  Value control = Value::object({{"type", "dropdown"},
                                 {"label", "Date format"},
                                 {"options", options},
                                 {"isObjectOptions", true},
                                 {"width", "120px"}});
  return detail::module(
      "dateFormat", "Date Format",
      Value::object({{"currentFormat", current},
                     {"dateFormatOptions", std::move(options)},
                     {"displayedLabelText", std::string(target_text)},
                     {"identity", "axisLabel-" + std::string(side)},
                     {"controls", toolbar::controls({{"dateFormat", std::move(control)}})}}));
}

}  // namespace plv_pptx_ui_model::menus::bar_toolbars
