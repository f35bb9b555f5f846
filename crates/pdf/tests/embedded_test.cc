// Text beyond WinAnsiEncoding: each script prints with a subset of an installed face, which
// poppler reads back as the same text and qpdf finds sound; text within the code page stays
// in the standard fonts, byte for byte as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "cellwright_pdf/pdf.h"

namespace cellwright_pdf {
namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return "cannot run " + command;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) out += "\n(failed)";
  return out;
}

bool have_poppler() {
  return std::filesystem::exists("/usr/bin/pdftotext") &&
         std::filesystem::exists("/usr/bin/pdffonts") && std::filesystem::exists("/usr/bin/qpdf");
}

struct Embedded : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    if (!have_poppler()) GTEST_SKIP() << "poppler-utils or qpdf is missing";
    char tmpl[] = "/tmp/cw_pdf_embedded_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string write(PdfDoc doc, const std::string& name) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << std::move(doc).finish();
    return path;
  }
};

// The texts of the four scripts, in the faces of the three families, upright and turned.
TEST_F(Embedded, EveryScriptPrintsAndReadsBack) {
  const struct {
    const char* text;
    Font font;
  } lines[] = {
      {"Latin: Région Ærø", Font{0}},
      {"Кириллица: Съешь же ещё", Font{0}},
      {"Ελληνικά: Γειά σου κόσμε", Font{1}},
      {"中文：销售报表", Font{0}},
      {"日本語のテキスト", Font{2}},
      {"Mixed Ж and 中 in one line", Font{4}},
      {"Mono Фрукты", Font{8}},
      {"Bold Ελλάδα", Font{5}},
  };
  PdfDoc doc;
  Page& page = doc.add_page(595, 842);
  double y = 60;
  for (const auto& l : lines) {
    page.text_rotated(l.font, 0, l.text, 40, y, 14, 0);
    y += 30;
  }
  page.text_rotated(Font{0}, 0, "повёрнутый", 300, 600, 14, -0.5);
  const std::string pdf = write(std::move(doc), "scripts.pdf");
  if (const char* keep = std::getenv("CW_KEEP_PDF"))
    std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);

  EXPECT_NE(run("/usr/bin/qpdf --check " + pdf).find("No syntax or stream encoding errors"),
            std::string::npos);
  const std::string text = run("/usr/bin/pdftotext " + pdf + " -");
  for (const auto& l : lines) EXPECT_NE(text.find(l.text), std::string::npos) << l.text;
  // Turned text reads back in poppler's raw order only.
  EXPECT_NE(run("/usr/bin/pdftotext -raw " + pdf + " -").find("повёрнутый"), std::string::npos);
  EXPECT_EQ(text.find('?'), std::string::npos) << text;

  // pdffonts: the standard fonts unembedded, and every embedded face a subset (a tag and a
  // plus sign before its name) with a ToUnicode map.
  const std::string fonts = run("/usr/bin/pdffonts " + pdf);
  int subsets = 0;
  std::istringstream in(fonts);
  for (std::string row; std::getline(in, row);) {
    if (row.find("CID") == std::string::npos) continue;
    ++subsets;
    EXPECT_TRUE(std::regex_search(row, std::regex("^[A-Z]{6}\\+\\S+ +CID (TrueType|Type 0C)")))
        << row;
    EXPECT_TRUE(std::regex_search(row, std::regex("Identity-H +yes +yes +yes"))) << row;
  }
  // At least a Latin face for Cyrillic and Greek and a CJK face.
  EXPECT_GE(subsets, 2) << fonts;
  EXPECT_NE(fonts.find("Helvetica "), std::string::npos) << fonts;
}

