// PivotTables against real peers: openpyxl and LibreOffice (its DataPilot tables, through UNO)
// open what the writer makes with the same fields; the DataPilots LibreOffice saves read back as
// records; and a table LibreOffice saved again after opening ours comes back as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "cellwright_xlsx/pivot.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "dump_tool.h"
#include "peer_tools.h"
#include "write_check.h"

namespace pivot_peers_test {

using namespace peer_tools;
using namespace cellwright_model;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;

fs::path pivot_tools_dir() { return fs::path(XLSX_DUMP_PY).parent_path(); }

// Data!A1:D7 and, on Report, Sum of Sales and Count of Units by Region down and Product across,
// filtered by a page field on Units.
workbook::Workbook report_book() {
  workbook::Workbook wb;
  wb.sheets[0]->name = "Data";
  const char* rows[][4] = {{"Region", "Product", "Sales", "Units"},
                           {"East", "Pen", "10", "1"},
                           {"West", "Pen", "20", "2"},
                           {"East", "Ink", "30", "3"},
                           {"North", "Ink", "40", "4"},
                           {"West", "Pad", "50", "5"},
                           {"East", "Pad", "60", "6"}};
  for (std::uint32_t r = 0; r < 7; ++r)
    for (std::uint32_t c = 0; c < 4; ++c)
      wb.sheets[0]->set_value(
          r, c, r > 0 && c >= 2 ? Value::number(std::stod(rows[r][c])) : Value::text(rows[r][c]));
  wb.sheets.push_back(std::make_shared<sheet::Sheet>("Report"));
  features::PivotTable t;
  t.name = "Sales report";
  t.source = "Data!$A$1:$D$7";
  t.anchor = *CellRef::parse("A3");
  t.rows = {{"Region", features::PivotSort::Asc, features::PivotDateGroup::None, {}, std::nullopt, std::nullopt}};
  t.columns = {{"Product", features::PivotSort::Asc, features::PivotDateGroup::None, {}, std::nullopt, std::nullopt}};
  t.filters = {{"Units", std::nullopt}};
  t.values = {
      {"Sales", features::PivotFunc::Sum, "", features::PivotShowAs::Normal, std::nullopt},
      {"Units", features::PivotFunc::Count, "", features::PivotShowAs::Normal, std::nullopt}};
  wb.sheets[1]->pivots.push_back(t);
  return wb;
}

fs::path save(const fs::path& path, const workbook::Workbook& wb) {
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  if (!bytes) return {};
  return spit(path, *bytes);
}

TEST(PivotPeers, OpenpyxlReadsTheFieldsWeWrite) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  const fs::path file = save(dir.path / "report.xlsx", report_book());
  const fs::path py = dir.path / "p.py";
  std::ofstream(py) << R"(import sys
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for p in ws._pivots:
        names = [f.name for f in p.cache.cacheFields]
        print(ws.title, p.name, p.location.ref, p.cache.refreshOnLoad, p.cache.refreshedBy,
              p.cache.cacheSource.worksheetSource.sheet, p.cache.cacheSource.worksheetSource.ref)
        print("rows", [names[f.x] for f in p.rowFields if f.x >= 0])
        print("cols", [names[f.x] if f.x >= 0 else "values" for f in p.colFields])
        print("pages", [names[f.fld] for f in p.pageFields])
        print("data", [(d.name, names[d.fld], d.subtotal) for d in p.dataFields])
        print("records", len(p.cache.records.r))
)";
  EXPECT_EQ(run("/usr/bin/python3 " + py.string() + " " + file.string() + " 2>&1"),
            "Report Sales report A3 True Cellwright Data A1:D7\n"
            "rows ['Region']\n"
            "cols ['Product', 'values']\n"
            "pages ['Units']\n"
            "data [('Sum of Sales', 'Sales', 'sum'), ('Count of Units', 'Units', 'count')]\n"
            "records 6\n");
}

// What LibreOffice finds in one or more files (cells, objects, DataPilots), one JSON line a file.
std::vector<std::string> lo_objects(const TempDir& dir, const std::vector<fs::path>& files) {
  std::string cmd = "timeout 300 /usr/bin/python3 " +
                    (pivot_tools_dir() / "lo_objects.py").string() + " " +
                    (dir.path / "profile").string();
  for (const auto& f : files) cmd += " " + f.string();
  std::istringstream lines(run(cmd));
  std::vector<std::string> out;
  for (std::string line; std::getline(lines, line);) out.push_back(line);
  return out;
}

// The DataPilots part of a line of lo_objects.
std::string pilots_of(const std::string& line) {
  auto at = line.find("\"pilots\": ");
  return at == std::string::npos ? line : line.substr(at, line.find("]}]", at) + 3 - at);
}

// LibreOffice's DataPilots of one or more files, one JSON line per file.
std::vector<std::string> lo_pilots(const TempDir& dir, const std::vector<fs::path>& files) {
  std::vector<std::string> out;
  for (const std::string& line : lo_objects(dir, files)) out.push_back(pilots_of(line));
  return out;
}

