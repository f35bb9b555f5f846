/*
 * Checks LET, LAMBDA, the helpers that call a lambda per element, row or column, and TRIMRANGE
 * with its dotted range operators. Most rows go through run, which can show a lambda or a
 * reference as such; value_at demands a plain value. The last test also calls trim_ev directly,
 * for inputs built in code.
 */
#include <gtest/gtest.h>

#include "cellwright_calc/eval.h"
#include "cellwright_calc/trimrange.h"
#include "test_host.h"

namespace cellwright_calc::testing {
namespace eval_lambda_test {

TEST(Let, BindingsAndScope) {
  Workbook wb = make_book();
  put(wb, "A1", num(1));
  put(wb, "A2", num(2));
  put(wb, "A3", num(3));
  // Each binding sees the earlier ones, names ignore case, and an inner LET hides the outer value
  // only within itself: LET(x,2,x)+x is 2+1 = 3. A pair without a final expression is #VALUE!.
  run(wb, {
              {"LET(x,1,y,x+1,x+y)", "3"},
              {"LET(x,1)", "#VALUE!"},
              {"LET(1,2,3)", "#VALUE!"},
              {"LET(r,A1:A3,ROWS(r))", "3"},
              {"LET(r,A1:A3,r)", "ref(0!A1:A3)"},
              {"LET(x,1,LET(x,2,x)+x)", "3"},
              {"LET(X,4,x*x)", "16"},
              {"LET(x,1,x,2,x)", "2"},
              {"LET(x,1,y)", "#NAME?"},
          });
  // Bindings end with their LET.
  EXPECT_EQ(show(value_at(wb, "LET(a,1,a)+IFERROR(a,10)")), "11");
}

TEST(Lambda, MakingAndCalling) {
  Workbook wb = make_book(2);
  put(wb, "A1", num(100));
  put(wb, "A1", num(200), 1);
  wb.names.push_back({"AddA1", std::nullopt, "LAMBDA(x,A1+x)", "", false});
  // A lambda keeps the bindings from where it was made: f uses y = 10 and gives 11 although y is
  // 20 at the call. Optional parameters are written [y] or with the _xlop. prefix, which the body
  // leaves out. The A1 inside AddA1 is read on the calling sheet, hence 101 here and 201 below.
  run(wb, {
              {"LAMBDA(x,x+1)(2)", "3"},
              {"LAMBDA(x,y,x+y)(1)", "#VALUE!"},
              {"LAMBDA(x,ISOMITTED(x))()", "TRUE"},
              {"LAMBDA(x,y,ISOMITTED(y))(1,)", "TRUE"},
              {"LAMBDA(x,ISOMITTED(x))(0)", "FALSE"},
              {"LET(y,10,f,LAMBDA(x,x+y),LET(y,20,f(1)))", "11"},
              {"LAMBDA(x,x)", "<lambda>"},
              {"LAMBDA([a],[b],a&b)(\"p\",\"q\")", "\"pq\""},
              {"LAMBDA(x,[y],ISOMITTED(y))(1)", "TRUE"},
              {"LAMBDA(x,_xlop.y,_xlop.z,x+N(z))(1,2)", "1"},
              {"LAMBDA([a],[b],ISOMITTED(a))()", "TRUE"},
              {"LAMBDA(x,[y],x)()", "#VALUE!"},
              {"LAMBDA(x,[y],x)(1,2,3)", "#VALUE!"},
              {"LAMBDA(1,2)", "#VALUE!"},
              {"LAMBDA()", "#VALUE!"},
              {"LAMBDA(x,x)(A1:A2)", "ref(0!A1:A2)"},
              {"AddA1(1)", "101"},
              {"ISOMITTED(x)", "FALSE"},
              {"ISOMITTED()", "FALSE"},
              {"ISOMITTED(1)", "FALSE"},
          });
  run(wb, {{"AddA1(1)", "201"}}, 1);
  // A lambda left over as the final value is #CALC!.
  EXPECT_EQ(show(value_at(wb, "LAMBDA(x,x)")), "#CALC!");
}

TEST(Lambda, ArrayHelpers) {
  Workbook wb = make_book();
  // MAP keeps one value per element, so a {7,8} result becomes 7, while a REDUCE accumulator may
  // be an array. SCAN goes along rows first: 1, 3, 6, 10. BYROW on {1,2} gives 2*10+1 = 21.
  // MAKEARRAY drops fractions from its sizes and refuses 25 million cells. A LET-bound ROWS wins
  // over the built-in function.
  run(wb, {
              {"MAP({1,2,3},LAMBDA(x,x*2))", "{2,4,6}"},
              {"MAP({1,2},{10;20},LAMBDA(a,b,a+b))", "{11,12;21,22}"},
              {"MAP({1,2,3},{1,2},LAMBDA(a,b,a+b))", "{2,4,#N/A}"},
              {"MAP({1,2},LAMBDA(a,b,ISOMITTED(b)))", "{FALSE,FALSE}"},
              {"MAP(5,LAMBDA(x,{7,8}))", "{7}"},
              {"MAP({1,0},LAMBDA(x,1/x))", "{1,#DIV/0!}"},
              {"MAP({1,2},3)", "#VALUE!"},
              {"MAP(1/0,5)", "#VALUE!"},
              {"REDUCE(0,{1,2,3},LAMBDA(a,b,a+b))", "6"},
              {"SCAN(0,{1,2;3,4},LAMBDA(a,b,a+b))", "{1,3;6,10}"},
              {"REDUCE(0,{1,2},LAMBDA(a,a))", "#VALUE!"},
              {"REDUCE(,{1,2},LAMBDA(a,b,a&b))", "\"12\""},
              {"REDUCE(0,{1,2},LAMBDA(a,b,{1,2}))", "{1,2}"},
              {"BYROW({1,2;3,4},LAMBDA(r,COLUMNS(r)*10+INDEX(r,1)))", "{21;23}"},
              {"BYCOL({1,2;3,4},LAMBDA(c,ROWS(c)*10+INDEX(c,2)))", "{23,24}"},
              {"BYROW({\"a\";2},ISTEXT)", "{TRUE;FALSE}"},
              {"BYROW({1,2},LAMBDA(x))", "#VALUE!"},
              {"MAKEARRAY(2,3,LAMBDA(r,c,r*10+c))", "{11,12,13;21,22,23}"},
              {"MAKEARRAY(0,3,LAMBDA(r,c,1))", "#VALUE!"},
              {"MAKEARRAY(5000,5000,LAMBDA(r,c,1))", "#VALUE!"},
              {"MAKEARRAY(1,1,LAMBDA(r,1))", "#VALUE!"},
              {"MAKEARRAY(\"x\",#N/A,LAMBDA(r,c,1))", "#VALUE!"},
              {"MAKEARRAY(1.9,2.2,LAMBDA(r,c,r+c))", "{2,3}"},
              {"LET(ROWS,LAMBDA(x,99),BYROW({1,2},ROWS))", "{99}"},
              {"LET(f,LAMBDA(x,x+1),MAP({1,2},f))", "{2,3}"},
          });
}

TEST(Lambda, RecursionThroughANameStopsAtTheLimit) {
  Workbook wb = make_book();
  wb.names.push_back({"Fact", std::nullopt, "LAMBDA(n,IF(n<=1,1,n*Fact(n-1)))", "", false});
  wb.names.push_back({"Loop", std::nullopt, "LAMBDA(n,Loop(n))", "", false});
  // Hitting the limit is an ordinary error value: IFERROR can catch it, and MAP goes on to the
  // next element.
  run(wb, {
              {"Fact(5)", "120"},
              {"Loop(1)", "#CALC!"},
              {"IFERROR(Loop(1),\"stopped\")", "\"stopped\""},
              {"MAP({1,2},LAMBDA(x,Loop(x)))", "{#CALC!,#CALC!}"},
          });
}

TEST(TrimRange, ReferencesArraysAndModes) {
  Workbook wb = make_book();
  for (const char* c : {"B3", "D7", "C5"}) put(wb, c, num(1));
  // The stored cells span B3:D7. The second argument trims rows and the third columns: 0 none, 1
  // leading, 2 trailing, and both ends when left out. If nothing remains the result is #CALC!.
  // Zeros and empty text in an array are content, not blank edges.
  run(wb, {
              {"TRIMRANGE(A1:F20)", "ref(0!B3:D7)"},
              {"TRIMRANGE(A1:F20,1)", "ref(0!B3:D20)"},
              {"TRIMRANGE(A1:F20,2,1)", "ref(0!B1:F7)"},
              {"TRIMRANGE(A1:F20,0,0)", "ref(0!A1:F20)"},
              {"TRIMRANGE((A1:B2,D1:E2),0,0)", "#VALUE!"},
              {"TRIMRANGE((A1:B2,D1:E2))", "#VALUE!"},
              {"TRIMRANGE(A1:F20,4)", "#VALUE!"},
              {"TRIMRANGE(A1:F20,\"2\",0)", "ref(0!A1:F7)"},
              {"TRIMRANGE(A1:F20,#N/A)", "#N/A"},
              {"TRIMRANGE(E1:F2)", "#CALC!"},
              {"TRIMRANGE({0,1;\"\",2})", "{0,1;\"\",2}"},
              {"TRIMRANGE(5)", "5"},
              {"TRIMRANGE(LAMBDA(x,x))", "#VALUE!"},
              {"TRIMRANGE()", "#VALUE!"},
              {"TRIMRANGE(A1,1,1,1)", "#VALUE!"},
              {"A1.:.F20", "ref(0!B3:D7)"},
              {"B.:B", "ref(0!B3:B1048576)"},
              {"A.:.A", "#CALC!"},
          });
}

TEST(TrimRange, OperatorFormsAndEmptyText) {
  Workbook wb = make_book();
  // A stored empty text counts as content, so trimming stops at row 5.
  put(wb, "A5", txt(""));
  run(wb, {
              {"A.:A", "ref(0!A5:A1048576)"},
              {"A1.:.A9", "ref(0!A5:A5)"},
              {"A1:.A9", "ref(0!A1:A5)"},
          });
  TestHost host(wb);
  Evaluator e(host, 0, 0, 0);
  // Only the first row and column are blank throughout, so they go, and the empty cells beside 1
  // and 2 stay.
  const Value grid = arr(3, 3, {Value(), Value(), Value(), Value(), num(1), Value(), Value(), Value(), num(2)});
  auto r = trimrange::trim_ev(e, Ev(grid), true, false, true, false);
  ASSERT_EQ(r.index(), 0u);
  EXPECT_EQ(show(std::get<0>(r)), "{1,<empty>;<empty>,2}");
  auto empty = trimrange::trim_ev(e, Ev(), true, true, true, true);
  ASSERT_EQ(empty.index(), 1u);
  EXPECT_EQ(std::get<1>(empty), CellError::Calc);
  // With no side to trim, even an empty value is returned as it is instead of #CALC!.
  EXPECT_EQ(trimrange::trim_ev(e, Ev(), false, false, false, false).index(), 0u);
}

}  // namespace
}  // namespace cellwright_calc::testing
