// Chart parts: the data references with their caches, the reader of chart and extended chart
// parts, and the writers, each kind against a golden part that xmllint accepts and that reads
// back as the record it was written from; then whole packages through the drawing reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/features_json.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/chartex.h"
#include "cellwright_xlsx/read.h"
#include "cellwright_xlsx/write.h"
#include "cellwright_xlsx/xml.h"
#include "month_table.h"
#include "peer_tools.h"
#include "plv_base/number_text.h"
#include "write_check.h"

namespace chart_test {

namespace fs = std::filesystem;
using namespace cellwright_model;
using cellwright_core::value::Value;
using features::Chart;
using features::ChartKind;
using features::Series;
namespace chart = cellwright_xlsx::chart;
namespace chartex = cellwright_xlsx::chartex;

// Wraps the text's bytes in a span without copying them, so the text has to outlive the call. The
// function returns a value, which rules out ASSERT here: a text that does not parse is reported
// with its contents and an empty element is returned. The test then goes on with that empty
// element and stops at its own check of what the reader returned.
cellwright_xlsx::xml::El parse(const std::string& text) {
  auto r = cellwright_xlsx::xml::parse(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  EXPECT_TRUE(r) << text;
  return r ? std::move(*r) : cellwright_xlsx::xml::El();
}

// "My Data" holds a header row and eight months of sales and costs in A1:C9; a second sheet
// holds 1, text, empty, 4 in A1:A4 and a waterfall's steps in B1:B4.
workbook::Workbook book() {
  // The same call opens the two tests that build their workbook by hand,
  // CategoriesOfSeveralColumnsAreCachedLevelByLevel and
  // DateCategoriesAreCachedAsTheirCellsShowThem. Tests that start from book() get it from here, so
  // a new test with its own workbook has to make the call itself before it resolves references.
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  auto& sh = *wb.sheets[0];
  sh.name = "My Data";
  sh.set_value(0, 0, Value::text("Month"));
  sh.set_value(0, 1, Value::text("Sales"));
  sh.set_value(0, 2, Value::text("Cost"));
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug"};
  // Rows and columns count from 0, so r = 1 to 8 fills sheet rows 2 to 9 and months[r - 1] pairs
  // with them. Sales run 10.5, 20.5 up to 80.5 and costs 7, 14 up to 56. The half in the sales
  // keeps the two columns from sharing a value, so a cache taken from the wrong column shows up.
  // Many expected strings below hold these numbers.
  for (std::uint32_t r = 1; r <= 8; ++r) {
    sh.set_value(r, 0, Value::text(months[r - 1]));
    sh.set_value(r, 1, Value::number(10.0 * r + 0.5));
    sh.set_value(r, 2, Value::number(7.0 * r));
  }
  auto two = std::make_shared<sheet::Sheet>(std::string("Two"));
  // A3 is never set, which gives the caches of A1:A4 a true gap at index 2, while the text at
  // index 1 holds a character that XML must escape. A number cache of these cells therefore has
  // points 0 and 3 only, and a text cache points 0, 1 and 3. Filling A3 would change several
  // expected strings.
  two->set_value(0, 0, Value::number(1));
  two->set_value(1, 0, Value::text("x<y"));
  two->set_value(3, 0, Value::number(4));
  // The signs alternate, so a waterfall over B1:B4 falls at indexes 1 and 3 and rises at 0 and 2.
  // WriteChartex.WorkedExamples relies on exactly that to tell which points get a fill of their
  // own.
  const double steps[] = {5, -3, 4, -1};
  for (std::uint32_t r = 0; r < 4; ++r) two->set_value(r, 1, Value::number(steps[r]));
  // C1 is the cell that title and series name references to Two!$C$1 point at. It also makes the
  // sheet's used range three columns wide, A1:C4, so a whole-column reference such as Two!$A:$A is
  // cut to four rows by this range and not by column A alone.
  two->set_value(0, 2, Value::text("FY2024"));
  wb.sheets.push_back(two);
  return wb;
}

// ---------------------------------------------------------------------------------------
// Data references and caches

TEST(ChartData, ReferencesCacheTheCellsTheyCover) {
  // The last argument of num_data and str_data is the index of the sheet the chart stands on: 0 is
  // "My Data", 1 is "Two". It decides what a reference without a sheet name means. "A1:A4" asked
  // with index 1 yields 1, x<y and 4 from "Two"; asked with 0 it would yield the months column.
  const auto wb = book();
  struct Case {
    const char* what;
    std::string out;
    std::string expected;
  };
  // The point count is the number of cells or items covered, not of points written, and a skipped
  // entry keeps its index free. Two!$A:$A is cut to A1:A4, so the count is 4 with points at 0 and
  // 3 alone. {1,x,3} has count 3 and points at 0 and 2, because x is no number. {} counts as one
  // empty item, which text data writes and number data leaves out.
  const std::vector<Case> cases = {
      {"a sheet name with a blank", chart::num_data("val", "'My Data'!$B$2:$B$3", wb, 1),
       "<c:val><c:numRef><c:f>'My Data'!$B$2:$B$3</c:f><c:numCache><c:formatCode>General"
       "</c:formatCode><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>10.5</c:v></c:pt><c:pt "
       "idx=\"1\"><c:v>20.5</c:v></c:pt></c:numCache></c:numRef></c:val>"},
      {"a whole column is cut to the used range", chart::num_data("val", "Two!$A:$A", wb, 0),
       "<c:val><c:numRef><c:f>Two!$A:$A</c:f><c:numCache><c:formatCode>General</c:formatCode>"
       "<c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"3\"><c:v>4</c:v>"
       "</c:pt></c:numCache></c:numRef></c:val>"},
      {"text data keeps every cell but the empty one", chart::str_data("cat", "A1:A4", wb, 1),
       "<c:cat><c:strRef><c:f>A1:A4</c:f><c:strCache><c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>1"
       "</c:v></c:pt><c:pt idx=\"1\"><c:v>x&lt;y</c:v></c:pt><c:pt idx=\"3\"><c:v>4</c:v>"
       "</c:pt></c:strCache></c:strRef></c:cat>"},
      {"outside the used range", chart::num_data("val", "Two!$Z$100:$Z$200", wb, 0),
       "<c:val><c:numRef><c:f>Two!$Z$100:$Z$200</c:f></c:numRef></c:val>"},
      // Its cells are lost, as Excel writes them: the name would send a reader to nothing.
      {"a sheet that does not exist", chart::num_data("val", "Gone!$A$1:$A$2", wb, 0),
       "<c:val><c:numRef><c:f>#REF!</c:f></c:numRef></c:val>"},
      {"a name of a sheet that does not exist", chart::str_data("tx", "'Gone sheet'!$B$1", wb, 0),
       "<c:tx><c:strRef><c:f>#REF!</c:f></c:strRef></c:tx>"},
      {"a span of sheets", chart::num_data("val", "'My Data:Two'!$A$1", wb, 0),
       "<c:val><c:numRef><c:f>'My Data:Two'!$A$1</c:f></c:numRef></c:val>"},
      {"empty numeric text", chart::num_data("val", "  ", wb, 0),
       "<c:val><c:numLit><c:ptCount val=\"0\"/></c:numLit></c:val>"},
      {"empty text data", chart::str_data("cat", "", wb, 0),
       "<c:cat><c:strRef><c:f></c:f></c:strRef></c:cat>"},
      {"{1,x,3}", chart::num_data("val", "{1,x,3}", wb, 0),
       "<c:val><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/><c:pt "
       "idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>3</c:v></c:pt></c:numLit></c:val>"},
      {"{} as numbers", chart::num_data("val", "{}", wb, 0),
       "<c:val><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"1\"/></c:numLit>"
       "</c:val>"},
      {"{} as text", chart::str_data("cat", "{}", wb, 0),
       "<c:cat><c:strLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v></c:v></c:pt></c:strLit>"
       "</c:cat>"},
      {"rows of a constant", chart::num_data("val", "{1;2.5}", wb, 0),
       "<c:val><c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"2\"/><c:pt "
       "idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"1\"><c:v>2.5</c:v></c:pt></c:numLit></c:val>"},
  };
  // The outputs were computed while the table was built, so this loop merely compares. EXPECT lets
  // the later cases be reported after one has failed, and the label names the case, since the XML
  // alone does not say which rule it stood for.
  for (const Case& c : cases) EXPECT_EQ(c.out, c.expected) << c.what;
}

// Categories of two columns (a year over its quarters, the year written once) are written as
// two levels of four points, the quarters first, and the same turned on their side for a
// series that runs along a row; a block of one column or row stays flat, and a chart read back
// names the block it was written with.
TEST(ChartData, CategoriesOfSeveralColumnsAreCachedLevelByLevel) {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  auto& sh = *wb.sheets[0];
  sh.name = "Data";
  // An empty string stands for a cell that is never set: the test on its first character below
  // skips the write. The year level must therefore have points at 0 and 2 only, under a count of
  // 4. Writing empty texts into these cells would be a different case from cells that do not
  // exist.
  const char* years[] = {"2023", "", "2024", ""};
  for (std::uint32_t r = 0; r < 4; ++r) {
    if (*years[r]) sh.set_value(r + 1, 0, Value::text(years[r]));
    // The quarters sit beside the years in column B and the values in column C, on sheet rows 2 to
    // 5. The turned copy uses the same r as a column offset, so it covers B8:E10. Both copies hold
    // equal texts, which is why a single expected string can serve for both directions.
    sh.set_value(r + 1, 1, Value::text(r % 2 ? "Q2" : "Q1"));
    sh.set_value(r + 1, 2, Value::number(r + 1));
    // The same turned: years in row 8, quarters in row 9, values in row 10.
    if (*years[r]) sh.set_value(7, r + 1, Value::text(years[r]));
    sh.set_value(8, r + 1, Value::text(r % 2 ? "Q2" : "Q1"));
    sh.set_value(9, r + 1, Value::number(r + 1));
  }
  // This is the shared tail of both expected results, from the point count to the closing tags;
  // just the formula in front differs. The inner level comes first: for A2:B5 that is column B
  // with the quarters, then column A with the years. Swapping the two levels would make a reader
  // draw the years as the labels next to the axis.
  const std::string levels =
      "<c:ptCount val=\"4\"/><c:lvl><c:pt idx=\"0\"><c:v>Q1</c:v></c:pt><c:pt idx=\"1\"><c:v>Q2"
      "</c:v></c:pt><c:pt idx=\"2\"><c:v>Q1</c:v></c:pt><c:pt idx=\"3\"><c:v>Q2</c:v></c:pt>"
      "</c:lvl><c:lvl><c:pt idx=\"0\"><c:v>2023</c:v></c:pt><c:pt idx=\"2\"><c:v>2024</c:v>"
      "</c:pt></c:lvl></c:multiLvlStrCache></c:multiLvlStrRef></c:cat>";
  // The categories come with the range of the series' values, and the two calls differ in its
  // direction. Values down C2:C5 make the columns of A2:B5 the levels; values along B10:E10 make
  // the rows of B8:E9 the levels. Each way gives four points per level, as many as there are
  // values.
  EXPECT_EQ(chart::multi_level_data("cat", "Data!$A$2:$B$5", "Data!$C$2:$C$5", wb, 0),
            "<c:cat><c:multiLvlStrRef><c:f>Data!$A$2:$B$5</c:f><c:multiLvlStrCache>" + levels);
  EXPECT_EQ(chart::multi_level_data("cat", "Data!$B$8:$E$9", "Data!$B$10:$E$10", wb, 0),
            "<c:cat><c:multiLvlStrRef><c:f>Data!$B$8:$E$9</c:f><c:multiLvlStrCache>" + levels);
  // A block with one column, one with one row and an array constant have no second level to write,
  // so the result is empty. An empty result is what tells a caller to write the flat form instead,
  // so it must stay distinct from a written element with a single level.
  EXPECT_EQ(chart::multi_level_data("cat", "Data!$B$2:$B$5", "Data!$C$2:$C$5", wb, 0),
            std::nullopt);
  EXPECT_EQ(chart::multi_level_data("cat", "Data!$B$9:$E$9", "Data!$B$10:$E$10", wb, 0),
            std::nullopt);
  EXPECT_EQ(chart::multi_level_data("cat", "{\"a\",\"b\"}", "Data!$C$2:$C$5", wb, 0), std::nullopt);

  // The same block now goes through a whole chart part, which shows that the series writer itself
  // picks the multi-level form when the categories call for it. Reading back compares the formula
  // alone: the record holds the range, and the cached levels are derived from the cells again on
  // the next save.
  Chart c;
  c.kind = ChartKind::ColumnClustered;
  Series ser;
  ser.categories = "Data!$A$2:$B$5";
  ser.values = "Data!$C$2:$C$5";
  c.series.push_back(ser);
  const std::string part = chart::write_chart(wb, 0, c);
  EXPECT_NE(
      part.find("<c:cat><c:multiLvlStrRef><c:f>Data!$A$2:$B$5</c:f><c:multiLvlStrCache>" + levels),
      std::string::npos)
      << part;
  auto back = chart::read_chart(parse(part));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->series.size(), 1u);
  EXPECT_EQ(back->series[0].categories, "Data!$A$2:$B$5");
}

// A series written as a structured reference caches the points of the cells it names, the
// same as the range itself: a reader that draws from the cache shows the table's data.
TEST(ChartData, TableReferencesCacheTheCellsTheyName) {
  workbook::Workbook wb = book();
  // The references tested below depend on the shape of this table: columns Month, Sales and Cost
  // over A1:C9 of the first sheet, a header in row 1, data in rows 2 to 9 and no totals row.
  wb.sheets[0]->tables.push_back(month_table::monthly());
  // Cuts the part from the end of its formula, so two parts whose formulas differ can be compared
  // by their caches and closing tags. A part without a closing formula tag makes substr throw,
  // since find then returns npos, so the helper fits only parts that carry a formula.
  const auto cache = [](const std::string& part) { return part.substr(part.find("</c:f>")); };
  struct Case {
    const char* text;
    const char* range;
  };
  for (const Case& c : std::vector<Case>{{"Monthly[Sales]", "B2:B9"},
                                         {"monthly[[#Data],[Cost]]", "C2:C9"},
                                         {"Monthly[[#All],[Sales]]", "B1:B9"},
                                         {"Monthly[[#Headers],[Sales]:[Cost]]", "B1:C1"},
                                         {"Monthly[Month]", "A2:A9"}}) {
    // The structured reference is resolved for a chart on sheet 1 while the table stands on sheet
    // 0, so it has to be found across the workbook. The plain range beside it names no sheet and
    // is asked with index 0. "monthly" in small letters must find the same table.
    const std::string by_table = chart::num_data("val", c.text, wb, 1);
    // This check has to stand before the comparison. Two parts that both lack a cache have equal
    // tails, so the equality alone would also hold if neither reference had been resolved.
    EXPECT_NE(by_table.find("<c:numCache>"), std::string::npos) << c.text;
    EXPECT_EQ(cache(by_table), cache(chart::num_data("val", c.range, wb, 0))) << c.text;
    const std::string labels = chart::str_data("cat", c.text, wb, 1);
    EXPECT_NE(labels.find("<c:strCache>"), std::string::npos) << c.text;
    EXPECT_EQ(cache(labels), cache(chart::str_data("cat", c.range, wb, 0))) << c.text;
  }
  // A table the workbook lacks, a column it lacks, and a totals row it has not: no cache.
  for (const char* text : {"Other[Sales]", "Monthly[Profit]", "Monthly[[#Totals],[Sales]]"})
    EXPECT_EQ(chart::num_data("val", text, wb, 0).find("Cache"), std::string::npos) << text;
}

// A series over a name of the workbook's cells, as Excel writes it ("[0]!" and the name),
// reads as the name, is cached with the cells the name names (following a name of a name and
// a name of a table column), is written back in Excel's form, and counts as hidden when its
// cells are. A name of a sheet is read where the chart stands; a name of no cells has no cache.
TEST(ChartData, NamesOfCellsCacheTheCellsTheyName) {
  workbook::Workbook wb = book();
  wb.sheets[0]->tables.push_back(month_table::monthly());
  // The second field is the name's scope: empty for the whole workbook, or the index of one sheet.
  // The set covers a direct range with a leading equals sign, a name of a name (Again to Sales), a
  // name of a table column (Costs), a name scoped to sheet 1 (Local) and a constant that names no
  // cells (Rate).
  wb.names.push_back({"Sales", std::nullopt, "='My Data'!$B$2:$B$9", "", false});
  wb.names.push_back({"Again", std::nullopt, "Sales", "", false});
  wb.names.push_back({"Costs", std::nullopt, "Monthly[Cost]", "", false});
  wb.names.push_back({"Local", 1, "Two!$A$1:$A$4", "", false});
  wb.names.push_back({"Rate", std::nullopt, "0.5", "", false});
  // The formula comes back with its prefix, "[0]!Sales", and not as the bare name. The prefix ties
  // it to the workbook's scope, which matters on a sheet that has a Sales of its own;
  // AWorkbookNameStaysTheWorkbooksBesideASheetsNameOfItsSpelling depends on that difference.
  const auto read = chart::read_chart(
      parse("<c:chartSpace xmlns:c=\"c\"><c:chart><c:plotArea><c:barChart><c:ser><c:tx><c:strRef>"
            "<c:f>'My Data'!$B$1</c:f></c:strRef></c:tx><c:val><c:numRef><c:f>[0]!Sales</c:f>"
            "</c:numRef></c:val></c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>"));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->series.size(), 1u);
  EXPECT_EQ(read->series[0].values, "[0]!Sales");
  const auto cache = [](const std::string& part) { return part.substr(part.find("</c:f>")); };
  // Each row pairs a name with the range it must resolve to, both asked from the same sheet.
  // "[0]!Again" from sheet 1 takes two steps, Again to Sales to B2:B9, and shows that a workbook
  // name does not depend on where the chart stands. Local is asked from sheet 1, the sheet it
  // belongs to.
  const struct {
    const char* text;
    const char* range;
    std::size_t sheet;
  } cases[] = {{"Sales", "'My Data'!$B$2:$B$9", 0},     {"[0]!Sales", "'My Data'!$B$2:$B$9", 0},
               {"[0]!Again", "'My Data'!$B$2:$B$9", 1}, {"Again", "'My Data'!$B$2:$B$9", 0},
               {"Costs", "'My Data'!$C$2:$C$9", 0},     {"Local", "Two!$A$1:$A$4", 1}};
  for (const auto& c : cases) {
    const std::string part = chart::num_data("val", c.text, wb, c.sheet);
    EXPECT_NE(part.find("<c:numCache>"), std::string::npos) << c.text;
    EXPECT_EQ(cache(part), cache(chart::num_data("val", c.range, wb, c.sheet))) << c.text;
  }
  // The bare name gains its prefix on writing. The two checks after it are the cases without a
  // cache: Rate stands for 0.5 and covers no cells, and Local is asked from sheet 0, outside its
  // scope, so it must not resolve to the cells of "Two".
  EXPECT_NE(chart::num_data("val", "Sales", wb, 0).find("<c:f>[0]!Sales</c:f>"), std::string::npos);
  EXPECT_EQ(chart::num_data("val", "Rate", wb, 0).find("Cache"), std::string::npos);
  EXPECT_EQ(chart::num_data("val", "Local", wb, 0).find("Cache"), std::string::npos);
  // Column index 1 is B. Before it is hidden, Sales counts as visible; afterwards Again, which
  // leads to B2:B9 through Sales, counts as hidden. Costs leads to column C and stays visible, so
  // the answer follows the cells a name ends at and not some state of the sheet as a whole.
  EXPECT_FALSE(chart::all_cells_hidden(wb, 0, "Sales"));
  wb.sheets[0]->cols[1].hidden = true;
  EXPECT_TRUE(chart::all_cells_hidden(wb, 0, "Again"));
  EXPECT_FALSE(chart::all_cells_hidden(wb, 0, "Costs"));
}

TEST(ChartData, AQuotedSheetNameStaysQuotedInTheFormula) {
  const auto wb = book();
  // The block is three columns by nine rows, hence 27 positions, numbered along each row in turn.
  // A cell's index is its row offset times 3 plus its column offset: B2 is 1 * 3 + 1 = 4 and C2 is
  // 5. Index 3 is A2, the text Jan, which a number cache leaves out.
  const std::string text = chart::num_data("val", "'My Data'!$A$1:$C$9", wb, 1);
  // rfind with start position 0 can match nowhere but at the beginning, so a result of 0 means the
  // text starts with this prefix. The point count closes the prefix, which pins everything before
  // the first point.
  EXPECT_EQ(text.rfind("<c:val><c:numRef><c:f>'My Data'!$A$1:$C$9</c:f><c:numCache><c:formatCode>"
                       "General</c:formatCode><c:ptCount val=\"27\"/>",
                       0),
            0u)
      << text;
  // The header row and the months are text: the first number is B2's, at position 4.
  EXPECT_NE(text.find("<c:pt idx=\"4\"><c:v>10.5</c:v></c:pt><c:pt idx=\"5\"><c:v>7</c:v>"),
            std::string::npos);
  EXPECT_EQ(text.find("<c:pt idx=\"3\">"), std::string::npos);
}

TEST(ChartData, LargeReferencesAreWrittenWithoutACache) {
  auto wb = book();
  // 400 rows by 300 columns inside the used range: 120,000 cells.
  wb.sheets[1]->set_value(399, 299, Value::number(1));
  // KN400 is row index 399 and column index 299, the cell set just above, so the used range now
  // covers the reference in full and the cut cannot shrink it. At 400 * 300 = 120,000 cells
  // ref_values returns nothing, and num_data then writes the formula without a cache.
  EXPECT_FALSE(chart::ref_values(wb, 1, "A1:KN400"));
  EXPECT_EQ(chart::num_data("val", "A1:KN400", wb, 1),
            "<c:val><c:numRef><c:f>A1:KN400</c:f></c:numRef></c:val>");
  // References of 10^9 cells and more answer at once.
  EXPECT_FALSE(chart::ref_values(wb, 1, "A:XFD"));
  // The counterpart that still fits: 333 rows by 299 columns, 99,567 cells, lies inside the same
  // used range and is returned. The size counts empty cells too, so the result keeps one entry per
  // position and an entry's index still tells its cell. The limit therefore lies between this size
  // and 120,000.
  ASSERT_TRUE(chart::ref_values(wb, 1, "A1:KM333"));
  EXPECT_EQ(chart::ref_values(wb, 1, "A1:KM333")->size(), 333u * 299u);
}

// The cut to the used range stops reading rows once their columns reach past the reference's:
// it must cut as the sheet's own used range does, whichever row widens it, a spill range
// included.
TEST(ChartData, TheCutIsTheSheetsUsedRange) {
  using cellwright_core::addr::RangeRef;
  workbook::Workbook wb = book();
  auto& s = *wb.sheets[0];
  // Drops the table book() wrote, so that the five cells below are what sets the used range: rows
  // 5 to 201 and columns C to F. The rows widen it at different depths. C7 supplies the left edge,
  // F10 the right edge and D201 the bottom, so stopping the row scan too early loses one of them.
  s.cells = {};
  s.set_value(4, 3, Value::number(1));    // D5
  s.set_value(6, 2, Value::number(2));    // C7
  s.set_value(9, 5, Value::number(3));    // F10
  s.set_value(30, 4, Value::number(4));   // E31
  s.set_value(200, 3, Value::number(5));  // D201, a later band
  // The used range is taken again on each call, because the calls below change the spill ranges in
  // between. ASSERT inside a lambda leaves the lambda alone: if one call stops early, the calls
  // after it still run.
  const auto check = [&](const char* when) {
    const auto used = s.used_range();
    ASSERT_TRUE(used);
    for (const char* text : {"D:D", "C:D", "D:F", "A:Z", "B2:E8", "E1:E40", "C6:G9", "A1:B3",
                             "G1:H5", "D300:D400", "C1:F1048576", "$E$31"}) {
      const RangeRef r = *RangeRef::parse(text);
      // The expected cut is the overlap of the two rectangles: the larger of the starts and the
      // smaller of the ends. For B2:E8 against C5:F201 that gives rows 5 to 8 and columns C to E,
      // 4 * 3 = 12 cells. It is worked out from used_range() itself and not from numbers written
      // here, so it follows each widening.
      const std::uint32_t r0 = std::max(r.start.row, used->start.row),
                          r1 = std::min(r.end.row, used->end.row),
                          c0 = std::max(r.start.col, used->start.col),
                          c1 = std::min(r.end.col, used->end.col);
      const auto values = chart::ref_values(wb, 0, text);
      // A start past its end means the rectangles do not meet, as A1:B3 does not meet C5:F201. The
      // reference must then give no values at all, not an empty list. The test also keeps the
      // unsigned subtraction below from wrapping round.
      if (r0 > r1 || c0 > c1) {
        EXPECT_FALSE(values) << when << " " << text;
        continue;
      }
      ASSERT_TRUE(values) << when << " " << text;
      EXPECT_EQ(values->size(), std::size_t(r1 - r0 + 1) * (c1 - c0 + 1)) << when << " " << text;
      // The written point count has to equal the size just checked, so the cache and ref_values
      // cannot cut the same reference differently.
      const std::string cache = chart::num_data("val", text, wb, 0);
      EXPECT_NE(cache.find("<c:ptCount val=\"" + std::to_string(values->size()) + "\"/>"),
                std::string::npos)
          << when << " " << text;
    }
  };
  check("cells");
  s.spill_ranges[{0, 7}] = *RangeRef::parse("H1:I300");
  check("a spill range");
  // The first spill range is removed so that the next widening is seen alone. A3 moves the left
  // edge from C to A and the top from row 5 to row 3, so A1:B3, outside the cells' range, now
  // overlaps it in A3:B3.
  s.spill_ranges.clear();
  s.spill_ranges[{2, 0}] = *RangeRef::parse("A3:A3");
  check("a spill range on the left");
}

// Points are gathered before they are appended: many of them, texts of every length and one
// longer than what is gathered at a time come out as one point after another.
TEST(ChartData, ManyPointsAndLongTextsComeOutInOrder) {
  workbook::Workbook wb = book();
  auto& s = *wb.sheets[0];
  // The columns are filled afresh, and the expected XML is built in the same loop that sets the
  // cells. Each row's text and number go into the sheet and into the expected string together, so
  // the two final comparisons check the order, the index and the completeness of 3,000 points at
  // once.
  s.cells = {};
  std::string want_text =
      "<c:cat><c:strRef><c:f>A1:A3000</c:f><c:strCache><c:ptCount "
      "val=\"3000\"/>";
  std::string want_num =
      "<c:val><c:numRef><c:f>B1:B3000</c:f><c:numCache><c:formatCode>"
      "General</c:formatCode><c:ptCount val=\"3000\"/>";
  for (std::uint32_t r = 0; r < 3000; ++r) {
    // The lengths run from 1 to 97 and the letters from a to z. As 97 and 26 share no factor, a
    // pair of length and letter repeats only after 2,522 rows, so a lost or swapped point shows.
    // Row 1234 carries 20,000 characters, longer than one gathering, amid points that are still
    // waiting to be appended.
    const std::string t = r == 1234 ? std::string(20000, 'w')
                                    : std::string(r % 97 + 1, static_cast<char>('a' + r % 26));
    s.set_value(r, 0, Value::text(t));
    const std::string idx = "<c:pt idx=\"" + std::to_string(r) + "\"><c:v>";
    want_text += idx + t + "</c:v></c:pt>";
    // Every fifth row has a text but no number, so the number column has gaps at 4, 9, 14 and so
    // on. The skip comes after the text was added to its expected string; moving it up would leave
    // the text column short.
    if (r % 5 == 4) continue;
    // Two sorts of numbers differ in written length: small negative fractions such as -1 and -0.25
    // in rows 0 and 3, and large ones near r * 10^13 with a quarter added. The expected digits
    // come from the number formatter called directly, so this test is about the joining of points
    // and not about how a number is spelled.
    const double x = r % 3 == 0 ? -1.0 / (r + 1) : r * 1e13 + 0.25;
    s.set_value(r, 1, Value::number(x));
    want_num += idx + plv_base::number_text::ooxml(x) + "</c:v></c:pt>";
  }
  // Row 2999 leaves remainder 4 on division by 5, so the loop skipped its number. It is set here
  // to give B3000 a value, which makes the last point of the number cache stand after a gap and at
  // the end of what was gathered.
  s.set_value(2999, 1, Value::number(1));
  want_num += "<c:pt idx=\"2999\"><c:v>1</c:v></c:pt>";
  EXPECT_EQ(chart::str_data("cat", "A1:A3000", wb, 0),
            want_text + "</c:strCache></c:strRef></c:cat>");
  EXPECT_EQ(chart::num_data("val", "B1:B3000", wb, 0),
            want_num + "</c:numCache></c:numRef></c:val>");
}

