// The overlay's drag objects on hand-made setups: pies, level lines, axis
// breaks, text boxes and scatter sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "plv_json/json.h"
#include "plv_pptx_ui/overlay/break.h"
#include "plv_pptx_ui/overlay/level.h"
#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui/overlay/scatter.h"
#include "plv_pptx_ui/overlay/textbox.h"

namespace overlay_drags_test {

using plv_json::Value;
namespace pie = plv_pptx_ui::overlay_pie;
namespace level = plv_pptx_ui::overlay_level;
namespace brk = plv_pptx_ui::overlay_break;
namespace tb = plv_pptx_ui::overlay_textbox;
namespace scatter = plv_pptx_ui::overlay_scatter;

Value doc(const char* text) { return plv_json::must_parse(text); }

// One slice pointing right (π/2 from 12 o'clock), centre (200, 200).
pie::PiePlace right_slice(double outer = 100, double inner = 0) {
  pie::PiePlace p;
  // Angles 0 to π put the slice's middle at π/2, so moving along x alone is moving along the
  // slice.
  p.slices = {{0, 0, std::numbers::pi}};
  p.cx = 200, p.cy = 200;
  p.outer = outer, p.inner = inner;
  p.max_radius = 150;
  // Label offsets are stored as fractions of these two lengths, x by 400 and y by 300.
  p.ref_width = 400, p.ref_height = 300;
  return p;
}

// Kind 0 sets the inner radius, 1 the pie's size and 2 the explode distance. The inner ratio is
// the pointer's distance over the outer radius, 45 / 100 = 0.45, held between 0 and 0.9. Explode
// adds the movement since the press to the stored value: 20 pixels are a full 1, so 10 pixels turn
// 0.2 into 0.7, and the result is held between 0 and 1.
TEST(PieDrag, InnerScaleAndExplode) {
  struct {
    uint8_t kind;
    const char* document;
    double along;  // pointer distance from the centre along the slice
    double value;
  } cases[] = {
      {0, "{}", 45, 0.45},
      {0, "{}", 95, 0.9},
      {0, "{}", -30, 0},
      {1, "{}", 5, 0.1},
      {1, "{}", 300, 1},
      {2, R"({"pie":{"explode":[0.2]}})", 110, 0.7},  // pressed at 100
      {2, R"({"pie":{"explode":[0.2]}})", 130, 1},
      {2, R"({"pie":{"explode":[0.2]}})", 90, 0},
  };
  for (const auto& c : cases) {
    auto d = pie::PieDrag::make(c.kind, 0, right_slice(), doc(c.document), 300, 200);
    ASSERT_TRUE(d);
    d->on_move(200 + c.along, 200);
    EXPECT_NEAR(d->value, c.value, 1e-12) << int(c.kind) << " " << c.along;
  }
  // The setup has one slice, so index 7 gives no drag.
  EXPECT_FALSE(pie::PieDrag::make(0, 7, right_slice(), doc("{}"), 0, 0));
}

TEST(PieDrag, WritesAndReadout) {
  auto d = *pie::PieDrag::make(2, 0, right_slice(), doc(R"({"pie":{"explode":[0.2]}})"), 300, 200);
  // A change of 0.0005 from the stored 0.2 counts as none and writes nothing; 0.002 is enough for
  // a write.
  d.value = 0.2005;
  EXPECT_TRUE(d.writes().empty());
  d.value = 0.202;
  ASSERT_EQ(d.writes().size(), 1u);
  EXPECT_EQ(d.writes()[0].first, "pie.explode.0");
  auto inner = *pie::PieDrag::make(0, 0, right_slice(), doc("{}"), 300, 200);
  // 12.5 percent is shown rounded up to 13.
  inner.value = 0.125;
  EXPECT_EQ(inner.readout(), "Inner 13%");
  EXPECT_EQ(inner.writes()[0].first, "pie.innerRadiusRatio");
  // A stored scale of 0 is taken as unset, and the drag starts from 1.
  auto size = *pie::PieDrag::make(1, 0, right_slice(), doc(R"({"pie":{"scaleFactor":0}})"), 300, 200);
  EXPECT_EQ(size.start, 1);
  EXPECT_EQ(size.readout(), "Size 100%");
}

// Point 1 sits on the outer edge and point 2, the explode handle, in the middle of the ring. In a
// ring of 30 pixels they would crowd each other, so points 0 and 1 move sideways to opposite sides
// of point 2.
TEST(PieHandles, ThinRingMovesRadiusHandlesApart) {
  const auto wide = *pie::handle_points(right_slice(100, 0), doc("{}"), 0);
  EXPECT_NEAR(wide[2].x, 250, 1e-9);  // the ring's middle
  EXPECT_NEAR(wide[1].x, 300, 1e-9);
  EXPECT_NEAR(wide[1].y, 200, 1e-9);
  const auto thin = *pie::handle_points(right_slice(100, 70), doc(R"({"pie":{"explode":[0.5]}})"), 0);
  // The ring from 70 to 100 has its middle at 85.
  EXPECT_NEAR(thin[2].x, 200 + 10 + 85, 1e-9);  // exploded by 10 pixels
  EXPECT_LT(thin[0].y, thin[2].y);              // one to each side of the explode handle
  EXPECT_GT(thin[1].y, thin[2].y);
  EXPECT_NEAR(std::hypot(thin[1].x - thin[2].x, thin[1].y - thin[2].y), std::sqrt(409.10207524817594), 1e-6);
  EXPECT_FALSE(pie::handle_points(right_slice(), doc("{}"), 3));
}

TEST(PieLabelDrag, RatiosAndUnchangedRelease) {
  const auto place = right_slice();
  // The label is at x 310 and the press at 305. The drag keeps this 5 pixel offset, so a pointer
  // at 325 puts the label at 330.
  auto d = *pie::PieLabelDrag::make(0, place, doc("{}"), 310, 200, 305, 200);
  EXPECT_TRUE(d.writes().empty());
  EXPECT_TRUE(d.on_move(325, 230));  // label at (330, 230); anchor (300, 200)
  const auto w = d.writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].first, "pie.labels.overrides.0");
  EXPECT_NEAR(plv_json::as_double(w[0].second["dxRatio"]), 30.0 / 400, 1e-12);
  EXPECT_NEAR(plv_json::as_double(w[0].second["dyRatio"]), 30.0 / 300, 1e-12);
  // With the first result stored, the same drag ends on the stored ratios and so has nothing to
  // write.
  Value stored = doc("{}");
  stored["pie"]["labels"]["overrides"]["0"] = w[0].second;
  auto again = *pie::PieLabelDrag::make(0, place, stored, 310, 200, 305, 200);
  again.on_move(325, 230);
  EXPECT_TRUE(again.writes().empty());
}

