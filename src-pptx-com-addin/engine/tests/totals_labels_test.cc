// Total labels: stacked (with negatives), 100%, stacked area, waterfall and
// clustered charts, and which of them wait for the placement engine.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/details/totals.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/text/metrics.h"
#include "text_fake_measurer.h"

namespace plv_pptx_engine {
namespace totals_labels_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

// 13.33 px, the size behind the expected heights and offsets below.
constexpr double kS = 1.333 * 10;       // default totals font size, px
// About 12.06 px, the distance from the top of a text box down to its baseline.
constexpr double kAscent = 0.905 * kS;  // R x S for Arial

// A laid-out chart without the layout solver: the value scale and the plot are set by hand, so
// that expected pixels follow from simple arithmetic. The recorded measurements start empty, and
// tests that need some put them into laid.measured before calling totals().
struct Laid {
  seed::Laid laid;
  Laid(const std::string& json, double min, double max,
       plv_pptx_scene::Rect plot = {100, 50, 400, 300}) {
    auto chart = model::load_chart(plv_json::must_parse(json));
    EXPECT_TRUE(chart.has_value()) << json;
    if (chart) laid.chart = std::move(*chart);
    // Must follow the move of the chart, from which the axis settings are read. The range is then
    // replaced and the breaks are cleared, so that a value maps to pixels in a straight line over
    // the whole plot.
    laid.values = bar::values(laid.chart);
    laid.values.min = min;
    laid.values.max = max;
    laid.values.interval = 10;
    laid.values.breaks.clear();
    laid.solved.plot = plot;
    laid.spacing = bar::spacing_presets(true);
  }
  // Builds the inputs anew for each call, so changes made to laid.measured after construction are
  // taken into account.
  details::Totals totals() const {
    const bar::Inputs in(laid.chart, laid.measured, laid.spacing);
    return details::totals(laid, in);
  }
  // Categories run along y in a horizontal chart and along x otherwise, so the slots are cut from
  // the matching side of the plot.
  std::vector<bar::Slot> slots() const {
    const plv_pptx_scene::Rect& p = laid.solved.plot;
    return laid.chart.horizontal ? bar::slots(laid.chart, p.y, p.y + p.h)
                                 : bar::slots(laid.chart, p.x, p.x + p.w);
  }
};

// Box of an element in pixels.
struct Px {
  double x, y, w, h;
};
// Elements are stored in points at 0.75 per pixel; dividing brings them back to the pixels the
// expectations are written in.
Px px(const Element& e) {
  return {e.bounds.x / 0.75, e.bounds.y / 0.75, e.bounds.w / 0.75, e.bounds.h / 0.75};
}

// The text in extra lands inside the totals object and must start with a comma. Two tests depend
// on the exact string: the result starts with a brace, so inserting at index 1 adds a top-level
// key, and its first "true" is the totals' visible flag.
std::string doc(const char* type, const char* rows, const char* extra = "") {
  return std::string(R"({"chartType": ")") + type +
         R"(", "canvas": {"width": 800, "height": 500}, "seriesData": )" + rows +
         R"(, "annotations": {"totals": {"visible": true)" + extra + "}}}";
}

// A mixes signs (20 and -5), B is all zero and C is all negative (-3 and -5), so one data set
// covers a total above, a missing total and a total below.
constexpr const char* kRows = R"([["", "A", "B", "C"], ["S1", 20, 0, -3], ["S2", -5, 0, -5]])";

