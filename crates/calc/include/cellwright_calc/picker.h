// The function-picker rows of the functions the evaluator implements itself,
// in the order the picker lists them.
#pragma once

#include <span>
#include <string_view>

#include "cellwright_functions/function.h"

namespace cellwright_calc::eval {

struct PickerRow {
  std::string_view name;
  std::string_view signature;
  std::string_view description;
  cellwright_functions::Category category;
};

std::span<const PickerRow> picker_rows();

}  // namespace cellwright_calc::eval
