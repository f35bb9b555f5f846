// Charts with other programs: LibreOffice (through its UNO API, tools/lo_objects.py --charts)
// lists the charts of our file with the ranges and trend lines we wrote; openpyxl opens our
// file and finds each chart's series references; LibreOffice's own xlsx of our charts reads
// back as the same records' kinds and ranges; a combination keeps its scatter series; and
// LibreOffice draws the sparklines we write.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/features_json.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "month_table.h"
#include "peer_tools.h"

namespace chart_peers_test {

namespace fs = std::filesystem;
using namespace cellwright_model;
using cellwright_core::value::Value;
using features::ChartKind;
using peer_tools::have;
using peer_tools::run;
using peer_tools::slurp;
using peer_tools::spit;
using peer_tools::TempDir;

fs::path tools_dir() { return fs::path(plv_test_data_dir).parent_path().parent_path() / "tools"; }

features::Chart chart_of(ChartKind kind, std::uint32_t id, std::uint32_t row, bool trend) {
  features::Chart c;
  c.id = id;
  c.kind = kind;
  c.title = std::string(features::name(kind));
  c.anchor.cell = cellwright_core::addr::CellRef(row, 5);
  c.anchor.width = 400;
  c.anchor.height = 240;
  for (const char* col : {"B", "C"}) {
    features::Series s;
    s.name = std::string("'My Data'!$") + col + "$1";
    s.categories = "'My Data'!$A$2:$A$9";
    s.values = std::string("'My Data'!$") + col + "$2:$" + col + "$9";
    c.series.push_back(s);
  }
  if (trend) {
    features::Trendline t;
    t.width = 2.5f;
    t.color = style::Color::rgb(0xC00000);
    c.series[0].trendlines.push_back(t);
  }
  return c;
}

// "My Data" with eight months of sales and costs and four charts beside them.
workbook::Workbook book() {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  auto& sh = *wb.sheets[0];
  sh.name = "My Data";
  sh.set_value(0, 0, Value::text("Month"));
  sh.set_value(0, 1, Value::text("Sales"));
  sh.set_value(0, 2, Value::text("Cost"));
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug"};
  for (std::uint32_t r = 1; r <= 8; ++r) {
    sh.set_value(r, 0, Value::text(months[r - 1]));
    sh.set_value(r, 1, Value::number(10.0 * r + (r % 3) * 4));
    sh.set_value(r, 2, Value::number(7.0 * r));
  }
  sh.charts.push_back(chart_of(ChartKind::ColumnClustered, 1, 0, true));
  sh.charts.push_back(chart_of(ChartKind::LineMarkers, 2, 14, false));
  sh.charts.push_back(chart_of(ChartKind::Pie, 3, 28, false));
  features::Chart combo = chart_of(ChartKind::Combo, 4, 42, false);
  combo.series[1].kind = ChartKind::Line;
  sh.charts.push_back(combo);
  return wb;
}

fs::path write_book(const TempDir& dir) {
  auto bytes = cellwright_xlsx::write::write_xlsx(book(), cellwright_xlsx::XlsxKind::Xlsx);
  EXPECT_TRUE(bytes);
  return spit(dir.path / "charts.xlsx", bytes ? *bytes : cellwright_xlsx::package::Bytes());
}

// A chart record as JSON, with the sheet name unquoted as our writer spells it.
std::string record_text(const features::Chart& c) {
  std::string out;
  cellwright_core::json::Writer w(out);
  features::write(w, c);
  for (auto at = out.find("'Data'"); at != std::string::npos; at = out.find("'Data'"))
    out.replace(at, 6, "Data");
  return out;
}

TEST(ChartPeers, LibreOfficeListsOurChartsWithTheirRangesAndTrendline) {
  if (!have("command -v soffice") || !have("/usr/bin/python3 -c 'import uno'"))
    GTEST_SKIP() << "LibreOffice with python3-uno is not installed";
  TempDir dir;
  const fs::path file = write_book(dir);
  const std::string out =
      run("timeout 300 /usr/bin/python3 " + (tools_dir() / "lo_objects.py").string() +
          " --charts " + (dir.path / "profile").string() + " " + file.string());
  // One line: the sheet with its four charts, in order.
  EXPECT_EQ(out.find("error"), std::string::npos) << out;
  const std::string b =
      "{\"ranges\": {\"label\": \"$'My Data'.$B$1\", \"values-y\": \"$'My "
      "Data'.$B$2:$B$9\"}, \"trendlines\": ";
  const std::string c =
      "{\"ranges\": {\"label\": \"$'My Data'.$C$1\", \"values-y\": \"$'My "
      "Data'.$C$2:$C$9\"}, \"trendlines\": 0}";
  const std::string want =
      "[{\"charts\": [{\"series\": [" + b + "1}, " + c + "], \"types\": [\"ColumnChartType\"]}, " +
      "{\"series\": [" + b + "0}, " + c + "], \"types\": [\"LineChartType\"]}, " +
      "{\"series\": [" + b + "0}, " + c + "], \"types\": [\"PieChartType\"]}, " + "{\"series\": [" +
      b + "0}, " + c +
      "], \"types\": [\"ColumnChartType\", \"LineChartType\"]}], \"name\": \"My Data\"}]\n";
  EXPECT_EQ(out, want);
}

TEST(ChartPeers, OpenpyxlOpensOurChartsWithTheirReferences) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is missing";
  TempDir dir;
  const fs::path file = write_book(dir);
  const std::string script =
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "for chart in ws._charts:\n"
      "    for ch in chart._charts:\n"
      "        print(type(ch).__name__, [(s.tx.strRef.f, s.val.numRef.f, len(s.trendline and "
      "[s.trendline] or [])) for s in ch.series])\n";
  spit(dir.path / "charts.py", script);
  const std::string out =
      run("/usr/bin/python3 " + (dir.path / "charts.py").string() + " " + file.string() + " 2>&1");
  const std::string s1 = "(\"'My Data'!$B$1\", \"'My Data'!$B$2:$B$9\", ";
  const std::string s2 = "(\"'My Data'!$C$1\", \"'My Data'!$C$2:$C$9\", 0)";
  EXPECT_EQ(out, "BarChart [" + s1 + "1), " + s2 + "]\nLineChart [" + s1 + "0), " + s2 +
                     "]\nPieChart [" + s1 + "0), " + s2 + "]\nBarChart [" + s1 +
                     "0)]\nLineChart [" + s2 + "]\n");
}

// A chart over a table, its series written as structured references, is saved with the points
// of the table's cells in its caches, which openpyxl reads back: a reader that draws from the
// caches shows the data and its labels.
TEST(ChartPeers, OpenpyxlReadsTheCachedPointsOfATablesSeries) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is missing";
  workbook::Workbook wb = book();
  auto& sh = *wb.sheets[0];
  sh.tables.push_back(month_table::monthly());
  features::Chart c = chart_of(ChartKind::ColumnClustered, 1, 0, false);
  c.series.resize(1);
  c.series[0].name = std::nullopt;
  c.series[0].categories = "Monthly[Month]";
  c.series[0].values = "Monthly[[#Data],[Cost]]";
  sh.charts = {c};
  TempDir dir;
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path file = spit(dir.path / "table_chart.xlsx", *bytes);
  const std::string script =
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "s = ws._charts[0]._charts[0].series[0]\n"
      "print(s.cat.strRef.f, [(p.idx, p.v) for p in s.cat.strRef.strCache.pt])\n"
      "print(s.val.numRef.f, [(p.idx, format(p.v, 'g')) for p in s.val.numRef.numCache.pt])\n";
  spit(dir.path / "caches.py", script);
  const std::string out =
      run("/usr/bin/python3 " + (dir.path / "caches.py").string() + " " + file.string() + " 2>&1");
  std::ostringstream labels, values;
  for (std::uint32_t r = 1; r <= 8; ++r) {
    labels << (r > 1 ? ", " : "") << "(" << r - 1 << ", '" << sh.value(r, 0).as_text() << "')";
    values << (r > 1 ? ", " : "") << "(" << r - 1 << ", '" << sh.value(r, 2).as_number() << "')";
  }
  EXPECT_EQ(out, "Monthly[Month] [" + labels.str() + "]\nMonthly[[#Data],[Cost]] [" + values.str() +
                     "]\n");
}

// The file an openpyxl script writes into the path it is given, as made; empty when the
// script fails.
fs::path made_by_openpyxl(const TempDir& dir, std::string_view script) {
  const fs::path made = dir.path / "made.xlsx";
  spit(dir.path / "make.py", std::string(script));
  const std::string said =
      run("/usr/bin/python3 " + (dir.path / "make.py").string() + " " + made.string() + " 2>&1");
  EXPECT_EQ(said, "");
  return said.empty() ? made : fs::path();
}

// The file an openpyxl script writes into the path it is given, read and saved by us.
fs::path saved_by_us(const TempDir& dir, std::string_view script) {
  const fs::path made = made_by_openpyxl(dir, script), ours = dir.path / "ours.xlsx";
  if (made.empty()) return {};
  auto r = cellwright_xlsx::read::read_xlsx(slurp(made));
  if (!r) return {};
  auto bytes = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  if (!bytes) return {};
  return spit(ours, *bytes);
}

// The file as LibreOffice saves it again as xlsx, under "lo" in the folder; an empty path
// when it wrote none.
fs::path resaved_by_libreoffice(const TempDir& dir, const fs::path& file) {
  const fs::path out_dir = dir.path / "lo";
  fs::create_directories(out_dir);
  run("timeout 240 soffice -env:UserInstallation=file://" + (dir.path / "profile").string() +
      " --headless --convert-to xlsx --outdir " + out_dir.string() + " " + file.string() +
      " >/dev/null 2>&1");
  const fs::path out = out_dir / file.filename();
  return fs::exists(out) ? out : fs::path();
}

// What an openpyxl script prints of a file.
std::string openpyxl_says(const TempDir& dir, std::string_view script, const fs::path& file) {
  spit(dir.path / "say.py", std::string(script));
  return run("/usr/bin/python3 " + (dir.path / "say.py").string() + " " + file.string() + " 2>&1");
}

// Columns over categories of two columns, a year written once over its quarters, as openpyxl
// makes them (a reference without a cache): our save caches them as the two levels of four
// points that openpyxl reads back, where a flat cache gave the four columns eight labels.
// (openpyxl reads no point count of a multi-level cache.)
TEST(ChartPeers, OpenpyxlReadsTheLevelsOfCategoriesOfTwoColumns) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is missing";
  TempDir dir;
  const fs::path ours = saved_by_us(dir, R"(import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference
wb = Workbook()
ws = wb.active
ws.title = "Data"
for row in (["Year", "Quarter", "Sales"], ["2023", "Q1", 1], [None, "Q2", 2], ["2024", "Q1", 3],
            [None, "Q2", 4]):
    ws.append(row)
bars = BarChart()
bars.add_data(Reference(ws, min_col=3, min_row=1, max_row=5), titles_from_data=True)
bars.set_categories(Reference(ws, min_col=1, max_col=2, min_row=2, max_row=5))
ws.add_chart(bars, "E2")
wb.save(sys.argv[1])
)");
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(openpyxl_says(dir, R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["Data"]
cat = ws._charts[0]._charts[0].series[0].cat
ref = cat.multiLvlStrRef
print(ref.f if ref else cat)
print([[(p.idx, p.v) for p in level.pt] for level in ref.multiLvlStrCache.lvl])
)", ours),
            "Data!$A$2:$B$5\n[[(0, 'Q1'), (1, 'Q2'), (2, 'Q1'), (3, 'Q2')], [(0, '2023'), (2, "
            "'2024')]]\n");
}

// Scatter series over X labels (text cells, and a literal of texts) beside one over X numbers,
// as LibreOffice writes a scatter over labels: our save caches the labels as text, as Excel
// writes them, where a number cache had kept none of them and left the points without X values.
TEST(ChartPeers, OpenpyxlReadsTheLabelsOfScatterXValues) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is missing";
  TempDir dir;
  const fs::path ours = saved_by_us(dir, R"(import sys
from openpyxl import Workbook
from openpyxl.chart import ScatterChart, Reference, Series
from openpyxl.chart.data_source import AxDataSource, StrData, StrRef, StrVal
wb = Workbook()
ws = wb.active
ws.title = "Data"
for row in (["Q", "X", "Y"], ["Q1", 1, 4], ["Q2", 2, 6], ["Q3", 4, 5]):
    ws.append(row)
chart = ScatterChart()
x = Reference(ws, min_col=2, min_row=2, max_row=4)
labels = Series(Reference(ws, min_col=3, min_row=2, max_row=4), x, title="labels")
labels.xVal = AxDataSource(strRef=StrRef("Data!$A$2:$A$4"))
numbers = Series(Reference(ws, min_col=3, min_row=2, max_row=4), x, title="numbers")
literal = Series(Reference(ws, min_col=3, min_row=2, max_row=4), x, title="literal")
literal.xVal = AxDataSource(strLit=StrData(ptCount=3, pt=[StrVal(idx=i, v=v)
                                                        for i, v in enumerate("abc")]))
chart.series += [labels, numbers, literal]
ws.add_chart(chart, "E2")
wb.save(sys.argv[1])
)");
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(openpyxl_says(dir, R"(import sys, openpyxl
chart = openpyxl.load_workbook(sys.argv[1])["Data"]._charts[0]
for s in chart.series:
    x = s.xVal
    if x.strRef:
        print("text", x.strRef.f, [p.v for p in x.strRef.strCache.pt])
    elif x.numRef:
        print("numbers", x.numRef.f, [p.v for p in x.numRef.numCache.pt])
    else:
        print("literal", [p.v for p in x.strLit.pt] if x.strLit else x)
)",
                          ours),
            "text Data!$A$2:$A$4 ['Q1', 'Q2', 'Q3']\n"
            "numbers Data!$B$2:$B$4 [1.0, 2.0, 4.0]\n"
            "literal ['a', 'b', 'c']\n");
}

