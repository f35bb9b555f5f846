// The socket server with real clients: framing, several connections at
// once, and clients that misbehave without disturbing the others.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/main_loop.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/socket_server.h"
#include "socket_client.h"

namespace server_test {

namespace srv = plv_pptx_mac_helper::server;
using plv_pptx_mac_helper::protocol::Helper;

constexpr std::size_t kTestMaxLine = 1 << 20;

class ServerTest : public ::testing::Test {
 protected:
  virtual srv::Limits limits() const {
    srv::Limits l;
    l.large_line = kTestMaxLine;
    return l;
  }
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("plv-sock-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    path = (dir / "state" / "helper.sock").string();
    auto bound = srv::listen_at(path);
    ASSERT_TRUE(std::holds_alternative<int>(bound)) << std::get<std::string>(bound);
    listener = std::get<int>(bound);
    queue = std::make_shared<srv::RequestQueue>();
    push = std::make_shared<plv_pptx_mac_helper::Push>();
    srv::start_accepting(listener, queue, limits(), push);
    loop = std::thread([this] {
      Helper helper(plv_pptx_mac_helper::chart::Cx{}, [] { return std::string("id"); });
      plv_pptx_mac_helper::guard::Guard guard;
      plv_pptx_mac_helper::LoopConfig config;
      config.push = push;
      plv_pptx_mac_helper::main_loop(guard, helper, *queue, config);
    });
  }
  void TearDown() override {
    queue->close();
    loop.join();
    // Shut down but left open: the accepting thread, detached, may be between two accepts
    // now, and a closed number handed to the next test's listener would let it take that
    // test's connections into this test's closed queue, where nothing ever answers them.
    ::shutdown(listener, SHUT_RDWR);
    std::filesystem::remove_all(dir);
  }

