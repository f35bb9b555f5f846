#include "rows.h"

namespace cellwright_functions::stat::detail {

std::vector<FunctionSpec> distribution_rows() { return {}; }

}  // namespace cellwright_functions::stat::detail