// A series of literal values and labels, its second point left out as Excel leaves out an empty
// cell: our save keeps the third point third, where it became the second.
TEST(ChartPeers, OpenpyxlReadsLiteralPointsAtTheirPlaces) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is missing";
  TempDir dir;
  const fs::path ours = saved_by_us(dir, R"(import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference, Series
from openpyxl.chart.data_source import (AxDataSource, NumData, NumDataSource, NumVal, StrData,
                                        StrVal)
wb = Workbook()
bars = BarChart()
s = Series(Reference(wb.active, min_col=1, min_row=1, max_row=3))
s.val = NumDataSource(numLit=NumData(ptCount=3, pt=[NumVal(idx=0, v=1), NumVal(idx=2, v=3)]))
s.cat = AxDataSource(strLit=StrData(ptCount=3, pt=[StrVal(idx=0, v="a"), StrVal(idx=2, v="c")]))
bars.series.append(s)
wb.active.add_chart(bars, "E2")
wb.save(sys.argv[1])
)");
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(openpyxl_says(dir, R"(import sys, openpyxl
s = openpyxl.load_workbook(sys.argv[1]).active._charts[0]._charts[0].series[0]
print([(p.idx, p.v) for p in s.val.numLit.pt], [(p.idx, p.v) for p in s.cat.strLit.pt])
)", ours),
            // openpyxl reads the empty label as the text None.
            "[(0, 1.0), (2, 3.0)] [(0, 'a'), (1, 'None'), (2, 'c')]\n");
}

TEST(ChartPeers, LibreOfficeSavedChartsReadBackAsRecords) {
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  const fs::path file = write_book(dir);
  const fs::path out_dir = dir.path / "lo";
  fs::create_directories(out_dir);
  run("timeout 240 soffice -env:UserInstallation=file://" + (dir.path / "profile").string() +
      " --headless --convert-to xlsx --outdir " + out_dir.string() + " " + file.string() +
      " >/dev/null 2>&1");
  auto lo = slurp(out_dir / "charts.xlsx");
  ASSERT_FALSE(lo.empty()) << "LibreOffice wrote no xlsx";
  auto r = cellwright_xlsx::read::read_xlsx(lo);
  ASSERT_TRUE(r);
  const auto& got = r->workbook.sheets[0]->charts;
  const auto want = book().sheets[0]->charts;
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(features::name(want[i].kind));
    EXPECT_EQ(got[i].anchor.cell, want[i].anchor.cell);
    EXPECT_EQ(got[i].title, want[i].title);
    ASSERT_EQ(got[i].series.size(), want[i].series.size());
    for (std::size_t k = 0; k < got[i].series.size(); ++k) {
      EXPECT_EQ(got[i].series[k].values, want[i].series[k].values);
      EXPECT_EQ(got[i].series[k].categories, want[i].series[k].categories);
      EXPECT_EQ(got[i].series[k].name, want[i].series[k].name);
      EXPECT_EQ(got[i].series[k].trendlines.size(), want[i].series[k].trendlines.size());
    }
  }
  EXPECT_EQ(got[0].kind, ChartKind::ColumnClustered);
  EXPECT_EQ(got[2].kind, ChartKind::Pie);
  EXPECT_EQ(got[3].kind, ChartKind::Combo);
  EXPECT_EQ(got[3].series[1].kind, ChartKind::Line);
  ASSERT_EQ(got[0].series[0].trendlines.size(), 1u);
  // LibreOffice keeps line widths in hundredths of a millimetre: 2.5 pt is 88, 31680 EMU.
  ASSERT_TRUE(got[0].series[0].trendlines[0].width);
  EXPECT_NEAR(*got[0].series[0].trendlines[0].width, 2.5f, 0.01f);
}

// Charts of one series without titles of their own, as openpyxl writes them: a pie, columns
// with a legend and columns without, beside columns of two series, a chart whose automatic
// title the file deletes, columns of two series under an automatic title and a pie of two
// series (the first named in the file) under one. We draw the first three under the series'
// name, the next two untitled, the columns of two series under "Chart Title" and the pie under
// its first series' name;
// LibreOffice shows the same titles in our saved file, and its own save of that file reads back
// as the same titles.
TEST(ChartPeers, AutomaticTitlesAreShownAfterASave) {
  if (!have("/usr/bin/python3 -c 'import openpyxl, uno'") || !have("command -v soffice"))
    GTEST_SKIP() << "openpyxl or LibreOffice with python3-uno is not installed";
  TempDir dir;
  const fs::path ours = saved_by_us(dir, R"(import sys, zipfile
from openpyxl import Workbook
from openpyxl.chart import BarChart, PieChart, Reference
from openpyxl.chart.series import SeriesLabel
wb = Workbook()
ws = wb.active
ws.title = "Data"
for row in [("Fruit", "Sales", "Cost"), ("Apples", 4, 2), ("Pears", 7, 5), ("Plums", 3, 1)]:
    ws.append(row)
sales = Reference(ws, min_col=2, min_row=1, max_row=4)
both = Reference(ws, min_col=2, max_col=3, min_row=1, max_row=4)
fruit = Reference(ws, min_col=1, min_row=2, max_row=4)
for n, (kind, data, legend) in enumerate([(PieChart, sales, True), (BarChart, sales, True),
                                          (BarChart, sales, False), (BarChart, both, True),
                                          (BarChart, sales, True), (BarChart, both, True),
                                          (PieChart, both, True)]):
    chart = kind()
    chart.add_data(data, titles_from_data=True)
    chart.set_categories(fruit)
    if not legend:
        chart.legend = None
    if kind is PieChart and data is both:
        chart.series[0].tx = SeriesLabel(v="Sales")
    chart.width, chart.height = 8, 5
    ws.add_chart(chart, "E%d" % (1 + 11 * n))
made = sys.argv[1] + ".tmp"
wb.save(made)
with zipfile.ZipFile(made) as src, zipfile.ZipFile(sys.argv[1], "w") as dst:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename == "xl/charts/chart5.xml":
            data = data.replace(b"<chart><plotArea>",
                                b'<chart><autoTitleDeleted val="1"/><plotArea>')
        if item.filename in ("xl/charts/chart6.xml", "xl/charts/chart7.xml"):
            data = data.replace(b"<chart><plotArea>",
                                b'<chart><title><overlay val="0"/></title><plotArea>')
        dst.writestr(item, data)
)");
  ASSERT_FALSE(ours.empty());
  const auto titles = [](const workbook::Workbook& wb) {
    std::vector<std::optional<std::string>> out;
    for (const auto& c : wb.sheets[0]->charts) out.push_back(c.title);
    return out;
  };
  const std::vector<std::optional<std::string>> untitled = {
      std::nullopt, std::nullopt, std::nullopt, std::nullopt, "", "Chart Title", "Sales"};
  const auto read = cellwright_xlsx::read::read_xlsx(slurp(ours));
  ASSERT_TRUE(read);
  EXPECT_EQ(titles(read->workbook), untitled);
  const std::string shown =
      run("timeout 300 /usr/bin/python3 " + (tools_dir() / "lo_objects.py").string() +
          " --titles " + (dir.path / "profile").string() + " " + ours.string());
  EXPECT_EQ(shown,
            "[{\"name\": \"Data\", \"titles\": [\"Sales\", \"Sales\", \"Sales\", null, null, "
            "\"Chart Title\", \"Sales\"]}]\n");
  const fs::path lo = resaved_by_libreoffice(dir, ours);
  ASSERT_FALSE(lo.empty()) << "LibreOffice wrote no xlsx";
  const auto back = cellwright_xlsx::read::read_xlsx(slurp(lo));
  ASSERT_TRUE(back);
  // LibreOffice writes the titles it shows as titles of their own.
  const std::vector<std::optional<std::string>> lo_titles = {"Sales",      "Sales", "Sales",
                                                             std::nullopt, "",      "Chart Title",
                                                             "Sales"};
  EXPECT_EQ(titles(back->workbook), lo_titles);
}

// Columns and bars stacked to 100% are drawn against an axis of percentages; LibreOffice, which
// labels an axis in the format the file gives it, labels the saved chart's axis the same way
// rather than from 0 to 1.
TEST(ChartPeers, LibreOfficeLabelsAHundredPercentStackInPercentages) {
  if (!have("command -v soffice") || !have("command -v pdftotext"))
    GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
  for (const ChartKind kind : {ChartKind::ColumnStacked100, ChartKind::BarStacked100}) {
    SCOPED_TRACE(features::name(kind));
    TempDir dir;
    workbook::Workbook wb = book();
    auto& charts = wb.sheets[0]->charts;
    charts.resize(1);
    charts[0].kind = kind;
    charts[0].series[0].trendlines.clear();
    const auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    const fs::path file = spit(dir.path / "shares.xlsx", *bytes);
    run("timeout 240 soffice -env:UserInstallation=file://" + (dir.path / "profile").string() +
        " --headless --convert-to pdf --outdir " + dir.path.string() + " " + file.string() +
        " >/dev/null 2>&1");
    const std::string text = run("pdftotext -layout " + (dir.path / "shares.pdf").string() + " -");
    EXPECT_NE(text.find("100%"), std::string::npos) << text;
    EXPECT_NE(text.find("60%"), std::string::npos) << text;
    EXPECT_EQ(text.find("0.6"), std::string::npos) << text;
  }
}

// openpyxl draws a bar chart with a scatter series of markers on numeric x values (the two plot
// groups on one pair of axes, as openpyxl and Excel write such a combination); we read it and
// save it, and we and openpyxl find the same combination in our file.
TEST(ChartPeers, BarWithScatterSeriesStaysBarWithScatterSeries) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  const fs::path original = dir.path / "combo.xlsx", ours = dir.path / "ours.xlsx";
  const fs::path make = dir.path / "make.py", look = dir.path / "look.py";
  std::ofstream(make) << R"(import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, ScatterChart, Reference, Series
wb = Workbook()
ws = wb.active
ws.title = "Data"
ws.append(["X", "Bars", "Points"])
for x, b, p in ((1, 4, 2.5), (2, 6, 3.5), (3, 5, 7.25), (4, 8, 6), (5, 7, 9.5)):
    ws.append([x, b, p])
bar = BarChart()
bar.add_data(Reference(ws, min_col=2, min_row=1, max_row=6), titles_from_data=True)
bar.set_categories(Reference(ws, min_col=1, min_row=2, max_row=6))
scatter = ScatterChart()
s = Series(Reference(ws, min_col=3, min_row=2, max_row=6), Reference(ws, min_col=1, min_row=2, max_row=6),
           title="Points")
s.marker.symbol = "diamond"
s.graphicalProperties.line.noFill = True
scatter.series.append(s)
scatter.scatterStyle = "lineMarker"
scatter.y_axis.axId = 100  # the bars' value axis: both groups on one pair of axes
bar += scatter
ws.add_chart(bar, "E2")
wb.save(sys.argv[1])
)";
  std::ofstream(look) << R"(import sys
from openpyxl import load_workbook
chart = load_workbook(sys.argv[1])["Data"]._charts[0]
for c in chart._charts:
    for s in c.series:
        x = s.xVal.numRef.f if s.xVal is not None and s.xVal.numRef is not None else None
        cat = s.cat is not None
        marker = s.marker.symbol if s.marker is not None else None
        line = s.spPr.ln.noFill if s.spPr is not None and s.spPr.ln is not None else None
        print(type(c).__name__, x, cat, marker, bool(line))
)";
  ASSERT_EQ(run("/usr/bin/python3 " + make.string() + " " + original.string() + " 2>&1"), "");

  auto r = cellwright_xlsx::read::read_xlsx(slurp(original));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->workbook.sheets[0]->charts.size(), 1u);
  const features::Chart read = r->workbook.sheets[0]->charts[0];
  EXPECT_EQ(read.kind, ChartKind::Combo);
  ASSERT_EQ(read.series.size(), 2u);
  EXPECT_EQ(read.series[0].kind, ChartKind::ColumnClustered);
  EXPECT_EQ(read.series[1].kind, ChartKind::Scatter);  // markers only
  EXPECT_EQ(read.series[1].categories, "'Data'!$A$2:$A$6");
  EXPECT_EQ(read.series[1].values, "'Data'!$C$2:$C$6");
  EXPECT_FALSE(read.series[1].secondary);
  EXPECT_FALSE(cellwright_xlsx::write::left_out(r->workbook).any());

  auto bytes = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  spit(ours, *bytes);
  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->workbook.sheets[0]->charts.size(), 1u);
  auto got = back->workbook.sheets[0]->charts[0];
  got.id = read.id;
  got.anchor = read.anchor;
  EXPECT_EQ(record_text(got), record_text(read));

  // openpyxl finds in our file a bar group and a scatter group whose series has numeric x
  // values, a marker and no line. (It cannot read its own file back: it takes a scatter
  // group's axes for value axes, and there the group shares the bars' category axis.) The
  // marker is openpyxl's own diamond.
  const std::string seen = run("/usr/bin/python3 " + look.string() + " " + ours.string() + " 2>&1");
  EXPECT_EQ(seen.substr(0, seen.find('\n') + 1), "BarChart None True None False\n");
  EXPECT_NE(seen.find("ScatterChart Data!$A$2:$A$6 False diamond True\n"), std::string::npos)
      << seen;
}

