// The structures that make a pass fast: the dense slot numbering, the range
// totals shared by SUM, COUNT and AVERAGE, and the graph kept between full
// recalculations. Each case checks a way they could go stale or misnumber.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cellwright_calc/recalc.h"
#include "cellwright_calc/slot_index.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "large_stack.h"

namespace recalc_dense_test {

using cellwright_calc::SheetCell;
using cellwright_calc::recalc::Calc;
using cellwright_calc::recalc::SlotIndex;
using cellwright_core::addr::CellRef;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::cell::Cell;
using cellwright_model::cell::Formula;
using cellwright_model::workbook::Workbook;

Cell formula(const std::string& text) { return Cell::with_formula(Formula::create(text)); }

Workbook book() {
  cellwright_formula::install_model_syntax();
  return Workbook();
}

TEST(SlotIndex, DenseSparseAndRepeatedCells) {
  std::vector<SheetCell> cells = {
      {0, CellRef(5, 2)},      {0, CellRef(6, 2)},
      {0, CellRef(900000, 2)},  // sparse column: far apart
      {1, CellRef(0, 0)},      {1, CellRef(3, 0)},
      {1, CellRef(3, 0)},  // a repeat keeps its first id
      {0, CellRef(7, 16383)},  {2, CellRef(10, 1)},
  };
  for (int i = 0; i < 50; ++i) cells.push_back({2, CellRef(20 + static_cast<std::uint32_t>(i), 1)});
  SlotIndex index;
  index.build(cells);
  EXPECT_EQ(index.find(0, 5, 2), 0u);
  EXPECT_EQ(index.find(0, 6, 2), 1u);
  EXPECT_EQ(index.find(0, 900000, 2), 2u);
  EXPECT_EQ(index.find(1, 0, 0), 3u);
  EXPECT_EQ(index.find(1, 3, 0), 4u);
  EXPECT_EQ(index.find(0, 7, 16383), 6u);
  EXPECT_EQ(index.find(2, 10, 1), 7u);
  EXPECT_EQ(index.find(2, 69, 1), 57u);
  const SheetCell absent[] = {
      {0, CellRef(4, 2)}, {0, CellRef(7, 2)},  {0, CellRef(899999, 2)}, {0, CellRef(5, 3)},
      {1, CellRef(1, 0)}, {2, CellRef(70, 1)}, {3, CellRef(0, 0)},      {0, CellRef(7, 16382)},
  };
  for (const auto& c : absent)
    EXPECT_EQ(index.find(c), SlotIndex::kNone) << c.sheet << " " << c.cell.a1();
  // Whether a range may hold a numbered cell: never false where one lies,
  // false where a column holds none near it.
  using cellwright_core::addr::RangeRef;
  const struct {
    std::uint64_t sheet;
    const char* range;
    bool may;
  } areas[] = {
      {0, "C6:D6", true},
      {0, "A1:B100", false},
      {0, "C8:C900000", false},
      {0, "C900002:C900009", false},
      {0, "B900001:D900001", true},
      {2, "B71:B100", false},
      {2, "B1:B10", false},
      {2, "B1:B11", true},
      {3, "A1:Z100", false},
      // Between two cells of a dense column: it may, though none is there.
      {1, "A2:A3", true},
      {0, "XFC8:XFD8", true},
      {1, "B1:XFD1048576", false},
  };
  for (const auto& a : areas) {
    EXPECT_EQ(index.may_hold(a.sheet, *RangeRef::parse(a.range)), a.may)
        << a.sheet << "!" << a.range;
  }
  for (std::uint32_t r0 = 0; r0 < 80; r0 += 3) {
    for (std::uint32_t c0 = 0; c0 < 3; ++c0) {
      const RangeRef area(CellRef(r0, c0), CellRef(r0 + r0 % 7, c0 + r0 % 2));
      for (std::uint64_t sheet = 0; sheet < 3; ++sheet) {
        const bool holds = std::any_of(cells.begin(), cells.end(), [&](const SheetCell& c) {
          return c.sheet == sheet && area.contains(c.cell);
        });
        if (holds) {
          EXPECT_TRUE(index.may_hold(sheet, area)) << sheet << "!" << area.a1();
        }
      }
    }
  }
  SlotIndex empty;
  empty.build({});
  EXPECT_TRUE(empty.empty());
  EXPECT_FALSE(empty.may_hold(0, RangeRef(CellRef(0, 0), CellRef(5, 5))));
  EXPECT_EQ(empty.find(0, 0, 0), SlotIndex::kNone);
}

// The numbering made in stretches on several threads from a list in
// ascending order answers every question as the one sweep's does, across
// the stretches' edges: dense and sparse columns that run through many
// stretches, a sheet that starts inside one, a column met first late. A
// list out of order or with a repeat numbers nothing.
TEST(SlotIndex, AscendingBuildOnThreadsNumbersAsTheSweep) {
  std::vector<SheetCell> cells;
  for (std::uint32_t r = 0; r < 30000; ++r) {
    cells.push_back({0, CellRef(r, 1)});
    if (r % 3 == 0) cells.push_back({0, CellRef(r, 4)});
    // Far apart: a sparse column whose rows every stretch adds to.
    if (r % 1000 == 7) cells.push_back({0, CellRef(r * 30, 9)});
  }
  // The sparse column's rows must ascend in the list too.
  std::sort(cells.begin(), cells.end());
  for (std::uint32_t r = 0; r < 20000; ++r) cells.push_back({1, CellRef(r, r % 5 == 0 ? 0 : 2)});
  cells.push_back({1, CellRef(20000, 700)});  // a column met first in the last stretch
  cells.push_back({3, CellRef(5, 5)});
  ASSERT_TRUE(std::is_sorted(cells.begin(), cells.end()));
  // Hands each(i) out to four threads at once.
  const SlotIndex::Share threads = [](std::size_t count,
                                      const std::function<void(std::size_t)>& each) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> crew;
    for (int t = 0; t < 4; ++t)
      crew.emplace_back([&] {
        for (std::size_t i = next++; i < count; i = next++) each(i);
      });
    for (auto& t : crew) t.join();
  };
  SlotIndex sweep, shared;
  sweep.build(cells);
  ASSERT_TRUE(shared.build_ascending(cells.data(), cells.size(), sizeof(SheetCell), threads));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    ASSERT_EQ(shared.find(cells[i]), i) << cells[i].sheet << "!" << cells[i].cell.a1();
    for (const SheetCell near :
         {SheetCell{cells[i].sheet, CellRef(cells[i].cell.row + 1, cells[i].cell.col)},
          SheetCell{cells[i].sheet, CellRef(cells[i].cell.row, cells[i].cell.col + 1)},
          SheetCell{cells[i].sheet + 1, cells[i].cell}}) {
      ASSERT_EQ(shared.find(near), sweep.find(near)) << near.sheet << "!" << near.cell.a1();
    }
  }
  using cellwright_core::addr::RangeRef;
  for (std::uint64_t sheet = 0; sheet < 4; ++sheet) {
    for (std::uint32_t r = 0; r < 900000; r += 4099) {
      for (std::uint32_t c = 0; c < 12; c += 2) {
        const RangeRef area(CellRef(r, c), CellRef(r + r % 3000, c + 1));
        ASSERT_EQ(shared.may_hold(sheet, area), sweep.may_hold(sheet, area))
            << sheet << "!" << area.a1();
      }
    }
  }
  // One thread gives the same.
  SlotIndex alone;
  ASSERT_TRUE(alone.build_ascending(cells.data(), cells.size(), sizeof(SheetCell), {}));
  for (std::size_t i = 0; i < cells.size(); i += 7) EXPECT_EQ(alone.find(cells[i]), i);
  // Out of order at a place far into the list, and a repeat.
  for (const std::size_t at : {std::size_t{1}, cells.size() / 2, cells.size() - 1}) {
    auto swapped = cells;
    std::swap(swapped[at - 1], swapped[at]);
    SlotIndex index;
    EXPECT_FALSE(index.build_ascending(swapped.data(), swapped.size(), sizeof(SheetCell), threads))
        << at;
    EXPECT_EQ(index.find(cells[0]), SlotIndex::kNone) << at;
    auto repeated = cells;
    repeated[at] = repeated[at - 1];
    EXPECT_FALSE(
        index.build_ascending(repeated.data(), repeated.size(), sizeof(SheetCell), threads))
        << at;
  }
}

