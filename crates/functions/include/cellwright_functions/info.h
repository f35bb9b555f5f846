// Information, logical and selection functions, with the array driver the
// selection functions use in place of the registry's lifting.
#pragma once

#include <functional>
#include <vector>

#include "cellwright_functions/util.h"

namespace cellwright_functions::info {

std::vector<FunctionSpec> specs();

Value first(Args args);
util::Res<double> parity(Args args);
util::Res<std::vector<bool>> logicals(Args args);

using Select = std::function<util::Res<Value>(const std::vector<Value>&)>;
Value drive(Args args, const std::function<bool(std::size_t)>& lifted, const Select& select);

util::Res<Value> if_fn(const std::vector<Value>& v);
util::Res<Value> ifs(const std::vector<Value>& v);
util::Res<Value> iferror(const std::vector<Value>& v);
util::Res<Value> ifna(const std::vector<Value>& v);
util::Res<Value> switch_fn(const std::vector<Value>& v);
util::Res<Value> choose(const std::vector<Value>& v);

}  // namespace cellwright_functions::info
