#pragma once

// The spreadsheet's strict number readers. UTF-8, white space and ASCII case
// are plv_base's (utf8.h, ascii.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cellwright_core::text {

// Reads a whole text as a decimal floating-point number the way a standard
// float reader does: optional sign, digits with optional fraction and
// exponent, or inf / infinity / nan in any case. Out-of-range magnitudes give
// infinity or zero. Nothing else may surround the number.
std::optional<double> read_decimal(std::string_view s);

// Reads a whole text as a signed 64-bit integer: optional sign then digits.
std::optional<std::int64_t> read_i64(std::string_view s);

}  // namespace cellwright_core::text
