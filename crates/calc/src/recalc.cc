#include "cellwright_calc/recalc.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "cellwright_calc/pass_host.h"
#include "cellwright_calc/precedents.h"
#include "cellwright_core/date.h"
#include "cellwright_formula/model_syntax.h"
#include "cellwright_formula/parser.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/workbook.h"
#include "large_stack.h"
#include "saturate.h"
#include "store_walk.h"

namespace cellwright_calc::recalc {

// Lists of a value a slot of the pass that grow without clearing what they
// get, so that their pages are first touched by the threads that fill them:
// clearing a list of 400,000 slots on one thread cost about a millisecond
// while the others waited. Not file-local, as the prepared pass keeps them.
template <typename T>
struct Uncleared : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Uncleared<U>;
  };
  Uncleared() = default;
  template <typename U>
  Uncleared(const Uncleared<U>&) noexcept {}
  template <typename U>
  void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using SlotList = std::vector<std::uint32_t, Uncleared<std::uint32_t>>;

namespace {

using cellwright_core::addr::CellRef;
using cellwright_core::addr::kMaxCol;
using cellwright_core::addr::kMaxRow;
using cellwright_core::addr::RangeRef;
using cellwright_core::value::Array;
using cellwright_core::value::CellError;
using cellwright_core::value::Value;
using cellwright_model::workbook::Workbook;

using cellwright_formula::shared_tree::Origin;

// The tree a pass evaluates for a formula: its shared tree with the origin,
// else its own tree; null when it does not parse.
std::pair<std::shared_ptr<const cellwright_formula::ast::Expr>, Origin> tree_of(
    const cellwright_model::cell::Formula& f) {
  if (const auto& shared = f.shared_expr()) return {shared, Origin{f.origin_row(), f.origin_col()}};
  return {f.expr_arc(), Origin{}};
}

// Whether `cell` still holds a formula showing #CIRC!, as the cell of a circular reference does
// until a pass computes it again.
bool shows_circular(const Workbook& wb, const SheetCell& cell) {
  const auto* sheet = wb.sheet(cell.sheet);
  const auto* c = sheet != nullptr ? sheet->cells.get(cell.cell.row, cell.cell.col) : nullptr;
  return c != nullptr && c->formula && c->value.is_error() &&
         c->value.as_error() == CellError::Circ;
}

// The pass entry of a formula, whose tree the formula keeps or, parsed
// afresh, `owned` keeps; false when it does not parse.
bool pass_formula(const SheetCell& cell, const cellwright_model::cell::Formula& f, PassFormula& out,
                  std::vector<std::shared_ptr<const cellwright_formula::ast::Expr>>& owned) {
  out.cell = cell;
  out.array = f.array() ? &*f.array() : nullptr;
  if (const auto& shared = f.shared_expr()) {
    out.expr = shared.get();
    out.origin = Origin{f.origin_row(), f.origin_col()};
    return true;
  }
  out.origin = Origin{};
  if (const auto& kept = f.cached_expr()) {
    out.expr = kept.get();
    return true;
  }
  auto parsed = f.expr_arc();
  if (!parsed) return false;
  out.expr = parsed.get();
  owned.push_back(std::move(parsed));
  return true;
}

bool profiling() { return std::getenv("CELLWRIGHT_PROFILE") != nullptr; }

bool converged(const Value& now, const Value& before, double max_change) {
  if (now.is_number() && before.is_number()) {
    double d = now.as_number() - before.as_number();
    return std::fabs(d) < max_change || d == 0;
  }
  if (now.kind() != before.kind()) return false;
  return now.is_empty() || now == before;
}

void remove_spilled(cellwright_model::sheet::Sheet& s, const RangeRef& area) {
  auto it = s.spill_values.lower_bound(area.start);
  while (it != s.spill_values.end() && it->first.row <= area.end.row) {
    if (area.contains(it->first)) {
      it = s.spill_values.erase(it);
    } else {
      ++it;
    }
  }
}

RangeRef bounding(const RangeRef& a, const RangeRef& b) {
  return RangeRef(CellRef(std::min(a.start.row, b.start.row), std::min(a.start.col, b.start.col)),
                  CellRef(std::max(a.end.row, b.end.row), std::max(a.end.col, b.end.col)));
}

// Gives back the room of a list that holds less than four fifths of it.
template <typename T>
void fit(std::vector<T>& v) {
  if (v.capacity() - v.size() > v.size() / 4) v.shrink_to_fit();
}

void sort_unique(std::vector<SheetCell>& v) {
  if (!std::is_sorted(v.begin(), v.end())) std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// An order in which the pass's formulas can be computed without deep
// nesting: precedents that are single cells or small ranges come before the
// formulas that read them. Empty when those edges form a cycle: the pass then
// keeps its sorted order, so where a cycle closes stays as before. Walks
// with an explicit stack over the pass's slots.
// With `levels`, also each slot's step: 0 for a formula that reads no other
// formula of the pass through those edges, else one more than the highest
// step of those it reads.
// With `share`, the formulas that read none of the pass are found on the
// threads first (a filled column over data, which most large workbooks are
// made of): the walk in order then passes over them without asking again.
SlotList dependency_order(const PassHost& host, const Graph& graph,
                          const std::vector<const Node*>* nodes, SlotList* levels = nullptr,
                          const cellwright_model::store::ShareOut& share = {}) {
  constexpr std::uint64_t kSmallRange = 64;
  // Slots a thread asks about at a time when they are found on the threads.
  constexpr std::size_t kAloneChunk = 8192;
  const std::size_t n = host.slot_count();
  const bool shared = share && n >= 2 * kAloneChunk;
  // Shared, the lists are cleared on the threads, stretch by stretch.
  std::vector<std::uint8_t, Uncleared<std::uint8_t>> state(n);
  SlotList order;
  if (levels != nullptr) levels->clear();
  if (shared) {
    if (levels != nullptr) levels->resize(n);
    order.resize(n);
  } else {
    std::fill(state.begin(), state.end(), std::uint8_t{0});
    if (levels != nullptr) levels->assign(n, 0);
    order.reserve(n);
  }
  // The children of every frame on the stack sit in one shared list.
  std::vector<std::uint32_t> children;
  struct Frame {
    std::uint32_t slot;
    std::size_t first, next, end;
  };
  std::vector<Frame> stack;
  // Whether each group's members may read a formula of the pass (-1: not
  // asked yet): members of a group that reads none (a filled column over
  // data) have no children, found once for the group. The sweep below asks
  // from several threads: two that find one group's answer at once store the
  // same answer.
  const std::size_t groups = graph.group_count();
  const auto group_reads = std::make_unique<std::atomic<std::int8_t>[]>(groups);
  for (std::size_t g = 0; g < groups; ++g) group_reads[g].store(-1, std::memory_order_relaxed);
  const auto may_read_pass = [&](const Node& node) {
    if (node.group == kNoGroup || node.group >= groups) return true;
    std::atomic<std::int8_t>& known = group_reads[node.group];
    std::int8_t answer = known.load(std::memory_order_relaxed);
    if (answer < 0) {
      bool any = false;
      const bool grouped =
          graph.for_each_group_area(node, [&](std::uint64_t sheet, const RangeRef& area) {
            any = any || host.slots().may_hold(sheet, area);
          });
      answer = !grouped || any ? 1 : 0;
      known.store(answer, std::memory_order_relaxed);
    }
    return answer != 0;
  };
  // Calls f(d) for the slot of every small precedent of `slot` that is one.
  auto for_each_child = [&](std::uint32_t slot, auto&& f) {
    const Node* node = nodes != nullptr && slot < nodes->size() ? (*nodes)[slot]
                                                                : graph.node(host.slot_cell(slot));
    if (node == nullptr || !may_read_pass(*node)) return;
    graph.for_each_precedent(host.slot_cell(slot), *node, [&](const Precedent& p) {
      std::uint64_t rows = std::uint64_t{p.range.end.row} - p.range.start.row + 1;
      std::uint64_t cols = std::uint64_t{p.range.end.col} - p.range.start.col + 1;
      if (rows * cols > kSmallRange) return;
      for (std::uint32_t r = p.range.start.row; r <= p.range.end.row; ++r) {
        for (std::uint32_t c = p.range.start.col; c <= p.range.end.col; ++c) {
          const std::uint32_t d = host.slot_of(p.sheet, r, c);
          if (d != SlotIndex::kNone) f(d);
        }
      }
    });
  };
  auto push = [&](std::uint32_t slot) {
    state[slot] = 1;
    const std::size_t first = children.size();
    for_each_child(slot, [&](std::uint32_t d) { children.push_back(d); });
    stack.push_back({slot, first, first, children.size()});
  };
  // While every slot reads only slots before it (a filled column, formulas
  // reading data), the walk would take them one by one in order, each a
  // step above the highest it reads: that is done here without the walk's
  // stack. The walk goes on from the first slot that reads one not before it.
  // When the threads share the asking, each slot is asked once, on them:
  // kind[k] is kAlone when slot k reads no slot of the pass, kBefore when it
  // reads only slots before it, kAfter when it reads one not before it. The
  // slots up to the first kAfter are then taken in order, the steps of
  // those kBefore worked out in order (an alone one's is 0, as the levels
  // were made), without a sweep on this thread over every slot.
  constexpr std::uint8_t kAfter = 0, kAlone = 1, kBefore = 2;
  std::uint32_t swept = 0;
  if (shared) {
    std::vector<std::uint8_t, Uncleared<std::uint8_t>> kind(n);
    share((n + kAloneChunk - 1) / kAloneChunk, [&](std::size_t j) {
      const std::size_t end = std::min(n, (j + 1) * kAloneChunk);
      for (std::size_t k = j * kAloneChunk; k < end; ++k) {
        state[k] = 0;
        if (levels != nullptr) (*levels)[k] = 0;
        // What the slots up to the first kAfter are taken as, in order.
        order[k] = static_cast<std::uint32_t>(k);
        bool none = true, after = false;
        for_each_child(static_cast<std::uint32_t>(k), [&](std::uint32_t d) {
          none = false;
          after = after || d >= k;
        });
        kind[k] = none ? kAlone : after ? kAfter : kBefore;
      }
    });
    swept = static_cast<std::uint32_t>(std::find(kind.begin(), kind.end(), kAfter) - kind.begin());
    for (std::uint32_t k = 0; levels != nullptr && k < swept; ++k) {
      if (kind[k] != kBefore) continue;
      std::uint32_t level = 0;
      for_each_child(k, [&](std::uint32_t d) { level = std::max(level, (*levels)[d] + 1); });
      (*levels)[k] = level;
    }
    std::fill(state.begin(), state.begin() + swept, std::uint8_t{2});
    // The walk appends the rest.
    order.resize(swept);
  } else {
    for (; swept < n; ++swept) {
      bool before = true;
      std::uint32_t level = 0;
      for_each_child(swept, [&](std::uint32_t d) {
        if (d >= swept) {
          before = false;
        } else if (levels != nullptr) {
          level = std::max(level, (*levels)[d] + 1);
        }
      });
      if (!before) break;
      state[swept] = 2;
      if (levels != nullptr) (*levels)[swept] = level;
      order.push_back(swept);
    }
  }
  for (std::uint32_t root = swept; root < n; ++root) {
    if (state[root] != 0) continue;
    push(root);
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.next < top.end) {
        const std::uint32_t c = children[top.next++];
        if (state[c] == 1) return {};
        if (state[c] == 0) push(c);
        continue;
      }
      state[top.slot] = 2;
      if (levels != nullptr) {
        std::uint32_t level = 0;
        for (std::size_t i = top.first; i < top.end; ++i)
          level = std::max(level, (*levels)[children[i]] + 1);
        (*levels)[top.slot] = level;
      }
      order.push_back(top.slot);
      children.resize(top.first);
      stack.pop_back();
    }
  }
  return order;
}

