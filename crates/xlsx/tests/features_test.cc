/*
 * Feeds small hand-written sheet, table, comment and style XML to the reader and checks the model
 * that comes out: conditional formats, tables, filters, validations, sparklines, protection and
 * comments. A test builds a package in memory with the test_package helpers, reads it once and
 * then looks at the first sheet, the warnings and the counts of what was dropped. Most inputs mix
 * good elements with broken ones, so a test pins both what is kept and what is left out. List
 * positions matter throughout: a dropped element shifts the index of those after it.
 */
#include <gtest/gtest.h>

#include "cellwright_xlsx/sheet_read.h"
#include "test_package.h"

namespace features_test {

using namespace cellwright_model::features;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using test_package::has_warning;
using test_package::one_sheet;

// The reference points into the result, so the ReadResult must be a named local that outlives it.
// There is no check for an empty workbook: the caller must have read at least one sheet.
const cellwright_model::sheet::Sheet& first(const cellwright_xlsx::read::ReadResult& r) {
  return *r.workbook.sheets[0];
}

// Holds a single dxf, so dxfId 0 is the one index that resolves; the tests use 5 and 9 as ids that
// point nowhere. Colours carry an FF alpha byte in front, which the expected values leave out:
// FFFFC7CE is compared with 0xFFC7CE.
const std::string kStyles =
    "<styleSheet><fonts><font/></fonts><cellXfs><xf/></cellXfs><dxfs><dxf><font><b/><color "
    "rgb=\"FF9C0006\"/></font>"
    "<fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill></dxf></dxfs></styleSheet>";

// A one-sheet book with kStyles attached; the argument is the XML that follows the sheet data. It
// takes both steps: the relationship names the part relative to xl/, and the extra entry puts the
// part at that path.
test_package::Book styled(const std::string& after) {
  auto b = one_sheet("", after);
  b.wb_rels.emplace_back("styles", "styles.xml");
  b.extra.emplace_back("xl/styles.xml", kStyles);
  return b;
}

// Ten rules go in under three elements, and the assertions below walk through the survivors in
// file order.
TEST(CondFormats, Rules) {
  auto r =
      styled(
          "<conditionalFormatting sqref=\"A1:A10 C1\">"
          "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"2\" "
          "operator=\"between\"><formula>1</formula><formula>_xlfn.XOR(A1,B1)</formula></cfRule>"
          "<cfRule type=\"cellIs\" dxfId=\"9\" priority=\"1\" operator=\"wat\" "
          "stopIfTrue=\"1\"><formula>5</formula></cfRule></conditionalFormatting>"
          "<conditionalFormatting sqref=\"junk\"><cfRule "
          "type=\"expression\"><formula>1</formula></cfRule></conditionalFormatting>"
          "<conditionalFormatting sqref=\"B1:B5\"><cfRule type=\"top10\"/><cfRule "
          "type=\"aboveAverage\" aboveAverage=\"0\" stdDev=\"5\"/>"
          "<cfRule type=\"colorScale\"><colorScale><cfvo type=\"min\"/><cfvo type=\"percentile\" "
          "val=\"50\"/><cfvo type=\"max\"/>"
          "<color rgb=\"FFF8696B\"/><color theme=\"4\"/></colorScale></cfRule>"
          "<cfRule type=\"dataBar\"/><cfRule type=\"mystery\"/>"
          "<cfRule type=\"iconSet\"><iconSet><cfvo type=\"num\" val=\"A1\"/><cfvo type=\"percent\" "
          "val=\"50\"/><cfvo type=\"autoMax\"/><cfvo type=\"num\"/></iconSet></cfRule>"
          "<cfRule type=\"containsText\" "
          "text=\"ab\"><formula>NOT(ISERROR(SEARCH(\"ab\",B1)))</formula></cfRule></"
          "conditionalFormatting>")
          .read();
  const auto& cfs = first(r).cond_formats;
  // Three of the ten rules are gone: the one whose sqref is junk, the dataBar without a dataBar
  // element inside, and the unknown type. The survivors close up, so indexes 0 and 1 are the
  // cellIs rules, 2 top10, 3 aboveAverage, 4 colorScale, 5 iconSet and 6 containsText. ASSERT ends
  // the test here on a mismatch, before the indexing below could run past the end.
  ASSERT_EQ(cfs.size(), 7u);
  EXPECT_EQ(cfs[0].ranges,
            (std::vector<RangeRef>{*RangeRef::parse("A1:A10"), *RangeRef::parse("C1")}));
  // Ranges belong to the conditionalFormatting element in the file but to each rule in the model,
  // so both rules of the first element carry the same two ranges.
  EXPECT_EQ(cfs[1].ranges, cfs[0].ranges);
  const auto& cell_is = std::get<CfRule::CellIs>(cfs[0].rule.kind);
  EXPECT_EQ(cell_is.a, "1");
  // The file marks newer functions with an _xlfn. prefix; the model holds the plain name, so
  // _xlfn.XOR(A1,B1) is expected as XOR(A1,B1).
  EXPECT_EQ(cell_is.b, "XOR(A1,B1)");
  EXPECT_TRUE(cell_is.style.font.bold);
  // The dxf gives its colour as bgColor, and the rule's fill shows it in fill.fg. Differential
  // formats store a solid fill's colour that way round, unlike ordinary cell fills.
  EXPECT_EQ(cell_is.style.fill.fg, cellwright_model::style::Color::rgb(0xFFC7CE));
  const auto& second = std::get<CfRule::CellIs>(cfs[1].rule.kind);
  // The operator "wat" is unknown and reads as Between, even though the rule has one formula; the
  // rule is kept, not dropped.
  EXPECT_EQ(second.op, CfOperator::Between);
  // dxfId 9 is past the only dxf, so the rule keeps a plain style instead of borrowing the bold
  // one at index 0.
  EXPECT_FALSE(second.style.font.bold);
  EXPECT_TRUE(cfs[1].stop_if_true);
  // The first rule has priority 2 and this one 1, yet it stays second: the list keeps file order
  // and is not sorted by priority.
  EXPECT_EQ(cfs[1].priority, 1u);
  // The top10 rule gives no rank attribute, so this is the default.
  EXPECT_EQ(std::get<CfRule::Top10>(cfs[2].rule.kind).rank, 10u);
  const auto& avg = std::get<CfRule::AboveAverage>(cfs[3].rule.kind);
  EXPECT_TRUE(avg.below);
  // The file says 5 standard deviations; the value is brought down to 3.
  EXPECT_EQ(avg.std_dev, 3);
  // The scale names three points but two colours, and a stop needs both, so two stops come out.
  EXPECT_EQ(std::get<CfRule::ColorScale>(cfs[4].rule.kind).stops.size(), 2u);
  const auto& icons = std::get<CfRule::IconSet>(cfs[5].rule.kind);
  // The iconSet element names no set, so the default name is expected. Its four thresholds are all
  // kept even though the name speaks of three icons.
  EXPECT_EQ(icons.set, "3TrafficLights1");
  ASSERT_EQ(icons.thresholds.size(), 4u);
  // A threshold of type num whose val is not a number, here A1, is kept as a formula. The last one
  // has no val at all and becomes an empty formula by the same path, so the thresholds keep their
  // positions.
  EXPECT_EQ(icons.thresholds[0], CfValueKind::of_formula("A1"));
  EXPECT_EQ(icons.thresholds[1], CfValueKind::of(CfValueKind::Kind::Percent, 50));
  EXPECT_EQ(icons.thresholds[2], CfValueKind::auto_max());
  EXPECT_EQ(icons.thresholds[3], CfValueKind::of_formula(""));
  EXPECT_EQ(std::get<CfRule::ContainsText>(cfs[6].rule.kind).text, "ab");
  EXPECT_TRUE(has_warning(r.warnings, "conditional format type \"mystery\" is not supported"));
}

// One main-list bar is read with three different extension lists. The x14:id inside the rule,
// {ID-1}, is what ties it to the x14:cfRule with the same id.
TEST(CondFormats, DataBarExtensions) {
  std::string bar =
      "<conditionalFormatting sqref=\"A1:A5\"><cfRule type=\"dataBar\" "
      "priority=\"1\"><dataBar><cfvo type=\"min\"/><cfvo type=\"max\"/>"
      "<color rgb=\"FF638EC6\"/></dataBar><extLst><ext "
      "uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\"><x14:id>{ID-1}</x14:id></ext></extLst></"
      "cfRule></conditionalFormatting>";
  auto plain =
      one_sheet("", bar +
                        "<extLst><ext><x14:conditionalFormattings><x14:conditionalFormatting><x14:"
                        "cfRule type=\"dataBar\" id=\"{ID-1}\">"
                        "<x14:dataBar gradient=\"0\"><x14:cfvo type=\"autoMin\"/><x14:cfvo "
                        "type=\"autoMax\"/></x14:dataBar></x14:cfRule>"
                        "</x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>")
          .read();
  const auto& db = std::get<CfRule::DataBar>(first(plain).cond_formats[0].rule.kind);
  // The main list has no gradient setting; the 0 comes from the extension, which shows that the
  // two halves were joined.
  EXPECT_FALSE(db.gradient);
  // The extension names no fill colour here, so the main list's colour stands.
  EXPECT_EQ(db.color, cellwright_model::style::Color::rgb(0x638EC6));
  // The main list names the lowest and highest value where the extension, which Excel draws,
  // has its automatic ends.
  EXPECT_EQ(db.min, CfValueKind::auto_min());
  EXPECT_EQ(db.max, CfValueKind::auto_max());
  // An extension that was matched to its rule and read in full must not raise the warning about
  // skipped extensions.
  EXPECT_TRUE(plain.warnings.empty());
  // Ends the extension names in its own form, a formula in an "xm:f" child, are read as well.
  auto named =
      one_sheet("", bar +
                        "<extLst><ext><x14:conditionalFormattings><x14:conditionalFormatting><x14:"
                        "cfRule type=\"dataBar\" id=\"{ID-1}\"><x14:dataBar><x14:cfvo "
                        "type=\"num\"><xm:f>2</xm:f></x14:cfvo><x14:cfvo type=\"formula\"><xm:f>"
                        "$B$1</xm:f></x14:cfvo></x14:dataBar></x14:cfRule>"
                        "</x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>")
          .read();
  const auto& own = std::get<CfRule::DataBar>(first(named).cond_formats[0].rule.kind);
  // This extension leaves the gradient attribute out, and the default is a gradient.
  EXPECT_TRUE(own.gradient);
  // The type num with the text 2 gives a number, while the type formula keeps $B$1 as text.
  EXPECT_EQ(own.min, CfValueKind::of(CfValueKind::Kind::Number, 2));
  EXPECT_EQ(own.max, CfValueKind::of_formula("$B$1"));
  auto extra =
      one_sheet("", bar +
                        "<extLst><ext><x14:conditionalFormattings><x14:conditionalFormatting><x14:"
                        "cfRule type=\"dataBar\" id=\"{ID-1}\">"
                        "<x14:dataBar minLength=\"0\"><x14:negativeFillColor "
                        "rgb=\"FFFF0000\"/></x14:dataBar></x14:cfRule>"
                        "<x14:cfRule type=\"iconSet\" id=\"{other}\"><x14:iconSet/></x14:cfRule>"
                        "</x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>")
          .read();
  // The third list adds a colour for negative values and an icon set whose id, {other}, belongs to
  // no rule in the main list. The bar itself must still read, with its default gradient, and the
  // leftovers show up as a warning.
  EXPECT_TRUE(std::get<CfRule::DataBar>(first(extra).cond_formats[0].rule.kind).gradient);
  EXPECT_TRUE(
      has_warning(extra.warnings, "some Excel 2010 conditional format extensions were skipped"));
}

// A bar drawn from lengths of its own, set on the main list's element or on its extension, is
// counted once for the save, which writes bars of a tenth to nine tenths of the cell; so is a
// bar whose extension gives it a border, a direction, an axis or a colour for negative values.
TEST(CondFormats, DataBarSettingsASaveCannotHoldAreCounted) {
  // The attribute strings are pasted straight after a tag name, so each non-empty one must begin
  // with a space. The two numbers are the expected drop counts for the single bar, so each is 0 or
  // 1.
  struct Case {
    std::string what, main_attrs, ext_attrs, ext_children;
    std::uint64_t lengths, looks;
  };
  const std::string negative = "<x14:negativeFillColor rgb=\"FFFF0000\"/>";
  // Values equal to the defaults, 10 and 90, count as nothing lost. A length set in both places
  // counts once, not twice. The row as Excel writes a new bar has several unusual looks (border,
  // negative colours, axis colour) and still gives one for lengths and one for looks.
  const std::vector<Case> cases = {
      {"the defaults, written out", " minLength=\"10\" maxLength=\"90\"",
       " minLength=\"10\" maxLength=\"90\" border=\"0\" direction=\"context\" "
       "axisPosition=\"automatic\"",
       "", 0, 0},
      {"no lengths anywhere", "", "", "", 0, 0},
      {"the main list's own", " minLength=\"0\" maxLength=\"100\"", "", "", 1, 0},
      {"a longest length alone", " maxLength=\"75\"", "", "", 1, 0},
      {"both, one bar", " minLength=\"5\"", " minLength=\"5\"", "", 1, 0},
      {"as Excel writes a new bar", "",
       " minLength=\"0\" maxLength=\"100\" border=\"1\" negativeBarBorderColorSameAsPositive=\"0\"",
       "<x14:borderColor rgb=\"FF638EC6\"/>" + negative +
           "<x14:negativeBorderColor rgb=\"FFFF0000\"/><x14:axisColor rgb=\"FF000000\"/>",
       1, 1},
      {"a border", "", " border=\"1\"", "", 0, 1},
      {"right to left", "", " direction=\"rightToLeft\"", "", 0, 1},
      {"an axis in the middle", "", " axisPosition=\"middle\"", "", 0, 1},
      {"a colour for negative values", "", "", negative, 0, 1},
  };
  for (const Case& c : cases) {
    // All rows fail on the same lines below, so the trace is what tells which row broke.
    SCOPED_TRACE(c.what);
    // Both halves carry the same ends in every row, so only the pasted attributes and children can
    // change the counts.
    const std::string xml =
        "<conditionalFormatting sqref=\"A1:A5\"><cfRule type=\"dataBar\" priority=\"1\">"
        "<dataBar" + c.main_attrs + "><cfvo type=\"min\"/><cfvo type=\"max\"/><color "
        "rgb=\"FF638EC6\"/></dataBar><extLst><ext uri=\"{B025F937-C7B1-47D3-B67F-A62EFF666E3E}\">"
        "<x14:id>{ID-1}</x14:id></ext></extLst></cfRule></conditionalFormatting>"
        "<extLst><ext><x14:conditionalFormattings><x14:conditionalFormatting><x14:cfRule "
        "type=\"dataBar\" id=\"{ID-1}\"><x14:dataBar" + c.ext_attrs + "><x14:cfvo "
        "type=\"autoMin\"/><x14:cfvo type=\"autoMax\"/>" + c.ext_children + "</x14:dataBar>"
        "</x14:cfRule></x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>";
    auto r = one_sheet("", xml).read();
    ASSERT_EQ(first(r).cond_formats.size(), 1u);
    EXPECT_EQ(r.dropped.data_bar_lengths, c.lengths);
    EXPECT_EQ(r.dropped.data_bar_looks, c.looks);
    // The total must be the sum of the two, 2 for the row as Excel writes a new bar, which also
    // proves that no other drop counter moved.
    EXPECT_EQ(r.dropped.count(), c.lengths + c.looks);
  }
}

// Excel keeps a rule whose formulas name another sheet in the extension list alone, with its
// format inside it; such rules are read as the main list's are.
TEST(CondFormats, RulesOfTheExtensionListAlone) {
  // There is no conditionalFormatting element at all, so the ranges come from xm:sqref and the
  // formulas from xm:f. The first rule has priority 2 and the second 1, to show that the order of
  // the list is kept.
  const std::string ext =
      "<extLst><ext uri=\"{78C0D931-6437-407d-A8EE-F0AAD7539E65}\"><x14:conditionalFormattings>"
      "<x14:conditionalFormatting><x14:cfRule type=\"expression\" priority=\"2\" "
      "stopIfTrue=\"1\" id=\"{A}\"><xm:f>Rates!$B$1&lt;A1</xm:f><x14:dxf><font><color "
      "rgb=\"FF9C0006\"/></font><fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill>"
      "</fill></x14:dxf></x14:cfRule><xm:sqref>A1:A5 C1:C5</xm:sqref></x14:conditionalFormatting>"
      "<x14:conditionalFormatting><x14:cfRule type=\"cellIs\" priority=\"1\" "
      "operator=\"between\" id=\"{B}\"><xm:f>Rates!$B$2</xm:f><xm:f>Rates!$B$3</xm:f><x14:dxf>"
      "<numFmt numFmtId=\"10\"/><font><b/></font></x14:dxf></x14:cfRule><xm:sqref>D2</xm:sqref>"
      "</x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>";
  auto r = one_sheet("", ext).read();
  const auto& cfs = first(r).cond_formats;
  ASSERT_EQ(cfs.size(), 2u);
  EXPECT_EQ(cfs[0].ranges,
            (std::vector<RangeRef>{*RangeRef::parse("A1:A5"), *RangeRef::parse("C1:C5")}));
  EXPECT_EQ(cfs[0].priority, 2u);
  EXPECT_TRUE(cfs[0].stop_if_true);
  const auto& e = std::get<CfRule::Expression>(cfs[0].rule.kind);
  // The &lt; of the XML is decoded, and the sheet-qualified reference is kept without a leading
  // equals sign.
  EXPECT_EQ(e.formula, "Rates!$B$1<A1");
  // The patternFill gives no patternType; inside a dxf that still means a solid fill.
  EXPECT_EQ(e.style.fill.pattern, cellwright_model::style::PatternType::Solid);
  EXPECT_EQ(e.style.fill.fg, cellwright_model::style::Color::rgb(0xFFC7CE));
  EXPECT_EQ(e.style.font.color, cellwright_model::style::Color::rgb(0x9C0006));
  const auto& c = std::get<CfRule::CellIs>(cfs[1].rule.kind);
  EXPECT_EQ(c.op, CfOperator::Between);
  EXPECT_EQ(c.a, "Rates!$B$2");
  EXPECT_EQ(c.b, "Rates!$B$3");
  EXPECT_TRUE(c.style.font.bold);
  // The numFmt gives only id 10 and no format code, so the text has to come from the built-in
  // formats, where 10 is 0.00%.
  EXPECT_EQ(c.style.num_fmt.text(), "0.00%");
  EXPECT_EQ(cfs[1].ranges, std::vector<RangeRef>{*RangeRef::parse("D2")});
  EXPECT_TRUE(r.warnings.empty());
  // Without cells, or of the sets the main list cannot name, a rule is left with the warning.
  auto left = one_sheet("",
                        "<extLst><ext><x14:conditionalFormattings><x14:conditionalFormatting>"
                        "<x14:cfRule type=\"expression\" priority=\"1\"><xm:f>TRUE</xm:f>"
                        "</x14:cfRule></x14:conditionalFormatting><x14:conditionalFormatting>"
                        "<x14:cfRule type=\"iconSet\" priority=\"2\"><x14:iconSet "
                        "iconSet=\"3Stars\"/></x14:cfRule><xm:sqref>A1</xm:sqref>"
                        "</x14:conditionalFormatting></x14:conditionalFormattings></ext></extLst>")
                  .read();
  EXPECT_TRUE(first(left).cond_formats.empty());
  EXPECT_TRUE(
      has_warning(left.warnings, "some Excel 2010 conditional format extensions were skipped"));
  // The icon set covers a cell and is counted for the save; the rule without cells is not.
  EXPECT_EQ(left.dropped.extension_cond_formats, 1u);
  EXPECT_EQ(left.dropped.describe(), "1 conditional format of the Excel 2010 extensions");
}

// Both sheets use rId1 for their table, and each resolves it through its own relationships part,
// so the same id must lead to different tables. Sheet B also asks for rId9, which has no
// relationship; the table before it must still be read.
TEST(SheetFeatures, TablesAcrossSheets) {
  test_package::Book b;
  b.sheets.emplace_back(
      "A", test_package::sheet_xml(
               "<sheetData/><tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>"));
  b.sheets.emplace_back(
      "B", test_package::sheet_xml("<sheetData/><tableParts count=\"2\"><tablePart "
                                   "r:id=\"rId1\"/><tablePart r:id=\"rId9\"/></tableParts>"));
  b.extra.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                       test_package::rels({{"table", "../tables/table1.xml"}}));
  b.extra.emplace_back("xl/worksheets/_rels/sheet2.xml.rels",
                       test_package::rels({{"table", "../tables/table2.xml"}}));
  // Column 0 holds both a value list and a top10 in one filterColumn, and column 1 a date filter,
  // so the part covers a choice between criteria as well as one that is refused.
  b.extra.emplace_back(
      "xl/tables/table1.xml",
      "<table id=\"7\" name=\"T\" displayName=\"Sales\" ref=\"A1:B4\" "
      "totalsRowCount=\"1\"><autoFilter ref=\"A1:B3\">"
      "<filterColumn colId=\"0\"><filters blank=\"1\"><filter val=\"x\"/></filters><top10 "
      "val=\"3\"/></filterColumn>"
      "<filterColumn colId=\"1\"><dynamicFilter type=\"today\"/></filterColumn></autoFilter>"
      "<tableColumns count=\"2\"><tableColumn id=\"1\" name=\"Region_x0020_\" "
      "totalsRowLabel=\"Total\"/>"
      "<tableColumn id=\"2\" name=\"Sales\" "
      "totalsRowFunction=\"custom\"><totalsRowFormula>SUBTOTAL(109,[Sales])</totalsRowFormula></"
      "tableColumn>"
      "</tableColumns><tableStyleInfo name=\"TableStyleMedium2\" showRowStripes=\"1\"/></table>");
  // Repeats id 7 of the first table and gives no name, no display name and no header row, to reach
  // the fallbacks.
  b.extra.emplace_back(
      "xl/tables/table2.xml",
      "<table id=\"7\" ref=\"C1:D2\" headerRowCount=\"0\"><tableColumns><tableColumn name=\"c\" "
      "totalsRowFunction=\"sum\" totalsRowLabel=\"L\"/></tableColumns></table>");
  auto r = b.read();
  const auto& t1 = r.workbook.sheets[0]->tables.at(0);
  const auto& t2 = r.workbook.sheets[1]->tables.at(0);
  // Both parts claim id 7. Table ids must be unique in a workbook, so they are numbered afresh
  // across the sheets: 1, then 2.
  EXPECT_EQ(t1.id, 1u);
  EXPECT_EQ(t2.id, 2u);
  // The part has name T and displayName Sales; the display name wins.
  EXPECT_EQ(t1.name, "Sales");
  EXPECT_TRUE(t1.header_row);
  EXPECT_TRUE(t1.totals_row);
  EXPECT_TRUE(t1.filter_button);
  // The date filter of column 1 is dropped with the warning checked at the end, and column 0
  // yields a single criterion, its value list, although a top10 stands beside it.
  ASSERT_EQ(t1.filter.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<FilterCriterion::Values>(t1.filter[0].second.kind));
  // _x0020_ is the file's escape for a space, so the name ends in a real one.
  EXPECT_EQ(t1.columns[0].name, "Region ");
  EXPECT_EQ(t1.columns[0].totals_label, "Total");
  EXPECT_EQ(t1.columns[1].totals, TotalsFn::Custom);
  // For a custom total the label field carries the formula text. A column with a built-in function
  // keeps its written label, as L on the second table shows.
  EXPECT_EQ(t1.columns[1].totals_label, "SUBTOTAL(109,[Sales])");
  EXPECT_EQ(t1.style, "TableStyleMedium2");
  EXPECT_TRUE(t1.banded_rows);
  EXPECT_EQ(t2.name, "Table");
  EXPECT_FALSE(t2.header_row);
  EXPECT_EQ(t2.columns[0].totals, TotalsFn::Sum);
  EXPECT_EQ(t2.columns[0].totals_label, "L");
  EXPECT_TRUE(has_warning(r.warnings, "date filters in AutoFilters are not supported"));
}