// A combination a chart part cannot hold (a pie series beside columns) is written with that
// series as columns, and the save says so.
TEST(ChartPeers, ACombinationTheFormatCannotHoldIsCounted) {
  auto wb = book();
  auto& combo = wb.sheets[0]->charts[3];
  EXPECT_EQ(cellwright_xlsx::write::left_out(wb).combined_series, 0u);
  combo.series[1].kind = ChartKind::Pie;
  const auto left = cellwright_xlsx::write::left_out(wb);
  EXPECT_EQ(left.combined_series, 1u);
  EXPECT_EQ(left.describe(), "1 series of a combination chart");
  combo.series[0].kind = ChartKind::Bubble;
  EXPECT_EQ(cellwright_xlsx::write::left_out(wb).combined_series, 2u);
}

// Bar charts made by openpyxl with what a chart record cannot hold: one with its series
// outlined in black dashes and inverted if negative, its categories in reverse order with their
// labels low and crossed at 10, its value axis from 1 to 1000 on a log scale stepped by 10, in
// hundreds and with a number format of its own; one plain; and one whose outline is only wide,
// whose second bar alone is inverted if negative and whose value axis has a minor unit shown
// by minor gridlines.
constexpr std::string_view kChartLooks = R"(import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference
from openpyxl.chart.axis import ChartLines, DisplayUnitsLabelList
from openpyxl.chart.marker import DataPoint
wb = Workbook()
ws = wb.active
ws.title = "Data"
ws.append(["Month", "Sales"])
for m, v in (("Jan", 4), ("Feb", -6), ("Mar", 50), ("Apr", 800)):
    ws.append([m, v])
for at, looks in (("D2", "many"), ("D20", None), ("D38", "few")):
    bar = BarChart()
    bar.add_data(Reference(ws, min_col=2, min_row=1, max_row=5), titles_from_data=True)
    bar.set_categories(Reference(ws, min_col=1, min_row=2, max_row=5))
    s = bar.series[0]
    if looks == "many":
        s.invertIfNegative = True
        s.graphicalProperties.solidFill = "4472C4"
        s.graphicalProperties.line.solidFill = "000000"
        s.graphicalProperties.line.prstDash = "dash"
        bar.x_axis.scaling.orientation = "maxMin"
        bar.x_axis.tickLblPos = "low"
        bar.x_axis.crossesAt = 10
        bar.y_axis.scaling.min = 1
        bar.y_axis.scaling.max = 1000
        bar.y_axis.scaling.logBase = 10
        bar.y_axis.majorUnit = 10
        bar.y_axis.dispUnits = DisplayUnitsLabelList(builtInUnit="hundreds")
        bar.y_axis.number_format = '0.0"k"'
    if looks == "few":
        s.graphicalProperties.line.width = 38100
        s.dPt.append(DataPoint(idx=1, invertIfNegative=True))
        bar.y_axis.minorGridlines = ChartLines()
        bar.y_axis.minorUnit = 25
    ws.add_chart(bar, at)
wb.save(sys.argv[1])
)";

// What openpyxl's own chart model finds in each chart part of a file, one line per part in the
// order of their numbers: "outline" for a filled series outlined in dashes, "barline" for bars
// outlined in a colour or width, "inverted" for bars or bubbles inverted if negative, "point"
// for a point of theirs inverted without its series, "bounds" for an axis of values or dates
// with a fixed bound, "log" for an axis of values on a log scale, "reversed" for an axis in
// reverse order, and for shown axes "format" for a number format not linked to the cells,
// "crossing" for a crossing elsewhere than at zero, "dispunits" for display units and "labelpos"
// for labels high or low; "units" for an axis of values or dates with a major unit that its
// labels or gridlines show, or a minor unit that its minor ticks or gridlines show; "ontick"
// for a value axis that crosses the categories on their tick marks. Of plot
// groups: "filled" for a filled radar, "ofpie" for a pie of pie or bar of pie, "serlines" for
// drawn series lines, "spacing" for bars of another gap or overlap than the written ones,
// "slices" for slices turned or a doughnut's hole of another size, "bubbles" for bubbles scaled
// otherwise, sized by their widths or showing negative ones, "exploded" for each pie or doughnut
// series pulled out from the centre, "threed" for a plot in 3-D or bubbles shaded as balls.
// "gridlines" for each set of gridlines but the major ones of the value axis a save keeps them
// on (the vertical one). Of the chart: "blanks" for empty cells shown otherwise than as gaps,
// "hidden" for hidden cells plotted, "legendentry" for each legend entry hidden on its own,
// "axistitle" for a title of an axis but the horizontal and the vertical one, "linkedtitle" for
// a chart or axis title taken from a cell, "labelformat" for data labels showing numbers in a
// format not linked to the cells, "trendlabel" for each trend line's equation or R² shown so.
// (openpyxl reads a tick mark or label position of "none" as absent, so this takes an absent
// one as none; the files here name theirs.)
constexpr std::string_view kSeenLooks = R"(import sys, zipfile
import xml.etree.ElementTree as ET
from openpyxl.chart.chartspace import ChartSpace
from openpyxl.xml.functions import fromstring
z = zipfile.ZipFile(sys.argv[1])
# In the order of their numbers: chart10 after chart9.
for name in sorted((n for n in z.namelist() if n.startswith("xl/charts/chart")),
                   key=lambda n: int("".join(c for c in n if c.isdigit()))):
    chart = ChartSpace.from_tree(fromstring(z.read(name))).chart
    plot = chart.plotArea
    seen = []
    if chart.dispBlanksAs not in (None, "gap"):
        seen.append("blanks")
    if chart.plotVisOnly is False:
        seen.append("hidden")
    if chart.legend is not None:
        seen.extend("legendentry" for e in chart.legend.legendEntry if e.delete)
    # openpyxl reads no series lines of a pie of pie: they are found in the part itself.
    C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
    A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
    for lines in ET.fromstring(z.read(name)).iter(C + "serLines"):
        if lines.find(C + "spPr/" + A + "ln/" + A + "noFill") is None:
            seen.append("serlines")
    for group in plot._charts:
        filled = group.tagname in ("barChart", "bar3DChart", "pieChart", "pie3DChart",
                                   "doughnutChart", "areaChart", "area3DChart", "bubbleChart")
        bars = group.tagname in ("barChart", "bar3DChart")
        inverts = bars or group.tagname == "bubbleChart"
        for s in group.series:
            ln = s.spPr.ln if s.spPr is not None else None
            if filled and ln is not None and not ln.noFill and (
                    ln.custDash is not None or ln.prstDash not in (None, "solid")):
                seen.append("outline")
            if bars and ln is not None and not ln.noFill and (
                    ln.solidFill is not None or ln.gradFill is not None or
                    ln.pattFill is not None or ln.w is not None):
                seen.append("barline")
            if inverts and s.invertIfNegative:
                seen.append("inverted")
            if inverts and not s.invertIfNegative:
                seen.extend("point" for p in s.dPt if p.invertIfNegative)
        if group.tagname == "radarChart" and group.radarStyle == "filled":
            seen.append("filled")
        if group.tagname == "ofPieChart":
            seen.append("ofpie")
        grouping = getattr(group, "grouping", None)
        if group.tagname in ("areaChart", "area3DChart", "lineChart", "line3DChart") and \
                grouping == "percentStacked":
            seen.append("fullstack")
        overlap = getattr(group, "overlap", None)
        if bars and ((group.gapWidth is not None and group.gapWidth != 150) or
                     (overlap is not None and
                      overlap != (0 if grouping in (None, "clustered") else 100))):
            seen.append("spacing")
        angle = getattr(group, "firstSliceAng", None)
        hole = getattr(group, "holeSize", None)
        if group.tagname in ("pieChart", "doughnutChart", "ofPieChart") and (
                (angle is not None and angle != 0) or
                (group.tagname == "doughnutChart" and hole is not None and hole != 50)):
            seen.append("slices")
        if group.tagname == "bubbleChart" and (
                (group.bubbleScale is not None and group.bubbleScale != 100) or
                group.showNegBubbles or group.sizeRepresents == "w"):
            seen.append("bubbles")
        if group.tagname in ("pieChart", "pie3DChart", "ofPieChart", "doughnutChart"):
            seen.extend("exploded" for s in group.series if s.explosion)
        if group.tagname.endswith("3DChart") or (group.tagname == "bubbleChart" and any(
                s.bubble3D or any(p.bubble3D for p in s.dPt) for s in group.series)):
            seen.append("threed")
    # openpyxl keeps no label format's link to the cells: the labels are read from the part.
    def on(el, tag):
        e = el.find(C + tag)
        return e is not None and e.get("val", "1") in ("1", "true")
    def own_code(fmt):
        return (fmt is not None and fmt.get("sourceLinked", "0") not in ("1", "true") and
                fmt.get("formatCode", "").strip().lower() not in ("", "general"))
    def own_format(labels):
        return (not on(labels, "delete") and
                any(on(labels, t) for t in ("showVal", "showPercent", "showBubbleSize")) and
                own_code(labels.find(C + "numFmt")))
    part = ET.fromstring(z.read(name))
    if any(own_format(l) for tag in ("dLbls", "dLbl") for l in part.iter(C + tag)):
        seen.append("labelformat")
    for t in part.iter(C + "trendline"):
        if (on(t, "dispEq") or on(t, "dispRSqr")) and own_code(
                t.find(C + "trendlineLbl/" + C + "numFmt")):
            seen.append("trendlabel")
    first = plot._charts[0].tagname if plot._charts else ""
    across = first in ("scatterChart", "bubbleChart")
    main = next((a for a in plot._axes if a.tagname == "valAx" and
                 (not across or a.axPos in ("l", "r"))), None)
    def horizontal(a):
        if across:
            return a.tagname == "valAx" and a.axPos in ("b", "t")
        return a.tagname in ("catAx", "dateAx")
    across_axis = next((a for a in plot._axes if horizontal(a)), None)
    def texts(title):
        rich = title.tx.rich if title is not None and title.tx is not None else None
        return [r.t for p in (rich.p if rich is not None else []) for r in (p.r or []) if r.t]
    def linked(title):
        return title is not None and title.tx is not None and title.tx.strRef is not None
    if linked(chart.title):
        seen.append("linkedtitle")
    for axis in plot._axes:
        if axis.majorGridlines is not None and axis is not main:
            seen.append("gridlines")
        if axis.minorGridlines is not None:
            seen.append("gridlines")
        if axis is main or axis is across_axis:
            if linked(axis.title):
                seen.append("linkedtitle")
        elif texts(axis.title) or linked(axis.title):
            seen.append("axistitle")
    categories = [a.axId for a in plot._axes if a.tagname in ("catAx", "dateAx")]
    for axis in plot._axes:
        if axis.tagname == "valAx" and axis.crossBetween == "midCat" and \
                axis.crossAx in categories:
            seen.append("ontick")
        numbers = axis.tagname in ("valAx", "dateAx")
        if numbers and (axis.scaling.min is not None or axis.scaling.max is not None):
            seen.append("bounds")
        if axis.tagname == "valAx" and axis.scaling.logBase is not None:
            seen.append("log")
        if axis.tagname != "serAx" and axis.scaling.orientation == "maxMin":
            seen.append("reversed")
        shown = not axis.delete
        if numbers and ((axis.majorUnit is not None and
                         (shown or axis.majorGridlines is not None)) or
                        (axis.minorUnit is not None and
                         (axis.minorGridlines is not None or
                          (shown and axis.minorTickMark is not None)))):
            seen.append("units")
        if not shown:
            continue
        fmt = axis.numFmt
        if fmt is not None and not fmt.sourceLinked and \
                fmt.formatCode.strip().lower() != "general":
            seen.append("format")
        if axis.crossesAt is not None or axis.crosses not in (None, "autoZero"):
            seen.append("crossing")
        units = getattr(axis, "dispUnits", None)
        if units is not None and (units.builtInUnit is not None or units.custUnit is not None):
            seen.append("dispunits")
        if axis.tickLblPos in ("high", "low"):
            seen.append("labelpos")
    print(" ".join(seen))
)";

// The looks each chart part of a file holds, as openpyxl sees them.
std::vector<std::vector<std::string>> seen_looks(const fs::path& script, const fs::path& file) {
  std::istringstream lines(
      run("/usr/bin/python3 " + script.string() + " " + file.string() + " 2>&1"));
  std::vector<std::vector<std::string>> charts;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    charts.emplace_back(std::istream_iterator<std::string>(words),
                        std::istream_iterator<std::string>());
  }
  return charts;
}

// The looks of `before` missing from `after`, as the kinds a read names.
cellwright_xlsx::DroppedObjects looks_lost(std::vector<std::string> before,
                                           const std::vector<std::string>& after) {
  for (const std::string& w : after)
    if (auto at = std::find(before.begin(), before.end(), w); at != before.end()) before.erase(at);
  cellwright_xlsx::DroppedObjects lost;
  for (const std::string& w : before) {
    if (w == "outline") ++lost.chart_outline_dashes;
    if (w == "barline") ++lost.chart_bar_outlines;
    if (w == "inverted") ++lost.chart_inverted_series;
    if (w == "point") ++lost.chart_point_formats;
    if (w == "bounds") ++lost.chart_axis_bounds;
    if (w == "log") ++lost.chart_log_scales;
    if (w == "format") ++lost.chart_axis_formats;
    if (w == "reversed") ++lost.chart_reversed_axes;
    if (w == "crossing") ++lost.chart_axis_crossings;
    if (w == "ontick") ++lost.chart_axis_on_ticks;
    if (w == "units") ++lost.chart_axis_units;
    if (w == "dispunits") ++lost.chart_display_units;
    if (w == "labelpos") ++lost.chart_label_positions;
    if (w == "filled") ++lost.chart_filled_radars;
    if (w == "ofpie") ++lost.chart_split_pies;
    if (w == "serlines") ++lost.chart_series_lines;
    if (w == "gridlines") ++lost.chart_gridlines;
    if (w == "blanks") ++lost.chart_blanks;
    if (w == "hidden") ++lost.chart_hidden_cells;
    if (w == "legendentry") ++lost.chart_legend_entries;
    if (w == "axistitle") ++lost.chart_axis_titles;
    if (w == "linkedtitle") ++lost.chart_linked_titles;
    if (w == "spacing") ++lost.chart_bar_spacing;
    if (w == "slices") ++lost.chart_slice_layout;
    if (w == "bubbles") ++lost.chart_bubble_scale;
    if (w == "exploded") ++lost.chart_exploded_series;
    if (w == "labelformat") ++lost.chart_label_formats;
    if (w == "trendlabel") ++lost.chart_trendline_labels;
    if (w == "fullstack") ++lost.chart_full_stacks;
    if (w == "threed") lost.chart_3d = 1;
  }
  return lost;
}

