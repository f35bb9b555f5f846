// Hot paths of the MCP server: listing the tools, checking a large
// create_chart call, answering a recipe question, and a ping round trip over
// standard input and output against a child process.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_mcp/charts.h"
#include "plv_pptx_mac_mcp/recipes.h"
#include "plv_pptx_mac_mcp/server.h"
#include "plv_pptx_mac_mcp/tools.h"

namespace {

// Answers every call with the same error, so the server can be timed without PowerPoint or a
// helper process.
class NoHelper : public plv_pptx_mac_mcp::bridge::Addin {
 public:
  plv_pptx_mac_mcp::bridge::Result<plv_json::Value> call(std::string_view,
                                                         const plv_json::Value&) override {
    return plv_pptx_mac_mcp::bridge::BridgeError("powerpoint_unavailable", "none");
  }
};

void BM_ToolsList(benchmark::State& state) {
  // Built once outside the loop, so the timing covers handling the line and not starting the
  // server.
  plv_pptx_mac_mcp::server::Server server(std::make_unique<NoHelper>());
  for (auto _ : state)
    benchmark::DoNotOptimize(server.handle_line(R"({"id":1,"method":"tools/list"})"));
}
BENCHMARK(BM_ToolsList);

void BM_ValidateCreateChart100x1000(benchmark::State& state) {
  // The arguments are built before timing starts: 1000 categories and 100 series of 1000 numbers,
  // so one check walks 100,000 values.
  plv_json::Value args = plv_json::Value::object();
  args["type"] = "clusteredBar";
  plv_json::Value cats = plv_json::Value::array();
  for (int i = 0; i < 1000; ++i) cats.push_back(plv_json::Value("c" + std::to_string(i)));
  args["categories"] = cats;
  plv_json::Value series = plv_json::Value::array();
  for (int s = 0; s < 100; ++s) {
    plv_json::Value one = plv_json::Value::object();
    one["name"] = "S" + std::to_string(s);
    plv_json::Value values = plv_json::Value::array();
    for (int i = 0; i < 1000; ++i) values.push_back(plv_json::Value(i * 1.5));
    one["values"] = values;
    series.push_back(one);
  }
  args["series"] = series;
  const plv_pptx_mac_mcp::tools::Spec* spec = nullptr;
  for (const auto& s : plv_pptx_mac_mcp::tools::specs())
    if (s.name == "create_chart") spec = &s;
  for (auto _ : state) {
    auto r = plv_pptx_mac_mcp::tools::check_spec(*spec, args);
    // A refusal would mean that the error path is being timed, so the run is reported as failed.
    if (!r.ok()) state.SkipWithError(r.error().message.c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ValidateCreateChart100x1000)->Unit(benchmark::kMillisecond);

// The chart state of a stacked chart of N categories with its totals shown
// and a CAGR: the state reads the totals and the arrow's label as drawn.
void BM_ChartState(benchmark::State& state) {
  plv_json::Value doc = *plv_pptx_engine::document::document_for("stackedBar");
  // The number of categories comes from the Arg values at the registration below.
  const auto n = static_cast<std::size_t>(state.range(0));
  plv_json::Value head = plv_json::Value::array();
  // The corner cell above the series names. It makes the header n + 1 cells wide, like the rows,
  // which hold a name and n numbers.
  head.push_back(plv_json::Value(""));
  for (std::size_t i = 0; i < n; ++i) head.push_back(plv_json::Value("c" + std::to_string(i)));
  plv_json::Value grid = plv_json::Value::array();
  grid.push_back(head);
  for (int s = 0; s < 3; ++s) {
    plv_json::Value row = plv_json::Value::array();
    row.push_back(plv_json::Value("S" + std::to_string(s)));
    // Gives whole numbers from 10 to 22 that vary without a random source, so runs are comparable.
    // For i = 3 and s = 2 it is 10 + 23 % 13 = 20.
    for (std::size_t i = 0; i < n; ++i) row.push_back(plv_json::Value(10.0 + (i * 7 + s) % 13));
    grid.push_back(row);
  }
  doc["seriesData"] = grid;
  doc["annotations"]["cagrs"] = plv_json::must_parse(R"({"c1":{"start":0,"end":1,"labelShape":"pill"}})");
  for (auto _ : state) benchmark::DoNotOptimize(plv_pptx_mac_mcp::charts::state_of("pptcom:1", doc));
}
// From an ordinary chart to 10,000 categories, which with three series is 30,000 values, so that
// growth faster than linear shows.
BENCHMARK(BM_ChartState)->Arg(12)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RecipeQuery(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        plv_pptx_mac_mcp::hub_recipes::best_match("EBITDA bridge year over year"));
}
BENCHMARK(BM_RecipeQuery);

// A child process speaking JSON-RPC over pipes.
struct Child {
  pid_t pid = -1;
  int to = -1, from = -1;
  // Pipe `a` carries input to the child and `b` its output back. The command goes through sh, so
  // it may contain arguments.
  explicit Child(const std::string& command) {
    int a[2], b[2];
    // The members keep their -1 on this path, so the destructor has nothing to close or wait for.
    if (::pipe(a) != 0 || ::pipe(b) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(a[0], 0);
      ::dup2(b[1], 1);
      ::close(a[1]);
      ::close(b[0]);
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(a[0]);
    ::close(b[1]);
    // The parent keeps just its own two ends. If it also held the write end of `b`, a read would
    // not see the end of the output when the child dies.
    to = a[1];
    from = b[0];
  }
  ~Child() {
    // Closing the child's input comes first, since a server that reads until the end of input
    // leaves its loop then. Waiting before that could block for good.
    if (to >= 0) ::close(to);
    if (from >= 0) ::close(from);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
  // The line must end in a newline, or the server goes on waiting for the rest. `buf` belongs to
  // the caller and is reused between calls, and afterwards holds the reply.
  bool round_trip(const std::string& line, std::string& buf) {
    if (::write(to, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    buf.clear();
    char c[4096];
    // A reply may come in several pieces, so reading goes on until a newline has arrived. The
    // content is not checked.
    while (buf.find('\n') == std::string::npos) {
      ssize_t n = ::read(from, c, sizeof c);
      // Zero means that the child closed its output, and a negative number that the read failed.
      if (n <= 0) return false;
      buf.append(c, static_cast<std::size_t>(n));
    }
    return true;
  }
};

void ping_round_trip(benchmark::State& state, const char* env_var) {
  const char* command = std::getenv(env_var);
  // Without the variable there is nothing to start, so the benchmark is reported as skipped while
  // the others still run.
  if (!command) {
    state.SkipWithError((std::string(env_var) + " names no server command").c_str());
    return;
  }
  Child child(command);
  std::string buf;
  const std::string init =
      R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"bench","version":"1"}}})"
      "\n";
  // Waiting for this reply keeps process start and the handshake out of the timed loop.
  if (!child.round_trip(init, buf)) {
    state.SkipWithError("the server did not answer initialize");
    return;
  }
  // The same id serves each ping, as the next is sent after the last was answered and replies
  // cannot be confused.
  const std::string ping = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}\n";
  for (auto _ : state) {
    // One iteration is a write, the server's work and the read of its reply, so pipe and
    // scheduling costs are included for both servers alike.
    if (!child.round_trip(ping, buf)) {
      state.SkipWithError("the server stopped answering");
      break;
    }
  }
}

// PLV_BENCH_SERVER: this server's command; PLV_BENCH_SDK_SERVER: an
// SDK-built server for comparison (tests/node/sdk-ping-server.mjs).
void BM_PingRoundTrip(benchmark::State& state) { ping_round_trip(state, "PLV_BENCH_SERVER"); }
void BM_PingRoundTripSdkServer(benchmark::State& state) {
  ping_round_trip(state, "PLV_BENCH_SDK_SERVER");
}
BENCHMARK(BM_PingRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PingRoundTripSdkServer)->Unit(benchmark::kMicrosecond);

}  // namespace
