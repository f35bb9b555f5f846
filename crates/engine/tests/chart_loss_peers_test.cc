// What a saved chart says of cells it can no longer follow, read back by openpyxl and
// LibreOffice: a series left over a deleted sheet whose cells were too many to hold (over its
// cells or a name of that sheet), a series of an opened file that linked to another workbook,
// and one over a sheet the file came without.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "cellwright_chart/resolve.h"
#include "engine_fixture.h"

namespace chart_loss_peers_test {

using cellwright_model::workbook::Workbook;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

struct LossPeers : engine_fixture::PeerBook {
  // What LibreOffice finds of a file's charts (lo_objects.py): with "--charts" each series'
  // ranges, with "--points" the values it draws.
  std::string libreoffice_says(const std::string& mode, const std::string& file) {
    return run("timeout 300 /usr/bin/python3 " + std::string(plv_test_data_dir) +
               "/../../../xlsx/tools/lo_objects.py " + mode + " " + (dir / "profile").string() +
               " " + file + " 2>&1");
  }
  static std::string joined(const Json& answer) {
    std::string out;
    if (answer.is_object() && answer.contains("warnings"))
      for (const auto& w : answer["warnings"]) out += w.get<std::string>() + "\n";
    return out;
  }
};

// Each chart's series as openpyxl reads them: the formula of its values (or "lit" and the
// points of a literal) and of its name, one series a line.
constexpr const char* kSeriesOf = R"(import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for ch in ws._charts:
        for s in ch.series:
            v = s.val
            if v.numRef is not None:
                vals = v.numRef.f
            else:
                vals = "lit " + ",".join("%g" % p.v for p in v.numLit.pt)
            name = s.tx.strRef.f if s.tx is not None and s.tx.strRef is not None else (s.tx.v if s.tx is not None else "")
            print(ws.title, vals, name)
)";

// The Python an openpyxl fixture begins with: save_with_chart(wb, path, edit) saves the
// workbook at path with its first chart part's text passed through edit, for what openpyxl
// does not write (caches, links, ranges over sheets the file lacks).
const std::string kSaveWithChart = R"(import sys, zipfile, openpyxl
def save_with_chart(wb, path, edit):
    wb.save(path + ".tmp")
    zin = zipfile.ZipFile(path + ".tmp")
    zout = zipfile.ZipFile(path, "w")
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == "xl/charts/chart1.xml":
            data = edit(data.decode()).encode()
        zout.writestr(item, data)
    zout.close()
)";

// A chart over two columns of Data, one of 100,001 cells (more than a series holds once its
// sheet is gone) and one of three. Deleting Data leaves the short series drawing the values it
// held and the long one naming a sheet that is gone; the save gives the long one's cells as
// lost (#REF!, as Excel writes them) and says so, where it wrote the gone sheet's name, which
// sent openpyxl and LibreOffice to a sheet the file lacks.
TEST_F(LossPeers, ASeriesTooLongToHoldIsSavedAsLostCellsOnceItsSheetIsDeleted) {
  edit_book([](Workbook& wb) {
    using namespace cellwright_model::features;
    using cellwright_core::value::Value;
    wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Data"));
    wb.sheet_mut(0)->name = "Report";
    auto* data = wb.sheet_mut(1);
    data->set_value(0, 0, Value::text("Long"));
    data->set_value(0, 1, Value::text("Short"));
    for (std::uint32_t r = 1; r <= 100001; ++r) data->set_value(r, 0, Value::number(r % 17));
    for (std::uint32_t r = 1; r <= 3; ++r) data->set_value(r, 1, Value::number(2.5 * r));
    Chart c;
    c.id = 3;
    c.kind = ChartKind::Line;
    Series long_one;
    long_one.name = "Data!$A$1";
    long_one.values = "Data!$A$2:$A$100002";
    Series short_one;
    short_one.name = "Data!$B$1";
    short_one.values = "Data!$B$2:$B$4";
    c.series = {long_one, short_one};
    wb.sheet_mut(0)->charts = {c};
  });
  ok(s, "home.deleteSheet", R"({"sheet":"Data"})");
  const Json saved = ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  EXPECT_NE(joined(saved).find("The saved file lacks the cells of 1 chart series range on a sheet "
                               "the workbook lacks: those sheets are gone, and the file gives "
                               "the ranges as #REF!."),
            std::string::npos)
      << saved.dump();
  const std::string ours = python(kSeriesOf, at("out.xlsx"));
  EXPECT_EQ(ours, "Report #REF! Long\nReport lit 2.5,5,7.5 Short\n") << ours;
  EXPECT_EQ(ours.find("Data"), std::string::npos) << ours;

  // LibreOffice opens it without a range into a sheet the file lacks, and draws the held
  // series alone.
  const std::string theirs = libreoffice_says("--charts", at("out.xlsx"));
  EXPECT_NE(theirs.find("\"name\": \"Report\""), std::string::npos) << theirs;
  EXPECT_EQ(theirs.find("Data"), std::string::npos) << theirs;
  EXPECT_EQ(libreoffice_says("--points", at("out.xlsx")),
            "[{\"name\": \"Report\", \"points\": [[[2.5, 5.0, 7.5]]]}]\n");
}

