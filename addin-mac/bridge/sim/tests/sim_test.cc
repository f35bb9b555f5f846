// The simulated PowerPoint as a program: it loads the real bridge library,
// which starts the real helper; a script plays the VBA's and the user's part
// and an AI client's request travels helper, push channel, op.txt, the VBA
// and "vbadone" back to the client.
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "event_formats.h"
#include "plv_json/json.h"
#include "plvmac_sim/render.h"
#include "sim_run.h"

namespace sim_test {

namespace fs = std::filesystem;

using sim_run::run_sim;
using sim_run::slurp;

class SimTest : public ::testing::Test, protected sim_run::Home {
 protected:
  SimTest() : Home("/tmp/plvs-") {}
};

int helper_pid(const std::string& log) {
  const std::string key = "\"ev\":\"helper_start\",\"why\":\"no helper\",\"pid\":";
  auto at = log.find(key);
  return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + key.size());
}

TEST_F(SimTest, AttachesLoadsTheSlideAndRelaysAnOperationThroughTheVba) {
  // A chart already on the slide: its document and the shapes of its last write.
  const std::string doc =
      plv_json::dump(plv_json::parse_or(slurp(std::string(PLV_SOURCE_DIR) + "/examples/stacked-bar-revenue.json")));
  ASSERT_GT(doc.size(), 20u);
  const std::string shapes =
      slurp(std::string(PLV_TEST_DATA_DIR) + "/stacked-bar-revenue.shapes.tsv");
  std::ofstream(root / "write.txt") << "D\t" << doc << "\nI\tc1\nV\t0\nM\tfull\n" << shapes;
  std::ofstream(root / "script.txt")
      << "cb on\n"
      << "write " << (root / "write.txt").string() << "\n"
      << "attach 960\n"
      << "wait-log 20000 \"ev\":\"push_open\"\n"
      // A freshly started helper under a busy machine may take
      // longer than an exchange may last to load its first chart:
      // the chart is loaded again at the next selection change,
      // as often as it takes.
      << "select-until 30000 c1 -- \"ev\":\"load\",\"chart\":\"c1\"\n"
      // Selected again, the loaded chart is not sent a second
      // time, and the overlay takes it.
      << "select-until 30000 c1 -- \"ev\":\"sel\",\"on\":1,\"shared\":1,\"selected\":\"c1\"\n"
      << "mcp op\\tGetSelection\\t{}\n"
      << "png " << (root / "slide.png").string() << "\n"
      << "calls\n"
      << "contrast on\n"
      << "detach\n";
  const std::string out = run_sim(root, root / "script.txt");
  const std::string log = slurp(folder / "events.jsonl");
  EXPECT_NE(out.find("write applied\n"), std::string::npos) << out;
  // Nobody listened: the helper is started and attach reports no answer.
  EXPECT_NE(out.find("attach 2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("wait-log seen\n"), std::string::npos)
      << out << log << slurp(folder / "helper-started.log");
  EXPECT_EQ(out.find("select-until missing\n"), std::string::npos) << out << log;
  EXPECT_NE(out.find("select-until seen\nselected"), std::string::npos) << out;
  // The helper's overlay takes the chart: it stays selected in the overlay
  // only, and PowerPoint is asked to drop its own selection (VBA call 6).
  EXPECT_NE(out.find("selected 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" 6:0"), std::string::npos) << out;
  // The client gets the simulated VBA's own answer (nothing selected in
  // PowerPoint) with what the overlay holds: the chart, no part of it.
  EXPECT_NE(out.find("mcp J\t{\"chart_refs\":[],\"ok\":true,\"overlay\":{\"chart_ref\":\"pptcom:c1\","
                     "\"chart_refs\":[\"pptcom:c1\"],\"parts\":[]},\"slide_id\":256,\"slide_index\":1}\n"),
            std::string::npos)
      << out << log;
  EXPECT_NE(out.find("png written\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" 7:0"), std::string::npos) << out;  // the VBA ran op.txt
  EXPECT_NE(out.find("detach 1\n"), std::string::npos) << out;
  EXPECT_EQ(slurp(folder / "op.txt"), "Q\tGetSelection\n");

  // The slide's chart was loaded into the helper once and the slide reported.
  auto load = log.find("\"ev\":\"load\",\"chart\":\"c1\"");
  EXPECT_NE(load, std::string::npos) << log;
  EXPECT_EQ(log.find("\"ev\":\"load\",\"chart\":\"c1\"", load + 1), std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"slide\",\"charts\":1,\"powerpoint\":1,\"helper\":"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\"ev\":\"vba_op\",\"op\":\"GetSelection\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"vbadone\""), std::string::npos) << log;
  // The system's contrast option reaches the helper with the window's colours.
  EXPECT_NE(log.find("\"ev\":\"contrast\",\"on\":0"), std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"contrast\",\"on\":1,\"line\":\"contrast 1 FFFFFF 000000 0059CC "
                     "FFFFFF 808080\""),
            std::string::npos)
      << log;
  // One JSON object a line.
  std::istringstream lines(log);
  for (std::string l; std::getline(lines, l);) {
    EXPECT_EQ(l.rfind("{\"t\":", 0), 0u) << l;
    const auto parsed = plv_json::parse(l);
    const auto* value = std::get_if<plv_json::Value>(&parsed);
    EXPECT_TRUE(value && value->is_object()) << l;
  }
  // Each core record of the whole run has exactly its format.
  std::vector<std::string> problems;
  const auto seen = event_formats::check_log(log, problems);
  EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
  for (const char* kind :
       {"attach", "helper_start", "push_open", "push_lost", "load", "slide", "selcheck", "sel",
        "sel_ms", "vba_op", "vbadone", "contrast", "running_cleared"})
    EXPECT_GT(seen.count(kind), 0u) << kind << " missing from\n" << log;

  // The slide as drawn holds the chart.
  auto png = plvmac_sim::read_png((root / "slide.png").string());
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 960);
  long ink = 0;
  for (auto px : png->px) ink += px != 0xFFFFFFFFu;
  EXPECT_GT(ink, 5000);

  // The helper ends with the simulated PowerPoint.
  const int pid = helper_pid(log);
  ASSERT_GT(pid, 0) << log;
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = ::kill(pid, 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(gone) << "helper " << pid << " still runs";
  if (!gone) ::kill(pid, SIGKILL);
}

TEST_F(SimTest, AKilledHelperIsLostOnceStartedAgainAndTheSlideReloaded) {
  std::ofstream(root / "script.txt") << "cb on\n"
                                     << "attach 960\n"
                                     << "wait-log 20000 \"ev\":\"push_open\"\n"
                                     << "kill-helper\n"
                                     << "wait-log 20000 \"why\":\"helper back\"\n"
                                     << "calls\n"
                                     << "detach\n";
  const std::string out = run_sim(root, root / "script.txt");
  const std::string log = slurp(folder / "events.jsonl");
  EXPECT_NE(out.find("kill-helper killed\n"), std::string::npos) << out;
  // Two "helper back" reloads: after the first start and after the restart.
  const auto back = log.find("\"why\":\"helper back\"");
  ASSERT_NE(back, std::string::npos) << log;
  EXPECT_NE(log.find("\"why\":\"helper back\"", back + 1), std::string::npos) << log;
  // The channel was lost once at attach (no helper yet) and once at the kill.
  std::size_t lost = 0;
  for (auto at = log.find("\"ev\":\"push_lost\""); at != std::string::npos;
       at = log.find("\"ev\":\"push_lost\"", at + 1))
    ++lost;
  EXPECT_EQ(lost, 2u) << log;
  EXPECT_NE(log.find("\"why\":\"push lost\""), std::string::npos) << log;
  // Each reload asks the VBA to describe the slide (operation 2).
  EXPECT_NE(out.find(" 2:0 "), std::string::npos) << out;
  // The restarted helper ends with the simulated PowerPoint too.
  long pid = 0;
  for (auto at = log.find("\"ev\":\"helper_start\""); at != std::string::npos;
       at = log.find("\"ev\":\"helper_start\"", at + 1))
    pid = std::atol(log.c_str() + log.find("\"pid\":", at) + 6);
  ASSERT_GT(pid, 0);
  bool gone = false;
  for (int i = 0; i < 200 && !gone; ++i) {
    gone = ::kill(static_cast<pid_t>(pid), 0) != 0;
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(gone);
  if (!gone) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

TEST_F(SimTest, AStartScriptRunsAsTheHostsHandlerWithoutAShell) {
  fs::remove(folder / "start-helper");
  std::ofstream(folder / "start-script") << "";
  const fs::path scripts = root / "Library/Application Scripts/com.microsoft.Powerpoint";
  fs::create_directories(scripts);
  std::ofstream(scripts / "PlotvaneStart.scpt") << "script";
  std::ofstream(root / "script.txt") << "script-answer 0\n"
                                     << "attach 960\n"
                                     << "wait-log 3000 \"via\":\"script\"\n"
                                     << "detach\n";
  const std::string out = run_sim(root, root / "script.txt");
  EXPECT_NE(out.find("script PlotvaneStart.scpt start "), std::string::npos) << out;
  EXPECT_NE(out.find(" " + (folder / "helper.sock").string() + " "), std::string::npos) << out;
  EXPECT_NE(out.find("wait-log seen\n"), std::string::npos) << out;
  EXPECT_NE(
      slurp(folder / "events.jsonl")
          .find("\"via\":\"script\",\"why\":\"no helper\",\"pid\":0,\"code\":0,\"helper\":\"\"}"),
      std::string::npos);
}

TEST_F(SimTest, RefusesBadArgumentsAndScripts) {
  std::ofstream(root / "bad.txt") << "frobnicate\n";
  const std::string cmd = std::string(PLV_SIM_EXE) + " run --home " + root.string() + " " +
                          (root / "bad.txt").string() + " 2>/dev/null";
  EXPECT_EQ(WEXITSTATUS(std::system(cmd.c_str())), 2);
  EXPECT_EQ(
      WEXITSTATUS(std::system((std::string(PLV_SIM_EXE) + " render only-one 2>/dev/null").c_str())),
      2);
  EXPECT_EQ(WEXITSTATUS(std::system((std::string(PLV_SIM_EXE) + " render /nonexistent.tsv " +
                                     root.string() + "/x.png 2>/dev/null")
                                        .c_str())),
            1);
}

TEST_F(SimTest, ASocketPathOf104BytesIsNeverConnected) {
  // A listener at the long path itself: Linux can hold it, the Mac's
  // address could not, and the bridge must not try.
  const std::string tail = "/Library/Containers/com.microsoft.Powerpoint/Data/Plotvane/helper.sock";
  for (const std::size_t length : {std::size_t{103}, std::size_t{104}}) {
    const std::size_t base = root.string().size() + 1;
    ASSERT_LT(base + tail.size(), length);
    const fs::path home = root / std::string(length - base - tail.size(), 'h');
    const fs::path addin = home / "Library/Containers/com.microsoft.Powerpoint/Data/Plotvane";
    fs::create_directories(addin);
    std::ofstream(addin / "trace") << "";
    std::ofstream(addin / "start-helper") << fs::absolute(PLV_HELPER_EXE).string() << "\n";
    const std::string sock = (addin / "helper.sock").string();
    ASSERT_EQ(sock.size(), length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 8), 0);
    std::ofstream(root / "script.txt") << "attach 960\n"
                                       << "detach\n";
    const std::string out = run_sim(home, root / "script.txt");
    EXPECT_NE(out.find("attach 2\n"), std::string::npos) << out;
    const int conn = ::accept(fd, nullptr, nullptr);
    EXPECT_EQ(conn >= 0, length == 103) << length;
    if (conn >= 0) ::close(conn);
    ::close(fd);
    // Nothing is started for a path that cannot be connected.
    EXPECT_EQ(slurp(addin / "events.jsonl").find("helper_start"), std::string::npos) << length;
  }
}

}  // namespace sim_test
