// The data-sheet program itself, started as the helper starts it ("--pptx-host" and two named
// pipes) on the display it finds ($DISPLAY: run it under xvfb-run, with a window manager for a
// desktop's mapping): the time from the "open" line written to its pipe to its "opened" line
// read back, for a 200 × 20 chart. Every iteration is a fresh program and its first open.
//   Ahead: the program was started and left waiting (a second after its "ready") before the
//   open, as the helper starts it at the first chart selection.
//   Cold: the open is written as soon as the pipes connect, so the program's start-up is in.
// "program_ms" is the time the program itself puts in "opened" (from its pipe thread's read of
// the line); "again_ms" the wall time of a second chart opened in the same program.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chart_200x20.h"
#include "plv_pptx_sheet_link/protocol.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace proto = plv_pptx_sheet_link::protocol;
using Clock = std::chrono::steady_clock;

fs::path program_path() {
  if (const char* env = std::getenv("PLV_DATASHEET_EXE")) return env;
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / "plotvane-data";
}

// One program in data-sheet mode and the helper's ends of its pipes.
class Program {
 public:
  explicit Program(int n)
      : dir_(fs::temp_directory_path() /
             ("plv-datasheet-bench-" + std::to_string(::getpid()) + "-" + std::to_string(n))) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_, ec);
    const std::string base = (dir_ / "sheet").string();
    const std::string to_helper = proto::to_helper_pipe(base), to_addin = proto::to_addin_pipe(base);
    if (::mkfifo(to_helper.c_str(), 0600) != 0 || ::mkfifo(to_addin.c_str(), 0600) != 0) return;
    const std::string exe = program_path().string();
    std::vector<std::string> args = {exe, "--pptx-host", base};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (::posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ <= 0) return;
    // The program opens its reading end first, then its writing end; each open here waits
    // for the program's.
    out_ = ::open(to_helper.c_str(), O_WRONLY | O_CLOEXEC);
    in_ = ::open(to_addin.c_str(), O_RDONLY | O_CLOEXEC);
  }
  ~Program() {
    if (out_ >= 0) {
      (void)send({proto::to_helper::Quit{}});
      ::close(out_);
    }
    if (in_ >= 0) ::close(in_);
    if (pid_ > 0) {
      int status = 0;
      for (int i = 0; i < 200 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool connected() const { return in_ >= 0 && out_ >= 0; }

  bool send(const proto::ToHelper& m) {
    const std::string line = proto::ToHelper::encode(m);
    std::size_t done = 0;
    while (done < line.size()) {
      const ssize_t w = ::write(out_, line.data() + done, line.size() - done);
      if (w <= 0) return false;
      done += static_cast<std::size_t>(w);
    }
    return true;
  }

  // The next message the program writes, within ten seconds.
  std::optional<proto::ToAddin> receive() {
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (true) {
      if (const auto lf = buffer_.find('\n'); lf != std::string::npos) {
        const std::string line = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
        auto decoded = proto::ToAddin::decode(line);
        if (!decoded) continue;
        return std::move(*decoded);
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return std::nullopt;
      pollfd p{in_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) return std::nullopt;
      char chunk[65536];
      const ssize_t n = ::read(in_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Writes the open of `ref` and waits for its "opened": the wall time in ms and the
  // program's own figure, or nothing when it never came.
  std::optional<std::pair<double, double>> open(const std::string& ref,
                                                const plv_json::Value& doc) {
    const auto t0 = Clock::now();
    if (!send({proto::to_helper::Open{ref, doc, "Chart data", proto::Place{100, 100, 900, 600}}}))
      return std::nullopt;
    while (auto m = receive()) {
      const auto* o = std::get_if<proto::to_addin::Opened>(&m->body);
      if (o == nullptr || o->chart_ref != ref) continue;
      return std::make_pair(
          std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), o->ms);
    }
    return std::nullopt;
  }

  bool wait_ready() {
    while (auto m = receive())
      if (std::holds_alternative<proto::to_addin::Ready>(m->body)) return true;
    return false;
  }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
  std::string buffer_;
};

void first_open(benchmark::State& state, bool ahead) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  const plv_json::Value doc = plotvane_data::bench::chart_200x20();
  double program_ms = 0, again_ms = 0;
  int n = 0;
  for (auto _ : state) {
    Program p(++n);
    if (!p.connected()) {
      state.SkipWithError("the program did not open its pipes");
      return;
    }
    if (ahead) {
      if (!p.wait_ready()) {
        state.SkipWithError("the program never said ready");
        return;
      }
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    const auto first = p.open("first", doc);
    const auto again = first ? p.open("again", doc) : std::nullopt;
    if (!first || !again) {
      state.SkipWithError("the chart was not opened");
      return;
    }
    state.SetIterationTime(first->first / 1e3);
    program_ms += first->second;
    again_ms += again->first;
  }
  state.counters["program_ms"] = benchmark::Counter(program_ms, benchmark::Counter::kAvgIterations);
  state.counters["again_ms"] = benchmark::Counter(again_ms, benchmark::Counter::kAvgIterations);
}

void BM_DatasheetProgramFirstOpenAhead(benchmark::State& state) { first_open(state, true); }
BENCHMARK(BM_DatasheetProgramFirstOpenAhead)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_DatasheetProgramFirstOpenCold(benchmark::State& state) { first_open(state, false); }
BENCHMARK(BM_DatasheetProgramFirstOpenCold)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