// Steps with fewer formulas than this are computed on the calling thread.
constexpr std::size_t kMinParallelStep = 256;
// Slots a thread takes at a time from a step: runs of neighbouring cells,
// so that each thread walks rows of its own (a thread taking every eighth
// short run read the sheet's rows across the others' and spent a third more
// on the same formulas), and short enough that a wide step still comes out
// even across the threads.
constexpr std::size_t kMinParallelChunk = 64;
constexpr std::size_t kMaxParallelChunk = 1024;
// Passes with fewer formulas than this are computed in order.
constexpr std::size_t kMinParallelPass = 4096;

}  // namespace

// How a pass can run on several threads: its formulas by step, each step
// after every step it reads from. Empty when the pass is better computed on
// one thread (too few formulas in steps wide enough to share out). Not
// file-local: the prepared pass, which the header declares, keeps one.
// Its two lists of a slot each are made without being cleared, so that
// their pages are first touched by the threads that fill them: clearing
// 400,000 slots of each took 2 ms on one thread while the others waited.
struct ParallelPlan {
  std::size_t size = 0;                       // the slots of the pass; 0 when empty
  std::unique_ptr<std::uint32_t[]> position;  // each slot's place in the order of computing
  std::unique_ptr<std::uint32_t[]> slots;     // by step, each step in the order of computing
  std::vector<std::size_t> step_start;        // where each step starts in `slots`, and the end
  bool empty() const { return size == 0; }
};

namespace {

// With `share`, the plan's sweeps over the pass run in stretches on the
// threads: each stretch counts its steps, and places its slots from where
// the stretches before it end in each step, which keeps every step in the
// order of computing.
ParallelPlan parallel_plan(const SlotList& order, const SlotList& levels,
                           const cellwright_model::store::ShareOut& share = {}) {
  ParallelPlan plan;
  if (order.size() < kMinParallelPass || levels.size() != order.size()) return plan;
  const std::size_t n = order.size();
  // Slots a stretch sweeps at the least; counting the steps of many
  // stretches costs a list of counts each.
  constexpr std::size_t kPlanStretch = 32768;
  constexpr std::size_t kMaxStretchSteps = 4096;
  std::size_t stretches = share ? std::clamp<std::size_t>(n / kPlanStretch, 1, 32) : 1;
  const auto from = [&](std::size_t j) { return n * j / stretches; };
  const auto run = [&](const std::function<void(std::size_t)>& each) {
    if (stretches > 1) {
      share(stretches, each);
    } else {
      each(0);
    }
  };
  std::vector<std::uint32_t> highest(stretches, 0);
  run([&](std::size_t j) {
    std::uint32_t h = 0;
    for (std::size_t i = from(j); i < from(j + 1); ++i) h = std::max(h, levels[i]);
    highest[j] = h;
  });
  // At most n / kMinParallelStep steps are wide; every other step holds a
  // formula at least, so a pass of more steps than that plus n / 2 (a
  // chain) cannot have half its formulas in wide steps.
  const std::size_t steps = std::size_t{*std::max_element(highest.begin(), highest.end())} + 1;
  if (steps > n / kMinParallelStep + n / 2) return plan;
  // Many steps: one list of counts, on this thread.
  if (steps > kMaxStretchSteps) stretches = 1;
  // count[j][l]: the slots of step l in stretch j of the order.
  std::vector<std::vector<std::size_t>> count(stretches, std::vector<std::size_t>(steps, 0));
  run([&](std::size_t j) {
    auto& c = count[j];
    for (std::size_t i = from(j); i < from(j + 1); ++i) ++c[levels[order[i]]];
  });
  std::vector<std::size_t> total(steps, 0);
  for (const auto& c : count) {
    for (std::size_t l = 0; l < steps; ++l) total[l] += c[l];
  }
  std::size_t wide = 0;
  for (std::size_t c : total) {
    if (c >= kMinParallelStep) wide += c;
  }
  if (wide * 2 < n) return plan;
  plan.step_start.resize(steps + 1, 0);
  for (std::size_t l = 0; l < steps; ++l) plan.step_start[l + 1] = plan.step_start[l] + total[l];
  // Each stretch's first place in each step, turned from its counts.
  for (std::size_t l = 0; l < steps; ++l) {
    std::size_t at = plan.step_start[l];
    for (auto& c : count) at += std::exchange(c[l], at);
  }
  plan.size = n;
  plan.position.reset(new std::uint32_t[n]);
  plan.slots.reset(new std::uint32_t[n]);
  // Each stretch writes the positions of its own slots and its own places
  // of each step: no place is written twice.
  run([&](std::size_t j) {
    auto& next = count[j];
    for (std::size_t i = from(j); i < from(j + 1); ++i) {
      const std::uint32_t k = order[i];
      plan.position[k] = static_cast<std::uint32_t>(i);
      plan.slots[next[levels[k]]++] = k;
    }
  });
  return plan;
}

using KeptTextsList = std::vector<std::unique_ptr<cellwright_functions::SharedWork::Texts>>;

// TEXT results a store keeps from one pass to the next: a pass that formats
// more numbers than this keeps none of them, so that the store holds little
// between recalculations.
constexpr std::size_t kKeptTexts = 16384;

void trim_kept(cellwright_functions::SharedWork::Texts& texts) {
  if (texts.size() > kKeptTexts) texts.clear();
}

// Computes the pass step by step on the pool's threads. Every slot then
// reads exactly what computing the slots one after another in the order
// reads, so the results are the same. False as soon as a slot is tainted:
// the results are forgotten and the caller computes the pass in order.
bool run_parallel(PassHost& host, const ParallelPlan& plan, detail::WorkerPool& pool,
                  KeptTextsList& texts) {
  // The helpers share their large range reads and indexes: every thread
  // of the pass asks the same ranges the same questions.
  const auto share = make_apart_share();
  std::vector<std::unique_ptr<PassHost>> helpers;
  while (texts.size() < pool.size())
    texts.push_back(std::make_unique<cellwright_functions::SharedWork::Texts>());
  for (std::size_t t = 0; t < pool.size(); ++t) {
    helpers.push_back(std::make_unique<PassHost>(host, plan.position.get(), share));
    helpers.back()->lend_texts(texts[t].get());
  }
  std::atomic<bool> failed{false};
  // Each thread's slots put off while another made a read they ask for,
  // each list on lines of its own: the threads push to them side by side.
  struct alignas(64) PutOffList {
    std::vector<std::uint32_t> slots;
  };
  std::vector<PutOffList> put_off(pool.size());
  for (std::size_t l = 0; l + 1 < plan.step_start.size() && !failed; ++l) {
    const std::uint32_t* first = plan.slots.get() + plan.step_start[l];
    const std::size_t n = plan.step_start[l + 1] - plan.step_start[l];
    const auto compute = [&](PassHost& helper, std::uint32_t k) {
      auto v = helper.compute_apart(k);
      if (v) {
        host.stage(k, std::move(*v));
        return true;
      }
      if (!helper.put_off()) failed.store(true, std::memory_order_relaxed);
      return false;
    };
    auto work = [&](std::size_t thread, std::size_t from, std::size_t to) {
      PassHost& helper = *helpers[thread];
      for (std::size_t i = from; i < to; ++i) {
        if (compute(helper, first[i])) continue;
        if (!helper.put_off()) return false;
        put_off[thread].slots.push_back(first[i]);
      }
      return true;
    };
    if (n < kMinParallelStep || pool.size() < 2) {
      work(0, 0, n);
    } else {
      detail::Claims claims(
          n, pool.size(), std::clamp(n / (pool.size() * 16), kMinParallelChunk, kMaxParallelChunk));
      pool.run([&](std::size_t thread) {
        PassHost& helper = *helpers[thread];
        helper.allow_put_off(true);
        while (!failed.load(std::memory_order_relaxed)) {
          const auto [from, to] = claims.next(thread);
          if (from == to || !work(thread, from, to)) break;
        }
        // What was put off is computed now, waiting for reads still being made.
        helper.allow_put_off(false);
        for (std::uint32_t k : put_off[thread].slots) {
          if (failed.load(std::memory_order_relaxed) || !compute(helper, k)) break;
        }
        put_off[thread].slots.clear();
      });
    }
    if (!failed) host.finish_staged(first, n);
  }
  // Each helper is let go by the thread that worked with it, all at once: what a helper keeps
  // (its range reads, the answers and texts it found) took tens of milliseconds to free on the
  // calling thread alone, while the others waited.
  if (pool.size() > 1 && helpers.size() == pool.size()) {
    pool.run([&](std::size_t thread) {
      helpers[thread].reset();
      trim_kept(*texts[thread]);
    });
  }
  // And the helpers of threads that did not come, by the caller.
  helpers.clear();
  for (auto& t : texts) trim_kept(*t);
  if (!failed) return true;
  host.clear_results();
  return false;
}

}  // namespace

double prof_now() {
  auto ms =
      std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return ms < 0 ? 0 : ms;
}

double now_serial() {
  auto ms = cellwright_core::date::unix_now_ms();
  if (!ms) return 46302.5;
  // Serials are local wall-clock time: a UTC serial puts NOW and TODAY a day
  // off near midnight for everyone east or west of Greenwich.
  std::time_t t = static_cast<std::time_t>(std::floor(*ms / 1000.0));
  std::tm local{};
  long offset = 0;
  if (localtime_r(&t, &local) != nullptr) offset = local.tm_gmtoff;
  return *ms / 86400000.0 + 25569.0 + static_cast<double>(offset) / 86400.0;
}

// The first pass of a full recalculation over a graph built from the
// workbook as it stands: every formula that parses, in store order (the
// pass's sorted order), with its graph node, the pass's slot index and the
// order of computing, found once.
struct PreparedPass {
  std::vector<PassFormula> formulas;
  std::vector<const Node*> nodes;
  std::vector<std::shared_ptr<const cellwright_formula::ast::Expr>> owned;
  SlotIndex index;
  bool ordered = false;
  SlotList order;
  // Each formula's place in the list the graph was built from.
  std::vector<std::uint32_t> built_index;
  SlotList levels;
  bool planned = false;
  ParallelPlan plan;
};

Calc::BuiltFrom::BuiltFrom() = default;
Calc::BuiltFrom::~BuiltFrom() = default;
Calc::BuiltFrom::BuiltFrom(BuiltFrom&&) noexcept = default;
Calc::BuiltFrom& Calc::BuiltFrom::operator=(BuiltFrom&&) noexcept = default;
Calc::BuiltFrom::BuiltFrom(const BuiltFrom&) {}
Calc::BuiltFrom& Calc::BuiltFrom::operator=(const BuiltFrom& o) {
  if (this != &o) *this = BuiltFrom();
  return *this;
}

struct Calc::KeptTexts {
  cellwright_functions::SharedWork::Texts serial;
  KeptTextsList threads;
};

Calc::Calc() { cellwright_formula::install_model_syntax(); }

