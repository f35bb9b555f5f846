#pragma once

// Small text helpers of the spreadsheet: UTF-8 walking, Unicode white space,
// ASCII case and strict number readers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cellwright_core::text {

// Decodes one UTF-8 character at `pos`, advancing `pos`; an ill-formed byte
// decodes as U+FFFD and advances by one, so any byte string can be walked.
char32_t decode_utf8(std::string_view s, std::size_t& pos);

// Appends the UTF-8 form of a code point; surrogates and values past
// U+10FFFF are written as U+FFFD.
void append_utf8(std::string& out, char32_t c);

// The White_Space property (what a Unicode-aware trim removes).
bool is_unicode_space(char32_t c);

std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

char ascii_lower(char c);
// The text with A-Z lowered; every other byte kept.
std::string ascii_lower(std::string_view s);
char ascii_upper(char c);
bool ascii_iequals(std::string_view a, std::string_view b);
bool is_ascii_digit(char c);
bool is_ascii_alpha(char c);

// Reads a whole text as a decimal floating-point number the way a standard
// float reader does: optional sign, digits with optional fraction and
// exponent, or inf / infinity / nan in any case. Out-of-range magnitudes give
// infinity or zero. Nothing else may surround the number.
std::optional<double> read_decimal(std::string_view s);

// Reads a whole text as a signed 64-bit integer: optional sign then digits.
std::optional<std::int64_t> read_i64(std::string_view s);

}  // namespace cellwright_core::text
