// Scripts of pointer and key events on the overlay state over a recording
// slide: selections, outbox, slide calls and paint lists.
#include "plv_pptx_ui/overlay/model/state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "overlay_stand_ins.h"
#include "plv_pptx_engine/scale_link/scale_link.h"

namespace overlay_state_test {

using namespace overlay_stand_ins;
namespace og = plv_pptx_ui::overlay_geom;
namespace paint = plv_pptx_ui::paint;
using og::Selection;

std::string example(const std::string& name) { return example_text(name); }

// A state over a slide holding one chart "c1" (id 1) at (100, 50), drawn at
// one pixel per point, with the chart's view open.
struct Fixture {
  // The state keeps a pointer to this member, so a Fixture must stay where it was built. It is
  // declared before the state and so outlives it when the fixture is destroyed.
  TestPlatform platform;
  // Borrowed view of the slide that the state owns, kept so tests can read the recorded calls and
  // change the charts. It dangles if state.slide is replaced.
  TestSlide* slide = nullptr;
  om::OverlayState state;
  TestHost host;

  // With opened false the slide's selection starts empty and a test can watch the first press open
  // the chart. With true the chart is already open and is the slide's selection.
  explicit Fixture(const std::string& text = example("clustered-bar-headcount.json"),
                   bool opened = false) {
    state.platform = &platform;
    auto owned = std::make_unique<TestSlide>();
    // Taken before the move below, after which owned is null.
    slide = owned.get();
    state.slide = std::move(owned);
    // Comes last because one_chart_view needs the platform to build the chart and enters the chart
    // in the slide's list.
    state.view = one_chart_view(text, &platform, *slide, opened);
  }
  // Returns the first placed element whose id starts with the prefix, so "segment-" gives
  // whichever segment comes first in the list. The reference points into the view's placed list
  // and does not survive a change of that list.
  const og::Placed& element(std::string_view prefix) const {
    for (const auto& p : state.view->chart.placed) {
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      if (p.id.rfind(prefix, 0) == 0) return p;
    }
    // A missing element ends the test with its name rather than giving back a reference to
    // nothing.
    throw std::runtime_error("no element " + std::string(prefix));
  }
  // Gives the element's middle as pixels for the pointer events. Slide points serve directly as
  // pixels because the fixture draws at scale 1 from origin 0. The cast drops fractions, so a
  // middle of 12.5 becomes 12.
  std::pair<std::int32_t, std::int32_t> centre(std::string_view prefix) const {
    const auto& b = element(prefix).bounds;
    return {static_cast<std::int32_t>(b.x + b.w / 2), static_cast<std::int32_t>(b.y + b.h / 2)};
  }
  // Gives only the selection half of the pair. The chart key in the first half is dropped, so
  // comparing this result says nothing about which chart the selection belongs to.
  std::optional<Selection> selection() const {
    if (!state.part_selection) return std::nullopt;
    return state.part_selection->second;
  }
};

Selection el(std::string key) { return Selection{Selection::Element{std::move(key)}}; }

TEST(OverlayState, FreshRecordWithTheEmptySlide) {
  om::OverlayState s;
  s.platform = nullptr;
  EXPECT_FALSE(s.slide->chart_at(10, 10));
  EXPECT_FALSE(s.press(10, 10, false));
  EXPECT_FALSE(s.part_selection);
  // In these tests capture is 2 on a fresh state, 1 once a move has started, and 0 after its
  // release, escape or leave.
  EXPECT_EQ(s.capture, 2);
  EXPECT_FALSE(s.dirty);
  TestHost host;
  EXPECT_FALSE(s.ops(host));  // no open chart, nothing to paint
}

TEST(OverlayState, PressOnTheChartOpensItAndClicksAPart) {
  Fixture f;
  const auto [x, y] = f.centre("segment-");
  f.state.on_press(x, y);
  // A single press does three things here: it selects the chart on the slide, marks the view
  // opened, and selects the part under the pointer.
  EXPECT_EQ(f.slide->selection, (std::vector<om::ChartId>{{1, 0}}));
  EXPECT_TRUE(f.state.view->opened);
  EXPECT_EQ(f.selection(), el(f.element("segment-").id));
  EXPECT_EQ(f.state.clicked_key, f.element("segment-").id);
  EXPECT_TRUE(f.state.press_handled);
  f.state.on_release(x, y);
  // The pointer did not travel between press and release, so there is no edit to report.
  EXPECT_FALSE(f.state.result);
  // A hover over the selected element shows no hover key; over another one it does.
  f.state.hover_at(x, y);
  EXPECT_FALSE(f.state.hover_key);
  const auto [lx, ly] = f.centre("axisLabel-bottom-");
  f.state.hover_at(lx, ly);
  EXPECT_EQ(f.state.hover_key, f.element("axisLabel-bottom-").id);
  // The hover time comes from the platform's clock, which stands at 1000 until a test changes it.
  EXPECT_EQ(f.state.hover_ms, 1000);
  // Select all widens a segment to its series; Escape drops it.
  EXPECT_TRUE(f.state.select_all());
  // The variant's alternative changes from Element to Series, so the selection is no longer a list
  // of element keys.
  EXPECT_TRUE(std::holds_alternative<Selection::Series>(f.selection()->value));
  EXPECT_TRUE(f.state.escape());
  EXPECT_FALSE(f.state.part_selection);
  EXPECT_FALSE(f.state.escape());  // nothing left to drop: the host's key
}

TEST(OverlayState, ClicksOnAValueAxisTheLegendAndThePlot) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  const auto [ax, ay] = f.centre("axisLine-left");
  EXPECT_TRUE(f.state.click(ax, ay, 0));
  EXPECT_EQ(f.selection(), Selection{Selection::Axis{"left"}});
  const auto [tx, ty] = f.centre("legendText-0");
  // Repeated clicks at one point go a level deeper each time: the whole legend, then all its
  // labels, then the one text under the pointer.
  f.state.click(tx, ty, 0);
  EXPECT_EQ(f.selection(), el("legend"));
  f.state.click(tx, ty, 0);
  EXPECT_EQ(f.selection(), el("legend-labels"));
  f.state.click(tx, ty, 0);
  EXPECT_EQ(f.selection(), el("legendText-0"));
  // Command-click on a second text adds it.
  const auto [t1x, t1y] = f.centre("legendText-1");
  // click takes its modifiers as an argument, so the platform's mods stay 0 here.
  f.state.click(t1x, t1y, pf::kPrimary);
  EXPECT_EQ(Selection::keys(*f.selection(), f.state.view->chart.placed),
            (std::vector<std::string>{"legendText-0", "legendText-1"}));
  // The plot area away from every element selects "plotArea"; Escape drops it
  // but leaves the key to the host.
  const auto& plot = f.element("frame").bounds;
  // As the loops below use them, the paddings run left, top, right, bottom.
  const auto& pads = *f.state.view->chart.paddings;
  // The first point of the plot, row by row, that no element covers.
  std::int32_t px = 0, py = 0;
  // px doubles as the "found" flag: the inner break leaves only the current row, and !px then ends
  // the outer loop. Zero can mean "not found" because the chart starts at x = 100.
  for (double yy = plot.y + pads[1] + 1; !px && yy < plot.y + plot.h - pads[3]; yy += 3) {
    for (double xx = plot.x + pads[0] + 4; xx < plot.x + plot.w - pads[2]; xx += 3) {
      // The floor matches the integer cast below for these positive coordinates, so the point
      // tested is exactly the point clicked.
      if (f.state.on_plot(std::floor(xx), std::floor(yy))) {
        px = static_cast<std::int32_t>(xx);
        py = static_cast<std::int32_t>(yy);
        break;
      }
    }
  }
  // Stops here if no free point was found, since the click would otherwise land at (0, 0), outside
  // the chart.
  ASSERT_NE(px, 0);
  EXPECT_TRUE(f.state.click(px, py, 0));
  EXPECT_EQ(f.selection(), el("plotArea"));
  EXPECT_FALSE(f.state.escape());
  EXPECT_FALSE(f.state.part_selection);
}

