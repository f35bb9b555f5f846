// What the source files of the mathematical module share: the wrappers the
// table lists and the small readers every wrapper uses.
#pragma once

#include <cmath>
#include <variant>

#include "cellwright_functions/math.h"

namespace cellwright_functions::math::detail {

using util::Res;

inline Value fin(const Res<double>& r) {
  if (util::failed(r)) return Value(std::get<1>(r));
  return util::finish(Value::number(std::get<0>(r)));
}
inline Value fin(Res<Value> r) { return util::finish(std::move(r)); }

// An optional argument counts as given when present and not an empty literal
// (a reference to an empty cell is given, with the value 0).
inline bool given(Args args, std::size_t i) {
  return i < args.size() && (!args[i].value.is_empty() || args[i].from_ref);
}

// Element `i` of an array, or the empty value past its end.
inline const Value& element(const cellwright_core::value::Array& a, std::size_t i) {
  static const Value kEmpty;
  return i < a.data.size() ? a.data[i] : kEmpty;
}

struct Two {
  double a = 0, b = 0;
};

// Reads arguments 0 and 1 with `num`, the first failure winning.
inline Res<Two> two_nums(Args args) {
  auto a = util::num(args, 0);
  if (util::failed(a)) return std::get<1>(a);
  auto b = util::num(args, 1);
  if (util::failed(b)) return std::get<1>(b);
  return Two{std::get<0>(a), std::get<0>(b)};
}

inline constexpr double kTwo53 = 9007199254740992.0;
inline constexpr double kPi = 3.141592653589793;

#define CW_MATH_WRAPPERS(X)                                                                        \
  X(sum)                                                                                           \
  X(percentof) X(sumsq) X(sumproduct) X(sumx2my2) X(sumx2py2) X(sumxmy2) X(product) X(round)       \
      X(roundup) X(rounddown) X(mround) X(ceiling) X(ceiling_math) X(ceiling_precise) X(floor)     \
          X(floor_math) X(floor_precise) X(int_fn) X(mod) X(quotient) X(abs) X(sign) X(sqrt)       \
              X(sqrtpi) X(power) X(exp) X(ln) X(log) X(log10) X(pi) X(rand) X(randbetween) X(fact) \
                  X(factdouble) X(combin) X(combina) X(permut) X(permutationa) X(gcd) X(lcm)       \
                      X(even) X(odd) X(sin) X(cos) X(tan) X(asin) X(acos) X(atan) X(atan2) X(sinh) \
                          X(cosh) X(tanh) X(asinh) X(acosh) X(atanh) X(cot) X(coth) X(csc) X(csch) \
                              X(sec) X(sech) X(acot) X(acoth) X(degrees) X(radians) X(roman)       \
                                  X(arabic) X(base) X(decimal) X(mmult) X(mdeterm) X(minverse)     \
                                      X(munit) X(seriessum) X(multinomial) X(sumif) X(sumifs)      \
                                          X(countif) X(countifs) X(averageif) X(averageifs)        \
                                              X(maxifs) X(minifs)

#define CW_DECLARE_WRAPPER(name) Value w_##name(Args args, Ctx& ctx);
CW_MATH_WRAPPERS(CW_DECLARE_WRAPPER)
#undef CW_DECLARE_WRAPPER

}  // namespace cellwright_functions::math::detail