// A table part whose column names disagree with the header cells takes the cells' texts, as
// Excel's repair does; a blank or number header keeps the part's name, and headers that would
// give two columns one name leave every name as read.
TEST(SheetFeatures, TableColumnsTakeTheirHeaderCellsTexts) {
  // The inner text starts inside the open c tag, so it must bring the closing bracket itself, as
  // the text helper and the number cells do.
  auto cell = [](const char* at, const char* inner) {
    return std::string("<c r=\"") + at + "\"" + inner + "</c>";
  };
  auto text = [&](const char* at, const char* t) {
    return cell(at, (std::string(" t=\"inlineStr\"><is><t>") + t + "</t></is>").c_str());
  };
  // The table part always says Column1, Column2 and Column3, so one of those names in an expected
  // list means the part's own name was kept. In the last row a and A clash when case is ignored,
  // and even the harmless x in C1 is then not taken.
  struct Case {
    std::string header_row;
    std::vector<std::string> names;
  } cases[] = {
      {text("A1", "Item") + text("B1", "Qty") + text("C1", "Price"), {"Item", "Qty", "Price"}},
      // C1 blank: its name stays the part's.
      {text("A1", "Item") + text("B1", "Qty"), {"Item", "Qty", "Column3"}},
      {text("A1", "Item") + cell("B1", "><v>2019</v>") + text("C1", ""), {"Item", "Column2", "Column3"}},
      // Already in step: nothing to take.
      {text("A1", "Column1") + text("B1", "Column2") + text("C1", "Column3"),
       {"Column1", "Column2", "Column3"}},
      // "a" and "A" would be one name twice.
      {text("A1", "a") + text("B1", "A") + text("C1", "x"), {"Column1", "Column2", "Column3"}},
  };
  for (const Case& c : cases) {
    auto b = one_sheet("<row r=\"1\">" + c.header_row + "</row><row r=\"2\">" +
                           cell("A2", "><v>1</v>") + "</row>",
                       "<tableParts count=\"1\"><tablePart r:id=\"rId1\"/></tableParts>");
    b.extra.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                         test_package::rels({{"table", "../tables/table1.xml"}}));
    // The range A1:C2 makes row 1 the header. The sum on the second column is there only so the
    // end of the loop can show that renaming leaves the other fields alone.
    b.extra.emplace_back(
        "xl/tables/table1.xml",
        "<table id=\"1\" name=\"T\" displayName=\"T\" ref=\"A1:C2\"><tableColumns count=\"3\">"
        "<tableColumn id=\"1\" name=\"Column1\"/><tableColumn id=\"2\" name=\"Column2\" "
        "totalsRowFunction=\"sum\"/><tableColumn id=\"3\" name=\"Column3\"/></tableColumns></table>");
    auto r = b.read();
    const Table& t = r.workbook.sheets[0]->tables.at(0);
    std::vector<std::string> names;
    for (const TableColumn& col : t.columns) names.push_back(col.name);
    EXPECT_EQ(names, c.names) << c.header_row;
    // Only the name is taken: the column keeps the rest of what it read.
    EXPECT_EQ(t.columns.at(1).totals, TotalsFn::Sum) << c.header_row;
  }
}

