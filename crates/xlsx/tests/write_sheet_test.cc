// The worksheet writer and its element writers: layout and view, cell data, array formulas,
// conditional formats, protection, filters, validations, tables and comments.

#include <gtest/gtest.h>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/array_formula.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/sheet_write.h"
#include "cellwright_xlsx/write.h"
#include "peer_tools.h"
#include "test_package.h"
#include "write_check.h"

namespace write_sheet_test {

using namespace cellwright_model;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using write_check::element;

// Turns A1-style text into a range. The parse result is dereferenced without a check, so callers
// must pass text that is known to parse. A single address such as "C3" is accepted too and gives a
// range of one cell.
RangeRef range(const char* t) { return *RangeRef::parse(t); }

// Makes a formula cell with the result it is to hold as its cached value. With the value left out
// the cell holds an empty value, and the writer then emits the formula element with no v element,
// as cell D2 shows in the CellValues test.
cell::Cell formula(const std::string& text, Value v = Value()) {
  return cell::Cell(std::move(v), cell::FormulaRef::make(cell::Formula::create(text)));
}

// The worksheet text of sheet 0 after `setup`, and the package it went into.
struct Written {
  std::string text;
  // Package-level state that the writer fills through a reference: the extra parts such as tables,
  // the differential styles, and the flags full_calc and dynamic_arrays. It outlives the call so
  // that tests can look at it beside the sheet text.
  cellwright_xlsx::write::Out out;
  // The sheet's own relationships, in the order they were added. The first entry is the one the
  // text calls rId1.
  cellwright_xlsx::write::Rels rels;
};

// Runs the setup on the first sheet of a new workbook and writes that sheet alone, without zipping
// a package. The formula syntax is installed before the setup runs, because setups create formulas
// and the writer has to read them. The selected flag is handed to the writer and is not a property
// of the sheet.
Written sheet_of(const std::function<void(workbook::Workbook&, sheet::Sheet&)>& setup,
                 bool selected = false) {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  setup(wb, *wb.sheets[0]);
  Written w;
  auto r = cellwright_xlsx::sheet_write::write_sheet(wb, 0, selected, w.out);
  w.text = std::move(r.text);
  w.rels = std::move(r.rels);
  return w;
}

// Cuts the sheetData element out of the written sheet. The package state is dropped here, so a
// test that needs the flags, parts or relationships calls sheet_of itself.
std::string data_of(const std::function<void(workbook::Workbook&, sheet::Sheet&)>& setup) {
  return element(sheet_of(setup).text, "<sheetData", "</sheetData>");
}

// Pins the whole text of a sheet with nothing set, so that any element or attribute newly written
// by default shows up here. A sheet without cells still gets the dimension A1, an empty sheetData,
// and default margins and orientation.
TEST(WriteSheet, EmptySheetAndOutOfRangeIndex) {
  auto w = sheet_of([](workbook::Workbook&, sheet::Sheet&) {});
  EXPECT_EQ(w.text,
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension ref=\"A1\"/><sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><sheetData></sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/><pageSetup orientation=\"portrait\"/></worksheet>");
  // A new workbook has no sheet at index 3. The writer answers with empty text and adds no parts,
  // so a caller has to treat empty text as no sheet.
  workbook::Workbook wb;
  cellwright_xlsx::write::Out out;
  auto r = cellwright_xlsx::sheet_write::write_sheet(wb, 3, true, out);
  EXPECT_TRUE(r.text.empty());
  EXPECT_TRUE(out.parts.empty());
}

TEST(WriteSheet, ViewAttributes) {
  struct Case {
    std::function<void(sheet::Sheet&)> change;
    // Looked for as a substring of the sheet text. A case that ends in a closing bracket right
    // after workbookViewId therefore also proves that no zoom or other attribute comes before it.
    std::string view;
  };
  // The first three cases mark the range of the zoom: 5 and 500 are left out as if no zoom were
  // set, while 400 is still written, into both zoomScale and zoomScaleNormal.
  std::vector<Case> cases = {
      {[](sheet::Sheet& s) { s.zoom = 5; }, "<sheetView workbookViewId=\"0\">"},
      {[](sheet::Sheet& s) { s.zoom = 500; }, "<sheetView workbookViewId=\"0\">"},
      {[](sheet::Sheet& s) { s.zoom = 400; },
       "<sheetView zoomScale=\"400\" zoomScaleNormal=\"400\" workbookViewId=\"0\">"},
      {[](sheet::Sheet& s) {
         // Each of these settings differs from its default, and defaults are not written, so all
         // six attributes appear together and in a fixed order.
         s.show_gridlines = false;
         s.show_headings = false;
         s.show_formulas = true;
         s.show_zeros = false;
         s.right_to_left = true;
         s.view = sheet::SheetViewMode::PageBreakPreview;
       },
       "<sheetView showGridLines=\"0\" showRowColHeaders=\"0\" showFormulas=\"1\" showZeros=\"0\" rightToLeft=\"1\" view=\"pageBreakPreview\" workbookViewId=\"0\">"},
      {[](sheet::Sheet& s) {
         // The freeze cell is the first one that scrolls, counted from zero. Row 3, column 0
         // freezes three rows and no columns: ySplit is 3, the lower pane starts at A4, and the
         // active pane is bottomLeft. The active cell (5, 1) becomes B6, and its selection has to
         // name the same pane.
         s.freeze = CellRef(3, 0);
         s.view_active = CellRef(5, 1);
       },
       "<sheetView workbookViewId=\"0\"><pane ySplit=\"3\" topLeftCell=\"A4\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\" activeCell=\"B6\" sqref=\"B6\"/>"},
      {[](sheet::Sheet& s) {
         // With panes frozen, the scroll position goes on the pane and not on the sheetView. Two
         // frozen columns alone would start the pane at C1, but the stored top left (9, 9) takes
         // precedence and gives J10.
         s.freeze = CellRef(0, 2);
         s.view_top_left = CellRef(9, 9);
       },
       "<sheetView workbookViewId=\"0\"><pane xSplit=\"2\" topLeftCell=\"J10\" activePane=\"topRight\" state=\"frozen\"/><selection pane=\"topRight\" activeCell=\"A1\" sqref=\"A1\"/>"},
      {[](sheet::Sheet& s) { s.freeze = CellRef(1, 1); },
       "<pane xSplit=\"1\" ySplit=\"1\" topLeftCell=\"B2\" activePane=\"bottomRight\" state=\"frozen\"/>"},
      {[](sheet::Sheet& s) { s.view_top_left = CellRef(9, 2); },
       "<sheetView topLeftCell=\"C10\" workbookViewId=\"0\"><selection activeCell=\"A1\" sqref=\"A1\"/>"},
      {[](sheet::Sheet& s) {
         // A freeze at (0, 0) freezes nothing, so no pane is written. The stored top left is not
         // written in this case either, unlike in the case before, where no freeze is set and (9,
         // 2) gives C10.
         s.freeze = CellRef(0, 0);
         s.view_top_left = CellRef(9, 2);
       },
       "<sheetView workbookViewId=\"0\"><selection activeCell=\"A1\" sqref=\"A1\"/>"},
  };
  for (const auto& c : cases) {
    auto w = sheet_of([&](workbook::Workbook&, sheet::Sheet& s) { c.change(s); });
    // Both the wanted text and the whole sheet are printed on failure, since a failed substring
    // search says nothing of what was written instead.
    EXPECT_NE(w.text.find(c.view), std::string::npos) << c.view << "\n" << w.text;
  }
  // Whether a tab is selected comes from the argument to the writer, so the same empty sheet
  // differs in this one attribute.
  EXPECT_NE(sheet_of([](workbook::Workbook&, sheet::Sheet&) {}, true).text.find("<sheetView tabSelected=\"1\" workbookViewId=\"0\">"),
            std::string::npos);
}

TEST(WriteSheet, FormatColumnsAndRows) {
  auto w = sheet_of([](workbook::Workbook& wb, sheet::Sheet& s) {
    // Model sizes are converted on the way out: a column size of 100 is written as 14.28125, and a
    // row size of 30 as 22.5, which is three quarters of it.
    s.default_col_width = 100;
    s.default_row_height = 30;
    // Neighbouring columns with equal settings share one col element. Indexes 0 to 2 become min 1,
    // max 3, since the file counts columns from 1.
    for (std::uint32_t c = 0; c < 3; ++c) {
      s.cols[c].size = 100.0f;
      s.cols[c].style = 1;
    }
    s.cols[3].size = 100.0f;
    s.cols[3].style = 1;
    // Size and style match the three columns before it, but the hidden flag differs, so the run
    // ends and column 4 gets an element of its own.
    s.cols[3].hidden = true;
    // The outline level on a col element is capped at 7, so 9 comes out as 7. The column has no
    // size of its own and is written with the default width and without customWidth.
    s.cols[5].outline = 9;
    s.cols[5].collapsed = true;
    // No style with index 99 exists, so the reference is written as 0, the default style, and does
    // not point past the end of the style table.
    s.cols[7].style = 99;
    // Indexes count from zero and the last column, XFD, is 16383. This entry lies one past the
    // edge of the grid and must not produce a col element.
    s.cols[16384].size = 5.0f;
    // A row with a size but without the custom flag gets ht alone. Row 3 below has the same size
    // and the flag set, and so also carries customHeight.
    s.rows[0].size = 30.0f;
    s.rows[2].size = 30.0f;
    s.rows[2].custom = true;
    s.rows[2].outline = 2;
    s.rows[4].hidden = true;
    s.rows[6].style = 1;
    // An entry in the row map that sets nothing gives no row element, so the written rows end with
    // row 7.
    s.rows[8] = features::LineInfo();
    // This is the first style added after the default one, so it gets index 1, the number used
    // above. It may be interned last because writing starts after the setup has returned.
    style::Style st;
    st.font.bold = true;
    wb.styles.intern(st);
  });
  EXPECT_NE(w.text.find("<sheetFormatPr defaultColWidth=\"14.28125\" defaultRowHeight=\"22.5\" customHeight=\"1\" outlineLevelRow=\"2\" outlineLevelCol=\"9\"/>"),
            std::string::npos)
      << w.text;
  EXPECT_NE(w.text.find("<cols><col min=\"1\" max=\"3\" width=\"14.28125\" style=\"1\" customWidth=\"1\"/><col min=\"4\" max=\"4\" width=\"14.28125\" style=\"1\" hidden=\"1\" customWidth=\"1\"/><col min=\"6\" max=\"6\" width=\"14.28125\" outlineLevel=\"7\" collapsed=\"1\"/><col min=\"8\" max=\"8\" width=\"14.28125\" style=\"0\"/></cols>"),
            std::string::npos)
      << w.text;
  EXPECT_EQ(element(w.text, "<sheetData", "</sheetData>"),
            "<sheetData><row r=\"1\" ht=\"22.5\"/><row r=\"3\" ht=\"22.5\" customHeight=\"1\" outlineLevel=\"2\"/><row r=\"5\" hidden=\"1\"/><row r=\"7\" s=\"1\" customFormat=\"1\"/></sheetData>");
  auto beyond = sheet_of([](workbook::Workbook&, sheet::Sheet& s) { s.cols[20000].size = 5.0f; });
  EXPECT_NE(beyond.text.find("<cols></cols>"), std::string::npos);
}

TEST(WriteSheet, CellValues) {
  // Row 1 holds plain values, row 2 formulas with cached results, and row 3 an array held in a
  // single cell.
  std::string d = data_of([](workbook::Workbook& wb, sheet::Sheet& s) {
    style::Style st;
    st.font.italic = true;
    auto id = wb.styles.intern(st);
    s.set_cell(0, 0, cell::Cell(Value::number(1.5)));
    // Plain text goes to the shared strings, and the cell holds the index 0 in place of the text.
    // Text that is the result of a formula is written in the cell itself, with type str.
    s.set_cell(0, 1, cell::Cell(Value::text("t")));
    s.set_cell(0, 2, cell::Cell(Value::boolean(false)));
    s.set_cell(0, 3, cell::Cell(Value(CellError::NA)));
    // An empty value with a style still gets a cell element, without a v, because the formatting
    // would otherwise be lost.
    s.set_cell(0, 4, cell::Cell(Value(), {}, id));
    // Spill errors are written as #VALUE!, both for a plain value and for the cached result of a
    // formula, as in A2.
    s.set_cell(0, 5, cell::Cell(Value(CellError::Spill)));
    // A circular reference is written as the number 0 and not as an error, so the cell has no type
    // attribute.
    s.set_cell(0, 6, cell::Cell(Value(CellError::Circ)));
    // Style 77 was never interned. The cell keeps its value and is written without a style
    // attribute, which means the default style.
    s.set_cell(0, 7, cell::Cell(Value::number(2), {}, 77));
    s.set_cell(1, 0, formula("1/0", Value(CellError::Spill)));
    s.set_cell(1, 1, formula("A1&\"x\"", Value::text("1.5x")));
    s.set_cell(1, 2, formula("TRUE", Value::boolean(true)));
    s.set_cell(1, 3, formula("A1+1"));
    // This text does not parse as a formula. It is written as typed, together with its cached
    // value, so that saving loses neither.
    s.set_cell(1, 4, formula("A1+", Value::number(3)));
    // A cell can hold one value in the file, so of the one by two array just the first item, 7, is
    // written, and no cell appears at B3.
    s.set_cell(2, 0, cell::Cell(Value(cellwright_core::value::Array({Value::number(7), Value::number(8)}, 1, 2))));
  });
  EXPECT_EQ(d,
            "<sheetData><row r=\"1\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"b\"><v>0</v></c><c r=\"D1\" t=\"e\"><v>#N/A</v></c><c r=\"E1\" s=\"1\"/><c r=\"F1\" t=\"e\"><v>#VALUE!</v></c><c r=\"G1\"><v>0</v></c><c r=\"H1\"><v>2</v></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"e\"><f>1/0</f><v>#VALUE!</v></c><c r=\"B2\" t=\"str\"><f>A1&amp;\"x\"</f><v>1.5x</v></c><c r=\"C2\" t=\"b\"><f>TRUE</f><v>1</v></c><c r=\"D2\"><f>A1+1</f></c><c r=\"E2\"><f>A1+</f><v>3</v></c></row>"
            "<row r=\"3\"><c r=\"A3\"><v>7</v></c></row></sheetData>");
  // A formula with no cached value makes the writer ask for a full calculation when the workbook
  // is opened. A plain reference gives one value, so the dynamic array flag stays off.
  auto w = sheet_of([](workbook::Workbook&, sheet::Sheet& s) { s.set_cell(0, 0, formula("B1")); });
  EXPECT_TRUE(w.out.full_calc);
  EXPECT_FALSE(w.out.dynamic_arrays);
}

TEST(WriteSheet, SpillsArraysPicturesAndHeaders) {
  auto w = sheet_of([](workbook::Workbook&, sheet::Sheet& s) {
    // A spilling formula takes three entries in the model: the cell itself, the range it covers,
    // and the value of each covered cell. A1 is written once, as a formula with ref A1:A3 and
    // cm="1", and its entry in spill_values does not make a second cell. A2 and A3 become plain
    // cells with their values. SEQUENCE gets the _xlfn. prefix that the file format expects of
    // newer functions.
    s.set_cell(0, 0, formula("SEQUENCE(3)", Value::number(1)));
    s.spill_ranges[CellRef(0, 0)] = range("A1:A3");
    s.spill_values[CellRef(0, 0)] = Value::number(1);
    s.spill_values[CellRef(1, 0)] = Value::number(2);
    s.spill_values[CellRef(2, 0)] = Value::number(3);
    // This formula carries its own array range, as a formula entered as an array does. It is
    // written with that ref and without cm, since cm marks the dynamic ones. C2 has no value here
    // and gets no cell.
    s.set_cell(0, 2, cell::Cell(Value::number(5), cell::FormulaRef::make(cell::Formula::create("B1:B2*2").with_array(range("C1:C2")))));
    // SUM takes the range whole and gives one value, so this stays an ordinary formula although it
    // refers to a range.
    s.set_cell(4, 0, formula("SUM(A1:A3)", Value::number(6)));
    // The product works on each item of the range, so the formula must be written as an array. No
    // spill range is recorded for it, and the ref is then its own cell, A6.
    s.set_cell(5, 0, formula("A1:A3*2", Value::number(2)));
    s.set_cell(6, 0, cell::Cell(Value::number(1)));
    // A cell with a picture is written as the error #VALUE!, and the number 1 set just before does
    // not reach the file.
    s.set_picture(6, 0, std::make_shared<cell::CellPicture>());
  });
  std::string d = element(w.text, "<sheetData", "</sheetData>");
  EXPECT_EQ(d,
            "<sheetData><row r=\"1\"><c r=\"A1\" cm=\"1\"><f t=\"array\" ref=\"A1:A3\">_xlfn.SEQUENCE(3)</f><v>1</v></c><c r=\"C1\"><f t=\"array\" ref=\"C1:C2\">B1:B2*2</f><v>5</v></c></row>"
            "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"
            "<row r=\"5\"><c r=\"A5\"><f>SUM(A1:A3)</f><v>6</v></c></row>"
            "<row r=\"6\"><c r=\"A6\" cm=\"1\"><f t=\"array\" ref=\"A6\">A1:A3*2</f><v>2</v></c></row>"
            "<row r=\"7\"><c r=\"A7\" t=\"e\"><v>#VALUE!</v></c></row></sheetData>");
  EXPECT_TRUE(w.out.dynamic_arrays);
  EXPECT_NE(w.text.find("<dimension ref=\"A1:C7\"/>"), std::string::npos);
  // Table header cells carry the column names whatever the cells hold.
  std::string h = data_of([](workbook::Workbook&, sheet::Sheet& s) {
    // The header cell B4 holds a number that differs from its column name. The name has to win, so
    // B4 is written as a string. C4 has no cell at all and its column name is blank, yet it gets a
    // string as well, because each column of a table needs a header text.
    s.set_cell(3, 1, cell::Cell(Value::number(9)));
    features::Table t;
    t.name = "T";
    t.range = range("B4:C6");
    t.header_row = true;
    t.columns = {"Qty", ""};
    s.tables.push_back(t);
  });
  EXPECT_EQ(h, "<sheetData><row r=\"4\"><c r=\"B4\" t=\"s\"><v>0</v></c><c r=\"C4\" t=\"s\"><v>1</v></c></row></sheetData>");
}

// Checks how the writer decides that a formula has to be stored as an array formula: when it can
// give more than one value or works through a range item by item. Where the decision can't be
// made, the expected answer is true. A formula that does not parse at all is the exception and
// stays a plain one.
TEST(WriteSheet, NeedsArray) {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  workbook::DefinedName block;
  block.name = "Block";
  // The stored text may begin with an equals sign, as here, or lack it, as in the two names below.
  // This name stands for a block of cells, so a formula that is just the name needs an array.
  block.formula = "=A1:B2";
  wb.names.push_back(block);
  // A name whose own formula does not parse gives no answer on its size, and a formula that uses
  // it is taken to need an array.
  workbook::DefinedName bad;
  bad.name = "Broken";
  bad.formula = "1+";
  wb.names.push_back(bad);
  // This name refers to itself. Following names has to stop at some point, and the answer is then
  // the cautious one, true.
  workbook::DefinedName self;
  self.name = "Loop";
  self.formula = "Loop+1";
  wb.names.push_back(self);
  features::Table t;
  t.name = "Sales";
  t.range = range("A1:C10");
  t.header_row = true;
  t.columns = {"Region", "Amount", "Qty"};
  wb.sheets[0]->tables.push_back(t);
  // Both texts give a single number, so an exact answer would be false. They nest far deeper than
  // a usual formula, in parentheses here and in a long run of additions below, and the expected
  // true shows that the check stops at a limit and does not recurse without end.
  std::string deep = "1";
  for (int i = 0; i < 70; ++i) deep = "(" + deep + ")";
  std::string chain = "1";
  for (int i = 0; i < 3000; ++i) chain += "+1";
  struct Case {
    std::string formula;
    bool array;
  };
  // Many cases come in pairs that differ in one point. SUM(A1:A10) passes the range whole, while
  // SUM(A1:A10*2) has to multiply ten items first. INDEX(A1:A10,3) picks one cell, INDEX(A1:C10,3)
  // a row of three, and INDEX(A1:C10,0,2) a whole column. INDIRECT and OFFSET are judged by the
  // size that their constant arguments describe.
  std::vector<Case> cases = {
      {"SUM(A1:A10)", false},         {"A1:A10*2", true},
      {"SUM(A1:A10*2)", true},        {"SUMPRODUCT(A1:A10*B1:B10)", false},
      {"ROW(A1:A3)", true},           {"ROW(A1)", false},
      {"MATCH(1,A1:A10,0)", false},   {"MATCH(A1:A3,B1:B10,0)", true},
      {"INDEX(A1:A10,3)", false},     {"INDEX(A1:C10,3)", true},
      {"INDEX(A1:C10,3,2)", false},   {"INDEX(A1:C10,0,2)", true},
      {"XLOOKUP(E1,A1:A10,B1:C10)", true}, {"XLOOKUP(E1,A1:A10,B1:B10)", false},
      {"IF(A1>0,1,2)", false},        {"IF(A1:A3>0,1,2)", true},
      {"@A1:A10", true},              {"LET(x,A1:A3,SUM(x))", false},
      {"LET(x,A1:A3,x+1)", true},     {"Block", true},
      {"Broken", true},               {"Loop", true},
      {"Sales[[#This Row],[Amount]]", false}, {"Sales[Amount]", true},
      {"Sales[[#Headers],[Region]:[Amount]]", true}, {"Sales", true},
      {deep, true},                   {chain, true},
      {"1+", false},                  {"SEQUENCE(3)", true},
      {"INDIRECT(\"A1:B2\")", true},  {"INDIRECT(\"A1\")", false},
      {"OFFSET(A1,0,0,1,1)", false},  {"OFFSET(A1,0,0,2,1)", true},
      {"Sheet1!A1:B1", true},         {"-A1", false},
  };
  for (const auto& c : cases) {
    auto f = cell::Formula::create(c.formula);
    // The position given lies on a data row of the Sales table, so that the This Row reference has
    // a row to stand for. The message is cut to 60 characters because two of the formulas run to
    // many more.
    EXPECT_EQ(cellwright_xlsx::array_formula::needs_array(wb, 0, 4, 1, f), c.array) << c.formula.substr(0, 60);
  }
}

TEST(WriteSheet, MergesLinksAndPage) {
  auto w = sheet_of([](workbook::Workbook&, sheet::Sheet& s) {
    // A merge of one cell merges nothing. C3 is dropped, and the count attribute is 2 to agree
    // with the elements written.
    s.merges = {range("A1:B2"), range("C3"), range("D1:D9")};
    // Puts a link in column A of the given row. An absent tooltip and an empty one are different:
    // the first writes no attribute, the second writes tooltip="".
    auto link = [&](std::uint32_t row, std::string target, bool external = false,
                    std::optional<std::string> tip = std::nullopt) {
      features::Hyperlink h;
      h.target = std::move(target);
      h.external = external;
      h.tooltip = std::move(tip);
      s.hyperlinks[CellRef(row, 0)] = h;
    };
    // A web address counts as external even with the flag off. It is split at the #: the part
    // before goes to the relationship, and "frag" becomes the location attribute.
    link(0, "https://x.org/p#frag", false, "");
    // A leading # marks a place in the workbook. It is removed, the link gets no relationship, and
    // the place is shown as its display text.
    link(1, "#Sheet2!A1");
    // A path to a network share is external too, and takes the next relationship, rId2.
    link(2, "\\\\server\\share");
    // A target of spaces leads nowhere, so no hyperlink is written for A4. The link is skipped
    // before a relationship is added, and A5 therefore gets rId3.
    link(3, "   ");
    // The scheme is recognised whatever its case.
    link(4, "MAILTO:a@b.c");
    // The external flag decides here: the target goes to a relationship with its # kept, where the
    // same text without the flag would be a place in the workbook.
    link(5, "#top", true);
    // This scheme is not among those taken as external, so the text is written as a location in
    // the workbook and gets no relationship.
    link(6, "javascript:alert(1)");
    s.print.orientation = features::Orientation::Landscape;
    s.print.paper = "A4";
    s.print.scale = 5;
    // One page wide and 0 pages tall, where 0 leaves the height open. It also puts fitToPage into
    // sheetPr, which has to be there for the fit to take effect. The page setup then carries the
    // two fit attributes and no scale.
    s.print.fit_to = std::make_pair<std::uint16_t, std::uint16_t>(1, 0);
    s.print.gridlines = true;
    s.print.center_h = true;
    // The text holds the header code &L and raw angle brackets. The code is kept as it is, and the
    // whole is escaped for XML.
    s.print.header = "&L<b>";
    s.print.different_first = true;
    s.print.hf_align_with_margins = false;
    s.print.first_footer = "ff";
    // A break before the first row would split nothing, so 0 is dropped and both counts are 1.
    // Each break spans the sheet: max is the last column index, 16383, for row breaks and the last
    // row index, 1048575, for column breaks.
    s.print.row_breaks = {0, 10};
    s.print.col_breaks = {3};
    s.tab_color = style::Color::theme(5);
  });
  const std::string& t = w.text;
  EXPECT_NE(t.find("<sheetPr><tabColor theme=\"5\"/><pageSetUpPr fitToPage=\"1\"/></sheetPr><dimension"), std::string::npos) << t;
  EXPECT_NE(t.find("<mergeCells count=\"2\"><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"D1:D9\"/></mergeCells>"), std::string::npos);
  EXPECT_NE(t.find("<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\" location=\"frag\" tooltip=\"\"/>"
                   "<hyperlink ref=\"A2\" location=\"Sheet2!A1\" display=\"Sheet2!A1\"/>"
                   "<hyperlink ref=\"A3\" r:id=\"rId2\"/><hyperlink ref=\"A5\" r:id=\"rId3\"/>"
                   "<hyperlink ref=\"A6\" r:id=\"rId4\"/>"
                   "<hyperlink ref=\"A7\" location=\"javascript:alert(1)\" display=\"javascript:alert(1)\"/></hyperlinks>"),
            std::string::npos)
      << t;
  // Four of the seven links have a relationship: A1, A3, A5 and A6, in that order. The numbers
  // rId1 to rId4 in the text above depend on it.
  ASSERT_EQ(w.rels.entries().size(), 4u);
  EXPECT_EQ(w.rels.entries()[0].target, "https://x.org/p");
  EXPECT_TRUE(w.rels.entries()[0].external);
  EXPECT_EQ(w.rels.entries()[3].target, "#top");
  EXPECT_NE(t.find("<printOptions horizontalCentered=\"1\" gridLines=\"1\"/><pageMargins"), std::string::npos);
  EXPECT_NE(t.find("<pageSetup paperSize=\"9\" fitToWidth=\"1\" fitToHeight=\"0\" orientation=\"landscape\"/>"), std::string::npos);
  EXPECT_NE(t.find("<headerFooter differentFirst=\"1\" alignWithMargins=\"0\"><oddHeader>&amp;L&lt;b&gt;</oddHeader><firstFooter>ff</firstFooter></headerFooter>"),
            std::string::npos);
  EXPECT_NE(t.find("<rowBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"10\" max=\"16383\" man=\"1\"/></rowBreaks><colBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"3\" max=\"1048575\" man=\"1\"/></colBreaks>"),
            std::string::npos);
}

// A link's own display text is written as it was read or typed, for links into the workbook
// and outside it alike; a link without one shows its place.
TEST(WriteSheet, LinksWriteTheirOwnDisplayText) {
  struct Case {
    // In "#Data!#REF!" just the leading # is a marker. The second one belongs to the error and
    // must not be taken for the start of a fragment.
    const char* target;
    bool external;
    // When no display text is set, a link into the workbook shows its place, while an external
    // link is written without the attribute.
    std::optional<std::string> display;
    const char* element;
  };
  const Case cases[] = {
      {"Data!A5", false, "Row <five>",
       "<hyperlink ref=\"A1\" location=\"Data!A5\" display=\"Row &lt;five&gt;\"/>"},
      {"#Data!#REF!", false, std::nullopt,
       "<hyperlink ref=\"A1\" location=\"Data!#REF!\" display=\"Data!#REF!\"/>"},
      {"https://example.com/a#top", true, "Site",
       "<hyperlink ref=\"A1\" r:id=\"rId1\" location=\"top\" display=\"Site\"/>"},
      {"https://example.com/a", true, std::nullopt, "<hyperlink ref=\"A1\" r:id=\"rId1\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto w = sheet_of([&](workbook::Workbook&, sheet::Sheet& s) {
      features::Hyperlink h;
      h.target = c.target;
      h.external = c.external;
      h.display = c.display;
      s.hyperlinks[CellRef(0, 0)] = h;
    });
    // The whole hyperlinks element is compared, so an extra attribute or a second link would fail
    // the case.
    EXPECT_EQ(element(w.text, "<hyperlinks>", "</hyperlinks>"),
              std::string("<hyperlinks>") + c.element + "</hyperlinks>");
  }
}

