// A save keeps what it read of sparkline groups and chart series: a workbook opened and saved
// unchanged writes each sparkline group back whole (its sparklines together, its attributes
// and colour elements as read), a chart's numeric categories as numbers with their format,
// and a series' own marker. The saved packages are checked part by part, and again as
// LibreOffice and openpyxl read them.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "cellwright_xlsx/xml.h"
#include "peer_tools.h"
#include "test_package.h"
#include "write_check.h"

namespace kept_options_test {

namespace fs = std::filesystem;
namespace xml = cellwright_xlsx::xml;
using cellwright_model::features::SparklineKind;
using peer_tools::have;
using peer_tools::run;
using peer_tools::slurp;
using peer_tools::spit;
using peer_tools::TempDir;

cellwright_xlsx::package::Bytes save(const cellwright_model::workbook::Workbook& wb) {
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : cellwright_xlsx::package::Bytes();
}

cellwright_xlsx::read::ReadResult open(const cellwright_xlsx::package::Bytes& bytes) {
  auto r = cellwright_xlsx::read::read_xlsx(bytes);
  if (!r) throw std::runtime_error(r.error().display());
  return std::move(*r);
}

xml::El parse(const std::string& text) {
  auto el = xml::parse(std::string_view(text));
  if (!el) throw std::runtime_error("part does not parse: " + text.substr(0, 200));
  return std::move(*el);
}

const xml::El* path(const xml::El* el, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) el = el ? el->child(n) : nullptr;
  return el;
}

// ---------------------------------------------------------------------------------------
// Sparkline groups

// Three groups as Excel writes them: a line group of three with high, low, negative, first
// and last points, markers, an x axis, a line weight and a colour for each; a column group
// of two on a shared custom axis that shows empty cells as zero; a win/loss group of two
// drawn right to left. One colour is a theme colour with a tint.
const std::string kGroups =
    "<x14:sparklineGroup lineWeight=\"2.25\" displayEmptyCellsAs=\"gap\" markers=\"1\" "
    "high=\"1\" low=\"1\" first=\"1\" last=\"1\" negative=\"1\" displayXAxis=\"1\">"
    "<x14:colorSeries rgb=\"FF376092\"/><x14:colorNegative rgb=\"FFD00000\"/>"
    "<x14:colorAxis rgb=\"FF000000\"/><x14:colorMarkers rgb=\"FF00B050\"/>"
    "<x14:colorFirst rgb=\"FF7030A0\"/><x14:colorLast theme=\"5\" tint=\"-0.249977111117893\"/>"
    "<x14:colorHigh rgb=\"FFFF0000\"/><x14:colorLow rgb=\"FF0070C0\"/>"
    "<x14:sparklines>"
    "<x14:sparkline><xm:f>Data!A1:E1</xm:f><xm:sqref>F1</xm:sqref></x14:sparkline>"
    "<x14:sparkline><xm:f>Data!A2:E2</xm:f><xm:sqref>F2</xm:sqref></x14:sparkline>"
    "<x14:sparkline><xm:f>Data!A3:E3</xm:f><xm:sqref>F3</xm:sqref></x14:sparkline>"
    "</x14:sparklines></x14:sparklineGroup>"
    "<x14:sparklineGroup manualMin=\"-5\" type=\"column\" displayEmptyCellsAs=\"zero\" "
    "high=\"1\" minAxisType=\"custom\" maxAxisType=\"group\">"
    "<x14:colorSeries theme=\"4\"/><x14:colorNegative rgb=\"FFC00000\"/>"
    "<x14:colorAxis rgb=\"FF000000\"/><x14:colorMarkers theme=\"4\"/>"
    "<x14:colorFirst theme=\"4\"/><x14:colorLast theme=\"4\"/>"
    "<x14:colorHigh rgb=\"FF92D050\"/><x14:colorLow theme=\"4\"/>"
    "<x14:sparklines>"
    "<x14:sparkline><xm:f>Data!A1:E1</xm:f><xm:sqref>G1</xm:sqref></x14:sparkline>"
    "<x14:sparkline><xm:f>Data!A2:E2</xm:f><xm:sqref>G2</xm:sqref></x14:sparkline>"
    "</x14:sparklines></x14:sparklineGroup>"
    "<x14:sparklineGroup type=\"stacked\" displayEmptyCellsAs=\"gap\" negative=\"1\" "
    "rightToLeft=\"1\">"
    "<x14:colorSeries rgb=\"FF00B050\"/><x14:colorNegative rgb=\"FFFF0000\"/>"
    "<x14:colorAxis rgb=\"FF000000\"/><x14:colorMarkers rgb=\"FF00B050\"/>"
    "<x14:colorFirst rgb=\"FF00B050\"/><x14:colorLast rgb=\"FF00B050\"/>"
    "<x14:colorHigh rgb=\"FF00B050\"/><x14:colorLow rgb=\"FF00B050\"/>"
    "<x14:sparklines>"
    "<x14:sparkline><xm:f>Data!A2:E2</xm:f><xm:sqref>H2</xm:sqref></x14:sparkline>"
    "<x14:sparkline><xm:f>Data!A3:E3</xm:f><xm:sqref>H3</xm:sqref></x14:sparkline>"
    "</x14:sparklines></x14:sparklineGroup>";

