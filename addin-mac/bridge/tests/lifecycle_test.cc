// The lifecycle exports against a scripted helper: the slide width attach
// keeps, what a second attach leaves alone, and the on/off switch.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/overlay.h"
#include "plvmac/plvmac.h"
#include "scripted_peer.h"

namespace lifecycle_test {

using scripted_peer::framed;
using scripted_peer::ScriptedPeer;

std::vector<std::string> requests(const std::vector<std::string>& lines, const std::string& word) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l == word || l.rfind(word + "\t", 0) == 0) out.push_back(l);
  return out;
}

TEST(Lifecycle, AttachKeepsTheSlideWidthAndASecondAttachOnlyRebinds) {
  bridge_env::home();
  bridge_env::put("no-start", "");
  ::unlink(plvmac::socket_path().c_str());
  plvmac::close_request_socket();
  plvmac::reset_overlay();
  // A marker left by a session that was killed.
  bridge_env::remove("vba.log");
  bridge_env::put("pptx-mac-addin.running", "pid=99999 since=2026-01-01T00:00:00Z\n");
  // Nobody answers: attached all the same, without a helper.
  EXPECT_EQ(plvmac_attach(0), 2);
  const std::string vba_log = bridge_env::slurp("vba.log");
  EXPECT_NE(
      vba_log.find(
          "\tthe previous session did not end cleanly (pid=99999 since=2026-01-01T00:00:00Z)\n"),
      std::string::npos)
      << vba_log;
  EXPECT_EQ(bridge_env::slurp("pptx-mac-addin.running")
                .rfind("pid=" + std::to_string(::getpid()) + " since=", 0),
            0u);
  EXPECT_EQ(plvmac::ov().slide_width, 960);
  {
    ScriptedPeer peer([](const std::string&) { return framed("N\n"); });
    EXPECT_EQ(plvmac_attach(720), 1);
    EXPECT_EQ(plvmac::ov().slide_width, 720);
    EXPECT_EQ(plvmac_attach(-5), 1);
    EXPECT_EQ(plvmac::ov().slide_width, 720);
    EXPECT_TRUE(requests(peer.lines(), "hello").empty());
  }
  EXPECT_EQ(plvmac_detach(), 1);
  // A clean end leaves nothing to report.
  EXPECT_FALSE(std::filesystem::exists(plvmac::path_of("pptx-mac-addin.running")));
  bridge_env::remove("no-start");
}

TEST(Lifecycle, TheSwitchIsAskedOnceAndOrdersSendOneOrZero) {
  struct Case {
    std::vector<long long> calls;
    std::string answer;
    std::vector<long long> results;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      // A question is asked once; its answer "N", TAB, a number is the switch.
      {{-1, -1}, "N\t3\n", {3, 3}, {"en"}},
      {{-1}, "ok\n", {1}, {"en"}},
      // An order sends 1 for any value but 0 and keeps the value itself.
      {{5}, "ok\n", {5}, {"en\t1"}},
      {{5}, "N\t7\n", {7}, {"en\t1"}},
      {{0, -1}, "ok\n", {0, 0}, {"en\t0"}},
  };
  for (const auto& c : cases) {
    ScriptedPeer peer(
        [&c](const std::string& l) { return framed(l.rfind("en", 0) == 0 ? c.answer : "N\n"); });
    // Connected first with a generous limit, so the exports' own 250 ms
    // cover only their exchange on a busy machine.
    ASSERT_TRUE(plvmac::req_within("hello\t1", 5000));
    plvmac::state().enabled = -1;
    std::vector<long long> got;
    for (long long n : c.calls) got.push_back(plvmac_enabled(n));
    EXPECT_EQ(got, c.results) << c.answer;
    EXPECT_EQ(requests(peer.lines(), "en"), c.sent) << c.answer;
  }
}

TEST(Lifecycle, SwitchingOffLetsGoOfThePointerAndClearsTheOverlay) {
  ScriptedPeer peer([](const std::string&) { return framed("N\n"); });
  ASSERT_TRUE(plvmac::req_within("hello\t1", 5000));
  plvmac::reset_overlay();
  plvmac::state().enabled = 1;
  plvmac::Overlay& o = plvmac::ov();
  o.ops = std::vector<std::string>{"o\trect\t1\t1\t5\t5\t#000000\t-\t1\t0"};
  o.sel = true;
  o.capture = true;
  EXPECT_EQ(plvmac_enabled(0), 0);
  EXPECT_FALSE(o.ops.has_value());
  EXPECT_FALSE(o.sel);
  EXPECT_FALSE(o.capture);
  const auto lines = peer.lines();
  EXPECT_EQ(requests(lines, "en"), (std::vector<std::string>{"en\t0"}));
  EXPECT_EQ(requests(lines, "ox"), (std::vector<std::string>{"ox\t0\t0\t0"}));
  // Switched off, events pass untouched and send nothing.
  plvmac_event press{};
  press.type = PLVMAC_LEFT_DOWN;
  press.window = 1;
  press.clicks = 1;
  EXPECT_TRUE(plvmac::on_event(press));
  EXPECT_EQ(peer.lines().size(), lines.size());
  plvmac::state().enabled = 1;
}

}  // namespace lifecycle_test

namespace lifecycle_modes_test {

unsigned mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// The folder and its logs hold chart texts and operation arguments: they
// are the user's alone, whatever the umask lets others read.
TEST(Lifecycle, TheFolderAndItsLogsAreTheUsersAlone) {
  const mode_t old = ::umask(022);
  bridge_env::home();
  EXPECT_EQ(mode_of(plvmac::dir()), 0700u);
  plvmac::log_event("\"ev\":\"mode_check\"");
  plvmac::close_log();
  plvmac::desync_fixed("mode check", "a", 1);
  ASSERT_TRUE(plvmac::write_atomic("mode-check.txt", "x"));
  for (const char* name : {"events.jsonl", "desync.log", "mode-check.txt"}) {
    EXPECT_EQ(mode_of(plvmac::path_of(name)), 0600u) << name;
  }
  ::umask(old);
}

}  // namespace lifecycle_modes_test
