// The helper program under clients that misbehave, over its real socket:
// while other processes of the same user send huge lines, hold hundreds of
// idle connections and try to take the push channel, PowerPoint's own
// connections go on being served, and the helper's memory and threads stay
// bounded. The rude clients run in a process of their own (this test program
// started again), because the helper tells PowerPoint's connections by their
// process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "socket_client.h"

namespace rude_clients_test {

namespace fs = std::filesystem;

using socket_client::connect_to;
using socket_client::read_frame;
using socket_client::ready;
using socket_client::send_all;

std::string first_line(const std::optional<std::string>& s) {
  return s ? s->substr(0, s->find('\n')) : "<none>";
}

// A number field of /proc/<pid>/status ("VmRSS", "VmHWM" in KiB, "Threads").
long status_field(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::atol(line.c_str() + name.size() + 1);
  }
  return -1;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr int kRude = 8, kIdle = 500;
constexpr std::size_t kHugeLine = 60'000'000;

// The rude clients' side. It runs only in the process the test below starts
// ("PLV_RUDE_MODE" set); it reports on the descriptor "PLV_RUDE_OUT" and, in
// flood mode, holds its connections until "PLV_RUDE_GO" reaches its end.
void flood(const std::string& path, int out, int go) {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) == 0) {
    lim.rlim_cur = lim.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &lim);
  }
  std::string huge(kHugeLine, 'x');
  huge += '\n';
  std::vector<int> rude;
  for (int i = 0; i < kRude; ++i) rude.push_back(connect_to(path));
  std::vector<std::string> answers(kRude);
  std::vector<std::thread> senders;
  for (int i = 0; i < kRude; ++i) {
    senders.emplace_back([&, i] {
      send_all(rude[i], huge);
      answers[i] = first_line(read_frame(rude[i], 120000));
    });
  }
  // While the huge lines go in, hundreds of connections arrive and say nothing.
  std::vector<int> idle;
  for (int i = 0; i < kIdle; ++i) idle.push_back(connect_to(path));
  int busy = 0, failed = 0;
  std::vector<bool> done(idle.size(), false);
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
       std::chrono::steady_clock::now() < until;) {
    std::vector<pollfd> ps;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < idle.size(); ++i) {
      if (done[i] || idle[i] < 0) continue;
      ps.push_back({idle[i], POLLIN, 0});
      which.push_back(i);
    }
    if (ps.empty() || ::poll(ps.data(), ps.size(), 2000) <= 0) break;
    for (std::size_t k = 0; k < ps.size(); ++k) {
      if (!(ps[k].revents & (POLLIN | POLLHUP))) continue;
      done[which[k]] = true;
      const std::string line = first_line(read_frame(ps[k].fd, 1000));
      if (line.rfind("E\tbusy\t", 0) == 0)
        ++busy;
      else
        ++failed;
    }
  }
  for (auto& t : senders) t.join();
  std::string report;
  for (const auto& a : answers) report += a + "|";
  report += "busy=" + std::to_string(busy) + "|other=" + std::to_string(failed) +
            "|unreached=" + std::to_string(std::count(idle.begin(), idle.end(), -1)) + "\n";
  (void)!::write(out, report.data(), report.size());
  char c;
  while (::read(go, &c, 1) > 0) {
  }
}

void take_push(const std::string& path, int out) {
  const int fd = connect_to(path);
  send_all(fd, "listen\n");
  const std::string refusal = first_line(read_frame(fd, 20000));
  const std::string report = refusal + (read_frame(fd, 5000) ? "|open" : "|closed") + "\n";
  (void)!::write(out, report.data(), report.size());
}

TEST(RudeClientsProcess, Run) {
  const char* mode = std::getenv("PLV_RUDE_MODE");
  if (!mode) GTEST_SKIP() << "the rude clients' side; the test below runs it in its own process";
  const std::string path = std::getenv("PLV_RUDE_SOCK");
  const int out = std::atoi(std::getenv("PLV_RUDE_OUT"));
  if (std::string(mode) == "flood") flood(path, out, std::atoi(std::getenv("PLV_RUDE_GO")));
  if (std::string(mode) == "listen") take_push(path, out);
  std::_Exit(0);
}

