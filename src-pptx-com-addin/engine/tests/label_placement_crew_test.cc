// The placement's crew: the process's helper threads share out the items of
// a step with its caller. Every item must be done exactly once and before
// the step returns, however many callers share the helpers at once and
// whether a step's items start steps of their own (attempts side by side,
// each with its own steps); cheap steps stay on the caller; and the helpers
// are started once, not for every step.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "label_placement/crew.h"

namespace lp = plv_pptx_engine::label_placement;

namespace {

// Runs one step of n items on `crew` and checks that each was done once.
void expect_each_once(lp::Crew& crew, std::size_t n, std::size_t least) {
  std::vector<std::atomic<int>> seen(n);
  crew.each(n, least, [&](std::size_t first, std::size_t last) {
    ASSERT_LE(first, last);
    ASSERT_LE(last, n);
    for (std::size_t k = first; k < last; ++k) seen[k].fetch_add(1);
  });
  for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(seen[k].load(), 1) << "item " << k << " of " << n;
}

TEST(LabelPlacementCrew, EverySeatOfAStepIsOffered) {
  // The caller wakes a helper for every seat. Seven items that each wait
  // until all seven are under way can only finish when all six seats were
  // taken; a helper left asleep would leave the step waiting out the bound
  // (a minute) and the test failing. The helpers
  // are all asleep first, so none finds the step without being woken (the
  // first test here, before others leave wake-ups behind that may let a
  // helper return from its wait unasked).
  lp::Crew crew(7);
  if (crew.size() < 7) GTEST_SKIP() << "fewer than six helpers could be started";
  lp::Helpers& helpers = lp::Helpers::shared();
  const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (helpers.asleep() < helpers.reserve(0) && std::chrono::steady_clock::now() < bound) {
    std::this_thread::yield();
  }
  ASSERT_EQ(helpers.asleep(), helpers.reserve(0));
  std::mutex m;
  std::condition_variable all_in;
  int inside = 0;
  bool met = true;
  crew.each(7, [&](std::size_t first, std::size_t last) {
    ASSERT_EQ(last, first + 1);
    std::unique_lock<std::mutex> lock(m);
    ++inside;
    all_in.notify_all();
    if (!all_in.wait_for(lock, std::chrono::minutes(1), [&] { return inside == 7; })) met = false;
  });
  EXPECT_TRUE(met);
  EXPECT_EQ(inside, 7);
}

TEST(LabelPlacementCrew, EveryItemIsDoneOnceBeforeTheStepReturns) {
  struct Case {
    std::size_t helpers, n, least;
  };
  const Case cases[] = {
      {0, 1000, 1}, {1, 1, 1},      {1, 2, 1},    {3, 7, 1},     {7, 8, 1},    {7, 63, 1},
      {7, 64, 1},   {7, 65, 1},     {7, 1009, 1}, {7, 20000, 1}, {7, 200, 64}, {7, 127, 64},
      {7, 128, 64}, {12, 5003, 16}, {30, 999, 1}, {40, 4000, 1},
  };
  for (const Case& c : cases) {
    lp::Crew crew(c.helpers);
    EXPECT_GE(crew.size(), 1u);
    EXPECT_LE(crew.size(), c.helpers + 1);
    // The same crew again: helpers kept between steps take the next one.
    for (int round = 0; round < 3; ++round) expect_each_once(crew, c.n, c.least);
  }
  lp::Crew crew(7);
  crew.each(0, [](std::size_t, std::size_t) { FAIL() << "no items, no call"; });
}

TEST(LabelPlacementCrew, CallersSharingTheHelpersAndNestedStepsEachGetTheirOwnItems) {
  // Four threads run steps at once, as layouts of two charts on a helper
  // program's worker and a benchmark's threads can; each step's items start
  // steps of their own, as attempts side by side do. Each item of every step
  // must be done once, by the body of its own step.
  std::vector<std::thread> callers;
  std::atomic<int> faults{0};
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&faults, t] {
      for (int round = 0; round < 20; ++round) {
        lp::Crew outer(7);
        const std::size_t n = 5 + static_cast<std::size_t>((t * 7 + round) % 9);
        std::vector<std::atomic<int>> seen(n);
        std::vector<std::atomic<long>> sums(n);
        outer.each(n, [&](std::size_t first, std::size_t last) {
          for (std::size_t k = first; k < last; ++k) {
            seen[k].fetch_add(1);
            lp::Crew inner(3);
            const std::size_t m = 300 + k * 37;
            std::vector<std::atomic<int>> marks(m);
            inner.each(m, [&](std::size_t a, std::size_t b) {
              for (std::size_t j = a; j < b; ++j) marks[j].fetch_add(1);
            });
            long sum = 0;
            for (std::size_t j = 0; j < m; ++j) sum += marks[j].load();
            sums[k] = sum;
            if (sum != static_cast<long>(m)) faults.fetch_add(1);
          }
        });
        for (std::size_t k = 0; k < n; ++k) {
          if (seen[k].load() != 1 || sums[k].load() != static_cast<long>(300 + k * 37)) {
            faults.fetch_add(1);
          }
        }
      }
    });
  }
  for (std::thread& c : callers) c.join();
  EXPECT_EQ(faults.load(), 0);
}

TEST(LabelPlacementCrew, StepsTooSmallForAHelperRunOnTheCaller) {
  lp::Crew crew(7);
  ASSERT_GT(crew.size(), 1u) << "no helper could be started";
  struct Case {
    std::size_t n, least;
    bool caller_only;
  };
  // Fewer than twice `least` items: the caller alone, in one call.
  for (const Case& c : {Case{1, 1, true}, Case{127, 64, true}, Case{63, 64, true},
                        Case{31, 16, true}, Case{5000, 64, false}}) {
    std::mutex m;
    std::set<std::thread::id> threads;
    int calls = 0;
    crew.each(c.n, c.least, [&](std::size_t first, std::size_t last) {
      std::lock_guard<std::mutex> lock(m);
      threads.insert(std::this_thread::get_id());
      ++calls;
      if (c.caller_only) {
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(last, c.n);
      }
    });
    if (c.caller_only) {
      EXPECT_EQ(calls, 1) << c.n;
      EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()}) << c.n;
    } else {
      // Sliced for the helpers, whoever ends up taking the slices.
      EXPECT_GT(calls, 1) << c.n;
    }
  }
}

TEST(LabelPlacementCrew, HelpersAreStartedOnceAndKept) {
  // However many crews and steps, the threads that take part are the caller
  // and the process's few helpers, not new threads for each step.
  const std::size_t kept = lp::Helpers::shared().reserve(7);
  std::mutex m;
  std::set<std::thread::id> threads;
  for (int step = 0; step < 200; ++step) {
    lp::Crew crew(7);
    crew.each(4096, [&](std::size_t, std::size_t) {
      // Enough work per slice that helpers get to take some.
      volatile double x = 0;
      for (int k = 0; k < 200; ++k) x = x + k;
      std::lock_guard<std::mutex> lock(m);
      threads.insert(std::this_thread::get_id());
    });
  }
  EXPECT_EQ(lp::Helpers::shared().reserve(7), kept);
  // Other tests of this program may have asked for more helpers; none of
  // those started here.
  EXPECT_LE(threads.size(), lp::Helpers::shared().reserve(0) + 1);
  EXPECT_LE(lp::Helpers::shared().reserve(0), lp::Helpers::kMost);
}

}  // namespace
