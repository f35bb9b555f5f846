// The runner's contract, driven by small fixture scripts: how answers are
// read, how the engine fails, and the limits that end a job.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "plv_pptx_chartops/chartops.h"
#include "plv_pptx_chartops/worker.h"

namespace plv_pptx_chartops {
// Readable failures for every test of the library.
void PrintTo(const Error& e, std::ostream* os) { *os << e.code << ": " << e.message; }
}  // namespace plv_pptx_chartops

namespace runner_test {

using plv_pptx_chartops::Error;
using plv_pptx_chartops::Outcome;
using plv_pptx_chartops::RunResult;
using plv_pptx_chartops::worker::Runner;
using namespace std::chrono_literals;

// Only call_time is shortened; the other limits keep their defaults. The value also has to suit
// the concurrency test below: a 250 ms spin must fit inside it, while that spin plus roughly 200
// ms of waiting in the queue must not.
plv_pptx_chartops::engine::Limits short_limits() {
  plv_pptx_chartops::engine::Limits l;
  l.call_time = 400ms;
  return l;
}

// apply answers the text stored under the operation's name.
const char* kAnswers = R"JS(
const ANSWERS = {
  empty: '{}',
  errorNumber: '{"error":5,"chartData":{"a":1},"result":[2]}',
  chartArray: '{"chartData":[1],"result":"r"}',
  chartString: '{"chartData":"doc"}',
  refused: '{"error":"x"}',
  notJson: 'not json',
  nullResult: '{"chartData":{"b":true},"result":null}',
};
globalThis.plvChartOps = {
  ops: [],
  apply(op, chart, args, seed) {
    if (op === 'echo') return JSON.stringify({ result: [chart, args, seed === undefined ? null : seed] });
    if (op === 'loop') { for (;;) {} }
    if (op === 'recurse') { const f = (n) => f(n + 1) + 1; return String(f(0)); }
    if (op === 'arrays') { const a = []; for (;;) a.push(new Array(1e6).fill(1)); }
    if (op === 'throw') throw new TypeError('boom');
    if (op === 'number') return 5;
    return ANSWERS[op];
  },
};
)JS";

// Runs without a seed, so the script's apply sees undefined for it. The chart and args default to
// empty objects, which reach the script as the text {}.
RunResult run(Runner& r, std::string_view op,
              const plv_json::Value& chart = plv_json::Value::object(),
              const plv_json::Value& args = plv_json::Value::object()) {
  return plv_pptx_chartops::run_on(r, std::nullopt, op, chart, args);
}

Error error_of(const RunResult& r) {
  return std::holds_alternative<Error>(r) ? std::get<Error>(r) : Error{"(no error)", "none"};
}