// Label positions lie 80 pixels apart. The value scale has one unit per pixel and rises upwards,
// so y stands for 200 - y.
level::LevelSetup vertical_levels() {
  level::LevelSetup s;
  s.label_positions = {40, 120, 200, 280};
  s.plot_start = 0, s.plot_length = 200;
  s.min = 0, s.max = 200;
  return s;
}

// The nearest position wins: 245 is 35 from 280 but 45 from 200, giving index 3. At 240, midway
// between the two, the higher index is taken.
TEST(LevelDrag, LabelPositions) {
  const Value d = doc(R"({"annotations":{"levelLines":{"L7":{"value":100,"labelPositionIndex":2}}}})");
  struct {
    double x;
    uint64_t index;
  } cases[] = {{245, 3}, {75, 0}, {170, 2}, {240, 3}, {81, 1}};
  for (const auto& c : cases) {
    auto drag = *level::LevelDrag::make(d, "L7", true, vertical_levels());
    drag.on_move(c.x, 0);
    EXPECT_EQ(drag.current, Value(c.index)) << c.x;
  }
  // 190 is nearest to position 2, which the document already holds, so nothing is written.
  auto back = *level::LevelDrag::make(d, "L7", true, vertical_levels());
  back.on_move(190, 0);
  EXPECT_TRUE(back.writes().empty());
  level::LevelSetup one = vertical_levels();
  one.label_positions = {50};
  auto single = *level::LevelDrag::make(d, "L7", true, one);
  single.on_move(500, 0);
  EXPECT_EQ(single.current, Value(0));
  level::LevelSetup none = vertical_levels();
  // Without positions a label drag can still be made, but its moves are refused. An id that the
  // document lacks gives no drag at all.
  none.label_positions.clear();
  auto empty = *level::LevelDrag::make(d, "L7", true, none);
  EXPECT_FALSE(empty.on_move(10, 0));
  EXPECT_TRUE(empty.writes().empty());
  EXPECT_FALSE(level::LevelDrag::make(d, "L8", true, none));
}

