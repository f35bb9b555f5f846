// Inserting charts: the command words as kinds, blocks cut into series, and the chart record
// that "insert.chart" appends, with its undo and redo.

#include <gtest/gtest.h>

#include <string>

#include "cmd/insert/chart.h"
#include "engine_fixture.h"

namespace insert_chart_test {

using cellwright_core::addr::RangeRef;
using cellwright_model::features::ChartKind;
using cellwright_model::features::Series;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
namespace insert = cellwright_engine::cmd::insert;

TEST(ChartKind, WordsMapToKinds) {
  struct Case {
    const char* type;
    const char* sub;
    ChartKind kind;
  } cases[] = {
      {"column", "", ChartKind::ColumnClustered},
      {"column", "stacked", ChartKind::ColumnStacked},
      {"column", "stacked100", ChartKind::ColumnStacked100},
      {"bar", "clustered", ChartKind::BarClustered},
      {"bar", "stacked", ChartKind::BarStacked},
      {"bar", "stacked100", ChartKind::BarStacked100},
      {"line", "", ChartKind::Line},
      {"line", "markers", ChartKind::LineMarkers},
      {"line", "stacked", ChartKind::LineStacked},
      {"line", "stacked100", ChartKind::Line},
      {"area", "stacked", ChartKind::AreaStacked},
      {"area", "stacked100", ChartKind::Area},
      {"scatter", "lines", ChartKind::ScatterLines},
      {"scatter", "markers", ChartKind::Scatter},
      {"pie", "stacked", ChartKind::Pie},
      {"doughnut", "", ChartKind::Doughnut},
      {"boxWhisker", "", ChartKind::BoxWhisker},
      {"boxwhisker", "", ChartKind::ColumnClustered},
      {"Column", "stacked", ChartKind::ColumnClustered},
      {"funnel", "", ChartKind::Funnel},
      {"stock", "", ChartKind::Stock},
      {"combo", "", ChartKind::Combo},
      {"nonsense", "", ChartKind::ColumnClustered},
  };
  for (const Case& c : cases)
    EXPECT_EQ(insert::chart_kind(c.type, c.sub), c.kind) << c.type << " " << c.sub;
}

struct Charts : engine_fixture::Book {
  // Fills the block from A1: "" is empty, "#" a number, anything else text.
  void grid(const std::vector<std::vector<std::string>>& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const std::string& v = rows[r][c];
        if (v.empty()) continue;
        std::string cell = std::string(1, char('A' + c)) + std::to_string(r + 1);
        set(cell, v == "#" ? std::to_string(r * 10 + c) : v);
      }
  }
  std::vector<Series> cut(std::string_view range, bool by_rows) {
    return insert::series_from_range(sheet(), doc().workbook->styles, "Sheet1",
                                     *RangeRef::parse(range), by_rows);
  }
  const cellwright_model::features::Chart& last_chart() { return sheet().charts.back(); }
};

Series series(std::optional<std::string> name, std::optional<std::string> cats,
              std::string values) {
  Series s;
  s.name = std::move(name);
  s.categories = std::move(cats);
  s.values = std::move(values);
  return s;
}

TEST_F(Charts, BlocksAreCutIntoSeries) {
  const std::vector<std::vector<std::string>> table = {
      {"Region", "Q1", "Q2", "Q3"}, {"North", "#", "#", "#"}, {"South", "#", "#", "#"},
      {"East", "#", "#", "#"},      {"West", "#", "#", "#"},  {"Mid", "#", "#", "#"},
      {"Far", "#", "#", "#"}};
  grid(table);
  const std::vector<Series> want = {series("Sheet1!$B$1", "Sheet1!$A$2:$A$7", "Sheet1!$B$2:$B$7"),
                                    series("Sheet1!$C$1", "Sheet1!$A$2:$A$7", "Sheet1!$C$2:$C$7"),
                                    series("Sheet1!$D$1", "Sheet1!$A$2:$A$7", "Sheet1!$D$2:$D$7")};
  EXPECT_EQ(cut("A1:D7", false), want);
  // An empty corner cuts the same way.
  ok(s, "cell.set", R"({"cell":"A1","input":""})");
  EXPECT_EQ(cut("A1:D7", false), want);
  // By rows the header row gives the categories and the label column the names.
  EXPECT_EQ(cut("A1:D3", true)[1], series("Sheet1!$A$3", "Sheet1!$B$1:$D$1", "Sheet1!$B$3:$D$3"));
}