  int connect_client() const {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    return fd;
  }
  static void send_all(int fd, const std::string& s) {
    std::size_t off = 0;
    while (off < s.size()) {
      ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += static_cast<std::size_t>(n);
    }
  }
  // One frame: the length line, then that many bytes; none at the end.
  static std::optional<std::string> read_frame(int fd) {
    std::string len;
    char c;
    while (true) {
      if (::recv(fd, &c, 1, 0) != 1) return std::nullopt;
      if (c == '\n') break;
      len += c;
    }
    std::string body(std::stoul(len), '\0');
    std::size_t got = 0;
    while (got < body.size()) {
      ssize_t n = ::recv(fd, body.data() + got, body.size() - got, 0);
      if (n <= 0) return std::nullopt;
      got += static_cast<std::size_t>(n);
    }
    return body;
  }
  static std::string first_line(const std::optional<std::string>& s) {
    return s ? s->substr(0, s->find('\n')) : "<none>";
  }
  // "listen" has no answer and its connection's thread takes it in its own time: until it
  // has, a request relayed to the add-in is answered that no add-in listens. True once the
  // push channel is there (within 20 s).
  bool await_listening() const {
    for (int i = 0; i < 2000 && !push->peer(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return push->peer().has_value();
  }

  std::filesystem::path dir;
  std::string path;
  int listener = -1;
  std::shared_ptr<srv::RequestQueue> queue;
  std::shared_ptr<plv_pptx_mac_helper::Push> push;
  std::thread loop;
};

TEST_F(ServerTest, AnswersFramedRequestsInOrder) {
  // The socket and its folder belong to this user alone.
  EXPECT_EQ(std::filesystem::status(dir / "state").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  int fd = connect_client();
  send_all(fd, "hello\r\nnope\tx\nhello\textra\n");  // three lines without waiting
  auto a = read_frame(fd);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->rfind("ok\t1\t1.9.23\nT\t", 0), 0u) << *a;
  EXPECT_EQ(a->back(), '\n');
  EXPECT_EQ(read_frame(fd), std::optional<std::string>("E\tbad_request\tunknown request nope\n"));
  EXPECT_EQ(first_line(read_frame(fd)), "ok\t1\t1.9.23");
  // "listen" is not answered; the connection goes on taking requests, and as
  // the push connection it may report a relayed operation's end.
  send_all(fd, "listen \nvbadone\t{}\n");
  EXPECT_EQ(read_frame(fd), std::optional<std::string>("ok\n"));
  ::close(fd);
}

TEST_F(ServerTest, ServesManyConnectionsAtOnce) {
  std::atomic<int> good{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < 8; ++c) {
    clients.emplace_back([&] {
      int fd = connect_client();
      for (int i = 0; i < 25; ++i) {
        send_all(fd, "hello\n");
        if (first_line(read_frame(fd)) == "ok\t1\t1.9.23") ++good;
      }
      ::close(fd);
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(good.load(), 8 * 25);
}

TEST_F(ServerTest, MisbehavingClientsEndOnlyTheirOwnConnection) {
  int steady = connect_client();
  send_all(steady, "hello\n");
  EXPECT_EQ(first_line(read_frame(steady)), "ok\t1\t1.9.23");

  int garbage = connect_client();
  send_all(garbage, "hel\xFFlo\n");  // not UTF-8: closed without an answer
  EXPECT_EQ(read_frame(garbage), std::nullopt);
  ::close(garbage);

  int huge = connect_client();
  send_all(huge, std::string(kTestMaxLine + 10, 'x'));  // past the bound, no line feed yet
  EXPECT_EQ(first_line(read_frame(huge)),
            "E\tbad_request\ta request line is longer than 65536 bytes");
  // The rest of the long line is skipped; the next one is served.
  send_all(huge, std::string(1000, 'x') + "\nhello\n");
  EXPECT_EQ(first_line(read_frame(huge)), "ok\t1\t1.9.23");
  ::close(huge);

  int gone = connect_client();
  send_all(gone, "hel");  // leaves in the middle of a request
  ::close(gone);

  send_all(steady, "hello\n");
  EXPECT_EQ(first_line(read_frame(steady)), "ok\t1\t1.9.23");
  ::close(steady);
}

TEST_F(ServerTest, AHelperThatEndsAnswersTheRequestsStillWaiting) {
  int addin = connect_client();
  send_all(addin, "listen\n");
  ASSERT_TRUE(await_listening());
  int agent = connect_client();
  send_all(agent, "hello\n");
  EXPECT_EQ(first_line(read_frame(agent)), "ok\t1\t1.9.23");
  // Relayed to the add-in, which has not answered yet: the agent waits.
  send_all(agent, "op\tAddSlide\t{}\n");
  EXPECT_EQ(first_line(read_frame(addin)), "Q\tAddSlide");
  srv::answer_waiting("E\tpowerpoint_unavailable\tPowerPoint ended\n", 5000);
  EXPECT_EQ(read_frame(agent),
            std::optional<std::string>("E\tpowerpoint_unavailable\tPowerPoint ended\n"));
  // The add-in's late result is not written as a second answer: the next
  // frame the agent reads answers its next request.
  send_all(addin, "vbadone\t{\"ok\":true,\"slide_id\":257}\n");
  EXPECT_EQ(read_frame(addin), std::optional<std::string>("ok\n"));
  send_all(agent, "hello\n");
  EXPECT_EQ(first_line(read_frame(agent)), "ok\t1\t1.9.23");
  ::close(agent);
  ::close(addin);
}

// Small bounds, so each case shows at a few kilobytes what the defaults do at
// megabytes.
class LimitsTest : public ServerTest {
 protected:
  srv::Limits limits() const override {
    srv::Limits l;
    l.large_line = 64 << 10;
    l.small_line = 1 << 10;
    l.max_connections = 4;
    // Long enough that a loaded machine never idles a connection out between two
    // requests of one test; the idle tests wait for it.
    l.idle_ms = 4000;
    return l;
  }
  // The first line of the next frame within `ms`, "<none>" at the end of the
  // stream and "<silent>" when nothing came.
  static std::string next_line(int fd, int ms = 10000) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return "<silent>";
    return first_line(read_frame(fd));
  }
};

TEST_F(LimitsTest, TheLineBoundFollowsTheRequestWord) {
  struct Case {
    const char* what;
    std::string line;
    std::string answer;  // the first line of the answer, or its start when `prefix`
    bool prefix = false;
  };
  const std::string too_long = "E\tbad_request\ta request line is longer than ";
  const Case cases[] = {
      {"a short unknown request is named in full", "nope\tx",
       "E\tbad_request\tunknown request nope"},
      {"a long unknown word is quoted by its start only", std::string(900, 'w'),
       "E\tbad_request\tunknown request " + std::string(40, 'w') + "\u2026"},
      {"past the small bound without a document word", "hello\t" + std::string(2000, 'x'),
       too_long + "1024 bytes"},
      {"a word that is no request gets the small bound", std::string(2000, 'x'),
       too_long + "1024 bytes"},
      {"a document request may pass the small bound", "load\tc\t0\t0\t" + std::string(2000, 'x'),
       "E\tdocument\tdocument: [json.exception.parse_error", true},
      {"and is stopped at the large one", "load\tc\t0\t0\t" + std::string(70 << 10, 'x'),
       too_long + "65536 bytes"},
  };
  int fd = connect_client();
  for (const auto& c : cases) {
    send_all(fd, c.line + "\n");
    const std::string got = next_line(fd);
    EXPECT_EQ(c.prefix ? got.substr(0, c.answer.size()) : got, c.answer) << c.what;
  }
  // Every case was answered on one connection, which still serves.
  send_all(fd, "hello\n");
  EXPECT_EQ(next_line(fd), "ok\t1\t1.9.23");
  ::close(fd);
}

TEST_F(LimitsTest, ConnectionsPastTheCapAreRefusedAndIdleOnesClosed) {
  std::vector<int> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(connect_client());
    send_all(held.back(), "hello\n");
    ASSERT_EQ(next_line(held.back()), "ok\t1\t1.9.23");
  }
  int refused = connect_client();
  EXPECT_EQ(next_line(refused),
            "E\tbusy\tthe helper serves at most 4 connections at a time; try again later");
  EXPECT_EQ(next_line(refused), "<none>");
  ::close(refused);
  // The held ones fall silent and are closed after the idle time, which
  // frees their places.
  for (int fd : held) EXPECT_EQ(next_line(fd), "<none>");
  for (int fd : held) ::close(fd);
  bool served = false;
  for (int i = 0; i < 200 && !served; ++i) {
    int fd = connect_client();
    send_all(fd, "hello\n");
    served = next_line(fd) == "ok\t1\t1.9.23";
    ::close(fd);
    if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(served);
}

TEST_F(LimitsTest, ThePushChannelIsNeverTimedOut) {
  int addin = connect_client();
  send_all(addin, "listen\n");
  int quiet = connect_client();
  EXPECT_EQ(next_line(quiet), "<none>");  // closed after the idle time
  ::close(quiet);
  EXPECT_EQ(next_line(addin, 200), "<silent>");  // still open, long past it
  send_all(addin, "hello\n");
  EXPECT_EQ(next_line(addin), "ok\t1\t1.9.23");
  ::close(addin);
}

// PowerPoint's own connections get in however many other clients there are.
class HostTest : public LimitsTest {
 protected:
  srv::Limits limits() const override {
    srv::Limits l = LimitsTest::limits();
    l.host_pid = static_cast<std::int32_t>(::getpid());
    return l;
  }
};

TEST_F(HostTest, TheAddInsConnectionsAreNeitherCappedNorTimedOut) {
  std::vector<int> fds;
  for (int i = 0; i < 10; ++i) fds.push_back(connect_client());
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * limits().idle_ms));
  for (int fd : fds) {
    send_all(fd, "hello\n");
    EXPECT_EQ(next_line(fd), "ok\t1\t1.9.23");
    ::close(fd);
  }
}

// The helper program itself, serving a stand-in PowerPoint that takes the
// push channel and then dies with an operation of an agent under way: the
// agent gets an error that says why, not a connection closed on it.
TEST(HelperEnd, PowerPointEndingAnswersTheAgentWaitingOnIt) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("plv-end-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string sock = (dir / "state" / "helper.sock").string();
  const fs::path err = dir / "err.txt";
  // PowerPoint: takes the push channel once the helper listens, then waits,
  // telling the test (through a pipe) when the agent's operation has reached
  // it: killed any sooner, it could end before the helper relayed the
  // operation, which the helper then rightly answers as not listening.
  int relayed[2];
  ASSERT_EQ(::pipe(relayed), 0);
  const pid_t ppt = ::fork();
  if (ppt == 0) {
    ::close(relayed[0]);
    int fd = -1;
    for (int i = 0; i < 3000 && fd < 0; ++i) {
      fd = socket_client::connect_to(sock);
      if (fd < 0) ::usleep(10000);
    }
    if (fd < 0 || !socket_client::send_all(fd, "listen\n")) ::_exit(1);
    std::string seen;
    char buf[4096];
    while (seen.find("AddSlide") == std::string::npos) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) ::_exit(1);
      seen.append(buf, static_cast<std::size_t>(n));
    }
    if (::write(relayed[1], "r", 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(relayed[1]);
  const pid_t helper = ::fork();
  if (helper == 0) {
    std::freopen(err.c_str(), "w", stderr);
    ::setenv("HOME", dir.c_str(), 1);
    ::setenv("PLV_EXIT_WITH", std::to_string(ppt).c_str(), 1);
    ::execl(PLV_HELPER_EXE, PLV_HELPER_EXE, "--no-fonts", sock.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Neither child outlives a failed check.
  struct Reap {
    pid_t a, b;
    ~Reap() {
      for (pid_t p : {a, b}) {
        if (::kill(p, SIGKILL) == 0) ::waitpid(p, nullptr, 0);
      }
    }
  } reap{ppt, helper};
  auto log = [&] {
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  int agent = -1;
  for (int i = 0; i < 3000 && agent < 0; ++i) {
    agent = socket_client::connect_to(sock);
    if (agent < 0) ::usleep(10000);
  }
  ASSERT_GE(agent, 0) << log();
  // Until PowerPoint's "listen" is in, a ping says the add-in is not listening.
  std::string pong;
  for (int i = 0; i < 1500; ++i) {
    ASSERT_TRUE(socket_client::send_all(agent, "op\tPing\t{}\n"));
    pong = socket_client::read_frame(agent, 20000).value_or("<none>");
    if (pong.find("\"ok\":true") != std::string::npos) break;
    ::usleep(20000);
  }
  ASSERT_NE(pong.find("\"ok\":true"), std::string::npos) << pong << log();
  // Relayed to PowerPoint, which never answers: it ends instead.
  ASSERT_TRUE(socket_client::send_all(agent, "op\tAddSlide\t{}\n"));
  ASSERT_TRUE(socket_client::ready(relayed[0], 20000)) << log();
  ::close(relayed[0]);
  ::kill(ppt, SIGKILL);
  ::waitpid(ppt, nullptr, 0);
  EXPECT_EQ(socket_client::read_frame(agent, 20000),
            std::optional<std::string>(
                "E\tpowerpoint_unavailable\tPowerPoint ended; the helper ends with it\n"))
      << log();
  // And the helper is gone: the connection ends.
  EXPECT_EQ(socket_client::read_frame(agent, 20000), std::nullopt);
  ::close(agent);
  int status = -1;
  ASSERT_EQ(::waitpid(helper, &status, 0), helper);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_NE(log().find("PowerPoint ended; the helper ends with it"), std::string::npos) << log();
  fs::remove_all(dir);
}

}  // namespace server_test
