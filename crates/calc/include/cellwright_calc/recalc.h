// Keeps a workbook's formula values current: full and incremental
// recalculation in passes, iterative calculation, value and spill write-back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cellwright_calc/graph.h"
#include "cellwright_calc/sheet_cell.h"
#include "cellwright_core/value.h"
#include "cellwright_formula/ast.h"
#include "cellwright_model/cell.h"

namespace cellwright_model::workbook {
class Workbook;
}

namespace cellwright_calc::detail {
class LargeStackRunner;
class WorkerPool;
}  // namespace cellwright_calc::detail

namespace cellwright_calc::recalc {

inline constexpr int kMaxPasses = 8;

struct PreparedPass;
struct PassFormula;

// A rectangle of one sheet whose every cell may have changed.
struct SheetBlock {
  std::uint64_t sheet = 0;
  cellwright_core::addr::RangeRef range;
};

class Calc {
 public:
  Calc();

  void recalc_all(cellwright_model::workbook::Workbook& workbook);
  void cells_changed(cellwright_model::workbook::Workbook& workbook,
                     const std::vector<SheetCell>& changes);
  // The notice for large rewritten areas (a sort, removed duplicates): costs the formulas in
  // and around the blocks, not a step per cell of them.
  void blocks_changed(cellwright_model::workbook::Workbook& workbook,
                      const std::vector<SheetBlock>& blocks);
  void rebuild(const cellwright_model::workbook::Workbook& workbook);
  // The notice for a workbook put back whole, values included (an undo or a
  // redo): `before` is the workbook the graph was current for, `after` the
  // one now in place. Nothing is recalculated, since the values came back
  // with the workbook; the graph ends as a rebuild from `after` would leave
  // it, but only the formulas that differ between the two are visited, so
  // an undo of one edit in a large workbook costs that edit, not the whole
  // graph. A changed sheet list rebuilds, since references by sheet name
  // may then point elsewhere.
  void restored(const cellwright_model::workbook::Workbook& before,
                const cellwright_model::workbook::Workbook& after);
  std::vector<SheetCell> dirty_closure(const std::vector<SheetCell>& seeds) const;
  // Runs each(i) for every i below `count` on the threads passes use, the
  // caller's among them (one after another with one thread), for work of an
  // edit that shares out as a pass does: the bands of a filled column.
  // Returns when all have run, rethrowing what one threw.
  void share_out(std::size_t count, const std::function<void(std::size_t)>& each);
  void run(cellwright_model::workbook::Workbook& workbook, std::vector<SheetCell> dirty);

  std::optional<double> fixed_now;
  std::vector<SheetCell> circular;
  Graph graph;
  std::uint64_t random = 0x9E3779B97F4A7C15ULL;
  std::uint64_t formula_count = 0;
  // Threads a pass may use. Results never depend on it: a pass runs on
  // several threads only in steps of formulas that read nothing the same
  // step computes, and a formula whose value could depend on the threads (a
  // random number, a spill, a read of a formula not yet computed) sends the
  // whole pass back to the order of computing. One by default: each thread
  // makes its own shared range reads and indexes, so a pass asking one large
  // range many questions costs more CPU on several threads, and the
  // document's machine is shared with the application it serves; a caller
  // that has cores to spare sets the count.
  std::size_t threads = 1;
  // Passes whose results came from several threads.
  std::uint64_t passes_threaded = 0;

