// Printed text in every script: characters the standard PDF fonts cannot encode print with
// an embedded subset of the font the grid draws them with, Calibri prints in the face the
// grid draws it with, and a book whose text is all Windows-1252 in the standard families
// prints exactly the file it printed before fonts were embedded.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "engine_fixture.h"
#include "pdf_streams.h"
#include "plv_base/read_file.h"

namespace print_fonts_test {

using engine_fixture::Book;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

// The whole of a file the test wrote or keeps; empty when it cannot be read.
std::string read_file(const std::string& path) {
  return plv_base::read_file(path, 64u << 20).value_or(std::string());
}

// A file as its pages are drawn: each stream as it reads once inflated, without what depends
// on the packed bytes (the filter, the lengths and the cross-reference table's offsets).
std::string as_drawn(const std::string& pdf) {
  const std::string drawn = std::regex_replace(
      pdf_streams::inflated(pdf), std::regex(" /Filter /FlateDecode| /Length \\d+"), "");
  // A compressed stream ends on a line of its own.
  const std::string ended = std::regex_replace(drawn, std::regex("\n\nendstream"), "\nendstream");
  return ended.substr(0, ended.find("\nxref\n"));
}

struct PrintFonts : Book {
  std::filesystem::path dir;
  void SetUp() override {
    Book::SetUp();
    char tmpl[] = "/tmp/cw_print_fonts_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
};

// Every face of the three standard families (Arial, Times New Roman, Courier New), accented
// letters, the code page's own marks (€, curly quotes, dashes, the ellipsis), a wrapped cell,
// numbers and a header and footer.
void fill_latin_book(engine_fixture::Session& s) {
  ok(s, "range.setValues",
     R"~({"range":"A1","values":[
       ["Région","Qualität","Prix €","Total"],
       ["Café “crème”","naïve – façade","1234.5","=C2*2"],
       ["Smørrebrød","Ærø — Ålborg…","‰ ™ • †","=SUM(C2:C3)"],
       ["A long text that wraps inside its narrow cell, with ÿ and ß","x","42","=C4/7"]]})~");
  // A font with no face of its own in print: the book prints in the standard fonts alone.
  ok(s, "home.fontName", R"({"range":"A1:D4","name":"Verdana"})");
  ok(s, "home.bold", R"({"range":"A1:D1"})");
  ok(s, "home.italic", R"({"range":"A2"})");
  ok(s, "home.fontName", R"({"range":"B2:B3","name":"Times New Roman"})");
  ok(s, "home.fontName", R"({"range":"C2:C3","name":"Courier New"})");
  ok(s, "home.wrapText", R"({"range":"A4"})");
  ok(s, "pageLayout.pageSetup",
     R"({"header":"&LQuarterly report&RPage &P of &N","footer":"&CConfidential – draft"})");
}

// The golden file was printed by the writer as it was before fonts were embedded (and before
// its streams were compressed), and looked at (pdftoppm) then: every glyph above is on the
// page. The export draws the same.
TEST_F(PrintFonts, ALatinOnlyBookPrintsTheFileItPrintedBefore) {
  // Faces this process opened for another book change nothing in it.
  {
    engine_fixture::Session other;
    other.new_workbook();
    ok(other, "range.setValues", R"({"range":"A1","values":[["Жук","中文","Ω"]]})");
    ok(other, "file.exportPdf", Json{{"path", at("other.pdf")}}.dump());
  }
  fill_latin_book(s);
  const std::string out = at("latin.pdf");
  ok(s, "file.exportPdf", Json{{"path", out}}.dump());
  const std::string golden = std::string(plv_test_data_dir) + "/print_latin_golden.pdf";
  const std::string ours = read_file(out);
  ASSERT_FALSE(ours.empty());
  EXPECT_TRUE(as_drawn(ours) == as_drawn(read_file(golden))) << "the Latin-only export changed";
  EXPECT_EQ(ours.find("FontFile"), std::string::npos);
}

// Whether the face the grid draws Calibri with is installed: Calibri, or Carlito.
bool have_calibri_face() {
  return !run("fc-list : family | grep -i -x -E 'calibri|carlito'").empty();
}

bool have_poppler() {
  return std::filesystem::exists("/usr/bin/pdftotext") &&
         std::filesystem::exists("/usr/bin/pdffonts") && std::filesystem::exists("/usr/bin/qpdf");
}

