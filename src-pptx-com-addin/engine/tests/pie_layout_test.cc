/*
 * Checks how a pie document becomes slices, how the pie is sized and placed, and where value
 * labels go. Rows are first filtered and turned into slices with angles and percentages; place
 * then fits the circle into the area left by the frame's paddings. inside_value decides for a
 * given geometry whether a value fits its slice, and layout feeds the values that don't fit back
 * into a second placement. Tests call these stages one at a time with Fixture inputs, or with a
 * fixed geometry when the radius must not vary.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pie_fixture.h"
#include "plv_pptx_engine/pie/layout.h"
#include "plv_pptx_engine/pie/texts.h"

namespace pie = plv_pptx_engine::pie;
using pie_test::Fixture;
using pie_test::pie_doc;
using plv_json::Value;

namespace {
constexpr double kPi = 3.141592653589793;
}

// Two filters apply in turn: rows drops the blank last row and keeps four, then slices drops the
// zero and the negative value. The text "4" is read as a number.
TEST(PieLayoutSlices, DropsBlankAndNonPositiveRows) {
  const Value d = pie_doc(R"([["A", 3], ["B", 0], ["C", -2], ["D", "4"], [null, ""]])");
  const auto s = pie::slices(d);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].name, "A");
  EXPECT_EQ(s[0].index, 0u);
  EXPECT_EQ(s[0].value, 3);
  EXPECT_EQ(s[1].name, "D");
  EXPECT_EQ(s[1].index, 3u);  // its series, past the rows that draw no slice
  EXPECT_EQ(s[1].value, 4);
  EXPECT_EQ(s[0].start, 0);
  // The kept values add up to 7, so A covers 3/7 of the full 2 pi. D starts exactly where A ends,
  // which leaves no gap between them.
  EXPECT_DOUBLE_EQ(s[0].end, 6 * kPi / 7);
  EXPECT_EQ(s[1].start, s[0].end);
  EXPECT_DOUBLE_EQ(s[1].end, 2 * kPi);
  EXPECT_EQ(s[0].percent, 3.0 / 7 * 100);
  EXPECT_EQ(pie::rows(d).size(), 4u);
}

TEST(PieLayoutSlices, HiddenRowsKeepTheirVisibilityKey) {
  // Only the false entry hides a row; the 7 under key "2" isn't a boolean, so C stays visible.
  const Value d = pie_doc(R"([["A", 1], ["B", 2], ["C", 3]])",
                          R"({"seriesVisibility": {"overrides": {"1": false, "2": 7}}})");
  const auto s = pie::slices(d);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1].name, "C");
  EXPECT_EQ(s[1].index, 2u);  // its series, past the hidden one
}

// The grid's header row names the value column; a chart of years made a
// pie heads it with a number, which is no slice, and the visibility keys
// count the data rows from the first.
TEST(PieLayoutSlices, TheHeaderRowIsNoSlice) {
  // Written out in full because pie_doc would put its own header row above this one.
  Value d = plv_json::must_parse(
      R"({"chartType": "pie", "seriesData": [["", "2024"], ["Sales", 120], ["R&D", 85]]})");
  auto s = pie::slices(d);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].name, "Sales");
  EXPECT_DOUBLE_EQ(s[0].percent, 120.0 / 205 * 100);
  // Key "0" means Sales, the first data row, and not the header. R&D keeps index 1 after Sales is
  // hidden.
  d["seriesVisibility"] = plv_json::must_parse(R"({"overrides": {"0": false}})");
  s = pie::slices(d);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].name, "R&D");
  EXPECT_EQ(s[0].index, 1u);
}

TEST(PieLayoutSlices, BlankRowRule) {
  // A row is blank if neither cell holds anything truthy, as with [0, null] and [false, ""]; a
  // bare string and an empty array are dropped as well. That leaves [0, 5], [true, null] and [2.5,
  // 1], the three rows counted below.
  const Value d = pie_doc(R"([[0, null], [0, 5], [false, ""], "x", [], [true, null], [2.5, 1]])");
  const auto s = pie::slices(d);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].name, "0");    // a number cell keeps its JSON text
  EXPECT_EQ(s[1].name, "2.5");  // true with a null value is kept but has no value
  EXPECT_EQ(pie::rows(d).size(), 3u);
  // An object in place of the grid yields no slices and no error.
  EXPECT_TRUE(pie::slices(plv_json::must_parse(R"({"seriesData": {}})")).empty());
}

TEST(PieLayoutSlices, NumericValueIsUnaryPlus) {
  struct Case {
    const char* json;
    double want;
  };
  const Case cases[] = {{"true", 1},      {"false", 0},   {"null", 0},        {"2.5", 2.5},
                        {"\" 4 \"", 4},   {"\"\"", 0},    {"\"1e3\"", 1000},  {"\"-Inf\"", -INFINITY},
                        {"\"12px\"", NAN}, {"[1]", NAN},   {"{}", NAN},        {"\"abc\"", NAN}};
  for (const Case& c : cases) {
    const Value v = plv_json::must_parse(c.json);
    const double got = pie::numeric_value(&v);
    // NaN compares unequal to itself, so an equality check could not pass for these cases.
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(got)) << c.json;
    } else {
      EXPECT_EQ(got, c.want) << c.json;
    }
  }
  // A null pointer, meaning no cell, counts as 0 just like a JSON null.
  EXPECT_EQ(pie::numeric_value(nullptr), 0);
}

TEST(PieLayoutPlace, RadiusCentreAndHole) {
  struct Case {
    const char* extra;
    double radius;
    double inner;
  };
  // Drawable area 600-20-30 = 550 wide, 400-10-40 = 350 high.
  const Case cases[] = {
      {R"({})", 350 * 0.5 * 0.9, 0},
      {R"({"pie": {"scaleFactor": 0}})", 350 * 0.5 * 0.9, 0},
      {R"({"pie": {"scaleFactor": "1"}})", 350 * 0.5 * 0.9, 0},
      {R"({"pie": {"scaleFactor": 0.5}})", 350 * 0.5 * 0.5, 0},
      {R"({"pie": {"innerRadiusRatio": 0.5}})", 350 * 0.5 * 0.9, 350 * 0.5 * 0.9 * 0.5},
  };
  for (const Case& c : cases) {
    Fixture f(pie_doc(R"([["A", 1], ["B", 2]])", c.extra), 20, 30, 10, 40);
    const auto area = pie::drawable(f.chart, f.frame);
    EXPECT_EQ(area, (pie::Area{20, 10, 550, 350}));
    // The empty last argument says that no values were moved outside, so no room is set aside for
    // labels. The centre is that of the drawable area, (295, 185), not that of the canvas.
    const auto g = pie::place(f.inputs, f.frame, pie::slices(f.chart.document), {});
    EXPECT_EQ(g.radius, c.radius) << c.extra;
    EXPECT_EQ(g.inner, c.inner) << c.extra;
    EXPECT_EQ(g.cx, 20 + 550 * 0.5);
    EXPECT_EQ(g.cy, 10 + 350 * 0.5);
  }
}

TEST(PieLayoutPlace, RightLabelsShiftThePieLeft) {
  // One large slice on the left and a thin one whose label stands right.
  Fixture f(pie_doc(R"([["Right", 1], ["Left", 10]])",
                    R"({"seriesLabels": {"visible": true, "overrides": {"1": {"visible": false}}}})"));
  const auto s = pie::slices(f.chart.document);
  const auto fonts = pie::fonts(f.chart.document);
  const auto [absolute, percentage] = pie::numbers(f.chart.document, s[0].value, s[0].percent);
  const auto parts = *pie::outside_parts(f.chart.document, s[0], {}, absolute, percentage);
  // Unlimited room gives the label's full width, before any shortening.
  const double w = pie::truncate_parts(f.inputs, parts, fonts,
                                       std::numeric_limits<double>::infinity()).width;
  // The label reserves its width, capped at a fifth of the canvas (120), plus 30. Half of that
  // less 5% of the canvas is the shift: a width of 40 reserves 70 and moves the pie 35 - 30 = 5 px
  // left.
  const double p = std::min(w, 600 * 0.2) + 30;
  const double shift = std::max(p * 0.5 - 600 * 0.05, 0.0);
  const auto g = pie::place(f.inputs, f.frame, s, {});
  // Guards the test itself: with no shift, the centre check below would pass for a pie that never
  // moved.
  EXPECT_GT(shift, 0);
  // The shift is limited so that the circle stays within the canvas on both sides.
  EXPECT_EQ(g.cx, std::min(std::max(300 - shift, g.radius), 600 - g.radius));
  // Labels may cost the pie at most a quarter of its full radius, so it stays between 135 and 180.
  EXPECT_GE(g.radius, 400 * 0.5 * 0.9 * 0.75);
  EXPECT_LE(g.radius, 400 * 0.5 * 0.9);
}

TEST(PieLayoutInside, FullCircleLabelStandsBelowTheCentre) {
  Fixture f(pie_doc(R"([["Only", 5]])", R"({"annotations": {"dataLabels": {"visible": true}}})"));
  const auto s = pie::slices(f.chart.document);
  ASSERT_EQ(s.size(), 1u);
  const pie::PieGeometry g{300, 200, 100, 0};
  const auto v = pie::inside_value(f.inputs, s[0], g);
  const auto* box = std::get_if<pie::InsideBox>(&v);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text, "5");
  EXPECT_NEAR(box->x + box->width * 0.5, 0, 1e-9);
  // The middle of a full turn is pi, straight down. The box is centred 80 px below the centre,
  // measured from the centre and not from the canvas.
  EXPECT_NEAR(box->y + box->height * 0.5, 80, 1e-9);
}

TEST(PieLayoutInside, ThinSliceMovesOutAndTheLayoutMakesRoom) {
  const Value d = pie_doc(R"([["Big", 1000], ["Tiny", 1]])",
                          R"({"annotations": {"dataLabels": {"visible": true}}})");
  Fixture f(d);
  const auto s = pie::slices(d);
  // Fixed by hand so that the fit depends on the angles alone. The tiny slice spans 2 pi / 1001,
  // an arc of about 0.63 px at radius 100.
  const pie::PieGeometry g{300, 200, 100, 0};
  EXPECT_TRUE(std::holds_alternative<pie::InsideBox>(pie::inside_value(f.inputs, s[0], g)));
  const auto tiny = pie::inside_value(f.inputs, s[1], g);
  ASSERT_TRUE(std::holds_alternative<pie::InsideOutside>(tiny));
  EXPECT_EQ(std::get<pie::InsideOutside>(tiny).text, "1");
  const auto laid = pie::layout(f.inputs, f.frame);
  // The moved value is keyed by the slice's index, 1, and carries its finished text.
  EXPECT_EQ(laid.outside, (pie::OutsideTexts{{1, "1"}}));
  EXPECT_LT(laid.geometry.radius, 400 * 0.5 * 0.9);  // the second pass shrank the pie

  // Hidden data labels give no value at all.
  Fixture hidden(pie_doc(R"([["A", 1]])"));
  EXPECT_TRUE(std::holds_alternative<pie::NoValue>(
      pie::inside_value(hidden.inputs, pie::slices(hidden.chart.document)[0], g)));
}

TEST(PieLayoutOffsets, ManualOffsetTable) {
  // Ratios are multiplied by the given width and height: 0.5 * 200 = 100 and -0.25 * 100 = -25.
  // One ratio is enough to make the pixel fields ignored, with the other axis at 0. Pixel offsets
  // count only as a pair, so a lone dx gives no offset.
  const Value d = plv_json::must_parse(R"({"pie": {"labels": {"overrides": {
    "0": {"dxRatio": 0.5, "dyRatio": -0.25}, "1": {"dxRatio": 0.1, "dx": 5, "dy": 5},
    "2": {"dx": 5, "dy": -3}, "3": {"dx": 5}, "4": {"dyRatio": 2}}}}})");
  EXPECT_EQ(pie::manual_offset(d, 0, 200, 100), (std::pair{100.0, -25.0}));
  EXPECT_EQ(pie::manual_offset(d, 1, 200, 100), (std::pair{20.0, 0.0}));
  EXPECT_EQ(pie::manual_offset(d, 2, 200, 100), (std::pair{5.0, -3.0}));
  EXPECT_EQ(pie::manual_offset(d, 3, 200, 100), std::nullopt);
  EXPECT_EQ(pie::manual_offset(d, 4, 0, 0), (std::pair{0.0, 2.0}));  // at least 1 px
  EXPECT_EQ(pie::manual_offset(d, 5, 200, 100), std::nullopt);
}

TEST(PieLayoutOffsets, OutsideValuesKeepsLabelledSlices) {
  const Value d = pie_doc(R"([["A", 1], ["B", 2], ["C", 3]])",
                          R"({"annotations": {"dataLabels": {"visible": [true, false, true]}}})");
  // The ids come unsorted and mixed with a slice id; the result is in ascending order. Index 1 is
  // left out because its label is switched off in the document, even though its id is listed.
  EXPECT_EQ(pie::outside_values(d, {"dataLabel-0-2", "dataLabel-0-1", "slice-0", "dataLabel-0-0"}),
            (std::vector<std::uint32_t>{0, 2}));
}
