/*
 * Checks the forms that choose among their arguments or look at a reference rather than its
 * values: conditionals, ROW and its relatives, INDIRECT and TEXT. Formulas run against small
 * workbooks, and an expected ref(...) means the form must pass the reference on without reading
 * it. The R1C1 test calls the converter behind that notation directly, without a workbook.
 */
#include <gtest/gtest.h>

#include "cellwright_calc/eval.h"
#include "test_host.h"

namespace cellwright_calc::testing {
namespace eval_forms_test {

TEST(Conditionals, IfAndIfs) {
  Workbook wb = make_book();
  // An empty slot and an absent one differ: IF(FALSE,5,) is 0 but IF(FALSE,5) is FALSE. A branch
  // not taken is not evaluated, so IF(TRUE,1,1/0) is 1. An array condition chooses per element,
  // and a bad one spoils only its own place: the "x" in {1,"x",0} gives #VALUE! between "y" and
  // "n". IFS rejects an odd argument count, and an element with no true condition is #N/A.
  run(wb, {
              {"IF(TRUE)", "TRUE"},
              {"IF(FALSE)", "FALSE"},
              {"IF(TRUE,,5)", "0"},
              {"IF(FALSE,5,)", "0"},
              {"IF(FALSE,5)", "FALSE"},
              {"IF({TRUE,FALSE},1,2)", "{1,2}"},
              {"IF({TRUE,FALSE},,2)", "{<empty>,2}"},
              {"IF({TRUE;FALSE},{1,2},3)", "{1,2;3,3}"},
              {"IF({1,\"x\",0},\"y\",\"n\")", "{\"y\",#VALUE!,\"n\"}"},
              {"IF({TRUE,TRUE,TRUE},{1,2})", "{1,2,#N/A}"},
              {"IF({TRUE,FALSE})", "{TRUE,FALSE}"},
              {"IF(1,2,3,4)", "#VALUE!"},
              {"IF(\"maybe\",1,2)", "#VALUE!"},
              {"IF(\"true\",1,2)", "1"},
              {"IF(#N/A,1,2)", "#N/A"},
              {"IF(TRUE,B1:B3)", "ref(0!B1:B3)"},
              {"IF(TRUE,1,1/0)", "1"},
              {"IFS(FALSE,1)", "#N/A"},
              {"IFS(1,2,3)", "#VALUE!"},
              {"IFS(FALSE,1,TRUE,2)", "2"},
              // An array condition lifts, element by element, as in Excel.
              {"IFS({FALSE,TRUE},1,TRUE,2)", "{2,1}"},
              {"IFS({FALSE,\"x\"},1,TRUE,2)", "{2,#VALUE!}"},
              {"IFS(FALSE,9,{FALSE;TRUE},{1;2})", "{#N/A;2}"},
              {"IFS(\"x\",1)", "#VALUE!"},
              {"IFS(TRUE,C1:C2)", "ref(0!C1:C2)"},
          });
}

TEST(Conditionals, IfErrorIfNaChooseSwitch) {
  Workbook wb = make_book();
  put(wb, "A1", num(1));
  put(wb, "A2", num(2));
  put(wb, "A3", num(3));
  // Fallback arrays are matched by position, so IFERROR({1,#N/A;#N/A,4},{7,8}) takes 8 in the
  // first row and 7 in the second. IFERROR must read its value, so a two-area reference fails and
  // gives 0, while IFNA passes it through. CHOOSE drops the fraction, so 2.9 picks the second.
  // SWITCH compares without converting text to numbers and goes left to right: an error case stops
  // it if reached before a match, and is ignored after one.
  run(wb, {
              {"IFNA(#DIV/0!,0)", "#DIV/0!"},
              {"IFNA(#N/A,0)", "0"},
              {"IFERROR(#DIV/0!,0)", "0"},
              {"IFERROR({1,#N/A},9)", "{1,9}"},
              {"IFERROR(A1:A3,0)", "ref(0!A1:A3)"},
              {"IFERROR((A1,B1),0)", "0"},
              {"IFNA((A1,B1),0)", "ref(0!A1:A1,0!B1:B1)"},
              {"IFERROR({1,#N/A;#N/A,4},{7,8})", "{1,8;7,4}"},
              {"IFERROR({#N/A;2;#N/A},{7;8;9})", "{7;2;9}"},
              {"IFNA({#N/A,#DIV/0!,#N/A},{5,6})", "{5,#DIV/0!,#N/A}"},
              {"IFNA({#N/A,#DIV/0!},5)", "{5,#DIV/0!}"},
              {"IFERROR(1,1/0)", "1"},
              {"IFERROR(1)", "#VALUE!"},
              {"CHOOSE(2.9,10,20,30)", "20"},
              {"CHOOSE(0,1)", "#VALUE!"},
              {"CHOOSE(4,1,2,3)", "#VALUE!"},
              {"CHOOSE(1,1,1/0)", "1"},
              {"CHOOSE(\"2\",A1,A2)", "ref(0!A2:A2)"},
              {"CHOOSE(#N/A,1)", "#N/A"},
              {"CHOOSE({1,2},10,20)", "{10,20}"},
              {"SWITCH(2,1,10,2,20)", "20"},
              {"SWITCH(3,1,10,2,20)", "#N/A"},
              {"SWITCH(3,1,10,99)", "99"},
              {"SWITCH(B9,0,7)", "7"},
              {"SWITCH(B9,\"\",7)", "7"},
              {"SWITCH(\"1\",1,7,8)", "8"},
              {"SWITCH(\"a\",\"A\",7)", "7"},
              {"SWITCH(#N/A,1,7)", "#N/A"},
              {"SWITCH(1,#N/A,7,1,8)", "#N/A"},
              {"SWITCH(1,1,7,#N/A,8)", "7"},
              {"SWITCH(2,1,7,1/0,8,9)", "#DIV/0!"},
              {"SWITCH(1,1,A1:A2)", "ref(0!A1:A2)"},
              {"SWITCH({1,2,3},1,\"a\",2,\"b\",\"z\")", "{\"a\",\"b\",\"z\"}"},
              {"SWITCH({1,3;#N/A,2},1,\"a\",2,\"b\")", "{\"a\",#N/A;#N/A,\"b\"}"},
              {"SWITCH({1,2},{2,1},\"s\",\"t\")", "{\"t\",\"t\"}"},
              {"SWITCH({1,2},2,{\"p\",\"q\"},1/0)", "{#DIV/0!,\"q\"}"},
          });
}

TEST(ReferenceForms, RowColumnRowsColumnsAreas) {
  Workbook wb = make_book(3);
  put(wb, "A3", num(1));
  // A3 is the only stored cell, so whole lines are cut to A1:A3: ROW(A:A) has three rows and
  // COLUMN(3:3) one column. With several areas ROW uses the first, but ROWS refuses with #REF!.
  // ISREF turns a failed reference into FALSE, not into its error.
  run(wb, {
              {"ROW()", "5", "C5"},
              {"COLUMN()", "3", "C5"},
              {"ROW(B2:B4)", "{2;3;4}"},
              {"COLUMN(B2:D2)", "{2,3,4}"},
              {"ROW(A:A)", "{1;2;3}"},
              {"COLUMN(3:3)", "1"},
              {"ROW(C7)", "7"},
              {"ROW((B5,A1))", "5"},
              {"ROW(5)", "#VALUE!"},
              {"ROW(#N/A)", "#N/A"},
              {"ROWS((A1:A2,B1:B5))", "#REF!"},
              {"ROWS({1,2;3,4})", "2"},
              {"COLUMNS({1,2;3,4})", "2"},
              {"ROWS(A1:D9)", "9"},
              {"COLUMNS(A1:D9)", "4"},
              {"ROWS(5)", "1"},
              {"ROWS(#DIV/0!)", "#DIV/0!"},
              {"ROWS(LAMBDA(x,x))", "#VALUE!"},
              {"ROWS()", "#VALUE!"},
              {"AREAS((A1,B2:C3,D4))", "3"},
              {"AREAS(A1)", "1"},
              {"AREAS(1)", "#VALUE!"},
              {"AREAS(#REF!)", "#REF!"},
              {"ISREF(A1)", "TRUE"},
              {"ISREF(1)", "FALSE"},
              {"ISREF()", "FALSE"},
              {"ISREF(Sheet9!A1)", "FALSE"},
              // The forms that give a reference give one ISREF sees.
              {"ISREF(INDEX(A1:A3,2))", "TRUE"},
              {"ISREF(OFFSET(A1,1,0))", "TRUE"},
              {"ISREF(INDIRECT(\"B2\"))", "TRUE"},
              {"ISREF(IF(TRUE,A1,1))", "TRUE"},
              {"ISREF(IF(FALSE,A1,1))", "FALSE"},
              {"ISREF(CHOOSE(2,1,B2))", "TRUE"},
              {"ISREF(A1:B2 B2:C3)", "TRUE"},
              {"ISREF((A1,B2))", "TRUE"},
              {"ISREF(A1:B2 C3:D4)", "FALSE"},
              {"ISREF(LET(r,A1:A3,r))", "TRUE"},
              {"ISREF(IFERROR(A1,0))", "TRUE"},
              {"ISREF(A1+0)", "FALSE"},
          });
  // SHEET counts from 1, so the sheet at index 1 reports 2. SHEETS counts distinct sheets, not
  // areas: three areas on Sheet1 and Sheet3 give 2.
  run(wb,
      {
          {"SHEET()", "2"},
          {"SHEETS()", "3"},
          {"SHEETS(Sheet1:Sheet3!A1)", "3"},
          {"SHEETS((Sheet1!A1,Sheet1!B2,Sheet3!C3))", "2"},
          {"SHEET(Sheet3!A1)", "3"},
          {"SHEET(\"sheet1\")", "1"},
          {"SHEET(\"Nope\")", "#N/A"},
          {"SHEET(1)", "#N/A"},
          {"SHEETS(\"Sheet1\")", "#N/A"},
      },
      1);
}

TEST(ReferenceForms, IsFormulaAndFormulaText) {
  Workbook wb = make_book(2);
  put_formula(wb, "A1", "=SUM(B1:B2)");
  put(wb, "A2", num(4));
  // FORMULATEXT keeps the leading equals sign and gives #N/A for a cell without a formula, whether
  // it holds a value or nothing.
  run(wb, {
              {"FORMULATEXT(A1)", "\"=SUM(B1:B2)\"", "C1"},
              {"FORMULATEXT(A2)", "#N/A", "C1"},
              {"ISFORMULA(A2)", "FALSE", "C1"},
              // Over a range Excel gives FALSE for every cell, formulas or not.
              {"ISFORMULA(A1:A2)", "{FALSE;FALSE}", "C1"},
              {"ISFORMULA(1)", "#N/A", "C1"},
              {"ISFORMULA()", "#N/A", "C1"},
              {"FORMULATEXT(Sheet2!A1)", "#N/A", "C1"},
          });
}

TEST(ReferenceForms, Indirect) {
  Workbook wb = make_book(2);
  put(wb, "B2", num(22));
  wb.names.push_back({"Target", std::nullopt, "Sheet1!$B$2", "", false});
  TestHost host(wb);
  EXPECT_EQ(show(eval_at(wb, "INDIRECT(\"B2\")", "A1", 0, &host)), "ref(0!B2:B2)");
  // INDIRECT must report itself to the host as volatile, since its target depends on text.
  EXPECT_GT(host.volatile_notes, 0);
  // Brackets are offsets from the formula cell: from C3, R[-1]C[-1] is B2, while R[-5] from A3
  // leaves the sheet and is #REF!. A second argument that is not a usable boolean, such as "no" or
  // #N/A, leaves A1 style in force. Names resolve under either style.
  run(wb, {
              {"INDIRECT(\"R2C2\",FALSE)", "ref(0!B2:B2)"},
              {"INDIRECT(\"R[-1]C[-1]\",FALSE)", "ref(0!B2:B2)", "C3"},
              {"INDIRECT(\"r[-1]c\",FALSE)", "ref(0!C2:C2)", "C3"},
              {"INDIRECT(\"R0C1\",FALSE)", "#REF!"},
              {"INDIRECT(\"R[-5]C1\",FALSE)", "#REF!", "A3"},
              {"INDIRECT(\"1+1\")", "#REF!"},
              {"INDIRECT(\"Sheet2!R1C1:R2C3\",FALSE)", "ref(1!A1:C2)"},
              {"INDIRECT(\"Target\")", "ref(0!B2:B2)"},
              {"INDIRECT(\"Target\",FALSE)", "ref(0!B2:B2)"},
              {"INDIRECT(\"B2\",FALSE)", "#REF!"},
              {"INDIRECT(\"B2\",\"no\")", "ref(0!B2:B2)"},
              {"INDIRECT(\"B2\",#N/A)", "ref(0!B2:B2)"},
              {"INDIRECT(#DIV/0!)", "#DIV/0!"},
              {"INDIRECT(\"Nope!A1\")", "#REF!"},
          });
  EXPECT_EQ(show(value_at(wb, "INDIRECT(\"b\"&2)+1")), "23");
}

TEST(ReferenceForms, R1C1Conversion) {
  struct R {
    const char* text;
    const char* expected;  // A1 text, "not" or an error literal
  };
  // The base cell 2, 2 counts from 0, so RC is C3 and R[1]C[-2] is A4. Plain numbers become
  // absolute parts with a dollar sign, offsets relative ones. R1048577 and C16385 are one past the
  // last row and column. An R1C1 start with an A1 end is "not", but an out-of-range start gives
  // #REF! even before an unreadable end.
  const R cases[] = {
      {"R1C1", "$A$1"},         {"RC", "C3"},           {"R[1]C[-2]", "A4"},     {"R+2C3", "$C$2"},
      {"R1C", "C$1"},       {"RC1:R2C", "$A3:C$2"}, {"Sheet2!R1C1", "Sheet2!$A$1"},
      {"R[]C1", "not"},         {"R[x]C1", "not"},      {"R-1C1", "not"},        {"R1", "not"},
      {"A1", "not"},            {"R[-3]C1", "#REF!"},   {"R1048577C1", "#REF!"}, {"R1C16385", "#REF!"},
      {"R1C1:B2", "not"},       {"R0C1:X", "#REF!"},    {"R[2C1", "not"},
  };
  for (const R& c : cases) {
    auto got = eval::r1c1_to_a1(c.text, 2, 2);
    // The result has three alternatives: the A1 text, a marker that the text is not R1C1, and a
    // cell error.
    std::string s = got.index() == 0   ? std::get<0>(got)
                    : got.index() == 1 ? "not"
                                       : std::string(std::get<2>(got).as_str());
    EXPECT_EQ(s, c.expected) << c.text;
  }
}

TEST(TextForm, FormatsScalarsAndArrays) {
  Workbook wb = make_book();
  // Value and format pair up like operator operands, so one number with a column of two formats
  // gives a column of two texts. An error on either side is passed on.
  run(wb, {
              {"TEXT({1,2},\"0.0\")", "{\"1.0\",\"2.0\"}"},
              {"TEXT(#N/A,\"0\")", "#N/A"},
              {"TEXT(1.5,#DIV/0!)", "#DIV/0!"},
              {"TEXT(0.25,\"0%\")", "\"25%\""},
              {"TEXT(3,{\"0\";\"0.00\"})", "{\"3\";\"3.00\"}"},
              {"TEXT({1,#N/A},\"0\")", "{\"1\",#N/A}"},
              {"TEXT(1)", "#VALUE!"},
          });
}

}  // namespace
}  // namespace cellwright_calc::testing
