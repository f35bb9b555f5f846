// The engine thread: one job channel, one thread, one engine.
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <set>
#include <vector>

#include "plv_pptx_chartops/worker.h"

#include "plv_pptx_chartops/chartops.h"

namespace plv_pptx_chartops::worker {
namespace {

// Far above the engine's own stack limit, so the engine reports deep
// recursion before the thread runs out of stack.
constexpr std::size_t kThreadStack = std::size_t{16} << 20;

using CallAnswer = std::variant<std::string, Error>;
using EvalAnswer = plv_base::Result<void, Error>;

// Every live runner, so that the process's exit can end their threads before
// the engine library's own static objects are destroyed.
std::mutex g_live_mutex;
std::set<Runner*>* g_live = new std::set<Runner*>();
std::once_flag g_exit_once;

void stop_all() {
  std::vector<Runner*> live;
  {
    std::lock_guard lock(g_live_mutex);
    live.assign(g_live->begin(), g_live->end());
  }
  for (Runner* r : live) r->stop();
  engine::shut_down();
}

}  // namespace

// Either a call or an evaluate, as is_call says. A call uses op, chart, args, seed and call_reply;
// an evaluate uses script, limit and eval_reply. Only the promise of that kind is fulfilled, so
// is_call must match the future the sender took.
struct Runner::Job {
  bool is_call = true;
  std::string op, chart, args;
  std::optional<std::string> seed;
  std::string script;
  // Read for evaluate jobs only; calls run under call_time.
  std::chrono::nanoseconds limit{0};
  std::promise<CallAnswer> call_reply;
  std::promise<EvalAnswer> eval_reply;
};

// The channel between senders and the engine thread. Kept alive by both the
// runner and the thread, so neither outlives what it uses.
struct Runner::Shared {
  // Guards jobs and closed. script and limits are set before the thread is created and not written
  // again, so the thread reads them without the lock.
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::unique_ptr<Job>> jobs;
  // Set by stop() and never cleared: send() then refuses, while jobs already queued are still
  // served.
  bool closed = false;
  pthread_t thread{};
  std::string script;
  engine::Limits limits;
};

namespace {

void serve(Runner::Shared& shared);

// Takes over the heap-allocated pointer from send(), since pthread_create passes only a raw one.
// The thread thus holds its own reference to the channel until serve() has returned.
void* thread_main(void* arg) {
  auto* holder = static_cast<std::shared_ptr<Runner::Shared>*>(arg);
  std::shared_ptr<Runner::Shared> shared = std::move(*holder);
  delete holder;
  pthread_setname_np(pthread_self(), "chartops");
  serve(*shared);
  return nullptr;
}

// Takes one job at a time and answers through its promise. The engine is a local variable, so it
// is created, used and destroyed on this one thread, as its context requires.
void serve(Runner::Shared& shared) {
  // Not started, started, or failed to start (kept for every later job).
  std::unique_ptr<engine::Engine> engine;
  std::optional<Error> start_error;
  bool started = false;
  for (;;) {
    std::unique_ptr<Runner::Job> job;
    {
      std::unique_lock lock(shared.mutex);
      // The condition is tested before sleeping, so a job or a close that came earlier is not
      // missed.
      shared.cv.wait(lock, [&] { return shared.closed || !shared.jobs.empty(); });
      if (shared.jobs.empty()) break;  // closed and drained
      job = std::move(shared.jobs.front());
      shared.jobs.pop_front();
    }
    if (!started) {
      // Set before the attempt, so a failed start is not tried again for the next job. The lock is
      // free here, and senders can queue meanwhile.
      started = true;
      auto made = engine::create(shared.limits);
      if (auto* f = std::get_if<engine::Failure>(&made)) {
        start_error = engine_failed(f->text);
      } else {
        engine = std::move(std::get<std::unique_ptr<engine::Engine>>(made));
        if (auto f = engine->evaluate(shared.script, shared.limits.call_time); !f) {
          start_error = engine_failed(f.error().text);
          // An engine without its script cannot serve calls. From now on start_error answers each
          // job before engine would be dereferenced.
          engine.reset();
        }
      }
    }
    // The error is copied into the reply, not moved, because later jobs need it too.
    if (start_error) {
      if (job->is_call)
        job->call_reply.set_value(*start_error);
      else
        job->eval_reply.set_value(*start_error);
      continue;
    }
    if (!job->is_call) {
      auto f = engine->evaluate(job->script, job->limit);
      // A failure here, such as a passed time limit, belongs to this job alone; the same engine
      // serves the next one.
      job->eval_reply.set_value(f ? EvalAnswer() : EvalAnswer(engine_failed(f.error().text)));
      continue;
    }
    auto answer = engine->apply(job->op, job->chart, job->args, job->seed, shared.limits.call_time);
    if (auto* f = std::get_if<engine::Failure>(&answer))
      job->call_reply.set_value(engine_failed(f->text));
    else
      job->call_reply.set_value(std::move(std::get<std::string>(answer)));
  }
}

}  // namespace

Runner::Runner(std::string script, engine::Limits limits)
    : script_(std::move(script)), limits_(limits) {}

Runner::~Runner() { stop(); }

// Closes the queue, then waits for the thread, so it blocks until the jobs already queued are
// done. It may be called again, as the destructor does: joined_ keeps pthread_join to a single
// call.
void Runner::stop() {
  std::shared_ptr<Shared> shared;
  {
    std::lock_guard lock(mutex_);
    // Copied out so that mutex_ is released before shared->mutex is taken; the two are never held
    // together.
    shared = shared_;
  }
  if (!shared) return;
  {
    std::lock_guard lock(shared->mutex);
    shared->closed = true;
  }
  shared->cv.notify_all();
  // Held during the join, so a second stop() returns only after the thread has ended.
  std::lock_guard lock(mutex_);
  if (!joined_) {
    joined_ = true;
    pthread_join(shared->thread, nullptr);
  }
}

// Queues the job, starting the thread first if there is none. On failure the job was not queued
// and is destroyed.
plv_base::Result<void, Error> Runner::send(std::unique_ptr<Job> job) {
  std::shared_ptr<Shared> shared;
  {
    std::lock_guard lock(mutex_);
    if (!shared_) {
      auto made = std::make_shared<Shared>();
      made->script = script_;
      made->limits = limits_;
      std::call_once(g_exit_once, [] { std::atexit(stop_all); });
      pthread_attr_t attr;
      pthread_attr_init(&attr);
      pthread_attr_setstacksize(&attr, kThreadStack);
      auto* holder = new std::shared_ptr<Shared>(made);
      int rc = pthread_create(&made->thread, &attr, &thread_main, holder);
      pthread_attr_destroy(&attr);
      if (rc != 0) {
        delete holder;
        // Nothing is kept, so the next call tries again.
        return engine_failed(std::string("the chartops thread does not start: ") +
                             std::strerror(rc));
      }
      shared_ = std::move(made);
    }
    shared = shared_;
  }
  {
    std::lock_guard lock(shared->mutex);
    // Checked under the same lock as the push: a job queued after serve() had left its loop would
    // never be answered.
    if (shared->closed) return engine_failed("the chartops thread has ended");
    shared->jobs.push_back(std::move(job));
  }
  // One wake-up is enough, as the engine thread is the only one waiting.
  shared->cv.notify_one();
  return {};
}

std::variant<std::string, Error> Runner::call(std::string_view op, std::string chart,
                                              std::string args, std::optional<std::string> seed) {
  auto job = std::make_unique<Job>();
  job->op = std::string(op);
  job->chart = std::move(chart);
  job->args = std::move(args);
  job->seed = std::move(seed);
  // The future must be taken before send() gives the job away; the engine thread may have answered
  // and destroyed it by the time send() returns.
  auto reply = job->call_reply.get_future();
  if (auto sent = send(std::move(job)); !sent) return std::move(sent).error();
  // A job destroyed without an answer breaks its promise, and get() then throws; that becomes an
  // ordinary failure here.
  try {
    return reply.get();
  } catch (const std::future_error& e) {
    return engine_failed(e.what());
  }
}

plv_base::Result<void, Error> Runner::evaluate(std::string script, std::chrono::nanoseconds limit) {
  auto job = std::make_unique<Job>();
  job->is_call = false;
  job->script = std::move(script);
  job->limit = limit;
  auto reply = job->eval_reply.get_future();
  PLV_TRY(send(std::move(job)));
  try {
    return reply.get();
  } catch (const std::future_error& e) {
    return engine_failed(e.what());
  }
}

// The engine thread still fulfils the promise, and the result goes with the job. If the engine
// fails to start, the next call reports it.
void Runner::evaluate_detached(std::string script, std::chrono::nanoseconds limit) {
  auto job = std::make_unique<Job>();
  job->is_call = false;
  job->script = std::move(script);
  job->limit = limit;
  (void)send(std::move(job));  // the answer is never read
}

// Initialisation of the static is thread-safe, so callers racing here get the same runner. The
// thread itself starts with the first job.
Runner& process_runner() {
  // Never destroyed: the engine thread lives until the process ends.
  static Runner* runner = new Runner(std::string(script_text()), engine::Limits{});
  return *runner;
}

}  // namespace plv_pptx_chartops::worker