// The texts of the cells LibreOffice lists from column `first_col` on, row by row: where the
// tables it laid out show their items.
std::string texts_from_column(const std::string& line, int first_col) {
  static const std::regex cell(R"re(\[(\d+), (\d+), "([^"]*)")re");
  std::string out;
  for (std::sregex_iterator it(line.begin(), line.end(), cell), end; it != end; ++it)
    if (std::stoi((*it)[2]) >= first_col && !(*it)[3].str().empty())
      out += (*it)[3].str() + "|";
  return out;
}

TEST(PivotPeers, LibreOfficeSeesTheDataPilotAndSavesItBackAsRecords) {
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  const auto wb = report_book();
  const fs::path file = save(dir.path / "report.xlsx", wb);
  const auto listed = lo_pilots(dir, {file});
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0],
            "\"pilots\": [{\"columns\": [\"Product\"], \"data\": [[\"Sum of Sales\", \"SUM\"], "
            "[\"Count of Units\", \"COUNT\"]], \"name\": \"Sales report\", \"pages\": [\"Units\"], "
            "\"rows\": [\"Region\"], \"source\": [0, 0, 0, 3, 6]}]");

  // LibreOffice saves the file again; what it wrote reads back as the same table.
  const fs::path out = dir.path / "lo";
  run("timeout 240 soffice -env:UserInstallation=file://" + (dir.path / "profile").string() +
      " --headless --convert-to xlsx --outdir " + out.string() + " " + file.string() +
      " >/dev/null 2>&1");
  auto back = cellwright_xlsx::read::read_xlsx(slurp(out / "report.xlsx"));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->workbook.sheets.at(1)->pivots.size(), 1u);
  const auto& got = back->workbook.sheets[1]->pivots[0];
  const auto& want = wb.sheets[1]->pivots[0];
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.source, want.source);
  EXPECT_EQ(got.anchor, want.anchor);
  ASSERT_EQ(got.rows.size(), 1u);
  EXPECT_EQ(got.rows[0].source_col, "Region");
  ASSERT_EQ(got.columns.size(), 1u);
  EXPECT_EQ(got.columns[0].source_col, "Product");
  ASSERT_EQ(got.filters.size(), 1u);
  EXPECT_EQ(got.filters[0].source_col, "Units");
  ASSERT_EQ(got.values.size(), 2u);
  EXPECT_EQ(got.values[0].source_col, "Sales");
  EXPECT_EQ(got.values[0].func, features::PivotFunc::Sum);
  EXPECT_EQ(got.values[1].source_col, "Units");
  EXPECT_EQ(got.values[1].func, features::PivotFunc::Count);
}

// A page field that shows one item names it by its place in the field's item list, which Excel
// keeps in the order it shows the items rather than the cache's. Our file with that list turned
// around, and the item's place with it, reads back with the same item selected, and LibreOffice
// lays the table out with that item too.
TEST(PivotPeers, APageFieldsItemIsTheSameItemToLibreOffice) {
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  TempDir dir;
  auto wb = report_book();
  wb.sheets[1]->pivots[0].filters[0].selected = std::vector<std::string>{"4"};
  const fs::path ours = save(dir.path / "ours.xlsx", wb);
  const fs::path turned = dir.path / "turned.xlsx";
  const fs::path py = dir.path / "turn.py";
  std::ofstream(py) << R"py(import re, sys, zipfile
src, dst = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2], "w")
for info in src.infolist():
    data = src.read(info.filename)
    if info.filename == "xl/pivotTables/pivotTable1.xml":
        text = data.decode()
        m = re.search(r'<pivotField axis="axisPage"[^>]*><items count="[0-9]+">((?:<item x="[0-9]+"/>)+)', text)
        items = re.findall(r'<item x="[0-9]+"/>', m.group(1))
        at = int(re.search(r'<pageField fld="[0-9]+" item="([0-9]+)"', text).group(1))
        chosen, items = items[at], items[::-1]
        text = text[:m.start(1)] + "".join(items) + text[m.end(1):]
        text = re.sub(r'(<pageField fld="[0-9]+" item=")[0-9]+', lambda k: k.group(1) + str(items.index(chosen)), text)
        print(at, items.index(chosen))
        data = text.encode()
    dst.writestr(info, data)
dst.close()
)py";
  // The item moved to another place (it was the fourth of six).
  ASSERT_EQ(run("/usr/bin/python3 " + py.string() + " " + ours.string() + " " + turned.string() +
                " 2>&1"),
            "3 2\n");
  auto back = cellwright_xlsx::read::read_xlsx(slurp(turned));
  ASSERT_TRUE(back);
  const auto& filters = back->workbook.sheets.at(1)->pivots.at(0).filters;
  ASSERT_EQ(filters.size(), 1u);
  EXPECT_EQ(filters[0].selected, (std::vector<std::string>{"4"}));

  const std::string cmd = "timeout 300 /usr/bin/python3 " +
                          (pivot_tools_dir() / "lo_objects.py").string() + " --refresh " +
                          (dir.path / "profile").string() + " " + turned.string();
  const std::string line = run(cmd);
  // The report filter's cells as LibreOffice laid them out: its name and the item it shows.
  EXPECT_NE(line.find("\"Units\", \"\"], [0, 1, \"4\""), std::string::npos) << line;
}

