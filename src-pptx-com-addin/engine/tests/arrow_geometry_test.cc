#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "annotations_fixture.h"
#include "plv_pptx_engine/arrow_geometry/geometry.h"
#include "plv_pptx_engine/bar/stack.h"

namespace plv_pptx_engine::arrow_geometry {
namespace arrow_geometry_test {

using plv_json::Value;
using testing_ann::Loaded;

// A whole column from x0 to x0 + 40 spanning top..bottom with value `v`.
Bar column(std::int64_t category, double x0, double top, double bottom, double v) {
  Bar b;
  b.category = category;
  b.x0 = x0;
  b.x1 = x0 + 40;
  b.mid = x0 + 20;
  b.top = top;
  b.bottom = bottom;
  b.value = v;
  return b;
}

DiffInput diff(std::size_t from, std::size_t to) {
  DiffInput in;
  in.start_column = from;
  in.end_column = to;
  in.label_along = 30;
  in.label_across = 16;
  return in;
}

TEST(ArrowDifferenceGeometry, LegsSpineAndPushedSpine) {
  Ctx ctx;
  ctx.bars = {column(0, 100, 200, 400, 5), column(1, 200, 300, 400, 2),
              column(2, 300, 250, 400, 4)};
  // Ends 0 and 1 only: legs 6 px above the tops, spine 18 px beyond the
  // higher leg unless a bar under the widened span pushes it.
  const auto g = difference(ctx, diff(0, 1), Offsets{});
  ASSERT_TRUE(g);
  EXPECT_EQ(g->side, Side::Above);
  EXPECT_DOUBLE_EQ(g->from_y, 194);
  EXPECT_DOUBLE_EQ(g->to_y, 294);
  EXPECT_DOUBLE_EQ(g->spine, 176);
  EXPECT_DOUBLE_EQ(g->label_cx, (123 + 217) / 2.0);
  EXPECT_DOUBLE_EQ(g->label.y, 176 - 8);

  // A taller bar between the ends pushes the spine 20 px above its top.
  ctx.bars[1] = column(1, 200, 100, 400, 9);
  const auto pushed = difference(ctx, diff(0, 2), Offsets{});
  ASSERT_TRUE(pushed);
  EXPECT_DOUBLE_EQ(pushed->spine, 80);

  // A manual offset towards the bars stops 10 px beyond the farther leg.
  DiffInput down = diff(0, 2);
  down.bar_offset = 500;
  EXPECT_DOUBLE_EQ(difference(ctx, down, Offsets{})->spine, 194 - 10);

  EXPECT_FALSE(difference(ctx, diff(0, 7), Offsets{}));
}

TEST(ArrowDifferenceGeometry, NegativeAndFallingBarsHangBelow) {
  Ctx ctx;
  ctx.bars = {column(0, 100, 300, 380, -5), column(1, 200, 300, 350, -2)};
  const auto g = difference(ctx, diff(0, 1), Offsets{});
  ASSERT_TRUE(g);
  EXPECT_EQ(g->side, Side::Below);
  EXPECT_DOUBLE_EQ(g->from_y, 386);
  EXPECT_DOUBLE_EQ(g->spine, std::max(386.0 + 18, 380 + 20.0));

  // Mixed signs: above both.
  ctx.bars[1].value = 3;
  EXPECT_EQ(difference(ctx, diff(0, 1), Offsets{})->side, Side::Above);

  // Two falling waterfall columns with total labels: legs 12 px below the
  // larger of body and label.
  Ctx wf;
  Bar a = column(0, 100, 200, 300, 5);
  a.falls = true;
  a.end = 300;
  a.total_box = plv_pptx_scene::Rect{105, 305, 30, 15};
  Bar b = column(1, 200, 220, 320, 3);
  b.falls = true;
  b.end = 320;
  wf.bars = {a, b};
  const auto f = difference(wf, diff(0, 1), Offsets{});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->side, Side::Below);
  EXPECT_DOUBLE_EQ(f->from_y, 320 + 12);
  EXPECT_DOUBLE_EQ(f->to_y, 320 + 6);

  // A falling column under an arrow above: the leg meets its running total.
  b.falls = false;
  wf.bars[1] = b;
  a.falls = false;
  a.end = 260;
  wf.bars[0] = a;
  EXPECT_DOUBLE_EQ(difference(wf, diff(0, 1), Offsets{})->from_y, 260);
}

TEST(ArrowCagrGeometry, SlopeOffsetsAndCeiling) {
  Ctx ctx;
  ctx.ceiling = 10;
  ctx.bars = {column(0, 100, 300, 400, 2), column(1, 300, 50, 400, 9)};
  CagrInput in;
  in.start_column = 0;
  in.end_column = 1;
  const auto g = cagr(ctx, in);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->side, Side::Above);
  // The lower end rises to keep the slope at 30 degrees (|dx| = 200); the
  // line then clears the end column's corner by 4 px, lifting both ends.
  EXPECT_NEAR(g->from_anchor - g->to_anchor, 200 * 0.5773502691896256, 1e-9);
  const double at_corner = g->from_anchor + (g->to_anchor - g->from_anchor) * 180 / 200;
  EXPECT_NEAR(at_corner, 50 - 4, 1e-9);

  in.start_offset = 80;
  const auto down = cagr(ctx, in);
  EXPECT_DOUBLE_EQ(down->start_y, down->from_anchor + 50);
  in.start_offset = -5000;
  EXPECT_DOUBLE_EQ(cagr(ctx, in)->start_y, 10);

