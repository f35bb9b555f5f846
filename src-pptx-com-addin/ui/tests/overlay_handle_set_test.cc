// The handle value and its builders: anchors, cursors and drag kinds of every
// kind, corner-radius and pie-slice handles, region grips, and the step that
// keeps handles at a steady size on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

#include "plv_json/json.h"
#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "plv_pptx_ui/overlay/handles/handle_set.h"
#include "plv_pptx_ui/platform.h"

namespace overlay_handle_set_test {

using plv_json::Value;
namespace ui = plv_pptx_ui;
namespace oh = plv_pptx_ui::overlay_handles;
namespace h = plv_pptx_ui::overlay_handles::handle;
using Sel = ui::overlay_geom::Selection;
using plv_pptx_scene::Rect;
constexpr double kPi = std::numbers::pi;

Value doc(const char* text) { return plv_json::must_parse(text); }

// If the file can't be opened, the read adds no characters and must_parse gets an empty text, so a
// wrong PLV_SOURCE_DIR or sample name shows up at the parse and not at the open.
Value sample(const char* name) {
  std::ifstream in(std::filesystem::path(PLV_SOURCE_DIR) / "examples" / name);
  std::stringstream text;
  text << in.rdbuf();
  return plv_json::must_parse(text.str());
}

// The outer braces build the selection from one of its alternatives. The tests also use
// Sel::Series for a whole series and Sel::Parts for several elements at once.
Sel element(std::string key) { return Sel{Sel::Element{std::move(key)}}; }

// The id is not derived from the two numbers, and the rows below use that freedom: the second bar
// of the first stack has the id "segment-0-1" but series 1 and category 0. The expected handle
// there carries series 1, so it follows the field and not the digits in the id.
ui::overlay_geom::Placed segment(std::string id, std::uint32_t series, std::uint32_t category, Rect bounds) {
  ui::overlay_geom::Placed p;
  p.id = std::move(id);
  p.series = series;
  p.category = category;
  p.bounds = bounds;
  return p;
}

// A bar given in chart pixels, placed in points for the chart origin (ox, oy).
Rect bar_px(double x, double y, double w, double h, double ox, double oy) {
  // One chart pixel is 0.75 pt. For the origin (10, 20), a bar at pixel (100, 50) of size 20 by
  // 100 becomes {85, 57.5, 15, 75} in points. Only the position takes the origin; width and height
  // are just scaled.
  return Rect{ox + 0.75 * x, oy + 0.75 * y, 0.75 * w, 0.75 * h};
}

// Everything but the slice list is fixed, so two places built here differ exactly where their
// slices differ. The equality test depends on that.
ui::overlay_pie::PiePlace slices(std::vector<ui::overlay_pie::PlacedSlice> list) {
  ui::overlay_pie::PiePlace p;
  p.slices = std::move(list);
  p.cx = 200, p.cy = 150, p.outer = 100, p.inner = 0, p.max_radius = 140;
  p.ref_width = 400, p.ref_height = 300;
  return p;
}

// Each row holds one handle with the position, cursor and drag kind it must report. Handles that
// carry a rectangle and no point of their own answer with its centre, while the others answer with
// the x and y they were built with.
TEST(Handles, AnchorCursorAndDragKindOfEveryKind) {
  const Rect r{10, 20, 40, 30};  // centre (30, 35)
  // One flag gives two cursors: with horizontal false the level line itself drags "ns", while its
  // label drags "ew", that is, along the line. The last number in the Level rows, 0 or 1, tells
  // the two apart.
  ui::overlay_level::LevelSetup level;
  level.horizontal = false;
  ui::overlay_break::BreakSetup brk;
  // True stands for a value axis that runs sideways, so the break's edges drag "ew". The sample
  // with a vertical value axis, further down, gives "ns" for the same kind of handle.
  brk.horizontal = true;
  // In the corner-radius rows the direction pair points from the corner into the bar, with y
  // growing downwards. So (-1, 1) belongs to a top-right corner and gives "nesw", and (-1, -1)
  // belongs to a bottom-right corner and gives "nwse".
  struct Case {
    const char* name;
    oh::Handle handle;
    double x, y;
    const char* cursor;
    const char* kind;
  } cases[] = {
      {"gap left", {h::Gap{{"segment-0-1", 5, 6, 1, 0}}}, 5, 6, "ew", "bar_gap"},
      {"gap top", {h::Gap{{"segment-0-1", 5, 6, 1, 2}}}, 5, 6, "ns", "bar_gap"},
      {"tick horizontal", {h::TickInterval{7, 8, 5, true}}, 7, 8, "ew", "axis_tick_interval"},
      {"tick vertical", {h::TickInterval{7, 8, 5, false}}, 7, 8, "ns", "axis_tick_interval"},
      {"bound vertical", {h::Bound{1, 2, 1, false}}, 1, 2, "ns", "axis_bounds"},
      {"dock", {h::Dock{"legend", r}}, 30, 35, "move", "legend_dock"},
      {"label", {h::LabelPlacement{"dataLabel-0-1", r}}, 30, 35, "move", "label_placement"},
      {"spacing vertical", {h::Spacing{"title", "edge", r, 3, 4, true}}, 3, 4, "ns", "docked_spacing"},
      {"spacing sideways", {h::Spacing{"legend", "inner", r, 3, 4, false}}, 3, 4, "ew", "docked_spacing"},
      {"radius top-right", {h::CornerRadius{1, 1, {0, 0, -1, 1, 3}, 0}}, 1, 1, "nesw", "bar_corner_radius"},
      {"radius bottom-right", {h::CornerRadius{1, 1, {0, 0, -1, -1, 3}, 0}}, 1, 1, "nwse", "bar_corner_radius"},
      {"scatter", {h::ScatterSize{"scatterPoint-0-1", 9, 9}}, 9, 9, "nwse", "scatter_resize"},
      {"pie label", {h::PieLabel{slices({}), 0, r, 1, 1}}, 30, 35, "move", "pie_label_placement"},
      {"text box", {h::TextBoxMove{"textBox-a", r, 1, 1, {}}}, 30, 35, "move", "text_box_move"},
      {"text width", {h::TextBoxWidth{"textBox-a", 2, 3, 4, 24, {}, 1}}, 2, 3, "ew", "text_box_width"},
      {"level line", {h::Level{"a", level, r, 0}}, 30, 35, "ns", "level_line"},
      {"level label", {h::Level{"a", level, r, 1}}, 30, 35, "ew", "level_line_label"},
      {"break edge", {h::BreakEdge{brk, 0, 4, 5, 1}}, 4, 5, "ew", "axis_break_edge"},
      {"break move", {h::BreakMove{brk, 0, r}}, 30, 35, "move", "axis_break_move"},
      {"region edge", {h::Region{r, "r1", r, true, 1}}, 30, 35, "ew", "shaded_region"},
      {"region flat edge", {h::Region{r, "r1", r, false, 2}}, 30, 35, "ns", "shaded_region"},
      {"region body", {h::Region{std::nullopt, "r1", r, false, 4}}, 30, 35, "", "shaded_region"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The pair is compared exactly, without a tolerance. That works because the positions in the
    // table are small whole numbers, and so is the centre of r.
    EXPECT_EQ(oh::Handle::at(c.handle), std::make_pair(c.x, c.y));
    EXPECT_EQ(oh::Handle::cursor(c.handle), c.cursor);
    EXPECT_EQ(oh::Handle::drag_kind(c.handle), c.kind);
  }
}

TEST(Handles, EqualityComparesEveryFieldAndNestedValue) {
  const oh::Handle pie{h::Pie{slices({{0, 0, 1}}), 0, 1, 2, 1}};
  oh::Handle other_slice = pie;
  // The change goes through a copy of the handle and must leave `pie` as it was. The next check
  // would fail if the two handles shared one slice list.
  std::get<h::Pie>(other_slice.value).place.slices[0].end = 1.5;
  EXPECT_EQ(pie, (oh::Handle{h::Pie{slices({{0, 0, 1}}), 0, 1, 2, 1}}));
  EXPECT_NE(pie, other_slice);
  // Only the last field differs here, 2 instead of 1. It is the kind of the pie handle, so two
  // handles of one slice at the same point stay distinct.
  EXPECT_NE(pie, (oh::Handle{h::Pie{slices({{0, 0, 1}}), 0, 1, 2, 2}}));

  // NaN is unequal even to itself, so comparing a handle with itself shows whether equality really
  // goes field by field. A shortcut by address or by raw bytes would call the two equal.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const oh::Handle odd{h::TickInterval{nan, 0, 5, true}};
  EXPECT_NE(odd, odd);  // a field that is not a number never matches

  const Rect r{0, 0, 4, 4};
  // The two handles differ only in whether a grip is set. The check after it pairs two handles
  // that both lack one, and those must match.
  EXPECT_NE((oh::Handle{h::Region{r, "r1", r, false, 0}}), (oh::Handle{h::Region{std::nullopt, "r1", r, false, 0}}));
  EXPECT_EQ((oh::Handle{h::Region{std::nullopt, "r1", r, false, 4}}),
            (oh::Handle{h::Region{std::nullopt, "r1", r, false, 4}}));
  // Same fields under different tags are different handles.
  EXPECT_NE((oh::Handle{h::TickInterval{1, 2, 0, true}}), (oh::Handle{h::Bound{1, 2, 0, true}}));

  ui::overlay_break::BreakSetup a, b;
  // The break is nested two levels down, inside the setup inside the handle. A comparison that
  // stopped at the index and the band would call these two equal.
  b.breaks.push_back({10, 20, 8});
  EXPECT_NE((oh::Handle{h::BreakMove{a, 0, r}}), (oh::Handle{h::BreakMove{b, 0, r}}));
  ui::overlay_textbox::Rectangles fa, fb;
  // A single field of the nested rectangles is changed, while key, box and the other numbers stay
  // the same on both sides.
  fb.chart_w = 1;
  EXPECT_NE((oh::Handle{h::TextBoxMove{"k", r, 1, 1, fa}}), (oh::Handle{h::TextBoxMove{"k", r, 1, 1, fb}}));
}

TEST(Handles, PieCursorFollowsTheSliceMiddle) {
  // The slice from 0 to π/2 has a = 7π/4: (7π/4 + π/8) / (π/4) = 7.5 is sector 7,
  // "nesw", which is the diagonal such a slice's handles really move along.
  struct {
    // Angles are in radians, clockwise from the top. The middle less π/2 gives the angle a from
    // pointing right, brought into one turn. For π/2 to π the middle is 3π/4, so a is π/4, and
    // (π/4 + π/8) / (π/4) = 1.5 falls in sector 1, "nwse". For -π/2 to 0, a is -3π/4, which wraps
    // to 5π/4 and lands in sector 5, again "nwse".
    double start, end;
    const char* cursor;
  } cases[] = {
      {0, kPi / 2, "nesw"},
      {0, kPi, "ew"},            // middle pointing right
      {kPi / 2, kPi, "nwse"},    // lower right
      {kPi / 2, 3 * kPi / 2, "ns"},
      {kPi, 2 * kPi, "ew"},      // pointing left
      {-kPi / 2, 0, "nwse"},     // upper left
      {4 * kPi, 5 * kPi, "ew"},  // a full turn further lands the same
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor);
    // The only slice in the list has index 3, so pie_cursor has to search by index. Taking 3 as a
    // position would run past a list of one.
    EXPECT_EQ(oh::pie_cursor(slices({{3, c.start, c.end}}), 3), c.cursor);
  }
  // An index that no slice carries falls back to "ns". The slice that is there would give "ew", so
  // the answer can't come from it by accident.
  EXPECT_EQ(oh::pie_cursor(slices({{3, 0, kPi}}), 4), "ns");  // no such slice
}

TEST(Handles, KeyNumbers) {
  // The result is optional, and comparing it with a plain number also requires that it holds one.
  EXPECT_EQ(oh::key_number("2"), 2u);
  EXPECT_EQ(oh::key_number("+2"), 2u);
  // This is 2^64 - 1, the largest value that fits. The last entry of the bad list is one more and
  // must be refused, not wrapped round to 0.
  EXPECT_EQ(oh::key_number("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  for (const char* bad : {"", "+", "-1", "x", "2x", "++2", "18446744073709551616"}) {
    SCOPED_TRACE(bad);
    // This checks that no number came back at all. A returned 0 would still count as a result and
    // fail here.
    EXPECT_FALSE(oh::key_number(bad));
  }
}

TEST(Handles, PieSliceHandles) {
  // The indexes skip 1, so slice 2 sits at position 1 of the list, and mixing up index and
  // position would show.
  const auto place = slices({{0, 0, kPi}, {2, kPi, 2 * kPi}});
  const Value d = doc(R"({"pie":{"explode":[0,0,0.5]}})");
  // The plus sign is deliberate: the digits after "slice-" follow the same rule as key_number, so
  // "slice-+2" names slice 2. The last two arguments are the chart origin in points.
  const auto got = oh::pie_handles(place, d, element("slice-+2"), 10, 20);
  ASSERT_EQ(got.size(), 3u);
  // The expected points come from the pie code itself, in chart pixels. So the loop checks the
  // conversion to points, the order and the tags, but not where the pie code puts its handles.
  const auto points = *ui::overlay_pie::handle_points(place, d, 2);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& p = std::get<h::Pie>(got[i].value);
    EXPECT_EQ(p.slice, 2u);
    // The position in the result is also the kind: 0 for the inner radius, 1 for the outer radius
    // and 2 for explode. The three drag kinds after the loop depend on this order.
    EXPECT_EQ(p.kind, i);
    EXPECT_DOUBLE_EQ(p.x, 10 + 0.75 * points[i].x);
    EXPECT_DOUBLE_EQ(p.y, 20 + 0.75 * points[i].y);
    // Slice 2 runs from π to 2π with its middle at 3π/2, which points left. All three handles of a
    // slice share the cursor of that middle.
    EXPECT_EQ(oh::Handle::cursor(got[i]), "ew");  // slice 2 points left
  }
  EXPECT_EQ(oh::Handle::drag_kind(got[0]), "pie_inner_radius");
  EXPECT_EQ(oh::Handle::drag_kind(got[1]), "pie_outer_radius");
  EXPECT_EQ(oh::Handle::drag_kind(got[2]), "pie_explode");

  // The first four keys have no valid number after the prefix. "slice-5" parses, but the place
  // holds no such slice, and "segment-0-2" has another prefix.
  for (const char* key : {"slice-", "slice-+", "slice--1", "slice-x", "slice-5", "segment-0-2"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(oh::pie_handles(place, d, element(key), 0, 0).empty());
  }
  EXPECT_TRUE(oh::pie_handles(std::nullopt, d, element("slice-2"), 0, 0).empty());
  EXPECT_TRUE(oh::pie_handles(place, d, std::nullopt, 0, 0).empty());
  // Selecting series 2 is not the same as selecting slice 2, although the numbers agree, so no
  // handles appear.
  EXPECT_TRUE(oh::pie_handles(place, d, Sel{Sel::Series{2}}, 0, 0).empty());
}

TEST(Handles, PieSliceHandlesOnTheSample) {
  const Value d = sample("pie-costs.json");
  const auto laid = ui::platform::solved(d);
  ASSERT_TRUE(laid.has_value());
  const auto place = ui::overlay_pie::place(*laid, nullptr);
  ASSERT_FALSE(place.slices.empty());
  // The key is built from the index the slice carries and not from the number of slices, because
  // the two need not match when the indexes have gaps.
  const auto key = "slice-" + std::to_string(place.slices.back().index);
  const auto got = oh::pie_handles(place, d, element(key), 0, 0);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(oh::Handle::cursor(got[0]), oh::pie_cursor(place, place.slices.back().index));
}

TEST(Handles, CornerRadiusHandles) {
  // Two different origins that are not zero, so that a missing or swapped offset changes the
  // result.
  const double ox = 10, oy = 20;
  // The expected corner lies inside the bar by the radius on both axes, with 6 px where the
  // document sets none, and by no more than half the bar's width. A bar at (40, 80) of size 20 by
  // 70 with radius 8 gives (60 - 8, 80 + 8) = (52, 88). Radius 20 on a bar 10 px wide is held to
  // 5. A negative vertical bar measures from its bottom edge: 150 + 30 - 6 = 174.
  struct Case {
    const char* name;
    // The values supply the sign that the rectangles can't show, and with it the end of the bar
    // that gets the handle. Row 0 holds the category names and column 0 the series names, so
    // series 0 in category 1 reads row 1, column 2.
    const char* document;
    // No document here names a stack. It shows in the bars: the stack rows put both at x 0 to 20,
    // while the clustered row puts them at x 0 and 40. The clustered row also lists one bar twice,
    // yet expects a single handle for it.
    std::vector<ui::overlay_geom::Placed> placed;
    // The order here does not decide the order of the handles. The clustered row selects series 1
    // first and still expects series 0 first.
    std::vector<std::string> selected;
    // Expected corner point (px), direction and series; none when empty.
    std::vector<std::array<double, 5>> want;
  } cases[] = {
      {"vertical bar: top-right corner, default inset 6",
       R"({"seriesData":[["",""],["a",4]]})",
       {segment("segment-0-0", 0, 0, bar_px(100, 50, 20, 100, ox, oy))},
       {"segment-0-0"},
       {{114, 56, -1, 1, 0}}},
      {"on the selected bar, not on the last category's",
       R"({"seriesData":[["","A","B","C"],["a",4,3,-2]],"bar":{"cornerRadius":8}})",
       {segment("segment-0-0", 0, 0, bar_px(0, 50, 20, 100, ox, oy)),
        segment("segment-0-1", 0, 1, bar_px(40, 80, 20, 70, ox, oy)),
        segment("segment-0-2", 0, 2, bar_px(80, 150, 20, 40, ox, oy))},
       {"segment-0-1"},
       {{52, 88, -1, 1, 0}}},
      {"a stack: its outermost positive segment, whichever is selected",
       R"({"seriesData":[["","A"],["a",4],["b",3]]})",
       {segment("segment-0-0", 0, 0, bar_px(0, 100, 20, 50, ox, oy)),
        segment("segment-0-1", 1, 0, bar_px(0, 50, 20, 50, ox, oy))},
       {"segment-0-0"},
       {{14, 56, -1, 1, 1}}},
      {"a stack across zero: a handle on each side",
       R"({"seriesData":[["","A"],["a",4],["b",-3]]})",
       {segment("segment-0-0", 0, 0, bar_px(0, 50, 20, 50, ox, oy)),
        segment("segment-0-1", 1, 0, bar_px(0, 100, 20, 40, ox, oy))},
       {"segment-0-1"},
       {{14, 56, -1, 1, 0}, {14, 134, -1, -1, 1}}},
      {"a negative bar: its outer corner",
       R"({"seriesData":[["","A","B"],["a",-4,-3]]})",
       {segment("segment-0-0", 0, 0, bar_px(0, 150, 20, 40, ox, oy)),
        segment("segment-0-1", 0, 1, bar_px(40, 150, 20, 30, ox, oy))},
       {"segment-0-1"},
       {{54, 174, -1, -1, 0}}},
      {"radius 20 on a bar 10 px wide insets by 5",
       R"({"seriesData":[["",""],["a",4.5]],"bar":{"cornerRadius":20}})",
       {segment("segment-0-0", 0, 0, bar_px(0, 0, 10, 100, ox, oy))},
       {"segment-0-0"},
       {{5, 5, -1, 1, 0}}},
      {"horizontal bar, positive: right end, top",
       R"({"orientation":"horizontal","seriesData":[["",""],["a",4]]})",
       {segment("segment-0-0", 0, 0, bar_px(0, 0, 100, 20, ox, oy))},
       {"segment-0-0"},
       {{94, 6, -1, 1, 0}}},
      {"horizontal bar, negative: left end, top",
       R"({"orientation":"horizontal","seriesData":[["",""],["a",-4]]})",
       {segment("segment-0-0", 0, 0, bar_px(0, 0, 100, 20, ox, oy))},
       {"segment-0-0"},
       {{6, 6, 1, 1, 0}}},
      {"all values 0: no handle",
       R"({"seriesData":[["",""],["a",0]]})",
       {segment("segment-0-0", 0, 0, bar_px(0, 0, 10, 100, ox, oy))},
       {"segment-0-0"},
       {}},
      {"a value that is no number counts as 0",
       R"({"seriesData":[["",""],["a","4"]]})",
       {segment("segment-0-0", 0, 0, bar_px(0, 0, 10, 100, ox, oy))},
       {"segment-0-0"},
       {}},
      {"a flat bar gets none",
       R"({"seriesData":[["",""],["a",4]]})",
       {segment("segment-0-0", 0, 0, bar_px(0, 0, 10, 0, ox, oy))},
       {"segment-0-0"},
       {}},
      {"clustered bars: one per selected bar, by category and series",
       R"({"seriesData":[["",""],["a",4],["b",5]]})",
       {segment("segment-1-0", 1, 0, bar_px(40, 50, 20, 100, ox, oy)),
        segment("segment-0-0", 0, 0, bar_px(0, 50, 20, 100, ox, oy)),
        segment("segment-0-0", 0, 0, bar_px(0, 50, 20, 100, ox, oy))},
       {"segment-1-0", "segment-0-0"},
       {{14, 56, -1, 1, 0}, {54, 56, -1, 1, 1}}},
      {"nothing selected: nothing",
       R"({"seriesData":[["",""],["a",4]]})",
       {segment("segment-0-0", 0, 0, bar_px(0, 0, 10, 100, ox, oy))},
       {},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = oh::radius_handles(c.placed, c.selected, doc(c.document), ox, oy);
    // A wrong count ends the whole test and not just this case, because the loop below indexes
    // both lists with the same i.
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      const auto& r = std::get<h::CornerRadius>(got[i].value);
      const auto& w = c.want[i];
      // The geometry stays in chart pixels, while r.x and r.y further down are the same corner in
      // points on the slide. For (114, 56) these are 10 + 85.5 = 95.5 and 20 + 42 = 62.
      EXPECT_DOUBLE_EQ(r.geometry.x, w[0]);
      EXPECT_DOUBLE_EQ(r.geometry.y, w[1]);
      EXPECT_EQ(r.geometry.dx, w[2]);
      EXPECT_EQ(r.geometry.dy, w[3]);
      // The reach is the same in each case, whether the inset is 5, 6 or 8 px.
      EXPECT_EQ(r.geometry.reach, 3.0);
      EXPECT_EQ(r.series, w[4]);
      EXPECT_DOUBLE_EQ(r.x, ox + 0.75 * w[0]);
      EXPECT_DOUBLE_EQ(r.y, oy + 0.75 * w[1]);
    }
  }
}

TEST(Handles, CornerRadiusOnTheSample) {
  const Value d = sample("clustered-bar-headcount.json");
  auto scene = ui::platform::layout(d);
  // The layout result is a variant, and std::get would throw if it held anything but a scene.
  ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(scene));
  const auto placed = ui::overlay_geom::place(std::get<plv_pptx_scene::Scene>(scene), 0, 0);
  const ui::overlay_geom::Placed* first = nullptr;
  for (const auto& p : placed) {
    // The loop has no break, so the pointer ends on the last bar of series 0 that matches. It
    // points into `placed`, which must stay alive and unchanged while it is used.
    if (p.id.starts_with("segment-") && p.series == 0u && p.category) first = &p;
  }
  ASSERT_NE(first, nullptr);
  const auto got = oh::radius_handles(placed, {first->id}, d, 0, 0);
  ASSERT_EQ(got.size(), 1u);
  const auto& r = std::get<h::CornerRadius>(got[0].value);
  EXPECT_EQ(r.series, 0u);
  EXPECT_EQ(oh::Handle::cursor(got[0]), "nesw");  // a positive vertical bar's top-right corner
}

TEST(Handles, RegionHandlesOnTheSample) {
  const Value d = sample("clustered-bar-annotated.json");
  const auto laid = ui::platform::solved(d);
  ASSERT_TRUE(laid.has_value());
  const auto axes = plv_pptx_engine::shaded_regions::RegionAxes::of(*laid);
  ASSERT_TRUE(axes);
  Value two = d;
  // The second region is a copy of the first, so both cover the same area and can be told apart
  // only by id. That makes the id checks below meaningful.
  two["annotations"]["shadedRegions"]["r2"] = d["annotations"]["shadedRegions"]["r1"];

  // The edges of the selected region come first and the bodies of all regions after them.
  // Selecting r1 by its body gives 2 edges + 2 bodies = 4 handles.
  const auto got = oh::region_handles(two, axes, element("shaded-region-r1-body"), 10, 20);
  ASSERT_EQ(got.size(), 4u);  // two x edges of r1, then a body for each region
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& e = std::get<h::Region>(got[i].value);
    EXPECT_EQ(e.id, "r1");
    EXPECT_TRUE(e.grip);
    EXPECT_TRUE(e.sideways);
    EXPECT_EQ(e.edge, i);
    EXPECT_EQ(oh::Handle::cursor(got[i]), "ew");
  }
  const auto& b1 = std::get<h::Region>(got[2].value);
  const auto& b2 = std::get<h::Region>(got[3].value);
  EXPECT_EQ(b1.id, "r1");
  EXPECT_EQ(b2.id, "r2");
  EXPECT_EQ(b1.edge, 4);
  EXPECT_FALSE(b1.grip);
  // The expected box is worked out from the original document, where r1 is the same as in the copy
  // with two regions. The geometry is in chart pixels.
  const auto g = *plv_pptx_engine::shaded_regions::RegionAxes::geometry(
      *axes, *plv_pptx_engine::shaded_regions::ShadedRegion::from_json(d["annotations"]["shadedRegions"]["r1"]));
  EXPECT_DOUBLE_EQ(b1.box.x, 10 + 0.75 * g.x0);
  // The height is a difference of two y values, so the origin cancels out and only the scale
  // remains.
  EXPECT_DOUBLE_EQ(b1.box.h, 0.75 * (g.y1 - g.y0));