TEST(TotalsStacked, VerticalWithNegatives) {
  // Axis -10..30 over 300 px: a value v lies 7.5 (v + 10) px above the bottom.
  Laid l(doc("stackedBar", kRows), -10, 30);
  const details::Totals t = l.totals();
  // B sums to 0 on both sides: no total.
  ASSERT_EQ(t.direct.size(), 2u);
  EXPECT_TRUE(t.waiting.empty());
  const auto slots = l.slots();

  const Element& a = t.direct[0];
  EXPECT_EQ(a.id, "totalLabel-0");
  EXPECT_EQ(a.kind, ElementKind::Total);
  EXPECT_EQ(a.category, 0u);
  EXPECT_FALSE(a.series.has_value());
  EXPECT_FALSE(a.side.has_value());
  ASSERT_TRUE(a.text.has_value());
  EXPECT_EQ(a.text->content, "15");
  EXPECT_EQ(a.text->align, "center");
  // Above the positive stack (20), lifted by the ascent.
  EXPECT_NEAR(px(a).y, 350 - 225 - 3.5 - kAscent, 1e-9);
  EXPECT_NEAR(px(a).h, 14, 1e-9);  // 1.07 x S rounded
  EXPECT_NEAR(px(a).x + px(a).w / 2, slots[0].start + 0.5 * slots[0].width, 1e-9);

  // Below the negative stack (-8), not shifted by the ascent.
  const Element& c = t.direct[1];
  EXPECT_EQ(c.id, "totalLabel-2");
  EXPECT_EQ(c.text->content, "-8");
  // -8 lies 7.5 x 2 = 15 px above the bottom, at y 335, so the box starts at 338.5.
  EXPECT_NEAR(px(c).y, 350 - 15 + 3.5, 1e-9);

  // Each direct total is an obstacle: its box widened by 2 px a side.
  ASSERT_EQ(t.obstacles.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    const Px b = px(t.direct[k]);
    EXPECT_EQ(t.obstacles[k].kind, 1);
    // Only the sides are widened; top and bottom stay those of the text box.
    EXPECT_NEAR(t.obstacles[k].rect.left, b.x - 2, 1e-9);
    EXPECT_NEAR(t.obstacles[k].rect.right, b.x + b.w + 2, 1e-9);
    EXPECT_NEAR(t.obstacles[k].rect.top, b.y, 1e-9);
    EXPECT_NEAR(t.obstacles[k].rect.bottom, b.y + b.h, 1e-9);
  }
}

// A total with a manual placement moves from the direct list to the waiting one. It must not leave
// an obstacle at its home position, since it will not stay there.
TEST(TotalsStacked, DraggedTotalWaitsAndIsNoObstacle) {
  Laid l(doc("stackedBar", kRows,
             R"(, "overrides": {"0": {"manualPlacement": {"dxRatio": 0.1, "dyRatio": 0}}})"),
         -10, 30);
  const details::Totals t = l.totals();
  ASSERT_EQ(t.direct.size(), 1u);
  EXPECT_EQ(t.direct[0].id, "totalLabel-2");
  EXPECT_EQ(t.obstacles.size(), 1u);
  ASSERT_EQ(t.waiting.size(), 1u);
  EXPECT_TRUE(t.waiting.manual[0]);
  EXPECT_EQ(t.waiting.element(0).id, "totalLabel-0");
  const label_placement::Label& label = t.waiting.labels[0];
  EXPECT_EQ(label.slot, 0u);
  // The placement box is the home box widened to W + 4.
  const Px b = px(t.waiting.element(0));
  // The width gets the same 2 px a side as an obstacle, while the height stays as it is. The
  // anchor is the centre of the home box.
  EXPECT_NEAR(label.w, b.w + 4, 1e-9);
  EXPECT_NEAR(label.h, b.h, 1e-9);
  EXPECT_NEAR(label.anchor.x, b.x + b.w / 2, 1e-9);
  EXPECT_NEAR(label.anchor.y, b.y + b.h / 2, 1e-9);
}

