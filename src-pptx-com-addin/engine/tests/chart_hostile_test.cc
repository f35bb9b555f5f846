// Documents from outside: wrong types, deep nesting, huge grids and
// number-like texts load with defaults (or are refused) and every reader of
// the model stays well-defined.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_engine/model/series.h"
#include "plv_pptx_engine/model/series_labels_edge.h"
#include "plv_pptx_engine/scale_link/scale_link.h"

namespace plv_pptx_engine::bar {
namespace chart_hostile_test {

// A failed parse is recorded with EXPECT_TRUE, which does not stop the test, so the function
// checks the variant again before std::get: on the wrong alternative std::get would throw. The
// caller then goes on with a default Value.
plv_json::Value doc(const std::string& text) {
  auto parsed = plv_json::parse(text);
  EXPECT_TRUE(std::holds_alternative<plv_json::Value>(parsed));
  return std::holds_alternative<plv_json::Value>(parsed) ? std::get<plv_json::Value>(parsed)
                                                         : plv_json::Value();
}

// Runs every reader of the model once; the axis must come out usable.
void read_everything(const model::Chart& chart) {
  (void)chart.legend_pos();
  (void)chart.canvas_edge();
  (void)chart.base_font_pt();
  (void)chart.totals();
  // The loop runs two past the last category, so both readers are also asked about columns that do
  // not exist. An empty chart still gets two calls.
  for (std::size_t c = 0; c < chart.categories.size() + 2; ++c) {
    (void)chart.total_shown(c);
    (void)chart.bar_total_shown(c, 0);
  }
  // Both lists hold one entry per category, in charts of every kind passed here; code that indexes
  // them by category relies on that.
  EXPECT_EQ(chart.centre_fractions().size(), chart.categories.size());
  EXPECT_EQ(chart.render_order().size(), chart.categories.size());
  (void)chart.mekko_columns();
  (void)chart.cluster_series();
  // These four checks are what pixel arithmetic needs: finite bounds in order and a step above 0.
  // A NaN bound would fail isfinite, and an interval of 0 would make a walk along the ticks
  // endless.
  Values v = values(chart);
  EXPECT_TRUE(std::isfinite(v.min) && std::isfinite(v.max)) << v.min << " " << v.max;
  EXPECT_GT(v.interval, 0);
  EXPECT_LE(v.min, v.max);
  (void)v.offset(v.max, 300);
  (void)break_transitions(chart);
  (void)secondary_values(chart);
  (void)secondary_sample_labels(chart);
  (void)scale_link::direction(chart.document);
  (void)details::legend_series(chart.document);
  (void)series_labels::edge(chart.document);
  (void)model::fitted(chart, true);
}

// Each key is present but holds another JSON type than its reader wants, so testing for presence
// alone is not enough. The grid itself is usable, with a number as text and a null among its
// cells.
TEST(ChartHostile, WrongTypesEverywhereReadAsDefaults) {
  for (const char* kind :
       {"stackedBar", "clusteredBar", "stackedBar100", "waterfall", "mekko", "barMekko", "line",
        "stackedArea", "stackedArea100", "combo", "pie", "donut"}) {
    SCOPED_TRACE(kind);
    plv_json::Value d = doc(R"({"seriesData": [["", "A", "B"], ["s", 1, 2], ["t", "3", null]],
        "axes": ["left"], "legend": "visible", "canvas": "big", "bar": [], "combo": 4,
        "annotations": "totals", "scaleLink": 5, "seriesVisibility": [false], "orientation": 1,
        "barMekko": {"sort": 3}, "waterfall": {"columns": [true]}, "directLabels": null,
        "chartPositionPercentages": "half"})");
    // The kind is set after parsing, so one body serves all twelve kinds and only chartType
    // differs between passes.
    d["chartType"] = kind;
    auto chart = model::load_chart(d);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->canvas_width, 0);
    EXPECT_EQ(chart->bar_padding, 0.3);
    EXPECT_FALSE(chart->horizontal);
    EXPECT_FALSE(chart->legend_pos());
    EXPECT_EQ(chart->base_font_pt(), 12);
    // "axes" is an array here, so a lookup by side finds nothing and both axes come back as null
    // values.
    EXPECT_TRUE(chart->primary_axis().is_null());
    EXPECT_TRUE(chart->domain_axis().is_null());
    EXPECT_FALSE(chart->total_shown(0));
    read_everything(*chart);
  }
}