TEST(ChartData, TextConstantsSplitAtUnquotedSeparators) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  // Quotes protect separators and blanks, a doubled quote inside them stands for one, and blanks
  // around unquoted text are dropped. Comma and semicolon both separate. Nothing between two
  // separators is an empty item, and an empty text is one empty item, not none. A quote that is
  // never closed runs to the end, and text after a closing quote joins the item, as in qtail.
  const std::vector<Case> cases = {
      {R"("a,b", " c ")", {"a,b", " c "}},
      {R"( x , y ;z )", {"x", "y", "z"}},
      {R"("say ""hi""")", {R"(say "hi")"}},
      {"", {""}},
      {R"(a,,b)", {"a", "", "b"}},
      {R"(  "q"  tail)", {"qtail"}},
      {R"("open)", {"open"}},
  };
  for (const Case& c : cases) EXPECT_EQ(chart::split_text_items(c.text), c.items) << c.text;
  const auto wb = book();
  // The same split seen through str_data, which takes the braces off first. The comma inside the
  // first item does not split it and the blanks around c survive the XML, while the unquoted d is
  // trimmed. Three items give a count of 3.
  EXPECT_EQ(
      chart::str_data("cat", R"({"a,b"," c ", d })", wb, 0),
      "<c:cat><c:strLit><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>a,b</c:v></c:pt><c:pt "
      "idx=\"1\"><c:v> c </c:v></c:pt><c:pt idx=\"2\"><c:v>d</c:v></c:pt></c:strLit></c:cat>");
}

// ---------------------------------------------------------------------------------------
// Reading chart parts

std::string space(const std::string& plot, const std::string& chart_extra = "",
                  const std::string& root_extra = "") {
  // The three arguments land at different depths: root_extra before the chart element (style,
  // pivot source), chart_extra inside it before the plot area (title, legend, switches), and plot
  // inside the plot area (groups and axes). Content given to the wrong argument is placed where a
  // reader does not look for it, so a test would see the default instead.
  return "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">" +
         root_extra + "<c:chart>" + chart_extra + "<c:plotArea>" + plot +
         "</c:plotArea></c:chart></c:chartSpace>";
}

// Joins the two steps for the tests that follow. An empty result means that the part parsed but
// the reader found no chart in it that it supports; a parse failure is reported by parse() itself
// before that.
std::optional<Chart> read(const std::string& text) { return chart::read_chart(parse(text)); }

// A bubble series without y values, as LibreOffice saves one, keeps its place, its x values
// and its sizes through a read and a save; its y values are written as an empty list, as the
// series has none.
TEST(ReadChart, ABubbleSeriesWithoutYValuesKeepsItsPlaceAndRanges) {
  const workbook::Workbook wb = book();
  // Builds one data reference under a given tag. None of them carries a cache, so the caches
  // checked in the saved text below can come only from the cells of the workbook.
  const auto num = [](const char* tag, const char* f) {
    return std::string("<c:") + tag + "><c:numRef><c:f>" + f + "</c:f></c:numRef></c:" + tag + ">";
  };
  const auto c =
      read(space("<c:bubbleChart><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>" +
                 num("xVal", "'My Data'!$B$2:$B$9") + num("yVal", "'My Data'!$C$2:$C$9") +
                 num("bubbleSize", "'My Data'!$C$2:$C$9") +
                 "</c:ser><c:ser><c:idx val=\"1\"/><c:order "
                 "val=\"1\"/>" +
                 num("xVal", "'My Data'!$B$2:$B$9") + num("bubbleSize", "'My Data'!$B$2:$B$9") +
                 "</c:ser></c:bubbleChart>"));
  // The first series is complete and the second has no yVal, so the second is the one at risk. It
  // must come back as a series in second place with an empty values text. The x values are held in
  // the categories field and the sizes in a field of their own, so each range is checked where the
  // record keeps it.
  ASSERT_TRUE(c);
  ASSERT_EQ(c->series.size(), 2u);
  EXPECT_EQ(c->series[1].values, "");
  EXPECT_EQ(c->series[1].categories, "'My Data'!$B$2:$B$9");
  EXPECT_EQ(c->series[1].bubble_sizes, "'My Data'!$B$2:$B$9");
  const std::string text = chart::write_chart(wb, 0, *c);
  // The second series is cut out of the saved text before it is searched. The first series also
  // writes yVal, xVal and bubbleSize, so a search over the whole part could be satisfied by it and
  // say nothing about the second.
  const std::size_t second = text.find("<c:ser><c:idx val=\"1\"/><c:order val=\"1\"/>");
  ASSERT_NE(second, std::string::npos) << text;
  const std::string ser = text.substr(second, text.find("</c:ser>", second) - second);
  EXPECT_NE(ser.find("<c:xVal><c:numRef><c:f>'My Data'!$B$2:$B$9</c:f><c:numCache>"),
            std::string::npos)
      << ser;
  // An empty values text is written the way num_data writes empty numeric data, as a literal list
  // of count 0. That gives the series the yVal element again without naming cells it never had.
  EXPECT_NE(ser.find("<c:yVal><c:numLit><c:ptCount val=\"0\"/></c:numLit></c:yVal>"),
            std::string::npos)
      << ser;
  EXPECT_NE(ser.find("<c:bubbleSize><c:numRef><c:f>'My Data'!$B$2:$B$9</c:f><c:numCache>"),
            std::string::npos)
      << ser;
  // The circle is closed with the saved text: the empty list must not read back as a dropped
  // series, and the ranges must match the first read. The first series is compared as well, so the
  // neighbour's missing values cannot shift onto it.
  const auto back = read(text);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->series.size(), 2u);
  EXPECT_EQ(back->series[0].values, c->series[0].values);
  EXPECT_EQ(back->series[1].categories, c->series[1].categories);
  EXPECT_EQ(back->series[1].bubble_sizes, c->series[1].bubble_sizes);
}

TEST(ReadChart, PlotGroupsGiveTheKind) {
  struct Case {
    std::string plot;
    std::optional<ChartKind> kind;
  };
  // This series switches its markers off, the next one says nothing about them, and the third
  // hides its line. The kinds of line and scatter charts hinge on these differences, since the
  // file has no attribute that says "with markers" or "with lines" in one place.
  const std::string ser_none =
      "<c:ser><c:marker><c:symbol val=\"none\"/></c:marker><c:val><c:numRef><c:f>A1</c:f>"
      "</c:numRef></c:val></c:ser>";
  const std::string ser = "<c:ser><c:val><c:numRef><c:f>A1</c:f></c:numRef></c:val></c:ser>";
  const std::string hidden = "<c:ser><c:spPr><a:ln><a:noFill/></a:ln></c:spPr></c:ser>";
  // A line chart counts as having markers unless its group switches them off or its series all say
  // none, so one silent series among two is enough and an empty group has them too. Scatter
  // becomes plain points when the line is hidden. A bar group without a direction is columns, 3-D
  // bars and pies of pie take their flat kind, and areas stacked to 100% read as stacked.
  const std::vector<Case> cases = {
      {"<c:barChart/>", ChartKind::ColumnClustered},
      {"<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"percentStacked\"/></c:barChart>",
       ChartKind::BarStacked100},
      {"<c:bar3DChart><c:grouping val=\"stacked\"/></c:bar3DChart>", ChartKind::ColumnStacked},
      {"<c:areaChart><c:grouping val=\"percentStacked\"/></c:areaChart>", ChartKind::AreaStacked},
      {"<c:lineChart>" + ser_none + ser_none + "</c:lineChart>", ChartKind::Line},
      {"<c:lineChart>" + ser_none + ser + "</c:lineChart>", ChartKind::LineMarkers},
      {"<c:lineChart/>", ChartKind::LineMarkers},
      {"<c:lineChart><c:marker val=\"0\"/>" + ser + "</c:lineChart>", ChartKind::Line},
      {"<c:lineChart><c:grouping val=\"stacked\"/></c:lineChart>", ChartKind::LineStacked},
      {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + hidden + "</c:scatterChart>",
       ChartKind::Scatter},
      {"<c:scatterChart><c:scatterStyle val=\"lineMarker\"/>" + ser + "</c:scatterChart>",
       ChartKind::ScatterLines},
      {"<c:ofPieChart/>", ChartKind::Pie},
      {"<c:doughnutChart/>", ChartKind::Doughnut},
      {"<c:bubbleChart/>", ChartKind::Bubble},
      {"<c:radarChart/>", ChartKind::Radar},
      {"<c:stockChart/>", ChartKind::Stock},
      {"<c:barChart/><c:lineChart/>", ChartKind::Combo},
      {"<c:surfaceChart/><c:catAx/>", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = read(space(c.plot));
    // The presence is compared first, as an assertion, so the kinds are never taken out of an
    // empty optional. The last case has a surface plot, which has no kind here, and an axis, which
    // is no plot; together they must give no chart rather than a chart with a guessed kind.
    ASSERT_EQ(got.has_value(), c.kind.has_value()) << c.plot;
    if (got) {
      // The kinds are compared through their names so that a failure prints a readable word and
      // not a raw enumeration value.
      EXPECT_EQ(features::name(got->kind), features::name(*c.kind)) << c.plot;
    }
  }
  // The two ways a part can fall short of a plot: no chart element under the root, and a chart
  // without a plot area. Both give no record, the same answer as a plot of an unsupported kind.
  EXPECT_FALSE(chart::read_chart(parse("<c:chartSpace/>")));
  EXPECT_FALSE(chart::read_chart(parse("<c:chartSpace><c:chart/></c:chartSpace>")));
}

// Scatter lines carry markers unless the series says none (as openpyxl and LibreOffice write
// lines without them): that none is the series' own, kept so that no markers are drawn, while
// a series without a marker element keeps the automatic ones.
TEST(ReadChart, ScatterLinesKeepTheirNoMarker) {
  const std::string val = "<c:yVal><c:numRef><c:f>A1:A3</c:f></c:numRef></c:yVal>";
  const auto got =
      read(space("<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:ser><c:marker>"
                 "<c:symbol val=\"none\"/></c:marker>" +
                 val + "</c:ser><c:ser>" + val + "</c:ser></c:scatterChart>"));
  ASSERT_TRUE(got);
  EXPECT_EQ(features::name(got->kind), features::name(ChartKind::ScatterLines));
  // One series draws without markers and the other with them, so neither fact can be stored in the
  // chart's kind, which is the same for both. The first holds an explicit marker with the symbol
  // "none"; the second holds no marker at all, and that absence is what means automatic.
  ASSERT_EQ(got->series.size(), 2u);
  ASSERT_TRUE(got->series[0].marker);
  EXPECT_EQ(got->series[0].marker->symbol, "none");
  EXPECT_FALSE(got->series[1].marker);
  // Saved and read again, each series is drawn as it was: the first without markers, the
  // second with the automatic ones.
  const auto wb = book();
  // The comparison takes in whole series, so it would catch a save that turns an absent marker
  // into an explicit one or loses the explicit none. Either change would leave the kind as it is
  // and still alter what is drawn.
  const auto back = read(chart::write_chart(wb, 0, *got));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->series, got->series);
}
// A radar's markers are its group's style: a group of markers draws the automatic ones where
// a series names no symbol, one of plain lines or a filled one draws none (but a symbol a
// plain line's series names). Read, drawn and saved alike: a series that draws none is saved
// with symbol none, so that no reader draws automatic markers on it.
TEST(ReadChart, RadarMarkersFollowTheGroupsStyle) {
  const std::string val = "<c:val><c:numRef><c:f>A1:A3</c:f></c:numRef></c:val>";
  const auto marker = [](const std::string& inner) { return "<c:marker>" + inner + "</c:marker>"; };
  struct Case {
    const char* style;  // none: no radarStyle element
    std::string marker;
    std::optional<std::string> symbol;  // none: no marker of the series' own
  };
  // The same marker element gives different results by style. With a size but no symbol it reads
  // as "auto" under the marker style and as no marker where the group has no style. A triangle is
  // kept on a plain line but dropped on a filled radar. The expected value is the symbol the
  // record ends up with, so a none in the file and no drawn marker coincide here.
  const Case cases[] = {
      {"marker", "", "auto"},
      {"marker", marker("<c:symbol val=\"auto\"/>"), "auto"},
      {"marker", marker("<c:size val=\"9\"/>"), "auto"},
      {"marker", marker("<c:symbol val=\"none\"/>"), std::nullopt},
      {"marker", marker("<c:symbol val=\"square\"/>"), "square"},
      {"standard", "", std::nullopt},
      {nullptr, marker("<c:size val=\"9\"/>"), std::nullopt},
      {"standard", marker("<c:symbol val=\"triangle\"/>"), "triangle"},
      {"filled", marker("<c:symbol val=\"triangle\"/>"), std::nullopt},
  };
  const auto wb = book();
  for (const Case& c : cases) {
    const std::string style =
        c.style ? "<c:radarStyle val=\"" + std::string(c.style) + "\"/>" : std::string();
    const std::string plot =
        "<c:radarChart>" + style + "<c:ser>" + c.marker + val + "</c:ser></c:radarChart>";
    const auto got = read(space(plot));
    // One series is demanded before series[0] is used below. The symbol is then compared as an
    // optional, so an absent marker and a marker whose symbol is some text can never be equal.
    ASSERT_TRUE(got && got->series.size() == 1) << plot;
    const auto& m = got->series[0].marker;
    EXPECT_EQ(m ? std::optional(m->symbol) : std::nullopt, c.symbol) << plot;
    const std::string saved = chart::write_chart(wb, 0, *got);
    // A series that draws no marker has no marker field in its record, but the saved part has to
    // say none outright. Leaving the element out would read back as "auto" under the marker style.
    // The comparison after the second read confirms that the explicit none leads to the same
    // record again.
    if (!c.symbol) {
      EXPECT_NE(saved.find("<c:marker><c:symbol val=\"none\"/></c:marker>"), std::string::npos)
          << saved;
    }
    const auto back = read(saved);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->series, got->series) << plot;
  }
}

TEST(ReadChart, SeriesNamesRangesAndTrendlines) {
  // A single part carries the odd spellings at once: blanks and an equals sign around a formula,
  // values out of range, an unknown trend line type, a point without a value, and three groups on
  // two pairs of axes. The first group uses axes 1 and 2, and whether a later group is secondary
  // is judged against those.
  auto c = read(space(
      "<c:barChart><c:ser><c:tx><c:strRef><c:f> ='My Data'!$B$1 </c:f></c:strRef></c:tx>"
      "<c:spPr><a:ln><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln></c:spPr>"
      "<c:trendline><c:spPr><a:ln w=\"31750\"><a:prstDash val=\"sysDot\"/></a:ln></c:spPr>"
      "<c:trendlineType val=\"poly\"/><c:order val=\"9\"/><c:forward val=\"-2\"/>"
      "<c:intercept val=\"0\"/><c:dispEq/></c:trendline>"
      "<c:trendline><c:trendlineType val=\"poly\"/><c:order val=\"-1\"/></c:trendline>"
      "<c:trendline><c:trendlineType val=\"movingAvg\"/><c:period val=\"1\"/></c:trendline>"
      "<c:trendline><c:trendlineType val=\"movingAvg\"/><c:period val=\"1000\"/></c:trendline>"
      "<c:trendline><c:trendlineType val=\"spline\"/></c:trendline>"
      "<c:cat><c:strLit><c:pt idx=\"0\"><c:v>say \"hi\"</c:v></c:pt><c:pt idx=\"1\"/><c:pt "
      "idx=\"2\"><c:v>b</c:v></c:pt></c:strLit></c:cat><c:val><c:numLit><c:pt idx=\"0\"><c:v> 1 "
      "</c:v></c:pt><c:pt idx=\"1\"><c:v>2</c:v></c:pt></c:numLit></c:val></c:ser>"
      "<c:ser><c:tx><c:v> FY2024 </c:v></c:tx><c:dLbls><c:showVal val=\"1\"/></c:dLbls>"
      "<c:val><c:numRef><c:f>Two!$B$1:$B$4</c:f></c:numRef></c:val></c:ser>"
      "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
      "<c:lineChart><c:ser><c:val><c:numRef><c:f>Two!$A$1:$A$4</c:f></c:numRef></c:val>"
      "</c:ser><c:axId val=\"1\"/><c:axId val=\"3\"/></c:lineChart>"
      "<c:lineChart><c:ser/><c:axId val=\"1\"/><c:axId val=\"2\"/></c:lineChart>"
      "<c:catAx><c:title><c:tx><c:strRef><c:f>=Two!$C$1</c:f></c:strRef></c:tx></c:title>"
      "</c:catAx><c:valAx><c:majorGridlines/><c:title><c:tx><c:strRef><c:f>X</c:f><c:strCache>"
      "<c:pt idx=\"0\"><c:v>Cached</c:v></c:pt></c:strCache></c:strRef></c:tx></c:title></c:valAx>",
      "<c:title><c:tx><c:rich><a:p><a:r><a:t>Sales</a:t></a:r></a:p><a:p><a:r><a:t>2024</a:t>"
      "</a:r></a:p></c:rich></c:tx></c:title><c:legend><c:legendPos val=\"tr\"/></c:legend>",
      "<c:style val=\"+5\"/><c:pivotSource><c:name> P!T </c:name></c:pivotSource>"));
  ASSERT_TRUE(c);
  // Three groups make a combination even though two are of the same type. The four series come in
  // file order: two of the columns, one line on axis 3, and one empty line on the first axes. The
  // empty series still takes a place.
  EXPECT_EQ(c->kind, ChartKind::Combo);
  ASSERT_EQ(c->series.size(), 4u);
  const Series& s0 = c->series[0];
  // The formula is trimmed and its equals sign dropped, so the record holds a bare reference. The
  // colour is found in the outline's fill, as this series has no fill of its own. The second
  // category has no text and becomes an empty item, which keeps "b" at index 2, and the quotes
  // inside a text are doubled so that it splits back correctly.
  EXPECT_EQ(s0.name, "'My Data'!$B$1");
  EXPECT_EQ(s0.color, style::Color::rgb(0x00FF00));
  EXPECT_EQ(s0.categories, R"({"say ""hi""","","b"})");
  EXPECT_EQ(s0.values, "{1,2}");
  // Every series of a combination names the kind of its group, the first group's too.
  EXPECT_EQ(s0.kind, ChartKind::ColumnClustered);
  // Five trend lines stand in the file and four are kept, because "spline" is no known type. The
  // numbers are pulled into range: polynomial order 9 becomes 6 and -1 becomes 2, a moving
  // average's period 1 becomes 2 and 1000 becomes 255.
  ASSERT_EQ(s0.trendlines.size(), 4u);
  const auto& t = s0.trendlines[0];
  EXPECT_EQ(t.kind, features::TrendlineKind::polynomial(6));
  // Line widths are stored in English Metric Units, 12,700 to the point, so 31750 is 2.5 points.
  // The negative forward distance becomes 0. The intercept is 0 and present, which differs from
  // having none, and a dispEq element without a value counts as switched on.
  EXPECT_EQ(t.width, 2.5f);
  EXPECT_EQ(t.dash, features::LineDash::SysDot);
  EXPECT_EQ(t.forward, 0);
  EXPECT_EQ(t.intercept, 0.0);
  EXPECT_TRUE(t.display_equation);
  EXPECT_FALSE(t.display_r_squared);
  EXPECT_EQ(s0.trendlines[1].kind, features::TrendlineKind::polynomial(2));
  EXPECT_EQ(s0.trendlines[2].kind, features::TrendlineKind::moving_average(2));
  EXPECT_EQ(s0.trendlines[3].kind, features::TrendlineKind::moving_average(255));
  // A literal name keeps its blanks and stays quoted, so it is never taken for a reference.
  EXPECT_EQ(c->series[1].name, "\" FY2024 \"");
  // The second group is on axes 1 and 3. Sharing axis 1 does not make it primary; its other axis
  // decides, so it is secondary. The third group names axes 1 and 2 again and is primary, though
  // it stands after a secondary one.
  EXPECT_EQ(c->series[2].kind, ChartKind::LineMarkers);
  EXPECT_TRUE(c->series[2].secondary);
  EXPECT_FALSE(c->series[3].secondary);
  // One series that shows its values is enough to set the chart's single switch for labels. What
  // such a switch cannot express is counted elsewhere, in the test of unkept elements.
  EXPECT_TRUE(c->data_labels);
  EXPECT_TRUE(c->gridlines);
  // Two paragraphs become one title with a line break. The x axis title refers to a cell and keeps
  // the reference with its equals sign, which sets it apart from plain text. "X" is not taken as a
  // cell reference, so the y title is the cached text. The corner position of the legend has no
  // value of its own and reads as right.
  EXPECT_EQ(c->title, "Sales\n2024");
  EXPECT_EQ(c->x_title, "=Two!$C$1");
  EXPECT_EQ(c->y_title, "Cached");
  EXPECT_EQ(c->legend, features::LegendPos::Right);
  EXPECT_EQ(c->style, 5u);
  EXPECT_EQ(c->pivot, "P!T");
}

// The points of a literal stand at their indexes: one the file leaves out (an empty cell when
// the chart was made) keeps its place, as #N/A among numbers and an empty text among texts,
// so the points after it stay at their categories; a save writes them at the same indexes.
TEST(ReadChart, LiteralPointsKeepTheirPlaces) {
  // The index may be null, which leaves the attribute out altogether. That is a different case
  // from an index that cannot be read, such as "x": the first takes the place after the point
  // before it, the second is passed over.
  const auto pt = [](const char* idx, const char* v) {
    return std::string("<c:pt") + (idx ? std::string(" idx=\"") + idx + "\"" : "") + "><c:v>" + v +
           "</c:v></c:pt>";
  };
  const auto count = [](const char* n) { return "<c:ptCount val=\"" + std::string(n) + "\"/>"; };
  struct Case {
    const char* what;
    std::string lit;
    const char* values;
  };
  // Of two points at one index the first wins, and a number made of blanks leaves its place as
  // #N/A. A count or index larger than a cache may hold is ignored, also one that does not fit in
  // 64 bits, so a huge count cannot make the reader fill a huge list. The last case shrinks to {1}
  // for that reason.
  const Case cases[] = {
      {"a point left out inside and at the end",
       count("5") + pt("0", "1") + pt("2", "3") + pt("3", "4"), "{1,#N/A,3,4,#N/A}"},
      {"points out of order", count("3") + pt("2", "3") + pt("0", "1"), "{1,#N/A,3}"},
      {"no count: as far as the last point", pt("1", "2"), "{#N/A,2}"},
      {"points without an index follow the one before", pt("3", "4") + pt(nullptr, "5"),
       "{#N/A,#N/A,#N/A,4,5}"},
      {"an unreadable index, a second point at one index and an empty number are passed over",
       count("2") + pt("x", "9") + pt("0", "1") + pt("0", "7") + pt("1", " "), "{1,#N/A}"},
      {"indexes and counts past what a cache holds are passed over",
       count("99999999999") + pt("0", "1") + pt("100000", "2") + pt("18446744073709551616", "3"),
       "{1}"},
  };
  for (const Case& c : cases) {
    auto chart = read(space("<c:barChart><c:ser><c:val><c:numLit>" + c.lit +
                            "</c:numLit></c:val></c:ser></c:barChart>"));
    ASSERT_TRUE(chart) << c.what;
    // at(0) throws when the read dropped the series, which ends the test with a clear failure
    // instead of reading past the end of the list.
    EXPECT_EQ(chart->series.at(0).values, c.values) << c.what;
  }
  // The same gap in both kinds of data: index 1 is missing from texts and from numbers. The texts
  // hold it as an empty item, since #N/A would be taken for a label.
  auto texts =
      read(space("<c:barChart><c:ser><c:cat><c:strLit>" + count("3") + pt("0", "a") + pt("2", "c") +
                 "</c:strLit></c:cat><c:val><c:numLit>" + count("3") + pt("0", "1") + pt("2", "3") +
                 "</c:numLit></c:val></c:ser></c:barChart>"));
  ASSERT_TRUE(texts);
  EXPECT_EQ(texts->series.at(0).categories, R"({"a","","c"})");
  // On saving, the #N/A of the values becomes a missing point again: count 3 with points 0 and 2.
  // The written literal thus equals the one that was read, and repeated saves do not move any
  // point.
  const std::string part = chart::write_chart(book(), 0, *texts);
  EXPECT_NE(part.find("<c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/>"
                      "<c:pt idx=\"0\"><c:v>1</c:v></c:pt><c:pt idx=\"2\"><c:v>3</c:v></c:pt>"
                      "</c:numLit>"),
            std::string::npos)
      << part;
}

TEST(ReadChart, ChartLevelDefaults) {
  auto c = read(space("<c:pieChart/>",
                      "<c:title><c:tx><c:rich><a:p><a:r><a:t></a:t></a:r></a:p></c:rich></c:tx>"
                      "</c:title><c:legend/>",
                      "<c:style val=\"abc\"/>"));
  ASSERT_TRUE(c);
  // A title whose only run is empty gives no title, whereas a legend element without a position
  // still gives a legend, on the right. A style that is no number falls back to 2. A missing
  // legend element, checked further down, means that there is none.
  EXPECT_FALSE(c->title);
  EXPECT_EQ(c->legend, features::LegendPos::Right);
  EXPECT_EQ(c->style, 2u);
  EXPECT_FALSE(c->gridlines);
  EXPECT_FALSE(c->pivot);
  auto none = read(space("<c:pieChart/>"));
  ASSERT_TRUE(none);
  EXPECT_EQ(none->legend, features::LegendPos::None);
  // Scatter axes are found by their position, not their element.
  auto xy =
      read(space("<c:scatterChart/><c:valAx><c:axPos val=\"l\"/><c:title><c:tx><c:rich>"
                 "<a:p><a:r><a:t>Y</a:t></a:r></a:p></c:rich></c:tx></c:title></c:valAx>"
                 "<c:valAx><c:axPos val=\"b\"/><c:title><c:tx><c:rich><a:p><a:r><a:t>X"
                 "</a:t></a:r></a:p></c:rich></c:tx></c:title></c:valAx>"));
  // The vertical axis is listed first, so taking the axes in document order would swap the two
  // titles. The bottom position marks the x axis and the left one the y axis.
  ASSERT_TRUE(xy);
  EXPECT_EQ(xy->x_title, "X");
  EXPECT_EQ(xy->y_title, "Y");
  // Both axes at the left, as openpyxl writes them: the group's axis ids, x first, decide.
  const auto titled = [](const char* id, const char* pos, const char* text) {
    return std::string("<c:valAx><c:axId val=\"") + id + "\"/><c:axPos val=\"" + pos +
           "\"/><c:title><c:tx><c:rich><a:p><a:r><a:t>" + text +
           "</a:t></a:r></a:p></c:rich></c:tx></c:title></c:valAx>";
  };
  // The positions do not help here: both axes stand at the left, or the x axis stands at the
  // right. The group lists id 10 before id 20, so 10 is the x axis, although its element comes
  // second and carries a position that suits a y axis.
  for (const char* second : {"l", "r"}) {
    auto left =
        read(space("<c:scatterChart><c:axId val=\"10\"/><c:axId val=\"20\"/>"
                   "</c:scatterChart>" +
                   titled("20", "l", "Y") + titled("10", second, "X")));
    ASSERT_TRUE(left) << second;
    EXPECT_EQ(left->x_title, "X") << second;
    EXPECT_EQ(left->y_title, "Y") << second;
  }
}