TEST(WriteSheet, ConditionalFormats) {
  using features::CfValueKind;
  cellwright_xlsx::write::Out out;
  auto w = sheet_of([](workbook::Workbook&, sheet::Sheet& s) {
    // Adds a rule to the sheet. An empty range text leaves the format without ranges, which is how
    // the bar that must not be written is made. The priorities given are out of order and hold a
    // tie on purpose, since the writer replaces them with ranks from 1: 0 becomes 1, 1 becomes 2,
    // and 10 becomes 10.
    auto add = [&](const char* r, features::CfRule::Kind k, std::uint32_t prio) {
      features::CondFormat f;
      if (*r) f.ranges = {range(r)};
      f.rule.kind = std::move(k);
      f.priority = prio;
      s.cond_formats.push_back(f);
    };
    // The search text is quoted twice over. In the formula the inner quote is doubled, as a
    // formula string needs, and in the text attribute it is escaped for XML. The formula refers to
    // B2, the first cell of the range.
    features::CfRule::ContainsText ct;
    ct.text = "a\"b";
    ct.style.font.bold = true;
    add("B2:B9", ct, 10);
    // An unknown period keeps its name in the attribute and gets the formula for today. Its style
    // equals the one of the rule before, so both rules use dxfId 0.
    features::CfRule::TimePeriod tp;
    tp.period = "someday";
    tp.style.font.bold = true;
    add("C1", tp, 5);
    // The set has five icons but the rule has two thresholds, which can't describe it. They are
    // replaced with five even steps of 20 percent, from 0 to 80.
    features::CfRule::IconSet icons;
    icons.set = "5Arrows";
    icons.thresholds = {CfValueKind::of(CfValueKind::Kind::Number, 1), CfValueKind::of(CfValueKind::Kind::Number, 2)};
    add("D1:D4", icons, 7);
    // A bar without a gradient can't be expressed in the main rule, so a second rule is written in
    // the extension at the end of the sheet. The two are tied by an id built from the written
    // priority, here 2. The equals sign of the formula is removed in both places, and the end left
    // unset becomes max.
    features::CfRule::DataBar bar;
    bar.gradient = false;
    bar.min = CfValueKind::of_formula("=$A$1");
    add("E1:E4", bar, 1);
    // With its default settings the bar fits in the main rule, so it gets neither an id nor an
    // entry in the extension.
    features::CfRule::DataBar gradient;
    add("F1:F4", gradient, 2);
    // This bar would need the extension, but it covers no cells, and the extension must list E1:E4
    // alone. It still counts when priorities are ranked: it takes 4, so the color scale after it
    // gets 5 and the time period 6.
    features::CfRule::DataBar lost;
    lost.gradient = false;
    add("", lost, 3);
    // The rule sets no style of its own. The empty style is stored once as dxfId 1 and shared with
    // the two rules below.
    features::CfRule::Top10 top;
    top.bottom = true;
    top.percent = true;
    top.rank = 5;
    add("G1:G9", top, 9);
    features::CfRule::AboveAverage avg;
    avg.below = true;
    avg.std_dev = 2;
    add("H1:H9", avg, 9);
    // The operator is left at its default, between, which needs both formulas. XLOOKUP gets the
    // _xlfn. prefix here just as it does in cells. The priority 0 is the lowest, so the rule ranks
    // first.
    features::CfRule::CellIs between;
    between.a = "1";
    between.b = "XLOOKUP(1,A:A,B:B)";
    add("I1", between, 0);
    // The file lists the threshold of each stop first and the colors after them, so the two lists
    // have to keep the same order. An RGB color gets FF in front as its alpha, while a theme color
    // stays an index.
    features::CfRule::ColorScale scale;
    scale.stops = {{CfValueKind::min(), style::Color::rgb(0xFF0000)},
                   {CfValueKind::of(CfValueKind::Kind::Percentile, 50), style::Color::theme(4)}};
    add("J1:J9", scale, 4);
  });
  const std::string& t = w.text;
  EXPECT_NE(t.find("<conditionalFormatting sqref=\"B2:B9\"><cfRule type=\"containsText\" dxfId=\"0\" priority=\"10\" operator=\"containsText\" text=\"a&quot;b\"><formula>NOT(ISERROR(SEARCH(\"a\"\"b\",B2)))</formula></cfRule></conditionalFormatting>"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("<cfRule type=\"timePeriod\" dxfId=\"0\" priority=\"6\" timePeriod=\"someday\"><formula>FLOOR(C1,1)=TODAY()</formula></cfRule>"), std::string::npos);
  EXPECT_NE(t.find("<iconSet iconSet=\"5Arrows\"><cfvo type=\"percent\" val=\"0\"/><cfvo type=\"percent\" val=\"20\"/><cfvo type=\"percent\" val=\"40\"/><cfvo type=\"percent\" val=\"60\"/><cfvo type=\"percent\" val=\"80\"/></iconSet>"),
            std::string::npos);
  EXPECT_NE(t.find("<cfRule type=\"dataBar\" priority=\"2\"><dataBar><cfvo type=\"formula\" val=\"$A$1\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar><extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:id>{00000000-0000-0000-0000-000000000002}</x14:id></ext></extLst></cfRule>"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("<cfRule type=\"dataBar\" priority=\"3\"><dataBar><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FF638EC6\"/></dataBar></cfRule>"), std::string::npos);
  EXPECT_NE(t.find("<cfRule type=\"top10\" dxfId=\"1\" priority=\"8\" percent=\"1\" bottom=\"1\" rank=\"5\"></cfRule>"), std::string::npos) << t;
  EXPECT_NE(t.find("<cfRule type=\"aboveAverage\" dxfId=\"1\" priority=\"9\" aboveAverage=\"0\" stdDev=\"2\"></cfRule>"), std::string::npos);
  EXPECT_NE(t.find("<cfRule type=\"cellIs\" dxfId=\"1\" priority=\"1\" operator=\"between\"><formula>1</formula><formula>_xlfn.XLOOKUP(1,A:A,B:B)</formula></cfRule>"), std::string::npos);
  EXPECT_NE(t.find("<colorScale><cfvo type=\"min\"/><cfvo type=\"percentile\" val=\"50\"/><color rgb=\"FFFF0000\"/><color theme=\"4\"/></colorScale>"), std::string::npos);
  EXPECT_NE(t.find("<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\" xmlns:xm=\"http://schemas.microsoft.com/office/excel/2006/main\"><x14:conditionalFormattings><x14:conditionalFormatting><x14:cfRule type=\"dataBar\" id=\"{00000000-0000-0000-0000-000000000002}\"><x14:dataBar gradient=\"0\"><x14:cfvo type=\"formula\"><xm:f>$A$1</xm:f></x14:cfvo><x14:cfvo type=\"max\"/></x14:dataBar></x14:cfRule><xm:sqref>E1:E4</xm:sqref></x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>"),
            std::string::npos)
      << t;
  // Equal formats share one differential style.
  EXPECT_EQ(w.out.dxfs.styles().size(), 2u);
  EXPECT_EQ(cellwright_xlsx::sheet_write::cf_priorities({}).size(), 0u);
  // The searches above look at fragments. Parsing the sheet with expat also checks that the nested
  // extension elements and their namespace prefixes are well formed as a whole.
  EXPECT_TRUE(write_check::expat_error(t).empty()) << write_check::expat_error(t);
}

// Excel's automatic ends have no name in the main list, which gets the lowest and highest
// value; the extension, which Excel draws from, names them, for a bar with a gradient too.
TEST(WriteSheet, DataBarsOfAutomaticEndsAreExtended) {
  using features::CfValueKind;
  auto w = sheet_of([](workbook::Workbook&, sheet::Sheet& s) {
    features::CondFormat f;
    f.ranges = {range("A1:A5")};
    // The automatic ends alone bring in the extension here. Its dataBar element has no gradient
    // attribute, since the value written for a bar without a gradient is 0 and a gradient is the
    // default.
    f.rule.kind = features::CfRule::DataBar{CfValueKind::auto_min(), CfValueKind::auto_max(),
                                             style::Color::rgb(0x63BE7B), true, true};
    s.cond_formats.push_back(f);
  });
  const std::string& t = w.text;
  EXPECT_NE(t.find("<cfRule type=\"dataBar\" priority=\"1\"><dataBar><cfvo type=\"min\"/><cfvo type=\"max\"/><color rgb=\"FF63BE7B\"/></dataBar><extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\" xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:id>{00000000-0000-0000-0000-000000000001}</x14:id></ext></extLst></cfRule>"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("<x14:cfRule type=\"dataBar\" id=\"{00000000-0000-0000-0000-000000000001}\"><x14:dataBar><x14:cfvo type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/></x14:dataBar></x14:cfRule><xm:sqref>A1:A5</xm:sqref>"),
            std::string::npos)
      << t;
  EXPECT_TRUE(write_check::expat_error(t).empty()) << write_check::expat_error(t);
}

TEST(WriteSheet, CfPrioritiesAndTimePeriods) {
  std::vector<features::CondFormat> f(3);
  f[0].priority = 10;
  f[1].priority = 5;
  f[2].priority = 10;
  // The result gives a rank for each format, in the order of the input. The lowest value, 5, ranks
  // first, and the two formats with 10 keep their order in the list and get 2 and 3.
  EXPECT_EQ(cellwright_xlsx::sheet_write::cf_priorities(f), (std::vector<std::uint32_t>{2, 1, 3}));
  struct Case {
    const char* period;
    const char* formula;
  };
  // The expected formulas are escaped for XML, so <= appears as &lt;=. The last seven days are
  // today and the six days before it: a difference of at most 6, and no date after today. For the
  // last month both the month and the year are taken from a date one month back, so that in
  // January the rule looks for December of the year before.
  std::vector<Case> cases = {
      {"tomorrow", "FLOOR(A2,1)=TODAY()+1"},
      {"last7Days", "AND(TODAY()-FLOOR(A2,1)&lt;=6,FLOOR(A2,1)&lt;=TODAY())"},
      {"lastMonth", "AND(MONTH(A2)=MONTH(EDATE(TODAY(),0-1)),YEAR(A2)=YEAR(EDATE(TODAY(),0-1)))"},
      {"Today", "FLOOR(A2,1)=TODAY()"},
  };
  for (const auto& c : cases) {
    features::CondFormat cf;
    // The formula is written for the first cell, A2, and is relative to it, so that it shifts for
    // the rest of the range.
    cf.ranges = {range("A2:A5")};
    features::CfRule::TimePeriod tp;
    tp.period = c.period;
    cf.rule.kind = tp;
    cellwright_xlsx::write::Out out;
    std::string x = cellwright_xlsx::sheet_write::cf_rule_xml(cf, 1, out);
    EXPECT_NE(x.find(std::string("<formula>") + c.formula + "</formula>"), std::string::npos) << x;
  }
}

TEST(WriteSheet, ProtectionFiltersAndValidations) {
  auto w = sheet_of([](workbook::Workbook&, sheet::Sheet& s) {
    features::SheetProtection p;
    // The file states what is locked, while the model states what is allowed, so values turn
    // around: sorting allowed is sort="0", and selecting locked cells not allowed is
    // selectLockedCells="1".
    p.sort = true;
    p.select_locked = false;
    // The legacy hash is written as four hexadecimal digits, so 0x1A is padded to 001A.
    p.password = password::PasswordHash{password::Legacy{0x1A}};
    s.protection = p;
    features::EditRange er;
    er.title = "Edit <me>";
    er.ranges = {range("A1:B2"), range("D4")};
    er.security_descriptor = "O:WD";
    s.edit_ranges.push_back(er);
    // An edit range with no cells is left out, so one protectedRange element is written.
    s.edit_ranges.push_back(features::EditRange());
    features::AutoFilter af;
    af.range = range("A1:D20");
    s.autofilter = af;
    // Appends a validation for F1:F9. The tests below change the newest one through back(), so
    // those changes have to stand before the next call.
    auto val = [&](features::ValidationKind k, features::CfOperator op, std::string f1,
                   std::optional<std::string> f2) {
      features::Validation v;
      v.ranges = {range("F1:F9")};
      v.kind = k;
      v.op = op;
      v.f1 = std::move(f1);
      v.f2 = std::move(f2);
      s.validations.push_back(v);
    };
    // A list has no comparison, so the operator Greater is not written. The equals sign in front
    // of the formula is removed.
    val(features::ValidationKind::List, features::CfOperator::Greater, "=$A$1:$A$5", std::nullopt);
    // A list typed out in the rule keeps its quotes, loses the spaces around them, and is escaped
    // for XML.
    val(features::ValidationKind::List, features::CfOperator::Between, " \"a,<b>\" ", std::nullopt);
    // Between is the default operator in the file and is left out, while both of its formulas are
    // written.
    val(features::ValidationKind::Whole, features::CfOperator::Between, "1", "10");
    s.validations.back().error_style = features::ErrorStyle::Information;
    // The attribute showDropDown works against its name: 1 hides the arrow in the cell. Turning
    // the dropdown off in the model therefore writes 1.
    s.validations.back().in_cell_dropdown = false;
    s.validations.back().allow_blank = false;
    s.validations.back().error_title = "E";
    s.validations.back().input_message = "P";
    // A second formula that is set but empty counts as absent, so no formula2 element appears.
    val(features::ValidationKind::Decimal, features::CfOperator::LessOrEqual, "2.5", "");
    // A validation without ranges applies to nothing. It is skipped and not counted, which is why
    // the count is 4 for five entries.
    s.validations.push_back(features::Validation());
  });
  const std::string& t = w.text;
  EXPECT_NE(t.find("<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\" sort=\"0\" selectLockedCells=\"1\" password=\"001A\"/><protectedRanges><protectedRange name=\"Edit &lt;me&gt;\" sqref=\"A1:B2 D4\" securityDescriptor=\"O:WD\"/></protectedRanges><autoFilter ref=\"A1:D20\"/>"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("<dataValidations count=\"4\"><dataValidation type=\"list\" allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\" sqref=\"F1:F9\"><formula1>$A$1:$A$5</formula1></dataValidation>"
                   "<dataValidation type=\"list\" allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\" sqref=\"F1:F9\"><formula1>\"a,&lt;b&gt;\"</formula1></dataValidation>"
                   "<dataValidation type=\"whole\" errorStyle=\"information\" showDropDown=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\" errorTitle=\"E\" prompt=\"P\" sqref=\"F1:F9\"><formula1>1</formula1><formula2>10</formula2></dataValidation>"
                   "<dataValidation type=\"decimal\" operator=\"lessThanOrEqual\" allowBlank=\"1\" showInputMessage=\"1\" showErrorMessage=\"1\" sqref=\"F1:F9\"><formula1>2.5</formula1></dataValidation></dataValidations>"),
            std::string::npos)
      << t;
  // A sheet filter that meets a table is left to the table.
  auto overlap = sheet_of([](workbook::Workbook&, sheet::Sheet& s) {
    // The sheet filter A1:D20 and the table C5:F9 share the cells C5:D9. The sheet text must then
    // have no filter of its own, and the filter button of the table puts one in the table part,
    // the first of the extra parts.
    features::AutoFilter af;
    af.range = range("A1:D20");
    s.autofilter = af;
    features::Table tab;
    tab.name = "T";
    tab.range = range("C5:F9");
    tab.header_row = true;
    tab.filter_button = true;
    s.tables.push_back(tab);
  });
  EXPECT_EQ(overlap.text.find("<autoFilter ref=\"A1:D20\""), std::string::npos);
  EXPECT_NE(overlap.out.parts.at(0).second.find("<autoFilter ref=\"C5:F9\"/>"), std::string::npos);
}

TEST(WriteSheet, FilterCriteria) {
  using features::FilterCriterion;
  features::Criteria c;
  // The number of a criterion is the column's offset within the filter range, not on the sheet.
  // The flag after the values also lets blank cells through.
  c.emplace_back(0, FilterCriterion{FilterCriterion::Values{{"a&b", "c"}, true}});
  FilterCriterion::Custom custom;
  // Equal is the default operator and is not written. The second operator has spaces around it,
  // which are removed before it is matched.
  custom.a = {"=", "x"};
  custom.b = features::FilterCondition{" >= ", "5"};
  custom.and_ = true;
  c.emplace_back(1, FilterCriterion{custom});
  c.emplace_back(2, FilterCriterion{FilterCriterion::Top10{true, true, 5}});
  c.emplace_back(3, FilterCriterion{FilterCriterion::AboveAverage{false}});
  // The two criteria have the same color but need separate styles, since one is a fill and the
  // other a font color. The font one also carries cellColor="0", because a color filter means the
  // cell's fill by default.
  c.emplace_back(4, FilterCriterion{FilterCriterion::FillColor{style::Color::rgb(0xFF0000)}});
  c.emplace_back(5, FilterCriterion{FilterCriterion::FontColor{style::Color::rgb(0xFF0000)}});
  c.emplace_back(6, FilterCriterion{FilterCriterion::Icon{"3Arrows", 2}});
  cellwright_xlsx::write::Out out;
  std::string x = cellwright_xlsx::sheet_write::autofilter_xml(range("A1:G9"), c, out);
  EXPECT_EQ(x,
            "<autoFilter ref=\"A1:G9\"><filterColumn colId=\"0\"><filters blank=\"1\"><filter val=\"a&amp;b\"/><filter val=\"c\"/></filters></filterColumn>"
            "<filterColumn colId=\"1\"><customFilters and=\"1\"><customFilter val=\"x\"/><customFilter operator=\"greaterThanOrEqual\" val=\"5\"/></customFilters></filterColumn>"
            "<filterColumn colId=\"2\"><top10 top=\"0\" percent=\"1\" val=\"5\"/></filterColumn>"
            "<filterColumn colId=\"3\"><dynamicFilter type=\"belowAverage\"/></filterColumn>"
            "<filterColumn colId=\"4\"><colorFilter dxfId=\"0\"/></filterColumn>"
            "<filterColumn colId=\"5\"><colorFilter dxfId=\"1\" cellColor=\"0\"/></filterColumn>"
            "<filterColumn colId=\"6\"><iconFilter iconSet=\"3Arrows\" iconId=\"2\"/></filterColumn></autoFilter>");
  ASSERT_EQ(out.dxfs.styles().size(), 2u);
  // A filter on a fill color is stored as a solid pattern, so that the style describes a filled
  // cell.
  EXPECT_EQ(out.dxfs.styles()[0].fill.pattern, style::PatternType::Solid);
  EXPECT_EQ(out.dxfs.styles()[1].font.color, style::Color::rgb(0xFF0000));
}

TEST(WriteSheet, TableNamesAndColumns) {
  using cellwright_xlsx::sheet_write::table_columns;
  using cellwright_xlsx::sheet_write::table_name;
  features::Table t;
  t.range = range("A1:D3");
  // The range is four columns wide and has three names. The blank name becomes Column2 after its
  // position, "qty" equals "Qty" when case is ignored and gets the suffix 2, and the missing
  // fourth name becomes Column4.
  t.columns = {"Qty", " ", "qty"};
  EXPECT_EQ(table_columns(t), (std::vector<std::string>{"Qty", "Column2", "qty2", "Column4"}));
  // The first two names differ just in the case of their first letter, which lies outside ASCII,
  // so the comparison has to fold such letters too. "column3" clashes with "Column3" and becomes
  // "column32", the name with 2 added at its end.
  t.columns = {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "Column3", "column3"};
  // The literal is split before the 2 because a hexadecimal escape takes in all the hexadecimal
  // digits that follow it, and the 2 would become part of the byte.
  EXPECT_EQ(table_columns(t), (std::vector<std::string>{"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9" "2", "Column3", "column32"}));
  struct Case {
    const char* name;
    const char* written;
  };
  // A name that starts with a digit, is empty, or reads as a cell address, such as AB12 or the
  // last cell XFD1048576, can't be repaired by swapping characters and is replaced by Table and
  // the number given. R2D2 is no address and stays. A space becomes an underscore. A backslash is
  // allowed as the first character and replaced further on.
  std::vector<Case> cases = {{"1 Sales", "Table7"}, {"Sales 1", "Sales_1"}, {"AB12", "Table7"},
                             {"", "Table7"},        {"\\x.y", "\\x.y"},     {"a\\b", "a_b"},
                             {"_ok", "_ok"},        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
                             {"R2D2", "R2D2"},      {"XFD1048576", "Table7"}};
  for (const auto& c : cases) EXPECT_EQ(table_name(c.name, 7), c.written) << c.name;
}

TEST(WriteSheet, TableParts) {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  auto& s = *wb.sheets[0];
  // Makes a table without column names. Names that are missing when the table is written are
  // filled in by position.
  auto table = [&](std::string name, const char* r, bool header, bool totals) {
    features::Table t;
    t.name = std::move(name);
    t.range = range(r);
    t.header_row = header;
    t.totals_row = totals;
    return t;
  };
  s.tables.push_back(table("Data", "A1:B4", true, true));
  s.tables.back().columns = {"Region", "Amount"};
  s.tables.back().columns[0].totals_label = "Total";
  // With the custom function, totals_label holds a formula and not a caption. It is written as
  // totalsRowFormula, while the label of the first column goes to an attribute.
  s.tables.back().columns[1].totals = features::TotalsFn::Custom;
  s.tables.back().columns[1].totals_label = "SUBTOTAL(109,[Amount])";
  // The short form for this row is spelled out in the file as [[#This Row],[Region]], and the
  // equals sign is dropped. Reading turns it back into the short form.
  s.tables.back().columns[1].formula = "=[@Region]&\"x\"";
  s.tables.back().columns[1].unique_name = "u";
  s.tables.back().filter_button = true;
  s.tables.back().style = "";
  // One row can't hold both a header and a totals row, so this table is not written. It must not
  // use up a number either: the next table still becomes table2.xml.
  s.tables.push_back(table("Gone", "D1:E1", true, true));
  // The name equals "Data" when case is ignored, so it is written as data2. The table has no
  // header row, which gives headerRowCount="0" and no filter.
  s.tables.push_back(table("data", "G1:H3", false, false));
  s.tables.back().banded_rows = true;
  s.tables.back().table_type = "xml";
  s.tables.back().connection_id = 3;
  // One name for two columns: the second column is written as Column2.
  s.tables.back().columns = {"X"};
  features::XmlColumnPr xp;
  xp.map_id = 1;
  xp.xpath = "/a/b";
  xp.data_type = "string";
  xp.denormalized = true;
  s.tables.back().columns[0].xml = xp;
  wb.sheets.push_back(std::make_shared<sheet::Sheet>("Two"));
  // Compared without case, DATA is taken on the other sheet and DATA2 is taken by the table above,
  // so the name becomes DATA3.
  wb.sheets[1]->tables.push_back(table("DATA", "A1:A2", true, false));
  // The whole package is written here, since table numbers and names run across sheets and a
  // single sheet would not show a clash.
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes.ok());
  auto p = write_check::unzip(*bytes);
  EXPECT_TRUE(write_check::bad_parts(p).empty());
  // The table ends in a totals row, which the filter must leave out: the table covers A1:B4 and
  // its filter A1:B3. The empty style name with no options set gives no tableStyleInfo.
  EXPECT_EQ(p["xl/tables/table1.xml"],
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"1\" name=\"Data\" displayName=\"Data\" ref=\"A1:B4\" totalsRowCount=\"1\"><autoFilter ref=\"A1:B3\"/><tableColumns count=\"2\"><tableColumn id=\"1\" name=\"Region\" totalsRowLabel=\"Total\"/><tableColumn id=\"2\" uniqueName=\"u\" name=\"Amount\" totalsRowFunction=\"custom\"><calculatedColumnFormula>[[#This Row],[Region]]&amp;\"x\"</calculatedColumnFormula><totalsRowFormula>SUBTOTAL(109,[Amount])</totalsRowFormula></tableColumn></tableColumns></table>");
  EXPECT_EQ(p["xl/tables/table2.xml"],
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" id=\"2\" name=\"data2\" displayName=\"data2\" ref=\"G1:H3\" headerRowCount=\"0\" totalsRowShown=\"0\" tableType=\"xml\" connectionId=\"3\"><tableColumns count=\"2\"><tableColumn id=\"1\" name=\"X\"><xmlColumnPr mapId=\"1\" xpath=\"/a/b\" denormalized=\"1\" xmlDataType=\"string\"/></tableColumn><tableColumn id=\"2\" name=\"Column2\"/></tableColumns><tableStyleInfo showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/></table>");
  // Names are unique across the workbook, not only on their sheet.
  EXPECT_NE(p["xl/tables/table3.xml"].find("id=\"3\" name=\"DATA3\""), std::string::npos);
  // Relationship ids start again on each sheet, while the part numbers go on: the first table of
  // the second sheet is table3.xml.
  EXPECT_NE(p["xl/worksheets/sheet1.xml"].find("<tableParts count=\"2\"><tablePart r:id=\"rId1\"/><tablePart r:id=\"rId2\"/></tableParts></worksheet>"),
            std::string::npos);
  EXPECT_NE(p["xl/worksheets/_rels/sheet1.xml.rels"].find("Target=\"../tables/table2.xml\""), std::string::npos);
  EXPECT_NE(p["xl/worksheets/_rels/sheet2.xml.rels"].find("Target=\"../tables/table3.xml\""), std::string::npos);
  EXPECT_FALSE(p.has("xl/tables/table4.xml"));
  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back.ok());
  ASSERT_EQ(back->workbook.sheets[0]->tables.size(), 2u);
  EXPECT_EQ(back->workbook.sheets[0]->tables[0].columns[1].formula, std::optional<std::string>("[@Region]&\"x\""));
  EXPECT_EQ(back->workbook.sheets[1]->tables[0].name, "DATA3");
}

// A table part read without a style (as LibreOffice writes its filtered ranges), or with style
// options but no style name, is saved as it was read; a named style keeps its name and options.
TEST(WriteSheet, TablesKeepTheStyleTheyWereReadWith) {
  struct Case {
    const char* style_info;  // the tableStyleInfo element read, if any
    const char* written;     // the one saved, empty for none
  };
  // Options without a name are enough to keep the element, but an element with neither is dropped.
  // An empty name counts as none. Once the element is written, all four options are spelled out,
  // with 0 for those that were not read.
  const std::vector<Case> cases = {
      {"", ""},
      {"<tableStyleInfo/>", ""},
      {"<tableStyleInfo name=\"\" showRowStripes=\"1\"/>",
       "<tableStyleInfo showFirstColumn=\"0\" showLastColumn=\"0\" showRowStripes=\"1\" "
       "showColumnStripes=\"0\"/>"},
      {"<tableStyleInfo showFirstColumn=\"1\" showLastColumn=\"0\" showRowStripes=\"1\" "
       "showColumnStripes=\"1\"/>",
       "<tableStyleInfo showFirstColumn=\"1\" showLastColumn=\"0\" showRowStripes=\"1\" "
       "showColumnStripes=\"1\"/>"},
      {"<tableStyleInfo name=\"TableStyleLight9\" showLastColumn=\"1\"/>",
       "<tableStyleInfo name=\"TableStyleLight9\" showFirstColumn=\"0\" showLastColumn=\"1\" "
       "showRowStripes=\"0\" showColumnStripes=\"0\"/>"},
  };
  for (const Case& c : cases) {
    test_package::Book b;
    b.sheets.emplace_back(
        "Data",
        test_package::sheet_xml(
            "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Region</t></is></c>"
            "<c r=\"B1\" t=\"inlineStr\"><is><t>Units</t></is></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>North</t></is></c><c r=\"B2\">"
            "<v>3</v></c></row></sheetData>"
            "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>"));
    // The tablePart element in the sheet refers to rId1, so the table has to be the first
    // relationship listed.
    b.extra.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                         test_package::rels({{"table", "../tables/table1.xml"}}));
    b.extra.emplace_back(
        "xl/tables/table1.xml",
        std::string("<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "id=\"1\" name=\"Sales\" displayName=\"Sales\" ref=\"A1:B2\" "
                    "totalsRowShown=\"0\"><autoFilter ref=\"A1:B2\"/><tableColumns count=\"2\">"
                    "<tableColumn id=\"1\" name=\"Region\"/><tableColumn id=\"2\" "
                    "name=\"Units\"/></tableColumns>") +
            c.style_info + "</table>");
    auto r = b.read();
    // Stops before the save if the table was not read, since the comparisons after it would then
    // say nothing about its style.
    ASSERT_EQ(r.workbook.sheets.at(0)->tables.size(), 1u) << c.style_info;
    auto p = write_check::write(r.workbook);
    // The cases with nothing to write expect empty text here, which is what the helper gives when
    // the element is absent.
    EXPECT_EQ(element(p["xl/tables/table1.xml"], "<tableStyleInfo", "/>"), c.written)
        << c.style_info;
    EXPECT_NE(p["xl/tables/table1.xml"].find("<autoFilter ref=\"A1:B2\"/>"), std::string::npos);
  }
}

TEST(WriteSheet, Comments) {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  auto& s = *wb.sheets[0];
  features::Comment plain;
  plain.author = "Ann";
  plain.text = "one";
  s.comments[CellRef(0, 0)] = plain;
  // The same comment is changed and stored again, which works because the map keeps its own copy.
  // Both notes share the author Ann, who must be listed once.
  plain.text = "two";
  plain.visible = true;
  s.comments[CellRef(2, 1)] = plain;
  features::Comment thread;
  thread.author = "Ben";
  thread.text = "t";
  thread.threaded = true;
  thread.resolved = true;
  thread.replies = {{"Cy", "r1"}, {"Ann", "r2"}};
  // The first date belongs to the thread and the others to its replies, in order. The second lacks
  // its seconds and the third has 30 extra digits, so neither reply is given a date in the file,
  // while the complete first one is written unchanged.
  thread.dates = {"2026-01-02T03:04:05.123Z", "2026-01-02T03:04", std::string("2026-01-02T03:04:05") + std::string(30, '0')};
  s.comments[CellRef(4, 2)] = thread;
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes.ok());
  auto p = write_check::unzip(*bytes);
  EXPECT_TRUE(write_check::bad_parts(p).empty());
  // The id of the thread ties two parts together. The ordinary comment carries it as its uid and
  // in its author's name after "tc=", and each reply names it as its parent.
  const std::string id1 = "{00000000-0000-4000-8001-000000000001}";
  // A thread is also written as an ordinary comment, for programs that do not know threads. Its
  // replies are flattened into the text, each on a line after its writer's name, and the text then
  // needs xml:space to keep the line breaks.
  EXPECT_EQ(p["xl/comments1.xml"],
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"xr\" xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\"><authors><author>Ann</author><author>tc=" +
                id1 + "</author></authors><commentList><comment ref=\"A1\" authorId=\"0\"><text><r><t>one</t></r></text></comment><comment ref=\"B3\" authorId=\"0\"><text><r><t>two</t></r></text></comment><comment ref=\"C5\" authorId=\"1\" shapeId=\"0\" xr:uid=\"" +
                id1 + "\"><text><r><t xml:space=\"preserve\">t\nCy: r1\nAnn: r2</t></r></text></comment></commentList></comments>");
  // Persons are numbered by their first use in threads: Ben 0, Cy 1 and Ann 2. Ann's notes do not
  // count, as notes have authors and not persons.
  EXPECT_EQ(p["xl/threadedComments/threadedComment1.xml"],
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<ThreadedComments xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2018/threadedcomments\" xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<threadedComment ref=\"C5\" dT=\"2026-01-02T03:04:05.123Z\" personId=\"{00000000-0000-4000-8002-000000000000}\" id=\"" + id1 + "\" done=\"1\"><text>t</text></threadedComment>"
            "<threadedComment ref=\"C5\" personId=\"{00000000-0000-4000-8002-000000000001}\" id=\"{00000000-0000-4000-8001-000000000002}\" parentId=\"" + id1 + "\"><text>r1</text></threadedComment>"
            "<threadedComment ref=\"C5\" personId=\"{00000000-0000-4000-8002-000000000002}\" id=\"{00000000-0000-4000-8001-000000000003}\" parentId=\"" + id1 + "\"><text>r2</text></threadedComment></ThreadedComments>");
  EXPECT_NE(p["xl/persons/person.xml"].find("<person displayName=\"Ben\" id=\"{00000000-0000-4000-8002-000000000000}\" userId=\"Ben\" providerId=\"None\"/>"),
            std::string::npos);
  const std::string& vml = p["xl/drawings/vmlDrawing1.vml"];
  EXPECT_NE(vml.find("<o:idmap v:ext=\"edit\" data=\"1\"/>"), std::string::npos);
  // Shape ids go by blocks of 1024, and the block number is declared in idmap. The first note of
  // the first block is 1024 + 1 = 1025.
  EXPECT_NE(vml.find("id=\"_x0000_s1025\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;height:59.25pt;z-index:1;visibility:hidden\""),
            std::string::npos);
  EXPECT_NE(vml.find("z-index:2;visibility:visible"), std::string::npos);
  EXPECT_NE(vml.find("<x:Anchor>2, 15, 2, 2, 4, 15, 6, 16</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>2</x:Row><x:Column>1</x:Column><x:Visible/></x:ClientData>"),
            std::string::npos);
  // The first and the last match are the same place, so exactly one shape is marked visible: the
  // second note, whose flag was set.
  EXPECT_EQ(vml.find("<x:Visible/>"), vml.rfind("<x:Visible/>"));
  EXPECT_NE(p["[Content_Types].xml"].find("<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>"), std::string::npos);
  const std::string& rels = p["xl/worksheets/_rels/sheet1.xml.rels"];
  // The order of the relationships fixes their ids: threaded comments first, then comments, then
  // the drawing, which is why legacyDrawing refers to rId3 below.
  EXPECT_LT(rels.find("threadedComment1.xml"), rels.find("comments1.xml"));
  EXPECT_LT(rels.find("comments1.xml"), rels.find("vmlDrawing1.vml"));
  EXPECT_NE(p["xl/worksheets/sheet1.xml"].find("<legacyDrawing r:id=\"rId3\"/>"), std::string::npos);
  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back.ok());
  // The replies have to come back as separate entries, and not as part of the flattened text of
  // the ordinary comment.
  EXPECT_EQ(back->workbook.sheets[0]->comments.at(CellRef(4, 2)).replies, thread.replies);
  EXPECT_TRUE(back->workbook.sheets[0]->comments.at(CellRef(2, 1)).visible);
}