// Many readers of one range, with formulas inside the range that the same
// pass computes, and errors and text among its values.
TEST(RecalcDense, SharedTotalsMatchEachReadersOwnWalk) {
  auto wb = book();
  auto* s = wb.sheet_mut(0);
  double want = 0;
  for (int i = 0; i < 200; ++i) {
    if (i % 10 == 3) {
      s->set_cell(i, 1, formula("=A" + std::to_string(i + 1) + "*0.1"));
    } else if (i == 150) {
      s->set_cell(i, 1, Cell(Value::text("7")));  // text in a reference is passed over
    } else {
      s->set_cell(i, 1, Cell(Value::number(i * 0.1)));
    }
    s->set_cell(i, 0, Cell(Value::number(i)));
  }
  // The sum in row order, as one reader walking the range adds it.
  for (int i = 0; i < 200; ++i) {
    if (i != 150) want += i * 0.1;
  }
  for (int i = 0; i < 5; ++i) {
    s->set_cell(i, 3, formula("=SUM($B$1:$B$200)"));
    s->set_cell(i, 4, formula("=COUNT($B$1:$B$200)"));
    s->set_cell(i, 5, formula("=AVERAGE($B$1:$B$200)"));
  }
  // A second area is added to a running sum and must not take the totals.
  s->set_cell(5, 3, formula("=SUM(1,$B$1:$B$200)"));
  Calc calc;
  calc.recalc_all(wb);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s->value(i, 3), Value::number(want)) << i;
    EXPECT_EQ(s->value(i, 4), Value::number(199)) << i;
    EXPECT_EQ(s->value(i, 5), Value::number(want / 199)) << i;
  }
  double with_one = 1;
  for (int i = 0; i < 200; ++i) {
    if (i != 150) with_one += i * 0.1;
  }
  EXPECT_EQ(s->value(5, 3), Value::number(with_one));

  // An edit reaches the readers through a formula inside the range.
  s->set_cell(3, 0, Cell(Value::number(1000)));
  calc.cells_changed(wb, {SheetCell{0, CellRef(3, 0)}});
  double edited = 0;
  for (int i = 0; i < 200; ++i) {
    if (i != 150) edited += i == 3 ? 1000 * 0.1 : i * 0.1;
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s->value(i, 3), Value::number(edited)) << i;

  // An error inside the range: SUM and AVERAGE give it, COUNT passes it over.
  s->set_cell(3, 0, Cell(Value::text("x")));
  calc.cells_changed(wb, {SheetCell{0, CellRef(3, 0)}});
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(s->value(i, 3), Value(CellError::Value)) << i;
    EXPECT_EQ(s->value(i, 4), Value::number(198)) << i;
    EXPECT_EQ(s->value(i, 5), Value(CellError::Value)) << i;
  }
}

