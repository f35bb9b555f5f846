// The painter's part, handle and toggle layers, the overlay toggles and the
// keyboard nudges, on the engine's layouts of the example charts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "overlay_stand_ins.h"
#include "plv_pptx_engine/chart/scene_paths.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_ui/document.h"
#include "plv_pptx_ui/edit_outline.h"
#include "plv_pptx_ui/orient_arrow.h"
#include "plv_pptx_ui/overlay/model/state.h"
#include "plv_pptx_ui/overlay/outline.h"

namespace overlay_paint_test {

using namespace overlay_stand_ins;
namespace og = plv_pptx_ui::overlay_geom;
namespace oh = plv_pptx_ui::overlay_handles;
namespace paint = plv_pptx_ui::paint;
namespace arrow = plv_pptx_ui::orient_arrow;
namespace doc = plv_pptx_ui::document;
using og::Selection;

std::string example(const std::string& name) { return example_text(name); }

// Takes the colour channels as 0 to 255 and the alpha as 0 to 1. Many tests compare colours with
// ==, so an expected colour has to come from the same float division as the painted one to match
// exactly.
paint::Rgba rgb(int r, int g, int b, float a = 1) {
  return paint::Rgba{r / 255.f, g / 255.f, b / 255.f, a};
}
const paint::Rgba kBlue = rgb(0, 99, 255);

// Handles the test sets, and what the overlay asked of the drag they run.
class ListHandles : public om::Handles {
 public:
  // What list() hands to the overlay. The state's hovered_handle is an index into this list, so a
  // test that shows one handle makes it hot with index 0.
  std::vector<oh::Handle> shown;
  // The readout of the running drag; while it is empty, no readout pill is drawn.
  std::optional<std::string> text;
  std::optional<om::AxisLabel> label;
  // The step counts passed to nudge(), sign included, in the order the keys came.
  std::vector<double> nudges;
  std::vector<std::pair<double, double>> moves;
  int begun = 0, ended = 0;

  std::vector<oh::Handle> list(const om::OverlayState&) override { return shown; }
  bool begin_keyboard(om::OverlayState& s, const oh::Handle& h, std::int32_t x,
                      std::int32_t y) override {
    ++begun;
    // A fresh drag has to exist before the writes below go through it. It gets no active part, so
    // these keyboard drags do nothing but leave their records in this class.
    s.drag = om::Drag{};
    s.drag->handle = h;
    s.drag->keyboard = true;
    s.drag->last_x = x, s.drag->last_y = y;
    return true;
  }
  bool nudge(om::OverlayState&, double steps) override {
    nudges.push_back(steps);
    return true;
  }
  void move_to(om::OverlayState&, double x, double y) override { moves.emplace_back(x, y); }
  void end(om::OverlayState& s) override {
    ++ended;
    // Clearing the drag is what makes the next key begin a new one; tests read begun and ended to
    // tell one long drag from several short ones.
    s.drag.reset();
  }
  std::optional<std::string> readout(const om::OverlayState&) override { return text; }
  std::optional<om::AxisLabel> axis_label(const om::OverlayState&) override { return label; }
};

// A state with one chart "c1" at (100, 50) drawn at one pixel per point,
// opened for parts, with test handles installed.
struct Fixture {
  // Declared before the state, which keeps a pointer to it: members are destroyed in reverse
  // order, so the platform outlives the state. A copied fixture would still point at the platform
  // of the first, so tests build a new one instead.
  TestPlatform platform;
  // This pointer and the one to the handles do not own anything. The state owns both objects, and
  // the pointers let a test reach the concrete test types behind the state's interfaces.
  TestSlide* slide = nullptr;
  ListHandles* handles = nullptr;
  om::OverlayState state;
  TestHost host;

