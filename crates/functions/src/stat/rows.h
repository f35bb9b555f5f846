// The statistical table is assembled from two groups of rows kept in their
// own files: the descriptive, rank and regression rows, and the distribution
// and test rows. stat::specs() orders them by the table's name list.
#pragma once

#include <vector>

#include "cellwright_functions/function.h"

namespace cellwright_functions::stat::detail {
std::vector<FunctionSpec> descriptive_rows();
std::vector<FunctionSpec> distribution_rows();
}  // namespace cellwright_functions::stat::detail
