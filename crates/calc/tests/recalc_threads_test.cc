// Passes on several threads: every workbook below is recalculated with one
// thread and with four, and every value, the circular list and the random
// state must come out the same bit for bit. Each case also says whether the
// threads may take the pass or must give way to the order of computing, so a
// case that silently stopped using them (or used them where a result could
// depend on them) fails too.
#include <gtest/gtest.h>

#include <algorithm>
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
Workbook rows_book(int rows = kRows) {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* s = wb.sheet_mut(0);
  for (int i = 0; i < rows; ++i) {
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

// Makes `one` and `many` of rows_book(rows) with the case's shape, recalculates
// them, the first with calc1 on one thread and the second with calcn on its
// threads, and holds them to the same results; then again over the kept graph.
void recalc_both(const Case& c, int rows, Workbook& one, Workbook& many, Calc& calc1,
                 Calc& calcn) {
  one = rows_book(rows);
  c.shape(one);
  many = rows_book(rows);
  c.shape(many);
  calc1.recalc_all(one);
  calcn.recalc_all(many);
  expect_same_books(one, many);
  EXPECT_EQ(calc1.circular, calcn.circular);
  EXPECT_EQ(calc1.random, calcn.random);
  EXPECT_EQ(calc1.formula_count, calcn.formula_count);
  EXPECT_EQ(calc1.passes_threaded, 0u);
  EXPECT_EQ(calcn.passes_threaded > 0, c.threaded);
  calc1.recalc_all(one);
  calcn.recalc_all(many);
  expect_same_books(one, many);
  EXPECT_EQ(calc1.circular, calcn.circular);
}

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
      // The last row's formula reads the range first, a step earlier, where
      // every formula of it comes before; the first row's may not take that
      // read, since most of the range comes after it in the order.
      {"a large range read late in the order, then early",
       [](Workbook& wb) {
         for (int i = 0; i < kRows; ++i) put(wb, i, 7, "=A" + r(i) + "*2");
         put(wb, kRows - 1, 9, "=C" + r(kRows - 1) + "*0+SUM(H1:H1200)");
         put(wb, 0, 10, "=C1+1");
         put(wb, 0, 11, "=K1*0+SUM(H1:H1200)");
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
      // Codes read from cells, codes written in the formula over values
      // that are not numbers, codes that format nothing: each thread finds
      // what the others made for the same number and code, and only that.
      {"TEXT by codes in cells and in the formula",
       [](Workbook& wb) {
         const char* codes[] = {"0.0%", "[", "yyyy-mm-dd", ""};
         for (int k = 0; k < 4; ++k) wb.sheet_mut(0)->set_cell(k, 10, Cell(Value::text(codes[k])));
         for (int i = 0; i < kRows; ++i) {
           put(wb, i, 6, "=TEXT(A" + r(i) + ",K" + r(i % 4) + ")");
           put(wb, i, 7, "=TEXT(B" + r(i) + ",\"0.00\")&TEXT(A" + r(i) + ",\"0.00\")");
           put(wb, i, 8, "=TEXT(A" + r(i) + "," + (i % 2 ? "\"0.0\"" : "K3") + ")");
         }
       },
       true},
      {"INDIRECT reading data only",
       [](Workbook& wb) {
         for (int i = 0; i < kRows; ++i) put(wb, i, 6, "=INDIRECT(\"A\"&ROW())*2");
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook one, four;
    Calc calc1, calc4;
    calc4.threads = 4;
    recalc_both(c, kRows, one, four, calc1, calc4);

    // After an edit that every SUMIFS reads.
    for (Workbook* wb : {&one, &four})
      wb->sheet_mut(0)->set_cell(17, 0, Cell(Value::number(1e300)));
    calc1.cells_changed(one, {SheetCell{0, CellRef(17, 0)}});
    calc4.cells_changed(four, {SheetCell{0, CellRef(17, 0)}});
    expect_same_books(one, four);
    EXPECT_EQ(calc1.circular, calc4.circular);
    EXPECT_EQ(calc1.random, calc4.random);
  }
}

// A pass of tens of thousands of formulas, most of which read only data: the
// threads first find which formulas read none of the pass, and the order of
// computing passes over them. Formulas that do read the pass sit among them,
// before and after, reading formulas earlier and later in the sheet's order
// or closing a cycle; the order, its steps and every value must be the ones
// the single walk on one thread gives.
TEST(RecalcThreads, AFormulaReadingThePassAmongManyThatReadNoneKeepsItsPlace) {
  constexpr int kMany = 6000;  // four formulas a row: more than the threads share out
  const std::vector<Case> cases = {
      {"only formulas over data", [](Workbook&) {}, true},
      {"later steps among them",
       [](Workbook& wb) {
         for (int i = 0; i < kMany; i += 7) put(wb, i, 6, "=C" + r(i) + "+D" + r(i));
         for (int i = 3; i < kMany; i += 11) put(wb, i, 7, "=G" + r(i - 3) + "*2+C" + r(i));
       },
       true},
      // The first row's formula reads one of the last row: the walk starts
      // there, after the sweep, and the rest come in its order.
      {"a formula early in the sheet reading one at its end",
       [](Workbook& wb) { put(wb, 0, 6, "=C" + r(kMany - 1) + "+1"); }, true},
      {"one in the middle reading the next row",
       [](Workbook& wb) {
         put(wb, kMany / 2, 6, "=C" + r(kMany / 2 + 1) + "*3");
         put(wb, kMany / 2 + 1, 6, "=G" + r(kMany / 2) + "+D" + r(kMany / 2 + 1));
       },
       true},
      {"a short cycle near the end",
       [](Workbook& wb) {
         put(wb, kMany - 3, 6, "=G" + r(kMany - 2) + "+1");
         put(wb, kMany - 2, 6, "=G" + r(kMany - 3) + "+1");
       },
       false},
      // A formula reading its own cell among the first rows is a cycle of
      // one: the threads give way and the circular list is the walk's.
      {"a formula early in the sheet reading itself",
       [](Workbook& wb) { put(wb, 5, 6, "=G" + r(5) + "+C" + r(5)); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Workbook one, eight;
    Calc calc1, calc8;
    calc8.threads = 8;
    recalc_both(c, kMany, one, eight, calc1, calc8);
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

// The first criteria column of a pass takes one thread a while to read and
// index; the other threads put the formulas asking for it off and go on with
// the rest of their share. Every formula put off must still be computed in
// its step, so that the next step (a column reading the SUMIFS and the
// VLOOKUP of its row) finds it done and the pass stays on the threads, with
// the values one thread gives; so too after an edit every SUMIFS reads.
// The threads also share the texts TEXT makes.
TEST(RecalcThreads, FormulasPutOffForALargeReadAreComputedInTheirStep) {
  using cellwright_calc::perf_books::mixed_book;
  constexpr int kMixedRows = 20000;
  const auto make = [] {
    Workbook wb = mixed_book(kMixedRows);
    for (int i = 0; i < kMixedRows; ++i) {
      put(wb, i, 8, "=G" + r(i) + "+F" + r(i) + "*2");
      // The dates of column H in another format: each thread finds the
      // texts others made, by number and by format.
      put(wb, i, 9, "=TEXT(C" + r(i) + ",\"d mmm yyyy\")&LEN(H" + r(i) + ")");
    }
    return wb;
  };
  const SheetCell price{0, CellRef(77, 0)};
  const auto edit = [&](Workbook& wb, Calc& calc) {
    wb.sheet_mut(0)->set_cell(77, 0, Cell(Value::number(401.5)));
    calc.cells_changed(wb, {price});
  };
  Workbook first = make(), edited = make();
  Calc calc_first, calc_edited;
  calc_first.recalc_all(first);
  calc_edited.recalc_all(edited);
  edit(edited, calc_edited);
  for (const std::size_t threads : {1u, 2u, 4u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    Workbook wb = make();
    Calc calc;
    calc.threads = threads;
    calc.recalc_all(wb);
    expect_same_books(first, wb);
    EXPECT_EQ(calc.passes_threaded, threads > 1 ? 1u : 0u);
    edit(wb, calc);
    expect_same_books(edited, wb);
    EXPECT_EQ(calc.passes_threaded, threads > 1 ? 2u : 0u);
  }
}

// A full recalculation keeps the graph only while the workbook holds exactly the formulas it
// was built from; a large workbook's formulas are checked on the threads, run by run, and a
// formula changed, added or taken away behind the graph's back in any run (the first, one in
// the middle, the last) must still be seen, with the values it gives.
TEST(RecalcThreads, ALargeGraphIsKeptOnlyForTheSameFormulas) {
  cellwright_formula::install_model_syntax();
  constexpr int kLarge = 70000;  // formulas: past the size checked on the threads
  const auto make = [] {
    Workbook wb;
    for (int i = 0; i < kLarge; ++i) {
      wb.sheet_mut(0)->set_cell(i, 0, Cell(Value::number(i)));
      put(wb, i, 1, "=A" + r(i) + "*2");
    }
    return wb;
  };
  const auto b = [](const Workbook& wb, int row) { return wb.sheet(0)->value(row, 1); };
  struct Change {
    const char* what;
    std::function<void(Workbook&)> apply;
    int row;
    Value want;
  };
  const std::vector<Change> changes = {
      {"changed first", [](Workbook& wb) { put(wb, 0, 1, "=A1*3+1"); }, 0, Value::number(1)},
      {"changed middle", [](Workbook& wb) { put(wb, 40000, 1, "=A40001*3"); }, 40000,
       Value::number(120000)},
      {"changed last", [](Workbook& wb) { put(wb, kLarge - 1, 1, "=-A" + r(kLarge - 1)); },
       kLarge - 1, Value::number(-(kLarge - 1))},
      {"added", [](Workbook& wb) { put(wb, 30000, 2, "=B30001+1"); }, -1, Value()},
      {"taken away", [](Workbook& wb) { wb.sheet_mut(0)->set_cell(50000, 1, Cell()); }, -2,
       Value()},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    Workbook wb = make();
    Calc calc;
    calc.threads = 4;
    calc.recalc_all(wb);
    calc.recalc_all(wb);  // the same formulas: the graph is kept
    EXPECT_EQ(b(wb, 40000), Value::number(80000));
    c.apply(wb);
    calc.recalc_all(wb);
    if (c.row >= 0) {
      EXPECT_EQ(b(wb, c.row), c.want);
    }
    if (c.row == -1) {
      EXPECT_EQ(wb.sheet(0)->value(30000, 2), Value::number(60001));
    }
    if (c.row == -2) {
      EXPECT_EQ(calc.formula_count, static_cast<std::uint64_t>(kLarge - 1));
    }
    // The rebuilt graph follows an edit the usual way.
    wb.sheet_mut(0)->set_cell(20000, 0, Cell(Value::number(7)));
    calc.cells_changed(wb, {SheetCell{0, CellRef(20000, 0)}});
    EXPECT_EQ(b(wb, 20000), Value::number(14));
  }
}

// A full recalculation over the kept graph after inputs changed behind its
// back: the results that differ from the stored values are found in
// stretches on the threads and written back, and every one of them must
// reach its cell, in every stretch, both where the cells found when the
// graph was checked are compared and where a spill on the sheet makes the
// pass walk the store again. The second column reads the first, so results
// of both steps of the pass are written; an edit afterwards must start from
// the written values.
TEST(RecalcThreads, AFullRecalculationWritesEveryChangedValue) {
  cellwright_formula::install_model_syntax();
  constexpr int kInputs = 6000;  // 12,000 formulas: past the size compared on the threads
  const auto make = [](bool spill) {
    Workbook wb;
    for (int i = 0; i < kInputs; ++i) {
      wb.sheet_mut(0)->set_cell(i, 0, Cell(Value::number(i)));
      put(wb, i, 1, "=A" + r(i) + "*2");
      put(wb, i, 2, "=B" + r(i) + "+A" + r(i));
    }
    if (spill) put(wb, kInputs + 5, 4, "=SEQUENCE(2)");
    return wb;
  };
  const auto input = [](int i, bool changed) { return changed && i % 7 == 3 ? i * 3.0 + 1 : i; };
  for (const bool spill : {false, true}) {
    for (const std::size_t threads : {1u, 2u, 4u, 8u}) {
      SCOPED_TRACE(std::string(spill ? "with a spill, " : "") + std::to_string(threads) +
                   " threads");
      Workbook wb = make(spill);
      Calc calc;
      calc.threads = threads;
      calc.recalc_all(wb);
      for (int i = 3; i < kInputs; i += 7)
        wb.sheet_mut(0)->set_cell(i, 0, Cell(Value::number(input(i, true))));
      calc.recalc_all(wb);
      int wrong = 0;
      for (int i = 0; i < kInputs; ++i) {
        const double a = input(i, true);
        if ((wb.sheet(0)->value(i, 1) != Value::number(a * 2) ||
             wb.sheet(0)->value(i, 2) != Value::number(a * 3)) &&
            ++wrong <= 5)
          ADD_FAILURE() << "row " << r(i) << " keeps a stale value";
      }
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(calc.passes_threaded > 0, threads > 1 && !spill);
      wb.sheet_mut(0)->set_cell(kInputs - 4, 0, Cell(Value::number(-1)));
      calc.cells_changed(wb, {SheetCell{0, CellRef(kInputs - 4, 0)}});
      EXPECT_EQ(wb.sheet(0)->value(kInputs - 4, 2), Value::number(-3));
      EXPECT_EQ(wb.sheet(0)->value(kInputs - 5, 2), Value::number(input(kInputs - 5, true) * 3));
    }
  }
}

// Columns filled after the workbook was opened, one shared tree each (forty
// groups): most read only data, every fifth reads the column beside it. The
// order of computing is found for the groups on several threads at once,
// and the results must be the ones one thread gives.
TEST(RecalcThreads, FilledColumnsComputeAlikeOnOneThreadAndEight) {
  cellwright_formula::install_model_syntax();
  constexpr int kFilled = 1000, kColumns = 40;
  const auto make = [] {
    Workbook wb;
    for (int i = 0; i < kFilled; ++i)
      wb.sheet_mut(0)->set_cell(i, 0, Cell(Value::number(i % 101 - 50.25)));
    return wb;
  };
  Workbook one = make(), eight = make();
  Calc calc1, calc8;
  calc8.threads = 8;
  calc1.recalc_all(one);
  calc8.recalc_all(eight);
  std::vector<SheetCell> filled;
  // The letters of column c (0 for A), for the first 52 columns.
  const auto letters = [](int c) {
    const std::string last(1, static_cast<char>('A' + c % 26));
    return c < 26 ? last : "A" + last;
  };
  for (int c = 1; c <= kColumns; ++c) {
    for (int i = 0; i < kFilled; ++i) {
      const std::string text =
          c % 5 == 0 ? "=" + letters(c - 1) + r(i) + "+1" : "=A" + r(i) + "*" + std::to_string(c);
      for (Workbook* wb : {&one, &eight}) put(*wb, i, c, text);
      filled.push_back({0, CellRef(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(c))});
    }
  }
  calc1.cells_changed(one, filled);
  calc8.cells_changed(eight, filled);
  expect_same_books(one, eight);
  EXPECT_EQ(eight.sheet(0)->value(kFilled - 1, 7).as_number(), 7 * ((kFilled - 1) % 101 - 50.25));
}

// A workbook large enough that its graph is built in parts on the threads
// and joined: the joined graph must answer every question as the graph one
// thread builds, the pass must see the formulas in the same order (those
// that do not parse, kept only as text, or parsed afresh each time among
// them), and edits afterwards must reach the same cells.
TEST(RecalcThreads, GraphBuiltInPartsAnswersAsOneThreadsGraph) {
  cellwright_formula::install_model_syntax();
  constexpr int kLong = 6000;
  Workbook one;
  one.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Two"));
  one.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Few"));
  auto* s = one.sheet_mut(0);
  for (int i = 0; i < kLong; ++i) {
    s->set_cell(i, 0, Cell(Value::number(i % 13)));
    if (i > 0) put(one, i, 1, "=B" + r(i - 1) + "+A" + r(i));  // a chain across every part
    put(one, i, 2, "=SUM($A$1:A" + r(i) + ")-Two!A" + r(i % 50));
    // Own trees: texts kept unparsed, parsed afresh by every pass.
    s->set_cell(i, 3, Cell::with_formula(Formula::stored("A" + r(i) + "*2")));
    if (i % 997 == 0) s->set_cell(i, 4, Cell::with_formula(Formula::create("=1+")));
    if (i % 1500 == 0) put(one, i, 5, "=A" + r(i) + "+RAND()*0");
  }
  put(one, kLong + 10, 0, "=SEQUENCE(3)");
  put(one, kLong + 20, 0, "=SUM(A" + r(kLong + 10) + "#)");
  for (int i = 0; i < 50; ++i) one.sheet_mut(1)->set_cell(i, 0, Cell(Value::number(i * 0.5)));
  one.sheet_mut(2)->set_cell(0, 0, Cell::with_formula(Formula::create("=SUM(Sheet1!B:B)")));
  Workbook eight = one;
  Calc calc1, calc8;
  calc8.threads = 8;
  calc1.recalc_all(one);
  calc8.recalc_all(eight);
  expect_same_books(one, eight);
  EXPECT_EQ(calc1.formula_count, calc8.formula_count);
  EXPECT_EQ(calc1.random, calc8.random);

  const auto& g1 = calc1.graph;
  const auto& g8 = calc8.graph;
  ASSERT_EQ(g1.size(), g8.size());
  EXPECT_EQ(g1.volatile_cells(), g8.volatile_cells());
  std::size_t nodes = 0;
  g1.for_each_node([&](const SheetCell& c, const cellwright_calc::recalc::Node&) {
    ++nodes;
    ASSERT_TRUE(g8.contains(c)) << c.cell.a1();
    ASSERT_EQ(g1.precedents_of(c), g8.precedents_of(c)) << c.cell.a1();
  });
  EXPECT_GT(nodes, std::size_t{3 * kLong});
  const auto dependents = [](const cellwright_calc::recalc::Graph& g, std::uint64_t sheet,
                             std::uint32_t row, std::uint32_t col) {
    std::vector<SheetCell> out;
    g.dependents(sheet, row, col, out);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  for (std::uint32_t row = 0; row < kLong + 30; row += 37) {
    for (std::uint32_t col = 0; col < 6; ++col) {
      ASSERT_EQ(dependents(g1, 0, row, col), dependents(g8, 0, row, col)) << CellRef(row, col).a1();
    }
    ASSERT_EQ(dependents(g1, 1, row % 50, 0), dependents(g8, 1, row % 50, 0));
  }

  // Edits at the top of the chain and on the other sheet reach every part.
  for (Workbook* wb : {&one, &eight}) {
    wb->sheet_mut(0)->set_cell(0, 0, Cell(Value::number(1e6)));
    wb->sheet_mut(1)->set_cell(7, 0, Cell(Value::number(-3)));
  }
  const std::vector<SheetCell> edits = {SheetCell{0, CellRef(0, 0)}, SheetCell{1, CellRef(7, 0)}};
  calc1.cells_changed(one, edits);
  calc8.cells_changed(eight, edits);
  expect_same_books(one, eight);
  EXPECT_EQ(eight.sheet(0)->value(kLong - 1, 1), one.sheet(0)->value(kLong - 1, 1));
  EXPECT_EQ(eight.sheet(2)->value(0, 0), one.sheet(2)->value(0, 0));
}


// TEXT results of a book with dates (many alike) in A, times (each its own)
// in B, a code in D1 and four columns formatting them: the code written in
// the formula, the code read from D1.
Workbook texts_book(int rows) {
  cellwright_formula::install_model_syntax();
  Workbook wb;
  auto* s = wb.sheet_mut(0);
  s->set_cell(0, 3, Cell(Value::text("d mmm yyyy")));
  for (int i = 0; i < rows; ++i) {
    s->set_cell(i, 0, Cell(Value::number(40000 + i % 1500)));
    s->set_cell(i, 1, Cell(Value::number(35000 + i * 0.37)));
    put(wb, i, 4, "=TEXT(A" + r(i) + ",\"yyyy-mm-dd\")");
    put(wb, i, 5, "=TEXT(B" + r(i) + ",\"yyyy-mm-dd hh:mm:ss\")");
    put(wb, i, 6, "=TEXT(A" + r(i) + ",$D$1)");
    put(wb, i, 7, "=TEXT(B" + r(i) + ",$D$1)");
  }
  return wb;
}

// What a fresh engine on one thread makes of a copy of `wb` as it stands.
void expect_fresh_results(const Workbook& wb) {
  Workbook fresh = wb;
  Calc calc;
  calc.recalc_all(fresh);
  expect_same_books(fresh, wb);
}

// An engine keeps TEXT results from one recalculation to the next, on its
// threads and on one. What it keeps must never stand in for what the book
// now asks: another date system, another code in the cell the formulas
// read, numbers edited, and more distinct numbers than it keeps between
// recalculations (the times of column B, each its own) all give what a
// fresh engine gives.
TEST(RecalcThreads, KeptTextResultsFollowTheBook) {
  // With both codes, B's times outnumber what one store keeps between recalculations.
  constexpr int kTextRows = 9000;
  for (const std::size_t threads : {std::size_t{1}, std::size_t{8}}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    Workbook wb = texts_book(kTextRows);
    Calc calc;
    calc.threads = threads;
    calc.recalc_all(wb);
    expect_fresh_results(wb);
    EXPECT_EQ(wb.sheet(0)->value(1500, 4), Value::text("2009-07-06"));
    calc.recalc_all(wb);
    expect_fresh_results(wb);
    {
      // A copy of the engine keeps its own: each computes its own book.
      Calc copy = calc;
      Workbook other = wb;
      other.date_system = cellwright_core::date::DateSystem::D1904;
      copy.recalc_all(other);
      expect_fresh_results(other);
      calc.recalc_all(wb);
      expect_fresh_results(wb);
    }

    wb.date_system = cellwright_core::date::DateSystem::D1904;
    calc.recalc_all(wb);
    expect_fresh_results(wb);
    EXPECT_EQ(wb.sheet(0)->value(1500, 4), Value::text("2013-07-07"));

    wb.sheet_mut(0)->set_cell(0, 3, Cell(Value::text("yyyy/m/d")));
    calc.cells_changed(wb, {SheetCell{0, CellRef(0, 3)}});
    expect_fresh_results(wb);
    calc.recalc_all(wb);
    expect_fresh_results(wb);

    for (int i = 0; i < kTextRows; i += 7)
      wb.sheet_mut(0)->set_cell(i, 0, Cell(Value::number(41000 + i % 900)));
    calc.recalc_all(wb);
    expect_fresh_results(wb);
    if (threads > 1) {
      EXPECT_GT(calc.passes_threaded, 0u);
    }
  }
}

}  // namespace recalc_threads_test
