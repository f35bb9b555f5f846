#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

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

TEST(ControlLine, PeerUidFromTheSocketTable) {
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
      "inode\n"
      "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 "
      "1 1 0\n"
      "   1: 0100007F:D431 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 "
      "2 1 0\n"
      "   2: 0100007F:1F90 0100007F:D431 01 00000000:00000000 00:00000000 00000000     0        0 "
      "3 1 0\n";
  EXPECT_EQ(socket_uid(table, 0x7F000001, 0xD431, 0x7F000001, 0x1F90), 1000u);
  EXPECT_EQ(socket_uid(table, 0x7F000001, 0x1F90, 0x7F000001, 0xD431), 0u);
  EXPECT_EQ(socket_uid(table, 0x7F000001, 0xD432, 0x7F000001, 0x1F90), std::nullopt);
  EXPECT_EQ(socket_uid("garbage\n1: x y\n", 1, 2, 3, 4), std::nullopt);
}

namespace {

// A stand-in for the window: answers every request on its own thread, the way the frame loop
// does, echoing the method and parameters.
struct FakeWindow {
  explicit FakeWindow(std::optional<uid_t> peer = std::nullopt) {
    Options o;
    o.wake = [this] { wakes.fetch_add(1); };
    if (peer) o.peer_uid = [peer](auto...) { return peer; };
    auto started = start(0, std::move(o));
    auto& s = std::get<Started>(started);
    port = s.port;
    thread = std::thread([this, rx = std::move(s.requests)]() mutable {
      while (!stop) {
        auto got = rx.try_recv();
        if (auto* r = std::get_if<cellwright_ui::control::ControlRequest>(&got)) {
          json answer;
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
    // The client script beside this test's sources, so the test runs from any working folder.
    const std::string script =
        (std::filesystem::path(plv_test_data_dir).parent_path() / "control_client.py").string();
    const std::string cmd = std::string(prefix) + "/usr/bin/python3 '" + script + "' " +
                            std::to_string(port) + " " + args;
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    EXPECT_EQ(::pclose(p), 0) << cmd;
    return out;
  }
  std::uint16_t port = 0;
  std::atomic<int> wakes{0};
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
  }
  if (::getuid() == 0) {
    // A real client of another user, as that user sees the machine.
    FakeWindow w;
    EXPECT_EQ(w.client(raw("{\"method\":\"echo\"}\n", "close"),
                       "setpriv --reuid=65534 --regid=65534 --clear-groups "),
              "CLOSED\n");
  }
  FakeWindow w;
  EXPECT_EQ(w.client(raw("{\"method\":\"echo\"}\n", "1")),
            "{\"id\":null,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\n");
}

TEST(ControlServer, ConnectionsAreCapped) {
  FakeWindow w;
  // Fifteen held connections leave room for one more; sixteen do not. (In this order, so that
  // connections still closing from the first run only make the second stricter.)
  EXPECT_EQ(w.client("cap 15"),
            "{\"id\":2,\"ok\":true,\"result\":{\"method\":\"echo\",\"params\":{}}}\n");
  EXPECT_EQ(w.client("cap 16"),
            "{\"error\":\"too many control connections (at most 16); closing the "
            "connection\",\"ok\":false}\n");
}
