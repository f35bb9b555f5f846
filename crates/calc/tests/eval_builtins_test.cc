/*
 * Runs tables of formulas through the evaluator and compares the shown result with the expected
 * text, covering INDEX, OFFSET, CELL, SUBTOTAL, AGGREGATE and calls by name. Each test builds its
 * own workbook, and a row's third text, where given, is the cell the formula stands in. Results
 * that are references show as ref(sheet!range), which tells them apart from values read out of the
 * cells. The AggregateCore test calls the aggregate functions directly, without a workbook.
 */
#include <gtest/gtest.h>

#include "cellwright_calc/eval.h"
#include "cellwright_functions/stat.h"
#include "test_host.h"

namespace cellwright_calc::testing {
namespace eval_builtins_test {

// On a reference INDEX gives a reference, on an array values. An index of 0 takes the whole row or
// column, and a single index counts along a one-row range but picks a row of a block. Area 0 acts
// as area 1, while area -1 is #REF! and row -1 is #VALUE!. An array of indexes gives one result
// per element: rows {1;2} of column 2 in {1,2;3,4} give {2;4}. Where an element would select a
// whole row, its first value is taken, so {1,2} with column 0 gives {1,3}.
TEST(Index, ReferencesAndArrays) {
  Workbook wb = make_book();
  put(wb, "B2", num(5));
  run(wb, {
              {"INDEX(B2:D2,3)", "ref(0!D2:D2)"},
              {"INDEX(B2:D4,0,2)", "ref(0!C2:C4)"},
              {"INDEX(B2:D4,2,0)", "ref(0!B3:D3)"},
              {"INDEX(B2:D4,0,0)", "ref(0!B2:D4)"},
              {"INDEX(B2:D4,4,1)", "#REF!"},
              {"INDEX(B2:D4,1,4)", "#REF!"},
              {"INDEX((A1:B2,D1:E2),1,1,2)", "ref(0!D1:D1)"},
              {"INDEX((A1:B2,D1:E2),1,1,0)", "ref(0!A1:A1)"},
              {"INDEX((A1:B2,D1:E2),1,1,3)", "#REF!"},
              {"INDEX((A1:B2,D1:E2),1,1,-1)", "#REF!"},
              {"INDEX(A1:C3,-1,1)", "#VALUE!"},
              {"INDEX(B2:B9,3)", "ref(0!B4:B4)"},
              {"INDEX({1,2;3,4},{1;2},2)", "{2;4}"},
              {"INDEX({1,2;3,4},2,2)", "4"},
              {"INDEX({1,2;3,4},0,1)", "{1;3}"},
              {"INDEX({1,2;3,4},2)", "{3,4}"},
              {"INDEX({1,2,3},2)", "2"},
              {"INDEX({1,2;3,4},3,1)", "#REF!"},
              {"INDEX(7,1,1)", "7"},
              {"INDEX(7,2)", "#REF!"},
              {"INDEX(#N/A,1)", "#N/A"},
              {"INDEX({1,2;3,4},\"x\",1)", "#VALUE!"},
              {"INDEX({1,2;3,4},1,#DIV/0!)", "#DIV/0!"},
              {"INDEX({1,2;3,4},{1,\"x\"},{#N/A,1})", "{#N/A,#VALUE!}"},
              {"INDEX({1,2;3,4},{1,2},0)", "{1,3}"},
              {"INDEX({2,3;4,5},{1,2})", "{2,4}"},
              {"INDEX({1,2,3},1,0,2)", "#REF!"},
              {"INDEX(7,1,1,2)", "#REF!"},
              {"INDEX(LAMBDA(x,x),1)", "#VALUE!"},
              {"INDEX()", "#VALUE!"},
              {"INDEX(A1,1,1,1,1)", "#VALUE!"},
          });
  // Arithmetic reads the cells behind the references: both calls point at B2, so 5 + 5 is 10.
  EXPECT_EQ(show(value_at(wb, "INDEX(A1:C3,2,2)+INDEX(B2:B2,1)")), "10");
}

TEST(Offset, ShiftsResizesAndRefuses) {
  Workbook wb = make_book();
  TestHost host(wb);
  EXPECT_EQ(show(eval_at(wb, "OFFSET(A1,1,1)", "A1", 0, &host)), "ref(0!B2:B2)");
  // Evaluating OFFSET must also tell the host that the result is volatile.
  EXPECT_GT(host.volatile_notes, 0);
  // A negative size reaches back from the start cell, so C3 with -2 by -2 is B2:C3. Sizes are cut
  // to whole numbers, 2.7 to 2, but 0.5 and 0.9 act as 1 and an exact 0 is #REF!. A size left out
  // keeps that of the base range. Moving A1 down by 1048575 reaches the last row; one more leaves
  // the sheet.
  run(wb, {
              {"OFFSET(C3,0,0,-2,-2)", "ref(0!B2:C3)"},
              {"OFFSET(A1,-1,0)", "#REF!"},
              {"OFFSET(A1,0,0,0)", "#REF!"},
              {"OFFSET(A1,0,0,0.5)", "ref(0!A1:A1)"},
              {"OFFSET(A1,1,1,3,0.9)", "ref(0!B2:B4)"},
              {"OFFSET(A1,0,0,2.7,1.2)", "ref(0!A1:A2)"},
              {"OFFSET({1,2},0,0)", "#VALUE!"},
              {"OFFSET(#N/A,0,0)", "#N/A"},
              {"OFFSET((A1,B1),0,0)", "#VALUE!"},
              {"OFFSET(A1:B2,1,1)", "ref(0!B2:C3)"},
              {"OFFSET(A1:B2,0,0,3)", "ref(0!A1:B3)"},
              {"OFFSET(A1,1048575,16383)", "ref(0!XFD1048576:XFD1048576)"},
              {"OFFSET(A1,1048576,0)", "#REF!"},
              {"OFFSET(A1,0,0,1,16385)", "#REF!"},
              {"OFFSET(A1,1E+300,0)", "#REF!"},
              {"OFFSET(A1,\"x\",0)", "#VALUE!"},
              {"OFFSET(A1,\"2\",0)", "ref(0!A3:A3)"},
              {"OFFSET(A1,1)", "#VALUE!"},
          });
}

TEST(CellInfo, InfoTypes) {
  Workbook wb = make_book(2);
  put(wb, "B3", txt("t"));
  put(wb, "C3", num(1));
  auto style_with = [&](const char* code) {
    auto st = cellwright_model::style::default_style();
    st.num_fmt = cellwright_model::style::NumFmtCode(code);
    return wb.styles.intern(st);
  };
  // Row and column count from 0 here, so this is C3, whose format is read back below as P2 while
  // B3 stays at G.
  wb.sheet_mut(0)->set_style(2, 2, style_with("0.00%"));
  // The info type ignores case but not a leading space. With the reference left out, "address"
  // describes the formula's own cell, D7; an empty second argument, as in CELL("row",), is #VALUE!
  // instead.
  run(wb, {
              {"CELL(\"ROW\",B3)", "3"},
              {"CELL(\"row\",B3)", "3"},
              {"CELL(\" row\",B3)", "#VALUE!"},
              {"CELL(\"col\",B3)", "2"},
              {"CELL(\"address\",Sheet2!C5)", "\"$C$5\""},
              {"CELL(\"address\")", "\"$D$7\"", "D7"},
              {"CELL(\"type\",A1)", "\"b\""},
              {"CELL(\"type\",B3)", "\"l\""},
              {"CELL(\"type\",C3)", "\"v\""},
              {"CELL(\"contents\",C3)", "1"},
              {"CELL(\"sheetname\",Sheet2!A1)", "\"Sheet2\""},
              {"CELL(\"format\",C3)", "\"P2\""},
              {"CELL(\"format\",B3)", "\"G\""},
              {"CELL(\"protect\",B3)", "1"},
              {"CELL(\"width\",B3)", "8"},
              {"CELL(\"filename\")", "\"\""},
              {"CELL(\"color\",B3)", "0"},
              {"CELL(\"bogus\",B3)", "#VALUE!"},
              {"CELL(\"row\",5)", "#VALUE!"},
              {"CELL(\"row\",)", "#VALUE!"},
              {"CELL(#N/A,B3)", "#N/A"},
              {"CELL()", "#VALUE!"},
          });
}

TEST(CellInfo, FormatCodes) {
  // In the number, currency and percent codes the digit is the count of decimal places, so
  // $#,##0.0 gives C1; in the date and time codes D1 and D9 it is not.
  const std::pair<const char*, const char*> cases[] = {
      {"0.00%", "P2"},     {"#,##0", ",0"}, {"mm/dd/yyyy", "D1"}, {"h:mm", "D9"}, {"[Red]0.00", "S2"},
      {"General", "G"},    {"", "F0"},      {"0.000", "F3"},      {"$#,##0.0", "C1"}, {"0.00E+00", "S2"},
      {"#,##0.0_)", ",1"}, {"0.##", "F0"},  {"0.", "F0"},
  };
  for (const auto& [code, expected] : cases) EXPECT_EQ(eval::cell_format_code(code), expected) << code;
  EXPECT_EQ(eval::decimals("0.00"), 2u);
  EXPECT_EQ(eval::decimals("#,##0.0_)"), 1u);
  // A # after the point is an optional digit and does not count as a decimal place.
  EXPECT_EQ(eval::decimals("0.##"), 0u);
}

// Column A holds 1 to 6, with one row hidden by hand and one by the filter, so each way of
// treating hidden rows gives its own sum: 21 with all rows, 17 without the filtered 4, and 15
// without the 2 as well.
class Subtotals : public ::testing::Test {
 protected:
  void SetUp() override {
    wb = make_book();
    // A1:A6 hold 1..6; row 2 hidden by hand, row 4 hidden by the filter.
    for (int r = 1; r <= 6; ++r) put(wb, "A" + std::to_string(r), num(r));
    auto* sh = wb.sheet_mut(0);
    // The row keys count from 0: 1 is sheet row 2 and 3 is sheet row 4.
    sh->rows[1].hidden = true;
    sh->rows[3].hidden = true;
    cellwright_model::features::AutoFilter f;
    f.range = *RangeRef::parse("A1:A6");  // row 1 is the header
    cellwright_model::features::FilterCriterion crit{cellwright_model::features::FilterCriterion::Values{{"1"}, false}};
    f.criteria.emplace_back(0, crit);
    sh->autofilter = f;
    // Row 2 must be hidden by hand only: the filter range starts at row 3 for it.
    sh->autofilter->range = *RangeRef::parse("A3:A6");
  }
  Workbook wb;
};

TEST_F(Subtotals, HiddenAndFilteredRows) {
  // These two checks guard the fixture: if both rows counted as filtered, or neither did, the sums
  // below would no longer tell the two kinds of hiding apart.
  ASSERT_TRUE(wb.sheet(0)->is_row_filtered(3));
  ASSERT_FALSE(wb.sheet(0)->is_row_filtered(1));
  // The formulas stand in C1, so A:A does not take in the formula's own cell. Function 9 leaves
  // out the filtered row but keeps the one hidden by hand; 109 leaves out both. AGGREGATE with
  // option 0 keeps even the filtered row, giving 21. Functions 14 to 16 need a second argument k
  // after the data, and anything after k has no effect.
  run(wb,
      {
          {"SUBTOTAL(9,A1:A6)", "17", "C1"},
          {"SUBTOTAL(109,A1:A6)", "15", "C1"},
          {"SUBTOTAL(2,A:A)", "5", "C1"},
          {"SUBTOTAL(3,A1:A9)", "5", "C1"},
          {"SUBTOTAL(12,A1)", "#VALUE!", "C1"},
          {"SUBTOTAL(112,A1)", "#VALUE!", "C1"},
          {"SUBTOTAL(0,A1)", "#VALUE!", "C1"},
          {"SUBTOTAL(9)", "#VALUE!", "C1"},
          {"SUBTOTAL(\"9\",A1:A3)", "6", "C1"},
          {"SUBTOTAL(#N/A,A1:A3)", "#N/A", "C1"},
          {"SUBTOTAL(9,{1,2},3)", "6", "C1"},
          {"SUBTOTAL(4,A1:A6,10)", "10", "C1"},
          {"SUBTOTAL(9,A1:A3,LAMBDA(x,x))", "#VALUE!", "C1"},
          {"AGGREGATE(9,0,A1:A6)", "21", "C1"},
          {"AGGREGATE(9,1,A1:A6)", "15", "C1"},
          {"AGGREGATE(9,5,A1:A6)", "15", "C1"},
          {"AGGREGATE(20,0,A1)", "#VALUE!", "C1"},
          {"AGGREGATE(9,0)", "#VALUE!", "C1"},
          {"AGGREGATE(14,0,A1:A6,2)", "5", "C1"},
          {"AGGREGATE(14,0,A1:A6)", "#VALUE!", "C1"},
          {"AGGREGATE(14,0,A1:A6,2,B1:B5)", "5", "C1"},
          {"AGGREGATE(15,1,A1:A6,1)", "1", "C1"},
          {"AGGREGATE(16,0,A1:A6,0.5)", "3.5", "C1"},
      });
}

TEST_F(Subtotals, ErrorsAndNestedSubtotals) {
  put(wb, "B1", num(1));
  put(wb, "B2", err(CellError::Div0));
  put(wb, "B3", num(3));
  put_formula(wb, "B4", "SUBTOTAL(9,B1:B3)");
  // A text that merely contains "SUBTOTAL(" must not make its cell count as a nested subtotal.
  put_formula(wb, "B5", "\"SUBTOTAL(\"&\"x\"");
  put_formula(wb, "B6", "1+AGGREGATE(9,6,B1:B3)");
  put(wb, "B7", num(10));
  // B4 is #DIV/0! through B2, and B6 is 1 + 4 = 5. Option 2 skips errors and nested subtotals,
  // option 6 errors alone, so B3:B4 with B6:B7 adds up to 3 + 5 + 10 = 18. An error written
  // directly as an argument is still returned under option 6.
  run(wb,
      {
          {"SUBTOTAL(9,B1:B3)", "#DIV/0!", "D1"},
          {"AGGREGATE(9,6,B1:B3)", "4", "D1"},
          {"AGGREGATE(9,2,B1:B3)", "4", "D1"},
          {"AGGREGATE(9,4,B1:B3)", "#DIV/0!", "D1"},
          {"AGGREGATE(3,2,B1:B7)", "4", "D1"},  // 1, 3, the text in B5, 10
          {"AGGREGATE(3,6,B1:B7)", "5", "D1"},  // nested subtotals included, B4 is an error
          {"AGGREGATE(9,6,B3:B4,B6:B7)", "18", "D1"},
          {"AGGREGATE(9,6,B2,#N/A)", "#N/A", "D1"},
          // Functions 1 to 13 read references only; 14 to 19 read arrays too.
          {"AGGREGATE(9,6,{1,#N/A,2})", "#VALUE!", "D1"},
          {"AGGREGATE(9,6,B1:B3*1)", "#VALUE!", "D1"},
          {"AGGREGATE(4,6,5)", "#VALUE!", "D1"},
          {"AGGREGATE(14,6,{1,#N/A,2},1)", "2", "D1"},
          {"AGGREGATE(14,6,B1:B3*1,2)", "1", "D1"},
          {"AGGREGATE(14,6,B1:B7,2)", "5", "D1"},
      });
}

// Arrays are flattened, so the 2 by 2 matrix averages 2.5. Function 2 does not count the text "5",
// while function 3 counts texts and booleans. An error among the values is returned even by
// function 2, and comes before a k that is not a number.
TEST(AggregateCore, FunctionsAndFailures) {
  using cellwright_functions::stat::aggregate_values;
  using cellwright_functions::stat::aggregate_values_k;
  const Value matrix = arr(2, 2, {num(1), num(2), num(3), num(4)});
  struct C {
    std::uint32_t f;
    std::vector<Value> values;
    // Decides which function is called: aggregate_values_k if set, aggregate_values if not.
    std::optional<Value> k;
    const char* expected;
  };
  // A k of 0.1 is rounded up to 1 for function 14, giving the largest value, 9. Function 16 places
  // k = 0.3 among 1 to 4 at 0.3 * 3 = 0.9 steps past the first, so 1.9. Function 18 uses position
  // k * (n + 1): 0.2 * 5 = 1 gives the first value, while 0.1 * 5 = 0.5 lies before it and is
  // #NUM!. Functions 7 and 8 share a squared deviation of 32, divided by 7 and by 8. Function 13
  // settles a tie by first appearance, so 3, 1, 1, 3 gives 3.
  const std::vector<C> cases = {
      {9, {}, {}, "0"},
      {6, {}, {}, "0"},
      {4, {txt("a"), boolean(true)}, {}, "0"},
      {3, {txt("a"), boolean(true)}, {}, "2"},
      {109, {num(1), num(2)}, {}, "3"},
      {112, {num(1)}, {}, "#VALUE!"},
      {20, {num(1)}, {}, "#VALUE!"},
      {2, {num(1), err(CellError::NA)}, {}, "#N/A"},
      {2, {txt("5")}, {}, "0"},
      {1, {matrix}, {}, "2.5"},
      {14, {num(1), num(2)}, {}, "#VALUE!"},
      {14, {num(3), num(9), num(5)}, num(2), "5"},
      {14, {num(4), num(9), num(1)}, num(0.1), "9"},
      {15, {num(4), num(9), num(1)}, num(0), "#NUM!"},
      {16, {num(1), num(2), num(3), num(4)}, txt("0.3"), "1.9"},
      {18, {num(1), num(2), num(3), num(4)}, num(0.2), "1"},
      {18, {num(1), num(2), num(3), num(4)}, num(0.1), "#NUM!"},
      {17, {num(1), num(2), num(3), num(4)}, num(1), "1.75"},
      {19, {num(1), num(2), num(3)}, num(0), "#NUM!"},
      {14, {num(1)}, txt("x"), "#VALUE!"},
      {14, {err(CellError::Ref)}, txt("x"), "#REF!"},
      {7, {num(5)}, {}, "#DIV/0!"},
      {7, {num(2), num(4), num(4), num(4), num(5), num(5), num(7), num(9)}, {}, "2.1380899352994"},
      {8, {num(2), num(4), num(4), num(4), num(5), num(5), num(7), num(9)}, {}, "2"},
      {10, {num(1), num(3)}, {}, "2"},
      {11, {num(1), num(3)}, {}, "1"},
      {11, {}, {}, "#DIV/0!"},
      {12, {}, {}, "#NUM!"},
      {12, {num(5), num(1), num(3), num(2)}, {}, "2.5"},
      {13, {num(1), num(2)}, {}, "#N/A"},
      {13, {num(3), num(1), num(1), num(3)}, {}, "3"},
      {5, {num(3), num(-1)}, {}, "-1"},
      {6, {num(2), num(-3)}, {}, "-6"},
      {6, {num(1e300), num(1e300)}, {}, "#NUM!"},
  };
  for (const C& c : cases) {
    Value got = c.k ? aggregate_values_k(c.f, c.values, *c.k) : aggregate_values(c.f, c.values);
    EXPECT_EQ(show(got), c.expected) << "function " << c.f;
  }
}

TEST(Registry, UnknownFunctionsAndNamedLambdas) {
  Workbook wb = make_book();
  wb.names.push_back({"Double", std::nullopt, "LAMBDA(x,x*2)", "", false});
  wb.names.push_back({"Seven", std::nullopt, "7", "", false});
  // A defined name or LET name can be called if it holds a LAMBDA; calling one that holds a number
  // is #NAME?, the same as an unknown function. A built-in function wins over a LET name spelled
  // like it, so the last case gives TRUE and not "mine".
  run(wb, {
              {"NOSUCHFUNCTION(1)", "#NAME?"},
              {"Double(21)", "42"},
              {"Seven(1)", "#NAME?"},
              {"LET(f,LAMBDA(x,x*2),f(3))", "6"},
              {"LET(g,5,g(1))", "#NAME?"},
              {"ISNUMBER(1)", "TRUE"},
              {"ISNUMBER()", "#VALUE!"},
              {"CHOOSE({2,1},\"a\",\"b\")", "{\"b\",\"a\"}"},
              {"LET(ISNUMBER,LAMBDA(x,\"mine\"),ISNUMBER(1))", "TRUE"},
          });
}

}  // namespace
}  // namespace cellwright_calc::testing
