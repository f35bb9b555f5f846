// Formulas of one pass that read the same large range share one read of it
// and its indexes; what they compute must not change.
#include <gtest/gtest.h>

#include <string>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"

namespace recalc_shared_test {

using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;

constexpr int kRows = 300;

std::string r(int i) { return std::to_string(i + 1); }

TEST(RecalcShared, TableQuestionsPerRowGiveTheScannedAnswers) {
  cellwright_formula::install_model_syntax();
  cellwright_model::workbook::Workbook wb;
  auto* s = wb.sheet_mut(0);
  const std::string n = std::to_string(kRows);
  for (int i = 0; i < kRows; ++i) {
    // Keys in mixed case, some numeric text, some numbers: every bucket kind.
    if (i % 3 == 0) {
      s->set_cell(i, 0, Cell(Value::text((i % 2 ? "Key" : "KEY") + std::to_string(i % 7))));
    } else if (i % 3 == 1) {
      s->set_cell(i, 0, Cell(Value::number(i % 5)));
    } else {
      s->set_cell(i, 0, Cell(Value::text(std::to_string(i % 5))));
    }
    s->set_cell(i, 1, Cell(Value::number(i)));
    s->set_cell(i, 2,
                Cell::with_formula(
                    Formula::create("=SUMIFS($B$1:$B$" + n + ",$A$1:$A$" + n + ",A" + r(i) + ")")));
    s->set_cell(i, 3,
                Cell::with_formula(Formula::create("=COUNTIF($A$1:$A$" + n + ",A" + r(i) + ")")));
    s->set_cell(
        i, 4,
        Cell::with_formula(Formula::create("=VLOOKUP(A" + r(i) + ",$A$1:$B$" + n + ",2,FALSE)")));
  }
  // Column H below its first cell is read by G1 and G2, and filled by a spill
  // anchored above it in the same pass: a shared read must not keep the
  // values from before the spill.
  s->set_cell(0, 7, Cell::with_formula(Formula::create("=SEQUENCE(" + n + ")")));
  s->set_cell(0, 6, Cell::with_formula(Formula::create("=COUNTIF($H$2:$H$" + n + ",\">0\")")));
  s->set_cell(1, 6, Cell::with_formula(Formula::create("=COUNTIF($H$2:$H$" + n + ",5)")));
  cellwright_calc::recalc::Calc calc;
  calc.recalc_all(wb);

  auto key_equal = [&](int a, int b) {
    const Value& x = s->value(a, 0);
    const Value& y = s->value(b, 0);
    auto as_num = [](const Value& v) -> std::optional<double> {
      if (v.is_number()) return v.as_number();
      if (v.is_text() && !v.as_text().empty() &&
          std::isdigit(static_cast<unsigned char>(v.as_text()[0]))) {
        return std::stod(std::string(v.as_text()));
      }
      return std::nullopt;
    };
    if (x.is_text() && y.is_text()) {
      std::string p(x.as_text()), q(y.as_text());
      for (auto& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (auto& c : q) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (p == q) return true;
    }
    // A criterion that reads as a number (a number, or numeric text) matches
    // numbers and numeric text; any other text criterion only texts.
    if (auto yn = as_num(y)) return as_num(x) && *as_num(x) == *yn;
    return false;
  };
  for (int i = 0; i < kRows; ++i) {
    double sum = 0, count = 0;
    int first = -1;
    for (int j = 0; j < kRows; ++j) {
      if (key_equal(j, i)) {
        sum += j;
        ++count;
      }
      const Value& a = s->value(j, 0);
      const Value& b = s->value(i, 0);
      bool same = a.kind() == b.kind() &&
                  (a.is_number() ? a.as_number() == b.as_number() : key_equal(j, i));
      if (first < 0 && same) first = j;
    }
    EXPECT_EQ(s->value(i, 2), Value::number(sum)) << "SUMIFS row " << i;
    EXPECT_EQ(s->value(i, 3), Value::number(count)) << "COUNTIF row " << i;
    EXPECT_EQ(s->value(i, 4), Value::number(first)) << "VLOOKUP row " << i;
  }
  EXPECT_EQ(s->value(0, 6), Value::number(kRows - 1));
  EXPECT_EQ(s->value(1, 6), Value::number(1));
}

// An edit inside a range that many formulas read: the pass after it reads
// the range afresh, with the formula inside the range that the edit reaches
// computed in the same pass as its readers, so no reader keeps a value from
// before the edit.
TEST(RecalcShared, AnEditInsideASharedRangeReachesEveryReader) {
  cellwright_formula::install_model_syntax();
  cellwright_model::workbook::Workbook wb;
  auto* s = wb.sheet_mut(0);
  constexpr int kSharedRows = 120;  // above the size from which reads are shared
  const std::string n = std::to_string(kSharedRows);
  for (int i = 0; i < kSharedRows; ++i) {
    s->set_cell(i, 0, Cell(Value::text("k" + std::to_string(i % 13))));
    // Every tenth value is a formula reading column F, outside the range.
    if (i % 10 == 4) {
      s->set_cell(i, 1, Cell::with_formula(Formula::create("=F" + r(i) + "*2")));
    } else {
      s->set_cell(i, 1, Cell(Value::number(i)));
    }
    s->set_cell(i, 5, Cell(Value::number(i % 7)));
    const std::string key = "A" + r(i);
    s->set_cell(i, 2,
                Cell::with_formula(
                    Formula::create("=SUMIFS($B$1:$B$" + n + ",$A$1:$A$" + n + "," + key + ")")));
    s->set_cell(i, 3,
                Cell::with_formula(Formula::create("=VLOOKUP(" + key + ",$A$1:$B$" + n +
                                                   ",2,FALSE)+SUM($B$1:$B$" + n + ")")));
    s->set_cell(i, 4,
                Cell::with_formula(Formula::create("=MATCH(" + key + ",$A$1:$A$" + n +
                                                   ",0)+COUNTIF($B$1:$B$" + n + ",\">100\")")));
  }
  cellwright_calc::recalc::Calc calc;
  calc.recalc_all(wb);
  auto expect_own_values = [&](const char* when) {
    // Every row whose key an edit touched (k0, k5 and the last), and a
    // stride of the others.
    for (int i = 0; i < kSharedRows; ++i) {
      if (i % 13 != 0 && i % 13 != 5 && i % 4 != 0 && i != kSharedRows - 1) continue;
      for (int c = 2; c <= 4; ++c) {
        const auto* cell = s->cells.get(i, c);
        const Value own = cellwright_calc::recalc::evaluate(wb, 0, i, c, cell->formula->text());
        ASSERT_EQ(cell->value, own) << when << ": row " << i + 1 << " " << cell->formula->text();
      }
    }
  };
  expect_own_values("first");
  struct Edit {
    int row, col;
    Value value;
  };
  const Edit edits[] = {
      {0, 0, Value::text("k5")},     // the first key changes: every k0 and k5 reader
      {70, 1, Value::number(1e6)},   // a value every SUM and COUNTIF reads
      {24, 5, Value::number(500)},   // reaches B25, a formula inside the range
      {119, 0, Value::text("new")},  // the last key becomes one no other row has
  };
  for (const auto& e : edits) {
    s = wb.sheet_mut(0);
    s->set_cell(e.row, e.col, Cell(e.value));
    calc.cells_changed(
        wb, {cellwright_calc::SheetCell{0, cellwright_core::addr::CellRef(e.row, e.col)}});
    s = wb.sheet_mut(0);
    expect_own_values("after an edit");
  }
  EXPECT_EQ(s->value(24, 1), Value::number(1000));
}

// Large ranges of constants are added up as the store is walked; the totals
// must be the row-major sum, cell for cell, with text, gaps, cells beside the
// range's columns and a start inside a band, and an error stops SUM.
TEST(RecalcShared, RangeTotalsAddInRowMajorOrder) {
  cellwright_formula::install_model_syntax();
  struct Case {
    const char* name;
    const char* range;  // within B3:D400
    std::uint32_t r0, c0, r1, c1;
    bool error;
  };
  const Case cases[] = {
      {"one column from a band's middle", "C3:C400", 2, 2, 399, 2, false},
      {"two columns", "B70:C333", 69, 1, 332, 2, false},
      {"an error inside", "B3:D400", 2, 1, 399, 3, true},
  };
  for (const Case& c : cases) {
    for (std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
      cellwright_model::workbook::Workbook wb;
      auto* s = wb.sheet_mut(0);
      // Values whose sum depends on the order they are added in.
      auto number = [](std::uint32_t row, std::uint32_t col) {
        return (row * 7 + col) % 5 == 0 ? 1e16 : (row % 3 == 0 ? -1e16 : 0.1 * (row + col));
      };
      for (std::uint32_t row = 0; row < 420; ++row) {
        for (std::uint32_t col = 0; col < 5; ++col) {
          if ((row + col) % 11 == 0) continue;  // gaps
          if (row % 17 == 5 && col == 2) {
            s->set_cell(row, col, Cell(Value::text("x")));
          } else if (row == 301 && col == 3) {
            s->set_cell(row, col, Cell(Value::error(cellwright_core::value::CellError::NA)));
          } else {
            s->set_cell(row, col, Cell(Value::number(number(row, col))));
          }
        }
      }
      s->set_cell(0, 6, Cell::with_formula(Formula::create(std::string("=SUM(") + c.range + ")")));
      s->set_cell(1, 6, Cell::with_formula(Formula::create(std::string("=COUNT(") + c.range + ")")));
      cellwright_calc::recalc::Calc calc;
      calc.threads = threads;
      calc.recalc_all(wb);
      double sum = 0;
      double count = 0;
      for (std::uint32_t row = c.r0; row <= c.r1; ++row) {
        for (std::uint32_t col = c.c0; col <= c.c1; ++col) {
          const Value v = s->value(row, col);
          if (v.is_number()) {
            sum += v.as_number();
            ++count;
          }
        }
      }
      const std::string what = std::string(c.name) + ", threads " + std::to_string(threads);
      if (c.error) {
        EXPECT_EQ(s->value(0, 6), Value::error(cellwright_core::value::CellError::NA)) << what;
      } else {
        ASSERT_TRUE(s->value(0, 6).is_number()) << what;
        EXPECT_EQ(s->value(0, 6).as_number(), sum) << what;
      }
      EXPECT_EQ(s->value(1, 6), Value::number(count)) << what;
    }
  }
}

}  // namespace recalc_shared_test
