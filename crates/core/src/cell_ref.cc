/*
 * Converts between zero-based row and column numbers and A1 text. The parsing path runs from
 * CellRef::parse through parse_a1_prefix, which scans the reference and leaves the unread tail in
 * rest, to letters_to_col for the column. CellRef::parse then accepts only an empty tail.
 */
#include "cellwright_core/cell_ref.h"

#include <algorithm>
#include "plv_base/ascii.h"

namespace cellwright_core::addr {

std::string col_to_letters(std::uint32_t col) {
  // Bijective base 26: A..Z are the digits 1..26.
  char buf[8];
  std::size_t n = 0;
  // Widened first, so that adding one to the largest 32-bit column cannot wrap to zero.
  std::uint64_t v = std::uint64_t{col} + 1;
  while (v > 0) {
    // Digits come out lowest first, hence the reversal below. Column 27: v = 28 gives 'B', then v
    // = 1 gives 'A', which reverses to "AB".
    const std::uint64_t rem = (v - 1) % 26;
    buf[n++] = static_cast<char>('A' + rem);
    v = (v - 1) / 26;
  }
  std::string out(buf, n);
  std::reverse(out.begin(), out.end());
  return out;
}

std::optional<std::uint32_t> letters_to_col(std::string_view text) {
  // Three letters reach at most 18278, so the sum below cannot overflow.
  if (text.empty() || text.size() > 3) return std::nullopt;
  std::uint32_t number = 0;  // 1-based column number
  for (char c : text) {
    if (!plv_base::ascii::is_alpha(c)) return std::nullopt;
    number = number * 26 + static_cast<std::uint32_t>(plv_base::ascii::upper(c) - 'A' + 1);
  }
  if (number > kColCount) return std::nullopt;
  return number - 1;
}

std::optional<A1Prefix> parse_a1_prefix(std::string_view text) {
  A1Prefix out;
  std::size_t pos = 0;
  if (pos < text.size() && text[pos] == '$') {
    out.col_absolute = true;
    ++pos;
  }
  const std::size_t letters_start = pos;
  while (pos < text.size() && plv_base::ascii::is_alpha(text[pos])) ++pos;
  const std::size_t letters = pos - letters_start;
  if (letters < 1 || letters > 3 || pos == text.size()) return std::nullopt;
  const auto col = letters_to_col(text.substr(letters_start, letters));
  if (!col) return std::nullopt;
  if (text[pos] == '$') {
    out.row_absolute = true;
    ++pos;
  }
  const std::size_t digits_start = pos;
  std::uint32_t number = 0;
  while (pos < text.size() && plv_base::ascii::is_digit(text[pos])) {
    // Leading zeros count towards the seven digits, and seven digits always fit in 32 bits.
    if (pos - digits_start >= 7) return std::nullopt;  // an eighth digit
    number = number * 10 + static_cast<std::uint32_t>(text[pos] - '0');
    ++pos;
  }
  if (pos == digits_start || number < 1 || number > kRowCount) return std::nullopt;
  out.col = *col;
  out.row = number - 1;
  out.rest = text.substr(pos);
  return out;
}

std::string CellRef::a1() const {
  return col_to_letters(col) + std::to_string(std::uint64_t{row} + 1);
}

std::optional<CellRef> CellRef::parse(std::string_view text) {
  const auto p = parse_a1_prefix(text);
  if (!p || !p->rest.empty()) return std::nullopt;
  return CellRef(p->row, p->col);
}

}  // namespace cellwright_core::addr
