/*
 * Converts function arguments into C++ numbers, texts, booleans and arrays, and checks results on
 * their way back to a Value. The readers return a Res that holds either the result at index 0 or a
 * CellError at index 1, so callers test failed() before they unpack it. Readers of one argument
 * look it up through present(), while numbers and numbers_a run the whole list through collect().
 * Nothing is kept between calls.
 */
#include "cellwright_functions/util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cellwright_functions::util {
namespace {

using cellwright_core::date::DateSystem;
using cellwright_core::value::Array;

// Null means that the index lies past the end of the list. An empty value is still present, so the
// opt_ readers convert it instead of using their fallback.
const Value* present(Args args, std::size_t i) { return i < args.size() ? &args[i].value : nullptr; }

Res<double> to_number(const Value& v, DateSystem sys = DateSystem::D1900) {
  auto c = v.scalar().to_number_in(sys);
  if (!c) return c.error();
  return *c;
}

std::size_t char_count(std::string_view s) {
  std::size_t n = 0;
  for (char ch : s) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so code points are counted:
    // the two bytes C3 A9 count as one.
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  }
  return n;
}

enum class Rule { Ordinary, CountA };
// Where a value comes from decides how text and booleans count. A typed "5" adds 5; the same text
// from a reference or an array is skipped under Ordinary and adds 0 under CountA.
enum class Source { Typed, Reference, Element };

// Adds the number a value contributes; the error when it ends the
// collection.
Status collect(const Value& v, Source src, Rule rule, std::vector<double>& out) {
  switch (v.kind()) {
    case cellwright_core::value::Kind::Number:
      out.push_back(v.as_number());
      return {};
    case cellwright_core::value::Kind::Empty:
      return {};
    case cellwright_core::value::Kind::Error:
      return v.as_error();
    case cellwright_core::value::Kind::Text:
      if (src == Source::Typed) {
        auto c = v.to_number_in(DateSystem::D1900);
        if (!c) return CellError::Value;
        out.push_back(*c);
      } else if (rule == Rule::CountA) {
        out.push_back(0);
      }
      return {};
    case cellwright_core::value::Kind::Bool:
      if (src == Source::Typed || rule == Rule::CountA) out.push_back(v.as_bool() ? 1 : 0);
      return {};
    case cellwright_core::value::Kind::Array:
      for (const auto& e : v.as_array().data) {
        PLV_TRY(collect(e.is_array() ? e.scalar() : e, Source::Element, rule, out));
      }
      return {};
  }
  return {};
}

Res<std::vector<double>> collect_all(Args args, Rule rule) {
  std::vector<double> out;
  for (const auto& a : args) {
    // The array test comes first, so an array that came from a reference is treated as elements.
    Source src = a.value.is_array() ? Source::Element : a.from_ref ? Source::Reference : Source::Typed;
    PLV_TRY(collect(a.value, src, rule, out));
  }
  return out;
}

}  // namespace

Res<double> num(Args args, std::size_t i) {
  const Value* v = present(args, i);
  if (!v) return CellError::Value;
  return to_number(*v);
}

Res<double> num(Args args, std::size_t i, DateSystem sys) {
  const Value* v = present(args, i);
  if (!v) return CellError::Value;
  return to_number(*v, sys);
}

Res<std::int64_t> integer(Args args, std::size_t i) {
  auto n = num(args, i);
  if (failed(n)) return std::get<1>(n);
  double x = std::get<0>(n);
  // Up to 2^53 a double holds every whole number exactly, and the bound also keeps the cast below
  // defined.
  if (!std::isfinite(x) || std::fabs(x) > 9007199254740992.0) return CellError::Num;
  return static_cast<std::int64_t>(std::trunc(x));
}

Res<double> opt_num(Args args, std::size_t i, double fallback) {
  const Value* v = present(args, i);
  if (!v) return fallback;
  return to_number(*v);
}

Res<std::string> text(Args args, std::size_t i) {
  const Value* v = present(args, i);
  if (!v) return CellError::Value;
  auto c = v->scalar().to_text();
  if (!c) return c.error();
  return *c;
}

Res<bool> boolean(Args args, std::size_t i) {
  const Value* v = present(args, i);
  if (!v) return CellError::Value;
  auto c = v->scalar().to_bool();
  if (!c) return c.error();
  return *c;
}

Res<bool> opt_bool(Args args, std::size_t i, bool fallback) {
  const Value* v = present(args, i);
  if (!v) return fallback;
  auto c = v->scalar().to_bool();
  if (!c) return c.error();
  return *c;
}

Res<std::vector<double>> numbers(Args args) { return collect_all(args, Rule::Ordinary); }
Res<std::vector<double>> numbers_a(Args args) { return collect_all(args, Rule::CountA); }