// What a chart part shows beyond its record is counted, and only that: each case's part and
// the counts its read leaves out. What the record holds again (one switch of labels for every
// series, a pie's slices in their accents, an undashed line of the usual width) counts nothing.
TEST(ReadChart, WhatTheRecordCannotHoldIsCounted) {
  using Dropped = cellwright_xlsx::DroppedObjects;
  const std::string ser = "<c:val><c:numRef><c:f>S!$B$1:$B$4</c:f></c:numRef></c:val>";
  // Writes a value switch that is explicitly on or off. Off is not the same as leaving the labels
  // out: a series with this element overrides the group's labels, and one without it follows them.
  const auto labels = [](bool on) {
    return std::string("<c:dLbls><c:showVal val=\"") + (on ? "1" : "0") + "\"/></c:dLbls>";
  };
  // The argument continues the start tag and has to close it. A caller passes "
  // w=\"0\"><a:noFill/>" or, for an element without attributes or content, just ">". Leaving out
  // that bracket makes the part fail to parse.
  const auto line = [](const std::string& ln) { return "<c:spPr><a:ln" + ln + "</a:ln></c:spPr>"; };
  const auto point = [](int idx, const std::string& inner) {
    return "<c:dPt><c:idx val=\"" + std::to_string(idx) + "\"/>" + inner + "</c:dPt>";
  };
  // The second accent is the automatic colour of the slice at index 1. On that point in a pie it
  // is therefore no loss, while the same fill on the slice at index 0 or on a column counts as a
  // format of the point's own. The cases below use it in all three ways.
  const std::string accent =
      "<c:spPr><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill>"
      "</c:spPr>";
  const std::string c15 = "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\"";
  const auto rich_title = [](const std::string& text) {
    return "<c:title><c:tx><c:rich><a:p><a:r><a:t>" + text +
           "</a:t></a:r></a:p></c:rich></c:tx>"
           "</c:title>";
  };
  const auto linked_title = [](const std::string& ref, const std::string& text) {
    return "<c:title><c:tx><c:strRef><c:f>" + ref + "</c:f><c:strCache><c:pt idx=\"0\"><c:v>" +
           text + "</c:v></c:pt></c:strCache></c:strRef></c:tx></c:title>";
  };
  // How a chart shows empty and hidden cells, and its legend: the written chart shows empty
  // cells as gaps, plots visible cells only and lists every series.
  const std::string lines = "<c:lineChart><c:ser>" + ser + "</c:ser></c:lineChart>";
  const auto entry = [](int idx, const char* del) {
    return "<c:legendEntry><c:idx val=\"" + std::to_string(idx) + "\"/>" + del + "</c:legendEntry>";
  };
  // A linear trend line that shows what `shows` says, its label in the format `code`, linked
  // to the cells as `linked` says (none: no such attribute).
  const auto trend = [](const std::string& shows, const char* code, const char* linked) {
    return "<c:trendline><c:trendlineType val=\"linear\"/>" + shows +
           "<c:trendlineLbl><c:numFmt formatCode=\"" + code + "\"" +
           (*linked ? std::string(" sourceLinked=\"") + linked + "\"" : "") +
           "/></c:trendlineLbl></c:trendline>";
  };
  // The extension list by which Excel's labels show the texts of the series' label range.
  const auto from_cells = [](const char* on) {
    return std::string(
               "<c:extLst><c:ext uri=\"{CE6537A1-D6FC-4f65-9D91-7224C49458BB}\" "
               "xmlns:c15=\"http://schemas.microsoft.com/office/drawing/2012/chart\">"
               "<c15:showDataLabelsRange val=\"") +
           on + "\"/></c:ext></c:extLst>";
  };
  // Bubbles, the second shaded as `point` says and the series as `series` does.
  const auto bubbles = [&](const std::string& point, const char* series) {
    return "<c:bubbleChart><c:ser><c:dPt><c:idx val=\"1\"/>" + point + "</c:dPt>" + ser +
           "<c:bubble3D val=\"" + series + "\"/></c:ser></c:bubbleChart>";
  };
  // The expectation is a function that sets the expected counters on an empty set, so a case
  // states just what it loses and every other counter must stay 0. The last field has a default,
  // which lets the cases without chart-level content end after the function.
  struct Case {
    const char* what;
    std::string plot;
    std::function<void(Dropped&)> want;
    std::string chart_extra = "";
  };
  // The counters do not share one unit. Error bars, points, axes, series or plots are counted one
  // by one, as the 2 for two errBars elements shows. Differences in labels, blanks, hidden cells
  // or 3-D are counted once for the chart, however many series or groups show them. A new case has
  // to follow the unit of its counter.
  const Case cases[] = {
      {"plain series",
       "<c:barChart><c:ser>" + ser + "</c:ser><c:ser>" + ser + "</c:ser></c:barChart>",
       [](Dropped&) {}},
      {"error bars on one series",
       "<c:barChart><c:ser><c:errBars><c:errDir val=\"y\"/><c:errValType val=\"fixedVal\"/>"
       "<c:val val=\"1\"/></c:errBars><c:errBars/>" +
           ser + "</c:ser><c:ser>" + ser + "</c:ser></c:barChart>",
       [](Dropped& d) { d.chart_error_bars = 2; }},
      {"labels on every series",
       "<c:barChart><c:ser>" + labels(true) + ser + "</c:ser><c:ser>" + labels(true) + ser +
           "</c:ser></c:barChart>",
       [](Dropped&) {}},
      {"labels on the group",
       "<c:barChart><c:ser>" + ser + "</c:ser><c:ser>" + ser + "</c:ser>" + labels(true) +
           "</c:barChart>",
       [](Dropped&) {}},
      {"labels on one series only",
       "<c:barChart><c:ser>" + labels(true) + ser + "</c:ser><c:ser>" + ser +
           "</c:ser></c:barChart>",
       [](Dropped& d) { d.chart_labels = 1; }},
      {"one series turns the group's labels off",
       "<c:barChart><c:ser>" + labels(false) + ser + "</c:ser><c:ser>" + ser + "</c:ser>" +
           labels(true) + "</c:barChart>",
       [](Dropped& d) { d.chart_labels = 1; }},
      {"labels of the columns but not of the lines",
       "<c:barChart><c:ser>" + ser + "</c:ser>" + labels(true) +
           "</c:barChart><c:lineChart><c:ser>" + ser + "</c:ser></c:lineChart>",
       [](Dropped& d) { d.chart_labels = 1; }},
      {"one point's label deleted",
       "<c:barChart><c:ser><c:dLbls><c:dLbl><c:idx val=\"1\"/><c:delete val=\"1\"/></c:dLbl>"
       "<c:showVal val=\"1\"/></c:dLbls>" +
           ser + "</c:ser></c:barChart>",
       [](Dropped& d) { d.chart_labels = 1; }},
      {"values from cells on the group's labels and on one point's",
       "<c:barChart><c:ser><c:dLbls><c:dLbl><c:idx val=\"1\"/><c:showVal val=\"1\"/>" +
           from_cells("1") + "</c:dLbl><c:showVal val=\"1\"/></c:dLbls>" + ser + "</c:ser><c:ser>" +
           ser + "</c:ser><c:dLbls><c:showVal val=\"1\"/>" + from_cells("1") +
           "</c:dLbls></c:barChart>",
       [](Dropped& d) { d.chart_label_ranges = 1; }},
      {"values from cells switched off, or on labels deleted",
       "<c:barChart><c:ser><c:dLbls><c:showVal val=\"1\"/>" + from_cells("0") + "</c:dLbls>" + ser +
           "</c:ser><c:ser><c:dLbls><c:delete val=\"1\"/>" + from_cells("1") + "</c:dLbls>" + ser +
           "</c:ser></c:barChart>",
       [](Dropped& d) { d.chart_labels = 1; }},
      {"percentages on a pie",
       "<c:pieChart><c:ser><c:dLbls><c:showVal val=\"0\"/>"
       "<c:showPercent val=\"1\"/></c:dLbls>" +
           ser + "</c:ser></c:pieChart>",
       [](Dropped& d) { d.chart_label_texts = 1; }},
      {"the name of one point's label",
       "<c:barChart><c:ser><c:dLbls><c:dLbl><c:idx val=\"0\"/>"
       "<c:showVal val=\"1\"/><c:showSerName val=\"1\"/>"
       "</c:dLbl><c:showVal val=\"1\"/></c:dLbls>" +
           ser + "</c:ser></c:barChart>",
       [](Dropped& d) { d.chart_label_texts = 1; }},
      {"labels in a number format of their own, on the group and on one point",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:dLbls><c:numFmt formatCode=\"0.0%\" "
           "sourceLinked=\"0\"/><c:showVal val=\"1\"/></c:dLbls></c:barChart><c:lineChart><c:ser>"
           "<c:dLbls><c:dLbl><c:idx val=\"2\"/><c:numFmt formatCode=\"#,##0\"/><c:showVal "
           "val=\"1\"/></c:dLbl><c:showVal val=\"1\"/></c:dLbls>" +
           ser + "</c:ser></c:lineChart>",
       [](Dropped& d) { d.chart_label_formats = 1; }},
      {"a pie's percentages in a format of their own",
       "<c:pieChart><c:ser><c:dLbls><c:numFmt formatCode=\"0%\" sourceLinked=\"0\"/>"
       "<c:showVal val=\"0\"/><c:showPercent val=\"1\"/></c:dLbls>" +
           ser + "</c:ser></c:pieChart>",
       [](Dropped& d) {
         // One label element loses two things. The record's switch stands for values, so the
         // percentage is a lost text, and the percentage is also a number with an unlinked format.
         // showVal being off does not spare the format, because a number is still shown.
         d.chart_label_texts = 1;
         d.chart_label_formats = 1;
       }},
      {"label formats of the cells, General, or of labels that show no number",
       "<c:barChart><c:ser><c:dLbls><c:numFmt formatCode=\"0.0%\" sourceLinked=\"1\"/>"
       "<c:showVal val=\"1\"/></c:dLbls>" +
           ser +
           "</c:ser><c:ser><c:dLbls><c:numFmt "
           "formatCode=\" general \" sourceLinked=\"0\"/><c:showVal val=\"1\"/></c:dLbls>" +
           ser +
           "</c:ser><c:ser><c:dLbls><c:numFmt formatCode=\"0.0\" sourceLinked=\"0\"/>"
           "<c:showVal val=\"0\"/><c:showSerName val=\"1\"/></c:dLbls>" +
           ser +
           "</c:ser><c:ser><c:dLbls><c:numFmt formatCode=\"0.0\"/><c:delete val=\"1\"/>"
           "</c:dLbls>" +
           ser + "</c:ser></c:barChart>",
       [](Dropped& d) {
         // None of the four formats counts: the first is linked to the cells, the second is
         // General despite its blanks and small letters, the third belongs to labels that show a
         // name and no number, and the fourth to deleted labels. What remains is that the series
         // disagree about showing values, one count, and that one shows its name, another.
         d.chart_labels = 1;
         d.chart_label_texts = 1;
       }},
      {"labels inside the columns' ends, and a line's amid its points, a place of no line",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:dLbls><c:dLblPos val=\"inEnd\"/>"
           "<c:showVal val=\"1\"/></c:dLbls></c:barChart><c:lineChart><c:ser><c:dLbls><c:dLblPos "
           "val=\"ctr\"/><c:showVal val=\"1\"/></c:dLbls>" +
           ser + "</c:ser></c:lineChart>",
       [](Dropped& d) { d.chart_label_places = 1; }},
      {"labels inside the columns' ends and a line's above its points, as lines draw them",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:dLbls><c:dLblPos val=\"inEnd\"/>"
           "<c:showVal val=\"1\"/></c:dLbls></c:barChart><c:lineChart><c:ser><c:dLbls><c:dLblPos "
           "val=\"t\"/><c:showVal val=\"1\"/></c:dLbls>" +
           ser + "</c:ser></c:lineChart>",
       [](Dropped&) {}},
      {"labels amid the columns and the line's points, a place of both",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:dLbls><c:dLblPos val=\"ctr\"/>"
           "<c:showVal val=\"1\"/></c:dLbls></c:barChart><c:lineChart><c:ser><c:dLbls><c:dLblPos "
           "val=\"ctr\"/><c:showVal val=\"1\"/></c:dLbls>" +
           ser + "</c:ser></c:lineChart>",
       [](Dropped&) {}},
      {"labels left of scatter points",
       "<c:scatterChart><c:ser><c:dLbls><c:dLblPos val=\"l\"/><c:showVal val=\"1\"/>"
       "</c:dLbls>" +
           ser + "</c:ser></c:scatterChart>",
       [](Dropped&) {}},
      {"labels amid the columns and a pie's slices past their ends, a place of no pie",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:dLbls><c:dLblPos val=\"ctr\"/>"
           "<c:showVal val=\"1\"/></c:dLbls></c:barChart><c:pieChart><c:ser><c:dLbls><c:dLblPos "
           "val=\"outEnd\"/><c:showVal val=\"1\"/></c:dLbls>" +
           ser + "</c:ser></c:pieChart>",
       [](Dropped& d) { d.chart_label_places = 1; }},
      {"one point's label right of a line's point",
       "<c:lineChart><c:ser><c:dLbls><c:dLbl><c:idx val=\"1\"/><c:dLblPos val=\"r\"/>"
       "<c:showVal val=\"1\"/></c:dLbl><c:showVal val=\"1\"/></c:dLbls>" +
           ser + "</c:ser></c:lineChart>",
       [](Dropped& d) { d.chart_label_places = 1; }},
      {"labels where they are drawn: past clustered columns, amid stacked bars, above points, "
       "a pie's best fit, and a hidden label anywhere",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:dLbls><c:dLblPos val=\"outEnd\"/>"
           "<c:showVal val=\"1\"/></c:dLbls></c:barChart><c:barChart><c:barDir val=\"bar\"/>"
           "<c:grouping val=\"stacked\"/><c:ser>" +
           ser +
           "</c:ser><c:dLbls><c:dLblPos "
           "val=\"ctr\"/><c:showVal val=\"1\"/></c:dLbls></c:barChart><c:lineChart><c:ser>"
           "<c:dLbls><c:dLbl><c:idx val=\"0\"/><c:dLblPos val=\"b\"/><c:delete val=\"1\"/>"
           "</c:dLbl><c:dLblPos val=\"t\"/><c:showVal val=\"1\"/></c:dLbls>" +
           ser +
           "</c:ser></c:lineChart><c:pieChart><c:ser><c:dLbls><c:dLblPos val=\"bestFit\"/>"
           "<c:showVal val=\"1\"/></c:dLbls>" +
           ser + "</c:ser></c:pieChart>",
       [](Dropped& d) {
         d.chart_labels = 1;  // one point's label deleted
       }},
      {"names of deleted labels show nothing",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:dLbls><c:delete val=\"1\"/>"
           "<c:showCatName val=\"1\"/></c:dLbls></c:barChart>",
       [](Dropped&) {}},
      {"a point of its own colour and a plain one",
       "<c:barChart><c:ser>" + point(1, accent) + point(2, "<c:invertIfNegative val=\"0\"/>") +
           ser + "</c:ser></c:barChart>",
       [](Dropped& d) { d.chart_point_formats = 1; }},
      {"pie slices in their accents",
       "<c:pieChart><c:varyColors val=\"1\"/><c:ser>" + point(1, accent) + ser +
           "</c:ser></c:pieChart>",
       [](Dropped&) {}},
      {"pie slices in the theme's accents as numbers, their outlines hidden",
       "<c:pieChart><c:varyColors val=\"1\"/><c:ser>" +
           point(0,
                 "<c:spPr><a:solidFill><a:srgbClr val=\"156082\"/></a:solidFill><a:ln "
                 "w=\"0\"><a:noFill/></a:ln></c:spPr>") +
           point(7, "<c:spPr><a:solidFill><a:srgbClr val=\"E97132\"/></a:solidFill></c:spPr>") +
           ser + "</c:ser></c:pieChart>",
       [](Dropped&) {}},
      {"a bar in its series' colour",
       "<c:barChart><c:ser><c:spPr><a:solidFill><a:srgbClr "
       "val=\"FF0000\"/></a:solidFill></c:spPr>" +
           point(1,
                 "<c:spPr><a:solidFill><a:srgbClr "
                 "val=\"FF0000\"/></a:solidFill></c:spPr>") +
           ser + "</c:ser></c:barChart>",
       [](Dropped&) {}},
      {"hidden high-low and drop lines",
       "<c:lineChart><c:ser>" + ser + "</c:ser><c:dropLines>" + line("><a:noFill/>") +
           "</c:dropLines><c:hiLowLines>" + line(" w=\"0\"><a:noFill/>") +
           "</c:hiLowLines></c:lineChart>",
       [](Dropped&) {}},
      {"a pie slice in another accent and one pulled out",
       "<c:pieChart><c:varyColors val=\"1\"/><c:ser>" + point(0, accent) +
           point(3, "<c:explosion val=\"20\"/>") + ser + "</c:ser></c:pieChart>",
       [](Dropped& d) { d.chart_point_formats = 2; }},
      {"trend line labels in a format of their own, in General, linked, and not shown",
       "<c:scatterChart><c:ser>" + trend("<c:dispEq val=\"1\"/>", "0.000", "0") +
           trend("<c:dispRSqr/>", "#,##0", "") + trend("<c:dispEq/>", "general", "0") +
           trend("<c:dispEq/>", "0.0", "1") + trend("<c:dispEq val=\"0\"/>", "0.0", "0") + ser +
           "</c:ser></c:scatterChart>",
       [](Dropped& d) { d.chart_trendline_labels = 2; }},
      {"pie and doughnut series pulled out, and one standing together",
       "<c:pieChart><c:varyColors val=\"1\"/><c:ser><c:explosion val=\"10\"/>" + ser +
           "</c:ser></c:pieChart><c:doughnutChart><c:ser><c:explosion val=\"25\"/>" + ser +
           "</c:ser><c:ser><c:explosion val=\"0\"/>" + ser + "</c:ser></c:doughnutChart>",
       [](Dropped& d) { d.chart_exploded_series = 2; }},
      {"bubbles shaded as balls", bubbles("", "1"), [](Dropped& d) { d.chart_3d = 1; }},
      {"one bubble shaded as a ball", bubbles("<c:bubble3D/>", "0"),
       [](Dropped& d) { d.chart_3d = 1; }},
      {"flat bubbles", bubbles("<c:bubble3D val=\"0\"/>", "0"), [](Dropped&) {}},
      {"dashed, hidden and wide lines against plain ones",
       "<c:lineChart><c:ser>" + line(" w=\"28575\"><a:prstDash val=\"dash\"/>") + ser +
           "</c:ser><c:ser>" + line("><a:noFill/>") + ser + "</c:ser><c:ser>" +
           line(" w=\"50800\">") + ser + "</c:ser><c:ser>" +
           line(" w=\"28575\"><a:prstDash val=\"solid\"/>") + ser + "</c:ser></c:lineChart>",
       [](Dropped& d) { d.chart_line_styles = 3; }},
      {"bar outlines dashed are no series lines; solid and hidden ones show no dashes",
       "<c:barChart><c:ser>" + line("><a:prstDash val=\"dash\"/>") + ser + "</c:ser><c:ser>" +
           line("><a:custDash><a:ds d=\"100000\" sp=\"100000\"/></a:custDash>") + ser +
           "</c:ser><c:ser>" + line("><a:prstDash val=\"solid\"/>") + ser + "</c:ser><c:ser>" +
           line("><a:noFill/><a:prstDash val=\"dash\"/>") + ser + "</c:ser></c:barChart>",
       [](Dropped& d) { d.chart_outline_dashes = 2; }},
      {"slices, areas and bubbles outlined in dashes",
       "<c:pieChart><c:ser>" + line("><a:prstDash val=\"sysDot\"/>") + ser +
           "</c:ser></c:pieChart><c:areaChart><c:ser>" + line("><a:prstDash val=\"lgDash\"/>") +
           ser + "</c:ser></c:areaChart><c:bubbleChart><c:ser>" +
           line("><a:prstDash val=\"dot\"/>") + ser + "</c:ser></c:bubbleChart>",
       [](Dropped& d) { d.chart_outline_dashes = 3; }},
      {"bars and bubbles inverted if negative, against bars that are not",
       "<c:barChart><c:ser><c:invertIfNegative val=\"1\"/>" + ser +
           "</c:ser><c:ser><c:invertIfNegative/>" + ser +
           "</c:ser><c:ser><c:invertIfNegative val=\"0\"/>" + ser + "</c:ser><c:ser>" + ser +
           "</c:ser></c:barChart><c:bubbleChart><c:ser><c:invertIfNegative val=\"true\"/>" + ser +
           "</c:ser></c:bubbleChart>",
       [](Dropped& d) { d.chart_inverted_series = 3; }},
      {"points inverted if negative on their own, where the kind draws it",
       "<c:barChart><c:ser>" + point(0, "<c:invertIfNegative val=\"1\"/>") +
           point(1, "<c:invertIfNegative val=\"0\"/>") + ser +
           // A point as inverted as its series is counted with the series.
           "</c:ser><c:ser><c:invertIfNegative val=\"1\"/>" +
           point(0, "<c:invertIfNegative val=\"1\"/>") + ser +
           // A point both inverted and of its own colour is one point of its own.
           "</c:ser><c:ser>" + point(2, "<c:invertIfNegative/>" + accent) + ser +
           "</c:ser></c:barChart><c:bubbleChart><c:ser>" +
           point(3, "<c:invertIfNegative val=\"true\"/>") + ser +
           // Lines are never inverted.
           "</c:ser></c:bubbleChart><c:lineChart><c:ser>" +
           point(0, "<c:invertIfNegative val=\"1\"/>") + ser + "</c:ser></c:lineChart>",
       [](Dropped& d) {
         // The three are the first column series' point 0, the third series' point 2, counted once
         // although it is inverted and recoloured, and the bubble's point 3. The second series is
         // inverted as a whole, which makes the single series count, and its point agrees with it.
         // The line's point adds nothing.
         d.chart_point_formats = 3;
         d.chart_inverted_series = 1;
       }},
      {"bars outlined in a colour or a width, against outlines hidden or dashed only",
       "<c:barChart><c:ser>" + line("><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill>") +
           ser + "</c:ser><c:ser>" + line(" w=\"25400\">") + ser + "</c:ser><c:ser>" +
           line("><a:gradFill/>") + ser + "</c:ser><c:ser>" + line(" w=\"0\"><a:noFill/>") + ser +
           "</c:ser><c:ser>" + line("><a:prstDash val=\"dash\"/>") + ser + "</c:ser><c:ser>" +
           line(">") + ser +
           "</c:ser></c:barChart>"
           // The line of a line series is its colour and width, and slices keep their
           // outlines out of this count.
           "<c:lineChart><c:ser>" +
           line(" w=\"28575\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>") + ser +
           "</c:ser></c:lineChart><c:pieChart><c:ser>" +
           line(" w=\"19050\"><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill>") + ser +
           "</c:ser></c:pieChart>",
       [](Dropped& d) {
         // The solid colour, the width and the gradient make the three outlines. The dashed one
         // goes to the counter of dashes and not to this one as well, so no outline is named
         // twice. The hidden outline and the empty element show nothing of their own.
         d.chart_bar_outlines = 3;
         d.chart_outline_dashes = 1;
       }},
      {"axes as this program writes them",
       "<c:barChart><c:ser>" + ser +
           "</c:ser></c:barChart><c:catAx><c:scaling><c:orientation val=\"minMax\"/>"
           "</c:scaling><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/></c:catAx>"
           "<c:valAx><c:scaling><c:orientation val=\"minMax\"/></c:scaling><c:numFmt "
           "formatCode=\"General\" sourceLinked=\"1\"/></c:valAx>",
       [](Dropped&) {}},
      {"fixed bounds, log scales and number formats of their own",
       "<c:barChart><c:ser>" + ser + "</c:ser></c:barChart><c:lineChart><c:ser>" + ser +
           "</c:ser></c:lineChart>"
           // A lower bound and a log scale; a format the cells give.
           "<c:valAx><c:scaling><c:logBase val=\"10\"/><c:orientation val=\"minMax\"/>"
           "<c:min val=\"1\"/></c:scaling><c:numFmt formatCode=\"0%\" sourceLinked=\"1\"/>"
           "</c:valAx>"
           // An upper bound only, and a format of its own.
           "<c:valAx><c:scaling><c:max val=\"-2.5\"/></c:scaling><c:delete val=\"0\"/>"
           "<c:numFmt formatCode=\"0.0&quot;k&quot;\" sourceLinked=\"0\"/></c:valAx>"
           // Dates from a fixed day, in a format of their own without a word of linking.
           "<c:dateAx><c:scaling><c:min val=\"45000\"/></c:scaling><c:numFmt "
           "formatCode=\"d mmm\"/></c:dateAx>"
           // General not linked, and a format of a hidden axis, show nothing of their own;
           // bounds that are no numbers fix nothing, and categories take no bounds or log
           // scale.
           "<c:catAx><c:scaling><c:min val=\"2\"/><c:max val=\"3\"/><c:logBase "
           "val=\"10\"/></c:scaling><c:numFmt formatCode=\" general \" sourceLinked=\"0\"/>"
           "</c:catAx><c:valAx><c:scaling><c:min val=\"low\"/><c:logBase/></c:scaling>"
           "<c:delete val=\"1\"/><c:numFmt formatCode=\"0.00\" sourceLinked=\"0\"/>"
           "</c:valAx>",
       [](Dropped& d) {
         // The bounds are the first axis's minimum, the second's maximum and the date axis's
         // minimum. The log scale is the first axis's; the one on the categories and the one
         // without a base do not count. The formats are the second axis's unlinked one and the
         // date axis's, whose missing link attribute is taken as not linked.
         d.chart_axis_bounds = 3;
         d.chart_log_scales = 1;
         d.chart_axis_formats = 2;
       }},
      {"axes in reverse order, shown or hidden",
       "<c:barChart><c:ser>" + ser +
           "</c:ser></c:barChart><c:catAx><c:scaling><c:orientation val=\"maxMin\"/>"
           "</c:scaling></c:catAx><c:valAx><c:scaling><c:orientation val=\"maxMin\"/>"
           "</c:scaling><c:delete val=\"1\"/></c:valAx><c:dateAx><c:scaling><c:orientation "
           "val=\"maxMin\"/></c:scaling></c:dateAx><c:valAx><c:scaling><c:orientation "
           "val=\"minMax\"/></c:scaling></c:valAx><c:valAx><c:scaling/></c:valAx>",
       [](Dropped& d) { d.chart_reversed_axes = 3; }},
      {"axes crossing elsewhere than at zero, against hidden ones",
       "<c:barChart><c:ser>" + ser +
           "</c:ser></c:barChart>"
           "<c:catAx><c:crossesAt val=\"10\"/></c:catAx><c:valAx><c:crosses val=\"max\"/>"
           "</c:valAx><c:valAx><c:crosses val=\"min\"/></c:valAx><c:catAx><c:crosses "
           "val=\"autoZero\"/></c:catAx><c:valAx><c:delete val=\"1\"/><c:crossesAt "
           "val=\"5\"/></c:valAx><c:valAx><c:crossesAt val=\"far\"/></c:valAx><c:valAx>"
           "<c:crosses/></c:valAx>",
       [](Dropped& d) { d.chart_axis_crossings = 3; }},
      {"a value axis crossing the categories on their tick marks as the chart's first does, "
       "against one between them and one crossing values",
       "<c:areaChart><c:ser>" + ser +
           "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
           "</c:areaChart><c:catAx><c:axId val=\"1\"/><c:crossAx val=\"2\"/></c:catAx>"
           "<c:valAx><c:axId val=\"2\"/><c:crossAx val=\"1\"/><c:crossBetween "
           "val=\"midCat\"/></c:valAx><c:valAx><c:axId val=\"3\"/><c:crossAx val=\"1\"/>"
           "<c:crossBetween val=\"between\"/></c:valAx><c:valAx><c:axId val=\"4\"/>"
           "<c:crossAx val=\"3\"/><c:crossBetween val=\"midCat\"/></c:valAx>",
       [](Dropped& d) { d.chart_axis_on_ticks = 1; }},
      {"an area's categories on tick marks",
       "<c:areaChart><c:ser>" + ser +
           "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
           "</c:areaChart><c:catAx><c:axId val=\"1\"/><c:crossAx val=\"2\"/></c:catAx>"
           "<c:valAx><c:axId val=\"2\"/><c:crossAx val=\"1\"/><c:crossBetween "
           "val=\"midCat\"/></c:valAx>",
       [](Dropped&) {}},
      {"a stock chart's categories on tick marks",
       "<c:stockChart><c:ser>" + ser +
           "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
           "</c:stockChart><c:catAx><c:axId val=\"1\"/><c:crossAx val=\"2\"/></c:catAx>"
           "<c:valAx><c:axId val=\"2\"/><c:crossAx val=\"1\"/><c:crossBetween "
           "val=\"midCat\"/></c:valAx>",
       [](Dropped& d) { d.chart_axis_on_ticks = 1; }},
      {"secondary axes as this program writes them",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
           "</c:barChart><c:lineChart><c:ser>" +
           ser +
           "</c:ser><c:axId val=\"3\"/><c:axId "
           "val=\"4\"/></c:lineChart><c:catAx><c:axId val=\"1\"/><c:delete val=\"0\"/>"
           "<c:tickLblPos val=\"nextTo\"/><c:crosses val=\"autoZero\"/></c:catAx><c:valAx>"
           "<c:axId val=\"2\"/><c:delete val=\"0\"/><c:crosses val=\"autoZero\"/></c:valAx>"
           "<c:catAx><c:axId val=\"3\"/><c:delete val=\"1\"/><c:crosses val=\"autoZero\"/>"
           "</c:catAx><c:valAx><c:axId val=\"4\"/><c:delete val=\"0\"/><c:axPos val=\"r\"/>"
           "<c:crosses val=\"max\"/></c:valAx>",
       [](Dropped&) {}},
      {"the secondary value axis at the minimum, and a primary one at the maximum",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
           "</c:barChart><c:lineChart><c:ser>" +
           ser +
           "</c:ser><c:axId val=\"3\"/><c:axId "
           "val=\"4\"/></c:lineChart><c:valAx><c:axId val=\"2\"/><c:crosses val=\"max\"/>"
           "</c:valAx><c:valAx><c:axId val=\"4\"/><c:crosses val=\"min\"/></c:valAx>",
       [](Dropped& d) { d.chart_axis_crossings = 2; }},
      {"major and minor units where ticks, labels or gridlines show them",
       "<c:barChart><c:ser>" + ser +
           "</c:ser></c:barChart>"
           // A shown axis's labels step by its major unit.
           "<c:valAx><c:majorUnit val=\"20\"/></c:valAx>"
           // A hidden axis's gridlines do; without them nothing does.
           "<c:valAx><c:delete val=\"1\"/><c:majorGridlines/><c:majorUnit val=\"5\"/>"
           "</c:valAx><c:valAx><c:delete val=\"1\"/><c:majorUnit val=\"5\"/></c:valAx>"
           // Minor ticks drawn, or left to their usual cross, show a minor unit; none do not.
           "<c:dateAx><c:minorTickMark val=\"out\"/><c:majorUnit val=\"x\"/><c:minorUnit "
           "val=\"7\"/></c:dateAx><c:valAx><c:minorUnit val=\"2\"/></c:valAx><c:valAx>"
           "<c:minorTickMark val=\"none\"/><c:minorUnit val=\"2\"/></c:valAx>"
           // Minor gridlines show it on a hidden axis; both units on one axis count once.
           "<c:valAx><c:delete val=\"1\"/><c:minorGridlines/><c:minorUnit val=\"1\"/>"
           "</c:valAx><c:valAx><c:majorUnit val=\"10\"/><c:minorTickMark val=\"in\"/>"
           "<c:minorUnit val=\"1\"/></c:valAx>"
           // Categories have no units.
           "<c:catAx><c:majorUnit val=\"2\"/></c:catAx>",
       [](Dropped& d) {
         // Counted are the shown major unit, the hidden axis with major gridlines, the date axis
         // through its minor unit, the axis with usual minor ticks, the hidden one with minor
         // gridlines, and the last value axis once for both its units. The unreadable major unit
         // "x" does not stop the date axis from counting by its minor one.
         d.chart_axis_units = 6;
         // The hidden axis's major gridlines and the minor ones are not the main axis's.
         d.chart_gridlines = 2;
       }},
      {"gridlines but the major ones of the main value axis",
       "<c:barChart><c:ser>" + ser +
           "</c:ser></c:barChart><c:catAx><c:majorGridlines/>"
           "</c:catAx><c:valAx><c:majorGridlines/><c:minorGridlines/></c:valAx><c:valAx>"
           "<c:delete val=\"1\"/><c:majorGridlines/></c:valAx>",
       [](Dropped& d) { d.chart_gridlines = 3; }},
      {"a scatter chart's vertical axis keeps its gridlines wherever it stands",
       "<c:scatterChart><c:ser>" + ser +
           "</c:ser></c:scatterChart><c:valAx><c:axPos "
           "val=\"b\"/><c:majorGridlines/></c:valAx><c:valAx><c:axPos val=\"l\"/>"
           "<c:majorGridlines/></c:valAx>",
       [](Dropped& d) { d.chart_gridlines = 1; }},
      {"the main value axis's major gridlines alone",
       "<c:lineChart><c:ser>" + ser +
           "</c:ser></c:lineChart><c:catAx/><c:valAx>"
           "<c:majorGridlines/></c:valAx>",
       [](Dropped&) {}},
      {"display units of shown axes with labels",
       "<c:barChart><c:ser>" + ser +
           "</c:ser></c:barChart>"
           "<c:valAx><c:dispUnits><c:builtInUnit val=\"thousands\"/></c:dispUnits></c:valAx>"
           "<c:valAx><c:dispUnits><c:custUnit val=\"250\"/></c:dispUnits></c:valAx>"
           "<c:valAx><c:delete val=\"1\"/><c:dispUnits><c:builtInUnit val=\"millions\"/>"
           "</c:dispUnits></c:valAx><c:valAx><c:tickLblPos val=\"none\"/><c:dispUnits>"
           "<c:builtInUnit val=\"hundreds\"/></c:dispUnits></c:valAx><c:valAx><c:dispUnits/>"
           "</c:valAx>",
       [](Dropped& d) {
         // The two shown axes with a unit count, thousands and the custom 250. The hidden axis
         // shows no labels to scale, and neither does the one whose labels are none, but that
         // choice is itself a label position the record does not keep for this axis, hence the
         // second counter.
         d.chart_display_units = 2;
         d.chart_label_positions = 1;
       }},
      {"labels high, low or none on shown axes",
       "<c:barChart><c:ser>" + ser +
           "</c:ser></c:barChart>"
           "<c:catAx><c:tickLblPos val=\"low\"/></c:catAx><c:valAx><c:tickLblPos "
           "val=\"high\"/></c:valAx><c:valAx><c:tickLblPos val=\"none\"/></c:valAx>"
           "<c:valAx><c:delete val=\"1\"/><c:tickLblPos val=\"low\"/></c:valAx><c:catAx>"
           "<c:tickLblPos val=\"nextTo\"/></c:catAx><c:valAx><c:tickLblPos/></c:valAx>",
       // The first category axis is the chart's own, whose labels the record keeps.
       [](Dropped& d) { d.chart_label_positions = 2; }},
      {"drop, high-low and series lines, up/down bars and a data table",
       "<c:lineChart><c:ser>" + ser +
           "</c:ser><c:dropLines/><c:hiLowLines/><c:upDownBars/>"
           "</c:lineChart><c:barChart><c:grouping val=\"stacked\"/><c:ser>" +
           ser + "</c:ser><c:serLines/></c:barChart><c:dTable/>",
       [](Dropped& d) {
         // Five features of two groups and of the plot area each go to a counter of their own. The
         // high-low lines count because they belong to a line chart; on a stock chart, in a later
         // case, they are part of the kind and count nothing.
         d.chart_drop_lines = 1;
         d.chart_high_low_lines = 1;
         d.chart_up_down_bars = 1;
         d.chart_series_lines = 1;
         d.chart_data_tables = 1;
       }},
      {"candles of four stock series, as the file leaves them to the reader, as saved and as "
       "LibreOffice saves them",
       "<c:stockChart><c:ser>" + ser + "</c:ser><c:ser>" + ser + "</c:ser><c:ser>" + ser +
           "</c:ser><c:ser>" + ser +
           "</c:ser><c:hiLowLines/><c:upDownBars><c:upBars/>"
           "<c:downBars/></c:upDownBars></c:stockChart><c:stockChart><c:ser>" +
           ser + "</c:ser><c:ser>" + ser + "</c:ser><c:ser>" + ser + "</c:ser><c:ser>" + ser +
           "</c:ser><c:upDownBars><c:upBars><c:spPr><a:solidFill><a:srgbClr val=\"FFFFFF\"/>"
           "</a:solidFill></c:spPr></c:upBars><c:downBars><c:spPr><a:solidFill><a:srgbClr "
           "val=\"404040\"/></a:solidFill></c:spPr></c:downBars></c:upDownBars></c:stockChart>"
           "<c:stockChart><c:ser>" +
           ser + "</c:ser><c:ser>" + ser + "</c:ser><c:ser>" + ser + "</c:ser><c:ser>" + ser +
           "</c:ser><c:upDownBars><c:upBars><c:spPr><a:solidFill>"
           "<a:srgbClr val=\"f9f9f9\"/></a:solidFill></c:spPr></c:upBars><c:downBars><c:spPr>"
           "<a:solidFill><a:srgbClr val=\"454545\"/></a:solidFill></c:spPr></c:downBars>"
           "</c:upDownBars></c:stockChart>",
       [](Dropped&) {}},
      {"four stock series without up/down bars, drawn and saved as candles, and three",
       "<c:stockChart><c:ser>" + ser + "</c:ser><c:ser>" + ser + "</c:ser><c:ser>" + ser +
           "</c:ser><c:ser>" + ser +
           "</c:ser><c:hiLowLines/></c:stockChart><c:stockChart>"
           "<c:ser>" +
           ser + "</c:ser><c:ser>" + ser + "</c:ser><c:ser>" + ser +
           "</c:ser><c:hiLowLines/></c:stockChart>",
       [](Dropped& d) { d.chart_plain_stocks = 1; }},
      {"up/down bars of three stock series, and candles of colours of their own",
       "<c:stockChart><c:ser>" + ser + "</c:ser><c:ser>" + ser + "</c:ser><c:ser>" + ser +
           "</c:ser><c:upDownBars/></c:stockChart><c:stockChart><c:ser>" + ser + "</c:ser><c:ser>" +
           ser + "</c:ser><c:ser>" + ser + "</c:ser><c:ser>" + ser +
           "</c:ser><c:upDownBars><c:upBars><c:spPr><a:solidFill><a:srgbClr val=\"00B050\"/>"
           "</a:solidFill></c:spPr></c:upBars></c:upDownBars></c:stockChart>",
       [](Dropped& d) { d.chart_up_down_bars = 2; }},
      {"one series of columns in varied colours, and two",
       "<c:barChart><c:varyColors val=\"1\"/><c:ser>" + ser +
           "</c:ser></c:barChart>"
           "<c:lineChart><c:varyColors val=\"1\"/><c:ser>" +
           ser + "</c:ser><c:ser>" + ser + "</c:ser></c:lineChart>",
       [](Dropped& d) { d.chart_varied_series = 1; }},
      {"columns and a pie in 3-D",
       "<c:bar3DChart><c:ser>" + ser + "</c:ser></c:bar3DChart><c:pie3DChart><c:ser>" + ser +
           "</c:ser></c:pie3DChart>",
       [](Dropped& d) { d.chart_3d = 1; }},
      {"a filled radar and a pie of pie, against a radar of markers and a plain pie",
       "<c:radarChart><c:radarStyle val=\"filled\"/><c:ser>" + ser +
           "</c:ser></c:radarChart><c:radarChart><c:radarStyle val=\"marker\"/><c:ser>" + ser +
           "</c:ser></c:radarChart><c:ofPieChart><c:ofPieType val=\"bar\"/><c:ser>" + ser +
           "</c:ser></c:ofPieChart><c:pieChart><c:ser>" + ser + "</c:ser></c:pieChart>",
       [](Dropped& d) {
         // The record reads both plots as plainer kinds, a radar and a pie, so the series survive
         // and only the shape is lost. The marker radar and the ordinary pie in the same plot area
         // show that the kinds themselves are not what is counted.
         d.chart_filled_radars = 1;
         d.chart_split_pies = 1;
       }},
      {"bar gaps and overlaps of their own, against the written ones and none",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:gapWidth val=\"219\"/><c:overlap "
           "val=\"-27\"/></c:barChart><c:barChart><c:grouping val=\"stacked\"/><c:ser>" +
           ser +
           "</c:ser><c:gapWidth val=\"150\"/><c:overlap val=\"50\"/></c:barChart><c:barChart>"
           "<c:grouping val=\"percentStacked\"/><c:ser>" +
           ser +
           "</c:ser><c:gapWidth "
           "val=\"150\"/><c:overlap val=\"100\"/></c:barChart><c:barChart><c:ser>" +
           ser + "</c:ser><c:overlap val=\"0\"/></c:barChart><c:barChart><c:ser>" + ser +
           "</c:ser></c:barChart><c:lineChart><c:ser>" + ser +
           "</c:ser><c:gapWidth "
           "val=\"20\"/></c:lineChart>",
       [](Dropped& d) { d.chart_bar_spacing = 2; }},
      {"slices turned, holes of another size and bubbles scaled, sized by width or negative",
       "<c:pieChart><c:ser>" + ser +
           "</c:ser><c:firstSliceAng val=\"90\"/></c:pieChart>"
           "<c:doughnutChart><c:ser>" +
           ser +
           "</c:ser><c:firstSliceAng val=\"0\"/><c:holeSize "
           "val=\"10\"/></c:doughnutChart><c:doughnutChart><c:ser>" +
           ser +
           "</c:ser>"
           "<c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/></c:doughnutChart><c:pieChart>"
           "<c:ser>" +
           ser +
           "</c:ser><c:holeSize val=\"10\"/></c:pieChart><c:bubbleChart>"
           "<c:ser>" +
           ser +
           "</c:ser><c:bubbleScale val=\"50\"/></c:bubbleChart><c:bubbleChart>"
           "<c:ser>" +
           ser +
           "</c:ser><c:bubbleScale val=\"100\"/><c:showNegBubbles val=\"1\"/>"
           "</c:bubbleChart><c:bubbleChart><c:ser>" +
           ser +
           "</c:ser><c:bubbleScale "
           "val=\"100\"/><c:showNegBubbles val=\"0\"/></c:bubbleChart><c:bubbleChart><c:ser>" +
           ser + "</c:ser><c:sizeRepresents val=\"w\"/></c:bubbleChart><c:bubbleChart><c:ser>" +
           ser + "</c:ser><c:sizeRepresents val=\"area\"/></c:bubbleChart>",
       [](Dropped& d) {
         // The first pie is turned by 90 degrees and the first doughnut has a hole of 10; a hole
         // of 50 at angle 0 is what a save writes, and a hole size on a pie means nothing. Of the
         // bubbles, the scale of 50, the negative bubbles shown and the sizing by width count,
         // while 100, off and area do not.
         d.chart_slice_layout = 2;
         d.chart_bubble_scale = 3;
       }},
      {"series a chart filter hides, of bars and of lines, beside an extension of another kind",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:extLst><c:ext uri=\"{02D57815-91ED-43cb-92C2-"
           "25804820EDAC}\" " +
           c15 + "><c15:filteredBarSeries><c15:ser>" + ser +
           "</c15:ser>"
           "</c15:filteredBarSeries><c15:filteredBarSeries><c15:ser>" +
           ser +
           "</c15:ser>"
           "</c15:filteredBarSeries></c:ext></c:extLst></c:barChart><c:lineChart><c:ser>" +
           ser + "</c:ser><c:extLst><c:ext uri=\"{02D57815-91ED-43cb-92C2-25804820EDAC}\" " + c15 +
           "><c15:filteredLineSeries><c15:ser>" + ser +
           "</c15:ser></c15:filteredLineSeries>"
           "</c:ext><c:ext uri=\"{C3380CC4-5D6E-409C-BE32-E72D297353CC}\" xmlns:c16=\"http://"
           "schemas.microsoft.com/office/drawing/2014/chart\"><c16:uniqueId val=\"{1}\"/>"
           "</c:ext></c:extLst></c:lineChart>",
       [](Dropped& d) { d.chart_filtered_series = 3; }},
      {"areas and lines stacked to 100 %, against columns so stacked and plain stacks",
       "<c:areaChart><c:grouping val=\"percentStacked\"/><c:ser>" + ser +
           "</c:ser></c:areaChart><c:lineChart><c:grouping val=\"percentStacked\"/><c:ser>" + ser +
           "</c:ser></c:lineChart><c:area3DChart><c:grouping val=\"percentStacked\"/>"
           "<c:ser>" +
           ser +
           "</c:ser></c:area3DChart><c:barChart><c:grouping "
           "val=\"percentStacked\"/><c:ser>" +
           ser +
           "</c:ser><c:overlap val=\"100\"/>"
           "</c:barChart><c:areaChart><c:grouping val=\"stacked\"/><c:ser>" +
           ser + "</c:ser></c:areaChart><c:lineChart><c:grouping val=\"standard\"/><c:ser>" + ser +
           "</c:ser></c:lineChart>",
       [](Dropped& d) {
         // The area, the line and the 3-D area lose their stacking to 100%, as their kinds have no
         // such form in the record. Columns do have one, so the bar group adds nothing. The 3-D
         // area is counted a second time, for its depth.
         d.chart_full_stacks = 3;
         d.chart_3d = 1;
       }},
      {"empty and hidden cells as written", lines, [](Dropped&) {},
       "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/>"},
      {"empty cells as zero", lines, [](Dropped& d) { d.chart_blanks = 1; },
       "<c:dispBlanksAs val=\"zero\"/>"},
      {"empty cells spanned", lines, [](Dropped& d) { d.chart_blanks = 1; },
       "<c:dispBlanksAs val=\"span\"/>"},
      {"empty cells of the format's default", lines, [](Dropped& d) { d.chart_blanks = 1; },
       "<c:dispBlanksAs/>"},
      {"hidden cells plotted", lines, [](Dropped& d) { d.chart_hidden_cells = 1; },
       "<c:plotVisOnly val=\"0\"/>"},
      {"visible cells only, without a value", lines, [](Dropped&) {}, "<c:plotVisOnly/>"},
      {"two legend entries hidden, one shown", lines,
       [](Dropped& d) { d.chart_legend_entries = 2; },
       "<c:legend>" + entry(0, "<c:delete val=\"1\"/>") + entry(1, "<c:delete val=\"0\"/>") +
           entry(2, "<c:delete/>") + "</c:legend>"},
      {"titles of a secondary axis and titles that follow cells",
       "<c:barChart><c:ser>" + ser +
           "</c:ser><c:axId val=\"1\"/><c:axId val=\"2\"/>"
           "</c:barChart><c:lineChart><c:ser>" +
           ser +
           "</c:ser><c:axId val=\"3\"/><c:axId "
           "val=\"4\"/></c:lineChart><c:catAx><c:axId val=\"1\"/>" +
           rich_title("Month") + "</c:catAx><c:valAx><c:axId val=\"2\"/>" +
           linked_title("S!$A$1", "Sales") +
           "</c:valAx><c:catAx><c:axId val=\"3\"/><c:delete val=\"1\"/>" + rich_title("") +
           "</c:catAx><c:valAx><c:axId val=\"4\"/>" + rich_title("Share") + "</c:valAx>",
       [](Dropped& d) {
         // The title lost is "Share" on the secondary value axis; the empty title of the secondary
         // category axis has no text to lose. The two linked titles are the primary value axis's
         // and the chart's own: their cached text is kept, but the link to the cell is not.
         d.chart_axis_titles = 1;
         d.chart_linked_titles = 2;
       },
       linked_title("S!$B$1", "Report")},
      {"a scatter chart's titles of its horizontal and vertical value axes",
       "<c:scatterChart><c:ser>" + ser + "</c:ser></c:scatterChart><c:valAx><c:axPos val=\"l\"/>" +
           rich_title("Y") + "</c:valAx><c:valAx><c:axPos val=\"b\"/>" + rich_title("X") +
           "</c:valAx>",
       [](Dropped&) {}, rich_title("Points")},
      {"a stock chart's own high-low lines",
       "<c:stockChart><c:ser>" + ser + "</c:ser><c:ser>" + ser + "</c:ser><c:ser>" + ser +
           "</c:ser><c:hiLowLines/></c:stockChart>",
       [](Dropped&) {}},
      {"series a plot orders otherwise than it lists them, beside plots listing theirs in order",
       "<c:barChart><c:ser><c:idx val=\"0\"/><c:order val=\"1\"/>" + ser +
           "</c:ser><c:ser><c:idx val=\"1\"/><c:order val=\"0\"/>" + ser +
           "</c:ser></c:barChart><c:lineChart><c:ser><c:idx val=\"2\"/><c:order val=\"3\"/>" + ser +
           "</c:ser><c:ser><c:idx val=\"3\"/><c:order val=\"5\"/>" + ser + "</c:ser></c:lineChart>",
       [](Dropped& d) { d.chart_series_orders = 1; }},
      {"series listed in their order from 1, and series without order numbers",
       "<c:barChart><c:ser><c:idx val=\"1\"/><c:order val=\"1\"/>" + ser +
           "</c:ser><c:ser><c:idx val=\"2\"/><c:order val=\"2\"/>" + ser + "</c:ser><c:ser>" + ser +
           "</c:ser></c:barChart>",
       [](Dropped&) {}},
      {"what a group no record holds shows is the series' loss",
       "<c:barChart><c:ser>" + ser + "</c:ser></c:barChart><c:surfaceChart><c:ser><c:errBars/>" +
           ser + "</c:ser></c:surfaceChart>",
       [](Dropped&) {}},
  };
  for (const Case& c : cases) {
    // A fresh set is filled for each case and compared through its description. A failure then
    // prints a sentence naming what was and was not counted. The theme given is the default one,
    // which is what the pie case with accents spelled as numbers is judged against.
    Dropped want;
    c.want(want);
    EXPECT_EQ(
        chart::unkept_elements(parse(space(c.plot, c.chart_extra)), style::Theme()).describe(),
        want.describe())
        << c.what;
  }
  // The description joins its parts with commas and puts "and" before the last. Singular and
  // plural are chosen part by part. count() adds up the single losses, 1 + 1 + 2 = 4, and not the
  // number of kinds of loss, which is 3 here.
  Dropped all;
  all.chart_error_bars = 1;
  all.chart_labels = 1;
  all.chart_line_styles = 2;
  EXPECT_EQ(all.describe(),
            "1 set of chart error bars, 1 chart's data labels as set series by series and 2 "
            "chart series line styles");
  EXPECT_EQ(all.count(), 4u);
  // The parts come in a fixed order that does not depend on the order of assignment: the bar
  // outline is set after the axis counters but is named second. The warnings of an opened file are
  // built from these words, so a change of wording has to be made in the package tests too.
  Dropped looks;
  looks.chart_outline_dashes = 2;
  looks.chart_inverted_series = 1;
  looks.chart_axis_bounds = 2;
  looks.chart_log_scales = 1;
  looks.chart_axis_formats = 2;
  looks.chart_bar_outlines = 1;
  looks.chart_reversed_axes = 2;
  looks.chart_axis_crossings = 1;
  looks.chart_axis_units = 2;
  looks.chart_display_units = 1;
  looks.chart_label_positions = 2;
  EXPECT_EQ(looks.describe(),
            "2 dashed chart series outlines, 1 chart bar series outline, 1 chart series inverted "
            "if negative, 2 chart axes with fixed bounds, 1 chart axis on a log scale, 2 chart "
            "axis number formats, 2 chart axes in reverse order, 1 chart axis crossing point, 2 "
            "chart axes with fixed units, 1 chart axis display unit and 2 chart axis label "
            "positions");
  // Wordings with awkward plurals, where the possessive moves as well: "1 chart's data" against "2
  // charts' empty cells". The gridlines, set sixth, are named first, again by the fixed order.
  Dropped shapes;
  shapes.chart_filled_radars = 1;
  shapes.chart_split_pies = 2;
  shapes.chart_bar_spacing = 1;
  shapes.chart_slice_layout = 2;
  shapes.chart_bubble_scale = 1;
  shapes.chart_gridlines = 2;
  shapes.chart_blanks = 2;
  shapes.chart_hidden_cells = 1;
  shapes.chart_legend_entries = 3;
  shapes.chart_axis_titles = 1;
  shapes.chart_linked_titles = 2;
  EXPECT_EQ(shapes.describe(),
            "2 sets of chart gridlines, 2 charts' empty cells shown as zero or connected, 1 "
            "chart's data of hidden rows and columns, 3 chart legend entries hidden on their own, "
            "1 title of a chart's secondary or depth axis, 2 chart titles linked to cells, "
            "1 filled radar plot, 2 pies of pie or bars of pie, 1 chart bar gap or overlap, 2 "
            "chart first-slice angles or hole sizes and 1 chart bubble scale or negative bubbles");
  Dropped labels_and_slices;
  labels_and_slices.chart_label_formats = 2;
  labels_and_slices.chart_trendline_labels = 1;
  labels_and_slices.chart_exploded_series = 1;
  EXPECT_EQ(labels_and_slices.describe(),
            "2 charts' data labels in number formats of their own, 1 trend line label in a number "
            "format of its own and 1 pie or doughnut series pulled out from the centre");
  Dropped filtered;
  // The same counter is described at 1 and at 2, because the plural changes the end of the phrase
  // and not just the noun after the number. The orders and stacks below are checked both ways for
  // the same reason.
  filtered.chart_filtered_series = 1;
  EXPECT_EQ(filtered.describe(), "1 chart series hidden by a chart filter");
  filtered.chart_filtered_series = 2;
  EXPECT_EQ(filtered.describe(), "2 chart series hidden by chart filters");
  Dropped orders;
  orders.chart_series_orders = 1;
  EXPECT_EQ(orders.describe(), "1 chart's series order of its own");
  orders.chart_series_orders = 2;
  EXPECT_EQ(orders.describe(), "2 charts' series orders of their own");
  Dropped stacks;
  stacks.chart_full_stacks = 2;
  EXPECT_EQ(stacks.describe(), "2 area or line plots' stacking to 100%");
  stacks.chart_full_stacks = 1;
  EXPECT_EQ(stacks.describe(), "1 area or line plot's stacking to 100%");
}

