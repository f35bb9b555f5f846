/*
 * Checks what the evaluator passes to functions through FnCtx: the host's date system, clock and
 * random number, and criteria given as formulas. It also holds the picker's list of special forms
 * against the evaluator's own dispatch.
 */
#include <gtest/gtest.h>

#include "cellwright_calc/eval.h"
#include "cellwright_calc/picker.h"
#include "cellwright_calc/precedents.h"
#include "test_host.h"

namespace cellwright_calc::testing {
namespace eval_context_test {

TEST(FunctionContext, DateSystemClockAndRandomComeFromTheHost) {
  Workbook wb = make_book();
  wb.date_system = cellwright_core::date::DateSystem::D1904;
  TestHost host(wb);
  Evaluator e(host, 0, 0, 0);
  eval::FnCtx ctx(e);
  EXPECT_EQ(ctx.date_system(), cellwright_core::date::DateSystem::D1904);
  EXPECT_EQ(ctx.now_serial(), 45000.5);
  EXPECT_EQ(ctx.random(), 0.25);
  // This context was made without a criteria area, so there is no criterion to compute.
  EXPECT_FALSE(ctx.computed_criterion(0, 0, Array::scalar(Value()), 1).has_value());
}

TEST(FunctionContext, ComputedCriteriaMoveWithTheRecordAndSeeFieldNames) {
  Workbook wb = make_book();
  // Database A1:B4 (header row, three records); criteria F1:G2.
  put(wb, "A1", txt("Name"));
  put(wb, "B1", txt(" Amount "));
  const double amounts[] = {3, 8, 12};
  for (int i = 0; i < 3; ++i) {
    put(wb, "A" + std::to_string(i + 2), txt("r" + std::to_string(i)));
    put(wb, "B" + std::to_string(i + 2), num(amounts[i]));
  }
  put(wb, "F1", txt("Big"));
  put_formula(wb, "F2", "B2>5");       // relative: follows the record
  put_formula(wb, "G2", "Amount>10");  // the trimmed header names the field
  put(wb, "G1", txt("x"));
  TestHost host(wb);
  // The evaluator stands in J10, clear of both the database and the criteria.
  Evaluator e(host, 0, 9, 9);
  eval::FnCtx ctx(e, eval::SheetArea{0, *RangeRef::parse("F1:G2")});
  Value db = value_at(wb, "A1:B4");
  ASSERT_TRUE(db.is_array());
  const Array& a = db.as_array();
  std::vector<std::optional<bool>> by_row, by_name;
  // Row 0 of the array is the header, so the records are 1 to 3, with amounts 3, 8 and 12. B2>5
  // holds for the last two, Amount>10 for the last alone.
  for (std::size_t r = 1; r <= 3; ++r) {
    by_row.push_back(ctx.computed_criterion(1, 0, a, r));
    by_name.push_back(ctx.computed_criterion(1, 1, a, r));
  }
  EXPECT_EQ(by_row, (std::vector<std::optional<bool>>{false, true, true}));
  EXPECT_EQ(by_name, (std::vector<std::optional<bool>>{false, false, true}));
  // Outside the criteria area, or on a constant cell, there is no criterion.
  EXPECT_FALSE(ctx.computed_criterion(2, 0, a, 1).has_value());
  EXPECT_FALSE(ctx.computed_criterion(0, 0, a, 1).has_value());
}

TEST(Picker, EveryListedFormIsDispatchedByTheEvaluator) {
  Workbook wb = make_book();
  TestHost host(wb);
  // A form added to or taken from the list must change this count too.
  ASSERT_EQ(eval::picker_rows().size(), 33u);
  for (const auto& row : eval::picker_rows()) {
    Evaluator e(host, 0, 4, 4);
    // Called without arguments, a form may well fail; #NAME? alone would mean that the evaluator
    // does not know it.
    Ev got = e.call(row.name, {});
    EXPECT_FALSE(got.is_error() && got.value().as_error() == CellError::Name) << row.name;
    EXPECT_TRUE(eval::is_special(row.name)) << row.name;
    EXPECT_EQ(row.signature.substr(0, row.name.size() + 1), std::string(row.name) + "(") << row.name;
  }
}

}  // namespace
}  // namespace cellwright_calc::testing