// The fixture LibreOffice made (tools/make_fixtures.py): two DataPilots on Data.
TEST(PivotPeers, DataPilotsLibreOfficeSavedReadAsRecords) {
  auto r =
      cellwright_xlsx::read::read_xlsx(slurp(std::string(PLV_TEST_DATA_DIR) + "/pivot_lo.xlsx"));
  ASSERT_TRUE(r);
  for (const auto& w : r->warnings) ADD_FAILURE() << w;
  const auto& p = r->workbook.sheets.at(0)->pivots;
  ASSERT_EQ(p.size(), 2u);

  features::PivotTable a;
  a.id = 1;
  a.name = "Sales by region";
  a.source = "Data!$A$1:$D$6";
  a.anchor = *CellRef::parse("G5");
  // LibreOffice lists the items of its fields in ascending order.
  a.rows = {{"Region", features::PivotSort::Asc, features::PivotDateGroup::None, {}, std::nullopt, std::nullopt}};
  a.columns = {{"Product", features::PivotSort::Asc, features::PivotDateGroup::None, {}, std::nullopt, std::nullopt}};
  a.values = {{"Sales", features::PivotFunc::Sum, "Sum - Sales", features::PivotShowAs::Normal,
               p[0].values.at(0).number_format},
              {"Units", features::PivotFunc::Count, "Count - Units", features::PivotShowAs::Normal,
               p[0].values.at(1).number_format}};
  a.layout = features::PivotLayout::Outline;
  a.subtotals = false;
  a.last_range = RangeRef::parse("G5:K14");
  // LibreOffice writes its tables in outline form with a caption of its own for the values.
  ASSERT_TRUE(p[0].form.has_value());
  EXPECT_FALSE(p[0].form->compact);
  EXPECT_TRUE(p[0].form->outline);
  a.form = p[0].form;
  EXPECT_EQ(p[0], a);

  features::PivotTable b;
  b.id = 2;
  b.name = "Units by product";
  b.source = "Data!$A$1:$D$6";
  b.anchor = *CellRef::parse("G18");
  b.rows = {{"Product", features::PivotSort::Asc, features::PivotDateGroup::None, {}, std::nullopt, std::nullopt}};
  b.filters = {{"Region", std::nullopt}};
  b.values = {{"Units", features::PivotFunc::Max, "Max - Units", features::PivotShowAs::Normal,
               p[1].values.at(0).number_format}};
  b.layout = features::PivotLayout::Outline;
  b.subtotals = false;
  // One page field: the extent starts two rows above the table.
  b.last_range = RangeRef::parse("G16:H21");
  ASSERT_TRUE(p[1].form.has_value());
  b.form = p[1].form;
  EXPECT_EQ(p[1], b);

  // Saved by us, LibreOffice finds the same two DataPilots, and lays them out again with the
  // regions and products in the order its own file shows them (East, North, West; Ink, Pens),
  // not in the order the source first names them (East, West, North; Pens, Ink).
  if (!have("command -v soffice")) return;
  TempDir dir;
  const fs::path ours = save(dir.path / "ours.xlsx", r->workbook);
  const auto lines =
      lo_objects(dir, {fs::path(std::string(PLV_TEST_DATA_DIR) + "/pivot_lo.xlsx"), ours});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(pilots_of(lines[1]), pilots_of(lines[0]));
  EXPECT_NE(lines[0].find("\"name\": \"Units by product\""), std::string::npos) << lines[0];
  const auto items = [](const std::string& line) {
    std::string out;
    static const std::regex item("\\|(East|North|West|Ink|Pens)(?=\\|)");
    const std::string texts = "|" + texts_from_column(line, 6);
    for (std::sregex_iterator it(texts.begin(), texts.end(), item), end; it != end; ++it)
      out += (*it)[1].str() + " ";
    return out;
  };
  EXPECT_EQ(items(lines[0]), "Ink Pens East North West Ink Pens ");
  EXPECT_EQ(items(lines[1]), items(lines[0]));
}

}  // namespace pivot_peers_test

namespace pivot_forms_test {

using namespace peer_tools;
using pivot_peers_test::lo_objects;
using pivot_peers_test::pivot_tools_dir;
using pivot_peers_test::save;

// The Report sheet's cells of a lo_objects line.
std::string report_cells(const std::string& line) {
  const auto at = line.find("\"name\": \"Report\"");
  if (at == std::string::npos) return line;
  const auto cells = line.rfind("\"cells\": ", at);
  return cells == std::string::npos ? line : line.substr(cells, at - cells);
}

// Three tables in the three forms on one cache of whole columns, as Excel writes them
// (tools/make_pivot_forms.py), read and saved by us.
struct Forms {
  TempDir dir;
  fs::path original, ours;
  std::map<std::string, std::string> parts;
  Forms() {
    original = dir.path / "forms.xlsx";
    ours = dir.path / "ours.xlsx";
    run("/usr/bin/python3 " + (pivot_tools_dir() / "make_pivot_forms.py").string() + " " +
        original.string() + " 2>&1");
    auto r = cellwright_xlsx::read::read_xlsx(slurp(original));
    if (!r) return;
    for (const auto& w : r->warnings) ADD_FAILURE() << w;
    save(ours, r->workbook);
    parts = write_check::unzip(slurp(ours)).text;
  }
};

TEST(PivotForms, OneCacheOfWholeColumnsStaysOneCacheOfWholeColumns) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  Forms f;
  ASSERT_FALSE(f.parts.empty());
  // The three tables name the one cache the workbook lists.
  EXPECT_TRUE(f.parts.contains("xl/pivotCache/pivotCacheDefinition1.xml"));
  EXPECT_FALSE(f.parts.contains("xl/pivotCache/pivotCacheDefinition2.xml"));
  EXPECT_NE(f.parts["xl/workbook.xml"].find("<pivotCaches><pivotCache cacheId=\"1\""),
            std::string::npos);
  for (int t = 1; t <= 3; ++t) {
    const std::string n = std::to_string(t);
    EXPECT_NE(f.parts["xl/pivotTables/_rels/pivotTable" + n + ".xml.rels"].find(
                  "Target=\"../pivotCache/pivotCacheDefinition1.xml\""),
              std::string::npos)
        << n;
    EXPECT_NE(f.parts["xl/pivotTables/pivotTable" + n + ".xml"].find("cacheId=\"1\""),
              std::string::npos);
  }
  // The source stays the whole columns; the records are the 50 rows in use, and the fields of
  // texts hold the blank item the empty rows below give.
  const std::string& def = f.parts["xl/pivotCache/pivotCacheDefinition1.xml"];
  EXPECT_NE(def.find("<worksheetSource ref=\"A1:E1048576\" sheet=\"Data\"/>"), std::string::npos)
      << def;
  EXPECT_NE(def.find("recordCount=\"50\""), std::string::npos);
  EXPECT_NE(def.find("<cacheField name=\"Region\" numFmtId=\"0\"><sharedItems containsBlank=\"1\" "
                     "count=\"4\"><s v=\"East\"/><s v=\"West\"/><s v=\"North\"/><m/>"),
            std::string::npos)
      << def;

  // openpyxl reads the same: one cache of whole columns for the three tables, 50 records.
  const fs::path py = f.dir.path / "p.py";
  std::ofstream(py) << R"(import sys
from openpyxl import load_workbook
for path in sys.argv[1:]:
    ws = load_workbook(path)["Report"]
    caches = {p.cacheId for p in ws._pivots}
    print(len(ws._pivots), len(caches),
          [(p.name, p.cache.cacheSource.worksheetSource.ref, len(p.cache.records.r)) for p in ws._pivots])
)";
  const std::string seen =
      run("/usr/bin/python3 " + py.string() + " " + f.ours.string() + " 2>&1");
  EXPECT_EQ(seen,
            "3 1 [('Compact', 'A1:E1048576', 50), ('Outline', 'A1:E1048576', 50), "
            "('Tabular', 'A1:E1048576', 50)]\n");
}