// Nine filterColumn elements give seven criteria. The colour filter with dxfId 5 finds no format
// and goes, as does the last element, which has no colId and an empty filters list.
TEST(SheetFeatures, AutoFilterKinds) {
  auto r =
      styled(
          "<autoFilter ref=\"A1:F9\"><filterColumn colId=\"0\"><customFilters "
          "and=\"1\"><customFilter operator=\"greaterThan\" val=\"5\"/>"
          "<customFilter operator=\"odd\"/></customFilters></filterColumn>"
          "<filterColumn colId=\"1\"><top10 top=\"0\" percent=\"1\" "
          "val=\"5000000000\"/></filterColumn>"
          "<filterColumn colId=\"2\"><top10 val=\"-3\"/></filterColumn>"
          "<filterColumn colId=\"3\"><colorFilter dxfId=\"0\"/></filterColumn>"
          "<filterColumn colId=\"4\"><colorFilter dxfId=\"0\" cellColor=\"0\"/></filterColumn>"
          "<filterColumn colId=\"5\"><colorFilter dxfId=\"5\"/></filterColumn>"
          "<filterColumn colId=\"5\"><iconFilter iconSet=\"3Arrows\" iconId=\"2\"/></filterColumn>"
          "<filterColumn colId=\"5\"><dynamicFilter "
          "type=\"belowAverage\"/></filterColumn><filterColumn><filters/></filterColumn></"
          "autoFilter>")
          .read();
  const auto& af = *first(r).autofilter;
  ASSERT_EQ(af.criteria.size(), 7u);
  const auto& custom = std::get<FilterCriterion::Custom>(af.criteria[0].second.kind);
  EXPECT_EQ(custom.a, (FilterCondition{">", "5"}));
  // The operator odd is unknown and reads as equals, and the missing val becomes empty text; the
  // condition is kept, so the pair joined by and stays a pair.
  EXPECT_EQ(custom.b, (FilterCondition{"=", ""}));
  EXPECT_TRUE(custom.and_);
  const auto& top = std::get<FilterCriterion::Top10>(af.criteria[1].second.kind);
  EXPECT_TRUE(top.bottom);
  // The file asks for 5000000000, more than 32 bits hold. The count is capped at 1000000000 and
  // not wrapped, which would give 705032704. At the other end, -3 becomes 0.
  EXPECT_EQ(top.count, 1000000000u);
  EXPECT_EQ(std::get<FilterCriterion::Top10>(af.criteria[2].second.kind).count, 0u);
  // Without a cellColor attribute a colour filter means the fill; cellColor 0 in the next column
  // picks the font colour of the same dxf.
  EXPECT_EQ(std::get<FilterCriterion::FillColor>(af.criteria[3].second.kind).color,
            cellwright_model::style::Color::rgb(0xFFC7CE));
  EXPECT_EQ(std::get<FilterCriterion::FontColor>(af.criteria[4].second.kind).color,
            cellwright_model::style::Color::rgb(0x9C0006));
  // Column 5 appears again after its failed colour filter, and both its icon and its below-average
  // criteria are kept as separate entries.
  EXPECT_EQ(std::get<FilterCriterion::Icon>(af.criteria[5].second.kind).id, 2u);
  EXPECT_FALSE(std::get<FilterCriterion::AboveAverage>(af.criteria[6].second.kind).above);
}