namespace {

// Workbooks with fewer stored cells than this build their graph on one
// thread: starting the others would cost more than it saves.
constexpr std::size_t kMinParallelBuild = 16384;
// The fewest stored cells a thread takes into a part of the graph at a time.
constexpr std::size_t kMinBuildPiece = 4096;

// What a rebuild makes of a run of stored formulas, in store order.
struct BuildLists {
  std::vector<std::pair<SheetCell, cellwright_model::cell::FormulaRef>> formulas;
  // Every formula that parses, with its place in `formulas` and its node.
  std::vector<PassFormula> pass;
  std::vector<std::uint32_t> built_index;
  std::vector<const Node*> nodes;
  std::vector<std::shared_ptr<const cellwright_formula::ast::Expr>> owned;

  // Room for `cells` formulas, made once: growing the lists cell by cell
  // copied them over and over. The pages a sheet of constants leaves unused
  // are never touched.
  void reserve(std::size_t cells) {
    formulas.reserve(cells);
    pass.reserve(cells);
    built_index.reserve(cells);
    nodes.reserve(cells);
  }
};

// Where a rebuild's formulas go: appended to lists of their own.
struct AppendTo {
  BuildLists& out;
  std::uint32_t formula(const SheetCell& at, const cellwright_model::cell::FormulaRef& f) {
    out.formulas.emplace_back(at, f);
    return static_cast<std::uint32_t>(out.formulas.size() - 1);
  }
  void parsed(const PassFormula& f, std::uint32_t built, const Node* node) {
    out.pass.push_back(f);
    out.built_index.push_back(built);
    out.nodes.push_back(node);
  }
};

// Or written in place in lists made for them, from the given places on.
struct WriteInto {
  BuildLists& out;
  std::size_t next_formula, next_parsed;
  std::uint32_t formula(const SheetCell& at, const cellwright_model::cell::FormulaRef& f) {
    out.formulas[next_formula] = {at, f};
    return static_cast<std::uint32_t>(next_formula++);
  }
  void parsed(const PassFormula& f, std::uint32_t built, const Node* node) {
    out.pass[next_parsed] = f;
    out.built_index[next_parsed] = built;
    out.nodes[next_parsed++] = node;
  }
};

// Takes the formulas of rows first..last of one sheet into `graph` and
// `sink`; trees parsed afresh go to `owned`.
template <typename Sink>
void build_rows(const Workbook& wb, std::size_t s, std::uint32_t first, std::uint32_t last,
                Graph& graph, eval::PrecedentCache& shared_reads, Sink& sink,
                std::vector<std::shared_ptr<const cellwright_formula::ast::Expr>>& owned) {
  for_each_stored_row<WalkBands::kMayHoldFormulas>(
      wb.sheet(s)->cells, first, last, [&](const cellwright_model::store::Row& row) {
        for (std::uint32_t i = 0; i < row.size(); ++i) {
          const auto& cell = row.cell_at(i);
          if (!cell.formula) continue;
          const SheetCell at{s, CellRef(row.row(), row.col_at(i))};
          const std::uint32_t built = sink.formula(at, cell.formula);
          PassFormula f;
          if (!pass_formula(at, *cell.formula, f, owned)) continue;
          const bool shared = cell.formula->shared_expr() != nullptr;
          // Formulas of one shared tree may keep one set of edges.
          if (const auto* plan = shared ? shared_reads.plan(wb, s, *f.expr) : nullptr) {
            sink.parsed(f, built, graph.add(at, *plan, f.origin, f.expr));
            continue;
          }
          auto [prec, vol] = shared ? shared_reads.precedents(wb, s, *f.expr, f.origin)
                                    : eval::precedents(wb, s, *f.expr, f.origin);
          sink.parsed(f, built,
                      graph.add(at, Node{std::move(prec), vol}, shared ? f.expr : nullptr));
        }
        return true;
      });
}

// A span of one sheet's rows that one thread takes into a part of the
// graph. Spans are made of whole bands of the cell store, whose rows are a
// multiple of the graph's bands: no two parts hold cells of one graph band,
// so joining them moves bands instead of cells.
struct BuildPiece {
  std::size_t sheet = 0;
  std::uint32_t first = 0, last = 0;
  std::size_t cells = 0;
  std::size_t formulas = 0;  // stored formulas, parsing or not
  std::size_t parsed = 0;    // those that parse
  bool placed = false;       // its lists are in the joined ones
  Graph graph;
  BuildLists lists;
};

// The stored cells a build of the graph looks at: those of the bands that
// may hold a formula.
std::size_t cells_to_search(const cellwright_model::store::CellStore& store) {
  std::size_t n = 0;
  for (const auto& [key, band] : store.bands()) {
    if (!band->formula_free()) n += band->cell_count();
  }
  return n;
}

// Cuts the workbook's stored cells that a build looks at into spans of
// about `target` cells.
std::vector<BuildPiece> build_pieces(const Workbook& wb, std::size_t target) {
  std::vector<BuildPiece> pieces;
  for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
    const auto* sheet = wb.sheet(s);
    if (!sheet || sheet->cells.empty()) continue;
    bool open = false;
    for (const auto& [key, band] : sheet->cells.bands()) {
      if (band->formula_free()) continue;
      if (!open) {
        pieces.emplace_back();
        pieces.back().sheet = s;
        pieces.back().first = key << cellwright_model::store::kBandShift;
        open = true;
      }
      BuildPiece& p = pieces.back();
      p.cells += band->cell_count();
      p.last = ((key + 1) << cellwright_model::store::kBandShift) - 1;
      if (p.cells >= target) open = false;
    }
  }
  return pieces;
}

}  // namespace

void Calc::rebuild(const Workbook& wb) {
  graph.clear();
  built_ = BuiltFrom{};
  auto pass = std::make_unique<PreparedPass>();
  std::size_t cells = 0;
  for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
    const auto* sheet = wb.sheet(s);
    built_.sheet_names.push_back(sheet ? sheet->name : std::string());
    if (sheet) cells += cells_to_search(sheet->cells);
  }
  BuildLists lists;
  if (threads < 2 || cells < kMinParallelBuild) {
    lists.reserve(cells);
    eval::PrecedentCache shared_reads;
    AppendTo sink{lists};
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
      if (wb.sheet(s)) build_rows(wb, s, 0, kMaxRow, graph, shared_reads, sink, lists.owned);
    }
    // Kept until the graph changes: little room to spare.
    fit(lists.formulas);
    fit(lists.pass);
    fit(lists.built_index);
  } else {
    // Parts of the graph are built on the pool's threads, each over whole
    // bands of rows, and joined in store order: the lists come out as one
    // thread makes them, and the graph answers every question the same.
    detail::WorkerPool& workers = pool();
    auto pieces = build_pieces(wb, std::max(cells / (workers.size() * 4), kMinBuildPiece));
    const std::size_t n = pieces.size();
    std::atomic<std::size_t> next{0};
    const auto each_piece = [&](const auto& f) {
      next = 0;
      workers.run([&](std::size_t) {
        for (std::size_t i = next.fetch_add(1); i < n; i = next.fetch_add(1)) f(i);
      });
    };
    // The formulas are counted first, so that the joined lists can be made
    // while the parts are built: touching their pages for the first time
    // costs about as much as building a part.
    // A band that knows its count is not walked.
    each_piece([&](std::size_t i) {
      BuildPiece& p = pieces[i];
      const auto& bands = wb.sheet(p.sheet)->cells.bands();
      const auto end = bands.upper_bound(cellwright_model::store::band_key(p.last));
      for (auto b = bands.lower_bound(cellwright_model::store::band_key(p.first)); b != end; ++b) {
        if (b->second->formulas_known()) {
          p.formulas += b->second->formulas;
          continue;
        }
        for (const auto& row : b->second->rows)
          p.formulas += cellwright_model::store::formula_count(row);
      }
    });
    std::vector<std::size_t> at(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) at[i + 1] = at[i] + pieces[i].formulas;
    // A part's lists go to their place from the thread that built it; a part
    // built before the joined lists were made is placed afterwards. Formulas
    // that do not parse leave gaps, closed at the end.
    // The four lists are made by the first threads to start, ready when
    // `made` reaches four.
    std::atomic<int> made{0};
    const auto place = [&](BuildPiece& p, std::size_t i) {
      auto& in = p.lists;
      std::move(in.formulas.begin(), in.formulas.end(), lists.formulas.begin() + at[i]);
      std::copy(in.pass.begin(), in.pass.end(), lists.pass.begin() + at[i]);
      std::copy(in.nodes.begin(), in.nodes.end(), lists.nodes.begin() + at[i]);
      auto out = lists.built_index.begin() + at[i];
      for (std::uint32_t k : in.built_index) *out++ = k + static_cast<std::uint32_t>(at[i]);
      in.formulas = {};
      in.pass = {};
      in.nodes = {};
      in.built_index = {};
      p.placed = true;
    };
    next = 0;
    std::atomic<int> list_next{0};
    workers.run([&](std::size_t) {
      for (int list = list_next.fetch_add(1); list < 4; list = list_next.fetch_add(1)) {
        switch (list) {
          case 0:
            lists.formulas.resize(at.back());
            break;
          case 1:
            lists.pass.resize(at.back());
            break;
          case 2:
            lists.built_index.resize(at.back());
            break;
          default:
            lists.nodes.resize(at.back());
        }
        made.fetch_add(1, std::memory_order_release);
      }
      for (std::size_t i = next.fetch_add(1); i < n; i = next.fetch_add(1)) {
        BuildPiece& p = pieces[i];
        eval::PrecedentCache shared_reads;
        if (made.load(std::memory_order_acquire) == 4) {
          // The joined lists are ready: the part writes its place in them.
          WriteInto sink{lists, at[i], at[i]};
          build_rows(wb, p.sheet, p.first, p.last, p.graph, shared_reads, sink, p.lists.owned);
          p.parsed = sink.next_parsed - at[i];
          p.placed = true;
          continue;
        }
        p.lists.reserve(p.formulas);
        AppendTo sink{p.lists};
        build_rows(wb, p.sheet, p.first, p.last, p.graph, shared_reads, sink, p.lists.owned);
        p.parsed = p.lists.pass.size();
        if (made.load(std::memory_order_acquire) == 4) place(p, i);
      }
    });
    // Each part numbers its groups where they go, then the parts are joined.
    std::vector<std::uint32_t> group_base(n, 0);
    for (std::size_t i = 1; i < n; ++i)
      group_base[i] =
          group_base[i - 1] + static_cast<std::uint32_t>(pieces[i - 1].graph.group_count());
    each_piece([&](std::size_t i) {
      if (!pieces[i].placed) place(pieces[i], i);
      pieces[i].graph.number_groups_from(group_base[i]);
    });
    std::size_t bands = 0;
    for (const auto& p : pieces) bands += p.graph.node_bands();
    graph.reserve_node_bands(bands);
    for (auto& p : pieces) {
      graph.absorb(std::move(p.graph));
      lists.owned.insert(lists.owned.end(), std::make_move_iterator(p.lists.owned.begin()),
                         std::make_move_iterator(p.lists.owned.end()));
    }
    // Close the gaps of formulas that do not parse.
    std::size_t parsed = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t count = pieces[i].parsed;
      if (parsed != at[i]) {
        std::copy_n(lists.pass.begin() + at[i], count, lists.pass.begin() + parsed);
        std::copy_n(lists.nodes.begin() + at[i], count, lists.nodes.begin() + parsed);
        std::copy_n(lists.built_index.begin() + at[i], count, lists.built_index.begin() + parsed);
      }
      parsed += count;
    }
    lists.pass.resize(parsed);
    lists.nodes.resize(parsed);
    lists.built_index.resize(parsed);
  }
  built_.formulas = std::move(lists.formulas);
  pass->formulas = std::move(lists.pass);
  pass->built_index = std::move(lists.built_index);
  pass->owned = std::move(lists.owned);
  const auto& list = pass->formulas;
  // Store order is the pass's sorted order; were it not, passes would number
  // their cells afresh. The slot index is made as the order is checked, its
  // sweeps shared out on the threads.
  graph.settle();
  const bool parallel = threads >= 2 && cells >= kMinParallelBuild;
  const bool sorted =
      list.empty() ||
      pass->index.build_ascending(
          &list.front().cell, list.size(), sizeof(PassFormula),
          parallel ? SlotIndex::Share(
                         [this](std::size_t count, const std::function<void(std::size_t)>& each) {
                           share_out(count, each);
                         })
                   : SlotIndex::Share());
  if (sorted) {
    // Nodes stay where they are until the graph changes, which empties built_.
    fit(lists.nodes);
    pass->nodes = std::move(lists.nodes);
    built_.pass = std::move(pass);
  }
  built_.valid = true;
}