TEST(ChartHostile, AxisObjectsOfTheWrongShape) {
  // The axes are found this time and the damage sits one level deeper: labels as an array, breaks
  // as an object, texts where numbers belong.
  plv_json::Value d = doc(R"({"chartType": "combo", "canvas": {"width": 300, "height": 300},
      "axes": {"left": {"id": "primaryRange", "labels": [1], "breaks": {"0": 1}, "tickMarks": 3},
               "right": {"id": "secondaryRange", "boundSeries": [0, 0, 1e300, -0.0, 18446744073709551615],
                         "labels": {"customMin": "low", "fontSize": "big", "numberFormat": []}}},
      "seriesData": [["", "A"], ["s", 5], ["t", 6]]})");
  auto chart = model::load_chart(d);
  ASSERT_TRUE(chart);
  // Series 0 is bound although it is listed twice. 1e300 and 18446744073709551615, the largest
  // unsigned 64-bit number, name no series and leave series 1 unbound. Casting 1e300 straight to
  // an integer type would be undefined behaviour, so the range has to be tested first.
  EXPECT_EQ(chart->combo->secondary, (std::vector<bool>{true, false}));
  ASSERT_TRUE(secondary_values(*chart));
  EXPECT_EQ(secondary_sample_labels(*chart).size(), 3u);
  read_everything(*chart);
}

TEST(ChartHostile, NumberLikeTextsAreBlank) {
  auto chart = model::load_chart(doc(R"({"chartType": "clusteredBar", "seriesData": [
      ["", "a", "b", "c", "d", "e", "f", "g", "h", "i"],
      ["s", "NaN", "nan", "Infinity", "-inf", "1e999", "0x1p3", "\u0661\u0662", "1_000", "--1"]]})"));
  ASSERT_TRUE(chart);
  // A refused text sets the blank flag and stores 0, so sums over the values never meet a NaN.
  EXPECT_EQ(chart->blanks[0], std::vector<bool>(9, true));
  EXPECT_EQ(chart->values[0], std::vector<double>(9, 0.0));
  Values v = values_at(*chart, true, 1);
  EXPECT_EQ(v.min, 0);
  EXPECT_EQ(v.max, 10);  // nothing present: the readable default axis

  model::Scatter sc = model::Scatter::load(doc(
      R"({"seriesData": [["", "X", "Y", "S"], ["a", "NaN", 1], ["b", 1, "-Infinity"], ["c", 2, 3, "inf"]]})"));
  // Points a and b each lack a finite coordinate and are dropped. Point c stays, but its size
  // "inf" does not count, so the scatter has no sizes and the radius is the fixed 5.
  ASSERT_EQ(sc.points.size(), 1u);
  EXPECT_FALSE(sc.sized);
  EXPECT_EQ(sc.radius_of(sc.points[0]), 5);
}

