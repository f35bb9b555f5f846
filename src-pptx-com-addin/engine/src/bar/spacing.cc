/*
 * Holds the spacing rules shared by the layout: a table of named gaps, their scaling with the font
 * size, and the overrides a document may give. gap looks up a token and scales it, while
 * spacing_override turns a document value into pixels or returns nothing, so that the caller can
 * fall back to gap. spacing_presets supplies the settings that do not depend on a token.
 */
#include "plv_pptx_engine/bar/spacing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

namespace {

// The base is the gap at the reference font size; other sizes scale it in proportion.
struct Token {
  std::string_view name;
  double base;       // pixels
  double reference;  // points
};

// Base sizes were chosen at the reference font size of each token; footnote
// spacing was tuned at 6 pt, not 11.
constexpr Token kTokens[] = {
    {"guideGap", 16, 11},          {"axisLabel", 8, 12},           {"canvasEdge", 4, 12},
    {"tickToLabel", 2, 12},        {"legendToPlot", 8, 11},        {"titleAbove", 3, 11},
    {"titleBelow", 2, 11},         {"subtitleAbove", 3, 11},       {"subtitleBelow", 6, 11},
    {"legendItemGap", 9.5, 11},    {"footnoteAbove", 2, 6},        {"footnoteBelow", 5, 6},
    {"axisTitleOuter", 5, 11},     {"axisTitleInner", 2, 11},      {"legendTopAbove", 2, 11},
    {"directLabelGap", 2, 11},     {"legendIconToText", 4.5, 11},  {"directLabelToPlot", 6, 11},
    {"rotatedLabelBuffer", 3, 12}, {"topEdgeWithoutTitle", 8, 12}, {"bottomAxisLabelTrim", 4, 12},
};

const Token* find_token(std::string_view name) {
  for (const Token& t : kTokens) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

}  // namespace

// Rounds to the nearest half pixel and never goes below 1. For base 9.5 at reference 11, a 14 pt
// font gives 12.09 and so 12.
double scale_half_px(double font_pt, double base, double reference) {
  const double s = std::floor(font_pt * base / reference * 2 + 0.5) * 0.5;
  return std::max(s, 1.0);
}

// Lets a caller check a name first, because gap ends the process on an unknown one.
bool is_gap_token(std::string_view token) { return find_token(token) != nullptr; }

double gap(std::string_view token, std::optional<double> font_pt) {
  const Token* t = find_token(token);
  if (t == nullptr) {
    // Every caller passes a constant of the table above; anything else is a bug.
    std::fprintf(stderr, "unknown spacing token %.*s\n", static_cast<int>(token.size()),
                 token.data());
    std::abort();
  }
  // `!(x > 0)` also sends NaN to the base size.
  if (!font_pt || !(*font_pt > 0)) return t->base;
  return scale_half_px(*font_pt, t->base, t->reference);
}

// Reads the value as a multiple of the font size and converts points to pixels: 0.5 at 12 pt is 12
// * 0.5 * 4 / 3 = 8. A missing font counts as 12 pt. Unlike gap, the result is not rounded and may
// be 0.
std::optional<double> spacing_override(const plv_json::Value& spacing, std::string_view key,
                                       std::optional<double> font_pt) {
  const std::optional<double> v = doc::number(doc::member(&spacing, key));
  if (!v || !std::isfinite(*v) || *v < 0) return std::nullopt;
  const double em = *v == 0 ? 0.0 : *v;  // -0 reads as 0
  const double f = font_pt.value_or(12.0);
  // The multiple is capped at 6, which limits a 12 pt font to 96 px.
  return f * std::min(em, 6.0) * 4 / 3;
}

Spacing spacing_presets(bool font_scaled) {
  Spacing s;
  s.title_gap = font_scaled ? 8 : 10;
  s.legend_inset = {0, 0};
  s.line_height = 1.6;
  s.extra_gap = font_scaled ? 4 : 0;
  s.legend_padding = font_scaled ? 5 : 0;
  s.font_scaled = font_scaled;
  // Always the opposite of font_scaled; the side stacks use it to choose recorded axis boxes over
  // computed label sizes.
  s.fixed_spacing = !font_scaled;
  return s;
}

}  // namespace plv_pptx_engine::bar
