/*
 * Checks how a value axis becomes ticks, pixel positions and number formats, and which sides of
 * the chart show them. Each test builds a DetFixture from a JSON fragment and hands its laid
 * member to the functions under test. The expected numbers rest on the fixture's primary scale, 0
 * to 10 at interval 2.5, and on the secondary scale of -5 to 15 that the documents from combo()
 * bring in. Some tests change f.laid after it is built, and the change has to come before the call
 * that reads it.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "det_fixture.h"
#include "plv_pptx_engine/details/value_sides.h"

namespace plv_pptx_engine::details {
namespace det_value_sides_test {

using plv_json::Value;
using plv_pptx_scene::Side;
using testing::DetFixture;

// Drops the pixel half of each tick, so that a test can compare tick values alone.
std::vector<double> values_of(const std::vector<Tick>& ticks) {
  std::vector<double> out;
  for (const Tick& t : ticks) out.push_back(t.first);
  return out;
}

// Both ends count when the interval meets them: 0 to 10 at 2.5 gives 10 / 2.5 + 1 = 5. At interval
// 3 the ticks are 0, 3, 6 and 9, hence 4. An interval of zero or below, a reversed range and an
// empty range (5 to 5) all give no ticks, not one. 0 to 1 at 0.1 must reach 11 although 0.1 has no
// exact binary form.
TEST(DetValueSides, TickCount) {
  struct Case {
    double min, max, interval;
    std::size_t count;
  } cases[] = {
      {0, 10, 2.5, 5}, {0, 10, 3, 4}, {-5, 15, 5, 5}, {0, 1, 0.1, 11},   {0, 10, 0, 0},
      {0, 10, -1, 0},  {10, 0, 1, 0}, {5, 5, 1, 0},   {0, 1, 1e-300, 0},  // far more ticks than any
                                                                          // axis draws: none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tick_count(c.min, c.max, c.interval), c.count)
        << c.min << " " << c.max << " " << c.interval;
  }
}

TEST(DetValueSides, TicksAndPositions) {
  DetFixture f("{}");
  // The plot spans y 50 to 450, so 10 units share 400 pixels and a value sits at 450 - 40 * value:
  // 2.5 gives 350. Larger values lie higher, which means smaller y.
  const std::vector<Tick> vertical = value_ticks(f.laid);
  EXPECT_EQ(vertical, (std::vector<Tick>{{0, 450}, {2.5, 350}, {5, 250}, {7.5, 150}, {10, 50}}));

  DetFixture h(R"({"orientation": "horizontal"})");
  // Horizontally the same values run left to right over 600 pixels, at 100 + 60 * value: 2.5 gives
  // 250.
  EXPECT_EQ(value_ticks(h.laid),
            (std::vector<Tick>{{0, 100}, {2.5, 250}, {5, 400}, {7.5, 550}, {10, 700}}));
  // Positions are not clamped to the plot.
  EXPECT_EQ(value_px(h.laid, -5), -200);
  // 450 - 40 * 20 = -350, just as 100 + 60 * -5 = -200 above. Callers get positions outside the
  // plot for values off the scale.
  EXPECT_EQ(value_px(f.laid, 20), -350);
}

// A tick goes when it lies within a break, ends included, with a small tolerance at both ends. The
// offsets 1e-10 and 1e-8 stand on either side of that tolerance: the first still counts as
// touching the tick, the second does not.
TEST(DetValueSides, TicksInOrOnABreakAreLeftOut) {
  struct Case {
    double start, end;
    std::vector<double> kept;
  } cases[] = {
      {2, 6, {0, 7.5, 10}},                     // 2.5 and 5 inside; 7.5 stays
      {2, 7.5 - 1e-10, {0, 10}},                // 7.5 on the end, within 1e-9
      {7.5 + 1e-10, 9, {0, 2.5, 5, 10}},        // 7.5 on the start
      {2.5 + 1e-8, 4.9, {0, 2.5, 5, 7.5, 10}},  // near but not on the edges
  };
  for (const Case& c : cases) {
    DetFixture f("{}");
    // The break is written into the finished layout, so this covers the filtering inside
    // value_ticks. Only tick values are compared; the positions of the kept ticks are not covered
    // here.
    f.laid.values.breaks = {{c.start, c.end, 20}};
    EXPECT_EQ(values_of(value_ticks(f.laid)), c.kept) << c.start << " " << c.end;
  }
}

// One "axes" object as JSON text and the sides expected for it, in the order value_sides returns
// them: left before right.
struct SideCase {
  const char* axes;
  std::vector<Side> sides;
};

// The left side carries the primary values unless its id is "domain"; the right side does so only
// with the id "primaryRange". An id that is not recognised, such as "unused", adds no side.
TEST(DetValueSides, WhichSidesCarryPrimaryValues) {
  const SideCase cases[] = {
      {"{}", {Side::Left}},
      {R"({"left": {"id": "domain"}})", {}},
      {R"({"right": {"id": "unused"}})", {Side::Left}},
      {R"({"right": {"id": "primaryRange"}})", {Side::Left, Side::Right}},
      {R"({"left": {"id": "domain"}, "right": {"id": "primaryRange"}})", {Side::Right}},
      // No series on a secondary axis: the left side stays primary, the
      // right one has no secondary scale to show.
      {R"({"left": {"id": "secondaryRange"}, "right": {"id": "secondaryRange"}})", {Side::Left}},
  };
  for (const SideCase& c : cases) {
    DetFixture f(std::string(R"({"axes": )") + c.axes + "}");
    const std::vector<ValueSide> sides = value_sides(f.laid);
    std::vector<Side> got;
    for (const ValueSide& s : sides) {
      got.push_back(s.side);
      // Both sides show the one primary scale, so the ticks must be the same whichever side is
      // listed. When no side is expected the loop does not run, and the comparison of got below
      // settles the case.
      EXPECT_EQ(values_of(s.ticks), (std::vector<double>{0, 2.5, 5, 7.5, 10})) << c.axes;
    }
    EXPECT_EQ(got, c.sides) << c.axes;
  }
}

// The document asks for 0 decimals, but the interval 2.5 needs one, or 2.5 and 7.5 could not be
// told from whole numbers. value_sides therefore raises decimalPlaces to 1 and leaves the rest of
// the format, here the postfix, as given.
TEST(DetValueSides, PrimaryFormatWidensToTheInterval) {
  DetFixture f(R"({"axes": {"left": {"labels": {"numberFormat":
      {"mode": "custom", "customFormat": {"decimalPlaces": 0, "postfix": "k"}}}}}})");
  const std::vector<ValueSide> sides = value_sides(f.laid);
  // ASSERT rather than EXPECT, because the next lines index sides[0].
  ASSERT_EQ(sides.size(), 1u);
  EXPECT_EQ(sides[0].format["customFormat"]["decimalPlaces"], 1);
  EXPECT_EQ(sides[0].format["customFormat"]["postfix"], "k");
  // Without a format the side's format is null: plain numbers.
  EXPECT_TRUE(value_sides(DetFixture("{}").laid)[0].format.is_null());
}

// Series 1 is a line on the secondary axis, from -5 to 12; at interval 5 the
// secondary scale runs from -5 to 15.
std::string combo(const std::string& axes, const std::string& extra = "") {
  // axes is a complete JSON object. extra goes in right before the closing brace, so it has to
  // start with its own comma, as in , "orientation": "horizontal". The tests still expect a
  // primary scale of 0 to 10, though the bars only reach 2.
  return R"({"chartType": "combo", "canvas": {"width": 400, "height": 400}, "combo": {"seriesTypes": {"0": "bar", "1": "line"}},
      "seriesData": [["", "A", "B"], ["bar", 1, 2], ["line", -5, 12]], "axes": )" +
         axes + extra + "}";
}

TEST(DetValueSides, SecondarySides) {
  const std::string format =
      R"("labels": {"customTickInterval": 5, "numberFormat": {"mode": "custom",
         "customFormat": {"decimalPlaces": 0, "postfix": "%"}}})";
  {
    DetFixture f(
        combo(R"({"right": {"id": "secondaryRange", "boundSeries": [1], )" + format + "}}"));
    const std::vector<ValueSide> sides = value_sides(f.laid);
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(sides[0].side, Side::Left);
    EXPECT_EQ(values_of(sides[0].ticks), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
    EXPECT_EQ(sides[1].side, Side::Right);
    // The secondary scale covers 20 units over the same 400 pixels, so a value sits at 450 - 20 *
    // (value + 5): 0 gives 350.
    EXPECT_EQ(sides[1].ticks,
              (std::vector<Tick>{{-5, 450}, {0, 350}, {5, 250}, {10, 150}, {15, 50}}));
    EXPECT_EQ(sides[1].format["customFormat"]["postfix"], "%");
    // Breaks of the primary scale do not filter the secondary ticks.
    f.laid.values.breaks = {{1, 11, 10}};
    // A break from 1 to 11 would take 5 and 10 out if it were applied here. The sides are computed
    // again, since the earlier vector was made before the break was set.
    EXPECT_EQ(value_sides(f.laid)[1].ticks.size(), 5u);
  }
  {
    // The roles are swapped: the left side is secondary and the right one primary. The result
    // still lists left first, so the order follows the side and not the scale.
    DetFixture f(combo(R"({"left": {"id": "secondaryRange", "boundSeries": [1], )" + format +
                       R"(}, "right": {"id": "primaryRange"}})"));
    const std::vector<ValueSide> sides = value_sides(f.laid);
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_EQ(sides[0].side, Side::Left);
    EXPECT_EQ(values_of(sides[0].ticks), (std::vector<double>{-5, 0, 5, 10, 15}));
    EXPECT_EQ(sides[1].side, Side::Right);
    EXPECT_EQ(values_of(sides[1].ticks), (std::vector<double>{0, 2.5, 5, 7.5, 10}));
  }
}

// The top side needs a horizontal chart, "visible" as the literal true, and "enabled" either
// missing or not false. "enabled": true does not stand in for a missing "visible", and the string
// "true" does not count.
TEST(DetValueSides, TopValueSideOfHorizontalCharts) {
  struct Case {
    const char* top;
    const char* orientation;
    bool shown;
  } cases[] = {
      {R"("visible": true)", "horizontal", true},
      {R"("visible": true, "enabled": true)", "horizontal", true},
      {R"("enabled": true)", "horizontal", false},  // visible missing
      {R"("visible": "true")", "horizontal", false},
      {R"("visible": true, "enabled": false)", "horizontal", false},
      {R"("visible": true)", "vertical", false},
  };
  for (const Case& c : cases) {
    // c.top lands inside the "top" object as its last members; the two braces after it close "top"
    // and "axes".
    DetFixture f(combo(std::string(R"({"top": {"id": "secondaryRange", "boundSeries": [1], )") +
                           R"("labels": {"customTickInterval": 5}, )" + c.top + "}}",
                       std::string(R"(, "orientation": ")") + c.orientation + "\""));
    // Set directly on the loaded chart, so the expected ticks do not depend on how the interval of
    // a top axis is read from the document.
    f.laid.chart.secondary_interval = 5;
    const std::optional<ValueSide> top = top_value_side(f.laid);
    ASSERT_EQ(top.has_value(), c.shown) << c.top << " " << c.orientation;
    // The assertion above has already matched the result to c.shown, so an empty one is expected
    // here and has no ticks to check.
    if (!top) continue;
    EXPECT_EQ(top->side, Side::Top);
    // 20 units over 600 pixels: 100 + 30 * (value + 5), so 0 gives 250.
    EXPECT_EQ(top->ticks, (std::vector<Tick>{{-5, 100}, {0, 250}, {5, 400}, {10, 550}, {15, 700}}));
  }
  // A secondary axis on the right is not a top side.
  DetFixture right(combo(R"({"right": {"id": "secondaryRange", "boundSeries": [1],
      "visible": true}, "top": {"visible": true}})",
                         R"(, "orientation": "horizontal")"));
  EXPECT_FALSE(top_value_side(right.laid));
}

// A part's own format comes first, even without a "mode". If it is missing, is no object or links
// to an unknown source, the shared format of the data labels applies (postfix "d"). A link to
// "totalLabels" takes the format of the totals instead (postfix "t").
TEST(DetValueSides, PartFormats) {
  // Left open on purpose: the brace of "dataLabels" is not closed, so that each case can append
  // its members before the document text closes it.
  const std::string labels = R"("dataLabels": {"numberFormat": {"mode": "custom",
      "customFormat": {"postfix": "d"}})";
  const std::string totals = R"("totals": {"numberFormat": {"mode": "custom",
      "customFormat": {"postfix": "t"}}})";
  struct Case {
    std::string parts;  // extra members of "dataLabels"
    const char* part;
    const char* postfix;
  } cases[] = {
      {"", "percentage", "d"},
      {"", "absolute", "d"},
      {R"(, "numberFormatAbsolute": {"mode": "custom", "customFormat": {"postfix": "a"}})",
       "absolute", "a"},
      // Percentage reads its own key only.
      {R"(, "numberFormatAbsolute": {"mode": "custom", "customFormat": {"postfix": "a"}})",
       "percentage", "d"},
      {R"(, "numberFormatPercentage": {"customFormat": {"postfix": "p"}})", "percentage", "p"},
      {R"(, "numberFormatPercentage": {"mode": "linked", "source": "totalLabels"})", "percentage",
       "t"},
      {R"(, "numberFormatPercentage": {"mode": "linked", "source": "elsewhere"})", "percentage",
       "d"},
      {R"(, "numberFormatAbsolute": "custom")", "absolute", "d"},
  };
  for (const Case& c : cases) {
    const Value document =
        plv_json::must_parse("{\"annotations\": {" + labels + c.parts + "}, " + totals + "}}");
    const Value format = part_format(document, c.part);
    EXPECT_EQ(format["customFormat"]["postfix"], c.postfix) << c.parts << " " << c.part;
  }
  // A part linked to the axis gets the axis format as it stands.
  const Value to_axis = plv_json::must_parse(R"({"axes": {"left": {"id": "primaryRange", "labels":
      {"customTickInterval": 0.25, "numberFormat": {"mode": "custom",
      "customFormat": {"decimalPlaces": 0}}}}}, "annotations": {"dataLabels":
      {"numberFormatAbsolute": {"mode": "linked", "source": "primaryRangeAxis"}}}})");
  // An interval of 0.25 would need two decimals, yet decimalPlaces stays 0. The widening seen in
  // value_sides is not applied to a part that borrows the axis format.
  EXPECT_EQ(part_format(to_axis, "absolute")["customFormat"]["decimalPlaces"], 0);
  // Nothing anywhere: a null spec, which formats plain numbers.
  EXPECT_TRUE(part_format(Value::object(), "percentage").is_null());
}

}  // namespace det_value_sides_test
}  // namespace plv_pptx_engine::details
