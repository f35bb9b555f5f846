// Printing against real peers: a workbook written by python3-openpyxl (styles, merges,
// borders, wrapped and rotated text, headers and footers, print titles, a manual break, fit
// to page) is printed to PDF; qpdf checks the file, poppler reads its text and pages, and
// LibreOffice's PDF of the same workbook gives the page count to compare. Page setup written
// to xlsx is read back by openpyxl.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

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
       {"Region", "Quarter", "North", "2,469.00", "Merged", "A long note that",
        "wraps inside its cell", "Confidential", "Page 1 of 5", "Page 4 of 5", "4200"})
    EXPECT_NE(text.find(want), std::string::npos) << want;
  // The title row repeats on the second page of Report.
  const std::string second = run("/usr/bin/pdftotext -f 2 -l 2 " + ours + " -");
  EXPECT_NE(second.find("Region"), std::string::npos);

  const std::string theirs = at("book.pdf");
  run("/usr/bin/soffice -env:UserInstallation=file://" + at("profile") +
      " --headless --convert-to pdf " + book + " --outdir " + dir.string() + " 2>&1");
  EXPECT_EQ(pdf_pages(theirs), pdf_pages(ours));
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

}  // namespace print_peers_test
