// Plan mode over each sample chart, without and with the live text measurer,
// and one "hello" request through the helper's socket.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/main_loop.h"
#include "examples_dir.h"
#include "plv_pptx_mac_helper/parity.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/socket_server.h"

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
    if (!std::holds_alternative<std::size_t>(r)) state.SkipWithError(std::get<std::string>(r).c_str());
    benchmark::DoNotOptimize(r);
  }
  fs::remove_all(out);
}

void BM_HelloRoundTrip(benchmark::State& state) {
  const auto dir = fs::temp_directory_path() / ("plv-bench-sock-" + std::to_string(::getpid()));
  const auto path = (dir / "helper.sock").string();
  auto bound = h::server::listen_at(path);
  if (!std::holds_alternative<int>(bound)) {
    state.SkipWithError(std::get<std::string>(bound).c_str());
    return;
  }
  auto queue = std::make_shared<h::server::RequestQueue>();
  h::server::start_accepting(std::get<int>(bound), queue);
  std::thread loop([queue] {
    h::protocol::Helper helper(h::chart::Cx{}, [] { return std::string("id"); });
    h::guard::Guard guard;
    h::main_loop(guard, helper, *queue);
  });
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) state.SkipWithError("connect failed");
  for (auto _ : state) {
    const char request[] = "hello\n";
    ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
    std::string len;
    char c = 0;
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n') len += c;
    std::string body(len.empty() ? 0 : std::stoul(len), '\0');
    std::size_t got = 0;
    while (got < body.size()) {
      const ssize_t n = ::recv(fd, body.data() + got, body.size() - got, 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    benchmark::DoNotOptimize(body);
  }
  ::close(fd);
  queue->close();
  loop.join();
  ::shutdown(std::get<int>(bound), SHUT_RDWR);
  ::close(std::get<int>(bound));
  fs::remove_all(dir);
}
BENCHMARK(BM_HelloRoundTrip);

const bool registered = [] {
  for (const auto& doc : examples()) {
    const auto name = doc.stem().string();
    benchmark::RegisterBenchmark(("BM_Plan/" + name + "/no-fonts").c_str(),
                                 [doc](benchmark::State& s) { plan_one(s, doc, false); });
    benchmark::RegisterBenchmark(("BM_Plan/" + name + "/fonts").c_str(),
                                 [doc](benchmark::State& s) { plan_one(s, doc, true); });
  }
  return true;
}();

}  // namespace
