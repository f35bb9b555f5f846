// The engine on SpiderMonkey. One context per engine, created, used and
// destroyed on the engine thread. SpiderMonkey runs its interrupt callback only
// when asked, so a watchdog thread asks every few milliseconds while a job
// runs; the callback ends the job when the engine thread's CPU time passes the
// deadline or the job has made the process's heap grow by more than the
// memory limit (array elements live outside the GC heap, so the GC heap's own
// limit alone does not hold them).
#include <js/CompilationAndEvaluation.h>
#include <js/Conversions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/Initialization.h>
#include <js/Interrupt.h>
#include <js/SourceText.h>
#include <js/Stack.h>
#include <js/String.h>
#include <jsapi.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "plv_pptx_chartops/engine.h"

namespace plv_pptx_chartops::engine {
namespace {

constexpr auto kWatchdogTick = std::chrono::milliseconds(2);
// Memory is measured every 25 ticks (50 ms).
constexpr unsigned kMemoryEvery = 25;

std::once_flag g_init_once;
bool g_init_ok = false;

const JSClass kGlobalClass = {
    "global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

enum class Stop { none, time, memory };

class SpiderMonkey;

// Asks the engine for its interrupt callback while a job runs and watches the
// memory the job adds.
class Watchdog {
 public:
  explicit Watchdog(JSContext* cx, std::size_t memory_limit)
      : cx_(cx), memory_limit_(memory_limit) {
    thread_ = std::thread([this] { loop(); });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void begin() {
    {
      std::lock_guard lock(mutex_);
      ++job_;
      memory_exceeded_.store(false);
      start_heap_ = heap_bytes().value_or(0);
      running_ = true;
    }
    cv_.notify_all();
  }
  void end() {
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  bool memory_exceeded() const { return memory_exceeded_.load(); }

 private:
  void loop() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (!running_) {
        cv_.wait(lock, [this] { return quit_ || running_; });
        continue;
      }
      std::size_t start = start_heap_;
      std::uint64_t job = job_;
      lock.unlock();
      std::this_thread::sleep_for(kWatchdogTick);
      // Reading the allocator's totals takes its locks and walks its free
      // lists, so it is done only now and then.
      std::optional<std::size_t> now;
      if (++ticks_ % kMemoryEvery == 0) now = heap_bytes();
      lock.lock();
      // Only the job that was measured may be stopped for its memory.
      if (!running_ || job != job_) continue;
      if (now && *now > start && *now - start > memory_limit_) memory_exceeded_.store(true);
      JS_RequestInterruptCallback(cx_);
    }
  }

  JSContext* cx_;
  std::size_t memory_limit_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool running_ = false;
  bool quit_ = false;
  std::size_t start_heap_ = 0;
  std::uint64_t job_ = 0;
  unsigned ticks_ = 0;  // watchdog thread only
  std::atomic<bool> memory_exceeded_{false};
  std::thread thread_;
};

std::string utf8_of(JSContext* cx, JSString* s) {
  JS::UniqueChars chars = JS_EncodeStringToUTF8(cx, JS::Rooted<JSString*>(cx, s));
  return chars ? std::string(chars.get()) : std::string("(text not readable)");
}

class SpiderMonkey final : public Engine {
 public:
  SpiderMonkey(JSContext* cx, const Limits& limits) : cx_(cx), limits_(limits) {}

  ~SpiderMonkey() override {
    watchdog_.reset();
    if (global_) {
      delete global_;
      global_ = nullptr;
    }
    JS_DestroyContext(cx_);
  }

  plv_base::Result<void, Failure> start() {
    JS_SetGCParameter(cx_, JSGC_MAX_BYTES, static_cast<uint32_t>(limits_.memory_bytes));
    JS_SetNativeStackQuota(cx_, limits_.stack_bytes);
    if (!JS::InitSelfHostedCode(cx_)) return Failure{"the engine's built-in code did not start"};
    JS_SetContextPrivate(cx_, this);
    if (!JS_AddInterruptCallback(cx_, &SpiderMonkey::on_interrupt))
      return Failure{"the interrupt handler could not be installed"};
    JS::RealmOptions options;
    JSObject* g = JS_NewGlobalObject(cx_, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options);
    if (!g) return Failure{"the global object could not be made"};
    global_ = new JS::PersistentRooted<JSObject*>(cx_, g);
    JSAutoRealm realm(cx_, g);
    if (!JS::InitRealmStandardClasses(cx_))
      return Failure{"the standard classes could not be made"};
    watchdog_ = std::make_unique<Watchdog>(cx_, limits_.memory_bytes);
    return {};
  }

  plv_base::Result<void, Failure> evaluate(std::string_view script,
                                           std::chrono::nanoseconds limit) override {
    JSAutoRealm realm(cx_, *global_);
    Guard guard(*this, limit);
    JS::CompileOptions opts(cx_);
    opts.setFileAndLine("chartops.js", 1).setForceStrictMode();
    JS::SourceText<mozilla::Utf8Unit> source;
    if (!source.init(cx_, script.data(), script.size(), JS::SourceOwnership::Borrowed))
      return failure();
    JS::Rooted<JS::Value> ignored(cx_);
    if (!JS::Evaluate(cx_, opts, source, &ignored)) return failure();
    return {};
  }

  std::variant<std::string, Failure> apply(std::string_view op, std::string_view chart,
                                           std::string_view args,
                                           const std::optional<std::string>& seed,
                                           std::chrono::nanoseconds limit) override {
    JSAutoRealm realm(cx_, *global_);
    Guard guard(*this, limit);
    JS::Rooted<JSObject*> global(cx_, *global_);
    JS::Rooted<JS::Value> ops(cx_);
    if (!JS_GetProperty(cx_, global, "plvChartOps", &ops)) return failure();
    if (!ops.isObject()) return Failure{"globalThis.plvChartOps is not an object"};
    JS::Rooted<JSObject*> ops_object(cx_, &ops.toObject());
    JS::Rooted<JS::Value> fn(cx_);
    if (!JS_GetProperty(cx_, ops_object, "apply", &fn)) return failure();
    if (!fn.isObject() || !JS::IsCallable(&fn.toObject()))
      return Failure{"plvChartOps.apply is not a function"};

    JS::RootedValueArray<4> argv(cx_);
    std::string_view texts[4] = {op, chart, args,
                                 seed ? std::string_view(*seed) : std::string_view()};
    std::size_t count = seed ? 4 : 3;
    for (std::size_t i = 0; i < count; ++i) {
      JSString* s = JS_NewStringCopyUTF8N(cx_, JS::UTF8Chars(texts[i].data(), texts[i].size()));
      if (!s) return failure();
      argv[i].setString(s);
    }
    JS::Rooted<JS::Value> rval(cx_);
    bool ok = count == 4 ? JS_CallFunctionValue(cx_, ops_object, fn, argv, &rval)
                         : JS_CallFunctionValue(cx_, ops_object, fn,
                                                JS::HandleValueArray::subarray(argv, 0, 3), &rval);
    if (!ok) return failure();
    if (!rval.isString()) return Failure{"plvChartOps.apply returned no string"};
    return utf8_of(cx_, rval.toString());
  }

 private:
  // Arms the deadline and the watchdog for one job; afterwards, a job that was
  // stopped for memory gets its garbage collected before the next one.
  struct Guard {
    Guard(SpiderMonkey& e, std::chrono::nanoseconds limit) : engine(e) {
      engine.stop_ = Stop::none;
      {
        std::lock_guard lock(engine.deadline_mutex_);
        engine.deadline_ = thread_cpu_time().value_or(std::chrono::nanoseconds(0)) + limit;
      }
      engine.watchdog_->begin();
    }
    ~Guard() {
      engine.watchdog_->end();
      if (engine.stop_ == Stop::memory) JS_GC(engine.cx_);
    }
    SpiderMonkey& engine;
  };

  static bool on_interrupt(JSContext* cx) {
    auto* self = static_cast<SpiderMonkey*>(JS_GetContextPrivate(cx));
    if (!self || !self->watchdog_) return true;  // the engine asked for itself before a job
    if (self->watchdog_->memory_exceeded()) {
      self->stop_ = Stop::memory;
      return false;
    }
    std::chrono::nanoseconds now = thread_cpu_time().value_or(std::chrono::nanoseconds(0));
    std::lock_guard lock(self->deadline_mutex_);
    if (now > self->deadline_) {
      self->stop_ = Stop::time;
      return false;
    }
    return true;
  }

  // The text of what made the engine fail, taking the pending exception.
  Failure failure() {
    if (!JS_IsExceptionPending(cx_)) {
      switch (stop_) {
        case Stop::time:
          return Failure{"the operation ran past its time limit"};
        case Stop::memory:
          return Failure{"the operation ran past its memory limit"};
        case Stop::none:
          break;
      }
      return Failure{"the engine stopped without an exception"};
    }
    JS::ExceptionStack stack(cx_);
    if (!JS::StealPendingExceptionStack(cx_, &stack))
      return Failure{"the exception could not be read"};
    JS::ErrorReportBuilder report(cx_);
    if (!report.init(cx_, stack, JS::ErrorReportBuilder::NoSideEffects)) {
      JS_ClearPendingException(cx_);
      return Failure{"the exception could not be described"};
    }
    const char* text = report.toStringResult().c_str();
    return Failure{text ? std::string(text) : std::string("an exception without text")};
  }

  JSContext* cx_;
  Limits limits_;
  JS::PersistentRooted<JSObject*>* global_ = nullptr;
  std::unique_ptr<Watchdog> watchdog_;
  std::mutex deadline_mutex_;
  std::chrono::nanoseconds deadline_{0};
  Stop stop_ = Stop::none;
};

}  // namespace

void shut_down() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Only after JS_Init; call_once on g_init_once again would initialise.
    if (g_init_ok) JS_ShutDown();
  });
}

std::variant<std::unique_ptr<Engine>, Failure> create(const Limits& limits) {
  std::call_once(g_init_once, [] { g_init_ok = JS_Init(); });
  if (!g_init_ok) return Failure{"the engine could not be initialised"};
  JSContext* cx = JS_NewContext(static_cast<uint32_t>(limits.memory_bytes));
  if (!cx) return Failure{"the engine's context could not be made"};
  auto engine = std::make_unique<SpiderMonkey>(cx, limits);
  if (auto started = engine->start(); !started) return std::move(started).error();
  return std::unique_ptr<Engine>(std::move(engine));
}

}  // namespace plv_pptx_chartops::engine