TEST(PivotForms, TheFormsCaptionsAndDataPositionAreWrittenBack) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  Forms f;
  ASSERT_FALSE(f.parts.empty());
  const std::string compact = f.parts["xl/pivotTables/pivotTable1.xml"];
  const std::string outline = f.parts["xl/pivotTables/pivotTable2.xml"];
  const std::string tabular = f.parts["xl/pivotTables/pivotTable3.xml"];
  struct Case {
    const std::string* part;
    std::vector<std::string> want, unwanted;
  } cases[] = {
      {&compact,
       {"dataCaption=\"Values\"", "rowHeaderCaption=\"Area\"", " outline=\"1\" outlineData=\"1\"",
        "<pivotField axis=\"axisRow\" showAll=\"0\" insertBlankRow=\"1\">"},
       {"compact=\"0\""}},
      {&outline,
       {" dataPosition=\"0\"", " compact=\"0\" compactData=\"0\" outline=\"1\" outlineData=\"1\"",
        "<rowFields count=\"3\"><field x=\"-2\"/><field x=\"2\"/><field x=\"0\"/></rowFields>",
        // Region in tabular form without subtotals, Rep's subtotals at the bottom.
        "<pivotField axis=\"axisRow\" compact=\"0\" outline=\"0\" showAll=\"0\" "
        "defaultSubtotal=\"0\"><items count=\"4\">",
        "<pivotField axis=\"axisRow\" compact=\"0\" showAll=\"0\" subtotalTop=\"0\">"},
       {"rowHeaderCaption"}},
      {&tabular,
       {"dataCaption=\"Figures\"", "grandTotalCaption=\"Everything\"",
        " compact=\"0\" compactData=\"0\"",
        // Subtotals on Region, none on Rep.
        "<pivotField axis=\"axisRow\" compact=\"0\" outline=\"0\" showAll=\"0\"><items count=\"5\">",
        "<pivotField axis=\"axisRow\" compact=\"0\" outline=\"0\" showAll=\"0\" "
        "defaultSubtotal=\"0\"><items count=\"5\">"},
       {"outline=\"1\""}},
  };
  for (const auto& c : cases) {
    for (const auto& w : c.want) EXPECT_NE(c.part->find(w), std::string::npos) << w << "\n" << *c.part;
    for (const auto& u : c.unwanted) EXPECT_EQ(c.part->find(u), std::string::npos) << u;
  }
}

// The forms' file with the Compact table's definition given more: `root` in place of its
// autofit, print titles, version and indent attributes, `region` on its first field, with
// `filter` a report filter on Rep, `before_style` before its style and `ext` as its extension
// list; `cache` on the root of the cache the three tables share; and each of `edits` (a text
// and the one in its place) made once in every part that holds it. Read back.
std::optional<cellwright_xlsx::read::ReadResult> optioned_forms(
    const TempDir& dir, const std::string& root, const std::string& region, bool filter,
    const std::string& before_style = "", const std::string& ext = "",
    const std::string& cache = "",
    const std::vector<std::pair<std::string, std::string>>& edits = {}) {
  const fs::path original = dir.path / "forms.xlsx", optioned = dir.path / "options.xlsx";
  run("/usr/bin/python3 " + (pivot_tools_dir() / "make_pivot_forms.py").string() + " " +
      original.string() + " 2>&1");
  const fs::path patch = dir.path / "patch.py";
  std::ofstream(patch) << R"(import sys, zipfile
src, out = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2], "w")
root, region, pages = sys.argv[3], sys.argv[4], sys.argv[5] == "1"
before_style, ext, cache = sys.argv[6], sys.argv[7], sys.argv[8]
edits = open(sys.argv[9]).read().split("\0")[:-1]
for item in src.infolist():
    data = src.read(item.filename)
    if item.filename == "xl/pivotTables/pivotTable1.xml":
        text = data.decode()
        text = text.replace('useAutoFormatting="1" itemPrintTitles="1" createdVersion="6" indent="0"',
                            root, 1)
        text = text.replace('insertBlankRow="1"', 'insertBlankRow="1" ' + region, 1)
        text = text.replace('<pivotTableStyleInfo', before_style + '<pivotTableStyleInfo', 1)
        text = text.replace('</pivotTableDefinition>', ext + '</pivotTableDefinition>', 1)
        if pages:
            text = text.replace('<pivotField showAll="0"/><pivotField showAll="0"/>',
                                '<pivotField axis="axisPage" showAll="0"><items count="1">'
                                '<item t="default"/></items></pivotField><pivotField showAll="0"/>', 1)
            text = text.replace('<dataFields', '<pageFields count="1"><pageField fld="2" hier="-1"/>'
                                '</pageFields><dataFields', 1)
        data = text.encode()
    if item.filename == "xl/pivotCache/pivotCacheDefinition1.xml":
        data = data.decode().replace('r:id="rId1" ', 'r:id="rId1" ' + cache + ' ', 1).encode()
    for old, new in zip(edits[0::2], edits[1::2]):
        if item.filename.endswith(".xml") and old.encode() in data:
            data = data.replace(old.encode(), new.encode(), 1)
    out.writestr(item, data)
out.close()
)";
  const fs::path edit_list = dir.path / "edits";
  {
    std::ofstream e(edit_list, std::ios::binary);
    for (const auto& [from, to] : edits) e << from << '\0' << to << '\0';
  }
  run("/usr/bin/python3 " + patch.string() + " " + original.string() + " " + optioned.string() +
      " '" + root + "' '" + region + "' " + (filter ? "1" : "0") + " '" + before_style + "' '" + ext +
      "' '" + cache + "' " + edit_list.string() + " 2>&1");
  auto r = cellwright_xlsx::read::read_xlsx(slurp(optioned));
  if (!r) return std::nullopt;
  return std::move(*r);
}