TEST_F(Charts, NumbersInTheFirstColumnMakeItASeries) {
  grid({{"Head", "B", "C"}, {"#", "#", "#"}, {"#", "#", "#"}});
  auto got = cut("A1:C3", false);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], series("Sheet1!$A$1", std::nullopt, "Sheet1!$A$2:$A$3"));
  for (const auto& s : got) EXPECT_FALSE(s.categories);
}

TEST_F(Charts, DatesInTheFirstColumnAreTheCategories) {
  // Dates typed under a "Date" heading label the rows; plain numbers under a heading do not.
  grid({{"Date", "Sales", "Cost"}, {"2026-01-05", "#", "#"}, {"2026-01-12", "#", "#"}});
  EXPECT_EQ(cut("A1:C3", false),
            (std::vector<Series>{series("Sheet1!$B$1", "Sheet1!$A$2:$A$3", "Sheet1!$B$2:$B$3"),
                                 series("Sheet1!$C$1", "Sheet1!$A$2:$A$3", "Sheet1!$C$2:$C$3")}));
  // The same numbers shown as numbers make the first column a series again.
  set("A2", "46027");
  ok(s, "home.numberFormat", R"({"range":"A2:A3","format":"General"})");
  EXPECT_EQ(cut("A1:C3", false).size(), 3u);
  // Dates across the top of a block cut by rows are its categories too.
  ok(s, "range.setValues",
     R"({"range":"E1","values":[["","2026-01-05","2026-01-12","2026-01-19"],["North",1,2,3]]})");
  EXPECT_EQ(cut("E1:H2", true),
            std::vector<Series>{series("Sheet1!$E$2", "Sheet1!$F$1:$H$1", "Sheet1!$F$2:$H$2")});
  // A line chart inserted over the dates draws them as its category labels.
  set("A2", "2026-01-05");
  set("A3", "2026-01-12");
  ok(s, "insert.chart", R"({"range":"A1:C3","type":"line"})");
  ASSERT_EQ(last_chart().series.size(), 2u);
  EXPECT_EQ(last_chart().series[0].categories, "Sheet1!$A$2:$A$3");
}

TEST_F(Charts, OneRowAndOneColumnBlocks) {
  grid({{"Name", "#", "#", "#"}, {}, {"Heading"}, {"#"}, {"#"}});
  // A one-row block never has a header row; its text first cell names the series.
  EXPECT_EQ(cut("A1:D1", true),
            std::vector<Series>{series("Sheet1!$A$1", std::nullopt, "Sheet1!$B$1:$D$1")});
  EXPECT_EQ(cut("A3:A5", false),
            std::vector<Series>{series("Sheet1!$A$3", std::nullopt, "Sheet1!$A$4:$A$5")});
}

TEST(ScatterRule, FirstSeriesBecomesTheXValues) {
  std::vector<Series> s = {series("a", std::nullopt, "X"), series("b", std::nullopt, "Y1"),
                           series("c", "old", "Y2")};
  auto scatter = s;
  insert::scatter_x_from_first(ChartKind::Scatter, scatter);
  EXPECT_EQ(scatter, (std::vector<Series>{series("b", "X", "Y1"), series("c", "X", "Y2")}));
  auto column = s;
  insert::scatter_x_from_first(ChartKind::ColumnClustered, column);
  EXPECT_EQ(column, s);
  auto labelled = s;
  labelled[0].categories = "L";
  auto kept = labelled;
  insert::scatter_x_from_first(ChartKind::ScatterLines, labelled);
  EXPECT_EQ(labelled, kept);
}

TEST_F(Charts, ABubbleChartTakesXYAndSizeColumns) {
  // X, Y, Size: one series of sized bubbles; X, Y1, S1, Y2: two, the last without sizes.
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["X","Y","Size","Y2"],[1,10,5,7],[2,14,9,8],[3,9,3,6]]})");
  ok(s, "insert.chart", R"({"range":"A1:C4","type":"bubble"})");
  Series sized = series("Sheet1!$B$1", "Sheet1!$A$2:$A$4", "Sheet1!$B$2:$B$4");
  sized.bubble_sizes = "Sheet1!$C$2:$C$4";
  EXPECT_EQ(last_chart().series, std::vector<Series>{sized});
  ok(s, "insert.chart", R"({"range":"A1:D4","type":"bubble"})");
  EXPECT_EQ(
      last_chart().series,
      (std::vector<Series>{sized, series("Sheet1!$D$1", "Sheet1!$A$2:$A$4", "Sheet1!$D$2:$D$4")}));
  // Switched to rows and back, the chart is cut the same way again.
  ok(s, "chart.switchRowColumn", "{}");
  ok(s, "chart.switchRowColumn", "{}");
  EXPECT_EQ(last_chart().series.size(), 2u);
  EXPECT_EQ(last_chart().series[0].bubble_sizes, "Sheet1!$C$2:$C$4");
}