// A1 and B1 total H2:H200 before H1, later in the same pass, spills into it.
TEST(RecalcDense, SpillIntoASharedRangeReachesEveryReader) {
  auto wb = book();
  auto* s = wb.sheet_mut(0);
  s->set_cell(0, 0, formula("=SUM(H2:H200)"));
  s->set_cell(0, 1, formula("=SUM(H2:H200)"));
  s->set_cell(0, 2, formula("=COUNT(H2:H200)"));
  s->set_cell(0, 7, formula("=SEQUENCE(100)"));
  Calc calc;
  calc.recalc_all(wb);
  const double want = 100.0 * 101 / 2 - 1;  // 2 + 3 + ... + 100
  EXPECT_EQ(s->value(0, 0), Value::number(want));
  EXPECT_EQ(s->value(0, 1), Value::number(want));
  EXPECT_EQ(s->value(0, 2), Value::number(99));
  // The spill shrinks: the totals follow.
  s->set_cell(0, 7, formula("=SEQUENCE(3)"));
  calc.cells_changed(wb, {SheetCell{0, CellRef(0, 7)}});
  EXPECT_EQ(s->value(0, 0), Value::number(5));
  EXPECT_EQ(s->value(0, 1), Value::number(5));
  EXPECT_EQ(s->value(0, 2), Value::number(2));
}

// A column of formulas of one shape, cut by an edit in its middle.
TEST(RecalcDense, EditInsideAColumnOfLikeFormulas) {
  auto wb = book();
  auto* s = wb.sheet_mut(0);
  s->set_cell(0, 0, Cell(Value::number(1)));
  for (int i = 1; i < 1000; ++i) s->set_cell(i, 0, formula("=A" + std::to_string(i) + "+1"));
  Calc calc;
  calc.recalc_all(wb);
  EXPECT_EQ(s->value(999, 0), Value::number(1000));
  s->set_cell(499, 0, Cell(Value::number(-5)));
  calc.cells_changed(wb, {SheetCell{0, CellRef(499, 0)}});
  EXPECT_EQ(s->value(498, 0), Value::number(499));
  EXPECT_EQ(s->value(499, 0), Value::number(-5));
  EXPECT_EQ(s->value(500, 0), Value::number(-4));
  EXPECT_EQ(s->value(999, 0), Value::number(495));
  EXPECT_EQ(calc.formula_count, 500u);  // only the cells below the edit
  // The cell becomes a formula again, of another shape.
  s->set_cell(499, 0, formula("=A499*2"));
  calc.cells_changed(wb, {SheetCell{0, CellRef(499, 0)}});
  EXPECT_EQ(s->value(499, 0), Value::number(998));
  EXPECT_EQ(s->value(999, 0), Value::number(1498));
}