TEST(ChartHostile, DeepNestingInCells) {
  std::string deep = "1";
  // Each pass adds one bracket on either side, so 200 passes around "1" give 200 + 1 + 200 = 401
  // characters, the length expected below.
  for (int i = 0; i < 200; ++i) deep = "[" + deep + "]";
  plv_json::Value d = doc(R"({"chartType": "stackedBar", "seriesData": [["", )" + deep +
                          R"(, "B"], ["s", )" + deep + R"(, 4], [)" + deep + R"(, 1, 2]]})");
  auto chart = model::load_chart(d);
  ASSERT_TRUE(chart);
  ASSERT_EQ(chart->categories.size(), 2u);
  EXPECT_EQ(chart->categories[0].size(), 401u);  // the cell as JSON text
  // As a value the nested cell reads as 0, while the plain 4 beside it is kept.
  EXPECT_EQ(chart->values[0], (std::vector<double>{0, 4}));
  // Entry 1 is the second series, whose name is the nested cell.
  EXPECT_EQ(details::legend_series(d)[1].second.size(), 401u);
  read_everything(*chart);
}

// Every kind at its category bound: 10,000, and 20,000 for a line chart.
TEST(ChartHostile, CategoriesAtTheBound) {
  const auto rows = [](int categories) {
    plv_json::Value header = plv_json::Value::array({""});
    plv_json::Value a = plv_json::Value::array({"a"});
    plv_json::Value b = plv_json::Value::array({"b"});
    for (int c = 0; c < categories; ++c) {
      header.push_back("c" + std::to_string(c));
      a.push_back(c % 7 - 3);
      // Odd categories hold their number as text and even ones null, so both the text conversion
      // and the blank path run at full size.
      b.push_back(c % 2 ? plv_json::Value(std::to_string(c)) : plv_json::Value(nullptr));
    }
    return plv_json::Value::array({header, a, b});
  };
  const plv_json::Value ten_thousand = rows(10000);
  const plv_json::Value twenty_thousand = rows(20000);
  // The table points at the two grids rather than holding copies, so both must outlive the loop.
  const std::pair<const char*, const plv_json::Value*> cases[] = {
      {"stackedBar", &ten_thousand}, {"clusteredBar", &ten_thousand}, {"mekko", &ten_thousand},
      {"barMekko", &ten_thousand},   {"waterfall", &ten_thousand},    {"line", &twenty_thousand},
  };
  for (const auto& [kind, grid] : cases) {
    SCOPED_TRACE(kind);
    plv_json::Value d = {
        {"chartType", kind}, {"canvas", {{"width", 800}, {"height", 600}}}, {"seriesData", *grid}};
    auto chart = model::load_chart(d);
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->categories.size(), (*grid)[0].size() - 1);
    read_everything(*chart);
  }
  plv_json::Value stacked = {{"chartType", "stackedBar"}, {"seriesData", ten_thousand}};
  // At category 9999 the first series has 9999 % 7 - 3 = 0 and the second 9999. The stack of 9999
  // rounds up to the next multiple of 1000.
  Values v = values_at(*model::load_chart(stacked), true, 1000);
  EXPECT_EQ(v.max, 10000);  // 9999 + 3 at the last odd category
  EXPECT_EQ(v.min, -1000);  // the deepest stack is -3
}

TEST(ChartHostile, LongHeaderOverManyShortRowsIsRefused) {
  // 5,000 categories over 5,000 empty rows: a few kilobytes of text that
  // would pad out to 25 million cells.
  plv_json::Value header = plv_json::Value::array({""});
  for (int c = 0; c < 5000; ++c) header.push_back(c);
  plv_json::Value rows = plv_json::Value::array({header});
  for (int r = 0; r < 5000; ++r) rows.push_back(plv_json::Value::array());
  // A line chart may have 20,000 categories, so the 5,000 here are within its bound and the
  // refusal comes from the padded size.
  EXPECT_FALSE(model::load_chart({{"chartType", "line"}, {"seriesData", rows}}));
  // Short rows count a value per category: 20 of them are the most values
  // a document may hold, 21 are one row too many.
  rows.erase(rows.begin() + 22, rows.end());
  EXPECT_FALSE(model::load_chart({{"chartType", "stackedBar"}, {"seriesData", rows}}));
  // The header takes one entry, so 21 entries leave 20 series: 20 * 5,000 = 100,000 values load,
  // where 21 * 5,000 = 105,000 did not.
  rows.erase(rows.begin() + 21, rows.end());
  auto chart = model::load_chart({{"chartType", "stackedBar"}, {"seriesData", rows}});
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->values.size(), 20u);
  EXPECT_EQ(chart->values[19].size(), 5000u);
}

