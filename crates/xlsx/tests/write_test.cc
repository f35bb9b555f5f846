// The workbook package writer: the package skeleton, the checks that refuse a save, the
// workbook part, defined names, the styles part and reading our own packages back.

#include <gtest/gtest.h>

#include <unordered_set>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/styles.h"
#include "cellwright_xlsx/write.h"
#include "cellwright_xlsx/xml.h"
#include "dump.h"
#include "pictures.h"
#include "plv_base/utf8.h"
#include "sample.h"
#include "write_check.h"

namespace write_test {

using namespace cellwright_model;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Value;
using cellwright_xlsx::XlsxKind;
using write_check::Parts;

// Whole-part comparisons below put this in front of the expected body, so the declaration, its
// standalone attribute and the trailing newline must match byte for byte too.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Precondition: the text must parse, because the parse result is dereferenced without a check. The
// callers pass literals such as "B2:C9" or "1:2".
RangeRef range(const char* t) { return *RangeRef::parse(t); }

// Runs a save and keeps only its error text. A save that succeeds gives an empty string, which is
// why the table of refusals can use "" as the expected outcome of an accepted workbook.
std::string error_of(const workbook::Workbook& wb) {
  auto r = cellwright_xlsx::write::write_xlsx(wb, XlsxKind::Xlsx);
  return r ? std::string() : r.error().display();
}

// A default-constructed workbook already has one sheet named Sheet1, so it can be saved as it is.
// Most parts are compared in full, which makes this the test that notices any change to the fixed
// output, including attribute order and elements that should be left out.
TEST(WritePackage, EmptyWorkbookHasTheFixedPartsInOrder) {
  workbook::Workbook wb;
  Parts p = write_check::write(wb);
  std::vector<std::string> order = {"[Content_Types].xml", "_rels/.rels", "docProps/core.xml",
                                    "docProps/app.xml", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                                    "xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/theme/theme1.xml",
                                    "xl/sharedStrings.xml"};
  // Comparing the whole vector checks the order of the zip entries and also that no optional part,
  // such as metadata or persons, turns up in an empty workbook.
  EXPECT_EQ(p.order, order);
  EXPECT_TRUE(write_check::bad_parts(p).empty());
  // Relationship ids run on from the sheets: one sheet takes rId1, then styles, theme and shared
  // strings take rId2 to rId4. The workbook part refers to its sheet by the same rId1, so the two
  // parts must number alike.
  EXPECT_EQ(p["xl/_rels/workbook.xml.rels"],
            kDecl +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
                "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme\" Target=\"theme/theme1.xml\"/>"
                "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                "</Relationships>");
  // The shared strings part is written even when no cell holds text, with both counts at 0.
  EXPECT_EQ(p["xl/sharedStrings.xml"],
            kDecl + "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"0\" uniqueCount=\"0\"></sst>");
  // Two fills are present although no cell uses one: spreadsheet readers reserve fill 0 for none
  // and fill 1 for gray125, so a fill of the workbook's own can come only after them. Font, border
  // and cell format 0 are likewise the defaults that an unstyled cell points to.
  EXPECT_EQ(p["xl/styles.xml"],
            kDecl +
                "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/></font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"><bgColor indexed=\"64\"/></patternFill></fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles><dxfs count=\"0\"></dxfs><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium2\" defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>");
  // An empty sheet still names a dimension, A1, and still writes an empty sheetData element. The
  // elements must keep this sequence because the worksheet schema fixes their order.
  EXPECT_EQ(p["xl/worksheets/sheet1.xml"],
            kDecl +
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension ref=\"A1\"/><sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"><selection activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><sheetData></sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/><pageSetup orientation=\"portrait\"/></worksheet>");
  // Properties that are unset leave no empty elements behind; only the root with its namespaces
  // remains.
  EXPECT_EQ(p["docProps/core.xml"],
            kDecl + "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"></cp:coreProperties>");
  EXPECT_EQ(p["docProps/app.xml"],
            kDecl + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><Application>Cellwright</Application></Properties>");
  EXPECT_EQ(p["_rels/.rels"],
            kDecl +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
                "</Relationships>");
  const std::string& ct = p["[Content_Types].xml"];
  // Equal positions mean that the first Default entry of the content types is the one for the rels
  // extension.
  EXPECT_EQ(ct.find("<Default Extension=\"rels\""), ct.find("<Default"));
  EXPECT_NE(ct.find("<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"),
            std::string::npos);
  // With nothing set, workbookPr carries no date1904, and there is no workbookProtection or
  // definedNames element. The sheetId counts from 1 while activeTab counts from 0.
  EXPECT_EQ(p["xl/workbook.xml"],
            kDecl + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr/><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets><calcPr calcId=\"191029\"/></workbook>");
}

// The parts that belong to a sheet (threaded comments, comments, the VML drawing, tables) come
// before the sheet's own XML, and its relationships follow it. The second sheet has none of these
// and so gets no rels part. Metadata and persons come last, after the shared strings.
TEST(WritePackage, SamplePartsInZipOrder) {
  Parts p = write_check::write(xlsx_sample::sample_workbook());
  std::vector<std::string> order = {
      "[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "docProps/app.xml",
      "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/threadedComments/threadedComment1.xml",
      "xl/comments1.xml", "xl/drawings/vmlDrawing1.vml", "xl/tables/table1.xml",
      "xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels", "xl/worksheets/sheet2.xml",
      "xl/styles.xml", "xl/theme/theme1.xml", "xl/sharedStrings.xml", "xl/metadata.xml",
      "xl/persons/person.xml"};
  EXPECT_EQ(p.order, order);
  const std::string& rels = p["xl/_rels/workbook.xml.rels"];
  // The numbering again starts with the sheets: two sheets take rId1 and rId2, styles, theme and
  // shared strings take rId3 to rId5, which leaves rId6 for the metadata and rId7 for the persons.
  EXPECT_NE(rels.find("Id=\"rId6\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sheetMetadata\" Target=\"metadata.xml\""),
            std::string::npos)
      << rels;
  EXPECT_NE(rels.find("Id=\"rId7\" Type=\"http://schemas.microsoft.com/office/2017/10/relationships/person\" Target=\"persons/person.xml\""),
            std::string::npos);
  EXPECT_NE(p["xl/workbook.xml"].find("<calcPr calcId=\"191029\" iterate=\"1\" iterateCount=\"50\" iterateDelta=\"0.001\"/>"),
            std::string::npos);
}

// A checkbox is modelled as a number format code, "checkbox", but is written as a feature property
// bag. The test follows it both ways: the part and its content type are written, and reading the
// package gives the cell the same format code again.
TEST(WritePackage, CheckboxStylesBringTheFeaturePropertyBag) {
  workbook::Workbook wb;
  style::Style box;
  box.num_fmt = style::NumFmtCode("checkbox");
  wb.sheets[0]->set_cell(0, 0, cell::Cell(Value::boolean(true), {}, wb.styles.intern(box)));
  Parts p = write_check::write(wb);
  // The bagId values are zero-based positions in this list, so the order of the bags matters:
  // XFControls points to bag 0 (Checkbox), XFComplement to bag 1 and XFComplements to bag 2.
  EXPECT_EQ(p["xl/featurePropertyBag/featurePropertyBag.xml"],
            kDecl + "<FeaturePropertyBags xmlns=\"http://schemas.microsoft.com/office/spreadsheetml/2022/featurepropertybag\" count=\"4\"><bag type=\"Checkbox\"/><bag type=\"XFControls\"><bagId k=\"CellControl\">0</bagId></bag><bag type=\"XFComplement\"><bagId k=\"XFControls\">1</bagId></bag><bag type=\"XFComplements\"><a k=\"MappedFeaturePropertyBags\"><bagId>2</bagId></a></bag></FeaturePropertyBags>");
  EXPECT_NE(p["[Content_Types].xml"].find("<Override PartName=\"/xl/featurePropertyBag/featurePropertyBag.xml\" ContentType=\"application/vnd.ms-excel.featurepropertybag+xml\"/>"),
            std::string::npos);
  auto r = cellwright_xlsx::read::read_xlsx(*cellwright_xlsx::write::write_xlsx(wb, XlsxKind::Xlsx));
  ASSERT_TRUE(r.ok());
  const auto* c = r->workbook.sheets[0]->cells.get(0, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(r->workbook.styles.get(c->style).num_fmt.text(), "checkbox");
}

// The count attribute is the number of uses and uniqueCount the number of entries: "word" twice
// and "WORD" once give 3 and 2. Strings are matched exactly, so text that differs only in case
// must not be merged, or a cell would change its spelling on saving.
TEST(WritePackage, SharedStringsCountRepeatsAndKeepCase) {
  workbook::Workbook wb;
  auto& s = *wb.sheets[0];
  s.set_cell(0, 0, cell::Cell(Value::text("word")));
  s.set_cell(1, 0, cell::Cell(Value::text("word")));
  s.set_cell(2, 0, cell::Cell(Value::text("WORD")));
  Parts p = write_check::write(wb);
  EXPECT_NE(p["xl/sharedStrings.xml"].find("count=\"3\" uniqueCount=\"2\"><si><t>word</t></si><si><t>WORD</t></si></sst>"),
            std::string::npos);
}

// Each case changes a fresh workbook and compares the complete message, prefix and advice
// included. The accepted cases mark the edge of a rule: 31 characters pass where 32 are refused.
TEST(WritePackage, RefusalsComeBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::function<void(workbook::Workbook&)> change;
    std::string error;  // empty: the save succeeds
  };
  const std::string pre = "the file is not a valid spreadsheet: ";
  const std::string tail = "; rename the sheet before saving as XLSX";
  std::vector<Case> cases = {
      {"no sheets", [](workbook::Workbook& w) { w.sheets.clear(); }, pre + "a workbook needs at least one sheet"},
      {"picture with formula",
       [](workbook::Workbook& w) {
         // The formula and the picture sit on the same cell, (0, 0). It is this combination that
         // is refused, and the picture needs no image data for the check to fire.
         w.sheets[0]->set_cell(0, 0, cell::Cell::with_formula(cell::Formula::create("1+1")));
         w.sheets[0]->cell_pictures[CellRef(0, 0)] = std::make_shared<cell::CellPicture>();
       },
       pre + "a static cell picture cannot also contain a formula"},
      {"blank", [](workbook::Workbook& w) { w.sheets[0]->name = ""; }, pre + "sheet name \"\" is blank" + tail},
      {"32 characters", [](workbook::Workbook& w) { w.sheets[0]->name = std::string(32, 'x'); },
       pre + "sheet name \"" + std::string(32, 'x') + "\" is longer than 31 characters" + tail},
      {"31 characters", [](workbook::Workbook& w) { w.sheets[0]->name = std::string(31, 'x'); }, ""},
      {"31 two-byte characters",
       [](workbook::Workbook& w) {
         std::string n;
         // Each round adds one two-byte character, so the name is 62 bytes long but has 31
         // characters. The limit counts characters; a count of bytes would refuse this name.
         for (int i = 0; i < 31; ++i) n += "\xC3\xA9";
         w.sheets[0]->name = n;
       },
       ""},
      {"slash", [](workbook::Workbook& w) { w.sheets[0]->name = "a/b"; },
       pre + "sheet name \"a/b\" contains one of : \\ / ? * [ ]" + tail},
      {"bracket", [](workbook::Workbook& w) { w.sheets[0]->name = "x]"; },
       pre + "sheet name \"x]\" contains one of : \\ / ? * [ ]" + tail},
      {"Data and DATA",
       [](workbook::Workbook& w) {
         // Sheet names are compared without regard to ASCII case, and the error names the later
         // sheet, "DATA", not the one that had the name first.
         w.sheets[0]->name = "Data";
         w.sheets.push_back(std::make_shared<sheet::Sheet>("DATA"));
       },
       pre + "sheet name \"DATA\" is used by another sheet" + tail},
      {"names equal once written",
       [](workbook::Workbook& w) {
         // The control character cannot be written to XML and is dropped, so "Da", 0x01, "ta"
         // becomes "Data" and meets the second sheet. The comparison therefore has to use the
         // names as they will be written, not as the model holds them.
         w.sheets[0]->name = "Da\x01ta";
         w.sheets.push_back(std::make_shared<sheet::Sheet>("Data"));
       },
       pre + "sheet name \"Data\" is used by another sheet" + tail},
      {"non-ASCII case differs",
       [](workbook::Workbook& w) {
         // These names differ only in the case of an accented first letter. Folding covers ASCII
         // letters alone, so they count as different names and the save goes through.
         w.sheets[0]->name = "\xC3\xA9t\xC3\xA9";
         w.sheets.push_back(std::make_shared<sheet::Sheet>("\xC3\x89t\xC3\xA9"));
       },
       ""},
  };
  for (const auto& c : cases) {
    workbook::Workbook wb;
    c.change(wb);
    EXPECT_EQ(error_of(wb), c.error) << c.what;
  }
}

// The written package must open on a sheet that can be shown, whatever the model says. The
// expected texts run from activeTab into the sheet list, so the tab and the state attributes are
// checked together.
TEST(WritePackage, ActiveTabAndHiddenSheets) {
  struct Case {
    std::vector<sheet::Visibility> vis;
    std::size_t active;
    std::string sheets;
  };
  using V = sheet::Visibility;
  // Case by case: active sheet 0 is hidden, so the first visible one, 1, is used. With no visible
  // sheet, the first is written without its hidden state and made active, while the second stays
  // veryHidden. Index 7 with two sheets falls back to 0, and a valid index 1 is kept.
  std::vector<Case> cases = {
      {{V::Hidden, V::Visible, V::Hidden}, 0,
       "activeTab=\"1\"/></bookViews><sheets><sheet name=\"S0\" sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/><sheet name=\"S1\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"S2\" sheetId=\"3\" state=\"hidden\" r:id=\"rId3\"/>"},
      {{V::Hidden, V::VeryHidden}, 1,
       "activeTab=\"0\"/></bookViews><sheets><sheet name=\"S0\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"S1\" sheetId=\"2\" state=\"veryHidden\" r:id=\"rId2\"/>"},
      {{V::Visible, V::Visible}, 7, "activeTab=\"0\""},
      {{V::Visible, V::Visible}, 1, "activeTab=\"1\""},
  };
  for (const auto& c : cases) {
    workbook::Workbook wb;
    // The default sheet has to go first, otherwise S0 would be the second sheet and the expected
    // ids and tab positions would be off by one.
    wb.sheets.clear();
    for (std::size_t i = 0; i < c.vis.size(); ++i) {
      wb.sheets.push_back(std::make_shared<sheet::Sheet>("S" + std::to_string(i)));
      wb.sheets.back()->visibility = c.vis[i];
    }
    wb.active_sheet = c.active;
    Parts p = write_check::write(wb);
    EXPECT_NE(p["xl/workbook.xml"].find(c.sheets), std::string::npos) << p["xl/workbook.xml"];
  }
}

// Covers which names are written and how print settings join them as built-in names. User names
// come first in model order, then the print names sheet by sheet, each tied to its sheet by a
// zero-based localSheetId.
TEST(WritePackage, DefinedNamesAndPrintTitles) {
  workbook::Workbook wb;
  wb.sheets[0]->name = "My Sheet";
  wb.sheets.push_back(std::make_shared<sheet::Sheet>("Two"));
  wb.sheets.push_back(std::make_shared<sheet::Sheet>("Three"));
  auto name = [&](std::string n, std::optional<std::size_t> scope, std::string f) {
    workbook::DefinedName d;
    d.name = std::move(n);
    d.scope = scope;
    d.formula = std::move(f);
    wb.names.push_back(d);
  };
  // A leading equals sign is dropped, since the file stores the bare formula. "RATE" then repeats
  // "Rate" in the same workbook scope, and only the first is written.
  name("Rate", std::nullopt, "=0.5");
  name("RATE", std::nullopt, "0.7");
  // The same name may stand once in each scope, so both Local entries are kept. XLOOKUP gets the
  // _xlfn. prefix that the file format wants for newer functions.
  name("Local", 0, "XLOOKUP(1,A:A,B:B)");
  name("Local", 1, "2");
  // Scope 5 points past the three sheets, and the next name is empty; neither is written, and the
  // save does not fail because of them.
  name("Far", 5, "3");
  name("", std::nullopt, "4");
  wb.names[0].hidden = true;
  wb.names[0].comment = "a <rate>";
  // Title rows and columns are zero-based and inclusive, so (0, 1) becomes $1:$2 for rows and
  // $A:$B for columns. Both go into one name, columns first, and the sheet name is quoted because
  // of its space.
  wb.sheets[0]->print.title_rows = std::make_pair(0u, 1u);
  wb.sheets[0]->print.title_cols = std::make_pair(0u, 1u);
  // The ends are given in reverse; they are put in order when written, so (3, 1) becomes $2:$4.
  wb.sheets[1]->print.title_rows = std::make_pair(3u, 1u);
  wb.sheets[2]->print.print_area = range("B2:C9");
  Parts p = write_check::write(wb);
  EXPECT_NE(p["xl/workbook.xml"].find(
                "<definedNames><definedName name=\"Rate\" hidden=\"1\" comment=\"a &lt;rate&gt;\">0.5</definedName>"
                "<definedName name=\"Local\" localSheetId=\"0\">_xlfn.XLOOKUP(1,A:A,B:B)</definedName>"
                "<definedName name=\"Local\" localSheetId=\"1\">2</definedName>"
                "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'My Sheet'!$A:$B,'My Sheet'!$1:$2</definedName>"
                "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">Two!$2:$4</definedName>"
                "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"2\">Three!$B$2:$C$9</definedName>"
                "</definedNames>"),
            std::string::npos)
      << p["xl/workbook.xml"];
}

// Whole columns and whole rows keep their short form, and a single cell shrinks to one reference,
// but a single column does not: C:C stays $C:$C. The full grid covers all rows and all columns at
// once and is written with both corner cells.
TEST(WritePackage, AbsoluteRanges) {
  using cellwright_xlsx::write::abs_range;
  EXPECT_EQ(abs_range(range("A:B")), "$A:$B");
  EXPECT_EQ(abs_range(range("C:C")), "$C:$C");
  EXPECT_EQ(abs_range(range("1:2")), "$1:$2");
  EXPECT_EQ(abs_range(range("C3")), "$C$3");
  EXPECT_EQ(abs_range(range("A1:B2")), "$A$1:$B$2");
  EXPECT_EQ(abs_range(RangeRef({0, 0}, {1048575, 16383})), "$A$1:$XFD$1048576");
}

TEST(WritePackage, CalculationSettings) {
  struct Case {
    std::function<void(workbook::CalcSettings&)> change;
    std::string calc;
  };
  // Settings at their defaults are left out, except that turning iteration on writes the count and
  // delta even at 100 and 0.001. The third case has iteration off, yet its 7 and 0.5 still appear
  // because they differ from the defaults and would otherwise be lost.
  std::vector<Case> cases = {
      {[](workbook::CalcSettings&) {}, "<calcPr calcId=\"191029\"/>"},
      {[](workbook::CalcSettings& c) { c.iterative = true; },
       "<calcPr calcId=\"191029\" iterate=\"1\" iterateCount=\"100\" iterateDelta=\"0.001\"/>"},
      {[](workbook::CalcSettings& c) {
         c.mode = workbook::CalcMode::Manual;
         c.max_iterations = 7;
         c.max_change = 0.5;
         c.precision_as_displayed = true;
       },
       "<calcPr calcId=\"191029\" calcMode=\"manual\" iterateCount=\"7\" iterateDelta=\"0.5\" fullPrecision=\"0\"/>"},
      {[](workbook::CalcSettings& c) { c.mode = workbook::CalcMode::AutomaticExceptTables; },
       "<calcPr calcId=\"191029\" calcMode=\"autoNoTable\"/>"},
  };
  for (const auto& c : cases) {
    workbook::Workbook wb;
    c.change(wb.calc);
    EXPECT_NE(write_check::write(wb)["xl/workbook.xml"].find(c.calc), std::string::npos) << c.calc;
  }
}

// Writes the two forms of password hash in turn. The date system and the protection are matched in
// one string, since workbookProtection has to follow workbookPr directly here.
TEST(WritePackage, StructureProtectionAndDateSystem) {
  workbook::Workbook wb;
  wb.protected_structure = true;
  // The legacy hash is a 16-bit number written as four hexadecimal digits, so 0xAB is padded to
  // 00AB.
  wb.structure_password = password::PasswordHash{password::Legacy{0xAB}};
  wb.date_system = cellwright_core::date::DateSystem::D1904;
  std::string w = write_check::write(wb)["xl/workbook.xml"];
  EXPECT_NE(w.find("<workbookPr date1904=\"1\"/><workbookProtection workbookPassword=\"00AB\" lockStructure=\"1\"/>"),
            std::string::npos);
  // The iterated form uses another set of attributes. The hash and salt strings go into the file
  // just as they are given, and reading back must give an equal password value, not merely the
  // protected flag.
  password::Iterated it{"SHA-512", "aGFzaA==", "c2FsdA==", 100000};
  wb.structure_password = password::PasswordHash{it};
  w = write_check::write(wb)["xl/workbook.xml"];
  EXPECT_NE(w.find("<workbookProtection workbookAlgorithmName=\"SHA-512\" workbookHashValue=\"aGFzaA==\" workbookSaltValue=\"c2FsdA==\" workbookSpinCount=\"100000\" lockStructure=\"1\"/>"),
            std::string::npos);
  auto back = cellwright_xlsx::read::read_xlsx(*cellwright_xlsx::write::write_xlsx(wb, XlsxKind::Xlsx));
  ASSERT_TRUE(back.ok());
  EXPECT_TRUE(back->workbook.protected_structure);
  EXPECT_EQ(back->workbook.structure_password, wb.structure_password);
  EXPECT_EQ(back->workbook.date_system, cellwright_core::date::DateSystem::D1904);
}

// The kind comes from the last extension of the file name, in any letter case. A directory's
// extension does not count, a longer one such as xlsmx is no match, and anything unknown, absent
// or not valid UTF-8 falls back to Xlsx.
TEST(WritePackage, FlavourFromPath) {
  struct Case {
    const char* path;
    XlsxKind kind;
  };
  std::vector<Case> cases = {{"a.xlsx", XlsxKind::Xlsx},   {"b.XLSM", XlsxKind::Xlsm},
                             {"c.xltx", XlsxKind::Xltx},   {"d.XlTm", XlsxKind::Xltm},
                             {"e.xlsx.bak", XlsxKind::Xlsx}, {"noext", XlsxKind::Xlsx},
                             {"dir.xlsm/file", XlsxKind::Xlsx}, {"f.xlsmx", XlsxKind::Xlsx},
                             {"g.\xff\xfe\xfd\xfc", XlsxKind::Xlsx}};
  for (const auto& c : cases) EXPECT_EQ(XlsxKind::from_path(c.path), c.kind) << c.path;
  workbook::Workbook wb;
  Parts p = write_check::write(wb, XlsxKind::from_path("/tmp/Book.XLSM"));
  EXPECT_NE(p["[Content_Types].xml"].find("<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.ms-excel.sheet.macroEnabled.main+xml\"/>"),
            std::string::npos);
  // The macro-enabled kind changes the content type of the workbook part but does not bring a
  // macro part with it when the workbook has none.
  for (const auto& n : p.order) EXPECT_EQ(n.find("vba"), std::string::npos) << n;
}

TEST(WritePackage, DocumentProperties) {
  workbook::Workbook wb;
  wb.props.title = "T & C";
  wb.props.keywords = "k";
  wb.props.company = "Co <1>";
  Parts p = write_check::write(wb);
  // The search text begins with the closing bracket of the root tag and ends with the root's end
  // tag, so title and keywords must be the only children. The ampersand must come out escaped.
  EXPECT_NE(p["docProps/core.xml"].find("><dc:title>T &amp; C</dc:title><cp:keywords>k</cp:keywords></cp:coreProperties>"),
            std::string::npos);
  EXPECT_NE(p["docProps/app.xml"].find("<Application>Cellwright</Application><Company>Co &lt;1&gt;</Company></Properties>"),
            std::string::npos);
}

// Equal bytes rule out anything that varies between two saves, such as the current time or the
// iteration order of a hash table, from reaching the package.
TEST(WritePackage, TwoWritesAreByteIdentical) {
  auto wb = xlsx_sample::sample_workbook();
  auto a = cellwright_xlsx::write::write_xlsx(wb, XlsxKind::Xlsx);
  auto b = cellwright_xlsx::write::write_xlsx(wb, XlsxKind::Xlsx);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(*a, *b);
}

// A sheet large enough that its rows are written in several runs, beside the sample's every
// element: the package is the same on one thread and on several, shared strings are listed in
// the order cells first use them, and the cells read back as they were.
TEST(WritePackage, ThreadsWriteTheSameBytes) {
  cellwright_formula::install_model_syntax();
  auto wb = xlsx_sample::sample_workbook();
  auto& sh = *wb.sheet_mut(0);
  auto pic = std::make_shared<cell::CellPicture>();
  pic->data = pictures::red_png();
  pic->mime = "image/png";
  // A copy with the same image bytes but a different alternative text, so two pictures that share
  // their data have to be told apart by more than the image.
  auto other = std::make_shared<cell::CellPicture>(*pic);
  other->alt = "another";
  constexpr std::uint32_t kFirst = 100, kRows = 30000;
  // Fills row indexes 100 to 30099. The text in column B follows from the row: r = 100 gives 700 %
  // 34 = 20, so "t20", and r = 102 gives 714 % 35 = 14, so "t14". As the divisor grows with r, new
  // texts appear late in the sheet, where a different run of rows may meet them first.
  for (std::uint32_t r = kFirst; r < kFirst + kRows; ++r) {
    // Formulas use one-based row numbers, so row index 100 refers to A101.
    const std::string n = std::to_string(r + 1);
    sh.set_cell(r, 0, cell::Cell(Value::number(r * 0.5)));
    // Texts repeat, and new ones keep coming in later rows.
    sh.set_cell(r, 1, cell::Cell(Value::text("t" + std::to_string((r * 7) % (r / 3 + 1)))));
    // Two kinds of formula alternate with gaps: one uses a cell of its own row, the other adds a
    // defined name. Where r % 5 is 2, 3 or 4 this loop puts nothing into column C, so the rows
    // differ in length.
    if (r % 5 == 0) {
      sh.set_cell(r, 2, cell::Cell::with_formula(cell::Formula::create("A" + n + "*2")));
    } else if (r % 5 == 1) {
      sh.set_cell(r, 2, cell::Cell::with_formula(cell::Formula::create("SUM(Prices)+A" + n)));
    }
    // Six rows get a picture: 4999, 9998, 14997, 19996, 24995 and 29994. Odd rows take the first
    // picture and even rows the copy. The next line hides four rows, 7000, 14000, 21000 and 28000.
    if (r % 4999 == 0) sh.set_picture(r, 3, r % 2 ? pic : other);
    if (r % 7000 == 0) sh.rows[r].hidden = true;
  }
  // The middle of the block, row index 15100, so the spill lies well inside the large sheet. The
  // anchor is E15101 and its results reach down to E15103.
  const std::uint32_t spill = kFirst + kRows / 2;
  sh.set_cell(
      spill, 4,
      cell::Cell(Value::number(1), cell::FormulaRef::make(cell::Formula::create("SEQUENCE(3)"))));
  // The spill is set up by hand, as nothing is calculated here. The range includes the anchor,
  // whose own value 1 is in its cell; the two cells below exist only as spill values and have no
  // entry of their own in the cell store.
  sh.spill_ranges[CellRef(spill, 4)] = RangeRef(CellRef(spill, 4), CellRef(spill + 2, 4));
  sh.spill_values[CellRef(spill + 1, 4)] = Value::number(2);
  sh.spill_values[CellRef(spill + 2, 4)] = Value::text("spilled");

  // A failed save is reported and gives empty bytes, which the assertion on the first result then
  // catches before the comparisons can pass on two empty packages.
  const auto write = [&wb](unsigned threads) {
    cellwright_xlsx::write::Options options;
    options.threads = threads;
    auto r = cellwright_xlsx::write::write_xlsx(wb, XlsxKind::Xlsx, options);
    EXPECT_TRUE(r.ok()) << r.error().display();
    return r ? *r : cellwright_xlsx::package::Bytes();
  };
  // The single-threaded result is the reference. Eight and three threads split the rows
  // differently, so a result that depends on where a run ends would show up in one of them.
  const auto one = write(1);
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(write(8), one);
  EXPECT_EQ(write(3), one);

  // Row by row, sheet by sheet, the first use of each text.
  std::vector<std::string> first_use;
  std::unordered_set<std::string> seen;
  for (const auto& sheet : wb.sheets)
    sheet->cells.for_each([&](CellRef, const cell::Cell& c) {
      // Formula cells are left out, so the list holds plain text cells only. The set keeps the
      // first sighting of each text, which turns the walk over the cells into the expected order
      // of the shared strings.
      if (!c.formula && c.value.is_text() && seen.emplace(c.value.as_text()).second)
        first_use.emplace_back(c.value.as_text());
    });
  Parts p = write_check::unzip(one);
  const std::string& sst = p["xl/sharedStrings.xml"];
  std::size_t at = 0;
  for (const std::string& t : first_use) {
    // Each search starts at the previous hit, so a text that is listed too early is not found and
    // the test stops. Other entries in between are allowed, which is needed for "spilled": it is
    // in the shared strings but comes from a spill value and is not in this list.
    const std::size_t found = sst.find("<si>" + cellwright_xlsx::xml::t_el(t) + "</si>", at);
    ASSERT_NE(found, std::string::npos) << t << " out of order";
    at = found;
  }

  auto r = cellwright_xlsx::read::read_xlsx(one);
  ASSERT_TRUE(r.ok()) << r.error().display();
  const auto& back = *r->workbook.sheets[0];
  for (std::uint32_t row = kFirst; row < kFirst + kRows; ++row)
    for (std::uint32_t col = 0; col < 3; ++col) {
      const cell::Cell* a = sh.cells.get(row, col);
      const cell::Cell* b = back.cells.get(row, col);
      // Both sides must have the cell or both must lack it. The gaps in column C make this matter,
      // and stopping here keeps the comparisons below from following a null pointer.
      ASSERT_EQ(a == nullptr, b == nullptr) << CellRef(row, col).a1();
      if (!a) continue;
      EXPECT_EQ(b->value, a->value) << CellRef(row, col).a1();
      if (a->formula) {
        EXPECT_EQ(b->formula->text(), a->formula->text()) << CellRef(row, col).a1();
      }
    }
  EXPECT_EQ(back.cell_pictures.size(), sh.cell_pictures.size());
  // The anchor is written as a dynamic array, the cells it spills into as its values.
  const cell::Cell* anchor = back.cells.get(spill, 4);
  ASSERT_TRUE(anchor && anchor->formula);
  // The sheet was given a plain formula with a spill range; after reading, the dynamic array form
  // shows that the anchor's special marking survived the file.
  EXPECT_EQ(anchor->formula->file_form(), cell::FileForm::DynamicArray);
  const std::string last = CellRef(spill + 2, 4).a1();
  // The last spilled cell, E15103, holds text. It must be written as a shared string cell even
  // though the model has no cell there, only a spill value.
  EXPECT_NE(p["xl/worksheets/sheet1.xml"].find("<c r=\"" + last + "\" t=\"s\"><v>"),
            std::string::npos);
  // Compares the row settings of the whole sheet, so the four hidden rows must come back and no
  // other row may gain a setting.
  EXPECT_EQ(back.rows, sh.rows);
}

// The styles part: numbering of number formats, the cell-format flags and differential formats.
TEST(WriteStyles, CellFormatsAndDifferentialFormats) {
  workbook::Workbook wb;
  // Interning adds each style to the workbook's table, which is what the cell formats are written
  // from. No cell has to use a style for it to be written.
  auto add = [&](std::function<void(style::Style&)> f) {
    style::Style s;
    f(s);
    return wb.styles.intern(s);
  };
  // This code is a built-in format with id 10 and needs no numFmt entry. The dollar format and
  // "0.000" are not, so they get the custom ids 164 and 165, in the order the styles were added.
  add([](style::Style& s) { s.num_fmt = style::NumFmtCode("0.00%"); });
  add([](style::Style& s) { s.num_fmt = style::NumFmtCode("\"$\"#,##0_);\\(\"$\"#,##0\\)"); });
  add([](style::Style& s) { s.num_fmt = style::NumFmtCode("0.000"); });
  add([](style::Style& s) { s.num_fmt = style::NumFmtCode("checkbox"); });
  add([](style::Style& s) { s.align.wrap = true; });
  add([](style::Style& s) { s.protection.locked = false; });
  add([](style::Style& s) {
    s.font.size = 10.5f;
    // Tint is held in thousandths, so 400 is written as 0.4. The expected font also lacks the
    // scheme element that the default font has.
    s.font.color = style::Color::theme(4, 400);
  });
  // The file has no negative angles: a downward rotation is stored as 90 plus its size, so -45
  // becomes 135.
  add([](style::Style& s) { s.align.rotation = -45; });
  style::Style red;
  red.fill.pattern = style::PatternType::Solid;
  red.fill.fg = style::Color::rgb(0xFF0000);
  style::Style big;
  big.font.size = 20;
  // A rule's fill names, when written, only the colours it was read with.
  style::Style uncoloured;
  uncoloured.fill.pattern = style::PatternType::Solid;
  style::Style dotted;
  dotted.fill.pattern = style::PatternType::Gray25;
  dotted.fill.fg = style::Color::rgb(0xFF0000);
  auto out =
      cellwright_xlsx::styles::write_styles(wb, {red, big, uncoloured, dotted}, {"0.0000"});
  const std::string& s = out.text;
  EXPECT_NE(s.find("<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"&quot;$&quot;#,##0_);\\(&quot;$&quot;#,##0\\)\"/><numFmt numFmtId=\"165\" formatCode=\"0.000\"/><numFmt numFmtId=\"166\" formatCode=\"0.0000\"/></numFmts>"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("<xf numFmtId=\"10\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"), std::string::npos);
  // The checkbox format keeps number format 0 and has no applyNumberFormat flag; its meaning sits
  // in the extension element. It must not use up a custom id either, or "0.0000" would move to
  // 167.
  EXPECT_NE(s.find("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"><extLst><ext uri=\"{C7286773-470A-42A8-94C5-96B5CB345126}\""), std::string::npos);
  EXPECT_NE(s.find("xfId=\"0\" applyAlignment=\"1\"><alignment wrapText=\"1\"/></xf>"), std::string::npos);
  EXPECT_NE(s.find("xfId=\"0\" applyProtection=\"1\"><protection locked=\"0\" hidden=\"0\"/></xf>"), std::string::npos);
  EXPECT_NE(s.find("<font><sz val=\"10.5\"/><color theme=\"4\" tint=\"0.4\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"), std::string::npos);
  EXPECT_NE(s.find("<alignment textRotation=\"135\"/>"), std::string::npos);
  // The second format sets only a font size, which is not written, yet its empty dxf stays: rules
  // refer to these entries by position, and dropping one would shift those after it. A solid fill
  // with a colour names it as both foreground and background, while a pattern fill names only the
  // foreground it was given.
  EXPECT_NE(s.find("<dxfs count=\"4\"><dxf><fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFF0000\"/><bgColor rgb=\"FFFF0000\"/></patternFill></fill></dxf><dxf></dxf><dxf><fill><patternFill patternType=\"solid\"/></fill></dxf><dxf><fill><patternFill patternType=\"lightGray\"><fgColor rgb=\"FFFF0000\"/></patternFill></fill></dxf></dxfs>"),
            std::string::npos)
      << s;
  // The map gives the ids of custom codes, so callers can look up a code they passed in. Built-in
  // codes such as "0.00%" are not in it.
  EXPECT_EQ(out.custom.at("0.0000"), 166u);
  EXPECT_EQ(out.custom.count("0.00%"), 0u);
  EXPECT_TRUE(write_check::expat_error(s).empty());
}

// Normal is written as entry 0 regardless of the list, so the model's own Normal is skipped to
// avoid a second one. The nameless style is skipped as well, which leaves "Good <1>" with xfId 1
// and the bold font as font 1.
TEST(WriteStyles, NamedCellStylesSkipNormal) {
  workbook::Workbook wb;
  style::Style good;
  good.font.bold = true;
  wb.cell_styles = {{"Normal", style::Style()}, {"Good <1>", good}, {"", good}};
  auto out = cellwright_xlsx::styles::write_styles(wb, {}, {});
  EXPECT_NE(out.text.find("<cellStyleXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"),
            std::string::npos);
  EXPECT_NE(out.text.find("<cellStyles count=\"2\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/><cellStyle name=\"Good &lt;1&gt;\" xfId=\"1\" customBuiltin=\"1\"/></cellStyles>"),
            std::string::npos);
}

TEST(WriteStyles, ColourAttributes) {
  using cellwright_xlsx::styles::color_attrs;
  // A default colour is written as automatic. RGB values are padded to six digits behind an opaque
  // FF alpha, so 0xAB gives FF0000AB, and a tint of -250 thousandths gives -0.25.
  EXPECT_EQ(color_attrs(style::Color()), "auto=\"1\"");
  EXPECT_EQ(color_attrs(style::Color::rgb(0xAB)), "rgb=\"FF0000AB\"");
  EXPECT_EQ(color_attrs(style::Color::theme(3)), "theme=\"3\"");
  EXPECT_EQ(color_attrs(style::Color::theme(3, -250)), "theme=\"3\" tint=\"-0.25\"");
}

// What the format holds comes back from our own package.
TEST(WriteRoundTrip, SampleReadsBackEqual) {
  auto wb = xlsx_sample::sample_workbook();
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, XlsxKind::Xlsx);
  ASSERT_TRUE(bytes.ok());
  Parts p = write_check::unzip(*bytes);
  EXPECT_TRUE(write_check::bad_parts(p).empty());
  auto r = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_TRUE(r->warnings.empty()) << r->warnings.front();
  const auto& back = r->workbook;
  // The dumps compare the two workbooks as a whole; the field-by-field checks below then show
  // which property of which sheet differs.
  EXPECT_EQ(xlsx_dump::dump(back, {}), xlsx_dump::dump(wb, {}));
  ASSERT_EQ(back.sheets.size(), wb.sheets.size());
  for (std::size_t i = 0; i < wb.sheets.size(); ++i) {
    const auto& a = *wb.sheets[i];
    const auto& b = *back.sheets[i];
    SCOPED_TRACE(a.name);
    EXPECT_EQ(b.name, a.name);
    EXPECT_EQ(b.merges, a.merges);
    EXPECT_EQ(b.freeze, a.freeze);
    EXPECT_EQ(b.tab_color, a.tab_color);
    EXPECT_EQ(b.zoom, a.zoom);
    EXPECT_EQ(b.cols, a.cols);
    EXPECT_EQ(b.rows, a.rows);
    ASSERT_EQ(b.cond_formats.size(), a.cond_formats.size());
    for (std::size_t k = 0; k < a.cond_formats.size(); ++k) {
      EXPECT_EQ(b.cond_formats[k].ranges, a.cond_formats[k].ranges) << k;
      EXPECT_EQ(b.cond_formats[k].priority, a.cond_formats[k].priority) << k;
      // The kind is compared on its own before the full rule, so a rule that came back as another
      // kind can be told from one whose details changed.
      EXPECT_EQ(b.cond_formats[k].rule.kind.index(), a.cond_formats[k].rule.kind.index()) << k;
      EXPECT_EQ(b.cond_formats[k].rule, a.cond_formats[k].rule) << k;
    }
    EXPECT_EQ(b.validations, a.validations);
    EXPECT_EQ(b.autofilter, a.autofilter);
    EXPECT_EQ(b.protection, a.protection);
    EXPECT_EQ(b.hyperlinks, a.hyperlinks);
    EXPECT_EQ(b.comments, a.comments);
    EXPECT_EQ(b.sparklines, a.sparklines);
    EXPECT_EQ(b.print, a.print);
    ASSERT_EQ(b.tables.size(), a.tables.size());
    for (std::size_t t = 0; t < a.tables.size(); ++t) {
      // Table ids are not required to survive the trip, so they are set to 0 on both sides. These
      // are copies, so neither workbook is altered.
      auto x = a.tables[t];
      auto y = b.tables[t];
      x.id = y.id = 0;
      EXPECT_EQ(y, x);
    }
    // This walk sees only cells of the original. Cells that appear only in the workbook read back
    // are caught by comparing the two cell counts after it.
    a.cells.for_each([&](CellRef pos, const cell::Cell& c) {
      const cell::Cell* d = b.cells.get(pos.row, pos.col);
      ASSERT_NE(d, nullptr) << pos.a1();
      EXPECT_EQ(d->value, c.value) << pos.a1();
      // Styles are compared by content and not by index, because reading may number the style
      // table differently.
      EXPECT_EQ(back.styles.get(d->style), wb.styles.get(c.style)) << pos.a1();
      EXPECT_EQ(static_cast<bool>(d->formula), static_cast<bool>(c.formula)) << pos.a1();
      if (c.formula && d->formula) {
        EXPECT_EQ(d->formula->text(), c.formula->text()) << pos.a1();
        EXPECT_EQ(d->formula->array(), c.formula->array()) << pos.a1();
      }
    });
    EXPECT_EQ(b.cells.len(), a.cells.len());
  }
  EXPECT_EQ(back.names, wb.names);
  EXPECT_EQ(back.props, wb.props);
  EXPECT_EQ(back.calc, wb.calc);
  EXPECT_EQ(back.active_sheet, wb.active_sheet);
  EXPECT_EQ(back.theme, wb.theme);
}

// Whatever bytes the model holds, every part is well-formed UTF-8 XML and reads back.
TEST(WriteHostile, ControlCharactersBadBytesAndLongTexts) {
  cellwright_formula::install_model_syntax();  // the workbooks hold formulas before they are written
  // Among the inputs are control characters, stray and cut-off UTF-8 bytes, an encoded surrogate,
  // text that looks like a file-format escape, and XML markup. The literal is split before "b"
  // because the hexadecimal escape would otherwise take that letter in, and the NUL text needs its
  // explicit length of 10 or it would end at the NUL.
  std::vector<std::string> texts = {std::string("a\x01\x02\x1f" "b"), "\xff\xfe" "x\xc3", "\xed\xa0\x80",
                                    std::string("nul\0inside", 10), "_x0041_", "]]>&<\"'",
                                    std::string(3u << 20, 'm')};
  for (const auto& t : texts) {
    workbook::Workbook wb;
    auto& s = *wb.sheets[0];
    // The leading S keeps the name from being blank, and eight bytes keep it under the length
    // limit. The cuts here count bytes, so they may also split a character.
    s.name = "S" + t.substr(0, 8);
    // Characters that are banned in sheet names make the writer refuse the save, as the "]]>" text
    // would, so such a name falls back to plain S and the remaining fields are still exercised.
    if (s.name.find_first_of(":\\/?*[]") != std::string::npos) s.name = "S";
    s.set_cell(0, 0, cell::Cell(Value::text(t)));
    s.set_cell(1, 0, cell::Cell(Value::text(t), cell::FormulaRef::make(cell::Formula::create("\"" + t.substr(0, 100) + "\""))));
    features::Comment c;
    c.author = t.substr(0, 50);
    c.text = t;
    c.threaded = true;
    c.replies = {{t.substr(0, 20), t}};
    s.comments[CellRef(0, 0)] = c;
    features::Hyperlink h;
    h.target = "https://x/" + t.substr(0, 100);
    h.tooltip = t.substr(0, 100);
    s.hyperlinks[CellRef(0, 1)] = h;
    s.print.header = t.substr(0, 100);
    features::Validation v;
    v.ranges = {range("C1")};
    v.kind = features::ValidationKind::List;
    v.f1 = "\"" + t.substr(0, 100) + "\"";
    v.input_message = t.substr(0, 100);
    s.validations.push_back(v);
    features::Table tab;
    tab.name = t.substr(0, 20);
    tab.range = range("E1:F3");
    tab.header_row = true;
    // Both columns get the same name, so this also covers duplicate headers, which must read back
    // without a warning.
    tab.columns = {features::TableColumn(t.substr(0, 30)), features::TableColumn(t.substr(0, 30))};
    tab.style = t.substr(0, 10);
    s.tables.push_back(tab);
    workbook::DefinedName d;
    d.name = "N" + t.substr(0, 5);
    d.formula = "\"" + t.substr(0, 100) + "\"";
    d.comment = t.substr(0, 100);
    wb.names.push_back(d);
    wb.props.title = t;
    wb.props.company = t.substr(0, 100);
    auto bytes = cellwright_xlsx::write::write_xlsx(wb, XlsxKind::Xlsx);
    ASSERT_TRUE(bytes.ok()) << bytes.error().display();
    Parts p = write_check::unzip(*bytes);
    ASSERT_FALSE(p.order.empty());
    // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
    // names of the broken parts.
    EXPECT_EQ(write_check::bad_parts(p), std::vector<std::string>()) << t.substr(0, 20);
    auto r = cellwright_xlsx::read::read_xlsx(*bytes);
    ASSERT_TRUE(r.ok()) << r.error().display();
    EXPECT_EQ(r->warnings, std::vector<std::string>());
    const auto* back = r->workbook.sheets[0]->cells.get(0, 0);
    ASSERT_NE(back, nullptr);
    // Only valid UTF-8 is asked for, not equality with the input, because some of these bytes
    // cannot be held in an XML file at all.
    EXPECT_TRUE(plv_base::utf8::valid(back->value.as_text()));
  }
}

}  // namespace write_test