// What openpyxl reads of the Compact table in a file: `expression` over `p`, the table.
std::string openpyxl_compact(const TempDir& dir, const fs::path& file,
                             const std::string& expression) {
  const fs::path py = dir.path / "p.py";
  std::ofstream(py) << "import sys\nfrom openpyxl import load_workbook\n"
                       "p = [p for p in load_workbook(sys.argv[1])[\"Report\"]._pivots "
                       "if p.name == \"Compact\"][0]\nprint(" +
                           expression + ")\n";
  return run("/usr/bin/python3 " + py.string() + " " + file.string() + " 2>&1");
}

// The options a file sets on a table beyond its record and form stay on the table written anew
// after a change, as openpyxl reads them: columns not fitted on update, the indent of compact
// rows, print titles, tips, the classic layout, a PivotChart's format and a tag, and in its
// extension the values row hidden and the alternative text. Report filters laid out across
// columns, which Cellwright lays out one under another, are named at open and by the save, and
// so are the formats of its PivotChart's series, whose places name fields by position. The
// cache made for it keeps the options of the one it had.
TEST(PivotForms, AChangedTableKeepsTheOptionsItsFileSet) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  auto r = optioned_forms(dir,
                          "useAutoFormatting=\"0\" itemPrintTitles=\"0\" createdVersion=\"6\" "
                          "indent=\"2\" showDataTips=\"0\" gridDropZones=\"1\" chartFormat=\"7\" "
                          "printDrill=\"1\" tag=\"kept &amp; sound\" pageWrap=\"1\"",
                          "", true,
                          "<chartFormats count=\"1\"><chartFormat chart=\"0\" format=\"1\" "
                          "series=\"1\"><pivotArea type=\"data\" outline=\"0\" fieldPosition=\"0\">"
                          "<references count=\"1\"><reference field=\"4294967294\" count=\"1\" "
                          "selected=\"0\"><x v=\"0\"/></reference></references></pivotArea>"
                          "</chartFormat></chartFormats>",
                          "<extLst><ext uri=\"{962EF5D1-5CA2-4c93-8EF4-DBF5C05439D2}\" "
                          "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">"
                          "<x14:pivotTableDefinition hideValuesRow=\"1\" altText=\"Sales by area\" "
                          "altTextSummary=\"Areas &amp; reps\"/></ext></extLst>",
                          "missingItemsLimit=\"0\" enableRefresh=\"0\" backgroundQuery=\"1\" "
                          "optimizeMemory=\"1\" upgradeOnRefresh=\"1\"");
  ASSERT_TRUE(r);
  const std::string across =
      "PivotTable \"Compact\": report filters laid out across columns are shown one under another";
  EXPECT_NE(std::find(r->warnings.begin(), r->warnings.end(), across), r->warnings.end());
  auto& report = *r->workbook.sheets[1];
  ASSERT_EQ(report.pivots.size(), 3u);
  ASSERT_EQ(report.pivots[0].name, "Compact");
  report.pivots[0].style = "PivotStyleDark2";
  const auto losses = cellwright_xlsx::pivot::save_losses(r->workbook);
  ASSERT_EQ(losses.size(), 1u);
  EXPECT_EQ(losses[0],
            "PivotTable \"Compact\" on sheet \"Report\" is written from what Cellwright holds of "
            "it, without the layout of its report filters across columns and the formats of "
            "its PivotChart's series.");
  const fs::path ours = save(dir.path / "ours.xlsx", r->workbook);
  EXPECT_EQ(openpyxl_compact(dir, ours,
                             "p.pivotTableStyleInfo.name, p.useAutoFormatting, p.itemPrintTitles, "
                             "p.indent, p.showDataTips, p.gridDropZones, p.chartFormat, "
                             "p.printDrill, p.tag"),
            "PivotStyleDark2 False False 2 False True 7 True kept & sound\n");
  // The cache written for the changed table keeps the options of the one it was read with.
  EXPECT_EQ(openpyxl_compact(dir, ours,
                             "p.cache.missingItemsLimit, p.cache.enableRefresh, "
                             "p.cache.backgroundQuery, p.cache.optimizeMemory, "
                             "p.cache.upgradeOnRefresh, p.cache.refreshedBy"),
            "0 False True True True Cellwright\n");
  // openpyxl keeps no extension list of a table: the part itself holds it.
  const std::string part = write_check::unzip(slurp(ours)).text["xl/pivotTables/pivotTable1.xml"];
  EXPECT_NE(part.find("<x14:pivotTableDefinition hideValuesRow=\"1\" altText=\"Sales by area\" "
                      "altTextSummary=\"Areas &amp; reps\"/></ext></extLst></pivotTableDefinition>"),
            std::string::npos)
      << part;
}

