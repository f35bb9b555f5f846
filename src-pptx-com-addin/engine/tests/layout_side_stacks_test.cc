/*
 * Checks how the bar layout reserves room around the plot, one stack of named, sized items per
 * side of the canvas. A test builds a chart from JSON in a fixture, overwrites measured sizes
 * where they matter, then passes `f.inputs()` to a stack function and reads items by name. Items
 * run from the canvas edge inwards, ending with the chart padding, so the name lists check order
 * as well as content. An item can be missing from the list or be listed with `present` false, and
 * the tests tell these two states apart. The gap functions the stacks rest on are tested directly.
 */
#include "plv_pptx_engine/bar/side_stacks.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout_fixture.h"

namespace plv_pptx_engine::bar {
namespace layout_side_stacks_test {

using testing::LayoutFixture;

std::vector<std::string> names(const Stack& s) {
  std::vector<std::string> out;
  for (const StackItem& i : s.items) out.push_back(i.name);
  return out;
}

// Returns a pointer into `s.items`, or null when the stack has no such item. Several tests pass a
// temporary stack, which lives until the end of the full expression, so the result must be used in
// that same statement.
const StackItem* item(const Stack& s, std::string_view name) {
  for (const StackItem& i : s.items) {
    if (i.name == name) return &i;
  }
  return nullptr;
}

const axes::Fit kAsIs{axes::CategoryFit::AsIs, 0};

TEST(LayoutAxisLabelGap, LabelAndTickParts) {
  struct Case {
    const char* labels;
    const char* ticks;  // nullptr: none
    double gap;
  };
  // The label part is half an em by default, at 4/3 px per pt: 12 pt gives 12 x 0.5 x 4/3 = 8 and
  // 9 pt gives 6. A font size of 0 falls back to the default, and a negative distance ends at 0.
  // Visible ticks compete with it through their length (6 when not given) plus a part that grows
  // with the font, and the larger of the two wins.
  const Case cases[] = {
      {R"({})", nullptr, 8},
      {R"({"distanceFromAxis":-3})", nullptr, 0},
      {R"({"fontSize":12})", nullptr, 8},
      {R"({"fontSize":9})", nullptr, 6},
      {R"({"fontSize":0})", nullptr, 8},
      {R"({"fontSize":12,"distanceFromAxis":0})", nullptr, 0},
      {R"({"fontSize":12})", R"({"visible":true})", 8},  // 6 + 2 ties the label part
      {R"({"fontSize":24,"distanceFromAxis":1})", R"({"visible":true})", 10},  // 6 + 4
      {R"({"fontSize":24,"distanceFromAxis":1})", R"({"visible":true,"length":9})", 13},
      {R"({})", R"({"visible":true})", 8},  // 6 + 2 does not beat 8
      {R"({"distanceFromAxis":1})", R"({"visible":true})", 8},
      {R"({"fontSize":1,"distanceFromAxis":1})", R"({"visible":true,"length":1})", 2.5},
      {R"({"fontSize":12})", R"({"visible":"yes"})", 8},
  };
  for (const Case& c : cases) {
    const plv_json::Value labels = plv_json::must_parse(c.labels);
    const plv_json::Value ticks = c.ticks ? plv_json::must_parse(c.ticks) : plv_json::Value();
    EXPECT_EQ(axis_label_gap(labels, c.ticks ? &ticks : nullptr), c.gap)
        << c.labels << " " << (c.ticks ? c.ticks : "-");
  }
}

TEST(LayoutChartPadding, LargestRequestAndTopCeiling) {
  LayoutFixture f(R"({})");
  // The requests are not added up: the larger one, 12.2, wins over 3. The top stack rounds it up
  // to 13 while the left stack keeps the fraction.
  const std::vector<requests::Request> asks{{"a", 12.2}, {"b", 3}};
  const Stack top = top_stack(f.inputs(), asks);
  EXPECT_EQ(top.get("topChartPadding").size, 13);
  const Stack left = left_stack(f.inputs(), asks, kAsIs);
  EXPECT_EQ(left.get("leftChartPadding").size, 12.2);
  EXPECT_EQ(right_stack(f.inputs(), {}).get("rightChartPadding").size, 0);
  // Without requests the padding is 0, and a negative request cannot pull it below that.
  EXPECT_EQ(chart_padding({{"a", -4}}), 0);
}

TEST(LayoutTopStack, WithoutTitlesKeepsSixAbsentEntries) {
  // A visible title with empty text counts as no title. Its entries and those of the subtitle stay
  // listed with size 0, so the total of 8 comes from `topOffsetIfNoTitle` alone.
  LayoutFixture f(R"({"title":{"visible":true,"text":""}})");
  const Stack top = top_stack(f.inputs(), {});
  const std::vector<std::string> expected{
      "titleTopPadding",    "title",    "titleBottomPadding", "subtitleTopPadding",
      "subtitle",           "subtitleBottomPadding", "topOffsetIfNoTitle", "legendTopPadding",
      "legend",             "legendBottomPadding", "topChartPadding"};
  EXPECT_EQ(names(top), expected);
  for (int i = 0; i < 6; ++i) {
    EXPECT_FALSE(top.items[i].present);
    EXPECT_EQ(top.items[i].size, 0);
  }
  EXPECT_EQ(top.get("topOffsetIfNoTitle").size, 8);
  EXPECT_EQ(top.total, 8);
}

TEST(LayoutTopStack, ShownTitleUsesTokensAndOverrides) {
  LayoutFixture f(R"({"title":{"visible":true,"text":"Sales","fontSize":22,
                       "spacing":{"inner":1}}})");
  f.measured.title_height = 30;
  const Stack top = top_stack(f.inputs(), {});
  // With a title shown the fallback offset is left out of the list altogether, whereas the unused
  // subtitle keeps an entry that is not present.
  EXPECT_EQ(item(top, "topOffsetIfNoTitle"), nullptr);
  EXPECT_TRUE(item(top, "title")->present);
  EXPECT_EQ(top.get("titleTopPadding").size, 6);  // titleAbove 3 at 11 pt scaled to 22 pt
  EXPECT_EQ(top.get("title").size, 30);
  // `spacing.inner` counts in em of the title font: 1 x 22 pt x 4/3 = 29.33 px. The third has no
  // exact double, hence the tolerance.
  EXPECT_NEAR(top.get("titleBottomPadding").size, 22 * 1 * 4.0 / 3, 1e-12);
  EXPECT_FALSE(item(top, "subtitle")->present);
}