  explicit Fixture(const std::string& text = example("clustered-bar-headcount.json"),
                   std::uint32_t dpi = 96) {
    state.platform = &platform;
    auto owned = std::make_unique<TestSlide>();
    // The raw pointer has to be taken before the move below, which leaves the unique_ptr empty.
    // The handles follow the same order.
    slide = owned.get();
    state.slide = std::move(owned);
    auto h = std::make_unique<ListHandles>();
    handles = h.get();
    state.handles = std::move(h);
    // The result is a variant. If the chart could not be built, the std::get below throws, and the
    // test stops here and not at some later, puzzling check.
    auto built = om::build_chart("c1", text, 100, 50, &platform);
    om::View v;
    v.chart = std::get<om::Chart>(std::move(built));
    // A slide of 960 by 540 points shown on as many pixels makes one pixel per point. A chart
    // pixel is 0.75 of that, hence the 100 + 0.75 × x and 50 + 0.75 × y in the tests below.
    v.pixel_rect = {0, 0, 960, 540};
    v.chart_id = {1, 0};
    v.opened = true;
    // The dpi sets the display scale of the glyphs, 96 for s = 1 and 192 for s = 2. The pixel
    // rectangle stays as it is, so a higher dpi enlarges handles without moving the chart.
    v.dpi = dpi;
    // The frame is read from the view here, before the view is moved into the state two lines on.
    // The slide's entry and its selection use the same shape id as the view, which ties the three
    // together.
    slide->charts_on.push_back({"c1", v.chart_id, *v.chart.frame()});
    slide->selection = {v.chart_id};
    state.view = std::move(v);
  }
  // Replaces any earlier selection. The chart key must be the "c1" given to build_chart, since the
  // selection names its chart by that key.
  void select(Selection s) { state.part_selection = std::pair{std::string("c1"), std::move(s)}; }
  // Returns the first placed piece whose id starts with the prefix, or null. The pointer leads
  // into the chart's own list, so it holds only while the view and that list stay unchanged.
  const og::Placed* find(std::string_view prefix) const {
    for (const auto& p : state.view->chart.placed) {
      if (p.id.rfind(prefix, 0) == 0) return &p;
    }
    return nullptr;
  }
  // A missing result is recorded as a failure, but an empty painting is returned, so the caller's
  // checks go on without dereferencing an empty optional. Each call paints anew from the current
  // state.
  om::Painted paint() {
    auto p = state.ops(host);
    EXPECT_TRUE(p);
    return p ? *p : om::Painted{};
  }
};

plv_json::Value parsed(const std::string& text) {
  // Text that does not parse makes std::get throw, so a broken literal or example fails its test
  // at once.
  return std::get<plv_json::Value>(plv_json::parse(text));
}

Selection el(std::string key) { return Selection{Selection::Element{std::move(key)}}; }

// Copies out the operations of one kind in the order they were painted, so back() is the one drawn
// last. Being copies, they stay valid when the painting was a temporary, as in
// all_of<paint::Pill>(f.paint().ops).
template <class T>
std::vector<T> all_of(const std::vector<paint::Op>& ops) {
  std::vector<T> out;
  for (const auto& op : ops) {
    if (const auto* t = std::get_if<T>(&op)) out.push_back(*t);
  }
  return out;
}

std::vector<std::string> pill_texts(const std::vector<paint::Op>& ops) {
  std::vector<std::string> out;
  for (const auto& p : all_of<paint::Pill>(ops)) out.push_back(p.text);
  return out;
}

// Looks at pills only. Plain text operations, such as the placeholder, the toolbar glyphs and the
// axis labels, are not found here; texts_of serves for those.
bool has_text(const om::Painted& p, std::string_view text) {
  const auto t = pill_texts(p.ops);
  return std::find(t.begin(), t.end(), text) != t.end();
}

// ---- In-place text editing ------------------------------------------------------

std::vector<std::string> texts_of(const std::vector<paint::Op>& ops) {
  std::vector<std::string> out;
  for (const auto& t : all_of<paint::Text>(ops)) out.push_back(t.text);
  return out;
}

TEST(TextEditPaint, PlaceholderAndTextToolbarBesideTheEditedText) {
  // The headcount chart draws no title: the edited text sits where its
  // frame says, 100 points wide at (200, 120).
  Fixture f;
  // The selected element is the legend while the edited one is the title, so the placeholder and
  // the toolbar must come from the host's edited text and not from the selection.
  f.select(el("legend"));
  f.state.mode = "editing";
  om::EditedText edited;
  edited.chart_key = "c1";
  edited.element_key = "title";
  edited.frame = {200, 120, 100, 20};
  edited.font_size = 14;
  // Bold is set for the toolbar's sake: its button must light up. The placeholder itself still has
  // weight 400 below, so it does not take over the style.
  edited.style.bold = true;
  f.host.edited = edited;
  const auto empty = f.paint().ops;
  const auto texts = texts_of(empty);
  ASSERT_NE(std::find(texts.begin(), texts.end(), "Add a title"), texts.end());
  // The toolbar's glyphs are text operations too, so all but the placeholder are skipped before
  // its look is checked.
  for (const auto& t : all_of<paint::Text>(empty)) {
    if (t.text != "Add a title") continue;
    EXPECT_FLOAT_EQ(t.size, 14);  // one pixel per point
    EXPECT_EQ(t.weight, 400);
    EXPECT_TRUE(t.centred);
    EXPECT_FLOAT_EQ(t.colour.a, 0.7f);
  }
  // The toolbar's glyphs and its eight buttons, handed to the host by name.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "B"), texts.end());
  // The count is asserted before the buttons are indexed up to 7; a shorter list would otherwise
  // be read past its end.
  ASSERT_EQ(f.host.text_bar.size(), 8u);
  EXPECT_EQ(f.host.text_bar[0].name, "Bold");
  EXPECT_EQ(f.host.text_bar[7].name, "Colour");
  EXPECT_FLOAT_EQ(f.host.text_bar[1].x0 - f.host.text_bar[0].x0, 26);
  // Lit: the bold button's highlight right under its glyph.
  bool lit = false;
  for (const auto& r : all_of<paint::RoundRect>(empty))
    lit = lit || (r.box == paint::Box{f.host.text_bar[0].x0, f.host.text_bar[0].y0,
                                      f.host.text_bar[0].x1, f.host.text_bar[0].y1} &&
                  !r.stroke);
  EXPECT_TRUE(lit);

  // With text there is no placeholder; a text box has the alignments too.
  edited.text = "Sales";
  // The host holds its own copy of the edited text, so every change to the local one has to be
  // assigned again before the next paint.
  f.host.edited = edited;
  const auto typed = texts_of(f.paint().ops);
  EXPECT_EQ(std::find(typed.begin(), typed.end(), "Add a title"), typed.end());
  edited.element_key = "textBox-1";
  f.host.edited = edited;
  (void)f.paint();
  // The text box has the eight buttons of the title and three more, with "Align" as the last.
  EXPECT_EQ(f.host.text_bar.size(), 11u);
  EXPECT_EQ(f.host.text_bar.back().name, "Align");

  // Not editing: no toolbar.
  f.host.text_bar.clear();
  f.state.mode = "";
  (void)f.paint();
  EXPECT_TRUE(f.host.text_bar.empty());
}

// ---- Orientation arrow -------------------------------------------------------

TEST(OrientArrow, TypesFiguresHitAndLook) {
  // The type must match exactly: "Line" with a capital and the empty string are both refused
  // further down.
  for (std::string_view t : {"line", "mekko", "combo", "barMekko", "waterfall", "stackedBar",
                             "stackedArea", "clusteredBar", "stackedBar100", "stackedArea100"})
    EXPECT_TRUE(arrow::supports(t)) << t;
  for (std::string_view t : {"pie", "scatter", "bubble", "donut", "", "Line"})
    EXPECT_FALSE(arrow::supports(t)) << t;

  // The centre is (100, 200) and the factor k is 2, so the arc of radius 16k = 32 runs from (100,
  // 168) above the centre to (132, 200) on its right. The first figure is the arc, the second the
  // head.
  const arrow::Geom upright{100, 200, 2, false};
  const auto f = upright.figures();
  ASSERT_EQ(f.size(), 2u);
  // Thirteen points make twelve straight pieces for the quarter circle.
  ASSERT_EQ(f[0].size(), 13u);
  EXPECT_NEAR(f[0].front().first, 100, 1e-4);  // straight above the centre
  EXPECT_NEAR(f[0].front().second, 168, 1e-4);
  EXPECT_NEAR(f[0].back().first, 132, 1e-4);  // straight right of it
  EXPECT_NEAR(f[0].back().second, 200, 1e-4);
  // Pointing down at the right end: (cx + 12k, cy − 5k), (cx + 16k, cy), (cx + 20k, cy − 5k).
  const paint::Figure down{{124, 190}, {132, 200}, {140, 190}};
  ASSERT_EQ(f[1].size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(f[1][i].first, down[i].first, 1e-4);
    EXPECT_NEAR(f[1][i].second, down[i].second, 1e-4);
  }
  // Turned: on the upper end pointing left, (cx + 5k, cy − 20k), (cx, cy − 16k), (cx + 5k, cy −
  // 12k).
  const auto t = arrow::Geom{100, 200, 2, true}.figures();
  // The same arc carries its head at the other end: the tip is (100, 168), where the upright
  // arrow's arc starts, and both other points lie to its right.
  const paint::Figure left{{110, 160}, {100, 168}, {110, 176}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(t[1][i].first, left[i].first, 1e-4);
    EXPECT_NEAR(t[1][i].second, left[i].second, 1e-4);
  }
  // The band 7k either side of the 16k arc, above and right of the corner.
  struct Case {
    double x, y;
    bool hit;
  } cases[] = {{132, 200, true},  {146, 200, true},  {147, 200, false}, {118, 200, true},
               {117, 200, false}, {100, 168, true},  {94, 168, true},   {93, 168, false},
               {132, 206, true},  {132, 207, false}, {100, 200, false}, {122.6, 177.4, true}};
  for (const auto& c : cases) EXPECT_EQ(arrow::hit(upright, c.x, c.y), c.hit) << c.x << "," << c.y;

  const auto plain = arrow::ops(upright, false, kBlue);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(std::get<paint::Stroke>(plain[0]).width, 3);  // 1.5k
  const auto hovered = arrow::ops(upright, true, kBlue);
  ASSERT_EQ(hovered.size(), 2u);
  const auto& wedge = std::get<paint::Polygon>(hovered[0]);
  EXPECT_EQ(wedge.points.size(), 14u);  // the centre, then the arc
  // The wedge takes the arrow's own colour at an alpha of 0.12, and its border is fully
  // transparent, so it reads as a tint under the thicker arc.
  EXPECT_EQ(wedge.fill, (paint::Rgba{kBlue.r, kBlue.g, kBlue.b, 0.12f}));
  EXPECT_EQ(wedge.stroke.a, 0);
  EXPECT_FLOAT_EQ(std::get<paint::Stroke>(hovered[1]).width, 4.8f);  // 2.4k
  EXPECT_FALSE(std::get<paint::Stroke>(hovered[1]).closed);
}

// ---- Frame nudges and resizes by key ---------------------------------------

TEST(FrameKeys, NudgeByAPixelOrToTheNextGridLine) {
  // Together the two frames span x from 100 to 300 and y from 50 to 230. The expected steps are
  // measured from these outer edges: right edge 300 from the first frame, bottom edge 230 from the
  // second.
  const std::vector<doc::Frame> frames{{100, 50, 200, 100}, {150, 80, 100, 150}};
  struct Case {
    const char* what;
    bool horizontal, positive, fine, snap;
    // Without a grid the step is one screen pixel in points, 1 / zoom, so zoom 2 gives 0.5 and
    // zoom 0.5 gives 2. With a grid it is the way from the leading edge to the next line, counted
    // from the slide's centre.
    double grid, zoom, expected;
  } cases[] = {
      {"one pixel right at zoom 2", true, true, false, false, 0, 2, 0.5},
      {"one pixel up at zoom 0.5", false, false, false, false, 0, 0.5, -2},
      {"a tiny zoom counts as 0.01", true, true, false, false, 0, 0, 100},
      // Grid lines at 480 + 12n: the right edge 300 is on one, so a whole step.
      {"far edge on a grid line", true, true, false, true, 12, 1, 12},
      // Left edge 100: the grid line below is 96.
      {"left to the grid line", true, false, false, true, 12, 1, -4},
      // Bottom 230; lines at 270 + 12n: 234 is the next one.
      {"down to the grid line", false, true, false, true, 12, 1, 4},
      {"fine ignores the grid", true, true, true, true, 12, 1, 1},
      {"snap off ignores the grid", true, true, false, false, 12, 1, 1},
      {"a grid of 0.1 is none", true, true, false, true, 0.1, 1, 1},
      // 0.5 before the line at 292.5, less than the 1 pt pixel: a whole step more.
      {"less than a pixel to go", true, true, false, true, 12.5, 1, 12.5 + 0.5},
  };
  for (const auto& c : cases) {
    std::vector<doc::Frame> f = frames;
    // This case is picked by its text, so a change to the wording in the table must be made here
    // too. Its frame ends at 292, and the line at 480 − 15 × 12.5 = 292.5 is only 0.5 away, less
    // than a pixel, so the step becomes 0.5 + 12.5 = 13.
    if (std::string_view(c.what) == "less than a pixel to go") f = {{100, 50, 192, 100}};
    EXPECT_NEAR(doc::nudge_pt(f, c.horizontal, c.positive, c.fine, c.snap, c.grid, 960, 540, c.zoom,
                              c.zoom),
                c.expected, 1e-9)
        << c.what;
  }
  // No frames: a pixel, never an infinite step.
  EXPECT_EQ(doc::nudge_pt({}, true, true, false, true, 12, 960, 540, 1, 1), 1);
}

TEST(FrameKeys, ResizeAboutTheCentreNeverBelow36Points) {
  // The second frame is only just above the minimum, so a coarse step down hits the limit of 36
  // and a fine one does not.
  const std::vector<doc::Frame> frames{{100, 100, 200, 100}, {0, 0, 38, 38}};
  // A coarse step multiplies the width by 1.1: 200 becomes 220, and x moves back by half the gain,
  // from 100 to 90. The other dimension is not touched.
  const auto wider = doc::resized_by_key(frames, true, true, false);
  EXPECT_NEAR(wider[0].w, 220, 1e-9);
  EXPECT_NEAR(wider[0].x, 90, 1e-9);
  EXPECT_EQ(wider[0].h, 100);
  // A fine step uses the factor 1.01, and shrinking divides by it, so growing and then shrinking
  // returns to the same size as long as the minimum does not step in.
  const auto lower = doc::resized_by_key(frames, false, false, true);
  EXPECT_NEAR(lower[0].h, 100 / 1.01, 1e-9);
  EXPECT_NEAR(lower[0].y, 100 + (100 - 100 / 1.01) / 2, 1e-9);
  // 38 / 1.01 is about 37.6, still above 36, so the limit does not apply to this fine step.
  EXPECT_EQ(lower[1].h, 38 / 1.01 > 36 ? 38 / 1.01 : 36);
  const auto narrow = doc::resized_by_key(frames, true, false, false);
  EXPECT_EQ(narrow[1].w, 36);  // 38 / 1.1 would be 34.5
  // The position follows the limited width and not the one asked for: (38 − 36) / 2 = 1 keeps the
  // centre at 19.
  EXPECT_EQ(narrow[1].x, 1);
  ASSERT_EQ(narrow.size(), 2u);
}

// ---- Edit outline and attachment glow ----------------------------------------

TEST(Outlines, EditRingsFadeOutwards) {
  const auto ops = plv_pptx_ui::edit_outline::ops(paint::Box{10, 20, 110, 60}, kBlue, 2);
  ASSERT_EQ(ops.size(), 4u);
  // Centred strokes of width 4 at 11.5, 7.5 and 3.5 cover 13.5 to 9.5, 9.5 to 5.5 and 5.5 to 1.5
  // outside the box, and the solid line of width 3 covers the last 1.5. The bands meet without
  // overlapping, so their alphas do not add up. A changed width or distance breaks this.
  const float grow[] = {11.5f, 7.5f, 3.5f, 0};
  const float alphas[] = {0.05f, 0.12f, 0.22f, 1};
  const float widths[] = {4, 4, 4, 3};
  for (int i = 0; i < 4; ++i) {
    const auto& r = std::get<paint::RoundRect>(ops[i]);
    EXPECT_EQ(r.box, (paint::Box{10 - grow[i], 20 - grow[i], 110 + grow[i], 60 + grow[i]})) << i;
    EXPECT_FALSE(r.fill);
    ASSERT_TRUE(r.stroke);
    EXPECT_FLOAT_EQ(r.stroke->first.a, alphas[i]);
    EXPECT_EQ(r.stroke->second, widths[i]);
  }
}

TEST(Outlines, AttachmentGlowFindsTheBarsUnderBothEnds) {
  namespace ol = plv_pptx_ui::overlay_outline;
  // An arrow from above bar A to above bar B on a vertical chart.
  const std::vector<paint::Figure> arrow_figures{{{50, 20}, {50, 10}, {150, 10}, {150, 30}},
                                                 {{148, 28}, {150, 30}}};
  // The first two boxes share x = 40 to 60 with tops at 60 and 40, so the start at x = 50 has to
  // choose between them. The third lies under the other end at x = 150, and the last is under
  // neither.
  const std::vector<paint::Box> boxes{
      {40, 60, 60, 200}, {40, 40, 60, 200}, {140, 80, 160, 200}, {300, 0, 320, 1}};
  const auto g = ol::attachment_glow(arrow_figures, boxes, false, 1);
  ASSERT_TRUE(g);
  // One stroke for all the lines, then a dot for each end.
  ASSERT_EQ(g->ops.size(), 3u);
  const auto& stroke = std::get<paint::Stroke>(g->ops[0]);
  ASSERT_EQ(stroke.figures.size(), 6u);  // the two figures and two segments per end
  // The start attaches to the higher of the two bars under it.
  EXPECT_EQ(stroke.figures[2], (paint::Figure{{50, 20}, {50, 40}}));
  // Each end adds two segments: one from the arrow to the bar, here down to y = 40, and one along
  // the whole edge of the bar that it meets.
  EXPECT_EQ(stroke.figures[3], (paint::Figure{{40, 40}, {60, 40}}));
  EXPECT_EQ(stroke.figures[4], (paint::Figure{{150, 30}, {150, 80}}));
  EXPECT_EQ(stroke.width, 4);
  ASSERT_TRUE(stroke.glow);
  const auto& dot = std::get<paint::Circle>(g->ops[1]);
  EXPECT_EQ(dot.cx, 50);
  EXPECT_EQ(dot.cy, 40);
  EXPECT_EQ(dot.radius, 3);
  // The lines span x from 40 to 160 and y from 10, the arrow's top, to 80, the lower bar's edge.
  // Five more on each side gives 35, 5, 165, 85.
  EXPECT_EQ(g->bounds, (paint::Box{35, 5, 165, 85}));
  // An end with no bar below it (or beside every bar) gives no glow.
  EXPECT_FALSE(ol::attachment_glow({{{50, 20}, {250, 20}}}, boxes, false, 1));
  EXPECT_FALSE(ol::attachment_glow({{{50, 20}}}, boxes, false, 1));
  // Horizontal: the box whose right edge lies left of the end, the largest.
  const std::vector<paint::Box> rows{{0, 10, 80, 30}, {0, 10, 60, 30}, {0, 50, 120, 70}};
  // Now the rows are matched by y. The end at (90, 20) lies level with two boxes whose right edges
  // are 80 and 60 and takes 80; the end at (130, 60) takes 120.
  const auto h = ol::attachment_glow({{{90, 20}, {130, 60}}}, rows, true, 1);
  ASSERT_TRUE(h);
  const auto& hs = std::get<paint::Stroke>(h->ops[0]);
  EXPECT_EQ(hs.figures[1], (paint::Figure{{90, 20}, {80, 20}}));
  EXPECT_EQ(hs.figures[2], (paint::Figure{{80, 10}, {80, 30}}));
  EXPECT_EQ(hs.figures[3], (paint::Figure{{130, 60}, {120, 60}}));
}

// ---- Handle glyphs -------------------------------------------------------------

oh::Handle tick(double x, double y, bool horizontal) {
  return oh::Handle{oh::handle::TickInterval{x, y, 5, horizontal}};
}

// The operations the handle layer adds for one handle, at display scale s.
std::vector<paint::Op> glyph(const oh::Handle& h, std::uint32_t dpi, bool hot = false) {
  Fixture f(example("clustered-bar-headcount.json"), dpi);
  f.select(el("legend"));  // no frame grips, no toggles
  const auto before = f.paint().ops.size();
  f.handles->shown = {h};
  // Only the second paint is hot, so the hover look falls wholly within the returned part.
  if (hot) f.state.hovered_handle = 0;
  auto ops = f.paint().ops;
  return {ops.begin() + static_cast<std::ptrdiff_t>(before), ops.end()};
}

TEST(HandleGlyphs, TickIntervalBarsAtScale) {
  // Horizontal at s = 2: a 17.5s × 10s brown bar with left and right chevrons.
  const auto ops = glyph(tick(300, 200, true), 192);
  ASSERT_EQ(ops.size(), 3u);
  const auto& shadow = std::get<paint::RoundRect>(ops[0]);
  const auto& bar = std::get<paint::RoundRect>(ops[1]);
  const auto& chevrons = std::get<paint::Stroke>(ops[2]);
  // At s = 2 the bar is 35 by 20 about (300, 200). Its corner radius of 10 is half the height, so
  // the short ends are round.
  EXPECT_EQ(bar.box, (paint::Box{282.5f, 190, 317.5f, 210}));
  EXPECT_EQ(bar.fill, rgb(122, 41, 0));
  EXPECT_FALSE(bar.stroke);
  EXPECT_EQ(bar.radius, 10);  // 4u, u = 2.5
  // The shadow: the bar grown by u, moved down by u, one unit rounder.
  EXPECT_EQ(shadow.box, (paint::Box{280, 190, 320, 215}));
  EXPECT_FLOAT_EQ(shadow.fill->a, 0.07f);
  EXPECT_EQ(shadow.radius, 12.5f);
  ASSERT_EQ(chevrons.figures.size(), 2u);
  // With u = 2.5 the left chevron has its tip 5u = 12.5 left of the centre and its open ends 3u =
  // 7.5 left of it, 1.5u = 3.75 above and below.
  EXPECT_EQ(chevrons.figures[0],
            (paint::Figure{{292.5f, 196.25f}, {287.5f, 200}, {292.5f, 203.75f}}));
  EXPECT_EQ(chevrons.colour, rgb(255, 255, 255));
  EXPECT_EQ(chevrons.width, 2.5f);
  // Vertical at s = 1: 10 × 17.5 with up and down chevrons.
  const auto v = glyph(tick(300, 200, false), 96);
  EXPECT_EQ(std::get<paint::RoundRect>(v[1]).box, (paint::Box{295, 191.25f, 305, 208.75f}));
  // The same shape turned by a quarter with u = 1.25: the tip is 6.25 above the centre, the open
  // ends 3.75 above it and 1.875 to either side.
  EXPECT_EQ(std::get<paint::Stroke>(v[2]).figures[0],
            (paint::Figure{{298.125f, 196.25f}, {300, 193.75f}, {301.875f, 196.25f}}));
  // Hot: darker, its shadow lower and stronger.
  const auto hot = glyph(tick(300, 200, true), 96, true);
  EXPECT_EQ(std::get<paint::RoundRect>(hot[1]).fill, rgb(90, 30, 0));
  const auto& hot_shadow = std::get<paint::RoundRect>(hot[0]);
  // Taken by value, because the list that glyph() returns is gone at the end of this statement.
  // The hot one above can be a reference, since its list has a name.
  const auto cold_shadow = std::get<paint::RoundRect>(glyph(tick(300, 200, true), 96)[0]);
  EXPECT_GT(hot_shadow.box.y0, cold_shadow.box.y0);
  EXPECT_GT(hot_shadow.fill->a, cold_shadow.fill->a);
}

TEST(HandleGlyphs, EveryKindItsLook) {
  namespace hk = oh::handle;
  namespace grip = plv_pptx_engine::annotations::grip;
  struct Case {
    const char* what;
    oh::Handle handle;
    std::string kinds;  // the operations, by variant index
  };
  // Turns operations into a readable list, so a failed case shows which kinds were drawn and in
  // which order.
  auto kinds = [](const std::vector<paint::Op>& ops) {
    // A name is looked up by the variant index, so the table must keep the order of the
    // alternatives of paint::Op and have an entry for each. An alternative added in the middle
    // would shift all names after it.
    static const char* names[] = {"rect",   "circle",    "pill", "polygon", "stroke",
                                  "inward", "roundrect", "text", "spaced",  "font",
                                  "boxes",  "textup",    "image"};
    std::string out;
    for (const auto& op : ops) out += std::string(out.empty() ? "" : " ") + names[op.index()];
    return out;
  };
  const hk::Spacing spacing{"title", "edge", {}, 300, 80, false};
  // Dock, label placement and region expect an empty string: for these the handle layer itself
  // draws nothing. The two pie cases differ only in their last number, which decides between a bar
  // and a dot.
  const Case cases[] = {
      {"spacing (and the spacing hint)", oh::Handle{spacing}, "roundrect pill"},
      {"bound", oh::Handle{hk::Bound{300, 200, 1, false}}, "roundrect roundrect stroke"},
      {"gap", oh::Handle{hk::Gap{}}, "circle"},
      {"scatter size", oh::Handle{hk::ScatterSize{"point-0-0", 300, 200}}, "circle"},
      {"corner radius", oh::Handle{hk::CornerRadius{300, 200, {}, 0}}, "circle"},
      {"pie explode", oh::Handle{hk::Pie{{}, 0, 300, 200, 2}}, "roundrect"},
      {"pie radius", oh::Handle{hk::Pie{{}, 0, 300, 200, 1}}, "circle"},
      {"arrow end", oh::Handle{hk::AnnotationGrip{"a", grip::ArrowEnd{}, 300, 200, false}},
       "circle"},
      {"difference label",
       oh::Handle{hk::AnnotationGrip{"a", grip::DifferenceLabel{}, 300, 200, false}}, "polygon"},
      {"dock", oh::Handle{hk::Dock{"legend", {300, 200, 50, 20}}}, ""},
      {"label placement", oh::Handle{hk::LabelPlacement{"dataLabel-0", {300, 200, 50, 20}}}, ""},
      {"region", oh::Handle{hk::Region{std::nullopt, "r", {300, 200, 50, 20}, false, 4}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kinds(glyph(c.handle, 96)), c.kinds) << c.what;

  // A spacing bar at s = 1: 6 × 24 white, 24 × 6 when vertical; blue when hot.
  const auto bar = std::get<paint::RoundRect>(glyph(oh::Handle{spacing}, 96)[0]);
  // The bar is 6 wide and 24 high about (300, 80), which gives 297 to 303 by 68 to 92. The
  // vertical one swaps the two sizes about the same point.
  EXPECT_EQ(bar.box, (paint::Box{297, 68, 303, 92}));
  EXPECT_EQ(bar.fill, rgb(255, 255, 255));
  EXPECT_EQ(std::get<paint::RoundRect>(glyph(oh::Handle{spacing}, 96, true)[0]).fill, kBlue);
  auto vertical = spacing;
  vertical.vertical = true;
  EXPECT_EQ(std::get<paint::RoundRect>(glyph(oh::Handle{vertical}, 96)[0]).box,
            (paint::Box{288, 77, 312, 83}));
  // The corner-radius dot: blue with a white rim, 1.5s × 3 across.
  const auto radius =
      std::get<paint::Circle>(glyph(oh::Handle{hk::CornerRadius{300, 200, {}, 0}}, 192)[0]);
  // The dot is 1.5 × 3 = 4.5 at s = 1, doubled here by 192 dpi.
  EXPECT_EQ(radius.radius, 9);
  EXPECT_EQ(radius.fill, kBlue);
  // Annotation dots are 5s, the others 6s.
  EXPECT_EQ(
      std::get<paint::Circle>(glyph(oh::Handle{hk::ScatterSize{"p", 300, 200}}, 96)[0]).radius, 6);
  EXPECT_EQ(
      std::get<paint::Circle>(
          glyph(oh::Handle{hk::AnnotationGrip{"a", grip::LevelSpine{}, 300, 200, false}}, 96)[0])
          .radius,
      5);
  // A difference label stands upright unless its handle is horizontal; a
  // connector the other way round.
  auto tall = [&](oh::Handle h) {
    const auto poly = std::get<paint::Polygon>(glyph(h, 96)[0]);
    float y0 = 1e9f, y1 = -1e9f;
    for (const auto& q : poly.points) y0 = std::min(y0, q.second), y1 = std::max(y1, q.second);
    return y1 - y0 > 10;
  };
  EXPECT_TRUE(tall(oh::Handle{hk::AnnotationGrip{"a", grip::DifferenceLabel{}, 300, 200, false}}));
  EXPECT_FALSE(tall(oh::Handle{hk::AnnotationGrip{"a", grip::DifferenceLabel{}, 300, 200, true}}));
  EXPECT_FALSE(
      tall(oh::Handle{hk::AnnotationGrip{"a", grip::DifferenceConnector{}, 300, 200, false}}));
  EXPECT_TRUE(tall(oh::Handle{hk::AnnotationGrip{"a", grip::CagrEnd{}, 300, 200, true}}));
}

// ---- Readout, axis label and the spacing hint ------------------------------------

TEST(DragReadouts, PillFlipsBeforeTheClipEdgeAndTheAxisLabelSitsBySide) {
  Fixture f;
  f.select(el("legend"));
  f.state.drag = om::Drag{};
  // The clip puts the far edges at 400 and 300. The pill has to stay 4 inside them, so its limits
  // are 396 and 296.
  f.state.drag->clip = {0, 0, 400, 300};
  f.handles->text = "Gap 30%";
  // Moves the pointer, paints again and finds the readout by its text, as other pills may be in
  // the same painting. ADD_FAILURE does not leave the lambda, so a pair is still returned.
  auto pill_at = [&](std::int32_t x, std::int32_t y) {
    f.state.drag->last_x = x, f.state.drag->last_y = y;
    for (const auto& p : all_of<paint::Pill>(f.paint().ops)) {
      if (p.text == "Gap 30%") return std::pair{p.x, p.y};
    }
    ADD_FAILURE() << "no readout";
    return std::pair{0.f, 0.f};
  };
  // The host's pill is 14 + 6 × 7 = 56 by 20.85, rounded up to 21.
  EXPECT_EQ(pill_at(100, 100), (std::pair{114.f, 114.f}));
  // At x = 330 the pill would end at 344 + 56 = 400, past 396, so it goes to the other side: 330 −
  // 14 − 56 = 260. Likewise 279 + 21 = 300 passes 296 and gives 265 − 14 − 21 = 230.
  EXPECT_EQ(pill_at(330, 265), (std::pair{260.f, 230.f}));  // would pass the far edges less 4
  // The axes flip independently: only y is too close to its edge here, so x keeps the offset of
  // 14.
  EXPECT_EQ(pill_at(5, 290), (std::pair{19.f, 255.f}));
  // Without a readout nothing is drawn.
  f.handles->text.reset();
  EXPECT_FALSE(has_text(f.paint(), "Gap 30%"));

  // Axis labels: text 11s bold in brown over a white box, d = 18s or 12s;
  // the host measures "12.25" 27.5 wide.
  struct Case {
    std::uint8_t side;
    bool tick;
    float x, y;
  } cases[] = {{0, true, 218, 193},
               {1, true, 154.5f, 193},
               {2, false, 186.25f, 218},
               {3, false, 186.25f, 171},
               {0, false, 212, 193}};
  for (const auto& c : cases) {
    f.handles->label = om::AxisLabel{"12.25", c.side, 200, 200, c.tick};
    const auto texts = all_of<paint::Text>(f.paint().ops);
    ASSERT_FALSE(texts.empty());
    // The axis label is the last text painted; any others in the painting come before it.
    const auto& t = texts.back();
    EXPECT_EQ(t.text, "12.25");
    EXPECT_EQ(t.x, c.x) << int(c.side);
    EXPECT_EQ(t.y, c.y) << int(c.side);
    EXPECT_EQ(t.weight, 700);
    EXPECT_EQ(t.colour, rgb(122, 41, 0));
    EXPECT_EQ(t.size, 11);
  }
}

TEST(SpacingHint, ShownOncePerElementAndSeenWhenTheUserMovesOn) {
  Fixture f;
  f.select(el("title"));
  const oh::Handle title{oh::handle::Spacing{"title", "edge", {}, 300, 80, true}};
  const oh::Handle footnote{oh::handle::Spacing{"footnote", "edge", {}, 300, 380, true}};
  constexpr const char* kHint = "Drag the blue bars to adjust spacing";
  f.handles->shown = {title};
  const auto first = f.paint();
  // Asserted, since back() on an empty list of pills below would be undefined.
  ASSERT_TRUE(has_text(first, kHint));
  const auto pill = all_of<paint::Pill>(first.ops).back();
  // The hint has 36 characters, so by the host's measure it is 14 + 216 = 230 wide and starts at
  // 300 − 115 = 185.
  EXPECT_EQ(pill.x, 300 - (14 + 6 * 36) / 2.f);  // centred on the handle
  EXPECT_EQ(pill.y, 90);                         // 10s below it
  EXPECT_EQ(f.state.hint_key, "title");
  EXPECT_TRUE(has_text(f.paint(), kHint));  // the same element keeps it
  // A drag on the hinted handle does not count as moving on.
  f.state.drag = om::Drag{};
  // The hinted handle is gone from the list, just as when the user moves on. The running drag
  // alone keeps the hint from being counted as seen, so it can return once the drag is over.
  f.handles->shown = {};
  EXPECT_FALSE(has_text(f.paint(), kHint));
  EXPECT_EQ(f.host.hints, 0);
  f.state.drag.reset();
  f.handles->shown = {title};
  EXPECT_TRUE(has_text(f.paint(), kHint));
  // Another element without a drag: seen, and the host hears it once.
  f.handles->shown = {footnote};
  EXPECT_FALSE(has_text(f.paint(), kHint));
  // Seen is final: the footnote, though it has a spacing handle of its own, gets no hint, and
  // neither the next paint nor a direct call to see_hint makes the host count a second time.
  EXPECT_TRUE(f.state.spacing_hint_seen);
  EXPECT_EQ(f.host.hints, 1);
  EXPECT_FALSE(has_text(f.paint(), kHint));
  f.state.see_hint(f.host);
  EXPECT_EQ(f.host.hints, 1);
}

// The hint is drawn over the chart: a press on it is the hint's, which goes
// as seen, and the part it covers is not selected.
TEST(SpacingHint, APressOnThePillIsTheHintsAndNotThePartBeneath) {
  Fixture f;
  f.select(el("title"));
  f.handles->shown = {oh::Handle{oh::handle::Spacing{"title", "edge", {}, 300, 80, true}}};
  const auto pill = all_of<paint::Pill>(f.paint().ops).back();
  ASSERT_EQ(pill.text, "Drag the blue bars to adjust spacing");
  // Well inside the pill, whose text makes it wider than 40 and 20 high.
  const auto x = static_cast<std::int32_t>(pill.x + 20), y = static_cast<std::int32_t>(pill.y + 10);
  f.state.on_press(x, y);
  f.state.on_release(x, y);
  ASSERT_TRUE(f.state.part_selection);
  // The selection is still the title, which shows that the press did not go through to the chart
  // and that the release did not select anything either.
  EXPECT_EQ(f.state.part_selection->second, el("title"));
  EXPECT_FALSE(has_text(f.paint(), "Drag the blue bars to adjust spacing"));
  EXPECT_TRUE(f.state.spacing_hint_seen);
  EXPECT_EQ(f.host.hints, 1);
  // Gone, it takes no more presses.
  EXPECT_FALSE(f.state.hint_box);
}

// A hint no longer drawn takes no press: with the chart put away, and after a paint that
// left it out, a press where the pill stood goes to whatever lies there.
TEST(SpacingHint, APillNoLongerDrawnTakesNoPress) {
  // Both ways for the pill to vanish are tried: the view goes away with no paint in between, so
  // the last painting still held the pill, and the view goes away and a paint without a result
  // follows.
  for (const bool repainted : {false, true}) {
    Fixture f;
    f.select(el("title"));
    f.handles->shown = {oh::Handle{oh::handle::Spacing{"title", "edge", {}, 300, 80, true}}};
    const auto pill = all_of<paint::Pill>(f.paint().ops).back();
    ASSERT_EQ(pill.text, "Drag the blue bars to adjust spacing");
    // The pill's place was read from the painting before this, so the press below aims at where it
    // last stood.
    f.state.view.reset();
    if (repainted) {
      EXPECT_FALSE(f.state.ops(f.host));
    }
    const auto x = static_cast<std::int32_t>(pill.x + 20), y = static_cast<std::int32_t>(pill.y + 10);
    f.state.on_press(x, y);
    f.state.on_release(x, y);
    // The press must not even be taken as the hint's, so besides the seen flag and the host's
    // count the pressed flag has to stay clear as well.
    EXPECT_FALSE(f.state.hint_pressed) << repainted;
    EXPECT_FALSE(f.state.spacing_hint_seen) << repainted;
    EXPECT_EQ(f.host.hints, 0) << repainted;
  }
}

// ---- Toggles -------------------------------------------------------------------

// The text of a document member after the command ran on a copy.
std::string after(const plv_json::Value& document, plv_pptx_ui_model::commands::Command c,
                  std::string_view path) {
  plv_json::Value copy = document;
  plv_pptx_ui_model::commands::Host host;
  c.execute(copy, host);
  const plv_json::Value* v = plv_pptx_engine::chart::get_path(copy, path);
  return v ? plv_json::dump(*v) : "none";
}

TEST(OverlayToggles, OrientationArrowTurnsTheChart) {
  Fixture f;
  const auto g = f.state.orient_geom();
  ASSERT_TRUE(g);
  const auto frame = *f.state.view->chart.frame();
  EXPECT_EQ(g->cx, frame.x + frame.w);  // the frame's top-right corner
  EXPECT_EQ(g->cy, frame.y);
  EXPECT_FALSE(g->turned);
  // Sixteen right of the corner is the arc's radius for a factor of 1, where the arc reaches the
  // height of the frame's top.
  const auto x = static_cast<std::int32_t>(g->cx + 16), y = static_cast<std::int32_t>(g->cy);
  f.state.hover_at(x, y);
  EXPECT_TRUE(f.state.orient_hover);
  EXPECT_TRUE(has_text(f.paint(), "Switch to bars"));
  f.state.on_press(x, y);
  EXPECT_TRUE(f.state.orient_pressed);
  // The press takes the pointer capture and the release gives it back, so the arrow keeps hearing
  // of motion that leaves it in between.
  EXPECT_EQ(f.state.capture, 1);
  f.state.on_motion(x + 40, y, false);  // off the arrow while pressed
  // Leaving the arrow clears only the hover. The press stays, so coming back before the release
  // lights it again and the release still counts.
  EXPECT_FALSE(f.state.orient_hover);
  f.state.on_motion(x, y, false);
  EXPECT_TRUE(f.state.orient_hover);
  f.state.on_release(x, y);
  EXPECT_FALSE(f.state.orient_pressed);
  EXPECT_EQ(f.state.capture, 0);
  // The release does not change the document. It leaves a command in the state, which is why the
  // result has to be read through a copy.
  ASSERT_TRUE(f.state.command);
  EXPECT_EQ(after(f.state.view->chart.document, *f.state.command, "orientation"),
            R"("horizontal")");
  // A release away from the arrow turns nothing.
  f.state.command.reset();
  f.state.on_press(x, y);
  f.state.on_release(x + 60, y + 60);
  EXPECT_FALSE(f.state.command);
  // No arrow for a pie, or while another chart is selected.
  Fixture pie(example("pie-costs.json"));
  EXPECT_FALSE(pie.state.orient_geom());
  // Another selected chart is enough to take the arrow away, although the first chart is still
  // open and of a supported type.
  f.state.others.push_back(om::Other{"c2", {500, 50, 100, 100}, 0, std::nullopt, std::nullopt});
  EXPECT_FALSE(f.state.orient_geom());
}

TEST(OverlayToggles, TurnedChartOffersColumns) {
  Fixture f(example("horizontal-bar-ranking.json"));
  const auto g = f.state.orient_geom();
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->turned);
  // The hover is set directly, since this test is about the wording and not about finding the
  // arrow.
  f.state.orient_hover = true;
  EXPECT_TRUE(has_text(f.paint(), "Switch to columns"));
}

TEST(OverlayToggles, EyeShowsAHiddenValueAxis) {
  auto text = parsed(example("clustered-bar-headcount.json"));
  // The example shows its value axis, as the last part of this test relies on, so it is hidden in
  // the JSON before the chart is built.
  text["axes"]["left"]["visible"] = false;
  Fixture f(plv_json::dump(text));
  EXPECT_FALSE(f.state.eye_px());  // no selection
  // The hidden axis alone is not enough; the eye appears once something of the chart is selected.
  f.select(Selection{Selection::Series{0}});
  ASSERT_TRUE(f.state.shadow_axis());
  EXPECT_EQ(f.state.shadow_axis()->side, "left");
  const auto eye = f.state.eye_px();
  ASSERT_TRUE(eye);
  // 22 chart pixels beyond the axis end at the top.
  const auto& g = f.state.shadow_axis()->geometry;
  // The axis geometry is in chart pixels from the chart's corner: times 0.75 and plus (100, 50)
  // gives slide pixels. The 22 beyond the axis end are therefore 16.5 on the slide.
  EXPECT_FLOAT_EQ(eye->first, static_cast<float>(100 + 0.75 * g.line_x));
  EXPECT_FLOAT_EQ(eye->second, static_cast<float>(50 + 0.75 * (g.end_px - 22)));
  const auto x = static_cast<std::int32_t>(eye->first), y = static_cast<std::int32_t>(eye->second);
  f.state.hover_at(x, y);
  EXPECT_TRUE(f.state.eye_hover);
  const auto painted = f.paint();
  EXPECT_TRUE(has_text(painted, "Show axis"));
  const auto show = all_of<paint::Pill>(painted.ops).back();
  EXPECT_EQ(show.x, eye->first + 14);
  f.state.on_press(x, y);
  EXPECT_TRUE(f.state.eye_pressed);
  f.state.on_release(x, y);
  // As with the arrow, the command comes with the release over the eye, and the hover is dropped
  // with it.
  ASSERT_TRUE(f.state.command);
  EXPECT_EQ(after(f.state.view->chart.document, *f.state.command, "axes.left.visible"), "true");
  EXPECT_FALSE(f.state.eye_hover);
  // A shown axis has no eye.
  Fixture shown;
  shown.select(Selection{Selection::Series{0}});
  EXPECT_FALSE(shown.state.eye_px());
}

TEST(OverlayToggles, SeriesChipTellsWhereTheLabelsGo) {
  Fixture f(example("line-direct-labels.json"));
  const og::Placed* label = f.find("directLabel-");
  ASSERT_NE(label, nullptr);
  // The chip belongs to the series labels, so one of them has to be selected; clearing the
  // selection at the end of the test takes the chip away.
  f.select(el(label->id));
  const auto chip = f.state.series_chip();
  ASSERT_TRUE(chip);
  const auto cx = static_cast<std::int32_t>(chip->x + chip->width / 2);
  const auto cy = static_cast<std::int32_t>(chip->y + chip->height / 2);
  f.state.hover_at(cx, cy);
  EXPECT_TRUE(f.state.chip_hover);
  EXPECT_TRUE(has_text(f.paint(), "Move series labels to the left"));
  // A press on it swaps the side.
  EXPECT_TRUE(f.state.press(cx, cy, false));
  ASSERT_TRUE(f.state.command);
  EXPECT_EQ(after(f.state.view->chart.document, *f.state.command, "directLabels.side"),
            R"("left")");
  // Labels on the left read the other way; a horizontal chart speaks of bars.
  struct Case {
    const char* orientation;
    const char* side;
    const char* text;
  } cases[] = {{"vertical", "left", "Move series labels to the right"},
               {"horizontal", "right", "Move series labels above the bars"},
               {"horizontal", "left", "Move series labels below the bars"}};
  for (const auto& c : cases) {
    // A new fixture for each case keeps the document changes apart. The label's id still comes
    // from the first fixture, which lives on and shows the same example.
    Fixture g(example("line-direct-labels.json"));
    g.select(el(label->id));
    // Only the document is changed and the chart is not laid out again, so the wording must be
    // read from the document.
    g.state.view->chart.document["orientation"] = c.orientation;
    g.state.view->chart.document["directLabels"]["side"] = c.side;
    g.state.chip_hover = true;
    EXPECT_TRUE(has_text(g.paint(), c.text)) << c.text;
  }
  // Nothing selected, no chip.
  f.state.part_selection.reset();
  EXPECT_FALSE(f.state.series_chip());
}

TEST(OverlayToggles, SelectedPlotAreaIsCoveredAndItsGripsAreBlue) {
  Fixture f;
  f.select(el("plotArea"));
  const auto inner = f.state.inner_plot_px();
  ASSERT_TRUE(inner);
  const auto& pads = *f.state.view->chart.paddings;
  // The first padding is the distance from the frame's left edge to the inner plot.
  EXPECT_FLOAT_EQ(static_cast<float>(inner->inner[0]),
                  static_cast<float>(inner->frame.x + pads[0]));
  const auto painted = f.paint();
  bool cover = false;
  // Colour alone is not enough to know the cover: its left edge has to be that of the inner plot
  // as well.
  for (const auto& r : all_of<paint::RoundRect>(painted.ops)) {
    cover = cover ||
            (r.fill == rgb(0, 91, 255, 0.1f) && r.box.x0 == static_cast<float>(inner->inner[0]));
  }
  EXPECT_TRUE(cover);
  int blue = 0, grey = 0;
  for (const auto& s : all_of<paint::Stroke>(painted.ops)) {
    // A comparison adds 0 or 1, so this counts strokes by colour. The grips are strokes, one for
    // each plot handle, and none may be grey while the area is selected.
    blue += s.colour == kBlue;
    grey += s.colour == rgb(117, 117, 117);
  }
  EXPECT_EQ(blue, static_cast<int>(f.state.plot_handles(inner->inner).size()));
  EXPECT_EQ(grey, 0);
  // Hovered but not selected: a grey cover and grey grips.
  f.state.part_selection.reset();
  f.state.hover_key = "plotArea";
  bool grey_cover = false;
  for (const auto& r : all_of<paint::RoundRect>(f.paint().ops))
    grey_cover = grey_cover || r.fill == rgb(97, 97, 97, 0.08f);
  EXPECT_TRUE(grey_cover);
  // During an inner-plot resize no cover is drawn.
  f.select(el("plotArea"));
  om::Resize r;
  // The resize is marked as one of the inner plot, and of the chart "c1"; the plot area is still
  // selected, so only the running resize can be what removes the cover.
  r.inner = true;
  r.key = "c1";
  r.inner_current = {inner->frame.x + 20, inner->frame.y + 20, 100, 80};
  r.corner = plv_pptx_ui::overlay_resize::Corner::BottomRight;
  f.state.resize = r;
  for (const auto& rr : all_of<paint::RoundRect>(f.paint().ops))
    EXPECT_NE(rr.fill, rgb(0, 91, 255, 0.1f));
}

TEST(OverlayToggles, PlotGripsDropSidesCloseToTheFrame) {
  Fixture f;
  f.state.part_selection.reset();  // frame grips are shown
  const auto frames = f.state.frames_px();
  ASSERT_EQ(frames.size(), 1u);
  const auto& g = frames[0].second;
  // The distances to the frame are 5 on the left, 20 at the top, 20 on the right and 11 at the
  // bottom. Left and bottom lose their grips, which leaves the corners 0 to 3 and the two other
  // sides, 4 and 7.
  const std::array<double, 4> near{g[0].x + 5, g[0].y + 20, g[3].x - 20, g[3].y - 11};
  // Exactly 11 is still too close, and 12 on all sides below keeps all eight grips.
  EXPECT_EQ(f.state.plot_handles(near), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 7}));
  EXPECT_EQ(f.state.plot_handles({g[0].x + 12, g[0].y + 12, g[3].x - 12, g[3].y - 12}),
            (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  // The grey frame of a selected plot offers the edges the same way.
  f.select(el("plotArea"));
  f.state.background_hover = true;
  const auto grey = f.state.grey_frame();
  const auto inner = f.state.inner_plot_px();
  ASSERT_TRUE(grey && inner);
  const auto& [rect, frame, corners] = *grey;
  using C = plv_pptx_ui::overlay_resize::Corner;
  // The corners come first and the sides follow as top, bottom, left, right. The lists are
  // compared in order, so the pushes below must keep it.
  std::vector<C> expected{C::TopLeft, C::TopRight, C::BottomLeft, C::BottomRight};
  const auto& i = inner->inner;
  if (i[1] - rect.top > 11) expected.push_back(C::Top);
  if (rect.bottom - i[3] > 11) expected.push_back(C::Bottom);
  if (i[0] - rect.left > 11) expected.push_back(C::Left);
  if (rect.right - i[2] > 11) expected.push_back(C::Right);
  EXPECT_EQ(corners, expected);
  // At least one side has to be missing, or the comparison above would not have shown that close
  // sides are dropped.
  EXPECT_LT(corners.size(), 8u);  // the headcount chart's plot runs close to its right edge
}

// ---- Keyboard nudges -----------------------------------------------------------

TEST(KeyboardNudges, SpacingStepsFollowTheGapsSide) {
  Fixture f;
  ASSERT_FALSE(f.state.view->chart.spacing.empty());
  for (const auto& setup : f.state.view->chart.spacing) {
    f.handles->nudges.clear();
    f.handles->begun = 0;
    // One fixture serves every spacing. A drag left from the one before would be continued by the
    // next key, and begun would stay 0.
    f.state.drag.reset();
    f.state.timer_requests.clear();
    f.handles->shown = {oh::Handle{oh::handle::Spacing{setup.id, "edge", {}, 300.4, 80.5, false}}};
    f.state.nudge_spacing = std::pair{setup.id, std::string("edge")};
    // A gap at the top or bottom is changed by the up and down keys, the others by left and right.
    // The keys are 37 left, 38 up, 39 right and 40 down.
    const bool vertical = setup.side == "top" || setup.side == "bottom";
    // Down and right widen a gap at the top or left and narrow one at the bottom or right, so the
    // sign of the step depends on the side.
    const double direction = setup.side == "top" || setup.side == "left" ? 1 : -1;
    // Keys across the gap are swallowed without a drag.
    EXPECT_TRUE(f.state.arrow(vertical ? 37 : 38, false)) << setup.id;
    EXPECT_EQ(f.handles->begun, 0) << setup.id;
    EXPECT_TRUE(f.state.arrow(vertical ? 40 : 39, false));
    // The opposite key with Shift makes four steps back, hence −4 × direction. It goes on in the
    // drag that the key before began, so begun stays 1.
    EXPECT_TRUE(f.state.arrow(vertical ? 38 : 37, true));
    EXPECT_EQ(f.handles->begun, 1);
    EXPECT_EQ(f.state.drag->last_x, 300);  // the anchor in pixels, rounded
    // The handle's anchor (300.4, 80.5) becomes the pixel (300, 81).
    EXPECT_EQ(f.state.drag->last_y, 81);
    EXPECT_EQ(f.handles->nudges, (std::vector<double>{direction, -4 * direction})) << setup.id;
    // Each stepping key asks for timer 4 anew with 600, while the swallowed key has asked for
    // none.
    EXPECT_EQ(f.state.timer_requests,
              (std::vector<om::TimerRequest>{{4, true, 600}, {4, true, 600}}));
  }
  // A pointer drag holds the keys without stepping.
  f.handles->nudges.clear();
  // This drag is not marked as a keyboard drag, so it counts as one by pointer. The key is taken,
  // which keeps it from moving anything else, but no step is made.
  f.state.drag = om::Drag{};
  EXPECT_TRUE(f.state.arrow(40, false));
  EXPECT_TRUE(f.handles->nudges.empty());
  // A spacing the chart no longer has is forgotten and the key passes on.
  f.state.drag.reset();
  f.state.nudge_spacing = std::pair{std::string("nothing"), std::string("edge")};
  EXPECT_FALSE(f.state.arrow(40, false));
  // The stale entry is cleared along with refusing the key, so later keys do not look for the
  // vanished spacing again.
  EXPECT_FALSE(f.state.nudge_spacing);
  // The plot area leaves the keys to the chart frames.
  f.state.nudge_spacing = std::pair{f.state.view->chart.spacing[0].id, std::string("edge")};
  f.select(el("plotArea"));
  EXPECT_FALSE(f.state.arrow(40, false));
}

TEST(KeyboardNudges, PieLabelMovesOneOrTenChartPixelsPerKey) {
  Fixture f(example("pie-costs.json"));
  oh::handle::PieLabel label;
  // The centre is (220, 160), which is (120, 110) from the chart's corner and, divided by 0.75,
  // 160 by about 146.7 in chart pixels.
  label.rect = {200, 150, 40, 20};
  f.handles->shown = {oh::Handle{label}};
  struct Case {
    int key;
    bool shift;
    double dx, dy;
  } cases[] = {{39, false, 1, 0}, {37, true, -10, 0}, {38, false, 0, -1}, {40, true, 0, 10}};
  // The test's handle never moves, so each key starts from the same centre, and Shift makes the
  // step 10 in place of 1.
  for (const auto& c : cases) {
    f.handles->moves.clear();
    const int ended = f.handles->ended;
    EXPECT_TRUE(f.state.arrow(c.key, c.shift));
    ASSERT_EQ(f.handles->moves.size(), 1u);
    // The label's centre (220, 160) in chart pixels from the corner (100, 50).
    EXPECT_DOUBLE_EQ(f.handles->moves[0].first, 120 / 0.75 + c.dx);
    EXPECT_DOUBLE_EQ(f.handles->moves[0].second, 110 / 0.75 + c.dy);
    EXPECT_EQ(f.handles->ended, ended + 1);  // one commit per key
    // Each key begins, moves and ends its own drag, unlike the spacing keys, which share one until
    // their timer.
    EXPECT_FALSE(f.state.drag);
  }
  f.handles->shown.clear();
  // Without a pie label among the handles the key is not taken.
  EXPECT_FALSE(f.state.nudge_pie_label(39, false));
}

TEST(KeyboardNudges, RegionsAndSeriesLabelsLeaveACommand) {
  Fixture f(example("clustered-bar-annotated.json"));
  const og::Placed* region = nullptr;
  for (const auto& p : f.state.view->chart.placed) {
    // Takes the first placed piece whose id belongs to a shaded region, whatever that region is
    // called in the example.
    if (plv_pptx_engine::shaded_regions::region_id_of(p.id)) {
      region = &p;
      break;
    }
  }
  ASSERT_NE(region, nullptr);
  ASSERT_TRUE(f.state.view->chart.region_axes);
  f.select(el(region->id));
  // Regions and series labels are moved without a drag: the key leaves a finished command in the
  // state at once.
  EXPECT_TRUE(f.state.arrow(39, false));
  EXPECT_TRUE(f.state.command);
  // Dropped so that the check after the legend's key cannot find the region's command.
  f.state.command.reset();
  f.select(el("legend"));
  EXPECT_FALSE(f.state.arrow(39, false));  // nothing of these parts selected
  EXPECT_FALSE(f.state.command);

  Fixture g(example("line-direct-labels.json"));
  const og::Placed* label = g.find("directLabel-");
  ASSERT_NE(label, nullptr);
  g.select(el(label->id));
  EXPECT_TRUE(g.state.arrow(40, true));
  ASSERT_TRUE(g.state.command);
}

// ---- Opened axis breaks ---------------------------------------------------------

TEST(OpenedBreakPaint, VeilsEitherSideAndGlowingEdgeLines) {
  Fixture f(example("clustered-bar-annotated.json"));
  const og::Placed* part = f.find("axisBreak-");
  ASSERT_NE(part, nullptr);
  // "axisBreak-" is 10 characters long, so the search from 10 starts at the number and finds the
  // dash after it: "axisBreak-3-top" gives "axisBreak-3". An id without a second dash is kept
  // whole.
  const std::string key = part->id.substr(0, part->id.find('-', 10));  // "axisBreak-{n}"
  // Counts the three parts of an opened break by their exact look: white veils of 0.7, black lines
  // of width 2, and blue ones of width 6 that also have a glow.
  auto count = [&](const om::Painted& painted) {
    int veils = 0, dark = 0, glowing = 0;
    for (const auto& r : all_of<paint::RoundRect>(painted.ops))
      veils += r.fill == paint::Rgba{1, 1, 1, 0.7f};
    for (const auto& st : all_of<paint::Stroke>(painted.ops)) {
      dark += st.colour == paint::Rgba{0, 0, 0, 1} && st.width == 2;
      glowing += st.colour == rgb(0, 91, 255, 0.5f) && st.width == 6 && st.glow.has_value();
    }
    return std::tuple{veils, dark, glowing};
  };
  f.select(el(key));
  ASSERT_TRUE(f.state.opened());
  // The veils are two rounded rectangles, while the dark and the glowing edges are one stroke
  // operation each, whatever number of lines it holds.
  EXPECT_EQ(count(f.paint()), (std::tuple{2, 1, 1}));
  // A number followed by a letter names no break of this layer.
  f.select(el(key + "x"));
  EXPECT_EQ(count(f.paint()), (std::tuple{0, 0, 0}));
}

// ---- Every example, every part selected --------------------------------------

// The smallest box around an operation's geometry, when it has one.
std::optional<paint::Box> extent(const paint::Op& op) {
  // Starts inverted, so the first point sets all four sides and a box that got no point can be
  // told by its left lying right of its right.
  paint::Box b{1e30f, 1e30f, -1e30f, -1e30f};
  auto add = [&](float x, float y) {
    b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
  };
  if (const auto* r = std::get_if<paint::Rect>(&op)) return r->box;
  if (const auto* r = std::get_if<paint::RoundRect>(&op)) return r->box;
  if (const auto* c = std::get_if<paint::Circle>(&op))
    return paint::Box{c->cx - c->radius, c->cy - c->radius, c->cx + c->radius, c->cy + c->radius};
  if (const auto* p = std::get_if<paint::Polygon>(&op)) {
    for (const auto& [x, y] : p->points) add(x, y);
  } else if (const auto* s = std::get_if<paint::Stroke>(&op)) {
    for (const auto& f : s->figures)
      for (const auto& [x, y] : f) add(x, y);
  } else if (const auto* i = std::get_if<paint::Inward>(&op)) {
    for (const auto& f : i->figures)
      for (const auto& [x, y] : f) add(x, y);
  } else {
    return std::nullopt;
  }
  // An operation without any point has no extent, and callers skip it in place of comparing the
  // inverted box.
  if (b.x0 > b.x1) return std::nullopt;
  return b;
}

TEST(OverlayPainterOnExamples, EverythingDrawnLiesInTheDirtyBounds) {
  int painted_charts = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(PLV_SOURCE_DIR) / "examples")) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = entry.path().filename().string();
    // At 144 dpi the glyphs are one and a half times as large, which puts more of them near the
    // limits and brings in fractional sizes.
    Fixture f(example(name), 144);
    // Nothing selected, the plot area and the first series come first; each distinct part id is
    // added below.
    std::vector<std::optional<Selection>> selections{std::nullopt, el("plotArea"),
                                                     Selection{Selection::Series{0}}};
    std::set<std::string> seen;
    for (const auto& p : f.state.view->chart.placed) {
      // Several placed pieces can share an id. The set lets each id through once, so the same
      // selection is not painted again.
      if (seen.insert(p.id).second) selections.push_back(el(p.id));
    }
    for (const auto& sel : selections) {
      // Needed for the entry without a selection, which sets nothing itself and would otherwise
      // keep the one before.
      f.state.part_selection.reset();
      if (sel) f.select(*sel);
      // The last placed piece is hovered during all selections, so the hover drawing is held to
      // the bounds together with the selection's. A chart without pieces has nothing to hover.
      f.state.hover_key = f.state.view->chart.placed.empty()
                              ? std::nullopt
                              : std::optional(f.state.view->chart.placed.back().id);
      const auto painted = f.paint();
      ASSERT_TRUE(painted.dirty) << name;
      const auto& d = *painted.dirty;
      for (const auto& op : painted.ops) {
        const auto b = extent(op);
        if (!b) continue;
        // The hundredth of a pixel allows for float rounding of the operations against the bounds.
        const bool inside = b->x0 >= d.left - 0.01f && b->y0 >= d.top - 0.01f &&
                            b->x1 <= d.right + 0.01f && b->y1 <= d.bottom + 0.01f;
        EXPECT_TRUE(inside) << name << " selection "
                            << (sel ? Selection::keys(*sel, f.state.view->chart.placed).size() : 0)
                            << " op " << op.index() << " (" << b->x0 << "," << b->y0 << ")-("
                            << b->x1 << "," << b->y1 << ") bounds (" << d.left << "," << d.top
                            << ")-(" << d.right << "," << d.bottom << ")";
        // Ends the whole test at the first stray operation, which keeps one wrong bound from
        // filling the log for every part of every chart.
        if (!inside) return;
      }
    }
    ++painted_charts;
  }
  // The number of example charts, so it has to change when one is added or removed. It also
  // catches a wrong directory, where the loop would pass without checking anything.
  EXPECT_EQ(painted_charts, 22);
}

}  // namespace overlay_paint_test

