// What the insert commands make, read back by outside programs: openpyxl reads the table and
// its totals formula, note, hyperlink, checkbox values, picture anchor and rule of a saved
// xlsx; LibreOffice computes the same SUBTOTAL results; a CSV imported here and by
// LibreOffice gives equal values and types; the sample workbooks save and open in both.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cellwright_engine/io/files.h"
#include "engine_fixture.h"
#include "picture_files.h"

namespace insert_peers_test {

using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

struct InsertPeers : engine_fixture::PeerBook {
  std::string soffice(const std::string& args) {
    return run("/usr/bin/soffice -env:UserInstallation=file://" + (dir / "profile").string() +
               " --headless " + args + " --outdir " + dir.string() + " 2>&1");
  }
  // The document saved as NAME in the folder, then read by openpyxl with SCRIPT: what it prints.
  std::string saved_for_openpyxl(const std::string& name, const std::string& script) {
    ok(s, "file.save", Json{{"path", at(name)}}.dump());
    return python(script, at(name));
  }
  std::string slurp(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(InsertPeers, TheInsertedFeaturesReadBackInOpenpyxlAndLibreOffice) {
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["Region","Units","Amount"],["N",1,10],["S",2,20],["E",3,30],["W",4,45]]})");
  ok(s, "selection.set", R"({"range":"A1:C5"})");
  ok(s, "insert.table");
  ok(s, "table.totalRow");
  ok(s, "table.totalFunction", R"({"column":"Units","function":"average"})");
  ok(s, "review.newNote", R"({"cell":"E1","text":"check the west","author":"Ann"})");
  ok(s, "insert.link", R"({"cell":"E2","target":"Sheet2!A1"})");
  ok(s, "home.insertSheet", R"({"name":"Sheet2"})");
  ok(s, "sheet.activate", R"({"sheet":0})");
  ok(s, "range.setValues", R"({"range":"G1","values":[[true],[null],[false]]})");
  ok(s, "insert.checkbox", R"({"range":"G1:G3"})");
  ok(s, "cell.toggleCheckbox", R"({"cell":"G2"})");
  ok(s, "insert.picture",
     Json{{"base64", cellwright_engine::io::base64_encode(picture_files::png(1280, 960))},
          {"at", "I3"}}
         .dump());
  ok(s, "home.conditionalFormat",
     R"({"range":"C2:C5","rule":{"type":"cellIs","operator":"greaterThan","value":25}})");
  const std::string got = saved_for_openpyxl(
      "book.xlsx",
      "import openpyxl,sys\n"
      "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb.worksheets[0]\n"
      "t=list(ws.tables.values())[0]\n"
      "print('table', t.name, t.ref, t.totalsRowCount)\n"
      "print('totals', ws['A6'].value, ws['B6'].value, ws['C6'].value)\n"
      "print('note', ws['E1'].comment.text, ws['E1'].comment.author)\n"
      "h=ws['E2'].hyperlink\n"
      "print('link', h.location or h.target, ws['E2'].value)\n"
      "print('checks', ws['G1'].value, ws['G2'].value, ws['G3'].value, ws['G1'].number_format)\n"
      "a=ws._images[0].anchor._from\n"
      "print('picture', a.col, a.row)\n"
      "for rng, rules in ws.conditional_formatting._cf_rules.items():\n"
      "  for r in rules: print('rule', rng.sqref, r.type, r.operator, r.formula)\n");
  EXPECT_NE(got.find("table Table1 A1:C6"), std::string::npos) << got;
  EXPECT_NE(got.find("totals Total =SUBTOTAL(101,Table1[Units]) =SUBTOTAL(109,Table1[Amount])"),
            std::string::npos)
      << got;
  EXPECT_NE(got.find("note check the west"), std::string::npos) << got;
  EXPECT_NE(got.find("link Sheet2!A1 Sheet2!A1"), std::string::npos) << got;
  EXPECT_NE(got.find("checks True True False"), std::string::npos) << got;
  EXPECT_NE(got.find("picture 8 2"), std::string::npos) << got;
  EXPECT_NE(got.find("rule C2:C5 cellIs greaterThan ['25']"), std::string::npos) << got;

  // LibreOffice computes the totals itself from the saved formulas.
  soffice("--convert-to csv " + at("book.xlsx"));
  const std::string csv = slurp("book.csv");
  EXPECT_NE(csv.find("Total,2.5,105"), std::string::npos) << csv;
}

