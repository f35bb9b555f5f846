#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/chart/area_paths.h"

namespace plv_pptx_engine::chart {
namespace paths_curves_test {

using plv_pptx_scene::PathSeg;
using Op = PathSeg::Op;

std::vector<PathSeg> curve(const std::vector<CurvePoint>& points, std::optional<std::string> type,
                           std::optional<double> parameter = std::nullopt,
                           FirstCommand first = FirstCommand::Move) {
  std::vector<PathSeg> path;
  std::optional<std::string_view> t;
  if (type) t = *type;
  curve_into(path, points, t, parameter.has_value(), first, parameter.value_or(0));
  return path;
}

void expect_at(const PathSeg& seg, Op op, double x, double y) {
  EXPECT_EQ(seg.op, op);
  EXPECT_NEAR(seg.x, x, 1e-12);
  EXPECT_NEAR(seg.y, y, 1e-12);
}

TEST(PathsCurves, PolylineForUnknownAndUncurvedTypes) {
  const std::vector<CurvePoint> pts{{0, 0}, {1, 5}, {2, 3}};
  for (std::optional<std::string> type :
       {std::optional<std::string>{}, std::optional<std::string>{"linear"},
        std::optional<std::string>{"step"}, std::optional<std::string>{"monotone"},
        std::optional<std::string>{"Cardinal"}}) {
    SCOPED_TRACE(type.value_or("(absent)"));
    const auto path = curve(pts, type);
    ASSERT_EQ(path.size(), 3u);
    expect_at(path[0], Op::Move, 0, 0);
    expect_at(path[1], Op::Line, 1, 5);
    expect_at(path[2], Op::Line, 2, 3);
  }
  // A cardinal tension of 1 or more straightens the curve.
  EXPECT_EQ(curve(pts, "cardinal", 1.0).size(), 3u);
  EXPECT_EQ(curve(pts, "cardinal", 2.5).size(), 3u);
}

TEST(PathsCurves, FewPointsAndFirstCommand) {
  EXPECT_TRUE(curve({}, "cardinal").empty());
  for (const char* type : {"cardinal", "catmullRom", "basis"}) {
    SCOPED_TRACE(type);
    const auto one = curve({{3, 4}}, type);
    ASSERT_EQ(one.size(), 1u);
    expect_at(one[0], Op::Move, 3, 4);
    const auto two = curve({{0, 0}, {4, 2}}, type, std::nullopt, FirstCommand::Line);
    ASSERT_EQ(two.size(), 2u);
    expect_at(two[0], Op::Line, 0, 0);
    expect_at(two[1], Op::Line, 4, 2);
  }
}

TEST(PathsCurves, CardinalOverIncreasingXIsMonotone) {
  // Slopes 1, 0, -1: the tangent is 0 wherever a neighbouring slope is 0,
  // so the flat middle span stays flat.
  const auto path = curve({{0, 0}, {1, 1}, {2, 1}, {3, 0}}, "cardinal", 0.85);
  ASSERT_EQ(path.size(), 1u + 3 * 12);
  // First span: controls (1/3, 0.5) and (2/3, 1); at t = 1/2 the Bézier is
  // (0.5, 0.6875).
  expect_at(path[6], Op::Line, 0.5, 0.6875);
  expect_at(path[12], Op::Line, 1, 1);
  for (int k = 13; k <= 24; ++k) EXPECT_NEAR(path[k].y, 1, 1e-12) << k;
  expect_at(path[24], Op::Line, 2, 1);
  // Last span mirrors the first.
  expect_at(path[30], Op::Line, 2.5, 0.6875);
  expect_at(path[36], Op::Line, 3, 0);
}

TEST(PathsCurves, MonotoneAlongYWhenXTurnsBack) {
  std::vector<PathSeg> path{PathSeg::move(0, 0)};
  ASSERT_TRUE(monotone_into(path, {{0, 0}, {1, 1}, {0, 2}}));
  ASSERT_EQ(path.size(), 25u);
  // y is the independent coordinate; first span's controls map to
  // (0.5, 1/3) and (1, 2/3).
  expect_at(path[6], Op::Line, 0.6875, 0.5);
  expect_at(path[12], Op::Line, 1, 1);
  expect_at(path[24], Op::Line, 0, 2);
}

TEST(PathsCurves, MonotoneRefusesPointsThatGoBackAndForth) {
  std::vector<PathSeg> path{PathSeg::move(0, 0)};
  EXPECT_FALSE(monotone_into(path, {{0, 0}, {2, 2}, {1, 0}, {3, 2}}));
  EXPECT_FALSE(monotone_into(path, {{0, 0}, {1, 1}, {1, 1}}));  // a repeated point
  EXPECT_EQ(path.size(), 1u);
  // Decreasing x counts as monotone: the lower edge of an area runs back.
  EXPECT_TRUE(monotone_into(path, {{3, 0}, {2, 1}, {1, 1}}));
}

TEST(PathsCurves, CardinalSplineWithTension) {
  // x and y both turn back, so the cardinal spline itself is drawn; tension
  // 0.4 gives s = 0.1.
  const auto path = curve({{0, 0}, {2, 2}, {1, 0}, {3, 2}}, "cardinal", 0.4);
  ASSERT_EQ(path.size(), 37u);
  // Span 1: controls (0, 0) and (1.9, 2).
  expect_at(path[6], Op::Line, 0.125 * 0 + 0.375 * 0 + 0.375 * 1.9 + 0.125 * 2, 1.0);
  expect_at(path[12], Op::Line, 2, 2);
  // Span 2: controls (2.1, 2) and (0.9, 0).
  expect_at(path[18], Op::Line, 0.125 * 2 + 0.375 * 2.1 + 0.375 * 0.9 + 0.125 * 1,
            0.125 * 2 + 0.375 * 2 + 0 + 0);
  // Span 3: controls (1.1, 0) and (3, 2).
  expect_at(path[30], Op::Line, 0.125 * 1 + 0.375 * 1.1 + 0.375 * 3 + 0.125 * 3,
            0 + 0 + 0.375 * 2 + 0.125 * 2);
  expect_at(path[36], Op::Line, 3, 2);

  // No tension (or 0) means s = 1/6: span 1's second control is
  // (2 - 1/6, 2).
  const auto plain = curve({{0, 0}, {2, 2}, {1, 0}, {3, 2}}, "cardinal", 0.0);
  expect_at(plain[6], Op::Line, 0.375 * (2 - 1.0 / 6) + 0.25, 1.0);
  EXPECT_EQ(plain, curve({{0, 0}, {2, 2}, {1, 0}, {3, 2}}, "cardinal"));
}

TEST(PathsCurves, CatmullRomControlPoints) {
  // Evenly spaced collinear points: span 1 has controls (0, 0) and (2/3, 0),
  // span 2 (4/3, 0) and (2, 0).
  const auto path = curve({{0, 0}, {1, 0}, {2, 0}}, "catmullRom");
  ASSERT_EQ(path.size(), 25u);
  expect_at(path[6], Op::Line, 0.375 * (2.0 / 3) + 0.125, 0);
  expect_at(path[12], Op::Line, 1, 0);
  expect_at(path[18], Op::Line, 0.125 * 1 + 0.375 * (4.0 / 3) + 0.375 * 2 + 0.125 * 2, 0);
  // alpha 1 (chordal) gives the same controls here, since every chord is 1.
  EXPECT_EQ(curve({{0, 0}, {1, 0}, {2, 0}}, "catmullRom", 1.0).size(), 25u);
}

TEST(PathsCurves, CatmullRomWithRepeatedPointsStaysFinite) {
  const auto path = curve({{0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 0}}, "catmullRom", 0.5);
  ASSERT_EQ(path.size(), 1u + 4 * 12);
  for (const PathSeg& seg : path) {
    EXPECT_TRUE(std::isfinite(seg.x) && std::isfinite(seg.y));
  }
  expect_at(path.back(), Op::Line, 2, 0);
}

TEST(PathsCurves, BasisSpline) {
  const auto path = curve({{0, 0}, {6, 6}, {12, 0}}, "basis");
  ASSERT_EQ(path.size(), 1u + 1 + 12 + 12 + 1);
  expect_at(path[0], Op::Move, 0, 0);
  expect_at(path[1], Op::Line, 1, 1);  // (5 p0 + p1) / 6
  // Span from (1, 1) with controls (2, 2), (4, 4) to (6, 4).
  expect_at(path[7], Op::Line, 0.125 * 1 + 0.375 * 2 + 0.375 * 4 + 0.125 * 6,
            0.125 * 1 + 0.375 * 2 + 0.375 * 4 + 0.125 * 4);
  expect_at(path[13], Op::Line, 6, 4);
  // Last span: controls (8, 4), (10, 2), end (11, 1); then the last point.
  expect_at(path[25], Op::Line, 11, 1);
  expect_at(path[26], Op::Line, 12, 0);
}

}  // namespace paths_curves_test
}  // namespace plv_pptx_engine::chart