namespace overlay_paint_test {

namespace an = plv_pptx_engine::annotations;

// A running drag of the handle, installed as the overlay state's drag.
void run(Fixture& f, const oh::Handle& h, double x, double y) {
  const auto& c = f.state.view->chart;
  auto active = oh::Active::start_with(
      h, c.document, c.value_axis ? &*c.value_axis : nullptr, c.legend ? &*c.legend : nullptr,
      c.labels ? &*c.labels : nullptr, c.spacing, c.x, c.y, x, y, c.annotations.get());
  // In a helper this leaves only the helper. The state then has no new drag, and the calling test
  // still goes on.
  ASSERT_TRUE(active);
  om::Drag d;
  d.active = std::move(active);
  d.handle = h;
  // The preview begins as the chart's present pieces, since no move has changed anything yet.
  d.preview_elements = c.placed;
  d.clip = {0, 0, 960, 540};
  f.state.drag = std::move(d);
}

// Makes the check of the examples' test for a single painting, but carries on after a stray
// operation and so reports all of them.
void expect_inside(const om::Painted& painted) {
  ASSERT_TRUE(painted.dirty);
  const auto& d = *painted.dirty;
  for (const auto& op : painted.ops) {
    const auto b = extent(op);
    if (!b) continue;
    EXPECT_TRUE(b->x0 >= d.left - 0.01f && b->y0 >= d.top - 0.01f && b->x1 <= d.right + 0.01f &&
                b->y1 <= d.bottom + 0.01f)
        << "op " << op.index();
  }
}

// Picks the filled rounded rectangles of exactly this colour, alpha included. The drag layers are
// told apart by colour here, so two of them with the same fill would be counted together.
std::vector<paint::RoundRect> filled(const om::Painted& p, paint::Rgba colour) {
  std::vector<paint::RoundRect> out;
  for (const auto& r : all_of<paint::RoundRect>(p.ops)) {
    if (r.fill && *r.fill == colour) out.push_back(r);
  }
  return out;
}

TEST(DragPainter, LegendDockShowsItsZonesOnceMoved) {
  Fixture f;
  const auto& legend = *f.state.view->chart.legend;
  const auto area = oh::legend_area(f.state.view->chart.placed);
  ASSERT_TRUE(area);
  const oh::Handle h{oh::handle::Dock{"legend", *area}};
  // The legend's centre, turned from slide pixels into chart pixels: the corner (100, 50) is taken
  // off and the rest divided by 0.75.
  const double lx = (area->x + area->w / 2 - 100) / 0.75, ly = (area->y + area->h / 2 - 50) / 0.75;
  run(f, h, lx, ly);
  const paint::Rgba veil{1, 1, 1, 0.7f};
  EXPECT_TRUE(filled(f.paint(), veil).empty());  // not before it leaves its place
  // Eight moves in steps of 3 take the pointer 24 chart pixels to the right, enough for the legend
  // to count as moved.
  for (int i = 1; i <= 8; ++i) f.state.drag->active->on_move(lx + 3 * i, ly);
  auto painted = f.paint();
  EXPECT_EQ(filled(painted, veil).size(), 1u);
  const auto dim = filled(painted, rgb(66, 133, 244, 0.12f)),
             lit = filled(painted, rgb(66, 133, 244, 0.3f));
  // Each zone is drawn once, either dim or lit. Position 12 stands for no zone, so then none is
  // lit, and in the other case exactly one is.
  EXPECT_EQ(dim.size() + lit.size(), legend.zones.size());
  EXPECT_EQ(lit.size(), f.state.drag->active->dock_position() == 12 ? 0u : 1u);
  expect_inside(painted);
  // Into the bottom-left strip: that zone lights up.
  const auto& z = legend.zones[0].hover;
  // The pointer is held on the middle of zone 0 for six moves before the dock position has to read
  // 0.
  for (int i = 0; i < 6; ++i) f.state.drag->active->on_move(z.x + z.w / 2, z.y + z.h / 2);
  ASSERT_EQ(f.state.drag->active->dock_position(), 0);
  painted = f.paint();
  ASSERT_EQ(filled(painted, rgb(66, 133, 244, 0.3f)).size(), 1u);
  const auto target = filled(painted, rgb(66, 133, 244, 0.3f))[0];
  // The zone's rectangle is in chart pixels, so its left edge is brought to the slide by 100 +
  // 0.75 × x.
  EXPECT_FLOAT_EQ(target.box.x0, static_cast<float>(100 + 0.75 * z.x));
  EXPECT_FLOAT_EQ(target.radius, 7.5f);
  // Snap guides of the legend over the slide follow in guide pink.
  auto& dock = std::get<oh::active::Dock>(f.state.drag->active->drag);
  // The state of a legend over the slide is written into the drag by hand, with a single guide
  // from (0, 300) to (0, 540)'s height, so the painter is tested apart from the snapping that
  // would find it.
  dock.over = oh::OverSlide{};
  dock.over->guides.push_back({0, 300, 0, 540});
  painted = f.paint();
  const auto boxes = all_of<paint::Boxes>(painted.ops);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().fill, rgb(229, 36, 91));
  expect_inside(painted);
}

