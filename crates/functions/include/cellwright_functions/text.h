// Text worksheet functions: the table of the text module and the kernels that
// several of its rows share (slicing, finding, number formatting, delimiter
// matching). Texts are UTF-8; every length and position counts code points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_functions/function.h"
#include "cellwright_functions/util.h"

namespace cellwright_functions::text {

// The 48 rows of the text module, in picker order.
std::vector<FunctionSpec> specs();

inline constexpr std::size_t kMaxJoinBytes = 131'068;
inline constexpr double kMaxCount = 1'000'000'000.0;

// More than 32,767 characters: #VALUE!; else a Text value.
util::Res<Value> check_len(std::string s);
// Argument `index` (or `fallback` when absent) as a character count: negative
// or NaN #VALUE!, truncated, capped at 1,000,000,000.
util::Res<std::size_t> count_arg(Args args, std::size_t index, double fallback);

util::Res<double> len(Args args);
util::Res<Value> left(Args args);
util::Res<Value> right(Args args);
util::Res<Value> mid(Args args);
util::Res<Value> replace(Args args);
util::Res<double> find_impl(Args args, bool wildcards);
util::Res<Value> identity(Args args);

// FIXED and DOLLAR: the rounded number and the decimals used.
util::Res<std::pair<double, std::int64_t>> rounded(Args args);
// |x| with max(decimals, 0) decimals, optional thousands commas, no sign.
std::string format_fixed(std::int64_t decimals, bool commas, double x);
util::Res<Value> dollar(Args args);
// Thai words for a string of decimal digits (other characters ignored).
std::string thai_number(std::string_view digits);
// The VALUETOTEXT / ARRAYTOTEXT format argument: true for strict.
util::Res<bool> format_arg(Args args);
std::string value_text(const Value& v, bool strict);

// Delimiter matching: delimiters and texts as code point sequences.
using Chars = std::vector<char32_t>;
using Delimiters = std::vector<Chars>;

struct Match {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const Match&, const Match&) = default;
};

util::Res<Delimiters> delimiters(const Value& arg);
std::vector<Match> find_matches(const Chars& text, const Delimiters& delims, bool ignore_case,
                                bool backward);
std::vector<Chars> split_by(const Chars& text, const Delimiters& delims, bool ignore_case);
util::Res<Value> text_before_after(Args args, bool before);

// UTF-8 to code points (a malformed byte reads as U+FFFD) and back.
Chars to_chars(std::string_view s);
std::string to_utf8(const Chars& c);
std::string to_utf8(const char32_t* begin, const char32_t* end);

}  // namespace cellwright_functions::text

namespace re2 {
class RE2;
}

namespace cellwright_functions::text {

// A pattern compiled for one call of the regular-expression functions:
// 32,768 bytes or more, a syntax error, nesting deeper than 100 or a program
// over the size bound give #VALUE!.
util::Res<std::shared_ptr<const re2::RE2>> build_regex(std::string_view pattern, bool ignore_case);
// The case_sensitivity argument at `index`: absent 0; else 0 or 1 (true:
// ignore case), any other whole number #VALUE!.
util::Res<bool> case_arg(Args args, std::size_t index);

}  // namespace cellwright_functions::text
