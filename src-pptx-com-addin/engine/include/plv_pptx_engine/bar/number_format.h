// Number text of chart labels: the document's number-format objects, the
// fixed-point primitive with ECMAScript toFixed rounding, and the tick-label
// format derived from an axis format and its tick interval.
#pragma once

#include <cstdint>
#include <string>

#include <plv_json/json.h>

namespace plv_pptx_engine::bar {

// The largest digit count js_to_fixed prints; larger counts are treated as
// this one, so that a document cannot ask for unbounded text.
inline constexpr std::uint32_t kMaxFixedDigits = 65475;

// The shortest decimal text that reads back as `value`, always positional
// (never exponent form): 3 -> "3", 1e21 -> "1" and 21 zeros, 1e-7 ->
// "0.0000001", -0 -> "-0", NaN -> "NaN", infinities -> "inf" / "-inf".
std::string plain_number(double value);

// Label text of `value` in the number-format object `format` (any JSON value;
// only an object whose "mode" is "custom" formats).
std::string format_number(const plv_json::Value& format, double value);

// A number-format object read once, for the many labels of one chart that
// share it: each value gets the text format_number gives it.
class NumberFormat {
 public:
  explicit NumberFormat(const plv_json::Value& format);
  std::string operator()(double value) const;

 private:
  bool custom_ = false;
  double scale_ = 1;
  std::uint32_t decimals_ = 0;
  bool trim_zeros_ = false;
  std::string thousands_;
  std::string decimal_;
  std::string prefix_;
  std::string postfix_;
};

// `value` in positional notation with exactly `digits` fraction digits,
// rounded from the double's exact binary value with exact ties going toward
// positive infinity (ECMAScript toFixed for non-negative values). Digit
// counts above kMaxFixedDigits print kMaxFixedDigits digits. NaN gives "NaN",
// the infinities "inf" and "-inf".
std::string js_to_fixed(std::uint32_t digits, double value);

// The format for tick labels at `interval`: `format` unchanged, or a copy
// whose customFormat.decimalPlaces is raised to what the interval needs.
plv_json::Value tick_format(const plv_json::Value& format, double interval);
plv_json::Value tick_format(plv_json::Value&& format, double interval);
// The same without a copy when `format` serves as it is: `format` itself, or
// `changed` holding the raised copy. Readers of the document use this one.
const plv_json::Value& tick_format(const plv_json::Value& format, double interval,
                                   plv_json::Value& changed);
const plv_json::Value& tick_format(plv_json::Value&& format, double interval,
                                   plv_json::Value& changed) = delete;

// Fraction digits (0 to 6) needed to print interval / 10^scale_down.
std::uint32_t interval_decimals(double interval, double scale_down);

}  // namespace plv_pptx_engine::bar