TEST(DragPainter, TickAnchorsLabelAnchorAndGripTargets) {
  Fixture f;
  const auto& c = f.state.view->chart;
  ASSERT_TRUE(c.value_axis);
  const oh::Handle tick{oh::handle::TickInterval{0, 0, 1, false}};
  run(f, tick, 0, 0);
  auto& interval = std::get<oh::active::TickInterval>(f.state.drag->active->drag).drag;
  // The reached option is set directly; the painter has only to show it. The marks are read after
  // this, from the same drag the painter sees.
  interval.selected = 1;  // the option the pointer has reached
  const auto marks = interval.anchors();
  ASSERT_GE(marks.size(), 2u);
  auto painted = f.paint();
  const auto chosen = filled(painted, rgb(0xE6, 0x51, 0)),
             others = filled(painted, rgb(0xF5, 0x7C, 0));
  // Every anchor is drawn in one of the two colours and just one of them in the darker, so none is
  // missing or drawn twice.
  EXPECT_EQ(chosen.size() + others.size(), marks.size());
  EXPECT_EQ(chosen.size(), 1u);
  expect_inside(painted);

  // A dragged data label shows its automatic place, larger once it snaps back.
  ASSERT_TRUE(c.labels && !c.labels->labels.empty());
  // The labels' setup has the id, while the bounds to grab are those of the placed piece, so the
  // two are matched by id.
  const auto found = std::find_if(c.placed.begin(), c.placed.end(), [&](const og::Placed& p) {
    return p.id == c.labels->labels[0].id;
  });
  ASSERT_NE(found, c.placed.end());
  const og::Placed* label = &*found;
  const oh::Handle place{oh::handle::LabelPlacement{label->id, label->bounds}};
  // The drag starts 2 chart pixels right of and below the label's top-left corner, so inside the
  // label.
  run(f, place, (label->bounds.x - 100) / 0.75 + 2, (label->bounds.y - 50) / 0.75 + 2);
  auto& drag = std::get<oh::active::Label>(f.state.drag->active->drag).drag;
  // Snapping is switched by hand in both directions, which leaves the circle at the same automatic
  // place and changes only its radius and the blue of its rim.
  drag.snapped = false;
  auto circles = all_of<paint::Circle>(f.paint().ops);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_FLOAT_EQ(circles[0].radius, 3.5f);
  EXPECT_EQ(circles[0].stroke, kBlue);
  EXPECT_FLOAT_EQ(circles[0].cx, static_cast<float>(100 + 0.75 * drag.auto_x));
  drag.snapped = true;
  circles = all_of<paint::Circle>(f.paint().ops);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_FLOAT_EQ(circles[0].radius, 4.5f);
  EXPECT_EQ(circles[0].stroke, rgb(0, 91, 255));

  // An arrow end's targets: white where it sits, grey elsewhere.
  Fixture a(example("clustered-bar-annotated.json"));
  const auto& setup = *a.state.view->chart.annotations;
  // Finds the first grip that is an arrow's end; the entries pair the annotation's id with its
  // grip.
  const auto end = std::find_if(setup.grips.begin(), setup.grips.end(), [](const auto& g) {
    return std::holds_alternative<an::grip::ArrowEnd>(g.second.kind);
  });
  ASSERT_NE(end, setup.grips.end());
  const auto& g = end->second;
  // The grip is known in chart pixels. The handle needs slide pixels and gets them by 100 + 0.75 ×
  // x, while the drag starts from the unconverted values.
  run(a,
      oh::Handle{oh::handle::AnnotationGrip{end->first, g.kind, 100 + 0.75 * g.x, 50 + 0.75 * g.y,
                                            setup.horizontal}},
      g.x, g.y);
  const auto targets = a.state.drag->active->candidates(100, 50);
  ASSERT_FALSE(targets.empty());
  painted = a.paint();
  circles = all_of<paint::Circle>(painted.ops);
  // The circles are the targets and nothing else, one each, so counting the white ones below is a
  // count of targets.
  ASSERT_EQ(circles.size(), targets.size());
  std::size_t white = 0;
  for (const auto& circle : circles) {
    EXPECT_FLOAT_EQ(circle.radius, 3.75f);
    white += circle.fill == paint::Rgba{1, 1, 1, 1};
  }
  // White marks the target where the end now sits, so there must be as many white circles as
  // targets flagged current.
  EXPECT_EQ(white, static_cast<std::size_t>(std::count_if(
                       targets.begin(), targets.end(), [](const auto& t) { return t.current; })));
  expect_inside(painted);
}