TEST(LevelDrag, LineValueWithRelativeTolerance) {
  const Value d = doc(R"({"annotations":{"levelLines":{"L7":{"value":100},"M":{}}}})");
  auto drag = *level::LevelDrag::make(d, "L7", false, vertical_levels());
  // The difference of 0.00005 on a value of 100 is within the tolerance, while 0.2 further down is
  // not.
  drag.on_move(0, 100 - 0.00005);  // value 100.00005
  EXPECT_TRUE(drag.writes().empty());
  drag.on_move(0, 99.8);
  ASSERT_EQ(drag.writes().size(), 1u);
  EXPECT_EQ(drag.writes()[0].first, "annotations.levelLines.L7.value");
  EXPECT_NEAR(plv_json::as_double(drag.writes()[0].second), 100.2, 1e-9);
  // A line without a stored value can be dragged too, and any value it then gets is a change to
  // write.
  auto missing = *level::LevelDrag::make(d, "M", false, vertical_levels());
  missing.on_move(0, 150);
  EXPECT_EQ(missing.writes().size(), 1u);
}

// The last dash part is cut off and the rest is the id, so "a-b-3" yields "a-b" and ids may
// contain dashes. The flag is true for a label and false for a line. An empty id or another kind
// of part gives no result.
TEST(LevelKeys, OfKey) {
  EXPECT_EQ(level::of_key("annotation-hll-line-L7-0"), (std::pair{std::string("L7"), false}));
  EXPECT_EQ(level::of_key("annotation-hll-label-L7-0"), (std::pair{std::string("L7"), true}));
  EXPECT_EQ(level::of_key("annotation-hll-label-a-b-3"), (std::pair{std::string("a-b"), true}));
  EXPECT_FALSE(level::of_key("annotation-hll-line-"));
  EXPECT_FALSE(level::of_key("annotation-hll-box-L7-0"));
  EXPECT_FALSE(level::of_key("annotation-hll-line--0"));
}

// A vertical value axis 0 to 1000 over 500 pixels without engine breaks,
// bars ending at 120 and 900, one break from 200 to 800.
brk::BreakSetup break_setup() {
  brk::BreakSetup s;
  s.side = "left";
  s.doc_breaks = {{"slashPair", 0, 200, 800}};
  // The bar ends that bound a break. Each neighbouring pair forms a gap that a break can lie in;
  // above 900 there is no further end, hence no gap.
  s.snaps = {0, 120, 900};
  s.axis_start = 0, s.axis_len = 500;
  s.cross_start = -6, s.cross_len = 406;
  s.min = 0, s.max = 1000;
  return s;
}

// The pixel for a value, two units to a pixel with 0 at the bottom. It holds only while the
// setup's engine breaks are empty.
double y_at(double v) { return 500 - v / 2; }

// A break keeps a margin of 5 percent of its gap from both bar ends: the gap from 120 to 900 is
// 780 long, so the margin is 39. Moves count from the press at 500, so 520 shifts the start from
// 200 to 220. The gap from 0 to 120 is too small for a break 600 long, which therefore shrinks to
// 6 to 114.
TEST(BreakDrag, WholeBreakStaysBetweenBarEnds) {
  auto d = *brk::BreakDrag::make(2, 0, break_setup(), 0, y_at(500));
  d.on_move(0, y_at(150));  // down in the same gap: held at 120 + 39
  EXPECT_NEAR(d.lo, 159, 1e-9);
  EXPECT_NEAR(d.hi, 759, 1e-9);
  d.on_move(0, y_at(950));  // past 900: the next gap has no end
  EXPECT_NEAR(d.lo, 159, 1e-9);
  d.on_move(0, y_at(520));
  EXPECT_NEAR(d.lo, 220, 1e-9);
  EXPECT_EQ(d.writes().size(), 2u);
  EXPECT_EQ(d.writes()[0].first, "axes.left.breaks.0.domainStart");
  d.on_move(0, y_at(60));  // below 120: the break fills that gap
  EXPECT_NEAR(d.lo, 6, 1e-9);
  EXPECT_NEAR(d.hi, 114, 1e-9);
}