// A cycle closed by the last of a column of like formulas: every cell of it
// is circular, whichever order the pass computes them in; a formula outside
// it reads its cells as the 0 Excel leaves there.
TEST(RecalcDense, CycleThroughAColumnOfLikeFormulas) {
  auto wb = book();
  auto* s = wb.sheet_mut(0);
  for (int i = 0; i < 99; ++i) s->set_cell(i, 0, formula("=A" + std::to_string(i + 2) + "+1"));
  s->set_cell(99, 0, formula("=A1+1"));
  s->set_cell(0, 1, formula("=A50*2"));
  Calc calc;
  calc.recalc_all(wb);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(s->value(i, 0), Value(CellError::Circ)) << i;
  EXPECT_EQ(s->value(0, 1), Value::number(0));
  EXPECT_FALSE(calc.circular.empty());
  // Breaking the cycle in its middle gives numbers again.
  s->set_cell(49, 0, Cell(Value::number(0)));
  calc.cells_changed(wb, {SheetCell{0, CellRef(49, 0)}});
  EXPECT_EQ(s->value(48, 0), Value::number(1));
  EXPECT_EQ(s->value(0, 0), Value::number(49));
  EXPECT_EQ(s->value(99, 0), Value::number(50));
  EXPECT_EQ(s->value(50, 0), Value::number(99));
  EXPECT_EQ(s->value(0, 1), Value::number(0));
}

// A full recalculation keeps the graph only while the formulas and sheet
// names it was built from are still there.
TEST(RecalcDense, FullRecalculationNoticesChangedFormulasAndSheets) {
  auto wb = book();
  wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Other"));
  auto* s = wb.sheet_mut(0);
  s->set_cell(0, 0, Cell(Value::number(2)));
  s->set_cell(1, 0, formula("=A1*10"));
  s->set_cell(2, 0, formula("=Other!A1+1"));
  wb.sheet_mut(1)->set_cell(0, 0, Cell(Value::number(5)));
  Calc calc;
  calc.recalc_all(wb);
  EXPECT_EQ(s->value(1, 0), Value::number(20));
  EXPECT_EQ(s->value(2, 0), Value::number(6));

  // Changed behind the engine's back: a new formula and an added one. The
  // edits after each full recalculation find their dependents in its graph.
  s->set_cell(1, 0, formula("=A1*100"));
  s->set_cell(3, 0, formula("=A2+1"));
  calc.recalc_all(wb);
  EXPECT_EQ(s->value(1, 0), Value::number(200));
  EXPECT_EQ(s->value(3, 0), Value::number(201));
  s->set_cell(0, 0, Cell(Value::number(3)));
  calc.cells_changed(wb, {SheetCell{0, CellRef(0, 0)}});
  EXPECT_EQ(s->value(1, 0), Value::number(300));
  EXPECT_EQ(s->value(3, 0), Value::number(301));

  // Sheets swapped: "Other" is now the first sheet.
  std::swap(wb.sheets[0], wb.sheets[1]);
  calc.recalc_all(wb);
  EXPECT_EQ(wb.sheet(1)->value(2, 0), Value::number(6));
  wb.sheet_mut(0)->set_cell(0, 0, Cell(Value::number(41)));
  calc.cells_changed(wb, {SheetCell{0, CellRef(0, 0)}});
  EXPECT_EQ(wb.sheet(1)->value(2, 0), Value::number(42));
  wb.sheet_mut(0)->name = "Renamed";
  calc.recalc_all(wb);
  EXPECT_EQ(wb.sheet(1)->value(2, 0), Value(CellError::Ref));
}

// Passes reuse one kept thread; what the work throws reaches the caller and
// leaves the thread ready for the next run.
TEST(LargeStackRunner, KeepsOneThreadAndPassesErrorsOn) {
  cellwright_calc::detail::LargeStackRunner runner;
  pthread_t first{}, again{};
  runner.run([&] { first = pthread_self(); });
  EXPECT_FALSE(pthread_equal(first, pthread_self()));
  EXPECT_THROW(runner.run([] { throw std::runtime_error("stop"); }), std::runtime_error);
  runner.run([&] { again = pthread_self(); });
  EXPECT_TRUE(pthread_equal(first, again));
}