TEST(OverlayState, MoveArmsStartsPastTheThresholdAndWritesAtRelease) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  const auto [x, y] = f.centre("segment-");
  f.state.on_press(x, y);
  ASSERT_TRUE(std::holds_alternative<plv_pptx_ui::overlay_move::Armed>(f.state.move_state));
  // TestPlatform's threshold is 3 on both axes. Two pixels each way leave the move armed, while
  // the 3 pixels along x further down start it, so reaching the threshold is enough.
  f.state.on_motion(x + 2, y + 2, false);  // within the Mac's 3 pixels
  EXPECT_TRUE(std::holds_alternative<plv_pptx_ui::overlay_move::Armed>(f.state.move_state));
  // Read just before the motion that starts the move, so that layouts made while building the
  // chart or pressing do not count.
  const int layouts = f.platform.layouts;
  f.state.on_motion(x + 3, y, false);
  ASSERT_TRUE(f.state.move_started());
  EXPECT_EQ(f.state.capture, 1);
  EXPECT_EQ(f.state.move_cursor, 1);
  ASSERT_TRUE(f.state.blueprint);
  EXPECT_EQ(f.state.blueprint->charts.front().key, "c1");
  // The preview of the moved chart is the scene the view already shows: the
  // move's start lays nothing out (a large chart's layout would hold the
  // pointer).
  EXPECT_EQ(f.platform.layouts, layouts);
  EXPECT_EQ(f.state.blueprint->charts.front().scene, f.state.view->chart.scene);
  // The preview paints the moved frame and nothing of the later layers.
  const auto painted = f.state.ops(f.host);
  ASSERT_TRUE(painted);
  bool moved_frame = false;
  for (const auto& op : painted->ops) {
    // The width of 2 and the fill's alpha of 0.6 pick out the moved frame among the rectangles.
    // Its left edge is the chart's 100 plus the 3 pixels dragged, hence 103.
    if (const auto* r = std::get_if<paint::Rect>(&op);
        r && r->width == 2 && r->fill && r->fill->a == 0.6f)
      moved_frame = r->box.x0 == 103;
  }
  EXPECT_TRUE(moved_frame);
  f.state.on_motion(x + 40, y + 1, false);
  f.state.on_release(x + 40, y + 1);
  // The distance is counted from the press, not from where the move started: the 3 pixels spent on
  // the threshold are part of the 40.
  EXPECT_EQ(f.slide->calls.back(), "move_by c1 40 1");
  ASSERT_TRUE(f.state.result);
  EXPECT_EQ(f.state.result->name, "chart_move");
  // The record is a JSON string, so the dumped text includes the quotes.
  EXPECT_EQ(plv_json::dump(f.state.result->record), R"("c1")");
  EXPECT_EQ(f.state.capture, 0);
  EXPECT_FALSE(f.state.blueprint);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(f.state.move_state));
}