// A chart inserted here keeps its colours when LibreOffice draws the saved file, as it has
// them on the screen: the sheet's text and grid are black and greys, the chart's series are not.
TEST_F(InsertPeers, LibreOfficeDrawsAnInsertedChartInColour) {
  if (run("/usr/bin/python3 -c 'import PIL' 2>&1").size()) GTEST_SKIP() << "Pillow is missing";
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["Month","North","South","West"],["Jan",12,9,4],["Feb",14,7,6],["Mar",16,11,8]]})");
  const char* kinds[] = {"column", "line", "pie"};
  std::string files;
  for (const char* kind : kinds) {
    const Json chart =
        ok(s, "insert.chart",
           Json{{"range", "A1:D4"}, {"type", kind}, {"at", "A6"}, {"width", 360}, {"height", 240}}
               .dump());
    ok(s, "file.saveAs", Json{{"path", at(std::string(kind) + ".xlsx")}}.dump());
    ok(s, "chart.delete", chart.dump());
    files += " " + at(std::string(kind) + ".xlsx");
  }
  soffice("--convert-to png" + files);
  std::ofstream(dir / "count.py") << R"(import sys
from PIL import Image
px = list(Image.open(sys.argv[1]).convert("RGB").getdata())
print(sum(1 for r, g, b in px if max(r, g, b) - min(r, g, b) > 60))
)";
  for (const char* kind : kinds) {
    const std::string png = at(std::string(kind) + ".png");
    ASSERT_TRUE(std::filesystem::exists(png)) << kind;
    const std::string n = run("/usr/bin/python3 " + at("count.py") + " " + png + " 2>&1");
    EXPECT_GT(std::atoi(n.c_str()), 200) << kind << ": " << n;
  }
}

// A chart inserted over dates under a heading: openpyxl reads one series with the dates as its
// categories, a number reference cached in the dates' own format.
TEST_F(InsertPeers, OpenpyxlReadsTheDatesOfAnInsertedChartAsDates) {
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["Date","Sales"],["2026-01-05",5],["2026-01-12",7],["2026-01-19",6]]})");
  ok(s, "insert.chart", R"({"range":"A1:B4","type":"line"})");
  const std::string got = saved_for_openpyxl(
      "dates.xlsx",
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
      "for s in ws._charts[0].series:\n"
      "  r=s.cat.numRef\n"
      "  print('series', s.tx.strRef.f, s.val.numRef.f)\n"
      "  print('dates', r.f, r.numCache.formatCode, [p.v for p in r.numCache.pt])\n");
  EXPECT_EQ(got,
            "series Sheet1!$B$1 Sheet1!$B$2:$B$4\n"
            "dates Sheet1!$A$2:$A$4 yyyy-mm-dd [46027.0, 46034.0, 46041.0]\n");
}

// The table's filter as openpyxl reads it: the sheet's own filter, the table's filter range,
// each filter column with its criterion, and the hidden rows.
constexpr const char* kTableFilterDump =
    "import openpyxl,sys\n"
    "wb=openpyxl.load_workbook(sys.argv[1]); ws=wb.worksheets[0]\n"
    "print('sheet', ws.auto_filter.ref)\n"
    "t=list(ws.tables.values())[0]\n"
    "print('table', t.ref, t.autoFilter.ref if t.autoFilter else None)\n"
    "for fc in (t.autoFilter.filterColumn if t.autoFilter else []):\n"
    "  v=sorted(fc.filters.filter) if fc.filters else None\n"
    "  c=[(x.operator, x.val) for x in fc.customFilters.customFilter] if fc.customFilters else "
    "None\n"
    "  print('column', fc.colId, v, c)\n"
    "print('hidden', [r for r in range(1, 8) if ws.row_dimensions[r].hidden])\n";

