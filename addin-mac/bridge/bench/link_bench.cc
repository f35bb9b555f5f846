// A pointer move's round trip to the real helper: the request line over the
// socket, the helper's main loop, the framed answer.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "plvmac/bridge.h"

namespace {

bool start_helper_once() {
  static const bool up = [] {
    const std::string data =
        "/tmp/plvbench-" + std::to_string(::getpid()) + "/Library/Containers/com.microsoft.Powerpoint/Data";
    std::filesystem::create_directories(data);
    ::setenv("HOME", data.c_str(), 1);
    std::ofstream(plvmac::path_of("start-helper")) << PLV_HELPER_EXE << "\n";
    for (int i = 0; i < 200; ++i) {
      if (plvmac::req_within("hello\t1", 2000)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }();
  return up;
}

void BM_PointerRoundTrip(benchmark::State& state) {
  if (!start_helper_once()) {
    state.SkipWithError("the helper did not start");
    return;
  }
  long answered = 0;
  for (auto _ : state) {
    auto a = plvmac::req_within("om\t640\t360\t0", 250);
    answered += a.has_value();
    benchmark::DoNotOptimize(a);
  }
  state.counters["answered"] = static_cast<double>(answered) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PointerRoundTrip)->Unit(benchmark::kMicrosecond);

// The helper ends with this process; the home folder goes with it.
struct Cleanup {
  ~Cleanup() {
    if (plvmac::state().started_pid > 0) {
      ::kill(plvmac::state().started_pid, SIGTERM);
      ::waitpid(plvmac::state().started_pid, nullptr, 0);
    }
    std::error_code ec;
    std::filesystem::remove_all("/tmp/plvbench-" + std::to_string(::getpid()), ec);
  }
} cleanup;

}  // namespace