// An openpyxl workbook whose chart's first series links to another workbook with the values
// Excel cached ('[1]Prices'!B2:B4), the second over its own cells. The open draws the cached
// values and says the link is lost; the save writes them so openpyxl and LibreOffice read the
// same points, where it wrote a link to a workbook the file no longer lists and no points.
TEST_F(LossPeers, ASeriesLinkedToAnotherWorkbookKeepsTheValuesItsFileCached) {
  ASSERT_EQ(python(kSaveWithChart + R"(
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
for r, v in enumerate([10, 20, 30], start=1):
    ws.cell(r, 1, v)
ch = BarChart()
ch.add_data(Reference(ws, min_col=1, min_row=1, max_row=3), titles_from_data=False)
ch.add_data(Reference(ws, min_col=1, min_row=1, max_row=3), titles_from_data=False)
ws.add_chart(ch, "C2")
def linked(text):
    ref = "<f>'Data'!$A$1:$A$3</f>"
    assert ref in text, text
    return text.replace(ref, "<f>'[1]Prices'!$B$2:$B$4</f><numCache><ptCount val=\"3\"/>"
                        "<pt idx=\"0\"><v>4</v></pt><pt idx=\"1\"><v>6.5</v></pt>"
                        "<pt idx=\"2\"><v>8</v></pt></numCache>", 1)
save_with_chart(wb, sys.argv[1], linked)
)",
                   at("in.xlsx")),
            "");
  const Json opened = ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  EXPECT_NE(joined(opened).find("1 chart series link to cells that cannot be followed (its cached "
                                "values are kept) was left out"),
            std::string::npos)
      << opened.dump();
  const auto& wb = *doc().workbook;
  ASSERT_EQ(wb.sheet(0)->charts.size(), 1u);
  const auto drawn = cellwright_chart::resolve::resolve(wb, 0, wb.sheet(0)->charts[0]);
  ASSERT_EQ(drawn.series.size(), 2u);
  EXPECT_EQ(drawn.series[0].values, (std::vector<std::optional<double>>{4.0, 6.5, 8.0}));
  EXPECT_EQ(drawn.series[1].values, (std::vector<std::optional<double>>{10.0, 20.0, 30.0}));

  const Json saved = ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  EXPECT_NE(joined(saved).find("The saved file lacks 1 chart series link to cells that cannot be "
                               "followed (its cached values are kept)"),
            std::string::npos)
      << saved.dump();
  EXPECT_EQ(python(kSeriesOf, at("out.xlsx")), "Data lit 4,6.5,8 \nData Data!$A$1:$A$3 \n");

  // LibreOffice draws the series over the file's own cells, and finds no link to a workbook
  // the file does not list. (A chart of cells draws no series given as points alone there: it
  // takes its data from the sheet or from points, not from both.)
  EXPECT_EQ(libreoffice_says("--points", at("out.xlsx")),
            "[{\"name\": \"Data\", \"points\": [[[10.0, 20.0, 30.0]]]}]\n");
  const std::string theirs = libreoffice_says("--charts", at("out.xlsx"));
  EXPECT_EQ(theirs.find("Prices"), std::string::npos) << theirs;
}