TEST(WriteSheet, ManyNotesUseBlocksOfTheirOwn) {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  // The count is chosen to overflow one block of shape ids. The notes take 1025 to 3024, which
  // runs past 2047, the last id of block 1, into block 2.
  for (std::uint32_t i = 0; i < 2000; ++i) {
    features::Comment c;
    c.author = "A";
    c.text = "n" + std::to_string(i);
    wb.sheets[0]->comments[CellRef(i, 0)] = c;
  }
  wb.sheets.push_back(std::make_shared<sheet::Sheet>("Two"));
  features::Comment c;
  c.author = "B";
  c.text = "x";
  wb.sheets[1]->comments[CellRef(0, 0)] = c;
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes.ok());
  auto p = write_check::unzip(*bytes);
  const std::string& one = p["xl/drawings/vmlDrawing1.vml"];
  const std::string& two = p["xl/drawings/vmlDrawing2.vml"];
  // Both blocks used must be declared. The second sheet then starts a block of its own, so its one
  // note is 3 * 1024 + 1 = 3073 and can't share an id with the first sheet.
  EXPECT_NE(one.find("data=\"1,2\""), std::string::npos);
  // The closing quote is part of the search, so that a longer id starting with the same digits
  // would not match.
  EXPECT_NE(one.find("_x0000_s3024\""), std::string::npos);
  EXPECT_NE(two.find("data=\"3\""), std::string::npos);
  EXPECT_NE(two.find("_x0000_s3073\""), std::string::npos);
  auto back = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->workbook.sheets[0]->comments.size(), 2000u);
}

