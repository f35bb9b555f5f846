// The placement's crew: the process's helper threads share out the items of
// a step with its caller. Every item must be done exactly once and before
// the step returns, however many callers share the helpers at once and
// whether a step's items start steps of their own (attempts side by side,
// each with its own steps); cheap steps stay on the caller; the helpers
// are started once, not for every step, and none is lost to a step that
// ended before it was woken; a child process without its parent's threads
// runs steps alone and ends; and helpers stop whatever they are doing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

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

// Waits (up to a minute) until `done` holds.
template <typename Done>
bool eventually(Done done) {
  const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done() && std::chrono::steady_clock::now() < bound) std::this_thread::yield();
  return done();
}

// Once every helper of `pool` is idle (those of the last step leave it just
// after it returns), runs a step whose first crew.size() items each wait
// until all of them are under way, which only finishes when every seat was
// taken: a helper left asleep leaves the step waiting out the bound (a
// minute) and the result false. `more` items a thread follow them, so that
// a step of many slices wakes its seats one thread after another, and one
// of a slice a thread has its caller wake them all.
bool every_seat_joins(lp::Crew& crew, lp::Helpers& pool = lp::Helpers::shared(),
                      std::size_t more = 0) {
  if (!eventually([&] { return pool.idle() == pool.reserve(0); })) return false;
  const std::size_t threads = crew.size();
  std::mutex m;
  std::condition_variable all_in;
  std::size_t inside = 0;
  bool met = true;
  std::atomic<std::size_t> done{0};
  crew.each(threads * (1 + more), [&](std::size_t first, std::size_t last) {
    EXPECT_EQ(last, first + 1);
    done.fetch_add(1);
    if (first >= threads) return;
    std::unique_lock<std::mutex> lock(m);
    ++inside;
    all_in.notify_all();
    if (!all_in.wait_for(lock, std::chrono::minutes(1), [&] { return inside == threads; })) {
      met = false;
    }
  });
  return met && inside == threads && done.load() == threads * (1 + more);
}