std::string sparkline_sheet() {
  std::string rows;
  const int values[3][5] = {{3, 7, -2, 9, 5}, {-4, 2, 8, 1, 6}, {5, -3, 4, 10, -1}};
  for (int r = 0; r < 3; ++r) {
    rows += "<row r=\"" + std::to_string(r + 1) + "\">";
    for (int c = 0; c < 5; ++c)
      rows += "<c r=\"" + std::string(1, char('A' + c)) + std::to_string(r + 1) + "\"><v>" +
              std::to_string(values[r][c]) + "</v></c>";
    rows += "</row>";
  }
  return test_package::sheet_xml(
      "<sheetData>" + rows +
      "</sheetData><extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" "
      "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
      "<x14:sparklineGroups xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\">" +
      kGroups + "</x14:sparklineGroups></ext></extLst>");
}

cellwright_xlsx::package::Bytes sparkline_book() {
  test_package::Book b;
  b.sheets = {{"Data", sparkline_sheet()}};
  return b.bytes();
}

// One group as a comparable record: its attributes, its colour elements with theirs, and its
// sparklines as (source, cell).
struct Group {
  std::map<std::string, std::string> attrs;
  std::map<std::string, std::map<std::string, std::string>> colours;
  std::vector<std::pair<std::string, std::string>> sparklines;
  friend bool operator==(const Group&, const Group&) = default;
};

std::ostream& operator<<(std::ostream& os, const Group& g) {
  for (const auto& [k, v] : g.attrs) os << k << "=" << v << " ";
  for (const auto& [name, attrs] : g.colours) {
    os << name << "{";
    for (const auto& [k, v] : attrs) os << k << "=" << v << " ";
    os << "} ";
  }
  for (const auto& [f, cell] : g.sparklines) os << f << "@" << cell << " ";
  return os;
}

std::vector<Group> groups_of(const xml::El& worksheet) {
  std::vector<Group> out;
  const xml::El* ext_list = worksheet.child("extLst");
  if (!ext_list) return out;
  ext_list->each("ext", [&](const xml::El& ext) {
    const xml::El* groups = ext.child("sparklineGroups");
    if (!groups) return;
    groups->each("sparklineGroup", [&](const xml::El& g) {
      Group rec;
      for (const auto& [k, v] : g.attrs) rec.attrs[k] = v;
      for (const xml::El& c : g.children) {
        if (c.name == "sparklines") {
          c.each("sparkline", [&](const xml::El& sp) {
            const xml::El* f = sp.child("f");
            const xml::El* sq = sp.child("sqref");
            rec.sparklines.emplace_back(f ? f->text : "", sq ? sq->text : "");
          });
          continue;
        }
        auto& attrs = rec.colours[c.name];
        for (const auto& [k, v] : c.attrs) attrs[k] = v;
      }
      out.push_back(std::move(rec));
    });
  });
  return out;
}

