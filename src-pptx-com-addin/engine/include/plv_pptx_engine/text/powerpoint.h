// Line breaking as the presentation program does it, for texts that end up in
// its own text boxes. Works in points and knows nothing of fonts: the caller
// supplies the test of whether a piece fits on one line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_pptx_engine/text/measure.h"

namespace plv_pptx_engine::text::powerpoint {

// The paragraph cut after each break opportunity (a space not followed by
// another space or a no-break space; a hyphen inside a word or before a
// digit). The pieces concatenate back to the paragraph; an empty paragraph
// gives one empty piece.
std::vector<std::string_view> segments(std::string_view paragraph);

// Whether a piece fits on one line, or why it could not be measured.
using FitResult = std::variant<bool, Unmeasurable>;
using Fits = std::function<FitResult(std::string_view)>;

using LinesResult = std::variant<std::vector<std::string>, Unmeasurable>;

// The text wrapped into lines: every line feed starts a paragraph, segments are
// added while the line (without trailing white space) fits, and a piece that
// does not fit on a line of its own is broken between characters. The first
// error of `fits` ends the wrapping and is returned.
LinesResult wrap_lines(std::string_view text, const Fits& fits);

// The box of lines with the given one-line widths at `size` points: widest
// line (NaN ignored, at least 0) x 1.009765625, height size x lines x 1.2 x
// 1.009765625, at least one line.
TextBox text_box(const std::vector<double>& line_widths, double size);

}  // namespace plv_pptx_engine::text::powerpoint
