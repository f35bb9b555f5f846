// What a deletion of rows or columns leaves in a saved xlsx, read back by openpyxl: the
// structured references of a table that lost columns, in cells and beside them, and the
// hyperlinks of a workbook that lost the row a link pointed to.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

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
  ASSERT_EQ(python(std::string(kTableBook) + "ws['E8']='=SUM(Table1[b])'\nwb.save(sys.argv[1])\n",
                   at("in.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("in.xlsx")}}.dump());
  ok(s, "insert.pivotTable",
     R"({"source":"Table1","destination":"Data!H10","rows":["a"],"values":["b"]})");
  ok(s, "file.save", Json{{"path", at("base.xlsx")}}.dump());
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

}  // namespace sheet_struct_peers_test