// Unlike numbers(), this skips text and booleans inside an array but converts a lone one, failing
// if that conversion fails. The first error in an array ends the call.
Res<std::vector<double>> array_numbers(const Value& v) {
  std::vector<double> out;
  switch (v.kind()) {
    case cellwright_core::value::Kind::Number:
      out.push_back(v.as_number());
      return out;
    case cellwright_core::value::Kind::Empty:
      return out;
    case cellwright_core::value::Kind::Error:
      return v.as_error();
    case cellwright_core::value::Kind::Array:
      for (const auto& e : v.as_array().data) {
        if (e.is_number()) out.push_back(e.as_number());
        if (e.is_error()) return e.as_error();
      }
      return out;
    default: {
      auto c = v.to_number_in(DateSystem::D1900);
      if (!c) return c.error();
      out.push_back(*c);
      return out;
    }
  }
}

std::vector<Value> flatten(Args args) {
  std::vector<Value> out;
  for (const auto& a : args) {
    if (a.value.is_array()) {
      const auto& d = a.value.as_array().data;
      out.insert(out.end(), d.begin(), d.end());
    } else {
      out.push_back(a.value);
    }
  }
  return out;
}

std::shared_ptr<const Array> as_array(const Value& v) {
  if (v.is_array()) return v.array_ptr();
  return std::make_shared<const Array>(Array::scalar(v));
}

Res<Value> array_val(std::size_t rows, std::size_t cols, std::vector<Value> values) {
  // This must precede the product in the next line, which could otherwise overflow.
  if (cols != 0 && rows > kMaxElements / cols) return CellError::Num;
  if (rows == 0 || cols == 0 || values.size() != rows * cols) return CellError::Calc;
  return Value(Array(std::move(values), rows, cols));
}

Res<std::pair<std::size_t, std::size_t>> check_size(double rows, double cols) {
  // The test runs before truncation, so 0.5 is refused while 1.9 becomes 1.
  if (!std::isfinite(rows) || !std::isfinite(cols) || rows < 1 || cols < 1) return CellError::Value;
  double r = std::trunc(rows), c = std::trunc(cols);
  if (r > 1048576) return CellError::Num;
  if (c > 16384 || r * c > static_cast<double>(kMaxElements)) return CellError::Num;
  return std::make_pair(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
}

Value text_val(std::string s) { return Value::text(std::move(s)); }

Value finish(Res<Value> raw) {
  if (failed(raw)) return Value(std::get<1>(raw));
  Value v = std::get<0>(std::move(raw));
  if (v.is_number()) {
    double x = v.as_number();
    if (!std::isfinite(x)) return Value(CellError::Num);
    // Negative zero compares equal to zero and leaves as plain zero.
    if (x == 0) return Value::number(0.0);
    return v;
  }
  if (v.is_text()) {
    auto t = v.as_text();
    // A text never has more characters than bytes, so the slower count runs only when the byte
    // size is already over the limit.
    if (t.size() > kMaxTextChars && char_count(t) > kMaxTextChars) return Value(CellError::Value);
  }
  return v;
}

double to_sig_digits(int n, double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  // The format prints one digit before the point, so n digits need a precision of n - 1. The cap
  // of 30 keeps the output within the buffer.
  int p = n <= 0 ? 0 : std::min(n - 1, 30);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", p, x);
  return std::strtod(buf, nullptr);
}

double round_half_away(int decimals, double x) {
  if (x == 0 || !std::isfinite(x)) return x;
  decimals = std::clamp(decimals, -400, 400);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  std::string s(buf, r.ptr);
  auto epos = s.find('e');
  int e = std::atoi(s.c_str() + epos + 1);
  std::string digits;
  for (std::size_t i = 0; i < epos; ++i) {
    if (s[i] != '.') digits += s[i];
  }
  int m = static_cast<int>(digits.size());
  // k is the number of leading digits to keep. For 1234.5 and -2 decimals, the digits are 12345
  // and e is 3, so k is 2 and the result is 1200.
  int k = e + decimals + 1;
  if (k >= m) return to_sig_digits(m, x);
  if (k < 0) return 0.0;
  std::string kept = digits.substr(0, static_cast<std::size_t>(k));
  bool up = digits[static_cast<std::size_t>(k)] >= '5';
  if (up) {
    int i = k - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') {
      kept[static_cast<std::size_t>(i)] = '0';
      --i;
    }
    if (i >= 0) {
      ++kept[static_cast<std::size_t>(i)];
    } else {
      // The carry ran past the first digit, or no digit was kept. 9.99 to 1 decimal turns "99"
      // into "100" and raises the exponent, giving 10; 60 to -2 decimals gives 100 the same way.
      kept.insert(kept.begin(), '1');
      ++e;
    }
  } else if (k == 0) {
    return 0.0;
  }
  std::string text = "0." + kept + "e" + std::to_string(e + 1);
  double v = std::strtod(text.c_str(), nullptr);
  return x < 0 ? -v : v;
}

}  // namespace cellwright_functions::util
