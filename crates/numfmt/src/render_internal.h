#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cellwright_numfmt/render.h"

namespace cellwright_numfmt::render::detail {

// What each token of a number section shows: `before` is text placed just
// ahead of the token, `shown` replaces the token's own text when set.
struct Placement {
  std::vector<std::string> before;
  std::vector<std::optional<std::string>> shown;

  explicit Placement(std::size_t n) : before(n), shown(n) {}
};

// Joins the tokens of a number section: Lit its text, placeholders, point,
// exponent, bar and denominator what was placed into them, "%" for Percent,
// nothing for the rest; the first fill sets the fill position.
Out assemble(const parse::Section& section, const Placement& placement);

// The fraction form of a number section whose fraction bar was accepted;
// x is already scaled.
Out render_fraction(const parse::Section& section, double x);

// Records the first fill of a section at the current end of out.text.
void note_fill(Out& out, char32_t c);

}  // namespace cellwright_numfmt::render::detail
