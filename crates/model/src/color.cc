/*
 * Turns a stored colour, which is automatic, plain RGB or a theme entry with a tint, into concrete
 * bytes, and converts colours to and from hex text. Both hex() and text_color() go through
 * resolve(), which sends theme colours on through unpack() and apply_tint(). The tint changes
 * lightness in HSL, and hue_to_value() and to_byte() lead back to RGB.
 */
#include "cellwright_model/color.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "cellwright_model/theme.h"
#include "plv_base/ascii.h"

namespace cellwright_model::style {
namespace {

Rgb8 unpack(std::uint32_t v) {
  return Rgb8{static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
              static_cast<std::uint8_t>(v & 0xFF)};
}

// The negated test also catches NaN, which fails v > 0 and so becomes 0 instead of reaching the
// cast. Halves go up: 0.5 gives 127.5 and then 128.
std::uint8_t to_byte(double unit) {
  double v = std::round(unit * 255.0);  // halves away from zero
  if (!(v > 0.0)) return 0;
  if (v > 255.0) return 255;
  return static_cast<std::uint8_t>(v);
}

// h is a fraction of a full turn. One wrap is enough because apply_tint() passes a hue at most a
// third of a turn outside 0 to 1. The value climbs from p to q over the first sixth, holds q until
// the half, and is back at p by two thirds.
double hue_to_value(double p, double q, double h) {
  if (h < 0.0) h += 1.0;
  if (h > 1.0) h -= 1.0;
  if (h < 1.0 / 6.0) return p + (q - p) * 6.0 * h;
  if (h < 0.5) return q;
  if (h < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - h) * 6.0;
  return p;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const std::vector<std::uint32_t>& default_palette() {
  static const std::vector<std::uint32_t> kPalette = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
  };
  return kPalette;
}

// n counts from 1 and skips the first eight entries, which repeat in the next eight: 1 reads entry
// 8 and 56 reads entry 63. Both 0 and 57 give black.
std::uint32_t format_color_rgb(unsigned n) {
  const auto& palette = default_palette();
  return n >= 1 && n + 7 < palette.size() ? palette[n + 7] : 0;
}

Rgb8 apply_tint(Rgb8 rgb, double t) {
  if (t == 0.0 || std::isnan(t)) return rgb;
  const double r = rgb.r / 255.0, g = rgb.g / 255.0, b = rgb.b / 255.0;
  const double mx = std::max({r, g, b});
  const double mn = std::min({r, g, b});
  const double l = (mx + mn) / 2.0;
  double s = 0.0;
  // Equal channels skip this, which also avoids 0 / 0 for black and white.
  if (mx != mn) s = l > 0.5 ? (mx - mn) / (2.0 - mx - mn) : (mx - mn) / (mx + mn);
  // A negative tint scales lightness towards 0, a positive one closes part of the gap to 1. FF0000
  // at -0.5 goes from lightness 0.5 to 0.25 and ends as 800000.
  double l2 = t < 0.0 ? l * (1.0 + t) : l + (1.0 - l) * t;
  l2 = std::clamp(l2, 0.0, 1.0);
  if (s == 0.0) {
    const std::uint8_t v = to_byte(l2);
    return Rgb8{v, v, v};
  }
  const double d = mx - mn;
  double h;
  if (mx == r) {
    h = (g - b) / d + (g < b ? 6.0 : 0.0);
  } else if (mx == g) {
    h = (b - r) / d + 2.0;
  } else {
    h = (r - g) / d + 4.0;
  }
  h /= 6.0;
  const double q = l2 < 0.5 ? l2 * (1.0 + s) : l2 + s - l2 * s;
  const double p = 2.0 * l2 - q;
  return Rgb8{to_byte(hue_to_value(p, q, h + 1.0 / 3.0)), to_byte(hue_to_value(p, q, h)),
              to_byte(hue_to_value(p, q, h - 1.0 / 3.0))};
}

std::optional<Rgb8> Color::resolve(const Theme& theme) const {
  switch (kind_) {
    case Kind::Auto:
      return std::nullopt;
    case Kind::Rgb:
      return unpack(rgb_);
    case Kind::Theme: {
      // An index past the theme's entries falls back to black, which is still tinted. tint_ is in
      // thousandths, so 400 means 0.4.
      const std::uint32_t base = index_ < theme.colors.size() ? theme.colors[index_] : 0;
      return apply_tint(unpack(base), tint_ / 1000.0);
    }
  }
  return std::nullopt;
}

Rgb8 text_color(const Color& color, const Theme& theme) {
  if (const auto c = color.resolve(theme)) return *c;
  return unpack(theme.colors[1]);
}

std::optional<std::string> Color::hex(const Theme& theme) const {
  const auto c = resolve(theme);
  if (!c) return std::nullopt;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (std::uint8_t v : {c->r, c->g, c->b}) {
    out.push_back(kDigits[v >> 4]);
    out.push_back(kDigits[v & 15]);
  }
  return out;
}

std::optional<Color> Color::from_hex(std::string_view t) {
  t = plv_base::ascii::trim_c_space(t);
  while (!t.empty() && t.front() == '#') t.remove_prefix(1);
  if (t.size() == 8) {
    // Eight digits lose their first two, so FF336699 reads as 336699.
    t.remove_prefix(2);
  } else if (t.size() != 6) {
    return std::nullopt;
  }
  std::uint32_t v = 0;
  for (char c : t) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<std::uint32_t>(d);
  }
  return Color::rgb(v);
}

std::size_t Color::hash() const {
  std::uint64_t bits = static_cast<std::uint64_t>(kind_) << 56;
  switch (kind_) {
    case Kind::Auto:
      break;
    case Kind::Rgb:
      bits |= rgb_;
      break;
    case Kind::Theme:
      // The cast to 16 bits keeps a negative tint from spreading ones over the index and the kind:
      // -500 becomes FE0C.
      bits |= (static_cast<std::uint64_t>(index_) << 16) | static_cast<std::uint16_t>(tint_);
      break;
  }
  return std::hash<std::uint64_t>()(bits);
}

}  // namespace cellwright_model::style