detail::WorkerPool& Calc::pool() {
  if (!pool_ || pool_threads_ != threads) {
    pool_ = std::make_shared<detail::WorkerPool>(threads);
    pool_threads_ = threads;
  }
  return *pool_;
}

namespace {

// Runs each(i) for every i below `count` on the pool: each thread takes the
// next piece of one run, or with `in_parts` starts on a part of its own.
void run_pieces(detail::WorkerPool& workers, std::size_t count,
                const std::function<void(std::size_t)>& each, bool in_parts) {
  detail::Claims claims(count, in_parts ? workers.size() : 1, 1);
  workers.run([&](std::size_t thread) {
    for (auto [i, end] = claims.next(thread); i < end; std::tie(i, end) = claims.next(thread))
      each(i);
  });
}

}  // namespace

void Calc::share_out(std::size_t count, const std::function<void(std::size_t)>& each) {
  if (threads <= 1 || count < 2) {
    for (std::size_t i = 0; i < count; ++i) each(i);
    return;
  }
  run_pieces(pool(), count, each, false);
}

void Calc::share_out_in_parts(std::size_t count, const std::function<void(std::size_t)>& each) {
  if (threads <= 1 || count < 2) {
    for (std::size_t i = 0; i < count; ++i) each(i);
    return;
  }
  run_pieces(pool(), count, each, true);
}

void Calc::restored(const Workbook& before, const Workbook& after) {
  if (&before == &after) return;
  bool same_list = before.sheets.size() == after.sheets.size();
  for (std::size_t s = 0; same_list && s < after.sheets.size(); ++s) {
    const auto* a = before.sheet(s);
    const auto* b = after.sheet(s);
    same_list = (a == nullptr) == (b == nullptr) && (a == nullptr || a->name == b->name);
  }
  if (!same_list) {
    rebuild(after);
    restored_circular(before, after, {});
    return;
  }
  std::vector<SheetCell> changed;
  // Cells that came back showing #CIRC!: the circular references the step put back.
  std::vector<SheetCell> circ;
  for (std::size_t s = 0; s < after.sheets.size(); ++s) {
    const auto* a = before.sheet(s);
    const auto* b = after.sheet(s);
    if (a == nullptr || a == b) continue;  // a sheet still shared is unchanged
    for (const CellRef& pos : b->cells.diff(a->cells)) {
      const auto* was = a->cells.get(pos.row, pos.col);
      const auto* now = b->cells.get(pos.row, pos.col);
      const bool had = was != nullptr && was->formula;
      const bool has = now != nullptr && now->formula;
      if (had != has || (has && !was->formula.same(now->formula))) changed.push_back({s, pos});
      if (shows_circular(after, {s, pos})) circ.push_back({s, pos});
    }
  }
  if (changed.empty()) {
    restored_circular(before, after, circ);
    return;
  }
  sort_unique(changed);
  built_ = BuiltFrom{};
  eval::PrecedentCache shared_reads;
  for (const auto& ch : changed) {
    const auto* cell = after.sheet(ch.sheet)->cells.get(ch.cell.row, ch.cell.col);
    if (cell != nullptr && cell->formula) {
      if (const auto [expr, origin] = tree_of(*cell->formula); expr) {
        // The formulas of one tree that come back together (a filled column redone) join one
        // group, as the command that made them did, instead of a node each.
        if (cell->formula->shared_expr()) {
          if (const auto* plan = shared_reads.plan(after, ch.sheet, *expr)) {
            graph.refresh(ch, *plan, origin, expr.get());
            continue;
          }
        }
        auto [prec, vol] = eval::precedents(after, ch.sheet, *expr, origin);
        graph.insert(ch, Node{std::move(prec), vol});
        continue;
      }
    }
    // Gone, or a formula that does not parse: it reads nothing.
    graph.remove(ch);
  }
  graph.settle();
  restored_circular(before, after, circ);
}

namespace {

// The formulas that read `from`, and those that read them, and so on; bounded, so that a step
// putting back a long chain costs no more than a pass over it.
std::unordered_set<SheetCell, SheetCellHash> readers_of(const Graph& graph, const SheetCell& from) {
  constexpr std::size_t kMostVisited = 1 << 20;
  std::unordered_set<SheetCell, SheetCellHash> seen;
  std::vector<SheetCell> queue;
  graph.dependents(from.sheet, from.cell.row, from.cell.col, queue);
  for (std::size_t next = 0; next < queue.size() && seen.size() < kMostVisited; ++next) {
    const SheetCell c = queue[next];
    if (!seen.insert(c).second) continue;
    graph.dependents(c.sheet, c.cell.row, c.cell.col, queue);
  }
  return seen;
}

}  // namespace

void Calc::restored_circular(const Workbook& before, const Workbook& after,
                             const std::vector<SheetCell>& candidates) {
  // The values came back with the workbook and no pass runs: the notice must follow them, or
  // an undone cycle would keep warning and a cycle brought back would not.
  std::vector<SheetCell> still;
  std::unordered_set<SheetCell, SheetCellHash> listed;
  const auto add = [&](const SheetCell& c) {
    if (listed.insert(c).second) still.push_back(c);
  };
  for (const auto& c : circular) {
    // By sheet name, as a step that changed the sheet list moves the sheets' places.
    const auto* was = before.sheet(c.sheet);
    if (was == nullptr) continue;
    for (std::size_t s = 0; s < after.sheets.size(); ++s) {
      if (after.sheet(s)->name != was->name) continue;
      if (shows_circular(after, {s, c.cell})) add({s, c.cell});
      break;
    }
  }
  // A cell showing #CIRC! names a cycle when the formulas reading it lead back to it, and one
  // cell names a cycle, as a pass names the cell where it closed: a cell whose readers reach a
  // listed one adds nothing. Each look walks the readers, so a step that put back many cells
  // showing #CIRC! (the readers of a cycle among them) has only the first few looked at.
  constexpr std::size_t kMostLooks = 16;
  std::size_t looks = 0;
  for (const auto& c : candidates) {
    if (listed.count(c) != 0) continue;
    if (++looks > kMostLooks) break;
    const auto readers = readers_of(graph, c);
    if (readers.count(c) == 0) continue;
    const bool named = std::any_of(still.begin(), still.end(),
                                   [&](const SheetCell& l) { return readers.count(l) != 0; });
    if (!named) add(c);
  }
  circular = std::move(still);
}

namespace {

// Graphs of fewer formulas than this are checked on the calling thread.
constexpr std::size_t kMinParallelCheck = 65536;
// Bands of a sheet one thread checks at a time.
constexpr std::size_t kCheckBands = 64;

// Calls fn(pos, cell) for every stored cell of the bands from..to that may
// hold a formula, in store order.
template <class Fn>
void for_each_cell(cellwright_model::store::BandMap::const_iterator from,
                   cellwright_model::store::BandMap::const_iterator to, Fn&& fn) {
  for (auto it = from; it != to; ++it) {
    if (it->second->formula_free()) continue;
    for (const auto& r : it->second->rows) {
      for (std::uint32_t i = 0; i < r.size(); ++i) fn(CellRef(r.row(), r.col_at(i)), r.cell_at(i));
    }
  }
}

}  // namespace

bool Calc::graph_current(const Workbook& wb,
                         std::vector<const cellwright_model::cell::Cell*>* cells) {
  if (!built_.valid || built_.sheet_names.size() != wb.sheets.size()) return false;
  for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
    const auto* sheet = wb.sheet(s);
    if ((sheet ? sheet->name : std::string()) != built_.sheet_names[s]) return false;
  }
  // A formula handle is immutable and the graph holds it alive, so the same
  // handle at the same cell means the same tree and the same precedents.
  if (threads > 1 && built_.formulas.size() >= kMinParallelCheck) {
    // The bands are shared out in runs: the formulas of each run are counted first, which
    // gives the place in the built list where each run's formulas start, then every run is
    // compared with its part of the list.
    using Bands = cellwright_model::store::BandMap::const_iterator;
    struct Run {
      std::size_t sheet;
      Bands from, to;
      std::size_t count = 0, first = 0;
      bool same = true;
      bool counted = true;  // the bands' own counts gave `count`
    };
    std::vector<Run> runs;
    bool uncounted = false;
    for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
      const auto* sheet = wb.sheet(s);
      if (!sheet) continue;
      const auto& bands = sheet->cells.bands();
      for (auto it = bands.begin(); it != bands.end();) {
        Run run{s, it, it};
        for (std::size_t n = 0; n < kCheckBands && it != bands.end(); ++n, ++it) {
          if (!it->second->formulas_known()) run.counted = false;
          if (run.counted) run.count += it->second->formulas;
        }
        run.to = it;
        if (!run.counted) run.count = 0;
        uncounted = uncounted || !run.counted;
        runs.push_back(run);
      }
    }
    // Most bands know how many formulas they hold; only the others are walked,
    // counting on the thread's stack (neighbouring runs share cache lines).
    if (uncounted) {
      share_out_in_parts(runs.size(), [&](std::size_t i) {
        if (runs[i].counted) return;
        std::size_t count = 0;
        for_each_cell(runs[i].from, runs[i].to,
                      [&](CellRef, const cellwright_model::cell::Cell& c) {
                        if (c.formula) ++count;
                      });
        runs[i].count = count;
      });
    }
    std::size_t total = 0;
    for (Run& run : runs) {
      run.first = total;
      total += run.count;
    }
    if (total != built_.formulas.size()) return false;
    if (cells != nullptr) cells->assign(total, nullptr);
    share_out_in_parts(runs.size(), [&](std::size_t i) {
      Run& run = runs[i];
      std::size_t k = run.first;
      bool same = true;
      for_each_cell(run.from, run.to, [&](CellRef pos, const cellwright_model::cell::Cell& c) {
        if (!same || !c.formula) return;
        if (built_.formulas[k].first != SheetCell{run.sheet, pos} ||
            !built_.formulas[k].second.same(c.formula)) {
          same = false;
          return;
        }
        if (cells != nullptr) (*cells)[k] = &c;
        ++k;
      });
      run.same = same;
    });
    return std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.same; });
  }
  std::size_t k = 0;
  bool same = true;
  for (std::size_t s = 0; s < wb.sheets.size() && same; ++s) {
    const auto* sheet = wb.sheet(s);
    if (!sheet) continue;
    const auto& bands = sheet->cells.bands();
    for_each_cell(
        bands.begin(), bands.end(), [&](CellRef pos, const cellwright_model::cell::Cell& cell) {
          if (!same || !cell.formula) return;
          if (k >= built_.formulas.size() || built_.formulas[k].first != SheetCell{s, pos} ||
              !built_.formulas[k].second.same(cell.formula)) {
            same = false;
            return;
          }
          if (cells != nullptr) cells->push_back(&cell);
          ++k;
        });
  }
  return same && k == built_.formulas.size();
}