// A file of charts with looks their records cannot hold, opened and saved: what openpyxl finds
// in the file's charts and not in our saved ones is what the open names, chart by chart; the
// saved charts read back as the records read; and a save of those names nothing more. The
// charts of `showing` show looks in the file.
void expect_lost_looks_named(const fs::path& file, const TempDir& dir,
                             const std::vector<std::size_t>& showing, std::size_t charts = 3) {
  const fs::path look = spit(dir.path / "look.py", kSeenLooks);
  const auto before = seen_looks(look, file);
  ASSERT_EQ(before.size(), charts)
      << run("/usr/bin/python3 " + look.string() + " " + file.string());
  // The file shows what it was made with: the test is about something.
  for (std::size_t i : showing) EXPECT_FALSE(before.at(i).empty()) << i;
  auto r = cellwright_xlsx::read::read_xlsx(slurp(file));
  ASSERT_TRUE(r);
  const auto& read = r->workbook.sheets[0]->charts;
  ASSERT_EQ(read.size(), charts);
  auto bytes = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path ours = spit(dir.path / "ours.xlsx", *bytes);
  const auto after = seen_looks(look, ours);
  ASSERT_EQ(after.size(), charts);

  cellwright_xlsx::DroppedObjects lost;
  std::vector<std::string> want_warnings;
  for (std::size_t i = 0; i < charts; ++i) {
    const auto one = looks_lost(before[i], after[i]);
    lost += one;
    if (one.any())
      want_warnings.push_back("chart xl/charts/chart" + std::to_string(i + 1) + ".xml: " +
                              one.describe() + (one.count() == 1 ? " was" : " were") + " left out");
  }
  EXPECT_EQ(r->dropped.describe(), lost.describe());
  std::vector<std::string> chart_warnings;
  for (const std::string& w : r->warnings)
    if (w.starts_with("chart ")) chart_warnings.push_back(w);
  EXPECT_EQ(chart_warnings, want_warnings);

  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->dropped.describe(), "");
  const auto& again = back->workbook.sheets[0]->charts;
  ASSERT_EQ(again.size(), read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    auto got = again[i];
    got.id = read[i].id;
    got.anchor = read[i].anchor;
    EXPECT_EQ(record_text(got), record_text(read[i])) << i;
  }
}

// The same of the charts an openpyxl script writes into the file it is given.
void expect_made_looks_named(std::string_view script, const std::vector<std::size_t>& showing,
                             std::size_t charts = 3) {
  TempDir dir;
  const fs::path make = spit(dir.path / "make.py", script);
  const fs::path file = dir.path / "made.xlsx";
  ASSERT_EQ(run("/usr/bin/python3 " + make.string() + " " + file.string() + " 2>&1"), "");
  expect_lost_looks_named(file, dir, showing, charts);
}

TEST(ChartPeers, LooksOfAnOpenpyxlChartItsRecordCannotHoldAreNamedWhenLeftOut) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  expect_made_looks_named(kChartLooks, {0, 2});
}

// Charts made by openpyxl whose plots are shaped otherwise than the written ones: a filled
// radar that connects its points over empty cells, a pie of pie, columns 50 % apart
// overlapping by a fifth that plot the cells of the hidden row of March, a doughnut with a small hole turned by 90
// degrees and its second legend entry hidden, bubbles at half scale that show empty cells as
// zero; plain ones of each kind but the pie of pie, which show nothing of the kind; and
// columns with lines on a secondary axis of its own title, the chart's and the columns' axis
// titles taken from cells.
constexpr std::string_view kPlotShapes = R"(import sys
from openpyxl import Workbook
from openpyxl.chart import (BarChart, BubbleChart, DoughnutChart, ProjectedPieChart, RadarChart,
                            Reference, Series)
from openpyxl.chart import LineChart
from openpyxl.chart.data_source import StrRef
from openpyxl.chart.legend import LegendEntry
from openpyxl.chart.text import Text
from openpyxl.chart.title import Title
wb = Workbook()
ws = wb.active
ws.title = "Data"
ws.append(["Month", "Sales", "Costs", "Size"])
for row in (("Jan", 4, 3, 1), ("Feb", 6, 2, 2), ("Mar", 5, 4, 3), ("Apr", 8, 5, 4)):
    ws.append(row)
ws.row_dimensions[4].hidden = True
cats = Reference(ws, min_col=1, min_row=2, max_row=5)
values = Reference(ws, min_col=2, min_row=1, max_col=3, max_row=5)
def one(chart, at, values=values):
    if not isinstance(chart, BubbleChart):
        chart.add_data(values, titles_from_data=True)
        chart.set_categories(cats)
    ws.add_chart(chart, at)
def bubble(scale):
    c = BubbleChart()
    c.series.append(Series(Reference(ws, min_col=3, min_row=2, max_row=5),
                           Reference(ws, min_col=2, min_row=2, max_row=5),
                           zvalues=Reference(ws, min_col=4, min_row=2, max_row=5), title="B"))
    if scale:
        c.bubbleScale = scale
        c.display_blanks = "zero"
    return c
for shaped, at in ((True, "F2"), (False, "F40")):
    radar = RadarChart()
    radar.type = "filled" if shaped else "marker"
    bars = BarChart()
    bars.gapWidth, bars.overlap = (50, 20) if shaped else (150, None)
    ring = DoughnutChart()
    ring.holeSize, ring.firstSliceAng = (10, 90) if shaped else (50, 0)
    if shaped:
        radar.display_blanks = "span"
        bars.visible_cells_only = False
        ring.legend.legendEntry = [LegendEntry(idx=1, delete=True)]
    one(radar, at)
    one(bars, at)
    one(ring, at, Reference(ws, min_col=2, min_row=1, max_row=5))
    one(bubble(50 if shaped else None), at)
pie = ProjectedPieChart()
pie.type = "bar"
one(pie, "F80", Reference(ws, min_col=2, min_row=1, max_row=5))
combo = BarChart()
combo.add_data(Reference(ws, min_col=2, min_row=1, max_row=5), titles_from_data=True)
combo.set_categories(cats)
costs = LineChart()
costs.add_data(Reference(ws, min_col=3, min_row=1, max_row=5), titles_from_data=True)
costs.y_axis.axId = 200
costs.y_axis.crosses = "max"
costs.y_axis.title = "Costs"
combo.y_axis.title = Title(tx=Text(strRef=StrRef("'Data'!$B$1")))
combo += costs
combo.title = Title(tx=Text(strRef=StrRef("'Data'!$A$1")))
ws.add_chart(combo, "F120")
wb.save(sys.argv[1])
)";

// Each shape a plot loses on a save is named by the open, chart by chart, as openpyxl finds it
// in the file and not in the save; a plot shaped as the writer shapes it names nothing.
TEST(ChartPeers, PlotShapesTheWriterDoesNotKeepAreNamedWhenLeftOut) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  expect_made_looks_named(kPlotShapes, {0, 1, 2, 3, 8, 9}, 10);
}

// Charts made by openpyxl whose labels, slices or bubbles the written ones do not keep:
// columns whose labels show their values as percentages of one decimal, a pie of values
// labelled with thousands separators, its slices pulled out from the centre, and bubbles shaded
// as balls whose widths show their sizes, and a line whose trend line shows its equation and R²
// to three decimals; then the same columns and pie labelled in their cells' formats and standing
// together, flat bubbles whose areas show their sizes, and the trend line labelled in General.
constexpr std::string_view kLabelsAndSlices = R"(import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, BubbleChart, LineChart, PieChart, Reference, Series
from openpyxl.chart.data_source import NumFmt
from openpyxl.chart.label import DataLabelList
from openpyxl.chart.trendline import Trendline, TrendlineLabel
wb = Workbook()
ws = wb.active
ws.title = "Data"
ws.append(["Month", "Sales"])
for row in (("Jan", 0.25), ("Feb", 0.5), ("Mar", 0.125)):
    ws.append(row)
sales = Reference(ws, min_col=2, min_row=2, max_row=4)
for shaped, at in ((True, "D2"), (False, "D40")):
    for chart in (BarChart(), PieChart()):
        chart.add_data(Reference(ws, min_col=2, min_row=1, max_row=4), titles_from_data=True)
        chart.set_categories(Reference(ws, min_col=1, min_row=2, max_row=4))
        chart.dataLabels = DataLabelList(showVal=True)
        if shaped:
            chart.dataLabels.numFmt = "0.0%" if isinstance(chart, BarChart) else "#,##0.000"
            if isinstance(chart, PieChart):
                chart.series[0].explosion = 12
        ws.add_chart(chart, at)
    bubbles = BubbleChart()
    bubbles.series.append(Series(sales, sales, zvalues=sales, title="B"))
    bubbles.series[0].bubble3D = shaped
    bubbles.sizeRepresents = "w" if shaped else "area"
    ws.add_chart(bubbles, at)
    line = LineChart()
    line.add_data(sales)
    line.series[0].trendline = Trendline(trendlineType="linear", dispEq=True, dispRSqr=True)
    if shaped:
        line.series[0].trendline.trendlineLbl = TrendlineLabel(
            numFmt=NumFmt(formatCode="0.000", sourceLinked=False))
    ws.add_chart(line, at)
wb.save(sys.argv[1])
)";

// Labels and trend line labels in a number format of their own, pie series pulled out and
// bubbles shaded as balls, which a save writes in the cells' formats or General, together and
// flat, are named by the open as openpyxl finds them in the file and not in the save; labels in
// their cells' formats, a pie standing together, flat bubbles and a trend line labelled in
// General name nothing.
TEST(ChartPeers, LabelFormatsPulledOutPiesAndBallsAreNamedWhenLeftOut) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  expect_made_looks_named(kLabelsAndSlices, {0, 1, 2, 3}, 8);
}

// The file an openpyxl script writes, saved again by LibreOffice as `name`.xlsx in the folder;
// empty when either fails.
fs::path lo_saved_script(const TempDir& dir, std::string_view script, const std::string& name) {
  const fs::path make = spit(dir.path / "make.py", script);
  const fs::path made = dir.path / (name + ".xlsx");
  const std::string out = run("/usr/bin/python3 " + make.string() + " " + made.string() + " 2>&1");
  EXPECT_EQ(out, "");
  const fs::path out_dir = dir.path / "lo";
  fs::create_directories(out_dir);
  run("timeout 240 soffice -env:UserInstallation=file://" + (dir.path / "profile").string() +
      " --headless --convert-to xlsx --outdir " + out_dir.string() + " " + made.string() +
      " >/dev/null 2>&1");
  EXPECT_TRUE(fs::exists(out_dir / made.filename())) << "LibreOffice wrote no xlsx";
  return out.empty() && fs::exists(out_dir / made.filename()) ? out_dir / made.filename()
                                                                : fs::path();
}

// The same file saved by LibreOffice, which writes the looks in its own way (and keeps of
// them what it keeps: none of the third chart's).
TEST(ChartPeers, LooksOfALibreOfficeChartItsRecordCannotHoldAreNamedWhenLeftOut) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  const fs::path saved = lo_saved_script(dir, kChartLooks, "looks");
  ASSERT_FALSE(saved.empty());
  expect_lost_looks_named(saved, dir, {0});
}

// The start of an openpyxl script: the sheet Data holds three months of Sales and Costs.
constexpr std::string_view kMonthsOfSalesAndCosts = R"(import sys
from openpyxl import Workbook
wb = Workbook()
ws = wb.active
ws.title = "Data"
ws.append(["Month", "Sales", "Costs"])
for row in (("Jan", 4, 3), ("Feb", 6, 2), ("Mar", 5, 4)):
    ws.append(row)
)";

// Areas and lines stacked to 100 %, columns so stacked, and areas and lines stacked by value,
// made by openpyxl.
const std::string kFullStacks = std::string(kMonthsOfSalesAndCosts) + R"(
from openpyxl.chart import AreaChart, BarChart, LineChart, Reference
for kind, grouping, at in ((AreaChart, "percentStacked", "E2"), (LineChart, "percentStacked", "E20"),
                           (BarChart, "percentStacked", "E40"), (AreaChart, "stacked", "E60"),
                           (LineChart, "stacked", "E80")):
    chart = kind()
    chart.grouping = grouping
    if kind is BarChart:
        chart.overlap = 100
    chart.add_data(Reference(ws, min_col=2, min_row=1, max_col=3, max_row=4), titles_from_data=True)
    chart.set_categories(Reference(ws, min_col=1, min_row=2, max_row=4))
    ws.add_chart(chart, at)
wb.save(sys.argv[1])
)";

