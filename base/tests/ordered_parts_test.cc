#include "plv_base/ordered_parts.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/tests/one_core.h"

namespace op = plv_base::ordered_parts;

namespace {

// What one run did, in the order it happened where order matters.
struct Trace {
  std::vector<int> measured;  // times each part was measured
  int first_calls = 0;        // first(): once, on the caller
  bool first_after_measures = true;
  std::vector<int> made;           // times each part was made
  std::vector<std::size_t> joins;  // parts joined, in the order joined
  bool joins_after_first = true;
  bool joined_on_caller = true;
  std::string text;  // the parts' texts as joined
};

// A run of `parts` parts whose part k is the text "<k>;" and is joined by
// appending it; each part reads every part's measure, as a maker may.
Trace traced_run(std::size_t parts, std::size_t helpers, op::Join join) {
  Trace t;
  t.measured.assign(parts, 0);
  t.made.assign(parts, 0);
  std::vector<std::atomic<int>> measured(parts);
  std::vector<std::atomic<int>> made(parts);
  std::vector<std::size_t> sizes(parts);
  std::atomic<bool> first_done{false};
  const auto caller = std::this_thread::get_id();
  std::mutex m;
  op::run<std::string>(
      {.parts = parts, .helpers = helpers, .join = join, .ahead = 2},
      [&](std::size_t k) {
        ++measured[k];
        sizes[k] = std::to_string(k).size() + 1;
      },
      [&] {
        for (std::size_t k = 0; k < parts; ++k)
          if (measured[k] != 1) t.first_after_measures = false;
        ++t.first_calls;
        t.text += "0;";
        first_done = true;
      },
      [&](std::size_t k) {
        ++made[k];
        std::string part = std::to_string(k) + ";";
        // Every part's measure is there for every maker.
        if (sizes[k] != part.size()) part = "unmeasured;";
        return part;
      },
      [&](std::size_t k, std::string part) {
        std::lock_guard lock(m);
        if (!first_done) t.joins_after_first = false;
        if (std::this_thread::get_id() != caller) t.joined_on_caller = false;
        t.joins.push_back(k);
        t.text += part;
      });
  for (std::size_t k = 0; k < parts; ++k) {
    t.measured[k] = measured[k];
    t.made[k] = made[k];
  }
  return t;
}

std::string expected_text(std::size_t parts) {
  std::string text;
  for (std::size_t k = 0; k < parts; ++k) text += std::to_string(k) + ";";
  return text;
}

}  // namespace

// Whatever the count of parts and helpers and wherever the parts are joined,
// every part is measured once before the caller's own first part, every
// other part made once and joined once in order after it.
TEST(OrderedParts, EveryPartIsMadeOnceAndJoinedInOrder) {
  for (const op::Join join : {op::Join::anywhere, op::Join::on_caller}) {
    for (const std::size_t parts : {1u, 2u, 7u, 40u}) {
      for (const std::size_t helpers : {0u, 1u, 3u, 6u}) {
        SCOPED_TRACE(::testing::Message() << "parts " << parts << ", helpers " << helpers
                                          << ", on caller " << (join == op::Join::on_caller));
        const Trace t = traced_run(parts, helpers, join);
        EXPECT_EQ(t.first_calls, 1);
        EXPECT_TRUE(t.first_after_measures);
        EXPECT_TRUE(t.joins_after_first);
        for (std::size_t k = 0; k < parts; ++k) {
          EXPECT_EQ(t.measured[k], 1) << k;
          EXPECT_EQ(t.made[k], k == 0 ? 0 : 1) << k;
        }
        std::vector<std::size_t> in_order(parts > 0 ? parts - 1 : 0);
        for (std::size_t k = 0; k < in_order.size(); ++k) in_order[k] = k + 1;
        EXPECT_EQ(t.joins, in_order);
        EXPECT_EQ(t.text, expected_text(parts));
        if (join == op::Join::on_caller) {
          EXPECT_TRUE(t.joined_on_caller);
        }
      }
    }
  }
}

// Parts joined on the caller's thread wait there at most `ahead` at a time,
// however slowly the caller joins them: a sink's text is never held whole.
TEST(OrderedParts, PartsWaitingForTheCallerAreFew) {
  std::atomic<int> waiting{0};
  std::atomic<int> most{0};
  op::run<int>(
      {.parts = 60, .helpers = 6, .join = op::Join::on_caller, .ahead = 3}, [](std::size_t) {},
      [] {},
      [&](std::size_t k) {
        const int now = ++waiting;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        return static_cast<int>(k);
      },
      [&](std::size_t, int) {
        // A slow sink: the helpers run ahead of it as far as they may.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        --waiting;
      });
  EXPECT_GE(most.load(), 1);
  EXPECT_LE(most.load(), 3);

  // With none allowed to wait, one still may: the run ends.
  std::string text;
  op::run<std::string>(
      {.parts = 5, .helpers = 2, .join = op::Join::on_caller, .ahead = 0}, [](std::size_t) {},
      [&] { text += "0;"; }, [](std::size_t k) { return std::to_string(k) + ";"; },
      [&](std::size_t, std::string part) { text += part; });
  EXPECT_EQ(text, "0;1;2;3;4;");
}