TEST(SavedSparklineGroups, AnUnchangedWorkbookWritesEachGroupBackAsRead) {
  const auto read = open(sparkline_book());
  ASSERT_EQ(read.workbook.sheets[0]->sparklines.size(), 7u);
  const auto saved = write_check::unzip(save(read.workbook));
  const auto want = groups_of(parse(sparkline_sheet()));
  const auto got = groups_of(parse(saved["xl/worksheets/sheet1.xml"]));
  ASSERT_EQ(want.size(), 3u);
  ASSERT_EQ(got.size(), want.size()) << "each sparkline became a group of its own";
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "group " << i;
  EXPECT_EQ(write_check::bad_parts(saved), std::vector<std::string>());
  // A second round changes nothing more.
  const auto again = write_check::unzip(save(open(save(read.workbook)).workbook));
  EXPECT_EQ(again["xl/worksheets/sheet1.xml"], saved["xl/worksheets/sheet1.xml"]);
}

// A sparkline changed or added after reading is a group of its own, with the options the
// program gives it; the rest of its group keeps what was read, wherever the group's first
// sparkline went.
TEST(SavedSparklineGroups, AnEditedSparklineLeavesItsGroupWithWhatItKept) {
  auto wb = open(sparkline_book()).workbook;
  auto& list = wb.sheet_mut(0)->sparklines;
  ASSERT_EQ(list.size(), 7u);
  list[0].kind = SparklineKind::Column;  // the line group's first sparkline
  cellwright_model::features::Sparkline made;
  made.cell = cellwright_core::addr::CellRef(3, 5);
  made.source = "Data!A1:E1";
  list.push_back(made);
  const auto got = groups_of(parse(write_check::unzip(save(wb))["xl/worksheets/sheet1.xml"]));
  const auto want = groups_of(parse(sparkline_sheet()));
  ASSERT_EQ(got.size(), 5u);
  // Stored order: the changed sparkline first, then the rest of the line group, the column
  // and win/loss groups, and the new sparkline last.
  EXPECT_EQ(got[0].attrs.at("type"), "column");
  EXPECT_EQ(got[0].sparklines,
            (std::vector<std::pair<std::string, std::string>>{{"Data!A1:E1", "F1"}}));
  EXPECT_EQ(got[0].attrs.count("lineWeight"), 0u);
  Group rest = want[0];
  rest.sparklines.erase(rest.sparklines.begin());
  EXPECT_EQ(got[1], rest);
  EXPECT_EQ(got[2], want[1]);
  EXPECT_EQ(got[3], want[2]);
  EXPECT_EQ(got[4].sparklines,
            (std::vector<std::pair<std::string, std::string>>{{"Data!A1:E1", "F4"}}));
  EXPECT_EQ(got[4].attrs.count("high"), 0u);
}

