/*
 * Checks the helpers that decide what a label says and which settings apply to it, without laying
 * out a chart. chart_of() builds a small document and loads it as a model::Chart, and the tests
 * call the helpers on that chart directly. They cover the lines of a label, the lookup of a cell's
 * override for each chart type, the style and drag of totals, series names, and the choice of
 * black or white text. Much of the work is in malformed settings, which must fall back to a
 * default or to null.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/details/label_text.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine {
namespace labels_text_test {

using Lines = std::vector<std::string>;

// A chart of `type` over `data` (default: categories A to D, two series)
// with `extra` members laid over the document.
model::Chart chart_of(const std::string& extra, const std::string& type = "stackedBar",
                      const std::string& data =
                          R"([["", "A", "B", "C", "D"], ["S1", 30, 20, 0, 5], ["S2", -10, 20, 4, 5],
                            ["S3", 60, 0, 4, 0]])") {
  // The text in `extra` is a list of members without outer braces, so an empty string gives an
  // empty object. Type, data and canvas are assigned afterwards and therefore win over members of
  // the same name.
  plv_json::Value doc = plv_json::parse_or("{" + extra + "}");
  doc["chartType"] = type;
  doc["seriesData"] = plv_json::parse_or(data);
  doc["canvas"] = plv_json::parse_or(R"({"width": 800, "height": 500})");
  std::optional<model::Chart> chart = model::load_chart(doc);
  EXPECT_TRUE(chart.has_value()) << extra;
  // After a failed load the test is already marked as failed, and an empty chart keeps the caller
  // from dereferencing an empty optional.
  return chart ? std::move(*chart) : model::Chart{};
}

TEST(LabelsTextLines, PartsFormatsAndOrder) {
  // Every case uses the value 12.5 and the share 25. The text part comes first wherever the list
  // names it, repeated parts count once, and unknown names are skipped. If no known name is left,
  // displayType decides, and an unknown or non-text displayType means the value alone. Names are
  // case-sensitive, so "Percentage" is unknown and gives 12.5. A text part with an empty text adds
  // no line, which can leave the label without any.
  struct Case {
    const char* extra;
    const char* text;
    Lines lines;
  } cases[] = {
      // No settings: the value alone, as its shortest decimal text.
      {"", "", {"12.5"}},
      {"", "ignored without the text part", {"12.5"}},
      {R"("annotations": {"dataLabels": {"labelParts": ["percentage", "text", "percentage"]}})",
       "Note",
       {"Note", "25"}},
      {R"("annotations": {"dataLabels": {"labelParts": ["text"]}})", "", {}},
      {R"("annotations": {"dataLabels": {"labelParts": ["absolute", "text"]}})",
       "T",
       {"T", "12.5"}},
      {R"("annotations": {"dataLabels": {"labelParts": ["absolute", "absolute", "bogus"]}})",
       "",
       {"12.5"}},
      // A list without a known name falls back to the display type.
      {R"("annotations": {"dataLabels": {"labelParts": ["bogus", 3], "displayType": "percentage"}})",
       "",
       {"25"}},
      {R"("annotations": {"dataLabels": {"labelParts": [], "displayType": "absoluteWithPercentage"}})",
       "",
       {"12.5", "25"}},
      {R"("annotations": {"dataLabels": {"displayType": "absolute_percentage"}})",
       "",
       {"12.5", "25"}},
      {R"("annotations": {"dataLabels": {"displayType": "percentageWithAbsolute"}})",
       "",
       {"25", "12.5"}},
      {R"("annotations": {"dataLabels": {"displayType": "percentage_absolute"}})",
       "",
       {"25", "12.5"}},
      {R"("annotations": {"dataLabels": {"displayType": "Percentage"}})", "", {"12.5"}},
      {R"("annotations": {"dataLabels": {"labelParts": "text", "displayType": 3}})", "x", {"12.5"}},
      // Each numeric part has its own format.
      {R"("annotations": {"dataLabels": {"displayType": "absolute_percentage",
           "numberFormatAbsolute": {"mode": "custom", "customFormat": {"prefix": "$", "decimalPlaces": 2}},
           "numberFormatPercentage": {"mode": "custom", "customFormat": {"postfix": "%"}}}})",
       "",
       {"$12.50", "25%"}},
      // Without a format of its own the percentage follows the data-label format.
      {R"("annotations": {"dataLabels": {"displayType": "percentage",
           "numberFormat": {"mode": "custom", "customFormat": {"decimalPlaces": 1, "postfix": " pts"}}}})",
       "",
       {"25.0 pts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    const model::Chart chart = chart_of(c.extra);
    EXPECT_EQ(details::label_lines(chart, c.text, 12.5, 25), c.lines);
  }
}

TEST(LabelsTextLines, CellTextsSwitchTheTextPartOn) {
  // Every call passes the text "cell", so that line appears exactly when the chart counts as
  // having a text label somewhere. One non-blank text in any cell is enough, even a cell other
  // than the one being labelled. Blank texts and numbers such as 5 do not count.
  struct Case {
    const char* extra;
    const char* type;
    Lines lines;
  } cases[] = {
      {R"("bar": {"series": [{}, {"overrides": {"3": {"dataLabel": {"textLabel": "Peak"}}}}]})",
       "stackedBar",
       {"cell", "7"}},
      // A blank text (two spaces) is no text label.
      {R"("bar": {"series": [{"overrides": {"3": {"dataLabel": {"textLabel": "  "}}}}]},
          "annotations": {"dataLabels": {"displayType": "percentage_absolute"}})",
       "stackedBar",
       {"50", "7"}},
      {R"("waterfall": {"overrides": {"1": {"total": {"dataLabel": {"textLabel": "End"}}}}})",
       "waterfall",
       {"cell", "7"}},
      {R"("area": {"dataLabels": {"overrides": {"0": {"2": {"textLabel": "x"}}}}})",
       "stackedArea",
       {"cell", "7"}},
      // Mekko overrides do not count.
      {R"("mekko": {"overrides": {"0": {"0": {"dataLabel": {"textLabel": "M"}}}}})",
       "mekko",
       {"7"}},
      {R"("bar": {"series": [{"overrides": {"0": {"dataLabel": {"textLabel": 5}}}}]})",
       "stackedBar",
       {"7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    const model::Chart chart = chart_of(c.extra, c.type);
    // Value 7 and share 50: the second case prints them as 50, 7 because its display type puts the
    // percentage first.
    EXPECT_EQ(details::label_lines(chart, "cell", 7, 50), c.lines);
  }
}

TEST(LabelsTextLines, DataLabelLinesShareOfTheCategory) {
  // The only cell text belongs to category 0 of series 1. Its surrounding spaces and line break
  // are trimmed off.
  const model::Chart chart = chart_of(
      R"("annotations": {"dataLabels": {"labelParts": ["text", "absolute", "percentage"]}},
         "bar": {"series": [{}, {"overrides": {"0": {"dataLabel": {"textLabel": "  Dip \n"}}}}]})");
  // Category A holds 30, -10 and 60: -10 is 10 % of their absolute sum.
  EXPECT_EQ(details::data_label_lines(chart, 0, 1), (Lines{"Dip", "-10", "10"}));
  // This cell has no text of its own, so the text part adds no line and the label keeps two.
  EXPECT_EQ(details::data_label_lines(chart, 0, 2), (Lines{"60", "60"}));
  // Category C holds 0, 4 and 4; category D 5, 5 and 0.
  EXPECT_EQ(details::data_label_lines(chart, 2, 1), (Lines{"4", "50"}));
  EXPECT_EQ(details::data_label_lines(chart, 3, 2), (Lines{"0", "0"}));
}

TEST(LabelsTextLines, HiddenSeriesReadAsBlankInTheShare) {
  const model::Chart chart = chart_of(
      R"("seriesVisibility": {"overrides": {"2": false}},
         "annotations": {"dataLabels": {"displayType": "percentage"}})");
  // S3 is hidden, so its 60 is blank and A's sum is |30| + |-10|.
  EXPECT_EQ(details::data_label_lines(chart, 0, 0), (Lines{"75"}));
  const model::Chart zero =
      chart_of(R"("annotations": {"dataLabels": {"displayType": "percentage"}})", "stackedBar",
               R"([["", "A"], ["S1", 0], ["S2", 0]])");
  // The category sums to zero, so there is nothing to divide by; the share reads 0 and not a NaN
  // text.
  EXPECT_EQ(details::data_label_lines(zero, 0, 1), (Lines{"0"}));
}

TEST(LabelsCellLabel, OverrideObjectByChartType) {
  // Every chart type's override sits in the same document under category 1 and series 0, each with
  // its own id, so the id that comes back tells which path was read. Mekko, barMekko and waterfall
  // are keyed by category and then series or "total", area by series or "total" and then category,
  // and bar by the series array and then category.
  const std::string overrides = R"(
      "mekko": {"overrides": {"1": {"0": {"dataLabel": {"id": "mekko"}}, "total": {"dataLabel": {"id": "mekko-total"}}}}},
      "barMekko": {"overrides": {"1": {"0": {"dataLabel": {"id": "barMekko"}}}}},
      "waterfall": {"overrides": {"1": {"0": {"dataLabel": {"id": "waterfall"}}, "total": {"dataLabel": {"id": "wf-total"}}}}},
      "area": {"dataLabels": {"overrides": {"0": {"1": {"id": "area"}}, "total": {"1": {"id": "area-total"}}}}},
      "bar": {"series": [{"overrides": {"1": {"dataLabel": {"id": "bar"}}}}]})";
  struct Case {
    const char* type;
    // No series asks for the category's total.
    std::optional<std::size_t> series;
    const char* id;  // nullptr: null override
  } cases[] = {
      {"mekko", 0, "mekko"},
      {"mekko", std::nullopt, "mekko-total"},
      {"barMekko", 0, "barMekko"},
      {"waterfall", 0, "waterfall"},
      {"waterfall", std::nullopt, "wf-total"},
      {"stackedArea", 0, "area"},
      {"stackedArea100", 0, "area"},
      {"stackedArea", std::nullopt, "area-total"},
      {"stackedBar", 0, "bar"},
      {"clusteredBar", 0, "bar"},
      {"combo", 0, "bar"},
      {"stackedBar", std::nullopt, nullptr},
      {"stackedBar", 1, nullptr},  // beyond the series array
      {"line", 0, "bar"},
  };
  const std::string data = R"([["", "A", "B"], ["S1", 1, 2], ["S2", 3, 4]])";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + (c.series ? "" : " total"));
    // A barMekko chart is loaded from data whose first row holds the widths, so it gets a table of
    // its own.
    const model::Chart chart = chart_of(overrides, c.type,
                                        std::string(c.type) == "barMekko"
                                            ? R"([["", "A", "B"], ["Width", 1, 2], ["S1", 3, 4]])"
                                            : data);
    const plv_json::Value& cell = details::cell_label(chart, 1, c.series);
    // Bar-type charts have no override path for a total, and a series index past the array finds
    // nothing; both give null.
    if (c.id == nullptr) {
      EXPECT_TRUE(cell.is_null());
    } else {
      EXPECT_EQ(cell.value("id", ""), c.id);
    }
  }
  // Missing steps give null, never a failure.
  const model::Chart bare = chart_of(R"("bar": {"series": {"0": 1}})");
  EXPECT_TRUE(details::cell_label(bare, 0, 0).is_null());
}

TEST(LabelsCellLabel, PointLabelAndWaterfallSwitch) {
  const model::Chart chart = chart_of(
      R"("line": {"dataLabels": {"overrides": {"1": {"4": {"visible": false}}}}},
         "waterfall": {"overrides": {"2": {"total": {"dataLabel": {"visible": true}},
                                           "0": {"dataLabel": {"visible": false}},
                                           "1": {"dataLabel": {"visible": "yes"}}}}})",
      "waterfall");
  EXPECT_EQ(details::point_label(chart, 1, 4), plv_json::parse_or(R"({"visible": false})"));
  // The same indexes swapped find nothing, so the order of the two keys matters.
  EXPECT_TRUE(details::point_label(chart, 4, 1).is_null());
  EXPECT_EQ(details::waterfall_label(chart, 2, "total"), std::optional<bool>(true));
  EXPECT_EQ(details::waterfall_label(chart, 2, "0"), std::optional<bool>(false));
  // The result has three states: true, false, and empty for "no switch here". The text "yes" is
  // not a boolean and reads as empty, the same as the missing column 3.
  EXPECT_EQ(details::waterfall_label(chart, 2, "1"), std::nullopt);
  EXPECT_EQ(details::waterfall_label(chart, 3, "total"), std::nullopt);
}

TEST(LabelsTotalStyle, TextKeysOfTheOverrideWin) {
  // Category 1 has text keys at its own level and, under "0", a nested override for the total of
  // series 0.
  const model::Chart chart = chart_of(
      R"("annotations": {"totals": {"fontSize": 12, "fontWeight": "normal", "fontColor": "#111111",
          "overrides": {"1": {"fontWeight": "bold", "fontStyle": 3, "fontSize": 30,
                              "textDecoration": "underline",
                              "0": {"fontColor": "#FF0000", "fontStyle": "italic"}}}}})");
  plv_json::Value scratch;
  // Copied into a value because the next call is given the same scratch, and a reference to it
  // could then show the later style.
  const plv_json::Value stacked = details::total_style(chart, 1, std::nullopt, scratch);
  EXPECT_EQ(stacked["fontWeight"], "bold");
  EXPECT_EQ(stacked["textDecoration"], "underline");
  EXPECT_EQ(stacked["fontColor"], "#111111");
  EXPECT_EQ(stacked["fontSize"], 12);  // only the four text keys are taken
  // The category's fontStyle is the number 3. Only text values are taken over, so the key does not
  // appear at all.
  EXPECT_FALSE(stacked.contains("fontStyle"));
  const plv_json::Value bar_total = details::total_style(chart, 1, 0, scratch);
  EXPECT_EQ(bar_total["fontColor"], "#FF0000");
  EXPECT_EQ(bar_total["fontStyle"], "italic");
  EXPECT_EQ(bar_total["fontWeight"], "normal");  // the category level is not read then
  // Without text keys in the override the setting itself is the style, and
  // the scratch left over from the last call is not read.
  EXPECT_EQ(&details::total_style(chart, 0, std::nullopt, scratch), &chart.totals());
  // The overrides were laid over a copy: the chart's own settings still have their original
  // weight.
  EXPECT_EQ(chart.totals()["fontWeight"], "normal");

  const model::Chart none =
      chart_of(R"("annotations": {"totals": {"overrides": {"0": {"fontWeight": "bold"}}}})");
  // An override is enough by itself; the settings need no base value for the key.
  EXPECT_EQ(details::total_style(none, 0, std::nullopt, scratch)["fontWeight"], "bold");
  const model::Chart absent = chart_of("");
  EXPECT_TRUE(details::total_style(absent, 0, std::nullopt, scratch).is_null());
}

TEST(LabelsTotalDrag, ManualPlacementOfTheCategory) {
  // A drag counts only as a complete pair, either both ratios or both offsets. A lone dx, an empty
  // object or a plain text is no drag.
  struct Case {
    const char* placement;
    bool dragged;
  } cases[] = {
      {R"({"dxRatio": 0.1, "dyRatio": -0.05})", true},
      {R"({"dx": 4, "dy": 2})", true},
      {R"({"dx": 4})", false},
      {R"({})", false},
      {R"("left")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placement);
    seed::Laid laid;
    // The placement is spliced into the member text. The four closing braces match the objects
    // opened here, and chart_of adds the outermost pair.
    laid.chart = chart_of(
        std::string(R"("annotations": {"totals": {"overrides": {"1": {"manualPlacement": )") +
        c.placement + "}}}}");
    // Only the chart and the plot rectangle are filled in by hand; the rest of the layout stays at
    // its defaults.
    laid.solved.plot = {10, 20, 300, 200};
    EXPECT_EQ(details::has_total_drag(laid, 1), c.dragged);
    // Category 0 has no override, so the drag of category 1 must not leak into it.
    EXPECT_FALSE(details::has_total_drag(laid, 0));
  }
}

TEST(LabelsSeriesName, CellsAsText) {
  // Null gives an empty name and a text stands without quotes. Any other cell reads as its compact
  // JSON, so a year entered as a number works as a series name.
  struct Case {
    const char* json;
    const char* name;
  } cases[] = {
      {"null", ""},   {R"("North")", "North"}, {"2020", "2020"},
      {"1.5", "1.5"}, {"true", "true"},        {R"({"a": [1, "b"]})", R"({"a":[1,"b"]})"},
      {R"("")", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(details::series_name(plv_json::parse_or(c.json)), c.name) << c.json;
  }
}

TEST(LabelsContrasting, LumaAboveOneHundredFiftyGetsBlack) {
  // Luma is 0.299 R + 0.587 G + 0.114 B, and black needs more than 150. Blue reaches 0.114 x 255 =
  // 29.07 and takes white. Transparent and unreadable colours take black. The greys 149 and 151
  // lie on either side of the limit, which keeps the test clear of rounding at exactly 150.
  struct Case {
    const char* colour;
    const char* text;
  } cases[] = {
      {"#808080", "#FFFFFF"},  // luma 128
      {"#FFFF00", "#000000"},  // luma 225.93
      {"transparent", "#000000"},
      {"not a colour", "#000000"},
      {"#000000", "#FFFFFF"},
      {"white", "#000000"},
      {"#abc", "#000000"},
      {"rgb(0, 0, 255)", "#FFFFFF"},
      // 0.299 x 150 + 0.587 x 150 + 0.114 x 150 lands on 150 (or a hair
      // off it); a hair above turns black.
      {"rgb(151, 151, 151)", "#000000"},
      {"rgb(149, 149, 149)", "#FFFFFF"},
      {"#00FF00", "#FFFFFF"},  // luma 0.587 x 255 = 149.685: pure green takes white
      {"#FF0000", "#FFFFFF"},  // luma 76.245
  };
  for (const Case& c : cases) EXPECT_EQ(details::contrasting(c.colour), c.text) << c.colour;
}

}  // namespace labels_text_test
}  // namespace plv_pptx_engine
