// Colour texts of the chart document turned into the engine's "#RRGGBB" form
// and into scene paints, and dash texts turned into dash lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::paint {

// "#RRGGBB" of a CSS colour text the engine accepts (black, white, rgb(),
// rgba(), #rgb, #rrggbb); nothing otherwise.
std::optional<std::string> css_colour(std::string_view text);
// A paint of that colour, with its palette slot when it is one of the eight
// default series colours.
std::optional<plv_pptx_scene::Paint> paint(std::string_view text);
// The numbers of a dash text ("4,2", "4 2"): split at every "," and every
// space, each piece trimmed and read as a decimal number (hexadecimal forms
// are not numbers); pieces that do not read are skipped, and with
// `finite_only` so are pieces reading as infinite or NaN.
std::vector<double> dash_numbers(std::string_view text, bool finite_only);

// The dash_numbers of a dash text divided by `width`; nothing when there are
// none or the width is not above 0.
std::optional<std::vector<double>> dash_in_widths(std::optional<std::string_view> dash,
                                                  double width);

}  // namespace plv_pptx_engine::paint