// Attribute values a group's reader could not take are left out rather than written back.
TEST(SavedSparklineGroups, UnreadableGroupOptionsAreNotWrittenBack) {
  struct Case {
    std::string attrs, colour, kept_attr, kept_colour;
  };
  const std::vector<Case> cases = {
      {"lineWeight=\"heavy\" high=\"1\"", "<x14:colorHigh rgb=\"FF00FF00\"/>", "high", "rgb"},
      {"displayEmptyCellsAs=\"nothing\" low=\"yes-ish\" markers=\"1\"",
       "<x14:colorHigh rgb=\"red\" theme=\"2\"/>", "markers", "theme"},
      {"minAxisType=\"wide\" manualMax=\"NaN\" negative=\"true\"",
       "<x14:colorHigh tint=\"x\" indexed=\"10\"/>", "negative", "indexed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attrs);
    test_package::Book b;
    b.sheets = {{"Data", test_package::sheet_xml(
                             "<sheetData/><extLst><ext uri=\"{05C60535-1F16-4fd2-B633-"
                             "F4F36F0B64E0}\"><x14:sparklineGroups><x14:sparklineGroup " +
                             c.attrs + ">" + c.colour +
                             "<x14:sparklines><x14:sparkline><xm:f>Data!A1:E1</xm:f>"
                             "<xm:sqref>F1</xm:sqref></x14:sparkline></x14:sparklines>"
                             "</x14:sparklineGroup></x14:sparklineGroups></ext></extLst>")}};
    const auto got =
        groups_of(parse(write_check::unzip(save(open(b.bytes()).workbook))["xl/worksheets/"
                                                                           "sheet1.xml"]));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].attrs.size(), 1u) << got[0];
    EXPECT_EQ(got[0].attrs.count(c.kept_attr), 1u) << got[0];
    ASSERT_EQ(got[0].colours.count("colorHigh"), 1u) << got[0];
    EXPECT_EQ(got[0].colours.at("colorHigh").size(), 1u) << got[0];
    EXPECT_EQ(got[0].colours.at("colorHigh").count(c.kept_colour), 1u) << got[0];
  }
}

// LibreOffice opens our save of the unchanged workbook with the groups as read: it writes the
// same three groups, with their points, axes and colours.
TEST(SavedSparklineGroups, LibreOfficeReadsTheGroupsWithTheirOptions) {
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  const fs::path file = spit(dir.path / "sparklines.xlsx", save(open(sparkline_book()).workbook));
  const fs::path out_dir = dir.path / "lo";
  fs::create_directories(out_dir);
  run("timeout 240 soffice -env:UserInstallation=file://" + (dir.path / "profile").string() +
      " --headless --convert-to xlsx --outdir " + out_dir.string() + " " + file.string() +
      " >/dev/null 2>&1");
  const auto lo = slurp(out_dir / "sparklines.xlsx");
  ASSERT_FALSE(lo.empty()) << "LibreOffice wrote no xlsx";
  const auto got = groups_of(parse(write_check::unzip(lo)["xl/worksheets/sheet1.xml"]));
  ASSERT_EQ(got.size(), 3u) << "LibreOffice saw " << got.size() << " groups";
  struct Want {
    std::size_t sparklines;
    std::vector<std::string> on;  // attributes that read true
    std::string type;
    std::map<std::string, std::string> rgb;
  };
  const std::vector<Want> want = {
      {3,
       {"markers", "high", "low", "first", "last", "negative", "displayXAxis"},
       "line",
       {{"colorHigh", "FFFF0000"},
        {"colorLow", "FF0070C0"},
        {"colorNegative", "FFD00000"},
        {"colorMarkers", "FF00B050"},
        {"colorFirst", "FF7030A0"}}},
      {2, {"high"}, "column", {{"colorHigh", "FF92D050"}, {"colorNegative", "FFC00000"}}},
      {2, {"negative", "rightToLeft"}, "stacked", {{"colorSeries", "FF00B050"}}},
  };
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("group " + std::to_string(i) + ": " + ::testing::PrintToString(got[i]));
    EXPECT_EQ(got[i].sparklines.size(), want[i].sparklines);
    for (const std::string& a : want[i].on) {
      auto it = got[i].attrs.find(a);
      EXPECT_TRUE(it != got[i].attrs.end() && xml::parse_bool(it->second) == true) << a;
    }
    auto type = got[i].attrs.find("type");
    EXPECT_EQ(type == got[i].attrs.end() ? std::string("line") : type->second, want[i].type);
    for (const auto& [name, rgb] : want[i].rgb) {
      auto c = got[i].colours.find(name);
      ASSERT_NE(c, got[i].colours.end()) << name;
      auto v = c->second.find("rgb");
      ASSERT_NE(v, c->second.end()) << name;
      EXPECT_EQ(v->second, rgb) << name;
    }
  }
  auto weight = got[0].attrs.find("lineWeight");
  ASSERT_NE(weight, got[0].attrs.end());
  EXPECT_EQ(xml::parse_f64(weight->second), 2.25);
}

