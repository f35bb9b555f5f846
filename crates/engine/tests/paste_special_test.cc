#include <gtest/gtest.h>

#include <map>

#include "engine_fixture.h"

namespace paste_special_test {

using namespace cellwright_engine;
using cellwright_core::addr::CellRef;
using engine_fixture::Book;
using engine_fixture::fails;
using engine_fixture::Json;
using engine_fixture::ok;

struct Special : Book {
  std::string formula(const char* a1, std::size_t si = 0) {
    auto c = *CellRef::parse(a1);
    const auto* cell = doc().workbook->sheet(si)->cells.get(c.row, c.col);
    return cell && cell->formula ? "=" + cell->formula->text() : std::string();
  }
  void copy(std::string_view range) {
    ok(s, "edit.copy", "{\"range\":\"" + std::string(range) + "\"}");
  }
  Json special(std::string_view params) { return ok(s, "edit.pasteSpecial", params); }
  // Makes the cell bold outside any command and gives the style id.
  cellwright_model::style::StyleId embolden(const char* a1) {
    auto c = *CellRef::parse(a1);
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
    const auto id = wb->styles.derive(wb->sheet(0)->style_id(c.row, c.col),
                                      [](auto& st) { st.font.bold = true; });
    wb->sheet_mut(0)->set_style(c.row, c.col, id);
    doc().workbook = wb;
    return id;
  }
  void add_sheet(const char* name) {
    auto wb = std::make_shared<cellwright_model::workbook::Workbook>(*doc().workbook);
    wb->sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>(name));
    doc().workbook = wb;
    doc().calc.rebuild(*wb);
  }
};

TEST_F(Special, FormulasShiftToTheirNewPlace) {
  set("A1", "=B1");
  copy("A1");
  special(R"({"at":"A5"})");
  EXPECT_EQ(formula("A5"), "=B5");
  set("B1", "=A1");
  copy("B1");
  special(R"({"at":"Z1"})");
  EXPECT_EQ(formula("Z1"), "=Y1");
  set("B2", "=A1");
  copy("B2");
  special(R"({"at":"A1"})");
  EXPECT_EQ(formula("A1"), "=#REF!");
  // A block that is not a divisor of the selection pastes once.
  set("A1", "1");
  set("B1", "2");
  copy("A1:B1");
  ok(s, "selection.set", R"({"range":"C1:E1"})");
  EXPECT_EQ(special("{}")["pasted"], "C1:D1");
  EXPECT_EQ(value("E1"), nullptr);
}