  // Unselected, every region still has its body; no axes, nothing.
  EXPECT_EQ(oh::region_handles(two, axes, std::nullopt, 0, 0).size(), 2u);
  // One region is named by its body and the other by its border, and either part selects the whole
  // region. With two edges each and two bodies that makes 6.
  const Sel both{Sel::Parts{{element("shaded-region-r1-body"), element("shaded-region-r2-border")}}};
  EXPECT_EQ(oh::region_handles(two, axes, both, 0, 0).size(), 6u);
  EXPECT_TRUE(oh::region_handles(two, std::nullopt, element("shaded-region-r1-body"), 0, 0).empty());
}

// The line position is given in chart pixels. The side stays "left" in each test, even for a
// horizontal tick handle, which shows that the handle's own flag picks the direction.
oh::ValueAxis axis_line(double line_x, double line_y) {
  oh::ValueAxis axis;
  axis.side = "left";
  axis.geometry.line_x = line_x;
  axis.geometry.line_y = line_y;
  return axis;
}

TEST(Handles, AtScreenSizeTickIntervals) {
  const oh::ValueAxis line = axis_line(100, 200);  // K = 75 pt across, 150 pt down from a (0, 0) chart
  struct {
    const char* name;
    bool horizontal;
    std::optional<oh::ValueAxis> axis;
    // Only the distance to the axis line changes, by the factor s / 1.2. With the line at 75 pt, a
    // handle at 82.5 is 7.5 away, and at s 1.5 that becomes 9.375, hence 84.375. At s 1 a distance
    // of 12 shrinks to 10, giving 85. The horizontal row does the same in y from 150 pt: 10
    // becomes 12.5.
    double s, x, y, want_x, want_y;
  } cases[] = {
      {"s 1.2 keeps it", false, line, 1.2, 82.5, 40, 82.5, 40},
      {"s 1.5 pulls it out", false, line, 1.5, 82.5, 40, 84.375, 40},
      {"horizontal moves along y", true, line, 1.5, 40, 160, 40, 162.5},
      {"s 1 pulls it in", false, line, 1.0, 87, 40, 85, 40},
      {"no axis: unchanged", false, std::nullopt, 2.0, 82.5, 40, 82.5, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = oh::at_screen_size({oh::Handle{h::TickInterval{c.x, c.y, 5, c.horizontal}}}, c.axis, 0, 0, c.s);
    const auto& t = std::get<h::TickInterval>(got.at(0).value);
    EXPECT_DOUBLE_EQ(t.x, c.want_x);
    EXPECT_DOUBLE_EQ(t.y, c.want_y);
  }
  // The chart corner moves the axis line with it.
  const auto moved = oh::at_screen_size({oh::Handle{h::TickInterval{92.5, 0, 5, false}}}, line, 10, 0, 1.5);
  // With the chart at x 10 the line moves to 85 pt. The handle is again 7.5 away, so it ends at 85
  // + 9.375.
  EXPECT_DOUBLE_EQ(std::get<h::TickInterval>(moved[0].value).x, 94.375);
}

TEST(Handles, AtScreenSizeRegionGrips) {
  struct {
    const char* name;
    bool sideways;
    Rect box, grip;
    double s;
    // Thickness scales with s about its own centre: a box 6 wide at 100 becomes 12 wide at 97 for
    // s 2. The grip's length is worked out anew as 18 times s, but at most 0.8 of the edge. On a
    // 30 pt edge at s 2 the limit of 24 replaces 36, and on a 10 pt edge at s 1.5 the limit of 8
    // replaces 27. The length passed in has no say: 40 becomes 18 in the third row.
    Rect want_box, want_grip;
  } cases[] = {
      {"vertical grip on a 60 pt box at s 2", true, {100, 0, 6, 60}, {102, 21, 3, 18}, 2,
       {97, 0, 12, 60}, {100.5, 12, 6, 36}},
      {"vertical grip on a 30 pt box at s 2", true, {100, 0, 6, 30}, {102, 6, 3, 18}, 2,
       {97, 0, 12, 30}, {100.5, 3, 6, 24}},
      {"flat grip on a long edge at s 1", false, {0, 100, 200, 6}, {80, 101.5, 40, 3}, 1,
       {0, 100, 200, 6}, {91, 101.5, 18, 3}},
      {"flat grip on a short edge at s 1.5", false, {0, 100, 10, 6}, {3, 101.5, 4, 3}, 1.5,
       {0, 98.5, 10, 9}, {1, 100.75, 8, 4.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = oh::at_screen_size({oh::Handle{h::Region{c.grip, "r", c.box, c.sideways, 0}}}, std::nullopt, 0,
                                        0, c.s);
    const auto& r = std::get<h::Region>(got.at(0).value);
    EXPECT_EQ(r.box, c.want_box);
    ASSERT_TRUE(r.grip);
    EXPECT_EQ(*r.grip, c.want_grip);
  }
  const Rect body{0, 0, 50, 50};
  const oh::Handle region_body{h::Region{std::nullopt, "r", body, false, 4}};
  // A body has no grip and is not a thin edge, so it keeps its size at any scale tried here.
  EXPECT_EQ(oh::at_screen_size({region_body}, std::nullopt, 0, 0, 3).at(0), region_body);
}

TEST(Handles, AtScreenSizeTextBoxWidthsAndOrder) {
  const Rect box{100, 50, 80, 40};
  // The grip at index 0 comes before the handle that holds its box, at index 2, so the box has to
  // be looked up by key in the whole list. The legend's handle has the same rectangle but must not
  // serve as the box for "textBox-b".
  const std::vector<oh::Handle> in = {
      {h::TextBoxWidth{"textBox-a", 96, 70, 4, 24, {}, 1}},   // left grip, 4 pt outside
      {h::Dock{"legend", box}},
      {h::TextBoxMove{"textBox-a", box, 1, 1, {}}},
      {h::TextBoxWidth{"textBox-a", 184, 70, 4, 24, {}, 0}},  // right grip
      {h::TextBoxWidth{"textBox-b", 184, 70, 4, 24, {}, 0}},  // no box of its own
  };
  const auto got = oh::at_screen_size(in, axis_line(0, 0), 0, 0, 2);
  ASSERT_EQ(got.size(), in.size());
  // The left grip is 4 pt outside the box's left edge at 100, and at s 2 that gap doubles, giving
  // 100 - 8 = 92. On the right it is 180 + 8 = 188.
  EXPECT_DOUBLE_EQ(std::get<h::TextBoxWidth>(got[0].value).x, 92);
  EXPECT_DOUBLE_EQ(std::get<h::TextBoxWidth>(got[3].value).x, 188);
  EXPECT_EQ(got[1], in[1]);
  EXPECT_EQ(got[2], in[2]);
  // Without a move handle of the same key there is no edge to measure from, so the grip comes back
  // unchanged.
  EXPECT_EQ(got[4], in[4]);
}

// Only id and bounds are set, so the builders in the next test find their elements without help
// from kind, series or category.
ui::overlay_geom::Placed at(std::string id, Rect bounds) {
  ui::overlay_geom::Placed p;
  p.id = std::move(id);
  p.bounds = bounds;
  return p;
}

TEST(Handles, LegendPressPieLabelScatterAndLevelHandles) {
  // One list serves all the builders below, so each must pick its own elements by id and leave the
  // others alone.
  const std::vector<ui::overlay_geom::Placed> placed = {
      at("legendIcon-0", {10, 10, 5, 5}),
      at("legendText-0", {18, 8, 30, 9}),
      at("seriesLabel-2", {100, 40, 20, 10}),
      at("point-0-3", {60, 60, 6, 6}),
      at("annotation-hll-line-k-0", {0, 100, 200, 1}),
      at("annotation-hll-line-k-1", {200, 99, 50, 2}),
      at("annotation-hll-label-k-0", {250, 90, 30, 12}),
  };
  // Legend press: the block of icons and texts.
  for (const char* key : {"legend", "legendIcon-0", "legendText-12"}) {
    SCOPED_TRACE(key);
    // The key only has to look like a legend part. "legendText-12" is not in the list and still
    // gives the handle for the whole block.
    const auto got = oh::legend_press_handle(placed, key);
    ASSERT_TRUE(got);
    // The block spans the icon, x 10 to 15 and y 10 to 15, and the text, x 18 to 48 and y 8 to 17.
    // Together that is {10, 8, 38, 9}.
    EXPECT_EQ(*got, (oh::Handle{h::Dock{"legend", {10, 8, 38, 9}}}));
  }
  for (const char* key : {"legend-labels", "legend-markers", "legendText", "title"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(oh::legend_press_handle(placed, key));
  }
  // The key is right, but the list has no legend icon or text to form a block from.
  EXPECT_FALSE(oh::legend_press_handle({placed[2]}, "legend"));

  // Pie labels: centre in chart pixels from the origin.
  const auto place = slices({{2, 0, kPi}});
  const auto labels = oh::pie_label_handles(placed, place, element("seriesLabel-2"), 10, 25);
  ASSERT_EQ(labels.size(), 1u);
  // The label's centre is (110, 45) in points. Taking off the origin and dividing by 0.75 turns it
  // into chart pixels, about (133.3, 26.7).
  EXPECT_EQ(labels[0], (oh::Handle{h::PieLabel{place, 2, {100, 40, 20, 10}, (110 - 10) / 0.75, (45 - 25) / 0.75}}));
  EXPECT_TRUE(oh::pie_label_handles(placed, std::nullopt, element("seriesLabel-2"), 0, 0).empty());
  EXPECT_TRUE(oh::pie_label_handles(placed, place, element("seriesLabel-x"), 0, 0).empty());

  // Scatter sizes: only on scatter charts, at the point's bottom-right.
  const Value scatter = doc(R"({"chartType":"scatter"})");
  const auto sizes = oh::scatter_handles(placed, scatter, element("point-0-3"));
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0], (oh::Handle{h::ScatterSize{"point-0-3", 66, 66}}));
  // A point with the same key is there, but on a bubble chart it gets no resize handle.
  EXPECT_TRUE(oh::scatter_handles(placed, doc(R"({"chartType":"bubble"})"), element("point-0-3")).empty());
  EXPECT_TRUE(oh::scatter_handles(placed, scatter, element("segment-0-3")).empty());

  // Level lines: the line's parts grown by 3 pt, the label as drawn.
  ui::overlay_level::LevelSetup setup;
  const auto line = oh::level_handles(placed, setup, element("annotation-hll-line-k-0"));
  ASSERT_EQ(line.size(), 1u);
  // Selecting one part takes in all parts of line "k". They span x 0 to 250 and y 99 to 101, and 3
  // pt on each side gives {-3, 96, 256, 8}.
  EXPECT_EQ(line[0], (oh::Handle{h::Level{"k", setup, {-3, 96, 256, 8}, 0}}));
  const auto label = oh::level_handles(placed, setup, element("annotation-hll-label-k-0"));
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0], (oh::Handle{h::Level{"k", setup, {250, 90, 30, 12}, 1}}));
  EXPECT_TRUE(oh::level_handles(placed, setup, element("annotation-hll-line-gone-0")).empty());
  // The line is drawn, but without a level setup there is nothing to drag it against.
  EXPECT_TRUE(oh::level_handles(placed, std::nullopt, element("annotation-hll-line-k-0")).empty());
}