// ---------------------------------------------------------------------------------------
// Chart series

// Years in A2:A5 with two value columns beside them, and one chart, whose part each case
// replaces with the chart as another program wrote it.
cellwright_model::workbook::Workbook chart_book() {
  cellwright_formula::install_model_syntax();
  cellwright_model::workbook::Workbook wb;
  auto& sh = *wb.sheets[0];
  sh.name = "Data";
  using cellwright_core::value::Value;
  sh.set_value(0, 0, Value::text("Year"));
  sh.set_value(0, 1, Value::text("Sales"));
  sh.set_value(0, 2, Value::text("Cost"));
  for (std::uint32_t r = 1; r <= 4; ++r) {
    sh.set_value(r, 0, Value::number(2020 + r));
    sh.set_value(r, 1, Value::number(10.0 * r + 3));
    sh.set_value(r, 2, Value::number(6.0 * r));
  }
  cellwright_model::features::Chart c;
  c.id = 1;
  c.anchor.cell = cellwright_core::addr::CellRef(1, 4);
  c.anchor.width = 400;
  c.anchor.height = 240;
  cellwright_model::features::Series s;
  s.values = "Data!$B$2:$B$5";
  c.series.push_back(s);
  sh.charts.push_back(c);
  return wb;
}

const std::string kBarSeries =
    "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
    "<c:tx><c:strRef><c:f>Data!$B$1</c:f></c:strRef></c:tx>"
    "<c:cat><c:numRef><c:f>Data!$A$2:$A$5</c:f><c:numCache><c:formatCode>0</c:formatCode>"
    "<c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>2021</c:v></c:pt><c:pt idx=\"1\"><c:v>2022</c:v>"
    "</c:pt><c:pt idx=\"2\"><c:v>2023</c:v></c:pt><c:pt idx=\"3\"><c:v>2024</c:v></c:pt>"
    "</c:numCache></c:numRef></c:cat>"
    "<c:val><c:numRef><c:f>Data!$B$2:$B$5</c:f></c:numRef></c:val></c:ser>";

std::string line_series(std::string_view idx, std::string_view col, std::string_view marker) {
  return "<c:ser><c:idx val=\"" + std::string(idx) + "\"/><c:order val=\"" + std::string(idx) +
         "\"/><c:tx><c:strRef><c:f>Data!$" + std::string(col) + "$1</c:f></c:strRef></c:tx>" +
         std::string(marker) +
         "<c:cat><c:numRef><c:f>Data!$A$2:$A$5</c:f><c:numCache><c:formatCode>General"
         "</c:formatCode><c:ptCount val=\"4\"/></c:numCache></c:numRef></c:cat>"
         "<c:val><c:numRef><c:f>Data!$" +
         std::string(col) + "$2:$" + std::string(col) +
         "$5</c:f></c:numRef></c:val><c:smooth val=\"0\"/></c:ser>";
}

const std::string kCircle =
    "<c:marker><c:symbol val=\"circle\"/><c:size val=\"7\"/><c:spPr><a:solidFill>"
    "<a:srgbClr val=\"FF0000\"/></a:solidFill></c:spPr></c:marker>";
const std::string kNoMarker = "<c:marker><c:symbol val=\"none\"/></c:marker>";

const std::string kAxes = "<c:axId val=\"10\"/><c:axId val=\"20\"/>";
const std::string kAxisParts =
    "<c:catAx><c:axId val=\"10\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
    "<c:delete val=\"0\"/><c:axPos val=\"b\"/><c:crossAx val=\"20\"/></c:catAx>"
    "<c:valAx><c:axId val=\"20\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
    "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:crossAx val=\"10\"/></c:valAx>";

std::string chart_part(const std::string& groups) {
  return "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><c:chart>"
         "<c:plotArea>" +
         groups + kAxisParts + "</c:plotArea></c:chart></c:chartSpace>";
}