 private:
  // The circular references of a workbook put back whole: the listed ones it still shows and
  // the `candidates` (cells it brought back showing #CIRC!) that lie on a cycle.
  void restored_circular(const cellwright_model::workbook::Workbook& before,
                         const cellwright_model::workbook::Workbook& after,
                         const std::vector<SheetCell>& candidates);
  // share_out with each thread starting on a part of its own, the same part
  // for the same count (see detail::Claims): for the walks of a full
  // recalculation, whose threads then read the rows they read last time.
  void share_out_in_parts(std::size_t count, const std::function<void(std::size_t)>& each);
  // Whether the graph was built from exactly the formulas the workbook holds
  // now, on the same sheet list; then a full recalculation can keep it.
  // Changing `graph` directly calls for rebuild() before the next recalc_all.
  // With `cells`, also the formula cells it walked, in store order. Large workbooks are
  // walked on the pool's threads.
  bool graph_current(const cellwright_model::workbook::Workbook& workbook,
                     std::vector<const cellwright_model::cell::Cell*>* cells = nullptr);
  // recalc_all without its profile line.
  void recalc_all_passes(cellwright_model::workbook::Workbook& workbook);
  // The pool of `threads` threads, made when first needed.
  detail::WorkerPool& pool();
  // Runs passes from `dirty`, or first the ready-made pass over every formula.
  // `stored`, when given, holds the ready-made pass's formula cells as
  // graph_current found them, unchanged since. `known`, when given, holds
  // pass entries of formula cells as they stand now, sorted by cell: the
  // first pass takes those of its cells from there instead of the store (it
  // may take the list itself).
  void run_passes(cellwright_model::workbook::Workbook& workbook, std::vector<SheetCell> dirty,
                  PreparedPass* prepared,
                  const std::vector<const cellwright_model::cell::Cell*>* stored = nullptr,
                  std::vector<PassFormula>* known = nullptr);

  // The formulas the graph was last built from, in cell-store order, with
  // the sheet names of that moment. Emptied by incremental changes.
  struct BuiltFrom {
    bool valid = false;
    std::vector<std::string> sheet_names;
    // Held, so that no other formula can take the address of one of them.
    std::vector<std::pair<SheetCell, cellwright_model::cell::FormulaRef>> formulas;
    // The pass over every formula that parses, with their graph nodes, kept
    // for the next full recalculation.
    std::unique_ptr<PreparedPass> pass;

    BuiltFrom();
    ~BuiltFrom();
    BuiltFrom(BuiltFrom&&) noexcept;
    BuiltFrom& operator=(BuiltFrom&&) noexcept;
    // A copy of the engine has a graph of its own, which the pass's nodes do
    // not point into: it starts from nothing built.
    BuiltFrom(const BuiltFrom&);
    BuiltFrom& operator=(const BuiltFrom&);
  };
  BuiltFrom built_;
  // The thread passes run on, started with the first pass; copies of the
  // engine share it.
  std::shared_ptr<detail::LargeStackRunner> runner_;
  // The threads of parallel passes, made when first needed; copies share them.
  std::shared_ptr<detail::WorkerPool> pool_;
  std::size_t pool_threads_ = 0;  // the count pool_ was made for
  // TEXT results kept from pass to pass (see SharedWork::lend_texts): a
  // store for the passes computed in order and one for each thread of the
  // pool, which starts on the same rows in every pass. A copy of the engine
  // starts with none of its own: a store serves one pass at a time.
  struct KeptTexts;
  struct KeptTextsHolder {
    std::shared_ptr<KeptTexts> texts;
    KeptTextsHolder() = default;
    KeptTextsHolder(const KeptTextsHolder&) {}
    KeptTextsHolder& operator=(const KeptTextsHolder&) {
      texts.reset();
      return *this;
    }
    KeptTextsHolder(KeptTextsHolder&&) noexcept = default;
    KeptTextsHolder& operator=(KeptTextsHolder&&) noexcept = default;
  };
  KeptTextsHolder kept_texts_;
};

// One-off evaluation against the stored values; nothing is written. `now` is the serial that
// NOW and TODAY read (the clock's when absent, as a session with a fixed clock passes it).
cellwright_core::value::Value evaluate(const cellwright_model::workbook::Workbook& workbook,
                                       std::size_t sheet, std::uint32_t row, std::uint32_t col,
                                       std::string_view text,
                                       std::optional<double> now = std::nullopt);
cellwright_core::value::Value evaluate_expr(const cellwright_model::workbook::Workbook& workbook,
                                            std::size_t sheet, std::uint32_t row, std::uint32_t col,
                                            const cellwright_formula::ast::Expr& expr,
                                            std::optional<double> now = std::nullopt);

// Wall clock in milliseconds since 1970 (0 before).
double prof_now();
// The date-time serial of now in the local time zone (a fixed serial when
// the clock reads before 1970).
double now_serial();

}  // namespace cellwright_calc::recalc
