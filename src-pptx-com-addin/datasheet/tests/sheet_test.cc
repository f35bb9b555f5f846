/*
 * Checks editing from single grid operations up to whole sheet edits, then the document update and
 * the splitting of pasted text. Sheet tests run several edits on one sheet, so each expectation
 * builds on the state left by the edits before it. They compare the returned chart data, where
 * "(nothing)" means there is nothing to write back, and look at the grid or selection where that
 * result cannot show the effect.
 */
#include "plv_pptx_datasheet/sheet.h"

#include <gtest/gtest.h>

#include "plv_json/json.h"
#include "plv_pptx_datasheet/tsv.h"

namespace plv_pptx_datasheet::sheet {
namespace {

using grid::Cell;
using grid::Grid;
using number::Culture;
using plv_json::must_parse;

// Without "isDataTransposed" the grid shows this data turned: (_,S1,S2)(A,1,3)(B,2,4). Edit
// positions below refer to that grid, while expected results are in the data's own orientation.
constexpr const char* kBars =
    R"({"chartType":"clusteredBar","seriesData":[["","A","B"],["S1",1,2],["S2",3,4]]})";

std::string data_of(const std::optional<plv_json::Value>& v) {
  return v ? plv_json::dump(*v) : std::string("(nothing)");
}

TEST(GridEdits, PutGrowsProtectsAndReportsChange) {
  Grid g = Grid::from_document(must_parse(R"({"seriesData":[["","A"],["S",1]]})"));
  // Row 5 and column 7 count from zero, so the grid grows to 6 by 8, with the gap filled by empty
  // cells.
  EXPECT_TRUE(g.put(5, 7, Cell::of_number(9)));
  ASSERT_EQ(g.rows.size(), 6u);
  for (const auto& r : g.rows) EXPECT_EQ(r.size(), 8u);
  EXPECT_TRUE(g.rows[3][3].is_empty());
  EXPECT_FALSE(g.put(0, 0, Cell::of_text("corner")));
  EXPECT_FALSE(g.put(5, 7, Cell::of_number(9.0)));  // 1 over 1.0 is no change
  // A request's far-away row or column does not grow the grid past a chart's size.
  EXPECT_FALSE(g.put(4000000000u, 1, Cell::of_number(1)));
  // Both indices lie below kMaxSide and the cell is still refused, so staying under it on each
  // side is not enough.
  EXPECT_FALSE(g.put(grid::kMaxSide - 1, grid::kMaxSide - 1, Cell::of_number(1)));
  EXPECT_EQ(g.rows.size(), 6u);

  Grid points = Grid::from_document(
      must_parse(R"({"chartType":"bubble","seriesData":[["","X","Y","Size","Group"]]})"));
  // In a point layout the whole first row is fixed, not just the corner.
  EXPECT_FALSE(points.put(0, 2, Cell::of_text("Z")));
  EXPECT_TRUE(points.put(1, 4, Cell::of_text("g")));
  EXPECT_FALSE(points.editable(0, 3));
  EXPECT_TRUE(points.editable(1, 0));
}

TEST(GridEdits, InsertionsKeepTheHeadersFirst) {
  Grid g = Grid::from_document(must_parse(kBars));  // 3 rows × 3 columns
  // Index 0 would push the headers down, so the new row lands at 1.
  g.insert_row(0);
  EXPECT_TRUE(g.rows[1][0].is_empty());
  EXPECT_EQ(g.rows[0][1].text, "S1");
  g.insert_col(100);
  EXPECT_EQ(g.cols(), 4u);
  EXPECT_TRUE(g.rows[0][3].is_empty());
  g.insert_col(0);
  // "A" sits in row 2 because of the row inserted above; the new column went to 1, behind the
  // labels.
  EXPECT_EQ(g.rows[2][0].text, "A");
  EXPECT_TRUE(g.rows[2][1].is_empty());
}

TEST(GridEdits, ReadInputKeepsHeadersAsText) {
  const Grid g = Grid::from_document(must_parse(kBars));
  EXPECT_EQ(g.read_input(0, 1, "2024", Culture::DecimalPoint), Cell::of_text("2024"));
  EXPECT_EQ(g.read_input(1, 1, "1,5", Culture::DecimalComma), Cell::of_number(1.5));
  EXPECT_EQ(g.read_input(1, 1, "n/a", Culture::DecimalComma), Cell::of_text("n/a"));
  EXPECT_TRUE(g.read_input(1, 1, " \t", Culture::DecimalPoint).is_empty());
  const Grid points = Grid::from_document(must_parse(R"({"chartType":"scatter"})"));
  // Column 4 of a point layout is read as text even below the first row, and even where the grid
  // does not reach yet.
  EXPECT_EQ(points.read_input(3, 4, "7", Culture::DecimalPoint), Cell::of_text("7"));
}

TEST(SheetApply, TypingWritesOnceAndHeadersStayText) {
  Sheet s = Sheet::make(must_parse(kBars), Culture::DecimalPoint);
  EXPECT_EQ(s.cursor, (Pos{1, 1}));
  // Grid cell (1,1) is category A of series S1, hence the 12 after "S1".
  EXPECT_EQ(data_of(s.apply(edit::Input{"12", 1, 1})), R"([["","A","B"],["S1",12,2],["S2",3,4]])");
  EXPECT_EQ(data_of(s.apply(edit::Input{"12", 1, 1})), "(nothing)");
  EXPECT_EQ(data_of(s.apply(edit::Input{"X", 0, 0})), "(nothing)");
  // Grid cell (0,1) is the header of S1, so the 7 comes back as a string.
  EXPECT_EQ(data_of(s.apply(edit::Input{"7", 0, 1})), R"([["","A","B"],["7",12,2],["S2",3,4]])");
}

TEST(SheetApply, ClearEmptiesTheSelectionInsideTheGrid) {
  Sheet s = Sheet::make(must_parse(kBars), Culture::DecimalPoint);
  s.cursor = s.anchor = {1, 1};
  EXPECT_EQ(data_of(s.apply(edit::Clear{})), R"([["","A","B"],["S1",null,2],["S2",3,4]])");
  EXPECT_EQ(data_of(s.apply(edit::Clear{})), "(nothing)");
  s.cursor = {2, 2};
  s.anchor = {9, 9};
  EXPECT_EQ(data_of(s.apply(edit::Clear{})), R"([["","A","B"],["S1",null,2],["S2",3,null]])");
  // The selection starts below the last row, so no cell is touched and the grid does not grow.
  s.cursor = s.anchor = {7, 1};
  EXPECT_EQ(data_of(s.apply(edit::Clear{})), "(nothing)");
}

TEST(SheetApply, PasteGrowsTheGridAndSelectsTheBlock) {
  Sheet s = Sheet::make(must_parse(kBars), Culture::DecimalPoint);
  s.cursor = s.anchor = {5, 5};
  const auto out = s.apply(edit::Paste{"1\t2\t3\t4\n5\t6\t7\t8\n9\t10\t11\t12\n"});
  ASSERT_TRUE(out);
  // Three rows from row 5 end at 7 and four columns from column 5 end at 8; the final line feed
  // adds no fourth row.
  EXPECT_EQ(s.grid.rows.size(), 8u);
  EXPECT_EQ(s.grid.cols(), 9u);
  EXPECT_EQ(s.cursor, (Pos{5, 5}));
  EXPECT_EQ(s.anchor, (Pos{7, 8}));
  EXPECT_EQ(s.grid.rows[7][8], Cell::of_number(12));

  // The pasted column votes for a decimal comma although the sheet reads points.
  Sheet c = Sheet::make(must_parse(kBars), Culture::DecimalPoint);
  EXPECT_EQ(data_of(c.apply(edit::Paste{"1,5\n2,25"})),
            R"([["","A","B"],["S1",1.5,2.25],["S2",3,4]])");
  // Pasting what is there changes nothing, but still selects the block.
  c.cursor = c.anchor = {1, 2};
  // Quotes are removed before numbers are read, so "4" in quotes equals the number already there.
  EXPECT_EQ(data_of(c.apply(edit::Paste{"3\n\"4\"\n"})), "(nothing)");
  EXPECT_EQ(c.anchor, (Pos{2, 2}));
}

TEST(SheetApply, RowAndColumnEditsAndWhatTheChartDoesNotHold) {
  Sheet s = Sheet::make(must_parse(kBars), Culture::DecimalPoint);
  EXPECT_EQ(data_of(s.apply(edit::DeleteRow{0})), "(nothing)");
  // The rows are 0 to 2, so 3 is just past the end.
  EXPECT_EQ(data_of(s.apply(edit::DeleteRow{3})), "(nothing)");
  // An empty row between the categories changes the sheet but not "seriesData".
  EXPECT_EQ(data_of(s.apply(edit::InsertRow{2})), "(nothing)");
  EXPECT_EQ(s.grid.rows.size(), 4u);
  // A grid column is a series here, so S1 goes; the row deleted next is category A.
  EXPECT_EQ(data_of(s.apply(edit::DeleteCol{1})), R"([["","A","B"],["S2",3,4]])");
  EXPECT_EQ(data_of(s.apply(edit::DeleteRow{1})), R"([["","B"],["S2",4]])");
  // Placed outside on purpose: the grid becomes 3 by 3 with the next insertion, which pulls the
  // cursor back to (2,2).
  s.cursor = s.anchor = {9, 9};
  // An empty column is an empty series, which "seriesData" keeps.
  EXPECT_EQ(data_of(s.apply(edit::InsertCol{0})), R"([["","B"],["",null],["S2",4]])");
  EXPECT_EQ(s.cursor, (Pos{2, 2}));  // held inside the grid
}

TEST(SheetApply, ApplyToDocumentTouchesOnlySeriesData) {
  plv_json::Value doc = must_parse(R"({"chartType":"pie","isDataTransposed":false})");
  apply_to_document(doc, must_parse(R"([["","Value"]])"));
  EXPECT_EQ(plv_json::dump(doc),
            R"({"chartType":"pie","isDataTransposed":false,"seriesData":[["","Value"]]})");
}

TEST(Tsv, SplitsFieldsRowsAndQuotedRuns) {
  using Rows = std::vector<std::vector<std::string>>;
  // Empty text is still one row with one empty field, which paste relies on when it computes the
  // selection's end.
  EXPECT_EQ(tsv::parse_tsv(""), (Rows{{""}}));
  EXPECT_EQ(tsv::parse_tsv("a\t"), (Rows{{"a", ""}}));
  EXPECT_EQ(tsv::parse_tsv("a\r\nb\rc\n"), (Rows{{"a"}, {"b"}, {"c"}}));
  // Just one final line end is dropped; a second one leaves an empty row.
  EXPECT_EQ(tsv::parse_tsv("a\n\n"), (Rows{{"a"}, {""}}));
  EXPECT_EQ(tsv::parse_tsv("\"x\ty\nz\"\"q\"\tw"), (Rows{{"x\ty\nz\"q", "w"}}));
  // A quote opens a run only at the start of a field, and an unclosed run extends to the end of
  // the text.
  EXPECT_EQ(tsv::parse_tsv("ab\"c\t\"open"), (Rows{{"ab\"c", "open"}}));
  EXPECT_EQ(tsv::parse_tsv("\"a\"b"), (Rows{{"ab"}}));
}

}  // namespace
}  // namespace plv_pptx_datasheet::sheet