TEST(SheetFeatures, ValidationsAndSparklines) {
  auto r =
      one_sheet(
          "",
          "<dataValidations><dataValidation type=\"list\" sqref=\"A1:A5 B1\" showDropDown=\"1\" "
          "allowBlank=\"1\" errorStyle=\"warning\" prompt=\"p\">"
          "<formula1>\"Yes,No\"</formula1></dataValidation><dataValidation type=\"list\" "
          "sqref=\"C1\"><formula1>Sheet2!$A$1:$A$5</formula1></dataValidation>"
          "<dataValidation type=\"whole\" operator=\"greaterThan\" "
          "sqref=\"D1\"><formula1>1</formula1><formula2> </formula2></dataValidation>"
          "<dataValidation sqref=\"nope\"/></dataValidations>"
          "<extLst><ext><x14:dataValidations><x14:dataValidation "
          "type=\"decimal\"><x14:formula1><xm:f>Other!A1</xm:f></x14:formula1><xm:sqref>E1:E2</"
          "xm:sqref></x14:dataValidation></x14:dataValidations></ext>"
          "<ext><x14:sparklineGroups><x14:sparklineGroup type=\"stacked\" "
          "markers=\"1\"><x14:colorSeries rgb=\"FF376092\"/><x14:sparklines>"
          "<x14:sparkline><xm:f>Sheet1!A1:A5</xm:f><xm:sqref>F1</xm:sqref></"
          "x14:sparkline><x14:sparkline><xm:f>x</xm:f><xm:sqref>F1:F2</xm:sqref></x14:sparkline>"
          "</x14:sparklines></x14:sparklineGroup></x14:sparklineGroups></ext></extLst>")
          .read();
  const auto& v = first(r).validations;
  // Three of the four main-list entries survive, since the sqref nope is no range, and the
  // extension's entry follows them at index 3.
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].f1, "\"Yes,No\"");
  // The file's showDropDown is the reverse of its name: 1 hides the arrow, so the flag is false
  // here. The second entry leaves it out and gets the arrow.
  EXPECT_FALSE(v[0].in_cell_dropdown);
  EXPECT_TRUE(v[0].allow_blank);
  EXPECT_EQ(v[0].error_style, ErrorStyle::Warning);
  EXPECT_EQ(v[0].input_message, "p");
  // A prompt text alone does not switch the message on: the showInputMessage attribute is absent
  // and its default is off.
  EXPECT_FALSE(v[0].show_input);
  // A list taken from cells gains a leading equals sign, while the quoted literal Yes,No and the
  // decimal's Other!A1 are left without one.
  EXPECT_EQ(v[1].f1, "=Sheet2!$A$1:$A$5");
  EXPECT_TRUE(v[1].in_cell_dropdown);
  EXPECT_EQ(v[2].op, CfOperator::Greater);
  // formula2 is there but holds only a space, which counts as no formula.
  EXPECT_FALSE(v[2].f2.has_value());
  EXPECT_EQ(v[3].kind, ValidationKind::Decimal);
  EXPECT_EQ(v[3].f1, "Other!A1");
  EXPECT_EQ(v[3].ranges, std::vector<RangeRef>{*RangeRef::parse("E1:E2")});
  const auto& sp = first(r).sparklines;
  // The second sparkline names F1:F2 as its place; a sparkline needs a single cell, so it is left
  // out.
  ASSERT_EQ(sp.size(), 1u);
  // Rows and columns count from zero, row first: F1 is row 0, column 5.
  EXPECT_EQ(sp[0].cell, CellRef(0, 5));
  EXPECT_EQ(sp[0].source, "Sheet1!A1:A5");
  // The file calls this kind stacked.
  EXPECT_EQ(sp[0].kind, SparklineKind::WinLoss);
  EXPECT_TRUE(sp[0].markers);
}

