// What a deletion of rows or columns leaves in a saved xlsx, read back by openpyxl: the
// structured references of a table that lost columns, in cells and beside them, and the
// hyperlinks of a workbook that lost the row a link pointed to.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "cellwright_engine/cf.h"
#include "engine_fixture.h"

namespace sheet_struct_peers_test {

using engine_fixture::Book;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

struct StructPeers : Book {
  std::filesystem::path dir;
  void SetUp() override {
    Book::SetUp();
    if (!run("/usr/bin/python3 -c 'import openpyxl' 2>&1").empty())
      GTEST_SKIP() << "python3-openpyxl is missing";
    char tmpl[] = "/tmp/cw_struct_peers_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  std::string python(const std::string& script, const std::string& args) {
    std::ofstream(dir / "script.py") << script;
    return run("/usr/bin/python3 -W ignore " + at("script.py") + " " + args + " 2>&1");
  }
  // Opens the workbook `script` writes, deletes its column B and saves it as "out.xlsx".
  void delete_column_b_of(const std::string& script) {
    ASSERT_EQ(python(script, at("in.xlsx")), "");
    ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
    ok(s, "home.deleteColumns", R"({"cols":"B:B"})");
    ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  }
  // Opens "in.xlsx", saves it as "before.xlsx", cuts `range`, pastes it with Paste Special
  // as `paste` gives, runs `pasted` and saves "out.xlsx"; then undoes the paste and saves
  // "undone.xlsx".
  void cut_paste_undo(const std::string& range, const std::string& paste,
                      const std::function<void()>& pasted = [] {}) {
    ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
    ok(s, "file.save", Json{{"path", at("before.xlsx")}}.dump());
    ok(s, "edit.cut", Json{{"range", range}}.dump());
    ok(s, "edit.pasteSpecial", paste);
    pasted();
    ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
    ok(s, "edit.undo");
    ok(s, "file.save", Json{{"path", at("undone.xlsx")}}.dump());
  }
  void with_report(const std::string& more, const std::string& file);
  // Opens "in.xlsx", adds a PivotTable of column b by column a at Data!H10 drawing from table
  // Table1 and opens it again from a save ("mid.xlsx"), so that it is read from a file as the
  // cells' formulas are; runs `command`, then `after`, sets B2 to 1000 and refreshes the
  // PivotTable, which must show the new total, and saves "out.xlsx", which must name nothing
  // left out.
  void report_read_then(const std::string& command, const std::string& params,
                        const std::function<void()>& after = [] {}) {
    ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
    ok(s, "insert.pivotTable",
       R"({"source":"Table1","destination":"Data!H10","rows":["a"],"values":["b"]})");
    ok(s, "file.save", Json{{"path", at("mid.xlsx")}}.dump());
    ok(s, "file.open", Json{{"path", at("mid.xlsx")}}.dump());
    ok(s, command, params);
    after();
    ok(s, "cell.set", R"({"cell":"B2","input":"1000"})");
    EXPECT_EQ(ok(s, "pivot.refresh", R"({"pivot":"PivotTable1"})")["range"], "H10:I14");
    EXPECT_EQ(shown("I14"), "1050");
    const Json saved = ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
    EXPECT_FALSE(saved.contains("warnings")) << saved.dump();
  }
  // LibreOffice's copy of `file` in the folder "lo", converted to `kind`.
  std::string office(const std::string& file, const std::string& kind) {
    run("/usr/bin/soffice -env:UserInstallation=file://" + at("profile") +
        " --headless --convert-to " + kind + " --outdir " + at("lo") + " " + at(file) + " 2>&1");
    return at("lo/" + std::filesystem::path(file).stem().string() + "." + kind);
  }
};

// The start of a script writing sheet "Data" with the table "Table1" of columns a, b and c in
// A1:C4, and a bar chart "chart" of two series naming them.
constexpr const char* kTableBook =
    "import openpyxl,sys,zipfile\n"
    "from openpyxl.worksheet.table import Table\n"
    "from openpyxl.chart import BarChart, Reference, Series\n"
    "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
    "for row in [['a','b','c'],[1,10,100],[2,20,200],[3,30,300]]: ws.append(row)\n"
    "ws.add_table(Table(displayName='Table1', ref='A1:C4'))\n"
    "chart=BarChart()\n"
    "for f in ['Table1[b]', 'Table1[[b]:[c]]']:\n"
    "  s=Series(Reference(ws, min_col=2, min_row=2, max_row=4)); s.val.numRef.f=f\n"
    "  chart.series.append(s)\n";

// Saves as `file` the table book with what `more` adds to it and, drawing from its table, a
// PivotTable of column b by column a at Data!H10.
void StructPeers::with_report(const std::string& more, const std::string& file) {
  ASSERT_EQ(python(std::string(kTableBook) + more + "wb.save(sys.argv[1])\n", at("in.xlsx")), "");
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  ok(s, "insert.pivotTable",
     R"({"source":"Table1","destination":"Data!H10","rows":["a"],"values":["b"]})");
  ok(s, "file.save", Json{{"path", at(file)}}.dump());
}

// A script's function that adds to the first sheet of a saved file one group of sparklines,
// each a (range, cell) pair, as Excel writes them (openpyxl writes none).
constexpr const char* kAddSparklines =
    "def add_sparklines(path, pairs):\n"
    "  lines=''.join('<x14:sparkline><xm:f>%s</xm:f><xm:sqref>%s</xm:sqref>'\n"
    "    '</x14:sparkline>' % p for p in pairs)\n"
    "  ext=('<extLst><ext uri=\"{05C60535-1F16-4fd2-B633-F4F36F0B64E0}\" xmlns:x14='\n"
    "    '\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\">'\n"
    "    '<x14:sparklineGroups xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/'\n"
    "    'main\"><x14:sparklineGroup displayEmptyCellsAs=\"gap\">'\n"
    "    '<x14:colorSeries rgb=\"FF376092\"/><x14:sparklines>' + lines +\n"
    "    '</x14:sparklines></x14:sparklineGroup></x14:sparklineGroups></ext></extLst>')\n"
    "  z=zipfile.ZipFile(path); parts={n: z.read(n) for n in z.namelist()}\n"
    "  z.close(); name='xl/worksheets/sheet1.xml'\n"
    "  parts[name]=parts[name].replace(b'</worksheet>', ext.encode()+b'</worksheet>')\n"
    "  with zipfile.ZipFile(path, 'w') as out:\n"
    "    for n, b in parts.items(): out.writestr(n, b)\n";

// The sparklines of a saved file's sheets, a line each: its cell, then its range.
constexpr const char* kSparklines =
    "import zipfile,re,sys\n"
    "z=zipfile.ZipFile(sys.argv[1])\n"
    "for n in sorted(z.namelist()):\n"
    "  if n.startswith('xl/worksheets/sheet'):\n"
    "    for f, at in re.findall(r'<x14:sparkline><xm:f>(.*?)</xm:f><xm:sqref>(.*?)<',\n"
    "                            z.read(n).decode()): print('sparkline', at, f)\n";

// After the table's first column goes, the saved formulas name what is left of their spans,
// a this-row reference to the gone column is #REF!, and the values shown agree with them.
TEST_F(StructPeers, TableFormulasFollowADeletedColumnIntoTheSavedFile) {
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["a","b","c","d"],[1,2,3,null],[4,5,6,null]]})");
  ok(s, "selection.set", R"({"range":"A1:D3"})");
  ok(s, "insert.table");
  set("D2", "=[@a]*10");
  set("D3", "=SUM([[#This Row],[a]:[b]])");
  set("F1", "=SUM(Table1[[a]:[b]])");
  set("F2", "=SUM(Table1[[b]:[c]])");
  set("F3", "=SUM(Table1[[c]:[a]])");
  ok(s, "home.deleteColumns", R"({"cols":"A:A"})");
  struct Case {
    const char* cell;
    const char* shown;
    const char* saved;  // the formula as openpyxl reads it from the file
  };
  const Case cases[] = {
      {"C2", "#REF!", "=#REF!*10"},            // was [@a]*10
      {"C3", "5", "=SUM([[#This Row],[b]])"},  // was [[#This Row],[a]:[b]]
      {"E1", "7", "=SUM(Table1[b])"},          // was Table1[[a]:[b]]
      {"E2", "16", "=SUM(Table1[[b]:[c]])"},   // unchanged
      {"E3", "16", "=SUM(Table1[[c]:[b]])"},   // was Table1[[c]:[a]]
  };
  ok(s, "file.save", Json{{"path", at("book.xlsx")}}.dump());
  std::string cells;
  for (const auto& c : cases) cells += std::string(" ") + c.cell;
  const std::string got = python(
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "t=ws.tables['Table1']\n"
      "print('columns', t.ref, *[c.name for c in t.tableColumns])\n"
      "for a in sys.argv[2:]: print(a, ws[a].value)\n",
      at("book.xlsx") + cells);
  std::string expected = "columns A1:C3 b c d\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    EXPECT_EQ(shown(c.cell), c.shown);
    expected += std::string(c.cell) + " " + c.saved + "\n";
  }
  EXPECT_EQ(got, expected);
}