TEST(BreakDrag, NextGapIsFilled) {
  brk::BreakSetup s = break_setup();
  // With an end at 1000 the upper gap becomes usable. Its margin is 5 percent of 100, giving 905
  // to 995.
  s.snaps = {0, 120, 900, 1000};
  auto d = *brk::BreakDrag::make(2, 0, s, 0, y_at(500));
  EXPECT_TRUE(d.on_move(0, y_at(950)));
  EXPECT_NEAR(d.lo, 905, 1e-9);
  EXPECT_NEAR(d.hi, 995, 1e-9);
}

TEST(BreakDrag, EdgesAndUnboundedGap) {
  // Kind 0 drags the lower edge and kind 1 the upper one, while the other edge stays fixed. The
  // dragged edge stops two margins short of the fixed one, at 800 - 78 = 722.
  auto start = *brk::BreakDrag::make(0, 0, break_setup(), 0, y_at(200));
  start.on_move(0, y_at(850));
  EXPECT_NEAR(start.lo, 800 - 2 * 39, 1e-9);
  start.on_move(0, y_at(10));
  EXPECT_NEAR(start.lo, 159, 1e-9);
  auto end = *brk::BreakDrag::make(1, 0, break_setup(), 0, y_at(800));
  end.on_move(0, y_at(2000));
  EXPECT_NEAR(end.hi, 900 - 39, 1e-9);  // the margin below the bar end above
  brk::BreakSetup open = break_setup();
  open.snaps = {0, 120};  // nothing above the break
  // The break's gap has no upper end here, so there is nothing to measure a margin from and the
  // move is refused.
  auto stuck = *brk::BreakDrag::make(1, 0, open, 0, y_at(800));
  EXPECT_FALSE(stuck.on_move(0, y_at(850)));
  EXPECT_TRUE(stuck.writes().empty());
  EXPECT_FALSE(brk::BreakDrag::make(0, 4, break_setup(), 0, 0));
}

TEST(BreakGeometry, InvertKeysAndMarks) {
  using plv_pptx_engine::bar::AxisBreak;
  // Without breaks the mapping is linear, 50 of 200 pixels being 25 of 100, and pixels off the
  // axis are held at its ends.
  EXPECT_NEAR(brk::invert({}, 0, 100, 50, 200), 25, 1e-12);
  EXPECT_EQ(brk::invert({}, 0, 100, -5, 200), 0);
  EXPECT_EQ(brk::invert({}, 0, 100, 205, 200), 100);
  brk::BreakSetup s = break_setup();
  s.breaks = {AxisBreak{200, 800, 10}, AxisBreak{850, 870, 5}};
  // The two lists are ordered differently on purpose. A key counts in the engine's breaks, and
  // of_key returns the position in doc_breaks of the entry with the same range: key 1 is 850 to
  // 870, at position 0. opened_at instead takes the index stored in the entry, so the wave at
  // position 1 is found under 2.
  s.doc_breaks = {{"slashPair", 0, 850, 870}, {"wave", 2, 200, 800}};
  EXPECT_EQ(brk::of_key("axisBreak-1-3", s), 0u);
  EXPECT_EQ(brk::of_key("axisBreak-0", s), 1u);
  EXPECT_EQ(brk::of_key("axisBreak-+0", s), 1u);
  EXPECT_FALSE(brk::of_key("axisBreak-x", s));
  EXPECT_FALSE(brk::of_key("axisBreak-2", s));
  const auto marks = *s.opened_at(0);
  ASSERT_EQ(marks.lines[0].size(), 2u);  // a slash pair: one segment per edge
  EXPECT_EQ(marks.lines[0][0].x, -6);
  const auto wave = *s.opened_at(2);
  EXPECT_EQ(wave.lines[0].size(), 204u);  // ceil(406 / 2) + 1 points
  EXPECT_FALSE(s.opened_at(1));
  // The entry without domainEnd is skipped, but the one after it keeps its array index 2, which
  // write paths depend on. A missing style becomes "slashPair".
  const auto positions = brk::doc_breaks(
      doc(R"({"axes":{"left":{"breaks":[{"domainStart":1,"domainEnd":2},{"domainStart":3},{"domainStart":4,"domainEnd":5,"style":"wave"}]}}})"),
      "left");
  ASSERT_EQ(positions->size(), 2u);
  EXPECT_EQ((*positions)[0].style, "slashPair");
  EXPECT_EQ((*positions)[1].index, 2u);
  const Value without = brk::without_break(doc(R"({"axes":{"left":{"breaks":[1,2,3]}}})"), "left", 1);
  EXPECT_EQ(plv_json::dump(without), R"({"axes":{"left":{"breaks":[1,3]}}})");
}