// The series of the chart as the saved part gives them: what their categories are, the
// categories' format, their marker, and the colour of their own line ("" where automatic).
struct SeriesSeen {
  std::string categories;  // "numRef", "strRef" or ""
  std::string format;
  std::string symbol;
  std::string size;
  std::string fill;
  std::string line;
  friend bool operator==(const SeriesSeen&, const SeriesSeen&) = default;
};

std::ostream& operator<<(std::ostream& os, const SeriesSeen& s) {
  return os << "{" << s.categories << " '" << s.format << "' " << s.symbol << " " << s.size << " "
            << s.fill << " line " << s.line << "}";
}

std::vector<SeriesSeen> series_of(const xml::El& chart_space) {
  std::vector<SeriesSeen> out;
  const xml::El* plot = path(&chart_space, {"chart", "plotArea"});
  if (!plot) return out;
  for (const xml::El& g : plot->children)
    g.each("ser", [&](const xml::El& ser) {
      SeriesSeen s;
      if (const xml::El* cat = ser.child("cat"))
        for (const char* kind : {"numRef", "strRef"})
          if (const xml::El* r = cat->child(kind)) {
            s.categories = kind;
            const xml::El* code = path(r, {"numCache", "formatCode"});
            if (code) s.format = code->text;
          }
      const xml::El* m = ser.child("marker");
      if (const std::string* v = m ? m->child_val("symbol") : nullptr) s.symbol = *v;
      if (const std::string* v = m ? m->child_val("size") : nullptr) s.size = *v;
      if (const xml::El* c = path(m, {"spPr", "solidFill", "srgbClr"}))
        if (const std::string* v = c->attr("val")) s.fill = *v;
      const xml::El* line = path(&ser, {"spPr", "ln", "solidFill", "srgbClr"});
      if (!line) line = path(&ser, {"spPr", "solidFill", "srgbClr"});
      if (const std::string* v = line ? line->attr("val") : nullptr) s.line = *v;
      out.push_back(s);
    });
  return out;
}

struct ChartCase {
  std::string name;
  std::string groups;
  std::vector<SeriesSeen> want;
};

const std::vector<ChartCase>& chart_cases() {
  static const std::vector<ChartCase> cases = {
      {"bar chart over years",
       "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + kBarSeries + kAxes +
           "</c:barChart>",
       {{"numRef", "0", "", "", "", ""}}},
      {"line chart with a circle marker",
       "<c:lineChart><c:grouping val=\"standard\"/>" + line_series("0", "B", kCircle) +
           "<c:marker val=\"1\"/>" + kAxes + "</c:lineChart>",
       {{"numRef", "General", "circle", "7", "FF0000", ""}}},
      {"line chart with one series unmarked among marked",
       "<c:lineChart><c:grouping val=\"standard\"/>" + line_series("0", "B", kCircle) +
           line_series("1", "C", kNoMarker) + "<c:marker val=\"1\"/>" + kAxes + "</c:lineChart>",
       {{"numRef", "General", "circle", "7", "FF0000", ""},
        {"numRef", "General", "none", "", "", ""}}},
      {"bar and line on one pair of axes",
       "<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + kBarSeries + kAxes +
           "</c:barChart><c:lineChart><c:grouping val=\"standard\"/>" +
           line_series("1", "C", kCircle) + "<c:marker val=\"1\"/>" + kAxes + "</c:lineChart>",
       {{"numRef", "0", "", "", "", ""}, {"numRef", "General", "circle", "7", "FF0000", ""}}},
  };
  return cases;
}

// Our save of a chart, with the chart part replaced by the case's.
cellwright_xlsx::package::Bytes chart_fixture(const ChartCase& c) {
  const auto parts = write_check::unzip(save(chart_book()));
  cellwright_xlsx::package::ZipOut z;
  for (const auto& n : parts.order)
    EXPECT_TRUE(z.add(n, n == "xl/charts/chart1.xml" ? chart_part(c.groups) : parts[n]));
  auto bytes = std::move(z).finish();
  EXPECT_TRUE(bytes);
  return bytes ? *bytes : cellwright_xlsx::package::Bytes();
}