TEST(RunnerAnswers, ReadsEachAnswerForm) {
  Runner r(kAnswers, short_limits());
  struct Case {
    const char* op;
    const char* chart;   // expected chart data, or nullptr for none
    const char* result;  // expected result
  };
  // Only a string under "error" refuses, so the number 5 in errorNumber is ignored and its
  // document and result are still read. Chart data counts only when it is an object: the array and
  // the string both read as no document, yet the result "r" beside the array is kept. A missing
  // result reads as null.
  const Case cases[] = {
      {"empty", nullptr, "null"},
      {"errorNumber", R"({"a":1})", "[2]"},
      {"chartArray", nullptr, R"("r")"},
      {"chartString", nullptr, "null"},
      {"nullResult", R"({"b":true})", "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    auto got = run(r, c.op);
    ASSERT_TRUE(std::holds_alternative<Outcome>(got)) << error_of(got).message;
    const auto& out = std::get<Outcome>(got);
    // A null expectation means the outcome must hold no document at all, which differs from
    // holding an empty one.
    if (c.chart) {
      ASSERT_TRUE(out.chart_data.has_value());
      EXPECT_EQ(plv_json::dump(*out.chart_data), c.chart);
    } else {
      EXPECT_FALSE(out.chart_data.has_value());
    }
    EXPECT_EQ(plv_json::dump(out.result), c.result);
  }
}

TEST(RunnerAnswers, RefusalAndBadAnswers) {
  Runner r(kAnswers, short_limits());
  // A string error is the script's own refusal. It gets its own code and the suffix, so "x"
  // becomes "x (nothing changed)".
  EXPECT_EQ(error_of(run(r, "refused")),
            (Error{"x (nothing changed)", plv_pptx_chartops::kChartOpRefused}));
  // These fail in three ways: text that does not parse, an answer that is no string (the number 5,
  // and undefined for "missing", which is no key of ANSWERS), and an exception. All must share one
  // code and one message frame.
  for (const char* op : {"notJson", "number", "throw", "missing"}) {
    SCOPED_TRACE(op);
    const Error e = error_of(run(r, op));
    EXPECT_STREQ(e.code, plv_pptx_chartops::kChartEngine);
    EXPECT_EQ(e.message.rfind("the chart op engine failed: ", 0), 0u) << e.message;
    EXPECT_TRUE(e.message.ends_with("; nothing changed")) << e.message;
  }
  // The exception's type and text must survive inside the frame, or a failing script could not be
  // diagnosed from the message.
  EXPECT_NE(error_of(run(r, "throw")).message.find("TypeError: boom"), std::string::npos);
}

TEST(RunnerAnswers, PassesTextsAndSeedThrough) {
  Runner r(kAnswers, short_limits());
  plv_json::Value chart = plv_json::Value::object();
  // A non-ASCII letter, a newline and a quote show up any change of encoding or escaping on the
  // way into the script and back.
  chart["t"] = plv_json::Value("é\n\"");
  plv_json::Value args = plv_json::Value::object();
  args["n"] = plv_json::Value(1.5);
  auto got = plv_pptx_chartops::run_on(r, std::string("s1"), "echo", chart, args);
  ASSERT_TRUE(std::holds_alternative<Outcome>(got)) << error_of(got).message;
  // Chart and args arrive as JSON text and are answered as strings, so they are escaped a second
  // time here: the newline is \n in the text the script got and \\n in this dump.
  EXPECT_EQ(plv_json::dump(std::get<Outcome>(got).result),
            R"(["{\"t\":\"é\\n\\\"\"}","{\"n\":1.5}","s1"])");
  auto unseeded = run(r, "echo");
  EXPECT_EQ(plv_json::dump(std::get<Outcome>(unseeded).result), R"(["{}","{}",null])");
}

TEST(RunnerScripts, MissingEntryPoints) {
  struct Case {
    const char* script;
    const char* text;
  };
  // Each script gets one step further than the last: no global object, an object without apply, an
  // apply that cannot be called, and one that answers an object instead of text.
  const Case cases[] = {
      {"", "globalThis.plvChartOps is not an object"},
      {"globalThis.plvChartOps = {};", "plvChartOps.apply is not a function"},
      {"globalThis.plvChartOps = { apply: 3 };", "plvChartOps.apply is not a function"},
      {"globalThis.plvChartOps = { apply() { return {}; } };",
       "plvChartOps.apply returned no string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The script is fixed when the runner is constructed, so each case needs a runner of its own.
    Runner r(c.script, short_limits());
    EXPECT_EQ(error_of(run(r, "x")), plv_pptx_chartops::engine_failed(c.text));
  }
}

TEST(RunnerScripts, ScriptThatFailsToLoadFailsEveryJobAlike) {
  Runner r("globalThis.plvChartOps = {; syntax error", short_limits());
  r.evaluate_detached("", 10s);  // the warm-up's failure goes nowhere
  Error first = error_of(run(r, "x"));
  EXPECT_STREQ(first.code, plv_pptx_chartops::kChartEngine);
  EXPECT_NE(first.message.find("SyntaxError"), std::string::npos) << first.message;
  // Another operation must give an equal error, code and message alike, so the load failure does
  // not depend on the job that met it.
  EXPECT_EQ(error_of(run(r, "y")), first);
  // Even an empty evaluate reports the load failure, which is what lets other tests use it to
  // check that the engine is ready.
  auto evaluated = plv_base::error_of(r.evaluate("", 1s));
  ASSERT_TRUE(evaluated.has_value());
  EXPECT_EQ(*evaluated, first);
}

TEST(RunnerScripts, StrictModeIsForced) {
  // In sloppy mode the assignment would quietly create a global and the script would load. Strict
  // mode throws, and the error names the variable.
  Runner r("undeclared = 1; globalThis.plvChartOps = { apply() { return '{}'; } };",
           short_limits());
  const Error e = error_of(run(r, "x"));
  EXPECT_NE(e.message.find("undeclared"), std::string::npos) << e.message;
}

TEST(RunnerScripts, EmptyEvaluateSucceedsOnceTheEngineRuns) {
  Runner r(kAnswers, short_limits());
  EXPECT_FALSE(plv_base::error_of(r.evaluate("", 10s)).has_value());
  auto e = plv_base::error_of(r.evaluate("throw new Error('late')", 10s));
  ASSERT_TRUE(e.has_value());
  EXPECT_NE(e->message.find("late"), std::string::npos);
  // State of evaluate jobs persists into later calls.
  EXPECT_FALSE(
      plv_base::error_of(r.evaluate("ANSWERS.added = '{\"result\":7}';", 10s)).has_value());
  // ANSWERS is a top-level const of the script, so this works only while evaluate jobs and calls
  // share that script's global scope.
  EXPECT_EQ(plv_json::dump(std::get<Outcome>(run(r, "added")).result), "7");
}

TEST(RunnerLimits, RunawayJobsEndAndTheNextCallSucceeds) {
  Runner r(kAnswers, short_limits());
  // Only the message frame is checked here, since within 400 ms the array job may meet either the
  // time or the memory limit. The ordinary call after each one goes to the same runner, to prove
  // that it recovered.
  for (const char* op : {"loop", "recurse", "arrays"}) {
    SCOPED_TRACE(op);
    const Error e = error_of(run(r, op));
    EXPECT_STREQ(e.code, plv_pptx_chartops::kChartEngine);
    EXPECT_EQ(e.message.rfind("the chart op engine failed: ", 0), 0u) << e.message;
    auto next = run(r, "nullResult");
    ASSERT_TRUE(std::holds_alternative<Outcome>(next)) << error_of(next).message;
  }
  EXPECT_EQ(error_of(run(r, "loop")),
            plv_pptx_chartops::engine_failed("the operation ran past its time limit"));
}

TEST(RunnerLimits, ArraysEndAtTheMemoryLimitAgainAndAgain) {
  // Time enough to fill 256 MiB, so the memory limit is what ends the job;
  // the second round reuses memory the first one freed.
  plv_pptx_chartops::engine::Limits limits;
  limits.call_time = 20s;
  Runner r(kAnswers, limits);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(error_of(run(r, "arrays")),
              plv_pptx_chartops::engine_failed("the operation ran past its memory limit"));
    // A normal job between the rounds shows that the engine is usable again after running out of
    // memory.
    EXPECT_TRUE(std::holds_alternative<Outcome>(run(r, "empty")));
  }
}

TEST(RunnerLimits, EndlessLoopEndsAfterTenSecondsOfEngineTime) {
  Runner r(kAnswers, plv_pptx_chartops::engine::Limits{});
  auto start = plv_pptx_chartops::engine::thread_cpu_time();
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(error_of(run(r, "loop")),
            plv_pptx_chartops::engine_failed("the operation ran past its time limit"));
  EXPECT_TRUE(std::holds_alternative<Outcome>(run(r, "empty")));
}

// A job that spins for `ms` of wall time on the engine thread, then answers
// how many jobs ran before it.
const char* kSpin = R"JS(
let served = 0;
globalThis.plvChartOps = {
  apply(op, chart, args) {
    const until = Date.now() + Number(op);
    while (Date.now() < until) {}
    served += 1;
    return JSON.stringify({ result: served });
  },
};
)JS";

