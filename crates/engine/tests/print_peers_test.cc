// Printing against real peers: a workbook written by python3-openpyxl (styles, merges,
// borders, wrapped and rotated text, headers and footers, print titles, a manual break, fit
// to page) is printed to PDF; qpdf checks the file, poppler reads its text and pages, and
// LibreOffice's PDF of the same workbook gives the page count to compare. Page setup written
// to xlsx is read back by openpyxl.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <png.h>

#include <cstring>

#include "cellwright_model/workbook.h"
#include "engine_fixture.h"

namespace print_peers_test {

using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

bool have_peers() {
  return std::filesystem::exists("/usr/bin/soffice") && std::filesystem::exists("/usr/bin/qpdf") &&
         std::filesystem::exists("/usr/bin/pdfinfo") &&
         run("/usr/bin/python3 -c 'import openpyxl' 2>&1").empty();
}

int pdf_pages(const std::string& path) {
  std::smatch m;
  const std::string info = run("/usr/bin/pdfinfo " + path);
  if (!std::regex_search(info, m, std::regex("Pages:\\s+(\\d+)"))) return -1;
  return std::stoi(m[1]);
}

struct PrintPeers : Book {
  std::filesystem::path dir;
  void SetUp() override {
    Book::SetUp();
    if (!have_peers()) GTEST_SKIP() << "LibreOffice, qpdf, poppler or python3-openpyxl is missing";
    char tmpl[] = "/tmp/cw_print_peers_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    s.clock_ms = 1735857000000.0;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  // Makes the workbook NAME.xlsx with the openpyxl SCRIPT, opens it, exports it as a PDF and
  // gives the picture of the first page at 288 dpi.
  std::string printed_page(const std::string& name, const std::string& script) {
    const std::string book = at(name + ".xlsx");
    std::ofstream(at(name + ".py")) << script;
    EXPECT_EQ(run("/usr/bin/python3 " + at(name + ".py") + " " + book), "");
    ok(s, "file.open", Json{{"path", book}}.dump());
    const std::string pdf = at(name + ".pdf");
    ok(s, "file.exportPdf", Json{{"path", pdf}}.dump());
    run("/usr/bin/pdftoppm -r 288 -png " + pdf + " " + at(name + "-page"));
    return at(name + "-page-1.png");
  }
};

TEST_F(PrintPeers, AnOpenpyxlWorkbookPrintsAsLibreOfficePrintsIt) {
  const std::string book = at("book.xlsx");
  ASSERT_EQ(run("/usr/bin/python3 " + std::string(plv_test_data_dir) + "/print_book.py " + book),
            "");
  ok(s, "file.open", Json{{"path", book}}.dump());
  const std::string ours = at("ours.pdf");
  const Json r = ok(s, "file.exportPdf", Json{{"path", ours}, {"sheets", "all"}}.dump());
  EXPECT_NE(run("/usr/bin/qpdf --check " + ours).find("No syntax or stream encoding errors"),
            std::string::npos);
  const Json preview = ok(s, "file.printPreview", R"({"sheets":"all"})");
  EXPECT_EQ(pdf_pages(ours), preview["pages"].get<int>());
  EXPECT_EQ(r["pages"], preview["pages"]);
  // Rows 2 and 3 are tall: 39 rows fill the first page, the manual break after row 50 ends
  // the second; Report takes four pages and the fitted sheet one.
  int fit = 0;
  for (const auto& p : preview["pageList"]) fit += p["sheet"] == "Fit";
  EXPECT_EQ(fit, 1);
  EXPECT_EQ(preview["pageList"][0]["rows"], "1:39");
  EXPECT_EQ(preview["pageList"][1]["rows"], "40:50");
  EXPECT_EQ(preview["pageList"][2]["rows"].get<std::string>().substr(0, 3), "51:");

  // Rotated text (Turned) is left to the page images, which pdftotext does not read.
  const std::string text = run("/usr/bin/pdftotext -layout " + ours + " -");
  for (const char* want :
       {"Region", "Quarter", "North", "2,469.00", "Merged", "A long note that wraps",
        "inside its cell", "Confidential", "Page 1 of 5", "Page 4 of 5", "4200"})
    EXPECT_NE(text.find(want), std::string::npos) << want;
  // The title row repeats on the second page of Report.
  const std::string second = run("/usr/bin/pdftotext -f 2 -l 2 " + ours + " -");
  EXPECT_NE(second.find("Region"), std::string::npos);

  const std::string theirs = at("book.pdf");
  run("/usr/bin/soffice -env:UserInstallation=file://" + at("profile") +
      " --headless --convert-to pdf " + book + " --outdir " + dir.string() + " 2>&1");
  EXPECT_EQ(pdf_pages(theirs), pdf_pages(ours));
  // The wrapped note breaks where LibreOffice breaks it: both print Calibri's letters as wide
  // as the grid shows them.
  const std::string their_text = run("/usr/bin/pdftotext -layout " + theirs + " -");
  for (const char* line : {"A long note that wraps", "inside its cell"})
    EXPECT_NE(their_text.find(line), std::string::npos) << line << " in\n" << their_text;
}

// Numbers and texts in Calibri that just fit their 64-pixel columns on the screen fit them on
// paper as well, as LibreOffice prints them: Calibri's letters are narrower than Helvetica's,
// in which 12345678 printed as 1.2E+07 and 12,345.67 as a row of "#".
TEST_F(PrintPeers, CalibriThatFitsItsColumnOnScreenFitsItOnPaper) {
  if (run("fc-list : family | grep -i -x -E 'calibri|carlito'").empty())
    GTEST_SKIP() << "neither Calibri nor Carlito is installed";
  printed_page("fits",
               "import sys, openpyxl\n"
               "wb = openpyxl.Workbook(); ws = wb.active\n"
               "ws['A1'] = 12345678; ws['B1'] = 12345.67\n"
               "ws['B1'].number_format = '#,##0.00'\n"
               "ws['C1'] = 'Quarterly'; ws['D1'] = 1\n"
               "wb.save(sys.argv[1])\n");
  const std::string ours = at("fits.pdf"), theirs = at("lo/fits.pdf");
  run("/usr/bin/soffice -env:UserInstallation=file://" + at("profile") +
      " --headless --convert-to pdf " + at("fits.xlsx") + " --outdir " + at("lo") + " 2>&1");
  for (const std::string& pdf : {ours, theirs}) {
    const std::string text = run("/usr/bin/pdftotext " + pdf + " -");
    for (const char* want : {"12345678", "12,345.67", "Quarterly"})
      EXPECT_NE(text.find(want), std::string::npos) << want << " in " << pdf << ":\n" << text;
    EXPECT_EQ(text.find('#'), std::string::npos) << pdf << ":\n" << text;
  }
  EXPECT_TRUE(std::regex_search(run("/usr/bin/pdffonts " + ours),
                                std::regex("\\+(Calibri|Carlito) +CID TrueType")));
}

// A number whose format code is General in another letter case, as some writers spell it,
// prints shortened to its narrow column as one of "General" does, and as LibreOffice prints
// it; it printed as "#", the General form of eleven places being wider than the column.
TEST_F(PrintPeers, GeneralInAnyLetterCasePrintsFittedToTheColumn) {
  printed_page("general", R"(import sys, zipfile, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws['A1'] = 3.14159265358979; ws['B1'] = 3.14159265358979; ws['B1'].number_format = '0.0000000000'
ws['A2'] = 123456789012; ws['B2'] = 123456789012; ws['B2'].number_format = '0.0000000000'
ws.column_dimensions['A'].width = 6; ws.column_dimensions['B'].width = 6
wb.save(sys.argv[1] + '.plain')
src = zipfile.ZipFile(sys.argv[1] + '.plain'); out = zipfile.ZipFile(sys.argv[1], 'w')
for item in src.infolist():
    data = src.read(item.filename)
    if item.filename == 'xl/styles.xml':
        data = data.replace(b'formatCode="0.0000000000"', b'formatCode="general"')
    out.writestr(item, data)
out.close()
)");
  run("/usr/bin/soffice -env:UserInstallation=file://" + at("profile") +
      " --headless --convert-to pdf " + at("general.xlsx") + " --outdir " + at("lo") + " 2>&1");
  for (const std::string& pdf : {at("general.pdf"), at("lo/general.pdf")}) {
    std::istringstream text(run("/usr/bin/pdftotext -layout " + pdf + " -"));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(text, line);) {
      std::istringstream words(line);
      std::vector<std::string> row;
      for (std::string w; words >> w;) row.push_back(w);
      if (!row.empty()) rows.push_back(row);
    }
    ASSERT_GE(rows.size(), 2u) << pdf;
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), 2u) << pdf << ": " << row[0];
      // The same text in both columns, shortened (never the whole number) and never "#".
      EXPECT_EQ(row[1], row[0]) << pdf;
      EXPECT_EQ(row[0].find('#'), std::string::npos) << pdf << ": " << row[0];
      EXPECT_LT(row[0].size(), 9u) << pdf << ": " << row[0];
    }
  }
}

