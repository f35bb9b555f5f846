// The toolbar's standard swatch colours and the colour texts they are
// written in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plv_pptx_ui::toolbar_geom {

// Seven rows of eight "#RRGGBB": greys, the base colours, two tints toward
// white and three shades toward black.
std::vector<std::string> standard_palette();

// "#" and six hexadecimal digits as red, green and blue; none otherwise.
std::optional<std::array<std::uint8_t, 3>> rgb(std::string_view text);

}  // namespace plv_pptx_ui::toolbar_geom
