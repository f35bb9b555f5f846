#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cellwright_core::addr {

inline constexpr std::uint32_t kMaxRow = 1048575;  // last 0-based row
inline constexpr std::uint32_t kMaxCol = 16383;    // last 0-based column (XFD)
inline constexpr std::uint32_t kRowCount = 1048576;
inline constexpr std::uint32_t kColCount = 16384;

// Column letters of a 0-based column: 0 A, 25 Z, 26 AA, 16383 XFD.
std::string col_to_letters(std::uint32_t col);
// 0-based column of one to three ASCII letters in either case; nothing for
// anything else or a column past XFD.
std::optional<std::uint32_t> letters_to_col(std::string_view text);

// One A1 reference read at the start of a text.
struct A1Prefix {
  std::uint32_t col = 0;  // 0-based
  std::uint32_t row = 0;  // 0-based
  bool col_absolute = false;
  bool row_absolute = false;
  std::string_view rest;  // the text after the row digits (a view into the input)
};
std::optional<A1Prefix> parse_a1_prefix(std::string_view text);

// The address of one cell. Ordered and hashed row first.
struct CellRef {
  std::uint32_t row = 0;
  std::uint32_t col = 0;

  constexpr CellRef() = default;
  constexpr CellRef(std::uint32_t r, std::uint32_t c) : row(r), col(c) {}

  bool is_valid() const { return row <= kMaxRow && col <= kMaxCol; }
  // "B1" for row 0, column 1.
  std::string a1() const;
  // The whole text must be one A1 reference; "$" markers accepted and dropped;
  // no trimming.
  static std::optional<CellRef> parse(std::string_view text);

  friend constexpr bool operator==(const CellRef&, const CellRef&) = default;
  friend constexpr auto operator<=>(const CellRef&, const CellRef&) = default;
};

}  // namespace cellwright_core::addr

template <>
struct std::hash<cellwright_core::addr::CellRef> {
  std::size_t operator()(const cellwright_core::addr::CellRef& c) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{c.row} << 32) | c.col);
  }
};