// A page setup as Excel and openpyxl write it is read and written back with every setting it
// holds: page order, first page number, black and white, draft, notes and errors, and the
// margins as typed (0.4, not the float's widened 0.4000000059604645).
TEST(WriteSheet, PageSetupComesBackFromASaveAsItWasRead) {
  struct Case {
    std::string in;    // pageSetup and pageMargins as read
    std::string want;  // the pageSetup and pageMargins written back
  };
  // Both 1 and true are read as set and written as 1. Values equal to the default, such as
  // downThenOver, none and displayed, are left out, and so are values that can't be understood,
  // such as the comment setting "sideways" or the copies "x". The orientation is written even when
  // it was not read.
  const Case cases[] = {
      {"<pageMargins left=\"0.4\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
       "footer=\"0.3\"/><pageSetup orientation=\"portrait\"/>",
       "<pageMargins left=\"0.4\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
       "footer=\"0.3\"/><pageSetup orientation=\"portrait\"/>"},
      {"<pageSetup paperSize=\"9\" pageOrder=\"overThenDown\" orientation=\"landscape\"/>",
       "<pageSetup paperSize=\"9\" pageOrder=\"overThenDown\" orientation=\"landscape\"/>"},
      {"<pageSetup firstPageNumber=\"5\" useFirstPageNumber=\"1\"/>",
       "<pageSetup firstPageNumber=\"5\" orientation=\"portrait\" useFirstPageNumber=\"1\"/>"},
      {"<pageSetup firstPageNumber=\"-3\" useFirstPageNumber=\"true\"/>",
       "<pageSetup firstPageNumber=\"-3\" orientation=\"portrait\" useFirstPageNumber=\"1\"/>"},
      // Without useFirstPageNumber the pages number themselves from 1.
      {"<pageSetup firstPageNumber=\"5\"/>", "<pageSetup orientation=\"portrait\"/>"},
      {"<pageSetup blackAndWhite=\"1\" draft=\"true\"/>",
       "<pageSetup orientation=\"portrait\" blackAndWhite=\"1\" draft=\"1\"/>"},
      {"<pageSetup cellComments=\"atEnd\" errors=\"dash\"/>",
       "<pageSetup orientation=\"portrait\" cellComments=\"atEnd\" errors=\"dash\"/>"},
      {"<pageSetup cellComments=\"asDisplayed\" errors=\"NA\"/>",
       "<pageSetup orientation=\"portrait\" cellComments=\"asDisplayed\" errors=\"NA\"/>"},
      {"<pageSetup errors=\"blank\" pageOrder=\"downThenOver\" cellComments=\"none\"/>",
       "<pageSetup orientation=\"portrait\" errors=\"blank\"/>"},
      {"<pageSetup errors=\"displayed\" cellComments=\"sideways\"/>",
       "<pageSetup orientation=\"portrait\"/>"},
      // Papers with no name here keep their code; the printer's settings are kept as read.
      {"<pageSetup paperSize=\"70\" orientation=\"landscape\"/>",
       "<pageSetup paperSize=\"70\" orientation=\"landscape\"/>"},
      {"<pageSetup paperSize=\"19\" copies=\"2\" verticalDpi=\"600\" horizontalDpi=\"300\"/>",
       "<pageSetup paperSize=\"19\" orientation=\"portrait\" horizontalDpi=\"300\" "
       "verticalDpi=\"600\" copies=\"2\"/>"},
      {"<pageSetup paperSize=\"0\" copies=\"x\"/>", "<pageSetup orientation=\"portrait\"/>"},
  };
  for (const Case& c : cases) {
    const auto read = test_package::one_sheet("", c.in).read();
    cellwright_xlsx::write::Out out;
    const std::string text =
        cellwright_xlsx::sheet_write::write_sheet(read.workbook, 0, false, out).text;
    const std::string margins = element(text, "<pageMargins", "/>");
    const std::string setup = element(text, "<pageSetup", "/>");
    // Margins are compared just for the case that lists them. The others read none, and the sheet
    // is then written with its default margins, which another test covers.
    if (c.want.starts_with("<pageMargins"))
      EXPECT_EQ(margins + setup, c.want) << c.in;
    else
      EXPECT_EQ(setup, c.want) << c.in;
  }
}