// An area or line plot stacked to 100 %, which a save stacks by value, is named by the open as
// openpyxl finds it in the file and not in the save, whether openpyxl or LibreOffice wrote the
// file; columns stacked to 100 % and plots stacked by value name nothing.
TEST(ChartPeers, AreasAndLinesStackedToAHundredPercentAreNamedWhenStackedByValue) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  expect_made_looks_named(kFullStacks, {0, 1}, 5);
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  const fs::path saved = lo_saved_script(dir, kFullStacks, "stacks");
  ASSERT_FALSE(saved.empty());
  expect_lost_looks_named(saved, dir, {0, 1}, 5);
}

// LibreOffice draws the sparklines we write: each file holds one sparkline over five numbers in
// a wide, tall cell, and its PNG export shows pixels of the sparkline's colour (a fixed colour
// or a theme colour). LibreOffice draws no line of a line sparkline in its PNG export, not even
// of one it saved itself, only the markers: a line sparkline is drawn with markers here.
// A line chart over dates, as Cellwright saves it, is drawn by LibreOffice on a date axis
// labelled in the cells' format: dates between the charted ones stand along it, and no serial
// number does.
TEST(ChartPeers, LibreOfficeLabelsOurDateAxisWithDates) {
  if (!have("command -v soffice") || !have("command -v pdftotext"))
    GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  auto& sh = *wb.sheets[0];
  sh.name = "Data";
  style::Style dated;
  dated.num_fmt = style::NumFmtCode(std::string("d-mmm"));
  const auto date_style = wb.styles.intern(dated);
  // 1, 2, 3, 10 and 31 January 2024.
  const double days[] = {45292, 45293, 45294, 45301, 45322};
  for (std::uint32_t r = 0; r < 5; ++r) {
    sh.set_value(r, 0, Value::number(days[r]));
    sh.set_style(r, 0, date_style);
    sh.set_value(r, 1, Value::number(3 + r));
  }
  features::Chart c;
  c.id = 1;
  c.kind = ChartKind::Line;
  c.anchor.cell = cellwright_core::addr::CellRef(0, 3);
  c.anchor.width = 500;
  c.anchor.height = 260;
  features::Series s;
  s.categories = "Data!$A$1:$A$5";
  s.values = "Data!$B$1:$B$5";
  c.series = {s};
  sh.charts.push_back(c);
  TempDir dir;
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path book = spit(dir.path / "dates.xlsx", *bytes);
  run("cd " + dir.path.string() + " && timeout 240 soffice -env:UserInstallation=file://" +
      (dir.path / "profile").string() + " --headless --convert-to pdf --outdir " +
      dir.path.string() + " " + book.string() + " >/dev/null 2>&1");
  const fs::path pdf = dir.path / "dates.pdf";
  ASSERT_TRUE(fs::exists(pdf));
  const std::string text = run("pdftotext " + pdf.string() + " - 2>&1");
  std::size_t between = 0;
  std::istringstream words(text);
  for (std::string w; words >> w;) {
    if (!w.ends_with("-Jan")) continue;
    const int day = std::atoi(w.c_str());
    if (day > 3 && day != 10 && day != 31) ++between;
  }
  EXPECT_GE(between, 2u) << text;
  EXPECT_EQ(text.find("4529"), std::string::npos) << text;
}

// A date axis's label step, as openpyxl writes it, is kept by an open and a save: openpyxl
// finds the same step and unit in our file, and the open names nothing left out.
TEST(ChartPeers, ADateAxisKeepsItsLabelStepThroughASave) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  constexpr std::string_view kMake = R"(import sys, datetime
from openpyxl import Workbook
from openpyxl.chart import LineChart, Reference
from openpyxl.chart.axis import DateAxis
wb = Workbook()
ws = wb.active
for i in range(200):
    ws.append([datetime.date(2024, 1, 1) + datetime.timedelta(days=i), i % 9])
    ws.cell(i + 1, 1).number_format = "d-mmm"
c = LineChart()
c.add_data(Reference(ws, min_col=2, min_row=1, max_row=200))
c.set_categories(Reference(ws, min_col=1, min_row=1, max_row=200))
c.x_axis = DateAxis(crossAx=100, baseTimeUnit="days", majorUnit=2, majorTimeUnit="months")
c.x_axis.delete = False
c.y_axis.crossAx = 500
ws.add_chart(c, "D2")
wb.save(sys.argv[1])
)";
  constexpr std::string_view kSay = R"(import sys
from openpyxl import load_workbook
for c in load_workbook(sys.argv[1]).active._charts:
    a = c.x_axis
    print(a.tagname, a.baseTimeUnit, a.majorUnit, a.majorTimeUnit)
)";
  TempDir dir;
  const fs::path make = spit(dir.path / "make.py", kMake);
  const fs::path say = spit(dir.path / "say.py", kSay);
  const fs::path made = dir.path / "made.xlsx";
  ASSERT_EQ(run("/usr/bin/python3 " + make.string() + " " + made.string() + " 2>&1"), "");
  const std::string step = "dateAx days 2.0 months\n";
  ASSERT_EQ(run("/usr/bin/python3 " + say.string() + " " + made.string() + " 2>&1"), step);
  auto r = cellwright_xlsx::read::read_xlsx(slurp(made));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dropped.describe(), "");
  auto bytes = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path ours = spit(dir.path / "ours.xlsx", *bytes);
  EXPECT_EQ(run("/usr/bin/python3 " + say.string() + " " + ours.string() + " 2>&1"), step);
}

TEST(SparklinePeers, LibreOfficeDrawsOurSparklines) {
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  if (!have("/usr/bin/python3 -c 'import PIL'")) GTEST_SKIP() << "Pillow is not installed";
  struct Case {
    std::string name;
    features::SparklineKind kind;
    style::Color color;
    bool markers;
  } cases[] = {
      {"column_rgb", features::SparklineKind::Column, style::Color::rgb(0xE00000), false},
      // Accent 2 of the default theme, an orange.
      {"column_theme", features::SparklineKind::Column, style::Color::theme(5), false},
      {"winloss_rgb", features::SparklineKind::WinLoss, style::Color::rgb(0xE00000), false},
      {"line_markers", features::SparklineKind::Line, style::Color::rgb(0xE00000), true},
      // No colour of its own: the default series colour, a dark blue.
      {"column_auto", features::SparklineKind::Column, style::Color(), false},
  };
  TempDir dir;
  std::string files;
  for (const auto& c : cases) {
    workbook::Workbook wb;
    auto& sh = *wb.sheets[0];
    sh.name = "Data";
    const double values[] = {3, -2, 5, 8, -4};
    for (std::uint32_t col = 0; col < 5; ++col) sh.set_value(0, col, Value::number(values[col]));
    features::LineInfo wide;
    wide.size = 300;
    wide.custom = true;
    sh.cols[5] = wide;
    features::LineInfo tall;
    tall.size = 80;
    tall.custom = true;
    sh.rows[0] = tall;
    features::Sparkline sp;
    sp.cell = cellwright_core::addr::CellRef(0, 5);
    sp.source = "Data!A1:E1";
    sp.kind = c.kind;
    sp.color = c.color;
    sp.markers = c.markers;
    sh.sparklines.push_back(sp);
    auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    files += " " + spit(dir.path / (c.name + ".xlsx"), *bytes).string();
  }
  run("cd " + dir.path.string() + " && timeout 300 soffice -env:UserInstallation=file://" +
      (dir.path / "profile").string() + " --headless --convert-to png --outdir " +
      (dir.path / "png").string() + files + " >/dev/null 2>&1");
  const fs::path py = dir.path / "count.py";
  // Pixels that are not grey: the cells' text and grid are black and greys, the sparkline not.
  std::ofstream(py) << R"(import sys
from PIL import Image
px = list(Image.open(sys.argv[1]).convert("RGB").getdata())
print(sum(1 for r, g, b in px if max(r, g, b) - min(r, g, b) > 60))
)";
  for (const auto& c : cases) {
    const fs::path png = dir.path / "png" / (c.name + ".png");
    ASSERT_TRUE(fs::exists(png)) << c.name;
    const std::string n = run("/usr/bin/python3 " + py.string() + " " + png.string() + " 2>&1");
    EXPECT_GT(std::atoi(n.c_str()), 40) << c.name << ": " << n;
  }
}

// Lines with markers and scatter lines: their markers are drawn here as circles, in the
// series' own colour or the colour of its place, and a reader of the saved file draws circles
// too, not markers of its own shapes. openpyxl reads the markers' shape, size and colour from
// our file; LibreOffice opens it and keeps them in its own save, filling the circles of a
// series without a colour of its own in the colour it draws that series' line in.
TEST(ChartPeers, MarkersOfLinesKeepTheirShapeAndColour) {
  const bool openpyxl = have("/usr/bin/python3 -c 'import openpyxl'");
  const bool lo = have("command -v soffice");
  if (!openpyxl && !lo) GTEST_SKIP() << "neither openpyxl nor LibreOffice is installed";
  TempDir dir;
  workbook::Workbook wb = book();
  auto& charts = wb.sheets[0]->charts;
  charts.clear();
  for (bool coloured : {true, false})
    for (ChartKind k : {ChartKind::LineMarkers, ChartKind::ScatterLines}) {
      features::Chart c = chart_of(k, static_cast<std::uint32_t>(charts.size() + 1),
                                   static_cast<std::uint32_t>(charts.size() * 14), false);
      // Neither is the colour a palette gives the first or the second series.
      if (coloured) {
        c.series[0].color = style::Color::rgb(0xC00000);
        c.series[1].color = style::Color::rgb(0x00B050);
      }
      if (k == ChartKind::ScatterLines)
        for (auto& s : c.series) s.categories = s.values;
      charts.push_back(c);
    }
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path file = spit(dir.path / "markers.xlsx", *bytes);
  // Each series' marker: its shape, size and fill, then the outline when `outline` is set. The
  // fill of the plain series (the last two charts) is "line" where it is the colour of the
  // series' line.
  auto say = [](bool outline) {
    return std::string(R"(import sys, openpyxl
def colour(sp):
    return sp.solidFill.srgbClr.upper() if sp is not None and sp.solidFill is not None else None
charts = openpyxl.load_workbook(sys.argv[1])["My Data"]._charts
for i, chart in enumerate(charts):
    for s in chart.series:
        m = s.marker
        sp = m.spPr if m else None
        fill = colour(sp)
        line = colour(sp.ln) if sp and sp.ln else None
        if i >= 2 and fill is not None and s.spPr is not None and fill == colour(s.spPr.ln):
            fill = "line"
        print(chart.tagname, m.symbol if m else None, int(m.size) if m and m.size else None,
              fill)") +
           (outline ? ", line" : "") + ")\n";
  };
  // The fill of the plain series' circles: none in our file (the reader's choice), the line's
  // colour in LibreOffice's.
  auto want = [](bool outline, const char* plain_fill) {
    std::string out;
    for (bool coloured : {true, false})
      for (const char* group : {"lineChart", "scatterChart"})
        for (const char* colour : {"C00000", "00B050"})
          out += std::string(group) + " circle 7 " + (coloured ? colour : plain_fill) +
                 (outline ? " FFFFFF" : "") + "\n";
    return out;
  };
  if (openpyxl) {
    EXPECT_EQ(openpyxl_says(dir, say(true), file), want(true, "None"));
  }
  if (!lo) return;
  const fs::path lo_file = resaved_by_libreoffice(dir, file);
  ASSERT_FALSE(lo_file.empty()) << "LibreOffice wrote no xlsx";
  // LibreOffice draws markers without an outline, and saves none.
  if (openpyxl) {
    EXPECT_EQ(openpyxl_says(dir, say(false), lo_file), want(false, "line"));
  }
}

// A radar is drawn here without markers but those a series has of its own. Saved, its plain
// series say so, and LibreOffice, which draws automatic markers on a radar series that names
// none, draws none on it and keeps the other's own squares in its save.
TEST(ChartPeers, ARadarsMarkersAreWhatItDraws) {
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is missing";
  TempDir dir;
  workbook::Workbook wb = book();
  auto& charts = wb.sheets[0]->charts;
  charts.assign(1, chart_of(ChartKind::Radar, 1, 0, false));
  charts[0].series[1].marker = features::SeriesMarker{"square", 8, std::nullopt, std::nullopt};
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path file = spit(dir.path / "radar.xlsx", *bytes);
  const fs::path lo_file = resaved_by_libreoffice(dir, file);
  ASSERT_FALSE(lo_file.empty()) << "LibreOffice wrote no xlsx";
  // Each series' marker symbol as the chart part names it (openpyxl reads "none" as no
  // symbol, as it reads a marker left automatic).
  EXPECT_EQ(openpyxl_says(dir, R"(import sys, zipfile, xml.etree.ElementTree as ET
c = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
part = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("xl/charts/chart1.xml"))
for ser in part.iter(c + "ser"):
    symbol = ser.find(c + "marker/" + c + "symbol")
    print(symbol.get("val") if symbol is not None else "automatic")
)",
                          lo_file),
            "none\nsquare\n");
}