TEST(TotalsStacked, HiddenAndNoRange) {
  // Totals switched off per category and as a whole.
  Laid some(doc("stackedBar", kRows, R"(, "overrides": {"2": {"visible": false}})"), -10, 30);
  EXPECT_EQ(some.totals().direct.size(), 1u);
  // Both calls build the same string, so the position found in one is valid in the other. The
  // first "true" is the totals' own switch.
  Laid none(doc("stackedBar", kRows).replace(doc("stackedBar", kRows).find("true"), 4, "false"),
            -10, 30);
  EXPECT_TRUE(none.totals().direct.empty());
  // With equal ends the axis has no length to scale by, so no total is made at all, neither direct
  // nor waiting.
  Laid flat(doc("stackedBar", kRows), 5, 5);
  const details::Totals t = flat.totals();
  EXPECT_TRUE(t.direct.empty());
  EXPECT_TRUE(t.waiting.empty());
}

// A size of 0 is kept and not replaced by a default or a minimum: height and ascent become 0, and
// the gap of 3.5 px alone separates the total from the stack, at y 121.5.
TEST(TotalsStacked, FontSizeIsNotRaised) {
  Laid l(doc("stackedBar", kRows, R"(, "fontSize": 0)"), -10, 30);
  const details::Totals t = l.totals();
  ASSERT_EQ(t.direct.size(), 2u);
  EXPECT_EQ(px(t.direct[0]).h, 0);
  EXPECT_NEAR(px(t.direct[0]).y, 350 - 225 - 3.5, 1e-9);
  EXPECT_EQ(t.direct[0].text->size_pt, 0);
}

TEST(TotalsStacked, RecordedBoxHeight) {
  Laid l(doc("stackedBar", kRows), -10, 30);
  // Recorded boxes are keyed by the text and ten times the font size in pixels. Only "15" has a
  // record, so "-8" keeps the estimated height of 14.
  l.laid.measured.label_boxes[{"15", text::round_key(kS * 10)}] = 20;
  const details::Totals t = l.totals();
  EXPECT_EQ(px(t.direct[0]).h, 20);
  EXPECT_EQ(px(t.direct[1]).h, 14);
}

// Signs play no part here: 20 and -5 give 25, -3 and -5 give 8, and C's total sits above the plot
// like A's although its values are negative. B still gets none.
TEST(TotalsPercent, AllTotalsJustAboveTheTop) {
  Laid l(doc("stackedBar100", kRows), 0, 100);
  const details::Totals t = l.totals();
  ASSERT_EQ(t.direct.size(), 2u);
  // B = floor(1.1 S + 0.5) = 15, H = 14: 50 - 3.5 - 15 + 0.5.
  for (const Element& e : t.direct) EXPECT_NEAR(px(e).y, 32, 1e-9) << e.id;
  // The text is the category's sum of absolute values.
  EXPECT_EQ(t.direct[0].text->content, "25");
  EXPECT_EQ(t.direct[1].text->content, "8");
}

TEST(TotalsStacked, Horizontal) {
  // Axis -10..30 over 400 px: v lies 10 (v + 10) px right of the plot's left.
  Laid l(doc("stackedBar", kRows, "").insert(1, R"("orientation": "horizontal", )"), -10, 30);
  const details::Totals t = l.totals();
  ASSERT_EQ(t.direct.size(), 2u);
  const auto slots = l.slots();
  const Px a = px(t.direct[0]);
  // 20 lies 10 x 30 = 300 px from the left, so the text starts at 403.5.
  EXPECT_NEAR(a.x, 100 + 300 + 3.5, 1e-9);
  EXPECT_NEAR(a.y + a.h / 2, slots[0].start + 0.5 * slots[0].width, 1e-9);
  EXPECT_EQ(t.direct[0].text->align, "left");
  const Px c = px(t.direct[1]);
  // Here the right edge is what counts: -8 lies at 120, and the box ends 3.5 px before it, at
  // 116.5. The alignment stays left; the box itself is moved.
  EXPECT_NEAR(c.x + c.w, 100 + 20 - 3.5, 1e-9);
  EXPECT_EQ(t.direct[1].text->align, "left");

  Laid percent(doc("stackedBar100", kRows, "").insert(1, R"("orientation": "horizontal", )"), 0,
               100);
  const details::Totals p = percent.totals();
  ASSERT_EQ(p.direct.size(), 2u);
  for (const Element& e : p.direct) EXPECT_NEAR(px(e).x, 100 + 400 + 3.5, 1e-9);
}