TEST(Handles, BreakHandlesOnTheSample) {
  const Value d = sample("clustered-bar-annotated.json");
  const auto laid = ui::platform::solved(d);
  ASSERT_TRUE(laid.has_value());
  auto scene = ui::platform::layout(d);
  ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(scene));
  const auto placed = ui::overlay_geom::place(std::get<plv_pptx_scene::Scene>(scene), 0, 0);
  const auto setup = ui::overlay_break::setup(*laid, placed, 0, 0);
  ASSERT_TRUE(setup);
  ASSERT_FALSE(setup->doc_breaks.empty());
  // A break is addressed by the index stored with it and not by its position in doc_breaks.
  const auto index = setup->doc_breaks[0].index;
  const auto marks = *setup->opened_at(index);

  // Without a dragged range the break's own range applies. The result holds the two edges and then
  // the band that moves the whole break.
  const auto got = oh::break_handles(*setup, index, std::nullopt, 10, 20);
  ASSERT_EQ(got.size(), 3u);
  const auto& first = std::get<h::BreakEdge>(got[0].value);
  EXPECT_EQ(first.edge, 0);
  EXPECT_DOUBLE_EQ(first.x, 10 + 0.75 * marks.handles[0].x);
  EXPECT_DOUBLE_EQ(first.y, 20 + 0.75 * marks.handles[0].y);
  EXPECT_EQ(std::get<h::BreakEdge>(got[1].value).edge, 1);
  const auto& band = std::get<h::BreakMove>(got[2].value).band;
  // The two ends are converted separately and in chart pixels. Which one is lower on the page
  // depends on the axis, so the height uses the absolute difference.
  const double t = setup->y_of(setup->doc_breaks[0].domain_start), u = setup->y_of(setup->doc_breaks[0].domain_end);
  EXPECT_DOUBLE_EQ(band.h, 0.75 * std::abs(u - t));  // a vertical value axis: the band spans the cut in y
  EXPECT_DOUBLE_EQ(band.w, 0.75 * setup->cross_len);
  EXPECT_EQ(oh::Handle::cursor(got[0]), "ns");

  // A dragged range moves the band and the edges with it.
  const auto& b = setup->doc_breaks[0];
  // The start stays and the end moves on by the break's own length, so the range is twice as long.
  // That must make the band taller and shift edge 1.
  const std::pair range{b.domain_start, b.domain_end + (b.domain_end - b.domain_start)};
  const auto wider = oh::break_handles(*setup, index, range, 10, 20);
  ASSERT_EQ(wider.size(), 3u);
  EXPECT_GT(std::get<h::BreakMove>(wider[2].value).band.h, band.h);
  EXPECT_NE(wider[1], got[1]);

  // An index that no break carries gives an empty list, without even a band.
  EXPECT_TRUE(oh::break_handles(*setup, index + 100, std::nullopt, 0, 0).empty());
}

}  // namespace overlay_handle_set_test
