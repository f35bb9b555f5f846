/*
 * Turns style enumerators into names and back, ranks border lines, shares the text of the general
 * number format and hashes whole styles. The conversions rely on name tables in enumerator order,
 * so a table position is the enumerator's value. Style::hash() folds in one field after another
 * through mix(), and equal styles must come out with equal hashes, or a lookup by hash would miss
 * them.
 */
#include "cellwright_model/style.h"

#include <array>
#include <bit>
#include <cstring>
#include <functional>

#include "style_names.h"

namespace cellwright_model::style {
namespace {

template <typename E, std::size_t N>
std::string_view name_in(const std::array<std::string_view, N>& names, E v) {
  const auto i = static_cast<std::size_t>(v);
  return i < N ? names[i] : std::string_view();
}

// Names match exactly, case included, and an unknown one gives none.
template <typename E, std::size_t N>
std::optional<E> parse_in(const std::array<std::string_view, N>& names, std::string_view s) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == s) return static_cast<E>(i);
  }
  return std::nullopt;
}

void mix(std::size_t& seed, std::size_t v) {
  seed ^= v + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

std::size_t hash_line(const BorderLine& l) {
  std::size_t h = static_cast<std::size_t>(l.style);
  mix(h, l.color.hash());
  return h;
}

// The pointer is made once and not destroyed, so it can still be used while other static objects
// are torn down at exit.
const std::shared_ptr<const std::string>& general_text() {
  static const auto* text = new std::shared_ptr<const std::string>(std::make_shared<const std::string>("General"));
  return *text;
}

}  // namespace

std::string_view name_of(HAlign v) { return name_in(kHAlign, v); }
std::string_view name_of(VAlign v) { return name_in(kVAlign, v); }
std::string_view name_of(Underline v) { return name_in(kUnderline, v); }
std::string_view name_of(VertAlign v) { return name_in(kVertAlign, v); }
std::string_view name_of(BorderStyle v) { return name_in(kBorderStyle, v); }
std::string_view name_of(PatternType v) { return name_in(kPattern, v); }
std::optional<HAlign> parse_h_align(std::string_view s) { return parse_in<HAlign>(kHAlign, s); }
std::optional<VAlign> parse_v_align(std::string_view s) { return parse_in<VAlign>(kVAlign, s); }
std::optional<Underline> parse_underline(std::string_view s) { return parse_in<Underline>(kUnderline, s); }
std::optional<VertAlign> parse_vert_align(std::string_view s) { return parse_in<VertAlign>(kVertAlign, s); }
namespace {
// The weight of each line style in the order of `BorderStyle`: None, Thin, Medium, Thick,
// Dashed, Dotted, Double, Hair, MediumDashed, DashDot, MediumDashDot, DashDotDot,
// MediumDashDotDot, SlantDashDot.
constexpr std::uint8_t kBorderWeight[] = {0, 6, 11, 13, 5, 2, 12, 1, 10, 4, 9, 3, 7, 8};

std::uint8_t weight_of(BorderStyle st) {
  const auto i = static_cast<std::size_t>(st);
  return i < std::size(kBorderWeight) ? kBorderWeight[i] : 0;
}
}  // namespace

// Picks the heavier line, so Thick (13) wins over Double (12); on equal weight the second is
// taken. The result refers to one of the arguments and must not outlive it.
const BorderLine& shared_edge(const BorderLine& first, const BorderLine& second) {
  return weight_of(first.style) > weight_of(second.style) ? first : second;
}

std::optional<BorderStyle> parse_border_style(std::string_view s) {
  return parse_in<BorderStyle>(kBorderStyle, s);
}
std::optional<PatternType> parse_pattern_type(std::string_view s) { return parse_in<PatternType>(kPattern, s); }

NumFmtCode::NumFmtCode() : text_(general_text()) {}
NumFmtCode::NumFmtCode(std::string text)
    : text_(text == "General" ? general_text() : std::make_shared<const std::string>(std::move(text))) {}

std::size_t Style::hash() const {
  std::size_t h = std::hash<std::string>()(font.name);
  // The size goes in as its bit pattern; zero of either sign hashes alike because the two
  // compare equal.
  const float size = font.size == 0.0f ? 0.0f : font.size;
  mix(h, std::bit_cast<std::uint32_t>(size));
  // Each field gets bits of its own: bold with a Single underline gives 1 | 1 << 3 = 9.
  mix(h, (font.bold ? 1u : 0u) | (font.italic ? 2u : 0u) | (font.strike ? 4u : 0u) |
             (static_cast<unsigned>(font.underline) << 3) | (static_cast<unsigned>(font.vert) << 6));
  mix(h, font.color.hash());
  mix(h, static_cast<std::size_t>(fill.pattern));
  mix(h, fill.fg.hash());
  mix(h, fill.bg.hash());
  if (fill.gradient) {
    const Gradient& g = *fill.gradient;
    // A degree of either zero is hashed as 0.0, for the same reason as the font size.
    mix(h, std::hash<double>()(g.degree == 0 ? 0.0 : g.degree) ^ (g.path ? 1u : 0u));
    for (const GradientStop& stop : g.stops) mix(h, stop.color.hash());
  }
  for (const BorderLine* l : {&borders.left, &borders.right, &borders.top, &borders.bottom,
                              &borders.diag_down, &borders.diag_up}) {
    mix(h, hash_line(*l));
  }
  // The rotation passes through 16 unsigned bits so that a negative angle is not sign-extended:
  // -45 becomes 65491 before the shift.
  mix(h, static_cast<std::size_t>(align.h) | (static_cast<std::size_t>(align.v) << 4) |
             (align.wrap ? 1u << 8 : 0u) | (align.shrink ? 1u << 9 : 0u) |
             (static_cast<std::size_t>(align.indent) << 10) |
             (static_cast<std::size_t>(static_cast<std::uint16_t>(align.rotation)) << 18));
  // Hashed by text and not by pointer, so that separately made codes with the same text agree.
  mix(h, std::hash<std::string>()(num_fmt.text()));
  mix(h, (protection.locked ? 1u : 0u) | (protection.hidden ? 2u : 0u));
  return h;
}

const Style& default_style() {
  static const Style* s = new Style();
  return *s;
}

}  // namespace cellwright_model::style