// Totals of stacked areas are not final: all of them go to the placement engine, though none was
// dragged. Until then no obstacle is reported for them.
TEST(TotalsStacked, StackedAreaWaitsInsideThePlot) {
  const char* rows = R"([["", "A", "B", "C"], ["S1", 20, 10, 3], ["S2", 5, 1, 5]])";
  Laid wide(doc("stackedArea", rows), 0, 40);
  const details::Totals t = wide.totals();
  EXPECT_TRUE(t.direct.empty());
  EXPECT_TRUE(t.obstacles.empty());
  ASSERT_EQ(t.waiting.size(), 3u);
  for (std::size_t k = 0; k < t.waiting.size(); ++k) {
    EXPECT_FALSE(t.waiting.manual[k]);
    const Px b = px(t.waiting.element(k));
    // The centre is held so that the box keeps 5 px from both sides of the plot. The small slack
    // only absorbs rounding from the conversion between points and pixels.
    EXPECT_GE(b.x + b.w / 2, 100 + b.w / 2 + 5 - 1e-9);
    EXPECT_LE(b.x + b.w / 2, 500 - b.w / 2 - 5 + 1e-9);
  }
  // A's total: 3.5 px and the ascent above its stack top at 25.
  EXPECT_EQ(t.waiting.element(0).text->content, "25");
  // 25 of 40 is 187.5 px of the plot's 300, so the stack top is at y 162.5 and the box starts at
  // about 146.94.
  EXPECT_NEAR(px(t.waiting.element(0)).y, 350 - 187.5 - 3.5 - kAscent, 1e-9);

  // Too narrow a plot for the box: the midpoint of the two limits, the plot centre.
  Laid narrow(doc("stackedArea", rows), 0, 40, {100, 50, 10, 300});
  const details::Totals narrow_totals = narrow.totals();
  for (std::size_t k = 0; k < narrow_totals.waiting.size(); ++k) {
    const Px b = px(narrow_totals.waiting.element(k));
    EXPECT_NEAR(b.x + b.w / 2, 105, 1e-9);
  }

  // 100% stacked area: 6 px and the ascent above the top.
  Laid percent(doc("stackedArea100", rows), 0, 100);
  const details::Totals percent_totals = percent.totals();
  for (std::size_t k = 0; k < percent_totals.waiting.size(); ++k) {
    EXPECT_NEAR(px(percent_totals.waiting.element(k)).y, 50 - 6 - kAscent, 1e-9);
  }
}

TEST(TotalsWaterfall, Vertical) {
  // Columns: 10 (start), -4, then a total column of the running total 6.
  const std::string json = R"({"chartType": "waterfall", "canvas": {"width": 800, "height": 500},
      "seriesData": [["", "A", "B", "C"], ["S1", 10, -4, 0]],
      "waterfall": {"columns": [{}, {}, {"isTotal": true}]},
      "annotations": {"totals": {"visible": true}}})";
  Laid l(json, 0, 20, {100, 50, 300, 300});
  const details::Totals t = l.totals();
  ASSERT_EQ(t.direct.size(), 3u);
  EXPECT_EQ(t.obstacles.size(), 3u);
  // Pitch 300 / 3 = 100; the columns start at 115 + 100 k and are 70 wide.
  const double centres[] = {150, 250, 350};
  // The last column's cell is 0, but being a total column it shows the running total 10 - 4 = 6.
  const char* texts[] = {"10", "-4", "6"};
  // The value v lies 15 v px above the plot bottom at 350.
  const double ys[] = {350 - 150 - 5 - kAscent, 350 - 90 + 5 - 0.181 * kS, 350 - 90 - 5 - kAscent};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const Element& e = t.direct[k];
    EXPECT_EQ(e.id, "totalLabel-" + std::to_string(k));
    EXPECT_EQ(e.text->content, texts[k]);
    EXPECT_EQ(e.text->align, "center");
    EXPECT_NEAR(px(e).x + px(e).w / 2, centres[k], 1e-9);
    EXPECT_NEAR(px(e).y, ys[k], 1e-9);
  }
}