namespace {

// CPU time of the whole process in milliseconds, for the profile's lines.
double cpu_now() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

void Calc::recalc_all(Workbook& wb) {
  if (!profiling()) {
    recalc_all_passes(wb);
    return;
  }
  const double wall = prof_now(), cpu = cpu_now();
  recalc_all_passes(wb);
  std::fprintf(stderr, "recalc: all %.1f ms, cpu %.1f ms\n", prof_now() - wall, cpu_now() - cpu);
}

void Calc::recalc_all_passes(Workbook& wb) {
  const double t0 = prof_now();
  std::vector<const cellwright_model::cell::Cell*> stored;
  if (built_.pass) stored.reserve(built_.formulas.size());
  const bool kept = graph_current(wb, &stored);
  if (!kept) {
    stored.clear();
    rebuild(wb);
  }
  if (profiling()) {
    std::fprintf(stderr, "recalc: graph of %zu formulas %s %.1f ms\n", graph.size(),
                 kept ? "kept" : "built", prof_now() - t0);
  }
  for (std::size_t s = 0; s < wb.sheets.size(); ++s) {
    const auto* sheet = wb.sheet(s);
    if (!sheet || (sheet->spill_values.empty() && sheet->spill_ranges.empty())) continue;
    auto* m = wb.sheet_mut(s);
    m->spill_values.clear();
    m->spill_ranges.clear();
    // Taking the sheet for writing may have copied it.
    stored.clear();
  }
  if (built_.pass) {
    const bool all = stored.size() == built_.formulas.size();
    run_passes(wb, {}, built_.pass.get(), all ? &stored : nullptr);
    return;
  }
  std::vector<SheetCell> all;
  all.reserve(built_.formulas.size());
  for (const auto& f : built_.formulas) {
    if (graph.contains(f.first)) all.push_back(f.first);
  }
  run_passes(wb, std::move(all), nullptr);
}

namespace {

// Brings the graph node of one changed cell up to date: a formula that parses gets its
// precedents again; anything else leaves the graph, and a spill it anchored is cleared (the
// area is added to `cleared`). A formula that does not parse shows #NAME?.
// `shared_reads` serves the formulas of shared trees, which a block of changes often has
// many of. Gives whether the cell now holds a formula or a value.
// `cell` is the cell stored at `ch` now, which the caller found.
bool refresh_node(Workbook& wb, Graph& graph, const SheetCell& ch,
                  const cellwright_model::cell::Cell* cell,
                  std::vector<std::pair<std::uint64_t, RangeRef>>& cleared,
                  eval::PrecedentCache& shared_reads) {
  const auto* sheet = wb.sheet(ch.sheet);
  if (cell && cell->formula) {
    if (const auto [expr, origin] = tree_of(*cell->formula); expr) {
      const bool shared = cell->formula->shared_expr() != nullptr;
      if (shared) {
        // A new formula of a shared tree joins the others that change with it
        // (a filled or pasted block) in one set of edges, as a rebuild groups
        // them; settle() indexes the group.
        if (const auto* plan = shared_reads.plan(wb, ch.sheet, *expr)) {
          graph.refresh(ch, *plan, origin, expr.get());
          return true;
        }
      }
      auto [prec, vol] = eval::precedents(wb, ch.sheet, *expr, origin);
      if (shared && !graph.contains(ch)) {
        graph.add(ch, Node{std::move(prec), vol}, expr.get());
      } else {
        graph.insert(ch, Node{std::move(prec), vol});
      }
      return true;
    }
  }
  graph.remove(ch);
  if (!sheet) return false;
  if (auto it = sheet->spill_ranges.find(ch.cell); it != sheet->spill_ranges.end()) {
    RangeRef area = it->second;
    auto* m = wb.sheet_mut(ch.sheet);
    m->spill_ranges.erase(ch.cell);
    remove_spilled(*m, area);
    cleared.emplace_back(ch.sheet, area);
    sheet = m;
    cell = sheet->cells.get(ch.cell.row, ch.cell.col);
  }
  if (cell && cell->formula) {
    auto* m = wb.sheet_mut(ch.sheet);
    if (auto* c = m->cells.get_mut(ch.cell.row, ch.cell.col)) c->value = Value(CellError::Name);
  }
  return cell != nullptr && (cell->formula || !cell->value.is_empty());
}

bool refresh_node(Workbook& wb, Graph& graph, const SheetCell& ch,
                  std::vector<std::pair<std::uint64_t, RangeRef>>& cleared,
                  eval::PrecedentCache& shared_reads) {
  const auto* sheet = wb.sheet(ch.sheet);
  return refresh_node(wb, graph, ch, sheet ? sheet->cells.get(ch.cell.row, ch.cell.col) : nullptr,
                      cleared, shared_reads);
}

// refresh_node() of every change, into `present`. Changes that run down one
// column row after row (a filled or pasted column) are found band by band of
// the store, and each stretch of them holding one shared tree at origins that
// move with the row refreshes as one column of the graph, in the same order;
// their pass entries go to `known`, in the order of the changes.
void refresh_nodes(Workbook& wb, Graph& graph, const std::vector<SheetCell>& changes,
                   std::vector<char>& present,
                   std::vector<std::pair<std::uint64_t, RangeRef>>& cleared,
                   eval::PrecedentCache& shared_reads, std::vector<PassFormula>& known) {
  std::vector<std::shared_ptr<const cellwright_formula::ast::Expr>> unused;
  constexpr std::uint32_t kBand = cellwright_model::store::kBandRows;
  constexpr std::size_t kMinRun = 4;
  const auto follows = [&](std::size_t k) {
    return changes[k].sheet == changes[k - 1].sheet &&
           changes[k].cell.col == changes[k - 1].cell.col &&
           changes[k].cell.row == std::uint64_t{changes[k - 1].cell.row} + 1;
  };
  for (std::size_t i = 0; i < changes.size();) {
    std::size_t run_end = i + 1;
    while (run_end < changes.size() && follows(run_end)) ++run_end;
    if (run_end - i < kMinRun) {
      for (; i < run_end; ++i)
        present[i] = refresh_node(wb, graph, changes[i], cleared, shared_reads);
      continue;
    }
    const std::uint64_t s = changes[i].sheet;
    const std::uint32_t col = changes[i].cell.col;
    // One band of the store at a time: refreshing a cell may take the sheet
    // or the band for writing, so the next band is looked up afresh.
    while (i < run_end) {
      const std::uint32_t row = changes[i].cell.row;
      const std::size_t end = std::min<std::size_t>(run_end, i + (kBand - (row & (kBand - 1))));
      std::array<const cellwright_model::cell::Cell*, kBand> cells{};
      if (const auto* sheet = wb.sheet(s)) {
        if (const auto* band = sheet->cells.band(cellwright_model::store::band_key(row))) {
          for (auto r = band->lower_row(row); r != band->rows.end() && r->row() < row + (end - i);
               ++r)
            cells[r->row() - row] = r->find(col);
        }
      }
      for (std::size_t k = i; k < end;) {
        const cellwright_model::cell::Cell* c = cells[k - i];
        const auto* f = c != nullptr ? c->formula.get() : nullptr;
        const auto* tree = f != nullptr ? f->shared_expr().get() : nullptr;
        const eval::PrecedentPlan* plan =
            tree != nullptr ? shared_reads.plan(wb, s, *tree) : nullptr;
        if (plan == nullptr) {
          present[k] = refresh_node(wb, graph, changes[k], c, cleared, shared_reads);
          ++k;
          continue;
        }
        // The stretch of cells holding the same tree, each origin one row on.
        std::size_t e = k + 1;
        for (; e < end; ++e) {
          const cellwright_model::cell::Cell* n = cells[e - i];
          const auto* g = n != nullptr ? n->formula.get() : nullptr;
          if (g == nullptr || g->shared_expr().get() != tree ||
              g->origin_col() != f->origin_col() ||
              g->origin_row() != f->origin_row() + static_cast<std::uint32_t>(e - k))
            break;
        }
        graph.refresh_column(s, col, changes[k].cell.row, static_cast<std::uint32_t>(e - k), *plan,
                             {f->origin_row(), f->origin_col()}, tree);
        std::fill(present.begin() + static_cast<std::ptrdiff_t>(k),
                  present.begin() + static_cast<std::ptrdiff_t>(e), 1);
        if (known.capacity() == 0) known.reserve(changes.size());
        for (; k < e; ++k) {
          PassFormula entry;
          if (pass_formula(changes[k], *cells[k - i]->formula, entry, unused))
            known.push_back(entry);
        }
      }
      i = end;
    }
  }
}

// The rectangles holding every cell up to 64 rows above and 64 columns left
// of some change (the cell itself included), few and covering nothing else.
// Changed rows of one column of a sheet, first..last.
struct ColumnRun {
  std::uint64_t sheet;
  std::uint32_t col, first, last;
};

// Also gives, in `exact`, the changes as runs of consecutive rows per column,
// in (sheet, column, row) order.
std::vector<std::pair<std::uint64_t, RangeRef>> spill_windows(const std::vector<SheetCell>& changes,
                                                              std::vector<ColumnRun>& exact) {
  constexpr std::uint32_t kReach = 64;
  // Runs of rows per column whose windows touch: [first, last] rows.
  using Run = ColumnRun;
  const auto by_column = [](const Run& a, const Run& b) {
    return std::tie(a.sheet, a.col, a.first) < std::tie(b.sheet, b.col, b.first);
  };
  const auto merge = [&exact](const Run& c) {
    if (!exact.empty() && exact.back().sheet == c.sheet && exact.back().col == c.col &&
        c.first <= std::uint64_t{exact.back().last} + 1) {
      exact.back().last = std::max(exact.back().last, c.last);
    } else {
      exact.push_back(c);
    }
  };
  // A filled column comes in order already: its runs are taken as they come,
  // and only changes out of order are sorted first.
  exact.clear();
  bool in_order = true;
  for (std::size_t i = 0; i < changes.size() && in_order; ++i) {
    const SheetCell& ch = changes[i];
    const Run c{ch.sheet, ch.cell.col, ch.cell.row, ch.cell.row};
    if (!exact.empty() && by_column(c, exact.back())) in_order = false;
    merge(c);
  }
  if (!in_order) {
    std::vector<Run> cells;
    cells.reserve(changes.size());
    for (const auto& ch : changes)
      cells.push_back({ch.sheet, ch.cell.col, ch.cell.row, ch.cell.row});
    std::sort(cells.begin(), cells.end(), by_column);
    exact.clear();
    for (const Run& c : cells) merge(c);
  }
  std::vector<Run> runs;
  for (const Run& c : exact) {
    if (!runs.empty() && runs.back().sheet == c.sheet && runs.back().col == c.col &&
        c.first <= std::uint64_t{runs.back().last} + kReach + 1) {
      runs.back().last = std::max(runs.back().last, c.last);
    } else {
      runs.push_back(c);
    }
  }
  // Neighbouring columns with the same rows (a filled block) make one
  // rectangle when their windows overlap.
  const auto by_rows = [](const Run& a, const Run& b) {
    return std::tie(a.sheet, a.first, a.last, a.col) < std::tie(b.sheet, b.first, b.last, b.col);
  };
  if (!std::is_sorted(runs.begin(), runs.end(), by_rows))
    std::sort(runs.begin(), runs.end(), by_rows);
  std::vector<std::pair<std::uint64_t, RangeRef>> out;
  std::uint32_t first_col = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Run& r = runs[i];
    if (i == 0 || runs[i - 1].sheet != r.sheet || runs[i - 1].first != r.first ||
        runs[i - 1].last != r.last || r.col > std::uint64_t{runs[i - 1].col} + kReach + 1)
      first_col = r.col;
    const bool ends = i + 1 == runs.size() || runs[i + 1].sheet != r.sheet ||
                      runs[i + 1].first != r.first || runs[i + 1].last != r.last ||
                      runs[i + 1].col > std::uint64_t{r.col} + kReach + 1;
    if (!ends) continue;
    out.push_back({r.sheet, RangeRef(CellRef(r.first >= kReach ? r.first - kReach : 0,
                                             first_col >= kReach ? first_col - kReach : 0),
                                     CellRef(r.last, r.col))});
  }
  return out;
}

// Appends the formulas showing #SPILL! that lie up and left of the end of one of the `areas`
// on its sheet: the arrays a spill that covered the area, now gone or smaller, may have
// blocked, which may have room now.
void blocked_by(const Workbook& wb, const Graph& graph,
                const std::vector<std::pair<std::uint64_t, RangeRef>>& areas,
                std::vector<SheetCell>& out) {
  if (areas.empty()) return;
  graph.for_each_node([&](const SheetCell& c, const Node&) {
    for (const auto& [s, area] : areas) {
      if (c.sheet != s || c.cell.row > area.end.row || c.cell.col > area.end.col) continue;
      const auto* sheet = wb.sheet(s);
      const Value* v = sheet ? sheet->value_ref(c.cell.row, c.cell.col) : nullptr;
      if (v && v->is_error() && v->as_error() == CellError::Spill) out.push_back(c);
      return;
    }
  });
}

void push_area(std::vector<SheetCell>& seeds, std::uint64_t sheet, const RangeRef& area) {
  for (std::uint32_t r = area.start.row; r <= area.end.row; ++r) {
    for (std::uint32_t c = area.start.col; c <= area.end.col; ++c)
      seeds.push_back({sheet, CellRef(r, c)});
  }
}

}  // namespace