TEST(DragPainter, DraggedGapBandFollowsTheGap) {
  plv_json::Value d = parsed(example("clustered-bar-headcount.json"));
  // The example gets explicit legend gaps before it is built, so that the band checked below has a
  // thickness above 0.
  d["legend"]["spacing"] = parsed(R"({"edge": 1, "inner": 1})");
  Fixture f(plv_json::dump(d));
  const auto& setups = f.state.view->chart.spacing;
  const auto setup =
      std::find_if(setups.begin(), setups.end(), [](const auto& s) { return s.id == "legend"; });
  ASSERT_NE(setup, setups.end());
  run(f, oh::Handle{oh::handle::Spacing{"legend", "edge", {}, 0, 0, true}}, 0, 0);
  auto& gap = std::get<oh::active::Spacing>(f.state.drag->active->drag).drag;
  const auto band = setup->band("edge");
  ASSERT_GT(band.h, 0);
  // The thickness lies along y for a legend at the top or bottom and along x otherwise; the same
  // choice is made again when the painted box is measured.
  const bool across_y = setup->side == "top" || setup->side == "bottom";
  const double thickness = across_y ? band.h : band.w;
  // The drag's value is written directly, 4 chart pixels more than at its start. The band must
  // follow this live value, not the laid-out one, so it is painted 0.75 × (thickness + 4) across.
  gap.px = gap.start_px + 4;
  auto painted = f.paint();
  const auto fills = filled(painted, paint::Rgba{0, 99 / 255.f, 1, 0.08f});
  ASSERT_EQ(fills.size(), 1u);
  const float grown =
      across_y ? fills[0].box.y1 - fills[0].box.y0 : fills[0].box.x1 - fills[0].box.x0;
  EXPECT_NEAR(grown, 0.75 * (thickness + 4), 1e-3);
  bool hatched = false;
  for (const auto& s : all_of<paint::Stroke>(painted.ops))
    hatched |= s.colour == paint::Rgba{0, 99 / 255.f, 1, 0.35f};
  EXPECT_TRUE(hatched);
  expect_inside(painted);
  // Shrunk to nothing: neither fill nor hatching.
  gap.px = gap.start_px - thickness;
  painted = f.paint();
  EXPECT_TRUE(filled(painted, paint::Rgba{0, 99 / 255.f, 1, 0.08f}).empty());
  for (const auto& s : all_of<paint::Stroke>(painted.ops))
    EXPECT_NE(s.colour, (paint::Rgba{0, 99 / 255.f, 1, 0.35f}));
}