// The horizontal waterfall uses the 3.5 px gap. Dragging the last column takes it out of the
// direct list, and the other two keep their places.
TEST(TotalsWaterfall, HorizontalAndDragged) {
  const std::string json = R"({"chartType": "waterfall", "orientation": "horizontal",
      "canvas": {"width": 800, "height": 500},
      "seriesData": [["", "A", "B", "C"], ["S1", 10, -4, 0]],
      "waterfall": {"columns": [{}, {}, {"isTotal": true}]},
      "annotations": {"totals": {"visible": true, "fontFamily": "Inter",
        "overrides": {"2": {"manualPlacement": {"dxRatio": 0, "dyRatio": 0.1}}}}}})";
  // The value v lies 20 v px right of the plot's left at 100.
  Laid l(json, 0, 20);
  const details::Totals t = l.totals();
  ASSERT_EQ(t.direct.size(), 2u);
  ASSERT_EQ(t.waiting.size(), 1u);
  EXPECT_TRUE(t.waiting.manual[0]);
  EXPECT_EQ(t.waiting.element(0).id, "totalLabel-2");
  const Px a = px(t.direct[0]);
  EXPECT_NEAR(a.x, 100 + 200 + 3.5, 1e-9);
  EXPECT_EQ(t.direct[0].text->align, "left");
  EXPECT_EQ(t.direct[0].text->font_family, "Inter");
  // Pitch 100 along y from 50: column centres at 100, 200, 300.
  EXPECT_NEAR(a.y + a.h / 2, 100, 1e-9);
  const Px b = px(t.direct[1]);
  // The falling column ends at 6, which is 120 px from the left, so the text ends at 216.5. Unlike
  // a negative stack's total it is right-aligned.
  EXPECT_NEAR(b.x + b.w, 100 + 120 - 3.5, 1e-9);
  EXPECT_EQ(t.direct[1].text->align, "right");
}

// A printf format with two gaps: the first takes top-level keys ending in a comma, the second
// takes keys of the totals object starting with one. A literal percent sign would have to be
// doubled.
constexpr const char* kClustered =
    R"({"chartType": "clusteredBar", %s"canvas": {"width": 800, "height": 500},
        "seriesData": [["", "A"], ["S1", 10], ["S2", -5]],
        "annotations": {"totals": {"visible": true%s}}})";

// The filled text must fit into 1023 characters, as snprintf cuts off whatever goes beyond the
// buffer.
std::string clustered(const char* head, const char* extra) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, kClustered, head, extra);
  return buf;
}

