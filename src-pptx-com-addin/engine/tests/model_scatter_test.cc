/*
 * Checks how scatter data goes from loose JSON cells to axis ranges. Cells are read as numbers or
 * text, rows with two usable coordinates become points with a series and a marker radius, and the
 * fitted range of an axis is widened so that the markers at its ends stay inside the plot. The
 * later tests rest on the earlier rules: a cell that is not a finite number drops its row, and the
 * radius decides how far a range opens. Many comparisons are exact, so the expected values are
 * written as formulas and not as rounded decimals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/scatter.h"

namespace plv_pptx_engine::scatter {
namespace model_scatter_test {

plv_json::Value doc(const std::string& text) { return plv_json::parse_or(text); }

// Reads the longest leading part of a string that is a decimal number, after skipping white space,
// including the no-break space. An exponent without digits is dropped, so "1e+" is 1, and a comma
// ends the number, so "1,5" is 1. Null, booleans and arrays are not converted and give NaN.
TEST(ScatterParseFloat, LongestDecimalPrefix) {
  struct Case {
    plv_json::Value cell;
    double expected;  // NaN: no number
  } cases[] = {
      {12, 12},
      {-2.5, -2.5},
      {"  42", 42},
      {"12px", 12},
      {"3.5e2x", 350},
      {"1e", 1},
      {"1e+", 1},
      {"1,5", 1},
      {"-.5", -0.5},
      {"5.", 5},
      {"+7", 7},
      {"abc", NAN},
      {"", NAN},
      {".", NAN},
      {"-", NAN},
      {"e5", NAN},
      {nullptr, NAN},
      {true, NAN},
      {plv_json::Value::array({1}), NAN},
      {"\u00a0 9", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(plv_json::dump(c.cell));
    double got = model::parse_float(c.cell);
    // NaN is not equal to itself, so it needs its own check; EXPECT_EQ would fail even on a
    // correct result.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(got)) << got;
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
  // The words of the non-finite numbers read as such, in any case.
  EXPECT_EQ(model::parse_float("Infinity"), INFINITY);
  // Text after the word is ignored, just as it is after digits.
  EXPECT_EQ(model::parse_float("-INFx"), -INFINITY);
  EXPECT_TRUE(std::isnan(model::parse_float("nan")));
  // A number too large for a double becomes infinity. The loader test below relies on this to have
  // such a row skipped.
  EXPECT_EQ(model::parse_float("1e999"), INFINITY);
}

// Null becomes an empty string, spaces are kept, and whole numbers have no decimal point. An
// object is written compactly with its keys sorted, so "a" comes before "b".
TEST(ScatterJsString, CellsAsText) {
  EXPECT_EQ(model::js_string(nullptr), "");
  EXPECT_EQ(model::js_string(" a "), " a ");
  EXPECT_EQ(model::js_string(true), "true");
  EXPECT_EQ(model::js_string(2020), "2020");
  EXPECT_EQ(model::js_string(1.5), "1.5");
  EXPECT_EQ(model::js_string(doc(R"({"b": 1, "a": [null]})")), R"({"a":[null],"b":1})");
}

// Only the first row survives: "x" is no number, "junk" is not a row, and "1e999" reads as
// infinity, which is no usable coordinate. The group name keeps its surrounding spaces.
TEST(ScatterLoad, SkipsRowsWithoutCoordinatesAndKeepsSeriesText) {
  model::Scatter sc = model::Scatter::load(doc(R"({"seriesData": [["", "X", "Y", "Size", "Group"],
      ["a", 1, 2, 3, " G1 "], ["b", "x", 5], "junk", ["c", 4, "1e999"]]})"));
  ASSERT_EQ(sc.points.size(), 1u);
  EXPECT_EQ(sc.points[0].name, "a");
  EXPECT_EQ(sc.points[0].series, " G1 ");
  EXPECT_EQ(sc.points[0].x, 1);
  EXPECT_EQ(sc.points[0].y, 2);
  EXPECT_EQ(sc.points[0].size, 3);
  EXPECT_EQ(sc.series, std::vector<std::string>{" G1 "});
}

// Where no row names a group, the trimmed fifth header cell names the single series, and "Series
// 1" is used if that cell is blank or missing. Once a row names a group, the header is ignored and
// unnamed rows go to "Other", which they share with a row that says "Other" itself. Series are
// listed in order of first use by a kept point, so the group of a skipped row is not listed.
// Numbers and booleans become text.
TEST(ScatterLoad, DefaultSeriesNames) {
  struct Case {
    const char* text;
    std::vector<std::string> series;
    std::vector<std::size_t> indexes;
  } cases[] = {
      {R"({"seriesData": [["", "X", "Y", "S", " Teams "], ["a", 1, 2], ["b", 3, 4]]})",
       {"Teams"},
       {0, 0}},
      {R"({"seriesData": [["", "X", "Y", "S", "  "], ["a", 1, 2]]})", {"Series 1"}, {0}},
      {R"({"seriesData": [["", "X", "Y"], ["a", 1, 2]]})", {"Series 1"}, {0}},
      // One row names its group (even a row that is skipped): the rest are "Other".
      {R"({"seriesData": [["", "X", "Y", "S", "Head"], ["a", 1, 2], ["b", 3, 4, null, "B"], ["c", 5, 6, 0, "Other"]]})",
       {"Other", "B"},
       {0, 1, 0}},
      {R"({"seriesData": [["", "X", "Y", "S", "Head"], ["a", 1, 2], ["b", "none", 4, null, "B"]]})",
       {"Other"},
       {0}},
      {R"({"seriesData": [["", "X", "Y", "S", "G"], ["a", 1, 2, 0, 7], ["b", 3, 4, 0, true]]})",
       {"7", "true"},
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    model::Scatter sc = model::Scatter::load(doc(c.text));
    EXPECT_EQ(sc.series, c.series);
    // The sizes have to match before the loop, which indexes the expected list by point.
    ASSERT_EQ(sc.points.size(), c.indexes.size());
    for (std::size_t i = 0; i < sc.points.size(); ++i) {
      EXPECT_EQ(sc.points[i].series_index, c.indexes[i]);
      EXPECT_EQ(sc.points[i].index, i);
    }
  }
  // Series data that is not an array loads as an empty scatter and not as a failure.
  EXPECT_TRUE(model::Scatter::load(doc(R"({"seriesData": "none"})")).points.empty());
}

TEST(ScatterLoad, MarkerRadii) {
  // Turns each character into one row at the same place: a digit is the size, '_' a null size and
  // 'n' the size -4. Returns whether the chart counts as sized, along with the radius of each
  // point.
  auto radii = [](const std::string& sizes, const std::string& bag) {
    std::string rows;
    for (char c : sizes) {
      if (!rows.empty()) rows += ",";
      rows += std::string("[\"p\", 1, 2, ") +
              (c == '_'   ? "null"
               : c == 'n' ? "-4"
                          : std::string(1, c)) +
              "]";
    }
    model::Scatter sc = model::Scatter::load(
        doc(R"({"scatter": )" + bag + R"(, "seriesData": [["", "X", "Y", "S"], )" + rows + "]}"));
    std::vector<double> out;
    for (const model::ScatterPoint& p : sc.points) out.push_back(sc.radius_of(p));
    return std::make_pair(sc.sized, out);
  };
  // Equal sizes: a plain scatter chart.
  EXPECT_EQ(radii("555", "{}"), std::make_pair(false, std::vector<double>{5, 5, 5}));
  EXPECT_EQ(radii("__", R"({"diameter": 16})"), std::make_pair(false, std::vector<double>{8, 8}));
  auto [sized, r] = radii("58", "{}");
  EXPECT_TRUE(sized);
  // The largest size gets 1.5 times the plain radius, 7.5 px, and the others shrink with the
  // square root of their share, so marker area follows size. Size 5 next to 8 gives 7.5 * sqrt(5 /
  // 8), about 5.93.
  EXPECT_EQ(r[0], 5 * 1.5 * std::sqrt(5.0 / 8.0));
  EXPECT_EQ(r[1], 7.5);
  // A zero or missing size gets the small fixed radius; a negative one is
  // scaled by its magnitude.
  auto [sized2, r2] = radii("08n_", "{}");
  EXPECT_TRUE(sized2);
  EXPECT_EQ(r2, (std::vector<double>{2.5, 7.5, 5 * 1.5 * std::sqrt(0.5), 2.5}));
  // A tiny bubble keeps at least 1.5 pixels.
  auto [sized3, r3] = radii("18", R"({"diameter": 2})");
  // The largest radius here is 1 * 1.5 = 1.5, so size 1 next to 8 would get about 0.53 and is
  // raised to the minimum.
  EXPECT_EQ(r3[0], 1.5);
  // A diameter that is zero, negative or a string is ignored, which leaves the plain radius of 5.
  for (const char* bag : {R"({"diameter": 0})", R"({"diameter": -4})", R"({"diameter": "12"})"}) {
    EXPECT_EQ(radii("5", bag).second, std::vector<double>{5}) << bag;
  }
}

// The extra text is pasted in after the canvas, so it must be empty or start with a comma.
model::Chart scatter_chart(const std::string& extra, const std::string& rows) {
  auto chart = model::load_chart(
      doc(R"({"chartType": "scatter", "canvas": {"width": 500, "height": 500})" + extra +
          R"(, "seriesData": [["", "X", "Y", "S", "G"], )" + rows + "]}"));
  EXPECT_TRUE(chart);
  // EXPECT_TRUE does not end the function, so a failed load returns an empty chart here instead of
  // reading an empty optional.
  return chart ? *chart : model::Chart{};
}

TEST(ScatterFitted, WidensForMarkers) {
  // Plot 400 px wide (0.1 to 0.9 of 500); plain radius 5, so each marker
  // needs 8 px at (hi - lo) / (400 - 16) units per pixel.
  {
    model::Chart chart = scatter_chart("", R"(["a", 0, 10], ["b", 96, 20])");
    auto [lo, hi] = model::fitted(chart, true);
    // The markers take 16 of the 400 px, so 96 units share 384 px, or 0.25 a pixel. The 8 px at
    // each end are then 2 units, which turns 0 to 96 into -2 to 98.
    EXPECT_DOUBLE_EQ(lo, -2);
    EXPECT_DOUBLE_EQ(hi, 98);
    auto [ylo, yhi] = model::fitted(chart, false);
    const double k = 10.0 / 384.0;
    EXPECT_EQ(ylo, 10 - 8 * k);
    EXPECT_EQ(yhi, 20 + 8 * k);
  }
  // One point: the range opens to at least 1 (or a tenth of the value)
  // either side, which already holds the marker.
  {
    model::Chart chart = scatter_chart("", R"(["a", 0, 50])");
    // For x = 0 a tenth of the value is 0, so the minimum of 1 applies. For y = 50 a tenth is 5,
    // which gives 45 to 55.
    EXPECT_EQ(model::fitted(chart, true), std::make_pair(-1.0, 1.0));
    EXPECT_EQ(model::fitted(chart, false), std::make_pair(45.0, 55.0));
  }
  // Plot fractions from the document; an unusable extent falls back to 400.
  {
    model::Chart chart = scatter_chart(R"(, "chartPositionPercentages": {"left": 0, "right": 1})",
                                       R"(["a", 0, 1], ["b", 100, 2])");
    auto [lo, hi] = model::fitted(chart, true);
    // Left 0 and right 1 make the plot the full 500 px wide, so 500 - 16 = 484 px remain for the
    // data.
    EXPECT_EQ(lo, 0 - 8 * (100.0 / 484.0));
    EXPECT_EQ(hi, 100 + 8 * (100.0 / 484.0));
    // A top below the bottom gives a negative height, so 400 px is used and 384 px remain.
    model::Chart flat =
        scatter_chart(R"(, "chartPositionPercentages": {"top": 0.9, "bottom": 0.1})",
                      R"(["a", 0, 0], ["b", 1, 100])");
    auto [ylo, yhi] = model::fitted(flat, false);
    EXPECT_EQ(ylo, 0 - 8 * (100.0 / 384.0));
    EXPECT_EQ(yhi, 100 + 8 * (100.0 / 384.0));
  }
}

// Only the boolean false hides a group: B's point at 1000 is left out, while A, marked with the
// string "false", still counts. The range is then that of 0 to 96, widened to -2 to 98. With no
// visible point, or on a chart that is not a scatter, the range is 0 to 1.
TEST(ScatterFitted, HiddenGroupsAndMissingModel) {
  model::Chart chart = scatter_chart(
      R"(, "scatter": {"categoryVisibility": {"B": false, "A": "false"}})",
      R"(["a", 0, 0, null, "A"], ["b", 1000, 1000, null, "B"], ["c", 96, 0, null, "A"])");
  auto [lo, hi] = model::fitted(chart, true);
  EXPECT_DOUBLE_EQ(lo, -2);
  EXPECT_DOUBLE_EQ(hi, 98);
  model::Chart none = scatter_chart(R"(, "scatter": {"categoryVisibility": {"A": false}})",
                                    R"(["a", 0, 0, null, "A"])");
  EXPECT_EQ(model::fitted(none, true), std::make_pair(0.0, 1.0));
  model::Chart bars = *model::load_chart(
      doc(R"({"chartType": "stackedBar", "seriesData": [["", "A"], ["s", 5]]})"));
  EXPECT_EQ(model::fitted(bars, false), std::make_pair(0.0, 1.0));
}

TEST(ScatterFitted, BubblesUseTheirOwnRadius) {
  // Sizes 2 and 8: radii 7.5 * sqrt(0.25) = 3.75 and 7.5; the widest sets k.
  model::Chart chart = scatter_chart("", R"(["a", 0, 0, 2], ["b", 100, 0, 8])");
  auto [lo, hi] = model::fitted(chart, true);
  // The wider marker sets the scale for both ends: 7.5 px plus a 3 px margin, twice, leaves 379 px
  // for 100 units. Each end then opens by its own marker, so the range runs from about -1.78 to
  // 102.77.
  const double k = 100.0 / (400 - (7.5 + 3) * 2);
  EXPECT_EQ(lo, 0 - (3.75 + 3) * k);
  EXPECT_EQ(hi, 100 + (7.5 + 3) * k);
}

}  // namespace model_scatter_test
}  // namespace plv_pptx_engine::scatter