// The print options of a sheet come back from a save with every attribute read, the flag
// that says the gridline setting was chosen among them, and a peer reads them so.
TEST(WriteSheet, PrintOptionsComeBackFromASaveAsTheyWereRead) {
  // Unset options are dropped, but gridLinesSet is kept as read, 0 included, because an absent
  // attribute means true there. An element whose options are all off is not written.
  const std::pair<const char*, const char*> cases[] = {
      {"<printOptions gridLinesSet=\"0\"/>", "<printOptions gridLinesSet=\"0\"/>"},
      {"<printOptions gridLines=\"1\" gridLinesSet=\"1\"/>",
       "<printOptions gridLines=\"1\" gridLinesSet=\"1\"/>"},
      {"<printOptions gridLinesSet=\"true\" headings=\"true\" verticalCentered=\"1\" "
       "horizontalCentered=\"1\" gridLines=\"0\"/>",
       "<printOptions horizontalCentered=\"1\" verticalCentered=\"1\" headings=\"1\" "
       "gridLinesSet=\"1\"/>"},
      {"<printOptions headings=\"0\"/>", ""},
  };
  for (const auto& [in, want] : cases) {
    const auto read = test_package::one_sheet("", in).read();
    cellwright_xlsx::write::Out out;
    const std::string text =
        cellwright_xlsx::sheet_write::write_sheet(read.workbook, 0, false, out).text;
    EXPECT_EQ(text.find("<printOptions") == std::string::npos ? std::string()
                                                               : element(text, "<printOptions", "/>"),
              want)
        << in;
  }
  // Without openpyxl the test ends here and passes on the checks above.
  if (!peer_tools::have_openpyxl()) return;
  const auto read = test_package::one_sheet(
                        "", "<printOptions gridLinesSet=\"0\" verticalCentered=\"1\" headings=\"1\"/>")
                        .read();
  const auto bytes = cellwright_xlsx::write::write_xlsx(read.workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  peer_tools::TempDir dir;
  const auto file = peer_tools::spit(dir.path / "options.xlsx", *bytes);
  // Error output is joined to the normal output, so a failing script shows its message in the
  // comparison. openpyxl gives None for an attribute that is absent, which tells an option that
  // was not written from one written as 0.
  EXPECT_EQ(peer_tools::run("/usr/bin/python3 -c \"import openpyxl,sys; "
                            "o=openpyxl.load_workbook(sys.argv[1]).active.print_options; "
                            "print(o.horizontalCentered, o.verticalCentered, o.headings, "
                            "o.gridLines, o.gridLinesSet)\" " +
                            file.string() + " 2>&1"),
            "None True True None False\n");
}

// openpyxl names the columns of a table it is given without names "Column1", "Column2", over
// whatever the header cells say. Saved again, the workbook keeps the header texts the user saw,
// the table's columns carry them, and the total row's structured references still find them.
TEST(WriteSheet, TableNamedApartFromItsHeaderCellsKeepsTheCellsThroughASave) {
  if (!peer_tools::have_openpyxl()) return;
  peer_tools::TempDir dir;
  const auto made = dir.path / "made.xlsx";
  // Builds a sheet whose header cells say Item and Qty while the table part calls its columns
  // Column1 and Column2. Rows 2 and 3 hold data, and row 4 is the totals row, whose formula refers
  // to Ledger[Qty], a name that just the header cell supports.
  const std::string script =
      "import openpyxl,sys\n"
      "from openpyxl.worksheet.table import Table\n"
      "wb=openpyxl.Workbook(); ws=wb.active; ws.title='Ledger'\n"
      "ws.append(['Item','Qty']); ws.append(['a',2]); ws.append(['b',5])\n"
      "ws.append(['Total','=SUBTOTAL(109,Ledger[Qty])'])\n"
      "t=Table(displayName='Ledger',ref='A1:B4',totalsRowCount=1); t._initialise_columns()\n"
      "t.tableColumns[1].totalsRowFunction='sum'; ws.add_table(t); wb.save(sys.argv[1])\n";
  const auto py = peer_tools::spit(dir.path / "make.py", script);
  // The script prints nothing when it works, so any output, errors included, stops the test before
  // a missing workbook is read.
  ASSERT_EQ(peer_tools::run("/usr/bin/python3 " + py.string() + " " + made.string() + " 2>&1"), "");
  auto read = cellwright_xlsx::read::read_xlsx(peer_tools::slurp(made));
  ASSERT_TRUE(read.ok());
  const auto bytes = cellwright_xlsx::write::write_xlsx(read->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  const auto saved = peer_tools::spit(dir.path / "saved.xlsx", *bytes);
  // Header cells, column names and the formula are checked together, because the reference
  // Ledger[Qty] holds only if a column is really called Qty. The totals function has to survive
  // the renaming too.
  EXPECT_EQ(peer_tools::run("/usr/bin/python3 -c \"import openpyxl,sys; "
                            "ws=openpyxl.load_workbook(sys.argv[1])['Ledger']; t=ws.tables['Ledger']; "
                            "print(ws['A1'].value, ws['B1'].value, ws['B4'].value, "
                            "[c.name for c in t.tableColumns], t.tableColumns[1].totalsRowFunction)\" " +
                            saved.string() + " 2>&1"),
            "Item Qty =SUBTOTAL(109,Ledger[Qty]) ['Item', 'Qty'] sum\n");
}

// Every spelling of a paper the page setup takes is saved as that paper, not as Letter.
TEST(WriteSheet, PaperNamesTheSetupTakesAreSavedAsTheirPaper) {
  // Names are matched without regard to case, spaces, hyphens and underscores, so "US Legal" and
  // "us-legal" both give 5 and "a-4" gives 9. Letter is the default paper and is written without a
  // paperSize. "A6" gives no attribute either.
  const std::pair<const char*, const char*> cases[] = {
      {"US Legal", " paperSize=\"5\""},
      {"us-legal", " paperSize=\"5\""},
      {"11x17", " paperSize=\"3\""},
      {"a-4", " paperSize=\"9\""},
      {"US_LETTER", ""},
      {"Executive", " paperSize=\"7\""},
      {"A6", ""},
  };
  for (const auto& [paper, attr] : cases) {
    const std::string name = paper;
    const auto w = sheet_of([&](workbook::Workbook&, sheet::Sheet& s) { s.print.paper = name; });
    EXPECT_EQ(element(w.text, "<pageSetup", "/>"),
              std::string("<pageSetup") + attr + " orientation=\"portrait\"/>")
        << paper;
  }
}

}  // namespace write_sheet_test
