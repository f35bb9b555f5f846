// The file commands against outside programs, both ways: LibreOffice and openpyxl read what we
// save and export; what LibreOffice, python3-odf and msoffcrypto-tool write opens through
// file.open with the same values.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "../../xlsx/tests/cfb_fixture.h"
#include "engine_fixture.h"

namespace file_peers_test {

using namespace cellwright_engine;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

using engine_fixture::run;

bool have_peers() {
  return std::filesystem::exists("/usr/bin/soffice") &&
         run("/usr/bin/python3 -c 'import openpyxl, odf, msoffcrypto' 2>&1").empty();
}

struct FilePeers : Book {
  std::filesystem::path dir;
  void SetUp() override {
    Book::SetUp();
    if (!have_peers()) GTEST_SKIP() << "LibreOffice, openpyxl, odfpy or msoffcrypto is missing";
    char tmpl[] = "/tmp/cw_fpeers_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string soffice(const std::string& args) {
    return run("/usr/bin/soffice -env:UserInstallation=file://" + (dir / "profile").string() +
               " --headless " + args + " --outdir " + dir.string() + " 2>&1");
  }
  // LibreOffice's values of the first sheet of NAME.xlsx, written to NAME.csv afresh.
  void lo_csv(const std::string& name) {
    std::filesystem::remove(at(name + ".csv"));
    soffice("--convert-to csv " + at(name + ".xlsx"));
  }
  std::string python(const std::string& script, const std::string& args) {
    write("script.py", script);
    return run("/usr/bin/python3 " + at("script.py") + " " + args + " 2>&1");
  }
  // A flat ODF book with Region and Sales rows on Data and a DataPilot "Pilot1" on Report that
  // sums Sales by Region; `members` is what the Region field holds (its shown and hidden items).
  void write_pilot(const std::string& name,
                   const std::vector<std::pair<std::string, std::string>>& rows,
                   const std::string& members) {
    auto cell = [](const char* type, const std::string& v) {
      return std::string("<table:table-cell office:value-type=\"") + type + "\"" +
             (std::string(type) == "float" ? " office:value=\"" + v + "\"" : "") + "><text:p>" +
             v + "</text:p></table:table-cell>";
    };
    std::string data = "<table:table-row>" + cell("string", "Region") + cell("string", "Sales") +
                       "</table:table-row>";
    for (const auto& [region, sales] : rows)
      data += "<table:table-row>" + cell("string", region) + cell("float", sales) +
              "</table:table-row>";
    const std::string last = std::to_string(rows.size() + 1);
    write(name,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
          "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
          "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body>"
          "<office:spreadsheet><table:table table:name=\"Data\">" +
              data +
              "</table:table><table:table table:name=\"Report\"><table:table-row>"
              "<table:table-cell/></table:table-row></table:table><table:data-pilot-tables>"
              "<table:data-pilot-table table:name=\"Pilot1\" "
              "table:target-range-address=\"Report.A1:Report.B5\">"
              "<table:source-cell-range table:cell-range-address=\"Data.A1:Data.B" +
              last +
              "\"/><table:data-pilot-field table:source-field-name=\"Region\" "
              "table:orientation=\"row\">" +
              members +
              "</table:data-pilot-field><table:data-pilot-field "
              "table:source-field-name=\"Sales\" table:orientation=\"data\" "
              "table:function=\"sum\"/></table:data-pilot-table></table:data-pilot-tables>"
              "</office:spreadsheet></office:body></office:document>");
  }
  // Every value of the first sheet as "A1=repr" lines, as openpyxl reads them.
  std::string cells(const std::string& xlsx) {
    return python(
        "import openpyxl,sys\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "for row in ws.iter_rows():\n"
        "  for c in row:\n"
        "    if c.value is not None: print(c.coordinate+'='+repr(c.value))\n",
        at(xlsx));
  }
  void fill() {
    set("A1", "Region");
    set("B1", "Total");
    set("A2", "North");
    set("B2", "12.5");
    set("A3", "a<b & \"c\"");
    set("B3", "=B2*2");
  }
  // The active document's first sheet as the same lines.
  std::string ours() {
    std::string out;
    const auto& sh = *doc().workbook->sheet(0);
    for (std::uint32_t r = 0; r < 3; ++r) {
      for (std::uint32_t c = 0; c < 2; ++c) {
        const auto v = sh.value(r, c);
        const std::string at = cellwright_core::addr::CellRef(r, c).a1();
        if (v.is_number()) {
          std::ostringstream n;
          n << v.as_number();
          out += at + "=" + n.str() + "\n";
        } else if (v.is_text()) {
          out += at + "='" + std::string(v.as_text()) + "'\n";
        }
      }
    }
    return out;
  }
};

constexpr const char* kExpected =
    "A1='Region'\nB1='Total'\nA2='North'\nB2=12.5\nA3='a<b & \"c\"'\nB3=25\n";

TEST_F(FilePeers, OurXlsxOpensInOpenpyxlAndLibreOffice) {
  fill();
  ok(s, "file.save", Json{{"path", at("ours.xlsx")}}.dump());
  // openpyxl reads the formula text; LibreOffice recalculates and writes values.
  EXPECT_EQ(cells("ours.xlsx"),
            "A1='Region'\nB1='Total'\nA2='North'\nB2=12.5\nA3='a<b & \"c\"'\nB3='=B2*2'\n");
  std::filesystem::create_directory(at("lo"));
  run("cp " + at("ours.xlsx") + " " + at("lo/copy.xlsx"));
  soffice("--convert-to ods " + at("lo/copy.xlsx"));
  ok(s, "file.new");
  auto r = ok(s, "file.open", Json{{"path", at("copy.ods")}}.dump());
  EXPECT_EQ(r["title"], "copy (imported).xlsx");
  EXPECT_EQ(ours(), kExpected);
}

TEST_F(FilePeers, OurCsvAndHtmlOpenInLibreOffice) {
  fill();
  ok(s, "file.exportCsv", Json{{"path", at("e.csv")}}.dump());
  soffice("--infilter=\"Text - txt - csv (StarCalc):44,34,76\" --convert-to xlsx " + at("e.csv"));
  EXPECT_EQ(cells("e.xlsx"), kExpected);
  ok(s, "file.exportHtml", Json{{"path", at("h.html")}}.dump());
  soffice("--infilter=\"calc_HTML_WebQuery\" --convert-to xlsx " + at("h.html"));
  EXPECT_EQ(cells("h.xlsx"), kExpected);
}

TEST_F(FilePeers, TheirFilesOpenThroughFileOpen) {
  // openpyxl writes an xlsx, LibreOffice an xlsx of its own and python3-odf an ods.
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "wb=openpyxl.Workbook(); ws=wb.active; ws.title='P'\n"
                   "ws['A1']='Region'; ws['B1']='Total'; ws['A2']='North'; ws['B2']=12.5\n"
                   "ws['A3']='a<b & \"c\"'; ws['B3']=25\n"
                   "wb.save(sys.argv[1])\n",
                   at("py.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("py.xlsx")}}.dump());
  EXPECT_EQ(ours(), kExpected);

  ASSERT_EQ(python("import sys\n"
                   "from odf.opendocument import OpenDocumentSpreadsheet\n"
                   "from odf.table import Table, TableRow, TableCell\n"
                   "from odf.text import P\n"
                   "doc=OpenDocumentSpreadsheet(); t=Table(name='Odf')\n"
                   "rows=[('Region','Total'),('North',12.5),('a<b & \"c\"',25)]\n"
                   "for a,b in rows:\n"
                   "  tr=TableRow(); t.addElement(tr)\n"
                   "  for v in (a,b):\n"
                   "    if isinstance(v,str):\n"
                   "      c=TableCell(valuetype='string'); c.addElement(P(text=v))\n"
                   "    else:\n"
                   "      c=TableCell(valuetype='float', value=v); c.addElement(P(text=str(v)))\n"
                   "    tr.addElement(c)\n"
                   "doc.spreadsheet.addElement(t); doc.save(sys.argv[1])\n",
                   at("odf.ods")),
            "");
  auto r = ok(s, "file.open", Json{{"path", at("odf.ods")}}.dump());
  EXPECT_EQ(r["sheets"], Json::array({"Odf"}));
  EXPECT_EQ(ours(), kExpected);

  soffice("--convert-to xlsx:\"Calc MS Excel 2007 XML\" " + at("odf.ods"));
  ok(s, "file.open", Json{{"path", at("odf.xlsx")}}.dump());
  EXPECT_EQ(ours(), kExpected);
}

TEST_F(FilePeers, AnAgileEncryptedWorkbookOpensWithItsPassword) {
  fill();
  ok(s, "file.save", Json{{"path", at("plain.xlsx")}}.dump());
  // The installed msoffcrypto-tool decrypts but cannot encrypt: the package is encrypted by
  // the test encryptor, and the tool, an independent reader, must decrypt it to our bytes.
  std::ifstream in(at("plain.xlsx"), std::ios::binary);
  const cfb_fixture::Bytes plain((std::istreambuf_iterator<char>(in)), {});
  cfb_fixture::AgileOptions agile;
  agile.spin = 100000;
  const auto locked = cfb_fixture::agile_encrypt(plain, "Pa ss1", agile);
  write("locked.xlsx", std::string(locked.begin(), locked.end()));
  ASSERT_EQ(
      run("msoffcrypto-tool -p 'Pa ss1' " + at("locked.xlsx") + " " + at("back.xlsx") + " 2>&1"),
      "");
  std::ifstream back(at("back.xlsx"), std::ios::binary);
  EXPECT_EQ(cfb_fixture::Bytes((std::istreambuf_iterator<char>(back)), {}), plain);
  ok(s, "file.new");
  EXPECT_EQ(fails(s, "file.open", Json{{"path", at("locked.xlsx")}}.dump()),
            "'" + at("locked.xlsx") + "' is password-protected. Enter its password to open it.");
  EXPECT_EQ(fails(s, "file.open", Json{{"path", at("locked.xlsx")}, {"password", "pass1"}}.dump()),
            "The password is incorrect. Check that Caps Lock is off and try again.");
  const std::size_t alerts = s.ui_requests.size();
  auto r = ok(s, "file.open", Json{{"path", at("locked.xlsx")}, {"password", "Pa ss1"}}.dump());
  ASSERT_FALSE(r["warnings"].empty());
  EXPECT_EQ(r["warnings"][0],
            "This workbook was password-protected. Cellwright saves it without the password.");
  EXPECT_EQ(s.ui_requests.size(), alerts);  // the notice alone raises no alert
  EXPECT_FALSE(doc().path);
  EXPECT_EQ(ours(), kExpected);
  // The password never reaches the journal.
  for (const auto& j : s.journal) EXPECT_EQ(j.params.find("Pa ss1"), std::string::npos);
}

TEST_F(FilePeers, AWrappedCellInAHiddenColumnSizesItsRowAtTheColumnsOwnWidth) {
  // openpyxl writes no row heights, so opening measures them. Row 1 has a wrapped text in a
  // hidden column, row 2 the same text in a shown column of the same width: LibreOffice's
  // optimal height makes the two rows alike, and so must opening and the saved file.
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "from openpyxl.styles import Alignment\n"
                   "wb=openpyxl.Workbook(); ws=wb.active\n"
                   "t='a long wrapped text that needs some lines in a narrow column'\n"
                   "ws['A1']='helper hidden'; ws['B1']=t; ws['A2']='shown'; ws['C2']=t\n"
                   "for c in ('B1','C2'): ws[c].alignment=Alignment(wrap_text=True)\n"
                   "for k in 'BC': ws.column_dimensions[k].width=12\n"
                   "ws.column_dimensions['B'].hidden=True\n"
                   "wb.save(sys.argv[1])\n",
                   at("helper.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("helper.xlsx")}}.dump());
  const auto& sheet = *doc().workbook->sheet(0);
  EXPECT_GT(sheet.row_height(1), sheet.default_row_height);
  EXPECT_LT(sheet.row_height(1), 200.0f);
  EXPECT_EQ(sheet.row_height(0), sheet.row_height(1));
  ok(s, "file.save", Json{{"path", at("saved.xlsx")}}.dump());
  EXPECT_EQ(python("import openpyxl,sys\n"
                   "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                   "h=[ws.row_dimensions[r].height for r in (1,2)]\n"
                   "print(h[0]==h[1] and h[1] is not None and h[1]<150, ws.column_dimensions['B'].hidden)\n",
                   at("saved.xlsx")),
            "True True\n");
}

TEST_F(FilePeers, SheetsThatAProtectedSheetNamesCanBeRenamedAndDeleted) {
  // A protected summary that openpyxl wrote refers to a data sheet and a list sheet. Sheet
  // protection guards the summary's cells from the user, not from following a renamed or
  // deleted sheet: renaming Data and deleting Lists go through, and the saved summary, still
  // protected, names the new sheet and has lost the deleted one, as openpyxl reads it.
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "wb=openpyxl.Workbook(); d=wb.active; d.title='Data'; d['A1']=21\n"
                   "l=wb.create_sheet('Lists'); l['A1']=4\n"
                   "s=wb.create_sheet('Summary'); s['A1']='=Data!A1*2'; s['A2']='=Lists!A1+1'\n"
                   "s.protection.sheet=True\n"
                   "wb.save(sys.argv[1])\n",
                   at("protected.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("protected.xlsx")}}.dump());
  ok(s, "sheet.rename", Json{{"sheet", "Data"}, {"name", "Sales Data"}}.dump());
  ok(s, "home.deleteSheet", Json{{"sheet", "Lists"}}.dump());
  const auto& summary = *doc().workbook->sheet(1);
  EXPECT_EQ(summary.value(0, 0).as_number(), 42.0);
  EXPECT_TRUE(summary.value(1, 0).is_error());
  // The summary's own cells stay guarded.
  EXPECT_EQ(fails(s, "cell.set", Json{{"sheet", "Summary"}, {"cell", "A1"}, {"input", "1"}}.dump()),
            "The cell or chart you're trying to change is on a protected sheet.");
  ok(s, "file.save", Json{{"path", at("renamed.xlsx")}}.dump());
  EXPECT_EQ(python("import openpyxl,sys\n"
                   "wb=openpyxl.load_workbook(sys.argv[1]); s=wb['Summary']\n"
                   "print(wb.sheetnames, s['A1'].value, s['A2'].value, s.protection.sheet)\n",
                   at("renamed.xlsx")),
            "['Sales Data', 'Summary'] ='Sales Data'!A1*2 =#REF!+1 True\n");
}

TEST_F(FilePeers, ACopiedSheetsChartShowsTheCopysData) {
  // openpyxl writes a sheet with a chart of its own cells and one of another sheet's. In the
  // copy of the sheet the first chart shows the copy's cells, the second still the other
  // sheet's, and the original's chart is untouched, as openpyxl reads the saved file.
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "from openpyxl.chart import BarChart, Reference\n"
                   "wb=openpyxl.Workbook(); s=wb.active; s.title='Plan'\n"
                   "o=wb.create_sheet('Other'); o.append([1]); o.append([2])\n"
                   "for r in (['Region','Units'],['North',3],['South',5]): s.append(r)\n"
                   "c=BarChart(); c.add_data(Reference(s,min_col=2,min_row=1,max_row=3),titles_from_data=True)\n"
                   "c.set_categories(Reference(s,min_col=1,min_row=2,max_row=3)); s.add_chart(c,'D2')\n"
                   "d=BarChart(); d.add_data(Reference(o,min_col=1,min_row=1,max_row=2)); s.add_chart(d,'D20')\n"
                   "wb.save(sys.argv[1])\n",
                   at("plan.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("plan.xlsx")}}.dump());
  ok(s, "sheet.move", Json{{"sheet", "Plan"}, {"copy", true}, {"to", 2}}.dump());
  ok(s, "file.save", Json{{"path", at("copied.xlsx")}}.dump());
  EXPECT_EQ(python("import openpyxl,sys\n"
                   "wb=openpyxl.load_workbook(sys.argv[1])\n"
                   "for ws in wb.worksheets:\n"
                   "  for c in ws._charts:\n"
                   "    for x in c.series:\n"
                   "      cat=x.cat.numRef or x.cat.strRef if x.cat else None\n"
                   "      print(ws.title, x.val.numRef.f, cat.f if cat else None)\n",
                   at("copied.xlsx")),
            "Plan Plan!$B$2:$B$3 Plan!$A$2:$A$3\n"
            "Plan Other!$A$1:$A$2 None\n"
            "Plan (2) 'Plan (2)'!$B$2:$B$3 'Plan (2)'!$A$2:$A$3\n"
            "Plan (2) Other!$A$1:$A$2 None\n");
}

TEST_F(FilePeers, AChartWhoseDataSheetIsDeletedIsSavedWithTheValuesItDrew) {
  // openpyxl writes a chart on Report over Data's cells and over the workbook's Sales (Data's
  // costs), beside Report's own Sales. Deleted Data, the saved chart holds the points it drew,
  // with its categories and names, which openpyxl reads, and LibreOffice reads them alike when
  // it saves the file again; nothing names the gone sheet, which LibreOffice would drop.
  ASSERT_EQ(python("import sys\n"
                   "from openpyxl import Workbook\n"
                   "from openpyxl.chart import BarChart, Reference, Series\n"
                   "from openpyxl.workbook.defined_name import DefinedName\n"
                   "wb=Workbook(); rep=wb.active; rep.title='Report'; ws=wb.create_sheet('Data')\n"
                   "for r in (['Month','Sales','Costs'],['Jan',4,3],['Feb',6,2],['Mar',5,4]): ws.append(r)\n"
                   "for r,v in enumerate((40,60,50),1): rep.cell(r,8,v)\n"
                   "wb.defined_names.append(DefinedName('Sales',localSheetId=0,attr_text='Report!$H$1:$H$3'))\n"
                   "wb.defined_names.append(DefinedName('Sales',attr_text='Data!$C$2:$C$4'))\n"
                   "c=BarChart(); c.add_data(Reference(ws,min_col=2,min_row=1,max_row=4),titles_from_data=True)\n"
                   "s=Series(Reference(ws,min_col=3,min_row=2,max_row=4),title='Book'); s.val.numRef.f='[0]!Sales'\n"
                   "c.series.append(s); c.set_categories(Reference(ws,min_col=1,min_row=2,max_row=4))\n"
                   "rep.add_chart(c,'A1'); wb.save(sys.argv[1])\n",
                   at("book.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("book.xlsx")}}.dump());
  ok(s, "home.deleteSheet", R"({"sheet":"Data"})");
  ok(s, "file.save", Json{{"path", at("kept.xlsx")}}.dump());
  const std::string points =
      "import openpyxl,sys\n"
      "def pts(d):\n"
      "  if d is None: return None\n"
      "  for k in ('numRef','strRef','numLit','strLit'):\n"
      "    x=getattr(d,k,None)\n"
      "    if x is None: continue\n"
      "    c=getattr(x,'numCache',None) or getattr(x,'strCache',None) or x\n"
      "    f=getattr(x,'f',None)\n"
      "    v=[format(p.v,'g') if isinstance(p.v,float) else str(p.v) for p in c.pt]\n"
      "    return ('Data' in f if f else False, v)\n"
      "for x in openpyxl.load_workbook(sys.argv[1])['Report']._charts[0].series:\n"
      "  name=x.tx.v if x.tx.v else [p.v for p in x.tx.strRef.strCache.pt]\n"
      "  print(name, pts(x.cat), pts(x.val))\n";
  const std::string want =
      "Sales (False, ['Jan', 'Feb', 'Mar']) (False, ['4', '6', '5'])\n"
      "Book (False, ['Jan', 'Feb', 'Mar']) (False, ['3', '2', '4'])\n";
  EXPECT_EQ(python(points, at("kept.xlsx")), want);
  std::filesystem::create_directories(dir / "lo");
  run("/usr/bin/soffice -env:UserInstallation=file://" + (dir / "profile").string() +
      " --headless --convert-to xlsx --outdir " + (dir / "lo").string() + " " + at("kept.xlsx") +
      " 2>&1");
  // LibreOffice writes the names as cached texts where this program writes them as text.
  EXPECT_EQ(python(points, (dir / "lo" / "kept.xlsx").string()),
            "['Sales'] (False, ['Jan', 'Feb', 'Mar']) (False, ['4', '6', '5'])\n"
            "['Book'] (False, ['Jan', 'Feb', 'Mar']) (False, ['3', '2', '4'])\n");
}

TEST_F(FilePeers, APivotTableMovedByInsertedRowsIsDrawnWhereItsCellsWent) {
  // LibreOffice draws a saved PivotTable afresh at the place its definition names. Two rows
  // inserted above a report at H10 move its cells to H12; drawn at H10, it would leave the
  // moved cells' last rows standing under it. LibreOffice writes its own captions over ours.
  const char* rows[][3] = {
      {"Region", "Sales", ""}, {"East", "10", ""}, {"West", "20", ""}, {"East", "30", ""}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c)
      set(std::string(1, static_cast<char>('A' + c)) + std::to_string(r + 1), rows[r][c]);
  ok(s, "insert.pivotTable",
     R"({"source":"A1:B4","destination":"Sheet1!H10","rows":["Region"],"values":["Sales"]})");
  ok(s, "home.insertRows", R"({"rows":"1:2"})");
  ok(s, "file.save", Json{{"path", at("moved.xlsx")}}.dump());
  soffice("--convert-to csv " + at("moved.xlsx"));
  std::ifstream in(at("moved.csv"));
  std::vector<std::string> column_h;
  for (std::string line; std::getline(in, line);) {
    std::stringstream fields(line);
    std::vector<std::string> cells;
    for (std::string field; std::getline(fields, field, ',');) cells.push_back(field);
    column_h.push_back(cells.size() > 7 ? cells[7] : "");
  }
  column_h.resize(std::max<std::size_t>(column_h.size(), 17));
  EXPECT_EQ(std::vector<std::string>(column_h.begin() + 9, column_h.begin() + 17),
            (std::vector<std::string>{"", "", "Region", "East", "West", "Total Result", "", ""}));
}

TEST_F(FilePeers, ARefreshedPivotTableKeptAsReadHasExcelRefreshItsCacheOnOpen) {
  // A PivotTable that LibreOffice saved is written back from the parts it was read with while
  // its record is unchanged, records included. Refreshed here after a source cell changed, the
  // report shows the new sum in the same cells; the kept records still hold the old value, so
  // the saved cache must ask for a refresh on open, or Excel's report and field lists go back
  // to the values the file was read with. Saved without a refresh, it stays as read.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"East", "10"}, {"West", "20"}, {"East", "30"}};
  write_pilot("pilot.fods", rows, "");
  soffice("--convert-to xlsx " + at("pilot.fods"));
  ok(s, "file.open", Json{{"path", at("pilot.xlsx")}}.dump());
  const std::string read_range = ok(s, "pivot.list")[0]["range"].get<std::string>();
  const std::string tables =
      "import openpyxl,sys\n"
      "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
      "  for p in ws._pivots:\n"
      "    print(p.name, p.location.ref, p.useAutoFormatting, p.cache.refreshOnLoad,\n"
      "          [r.name for r in p.dataFields])\n";
  ok(s, "file.saveAs", Json{{"path", at("as_read.xlsx")}}.dump());
  const std::string as_read = python(tables, at("as_read.xlsx"));
  EXPECT_EQ(as_read, python(tables, at("pilot.xlsx")));
  EXPECT_NE(as_read.find("Pilot1"), std::string::npos) << as_read;
  EXPECT_EQ(as_read.find("True ['"), std::string::npos) << as_read;

  ok(s, "sheet.activate", R"({"sheet":"Data"})");
  set("B2", "15");
  ok(s, "pivot.refresh", R"({"pivot":"Pilot1","replace":true})");
  const Json listed = ok(s, "pivot.list");
  ASSERT_EQ(listed[0]["range"].get<std::string>(), read_range) << "the report moved or grew";
  ok(s, "file.saveAs", Json{{"path", at("refreshed.xlsx")}}.dump());
  const std::string refreshed = python(tables, at("refreshed.xlsx"));
  // The same kept table (LibreOffice's own formatting flag and caption), on a cache that
  // Excel refreshes on open.
  EXPECT_EQ(refreshed, std::regex_replace(as_read, std::regex("(False|None) \\["), "True ["))
      << refreshed;
  // The report cells show the sum the refreshed cache gives.
  EXPECT_NE(python("import openpyxl,sys\n"
                   "ws=openpyxl.load_workbook(sys.argv[1])['Report']\n"
                   "print([c for r in ws.iter_rows(values_only=True) for c in r])\n",
                   at("refreshed.xlsx"))
                .find("45"),
            std::string::npos);
}

TEST_F(FilePeers, ARefreshShowsAnItemNewToTheSourceOfAFieldWithHiddenItems) {
  // LibreOffice saves a DataPilot whose Region hides West as items with West marked hidden.
  // After the source's South became North, a refresh shows East and North and still hides
  // West; the save marks only West hidden, and South, gone from the source, is no item.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"East", "10"}, {"West", "20"}, {"East", "30"}, {"South", "40"}};
  write_pilot("hidden.fods", rows,
              "<table:data-pilot-level><table:data-pilot-members>"
              "<table:data-pilot-member table:name=\"East\" table:display=\"true\"/>"
              "<table:data-pilot-member table:name=\"South\" table:display=\"true\"/>"
              "<table:data-pilot-member table:name=\"West\" table:display=\"false\"/>"
              "</table:data-pilot-members></table:data-pilot-level>");
  soffice("--convert-to xlsx " + at("hidden.fods"));
  // Each item of the Region field: its cache label and whether it is hidden.
  const std::string items =
      "import openpyxl,sys\n"
      "ws=openpyxl.load_workbook(sys.argv[1])['Report']\n"
      "p=ws._pivots[0]\n"
      "labels=[i.v for i in p.cache.cacheFields[0].sharedItems._fields]\n"
      "print(sorted((labels[i.x], bool(i.h)) for i in p.pivotFields[0].items if i.x is not "
      "None))\n";
  ASSERT_EQ(python(items, at("hidden.xlsx")),
            "[('East', False), ('South', False), ('West', True)]\n");
  ok(s, "file.open", Json{{"path", at("hidden.xlsx")}}.dump());
  ok(s, "sheet.activate", R"({"sheet":"Data"})");
  set("A5", "North");
  ok(s, "pivot.refresh", R"({"pivot":"Pilot1","replace":true})");
  std::vector<std::string> shown;
  sheet(1).cells.for_each([&](auto at, const auto& cell) {
    if (at.col == 0 && cell.value.is_text()) shown.emplace_back(cell.value.as_text());
  });
  EXPECT_NE(std::find(shown.begin(), shown.end(), "North"), shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "West"), shown.end());
  ok(s, "file.saveAs", Json{{"path", at("refreshed.xlsx")}}.dump());
  EXPECT_EQ(python(items, at("refreshed.xlsx")),
            "[('East', False), ('North', False), ('West', True)]\n");
}

TEST_F(FilePeers, AnImplicitIntersectionMadeHereIsSavedAsThePlainFormula) {
  // A formula of an openpyxl book that intersects implicitly shows "@" here; kept through the
  // JSON workbook, or typed with "@", it is saved as the plain formula Excel writes, not as
  // _xlfn.SINGLE in a dynamic array (which LibreOffice computes as #NAME?). A formula that
  // spills stays a dynamic array.
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "wb=openpyxl.Workbook(); ws=wb.active; ws.title='S'\n"
                   "for r in (['East',3],['West',5]): ws.append(r)\n"
                   "ws['C5']='=INDEX(A1:A2,MATCH(MAX(B1:B2),B1:B2,0))'\n"
                   "wb.save(sys.argv[1])\n",
                   at("legacy.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("legacy.xlsx")}}.dump());
  ok(s, "file.saveAs", Json{{"path", at("legacy.json")}}.dump());
  // A copy, so that the JSON is read afresh rather than the open document shown again.
  run("cp " + at("legacy.json") + " " + at("again.json"));
  ok(s, "file.open", Json{{"path", at("again.json")}}.dump());
  set("D1", "=@B1:B2");
  set("E1", "=SORT(A1:A2)");
  ok(s, "file.saveAs", Json{{"path", at("back.xlsx")}}.dump());
  EXPECT_EQ(python("import openpyxl,sys,zipfile,re\n"
                   "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                   "print(ws['C5'].value, ws['D1'].value, ws['E1'].value)\n"
                   "x=zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
                   "print(re.findall(r'<c r=\"([A-Z]+[0-9]+)\"[^>]*cm=', x))\n",
                   at("back.xlsx")),
            "=INDEX(A1:A2,MATCH(MAX(B1:B2),B1:B2,0)) =B1:B2 =_xlfn._xlws.SORT(A1:A2)\n['E1']\n");
  std::filesystem::create_directory(at("lo"));
  run("cp " + at("back.xlsx") + " " + at("lo/back.xlsx"));
  soffice("--convert-to ods " + at("lo/back.xlsx"));
  ok(s, "file.open", Json{{"path", at("back.ods")}}.dump());
  EXPECT_EQ(doc().workbook->sheet(0)->value(4, 2).as_text(), "West");
}


// A table of its header row alone, as openpyxl writes one, is a part Excel repairs on open:
// opened here it takes the free row under it as its one empty data row, and is saved so; a
// row under it that holds a value in its columns is left alone, and the table as read. It was
// saved as read, header row alone.
TEST_F(FilePeers, AHeaderOnlyTableTakesTheFreeRowUnderItAsItsDataRow) {
  struct Case {
    const char* what;
    const char* below;  // Python statements filling the sheet under the header
    const char* saved_ref;
  };
  const Case cases[] = {
      {"nothing under it", "", "A1:C2"},
      {"a value beside it", "ws['E2']=5", "A1:C2"},
      {"a styled empty cell under it", "ws['B2'].font=Font(bold=True)", "A1:C2"},
      {"a value under it", "ws['B2']=5", "A1:C1"},
      {"a formula under it", "ws['C2']='=1+1'", "A1:C1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(python(std::string("import openpyxl,sys\n"
                                 "from openpyxl.styles import Font\n"
                                 "from openpyxl.worksheet.table import Table, TableStyleInfo\n"
                                 "wb=openpyxl.Workbook(); ws=wb.active\n"
                                 "ws.append(['Name','Qty','Price'])\n") +
                         c.below +
                         "\nt=Table(displayName='Stock', ref='A1:C1')\n"
                         "t.tableStyleInfo=TableStyleInfo(name='TableStyleMedium9')\n"
                         "ws.add_table(t)\n"
                         "wb.save(sys.argv[1])\n",
                     at("header.xlsx")),
              "");
    ok(s, "file.open", Json{{"path", at("header.xlsx")}}.dump());
    ok(s, "file.save", Json{{"path", at("saved.xlsx")}}.dump());
    EXPECT_EQ(python("import openpyxl,sys\n"
                     "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                     "t=ws.tables['Stock']\n"
                     "print(t.ref, [c.name for c in t.tableColumns], ws['A1'].value)\n",
                     at("saved.xlsx")),
              std::string(c.saved_ref) + " ['Name', 'Qty', 'Price'] Name\n");
  }
}

// A table of its header and total rows alone, no data row between them, is a part Excel
// repairs on open: opened here it gets one empty data row inserted under its header in its
// own columns, as Excel keeps one when every data row is deleted, its total row moving down
// with what stands under it and the formulas naming those cells following them; the total
// sums the empty row to 0, and the file saves so, as LibreOffice reads it too. A cell in the
// sheet's last row of its columns, which the row would push off the sheet, leaves it as read.
// A table of its total row alone, no header, gets its data row above it the same way. The
// table was read and saved with no data row, its total #REF!, and one of its total row alone
// was left out of the saved file.
TEST_F(FilePeers, AHeaderAndTotalTableGetsOneEmptyDataRow) {
  struct Case {
    const char* what;
    const char* extra;  // Python statements adding to the sheet
    const char* table;  // the table's own arguments
    const char* saved;  // the saved table's range, total cell and what E1 reads
  };
  const Case cases[] = {
      {"nothing under it", "", "ref='B2:C3'", "B2:C4 B4 Total C4 0 E1 7"},
      {"a list right under it", "ws['B4']='next'; ws['C4']=5", "ref='B2:C3'",
       "B2:C4 B4 Total C4 0 E1 7 B5 next C5 5"},
      {"a cell in the sheet's last row", "ws['C1048576']=1", "ref='B2:C3'",
       "B2:C3 B3 Total C3 #REF! E1 7"},
      // Its total row alone, no header: the one row was not saved at all.
      {"no header row", "", "ref='B3:C3', headerRowCount=0", "B3:C4 B4 Total C4 0 E1 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(python(std::string("import openpyxl,sys\n"
                                 "from openpyxl.worksheet.table import Table, TableColumn, "
                                 "TableStyleInfo\n"
                                 "wb=openpyxl.Workbook(); ws=wb.active\n"
                                 "ws['B2']='Name'; ws['C2']='Amount'\n"
                                 "ws['B3']='Total'; ws['C3']='=SUBTOTAL(109,Sales[Amount])'\n"
                                 "ws['C6']=7; ws['E1']='=C6'\n") +
                         c.extra +
                         "\nt=Table(displayName='Sales', totalsRowCount=1, " + c.table + ")\n"
                         "t.tableColumns=[TableColumn(id=1, name='Name', totalsRowLabel='Total'),"
                         "TableColumn(id=2, name='Amount', totalsRowFunction='sum')]\n"
                         "t.tableStyleInfo=TableStyleInfo(name='TableStyleMedium2', "
                         "showRowStripes=True)\n"
                         "ws.add_table(t)\n"
                         "wb.save(sys.argv[1])\n",
                     at("bare.xlsx")),
              "");
    ok(s, "file.open", Json{{"path", at("bare.xlsx")}}.dump());
    ok(s, "file.save", Json{{"path", at("saved.xlsx")}}.dump());
    // What LibreOffice computes from the saved file, and where openpyxl finds the table.
    lo_csv("saved");
    EXPECT_EQ(python("import csv,openpyxl,sys\n"
                     "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                     "lo=list(csv.reader(open(sys.argv[2])))\n"
                     "t=ws.tables['Sales']\n"
                     "last=int(t.ref.split(':')[1][1:])\n"
                     "out=[t.ref, 'B%d' % last, ws.cell(last, 2).value, 'C%d' % last,\n"
                     "     lo[last-1][2], 'E1', lo[0][4]]\n"
                     "if ws['B5'].value: out += ['B5', ws['B5'].value, 'C5', ws['C5'].value]\n"
                     "print(*out)\n",
                     at("saved.xlsx") + " " + at("saved.csv")),
              std::string(c.saved) + "\n");
  }
}

// Tables of a file whose names Excel refuses, or that an earlier table already has, open under
// the names they are saved with, and the formulas naming them follow: FY2023 reads as a cell
// and becomes Table1, 1Sales begins with a digit and becomes Table3, the second Dup becomes
// Dup_2 (Dup2 reads as a cell too) and the formula naming Dup still sums the first. Renamed in the saved file alone, the table
// left its formula naming FY2023, which the saved file no longer has.
TEST_F(FilePeers, ReadTablesTakeTheNamesTheyAreSavedUnder) {
  ASSERT_EQ(python("import openpyxl,sys\n"
                   "from openpyxl.worksheet.table import Table\n"
                   "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Main'\n"
                   "for r in [['Item','Amount'],['a',5],['b',7]]: ws.append(r)\n"
                   "ws.add_table(Table(displayName='FY2023', ref='A1:B3'))\n"
                   "ws['E1']='=SUM(FY2023[Amount])'; ws['F1']='=SUM(Dup[Qty])'\n"
                   "for title in ('Other', 'Third'):\n"
                   "  o=wb.create_sheet(title)\n"
                   "  for r in [['Key','Qty'],['x',1],['y',2]]: o.append(r)\n"
                   "  t=Table(displayName='Dup'+title, ref='A1:B3'); o.add_table(t)\n"
                   "  t.name=t.displayName='Dup'\n"
                   "o=wb['Other']\n"
                   "for r in [['K','V'],['z',9]]: o.append(r)\n"
                   "o.add_table(Table(displayName='1Sales', ref='A4:B5'))\n"
                   "wb.save(sys.argv[1])\n",
                   at("names.xlsx")),
            "");
  ok(s, "file.open", Json{{"path", at("names.xlsx")}}.dump());
  const auto& wb = *doc().workbook;
  const std::vector<std::vector<std::string>> opened{{"Table1"}, {"Dup", "Table3"}, {"Dup_2"}};
  for (std::size_t i = 0; i < opened.size(); ++i) {
    std::vector<std::string> names;
    for (const auto& t : wb.sheet(i)->tables) names.push_back(t.name);
    EXPECT_EQ(names, opened[i]) << wb.sheet(i)->name;
  }
  EXPECT_EQ(value("E1"), Json(12.0));
  EXPECT_EQ(value("F1"), Json(3.0));
  ok(s, "file.save", Json{{"path", at("saved.xlsx")}}.dump());
  lo_csv("saved");
  EXPECT_EQ(python("import csv,openpyxl,sys\n"
                   "wb=openpyxl.load_workbook(sys.argv[1])\n"
                   "print([sorted(ws.tables) for ws in wb], wb['Main']['E1'].value,\n"
                   "      wb['Main']['F1'].value, list(csv.reader(open(sys.argv[2])))[0][4:6])\n",
                   at("saved.xlsx") + " " + at("saved.csv")),
            "[['Table1'], ['Dup', 'Table3'], ['Dup_2']] =SUM(Table1[Amount]) =SUM(Dup[Qty]) "
            "['12', '3']\n");
}
}  // namespace file_peers_test