// Labels at places of their own and categories on tick marks, as openpyxl makes them: columns
// and a line on them labelled amid their bars and points, points labelled below them, and an
// area whose value axis crosses its categories on their tick marks. The open names none of
// them, our save keeps each, and LibreOffice reads and keeps them in its own save.
TEST(ChartPeers, LabelPlacesAndCategoriesOnTicksGoThroughASave) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  const fs::path ours = saved_by_us(dir, R"(import sys
from openpyxl import Workbook
from openpyxl.chart import AreaChart, BarChart, LineChart, ScatterChart, Reference, Series
from openpyxl.chart.label import DataLabelList
wb = Workbook()
ws = wb.active
ws.title = "Data"
ws.append(["Month", "Sales", "Costs"])
for row in (("Jan", 4, 3), ("Feb", 6, 2), ("Mar", 5, 4), ("Apr", 8, 5)):
    ws.append(row)
cats = Reference(ws, min_col=1, min_row=2, max_row=5)
def labels(place):
    return DataLabelList(showVal=True, dLblPos=place)
bars = BarChart()
bars.add_data(Reference(ws, min_col=2, min_row=1, max_row=5), titles_from_data=True)
bars.set_categories(cats)
bars.dataLabels = labels("ctr")
line = LineChart()
line.add_data(Reference(ws, min_col=3, min_row=1, max_row=5), titles_from_data=True)
line.dataLabels = labels("ctr")
bars += line
ws.add_chart(bars, "E2")
points = ScatterChart()
points.series.append(Series(Reference(ws, min_col=3, min_row=2, max_row=5),
                            Reference(ws, min_col=2, min_row=2, max_row=5), title="Costs"))
points.dataLabels = labels("b")
ws.add_chart(points, "E20")
area = AreaChart()
area.add_data(Reference(ws, min_col=2, min_row=1, max_row=5), titles_from_data=True)
area.set_categories(cats)
area.y_axis.crossBetween = "midCat"
ws.add_chart(area, "E38")
wb.save(sys.argv[1])
)");
  ASSERT_FALSE(ours.empty());
  auto r = cellwright_xlsx::read::read_xlsx(slurp(dir.path / "made.xlsx"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->dropped.chart_label_places, 0u) << r->dropped.describe();
  EXPECT_EQ(r->dropped.chart_axis_on_ticks, 0u) << r->dropped.describe();
  const auto& charts = r->workbook.sheets[0]->charts;
  ASSERT_EQ(charts.size(), 3u);
  EXPECT_EQ(charts[0].label_place, features::LabelPlace::Center);
  EXPECT_EQ(charts[1].label_place, features::LabelPlace::Below);
  EXPECT_TRUE(charts[2].categories_on_ticks);
  // Per chart part, each group's label places and each value axis that crosses categories on
  // their tick marks (scatter charts cross numbers, where the setting shows nothing).
  const std::string look = R"(import sys, zipfile, xml.etree.ElementTree as ET
c = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
z = zipfile.ZipFile(sys.argv[1])
for name in sorted(n for n in z.namelist() if n.startswith("xl/charts/chart")):
    plot = ET.fromstring(z.read(name)).find(c + "chart/" + c + "plotArea")
    seen = []
    for group in plot:
        places = {p.get("val") for p in group.iter(c + "dLblPos")}
        if places:
            seen.append(group.tag[len(c):] + ":" + ",".join(sorted(places)))
    categories = {a.find(c + "axId").get("val") for a in plot
                  if a.tag in (c + "catAx", c + "dateAx")}
    for axis in plot.findall(c + "valAx"):
        between = axis.find(c + "crossBetween")
        if between is not None and between.get("val") == "midCat" and \
                axis.find(c + "crossAx").get("val") in categories:
            seen.append("midCat")
    print(" ".join(seen))
)";
  const std::string want = "barChart:ctr lineChart:ctr\nscatterChart:b\nmidCat\n";
  EXPECT_EQ(openpyxl_says(dir, look, ours), want);
  if (!have("command -v soffice")) return;
  const fs::path lo_file = resaved_by_libreoffice(dir, ours);
  ASSERT_FALSE(lo_file.empty()) << "LibreOffice wrote no xlsx";
  EXPECT_EQ(openpyxl_says(dir, look, lo_file), want);
}


namespace hidden_cells {

// Per chart part of a file, in the order of their numbers: the part's name, its title's text,
// its autoTitleDeleted and plotVisOnly values ("-" when absent), read with lxml.
constexpr std::string_view kChartHeads = R"(import sys, zipfile
from lxml import etree
C = "{http://schemas.openxmlformats.org/drawingml/2006/chart}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
z = zipfile.ZipFile(sys.argv[1])
for name in sorted((n for n in z.namelist() if n.startswith("xl/charts/chart")),
                   key=lambda n: int("".join(c for c in n if c.isdigit()))):
    chart = etree.fromstring(z.read(name)).find(C + "chart")
    title = chart.find(C + "title")
    text = "" if title is None else "".join(t.text or "" for t in title.iter(A + "t"))
    def val(tag):
        e = chart.find(C + tag)
        return "-" if e is None else e.get("val", "-")
    print(name + "|" + text + "|" + val("autoTitleDeleted") + "|" + val("plotVisOnly"))
)";

// One line of kChartHeads' output, split at its bars.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, '|');) out.push_back(f);
  return out;
}

std::vector<std::vector<std::string>> heads(const TempDir& dir, const fs::path& file) {
  std::istringstream lines(openpyxl_says(dir, kChartHeads, file));
  std::vector<std::vector<std::string>> out;
  for (std::string line; std::getline(lines, line);) out.push_back(fields(line));
  return out;
}

// Charts made by openpyxl, each titled by its case, all but the last plotting hidden cells: the
// sheet Data hides row 9 and column D; the sheet Tail hides row 20, past its data. The chart on
// the sheet Charts, the workbook's first, plots cells of Data, which is read after it.
constexpr std::string_view kHiddenCells = R"(import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, Reference, Series
wb = Workbook()
ws = wb.active
ws.title = "Data"
front = wb.create_sheet("Charts", 0)
tail = wb.create_sheet("Tail")
ws.append(["Month", "Sales", "Costs", "Units"])
for i, m in enumerate(["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep"]):
    ws.append([m, i + 4, i + 2, i + 1])
    tail.append([m, i + 4])
ws.row_dimensions[9].hidden = True
ws.column_dimensions["D"].hidden = True
tail.row_dimensions[20].hidden = True
def chart(title, values, cats, sheet=ws, at="F2", hidden=True):
    c = BarChart()
    c.title = title
    c.series.append(Series(Reference(ws, range_string=values), title="S"))
    c.set_categories(Reference(ws, range_string=cats))
    c.visible_cells_only = not hidden
    sheet.add_chart(c, at)
chart("shown rows", "Data!$B$2:$B$5", "Data!$A$2:$A$5")
chart("hidden row", "Data!$B$6:$B$10", "Data!$A$6:$A$10", at="F20")
chart("hidden column", "Data!$D$2:$D$5", "Data!$A$2:$A$5", at="F40")
chart("hidden categories", "Data!$B$2:$B$5", "Data!$D$2:$D$5", at="F60")
chart("hidden row past the data", "Tail!$B$1:$B$30", "Tail!$A$1:$A$30", at="F80")
chart("other sheet", "Data!$B$6:$B$10", "Data!$A$6:$A$10", sheet=front)
chart("shown cells only", "Data!$B$6:$B$10", "Data!$A$6:$A$10", at="F100", hidden=False)
wb.save(sys.argv[1]))";

// A chart that plots the cells of hidden rows and columns, as the file says, is saved to plot
// the shown cells alone: the open names that loss for the charts whose series' values or
// categories hold such cells, on any sheet, and for no other; the save writes each chart to
// plot the shown cells, and LibreOffice reads it so.
TEST(ChartPeers, HiddenCellsPlottedAreNamedOnlyWhereASeriesCrossesThem) {
  if (!have("/usr/bin/python3 -c 'import openpyxl, lxml'"))
    GTEST_SKIP() << "openpyxl or lxml is not installed";
  TempDir dir;
  const fs::path made = made_by_openpyxl(dir, kHiddenCells);
  ASSERT_FALSE(made.empty());
  const struct {
    std::string_view title;
    bool named;
  } cases[] = {{"shown rows", false},        {"hidden row", true},
               {"hidden column", true},      {"hidden categories", true},
               {"hidden row past the data", false}, {"other sheet", true},
               {"shown cells only", false}};
  const auto in_file = heads(dir, made);
  ASSERT_EQ(in_file.size(), std::size(cases));
  auto r = cellwright_xlsx::read::read_xlsx(slurp(made));
  ASSERT_TRUE(r);
  std::vector<std::string> want, got;
  std::uint64_t named = 0;
  for (const auto& c : cases) {
    const auto at = std::find_if(in_file.begin(), in_file.end(),
                                 [&](const auto& h) { return h.at(1) == c.title; });
    ASSERT_NE(at, in_file.end()) << c.title;
    // The file plots hidden cells where the case says so: the test is about something.
    EXPECT_EQ(at->at(3), c.title == "shown cells only" ? "1" : "0") << c.title;
    if (!c.named) continue;
    ++named;
    want.push_back("chart " + at->at(0) + ": 1 chart's data of hidden rows and columns was left out");
  }
  for (const std::string& w : r->warnings)
    if (w.find("hidden rows and columns") != std::string::npos) got.push_back(w);
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
  EXPECT_EQ(r->dropped.chart_hidden_cells, named);
  // What the open names is what the save lacks; a save of the save lacks nothing of the kind.
  auto bytes = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path ours = spit(dir.path / "ours.xlsx", *bytes);
  const auto saved = heads(dir, ours);
  ASSERT_EQ(saved.size(), std::size(cases));
  for (const auto& h : saved) EXPECT_EQ(h.at(3), "1") << h.at(0);
  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->dropped.chart_hidden_cells, 0u);
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const fs::path lo_file = resaved_by_libreoffice(dir, ours);
  ASSERT_FALSE(lo_file.empty()) << "LibreOffice wrote no xlsx";
  const auto by_lo = heads(dir, lo_file);
  ASSERT_EQ(by_lo.size(), std::size(cases));
  for (const auto& h : by_lo) EXPECT_EQ(h.at(3), "1") << h.at(0) << " " << h.at(1);
}

// Charts made by openpyxl without titles of their own over Data, whose column C (Costs) is
// hidden: Sales with Costs, a literal name with Costs, Sales with Units, and Sales with Costs
// under a title of its own.
constexpr std::string_view kLoneShown = R"(import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, LineChart, Reference, Series
from openpyxl.chart.data_source import StrRef
from openpyxl.chart.series import SeriesLabel
wb = Workbook()
ws = wb.active
ws.title = "Data"
ws.append(["Month", "Sales", "Costs", "Units"])
for row in (("Jan", 4, 3, 1), ("Feb", 6, 2, 2), ("Mar", 5, 4, 3)):
    ws.append(row)
ws.column_dimensions["C"].hidden = True
def chart(kind, columns, at, title=None, name=None):
    c = kind()
    for col in columns:
        s = Series(Reference(ws, min_col=col, min_row=2, max_row=4))
        cell = StrRef("'Data'!$" + "ABCD"[col - 1] + "$1")
        s.tx = SeriesLabel(v=name) if name and col == columns[0] else SeriesLabel(strRef=cell)
        c.series.append(s)
    c.set_categories(Reference(ws, min_col=1, min_row=2, max_row=4))
    if title:
        c.title = title
    ws.add_chart(c, at)
chart(BarChart, [2, 3], "F2")
chart(LineChart, [2, 3], "F20", name="Plain")
chart(BarChart, [2, 4], "F40")
chart(BarChart, [2, 3], "F60", title="Own")
wb.save(sys.argv[1]))";

// A chart of several series that draws one alone, the others' cells all hidden, is drawn under
// that series' name: the save writes that name as the chart's title, so that LibreOffice shows
// it too. A chart that draws several series keeps no title, and one with a title of its own
// keeps that.
TEST(ChartPeers, AChartDrawingOneOfItsSeriesIsSavedUnderThatSeriesName) {
  if (!have("/usr/bin/python3 -c 'import openpyxl, lxml'"))
    GTEST_SKIP() << "openpyxl or lxml is not installed";
  TempDir dir;
  const fs::path ours = saved_by_us(dir, kLoneShown);
  ASSERT_FALSE(ours.empty());
  // Title text and whether the automatic title is deleted, chart by chart.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Sales", "0"}, {"Plain", "0"}, {"", "1"}, {"Own", "0"}};
  const auto check = [&](const fs::path& file, const std::string& who) {
    const auto got = heads(dir, file);
    ASSERT_EQ(got.size(), want.size()) << who;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].at(1), want[i].first) << who << " chart " << i;
      // LibreOffice writes no autoTitleDeleted of a chart with a title.
      if (got[i].at(2) != "-") {
        EXPECT_EQ(got[i].at(2), want[i].second) << who << " chart " << i;
      }
    }
  };
  check(ours, "ours");
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const fs::path lo_file = resaved_by_libreoffice(dir, ours);
  ASSERT_FALSE(lo_file.empty()) << "LibreOffice wrote no xlsx";
  check(lo_file, "LibreOffice");
}

// Charts made by openpyxl over Data, whose column C (Costs) is hidden: one series without a
// name and no title; the same under an automatic title (a title element without text); an
// unnamed series beside a named one over the hidden column; one named series.
const std::string kUnnamed = std::string(kMonthsOfSalesAndCosts) + R"(
from openpyxl.chart import BarChart, Reference, Series
from openpyxl.chart.title import Title
from openpyxl.chart.data_source import StrRef
from openpyxl.chart.series import SeriesLabel
ws.column_dimensions["C"].hidden = True
def chart(columns, at, named=()):
    c = BarChart()
    for col in columns:
        s = Series(Reference(ws, min_col=col, min_row=2, max_row=4))
        if col in named:
            s.tx = SeriesLabel(strRef=StrRef("'Data'!$" + "ABC"[col - 1] + "$1"))
        c.series.append(s)
    c.set_categories(Reference(ws, min_col=1, min_row=2, max_row=4))
    ws.add_chart(c, at)
    return c
chart([2], "F2")
automatic = chart([2], "F20")
automatic.title = Title(overlay=False)
automatic.title.tx = None
chart([2, 3], "F40", named=(3,))
chart([2], "F60", named=(2,))
wb.save(sys.argv[1])
)";

