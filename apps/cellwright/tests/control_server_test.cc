#include <arpa/inet.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "plotvane_data/control_server.h"

using namespace plotvane_data::control_server;
using nlohmann::json;

TEST(ControlLine, Checks) {
  struct Case {
    std::string line;
    std::string error;  // empty: accepted or skipped
  };
  const Case cases[] = {
      {"GET / HTTP/1.1",
       "HTTP is not served here: this port takes JSON lines; closing the connection"},
      {"PRI * HTTP/2.0",
       "HTTP is not served here: this port takes JSON lines; closing the connection"},
      {R"({"method":"ui.text","params":{"text":"see HTTP/2"}})",
       "HTTP is not served here: this port takes JSON lines; closing the connection"},
      {"get / x",
       "invalid JSON (expected value at line 1 column 1); expected one JSON request object per "
       "line; "
       "closing the connection"},
      {"\xff{}", "not a control request (invalid UTF-8); closing the connection"},
      {"[1,2]", "not a control request (expected a JSON object); closing the connection"},
      {R"({"id":1})", "not a control request (missing string `method`); closing the connection"},
      {R"({"method":5})",
       "not a control request (missing string `method`); closing the connection"},
      {"   \t\r", ""},
  };
  for (const auto& c : cases) {
    const auto v = check_line(c.line);
    if (c.error.empty()) {
      EXPECT_TRUE(std::holds_alternative<Skip>(v)) << c.line;
    } else {
      ASSERT_TRUE(std::holds_alternative<Refuse>(v)) << c.line;
      EXPECT_EQ(std::get<Refuse>(v).error, c.error);
    }
  }
  // Another library's wording is kept in the braces; the frame and the position are ours.
  for (const char* bad : {"GET", "{\"method\":", "{\"method\":\"a\"} x", "\n\n  {\"a\" 1}"}) {
    const auto v = check_line(bad);
    ASSERT_TRUE(std::holds_alternative<Refuse>(v)) << bad;
    const auto& e = std::get<Refuse>(v).error;
    EXPECT_TRUE(e.starts_with("invalid JSON (")) << e;
    EXPECT_TRUE(e.ends_with("); expected one JSON request object per line; closing the connection"))
        << e;
    EXPECT_NE(e.find(" at line 1 column "), std::string::npos) << e;
  }
  EXPECT_NE(std::get<Refuse>(check_line("{\"method\":\n\"a\"")).error.find("at line 2 column"),
            std::string::npos);
  const auto req = std::get<Request>(
      check_line(" {\"method\":\"x\",\"id\":[1,{\"a\":null}],\"params\":null}\r"));
  EXPECT_EQ(req.method, "x");
  EXPECT_EQ(req.id_json, R"([1,{"a":null}])");
  EXPECT_EQ(req.params_json, "null");
  const auto bare = std::get<Request>(check_line(R"({"method":"x","extra":1})"));
  EXPECT_EQ(bare.id_json, "null");
  EXPECT_EQ(bare.params_json, "{}");
  // Deep nesting is refused without building it.
  const std::string deep = "{\"method\":\"x\",\"params\":" + std::string(100000, '[') + "}";
  EXPECT_TRUE(std::holds_alternative<Refuse>(check_line(deep)));
}

TEST(ControlLine, AnswersCarryTheId) {
  EXPECT_EQ(with_id(R"({"ok":true,"result":null,"id":3})", R"({"b":1,"a":2})"),
            R"({"id":{"a":2,"b":1},"ok":true,"result":null})");
  EXPECT_EQ(with_id(R"({"error":"x","ok":false})", "null"),
            R"({"error":"x","id":null,"ok":false})");
  EXPECT_EQ(with_id("[1]", "7"), "[1]");
  EXPECT_EQ(error_line("e"), "{\"error\":\"e\",\"ok\":false}\n");
}