TEST(OverlayState, WithoutAPlatformThePressTravelsFourPixels) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  // Cleared only after the fixture has built the view, which was done with the platform.
  f.state.platform = nullptr;  // the built-in defaults: 4 pixels, no modifiers held
  const auto [x, y] = f.centre("segment-");
  f.state.on_press(x, y);
  f.state.on_motion(x + 3, y, false);
  EXPECT_TRUE(std::holds_alternative<plv_pptx_ui::overlay_move::Armed>(f.state.move_state));
  f.state.on_motion(x, y + 4, false);
  ASSERT_TRUE(f.state.move_started());
  EXPECT_FALSE(std::get<plv_pptx_ui::overlay_move::Started>(f.state.move_state).copy);
  // No motion goes to y + 20 beforehand, so the release must work out the final offset from its
  // own position. The last motion was at 4, yet 20 is written.
  f.state.on_release(x, y + 20);
  EXPECT_EQ(f.slide->calls.back(), "move_by c1 0 20");
}

TEST(OverlayState, ShiftConstrainsAndOptionCopiesLive) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  const auto [x, y] = f.centre("segment-");
  f.state.on_press(x, y);
  f.platform.mods = pf::kShift;
  // Shift was set after the press, so the modifiers are read during the motion. The vertical
  // travel of 12 exceeds the horizontal 10, so dx becomes 0 and dy stays -12.
  f.state.on_motion(x + 10, y - 12, false);
  auto* s = std::get_if<plv_pptx_ui::overlay_move::Started>(&f.state.move_state);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->dx, 0);
  EXPECT_EQ(s->dy, -12);
  // Option pressed in the middle of the move turns it into a copy at once.
  f.platform.mods = pf::kAlternate;
  // The assignment above also dropped Shift, so both axes count again and the copy lands at 30,
  // 20.
  f.state.on_motion(x + 30, y + 20, false);
  // Fetched again because the pointer reaches into the variant, and a motion that assigns
  // move_state could leave the old one stale.
  s = std::get_if<plv_pptx_ui::overlay_move::Started>(&f.state.move_state);
  EXPECT_TRUE(s->copy);
  EXPECT_EQ(f.slide->calls.back(), "scene");  // the moved chart is a snap target again
  f.state.on_release(x + 30, y + 20);
  EXPECT_EQ(f.slide->calls.back(), "copy_by c1 30 20");
  ASSERT_TRUE(f.state.result);
  EXPECT_EQ(f.state.result->name, "chart_copy");
  // The key is that of the new chart, as the slide's answer names it under "copies", and not that
  // of the chart dragged.
  EXPECT_EQ(plv_json::dump(f.state.result->record), R"("c1-copy")");
}

