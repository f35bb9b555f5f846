// Hit testing of placed elements, gap handle anchors and the nearest drawn
// member of a key's family.
#include "plv_pptx_ui/overlay/geom/hit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace overlay_hit_test {

namespace og = plv_pptx_ui::overlay_geom;
using plv_pptx_scene::ElementKind;

// Edge, corner, outline and series keep their defaults. Many cases below also leave the kind at
// Other, and there hit_test has only the id to tell a bar from a label.
og::Placed box(std::string id, double x, double y, double w, double h, ElementKind kind = ElementKind::Other) {
  og::Placed p;
  p.id = std::move(id);
  p.bounds = {x, y, w, h};
  p.kind = kind;
  return p;
}

// The bounds are an empty box at the origin, wherever the points lie. The line tests below expect
// hits far from it, so a line must be tested by its points and not turned down by its bounds
// first. The tolerance of 2 is the distance from the stroke that still counts as a hit.
og::Placed line(std::string id, std::vector<og::Point> points, double tolerance = 2) {
  og::Placed p = box(std::move(id), 0, 0, 0, 0, ElementKind::Line);
  p.hit_line = og::HitLine{std::move(points), tolerance};
  return p;
}

// A series' line and a hidden marker of it, as the overlay places them.
og::Placed series_line(std::string id, std::uint32_t series, std::vector<og::Point> points) {
  // The series number is what ties a line to the hidden markers on it.
  og::Placed p = line(std::move(id), std::move(points));
  p.series = series;
  return p;
}
// The box is 4 by 4, so a marker placed at (3, 3) has its centre on (5, 5), the point pressed in
// the priority test.
og::Placed hidden_marker(std::string id, std::uint32_t series, double x, double y) {
  og::Placed p = box(std::move(id), x, y, 4, 4, ElementKind::Point);
  p.series = series;
  p.drawn = false;
  return p;
}

// An annotation's stroked line, as the overlay places it.
og::Placed arrow_line(std::string id, std::vector<og::Point> points) {
  // The kind set by line() is replaced, because annotation strokes rank differently from a series
  // line when they cross a marker or a label.
  og::Placed p = line(std::move(id), std::move(points));
  p.kind = ElementKind::Annotation;
  return p;
}

// An annotation's part drawn as a box, or with `area` as a filled outline.
og::Placed arrow_part(std::string id, double x, double y, double w, double h,
                      std::optional<std::vector<og::Point>> area = std::nullopt) {
  // When an area is given, it is the shape to test, and the box is then only what surrounds it.
  // Without one, the box itself is the shape.
  og::Placed p = box(std::move(id), x, y, w, h, ElementKind::Annotation);
  p.hit_area = std::move(area);
  return p;
}

// Only the category is set, not the series, since the gap handles group bars by category.
og::Placed segment(std::string id, double x, double y, double w, double h, std::uint32_t category) {
  og::Placed p = box(std::move(id), x, y, w, h, ElementKind::Segment);
  p.category = category;
  return p;
}

// A miss is a null pointer, turned here into a text that no id uses, so a failed check prints
// readable names on both sides. The pointer refers into `placed`, so the id is copied out at once.
std::string hit(const std::vector<og::Placed>& placed, double x, double y) {
  const og::Placed* p = og::hit_test(placed, x, y);
  return p ? p->id : "<none>";
}

