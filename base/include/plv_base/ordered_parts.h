// A long text made in parts side by side and joined in order: a chart of
// ten thousand categories writes tens of megabytes of scene text and shape
// lines whose parts do not depend on each other. The parts are made by the
// caller and by a few helper threads the process keeps for such runs (a
// thread started per part costs as much as the part), taking the next part
// as each is done.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace plv_base::ordered_parts {

namespace detail {
// A body offered to the process's helpers: each that takes it runs it once.
struct Job {
  std::function<void()> body;
  std::size_t wanted = 0;  // helpers still wanted
  std::size_t active = 0;  // helpers running the body
};
// Offers the job to up to job.wanted helpers, and to no more than the cores
// the caller may run on leave beside it (none in a child made by fork(), or
// on a single allowed core).
void offer(Job& job);
// Withdraws the job and returns once no helper runs its body.
void finish(Job& job);
}  // namespace detail

// How many helpers a run asking for `wanted` may have at most: none on a
// single allowed core or in a child made by fork(). A caller that can have
// none makes every part itself, one after another, and may as well write
// them all in place, without a block of each part's own copied in after.
std::size_t helpers_for(std::size_t wanted);

// Where the parts are joined.
enum class Join {
  // On whichever thread made the part, once the parts before it are joined:
  // a text held whole, which the caller reads only when all are in.
  anywhere,
  // On the caller's thread alone, in order: a text handed on piece by piece
  // to a sink of the caller's. At most `ahead` parts wait to be joined.
  on_caller,
};

struct Plan {
  std::size_t parts = 0;    // parts 0 to parts - 1; part 0 is the caller's own (none: no run)
  std::size_t helpers = 0;  // helper threads at most
  Join join = Join::anywhere;
  std::size_t ahead = 6;  // Join::on_caller: parts made and not yet joined, at most
};

// Runs `measure(k)` once for every part, on every thread, then `first()` on
// the caller's thread (part 0, written in place), then `make(k)` for parts 1
// to parts - 1 on every thread and `join(k, part)` for each in order of k,
// where the plan says. `measure` must write only what is its part's own.
// An exception thrown by any of them stops the run and is thrown again here
// once every helper has stopped.
template <typename Part, typename Measure, typename First, typename Make, typename JoinPart>
void run(const Plan& plan, const Measure& measure, const First& first, const Make& make,
         const JoinPart& join) {
  const std::size_t parts = plan.parts;
  if (parts == 0) return;
  // One part at least may wait, or nothing could be made.
  const std::size_t ahead = std::max<std::size_t>(plan.ahead, 1);
  struct Shared {
    std::atomic<std::size_t> to_measure{0};
    std::atomic<std::size_t> measured{0};
    std::mutex m;
    std::condition_variable cv;
    std::atomic<std::size_t> next{1};       // the next part to make
    std::size_t joined = 0;                 // parts joined; part 0 counts once `first` is done
    std::vector<std::optional<Part>> made;  // Join::on_caller: parts waiting
    std::exception_ptr failed;
    std::atomic<bool> stop{false};
  } s;
  if (plan.join == Join::on_caller) s.made.resize(parts);

  auto fail = [&s] {
    std::lock_guard lock(s.m);
    if (!s.failed) s.failed = std::current_exception();
    s.stop = true;
    s.cv.notify_all();
  };
  // Every part measured, by every thread taking the next one, before any
  // is made: a part's maker, and the caller's `first`, may read them all.
  auto measure_all = [&] {
    for (std::size_t k; (k = s.to_measure.fetch_add(1)) < parts;) {
      // Counted even when it fails, so no thread waits for it.
      try {
        measure(k);
      } catch (...) {
        fail();
      }
      if (s.measured.fetch_add(1) + 1 == parts) s.measured.notify_all();
    }
    for (std::size_t n; (n = s.measured.load()) < parts;) s.measured.wait(n);
  };
  // Parts made and joined where they were made, in turn. The part is
  // taken and joined outside the lock: only the thread whose turn it is
  // joins, and the others go on taking and making parts meanwhile.
  auto make_and_join = [&] {
    while (true) {
      if (s.stop) return;
      const std::size_t k = s.next.fetch_add(1);
      if (k >= parts) return;
      Part part = make(k);
      std::unique_lock lock(s.m);
      s.cv.wait(lock, [&] { return s.stop || s.joined == k; });
      if (s.stop) return;
      lock.unlock();
      join(k, std::move(part));
      lock.lock();
      ++s.joined;
      s.cv.notify_all();
    }
  };
  // A helper's share when the caller joins: parts made while few enough
  // wait, and left for the caller.
  auto make_for_caller = [&] {
    std::unique_lock lock(s.m);
    while (true) {
      s.cv.wait(lock, [&] { return s.stop || s.next >= parts || s.next < s.joined + ahead; });
      if (s.stop || s.next >= parts) return;
      const std::size_t k = s.next++;
      lock.unlock();
      Part part = make(k);
      lock.lock();
      s.made[k].emplace(std::move(part));
      s.cv.notify_all();
    }
  };
  auto helper = [&] {
    try {
      measure_all();
      if (plan.join == Join::anywhere) {
        make_and_join();
      } else {
        make_for_caller();
      }
    } catch (...) {
      fail();
    }
  };

  detail::Job job{helper, parts > 1 ? std::min(plan.helpers, parts - 1) : 0, 0};
  detail::offer(job);
  try {
    measure_all();
    if (!s.stop) first();
    {
      std::lock_guard lock(s.m);
      s.joined = 1;
      s.cv.notify_all();
    }
    if (plan.join == Join::anywhere) {
      make_and_join();
      std::unique_lock lock(s.m);
      s.cv.wait(lock, [&] { return s.stop || s.joined == parts; });
    } else {
      std::unique_lock lock(s.m);
      while (!s.stop && s.joined < parts) {
        const std::size_t k = s.joined;
        if (s.made[k]) {
          Part part = std::move(*s.made[k]);
          s.made[k].reset();
          lock.unlock();
          join(k, std::move(part));
          lock.lock();
          ++s.joined;
          s.cv.notify_all();
        } else if (s.next < parts && s.next < s.joined + ahead) {
          const std::size_t mine = s.next++;
          lock.unlock();
          Part part = make(mine);
          lock.lock();
          s.made[mine].emplace(std::move(part));
        } else {
          s.cv.wait(lock);
        }
      }
    }
  } catch (...) {
    fail();
  }
  {
    // A helper may still wait for a turn that never comes.
    std::lock_guard lock(s.m);
    s.stop = true;
    s.cv.notify_all();
  }
  detail::finish(job);
  if (s.failed) std::rethrow_exception(s.failed);
}

}  // namespace plv_base::ordered_parts
