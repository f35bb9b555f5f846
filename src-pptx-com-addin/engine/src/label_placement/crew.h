// A few helper threads that share out the items of one step of the placement
// with the thread that asks. Every item writes only its own result, so what a
// step computes does not depend on how many threads took part or which one
// took which item; a crew of no helpers runs every item on the caller.
//
// The helpers are the process's: started the first time a crew asks for
// them and kept between steps until the process ends. A crowded chart's
// placement runs a dozen steps or more, and starting threads for each (their
// stacks mapped, their scratch grown afresh) cost more at a thousand labels
// than the steps themselves saved.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "plv_base/cores.h"

namespace plv_pptx_engine::label_placement {

// How many cores this process may run on: a crew sized from the machine's
// count on fewer allowed cores (taskset, a container's cpuset) ran more
// threads than cores, and its helpers then took the calling thread's core in
// turn.
using plv_base::usable_cores;

// Helper threads. Each helper has a seat of its own: a caller offers a step
// (a job) to the idle helpers it claims, one word each, and works through the
// job too, so a job is finished even when no helper comes (on a busy
// machine, or in a child process that has none of its parent's threads).
//
// A parked helper sleeps on its own seat's word, so waking one is a single
// futex call, not a lock that every woken helper then queued on one after
// another. A helper that finished a job looks at its seat for a short while
// before it parks, which catches the steps that follow one another closely
// (the measuring's two, the last block of a pass and the refinement records)
// without a wake.
class Helpers {
 public:
  // Never more, whatever a crew asks for (one bit each of the idle word).
  static constexpr std::size_t kMost = 31;

  struct Job {
    const std::function<void(std::size_t, std::size_t)>* body = nullptr;
    std::size_t count = 0;
    std::size_t slice = 1;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    // kRunning until the last slice is done; kWaiting while the caller sleeps
    // on it.
    std::atomic<std::uint32_t> finished{kRunning};
    // Seats offered while their helpers were parked, not woken yet.
    std::atomic<std::uint64_t> unwoken{0};
  };

  // The process's helpers, which every crew shares.
  static Helpers& shared() {
    static Helpers helpers;
    return helpers;
  }

  // A set of helpers of its own (the process's is shared()).
  Helpers() : seats_(new Seat[kMost]), owner_(::getpid()) {}

  Helpers(const Helpers&) = delete;
  Helpers& operator=(const Helpers&) = delete;

  // Stops the helpers once their jobs are done. No step may be under way. In
  // a child process the threads are its parent's and do not exist here:
  // joining them would wait for ever.
  ~Helpers() {
    std::lock_guard<std::mutex> lock(start_);
    idle_.store(0);
    if (::getpid() != owner_) {
      for (std::thread& t : threads_) t.detach();
      return;
    }
    for (std::size_t h = 0; h < threads_.size(); ++h) {
      seats_[h].word.store(kStop);
      seats_[h].word.notify_one();
    }
    for (std::thread& t : threads_) t.join();
  }

  // Starts helpers until there are `wanted` (at most kMost) and returns how
  // many there are; one that cannot be started leaves the count lower.
  std::size_t reserve(std::size_t wanted) {
    wanted = std::min(wanted, kMost);
    const std::size_t started = started_.load(std::memory_order_acquire);
    if (wanted <= started) return started;
    std::lock_guard<std::mutex> lock(start_);
    while (threads_.size() < wanted) {
      const std::size_t h = threads_.size();
      try {
        threads_.emplace_back([this, h] { serve(h); });
      } catch (...) {
        break;
      }
      started_.store(threads_.size(), std::memory_order_release);
    }
    return threads_.size();
  }

  // How many helpers are parked, waiting to be woken.
  std::size_t asleep() const { return count_seats(kParked); }

  // How many helpers may be offered a job now.
  std::size_t idle() const { return static_cast<std::size_t>(std::popcount(idle_.load())); }

  // Offers `job` to up to `seats` idle helpers, works through it on the
  // calling thread and returns once every slice is done. It waits only for
  // slices under way: a helper that comes late finds every slice taken and
  // leaves without touching the step.
  //
  // The caller wakes one parked helper, and every thread of the step wakes
  // the next before each slice it takes. A wake cost the caller ten
  // microseconds or more of system call on a virtual machine, a dozen of
  // them before its own first slice; spread out, they are paid side by side.
  // On a busy machine a woken helper may wait for a core before it wakes the
  // next, but the caller goes on waking one a slice, so no seat waits longer
  // than the caller's own slices. (Helpers woken by helpers alone, two each
  // with the caller waking only the first, lost on a busy machine for that
  // reason.)
  void run(const std::shared_ptr<Job>& job, std::size_t seats) {
    start(job, seats);
    finish(*job, true);
  }

