#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_numfmt/section.h"

namespace cellwright_numfmt::render {

// What a section renderer returns. Renderers take the magnitude of a number;
// the sign is the caller's.
struct Out {
  std::string text;
  std::optional<char32_t> fill;
  std::size_t fill_at = 0;      // byte offset in text; meaningful with a fill
  bool rounds_to_zero = false;  // every digit produced was "0": no minus sign

  // Inserts s at the front, moving the fill position with it.
  void prepend(std::string_view s);
};

// A number section (fractions included), x >= 0.
Out render_number(const parse::Section& section, double x);
// A text section: `s` for every "@".
Out render_text(const parse::Section& section, std::string_view s);
// A General section: the General text of x fitted to `width` characters.
Out render_general(const parse::Section& section, std::uint32_t width, double x);
// A date-time section, x a date serial; nothing when the section cannot show
// x (the caller shows "########").
std::optional<Out> render_date(const parse::Section& section, bool date_system_1904, double x);

// Places `digits` into integer placeholders ('0', '#' or '?', left to right):
// the rightmost placeholders take one digit each from the right, the leftmost
// takes all that remain; unfilled '0' shows "0", '?' a space, '#' nothing.
// With `grouping`, "," goes after every position whose count of positions to
// its right is a positive multiple of 3 (two spaces for an unfilled '?').
// Returns one text per placeholder.
std::vector<std::string> fill_int(const std::vector<char>& placeholders, std::string_view digits,
                                  bool grouping);

// Blanks tokens[from, to): with `spaces` a Lit or Denom shows one space per
// character and a Digit or Slash one space; without, they show nothing.
// `shown` holds one optional replacement text per token.
void blank_range(const std::vector<parse::Tok>& tokens,
                 std::vector<std::optional<std::string>>& shown, std::size_t from, std::size_t to,
                 bool spaces);

}  // namespace cellwright_numfmt::render