// A started process with a pipe from it and one to it.
struct Started {
  pid_t pid = -1;
  int from = -1, to = -1;

  Started() = default;
  Started(Started&& o) noexcept
      : pid(std::exchange(o.pid, -1)),
        from(std::exchange(o.from, -1)),
        to(std::exchange(o.to, -1)) {}
  Started& operator=(Started&&) = delete;

  void end(int sig) {
    if (pid <= 0) return;
    if (to >= 0) ::close(to);
    if (sig) ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (from >= 0) ::close(from);
    pid = -1;
  }
  ~Started() { end(SIGKILL); }

  // What it reported: one line within `ms`.
  std::string line(int ms) {
    std::string got;
    char c;
    while (ready(from, ms) && ::read(from, &c, 1) == 1 && c != '\n') got += c;
    return got;
  }
};

Started start_rude(const char* mode, const std::string& sock) {
  int o[2], g[2];
  if (::pipe(o) != 0 || ::pipe(g) != 0) return {};
  Started s;
  s.pid = ::fork();
  if (s.pid == 0) {
    ::close(o[0]);
    ::close(g[1]);
    ::setenv("PLV_RUDE_MODE", mode, 1);
    ::setenv("PLV_RUDE_SOCK", sock.c_str(), 1);
    ::setenv("PLV_RUDE_OUT", std::to_string(o[1]).c_str(), 1);
    ::setenv("PLV_RUDE_GO", std::to_string(g[0]).c_str(), 1);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::execl("/proc/self/exe", "rude-clients", "--gtest_filter=RudeClientsProcess.Run",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(o[1]);
  ::close(g[0]);
  s.from = o[0];
  s.to = g[1];
  return s;
}

TEST(RudeClients, PowerPointIsServedWhileOthersFloodTheSocket) {
  const fs::path dir = fs::temp_directory_path() / ("plv-rude-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string sock = (dir / "state" / "helper.sock").string();
  const fs::path err = dir / "err.txt";
  const pid_t me = ::getpid();
  Started helper;
  helper.pid = ::fork();
  if (helper.pid == 0) {
    std::freopen(err.c_str(), "w", stderr);
    ::setenv("HOME", dir.c_str(), 1);
    // This test process plays PowerPoint.
    ::setenv("PLV_EXIT_WITH", std::to_string(me).c_str(), 1);
    // Under AddressSanitizer, freed blocks wait in a quarantine of up to
    // 256 MB before they are reused; a small one keeps the sanitizer's own
    // holding out of what the helper is measured to hold.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                "quarantine_size_mb=8:thread_local_quarantine_size_kb=256";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    ::execl(PLV_HELPER_EXE, PLV_HELPER_EXE, "--no-fonts", sock.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string log;
  for (int i = 0; i < 1200 && log.find("settings:") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    log = read_file(err);
  }
  ASSERT_NE(log.find("listening on"), std::string::npos) << log;

  // PowerPoint's two connections: the push channel and the requests.
  const int addin = connect_to(sock);
  const int requests = connect_to(sock);
  ASSERT_GE(addin, 0);
  ASSERT_GE(requests, 0);
  ASSERT_TRUE(send_all(addin, "listen\n"));
  ASSERT_TRUE(send_all(requests, "hello\t1\n"));
  ASSERT_EQ(first_line(read_frame(requests, 20000)), "ok\t1\t1.9.23");
  // The start-up's own threads settle before the baseline is taken.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long rss_before = status_field(helper.pid, "VmRSS");
  const long threads_before = status_field(helper.pid, "Threads");
  {
    // From here the high-water mark is the storm's (where the system allows it).
    std::ofstream clear("/proc/" + std::to_string(helper.pid) + "/clear_refs");
    clear << "5";
  }

  // The polite client: one "hello" every 20 ms on PowerPoint's connection.
  std::atomic<bool> stop{false};
  std::atomic<long> worst_us{0}, answered{0}, unanswered{0}, most_threads{0}, most_rss{0};
  std::thread polite([&] {
    while (!stop) {
      const auto t0 = std::chrono::steady_clock::now();
      const bool ok = send_all(requests, "hello\t1\n") &&
                      first_line(read_frame(requests, 20000)) == "ok\t1\t1.9.23";
      const long us = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - t0)
                          .count();
      (ok ? answered : unanswered)++;
      worst_us = std::max(worst_us.load(), us);
      most_threads = std::max(most_threads.load(), status_field(helper.pid, "Threads"));
      most_rss = std::max(most_rss.load(), status_field(helper.pid, "VmRSS"));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });

  // Another process of the same user asks for the push channel.
  Started thief = start_rude("listen", sock);
  const std::string thief_report = thief.line(60000);
  const pid_t thief_pid = thief.pid;
  thief.end(0);
  Started rude = start_rude("flood", sock);
  const std::string flood_report = rude.line(300000);
  // With the idle connections still held, PowerPoint opens one connection more.
  const int late = connect_to(sock);
  send_all(late, "hello\n");
  const std::string late_answer = first_line(read_frame(late, 20000));
  ::close(late);
  rude.end(0);

  stop = true;
  polite.join();
  const long hwm = status_field(helper.pid, "VmHWM");
  const long rss_after = status_field(helper.pid, "VmRSS");
  helper.end(SIGKILL);
  log = read_file(err);
  ::close(addin);
  ::close(requests);
  fs::remove_all(dir);

  const std::string too_long = "E\tbad_request\ta request line is longer than 65536 bytes|";
  std::string expected_answers;
  for (int i = 0; i < kRude; ++i) expected_answers += too_long;
  EXPECT_EQ(flood_report.substr(0, expected_answers.size()), expected_answers) << flood_report;
  // PowerPoint's connections are not counted; the eight rude ones and the
  // first idle ones fill the 64 places, every later one is refused.
  EXPECT_NE(
      flood_report.find("busy=" + std::to_string(kIdle - (64 - kRude)) + "|other=0|unreached=0"),
      std::string::npos)
      << flood_report;
  EXPECT_EQ(thief_report, "E\tnot_allowed\tthe push channel belongs to the add-in|closed");
  EXPECT_NE(log.find("push: refused \"listen\" from process " + std::to_string(thief_pid)),
            std::string::npos)
      << log;
  EXPECT_EQ(late_answer, "ok\t1\t1.9.23");

  EXPECT_EQ(unanswered.load(), 0);
  EXPECT_GT(answered.load(), 10);
  // Measured: a few milliseconds at worst on an idle machine. The bound is
  // generous so that a loaded, sanitized two-core machine never fails it;
  // before the bounds, each huge line held every client for seconds.
  EXPECT_LT(worst_us.load(), 2'000'000);
  // One thread per connection up to the cap, and a few of the helper's own.
  EXPECT_LE(most_threads.load(), threads_before + 64 + 8);
  // Peak memory: the mark since the baseline where the system resets it,
  // else the larger of it and every sample (in KiB).
  const long peak = std::max(most_rss.load(), hwm);
  EXPECT_LT(peak - rss_before, 300L << 10);
  EXPECT_LT(rss_after - rss_before, 100L << 10);
  std::cout << "polite worst " << worst_us.load() / 1000.0 << " ms over " << answered.load()
            << " answers; helper threads " << threads_before << " -> at most "
            << most_threads.load() << "; memory " << rss_before / 1024 << " MiB -> peak "
            << peak / 1024 << " MiB, after " << rss_after / 1024 << " MiB\n";
}

TEST(HelperArguments, AnUnknownOptionPrintsTheUsage) {
  const fs::path dir = fs::temp_directory_path() / ("plv-args-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string exe = fs::absolute(PLV_HELPER_EXE).string();
  for (const char* option : {"--help", "-h", "--socket=x"}) {
    const fs::path err = dir / "err.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
      std::freopen(err.c_str(), "w", stderr);
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      ::execl(exe.c_str(), exe.c_str(), option, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << option;
    EXPECT_EQ(read_file(err).rfind("usage: plv-pptx-mac-helper", 0), 0u)
        << option << ": " << read_file(err);
    EXPECT_FALSE(fs::exists(dir / option)) << option;  // no socket file by that name
  }
  fs::remove_all(dir);
}

}  // namespace rude_clients_test
