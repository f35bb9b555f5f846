#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "cellwright_numfmt/section.h"

namespace cellwright_numfmt {

using parse::SectionColour;

// What a cell shows through a number format, with the facts a painter needs.
struct Formatted {
  std::string text;                     // the rendered text, without the fill
  std::optional<char32_t> fill;         // the first "*c" of the section used
  std::size_t fill_at = 0;              // byte offset in `text` where `fill` repeats
  std::optional<SectionColour> colour;  // colour of the section used
  bool numeric = false;  // rendered as a number (General fallback and "########" included)

  friend bool operator==(const Formatted&, const Formatted&) = default;
};

// The result of NumberFormat::format_number.
struct NumberResult {
  Formatted formatted;
  // True exactly when the text is "########" because a date-time section
  // could not show the value.
  bool overflow = false;
};

}  // namespace cellwright_numfmt