TEST_F(PrintPeers, PageSetupSavedToXlsxIsReadBackByOpenpyxl) {
  set("A1", "x");
  set("C30", "y");
  ok(s, "pageLayout.pageSetup",
     R"({"orientation":"landscape","paper":"A4","margins":{"left":1.25,"top":0.5},"fitWidth":1,"fitHeight":0,
         "header":"&LLeft&RPage &P","footer":"&CFoot","titleRows":"1:2","printArea":"A1:C30",
         "rowBreaks":[11],"colBreaks":["C"],"gridlines":true,"centerH":true})");
  const std::string xlsx = at("setup.xlsx");
  ok(s, "file.saveAs", Json{{"path", xlsx}}.dump());
  const std::string script = at("read.py");
  std::ofstream(script)
      << "import openpyxl,sys\n"
         "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
         "ps=ws.page_setup\n"
         "print(ps.orientation, ps.paperSize, ps.fitToWidth, ps.fitToHeight, "
         "ws.sheet_properties.pageSetUpPr.fitToPage)\n"
         "print(round(ws.page_margins.left, 4), round(ws.page_margins.top, 4), "
         "round(ws.page_margins.right, 4))\n"
         "print(ws.oddHeader.left.text, '|', ws.oddHeader.right.text, '|', "
         "ws.oddFooter.center.text)\n"
         "print(ws.print_title_rows, str(ws.print_area))\n"
         "print([b.id for b in ws.row_breaks.brk], [b.id for b in ws.col_breaks.brk])\n"
         "print(ws.print_options.gridLines, ws.print_options.horizontalCentered)\n";
  const std::string out = run("/usr/bin/python3 " + script + " " + xlsx);
  EXPECT_EQ(out,
            "landscape 9 1 0 True\n"
            "1.25 0.5 0.7\n"
            "Left | Page &P | Foot\n"
            "$1:$2 ['$A$1:$C$30']\n"
            "[10] [2]\n"
            "True True\n");
}

