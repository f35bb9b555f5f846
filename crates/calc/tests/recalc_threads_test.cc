// Passes on several threads: every workbook below is recalculated with one
// thread and with four, and every value, the circular list and the random
// state must come out the same bit for bit. Each case also says whether the
// threads may take the pass or must give way to the order of computing, so a
// case that silently stopped using them (or used them where a result could
// depend on them) fails too.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "perf_books.h"

namespace recalc_threads_test {

using cellwright_calc::SheetCell;
using cellwright_calc::recalc::Calc;
using cellwright_core::addr::CellRef;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::workbook::Workbook;

constexpr int kRows = 1200;  // four formulas a row: a pass large enough to share out

std::string r(int row) { return std::to_string(row + 1); }

void put(Workbook& wb, int row, int col, const std::string& text) {
  wb.sheet_mut(0)->set_cell(row, col, Cell::with_formula(Formula::create(text)));
}

// Numbers in A, keys in B (text), then four formulas a row in C:F that read
// only their own row's data: one step of independent formulas.
Workbook rows_book() {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* s = wb.sheet_mut(0);
  for (int i = 0; i < kRows; ++i) {
    s->set_cell(i, 0, Cell(Value::number(i % 37 - 5.5)));
    s->set_cell(i, 1, Cell(Value::text("k" + std::to_string(i % 11))));
    put(wb, i, 2, "=IF(A" + r(i) + ">0,A" + r(i) + "*3,1/(A" + r(i) + "+5.5))");
    put(wb, i, 3, "=SUMIFS($A$1:$A$200,$B$1:$B$200,B" + r(i) + ")");
    put(wb, i, 4, "=TEXT(A" + r(i) + ",\"0.00\")&B" + r(i));
    put(wb, i, 5, "=IFERROR(MATCH(B" + r(i) + ",$B$1:$B$200,0)/A" + r(i) + ",-0)");
  }
  return wb;
}

// Bit-for-bit equality: numbers by their bits, everything else by value.
bool same(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) {
    const double x = a.as_number(), y = b.as_number();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

void expect_same_books(const Workbook& one, const Workbook& four) {
  ASSERT_EQ(one.sheets.size(), four.sheets.size());
  for (std::size_t s = 0; s < one.sheets.size(); ++s) {
    const auto* a = one.sheet(s);
    const auto* b = four.sheet(s);
    ASSERT_EQ(a->cells.len(), b->cells.len());
    int differ = 0;
    a->cells.for_each([&](CellRef pos, const Cell& cell) {
      const Value other = b->value(pos.row, pos.col);
      if (!same(cell.value, other) && ++differ <= 5)
        ADD_FAILURE() << "sheet " << s << " " << pos.a1() << " differs";
    });
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(a->spill_ranges, b->spill_ranges);
    EXPECT_EQ(a->spill_values.size(), b->spill_values.size());
  }
}

struct Case {
  const char* name;
  std::function<void(Workbook&)> shape;  // added to rows_book()
  bool threaded;                         // whether the threads may take the full pass
};

TEST(RecalcThreads, ResultsDoNotDependOnTheThreads) {
  const std::vector<Case> cases = {
      {"independent rows", [](Workbook&) {}, true},
      {"formulas reading formulas of earlier steps",
       [](Workbook& wb) {
         for (int i = 0; i < kRows; ++i) {
           put(wb, i, 6, "=C" + r(i) + "+D" + r(i));                 // step 1
           put(wb, i, 7, "=SUM(C" + r(i) + ":G" + r(i) + ")*2");     // step 2
           if (i > 0) put(wb, i, 8, "=H" + r(i - 1) + "-G" + r(i));  // step 3
         }
       },
       true},
      {"a random number in the pass", [](Workbook& wb) { put(wb, 600, 6, "=RAND()*A601"); }, false},
      {"a random number in a lambda",
       [](Workbook& wb) {
         for (int i = 0; i < kRows; ++i) put(wb, i, 6, "=LET(x,A" + r(i) + ",x*2)");
         put(wb, 900, 7, "=MAP(A1:A3,LAMBDA(v,v+RANDBETWEEN(1,9)))");
       },
       false},
      {"a spill in the pass", [](Workbook& wb) { put(wb, 700, 8, "=SEQUENCE(3,2)"); }, false},
      {"a spill read by other formulas",
       [](Workbook& wb) {
         put(wb, 0, 10, "=SORT(A1:A40)");
         for (int i = 0; i < kRows; ++i) put(wb, i, 9, "=K" + r(i % 40) + "+C" + r(i));
       },
       false},
      {"a large range of formulas of the same step",
       [](Workbook& wb) { put(wb, 0, 6, "=SUM(C1:C1200)"); }, false},
      {"a large range of formulas later in the order",
       [](Workbook& wb) {
         put(wb, 0, 6, "=C2*0+SUM(H1:H1200)");
         for (int i = 0; i < kRows; ++i) put(wb, i, 7, "=A" + r(i) + "*2");
       },
       false},
      {"a cycle through a large range", [](Workbook& wb) { put(wb, 9, 6, "=SUM(G1:G1200)"); },
       false},
      {"a short cycle among the rows",
       [](Workbook& wb) {
         put(wb, 5, 6, "=G7+1");
         put(wb, 6, 6, "=G6+1");
       },
       false},
      {"INDIRECT reading a formula of the same step",
       [](Workbook& wb) { put(wb, 3, 6, "=INDIRECT(\"C\"&(ROW()+500))"); }, false},
      {"INDIRECT reading data only",
       [](Workbook& wb) {
         for (int i = 0; i < kRows; ++i) put(wb, i, 6, "=INDIRECT(\"A\"&ROW())*2");
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook one = rows_book();
    c.shape(one);
    Workbook four = rows_book();
    c.shape(four);
    Calc calc1, calc4;
    calc4.threads = 4;
    calc1.recalc_all(one);
    calc4.recalc_all(four);
    expect_same_books(one, four);
    EXPECT_EQ(calc1.circular, calc4.circular);
    EXPECT_EQ(calc1.random, calc4.random);
    EXPECT_EQ(calc1.formula_count, calc4.formula_count);
    EXPECT_EQ(calc1.passes_threaded, 0u);
    EXPECT_EQ(calc4.passes_threaded > 0, c.threaded);

    // Again over the kept graph, then after an edit that every SUMIFS reads.
    calc1.recalc_all(one);
    calc4.recalc_all(four);
    expect_same_books(one, four);
    for (Workbook* wb : {&one, &four})
      wb->sheet_mut(0)->set_cell(17, 0, Cell(Value::number(1e300)));
    calc1.cells_changed(one, {SheetCell{0, CellRef(17, 0)}});
    calc4.cells_changed(four, {SheetCell{0, CellRef(17, 0)}});
    expect_same_books(one, four);
    EXPECT_EQ(calc1.circular, calc4.circular);
    EXPECT_EQ(calc1.random, calc4.random);
  }
}

// Iterative calculation is never shared out: its rounds read the previous
// round's values at the point where a cycle closes.
TEST(RecalcThreads, IterativePassesStayOnOneThread) {
  cellwright_formula::install_model_syntax();
  Workbook one;
  for (int i = 0; i < 4 * kRows; ++i) {
    one.sheet_mut(0)->set_cell(i, 0, Cell(Value::number(i)));
    put(one, i, 1, "=A" + r(i) + "*0.5");
  }
  one.calc.iterative = true;
  one.calc.max_iterations = 50;
  put(one, 0, 6, "=G2/2+1");
  put(one, 1, 6, "=G1/2+1");
  Workbook four = one;
  Calc calc1, calc4;
  calc4.threads = 4;
  calc1.recalc_all(one);
  calc4.recalc_all(four);
  expect_same_books(one, four);
  EXPECT_EQ(calc4.passes_threaded, 0u);
  EXPECT_TRUE(calc4.circular.empty());
  // The same book without the setting is shared out.
  four.calc.iterative = false;
  calc4.recalc_all(four);
  EXPECT_EQ(calc4.passes_threaded, 0u);  // the cycle keeps it in order
  put(four, 1, 6, "=3");
  Calc fresh;
  fresh.threads = 4;
  fresh.recalc_all(four);
  EXPECT_EQ(fresh.passes_threaded, 1u);
}

// The mixed sheet the performance work measures, at a size a test can
// afford: one thread and eight must agree on the first pass, a pass over the
// kept graph and edits that many formulas read (a price every SUMIFS sums, a
// key of the lookup table every VLOOKUP searches).
TEST(RecalcThreads, MixedSheetIsTheSameOnOneThreadAndEight) {
  using cellwright_calc::perf_books::mixed_book;
  constexpr int kMixedRows = 3000;  // 12,000 formulas: enough to share out
  Workbook one = mixed_book(kMixedRows);
  Workbook eight = mixed_book(kMixedRows);
  Calc calc1, calc8;
  calc8.threads = 8;
  calc1.recalc_all(one);
  calc8.recalc_all(eight);
  expect_same_books(one, eight);
  calc1.recalc_all(one);
  calc8.recalc_all(eight);
  expect_same_books(one, eight);
  EXPECT_GT(calc8.passes_threaded, 0u);
  const SheetCell price{0, CellRef(40, 0)}, key{1, CellRef(3, 0)};
  for (Workbook* wb : {&one, &eight}) {
    wb->sheet_mut(0)->set_cell(40, 0, Cell(Value::number(612.25)));
    wb->sheet_mut(1)->set_cell(3, 0, Cell(Value::text("P1999")));
  }
  calc1.cells_changed(one, {price, key});
  calc8.cells_changed(eight, {price, key});
  expect_same_books(one, eight);
  EXPECT_EQ(calc1.circular, calc8.circular);
}

}  // namespace recalc_threads_test