// A workbook openpyxl wrote with a table whose columns a defined name, rule formulas, a
// validation and chart series name loses the table's middle column: the saved file holds each
// of those formulas as it now reads, a span shrunk to the column left and a reference to the
// gone column as #REF!.
TEST_F(StructPeers, FormulasBesideTheCellsFollowADeletedTableColumnIntoTheSavedFile) {
  delete_column_b_of(
      std::string(kTableBook) +
      "from openpyxl.workbook.defined_name import DefinedName\n"
      "from openpyxl.formatting.rule import FormulaRule, CellIsRule\n"
      "from openpyxl.styles import PatternFill\n"
      "from openpyxl.worksheet.datavalidation import DataValidation\n"
      "from openpyxl.chart import BarChart, Reference, Series\n"
      "wb.defined_names.append(DefinedName('Span', attr_text='Table1[[a]:[b]]'))\n"
      "wb.defined_names.append(DefinedName('First', attr_text='Table1[a]'))\n"
      "fill=PatternFill('solid', fgColor='FFC7CE')\n"
      "ws.conditional_formatting.add('F1', FormulaRule(formula=['SUM(Table1[[a]:[b]])>50'],"
      " fill=fill))\n"
      "ws.conditional_formatting.add('F2', CellIsRule(operator='lessThan',"
      " formula=['MIN(Table1[[b]:[c]])'], fill=fill))\n"
      "dv=DataValidation(type='whole', operator='lessThanOrEqual',"
      " formula1='SUM(Table1[[a]:[b]])'); dv.add('F3'); ws.add_data_validation(dv)\n"
      "ws.add_chart(chart, 'H2')\n"
      "wb.save(sys.argv[1])\n");
  struct Case {
    const char* what;
    const char* saved;  // as openpyxl reads it from the file
  };
  const Case cases[] = {
      {"name Span", "Table1[a]"},          {"name First", "Table1[a]"},
      {"rule E1", "SUM(Table1[a])>50"},    {"rule E2", "MIN(Table1[c])"},
      {"validation E3", "SUM(Table1[a])"}, {"series 0", "#REF!"},
      {"series 1", "Table1[c]"},
  };
  std::string expected;
  for (const auto& c : cases) expected += std::string(c.what) + " " + c.saved + "\n";
  EXPECT_EQ(
      python("import openpyxl,sys\n"
             "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb.worksheets[0]\n"
             "for d in wb.defined_names.definedName: print('name', d.name, d.attr_text)\n"
             "for cf in ws.conditional_formatting:\n"
             "  for r in cf.rules: print('rule', cf.sqref, *r.formula)\n"
             "for dv in ws.data_validations.dataValidation:\n"
             "  print('validation', dv.sqref, dv.formula1)\n"
             "for i, s in enumerate(ws._charts[0].series): print('series', i, s.val.numRef.f)\n",
             at("out.xlsx")),
      expected);
}

