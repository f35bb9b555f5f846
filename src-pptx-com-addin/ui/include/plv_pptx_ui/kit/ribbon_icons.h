// SVG pictures drawn into pixel maps: the ribbon's own icons and the chart
// type icons of the insert menus.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plv_pptx_ui::kit {

// Premultiplied red, green, blue, alpha bytes, rows top first.
struct Pixmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// PNG bytes of a pixel map; none when it cannot be encoded.
std::optional<std::string> png(const Pixmap& pixmap);

namespace ribbon_icons {
// The SVG text drawn into a size × size pixel map, scaled by size over the
// SVG's declared height; none when the text does not parse.
std::optional<Pixmap> pixmap(std::string_view svg, std::uint32_t size);
}  // namespace ribbon_icons

namespace icons {
// The chart-type icon of a chart kind, or none.
std::optional<std::string> chart_icon_svg(std::string_view kind);
// The icon's width for a height, keeping its proportions.
std::uint32_t chart_icon_width(std::string_view kind, std::uint32_t height);
// The icon drawn `height` pixels high in one colour (red, green, blue, alpha).
std::optional<Pixmap> chart_icon(std::string_view kind, std::uint32_t height, std::uint8_t r, std::uint8_t g,
                                 std::uint8_t b, std::uint8_t a);
}  // namespace icons

}  // namespace plv_pptx_ui::kit