TEST(OverlayState, SmallMovesWriteNothingAndFailuresAreWarned) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  const auto [x, y] = f.centre("segment-");
  f.state.on_press(x, y);
  f.state.on_motion(x + 5, y, false);
  // Back at the press point the total offset is 0, so the started move has nothing to write.
  f.state.on_release(x, y);
  // The slide logs "scene" followed by the keys left out of the snap targets; a moved chart must
  // not snap to itself. As this is still the last call, no move_by came after it.
  EXPECT_EQ(f.slide->calls.back(), "scene c1");
  EXPECT_FALSE(f.state.result);
  // The slide still logs its calls but answers with the error "locked", "busy", from which the
  // warning text below is put together.
  f.slide->fail = true;
  f.state.on_press(x, y);
  f.state.on_motion(x + 50, y, false);
  f.state.on_release(x + 50, y);
  EXPECT_EQ(f.state.result->name, "chart_move");  // named even when the slide failed
  ASSERT_EQ(f.platform.warnings.size(), 1u);
  EXPECT_EQ(f.platform.warnings[0], "chart move failed: locked (busy)");
}

TEST(OverlayState, EscapeAndLeaveCancelAMoveWithoutWriting) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  const auto [x, y] = f.centre("segment-");
  f.state.on_press(x, y);
  f.state.on_motion(x + 30, y, false);
  ASSERT_TRUE(f.state.move_started());
  EXPECT_TRUE(f.state.escape());
  EXPECT_EQ(f.state.capture, 0);
  EXPECT_FALSE(f.state.move_started());
  EXPECT_FALSE(f.state.blueprint);
  // Set back to the fresh value, so the 0 expected after on_leave cannot be the one that escape
  // left.
  f.state.capture = 2;
  f.state.on_press(x, y);
  f.state.on_motion(x + 30, y, false);
  f.state.on_leave();
  EXPECT_EQ(f.state.capture, 0);
  EXPECT_FALSE(f.state.result);
  // Searches the whole log, not just the last call, because either of the two cancelled moves
  // could have written.
  for (const auto& c : f.slide->calls) EXPECT_EQ(c.rfind("move_by", 0), std::string::npos) << c;
}

TEST(OverlayState, CornerResizeCentredWithThePrimaryModifier) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  const auto corners = f.state.corners_px();
  ASSERT_EQ(corners.size(), 8u);
  // Index 3 is the bottom-right corner, and index 0, used in the Shift test below, is the top-left
  // one.
  const auto br = corners[3];
  EXPECT_EQ(br.corner, plv_pptx_ui::overlay_resize::Corner::BottomRight);
  f.state.on_press(static_cast<std::int32_t>(br.x), static_cast<std::int32_t>(br.y));
  ASSERT_TRUE(f.state.resize);
  f.platform.mods = pf::kPrimary;
  f.state.on_motion(static_cast<std::int32_t>(br.x) + 10, static_cast<std::int32_t>(br.y), false);
  const auto start = f.state.resize->start;
  // In a centred resize both sides move: 10 pixels to the right widen the chart by 20, from 600 to
  // 620, and shift its left edge from 100 to 90.
  EXPECT_DOUBLE_EQ(f.state.resize->current.w, start.w + 20);
  EXPECT_DOUBLE_EQ(f.state.resize->current.x, start.x - 10);
  f.state.on_release(static_cast<std::int32_t>(br.x) + 10, static_cast<std::int32_t>(br.y));
  // The corner lies at y = 387.5 and the cast makes it 387 for press, motion and release alike.
  // The height stays 337.5 because the drag is measured from the press point and not from the
  // exact corner.
  EXPECT_EQ(f.slide->calls.back(), "resize_many c1=90,50,620,337.5");
  EXPECT_EQ(f.state.result->name, "corner_resize");
  // The same request with true is what a slow chart's preview makes in the next test; the release
  // leaves it off.
  EXPECT_EQ(f.state.timer_requests.back(), (om::TimerRequest{5, false, 0}));
}