// A workbook openpyxl wrote with in-workbook and outside links loses a row: the saved file
// holds every link as read, with the display text it had, except that the link into the
// deleted row names its sheet and #REF! and the link below it names its moved cell.
TEST_F(StructPeers, LinksKeepTheirTextAndASoundPlaceAfterARowDeletion) {
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "from openpyxl.worksheet.hyperlink import Hyperlink\n"
                   "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
                   "wb.create_sheet('Other sheet')\n"
                   "def link(cell, text, **kw):\n"
                   "  ws[cell]=text; ws[cell].hyperlink=Hyperlink(ref=cell, display=text, **kw)\n"
                   "link('A1', 'Row five', location='Data!A5')\n"
                   "link('A2', 'Nine', location='Data!B9:C9', tooltip='below')\n"
                   "link('A3', 'Elsewhere', location=\"'Other sheet'!C3\")\n"
                   "ws['A4']='Site'; ws['A4'].hyperlink='https://example.com/a'\n"
                   "ws['A4'].hyperlink.display='Example site'\n"
                   "wb.save(sys.argv[1])\n",
                   at("in.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  ok(s, "home.deleteRows", R"({"rows":"5:5"})");
  ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  // One line per link: its cell, then each part of it openpyxl reads.
  const std::string dump =
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for row in ws.iter_rows():\n"
      "  for c in row:\n"
      "    h=c.hyperlink\n"
      "    if h: print(c.coordinate, repr(h.location), repr(h.display), repr(h.tooltip),"
      " repr(h.target), repr(c.value))\n";
  std::string expected = python(dump, at("in.xlsx"));
  const auto moved = [&](const std::string& from, const std::string& to) {
    const auto p = expected.find(from);
    ASSERT_NE(p, std::string::npos) << expected;
    expected.replace(p, from.size(), to);
  };
  moved("'Data!A5'", "'Data!#REF!'");
  moved("'Data!B9:C9'", "'Data!B8:C8'");
  EXPECT_EQ(python(dump, at("out.xlsx")), expected);
}

// A workbook openpyxl wrote with a table, links to its columns, a chart sheet drawing them and
// (added to its sheet as Excel writes them) sparklines of them loses the table's middle
// column: the saved file holds each of those places as it now reads, as the cells' formulas
// do, and LibreOffice still reads the chart sheet and every sparkline from it.
TEST_F(StructPeers, ChartSheetsSparklinesAndLinksFollowADeletedTableColumnIntoTheSavedFile) {
  delete_column_b_of(
      std::string(kTableBook) + kAddSparklines +
      "from openpyxl.worksheet.hyperlink import Hyperlink\n"
      "places=['Table1[b]', 'Table1[[a]:[b]]', 'Table1[c]']\n"
      "for r, p in enumerate(places, 1):\n"
      "  ws.cell(r, 5, p).hyperlink=Hyperlink(ref='E%d' % r, location=p, display=p)\n"
      "wb.create_chartsheet('Chart').add_chart(chart)\n"
      "wb.save(sys.argv[1])\n"
      "add_sparklines(sys.argv[1], [(p, 'G%d' % r) for r, p in enumerate(places, 1)])\n");
  // The links, the chart sheet's series and the sparklines, one line each as read from the file.
  const std::string dump =
      "import openpyxl,sys,zipfile,re\n"
      "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb['Data']\n"
      "for row in ws.iter_rows():\n"
      "  for c in row:\n"
      "    if c.hyperlink: print('link', c.coordinate, c.hyperlink.location)\n"
      "for i, s in enumerate(wb['Chart']._charts[0].series): print('series', i, s.val.numRef.f)\n";
  EXPECT_EQ(python(dump, at("out.xlsx")) + python(kSparklines, at("out.xlsx")),
            "link D1 Data!#REF!\n"
            "link D2 Table1[a]\n"
            "link D3 Table1[c]\n"
            "series 0 #REF!\n"
            "series 1 Table1[c]\n"
            "sparkline F1 #REF!\n"
            "sparkline F2 Table1[a]\n"
            "sparkline F3 Table1[c]\n");
  std::filesystem::create_directories(dir / "lo");
  const std::string lo = python(
      "import openpyxl,sys,zipfile,re\n"
      "wb=openpyxl.load_workbook(sys.argv[1])\n"
      "print(wb.sheetnames, len(wb['Chart']._charts[0].series))\n"
      "z=zipfile.ZipFile(sys.argv[1])\n"
      "print(len(re.findall(r'<x14:sparkline>', z.read('xl/worksheets/sheet1.xml').decode())))\n",
      office("out.xlsx", "xlsx"));
  EXPECT_EQ(lo, "['Data', 'Chart'] 2\n3\n");
}

// A sparkline drawing the cells of another sheet loses them with that sheet, as a formula
// naming them does: the saved file holds its data as #REF!, not a range on a sheet the file no
// longer has, while its neighbour drawing its own sheet keeps its range.
TEST_F(StructPeers, ASparklineOfADeletedSheetIsSavedWithoutItsSheet) {
  ASSERT_EQ(python(std::string(kTableBook) + kAddSparklines +
                       "other=wb.create_sheet('Other Figures')\n"
                       "other.append([5, 7, 6])\n"
                       "ws['E2']=\"=SUM('Other Figures'!A1:C1)\"\n"
                       "wb.save(sys.argv[1])\n"
                       "add_sparklines(sys.argv[1], [(\"'Other Figures'!A1:C1\", 'F2'),"
                       " ('Data!B2:C2', 'F3')])\n",
                   at("in.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  ok(s, "home.deleteSheet", R"({"sheet":"Other Figures"})");
  ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  EXPECT_EQ(python(kSparklines, at("out.xlsx")),
            "sparkline F2 #REF!\n"
            "sparkline F3 Data!B2:C2\n");
  // The cell formula beside it lost the sheet the same way.
  EXPECT_EQ(python("import openpyxl,sys\n"
                   "print(openpyxl.load_workbook(sys.argv[1])['Data']['E2'].value)\n",
                   at("out.xlsx")),
            "=SUM(#REF!)\n");
  std::filesystem::create_directories(dir / "lo");
  // LibreOffice keeps the sparkline with no range at all, where the dangling range came back
  // naming a sheet of no name.
  EXPECT_EQ(python(kSparklines, office("out.xlsx", "xlsx")),
            "sparkline F2 \n"
            "sparkline F3 Data!B2:C2\n");
}

// The tables of a deleted sheet go with it: a formula, a sparkline or a name on another sheet
// naming one of them is saved as #REF!, as one naming its cells is, not naming a table the
// file no longer has, and LibreOffice reads the formula back so.
TEST_F(StructPeers, WhatNamedATableOfADeletedSheetIsSavedAsRef) {
  ASSERT_EQ(python(std::string(kTableBook) + kAddSparklines +
                       "from openpyxl.workbook.defined_name import DefinedName\n"
                       "other=wb.create_sheet('Other')\n"
                       "for row in [['x','y'],[5,7],[6,8]]: other.append(row)\n"
                       "other.add_table(Table(displayName='Far', ref='A1:B3'))\n"
                       "ws['E2']='=SUM(Far[x])'\n"
                       "wb.defined_names.append(DefinedName('Ys', attr_text='Far[y]'))\n"
                       "wb.save(sys.argv[1])\n"
                       "add_sparklines(sys.argv[1], [('Far[y]', 'F2')])\n",
                   at("in.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  EXPECT_EQ(shown("E2"), "11");
  ok(s, "home.deleteSheet", R"({"sheet":"Other"})");
  ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  const std::string dump =
      "import openpyxl,sys\n"
      "wb=openpyxl.load_workbook(sys.argv[1])\n"
      "print(wb['Data']['E2'].value, wb.defined_names['Ys'].attr_text)\n";
  EXPECT_EQ(python(dump, at("out.xlsx")) + python(kSparklines, at("out.xlsx")),
            "=SUM(#REF!) #REF!\n"
            "sparkline F2 #REF!\n");
  std::filesystem::create_directories(dir / "lo");
  EXPECT_EQ(python("import openpyxl,sys\n"
                   "print(openpyxl.load_workbook(sys.argv[1])['Data']['E2'].value)\n",
                   office("out.xlsx", "xlsx")),
            "=SUM(#REF!)\n");
}

// A group of sparklines in F2:F6, each drawing its own row of B2:C6, loses one sparkline's
// cell with its row, or with the cell alone shifted up: the sparkline there goes with it, the
// ones below move up into its place, and the saved file holds one sparkline a cell, each
// drawing the row it drew, which LibreOffice reads back one for one.
TEST_F(StructPeers, ASparklineGoesWithItsDeletedCell) {
  ASSERT_EQ(python(std::string(kTableBook) + kAddSparklines +
                       "wb.save(sys.argv[1])\n"
                       "add_sparklines(sys.argv[1], [('Data!B%d:C%d' % (r, r), 'F%d' % r)"
                       " for r in range(2, 7)])\n",
                   at("in.xlsx")),
            "");
  const std::string kept =
      "sparkline F2 Data!B2:C2\nsparkline F3 Data!B3:C3\nsparkline F4 Data!B4:C4\n"
      "sparkline F5 Data!B5:C5\n";
  struct Case {
    const char* command;
    const char* params;
    std::string saved;
  };
  const Case cases[] = {
      {"home.deleteRows", R"({"rows":"4:4"})", kept},
      {"home.deleteCells", R"({"range":"F4","shift":"up"})",
       "sparkline F2 Data!B2:C2\nsparkline F3 Data!B3:C3\nsparkline F4 Data!B5:C5\n"
       "sparkline F5 Data!B6:C6\n"},
      {"home.deleteRows", R"({"rows":"2:6"})", ""},
  };
  // The sorted cells of the sparkline lines.
  const auto cells_of = [](const std::string& lines) {
    std::vector<std::string> out;
    std::istringstream in(lines);
    for (std::string word, cell, range; in >> word >> cell >> range;) out.push_back(cell);
    std::sort(out.begin(), out.end());
    return out;
  };
  std::filesystem::create_directories(dir / "lo");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params);
    ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
    ok(s, c.command, c.params);
    ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
    EXPECT_EQ(python(kSparklines, at("out.xlsx")), c.saved);
    // LibreOffice writes back each sparkline it read, in the same cells.
    EXPECT_EQ(cells_of(python(kSparklines, office("out.xlsx", "xlsx"))), cells_of(c.saved));
  }
}

// A table wholly deleted, with the rows or the columns holding it, takes with it what named
// it: a formula naming its columns is saved as #REF! and a PivotTable read from the file that
// draws from it is saved as plain cells, the save naming it, rather than written back as read
// with a source the file no longer has.
TEST_F(StructPeers, WhatNamedATableDeletedWholeNamesNoCellsInTheSavedFile) {
  with_report("ws['E8']='=SUM(Table1[b])'\n", "base.xlsx");
  const std::string dump =
      "import openpyxl,sys,zipfile\n"
      "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb['Data']\n"
      "print(ws[sys.argv[2]].value, [n for n in zipfile.ZipFile(sys.argv[1]).namelist()"
      " if 'pivot' in n.lower()])\n";
  struct Case {
    const char* command;
    const char* params;
    const char* sum;  // where the sum's formula is left
  };
  const Case cases[] = {
      {"home.deleteRows", R"({"rows":"1:4"})", "E4"},
      {"home.deleteColumns", R"({"cols":"A:C"})", "B8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.params);
    ok(s, "file.open", Json{{"path", at("base.xlsx")}}.dump());
    ok(s, c.command, c.params);
    const Json said = ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
    EXPECT_EQ(said.value("warnings", Json::array()).dump(),
              Json::array({"PivotTable \"PivotTable1\" on sheet \"Data\" is saved as plain cells: "
                           "its source, #REF!, names no cells."})
                  .dump());
    EXPECT_EQ(python(dump, at("out.xlsx") + " " + c.sum), "=SUM(#REF!) []\n");
  }
}

// Cells with a validation, cut and pasted elsewhere, take it with them: the saved file holds
// it on the pasted cells only, and it and a rule naming the moved cells name them where they
// went, as the cells' formulas do.
TEST_F(StructPeers, ACutValidationGoesWithItsCellsAndRulesFollowThem) {
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "from openpyxl.formatting.rule import FormulaRule\n"
                   "from openpyxl.styles import PatternFill\n"
                   "from openpyxl.worksheet.datavalidation import DataValidation\n"
                   "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
                   "for row in [[1,10],[2,20],[3,30]]: ws.append(row)\n"
                   "dv=DataValidation(type='whole', operator='lessThan', formula1='$A$3*100')\n"
                   "dv.add('B1:B3'); ws.add_data_validation(dv)\n"
                   "ws.conditional_formatting.add('E1', FormulaRule(formula=['$A$2>1'],"
                   " fill=PatternFill('solid', fgColor='FFC7CE')))\n"
                   "wb.save(sys.argv[1])\n",
                   at("in.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  ok(s, "edit.cut", R"({"range":"A1:B3"})");
  ok(s, "edit.paste", R"({"at":"A11"})");
  ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  EXPECT_EQ(python("import openpyxl,sys\n"
                   "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                   "print('validated', *{dv.formula1 for dv in"
                   " ws.data_validations.dataValidation})\n"
                   "print('on', *sorted(openpyxl.utils.get_column_letter(c) + str(r) for dv in"
                   " ws.data_validations.dataValidation for rg in dv.sqref.ranges"
                   " for r, c in rg.cells))\n"
                   "for cf in ws.conditional_formatting:\n"
                   "  for r in cf.rules: print('rule', cf.sqref, *r.formula)\n",
                   at("out.xlsx")),
            "validated $A$13*100\non B11 B12 B13\nrule E1 $A$12>1\n");
}

// The conditional formats of a saved file, one sorted line each: its sheet, its range and its
// formulas.
constexpr const char* kRules =
    "import openpyxl,sys\n"
    "wb=openpyxl.load_workbook(sys.argv[1]); out=[]\n"
    "for ws in wb.worksheets:\n"
    "  for cf in ws.conditional_formatting:\n"
    "    for r in cf.rules: out.append(' '.join([ws.title, str(cf.sqref)] + r.formula))\n"
    "print(*sorted(out), sep='\\n')\n";

// Cells cut and pasted take their conditional formats along, as Excel does: a rule lying
// wholly in the cut moves, one reaching past it is split with the cut part going along and the
// rest staying, and the destination's own rules give up the pasted cells. Each rule's
// formulas still name what they named, the moved cells where they went. Undo gives back the
// rules as they were.
TEST_F(StructPeers, ACutTakesItsConditionalFormatsAlong) {
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "from openpyxl.formatting.rule import FormulaRule\n"
                   "from openpyxl.styles import PatternFill\n"
                   "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
                   "wb.create_sheet('Other')\n"
                   "for row in [[1,10],[2,20],[3,30],[4,40],[5,50],[6,60]]: ws.append(row)\n"
                   "fill=PatternFill('solid', fgColor='FFC7CE')\n"
                   "for at, f in [('A1:A3', 'A1>1'), ('B1:B6', 'B1>15'), ('A11:C12', 'C11>0'),"
                   " ('E1', '$A$2>1')]:\n"
                   "  ws.conditional_formatting.add(at, FormulaRule(formula=[f], fill=fill))\n"
                   "wb.save(sys.argv[1])\n",
                   at("in.xlsx")),
            "");
  struct Case {
    const char* paste;
    const char* rules;  // as the saved file holds them
  };
  const Case cases[] = {
      // The rule of A11:C12 keeps C11:C12 and its formula reads there as it did.
      {R"({"at":"A11"})",
       "Data A11:A13 A11>1\nData B11:B13 B11>15\nData B4:B6 B4>15\nData C11:C12 E11>0\n"
       "Data E1 $A$12>1\n"},
      // On another sheet the moved rules still read the cells of the sheet they came from,
      // except the moved ones.
      {R"({"at":"A11","sheet":"Other"})",
       "Data A11:C12 C11>0\nData B4:B6 B4>15\nData E1 Other!$A$12>1\n"
       "Other A11:A13 Other!A11>1\nOther B11:B13 Other!B11>15\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paste);
    cut_paste_undo("A1:B3", c.paste);
    EXPECT_EQ(python(kRules, at("out.xlsx")), c.rules);
    EXPECT_EQ(python(kRules, at("undone.xlsx")), python(kRules, at("before.xlsx")));
  }
}

// The tables of a saved file, a line each: its sheet, name, range, columns and style.
constexpr const char* kTables =
    "import openpyxl,sys\n"
    "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
    "  for t in ws.tables.values():\n"
    "    print(ws.title, t.displayName, t.ref, *[c.name for c in t.tableColumns],"
    " t.tableStyleInfo.name if t.tableStyleInfo else 'no style')\n";

// A table whose cells are cut whole, alone or with cells around it, goes with them, on its
// sheet or onto another one, as in Excel: the saved file holds it where it went with its
// name, columns and style, and the formulas naming it, moved or not, still add up its cells.
// Undo puts it back; a table that would land on another one refuses the paste.
TEST_F(StructPeers, ATableCutWholeGoesWithItsCells) {
  ASSERT_EQ(python(std::string(kTableBook) +
                       "from openpyxl.worksheet.table import TableStyleInfo\n"
                       "ws.tables['Table1'].tableStyleInfo=TableStyleInfo(name='TableStyleMedium9')\n"
                       "wb.create_sheet('Other')\n"
                       "ws['E8']='=SUM(Table1[b])'; ws['D2']='=SUM(Table1[c])'\n"
                       "ws['A12']='n'; ws['A13']=5; ws.add_table(Table(displayName='Near', ref='A12:A13'))\n"
                       "wb.save(sys.argv[1])\n",
                   at("in.xlsx")),
            "");
  struct Case {
    const char* cut;
    const char* paste;
    const char* sheet;   // where the moved formula landed
    const char* cell;
    const char* tables;  // as the saved file holds them
  };
  const Case cases[] = {
      {"A1:D4", R"({"at":"F10"})", "Data", "I11",
       "Data Near A12:A13 n no style\nData Table1 F10:H13 a b c TableStyleMedium9\n"},
      {"A1:D5", R"({"at":"B2","sheet":"Other"})", "Other", "E3",
       "Data Near A12:A13 n no style\nOther Table1 B2:D5 a b c TableStyleMedium9\n"},
  };
  std::ofstream(dir / "tables.py") << kTables;
  const auto tables_of = [&](const std::string& file) {
    return python("import subprocess,sys\n"
                  "out=subprocess.run([sys.executable, '-W', 'ignore', sys.argv[1], sys.argv[2]],"
                  " capture_output=True, text=True).stdout.splitlines()\n"
                  "print(*sorted(out), sep='\\n')\n",
                  at("tables.py") + " " + at(file));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paste);
    cut_paste_undo(c.cut, c.paste, [&] {
      EXPECT_EQ(shown("Data!E8"), "60");
      EXPECT_EQ(shown(std::string(c.sheet) + "!" + c.cell), "600");
    });
    EXPECT_EQ(tables_of("out.xlsx"), c.tables);
    EXPECT_EQ(python("import openpyxl,sys\n"
                     "wb=openpyxl.load_workbook(sys.argv[1])\n"
                     "print(wb['Data']['E8'].value, wb[sys.argv[2]][sys.argv[3]].value)\n",
                     at("out.xlsx") + " " + c.sheet + " " + c.cell),
              "=SUM(Table1[b]) =SUM(Table1[c])\n");
    EXPECT_EQ(tables_of("undone.xlsx"), tables_of("before.xlsx"));
  }
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  ok(s, "edit.cut", R"({"range":"A1:C4"})");
  EXPECT_EQ(engine_fixture::fails(s, "edit.pasteSpecial", R"({"at":"A11"})"),
            "A table can't overlap another table.");
  ok(s, "file.save", Json{{"path", at("refused.xlsx")}}.dump());
  EXPECT_EQ(tables_of("refused.xlsx"), tables_of("before.xlsx"));
  EXPECT_EQ(shown("A2"), "1");
}

// The PivotTables of a saved file, a line each: its sheet, name and place.
constexpr const char* kReports =
    "import openpyxl,sys\n"
    "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
    "  for p in ws._pivots: print(ws.title, p.name, p.location.ref)\n";

// A PivotTable whose whole report is cut and pasted onto another sheet goes there with it, as
// in Excel: the saved file holds it on that sheet, where its cells went, drawing from the same
// table, and LibreOffice reads it there; a refresh draws it there again. Undo puts it back.
TEST_F(StructPeers, AReportCutWholeOntoAnotherSheetTakesItsPivotTableAlong) {
  with_report("wb.create_sheet('Other')\n", "in.xlsx");
  ASSERT_EQ(python(kReports, at("in.xlsx")), "Data PivotTable1 H10:I14\n");
  cut_paste_undo("H9:K20", R"({"at":"B3","sheet":"Other"})");
  EXPECT_EQ(python(kReports, at("out.xlsx")), "Other PivotTable1 B4:C8\n");
  EXPECT_EQ(python(kReports, at("undone.xlsx")), python(kReports, at("before.xlsx")));
  std::filesystem::create_directories(dir / "lo");
  EXPECT_EQ(python(kReports, office("out.xlsx", "xlsx")), "Other PivotTable1 B4:C8\n");
  ok(s, "file.open", Json{{"path", at("out.xlsx")}}.dump());
  ok(s, "pivot.refresh", R"({"pivot":"PivotTable1"})");
  EXPECT_EQ(shown("Other!C8"), "60");
  EXPECT_EQ(shown("Data!I14"), "");
}

// A table renamed takes along every place that names it, as the cells' formulas follow it:
// the PivotTable drawing from it still refreshes and is saved drawing from it (not as plain
// cells, its source naming no cells), and the chart's series, the sparkline, the defined name,
// the validation list and the link are saved naming it by its new name.
TEST_F(StructPeers, ARenamedTableIsNamedByItsNewNameEverywhereInTheSavedFile) {
  ASSERT_EQ(python(std::string(kTableBook) + kAddSparklines +
                       "from openpyxl.workbook.defined_name import DefinedName\n"
                       "from openpyxl.worksheet.datavalidation import DataValidation\n"
                       "from openpyxl.worksheet.hyperlink import Hyperlink\n"
                       "ws.add_chart(chart, 'E20')\n"
                       "wb.defined_names.append(DefinedName('Firsts', attr_text='Table1[a]'))\n"
                       "dv=DataValidation(type='whole', operator='lessThan',"
                       " formula1='SUM(Table1[c])')\n"
                       "dv.add('E5'); ws.add_data_validation(dv)\n"
                       "ws['E6'].hyperlink=Hyperlink(ref='E6', location='Table1[b]', display='b')\n"
                       "wb.save(sys.argv[1])\n"
                       "add_sparklines(sys.argv[1], [('Table1[c]', 'F1')])\n",
                   at("in.xlsx")),
            "");
  report_read_then("table.rename", R"({"table":"Table1","name":"Sales"})");
  const std::string dump =
      "import openpyxl,sys\n"
      "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb['Data']\n"
      "for s in ws._charts[0].series: print('series', s.val.numRef.f)\n"
      "for p in ws._pivots: print('pivot', p.cache.cacheSource.worksheetSource.name)\n"
      "print('name', wb.defined_names['Firsts'].attr_text)\n"
      "for dv in ws.data_validations.dataValidation: print('rule', dv.formula1)\n"
      "print('link', ws['E6'].hyperlink.location)\n";
  EXPECT_EQ(python(dump, at("out.xlsx")) + python(kSparklines, at("out.xlsx")),
            "series Sales[b]\n"
            "series Sales[[b]:[c]]\n"
            "pivot Sales\n"
            "name Sales[a]\n"
            "rule SUM(Sales[c])\n"
            "link Sales[b]\n"
            "sparkline F1 Sales[c]\n");
  std::filesystem::create_directories(dir / "lo");
  EXPECT_EQ(python(kReports, office("out.xlsx", "xlsx")), "Data PivotTable1 H10:I14\n");
}

// A table converted to a range leaves every place that named it naming the same cells by plain
// references, as Excel writes them: the formulas keep their values, the PivotTable drawing from
// it still refreshes and is saved drawing from those cells (not as plain cells), and the
// chart's series are saved over them.
TEST_F(StructPeers, ATableConvertedToARangeLeavesItsReferencesNamingItsCells) {
  ASSERT_EQ(python(std::string(kTableBook) +
                       "ws.add_chart(chart, 'E20')\n"
                       "ws['E1']='=SUM(Table1[b])'\n"
                       "ws['C3']='=Table1[[#This Row],[b]]*2'\n"
                       "wb.save(sys.argv[1])\n",
                   at("in.xlsx")),
            "");
  report_read_then("table.convertToRange", R"({"table":"Table1"})", [&] {
    EXPECT_EQ(shown("E1"), "60");
    EXPECT_EQ(shown("C3"), "40");
  });
  EXPECT_EQ(shown("E1"), "1050");
  const std::string dump =
      "import openpyxl,sys\n"
      "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb['Data']\n"
      "print('tables', len(ws.tables), ws['E1'].value, ws['C3'].value)\n"
      "for s in ws._charts[0].series: print('series', s.val.numRef.f)\n"
      "for p in ws._pivots:\n"
      "  src=p.cache.cacheSource.worksheetSource\n"
      "  print('pivot', src.sheet, src.ref, src.name)\n";
  EXPECT_EQ(python(dump, at("out.xlsx")),
            "tables 0 =SUM(Data!$B$2:$B$4) =Data!$B$3*2\n"
            "series Data!$B$2:$B$4\n"
            "series Data!$B$2:$C$4\n"
            "pivot Data A1:C4 None\n");
  std::filesystem::create_directories(dir / "lo");
  EXPECT_EQ(python(kReports, office("out.xlsx", "xlsx")), "Data PivotTable1 H10:I14\n");
}

// A PivotTable read from a file whose report's rows are all deleted is saved with them gone:
// the file holds no PivotTable nor its cache, where it held one placed in a single cell that
// LibreOffice filled again with the whole report the user had deleted.
TEST_F(StructPeers, AReportDeletedWithItsRowsIsNotSavedAgain) {
  with_report("", "in.xlsx");
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  ok(s, "home.deleteRows", R"({"rows":"10:14"})");
  ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  const std::string parts =
      "import zipfile,sys\n"
      "print(sorted(n for n in zipfile.ZipFile(sys.argv[1]).namelist() if 'pivot' in n))\n";
  EXPECT_EQ(python(kReports, at("out.xlsx")) + python(parts, at("out.xlsx")), "[]\n");
  std::filesystem::create_directories(dir / "lo");
  EXPECT_EQ(python(kReports, office("out.xlsx", "xlsx")), "");
}

// A copied sheet that holds a PivotTable and the cells it draws from gets a PivotTable of its
// own cells, as its charts draw its own cells: a figure changed on the copy and refreshed there
// shows on the copy's report, the original's report keeps its figures, and the saved file holds
// the copy's PivotTable drawing from the copy, which LibreOffice reads and writes back so. A
// PivotTable read from that file is copied the same way, and one drawing from another sheet
// still draws from there.
TEST_F(StructPeers, ACopiedSheetsPivotTableDrawsFromTheCopysCells) {
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
                   "for row in [['a','b'],['x',10],['y',20],['x',30]]: ws.append(row)\n"
                   "wb.create_sheet('Far').append(['a','b'])\n"
                   "wb['Far'].append(['z', 5])\n"
                   "wb.save(sys.argv[1])\n",
                   at("in.xlsx")),
            "");
  // Each PivotTable's sheet, name and report, then the sheet and cells its cache draws from.
  const std::string sources =
      "import openpyxl,sys\n"
      "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
      "  for p in ws._pivots:\n"
      "    src=p.cache.cacheSource.worksheetSource\n"
      "    print(ws.title, p.name, p.location.ref, src.sheet, src.ref)\n";
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  ok(s, "insert.pivotTable",
     R"({"source":"Data!A1:B4","destination":"Data!D2","rows":["a"],"values":["b"]})");
  ok(s, "insert.pivotTable",
     R"({"source":"Far!A1:B2","destination":"Data!H2","rows":["a"],"values":["b"]})");
  ok(s, "sheet.move", R"({"sheet":"Data","to":2,"copy":true})");
  ok(s, "cell.set", R"({"cell":"B2","input":"1000"})");
  ok(s, "pivot.refresh", R"({"pivot":"PivotTable1"})");
  EXPECT_EQ(shown("'Data (2)'!E3"), "1030");
  EXPECT_EQ(shown("Data!E3"), "40");
  ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  const std::string saved =
      "Data PivotTable1 D2:E5 Data A1:B4\n"
      "Data PivotTable2 H2:I4 Far A1:B2\n"
      "Data (2) PivotTable1 D2:E5 Data (2) A1:B4\n"
      "Data (2) PivotTable2 H2:I4 Far A1:B2\n";
  EXPECT_EQ(python(sources, at("out.xlsx")), saved);
  std::filesystem::create_directories(dir / "lo");
  // LibreOffice gives one of each pair of tables of one name a name of its own, either one.
  std::string lo = python(sources, office("out.xlsx", "xlsx"));
  for (std::size_t at; (at = lo.find("DataPilot")) != std::string::npos;)
    lo.replace(at, 9, "PivotTable");
  EXPECT_EQ(lo, saved);

  ok(s, "file.open", Json{{"path", at("out.xlsx")}}.dump());
  ok(s, "sheet.move", R"~({"sheet":"Data (2)","to":3,"copy":true})~");
  ok(s, "file.save", Json{{"path", at("again.xlsx")}}.dump());
  EXPECT_EQ(python(sources, at("again.xlsx")),
            saved +
                "Data (2) (2) PivotTable1 D2:E5 Data (2) (2) A1:B4\n"
                "Data (2) (2) PivotTable2 H2:I4 Far A1:B2\n");
}

// Cells pasted over the first cells of a validation, copied or cut, take those cells out of it,
// and the rest of it still checks every cell as before: the saved file writes its formula at
// its new first cell, as a rule's formula stands at the first cell of its range there.
TEST_F(StructPeers, AValidationThatLosesItsFirstCellsToAPasteChecksTheRestAsBefore) {
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "from openpyxl.worksheet.datavalidation import DataValidation\n"
                   "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
                   "dv=DataValidation(type='custom', formula1='B1>0'); dv.add('A1:A10')\n"
                   "ws.add_data_validation(dv)\n"
                   "dv=DataValidation(type='custom', formula1='$B1<5'); dv.add('D1:D10')\n"
                   "ws.add_data_validation(dv)\n"
                   "ws['F1']=1\n"
                   "wb.save(sys.argv[1])\n",
                   at("in.xlsx")),
            "");
  struct Case {
    const char* command;
    const char* range;
    const char* at;
    const char* saved;  // the validations as the saved file holds them
  };
  const Case cases[] = {
      {"edit.copy", "F1:F3", "A1", "A4:A10 B4>0\nD1:D10 $B1<5\n"},
      {"edit.cut", "F1:F2", "D1", "A1:A10 B1>0\nD3:D10 $B3<5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
    ok(s, c.command, Json{{"range", c.range}}.dump());
    ok(s, "edit.paste", Json{{"at", c.at}}.dump());
    ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
    EXPECT_EQ(python("import openpyxl,sys\n"
                     "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                     "out=[str(dv.sqref) + ' ' + dv.formula1 for dv in"
                     " ws.data_validations.dataValidation]\n"
                     "print(*sorted(out), sep='\\n')\n",
                     at("out.xlsx")),
              c.saved);
  }
}

// What the cells of a saved file carry beside their values, a line each: the sheet, the cell
// and its note or link; then each sheet's merged areas.
constexpr const char* kAttached =
    "import openpyxl,sys\n"
    "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
    "  for row in ws.iter_rows():\n"
    "    for c in row:\n"
    "      if c.comment: print(ws.title, c.coordinate, 'note', c.comment.text)\n"
    "      if c.hyperlink:\n"
    "        print(ws.title, c.coordinate, 'link', c.hyperlink.target or c.hyperlink.location)\n"
    "  print(ws.title, 'merged', *sorted(str(m) for m in ws.merged_cells.ranges))\n";

// Cut cells take their notes, links and merged areas along into the saved file, on their sheet
// or onto another, and a link to a moved cell names it where it went; undo saves the file as it
// was. A copy pasted whole brings the note and the link and leaves the source as it was.
TEST_F(StructPeers, CutCellsTakeTheirNotesLinksAndMergesIntoTheSavedFile) {
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "from openpyxl.comments import Comment\n"
                   "from openpyxl.worksheet.hyperlink import Hyperlink\n"
                   "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
                   "wb.create_sheet('Other')\n"
                   "ws['A1']='x'; ws['A1'].comment=Comment('hello', 'Ann')\n"
                   "ws['A1'].hyperlink='https://example.com/'\n"
                   "ws['A2']='y'; ws['A2'].hyperlink=Hyperlink(ref='A2', location='Data!A1')\n"
                   "ws['B1']='m'; ws.merge_cells('B1:B2')\n"
                   "wb.save(sys.argv[1])\n",
                   at("in.xlsx")),
            "");
  ASSERT_EQ(python(kAttached, at("in.xlsx")),
            "Data A1 note hello\nData A1 link https://example.com/\nData A2 link Data!A1\n"
            "Data merged B1:B2\nOther merged\n");
  struct Case {
    const char* paste;
    const char* saved;
  };
  const Case cases[] = {
      {R"({"at":"C3"})",
       "Data C3 note hello\nData C3 link https://example.com/\nData C4 link Data!C3\n"
       "Data merged D3:D4\nOther merged\n"},
      {R"({"at":"C3","sheet":"Other"})",
       "Data merged\nOther C3 note hello\nOther C3 link https://example.com/\n"
       "Other C4 link Other!C3\nOther merged D3:D4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paste);
    cut_paste_undo("A1:B2", c.paste);
    EXPECT_EQ(python(kAttached, at("out.xlsx")), c.saved);
    EXPECT_EQ(python(kAttached, at("undone.xlsx")), python(kAttached, at("before.xlsx")));
  }
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  ok(s, "edit.copy", R"({"range":"A1"})");
  ok(s, "edit.paste", R"({"at":"E5"})");
  ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  EXPECT_EQ(python(kAttached, at("out.xlsx")),
            "Data A1 note hello\nData A1 link https://example.com/\nData A2 link Data!A1\n"
            "Data E5 note hello\nData E5 link https://example.com/\nData merged B1:B2\n"
            "Other merged\n");
}

// A filtered list cut whole takes its AutoFilter into the saved file where its cells went, with
// the criteria and the rows they hide; undo saves the file as it was.
TEST_F(StructPeers, AListCutWholeTakesItsFilterIntoTheSavedFile) {
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
                   "for row in [['n','m'],[1,'a'],[2,'b'],[3,'c']]: ws.append(row)\n"
                   "ws.auto_filter.ref='A1:B4'\n"
                   "ws.auto_filter.add_filter_column(0, ['1', '3'])\n"
                   "ws.row_dimensions[3].hidden=True\n"
                   "wb.save(sys.argv[1])\n",
                   at("in.xlsx")),
            "");
  const std::string dump =
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "print(ws.auto_filter.ref, *[(f.colId, sorted(f.filters.filter)) for f in"
      " ws.auto_filter.filterColumn])\n"
      "print('hidden', *[r for r, d in sorted(ws.row_dimensions.items()) if d.hidden])\n";
  ASSERT_EQ(python(dump, at("in.xlsx")), "A1:B4 (0, ['1', '3'])\nhidden 3\n");
  cut_paste_undo("A1:B4", R"({"at":"D10"})");
  EXPECT_EQ(python(dump, at("out.xlsx")), "D10:E13 (0, ['1', '3'])\nhidden 12\n");
  EXPECT_EQ(python(dump, at("undone.xlsx")), python(dump, at("before.xlsx")));
}

// A sheet openpyxl wrote with manual page breaks and print titles gains and loses rows: the
// saved file's breaks and titles name the rows they stood at, as openpyxl reads them back.
TEST_F(StructPeers, PageBreaksAndPrintTitlesFollowInsertedAndDeletedRowsIntoTheSavedFile) {
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "from openpyxl.worksheet.pagebreak import Break\n"
                   "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
                   "for r in range(1, 31): ws.cell(row=r, column=1, value=r)\n"
                   "ws.row_breaks.append(Break(id=10)); ws.row_breaks.append(Break(id=20))\n"
                   "ws.col_breaks.append(Break(id=3))\n"
                   "ws.print_title_rows='1:2'\n"
                   "wb.save(sys.argv[1])\n",
                   at("in.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  ok(s, "home.insertRows", R"({"rows":"3:4"})");
  ok(s, "home.insertRows", R"({"rows":"1:1"})");
  ok(s, "home.deleteRows", R"({"rows":"16:16"})");
  ok(s, "home.insertColumns", R"({"cols":"A:A"})");
  ok(s, "file.save", Json{{"path", at("out.xlsx")}}.dump());
  const std::string dump =
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "print([b.id for b in ws.row_breaks.brk], [b.id for b in ws.col_breaks.brk],"
      " ws.print_title_rows)\n"
      "print(ws.cell(row=14, column=2).value, ws.cell(row=23, column=2).value)\n";
  // The pages began at the rows holding 11 and 21, now rows 14 and 23 (B14 and B23); the
  // titles, rows 1 and 2, are rows 2 and 3.
  EXPECT_EQ(python(dump, at("out.xlsx")), "[13, 22] [4] $2:$3\n11 21\n");
}

using ShiftPeer = engine_fixture::PeerBook;

// Cells inserted or deleted with a shift take a conditional format along with the cells it
// covers, as LibreOffice does: a rule reaching past the shifted rows (or columns) in part is
// cut at the band's edges, its part beside the band going with the cells, the rest staying; the
// cells drawn with the rule afterwards are the same in both.
TEST_F(ShiftPeer, AConditionalFormatStaysOnTheCellsItCoveredAsLibreOfficesDoes) {
  const Json cases = Json::parse(R"([
    {"rule": "B1:D3", "band": "B2:C3", "insert": true, "right": true, "probe": "A1:H6"},
    {"rule": "B1:D3", "band": "B2:C3", "insert": false, "right": true, "probe": "A1:H6"},
    {"rule": "A2:D4", "band": "B3:C3", "insert": true, "right": false, "probe": "A1:F7"},
    {"rule": "A2:D4", "band": "B1:C2", "insert": false, "right": false, "probe": "A1:F7"},
    {"rule": "B2:D3", "band": "B2:C3", "insert": true, "right": true, "probe": "A1:H6"},
    {"rule": "A1:E2", "band": "C2:D4", "insert": true, "right": false, "probe": "A1:G8"}
  ])");
  const Json theirs = peer_answers("shift_rules_peer.py", cases);
  ASSERT_FALSE(theirs.is_null());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Json& c = cases[i];
    cellwright_engine::Session one;
    one.new_workbook();
    const auto rule = *cellwright_core::addr::RangeRef::parse(c["rule"].get<std::string>());
    Json rows = Json::array();
    for (auto r = rule.start.row; r <= rule.end.row; ++r)
      rows.push_back(Json(std::vector<int>(rule.end.col - rule.start.col + 1, 5)));
    ok(one, "range.setValues", Json{{"range", rule.a1()}, {"values", rows}}.dump());
    const Json cf = Json::parse(
        R"({"type": "cellIs", "operator": "greaterThan", "value": "1", "preset": "lightRedFill"})");
    ok(one, "home.conditionalFormat", Json{{"range", rule.a1()}, {"rule", cf}}.dump());
    const bool insert = c["insert"].get<bool>(), right = c["right"].get<bool>();
    const char* shift = insert ? (right ? "right" : "down") : (right ? "left" : "up");
    ok(one, insert ? "home.insertCells" : "home.deleteCells",
       Json{{"range", c["band"]}, {"shift", shift}}.dump());
    // The cells the rule covers, and of those the ones it draws: the cells that hold 5.
    const auto& wb = *one.active_doc()->workbook;
    const auto& sheet = *wb.sheet(0);
    ASSERT_EQ(sheet.cond_formats.size(), 1u) << c.dump();
    cellwright_engine::cf::CfCache cache;
    const auto probe = *cellwright_core::addr::RangeRef::parse(c["probe"].get<std::string>());
    std::vector<std::string> ours;
    for (auto r = probe.start.row; r <= probe.end.row; ++r) {
      for (auto col = probe.start.col; col <= probe.end.col; ++col) {
        const cellwright_core::addr::CellRef at(r, col);
        const auto& ranges = sheet.cond_formats[0].ranges;
        if (std::any_of(ranges.begin(), ranges.end(),
                        [&](const auto& range) { return range.contains(at); }))
          ours.push_back(at.a1());
        EXPECT_EQ(cache.look(wb, 0, r, col).has_value(),
                  std::find(ours.begin(), ours.end(), at.a1()) != ours.end() &&
                      sheet.value(r, col).is_number())
            << c.dump() << " " << at.a1();
      }
    }
    EXPECT_EQ(Json(ours), theirs[i]) << c.dump();
  }
}

// A conditional format over whole columns keeps them whole when rows are inserted or deleted,
// and one over whole rows keeps them whole under columns, as in LibreOffice: a rule over B:B is
// saved over B:B after rows are deleted, and a rule over row 3 reaches the cell a new column A
// brings into it.
TEST_F(ShiftPeer, AConditionalFormatOverWholeLinesStaysWholeAsLibreOfficesDoes) {
  const Json cases = Json::parse(R"([
    {"rule": "B:B", "rows": true, "at": 4, "count": 2, "insert": false},
    {"rule": "B:C", "rows": true, "at": 0, "count": 3, "insert": true},
    {"rule": "B:B", "rows": false, "at": 1, "count": 1, "insert": false},
    {"rule": "3:3", "rows": false, "at": 0, "count": 1, "insert": true},
    {"rule": "3:4", "rows": false, "at": 0, "count": 2, "insert": false},
    {"rule": "3:3", "rows": true, "at": 0, "count": 1, "insert": true},
    {"rule": "B:B", "rows": false, "at": 0, "count": 1, "insert": true}
  ])");
  const Json theirs = peer_answers("line_rules_peer.py", cases);
  ASSERT_FALSE(theirs.is_null());
  const auto line_name = [](bool rows, std::uint32_t line) {
    return rows ? std::to_string(line + 1) : cellwright_core::addr::col_to_letters(line);
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Json& c = cases[i];
    cellwright_engine::Session one;
    one.new_workbook();
    const Json cf = Json::parse(
        R"({"type": "cellIs", "operator": "greaterThan", "value": "1", "preset": "lightRedFill"})");
    ok(one, "home.conditionalFormat", Json{{"range", c["rule"]}, {"rule", cf}}.dump());
    const bool rows = c["rows"].get<bool>();
    const auto at = c["at"].get<std::uint32_t>(), count = c["count"].get<std::uint32_t>();
    const std::string lines = line_name(rows, at) + ":" + line_name(rows, at + count - 1);
    const char* command = c["insert"].get<bool>()
                              ? (rows ? "home.insertRows" : "home.insertColumns")
                              : (rows ? "home.deleteRows" : "home.deleteColumns");
    ok(one, command, Json{{rows ? "rows" : "cols", lines}}.dump());
    const auto& sheet = *one.active_doc()->workbook->sheet(0);
    Json ours = nullptr;
    if (!sheet.cond_formats.empty()) {
      ours = Json::array();
      for (const auto& r : sheet.cond_formats[0].ranges) ours.push_back(r.a1());
    }
    EXPECT_EQ(ours, theirs[i]) << c.dump();
  }
}