TEST_F(Charts, InsertAppendsAChartAndUndoRemovesIt) {
  grid({{"Region", "Q1", "Q2", "Q3"}, {"North", "#", "#", "#"}, {"South", "#", "#", "#"}});
  const Json r = ok(s, "insert.chart", R"({"range":"A1:D3","type":"bar","subtype":"stacked"})");
  EXPECT_EQ(r, Json::parse(R"({"chart":1})"));
  const auto& c = last_chart();
  EXPECT_EQ(c.id, 1u);
  EXPECT_EQ(c.kind, ChartKind::BarStacked);
  EXPECT_EQ(c.series.size(), 3u);
  EXPECT_EQ(c.title, "Chart Title");
  EXPECT_EQ(c.source, "Sheet1!A1:D3");
  EXPECT_FALSE(c.by_rows);
  EXPECT_EQ(c.anchor.cell, cellwright_core::addr::CellRef(0, 5));  // F1: one empty column between
  EXPECT_EQ(c.anchor.width, 480.0f);
  EXPECT_EQ(c.anchor.height, 288.0f);
  EXPECT_EQ(c.legend, cellwright_model::features::LegendPos::Bottom);
  EXPECT_TRUE(c.gridlines);
  EXPECT_EQ(c.style, 2u);
  EXPECT_EQ(ok(s, "insert.chart", R"({"range":"A1:D3","type":"pie","at":"H2"})"),
            Json::parse(R"({"chart":2})"));
  EXPECT_EQ(sheet().charts.size(), 2u);
  EXPECT_EQ(last_chart().legend, cellwright_model::features::LegendPos::Right);
  EXPECT_FALSE(last_chart().gridlines);
  EXPECT_EQ(last_chart().anchor.cell, cellwright_core::addr::CellRef(1, 7));

  ok(s, "edit.undo");
  ASSERT_EQ(sheet().charts.size(), 1u);
  EXPECT_EQ(sheet().charts[0].id, 1u);
  ok(s, "edit.redo");
  ASSERT_EQ(sheet().charts.size(), 2u);
  EXPECT_EQ(sheet().charts[1].kind, ChartKind::Pie);
}

TEST_F(Charts, DefaultTitleIsTheOneSeriesNameAsItIsNow) {
  grid({{"Sales"}, {"#"}, {"#"}});
  ok(s, "insert.chart", R"({"range":"A1:A3"})");
  EXPECT_EQ(last_chart().title, "Sales");
  set("A1", "Changed");
  EXPECT_EQ(last_chart().title, "Sales");
  ok(s, "insert.chart", R"({"range":"A2:A3","title":"Given"})");
  EXPECT_EQ(last_chart().title, "Given");
  // One series without a name gives no title.
  ok(s, "insert.chart", R"({"range":"A2:A3"})");
  EXPECT_FALSE(last_chart().title);
}

TEST_F(Charts, OrientationSizesAndPlacement) {
  // 3 rows x 5 columns run across rows; 3 x 4 down columns.
  ok(s, "insert.chart", R"({"range":"A1:E3"})");
  EXPECT_TRUE(last_chart().by_rows);
  ok(s, "insert.chart", R"({"range":"A1:D3"})");
  EXPECT_FALSE(last_chart().by_rows);
  // Sizes are held to what "chart.set" accepts.
  ok(s, "insert.chart", R"({"range":"A1:D3","width":1e300,"height":-5,"mode":"oneCell"})");
  EXPECT_EQ(last_chart().anchor.width, 10000.0f);
  EXPECT_EQ(last_chart().anchor.height, 20.0f);
  EXPECT_EQ(last_chart().anchor.mode, cellwright_model::features::AnchorMode::MoveOnly);
  // A block that ends in the last column puts the chart in the last column.
  ok(s, "insert.chart", R"({"range":"1:2"})");
  EXPECT_EQ(last_chart().anchor.cell, cellwright_core::addr::CellRef(0, 16383));
  EXPECT_EQ(last_chart().source, "Sheet1!1:2");
}