TEST(OverlayState, ACornerPressPreviewsTheShownSceneAndKeepsItsLayoutTime) {
  // A chart slow to lay out: the preview follows the pointer on a timer
  // rather than on every move, whether or not the press laid it out.
  for (const double laid_ms : {0.0, 50.0}) {
    Fixture f(example("clustered-bar-headcount.json"), true);
    // Written by hand so the layout's cost does not depend on the machine. The values 0 and 50
    // fall on either side of the 24 tested below.
    f.state.view->chart.laid_ms = laid_ms;
    const auto br = f.state.corners_px()[3];
    const int layouts = f.platform.layouts;
    f.state.on_press(static_cast<std::int32_t>(br.x), static_cast<std::int32_t>(br.y));
    ASSERT_TRUE(f.state.resize);
    ASSERT_TRUE(f.state.blueprint);
    EXPECT_EQ(f.platform.layouts, layouts) << laid_ms;
    EXPECT_EQ(f.state.blueprint->charts.front().scene, f.state.view->chart.scene);
    // No layout ran at the press, so the time must be carried over from the view's chart. Without
    // it the first motion could not tell a slow chart from a fast one.
    EXPECT_EQ(f.state.blueprint->last_layout_ms, laid_ms);
    // Emptied so that the request read below can only come from the motion.
    f.state.timer_requests.clear();
    // Moves the fake clock on between press and motion. Even after these 100 ms the slow chart
    // waits for the timer, while the fast one is laid out at once.
    f.platform.clock += 100;
    f.state.on_motion(static_cast<std::int32_t>(br.x) + 30, static_cast<std::int32_t>(br.y), false);
    const auto& preview = f.state.blueprint->charts.front();
    if (laid_ms > 24) {
      EXPECT_EQ(f.platform.layouts, layouts);
      EXPECT_EQ(f.state.timer_requests.back(), (om::TimerRequest{5, true, 90}));
      EXPECT_EQ(preview.scene, f.state.view->chart.scene);
    } else {
      EXPECT_EQ(f.platform.layouts, layouts + 1);
      EXPECT_NE(preview.scene, f.state.view->chart.scene);
      EXPECT_DOUBLE_EQ(preview.laid_w, f.state.resize->current.w);
    }
  }
}

TEST(OverlayState, ShiftCornerResizeKeepsTheAspect) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  const auto tl = f.state.corners_px()[0];
  f.state.on_press(static_cast<std::int32_t>(tl.x), static_cast<std::int32_t>(tl.y));
  f.platform.mods = pf::kShift;
  f.state.on_motion(static_cast<std::int32_t>(tl.x) - 60, static_cast<std::int32_t>(tl.y), false);
  // Refers into the optional that on_leave empties, so r must not be read after that call.
  const auto& r = *f.state.resize;
  // The starting ratio is 600 / 337.5, or 16:9. Only the pointer's x moves, so the height has to
  // follow the width for the ratio to hold.
  EXPECT_NEAR(r.current.w / r.current.h, r.start.w / r.start.h, 1e-9);
  EXPECT_NEAR(r.current.x + r.current.w, r.start.x + r.start.w, 1e-9);  // bottom-right fixed
  EXPECT_NEAR(r.current.y + r.current.h, r.start.y + r.start.h, 1e-9);
  f.state.on_leave();
  EXPECT_FALSE(f.state.resize);
  // A resize_many would have been logged after the scene call, so a scene call in last place shows
  // that the drag was dropped.
  EXPECT_EQ(f.slide->calls.back().rfind("scene", 0), 0u);  // nothing written
}