TEST(DragPainter, DraggedRegionShowsItsLiveBody) {
  Fixture f(example("clustered-bar-annotated.json"));
  const auto& c = f.state.view->chart;
  ASSERT_TRUE(c.region_axes);
  const auto regions = plv_pptx_engine::shaded_regions::regions(c.document);
  ASSERT_FALSE(regions.empty());
  auto drag = plv_pptx_ui::overlay_region::RegionDrag::make(c.document, regions[0].first, 4,
                                                            *c.region_axes, 0, 0);
  ASSERT_TRUE(drag);
  om::Drag d;
  d.active = oh::Active::region(std::move(*drag));
  d.preview_elements = c.placed;
  f.state.drag = std::move(d);
  // A reference into the drag inside the state, taken after the move above. Changes to it are what
  // the next paint sees; one taken from the local drag would not reach the state.
  auto& live = std::get<oh::active::Region>(f.state.drag->active->drag).drag.current;
  struct Case {
    std::optional<plv_pptx_engine::shaded_regions::RegionFill> fill;
    // Without a fill the body is grey at 0.15. A colour that cannot be read falls back to the same
    // grey but keeps its own opacity, 0.5, and an opacity of −1 is raised to 0, with the body
    // still drawn.
    paint::Rgba expected;
  } cases[] = {
      {std::nullopt, rgb(127, 127, 127, 0.15f)},
      {plv_pptx_engine::shaded_regions::RegionFill{"#ff0000", 0.4}, rgb(255, 0, 0, 0.4f)},
      {plv_pptx_engine::shaded_regions::RegionFill{"zz", 0.5}, rgb(127, 127, 127, 0.5f)},
      {plv_pptx_engine::shaded_regions::RegionFill{"#00ff00", -1}, rgb(0, 255, 0, 0)},
  };
  for (const auto& k : cases) {
    live.fill = k.fill;
    const auto painted = f.paint();
    const auto bodies = filled(painted, k.expected);
    ASSERT_EQ(bodies.size(), 1u) << (k.fill ? k.fill->color : "none");
    // The body is outlined in blue; its edges carry grips.
    bool outlined = false;
    for (const auto& r : all_of<paint::RoundRect>(painted.ops)) {
      // The outline is a rectangle of its own with a blue stroke and no fill. It is matched to the
      // body by its left and bottom edges.
      outlined |= !r.fill && r.stroke && r.stroke->first == kBlue && r.box.x0 == bodies[0].box.x0 &&
                  r.box.y1 == bodies[0].box.y1;
    }
    EXPECT_TRUE(outlined);
    // The white fills are the grips, and there must be one for each edge that the live region
    // offers.
    EXPECT_EQ(filled(painted, paint::Rgba{1, 1, 1, 1}).size(),
              plv_pptx_ui::overlay_region::edges(*c.region_axes, live).size());
    expect_inside(painted);
  }
}

}  // namespace overlay_paint_test