// ---------------------------------------------------------------------------------------
// Writing chart parts: one golden part per kind

features::Trendline trendline() {
  // Sets nearly every optional field, so that a round trip would show a field that is lost. The
  // intercept is 0 on purpose of the check "intercept zero" below: a present 0 must be written,
  // where an absent one must not. The equation stays off while R squared is on, so a mix-up of the
  // two switches shows.
  features::Trendline t;
  t.kind = features::TrendlineKind::polynomial(3);
  t.name = "Trend";
  t.forward = 2;
  t.intercept = 0;
  t.display_r_squared = true;
  t.color = style::Color::rgb(0xC00000);
  t.width = 2.5f;
  t.dash = features::LineDash::Dash;
  return t;
}

// Builds the record the golden parts were written from, so a change to any value here changes
// those files. With the default two series it refers to columns B and C of "My Data".
Chart sample(ChartKind kind, std::size_t series = 2) {
  Chart c;
  c.id = 26;
  c.kind = kind;
  c.title = "Sales & costs";
  c.x_title = "Month";
  c.y_title = "Amount";
  c.legend = features::LegendPos::Bottom;
  c.style = 2;
  // One column letter per series, four in all. The index is not checked against the array, so a
  // request for more than four series would read past its end. Tests that need 5, 255 or 300
  // series ask for fewer and resize the list afterwards.
  const char* cols[] = {"B", "C", "B", "C"};
  for (std::size_t i = 0; i < series; ++i) {
    Series s;
    s.name = "'My Data'!$" + std::string(cols[i]) + "$1";
    s.categories = "'My Data'!$A$2:$A$9";
    s.values = "'My Data'!$" + std::string(cols[i]) + "$2:$" + cols[i] + "$9";
    // Only the second series has a colour of its own. A golden part thus shows both an automatic
    // and a fixed colour, and the marker test relies on series[1] being the coloured one.
    if (i == 1) s.color = style::Color::rgb(0x4472C4);
    c.series.push_back(s);
  }
  // Round trips compare whole records, so the sample must not hold what its kind cannot write.
  // Pies and doughnuts have no axes, hence no axis titles and no gridlines, and neither they nor
  // radars get a trend line. The check for an empty list guards series[0] when a chart of no
  // series is asked for.
  const bool pie = kind == ChartKind::Pie || kind == ChartKind::Doughnut;
  if (pie) {
    c.x_title.reset();
    c.y_title.reset();
    c.gridlines = false;
  } else if (kind != ChartKind::Radar && !c.series.empty()) {
    c.series[0].trendlines.push_back(trendline());
  }
  // Scatter and bubble charts place points by numbers, so the months, which are texts, give way to
  // the series' own values as x values. Bubbles need a third range and take the costs for it in
  // every series.
  if (kind == ChartKind::Scatter || kind == ChartKind::ScatterLines || kind == ChartKind::Bubble)
    for (auto& s : c.series) s.categories = s.values;
  if (kind == ChartKind::Bubble)
    for (auto& s : c.series) s.bubble_sizes = "'My Data'!$C$2:$C$9";
  return c;
}

