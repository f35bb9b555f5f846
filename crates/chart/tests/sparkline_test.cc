// In-cell sparklines.

#include <gtest/gtest.h>

#include "cellwright_chart/sparkline.h"

namespace cellwright_chart::sparkline {
namespace {

using Kind = cellwright_model::features::SparklineKind;
using Opt = std::optional<double>;
constexpr Rgba kBlue{43, 124, 211, 255};

template <class T>
std::vector<const T*> all(const std::vector<Prim>& prims) {
  std::vector<const T*> out;
  for (const auto& p : prims)
    if (const T* q = p.as<T>()) out.push_back(q);
  return out;
}

TEST(ChartSparkline, NothingWithoutRoomOrNumbers) {
  EXPECT_TRUE(render_sparkline(Kind::Line, {1, 2}, kBlue, false, 0.5f, 20).empty());
  EXPECT_TRUE(render_sparkline(Kind::Line, {1, 2}, kBlue, false, 20, 2e6f).empty());
  EXPECT_TRUE(render_sparkline(Kind::Column, {std::nullopt, NAN}, kBlue, false, 50, 20).empty());
  EXPECT_TRUE(render_sparkline(Kind::Column, {}, kBlue, false, 50, 20).empty());
}

TEST(ChartSparkline, LinesMarkersAndConstants) {
  // One value: one marker in the middle whatever the flag.
  auto p = render_sparkline(Kind::Line, {5}, kBlue, false, 50, 20);
  ASSERT_EQ(all<Prim::Circle>(p).size(), 1u);
  EXPECT_EQ(all<Prim::Circle>(p)[0]->cx, 25);
  EXPECT_EQ(all<Prim::Circle>(p)[0]->cy, 10);
  // A 20-high cell: inset 2 and markers of radius 1.6; a constant line at mid-height.
  p = render_sparkline(Kind::Line, {3, 3, 3}, kBlue, true, 50, 20);
  const auto lines = all<Prim::Line>(p);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->points.front(), (Point{2, 10}));
  EXPECT_EQ(lines[0]->points.back(), (Point{48, 10}));
  EXPECT_EQ(lines[0]->width, 1.25f);
  EXPECT_FLOAT_EQ(all<Prim::Circle>(p).at(0)->r, 1.6f);
  // Gaps split the line.
  p = render_sparkline(Kind::Line, {1, 2, std::nullopt, 3, 4}, kBlue, false, 50, 20);
  EXPECT_EQ(all<Prim::Line>(p).size(), 2u);
  EXPECT_TRUE(all<Prim::Circle>(p).empty());
}

TEST(ChartSparkline, ColumnsAndWinLoss) {
  auto p = render_sparkline(Kind::Column, {3, -2, 0}, kBlue, false, 60, 20);
  auto bars = all<Prim::Rect>(p);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0]->fill, kBlue);
  EXPECT_EQ(bars[1]->fill, kNegative);
  // Zero line at 2 + 16 × 3/5; the 3 bar reaches the inset at the top, −2 hangs below.
  const float zero = 2 + 16 * 3.0f / 5;
  EXPECT_FLOAT_EQ(bars[0]->y, 2);
  EXPECT_FLOAT_EQ(bars[0]->y + bars[0]->h, zero);
  EXPECT_FLOAT_EQ(bars[1]->y, zero);
  EXPECT_FLOAT_EQ(bars[2]->h, 0.5f);
  EXPECT_FLOAT_EQ(bars[2]->y, zero);

  p = render_sparkline(Kind::WinLoss, {3, -2, 0}, kBlue, false, 60, 20);
  bars = all<Prim::Rect>(p);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_FLOAT_EQ(bars[0]->h, bars[1]->h);
  EXPECT_EQ(bars[1]->fill, kNegative);
}

TEST(ChartSparkline, LongRunsAreThinnedAndStayInTheBox) {
  std::vector<Opt> v;
  for (int i = 0; i < 200000; ++i) v.push_back(i % 2 ? 1e308 : -1e308);
  const auto p = render_sparkline(Kind::Line, v, kBlue, true, 100, 20);
  const auto lines = all<Prim::Line>(p);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_LE(lines[0]->points.size(), 4000u);
  EXPECT_LT(all<Prim::Circle>(p).size(), 1000u);
  for (const auto* l : lines)
    for (Point q : l->points) {
      EXPECT_GE(q.y, 0);
      EXPECT_LE(q.y, 20);
    }
}

}  // namespace
}  // namespace cellwright_chart::sparkline
