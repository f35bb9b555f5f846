/*
 * Checks how a chart's legend and size key are laid out when they dock on a side of the plot.
 * alignment_of reads an alignment from a position string, extents gives the limits of a side,
 * docked lists the items on it, and solve_band packs items into rows. shared_row and in_shared_row
 * answer nothing while the legend docks alone. The last test follows a row of two through the
 * right-hand bar stack, where it replaces the legend's own entry. The band tests build their
 * guides by hand; the docking tests lay out a LayoutFixture made from JSON.
 */
#include "plv_pptx_engine/guides/guides.h"

#include <gtest/gtest.h>

#include "layout_fixture.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/side_stacks.h"

namespace plv_pptx_engine::guides {
namespace guides_docking_test {

using testing::LayoutFixture;

// The four sizes are all doubles, so the compiler won't catch a swapped pair: along runs with the
// side, across runs away from it, then come the edge and inner gaps.
Guide guide(Kind kind, Align align, double along, double across, double edge, double inner) {
  Guide g;
  g.kind = kind;
  g.align = align;
  g.along = along;
  g.across = across;
  g.edge_gap = edge;
  g.inner_gap = inner;
  return g;
}

TEST(GuidesAlignment, FromPositionSuffix) {
  struct Case {
    std::string_view position;
    Align align;
  };
  const Case cases[] = {
      {"rightCenter", Align::Centre}, {"bottomLeft", Align::Start}, {"rightTop", Align::Start},
      {"topRight", Align::End},       {"right", Align::End},        {"Center", Align::Centre},
      {"xCenter", Align::Centre},     {"Left", Align::Start},       {"Top", Align::Start},
      {"free", Align::End},
  };
  // Case matters: "Left" matches as a suffix, while lower-case "right" matches nothing and falls
  // to End, as "free" does.
  for (const Case& c : cases) EXPECT_EQ(alignment_of(c.position), c.align) << c.position;
}

TEST(GuidesBand, LegendAndSizeKeyShareARightRow) {
  // Band 40..400 on a 500 high canvas, margin 4, gap 16: the two start-aligned
  // items take 40 + 16 + 50 = 106 from 40.
  const Extents e{4, 496, 40, 220, 400, 16};
  const std::vector<Guide> items{
      guide(Kind::Legend, Align::Start, 40, 120, 0, 8),
      guide(Kind::SizeKey, Align::Start, 50, 90, 2, 10),
  };
  const std::vector<Row> rows = solve_band(items, e);
  ASSERT_EQ(rows.size(), 1u);
  const Row& row = rows[0];
  EXPECT_EQ(row.depth, 128);  // 120 + 0 + 8 beats 90 + 2 + 10
  ASSERT_EQ(row.guides.size(), 2u);
  EXPECT_EQ(row.guides[0].across_offset, 0);
  // Half of the spare depth goes before the shallower item: 2 + 13 = 15, which centres it in the
  // row of 128.
  EXPECT_EQ(row.guides[1].across_offset, 2 + (128 - 102) * 0.5);
  EXPECT_EQ(row.guides[0].group_extent, 106);
  EXPECT_EQ(row.guides[1].group_extent, 106);
  // Offsets count from the start of the group, not of the canvas: the second item begins after 40
  // + 16 = 56.
  EXPECT_EQ(row.guides[0].group_offset, 0);
  EXPECT_EQ(row.guides[1].group_offset, 56);
}

TEST(GuidesBand, ItemsThatOverflowTakeSeparateRows) {
  // The band starts at 4, so 100 + 16 + 80 = 196 would end at 200, beyond the maximum of 196.
  const Extents e{4, 196, 4, 100, 196, 16};
  const std::vector<Guide> items{
      guide(Kind::Legend, Align::Start, 100, 10, 0, 0),
      guide(Kind::SizeKey, Align::Start, 80, 10, 0, 0),  // 196 > max
  };
  EXPECT_EQ(solve_band(items, e).size(), 2u);
  // A start and an end group that meet closer than the gap also split.
  const std::vector<Guide> apart{
      guide(Kind::Legend, Align::Start, 90, 10, 0, 0),
      guide(Kind::SizeKey, Align::End, 90, 10, 0, 0),
  };
  // The start item covers 4..94 and the end item 106..196. Only 12 lies between them, less than
  // the gap of 16.
  EXPECT_EQ(solve_band(apart, e).size(), 2u);
  const std::vector<Guide> fitting{
      guide(Kind::Legend, Align::Start, 80, 10, 0, 0),
      guide(Kind::SizeKey, Align::End, 80, 10, 0, 0),
  };
  // With 80 each they cover 4..84 and 116..196, and the 32 between them is enough for one row.
  EXPECT_EQ(solve_band(fitting, e).size(), 1u);
}

TEST(GuidesBand, CentreGroupAroundTheBandMiddle) {
  const Extents e{0, 1000, 0, 500, 1000, 10};
  // The row is copied out by value because the vector is a temporary that ends with this
  // statement; a reference to its front would dangle.
  const Row row = solve_band({guide(Kind::Legend, Align::Centre, 100, 5, 1, 1),
                              guide(Kind::SizeKey, Align::Centre, 60, 9, 0, 0)},
                             e)
                      .front();
  ASSERT_EQ(row.guides.size(), 2u);
  // 100 + 10 + 60 = 170 for the group, and the second item starts after 100 + 10.
  EXPECT_EQ(row.guides[1].group_extent, 170);
  EXPECT_EQ(row.guides[1].group_offset, 110);
}

TEST(GuidesExtents, MarginAndGapFromFonts) {
  struct Case {
    const char* json;
    double margin, gap;
  };
  // In these cases the legend's font size moves only the gap, and the label size of the visible
  // left axis only the margin.
  const Case cases[] = {
      {R"({})", 4, 16},
      {R"({"legend":{"text":{"fontSize":11}}})", 4, 16},
      {R"({"legend":{"text":{"fontSize":9}}})", 4, 13},
      {R"({"axes":{"left":{"visible":true,"labels":{"fontSize":10}}}})", 3.5, 16},
  };
  for (const Case& c : cases) {
    LayoutFixture f(c.json);
    // The fixture's canvas is 800 by 500, so a horizontal side measures its maximum from 800 and a
    // vertical one from 500.
    const Extents top = extents(f.inputs(), "top", 100, 700);
    EXPECT_EQ(top.min, c.margin) << c.json;
    EXPECT_EQ(top.gap, c.gap) << c.json;
    EXPECT_EQ(top.max, 800 - c.margin);
    EXPECT_EQ(top.start, c.margin);
    EXPECT_EQ(top.centre, 400);
    EXPECT_EQ(top.end, 700);
    // The bounds come reversed here: the end is raised to the start, which leaves an empty band
    // instead of a negative one.
    const Extents left = extents(f.inputs(), "left", 30, 10);
    EXPECT_EQ(left.start, 30);
    EXPECT_EQ(left.end, 30);  // max(b, a)
    EXPECT_EQ(left.max, 500 - c.margin);
  }
}

TEST(GuidesDocked, LegendAloneHasNoSharedRow) {
  LayoutFixture f(R"({"legend":{"visible":true,"position":"rightCenter"}})");
  // The pair is width, then height; the right side swaps them into across and along.
  f.measured.legend_size = std::pair{70.0, 40.0};
  const auto items = docked(f.inputs(), "right");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, Kind::Legend);
  EXPECT_EQ(items[0].along, 40);  // its height along a vertical side
  EXPECT_EQ(items[0].across, 70);
  EXPECT_EQ(items[0].align, Align::Centre);
  EXPECT_TRUE(docked(f.inputs(), "left").empty());
  // A name that is no side gives an empty list, not an error.
  EXPECT_TRUE(docked(f.inputs(), "middle").empty());
  EXPECT_FALSE(shared_row(f.inputs(), "right", 0, 500).has_value());
}

TEST(GuidesDocked, LegendSizeFromBoxLessInset) {
  LayoutFixture f(R"({"legend":{"visible":true,"position":"bottom"}})");
  // With no legend_size set, the size comes from the measured box: 90 - 10 = 80 wide and 30 - 4 =
  // 26 high. A horizontal side takes the width as along.
  f.measured.legend = plv_pptx_scene::Rect{0, 0, 90, 30};
  f.spacing.legend_inset = {10, 4};
  const auto items = docked(f.inputs(), "bottom");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].along, 80);
  EXPECT_EQ(items[0].across, 26);
  EXPECT_EQ(items[0].align, Align::End);
}

