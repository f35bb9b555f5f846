// One `cell.get` from a client socket to the answer line, with the window idle: its frame
// loop sleeps until the transport's wake-up and then runs one frame's logic.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "cellwright_ui/app.h"
#include "cellwright_ui/control.h"
#include "plotvane_data/control_server.h"

static void BM_CellGetRoundTrip(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  bool woken = false, stop = false;
  plotvane_data::control_server::Options o;
  // Called from outside the frame thread. Setting the flag under the mutex keeps a wake-up from
  // being lost between the frame loop's check and its sleep.
  o.wake = [&] {
    std::lock_guard l(m);
    woken = true;
    cv.notify_one();
  };
  // Port 0 lets the system choose a free port, which the client reads from s.port below.
  auto started = plotvane_data::control_server::start(0, std::move(o));
  auto& s = std::get<plotvane_data::control_server::Started>(started);
  std::thread frames([&, rx = std::move(s.requests)]() mutable {
    cellwright_ui::SheetApp app(std::make_unique<cellwright_engine::Session>(),
                                cellwright_ui::Services{});
    app.session().new_workbook();
    app.shots.receiver = std::move(rx);
    cellwright_ui::tk::Context ctx;
    while (true) {
      std::unique_lock l(m);
      cv.wait(l, [&] { return woken || stop; });
      if (stop) return;
      // Cleared before polling, not after: a request arriving during the poll sets it again, and
      // the next wait returns at once.
      woken = false;
      // `wake` takes the same mutex, so holding it through the poll would block the transport.
      l.unlock();
      cellwright_ui::control::poll(app, ctx);
    }
  });
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(s.port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  const std::string req = "{\"method\":\"cell.get\",\"params\":{\"cell\":\"A1\"},\"id\":1}\n";
  char buf[4096];
  for (auto _ : state) {
    ::send(fd, req.data(), req.size(), 0);
    std::size_t got = 0;
    while (true) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
      // One request is outstanding at a time, so a chunk ending in a newline completes the answer,
      // however many reads it took.
      if (buf[n - 1] == '\n') break;
    }
    benchmark::DoNotOptimize(got);
  }
  ::close(fd);
  {
    std::lock_guard l(m);
    stop = true;
    cv.notify_one();
  }
  frames.join();
}
// Real time is needed because the client thread sleeps in recv while the other threads do the
// work.
BENCHMARK(BM_CellGetRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
