// The chart commands after the insert, run through the session as the ribbon and scripts run
// them: recommendations, properties, elements and trendlines, data selection, the row/column
// switch and sparklines, each with its undo.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cmd/extra/extra.h"
#include "cmd/insert/chart.h"
#include "engine_fixture.h"

namespace chart_commands_test {

using cellwright_core::addr::CellRef;
using cellwright_model::features::Chart;
using cellwright_model::features::ChartKind;
using cellwright_model::features::LegendPos;
using cellwright_model::features::Series;
using cellwright_model::features::SparklineKind;
using cellwright_model::features::TrendlineKind;
using cellwright_model::style::Color;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
namespace insert = cellwright_engine::cmd::insert;

// Adds chart helpers to the session fixture. They run commands through the session, and `chart()`
// means the last chart in the sheet's list, so after a second insert it is the newer one.
struct ChartCommands : engine_fixture::Book {
  // One column of numbers from A1 down.
  void column(const std::vector<double>& values) {
    // The values go in as text with six decimals, such as "1.000000". Cells below the last value
    // are left alone, and each cell is a command of its own with its own undo step.
    for (std::size_t i = 0; i < values.size(); ++i)
      set("A" + std::to_string(i + 1), std::to_string(values[i]));
  }
  std::uint32_t insert_chart(std::string_view params) {
    // Returns the id from the command's answer, which is how later commands name a chart; it is
    // not a position in the list.
    return ok(s, "insert.chart", params)["chart"].get<std::uint32_t>();
  }
  // This is a reference into the live sheet, so a test that compares across a command has to copy
  // the chart first.
  const Chart& chart() { return sheet().charts.back(); }
  std::vector<std::string> labels(std::string_view params) {
    std::vector<std::string> out;
    for (const Json& r : ok(s, "insert.chartRecommendations", params))
      out.push_back(r["label"].get<std::string>());
    return out;
  }
  // Runs a command that must change the chart, then undoes it and checks the chart is back.
  Json changes_and_undoes(std::string_view id, std::string_view params) {
    // The redo at the end leaves the change in place, so callers can go on to check the new state.
    // The answer returned is that of the first run.
    const Chart before = chart();
    const Json r = ok(s, id, params);
    // Without this check a command that did nothing could pass for one that was undone correctly.
    EXPECT_NE(chart(), before) << id << " " << params;
    ok(s, "edit.undo");
    EXPECT_EQ(chart(), before) << id << " " << params;
    ok(s, "edit.redo");
    return r;
  }
};

using Labels = std::vector<std::string>;

TEST_F(ChartCommands, RecommendationsFollowTheShapeOfTheData) {
  column({1, 2, 3, 4, 5});
  EXPECT_EQ(labels(R"({"range":"A1:A5"})"),
            (Labels{"Clustered Column", "Clustered Bar", "Pie", "Doughnut", "Line with Markers"}));
  set("A3", "-3");
  // One negative value takes Pie and Doughnut off the list, which shrinks from five entries to
  // three.
  EXPECT_EQ(labels(R"({"range":"A1:A5"})"),
            (Labels{"Clustered Column", "Clustered Bar", "Line with Markers"}));
  // A single point is no pie; twelve points are still short, thirteen are a line.
  EXPECT_EQ(labels(R"({"range":"A1"})"),
            (Labels{"Clustered Column", "Clustered Bar", "Line with Markers"}));
  // This also writes 3 over the -3 in A3; with the negative value still there, Pie could not come
  // back at index 2 below.
  column({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
  EXPECT_EQ(labels(R"({"range":"A1:A12"})")[2], "Pie");
  EXPECT_EQ(labels(R"({"range":"A1:A13"})"), (Labels{"Line", "Clustered Column", "Area"}));
  // The answer carries the words "insert.chart" takes.
  EXPECT_EQ(ok(s, "insert.chartRecommendations", R"({"range":"A1:A13"})")[0],
            Json::parse(R"({"type":"line","subtype":"","label":"Line"})"));
}

TEST_F(ChartCommands, TwoNumericColumnsLookLikeXAndY) {
  set("A1", "X");
  set("B1", "Y");
  // Rows 2 to 20 give 19 points under the two headers.
  for (int r = 2; r <= 20; ++r) {
    set("A" + std::to_string(r), std::to_string(r));
    set("B" + std::to_string(r), std::to_string(r * r));
  }
  EXPECT_EQ(labels(R"({"range":"A1:B20"})"),
            (Labels{"Scatter", "Line with Markers", "Clustered Column"}));
  // "auto" inserts the scatter and its rule makes the first column the X values.
  insert_chart(R"({"range":"A1:B20","type":"auto"})");
  EXPECT_EQ(chart().kind, ChartKind::Scatter);
  // Two columns make one series here, because the first one supplies the X values instead of being
  // drawn itself.
  ASSERT_EQ(chart().series.size(), 1u);
  EXPECT_EQ(chart().series[0].categories, "Sheet1!$A$2:$A$20");
  // With a label column in front there are two series with categories: no scatter.
  for (int r = 2; r <= 20; ++r) {
    set("E" + std::to_string(r), "P" + std::to_string(r));
    set("F" + std::to_string(r), std::to_string(r));
    set("G" + std::to_string(r), std::to_string(r * 2));
  }
  set("F1", "X");
  set("G1", "Y");
  // Column E holds text, so F and G are both drawn against it, and 19 rows give the list that
  // starts with a line.
  EXPECT_EQ(labels(R"({"range":"E1:G20"})"),
            (Labels{"Line", "Clustered Column", "Area", "Stacked Column"}));
}

TEST_F(ChartCommands, SeveralSeriesGetTheLongOrShortList) {
  quarters();
  // Six labelled rows with three series get the short list, which offers stacked types but no pie.
  EXPECT_EQ(labels(R"({"range":"A1:D7"})"),
            (Labels{"Clustered Column", "Clustered Bar", "Stacked Column", "Line with Markers",
                    "Stacked Bar"}));
  // Seven more rows raise the categories from 6 to 13, the same count at which the single column
  // above went over to the long list.
  for (int r = 8; r <= 14; ++r) {
    set("A" + std::to_string(r), "R" + std::to_string(r));
    for (const char* c : {"B", "C", "D"}) set(c + std::to_string(r), "1");
  }
  EXPECT_EQ(labels(R"({"range":"A1:D14"})"),
            (Labels{"Line", "Clustered Column", "Area", "Stacked Column"}));
}

TEST_F(ChartCommands, RecommendationsRefuseWhatCannotBeChartedAndChangeNothing) {
  set("A1", "a");
  set("A2", "b");
  // Data that reaches row 500,001, so that the block below holds more cells than a chart takes
  // even when cut to the data.
  set("B500001", "1");
  // Both sizes are taken after the setup, so the counts at the end cover just what follows.
  const auto journal = s.journal.size();
  const auto undo = doc().undo.size();
  EXPECT_EQ(fails(s, "insert.chartRecommendations", R"({"range":"A1:A2"})"),
            "Select data for the chart first.");
  // Two columns by 500,001 rows are 1,000,002 cells. The message names `insert.chart` even though
  // recommendations were asked for.
  EXPECT_EQ(fails(s, "insert.chartRecommendations", R"({"range":"A1:B500001"})"),
            "invalid parameters for `insert.chart`: range too large for a chart");
  // "auto" has to pick a type from the data, so it refuses a block of text with the same message
  // as the recommendations.
  EXPECT_EQ(fails(s, "insert.chart", R"({"range":"A1:A2","type":"auto"})"),
            "Select data for the chart first.");
  column({4, 5});
  EXPECT_EQ(ok(s, "insert.chartRecommendations", R"({"range":"A1:A2"})").size(), 5u);
  // The two writes by `column` account for the whole growth, so neither the refusals nor the
  // successful recommendation left a journal line or an undo step.
  EXPECT_EQ(s.journal.size(), journal + 2);  // the two cell.set lines only
  EXPECT_EQ(doc().undo.size(), undo + 2);
  EXPECT_TRUE(sheet().charts.empty());
}

TEST_F(ChartCommands, SetChangesEachPropertyPresentAndUndoes) {
  quarters();
  insert_chart(R"({"range":"A1:D7"})");
  // Starting from the right, a legend that ends up at the bottom was moved there by the command
  // and not merely left as it was.
  ok(s, "chart.set", R"({"legend":"right"})");
  // Each case starts from the same chart, since the one before is undone. Numbers out of range are
  // pulled to the nearest limit: style 40 becomes 16 and 0 becomes 1, width 5 becomes 20 and
  // height 50000 becomes 10000. Words are matched by case, so "Top" is unknown and gives the
  // bottom. A null title removes it, while an empty string is kept as a title. A subtype without a
  // type leaves the kind alone.
  struct Case {
    const char* params;
    std::function<bool(const Chart&)> holds;
  } cases[] = {
      {R"({"style":40})", [](const Chart& c) { return c.style == 16; }},
      {R"({"style":0})", [](const Chart& c) { return c.style == 1; }},
      {R"({"width":5,"height":50000})",
       [](const Chart& c) { return c.anchor.width == 20 && c.anchor.height == 10000; }},
      {R"({"legend":"none"})", [](const Chart& c) { return c.legend == LegendPos::None; }},
      {R"({"legend":"Top"})", [](const Chart& c) { return c.legend == LegendPos::Bottom; }},
      {R"({"title":null})", [](const Chart& c) { return !c.title; }},
      {R"({"title":""})", [](const Chart& c) { return c.title == ""; }},
      {R"({"type":"line","subtype":"markers"})",
       [](const Chart& c) { return c.kind == ChartKind::LineMarkers; }},
      {R"({"subtype":"stacked"})",
       [](const Chart& c) { return c.kind == ChartKind::ColumnClustered; }},
      {R"({"dataLabels":"yes","gridlines":false})",
       [](const Chart& c) { return !c.data_labels && !c.gridlines; }},
      {R"({"xTitle":"Month","yTitle":7})",
       [](const Chart& c) { return c.x_title == "Month" && !c.y_title; }},
      {R"({"at":"K3","dx":4,"dy":-2})",
       [](const Chart& c) {
         // Cell references are zero-based with the row first, so K3 is row 2, column 10. The
         // negative offset is kept as given.
         return c.anchor.cell == CellRef(2, 10) && c.anchor.dx == 4 && c.anchor.dy == -2;
       }},
  };
  for (const Case& c : cases) {
    // A copy, because the command below changes the chart that `chart()` refers to.
    const Chart before = chart();
    ok(s, "chart.set", c.params);
    EXPECT_TRUE(c.holds(chart())) << c.params;
    ok(s, "edit.undo");
    EXPECT_EQ(chart(), before) << c.params;
  }
  ok(s, "chart.set", R"({"legend":"left"})");
  EXPECT_EQ(chart().legend, LegendPos::Left);
  // The type change is chart.set under another name.
  const auto steps = doc().undo.size();
  ok(s, "chart.changeType", R"({"type":"pie"})");
  EXPECT_EQ(chart().kind, ChartKind::Pie);
  // If the outer command recorded a step as well, the count would rise by two and the single undo
  // below would not be enough.
  EXPECT_EQ(doc().undo.size(), steps + 1);  // one step, the nested chart.set's
  ok(s, "edit.undo");
  EXPECT_EQ(chart().kind, ChartKind::ColumnClustered);
  ok(s, "edit.redo");
  EXPECT_EQ(fails(s, "chart.set", R"({"at":"nowhere"})"),
            "invalid parameters for `cell`: invalid cell reference `nowhere` for `at`");
}

TEST_F(ChartCommands, ChartsAreFoundByIdElseTheLastOne) {
  quarters();
  // With no chart at all, delete answers "no such chart", while move and addElement say that the
  // sheet has none.
  EXPECT_EQ(fails(s, "chart.delete"), "invalid parameters for `chart`: no such chart");
  EXPECT_EQ(fails(s, "chart.move"), "invalid parameters for `chart`: no chart on this sheet");
  EXPECT_EQ(fails(s, "chart.addElement"), "invalid parameters for `chart`: no chart on this sheet");
  const auto first = insert_chart(R"({"range":"A1:D7"})");
  const auto second = insert_chart(R"({"range":"A1:B7"})");
  ok(s, "chart.set", Json{{"chart", first}, {"style", 5}}.dump());
  EXPECT_EQ(sheet().charts[0].style, 5u);
  // Without an id the command takes the last chart in the list, here the second, and the first
  // keeps its style 5.
  ok(s, "chart.set", R"({"style":6})");
  EXPECT_EQ(sheet().charts[1].style, 6u);
  // An id past the 32-bit range is the largest id, which no chart has.
  EXPECT_EQ(fails(s, "chart.set", R"({"chart":99999999999,"style":3})"),
            "invalid parameters for `chart`: no such chart");
  // A chart on another sheet is not found.
  ok(s, "home.insertSheet");
  ok(s, "sheet.activate", R"({"sheet":1})");
  // The id is a real one, but the chart is on sheet 0 while sheet 1 is active, and the lookup
  // stays on the active sheet.
  EXPECT_EQ(fails(s, "chart.set", Json{{"chart", second}}.dump()),
            "invalid parameters for `chart`: no such chart");
  ok(s, "sheet.activate", R"({"sheet":0})");
  ok(s, "chart.delete", Json{{"chart", first}}.dump());
  ASSERT_EQ(sheet().charts.size(), 1u);
  // The remaining chart moves up to index 0 but keeps its id, so ids stay usable after a delete.
  EXPECT_EQ(sheet().charts[0].id, second);
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().charts.size(), 2u);
}

TEST_F(ChartCommands, MoveGoesToTheEndOfTheDestinationList) {
  quarters();
  const auto first = insert_chart(R"({"range":"A1:D7"})");
  insert_chart(R"({"range":"A1:B7"})");
  // With no sheet given the chart stays on its own sheet and goes from the front of the list to
  // the back.
  ok(s, "chart.move", Json{{"chart", first}}.dump());
  EXPECT_EQ(sheet().charts.back().id, first);
  ok(s, "home.insertSheet", R"({"name":"Other"})");
  // The move starts from the active sheet, so the sheet with the charts has to be active before
  // the next commands.
  ok(s, "sheet.activate", R"({"sheet":0})");
  EXPECT_EQ(fails(s, "chart.move", R"({"sheet":"Nope"})"),
            "invalid parameters for `chart.move`: no such sheet");
  // The sheet name matches regardless of case. No id is given, so the last chart goes, which is
  // `first` after the move above.
  ok(s, "chart.move", R"({"sheet":"other","at":"C4"})");
  EXPECT_EQ(sheet(0).charts.size(), 1u);
  ASSERT_EQ(sheet(1).charts.size(), 1u);
  EXPECT_EQ(sheet(1).charts[0].id, first);
  // C4 is row 3, column 2 when counted from zero.
  EXPECT_EQ(sheet(1).charts[0].anchor.cell, CellRef(3, 2));
  // One undo restores both sheets, since the removal here and the insertion there form a single
  // step.
  ok(s, "edit.undo");
  EXPECT_EQ(sheet(0).charts.size(), 2u);
  EXPECT_TRUE(sheet(1).charts.empty());
}

TEST_F(ChartCommands, QuickLayoutsSetLegendLabelsGridlinesAndAxisTitles) {
  quarters();
  insert_chart(R"({"range":"A1:D7"})");
  // Sets one axis title beforehand, to show that layout 5 keeps existing text and fills in just
  // the missing one.
  ok(s, "chart.set", R"({"xTitle":"Regions"})");
  EXPECT_EQ(changes_and_undoes("chart.quickLayout", R"({"layout":5})")["chart"], chart().id);
  EXPECT_EQ(chart().x_title, "Regions");
  EXPECT_EQ(chart().y_title, "Axis Title");
  EXPECT_EQ(chart().legend, LegendPos::None);
  // Layout 1 has no axis titles and removes both, including the text set by hand.
  ok(s, "chart.quickLayout", R"({"layout":1})");
  EXPECT_FALSE(chart().x_title);
  EXPECT_FALSE(chart().y_title);
  EXPECT_EQ(chart().legend, LegendPos::Right);
  struct Case {
    int layout;
    LegendPos legend;
    bool labels, grid;
  } cases[] = {{2, LegendPos::Top, true, false},
               {3, LegendPos::Bottom, false, true},
               {4, LegendPos::Bottom, true, false},
               {6, LegendPos::Right, false, true},
               {9, LegendPos::Right, false, true}};
  // The layouts are applied on top of each other without undo, so a layout that failed to set one
  // of these three properties could show what the previous one left behind.
  for (const Case& c : cases) {
    ok(s, "chart.quickLayout", Json{{"layout", c.layout}}.dump());
    EXPECT_EQ(chart().legend, c.legend) << c.layout;
    EXPECT_EQ(chart().data_labels, c.labels) << c.layout;
    EXPECT_EQ(chart().gridlines, c.grid) << c.layout;
  }
  EXPECT_EQ(chart().title, "Chart Title");  // a layout leaves the title alone
}

TEST_F(ChartCommands, ColoursFromAListOrAPalette) {
  quarters();
  set("E1", "Q4");
  // Column E adds a fourth series, enough to show a two-colour list repeating and four shades of a
  // palette.
  for (int r = 2; r <= 7; ++r) set("E" + std::to_string(r), "1");
  insert_chart(R"({"range":"A1:E7"})");
  ASSERT_EQ(chart().series.size(), 4u);
  // Entries that are not colours are dropped before the list is dealt out, and the leading # is
  // optional. Red and green remain, so the four series get red, green, red, green.
  changes_and_undoes("chart.changeColors", R"({"colors":["#FF0000","junk",3,"00FF00"]})");
  const Color red = Color::rgb(0xFF0000), green = Color::rgb(0x00FF00);
  const std::vector<std::optional<Color>> want = {red, green, red, green};
  std::vector<std::optional<Color>> got;
  for (const Series& x : chart().series) got.push_back(x.color);
  EXPECT_EQ(got, want);

  // The theme index is the accent number plus 3, with the number held between 1 and 6: accent3
  // gives 6, accent0 gives 4 and accent9 gives 9. A missing number counts as 1. Over the four
  // series the shade climbs from -500 in steps of 250, or from -400 in steps of 200 for
  // "monochrome". The names "colorful" and "mono" remove the series colours.
  struct Case {
    const char* palette;
    std::vector<std::optional<Color>> colors;
  } cases[] = {
      {"accent3",
       {Color::theme(6, -500), Color::theme(6, -250), Color::theme(6, 0), Color::theme(6, 250)}},
      {"monochrome",
       {Color::theme(4, -400), Color::theme(4, -200), Color::theme(4, 0), Color::theme(4, 200)}},
      {"accent",
       {Color::theme(4, -500), Color::theme(4, -250), Color::theme(4, 0), Color::theme(4, 250)}},
      {"accent0",
       {Color::theme(4, -500), Color::theme(4, -250), Color::theme(4, 0), Color::theme(4, 250)}},
      {"accent+2",
       {Color::theme(5, -500), Color::theme(5, -250), Color::theme(5, 0), Color::theme(5, 250)}},
      {"accent9",
       {Color::theme(9, -500), Color::theme(9, -250), Color::theme(9, 0), Color::theme(9, 250)}},
      {"colorful", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"mono", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    // The cases are not undone, so the empty results for "colorful" show that colours left by the
    // previous palette really are cleared.
    ok(s, "chart.changeColors", Json{{"palette", c.palette}}.dump());
    got.clear();
    for (const Series& x : chart().series) got.push_back(x.color);
    EXPECT_EQ(got, c.colors) << c.palette;
  }
}

TEST_F(ChartCommands, FormatSelectionColoursOneSeries) {
  quarters();
  insert_chart(R"({"range":"A1:D7"})");
  const Json answer =
      changes_and_undoes("chart.formatSelection", R"({"series":1,"color":"#336699"})");
  EXPECT_EQ(answer["chart"], chart().id);
  // Series are counted from zero, so series 1 is the second one and the first stays without a
  // colour.
  EXPECT_EQ(chart().series[1].color, Color::rgb(0x336699));
  EXPECT_FALSE(chart().series[0].color);
  // Text that is no colour clears the series colour instead of keeping the old one or failing.
  ok(s, "chart.formatSelection", R"({"series":1,"color":"blue-ish"})");
  EXPECT_FALSE(chart().series[1].color);
  // Past the last series nothing changes, and that is no error.
  const Chart before = chart();
  ok(s, "chart.formatSelection", R"({"series":7,"color":"#000000"})");
  EXPECT_EQ(chart(), before);
  // Shape Fill without a shape kind hands the series colour over.
  ok(s, "chart.shapeFill", R"({"series":2,"color":"#112233"})");
  EXPECT_EQ(chart().series[2].color, Color::rgb(0x112233));
}

TEST_F(ChartCommands, ElementsSwitchOnAndOff) {
  quarters();
  insert_chart(R"({"range":"A1:D7"})");
  // Switching the title off stores an empty string, which is different from the missing title that
  // `chart.set` makes from null.
  ok(s, "chart.addElement", R"({"element":"title","on":false})");
  EXPECT_EQ(chart().title, "");
  // Without parameters the command means the title, switched on.
  ok(s, "chart.addElement");
  EXPECT_EQ(chart().title, "Chart Title");
  ok(s, "chart.set", R"({"title":"Sales"})");
  // A value for `on` that is not a boolean counts as on, and switching on a title that already has
  // text keeps that text.
  ok(s, "chart.addElement", R"({"on":"maybe"})");
  EXPECT_EQ(chart().title, "Sales");
  for (const char* pos : {"bottom", "sideways", ""}) {
    // The legend goes back to the top in each round, so the bottom seen afterwards comes from the
    // second command. An unknown or empty position gives the bottom too.
    ok(s, "chart.addElement", R"({"element":"legend","position":"top"})");
    ok(s, "chart.addElement", Json{{"element", "legend"}, {"position", pos}}.dump());
    EXPECT_EQ(chart().legend, LegendPos::Bottom) << pos;
  }
  ok(s, "chart.addElement", R"({"element":"legend","on":false})");
  EXPECT_EQ(chart().legend, LegendPos::None);
  ok(s, "chart.addElement", R"({"element":"axisTitles","on":false})");
  EXPECT_FALSE(chart().x_title);
  // An empty axis title still counts as present, so switching the titles on leaves it empty and
  // fills in just the missing Y title.
  ok(s, "chart.set", R"({"xTitle":""})");
  ok(s, "chart.addElement", R"({"element":"axisTitles"})");
  EXPECT_EQ(chart().x_title, "");
  EXPECT_EQ(chart().y_title, "Axis Title");
  ok(s, "chart.addElement", R"({"element":"smooth"})");
  for (const Series& x : chart().series) EXPECT_TRUE(x.smooth);
  changes_and_undoes("chart.addElement", R"({"element":"dataLabels"})");
  EXPECT_TRUE(chart().data_labels);
  // Element names are matched by case: "legend" worked above, "Legend" is refused.
  EXPECT_EQ(fails(s, "chart.addElement", R"({"element":"Legend"})"),
            "invalid parameters for `chart.addElement`: unknown element `Legend`");
}

TEST_F(ChartCommands, Trendlines) {
  quarters();
  insert_chart(R"({"range":"A1:D7"})");
  changes_and_undoes("chart.addElement",
                     R"({"element":"trendline","series":1,"type":"linearForecast"})");
  ASSERT_EQ(chart().series[1].trendlines.size(), 1u);
  EXPECT_TRUE(chart().series[0].trendlines.empty());
  // A reference into the live chart, read before the next command runs.
  const auto& t = chart().series[1].trendlines[0];
  EXPECT_EQ(t.kind, TrendlineKind::of(TrendlineKind::Type::Linear));
  // "linearForecast" is a linear trendline with a default of two periods forward; the first case
  // below shows that a given `forward` replaces it.
  EXPECT_EQ(t.forward, 2);
  EXPECT_EQ(t.backward, 0);
  EXPECT_FALSE(t.name);

  // Numbers out of range are pulled to a limit: order 9 becomes 6, period 1 becomes 2 and period
  // 400 becomes 255. A missing order is 2, and a negative `forward` becomes 0 while the `backward`
  // beside it is kept.
  struct Case {
    const char* params;
    TrendlineKind kind;
    double forward, backward;
  } cases[] = {
      {R"({"type":"linearForecast","forward":5})", TrendlineKind::of(TrendlineKind::Type::Linear),
       5, 0},
      {R"({"type":"polynomial","order":9})", TrendlineKind::polynomial(6), 0, 0},
      {R"({"type":"polynomial"})", TrendlineKind::polynomial(2), 0, 0},
      {R"({"type":"movingAverage","period":1})", TrendlineKind::moving_average(2), 0, 0},
      {R"({"type":"movingAverage","period":400})", TrendlineKind::moving_average(255), 0, 0},
      {R"({"type":"power","forward":-3,"backward":1.5})",
       TrendlineKind::of(TrendlineKind::Type::Power), 0, 1.5},
      {R"({})", TrendlineKind::of(TrendlineKind::Type::Linear), 0, 0},
  };
  for (const Case& c : cases) {
    // Calls the parameter reader directly, so these cases need neither a chart nor an undo.
    auto got = cellwright_engine::cmd::extra::trendline_param(Json::parse(c.params));
    // This has to stop the test on an error, because the `std::get` below would throw if the
    // result held no trendline.
    ASSERT_FALSE(cellwright_engine::cmd::failed(got)) << c.params;
    const auto& tl = std::get<cellwright_model::features::Trendline>(got);
    EXPECT_EQ(tl.kind, c.kind) << c.params;
    EXPECT_EQ(tl.forward, c.forward) << c.params;
    EXPECT_EQ(tl.backward, c.backward) << c.params;
  }
  // Asked twice for all series: two more on every series.
  ok(s, "chart.addElement", R"({"element":"trendline","displayEquation":true})");
  ok(s, "chart.addElement", R"({"element":"trendline"})");
  EXPECT_EQ(chart().series[0].trendlines.size(), 2u);
  // Series 1 already had the linear forecast from the start, so the two additions make three.
  EXPECT_EQ(chart().series[1].trendlines.size(), 3u);
  EXPECT_TRUE(chart().series[0].trendlines[0].display_equation);
  EXPECT_EQ(fails(s, "chart.addElement", R"({"element":"trendline","type":"cubic"})"),
            "invalid parameters for `chart.addElement`: unknown trendline type `cubic`");
  // The chart has series 0 to 2, so 3 is past the end. Unlike `chart.formatSelection`, this is an
  // error, whether the trendline is switched on or off.
  for (const char* on : {"true", "false"}) {
    EXPECT_EQ(fails(s, "chart.addElement",
                    std::string(R"({"element":"trendline","series":3,"on":)") + on + "}"),
              "invalid parameters for `chart.addElement`: no such series");
  }
  // Without `series` the removal covers the whole chart and takes several trendlines off a series
  // at once.
  ok(s, "chart.addElement", R"({"element":"trendline","on":false})");
  for (const Series& x : chart().series) EXPECT_TRUE(x.trendlines.empty());

  ok(s, "chart.set", R"({"type":"column","subtype":"stacked"})");
  EXPECT_EQ(fails(s, "chart.addElement", R"({"element":"trendline"})"),
            "invalid parameters for `chart.addElement`: trendlines need a 2-D column, bar, line, "
            "area, scatter or bubble series");
  // Stacked columns cannot take a trendline, but switching trendlines off is still accepted for
  // them.
  ok(s, "chart.addElement", R"({"element":"trendline","on":false})");
}

TEST_F(ChartCommands, ComboSeriesGoByTheirOwnKind) {
  quarters();
  insert_chart(R"({"range":"A1:C7","type":"combo"})");
  ASSERT_EQ(chart().series.size(), 2u);
  // Give the second series its own pie kind through a workbook edit, as a file would.
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  wb->sheet_mut(0)->charts.back().series[1].kind = ChartKind::Pie;
  doc().workbook = wb;
  ok(s, "chart.addElement", R"({"element":"trendline"})");
  // Asking for the whole chart adds the trendline where the series' own kind allows it and passes
  // over the pie series without an error.
  EXPECT_EQ(chart().series[0].trendlines.size(), 1u);
  EXPECT_TRUE(chart().series[1].trendlines.empty());
}

TEST_F(ChartCommands, SwitchRowColumnCutsTheBlockTheOtherWay) {
  quarters();
  insert_chart(R"({"range":"A1:D7"})");
  ok(s, "chart.formatSelection", R"({"color":"#FF0000"})");
  changes_and_undoes("chart.switchRowColumn", "{}");
  const Chart& c = chart();
  // Cut by rows, A1:D7 gives one series for each of rows 2 to 7, named from column A, with B1:D1
  // as the categories.
  ASSERT_EQ(c.series.size(), 6u);
  EXPECT_TRUE(c.by_rows);
  EXPECT_EQ(c.source, "Sheet1!A1:D7");
  for (int i = 0; i < 6; ++i) {
    // The first series, i = 0, is named by A2 and the last, i = 5, by A7.
    EXPECT_EQ(c.series[i].name, "Sheet1!$A$" + std::to_string(i + 2));
    EXPECT_EQ(c.series[i].categories, "Sheet1!$B$1:$D$1");
  }
  ok(s, "chart.switchRowColumn");
  // The second switch goes back to columns B, C and D. `chart()` is called afresh here because the
  // command has changed the chart since `c` was taken.
  ASSERT_EQ(chart().series.size(), 3u);
  EXPECT_FALSE(chart().by_rows);
  EXPECT_FALSE(chart().series[0].color);  // fresh series
}

TEST_F(ChartCommands, SwitchRebuildsAMissingSourceFromTheSeries) {
  quarters();
  insert_chart(R"({"range":"A1:D7"})");
  auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  // Drops the stored block but keeps the series, so the switch has to work out the block from
  // their references.
  wb->sheet_mut(0)->charts.back().source.reset();
  doc().workbook = wb;
  // Names in row 1 and categories in column A, together with the values, span A1:D7, and their
  // layout shows that the series run down columns.
  EXPECT_EQ(insert::series_block(chart().series)->text, "Sheet1!A1:D7");
  EXPECT_FALSE(insert::series_block(chart().series)->by_rows);
  ok(s, "chart.switchRowColumn");
  EXPECT_EQ(chart().source, "Sheet1!A1:D7");
  EXPECT_EQ(chart().series.size(), 6u);
  EXPECT_TRUE(insert::series_block(chart().series)->by_rows);

  // Series on two sheets, or values that are no reference, give no block: nothing changes.
  std::vector<Series> mixed = chart().series;
  mixed[1].values = "Other!$B$3:$D$3";
  EXPECT_FALSE(insert::series_block(mixed));
  // A formula around a reference does not count as a reference, even though the sheet and cells
  // inside it would fit.
  mixed[1].values = "SUM(Sheet1!$B$3:$D$3)";
  EXPECT_FALSE(insert::series_block(mixed));
  EXPECT_FALSE(insert::series_block({}));
  wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
  wb->sheet_mut(0)->charts.back().source.reset();
  wb->sheet_mut(0)->charts.back().series = mixed;
  doc().workbook = wb;
  const Chart before = chart();
  // With neither a stored source nor a block to rebuild, the command still succeeds and leaves the
  // chart as it was.
  ok(s, "chart.switchRowColumn");
  EXPECT_EQ(chart(), before);
}

TEST_F(ChartCommands, SelectData) {
  quarters();
  insert_chart(R"({"range":"A1:C7"})");
  ASSERT_EQ(chart().series.size(), 2u);
  // Index 5 is past the end and is ignored, and the repeated 0 counts once. Column B goes and
  // column C stays; removing index 0 twice would have taken both.
  changes_and_undoes("chart.selectData", R"({"removeSeries":[5,0,0]})");
  ASSERT_EQ(chart().series.size(), 1u);
  EXPECT_EQ(chart().series[0].name, "Sheet1!$C$1");
  ok(s, "edit.undo");
  // This list names both series, yet one stays, the series of column B, so the chart is not left
  // without data.
  ok(s, "chart.selectData", R"({"removeSeries":[0,1]})");
  ASSERT_EQ(chart().series.size(), 1u);
  EXPECT_EQ(chart().series[0].name, "Sheet1!$B$1");
  // An empty list counts as no request at all and is refused like a missing parameter.
  EXPECT_EQ(fails(s, "chart.selectData", R"({"removeSeries":[]})"),
            "invalid parameters for `chart.selectData`: missing `range`, `categories` or "
            "`removeSeries`");

  // A new block, cut by columns unless byRows is true; the removals apply to the new series.
  ok(s, "chart.selectData", R"({"range":"==Sheet1!A1:D7","removeSeries":[1]})");
  EXPECT_EQ(chart().source, "Sheet1!A1:D7");
  ASSERT_EQ(chart().series.size(), 2u);
  EXPECT_EQ(chart().series[1].name, "Sheet1!$D$1");
  ok(s, "chart.selectData", R"({"range":"A1:D3","byRows":true})");
  EXPECT_TRUE(chart().by_rows);
  // Rows 2 and 3 of A1:D3 are the two series.
  EXPECT_EQ(chart().series.size(), 2u);

  // Text of blanks alone removes the categories from the series.
  ok(s, "chart.selectData", R"({"categories":"  "})");
  for (const Series& x : chart().series) EXPECT_FALSE(x.categories);
  ok(s, "chart.selectData", R"({"categories":" =Sheet1!$A$2:$A$7"})");
  for (const Series& x : chart().series) EXPECT_EQ(x.categories, "Sheet1!$A$2:$A$7");
  // A single cell is widened to a range of one, made absolute and given the sheet name.
  ok(s, "chart.selectData", R"({"categories":"=A2"})");
  for (const Series& x : chart().series) EXPECT_EQ(x.categories, "Sheet1!$A$2:$A$2");

  struct Case {
    const char* params;
    const char* error;
  } cases[] = {
      {R"({"range":"Nope!A1:B2"})", "no such sheet"},
      {R"({"range":"A1:"})", "not a range"},
      {R"({"range":"A1:B500001"})", "range too large for a chart"},
      {R"({"categories":"Nope!A1"})", "no such sheet"},
      {R"({"categories":"up"})", "`categories` is not a range"},
  };
  // Compared after the loop to show that a refused command leaves no partial change behind.
  const Chart before = chart();
  for (const Case& c : cases)
    EXPECT_EQ(fails(s, "chart.selectData", c.params),
              std::string("invalid parameters for `chart.selectData`: ") + c.error)
        << c.params;
  EXPECT_EQ(chart(), before);
}

TEST_F(ChartCommands, SparklinesOneACell) {
  ok(s, "insert.sparkline", R"({"range":"B2:M2","location":"N2"})");
  ok(s, "insert.sparkline", R"({"range":"B3:M3","location":"N3","type":"winLoss"})");
  // N2 already has a sparkline, so this one replaces it and goes to the end of the list, behind
  // N3. The source "X" is stored as given without being checked as a range, and "Column" with a
  // capital is unknown and falls back to a line.
  ok(s, "insert.sparkline", R"({"range":"X","location":"N2","type":"Column","markers":true})");
  const auto& list = sheet().sparklines;
  ASSERT_EQ(list.size(), 2u);
  // N3 is row 2, column 13 when counted from zero.
  EXPECT_EQ(list[0].cell, CellRef(2, 13));
  EXPECT_EQ(list[0].kind, SparklineKind::WinLoss);
  EXPECT_EQ(list[1].cell, CellRef(1, 13));
  EXPECT_EQ(list[1].source, "X");
  EXPECT_EQ(list[1].kind, SparklineKind::Line);
  EXPECT_TRUE(list[1].markers);
  EXPECT_EQ(list[1].color, Color::theme(4, 0));
  // In lower case the type is known. The 1 for `markers` is not a boolean and counts as false.
  ok(s, "insert.sparkline", R"({"range":"B2:M2","location":"N4","type":"column","markers":1})");
  EXPECT_EQ(sheet().sparklines.back().kind, SparklineKind::Column);
  EXPECT_FALSE(sheet().sparklines.back().markers);
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().sparklines.size(), 2u);

  EXPECT_EQ(fails(s, "insert.sparkline", R"({"location":"N2"})"),
            "invalid parameters for `insert.sparkline`: missing `range`");
  EXPECT_EQ(fails(s, "insert.sparkline", R"({"range":"B2:M2"})"),
            "invalid parameters for `insert.sparkline`: missing `location`");
  ok(s, "home.insertSheet");
  ok(s, "sheet.activate", R"({"sheet":1})");
  // The location has to be on the active sheet, so naming Sheet1 while the second sheet is active
  // is refused. The search looks for part of the message and leaves the rest open.
  EXPECT_NE(fails(s, "insert.sparkline", R"({"range":"B2:M2","location":"Sheet1!N2"})")
                .find("names a sheet other"),
            std::string::npos);
  // The source, unlike the location, may lie on another sheet; the sparkline goes to the active
  // sheet and the first sheet keeps its two.
  ok(s, "insert.sparkline", R"({"range":"Sheet1!B2:M2","location":"A1"})");
  EXPECT_EQ(sheet(1).sparklines.size(), 1u);
  EXPECT_EQ(sheet(0).sparklines.size(), 2u);
}

// Uses a session of its own instead of the fixture, since the sample command builds the whole
// workbook.
TEST(SampleWorkbooks, TheSalesDashboardBuildsWithItsSparklinesAndCharts) {
  cellwright_engine::Session s;
  ok(s, "file.new", R"({"sample":"sales"})");
  // The session keeps the workbook alive, and no further command runs, so this reference stays
  // valid to the end of the test.
  const auto& sheet = *s.active_doc()->workbook->sheet(0);
  ASSERT_EQ(sheet.sparklines.size(), 6u);
  EXPECT_EQ(sheet.sparklines[0].cell, CellRef(4, 8));  // I5
  EXPECT_EQ(sheet.sparklines[0].source, "C5:F5");
  EXPECT_TRUE(sheet.sparklines[0].markers);
  EXPECT_EQ(sheet.charts.size(), 2u);
}

}  // namespace chart_commands_test
