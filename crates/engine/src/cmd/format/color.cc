// Colour parameters (hex texts, the automatic words, theme colours with a tint) and the font
// and fill colour commands.
#include <algorithm>
#include <cmath>

#include "cmd/format/format.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::format {

using cellwright_model::style::PatternType;

// Reads a colour parameter and applies it as a font or fill colour. color_param accepts a theme
// object or a text and returns nullopt for a missing value or another kind of JSON, which both
// commands report as an error before restyle is called. The colour is then captured by value in
// the change that restyle runs.
std::optional<Color> color_param(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_object()) {
    auto theme = value->find("theme");
    if (theme == value->end()) return std::nullopt;
    std::uint64_t index = 0;
    // Negative and fractional indexes are refused, while one that is too large is lowered to 11
    // further down.
    if (theme->is_number_unsigned()) {
      index = theme->get<std::uint64_t>();
    } else if (theme->is_number_integer() && theme->get<std::int64_t>() >= 0) {
      index = static_cast<std::uint64_t>(theme->get<std::int64_t>());
    } else {
      return std::nullopt;
    }
    double tint = 0;
    auto t = value->find("tint");
    if (t != value->end() && t->is_number()) tint = t->get<double>();
    // Comparisons with NaN are false, so std::clamp would let it through, and converting it to an
    // integer is undefined.
    if (std::isnan(tint)) tint = 0;
    tint = std::clamp(tint, -1.0, 1.0);
    // Truncates towards zero: 0.0625 becomes 62 and -0.0625 becomes -62.
    const auto thousandths = static_cast<std::int16_t>(std::trunc(tint * 1000));
    // The limit is applied before narrowing to eight bits; otherwise 256 would wrap round to 0.
    return Color::theme(static_cast<std::uint8_t>(std::min<std::uint64_t>(index, 11)),
                        thousandths);
  }
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    if (plv_base::ascii::iequal(text, "auto") || plv_base::ascii::iequal(text, "automatic") ||
        plv_base::ascii::iequal(text, "none"))
      return Color::automatic();
    return Color::from_hex(text);
  }
  return std::nullopt;
}

namespace {

}  // namespace

Result font_color(Session& session, const Json& params) {
  const auto c = color_param(member(params, "color"));
  if (!c) return bad("home.fontColor", std::string_view("missing or invalid `color`"));
  const Color color = *c;
  return restyle(session, params, [color](Style& s) { s.font.color = color; });
}

Result fill_color(Session& session, const Json& params) {
  const auto c = color_param(member(params, "color"));
  if (!c) return bad("home.fillColor", std::string_view("missing or invalid `color`"));
  const Color color = *c;
  return restyle(session, params, [color](Style& s) {
    // The automatic colour means no fill here, so "none" clears the cell's pattern.
    s.fill.pattern = color.is_auto() ? PatternType::None : PatternType::Solid;
    s.fill.fg = color;
    s.fill.bg = Color::automatic();
    // A gradient the cell already had would otherwise stay in the style beside the new pattern.
    s.fill.gradient.reset();
  });
}

}  // namespace cellwright_engine::cmd::format