TEST(OverlayHit, ShapeTests) {
  // A point that is not a number splits a line in two, so the stretch between its neighbours can't
  // be pressed.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    og::Placed element;
    double x, y;
    bool want;
  };
  // Very narrow boxes are widened to 4 for pressing. The box of width 0 at x 10 answers from 8 to
  // 12, spread to both sides. The one of width 3 answers from 10 to 14, so it gains only on its
  // far side. Both limits are part of the range.
  const og::Placed thin = box("gridline-0", 10, 0, 0, 50);
  const og::Placed three = box("b", 10, 0, 3, 50);
  og::Placed tri = box("area", 0, 0, 100, 100);
  // The outline decides and not the box, which is far larger on purpose. The point (8, 8) lies
  // inside the box but beyond the slanted side, where x + y is more than 10.
  tri.hit_area = std::vector<og::Point>{{0, 0}, {10, 0}, {0, 10}};
  // The tolerance includes its limit, so 2 away is a hit and 2.01 is not. It also applies beyond
  // the ends: (12, 0) is 2 past the last point and still counts.
  const og::Placed conn = line("connector-0", {{0, 0}, {10, 0}});
  // The gap from 10 to 20 holds no segment, so (15, 0) misses. The line goes on after the break,
  // and (25, 1) hits it again.
  const og::Placed broken = line("l", {{0, 0}, {10, 0}, {nan, nan}, {20, 0}, {30, 0}});
  // A bubble 20 across at (10, 10), drawn as a circle.
  og::Placed bubble = box("point-0-0", 10, 10, 20, 20, ElementKind::Point);
  // A corner of half the width makes the box a circle around (20, 20). The point (12, 12) is about
  // 11.3 from the centre and so outside, though inside the box, while (13, 13) is about 9.9 away
  // and hits.
  bubble.corner = 10;
  og::Placed rounded_bar = box("segment-0-0", 0, 0, 40, 100, ElementKind::Segment);
  // Rounding takes away only the corners. The point (0.5, 0.5) is about 4.9 from the corner's
  // centre at (4, 4), more than the radius of 4, but the same x halfway up the side is a hit.
  rounded_bar.corner = 4;
  // A pill 30 by 12 with an outline 1 wide, half of it painted outside.
  og::Placed pill = box("annotation-a-pill", 0, 0, 30, 12, ElementKind::Annotation);
  pill.corner = 6;
  // The shape grows by this much on each side, so the pill answers up to y -0.5 and x 30.5. That
  // is why -0.4 and 30.4 hit and -0.6 misses.
  pill.edge = 0.5;
  const Case cases[] = {
      {"bubble centre", bubble, 20, 20, true},  {"bubble edge", bubble, 10.5, 20, true},
      {"bubble box corner", bubble, 12, 12, false}, {"bubble rim at 45 degrees", bubble, 13, 13, true},
      {"rounded bar corner", rounded_bar, 0.5, 0.5, false}, {"rounded bar side", rounded_bar, 0.5, 50, true},
      {"on a pill's outline outside its box", pill, 15, -0.4, true},
      {"past a pill's outline", pill, 15, -0.6, false},
      {"on a pill's round end outside its box", pill, 30.4, 6, true},
      {"0 wide from 8", thin, 7.99, 10, false}, {"0 wide at 8", thin, 8, 10, true},
      {"0 wide at 12", thin, 12, 10, true},     {"0 wide past 12", thin, 12.01, 10, false},
      {"3 wide before", three, 9.99, 10, false}, {"3 wide at 10", three, 10, 10, true},
      {"3 wide at 14", three, 14, 10, true},    {"3 wide past 14", three, 14.01, 10, false},
      {"in triangle", tri, 2, 2, true},         {"outside triangle in bounds", tri, 8, 8, false},
      {"line end", conn, 10, 0, true},          {"2 from a line", conn, 5, 2, true},
      {"2.01 from a line", conn, 5, 2.01, false}, {"2 past the end", conn, 12, 0, true},
      {"across a break", broken, 15, 0, false}, {"after a break", broken, 25, 1, true},
      {"one-point line", line("p", {{0, 0}}), 0, 0, false},
  };
  // The name is attached to the check because the loop sets no trace, and without it a failure
  // would not say which row it came from.
  for (const auto& c : cases) EXPECT_EQ(og::shape_hit(c.element, c.x, c.y), c.want) << c.name;
}