// The record as a read gives it back: without identity, anchor or block.
Chart as_read(Chart c) {
  // The chart part alone does not hold the object's id or its place on the sheet, nor the block
  // the ranges were derived from, so a record read from the part has these at their defaults. The
  // parameter is a copy, and the caller's record keeps its values.
  c.id = 0;
  c.anchor = {};
  c.source.reset();
  c.by_rows = false;
  return c;
}

std::string golden_path(const std::string& name) {
  return std::string(plv_test_data_dir) + "/charts/" + name;
}

// Compares with the golden part, or writes it when CW_UPDATE_GOLDEN is set (to be looked at
// before it is committed).
void expect_golden(const std::string& name, const std::string& text) {
  // A missing golden file ends this function and not the test that called it, since ASSERT returns
  // from the function it stands in. The caller goes on to its round trip check.
  const std::string path = golden_path(name);
  // In update mode nothing is compared: the file is overwritten and the function returns, so a run
  // with the variable set passes whatever the writer produced. Binary mode on both sides keeps
  // line ends and bytes as they are on every platform.
  if (std::getenv("CW_UPDATE_GOLDEN")) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << "no golden part " << path;
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(text, ss.str()) << name;
  // The fresh text is checked by expat on every run, without any outside tool. xmllint is used if
  // the machine has it and looks at the file on disk, which equals the text whenever the
  // comparison above held. Its error output is folded into the result, so an empty string means it
  // had no complaint.
  EXPECT_EQ(write_check::expat_error(text), "") << name;
  if (peer_tools::have("command -v xmllint")) {
    EXPECT_EQ(peer_tools::run("xmllint --noout '" + path + "' 2>&1"), "") << name;
  }
}

// The order and the length carry weight. ChartsOfEveryKindComeBackThroughTheDrawing numbers its
// charts by this list, so its 17 entries put the first extended part at 18, and it uses the size
// to tell the two groups apart. Stock and Combo are missing because the plain two-series sample
// does not make a real one of either; they have checks of their own.
const std::vector<ChartKind> kClassic = {ChartKind::ColumnClustered,
                                         ChartKind::ColumnStacked,
                                         ChartKind::ColumnStacked100,
                                         ChartKind::BarClustered,
                                         ChartKind::BarStacked,
                                         ChartKind::BarStacked100,
                                         ChartKind::Line,
                                         ChartKind::LineMarkers,
                                         ChartKind::LineStacked,
                                         ChartKind::Pie,
                                         ChartKind::Doughnut,
                                         ChartKind::Area,
                                         ChartKind::AreaStacked,
                                         ChartKind::Scatter,
                                         ChartKind::ScatterLines,
                                         ChartKind::Bubble,
                                         ChartKind::Radar};

TEST(WriteChart, EveryKindMatchesItsGoldenPartAndReadsBackEqual) {
  const auto wb = book();
  for (ChartKind k : kClassic) {
    const Chart c = sample(k);
    const std::string text = chart::write_chart(wb, 0, c);
    expect_golden(std::string(features::name(k)) + ".xml", text);
    auto back = chart::read_chart(parse(text));
    ASSERT_TRUE(back) << features::name(k);
    // Equality of the whole record, not of chosen fields, is what ties the writer to the reader: a
    // field that is written but not read, or the reverse, fails here for the kind that uses it.
    // The golden comparison alone would not notice a reader that ignores an element.
    EXPECT_EQ(*back, as_read(c)) << features::name(k) << "\n" << text;
  }
  // Stock of four series is a stock chart with high-low lines and, as it is drawn, candles.
  Chart stock = sample(ChartKind::Stock, 4);
  // The sample puts a trend line on its first series, and the stock record compared below is one
  // without any. Four series are needed for open, high, low and close; with two the writer falls
  // back to a line chart, as a worked example shows.
  stock.series[0].trendlines.clear();
  const std::string text = chart::write_chart(wb, 0, stock);
  expect_golden("Stock.xml", text);
  EXPECT_NE(text.find("<c:hiLowLines/><c:upDownBars>"), std::string::npos);
  auto back = chart::read_chart(parse(text));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, as_read(stock));
}

// The markers lines with markers and scatter lines are drawn with are saved as they are
// drawn, circles in the series' colour outlined in white, and such a marker reads back as the
// kind's, not the series' own: it keeps following the series' colour. A marker that differs
// in anything stays the series' own.
TEST(WriteChart, MarkersOfLinesAreSavedInTheSeriesColourAndReadBackAsTheKinds) {
  const auto wb = book();
  for (ChartKind k : {ChartKind::LineMarkers, ChartKind::ScatterLines}) {
    SCOPED_TRACE(features::name(k));
    Chart c = sample(k);
    ASSERT_TRUE(c.series[1].color);
    const std::string text = chart::write_chart(wb, 0, c);
    // The marker is spelled out in full here: circle, size 7, filled with the series' colour, and
    // a white outline of 9525 units, 0.75 points. These four traits are what the reader matches
    // before it treats a marker as the kind's own.
    EXPECT_NE(text.find("<c:marker><c:symbol val=\"circle\"/><c:size val=\"7\"/><c:spPr>"
                        "<a:solidFill><a:srgbClr val=\"4472C4\"/></a:solidFill><a:ln w=\"9525\">"
                        "<a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill></a:ln></c:spPr>"
                        "</c:marker>"),
              std::string::npos)
        << text;
    auto back = read(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->series.size(), 2u);
    // The written marker must not come back as a field of the series. If it did, a later change of
    // the series' colour would leave the markers in the old one.
    EXPECT_FALSE(back->series[1].marker);
    EXPECT_EQ(back->series[1].color, c.series[1].color);
    // A marker of the series' own: another fill, size, shape or outline.
    const auto own = [&](features::SeriesMarker m) {
      // Each call copies the chart, gives the second series one marker and sends it through a save
      // and a read. The expression tests the read result before it touches the series, so a failed
      // read is reported as a failure and not as a crash.
      Chart o = c;
      o.series[1].marker = m;
      auto r = read(chart::write_chart(wb, 0, o));
      EXPECT_TRUE(r && r->series[1].marker == m) << m.symbol;
    };
    const auto white = style::Color::rgb(0xFFFFFF), blue = style::Color::rgb(0x4472C4);
    // Four of the markers differ from the drawn one in a single trait: fill, size, shape, and a
    // missing outline. Each alone is enough to make it the series' own. The fifth switches the
    // marker off, which must survive as well and not fall back to the kind's circle.
    own({"circle", 7, style::Color::rgb(0xFF0000), white});
    own({"circle", 8, blue, white});
    own({"square", 7, blue, white});
    own({"circle", 7, blue, std::nullopt});
    own({"none", std::nullopt, std::nullopt, std::nullopt});
    // A series without a colour of its own is drawn with the same circles in the colour of
    // its place; the file names the circle and leaves the fill to the reader, which then
    // fills it as it draws the line, and reads back as the kind's marker.
    Chart plain = c;
    // Without a colour the writer has nothing fixed to fill the circle with, so the expected
    // element goes straight from the size to the outline. On reading, neither a marker nor a
    // colour may appear, or the series would stop following the colour of its place.
    for (auto& s : plain.series) s.color.reset();
    const std::string plain_text = chart::write_chart(wb, 0, plain);
    EXPECT_NE(plain_text.find("<c:marker><c:symbol val=\"circle\"/><c:size val=\"7\"/><c:spPr>"
                              "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"FFFFFF\"/>"
                              "</a:solidFill></a:ln></c:spPr></c:marker>"),
              std::string::npos)
        << plain_text;
    auto plain_back = read(plain_text);
    ASSERT_TRUE(plain_back);
    for (const auto& s : plain_back->series) {
      EXPECT_FALSE(s.marker);
      EXPECT_FALSE(s.color);
    }
  }
}

// The labels' own place is saved on every group of a kind it fits and read back; a group of a
// kind it does not fit is saved without one, its labels where the kind draws them. Categories
// on tick marks are saved on every value axis that crosses categories, not on those of numbers.
TEST(WriteChart, LabelPlacesAndCategoriesOnTicksAreSavedWhereTheyFit) {
  using features::LabelPlace;
  const auto wb = book();
  // Moves on by one character after each match, which cannot count the same match twice. The tests
  // use it to require an exact number of elements, where a plain find would accept one too many.
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  struct Case {
    ChartKind kind;
    std::optional<ChartKind> second;  // the second series' kind, in a combination
    LabelPlace place;
    std::size_t placed;  // groups saved with the place
    const char* written;
    bool own = true;  // read back as the chart's own place: not where the kind draws labels
  };
  // The flag is false where the place is the one the kind draws anyway: outside the end for
  // clustered columns, the centre for stacked ones, above for lines. Such a place is written but
  // reads back as none of the chart's own. A count of 0 marks a place the kind does not allow,
  // such as outside the end on stacked columns; a combination can have one group of two that fits.
  const Case cases[] = {
      {ChartKind::ColumnClustered, std::nullopt, LabelPlace::InsideBase, 1, "inBase"},
      {ChartKind::ColumnClustered, std::nullopt, LabelPlace::OutsideEnd, 1, "outEnd", false},
      {ChartKind::ColumnStacked, std::nullopt, LabelPlace::Center, 1, "ctr", false},
      {ChartKind::Line, std::nullopt, LabelPlace::Above, 1, "t", false},
      {ChartKind::BarStacked, std::nullopt, LabelPlace::InsideEnd, 1, "inEnd"},
      {ChartKind::ColumnStacked100, std::nullopt, LabelPlace::OutsideEnd, 0, "outEnd"},
      {ChartKind::LineMarkers, std::nullopt, LabelPlace::Left, 1, "l"},
      {ChartKind::Line, std::nullopt, LabelPlace::Below, 1, "b"},
      {ChartKind::Scatter, std::nullopt, LabelPlace::Right, 1, "r"},
      {ChartKind::Bubble, std::nullopt, LabelPlace::Center, 1, "ctr"},
      {ChartKind::Area, std::nullopt, LabelPlace::Center, 0, "ctr"},
      {ChartKind::Pie, std::nullopt, LabelPlace::InsideEnd, 0, "inEnd"},
      {ChartKind::ColumnClustered, ChartKind::Line, LabelPlace::Center, 2, "ctr"},
      {ChartKind::ColumnClustered, ChartKind::Line, LabelPlace::InsideEnd, 1, "inEnd"},
  };
  for (const Case& c : cases) {
    // The variable has the name of the namespace alias. The calls below still compile, because a
    // name in front of :: is looked up among namespaces and types and the variable is passed over
    // there.
    Chart chart = sample(c.kind);
    if (c.second) chart.series[1].kind = *c.second;
    chart.data_labels = true;
    chart.label_place = c.place;
    const std::string text = chart::write_chart(wb, 0, chart);
    const std::string tag = std::string("<c:dLblPos val=\"") + c.written + "\"/>";
    SCOPED_TRACE(std::string(features::name(c.kind)) + " " + c.written);
    // Two counts are needed. The first requires the wanted place on the right number of groups;
    // the second counts label places of any value, so a group the place does not fit cannot have
    // been given some other one in its stead.
    EXPECT_EQ(count(text, tag), c.placed) << text;
    EXPECT_EQ(count(text, "<c:dLblPos "), c.placed);
    EXPECT_EQ(write_check::expat_error(text), "");
    auto back = read(text);
    ASSERT_TRUE(back);
    // A place that fits none of the chart's groups is not saved.
    EXPECT_EQ(back->label_place, c.placed > 0 && c.own ? std::optional(c.place) : std::nullopt);
    // The expected record takes over the place that was read, already checked above, so the
    // comparison below is about everything else. Combinations are left out of it: their sample has
    // a plain kind with a series of another kind, which is written and read as Combo.
    chart.label_place = back->label_place;
    if (!c.second) {
      EXPECT_EQ(*back, as_read(chart));
    }
  }
  for (ChartKind kind : {ChartKind::Area, ChartKind::LineMarkers, ChartKind::ColumnStacked,
                         ChartKind::BarClustered, ChartKind::Combo}) {
    SCOPED_TRACE(features::name(kind));
    Chart chart = sample(kind);
    chart.categories_on_ticks = true;
    // The second series goes to the secondary axes, which gives the chart two value axes, each
    // crossing categories of its own. That is why the count below is 2 for the combination and 1
    // otherwise, and why "between" must not appear at all.
    if (kind == ChartKind::Combo) {
      chart.series[0].kind = ChartKind::ColumnClustered;
      chart.series[1].kind = ChartKind::Line;
      chart.series[1].secondary = true;
    }
    const std::string text = chart::write_chart(wb, 0, chart);
    EXPECT_EQ(count(text, "<c:crossBetween val=\"midCat\"/>"), kind == ChartKind::Combo ? 2u : 1u)
        << text;
    EXPECT_EQ(count(text, "<c:crossBetween val=\"between\"/>"), 0u);
    auto back = read(text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->categories_on_ticks);
    if (kind != ChartKind::Combo) {
      EXPECT_EQ(*back, as_read(chart));
    }
  }
  // Scatter points stand by their numbers: no categories to set on ticks.
  Chart scatter = sample(ChartKind::Scatter);
  // Both axes of a scatter chart are value axes and neither crosses categories, so the setting has
  // no place to be written, although the record carries it.
  scatter.categories_on_ticks = true;
  EXPECT_EQ(count(chart::write_chart(wb, 0, scatter), "midCat"), 0u);
}

TEST(WriteChart, CombinationsAndTheirAxes) {
  const auto wb = book();
  Chart combo = sample(ChartKind::Combo);
  // The first series keeps no kind of its own while the second asks for lines. In a combination, a
  // series without one is drawn and written as clustered columns, and the group order follows the
  // series.
  combo.series[1].kind = ChartKind::Line;
  std::string text = chart::write_chart(wb, 0, combo);
  expect_golden("Combo.xml", text);
  EXPECT_EQ(text.find("<c:barChart>"),
            text.find("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"));
  EXPECT_NE(text.find("<c:lineChart><c:grouping val=\"standard\"/><c:varyColors "
                      "val=\"0\"/><c:ser><c:idx val=\"1\"/>"),
            std::string::npos);
  auto back = chart::read_chart(parse(text));
  ASSERT_TRUE(back);
  // A series of no kind of its own reads back with the kind it was drawn as.
  const auto drawn_as = [](Chart c) {
    // A read names the kind of every series in a combination, so the record that went in without
    // one for its first series cannot equal what comes back. This fills in the columns that were
    // written, on top of what as_read() removes.
    c = as_read(c);
    c.series[0].kind = ChartKind::ColumnClustered;
    return c;
  };
  EXPECT_EQ(*back, drawn_as(combo));

  Chart secondary = sample(ChartKind::Combo);
  // The secondary pair gets the axis ids 3 and 4. Its value axis stands at the right and crosses
  // at the maximum, which puts it on the side opposite the primary one; crossing at zero would
  // draw both on the same side.
  secondary.series[1].kind = ChartKind::BarStacked;
  secondary.series[1].secondary = true;
  text = chart::write_chart(wb, 0, secondary);
  expect_golden("ComboSecondary.xml", text);
  EXPECT_NE(text.find("<c:barChart><c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/>"),
            std::string::npos);
  EXPECT_NE(text.find("<c:axId val=\"3\"/><c:axId val=\"4\"/></c:barChart>"), std::string::npos);
  EXPECT_NE(text.find("<c:valAx><c:axId val=\"4\"/><c:scaling><c:orientation val=\"minMax\"/>"
                      "</c:scaling><c:delete val=\"0\"/><c:axPos val=\"r\"/>"),
            std::string::npos);
  EXPECT_NE(text.find("<c:crossAx val=\"3\"/><c:crosses val=\"max\"/>"), std::string::npos);
  back = chart::read_chart(parse(text));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, drawn_as(secondary));

  // Volume beside open, high, low and close on the secondary axes, as Excel's stock chart with
  // volume: the four stock series stay a stock group with its candles, as they are drawn,
  // where they were columns. Two stock series make no stock group and are written as columns,
  // which the save names.
  Chart volume = sample(ChartKind::Combo, 2);
  // The sample can supply no more than four series, so the list is widened here with copies of the
  // second one. Series 0 becomes the volume in columns, and 1 to 4 become the stock series on the
  // secondary axes.
  volume.series.resize(5, volume.series[1]);
  for (std::size_t i = 1; i < 5; ++i) {
    volume.series[i].kind = ChartKind::Stock;
    volume.series[i].secondary = true;
    volume.series[i].trendlines.clear();
  }
  volume.series[0].kind = ChartKind::ColumnClustered;
  text = chart::write_chart(wb, 0, volume);
  EXPECT_EQ(chart::combination_changes(volume), 0u);
  // Returns the text between the first opening tag of a group and its first closing tag, or an
  // empty string where the group is missing. The text is captured by reference, so after the later
  // write the same helper looks at the new part.
  const auto group = [&](std::string_view name) {
    const auto from = text.find("<c:" + std::string(name) + ">");
    const auto to = text.find("</c:" + std::string(name) + ">");
    return from == std::string::npos ? std::string() : text.substr(from, to - from);
  };
  const std::string stock_group = group("stockChart");
  // The first and last stock series must both be inside this one group, on the secondary axes and
  // with the candles' bars. The check on the column group below makes sure that series 1 has not
  // been written there as well.
  EXPECT_NE(stock_group.find("<c:ser><c:idx val=\"1\"/>"), std::string::npos) << text;
  EXPECT_NE(stock_group.find("<c:ser><c:idx val=\"4\"/>"), std::string::npos);
  EXPECT_NE(stock_group.find("<c:hiLowLines/><c:upDownBars>"), std::string::npos);
  EXPECT_NE(stock_group.find("<c:axId val=\"3\"/><c:axId val=\"4\"/>"), std::string::npos);
  EXPECT_EQ(group("barChart").find("<c:idx val=\"1\"/>"), std::string::npos);
  back = chart::read_chart(parse(text));
  ASSERT_TRUE(back);
  // Compares the records through their JSON form, so a difference is printed as readable text.
  // as_read() suffices here without drawn_as(), because every series was given a kind.
  const auto json = [](const Chart& c) {
    std::string out;
    cellwright_core::json::Writer w(out);
    features::write(w, c);
    return out;
  };
  EXPECT_EQ(json(*back), json(as_read(volume)));
  // Three series remain, the columns and two stock series. Two are too few for a stock group, so
  // both are written as columns, and combination_changes() reports 2 so that a save can say so.
  // With four it reported 0.
  volume.series.resize(3);
  EXPECT_EQ(chart::combination_changes(volume), 2u);
  text = chart::write_chart(wb, 0, volume);
  EXPECT_EQ(group("stockChart"), "");

  // A combination without series still has to give a plot the reader accepts, so one empty column
  // group is written. A plot area without a group would read back as no chart.
  Chart empty;
  empty.kind = ChartKind::Combo;
  text = chart::write_chart(wb, 0, empty);
  EXPECT_NE(text.find("<c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"
                      "<c:varyColors val=\"0\"/><c:dLbls>"),
            std::string::npos);

  // The forecast sheet's column chart with line series is written as a combination, so the
  // lines stay lines.
  Chart forecast = sample(ChartKind::ColumnClustered, 3);
  // The record's kind says columns, but two of its series ask for lines. written_kind() looks at
  // the series and answers Combo, while the plain sample keeps its kind. After the round trip each
  // series names its own kind, so the lines no longer depend on the chart's.
  forecast.series[1].kind = ChartKind::Line;
  forecast.series[2].kind = ChartKind::Line;
  EXPECT_EQ(chart::written_kind(forecast), ChartKind::Combo);
  EXPECT_EQ(chart::written_kind(sample(ChartKind::ColumnClustered)), ChartKind::ColumnClustered);
  text = chart::write_chart(wb, 0, forecast);
  back = chart::read_chart(parse(text));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->kind, ChartKind::Combo);
  ASSERT_EQ(back->series.size(), 3u);
  EXPECT_EQ(back->series[0].kind, ChartKind::ColumnClustered);
  EXPECT_EQ(back->series[1].kind, ChartKind::Line);
  EXPECT_EQ(back->series[2].kind, ChartKind::Line);
}

TEST(WriteChart, WorkedExamples) {
  // Every case starts from the two-series column sample, changes it, and lists pieces the part
  // must contain and pieces it must not. The forbidden pieces matter as much: several cases are
  // about an element being left out, which no search for a present piece could show.
  const auto wb = book();
  struct Case {
    const char* what;
    std::function<void(Chart&)> change;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Styles 0 and 49 are not written and 48 is, so the upper end of the range that is written is
  // 48. A stock chart made of two series comes out as a line chart. A literal name loses its
  // quotes in the part, while a name that is a reference gains a cache: A1 holds Month.
  const std::vector<Case> cases = {
      {"the sheet name is quoted",
       [](Chart&) {},
       {"<c:f>'My Data'!$B$2:$B$9</c:f>", "<c:f>'My Data'!$A$2:$A$9</c:f>"},
       {}},
      {"a 2.5 pt trend line", [](Chart&) {}, {"<a:ln w=\"31750\" cap=\"rnd\">"}, {}},
      {"widths are clamped",
       [](Chart& c) {
         // A width of 2000 points is cut to 1584, which is 20,116,800 units at 12,700 to the
         // point. The first trend line is then copied and the copy set to 0, so one part shows
         // both ends of the range; 0 is written as it is and not left out.
         c.series[0].trendlines[0].width = 2000;
         c.series[0].trendlines.push_back(c.series[0].trendlines[0]);
         c.series[0].trendlines[1].width = 0;
       },
       {"w=\"20116800\"", "w=\"0\""},
       {}},
      {"a trend line without format or forward",
       [](Chart& c) { c.series[0].trendlines = {features::Trendline{}}; },
       {"<c:trendline><c:trendlineType val=\"linear\"/><c:dispRSqr val=\"0\"/><c:dispEq "
        "val=\"0\"/></c:trendline>"},
       {"<c:forward"}},
      {"intercept zero", [](Chart&) {}, {"<c:intercept val=\"0\"/>"}, {}},
      {"a stock chart of two series is a line chart",
       [](Chart& c) { c.kind = ChartKind::Stock; },
       {"<c:lineChart><c:grouping val=\"standard\"/>"},
       {"<c:stockChart>"}},
      {"style 0", [](Chart& c) { c.style = 0; }, {}, {"<c:style "}},
      {"style 49", [](Chart& c) { c.style = 49; }, {}, {"<c:style "}},
      {"style 48", [](Chart& c) { c.style = 48; }, {"<c:style val=\"48\"/>"}, {}},
      {"a pivot name of blanks", [](Chart& c) { c.pivot = "  "; }, {}, {"pivotSource"}},
      {"a pivot name",
       [](Chart& c) { c.pivot = " P&Q "; },
       {"<c:pivotSource><c:name>P&amp;Q</c:name><c:fmtId val=\"0\"/></c:pivotSource>"},
       {}},
      {"an empty title",
       [](Chart& c) {
         // The two empty titles end differently. An empty chart title means a deleted one and sets
         // the switch; an empty axis title is written as a title element with an empty text, which
         // keeps it apart from having no title.
         c.title = "";
         c.x_title = "";
       },
       {"<c:autoTitleDeleted val=\"1\"/>",
        "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr/></a:pPr><a:r>"
        "<a:t></a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title>"},
       {"<c:autoTitleDeleted val=\"0\"/>"}},
      {"a title of two lines",
       [](Chart& c) { c.title = "A\nB"; },
       {"<a:t>A</a:t></a:r></a:p><a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:t>B</a:t>"},
       {}},
      {"a literal series name is written without its quotes",
       [](Chart& c) { c.series[0].name = "\"FY2024\""; },
       {"<c:tx><c:v>FY2024</c:v></c:tx>"},
       {"<c:f>FY2024</c:f>"}},
      {"a series name that is a reference",
       [](Chart& c) { c.series[0].name = "A1"; },
       {"<c:tx><c:strRef><c:f>A1</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>"
        "Month</c:v></c:pt></c:strCache></c:strRef></c:tx>"},
       {}},
      {"clustered columns have no overlap", [](Chart&) {}, {}, {"<c:overlap"}},
      {"stacked bars overlap",
       [](Chart& c) { c.kind = ChartKind::BarStacked100; },
       {"<c:barDir val=\"bar\"/><c:grouping val=\"percentStacked\"/>", "<c:overlap val=\"100\"/>",
        "<c:axPos val=\"l\"/>"},
       {}},
      {"pie series carry no trend lines",
       [](Chart& c) { c.kind = ChartKind::Pie; },
       {},
       {"<c:trendline>", "<c:catAx>"}},
  };
  for (const Case& c : cases) {
    // A fresh sample is taken for each case, so a change cannot leak into the next one. The
    // well-formedness check runs for every case, also for those whose pieces are found.
    Chart ch = sample(ChartKind::ColumnClustered);
    c.change(ch);
    const std::string text = chart::write_chart(wb, 0, ch);
    for (const auto& p : c.present)
      EXPECT_NE(text.find(p), std::string::npos) << c.what << ": " << p;
    for (const auto& a : c.absent)
      EXPECT_EQ(text.find(a), std::string::npos) << c.what << ": " << a;
    EXPECT_EQ(write_check::expat_error(text), "") << c.what;
  }
  // A literal name survives a round trip as a literal.
  Chart ch = sample(ChartKind::ColumnClustered);
  // The quotes are what marks a name as text. If they were lost in the part's round trip, FY2024
  // would come back as something that could be read as a cell reference, since it has the form of
  // one.
  ch.series[0].name = "\"FY2024\"";
  auto back = chart::read_chart(parse(chart::write_chart(wb, 0, ch)));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->series[0].name, "\"FY2024\"");
}