// The number format code a saved part gives the id `id` in the saved file's styles part; empty
// when it names none there.
std::string saved_format(std::map<std::string, std::string>& parts, const std::string& id) {
  const std::regex fmt("<numFmt numFmtId=\"" + id + "\" formatCode=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(parts["xl/styles.xml"], m, fmt) ? m[1].str() : "";
}

// A table written anew after a change keeps what its extensions and item formats can keep:
// Excel 2016's defaults for the subtotals of fields added later, and the number formats of its
// own on a field's items and on a value, each under the id the saved styles give its code. What
// its Excel 2010 extension lists beyond its options (conditional formats, what-if edits), its
// calculated members and an extension of another kind name fields and items by position, and
// are named by the save; a table made here says nothing of them.
TEST(PivotForms, AChangedTableKeepsItsExtensionsAndFormatsOrNamesThem) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  const std::string x14 = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
  auto r = optioned_forms(
      dir,
      "useAutoFormatting=\"1\" itemPrintTitles=\"1\" createdVersion=\"6\" indent=\"0\"",
      "numFmtId=\"170\"", false,
      "<calculatedMembers count=\"1\"><calculatedMember name=\"[Measures].[Twice]\" "
      "mdx=\"2*[Measures].[Sales]\"/></calculatedMembers>",
      "<extLst><ext uri=\"{962EF5D1-5CA2-4c93-8EF4-DBF5C05439D2}\" xmlns:x14=\"" + x14 +
          "\"><x14:pivotTableDefinition hideValuesRow=\"1\"><x14:pivotEdits count=\"1\">"
          "<x14:pivotEdit><x14:userEdit><x14:tupleItems count=\"0\"/></x14:userEdit>"
          "</x14:pivotEdit></x14:pivotEdits><x14:conditionalFormats count=\"1\">"
          "<x14:conditionalFormat priority=\"1\" id=\"{00000000-0000-0000-0000-000000000001}\">"
          "<x14:pivotAreas count=\"1\"><pivotArea type=\"data\"/></x14:pivotAreas>"
          "</x14:conditionalFormat></x14:conditionalFormats></x14:pivotTableDefinition></ext>"
          "<ext uri=\"{747A6164-185A-40DC-8AA5-F01512510D54}\" xmlns:xpdl=\"http://"
          "schemas.microsoft.com/office/spreadsheetml/2016/pivotdefaultlayout\">"
          "<xpdl:pivotTableDefinition16 EnabledSubtotalsDefault=\"0\" "
          "SubtotalsOnTopDefault=\"0\"/></ext><ext uri=\"{E67621CE-5B39-4880-91FE-"
          "76760E9C1902}\" xmlns:x15=\"http://schemas.microsoft.com/office/spreadsheetml/2010/"
          "11/main\"><x15:pivotTableUISettings sourceDataName=\"Range\"><x15:activeTabTopLevelEntity "
          "name=\"[Range]\"/></x15:pivotTableUISettings></ext></extLst>",
      "",
      {{"<dataField name=\"Sum of Sales\" fld=\"4\" baseField=\"0\" baseItem=\"0\"/>",
        "<dataField name=\"Sum of Sales\" fld=\"4\" baseField=\"0\" baseItem=\"0\" "
        "numFmtId=\"171\"/>"},
       {"<numFmts count=\"0\"/>", "<numFmts count=\"2\"><numFmt numFmtId=\"170\" "
                                  "formatCode=\"0.0&quot; u&quot;\"/><numFmt numFmtId=\"171\" "
                                  "formatCode=\"#,##0.000\"/></numFmts>"}});
  ASSERT_TRUE(r);
  auto& report = *r->workbook.sheets[1];
  ASSERT_EQ(report.pivots[0].name, "Compact");
  // As read, the table is written back whole and nothing is named.
  EXPECT_TRUE(cellwright_xlsx::pivot::save_losses(r->workbook).empty());
  report.pivots[0].style = "PivotStyleDark2";
  EXPECT_EQ(cellwright_xlsx::pivot::save_losses(r->workbook),
            std::vector<std::string>{
                "PivotTable \"Compact\" on sheet \"Report\" is written from what Cellwright "
                "holds of it, without its conditional formats, its what-if edits of values, its "
                "Excel extension {E67621CE-5B39-4880-91FE-76760E9C1902} and its calculated "
                "members."});
  const fs::path ours = save(dir.path / "ours.xlsx", r->workbook);
  auto parts = write_check::unzip(slurp(ours)).text;
  const std::string part = parts["xl/pivotTables/pivotTable1.xml"];
  EXPECT_NE(part.find("<x14:pivotTableDefinition hideValuesRow=\"1\"/></ext><ext "
                      "uri=\"{747A6164-185A-40DC-8AA5-F01512510D54}\" xmlns:xpdl=\"http://"
                      "schemas.microsoft.com/office/spreadsheetml/2016/pivotdefaultlayout\">"
                      "<xpdl:pivotTableDefinition16 EnabledSubtotalsDefault=\"0\" "
                      "SubtotalsOnTopDefault=\"0\"/></ext></extLst>"),
            std::string::npos)
      << part;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(part, m, std::regex("<pivotField axis=\"axisRow\"[^>]* numFmtId=\"(\\d+)\"")))
      << part;
  EXPECT_EQ(saved_format(parts, m[1].str()), "0.0&quot; u&quot;");
  ASSERT_TRUE(std::regex_search(part, m, std::regex("<dataField name=\"Sum of Sales\"[^>]* numFmtId=\"(\\d+)\"")))
      << part;
  EXPECT_EQ(saved_format(parts, m[1].str()), "#,##0.000");
  // openpyxl opens the file and reads the table's formats by those ids.
  EXPECT_EQ(openpyxl_compact(dir, ours,
                             "p.pivotTableStyleInfo.name, p.pivotFields[0].numFmtId > 163, "
                             "p.dataFields[0].numFmtId > 163"),
            "PivotStyleDark2 True True\n");
}

