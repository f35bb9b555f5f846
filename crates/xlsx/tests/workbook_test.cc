/*
 * Checks how the reader turns a package into a workbook, and what it reports when something cannot
 * be kept. Tests build a package with Book, or with zip where the layout itself is under test,
 * read it, and then compare the model, the warnings and the dropped counts. Damage to a single
 * part mostly leads to a warning and a usable workbook, while a package with no recognisable
 * workbook part is an error. The later tests deal with the dropped counts, whose describe() text
 * names what a save will lack.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "cellwright_xlsx/objects.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "test_package.h"

namespace workbook_test {

using cellwright_core::addr::RangeRef;
using cellwright_xlsx::read::read_xlsx;
using test_package::Book;
using test_package::has_warning;
using test_package::rels;
using test_package::zip;

// The element is left open: each user adds the sheets and closes it.
const std::string kWbOpen =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
const std::string kEmptySheet = test_package::sheet_xml("<sheetData/>");

TEST(WorkbookRead, FindsTheWorkbookPart) {
  // No package relationships: xl/workbook.xml is read.
  auto plain = zip(
      {{"xl/workbook.xml",
        kWbOpen + "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "worksheets/sheet1.xml"}})},
       {"xl/worksheets/sheet1.xml", kEmptySheet}});
  // The buffer is read directly, not through Book, because Book writes the package relationships
  // that this case must lack.
  auto r = read_xlsx(plain);
  ASSERT_TRUE(r.ok()) << r.error().display();
  EXPECT_EQ(r->workbook.sheets.at(0)->name, "S");
  EXPECT_TRUE(r->warnings.empty());
  // A relationship to a missing part falls back to xl/workbook.xml and its own relationships.
  auto fallback = zip(
      {{"_rels/.rels", rels({{"officeDocument", "xl/missing.xml"}})},
       {"xl/workbook.xml",
        kWbOpen + "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "worksheets/sheet1.xml"}})},
       {"xl/worksheets/sheet1.xml", kEmptySheet}});
  auto f = read_xlsx(fallback);
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(f->workbook.sheets.at(0)->name, "S");
  EXPECT_TRUE(f->warnings.empty());

  // These packages fail outright. The first two have no workbook part, but the OpenDocument one
  // gets a message of its own, and the third has the right path with the wrong root element.
  struct Case {
    test_package::Parts parts;
    std::string error;
  } cases[] = {
      {{{"content.xml", "<office:document-content/>"},
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}},
       "the file is not a valid spreadsheet: this is an OpenDocument file, not XLSX"},
      {{{"other.xml", "<a/>"}}, "the file is not a valid spreadsheet: no workbook part"},
      {{{"xl/workbook.xml", "<worksheet/>"}},
       "the file is not a valid spreadsheet: unexpected root element <worksheet> in workbook part"},
  };
  for (const Case& c : cases) {
    auto e = read_xlsx(zip(c.parts));
    ASSERT_FALSE(e.ok());
    EXPECT_EQ(e.error().display(), c.error);
  }
  // The strict namespace and a prefix on the root element are both accepted. A workbook that lists
  // no sheets still opens, with one empty sheet named Sheet1 added and a warning.
  auto strict = zip({{"xl/workbook.xml",
                      "<x:workbook xmlns:x=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"/>"}});
  auto s = read_xlsx(strict);
  ASSERT_TRUE(s.ok());
  EXPECT_TRUE(has_warning(s->warnings, "the workbook has no worksheets; added an empty sheet"));
  EXPECT_EQ(s->workbook.sheets.at(0)->name, "Sheet1");
}

TEST(WorkbookRead, SheetKindsAndActiveTab) {
  Book b;
  b.workbook_head = "<bookViews><workbookView activeTab=\"1\"/></bookViews>";
  b.sheets = {{"Dlg", kEmptySheet}, {"Work", kEmptySheet}, {"Chart", kEmptySheet}};
  // The package is written by hand because Book gives its sheets worksheet relationships, and this
  // test needs three different types. Sheet "Lost" names rId9, which no relationship has.
  auto bytes =
      zip({{"_rels/.rels", rels({{"officeDocument", "xl/workbook.xml"}})},
           {"xl/workbook.xml",
            kWbOpen + b.workbook_head +
                "<sheets><sheet name=\"Dlg\" r:id=\"rId1\"/><sheet name=\"Work\" r:id=\"rId2\"/>"
                "<sheet name=\"Chart\" r:id=\"rId3\"/><sheet name=\"Lost\" "
                "r:id=\"rId9\"/></sheets></workbook>"},
           {"xl/_rels/workbook.xml.rels", rels({{"dialogsheet", "dialogsheets/d.xml"},
                                                {"worksheet", "worksheets/w.xml"},
                                                {"chartsheet", "chartsheets/c.xml"}})},
           {"xl/worksheets/w.xml", kEmptySheet}});
  auto r = read_xlsx(bytes);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->workbook.sheets.size(), 1u);
  // In the file, activeTab 1 means "Work", since "Dlg" is tab 0. Once "Dlg" is skipped, "Work" is
  // sheet 0, and the active sheet must follow that.
  EXPECT_EQ(r->workbook.active_sheet, 0u);
  // The order is part of the check: the chart sheet's warning comes last, although "Chart" stands
  // before "Lost" in the workbook.
  EXPECT_EQ(r->warnings,
            (std::vector<std::string>{"sheet \"Dlg\" is a dialogsheet and was skipped",
                                      "sheet \"Lost\" has no part; skipped",
                                      // No content types: nothing can be kept.
                                      "chart sheet \"Chart\" was skipped and is not kept on save"}));
}

// Names clash regardless of case, so "data" after "Data" becomes "data (2)" and the next one "data
// (3)". The empty name is the fourth sheet and would be "Sheet4", which is taken, so it becomes
// "Sheet4 (2)". Names are cut to 31 characters; the second long one keeps 25 letters before its
// 4-character suffix, 29 in all.
TEST(WorkbookRead, UniqueSheetNames) {
  Book b;
  std::string forty(40, 'n');
  b.sheets = {{"Data", kEmptySheet}, {"data", kEmptySheet}, {"Sheet4", kEmptySheet},
              {"", kEmptySheet},     {forty, kEmptySheet},  {forty, kEmptySheet},
              {"data", kEmptySheet}};
  auto r = b.read();
  std::vector<std::string> names;
  for (const auto& s : r.workbook.sheets) names.push_back(s->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Data", "data (2)", "Sheet4", "Sheet4 (2)",
                                             std::string(31, 'n'), std::string(25, 'n') + " (2)",
                                             "data (3)"}));
  // A new Workbook already has a Sheet1, which is why "sheet1" clashes. A blank name is replaced
  // by one made from the index, so index 4 gives "Sheet5".
  cellwright_model::workbook::Workbook wb;
  EXPECT_EQ(cellwright_xlsx::read::unique_name(wb, "sheet1", 0), "sheet1 (2)");
  EXPECT_EQ(cellwright_xlsx::read::unique_name(wb, " ", 4), "Sheet5");
}

// Names with characters the format forbids are mended on reading, with a warning, so the
// workbook saves again.
TEST(WorkbookRead, ForbiddenSheetNameCharactersAreMended) {
  // Each forbidden character becomes one underscore, so "x[1]*?" turns into "x_1___". The third
  // sheet really has that name and comes later, so it is the one that gets a suffix.
  Book b;
  b.sheets = {{"Q1: plan/actual", kEmptySheet},
              {"x[1]*?", kEmptySheet},
              {"x_1___", kEmptySheet},
              {"back\\slash", kEmptySheet}};
  auto r = b.read();
  std::vector<std::string> names;
  for (const auto& s : r.workbook.sheets) names.push_back(s->name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Q1_ plan_actual", "x_1___", "x_1___ (2)", "back_slash"}));
  EXPECT_TRUE(test_package::has_warning(
      r.warnings,
      "sheet \"x[1]*?\" was renamed \"x_1___\": a sheet name can't contain : \\ / ? * [ ]"));
  // Three sheets had forbidden characters. The fourth change, the suffix on the real "x_1___", is
  // not reported as a renaming.
  EXPECT_EQ(std::count_if(
                r.warnings.begin(), r.warnings.end(),
                [](const std::string& w) { return w.find("was renamed") != std::string::npos; }),
            3);
  // Writing and reading again shows that the mended names are accepted by the writer and come back
  // unchanged.
  auto written = cellwright_xlsx::write::write_xlsx(r.workbook,
                                                    cellwright_xlsx::XlsxKind::from_path("x.xlsx"));
  ASSERT_TRUE(written) << written.error().display();
  auto again = cellwright_xlsx::read::read_xlsx(*written);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->workbook.sheets[1]->name, "x_1___");
}

// Print areas and titles go to the sheet that localSheetId gives, not the one named in the text:
// 'B b' names no sheet here, yet its titles reach sheet B. The filter's name, the one for sheet
// index 2 of two sheets and the one without a name are left out, so two names remain.
TEST(WorkbookRead, DefinedNamesAndPrintSettings) {
  Book b;
  b.sheets = {{"A", kEmptySheet}, {"B", kEmptySheet}};
  b.workbook_inner =
      "<definedNames><definedName name=\"_xlnm._FilterDatabase\" "
      "localSheetId=\"0\">A!$A$1:$B$2</definedName>"
      "<definedName name=\"_xlnm.Print_Area\" "
      "localSheetId=\"0\">A!$A$1:$C$10,A!$E$1:$F$2</definedName>"
      "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"1\">'B b'!$3:$4</definedName>"
      "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">A!$A:$B,A!$1:$2</definedName>"
      "<definedName name=\"Lost\" localSheetId=\"2\">1</definedName>"
      "<definedName name=\"Rate\" comment=\"c\" hidden=\"1\"> _xlfn.XLOOKUP(1,A!A:A,A!B:B) "
      "</definedName>"
      "<definedName name=\"Local\" "
      "localSheetId=\"1\">B!$A$1</definedName><definedName>nameless</definedName></definedNames>";
  auto r = b.read();
  const auto& a = *r.workbook.sheets[0];
  EXPECT_EQ(a.print.print_area, RangeRef::parse("A1:C10"));
  // Rows and columns are pairs counted from 0 with both ends included, so $1:$2 is (0, 1) and
  // $3:$4 on sheet B is (2, 3).
  EXPECT_EQ(a.print.title_rows, std::make_pair(0u, 1u));
  EXPECT_EQ(a.print.title_cols, std::make_pair(0u, 1u));
  EXPECT_EQ(r.workbook.sheets[1]->print.title_rows, std::make_pair(2u, 3u));
  EXPECT_FALSE(r.workbook.sheets[1]->print.title_cols.has_value());
  ASSERT_EQ(r.workbook.names.size(), 2u);
  EXPECT_EQ(r.workbook.names[0].name, "Rate");
  // The spaces around the formula are trimmed and the file's function prefix is removed, as in a
  // cell.
  EXPECT_EQ(r.workbook.names[0].formula, "XLOOKUP(1,A!A:A,A!B:B)");
  EXPECT_EQ(r.workbook.names[0].comment, "c");
  EXPECT_TRUE(r.workbook.names[0].hidden);
  EXPECT_EQ(r.workbook.names[1].scope, 1u);
  // Row numbers in a file start at 1, so $0 makes the row range unreadable instead of wrapping
  // below zero.
  auto [rows, cols] = cellwright_xlsx::read::parse_print_titles("$0:$2");
  EXPECT_FALSE(rows.has_value());
  // The exclamation mark inside the quotes belongs to the sheet name; the one after the closing
  // quote ends it.
  EXPECT_EQ(cellwright_xlsx::read::strip_sheet("'a!b'!A1"), "A1");
}

// Every range of a print area is read, in order, past commas inside quoted sheet names;
// a range that cannot be read is left out and the others kept.
TEST(WorkbookRead, EveryRangeOfAPrintAreaIsRead) {
  using cellwright_xlsx::read::parse_print_areas;
  // A doubled apostrophe inside quotes is part of the name, and the sheet name is dropped from
  // each range. A text with nothing readable gives an empty list, not an error.
  const std::pair<const char*, std::vector<const char*>> cases[] = {
      {"A!$A$1:$C$10,A!$E$1:$F$2", {"A1:C10", "E1:F2"}},
      {"'a, b'!$A$1:$B$2 , 'a, b'!$D$4", {"A1:B2", "D4"}},
      {"A!$A$1,A!nonsense,A!$C$3:$C$9", {"A1", "C3:C9"}},
      {"'it''s'!$B$2:$C$3,'it''s'!$E$5", {"B2:C3", "E5"}},
      {"nonsense", {}},
  };
  for (const auto& [text, want] : cases) {
    std::vector<RangeRef> expected;
    for (const char* r : want) expected.push_back(*RangeRef::parse(r));
    EXPECT_EQ(parse_print_areas(text), expected) << text;
  }
  Book b;
  b.sheets = {{"A", kEmptySheet}};
  b.workbook_inner =
      "<definedNames><definedName name=\"_xlnm.Print_Area\" "
      "localSheetId=\"0\">A!$A$1:$C$10,A!$E$1:$F$2,A!$H$8</definedName></definedNames>";
  const auto r = b.read();
  const auto& p = r.workbook.sheets[0]->print;
  // The first range goes in print_area and the rest, in file order, in more_print_areas, so code
  // that wants the full area must use both.
  EXPECT_EQ(p.print_area, RangeRef::parse("A1:C10"));
  EXPECT_EQ(p.more_print_areas,
            (std::vector<RangeRef>{*RangeRef::parse("E1:F2"), *RangeRef::parse("H8")}));
}

// Out-of-range settings are corrected, not refused: an iterateCount of 0 is raised to 1, 100000 is
// cut to 32767, and an iterateDelta of -0.5 loses its sign. fullPrecision is stored the other way
// round, so 0 turns precision_as_displayed on.
TEST(WorkbookRead, CalcProtectionPropertiesAndMacros) {
  Book b;
  b.sheets = {{"S", kEmptySheet}};
  b.workbook_head = "<workbookPr date1904=\"1\"/><workbookProtection workbookPassword=\"CC1A\"/>";
  b.workbook_inner =
      "<calcPr calcMode=\"manual\" iterate=\"1\" iterateCount=\"0\" iterateDelta=\"-0.5\" "
      "fullPrecision=\"0\"/>";
  b.wb_rels.emplace_back("vbaProject", "vbaProject.bin");
  auto bytes = b.bytes();
  auto r = read_xlsx(bytes);
  ASSERT_TRUE(r.ok());
  const auto& wb = r->workbook;
  EXPECT_EQ(wb.date_system, cellwright_core::date::DateSystem::D1904);
  EXPECT_EQ(wb.calc.mode, cellwright_model::workbook::CalcMode::Manual);
  EXPECT_TRUE(wb.calc.iterative);
  EXPECT_EQ(wb.calc.max_iterations, 1u);
  EXPECT_EQ(wb.calc.max_change, 0.5);
  EXPECT_TRUE(wb.calc.precision_as_displayed);
  // A password without lockStructure protects nothing, so the password is dropped as well.
  EXPECT_FALSE(wb.protected_structure);
  EXPECT_FALSE(wb.structure_password.has_value());
  // The relationship alone is enough for this warning; the package holds no vbaProject.bin.
  EXPECT_TRUE(has_warning(r->warnings, "macros (VBA project) were removed"));

  Book p;
  p.sheets = {{"S", kEmptySheet}};
  p.workbook_head = "<workbookProtection lockStructure=\"1\" workbookPassword=\"CC1A\"/>";
  p.workbook_inner = "<calcPr iterateCount=\"100000\"/>";
  auto pr = p.read();
  EXPECT_TRUE(pr.workbook.protected_structure);
  // The hash is written in hexadecimal in the file: CC1A is 52224 + 26 = 52250.
  EXPECT_EQ(pr.workbook.structure_password,
            (cellwright_model::password::PasswordHash{cellwright_model::password::Legacy{52250}}));
  EXPECT_EQ(pr.workbook.calc.max_iterations, 32767u);
}

TEST(WorkbookRead, StylesThemeAndProperties) {
  Book b;
  // The cells have no references, so they take columns 0 to 3 in order. The last one asks for
  // format 9, but the styles part has only 0 to 2.
  b.sheets = {{"S", test_package::sheet_xml(
                        "<sheetData><row><c s=\"0\"><v>1</v></c><c s=\"1\"><v>2</v></c><c "
                        "s=\"2\"><v>3</v></c><c s=\"9\"><v>4</v></c></row></sheetData>")}};
  b.wb_rels = {{"styles", "styles.xml"}, {"theme", "theme/theme1.xml"}};
  b.extra = {{"xl/styles.xml",
              "<styleSheet><fonts><font><sz val=\"10\"/><name "
              "val=\"Arial\"/></font><font><b/></font></fonts>"
              "<fills><fill/></fills><cellXfs><xf numFmtId=\"9\"/><xf fontId=\"1\"/><xf "
              "fontId=\"1\"/></cellXfs></styleSheet>"},
             {"xl/theme/theme1.xml",
              "<a:theme name=\"T\"><a:themeElements><a:clrScheme><a:accent1><a:srgbClr "
              "val=\"112233\"/></a:accent1></a:clrScheme></a:themeElements></a:theme>"}};
  auto bytes = b.bytes();
  // Document properties come through the package relationships.
  test_package::Parts parts;
  {
    // Book writes a fixed _rels/.rels with the workbook alone, so its package is unpacked, that
    // one part replaced and the whole zipped again. The limit of 1 << 20 bytes is far above the
    // size of these parts.
    auto pkg = cellwright_xlsx::package::Package::open(bytes).value();
    for (const auto& n : pkg.names()) {
      auto data = pkg.read_limited(n, 1 << 20).value().value();
      parts.emplace_back(n, std::string(data.begin(), data.end()));
    }
  }
  for (auto& [n, t] : parts)
    if (n == "_rels/.rels")
      t = rels({{"officeDocument", "xl/workbook.xml"},
                {"metadata/core-properties", "docProps/core.xml"},
                {"extended-properties", "docProps/app.xml"}});
  parts.emplace_back("docProps/core.xml",
                     "<cp:coreProperties><dc:title>Title</dc:title><dc:creator>Me</dc:creator></"
                     "cp:coreProperties>");
  parts.emplace_back("docProps/app.xml", "<Properties><Company>Co</Company></Properties>");
  auto r = read_xlsx(zip(parts));
  ASSERT_TRUE(r.ok());
  const auto& wb = r->workbook;
  // Style 0 is the default with the first format's font; the format's number format is not taken.
  EXPECT_EQ(wb.styles.get(0).font.name, "Arial");
  EXPECT_TRUE(wb.styles.get(0).num_fmt.is_general());
  const auto& s = *wb.sheets[0];
  EXPECT_EQ(s.cells.get(0, 0)->style, 0u);
  // Formats 1 and 2 are identical, so their cells share one style in the workbook.
  EXPECT_EQ(s.cells.get(0, 1)->style, s.cells.get(0, 2)->style);
  EXPECT_TRUE(wb.styles.get(s.cells.get(0, 1)->style).font.bold);
  // A format index past the end falls back to the default style.
  EXPECT_EQ(s.cells.get(0, 3)->style, 0u);
  EXPECT_EQ(wb.theme.name, "T");
  // The scheme defines accent1 alone, and it still lands at index 4, so a colour's place comes
  // from its element name and not from its position in the file.
  EXPECT_EQ(wb.theme.colors[4], 0x112233u);
  EXPECT_EQ(wb.props.title, "Title");
  EXPECT_EQ(wb.props.author, "Me");
  EXPECT_EQ(wb.props.company, "Co");
  EXPECT_TRUE(r->warnings.empty());
}

// Three parts are bad in three ways: the styles are not well-formed, the theme is not in the
// package, and the shared strings break off inside the third entry. The reader goes on after each
// one, giving one warning apiece in the order styles, theme, strings.
TEST(WorkbookRead, MissingAndDamagedParts) {
  Book b;
  b.sheets = {{"S", kEmptySheet}};
  b.wb_rels = {
      {"styles", "styles.xml"}, {"sharedStrings", "sharedStrings.xml"}, {"theme", "theme1.xml"}};
  b.extra = {{"xl/styles.xml", "<a><b"},
             {"xl/sharedStrings.xml", "<sst><si><t>a</t></si><si><t>b</t></si><si><t>c</"}};
  auto r = b.read();
  ASSERT_EQ(r.warnings.size(), 3u) << ::testing::PrintToString(r.warnings);
  // rfind with position 0 tests for a prefix. The rest of the message is the detail from the XML
  // parser and is left unchecked.
  EXPECT_EQ(r.warnings[0].rfind(
                "skipped xl/styles.xml: the file contains invalid XML: xl/styles.xml: ", 0),
            0u)
      << r.warnings[0];
  EXPECT_EQ(r.warnings[1], "missing part xl/theme1.xml");
  EXPECT_EQ(r.warnings[2].rfind("shared strings are damaged (the file contains invalid XML: ", 0),
            0u);
  // The two entries that were complete before the break are kept.
  EXPECT_NE(r.warnings[2].find("); kept 2 strings"), std::string::npos);
}

// A text whose characters carry formats of their own is read as its text; the read says so and
// counts it, so the save that follows says the file lacks those formats.
TEST(WorkbookRead, RichTextsAreReadAsTheirTextAndNamed) {
  Book b;
  b.sheets = {{"S", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row></sheetData>"}};
  b.wb_rels = {{"sharedStrings", "sharedStrings.xml"}};
  b.extra = {{"xl/sharedStrings.xml",
              "<sst><si><t>plain</t></si>"
              "<si><r><rPr><b/></rPr><t>bold</t></r><r><t xml:space=\"preserve\"> word</t></r></si>"
              "<si><r><t>runs</t></r><r><t> without formats</t></r></si>"
              "<si><r><rPr><color rgb=\"FFFF0000\"/></rPr><t>red</t></r></si></sst>"}};
  auto r = b.read();
  // The cell holds index 1, counted from 0, which is the second entry. Its runs are joined as they
  // stand, and the preserved space at the start of " word" separates them.
  EXPECT_EQ(r.workbook.sheet(0)->value(0, 0).as_text(), "bold word");
  // The second and fourth entries have run formats. The third has runs without formats and does
  // not count, while the fourth counts even though no cell uses it.
  EXPECT_EQ(r.dropped.rich_texts, 2u);
  EXPECT_EQ(r.dropped.describe(), "2 rich texts' character formats");
  EXPECT_TRUE(test_package::has_warning(
      r.warnings, "2 rich texts are read as plain text: the formats of their characters are not kept"));
}

// The sheet is listed in the workbook but its part does not exist. It stays as an empty sheet
// under its own name, so the positions of other sheets would not shift.
TEST(WorkbookRead, BrokenSheetBecomesEmpty) {
  auto bytes = zip({{"xl/workbook.xml",
                     kWbOpen + "<sheets><sheet name=\"Gone\" r:id=\"rId1\"/></sheets></workbook>"},
                    {"xl/_rels/workbook.xml.rels", rels({{"worksheet", "worksheets/none.xml"}})}});
  auto r = read_xlsx(bytes);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->workbook.sheets.size(), 1u);
  EXPECT_EQ(r->workbook.sheets[0]->name, "Gone");
  EXPECT_EQ(r->warnings.at(0),
            "sheet \"Gone\" could not be read: the file is not a valid spreadsheet: missing part "
            "xl/worksheets/none.xml");
}

// A chart may refer to its data through _xlchart names. After the drawings are read, the reader
// puts each name's formula into the series and removes those names from the workbook.
TEST(WorkbookRead, ChartNamesThroughTheDrawingReader) {
  Book b;
  b.sheets = {{"S", test_package::sheet_xml("<sheetData/><drawing r:id=\"rId1\"/>")}};
  b.extra = {
      {"xl/worksheets/_rels/sheet1.xml.rels", rels({{"drawing", "../drawings/drawing1.xml"}})},
      {"xl/drawings/drawing1.xml", "<wsDr/>"}};
  b.workbook_inner =
      "<definedNames><definedName name=\"_xlchart.v1.0\">S!$A$1:$A$3</definedName>"
      "<definedName name=\"_xlchart.v1.1\" localSheetId=\"0\">S!$B$1</definedName></definedNames>";
  cellwright_xlsx::read::Options o;
  std::string seen;
  // The callback stands in for the drawing reader. It notes the part it was given and adds one
  // chart whose series uses the names, one of them in capitals to show that case is ignored.
  o.drawing = [&](cellwright_xlsx::read::Ctx&, std::string_view part,
                  cellwright_model::sheet::Sheet& s) {
    seen = std::string(part);
    cellwright_model::features::Chart chart;
    cellwright_model::features::Series series;
    series.values = "_XLCHART.V1.0";
    series.name = "_xlchart.v1.1";
    series.categories = "S!$C$1";
    series.bubble_sizes = "_xlchart.v1.0";
    chart.series.push_back(series);
    s.charts.push_back(chart);
    return cellwright_xlsx::ok_status();
  };
  auto r = b.read(o);
  // The relationship's ../drawings target has been resolved against the worksheet's folder.
  EXPECT_EQ(seen, "xl/drawings/drawing1.xml");
  const auto& series = r.workbook.sheets[0]->charts.at(0).series.at(0);
  EXPECT_EQ(series.values, "S!$A$1:$A$3");
  // This name was defined for sheet 0 alone, and it is still found for a chart on that sheet.
  EXPECT_EQ(series.name, "S!$B$1");
  EXPECT_EQ(series.categories, "S!$C$1");
  // Bubble sizes are not resolved: the same name that became a range in values stays as it was
  // here.
  EXPECT_EQ(series.bubble_sizes, "_xlchart.v1.0");
  EXPECT_TRUE(r.workbook.names.empty());
  // Without the double the drawing reader finds an empty drawing and says nothing.
  auto plain = b.read();
  EXPECT_TRUE(plain.warnings.empty());
}

// The readers count what they drop, by kind: a slicer or a timeline is counted from its own
// part, not again from its drawing frame; a chart frame without its chart part counts as a chart, a
// frame of any other kind as another drawing object, a group as shapes, pen strokes drawn in
// Excel as an ink drawing; objects the reader ignores without a word (a picture without its
// blip, a shape without properties) count nothing.
TEST(WorkbookRead, DroppedObjectsAreCountedByKind) {
  const auto frame = [](const std::string& uri) {
    return "<graphicFrame><graphic><graphicData uri=\"" + uri + "\"/></graphic></graphicFrame>";
  };
  const auto anchor = [](const std::string& inner) {
    return "<twoCellAnchor><from/><to/>" + inner + "<clientData/></twoCellAnchor>";
  };
  // Eight anchors, of which four count: the chart frame, the chartex frame as another drawing
  // object, the group and the ink. The slicer and timeline frames, the bare picture and the bare
  // connector must add nothing.
  const std::string drawing =
      "<wsDr>" + anchor(frame("http://schemas.openxmlformats.org/drawingml/2006/chart")) +
      anchor("<AlternateContent><Choice>" +
             frame("http://schemas.microsoft.com/office/drawing/2014/chartex") +
             "</Choice><Fallback><sp/></Fallback></AlternateContent>") +
      anchor("<AlternateContent><Choice>" +
             frame("http://schemas.microsoft.com/office/drawing/2010/slicer") +
             "</Choice></AlternateContent>") +
      anchor("<AlternateContent><Choice>" +
             frame("http://schemas.microsoft.com/office/drawing/2012/timeslicer") +
             "</Choice></AlternateContent>") +
      anchor("<pic/>") + "<oneCellAnchor><from/><ext/><grpSp/><clientData/></oneCellAnchor>" +
      "<absoluteAnchor><pos/><ext/><cxnSp/><clientData/></absoluteAnchor>" +
      anchor("<contentPart/>") + "</wsDr>";
  Book b;
  b.sheets = {
      {"S", test_package::sheet_xml("<sheetData><row r=\"1\"><c r=\"A1\" vm=\"1\"><v>1</v></c>"
                                    "<c r=\"A2\" vm=\"2\"><v>1</v></c></row></sheetData>"
                                    "<drawing r:id=\"rId1\"/>")}};
  // The pivot table parts are left out of the package, so their two relationships are what is
  // counted. Slicers are counted by element: one part holds two of them.
  b.extra = {
      {"xl/worksheets/_rels/sheet1.xml.rels",
       rels({{"drawing", "../drawings/drawing1.xml"},
             {"pivotTable", "../pivotTables/pivotTable1.xml"},
             {"pivotTable", "../pivotTables/pivotTable2.xml"},
             {"slicer", "../slicers/slicer1.xml"},
             {"timeline", "../timelines/timeline1.xml"}})},
      {"xl/drawings/drawing1.xml", drawing},
      {"xl/slicers/slicer1.xml", "<slicers><slicer name=\"a\"/><slicer name=\"b\"/></slicers>"},
      {"xl/timelines/timeline1.xml", "<timelines><timeline name=\"Date\"/></timelines>"}};
  const auto r = b.read();
  cellwright_xlsx::DroppedObjects want;
  // The two cell pictures come from the two cells with a vm attribute.
  want.charts = 1;
  want.shapes = 1;
  want.other_drawing = 1;
  want.cell_pictures = 2;
  want.pivot_tables = 2;
  want.slicers = 2;
  want.timelines = 1;
  want.ink_drawings = 1;
  // The whole struct is compared, so a count in a kind not set above fails as well.
  EXPECT_EQ(r.dropped, want);
  // Kinds with a count of zero are left out, nouns follow the number, and the last item is joined
  // with "and".
  EXPECT_EQ(r.dropped.describe(),
            "1 chart, 1 shape, 1 other drawing object, 2 cells with pictures or other rich values, "
            "2 PivotTables, 2 slicers, 1 timeline and 1 ink drawing made with a pen");
  // The sheet shows without its slicers and timelines from the start: the open says so.
  EXPECT_TRUE(test_package::has_warning(r.warnings, "sheet \"S\": 2 slicers were left out"));
  EXPECT_TRUE(test_package::has_warning(r.warnings, "sheet \"S\": 1 timeline was left out"));
  // With nothing dropped the text is empty, so a caller can test it before adding a message.
  EXPECT_EQ(cellwright_xlsx::DroppedObjects().describe(), "");
}

// The workbook's connections to outside data are counted from its connections part, one for
// each connection, so that the save of a workbook with an imported query says it lost them.
TEST(WorkbookRead, DataConnectionsAreCounted) {
  // The part is reached through a workbook relationship. Its two connections have different types,
  // and both go into the one count.
  Book b;
  b.sheets = {{"S", test_package::sheet_xml("<sheetData/>")}};
  b.wb_rels = {{"connections", "connections.xml"}};
  b.extra = {{"xl/connections.xml",
              "<connections><connection id=\"1\" name=\"sales\" type=\"6\"/>"
              "<connection id=\"2\" name=\"stock\" type=\"5\"/></connections>"}};
  const auto r = b.read();
  EXPECT_EQ(r.dropped.connections, 2u);
  EXPECT_EQ(r.dropped.describe(), "2 data connections");
  EXPECT_TRUE(test_package::has_warning(r.warnings, "2 data connections were left out"));
}

// A sheet's scenarios, as LibreOffice and Excel write them, are counted one by one, so that the
// save of a workbook with scenarios says it lost them.
TEST(WorkbookRead, ScenariosAreCounted) {
  // The first sheet has two scenarios with three input cells between them, and the count is of
  // scenarios. The empty scenarios element on the second sheet adds nothing.
  Book b;
  b.sheets = {
      {"Model", test_package::sheet_xml(
                    "<sheetData/><scenarios current=\"0\" show=\"0\"><scenario name=\"High\" "
                    "locked=\"true\" count=\"2\" user=\"Calc\" comment=\"optimistic\">"
                    "<inputCells r=\"B1\" val=\"10\"/><inputCells r=\"B2\" val=\"100\"/>"
                    "</scenario><scenario name=\"Low\" count=\"1\"><inputCells r=\"B1\" "
                    "val=\"5\"/></scenario></scenarios>")},
      {"Other", test_package::sheet_xml("<sheetData/><scenarios/>")}};
  const auto r = b.read();
  EXPECT_EQ(r.dropped.scenarios, 2u);
  EXPECT_EQ(r.dropped.describe(), "2 what-if scenarios");
}

// The sort a filter reapplies, inside the filter or beside it, is not kept: counted for the save.
TEST(WorkbookRead, SortStatesAreCounted) {
  // One sheet has the sort inside its filter and one beside it, which makes two. The third has a
  // filter without a sort and adds nothing.
  Book b;
  b.sheets = {{"Inside", test_package::sheet_xml(
                             "<sheetData/><autoFilter ref=\"A1:B3\"><sortState ref=\"A2:B3\">"
                             "<sortCondition ref=\"A2:A3\"/></sortState></autoFilter>")},
              {"Beside", test_package::sheet_xml("<sheetData/><autoFilter ref=\"A1:B3\"/>"
                                                 "<sortState ref=\"A2:B3\"><sortCondition "
                                                 "descending=\"1\" ref=\"B2:B3\"/></sortState>")},
              {"Plain", test_package::sheet_xml("<sheetData/><autoFilter ref=\"A1:B3\"/>")}};
  const auto r = b.read();
  // Dropping the sort must not take the filter with it.
  EXPECT_TRUE(r.workbook.sheet(0)->autofilter.has_value());
  EXPECT_EQ(r.dropped.sort_states, 2u);
  EXPECT_EQ(r.dropped.describe(), "2 sort orders filters reapply");
}

// An outline that puts its summary rows above or its summary columns left of their details is
// counted as dropped: the save writes the groups summarised below and right.
TEST(WorkbookRead, OutlineSummariesAboveOrLeftAreCountedForTheSave) {
  // The sheets share the same two grouped rows and differ only in what sheetPr holds, so a
  // difference in the count can come from nothing else.
  auto with = [](const std::string& pr) {
    return test_package::sheet_xml("<sheetPr>" + pr + "</sheetPr><sheetData><row r=\"2\" "
                                   "outlineLevel=\"1\"/><row r=\"3\" outlineLevel=\"1\"/></sheetData>");
  };
  Book b;
  b.sheets = {{"Above", with("<outlinePr summaryBelow=\"0\" summaryRight=\"1\"/>")},
              {"Left", with("<outlinePr summaryRight=\"false\"/>")},
              {"Below", with("<outlinePr summaryBelow=\"1\" summaryRight=\"1\"/>")},
              {"Plain", with("<outlinePr/>")},
              {"None", with("")}};
  const auto r = b.read();
  // "Above" and "Left" are the two that count, with "0" and "false" both read as off. A missing
  // attribute, or no outlinePr at all, means below and right.
  EXPECT_EQ(r.dropped.outline_summaries, 2u);
  EXPECT_EQ(r.dropped.describe(), "2 outlines with their summaries above or left of their details");
}

}  // namespace workbook_test
