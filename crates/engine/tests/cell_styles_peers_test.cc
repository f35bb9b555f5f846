// Cell styles through a save, read back by python3-openpyxl: the cells of an openpyxl
// workbook keep the named style they had, a built-in style applied here is named in the saved
// file for the cells it was given to, and gradient fills keep their gradients.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine_fixture.h"

namespace cell_styles_peers_test {

using engine_fixture::Book;
using engine_fixture::Json;
using engine_fixture::ok;
using engine_fixture::run;

struct CellStylesPeers : Book {
  std::filesystem::path dir;
  void SetUp() override {
    Book::SetUp();
    if (!run("/usr/bin/python3 -c 'import openpyxl' 2>&1").empty())
      GTEST_SKIP() << "python3-openpyxl is missing";
    char tmpl[] = "/tmp/cw_cell_styles_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  std::string at(const std::string& name) const { return (dir / name).string(); }
  // The book that an openpyxl script (its workbook `wb` saved to the path given it) makes.
  std::string make_book(const std::string& name, const std::string& script) {
    std::ofstream(at("make.py")) << "import sys, openpyxl\nfrom openpyxl.styles import *\n"
                                    "wb = openpyxl.Workbook(); ws = wb.active\n"
                                 << script << "wb.save(sys.argv[1])\n";
    EXPECT_EQ(run("/usr/bin/python3 " + at("make.py") + " " + at(name)), "");
    return at(name);
  }
  // The book opened and saved again here.
  std::string resaved(const std::string& book) {
    ok(s, "file.open", Json{{"path", book}}.dump());
    ok(s, "file.saveAs", Json{{"path", at("saved.xlsx")}}.dump());
    return at("saved.xlsx");
  }
  // Each listed cell of the saved book as openpyxl reads it: its style name, font colour and
  // fill colour, one line a cell.
  std::string read_back(const std::string& book, const std::string& cells) {
    std::ofstream(at("read.py"))
        << "import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
           "for a in sys.argv[2].split():\n"
           "  c = ws[a]\n"
           "  print(a, c.style, c.font.color.rgb if c.font.color is not None else None,"
           " c.fill.fgColor.rgb, c.number_format)\n";
    return run("/usr/bin/python3 " + at("read.py") + " " + book + " '" + cells + "' 2>&1");
  }
};

// The cells of an openpyxl workbook in "Good", "Bad", "Neutral" and "Percent" read back in
// those styles after a save here; they read back as "Normal", with the same formatting.
TEST_F(CellStylesPeers, AWorkbooksNamedStylesStayOnItsCells) {
  const std::string book = make_book(
      "named.xlsx",
      "for a, name in (('A1','Good'), ('A2','Bad'), ('A3','Neutral'), ('A4','Percent')):\n"
      "  ws[a] = 1; ws[a].style = name\n"
      "ws['A5'] = 'plain'\n");
  const std::string cells = "A1 A2 A3 A4 A5";
  const std::string before = read_back(book, cells);
  ASSERT_NE(before.find("A1 Good FF006100 FFC6EFCE"), std::string::npos) << before;
  EXPECT_EQ(read_back(resaved(book), cells), before);
}

// "Good", "Heading 1" and "Percent" applied here are named in the saved file, with their
// formatting; a cell formatted the same way by hand is not in the style.
TEST_F(CellStylesPeers, AppliedBuiltInStylesAreNamedInTheSavedFile) {
  set("B2", "7");
  set("B3", "Title");
  set("B4", "0.25");
  ok(s, "home.cellStyle", R"({"range":"B2","name":"Good"})");
  ok(s, "home.cellStyle", R"({"range":"B3","name":"Heading 1"})");
  ok(s, "home.cellStyle", R"({"range":"B4","name":"Percent"})");
  const std::string saved = at("applied.xlsx");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());
  const std::string seen = read_back(saved, "B2 B3 B4 B5");
  EXPECT_NE(seen.find("B2 Good FF006100 FFC6EFCE General"), std::string::npos) << seen;
  EXPECT_NE(seen.find("B3 Heading 1 "), std::string::npos) << seen;
  EXPECT_NE(seen.find("B4 Percent "), std::string::npos) << seen;
  EXPECT_NE(seen.find(" 0%"), std::string::npos) << seen;
  EXPECT_NE(seen.find("B5 Normal "), std::string::npos) << seen;
  // Undone, the style is no longer the workbook's own.
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  ok(s, "edit.undo");
  EXPECT_TRUE(doc().workbook->cell_styles.empty());
}

// Gradient fills, linear at an angle and along a path, read back by openpyxl as they were
// written; they came back as solid fills of their first colour.
TEST_F(CellStylesPeers, GradientFillsSurviveASave) {
  const std::string book = make_book(
      "gradients.xlsx",
      "ws['A1'].fill = GradientFill(degree=45, stop=('FFFF0000', 'FF0000FF'))\n"
      "ws['A2'].fill = GradientFill(type='path', left=0.5, right=0.5, top=0.5, bottom=0.5,"
      " stop=(Color(theme=0), Color(theme=4, tint=0.4)))\n"
      "ws['A3'].fill = GradientFill(degree=90, stop=('FFFFFF00', 'FF00FF00', 'FF00FFFF'))\n");
  std::ofstream(at("fills.py"))
      << "import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
         "for a in ('A1', 'A2', 'A3'):\n"
         "  f = ws[a].fill\n"
         "  print(a, f.tagname, getattr(f, 'type', None), getattr(f, 'degree', None),"
         " [getattr(f, k, None) for k in ('left', 'right', 'top', 'bottom')],"
         " [(s.position, s.color.rgb if s.color.type == 'rgb' else (s.color.theme, s.color.tint))"
         " for s in getattr(f, 'stop', [])])\n";
  const std::string before = run("/usr/bin/python3 " + at("fills.py") + " " + book + " 2>&1");
  ASSERT_NE(before.find("A1 gradientFill linear 45.0"), std::string::npos) << before;
  const std::string saved = resaved(book);
  EXPECT_EQ(run("/usr/bin/python3 " + at("fills.py") + " " + saved + " 2>&1"), before);
  // A fill colour given to a gradient cell takes the gradient's place.
  ok(s, "home.fillColor", R"({"range":"A3","color":"#FFFF00"})");
  ok(s, "file.saveAs", Json{{"path", saved}}.dump());
  const std::string after = run("/usr/bin/python3 " + at("fills.py") + " " + saved + " 2>&1");
  EXPECT_NE(after.find("A3 patternFill None None"), std::string::npos) << after;
  EXPECT_NE(after.find("A1 gradientFill linear 45.0"), std::string::npos) << after;
}

}  // namespace cell_styles_peers_test