TEST_F(Special, OperationsCombineNumbers) {
  struct Case {
    const char* source;
    const char* target;
    const char* op;
    Json want;
    std::string want_formula;
  } cases[] = {
      {"5", "10", "add", 15, ""},
      {"5", "abc", "add", "abc", ""},
      {"5", "=A9", "add", nullptr, "=(A9)+5"},
      {"2", "=A9+1", "multiply", nullptr, "=(A9+1)*2"},
      {"", "7", "divide", Json::parse(R"({"error":"#DIV/0!"})"), ""},
      {"3", "10", "subtract", 7, ""},
      {"4", "10", "frobnicate", 4, ""},
      {"x", "10", "add", "x", ""},
  };
  for (const auto& c : cases) {
    ok(s, "edit.clearAll", R"({"range":"A1:C3"})");
    if (*c.source) set("A1", c.source);
    set("C3", c.target);
    copy("A1");
    Json p = Json::object();
    p["at"] = "C3";
    p["what"] = "values";
    p["operation"] = c.op;
    special(p.dump());
    EXPECT_EQ(formula("C3"), c.want_formula) << c.source << " " << c.op << " " << c.target;
    if (c.want_formula.empty()) {
      EXPECT_EQ(value("C3"), c.want) << c.source << c.op << c.target;
    }
  }
}

TEST_F(Special, ModesChooseWhatArrives) {
  set("A1", "=1+1");
  const auto bold = embolden("A1");
  set("C1", "9");
  copy("A1");
  special(R"({"at":"C1","what":"values"})");
  EXPECT_EQ(formula("C1"), "");
  EXPECT_EQ(value("C1"), 2);
  EXPECT_NE(sheet().cells.get(0, 2)->style, bold);
  special(R"({"at":"C1","what":"formats"})");
  EXPECT_EQ(value("C1"), 2);
  EXPECT_EQ(sheet().cells.get(0, 2)->style, bold);
  set("D1", "kept");
  special(R"({"at":"D1","what":"comments"})");
  EXPECT_EQ(value("D1"), "kept");
  EXPECT_EQ(fails(s, "edit.pasteSpecial", R"({"what":"Values"})"),
            "invalid parameters for `edit.pasteSpecial`: unknown `what`: Values");
}

TEST_F(Special, SkipBlanksTransposeAndLinks) {
  set("A1", "1");
  set("C1", "3");
  set("E5", "keep");
  set("F5", "old");
  copy("A1:C1");
  special(R"({"at":"D5","skipBlanks":true})");
  EXPECT_EQ(value("E5"), "keep");
  special(R"({"at":"G1","transpose":true})");
  EXPECT_EQ(value("G1"), 1);
  EXPECT_EQ(value("G2"), nullptr);
  EXPECT_EQ(value("G3"), 3);
  EXPECT_EQ(doc().selection.a1(), "G1:G3");
  set("B2", "5");
  copy("B2");
  special(R"({"at":"D4","link":true})");
  EXPECT_EQ(formula("D4"), "=B2");
  add_sheet("Two Words");
  // Pasting into another sheet names the source sheet.
  special(R"({"at":"D4","link":true,"sheet":1})");
  EXPECT_EQ(formula("D4", 1), "=Sheet1!B2");
}

// A merged cell shows its first cell alone: a paste that would put content into the cells it
// covers is refused and changes nothing, while one that fills only its first cell, brings a
// merged area of its own over it or leaves the covered cells blank goes ahead.
TEST_F(Special, APasteIntoTheCoveredCellsOfAMergedCellIsRefused) {
  const std::string refused = "We can't do that to a merged cell.";
  struct Case {
    const char* what;
    const char* copied;  // A1:B2 (1, 3 over 2, 4), A5:B5 (5 and a blank) or the merged H1:I2
    const char* params;  // pasted onto E1, where E2:F2 is merged
    const char* error;   // empty when the paste goes ahead, leaving F2 blank
  };
  const std::vector<Case> cases = {
      {"values", "A1:B2", R"({"at":"E1","what":"values"})", refused.c_str()},
      {"all", "A1:B2", R"({"at":"E1"})", refused.c_str()},
      {"formulas", "A1:B2", R"({"at":"E1","what":"formulas"})", refused.c_str()},
      {"add", "A1:B2", R"({"at":"E1","what":"values","operation":"add"})", refused.c_str()},
      {"link", "A1:B2", R"({"at":"E1","link":true})", refused.c_str()},
      {"transpose", "A1:B2", R"({"at":"E1","transpose":true})", refused.c_str()},
      {"the first cell only", "A1", R"({"at":"E2","what":"values"})", ""},
      {"blanks over the covered cell", "A5:B5", R"({"at":"E2","what":"values"})", ""},
      {"a row over the merged cell", "A1:B1", R"({"at":"E2","skipBlanks":true,"what":"values"})",
       refused.c_str()},
      {"formats alone", "A1:B2", R"({"at":"E1","what":"formats"})", ""},
      {"a merged source over it", "H1:I2", R"({"at":"E1"})", ""},
  };
  for (const auto& k : cases) {
    ok(s, "edit.clearAll", R"({"range":"A1:K9"})");
    set("A1", "1");
    set("B1", "3");
    set("A2", "2");
    set("B2", "4");
    set("A5", "5");
    set("H1", "9");
    ok(s, "home.mergeCells", R"({"range":"H1:I2"})");
    ok(s, "home.mergeCells", R"({"range":"E2:F2"})");
    set("E2", "kept");
    copy(k.copied);
    const auto before = doc().workbook;
    if (*k.error) {
      EXPECT_EQ(fails(s, "edit.pasteSpecial", k.params), k.error) << k.what;
      EXPECT_EQ(doc().workbook, before) << k.what;
      EXPECT_EQ(value("E2"), "kept") << k.what;
    } else {
      special(k.params);
      EXPECT_EQ(value("F2"), Json()) << k.what;
    }
  }
}

// Formats pasted into the cells a merged area covers are refused as content is when a covered
// cell would take a format other than the one the area shows: it would stand there unseen but
// for its borders. A paste onto the first cell alone, one that gives the whole area one format
// (a cell pasted over the selected area), or one that brings a merged area of its own over it
// goes ahead. Such formats were written into the covered cells.
TEST_F(Special, FormatsPastedIntoTheCoveredCellsOfAMergedCellAreRefused) {
  struct Case {
    const char* what;
    const char* copied;  // A1:B2: bold A1, italic B1 and B2, plain A2; or the merged H1:I1
    const char* at;      // where E2:F2 is merged; empty: over the selected E2:F2
    bool refused;
  };
  const Case cases[] = {
      {"a block over the area", "A1:B2", "E1", true},
      {"one cell onto a covered cell", "A1", "F2", true},
      {"a row onto the area", "A1:B1", "E2", true},
      {"one cell onto the first cell", "A1", "E2", false},
      {"one cell over the selected area", "A1", "", false},
      {"a merged source over the area", "H1:I1", "E2", false},
      {"beside the area", "A1:B2", "G1", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    ok(s, "edit.clearAll", R"({"range":"A1:K9"})");
    ok(s, "home.mergeCells", R"({"range":"H1:I1"})");
    ok(s, "home.bold", R"({"range":"A1"})");
    ok(s, "home.italic", R"({"range":"B1:B2"})");
    ok(s, "home.bold", R"({"range":"H1:I1"})");
    ok(s, "home.mergeCells", R"({"range":"E2:F2"})");
    copy(k.copied);
    ok(s, "selection.set", R"({"range":"E2:F2"})");
    const auto before = doc().workbook;
    const std::string params =
        *k.at ? std::string(R"({"what":"formats","at":")") + k.at + "\"}" : R"({"what":"formats"})";
    if (k.refused) {
      EXPECT_EQ(fails(s, "edit.pasteSpecial", params), "We can't do that to a merged cell.");
      EXPECT_EQ(doc().workbook, before);
      continue;
    }
    special(params);
    EXPECT_NE(doc().workbook, before);
    // Pasted over the whole area, its cells hold the format it shows.
    if (!*k.at) {
      EXPECT_EQ(sheet().style_id(1, 5), sheet().style_id(1, 4));
    }
  }
}

TEST_F(Special, CutCellsMoveAndFormulasFollow) {
  set("B1", "4");
  set("A1", "=B1");
  set("E9", "=A1");
  ok(s, "edit.cut", R"({"range":"A1"})");
  EXPECT_EQ(ok(s, "edit.paste", R"({"at":"C3"})")["pasted"], "C3");
  EXPECT_EQ(formula("C3"), "=B1");
  EXPECT_EQ(sheet().cells.get(0, 0), nullptr);
  EXPECT_EQ(formula("E9"), "=C3");
  EXPECT_EQ(value("E9"), 4);
  EXPECT_FALSE(s.clipboard);
  // "values" after a cut copies and keeps the clipboard.
  ok(s, "edit.cut", R"({"range":"C3"})");
  special(R"({"at":"D3","what":"values"})");
  EXPECT_TRUE(s.clipboard);
  EXPECT_EQ(formula("C3"), "=B1");
}

// What the cells hold beside their values, one line per position of the sheet: its
// note or thread (text, then each reply) and its link's target.
std::string attached(const cellwright_model::sheet::Sheet& sh) {
  std::map<std::string, std::string> lines;
  for (const auto& [pos, c] : sh.comments) {
    std::string& l = lines[pos.a1()];
    l += std::string(c.threaded ? " thread " : " note ") + c.text;
    for (const auto& [who, text] : c.replies) l += " / " + who + ": " + text;
  }
  for (const auto& [pos, link] : sh.hyperlinks)
    lines[pos.a1()] += std::string(link.external ? " web " : " place ") + link.target;
  std::string out;
  for (const auto& [a1, l] : lines) out += a1 + l + "\n";
  return out;
}

// Cut and pasted cells take their notes, threads with their replies and links along, on the
// sheet or onto another: nothing stays behind, and a link into the moved cells follows them.
// Undo gives everything back where it was, redo moves it again.
TEST_F(Special, CutCellsTakeTheirNotesThreadsAndLinksAlong) {
  add_sheet("Other");
  set("A1", "x");
  ok(s, "review.newNote", R"({"cell":"A1","text":"hello"})");
  ok(s, "insert.link", R"({"cell":"A1","target":"https://example.com"})");
  ok(s, "review.newComment", R"({"cell":"A2","text":"why?"})");
  ok(s, "review.replyComment", R"({"cell":"A2","text":"because","author":"Ann"})");
  ok(s, "insert.link", R"({"cell":"A2","target":"Sheet1!A1"})");
  ok(s, "review.newNote", R"({"cell":"D9","text":"stays"})");
  const std::string before = attached(sheet());
  ASSERT_EQ(before,
            "A1 note hello web https://example.com\n"
            "A2 thread why? / Ann: because place Sheet1!A1\n"
            "D9 note stays\n");
  struct Case {
    const char* paste;
    std::size_t to;
    const char* here;   // what sheet 0 holds afterwards
    const char* there;  // what the target sheet holds, when it is another one
  } cases[] = {
      {R"({"at":"C3"})", 0,
       "C3 note hello web https://example.com\n"
       "C4 thread why? / Ann: because place Sheet1!C3\n"
       "D9 note stays\n",
       ""},
      {R"({"at":"C3","sheet":"Other"})", 1, "D9 note stays\n",
       "C3 note hello web https://example.com\n"
       "C4 thread why? / Ann: because place Other!C3\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paste);
    ok(s, "edit.cut", R"({"range":"A1:A2"})");
    special(c.paste);
    EXPECT_EQ(value(c.to ? "Other!C3" : "C3"), "x");
    EXPECT_EQ(attached(sheet()), c.here);
    if (c.to) {
      EXPECT_EQ(attached(sheet(c.to)), c.there);
    }
    ok(s, "edit.undo");
    EXPECT_EQ(attached(sheet()), before);
    EXPECT_EQ(attached(sheet(1)), "");
    ok(s, "edit.redo");
    EXPECT_EQ(attached(sheet()), c.here);
    ok(s, "edit.undo");
  }
}

// A copy pasted whole brings the links as well as the notes, and leaves the source as it was;
// each narrower kind of paste brings what it names and no more.
TEST_F(Special, PastedCopiesBringLinksWithTheWholeCell) {
  set("A1", "x");
  ok(s, "review.newNote", R"({"cell":"A1","text":"hello"})");
  ok(s, "insert.link", R"({"cell":"A1","target":"https://example.com"})");
  const std::string source = "A1 note hello web https://example.com\n";
  ASSERT_EQ(attached(sheet()), source);
  struct Case {
    const char* what;
    const char* at;
    const char* pasted;  // what the target holds afterwards
  } cases[] = {
      {"all", "C3", "C3 note hello web https://example.com\n"},
      {"comments", "C4", "C4 note hello\n"},
      {"notes", "C5", "C5 note hello\n"},
      {"formats", "C6", ""},
      {"values", "C7", ""},
      {"formulas", "C8", ""},
      {"allExceptBorders", "C9", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ok(s, "edit.copy", R"({"range":"A1"})");
    special(Json{{"at", c.at}, {"what", c.what}}.dump());
    EXPECT_EQ(attached(sheet()), source + c.pasted);
    ok(s, "edit.undo");
  }
  // A source without a link leaves the target's link alone, as with notes.
  ok(s, "edit.copy", R"({"range":"B1"})");
  special(R"({"at":"A1"})");
  EXPECT_EQ(attached(sheet()), source);
}

// A list cut whole takes its AutoFilter along, on its sheet or onto another one, and the rows
// its criteria hide with it: shown again where the list was, hidden where its cells are now.
TEST_F(Special, AListCutWholeTakesItsFilterAlong) {
  add_sheet("Other");
  ok(s, "range.setValues", R"({"range":"A1","values":[["n","m"],[1,"a"],[2,"b"],[3,"c"]]})");
  ok(s, "data.filter", R"({"range":"A1:B4"})");
  ok(s, "data.filterBy", R"({"column":"A","values":["1","3"]})");
  // Each sheet's filter range and its hidden rows, as one line.
  const auto filtered = [&](std::size_t si) {
    const auto& sh = sheet(si);
    std::string out = sh.autofilter ? sh.autofilter->range.a1() : "none";
    for (const auto& [row, info] : sh.rows)
      if (info.hidden) out += " " + std::to_string(row + 1);
    return out;
  };
  ASSERT_EQ(filtered(0), "A1:B4 3");
  struct Case {
    const char* paste;
    const char* here;
    const char* there;
  } cases[] = {
      {R"({"at":"D10"})", "D10:E13 12", "none"},
      {R"({"at":"D10","sheet":"Other"})", "none", "D10:E13 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paste);
    ok(s, "edit.cut", R"({"range":"A1:B4"})");
    special(c.paste);
    EXPECT_EQ(filtered(0), c.here);
    EXPECT_EQ(filtered(1), c.there);
    ok(s, "edit.undo");
    EXPECT_EQ(filtered(0), "A1:B4 3");
  }
  // Part of the list cut leaves the filter where it is, and so does a cut onto a sheet that
  // has an AutoFilter of its own.
  ok(s, "edit.cut", R"({"range":"A1:B3"})");
  special(R"({"at":"D10"})");
  EXPECT_EQ(filtered(0), "A1:B4 3");
  ok(s, "edit.undo");
  ok(s, "sheet.activate", R"({"sheet":1})");
  ok(s, "range.setValues", R"({"range":"H1","values":[["k"],[1]]})");
  ok(s, "data.filter", R"({"range":"H1:H2"})");
  ok(s, "sheet.activate", R"({"sheet":0})");
  ok(s, "edit.cut", R"({"range":"A1:B4"})");
  special(R"({"at":"D10","sheet":"Other"})");
  EXPECT_EQ(filtered(0), "A1:B4 3");
  EXPECT_EQ(filtered(1), "H1:H2");
}

TEST_F(Special, WholeSheetCopyWithFarCornersIsWalkedSparsely) {
  set("A1", "1");
  set("XFD1048576", "2");
  ok(s, "edit.copy", R"({"range":"A1:XFD1048576"})");
  ASSERT_EQ(s.clipboard->range.a1(), "A1:XFD1048576");
  EXPECT_EQ(special(R"({"at":"A1"})")["pasted"], "A1:XFD1048576");
  EXPECT_EQ(value("XFD1048576"), 2);
  // A link needs every position of the block: refused before any change.
  EXPECT_EQ(fails(s, "edit.pasteSpecial", R"({"at":"A1","link":true})"),
            "invalid parameters for `edit.pasteSpecial`: range too large");
}

TEST_F(Special, FormatPainterRepeatsThePickUp) {
  const auto bold = embolden("A1");
  EXPECT_EQ(fails(s, "edit.formatPainter", R"({"apply":"C3"})"), "Pick up a format first.");
  ok(s, "selection.set", R"({"range":"A1:B1"})");
  ok(s, "edit.formatPainter");
  set("E2", "v");
  ok(s, "edit.formatPainter", R"({"apply":"D1:G2"})");
  for (const char* a1 : {"D1", "F1", "D2", "F2"})
    EXPECT_EQ(sheet().style_id(CellRef::parse(a1)->row, CellRef::parse(a1)->col), bold) << a1;
  for (const char* a1 : {"E1", "G1", "E2", "G2"})
    EXPECT_EQ(sheet().style_id(CellRef::parse(a1)->row, CellRef::parse(a1)->col), 0u) << a1;
  EXPECT_EQ(value("E2"), "v");
  EXPECT_EQ(doc().selection.a1(), "D1:G2");
  EXPECT_EQ(fails(s, "edit.formatPainter", R"({"apply":"C3"})"), "Pick up a format first.");
  ok(s, "edit.formatPainter", R"({"sticky":true})");
  ok(s, "edit.formatPainter", R"({"apply":"J1"})");
  // The pick-up was the selection the last paint left: D1:G2.
  EXPECT_EQ(doc().selection.a1(), "J1:M2");
  ok(s, "edit.formatPainter", R"({"apply":"K1"})");
  EXPECT_TRUE(s.format_pick);
}

}  // namespace paste_special_test

namespace paste_special_test {

// A copy of a filtered list pastes the rows the filter showed when it was copied, one under the
// other, formulas following each row; a row hidden by hand outside the list, a cut and a plain
// range keep every row. The text other programs get leaves the filtered rows out too.
TEST_F(Special, ACopyOfAFilteredListPastesTheRowsItShows) {
  ok(s, "range.setValues",
     R"({"range":"A1","values":[["n","m"],[1,"a"],[2,"b"],[3,"c"],[4,"d"],[5,"e"]]})");
  for (int r = 2; r <= 6; ++r) set("C" + std::to_string(r), "=A" + std::to_string(r) + "*10");
  set("A8", "by hand");
  ok(s, "data.filter", R"({"range":"A1:C6"})");
  ok(s, "data.filterBy", R"({"column":"A","values":["1","3","5"]})");
  ok(s, "home.hideRows", R"({"rows":"8:8"})");
  ASSERT_TRUE(sheet().rows.at(2).hidden && sheet().rows.at(4).hidden && sheet().rows.at(7).hidden);

  const Json copied = ok(s, "edit.copy", R"({"range":"A1:C8","html":true})");
  EXPECT_EQ(copied["text"], "n\tm\t\n1\ta\t10\n3\tc\t30\n5\te\t50\n\t\t\n");
  const std::string html = copied["html"];
  EXPECT_EQ(html.find(">2<"), std::string::npos) << html;
  EXPECT_EQ(html.find(">b<"), std::string::npos) << html;
  // The filter cleared before the paste changes nothing that was copied.
  ok(s, "data.clearFilter");
  ok(s, "edit.paste", R"({"at":"E1"})");
  const auto column = [&](char col, int last) {
    std::string out;
    for (int r = 1; r <= last; ++r) {
      const std::string a1 = col + std::to_string(r);
      out += formula(a1.c_str()).empty() ? shown(a1) : formula(a1.c_str());
      out += '|';
    }
    return out;
  };
  EXPECT_EQ(column('E', 9), "n|1|3|5||by hand||||");
  EXPECT_EQ(column('F', 9), "m|a|c|e||||||");
  EXPECT_EQ(column('G', 9), "|=E2*10|=E3*10|=E4*10||||||");
  EXPECT_EQ(shown("G4"), "50");

  // With the criteria cleared the rows hidden by hand are pasted as before, as are a cut's.
  ok(s, "edit.undo");
  ok(s, "home.hideRows", R"({"rows":"3:3"})");
  ok(s, "edit.copy", R"({"range":"A1:A4"})");
  ok(s, "edit.paste", R"({"at":"J1"})");
  EXPECT_EQ(column('J', 4), "n|1|2|3|");
  ok(s, "data.filterBy", R"({"column":"A","values":["1"]})");
  ok(s, "edit.cut", R"({"range":"A1:A6"})");
  ok(s, "edit.paste", R"({"at":"L1"})");
  EXPECT_EQ(column('L', 6), "n|1|2|3|4|5|");
}

}  // namespace paste_special_test

namespace paste_special_test {

// Insert Copied Cells of a filtered list makes room for the rows the filter showed, no more:
// the cells below the insertion move down by that many rows, cells or whole rows alike.
TEST_F(Special, InsertCopiedCellsOfAFilteredListMakesRoomForItsShownRows) {
  ok(s, "range.setValues", R"({"range":"A1","values":[["n"],[1],[2],[3],[4]]})");
  ok(s, "range.setValues", R"({"range":"D1","values":[["x"],["y"],["z"]]})");
  ok(s, "data.filter", R"({"range":"A1:A5"})");
  ok(s, "data.filterBy", R"({"column":"A","values":["1","4"]})");
  const auto column = [&](char col, int last) {
    std::string out;
    for (int r = 1; r <= last; ++r) out += shown(col + std::to_string(r)) + "|";
    return out;
  };
  ok(s, "edit.copy", R"({"range":"A1:A5"})");
  ok(s, "home.insertCopiedCells", R"({"at":"D1","shift":"down"})");
  EXPECT_EQ(column('D', 7), "n|1|4|x|y|z||");
  ok(s, "edit.undo");
  set("A8", "below");
  ok(s, "edit.copy", R"({"range":"1:5"})");
  ok(s, "home.insertCopiedCells", R"({"at":"A8"})");
  EXPECT_EQ(column('A', 12), "n|1|2|3|4|||n|1|4|below||");
}

}  // namespace paste_special_test
