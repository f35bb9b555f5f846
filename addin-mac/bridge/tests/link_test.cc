// The request link against a scripted peer on the real socket path: framing,
// bad lengths, line breaks inside requests, and the exports that use it.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"
#include "scripted_peer.h"

namespace link_test {

using scripted_peer::framed;
using scripted_peer::ScriptedPeer;

TEST(BridgeFrameLength, Bounds) {
  struct Case {
    const char* line;
    std::optional<long> want;
  };
  // Leading blanks and text after the digits are tolerated, so " 12x" reads as 12. The largest
  // accepted length is 8388608, which is 8 * 1024 * 1024.
  const Case cases[] = {
      {"5", 5},
      {" 12x", 12},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"-3", std::nullopt},
      {"8388608", 8388608},
      {"8388609", std::nullopt},
      // 24 digits: only 23 are read, still far out of range.
      {"100000000000000000000000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(plvmac::frame_length(c.line), c.want) << c.line;
}

TEST(BridgeText, LogFieldsAndRequestLinesStayOnOneLine) {
  struct Case {
    std::string in, log, request;
  };
  // A log field loses what would break a JSON string: double quotes become single, backslashes
  // slashes, control bytes below 0x20 spaces. A request changes only \n and \r, because tabs
  // separate its fields.
  const Case cases[] = {
      {"/Users/a\"b/helper", "/Users/a'b/helper", "/Users/a\"b/helper"},
      {"C:\\x", "C:/x", "C:\\x"},
      {"a\tb\nc\rd", "a b c d", "a\tb c d"},
      {std::string("x\x01\x1f\x7f", 4), "x  \x7f", std::string("x\x01\x1f\x7f", 4)},
      {"caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plvmac::json_safe(c.in), c.log) << c.in;
    EXPECT_EQ(plvmac::one_line(c.in), c.request) << c.in;
  }
}

TEST(BridgeLink, ExchangesFramedLinesAndSendsContrastFirst) {
  ScriptedPeer peer([](const std::string& l) { return framed("ok " + l); });
  auto a = plvmac::req_within("hello\t1", 1000);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(*a, "ok hello\t1");
  auto lines = peer.lines();
  // One request gives two lines, since a new connection sends the contrast line first. The assert
  // also guards the indexing below.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "contrast\t0");
  EXPECT_EQ(lines[1], "hello\t1");
}

TEST(BridgeLink, LineBreaksInsideARequestDoNotStartASecondOne) {
  ScriptedPeer peer([](const std::string& l) { return framed("X\t" + l); });
  auto a = plvmac::req_within("osc\ta\nwrote\t1\r", 1000);
  ASSERT_TRUE(a.has_value());
  auto lines = peer.lines();
  ASSERT_EQ(lines.size(), 2u);
  // Each line break became one space, so "wrote" stays inside the "osc" request.
  EXPECT_EQ(lines[1], "osc\ta wrote\t1 ");
}

TEST(BridgeLink, EmptyOrHugeAnswersFailAndReconnect) {
  // A zero length, a length out of range, and a header promising 12 bytes when 5 follow.
  for (const char* bad : {"0\n", "100000000000000000000000\n", "12\nshort"}) {
    ScriptedPeer peer([bad](const std::string& l) {
      // The contrast line gets a valid answer, so the failure belongs to the "en" request.
      return l.rfind("contrast", 0) == 0 ? framed("X") : std::string(bad);
    });
    EXPECT_FALSE(plvmac::req_within("en", 300).has_value()) << bad;
  }
}

TEST(BridgeLink, NoListenerAndNoStartFailsFast) {
  bridge_env::home();
  bridge_env::put("no-start", "");
  ::unlink(plvmac::socket_path().c_str());
  // Unlinking the path does not end a connection already open; one left by an earlier test could
  // still answer.
  plvmac::close_request_socket();
  EXPECT_FALSE(plvmac::req_within("hello\t1", 250).has_value());
  // Zero shows that no helper was launched while the no-start file existed.
  EXPECT_EQ(plvmac::state().started_pid, 0);
  bridge_env::remove("no-start");
}

TEST(BridgeExports, ShiftSendsThreeDecimalsAndWritesTheDocumentBack) {
  ScriptedPeer peer([](const std::string& l) {
    if (l.rfind("shift\t", 0) == 0) return framed("T\t1\nX\t{\"moved\":1}\n");
    return framed("X");
  });
  bridge_env::put("shift.txt", "{\"a\":\n1}\r\n");
  EXPECT_EQ(plvmac_shift(1.5, -2), 1);
  auto lines = peer.lines();
  ASSERT_FALSE(lines.empty());
  // Line breaks in the file are dropped, not replaced by spaces, so the two-line document arrives
  // as {"a":1}.
  EXPECT_EQ(lines.back(), "shift\t1.500\t-2.000\t{\"a\":1}");
  EXPECT_EQ(bridge_env::slurp("shift.txt"), "{\"moved\":1}");
  bridge_env::put("shift.txt", "");
  EXPECT_EQ(plvmac_shift(1, 1), -1);
}

TEST(BridgeExports, ShiftResults) {
  struct Case {
    const char* answer;
    long long want;
  };
  // An E answer gives -2. A T line without an X document gives 0, where the test above got 1 with
  // one.
  const Case cases[] = {{"E\tbad", -2}, {"T\t1\n", 0}};
  for (const auto& c : cases) {
    ScriptedPeer peer(
        [&c](const std::string& l) { return framed(l.rfind("shift", 0) == 0 ? c.answer : "X"); });
    bridge_env::put("shift.txt", "{}");
    EXPECT_EQ(plvmac_shift(0, 0), c.want) << c.answer;
  }
}

TEST(BridgeExports, OpDoneJoinsReplyLinesWithoutSeparator) {
  ScriptedPeer peer([](const std::string&) { return framed("X\n"); });
  bridge_env::remove("opreply.txt");
  EXPECT_EQ(plvmac_op_done(), -2);
  bridge_env::put("opreply.txt", "{\"ok\":true,\r\n\"r\":1}\n");
  EXPECT_EQ(plvmac_op_done(), 1);
  EXPECT_EQ(peer.lines().back(), "vbadone\t{\"ok\":true,\"r\":1}");
}

TEST(BridgeLink, AListenerOfAnotherUserIsNeverTalkedTo) {
  if (::getuid() != 0) GTEST_SKIP() << "needs to listen as another user";
  bridge_env::home();
  bridge_env::put("no-start", "");
  const std::string path = plvmac::socket_path();
  ::unlink(path.c_str());
  plvmac::close_request_socket();
  // Carries back the bytes the child receives; the second pipe reports whether it is listening.
  int got[2];
  ASSERT_EQ(::pipe(got), 0);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Bound here, listening as "nobody": the socket's credentials are the
    // listener's.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    char ok = 0;
    // Bind runs first, while root may still create the path. The group changes before the user,
    // because setgid would fail once root is given up. Listen comes last, so it runs as the other
    // user.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::setgid(65534) == 0 &&
        ::setuid(65534) == 0 && ::listen(fd, 4) == 0)
      ok = 1;
    (void)!::write(ready[1], &ok, 1);
    // Reports every byte a connection carries until the parent is done.
    for (;;) {
      const int c = ::accept(fd, nullptr, nullptr);
      // _exit skips the exit handlers that fork copied from the test program.
      if (c < 0) ::_exit(0);
      char buf[256];
      ssize_t n;
      while ((n = ::read(c, buf, sizeof buf)) > 0)
        (void)!::write(got[1], buf, static_cast<size_t>(n));
      ::close(c);
    }
  }
  ::close(got[1]);
  char ok = 0;
  // Blocks until the child listens or has failed. Otherwise the request could fail merely because
  // nobody listened yet, which would prove nothing.
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  if (!ok) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    GTEST_SKIP() << "cannot become another user here";
  }
  EXPECT_FALSE(plvmac::req_within("hello\t1", 300).has_value());
  EXPECT_FALSE(plvmac::sock_ready());
  // The push connection must refuse this listener too.
  plvmac::push_open();
  EXPECT_FALSE(plvmac::push_is_open());
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  std::string bytes;
  char buf[256];
  // Reading ends because no write end is left: the parent closed its own and the child's went when
  // it was killed. An open one would block here.
  for (ssize_t n; (n = ::read(got[0], buf, sizeof buf)) > 0;)
    bytes.append(buf, static_cast<size_t>(n));
  EXPECT_EQ(bytes, "");
  ::close(got[0]);
  ::close(ready[0]);
  ::close(ready[1]);
  ::unlink(path.c_str());
  bridge_env::remove("no-start");
}

}  // namespace link_test