TEST(SheetFeatures, Protection) {
  using cellwright_model::password::Iterated;
  using cellwright_model::password::Legacy;
  auto legacy =
      one_sheet("",
                "<sheetProtection sheet=\"1\" password=\"CC1A\" formatCells=\"0\" "
                "selectLockedCells=\"1\"/>"
                "<protectedRanges><protectedRange name=\"R\" sqref=\"A1:B2\" "
                "algorithmName=\"SHA-512\" hashValue=\"h\" saltValue=\"s\" spinCount=\"100000\"/>"
                "<protectedRange sqref=\"bad\"/></protectedRanges>")
          .read();
  const auto& p = *first(legacy).protection;
  // The old 16-bit hash is written in hex: CC1A is 52224 + 26 = 52250.
  EXPECT_EQ(p.password, (cellwright_model::password::PasswordHash{Legacy{52250}}));
  // The file's flags say what is locked and the model's what is allowed, so each is turned round:
  // formatCells 0 is allowed, selectLockedCells 1 is not. Absent flags take the file's defaults,
  // which lock formatting rows but not selecting unlocked cells.
  EXPECT_TRUE(p.format_cells);
  EXPECT_FALSE(p.format_rows);
  EXPECT_FALSE(p.select_locked);
  EXPECT_TRUE(p.select_unlocked);
  // The second range, with the sqref bad, is dropped.
  ASSERT_EQ(first(legacy).edit_ranges.size(), 1u);
  EXPECT_EQ(first(legacy).edit_ranges[0].password,
            (cellwright_model::password::PasswordHash{Iterated{"SHA-512", "h", "s", 100000}}));
  // XYZ is not hex. The sheet must stay protected, so the password becomes an empty Iterated
  // instead of vanishing.
  auto xyz = one_sheet("", "<sheetProtection sheet=\"1\" password=\"XYZ\"/>").read();
  EXPECT_EQ(first(xyz).protection->password,
            (cellwright_model::password::PasswordHash{Iterated{}}));
  // With sheet set to 0 there is no protection, whatever the password attribute says.
  auto off = one_sheet("", "<sheetProtection sheet=\"0\" password=\"CC1A\"/>").read();
  EXPECT_FALSE(first(off).protection.has_value());
  // A prefix is joined by raising the first letter of the name, which makes workbookPassword; an
  // empty prefix leaves the name as it is.
  EXPECT_EQ(cellwright_xlsx::sheet_read::password_attr("workbook", "password"), "workbookPassword");
  EXPECT_EQ(cellwright_xlsx::sheet_read::password_attr("", "hashValue"), "hashValue");
}