// Each run's pieces are taken by whichever threads join it, the caller
// always among them: every piece is done exactly once and before run()
// returns, by a thread of the pool, and what a call throws reaches the
// caller without keeping the pool from the next run.
TEST(WorkerPool, EveryPieceOnceBeforeTheRunReturns) {
  cellwright_calc::detail::WorkerPool pool(4);
  ASSERT_GE(pool.size(), 1u);
  constexpr std::size_t kPieces = 97;
  for (int round = 0; round < 200; ++round) {
    std::vector<std::atomic<int>> done(kPieces);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> bad_thread{false};
    pool.run([&](std::size_t t) {
      if (t >= pool.size()) bad_thread = true;
      for (std::size_t i = next.fetch_add(1); i < kPieces; i = next.fetch_add(1))
        done[i].fetch_add(1);
    });
    // Read right after the return: a piece still being done would show here.
    for (std::size_t i = 0; i < kPieces; ++i)
      ASSERT_EQ(done[i].load(), 1) << "round " << round << " piece " << i;
    EXPECT_FALSE(bad_thread.load());
  }
  std::atomic<std::size_t> next{0};
  EXPECT_THROW(pool.run([&](std::size_t) {
    if (next.fetch_add(1) == 0) throw std::runtime_error("stop");
  }),
               std::runtime_error);
  std::atomic<int> after{0};
  pool.run([&](std::size_t t) {
    if (t == 0) after = 1;
  });
  EXPECT_EQ(after.load(), 1);
}

// Claims hand each piece out once: to threads that each start on a part of
// their own (the same part for the same count, run after run) and take what
// is left of the others' once theirs is done, or to the caller alone when
// the other threads never come; with one part, to threads sharing one run.
TEST(Claims, EveryPieceOnceOwnPartFirstAndTheCallerAloneFinishes) {
  struct Case {
    std::size_t count, threads, chunk;
  };
  for (const Case c : {Case{1000, 8, 16}, Case{7, 8, 1}, Case{0, 4, 3}, Case{97, 3, 1000},
                       Case{100000, 8, 1024}}) {
    SCOPED_TRACE(testing::Message() << c.count << " pieces, " << c.threads << " threads");
    // Side by side, every piece once.
    {
      cellwright_calc::detail::Claims claims(c.count, c.threads, c.chunk);
      std::vector<std::atomic<int>> done(c.count);
      std::vector<std::thread> threads;
      for (std::size_t t = 0; t < c.threads; ++t) {
        threads.emplace_back([&, t] {
          for (auto [i, end] = claims.next(t); i < end; std::tie(i, end) = claims.next(t))
            for (; i < end; ++i) done[i].fetch_add(1);
        });
      }
      for (auto& th : threads) th.join();
      for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(done[i].load(), 1) << "piece " << i;
    }
    // Taking by turns, each thread's first run lies in its own part.
    if (c.count >= c.threads) {
      cellwright_calc::detail::Claims claims(c.count, c.threads, c.chunk);
      for (std::size_t t = 0; t < c.threads; ++t) {
        const std::size_t from = c.count * t / c.threads, to = c.count * (t + 1) / c.threads;
        const auto [i, end] = claims.next(t);
        EXPECT_EQ(i, from) << "thread " << t;
        EXPECT_EQ(end, std::min(to, from + c.chunk)) << "thread " << t;
      }
    }
    // The caller alone, as thread 0 and as the last thread.
    for (const std::size_t caller : {std::size_t{0}, c.threads - 1}) {
      cellwright_calc::detail::Claims claims(c.count, c.threads, c.chunk);
      std::vector<int> done(c.count, 0);
      for (auto [i, end] = claims.next(caller); i < end; std::tie(i, end) = claims.next(caller)) {
        ASSERT_LE(end - i, c.chunk);
        for (; i < end; ++i) ++done[i];
      }
      EXPECT_EQ(std::count(done.begin(), done.end(), 1), static_cast<long>(c.count));
      EXPECT_EQ(claims.next(caller).first, claims.next(caller).second);
    }
  }
  // One part for many threads: a single run all of them take from.
  cellwright_calc::detail::Claims one(5000, 1, 7);
  std::vector<std::atomic<int>> done(5000);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (auto [i, end] = one.next(t); i < end; std::tie(i, end) = one.next(t))
        for (; i < end; ++i) done[i].fetch_add(1);
    });
  }
  for (auto& th : threads) th.join();
  for (std::size_t i = 0; i < done.size(); ++i) ASSERT_EQ(done[i].load(), 1) << "piece " << i;
}

}  // namespace recalc_dense_test