void Calc::cells_changed(Workbook& wb, const std::vector<SheetCell>& changes) {
  built_ = BuiltFrom{};
  std::vector<std::pair<std::uint64_t, RangeRef>> cleared;
  const double refresh_start = prof_now();
  eval::PrecedentCache shared_reads;
  // Whether each changed cell holds a formula or a value after the change.
  std::vector<char> present(changes.size());
  // The pass entries of changed formulas the refresh finds on its way, for
  // the pass to take instead of looking them up again.
  std::vector<PassFormula> known;
  refresh_nodes(wb, graph, changes, present, cleared, shared_reads, known);
  const auto by_cell = [](const PassFormula& a, const PassFormula& b) { return a.cell < b.cell; };
  if (!std::is_sorted(known.begin(), known.end(), by_cell))
    std::sort(known.begin(), known.end(), by_cell);
  known.erase(
      std::unique(known.begin(), known.end(),
                  [](const PassFormula& a, const PassFormula& b) { return a.cell == b.cell; }),
      known.end());
  const double refresh_end = prof_now();
  graph.settle();
  if (profiling()) {
    std::fprintf(stderr, "recalc: %zu nodes refreshed %.1f ms, settled %.1f ms\n", changes.size(),
                 refresh_end - refresh_start, prof_now() - refresh_end);
  }

  if (wb.calc.mode == cellwright_model::workbook::CalcMode::Manual) {
    std::vector<SheetCell> own;
    for (const auto& ch : changes) {
      if (graph.contains(ch)) own.push_back(ch);
    }
    run(wb, std::move(own));
    return;
  }

  std::vector<SheetCell> seeds(changes.begin(), changes.end());
  std::map<std::uint64_t, std::pair<std::uint32_t, std::uint32_t>> emptied;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const SheetCell& ch = changes[i];
    const auto* sheet = wb.sheet(ch.sheet);
    if (!sheet) continue;
    for (const auto& [anchor, area] : sheet->spill_ranges) {
      if (anchor != ch.cell && area.contains(ch.cell)) seeds.push_back({ch.sheet, anchor});
    }
    if (!present[i]) {
      auto [it, fresh] = emptied.emplace(ch.sheet, std::make_pair(ch.cell.row, ch.cell.col));
      if (!fresh) {
        it->second.first = std::max(it->second.first, ch.cell.row);
        it->second.second = std::max(it->second.second, ch.cell.col);
      }
    }
  }
  // An array blocked by a changed cell is anchored at most 64 rows up and 64
  // columns left of it. The windows of many changes overlap (a filled column's
  // would each cover the 64 cells above), so they are merged before the cells
  // are read: a Fill Down reads its column once instead of 64 times over.
  // Only a formula can be a blocked array, so the graph's formula cells of a
  // window are read, not every cell stored there (a filled column's
  // neighbouring column of numbers costs nothing), and the changed cells,
  // which are seeds already, are skipped.
  std::vector<ColumnRun> runs;
  for (const auto& entry : spill_windows(changes, runs)) {
    const std::uint64_t sheet_index = entry.first;
    const RangeRef& window = entry.second;
    const auto* sheet = wb.sheet(sheet_index);
    if (!sheet) continue;
    for (std::uint32_t col = window.start.col;; ++col) {
      auto run = std::lower_bound(runs.begin(), runs.end(), ColumnRun{sheet_index, col, 0, 0},
                                  [](const ColumnRun& a, const ColumnRun& b) {
                                    return std::tie(a.sheet, a.col, a.first) <
                                           std::tie(b.sheet, b.col, b.first);
                                  });
      const auto look = [&](std::uint32_t row) {
        const auto* cell = sheet->cells.get(row, col);
        if (cell != nullptr && cell->value.is_error() && cell->value.as_error() == CellError::Spill)
          seeds.push_back({sheet_index, CellRef(row, col)});
      };
      // The rows of the window between this column's changed runs, which are
      // seeds already: a filled column's own cells are not walked.
      std::uint64_t from = window.start.row;
      for (; run != runs.end() && run->sheet == sheet_index && run->col == col &&
             run->first <= window.end.row && from <= window.end.row;
           ++run) {
        if (run->last < from) continue;
        if (run->first > from)
          graph.for_each_in_column(sheet_index, col, static_cast<std::uint32_t>(from),
                                   run->first - 1, look);
        from = std::uint64_t{run->last} + 1;
      }
      if (from <= window.end.row)
        graph.for_each_in_column(sheet_index, col, static_cast<std::uint32_t>(from), window.end.row,
                                 look);
      if (col == window.end.col) break;
    }
  }
  for (const auto& entry : emptied) {
    const auto s = entry.first;
    const auto& limits = entry.second;
    const auto* sheet = wb.sheet(s);
    graph.for_each_node([&](const SheetCell& c, const Node&) {
      if (c.sheet != s || c.cell.row > limits.first || c.cell.col > limits.second) return;
      Value v = sheet->value(c.cell.row, c.cell.col);
      if (v.is_error() && v.as_error() == CellError::Spill) seeds.push_back(c);
    });
  }
  for (const auto& ch : changes) {
    const auto* sheet = wb.sheet(ch.sheet);
    if (!sheet) continue;
    if (auto it = sheet->spill_ranges.find(ch.cell); it != sheet->spill_ranges.end())
      push_area(seeds, ch.sheet, it->second);
  }
  for (const auto& [s, area] : cleared) push_area(seeds, s, area);
  blocked_by(wb, graph, cleared, seeds);
  double t0 = prof_now();
  if (profiling()) std::fprintf(stderr, "recalc: seeds found %.1f ms\n", t0 - refresh_end);
  auto dirty = dirty_closure(seeds);
  double t1 = prof_now();
  std::size_t dirty_count = dirty.size();
  run_passes(wb, std::move(dirty), nullptr, nullptr, &known);
  if (profiling()) {
    std::fprintf(stderr, "recalc: %zu seeds, closure %zu cells %.1f ms, run %.1f ms\n",
                 seeds.size(), dirty_count, t1 - t0, prof_now() - t1);
  }
}

void Calc::blocks_changed(Workbook& wb, const std::vector<SheetBlock>& blocks) {
  built_ = BuiltFrom{};
  const auto in_block = [&](const SheetCell& c) {
    for (const auto& b : blocks) {
      if (b.sheet == c.sheet && b.range.contains(c.cell)) return true;
    }
    return false;
  };
  // The cells whose nodes may change: formulas the blocks held before (the graph's) and hold
  // now, and the spills anchored in them.
  std::vector<SheetCell> touched;
  graph.for_each_node([&](const SheetCell& c, const Node&) {
    if (in_block(c)) touched.push_back(c);
  });
  for (const auto& b : blocks) {
    const auto* sheet = wb.sheet(b.sheet);
    if (!sheet) continue;
    for (const auto& pc : sheet->cells.iter_range(b.range)) {
      if (pc.cell.formula) touched.push_back({b.sheet, pc.pos});
    }
    for (const auto& [anchor, area] : sheet->spill_ranges) {
      if (b.range.contains(anchor)) touched.push_back({b.sheet, anchor});
    }
  }
  sort_unique(touched);
  std::vector<std::pair<std::uint64_t, RangeRef>> cleared;
  eval::PrecedentCache shared_reads;
  for (const auto& t : touched) refresh_node(wb, graph, t, cleared, shared_reads);
  graph.settle();

  if (wb.calc.mode == cellwright_model::workbook::CalcMode::Manual) {
    std::vector<SheetCell> own;
    for (const auto& t : touched) {
      if (graph.contains(t)) own.push_back(t);
    }
    run(wb, std::move(own));
    return;
  }

  std::vector<SheetCell> seeds = touched;
  for (const auto& b : blocks) {
    graph.dependents_of_range(b.sheet, b.range, seeds);
    const auto* sheet = wb.sheet(b.sheet);
    if (!sheet) continue;
    for (const auto& [anchor, area] : sheet->spill_ranges) {
      // A spill the block reaches into may be blocked now; one anchored in it may have moved.
      if (area.intersection(b.range)) seeds.push_back({b.sheet, anchor});
      if (b.range.contains(anchor)) push_area(seeds, b.sheet, area);
    }
  }
  // A spill up or left of a block that was blocked may have room now.
  graph.for_each_node([&](const SheetCell& c, const Node&) {
    for (const auto& b : blocks) {
      if (b.sheet != c.sheet || c.cell.row > b.range.end.row || c.cell.col > b.range.end.col)
        continue;
      const auto* sheet = wb.sheet(c.sheet);
      const Value* v = sheet ? sheet->value_ref(c.cell.row, c.cell.col) : nullptr;
      if (v && v->is_error() && v->as_error() == CellError::Spill) seeds.push_back(c);
      return;
    }
  });
  for (const auto& [s, area] : cleared) push_area(seeds, s, area);
  blocked_by(wb, graph, cleared, seeds);
  const double t0 = prof_now();
  auto dirty = dirty_closure(seeds);
  const double t1 = prof_now();
  const std::size_t dirty_count = dirty.size();
  run(wb, std::move(dirty));
  if (profiling()) {
    std::fprintf(stderr, "recalc: %zu blocks, %zu seeds, closure %zu cells %.1f ms, run %.1f ms\n",
                 blocks.size(), seeds.size(), dirty_count, t1 - t0, prof_now() - t1);
  }
}

