/*
 * Checks the conversions between what the program holds and what an xlsx file stores. The table
 * tests look up number format ids, column widths, function names and paper ids, and a lookup that
 * finds nothing answers std::nullopt. The formula tests send text out with text_to_file and
 * to_file and bring it back with from_file, and the reading cases also go round again to show that
 * nothing is lost. They share the Fmla fixture, which installs the model syntax first; the table
 * tests run without it.
 */
#include <gtest/gtest.h>

#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/cell.h"
#include "cellwright_xlsx/fmla.h"
#include "cellwright_xlsx/tables.h"

namespace tables_fmla_test {

using namespace cellwright_xlsx;

// The lookup from code to id is exact: a change of case or a trailing space finds nothing. The two
// directions are not mirror images. Id 7 has a code that finds no id, and id 47 is found from
// "mmss.0" but gives back "mm:ss.0".
TEST(Tables, BuiltinIds) {
  EXPECT_EQ(tables::builtin_id("General"), 0u);
  EXPECT_EQ(tables::builtin_id("general"), std::nullopt);
  EXPECT_EQ(tables::builtin_id("0.00"), 2u);
  EXPECT_EQ(tables::builtin_id("0.00 "), std::nullopt);
  EXPECT_EQ(tables::builtin_id("@"), 49u);
  EXPECT_EQ(tables::builtin_id(*tables::builtin_code(7)), std::nullopt);
  EXPECT_EQ(tables::builtin_code(43), "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)");
  EXPECT_EQ(tables::builtin_code(23), std::nullopt);
  // Format 47 shows minutes and seconds with a colon between them, as Excel shows it.
  EXPECT_EQ(tables::builtin_code(47), "mm:ss.0");
  EXPECT_EQ(tables::builtin_id("mmss.0"), 47u);
  EXPECT_EQ(tables::builtin_id("mm:ss.0"), std::nullopt);
}

// Each expected width is a whole number of 256ths, which a double holds exactly: 64 px gives
// 2340/256 = 9.140625.
TEST(Tables, ColumnWidths) {
  struct Case {
    float px;
    double width;
  } cases[] = {{64, 9.140625},  {0, 0},          {1, 0.07421875},      {12, 1.7109375},
               {13, 1.8515625}, {100, 14.28125}, {1790, 255.64453125}, {5000, 255.64453125}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(tables::px_to_col_width(c.px), c.width) << c.px;
  // Pixels are rounded to a whole number first, so 64.4 counts as 64 and 64.5 as 65, and then held
  // between 0 and 1790.
  EXPECT_EQ(tables::px_to_col_width(64.4f), tables::px_to_col_width(64));
  EXPECT_EQ(tables::px_to_col_width(64.5f), tables::px_to_col_width(65));
  EXPECT_EQ(tables::px_to_col_width(-3), tables::px_to_col_width(0));
  EXPECT_EQ(tables::px_to_col_width(2000), tables::px_to_col_width(1790));
}

TEST(Tables, FunctionNamesAndPaper) {
  // Names match in any case and come back in capitals. FILTER and SORT take a second prefix that
  // SORTBY does not. A name that needs no prefix, or already carries one, gives std::nullopt.
  EXPECT_EQ(tables::file_function_name("xlookup"), "_xlfn.XLOOKUP");
  EXPECT_EQ(tables::file_function_name("forecast.ets.stat"), "_xlfn.FORECAST.ETS.STAT");
  EXPECT_EQ(tables::file_function_name("Filter"), "_xlfn._xlws.FILTER");
  EXPECT_EQ(tables::file_function_name("SORT"), "_xlfn._xlws.SORT");
  EXPECT_EQ(tables::file_function_name("SORTBY"), "_xlfn.SORTBY");
  EXPECT_EQ(tables::file_function_name("SUM"), std::nullopt);
  EXPECT_EQ(tables::file_function_name("_xlws.FILTER"), std::nullopt);
  EXPECT_EQ(tables::file_function_name(""), std::nullopt);
  // Spaces around a paper name and its case are ignored, but a doubled space inside it is not
  // mended.
  EXPECT_EQ(tables::paper_id("  a4 "), 9u);
  EXPECT_EQ(tables::paper_id("envelope dl"), 27u);
  EXPECT_EQ(tables::paper_id("envelope  dl"), std::nullopt);
  EXPECT_EQ(tables::paper_id("A6"), std::nullopt);
}

class Fmla : public ::testing::Test {
 protected:
  void SetUp() override { cellwright_formula::install_model_syntax(); }
};

// A LET name is in scope only after its own value, so in LET(x,x+1,x) the middle x stays bare.
// Parameters match in any case but keep their typed spelling, so B becomes _xlpm.B. The integer
// 123456789012345678 changes because doubles of that size lie 16 apart.
TEST_F(Fmla, ToFile) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"XLOOKUP(A1,B:B,C:C)", "_xlfn.XLOOKUP(A1,B:B,C:C)"},
      {"SUM(A1:A3)", "SUM(A1:A3)"},
      {"FILTER(A1:B9,A1:A9>0)", "_xlfn._xlws.FILTER(A1:B9,A1:A9>0)"},
      {"MYFUNC(1)", "MYFUNC(1)"},
      {"LET(x,1,y,x+1,x*y)", "_xlfn.LET(_xlpm.x,1,_xlpm.y,_xlpm.x+1,_xlpm.x*_xlpm.y)"},
      {"LET(x,x+1,x)", "_xlfn.LET(_xlpm.x,x+1,_xlpm.x)"},
      {"LAMBDA(a,b,a+B)", "_xlfn.LAMBDA(_xlpm.a,_xlpm.b,_xlpm.a+_xlpm.B)"},
      {"LET(f,LAMBDA(v,v*2),f(3))",
       "_xlfn.LET(_xlpm.f,_xlfn.LAMBDA(_xlpm.v,_xlpm.v*2),_xlpm.f(3))"},
      {"@A1:A10", "_xlfn.SINGLE(A1:A10)"},
      {"A1#", "_xlfn.ANCHORARRAY(A1)"},
      {"A1:.E10", "_xlfn.TRIMRANGE(A1:E10,2,2)"},
      {"IF(A1>500,A1*D1,-A1)", "IF(A1>500,A1*D1,-A1)"},
      {"Table1[Col]", "Table1[Col]"},
      {"-$B$2%&\"x\"", "-$B$2%&\"x\""},
      // Numbers keep the double the tree computes with, in as few digits as that takes.
      {"0.1+0.2", "0.1+0.2"},
      {"1E+300*A1", "1E+300*A1"},
      {"1234567890123456*A1", "1234567890123456*A1"},
      {"A1-0.30000000000000004", "A1-0.30000000000000004"},
      {"123456789012345678", "123456789012345680"},
      {"{1,0.12345678901234566}", "{1,0.12345678901234566}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fmla::text_to_file(c.in), c.out) << c.in;
    const auto f = cellwright_model::cell::Formula::create(c.in);
    EXPECT_EQ(fmla::to_file(f), c.out) << c.in;
    // The writer takes a formula's own text where the tree says the spellings agree; saying
    // so for a tree the file spells otherwise would write a formula that reads back wrong.
    const auto& tree = f.shared_expr() ? f.shared_expr() : f.cached_expr();
    // The tree is dereferenced next, so a formula without one must end the test here.
    ASSERT_TRUE(tree) << c.in;
    if (fmla::spelled_as_printed(*tree)) {
      EXPECT_EQ(fmla::to_file(f), f.text()) << c.in;
    }
  }
  // The check in the loop above is passed by a spelled_as_printed that says false to everything;
  // these plain formulas must get true.
  for (const char* common : {"IF(A1>500,A1*D1,-A1)", "SUM(A1:A3)", "MYFUNC(1)"})
    EXPECT_TRUE(
        fmla::spelled_as_printed(*cellwright_model::cell::Formula::create(common).shared_expr()))
        << common;
  // Text that does not parse goes out as it is, less its leading equals sign.
  EXPECT_EQ(fmla::text_to_file("=SUM(("), "SUM((");
}

