/*
 * Maps error codes to and from literals, variant names and bytes through one constant table whose
 * index is the code itself. The accessors index it with byte(); the searches walk it and cast the
 * matching index back to a code. Table order must therefore follow the numbering of Code.
 */
#include "cellwright_core/cell_error.h"

#include <array>
#include "plv_base/ascii.h"

namespace cellwright_core::value {

namespace {

struct ErrorInfo {
  std::string_view literal;
  std::string_view variant;
  int order;
};

// Indexed by code. The order numbers follow the error-type numbering of
// spreadsheets; the two codes that numbering lacks take 14 and 15.
constexpr std::array<ErrorInfo, CellError::kCount> kErrors{{
    {"#NULL!", "Null", 1},
    {"#DIV/0!", "Div0", 2},
    {"#VALUE!", "Value", 3},
    {"#REF!", "Ref", 4},
    {"#NAME?", "Name", 5},
    {"#NUM!", "Num", 6},
    {"#N/A", "NA", 7},
    {"#GETTING_DATA", "GettingData", 8},
    {"#SPILL!", "Spill", 9},
    {"#CALC!", "Calc", 14},
    {"#CIRC!", "Circ", 15},
}};

}  // namespace

std::string_view CellError::as_str() const { return kErrors[byte()].literal; }
std::string_view CellError::variant_name() const { return kErrors[byte()].variant; }
int CellError::order_number() const { return kErrors[byte()].order; }

// Only the input is upper-cased, so the table's literals must stay in capitals: "#div/0!" matches
// entry 1. Nothing is trimmed, so a surrounding space fails the length test.
std::optional<CellError> CellError::parse(std::string_view text) {
  for (std::size_t i = 0; i < kErrors.size(); ++i) {
    const std::string_view lit = kErrors[i].literal;
    if (lit.size() != text.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < lit.size() && same; ++k) {
      same = plv_base::ascii::upper(text[k]) == lit[k];
    }
    if (same) return CellError(static_cast<Code>(i));
  }
  return std::nullopt;
}

// Unlike parse, this match is case-sensitive: "div0" finds nothing.
std::optional<CellError> CellError::from_variant_name(std::string_view name) {
  for (std::size_t i = 0; i < kErrors.size(); ++i) {
    if (kErrors[i].variant == name) return CellError(static_cast<Code>(i));
  }
  return std::nullopt;
}

std::optional<CellError> CellError::from_byte(std::uint8_t b) {
  // Bounds the byte before the cast, since the accessors index the table without a check of their
  // own.
  if (b >= kCount) return std::nullopt;
  return CellError(static_cast<Code>(b));
}

}  // namespace cellwright_core::value