namespace overlay_paint_test {

// While an opened break is dragged, its covers and edge lines stand where
// the drag would leave the break.
TEST(DragPainter, OpenedBreakFollowsItsDrag) {
  Fixture f(example("clustered-bar-outlier.json"));
  f.select(el("axisBreak-0"));
  ASSERT_TRUE(f.state.opened());
  const auto& c = f.state.view->chart;
  ASSERT_TRUE(c.breaks);
  // Paints afresh on each call, so the same lambda gives the resting covers before the drag and
  // the moved ones during it.
  const auto covers = [&] { return filled(f.paint(), paint::Rgba{1, 1, 1, 0.7f}); };
  // Gathers the figures of all opaque black strokes, so two calls can be compared as a whole to
  // see whether any edge line moved.
  const auto lines = [&] {
    std::vector<paint::Figure> out;
    for (const auto& s : all_of<paint::Stroke>(f.paint().ops)) {
      if (s.colour == paint::Rgba{0, 0, 0, 1})
        out.insert(out.end(), s.figures.begin(), s.figures.end());
    }
    return out;
  };
  const auto still = covers();
  const auto still_lines = lines();
  ASSERT_EQ(still.size(), 2u);
  ASSERT_FALSE(still_lines.empty());
  // Asks for the handles of break 0, the one selected above, and the grip that moves the whole
  // break is picked from them by type.
  const auto list = oh::break_handles(*c.breaks, 0, std::nullopt, c.x, c.y);
  const auto move = std::find_if(list.begin(), list.end(), [](const oh::Handle& h) {
    return std::holds_alternative<oh::handle::BreakMove>(h.value);
  });
  ASSERT_NE(move, list.end());
  const auto [hx, hy] = oh::Handle::at(*move);
  // The handle reports its place in slide pixels, while the drag works in chart pixels from the
  // corner.
  const double x = (hx - c.x) / 0.75, y = (hy - c.y) / 0.75;
  run(f, *move, x, y);
  // A move of 20 up is tried first, and if it changes nothing, one of 20 to the left. One of the
  // two runs along the value axis, whichever way the chart is turned.
  ASSERT_TRUE(f.state.drag->active->on_move(x, y - 20) || f.state.drag->active->on_move(x - 20, y));
  const auto range = f.state.drag->active->break_range();
  ASSERT_TRUE(range);
  const auto dragged = covers();
  ASSERT_EQ(dragged.size(), 2u);
  // One changed cover is enough: both staying where they were would mean the paint still used the
  // document's break and not the dragged one.
  EXPECT_FALSE(dragged[0].box == still[0].box && dragged[1].box == still[1].box);
  EXPECT_NE(lines(), still_lines);
  expect_inside(f.paint());
}

}  // namespace overlay_paint_test