// The face of each text is the one the grid draws it with: the cell family's own face
// while it has the character (Carlito for sans, Liberation Serif for serif, DejaVu Sans
// Mono for monospaced, in their weights), the grid's Chinese fallback for East Asian text.
TEST_F(Embedded, EachTextComesFromTheFaceTheGridDrawsItWith) {
  if (run("/usr/bin/fc-list : family").find("Carlito") == std::string::npos ||
      run("/usr/bin/fc-list : family").find("Noto Sans CJK SC") == std::string::npos)
    GTEST_SKIP() << "the fonts scripts/deps installs are missing";
  const struct {
    const char* text;
    Font font;
    const char* face;
  } cases[] = {
      {"Жук", Font{0}, "+Carlito "},
      {"Жук", Font{1}, "+Carlito-Bold "},
      {"Ωμέγα", Font{4}, "+LiberationSerif "},
      {"Ωμέγα", Font{7}, "+LiberationSerif-BoldItalic "},
      {"Фрукты", Font{8}, "+DejaVuSansMono "},
      {"中文", Font{0}, "+NotoSansCJKsc-Regular "},
      {"中文", Font{4}, "+NotoSansCJKsc-Regular "},
      {"ひらがな", Font{0}, "+NotoSansCJKsc-Regular "},
      {"中文", Font{1}, "+NotoSansCJKsc-Bold "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::string(Font::base_name(c.font)));
    PdfDoc doc;
    doc.add_page(300, 200).text_rotated(c.font, 0, c.text, 20, 50, 12, 0);
    const std::string fonts = run("/usr/bin/pdffonts " + write(std::move(doc), "face.pdf"));
    EXPECT_NE(fonts.find(c.face), std::string::npos) << fonts;
    EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '+'), 1) << fonts;
  }
}

// Pages share the document's faces: each page lists each one, and the subset holds the
// glyphs of every page; the text of each page reads back on its own.
TEST_F(Embedded, PagesShareOneSubsetPerFace) {
  PdfDoc doc;
  doc.add_page(300, 200).text_rotated(Font{0}, 0, "Жук", 20, 50, 12, 0);
  doc.add_page(300, 200).text_rotated(Font{0}, 0, "Лис", 20, 50, 12, 0);
  const std::string pdf = write(std::move(doc), "pages.pdf");
  EXPECT_NE(run("/usr/bin/pdftotext -f 1 -l 1 " + pdf + " -").find("Жук"), std::string::npos);
  EXPECT_NE(run("/usr/bin/pdftotext -f 2 -l 2 " + pdf + " -").find("Лис"), std::string::npos);
  const std::string fonts = run("/usr/bin/pdffonts " + pdf);
  EXPECT_EQ(std::count(fonts.begin(), fonts.end(), '+'), 1) << fonts;
}

// Text the code page holds writes what it always wrote: one standard font line and one
// literal string; a character beyond it switches font for its own run only.
TEST_F(Embedded, RunsSwitchFontsOnlyWhereTheCodePageEnds) {
  Page latin(100, 100);
  latin.text_rotated(Font{0}, 0, "Café €", 10, 20, 10, 0);
  EXPECT_EQ(latin.content(),
            "BT\n0 0 0 rg\n/F1 10 Tf\n1 0 0 1 10 80 Tm\n(Caf\\351 \\200) Tj\nET\n");
  EXPECT_EQ(latin.fonts_used(), 1);

  Page mixed(100, 100);
  mixed.text_rotated(Font{0}, 0,
                     "a\xD0\x96"
                     "b",
                     10, 20, 10, 0);  // a Ж b
  const std::string& c = mixed.content();
  EXPECT_TRUE(std::regex_search(
      c, std::regex("^BT\n0 0 0 rg\n/F1 10 Tf\n1 0 0 1 10 80 Tm\n\\(a\\) Tj\n/E[0-9a-f]{8} 10 "
                    "Tf\n<[0-9A-F]{4}> Tj\n/F1 10 Tf\n\\(b\\) Tj\nET\n$")))
      << c;
  // A character no face has stays a question mark in the standard font.
  Page none(100, 100);
  none.text_rotated(Font{0}, 0, "x\xCD\xB8", 10, 20, 10, 0);  // U+0378, unassigned
  EXPECT_NE(none.content().find("(x?) Tj"), std::string::npos) << none.content();
}

// Measured as printed: the width the print path wraps with is the width the PDF gives the
// glyph, read back from the CIDFont's W array.
TEST_F(Embedded, MeasuredWidthsAreTheWidthsTheFileGives) {
  PdfDoc doc;
  doc.add_page(300, 200).text_rotated(Font{0}, 0, "\xD0\x96", 20, 50, 10, 0);  // Ж
  const std::string bytes = std::move(doc).finish();
  std::smatch m;
  ASSERT_TRUE(std::regex_search(bytes, m, std::regex("/W \\[\\d+ \\[(\\d+)\\]\\]")));
  EXPECT_EQ(std::stoi(m[1]), Font::char_width(Font{0}, U'\u0416'));
  EXPECT_DOUBLE_EQ(text_width(Font{0}, 10, "\xD0\x96"),
                   10.0 * Font::char_width(Font{0}, U'\u0416') / 1000.0);
  EXPECT_NE(Font::char_width(Font{0}, U'\u0416'), 556);
}

}  // namespace
}  // namespace cellwright_pdf
