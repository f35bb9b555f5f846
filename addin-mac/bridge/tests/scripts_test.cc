// Script handlers run by the host: found in the user's script folder, their
// argument passed as data, their result split at TAB on the main queue.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "bridge_env.h"
#include "plvmac/bridge.h"
#include "plvmac/plvmac.h"
#include "script_host.h"

// This test program is the host: its script runner records each call.
extern "C" int plvmac_host_run_script(const char* path, const char* handler, const char* argument,
                                      char* out, unsigned long cap) {
  scripts_test::host_calls().push_back({path, handler, argument});
  // The "%s" keeps a percent sign in the answer from being read as a format, and snprintf cuts an
  // answer that does not fit to cap - 1 characters plus the terminator.
  std::snprintf(out, cap, "%s", scripts_test::host_answer().c_str());
  return scripts_test::host_code();
}

namespace scripts_test {

// The code starts at 99, a value no check here expects, so a callback that did not run cannot pass
// for a result of 0 or -1. The call count tells an immediate answer from a queued one and would
// show a double one.
struct Done {
  std::vector<std::string> fields;
  int code = 99;
  int calls = 0;
};

TEST(RunScriptIn, RunsTheHandlerWithItsArgumentAndSplitsTheResult) {
  bridge_env::home();
  const std::string folder =
      plvmac::user_home() + "/Library/Application Scripts/com.microsoft.Powerpoint";
  std::filesystem::remove_all(folder);
  // The recorded calls, answer and code are static and shared by the tests of this program, so
  // each test sets its own starting point.
  host_calls().clear();
  auto run = [](const std::string& script, const std::string& arg) {
    // The callback can run after this lambda has returned, so it holds its own share of the
    // result; a reference to a local would dangle by then.
    auto done = std::make_shared<Done>();
    plvmac::run_script_in(script, "start", arg, [done](std::vector<std::string> f, int code) {
      done->fields = std::move(f);
      done->code = code;
      ++done->calls;
    });
    return done;
  };
  // No script folder: at once, "0" and -1.
  auto none = run("PlotvaneStart.scpt", "x");
  // The main queue has not been run yet, so a count of 1 shows that this failure is reported from
  // inside run_script_in.
  EXPECT_EQ(none->calls, 1);
  EXPECT_EQ(none->fields, std::vector<std::string>{"0"});
  EXPECT_EQ(none->code, -1);

  std::filesystem::create_directories(folder);
  // A script that is not there, or a name that leaves the folder.
  for (const char* name : {"PlotvaneStart.scpt", "../PlotvaneStart.scpt", ""}) {
    auto missing = run(name, "x");
    EXPECT_EQ(missing->calls, 1) << name;
    EXPECT_EQ(missing->code, -1) << name;
  }
  EXPECT_TRUE(host_calls().empty());

  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before the script is looked up.
  std::ofstream(folder + "/PlotvaneStart.scpt") << "script";
  host_answer() = "ok\tpid 12";
  host_code() = 0;
  // Holds quotes, a semicolon, a variable and a TAB: a shell on the way would change it, and
  // splitting at TAB applies to the result, not to the argument.
  const std::string arg = "a'b; rm -rf \"$HOME\"\tc";
  auto ran = run("PlotvaneStart.scpt", arg);
  EXPECT_EQ(ran->calls, 0);  // on the main queue
  plvmac_run_main_queue();
  EXPECT_EQ(ran->calls, 1);
  EXPECT_EQ(ran->fields, (std::vector<std::string>{"ok", "pid 12"}));
  EXPECT_EQ(ran->code, 0);
  // Stops the test before the indexing below. The count is exactly 1 because the earlier attempts
  // did not reach the host.
  ASSERT_EQ(host_calls().size(), 1u);
  EXPECT_EQ(host_calls()[0].path, folder + "/PlotvaneStart.scpt");
  EXPECT_EQ(host_calls()[0].handler, "start");
  EXPECT_EQ(host_calls()[0].argument, arg);  // unchanged data

  // An empty answer gives the same single field "0" as a missing script, so the code is what tells
  // them apart: 0 here, -1 there.
  host_answer() = "";
  auto empty = run("PlotvaneStart.scpt", "x");
  plvmac_run_main_queue();
  EXPECT_EQ(empty->fields, std::vector<std::string>{"0"});
  EXPECT_EQ(empty->code, 0);
  // The host's own error number comes through unchanged, not folded into -1.
  host_code() = -1708;
  auto failed = run("PlotvaneStart.scpt", "x");
  plvmac_run_main_queue();
  EXPECT_EQ(failed->fields, std::vector<std::string>{"0"});
  EXPECT_EQ(failed->code, -1708);
  std::filesystem::remove_all(plvmac::user_home() + "/Library/Application Scripts");
}

}  // namespace scripts_test

namespace scripts_test {

TEST(RunScriptIn, TheStartScriptStartsTheHelperOutsideTheSandbox) {
  bridge_env::home();
  const std::string folder =
      plvmac::user_home() + "/Library/Application Scripts/com.microsoft.Powerpoint";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/PlotvaneStart.scpt") << "script";
  bridge_env::remove("no-start");
  bridge_env::remove("start-helper");
  bridge_env::put("start-script", "");
  plvmac::state().started_pid = 0;
  // A time far in the past, so that this start does not count as following closely on another.
  plvmac::state().last_start = -1e18;
  host_calls().clear();
  host_code() = 0;
  // The answer is a process id, a TAB and the program's path. The test's own id stands in because
  // that process certainly exists.
  host_answer() = std::to_string(::getpid()) + "\t/opt/helper";
  plvmac::start_helper("no helper");
  ASSERT_EQ(host_calls().size(), 1u);
  EXPECT_EQ(host_calls()[0].handler, "start");
  // Program candidates, socket, log, our process id and the real home.
  const std::string arg = host_calls()[0].argument;
  // The line feeds on both sides make this match a whole line of the candidate list, not a piece
  // of a longer path.
  EXPECT_NE(arg.find("\n" + plvmac::user_home() +
                     "/Library/Application Support/Plotvane/plv-pptx-mac-helper\n"),
            std::string::npos)
      << arg;
  EXPECT_NE(arg.find("\t" + plvmac::socket_path() + "\t" + plvmac::path_of("helper-started.log") +
                     "\t" + std::to_string(::getpid()) + "\t" + plvmac::user_home()),
            std::string::npos)
      << arg;
  // The script has already been called, but its answer is handled on the main queue; until that
  // runs, started_pid stays 0.
  EXPECT_EQ(plvmac::state().started_pid, 0);
  plvmac_run_main_queue();
  EXPECT_EQ(plvmac::state().started_pid, ::getpid());
  EXPECT_NE(bridge_env::slurp("events.jsonl")
                .find("\"via\":\"script\",\"why\":\"no helper\",\"pid\":" +
                      std::to_string(::getpid()) + ",\"code\":0,\"helper\":\"/opt/helper\""),
            std::string::npos);
  // A start program others may change is refused without running the script.
  plvmac::state().started_pid = 0;
  // Set back once more, since the start above has just changed this state; an empty call list
  // should come from the relative path and not from a recent start.
  plvmac::state().last_start = -1e18;
  host_calls().clear();
  bridge_env::put("start-script", "relative/helper\n");
  plvmac::start_helper("no helper");
  // Needs no queue run first: in the accepted case above the call was recorded before start_helper
  // returned.
  EXPECT_TRUE(host_calls().empty());
  bridge_env::remove("start-script");
  plvmac::state().last_start = -1e18;
  std::filesystem::remove_all(plvmac::user_home() + "/Library/Application Scripts");
}

}  // namespace scripts_test