TEST(SheetFeatures, Comments) {
  auto b = one_sheet("");
  b.wb_rels.emplace_back("person", "persons/person.xml");
  b.extra.emplace_back(
      "xl/persons/person.xml",
      "<personList><person displayName=\"Zoe\" id=\"{P1}\"/><person id=\"{P2}\"/></personList>");
  b.extra.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                       test_package::rels({{"comments", "../comments1.xml"},
                                           {"threadedComment", "../threaded1.xml"},
                                           {"vmlDrawing", "../drawings/v.vml"}}));
  // The cases by cell: A1 opens with its own author's name, A2 with another author's, A3 has
  // author 7 of two, B1 also has a thread, and the last entry names a range instead of a cell.
  b.extra.emplace_back(
      "xl/comments1.xml",
      "<comments><authors><author>Ann</author><author>Bob</author></authors><commentList>"
      "<comment ref=\"A1\" "
      "authorId=\"0\"><text><r><t>Ann:</t></r><r><t>Hello</t></r></text></comment>"
      "<comment ref=\"A2\" authorId=\"0\"><text><t>Bob: Hi</t></text></comment>"
      "<comment ref=\"A3\" authorId=\"7\"><text><t>anon</t></text></comment>"
      "<comment ref=\"B1\" authorId=\"0\"><text><t>replaced</t></text></comment>"
      "<comment ref=\"A1:A2\"><text><t>x</t></text></comment></commentList></comments>");
  // One thread on B1 with three replies: R1 names a person not in the list, R2 has a date but no
  // person, and R3 has neither. R4 points to a parent that does not exist.
  b.extra.emplace_back(
      "xl/threaded1.xml",
      "<ThreadedComments><threadedComment ref=\"B1\" id=\"{T1}\" personId=\"{P1}\" "
      "dT=\"2024-01-01T00:00:00\" done=\"1\"><text>Thread</text></threadedComment>"
      "<threadedComment ref=\"B1\" id=\"{R1}\" parentId=\"{T1}\" "
      "personId=\"{P9}\"><text>r1</text></threadedComment>"
      "<threadedComment ref=\"B1\" id=\"{R2}\" parentId=\"{T1}\" "
      "dT=\"2024-01-03\"><text>r2</text></threadedComment>"
      "<threadedComment ref=\"B1\" id=\"{R3}\" parentId=\"{T1}\"><text>r3</text></threadedComment>"
      "<threadedComment ref=\"C1\" id=\"{R4}\" "
      "parentId=\"{NONE}\"><text>lost</text></threadedComment></ThreadedComments>");
  // The note shapes say which comments are shown. The unclosed br makes this invalid XML, as VML
  // parts can be, and the visible flag must still be found.
  b.extra.emplace_back("xl/drawings/v.vml",
                       "<xml><v:shapetype/><v:shape><x:ClientData "
                       "ObjectType=\"Note\"><x:Visible/><x:Row>1</x:Row><x:Column>0</x:Column></"
                       "x:ClientData></v:shape>"
                       "<o:group><v:shape><x:ClientData "
                       "ObjectType=\"Note\"><x:Visible/><x:Row>0</x:Row><x:Column>1</x:Column></"
                       "x:ClientData></v:shape></o:group><br></xml>");
  auto r = b.read();
  const auto& c = first(r).comments;
  // A1, A2, A3 and B1 remain; the entry on a range and the reply without a parent on C1 add
  // nothing.
  ASSERT_EQ(c.size(), 4u);
  // The leading Ann: is cut because Ann is this comment's author. In A2 the author is Ann but the
  // text opens with Bob:, so it is kept whole.
  EXPECT_EQ(c.at(CellRef(0, 0)).text, "Hello");
  EXPECT_EQ(c.at(CellRef(1, 0)).text, "Bob: Hi");
  // The shape's Row 1 and Column 0 count from zero, so they mean A2.
  EXPECT_TRUE(c.at(CellRef(1, 0)).visible);
  EXPECT_EQ(c.at(CellRef(2, 0)).author, "");
  const Comment& t = c.at(CellRef(0, 1));
  EXPECT_TRUE(t.threaded);
  EXPECT_TRUE(t.resolved);
  // The grouped shape marks B1 as visible, yet the threaded comment that replaced the note there
  // is not.
  EXPECT_FALSE(t.visible);
  EXPECT_EQ(t.author, "Zoe");
  EXPECT_EQ(t.text, "Thread");
  ASSERT_EQ(t.replies.size(), 3u);
  EXPECT_EQ(t.replies[0], std::make_pair(std::string(), std::string("r1")));
  // Entry 0 is the thread's own date and entry k + 1 that of reply k. R1 has none and holds its
  // place with an empty string; R3 has none either, but empty entries at the end are trimmed, so
  // three entries stand for four messages.
  EXPECT_EQ(t.dates, (std::vector<std::string>{"2024-01-01T00:00:00", "", "2024-01-03"}));
}

}  // namespace features_test
