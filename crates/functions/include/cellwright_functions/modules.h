// The table function of every function module, in registry order.
#pragma once

#include <vector>

#include "cellwright_functions/function.h"

namespace cellwright_functions {
namespace math {
std::vector<FunctionSpec> specs();
}
namespace stat {
std::vector<FunctionSpec> specs();
}
namespace ets {
std::vector<FunctionSpec> specs();
}
namespace text {
std::vector<FunctionSpec> specs();
}
// The lookup functions' module; `lookup` itself is the name-to-row search.
namespace date {
std::vector<FunctionSpec> specs();
}
namespace lookups {
std::vector<FunctionSpec> specs();
}
namespace dynamic {
std::vector<FunctionSpec> specs();
}
namespace financial {
std::vector<FunctionSpec> specs();
}
namespace info {
std::vector<FunctionSpec> specs();
}
namespace engineering {
std::vector<FunctionSpec> specs();
}
namespace database {
std::vector<FunctionSpec> specs();
}
}  // namespace cellwright_functions
