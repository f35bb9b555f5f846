#pragma once
// How a fill pattern looks: each pattern is a tile of 8 × 8 pixels in its foreground and
// background colours, laid from the origin of the drawing so that the pattern runs on unbroken
// from cell to cell. The grid and the printed page draw it from the same marks.

#include <cstddef>
#include <optional>
#include <vector>

#include "cellwright_model/style.h"
#include "cellwright_model/theme.h"

namespace cellwright_model::style {

// The share of the tile that shows the foreground colour: 1 for solid, 0 for none.
double pattern_coverage(PatternType p);

// True for the fine greys (25, 50 and 75 per cent), whose pixels alternate too finely to draw
// one by one: they show as their two colours mixed in the share of their coverage.
bool pattern_is_blend(PatternType p);

// `ink` over `ground` in the share `k` of ink, as a fine pattern looks from a step back.
Rgb8 mix(Rgb8 ink, Rgb8 ground, double k);

// What a cell's fill shows: its ground, and over it, for a hatched or dotted pattern, the marks
// of `pattern_marks` in `ink`. A solid fill and a fine grey have only a ground (the grey's is
// its colours mixed). An automatic foreground is black and an automatic background white.
struct FillLook {
  Rgb8 ground;
  std::optional<Rgb8> ink;
};
// None when the fill shows nothing: no pattern.
std::optional<FillLook> fill_look(const Fill& fill, const Theme& theme);

// One foreground mark: a convex quadrilateral, corners in order.
struct PatternQuad {
  double x[4];
  double y[4];
};

// The foreground marks of pattern `p` over the rectangle [x0, x1] × [y0, y1], the tile's pixels
// `unit` wide and the tiles laid from (0, 0). Marks may stand out of the rectangle: the caller
// clips to it. None for none, solid and the blended greys, and none when the rectangle would
// take more than `limit` marks (the caller then mixes the colours in the pattern's coverage).
std::vector<PatternQuad> pattern_marks(PatternType p, double x0, double y0, double x1, double y1,
                                       double unit, std::size_t limit = 4096);

// The colour of a gradient at `t` (0..1) along it: its stops' colours mixed between the two
// stops around `t`, the first stop's before it and the last one's after.
Rgb8 gradient_color(const Gradient& g, const Theme& theme, double t);

// One band of a gradient drawn in one colour.
struct GradientBand {
  PatternQuad quad;
  Rgb8 color;
};
// The bands a gradient fill is drawn in over the rectangle, in drawing order: strips across
// a linear gradient (standing out of the rectangle: the caller clips), or nested rectangles of
// a path gradient, the outermost first. About two units a band, at most `most` bands.
std::vector<GradientBand> gradient_bands(const Gradient& g, const Theme& theme, double x0,
                                         double y0, double x1, double y1, int most = 64);

}  // namespace cellwright_model::style
