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
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "plvmac/bridge.h"
#include "plvmac/draw.h"
#include "plvmac/popups.h"

namespace {

bool start_helper_once() {
  static const bool up = [] {
    const std::string data = "/tmp/plvbench-" + std::to_string(::getpid()) +
                             "/Library/Containers/com.microsoft.Powerpoint/Data";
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
  state.counters["answered"] =
      static_cast<double>(answered) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PointerRoundTrip)->Unit(benchmark::kMicrosecond);

// The value of an answer's first line of a kind ("I", "V").
std::string line_of(const std::string& answer, const std::string& kind) {
  for (const auto& l : plvmac::split_at(answer, '\n'))
    if (l.rfind(kind + "\t", 0) == 0) return l.substr(kind.size() + 1);
  return {};
}

// A pointer move over an open popup: the hover request to the real helper,
// which repaints the popup, and the bridge replacing its popup from the
// answer. The pointer goes back and forth between two rows, so every move
// changes the highlight. The argument is the backing scale: at 2 the rows'
// icons are four times the pixels.
void BM_PopupHoverRoundTrip(benchmark::State& state) {
  if (!start_helper_once()) {
    state.SkipWithError("the helper did not start");
    return;
  }
  const auto made = plvmac::req_within("new\t960\t540\tclusteredBar", 5000);
  const std::string id = made ? line_of(*made, "I") : "", version = made ? line_of(*made, "V") : "";
  const auto opened =
      plvmac::req_within("pc\t" + id + "\t" + version + "\tframe\t100\t100\t0\t0\t1600\t900\t" +
                             std::to_string(state.range(0)),
                         1000);
  if (id.empty() || !opened || opened->rfind("o\t", 0) != 0) {
    state.SkipWithError("no popup opened");
    return;
  }
  long answered = 0, n = 0;
  double bytes = 0, helper_ms = 0;
  for (auto _ : state) {
    const std::string y = std::to_string((n++ % 2 ? 115 : 150) * state.range(0));
    auto a = plvmac::req_within("ph\t140\t" + y, 250);
    answered += a.has_value();
    if (a) {
      bytes += static_cast<double>(a->size());
      helper_ms += std::atof(line_of(*a, "T").c_str());
    }
    plvmac::pop_answer(a);
    benchmark::DoNotOptimize(plvmac::popup_view().ops.size());
  }
  state.counters["answered"] =
      static_cast<double>(answered) / static_cast<double>(state.iterations());
  state.counters["ops"] = static_cast<double>(plvmac::popup_view().ops.size());
  // The answer's size and the helper's own time for it (its "T" line).
  state.counters["bytes"] = bytes / static_cast<double>(state.iterations());
  state.counters["helper_ms"] = helper_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PopupHoverRoundTrip)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The overlay's paint of a selected sample chart: the stacked bar sample
// loaded, shown and selected, one of its bars clicked; the bridge draws the
// whole overlay the helper then answers (outlines, handles, the bar's card)
// on a 1920 × 1080 bitmap, as a frame of the slide view.
void BM_SelectedSampleOverlayPaint(benchmark::State& state) {
  if (!start_helper_once()) {
    state.SkipWithError("the helper did not start");
    return;
  }
  std::ifstream in(std::string(PLV_EXAMPLES_DIR) + "/stacked-bar-revenue.json");
  std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::erase(doc, '\n');
  const auto loaded = plvmac::req_within("load\tbench-c1\t100\t80\t" + doc, 5000);
  const std::string version = loaded ? line_of(*loaded, "V") : "";
  // The middle of a bar, in slide points: a pixel each at this scale.
  double x = 0, y = 0;
  for (const auto& l : plvmac::split_at(loaded.value_or(""), '\n')) {
    const auto f = plvmac::split_at(l, '\t');
    if (f.size() >= 9 && f[0] == "G" && f[1] == "segment-1-1") {
      x = std::atof(f[5].c_str()) + std::atof(f[7].c_str()) / 2;
      y = std::atof(f[6].c_str()) + std::atof(f[8].c_str()) / 2;
    }
  }
  const std::string show = "ov\tbench-c1\t" + version + "\t0\t0\t1\t1920\t1080\t1";
  const std::string at = std::to_string(long(x)) + "\t" + std::to_string(long(y)) + "\t0";
  (void)plvmac::req_within(show, 2000);
  (void)plvmac::req_within("od\t" + at, 2000);
  (void)plvmac::req_within("ou\t" + at, 2000);
  const auto painted = plvmac::req_within(show, 2000);
  if (version.empty() || !painted) {
    state.SkipWithError("the sample was not shown");
    return;
  }
  const auto ops = plvmac::ops_of(*painted);
  std::vector<std::uint32_t> px(1920 * 1080);
  auto canvas = plvmac::bitmap_canvas(px.data(), 1920, 1080);
  long drawn = 0;
  for (auto _ : state) {
    canvas->clear();
    drawn = plvmac::draw_ops(*canvas, ops);
    benchmark::DoNotOptimize(px.data());
  }
  state.counters["ops"] = static_cast<double>(drawn);
  (void)plvmac::take_kind_ms();
}
BENCHMARK(BM_SelectedSampleOverlayPaint)->Unit(benchmark::kMillisecond);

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