// A field's options the file set stay on the table written anew after a change: page breaks
// after its items, new items hidden, its filter button, where it may be dragged, a built-in
// format of its items, and a top items filter, which the open names as not applied here.
TEST(PivotForms, AChangedTableKeepsItsFieldsOptions) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  auto r = optioned_forms(dir,
                          "useAutoFormatting=\"1\" itemPrintTitles=\"1\" createdVersion=\"6\" "
                          "indent=\"0\"",
                          "insertPageBreak=\"1\" hideNewItems=\"1\" showDropDowns=\"0\" "
                          "dragToCol=\"0\" numFmtId=\"3\" autoShow=\"1\" itemPageCount=\"2\" "
                          "rankBy=\"0\"",
                          false);
  ASSERT_TRUE(r);
  const std::string top =
      "PivotTable field \"Region\": its top or bottom items filter is not applied here; all "
      "items are shown";
  EXPECT_NE(std::find(r->warnings.begin(), r->warnings.end(), top), r->warnings.end());
  auto& report = *r->workbook.sheets[1];
  ASSERT_EQ(report.pivots[0].name, "Compact");
  report.pivots[0].style = "PivotStyleDark2";
  EXPECT_TRUE(cellwright_xlsx::pivot::save_losses(r->workbook).empty());
  const fs::path ours = save(dir.path / "ours.xlsx", r->workbook);
  EXPECT_EQ(openpyxl_compact(dir, ours,
                             "p.pivotTableStyleInfo.name, [(f.insertPageBreak, f.hideNewItems, "
                             "f.showDropDowns, f.dragToCol, f.numFmtId, f.autoShow, "
                             "f.itemPageCount, f.rankBy) for f in p.pivotFields[:2]]"),
            "PivotStyleDark2 [(True, True, False, False, 3, True, 2, 0), (None, None, True, "
            "True, None, None, 10, None)]\n");
  // Without the value it ranks by, the top items filter goes; the other options stay.
  report.pivots[0].values.clear();
  const fs::path bare = save(dir.path / "bare.xlsx", r->workbook);
  EXPECT_EQ(openpyxl_compact(dir, bare,
                             "[(f.insertPageBreak, f.autoShow, f.itemPageCount, f.rankBy) for f "
                             "in p.pivotFields[:1]]"),
            "[(True, None, 10, None)]\n");
}

// LibreOffice lays every table out anew from its file when it refreshes it: from our copy it lays
// out the cells it lays out from the original.
TEST(PivotForms, LibreOfficeLaysOutOurCopyAsTheOriginal) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  if (!have("command -v soffice")) GTEST_SKIP() << "LibreOffice is not installed";
  Forms f;
  ASSERT_FALSE(f.parts.empty());
  std::istringstream lines(run("timeout 300 /usr/bin/python3 " +
                               (pivot_tools_dir() / "lo_objects.py").string() + " --refresh " +
                               (f.dir.path / "profile").string() + " " + f.original.string() +
                               " " + f.ours.string()));
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(report_cells(line));
  ASSERT_EQ(got.size(), 2u);
  // The tables are there, with their items and totals.
  for (const char* text : {"\"Total Result\"", "\"5890\"", "\"Sum of Units\"", "\"(empty)\"",
                           "\"East Result\""})
    EXPECT_NE(got[0].find(text), std::string::npos) << text << "\n" << got[0];
  EXPECT_EQ(got[1], got[0]);
}

// The forms' file with its records part cut short, as a copy broken on the way leaves it:
// openpyxl cannot open it, and opens our save of it, whose records are the 50 source rows again.
TEST(PivotForms, OpenpyxlOpensOurSaveOfRecordsCutShort) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  TempDir dir;
  const fs::path cut = dir.path / "cut.xlsx", ours = dir.path / "ours.xlsx";
  const fs::path py = dir.path / "cut.py";
  std::ofstream(py) << R"(import subprocess, sys, zipfile
subprocess.run([sys.executable, sys.argv[1], sys.argv[2] + ".whole"], check=True)
src = zipfile.ZipFile(sys.argv[2] + ".whole")
with zipfile.ZipFile(sys.argv[2], "w", zipfile.ZIP_DEFLATED) as out:
    for name in src.namelist():
        data = src.read(name)
        out.writestr(name, data[:len(data) // 2] if "pivotCacheRecords" in name else data)
)";
  ASSERT_EQ(run("/usr/bin/python3 " + py.string() + " " +
                (pivot_tools_dir() / "make_pivot_forms.py").string() + " " + cut.string() +
                " 2>&1"),
            "");
  const fs::path list = dir.path / "records.py";
  std::ofstream(list) << R"(import sys
from openpyxl import load_workbook
try:
    wb = load_workbook(sys.argv[1])
except Exception as e:
    print("unreadable")
else:
    print([len(p.cache.records.r) for ws in wb.worksheets for p in ws._pivots])
)";
  EXPECT_EQ(run("/usr/bin/python3 " + list.string() + " " + cut.string()), "unreadable\n");
  auto r = cellwright_xlsx::read::read_xlsx(slurp(cut));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->workbook.sheets.at(1)->pivots.size(), 3u);
  ASSERT_FALSE(save(ours, r->workbook).empty());
  EXPECT_EQ(run("/usr/bin/python3 " + list.string() + " " + ours.string()), "[50, 50, 50]\n");
}

}  // namespace pivot_forms_test

