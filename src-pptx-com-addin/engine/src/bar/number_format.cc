/*
 * Formats chart numbers as text from a JSON format object, and adapts such a format to an axis's
 * tick interval. NumberFormat reads the options once, then scales, rounds, trims, groups and
 * decorates each value; a mode other than "custom" prints the plain number. The tick_format
 * overloads share raised_decimals, which only ever asks for more decimal places, so ticks at a
 * fine interval do not round to the same label.
 */
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "plv_base/number_text.h"
#include "plv_js_number/exact.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;
namespace exact = plv_js_number::exact;

namespace {

// A document number as a digit count: truncated toward zero, negative and
// NaN give 0, and anything beyond the supported range the largest count.
std::uint32_t digit_count(double v) {
  // Written as a negated comparison so that NaN, which compares false, also gives 0.
  if (!(v > 0)) return 0;
  // The bound is checked before the cast because converting an out-of-range double to an unsigned
  // integer is undefined.
  if (v >= static_cast<double>(kMaxFixedDigits)) return kMaxFixedDigits;
  return static_cast<std::uint32_t>(v);
}

// max(v, 0) truncated to an unsigned 32-bit count, saturating.
std::uint32_t u32_count(double v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

std::string grouped(const std::string& integer, const std::string& separator) {
  std::string out;
  const std::size_t n = integer.size();
  for (std::size_t i = 0; i < n; ++i) {
    // A separator goes in wherever a multiple of three characters remains, except at the front:
    // "1234567" becomes "1,234,567" and "123" stays whole.
    if (i > 0 && (n - i) % 3 == 0) out += separator;
    out += integer[i];
  }
  return out;
}

std::string string_or(const plv_json::Value* v, const char* fallback) {
  if (v != nullptr && v->is_string()) return v->get<std::string>();
  return fallback;
}

}  // namespace

std::string plain_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  return plv_base::number_text::positional(value);
}

std::string js_to_fixed(std::uint32_t digits, double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (digits > kMaxFixedDigits) digits = kMaxFixedDigits;
  // Exact ties go toward positive infinity: away from zero for a positive
  // value, toward zero for a negative one. Negative zero prints without a
  // sign, as in ECMAScript.
  if (value < 0) return "-" + exact::fixed(-value, digits, exact::Tie::Down);
  return exact::fixed(value, digits, exact::Tie::Up);
}

std::string format_number(const plv_json::Value& format, double value) {
  return NumberFormat(format)(value);
}

NumberFormat::NumberFormat(const plv_json::Value& format) {
  const auto mode = doc::string(doc::member(&format, "mode"));
  custom_ = mode && *mode == "custom";
  if (!custom_) return;
  const plv_json::Value* custom = doc::member(&format, "customFormat");
  // The setting is a power of ten, so a scaleDown of 3 makes operator() divide by 1000.
  if (auto sd = doc::number(doc::member(custom, "scaleDown"))) scale_ = std::pow(10.0, *sd);
  if (auto dp = doc::number(doc::member(custom, "decimalPlaces"))) decimals_ = digit_count(*dp);
  trim_zeros_ = doc::is_false(doc::member(custom, "forceDecimals"));
  thousands_ = string_or(doc::member(custom, "thousandSeparator"), ",");
  decimal_ = string_or(doc::member(custom, "decimalSeparator"), ".");
  prefix_ = string_or(doc::member(custom, "prefix"), "");
  postfix_ = string_or(doc::member(custom, "postfix"), "");
}

