// Trimmed ranges: a range or array cut back to the rectangle that holds data
// (TRIMRANGE and the ".:", ":." and ".:." reference operators).
#pragma once

#include <cstddef>
#include <utility>
#include <variant>

#include "cellwright_calc/eval.h"
#include "plv_base/result.h"

namespace cellwright_calc::trimrange {

using eval::Ev;
using eval::Evaluator;

// (leading, trailing) of a TRIMRANGE mode argument; past the end or omitted
// gives (true, true).
plv_base::Result<std::pair<bool, bool>, eval::CellError> trim_mode(Evaluator& ev,
                                                                   Evaluator::Args args,
                                                                   std::size_t index);

// The trimmed form of an evaluated range.
plv_base::Result<Ev, eval::CellError> trim_ev(Evaluator& ev, const Ev& input, bool top, bool bottom,
                                              bool left, bool right);

}  // namespace cellwright_calc::trimrange
