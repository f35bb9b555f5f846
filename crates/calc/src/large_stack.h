// Runs work on a thread with a large stack: a recalculation pass computes
// formulas depth first, and chains of formulas read on demand nest deeply.
#pragma once

#include <functional>

namespace cellwright_calc::detail {

void with_large_stack(const std::function<void()>& work);

}  // namespace cellwright_calc::detail