// Clustered charts have one total per bar, identified by category and series. They wait for
// placement together with the rectangle of their bar, which the test takes from bar::segments for
// the same plot and scale.
TEST(TotalsClustered, VerticalBarsWaitWithTheirBars) {
  Laid l(clustered("", ""), -10, 20);
  // Recorded under the renderer's name and the label's text, so it applies to the "-5" total and
  // leaves "10" on the computed offset.
  l.laid.measured.label_offsets[{"ClusteredBarRenderer", "-5"}] = 2;
  const details::Totals t = l.totals();
  EXPECT_TRUE(t.direct.empty());
  ASSERT_EQ(t.waiting.size(), 2u);
  const plv_pptx_scene::Rect& p = l.laid.solved.plot;
  const bar::SegmentMap segs =
      bar::segments(l.laid.chart, l.laid.values, plv_pptx_scene::Rect{p.x, p.y, p.w, p.h});
  const plv_pptx_scene::Rect up = segs.at({0, 0});
  const plv_pptx_scene::Rect down = segs.at({0, 1});

  const Element a = t.waiting.element(0);
  const label_placement::Label& a_label = t.waiting.labels[0];
  EXPECT_EQ(a.id, "totalLabel-0-0");
  EXPECT_EQ(a.series, 0u);
  EXPECT_FALSE(t.waiting.manual[0]);
  ASSERT_TRUE(a_label.mark.has_value());
  EXPECT_EQ(*a_label.mark, (plv_pptx_scene::Edges{up.x, up.y, up.x + up.w, up.y + up.h}));
  EXPECT_NEAR(a_label.anchor.x, up.x + 0.5 * up.w, 1e-9);
  EXPECT_NEAR(a_label.anchor.y, up.y - 3.5, 1e-9);
  // The offset leads from the anchor to the centre of the box. The box top is one ascent above the
  // anchor and the centre 7 px further down, so 7 - 12.06 gives about -5.06.
  EXPECT_NEAR(a_label.box_offset.y, 14.0 / 2 - kAscent, 1e-9);
  EXPECT_NEAR(a_label.w, px(a).w + 4, 1e-9);
  EXPECT_EQ(a.text->align, "center");

  // A negative bar hangs its total below; the recorded offset wins over 0.
  const label_placement::Label& b_label = t.waiting.labels[1];
  EXPECT_EQ(t.waiting.element(1).id, "totalLabel-0-1");
  EXPECT_NEAR(b_label.anchor.y, down.y + down.h + 3.5, 1e-9);
  // Half the height plus the recorded 2 px gives 9. Without a record the box would start right at
  // the anchor, with an offset of 7.
  EXPECT_NEAR(b_label.box_offset.y, 7 + 2, 1e-9);
}

// A long chart repeats its values: each total still shows its own value's
// text at that text's width, and a live measurer is asked for every total
// (the plan's text log keeps one line a call).
TEST(TotalsClustered, RepeatedValuesKeepTheirOwnTextAndWidth) {
  constexpr const char* kRepeated =
      R"([["", "A", "B", "C"], ["S1", 10, 10, 7], ["S2", 7, 100, 10]])";
  // By category, then series.
  const std::vector<std::string> want = {"10", "7", "10", "100", "7", "10"};
  for (const bool live : {false, true}) {
    SCOPED_TRACE(live ? "live measurer" : "width tables");
    Laid l(doc("clusteredBar", kRepeated), 0, 120);
    testing::FakeMeasurer fake;
    fake.per_char = 0.6;
    // A null measurer makes the widths come from the tables; the second pass hands in the fake one
    // instead.
    const bar::Inputs in(l.laid.chart, l.laid.measured, l.laid.spacing, 0, 0, nullptr,
                         live ? &fake : nullptr);
    const details::Totals t = details::totals(l.laid, in);
    ASSERT_EQ(t.waiting.size(), want.size());
    if (live) {
      // Six totals but only three different texts: the count would drop if repeated texts were
      // answered from a cache.
      EXPECT_EQ(fake.measured_fonts.size(), want.size());
    }
    for (std::size_t k = 0; k < want.size(); ++k) {
      const Element e = t.waiting.element(k);
      EXPECT_EQ(e.text->content, want[k]) << k;
      // The expected width comes from the same source as the one under test. A width taken over
      // from a neighbour would show, because "100" is longer than "10".
      const double width =
          bar::text_width_by_source(nullptr, live ? &fake : nullptr, want[k], "Arial", kS);
      EXPECT_NEAR(t.waiting.labels[k].w, width + 4, 1e-9) << k;
      EXPECT_NEAR(px(e).w, width, 1e-9) << k;
    }
  }
}