TEST(LayoutSideLegend, PrefixOfSideNameAndItemNames) {
  LayoutFixture f(R"({"legend":{"visible":true,"position":"rightBottom"}})");
  // Width and height: a legend at the side takes its width, 70, from the right stack, and the left
  // stack reserves nothing for it.
  f.measured.legend_size = std::pair{70.0, 40.0};
  const Stack right = right_stack(f.inputs(), {});
  EXPECT_EQ(right.get("legend").size, 70);
  EXPECT_GT(right.get("PaddingLeftOfRHSLegend").size, 0);
  EXPECT_EQ(item(right, "legendEdgePadding"), nullptr);  // no spacing.edge given
  EXPECT_EQ(left_stack(f.inputs(), {}, kAsIs).get("legend").size, 0);

  LayoutFixture b(R"({"legend":{"visible":true,"position":"bottomCenter","spacing":{"edge":1}}})");
  // A legend below the plot is sized from this rectangle instead, and it is the height, 30, that
  // counts.
  b.measured.legend = plv_pptx_scene::Rect{0, 0, 120, 30};
  const Stack bottom = bottom_stack(b.inputs(), {}, 600, kAsIs);
  EXPECT_EQ(bottom.get("legend").size, 30);
  EXPECT_NE(item(bottom, "legendEdgePadding"), nullptr);
  EXPECT_NE(item(bottom, "legendPadding"), nullptr);
  // The top groups only test "top": a bottom legend leaves them absent.
  EXPECT_FALSE(item(top_stack(b.inputs(), {}), "legend")->present);
}

