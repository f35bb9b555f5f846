// The table wrappers of the dynamic-array functions, one per row.
#pragma once

#include "cellwright_functions/dynamic.h"

namespace cellwright_functions::dynamic::fn {

using cellwright_core::value::Array;

Value filter(Args a, Ctx& ctx);
Value sort(Args a, Ctx& ctx);
Value sortby(Args a, Ctx& ctx);
Value unique(Args a, Ctx& ctx);
Value sequence(Args a, Ctx& ctx);
Value randarray(Args a, Ctx& ctx);
Value vstack(Args a, Ctx& ctx);
Value hstack(Args a, Ctx& ctx);
Value torow(Args a, Ctx& ctx);
Value tocol(Args a, Ctx& ctx);
Value wraprows(Args a, Ctx& ctx);
Value wrapcols(Args a, Ctx& ctx);
Value take(Args a, Ctx& ctx);
Value drop(Args a, Ctx& ctx);
Value chooserows(Args a, Ctx& ctx);
Value choosecols(Args a, Ctx& ctx);
Value expand(Args a, Ctx& ctx);
Value groupby(Args a, Ctx& ctx);
Value pivotby(Args a, Ctx& ctx);

// The rows of an array as lists (an element missing from the data reads Empty).
std::vector<std::vector<Value>> lines_of(const Array& a);
// Lines back to an array of their shape (all lines equal length).
util::Res<Value> from_lines(const std::vector<std::vector<Value>>& lines);

template <class T>
const T& ok(const util::Res<T>& r) {
  return std::get<0>(r);
}
inline CellError err(const auto& r) { return std::get<1>(r); }

}  // namespace cellwright_functions::dynamic::fn
