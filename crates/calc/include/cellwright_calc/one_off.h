#pragma once
// One-off evaluations in bulk (conditional formats while a sheet is painted): each is the
// same as recalc::evaluate, but all run on one kept large-stack thread instead of a thread
// made for each.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "cellwright_core/value.h"
#include "cellwright_model/workbook.h"

namespace cellwright_calc::detail {
class LargeStackRunner;
}

namespace cellwright_calc::recalc {

class OneOff {
 public:
  OneOff();
  ~OneOff();
  OneOff(const OneOff&) = delete;
  OneOff& operator=(const OneOff&) = delete;

  // The value of the formula text (a leading "=" is dropped) at the cell; nothing is written.
  cellwright_core::value::Value evaluate(const cellwright_model::workbook::Workbook& workbook,
                                         std::size_t sheet, std::uint32_t row, std::uint32_t col,
                                         std::string_view text);

 private:
  std::unique_ptr<detail::LargeStackRunner> runner_;
};

}  // namespace cellwright_calc::recalc
