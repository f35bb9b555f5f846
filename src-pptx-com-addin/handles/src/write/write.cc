/*
 * Converts write values to JSON and rounds doubles to 12 significant digits through a text round
 * trip.
 */
#include <charconv>
#include <cmath>
#include <system_error>

#include "plv_pptx_handles/write.h"

namespace plv_pptx_handles {

std::optional<plv_json::Value> json_of(const WriteValue& value) {
  switch (value.index()) {
    case 0: {
      const double x = std::get<0>(value);
      // JSON has no NaN or infinity, so these become null.
      if (!std::isfinite(x)) return plv_json::Value(nullptr);
      return plv_json::Value(x);
    }
    case 1:
      return plv_json::Value(std::get<1>(value));
    case 2:
      return plv_json::Value(nullptr);
    default:
      // Other alternatives have no single JSON value here, so callers must handle an empty result.
      return std::nullopt;
  }
}

// For example 0.1 + 0.2, stored as 0.30000000000000004, comes back as 0.3.
double to_precision_12(double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  // Scientific notation with 11 digits after the point is 12 significant
  // digits, rounded correctly from the float's exact value.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 11);
  if (written.ec != std::errc()) return x;
  double back = 0;
  const auto read = std::from_chars(buffer, written.ptr, back);
  if (read.ec != std::errc()) return x;
  return back;
}

}  // namespace plv_pptx_handles