TEST(SavedChartSeries, NumericCategoriesAndMarkersStayAsRead) {
  for (const ChartCase& c : chart_cases()) {
    SCOPED_TRACE(c.name);
    const auto fixture = chart_fixture(c);
    ASSERT_EQ(series_of(parse(write_check::unzip(fixture)["xl/charts/chart1.xml"])), c.want);
    const auto saved = write_check::unzip(save(open(fixture).workbook));
    const std::string& part = saved["xl/charts/chart1.xml"];
    EXPECT_EQ(series_of(parse(part)), c.want) << part;
    EXPECT_EQ(write_check::bad_parts(saved), std::vector<std::string>());
    // The categories' cache holds the years as numbers.
    if (c.want[0].categories == "numRef") {
      EXPECT_NE(part.find("<c:pt idx=\"0\"><c:v>2021</c:v></c:pt>"), std::string::npos) << part;
    }
  }
  // Categories the program sets are text as before, and a series without a marker of its
  // own still takes the chart kind's.
  auto wb = chart_book();
  wb.sheet_mut(0)->charts[0].series[0].categories = "Data!$A$2:$A$5";
  wb.sheet_mut(0)->charts[0].kind = cellwright_model::features::ChartKind::Line;
  const auto part = write_check::unzip(save(wb))["xl/charts/chart1.xml"];
  EXPECT_EQ(series_of(parse(part)), (std::vector<SeriesSeen>{{"strRef", "", "none", "", "", ""}}));
}

// Categories read as numbers whose cells hold labels (a program that writes every category as
// a number reference, or labels typed over the years since) are saved as text with the labels
// in their cache, since a number cache would hold none of them.
TEST(SavedChartSeries, NumericCategoriesOverLabelsAreSavedAsText) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::uint32_t, std::string>> labels;  // row of column A, text
    std::string cache;
  };
  const std::vector<Case> cases = {
      {"all labels", {{1, "Q1"}, {2, "Q2"}, {3, "Q3"}, {4, "Q4"}},
       "<c:strCache><c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>Q1</c:v></c:pt><c:pt idx=\"1\">"
       "<c:v>Q2</c:v></c:pt><c:pt idx=\"2\"><c:v>Q3</c:v></c:pt><c:pt idx=\"3\"><c:v>Q4</c:v>"
       "</c:pt></c:strCache>"},
      {"one label among years", {{2, "n/a"}},
       "<c:strCache><c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>2021</c:v></c:pt><c:pt "
       "idx=\"1\"><c:v>n/a</c:v></c:pt><c:pt idx=\"2\"><c:v>2023</c:v></c:pt><c:pt idx=\"3\">"
       "<c:v>2024</c:v></c:pt></c:strCache>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = open(chart_fixture(chart_cases()[0]));
    for (const auto& [row, text] : c.labels)
      read.workbook.sheet_mut(0)->set_value(row, 0, cellwright_core::value::Value::text(text));
    const auto saved = write_check::unzip(save(read.workbook));
    const std::string& part = saved["xl/charts/chart1.xml"];
    EXPECT_EQ(series_of(parse(part)), (std::vector<SeriesSeen>{{"strRef", "", "", "", "", ""}}))
        << part;
    EXPECT_NE(part.find(c.cache), std::string::npos) << part;
    EXPECT_EQ(write_check::bad_parts(saved), std::vector<std::string>());
  }
}

