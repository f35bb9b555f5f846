/*
 * Reads the colour and dash texts of a document. css_colour brings names, rgb() forms and hex
 * forms to one "#RRGGBB" spelling, and paint relies on that spelling to look the colour up in the
 * series palette. A colour that cannot be read gives nullopt, leaving the fallback to the caller,
 * while an unreadable piece of a dash list is just skipped.
 */
#include "plv_pptx_engine/paint/colour.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/text/unicode.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"

namespace plv_pptx_engine::paint {
namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// A decimal floating-point number filling the whole piece (inf and nan too).
std::optional<double> parse_double(std::string_view piece) {
  if (piece.size() > 256) return std::nullopt;
  return document::decimal(piece);
}

// Expects 0 to 255, as the buffer holds two digits and the terminator.
std::string hex2(int v) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02X", v);
  return buf;
}

}  // namespace

std::optional<std::string> css_colour(std::string_view text) {
  const std::string_view s = plv_base::utf8::trim_white_space(text);
  const std::string l = plv_base::ascii::lower(s);
  if (l == "black") return "#000000";
  if (l == "white") return "#FFFFFF";
  std::size_t args = 0;
  if (l.size() > 5 && l.starts_with("rgba(")) {
    args = 5;
  } else if (l.size() > 4 && l.starts_with("rgb(")) {
    args = 4;
  }
  if (args != 0 && l.back() == ')') {
    std::string_view inner = std::string_view(l).substr(args, l.size() - args - 1);
    int channels[3];
    std::size_t taken = 0;
    // Pieces after the third are never looked at, so "rgba(255, 0, 0, 0.5)" gives "#FF0000" and
    // the alpha is lost here.
    while (taken < 3) {
      const std::size_t comma = inner.find(',');
      const std::string_view piece = plv_base::utf8::trim_white_space(inner.substr(0, comma));
      const auto v = parse_double(piece);
      if (!v) return std::nullopt;
      // NaN and out-of-range values, infinities included, must be dealt with before the cast,
      // since converting them to int is undefined.
      double r = std::isnan(*v) ? 0.0 : std::round(*v);
      if (r < 0) r = 0;
      if (r > 255) r = 255;
      channels[taken++] = static_cast<int>(r);
      if (comma == std::string_view::npos) break;
      inner = inner.substr(comma + 1);
    }
    if (taken < 3) return std::nullopt;
    return "#" + hex2(channels[0]) + hex2(channels[1]) + hex2(channels[2]);
  }
  if (s.empty() || s[0] != '#') return std::nullopt;
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (!is_hex(s[i])) return std::nullopt;
  }
  std::string out = "#";
  // The short form doubles each digit: "#1af" becomes "#11AAFF".
  if (s.size() == 4) {
    for (std::size_t i = 1; i < 4; ++i) {
      out += upper(s[i]);
      out += upper(s[i]);
    }
    return out;
  }
  if (s.size() == 7) {
    for (std::size_t i = 1; i < 7; ++i) out += upper(s[i]);
    return out;
  }
  return std::nullopt;
}

std::optional<plv_pptx_scene::Paint> paint(std::string_view text) {
  auto colour = css_colour(text);
  if (!colour) return std::nullopt;
  plv_pptx_scene::Paint p = plv_pptx_scene::Paint::rgb(*colour);
  // The first matching slot wins; a colour outside the palette leaves palette_slot as it was.
  for (std::size_t i = 0; i < bar::kSeriesPalette.size(); ++i) {
    if (plv_base::ascii::iequal(bar::kSeriesPalette[i], *colour)) {
      p.palette_slot = static_cast<std::uint32_t>(i);
      break;
    }
  }
  return p;
}

std::vector<double> dash_numbers(std::string_view text, bool finite_only) {
  std::vector<double> numbers;
  std::size_t i = 0;
  while (i <= text.size()) {
    std::size_t j = i;
    while (j < text.size() && text[j] != ',' && text[j] != ' ') ++j;
    const auto v = parse_double(plv_base::utf8::trim_white_space(text.substr(i, j - i)));
    if (v && (!finite_only || std::isfinite(*v))) numbers.push_back(*v);
    if (j >= text.size()) break;
    i = j + 1;
  }
  return numbers;
}

// Expresses the dash lengths as multiples of the line width: "4,2" at width 2 gives 2 and 1. The
// negated test turns away a NaN width along with zero and negative ones.
std::optional<std::vector<double>> dash_in_widths(std::optional<std::string_view> dash,
                                                  double width) {
  std::vector<double> numbers = dash_numbers(dash.value_or(std::string_view{}), false);
  if (!(width > 0) || numbers.empty()) return std::nullopt;
  for (double& v : numbers) v /= width;
  return numbers;
}

}  // namespace plv_pptx_engine::paint
