#include "cellwright_functions/modules.h"

namespace cellwright_functions::ets {

std::vector<FunctionSpec> specs() { return {}; }

}  // namespace cellwright_functions::ets