// A chart of one series without a title of its own shows the series' name as its automatic
// title; a save keeps that title shown, and one deleted stays deleted through a read, so that
// what the chart draws and what another program shows of the saved file agree.
TEST(WriteChart, AutomaticTitlesAreKeptShownOrDeleted) {
  const auto wb = book();
  struct Case {
    const char* what;
    ChartKind kind;
    std::size_t series;
    std::optional<std::string> title;
    const char* deleted;  // the autoTitleDeleted value written
  };
  // The switch is 0 in one situation: exactly one series and no title in the record. An empty
  // title, two series or no series give 1. The kind and the legend do not matter, which the pie,
  // the scatter chart and the bars without a legend are there to show.
  const std::vector<Case> cases = {
      {"a pie of one series", ChartKind::Pie, 1, std::nullopt, "0"},
      {"columns of one series", ChartKind::ColumnClustered, 1, std::nullopt, "0"},
      {"bars of one series, no legend", ChartKind::BarClustered, 1, std::nullopt, "0"},
      {"a scatter chart of one series", ChartKind::Scatter, 1, std::nullopt, "0"},
      {"one series whose title is deleted", ChartKind::ColumnClustered, 1, "", "1"},
      {"columns of two series", ChartKind::ColumnClustered, 2, std::nullopt, "1"},
      {"a pie of two series", ChartKind::Pie, 2, std::nullopt, "1"},
      {"a chart of no series", ChartKind::ColumnClustered, 0, std::nullopt, "1"},
  };
  for (const Case& c : cases) {
    Chart ch = sample(c.kind, c.series);
    ch.title = c.title;
    if (c.kind == ChartKind::BarClustered) ch.legend = features::LegendPos::None;
    const std::string text = chart::write_chart(wb, 0, ch);
    // The searched text begins with the chart element, so the switch must be its first child. A
    // title would have to stand before it; the check below states that separately, as none of
    // these records has a title to write.
    EXPECT_NE(text.find(std::string("<c:chart><c:autoTitleDeleted val=\"") + c.deleted + "\"/>"),
              std::string::npos)
        << c.what << "\n"
        << text;
    EXPECT_EQ(text.find("<c:chart><c:title>"), std::string::npos) << c.what;
    const auto back = chart::read_chart(parse(text));
    ASSERT_TRUE(back) << c.what;
    // An empty title and no title are two states, and the comparison of optionals keeps them
    // apart. A read that turned the deleted title into none would bring the series' name back as
    // the automatic title.
    EXPECT_EQ(back->title, c.title) << c.what;
  }
  // Read from a file: a deleted automatic title of one series is an empty title; one not
  // deleted (or a file that does not say) is no title, drawn as the series' name, and so is a
  // title element without a text element over a named series; several series (or one without
  // a name) have no automatic title unless the file has such an element, which then shows
  // "Chart Title" (a pie its first series' name).
  const std::string one =
      "<c:barChart><c:ser><c:val><c:numRef><c:f>A1</c:f></c:numRef></c:val>"
      "</c:ser></c:barChart>";
  const std::string pair =
      "<c:ser><c:val><c:numRef><c:f>A1</c:f></c:numRef></c:val></c:ser>"
      "<c:ser><c:val><c:numRef><c:f>B1</c:f></c:numRef></c:val></c:ser>";
  const std::string two = "<c:barChart>" + pair + "</c:barChart>";
  struct Read {
    std::string plot, chart;
    std::optional<std::string> title;
  };
  // The switch matters only without a title element: with one, "Chart Title" appears even though
  // the switch says deleted. An element with an empty paragraph does have text content, and gives
  // no title. Of several series only a pie's or doughnut's first one can lend its name, from a
  // cached cell or a literal; without a name there, "Chart Title" is used again.
  const std::vector<Read> reads = {
      {one, "<c:autoTitleDeleted val=\"1\"/>", ""},
      {one, "<c:autoTitleDeleted/>", ""},
      {one, "<c:autoTitleDeleted val=\"0\"/>", std::nullopt},
      {one, "", std::nullopt},
      {one, "<c:title><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"1\"/>",
       "Chart Title"},
      {"<c:barChart><c:ser><c:tx><c:v>Sales</c:v></c:tx><c:val><c:numRef><c:f>A1</c:f>"
       "</c:numRef></c:val></c:ser></c:barChart>",
       "<c:title><c:overlay val=\"0\"/></c:title>", std::nullopt},
      {two, "<c:autoTitleDeleted val=\"1\"/>", std::nullopt},
      {two, "<c:title><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>",
       "Chart Title"},
      {"<c:barChart/>", "<c:title/>", "Chart Title"},
      {two, "<c:title><c:tx><c:rich><a:p/></c:rich></c:tx></c:title>", std::nullopt},
      {"<c:pieChart>" + pair + "</c:pieChart>", "<c:title/>", "Chart Title"},
      {"<c:doughnutChart><c:ser><c:tx><c:strRef><c:f>B1</c:f><c:strCache><c:pt idx=\"0\"><c:v>"
       "Sales</c:v></c:pt></c:strCache></c:strRef></c:tx></c:ser><c:ser><c:tx><c:v>Cost</c:v>"
       "</c:tx></c:ser></c:doughnutChart>",
       "<c:title/>", "Sales"},
      {"<c:pieChart><c:ser><c:tx><c:v>Cost</c:v></c:tx></c:ser>" + pair + "</c:pieChart>",
       "<c:title/>", "Cost"},
  };
  for (const Read& r : reads) {
    const auto got = read(space(r.plot, r.chart));
    ASSERT_TRUE(got) << r.chart;
    EXPECT_EQ(got->title, r.title) << r.chart << " of " << got->series.size() << " series";
  }
}

TEST(WriteChart, DateCategoriesAreCachedAsTheirCellsShowThem) {
  cellwright_formula::install_model_syntax();
  workbook::Workbook wb;
  auto& sh = *wb.sheets[0];
  // The cells in column A hold plain numbers; only the style makes them dates. The style is
  // registered with the workbook first and the cells then carry the handle that intern() returned,
  // so the writer has to go from the cell to its style to learn the format.
  style::Style dated;
  dated.num_fmt = style::NumFmtCode(std::string("yyyy-mm-dd"));
  const auto date_style = wb.styles.intern(dated);
  for (std::uint32_t r = 0; r < 3; ++r) {
    // Column A gets three serial numbers seven apart with the date format, B the values, C texts,
    // and D plain numbers such as 2024. D is the contrast to A: numbers as well, but without a
    // date format, so they are treated as labels.
    sh.set_value(r, 0, Value::number(46027 + 7 * r));
    sh.set_style(r, 0, date_style);
    sh.set_value(r, 1, Value::number(5 + r));
    sh.set_value(r, 2, Value::text(r == 0 ? "Jan" : "Feb"));
    sh.set_value(r, 3, Value::number(2024 + r));
  }
  Chart ch;
  ch.kind = ChartKind::Line;
  Series s;
  s.values = "Sheet1!$B$1:$B$3";
  s.categories = "Sheet1!$A$1:$A$3";
  ch.series = {s};
  // Numbers shown as dates: a number cache in the cells' format, as Excel writes them.
  const std::string text = chart::write_chart(wb, 0, ch);
  // The cache keeps the serial numbers and puts the cells' format beside them. Had the dates been
  // cached as texts, a reader could no longer lay them out by time.
  EXPECT_NE(text.find("<c:cat><c:numRef><c:f>Sheet1!$A$1:$A$3</c:f><c:numCache><c:formatCode>"
                      "yyyy-mm-dd</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>46027"
                      "</c:v></c:pt>"),
            std::string::npos)
      << text;
  EXPECT_EQ(write_check::expat_error(text), "");
  // The category axis labels them in the same format, linked to the cells, so that a reader
  // that takes the axis's format (LibreOffice) shows dates, not serial numbers.
  EXPECT_NE(text.find("<c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"minMax\"/>"
                      "</c:scaling><c:delete val=\"0\"/><c:axPos val=\"b\"/><c:numFmt "
                      "formatCode=\"yyyy-mm-dd\" sourceLinked=\"1\"/>"),
            std::string::npos)
      << text;
  // Texts and plain numbers stay text caches, on an axis in General.
  for (const char* cats : {"Sheet1!$C$1:$C$3", "Sheet1!$D$1:$D$3"}) {
    // The same chart is written again with the other two columns as categories. Both must use the
    // text form, and the date format must be gone from the whole part, the axis included, so it
    // cannot have stuck from the first write.
    ch.series[0].categories = cats;
    const std::string plain = chart::write_chart(wb, 0, ch);
    EXPECT_NE(plain.find("<c:cat><c:strRef>"), std::string::npos) << cats;
    EXPECT_EQ(plain.find("formatCode=\"yyyy-mm-dd\""), std::string::npos) << cats;
  }
}

// The category axis's label position and its layout of dates (a date axis and its unit, or
// text whatever the categories hold) read into the record, write back as read, and read again
// the same; a chart that names none writes Excel's defaults.
TEST(WriteChart, TheCategoryAxisKeepsItsLabelsAndDates) {
  using features::CategoryAxis;
  using features::DateUnit;
  using features::TickLabels;
  // The fields after `written` have defaults that suit the axes without a label step, so only the
  // date cases with a major unit spell them out. `written` is the piece of the saved axis that
  // carries the setting, not the whole axis.
  struct Case {
    std::string group, axis;  // the axis element's inside after its id
    TickLabels labels;
    CategoryAxis layout;
    DateUnit unit;
    std::string written;               // what the save writes of it
    std::optional<double> major = {};  // a date axis's label step
    DateUnit major_unit = DateUnit::Auto;
  };
  const std::string ids = "<c:axId val=\"1\"/><c:axId val=\"2\"/>";
  // A hidden axis reads as one without labels and is saved as such, not as deleted. An axis
  // without the auto element reads as text, the same as auto set to 0, and is saved with the 0. A
  // date axis without a unit writes none, so the choice stays with the reader.
  const Case cases[] = {
      {"lineChart",
       "<c:catAx><c:axId val=\"1\"/><c:tickLblPos val=\"low\"/><c:auto val=\"1\"/>"
       "</c:catAx>",
       TickLabels::Low, CategoryAxis::Auto, DateUnit::Auto, "<c:tickLblPos val=\"low\"/>"},
      {"barChart",
       "<c:catAx><c:axId val=\"1\"/><c:tickLblPos val=\"high\"/><c:auto val=\"1\"/>"
       "</c:catAx>",
       TickLabels::High, CategoryAxis::Auto, DateUnit::Auto, "<c:tickLblPos val=\"high\"/>"},
      {"lineChart",
       "<c:catAx><c:axId val=\"1\"/><c:tickLblPos val=\"none\"/><c:auto val=\"1\"/>"
       "</c:catAx>",
       TickLabels::None, CategoryAxis::Auto, DateUnit::Auto, "<c:tickLblPos val=\"none\"/>"},
      {"lineChart",
       "<c:catAx><c:axId val=\"1\"/><c:delete val=\"1\"/><c:auto val=\"1\"/></c:catAx>",
       TickLabels::None, CategoryAxis::Auto, DateUnit::Auto, "<c:tickLblPos val=\"none\"/>"},
      {"scatterChart",
       "<c:valAx><c:axId val=\"1\"/><c:axPos val=\"b\"/><c:tickLblPos val=\"low\"/></c:valAx>",
       TickLabels::Low, CategoryAxis::Auto, DateUnit::Auto, "<c:tickLblPos val=\"low\"/>"},
      {"lineChart", "<c:catAx><c:axId val=\"1\"/><c:auto val=\"0\"/></c:catAx>", TickLabels::NextTo,
       CategoryAxis::Text, DateUnit::Auto, "<c:auto val=\"0\"/>"},
      {"areaChart", "<c:dateAx><c:axId val=\"1\"/><c:baseTimeUnit val=\"months\"/></c:dateAx>",
       TickLabels::NextTo, CategoryAxis::Date, DateUnit::Months,
       "<c:auto val=\"1\"/><c:lblOffset val=\"100\"/><c:baseTimeUnit val=\"months\"/>"
       "</c:dateAx>"},
      {"lineChart",
       "<c:dateAx><c:axId val=\"1\"/><c:baseTimeUnit val=\"days\"/><c:majorUnit val=\"3\"/>"
       "<c:majorTimeUnit val=\"months\"/></c:dateAx>",
       TickLabels::NextTo, CategoryAxis::Date, DateUnit::Days,
       "<c:baseTimeUnit val=\"days\"/><c:majorUnit val=\"3\"/><c:majorTimeUnit "
       "val=\"months\"/></c:dateAx>",
       3.0, DateUnit::Months},
      {"lineChart", "<c:dateAx><c:axId val=\"1\"/><c:majorUnit val=\"7\"/></c:dateAx>",
       TickLabels::NextTo, CategoryAxis::Date, DateUnit::Auto,
       "<c:lblOffset val=\"100\"/><c:majorUnit val=\"7\"/></c:dateAx>", 7.0},
      // A huge step is written in the fewest digits that read back as it, not in 301.
      {"lineChart", "<c:dateAx><c:axId val=\"1\"/><c:majorUnit val=\"1e300\"/></c:dateAx>",
       TickLabels::NextTo, CategoryAxis::Date, DateUnit::Auto,
       "<c:majorUnit val=\"1E300\"/></c:dateAx>", 1e300},
      {"lineChart", "<c:dateAx><c:axId val=\"1\"/></c:dateAx>", TickLabels::NextTo,
       CategoryAxis::Date, DateUnit::Auto,
       "<c:auto val=\"1\"/><c:lblOffset val=\"100\"/></c:dateAx>"},
      {"lineChart", "<c:catAx><c:axId val=\"1\"/><c:auto val=\"1\"/></c:catAx>", TickLabels::NextTo,
       CategoryAxis::Auto, DateUnit::Auto,
       "<c:tickLblPos val=\"nextTo\"/><c:crossAx val=\"2\"/><c:crosses val=\"autoZero\"/>"
       "<c:auto val=\"1\"/>"},
      {"lineChart", "<c:catAx><c:axId val=\"1\"/></c:catAx>", TickLabels::NextTo,
       CategoryAxis::Text, DateUnit::Auto, "<c:auto val=\"0\"/>"},
  };
  const auto wb = book();
  for (const Case& c : cases) {
    // The group names the axes 1 and 2, the case supplies axis 1, and a bare value axis with id 2
    // completes the pair. In the scatter case axis 1 is a value axis as well, and its bottom
    // position marks it as the x axis.
    const std::string part = space("<c:" + c.group +
                                   "><c:ser><c:val><c:numRef><c:f>'My Data'!"
                                   "$B$2:$B$9</c:f></c:numRef></c:val></c:ser>" +
                                   ids + "</c:" + c.group + ">" + c.axis +
                                   "<c:valAx><c:axId val=\"2\"/>"
                                   "</c:valAx>");
    const auto got = read(part);
    ASSERT_TRUE(got) << c.axis;
    EXPECT_EQ(got->category_labels, c.labels) << c.axis;
    EXPECT_EQ(got->category_axis, c.layout) << c.axis;
    EXPECT_EQ(got->date_unit, c.unit) << c.axis;
    EXPECT_EQ(got->date_major, c.major) << c.axis;
    EXPECT_EQ(got->date_major_unit, c.major_unit) << c.axis;
    // What the record now holds must not be reported as lost too. This ties the list of losses to
    // the reader: a setting the reader learns to keep has to leave the count.
    EXPECT_EQ(chart::unkept_elements(parse(part), style::Theme()).count(), 0u) << c.axis;
    const std::string text = chart::write_chart(wb, 0, *got);
    EXPECT_NE(text.find(c.written), std::string::npos) << c.axis << "\n" << text;
    EXPECT_EQ(write_check::expat_error(text), "") << c.axis;
    const auto back = chart::read_chart(parse(text));
    ASSERT_TRUE(back) << c.axis;
    // The second read is compared with the first, not with the case's fields, so anything else the
    // part says has to be stable as well. A default that the writer adds and the reader takes for
    // a setting would show here.
    EXPECT_EQ(*back, *got) << c.axis;
  }
  // The category axis of a combination with a secondary pair keeps them too, and its title.
  Chart combo = sample(ChartKind::Combo);
  // With a secondary pair the part has two category axes. The settings and the title belong to the
  // primary one, so a reader that took the last category axis, or the hidden secondary one, would
  // lose them.
  combo.series[1].secondary = true;
  combo.category_labels = TickLabels::Low;
  combo.category_axis = CategoryAxis::Date;
  const std::string written = chart::write_chart(wb, 0, combo);
  const auto back = chart::read_chart(parse(written));
  ASSERT_TRUE(back) << written;
  EXPECT_EQ(back->category_labels, TickLabels::Low) << written;
  EXPECT_EQ(back->category_axis, CategoryAxis::Date);
  EXPECT_EQ(back->x_title, "Month");
}

// ---------------------------------------------------------------------------------------
// Extended chart parts

const std::vector<ChartKind> kExtended = {ChartKind::Histogram, ChartKind::Waterfall,
                                          ChartKind::Funnel,    ChartKind::Treemap,
                                          ChartKind::Sunburst,  ChartKind::BoxWhisker};

// The record after a read has put the hidden names back.
Chart with_names(Chart c, const std::vector<std::string>& formulas) {
  // An extended chart part refers to its ranges through hidden names with a running number, and
  // that number is the index into the list write_chartex() filled. "_xlchart.v1.3" stands for
  // formulas[3]. A text without the prefix, such as a quoted literal name, is left alone, and at()
  // throws for a number the list does not have.
  for (auto& s : c.series) {
    auto put = [&](std::string& t) {
      const std::string prefix = "_xlchart.v1.";
      if (t.rfind(prefix, 0) == 0) t = formulas.at(std::stoul(t.substr(prefix.size())));
    };
    put(s.values);
    if (s.categories) put(*s.categories);
    if (s.name) put(*s.name);
  }
  return c;
}

// An extended chart part has no automatic title: a chart of one series without a title of its
// own, drawn under the series' own name, is saved under that name (and untitled without one),
// and a part without a title reads
// as a chart whose title is deleted, so that the series' name is not drawn where Excel shows
// none.
TEST(WriteChartex, ASeriesNameDrawnAsTheTitleIsSavedAsTheTitle) {
  const auto wb = book();
  struct Case {
    ChartKind kind;
    std::size_t series;
    std::optional<std::string> name, title;
    const char* written;  // the title text written, none for no title
    std::optional<std::string> read;
  };
  // The title written is the text the name stands for: the cell's Sales, or the literal without
  // its quotes. An empty title suppresses the name, and a title of the chart's own takes
  // precedence over it. Two series have no automatic title, so none is written and none is read,
  // while one series without a title reads as deleted.
  const std::vector<Case> cases = {
      {ChartKind::Histogram, 1, "'My Data'!$B$1", std::nullopt, "Sales", "Sales"},
      {ChartKind::Waterfall, 1, "\"FY 2024\"", std::nullopt, "FY 2024", "FY 2024"},
      // A series without a name is drawn as Series1, but stands as no title.
      {ChartKind::Funnel, 1, std::nullopt, std::nullopt, nullptr, ""},
      {ChartKind::Treemap, 1, "'My Data'!$B$1", "", nullptr, ""},
      {ChartKind::BoxWhisker, 1, "'My Data'!$B$1", "Mine", "Mine", "Mine"},
      {ChartKind::Sunburst, 2, "'My Data'!$B$1", std::nullopt, nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(features::name(c.kind));
    Chart ch = sample(c.kind, c.series);
    // Each case then overrides the sample's name and title, which are otherwise set. The trend
    // line is removed because the extended kinds tested here are compared without one throughout
    // this part of the tests.
    for (auto& s : ch.series) s.trendlines.clear();
    ch.series[0].name = c.name;
    ch.title = c.title;
    std::vector<std::string> formulas;
    const std::string text = chartex::write_chartex(wb, 0, ch, formulas);
    const std::size_t at = text.find("<cx:title pos=\"t\"");
    // The expected piece runs from the title's attributes to the start of the plot area, so the
    // text must be the complete title and stand directly before the plot. Where none is expected,
    // not even an empty title element may be there.
    if (c.written) {
      EXPECT_NE(text.find(std::string("overlay=\"0\"><cx:tx><cx:txData><cx:v>") + c.written +
                          "</cx:v></cx:txData></cx:tx></cx:title><cx:plotArea>"),
                std::string::npos)
          << text;
    } else {
      EXPECT_EQ(at, std::string::npos) << text;
    }
    const auto back = chartex::read_chartex(parse(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title, c.read);
  }
}

TEST(WriteChartex, EveryKindMatchesItsGoldenPartAndReadsBackEqual) {
  const auto wb = book();
  for (ChartKind k : kExtended) {
    // The sample is fitted to what each extended kind keeps in its part, as otherwise the
    // comparison of whole records would fail on fields without a place: a histogram has no
    // categories, funnel, treemap and sunburst no value axis title, and the last two no axes at
    // all.
    Chart c = sample(k);
    for (auto& s : c.series) s.trendlines.clear();
    c.x_title = "Month";
    c.y_title = "Amount";
    if (k == ChartKind::Histogram)
      for (auto& s : c.series) s.categories.reset();
    if (k == ChartKind::Funnel || k == ChartKind::Treemap || k == ChartKind::Sunburst)
      c.y_title.reset();
    if (k == ChartKind::Treemap || k == ChartKind::Sunburst) {
      c.x_title.reset();
      c.gridlines = false;
    }
    if (k == ChartKind::Funnel) c.gridlines = false;
    // The part does not contain the ranges themselves, so the list has to be kept from the write
    // and given to with_names() after the read. In a package the workbook part carries these
    // names; here the list takes its place.
    std::vector<std::string> formulas;
    const std::string text = chartex::write_chartex(wb, 0, c, formulas);
    expect_golden(std::string(features::name(k)) + ".xml", text);
    auto back = chartex::read_chartex(parse(text));
    ASSERT_TRUE(back) << features::name(k);
    Chart expected = as_read(c);
    EXPECT_EQ(with_names(*back, formulas), expected) << features::name(k) << "\n" << text;
  }
  // The style and colour parts do not depend on the chart, so one golden file for each is enough
  // and they are compared once, outside the loop.
  expect_golden("style.xml", chartex::style_xml());
  expect_golden("colors.xml", chartex::colors_xml());
}

TEST(WriteChartex, WorkedExamples) {
  const auto wb = book();
  Chart w;
  // The id is 26, hexadecimal 1A, and shows up in the series' unique id together with the series'
  // index: 001A0002 is the third series of chart 26. A different id here would change the expected
  // text below.
  w.id = 26;
  w.kind = ChartKind::Waterfall;
  for (int i = 0; i < 3; ++i) {
    Series s;
    s.categories = "Two!$A$1:$A$4";
    s.values = "Two!$B$1:$B$4";
    w.series.push_back(s);
  }
  // The third series takes its values from a row where the other two take them from a column. Its
  // formula must carry the direction "row"; the columns write no direction.
  w.series[2].values = "Two!$A$1:$D$1";
  std::vector<std::string> formulas;
  std::string text = chartex::write_chartex(wb, 0, w, formulas);
  EXPECT_NE(text.find("uniqueId=\"{00000000-0000-0000-0000-0000001A0002}\""), std::string::npos);
  // 5, -3, 4, -1: the falling steps 1 and 3 take the next accent.
  EXPECT_NE(text.find("<cx:dataPt idx=\"1\"><cx:spPr><a:solidFill><a:schemeClr val=\"accent2\"/>"
                      "</a:solidFill></cx:spPr></cx:dataPt><cx:dataPt idx=\"3\">"),
            std::string::npos);
  EXPECT_EQ(text.find("<cx:dataPt idx=\"0\">"), std::string::npos);
  EXPECT_NE(text.find("<cx:f dir=\"row\">_xlchart.v1.5</cx:f>"), std::string::npos);
  EXPECT_NE(text.find("<cx:f>_xlchart.v1.1</cx:f>"), std::string::npos);
  // Every series adds its categories and then its values, also when an earlier series has used the
  // same range, so series i owns the entries 2i and 2i + 1. The third series' values are therefore
  // number 5, the name found in the text above.
  EXPECT_EQ(formulas,
            (std::vector<std::string>{"Two!$A$1:$A$4", "Two!$B$1:$B$4", "Two!$A$1:$A$4",
                                      "Two!$B$1:$B$4", "Two!$A$1:$A$4", "Two!$A$1:$D$1"}));

  Chart t;
  t.kind = ChartKind::Treemap;
  Series plain;
  plain.values = "'My Data'!$B$2:$B$9";
  // Two series over the same eight cells, one with a colour. The series without a colour needs a
  // fill for each of its points, which makes the eight counted below. There are six accents, so
  // index 6 starts again with the first.
  t.series = {plain, plain};
  t.series[1].color = style::Color::rgb(0x123456);
  formulas.clear();
  text = chartex::write_chartex(wb, 0, t, formulas);
  std::size_t points = 0;
  for (std::size_t at = 0; (at = text.find("<cx:dataPt ", at)) != text.npos; ++at) ++points;
  EXPECT_EQ(points, 8u);  // the coloured series has none
  EXPECT_NE(text.find("<cx:dataPt idx=\"6\"><cx:spPr><a:solidFill><a:schemeClr val=\"accent1\"/>"),
            std::string::npos);
  EXPECT_EQ(text.find("<cx:axis"), std::string::npos);

  Chart box;
  box.kind = ChartKind::BoxWhisker;
  // Seven series, one more than there are accents, so the last one, with data id 6, must return to
  // accent1 for its fill and its outline. The accents go by series here, where the treemap gives
  // them by point.
  box.series.assign(7, plain);
  formulas.clear();
  text = chartex::write_chartex(wb, 0, box, formulas);
  EXPECT_NE(text.find("<cx:spPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill><a:ln "
                      "w=\"9525\"><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></a:ln>"
                      "</cx:spPr><cx:dataId val=\"6\"/>"),
            std::string::npos);

  Chart funnel;
  funnel.kind = ChartKind::Funnel;
  // A funnel has a category axis and nothing else: axis 0 is written with a narrow gap and no axis
  // with id 1 may follow.
  funnel.series = {plain};
  formulas.clear();
  text = chartex::write_chartex(wb, 0, funnel, formulas);
  EXPECT_NE(
      text.find("<cx:axis id=\"0\"><cx:catScaling gapWidth=\"0.06\"/><cx:tickLabels/></cx:axis>"),
      std::string::npos);
  EXPECT_EQ(text.find("<cx:axis id=\"1\">"), std::string::npos);

  Chart hist;
  hist.kind = ChartKind::Histogram;
  // The series is given categories although a histogram groups its values by size and has no use
  // for them. The part must have no text dimension, and the list of formulas must hold the values
  // alone. The name is a literal and goes into the part as text, so it adds no formula either.
  plain.categories = "'My Data'!$A$2:$A$9";
  plain.name = "\"Sizes\"";
  hist.series = {plain};
  formulas.clear();
  text = chartex::write_chartex(wb, 0, hist, formulas);
  EXPECT_EQ(text.find("cx:strDim"), std::string::npos);
  EXPECT_EQ(formulas.size(), 1u);
  EXPECT_NE(text.find("<cx:tx><cx:txData><cx:v>Sizes</cx:v></cx:txData></cx:tx>"),
            std::string::npos);

  const std::string style = chartex::style_xml();
  std::size_t entries = 0;
  for (std::size_t at = 0; (at = style.find("<cs:fontRef", at)) != style.npos; ++at) ++entries;
  EXPECT_EQ(entries, 30u);  // and the marker layout entry
  EXPECT_NE(style.find("id=\"201\""), std::string::npos);
}

std::string cx(const std::string& data, const std::string& region,
               const std::string& chart_extra = "") {
  // Plays the part that space() plays for ordinary charts. The data entries and the series stand
  // in different branches and are joined by the data id alone, so a test has to pass ids that
  // match, or deliberately do not.
  return "<cx:chartSpace xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" "
         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><cx:chartData>" +
         data + "</cx:chartData><cx:chart>" + chart_extra + "<cx:plotArea><cx:plotAreaRegion>" +
         region + "</cx:plotAreaRegion></cx:plotArea></cx:chart></cx:chartSpace>";
}

TEST(ReadChartex, LayoutsDataAndColours) {
  // The categories are a numeric dimension of type "x" here rather than texts, and the values'
  // formula begins with an equals sign. The reader must accept the first as categories and drop
  // the sign of the second.
  const std::string data =
      "<cx:data id=\"0\"><cx:numDim type=\"x\"><cx:f>Two!$A$1:$A$4</cx:f></cx:numDim>"
      "<cx:numDim type=\"val\"><cx:f>=Two!$B$1:$B$4</cx:f></cx:numDim></cx:data>";
  auto fill = [](const std::string& c) {
    return "<cx:spPr><a:solidFill><a:schemeClr val=\"" + c + "\"/></a:solidFill></cx:spPr>";
  };
  // A Pareto chart: a histogram with its Pareto line.
  auto pareto = chartex::read_chartex(
      parse(cx(data,
               "<cx:series layoutId=\"clusteredColumn\"><cx:dataId val=\"0\"/></cx:series>"
               "<cx:series layoutId=\"paretoLine\"><cx:dataId val=\"0\"/></cx:series>")));
  // Two series in the file give one in the record. The Pareto line is an addition to the histogram
  // over the same data, so it is not a series and not a kind of its own. Without a legend element
  // there is no legend, and the style takes its default.
  ASSERT_TRUE(pareto);
  EXPECT_EQ(pareto->kind, ChartKind::Histogram);
  ASSERT_EQ(pareto->series.size(), 1u);
  EXPECT_EQ(pareto->series[0].categories, "Two!$A$1:$A$4");
  EXPECT_EQ(pareto->series[0].values, "Two!$B$1:$B$4");
  EXPECT_EQ(pareto->legend, features::LegendPos::None);
  EXPECT_EQ(pareto->style, 2u);

  // One layout that is not supported makes the whole part unreadable, even beside a waterfall that
  // is. A Pareto line alone has no histogram to belong to, and a part without a chart has nothing
  // to read.
  EXPECT_FALSE(chartex::read_chartex(
      parse(cx(data, "<cx:series layoutId=\"waterfall\"/><cx:series layoutId=\"regionMap\"/>"))));
  EXPECT_FALSE(chartex::read_chartex(parse(cx(data, "<cx:series layoutId=\"paretoLine\"/>"))));
  EXPECT_FALSE(chartex::read_chartex(parse("<cx:chartSpace/>")));

  auto w = chartex::read_chartex(
      parse(cx(data,
               "<cx:series layoutId=\"waterfall\">" + fill("accent1") +
                   "<cx:dataId val=\"9\"/><cx:tx><cx:txData><cx:f> =Two!$C$1</cx:f><cx:v>x</cx:v>"
                   "</cx:txData></cx:tx></cx:series><cx:series layoutId=\"funnel\">" +
                   fill("accent1") +
                   "<cx:dataLabels><cx:visibility value=\"1\"/></cx:dataLabels><cx:tx><cx:txData>"
                   "<cx:v>Plain</cx:v></cx:txData></cx:tx></cx:series>",
               "<cx:title><cx:tx><cx:txData><cx:f>=Two!$C$1</cx:f></cx:txData></cx:tx></cx:title>"
               "<cx:legend/>")));
  ASSERT_TRUE(w);
  // The first series decides the kind, although the second has another layout. Its data id 9
  // matches no entry, so it has no ranges, yet it keeps its place. Its name has both a formula and
  // a cached text, and the formula wins.
  EXPECT_EQ(w->kind, ChartKind::Waterfall);
  ASSERT_EQ(w->series.size(), 2u);
  // A fill that equals the automatic accent of the series' place is taken as no colour. accent1 is
  // automatic for the first series and so is dropped, but on the second it is a choice and becomes
  // theme colour 4. In the same way accent2 on a first series becomes theme colour 5.
  EXPECT_FALSE(w->series[0].color);  // the automatic accent of the first series
  EXPECT_FALSE(w->series[0].categories);
  EXPECT_EQ(w->series[0].values, "");
  EXPECT_EQ(w->series[0].name, "Two!$C$1");
  EXPECT_EQ(w->series[1].color, style::Color::theme(4, 0));  // not the second's accent
  EXPECT_EQ(w->series[1].name, "\"Plain\"");
  EXPECT_TRUE(w->data_labels);
  EXPECT_EQ(w->title, "Two!$C$1");
  EXPECT_EQ(w->legend, features::LegendPos::Right);
  auto second = chartex::read_chartex(
      parse(cx(data, "<cx:series layoutId=\"waterfall\">" + fill("accent2") + "</cx:series>")));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->series[0].color, style::Color::theme(5, 0));
}

// ---------------------------------------------------------------------------------------
// Whole packages

TEST(ChartPackage, ChartsOfEveryKindComeBackThroughTheDrawing) {
  auto wb = book();
  // The ids start at 1 and grow by one with each chart, over both lists. The id also gives the row
  // the chart is placed at, so no two charts share a place or an id.
  std::uint32_t id = 1;
  std::vector<Chart> charts;
  for (ChartKind k : kClassic) charts.push_back(sample(k));
  for (ChartKind k : kExtended) {
    // The extended samples are trimmed to the fields their parts keep, as in the round trip of
    // single parts, but here the axis titles are dropped for all of them.
    Chart c = sample(k);
    for (auto& s : c.series) s.trendlines.clear();
    if (k == ChartKind::Histogram)
      for (auto& s : c.series) s.categories.reset();
    c.x_title.reset();
    c.y_title.reset();
    c.gridlines = k != ChartKind::Funnel && k != ChartKind::Treemap && k != ChartKind::Sunburst;
    charts.push_back(c);
  }
  auto& sh = *wb.sheet_mut(1);
  for (Chart& c : charts) {
    c.id = id;
    // Places a chart every 16 rows in the fifth column, with a size in pixels that the drawing
    // part stores in another unit. The place and size are written into the drawing and not into
    // the chart part, so this is where their round trip can be checked.
    c.anchor.cell = cellwright_core::addr::CellRef(id * 16, 4);
    c.anchor.width = 480;
    c.anchor.height = 288;
    // Ranges without a sheet name resolve against the chart's own sheet.
    c.series[0].values = "$B$1:$B$4";
    ++id;
    sh.charts.push_back(c);
  }
  // Asked before the save: the workbook must report no chart as left out, which has to agree with
  // what the package then contains.
  EXPECT_EQ(cellwright_xlsx::write::left_out(wb).charts, 0u);
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  // The saved bytes are opened as a plain archive first, so the parts can be examined without the
  // reader under test. Ordinary and extended charts share one running number: 17 ordinary ones
  // come first, which makes the first extended part chartEx18.
  auto parts = write_check::unzip(*bytes);
  EXPECT_TRUE(write_check::bad_parts(parts).empty());
  EXPECT_TRUE(parts.has("xl/charts/chart1.xml"));
  EXPECT_TRUE(parts.has("xl/charts/chartEx18.xml"));
  // The chart stands on "Two", so the range without a sheet name caches the four steps of that
  // sheet, while the formula is written as it was given, without the sheet.
  EXPECT_NE(parts["xl/charts/chart1.xml"].find(
                "<c:f>$B$1:$B$4</c:f><c:numCache>"
                "<c:formatCode>General</c:formatCode><c:ptCount val=\"4\"/>"),
            std::string::npos);
  // The histogram's values name no sheet; its hidden name names the chart's.
  EXPECT_NE(parts["xl/workbook.xml"].find("<definedName name=\"_xlchart.v1.0\" hidden=\"1\">"
                                          "Two!$B$1:$B$4</definedName><definedName "
                                          "name=\"_xlchart.v1.1\" hidden=\"1\">'My "
                                          "Data'!$C$2:$C$9</definedName>"),
            std::string::npos);
  auto read = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->warnings, std::vector<std::string>{});
  const auto& got = read->workbook.sheets[1]->charts;
  ASSERT_EQ(got.size(), charts.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    Chart expected = charts[i];
    expected.source.reset();
    expected.by_rows = false;
    // An extended chart's ranges go through names of the workbook, where a range without a sheet
    // would have no meaning. The sheet's name is added on saving, and so the read gives back the
    // longer form. Ordinary charts keep the short one.
    if (i >= kClassic.size()) expected.series[0].values = "Two!$B$1:$B$4";
    EXPECT_EQ(got[i].id, expected.id);
    EXPECT_EQ(got[i].anchor.cell, expected.anchor.cell);
    // The width passes through the drawing's units and back, so it may differ by a rounding error.
    // It is compared within a tolerance, and the anchor is then copied over so that the comparison
    // of whole records below can be exact.
    EXPECT_NEAR(got[i].anchor.width, expected.anchor.width, 0.01) << i;
    Chart g = got[i];
    g.anchor = expected.anchor;
    g.id = expected.id;
    EXPECT_EQ(g, expected) << features::name(expected.kind);
  }
}

