/*
 * Reads JSON values without failing on absent or mistyped ones, and parses decimal numbers from
 * text. Lookups return references into the document or to one shared null, so they can be chained
 * without checks. Number parsing takes two steps: decimal_prefix finds how much of a text is a
 * number, and read_decimal converts exactly that part.
 */
#include "bar/chart_read.h"

#include "plv_pptx_engine/text/unicode.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace plv_pptx_engine::chart_read {

const plv_json::Value& null_value() {
  // Static, so references to it stay valid after the call.
  static const plv_json::Value kNull = nullptr;
  return kNull;
}

const plv_json::Value& at(const plv_json::Value& v, std::string_view key) {
  const plv_json::Value* found = plv_json::find(v, key);
  return found ? *found : null_value();
}

// An empty path gives v itself.
const plv_json::Value& at(const plv_json::Value& v, std::initializer_list<std::string_view> keys) {
  const plv_json::Value* cur = &v;
  for (auto k : keys) {
    cur = plv_json::find(*cur, k);
    if (!cur) return null_value();
  }
  return *cur;
}

std::optional<double> number(const plv_json::Value& v) {
  if (!v.is_number()) return std::nullopt;
  return v.get<double>();
}

// The view points into the JSON value and is valid only while that string is unchanged.
std::optional<std::string_view> text(const plv_json::Value& v) {
  if (!v.is_string()) return std::nullopt;
  return std::string_view(v.get_ref<const std::string&>());
}

bool is_true(const plv_json::Value& v) { return v.is_boolean() && v.get<bool>(); }
bool is_false(const plv_json::Value& v) { return v.is_boolean() && !v.get<bool>(); }
bool text_is(const plv_json::Value& v, std::string_view s) {
  auto t = text(v);
  return t && *t == s;
}

std::string index_key(std::size_t i) { return std::to_string(i); }

std::string cell_text(const plv_json::Value& v) {
  if (v.is_null()) return {};
  // Taken directly because dump would put quotes around it.
  if (v.is_string()) return v.get<std::string>();
  return plv_json::dump(v);
}

namespace {

// The word must be in lower case, and `at` must not exceed s.size(), or the subtraction would wrap
// round.
bool starts_with_ci(std::string_view s, std::size_t at, std::string_view word) {
  if (s.size() - at < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    char c = s[at + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[k]) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view trim_start(std::string_view s) { return text::trim_start(s); }
std::string_view trim(std::string_view s) { return text::trim(s); }

// Returns 0 if there is no number at the start. "12.5e3x" gives 6, "5." gives 2 and "." gives 0.
std::size_t decimal_prefix(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Tested before "inf", which would otherwise match first and give a length of 3.
  if (starts_with_ci(s, i, "infinity")) return i + 8;
  if (starts_with_ci(s, i, "inf")) return i + 3;
  if (starts_with_ci(s, i, "nan")) return i + 3;
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) {
    ++i;
    ++digits;
  }
  std::size_t mantissa_end = i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) {
      ++i;
      ++digits;
    }
    mantissa_end = i;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t exp_digits = 0;
    while (j < s.size() && is_digit(s[j])) {
      ++j;
      ++exp_digits;
    }
    // An exponent counts only with a digit, so "1e+" ends after the 1.
    if (exp_digits > 0) return j;
  }
  return mantissa_end;
}

double read_decimal(std::string_view s) {
  bool negative = false;
  std::string_view body = s;
  // The sign is taken off first because from_chars does not accept a leading plus; it is put back
  // at the end, so "-0" gives negative zero.
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  // The shorter word matches "infinity" too.
  if (starts_with_ci(body, 0, "inf")) return negative ? -INFINITY : INFINITY;
  if (starts_with_ci(body, 0, "nan")) return NAN;
  double value = 0;
  auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity and underflow as the nearest subnormal or 0,
    // which strtod gives exactly; the copy makes the text terminated.
    std::string copy(body);
    value = std::strtod(copy.c_str(), nullptr);
  } else if (ec != std::errc() || ptr != body.data() + body.size()) {
    // Text left over after the number makes the whole result NaN, as in "12x".
    return NAN;
  }
  return negative ? -value : value;
}

}  // namespace plv_pptx_engine::chart_read