TEST(OverlayHit, PriorityAndSize) {
  // `placed` is in painting order, so a later entry lies on top of an earlier one. Each row is
  // pressed at (5, 5), and the positions are chosen around that point. Swapping two entries makes
  // a different case.
  struct Case {
    const char* name;
    std::vector<og::Placed> placed;
    std::string want;
  };
  // An arrow's elbow, its box far wider than the stroke under the point.
  og::Placed wide_arrow = arrow_line("annotation-d1-line", {{0, 0}, {5, 0}, {5, 40}, {60, 40}});
  // The line helper leaves the bounds empty, so they are set by hand. With a 60 by 40 box the
  // arrow would lose to the 20 by 10 label if size decided, but it must win because its stroke is
  // on top.
  wide_arrow.bounds = {0, 0, 60, 40};
  // The mark is 6 long and 0 high and lies exactly at y 5, so the press is on its paint and not
  // just near it.
  og::Placed tick = box("tickMark-left-0", 0, 5, 6, 0);
  tick.edge = 0.375;
  // This axis line is 1.5 from the pressed point. That is within the reach of 2 for pressing, but
  // beyond its painted edge of 0.375 plus the half pixel, so it stands for a part that is reached
  // and not touched.
  og::Placed far_axis = box("axisLine-left", 3.5, 0, 0, 50);
  far_axis.edge = 0.375;
  // Several rules meet here. Between two lines the nearer one wins, whatever the painting order:
  // in the row where the later line wins, line-0 is at y 3.875 when x is 5, about 1.1 away, and
  // line-1 is 0.5 away. At equal distance the later one wins, as for the target line along a level
  // line. Paint under the press beats mere reach: the tick mark wins over a level line that only
  // starts at x 6.5. A backdrop or leader answers with its label's id, but with its own when that
  // label is not in the list.
  const Case cases[] = {
      {"label over a bar, whatever its size",
       {box("segment-0-0", 0, 0, 10, 10, ElementKind::Segment), box("dataLabel-0-0", 0, 0, 50, 50)},
       "dataLabel-0-0"},
      {"smaller of two bars",
       {box("segment-0-0", 0, 0, 50, 50, ElementKind::Segment), box("segment-1-0", 0, 0, 10, 10)},
       "segment-1-0"},
      {"earlier of two equal bars",
       {box("segment-0-0", 0, 0, 10, 10), box("segment-1-0", 0, 0, 10, 10)},
       "segment-0-0"},
      {"marker over its line",
       {line("line-0", {{0, 5}, {20, 5}}), box("marker-0-0", 0, 0, 10, 10, ElementKind::Point)},
       "marker-0-0"},
      // A bubble's label is written inside it.
      {"label painted over a bubble",
       {box("point-0-0", 0, 0, 40, 40, ElementKind::Point), box("dataLabel-0-0", 0, 0, 20, 10)},
       "dataLabel-0-0"},
      {"bubble painted over a label",
       {box("dataLabel-0-0", 0, 0, 20, 10), box("point-1-0", 0, 0, 40, 40, ElementKind::Point)},
       "point-1-0"},
      // A text box's background hides what it is laid over.
      {"text box painted over a line",
       {line("line-0", {{0, 5}, {20, 5}}), box("textBox-a", 0, 0, 90, 20, ElementKind::TextBox)},
       "textBox-a"},
      {"text box painted over a label",
       {box("dataLabel-0-0", 0, 0, 10, 10), box("textBox-a", 0, 0, 90, 20, ElementKind::TextBox)},
       "textBox-a"},
      {"label painted over a text box",
       {box("textBox-a", 0, 0, 90, 20, ElementKind::TextBox), box("dataLabel-0-0", 0, 0, 10, 10)},
       "dataLabel-0-0"},
      // A target line laid along an arrow's level line is drawn over it.
      {"line painted along another",
       {line("annotation-gap-1-level2", {{0, 5}, {50, 5}}),
        line("annotation-hll-line-target-line", {{-40, 5}, {60, 5}})},
       "annotation-hll-line-target-line"},
      {"the nearer of two lines, painted first",
       {line("line-0", {{0, 5}, {20, 5}}), line("line-1", {{0, 6.5}, {20, 6.5}})},
       "line-0"},
      {"the nearer of two lines, painted later",
       {line("line-0", {{0, 4}, {20, 3.5}}), line("line-1", {{0, 5.5}, {20, 5.5}})},
       "line-1"},
      // An arrow is drawn over the markers and labels it starts at or crosses;
      // its head is a filled triangle, its pill a box.
      {"arrow line painted over a marker",
       {box("point-1-0", 0, 0, 10, 10, ElementKind::Point),
        arrow_line("annotation-a1-level1", {{5, 5}, {90, 5}})},
       "annotation-a1-level1"},
      {"arrow pill painted over a marker",
       {box("point-5-1", 3, 3, 4, 4, ElementKind::Point),
        arrow_part("annotation-a1-pill", 0, 0, 30, 12)},
       "annotation-a1-pill"},
      {"arrow line with a wide box painted over a label",
       {box("dataLabel-0-1", 0, 0, 20, 10), wide_arrow},
       "annotation-d1-line"},
      {"arrow head painted over a label",
       {box("dataLabel-0-1", 0, 0, 20, 10),
        arrow_part("annotation-d1-head", 2, 2, 6, 6, std::vector<og::Point>{{2, 2}, {8, 2}, {5, 8}})},
       "annotation-d1-head"},
      {"label beside an arrow's box", {box("dataLabel-0-1", 0, 0, 20, 10), arrow_line("annotation-d1-line", {{0, 30}, {60, 30}})},
       "dataLabel-0-1"},
      {"pill over an arrow's line",
       {arrow_line("annotation-a1-line", {{5, 0}, {5, 40}}), arrow_part("annotation-a1-pill", 0, 0, 30, 12)},
       "annotation-a1-pill"},
      {"shaded region under a marker",
       {box("point-1-0", 0, 0, 10, 10, ElementKind::Point),
        arrow_part("shaded-region-r1", 0, 0, 90, 90)},
       "point-1-0"},
      // A legend moved onto the plot is drawn over its lines.
      {"legend entry painted over a line",
       {line("line-1", {{0, 5}, {20, 5}}), box("legendText-0", 0, 0, 20, 10)},
       "legendText-0"},
      {"line over a bar", {box("segment-0-0", 0, 0, 10, 10), line("line-0", {{0, 5}, {20, 5}})}, "line-0"},
      {"bar over a smaller shaded region",
       {box("shaded-region-r1", 0, 0, 8, 8), box("segment-0-0", 0, 0, 10, 10)},
       "segment-0-0"},
      {"axis break first", {box("dataLabel-0", 0, 0, 1, 1), box("axisBreak-0", 0, 0, 90, 90)}, "axisBreak-0"},
      {"label painted over break marks",
       {box("axisBreak-0", 0, 0, 90, 90), box("dataLabel-0", 0, 0, 10, 10)},
       "dataLabel-0"},
      // What a later painting layer draws lies over the parts of an earlier
      // one, whatever their ranks: the axis line over a series line starting
      // on it, an axis title over the tick labels it runs into, the legend
      // box over a line it is laid on, a marker over the axis line.
      {"axis line painted over a line's start",
       {line("line-0", {{5, 5}, {50, 30}}), box("axisLine-left", 5, 0, 0, 50)},
       "axisLine-left"},
      {"axis title painted over a tick label",
       {box("axisLabel-left-0", 0, 0, 20, 10, ElementKind::TickLabel),
        box("axisTitle-left", 0, 0, 10, 40, ElementKind::AxisTitle)},
       "axisTitle-left"},
      {"legend painted over a line",
       {line("line-1", {{0, 5}, {20, 5}}), box("legend", 0, 0, 40, 40, ElementKind::Legend)},
       "legend"},
      {"marker painted over an axis line",
       {box("axisLine-left", 5, 0, 0, 50), box("point-0-0", 3, 3, 4, 4, ElementKind::Point)},
       "point-0-0"},
      // A hidden marker is painted nowhere: it stands for the point of its
      // line where that line is under the press and nothing is drawn over it.
      {"hidden marker on its line",
       {series_line("line-0", 0, {{0, 5}, {20, 5}}), hidden_marker("point-0-0", 0, 3, 3)},
       "point-0-0"},
      {"axis line over a hidden marker on its line's start",
       {series_line("line-0", 0, {{5, 5}, {50, 30}}), box("axisLine-left", 5, 0, 0, 50),
        hidden_marker("point-0-0", 0, 3, 3)},
       "axisLine-left"},
      {"hidden marker off its line", {hidden_marker("point-0-0", 0, 3, 3)}, "<none>"},
      {"hidden marker on another series' line",
       {series_line("line-0", 0, {{0, 30}, {20, 30}}), series_line("line-1", 1, {{0, 5}, {20, 5}}),
        hidden_marker("point-0-0", 0, 3, 3)},
       "line-1"},
      {"frame never", {box("frame", 0, 0, 100, 100)}, "<none>"},
      {"backdrop answers its label",
       {box("dataLabel-1-2", 50, 50, 4, 4), box("dataLabelBackground-1-2", 0, 0, 10, 10)},
       "dataLabel-1-2"},
      {"backdrop without its label", {box("dataLabelBackground-1-2", 0, 0, 10, 10)}, "dataLabelBackground-1-2"},
      {"leader answers its label",
       {box("directLabel-3", 50, 50, 4, 4), line("directLabelLeader-3", {{0, 5}, {20, 5}})},
       "directLabel-3"},
      {"leader alone", {line("directLabelLeader-3", {{0, 5}, {20, 5}})}, "directLabelLeader-3"},
      {"nothing there", {box("segment-0-0", 20, 20, 10, 10)}, "<none>"},
      // A gridline answers only where nothing painted after it is hit.
      {"bar painted over a gridline",
       {box("gridline-left-1", 0, 5, 50, 0, ElementKind::Gridline), box("segment-0-0", 0, 0, 10, 10, ElementKind::Segment)},
       "segment-0-0"},
      {"text box painted over a gridline",
       {box("gridline-bottom-0", 5, 0, 0, 50, ElementKind::Gridline), box("textBox-a", 0, 0, 90, 20, ElementKind::TextBox)},
       "textBox-a"},
      {"gridline in the open plot",
       {box("gridline-left-1", 0, 5, 50, 0, ElementKind::Gridline), box("segment-0-0", 20, 20, 10, 10, ElementKind::Segment)},
       "gridline-left-1"},
      {"gridline painted over a shaded region",
       {box("shaded-region-r1", 0, 0, 40, 40), box("gridline-left-1", 0, 5, 50, 0, ElementKind::Gridline)},
       "gridline-left-1"},
      {"the later of two crossing gridlines",
       {box("gridline-left-1", 0, 5, 50, 0, ElementKind::Gridline), box("gridline-bottom-0", 5, 0, 0, 50, ElementKind::Gridline)},
       "gridline-bottom-0"},
      {"a gridline painted after the bar",
       {box("segment-0-0", 0, 0, 10, 10, ElementKind::Segment), box("gridline-left-1", 0, 5, 50, 0, ElementKind::Gridline)},
       "gridline-left-1"},
      // What is painted under the pointer answers over a part that only
      // reaches it, though that part is painted on a higher layer or ranks
      // first; where both only reach it, the ranks decide as before.
      {"break mark beside the axis line it crosses",
       {box("axisBreak-0-axis-bottom", 0, 3, 9, 4.5), far_axis},
       "axisBreak-0-axis-bottom"},
      {"tick mark where a level line starts",
       {tick, arrow_line("annotation-a1-level1", {{6.5, 5}, {90, 5}})},
       "tickMark-left-0"},
      {"bar under a gridline that only reaches the point",
       {box("segment-0-0", 0, 0, 10, 10, ElementKind::Segment),
        box("gridline-left-1", 0, 6.5, 50, 0, ElementKind::Gridline)},
       "segment-0-0"},
      {"gridline under a label that only reaches the point",
       {box("gridline-left-1", 0, 5, 50, 0, ElementKind::Gridline),
        box("dataLabel-0-0", 0, 6.2, 10, 1)},
       "gridline-left-1"},
      {"axis line and a level line that both only reach the point",
       {far_axis, arrow_line("annotation-a1-level1", {{5, 6.5}, {90, 6.5}})},
       "annotation-a1-level1"},
  };
  // All rows share the one press at (5, 5), so a new row has to place its elements around that
  // point.
  for (const auto& c : cases) EXPECT_EQ(hit(c.placed, 5, 5), c.want) << c.name;
}