// With scaleDown 3, one decimal place and default separators, -1234567 scales to -1234.567, rounds
// to "1234.6", groups to "1,234.6" and comes out as "-1,234.6".
std::string NumberFormat::operator()(double value) const {
  if (!custom_) return plain_number(value);
  const double scaled = value / scale_;
  // Only the magnitude is rounded, so exact ties go away from zero for both signs; the sign is
  // decided afterwards.
  std::string text = js_to_fixed(decimals_, std::fabs(scaled));
  // Zeros are trimmed only behind a point, so "2.50" becomes "2.5" and "3.00" becomes "3", while
  // "100" keeps its zeros.
  if (trim_zeros_ && text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    while (!text.empty() && text.back() == '.') text.pop_back();
  }
  const std::size_t dot = text.find('.');
  std::string integer = text.substr(0, dot);
  std::string body = grouped(integer, thousands_);
  if (dot != std::string::npos) {
    body += decimal_;
    body += text.substr(dot + 1);
  }
  // A value that rounds to nothing but zeros loses its minus: -0.04 at one place prints "0.0".
  // Infinity has no digits in its text, so it needs its own test to keep the sign.
  const bool shows_digit = body.find_first_of("123456789") != std::string::npos;
  const bool negative = scaled < 0 && (shows_digit || std::isinf(scaled));
  std::string out = negative ? "-" : "";
  out += prefix_;
  out += body;
  out += postfix_;
  return out;
}

// An interval of 2500 with scale_down 3 is 2.5 and needs 1 place; an endless fraction such as 1/3
// is capped at 6.
std::uint32_t interval_decimals(double interval, double scale_down) {
  const double v = interval / std::pow(10.0, scale_down);
  if (v == 0 || !std::isfinite(v) || v - std::trunc(v) < 1e-6) return 0;
  std::string text = plain_number(v);
  while (!text.empty() && text.back() == '0') text.pop_back();
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos) return 0;
  const std::size_t after = text.size() - dot - 1;
  return static_cast<std::uint32_t>(after < 6 ? after : 6);
}

namespace {

// The decimal places tick labels at `interval` need beyond what `format`
// gives, when they need more; nothing when `format` serves as it is.
std::optional<std::uint32_t> raised_decimals(const plv_json::Value& format, double interval) {
  const auto mode = doc::string(doc::member(&format, "mode"));
  const plv_json::Value* custom = doc::member(&format, "customFormat");
  if (!mode || *mode != "custom" || !(interval > 0) || custom == nullptr || !custom->is_object()) {
    return std::nullopt;
  }
  const double scale_down = doc::number(doc::member(custom, "scaleDown")).value_or(0);
  const std::uint32_t d = interval_decimals(interval, scale_down);
  if (auto dp = doc::number(doc::member(custom, "decimalPlaces"))) {
    // A count that already suffices is left alone. An interval of 0.25 needs 2 places, so a format
    // with 1 is raised and one with 3 is kept.
    if (u32_count(*dp) >= d) return std::nullopt;
  } else if (d == 0) {
    return std::nullopt;
  }
  return d;
}

void raise_decimals(plv_json::Value& format, std::uint32_t d) {
  // Callers get d from raised_decimals, which has already checked that customFormat is an object,
  // so this sets one member in it.
  format["customFormat"]["decimalPlaces"] = static_cast<std::uint64_t>(d);
}

}  // namespace

plv_json::Value tick_format(const plv_json::Value& format, double interval) {
  plv_json::Value out = format;
  if (auto d = raised_decimals(format, interval)) raise_decimals(out, *d);
  return out;
}

// Edits the caller's temporary in place and moves it out, which spares the copy made by the
// overload above.
plv_json::Value tick_format(plv_json::Value&& format, double interval) {
  if (auto d = raised_decimals(format, interval)) raise_decimals(format, *d);
  return std::move(format);
}

// Copies only when the format has to change. The result refers to either format or changed, so
// both must outlive its use; changed is left untouched when format serves as it is.
const plv_json::Value& tick_format(const plv_json::Value& format, double interval,
                                   plv_json::Value& changed) {
  auto d = raised_decimals(format, interval);
  if (!d) return format;
  changed = format;
  raise_decimals(changed, *d);
  return changed;
}

}  // namespace plv_pptx_engine::bar