TEST(ControlLine, PeerOwnerFromTheSocketTables) {
  const std::string head =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
      "inode\n"
      "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 "
      "1 1 0\n";
  // Our accepted socket (inode 3): 127.0.0.1:8080 talking to 127.0.0.1:54321.
  const std::string ours =
      "   2: 0100007F:1F90 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 "
      "3 1 0\n";
  const auto peer = [](const char* state, const char* uid, const char* inode) {
    return std::string("   1: 0100007F:D431 0100007F:1F90 ") + state +
           " 00000000:00000000 00:00000000 00000000 " + uid + " 0 " + inode + " 1 0\n";
  };
  const std::string v6head = "  sl  local_address                         remote_address\n";
  struct Case {
    const char* what;
    std::string tcp, tcp6;
    std::optional<uid_t> owner;
  };
  const Case cases[] = {
      {"connected peer", head + peer("01", "1000", "2") + ours, v6head, 1000u},
      {"peer that ended its stream and waits", head + peer("05", "1000", "2") + ours, "", 1000u},
      {"peer closed already: an orphan shows uid 0", head + peer("05", "0", "0") + ours, "",
       std::nullopt},
      {"orphan in FIN_WAIT1", head + peer("04", "0", "0") + ours, "", std::nullopt},
      {"closed and waiting out its time", head + peer("06", "0", "0") + ours, "", std::nullopt},
      {"another socket's row", head + peer("01", "1000", "2"),
       "   0: 0100007F:1F90 0100007F:D432 01 0 0 0 0 0 3 1\n", std::nullopt},
      {"no row of ours", head + peer("01", "1000", "2"), "", std::nullopt},
      {"peer reached us from an IPv6 socket", head + ours,
       v6head + "   0: 0000000000000000FFFF00000100007F:D431 0000000000000000FFFF00000100007F:1F90 "
                "01 00000000:00000000 00:00000000 00000000  1001        0 9 1 0\n",
       1001u},
      {"two rows that disagree", head + peer("01", "1000", "2") + peer("01", "1001", "4") + ours,
       "", std::nullopt},
      {"garbage", "garbage\n1: x y\n", "\n\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(peer_owner(c.tcp, c.tcp6, 3), c.owner) << c.what;
  EXPECT_EQ(peer_owner(cases[0].tcp, "", 0), std::nullopt);
}

namespace {

// The python client's output for one case, run as the user the prefix makes it.
std::string run_client(std::uint16_t port, const std::string& args, const std::string& prefix) {
  // The client script beside this test's sources, so the test runs from any working folder.
  const std::string script =
      (std::filesystem::path(plv_test_data_dir).parent_path() / "control_client.py").string();
  const std::string cmd =
      prefix + "/usr/bin/python3 '" + script + "' " + std::to_string(port) + " " + args;
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(::pclose(p), 0) << cmd;
  return out;
}

// A stand-in for the window: answers every request on its own thread, the way the frame loop
// does, echoing the method and parameters.
struct FakeWindow {
  explicit FakeWindow(std::optional<uid_t> peer = std::nullopt,
                      std::chrono::milliseconds idle = kIdleLimit) {
    Options o;
    o.idle_limit = idle;
    o.wake = [this] { wakes.fetch_add(1); };
    if (peer) o.peer_uid = [peer](int) { return peer; };
    auto started = start(0, std::move(o));
    auto& s = std::get<Started>(started);
    port = s.port;
    thread = std::thread([this, rx = std::move(s.requests)]() mutable {
      while (!stop) {
        auto got = rx.try_recv();
        if (auto* r = std::get_if<cellwright_ui::control::ControlRequest>(&got)) {
          handled.fetch_add(1);
          json answer;
          if (r->method == "hold") {
            // Kept unanswered until `release`: the connection stays busy with its request.
            std::lock_guard lock(held_mutex);
            held.push_back(std::move(r->reply));
            continue;
          }
          if (r->method == "echo")
            answer = {{"ok", true},
                      {"result", {{"method", r->method}, {"params", json::parse(r->params_json)}}}};
          else if (r->method == "size")
            answer = {{"ok", true},
                      {"result", json::parse(r->params_json).get_ref<const std::string&>().size()}};
          else if (r->method == "list")
            answer = json::array({1});
          else
            answer = {{"ok", false}, {"error", "unknown method `" + r->method + "`"}};
          r->reply.send(answer.dump());
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
    });
  }
  ~FakeWindow() {
    stop = true;
    thread.join();
  }
  std::string client(const std::string& args, const char* prefix = "") {
    return run_client(port, args, prefix);
  }
  void release() {
    std::lock_guard lock(held_mutex);
    for (auto& reply : held) reply.send(json{{"ok", true}, {"result", "released"}}.dump());
    held.clear();
  }
  std::mutex held_mutex;
  std::vector<cellwright_ui::control::ReplySender> held;
  std::uint16_t port = 0;
  std::atomic<int> wakes{0};
  std::atomic<int> handled{0};
  std::atomic<bool> stop{false};
  std::thread thread;
};

std::string hex(const std::string& bytes) {
  std::string out;
  char b[3];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}
std::string raw(const std::string& bytes, const std::string& then) {
  return "raw " + hex(bytes) + " " + then;
}

}  // namespace

TEST(ControlServer, RefusalsCloseTheConnection) {
  FakeWindow w;
  EXPECT_EQ(w.client(raw("GET / HTTP/1.1\r\nHost: x\r\n\r\n", "close")),
            "{\"error\":\"HTTP is not served here: this port takes JSON lines; closing the "
            "connection\",\"ok\":false}\nCLOSED\n");
  EXPECT_EQ(w.client(raw("\xc3\x28\n{}\n", "close")),
            "{\"error\":\"not a control request (invalid UTF-8); closing the "
            "connection\",\"ok\":false}\nCLOSED\n");
  EXPECT_EQ(w.client(raw("5\n", "close")),
            "{\"error\":\"not a control request (expected a JSON object); closing the "
            "connection\",\"ok\":false}\nCLOSED\n");
}

TEST(ControlServer, AnswersInOrderWithTheirIds) {
  FakeWindow w;
  EXPECT_EQ(w.client(raw("{\"method\":\"nope\",\"id\":7}\n", "1")),
            "{\"error\":\"unknown method `nope`\",\"id\":7,\"ok\":false}\n");
  // CRLF, blank lines and spaces; two requests in one packet; ids of every kind.
  EXPECT_EQ(
      w.client(raw(
          "\r\n   "
          "\n{\"method\":\"echo\"}\r\n\n{\"method\":\"echo\",\"id\":{\"k\":[1]},\"params\":null}\n"
          "{\"method\":\"list\",\"id\":\"s\"}\n",
          "3")),
      "{\"id\":null,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\n"
      "{\"id\":{\"k\":[1]},\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":null}}\n"
      "[1]\n");
  // The last line without a line feed is answered before the connection closes.
  EXPECT_EQ(w.client("eof-after " + hex("{\"method\":\"echo\",\"id\":2}")),
            "{\"id\":2,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\nCLOSED\n");
  EXPECT_GE(w.wakes.load(), 5);
}

TEST(ControlServer, LineLengthLimit) {
  FakeWindow w;
  EXPECT_EQ(w.client("huge"),
            "{\"id\":null,\"ok\":true,\"result\":67108835}\n"
            "{\"error\":\"request too large (over 67108864 bytes); closing the "
            "connection\",\"ok\":false}\nCLOSED\n");
}

TEST(ControlServer, OnlyThisUsersProgramsAreServed) {
  {
    FakeWindow w(::getuid() + 1);
    EXPECT_EQ(w.client(raw("{\"method\":\"echo\"}\n", "close")), "CLOSED\n");
    EXPECT_EQ(w.handled.load(), 0);
  }
  FakeWindow w;
  EXPECT_EQ(w.client(raw("{\"method\":\"echo\"}\n", "1")),
            "{\"id\":null,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\n");
  // The same user's client that ends its stream before the answer is still proved.
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(w.client("eof-after " + hex("{\"method\":\"echo\",\"id\":2}")),
              "{\"id\":2,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\nCLOSED\n");
}

namespace {

// A uid no account of this machine has, for a user the test makes up.
uid_t unused_uid(uid_t from) {
  while (::getpwuid(from) != nullptr) ++from;
  return from;
}

std::string as_user(uid_t uid) {
  return "setpriv --reuid=" + std::to_string(uid) + " --regid=" + std::to_string(uid) +
         " --clear-groups ";
}

// The stand-in window in a child process, run as `uid` when given, so that the test can stop
// it while clients connect and can make it another user.
struct ChildWindow {
  explicit ChildWindow(std::optional<uid_t> uid) {
    int to[2], from[2];
    if (::pipe(to) != 0 || ::pipe(from) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::close(to[1]);
      ::close(from[0]);
      if (uid && (::setgroups(0, nullptr) != 0 || ::setresgid(*uid, *uid, *uid) != 0 ||
                  ::setresuid(*uid, *uid, *uid) != 0))
        ::_exit(3);
      int handled = -1;
      {
        FakeWindow w;
        const std::uint16_t p = w.port;
        if (::write(from[1], &p, sizeof p) != sizeof p) ::_exit(4);
        char c;
        while (::read(to[0], &c, 1) > 0) {
        }
        handled = w.handled.load();
      }
      if (::write(from[1], &handled, sizeof handled) != sizeof handled) ::_exit(4);
      ::_exit(0);
    }
    ::close(to[0]);
    ::close(from[1]);
    to_child = to[1];
    from_child = from[0];
    if (::read(from_child, &port, sizeof port) != static_cast<ssize_t>(sizeof port)) port = 0;
  }
  // The requests the window carried out; ends the child.
  int finish() {
    ::close(to_child);
    int handled = -1;
    if (::read(from_child, &handled, sizeof handled) != static_cast<ssize_t>(sizeof handled))
      handled = -1;
    ::close(from_child);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return handled;
  }
  std::string client(const std::string& args, const std::string& prefix) {
    return run_client(port, args, prefix);
  }
  // Waits until the listening socket's queue of connections not yet accepted is empty (its
  // row's receive queue counts them).
  void drain() const {
    char port_hex[8];
    std::snprintf(port_hex, sizeof port_hex, ":%04X", port);
    for (int tries = 0; tries < 2000; ++tries) {
      std::ifstream in("/proc/net/tcp");
      std::string row;
      bool waiting = false;
      while (std::getline(in, row)) {
        std::istringstream fields(row);
        std::string sl, local, remote, state, queues;
        fields >> sl >> local >> remote >> state >> queues;
        if (state == "0A" && local.ends_with(port_hex) && !queues.ends_with(":00000000"))
          waiting = true;
      }
      if (!waiting) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the program did not take its waiting connections";
  }
  pid_t pid = -1;
  int to_child = -1, from_child = -1;
  std::uint16_t port = 0;
};

}  // namespace

// Another user's client never gets a request run, also one that sends and closes at once
// (its socket is then an orphan whose row the kernel shows as root's), with the program run
// as root and as a plain user.
TEST(ControlServer, AnotherUsersRequestsNeverRun) {
  if (::getuid() != 0) GTEST_SKIP() << "making other users needs root";
  const uid_t stranger = unused_uid(61000);
  const uid_t owner = unused_uid(stranger + 1);
  const uid_t third = unused_uid(owner + 1);
  struct Run {
    std::optional<uid_t> program;
    std::optional<uid_t> self;  // the program's user as a client; none: root
    std::vector<std::optional<uid_t>> others;
  };
  const Run runs[] = {{std::nullopt, std::nullopt, {stranger}},
                      {owner, owner, {std::nullopt, third}}};
  for (const auto& run : runs) {
    ChildWindow w(run.program);
    ASSERT_NE(w.port, 0);
    for (const auto& other : run.others) {
      const std::string prefix = other ? as_user(*other) : "";
      // 200 that reach the program only once they are orphans, then 200 of both kinds with
      // the program running.
      for (int round = 0; round < 4; ++round) {
        ::kill(w.pid, SIGSTOP);
        EXPECT_EQ(w.client("burst-close 50", prefix), "sent\n");
        ::kill(w.pid, SIGCONT);
        // The program takes every waiting connection before the next round stops it again.
        w.drain();
      }
      EXPECT_EQ(w.client("burst 200", prefix), "answers 0\n");
    }
    EXPECT_EQ(w.client(raw("{\"method\":\"echo\"}\n", "1"),
                       run.self ? as_user(*run.self) : std::string()),
              "{\"id\":null,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(w.finish(), 1) << (run.program ? "as a plain user" : "as root");
  }
}

TEST(ControlServer, ANewClientAlwaysFindsAPlace) {
  FakeWindow w;
  const std::string served =
      "{\"id\":2,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\n";
  // Fifteen idle connections leave a place free; sixteen, the most, give up the one idle
  // longest to the newcomer.
  EXPECT_EQ(w.client("cap 15"), served + "OPEN\n");
  EXPECT_EQ(w.client("cap 16"),
            served +
                "{\"error\":\"closing this idle connection to make room for another client; "
                "closing the connection\",\"ok\":false}\nCLOSED\n");
  // Sixteen in the middle of their request lines give up the one whose line began first.
  EXPECT_EQ(w.client("cap-busy 16"),
            "{\"id\":2,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\n");
}

namespace {

int connect_to(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

// What arrives on the socket until the first line feed or the close (at most 60 s).
std::string line_from(int fd) {
  std::string got;
  char c = 0;
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 60000) == 1 && ::recv(fd, &c, 1, 0) == 1) {
    got += c;
    if (c == '\n') break;
  }
  return got;
}

}  // namespace

// Connections that are being answered are never taken away: with all sixteen waiting for the
// window, a newcomer is told so and closed, and each of the sixteen gets its answer.
TEST(ControlServer, ConnectionsBeingAnsweredKeepTheirPlaces) {
  FakeWindow w;
  std::vector<int> busy;
  for (int i = 0; i < 16; ++i) {
    busy.push_back(connect_to(w.port));
    const std::string line = "{\"method\":\"hold\",\"id\":" + std::to_string(i) + "}\n";
    ASSERT_EQ(::send(busy.back(), line.data(), line.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(line.size()));
  }
  // Until the window holds all sixteen requests (not a measure of time: a bound on the wait).
  for (int i = 0; i < 60000 && w.handled.load() < 16; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(w.handled.load(), 16);
  const int extra = connect_to(w.port);
  const std::string line = "{\"method\":\"echo\",\"id\":17}\n";
  (void)::send(extra, line.data(), line.size(), MSG_NOSIGNAL);
  EXPECT_EQ(line_from(extra),
            "{\"error\":\"too many control connections (at most 16); closing the "
            "connection\",\"ok\":false}\n");
  ::close(extra);
  w.release();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(line_from(busy[i]),
              "{\"id\":" + std::to_string(i) + ",\"ok\":true,\"result\":\"released\"}\n");
    ::close(busy[i]);
  }
}

// A client that sends half a line and then a byte now and then holds its place no longer than
// the limit from the line's first byte, and a newcomer need not wait even that long.
TEST(ControlServer, StalledLinesNeitherHoldTheirPlaceNorLockOthersOut) {
  FakeWindow w(std::nullopt, std::chrono::milliseconds(3000));
  EXPECT_EQ(w.client("stalled 16 3"),
            "{\"id\":17,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\n"
            "{\"error\":\"closing this connection, whose request line is unfinished, to make "
            "room for another client; closing the connection\",\"ok\":false}\nCLOSED\n"
            "{\"error\":\"a request line unfinished after 3 s; closing the connection\","
            "\"ok\":false}\nCLOSED\n");
  EXPECT_EQ(w.handled.load(), 1);
}

TEST(ControlServer, IdleConnectionsTimeOut) {
  FakeWindow w(std::nullopt, std::chrono::milliseconds(1500));
  const std::string idle = "{\"error\":\"idle for 1 s; closing the connection\",\"ok\":false}\n";
  EXPECT_EQ(w.client("idle 0"), idle + "CLOSED\n");
  EXPECT_EQ(w.client("idle 2"),
            "{\"id\":0,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\n"
            "{\"id\":1,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\n" +
                idle + "CLOSED\n");
  // A request line that stops halfway times out too.
  EXPECT_EQ(w.client(raw("{\"method\":", "close")),
            "{\"error\":\"a request line unfinished after 1 s; closing the "
            "connection\",\"ok\":false}\nCLOSED\n");
}

TEST(ControlServer, UnfinishedRequestsShareOneBudget) {
  FakeWindow w;
  // Two lines of 60 MiB fit the budget of two longest lines; the third does not.
  const std::string size = std::to_string(60u << 20);
  EXPECT_EQ(w.client("budget"),
            "{\"error\":\"the requests being read hold over 134217728 bytes together; closing the "
            "connection\",\"ok\":false} / CLOSED\n"
            "{\"id\":null,\"ok\":true,\"result\":" +
                size + "}\n{\"id\":null,\"ok\":true,\"result\":" + size + "}\n");
}