// A thin part is pressed within a reach wider than what it paints; the
// pointer is on its paint only within its stroke and half a screen pixel.
TEST(OverlayHit, PaintedOrOnlyWithinReach) {
  og::Placed axis = box("axisLine-left", 10, 0, 0, 50);
  // Half the stroke plus half a pixel gives 0.375 + 0.5 = 0.875, so paint ends at x 10.875. A
  // press at 10.8 is on it. One at 11.5 is off it, though still within the 2 that counts for
  // pressing.
  axis.edge = 0.375;
  og::Placed wide_line = line("line-0", {{0, 10}, {50, 10}});
  // Here the sum is 1.5 + 0.5 = 2, and the limit itself still counts: y 12 is on the stroke and
  // 12.1 is not.
  wide_line.edge = 1.5;
  // The edge is left at its default, so this line stands for the thinnest stroke. A press 1 away
  // still counts as on it, and 1.5 away does not.
  const og::Placed hairline = line("line-1", {{0, 10}, {50, 10}});
  og::Placed tri = box("area", 0, 0, 100, 100);
  // A filled shape has no separate reach to tell apart. The point (2, 2) lies inside the triangle
  // and so on its paint.
  tri.hit_area = std::vector<og::Point>{{0, 0}, {10, 0}, {0, 10}};
  struct Case {
    const char* name;
    // The element is held by value, so changing one of the shared elements after the table is
    // built has no effect on its rows.
    og::Placed element;
    double x, y;
    bool paints;
  };
  // The last row is 3 from the axis line, outside even the reach for pressing. paints() must say
  // no there as well, without relying on a hit test made before it.
  const Case cases[] = {
      {"on an axis line", axis, 10.8, 20, true},
      {"in an axis line's reach only", axis, 11.5, 20, false},
      {"on a wide line's stroke", wide_line, 20, 12, true},
      {"in a wide line's reach only", wide_line, 20, 12.1, false},
      {"on a hairline", hairline, 20, 11, true},
      {"in a hairline's reach only", hairline, 20, 11.5, false},
      {"in an area", tri, 2, 2, true},
      {"in a box", box("segment-0-0", 0, 0, 10, 10), 9.9, 0.1, true},
      {"beyond every reach", axis, 13, 20, false},
  };
  for (const auto& c : cases) EXPECT_EQ(og::paints(c.element, c.x, c.y), c.paints) << c.name;
}

