// A chart edited in Cellwright (its data range, a series removed, its categories, its type, a
// series' colour) and saved is the edited chart when the file is opened again: Cellwright draws
// the same series with the same names, values, kinds and colours over the same categories, and
// LibreOffice finds the same ranges.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "cellwright_chart/resolve.h"
#include "cellwright_model/features_json.h"
#include "engine_fixture.h"

namespace chart_edits_peers_test {

using cellwright_model::features::Chart;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

// What Cellwright draws of a chart: its categories, and each series' name, kind, axis, colour,
// values and their format, as the chart view resolves them against the workbook. (A chart of
// one kind and a combination of series of that kind are drawn alike.)
std::string drawn(const cellwright_model::workbook::Workbook& wb, const Chart& c) {
  const cellwright_chart::ChartData d = cellwright_chart::resolve::resolve(wb, 0, c);
  std::string out = "categories:";
  for (const auto& cat : d.categories) out += " " + cat;
  for (const auto& ser : d.series) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", ser.color.r, ser.color.g, ser.color.b);
    out += "\n" + ser.name + " " + std::string(cellwright_model::features::name(ser.kind)) +
           (ser.secondary ? " secondary " : " ") + colour + " " + ser.number_format + ":";
    for (const auto& v : ser.values) out += v ? " " + std::to_string(*v) : std::string(" -");
  }
  return out;
}

struct ChartEdits : engine_fixture::PeerBook {
  // Saves the book at `file` and opens it in a session of its own, whose one chart must be drawn
  // as this book's last chart is.
  void expect_drawn_alike_when_opened(const std::string& file) {
    ok(s, "file.save", Json{{"path", file}}.dump());
    cellwright_engine::Session other;
    ok(other, "file.open", Json{{"path", file}}.dump());
    const auto& charts = other.active_doc()->workbook->sheet(0)->charts;
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(drawn(*other.active_doc()->workbook, charts[0]),
              drawn(*doc().workbook, sheet().charts.back()));
  }
};

TEST_F(ChartEdits, AnEditedChartIsTheEditedOneWhenItsFileIsOpenedAgain) {
  using Edit = std::pair<std::string, std::string>;
  const struct {
    std::string what;
    std::vector<Edit> edits;
  } cases[] = {
      {"range widened", {{"chart.selectData", R"({"range":"Sheet1!A1:D7"})"}}},
      {"first series removed", {{"chart.selectData", R"({"removeSeries":[0]})"}}},
      {"categories narrowed", {{"chart.selectData", R"({"categories":"Sheet1!$A$2:$A$5"})"}}},
      {"by rows", {{"chart.selectData", R"({"range":"Sheet1!A1:D4","byRows":true})"}}},
      {"to lines with markers", {{"chart.changeType", R"({"type":"line","subtype":"markers"})"}}},
      {"to stacked bars", {{"chart.changeType", R"({"type":"bar","subtype":"stacked"})"}}},
      {"to a pie", {{"chart.changeType", R"({"type":"pie"})"}}},
      {"to a combination", {{"chart.changeType", R"({"type":"combo"})"}}},
      {"recoloured, then a series added",
       {{"chart.formatSelection", R"({"series":1,"color":"#336699"})"},
        {"chart.selectData", R"({"range":"Sheet1!A1:D7"})"}}},
  };
  quarters();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    while (!sheet().charts.empty()) ok(s, "chart.delete");
    ok(s, "insert.chart", R"({"range":"A1:C7","type":"column"})");
    for (const auto& [id, params] : c.edits) ok(s, id, params);
    const Chart edited = sheet().charts.back();
    const std::string file = at("edited.xlsx");
    expect_drawn_alike_when_opened(file);

    // LibreOffice draws the series over the ranges the edit left.
    const std::string lo = run("timeout 300 /usr/bin/python3 " + std::string(plv_test_data_dir) +
                               "/../../../xlsx/tools/lo_objects.py --charts " +
                               (dir / "profile").string() + " " + file + " 2>&1");
    for (const auto& ser : edited.series) {
      const std::size_t bang = ser.values.find('!');
      const std::string cells =
          "\"$" + ser.values.substr(0, bang) + "." + ser.values.substr(bang + 1) + "\"";
      EXPECT_NE(lo.find(cells), std::string::npos) << cells << " in " << lo;
    }
  }
}

// A chart of one kind whose second series is drawn on the secondary axis (as a JSON workbook or
// a script gives it) keeps that axis through a save: Cellwright draws the opened file's series
// on the same axes, and openpyxl finds the second series in a plot group of its own on the
// secondary value axis, where the save put both series on the primary one.
TEST_F(ChartEdits, ASeriesOnTheSecondaryAxisStaysThereThroughASave) {
  quarters();
  using cellwright_model::features::ChartKind;
  for (const ChartKind kind : {ChartKind::ColumnClustered, ChartKind::ColumnStacked,
                               ChartKind::LineMarkers, ChartKind::Area}) {
    SCOPED_TRACE(std::string(cellwright_model::features::name(kind)));
    edit_book([&](cellwright_model::workbook::Workbook& wb) {
      Chart c;
      c.id = 1;
      c.kind = kind;
      c.anchor.cell = cellwright_core::addr::CellRef(0, 6);
      c.anchor.width = 400;
      c.anchor.height = 240;
      for (const char* col : {"B", "C", "D"}) {
        cellwright_model::features::Series ser;
        ser.name = std::string("Sheet1!$") + col + "$1";
        ser.values = std::string("Sheet1!$") + col + "$2:$" + col + "$7";
        ser.categories = "Sheet1!$A$2:$A$7";
        c.series.push_back(ser);
      }
      c.series[1].secondary = true;
      wb.sheet_mut(0)->charts = {c};
    });
    const Chart made = sheet().charts.back();
    const std::string file = at("secondary.xlsx");
    expect_drawn_alike_when_opened(file);
    // openpyxl ties no axes to an area group it reads: the areas are held by the open above.
    if (made.kind == ChartKind::Area) continue;
    const std::string group = made.kind == ChartKind::LineMarkers ? "lineChart" : "barChart";
    EXPECT_EQ(python(R"(import sys, openpyxl
ch = openpyxl.load_workbook(sys.argv[1]).active._charts[0]
for group in ch._charts:
    print(group.tagname, group.y_axis.axPos, [s.val.numRef.f for s in group.series])
)",
                     file),
              group + " l ['Sheet1!$B$2:$B$7', 'Sheet1!$D$2:$D$7']\n" + group +
                  " r ['Sheet1!$C$2:$C$7']\n");
  }
}

}  // namespace chart_edits_peers_test