  // Opposite signs: across, no clearance, and a lift does not move it.
  ctx.bars[1].value = -3;
  in.start_offset.reset();
  in.lift = 40;
  const auto across = cagr(ctx, in);
  EXPECT_EQ(across->side, Side::Across);
  EXPECT_DOUBLE_EQ(across->from_anchor, 294);
}

TEST(ArrowCagrGeometry, BarsUnderTheLineLiftIt) {
  Ctx ctx;
  ctx.bars = {column(0, 100, 300, 400, 2), column(1, 200, 150, 400, 9),
              column(2, 300, 300, 400, 2)};
  CagrInput in;
  in.start_column = 0;
  in.end_column = 2;
  in.label_along = 20;
  in.label_across = 10;
  const auto g = cagr(ctx, in);
  ASSERT_TRUE(g);
  // The line keeps 12 px above the middle bar (its label only needs 4 px).
  EXPECT_DOUBLE_EQ(g->from_anchor, 150 - 12);
  EXPECT_DOUBLE_EQ(g->from_anchor, g->to_anchor);
}

TEST(ArrowGeometryContext, BarsBoxesAndObstacles) {
  Loaded doc(plv_json::must_parse(R"({"chartType":"stackedBar","canvas":{"width":800,"height":500},
    "annotations":{"totals":{"visible":true}},
    "seriesData":[["", "A", "B", "C"], ["S1", 3, 0, -4], ["S2", 1, 0, 1]]})"),
             100, 50, 600, 400, -5, 5);
  const bar::Inputs in = doc.inputs();
  ArrowFrame f;
  f.positions = {100, 300, 500};
  f.band_width = 100;
  f.scale = [](double v) { return 250 - 40 * v; };
  f.obstacles = {
      plv_pptx_scene::Rect{130, 50, 40, 20},   // above column A: joins its total box
      plv_pptx_scene::Rect{290, 100, 20, 20},  // centred on B's left edge: an obstacle entry
      plv_pptx_scene::Rect{530, 50, 40, 20}};  // above the negative column C: not attached
  const Ctx ctx = context(in, doc.laid.values, f, flags::Switches{false, false});
  ASSERT_EQ(ctx.bars.size(), 5u);
  EXPECT_DOUBLE_EQ(ctx.bars[0].value, 4);
  EXPECT_DOUBLE_EQ(ctx.bars[0].top, 250 - 40 * doc.laid.values.positive_sums[0]);
  ASSERT_TRUE(ctx.bars[0].total_box);
  EXPECT_DOUBLE_EQ(ctx.bars[0].total_box->y, 50);  // grown by the obstacle
  EXPECT_FALSE(ctx.bars[1].total_box);             // a total of exactly 0 has no box
  EXPECT_TRUE(ctx.bars[2].total_box);              // below the negative column
  EXPECT_GT(ctx.bars[2].total_box->y, ctx.bars[2].bottom);
  EXPECT_TRUE(ctx.bars[3].obstacle);
  EXPECT_EQ(ctx.bars[3].category, -1);
  EXPECT_TRUE(ctx.bars[4].obstacle);
  EXPECT_EQ(ctx.bar(1, std::nullopt), &ctx.bars[1]);
  EXPECT_EQ(ctx.bar(7, std::nullopt), nullptr);
  EXPECT_DOUBLE_EQ(ctx.ceiling, 10);
  EXPECT_DOUBLE_EQ(ctx.bottom, 500);
  EXPECT_DOUBLE_EQ(ctx.lane_margin, 0.25 * (ctx.bottom - ctx.top));
}

TEST(ArrowGeometryContext, HorizontalTotalsTurnIntoTheValueUpFrame) {
  Loaded doc(plv_json::must_parse(R"({"chartType":"stackedBar","orientation":"horizontal",
    "canvas":{"width":800,"height":500},"annotations":{"totals":{"visible":true}},
    "seriesData":[["", "A"], ["S1", 3]]})"),
             100, 50, 600, 400, 0, 5);
  ArrowFrame f;
  f.positions = {100};
  f.band_width = 60;
  f.scale = [](double v) { return 100 + 100 * v; };
  const Ctx ctx = context(doc.inputs(), doc.laid.values, f, flags::Switches{false, false});
  ASSERT_EQ(ctx.bars.size(), 1u);
  const Bar& b = ctx.bars[0];
  // The bar runs from x 100 to 400 on the canvas: -400..-100 upwards.
  EXPECT_DOUBLE_EQ(b.top, -400);
  EXPECT_DOUBLE_EQ(b.bottom, -100);
  ASSERT_TRUE(b.total_box);
  // The label right of the bar end (x = 403.5) lies above the bar here.
  EXPECT_DOUBLE_EQ(b.total_box->y + b.total_box->h, -403.5);
  EXPECT_DOUBLE_EQ(ctx.ceiling, -790);
}

TEST(ArrowGeometryContext, ClusteredBarLookupFallsBack) {
  Ctx ctx;
  ctx.clustered = true;
  Bar s0 = column(0, 100, 0, 10, 1);
  s0.kind = Bar::Kind::Series;
  s0.series = 0;
  Bar s1 = s0;
  s1.series = 1;
  ctx.bars = {s0, s1};
  EXPECT_EQ(ctx.bar(0, 1), &ctx.bars[1]);
  EXPECT_EQ(ctx.bar(0, 5), &ctx.bars[0]);
  EXPECT_EQ(ctx.bar(0, std::nullopt), &ctx.bars[0]);
  EXPECT_EQ(ctx.bar(1, 0), nullptr);
}

}  // namespace arrow_geometry_test
}  // namespace plv_pptx_engine::arrow_geometry
