#include <gtest/gtest.h>

#include "cellwright_calc/eval.h"
#include "test_host.h"

namespace cellwright_calc::testing {
namespace eval_fastpath_test {

bool have(const char* name) { return cellwright_functions::lookup(name) != nullptr; }

// SUM over references walks the stored cells through the host, never building
// an array; text in a visited area is ignored and the first error stops it.
TEST(SumFastPath, VisitsReferences) {
  if (!have("SUM")) GTEST_SKIP() << "SUM is not registered yet";
  Workbook wb = make_book(2);
  put(wb, "A1", txt("5"));
  put(wb, "A2", num(2));
  put(wb, "A3", boolean(true));
  put(wb, "B1", num(10));
  put(wb, "B2", err(CellError::NA));
  put(wb, "A1", num(100), 1);
  TestHost host(wb);
  EXPECT_EQ(show(value_at(wb, "SUM(A1:A3)", "D1", 0, &host)), "2");
  EXPECT_GT(host.visits, 0);
  EXPECT_EQ(host.range_reads, 0);
  struct C {
    const char* formula;
    const char* expected;
  };
  const C cases[] = {
      {"SUM(A:A)", "2"},
      {"SUM((A1:A3,B1:C1))", "12"},
      {"SUM(B1:B2)", "#N/A"},
      {"SUM(A1:A3,B1:B2,1/0)", "#N/A"},
      {"SUM(Sheet1:Sheet2!A1:A2)", "102"},
      {"SUM(C1:C5)", "0"},
  };
  for (const C& c : cases) EXPECT_EQ(show(value_at(wb, c.formula, "D1")), c.expected) << c.formula;
}

TEST(SumFastPath, SumRangeOfSumifTakesTheCriteriaShape) {
  if (!have("SUMIF")) GTEST_SKIP() << "SUMIF is not registered yet";
  Workbook wb = make_book();
  for (int r = 1; r <= 10; ++r) {
    put(wb, "A" + std::to_string(r), num(r % 2));
    put(wb, "B" + std::to_string(r), num(r));
  }
  put(wb, "Z1", num(1));
  put(wb, "Z2", num(2));
  put(wb, "AA1", num(4));
  put(wb, "AA2", num(8));
  struct C {
    const char* formula;
    const char* expected;
  };
  const C cases[] = {
      {"SUMIF(A1:A10,\">0\",B1)", "25"},
      {"SUMIF(A1:A10,\">0\",B1:B3)", "25"},
      {"SUMIF(A1:A10,\">0\",B1:B10)", "25"},
      {"SUMIF(A1:B2,\">0\",Z1)", "13"},
  };
  for (const C& c : cases) EXPECT_EQ(show(value_at(wb, c.formula, "D1")), c.expected) << c.formula;
}


// With both SUM and COUNT registered, scalars, single cells and areas the host
// declines to visit go through the registry rows one value at a time.
TEST(SumFastPath, CountAverageAndDeclinedVisits) {
  if (!have("SUM") || !have("COUNT") || !have("AVERAGE")) GTEST_SKIP() << "SUM/COUNT/AVERAGE not registered yet";
  Workbook wb = make_book();
  put(wb, "A1", txt("5"));
  put(wb, "A2", num(2));
  put(wb, "A3", err(CellError::Div0));
  put(wb, "A4", num(4));
  struct C {
    const char* formula;
    const char* expected;
  };
  const C cases[] = {
      {"AVERAGE(C1:C9)", "#DIV/0!"},
      {"COUNT(A1:A4)", "2"},
      {"SUM(A1:A4)", "#DIV/0!"},
      {"AVERAGE(A1:A2,A4)", "3"},
      {"SUM(1,\"2\",TRUE)", "4"},
      {"SUM(A1)", "0"},
      {"COUNT(1,\"x\",A2)", "2"},
      {"SUM(\"x\")", "#VALUE!"},
  };
  for (bool visit : {true, false}) {
    for (const C& c : cases) {
      TestHost host(wb);
      host.allow_visit = visit;
      EXPECT_EQ(show(value_at(wb, c.formula, "D1", 0, &host)), c.expected) << c.formula << " visit " << visit;
    }
  }
}

}  // namespace
}  // namespace cellwright_calc::testing