// A page setup written by openpyxl, with every setting a user meets in Excel's Page Setup,
// reads back from Cellwright's save exactly as openpyxl wrote it.
TEST_F(PrintPeers, AnOpenpyxlPageSetupSurvivesASaveUnchanged) {
  const std::string book = at("setup_in.xlsx");
  const std::string make = at("make.py");
  std::ofstream(make)
      << "import openpyxl,sys\n"
         "from openpyxl.worksheet.pagebreak import Break\n"
         "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
         "for r in range(1,60):\n"
         "  for c in range(1,12): ws.cell(r,c,r*c)\n"
         "ws.print_title_rows='$1:$2'; ws.print_title_cols='$A:$A'; ws.print_area='A1:K50'\n"
         "ps=ws.page_setup\n"
         "ps.orientation='landscape'; ps.paperSize=ws.PAPERSIZE_LEGAL; ps.scale=85\n"
         "ps.pageOrder='overThenDown'; ps.blackAndWhite=True; ps.draft=True\n"
         "ps.errors='dash'; ps.cellComments='atEnd'; ps.firstPageNumber=5\n"
         "ps.useFirstPageNumber=True\n"
         "po=ws.print_options\n"
         "po.gridLines=True; po.headings=True; po.horizontalCentered=True\n"
         "po.verticalCentered=True\n"
         "m=ws.page_margins\n"
         "m.left=0.4; m.right=0.6; m.top=1.1; m.bottom=0.9; m.header=0.2; m.footer=0.35\n"
         "ws.oddHeader.left.text='&A'; ws.oddHeader.center.text='Page &P of &N'\n"
         "ws.oddFooter.center.text='&B&&&B'; ws.oddFooter.center.size=14\n"
         "ws.oddFooter.center.font='Arial,Bold'\n"
         "ws.evenHeader.right.text='&D &T'; ws.firstFooter.left.text='&F'\n"
         "ws.HeaderFooter.differentFirst=True; ws.HeaderFooter.differentOddEven=True\n"
         "ws.row_breaks.append(Break(id=20)); ws.col_breaks.append(Break(id=6))\n"
         "wb.save(sys.argv[1])\n";
  ASSERT_EQ(run("/usr/bin/python3 " + make + " " + book), "");
  const std::string dump = at("dump.py");
  std::ofstream(dump)
      << "import openpyxl,sys\n"
         "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
         "ps=ws.page_setup; po=ws.print_options; m=ws.page_margins; hf=ws.HeaderFooter\n"
         "print(ps.orientation, ps.paperSize, ps.scale, ps.pageOrder, ps.blackAndWhite, "
         "ps.draft, ps.errors, ps.cellComments, ps.firstPageNumber, ps.useFirstPageNumber)\n"
         "print(po.gridLines, po.headings, po.horizontalCentered, po.verticalCentered)\n"
         "print(m.left, m.right, m.top, m.bottom, m.header, m.footer)\n"
         "print(ws.print_title_rows, ws.print_title_cols, ws.print_area)\n"
         "print(hf.differentFirst, hf.differentOddEven, ws.oddHeader.left.text, "
         "ws.oddHeader.center.text, ws.oddFooter.center.text, ws.oddFooter.center.size, "
         "ws.oddFooter.center.font, ws.evenHeader.right.text, ws.firstFooter.left.text)\n"
         "print([b.id for b in ws.row_breaks.brk], [b.id for b in ws.col_breaks.brk])\n";
  const std::string before = run("/usr/bin/python3 " + dump + " " + book);
  ASSERT_NE(before.find("overThenDown"), std::string::npos) << before;
  ok(s, "file.open", Json{{"path", book}}.dump());
  const std::string saved = at("setup_out.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());
  EXPECT_EQ(run("/usr/bin/python3 " + dump + " " + saved), before);
}

// A picture in a header, as Excel stores it (a VML drawing of its own beside the notes'
// one), stays in the workbook through a save: the saved sheet still points to a drawing that
// shows the same picture, its note is still there, and openpyxl and LibreOffice open it.
TEST_F(PrintPeers, AHeaderPictureSurvivesASave) {
  const std::string book = at("hf_in.xlsx");
  const std::string make = at("make_hf.py");
  std::ofstream(make)
      << "import openpyxl,sys,zipfile\n"
         "from openpyxl.comments import Comment\n"
         "wb=openpyxl.Workbook(); ws=wb.active; ws['A1']='x'; "
         "ws['B2'].comment=Comment('note','me')\n"
         "ws.oddHeader.left.text='&G'; ws.oddHeader.center.text='Title'\n"
         "wb.save(sys.argv[1]+'.src')\n"
         "png=bytes.fromhex('89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de"
         "0000000c4944415408d763f8cfc000000301010018dd8db00000000049454e44ae426082')\n"
         "vml=('<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
         "xmlns:o=\"urn:schemas-microsoft-com:office:office\"><v:shape id=\"LH\" "
         "style=\"position:absolute;width:36pt;height:18pt\"><v:imagedata o:relid=\"rId1\" "
         "o:title=\"logo\"/></v:shape></xml>')\n"
         "R='http://schemas.openxmlformats.org/officeDocument/2006/relationships'\n"
         "zi=zipfile.ZipFile(sys.argv[1]+'.src'); zo=zipfile.ZipFile(sys.argv[1],'w')\n"
         "for it in zi.infolist():\n"
         "  d=zi.read(it.filename)\n"
         "  if it.filename=='xl/worksheets/sheet1.xml':\n"
         "    d=d.replace(b'</worksheet>',b'<legacyDrawingHF xmlns:r=\"'+R.encode()+b'\" "
         "r:id=\"rIdHF\"/></worksheet>')\n"
         "  if it.filename=='xl/worksheets/_rels/sheet1.xml.rels':\n"
         "    d=d.replace(b'</Relationships>',b'<Relationship Id=\"rIdHF\" Type=\"'+R.encode()+"
         "b'/vmlDrawing\" Target=\"../drawings/vmlDrawingHF1.vml\"/></Relationships>')\n"
         "  if it.filename=='[Content_Types].xml':\n"
         "    d=d.replace(b'</Types>',b'<Default Extension=\"png\" ContentType=\"image/png\"/>"
         "</Types>')\n"
         "  zo.writestr(it,d)\n"
         "zo.writestr('xl/drawings/vmlDrawingHF1.vml',vml)\n"
         "zo.writestr('xl/drawings/_rels/vmlDrawingHF1.vml.rels','<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" Type=\"'+R+'/image\" Target=\"../media/logo.png\"/></Relationships>')\n"
         "zo.writestr('xl/media/logo.png',png); zo.close()\n";
  ASSERT_EQ(run("/usr/bin/python3 " + make + " " + book), "");
  const Json opened = ok(s, "file.open", Json{{"path", book}}.dump());
  EXPECT_TRUE(opened.value("warnings", Json::array()).empty()) << opened.dump(1);
  const std::string saved = at("hf_out.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());
  // Follows the sheet's legacyDrawingHF to its drawing, and the drawing to its picture.
  const std::string follow = at("follow.py");
  std::ofstream(follow)
      << "import zipfile,re,sys,posixpath,openpyxl\n"
         "z=zipfile.ZipFile(sys.argv[1])\n"
         "def rels(part):\n"
         "  d,f=posixpath.split(part); t=z.read(d+'/_rels/'+f+'.rels').decode()\n"
         "  out={}\n"
         "  for m in re.finditer(r'<Relationship [^>]*>',t):\n"
         "    i=re.search(r'Id=\"([^\"]+)\"',m.group(0)).group(1)\n"
         "    g=re.search(r'Target=\"([^\"]+)\"',m.group(0)).group(1)\n"
         "    out[i]=g.lstrip('/') if g.startswith('/') else "
         "posixpath.normpath(posixpath.join(d,g))\n"
         "  return out\n"
         "sheet=z.read('xl/worksheets/sheet1.xml').decode()\n"
         "hf=re.search(r'<legacyDrawingHF [^>]*r:id=\"([^\"]+)\"',sheet).group(1)\n"
         "vml=rels('xl/worksheets/sheet1.xml')[hf]\n"
         "rid=re.search(r'o:relid=\"([^\"]+)\"',z.read(vml).decode()).group(1)\n"
         "print(z.read(rels(vml)[rid]).hex()[:16], 'legacyDrawing' in "
         "sheet.replace('legacyDrawingHF',''))\n"
         "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
         "print(ws['B2'].comment.text, ws.oddHeader.left.text, ws.oddHeader.center.text)\n";
  EXPECT_EQ(run("/usr/bin/python3 " + follow + " " + saved + " 2>&1"),
            "89504e470d0a1a0a True\nnote &G Title\n");
  ASSERT_EQ(run("cd " + dir.string() +
                " && timeout 120 /usr/bin/soffice --headless --convert-to pdf hf_out.xlsx "
                ">/dev/null 2>&1; echo $?"),
            "0\n");
  EXPECT_EQ(pdf_pages(at("hf_out.pdf")), 1);
}

// A print area of several ranges, papers Cellwright has no name for and the printer's copies
// and resolutions, as openpyxl writes them, come back from a save as they were read. Each
// range of the print area prints on pages of its own, numbered on from the range before, and
// the open says once for each unknown paper that it prints on Letter.
TEST_F(PrintPeers, AreasUnknownPapersAndPrinterSettingsSurviveASave) {
  const std::string book = at("areas_in.xlsx");
  const std::string make = at("make.py");
  std::ofstream(make)
      << "import openpyxl,sys\n"
         "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
         "for r in range(1,8):\n"
         "  for c in range(1,8): ws.cell(r,c,'v%d_%d'%(r,c))\n"
         "ws.print_area=['A1:C5','E1:F3']\n"
         "ws.oddHeader.center.text='Page &P of &N'\n"
         "ps=ws.page_setup; ps.paperSize=70; ps.copies=2; ps.horizontalDpi=300\n"
         "ps.verticalDpi=600\n"
         "env=wb.create_sheet('Env'); env['A1']=1; env.page_setup.paperSize=19\n"
         "more=wb.create_sheet('More'); more['A1']=2; more.page_setup.paperSize=70\n"
         "wb.save(sys.argv[1])\n";
  ASSERT_EQ(run("/usr/bin/python3 " + make + " " + book), "");
  const std::string dump = at("dump.py");
  std::ofstream(dump) << "import openpyxl,sys\n"
                         "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
                         "  ps=ws.page_setup\n"
                         "  print(ws.title, ws.print_area, ps.paperSize, ps.copies, "
                         "ps.horizontalDpi, ps.verticalDpi)\n";
  const std::string before = run("/usr/bin/python3 " + dump + " " + book);
  ASSERT_EQ(before,
            "Data ['$A$1:$C$5', '$E$1:$F$3'] 70 2 300 600\n"
            "Env None 19 None None None\n"
            "More None 70 None None None\n");
  ok(s, "file.open", Json{{"path", book}}.dump());
  ASSERT_EQ(s.ui_requests.size(), 1u);
  const std::string& alert = s.ui_requests[0].text;
  for (const char* code : {"paper size 70 ", "paper size 19 "}) {
    const std::size_t at_code = alert.find(code);
    EXPECT_NE(at_code, std::string::npos) << alert;
    EXPECT_EQ(alert.find(code, at_code + 1), std::string::npos) << alert;
  }
  EXPECT_NE(alert.find("print on Letter"), std::string::npos) << alert;

  const std::string saved = at("areas_out.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());
  EXPECT_EQ(run("/usr/bin/python3 " + dump + " " + saved), before);

  const Json preview = ok(s, "file.printPreview", "{}");
  ASSERT_EQ(preview["pages"], 2);
  EXPECT_EQ(preview["pageList"][0]["range"], "A1:C5");
  EXPECT_EQ(preview["pageList"][1]["range"], "E1:F3");
  EXPECT_EQ(preview["pageList"][1]["paper"], "Letter");
  const std::string pdf = at("areas.pdf");
  ok(s, "file.exportPdf", Json{{"path", pdf}}.dump());
  ASSERT_EQ(pdf_pages(pdf), 2);
  const std::string second = run("/usr/bin/pdftotext -f 2 -l 2 " + pdf + " -");
  EXPECT_NE(second.find("Page 2 of 2"), std::string::npos) << second;
  EXPECT_NE(second.find("v3_6"), std::string::npos) << second;
  EXPECT_EQ(second.find("v1_1"), std::string::npos) << second;

  // A paper chosen in the page setup replaces the file's own.
  ok(s, "pageLayout.pageSetup", R"({"paper":"A4"})");
  const std::string chosen = at("chosen.xlsx");
  ok(s, "file.saveAs", Json{{"path", chosen}}.dump());
  const std::string after = run("/usr/bin/python3 " + dump + " " + chosen);
  EXPECT_EQ(after.substr(0, after.find('\n') + 1), "Data ['$A$1:$C$5', '$E$1:$F$3'] 9 2 300 600\n");
}

// A sheet whose page setup prints its notes at the end gets, after its cells, pages listing
// each note under its cell's address, numbered on with the sheet's footer; the pages of a
// sheet that does not print its notes hold none, and the preview counts what the PDF holds.
TEST_F(PrintPeers, NotesPrintedAtTheEndFollowTheirSheet) {
  const std::string book = at("notes.xlsx");
  const std::string make = at("make.py");
  std::ofstream(make)
      << "import openpyxl,sys\n"
         "from openpyxl.comments import Comment\n"
         "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Data'\n"
         "for r in range(1,71):\n"
         "  for c in range(1,4): ws.cell(r,c,'v%d_%d'%(r,c))\n"
         "ws['B3'].comment=Comment('Check this value','Ann')\n"
         "ws['C60'].comment=Comment('First line\\n' + 'word '*60,'Bob')\n"
         "ws.page_setup.cellComments='atEnd'\n"
         "ws.oddFooter.center.text='Page &P of &N'\n"
         "p=wb.create_sheet('Plain'); p['A1']='plain'; p['A1'].comment=Comment('Unseen','Cy')\n"
         "wb.save(sys.argv[1])\n";
  ASSERT_EQ(run("/usr/bin/python3 " + make + " " + book), "");
  ok(s, "file.open", Json{{"path", book}}.dump());
  const std::string pdf = at("notes.pdf");
  ok(s, "file.exportPdf", Json{{"path", pdf}, {"sheets", "all"}}.dump());
  ASSERT_EQ(pdf_pages(pdf), 4);
  const Json preview = ok(s, "file.printPreview", R"({"sheets":"all"})");
  EXPECT_EQ(preview["pages"], 4);
  EXPECT_EQ(preview["pageList"][2]["notes"], true);
  EXPECT_EQ(preview["pageList"][2]["sheet"], "Data");
  const auto page = [&](int n) {
    const std::string p = std::to_string(n);
    return run("/usr/bin/pdftotext -f " + p + " -l " + p + " " + pdf + " -");
  };
  const std::string notes = page(3);
  for (const char* shown : {"Cell: B3", "Comment: Ann: Check this value", "Cell: C60",
                            "Comment: Bob: First line", "Page 3 of 4"})
    EXPECT_NE(notes.find(shown), std::string::npos) << shown << "\n" << notes;
  EXPECT_EQ(notes.find("v1_1"), std::string::npos) << notes;
  // The long note is broken into lines that stay on the page.
  const std::string laid = run("/usr/bin/pdftotext -layout -f 3 -l 3 " + pdf + " -");
  std::size_t longest = 0, words = 0;
  for (std::size_t at_line = 0; at_line < laid.size();) {
    const std::size_t end = std::min(laid.find('\n', at_line), laid.size());
    const std::string line = laid.substr(at_line, end - at_line);
    longest = std::max(longest, line.size());
    for (std::size_t w = line.find("word"); w != std::string::npos; w = line.find("word", w + 1))
      ++words;
    at_line = end + 1;
  }
  EXPECT_EQ(words, 60u) << laid;
  EXPECT_LT(longest, 110u) << laid;
  EXPECT_EQ(page(2).find("Cell: "), std::string::npos);
  const std::string plain = page(4);
  EXPECT_NE(plain.find("plain"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("Unseen"), std::string::npos) << plain;
  // Printing a range lists the notes of its cells only.
  ok(s, "file.exportPdf", Json{{"path", pdf}, {"range", "A1:C10"}}.dump());
  ASSERT_EQ(pdf_pages(pdf), 2);
  const std::string ranged = page(2);
  EXPECT_NE(ranged.find("Cell: B3"), std::string::npos) << ranged;
  EXPECT_EQ(ranged.find("C60"), std::string::npos) << ranged;
}

// A sheet that prints its notes as shown prints each note shown on the sheet in its box
// beside its cell, whole even where the box reaches past the printed cells; hidden notes, and
// every note of a sheet that prints none, stay off the page.
TEST_F(PrintPeers, NotesShownOnTheSheetPrintWhereTheyStand) {
  const std::string book = at("shown.xlsx");
  const std::string make = at("make.py");
  std::ofstream(make)
      << "import openpyxl,sys\n"
         "from openpyxl.comments import Comment\n"
         "wb=openpyxl.Workbook(); ws=wb.active\n"
         "for r in range(1,10):\n"
         "  for c in range(1,5): ws.cell(r,c,'v%d_%d'%(r,c))\n"
         "ws['B3'].comment=Comment('Shown note that reaches past the cells','Ann')\n"
         "ws['C6'].comment=Comment('Hidden note','Bob')\n"
         "wb.save(sys.argv[2])\n"
         "ws.page_setup.cellComments='asDisplayed'\n"
         "wb.save(sys.argv[1])\n";
  const std::string unprinted = at("unprinted.xlsx");
  ASSERT_EQ(run("/usr/bin/python3 " + make + " " + book + " " + unprinted), "");
  const std::string pdf = at("shown.pdf");
  // Opens the book, shows the note at B3 and gives the printed text.
  const auto printed = [&](const std::string& path) {
    ok(s, "file.open", Json{{"path", path}}.dump());
    ok(s, "review.showNote", R"({"cell":"B3"})");
    ok(s, "file.exportPdf", Json{{"path", pdf}}.dump());
    return run("/usr/bin/pdftotext " + pdf + " -");
  };
  const std::string text = printed(book);
  EXPECT_NE(text.find("Ann:"), std::string::npos) << text;
  EXPECT_NE(text.find("Shown note that reaches past the cells"), std::string::npos) << text;
  EXPECT_EQ(text.find("Hidden note"), std::string::npos) << text;
  // At 72 dpi the printed cells end at 246 points (0.75-inch margin, four 48-point columns);
  // the box of the note at B3 fills on beyond them in the note's pale yellow.
  run("/usr/bin/pdftoppm -r 72 -png -f 1 -l 1 " + pdf + " " + at("shown"));
  const std::string probe = at("probe.py");
  std::ofstream(probe) << "from PIL import Image\n"
                          "import sys\n"
                          "im=Image.open(sys.argv[1]).convert('RGB')\n"
                          "n=sum(1 for x in range(260,360) for y in range(104,124) "
                          "if all(abs(a-b)<8 for a,b in zip(im.getpixel((x,y)),(255,255,225))))\n"
                          "print(n>1000)\n";
  EXPECT_EQ(run("/usr/bin/python3 " + probe + " " + at("shown-1.png")), "True\n");

  EXPECT_EQ(printed(unprinted).find("Ann:"), std::string::npos);
}

// A sheet printed in black and white prints its picture, chart and data bars in greys: the
// page holds no coloured pixel, though the picture and the chart's bars still print; the same
// sheet in colour shows them in their colours.
TEST_F(PrintPeers, BlackAndWhiteObjectsPrintInGreys) {
  const std::string make = at("make.py");
  std::ofstream(make)
      << "import openpyxl,sys\n"
         "from PIL import Image\n"
         "from openpyxl.drawing.image import Image as XImage\n"
         "from openpyxl.chart import BarChart, Reference\n"
         "from openpyxl.formatting.rule import DataBarRule\n"
         "Image.new('RGB',(120,80),(220,30,30)).save(sys.argv[3])\n"
         "wb=openpyxl.Workbook(); ws=wb.active\n"
         "for r in range(1,11): ws.cell(r,1,r)\n"
         "ws.conditional_formatting.add('A1:A10', DataBarRule(start_type='min', end_type='max', "
         "color='638EC6'))\n"
         "ws.add_image(XImage(sys.argv[3]),'C2')\n"
         "ch=BarChart(); ch.add_data(Reference(ws,min_col=1,min_row=1,max_row=10)); "
         "ws.add_chart(ch,'C10')\n"
         "wb.save(sys.argv[1])\n"
         "ws.page_setup.blackAndWhite=True\n"
         "wb.save(sys.argv[2])\n";
  const std::string colour = at("colour.xlsx"), grey = at("grey.xlsx");
  ASSERT_EQ(run("/usr/bin/python3 " + make + " " + colour + " " + grey + " " + at("red.png")), "");
  const std::string probe = at("probe.py");
  // Prints the number of coloured pixels and of dark ones (the red picture greys to dark).
  std::ofstream(probe) << "from PIL import Image\n"
                          "import sys\n"
                          "im=Image.open(sys.argv[1]).convert('RGB')\n"
                          "px=list(im.getdata())\n"
                          "print(sum(1 for p in px if max(p)-min(p)>24), "
                          "sum(1 for p in px if max(p)<140))\n";
  const auto counts = [&](const std::string& book, const std::string& name) {
    ok(s, "file.open", Json{{"path", book}}.dump());
    const std::string pdf = at(name + ".pdf");
    ok(s, "file.exportPdf", Json{{"path", pdf}}.dump());
    run("/usr/bin/pdftoppm -r 36 -png -f 1 -l 1 " + pdf + " " + at(name));
    std::istringstream in(run("/usr/bin/python3 " + probe + " " + at(name + "-1.png")));
    std::pair<int, int> n{-1, -1};
    in >> n.first >> n.second;
    return n;
  };
  EXPECT_GT(counts(colour, "colour").first, 1000);
  const auto [coloured, dark] = counts(grey, "grey");
  EXPECT_EQ(coloured, 0);
  EXPECT_GT(dark, 1000);
}

// A JSON workbook with a picture and shapes prints them: poppler lists the embedded picture at
// its printed resolution, and the page image shows the shapes' colours where they stand.
// The chart library's fixture book, every chart kind on one sheet, exported to PDF: the file
// passes qpdf, and poppler reads the charts' titles, legends and axis labels back.
TEST_F(PrintPeers, EveryFixtureChartPrints) {
  const std::string book =
      std::string(plv_test_data_dir) + "/../../../chart/tests/data/charts.json";
  ok(s, "file.open", Json{{"path", book}}.dump());
  const std::string pdf = at("charts.pdf");
  ok(s, "file.exportPdf", Json{{"path", pdf}}.dump());
  EXPECT_NE(run("/usr/bin/qpdf --check " + pdf).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string text = run("/usr/bin/pdftotext " + pdf + " -");
  for (const char* want : {"Sales by region", "North", "Jan", "Bridge", "Increase", "Prices",
                           "Combo with a secondary axis", "Trend lines", "R² = 0.9989", "-100%"})
    EXPECT_NE(text.find(want), std::string::npos) << want;
  EXPECT_GE(pdf_pages(pdf), 2);
  if (const char* keep = std::getenv("CW_KEEP_PRINTED_CHARTS"))
    std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(PrintPeers, AJsonWorkbookPrintsItsPictureAndShapes) {
  std::vector<std::uint8_t> px(300 * 200 * 4);
  for (std::size_t i = 0; i < px.size(); i += 4)
    px[i] = 200, px[i + 1] = 30, px[i + 2] = 30, px[i + 3] = 255;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = 300;
  image.height = 200;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, px.data(), 0, nullptr));
  std::vector<std::uint8_t> bytes(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, px.data(), 0, nullptr));
  bytes.resize(size);

  cellwright_model::workbook::Workbook wb;
  auto* sh = wb.sheet_mut(0);
  sh->set_value(0, 0, cellwright_core::value::Value::text("Pictures and shapes"));
  cellwright_model::features::Image photo;
  photo.id = 1;
  photo.anchor.cell = cellwright_core::addr::CellRef(2, 0);
  photo.anchor.width = 160;  // 120 by 80 points
  photo.anchor.height = 320.0f / 3;
  photo.data = bytes;
  photo.mime = "image/png";
  sh->images.push_back(photo);
  cellwright_model::features::Shape box;
  box.id = 2;
  box.kind = cellwright_model::features::ShapeKind::Rectangle;
  box.anchor.cell = cellwright_core::addr::CellRef(2, 4);
  box.anchor.width = 120;
  box.anchor.height = 80;
  box.fill = cellwright_model::style::Color::rgb(0x2060C0);
  box.text = "Boxed";
  sh->shapes.push_back(box);
  const std::string json = at("objects.json");
  std::ofstream(json) << wb.serialize();
  ok(s, "file.open", Json{{"path", json}}.dump());
  const std::string pdf = at("objects.pdf");
  ok(s, "file.exportPdf", Json{{"path", pdf}}.dump());
  EXPECT_NE(run("/usr/bin/qpdf --check " + pdf).find("No syntax or stream encoding errors"),
            std::string::npos);
  // 120 by 80 points at 150 dpi is at most 250 by 167 pixels: the 300 by 200 picture is
  // reduced to 250 by 166.
  const std::string images = run("/usr/bin/pdfimages -list " + pdf);
  EXPECT_NE(images.find("250   166  rgb"), std::string::npos) << images;
  EXPECT_NE(run("/usr/bin/pdftotext " + pdf + " -").find("Boxed"), std::string::npos);
  run("/usr/bin/pdftoppm -r 72 -png " + pdf + " " + at("page"));
  // The picture's middle (50.4 + 60, 54 + 40 + 40) shows its red and the box's middle
  // (50.4 + 192 + 45) its blue, within the rasteriser's rounding.
  std::ofstream(at("px.py"))
      << "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
         "near=lambda p,q: all(abs(a-b)<=4 for a,b in zip(p,q))\n"
         "print(near(im.getpixel((110,134)),(200,30,30)), "
         "near(im.getpixel((250,134)),(32,96,192)))\n";
  EXPECT_EQ(run("/usr/bin/python3 " + at("px.py") + " " + at("page-1.png")), "True True\n");
}

// A thick line on the outer edge of the printed cells prints as heavy as the same line between
// two cells: the left line of column A and the top line of row 1 stay whole inside the page's
// cells. Half of each was cut away at the edge of the printed area.
TEST_F(PrintPeers, ThickLinesOnTheEdgeOfThePrintedCellsPrintWhole) {
  const std::string page =
      printed_page("edges",
                   "import sys, openpyxl\nfrom openpyxl.styles import Border, Side\n"
                   "wb = openpyxl.Workbook(); ws = wb.active\n"
                   "ws['A2'].border = Border(left=Side('thick', color='FFFF0000'))\n"
                   "ws['B1'].border = Border(top=Side('thick', color='FF0000FF'))\n"
                   "ws['B3'].border = Border(left=Side('thick', color='FF00B050'))\n"
                   "ws['C3'] = 1\nwb.save(sys.argv[1])\n");
  // The width of each vertical line and the height of the horizontal one, in device pixels.
  std::ofstream(at("px.py"))
      << "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
         "w,h=im.size; px=im.load()\n"
         "near=lambda p,q: all(abs(a-b)<=40 for a,b in zip(p,q))\n"
         "def box(c):\n"
         "  pts=[(x,y) for y in range(h) for x in range(w) if near(px[x,y],c)]\n"
         "  if not pts: return 0,0\n"
         "  xs=[p[0] for p in pts]; ys=[p[1] for p in pts]\n"
         "  return max(xs)-min(xs)+1, max(ys)-min(ys)+1\n"
         "red=box((255,0,0))[0]; green=box((0,176,80))[0]; blue=box((0,0,255))[1]\n"
         "print(green>=6, abs(red-green)<=1, abs(blue-green)<=1, red, green, blue)\n";
  const std::string seen = run("/usr/bin/python3 " + at("px.py") + " " + page);
  EXPECT_EQ(seen.substr(0, 15), "True True True ") << seen;
}

// Pattern fills of an openpyxl workbook print as their pattern: horizontal stripes of the
// foreground and background colours, each two pattern pixels (1.5 points) high, and a dark grey
// as three parts foreground to one of background; they printed as one flat tint that held a
// quarter of the foreground whatever the pattern.
TEST_F(PrintPeers, PatternFillsPrintAsTheirPattern) {
  const std::string page = printed_page(
      "patterns",
      "import sys, openpyxl\nfrom openpyxl.styles import PatternFill\n"
      "wb = openpyxl.Workbook(); ws = wb.active\n"
      "ws['B2'].fill = PatternFill('darkHorizontal', fgColor='FF0000FF', bgColor='FFFFFF00')\n"
      "ws['D2'].fill = PatternFill('darkGray', fgColor='FF00B050', bgColor='FFFFFFFF')\n"
      "ws.row_dimensions[2].height = 30\nwb.save(sys.argv[1])\n");
  // At 288 dpi a pattern pixel of 0.75 points is 3 device pixels: the stripes are 6 high.
  std::ofstream(at("px.py"))
      << "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
         "w,h=im.size; px=im.load()\n"
         "near=lambda p,q,d=6: all(abs(a-b)<=d for a,b in zip(p,q))\n"
         "ys=[(x,y) for y in range(0,h,2) for x in range(0,w,2) if near(px[x,y],(255,255,0))]\n"
         "x=sorted(p[0] for p in ys)[len(ys)//2]\n"
         "top=min(y for (a,y) in ys if a==x); bottom=max(y for (a,y) in ys if a==x)\n"
         "runs=[]\n"
         "for y in range(top,bottom+1):\n"
         "  c='b' if near(px[x,y],(0,0,255),60) else 'y' if near(px[x,y],(255,255,0),60) else '?'\n"
         "  if runs and runs[-1][0]==c: runs[-1][1]+=1\n"
         "  else: runs.append([c,1])\n"
         "inner=[r for r in runs[1:-1] if r[0]!='?']\n"
         "stripes=len(inner)>=8 and all(5<=n<=7 for c,n in inner) and "
         "all(a[0]!=b[0] for a,b in zip(inner,inner[1:]))\n"
         "grey=sum(1 for y in range(0,h,2) for x in range(0,w,2) if near(px[x,y],(64,196,124),4))\n"
         "print(stripes, grey>100, inner[:6])\n";
  const std::string seen = run("/usr/bin/python3 " + at("px.py") + " " + page);
  EXPECT_EQ(seen.substr(0, 10), "True True ") << seen;
}

// A gradient fill of an openpyxl workbook prints running from its first colour at the top to
// its last at the bottom; it printed in its first colour only.
TEST_F(PrintPeers, GradientFillsPrintAsTheyRun) {
  const std::string book = at("gradient.xlsx");
  std::ofstream(at("gradient.py"))
      << "import sys, openpyxl\nfrom openpyxl.styles import GradientFill\n"
         "wb = openpyxl.Workbook(); ws = wb.active\n"
         "ws['B2'].fill = GradientFill(degree=90, stop=('FFFF0000', 'FF0000FF'))\n"
         "ws.row_dimensions[2].height = 40\nwb.save(sys.argv[1])\n";
  ASSERT_EQ(run("/usr/bin/python3 " + at("gradient.py") + " " + book), "");
  ok(s, "file.open", Json{{"path", book}}.dump());
  const std::string pdf = at("gradient.pdf");
  ok(s, "file.exportPdf", Json{{"path", pdf}}.dump());
  run("/usr/bin/pdftoppm -r 144 -png " + pdf + " " + at("page"));
  // Down the middle of the cell's reddish and bluish pixels: red near the top, blue near the
  // bottom, an even mix half-way.
  std::ofstream(at("px.py"))
      << "import sys\nfrom PIL import Image\nim=Image.open(sys.argv[1]).convert('RGB')\n"
         "w,h=im.size; px=im.load()\n"
         "pts=[(x,y) for y in range(h) for x in range(w) if px[x,y][1]<40 and "
         "px[x,y][0]+px[x,y][2]>200]\n"
         "x=sorted(p[0] for p in pts)[len(pts)//2]\n"
         "ys=[y for (a,y) in pts if a==x]; top,bottom=min(ys),max(ys)\n"
         "near=lambda p,q: all(abs(a-b)<=40 for a,b in zip(p,q))\n"
         "print(near(px[x,top+2],(255,0,0)), near(px[x,bottom-2],(0,0,255)),"
         " near(px[x,(top+bottom)//2],(128,0,128)), bottom-top>60)\n";
  const std::string seen = run("/usr/bin/python3 " + at("px.py") + " " + at("page-1.png"));
  EXPECT_EQ(seen, "True True True True\n");
}

// A sheet fitted to one page wide and any number of pages tall prints at the largest whole
// percent at which its columns fit the page's width, and on as many pages as LibreOffice
// prints it: twelve columns a little wider than usual fit at 86.8 %, where a fraction of a
// percent too much put the hundredth row on a third page.
TEST_F(PrintPeers, FitToOnePageWidePrintsOnAsManyPagesAsLibreOffice) {
  std::ofstream(at("fit.py")) << "import sys, openpyxl\n"
                                 "wb = openpyxl.Workbook(); ws = wb.active\n"
                                 "cols, rows = int(sys.argv[2]), int(sys.argv[3])\n"
                                 "for r in range(1, rows + 1):\n"
                                 "  for c in range(1, cols + 1): ws.cell(r, c, r * c)\n"
                                 "if len(sys.argv) > 4:\n"
                                 "  ws.column_dimensions['L'].width = float(sys.argv[4])\n"
                                 "ws.sheet_properties.pageSetUpPr.fitToPage = True\n"
                                 "ws.page_setup.fitToWidth = 1; ws.page_setup.fitToHeight = 0\n"
                                 "wb.save(sys.argv[1])\n";
  struct Case {
    std::string args;
    double scale;
  };
  for (const Case& c : std::vector<Case>{
           {"12 100 10", 86}, {"20 100", 52}, {"30 200", 35}, {"15 90", 70}, {"10 60", 100}}) {
    std::string name = "fit_" + c.args;
    std::replace(name.begin(), name.end(), ' ', '_');
    const std::string book = at(name + ".xlsx");
    ASSERT_EQ(run("/usr/bin/python3 " + at("fit.py") + " " + book + " " + c.args), "");
    ok(s, "file.open", Json{{"path", book}}.dump());
    const std::string ours = at(name + ".pdf");
    ok(s, "file.exportPdf", Json{{"path", ours}}.dump());
    const Json preview = ok(s, "file.printPreview", "{}");
    EXPECT_EQ(preview["pageList"][0]["scale"].get<double>(), c.scale) << name;
    for (const auto& p : preview["pageList"])
      EXPECT_EQ(p["columns"], preview["pageList"][0]["columns"]);
    run("/usr/bin/soffice -env:UserInstallation=file://" + at("profile") +
        " --headless --convert-to pdf " + book + " --outdir " + at("lo") + " 2>&1");
    EXPECT_EQ(pdf_pages(ours), pdf_pages(at("lo/" + name + ".pdf"))) << name;
  }
}

// A title longer than its table runs on over the empty cells beside it, and a note in a page's
// last column runs on onto the next page across: both print so, here as in LibreOffice's PDF
// of the same openpyxl workbook (seen as ink on the page, which a cut text lacks: a reader
// still extracts the part of a text its clip hides).
TEST_F(PrintPeers, TextsRunningOverEmptyCellsPrintAsLibreOfficePrintsThem) {
  const std::string book = at("runs.xlsx");
  std::ofstream(at("runs.py"))
      << "import sys, openpyxl\n"
         "wb = openpyxl.Workbook(); ws = wb.active\n"
         "ws['A1'] = 'Quarterly revenue by region and product line, in euros'\n"
         "for r in range(3, 6):\n"
         "    ws.cell(r, 1, r); ws.cell(r, 2, r * 2)\n"
         "ws2 = wb.create_sheet('Wide')\n"
         "for c in range(1, 11): ws2.cell(1, c, 'C%d' % c)\n"
         "ws2.cell(2, 10, 'A note in the last column that runs on past the edge of the page')\n"
         "wb.save(sys.argv[1])\n";
  ASSERT_EQ(run("/usr/bin/python3 " + at("runs.py") + " " + book), "");
  ok(s, "file.open", Json{{"path", book}}.dump());
  const std::string ours = at("ours.pdf");
  ok(s, "file.exportPdf", Json{{"path", ours}, {"sheets", "all"}}.dump());
  run("/usr/bin/soffice -env:UserInstallation=file://" + at("profile") +
      " --headless --convert-to pdf " + book + " --outdir " + at("lo") + " 2>&1");
  const std::string theirs = at("lo/runs.pdf");
  ASSERT_EQ(pdf_pages(theirs), 3);
  EXPECT_EQ(pdf_pages(ours), 3);
  // Ink in a box of the page at 72 dpi (points), from its left margin (0.75 inch).
  std::ofstream(at("ink.py")) << "from PIL import Image\n"
                                 "import sys\n"
                                 "im=Image.open(sys.argv[1]).convert('L')\n"
                                 "x0,y0,x1,y1=(int(v) for v in sys.argv[2:6])\n"
                                 "print(sum(1 for x in range(x0,x1) for y in range(y0,y1) "
                                 "if im.getpixel((x,y))<128))\n";
  const auto ink = [&](const std::string& pdf, int page, const char* box) {
    const std::string png = at("ink-" + std::to_string(page));
    run("/usr/bin/pdftoppm -r 72 -png -singlefile -f " + std::to_string(page) + " -l " +
        std::to_string(page) + " " + pdf + " " + png);
    return std::stoi(run("/usr/bin/python3 " + at("ink.py") + " " + png + ".png " + box));
  };
  for (const std::string& pdf : {theirs, ours}) {
    SCOPED_TRACE(pdf);
    // The title's words past column B (54 + 2 × 48 points), on the first row.
    EXPECT_GT(ink(pdf, 1, "160 70 260 92"), 20);
    // The note's words on the third page, along its second row, from the left margin on.
    EXPECT_GT(ink(pdf, 3, "54 85 250 110"), 20);
  }
}

}  // namespace print_peers_test
