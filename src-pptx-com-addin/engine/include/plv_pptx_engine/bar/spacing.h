// Named spacing tokens, the em override of a document element's "spacing"
// object, and the spacing presets of one layout run.
#pragma once

#include <optional>
#include <string_view>

#include <plv_json/json.h>

namespace plv_pptx_engine::bar {

// Pixel size of a spacing token. Without a usable font size (absent, not a
// number, or not above 0) the token's base size; otherwise the base scaled
// from the token's reference font size to `font_pt`, rounded to half pixels
// and at least 1. An unknown token is a programming error: the program stops
// with "unknown spacing token <token>".
double gap(std::string_view token, std::optional<double> font_pt = std::nullopt);

// Whether `token` names a spacing token.
bool is_gap_token(std::string_view token);

// Half-pixel scaling shared by the tokens and by the fixed margins elsewhere:
// max(floor(font_pt * base / reference * 2 + 0.5) * 0.5, 1).
double scale_half_px(double font_pt, double base, double reference);

// The em override of an element's spacing: when `spacing`[`key`] ("edge" or
// "inner") is a finite number v that is not negative, the size
// F * min(v, 6) * 4 / 3 with F = `font_pt` or 12 when absent; nothing otherwise
// (the caller keeps its default).
std::optional<double> spacing_override(const plv_json::Value& spacing, std::string_view key,
                                       std::optional<double> font_pt);

// Spacing presets of one layout run, chosen once from the run's font_scaled
// argument.
struct Spacing {
  struct Inset {
    double width = 0;
    double height = 0;
  };

  double title_gap = 10;      // room after a title, subtitle or footnote text
  Inset legend_inset;         // taken off a recorded legend box
  double line_height = 1.6;   // axis title thickness per point of font size
  double extra_gap = 0;       // left edge of the text furniture
  double legend_padding = 0;  // padding on each side of a live-measured legend
  bool font_scaled = false;
  bool fixed_spacing = true;
};

Spacing spacing_presets(bool font_scaled);

}  // namespace plv_pptx_engine::bar