TEST(LabelPlacementCrew, EverySeatOfAStepIsOffered) {
  // Every seat's helper is woken, by the caller or by a helper of the same
  // step. The helpers are all parked first, so none finds the step without
  // being woken; a step that wakes too few never finishes.
  lp::Crew crew(7);
  if (crew.size() < 7) GTEST_SKIP() << "fewer than six helpers could be started";
  lp::Helpers& helpers = lp::Helpers::shared();
  ASSERT_TRUE(eventually([&] { return helpers.asleep() == helpers.reserve(0); }));
  EXPECT_TRUE(every_seat_joins(crew));
  // Again right after, its helpers still looking for a step or parked.
  EXPECT_TRUE(every_seat_joins(crew));
  // Steps of many slices, their seats woken by the step's threads in turn.
  for (const std::size_t more : {2u, 9u}) {
    ASSERT_TRUE(eventually([&] { return helpers.asleep() == helpers.reserve(0); }));
    EXPECT_TRUE(every_seat_joins(crew, helpers, more)) << more;
    EXPECT_TRUE(every_seat_joins(crew, helpers, more)) << more;
  }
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

TEST(LabelPlacementCrew, AStepStartedAheadIsDoneOnceByTheTimeItIsWaitedFor) {
  // A step started ahead runs beside its caller, which meanwhile runs steps
  // of its own on the same crew (as the placement's caller does not, but
  // its attempts side by side share the helpers): every item of both is
  // done once, the ahead step's by the time wait() returns, whatever the
  // crew's size, the step's and its slices'. A step left unwaited is
  // waited for when it ends.
  struct Case {
    std::size_t helpers, n, least;
  };
  const Case cases[] = {{0, 300, 1},  {1, 1, 1},    {1, 2, 1},      {1, 700, 1},
                        {2, 5, 1},    {2, 513, 1},  {3, 64, 1},     {7, 8, 1},
                        {7, 1009, 1}, {7, 200, 64}, {12, 5003, 16}, {30, 999, 1}};
  for (const Case& c : cases) {
    lp::Crew crew(c.helpers);
    for (int round = 0; round < 4; ++round) {
      std::vector<std::atomic<int>> seen(c.n);
      {
        std::unique_ptr<lp::Crew::Ahead> ahead =
            crew.ahead(c.n, c.least, [&](std::size_t first, std::size_t last) {
              ASSERT_LE(first, last);
              ASSERT_LE(last, c.n);
              for (std::size_t k = first; k < last; ++k) seen[k].fetch_add(1);
            });
        expect_each_once(crew, 257, 1);
        if (round % 2 == 0) {
          ahead->wait();
          for (std::size_t k = 0; k < c.n; ++k) {
            ASSERT_EQ(seen[k].load(), 1) << "item " << k << " of " << c.n;
          }
          ahead->wait();  // a second wait does nothing more
        }
      }
      for (std::size_t k = 0; k < c.n; ++k) {
        ASSERT_EQ(seen[k].load(), 1) << "item " << k << " of " << c.n << ", round " << round;
      }
    }
  }
  lp::Crew crew(7);
  crew.ahead(0, 1, [](std::size_t, std::size_t) { FAIL() << "no items, no call"; })->wait();
}

TEST(LabelPlacementCrew, AStepAheadWithoutAHelperRunsInTheWait) {
  // Without a helper, or too small for one, the whole step runs on the
  // caller when it waits, in one call: after what the caller did meanwhile.
  lp::Crew alone(0);
  lp::Crew crew(7);
  ASSERT_GT(crew.size(), 1u) << "no helper could be started";
  struct Case {
    lp::Crew* crew;
    std::size_t n, least;
  };
  for (const Case& c :
       {Case{&alone, 1, 1}, Case{&alone, 900, 1}, Case{&crew, 1, 1}, Case{&crew, 127, 64}}) {
    int calls = 0;
    int later = 0;
    int seen_later = -1;
    std::thread::id by;
    auto ahead = c.crew->ahead(c.n, c.least, [&](std::size_t first, std::size_t last) {
      ++calls;
      by = std::this_thread::get_id();
      seen_later = later;
      EXPECT_EQ(first, 0u);
      EXPECT_EQ(last, c.n);
    });
    EXPECT_EQ(calls, 0) << c.n;
    later = 1;
    ahead->wait();
    EXPECT_EQ(calls, 1) << c.n;
    EXPECT_EQ(seen_later, 1) << c.n;
    EXPECT_EQ(by, std::this_thread::get_id()) << c.n;
  }
}

TEST(LabelPlacementCrew, StepsAheadFromInsideStepsOnSmallCrews) {
  // Attempts side by side start steps ahead from inside a step of their
  // own, on crews of one, two or three seats (a machine of two cores),
  // while other callers hold some of the helpers: no step may wait for a
  // seat that none will take, and every item is done once.
  std::vector<std::thread> callers;
  std::atomic<int> faults{0};
  for (int t = 0; t < 3; ++t) {
    callers.emplace_back([&faults, t] {
      for (int round = 0; round < 30; ++round) {
        lp::Crew outer(1 + static_cast<std::size_t>(t));
        const std::size_t n = 2 + static_cast<std::size_t>(round % 3);
        outer.each(n, [&](std::size_t first, std::size_t last) {
          for (std::size_t k = first; k < last; ++k) {
            lp::Crew inner(static_cast<std::size_t>(round + t + static_cast<int>(k)) % 3);
            const std::size_t m = 100 + k * 211 + static_cast<std::size_t>(round);
            std::vector<std::atomic<int>> marks(m);
            std::vector<std::atomic<int>> own(m);
            auto ahead = inner.ahead(m, 1, [&](std::size_t a, std::size_t b) {
              for (std::size_t j = a; j < b; ++j) marks[j].fetch_add(1);
            });
            inner.each(m, [&](std::size_t a, std::size_t b) {
              for (std::size_t j = a; j < b; ++j) own[j].fetch_add(1);
            });
            ahead->wait();
            for (std::size_t j = 0; j < m; ++j) {
              if (marks[j].load() != 1 || own[j].load() != 1) faults.fetch_add(1);
            }
          }
        });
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

TEST(LabelPlacementCrew, ASeatNoOneWokeIsIdleAgain) {
  // A step of one slice offered to six parked helpers is done by its caller
  // before most of them are woken. Those seats must come back: otherwise
  // each such step keeps a few helpers, and later steps find too few to
  // take their seats.
  lp::Helpers pool;
  ASSERT_EQ(pool.reserve(6), 6u);
  ASSERT_TRUE(eventually([&] { return pool.asleep() == 6 && pool.idle() == 6; }));
  std::function<void(std::size_t, std::size_t)> body = [](std::size_t, std::size_t) {};
  for (int step = 0; step < 50; ++step) {
    auto job = std::make_shared<lp::Helpers::Job>();
    job->body = &body;
    job->count = 1;
    pool.run(job, 6);
    EXPECT_EQ(job->done.load(), 1u);
  }
  EXPECT_TRUE(eventually([&] { return pool.idle() == 6; })) << pool.idle() << " idle";
  lp::Crew crew(6, pool);
  EXPECT_TRUE(every_seat_joins(crew, pool));
}

TEST(LabelPlacementCrew, AChildProcessRunsStepsAloneAndEnds) {
  // A child made by fork() has none of its parent's helper threads but
  // their seats as the parent left them: its steps are done by the caller,
  // each item once, and its helpers end (as at the process's exit) without
  // waiting for threads that are not there.
  auto pool = std::make_unique<lp::Helpers>();
  {
    lp::Crew parent(7, *pool);
    expect_each_once(parent, 4000, 1);
  }
  // Every helper parked first: one in the middle of freeing its job when
  // the process forks would leave the child an allocator locked for ever
  // (the sanitizers' allocator has no fork handlers).
  lp::Helpers& shared = lp::Helpers::shared();
  ASSERT_TRUE(eventually(
      [&] { return pool->asleep() == pool->reserve(0) && shared.asleep() == shared.reserve(0); }));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(60);  // a child that hangs ends by the signal, which fails the test
    int faults = 0;
    for (int step = 0; step < 30; ++step) {
      lp::Crew crew(7, *pool);
      const std::size_t n = 1 + static_cast<std::size_t>(step) * 97;
      std::vector<int> seen(n, 0);
      crew.each(n, [&](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k) ++seen[k];
      });
      for (int s : seen) faults += s != 1;
    }
    pool.reset();
    ::_exit(faults == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "an item done other than once in the child";
  // The parent's helpers are unharmed.
  lp::Crew parent(7, *pool);
  expect_each_once(parent, 4000, 1);
  EXPECT_TRUE(every_seat_joins(parent, *pool));
}

TEST(LabelPlacementCrew, ManyStepsInARowWithHelpersLookingParkedAndLate) {
  // Steps of every size one after another, some right after the last (its
  // helpers still looking or still leaving it), some once every helper has
  // parked; and a helper that comes late to a step finds it done and takes
  // nothing.
  lp::Crew crew(7);
  lp::Helpers& helpers = lp::Helpers::shared();
  for (int step = 0; step < 300; ++step) {
    const std::size_t n = 1 + static_cast<std::size_t>(step * 131 % 2500);
    expect_each_once(crew, n, step % 3 == 0 ? 16 : 1);
    if (step % 50 == 49) {
      ASSERT_TRUE(eventually([&] { return helpers.asleep() == helpers.reserve(0); }));
    }
  }
  EXPECT_TRUE(every_seat_joins(crew));
}

TEST(LabelPlacementCrew, AStepOnTheHelpersAwakeWakesNoneAndLosesNoSeat) {
  // each_awake() offers its step to helpers still looking for one alone.
  // With every helper parked, the caller does every item and the helpers
  // stay asleep; right after other steps, with helpers looking, every item
  // is still done once; and the seats it claimed and did not offer are idle
  // again, so the next step finds all of them.
  lp::Helpers pool;
  ASSERT_EQ(pool.reserve(6), 6u);
  lp::Crew crew(6, pool);
  ASSERT_TRUE(eventually([&] { return pool.asleep() == 6 && pool.idle() == 6; }));
  const std::thread::id caller = std::this_thread::get_id();
  for (const std::size_t n : {7u, 64u, 1000u}) {
    std::vector<std::atomic<int>> seen(n);
    std::atomic<bool> elsewhere{false};
    crew.each_awake(n, 1, [&](std::size_t first, std::size_t last) {
      if (std::this_thread::get_id() != caller) elsewhere = true;
      for (std::size_t k = first; k < last; ++k) seen[k].fetch_add(1);
    });
    for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(seen[k].load(), 1) << "item " << k;
    EXPECT_FALSE(elsewhere.load()) << "a parked helper took part in a step of " << n;
    EXPECT_EQ(pool.asleep(), 6u) << "a step of " << n << " woke a helper";
    EXPECT_EQ(pool.idle(), 6u) << "a step of " << n << " kept a seat";
  }
  for (int step = 0; step < 200; ++step) {
    const std::size_t n = 1 + static_cast<std::size_t>(step * 37 % 900);
    expect_each_once(crew, n, 1);
    std::vector<std::atomic<int>> seen(n);
    crew.each_awake(n, step % 2 == 0 ? 1 : 16, [&](std::size_t first, std::size_t last) {
      for (std::size_t k = first; k < last; ++k) seen[k].fetch_add(1);
    });
    for (std::size_t k = 0; k < n; ++k) ASSERT_EQ(seen[k].load(), 1) << "step " << step;
  }
  EXPECT_TRUE(eventually([&] { return pool.idle() == 6; })) << pool.idle() << " idle";
  EXPECT_TRUE(every_seat_joins(crew, pool));
}

TEST(LabelPlacementCrew, HelpersStopWhetherLookingOrParked) {
  // Helpers of a pool of their own end when it does: those still looking
  // right after a step, and those parked. (A pool that failed to stop one
  // would wait for it for ever.)
  for (const bool parked : {false, true}) {
    auto pool = std::make_unique<lp::Helpers>();
    {
      lp::Crew crew(5, *pool);
      ASSERT_EQ(crew.size(), 6u);
      expect_each_once(crew, 3000, 1);
      if (parked) {
        ASSERT_TRUE(eventually([&] { return pool->asleep() == 5; }));
      }
    }
    pool.reset();
  }
}

#if defined(__linux__)
TEST(LabelPlacementCrew, UsableCoresFollowTheAffinity) {
  // The cores a thread may run on, not the machine's: a process started
  // under taskset on one or two cores sizes its crew for those.
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(lp::usable_cores(), static_cast<std::size_t>(CPU_COUNT(&all)));
  std::vector<int> cores;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &all)) cores.push_back(c);
  }
  for (std::size_t want : {std::size_t{1}, std::size_t{2}}) {
    if (cores.size() < want) continue;
    cpu_set_t some;
    CPU_ZERO(&some);
    for (std::size_t k = 0; k < want; ++k) CPU_SET(cores[k], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(lp::usable_cores(), want);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  }
  EXPECT_EQ(lp::usable_cores(), static_cast<std::size_t>(CPU_COUNT(&all)));
}
#endif

}  // namespace
