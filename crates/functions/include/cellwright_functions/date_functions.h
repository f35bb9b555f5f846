// Date and time worksheet functions: building and taking apart serials,
// weekdays and weeks, month arithmetic, differences, typed date texts,
// working days and day-count fractions.
#pragma once

#include <vector>

#include "cellwright_functions/function.h"

namespace cellwright_functions::date {

std::vector<FunctionSpec> specs();

}  // namespace cellwright_functions::date
