/*
 * Checks how a chart document becomes a model::Chart and what that model answers about geometry,
 * axes, legend and totals. Most tests build a small JSON text, often with with_kind, pass it
 * through load, and compare the resulting grid, flags or derived positions. Cells live in two
 * parallel grids, values and blanks, and line series move out of them into combo. Later tests
 * cover who owns the document after a borrow, move, copy or write, and finally run the built-in
 * templates through the loader and the value axis.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {
namespace model_chart_test {

// On a parse error the failure is recorded and a default value returned, so the test carries on to
// its other checks instead of throwing.
plv_json::Value doc(const std::string& text) {
  auto parsed = plv_json::parse(text);
  EXPECT_TRUE(std::holds_alternative<plv_json::Value>(parsed)) << text;
  return std::holds_alternative<plv_json::Value>(parsed) ? std::get<plv_json::Value>(parsed)
                                                         : plv_json::Value();
}

// A refused document yields an empty Chart after the failure is recorded, because reading an empty
// optional would be undefined behaviour.
model::Chart load(const std::string& text) {
  auto chart = model::load_chart(doc(text));
  EXPECT_TRUE(chart.has_value()) << text;
  return chart ? *chart : model::Chart{};
}

// This is a member without its enclosing braces, to be joined into a larger object. It has two
// categories and two series, a size that the expectations of many tests depend on.
const char* kGrid = R"("seriesData": [["", "A", "B"], ["s0", 1, 2], ["s1", 3, 4]])";

// extra is appended directly after the grid, so it must start with a comma when it is not empty.
std::string with_kind(const std::string& kind, const std::string& extra = "") {
  return "{\"chartType\": \"" + kind + "\", " + kGrid + extra + "}";
}

// The rows of the table are filled by position, so the six flags must keep this order; swapping
// two of them would compile without complaint.
struct KindCase {
  const char* kind;
  model::Stacking stacking;
  bool line_like, area, pie, mekko, has_combo, has_mekko_widths;
};

TEST(ChartLoad, KindTableGivesStackingAndFlags) {
  const KindCase cases[] = {
      {"stackedBar", model::Stacking::Stacked, false, false, false, false, false, false},
      {"clusteredBar", model::Stacking::Clustered, false, false, false, false, false, false},
      {"stackedBar100", model::Stacking::Percent, false, false, false, false, false, false},
      {"waterfall", model::Stacking::Waterfall, false, false, false, false, false, false},
      {"mekko", model::Stacking::Percent, false, false, false, true, false, false},
      {"barMekko", model::Stacking::Stacked, false, false, false, false, false, true},
      {"line", model::Stacking::Clustered, true, false, false, false, true, false},
      {"stackedArea", model::Stacking::Stacked, true, true, false, false, false, false},
      {"stackedArea100", model::Stacking::Percent, true, true, false, false, false, false},
      {"combo", model::Stacking::Stacked, false, false, false, false, true, false},
      {"pie", model::Stacking::Percent, false, false, true, false, false, false},
      {"donut", model::Stacking::Percent, false, false, true, false, false, false},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    model::Chart chart = load(with_kind(c.kind));
    EXPECT_EQ(chart.stacking, c.stacking);
    EXPECT_EQ(chart.line_like, c.line_like);
    EXPECT_EQ(chart.area, c.area);
    EXPECT_EQ(chart.pie, c.pie);
    EXPECT_EQ(chart.mekko, c.mekko);
    // "line" carries a combo part although it mixes nothing, since its series are stored there.
    // The stacked areas are line_like too, but keep their cells in the ordinary grid and have
    // none.
    EXPECT_EQ(chart.combo.has_value(), c.has_combo);
    // For "barMekko" the first series of the grid, 1 and 2, is taken as the column widths.
    EXPECT_EQ(chart.mekko_widths.has_value(), c.has_mekko_widths);
    EXPECT_FALSE(chart.scatter.has_value());
    EXPECT_EQ(chart.categories, (std::vector<std::string>{"A", "B"}));
  }
}

TEST(ChartLoad, RefusesKindsItDoesNotDraw) {
  // Reasons range from the kind to the grid: a missing or non-text kind, a name in the wrong case,
  // a horizontal scatter, and a grid that is absent, empty, led by a non-array header or not an
  // array. Entries 0 and 2 are used again by index below, so new ones belong at the end.
  const char* refused[] = {
      R"({"seriesData": [["", "A"], ["s", 1]]})",
      R"({"chartType": 3, "seriesData": [["", "A"], ["s", 1]]})",
      R"({"chartType": "bubble", "seriesData": [["", "X", "Y"], ["p", 1, 2]]})",
      R"({"chartType": "area", "seriesData": [["", "A"], ["s", 1]]})",
      R"({"chartType": "area100", "seriesData": [["", "A"], ["s", 1]]})",
      R"({"chartType": "StackedBar", "seriesData": [["", "A"], ["s", 1]]})",
      R"({"chartType": "scatter", "orientation": "horizontal", "seriesData": [["", "X", "Y"], ["p", 1, 2]]})",
      R"({"chartType": "stackedBar"})",
      R"({"chartType": "stackedBar", "seriesData": []})",
      R"({"chartType": "stackedBar", "seriesData": ["header", ["s", 1]]})",
      R"({"chartType": "stackedBar", "seriesData": {"0": ["", "A"]}})",
      R"([1, 2, 3])",
  };
  for (const char* text : refused) {
    EXPECT_FALSE(model::load_chart(doc(text)).has_value()) << text;
  }
  EXPECT_EQ(document::not_drawn_message(doc(refused[2])), "chart type \"bubble\" is not drawn yet");
  EXPECT_EQ(document::not_drawn_message(doc(refused[0])), "chart type null is not drawn yet");
  // A name of a mebibyte is quoted by a short prefix, cut at a character boundary.
  const std::string huge = R"({"chartType": ")" + std::string(1 << 20, 'x') + R"("})";
  // The limit is 64 bytes of the quoted name. The opening quote takes one, which leaves 63
  // letters, and the closing quote is cut away.
  EXPECT_EQ(document::not_drawn_message(doc(huge)),
            "chart type \"" + std::string(63, 'x') + "\u2026 is not drawn yet");
  // Quote and letters make 63 bytes here. The next character needs two in UTF-8 and would end at
  // 65, so it is dropped whole rather than split.
  const std::string accents = "{\"chartType\": \"" + std::string(62, 'x') + "\u00e9\u00e9\"}";
  EXPECT_EQ(document::not_drawn_message(doc(accents)),
            "chart type \"" + std::string(62, 'x') + "\u2026 is not drawn yet");
}

TEST(ChartLoad, ScatterKeepsPointsAndNoGrid) {
  const std::string scatter =
      R"({"chartType": "scatter", "canvas": {"width": 640, "height": 480}, "bar": {"padding": 0.7},
          "seriesData": [["", "X", "Y"], ["p", 1, 2], ["q", 3, 4]]})";
  model::Chart chart = load(scatter);
  ASSERT_TRUE(chart.scatter.has_value());
  EXPECT_EQ(chart.scatter->points.size(), 2u);
  EXPECT_TRUE(chart.categories.empty());
  EXPECT_TRUE(chart.values.empty());
  EXPECT_TRUE(chart.blanks.empty());
  // The document asks for 0.7, but a scatter chart does not read its bar padding and keeps the
  // default of 0.3.
  EXPECT_EQ(chart.bar_padding, 0.3);
  EXPECT_EQ(chart.stacking, model::Stacking::Clustered);
  EXPECT_EQ(chart.canvas_width, 640);
  EXPECT_EQ(chart.canvas_height, 480);
  EXPECT_FALSE(chart.horizontal || chart.pie || chart.line_like || chart.combo);
  // The same document as a bubble chart is not drawn until it is resolved.
  plv_json::Value bubble = doc(scatter);
  bubble["chartType"] = "bubble";
  EXPECT_FALSE(model::load_chart(bubble).has_value());
  // Naming the vertical orientation outright is accepted, while the horizontal one is among the
  // refused documents above.
  plv_json::Value vertical = doc(scatter);
  vertical["orientation"] = "vertical";
  EXPECT_TRUE(model::load_chart(vertical).has_value());
}

TEST(ChartLoad, CellsFollowTheGridRule) {
  model::Chart chart = load(R"({"chartType": "clusteredBar", "seriesData": [
      ["", "a", "b", "c", "d", "e", "f", "g", "h"],
      ["s0", " 12.5 ", "12,5", "", "n/a", true, null, "1e400", -3],
      ["s1", "\u00a07\u2003", [1], {"v": 1}, "0x10", "1e3", ".5", "5.", "+2"],
      ["short", 1]]})");
  ASSERT_EQ(chart.values.size(), 3u);
  // A blank cell holds 0 in values, so only blanks tells it from a real zero. Surrounding spaces
  // are trimmed, but a decimal comma, a boolean and a number too large for a double, such as
  // "1e400", all become blanks.
  EXPECT_EQ(chart.values[0], (std::vector<double>{12.5, 0, 0, 0, 0, 0, 0, -3}));
  EXPECT_EQ(chart.blanks[0], (std::vector<bool>{false, true, true, true, true, true, true, false}));
  // Trimming includes the no-break space and the em space around 7. Exponents, a bare leading or
  // trailing point and a plus sign are read as numbers; hexadecimal is not.
  EXPECT_EQ(chart.values[1], (std::vector<double>{7, 0, 0, 0, 1000, 0.5, 5, 2}));
  EXPECT_EQ(chart.blanks[1],
            (std::vector<bool>{false, true, true, true, false, false, false, false}));
  // A row shorter than the header is padded with blanks.
  EXPECT_EQ(chart.values[2], (std::vector<double>{1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(chart.blanks[2], (std::vector<bool>{false, true, true, true, true, true, true, true}));
}

TEST(ChartLoad, SkipsNonArrayRowsAndBlanksHiddenSeries) {
  model::Chart chart = load(R"({"chartType": "stackedBar",
      "seriesVisibility": {"overrides": {"1": false, "0": "false"}},
      "seriesData": [["", "A"], "note", ["s0", 5], 7, ["s1", 6], ["s2", 8]]})");
  // "note" and 7 take no series index, so "s1" is series 1 and the override "1" applies to it. The
  // text "false" is not a boolean and leaves series 0 shown.
  ASSERT_EQ(chart.values.size(), 3u);
  EXPECT_EQ(chart.values[0], std::vector<double>{5});
  EXPECT_EQ(chart.values[1], std::vector<double>{0});
  EXPECT_EQ(chart.blanks[1], std::vector<bool>{true});
  EXPECT_EQ(chart.values[2], std::vector<double>{8});
}

TEST(ChartLoad, PieReadsEachSliceAsASeries) {
  model::Chart chart = load(
      R"({"chartType": "pie", "seriesData": [["Category", "Value"], ["North", 45], ["South", 25]]})");
  // A slice is a row, so the names North and South are series names and the single category is the
  // heading of the value column.
  EXPECT_EQ(chart.categories, std::vector<std::string>{"Value"});
  EXPECT_EQ(chart.values, (std::vector<std::vector<double>>{{45}, {25}}));
  EXPECT_EQ(chart.stacking, model::Stacking::Percent);
  EXPECT_TRUE(chart.pie);
}

TEST(ChartLoad, ComboStackingFollowsBarLayoutExactly) {
  EXPECT_EQ(load(with_kind("combo", R"(, "combo": {"barLayout": "clustered"})")).stacking,
            model::Stacking::Clustered);
  // The layout name is compared with its case, so "Clustered" falls back to stacked like an absent
  // setting.
  EXPECT_EQ(load(with_kind("combo", R"(, "combo": {"barLayout": "Clustered"})")).stacking,
            model::Stacking::Stacked);
  EXPECT_EQ(load(with_kind("combo")).stacking, model::Stacking::Stacked);
}

TEST(ChartLoad, ComboSeriesKinds) {
  const std::string grid =
      R"("seriesData": [["", "A", "B"], ["s0", 1, 2], ["s1", 3, null], ["s2", 5, 6], ["s3", 7, 8]])";
  // Without a base kind, null included, series 0 is a line and the rest are bars. A base of "line"
  // makes lines of the series that have no entry of their own. An entry with an unknown kind, such
  // as "area" for series 0, makes that series a bar even where it would have been a line by
  // default.
  struct Case {
    const char* combo;
    std::vector<bool> is_line;
  } cases[] = {
      {R"({"seriesTypes": {"1": "line"}, "baseChartType": null})", {true, true, false, false}},
      {R"({})", {true, false, false, false}},
      {R"({"baseChartType": "line", "seriesTypes": {"2": "bar"}})", {true, true, false, true}},
      {R"({"baseChartType": "stackedBar", "seriesTypes": {"3": "line", "1": "area"}})",
       {false, false, false, true}},
      {R"({"seriesTypes": {"0": "area", "2": 4}})", {false, false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combo);
    model::Chart chart =
        load(std::string(R"({"chartType": "combo", )") + grid + ", \"combo\": " + c.combo + "}");
    ASSERT_TRUE(chart.combo);
    EXPECT_EQ(chart.combo->is_line, c.is_line);
    for (std::size_t s = 0; s < c.is_line.size(); ++s) {
      // Line series leave the bar grid; bar series keep their cells.
      EXPECT_EQ(chart.combo->line_values[s].empty(), !c.is_line[s]);
      // Column 0 holds a number in each series, so a blank there can only mean that the series was
      // moved to the lines.
      EXPECT_EQ(chart.blanks[s][0], c.is_line[s]);
    }
  }
  model::Chart line = load(std::string(R"({"chartType": "line", )") + grid + "}");
  EXPECT_EQ(line.combo->is_line, (std::vector<bool>{true, true, true, true}));
  // A missing point stays distinguishable as nullopt in line_values, because the bar grid has been
  // blanked for the whole series.
  EXPECT_EQ(line.combo->line_values[1], (std::vector<std::optional<double>>{3.0, std::nullopt}));
  EXPECT_EQ(line.values[1], (std::vector<double>{0, 0}));
  EXPECT_EQ(line.blanks[1], (std::vector<bool>{true, true}));
}

TEST(ChartLoad, SecondarySeriesAreBoundLines) {
  // The right side's list counts whatever its id; the left axis is then the
  // first side in the order right, left, top, bottom whose id is secondary.
  model::Chart line = load(R"({"chartType": "line",
      "axes": {"right": {"id": "unused", "boundSeries": [0]}, "left": {"id": "secondaryRange", "tag": "L"}},
      "seriesData": [["", "A"], ["s0", 1], ["s1", 2]]})");
  EXPECT_EQ(line.combo->secondary, (std::vector<bool>{true, false}));
  // Stops the test on null, since the next line dereferences the pointer.
  ASSERT_NE(line.secondary_axis(), nullptr);
  EXPECT_EQ((*line.secondary_axis())["tag"], "L");

  // A bar listed in the bound list stays primary; only whole non-negative
  // integers name series.
  model::Chart combo = load(
      R"({"chartType": "combo", "combo": {"baseChartType": "line", "seriesTypes": {"2": "bar"}},
      "axes": {"top": {"id": "secondaryRange", "boundSeries": [1, "2", 2.0, -1, 2, 3.5]}},
      "seriesData": [["", "A"], ["s0", 1], ["s1", 2], ["s2", 3]]})");
  // Entry 1 binds a line. 2.0 and 2 both name the bar, which stays primary, and "2", -1 and 3.5
  // name nothing.
  EXPECT_EQ(combo.combo->secondary, (std::vector<bool>{false, true, false}));
  EXPECT_NE(combo.secondary_axis(), nullptr);

  model::Chart unbound = load(R"({"chartType": "line", "axes": {"right": {"id": "secondaryRange"}},
      "seriesData": [["", "A"], ["s0", 1]]})");
  // An axis with the secondary id is not enough: with no series bound to it, there is no secondary
  // axis.
  EXPECT_EQ(unbound.secondary_axis(), nullptr);
  EXPECT_EQ(load(with_kind("stackedBar")).secondary_axis(), nullptr);
}

// The widths 22, 14 and 28 sum to 64, so the shares are 0.34375, 0.21875 and 0.4375. These are
// exact in binary, which is why the spans can be compared for equality. Spans are listed by the
// column's place in the data, not by its place on screen: with "widthAsc" the second entry starts
// at 0.
TEST(ChartModel, BarMekkoWidthsAndSpans) {
  struct Case {
    const char* sort;
    std::vector<model::ColumnSpan> spans;
  } cases[] = {
      {"widthAsc", {{0.21875, 0.5625}, {0, 0.21875}, {0.5625, 1}}},
      {"widthDesc", {{0.4375, 0.78125}, {0.78125, 1}, {0, 0.4375}}},
      {"dataOrder", {{0, 0.34375}, {0.34375, 0.5625}, {0.5625, 1}}},
      // Heights 10, 30, 20: descending is the default for unknown sorts.
      {"heightDesc", {{0.65625, 1}, {0, 0.21875}, {0.21875, 0.65625}}},
      {"sideways", {{0.65625, 1}, {0, 0.21875}, {0.21875, 0.65625}}},
      {"asc", {{0, 0.34375}, {0.78125, 1}, {0.34375, 0.78125}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sort);
    model::Chart chart =
        load(std::string(R"({"chartType": "barMekko", "barMekko": {"sort": ")") + c.sort +
             R"("}, "seriesData": [["", "A", "B", "C"], ["Width", 22, 14, 28],
                           ["h0", 4, 10, 15], ["h1", 6, 20, 5]]})");
    ASSERT_TRUE(chart.mekko_widths);
    EXPECT_EQ(*chart.mekko_widths, (std::vector<double>{22, 14, 28}));
    // The row of widths keeps its series index but is blanked, so it is not drawn and the later
    // series are not renumbered.
    EXPECT_EQ(chart.values[0], (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(chart.blanks[0], (std::vector<bool>{true, true, true}));
    auto spans = chart.mekko_columns();
    ASSERT_TRUE(spans);
    EXPECT_EQ(*spans, c.spans);
  }
}

TEST(ChartModel, BarMekkoWithoutUsableWidthsSharesEqually) {
  // In the first document no width is a positive number. The other two have a single series, so
  // there is no row to spare for widths. Each case falls back to a width of 1 per column.
  const char* docs[] = {
      R"({"chartType": "barMekko", "seriesData": [["", "A", "B"], ["Width", 0, "x"], ["h", 1, 2]]})",
      R"({"chartType": "barMekko", "seriesData": [["", "A", "B"], ["Width", -3]]})",
      R"({"chartType": "barMekko", "seriesData": [["", "A", "B"], ["h", 1, 2]]})",
  };
  for (const char* text : docs) {
    SCOPED_TRACE(text);
    model::Chart chart = load(text);
    EXPECT_EQ(*chart.mekko_widths, (std::vector<double>{1, 1}));
    auto spans = chart.mekko_columns();
    ASSERT_TRUE(spans);
    EXPECT_DOUBLE_EQ((*spans)[0].second - (*spans)[0].first, 0.5);
    EXPECT_DOUBLE_EQ((*spans)[1].second - (*spans)[1].first, 0.5);
  }
  // The only series of a one-series bar mekko is drawn, not used as widths.
  EXPECT_EQ(load(docs[2]).values[0], (std::vector<double>{1, 2}));
}

TEST(ChartModel, MekkoSpansFollowAbsoluteColumnSums) {
  model::Chart chart = load(
      R"({"chartType": "mekko", "seriesData": [["", "A", "B"], ["s0", 10, -5], ["s1", 30, 5]]})");
  auto spans = chart.mekko_columns();
  ASSERT_TRUE(spans);
  // Column A sums to 10 + 30 = 40 and B to |-5| + 5 = 10, so A takes 40 / 50 = 0.8. A signed sum
  // would give B no width at all.
  EXPECT_EQ(*spans, (std::vector<model::ColumnSpan>{{0, 0.8}, {0.8, 1}}));
  EXPECT_EQ(chart.centre_fractions(), (std::vector<double>{0.4, 0.9}));
  // A total of zero cannot be divided into shares, so no spans are returned.
  EXPECT_FALSE(
      load(R"({"chartType": "mekko", "seriesData": [["", "A"], ["s0", 0]]})").mekko_columns());
  EXPECT_FALSE(load(with_kind("stackedBar")).mekko_columns());
}

TEST(ChartModel, CentreFractionsByKindAndAlignment) {
  const std::string three = R"("seriesData": [["", "A", "B", "C"], ["s", 1, 2, 3]])";
  // Lines run from edge to edge by default, putting three categories at 0, 0.5 and 1. Centre
  // alignment uses the middle of equal bands, 1/6, 3/6 and 5/6, as bars do. Stacked areas ignore
  // that setting, and a single category sits at 0.5, which also avoids dividing by a count of zero
  // gaps.
  struct Case {
    std::string text;
    std::vector<double> centres;
  } cases[] = {
      {R"({"chartType": "line", )" + three + "}", {0, 0.5, 1}},
      {R"({"chartType": "line", "axes": {"bottom": {"categoryAlignment": "center"}}, )" + three +
           "}",
       {1.0 / 6, 0.5, 5.0 / 6}},
      {R"({"chartType": "stackedArea", "axes": {"bottom": {"categoryAlignment": "center"}}, )" +
           three + "}",
       {0, 0.5, 1}},
      {R"({"chartType": "stackedBar", )" + three + "}", {1.0 / 6, 0.5, 5.0 / 6}},
      {R"({"chartType": "line", "seriesData": [["", "A"], ["s", 1]]})", {0.5}},
      // The alignment is read from the axis whose role is the domain.
      {R"({"chartType": "line", "axes": {"left": {"id": "domain", "categoryAlignment": "center"},
           "bottom": {"categoryAlignment": "edge"}}, )" +
           three + "}",
       {1.0 / 6, 0.5, 5.0 / 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    model::Chart chart = load(c.text);
    EXPECT_EQ(chart.centre_fractions(), c.centres);
    EXPECT_EQ(
        chart.render_order(),
        (std::vector<std::size_t>(c.centres.size() == 1 ? std::vector<std::size_t>{0}
                                                        : std::vector<std::size_t>{0, 1, 2})));
  }
}

TEST(ChartModel, RenderOrderFollowsMekkoCentres) {
  model::Chart chart = load(R"({"chartType": "barMekko", "barMekko": {"sort": "widthAsc"},
      "seriesData": [["", "A", "B", "C"], ["Width", 22, 14, 28], ["h0", 4, 10, 15]]})");
  // Sorted by width, B (14) comes first, then A (22) and C (28). The result therefore lists data
  // indices from left to right.
  EXPECT_EQ(chart.render_order(), (std::vector<std::size_t>{1, 0, 2}));
}

TEST(ChartModel, BaseFontAndCanvasEdge) {
  // The base is the largest label size among visible axes whose labels are not switched off, or 12
  // if none qualifies. "visible" must be a real boolean and a size of 0 does not count. The
  // expected edges agree with a third of the base rounded to the nearest half, with 1 as the
  // least: 14 / 3 = 4.67 gives 4.5, and 16 / 3 = 5.33 gives 5.5.
  struct Case {
    const char* axes;
    double base;
    double edge;
  } cases[] = {
      {R"({"left": {"visible": true, "labels": {"fontSize": 14}},
           "bottom": {"visible": true, "labels": {"visible": false, "fontSize": 20}}})",
       14, 4.5},
      {R"({})", 12, 4},
      {R"({"right": {"visible": true, "labels": {"fontSize": 11}}})", 11, 3.5},
      {R"({"top": {"visible": "true", "labels": {"fontSize": 30}},
           "left": {"visible": true, "labels": {"fontSize": 0}}})",
       12, 4},
      {R"({"left": {"visible": true, "labels": {"fontSize": 9}}, "top": {"visible": true, "labels": {"fontSize": 16}}})",
       16, 5.5},
      {R"({"left": {"visible": true, "labels": {"fontSize": 1}}})", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axes);
    model::Chart chart = load(with_kind("stackedBar", std::string(", \"axes\": ") + c.axes));
    EXPECT_EQ(chart.base_font_pt(), c.base);
    EXPECT_EQ(chart.canvas_edge(), c.edge);
  }
}

TEST(ChartModel, LegendPosition) {
  // A position is returned only for a legend whose "visible" is the boolean true and whose
  // position is text. Direct labels replace the legend on a line chart. Switching off both items
  // removes it, whereas hiding one of the two series does not.
  struct Case {
    const char* kind;
    const char* extra;
    std::optional<std::string> pos;
  } cases[] = {
      {"stackedBar", R"(, "legend": {"visible": true, "position": "leftBottom"})", "leftBottom"},
      {"stackedBar", R"(, "legend": {"position": "leftBottom"})", std::nullopt},
      {"stackedBar", R"(, "legend": {"visible": "true", "position": "leftBottom"})", std::nullopt},
      {"stackedBar", R"(, "legend": {"visible": true, "position": 3})", std::nullopt},
      {"line",
       R"(, "legend": {"visible": true, "position": "topLeft"}, "directLabels": {"visible": true})",
       std::nullopt},
      // Clustered bars have no direct labels, so the legend stays.
      {"clusteredBar",
       R"(, "legend": {"visible": true, "position": "topLeft"}, "directLabels": {"visible": true})",
       "topLeft"},
      {"stackedBar",
       R"(, "legend": {"visible": true, "position": "free", "itemVisibility": {"0": false, "1": false}})",
       std::nullopt},
      {"stackedBar",
       R"(, "legend": {"visible": true, "position": "free"}, "seriesVisibility": {"overrides": {"0": false}})",
       "free"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + c.extra);
    EXPECT_EQ(load(with_kind(c.kind, c.extra)).legend_pos(), c.pos);
  }
}

TEST(ChartModel, TotalsShown) {
  // A list of switches is read by column, and an entry that is missing or not a boolean means off.
  // With a single switch, an absent value means on, and an override counts only if its own
  // "visible" is a boolean, so "no" leaves column 2 on. Pies show no totals, whatever an override
  // says.
  struct Case {
    const char* kind;
    const char* annotations;
    std::vector<bool> shown;  // columns 0, 1, 2
  } cases[] = {
      {"stackedBar", R"({"totals": {"visible": [true, "yes"]}})", {true, false, false}},
      {"stackedBar", R"({"totals": {}})", {true, true, true}},
      {"stackedBar", R"({"totals": null})", {false, false, false}},
      {"stackedBar", R"({})", {false, false, false}},
      {"stackedBar",
       R"({"totals": {"visible": false, "overrides": {"1": {"visible": true}}}})",
       {false, true, false}},
      {"stackedBar",
       R"({"totals": {"visible": true, "overrides": {"2": {"visible": "no"}, "0": {"visible": false}}}})",
       {false, true, true}},
      {"pie", R"({"totals": {"visible": true}})", {false, false, false}},
      {"pie",
       R"({"totals": {"visible": true, "overrides": {"1": {"visible": true}}}})",
       {false, false, false}},
      // Overrides that hold no column's own switch.
      {"stackedBar",
       R"({"totals": {"visible": [false, true], "overrides": {}}})",
       {false, true, false}},
      {"stackedBar", R"({"totals": {"visible": true, "overrides": [false]}})", {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.annotations);
    model::Chart chart =
        load(with_kind(c.kind, std::string(", \"annotations\": ") + c.annotations));
    // One reading of the settings serves every column alike.
    const model::TotalsShown shown(chart);
    // Column 2 lies beyond the two-column grid. The answer comes from the settings alone, not from
    // the data.
    for (std::size_t col = 0; col < 3; ++col) {
      EXPECT_EQ(chart.total_shown(col), c.shown[col]) << col;
      EXPECT_EQ(shown.column(col), c.shown[col]) << col;
    }
  }
}

TEST(ChartModel, BarTotalsPreferNestedThenHyphenatedOverrides) {
  model::Chart chart =
      load(with_kind("clusteredBar", R"(, "annotations": {"totals": {"visible": true,
      "overrides": {"2": {"1": {"visible": false}}, "2-1": {"visible": true}, "0-3": {"visible": false},
                    "1": {"visible": false}}}})"));
  // The nested entry for column 2, series 1 says false and wins over the hyphenated "2-1", which
  // says true.
  EXPECT_FALSE(chart.bar_total_shown(2, 1));
  EXPECT_FALSE(chart.bar_total_shown(0, 3));
  EXPECT_TRUE(chart.bar_total_shown(0, 2));
  EXPECT_FALSE(chart.bar_total_shown(1, 0));  // falls back to the column's switch
  // Column 2 has a nested object, but neither an entry for series 0 nor a switch of its own, so
  // the general setting decides.
  EXPECT_TRUE(chart.bar_total_shown(2, 0));
  EXPECT_TRUE(chart.totals().is_object());
}

TEST(ChartModel, AxesByRole) {
  model::Chart both = load(with_kind("stackedBar", R"(, "axes": {
      "left": {"id": "primaryRange", "tag": "L"}, "right": {"id": "primaryRange", "tag": "R"},
      "top": {"id": "domain", "tag": "T"}, "bottom": {"tag": "B"}})"));
  // When two sides carry the primary id, the left one wins in a vertical chart and the bottom one
  // in a horizontal chart.
  EXPECT_EQ(both.primary_axis()["tag"], "L");
  EXPECT_EQ(both.domain_axis()["tag"], "T");

  model::Chart horizontal = load(with_kind("stackedBar", R"(, "orientation": "horizontal", "axes": {
      "left": {"id": "primaryRange", "tag": "L"}, "bottom": {"id": "primaryRange", "tag": "B"}})"));
  EXPECT_EQ(horizontal.primary_axis()["tag"], "B");
  EXPECT_EQ(horizontal.domain_axis()["tag"], "B");  // no domain id: the bottom axis

  model::Chart elsewhere = load(with_kind("stackedBar", R"(, "axes": {
      "left": {"id": "domain", "tag": "L"}, "top": {"id": "primaryRange", "tag": "T"},
      "right": {"id": "primaryRange", "tag": "R"}})"));
  // With neither left nor bottom marked as primary, top is taken before right.
  EXPECT_EQ(elsewhere.primary_axis()["tag"], "T");
  EXPECT_EQ(elsewhere.domain_axis()["tag"], "L");

  model::Chart none = load(with_kind("stackedBar", R"(, "axes": {"left": {"tag": "L"}})"));
  // Without any primary id a vertical chart falls back to its left axis.
  EXPECT_EQ(none.primary_axis()["tag"], "L");
  model::Chart bare = load(with_kind("stackedBar"));
  // With no axes in the document the accessors give a null value, so callers can ask for one
  // without checking first.
  EXPECT_TRUE(bare.primary_axis().is_null());
  EXPECT_TRUE(bare.domain_axis().is_null());
}

TEST(ChartModel, ClusterSeriesDropsHiddenAndLines) {
  model::Chart reversed = load(R"({"chartType": "clusteredBar", "bar": {"reverseStackOrder": true},
      "seriesVisibility": {"overrides": {"1": false}},
      "seriesData": [["", "A"], ["s0", 1], ["s1", 2], ["s2", 3], ["s3", 4]]})");
  EXPECT_TRUE(reversed.reverse_series);
  // The hidden series 1 is dropped and the remaining indices are listed backwards. They are still
  // indices into the full grid, not positions within the cluster.
  EXPECT_EQ(reversed.cluster_series(), (std::vector<std::size_t>{3, 2, 0}));

  model::Chart combo = load(R"({"chartType": "combo", "bar": {"reverseStackOrder": true},
      "combo": {"seriesTypes": {"2": "line"}},
      "seriesData": [["", "A"], ["s0", 1], ["s1", 2], ["s2", 3], ["s3", 4]]})");
  EXPECT_FALSE(combo.reverse_series);  // not honoured for combination charts
  // Series 2 is a line by its entry and series 0 by default, as no base kind is given, which
  // leaves 1 and 3 as bars.
  EXPECT_EQ(combo.cluster_series(), (std::vector<std::size_t>{1, 3}));

  EXPECT_FALSE(
      load(with_kind("waterfall", R"(, "bar": {"reverseStackOrder": true})")).reverse_series);
  EXPECT_FALSE(
      load(with_kind("stackedBar", R"(, "bar": {"reverseStackOrder": "true"})")).reverse_series);
}

TEST(ChartLoad, CanvasPaddingOrientationAndCopy) {
  model::Chart chart = load(with_kind(
      "stackedBar", R"(, "orientation": "horizontal", "canvas": {"width": 800, "height": "600"},
      "bar": {"padding": 0.5}, "unknownKey": {"kept": [1, 2.5]})"));
  EXPECT_TRUE(chart.horizontal);
  EXPECT_EQ(chart.canvas_width, 800);
  // A height given as text is not converted and counts as 0.
  EXPECT_EQ(chart.canvas_height, 0);
  EXPECT_EQ(chart.bar_padding, 0.5);
  EXPECT_FALSE(chart.secondary_interval || chart.series_label_column);
  // The model keeps the whole document, keys it does not understand included, so nothing is lost
  // by loading it.
  EXPECT_TRUE(plv_json::equal(
      chart.document,
      doc(with_kind("stackedBar",
                    R"(, "orientation": "horizontal", "canvas": {"width": 800, "height": "600"},
      "bar": {"padding": 0.5}, "unknownKey": {"kept": [1, 2.5]})"))));
  EXPECT_FALSE(load(with_kind("stackedBar", R"(, "orientation": "Horizontal")")).horizontal);
  EXPECT_EQ(load(with_kind("stackedBar", R"(, "bar": {"padding": "wide"})")).bar_padding, 0.3);

  // Changes to the copy, in the grid as well as in the nested document, must not reach the
  // original.
  model::Chart copy = chart;
  copy.values[0][0] = 99;
  copy.document["unknownKey"]["kept"] = 0;
  EXPECT_EQ(chart.values[0][0], 1);
  EXPECT_EQ(chart.document["unknownKey"]["kept"].size(), 2u);
}

TEST(ChartLoad, ABorrowingModelReadsTheCallersDocumentAndItsCopiesOwnTheirs) {
  // The source lives on the heap so that the test can destroy it early and show which models still
  // depend on it.
  auto source =
      std::make_unique<plv_json::Value>(doc(with_kind("clusteredBar", R"(, "k": [1, 2])")));
  auto borrowed = model::load_chart_borrowing(*source);
  ASSERT_TRUE(borrowed.has_value());
  // Addresses are compared rather than contents, since an equal copy would pass a comparison of
  // contents and hide the cost of copying.
  EXPECT_EQ(&borrowed->document.get(), source.get());
  EXPECT_EQ(borrowed->values, model::load_chart(*source)->values);

  // A move stays within the run that borrowed; a copy may outlive it.
  model::Chart moved = std::move(*borrowed);
  EXPECT_EQ(&moved.document.get(), source.get());
  model::Chart copied = moved;
  // Construction and assignment are separate operations, so both ways of copying are checked.
  model::Chart assigned;
  assigned = moved;
  for (const model::Chart* c : {&copied, &assigned}) {
    EXPECT_NE(&c->document.get(), source.get());
    EXPECT_TRUE(plv_json::equal(c->document, *source));
  }

  // A write goes to a copy of its own, never to the caller's document.
  moved.document["k"] = 3;
  EXPECT_NE(&moved.document.get(), source.get());
  EXPECT_EQ((*source)["k"].size(), 2u);

  // From here on a model that still borrowed would read freed memory. The two copies own their
  // documents, and moved may be read only because the write above gave it one of its own.
  source.reset();
  EXPECT_EQ(copied.document["k"].size(), 2u);
  EXPECT_EQ(assigned.document["k"][1].get<int>(), 2);
  EXPECT_EQ(moved.document["k"].get<int>(), 3);
}

TEST(ChartLoad, CategoriesAsDatesOnTheDomainSide) {
  const std::string grid = R"("seriesData": [["", "2024-05-06", "hello", ""], ["s", 1, 2, 3]])";
  model::Chart vertical = load(R"({"chartType": "stackedBar",
      "axes": {"bottom": {"labels": {"dateFormat": {"treatAsDate": true}}}}, )" +
                               grid + "}");
  // Only text that reads as a date is rewritten; other words and the empty heading pass through
  // unchanged.
  EXPECT_EQ(vertical.categories, (std::vector<std::string>{"May 6, 2024", "hello", ""}));
  // A horizontal chart reads its date settings from the left axis.
  model::Chart horizontal = load(R"({"chartType": "stackedBar", "orientation": "horizontal",
      "axes": {"bottom": {"labels": {"dateFormat": {"treatAsDate": true}}}}, )" +
                                 grid + "}");
  EXPECT_EQ(horizontal.categories, (std::vector<std::string>{"2024-05-06", "hello", ""}));
  model::Chart numbers =
      load(R"({"chartType": "line", "seriesData": [["", 2020, true, null], ["s", 1]]})");
  // Headings need not be text: a number and a boolean are written out, and null becomes an empty
  // string. The first header cell belongs to the series names and is not a category.
  EXPECT_EQ(numbers.categories, (std::vector<std::string>{"2020", "true", ""}));
}

TEST(ChartLoad, HeaderWithoutCellsHasNoCategories) {
  model::Chart chart = load(R"({"chartType": "stackedBar", "seriesData": [[], ["s", 1, 2]]})");
  EXPECT_TRUE(chart.categories.empty());
  // Rows are padded to the header's length but not cut to it here, so both cells survive although
  // there are no categories.
  EXPECT_EQ(chart.values[0], (std::vector<double>{1, 2}));
  EXPECT_TRUE(chart.centre_fractions().empty());
  EXPECT_TRUE(chart.render_order().empty());
}

TEST(ChartLoad, EveryTemplateLoads) {
  for (std::string_view name : document::kTemplateNames) {
    SCOPED_TRACE(std::string(name));
    auto d = document::document_for(name);
    ASSERT_TRUE(d);
    // The bubble template is expected to load as well, although load_chart refuses the kind
    // "bubble", so document_for must supply it in a form that the loader accepts.
    auto chart = model::load_chart(*d);
    ASSERT_TRUE(chart);
    EXPECT_TRUE(plv_json::equal(chart->document, *d));
    EXPECT_EQ(chart->canvas_width, 800);
    EXPECT_EQ(chart->canvas_height, 450);
    const bool scatter = name == "scatter" || name == "bubble";
    EXPECT_EQ(chart->scatter.has_value(), scatter);
    EXPECT_EQ(chart->pie, name == "pie" || name == "donut");
    if (scatter) {
      EXPECT_FALSE(chart->scatter->points.empty());
    } else {
      EXPECT_FALSE(chart->categories.empty());
      EXPECT_EQ(chart->values.size(), chart->blanks.size());
    }
    // Takes each template on to the value axis, where an empty range or an interval of 0 would
    // leave no usable scale.
    Values v = values(*chart);
    EXPECT_LT(v.min, v.max);
    EXPECT_GT(v.interval, 0);
  }
}

}  // namespace model_chart_test
}  // namespace plv_pptx_engine::bar
