#pragma once
// What the user has selected on a sheet, and the two sheet searches behind Ctrl+Shift+8
// and Ctrl+arrow.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/range_ref.h"

namespace cellwright_model::sheet {
class Sheet;
}

namespace cellwright_engine::selection {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;

class Selection {
 public:
  Selection() : ranges{RangeRef()} {}  // A1

  std::vector<RangeRef> ranges;  // in the order added; the last is the current range
  CellRef active;
  CellRef anchor;

  static Selection at(std::uint32_t row, std::uint32_t col);
  static Selection range(const RangeRef& range);

  RangeRef current() const;
  RangeRef bounds() const;
  CellRef moving_end() const;
  void extend_to(std::uint32_t row, std::uint32_t col);
  void cycle(bool forward, bool by_row);
  void expand_merges(const cellwright_model::sheet::Sheet& sheet);
  std::string a1() const;

  friend bool operator==(const Selection&, const Selection&) = default;
};

RangeRef current_region(const cellwright_model::sheet::Sheet& sheet, std::uint32_t row,
                        std::uint32_t col);
CellRef jump(const cellwright_model::sheet::Sheet& sheet, std::uint32_t row, std::uint32_t col,
             std::int64_t row_step, std::int64_t col_step);

}  // namespace cellwright_engine::selection
