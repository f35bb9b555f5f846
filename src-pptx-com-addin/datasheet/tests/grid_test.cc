#include "plv_pptx_datasheet/grid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "plv_json/json.h"

namespace plv_pptx_datasheet::grid {
namespace {

using plv_json::must_parse;

std::string series_of(std::string_view doc) {
  const plv_json::Value d = must_parse(doc);
  return plv_json::dump(Grid::from_document(d).series_data());
}

// A row of cells written compactly: null empty, numbers, strings.
std::string shown(std::string_view doc) {
  const Grid g = Grid::from_document(must_parse(doc));
  std::string out;
  for (const auto& r : g.rows) {
    out += "(";
    for (std::size_t i = 0; i < r.size(); ++i) {
      if (i) out += ",";
      switch (r[i].kind) {
        case Cell::Kind::Empty:
          out += "_";
          break;
        case Cell::Kind::Number:
          out += format_number(r[i].number);
          break;
        case Cell::Kind::Text:
          out += r[i].text;
          break;
      }
    }
    out += ")";
  }
  return out;
}

TEST(FormatNumber, WholeNumbersPlainOthersShortestWithoutExponent) {
  const struct {
    double x;
    const char* text;
  } cases[] = {
      {3, "3"},
      {-3, "-3"},
      {2.5, "2.5"},
      {-0.0, "0"},
      {0.1, "0.1"},
      {1e20, "100000000000000000000"},
      {1.5e-7, "0.00000015"},
      {1e16, "10000000000000000"},
      {8999999999999999, "8999999999999999"},
      {2020, "2020"},
      {NAN, "NaN"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.x), c.text) << c.x;
}

TEST(GridCell, FromAndToJson) {
  EXPECT_EQ(Cell::from_json(nullptr), Cell::empty());
  EXPECT_EQ(Cell::from_json(""), Cell::empty());
  EXPECT_EQ(Cell::from_json(true), Cell::of_text("true"));
  EXPECT_EQ(Cell::from_json(false), Cell::of_text("false"));
  EXPECT_EQ(Cell::from_json(must_parse(R"({"x":1})")), Cell::of_text(R"({"x":1})"));
  EXPECT_EQ(Cell::from_json(std::int64_t{7}), Cell::of_number(7));
  EXPECT_EQ(Cell::from_json("a"), Cell::of_text("a"));

  // Values keep integers apart from fractions; labels are texts.
  EXPECT_TRUE(plv_json::equal(Cell::to_json(Cell::of_number(2020), false), std::int64_t{2020}));
  EXPECT_TRUE(plv_json::equal(Cell::to_json(Cell::of_number(0.5), false), 0.5));
  EXPECT_TRUE(plv_json::equal(Cell::to_json(Cell::of_number(1e16), false), 1e16));
  EXPECT_TRUE(Cell::to_json(Cell::of_number(NAN), false).is_null());
  EXPECT_TRUE(Cell::to_json(Cell::empty(), false).is_null());
  EXPECT_EQ(Cell::to_json(Cell::empty(), true), plv_json::Value(""));
  EXPECT_EQ(Cell::to_json(Cell::of_number(2020), true), plv_json::Value("2020"));
  EXPECT_EQ(Cell::to_json(Cell::of_number(1e16), true), plv_json::Value("10000000000000000"));
}

TEST(GridLayout, OfChartType) {
  EXPECT_EQ(layout_of_chart_type("pie"), Layout::CategoryValue);
  EXPECT_EQ(layout_of_chart_type("donut"), Layout::CategoryValue);
  EXPECT_EQ(layout_of_chart_type("scatter"), Layout::PointRows);
  EXPECT_EQ(layout_of_chart_type("bubble"), Layout::PointRows);
  EXPECT_EQ(layout_of_chart_type("barMekko"), Layout::WidthRowThenHeightRows);
  EXPECT_EQ(layout_of_chart_type("Pie"), Layout::SeriesRows);
  EXPECT_EQ(layout_of_chart_type(""), Layout::SeriesRows);
}

TEST(GridFromDocument, OrientationFollowsTheDocument) {
  const char* bar = R"({"chartType":"bar","seriesData":[["","A","B"],["S1",1,2]]})";
  EXPECT_EQ(shown(bar), "(_,S1)(A,1)(B,2)");
  EXPECT_EQ(
      shown(
          R"({"chartType":"bar","isDataTransposed":false,"seriesData":[["","A","B"],["S1",1,2]]})"),
      "(_,A,B)(S1,1,2)");
  // Anything but false transposes.
  EXPECT_EQ(shown(R"({"isDataTransposed":"no","seriesData":[[1,2]]})"), "(1)(2)");
  // Scatter is never transposed.
  EXPECT_EQ(
      shown(R"({"chartType":"scatter","isDataTransposed":true,"seriesData":[["x","y"],[1,2]]})"),
      "(x,y)(1,2)");
  // Ragged rows are padded; rows that are not arrays are empty rows.
  EXPECT_EQ(shown(R"({"isDataTransposed":false,"seriesData":[[1],5,[1,2,3]]})"),
            "(1,_,_)(_,_,_)(1,2,3)");
  // No data: one empty cell.
  EXPECT_EQ(shown(R"({"chartType":"bar"})"), "(_)");
  EXPECT_EQ(shown(R"({"seriesData":{}})"), "(_)");
  EXPECT_EQ(shown(R"({"seriesData":[]})"), "(_)");
}

TEST(GridSeriesData, RolesAndTrimming) {
  // No data at all gives one empty row.
  EXPECT_EQ(series_of(R"({"chartType":"bar"})"), "[[]]");
  // Round trip of a transposed bar chart.
  EXPECT_EQ(series_of(R"({"chartType":"bar","seriesData":[["","A","B"],["S1",1,2]]})"),
            R"([["","A","B"],["S1",1,2]])");
  // Labels become texts, values numbers; an empty value is null and an empty label "".
  EXPECT_EQ(
      series_of(
          R"({"isDataTransposed":false,"seriesData":[["",2020,""],["S1",2020,0.5],[7,"",1e16]]})"),
      R"([["","2020",""],["S1",2020,0.5],["7",null,10000000000000000]])");
  // Trailing empty columns and empty middle rows are dropped, the first row never.
  EXPECT_EQ(
      series_of(
          R"({"isDataTransposed":false,"seriesData":[["a","b",null],[null,null],["c","d",""]]})"),
      R"([["a","b"],["c","d"]])");
  EXPECT_EQ(series_of(R"({"isDataTransposed":false,"seriesData":[[null,null],["c",1]]})"),
            R"([["",""],["c",1]])");
  // Scatter: only the first row is labels.
  EXPECT_EQ(series_of(R"({"chartType":"scatter","seriesData":[["x","y"],[1,2],["3",4]]})"),
            R"([["x","y"],[1,2],["3",4]])");
  // A large value keeps its magnitude as a float.
  EXPECT_EQ(series_of(R"({"isDataTransposed":false,"seriesData":[["",""],["S",1e16]]})"),
            R"([["",""],["S",10000000000000000]])");
  // Booleans come back as texts.
  EXPECT_EQ(series_of(R"({"isDataTransposed":false,"seriesData":[["",""],["S",true]]})"),
            R"([["",""],["S","true"]])");
}

TEST(GridFromCells, KeepsTheDocumentsShape) {
  const auto doc = must_parse(R"({"chartType":"pie"})");
  Rows rows = {{Cell::empty(), Cell::of_text("S")}, {Cell::of_text("A")}};
  const Grid g = Grid::from_cells(doc, rows);
  EXPECT_TRUE(g.transposed);
  EXPECT_EQ(g.layout, Layout::CategoryValue);
  ASSERT_EQ(g.rows.size(), 2u);
  EXPECT_EQ(g.rows[1].size(), 2u);
  EXPECT_TRUE(Grid::from_cells(doc, {}).rows.empty());
  // Transposed back: column k of the shown rows is row k of the data.
  EXPECT_EQ(plv_json::dump(g.series_data()), R"([["","A"],["S",null]])");
}

}  // namespace
}  // namespace plv_pptx_datasheet::grid
