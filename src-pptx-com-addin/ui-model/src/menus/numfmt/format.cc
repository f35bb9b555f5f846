/*
 * Turns numbers into label text according to a JSON format, following JavaScript's toFixed and
 * regular expression rules. The readers in number_reading accept members of any JSON type and give
 * each a usable value, and format_data_label combines them: scale, round, split at the point,
 * group the integer digits, then add prefix and postfix. A second path derives the decimals a tick
 * interval needs and writes them into a format before it is used. Nothing is kept between calls.
 */
#include <cmath>
#include <cstdlib>
#include <string>

#include "menus/numfmt/reading.h"
#include "menus/reading.h"
#include "plv_base/utf8.h"
#include "plv_js_number/exact.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::menus::numfmt {

using plv_json::Value;

namespace number_reading {

std::optional<double> float_literal(std::string_view text) {
  std::string_view t = plv_base::utf8::trim_white_space(text);
  std::size_t i = 0;
  bool negative = false;
  // The sign is cut off here and applied to the result at the end, so the words and the digits
  // below are matched without it.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  std::string_view body = t.substr(i);
  auto is = [&](std::string_view word) {
    if (body.size() != word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      char c = body[k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[k]) return false;
    }
    return true;
  };
  if (is("inf") || is("infinity")) return negative ? -INFINITY : INFINITY;
  if (is("nan")) return NAN;
  // Digits with an optional fraction (one digit at least), then an optional
  // exponent; nothing else.
  std::size_t k = 0;
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone is refused.
  std::size_t digits = 0;
  while (k < body.size() && body[k] >= '0' && body[k] <= '9') ++k, ++digits;
  if (k < body.size() && body[k] == '.') {
    ++k;
    while (k < body.size() && body[k] >= '0' && body[k] <= '9') ++k, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (k < body.size() && (body[k] == 'e' || body[k] == 'E')) {
    ++k;
    if (k < body.size() && (body[k] == '+' || body[k] == '-')) ++k;
    std::size_t exp_digits = 0;
    while (k < body.size() && body[k] >= '0' && body[k] <= '9') ++k, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (k != body.size()) return std::nullopt;
  // The text is checked, so strtod reads all of it; it rounds correctly and
  // gives the infinities and zero past the double's range.
  const std::string copy(body);
  const double v = std::strtod(copy.c_str(), nullptr);
  return negative ? -v : v;
}

// Unreadable text gives NaN rather than 0, and this carries through the division in
// format_data_label, so the label's number reads "NaN".
double scale_down(const Value* v) {
  if (!reading::truthy(v)) return 0;
  if (v->is_boolean()) return 1;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) return float_literal(v->get_ref<const std::string&>()).value_or(NAN);
  return NAN;
}

// Unlike scale_down, unreadable text counts as 0 here, as do null and a missing member.
std::uint32_t decimal_places(const Value* v) {
  double d = 0;
  if (!v || v->is_null()) {
    d = 0;
  } else if (v->is_boolean()) {
    d = v->get<bool>() ? 1 : 0;
  } else if (v->is_number()) {
    d = v->get<double>();
  } else if (v->is_string()) {
    d = float_literal(v->get_ref<const std::string&>()).value_or(0);
  }
  // Drops the fraction first, so 2.9 gives 2. NaN, negative and too large values are sorted out
  // before the cast, because converting a double outside the range of the integer type is
  // undefined; infinity ends as 100.
  d = std::trunc(d);
  if (std::isnan(d) || d < 0) return 0;
  if (d > kMaxDecimalPlaces) return kMaxDecimalPlaces;
  return static_cast<std::uint32_t>(d);
}

const Value* member(const Value& v, std::string_view key) {
  return v.is_object() ? plv_json::find(v, key) : nullptr;
}

std::string rendered(const Value& format, std::string_view key, std::string_view fallback) {
  const Value* v = member(format, key);
  if (!v || v->is_null()) return std::string(fallback);
  return settings::js_string(*v);
}

}  // namespace number_reading

namespace {

namespace nr = number_reading;

bool is_word(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What replacing \B(?=(\d{3})+(?!\d)) by the separator does to `text`: a
// separator before every character that follows no word boundary and starts
// a run of digits whose length is a multiple of three.
std::string grouped(const std::string& text, const std::string& separator) {
  const std::size_t n = text.size();
  // run[i]: the digits that start at i.
  std::vector<std::size_t> run(n + 1, 0);
  // Filled from the right, with the extra last entry as the zero that ends a run. "1234567" gives
  // 7, 6, 5, 4, 3, 2, 1, so separators go before the entries 6 and 3: "1,234,567".
  for (std::size_t i = n; i-- > 0;) run[i] = is_digit(text[i]) ? run[i + 1] + 1 : 0;
  std::string out;
  out.reserve(n + n / 3 * separator.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Two neighbours of the same class, both word characters or both not, have no word boundary
    // between them. In "-123" the minus and the 1 differ, so no separator follows the sign
    // although the run is three long.
    if (i > 0 && is_word(text[i]) == is_word(text[i - 1]) && run[i] >= 3 && run[i] % 3 == 0)
      out += separator;
    out += text[i];
  }
  return out;
}

Value format_with_postfix(const char* postfix) {
  return Value::object({{"decimalPlaces", std::uint64_t{0}},
                        {"decimalSeparator", "."},
                        {"postfix", postfix},
                        {"prefix", ""},
                        {"scaleDown", std::uint64_t{0}},
                        {"thousandSeparator", ","}});
}

}  // namespace

Value default_format() { return format_with_postfix(""); }
Value default_percentage_format() { return format_with_postfix("%"); }

// Gives the caller a value of its own to change. A truthy value that is no object becomes an empty
// object, for which format_data_label then uses its fallbacks: no decimals, "," and ".".
Value clone_format(const Value* value) {
  if (!reading::truthy(value)) return default_format();
  if (value->is_object()) return *value;
  return Value::object();
}

std::string js_to_fixed(std::uint32_t digits, double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
  // From this size on, toFixed in JavaScript gives the ordinary number text and ignores the digit
  // count.
  if (std::fabs(x) >= 1e21) return settings::js_number(x);
  if (digits > nr::kMaxDecimalPlaces) digits = nr::kMaxDecimalPlaces;
  // The sign comes from x and not from the rounded digits, so -0.4 with no decimals gives "-0", as
  // in JavaScript.
  std::string text = plv_js_number::exact::fixed(x, digits, plv_js_number::exact::Tie::Up);
  // Negative zero has no sign.
  return x < 0 ? "-" + text : text;
}

// With scaleDown 3 and decimalPlaces 1, 1234567.891 becomes 1234.567891, then "1234.6", then
// "1,234.6". The postfix is only text: a "%" does not multiply x by 100.
std::string format_data_label(const Value& format, double x) {
  const Value* scale = nr::member(format, "scaleDown");
  if (reading::truthy(scale)) x = x / std::pow(10.0, nr::scale_down(scale));
  const std::uint32_t d = nr::decimal_places(nr::member(format, "decimalPlaces"));
  const std::string s = js_to_fixed(d, x);
  // Split before grouping, so that separators reach the integer digits only and the point can be
  // replaced. Without a point, as in "NaN", the whole text counts as the integer part and still
  // gets prefix and postfix.
  const std::size_t dot = s.find('.');
  const std::string integer = s.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  std::string out = nr::rendered(format, "prefix", "");
  out += grouped(integer, nr::rendered(format, "thousandSeparator", ","));
  if (!fraction.empty()) {
    out += nr::rendered(format, "decimalSeparator", ".");
    out += fraction;
  }
  out += nr::rendered(format, "postfix", "");
  return out;
}

// Counts the decimals needed to show the scaled interval, six at most: 2500 with a scale of 3 is
// 2.5 and needs 1, while a third fills all ten digits and is cut to 6.
std::uint32_t interval_decimals(double interval, double scale_down) {
  const double a = interval / std::pow(10.0, scale_down);
  if (a == 0 || !std::isfinite(a) || std::fabs(a - std::trunc(a)) < 0.000001) return 0;
  // Ten digits are more than the result can use, so trailing zeros can be stripped to find the
  // significant ones. The stripping stops at the point: 2.999999999999 rounds to "3.0000000000",
  // shrinks to "3." and counts 0.
  std::string s = js_to_fixed(10, std::fabs(a));
  while (!s.empty() && s.back() == '0') s.pop_back();
  const std::size_t dot = s.find('.');
  if (dot == std::string::npos) return 0;
  const std::size_t after = s.size() - dot - 1;
  return static_cast<std::uint32_t>(after < 6 ? after : 6);
}

// Changes the format in place, and only when the interval needs more decimals than the number it
// holds. An interval of 0.25 raises 0 to 2 but leaves 3 alone.
void with_interval_decimals(Value& format, const Value& labels) {
  auto nonzero_number = [&](std::string_view key) -> std::optional<double> {
    const Value* v = nr::member(labels, key);
    if (!v || !v->is_number()) return std::nullopt;
    const double d = v->get<double>();
    if (d == 0) return std::nullopt;
    return d;
  };
  // The custom interval wins over the preferred one; a zero or a value that is no number counts as
  // missing.
  std::optional<double> interval = nonzero_number("customTickInterval");
  if (!interval) interval = nonzero_number("preferredTickInterval");
  if (!interval) return;
  const Value* sd = nr::member(format, "scaleDown");
  const std::uint32_t e =
      interval_decimals(*interval, sd && sd->is_number() ? sd->get<double>() : 0);
  const Value* dp = nr::member(format, "decimalPlaces");
  const double current = dp && dp->is_number() ? dp->get<double>() : 0;
  // Written as a negation so that a NaN count also leaves the format unchanged.
  if (!(e > current)) return;
  if (!format.is_object()) format = Value::object();
  format["decimalPlaces"] = static_cast<std::uint64_t>(e);
}

}  // namespace plv_pptx_ui_model::menus::numfmt
