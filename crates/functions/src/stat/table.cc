#include "cellwright_functions/modules.h"

namespace cellwright_functions::stat {

std::vector<FunctionSpec> specs() { return {}; }

}  // namespace cellwright_functions::stat
