// The docked spacing drag, its handle geometry and hatching, on hand-made
// setups.
#include <gtest/gtest.h>

#include "plv_json/json.h"
#include "plv_pptx_ui/overlay/spacing.h"

namespace spacing_drag_test {

using plv_json::Value;
namespace sp = plv_pptx_ui::overlay_spacing;

Value doc(const char* text) { return plv_json::must_parse(text); }

// A title on an 800 × 450 chart whose plot (60, 80)–(740, 200) is 120 high.
sp::SpacingSetup title() {
  sp::SpacingSetup s;
  s.id = "title", s.side = "top", s.guide = "title";
  s.edge_request = "titleTopPadding", s.inner_request = "titleBottomPadding";
  // The offset is counted from the chart's edge and the thickness is the present gap in pixels.
  // Thickness and default are equal here, so a drag starts at the default unless a test changes
  // one of them.
  s.edge_offset = 0, s.edge_thickness = 3, s.edge_default = 3;
  s.inner_offset = 30, s.inner_thickness = 2, s.inner_default = 2;
  s.room = 120;
  s.width = 800, s.height = 450;
  s.plot_left = 60, s.plot_top = 80, s.plot_right = 740, s.plot_bottom = 200;
  return s;
}

TEST(SpacingDrag, HeldBelowTheRoom) {
  sp::SpacingDrag d(title(), "inner", doc(R"({"title":{}})"), 0, 100);
  // The limit is 72 pixels for a room of 120, which is 4.5 em at 16 pixels per em.
  EXPECT_EQ(d.max_px, 72);
  d.on_move(0, 150);  // 52 pixels: 3.25 em, snapped to the quarter
  EXPECT_EQ(d.value, 3.25);
  EXPECT_EQ(d.readout(), "52 px");
  // The pointer asks for 2 + 200 = 202 pixels, so value, readout and write all show the limit
  // instead.
  d.on_move(0, 300);
  EXPECT_TRUE(d.at_max);
  EXPECT_EQ(d.value, 4.5);  // floor(72 / 16 × 100) / 100
  EXPECT_EQ(d.readout(), "72 px \u00b7 max");
  ASSERT_EQ(d.writes().size(), 1u);
  EXPECT_EQ(d.writes()[0].first, "title.spacing.inner");
}

TEST(SpacingDrag, NearTheDefaultClearsTheValue) {
  sp::SpacingDrag d(title(), "inner", doc(R"({"title":{"spacing":{"inner":1}}})"), 0, 100);
  EXPECT_EQ(d.start_value, 1);
  // The drag starts from the setup's thickness of 2, not from the stored 1 em, so moving by 3
  // gives 5 pixels.
  d.on_move(0, 103);  // 5 pixels: within 4 of the default 2
  EXPECT_FALSE(d.value);
  EXPECT_EQ(d.px, 2);
  // A null is written because the document holds a value to remove; without one there would be
  // nothing to clear.
  ASSERT_EQ(d.writes().size(), 1u);
  EXPECT_TRUE(d.writes()[0].second.is_null());
  // Free dragging turns off both the pull to the default and the quarter steps: 5.3 / 16 = 0.331,
  // kept to two decimals as 0.33.
  d.free = true;
  d.on_move(0, 103.3);
  EXPECT_EQ(d.value, 0.33);
  EXPECT_TRUE(d.step(1));  // 0.33 em: up to the next quarter, 0.5
  EXPECT_EQ(d.value, 0.5);
  EXPECT_TRUE(d.step(-1));
  EXPECT_EQ(d.value, 0.25);
  // A drag that has not moved writes nothing, so a mere click leaves the document alone.
  sp::SpacingDrag still(title(), "edge", doc("{}"), 0, 0);
  EXPECT_TRUE(still.writes().empty());
}

TEST(SpacingDrag, SharedGapSplitsBetweenTheTwo) {
  sp::SpacingSetup s = title();
  // The gap belongs to two elements: the title's inner spacing and the subtitle's edge spacing.
  // The last number, 2, is the title's share in pixels, or 0.125 em.
  s.inner_link = sp::GapLink{std::nullopt, std::nullopt, "title", "subtitle", 2};
  s.inner_thickness = 5, s.inner_default = 5;  // the title's 2 and the subtitle's 3
  struct {
    double em;
    std::vector<std::pair<std::string, double>> writes;
  } cases[] = {
      {2.25, {{"subtitle.spacing.edge", 2.13}}},
      {0.06, {{"subtitle.spacing.edge", 0}, {"title.spacing.inner", 0.06}}},
  };
  // The title keeps its share and the subtitle takes the rest: 2.25 - 0.125 = 2.125, rounded to
  // 2.13. A gap of 0.06 em is less than the title's share, so the subtitle goes to 0 and the title
  // shrinks to 0.06.
  for (const auto& c : cases) {
    sp::SpacingDrag d(s, "inner", doc(R"({"title":{},"subtitle":{}})"), 0, 0);
    d.free = true;
    // The drag starts at 5 pixels, so 5 is taken off to make the gap come out at exactly the
    // wanted em.
    d.on_move(0, c.em * 16 - 5);
    ASSERT_EQ(d.value, c.em);
    const auto w = d.writes();
    ASSERT_EQ(w.size(), c.writes.size()) << c.em;
    for (std::size_t i = 0; i < w.size(); ++i) {
      EXPECT_EQ(w[i].first, c.writes[i].first);
      EXPECT_EQ(w[i].second, Value(c.writes[i].second)) << w[i].first;
    }
  }
  // Back to the default: only what was stored is cleared.
  sp::SpacingDrag d(s, "inner", doc(R"({"subtitle":{"spacing":{"edge":1}}})"), 0, 0);
  // 6 pixels is within 4 of the default 5. The title has no stored spacing, so it gets no write.
  d.on_move(0, 1);
  ASSERT_EQ(d.writes().size(), 1u);
  EXPECT_EQ(d.writes()[0].first, "subtitle.spacing.edge");
}

TEST(SpacingGeometry, BandTrimPillAndPlace) {
  const sp::SpacingSetup s = title();
  // A title's band runs across the whole chart, while the axis title bands below span just the
  // plot: 740 - 60 = 680 wide, or 200 - 80 = 120 high.
  EXPECT_EQ(s.band("inner"), (sp::Rect{0, 30, 800, 2}));
  sp::SpacingSetup axis = title();
  axis.id = "axisTitle:bottom", axis.side = "bottom";
  EXPECT_EQ(axis.band("edge"), (sp::Rect{60, 447, 680, 3}));
  axis.side = "right";
  EXPECT_EQ(axis.band("edge"), (sp::Rect{797, 80, 3, 120}));
  // The inner band of a top element keeps what lies below the element.
  EXPECT_EQ(sp::trim_band("top", true, {0, 20, 800, 20}, {300, 5, 200, 25}), (sp::Rect{0, 30, 800, 10}));
  // The edge band keeps the part between the chart's edge and the element, here 0 to 5. At the
  // bottom this is mirrored: the element ends at 445, so 445 to 450 remains.
  EXPECT_EQ(sp::trim_band("top", false, {0, 0, 800, 10}, {300, 5, 200, 25}), (sp::Rect{0, 0, 800, 5}));
  EXPECT_EQ(sp::trim_band("bottom", false, {0, 440, 800, 10}, {300, 420, 200, 25}), (sp::Rect{0, 445, 800, 5}));
  // The pill sits 14 past the element's right end, 300 + 200 + 14 = 514. In the next case 795 + 14
  // = 809 would leave the 800 wide chart, so it moves to the left side, 700 - 14 = 686.
  EXPECT_EQ(sp::pill_centre_at("top", {0, 30, 800, 2}, {300, 5, 200, 25}, 800, 450, 1), (std::pair{514.0, 32.0}));
  EXPECT_EQ(sp::pill_centre_at("top", {0, 30, 800, 2}, {700, 5, 95, 25}, 800, 450, 1), (std::pair{686.0, 32.0}));
  // The element is given in scaled coordinates, with 0.75 per chart pixel and the origin at (100,
  // 50). Its lower end is chart pixel 30, so the band from 30 to 32 is cut at 30.75 and 1.25
  // remains.
  const auto [box, pill] = sp::place(s, "inner", {100 + 300 * 0.75, 50 + 5 * 0.75, 150, 18.75}, {100, 50}, 1);
  EXPECT_NEAR(box.y, 50 + 30.75 * 0.75, 1e-9);  // below the element grown by 0.75
  EXPECT_NEAR(box.h, 1.25 * 0.75, 1e-9);
  EXPECT_NEAR(pill.second, 50 + 32 * 0.75, 1e-9);
}

TEST(SpacingGeometry, Hatching) {
  // Rectangles without area and a spacing of 0 must give an empty list; a step of 0 would never
  // get across the rectangle.
  EXPECT_TRUE(sp::hatch_lines({0, 0, 0, 10}, 5).empty());
  EXPECT_TRUE(sp::hatch_lines({10, 10, 0, 0}, 5).empty());
  EXPECT_TRUE(sp::hatch_lines({0, 0, 10, 10}, 0).empty());
  const auto lines = sp::hatch_lines({0, 0, 10, 10}, 5);
  ASSERT_FALSE(lines.empty());
  for (const auto& l : lines) {
    ASSERT_EQ(l.size(), 2u);
    EXPECT_NEAR(l[0].first + l[0].second, l[1].first + l[1].second, 1e-4);  // along x + y = k
  }
}

}  // namespace spacing_drag_test
