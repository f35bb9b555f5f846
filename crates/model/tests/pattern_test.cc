// Fill patterns against the 8 × 8 tiles spreadsheet programs draw them with: every pixel whose
// centre a mark covers is a set bit of the tile, and no other.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>

#include "cellwright_model/pattern.h"
#include "cellwright_model/theme.h"

namespace cellwright_model::style {
namespace pattern_test {

bool inside(const PatternQuad& q, double x, double y) {
  // A convex quadrilateral holds the point when it lies on one side of all four edges.
  int sign = 0;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const double cross = (q.x[j] - q.x[i]) * (y - q.y[i]) - (q.y[j] - q.y[i]) * (x - q.x[i]);
    if (cross == 0) continue;
    const int s = cross > 0 ? 1 : -1;
    if (sign != 0 && s != sign) return false;
    sign = s;
  }
  return true;
}

struct Tile {
  PatternType pattern;
  std::array<std::uint8_t, 8> rows;  // leftmost pixel in the high bit
};

constexpr Tile kTiles[] = {
    {PatternType::Gray125, {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00}},
    {PatternType::Gray0625, {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00}},
    {PatternType::DarkHorizontal, {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}},
    {PatternType::DarkVertical, {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}},
    {PatternType::DarkDown, {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99}},
    {PatternType::DarkUp, {0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99}},
    {PatternType::DarkGrid, {0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33}},
    {PatternType::DarkTrellis, {0xCC, 0xFF, 0x33, 0xFF, 0xCC, 0xFF, 0x33, 0xFF}},
    {PatternType::LightHorizontal, {0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}},
    {PatternType::LightVertical, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}},
    {PatternType::LightDown, {0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}},
    {PatternType::LightUp, {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}},
    {PatternType::LightGrid, {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}},
    {PatternType::LightTrellis, {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55}},
};

// The rectangle starts part-way into a tile, so the marks must be laid from the origin and
// not from the rectangle's corner; the unit is two, as on a dense screen.
TEST(FillPatterns, MarksCoverExactlyTheTilesPixels) {
  constexpr double unit = 2, x0 = 10 * unit, y0 = 5 * unit, x1 = 37 * unit, y1 = 30 * unit;
  for (const Tile& t : kTiles) {
    const auto marks = pattern_marks(t.pattern, x0, y0, x1, y1, unit);
    ASSERT_FALSE(marks.empty()) << name_of(t.pattern);
    int set = 0, pixels = 0;
    for (int py = 5; py < 30; ++py)
      for (int px = 10; px < 37; ++px) {
        const bool bit = (t.rows[py % 8] >> (7 - px % 8)) & 1;
        bool covered = false;
        for (const auto& q : marks)
          covered = covered || inside(q, (px + 0.5) * unit, (py + 0.5) * unit);
        EXPECT_EQ(covered, bit) << name_of(t.pattern) << " at pixel " << px << "," << py;
        set += bit;
        ++pixels;
      }
    // Over whole tiles the share of set bits is the pattern's coverage.
    int whole = 0;
    for (std::uint8_t row : t.rows) whole += std::popcount(row);
    EXPECT_DOUBLE_EQ(pattern_coverage(t.pattern), whole / 64.0) << name_of(t.pattern);
    EXPECT_GT(set, 0);
    EXPECT_LT(set, pixels);
  }
}

TEST(FillPatterns, FineGreysBlendAndHugeRangesGiveUp) {
  for (PatternType p : {PatternType::Gray25, PatternType::Gray50, PatternType::Gray75}) {
    EXPECT_TRUE(pattern_is_blend(p));
    EXPECT_TRUE(pattern_marks(p, 0, 0, 64, 20, 1).empty());
  }
  EXPECT_DOUBLE_EQ(pattern_coverage(PatternType::Gray25), 0.25);
  EXPECT_DOUBLE_EQ(pattern_coverage(PatternType::Gray50), 0.5);
  EXPECT_DOUBLE_EQ(pattern_coverage(PatternType::Gray75), 0.75);
  EXPECT_FALSE(pattern_is_blend(PatternType::DarkGrid));
  // A merged range of a whole sheet's size must not build millions of marks.
  EXPECT_TRUE(pattern_marks(PatternType::DarkGrid, 0, 0, 1e6, 1e6, 1).empty());
  EXPECT_TRUE(pattern_marks(PatternType::DarkGrid, 0, 0, 1e300, 1e300, 1).empty());
  EXPECT_TRUE(pattern_marks(PatternType::LightUp, 0, 0, 64, 20, 0).empty());
  EXPECT_LE(pattern_marks(PatternType::DarkTrellis, 0, 0, 200, 200, 1, 100).size(), 100u);
}

