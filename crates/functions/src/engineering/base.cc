// Conversion between binary, octal, decimal and hexadecimal. The three
// non-decimal radixes are ten digits wide and read a full-width value with its
// top digit set as a two's-complement negative number.
#include <cmath>

#include "cellwright_core/number_text.h"
#include "internal.h"
#include "plv_base/utf8.h"

namespace cellwright_functions::engineering {
namespace {

using cellwright_core::date::DateSystem;
using cellwright_core::value::Kind;

// Serves both as the longest input accepted and as the largest places value.
constexpr std::size_t kDigits = 10;

// Width in bits of the ten-digit two's-complement form.
int width_bits(int radix) {
  switch (radix) {
    case 2: return 10;
    case 8: return 30;
    default: return 40;
  }
}

// The number of values the ten-digit form can hold. For binary it is 1024, split into -512 to 511.
std::int64_t span_of(int radix) { return std::int64_t{1} << width_bits(radix); }

// Returns -1 for anything that is not a digit of the radix. The final range test is what refuses 2
// in binary or G in hexadecimal.
int digit_value(char c, int radix) {
  int d = -1;
  if (c >= '0' && c <= '9') {
    d = c - '0';
  } else if (radix > 10 && c >= 'A' && c <= 'Z') {
    d = c - 'A' + 10;
  } else if (radix > 10 && c >= 'a' && c <= 'z') {
    d = c - 'a' + 10;
  }
  return d >= 0 && d < radix ? d : -1;
}

}  // namespace

bool given(Args args, std::size_t i) {
  return i < args.size() && (!args[i].value.is_empty() || args[i].from_ref);
}

// Takes digits from the low end and puts each in front: 6 in binary grows as 0, 10, 110. Zero is
// handled apart because the loop would add no digit.
std::string to_radix(std::uint64_t value, int radix) {
  if (value == 0) return "0";
  static constexpr char kSym[] = "0123456789ABCDEF";
  std::string out;
  const auto r = static_cast<std::uint64_t>(radix);
  while (value != 0) {
    out.insert(out.begin(), kSym[value % r]);
    value /= r;
  }
  return out;
}

// An omitted argument gives an empty optional, which format_base treats differently from a places
// value of 0.
Res<std::optional<double>> places_arg(Args args) {
  if (!given(args, 1)) return std::optional<double>{};
  auto p = util::num(args, 1);
  if (util::failed(p)) return std::get<1>(p);
  return std::optional<double>{std::get<0>(p)};
}

Res<Value> format_base(std::int64_t value, int radix, bool places_given, double places) {
  const std::int64_t span = span_of(radix);
  if (value < -span / 2 || value >= span / 2) return CellError::Num;
  // Places out of range are refused for a negative value too, as Excel does;
  // a valid places leaves its ten digits as they are.
  const bool places_bad = places_given && (std::isnan(places) || std::trunc(places) < 1 ||
                                           std::trunc(places) > static_cast<double>(kDigits));
  if (places_bad) return CellError::Num;
  // Adding the span gives the two's-complement pattern: -1 in binary becomes 1023, written
  // 1111111111. The sum is at least half the span, so it always fills ten digits.
  if (value < 0) return util::text_val(to_radix(static_cast<std::uint64_t>(value + span), radix));
  std::string digits = to_radix(static_cast<std::uint64_t>(value), radix);
  if (places_given) {
    double p = std::trunc(places);
    const auto want = static_cast<std::size_t>(p);
    // Places may pad but never cut: 9 in binary is 1001, so 6 places give 001001 and 3 places give
    // #NUM!.
    if (want < digits.size()) return CellError::Num;
    digits.insert(0, want - digits.size(), '0');
  }
  return util::text_val(std::move(digits));
}

// Reads the input as digits of the source radix, even when it is a number: the number 101 read as
// binary is 5. An empty cell converts as 0.
Res<Value> convert_base(Args args, int source_radix, int target_radix) {
  const Value v = args.empty() ? Value() : args[0].value.scalar();
  std::int64_t value = 0;
  std::string text;
  bool has_text = false;
  switch (v.kind()) {
    case Kind::Empty:
      break;
    case Kind::Number: {
      double x = v.as_number();
      if (!(x >= 0) || std::trunc(x) != x) return CellError::Num;
      text = cellwright_core::value::number_to_text(x);
      has_text = true;
      break;
    }
    case Kind::Bool:
      return CellError::Value;
    case Kind::Error:
      return v.as_error();
    default:
      text = std::string(plv_base::utf8::trim_white_space(v.as_text()));
      has_text = true;
      break;
  }
  if (has_text) {
    // The length check comes before the loop and limits the sum to 40 bits, so it cannot overflow.
    if (text.size() > kDigits) return CellError::Num;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) return CellError::Num;
    for (char c : text) {
      int d = digit_value(c, source_radix);
      if (d < 0) return CellError::Num;
      value = value * source_radix + d;
    }
    const std::int64_t span = span_of(source_radix);
    // Binary 1111111111 is 1023, at or above 512, so it becomes 1023 - 1024 = -1. Nine ones stay
    // 511.
    if (text.size() == kDigits && value >= span / 2) value -= span;
  }
  // Places are read after the digits, so a bad digit is reported ahead of a bad places argument.
  auto places = places_arg(args);
  if (util::failed(places)) return std::get<1>(places);
  if (target_radix == 10) return Value::number(static_cast<double>(value));
  const auto& p = std::get<0>(places);
  return format_base(value, target_radix, p.has_value(), p.value_or(0));
}

Res<Value> dec_to(Args args, int radix) {
  const Value v = args.empty() ? Value() : args[0].value.scalar();
  if (v.is_bool()) return CellError::Value;
  auto c = v.to_number_in(DateSystem::D1900);
  if (!c) return c.error();
  // The fraction is cut toward zero, so -1.9 converts as -1.
  const double t = std::trunc(*c);
  // The negated test also refuses NaN and keeps the later cast in range; format_base then applies
  // the narrower limits of the radix.
  if (!(std::fabs(t) <= 1e15)) return CellError::Num;
  auto places = places_arg(args);
  if (util::failed(places)) return std::get<1>(places);
  const auto& p = std::get<0>(places);
  return format_base(static_cast<std::int64_t>(t), radix, p.has_value(), p.value_or(0));
}

namespace detail {

// Defines one wrapper for each source and target radix listed below. Those with target 10 return a
// number, the others text.
#define CW_FROM(name, src, dst) \
  Value w_##name(Args args, Ctx&) { return fin(convert_base(args, src, dst)); }
CW_FROM(bin2dec, 2, 10)
CW_FROM(bin2hex, 2, 16)
CW_FROM(bin2oct, 2, 8)
CW_FROM(hex2bin, 16, 2)
CW_FROM(hex2dec, 16, 10)
CW_FROM(hex2oct, 16, 8)
CW_FROM(oct2bin, 8, 2)
CW_FROM(oct2dec, 8, 10)
CW_FROM(oct2hex, 8, 16)
#undef CW_FROM

Value w_dec2bin(Args args, Ctx&) { return fin(dec_to(args, 2)); }
Value w_dec2hex(Args args, Ctx&) { return fin(dec_to(args, 16)); }
Value w_dec2oct(Args args, Ctx&) { return fin(dec_to(args, 8)); }

}  // namespace detail
}  // namespace cellwright_functions::engineering