TEST(TotalsClustered, PerBarSwitchAndHorizontal) {
  // The override's outer key is the category and the inner one the series, so this hides the bar
  // of S2 and leaves that of S1.
  Laid off(clustered("", R"(, "overrides": {"0": {"1": {"visible": false}}})"), -10, 20);
  const details::Totals t = off.totals();
  ASSERT_EQ(t.waiting.size(), 1u);
  EXPECT_EQ(t.waiting.element(0).id, "totalLabel-0-0");

  Laid h(clustered(R"("orientation": "horizontal", )", ""), -10, 20);
  const details::Totals th = h.totals();
  ASSERT_EQ(th.waiting.size(), 2u);
  const plv_pptx_scene::Rect& p = h.laid.solved.plot;
  const bar::SegmentMap segs =
      bar::segments(h.laid.chart, h.laid.values, plv_pptx_scene::Rect{p.x, p.y, p.w, p.h});
  const plv_pptx_scene::Rect up = segs.at({0, 0});
  const plv_pptx_scene::Rect down = segs.at({0, 1});
  const Px a = px(th.waiting.element(0));
  // In a horizontal chart the positive bar's total starts 3.5 px right of its end and is centred
  // on the bar's thickness.
  EXPECT_NEAR(a.x, up.x + up.w + 3.5, 1e-9);
  EXPECT_NEAR(a.y + a.h / 2, up.y + up.h / 2, 1e-9);
  EXPECT_EQ(th.waiting.element(0).text->align, "left");
  const Px b = px(th.waiting.element(1));
  // The negative bar grows to the left, so its end is the rectangle's x, and the text ends 3.5 px
  // before it, right-aligned.
  EXPECT_NEAR(b.x + b.w, down.x - 3.5, 1e-9);
  EXPECT_EQ(th.waiting.element(1).text->align, "right");
}

// The totals' own text keys style every total; an override's keys restyle
// only its own bar's, whether or not other bars are overridden too.
TEST(TotalsClustered, TextStyleIsTheTotalsUnlessTheBarOverridesIt) {
  struct Case {
    const char* extra;
    bool italic_00, italic_01;
  };
  // The base style is the same in all four cases and the overrides vary: missing, empty, for the
  // second bar, and for the first bar. The last case also has an entry for category 1, which the
  // data does not have; it must not affect the two bars that exist.
  const Case cases[] = {
      {R"(, "fontWeight": "bold", "fontColor": "#112233")", false, false},
      {R"(, "fontWeight": "bold", "fontColor": "#112233", "overrides": {})", false, false},
      {R"(, "fontWeight": "bold", "fontColor": "#112233",
          "overrides": {"0": {"1": {"fontStyle": "italic"}}})",
       false, true},
      {R"(, "fontWeight": "bold", "fontColor": "#112233",
          "overrides": {"0": {"0": {"fontStyle": "italic"}}, "1": {"visible": true}})",
       true, false},
  };
  for (const Case& c : cases) {
    Laid l(clustered("", c.extra), -10, 20);
    const details::Totals t = l.totals();
    ASSERT_EQ(t.waiting.size(), 2u) << c.extra;
    const std::string texts[] = {"10", "-5"};
    const bool italic[] = {c.italic_00, c.italic_01};
    for (std::size_t k = 0; k < 2; ++k) {
      const Element e = t.waiting.element(k);
      const auto& text = e.text;
      ASSERT_TRUE(text.has_value());
      EXPECT_EQ(text->content, texts[k]) << c.extra;
      EXPECT_EQ(text->align, "center");
      // Weight and colour hold for the overridden bar as well: its override sets only the italic
      // and is laid over the totals' style, not put in its place.
      EXPECT_EQ(text->bold, true) << c.extra;
      EXPECT_EQ(text->italic, italic[k]) << c.extra << " bar " << k;
      EXPECT_EQ(text->color, "#112233") << c.extra;
      EXPECT_EQ(text->font_family, "Arial");
    }
  }
}

}  // namespace totals_labels_test
}  // namespace plv_pptx_engine