// A chart of one drawn series takes the series' own name as its automatic title, and a series
// without a name gives it none: the save writes no "Series1" title for such a chart, and one
// whose file asks for the automatic title keeps the words Excel and LibreOffice show there.
// LibreOffice shows the same titles in our saved file as in the file we read.
TEST(ChartPeers, ASeriesWithoutANameGivesNoAutomaticTitle) {
  if (!have("/usr/bin/python3 -c 'import openpyxl, lxml'"))
    GTEST_SKIP() << "openpyxl or lxml is not installed";
  TempDir dir;
  const fs::path made = made_by_openpyxl(dir, kUnnamed);
  ASSERT_FALSE(made.empty());
  auto r = cellwright_xlsx::read::read_xlsx(slurp(made));
  ASSERT_TRUE(r);
  std::vector<std::optional<std::string>> titles;
  for (const auto& c : r->workbook.sheets[0]->charts) titles.push_back(c.title);
  EXPECT_EQ(titles, (std::vector<std::optional<std::string>>{std::nullopt, "Chart Title",
                                                             std::nullopt, std::nullopt}));
  auto bytes = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path ours = spit(dir.path / "ours.xlsx", *bytes);
  // Title text and whether the automatic title is deleted, chart by chart.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"", "0"}, {"Chart Title", "0"}, {"", "1"}, {"", "0"}};
  const auto saved = heads(dir, ours);
  ASSERT_EQ(saved.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(saved[i].at(1), want[i].first) << "chart " << i;
    EXPECT_EQ(saved[i].at(2), want[i].second) << "chart " << i;
  }
  if (!have("/usr/bin/python3 -c 'import uno'") || !have("command -v soffice"))
    GTEST_SKIP() << "LibreOffice with python3-uno is not installed";
  const auto shown = [&](const fs::path& file) {
    return run("timeout 300 /usr/bin/python3 " + (tools_dir() / "lo_objects.py").string() +
               " --titles " + (dir.path / "profile").string() + " " + file.string());
  };
  // LibreOffice shows no name of a series whose name cell the file caches no text of (as
  // openpyxl writes it), where our save caches the cell's text.
  EXPECT_EQ(shown(made),
            "[{\"name\": \"Data\", \"titles\": [null, \"Chart Title\", null, null]}]\n");
  EXPECT_EQ(shown(ours),
            "[{\"name\": \"Data\", \"titles\": [null, \"Chart Title\", null, \"Sales\"]}]\n");
}

// Stacked columns of Sales and Cost made by openpyxl, whose file lists Sales first but orders
// Cost first (as Excel draws and lists them), and the same columns listed in their order.
const std::string kSeriesOrders = std::string(kMonthsOfSalesAndCosts) + R"(
import zipfile
from openpyxl.chart import BarChart, Reference
for at in ("E2", "E20"):
    c = BarChart()
    c.grouping = "stacked"
    c.overlap = 100
    c.add_data(Reference(ws, min_col=2, max_col=3, min_row=1, max_row=4), titles_from_data=True)
    c.set_categories(Reference(ws, min_col=1, min_row=2, max_row=4))
    ws.add_chart(c, at)
wb.save(sys.argv[1] + ".tmp")
# openpyxl numbers the order as it lists the series: the first chart's are swapped after.
with zipfile.ZipFile(sys.argv[1] + ".tmp") as src, zipfile.ZipFile(sys.argv[1], "w") as dst:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename == "xl/charts/chart1.xml":
            data = data.replace(b'<idx val="0"/><order val="0"/>', b'<idx val="0"/><order val="1"/>')
            data = data.replace(b'<idx val="1"/><order val="1"/>', b'<idx val="1"/><order val="0"/>')
        dst.writestr(item, data)
)";

// What openpyxl reads of each series of each chart, in the order it takes them: its name's
// reference, idx and order.
constexpr std::string_view kSeriesListing = R"(import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1])["Data"]
for chart in ws._charts:
    print(" ".join("%s:%d:%d" % (s.tx.strRef.f, s.idx, s.order) for s in chart.series))
)";

// The save keeps a chart's series as the file lists them and numbers their order so, as they
// are drawn: the open names the chart whose file ordered them otherwise (as Excel and openpyxl
// take them), and no other, and the saved file, as openpyxl reads it, orders each chart's
// series as it lists them.
TEST(ChartPeers, ASeriesOrderOfTheFilesOwnIsNamedWhenLeftOut) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  const fs::path made = made_by_openpyxl(dir, kSeriesOrders);
  ASSERT_FALSE(made.empty());
  // openpyxl, as Excel, takes the series in their order: Cost first.
  EXPECT_EQ(openpyxl_says(dir, kSeriesListing, made),
            "'Data'!C1:1:0 'Data'!B1:0:1\n'Data'!B1:0:0 'Data'!C1:1:1\n");
  auto r = cellwright_xlsx::read::read_xlsx(slurp(made));
  ASSERT_TRUE(r);
  std::vector<std::string> named;
  for (const std::string& w : r->warnings)
    if (w.find("series order") != std::string::npos) named.push_back(w);
  EXPECT_EQ(named, std::vector<std::string>{
                       "chart xl/charts/chart1.xml: 1 chart's series order of its own was left out"});
  EXPECT_EQ(r->dropped.chart_series_orders, 1u);
  auto bytes = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path ours = spit(dir.path / "ours.xlsx", *bytes);
  EXPECT_EQ(openpyxl_says(dir, kSeriesListing, ours),
            "Data!B1:0:0 Data!C1:1:1\nData!B1:0:0 Data!C1:1:1\n");
  const auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->dropped.chart_series_orders, 0u);
}

// Columns over the workbook's name SalesRange of Data!B2:B4, as Excel writes a series over a
// name ("[0]!" and the name), made by openpyxl without a cache.
const std::string kNamedRange = std::string(kMonthsOfSalesAndCosts) + R"(
from openpyxl.chart import BarChart, Reference, Series
from openpyxl.workbook.defined_name import DefinedName
name = DefinedName("SalesRange", attr_text="Data!$B$2:$B$4")
try:
    wb.defined_names["SalesRange"] = name
except (TypeError, AttributeError):
    wb.defined_names.append(name)
c = BarChart()
s = Series(Reference(ws, min_col=2, min_row=2, max_row=4), title="Sales")
s.val.numRef.f = "[0]!SalesRange"
c.series.append(s)
c.set_categories(Reference(ws, min_col=1, min_row=2, max_row=4))
ws.add_chart(c, "E2")
wb.save(sys.argv[1])
)";

// A series over a name of cells is read as the name and saved in Excel's form of it with the
// cells' values cached, which openpyxl reads back.
TEST(ChartPeers, ASeriesOverANameOfCellsIsSavedWithItsPoints) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  const fs::path made = made_by_openpyxl(dir, kNamedRange);
  ASSERT_FALSE(made.empty());
  auto r = cellwright_xlsx::read::read_xlsx(slurp(made));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->workbook.sheets[0]->charts.size(), 1u);
  EXPECT_EQ(r->workbook.sheets[0]->charts[0].series.at(0).values, "[0]!SalesRange");
  auto bytes = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path ours = spit(dir.path / "ours.xlsx", *bytes);
  EXPECT_EQ(openpyxl_says(dir, R"(import sys, openpyxl
s = openpyxl.load_workbook(sys.argv[1])["Data"]._charts[0].series[0]
print(s.val.numRef.f, [format(p.v, "g") for p in s.val.numRef.numCache.pt])
)",
                          ours),
            "[0]!SalesRange ['4', '6', '5']\n");
}

// Columns over names of one sheet, as Excel writes them (the sheet's name, "!" and the name):
// Sales of Data (B2:B4), beside a workbook name Sales of other cells (C2:C4), and Sales of
// "My Sheet", made by openpyxl without caches.
const std::string kSheetNames = std::string(kMonthsOfSalesAndCosts) + R"(
from openpyxl.chart import BarChart, Reference, Series
from openpyxl.workbook.defined_name import DefinedName
other = wb.create_sheet("My Sheet")
for r, v in enumerate((40, 60, 50), 2):
    other.cell(r, 2, v)
names = (DefinedName("Sales", localSheetId=0, attr_text="Data!$B$2:$B$4"),
         DefinedName("Sales", attr_text="Data!$C$2:$C$4"),
         DefinedName("Sales", localSheetId=1, attr_text="'My Sheet'!$B$2:$B$4"))
for name in names:
    wb.defined_names.append(name)
c = BarChart()
for f in ("Data!Sales", "'My Sheet'!Sales"):
    s = Series(Reference(ws, min_col=2, min_row=2, max_row=4), title=f)
    s.val.numRef.f = f
    c.series.append(s)
ws.add_chart(c, "E2")
wb.save(sys.argv[1])
)";

// A series over a name of a sheet reads as that sheet's name and is saved so, with the points
// of the cells that sheet's name names (not the workbook's name of the same spelling), which
// openpyxl reads back.
TEST(ChartPeers, ASeriesOverANameOfASheetIsSavedWithThatSheetsPoints) {
  if (!have("/usr/bin/python3 -c 'import openpyxl; from openpyxl.workbook.defined_name import "
            "DefinedName; DefinedName(\"a\", localSheetId=0)'"))
    GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  const fs::path made = made_by_openpyxl(dir, kSheetNames);
  ASSERT_FALSE(made.empty());
  auto r = cellwright_xlsx::read::read_xlsx(slurp(made));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->workbook.sheets[0]->charts.size(), 1u);
  const auto& series = r->workbook.sheets[0]->charts[0].series;
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(series[0].values, "Data!Sales");
  EXPECT_EQ(series[1].values, "'My Sheet'!Sales");
  auto bytes = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path ours = spit(dir.path / "ours.xlsx", *bytes);
  EXPECT_EQ(openpyxl_says(dir, R"(import sys, openpyxl
for s in openpyxl.load_workbook(sys.argv[1])["Data"]._charts[0].series:
    cache = s.val.numRef.numCache
    print(s.val.numRef.f, [format(p.v, "g") for p in cache.pt] if cache else None)
)",
                          ours),
            "Data!Sales ['4', '6', '5']\n'My Sheet'!Sales ['40', '60', '50']\n");
}

// Columns over the workbook's Sales (Data!C2:C4), as Excel writes it ("[0]!Sales"), on the
// sheet Data, which has a Sales of its own (B2:B4), made by openpyxl without a cache.
const std::string kWorkbookNameBesideASheets = std::string(kMonthsOfSalesAndCosts) + R"(
from openpyxl.chart import BarChart, Reference, Series
from openpyxl.workbook.defined_name import DefinedName
for name in (DefinedName("Sales", localSheetId=0, attr_text="Data!$B$2:$B$4"),
             DefinedName("Sales", attr_text="Data!$C$2:$C$4")):
    wb.defined_names.append(name)
c = BarChart()
s = Series(Reference(ws, min_col=3, min_row=2, max_row=4), title="Book")
s.val.numRef.f = "[0]!Sales"
c.series.append(s)
ws.add_chart(c, "E2")
wb.save(sys.argv[1])
)";

// A series over the workbook's name beside a sheet's name of the same spelling is saved with
// the workbook's name's points (the costs 3, 2, 4, not the sales 4, 6, 5), which openpyxl
// reads, and LibreOffice, saving the file again, finds the same cells under it (it reads
// "[0]!Sales" as the sheet's Sales, so the save names the cells).
TEST(ChartPeers, ASeriesOverTheWorkbooksNameKeepsItBesideTheSheetsName) {
  if (!have("/usr/bin/python3 -c 'import openpyxl; from openpyxl.workbook.defined_name import "
            "DefinedName; DefinedName(\"a\", localSheetId=0)'"))
    GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  const fs::path made = made_by_openpyxl(dir, kWorkbookNameBesideASheets);
  ASSERT_FALSE(made.empty());
  auto r = cellwright_xlsx::read::read_xlsx(slurp(made));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->workbook.sheets[0]->charts.size(), 1u);
  EXPECT_EQ(r->workbook.sheets[0]->charts[0].series.at(0).values, "[0]!Sales");
  auto bytes = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path ours = spit(dir.path / "ours.xlsx", *bytes);
  const std::string_view points = R"(import sys, openpyxl
for s in openpyxl.load_workbook(sys.argv[1])["Data"]._charts[0].series:
    cache = s.val.numRef.numCache
    print([format(p.v, "g") for p in cache.pt] if cache else None)
)";
  EXPECT_EQ(openpyxl_says(dir, points, ours), "['3', '2', '4']\n");
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const fs::path lo = resaved_by_libreoffice(dir, ours);
  ASSERT_FALSE(lo.empty());
  EXPECT_EQ(openpyxl_says(dir, points, lo), "['3', '2', '4']\n");
}

// Open, high, low and close as candles (a stock chart with high-low lines and up/down bars),
// and the same beside volume columns on the secondary axes, as openpyxl makes Excel's stock
// chart with volume.
const std::string kStocks = R"(import sys
from openpyxl import Workbook
from openpyxl.chart import BarChart, StockChart, Reference
from openpyxl.chart.axis import ChartLines
from openpyxl.chart.updown_bars import UpDownBars
wb = Workbook()
ws = wb.active
ws.title = "Data"
for row in (["Day", "Volume", "Open", "High", "Low", "Close"], ["Mon", 2000, 26, 27, 23, 25],
            ["Tue", 1000, 25, 26, 19, 23], ["Wed", 1500, 23, 25, 20, 24]):
    ws.append(row)
def stock():
    c = StockChart()
    c.add_data(Reference(ws, min_col=3, max_col=6, min_row=1, max_row=4), titles_from_data=True)
    c.set_categories(Reference(ws, min_col=1, min_row=2, max_row=4))
    for s in c.series:
        s.graphicalProperties.line.noFill = True
    c.hiLowLines = ChartLines()
    c.upDownBars = UpDownBars()
    return c