// A plot group no chart record holds (a surface plot) beside columns: the chart keeps its
// columns, and the series left out are named, so that the save that follows says so; so is
// the 3-D look of columns drawn flat.
TEST(SavedChartSeries, SeriesOfAGroupTheChartCannotHoldAreNamed) {
  struct Case {
    std::string groups;
    std::vector<std::string> warnings;
    std::string lost;
  };
  const std::string surface = "<c:surfaceChart>" + line_series("1", "C", "") +
                              line_series("2", "B", "") + kAxes + "</c:surfaceChart>";
  const std::vector<Case> cases = {
      {"<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + kBarSeries + kAxes +
           "</c:barChart>" + surface,
       {"chart xl/charts/chart1.xml: 2 series of a kind Cellwright does not draw were left out"},
       "2 chart series"},
      {"<c:bar3DChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>" + kBarSeries + kAxes +
           "</c:bar3DChart><c:surface3DChart>" + line_series("1", "C", "") + kAxes +
           "</c:surface3DChart>",
       {"chart xl/charts/chart1.xml: 1 series of a kind Cellwright does not draw was left out",
        "chart xl/charts/chart1.xml: 1 chart's 3-D look was left out"},
       "1 chart series and 1 chart's 3-D look"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lost);
    const auto read = open(chart_fixture({"", c.groups, {}}));
    ASSERT_EQ(read.workbook.sheets[0]->charts.size(), 1u);
    EXPECT_EQ(read.workbook.sheets[0]->charts[0].series.size(), 1u);
    EXPECT_EQ(read.warnings, c.warnings);
    EXPECT_EQ(read.dropped.describe(), c.lost);
  }
}

// openpyxl finds the numbers and markers in our save.
TEST(SavedChartSeries, OpenpyxlReadsNumericCategoriesAndMarkers) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is missing";
  TempDir dir;
  const ChartCase& c = chart_cases()[3];
  const fs::path file = spit(dir.path / "chart.xlsx", save(open(chart_fixture(c)).workbook));
  const std::string script =
      "import sys, openpyxl\n"
      "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
      "for chart in ws._charts:\n"
      "    for ch in chart._charts:\n"
      "        for s in ch.series:\n"
      "            cat = s.cat.numRef\n"
      "            m = s.marker\n"
      "            print(type(ch).__name__, cat is not None and cat.f, cat is not None and "
      "cat.numCache.formatCode, m is not None and m.symbol, m is not None and m.size)\n";
  spit(dir.path / "chart.py", script);
  const std::string out =
      run("/usr/bin/python3 " + (dir.path / "chart.py").string() + " " + file.string() + " 2>&1");
  EXPECT_EQ(out,
            "BarChart Data!$A$2:$A$5 0 None None\n"
            "LineChart Data!$A$2:$A$5 General circle 7.0\n");
}

// LibreOffice opens our save with the line series' marker as read: it writes the circle of
// size 7 in red itself.
TEST(SavedChartSeries, LibreOfficeKeepsTheMarker) {
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  const ChartCase& c = chart_cases()[1];
  const auto fixture = chart_fixture(c);
  // LibreOffice's view of the file read and of our save of it, each as it writes it again.
  auto through_libreoffice = [&](const std::string& name, const cellwright_xlsx::package::Bytes& b) {
    const fs::path file = spit(dir.path / (name + ".xlsx"), b);
    const fs::path out_dir = dir.path / ("lo-" + name);
    fs::create_directories(out_dir);
    run("timeout 240 soffice -env:UserInstallation=file://" + (dir.path / "profile").string() +
        " --headless --convert-to xlsx --outdir " + out_dir.string() + " " + file.string() +
        " >/dev/null 2>&1");
    const auto lo = write_check::unzip(slurp(out_dir / (name + ".xlsx")));
    std::string chart;
    for (const auto& n : lo.order)
      if (n.rfind("xl/charts/chart", 0) == 0) chart = lo[n];
    EXPECT_FALSE(chart.empty()) << "LibreOffice wrote no chart for " << name;
    return series_of(parse(chart));
  };
  const auto original = through_libreoffice("original", fixture);
  const auto ours = through_libreoffice("ours", save(open(fixture).workbook));
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_EQ(ours[0].symbol, "circle");
  EXPECT_EQ(ours[0].size, "7");
  // Marker and line as LibreOffice shows them, the same for the file read and for our save.
  EXPECT_EQ(ours, original);
}

}  // namespace kept_options_test