TEST_F(Fmla, FromFile) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"_xlfn._xlws.SORT(A1:A9)", "SORT(A1:A9)"},
      {"=_xlfn.LET(_xlpm.n,2,_xlpm.n*3)", "LET(n,2,n*3)"},
      {"_XLPM.N", "N"},
      {"_xlfn.TRIMRANGE(A1:E10,2,2)", "TRIMRANGE(A1:E10,2,2)"},
      {"_xlfn.SINGLE(A1:A10)", "@A1:A10"},
      {"SUM((", "SUM(("},
      // A function newer than this program keeps the prefix it was read with and is
      // written back with it, not as a bare name that Excel would not know.
      {"_xlfn.STOCKHISTORY(\"MSFT\",1)", "_xlfn.STOCKHISTORY(\"MSFT\",1)"},
      {"IFERROR(_xlfn._xlws.FUTUREFN(A1),0)+_xlfn.XOR(1,0)",
       "IFERROR(_xlfn._xlws.FUTUREFN(A1),0)+XOR(1,0)"},
      {"_xlfn.WORKDAY.INTL(A1,5)", "WORKDAY.INTL(A1,5)"},
      // Constants keep every digit the file gave them.
      {"A1*1234567890123456+0.30000000000000004", "A1*1234567890123456+0.30000000000000004"},
      {"0.1+0.2", "0.1+0.2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fmla::from_file(c.in), c.out) << c.in;
    // The second trip must settle on the same text, so saving and reading again changes nothing.
    EXPECT_EQ(fmla::from_file(fmla::text_to_file(fmla::from_file(c.in))), c.out) << c.in;
  }
  // Here the file's own spelling must survive: XOR loses its prefix on reading and regains it on
  // writing, while STOCKHISTORY keeps it throughout.
  EXPECT_EQ(fmla::text_to_file(fmla::from_file("_xlfn.STOCKHISTORY(A1)+_xlfn.XOR(1,0)")),
            "_xlfn.STOCKHISTORY(A1)+_xlfn.XOR(1,0)");
  // A bare prefix leaves an empty name, and an incomplete prefix is left alone.
  EXPECT_EQ(fmla::strip_param_prefix("_xlpm."), "");
  EXPECT_EQ(fmla::strip_param_prefix("_xlp"), "_xlp");
}

}  // namespace tables_fmla_test
