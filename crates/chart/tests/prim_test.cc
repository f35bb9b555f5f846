// The render context, markers and the final pass over a render's primitives.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cellwright_chart/render.h"
#include "plv_base/utf8.h"
#include "test_measure.h"

namespace cellwright_chart::render {
namespace {

using testing::FixedMeasure;
// Checks the drawing layer below the charts, from text fitting and the render context to the final
// pass that cleans a list of primitives. The context tests draw into a `Ctx` and read back its
// `prims`, and the finalize tests hand primitives straight to `finalize` with a box size. A
// fixed-width measure makes text widths exact, so expected results can be worked out by hand. Pure
// helpers for colour blending and point decimation are called directly.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr Rgba kInk{10, 20, 30, 255};

// A text that fits comes back as it is; otherwise the longest start that leaves room for the
// ellipsis is kept. At 22.004 wide, four characters of 5.5 fit, so "Revenue" becomes "Rev…". Cuts
// fall between characters, not bytes, as the multi-byte case shows.
TEST(ChartFit, ShortensToTheLongestFittingFormNeverABareEllipsis) {
  const FixedMeasure m;
  const Ctx ctx(m);
  // At size 10 a character is 5.5 wide; the widths allow for float rounding.
  const float c = 5.5f + 0.001f;
  struct Case {
    std::string text;
    float max;
    std::string want;
  } cases[] = {
      {"Revenue", 100, "Revenue"},
      {"Revenue", c * 4, "Rev…"},
      {"Revenue", c * 2, "R…"},
      {"Revenue", c * 1, ""},  // only "…" alone would fit
      {"", 100, ""},
      {"é€漢字", c * 3, "é€…"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(ctx.fit(k.text, 10, k.max), k.want) << k.text << " " << k.max;

  const std::string long_text(1000, 'x');
  const std::string fitted = ctx.fit(long_text, 10, c * 999);
  // The width would hold 998 letters and the ellipsis, yet the result stops at 400 characters, so
  // a length cap applies besides the width.
  EXPECT_EQ(plv_base::utf8::char_count(fitted), 400u);
  // The ellipsis is one character but three bytes in UTF-8, hence the 3 here against the character
  // count above.
  EXPECT_EQ(fitted.substr(fitted.size() - 3), "…");
  EXPECT_EQ(fitted.substr(0, 399), std::string(399, 'x'));
}

TEST(ChartCtx, DegenerateLinesAndEmptyTextsAppendNothing) {
  const FixedMeasure m;
  Ctx ctx(m);
  ctx.line({{1, 1}}, kInk, 1);
  ctx.text("", kInk, 0, 0, 1, 1, 9);
  EXPECT_TRUE(ctx.prims.empty());
  // The argument order differs between the two: `hline` takes both x values and then y, `vline`
  // takes x and then both y values.
  ctx.hline(kInk, 0, 5, 2, 1);
  ctx.vline(kInk, 3, 0, 5, 1);
  ctx.text("a", kInk, 1, 2, 3, 4, 9);
  ASSERT_EQ(ctx.prims.size(), 3u);
  EXPECT_EQ(ctx.prims[0].as<Prim::Line>()->points, (std::vector<Point>{{0, 2}, {5, 2}}));
  EXPECT_EQ(ctx.prims[1].as<Prim::Line>()->points, (std::vector<Point>{{3, 0}, {3, 5}}));
  const auto* t = ctx.prims[2].as<Prim::Text>();
  // An `h_align` of 1 centres the text on its x, and a `v_align` of 2 makes it end at its y.
  EXPECT_EQ(t->h_align, 1);
  EXPECT_EQ(t->v_align, 2);
  EXPECT_FALSE(t->bold);
  EXPECT_EQ(t->rotation, 0);
}

TEST(ChartMarkers, OnePerTwoPointCellAndAtMostFiveThousand) {
  const FixedMeasure m;
  Ctx ctx(m);
  // Halved and rounded down, 10 and 11 both give cell 5, so the second point adds no marker, while
  // x = 14 falls in cell 7. The point marked false is a gap and draws nothing.
  draw_markers(ctx, {{true, 10, 10}, {true, 11, 11}, {false, 30, 30}, {true, 14, 10}}, kInk);
  ASSERT_EQ(ctx.prims.size(), 2u);
  const auto* c = ctx.prims[0].as<Prim::Circle>();
  EXPECT_EQ(c->r, 3.5f);
  EXPECT_EQ(c->fill, kInk);
  EXPECT_EQ(c->stroke, (Stroke{{255, 255, 255, 255}, 0.75f}));

  std::vector<RunPoint> many;
  // Points 4 apart never share a two-point cell, so only the cap can bring 7000 down to 5000.
  for (int i = 0; i < 7000; ++i) many.push_back({true, 4.0f * i, 0});
  Ctx big(m);
  draw_markers(big, many, kInk);
  EXPECT_EQ(big.prims.size(), 5000u);
}

// Sends a single primitive through `finalize`, so an empty result means that primitive was
// dropped.
std::vector<Prim> one(Prim p, float W = 100, float H = 50) {
  return finalize({std::move(p)}, W, H);
}

TEST(ChartFinalize, KeepsEveryPrimitiveInsideTheBox) {
  // A rectangle with a negative width runs from 6 to 10.
  auto r = one(Prim::Rect{10, 5, -4, 10, 0, kInk, std::nullopt});
  ASSERT_EQ(r.size(), 1u);
  const auto* rect = r[0].as<Prim::Rect>();
  EXPECT_EQ(rect->x, 6);
  EXPECT_EQ(rect->w, 4);
  // Cut at the edge; wholly outside dropped.
  r = one(Prim::Rect{90, 40, 30, 30, 0, kInk, std::nullopt});
  // 90 + 30 passes the right edge at 100 and 40 + 30 the foot at 50, which leaves 10 each way.
  EXPECT_EQ(r[0].as<Prim::Rect>()->w, 10);
  EXPECT_EQ(r[0].as<Prim::Rect>()->h, 10);
  EXPECT_TRUE(one(Prim::Rect{120, 10, 5, 5, 0, kInk, std::nullopt}).empty());
  EXPECT_TRUE(one(Prim::Rect{kNaN, 10, 5, 5, 0, kInk, std::nullopt}).empty());
  // Radius limited by the rectangle.
  EXPECT_EQ(one(Prim::Rect{0, 0, 10, 4, 9, kInk, std::nullopt})[0].as<Prim::Rect>()->radius, 2);

  // Strokes: 0 disappears, 80 becomes 50, the fill stays.
  r = one(Prim::Rect{1, 1, 5, 5, 0, kInk, Stroke{kInk, 0}});
  EXPECT_FALSE(r[0].as<Prim::Rect>()->stroke);
  EXPECT_EQ(r[0].as<Prim::Rect>()->fill, kInk);
  r = one(Prim::Rect{1, 1, 5, 5, 0, kInk, Stroke{kInk, 80}});
  EXPECT_EQ(r[0].as<Prim::Rect>()->stroke->width, 50);
  r = one(Prim::Circle{5, 5, 2, kInk, Stroke{kInk, kNaN}});
  // A NaN width removes only the stroke; the circle itself survives.
  EXPECT_FALSE(r[0].as<Prim::Circle>()->stroke);

  // Lines: width into [0.1, 50], points clamped, NaN dropped.
  r = one(Prim::Line{{{-5, 10}, {200, 80}}, kInk, 0.01f, true});
  const auto* l = r[0].as<Prim::Line>();
  EXPECT_EQ(l->width, 0.1f);
  // Each coordinate is clamped on its own, so the slope can change: cutting the line at the right
  // edge would end it near y = 45.9, not at 50.
  EXPECT_EQ(l->points, (std::vector<Point>{{0, 10}, {100, 50}}));
  EXPECT_TRUE(l->dashed);
  // A line needs two usable points, and a polygon more than two, or nothing is left to draw.
  EXPECT_TRUE(one(Prim::Line{{{0, 0}, {kNaN, 1}}, kInk, 1, false}).empty());
  EXPECT_TRUE(one(Prim::Line{{{0, 0}}, kInk, 1, false}).empty());
  EXPECT_TRUE(one(Prim::Polygon{{{0, 0}, {1, 1}}, kInk, std::nullopt}).empty());

  // A wedge 5 from the left edge gets at most radius 5; the inner radius follows.
  r = one(Prim::Arc{5, 25, 20, 12, 0, 1, kInk, std::nullopt});
  // The centre (5, 25) lies 5, 95, 25 and 25 from the four edges, and the smallest distance limits
  // the outer radius. The inner radius of 12 must come down too, or it would exceed the outer one.
  EXPECT_EQ(r[0].as<Prim::Arc>()->r_outer, 5);
  EXPECT_EQ(r[0].as<Prim::Arc>()->r_inner, 5);
  // A centre on the edge leaves no radius at all, and one outside the box is dropped even where
  // its circle would reach inside.
  EXPECT_TRUE(one(Prim::Arc{0, 25, 20, 0, 0, 1, kInk, std::nullopt}).empty());
  EXPECT_TRUE(one(Prim::Circle{-3, 25, 20, kInk, std::nullopt}).empty());

  // Texts: size into [1, 200]; NaN position or empty text dropped.
  Prim::Text t;
  t.text = "big";
  t.size = 400;
  t.x = 500;
  r = one(t);
  EXPECT_EQ(r[0].as<Prim::Text>()->size, 200);
  EXPECT_EQ(r[0].as<Prim::Text>()->x, 100);
  t.x = kNaN;
  EXPECT_TRUE(one(t).empty());
  // A valid x again, so that the empty text alone causes the drop.
  t.x = 1;
  t.text.clear();
  EXPECT_TRUE(one(t).empty());
}

// Later primitives are painted over earlier ones, so dropping one must not reorder the rest.
TEST(ChartFinalize, KeepsTheOrderOfTheSurvivors) {
  std::vector<Prim> in;
  in.push_back(Prim::Rect{0, 0, 10, 10, 0, kInk, std::nullopt});
  in.push_back(Prim::Rect{kNaN, 0, 10, 10, 0, kInk, std::nullopt});
  in.push_back(Prim::Circle{5, 5, 1, kInk, std::nullopt});
  const auto out = finalize(std::move(in), 20, 20);
  ASSERT_EQ(out.size(), 2u);
  // `as` gives null for another kind of primitive, so these two checks also prove which ones
  // survived.
  EXPECT_TRUE(out[0].as<Prim::Rect>());
  EXPECT_TRUE(out[1].as<Prim::Circle>());
}

TEST(ChartColour, OverWhiteInIntegers) {
  EXPECT_EQ((Rgba{0, 0, 0, 0}).over_white(), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ((Rgba{0, 100, 255, 255}).over_white(), (Rgba{0, 100, 255, 255}));
  // (0·128 + 255·127) / 255 = 127.
  EXPECT_EQ((Rgba{0, 0, 0, 128}).over_white(), (Rgba{127, 127, 127, 255}));
}

TEST(ChartDecimate, KeepsEachColumnsEnvelope) {
  std::vector<Point> pts;
  const float ys[] = {5, 1, 9, 3, 7, 2, 8, 4, 6, 0};
  for (int i = 0; i < 10; ++i) pts.push_back({0.1f * (i + 1), ys[i]});
  // x below 1 forms one column: first (0.1, 5), lowest (0.2, 1), highest (0.3, 9), last (0.9, 6).
  const auto d = decimate(pts, 4);
  // Five points come back for a max of 4: max decides when points are dropped, but it is not the
  // limit on the result. The last point, at x = 1, has a column to itself and appears once,
  // although it is first, lowest, highest and last there.
  EXPECT_EQ(d, (std::vector<Point>{pts[0], pts[1], pts[2], pts[8], pts[9]}));
  // Exactly max points come back unchanged.
  EXPECT_EQ(decimate(pts, 10), pts);
  // Never more than 4 × max.
  std::vector<Point> wide;
  for (int i = 0; i < 100000; ++i)
    wide.push_back({static_cast<float>(i), static_cast<float>(i % 7)});
  // The points are one unit apart, so columns one unit wide would drop nothing; the bound holds
  // only if the thinning is coarser for wide data.
  const auto w = decimate(wide, 100);
  EXPECT_LE(w.size(), 401u);
  EXPECT_EQ(w.front(), wide.front());
  EXPECT_EQ(w.back(), wide.back());
}

TEST(ChartRuns, SplitAtGapsAndSmoothInsideThePlot) {
  const FixedMeasure m;
  Ctx ctx(m);
  // The gap leaves the first point alone in its run, and a run of one point draws no line.
  draw_runs(ctx, {{true, 0, 0}, {false, 0, 0}, {true, 2, 2}, {true, 4, 3}}, kInk, {}, 2);
  ASSERT_EQ(ctx.prims.size(), 1u);
  EXPECT_EQ(ctx.prims[0].as<Prim::Line>()->points, (std::vector<Point>{{2, 2}, {4, 3}}));

  Ctx s(m);
  const Box clip{0, 0, 10, 10};
  draw_runs(s, {{true, 0, 10}, {true, 5, 0}, {true, 10, 10}}, kInk, {true, clip}, 2);
  const auto& pts = s.prims.at(0).as<Prim::Line>()->points;
  // Two spans of 100 steps each, plus the starting point, make 201.
  EXPECT_EQ(pts.size(), 201u);
  // The given points touch the top and foot of the clip box, where a smoothed curve could swing
  // past them; every sampled y must stay within 0 to 10.
  for (Point p : pts) {
    EXPECT_GE(p.y, 0);
    EXPECT_LE(p.y, 10);
  }
  // Two points stay a straight segment even when smoothed.
  Ctx two(m);
  draw_runs(two, {{true, 0, 10}, {true, 5, 0}}, kInk, {true, clip}, 2);
  EXPECT_EQ(two.prims.at(0).as<Prim::Line>()->points.size(), 2u);
}

}  // namespace
}  // namespace cellwright_chart::render