TEST(ChartHostile, ManyBreaksAndPoints) {
  plv_json::Value breaks = plv_json::Value::array();
  for (int i = 0; i < 20000; ++i) {
    breaks.push_back(
        {{"domainStart", i % 90 + 1}, {"domainEnd", i % 90 + 3}, {"gapPixels", i % 5}});
  }
  plv_json::Value d = {{"chartType", "clusteredBar"},
                       {"axes", {{"left", {{"id", "primaryRange"}, {"breaks", breaks}}}}},
                       {"seriesData", plv_json::Value::array({{"", "A", "B"}, {"s", 0.5, 100}})}};
  auto chart = model::load_chart(d);
  ASSERT_TRUE(chart);
  Values v = values_at(*chart, true, 10);
  // Every break lies between the transitions 0.5 and 100, and they overlap
  // into one.
  ASSERT_EQ(v.breaks.size(), 1u);
  // Starts run from 1 to 90 and ends from 3 to 92, each overlapping the next, so the union is 1 to
  // 92. The gap is the largest of the 0 to 4 given, not a sum over 20,000 breaks.
  EXPECT_EQ(v.breaks[0].start, 1);
  EXPECT_EQ(v.breaks[0].end, 92);
  EXPECT_EQ(v.breaks[0].gap, 4);

  plv_json::Value rows = plv_json::Value::array({{"", "X", "Y", "S", "G"}});
  // Every row names its own group, so there are as many series as points, and the last point
  // refers to series 19,999.
  for (int i = 0; i < 20000; ++i) rows.push_back({"p", i, i * 2, i % 3, "g" + std::to_string(i)});
  auto scatter = model::load_chart({{"chartType", "scatter"}, {"seriesData", rows}});
  ASSERT_TRUE(scatter);
  EXPECT_EQ(scatter->scatter->series.size(), 20000u);
  EXPECT_EQ(scatter->scatter->points.back().series_index, 19999u);
  read_everything(*scatter);
}

TEST(ChartHostile, ExtremeNumbersStayBounded) {
  // Near 1e308 a bound rounded outwards can overflow to infinity, and 5e-324 is the smallest
  // positive double, so dividing by it can overflow as well.
  for (const char* values_row :
       {R"(["s", 1e308, 1e308])", R"(["s", -1e308, 5e-324])", R"(["s", 1e-300, 2e-300])"}) {
    SCOPED_TRACE(values_row);
    auto chart =
        model::load_chart(doc(std::string(R"({"chartType": "stackedBar", "canvas": {"height": 400},
        "seriesData": [["", "A", "B"], )") +
                              values_row + "]}"));
    ASSERT_TRUE(chart);
    Values v = values(*chart);
    EXPECT_GT(v.interval, 0);
    (void)v.offset(1, 100);
    (void)allowed_intervals(std::numeric_limits<std::size_t>::max(), v.min, v.max);
  }
  // A document-given interval is used as it is, however fine.
  auto tiny = model::load_chart(doc(R"({"chartType": "stackedBar", "canvas": {"height": 400},
      "axes": {"left": {"labels": {"customTickInterval": 1e-300}}},
      "seriesData": [["", "A"], ["s", 2]]})"));
  Values v = values(*tiny);
  // 2 / 1e-300 is 2e300 steps, more than any integer type can count, yet the top of the axis must
  // still come out at 2.
  EXPECT_EQ(v.interval, 1e-300);
  EXPECT_DOUBLE_EQ(v.max, 2);
}

}  // namespace chart_hostile_test
}  // namespace plv_pptx_engine::bar
