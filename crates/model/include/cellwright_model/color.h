#pragma once
// Cell colours: automatic, plain RGB, or a theme colour with a lightness tint.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cellwright_model::style {

struct Theme;

// The 64 colours of the legacy indexed palette, 0xRRGGBB, as a workbook without a palette of its
// own has them.
const std::vector<std::uint32_t>& default_palette();
// The colour of a number format's [ColorN], N in 1..56, 0xRRGGBB: the palette's entry N + 7, since
// its first eight entries repeat the named colours (black past the end).
std::uint32_t format_color_rgb(unsigned n);

// Three bytes, red first.
struct Rgb8 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

class Color {
 public:
  enum class Kind : std::uint8_t { Auto, Rgb, Theme };

  // The automatic colour: the renderer picks its default for the place.
  constexpr Color() = default;
  static constexpr Color automatic() { return Color(); }
  // `value` is 0xRRGGBB; bits above the low 24 are dropped.
  static constexpr Color rgb(std::uint32_t value) {
    Color c;
    c.kind_ = Kind::Rgb;
    c.rgb_ = value & 0xFFFFFFu;
    return c;
  }
  // `tint` in thousandths, -1000..1000 meaning -1.0..1.0.
  static constexpr Color theme(std::uint8_t index, std::int16_t tint = 0) {
    Color c;
    c.kind_ = Kind::Theme;
    c.index_ = index;
    c.tint_ = tint;
    return c;
  }

  constexpr Kind kind() const { return kind_; }
  constexpr bool is_auto() const { return kind_ == Kind::Auto; }
  // Payload accessors; meaningful only for the matching kind.
  constexpr std::uint32_t rgb_value() const { return rgb_; }
  constexpr std::uint8_t theme_index() const { return index_; }
  constexpr std::int16_t theme_tint() const { return tint_; }

  // None for Auto; theme colours resolve through `theme` (black past index 11) and their tint.
  std::optional<Rgb8> resolve(const Theme& theme) const;
  // "#RRGGBB" in upper case, none for Auto.
  std::optional<std::string> hex(const Theme& theme) const;
  // An Rgb colour from "RRGGBB" or "AARRGGBB" (alpha ignored), trimmed, leading "#"s dropped.
  static std::optional<Color> from_hex(std::string_view text);

  // Only the payload of the colour's own kind takes part.
  friend constexpr bool operator==(const Color& a, const Color& b) {
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
      case Kind::Auto:
        return true;
      case Kind::Rgb:
        return a.rgb_ == b.rgb_;
      case Kind::Theme:
        return a.index_ == b.index_ && a.tint_ == b.tint_;
    }
    return false;
  }

  std::size_t hash() const;

 private:
  Kind kind_ = Kind::Auto;
  std::uint8_t index_ = 0;
  std::int16_t tint_ = 0;
  std::uint32_t rgb_ = 0;
};

// The colour a cell's text is drawn in: its own colour, or for automatic text the theme's dark-1
// colour, which is what a file's `theme="1"` font colour reads in as.
Rgb8 text_color(const Color& color, const Theme& theme);

// HSL lightness tint as spreadsheet files define it; `tint` in -1..1.
Rgb8 apply_tint(Rgb8 rgb, double tint);

}  // namespace cellwright_model::style
