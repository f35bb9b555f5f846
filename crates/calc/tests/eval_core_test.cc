/*
 * Checks the evaluator from scalar operators up to references, defined names, table references and
 * depth limits. Tests fill an in-memory workbook, then pass formula and expected-text pairs to
 * run, or compare one result through value_at and show. run shows a reference as ref(sheet!area)
 * with sheets counted from 0, while value_at reads the cells behind it. A third string in a row is
 * the cell the formula sits in, and run's last argument is its sheet.
 */
#include <gtest/gtest.h>

#include "cellwright_calc/eval.h"
#include "test_host.h"

namespace cellwright_calc::testing {
namespace eval_core_test {

using cellwright_formula::ast::BinOp;
using cellwright_formula::ast::UnOpKind;
using cellwright_core::date::DateSystem;
using eval::binary_scalar;
using eval::map_unary;
using eval::zip2;

TEST(EvalOperators, ArithmeticCoercionAndErrors) {
  Workbook wb = make_book();
  // With two error operands the left one wins. Arithmetic turns numeric text and booleans into
  // numbers but comparison does not: "3"*"4" is 12 while "1"=1 is FALSE. Unary plus hands its
  // operand back untouched, where unary minus must convert it. A5 is never filled, so it acts as
  // empty text under & and as 0 under +.
  run(wb, {
              {"1/0", "#DIV/0!"},
              {"0^0", "#NUM!"},
              {"0^-1", "#DIV/0!"},
              {"0^2", "0"},
              {"(-8)^(1/3)", "#NUM!"},
              {"2^10", "1024"},
              {"-0", "0"},
              {"10^400", "#NUM!"},
              {"#N/A+#DIV/0!", "#N/A"},
              {"1+#DIV/0!", "#DIV/0!"},
              {"#REF!=1", "#REF!"},
              {"1=#REF!", "#REF!"},
              {"+\"abc\"", "\"abc\""},
              {"+TRUE", "TRUE"},
              {"+FALSE", "FALSE"},
              {"-TRUE", "-1"},
              {"-\"abc\"", "#VALUE!"},
              {"-\"5\"", "-5"},
              {"5%", "0.05"},
              {"\"3\"*\"4\"", "12"},
              {"TRUE+TRUE", "2"},
              {"\"a\"+1", "#VALUE!"},
              {"1<\"a\"", "TRUE"},
              {"\"1\"=1", "FALSE"},
              {"\"abc\"=\"ABC\"", "TRUE"},
              {"FALSE<TRUE", "TRUE"},
              {"1&2", "\"12\""},
              {"\"x\"&TRUE&1.5", "\"xTRUE1.5\""},
              {"#NUM!&#N/A", "#NUM!"},
              {"A5&\"\"", "\"\""},
              {"A5+1", "1"},
              {"\"2024-01-02\"+0", "45293"},
          });
}

TEST(EvalOperators, Broadcasting) {
  Workbook wb = make_book();
  // A single row is repeated down and a single column across, so {1,2}+{10;20} becomes 11,12 over
  // 21,22. A longer side that still falls short is padded instead: the third element of
  // {1,2,3}+{1,2} is #N/A.
  run(wb, {
              {"{1,2}+{10;20}", "{11,12;21,22}"},
              {"{1,2,3}+{1,2}", "{2,4,#N/A}"},
              {"{1,2;3,4}*10", "{10,20;30,40}"},
              {"10-{1,2}", "{9,8}"},
              {"-{1,\"a\";#N/A,4}", "{-1,#VALUE!;#N/A,-4}"},
              {"+{\"a\",1}", "{\"a\",1}"},
              {"+{TRUE,1}", "{TRUE,1}"},
              {"{1,2}>{2;1}", "{FALSE,FALSE;FALSE,TRUE}"},
              {"{1,2}&\"x\"", "{\"1x\",\"2x\"}"},
          });
}

TEST(EvalOperators, ConcatenationLimit) {
  Workbook wb = make_book();
  const std::string half(65534, 'a');
  // Two halves of 65534 give 131068 bytes, still accepted; one more character turns the whole
  // result into #VALUE! rather than a cut text.
  EXPECT_EQ(binary_scalar(BinOp::Concat, txt(half), txt(half), DateSystem::D1900).as_text().size(), 131068u);
  EXPECT_EQ(show(binary_scalar(BinOp::Concat, txt(half), txt(half + "b"), DateSystem::D1900)), "#VALUE!");
}

TEST(EvalOperators, DateTextsFollowTheDateSystem) {
  // The date system passed in sets the serial number: 1904-01-02 is day 1 under D1904, and
  // 1900-01-02 is day 2 under D1900, hence -2.
  EXPECT_EQ(show(binary_scalar(BinOp::Add, txt("1904-01-02"), num(0), DateSystem::D1904)), "1");
  EXPECT_EQ(show(map_unary(txt("1900-01-02"), UnOpKind::Neg, false, DateSystem::D1900)), "-2");
}

TEST(EvalOperators, EmptyArrayIsNotANumber) {
  const Value empty = Value(Array(std::vector<Value>{}, 0, 0));
  EXPECT_EQ(show(map_unary(empty, UnOpKind::Neg, false, DateSystem::D1900)), "#VALUE!");
  EXPECT_EQ(show(zip2(empty, num(1), BinOp::Add, DateSystem::D1900)), "#VALUE!");
}

TEST(EvalReferences, AreasAndReferenceOperators) {
  Workbook wb = make_book(3);
  put(wb, "A1", num(1));
  put(wb, "A2", num(2));
  put(wb, "A3", num(3));
  // Intersection works area by area: (A1:B2,D4) B2:D4 keeps B2 from the first area and D4 from the
  // second, and no overlap is #NULL!. The range operator takes the box around its areas, which
  // must share one sheet. A sheet span is put in workbook order whichever end comes first.
  run(wb, {
              {"A1:A3*2", "{2;4;6}"},
              {"(A1,A2)+1", "#VALUE!"},
              {"A1:B2 C3:D4", "#NULL!"},
              {"(A1:B2,D4) B2:D4", "ref(0!B2:B2,0!D4:D4)"},
              {"A1:B2 B2:C3", "ref(0!B2:B2)"},
              {"Sheet9!A1", "#REF!"},
              {"Sheet3:Sheet1!A1", "ref(0!A1:A1,1!A1:A1,2!A1:A1)"},
              {"sheet2!B3", "ref(1!B3:B3)"},
              {"(A1)", "ref(0!A1:A1)"},
              {"(A1,B1):C3", "ref(0!A1:C3)"},
              {"A1:(Sheet2!B2)", "#VALUE!"},
              {"1:A1", "#VALUE!"},
              {"#DIV/0!:A1", "#DIV/0!"},
              {"A1:#N/A", "#N/A"},
              {"(A1,B1)", "ref(0!A1:A1,0!B1:B1)"},
          });
  EXPECT_EQ(show(value_at(wb, "A1:A3")), "{1;2;3}");
  EXPECT_EQ(show(value_at(wb, "(A1,A2)")), "#VALUE!");
}

// The intersection of a reference is the one cell it picks, still a reference, so the
// functions that look at references (ISREF, ROW, SUM skipping text) see a cell.
TEST(EvalReferences, ImplicitIntersectionAndSpill) {
  Workbook wb = make_book(2);
  for (int r = 1; r <= 10; ++r) put(wb, "A" + std::to_string(r), num(r * 10));
  put(wb, "D3", txt("d3"));
  put(wb, "B1", txt("7"));
  put(wb, "B2", num(2));
  // CellRef takes row then column from 0, so this makes F1 the anchor of a spill over F1:G3. A1
  // has no entry, hence #REF!.
  wb.sheet_mut(0)->spill_ranges[CellRef(0, 5)] = RangeRef(CellRef(0, 5), CellRef(2, 6));
  // A column area gives the cell in the formula's row, a row area the one in its column, and a
  // miss is #VALUE!, which ISREF sees as FALSE. SUM(@B1:B2) in C1 is 0 because B1 holds text,
  // which SUM skips in references, whereas the "7" picked from an array counts as 7.
  run(wb, {
              {"@A1:A10", "ref(0!A10:A10)", "C10"},
              {"@A1:A10", "ref(0!A5:A5)", "B5"},
              {"@A1:A10", "#VALUE!", "B20"},
              {"@B3:F3", "ref(0!D3:D3)", "D7"},
              {"@B3:F3", "#VALUE!", "A7"},
              {"@A2", "ref(0!A2:A2)"},
              {"@Sheet2!A1:A10", "ref(1!A4:A4)", "C4"},
              {"@{7,8}", "7"},
              {"@(A1,A2)", "#VALUE!"},
              {"ISREF(@A1:A10)", "TRUE", "C5"},
              {"ISREF(@A1)", "TRUE", "C5"},
              {"ISREF(@A1:A10)", "FALSE", "C11"},
              {"ISREF(@{1,2})", "FALSE"},
              {"ROW(@A1:A10)", "6", "C6"},
              {"COLUMN(@A4:E4)", "3", "C9"},
              {"SUM(@B1:B2)", "0", "C1"},
              {"SUM(@B1:B2)", "2", "C2"},
              {"SUM(@{\"7\"})", "7"},
              {"F1#", "ref(0!F1:G3)"},
              {"A1#", "#REF!"},
          });
  EXPECT_EQ(show(value_at(wb, "@A1:A10", "C10")), "100");
  EXPECT_EQ(show(value_at(wb, "@B3:F3", "D7")), "\"d3\"");
  EXPECT_EQ(show(value_at(wb, "@A1:A10*2", "C3")), "60");
}

TEST(EvalReferences, WholeColumnsAreTrimmedToTheUsedRange) {
  Workbook wb = make_book(2);
  for (int r = 1; r <= 10; ++r) put(wb, "A" + std::to_string(r), num(r));
  TestHost host(wb);
  Value v = value_at(wb, "A:A", "C1", 0, &host);
  ASSERT_TRUE(v.is_array());
  EXPECT_EQ(v.as_array().rows, 10u);
  EXPECT_EQ(v.as_array().cols, 1u);
  ASSERT_TRUE(host.last_range_read.has_value());
  // Rows count from 0 here, so 9 is row 10: the read asked of the host is itself cut, not just the
  // array built from it.
  EXPECT_EQ(host.last_range_read->end.row, 9u);
  EXPECT_EQ(show(value_at(wb, "Sheet2!A:A")), "{<empty>}");
  // A small multi-cell area is read whole even past the used range.
  EXPECT_EQ(show(value_at(wb, "A9:A12")), "{9;10;<empty>;<empty>}");
}

// A formula and the value it shows.
struct FormulaWant {
  const char* formula;
  const char* want;
};

// Large areas of one size are read at one size, wherever they start and on
// whichever sheet, so that the cells they pair up stay paired.
TEST(EvalReferences, TrimmedAreasOfOneSizeStayPaired) {
  Workbook wb = make_book(2);
  for (int r = 1; r <= 3; ++r) put(wb, "G" + std::to_string(r), num(r));
  put(wb, "H3", num(10));
  put(wb, "B2", num(5), 1);
  // Z40 stretches Sheet2's used range to row 40 while Sheet1's ends at row 3, so cutting each area
  // to its own sheet would give unequal lengths.
  put(wb, "Z40", num(1), 1);
  // The H areas start one row lower, so G2 meets H3 and the sum is 2*10 = 20. In the blank count
  // G1:G3 are filled and B2 falls in one of those rows, leaving 20000-3 = 19997 pairs, so rows
  // past the used range still count.
  for (const FormulaWant& c : std::vector<FormulaWant>{
           {"SUM(G1:G20000*H2:H20001)", "20"},
           {"SUM(H2:H20001*G1:G20000)", "20"},
           {"SUMPRODUCT(G1:G20000,H2:H20001)", "20"},
           {"ROWS(G1:G20000*1)=ROWS(H2:H20001*1)", "TRUE"},
           {"COUNTIFS(G1:G20000,\">1\",H2:H20001,10)", "1"},
           {"SUMIFS(G1:G20000,H2:H20001,10)", "2"},
           {"SUMPRODUCT(G1:G20000,Sheet2!B1:B20000)", "10"},
           {"SUM(Sheet2!B1:B20000*G1:G20000)", "10"},
           {"SUM(G1:G20000*Sheet2!B1:B20000)", "10"},
           {"COUNTIFS(G1:G20000,\"\",Sheet2!B1:B20000,\"\")", "19997"},
           {"XLOOKUP(5,Sheet2!B1:B20000,G1:G20000)", "2"},
       }) {
    EXPECT_EQ(show(value_at(wb, c.formula, "A1")), c.want) << c.formula;
  }
}

// A value computed from a large area read at the sheet's used size meets a
// longer array: the area's cells past the used ones are paired as the empty
// cells they are, not repeated as a single row nor padded with #N/A.
TEST(EvalReferences, ShortReadAreasPairWithLongerArrays) {
  Workbook wb = make_book(1);
  put(wb, "B1", num(5));
  put(wb, "B2", num(7));
  // Rows 3 and 4 of B:B>0 are FALSE and multiply to 0, leaving 1*1+1*2 = 3. B1:B3 is small enough
  // to be read whole, so its length of 3 is real and the fourth row is #N/A.
  for (const FormulaWant& c : std::vector<FormulaWant>{
           // B:B reads B1:B2 here; beside ROW(A1:A4) it is read to B4.
           {"(B:B>0)*ROW(A1:A4)", "{1;2;0;0}"},
           {"ROW(A1:A4)*(B:B>0)", "{1;2;0;0}"},
           {"SUMPRODUCT((B:B>0)*ROW(A1:A4))", "3"},
           {"SUMPRODUCT(--(B:B>0),ROW(A1:A4))", "3"},
           {"SUMPRODUCT(ROW(A1:A4),--(B:B>0))", "3"},
           {"(B:B=\"\")&COLUMN(A1:C1)", "{\"FALSE1\",\"FALSE2\",\"FALSE3\";\"FALSE1\",\"FALSE2\",\"FALSE3\"}"},
           // 1:2 reads A1:B2 here; beside COLUMN(A1:E1) it is read to E2.
           {"INDEX((1:2>0)*COLUMN(A1:E1),1,4)", "0"},
           {"INDEX((1:2>0)*COLUMN(A1:E1),2,5)", "0"},
           {"INDEX((1:2>0)*COLUMN(A1:E1),1,2)", "2"},
           // Arrays of sizes that do not pair are left as they are.
           {"SUMPRODUCT(ROW(A1:A4),--(B1:B3>0))", "#VALUE!"},
           {"(B1:B3>0)*ROW(A1:A4)", "{1;2;0;#N/A}"},
       }) {
    EXPECT_EQ(show(value_at(wb, c.formula, "C1")), c.want) << c.formula;
  }
  // On a sheet whose used cells end in row 1, B:B reads B1 alone, which is
  // not repeated down the longer array.
  Workbook one_row = make_book(1);
  put(one_row, "B1", num(5));
  // Repeating the single TRUE would give {1;2;3}; taking B2 and B3 as empty gives {1;0;0}.
  EXPECT_EQ(show(value_at(one_row, "(B:B>0)*ROW(A1:A3)", "C1")), "{1;0;0}");
}

TEST(EvalReferences, TrimKeepsTheStartAndNeverGrows) {
  Workbook wb = make_book(1);
  put(wb, "C5", num(1));
  TestHost host(wb);
  Evaluator e(host, 0, 0, 0);
  auto area = [](const char* a) { return eval::SheetArea{0, *RangeRef::parse(a)}; };
  // The used range ends at C5 and only the end of an area moves. E8:Z100 starts beyond it and
  // shrinks to its first cell, while an area on the nonexistent sheet 7 comes back unchanged.
  // trim_lines cuts whole columns but leaves a block such as A1:Z100 alone.
  EXPECT_EQ(e.trim(area("A1:Z100")).a1(), "A1:C5");
  EXPECT_EQ(e.trim(area("E8:Z100")).a1(), "E8");
  EXPECT_EQ(e.trim(area("A1:B2")).a1(), "A1:B2");
  EXPECT_EQ(e.trim(eval::SheetArea{7, *RangeRef::parse("A1:Z100")}).a1(), "A1:Z100");
  EXPECT_EQ(e.trim_lines(area("A1:Z100")).a1(), "A1:Z100");
  EXPECT_EQ(e.trim_lines(area("A:B")).a1(), "A1:B5");
}

TEST(EvalNames, DefinedNamesScopesAndLocals) {
  Workbook wb = make_book(2);
  put(wb, "A1", num(5));
  put(wb, "A2", num(7));
  put(wb, "A1", num(100), 1);
  put(wb, "B1", num(3), 1);
  wb.names.push_back({"Rate", std::nullopt, "=0.5", "", false});
  wb.names.push_back({"Rate", 1, "2", "", false});
  wb.names.push_back({"Data", std::nullopt, "Sheet1!$A$1:$A$2", "", false});
  wb.names.push_back({"Self", std::nullopt, "Self+1", "", false});
  wb.names.push_back({"Broken", std::nullopt, "1+", "", false});
  wb.names.push_back({"N", std::nullopt, "y+1", "", false});
  // Without dollar signs A1 is relative to the cell using the name, so from B3 it moves two rows
  // and one column to B3.
  wb.names.push_back({"Above", std::nullopt, "A1", "", false});
  wb.names.push_back({"Local", 1, "B1", "", false});
  // A sheet-scoped name hides the workbook one on its own sheet, so Rate is 0.5 on the first sheet
  // and 2 on the second. A name's body sees the caller's LET bindings, which is how N gets y = 5.
  // Self refers to itself and ends in #CALC!.
  run(wb, {
              {"Rate", "0.5"},
              {"rate*2", "1"},
              {"Sheet2!Rate", "2"},
              {"Data", "ref(0!A1:A2)"},
              {"SUMX+1", "#NAME?"},
              {"Self", "#CALC!"},
              {"Broken", "#NAME?"},
              {"LET(y,5,N)", "6"},
              {"Nowhere!Rate", "#NAME?"},
              {"Above", "ref(0!B3:B3)", "B3"},
          });
  run(wb, {{"Rate", "2"}, {"Local", "ref(1!B1:B1)"}}, 1);
  // A sheet-scoped name evaluates on its own sheet even when used elsewhere.
  EXPECT_EQ(show(value_at(wb, "Sheet2!Local")), "3");
}

class StructRefs : public ::testing::Test {
 protected:
  void SetUp() override {
    wb = make_book(2);
    cellwright_model::features::Table t;
    t.name = "Sales";
    t.range = *RangeRef::parse("B2:D6");  // header row 2, data 3-5, totals 6
    t.header_row = true;
    t.totals_row = true;
    t.columns = {"Region", "Units", "Price"};
    wb.sheet_mut(1)->tables.push_back(t);
    // A header row with no data rows beneath it, for the cases where the data part is empty.
    cellwright_model::features::Table bare;
    bare.name = "NoData";
    bare.range = *RangeRef::parse("F2:G2");
    bare.header_row = true;
    bare.columns = {"X", "Y"};
    wb.sheet_mut(1)->tables.push_back(bare);
  }
  Workbook wb;
};

TEST_F(StructRefs, ItemsAndColumns) {
  // Joined items also cover what lies between them, so headers with totals is B2:D6. With no data
  // rows, asking for data alone is #REF!, but headers with data falls back to the header row.
  run(wb, {
              {"Sales", "ref(1!B3:D5)"},
              {"Sales[#Data]", "ref(1!B3:D5)"},
              {"Sales[]", "ref(1!B3:D5)"},
              {"Sales[#All]", "ref(1!B2:D6)"},
              {"Sales[#Headers]", "ref(1!B2:D2)"},
              {"Sales[#Totals]", "ref(1!B6:D6)"},
              {"Sales[[#Headers],[#Data]]", "ref(1!B2:D5)"},
              {"Sales[[#Headers],[#Totals]]", "ref(1!B2:D6)"},
              {"Sales[Units]", "ref(1!C3:C5)"},
              {"sales[[#All],[price]]", "ref(1!D2:D6)"},
              {"Sales[[Price]:[Region]]", "ref(1!B3:D5)"},
              {"Sales[Nothing]", "#REF!"},
              {"Missing[Units]", "#REF!"},
              {"NoData", "#NAME?"},
              {"NoData[#Data]", "#REF!"},
              {"NoData[#Totals]", "#REF!"},
              {"NoData[[#Headers],[#Data]]", "ref(1!F2:G2)"},
              {"NoData[[#Data],[X]]", "#REF!"},
          });
  // @ takes the formula's own row, the totals row included; row 9 is outside the table. Without a
  // table name the table is the one around the formula cell, and A1 is in none.
  run(wb,
      {
          {"Sales[@Units]", "ref(1!C4:C4)", "E4"},
          {"Sales[@Units]", "ref(1!C6:C6)", "E6"},
          {"Sales[@Units]", "#VALUE!", "E9"},
          {"[@Price]", "ref(1!D3:D3)", "C3"},
          {"[@Price]", "#REF!", "A1"},
      },
      1);
}

TEST(EvalDepth, LongChainsAndDeepNesting) {
  Workbook wb = make_book();
  std::string chain = "1";
  for (int i = 0; i < 1000; ++i) chain += "+1";
  // The 1000 additions must not count as 1000 levels of nesting, or this would end in #CALC! like
  // the endless names below.
  EXPECT_EQ(show(value_at(wb, chain)), "1001");

  // Nesting well inside the limit evaluates; past it the result is #CALC!.
  auto nested = [](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "-(";
    s += "1";
    for (int i = 0; i < n; ++i) s += ")";
    return s;
  };
  EXPECT_EQ(show(value_at(wb, nested(120))), "1");
  // Parser depth stops text at 256 levels; deeper trees come from names.
  wb.names.push_back({"Deep", std::nullopt, "IF(TRUE,IF(TRUE,IF(TRUE,IF(TRUE,Deep))))", "", false});
  EXPECT_EQ(show(value_at(wb, "Deep")), "#CALC!");
  wb.names.push_back({"F", std::nullopt, "LAMBDA(n,IF(n=0,0,1+F(n-1)))", "", false});
  EXPECT_EQ(show(value_at(wb, "F(10)")), "10");
  EXPECT_EQ(show(value_at(wb, "F(100000)")), "#CALC!");
}

TEST(EvalNodes, ConstantsAndMissing) {
  Workbook wb = make_book();
  run(wb, {
              {"{1,2;3,4}", "{1,2;3,4}"},
              {"{\"a\",TRUE,#N/A}", "{\"a\",TRUE,#N/A}"},
              {"{-1,2}", "{-1,2}"},
              {"1E+308*10", "#NUM!"},
              {"\"text\"", "\"text\""},
              {"(1)(2)", "#VALUE!"},
          });
}

}  // namespace
}  // namespace cellwright_calc::testing