TEST(OverlayHit, GapHandles) {
  // The two bars of category 0 stand on each other, y 20 to 50 over y 50 to 100, at the same x.
  // Category 1 has one bar, which is never selected and must add no handles. The label is there to
  // show that other elements are passed over.
  const std::vector<og::Placed> placed = {
      segment("segment-0-0", 10, 50, 20, 50, 0), segment("segment-1-0", 10, 20, 20, 30, 0),
      segment("segment-0-1", 40, 60, 20, 40, 1), box("dataLabel-0-0", 0, 0, 5, 5),
  };
  using H = std::vector<og::GapHandle>;
  // Both bars are in one category, so they share one pair of handles. It sits on the sides of the
  // whole stack, x 10 and 30, at the middle of y 20 to 100, which is 60. The pair carries the id
  // of the bar that is placed first, not the one selected first. The last number is the side, 0
  // for left and 1 for right.
  EXPECT_EQ(og::gap_handles(placed, {"segment-1-0", "segment-0-0"}, false),
            (H{{"segment-0-0", 10, 60, 0, 0}, {"segment-0-0", 30, 60, 0, 1}}));
  // With horizontal bars the handles move to the top and bottom, sides 2 and 3. Only the upper bar
  // is selected, yet the handles span the whole stack from 20 to 100, and they carry the id of the
  // selected bar.
  EXPECT_EQ(og::gap_handles(placed, {"segment-1-0"}, true),
            (H{{"segment-1-0", 20, 20, 0, 2}, {"segment-1-0", 20, 100, 0, 3}}));
  // Here each selected bar gets its own pair at its own middle: 50 + 25 = 75 for the lower one and
  // 20 + 15 = 35 for the upper one. The pairs follow the order of `placed` and not that of the
  // selection.
  EXPECT_EQ(og::bar_gap_handles(placed, {"segment-1-0", "segment-0-0"}, false),
            (H{{"segment-0-0", 10, 75, 0, 0},
               {"segment-0-0", 30, 75, 0, 1},
               {"segment-1-0", 10, 35, 0, 0},
               {"segment-1-0", 30, 35, 0, 1}}));
  // The label is in the list and selected, but it is no bar, so it has no gap to drag.
  EXPECT_TRUE(og::gap_handles(placed, {"dataLabel-0-0"}, false).empty());
  EXPECT_TRUE(og::bar_gap_handles(placed, {}, true).empty());
}

