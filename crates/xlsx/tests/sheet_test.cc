/*
 * Each test writes a small worksheet as literal XML, reads it back through the package reader and
 * checks the resulting sheet model. The helper package fills in the surrounding workbook, and a
 * test adds further parts, such as relationships or comments, to the book before calling read().
 * Expected values use zero-based positions with the row first, so C2 in the XML is CellRef(1, 2)
 * here. Much of the input is deliberately out of range or malformed, which pins down what the
 * reader clamps, drops or reports.
 */
#include <gtest/gtest.h>

#include "cellwright_xlsx/sheet_read.h"
#include "test_package.h"

namespace sheet_test {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;
using test_package::has_warning;
using test_package::one_sheet;

// The reference points into the workbook held by the result, so the result must be a named
// variable that outlives it. Index 0 is not checked, so a read that yields no sheet must not reach
// this.
const cellwright_model::sheet::Sheet& first(const cellwright_xlsx::read::ReadResult& r) {
  return *r.workbook.sheets[0];
}

// Later col elements add to earlier ones, and an inverted or zero-based span is ignored. Had min=0
// been accepted, column 0 would have an entry.
TEST(SheetLayout, Columns) {
  auto r =
      one_sheet("", "",
                "<cols><col min=\"1\" max=\"16384\" width=\"9.140625\" customWidth=\"1\"/>"
                "<col min=\"0\" max=\"3\" hidden=\"1\"/><col min=\"5\" max=\"4\" hidden=\"1\"/>"
                "<col min=\"2\" max=\"2\" width=\"20\"/><col min=\"3\" max=\"99999\" "
                "hidden=\"1\"/></cols>")
          .read();
  const auto& cols = first(r).cols;
  EXPECT_EQ(cols.count(0), 0u);
  // Width 20 becomes 140, which is 7 units per character.
  EXPECT_EQ(cols.at(1).size, 140.0f);
  // One entry comes from column 2. The rest come from 3 to 99999, cut to 16384, which gives
  // indexes 2 to 16383, or 16382 entries.
  EXPECT_EQ(cols.size(), 1u + (16384 - 2));
  EXPECT_TRUE(cols.at(16383).hidden);
  // The same full span with width 20 does store every column, so it is the width 9.140625, not the
  // span, that left column 0 without an entry above.
  auto wide = one_sheet("", "", "<cols><col min=\"1\" max=\"16384\" width=\"20\"/></cols>").read();
  EXPECT_EQ(first(wide).cols.size(), 16384u);
}

TEST(SheetLayout, FormatViewsAndPanes) {
  auto r = one_sheet("", "",
                     "<sheetPr><tabColor rgb=\"FF00FF00\"/></sheetPr><sheetViews><sheetView "
                     "showGridLines=\"0\" zoomScale=\"5\" "
                     "rightToLeft=\"1\" view=\"pageLayout\"><pane xSplit=\"2\" ySplit=\"1\" "
                     "topLeftCell=\"C2\" activePane=\"bottomRight\" state=\"frozen\"/>"
                     "<selection activeCell=\"A1\"/><selection pane=\"bottomRight\" "
                     "activeCell=\"D4\"/></sheetView></sheetViews>"
                     "<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"15\"/>")
               .read();
  const auto& s = first(r);
  EXPECT_EQ(s.tab_color, cellwright_model::style::Color::rgb(0x00FF00));
  EXPECT_FALSE(s.show_gridlines);
  EXPECT_TRUE(s.right_to_left);
  // Zoom is clamped at both ends: 5 rises to 10 here, and 1000 falls to 400 in the second sheet.
  EXPECT_EQ(s.zoom, 10);
  EXPECT_EQ(s.view, cellwright_model::sheet::SheetViewMode::PageLayout);
  // The frozen position takes its row from ySplit and its column from xSplit. It equals the top
  // left cell here only because topLeftCell is also C2.
  EXPECT_EQ(s.freeze, CellRef(1, 2));
  EXPECT_EQ(s.view_top_left, CellRef(1, 2));
  // The selection whose pane matches activePane wins, so D4 is used and A1 is not.
  EXPECT_EQ(s.view_active, CellRef(3, 3));
  EXPECT_EQ(s.default_col_width, 80.0f);
  // Row heights are given in points and stored at 96 per 72 points, so 15 becomes 20.
  EXPECT_EQ(s.default_row_height, 20.0f);
  auto split =
      one_sheet("", "",
                "<sheetViews><sheetView zoomScale=\"1000\"><pane xSplit=\"2\" state=\"split\"/>"
                "<selection pane=\"x\" activeCell=\"B2\"/><selection pane=\"y\" "
                "activeCell=\"C3\"/></sheetView></sheetViews>")
          .read();
  EXPECT_EQ(first(split).zoom, 400);
  EXPECT_FALSE(first(split).freeze.has_value());
  // With no activePane to match, the last selection listed supplies the active cell.
  EXPECT_EQ(first(split).view_active, CellRef(2, 2));
}

TEST(SheetLayout, MergesAndHyperlinks) {
  auto b = one_sheet(
      "",
      "<mergeCells><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"C3\"/><mergeCell "
      "ref=\"junk\"/></mergeCells>"
      "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\" location=\"x\" tooltip=\"\" "
      "display=\"Our &amp; site\"/>"
      "<hyperlink ref=\"B1:B2\" location=\"##Sheet2!A1\"/><hyperlink ref=\"C1\"/></hyperlinks>");
  // The relationship part supplies the address that r:id refers to, and the External mode is what
  // makes the link external.
  b.extra.emplace_back(
      "xl/worksheets/_rels/sheet1.xml.rels",
      test_package::rels({{"hyperlink", "https://example.com/a"}}, " TargetMode=\"External\""));
  auto r = b.read();
  const auto& s = first(r);
  // A single-cell reference and an unparsable one are both dropped, leaving one merge.
  EXPECT_EQ(s.merges, (std::vector<RangeRef>{*RangeRef::parse("A1:B2")}));
  // A1 gives one link and B1:B2 gives one per cell. C1 has neither an id nor a location, so it
  // gives none.
  ASSERT_EQ(s.hyperlinks.size(), 3u);
  const auto& a1 = s.hyperlinks.at(CellRef(0, 0));
  // The location is joined to the relationship target after a "#".
  EXPECT_EQ(a1.target, "https://example.com/a#x");
  EXPECT_TRUE(a1.external);
  // An attribute that is present but empty stays an empty string, while an absent one is nullopt,
  // as the display of B2 shows.
  EXPECT_EQ(a1.tooltip, std::string());
  EXPECT_EQ(a1.display, "Our & site");
  // All leading "#" signs are removed from an internal location.
  EXPECT_EQ(s.hyperlinks.at(CellRef(1, 1)).target, "Sheet2!A1");
  EXPECT_FALSE(s.hyperlinks.at(CellRef(1, 1)).external);
  EXPECT_EQ(s.hyperlinks.at(CellRef(1, 1)).display, std::nullopt);
}

TEST(SheetLayout, WholeGridHyperlinkIsCapped) {
  auto r = one_sheet("",
                     "<hyperlinks><hyperlink ref=\"A1:XFD1048576\" location=\"Sheet1!A1\"/>"
                     "<hyperlink ref=\"A5\" location=\"later\"/></hyperlinks>")
               .read();
  const auto& h = first(r).hyperlinks;
  EXPECT_EQ(h.size(), 10000u);
  // Cells are filled along the row first, so the cap is reached inside row 0, at column index
  // 9999.
  EXPECT_EQ(h.rbegin()->first, CellRef(0, 9999));
  EXPECT_EQ(cellwright_core::addr::col_to_letters(9999), "NTP");
  // The limit covers the whole sheet, not one element, so the later link on A5 finds no room.
  EXPECT_EQ(h.count(CellRef(4, 0)), 0u);
  EXPECT_TRUE(has_warning(r.warnings,
                          "sheet \"Sheet1\": hyperlinks past the first 10000 cells were dropped"));
}

TEST(SheetLayout, PageSetup) {
  std::string long_text(300, 'h');
  auto r = one_sheet("",
                     "<printOptions gridLines=\"1\" horizontalCentered=\"true\"/>"
                     "<pageMargins left=\"-1\" right=\"99\" top=\"1\" header=\"0.5\"/>"
                     "<pageSetup orientation=\"landscape\" paperSize=\"9\" scale=\"5\" "
                     "fitToWidth=\"1\" fitToHeight=\"0\"/>"
                     "<headerFooter differentFirst=\"1\" alignWithMargins=\"0\"><oddHeader>" +
                         long_text +
                         "</oddHeader></headerFooter>"
                         "<rowBreaks><brk id=\"5\"/><brk id=\"0\"/><brk "
                         "id=\"1048576\"/></rowBreaks><colBreaks><brk id=\"3\"/></colBreaks>",
                     "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>")
               .read();
  const auto& p = first(r).print;
  EXPECT_EQ(p.orientation, cellwright_model::features::Orientation::Landscape);
  EXPECT_EQ(p.paper, "A4");
  EXPECT_EQ(p.scale, 10);
  EXPECT_EQ(p.fit_to, std::make_pair(std::uint16_t{1}, std::uint16_t{0}));
  // Margins are limited to the range 0 to 50, and one that is not given, like bottom, keeps its
  // default of 0.75.
  EXPECT_EQ(p.margins.left, 0.0f);
  EXPECT_EQ(p.margins.right, 50.0f);
  EXPECT_EQ(p.margins.top, 1.0f);
  EXPECT_EQ(p.margins.bottom, 0.75f);
  EXPECT_EQ(p.margins.header, 0.5f);
  EXPECT_TRUE(p.gridlines);
  EXPECT_TRUE(p.center_h);
  // Header text is cut from 300 to 255 characters.
  EXPECT_EQ(p.header.size(), 255u);
  EXPECT_TRUE(p.different_first);
  EXPECT_FALSE(p.hf_align_with_margins);
  EXPECT_TRUE(p.hf_scale_with_doc);
  // Break 0 and break 1048576, the row count of the grid, are discarded.
  EXPECT_EQ(p.row_breaks, std::vector<std::uint32_t>{5});
  EXPECT_EQ(p.col_breaks, std::vector<std::uint32_t>{3});
  auto other = one_sheet("", "<pageSetup paperSize=\"2\"/>").read();
  EXPECT_EQ(first(other).print.paper, "Letter");
  EXPECT_FALSE(first(other).print.fit_to.has_value());
}

TEST(SheetLayout, DamagedPartKeepsCompleteRows) {
  std::string rows;
  for (int i = 1; i <= 9; ++i)
    rows += "<row r=\"" + std::to_string(i) + "\"><c><v>" + std::to_string(i) + "</v></c></row>";
  // Cut inside the tenth row's tag: the parse fails and the nine rows stay.
  std::string cut = test_package::sheet_xml("<sheetData>" + rows + "<row r=\"10\"><c><v");
  // The helper closes its elements after the row text, so everything behind the last "<v" is
  // removed to leave the input ending in an unfinished tag.
  cut = cut.substr(0, cut.rfind("<v") + 2);
  test_package::Book b;
  b.sheets.emplace_back("Data", cut);
  b.extra.emplace_back("xl/worksheets/_rels/sheet1.xml.rels",
                       test_package::rels({{"comments", "../comments1.xml"}}));
  b.extra.emplace_back(
      "xl/comments1.xml",
      "<comments><authors><author>Ann</author></authors><commentList>"
      "<comment ref=\"A1\" "
      "authorId=\"0\"><text><t>Ann:\nHello</t></text></comment></commentList></comments>");
  auto r = b.read();
  const auto& s = first(r);
  EXPECT_EQ(s.cells.len(), 9u);
  ASSERT_EQ(r.warnings.size(), 1u);
  // rfind with position 0 is a prefix test. The parser's own wording sits between this prefix and
  // the suffix checked below, so it is not compared.
  EXPECT_EQ(r.warnings[0].rfind("sheet \"Data\" is damaged (the file contains invalid XML: ", 0),
            0u)
      << r.warnings[0];
  EXPECT_NE(r.warnings[0].find("); kept 9 rows"), std::string::npos);
  // Comments are still attached to a damaged sheet, and the leading author name with its line
  // break is taken off the text.
  EXPECT_EQ(s.comments.at(CellRef(0, 0)).text, "Hello");
  // Cut between tags: the open elements close and nothing is reported.
  test_package::Book clean;
  clean.sheets.emplace_back("Data", test_package::sheet_xml("<sheetData>" + rows).substr(0, 0) +
                                        "<worksheet><sheetData>" + rows);
  auto rc = clean.read();
  EXPECT_EQ(first(rc).cells.len(), 9u);
  EXPECT_TRUE(rc.warnings.empty());
}

}  // namespace sheet_test
