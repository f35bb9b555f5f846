// Slice values of a pie chart as its series-label layout reads them.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/requests/pie.h"
#include "plv_pptx_engine/text/unicode.h"

namespace plv_pptx_engine::requests {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool starts_with_word(std::string_view s, std::string_view word) {
  return s.size() >= word.size() && text::ascii_iequal(s.substr(0, word.size()), word);
}

std::size_t digits_from(std::string_view s, std::size_t pos) {
  std::size_t end = pos;
  while (end < s.size() && is_digit(s[end])) ++end;
  return end - pos;
}

// The number read from the longest leading part of `s` that is a decimal
// floating-point number; NaN when there is none. One pass over the text.
double leading_number(std::string_view s) {
  std::size_t pos = 0;
  bool minus = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    minus = s[pos] == '-';
    ++pos;
  }
  const std::string_view rest = s.substr(pos);
  if (starts_with_word(rest, "inf")) {
    const double inf = std::numeric_limits<double>::infinity();
    return minus ? -inf : inf;
  }
  if (starts_with_word(rest, "nan")) return kNaN;

  const std::size_t whole = digits_from(s, pos);
  std::size_t end = pos + whole;
  std::size_t fraction = 0;
  if (end < s.size() && s[end] == '.') {
    fraction = digits_from(s, end + 1);
    if (whole > 0 || fraction > 0) end += 1 + fraction;
  }
  if (whole == 0 && fraction == 0) return kNaN;
  bool negative_exponent = false;
  if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
    std::size_t e = end + 1;
    const bool signed_exponent = e < s.size() && (s[e] == '+' || s[e] == '-');
    if (signed_exponent) ++e;
    const std::size_t exponent = digits_from(s, e);
    if (exponent > 0) {
      negative_exponent = signed_exponent && s[end + 1] == '-';
      end = e + exponent;
    }
  }
  // from_chars takes no leading '+'.
  const std::size_t from = s[0] == '+' ? 1 : 0;
  double value = kNaN;
  const auto result = std::from_chars(s.data() + from, s.data() + end, value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the range of doubles: zero for tiny magnitudes, else infinite.
    value = negative_exponent ? 0.0 : std::numeric_limits<double>::infinity();
    return minus ? -value : value;
  }
  return result.ec == std::errc() ? value : kNaN;
}

// The truthiness of a first cell: true, a non-empty string, a non-zero number.
bool truthy(const plv_json::Value& cell) {
  if (cell.is_boolean()) return cell.get<bool>();
  if (cell.is_string()) return !cell.get_ref<const std::string&>().empty();
  if (cell.is_number()) return cell.get<double>() != 0;
  return false;
}

bool blank(const plv_json::Value& cell) {
  return cell.is_null() || (cell.is_string() && cell.get_ref<const std::string&>().empty());
}

}  // namespace

double pie_cell_number(const plv_json::Value& cell) {
  if (cell.is_number()) return cell.get<double>();
  if (!cell.is_string()) return kNaN;
  return leading_number(text::trim_start(cell.get_ref<const std::string&>()));
}

std::vector<double> pie_slice_values(const plv_json::Value& document) {
  std::vector<double> out;
  const plv_json::Value* rows = document::member(document, "seriesData");
  if (!rows || !rows->is_array()) return out;
  for (std::size_t r = 1; r < rows->size(); ++r) {
    const plv_json::Value& row = (*rows)[r];
    const plv_json::Value& label = row.is_array() && !row.empty() ? row[0] : document::null_value();
    const plv_json::Value& value =
        row.is_array() && row.size() > 1 ? row[1] : document::null_value();
    if (!truthy(label) && blank(value)) continue;
    const double v = pie_cell_number(value);
    // An infinite slice would turn every angle into NaN.
    out.push_back(std::isfinite(v) ? v : kNaN);
  }
  return out;
}

}  // namespace plv_pptx_engine::requests