TEST(OverlayState, MultiChartSelectionPresses) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  // The second chart spans x 720 to 920 and y 50 to 150. The press point (800, 80) is inside it,
  // clear of the first chart, which ends at x = 700.
  f.slide->charts_on.push_back({"c2", {2, 0}, {720, 50, 200, 100}});
  f.slide->selection = {{1, 0}, {2, 0}};
  // Command on a chart of a multi-chart selection: toggled at release.
  f.platform.mods = pf::kPrimary;
  f.state.on_press(800, 80);
  EXPECT_EQ(f.state.press_target.kind, om::PressTarget::Kind::ToggleChart);
  f.state.on_release(800, 80);
  // Removing a chart waits for the release, whereas adding one below happens at the press. The
  // press itself only notes the target.
  EXPECT_EQ(f.slide->selection, (std::vector<om::ChartId>{{1, 0}}));
  EXPECT_EQ(f.state.gesture, "release");
  // A second Command-press adds it back at once and arms a move.
  f.state.on_press(800, 80);
  EXPECT_EQ(f.slide->selection, (std::vector<om::ChartId>{{1, 0}, {2, 0}}));
  EXPECT_EQ(f.state.anchor_chart, (om::ChartId{2, 0}));
  EXPECT_TRUE(std::holds_alternative<plv_pptx_ui::overlay_move::Armed>(f.state.move_state));
  // Command is still held, but this press added the chart, so its release must not toggle it off
  // again. The size of 2 checked below depends on that.
  f.state.on_release(800, 80);
  // A right press on one of them offers match-size and keeps the selection.
  f.platform.mods = 0;
  f.state.on_right_press(800, 80);
  EXPECT_EQ(std::get<std::string>(f.state.context_target.target), "match-size");
  EXPECT_EQ(f.slide->selection.size(), 2u);
}

TEST(OverlayState, PressOnAnotherChartDefersTheClick) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  f.state.part_selection = std::pair{std::string("c1"), el("legend")};
  f.slide->charts_on.push_back({"c2", {2, 0}, {720, 420, 200, 100}});
  f.state.on_press(800, 450);
  EXPECT_EQ(f.slide->selection, (std::vector<om::ChartId>{{2, 0}}));
  EXPECT_FALSE(f.state.part_selection);
  // The view still holds c1's layout, so the part of c2 under the pointer cannot be found yet. The
  // click is kept with its pixel position for later, and c1's part selection goes.
  EXPECT_EQ(f.state.pending_click, (om::PendingClick{800, 450, false, false, false, false}));
}

TEST(OverlayState, PressInAHoleIsAGapPress) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  // The hole lies inside the chart's frame. There the slide's gap answers true and chart_at finds
  // nothing, although the frame covers the point.
  f.slide->holes.push_back({300, 60, 10, 10});
  f.state.on_press(305, 65);
  EXPECT_EQ(f.state.press_target.kind, om::PressTarget::Kind::Gap);
  f.state.on_release(307, 68);
  // Both ends are kept, the press point first and the release point second. A right press has no
  // release to wait for, so below it fills both with the same point.
  EXPECT_EQ(f.state.gap_press, (om::GapPress{305, 65, 307, 68}));
  f.state.on_right_press(305, 65);
  EXPECT_EQ(f.state.gap_press, (om::GapPress{305, 65, 305, 65}));
}

TEST(OverlayState, HoverOverAnotherUnselectedChartShowsItsFrame) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  f.slide->charts_on.push_back({"c2", {2, 0}, {720, 420, 200, 100}});
  f.state.hover_at(800, 450);
  EXPECT_EQ(f.state.hover_frame, (om::Frame{720, 420, 200, 100}));
  // Changed directly on the slide, without telling the state, so the next hover must ask the slide
  // for its selection again.
  f.slide->selection.push_back({2, 0});
  // One pixel lower, so this is a new pointer position and not a repeat of the last one.
  f.state.hover_at(800, 451);
  EXPECT_FALSE(f.state.hover_frame);
}

TEST(OverlayState, TextEditingOnlyDropsThePartSelection) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  f.state.mode = "editing";
  f.state.part_selection = std::pair{std::string("c1"), el("legend")};
  const auto [x, y] = f.centre("segment-");
  // The pointer is over a segment, yet that segment does not become the selection while text is
  // being edited.
  EXPECT_FALSE(f.state.click(x, y, 0));
  EXPECT_FALSE(f.state.part_selection);
}

