/*
 * Checks which series count as hidden, which entries the legend lists, and where series labels are
 * supported and placed. The functions read the raw JSON document, so the cases mix well-formed
 * input with values of the wrong type, which must fall back to a default instead of failing.
 * Legend entries pair a name with an index that stays stable when other entries are hidden.
 */
#include <gtest/gtest.h>

#include <string>

#include "plv_pptx_engine/model/series.h"
#include "plv_pptx_engine/model/series_labels_edge.h"

namespace plv_pptx_engine {
namespace details_series_test {

plv_json::Value doc(const std::string& text) { return plv_json::parse_or(text); }

using Entries = std::vector<std::pair<std::size_t, std::string>>;

// The override key has to be the plain decimal index: "04": false does not hide series 4. The
// string "false" and the number 0 do not hide either.
TEST(DetailsSeriesHidden, OnlyTheLiteralFalseHides) {
  plv_json::Value d = doc(
      R"({"seriesVisibility": {"overrides": {"0": false, "1": "false", "2": 0, "3": true, "04": false}}})");
  std::vector<bool> hidden;
  for (std::size_t s = 0; s < 5; ++s) hidden.push_back(details::series_hidden(d, s));
  EXPECT_EQ(hidden, (std::vector<bool>{true, false, false, false, false}));
  // An array in place of the object, or a null document, hides nothing.
  EXPECT_FALSE(details::series_hidden(doc(R"({"seriesVisibility": [false]})"), 0));
  EXPECT_FALSE(details::series_hidden(doc("null"), 0));
}

// The index is the row number without the header, and hidden rows keep theirs: in the fourth case
// row 0 is hidden by the series override and row 2 by the legend, so the list starts at 1. An
// object such as {"visible": false} does not hide a legend item. Names that are not strings are
// written as JSON text, while null, an empty row and a row that is no array give an empty name.
TEST(DetailsLegendSeries, RowsAfterTheHeader) {
  struct Case {
    const char* text;
    Entries entries;
  } cases[] = {
      {R"({"chartType": "stackedBar", "seriesData": [["", "A"], ["North", 1], ["South", 2]]})",
       {{0, "North"}, {1, "South"}}},
      {R"({"chartType": "line", "seriesData": [["", "A"]]})", {}},
      {R"({"chartType": "line", "seriesData": {"0": []}})", {}},
      {R"({"chartType": "line", "seriesVisibility": {"overrides": {"0": false}},
           "legend": {"itemVisibility": {"2": false, "1": {"visible": false}}},
           "seriesData": [["", "A"], ["a", 1], ["b", 2], ["c", 3], [2020, 4], [null], [], "x"]})",
       {{1, "b"}, {3, "2020"}, {4, ""}, {5, ""}, {6, ""}}},
      {R"({"chartType": "pie", "seriesData": [["Category", "Value"], [1.5, 45], [true, 25], [{"a": 1}, 1]]})",
       {{0, "1.5"}, {1, "true"}, {2, R"({"a":1})"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(details::legend_series(doc(c.text)), c.entries);
  }
}

// Groups come from the fifth column and are numbered in order of appearance: A 0, B 1, C 2, D 3. B
// is hidden by its category name and C by its legend index 2. The point of E has no numeric X, so
// E gets no entry.
TEST(DetailsLegendSeries, ScatterGroups) {
  plv_json::Value d = doc(R"({"chartType": "scatter",
      "scatter": {"categoryVisibility": {"B": false, "C": true}},
      "legend": {"itemVisibility": {"2": false}},
      "seriesData": [["", "X", "Y", "S", "G"], ["a", 1, 2, 0, "A"], ["b", 1, 2, 0, "B"],
                     ["c", 1, 2, 0, "C"], ["d", 1, 2, 0, "D"], ["e", "no", 2, 0, "E"]]})");
  EXPECT_EQ(details::legend_series(d), (Entries{{0, "A"}, {3, "D"}}));
}

TEST(SeriesLabelsSupport, KindsAndOrientation) {
  struct Case {
    const char* kind;
    bool vertical;
    bool horizontal;
  } cases[] = {
      {"line", true, false},        {"combo", true, false},          {"mekko", true, false},
      {"barMekko", true, false},    {"stackedBar", true, true},      {"stackedBar100", true, true},
      {"stackedArea", true, false}, {"stackedArea100", true, false}, {"clusteredBar", false, false},
      {"waterfall", false, false},  {"pie", false, false},           {"scatter", false, false},
      {"bubble", false, false},     {"Line", false, false},
  };
  // Each kind is tried with no orientation, with "horizontal" and with "Horizontal". The last must
  // behave like the first, since the match is exact in case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    plv_json::Value d = {{"chartType", c.kind}};
    EXPECT_EQ(series_labels::supported(d), c.vertical);
    d["orientation"] = "horizontal";
    EXPECT_EQ(series_labels::supported(d), c.horizontal);
    d["orientation"] = "Horizontal";
    EXPECT_EQ(series_labels::supported(d), c.vertical);
  }
  // A chart type that is not a string is simply unsupported.
  EXPECT_FALSE(series_labels::supported(doc(R"({"chartType": 1})")));
}

// Turning the chart maps right to bottom and left to top. Anything but the exact text "left"
// counts as right, including "Left" and a "directLabels" that is no object.
TEST(SeriesLabelsEdge, SideByOrientation) {
  struct Case {
    const char* text;
    const char* edge;
  } cases[] = {
      {R"({})", "right"},
      {R"({"directLabels": {"side": "left"}})", "left"},
      {R"({"directLabels": {"side": "Left"}})", "right"},
      {R"({"directLabels": {"side": "right"}, "orientation": "horizontal"})", "bottom"},
      {R"({"directLabels": {"side": "left"}, "orientation": "horizontal"})", "top"},
      {R"({"directLabels": "left", "orientation": "horizontal"})", "bottom"},
  };
  for (const Case& c : cases) EXPECT_EQ(series_labels::edge(doc(c.text)), c.edge) << c.text;
}

}  // namespace details_series_test
}  // namespace plv_pptx_engine