namespace pivot_groups_test {

using namespace peer_tools;
using namespace cellwright_model;
using pivot_forms_test::report_cells;
using pivot_peers_test::lo_objects;
using pivot_peers_test::pilots_of;
using pivot_peers_test::pivot_tools_dir;
using pivot_peers_test::save;

// Three tables on one cache whose field Area groups the regions by hand, as Excel writes them
// (tools/make_pivot_groups.py): "Grouped" shows Area over Region with two values, "Areas" shows
// Area alone, "Counted" counts Area by Region. Read by us, and saved as read and changed.
struct Groups {
  TempDir dir;
  fs::path original;
  std::optional<cellwright_xlsx::read::ReadResult> read;
  std::map<std::string, std::string> parts;  // of the original
  Groups() {
    original = dir.path / "groups.xlsx";
    run("/usr/bin/python3 " + (pivot_tools_dir() / "make_pivot_groups.py").string() + " " +
        original.string() + " 2>&1");
    auto r = cellwright_xlsx::read::read_xlsx(slurp(original));
    if (!r) return;
    read = std::move(*r);
    parts = write_check::unzip(slurp(original)).text;
  }
  std::map<std::string, std::string> saved(const workbook::Workbook& wb, const std::string& name) {
    return write_check::unzip(slurp(save(dir.path / name, wb))).text;
  }
};

// The x of each field element of a table's row and column lists, in order.
std::vector<std::string> axis_indexes(const std::string& table) {
  std::vector<std::string> out;
  for (const char* list : {"rowFields", "colFields"}) {
    const std::string el = write_check::element(table, "<" + std::string(list), "</" + std::string(list) + ">");
    static const std::regex field("<field x=\"(-?[0-9]+)\"/>");
    for (std::sregex_iterator it(el.begin(), el.end(), field), end; it != end; ++it)
      out.push_back((*it)[1]);
  }
  return out;
}

std::size_t data_fields(const std::string& table) {
  std::size_t n = 0;
  for (auto at = table.find("<dataField "); at != std::string::npos;
       at = table.find("<dataField ", at + 1))
    ++n;
  return n;
}

// Saved unchanged, every table and its cache come back as they were read, the hand-made groups
// with them: the parts are the original's, but for the cache id and format ids this package
// gives them, and the save names no loss. LibreOffice sees the same DataPilots in both files and
// lays them out alike.
TEST(PivotGroups, AnUntouchedSaveWritesEveryTableBackAsRead) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  Groups g;
  ASSERT_TRUE(g.read);
  EXPECT_TRUE(cellwright_xlsx::pivot::save_losses(g.read->workbook).empty());
  auto ours = g.saved(g.read->workbook, "ours.xlsx");
  // Our styles part gives the kg format an id of its own; the read-back finds the same format.
  auto back = cellwright_xlsx::read::read_xlsx(slurp(g.dir.path / "ours.xlsx"));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->workbook.sheets.at(1)->pivots.size(), 3u);
  EXPECT_EQ(back->workbook.sheets[1]->pivots[0].values.at(0).number_format, "0.0\" kg\"");
  const auto as_ours = [](std::string text) {
    text = std::regex_replace(text, std::regex("cacheId=\"7\""), "cacheId=\"1\"");
    return std::regex_replace(text, std::regex("numFmtId=\"16[4-9]\""), "numFmtId=\"custom\"");
  };
  const std::pair<const char*, const char*> same_parts[] = {
      {"xl/pivotTables/pivotTable1.xml", "Grouped"},
      {"xl/pivotTables/pivotTable2.xml", "Areas"},
      {"xl/pivotTables/pivotTable3.xml", "Counted"},
      {"xl/pivotCache/pivotCacheDefinition1.xml", "the cache"},
      {"xl/pivotCache/pivotCacheRecords1.xml", "the records"},
  };
  for (const auto& [part, what] : same_parts) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(ours.contains(part));
    EXPECT_EQ(as_ours(ours[part]), as_ours(g.parts[part]));
  }
  EXPECT_NE(ours["xl/pivotCache/pivotCacheDefinition1.xml"].find(
                "<groupItems count=\"2\"><s v=\"Coast\"/><s v=\"Inland\"/></groupItems>"),
            std::string::npos);
  EXPECT_NE(ours["xl/workbook.xml"].find("<pivotCache cacheId=\"1\""), std::string::npos);

  if (!have("command -v soffice")) return;
  const auto lines = lo_objects(g.dir, {g.original, g.dir.path / "ours.xlsx"});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("\"rows\": [\"Region\", \"Region2\"]"), std::string::npos) << lines[0];
  EXPECT_EQ(pilots_of(lines[1]), pilots_of(lines[0]));
  EXPECT_EQ(report_cells(lines[1]), report_cells(lines[0]));
}

// A table changed since it was read is written from its record: the record cannot hold the
// hand-made groups, so Area shows as the Region it groups. Still each field stands once on the
// table's axes, every value is kept (a count of Area counts Region's rows), and the save names
// each table that lost its groups.
TEST(PivotGroups, AChangedTableKeepsEachFieldOnceAndEveryValue) {
  if (!have("/usr/bin/python3 -c 'import openpyxl'")) GTEST_SKIP() << "openpyxl is not installed";
  Groups g;
  ASSERT_TRUE(g.read);
  auto wb = g.read->workbook;
  ASSERT_EQ(wb.sheets.at(1)->pivots.size(), 3u);
  for (auto& t : wb.sheets[1]->pivots) t.grand_totals_cols = false;  // as the ribbon would
  auto ours = g.saved(wb, "changed.xlsx");
  const struct {
    const char* part;
    const char* name;
    std::vector<std::string> axes;
    std::size_t values;
  } cases[] = {
      {"xl/pivotTables/pivotTable1.xml", "Grouped", {"0", "-2"}, 2},
      {"xl/pivotTables/pivotTable2.xml", "Areas", {"0"}, 1},
      {"xl/pivotTables/pivotTable3.xml", "Counted", {"0", "-2"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& table = ours[c.part];
    EXPECT_NE(table.find("name=\"" + std::string(c.name) + "\""), std::string::npos);
    EXPECT_EQ(axis_indexes(table), c.axes) << table;
    EXPECT_EQ(data_fields(table), c.values) << table;
  }
  const auto losses = cellwright_xlsx::pivot::save_losses(wb);
  EXPECT_EQ(losses, (std::vector<std::string>{
                        "PivotTable \"Grouped\" on sheet \"Report\" is written from what "
                        "Cellwright holds of it, without the grouped field \"Area\".",
                        "PivotTable \"Areas\" on sheet \"Report\" is written from what "
                        "Cellwright holds of it, without the grouped field \"Area\"."}));

  if (!have("command -v soffice")) return;
  const auto lines = lo_objects(g.dir, {g.dir.path / "changed.xlsx"});
  ASSERT_EQ(lines.size(), 1u);
  for (const char* pilot :
       {"\"data\": [[\"Sum of Sales\", \"SUM\"], [\"Sum of Units\", \"SUM\"]], \"name\": "
        "\"Grouped\", \"pages\": [], \"rows\": [\"Region\"]",
        "\"data\": [[\"Sum of Units\", \"SUM\"], [\"Count of Area\", \"COUNT\"]], \"name\": "
        "\"Counted\", \"pages\": [], \"rows\": [\"Region\"]"})
    EXPECT_NE(lines[0].find(pilot), std::string::npos) << pilot << "\n" << pilots_of(lines[0]);
}

}  // namespace pivot_groups_test
