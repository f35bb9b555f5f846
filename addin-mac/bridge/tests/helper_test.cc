// The bridge against the real helper program, spawned by the bridge itself
// as a child over its real Unix socket.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"
#include "real_helper.h"

namespace helper_test {

// Follows one helper through its life: started by the first request, answering, killed, replaced
// and stopped. The steps build on each other, as pid and the open connections carry over from one
// to the next.
TEST(BridgeHelper, AttachSpawnsTheHelperOnceAndTalksToIt) {
  bridge_env::home();
  bridge_env::remove("no-start");
  // The library starts only a program named by its full path.
  bridge_env::put("start-helper", std::filesystem::absolute(PLV_HELPER_EXE).string() + "\n");
  ::unlink(plvmac::socket_path().c_str());
  // Closes any connection left open, so the first request has to connect anew and finds nobody
  // listening.
  plvmac::close_request_socket();
  // Puts the last start far in the past, so the 5 s limit between starts cannot hold this one
  // back.
  plvmac::state().last_start = -1e18;

  // Nobody listens yet: the first request starts the helper and fails.
  long long first = plvmac_attach(960);
  EXPECT_EQ(first, 2);
  int pid = plvmac::state().started_pid;
  ASSERT_GT(pid, 0);
  // A second request within 5 s starts nothing more.
  (void)plvmac::req_within("hello\t1", 50);
  EXPECT_EQ(plvmac::state().started_pid, pid);

  std::optional<std::string> hello;
  // The new process needs time before it listens. The pauses alone allow 200 * 50 ms = 10 s, and
  // the loop ends at the first answer.
  for (int i = 0; i < 200 && !hello; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    hello = plvmac::req_within("hello\t1", 2000);
  }
  ASSERT_TRUE(hello.has_value()) << bridge_env::slurp("helper-started.log");
  // The process that answers is the one the bridge started, not some other helper on the same
  // socket.
  EXPECT_EQ(plvmac::state().peer, pid);
  EXPECT_EQ(plvmac::state().started_pid, pid);

  // The switch is read from the helper once, then kept.
  long long on = plvmac_enabled(-1);
  EXPECT_GE(on, 0);
  EXPECT_EQ(plvmac_enabled(-1), on);

  // The running marker and the log record the attach and the start.
  EXPECT_NE(bridge_env::slurp("pptx-mac-addin.running").find("pid=" + std::to_string(::getpid())),
            std::string::npos);
  std::string log = bridge_env::slurp("events.jsonl");
  EXPECT_NE(
      log.find("\"ev\":\"helper_start\",\"why\":\"no helper\",\"pid\":" + std::to_string(pid)),
      std::string::npos)
      << log;
  EXPECT_NE(log.find("{\"t\":"), std::string::npos);

  // A killed helper: the push channel is lost once, a new helper is started
  // and the slide is reloaded once it is back.
  plvmac::push_open();
  ASSERT_TRUE(plvmac::push_is_open());
  ::kill(pid, SIGKILL);
  // The helper is a child of this process, so waitpid both reaps it and makes sure it is gone
  // before the queue runs and the loss is looked for.
  int killed = 0;
  ::waitpid(pid, &killed, 0);
  plvmac_run_main_queue();
  ASSERT_FALSE(plvmac::push_is_open());
  // Moves 10 s on, past the 5 s limit between starts, so that a replacement may be started.
  bridge_env::advance_ms(10000);
  // Reconnecting needs the main queue to be run again and again; up to 300 * 50 ms = 15 s are
  // allowed for it.
  for (int i = 0; i < 300 && !plvmac::push_is_open(); ++i) {
    plvmac_run_main_queue();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  plvmac_run_main_queue();
  ASSERT_TRUE(plvmac::push_is_open());
  log = bridge_env::slurp("events.jsonl");
  auto lost = log.find("\"ev\":\"push_lost\"");
  // One entry must exist and the search from just after it must find no second, so the loss is
  // logged exactly once.
  ASSERT_NE(lost, std::string::npos) << log;
  EXPECT_EQ(log.find("\"ev\":\"push_lost\"", lost + 1), std::string::npos) << log;
  EXPECT_NE(log.find("\"why\":\"push lost\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"ev\":\"reload\",\"why\":\"helper back\""), std::string::npos) << log;
  // Read again because the old pid is dead; the replacement is the one to stop at the end.
  pid = plvmac::state().started_pid;
  ASSERT_GT(pid, 0);

  EXPECT_EQ(plvmac_detach(), 1);
  EXPECT_FALSE(std::filesystem::exists(plvmac::path_of("pptx-mac-addin.running")));
  real_helper::stop(pid);
}

TEST(BridgeHelper, RefusesAStartProgramOthersMayChange) {
  bridge_env::home();
  bridge_env::remove("no-start");
  std::string prog = plvmac::path_of("open-helper");
  bridge_env::put("open-helper", "#!/bin/sh\n");
  ::chmod(prog.c_str(), 0777);
  // Two reasons to refuse: a file with mode 0777, which group and others can write, and a path
  // that is not absolute.
  for (const std::string& path : {prog, std::string("relative/helper")}) {
    bridge_env::put("start-helper", path);
    // Both fields are reset for each path. Otherwise the 5 s limit could prevent the start, or an
    // older pid could stand in started_pid, and the check would say nothing about the path.
    plvmac::state().last_start = -1e18;
    plvmac::state().started_pid = 0;
    plvmac::start_helper("no helper");
    EXPECT_EQ(plvmac::state().started_pid, 0) << path;
  }
  bridge_env::remove("start-helper");
}

// The started program is a shell script that records its arguments, environment and open
// descriptors, which the test then compares with what the host had.
TEST(BridgeHelper, TheStartedProgramGetsTwoArgumentsAndItsOwnEnvironmentFirst) {
  bridge_env::home();
  bridge_env::remove("no-start");
  const std::string args = plvmac::path_of("spawned-args"), env = plvmac::path_of("spawned-env"),
                    fds = plvmac::path_of("spawned-fds");
  // The wait below takes the existence of these files as its signal, so leftovers of an earlier
  // run must go.
  for (const auto& f : {args, env, fds}) std::filesystem::remove(f);
  const std::string prog = plvmac::path_of("record-start");
  // Arguments and environment are written under a ".part" name and renamed at the end, so a file
  // that exists is complete. The descriptor list is written before either rename and is therefore
  // complete too.
  bridge_env::put("record-start", "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > " + args +
                                      ".part\nls -l /proc/$$/fd > " + fds +
                                      "\ntr '\\000' '\\n' < /proc/$$/environ > " + env +
                                      ".part\necho started >&2\nmv " + args + ".part " + args +
                                      "\nmv " + env + ".part " + env + "\n");
  ::chmod(prog.c_str(), 0700);
  // The space before the path and the line break after it must not become part of the program's
  // name.
  bridge_env::put("start-helper", " " + prog + "\n");
  // Entries the host has that the helper must not get, or get only once.
  ::setenv("LD_PRELOAD", "", 1);
  ::setenv("DYLD_INSERT_LIBRARIES", "/nowhere/lib.dylib", 1);
  ::setenv("PLV_STATE_DIR", "/elsewhere", 1);
  ::setenv("PLVMAC_TEST_MARK", "kept", 1);
  // A descriptor of the host that is not marked close-on-exec.
  const std::string marker = plvmac::path_of("host-only-file");
  bridge_env::put("host-only-file", "x");
  // Opened without O_CLOEXEC, so a plain fork and exec would hand it on to the child.
  const int host_fd = ::open(marker.c_str(), O_RDONLY);
  ASSERT_GE(host_fd, 0);
  plvmac::state().last_start = -1e18;
  plvmac::state().started_pid = 0;
  plvmac::start_helper("no helper");
  const int pid = plvmac::state().started_pid;
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 400 && !(std::filesystem::exists(args) && std::filesystem::exists(env)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The script has ended and been reaped, so its pid must not stay behind as that of a running
  // helper.
  plvmac::state().started_pid = 0;
  ::close(host_fd);
  for (const char* name :
       {"LD_PRELOAD", "DYLD_INSERT_LIBRARIES", "PLV_STATE_DIR", "PLVMAC_TEST_MARK"})
    ::unsetenv(name);

  EXPECT_EQ(bridge_env::slurp("spawned-args"), prog + "\n" + plvmac::socket_path() + "\n");
  std::vector<std::string> lines;
  {
    std::istringstream in(bridge_env::slurp("spawned-env"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  // Four entries are compared by position below, so fewer lines would make begin() + 4 invalid.
  ASSERT_GE(lines.size(), 5u);
  const std::string home = bridge_env::home();
  // Cuts the container part off: "/x/Library/Containers/y" gives "/x", the home the helper is to
  // use.
  const std::string real_home = home.substr(0, home.find("/Library/Containers/"));
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"HOME=" + real_home, "PLV_CACHE_DIR=" + plvmac::dir(),
                                      "PLV_STATE_DIR=" + plvmac::dir(),
                                      "PLV_EXIT_WITH=" + std::to_string(::getpid())}));
  auto count = [&](const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  // The host has its own HOME and a PLV_STATE_DIR of "/elsewhere"; a count of 1 shows that they
  // were replaced, not passed on next to the bridge's entries.
  EXPECT_EQ(count("HOME="), 1);
  EXPECT_EQ(count("PLV_STATE_DIR="), 1);
  EXPECT_EQ(count("LD_PRELOAD="), 0);
  EXPECT_EQ(count("DYLD_"), 0);
  EXPECT_EQ(count("PLVMAC_TEST_MARK=kept"), 1);
  // The listing shows the file behind each descriptor, so an inherited one would appear by name.
  EXPECT_EQ(bridge_env::slurp("spawned-fds").find("host-only-file"), std::string::npos)
      << bridge_env::slurp("spawned-fds");
  EXPECT_NE(bridge_env::slurp("helper-started.log").find("started\n"), std::string::npos);
  bridge_env::remove("start-helper");
}

}  // namespace helper_test
