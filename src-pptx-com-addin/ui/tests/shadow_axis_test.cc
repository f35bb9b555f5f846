/*
 * Checks the overlay axis drawn where a chart's value axis is hidden, from choosing its sides to
 * the command that shows it again. Small JSON documents and hand-built axes go in; ticks, dashes,
 * paint operations, placed lines and edited documents come out and are compared with worked
 * numbers. The doc, axis and run helpers supply these inputs and apply commands to a copy, so the
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plv_json/json.h"
#include "plv_pptx_ui/overlay/shadow_axis.h"

namespace shadow_axis_test {

using plv_json::Value;
namespace ghost = plv_pptx_ui::overlay_shadow_axis;
using plv_pptx_ui::overlay_geom::Placed;
using plv_pptx_ui::overlay_geom::Selection;

Value doc(const char* text) { return plv_json::must_parse(text); }

// The side is fixed to left, so tests that look up labels or axis lines must use that side too.
// The value 50 in the geometry is the axis position from which OpsAndEye counts its label offset.
ghost::Axis axis(double min, double max, std::optional<double> preferred) {
  ghost::Axis a;
  a.side = "left";
  a.preferred_interval = preferred;
  a.geometry = {min, max, 300, 100, 50, 0, 0, 0};
  return a;
}

// The document is taken by value, so the command edits a copy and the caller's constant can be
// used again after the call.
Value run(plv_pptx_ui_model::commands::Command c, Value d) {
  plv_pptx_ui_model::commands::Host host;
  c.execute(d, host);
  return d;
}

TEST(GhostAxis, Sides) {
  EXPECT_EQ(ghost::value_sides(doc(R"({"axes":{"left":{"id":"primaryRange"},"right":{"id":"secondaryRange"}}})")),
            (std::vector<std::string>{"left", "right"}));
  EXPECT_EQ(ghost::value_sides(doc(R"({"axes":{"right":{"id":"primaryRange"},"left":{"id":"secondaryRange"}}})")),
            (std::vector<std::string>{"right", "left"}));
  // The id "x" names neither range, yet left still comes first, because right is the secondary
  // side.
  EXPECT_EQ(ghost::value_sides(doc(R"({"axes":{"right":{"id":"secondaryRange"},"left":{"id":"x"}}})")),
            (std::vector<std::string>{"left", "right"}));
  // A scatter chart has values in both directions, so bottom is added although the document has no
  // such axis.
  EXPECT_EQ(ghost::value_sides(doc(R"({"chartType":"scatter","axes":{"left":{"id":"primaryRange"}}})")),
            (std::vector<std::string>{"left", "bottom"}));
  EXPECT_EQ(ghost::value_sides(doc(R"({"orientation":"horizontal","chartType":"bubble"})")),
            (std::vector<std::string>{"bottom"}));
}

TEST(GhostAxis, TicksWithoutNoise) {
  const auto ticks = ghost::tick_values(axis(0, 1, 0.1));
  ASSERT_EQ(ticks.size(), 11u);
  // Exact equality is intended: 3 × 0.1 in doubles is 0.30000000000000004, so ticks made by plain
  // multiplication would fail here.
  EXPECT_EQ(ticks[3], 0.3);
  EXPECT_EQ(ticks[10], 1);
  // A range that would need 1001 ticks gives none at all instead of a shortened list, and so does
  // an endless range.
  EXPECT_TRUE(ghost::tick_values(axis(0, 1000, 1)).empty());
  EXPECT_TRUE(ghost::tick_values(axis(0, INFINITY, 1)).empty());
  // Ticks lie on multiples of the interval and do not start at the minimum: from -25 in steps of
  // 10 the first is -20.
  EXPECT_EQ(ghost::tick_values(axis(-25, 25, 10)), (std::vector<double>{-20, -10, 0, 10, 20}));
}

TEST(GhostAxis, Dashes) {
  // Dashes of 4 with gaps of 3 start at 0 and 7. The second would end at 11 and is cut at the
  // line's end, 10. A line without length or a dash of 0 gives no segments.
  const auto d = ghost::dashes(0, 0, 10, 0, 4, 3);
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1], (ghost::Segment{7, 0, 10, 0}));
  EXPECT_TRUE(ghost::dashes(0, 0, 0, 0, 4, 3).empty());
  EXPECT_TRUE(ghost::dashes(0, 0, 10, 0, 0, 3).empty());
}

TEST(GhostAxis, OpsAndEye) {
  const auto [ops, box] = ghost::ghost_ops(doc("{}"), axis(0, 100, 50), [](std::string_view t, double) {
    return 7.0 * t.size();
  }, 0, 0, 1, 1);
  // Dashes, three labels, then the ticks.
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_TRUE(std::holds_alternative<plv_pptx_ui::paint::Stroke>(ops[0]));
  const auto& first = std::get<plv_pptx_ui::paint::Text>(ops[1]);
  EXPECT_EQ(first.text, "0");
  EXPECT_NEAR(first.x, (50 - 8 - 7) * 0.75, 1e-4);  // right-aligned left of the axis
  EXPECT_EQ(std::get<plv_pptx_ui::paint::Stroke>(ops[4]).figures.size(), 3u);
  EXPECT_LT(box.x0, 50 - 8 - 7 + 1e-9);
  // With the labels hidden just the dashes and ticks remain. The null measurer means that this
  // path has to work without measuring a text.
  const auto hidden = ghost::ghost_ops(doc(R"({"axes":{"left":{"labels":{"visible":false}}}})"), axis(0, 100, 50),
                                       nullptr, 0, 0, 1, 1);
  EXPECT_EQ(hidden.first.size(), 2u);
  const auto eye = ghost::eye_ops(true, 10, 10, 2);
  ASSERT_EQ(eye.size(), 3u);
  EXPECT_EQ(std::get<plv_pptx_ui::paint::RoundRect>(eye[0]).box.x0, -6);
  EXPECT_EQ(std::get<plv_pptx_ui::paint::Stroke>(eye[1]).figures[0].size(), 24u);
}

TEST(GhostAxis, ShowAxis) {
  const Value hidden = doc(R"({"axes":{"left":{"visible":false}}})");
  const auto a = ghost::show_axis(hidden, "left");
  ASSERT_TRUE(a);
  EXPECT_EQ(plv_json::dump(run(*a, hidden)), R"({"axes":{"left":{"visible":true}}})");
  // An axis can be off through either flag, and a stored enabled of false is turned to true. The
  // first case has no enabled key, and none is added there.
  const Value off = doc(R"({"axes":{"left":{"visible":true,"enabled":false}}})");
  EXPECT_EQ(plv_json::dump(run(*ghost::show_axis(off, "left"), off)), R"({"axes":{"left":{"enabled":true,"visible":true}}})");
  // A missing visible is written as true along with enabled, so the result does not rest on a
  // default.
  const Value both = doc(R"({"axes":{"left":{"enabled":false}}})");
  EXPECT_EQ(plv_json::dump(run(*ghost::show_axis(both, "left"), both)), R"({"axes":{"left":{"enabled":true,"visible":true}}})");
  // No command comes back when there is nothing to change: the axis is already shown, or the
  // document has no such axis.
  EXPECT_FALSE(ghost::show_axis(doc(R"({"axes":{"left":{"visible":true}}})"), "left"));
  EXPECT_FALSE(ghost::show_axis(doc(R"({"axes":{}})"), "left"));
}

TEST(GhostAxis, LinesAndSeriesAxis) {
  plv_pptx_scene::Scene scene;
  plv_pptx_scene::Element plot;
  plot.kind = plv_pptx_scene::ElementKind::PlotArea;
  plot.bounds = {10, 20, 300, 200};
  scene.elements.push_back(plot);
  Placed line;
  line.id = "axisLine-left";
  // Left already has a real line, so lines are added just for right and bottom, after the given
  // element. They sit on the plot's edges moved by the offset of 5: right at x = 10 + 300 + 5 =
  // 315, bottom at y = 20 + 200 + 5 = 225.
  const auto placed = ghost::with_ghost_lines(scene, {line}, {"left", "right", "bottom"}, 5, 5);
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[1].bounds, (plv_pptx_scene::Rect{315, 25, 0, 200}));
  EXPECT_EQ(placed[2].bounds, (plv_pptx_scene::Rect{15, 225, 300, 0}));
  // The axis counts as a ghost when no placed element is its axis line; here axisLine-left is
  // found.
  EXPECT_FALSE(ghost::is_ghost(placed, axis(0, 1, 1)));
  EXPECT_TRUE(ghost::is_ghost({}, axis(0, 1, 1)));

  Placed seg;
  seg.id = "0-1";
  seg.series = 1;
  seg.kind = plv_pptx_scene::ElementKind::Segment;
  // The label keeps the segment's series 1, so the differing results below come from its kind and
  // not from its series.
  Placed label = seg;
  label.id = "dataLabel-1";
  label.kind = plv_pptx_scene::ElementKind::DataLabel;
  const std::vector<bool> secondary = {false, true};
  EXPECT_EQ(ghost::series_axis(Selection{Selection::Series{1}}, std::nullopt, secondary), 1);
  // A series index past the end of the flags counts as primary, 0.
  EXPECT_EQ(ghost::series_axis(Selection{Selection::Series{5}}, std::nullopt, secondary), 0);
  EXPECT_EQ(ghost::series_axis(Selection{Selection::Element{"0-1"}}, std::vector{seg, label}, secondary), 1);
  EXPECT_FALSE(ghost::series_axis(Selection{Selection::Element{"dataLabel-1"}}, std::vector{seg, label}, secondary));
  EXPECT_FALSE(ghost::series_axis(Selection{Selection::Element{"0-1"}}, std::nullopt, secondary));
  // Series 0 is on the primary axis and series 1 on the secondary, so the selection as a whole has
  // no single answer.
  const Selection mixed{Selection::Parts{{Selection{Selection::Series{0}}, Selection{Selection::Series{1}}}}};
  EXPECT_FALSE(ghost::series_axis(mixed, std::nullopt, secondary));
  EXPECT_FALSE(ghost::series_axis(Selection{Selection::Axis{"left"}}, std::nullopt, secondary));
}

}  // namespace shadow_axis_test
