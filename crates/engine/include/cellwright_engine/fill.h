#pragma once
// The fill engine's pure parts: the patterns a fill continues, the helpers they share with the
// Series dialog and flash fill (numbers inside texts, full case mapping, month steps, the
// rounding to 15 significant digits) and the small programs flash fill learns from an example.
// The entry points that write into a transaction's workbook live with the commands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "cellwright_core/cell_ref.h"
#include "cellwright_core/date_system.h"
#include "cellwright_core/value.h"
#include "cellwright_model/cell.h"

namespace cellwright_engine::fill {

using cellwright_core::addr::CellRef;
using cellwright_core::date::DateSystem;
using cellwright_core::value::Value;

// What a fill does with its source, by the words of the AutoFill command.
enum class Mode : std::uint8_t { Series = 0, Alternate = 1, Copy = 2, Formats = 3, Values = 4 };

// One source position and the cell stored there (null when none).
struct SourceItem {
  CellRef pos;
  const cellwright_model::cell::Cell* cell = nullptr;
};

// What one source line continues with; its absence means the line is copied cyclically.
struct Pattern {
  struct Linear {
    double last = 0, first = 0, step = 0;
  };
  struct Months {
    double last = 0, first = 0;
    std::int64_t months = 0;
  };
  struct List {
    std::vector<std::string> entries;
    std::int64_t last = 0, first = 0, step = 0;
    bool upper = false, lower = false;
  };
  struct Numbered {
    std::string prefix, suffix;
    std::int64_t last = 0, first = 0, step = 0;
    std::uint32_t width = 1;
  };
  std::variant<Linear, Months, List, Numbered> kind;

  static std::optional<Pattern> detect(const std::vector<SourceItem>& items,
                                       const std::vector<std::vector<std::string>>& custom_lists,
                                       DateSystem system, std::string_view format_code);

  // The value `n` steps on (direction +1 forward, -1 backward); `copied` is the value of the
  // copied source cell, kept where the pattern cannot give one.
  Value value_at(std::int64_t n, int direction, const Value& copied, DateSystem system) const;
};

// A text split around its last run of ASCII digits.
struct SplitNum {
  std::string prefix, suffix;
  std::int64_t number = 0;
  std::uint32_t width = 1;
};
std::optional<SplitNum> split_num(std::string_view text);

// Case modes: 0 unchanged, 1 upper, 2 lower, 3 first character upper and the rest lower (full
// Unicode mappings; ill-formed UTF-8 is read as U+FFFD).
std::string apply_case(std::string_view text, std::uint8_t mode);

// The serial moved by whole months, the day clamped to the new month's length; the time of day
// is dropped. Nothing when a conversion fails or the month count overflows.
std::optional<double> add_months_clamped(DateSystem system, double serial, std::int64_t months);

// Rounds to 15 significant digits, halves away from zero; zero and non-finite values pass.
double round15(double v);

// Flash fill's tokens: maximal runs of Unicode letters, digits and the apostrophe.
std::vector<std::string> tokens(std::string_view text);

struct Piece {
  enum class Kind : std::uint8_t { Literal, Token, Initial };
  Kind kind = Kind::Literal;
  std::string text;        // Literal
  std::int32_t index = 0;  // Token, Initial: from the start, or from the end when negative
  std::uint8_t case_mode = 0;
  friend bool operator==(const Piece&, const Piece&) = default;
};

struct Program {
  std::vector<Piece> pieces;
  // The output for one input, or nothing when a token index does not exist there.
  std::optional<std::string> apply(std::string_view input) const;
};

// Learns a program from the first example (input, output) that gives every example's output;
// nothing when neither the from-the-start nor the from-the-end reading fits.
std::optional<Program> learn(const std::vector<std::pair<std::string, std::string>>& examples);

}  // namespace cellwright_engine::fill