std::vector<SheetCell> Calc::dirty_closure(const std::vector<SheetCell>& seeds) const {
  // Every cell the closure reaches is a formula cell: a mark by sheet, column
  // and row band is dense where they are, which a filled column is.
  CellBands<bool> seen;
  // The cells reached, in the order reached; the ones past `next` are still
  // to be asked for their dependents.
  std::vector<SheetCell> queue;
  std::vector<SheetCell> deps;
  auto add = [&](const SheetCell& c) {
    if (!seen.put(c, true)) queue.push_back(c);
  };
  queue.reserve(seeds.size());
  // Seeds come in runs (a filled block): their nodes are found band by band.
  std::vector<const Node*> nodes;
  graph.nodes_of(
      seeds.size(), [&](std::size_t i) { return seeds[i]; }, nodes);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const SheetCell& s = seeds[i];
    // A formula seed's dependents are found when the queue reaches it.
    if (nodes[i] != nullptr) {
      add(s);
      continue;
    }
    deps.clear();
    graph.dependents(s.sheet, s.cell.row, s.cell.col, deps);
    for (const auto& d : deps) add(d);
  }
  for (const auto& v : graph.volatile_cells()) add(v);
  for (std::size_t next = 0; next < queue.size();) {
    // Cells reached one after another down a column (a filled block) are
    // asked for their dependents together: the formulas that read any of
    // them are the ones that read the range they cover.
    const SheetCell c = queue[next];
    std::size_t end = next + 1;
    while (end < queue.size() && queue[end].sheet == c.sheet && queue[end].cell.col == c.cell.col &&
           queue[end].cell.row == std::uint64_t{queue[end - 1].cell.row} + 1)
      ++end;
    deps.clear();
    if (end - next == 1) {
      graph.dependents(c.sheet, c.cell.row, c.cell.col, deps);
    } else {
      graph.dependents_of_range(
          c.sheet, RangeRef(c.cell, CellRef(queue[end - 1].cell.row, c.cell.col)), deps);
    }
    next = end;
    for (const auto& d : deps) add(d);
  }
  return queue;
}

void Calc::run(Workbook& wb, std::vector<SheetCell> dirty) {
  run_passes(wb, std::move(dirty), nullptr);
}

