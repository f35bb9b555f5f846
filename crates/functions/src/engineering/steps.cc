// The error functions, the DELTA and GESTEP comparisons and the bit
// operations on non-negative integers of up to 48 bits.
#include <cmath>

#include "cellwright_functions/special.h"
#include "internal.h"

namespace cellwright_functions::engineering {
namespace {

// The same bound, 2^48, in two types. The double tests an operand before it is cast, and the
// integer is shifted right to find how large a value a left shift can take.
constexpr double kTwo48 = 281474976710656.0;
constexpr std::uint64_t kLimit = std::uint64_t{1} << 48;

Res<double> finite(double x) {
  if (!std::isfinite(x)) return CellError::Num;
  return x;
}

template <typename Op>
Value bitwise(Args args, Op op) {
  // The operands are read in order, so the first one's error wins when both fail. AND, OR and XOR
  // of values below 2^48 stay below 2^48, which a double holds exactly.
  auto a = bit_operand(args, 0);
  if (util::failed(a)) return Value(std::get<1>(a));
  auto b = bit_operand(args, 1);
  if (util::failed(b)) return Value(std::get<1>(b));
  return detail::fin(Res<double>(static_cast<double>(op(std::get<0>(a), std::get<0>(b)))));
}

}  // namespace

Res<double> erfc_fn(Args args) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return std::get<1>(x);
  // Calls erfc directly because 1 - erf(x) loses the tail: erf(10) rounds to 1 in a double, so the
  // difference would be 0.
  return finite(special::erfc(std::get<0>(x)));
}

Res<std::uint64_t> bit_operand(Args args, std::size_t i) {
  auto x = util::num(args, i);
  if (util::failed(x)) return std::get<1>(x);
  const double v = std::get<0>(x);
  // Written as a negation so that NaN fails as well. A fraction such as 2.5 is refused, not
  // truncated, and the range must hold before the cast below.
  if (!(v >= 0 && v < kTwo48) || std::trunc(v) != v) return CellError::Num;
  return static_cast<std::uint64_t>(v);
}

Res<double> shift(Args args, bool left) {
  auto n = bit_operand(args, 0);
  if (util::failed(n)) return std::get<1>(n);
  auto s = util::num(args, 1);
  if (util::failed(s)) return std::get<1>(s);
  const double amount = std::trunc(std::get<0>(s));
  // The limit keeps the cast to int in range and a right shift below the 64-bit word width; NaN
  // fails the negated test.
  if (!(std::fabs(amount) <= 53)) return CellError::Num;
  // One sign convention serves both directions: positive means left. A right shift of 13 by 2
  // gives by = -2, and 13 >> 2 is 3.
  const int by = static_cast<int>(left ? amount : -amount);
  const std::uint64_t v = std::get<0>(n);
  if (by < 0) return static_cast<double>(v >> -by);
  // A shifted value of 2^48 or more is out of range; test before shifting so
  // that no bit is lost past the 64-bit word.
  if (v != 0 && (by >= 48 || v >= (kLimit >> by))) return CellError::Num;
  // With by = 46 the bound above is 4, so 3 passes; with by = 47 it is 2, so 3 is an error. Zero
  // passes for amounts up to 53.
  return static_cast<double>(v << by);
}

namespace detail {

Value w_delta(Args args, Ctx&) {
  auto a = util::num(args, 0);
  if (util::failed(a)) return Value(std::get<1>(a));
  auto b = util::opt_num(args, 1, 0);
  if (util::failed(b)) return Value(std::get<1>(b));
  // Exact comparison with no tolerance: 0.1 + 0.2 against 0.3 gives 0.
  return util::finish(Value::number(std::get<0>(a) == std::get<0>(b) ? 1 : 0));
}

Value w_gestep(Args args, Ctx&) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  auto step = util::opt_num(args, 1, 0);
  if (util::failed(step)) return Value(std::get<1>(step));
  return util::finish(Value::number(std::get<0>(x) >= std::get<0>(step) ? 1 : 0));
}

Value w_erf(Args args, Ctx&) {
  auto lower = util::num(args, 0);
  if (util::failed(lower)) return Value(std::get<1>(lower));
  if (!given(args, 1)) return fin(finite(special::erf(std::get<0>(lower))));
  auto upper = util::num(args, 1);
  if (util::failed(upper)) return Value(std::get<1>(upper));
  return fin(finite(special::erf(std::get<0>(upper)) - special::erf(std::get<0>(lower))));
}

Value w_erf_precise(Args args, Ctx&) {
  auto x = util::num(args, 0);
  if (util::failed(x)) return Value(std::get<1>(x));
  return fin(finite(special::erf(std::get<0>(x))));
}

Value w_erfc(Args args, Ctx&) { return fin(erfc_fn(args)); }

Value w_bitand_fn(Args args, Ctx&) {
  return bitwise(args, [](std::uint64_t a, std::uint64_t b) { return a & b; });
}
Value w_bitor_fn(Args args, Ctx&) {
  return bitwise(args, [](std::uint64_t a, std::uint64_t b) { return a | b; });
}
Value w_bitxor_fn(Args args, Ctx&) {
  return bitwise(args, [](std::uint64_t a, std::uint64_t b) { return a ^ b; });
}
Value w_bitlshift(Args args, Ctx&) { return fin(shift(args, true)); }
Value w_bitrshift(Args args, Ctx&) { return fin(shift(args, false)); }

}  // namespace detail
}  // namespace cellwright_functions::engineering
