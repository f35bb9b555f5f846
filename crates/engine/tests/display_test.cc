/*
 * Checks how cells turn into text for editing, for copying and for the grid, along with the
 * figures given for a selection. Cells are written straight into a workbook through the fixture,
 * with no session and no recalculation, so a stored value is just what the test put there. The
 * display functions then read that workbook by sheet, row and column, all counted from 0. The last
 * test needs no workbook: it fills the cache of parsed number formats that the whole process
 * shares.
 */
#include <gtest/gtest.h>

#include "cellwright_engine/display.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/workbook.h"

namespace display_test {

using namespace cellwright_engine::display;
using cellwright_core::addr::CellRef;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;

struct Display : ::testing::Test {
  Workbook wb;
  Sheet& sh() { return *wb.sheet_mut(0); }
  void put(std::uint32_t r, std::uint32_t c, Value v, std::string_view code = "General") {
    const auto id = wb.styles.derive(
        0, [&](auto& st) { st.num_fmt = cellwright_model::style::NumFmtCode(std::string(code)); });
    sh().set_cell(r, c, Cell(std::move(v), {}, id));
  }
};

TEST_F(Display, EditTextOfDatesAndTimes) {
  put(0, 0, Value::number(0.25), "h:mm");
  EXPECT_EQ(edit_text(wb, *wb.sheet(0), 0, 0), "6:00");
  // The whole part of the serial is the day and the fraction the time, so .5 is noon. The edit
  // text gives the full date and time whatever the cell's own format leaves out.
  put(1, 0, Value::number(45000.5), "m/d/yyyy");
  EXPECT_EQ(edit_text(wb, *wb.sheet(0), 1, 0), "2023-03-15 12:00:00");
  put(2, 0, Value::number(45000), "yyyy");
  EXPECT_EQ(edit_text(wb, *wb.sheet(0), 2, 0), "2023-03-15");
  put(3, 0, Value::number(12.5));
  EXPECT_EQ(edit_text(wb, *wb.sheet(0), 3, 0), "12.5");
}

TEST_F(Display, RangeTextQuotesAndSkipsHiddenRows) {
  put(0, 0, Value::text("a\"b"));
  put(0, 1, Value::text("x\ty"));
  put(1, 0, Value::number(3));
  put(2, 0, Value::number(4));
  sh().rows[1].hidden = true;
  // Row 2 is hidden, so its 3 is missing. Texts holding a quote or a tab are quoted, and the blank
  // B3 still gets its tab.
  EXPECT_EQ(range_text(wb, 0, *RangeRef::parse("A1:B3")), "\"a\"\"b\"\t\"x\ty\"\n4\t\n");
  EXPECT_EQ(range_text(wb, 5, *RangeRef::parse("A1")), "");
}

TEST_F(Display, ClipboardRangeIsBounded) {
  const RangeRef all(CellRef(0, 0), CellRef(1048575, 16383));
  // The whole grid is cut to 2000 rows by 1000 columns, counted from its first cell.
  EXPECT_EQ(clipboard_range(all), RangeRef(CellRef(0, 0), CellRef(1999, 999)));
  const RangeRef small = *RangeRef::parse("A1:B2");
  EXPECT_EQ(clipboard_range(small), small);
}

TEST_F(Display, StatisticsCountEachCellOnce) {
  for (std::uint32_t r = 0; r < 4; ++r) put(r, 0, Value::number(r + 1));
  // The ranges share A2:A3. Adding them up separately would give 6 + 9 = 15 over six cells, not 10
  // over four.
  const auto s = stats(*wb.sheet(0), {*RangeRef::parse("A1:A3"), *RangeRef::parse("A2:A4")});
  EXPECT_EQ(s.count, 4u);
  EXPECT_EQ(s.sum, 10);
  EXPECT_EQ(s.average, 2.5);
  EXPECT_EQ(s.min, 1);
  EXPECT_EQ(s.max, 4);
  Workbook texts;
  texts.sheet_mut(0)->set_value(0, 0, Value::text("a"));
  const auto t = stats(*texts.sheet(0), {*RangeRef::parse("A1:Z9")});
  EXPECT_EQ(t.count, 1u);
  EXPECT_EQ(t.numeric, 0u);
  // With no numbers the minimum stays 0 while the average is empty, so callers must look at the
  // numeric count first.
  EXPECT_EQ(t.min, 0);
  EXPECT_FALSE(t.average);
  EXPECT_EQ(stats(*texts.sheet(0), {}), Stats());
}

TEST_F(Display, HiddenFormulaShowsItsValueOnAProtectedSheet) {
  cellwright_formula::install_model_syntax();  // as the session does before it builds workbooks
  const auto hidden = wb.styles.derive(0, [](auto& st) { st.protection.hidden = true; });
  sh().set_cell(0, 0,
                Cell(Value::number(3),
                     cellwright_model::cell::FormulaRef::make(Formula::create("=1+2")), hidden));
  sh().show_formulas = true;
  EXPECT_EQ(cell_text(wb, *wb.sheet(0), 0, 0), "=1+2");
  // The style's hidden flag has no effect until the sheet has a protection record; from then on
  // the value replaces the formula, even with formulas shown.
  sh().protection = cellwright_model::features::SheetProtection{};
  EXPECT_TRUE(formula_hidden(wb, *wb.sheet(0), 0, 0));
  EXPECT_EQ(cell_text(wb, *wb.sheet(0), 0, 0), "3");
}

TEST(DisplayCache, StaysBounded) {
  // The number after the semicolon makes all 5000 codes distinct, so every call brings a new key
  // to the cache.
  for (int i = 0; i < 5000; ++i)
    parsed("0." + std::string(static_cast<std::size_t>(i % 50) + 1, '0') + ";" + std::to_string(i));
  EXPECT_LE(cache_size(), kCacheLimit + 1);
  const auto f = parsed("0.00");
  EXPECT_TRUE(f.same_as(parsed("0.00")));
}

}  // namespace display_test