  // The two halves of run(), for a caller with work of its own to do
  // meanwhile: start() offers the job and wakes the first helper, finish()
  // takes the slices no helper took and returns once every slice is done.
  // Between them the helpers go on alone, each waking the next. A caller
  // that comes back late finds few slices left, which a helper it woke
  // would hardly reach before it: it wakes none unless `wake`.
  void start(const std::shared_ptr<Job>& job, std::size_t seats) {
    std::uint64_t parked = 0;
    for (std::uint64_t left = claim(seats); left != 0; left &= left - 1) {
      const int h = std::countr_zero(left);
      Seat& seat = seats_[h];
      seat.job = job;
      const std::uint32_t was = seat.word.exchange(kOffered);
      if (was == kParked) parked |= std::uint64_t{1} << h;
      // The helpers are stopping: the seat stays stopped and the caller
      // does the work.
      if (was == kStop) seat.word.store(kStop);
    }
    // A step of a slice or two a thread (attempts side by side) keeps each
    // thread in its first slice for long, so a chain of wakes would reach
    // the last seats only one wake after another; its caller wakes every
    // seat first.
    const std::size_t slices = (job->count + job->slice - 1) / job->slice;
    if (slices <= 2 * (seats + 1)) {
      for (; parked != 0; parked &= parked - 1) seats_[std::countr_zero(parked)].word.notify_one();
    }
    job->unwoken.store(parked, std::memory_order_relaxed);
    wake_one(*job);
  }

  // Offers `job` to up to `seats` idle helpers that are still looking for a
  // job, none of them parked, works through it on the calling thread and
  // returns once every slice is done. It wakes no one: for a short step
  // that follows another at once, whose helpers are still looking unless
  // they finished long before, when a wake would cost the caller more than
  // a helper's share saves.
  void run_awake(const std::shared_ptr<Job>& job, std::size_t seats) {
    std::size_t taken = 0;
    for (std::uint64_t left = claim(kMost); left != 0; left &= left - 1) {
      const int h = std::countr_zero(left);
      const std::uint64_t bit = std::uint64_t{1} << h;
      Seat& seat = seats_[h];
      if (taken < seats) {
        seat.job = job;
        std::uint32_t was = kLooking;
        if (seat.word.compare_exchange_strong(was, kOffered)) {
          ++taken;
          continue;
        }
        seat.job.reset();
        // The helpers are stopping: the seat is no longer idle.
        if (was == kStop) continue;
      }
      idle_.fetch_or(bit);
    }
    finish(*job, false);
  }
  void finish(Job& job, bool wake) {
    work(job, wake);
    unoffer(job);
    await(job);
  }

 private:
  static constexpr std::uint32_t kRunning = 0;
  static constexpr std::uint32_t kWaiting = 1;
  static constexpr std::uint32_t kDone = 2;

  // A seat's word: its helper is looking for a job, parked, offered one,
  // working on one, or to stop.
  static constexpr std::uint32_t kLooking = 0;
  static constexpr std::uint32_t kParked = 1;
  static constexpr std::uint32_t kOffered = 2;
  static constexpr std::uint32_t kBusy = 3;
  static constexpr std::uint32_t kStop = 4;

  // How long a helper that finished a job looks for the next before it
  // parks. Alternated runs of crowded clustered bars were fastest at about
  // this; the caller's choosing between two blocks takes half a millisecond
  // at a thousand labels and one at twenty thousand, and helpers looking
  // that long (1.5 ms) lost time on a busy machine, where they took cores
  // from the threads with work and were then themselves preempted in the
  // middle of a slice that the caller waited for.
  static constexpr std::chrono::microseconds kLook{50};
  // How long a caller whose own slices are done looks at the step before it
  // sleeps: the slices still under way are a few items each.
  static constexpr std::chrono::microseconds kAwait{200};

  struct alignas(64) Seat {
    std::atomic<std::uint32_t> word{kLooking};
    // Written by the caller that claimed the seat before it offers it, moved
    // out by the helper that takes it.
    std::shared_ptr<Job> job;
  };

  std::size_t count_seats(std::uint32_t state) const {
    std::size_t n = 0;
    const std::size_t started = started_.load(std::memory_order_acquire);
    for (std::size_t h = 0; h < started; ++h) {
      if (seats_[h].word.load() == state) ++n;
    }
    return n;
  }

  static void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }

  // Looks at `word` until it is no longer `value` or `bound` has passed, and
  // returns what it last read. A look yields the core now and then, so that
  // on a busy machine a thread with work to do gets it.
  static std::uint32_t look(const std::atomic<std::uint32_t>& word, std::uint32_t value,
                            std::chrono::microseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    for (unsigned round = 1;; ++round) {
      for (int k = 0; k < 64; ++k) {
        const std::uint32_t now = word.load(std::memory_order_acquire);
        if (now != value) return now;
        relax();
      }
      if (std::chrono::steady_clock::now() >= until) return value;
      if (round % 16 == 0) std::this_thread::yield();
    }
  }