TEST(LayoutLeftStack, ValueAxisItemsAndLevelRoom) {
  LayoutFixture f(R"({"axes":{"left":{"visible":true,"id":"primaryRange",
                       "labels":{"fontSize":12},"tickMarks":{"visible":true}}}})");
  bar::Inputs in = f.inputs();
  // Set on the inputs directly, since level edges do not come from the chart JSON here. The left
  // edge of 7 becomes an item of that size, while the level line edge of 0 adds no item at all.
  in.value_max = 40;
  in.level_arrow_edges.left = 7;
  in.level_line_edges.left = 0;
  const Stack left = left_stack(in, {}, kAsIs);
  const std::vector<std::string> expected{"boundPadding", "levelArrowLeftEdge", "leftLabel",
                                          "axisDistance", "leftChartPadding"};
  EXPECT_EQ(names(left), expected);
  EXPECT_EQ(left.get("boundPadding").size, 4);
  EXPECT_EQ(left.get("levelArrowLeftEdge").size, 7);
  EXPECT_GT(left.get("leftLabel").size, 0);

  // Hiding the labels drops the label item but keeps the distance to the axis. Below, `enabled`
  // false outweighs `visible` true and removes the distance too.
  LayoutFixture hidden(R"({"axes":{"left":{"visible":true,"labels":{"visible":false}}}})");
  const Stack no_labels = left_stack(hidden.inputs(), {}, kAsIs);
  EXPECT_EQ(item(no_labels, "leftLabel"), nullptr);
  EXPECT_NE(item(no_labels, "axisDistance"), nullptr);
  LayoutFixture disabled(R"({"axes":{"left":{"visible":true,"enabled":false}}})");
  EXPECT_EQ(item(left_stack(disabled.inputs(), {}, kAsIs), "axisDistance"), nullptr);
}

TEST(LayoutBottomStack, LabelItemStaysAbsentWhenEmpty) {
  // Labels above the axis take no room at the bottom.
  LayoutFixture f(R"({"axes":{"bottom":{"visible":true,"id":"domain",
                       "labels":{"position":"top"}}}})");
  const Stack bottom = bottom_stack(f.inputs(), {}, 600, kAsIs);
  const StackItem* label = item(bottom, "bottomLabel");
  // Unlike `leftLabel` on the left side, the bottom label entry stays in the list when it takes no
  // room, so code that looks it up by name must test `present`.
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->present);
  EXPECT_EQ(label->size, 0);
  EXPECT_NE(item(bottom, "axisDistance"), nullptr);

  LayoutFixture shown(R"({"axes":{"bottom":{"visible":true,"id":"domain"}}})");
  EXPECT_TRUE(item(bottom_stack(shown.inputs(), {}, 600, kAsIs), "bottomLabel")->present);
}

TEST(LayoutBottomStack, FootnoteGroup) {
  LayoutFixture f(R"({"footnote":{"visible":true,"text":"Source","fontSize":6}})");
  // The measured height is used as it is, whatever the font size. The label entry is listed even
  // though this chart configures no axis, but `axisDistance` is not.
  f.measured.footnote_height = 9;
  const Stack bottom = bottom_stack(f.inputs(), {}, 600, kAsIs);
  const std::vector<std::string> expected{"boundPadding", "footnoteBottomPadding", "footnote",
                                          "footnoteTopPadding", "bottomLabel",
                                          "bottomChartPadding"};
  EXPECT_EQ(names(bottom), expected);
  EXPECT_EQ(bottom.get("footnoteBottomPadding").size, 5);
  EXPECT_EQ(bottom.get("footnote").size, 9);
  EXPECT_EQ(bottom.get("footnoteTopPadding").size, 2);
}

TEST(LayoutBottomAxisDistance, TrimAgainstLabelGap) {
  struct Case {
    const char* axis;
    double distance;
  };
  // The distance is the label gap less a trim of a third of the font size, with a floor of 2. In
  // the last case the gap is 0 and the halved trim 2, so 0 - 2 is lifted to 2.
  const Case cases[] = {
      {R"({})", 4},                                  // max(2, 8 - 4)
      {R"({"labels":{"fontSize":24}})", 8},          // trim 8, gap 16
      {R"({"labels":{"distanceFromAxis":0}})", 2},   // trim x 0.5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bottom_axis_distance(plv_json::must_parse(c.axis)), c.distance) << c.axis;
  }
}

}  // namespace layout_side_stacks_test
}  // namespace plv_pptx_engine::bar
