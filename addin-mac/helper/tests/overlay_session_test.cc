// The overlay session of the shown slide: its slide adapter on listed shapes,
// and request scripts through the dispatcher ("ov", pointer, key and timer
// lines) with the lines they answer; the same script through the program
// and over a real socket.
#include "plv_pptx_mac_helper/overlay/shown.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/mac_platform.h"
#include "plv_pptx_mac_helper/main_loop.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/push.h"
#include "plv_pptx_mac_helper/socket_server.h"

namespace overlay_session_test {

namespace h = plv_pptx_mac_helper;
namespace ov = plv_pptx_mac_helper::overlay;
namespace om = plv_pptx_ui::overlay_model;
namespace fs = std::filesystem;

h::chart::Cx cx() {
  return h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The lines of one kind, kind and TAB included.
std::vector<std::string> kind(const std::string& text, std::string_view k) {
  std::vector<std::string> out;
  for (auto& l : lines_of(text)) {
    if (l.size() > k.size() && l.compare(0, k.size(), k) == 0 && l[k.size()] == '\t')
      out.push_back(l);
  }
  return out;
}

// Whether a "b" line's box holds the chart frame's stroke (the painter may
// draw further layers around it).
bool encloses_frame(const std::string& b) {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (std::sscanf(b.c_str(), "b\t%d\t%d\t%d\t%d", &x0, &y0, &x1, &y1) != 4) return false;
  return x0 <= 179 && y0 <= 100 && x1 >= 781 && y1 >= 440;
}

// The blue frame of width 2 around the open chart at (180, 101.25) 600 x 337.5.
constexpr std::string_view kBlueFrame =
    "o\trect\t179.0\t100.2\t781.0\t439.8\t0.000,0.388,1.000,1.000\t2\t-\n";

// ---- The slide adapter ---------------------------------------------------------

struct SlideFixture {
  h::protocol::Shown slot;
  std::shared_ptr<ov::Known> known = std::make_shared<ov::Known>();
  ov::MacSlide slide{known};
  int next = 0;

  SlideFixture() {
    known->slot = &slot;
    known->map = ov::Map{0, 0, 1, 0, 0, 960, 540};
    known->ids = [this] { return "copy-" + std::to_string(++next); };
  }
  void list(double x, double y, double w, double hgt, std::optional<std::string> id,
            double rotation = 0, bool ellipse = false, std::vector<std::string> parts = {}) {
    h::protocol::Listed l{x, y, w, hgt, id, rotation, ellipse, std::move(parts)};
    slot.known.listed.push_back(l);
  }
};

TEST(MacSlide, PaneBoundsBoxesRotationAndEllipse) {
  SlideFixture f;
  f.known->map = ov::Map{0, 0, 1, 10, 0, 960, 540};
  // A chart drawn as two far boxes in its frame: a gap between them.
  f.list(100, 100, 400, 200, "c1", 0, false, {"100:100:50:50", "400:250:100:50"});
  // A chart of 100 x 20 turned by 90 degrees, centred at (700, 100).
  f.list(650, 90, 100, 20, "c2", 90);
  // An ellipse picture.
  f.list(100, 400, 100, 100, std::nullopt, 0, true);
  struct Case {
    std::int32_t x, y;
    std::optional<std::string> chart;
    bool gap;
  };
  const Case cases[] = {
      {120, 120, "c1", false},          // inside the first box
      {300, 200, std::nullopt, true},   // inside the frame, outside both boxes
      {700, 60, "c2", false},           // 40 above the turned chart's centre
      {740, 100, std::nullopt, false},  // 40 to its right
      {105, 405, std::nullopt, false},  // the ellipse's frame corner
      {9, 120, std::nullopt, false},    // left of the pane
  };
  for (const auto& c : cases) {
    const auto hit = f.slide.chart_at(c.x, c.y);
    EXPECT_EQ(hit ? std::optional<std::string>(hit->key) : std::nullopt, c.chart)
        << c.x << "," << c.y;
    EXPECT_EQ(f.slide.gap(c.x, c.y), c.gap) << c.x << "," << c.y;
  }
  EXPECT_FALSE(f.slide.in_slide_pane(9, 10));
  EXPECT_TRUE(f.slide.in_slide_pane(10, 10));
  EXPECT_FALSE(f.slide.in_slide_pane(960, 10));
  // The picture above the first chart covers it.
  f.list(120, 120, 10, 10, std::nullopt);
  EXPECT_TRUE(f.slide.covered(125, 125, f.known->pick("c1")));
  EXPECT_FALSE(f.slide.covered(140, 140, f.known->pick("c1")));
  EXPECT_FALSE(f.slide.covered(125, 125, om::ChartId{0, 99}));
  // Without a map nothing is found.
  f.known->map.reset();
  EXPECT_FALSE(f.slide.chart_at(120, 120));
  EXPECT_FALSE(f.slide.slide_point(1, 1));
}

TEST(MacSlide, FrameChangesAreQueuedWithTheirReports) {
  SlideFixture f;
  f.slot.known.frames = {{"a", 10, 20, 100, 50}, {"b", 200, 20, 100, 50}};
  const auto moved = std::get<plv_json::Value>(f.slide.move_by({"a", "zz"}, 5, -3));
  EXPECT_EQ(
      plv_json::dump(moved),
      R"({"by_pt":[5,-3],"charts":[{"chart_ref":"a","left":15,"top":17},{"chart_ref":"zz","left":5,"top":-3}]})");
  ASSERT_TRUE(f.known->pending);
  EXPECT_EQ(std::get<ov::Moves>(*f.known->pending).ids, (std::vector<std::string>{"a", "zz"}));
  // Copies become the selection in the given order.
  const auto copied = std::get<0>(f.slide.copy_by({"b", "a"}, 12, 12));
  EXPECT_EQ(f.slide.charts(), copied.first);
  EXPECT_EQ(f.known->id_of(copied.first[0]), "copy-1");
  EXPECT_EQ(f.known->id_of(copied.first[1]), "copy-2");
  const auto& pairs = std::get<ov::Copies>(*f.known->pending).pairs;
  EXPECT_EQ(pairs,
            (std::vector<std::pair<std::string, std::string>>{{"b", "copy-1"}, {"a", "copy-2"}}));
  const auto resized = std::get<plv_json::Value>(f.slide.resize_many({{"a", 1, 2, 3, 4}}));
  EXPECT_EQ(plv_json::dump(resized),
            R"({"charts":[{"chart_ref":"a","corner_resize":{"to_pt":[1,2,3,4]}}]})");
  // The snapping scene leaves the carried charts out and keeps other shapes.
  f.list(0, 0, 5, 5, std::nullopt);
  const auto scene = f.slide.scene({"a"});
  EXPECT_EQ(scene.rects.size(), 2u);  // the picture, then b (listed after it as a known frame)
  EXPECT_EQ(scene.slide_w, 960);
}

TEST(PartsOf, MergesNearBoxesAndKeepsTwoOrMore) {
  using B = ov::Box;
  struct Case {
    std::vector<B> in, out;
  };
  const Case cases[] = {
      {{{0, 0, 10, 10}, {30, 0, 10, 10}}, {}},  // 20 apart: one box, none
      {{{0, 0, 10, 10}, {40, 0, 10, 10}}, {{0, 0, 10, 10}, {40, 0, 10, 10}}},  // 30 apart stay two
      {{{0, 0, 10, 10}, {20, 20, 5, 5}, {100, 0, 5, 5}}, {{0, 0, 25, 25}, {100, 0, 5, 5}}},
      {{{0, 0, 10, 10}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ov::parts_of(c.in), c.out);
  EXPECT_EQ(ov::part_boxes({"1:2:3:4", "x:1:1:1", "1:2:3", "5:6:-1:1", "7:8:9:10"}),
            (std::vector<B>{{1, 2, 3, 4}, {7, 8, 9, 10}}));
}

// ---- Through the dispatcher ---------------------------------------------------

// A helper with one chart "new"-made at (180, 101.25), 600 x 337.5 points,
// listed on the slide and shown at one pixel per point.
struct Slide {
  int next = 0;
  h::protocol::Helper helper{cx(), [this] { return "id-" + std::to_string(++next); }};
  std::string chart;

  explicit Slide(const std::string& extra_shapes = "", const std::string& chart_items = "") {
    const std::string made = ask("new\t960\t540\tclusteredBar");
    for (const auto& l : kind(made, "I")) chart = l.substr(2);
    ask("osc\t1\t256\t1\t" + extra_shapes + "180,101.25,600,337.5," + chart + chart_items);
    ask("ov\t-\t-\t0\t0\t1\t960\t540\t1");
  }
  std::string ask(const std::string& line) {
    auto answer = helper.handle(line);
    if (auto* e = std::get_if<h::protocol::Error>(&answer))
      return "E\t" + e->code + "\t" + e->message + "\n";
    return std::get<std::string>(answer);
  }
  std::string status(const std::string& text) const {
    const auto s = kind(text, "s");
    return s.empty() ? "" : s.back();
  }
};

TEST(OverlaySession, NothingShownBeforeASlideAndErrors) {
  int next = 0;
  h::protocol::Helper helper{cx(), [&] { return "id-" + std::to_string(++next); }};
  auto e = std::get<h::protocol::Error>(helper.handle("om\t1\t1\t0"));
  EXPECT_EQ(e, (h::protocol::Error{"overlay", "no chart shown (ov first)"}));
  e = std::get<h::protocol::Error>(helper.handle("ov\tnope\tv\t0\t0\t1\t10\t10\t1"));
  EXPECT_EQ(e.code, "stale");
  const auto shown = std::get<std::string>(helper.handle("ov\t-\t-\t0\t0\t1\t960\t540\t1"));
  EXPECT_EQ(shown, "b\t0\t0\t0\t0\ns\t0\t-\t-\t0\t0.000\t0.000\t0.000\t0.000\t-\t-\t0\n");
  e = std::get<h::protocol::Error>(helper.handle("ov\t-\t-\t0\t0\tx\t960\t540\t1"));
  EXPECT_EQ(e.message, "argument 5 of ov is not a number");
  EXPECT_EQ(std::get<h::protocol::Error>(helper.handle("ok\tesc")).message, "ok needs argument 2");
}

TEST(OverlaySession, PressSelectsTheChartAndPaintsItsFrameAndCorners) {
  Slide s;
  const std::string press = s.ask("od\t400\t300\t0");
  EXPECT_EQ(kind(press, "e"), std::vector<std::string>{"e\t1"});
  const std::string release = s.ask("ou\t400\t300\t0");
  // The chart is open, its first segment column selected by the replayed click.
  EXPECT_EQ(s.status(release), "s\t1\t" + s.chart + "\t" + s.helper.held(s.chart)->committed_hash +
                                   "\t1\t180.000\t101.250\t600.000\t337.500\t" + s.chart +
                                   "\tsegment-0-1\t0");
  // Escape drops the part: the chart's own paint and its four corners.
  const std::string esc = s.ask("ok\tesc\t0");
  EXPECT_EQ(kind(esc, "k"), std::vector<std::string>{"k\t1"});
  EXPECT_EQ(kind(esc, "t"),
            (std::vector<std::string>{
                "t\tcorner_TopLeft\t180.0\t101.2", "t\tcorner_TopRight\t780.0\t101.2",
                "t\tcorner_BottomLeft\t180.0\t438.8", "t\tcorner_BottomRight\t780.0\t438.8"}));
  ASSERT_EQ(kind(esc, "b").size(), 1u);
  EXPECT_TRUE(encloses_frame(kind(esc, "b")[0])) << kind(esc, "b")[0];
  EXPECT_FALSE(kind(esc, "o").empty());
  // The second Escape clears the slide selection, the third is PowerPoint's.
  const std::string clear = s.ask("ok\tesc\t0");
  EXPECT_EQ(kind(clear, "k"), std::vector<std::string>{"k\t1"});
  EXPECT_EQ(kind(clear, "b"), std::vector<std::string>{"b\t0\t0\t0\t0"});
  EXPECT_TRUE(kind(clear, "o").empty());
  EXPECT_EQ(kind(s.ask("ok\tesc\t0"), "k"), std::vector<std::string>{"k\t0"});
}

TEST(OverlaySession, CornerResizeCapturesWritesAndCursorsOnce) {
  Slide s;
  s.ask("od\t400\t300\t0");
  s.ask("ou\t400\t300\t0");
  s.ask("ok\tesc\t0");
  // Hovering a corner asks for the resize cursor once; again nothing.
  EXPECT_EQ(kind(s.ask("om\t780\t438\t0"), "z"), std::vector<std::string>{"z\tnwse"});
  EXPECT_TRUE(kind(s.ask("om\t779\t437\t0"), "z").empty());
  EXPECT_EQ(kind(s.ask("om\t480\t18\t0"), "z"), std::vector<std::string>{"z\tarrow"});
  EXPECT_EQ(kind(s.ask("om\t180\t438\t0"), "z"), std::vector<std::string>{"z\tnesw"});
  const std::string press = s.ask("od\t780\t438\t0");
  EXPECT_EQ(kind(press, "c"), std::vector<std::string>{"c\t1"});
  EXPECT_EQ(kind(press, "e"), std::vector<std::string>{"e\t1"});
  const std::string drag = s.ask("om\t800\t448\t8");
  EXPECT_EQ(kind(drag, "t")[3], "t\tcorner_BottomRight\t800.0\t448.8");
  const std::string release = s.ask("ou\t800\t448\t0");
  EXPECT_EQ(kind(release, "c"), std::vector<std::string>{"c\t0"});
  EXPECT_EQ(kind(release, "q"), std::vector<std::string>{"q\t5\t-"});
  EXPECT_FALSE(kind(release, "M").empty());  // the chart written at its new size
  EXPECT_NEAR(s.helper.held(s.chart)->scene.width, 620, 0.01);
}

TEST(OverlaySession, ClicksAndMarqueesInAChartGapSelectShapesBelow) {
  // A picture at (400, 250) 50 x 40 under a chart that draws only two corner
  // boxes of its frame: the picture shows through the chart's gap.
  Slide s("400,250,50,40 ", ",,,180:101.25:100:100;680:339:100:100");
  const std::string picture = "L\tgap\t0\t400.000,250.000,50.000,40.000";
  // 3 pixels apart over the picture: a click that selects it.
  EXPECT_EQ(kind(s.ask("od\t410\t260\t0"), "e"), std::vector<std::string>{"e\t1"});
  EXPECT_EQ(kind(s.ask("ou\t413\t263\t0"), "L"), std::vector<std::string>{picture});
  // 5 pixels apart: a marquee that holds no whole shape.
  s.ask("od\t410\t260\t0");
  EXPECT_EQ(kind(s.ask("ou\t415\t265\t0"), "L"), std::vector<std::string>{"L\tgap\t-\t-"});
  // A marquee around the picture lists it.
  s.ask("od\t395\t245\t0");
  EXPECT_EQ(kind(s.ask("ou\t455\t295\t0"), "L"), std::vector<std::string>{picture});
  // A click in the gap away from the picture clears the selection.
  s.ask("od\t500\t200\t0");
  EXPECT_EQ(kind(s.ask("ou\t500\t200\t0"), "L"), std::vector<std::string>{"L\tgap\t-\t-"});
  // A press in a drawn box selects the chart as usual.
  s.ask("od\t200\t120\t0");
  s.ask("ou\t200\t120\t0");
  EXPECT_EQ(s.helper.shown()->selected_ids(), std::vector<std::string>{s.chart});
}

TEST(OverlaySession, TabStepsThroughTheListedShapesAndWraps) {
  Slide s("20,20,100,60 ");
  s.ask("od\t400\t300\t0");
  s.ask("ou\t400\t300\t0");
  // The chart is the last listed shape: Tab wraps to the picture.
  const std::string tab = s.ask("ok\ttab\t0");
  EXPECT_EQ(kind(tab, "k"), std::vector<std::string>{"k\t1"});
  EXPECT_EQ(kind(tab, "L"), std::vector<std::string>{"L\tgap\t0\t20.000,20.000,100.000,60.000"});
  EXPECT_TRUE(s.helper.shown()->selected.empty());
  // Nothing selected: Tab is not the overlay's.
  EXPECT_EQ(kind(s.ask("ok\ttab\t2"), "k"), std::vector<std::string>{"k\t0"});
  s.ask("od\t400\t300\t0");
  s.ask("ou\t400\t300\t0");
  // Backwards from the chart goes to the picture before it, Shift held.
  EXPECT_EQ(kind(s.ask("ok\ttab\t2"), "L"),
            std::vector<std::string>{"L\tgap\t0\t20.000,20.000,100.000,60.000"});
}

TEST(OverlaySession, ArrowKeysMoveTheSelectedFrameAfterTheLastKeyAndShiftResizes) {
  Slide s;
  EXPECT_EQ(kind(s.ask("ok\tright\t0"), "k"),
            std::vector<std::string>{"k\t0"});  // nothing selected
  s.ask("od\t400\t300\t0");
  s.ask("ou\t400\t300\t0");
  s.ask("ok\tesc\t0");  // the chart itself stays selected
  // Each key asks again for timer 40; the move is one step when it fires.
  const std::string right = s.ask("ok\tright\t0");
  EXPECT_EQ(kind(right, "k"), std::vector<std::string>{"k\t1"});
  EXPECT_EQ(kind(right, "q"), std::vector<std::string>{"q\t40\t600"});
  EXPECT_EQ(kind(s.ask("ok\tright\t0"), "q"), std::vector<std::string>{"q\t40\t600"});
  s.ask("ok\tup\t0");
  EXPECT_EQ(kind(s.ask("ot\t40"), "F"),
            std::vector<std::string>{"F\tmove\t" + s.chart + "\t2.0000\t-1.0000"});
  // Shift with an arrow resizes at once about the centre: 10 % wider.
  const std::string wider = s.ask("ok\tright\t2");
  EXPECT_EQ(kind(wider, "k"), std::vector<std::string>{"k\t1"});
  EXPECT_FALSE(kind(wider, "M").empty());
  EXPECT_NEAR(s.helper.held(s.chart)->scene.width, 660, 0.01);
}

TEST(OverlaySession, DuplicateCopiesTheSelectedChartsBy12Points) {
  Slide s;
  EXPECT_EQ(kind(s.ask("ok\tdup\t0"), "k"), std::vector<std::string>{"k\t0"});
  s.ask("od\t400\t300\t0");
  s.ask("ou\t400\t300\t0");
  const std::string dup = s.ask("ok\tdup\t0");
  EXPECT_EQ(kind(dup, "k"), std::vector<std::string>{"k\t1"});
  const std::string copy = "id-" + std::to_string(s.next);
  const auto* held = s.helper.held(copy);
  ASSERT_TRUE(held) << dup.substr(0, 300);
  EXPECT_DOUBLE_EQ(held->anchor_left, 192);
  EXPECT_DOUBLE_EQ(held->anchor_top, 113.25);
  EXPECT_EQ(s.helper.shown()->selected_ids(), std::vector<std::string>{copy});
  EXPECT_EQ(s.helper.shown()->current, copy);
}

TEST(OverlaySession, TimersCancelThemselvesAndHitNamesElements) {
  Slide s;
  EXPECT_EQ(kind(s.ask("ot\t40"), "q"), std::vector<std::string>{"q\t40\t-"});
  const std::string version = s.helper.held(s.chart)->committed_hash;
  EXPECT_EQ(s.ask("hit\t" + s.chart + "\t" + version + "\t400\t300"), "X\tsegment-0-1\n");
  EXPECT_EQ(s.ask("hit\t" + s.chart + "\t" + version + "\t1\t1"), "X\t\n");
  EXPECT_EQ(s.ask("hit\t" + s.chart + "\tstale\t1\t1").substr(0, 8), "E\tstale\t");
}

TEST(OverlaySession, ElementReportsFollowTheHoverAndTheSelection) {
  Slide s;
  // The press opens the chart and selects a bar: reported once.
  EXPECT_EQ(kind(s.ask("od\t400\t300\t0"), "m"), std::vector<std::string>{"m\tsegment-0-1"});
  EXPECT_TRUE(kind(s.ask("ou\t400\t300\t0"), "m").empty());
  // Escape drops the part: nothing in focus any more.
  EXPECT_EQ(kind(s.ask("ok\tesc\t0"), "m"), std::vector<std::string>{"m\t-"});
  EXPECT_TRUE(kind(s.ask("ot\t5"), "m").empty());
  // Hovering a bar of the open chart names it; leaving the bar clears it.
  EXPECT_EQ(kind(s.ask("om\t400\t300\t0"), "m"), std::vector<std::string>{"m\tsegment-0-1"});
  EXPECT_TRUE(kind(s.ask("om\t401\t300\t0"), "m").empty());
  EXPECT_EQ(kind(s.ask("om\t900\t520\t0"), "m"), std::vector<std::string>{"m\t-"});
}

// A right press names the element whose menu it opens: on the line of a
// selected axis the axis line (its menu acts on the whole axis), on one of
// its labels that label, not the axis's first.
TEST(OverlaySession, ARightPressOnASelectedAxisNamesItsLineOrTheLabelPressed) {
  Slide s;
  const auto* held = s.helper.held(s.chart);
  ASSERT_TRUE(held);
  // Where the scene draws the value axis and its third label, in overlay
  // pixels (the slide at scale 1, the chart's frame at 180, 101.25).
  std::optional<plv_pptx_scene::Element> line, label;
  for (const auto& e : held->scene.elements) {
    if (e.id == "axisLine-left") line = e;
    if (e.id == "axisLabel-left-2") label = e;
  }
  ASSERT_TRUE(line && label);
  auto px = [](double v) { return std::to_string(static_cast<int>(std::lround(v))); };
  const std::string on_line = px(180 + line->bounds.x) + "\t" +
                              px(101.25 + line->bounds.y + line->bounds.h / 2) + "\t0";
  const std::string on_label = px(180 + label->bounds.x + label->bounds.w / 2) + "\t" +
                               px(101.25 + label->bounds.y + label->bounds.h / 2) + "\t0";
  s.ask("od\t400\t300\t0");  // opens the chart
  s.ask("ou\t400\t300\t0");
  s.ask("om\t" + on_line);
  s.ask("od\t" + on_line);  // selects the whole axis
  s.ask("ou\t" + on_line);
  s.ask("om\t" + on_line);
  EXPECT_EQ(kind(s.ask("or\t" + on_line), "m"), std::vector<std::string>{"m\taxisLine-left"});
  s.ask("om\t" + on_label);
  EXPECT_EQ(kind(s.ask("or\t" + on_label), "m"), std::vector<std::string>{"m\taxisLabel-left-2"});
}

TEST(OverlaySession, CardKeysNeedTheShownChart) {
  Slide s;
  // No chart is current yet.
  for (const char* key : {"f6", "home", "end", "space", "return", "tab"}) {
    EXPECT_EQ(s.ask(std::string("ok\t") + key + "\t0"), "E\tstale\tthe shown chart is not loaded\n")
        << key;
  }
  s.ask("od\t400\t300\t0");
  s.ask("ou\t400\t300\t0");
  // The chart's card has controls: F6 takes the focus to them.
  EXPECT_EQ(kind(s.ask("ok\tf6\t0"), "k"), std::vector<std::string>{"k\t1"});
}

TEST(OverlaySession, OtherSelectedChartsCarryTheirSameScaleLinkability) {
  Slide s;
  std::string pie, bars;
  for (const auto& l : kind(s.ask("new\t960\t540\tpie"), "I")) pie = l.substr(2);
  for (const auto& l : kind(s.ask("new\t960\t540\tclusteredBar"), "I")) bars = l.substr(2);
  ASSERT_FALSE(pie.empty());
  s.ask("osc\t1\t256\t1\t180,101.25,600,337.5," + s.chart + " 0,0,100,80," + pie +
        " 800,0,100,80," + bars);
  s.ask("osel\t1\t" + s.chart + "\t" + pie + "\t" + bars);
  s.ask("ov\t-\t-\t0\t0\t1\t960\t540\t1");
  const auto& state = s.helper.shown()->session->state();
  ASSERT_EQ(state.others.size(), 2u);
  std::map<std::string, plv_pptx_ui::same_scale::Linkable> by_key;
  for (const auto& o : state.others) {
    ASSERT_TRUE(o.linkable) << o.key;
    EXPECT_EQ(o.linkable->key, o.key);
    by_key.emplace(o.key, *o.linkable);
    // A pie has no plot area for the bands around it.
    EXPECT_EQ(o.paddings.has_value(), o.key != pie) << o.key;
  }
  // The last selected chart is the open one; the others are the first two.
  EXPECT_EQ(state.view->chart.key, bars);
  ASSERT_EQ(by_key.count(pie), 1u);
  EXPECT_EQ(by_key.at(pie).blocker, "Pie, scatter and Mekko charts have no value axis to share");
  ASSERT_EQ(by_key.count(s.chart), 1u);
  EXPECT_FALSE(by_key.at(s.chart).blocker);
  EXPECT_NE(by_key.at(s.chart).direction, 2);
  // One chart alone has no others.
  s.ask("osel\t1\t" + s.chart);
  s.ask("ov\t-\t-\t0\t0\t1\t960\t540\t1");
  EXPECT_TRUE(s.helper.shown()->session->state().others.empty());
}

TEST(OverlaySession, DeleteRemovesTheSelectedPartsButLeavesThePlotAreaToPowerPoint) {
  Slide s;
  EXPECT_EQ(kind(s.ask("ok\tdel\t0"), "k"), std::vector<std::string>{"k\t0"});  // no chart open
  s.ask("od\t400\t300\t0");
  s.ask("ou\t400\t300\t0");
  auto& state = s.helper.shown_mut()->session->state();
  ASSERT_TRUE(state.view);
  // A total label: clicked, it is the part selection.
  const om::Frame* label = nullptr;
  for (const auto& p : state.view->chart.placed) {
    if (!label && p.id.starts_with("totalLabel-")) label = &p.bounds;
  }
  ASSERT_TRUE(label);
  const std::string at = std::to_string(static_cast<int>(label->x + label->w / 2)) + "\t" +
                         std::to_string(static_cast<int>(label->y + label->h / 2));
  s.ask("od\t" + at + "\t0");
  s.ask("ou\t" + at + "\t0");
  const auto selected = state.selected_keys();
  ASSERT_FALSE(selected.empty());
  for (const auto& k : selected) ASSERT_TRUE(k.starts_with("totalLabel-")) << k;
  const std::string deleted = s.ask("ok\tdel\t0");
  EXPECT_EQ(kind(deleted, "k"), std::vector<std::string>{"k\t1"});
  EXPECT_FALSE(kind(deleted, "M").empty());  // the chart written without those labels
  for (const auto& e : s.helper.held(s.chart)->scene.elements) {
    EXPECT_FALSE(e.visible && std::find(selected.begin(), selected.end(), e.id) != selected.end())
        << e.id;
  }
  EXPECT_TRUE(state.selected_keys().empty());
  // Only the plot area selected: the key is PowerPoint's.
  state.part_selection = std::pair{state.view->chart.key,
                                   plv_pptx_ui::overlay_geom::Selection{
                                       plv_pptx_ui::overlay_geom::Selection::Element{"plotArea"}}};
  EXPECT_EQ(kind(s.ask("ok\tdel\t0"), "k"), std::vector<std::string>{"k\t0"});
  // Nothing selected inside the chart: PowerPoint's too.
  state.part_selection.reset();
  EXPECT_EQ(kind(s.ask("ok\tdel\t0"), "k"), std::vector<std::string>{"k\t0"});
}

// An example chart as one line, as the add-in sends it.
std::string example_line(const char* name) {
  const fs::path examples =
      fs::path(PLV_SOURCE_DIR) /
      "examples";
  std::ifstream in(examples / name);
  std::stringstream text;
  text << in.rdbuf();
  return plv_json::dump(plv_json::must_parse(text.str()));
}

TEST(OverlaySession, SelectedSeriesLabelsNameTheirSideChip) {
  int next = 0;
  h::protocol::Helper helper{cx(), [&] { return "id-" + std::to_string(++next); }};
  auto ask = [&](const std::string& line) {
    auto answer = helper.handle(line);
    if (auto* e = std::get_if<h::protocol::Error>(&answer)) return "E\t" + e->message + "\n";
    return std::get<std::string>(answer);
  };
  ASSERT_TRUE(
      kind(ask("load\tL\t100\t50\t" + example_line("line-direct-labels.json")), "E").empty());
  const auto* held = helper.held("L");
  ASSERT_TRUE(held);
  ask("osc\t1\t256\t1\t100,50," + std::to_string(held->scene.width) + "," +
      std::to_string(held->scene.height) + ",L");
  ask("ov\tL\t" + held->committed_hash + "\t0\t0\t1\t960\t540\t1");
  const auto& state = helper.shown()->session->state();
  ASSERT_TRUE(state.view);
  const om::Frame* label = nullptr;
  for (const auto& p : state.view->chart.placed) {
    if (p.id.starts_with("directLabel-")) label = &p.bounds;
  }
  ASSERT_TRUE(label);
  const int x = static_cast<int>(label->x + label->w / 2),
            y = static_cast<int>(label->y + label->h / 2);
  auto side_lines = [&](const std::string& answer) {
    std::vector<std::string> side;
    for (const auto& l : kind(answer, "t")) {
      if (l.starts_with("t\tseries_label_side\t")) side.push_back(l);
    }
    return side;
  };
  // No chip before a series label is selected: the chart's corners only.
  const std::string before = ask("ov\tL\t" + held->committed_hash + "\t0\t0\t1\t960\t540\t1");
  EXPECT_FALSE(kind(before, "t").empty());
  EXPECT_TRUE(side_lines(before).empty());
  ask("od\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t0");
  const std::string release = ask("ou\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t0");
  const auto chip = state.series_chip();
  ASSERT_TRUE(chip) << release.substr(0, 300);
  const auto side = side_lines(ask("ov\tL\t" + held->committed_hash + "\t0\t0\t1\t960\t540\t1"));
  char want[96];
  std::snprintf(want, sizeof want, "t\tseries_label_side\t%.1f\t%.1f", chip->x + chip->width / 2,
                chip->y + chip->height / 2);
  EXPECT_EQ(side, std::vector<std::string>{want});
}

TEST(OverlaySession, SetPathsWithHugeIndexesStayWithinTheChartsCounts) {
  Slide s;
  const std::size_t before = plv_json::dump(s.helper.held(s.chart)->document).size();
  const char* paths[] = {
      "bar.series.99999.overrides.0.dataLabel.manualPlacement",
      "bar.series.0.overrides.99999.dataLabel.manualPlacement",
      "line.dataLabels.overrides.99999.0.manualPlacement",
      "scatter.dataLabels.overrides.99999.manualPlacement",
      "annotations.totals.overrides.99999.manualPlacement",
      "pie.explode.99999",
      "pie.labels.overrides.99999.dx",
      "annotations.levelLines.99999.labelPositionIndex",
      "seriesData.99999.1",
  };
  for (const char* path : paths) {
    for (const char* word : {"set", "agentset"}) {
      const std::string version = s.helper.held(s.chart)->committed_hash;
      const std::string line = std::string(word) + "\t" + s.chart +
                               (word == std::string("set") ? "\t" + version : "") + "\t" + path +
                               "\t{\"dx\":1,\"dy\":2}";
      s.ask(line);
      // Refused or written, the document never grows by the index.
      EXPECT_LT(plv_json::dump(s.helper.held(s.chart)->document).size(), before + 4096)
          << word << " " << path;
    }
  }
}

TEST(OverlaySession, ExtremePointerLinesEndPromptly) {
  Slide s;
  const char* lines[] = {"om\t1e300\t-1e300\t255",
                         "od\t1e-300\t-0\t0",
                         "ou\t-1e308\t2147483648\t300",
                         "or\t-2147483649\t0\t-5",
                         "ox\t0\t0\t0",
                         "om\t99999999999\t99999999999\t8",
                         "ou\t0\t0\t0",
                         "ok\tzz\t1e9",
                         "ot\t1e30",
                         "ok\tleft\t2",
                         "ok\tdel\t1",
                         "ok\tall\t0"};
  for (const char* line : lines) {
    const std::string answer = s.ask(line);
    EXPECT_FALSE(kind(answer, "s").empty()) << line << "\n" << answer.substr(0, 200);
  }
  // Non-finite coordinates are no numbers and are refused before the overlay.
  for (const char* line : {"od\tnan\tinf\t0", "ou\t-inf\t0\t0", "om\t1e999\t0\t0"}) {
    EXPECT_EQ(s.ask(line).rfind("E\tbad_request\t", 0), 0u) << line;
  }
  // Modifiers above 255 are kept as 255.
  s.ask("om\t1\t1\t300");
  EXPECT_EQ(h::mac_platform::mods(), 255);
}

// ---- The program and the socket -----------------------------------------------

// A chart made and listed; select-all and PowerPoint's report of it (which
// leaves the overlay without a chart selection); the view; a press that
// selects the chart and a part, Escape back to the chart; a press, a drag and
// a release on its corner; Escape; a hit test.
std::vector<std::string> script() {
  return {"new\t960\t540\tclusteredBar",
          "osc\t1\t256\t1\t180,101.25,600,337.5,{I}",
          "osa",
          "osel\t1\t{I}",
          "ov\t-\t-\t0\t0\t1\t960\t540\t1",
          "od\t400\t300\t0",
          "ou\t400\t300\t0",
          "ok\tesc\t0",
          "om\t780\t438\t0",
          "od\t780\t438\t0",
          "om\t800\t448\t8",
          "ou\t800\t448\t0",
          "ok\tesc\t0",
          "hit\t{I}\t{V}\t400\t300"};
}

void check_script(const std::string& out) {
  EXPECT_EQ(kind(out, "x"), std::vector<std::string>{"x\tselect_all_charts\t2"});
  const auto b = kind(out, "b");
  ASSERT_GE(b.size(), 5u) << out.substr(0, 400);
  EXPECT_EQ(b.front(), "b\t0\t0\t0\t0");  // nothing selected after select-all
  EXPECT_TRUE(std::any_of(b.begin(), b.end(), encloses_frame));
  // The frame corners' targets; the selected bar's handles come first.
  std::vector<std::string> t;
  for (const auto& l : kind(out, "t")) {
    if (l.starts_with("t\tcorner_")) t.push_back(l);
  }
  ASSERT_GE(t.size(), 4u);
  EXPECT_EQ(t[0], "t\tcorner_TopLeft\t180.0\t101.2");
  EXPECT_EQ(t[3], "t\tcorner_BottomRight\t780.0\t438.8");
  EXPECT_NE(std::find(t.begin(), t.end(), "t\tcorner_BottomRight\t800.0\t448.8"), t.end());
  EXPECT_NE(out.find(kBlueFrame), std::string::npos);
  EXPECT_EQ(kind(out, "c"), (std::vector<std::string>{"c\t1", "c\t0"}));
  EXPECT_EQ(kind(out, "z"), (std::vector<std::string>{"z\tnwse", "z\tarrow"}));
  // The preview's relayout timer may be asked for during the drag (that
  // depends on the clock); the release always cancels it.
  const auto q = kind(out, "q");
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(q.back(), "q\t5\t-");
  for (const auto& line : q) EXPECT_EQ(line.substr(0, 4), "q\t5\t");
  EXPECT_EQ(kind(out, "k"), (std::vector<std::string>{"k\t1", "k\t1"}));
  EXPECT_EQ(kind(out, "X"), std::vector<std::string>{"X\tsegment-0-1"});
  // The bar the press selected, then nothing in focus after Escape.
  const auto m = kind(out, "m");
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[0], "m\tsegment-0-1");
  EXPECT_EQ(m[1], "m\t-");
  EXPECT_TRUE(kind(out, "E").empty()) << kind(out, "E").front();
}

TEST(OverlaySessionProgram, OnceScript) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(out[0]);
    std::vector<std::string> args{"--no-fonts", "--once"};
    for (auto& l : script()) args.push_back(l);
    std::vector<char*> argv{const_cast<char*>(PLV_HELPER_EXE)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(PLV_HELPER_EXE, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[65536];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  check_script(text);
}

TEST(OverlaySessionProgram, OverARealSocket) {
  const fs::path dir = fs::temp_directory_path() / ("plv-overlay-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string path = (dir / "helper.sock").string();
  auto bound = h::server::listen_at(path);
  ASSERT_TRUE(std::holds_alternative<int>(bound)) << std::get<std::string>(bound);
  const int listener = std::get<int>(bound);
  auto queue = std::make_shared<h::server::RequestQueue>();
  auto push = std::make_shared<h::Push>();
  h::server::start_accepting(listener, queue, 1 << 20, push);
  std::thread loop([&] {
    int next = 0;
    h::protocol::Helper helper(cx(), [&] { return "chart-" + std::to_string(++next); });
    h::guard::Guard guard;
    h::LoopConfig config;
    config.push = push;
    h::main_loop(guard, helper, *queue, config);
  });
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  auto ask = [&](const std::string& line) {
    const std::string s = line + "\n";
    for (std::size_t off = 0; off < s.size();) {
      const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return std::string("<send failed>");
      off += static_cast<std::size_t>(n);
    }
    std::string len;
    for (char c; ::recv(fd, &c, 1, 0) == 1 && c != '\n';) len += c;
    if (len.empty()) return std::string("<closed>");
    std::string body(std::stoul(len), '\0');
    for (std::size_t got = 0; got < body.size();) {
      const ssize_t n = ::recv(fd, body.data() + got, body.size() - got, 0);
      if (n <= 0) return std::string("<closed>");
      got += static_cast<std::size_t>(n);
    }
    return body;
  };
  std::string all, id, version;
  for (std::string line : script()) {
    for (auto [from, to] : {std::pair<std::string, std::string*>{"{I}", &id}, {"{V}", &version}}) {
      for (std::size_t at; (at = line.find(from)) != std::string::npos;)
        line.replace(at, from.size(), *to);
    }
    const std::string answer = ask(line);
    for (const auto& l : kind(answer, "I")) id = l.substr(2);
    for (const auto& l : kind(answer, "V")) version = l.substr(2);
    all += answer;
  }
  ::close(fd);
  queue->close();
  loop.join();
  ::shutdown(listener, SHUT_RDWR);
  ::close(listener);
  fs::remove_all(dir);
  check_script(all);
}

}  // namespace overlay_session_test