// With helpers, parts are made side by side: each part here waits until
// another is being made at the same time (a generous bound keeps a broken
// pool from hanging the test).
TEST(OrderedParts, HelpersMakePartsBesideTheCaller) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one allowed core: the caller makes every part";
  EXPECT_GE(op::helpers_for(2), 1u);
  for (const op::Join join : {op::Join::anywhere, op::Join::on_caller}) {
    std::mutex m;
    std::condition_variable cv;
    int in_make = 0;
    bool met = false;
    op::run<int>(
        {.parts = 3, .helpers = 2, .join = join}, [](std::size_t) {}, [] {},
        [&](std::size_t k) {
          std::unique_lock lock(m);
          ++in_make;
          if (in_make >= 2) met = true;
          cv.notify_all();
          cv.wait_for(lock, std::chrono::seconds(30), [&] { return met; });
          --in_make;
          return static_cast<int>(k);
        },
        [](std::size_t, int) {});
    EXPECT_TRUE(met);
  }
}

// Confined to a single core, the caller makes every part itself, whatever
// the plan allows: a helper could only take the caller's core in turn. Each
// part here sleeps a little, so a helper offered the run would take some.
TEST(OrderedParts, OnOneAllowedCoreTheCallerMakesEveryPart) {
  plv_test::on_one_core([] {
    // A caller asks first, so that it may write the parts in place.
    EXPECT_EQ(op::helpers_for(6), 0u);
    for (const op::Join join : {op::Join::anywhere, op::Join::on_caller}) {
      const std::thread::id caller = std::this_thread::get_id();
      std::atomic<int> elsewhere{0};
      std::string text;
      op::run<std::string>(
          {.parts = 24, .helpers = 6, .join = join}, [](std::size_t) {}, [&] { text += "0;"; },
          [&](std::size_t k) {
            if (std::this_thread::get_id() != caller) ++elsewhere;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return std::to_string(k) + ";";
          },
          [&](std::size_t, std::string part) { text += part; });
      EXPECT_EQ(elsewhere.load(), 0);
      EXPECT_EQ(text, expected_text(24));
    }
  });
}

// A failure anywhere stops the run and reaches the caller, with no part
// joined after the one that failed and no thread left waiting.
TEST(OrderedParts, AFailureStopsTheRunAndIsThrownToTheCaller) {
  enum class Where { measure, first, make, join };
  for (const op::Join join : {op::Join::anywhere, op::Join::on_caller}) {
    for (const Where where : {Where::measure, Where::first, Where::make, Where::join}) {
      for (const std::size_t helpers : {0u, 4u}) {
        SCOPED_TRACE(::testing::Message()
                     << "where " << static_cast<int>(where) << ", helpers " << helpers);
        std::vector<std::size_t> joined;
        std::mutex m;
        try {
          op::run<std::size_t>(
              {.parts = 20, .helpers = helpers, .join = join},
              [&](std::size_t k) {
                if (where == Where::measure && k == 5) throw std::runtime_error("measure 5");
              },
              [&] {
                if (where == Where::first) throw std::runtime_error("first");
              },
              [&](std::size_t k) {
                if (where == Where::make && k == 7) throw std::runtime_error("make 7");
                return k;
              },
              [&](std::size_t k, std::size_t) {
                if (where == Where::join && k == 9) throw std::runtime_error("join 9");
                std::lock_guard lock(m);
                joined.push_back(k);
              });
          ADD_FAILURE() << "no failure came back";
        } catch (const std::runtime_error& e) {
          const std::string what = e.what();
          EXPECT_EQ(what, where == Where::measure ? "measure 5"
                          : where == Where::first ? "first"
                          : where == Where::make  ? "make 7"
                                                  : "join 9");
        }
        // Joins stay in order up to the failure.
        for (std::size_t i = 0; i < joined.size(); ++i) EXPECT_EQ(joined[i], i + 1);
        if (where == Where::measure || where == Where::first) {
          EXPECT_TRUE(joined.empty());
        } else if (where == Where::make) {
          EXPECT_LE(joined.size(), 6u);
        } else {
          EXPECT_LE(joined.size(), 8u);
        }
      }
    }
  }
}

// Runs on two threads at once share the process's helpers and each gets its
// own parts, whole and in order.
TEST(OrderedParts, RunsOnTwoThreadsAtOnceKeepTheirOwnParts) {
  Trace a, b;
  std::thread other([&] { a = traced_run(300, 6, op::Join::anywhere); });
  b = traced_run(300, 6, op::Join::on_caller);
  other.join();
  EXPECT_EQ(a.text, expected_text(300));
  EXPECT_EQ(b.text, expected_text(300));
}

// A child made by fork() has none of its parent's helpers: its caller makes
// every part itself, and the run ends as in the parent.
TEST(OrderedParts, AForkedChildRunsWithoutItsParentsHelpers) {
  // The parent's helpers exist (and may be parked holding nothing) first.
  ASSERT_EQ(traced_run(40, 6, op::Join::anywhere).text, expected_text(40));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool ok = op::helpers_for(6) == 0 &&
                    traced_run(40, 6, op::Join::anywhere).text == expected_text(40) &&
                    traced_run(40, 6, op::Join::on_caller).text == expected_text(40);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
