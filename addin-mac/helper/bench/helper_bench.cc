// Plan mode over each sample chart, without and with the live text measurer,
// and one "hello" request through the helper's socket.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "examples_dir.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/main_loop.h"
#include "plv_pptx_mac_helper/parity.h"
#include "plv_pptx_mac_helper/picker.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/socket_server.h"
#include "program_main.h"

namespace {

namespace fs = std::filesystem;
namespace h = plv_pptx_mac_helper;

std::vector<fs::path> examples() {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(plv_bench::examples_dir(), ec))
    if (e.path().extension() == ".json") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

void plan_one(benchmark::State& state, const fs::path& doc, bool fonts) {
  const auto out = fs::temp_directory_path() / ("plv-plan-bench-" + std::to_string(::getpid()));
  std::ostringstream err;
  for (auto _ : state) {
    std::unique_ptr<plv_pptx_engine::text::MeasureText> m;
    if (fonts) m = std::make_unique<h::coretext::CoreText>();
    auto r = h::parity::run({out.string(), doc.string()}, std::move(m), err);
    if (!std::holds_alternative<std::size_t>(r))
      state.SkipWithError(std::get<std::string>(r).c_str());
    benchmark::DoNotOptimize(r);
  }
  fs::remove_all(out);
}

// A client connection to the socket at `path`; -1 when it is refused.
int connect_to(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A helper serving its socket in this process, with its main loop on a
// thread of its own, as the program runs it.
class Served {
 public:
  // `worker` off lays every chart out on the main loop, as before it had one:
  // the same run then shows what a hello waited without it.
  explicit Served(h::coretext::CoreText* measurer, bool worker = true)
      : dir_(fs::temp_directory_path() / ("plv-bench-sock-" + std::to_string(::getpid()))),
        path_((dir_ / "helper.sock").string()) {
    auto bound = h::server::listen_at(path_);
    if (auto* e = std::get_if<std::string>(&bound)) {
      error_ = *e;
      return;
    }
    listener_ = std::get<int>(bound);
    h::server::start_accepting(listener_, queue_);
    loop_ = std::thread([this, measurer, worker] {
      h::protocol::Helper helper(
          h::chart::Cx{plv_pptx_engine::document::default_measurements(), measurer},
          [] { return std::string("id"); });
      h::guard::Guard guard;
      // Loads lay out on the worker, as in the helper program.
      h::LoopConfig config;
      std::optional<h::coretext::FaceIndex> index;
      if (measurer) index = measurer->index();
      if (worker) {
        config.load_measurer = [index]() -> std::unique_ptr<plv_pptx_engine::text::MeasureText> {
          if (!index) return nullptr;
          return std::make_unique<h::coretext::CoreText>(*index);
        };
      }
      h::main_loop(guard, helper, *queue_, config);
    });
  }
  ~Served() {
    queue_->close();
    if (loop_.joinable()) loop_.join();
    if (listener_ >= 0) {
      ::shutdown(listener_, SHUT_RDWR);
      ::close(listener_);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Served(const Served&) = delete;
  Served& operator=(const Served&) = delete;

  const std::string& error() const { return error_; }

  // A new client connection; -1 when the socket refuses it.
  int connect() const { return connect_to(path_); }

 private:
  fs::path dir_;
  std::string path_;
  std::string error_;
  int listener_ = -1;
  std::shared_ptr<h::server::RequestQueue> queue_ = std::make_shared<h::server::RequestQueue>();
  std::thread loop_;
};

// Sends one request line and reads its framed answer; empty when the
// connection ended first.
std::string round_trip(int fd, const std::string& line) {
  const std::string request = line + "\n";
  std::size_t sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return {};
    sent += static_cast<std::size_t>(n);
  }
  std::string len;
  char c = 0;
  while (::recv(fd, &c, 1, 0) == 1 && c != '\n') len += c;
  if (len.empty()) return {};
  std::string body(std::stoul(len), '\0');
  std::size_t got = 0;
  while (got < body.size()) {
    const ssize_t n = ::recv(fd, body.data() + got, body.size() - got, 0);
    if (n <= 0) return {};
    got += static_cast<std::size_t>(n);
  }
  return body;
}

std::string compact_document(const fs::path& doc) {
  std::ifstream in(doc);
  std::stringstream text;
  text << in.rdbuf();
  const plv_json::Value v = plv_json::parse_or(text.str());
  return v.is_object() ? plv_json::dump(v) : std::string();
}

void BM_HelloRoundTrip(benchmark::State& state) {
  Served served(nullptr);
  const int fd = served.connect();
  if (fd < 0) {
    state.SkipWithError(served.error().empty() ? "connect failed" : served.error().c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(round_trip(fd, "hello"));
  ::close(fd);
}
BENCHMARK(BM_HelloRoundTrip);

// The median of the timed round trips (what a person sees most often),
// beside the mean, as "median_ms".
void report_median(benchmark::State& state, std::vector<double>& seconds) {
  if (seconds.empty()) return;
  std::nth_element(seconds.begin(),
                   seconds.begin() + static_cast<std::ptrdiff_t>(seconds.size() / 2),
                   seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
}

// Times whole "load" requests of one document on a connection (which it
// closes), each under a new id so that none is answered from the held copy; the forget after each
// is not timed. Besides the mean, the median of the round trips (what a
// person sees most often) is reported as "median_ms".
void time_loads(benchmark::State& state, int fd, const std::string& text,
                const char* no_connection) {
  if (text.empty() || fd < 0) {
    state.SkipWithError(text.empty() ? "sample not readable" : no_connection);
    if (fd >= 0) ::close(fd);
    return;
  }
  std::vector<double> seconds;
  std::size_t n = 0;
  for (auto _ : state) {
    const std::string id = "bench" + std::to_string(n++);
    const auto t0 = std::chrono::steady_clock::now();
    const std::string answer = round_trip(fd, "load\t" + id + "\t10\t20\t" + text);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(took);
    seconds.push_back(took);
    if (answer.rfind("V\t", 0) != 0) {
      state.SkipWithError(("load answered " + answer.substr(0, 80)).c_str());
      break;
    }
    (void)round_trip(fd, "forget\t" + id);
  }
  ::close(fd);
  report_median(state, seconds);
}

// One sample's whole "load" over the socket, as the add-in asks it when a
// slide shows a chart the helper does not hold: the document read, its
// layout, plan and shape lines, framed and read back.
void load_one(benchmark::State& state, const fs::path& doc, bool fonts) {
  std::unique_ptr<h::coretext::CoreText> measurer;
  if (fonts) measurer = std::make_unique<h::coretext::CoreText>();
  const std::string text = compact_document(doc);
  Served served(measurer.get());
  time_loads(state, served.connect(), text, "connect failed");
}

// The line chart sample widened to `categories` categories (a line chart
// may hold 20,000, the other kinds 10,000); empty when the sample is not
// readable.
std::string large_document(std::size_t categories = 10000) {
  const std::string sample = compact_document(plv_bench::examples_dir() / "line-users.json");
  plv_json::Value doc = plv_json::parse_or(sample);
  if (!doc.is_object()) return {};
  const plv_json::Value& rows = doc["seriesData"];
  plv_json::Array wide_rows;
  plv_json::Array head{plv_json::Value("")};
  for (std::size_t i = 0; i < categories; ++i) head.emplace_back("C" + std::to_string(i));
  wide_rows.emplace_back(std::move(head));
  for (std::size_t r = 1; r < rows.size(); ++r) {
    plv_json::Array wide{rows[r][0]};
    for (std::size_t i = 0; i < categories; ++i) {
      wide.emplace_back(rows[r][1 + i % (rows[r].size() - 1)].get<double>() +
                        static_cast<double>(i % 7));
    }
    wide_rows.emplace_back(std::move(wide));
  }
  doc["seriesData"] = plv_json::Value(std::move(wide_rows));
  return plv_json::dump(doc);
}

// How long another client's "hello" waits while one client's large "load"
// (a line chart of 20,000 categories, the most it may hold) runs: the hello
// is sent once the load is on its way, and only its own round trip is timed.
void BM_HelloDuringLargeLoad(benchmark::State& state) {
  const std::string large = large_document(20000);
  if (large.empty()) {
    state.SkipWithError("sample not readable");
    return;
  }
  Served served(nullptr);
  const int loader = served.connect();
  const int greeter = served.connect();
  if (loader < 0 || greeter < 0) {
    state.SkipWithError("connect failed");
    for (int fd : {loader, greeter}) {
      if (fd >= 0) ::close(fd);
    }
    return;
  }
  std::size_t n = 0;
  for (auto _ : state) {
    const std::string id = "large" + std::to_string(n++);
    std::string load_answer;
    std::thread load(
        [&] { load_answer = round_trip(loader, "load\t" + id + "\t10\t20\t" + large); });
    // Long enough for the load line to reach the main loop first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto t0 = std::chrono::steady_clock::now();
    const std::string hello = round_trip(greeter, "hello");
    const auto t1 = std::chrono::steady_clock::now();
    load.join();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    if (hello.rfind("ok\t", 0) != 0 || load_answer.rfind("V\t", 0) != 0) {
      state.SkipWithError("hello or load failed");
      break;
    }
    (void)round_trip(loader, "forget\t" + id);
  }
  ::close(loader);
  ::close(greeter);
}
// A fixed count: only the hello is timed, and once it no longer waits for the
// load, reaching the usual total of timed seconds would take thousands of loads.
BENCHMARK(BM_HelloDuringLargeLoad)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The same for a "new" whose picker choice is that large document (a
// template with its data): the hello waits only for its own answer. The
// argument 0 runs it without the worker, for comparison.
void BM_HelloDuringLargeNew(benchmark::State& state) {
  const std::string large = large_document();
  if (large.empty()) {
    state.SkipWithError("sample not readable");
    return;
  }
  const plv_json::Value document = plv_json::parse_or(large);
  Served served(nullptr, state.range(0) != 0);
  const int maker = served.connect();
  const int greeter = served.connect();
  if (maker < 0 || greeter < 0) {
    state.SkipWithError("connect failed");
    for (int fd : {maker, greeter}) {
      if (fd >= 0) ::close(fd);
    }
    return;
  }
  for (auto _ : state) {
    // Taken by the next "new", as a picker's insert leaves it.
    h::picker::choose(h::picker::Document{document});
    std::string new_answer;
    std::thread made([&] { new_answer = round_trip(maker, "new\t720\t540"); });
    // Long enough for the new line to reach the main loop first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto t0 = std::chrono::steady_clock::now();
    const std::string hello = round_trip(greeter, "hello");
    const auto t1 = std::chrono::steady_clock::now();
    made.join();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    if (hello.rfind("ok\t", 0) != 0 || new_answer.empty() || new_answer.rfind("E\t", 0) == 0) {
      state.SkipWithError("hello or new failed");
      break;
    }
  }
  ::close(maker);
  ::close(greeter);
}
BENCHMARK(BM_HelloDuringLargeNew)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The version a chart write's answer names (its "V" line); empty without one.
std::string named_version(const std::string& answer) {
  const std::size_t at = answer.rfind("V\t", 0) == 0 ? 0 : answer.find("\nV\t");
  if (at == std::string::npos) return {};
  const std::size_t start = at == 0 ? 2 : at + 3;
  return answer.substr(start, answer.find('\n', start) - start);
}

// How long another client's "hello" waits while one client's command on a
// large chart (a value write on the 10,000-category line chart, which lays
// it out, plans it and diffs its shape lines) runs. The argument 0 runs it
// without the worker, for comparison. The median is "median_ms".
void BM_HelloDuringLargeCommand(benchmark::State& state) {
  const std::string large = large_document();
  if (large.empty()) {
    state.SkipWithError("sample not readable");
    return;
  }
  Served served(nullptr, state.range(0) != 0);
  const int editor = served.connect();
  const int greeter = served.connect();
  if (editor < 0 || greeter < 0) {
    state.SkipWithError("connect failed");
    for (int fd : {editor, greeter}) {
      if (fd >= 0) ::close(fd);
    }
    return;
  }
  std::string version = named_version(round_trip(editor, "load\tlarge\t10\t20\t" + large));
  std::vector<double> seconds;
  std::size_t n = 0;
  for (auto _ : state) {
    // A size that differs from the last, so each write lays the chart out.
    const std::string line =
        "set\tlarge\t" + version + "\ttitle.fontSize\t" + std::to_string(12 + n++ % 2);
    std::string set_answer;
    std::thread edit([&] { set_answer = round_trip(editor, line); });
    // Long enough for the command to reach the main loop first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto t0 = std::chrono::steady_clock::now();
    const std::string hello = round_trip(greeter, "hello");
    const auto t1 = std::chrono::steady_clock::now();
    edit.join();
    const double took = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(took);
    seconds.push_back(took);
    version = named_version(set_answer);
    if (hello.rfind("ok\t", 0) != 0 || set_answer.rfind("D\t", 0) != 0 || version.empty()) {
      state.SkipWithError("hello or command failed");
      break;
    }
  }
  ::close(editor);
  ::close(greeter);
  report_median(state, seconds);
}
BENCHMARK(BM_HelloDuringLargeCommand)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// A helper program serving its own socket in a child process, as PowerPoint
// starts it: the benchmarks below time it as a client would.
class Program {
 public:
  // `env`: more of the child's environment, as (name, value).
  Program(const std::string& exe, bool fonts,
          const std::vector<std::pair<std::string, std::string>>& env = {})
      : dir_(fs::temp_directory_path() /
             ("plv-bench-child-" + std::to_string(::getpid()) + "-" + std::to_string(++started_))),
        path_((dir_ / "helper.sock").string()) {
    fs::create_directories(dir_);
    const std::string cache = (dir_ / "cache").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setenv("PLV_CACHE_DIR", cache.c_str(), 1);
      ::setenv("HOME", dir_.c_str(), 1);
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      if (fonts) {
        ::execl(exe.c_str(), exe.c_str(), path_.c_str(), static_cast<char*>(nullptr));
      } else {
        ::execl(exe.c_str(), exe.c_str(), "--no-fonts", path_.c_str(), static_cast<char*>(nullptr));
      }
      ::_exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // A client connection once the program listens (it may index fonts
  // first); -1 when it never does.
  int connect() const {
    for (int tries = 0; pid_ > 0 && tries < 600; ++tries) {
      const int fd = connect_to(path_);
      if (fd >= 0) return fd;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  static inline int started_ = 0;
  fs::path dir_;
  std::string path_;
  pid_t pid_ = -1;
};

// The helper programs to time: PLV_BENCH_HELPERS lists name=path pairs
// separated by colons (to set two builds side by side in one run), else the
// program built beside this benchmark.
std::vector<std::pair<std::string, std::string>> programs() {
  std::vector<std::pair<std::string, std::string>> out;
  if (const char* list = std::getenv("PLV_BENCH_HELPERS")) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const auto colon = rest.find(':');
      const std::string_view item = rest.substr(0, colon);
      const auto eq = item.find('=');
      if (eq != std::string_view::npos) out.emplace_back(item.substr(0, eq), item.substr(eq + 1));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
    return out;
  }
  std::error_code ec;
  const fs::path beside =
      fs::read_symlink("/proc/self/exe", ec).parent_path() / "plv-pptx-mac-helper";
  if (fs::exists(beside, ec)) out.emplace_back("built", beside.string());
  return out;
}

// One sample's whole "load" sent to a helper program over its socket.
void program_load(benchmark::State& state, const std::string& exe, const fs::path& doc,
                  bool fonts) {
  const std::string text = compact_document(doc);
  Program program(exe, fonts);
  time_loads(state, program.connect(), text, "the helper did not listen");
}

// A large chart's version after a write (its "V" line), or `last` when the
// answer names none; with several chart writes, the one of `id`.
std::string version_of(const std::string& answer, const std::string& id, const std::string& last) {
  const std::string named = "\nI\t" + id + "\nV\t";
  const std::size_t at = answer.find(named);
  if (at != std::string::npos) {
    const std::size_t start = at + named.size();
    return answer.substr(start, answer.find('\n', start) - start);
  }
  const std::string plain = named_version(answer);
  return plain.empty() ? last : plain;
}

// The line chart of 10,000 categories sharing its value axis with link "L".
std::string linked_document(std::size_t categories) {
  plv_json::Value doc = plv_json::parse_or(large_document(categories));
  if (!doc.is_object()) return {};
  plv_json::Value link = plv_json::Value::object();
  link["id"] = "L";
  link["range"]["min"] = 0;
  link["range"]["max"] = 300;
  link["range"]["interval"] = 50;
  doc["scaleLink"] = std::move(link);
  return plv_json::dump(doc);
}

// What one client asks of a 10,000-category line chart while another
// client greets the helper: the lines that set it up, then the request of
// round n (each lays the chart out again).
struct Behind {
  std::vector<std::string> setup;
  std::function<std::string(std::size_t n, const std::string& version)> request;
  // Instead of one request: what the client does in round n on its
  // connection, giving the answer that lays the chart out.
  std::function<std::string(int fd, const std::string& version)> run;
  std::vector<std::pair<std::string, std::string>> env;
};

Behind behind_case(const std::string& name) {
  const std::string large = large_document();
  Behind b;
  if (name == "set") {
    b.setup = {"load\tX\t10\t20\t" + large};
    b.request = [](std::size_t n, const std::string& v) {
      return "set\tX\t" + v + "\ttitle.fontSize\t" + std::to_string(12 + n % 2);
    };
  } else if (name == "set-linked") {
    // Two charts on the shown slide that share a scale: a value past the
    // shared maximum and back moves the partner's axis each time.
    b.setup = {"load\tX\t10\t20\t" + linked_document(10000),
               "load\tY\t10\t400\t" + linked_document(9000),
               "osc\t1\t256\t1\t10,20,600,337.5,X 10,400,600,337.5,Y"};
    b.request = [](std::size_t n, const std::string& v) {
      return "set\tX\t" + v + "\tseriesData.1.3\t" + (n % 2 ? "20" : "900");
    };
  } else if (name == "gspoll") {
    // The data sheet's window (a scripted stand-in) sends an edit of the
    // chart each time it is opened; the client polls until the edit is in.
    plv_json::Value doc = plv_json::parse_or(large);
    plv_json::Value edited = doc["seriesData"];
    edited[1][5] = 99;
    doc["peerEdits"] = plv_json::Array{edited};
    b.setup = {"load\tX\t10\t20\t" + plv_json::dump(doc)};
    b.env = {{"PLV_DATASHEET_EXE", (plv_bench::examples_dir().parent_path() / "addin-mac" /
                                    "helper" / "tests" / "data" / "datasheet_peer.py")
                                       .string()}};
    b.run = [](int fd, const std::string& v) {
      if (round_trip(fd, "gsopen\tX\t" + v + "\t10\t20\t900\t600").rfind("G\n", 0) != 0)
        return std::string("E\tgsopen failed");
      for (int tries = 0; tries < 5000; ++tries) {
        const std::string polled = round_trip(fd, "gspoll");
        if (polled.rfind("N\n", 0) != 0) return polled;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return std::string("E\tno edit came");
    };
  } else if (name == "show") {
    // Two charts on the shown slide, shown in turn: each showing builds the
    // overlay's view of a 10,000-category chart (the same text, so the same
    // version, for both).
    b.setup = {"load\tX\t10\t20\t" + large, "load\tY\t10\t400\t" + large,
               "osc\t1\t256\t1\t10,20,600,337.5,X 10,400,600,337.5,Y"};
    auto turn = std::make_shared<std::size_t>(0);
    b.run = [turn](int fd, const std::string& v) {
      const char* id = (*turn)++ % 2 ? "Y" : "X";
      return round_trip(fd, std::string("ov\t") + id + "\t" + v + "\t0\t0\t1\t1200\t800");
    };
  } else if (name == "drag-corner" || name == "drag-move") {
    // The shown chart dragged by its bottom-right corner (a resize) or by
    // its body (a move), there and back in turn: a press, two moves and the
    // release, each an overlay request the add-in sends as the pointer goes.
    b.setup = {"load\tX\t10\t20\t" + large, "osc\t1\t256\t1\t10,20,600,337.5,X"};
    const bool corner = name == "drag-corner";
    auto turn = std::make_shared<std::size_t>(0);
    auto shown = std::make_shared<bool>(false);
    b.run = [turn, shown, corner](int fd, const std::string& v) {
      if (!*shown) {
        *shown = true;
        if (round_trip(fd, "ov\tX\t" + v + "\t0\t0\t1\t1200\t800").rfind("E\t", 0) == 0)
          return std::string("E\tov failed");
      }
      const int sign = (*turn)++ % 2 ? -1 : 1;
      const int x0 = corner ? (sign > 0 ? 610 : 630) : (sign > 0 ? 300 : 320);
      const int y0 = corner ? (sign > 0 ? 357 : 377) : (sign > 0 ? 100 : 120);
      const auto at = [](int x, int y, int flags) {
        return std::to_string(x) + "\t" + std::to_string(y) + "\t" + std::to_string(flags);
      };
      std::string answer = round_trip(fd, "od\t" + at(x0, y0, 0));
      for (int step = 1; step <= 2 && answer.rfind("E\t", 0) != 0; ++step)
        answer = round_trip(fd, "om\t" + at(x0 + sign * 10 * step, y0 + sign * 10 * step, 8));
      if (answer.rfind("E\t", 0) == 0) return answer;
      return round_trip(fd, "ou\t" + at(x0 + sign * 20, y0 + sign * 20, 0));
    };
  } else if (name == "type") {
    // The shown chart's title typed in place: the edit's start, a tick per
    // change, the tick past the settle time that lays the chart out again
    // with the new title, a checkpoint and the end.
    b.setup = {"load\tX\t10\t20\t" + large, "osc\t1\t256\t1\t10,20,600,337.5,X"};
    auto turn = std::make_shared<std::size_t>(0);
    auto shown = std::make_shared<bool>(false);
    b.run = [turn, shown](int fd, const std::string& v) {
      if (!*shown) {
        *shown = true;
        if (round_trip(fd, "ov\tX\t" + v + "\t0\t0\t1\t1200\t800").rfind("E\t", 0) == 0)
          return std::string("E\tov failed");
      }
      const std::size_t n = (*turn)++;
      const std::string session = std::to_string(n + 1);
      if (round_trip(fd, "tb\t100\t28").rfind("T\ttitle\n", 0) != 0)
        return std::string("E\tthe title's edit did not start");
      const std::string numbers = "10\t20.3\t614\t18\t200\t14\t0\t0\t0\t0\t0\t0\t1\t1\t1";
      const std::string base = "Monthly active users " + std::string(n % 2 ? "(m)" : "(k)");
      const auto tick = [&](const std::string& text) {
        return round_trip(fd, "tt\t" + session + "\ttitle\t" + numbers + "\t" + text);
      };
      std::string answer = tick(base.substr(0, base.size() - 1));
      if (answer.rfind("E\t", 0) == 0) return answer;
      answer = tick(base);
      // Past the settle time the same text lays the chart out again.
      std::this_thread::sleep_for(std::chrono::milliseconds(170));
      answer = tick(base);
      if (answer.rfind("E\t", 0) == 0) return answer;
      answer = round_trip(fd, "tk\ttitle\t" + base);
      if (answer.rfind("E\t", 0) == 0) return answer;
      return round_trip(fd, "te\ttitle\t" + base);
    };
  } else if (name == "learn" || name == "load-formats") {
    // Text formats PowerPoint reports for the title: bold on and off.
    b.setup = {"load\tX\t10\t20\t" + large};
    const bool load = name == "load-formats";
    b.request = [load, large](std::size_t n, const std::string& v) {
      const std::string record =
          std::string("\x1Etitle\t0\tArial\t11\t") + (n % 2 ? "0" : "-1") + "\t0\t0\t0";
      return load ? "load\tX\t10\t20\t" + large + record : "learn\tX\t" + v + "\t" + record;
    };
  }
  return b;
}

// How long other clients' "hello"s wait while one client's request on a
// 10,000-category chart runs in a helper program: a greeter sends hellos
// one after another (2 ms apart) for as long as the request runs. Each
// iteration's time is its longest hello; "median_ms" and "worst_ms" are
// over every hello of the run, "request_ms" the median request.
void program_hello_behind(benchmark::State& state, const std::string& exe, const std::string& name,
                          bool fonts) {
  const Behind b = behind_case(name);
  Program program(exe, fonts, b.env);
  const int client = program.connect();
  const int greeter = program.connect();
  if (client < 0 || greeter < 0 || !(b.request || b.run)) {
    state.SkipWithError(!(b.request || b.run) ? "no such case" : "the helper did not listen");
    for (int fd : {client, greeter}) {
      if (fd >= 0) ::close(fd);
    }
    return;
  }
  // The first line loads the chart the requests name.
  std::string version;
  for (const auto& line : b.setup) {
    const std::string answer = round_trip(client, line);
    if (version.empty()) version = named_version(answer);
  }
  std::vector<double> hellos, requests;
  std::size_t n = 0;
  for (auto _ : state) {
    const std::string line = b.request ? b.request(n, version) : std::string();
    ++n;
    std::atomic<bool> done{false};
    std::string answer;
    double took = 0;
    std::thread asker([&] {
      const auto t0 = std::chrono::steady_clock::now();
      answer = b.run ? b.run(client, version) : round_trip(client, line);
      took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      done = true;
    });
    double longest = 0;
    bool greeted = true;
    while (!done) {
      const auto t0 = std::chrono::steady_clock::now();
      greeted = round_trip(greeter, "hello").rfind("ok\t", 0) == 0 && greeted;
      const double wait =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      hellos.push_back(wait);
      longest = std::max(longest, wait);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    asker.join();
    state.SetIterationTime(longest);
    requests.push_back(took);
    version = version_of(answer, "X", version);
    if (!greeted || answer.empty() || answer.rfind("E\t", 0) == 0) {
      state.SkipWithError(("hello or request failed: " + answer.substr(0, 80)).c_str());
      break;
    }
  }
  ::close(client);
  ::close(greeter);
  if (hellos.empty()) return;
  state.counters["worst_ms"] = *std::max_element(hellos.begin(), hellos.end()) * 1000;
  state.counters["hellos"] = static_cast<double>(hellos.size());
  report_median(state, hellos);
  std::nth_element(requests.begin(),
                   requests.begin() + static_cast<std::ptrdiff_t>(requests.size() / 2),
                   requests.end());
  state.counters["request_ms"] = requests[requests.size() / 2] * 1000;
}

const bool registered = [] {
  for (const auto& [helper, exe] : programs()) {
    for (const char* name : {"set", "set-linked", "learn", "load-formats", "gspoll", "show",
                             "drag-corner", "drag-move", "type"}) {
      benchmark::RegisterBenchmark(
          ("BM_ProgramHelloBehind/" + std::string(name) + "/" + helper).c_str(),
          [exe = exe, name](benchmark::State& s) { program_hello_behind(s, exe, name, true); })
          ->UseManualTime()
          ->Iterations(8)
          ->Unit(benchmark::kMillisecond);
    }
  }
  for (const auto& doc : examples()) {
    const auto name = doc.stem().string();
    benchmark::RegisterBenchmark(("BM_Plan/" + name + "/no-fonts").c_str(),
                                 [doc](benchmark::State& s) { plan_one(s, doc, false); });
    benchmark::RegisterBenchmark(("BM_Plan/" + name + "/fonts").c_str(),
                                 [doc](benchmark::State& s) { plan_one(s, doc, true); });
    benchmark::RegisterBenchmark(("BM_LoadRoundTrip/" + name + "/no-fonts").c_str(),
                                 [doc](benchmark::State& s) { load_one(s, doc, false); })
        ->UseManualTime()
        ->Iterations(100);
    benchmark::RegisterBenchmark(("BM_LoadRoundTrip/" + name + "/fonts").c_str(),
                                 [doc](benchmark::State& s) { load_one(s, doc, true); })
        ->UseManualTime()
        ->Iterations(100);
    for (const auto& [helper, exe] : programs()) {
      for (const bool fonts : {false, true}) {
        benchmark::RegisterBenchmark(
            ("BM_ProgramLoad/" + name + "/" + helper + (fonts ? "/fonts" : "/no-fonts")).c_str(),
            [exe = exe, doc, fonts](benchmark::State& s) { program_load(s, exe, doc, fonts); })
            ->UseManualTime()
            ->Iterations(100);
      }
    }
  }
  return true;
}();

}  // namespace
