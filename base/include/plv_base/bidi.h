// The order in which the pieces of a line of text stand on the screen, by
// the Unicode bidirectional rules: the helper measures a line in these
// pieces and the overlay draws it in them, so both set right-to-left words
// the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace plv_base::bidi {

// A piece of a line in one direction: its byte range in the line.
struct Run {
  std::size_t start, end;
  bool rtl;
};

// Right-to-left letters (Hebrew, Arabic, Syriac, Thaana, N'Ko and their
// presentation forms): a line without them needs no reordering.
[[nodiscard]] bool right_to_left_letter(std::uint32_t c);

// The line's pieces in visual order, from left to right; the paragraph's
// direction is taken from its first strong letter, as a text box of the
// presentation program takes it. A line without right-to-left letters, or
// one the algorithm cannot read, is one left-to-right piece.
[[nodiscard]] std::vector<Run> visual_runs(std::string_view text);

}  // namespace plv_base::bidi