// An openpyxl workbook whose chart's series names, categories and values are on a sheet the
// file came without ('Gone'), with the points Excel cached, beside a chart over the file's own
// cells. The open draws the cached points, names the links lost, and says nothing of a series
// that draws nothing; the save writes those points, which openpyxl and LibreOffice read, and
// names no sheet the file lacks.
TEST_F(LossPeers, ASeriesOverASheetTheFileLacksDrawsAndKeepsWhatItsFileCached) {
  ASSERT_EQ(python(kSaveWithChart + R"(
from openpyxl.chart import BarChart, Reference
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Report"
for r, (c, v) in enumerate([("Month", "Sales"), ("Jan", 10), ("Feb", 20), ("Mar", 30)], start=1):
    ws.cell(r, 1, c)
    ws.cell(r, 2, v)
for anchor in ("D2", "D20"):
    ch = BarChart()
    ch.add_data(Reference(ws, min_col=2, min_row=1, max_row=4), titles_from_data=True)
    ch.set_categories(Reference(ws, min_col=1, min_row=2, max_row=4))
    ws.add_chart(ch, anchor)
def pts(values):
    return "<ptCount val=\"%d\"/>" % len(values) + "".join(
        "<pt idx=\"%d\"><v>%s</v></pt>" % (i, v) for i, v in enumerate(values))
gone = {"<f>'Report'!B1</f>": "<f>'Gone'!$B$1</f><strCache>" + pts(["Old"]) + "</strCache>",
        "<numRef><f>'Report'!$A$2:$A$4</f></numRef>": "<strRef><f>'Gone'!$A$2:$A$4</f><strCache>"
            + pts(["Q1", "Q2", "Q3"]) + "</strCache></strRef>",
        "<f>'Report'!$B$2:$B$4</f>": "<f>'Gone'!$B$2:$B$4</f><numCache>" + pts([4, 6.5, 8])
            + "</numCache>"}
def lost(text):
    for ref, cached in gone.items():
        assert ref in text, text
        text = text.replace(ref, cached)
    return text
save_with_chart(wb, sys.argv[1], lost)
)",
                   at("in.xlsx")),
            "");
  const Json opened = ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  EXPECT_EQ(joined(opened),
            "chart xl/charts/chart1.xml: 3 chart series links to cells that cannot be followed "
            "(their cached values are kept) were left out\n")
      << opened.dump();
  const auto& wb = *doc().workbook;
  ASSERT_EQ(wb.sheet(0)->charts.size(), 2u);
  const auto drawn = cellwright_chart::resolve::resolve(wb, 0, wb.sheet(0)->charts[0]);
  ASSERT_EQ(drawn.series.size(), 1u);
  EXPECT_EQ(drawn.series[0].values, (std::vector<std::optional<double>>{4.0, 6.5, 8.0}));
  EXPECT_EQ(drawn.series[0].name, "Old");
  EXPECT_EQ(drawn.categories, (std::vector<std::string>{"Q1", "Q2", "Q3"}));

  const Json saved = ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  EXPECT_EQ(joined(saved),
            "The saved file lacks 3 chart series links to cells that cannot be followed (their "
            "cached values are kept) of the file that was opened: they were removed when it was "
            "read.\n")
      << saved.dump();
  EXPECT_EQ(python(kSeriesOf, at("out.xlsx")),
            "Report lit 4,6.5,8 Old\nReport Report!$B$2:$B$4 Report!B1\n");

  // LibreOffice draws the cached points of the first chart and the cells of the second, and
  // finds no range into a sheet the file lacks.
  EXPECT_EQ(libreoffice_says("--points", at("out.xlsx")),
            "[{\"name\": \"Report\", \"points\": [[[4.0, 6.5, 8.0]], [[10.0, 20.0, 30.0]]]}]\n");
  const std::string theirs = libreoffice_says("--charts", at("out.xlsx"));
  EXPECT_EQ(theirs.find("Gone"), std::string::npos) << theirs;
}

// An openpyxl workbook whose chart draws 'Gone'!Sales, a name of the sheet Gone over 100,001
// cells (more than a series holds once its sheet is deleted), beside a series over the
// report's own cells. Deleting Gone leaves the series naming the sheet's name; the save gives
// it as lost cells (#REF!, as Excel writes them) and says so, where it wrote a name of a sheet
// the file lacks, which openpyxl and LibreOffice took for a range on it.
TEST_F(LossPeers, ASeriesOverANameOfADeletedSheetIsSavedAsLostCells) {
  ASSERT_EQ(python(kSaveWithChart + R"(
from openpyxl.chart import LineChart, Reference
from openpyxl.workbook.defined_name import DefinedName
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Report"
for r, v in enumerate([2.5, 5, 7.5], start=1):
    ws.cell(r, 2, v)
gone = wb.create_sheet("Gone")
for r in range(1, 100002):
    gone.cell(r, 1, r % 17)
wb.defined_names.append(DefinedName("Sales", localSheetId=1, attr_text="'Gone'!$A$1:$A$100001"))
ch = LineChart()
ch.add_data(Reference(ws, min_col=1, min_row=1, max_row=3), titles_from_data=False)
ch.add_data(Reference(ws, min_col=2, min_row=1, max_row=3), titles_from_data=False)
ws.add_chart(ch, "D2")
def named(text):
    ref = "<f>'Report'!$A$1:$A$3</f>"
    assert ref in text, text
    return text.replace(ref, "<f>'Gone'!Sales</f>")
save_with_chart(wb, sys.argv[1], named)
)",
                   at("in.xlsx")),
            "");
  const Json opened = ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  EXPECT_EQ(joined(opened), "") << opened.dump();
  ok(s, "home.deleteSheet", R"({"sheet":"Gone"})");
  const Json saved = ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  EXPECT_EQ(joined(saved),
            "The saved file lacks the cells of 1 chart series range on a sheet the workbook "
            "lacks: those sheets are gone, and the file gives the ranges as #REF!.\n")
      << saved.dump();
  const std::string ours = python(kSeriesOf, at("out.xlsx"));
  EXPECT_EQ(ours, "Report #REF! \nReport Report!$B$1:$B$3 \n") << ours;

  const std::string theirs = libreoffice_says("--charts", at("out.xlsx"));
  EXPECT_NE(theirs.find("\"name\": \"Report\""), std::string::npos) << theirs;
  EXPECT_EQ(theirs.find("Gone"), std::string::npos) << theirs;
  EXPECT_EQ(libreoffice_says("--points", at("out.xlsx")),
            "[{\"name\": \"Report\", \"points\": [[[2.5, 5.0, 7.5]]]}]\n");
}

}  // namespace chart_loss_peers_test