void Calc::run_passes(Workbook& wb, std::vector<SheetCell> dirty, PreparedPass* prepared,
                      const std::vector<const cellwright_model::cell::Cell*>* stored,
                      std::vector<PassFormula>* known) {
  int passes = 0;
  bool volatile_rerun = !graph.volatile_cells().empty();
  const bool profile = profiling();
  if (prepared != nullptr && prepared->formulas.empty()) prepared = nullptr;
  while (prepared != nullptr || !dirty.empty()) {
    // The ready-made pass comes first, in its sorted order; any other is
    // sorted and looked up afresh.
    const bool first = passes == 0 && prepared != nullptr;
    const double collect_start = prof_now();
    if (!first && dirty.size() > 1) sort_unique(dirty);
    ++passes;

    std::vector<PassFormula> formulas;
    std::vector<std::shared_ptr<const cellwright_formula::ast::Expr>> owned;
    SlotIndex index;
    // The entries the caller found serve the first pass only: a later one
    // follows writes of this pass.
    std::vector<PassFormula>* found = passes == 1 ? known : nullptr;
    if (!first && found != nullptr && found->size() == dirty.size() &&
        std::equal(dirty.begin(), dirty.end(), found->begin(),
                   [](const SheetCell& c, const PassFormula& f) { return c == f.cell; })) {
      // Exactly the changed formulas (a filled block that nothing reads).
      formulas = std::move(*found);
      found = nullptr;
    } else if (!first) {
      formulas.reserve(dirty.size());
      // Dirty cells from..to-1 of one sheet, found in one walk of its store.
      const auto look_up = [&](std::size_t from, std::size_t to) {
        const auto* sheet = from < to ? wb.sheet(dirty[from].sheet) : nullptr;
        if (sheet == nullptr) return;
        sheet->cells.visit_sorted(
            to - from, [&](std::size_t j) { return dirty[from + j].cell; },
            [&](std::size_t j, const cellwright_model::cell::Cell& cell) {
              if (!cell.formula) return;
              PassFormula f;
              if (pass_formula(dirty[from + j], *cell.formula, f, owned)) formulas.push_back(f);
            });
      };
      std::size_t next_found = 0;
      for (std::size_t i = 0; i < dirty.size();) {
        const std::uint64_t s = dirty[i].sheet;
        std::size_t end = i + 1;
        while (end < dirty.size() && dirty[end].sheet == s) ++end;
        // Sorted, so each sheet's cells are found in one walk of its store,
        // passing over those the caller found.
        std::size_t pending = i;
        for (std::size_t j = i; found != nullptr && j < end; ++j) {
          while (next_found < found->size() && (*found)[next_found].cell < dirty[j]) ++next_found;
          if (next_found == found->size() || (*found)[next_found].cell != dirty[j]) continue;
          look_up(pending, j);
          formulas.push_back((*found)[next_found++]);
          pending = j + 1;
        }
        look_up(pending, end);
        i = end;
      }
    }
    if (!first) {
      if (!formulas.empty())
        index.build(&formulas.front().cell, formulas.size(), sizeof(PassFormula));
    }
    const std::vector<PassFormula>& list = first ? prepared->formulas : formulas;
    const SlotIndex& slots = first ? prepared->index : index;
    double now = fixed_now ? *fixed_now : now_serial();
    std::uint64_t rnd = random;
    double t0 = prof_now();
    if (profile && !first)
      std::fprintf(stderr, "  collect %zu formulas %.1f ms\n", formulas.size(), t0 - collect_start);
    double order_ms = 0;
    // Hands work out to the pool's threads: the results' list, the order's
    // first look at the slots, and below, long lists of values written back.
    const cellwright_model::store::ShareOut share =
        threads > 1 ? cellwright_model::store::ShareOut(
                          [this](std::size_t count, const std::function<void(std::size_t)>& each) {
                            share_out(count, each);
                          })
                    : cellwright_model::store::ShareOut();
    PassHost pass(wb, list, slots, rnd, now, share);
    if (!kept_texts_.texts) kept_texts_.texts = std::make_shared<KeptTexts>();
    KeptTexts& kept_texts = *kept_texts_.texts;
    trim_kept(kept_texts.serial);
    pass.lend_texts(&kept_texts.serial);
    PassHost* host = &pass;
    host->iterative = wb.calc.iterative;
    const std::vector<const Node*>* nodes = first ? &prepared->nodes : nullptr;
    // Levels are worth finding only when the pass may run on several threads.
    const bool parallel = threads > 1 && !host->iterative && host->slot_count() >= kMinParallelPass;
    SlotList fresh, fresh_levels;
    ParallelPlan fresh_plan;
    std::vector<const Node*> fresh_nodes;
    auto order = [&]() -> const SlotList& {
      if (!first) {
        // The slots are sorted: their nodes are found band by band.
        graph.nodes_of(
            host->slot_count(), [&](std::size_t i) { return host->slot_cell(i); }, fresh_nodes);
        fresh = dependency_order(*host, graph, &fresh_nodes, parallel ? &fresh_levels : nullptr,
                                 parallel ? share : cellwright_model::store::ShareOut());
        return fresh;
      }
      // The graph and the formulas have not changed since the order was found.
      if (!prepared->ordered || (parallel && prepared->levels.empty())) {
        prepared->order =
            dependency_order(*host, graph, nodes, parallel ? &prepared->levels : nullptr,
                             parallel ? share : cellwright_model::store::ShareOut());
        prepared->ordered = true;
      }
      return prepared->order;
    };
    auto plan = [&]() -> const ParallelPlan& {
      if (!first) {
        fresh_plan = parallel_plan(fresh, fresh_levels, share);
        return fresh_plan;
      }
      if (!prepared->planned) {
        prepared->plan = parallel_plan(prepared->order, prepared->levels, share);
        prepared->planned = true;
      }
      return prepared->plan;
    };
    if (parallel) pool();

    std::size_t rounds = 1;
    if (!runner_) runner_ = std::make_shared<detail::LargeStackRunner>();
    runner_->run([&] {
      if (!host->iterative) {
        const double order_start = prof_now();
        const auto& ord = order();
        order_ms = prof_now() - order_start;
        if (parallel && !ord.empty()) {
          const ParallelPlan& p = plan();
          if (!p.empty()) {
            if (run_parallel(*host, p, pool(), kept_texts.threads)) {
              ++passes_threaded;
            } else {
              // What tainted it will most likely taint it again: later full
              // recalculations of the same formulas keep to one thread.
              if (first) prepared->plan = ParallelPlan{};
              if (profile) std::fprintf(stderr, "  threads gave way to the order of computing\n");
            }
          }
        }
        // A slot the threads computed, or one an earlier slot read, is done:
        // asking again would only copy its value.
        for (std::uint32_t k : ord) {
          if (host->result(k) == nullptr) host->compute_deep(k);
        }
      }
      for (std::uint32_t k = 0; k < host->slot_count(); ++k) {
        if (host->iterative || host->result(k) == nullptr) host->compute_deep(k);
      }

      if (!host->iterative || host->cycle_cells.empty()) return;
      std::vector<SheetCell> p;
      for (std::uint32_t k = 0; k < host->slot_count(); ++k) {
        if (host->provisional.count(host->slot_cell(k))) p.push_back(host->slot_cell(k));
      }
      std::size_t n = std::max<std::size_t>(p.size(), 1);
      std::size_t limit =
          std::min<std::size_t>(std::max<std::size_t>(10'000'000 / n, 1), wb.calc.max_iterations);
      if (limit >= 2) {
        while (true) {
          if (host->cycle_cells.empty()) break;
          bool all = true;
          for (const auto& c : host->cycle_cells) {
            const Value* r = host->result(c);
            if (!r) continue;
            if (!converged(*r, host->previous(c), wb.calc.max_change)) {
              all = false;
              break;
            }
          }
          if (all) break;
          host->restart(p);
          for (const auto& c : p) host->compute(c);
          ++rounds;
          if (rounds == limit) break;
        }
      }
      if (profile) {
        std::fprintf(stderr, "  iterative calculation: %zu passes over %zu formulas\n", rounds,
                     host->provisional.size());
      }
    });
    if (profile)
      std::fprintf(stderr, "  eval %zu formulas %.1f ms (order %.1f ms)\n", host->result_count(),
                   prof_now() - t0, order_ms);
    double t1 = prof_now();
    random = rnd;
    // A circular reference this pass did not compute is still there: its notice stays, ahead of
    // those found now, until a pass computes the cell again or an edit takes the formula away.
    std::vector<SheetCell> still;
    std::unordered_set<SheetCell, SheetCellHash> kept;
    for (const auto& c : circular) {
      if (host->result(c) == nullptr && shows_circular(wb, c) && kept.insert(c).second)
        still.push_back(c);
    }
    still.insert(still.end(), host->circular.begin(), host->circular.end());
    circular = std::move(still);
    formula_count = host->result_count();

    // Values: a cell is taken for writing only when its value changes, so an
    // unchanged result keeps the cell band shared with earlier copies.
    // The slots are in sorted order, which is the store's: each sheet's
    // cells are compared and written in one walk of its store.
    std::vector<std::uint32_t> changed;
    // Appends to `changed` the slots from..from+count-1 that find(from, to,
    // out) reports for its stretch, in slot order. The comparisons only read:
    // a long run of slots is cut into stretches walked on the threads and
    // joined in order.
    const auto collect_changed = [&](std::uint32_t from, std::uint32_t count, auto&& find) {
      if (threads < 2 || count < kMinParallelPass) {
        find(from, from + count, changed);
        return;
      }
      const std::size_t parts = pool().size() * 2;
      std::vector<std::vector<std::uint32_t>> found(parts);
      share_out_in_parts(parts, [&](std::size_t j) {
        const auto a = static_cast<std::uint32_t>(from + std::uint64_t{count} * j / parts);
        const auto b = static_cast<std::uint32_t>(from + std::uint64_t{count} * (j + 1) / parts);
        if (a < b) find(a, b, found[j]);
      });
      for (const auto& f : found) changed.insert(changed.end(), f.begin(), f.end());
    };
    if (first && stored != nullptr) {
      // The cells as the full recalculation found them: nothing has written
      // the workbook since.
      collect_changed(0, static_cast<std::uint32_t>(host->slot_count()),
                      [&](std::uint32_t from, std::uint32_t to, std::vector<std::uint32_t>& out) {
                        for (std::uint32_t k = from; k < to; ++k) {
                          const Value* v = host->result(k);
                          if (v != nullptr && !((*stored)[prepared->built_index[k]]->value == *v))
                            out.push_back(k);
                        }
                      });
    }
    // Writes the values of `count` slots (slot(i) the i-th, in slot order)
    // for which want() holds, each sheet's in one walk of its store that
    // compares and writes; a sheet is taken for writing only when a value
    // of it changes.
    // Long lists of values are written band by band on the threads, each
    // band by one: a result read and a cell written apart from every other.
    const auto write_back = [&](std::size_t count, auto&& slot, auto&& want) {
      for (std::size_t i = 0; i < count;) {
        const std::uint64_t s = host->slot_cell(slot(i)).sheet;
        std::size_t end = i + 1;
        while (end < count && host->slot_cell(slot(end)).sheet == s) ++end;
        const auto* sheet = wb.sheet(s);
        const std::size_t from =
            sheet == nullptr
                ? end
                : i + sheet->cells.find_sorted(
                          end - i, [&](std::size_t j) { return host->slot_cell(slot(i + j)).cell; },
                          [&](std::size_t j, const cellwright_model::cell::Cell& c) {
                            return want(slot(i + j), c);
                          });
        if (from < end) {
          wb.sheet_mut(s)->cells.update_sorted(
              end - from, [&](std::size_t j) { return host->slot_cell(slot(from + j)).cell; },
              [&](std::size_t j, const cellwright_model::cell::Cell& c) {
                return want(slot(from + j), c);
              },
              [&](std::size_t j, cellwright_model::cell::Cell& c) {
                c.value = *host->result(slot(from + j));
              },
              end - from >= kMinParallelPass ? share : cellwright_model::store::ShareOut());
        }
        i = end;
      }
    };
    const auto differs = [&](std::uint32_t k, const cellwright_model::cell::Cell& c) {
      const Value* v = host->result(k);
      return v != nullptr && !(c.value == *v);
    };
    const std::uint32_t walked_from = first && stored != nullptr ? host->slot_count() : 0;
    for (std::uint32_t k = walked_from; k < host->slot_count();) {
      const std::uint64_t s = host->slot_cell(k).sheet;
      std::uint32_t end = k + 1;
      bool ascending = true;
      for (; end < host->slot_count() && host->slot_cell(end).sheet == s; ++end)
        ascending = ascending && host->slot_cell(end - 1).cell < host->slot_cell(end).cell;
      const auto* sheet = wb.sheet(s);
      const std::uint32_t count = end - k;
      // A full recalculation's pass, whose results mostly match the stored
      // values, compares on the threads; the pass after an edit, whose new
      // formulas all change, compares and writes in one walk.
      if (first && sheet != nullptr && ascending && threads > 1 && count >= kMinParallelPass &&
          std::uint64_t{count} * 4 >= sheet->cells.len()) {
        // Slots from..to-1 against the rows they stand in.
        const auto walk = [&](std::uint32_t from, std::uint32_t to,
                              std::vector<std::uint32_t>& out) {
          std::uint32_t i = from;
          sheet->cells.for_each_row(host->slot_cell(from).cell.row,
                                    host->slot_cell(to - 1).cell.row,
                                    [&](const cellwright_model::store::Row& row) {
                                      for (std::uint32_t c = 0; c < row.size() && i < to; ++c) {
                                        const CellRef pos(row.row(), row.col_at(c));
                                        while (i < to && host->slot_cell(i).cell < pos) ++i;
                                        if (i == to || host->slot_cell(i).cell != pos) continue;
                                        if (const Value* v = host->result(i);
                                            v != nullptr && !(row.cell_at(c).value == *v))
                                          out.push_back(i);
                                        ++i;
                                      }
                                    });
        };
        // Their changes are written below.
        collect_changed(k, count, walk);
      } else {
        const std::uint32_t from = k;
        write_back(
            count, [&](std::size_t i) { return static_cast<std::uint32_t>(from + i); }, differs);
      }
      k = end;
    }
    write_back(
        changed.size(), [&](std::size_t i) { return changed[i]; },
        [](std::uint32_t, const cellwright_model::cell::Cell&) { return true; });

    std::vector<SheetCell> rerun;
    std::vector<std::pair<std::uint64_t, RangeRef>> shrunk;
    std::vector<SheetCell> deps;
    // Nothing to place or clear when the pass spilled nothing and no sheet
    // records a spill.
    bool any_spill = !host->spills.empty();
    for (std::size_t s = 0; s < wb.sheets.size() && !any_spill; ++s) {
      const auto* sheet = wb.sheet(s);
      any_spill = sheet != nullptr && !sheet->spill_ranges.empty();
    }
    const std::size_t dirty_count = !any_spill ? 0
                                    : first    ? prepared->formulas.size()
                                               : dirty.size();
    for (std::size_t i = 0; i < dirty_count; ++i) {
      const SheetCell& d = first ? prepared->formulas[i].cell : dirty[i];
      const auto* sheet = wb.sheet(d.sheet);
      if (!sheet) continue;
      auto sp = host->spills.find(d);
      std::optional<RangeRef> old;
      if (auto it = sheet->spill_ranges.find(d.cell); it != sheet->spill_ranges.end())
        old = it->second;
      if (!old && sp == host->spills.end()) continue;
      auto* m = wb.sheet_mut(d.sheet);
      if (old) {
        remove_spilled(*m, *old);
        m->spill_ranges.erase(d.cell);
      }
      std::optional<RangeRef> area;
      bool refused = false;
      if (sp != host->spills.end()) {
        const Array& a = *sp->second;
        std::uint32_t end_row = sat_add(d.cell.row, static_cast<std::uint32_t>(a.rows - 1));
        std::uint32_t end_col = sat_add(d.cell.col, static_cast<std::uint32_t>(a.cols - 1));
        RangeRef target(d.cell, CellRef(end_row, end_col));
        refused = end_row > kMaxRow || end_col > kMaxCol;
        if (!refused) {
          for (std::uint32_t r = target.start.row; r <= target.end.row && !refused; ++r) {
            for (std::uint32_t c = target.start.col; c <= target.end.col; ++c) {
              if (r == d.cell.row && c == d.cell.col) continue;
              const auto* other = m->cells.get(r, c);
              if ((other && (!other->value.is_empty() || other->formula)) ||
                  (!other && m->spill_values.count(CellRef(r, c)))) {
                refused = true;
                break;
              }
            }
          }
        }
        if (!refused) {
          for (const auto& mg : m->merges) {
            if (mg.intersection(target)) refused = true;
          }
          // A table's cells are its own: an array inside one, or one whose spill would
          // reach into one, shows #SPILL! as in Excel.
          for (const auto& t : m->tables) {
            if (t.range.intersection(target)) refused = true;
          }
        }
        if (refused) {
          if (auto* c = m->cells.get_mut(d.cell.row, d.cell.col))
            c->value = Value(CellError::Spill);
        } else {
          std::size_t i = 0;
          for (std::uint32_t r = target.start.row; r <= target.end.row; ++r) {
            for (std::uint32_t c = target.start.col; c <= target.end.col; ++c, ++i) {
              if (r == d.cell.row && c == d.cell.col) continue;
              m->spill_values[CellRef(r, c)] = i < a.data.size() ? a.data[i] : Value();
            }
          }
          m->spill_ranges[d.cell] = target;
          area = target;
        }
      }
      std::optional<RangeRef> changed;
      if (old && area) {
        changed = bounding(*old, *area);
      } else if (area) {
        changed = area;
      } else if (old) {
        changed = old;
      }
      if (changed) {
        deps.clear();
        graph.dependents_of_range(d.sheet, *changed, deps);
        for (const auto& x : deps) {
          if (!(x == d)) rerun.push_back(x);
        }
      }
      if (old && !(area && area->contains_range(*old))) shrunk.emplace_back(d.sheet, *old);
    }

    if (volatile_rerun && !host->spills.empty()) {
      for (const auto& v : graph.volatile_cells()) rerun.push_back(v);
      volatile_rerun = false;
    }
    blocked_by(wb, graph, shrunk, rerun);
    if (profile) std::fprintf(stderr, "  write-back %.1f ms\n", prof_now() - t1);
    sort_unique(rerun);
    prepared = nullptr;
    if (rerun.empty() || passes >= kMaxPasses) break;
    dirty = dirty_closure(rerun);
  }
}

Value evaluate(const Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t col,
               std::string_view text, std::optional<double> now) {
  if (!text.empty() && text[0] == '=') text.remove_prefix(1);
  auto r = cellwright_formula::parser::parse_syntax(text, false);
  if (std::holds_alternative<cellwright_formula::parser::ParseError>(r))
    return Value(CellError::Name);
  return evaluate_expr(wb, sheet, row, col, std::get<cellwright_formula::ast::Expr>(r), now);
}

Value evaluate_expr(const Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t col,
                    const cellwright_formula::ast::Expr& expr, std::optional<double> fixed) {
  std::uint64_t rnd = 0x123456789ABCDEF0ULL;
  double now = 46302.5;
  if (fixed) {
    now = *fixed;
  } else if (cellwright_core::date::unix_now_ms()) {
    now = now_serial();
  }
  PassHost host(wb, {}, rnd, now);
  Value out;
  detail::with_large_stack([&] {
    eval::Evaluator ev(host, sheet, row, col);
    out = ev.result(expr);
  });
  return out;
}

}  // namespace cellwright_calc::recalc