// A sheet of names in four scripts with a Chinese header and footer, exported as a user
// exports it: every text reads back from the file, qpdf finds it sound, and the faces that
// carry the non-Latin text are embedded subsets.
TEST_F(PrintFonts, ASheetInFourScriptsPrintsEveryText) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils or qpdf is missing";
  ok(s, "range.setValues",
     R"~({"range":"A1","values":[
       ["Name","Имя","Όνομα","姓名"],
       ["Müller","Иванов","Παπαδόπουλος","王小明"],
       ["Dvořák","Сергеевна","Αθηνά","株式会社"],
       ["Total",3,"=B2&\"-\"&C2","=\"合计\"&D2"]]})~");
  ok(s, "home.bold", R"({"range":"A1:D1"})");
  ok(s, "home.columnWidth", R"({"cols":"A:D","chars":24})");
  ok(s, "pageLayout.pageSetup", R"({"header":"&C销售报表 第&P页","footer":"&LПодвал Υποσέλιδο"})");
  const std::string out = at("scripts.pdf");
  ok(s, "file.exportPdf", Json{{"path", out}}.dump());
  if (const char* keep = std::getenv("CW_KEEP_PDF"))
    std::filesystem::copy_file(out, keep, std::filesystem::copy_options::overwrite_existing);

  EXPECT_NE(run("/usr/bin/qpdf --check " + out).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string text = run("/usr/bin/pdftotext " + out + " -");
  for (const char* want : {"Имя", "Όνομα", "姓名", "Müller", "Иванов", "Παπαδόπουλος", "王小明",
                           "Dvořák", "Сергеевна", "Αθηνά", "株式会社", "Иванов-Παπαδόπουλος",
                           "合计王小明", "销售报表 第1页", "Подвал Υποσέλιδο"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  EXPECT_EQ(text.find('?'), std::string::npos) << text;
  const std::string fonts = run("/usr/bin/pdffonts " + out);
  EXPECT_NE(fonts.find("CID Type 0C"), std::string::npos) << fonts;   // the CJK face
  EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;  // Cyrillic and Greek
  for (const char* row : {"Identity-H       yes yes yes"})
    EXPECT_NE(fonts.find(row), std::string::npos) << fonts;
  // The Latin header in the bold face the grid draws Calibri with.
  if (have_calibri_face()) {
    EXPECT_TRUE(std::regex_search(fonts, std::regex("\\+(Calibri|Carlito)-Bold +CID TrueType")))
        << fonts;
  } else {
    EXPECT_NE(fonts.find("Helvetica-Bold"), std::string::npos) << fonts;
  }
}

// The first installed of the families, as fontconfig names them, with its spaces removed as a
// PostScript name has them; empty when none is.
std::string first_installed(std::initializer_list<const char*> families) {
  const std::string installed = "\n" + run("fc-list : family") + "\n";
  for (const char* f : families) {
    if (installed.find(std::string("\n") + f + "\n") == std::string::npos &&
        installed.find(std::string("\n") + f + ",") == std::string::npos &&
        installed.find(std::string(",") + f + "\n") == std::string::npos)
      continue;
    std::string name = f;
    std::erase(name, ' ');
    return name;
  }
  return {};
}

// Cells in Arial, a chart and a text box print in the faces the grid draws them with, each
// embedded: Arial's metric twin for the cells, the window's own face for the chart's texts
// and Calibri's for the shape's, so that each text is as wide on paper as on the screen.
TEST_F(PrintFonts, ArialCellsChartsAndShapesPrintInTheFacesTheGridDrawsThem) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils or qpdf is missing";
  const std::string arial = first_installed({"Arial", "Liberation Sans", "Arimo"});
  const std::string chart = first_installed(
      {"Helvetica Neue", "Segoe UI", "Cantarell", "Noto Sans", "DejaVu Sans", "Liberation Sans"});
  if (arial.empty() || chart.empty() || !have_calibri_face())
    GTEST_SKIP() << "the faces the grid draws with are not installed";
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["Quarter","Sales"],["Q1",12],["Q2",15],["Q3",9]]})");
  ok(s, "home.fontName", R"({"range":"A1:B4","name":"Arial"})");
  ok(s, "home.bold", R"({"range":"A1:B1"})");
  ok(s, "insert.chart",
     R"({"range":"A1:B4","type":"column","title":"Sales by quarter","at":"D2"})");
  ok(s, "insert.textBox", R"({"at":"D20","text":"Boxed words"})");
  const std::string out = at("faces.pdf");
  ok(s, "file.exportPdf", Json{{"path", out}}.dump());
  EXPECT_NE(run("/usr/bin/qpdf --check " + out).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string text = run("/usr/bin/pdftotext " + out + " -");
  for (const char* want : {"Quarter", "Sales", "Q3", "Sales by quarter", "Boxed words"})
    EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
  const std::string fonts = run("/usr/bin/pdffonts " + out);
  for (const std::string& face : {arial + "(-Regular)?", arial + "-Bold", chart + "(-Regular)?",
                                  std::string("(Calibri|Carlito)")})
    EXPECT_TRUE(std::regex_search(fonts, std::regex("\\+" + face + " +CID TrueType")))
        << face << " in\n"
        << fonts;
  // Nothing prints in a standard font the viewer would substitute.
  EXPECT_EQ(fonts.find("Helvetica"), std::string::npos) << fonts;
}

}  // namespace print_fonts_test