// A rule or validation whose first range is not the one that starts farthest left, as cells
// inserted beside it or ranges typed in that order make it, is saved so that LibreOffice reads
// its formulas as Cellwright does: at every cell, the formula LibreOffice reads there is the
// rule's own formula as it reads at that cell here.
TEST_F(ShiftPeer, ARuleStartingFartherRightIsReadByLibreOfficeAsItIsDrawnHere) {
  struct Case {
    const char* range;
    const char* rule;                // the rule object of home.conditionalFormat
    const char* formula;             // of the custom validation over the same range
    const char* shift;               // cells inserted with a shift right, or none
    std::vector<const char*> cells;  // where LibreOffice is asked
  };
  const Case cases[] = {
      {"B2:B11",
       R"({"type":"expression","formula":"=B2>C2*5"})",
       "=B2<>C2",
       "B2",
       {"C2", "B3", "B11"}},
      {"C2:C5,A7:A9",
       R"({"type":"expression","formula":"=C2>$D$1+D2"})",
       "=ISNUMBER(C2)",
       nullptr,
       {"C2", "C5", "A7", "A9"}},
      {"D4:E5,B6,C1",
       R"({"type":"cellIs","operator":"between","value":"=E4","value2":"=F$4"})",
       "=D4>E$4",
       nullptr,
       {"D4", "E5", "B6", "C1"}},
  };
  Json asked = Json::array();
  std::vector<cellwright_model::sheet::Sheet> saved;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    cellwright_engine::Session one;
    one.new_workbook();
    ok(one, "range.setValues", R"({"range":"A1","values":[[1,2,3,4,5,6],[7,8,9,10,11,12]]})");
    ok(one, "home.conditionalFormat",
       Json{{"range", c.range}, {"rule", Json::parse(c.rule)}}.dump());
    ok(one, "data.validation",
       Json{{"range", c.range}, {"type", "custom"}, {"formula1", c.formula}}.dump());
    if (c.shift) ok(one, "home.insertCells", Json{{"range", c.shift}, {"shift", "right"}}.dump());
    const std::string path = at("rule" + std::to_string(i) + ".xlsx");
    ok(one, "file.saveAs", Json{{"path", path}}.dump());
    saved.push_back(*one.active_doc()->workbook->sheet(0));
    asked.push_back(Json{{"path", path}, {"cells", c.cells}});
  }
  const Json theirs = peer_answers("rule_anchor_peer.py", asked);
  ASSERT_FALSE(theirs.is_null());
  using cellwright_model::features::CfRule;
  // The formula as Cellwright reads it at the cell LibreOffice answered for, beside the formula
  // LibreOffice reads there.
  const auto read_here = [](const std::string& formula, cellwright_core::addr::CellRef anchor,
                            const Json& answer) {
    const auto there = *cellwright_core::addr::CellRef::parse(answer[0].get<std::string>());
    std::string here =
        cellwright_engine::cf::relative(formula, anchor.row, anchor.col, there.row, there.col);
    while (!here.empty() && here.front() == '=') here.erase(0, 1);
    return std::pair(here, answer[1].get<std::string>());
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& rule = saved[i].cond_formats.at(0);
    const auto* expression = std::get_if<CfRule::Expression>(&rule.rule.kind);
    const auto* cell_is = std::get_if<CfRule::CellIs>(&rule.rule.kind);
    const std::string formula = expression ? expression->formula : cell_is->a;
    const auto& validation = saved[i].validations.at(0);
    for (std::size_t k = 0; k < cases[i].cells.size(); ++k) {
      const Json& answer = theirs[i][k];
      SCOPED_TRACE(std::string(cases[i].range) + " " + cases[i].cells[k]);
      ASSERT_TRUE(answer["rule"].is_array() && answer["validation"].is_array()) << answer.dump();
      const auto [rule_here, rule_there] =
          read_here(formula, rule.ranges.front().start, answer["rule"]);
      EXPECT_EQ(rule_here, rule_there);
      const auto [valid_here, valid_there] =
          read_here(validation.f1, validation.ranges.front().start, answer["validation"]);
      EXPECT_EQ(valid_here, valid_there);
    }
  }
}