// A series over a name of one sheet, as Excel writes it (the sheet's name, "!" and the name),
// is saved with that sheet's name in its formula and a cache of the cells that sheet's name
// names, not those of a workbook name of the same spelling; a sheet's name given bare where
// the chart stands is saved after its sheet's name, which Excel needs to find it. The saved
// package reads back as the same series.
TEST(ChartPackage, NamesOfASheetCacheThatSheetsCells) {
  workbook::Workbook wb = book();
  // The sheet's name contains an apostrophe, which must be doubled inside a quoted reference. All
  // three sheets can be reached by a name spelled Sales: the workbook's leads to eight costs,
  // Two's to four cells and this sheet's to three, so the number of points tells which was used.
  auto third = std::make_shared<sheet::Sheet>(std::string("It's"));
  for (std::uint32_t r = 0; r < 3; ++r) third->set_value(r, 0, Value::number(100.0 + r));
  wb.sheets.push_back(third);
  wb.names.push_back({"Sales", std::nullopt, "='My Data'!$C$2:$C$9", "", false});
  wb.names.push_back({"Sales", 1, "Two!$A$1:$A$4", "", false});
  wb.names.push_back({"Sales", 2, "'It''s'!$A$1:$A$3", "", false});
  wb.names.push_back({"Steps", 1, "Two!$B$1:$B$4", "", false});
  const auto cache = [](const std::string& part) { return part.substr(part.find("</c:f>")); };
  // A name written after its sheet is found from any sheet. The bare name depends on where the
  // chart stands: on sheet 1 its own Sales comes before the workbook's and is written as
  // Two!Sales, and on sheet 0, which has none, it is the workbook's and is written as [0]!Sales.
  const struct {
    const char* text;
    std::size_t sheet;
    const char* written;
    const char* range;
  } cases[] = {
      {"Two!Sales", 0, "<c:f>Two!Sales</c:f>", "Two!$A$1:$A$4"},
      {"'It''s'!Sales", 0, "<c:f>'It''s'!Sales</c:f>", "'It''s'!$A$1:$A$3"},
      {"Sales", 1, "<c:f>Two!Sales</c:f>", "Two!$A$1:$A$4"},
      {"Steps", 1, "<c:f>Two!Steps</c:f>", "Two!$B$1:$B$4"},
      {"Sales", 0, "<c:f>[0]!Sales</c:f>", "'My Data'!$C$2:$C$9"},
  };
  for (const auto& c : cases) {
    const std::string part = chart::num_data("val", c.text, wb, c.sheet);
    EXPECT_NE(part.find(c.written), std::string::npos) << c.text << ": " << part;
    EXPECT_NE(part.find("<c:numCache>"), std::string::npos) << c.text << ": " << part;
    EXPECT_EQ(cache(part), cache(chart::num_data("val", c.range, wb, c.sheet))) << c.text;
  }
  // A sheet the workbook lacks names no cells.
  EXPECT_EQ(chart::num_data("val", "Gone!Sales", wb, 0).find("Cache"), std::string::npos);
  // Hides column A of "Two", where that sheet's Sales lies. The two names of one spelling must
  // give different answers, as the workbook's Sales lies in column C of "My Data". The column is
  // shown again afterwards so that the package saved below has nothing hidden.
  wb.sheets[1]->cols[0].hidden = true;
  EXPECT_TRUE(chart::all_cells_hidden(wb, 0, "Two!Sales"));
  EXPECT_FALSE(chart::all_cells_hidden(wb, 0, "Sales"));
  wb.sheets[1]->cols.clear();

  // The first series keeps its name and categories and the second is reduced to its values, so the
  // chart shows a sheet's name in both a full and a bare series. Both names belong to other sheets
  // than the one the chart stands on.
  Chart c = sample(ChartKind::ColumnClustered);
  c.series.resize(2);
  c.series[0].values = "Two!Sales";
  c.series[1].values = "'It''s'!Sales";
  c.series[1].categories.reset();
  c.series[1].name.reset();
  c.series[1].trendlines.clear();
  wb.sheet_mut(0)->charts.push_back(c);
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  auto parts = write_check::unzip(*bytes);
  const std::string& part = parts["xl/charts/chart1.xml"];
  // The formula and its cache are searched as one piece, which makes sure that the points belong
  // to this formula and not to another series. The counts 4 and 3 and the first values 1 and 100
  // identify the sheets.
  EXPECT_NE(part.find("<c:f>Two!Sales</c:f><c:numCache><c:formatCode>General</c:formatCode>"
                      "<c:ptCount val=\"4\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt>"),
            std::string::npos)
      << part;
  EXPECT_NE(part.find("<c:f>'It''s'!Sales</c:f><c:numCache><c:formatCode>General</c:formatCode>"
                      "<c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>100</c:v></c:pt>"),
            std::string::npos)
      << part;
  auto read = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(read);
  const auto& got = read->workbook.sheets[0]->charts;
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].series.size(), 2u);
  EXPECT_EQ(got[0].series[0].values, "Two!Sales");
  EXPECT_EQ(got[0].series[1].values, "'It''s'!Sales");
}

// A series whose cells Excel lost with their sheet (its formulas #REF!) draws what its caches
// kept, as Excel draws it: the values (a point left out keeping its place) and the categories
// are held as they were cached and saved as such, where a reference to nothing drew none.
TEST(ChartPackage, ASeriesOfLostCellsKeepsItsCachedPoints) {
  const auto read = chart::read_chart(parse(
      "<c:chartSpace xmlns:c=\"c\"><c:chart><c:plotArea><c:barChart><c:ser><c:cat><c:strRef>"
      "<c:f>#REF!</c:f><c:strCache><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>Jan</c:v></c:pt>"
      "<c:pt idx=\"1\"><c:v>F\"eb</c:v></c:pt><c:pt idx=\"2\"><c:v>Mar</c:v></c:pt></c:strCache>"
      "</c:strRef></c:cat><c:val><c:numRef><c:f>Data!#REF!</c:f><c:numCache><c:formatCode>"
      "General</c:formatCode><c:ptCount val=\"3\"/><c:pt idx=\"0\"><c:v>4</c:v></c:pt>"
      "<c:pt idx=\"2\"><c:v>5.5</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser><c:ser>"
      "<c:val><c:numRef><c:f>#REF!</c:f></c:numRef></c:val></c:ser></c:barChart></c:plotArea>"
      "</c:chart></c:chartSpace>"));
  ASSERT_TRUE(read);
  ASSERT_EQ(read->series.size(), 2u);
  // A lost sheet shows as "#REF!" alone or after a sheet's name, and both count as lost. The held
  // values keep the gap at index 1 as #N/A, and a quote inside a cached text is doubled, so the
  // constant splits back into the same three labels.
  EXPECT_EQ(read->series[0].values, "{4,#N/A,5.5}");
  EXPECT_EQ(read->series[0].categories,
            std::optional<std::string>("{\"Jan\",\"F\"\"eb\",\"Mar\"}"));
  // Without a cache there is nothing to draw: the reference stays as the file gave it.
  EXPECT_EQ(read->series[1].values, "#REF!");
  workbook::Workbook wb = book();
  // The held constant is saved as a literal list with the gap left out of the points, as an
  // ordinary constant would be. From then on the chart no longer depends on a cache beside a dead
  // formula.
  const std::string part = chart::num_data("val", read->series[0].values, wb, 0);
  EXPECT_NE(part.find("<c:numLit><c:formatCode>General</c:formatCode><c:ptCount val=\"3\"/>"
                      "<c:pt idx=\"0\"><c:v>4</c:v></c:pt><c:pt idx=\"2\"><c:v>5.5</c:v></c:pt>"),
            std::string::npos)
      << part;
}

// A range whose cells a workbook cannot follow draws what its file cached, as Excel draws it:
// the name of lost cells its cached text, a link to another workbook (whose link the read
// does not keep) and a text that is no formula their cached points, categories of several
// levels whose cells are lost their innermost labels. What that loses is counted: the link to
// the cells (lost cells are held as Excel holds them) and the outer levels.
TEST(ChartPackage, RangesThatCannotBeFollowedKeepWhatTheirCachesHold) {
  // The two levels are lost together with their cells. The inner one has a gap at index 1, which
  // has to survive as an empty label, and the outer one holds the year, which a flat list of
  // labels has no room for.
  const std::string multi_level =
      "<c:cat><c:multiLvlStrRef><c:f>#REF!</c:f><c:multiLvlStrCache><c:ptCount val=\"3\"/>"
      "<c:lvl><c:pt idx=\"0\"><c:v>Q1</c:v></c:pt><c:pt idx=\"2\"><c:v>Q3</c:v></c:pt></c:lvl>"
      "<c:lvl><c:pt idx=\"0\"><c:v>2024</c:v></c:pt></c:lvl></c:multiLvlStrCache>"
      "</c:multiLvlStrRef></c:cat>";
  const std::string part =
      "<c:chartSpace xmlns:c=\"c\"><c:chart><c:plotArea><c:barChart><c:ser><c:tx><c:strRef>"
      "<c:f>#REF!</c:f><c:strCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>Sales</c:v>"
      "</c:pt></c:strCache></c:strRef></c:tx>" +
      multi_level +
      "<c:val><c:numRef><c:f>[1]Prices!$B$2:$B$3</c:f><c:numCache><c:ptCount val=\"2\"/>"
      "<c:pt idx=\"0\"><c:v>4</c:v></c:pt><c:pt idx=\"1\"><c:v>6</c:v></c:pt></c:numCache>"
      "</c:numRef></c:val></c:ser><c:ser><c:tx><c:strRef><c:f>'[2]Old book'!$A$1</c:f><c:strCache>"
      "<c:pt idx=\"0\"><c:v>Costs</c:v></c:pt></c:strCache></c:strRef></c:tx><c:val><c:numRef>"
      "<c:f>Data!$A$1:</c:f><c:numCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>7</c:v>"
      "</c:pt></c:numCache></c:numRef></c:val></c:ser><c:ser><c:val><c:numRef><c:f>Data!$A$1:"
      "$A$2</c:f><c:numCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>7</c:v></c:pt>"
      "</c:numCache></c:numRef></c:val></c:ser><c:ser><c:val><c:numRef><c:f>(Data!$A$1,Data!"
      "$A$3)</c:f><c:numCache><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>7</c:v></c:pt>"
      "</c:numCache></c:numRef></c:val></c:ser><c:ser><c:val><c:numRef><c:f>[0]!Sales</c:f>"
      "<c:numCache><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>7</c:v></c:pt></c:numCache>"
      "</c:numRef></c:val></c:ser><c:ser><c:val><c:numRef><c:f>Table1[Sales]</c:f><c:numCache>"
      "<c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>7</c:v></c:pt></c:numCache></c:numRef></c:val>"
      "</c:ser></c:barChart></c:plotArea></c:chart></c:chartSpace>";
  // The parsed part is kept because it is used twice, once for the record and once for the count
  // of what the record lost. Both must judge each range alike, or a loss would go unnamed.
  const auto root = parse(part);
  const auto read = chart::read_chart(root);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->series.size(), 6u);
  EXPECT_EQ(read->series[0].name, std::optional<std::string>("\"Sales\""));
  EXPECT_EQ(read->series[0].categories, std::optional<std::string>("{\"Q1\",\"\",\"Q3\"}"));
  // The six values are three that cannot be followed and three that can. A link to another
  // workbook and a reference cut off after its colon give their cached points. A whole range, a
  // union in brackets, a workbook name and a table column stay as text, although each has a cache
  // it could have been replaced by.
  EXPECT_EQ(read->series[0].values, "{4,6}");
  EXPECT_EQ(read->series[1].name, std::optional<std::string>("\"Costs\""));
  EXPECT_EQ(read->series[1].values, "{7}");
  // A reference that can be followed keeps it, its cache rebuilt from the cells.
  EXPECT_EQ(read->series[2].values, "Data!$A$1:$A$2");
  EXPECT_EQ(read->series[3].values, "(Data!$A$1,Data!$A$3)");
  EXPECT_EQ(read->series[4].values, "[0]!Sales");
  EXPECT_EQ(read->series[5].values, "Table1[Sales]");
  // The outer level of the categories, the link to the other workbook, the second series' name
  // link and its broken values.
  EXPECT_EQ(chart::unkept_elements(root, {}).chart_held_ranges, 4u);

  // Saved, the held series draw in other programs what they drew here.
  workbook::Workbook wb = book();
  // A held name is a quoted literal, and literal_name() takes the quotes off again for writing.
  // The values are shown to come out as points, so the series needs no cells in the saved file.
  EXPECT_EQ(chart::literal_name(*read->series[0].name), "Sales");
  const std::string values = chart::num_data("val", read->series[0].values, wb, 0);
  EXPECT_NE(values.find("<c:pt idx=\"1\"><c:v>6</c:v></c:pt>"), std::string::npos) << values;
}

// A series over the workbook's own Sales, as Excel writes it ("[0]!Sales"), on a chart whose
// sheet has a Sales of its own: it keeps naming the workbook's Sales, is cached with those
// cells and saved as those cells (LibreOffice reads "[0]!Sales" as the sheet's), where read as the
// bare Sales it named the sheet's cells. A
// "[0]!" before a name the workbook lacks names no cells and is written as it is.
TEST(ChartPackage, AWorkbookNameStaysTheWorkbooksBesideASheetsNameOfItsSpelling) {
  workbook::Workbook wb = book();
  wb.names.push_back({"Sales", std::nullopt, "='My Data'!$C$2:$C$9", "", false});
  wb.names.push_back({"Sales", 1, "Two!$A$1:$A$4", "", false});
  const auto cache = [](const std::string& part) { return part.substr(part.find("</c:f>")); };
  // The prefix is asked from sheet 1, where a Sales of the sheet's own exists, and in small
  // letters. Because of that clash the cells are written in place of the name. The check after it
  // asks from sheet 0, where nothing clashes and the prefixed name is written as it is.
  const std::string own = chart::num_data("val", "[0]!sales", wb, 1);
  EXPECT_NE(own.find("<c:f>'My Data'!$C$2:$C$9</c:f>"), std::string::npos) << own;
  EXPECT_NE(chart::num_data("val", "[0]!Sales", wb, 0).find("<c:f>[0]!Sales</c:f>"),
            std::string::npos);
  // Equality with the right cells and inequality with the sheet's own are both stated. The missing
  // name is the third outcome: its formula is kept and no cache is made up for it.
  EXPECT_EQ(cache(own), cache(chart::num_data("val", "'My Data'!$C$2:$C$9", wb, 1)));
  EXPECT_NE(cache(own), cache(chart::num_data("val", "Two!$A$1:$A$4", wb, 1)));
  const std::string none = chart::num_data("val", "[0]!Missing", wb, 1);
  EXPECT_NE(none.find("<c:f>[0]!Missing</c:f>"), std::string::npos) << none;
  EXPECT_EQ(none.find("Cache"), std::string::npos) << none;
  ASSERT_TRUE(chart::ref_values(wb, 1, "[0]!Sales"));
  EXPECT_EQ(chart::ref_values(wb, 1, "[0]!Sales")->size(), 8u);

  // One bare series on the sheet that has the clash. Its trend line, name and categories are
  // removed, so the searched formula can come from the values only.
  Chart c = sample(ChartKind::ColumnClustered);
  c.series.resize(1);
  c.series[0].values = "[0]!Sales";
  c.series[0].categories.reset();
  c.series[0].name.reset();
  c.series[0].trendlines.clear();
  wb.sheet_mut(1)->charts.push_back(c);
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  auto parts = write_check::unzip(*bytes);
  const std::string& part = parts["xl/charts/chart1.xml"];
  EXPECT_NE(part.find("<c:f>'My Data'!$C$2:$C$9</c:f><c:numCache><c:formatCode>General"
                      "</c:formatCode><c:ptCount val=\"8\"/>"),
            std::string::npos)
      << part;
  auto read = cellwright_xlsx::read::read_xlsx(*bytes);
  ASSERT_TRUE(read);
  const auto& got = read->workbook.sheets[1]->charts;
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].series.size(), 1u);
  // The name is gone after the round trip and the range it stood for is there instead. The chart
  // draws the same cells, but a later change of the name no longer moves it; that is the price of
  // the other program reading the right cells.
  EXPECT_EQ(got[0].series[0].values, "'My Data'!$C$2:$C$9");
}

// A package of one column chart written by this program, its chart part replaced by `part`,
// read again.
cellwright_xlsx::read::ReadResult read_with_chart_part(const std::string& part) {
  // The package is first written by the program itself, so the content types, the relations and
  // the drawing that point at the chart part are all in place. Replacing the part alone then tests
  // the chart reader inside an otherwise ordinary file.
  auto wb = book();
  wb.sheet_mut(0)->charts.push_back(sample(ChartKind::ColumnClustered));
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  EXPECT_TRUE(bytes);
  // The function returns a value, so a failed step is reported by EXPECT and an empty result is
  // handed back instead of stopping the test. Callers check the number of charts before they use
  // one.
  if (!bytes) return {};
  auto parts = write_check::unzip(*bytes);
  // The archive is built anew with the parts in their old order, every one copied but the chart's.
  // finish() is called on a moved object, so the writer is used up by it and cannot take more
  // parts afterwards.
  cellwright_xlsx::package::ZipOut z;
  for (const auto& n : parts.order)
    EXPECT_TRUE(z.add(n, n == "xl/charts/chart1.xml" ? part : parts[n]));
  auto changed = std::move(z).finish();
  EXPECT_TRUE(changed);
  if (!changed) return {};
  auto read = cellwright_xlsx::read::read_xlsx(*changed);
  EXPECT_TRUE(read);
  return read ? std::move(*read) : cellwright_xlsx::read::ReadResult{};
}

