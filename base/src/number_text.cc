#include "plv_base/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace plv_base::number_text {
namespace {

template <class F>
Digits digits_of(F x) {
  char sci[48];
  const auto res =
      std::to_chars(sci, sci + sizeof sci, std::fabs(x), std::chars_format::scientific);
  const char* e = std::find(sci, res.ptr, 'e');
  Digits d;
  for (const char* p = sci; p < e; ++p) {
    if (*p != '.') d.digit[d.count++] = *p;
  }
  const char* exp = e + 1;
  if (exp < res.ptr && *exp == '+') ++exp;
  std::from_chars(exp, res.ptr, d.exponent);
  return d;
}

template <class F>
std::string shortest_of(F x) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, res.ptr);
}

template <class F>
std::string positional_of(F x) {
  if (x == 0) return "0";
  const Digits d = digits_of(x);
  std::string out;
  if (std::signbit(x)) out += '-';
  const int point = d.exponent + 1;  // digits before the decimal point
  const std::string_view digits = d.view();
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= d.count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - d.count), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace

Digits shortest_digits(double x) { return digits_of(x); }
Digits shortest_digits(float x) { return digits_of(x); }

std::string shortest(double x) { return shortest_of(x); }
std::string shortest(float x) { return shortest_of(x); }

void append_js(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "NaN";
    return;
  }
  if (x == 0) {
    out += '0';
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? "-Infinity" : "Infinity";
    return;
  }
  const Digits d = digits_of(x);
  const char* digits = d.digit;
  const int k = d.count;
  // At most 17 digits, 21 places of zeros and a sign: the text fits here,
  // and one append keeps the writer's output growing in few steps.
  char text[64];
  char* w = text;
  if (x < 0) *w++ = '-';
  const int n = d.exponent + 1;  // value = 0.digits × 10^n
  if (k <= n && n <= 21) {
    w = std::copy(digits, digits + k, w);
    w = std::fill_n(w, n - k, '0');
  } else if (0 < n && n <= 21) {
    w = std::copy(digits, digits + n, w);
    *w++ = '.';
    w = std::copy(digits + n, digits + k, w);
  } else if (-6 < n && n <= 0) {
    *w++ = '0';
    *w++ = '.';
    w = std::fill_n(w, -n, '0');
    w = std::copy(digits, digits + k, w);
  } else {
    const int ex = n - 1;
    *w++ = digits[0];
    if (k > 1) {
      *w++ = '.';
      w = std::copy(digits + 1, digits + k, w);
    }
    *w++ = 'e';
    *w++ = ex < 0 ? '-' : '+';
    w = std::to_chars(w, text + sizeof text, ex < 0 ? -ex : ex).ptr;
  }
  out.append(text, w);
}

std::string js(double x) {
  std::string out;
  append_js(out, x);
  return out;
}

std::string positional(double x) { return positional_of(x); }
std::string positional(float x) { return positional_of(x); }

}  // namespace plv_base::number_text
