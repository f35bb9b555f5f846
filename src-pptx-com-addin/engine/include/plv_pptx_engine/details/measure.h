// The measuring rules every label of the detail pass shares: how wide and how
// tall a text is, where its box top lies above its vertical centre, and the
// key text under which a number finds its overrides. Lengths are engine px.
#pragma once

#include <string>
#include <string_view>

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::details {

// Width of one line: the recorded size when the recorded text sizes hold this
// text, family and size; else the live measurer's width when it answers; else
// the built-in estimate.
double text_width(const bar::Inputs& inputs, std::string_view text, std::string_view family,
                  double size);

// Height of one line: the recorded label box at that size when there is one,
// else the family's ascent and descent at `size`, each rounded half up.
double text_height(const bar::Inputs& inputs, std::string_view text, std::string_view family,
                   double size);

// Share of the font size above the baseline used to turn a vertical centre
// into a box top: 0.969 for "Inter" (ASCII case ignored), else 0.905.
double ascent_ratio(std::string_view family);

// Key text of a number: "0" for either zero, else the shortest decimal text
// that reads back as the number, positional and without a trailing ".0".
std::string number_key(double value);

}  // namespace plv_pptx_engine::details