TEST_F(InsertPeers, ATableFilterIsSavedInTheTableWithItsCriteria) {
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["Fruit","Qty"],["apple",1],["pear",2],["apple",3],["fig",4]]})");
  ok(s, "selection.set", R"({"range":"A1:B5"})");
  ok(s, "insert.table");
  ok(s, "table.totalRow");
  ok(s, "selection.set", R"({"cell":"A1"})");
  ok(s, "data.filterBy", R"({"column":"A","values":["apple"]})");
  ok(s, "data.filterBy", R"({"column":"B","custom":{"op":">","value":"1"}})");
  ok(s, "file.save", Json{{"path", at("filtered.xlsx")}}.dump());

  // No sheet filter over the table; the table names its criteria on its own columns.
  const std::string got = python(kTableFilterDump, at("filtered.xlsx"));
  EXPECT_EQ(got,
            "sheet None\n"
            "table A1:B6 A1:B5\n"
            "column 0 ['apple'] None\n"
            "column 1 None [('greaterThan', '1')]\n"
            "hidden [2, 3, 5]\n");

  // Reopened here, the same rows are hidden by the same criteria of the table.
  ok(s, "file.open", Json{{"path", at("filtered.xlsx")}}.dump());
  const auto& sh = *doc().workbook->sheet(0);
  EXPECT_FALSE(sh.autofilter.has_value());
  ASSERT_EQ(sh.tables.size(), 1u);
  ASSERT_EQ(sh.tables[0].filter.size(), 2u);
  EXPECT_EQ(sh.tables[0].filter[0].first, 0u);
  EXPECT_EQ(sh.tables[0].filter[1].first, 1u);
  for (std::uint32_t row : {1u, 2u, 4u}) EXPECT_TRUE(sh.is_row_filtered(row)) << row;
  EXPECT_FALSE(sh.is_row_filtered(3));

  // LibreOffice writes hidden rows to a CSV too, but keeps them hidden: the totals row's
  // SUBTOTAL(109) it computes adds only the one row that shows.
  soffice("--convert-to csv " + at("filtered.xlsx"));
  EXPECT_EQ(slurp("filtered.csv"), "Fruit,Qty\napple,1\npear,2\napple,3\nfig,4\nTotal,3\n");
}

// A table whose data rows are all deleted is saved with one empty data row: openpyxl reads
// the table and its filter over the header and that row, and LibreOffice opens it as a database
// range of the same cells; the list under it is not taken in.
TEST_F(InsertPeers, ATableWithItsDataRowsDeletedIsSavedWithOneEmptyRow) {
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["Fruit","Qty"],["apple",1],["pear",2],["fig",3],[null,null],)"
     R"(["under",9]]})");
  ok(s, "insert.table", R"({"range":"A1:B4"})");
  ok(s, "home.deleteRows", R"({"rows":"2:4"})");
  ok(s, "file.save", Json{{"path", at("emptied.xlsx")}}.dump());
  EXPECT_EQ(python(kTableFilterDump, at("emptied.xlsx")),
            "sheet None\ntable A1:B2 A1:B2\nhidden []\n");
  EXPECT_EQ(python("import openpyxl,sys\n"
                   "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                   "print([[c.value for c in r] for r in ws.iter_rows(min_row=1, max_row=4)])\n",
                   at("emptied.xlsx")),
            "[['Fruit', 'Qty'], [None, None], ['under', 9], [None, None]]\n");
  soffice("--convert-to ods " + at("emptied.xlsx"));
  EXPECT_EQ(python("import re,sys,zipfile\n"
                   "x=zipfile.ZipFile(sys.argv[1]).read('content.xml').decode()\n"
                   "print(re.findall(r'<table:database-range [^>]*?"
                   "table:target-range-address=\"([^\"]*)\"', x))\n",
                   at("emptied.ods")),
            "['Sheet1.A1:Sheet1.B2']\n");
}

TEST_F(InsertPeers, AnOpenpyxlTableFilterIsKeptThroughASave) {
  // openpyxl writes a table's filter range only, so its criteria go into the table part after.
  const std::string made = python(
      "import openpyxl,sys,zipfile\n"
      "from openpyxl.worksheet.table import Table\n"
      "wb=openpyxl.Workbook(); ws=wb.active\n"
      "for r in [['Fruit','Qty'],['apple',1],['pear',2],['apple',3],['fig',4]]: ws.append(r)\n"
      "ws.add_table(Table(displayName='Fruits', ref='A1:B5'))\n"
      "for r in (3, 5): ws.row_dimensions[r].hidden=True\n"
      "wb.save(sys.argv[1]+'.tmp')\n"
      "crit=('<autoFilter ref=\"A1:B5\"><filterColumn colId=\"0\"><filters><filter "
      "val=\"apple\"/>'\n"
      "  '<filter val=\"fig\"/></filters></filterColumn><filterColumn "
      "colId=\"1\"><customFilters>'\n"
      "  '<customFilter operator=\"lessThan\" "
      "val=\"4\"/></customFilters></filterColumn></autoFilter>')\n"
      "with zipfile.ZipFile(sys.argv[1]+'.tmp') as src, zipfile.ZipFile(sys.argv[1],'w') as out:\n"
      "  for i in src.infolist():\n"
      "    b=src.read(i.filename)\n"
      "    if i.filename=='xl/tables/table1.xml': b=b.replace(b'<autoFilter ref=\"A1:B5\"/>', "
      "crit.encode())\n"
      "    out.writestr(i, b)\n"
      "print('made')\n",
      at("theirs.xlsx"));
  ASSERT_EQ(made, "made\n");
  ok(s, "file.open", Json{{"path", at("theirs.xlsx")}}.dump());
  ok(s, "file.save", Json{{"path", at("again.xlsx")}}.dump());
  const std::string expected =
      "sheet None\n"
      "table A1:B5 A1:B5\n"
      "column 0 ['apple', 'fig'] None\n"
      "column 1 None [('lessThan', '4')]\n"
      "hidden [3, 5]\n";
  EXPECT_EQ(python(kTableFilterDump, at("theirs.xlsx")), expected);
  EXPECT_EQ(python(kTableFilterDump, at("again.xlsx")), expected);
  // The drop-down's Clear, with the active cell in the table, shows the rows again.
  ok(s, "selection.set", R"({"cell":"A2"})");
  ok(s, "data.clearFilter");
  ok(s, "file.save", Json{{"path", at("cleared.xlsx")}}.dump());
  EXPECT_EQ(python(kTableFilterDump, at("cleared.xlsx")),
            "sheet None\ntable A1:B5 A1:B5\nhidden []\n");
}