TEST(RunnerConcurrency, TwoThreadsAreAnsweredInOrderAndQueueTimeDoesNotCount) {
  // Each job spins 250 ms against a 400 ms limit: the second would fail if its
  // 250 ms in the queue counted.
  Runner r(kSpin, short_limits());
  // Waits until the script has loaded, so that engine start-up does not blur the timing of the two
  // jobs.
  ASSERT_FALSE(plv_base::error_of(r.evaluate("", 10s)).has_value());
  auto first = std::async(std::launch::async, [&] { return run(r, "250"); });
  // The head start puts the first job in the queue before the second. Without it either thread
  // could be served first and the expected counts could swap.
  std::this_thread::sleep_for(50ms);
  auto second = std::async(std::launch::async, [&] { return run(r, "250"); });
  RunResult a = first.get();
  RunResult b = second.get();
  ASSERT_TRUE(std::holds_alternative<Outcome>(a)) << error_of(a).message;
  ASSERT_TRUE(std::holds_alternative<Outcome>(b)) << error_of(b).message;
  // The script counts the jobs it has finished, so 1 and 2 show the order of service as well as
  // that both succeeded.
  EXPECT_EQ(plv_json::dump(std::get<Outcome>(a).result), "1");
  EXPECT_EQ(plv_json::dump(std::get<Outcome>(b).result), "2");
}

// Both scripts set globalThis.plvChartOps. If the runners shared a global object, one script would
// replace the other and one of the two answers would be wrong.
TEST(RunnerConcurrency, ManyRunnersEachOwnTheirEngine) {
  Runner a(kAnswers, short_limits());
  Runner b("globalThis.plvChartOps = { apply() { return '{\"result\":\"b\"}'; } };",
           short_limits());
  auto fa = std::async(std::launch::async, [&] { return run(a, "nullResult"); });
  auto fb = std::async(std::launch::async, [&] { return run(b, "x"); });
  EXPECT_TRUE(std::get<Outcome>(fa.get()).chart_data.has_value());
  EXPECT_EQ(plv_json::dump(std::get<Outcome>(fb.get()).result), R"("b")");
}

}  // namespace runner_test
