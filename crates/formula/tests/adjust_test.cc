/*
 * Checks how formulas are rewritten when cells, rows, columns or sheets change: each formula is
 * parsed, adjusted, printed and compared as text. Positions passed to a change count from 0 while
 * the formula text counts rows from 1. The last test checks the span arithmetic on bare numbers.
 */
#include "cellwright_formula/adjust.h"

#include <gtest/gtest.h>

#include "cellwright_formula/parser.h"
#include "cellwright_formula/printer.h"

namespace adjust_test {

using namespace cellwright_formula;
using adjust::Axis;
using adjust::Change;
using cellwright_core::addr::CellRef;
using cellwright_core::addr::RangeRef;

// Text that does not parse makes std::get throw, which fails the test at once.
ast::Expr parse(std::string_view t) { return std::get<ast::Expr>(parser::parse_syntax(t, false)); }

// The formula stands on sheet and the change happens on changed; they are equal by default, so
// references without a sheet are affected.
std::string after(std::string_view formula, const Change& c, std::string_view sheet = "Sheet1",
                  std::string_view changed = "Sheet1") {
  return printer::print(adjust::adjust(parse(formula), sheet, changed, c));
}

// Index 4 is row 5, so removing 3 there deletes rows 5 to 7: A6:A10 keeps old rows 8 to 10, now
// A5:A7. At the grid's edge a lone cell pushed out becomes #REF!, while a range with cells left is
// cut short. In B9:A1 the rows are put in order but each corner keeps its column.
TEST(Adjust, InsertAndDeleteRows) {
  struct Case {
    const char* before;
    Change change;
    const char* expected;
  } cases[] = {
      {"A5", Change::insert(4, 3, Axis::Rows), "A8"},
      {"A4", Change::insert(4, 3, Axis::Rows), "A4"},
      {"A1:A10", Change::insert(4, 3, Axis::Rows), "A1:A13"},
      {"A5:A10", Change::insert(4, 3, Axis::Rows), "A8:A13"},
      {"$A$5", Change::insert(4, 3, Axis::Rows), "$A$8"},
      {"A6", Change::remove(4, 3, Axis::Rows), "#REF!"},
      {"A8", Change::remove(4, 3, Axis::Rows), "A5"},
      {"A1:A10", Change::remove(4, 3, Axis::Rows), "A1:A7"},
      {"A6:A10", Change::remove(4, 3, Axis::Rows), "A5:A7"},
      {"A2:A6", Change::remove(4, 3, Axis::Rows), "A2:A4"},
      {"A5:A7", Change::remove(4, 3, Axis::Rows), "#REF!"},
      {"SUM(A5)+1", Change::remove(4, 1, Axis::Rows), "SUM(#REF!)+1"},
      {"A1048576", Change::insert(0, 1, Axis::Rows), "#REF!"},
      {"A1048570:A1048576", Change::insert(0, 1, Axis::Rows), "A1048571:A1048576"},
      {"A1048576:A1048576", Change::insert(0, 1, Axis::Rows), "#REF!"},
      {"5:7", Change::insert(0, 2, Axis::Cols), "5:7"},
      {"3:5", Change::insert(2, 2, Axis::Rows), "5:7"},
      {"B:C", Change::insert(2, 2, Axis::Rows), "B:C"},
      {"B9:A1", Change::insert(3, 1, Axis::Rows), "B1:A10"},
      {"SUM(Sheet1:Sheet3!A5)", Change::insert(0, 2, Axis::Rows), "SUM(Sheet1:Sheet3!A5)"},
      {"XFD1", Change::insert(0, 1, Axis::Cols), "#REF!"},
  };
  for (const auto& c : cases) EXPECT_EQ(after(c.before, c.change), c.expected) << c.before;
}

TEST(Adjust, OnlyReferencesToTheChangedSheet) {
  Change ins = Change::insert(4, 3, Axis::Rows);
  EXPECT_EQ(after("Sheet2!A5", ins, "Sheet1", "Sheet2"), "Sheet2!A8");
  EXPECT_EQ(after("Sheet2!A5", ins, "Sheet1", "Sheet1"), "Sheet2!A5");
  EXPECT_EQ(after("sheet2!A5", ins, "Sheet1", "Sheet2"), "sheet2!A8");
  // A bare A5 belongs to the formula's own sheet, so a change on Sheet2 leaves it alone.
  EXPECT_EQ(after("A5", ins, "Sheet1", "Sheet2"), "A5");
  // Sheet names match across case beyond ASCII too, and the printer drops quotes the name does not
  // need.
  EXPECT_EQ(after("'\xC3\x84rger'!A5", ins, "Sheet1", "\xC3\xA4rger"), "\xC3\x84rger!A5");
}

TEST(Adjust, MovesAndCellShifts) {
  // The block A1:B2 moves by three rows and three columns. A1:C3 is only partly inside it and
  // stays whole.
  Change mv = Change::move(RangeRef(CellRef(0, 0), CellRef(1, 1)), CellRef(3, 3));
  EXPECT_EQ(after("A1", mv), "D4");
  EXPECT_EQ(after("$B$2", mv), "$E$5");
  EXPECT_EQ(after("A1:C3", mv), "A1:C3");
  EXPECT_EQ(after("D4", mv), "D4");
  Change to_sheet = Change::move_to_sheet("Sheet2", RangeRef(CellRef(0, 0), CellRef(1, 1)), CellRef(2, 2));
  EXPECT_EQ(after("A1", to_sheet), "Sheet2!C3");
  // Cells go in over B2:C3 and push down two rows, but only within columns B and C; A5:C5 reaches
  // outside them and stays.
  Change cells = Change::insert_cells(RangeRef(CellRef(1, 1), CellRef(2, 2)), Axis::Rows);
  EXPECT_EQ(after("B5", cells), "B7");
  EXPECT_EQ(after("B5:C5", cells), "B7:C7");
  EXPECT_EQ(after("A5:C5", cells), "A5:C5");
  Change del_cells = Change::delete_cells(RangeRef(CellRef(1, 1), CellRef(2, 2)), Axis::Cols);
  EXPECT_EQ(after("B2", del_cells), "#REF!");
  EXPECT_EQ(after("E2:E3", del_cells), "C2:C3");
}

TEST(Adjust, DeleteAndRenameSheets) {
  // Tab order decides where a span's end goes when its sheet is deleted: it moves to the neighbour
  // inside the span, and Sheet1:Sheet2 shrinks to Sheet1 alone.
  std::vector<std::string> tabs = {"Sheet1", "Sheet2", "Sheet3", "Sheet4"};
  auto del = [&](std::string_view f) { return printer::print(adjust::delete_sheet(parse(f), "Sheet2", tabs)); };
  EXPECT_EQ(del("Sheet2!A1"), "#REF!");
  EXPECT_EQ(del("SUM(Sheet2:Sheet4!A1)"), "SUM(Sheet3:Sheet4!A1)");
  EXPECT_EQ(del("SUM(Sheet1:Sheet2!A1)"), "SUM(Sheet1!A1)");
  EXPECT_EQ(del("SUM(Sheet2:Sheet2!A1)"), "SUM(#REF!)");
  EXPECT_EQ(del("SUM(Sheet1:Sheet3!A1)"), "SUM(Sheet1:Sheet3!A1)");
  EXPECT_EQ(del("A1"), "A1");

  auto ren = [](std::string_view f) { return printer::print(adjust::rename_sheet(parse(f), "Data", "Data 2024")); };
  EXPECT_EQ(ren("Data!A1"), "'Data 2024'!A1");
  // Quotes go around the whole span, not around the one name that needs them.
  EXPECT_EQ(ren("SUM(data:Other!A1)"), "SUM('Data 2024:Other'!A1)");
  EXPECT_EQ(ren("Data!Rate"), "'Data 2024'!Rate");
  EXPECT_EQ(ren("DataX!Rate"), "DataX!Rate");
}

TEST(Adjust, RelativeShifts) {
  auto sh = [](std::string_view f, std::int64_t r, std::int64_t c) {
    return printer::print(adjust::shift_relative(parse(f), r, c));
  };
  EXPECT_EQ(sh("A1048576", 1, 0), "#REF!");
  EXPECT_EQ(sh("A1", -1, 0), "#REF!");
  EXPECT_EQ(sh("$A1", 0, 5), "$A1");
  EXPECT_EQ(sh("A:A", 5, 0), "A:A");
  EXPECT_EQ(sh("A1+B$2", 2, 1), "B3+C$2");
  auto wrap = [](std::string_view f, std::int64_t r, std::int64_t c) {
    return printer::print(adjust::shift_relative_wrapping(parse(f), r, c));
  };
  EXPECT_EQ(wrap("A1", -1, -1), "XFD1048576");
  // B2 moved up and left by 4 wraps past the edge, and the opposite shift must bring it back
  // exactly.
  EXPECT_EQ(printer::print(adjust::shift_relative_wrapping(adjust::shift_relative_wrapping(parse("B2"), -4, -4), 4, 4)),
            "B2");
  EXPECT_FALSE(adjust::has_relative_refs(parse("$A$1+Sheet2!$B$2")));
  EXPECT_FALSE(adjust::has_relative_refs(parse("1+2")));
  EXPECT_TRUE(adjust::has_relative_refs(parse("$A1")));
}

TEST(Adjust, MapSpan) {
  using P = std::pair<std::uint32_t, std::uint32_t>;
  // Deleting 3 from index 4 removes 4 to 6, so end 8 becomes 5. A start inside the gap lands on 4
  // and an end inside it on 3.
  EXPECT_EQ(adjust::map_span(2, 8, 4, 3, false, 100), P(2, 5));
  EXPECT_EQ(adjust::map_span(5, 8, 4, 3, false, 100), P(4, 5));
  EXPECT_EQ(adjust::map_span(2, 5, 4, 3, false, 100), P(2, 3));
  EXPECT_EQ(adjust::map_span(4, 6, 4, 3, false, 100), std::nullopt);
  EXPECT_EQ(adjust::map_span(98, 99, 0, 5, true, 100), std::nullopt);
  // In 32 bits 3 + 0xFFFFFFFF wraps to 2; a span before the deletion must still come back
  // unchanged.
  EXPECT_EQ(adjust::map_span(1, 2, 3, 0xFFFFFFFFu, false, 100), P(1, 2));
}

}  // namespace