TEST(OverlayState, KeepSelectionDrawn) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  // A reference to the view's own list: assigning to it below changes what the state takes to be
  // drawn.
  auto& placed = f.state.view->chart.placed;
  auto label = [](std::string id) {
    og::Placed p;
    p.id = std::move(id);
    return p;
  };
  placed = {label("frame"), label("dataLabel-4-1"), label("dataLabel-6-1"),
            label("axisLabel-left-0"), label("axisLabel-left-5")};
  struct Case {
    Selection selected;
    std::optional<std::string> clicked;
    std::optional<Selection> want;
    std::optional<std::string> want_clicked;
  };
  // A label no longer drawn gives way to the nearest one still there: 2 goes to 4, 7 to 6, and
  // axis labels 6 and 7 both fall to 5, leaving one key. With no legend text drawn, that selection
  // is dropped. A series and the plot area stay, though the list has no element for them.
  const std::vector<Case> cases{
      {el("dataLabel-2-1"), "dataLabel-2-1", el("dataLabel-4-1"), "dataLabel-4-1"},
      {el("dataLabel-7-1"), std::nullopt, el("dataLabel-6-1"), std::nullopt},
      {*Selection::from_parts({el("axisLabel-left-7"), el("axisLabel-left-6")}), "axisLabel-left-6",
       el("axisLabel-left-5"), "axisLabel-left-5"},
      {el("legendText-4"), "legendText-4", std::nullopt, std::nullopt},
      {Selection{Selection::Series{5}}, "segment-0-5", Selection{Selection::Series{5}},
       "segment-0-5"},
      {el("plotArea"), std::nullopt, el("plotArea"), std::nullopt},
  };
  auto check = [&](const std::vector<Case>& table) {
    // The clicked key follows the selection to its new element, and one that was empty stays
    // empty.
    for (const auto& c : table) {
      f.state.part_selection = std::pair{std::string("c1"), c.selected};
      f.state.clicked_key = c.clicked;
      f.state.keep_selection_drawn();
      EXPECT_EQ(f.selection(), c.want) << Selection::family(c.selected);
      EXPECT_EQ(f.state.clicked_key, c.want_clicked);
    }
  };
  check(cases);
  // A waterfall column whose type changed is drawn under its category's
  // other key; a bar of a hidden series does not jump to another series'.
  auto bar = [&](std::string id) {
    og::Placed p = label(std::move(id));
    p.kind = plv_pptx_scene::ElementKind::Segment;
    return p;
  };
  // Kept aside so that the last check can run against the labels again.
  const auto labels_only = placed;
  placed = {label("frame"), bar("segment-0-0"), bar("segment-1-total"), bar("segment-2-0")};
  // Bars are matched within their category and do not move to a neighbour as labels do.
  // segment-2-1 is dropped because only series 0 is drawn in category 2. In the pair, each key is
  // replaced by its own column's.
  const std::vector<Case> columns{
      {el("segment-1-0"), "segment-1-0", el("segment-1-total"), "segment-1-total"},
      {el("segment-0-total"), "segment-0-total", el("segment-0-0"), "segment-0-0"},
      {*Selection::from_parts({el("segment-0-total"), el("segment-1-0")}), "segment-1-0",
       *Selection::from_parts({el("segment-0-0"), el("segment-1-total")}), "segment-1-total"},
      {el("segment-2-1"), "segment-2-1", std::nullopt, std::nullopt},
  };
  check(columns);
  placed = labels_only;
  // Another chart's selection is left alone.
  f.state.part_selection = std::pair{std::string("c9"), el("dataLabel-2-1")};
  // For chart c1 this same key moved to dataLabel-4-1 in the first table. It stays here only
  // because the selection names another chart.
  f.state.keep_selection_drawn();
  EXPECT_EQ(f.selection(), el("dataLabel-2-1"));
}

// The kinds of the operations of a paint list, as a compact text.
std::string kinds(const std::vector<paint::Op>& ops) {
  // Indexed by the operation's place in the paint::Op variant, so the names must keep that order.
  // A new alternative needs a name here, or the lookup runs past the end.
  static const char* names[] = {"rect",   "circle",    "pill", "polygon", "stroke",
                                "inward", "roundrect", "text", "spaced",  "font",
                                "boxes",  "textup",    "image"};
  std::string out;
  for (const auto& op : ops) out += std::string(out.empty() ? "" : " ") + names[op.index()];
  return out;
}