TEST_F(Charts, TheSelectionAndSheetNames) {
  ok(s, "sheet.rename", R"({"name":"Q1 Sales"})");
  grid({{"", "Q1", "Q2"}, {"North", "#", "#"}, {"South", "#", "#"}});
  ok(s, "selection.set", R"({"range":"B2"})");
  ok(s, "insert.chart", R"({"type":"line","subtype":"stacked100"})");
  const auto& c = last_chart();
  EXPECT_EQ(c.kind, ChartKind::Line);
  EXPECT_EQ(c.source, "'Q1 Sales'!A1:C3");
  ASSERT_EQ(c.series.size(), 2u);
  EXPECT_EQ(c.series[0].name, "'Q1 Sales'!$B$1");
  EXPECT_EQ(c.series[0].categories, "'Q1 Sales'!$A$2:$A$3");
}

TEST_F(Charts, ScatterOverNumericColumns) {
  grid({{"X", "Y1", "Y2"}, {"#", "#", "#"}, {"#", "#", "#"}});
  ok(s, "insert.chart", R"({"range":"A1:C3","type":"scatter"})");
  const auto& c = last_chart();
  EXPECT_EQ(c.kind, ChartKind::Scatter);
  ASSERT_EQ(c.series.size(), 2u);
  EXPECT_EQ(c.series[0].categories, "Sheet1!$A$2:$A$3");
  EXPECT_EQ(c.series[1].name, "Sheet1!$C$1");
}

TEST_F(Charts, RefusalsLeaveTheDocumentAlone) {
  struct Case {
    const char* params;
    const char* error;
  } cases[] = {
      {R"({"range":"A1:A1000001"})",
       "invalid parameters for `insert.chart`: range too large for a chart"},
      {R"({"range":"A1:B2","at":"nowhere"})",
       "invalid parameters for `cell`: invalid cell reference `nowhere` for `at`"},
      {R"({"range":"Nope!A1:B2"})", nullptr},
  };
  for (const Case& c : cases) {
    std::string e = fails(s, "insert.chart", c.params);
    if (c.error) {
      EXPECT_EQ(e, c.error) << c.params;
    }
    EXPECT_TRUE(sheet().charts.empty()) << c.params;
  }
  // Exactly a million cells is allowed.
  EXPECT_EQ(ok(s, "insert.chart", R"({"range":"A1:A1000000"})"), Json::parse(R"({"chart":1})"));
}

TEST_F(Charts, WholeColumnsChartTheDataInThem) {
  // A table in B2:D4 under whole columns chosen by their headings, through the selection and
  // through the range parameter; the recommendation takes the same block.
  ok(s, "range.setValues",
     R"({"range":"B2","values":[["Month","North","South"],["Jan",1,2],["Feb",3,4]]})");
  const std::vector<Series> want = {series("Sheet1!$C$2", "Sheet1!$B$3:$B$4", "Sheet1!$C$3:$C$4"),
                                    series("Sheet1!$D$2", "Sheet1!$B$3:$B$4", "Sheet1!$D$3:$D$4")};
  ok(s, "selection.set", R"({"range":"B:D"})");
  ok(s, "insert.chart", R"({"type":"column"})");
  EXPECT_EQ(last_chart().series, want);
  EXPECT_EQ(last_chart().source, "Sheet1!B2:D4");
  ok(s, "insert.chart", R"({"range":"A:XFD","type":"line"})");
  EXPECT_EQ(last_chart().series, want);
  ok(s, "insert.recommendedCharts", R"({"range":"B:D"})");
  EXPECT_EQ(last_chart().series, want);
  // A block within the bound keeps its empty rows, as chosen.
  ok(s, "insert.chart", R"({"range":"B2:D6"})");
  EXPECT_EQ(last_chart().series[0].values, "Sheet1!$C$3:$C$6");
}

TEST_F(Charts, RecommendedChartsRunsTheInsert) {
  grid({{"Region", "Q1"}, {"North", "#"}});
  EXPECT_EQ(ok(s, "insert.recommendedCharts", R"({"range":"A1:B2","type":"pie"})"),
            Json::parse(R"({"chart":1})"));
  EXPECT_EQ(last_chart().kind, ChartKind::Pie);
  ok(s, "insert.recommendedCharts", R"({"range":"A1:B2"})");
  EXPECT_EQ(last_chart().kind, ChartKind::ColumnClustered);
  EXPECT_EQ(insert::with(Json::array(), "type", "auto"), Json::parse(R"({"type":"auto"})"));
  // One undo step takes the recommended chart away.
  ok(s, "edit.undo");
  EXPECT_EQ(sheet().charts.size(), 1u);
}

}  // namespace insert_chart_test