// A chart holds 255 series, as Excel's do and as the chart view draws them: a part of 300
// series opens as its first 255 and the open names the 45 left out, for the save to name as
// well; a record of 300 series, as a chart made here may be, is saved as its first 255 and the
// save names the rest. 255 series are kept and saved whole without a word.
TEST(ChartPackage, SeriesPastTheChartLimitAreLeftOutAndNamed) {
  // The series refer to B2 to B9 in turn, by i % 8 + 2. A kept series can thus be told by its
  // cell: number 254 must point at B8, since 254 % 8 is 6. Series that all named the same cell
  // could not show which ones were left out.
  const auto bars = [](std::size_t n) {
    std::string plot = "<c:barChart>";
    for (std::size_t i = 0; i < n; ++i)
      plot += "<c:ser><c:idx val=\"" + std::to_string(i) +
              "\"/><c:val><c:numRef><c:f>'My Data'!$B$" + std::to_string(i % 8 + 2) +
              "</c:f></c:numRef></c:val></c:ser>";
    return plot + "</c:barChart>";
  };
  const auto read = read_with_chart_part(space(bars(300)));
  ASSERT_EQ(read.workbook.sheets[0]->charts.size(), 1u);
  const Chart& got = read.workbook.sheets[0]->charts[0];
  // 300 less 255 leaves 45, and that number has to appear twice: in the warning shown on opening
  // and in the counter that travels with the workbook to the next save. Exactly 255 is tested
  // next, as the limit itself must cause neither.
  ASSERT_EQ(got.series.size(), 255u);
  EXPECT_EQ(got.series[254].values, "'My Data'!$B$" + std::to_string(254 % 8 + 2));
  EXPECT_EQ(read.warnings,
            std::vector<std::string>{"chart xl/charts/chart1.xml: 45 series past the 255 a chart "
                                     "holds were left out"});
  EXPECT_EQ(read.dropped.chart_series, 45u);
  const auto whole = read_with_chart_part(space(bars(255)));
  ASSERT_EQ(whole.workbook.sheets[0]->charts.size(), 1u);
  EXPECT_EQ(whole.workbook.sheets[0]->charts[0].series.size(), 255u);
  EXPECT_EQ(whole.warnings, std::vector<std::string>{});

  auto wb = book();
  // The record is widened by copies of its only series, and the same chart replaces the sheet's
  // list in each round. What left_out() announces, 0 and then 45, is compared with what the writer
  // really does: 255 series with indexes up to 254 both times.
  for (std::size_t n : {std::size_t(255), std::size_t(300)}) {
    Chart c = sample(ChartKind::LineMarkers, 1);
    c.series.resize(n, c.series[0]);
    wb.sheet_mut(0)->charts = {c};
    EXPECT_EQ(cellwright_xlsx::write::left_out(wb).chart_series, n - 255) << n;
    const std::string part = chart::write_chart(wb, 0, c);
    std::size_t written = 0;
    for (auto at = part.find("<c:ser>"); at != std::string::npos; at = part.find("<c:ser>", at + 1))
      ++written;
    EXPECT_EQ(written, 255u) << n;
    EXPECT_NE(part.find("<c:idx val=\"254\"/>"), std::string::npos) << n;
  }
  // An extended chart holds no more: its part writes 255 series and as many data entries.
  for (std::size_t n : {std::size_t(255), std::size_t(300)}) {
    // In an extended part every series has a data entry of its own, so both have to stop at the
    // limit. More entries than series would leave data that nothing refers to, and fewer would
    // leave series without values.
    Chart c = sample(ChartKind::Waterfall, 1);
    c.series.resize(n, c.series[0]);
    wb.sheet_mut(0)->charts = {c};
    EXPECT_EQ(cellwright_xlsx::write::left_out(wb).chart_series, n - 255) << n;
    std::vector<std::string> formulas;
    const std::string part = cellwright_xlsx::chartex::write_chartex(wb, 0, c, formulas);
    std::size_t series = 0, data = 0;
    for (auto at = part.find("<cx:series "); at != std::string::npos;
         at = part.find("<cx:series ", at + 1))
      ++series;
    for (auto at = part.find("<cx:data "); at != std::string::npos;
         at = part.find("<cx:data ", at + 1))
      ++data;
    EXPECT_EQ(series, 255u) << n;
    EXPECT_EQ(data, 255u) << n;
  }
}

TEST(ChartPackage, AChartPartWithoutAPlotIsSkippedAndCounted) {
  // Written charts are never counted as left out; a part with no supported plot is skipped on
  // reading with the drawing reader's warning.
  auto wb = book();
  wb.sheet_mut(0)->charts.push_back(sample(ChartKind::ColumnClustered));
  // The losses of a save and those of a read are separate. The chart made here is fully written;
  // it is the replaced part, with a plot of an unsupported type, that leads to no chart, one
  // warning and a count of one.
  EXPECT_EQ(cellwright_xlsx::write::left_out(wb).charts, 0u);
  const auto read = read_with_chart_part(space("<c:surfaceChart/>"));
  EXPECT_TRUE(read.workbook.sheets[0]->charts.empty());
  EXPECT_EQ(read.warnings, std::vector<std::string>{
                               "chart xl/charts/chart1.xml has no supported plot and was skipped"});
  EXPECT_EQ(read.dropped.charts, 1u);
}

// A kept chart whose part shows what its record cannot hold is named on reading with what it
// loses, and the counts go with the workbook's other losses for the save that follows.
// A file's chart over cells of a sheet the file came without draws what its file cached, as
// Excel and LibreOffice draw it, a reference or a sheet's own name alike; a range over one of
// the file's sheets (in any letter case), without a sheet, or over a name of the workbook's own
// keeps its link. Read without the file's sheets, every range keeps it.
TEST(ChartPackage, RangesOnASheetTheFileLacksKeepWhatTheirCachesHold) {
  // `lost` says whether the range must be replaced by its cached points. It is decided by the
  // sheet in the range alone, so references and sheets' names stand side by side in the table.
  struct Case {
    std::string range;
    bool lost;
  };
  const std::vector<Case> cases = {
      {"Gone!$A$1:$A$2", true},     {"'Gone'!$B$2", true},        {"'Gone'!Sales", true},
      {"Gone!Sales", true},         {"DATA!$A$1:$A$2", false},    {"'My Sheet'!$A$1", false},
      {"Data!Sales", false},        {"[0]!Sales", false},         {"$A$1:$A$2", false},
      {"Sales", false},
  };
  // One series per case, all with the same cache of 7 and 8.5 and in one part, so a replaced range
  // always reads {7,8.5}. The series keep the order of the cases, which the index below depends
  // on.
  std::string plot;
  for (const Case& c : cases)
    plot += "<c:ser><c:val><c:numRef><c:f>" + c.range +
            "</c:f><c:numCache><c:ptCount val=\"2\"/><c:pt idx=\"0\"><c:v>7</c:v></c:pt><c:pt "
            "idx=\"1\"><c:v>8.5</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser>";
  const auto root = parse("<c:chartSpace xmlns:c=\"c\"><c:chart><c:plotArea><c:barChart>" + plot +
                          "</c:barChart></c:plotArea></c:chart></c:chartSpace>");
  // The sheets are given in small letters, and a range has to be compared without regard to case:
  // "DATA" and "My Sheet" are both found. The second read gets no list, and must then not call any
  // sheet missing.
  const chart::FileSheets sheets = {"data", "my sheet"};
  const auto read = chart::read_chart(root, &sheets);
  const auto unaware = chart::read_chart(root);
  ASSERT_TRUE(read && unaware);
  ASSERT_EQ(read->series.size(), cases.size());
  ASSERT_EQ(unaware->series.size(), cases.size());
  std::uint64_t lost = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].range);
    EXPECT_EQ(read->series[i].values, cases[i].lost ? "{7,8.5}" : cases[i].range);
    EXPECT_EQ(unaware->series[i].values, cases[i].range);
    // Adds 1 for every case marked lost, which makes 4. The count of held ranges has to be the
    // same, and without the list of sheets it has to be 0, so the reader and the count agree in
    // both situations.
    lost += cases[i].lost;
  }
  // Each lost link is named as a link that cannot be followed, its cached values kept.
  EXPECT_EQ(chart::unkept_elements(root, {}, &sheets).chart_held_ranges, lost);
  EXPECT_EQ(chart::unkept_elements(root, {}).chart_held_ranges, 0u);
}

// A series range names a sheet the workbook lacks by a reference or by a sheet's own name; a
// save gives it as lost cells.
TEST(ChartPackage, ASheetsOwnNameOnASheetTheWorkbookLacksNamesAMissingSheet) {
  const workbook::Workbook wb = book();  // its one sheet is "My Data"
  struct Case {
    std::string range;
    std::optional<std::string> sheet;
    bool missing;
  };
  // named_sheet() gives the sheet as it is spelled, without quotes and outer blanks, for
  // references and for names behind a sheet. It gives nothing for a bare name, a bare range, a
  // constant, a lost reference or the workbook prefix. Whether the sheet is missing is then
  // decided without regard to case, so "my data" is present.
  const std::vector<Case> cases = {
      {"'Gone'!$A$1:$A$3", "Gone", true},  {"'Gone'!Sales", "Gone", true},
      {" Gone!Sales ", "Gone", true},      {"'My Data'!Sales", "My Data", false},
      {"'my data'!$B$2", "my data", false}, {"[0]!Sales", std::nullopt, false},
      {"Sales", std::nullopt, false},       {"$A$1", std::nullopt, false},
      {"{1,2}", std::nullopt, false},       {"#REF!", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range);
    EXPECT_EQ(chart::named_sheet(c.range), c.sheet);
    EXPECT_EQ(chart::names_missing_sheet(wb, c.range), c.missing);
  }
  // A series name that is no reference is written as its text, and loses no cells.
  Chart ch = sample(ChartKind::ColumnClustered);
  // Three texts name the missing sheet and two are counted. The values may be a sheet's name, so
  // they are lost cells, and the first series' name is a reference. "Gone!Title" as a series name
  // is no reference, so it is taken as plain text and written whole.
  ch.series[0].values = "'Gone'!Sales";
  ch.series[0].name = "Gone!$B$1";
  ch.series[1].name = "Gone!Title";
  EXPECT_EQ(chart::ranges_on_missing_sheets(wb, ch), 2u);
  const std::string part = chart::write_chart(wb, 0, ch);
  EXPECT_NE(part.find("<c:val><c:numRef><c:f>#REF!</c:f></c:numRef></c:val>"), std::string::npos)
      << part;
  EXPECT_NE(part.find("<c:tx><c:strRef><c:f>#REF!</c:f>"), std::string::npos) << part;
  EXPECT_NE(part.find("<c:tx><c:v>Gone!Title</c:v></c:tx>"), std::string::npos) << part;
  // No reference to the missing sheet may be left anywhere in the part, in whichever series. The
  // dollar sign in the searched text keeps the permitted title "Gone!Title" from being matched.
  EXPECT_EQ(part.find("Gone!$"), std::string::npos) << part;
  EXPECT_EQ(part.find("Gone!Sales"), std::string::npos) << part;
}

TEST(ChartPackage, AKeptChartNamesWhatItsRecordCannotHold) {
  const std::string ser = "<c:val><c:numRef><c:f>'My Data'!$B$2:$B$9</c:f></c:numRef></c:val>";
  struct Case {
    std::string plot;
    std::string warning;
    cellwright_xlsx::DroppedObjects dropped;
  };
  // The expected losses are built as sets and compared by their description, in the same words as
  // the warning. The first case loses labels because one of its two series shows them and the
  // other does not.
  cellwright_xlsx::DroppedObjects bars_and_labels, table;
  bars_and_labels.chart_error_bars = 1;
  bars_and_labels.chart_labels = 1;
  table.chart_data_tables = 1;
  const Case cases[] = {
      {"<c:barChart><c:ser><c:dLbls><c:showVal val=\"1\"/></c:dLbls>" + ser +
           "</c:ser><c:ser><c:errBars/>" + ser + "</c:ser></c:barChart>",
       "chart xl/charts/chart1.xml: 1 set of chart error bars and 1 chart's data labels as set "
       "series by series were left out",
       bars_and_labels},
      {"<c:barChart><c:ser>" + ser + "</c:ser></c:barChart><c:dTable/>",
       "chart xl/charts/chart1.xml: 1 chart data table was left out", table},
  };
  for (const Case& c : cases) {
    // The chart must still be there, with its losses named; a part that was skipped would give
    // another warning and another counter. The verb of the warning follows the number: one thing
    // "was" left out, two "were".
    const auto read = read_with_chart_part(space(c.plot));
    EXPECT_EQ(read.workbook.sheets[0]->charts.size(), 1u);
    EXPECT_EQ(read.warnings, std::vector<std::string>{c.warning});
    EXPECT_EQ(read.dropped.describe(), c.dropped.describe());
  }
}

// An extended chart whose part shows what the kind's written layout does not is named on
// reading with what it loses: a Pareto histogram's line, bins of their own, waterfall totals,
// a box and whisker's own display options and labels that name categories or series. The save
// that follows writes the kind's own layout and labels of values, which a second read names
// nothing of, and the open's losses go with the workbook for that save to name.
// An extended chart as Excel keeps one whose data sheet was deleted: its hidden chart names
// give lost cells (#REF!) and a link to another workbook, and its part caches the points. The
// open draws the cached points, the cached name and categories, and names the lost link.
TEST(ChartPackage, AnExtendedChartOfCellsThatCannotBeFollowedDrawsItsCachedPoints) {
  auto wb = book();
  wb.sheet_mut(0)->charts.push_back(sample(ChartKind::Waterfall));
  // Saved once to get a package with an extended part and the hidden names in its workbook part.
  // The part and those names are then both replaced, because the ranges of such a chart are split
  // between the two.
  auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes);
  auto parts = write_check::unzip(*bytes);
  ASSERT_TRUE(parts.has("xl/charts/chartEx1.xml"));
  // The part refers to three hidden names and caches what they once gave. Index 1 is missing from
  // the categories although the count is 3, the values are complete, and the name has its text
  // beside the formula.
  const std::string part =
      "<cx:chartSpace xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\">"
      "<cx:chartData><cx:data id=\"0\"><cx:strDim type=\"cat\"><cx:f>_xlchart.v1.1</cx:f>"
      "<cx:lvl ptCount=\"3\"><cx:pt idx=\"0\">Jan</cx:pt><cx:pt idx=\"2\">M\"ar</cx:pt>"
      "</cx:lvl></cx:strDim><cx:numDim type=\"val\"><cx:f>_xlchart.v1.0</cx:f><cx:lvl "
      "ptCount=\"3\" formatCode=\"General\"><cx:pt idx=\"0\">5</cx:pt><cx:pt idx=\"1\">-3"
      "</cx:pt><cx:pt idx=\"2\">4</cx:pt></cx:lvl></cx:numDim></cx:data></cx:chartData>"
      "<cx:chart><cx:plotArea><cx:plotAreaRegion><cx:series layoutId=\"waterfall\"><cx:tx>"
      "<cx:txData><cx:f>_xlchart.v1.2</cx:f><cx:v>Revenue</cx:v></cx:txData></cx:tx>"
      "<cx:dataId val=\"0\"/></cx:series></cx:plotAreaRegion></cx:plotArea></cx:chart>"
      "</cx:chartSpace>";
  std::string book_xml = parts["xl/workbook.xml"];
  const auto from = book_xml.find("<definedNames>"), to = book_xml.find("</definedNames>");
  ASSERT_NE(from, std::string::npos) << book_xml;
  // Replaces everything from the opening tag up to, but not including, the closing one, which
  // stays in place and so must not be repeated in the new text. The values' name and the series'
  // name now lead to lost cells, the categories' name to another workbook.
  book_xml.replace(from, to - from,
                   "<definedNames><definedName name=\"_xlchart.v1.0\" hidden=\"1\">#REF!"
                   "</definedName><definedName name=\"_xlchart.v1.1\" hidden=\"1\">'[1]Old book'"
                   "!$A$2:$A$4</definedName><definedName name=\"_xlchart.v1.2\" hidden=\"1\">"
                   "#REF!</definedName>");
  cellwright_xlsx::package::ZipOut z;
  for (const auto& n : parts.order)
    ASSERT_TRUE(z.add(n, n == "xl/charts/chartEx1.xml" ? part
                         : n == "xl/workbook.xml"      ? book_xml
                                                       : parts[n]));
  auto changed = std::move(z).finish();
  ASSERT_TRUE(changed);
  const auto read = cellwright_xlsx::read::read_xlsx(*changed);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->workbook.sheets[0]->charts.size(), 1u);
  const Chart& got = read->workbook.sheets[0]->charts[0];
  ASSERT_EQ(got.series.size(), 1u);
  // All three come from the caches: the numbers as a constant, the labels with an empty one in the
  // gap and the quote doubled, the name as a literal. One loss is counted, the link to the other
  // workbook; ranges that the file itself already holds as lost have no link left to lose.
  EXPECT_EQ(got.series[0].values, "{5,-3,4}");
  EXPECT_EQ(got.series[0].categories, std::optional<std::string>("{\"Jan\",\"\",\"M\"\"ar\"}"));
  EXPECT_EQ(got.series[0].name, std::optional<std::string>("\"Revenue\""));
  EXPECT_EQ(read->dropped.chart_held_ranges, 1u);
  EXPECT_EQ(read->warnings,
            std::vector<std::string>{"chart xl/charts/chartEx1.xml: 1 chart series link to cells "
                                     "that cannot be followed (its cached values are kept) was "
                                     "left out"});
  // Saved and read again, it draws the same points.
  const auto saved =
      cellwright_xlsx::write::write_xlsx(read->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(saved);
  const auto again = cellwright_xlsx::read::read_xlsx(*saved);
  ASSERT_TRUE(again);
  ASSERT_EQ(again->workbook.sheets[0]->charts.size(), 1u);
  EXPECT_EQ(again->workbook.sheets[0]->charts[0].series, got.series);
}

TEST(ChartPackage, AKeptExtendedChartNamesWhatItsLayoutDoesNotKeep) {
  // Builds a series with or without a layout element. Leaving the element out is a case of its
  // own: such a series must be judged by the defaults, so it is not given an empty one.
  const auto series = [](const std::string& layout, const std::string& pr) {
    return "<cx:series layoutId=\"" + layout + "\"><cx:dataId val=\"0\"/>" +
           (pr.empty() ? "" : "<cx:layoutPr>" + pr + "</cx:layoutPr>") + "</cx:series>";
  };
  const std::string data =
      "<cx:data id=\"0\"><cx:strDim type=\"cat\"><cx:f>'My Data'!$A$2:$A$9</cx:f></cx:strDim>"
      "<cx:numDim type=\"val\"><cx:f>'My Data'!$B$2:$B$9</cx:f></cx:numDim></cx:data>";
  struct Case {
    std::string what, region, warning;
    std::function<void(cellwright_xlsx::DroppedObjects&)> want;
  };
  // This and the next text describe the layout the writer itself produces. They appear in cases
  // that expect no loss, so if the writer's layout changes, these have to change with it.
  const std::string closed_right = "<cx:binning intervalClosed=\"r\"/>";
  const std::string written_box =
      "<cx:visibility meanLine=\"0\" meanMarker=\"1\" nonoutliers=\"0\" outliers=\"1\"/>"
      "<cx:statistics quartileMethod=\"exclusive\"/>";
  // Losses are counted by series for bins and box options, however many options one series sets,
  // but by point for waterfall totals: the indexes 3 and 7 make 2. Series without a layout element
  // count nothing. Names in labels are counted once for the chart, though two of its series show
  // them.
  const Case cases[] = {
      {"a Pareto histogram", series("clusteredColumn", closed_right) + series("paretoLine", ""),
       "1 Pareto line was", [](auto& d) { d.chart_pareto_lines = 1; }},
      {"bins of a width, a number, closed on the left, with overflow and underflow bins",
       series("clusteredColumn",
              "<cx:binning intervalClosed=\"r\"><cx:binSize val=\"5\"/>"
              "</cx:binning>") +
           series("clusteredColumn", "<cx:binning><cx:binCount val=\"4\"/></cx:binning>") +
           series("clusteredColumn", "<cx:binning intervalClosed=\"l\"/>") +
           series("clusteredColumn", "<cx:binning underflow=\"2\" overflow=\"auto\"/>"),
       "4 histogram series' own bins were", [](auto& d) { d.chart_histogram_bins = 4; }},
      {"automatic bins closed on the right",
       series("clusteredColumn", closed_right) + series("clusteredColumn", ""), "", [](auto&) {}},
      {"waterfall totals",
       series("waterfall",
              "<cx:subtotals><cx:idx val=\"3\"/><cx:idx val=\"7\"/>"
              "</cx:subtotals>"),
       "2 waterfall points set as totals were", [](auto& d) { d.chart_waterfall_totals = 2; }},
      {"a waterfall without totals", series("waterfall", "<cx:subtotals/>"), "", [](auto&) {}},
      {"a box and whisker with its mean line, its inner points and inclusive quartiles",
       series("boxWhisker",
              "<cx:visibility meanLine=\"1\" meanMarker=\"1\" "
              "nonoutliers=\"0\" outliers=\"1\"/>") +
           series("boxWhisker", "<cx:visibility nonoutliers=\"1\"/>") +
           series("boxWhisker", "<cx:statistics quartileMethod=\"inclusive\"/>") +
           series("boxWhisker", "<cx:visibility meanMarker=\"0\" outliers=\"0\"/>"),
       "4 box and whisker series' own display options were",
       [](auto& d) { d.chart_box_options = 4; }},
      {"a treemap and a sunburst labelled with their categories, a funnel with its series",
       series("treemap", "") +
           "<cx:series layoutId=\"sunburst\"><cx:dataLabels pos=\"ctr\">"
           "<cx:visibility seriesName=\"0\" categoryName=\"1\" value=\"0\"/></cx:dataLabels>"
           "<cx:dataId val=\"0\"/></cx:series><cx:series layoutId=\"funnel\"><cx:dataLabels>"
           "<cx:visibility seriesName=\"1\" value=\"1\"/></cx:dataLabels></cx:series>",
       "1 chart's data labels of names or percentages was",
       [](auto& d) { d.chart_label_texts = 1; }},
      {"a waterfall labelled with its values",
       "<cx:series layoutId=\"waterfall\">"
       "<cx:dataLabels pos=\"outEnd\"><cx:visibility seriesName=\"0\" categoryName=\"0\" "
       "value=\"1\"/></cx:dataLabels><cx:dataId val=\"0\"/></cx:series>",
       "", [](auto&) {}},
      {"a box and whisker shown as written",
       series("boxWhisker", written_box) + series("boxWhisker", ""), "", [](auto&) {}},
  };
  for (const Case& c : cases) {
    auto wb = book();
    // A histogram is used as the base for every case, whichever layout the case is about. It
    // serves only to get a package with a part called chartEx1.xml, and that part is then replaced
    // completely.
    Chart hist = sample(ChartKind::Histogram);
    wb.sheet_mut(0)->charts.push_back(hist);
    auto bytes = cellwright_xlsx::write::write_xlsx(wb, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(bytes);
    auto parts = write_check::unzip(*bytes);
    ASSERT_TRUE(parts.has("xl/charts/chartEx1.xml")) << c.what;
    cellwright_xlsx::package::ZipOut z;
    const std::string part =
        "<cx:chartSpace xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\">"
        "<cx:chartData>" +
        data + "</cx:chartData><cx:chart><cx:plotArea><cx:plotAreaRegion>" + c.region +
        "</cx:plotAreaRegion></cx:plotArea></cx:chart></cx:chartSpace>";
    for (const auto& n : parts.order)
      ASSERT_TRUE(z.add(n, n == "xl/charts/chartEx1.xml" ? part : parts[n]));
    auto changed = std::move(z).finish();
    ASSERT_TRUE(changed);
    auto read = cellwright_xlsx::read::read_xlsx(*changed);
    ASSERT_TRUE(read) << c.what;
    ASSERT_EQ(read->workbook.sheets[0]->charts.size(), 1u) << c.what;
    cellwright_xlsx::DroppedObjects want;
    c.want(want);
    EXPECT_EQ(read->dropped.describe(), want.describe()) << c.what;
    EXPECT_EQ(
        read->warnings,
        c.warning.empty()
            ? std::vector<std::string>{}
            : std::vector<std::string>{"chart xl/charts/chartEx1.xml: " + c.warning + " left out"})
        << c.what;
    // The read workbook is saved and opened once more. The save writes the kind's own layout, so
    // the second read finds nothing to name: a warning here would mean that the writer produces
    // something its own reader counts as a loss, and it would come back with every save.
    auto again =
        cellwright_xlsx::write::write_xlsx(read->workbook, cellwright_xlsx::XlsxKind::Xlsx);
    ASSERT_TRUE(again);
    auto back = cellwright_xlsx::read::read_xlsx(*again);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->warnings, std::vector<std::string>{}) << c.what;
    EXPECT_EQ(back->workbook.sheets[0]->charts.size(), 1u) << c.what;
  }
}

TEST(ChartPackage, LibreOfficeSavedChartsReadAsRecords) {
  // tools/make_fixtures.py charts: four charts openpyxl drew and LibreOffice saved.
  std::ifstream in(std::string(plv_test_data_dir) + "/lo_charts.xlsx", std::ios::binary);
  // The fixture has to be there; without this check the test would go on with empty bytes and fail
  // later with a message about the package instead of the missing file.
  ASSERT_TRUE(in);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto r = cellwright_xlsx::read::read_xlsx(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(r);
  // No chart of the four is skipped, and the two losses are tied to their parts by the warnings:
  // the slices to the third chart, the gridlines to the fourth. The first two parts must be free
  // of warnings although another program wrote them.
  EXPECT_EQ(r->dropped.charts, 0u);
  // What LibreOffice writes of its own accord (hidden high-low lines on a line chart, labels
  // point by point as the series has them) is no loss; the pie's slices are, since the file
  // has no theme whose accents they would take again.
  // The scatter chart's gridlines of its horizontal axis are lost too.
  EXPECT_EQ(r->dropped.describe(),
            "6 chart points formatted on their own and 1 set of chart gridlines");
  EXPECT_EQ(r->warnings,
            (std::vector<std::string>{
                "chart xl/charts/chart3.xml: 6 chart points formatted on their own were left out",
                "chart xl/charts/chart4.xml: 1 set of chart gridlines was left out"}));
  const auto& charts = r->workbook.sheets[0]->charts;
  ASSERT_EQ(charts.size(), 4u);
  // LibreOffice writes the line chart's series without markers and the scatter chart with
  // lines.
  const ChartKind kinds[] = {ChartKind::ColumnClustered, ChartKind::Line, ChartKind::Pie,
                             ChartKind::ScatterLines};
  // Compared by name so that a failure reads well. Line without markers and scatter with lines are
  // both worked out from the details of the series, so a wrong kind here points at the reading of
  // markers or line fills.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(features::name(charts[i].kind), features::name(kinds[i])) << i;
  ASSERT_EQ(charts[0].series.size(), 2u);
  EXPECT_EQ(charts[0].title, "Columns");
  // The series' name is a reference without dollar signs and comes back exactly so. References are
  // kept as the file spells them, not brought into one form; the categories and values of the same
  // series do have the signs.
  EXPECT_EQ(charts[0].series[0].name, "'Sales 2024'!B1");
  EXPECT_EQ(charts[0].series[0].categories, "'Sales 2024'!$A$2:$A$7");
  EXPECT_EQ(charts[0].series[0].values, "'Sales 2024'!$B$2:$B$7");
  EXPECT_EQ(charts[0].series[1].values, "'Sales 2024'!$C$2:$C$7");
  ASSERT_EQ(charts[0].series[0].trendlines.size(), 1u);
  EXPECT_EQ(charts[0].series[0].trendlines[0].kind.type, features::TrendlineKind::Type::Linear);
  EXPECT_EQ(charts[1].series.size(), 2u);
  EXPECT_EQ(charts[2].series.size(), 1u);
  ASSERT_EQ(charts[3].series.size(), 1u);
  // A scatter chart's x values are held as categories, here numbers from column B, with the y
  // values from column C.
  EXPECT_EQ(charts[3].series[0].categories, "'Sales 2024'!$B$2:$B$7");
  EXPECT_EQ(charts[3].series[0].values, "'Sales 2024'!$C$2:$C$7");
  // Written again and read back, each is the record it was.
  auto bytes_again =
      cellwright_xlsx::write::write_xlsx(r->workbook, cellwright_xlsx::XlsxKind::Xlsx);
  ASSERT_TRUE(bytes_again);
  auto again = cellwright_xlsx::read::read_xlsx(*bytes_again);
  ASSERT_TRUE(again);
  // The full comparison includes ids, anchors and sizes, since both sides come from a read of a
  // package. The first read may have dropped details of the other program's file, but from then on
  // a save and a read must change nothing.
  EXPECT_EQ(again->workbook.sheets[0]->charts, charts);
}

}  // namespace chart_test