  // Takes up to `seats` idle helpers for the caller, as bits of the idle
  // word.
  std::uint64_t claim(std::size_t seats) {
    std::uint64_t idle = idle_.load(std::memory_order_acquire);
    for (;;) {
      std::uint64_t want = 0;
      std::uint64_t left = idle;
      for (std::size_t k = 0; k < seats && left != 0; ++k) {
        want |= left & (~left + 1);
        left &= left - 1;
      }
      if (want == 0) return 0;
      if (idle_.compare_exchange_weak(idle, idle & ~want, std::memory_order_acq_rel)) return want;
    }
  }

  // Wakes one of the job's parked seats, if any is left.
  void wake_one(Job& job) {
    std::uint64_t left = job.unwoken.load(std::memory_order_relaxed);
    while (left != 0) {
      const std::uint64_t low = left & (~left + 1);
      if (job.unwoken.compare_exchange_weak(left, left & ~low, std::memory_order_relaxed)) {
        seats_[std::countr_zero(low)].word.notify_one();
        return;
      }
    }
  }

  // Takes slices until none is left, waking the next parked seat before each
  // while slices are left for it. The step's body is called only for a
  // slice taken, and every slice is taken before the caller returns. Whoever
  // does the last slice tells the caller, waking it if it sleeps.
  void work(Job& job, bool wake = true) {
    for (;;) {
      if (wake && job.next.load(std::memory_order_relaxed) < job.count) wake_one(job);
      const std::size_t first = job.next.fetch_add(job.slice);
      if (first >= job.count) {
        // The seats no one woke are idle again at once, not only when the
        // caller comes back to the step: a step started ahead may run for
        // long beside its caller, and other steps want those helpers.
        if (job.unwoken.load(std::memory_order_relaxed) != 0) unoffer(job);
        return;
      }
      const std::size_t last = std::min(job.count, first + job.slice);
      (*job.body)(first, last);
      if (job.done.fetch_add(last - first) + (last - first) == job.count) {
        if (job.finished.exchange(kDone) == kWaiting) job.finished.notify_one();
      }
    }
  }

  // Takes back the seats of the job that no one woke: every slice is taken,
  // so their helpers stay parked and are idle again. A helper woken
  // meanwhile took its seat first, and comes back idle by itself.
  void unoffer(Job& job) {
    for (std::uint64_t left = job.unwoken.exchange(0); left != 0; left &= left - 1) {
      const int h = std::countr_zero(left);
      Seat& seat = seats_[h];
      std::uint32_t offered = kOffered;
      if (seat.word.compare_exchange_strong(offered, kParked)) {
        seat.job.reset();
        idle_.fetch_or(std::uint64_t{1} << h);
      }
    }
  }

  static void await(Job& job) {
    if (look(job.finished, kRunning, kAwait) == kDone) return;
    std::uint32_t was = kRunning;
    if (!job.finished.compare_exchange_strong(was, kWaiting)) return;  // done meanwhile
    while (job.finished.load() != kDone) job.finished.wait(kWaiting);
  }

  void serve(std::size_t h) {
    Seat& seat = seats_[h];
    const std::uint64_t bit = std::uint64_t{1} << h;
    idle_.fetch_or(bit);
    for (;;) {
      std::uint32_t now = look(seat.word, kLooking, kLook);
      if (now == kLooking && seat.word.compare_exchange_strong(now, kParked)) now = kParked;
      // The helper takes an offered seat before it reads the job; a seat
      // taken back while its helper was parked leaves it parked.
      for (;;) {
        if (now == kParked) {
          seat.word.wait(kParked);
          now = seat.word.load();
        } else if (now == kOffered) {
          if (seat.word.compare_exchange_strong(now, kBusy)) break;
        } else {
          break;
        }
      }
      if (now == kStop) return;
      std::shared_ptr<Job> job = std::move(seat.job);
      work(*job);
      job.reset();
      // Looking again before the seat is idle: an offer made after this
      // finds the helper looking or parked, never overwritten.
      if (seat.word.exchange(kLooking) == kStop) return;
      idle_.fetch_or(bit);
    }
  }

  std::unique_ptr<Seat[]> seats_;
  // Bit h: helper h is idle and may be offered a job.
  std::atomic<std::uint64_t> idle_{0};
  std::atomic<std::size_t> started_{0};
  std::mutex start_;
  std::vector<std::thread> threads_;
  // The process that started the threads.
  pid_t owner_;
};

