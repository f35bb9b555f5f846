#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cellwright_core/cell_ref.h"

namespace cellwright_core::addr {

// A rectangular range, both corners included. Ranges from parse() are
// normalised (start.row <= end.row, start.col <= end.col).
struct RangeRef {
  CellRef start;
  CellRef end;

  constexpr RangeRef() = default;
  constexpr RangeRef(CellRef s, CellRef e) : start(s), end(e) {}
  static constexpr RangeRef single(CellRef c) { return RangeRef(c, c); }

  bool is_whole_rows() const { return start.col == 0 && end.col == kMaxCol; }
  bool is_whole_cols() const { return start.row == 0 && end.row == kMaxRow; }

  // "A1:C5", "B3", "A:C", "1:5"; the whole sheet is "A1:XFD1048576".
  std::string a1() const;
  // Trims Unicode white space, then reads a cell, a cell range, a column
  // range (A:C, $A:$C) or a row range (1:5); the result is normalised.
  static std::optional<RangeRef> parse(std::string_view text);

  // The overlap of two ranges; nothing when they share no row and column.
  std::optional<RangeRef> intersection(const RangeRef& other) const;
  // Both corners of `other` inside this range.
  bool contains_range(const RangeRef& other) const;
  // Rows times columns, which cannot overflow in 64 bits.
  std::uint64_t cell_count() const {
    return (std::uint64_t{end.row} - start.row + 1) * (std::uint64_t{end.col} - start.col + 1);
  }
  bool contains(CellRef c) const {
    return c.row >= start.row && c.row <= end.row && c.col >= start.col && c.col <= end.col;
  }

  friend constexpr bool operator==(const RangeRef&, const RangeRef&) = default;
  friend constexpr auto operator<=>(const RangeRef&, const RangeRef&) = default;
};

}  // namespace cellwright_core::addr
