#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace cellwright_core::value {

// One of the eleven spreadsheet error codes. A one-byte value type; the codes
// are ordinary cell values, never failures of the program.
//
//   CellError e = CellError::Div0;
//   switch (e.code()) { case CellError::Code::Div0: ... }
class CellError {
 public:
  // The code order is fixed (it is the byte stored in the value).
  enum class Code : std::uint8_t {
    Null = 0,
    Div0 = 1,
    Value = 2,
    Ref = 3,
    Name = 4,
    Num = 5,
    NA = 6,
    GettingData = 7,
    Spill = 8,
    Calc = 9,
    Circ = 10,
  };
  static constexpr int kCount = 11;

  static const CellError Null;
  static const CellError Div0;
  static const CellError Value;
  static const CellError Ref;
  static const CellError Name;
  static const CellError Num;
  static const CellError NA;
  static const CellError GettingData;
  static const CellError Spill;
  static const CellError Calc;
  static const CellError Circ;

  constexpr CellError() = default;  // #NULL!
  constexpr explicit CellError(Code c) : code_(c) {}

  constexpr Code code() const { return code_; }
  constexpr std::uint8_t byte() const { return static_cast<std::uint8_t>(code_); }

  // What a cell shows and a formula may contain: "#DIV/0!", "#N/A", ...
  std::string_view as_str() const;
  // The name used in JSON: "Div0", "NA", ...
  std::string_view variant_name() const;
  // The number used when two errors are compared (1..9, 14, 15).
  int order_number() const;

  // The code whose literal equals `text` once ASCII lower-case letters are
  // upper-cased; the whole text must match (no trimming, no prefix match).
  static std::optional<CellError> parse(std::string_view text);
  // The code whose JSON variant name is exactly `name`.
  static std::optional<CellError> from_variant_name(std::string_view name);
  // The code of byte `b` (0..10); nothing for any other byte.
  static std::optional<CellError> from_byte(std::uint8_t b);

  friend constexpr bool operator==(CellError a, CellError b) = default;

 private:
  Code code_ = Code::Null;
};

inline constexpr CellError CellError::Null{CellError::Code::Null};
inline constexpr CellError CellError::Div0{CellError::Code::Div0};
inline constexpr CellError CellError::Value{CellError::Code::Value};
inline constexpr CellError CellError::Ref{CellError::Code::Ref};
inline constexpr CellError CellError::Name{CellError::Code::Name};
inline constexpr CellError CellError::Num{CellError::Code::Num};
inline constexpr CellError CellError::NA{CellError::Code::NA};
inline constexpr CellError CellError::GettingData{CellError::Code::GettingData};
inline constexpr CellError CellError::Spill{CellError::Code::Spill};
inline constexpr CellError CellError::Calc{CellError::Code::Calc};
inline constexpr CellError CellError::Circ{CellError::Code::Circ};

}  // namespace cellwright_core::value