TEST(OverlayHit, IndexedFamilies) {
  using F = std::optional<std::tuple<std::string, std::uint32_t, std::string>>;
  // A result holds the text before the index, the index and the text after it. Axis labels, tick
  // marks and gridlines need a side and take the number at the end, so "tickMark-bottom-x-12"
  // splits before 12 and "tickMark-3" has no family. Data and total labels take the first number
  // and keep the rest, so "dataLabel-2-5" gives 2 and "-5". A plus sign is accepted and dropped.
  // The eleven nines don't fit in 32 bits and give nothing.
  const std::pair<const char*, F> cases[] = {
      {"axisLabel-left-3", F{{"axisLabel-left-", 3, ""}}},
      {"tickMark-bottom-x-12", F{{"tickMark-bottom-x-", 12, ""}}},
      {"gridline-left-+4", F{{"gridline-left-", 4, ""}}},
      {"dataLabel-2-5", F{{"dataLabel-", 2, "-5"}}},
      {"dataLabel-7", F{{"dataLabel-", 7, ""}}},
      {"totalLabel-1-a-b", F{{"totalLabel-", 1, "-a-b"}}},
      {"tickMark-3", std::nullopt},
      {"axisLabel-3", std::nullopt},
      {"axisLabel-left-x", std::nullopt},
      {"dataLabel-x-1", std::nullopt},
      {"dataLabel-99999999999", std::nullopt},
      {"legendText-4", std::nullopt},
  };
  // Both sides are optional, so one check covers the keys without a family as well as the split
  // ones.
  for (const auto& [key, want] : cases) EXPECT_EQ(og::indexed_family(key), want) << key;
}