// A file whose rule or validation lists a range that starts farther left after its first one
// ("C2 B3:B4", as other programs may write it) is read with its formulas where LibreOffice
// reads them: at every cell, Cellwright's formula is the one LibreOffice reads there.
TEST_F(ShiftPeer, ARuleReadFromAFileReadsItsFormulasWhereLibreOfficeDoes) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> books = {
      {"C2 B3:B4", {"C2", "B3", "B4"}},
      {"D4:E5 B6 C1", {"D4", "E5", "B6", "C1"}},
      {"B2:B4 D1", {"B2", "B4", "D1"}},
  };
  Json asked = Json::array();
  for (std::size_t i = 0; i < books.size(); ++i) {
    const std::string path = at("book" + std::to_string(i) + ".xlsx");
    ASSERT_EQ(python(R"py(import sys
from openpyxl import Workbook
from openpyxl.formatting.rule import FormulaRule
from openpyxl.styles import PatternFill
from openpyxl.worksheet.datavalidation import DataValidation
wb = Workbook(); ws = wb.active
first = sys.argv[2].split()[0].split(":")[0]
ws.conditional_formatting.add(sys.argv[2], FormulaRule(formula=[first + ">$A$1+" + first],
                              fill=PatternFill(bgColor="FFFF00", fill_type="solid")))
ws.add_data_validation(DataValidation(type="custom", formula1="ISNUMBER(" + first + ")",
                                      sqref=sys.argv[2]))
wb.save(sys.argv[1])
)py",
                     path + " '" + books[i].first + "'"),
              "");
    asked.push_back(Json{{"path", path}, {"cells", books[i].second}});
  }
  const Json theirs = peer_answers("rule_anchor_peer.py", asked);
  ASSERT_FALSE(theirs.is_null());
  for (std::size_t i = 0; i < books.size(); ++i) {
    cellwright_engine::Session one;
    ok(one, "file.open", Json{{"path", asked[i]["path"]}}.dump());
    const auto& sheet = *one.active_doc()->workbook->sheet(0);
    ASSERT_EQ(sheet.cond_formats.size(), 1u);
    ASSERT_EQ(sheet.validations.size(), 1u);
    const auto& rule = sheet.cond_formats[0];
    const auto& validation = sheet.validations[0];
    const std::string formula =
        std::get<cellwright_model::features::CfRule::Expression>(rule.rule.kind).formula;
    for (std::size_t k = 0; k < books[i].second.size(); ++k) {
      const Json& answer = theirs[i][k];
      SCOPED_TRACE(books[i].first + " " + books[i].second[k]);
      ASSERT_TRUE(answer["rule"].is_array() && answer["validation"].is_array()) << answer.dump();
      const auto there = [](const Json& a) {
        return *cellwright_core::addr::CellRef::parse(a[0].get<std::string>());
      };
      const auto r = there(answer["rule"]), v = there(answer["validation"]);
      const auto anchor = rule.ranges.front().start, v_anchor = validation.ranges.front().start;
      EXPECT_EQ(cellwright_engine::cf::relative(formula, anchor.row, anchor.col, r.row, r.col),
                answer["rule"][1].get<std::string>());
      EXPECT_EQ(
          cellwright_engine::cf::relative(validation.f1, v_anchor.row, v_anchor.col, v.row, v.col),
          answer["validation"][1].get<std::string>());
    }
  }
}