const tb::Rectangles kRects{100, 50, 400, 300, 600, 400};

TEST(TextBoxDrag, ClampsFiveInsideAndFollowsBack) {
  const Value d = doc(R"({"multilines":[{"id":"t1","leftXPercentage":0.5,"topYPercentage":0.5}]})");
  auto m = *tb::TextBoxDrag::make(d, "t1", kRects, 80, 20, 0, 0);
  // The box starts at 100 + 0.5 * 400 = 300. It is held inside the full width of 600, while its
  // stored fraction is relative to the 400 wide area starting at 100.
  m.on_move(1000, 0);  // box x held at 600 - 80 - 5 = 515
  EXPECT_NEAR(m.left, (515.0 - 100) / 400, 1e-12);
  // Movement counts from the previous pointer position, not from the press; otherwise the pointer
  // would first have to undo its whole overshoot.
  EXPECT_TRUE(m.on_move(990, 0));  // back 10 pixels: follows at once
  EXPECT_NEAR(m.left, (505.0 - 100) / 400, 1e-12);
  const auto w = m.writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].first, "multilines.0.leftXPercentage");
  // An unknown id gives no drag, and neither does a box that lacks one of its two position
  // members.
  EXPECT_FALSE(tb::TextBoxDrag::make(d, "t2", kRects, 80, 20, 0, 0));
  EXPECT_FALSE(tb::TextBoxDrag::make(doc(R"({"multilines":[{"id":"t1","leftXPercentage":0.5}]})"), "t1", kRects, 1, 1,
                                     0, 0));
}

TEST(TextBoxWidthDrag, MinimumWidthAndTolerances) {
  const Value d = doc(R"({"multilines":[{"id":"t1","leftXPercentage":0.5,"width":60}]})");
  auto left = *tb::TextBoxWidthDrag::make(d, "t1", true, kRects, 0);
  // The left edge refuses a move that would go below 50 but still remembers the pointer. Going
  // from 20 back to 15 then widens 60 to 65. The right edge, further down, is held at 50 instead.
  EXPECT_FALSE(left.on_move(20));  // 40 would be too narrow
  EXPECT_TRUE(left.on_move(15));  // measured from the ignored move
  EXPECT_EQ(left.width, 65);
  auto right = *tb::TextBoxWidthDrag::make(d, "t1", false, kRects, 0);
  right.on_move(-100);
  EXPECT_EQ(right.width, 50);
  EXPECT_EQ(right.readout(), "Width 50 px");
  auto small = *tb::TextBoxWidthDrag::make(d, "t1", true, kRects, 0);
  // Less than a pixel of width is not written, but the shift of 0.8 / 400 = 0.002 in the left
  // position is.
  small.on_move(0.8);
  const auto w = small.writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].first, "multilines.0.leftXPercentage");
  // With no stored width the drag starts from a computed one.
  EXPECT_EQ(tb::TextBoxWidthDrag::make(doc(R"({"multilines":[{"id":"t1","leftXPercentage":0}]})"), "t1", false,
                                       kRects, 0)
                ->width,
            720);
}

// A stored diameter of 0 is replaced by a starting size of 10. Dragging 20 pixels both ways adds
// half of that, giving 20. Results are whole numbers held between 5 and 100.
TEST(ScatterDrag, SizesAndWrites) {
  struct {
    double dx, dy, diameter;
  } cases[] = {{20, 20, 20}, {-40, -40, 5}, {1, 0, 10}, {1000, 1000, 100}};
  for (const auto& c : cases) {
    scatter::ScatterDrag d(doc(R"({"scatter":{"diameter":0}})"), 0, 0);
    d.on_move(c.dx, c.dy);
    EXPECT_EQ(d.diameter, c.diameter) << c.dx;
  }
  scatter::ScatterDrag d(doc(R"({"scatter":{"diameter":30}})"), 0, 0);
  EXPECT_TRUE(d.writes().empty());
  // 8 pixels both ways add 4 to the stored 30.
  d.on_move(8, 8);
  EXPECT_EQ(d.readout(), "34 px");
  ASSERT_EQ(d.writes().size(), 1u);
  EXPECT_EQ(d.writes()[0].second, Value(34.0));
}

}  // namespace overlay_drags_test
