// The table function of every function module, in registry order.
#pragma once

#include <vector>

#include "cellwright_functions/function.h"

namespace cellwright_functions {
namespace math {
std::vector<FunctionSpec> specs();
}
namespace info {
std::vector<FunctionSpec> specs();
}
}  // namespace cellwright_functions