// A rule and a validation over whole columns and whole rows are saved so that openpyxl and
// LibreOffice read them: openpyxl lists them over the cells they cover, and LibreOffice draws
// and checks the sheet's first and last cells of the column and the row with them.
TEST_F(ShiftPeer, RulesOverWholeLinesAreSavedAsOtherProgramsReadThem) {
  for (const char* range : {"B:B", "3:3", "B:C,5:5"}) {
    cellwright_engine::Session one;
    one.new_workbook();
    ok(one, "home.conditionalFormat",
       Json{{"range", range}, {"rule", {{"type", "expression"}, {"formula", "=TRUE"}}}}.dump());
    ok(one, "data.validation",
       Json{{"range", range}, {"type", "custom"}, {"formula1", "=TRUE"}}.dump());
    const std::string path = at(std::string("lines") + range[0] + ".xlsx");
    ok(one, "file.saveAs", Json{{"path", path}}.dump());
    // The areas covered, in A1 order (a save leads with the leftmost one).
    std::vector<std::string> areas;
    for (const auto& r : one.active_doc()->workbook->sheet(0)->cond_formats.at(0).ranges)
      areas.push_back("'" + r.start.a1() + ":" + r.end.a1() + "'");
    std::sort(areas.begin(), areas.end());
    std::string expected;
    for (const auto& a : areas) expected += (expected.empty() ? "" : ", ") + a;
    EXPECT_EQ(
        python("import openpyxl,sys,warnings\n"
               "warnings.simplefilter('error')\n"
               "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
               "print([sorted(str(cf.sqref).split()) for cf in ws.conditional_formatting],"
               " [sorted(str(v.sqref).split()) for v in ws.data_validations.dataValidation])\n",
               path),
        "[[" + expected + "]] [[" + expected + "]]\n")
        << range;
    const Json theirs = peer_answers(
        "rule_anchor_peer.py",
        Json::array({Json{{"path", path}, {"cells", {"B1", "C1048576", "A5", "XFD5", "A4"}}}}));
    ASSERT_FALSE(theirs.is_null());
    const auto& sheet = *one.active_doc()->workbook->sheet(0);
    const char* cells[] = {"B1", "C1048576", "A5", "XFD5", "A4"};
    for (std::size_t k = 0; k < std::size(cells); ++k) {
      const auto c = *cellwright_core::addr::CellRef::parse(cells[k]);
      const auto& ranges = sheet.cond_formats[0].ranges;
      const bool covered =
          std::any_of(ranges.begin(), ranges.end(), [&](const auto& r) { return r.contains(c); });
      EXPECT_EQ(theirs[0][k]["rule"].is_array(), covered) << range << " " << cells[k];
      EXPECT_EQ(theirs[0][k]["validation"].is_array(), covered) << range << " " << cells[k];
    }
  }
}

}  // namespace sheet_struct_peers_test
