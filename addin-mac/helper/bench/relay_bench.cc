// A relayed operation's round trip on real sockets (MCP client to the VBA's
// push connection and back) and a linked write of ten charts.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/main_loop.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/push.h"
#include "plv_pptx_mac_helper/socket_server.h"

namespace {

namespace fs = std::filesystem;
namespace h = plv_pptx_mac_helper;

// Measures the helper in two ways: through a real Unix socket with a main loop on its own thread,
// and by calling a Helper directly with no socket at all. In the socket case one thread plays both
// clients, sending newline-ended requests and reading length-prefixed replies with blocking calls,
// so each pass runs in lockstep with the loop thread. The direct case links ten charts first and
// then times writes to one of them.
int connect_to(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
  return fd;
}

void send_line(int fd, const std::string& line) {
  const std::string s = line + "\n";
  ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
}

// Reads one reply: a decimal length, a newline, then that many bytes, so "5\nhello" gives "hello".
// An empty length line gives an empty string.
std::string frame(int fd) {
  std::string len;
  char c = 0;
  while (::recv(fd, &c, 1, 0) == 1 && c != '\n') len += c;
  std::string body(len.empty() ? 0 : std::stoul(len), '\0');
  std::size_t got = 0;
  // A stream socket may hand over fewer bytes than asked for, so reading goes on from got until
  // the body is full.
  while (got < body.size()) {
    const ssize_t n = ::recv(fd, body.data() + got, body.size() - got, 0);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return body;
}

void BM_RelayedRoundTrip(benchmark::State& state) {
  const auto dir = fs::temp_directory_path() / ("plv-relay-bench-" + std::to_string(::getpid()));
  const auto path = (dir / "helper.sock").string();
  auto bound = h::server::listen_at(path);
  if (!std::holds_alternative<int>(bound)) {
    state.SkipWithError(std::get<std::string>(bound).c_str());
    return;
  }
  auto queue = std::make_shared<h::server::RequestQueue>();
  auto push = std::make_shared<h::Push>();
  h::server::start_accepting(std::get<int>(bound), queue, h::server::kMaxLine, push);
  // The lambda copies the shared pointers, so the thread holds its own share of the queue and
  // push.
  std::thread loop([queue, push, dir] {
    h::protocol::Helper helper(h::chart::Cx{}, [] { return std::string("id"); });
    h::guard::Guard guard;
    h::LoopConfig config;
    config.push = push;
    config.folder = dir;
    h::main_loop(guard, helper, *queue, config);
  });
  const int vba = connect_to(path);
  const int mcp = connect_to(path);
  send_line(vba, "listen");
  send_line(vba, "hello");
  // Takes one frame off this socket before timing starts, so that the first pass does not read it
  // in place of its own.
  frame(vba);
  for (auto _ : state) {
    // One pass is two sends and three frames: the operation reaches vba, vba reports its result,
    // then vba and mcp are each sent a frame. Leaving one unread would shift the reads of the next
    // pass.
    send_line(mcp, "op\tInspectSlide\t{\"slide\":1}");
    benchmark::DoNotOptimize(frame(vba));
    send_line(vba, "vbadone\t{\"ok\":true,\"shapes\":[]}");
    benchmark::DoNotOptimize(frame(vba));
    benchmark::DoNotOptimize(frame(mcp));
  }
  ::close(vba);
  ::close(mcp);
  // Closing comes before the join, which waits for main_loop to return.
  queue->close();
  loop.join();
  ::shutdown(std::get<int>(bound), SHUT_RDWR);
  ::close(std::get<int>(bound));
  fs::remove_all(dir);
}
BENCHMARK(BM_RelayedRoundTrip);

void BM_LinkedWriteOfTenCharts(benchmark::State& state) {
  h::protocol::Helper helper(h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                             [] { return std::string("link"); });
  h::auth::set_phase(plv_pptx_ui::auth::SignedIn{});
  const std::string doc = plv_json::dump(plv_pptx_engine::document::default_document());
  std::string refs, listing;
  for (int i = 0; i < 10; ++i) {
    const std::string id = "c" + std::to_string(i);
    if (!helper.handle("load\t" + id + "\t0\t0\t" + doc).ok()) return state.SkipWithError("load refused");
    // After two charts refs is "pptcom:c0","pptcom:c1" and listing is "0,0,10,10,c0 0,0,10,10,c1
    // ", with a space after each entry.
    refs += std::string(i ? "," : "") + "\"pptcom:" + id + "\"";
    listing += "0,0,10,10," + id + " ";
  }
  if (!helper.handle("op\tSameScale\t{\"chart_refs\":[" + refs + "]}").ok() ||
      !helper.handle("osc\t1\t1\t-\t" + listing).ok())
    return state.SkipWithError("set-up refused");
  bool visible = false;
  for (auto _ : state) {
    // Flipping between 30 and 12 makes each write change the value left by the one before.
    visible = !visible;
    // Read afresh in each pass, because the set request names the chart's committed version and
    // the previous write has changed the chart.
    const std::string version = helper.held("c0")->committed_hash;
    auto out = helper.handle("set\tc0\t" + version + "\tseriesData.1.1\t" + (visible ? "30" : "12"));
    if (!std::holds_alternative<std::string>(out)) state.SkipWithError("the write failed");
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_LinkedWriteOfTenCharts);

}  // namespace