TEST(GuidesInSharedRow, NoneWithoutTwoItems) {
  LayoutFixture f(R"({"legend":{"visible":true,"position":"topLeft"}})");
  solver::Solved solved;
  solved.plot = {40, 30, 700, 400};
  EXPECT_FALSE(in_shared_row(f.inputs(), solved, "top", Kind::Legend).has_value());
}

}  // namespace guides_docking_test
}  // namespace plv_pptx_engine::guides

namespace plv_pptx_engine::guides {
namespace guides_docking_test {

// A bubble chart whose legend and size key both dock on one side.
std::string bubble(std::string_view legend_pos, std::string_view key_pos, std::string_view extra) {
  // The pieces are spliced in unescaped. `extra` lands just before the closing brace, so it must
  // be empty or begin with a comma.
  return std::string(R"({"chartType":"scatter","scatter":{"diameter":10},
    "seriesData":[["", "X", "Y", "Size", "Group"], ["P1", 10, 15, 20, "A"], ["P2", 12, 25, 45, "B"]],
    "legend":{"visible":true,"position":")") +
         std::string(legend_pos) + R"("},"sizeKey":{"visible":true,"position":")" +
         std::string(key_pos) + R"("})" + std::string(extra) + "}";
}

TEST(GuidesDockedPair, LegendAndSizeKeyShareTheRightSide) {
  LayoutFixture f(bubble("rightTop", "rightTop", ""));
  f.measured.legend_size = std::pair{60.0, 40.0};
  const auto items = docked(f.inputs(), "right");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, Kind::Legend);  // dock order 0 before 1
  EXPECT_EQ(items[1].kind, Kind::SizeKey);
  // The band 40..400 must match the top and bottom of the PlotRect below, or the row's depth and
  // the stack's size would come from different bands.
  const auto row = shared_row(f.inputs(), "right", 40, 400);
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->guides.size(), 2u);
  const bar::Stack right = bar::right_stack(f.inputs({bar::PlotRect{40, 400, 60, 700}}), {});
  EXPECT_EQ(right.get("guides:right:0").size, row->depth);
  // Asking the stack for a name it doesn't hold gives size 0, so this shows that the legend's
  // space isn't reserved twice.
  EXPECT_EQ(right.get("legend").size, 0);  // no separate legend item

  // The legend then stands in the shared row of the solved layout.
  solver::Solved solved;
  // The same plot as the PlotRect above, now as origin and size: 60 + 640 = 700 and 40 + 360 =
  // 400.
  solved.plot = {60, 40, 640, 360};
  solved.right = right;
  const auto placed = in_shared_row(f.inputs(), solved, "right", Kind::Legend);
  ASSERT_TRUE(placed.has_value());
  // The stack entry says where the row starts, and across_offset where the legend stands inside
  // it.
  EXPECT_EQ(placed->position, right.get("guides:right:0").start + placed->guide.across_offset);

  // A legend dock order of 2 puts it after the size key.
  LayoutFixture g(bubble("rightTop", "rightTop", ""));
  // Set before docked() reads the document; 2 then sorts after the size key's 1.
  g.chart.document["legend"]["dockOrder"] = 2;
  g.measured.legend_size = std::pair{60.0, 40.0};
  const auto reordered = docked(g.inputs(), "right");
  ASSERT_EQ(reordered.size(), 2u);
  EXPECT_EQ(reordered[0].kind, Kind::SizeKey);
}

}  // namespace guides_docking_test
}  // namespace plv_pptx_engine::guides