// A gradient's colour between its stops is their mix in proportion; before the first and past
// the last it is theirs. Theme colours resolve through the theme.
TEST(GradientFills, ColoursBetweenTheStops) {
  Gradient g;
  g.stops = {{0.25, Color::rgb(0xFF0000)}, {0.5, Color::rgb(0x0000FF)}, {1, Color::theme(0)}};
  const Theme theme;
  const struct {
    double t;
    Rgb8 want;
  } cases[] = {{0, {255, 0, 0}},    {0.25, {255, 0, 0}},     {0.375, {128, 0, 128}},
               {0.5, {0, 0, 255}},  {0.75, {128, 128, 255}}, {1, {255, 255, 255}},
               {2, {255, 255, 255}}};
  for (const auto& c : cases) EXPECT_EQ(gradient_color(g, theme, c.t), c.want) << c.t;
  // Bands: a linear gradient at 0 degrees runs left to right, so its bands go from the first
  // colour on the left to the last on the right; a path one ends with its innermost band.
  g.stops = {{0, Color::rgb(0x000000)}, {1, Color::rgb(0xFFFFFF)}};
  const auto bands = gradient_bands(g, theme, 0, 0, 40, 10);
  ASSERT_EQ(bands.size(), 20u);
  EXPECT_LT(bands.front().quad.x[0], bands.back().quad.x[0]);
  EXPECT_LT(bands.front().color.r, 10);
  EXPECT_GT(bands.back().color.r, 245);
  g.path = true;
  g.left = g.right = g.top = g.bottom = 0.5;
  const auto rings = gradient_bands(g, theme, 0, 0, 40, 40);
  ASSERT_EQ(rings.size(), 10u);
  EXPECT_EQ(rings.front().quad.x[0], 0);
  EXPECT_GT(rings.back().quad.x[0], 17);
  EXPECT_LT(rings.back().color.r, 20);
  EXPECT_TRUE(gradient_bands(g, theme, 0, 0, 0, 10).empty());
}

// What a fill shows: a solid one its foreground, black when automatic (a file's system
// foreground, indexed 64, which showed no fill at all); a hatch its background with the
// foreground as ink; a fine grey the two mixed; no pattern nothing.
TEST(FillLooks, GroundsAndInks) {
  const Theme theme;
  const auto look = [&](PatternType p, Color fg, Color bg) {
    Fill f;
    f.pattern = p;
    f.fg = fg;
    f.bg = bg;
    return fill_look(f, theme);
  };
  EXPECT_FALSE(look(PatternType::None, Color::rgb(0xFF0000), Color()));
  const auto solid_auto = look(PatternType::Solid, Color(), Color());
  ASSERT_TRUE(solid_auto);
  EXPECT_EQ(solid_auto->ground, (Rgb8{0, 0, 0}));
  EXPECT_FALSE(solid_auto->ink);
  EXPECT_EQ(look(PatternType::Solid, Color::theme(4), Color())->ground, (Rgb8{0x15, 0x60, 0x82}));
  const auto hatch = look(PatternType::LightUp, Color(), Color());
  EXPECT_EQ(hatch->ground, (Rgb8{255, 255, 255}));
  EXPECT_EQ(hatch->ink, (Rgb8{0, 0, 0}));
  const auto grey = look(PatternType::Gray75, Color::rgb(0x0000FF), Color::rgb(0xFFFF00));
  EXPECT_EQ(grey->ground, (Rgb8{64, 64, 191}));
  EXPECT_FALSE(grey->ink);
}

}  // namespace pattern_test
}  // namespace cellwright_model::style