TEST(OverlayPainter, BlueFrameOfAnOpenedChartWithoutSelection) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  // Twice the usual 96 dpi, so lengths in the paint list that grow with s are doubled.
  f.state.view->dpi = 192;  // s = 2
  f.state.view->chart.paddings.reset();
  const auto painted = f.state.ops(f.host);
  ASSERT_TRUE(painted);
  // Bands of the frame first (the chart is open without a selection), so no
  // outline; then three strokes for each of the frame's eight grips and the
  // orientation arrow at its top-right corner.
  std::string grips;
  // Eight grips of three strokes make 24; the arrow adds the one stroke after them.
  for (int i = 0; i < 24; ++i) grips += " stroke";
  EXPECT_EQ(kinds(painted->ops), "roundrect" + grips + " stroke");
  f.state.background_hover = false;
  f.state.mode = "editing";
  const auto editing = f.state.ops(f.host);
  ASSERT_FALSE(editing->ops.empty());
  const auto& outline = std::get<paint::Rect>(editing->ops.front());
  EXPECT_EQ(outline.width, 4);  // 2s
  EXPECT_EQ(outline.stroke, (paint::Rgba{0, 99 / 255.f, 1, 1}));
  // The chart's left edge at 100 less half of the outline's width of 4.
  EXPECT_EQ(outline.box.x0, 98);  // the frame grown by half the width
  EXPECT_EQ(f.state.outline_state, 0);
  ASSERT_TRUE(editing->dirty);
  // The grips reach 4.5s + 2 beyond the frame's left edge at 100.
  EXPECT_EQ(editing->dirty->left, 89);
}

TEST(OverlayPainter, LabelCapNoticeAndSameScale) {
  Fixture f(example("clustered-bar-headcount.json"), true);
  f.state.part_selection = std::pair{std::string("c1"), el("legend")};
  // The hint must count as seen, or its text could join the pills collected below.
  f.state.spacing_hint_seen = true;  // the legend's spacing handles would show their hint
  f.state.view->chart.label_cap = std::pair<std::uint64_t, std::uint64_t>{50, 120};
  // The host offers a notice as well, but the expected list holds only the label cap's pill: the
  // cap takes precedence.
  f.host.notice = "Converted from another add-in";
  auto painted = f.state.ops(f.host);
  std::vector<std::string> pills;
  for (const auto& op : painted->ops) {
    if (const auto* p = std::get_if<paint::Pill>(&op)) pills.push_back(p->text);
  }
  EXPECT_EQ(pills,
            (std::vector<std::string>{"Showing 50 of 120 data labels: too many to draw them all"}));
  // A scale link shows the "Same scale" mark.
  plv_json::Value d = plv_json::must_parse(example("clustered-bar-headcount.json"));
  plv_pptx_engine::scale_link::set_link(d, "link-1", {0, 200, 50});
  // A second fixture, because the link is part of the chart's text and the view is built from that
  // text. It has no label cap or notice, so the mark is the only pill.
  Fixture linked(plv_json::dump(d), true);
  painted = linked.state.ops(linked.host);
  pills.clear();
  for (const auto& op : painted->ops) {
    if (const auto* p = std::get_if<paint::Pill>(&op)) pills.push_back(p->text);
  }
  EXPECT_EQ(pills, (std::vector<std::string>{"Same scale"}));
}

TEST(OverlayPainter, GuidePaintDashes) {
  om::View v;
  // At scale 1 the guide's slide points are also its pixels.
  v.scale_x = v.scale_y = 1;
  const auto d = om::guide_paint({plv_pptx_ui::overlay_snap::Guide{1, 5, 0, 10}}, v, 1);
  // The guide runs along y = 5 from x = 0 to 10. Dashes are 4 long with gaps of 3, so the second
  // starts at 7 and is cut from 11 to the guide's end at 10. One pixel of thickness centred on 5
  // gives 4.5 to 5.5.
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0], (plv_pptx_ui::overlay_snap::Dash{0, 4.5f, 4, 5.5f}));
  EXPECT_EQ(d[1], (plv_pptx_ui::overlay_snap::Dash{7, 4.5f, 10, 5.5f}));
}

}  // namespace overlay_state_test
