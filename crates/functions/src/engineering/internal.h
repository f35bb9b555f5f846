// What the source files of the engineering module share: the wrappers the
// table lists and the kernels the error and Bessel functions rest on.
#pragma once

#include <cmath>
#include <variant>

#include "cellwright_functions/engineering.h"

namespace cellwright_functions::engineering::detail {

inline Value fin(const Res<double>& r) {
  if (util::failed(r)) return Value(std::get<1>(r));
  return util::finish(Value::number(std::get<0>(r)));
}
inline Value fin(Res<Value> r) { return util::finish(std::move(r)); }

#define CW_ENG_WRAPPERS(X)                                                                         \
  X(bin2dec) X(bin2hex) X(bin2oct) X(dec2bin) X(dec2hex) X(dec2oct) X(hex2bin) X(hex2dec)          \
  X(hex2oct) X(oct2bin) X(oct2dec) X(oct2hex) X(bitand_fn) X(bitor_fn) X(bitxor_fn) X(bitlshift)   \
  X(bitrshift) X(convert) X(delta) X(gestep) X(erf) X(erf_precise) X(erfc) X(complex) X(imabs)     \
  X(imaginary) X(imreal) X(imargument) X(imconjugate) X(imcos) X(imcosh) X(imcot) X(imcsc)         \
  X(imcsch) X(imdiv) X(imexp) X(imln) X(imlog10) X(imlog2) X(impower) X(improduct) X(imsec)        \
  X(imsech) X(imsin) X(imsinh) X(imsqrt) X(imsub) X(imsum) X(imtan) X(besselj) X(bessely)          \
  X(besseli) X(besselk)

#define CW_DECLARE_WRAPPER(name) Value w_##name(Args args, Ctx& ctx);
CW_ENG_WRAPPERS(CW_DECLARE_WRAPPER)
#undef CW_DECLARE_WRAPPER

}  // namespace cellwright_functions::engineering::detail