TEST(OverlayHit, NearestDrawn) {
  auto drawn = [](std::initializer_list<const char*> keys) {
    std::vector<og::Placed> out;
    // All boxes lie on the same spot, so the nearest member can only be found through the ids.
    // Nearest means the index here, not the distance on the slide.
    for (const char* k : keys) out.push_back(box(k, 0, 0, 1, 1));
    return out;
  };
  using O = std::optional<std::string>;
  // A member must match in both the text before and the text after the index. For "dataLabel-2-1"
  // the label "dataLabel-3-2" has the closest index but another ending, so the choice is between 4
  // and 6, and the smaller wins. For "dataLabel-3-3" the largest index below is 2.
  // "axisLabel-right-6" is closer to 7 than 5 is, but it belongs to another side.
  const std::tuple<const char*, std::vector<og::Placed>, const char*, O> cases[] = {
      {"nothing below, smallest above", drawn({"dataLabel-6-1", "dataLabel-4-1", "dataLabel-3-2"}), "dataLabel-2-1",
       "dataLabel-4-1"},
      {"nearest below", drawn({"dataLabel-0-3", "dataLabel-1-3", "dataLabel-2-3"}), "dataLabel-3-3",
       "dataLabel-2-3"},
      {"tick labels", drawn({"axisLabel-left-0", "axisLabel-left-5", "axisLabel-right-6"}), "axisLabel-left-7",
       "axisLabel-left-5"},
      {"no member", drawn({"dataLabel-1-2"}), "dataLabel-1-1", std::nullopt},
      {"no family", drawn({"legendText-3"}), "legendText-4", std::nullopt},
  };
  // The key asked for is not among the drawn ones in any row, so the answer is a neighbour or
  // nothing.
  for (const auto& [name, placed, key, want] : cases) EXPECT_EQ(og::nearest_drawn(placed, key), want) << name;
}

}  // namespace overlay_hit_test