class Crew {
 public:
  // Up to `helpers` of `pool`'s helpers beside the caller; there may be
  // fewer when threads cannot be started.
  explicit Crew(std::size_t helpers, Helpers& pool = Helpers::shared())
      : pool_(pool), helpers_(helpers == 0 ? 0 : std::min(helpers, pool.reserve(helpers))) {}

  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  std::size_t size() const { return helpers_ + 1; }

  // Calls body(first, last) over [0, n) in consecutive slices, on the helpers
  // and the caller, and returns once every slice is done. `least` is the
  // fewest items worth a thread of their own: a step of cheap items calls
  // fewer helpers, and one of fewer than twice that many runs on the caller
  // alone, where waking helpers would cost more than they save.
  void each(std::size_t n, std::size_t least,
            const std::function<void(std::size_t, std::size_t)>& body) {
    share(n, least, body, false);
  }

  // The same on the helpers that are still looking for a job alone, waking
  // none (Helpers::run_awake).
  void each_awake(std::size_t n, std::size_t least,
                  const std::function<void(std::size_t, std::size_t)>& body) {
    share(n, least, body, true);
  }

  // The same for items that each cost enough for a thread of their own.
  void each(std::size_t n, const std::function<void(std::size_t, std::size_t)>& body) {
    each(n, 1, body);
  }

  // A step under way while its caller does work of its own: the helpers
  // start on its slices at once, and wait() takes those no helper took and
  // returns once every slice is done. Until then the body may run at any
  // time on any of the step's threads, so it must read only what stands
  // still meanwhile. A crew without helpers runs the whole body in wait(),
  // and so does a step too small for one, as each() would run it on the
  // caller: the body then reads what the caller wrote in between, which
  // tests make use of to show a body that reads what it should not.
  class Ahead {
   public:
    Ahead(const Ahead&) = delete;
    Ahead& operator=(const Ahead&) = delete;
    // A step left unwaited is waited for: its body reads the caller's data.
    ~Ahead() { wait(); }

    void wait() {
      if (done_) return;
      done_ = true;
      if (job_) {
        pool_.finish(*job_, false);
        job_.reset();
      } else {
        body_(0, n_);
      }
    }

   private:
    friend class Crew;
    Ahead(Crew& crew, std::size_t n, std::size_t least,
          std::function<void(std::size_t, std::size_t)> body)
        : pool_(crew.pool_), body_(std::move(body)), n_(n) {
      if (n == 0) {
        done_ = true;
        return;
      }
      const Split split = crew.split_of(n, least);
      if (split.threads <= 1) return;
      job_ = std::make_shared<Helpers::Job>();
      job_->body = &body_;
      job_->count = n;
      job_->slice = split.slice;
      pool_.start(job_, split.threads - 1);
    }

    Helpers& pool_;
    // Kept here, where the job points: the helpers call it until wait().
    std::function<void(std::size_t, std::size_t)> body_;
    std::size_t n_ = 0;
    std::shared_ptr<Helpers::Job> job_;
    bool done_ = false;
  };

  // Starts body(first, last) over [0, n) as each() shares it out, and
  // returns at once; the step is done when the result's wait() returns.
  // The result must not outlive the crew.
  [[nodiscard]] std::unique_ptr<Ahead> ahead(std::size_t n, std::size_t least,
                                             std::function<void(std::size_t, std::size_t)> body) {
    return std::unique_ptr<Ahead>(new Ahead(*this, n, least, std::move(body)));
  }

 private:
  // How many threads a step of n items takes (1: the caller alone), in
  // slices of how many items.
  struct Split {
    std::size_t threads = 1;
    std::size_t slice = 1;
  };
  Split split_of(std::size_t n, std::size_t least) const {
    const std::size_t threads = std::min(size(), n / std::max<std::size_t>(least, 1));
    if (threads <= 1) return {};
    // Slices small enough to even out unequal items, large enough that
    // taking one costs little beside its work.
    const std::size_t slice = std::max<std::size_t>(1, n / (threads * 8));
    if (n <= slice) return {};
    return {threads, slice};
  }

  void share(std::size_t n, std::size_t least,
             const std::function<void(std::size_t, std::size_t)>& body, bool awake) {
    if (n == 0) return;
    const Split split = split_of(n, least);
    if (split.threads <= 1) {
      body(0, n);
      return;
    }
    auto job = std::make_shared<Helpers::Job>();
    job->body = &body;
    job->count = n;
    job->slice = split.slice;
    if (awake) {
      pool_.run_awake(job, split.threads - 1);
    } else {
      pool_.run(job, split.threads - 1);
    }
  }

  Helpers& pool_;
  std::size_t helpers_ = 0;
};

}  // namespace plv_pptx_engine::label_placement