TEST_F(InsertPeers, ACsvImportedHereAndByLibreOfficeGivesEqualValues) {
  const std::string text =
      "name,qty,price,when,ok\n"
      "apple,3,1.25,2024-03-01,TRUE\n"
      "\"pear, green\",10,0.5,2024-12-31,FALSE\n"
      "plum,,7,,\n";
  std::ofstream(dir / "in.csv") << text;
  ok(s, "data.fromTextCsv", Json{{"path", at("in.csv")}}.dump());
  ok(s, "file.save", Json{{"path", at("ours.xlsx")}}.dump());
  soffice(
      "--infilter=\"Text - txt - csv (StarCalc):44,34,76,1,,0,false,false,true\" --convert-to "
      "xlsx " +
      at("in.csv"));
  const std::string dump_cells =
      "import openpyxl,sys,datetime\n"
      "wb=openpyxl.load_workbook(sys.argv[1])\n"
      "ws=wb[sys.argv[2]]\n"
      "for row in ws.iter_rows(min_row=1,max_row=4,max_col=5):\n"
      "  for c in row:\n"
      "    v=c.value\n"
      "    if isinstance(v,datetime.datetime): v=v.date()\n"
      "    if isinstance(v,float) and v.is_integer(): v=int(v)\n"
      "    print(c.coordinate, type(v).__name__, v)\n";
  std::string mine = python(dump_cells, at("ours.xlsx") + " in");
  std::string theirs = python(dump_cells, at("in.xlsx") + " in");
  // TRUE and FALSE are logical values here, as they are in a spreadsheet typed by hand;
  // LibreOffice's text import keeps them as words. Every other cell must agree exactly.
  const auto drop_logical = [](std::string& lines, const char* a, const char* b) {
    for (const char* l : {a, b}) {
      const auto at = lines.find(l);
      ASSERT_NE(at, std::string::npos) << lines;
      lines.erase(at, std::string_view(l).size());
    }
  };
  drop_logical(mine, "E2 bool True\n", "E3 bool False\n");
  drop_logical(theirs, "E2 str TRUE\n", "E3 str FALSE\n");
  EXPECT_FALSE(mine.empty());
  EXPECT_EQ(mine, theirs);
}

TEST_F(InsertPeers, TheSampleWorkbooksSaveAndOpenInBothPeers) {
  for (const char* name : {"budget", "sales", "grades"}) {
    SCOPED_TRACE(name);
    cellwright_engine::Session fresh;
    ok(fresh, "file.new", Json{{"sample", name}}.dump());
    const std::string file = at(std::string(name) + ".xlsx");
    ok(fresh, "file.save", Json{{"path", file}}.dump());
    const std::string sheets = python(
        "import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\nprint(len(wb.worksheets))\n",
        file);
    // openpyxl warns before its answer that it drops the sales sheet's sparklines.
    const std::string answer = sheets.substr(0, sheets.find_last_not_of('\n') + 1);
    const std::string count = answer.substr(answer.rfind('\n') + 1);  // its last line
    EXPECT_EQ(count, std::to_string(fresh.active_doc()->workbook->sheets.size())) << sheets;
    soffice("--convert-to csv " + file);
    EXPECT_TRUE(std::filesystem::exists(at(std::string(name) + ".csv")));
  }
}

}  // namespace insert_peers_test
