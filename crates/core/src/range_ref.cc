/*
 * Turns A1-style range text into a rectangle of two inclusive, zero-based corners and back, and
 * computes overlap and containment. Parsing trims the outer white space, then tries a lone cell, a
 * pair of cells, a pair of columns and a pair of rows in that order. It orders rows and columns
 * before building the result, and the printing and overlap code relies on start not exceeding end.
 */
#include "cellwright_core/range_ref.h"

#include <algorithm>
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace cellwright_core::addr {

namespace {

std::string_view drop_one_dollar(std::string_view s) {
  if (!s.empty() && s.front() == '$') s.remove_prefix(1);
  return s;
}

// A whole-row number: digits only (any count, leading zeros allowed), 1..1048576.
std::optional<std::uint32_t> row_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : s) {
    if (!plv_base::ascii::is_digit(c)) return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    // Testing after each digit keeps n small before the next multiplication, so digit strings of
    // any length cannot overflow.
    if (n > kRowCount) return std::nullopt;
  }
  if (n < 1) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

}  // namespace

std::optional<RangeRef> RangeRef::parse(std::string_view text) {
  const std::string_view t = plv_base::utf8::trim_white_space(text);
  const std::size_t colon = t.find(':');
  if (colon == std::string_view::npos) {
    const auto c = CellRef::parse(t);
    if (!c) return std::nullopt;
    return RangeRef::single(*c);
  }
  const std::string_view left = t.substr(0, colon);
  const std::string_view right = t.substr(colon + 1);

  const auto a = parse_a1_prefix(left);
  const auto b = parse_a1_prefix(right);
  // Leftover text on either side blocks this branch: "A1:B2:C3" leaves ":C3" on the right and ends
  // up rejected.
  if (a && b && a->rest.empty() && b->rest.empty()) {
    // Rows and columns are ordered separately, so "A5:C1" becomes A1:C5, although neither corner
    // was typed.
    return RangeRef(CellRef(std::min(a->row, b->row), std::min(a->col, b->col)),
                    CellRef(std::max(a->row, b->row), std::max(a->col, b->col)));
  }

  const std::string_view l = drop_one_dollar(left);
  const std::string_view r = drop_one_dollar(right);
  const auto ca = letters_to_col(l);
  const auto cb = letters_to_col(r);
  if (ca && cb) {
    return RangeRef(CellRef(0, std::min(*ca, *cb)), CellRef(kMaxRow, std::max(*ca, *cb)));
  }
  const auto ra = row_number(l);
  const auto rb = row_number(r);
  if (ra && rb) {
    // "5:1" gives rows 0 to 4. The subtraction cannot wrap because row_number never returns 0.
    return RangeRef(CellRef(std::min(*ra, *rb) - 1, 0), CellRef(std::max(*ra, *rb) - 1, kMaxCol));
  }
  return std::nullopt;
}

std::string RangeRef::a1() const {
  // A range spanning the full sheet sets both flags and is printed as a pair of cells.
  const bool rows = is_whole_rows();
  const bool cols = is_whole_cols();
  if (rows && !cols) {
    return std::to_string(std::uint64_t{start.row} + 1) + ":" +
           std::to_string(std::uint64_t{end.row} + 1);
  }
  if (cols && !rows) return col_to_letters(start.col) + ":" + col_to_letters(end.col);
  if (start == end) return start.a1();
  return start.a1() + ":" + end.a1();
}

std::optional<RangeRef> RangeRef::intersection(const RangeRef& other) const {
  const CellRef s(std::max(start.row, other.start.row), std::max(start.col, other.start.col));
  const CellRef e(std::min(end.row, other.end.row), std::min(end.col, other.end.col));
  if (s.row > e.row || s.col > e.col) return std::nullopt;
  return RangeRef(s, e);
}

bool RangeRef::contains_range(const RangeRef& other) const {
  return contains(other.start) && contains(other.end);
}

}  // namespace cellwright_core::addr
