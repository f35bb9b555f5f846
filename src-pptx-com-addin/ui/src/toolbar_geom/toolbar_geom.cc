/*
 * Reads and formats "#RRGGBB" colours and builds the standard palette of 56. The palette is 7 rows
 * of 8: greys, base colours, two rows of lighter tints and three of darker shades, where the
 * computed rows keep the column order of the base colours.
 */
#include "plv_pptx_ui/toolbar_geom.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "plv_base/ascii.h"

namespace plv_pptx_ui::toolbar_geom {
namespace {

std::string hex_text(const std::array<std::uint8_t, 3>& c) {
  char out[8];
  std::snprintf(out, sizeof out, "#%02X%02X%02X", c[0], c[1], c[2]);
  return out;
}

}  // namespace

std::optional<std::array<std::uint8_t, 3>> rgb(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::array<std::uint8_t, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    const char* at = text.data() + 1 + 2 * i;
    // Both digits are checked first, so from_chars reads exactly two and its result needs no test.
    if (!plv_base::ascii::is_hex_digit(at[0]) || !plv_base::ascii::is_hex_digit(at[1]))
      return std::nullopt;
    std::from_chars(at, at + 2, out[i], 16);
  }
  return out;
}

std::vector<std::string> standard_palette() {
  static const char* const kGreys[] = {"#000000", "#242424", "#484848", "#6D6D6D",
                                       "#919191", "#B6B6B6", "#DADADA", "#FFFFFF"};
  static const char* const kBase[] = {"#8B0000", "#FF4500", "#FFD700", "#ADFF2F",
                                      "#1E90FF", "#0000FF", "#8B00FF", "#FF00FF"};
  std::vector<std::string> out(std::begin(kGreys), std::end(kGreys));
  out.insert(out.end(), std::begin(kBase), std::end(kBase));
  auto row = [&](auto channel) {
    for (const char* base : kBase) {
      const auto c = rgb(base).value_or(std::array<std::uint8_t, 3>{});
      std::array<std::uint8_t, 3> made{};
      for (std::size_t i = 0; i < 3; ++i)
        made[i] = static_cast<std::uint8_t>(std::floor(channel(c[i]) + 0.5));
      out.push_back(hex_text(made));
    }
  };
  // Tints move a channel towards 255, shades towards 0. For 139, a tint of 0.7 gives 81.2 + 139 =
  // 220.2, so 220; a shade of 0.5 gives 69.5, rounded to 70.
  for (double x : {0.7, 0.35}) row([x](double c) { return x * (255 - c) + c; });
  for (double x : {0.15, 0.3, 0.5}) row([x](double c) { return (1 - x) * c; });
  return out;
}

}  // namespace plv_pptx_ui::toolbar_geom