ws.add_chart(stock(), "H1")
bars = BarChart()
bars.add_data(Reference(ws, min_col=2, min_row=1, max_row=4), titles_from_data=True)
bars.set_categories(Reference(ws, min_col=1, min_row=2, max_row=4))
prices = stock()
prices.y_axis.axId = 200
prices.y_axis.crosses = "max"
bars += prices
ws.add_chart(bars, "H20")
wb.save(sys.argv[1])
)";

// The kinds of a chart's series in order, with "2" after a series on the secondary axes.
std::string series_kinds(const features::Chart& c) {
  std::string out;
  for (const auto& s : c.series)
    out += std::string(features::name(s.kind.value_or(c.kind))) + (s.secondary ? "2 " : " ");
  return out;
}

// The candles of a stock chart, alone and beside volume columns, open without a word, are
// drawn and saved as candles, the volume stays columns on its own axes: openpyxl finds the
// stock groups with their up/down bars in our file, on the secondary axes beside the columns,
// and LibreOffice's save of our file reads back as the same two charts, again without a word.
TEST(ChartPeers, StockChartsKeepTheirCandlesBesideVolumeColumns) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  const fs::path made = made_by_openpyxl(dir, kStocks);
  ASSERT_FALSE(made.empty());
  auto r = cellwright_xlsx::read::read_xlsx(slurp(made));
  ASSERT_TRUE(r);
  const auto& charts = r->workbook.sheets[0]->charts;
  ASSERT_EQ(charts.size(), 2u);
  EXPECT_EQ(series_kinds(charts[0]), "Stock Stock Stock Stock ");
  EXPECT_EQ(series_kinds(charts[1]), "ColumnClustered Stock2 Stock2 Stock2 Stock2 ");
  EXPECT_EQ(r->dropped.chart_up_down_bars, 0u);
  EXPECT_EQ(cellwright_xlsx::write::left_out(r->workbook).combined_series, 0u);
  auto bytes = cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const fs::path ours = spit(dir.path / "ours.xlsx", *bytes);
  EXPECT_EQ(openpyxl_says(dir, R"(import sys, openpyxl
for chart in openpyxl.load_workbook(sys.argv[1])["Data"]._charts:
    groups = chart._charts
    print([(type(g).__name__, len(g.series), getattr(g, "upDownBars", None) is not None,
            g.y_axis.axId == groups[0].y_axis.axId) for g in groups])
)",
                          ours),
            "[('StockChart', 4, True, True)]\n"
            "[('BarChart', 1, False, True), ('StockChart', 4, True, False)]\n");
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  const fs::path lo = resaved_by_libreoffice(dir, ours);
  ASSERT_FALSE(lo.empty());
  auto back = cellwright_xlsx::read::read_xlsx(slurp(lo));
  ASSERT_TRUE(back);
  const auto& again = back->workbook.sheets[0]->charts;
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(series_kinds(again[0]), "Stock Stock Stock Stock ");
  EXPECT_EQ(series_kinds(again[1]), "ColumnClustered Stock2 Stock2 Stock2 Stock2 ");
  EXPECT_EQ(back->dropped.chart_up_down_bars, 0u);
}

}  // namespace hidden_cells

// A waterfall of 300 series, the first over a sheet the workbook lacks: the save keeps the 255
// a chart draws and gives the lost range as #REF!, so openpyxl finds 255 data names of the
// extended chart, none naming the missing sheet, where it found 300 and one into nothing.
TEST(ChartPeers, AnExtendedChartIsSavedWithTheSeriesItDrawsAndNoMissingSheet) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is missing";
  workbook::Workbook wb = book();
  features::Chart c;
  c.id = 9;
  c.kind = ChartKind::Waterfall;
  c.anchor.width = 400;
  c.anchor.height = 240;
  for (int i = 0; i < 300; ++i) {
    features::Series ser;
    ser.values = i == 0 ? "Gone!$B$2:$B$9" : "'My Data'!$B$2:$B$9";
    c.series.push_back(ser);
  }
  wb.sheet_mut(0)->charts = {c};
  EXPECT_EQ(cellwright_xlsx::write::left_out(wb).chart_series, 45u);
  EXPECT_EQ(cellwright_xlsx::write::left_out(wb).chart_lost_ranges, 1u);
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  TempDir dir;
  const fs::path file = spit(dir.path / "waterfall.xlsx", *bytes);
  EXPECT_EQ(openpyxl_says(dir, R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
dn = wb.defined_names
pairs = dn.items() if hasattr(dn, "items") else [(d.name, d) for d in dn.definedName]
names = [(n, d.attr_text) for n, d in pairs if n.startswith("_xlchart")]
print(len(names), names[0][1], sum("Gone" in t for _, t in names), names[-1][1])
)",
                          file),
            "255 #REF! 0 'My Data'!$B$2:$B$9\n");
}

namespace formatted_values {

// A chart over cells of a number format of their own: Cellwright labels its value axes and data
// labels in the format of each axis' first series' first cell, and LibreOffice, which labels a
// source-linked axis in the format the file gives it, must show the same texts rather than the
// bare numbers.
struct Case {
  std::string_view what;
  ChartKind kind;
  std::string_view format;     // of the values' cells
  std::vector<double> values;  // one series over A1:A4's categories
  bool data_labels;
  std::vector<std::string> shown;  // words LibreOffice's drawing must hold
  std::vector<std::string> not_shown;
  // A second series, on the secondary axis, over cells of this format, of its own kind; listed
  // before the first when `secondary_first`.
  std::string_view second_format = {};
  bool secondary_first = false;
  std::optional<ChartKind> second_kind = ChartKind::Line;
};

workbook::Workbook book_of(const Case& c) {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  // The chart stands on a sheet of its own and its cells on a hidden one, so that the drawing
  // LibreOffice prints holds only the chart's texts, not the cells' own.
  wb.sheets[0]->name = "Chart";
  wb.sheets.push_back(std::make_shared<sheet::Sheet>(std::string("Data")));
  auto& sh = *wb.sheets[1];
  sh.visibility = sheet::Visibility::Hidden;
  style::Style own;
  own.num_fmt = style::NumFmtCode(std::string(c.format));
  const auto id = wb.styles.intern(own);
  const char* regions[] = {"North", "South", "East", "West"};
  for (std::uint32_t r = 0; r < c.values.size(); ++r) {
    sh.set_value(r, 0, Value::text(regions[r % 4]));
    sh.set_value(r, 1, Value::number(c.values[r]));
    sh.set_style(r, 1, id);
    sh.set_value(r, 2, Value::number(1000.0 * (r + 1)));
    sh.set_value(r, 3, Value::number(0.1 * (r + 1)));
    if (!c.second_format.empty()) {
      style::Style second;
      second.num_fmt = style::NumFmtCode(std::string(c.second_format));
      sh.set_style(r, 3, wb.styles.intern(second));
    }
  }
  features::Chart ch;
  ch.id = 1;
  ch.kind = c.kind;
  ch.data_labels = c.data_labels;
  ch.anchor.cell = cellwright_core::addr::CellRef(0, 4);
  ch.anchor.width = 520;
  ch.anchor.height = 300;
  features::Series s;
  s.name = "\"Amount\"";
  s.categories = "Data!$A$1:$A$" + std::to_string(c.values.size());
  s.values = "Data!$B$1:$B$" + std::to_string(c.values.size());
  if (c.kind == ChartKind::Scatter)
    s.categories = "Data!$C$1:$C$" + std::to_string(c.values.size());
  ch.series = {s};
  if (!c.second_format.empty()) {
    s.name = "\"Share\"";
    s.values = "Data!$D$1:$D$" + std::to_string(c.values.size());
    s.kind = c.second_kind;
    s.secondary = true;
    ch.series.insert(c.secondary_first ? ch.series.begin() : ch.series.end(), s);
  }
  wb.sheets[0]->charts.push_back(ch);
  return wb;
}

TEST(ChartPeers, LibreOfficeLabelsValuesInTheFormatOfTheirCells) {
  if (!have("command -v soffice") || !have("command -v pdftotext"))
    GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
  const Case cases[] = {
      {"currency axis",
       ChartKind::ColumnClustered,
       "\"$\"#,##0",
       {45500, 80250, 120000, 97000},
       false,
       {"$100,000", "$120,000"},
       {"100000", "120000"}},
      {"currency labels",
       ChartKind::BarClustered,
       "\"$\"#,##0",
       {45500, 80250, 120000, 97000},
       true,
       {"$45,500", "$80,250"},
       {"45500", "80250"}},
      {"percent line",
       ChartKind::LineMarkers,
       "0.0%",
       {0.125, 0.4, 0.35, 0.2},
       true,
       {"12.5%", "40.0%"},
       {"0.125", "0.35"}},
      {"thousands area",
       ChartKind::Area,
       "#,##0",
       {1500, 8250, 4000, 6000},
       true,
       {"8,250", "1,500"},
       {"8250", "1500"}},
      {"currency pie",
       ChartKind::Pie,
       "\"$\"#,##0",
       {45500, 80250, 120000, 97000},
       true,
       {"$45,500"},
       {"45500"}},
      {"scatter y in currency",
       ChartKind::Scatter,
       "\"$\"#,##0",
       {45500, 80250, 120000, 97000},
       true,
       {"$45,500", "$120,000"},
       {"45500", "120000"}},
      {"percent on the secondary axis",
       ChartKind::ColumnClustered,
       "\"$\"#,##0",
       {45500, 80250, 120000, 97000},
       false,
       {"$100,000", "10%", "40%"},
       {"100000", "0.1", "0.4"},
       "0%"},
      // Bars across draw every series on one axis, labelled in the first series' format.
      {"bars across, the first series on the secondary axis", ChartKind::BarClustered,
       "\"$\"#,##0", {45500, 80250, 120000, 97000}, false, {"0%", "10000000%"},
       {"$20,000", "$100,000"}, "0%", true, std::nullopt},
  };
  TempDir dir;
  std::string files;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto bytes =
        cellwright_xlsx::write::write_xlsx(book_of(cases[i]), cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    files += " " + spit(dir.path / ("case" + std::to_string(i) + ".xlsx"), *bytes).string();
  }
  run("cd " + dir.path.string() + " && timeout 400 soffice -env:UserInstallation=file://" +
      (dir.path / "profile").string() + " --headless --convert-to pdf --outdir " +
      dir.path.string() + files + " >/dev/null 2>&1");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const fs::path pdf = dir.path / ("case" + std::to_string(i) + ".pdf");
    ASSERT_TRUE(fs::exists(pdf));
    std::vector<std::string> words;
    std::istringstream in(run("pdftotext " + pdf.string() + " - 2>&1"));
    for (std::string w; in >> w;) words.push_back(w);
    const auto has = [&](const std::string& w) {
      return std::find(words.begin(), words.end(), w) != words.end();
    };
    std::string all;
    for (const auto& w : words) all += w + " ";
    for (const auto& w : c.shown) EXPECT_TRUE(has(w)) << w << " in: " << all;
    for (const auto& w : c.not_shown) EXPECT_FALSE(has(w)) << w << " in: " << all;
  }
}

}  // namespace formatted_values

namespace extended_names {

// An extended chart's series named by a cell of a sheet the workbook lacks: the save counts that
// name among the lost ranges and writes it so, as #REF! with no cached text, where it wrote the
// reference as the series' literal name. The count a save reports and the lost ranges openpyxl
// finds in the file agree, for names and values alike.
TEST(ChartPeers, AnExtendedChartsLostRangesAreTheOnesTheSaveCounts) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is missing";
  const struct {
    std::string_view what;
    std::string name;
    std::string values;
    std::uint64_t lost;
    std::string_view file_says;  // lost data names; the series' name: "f" for a formula, its text
  } cases[] = {
      {"name on a missing sheet", "Gone!$B$1", "'My Data'!$B$2:$B$9", 1, "1 f"},
      {"quoted name on a missing sheet", "'Gone Too'!$C$1", "'My Data'!$B$2:$B$9", 1, "1 f"},
      {"values on a missing sheet", "'My Data'!$B$1", "Gone!$B$2:$B$9", 1, "1 f Sales"},
      {"literal name", "\"Gone!B1\"", "'My Data'!$B$2:$B$9", 0, "0 Gone!B1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    workbook::Workbook wb = book();
    features::Chart ch;
    ch.id = 5;
    ch.kind = ChartKind::Funnel;
    ch.anchor.width = 400;
    ch.anchor.height = 240;
    features::Series ser;
    ser.name = c.name;
    ser.values = c.values;
    ch.series = {ser};
    wb.sheet_mut(0)->charts = {ch};
    EXPECT_EQ(cellwright_xlsx::write::left_out(wb).chart_lost_ranges, c.lost);
    auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    TempDir dir;
    const fs::path file = spit(dir.path / "funnel.xlsx", *bytes);
    EXPECT_EQ(openpyxl_says(dir, R"(import sys, re, zipfile, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
dn = wb.defined_names
pairs = dn.items() if hasattr(dn, "items") else [(d.name, d) for d in dn.definedName]
lost = sum(d.attr_text == "#REF!" for n, d in pairs if n.startswith("_xlchart"))
part = zipfile.ZipFile(sys.argv[1]).read("xl/charts/chartEx1.xml").decode()
part = part[part.index("<cx:series"):]
tx = re.search(r"<cx:tx><cx:txData>(.*?)</cx:txData></cx:tx>", part).group(1)
shown = re.search(r"<cx:v>(.*?)</cx:v>", tx).group(1)
print(lost, " ".join((["f"] if "<cx:f" in tx else []) + ([shown] if shown else [])))
)",
                            file),
              std::string(c.file_says) + "\n");
  }
}

}  // namespace extended_names

}  // namespace chart_peers_test
