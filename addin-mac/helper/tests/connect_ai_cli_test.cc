// The `connect-ai` mode as the bridge library runs it outside the sandbox:
// the real helper program as a child process, over a scratch home folder,
// with recording stand-ins for osascript and open.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "helper_run.h"
#include "plv_json/json.h"
#include "plv_pptx_ui/auth.h"

namespace {

namespace fs = std::filesystem;

using plv_helper_test::Ran;
Ran helper(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return plv_helper_test::run_helper(args, env);
}

// A file that cannot be opened reads as an empty string, so a file the helper failed to write
// shows up as a failed comparison in the test.
std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ConnectAiMode : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/plv-connect-ai-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    root = tmpl;
    home = root / "home";
    tools = root / "tools";
    // Only home and tools are made here. The state folder is left out, so a mark file read back
    // from it later was put there by the helper.
    fs::create_directories(home);
    fs::create_directories(tools);
    // osascript answers "true" for the apps listed in running.txt, records
    // every call, and "quits" an app by taking it off the list.
    std::ofstream(tools / "osascript")
        << "#!/bin/sh\necho \"$2\" >> \"" << (root / "calls.txt").string() << "\"\n"
        << "running=\"" << (root / "running.txt").string() << "\"\n"
        << "case \"$2\" in\n"
        << "  *' is running') app=${2#application \\\"}; app=${app%\\\" is running};\n"
        << "    if grep -qx \"$app\" \"$running\" 2>/dev/null; then echo true; else echo false; "
           "fi;;\n"
        << "  *' to quit') app=${2#tell application \\\"}; app=${app%\\\" to quit};\n"
        << "    grep -vx \"$app\" \"$running\" > \"$running.new\"; mv \"$running.new\" "
           "\"$running\";;\n"
        << "esac\n";
    // Logs to the same calls.txt as osascript, with the arguments joined by blanks: `open -a
    // Claude` leaves the line "open -a Claude".
    std::ofstream(tools / "open") << "#!/bin/sh\necho \"open $*\" >> \""
                                  << (root / "calls.txt").string() << "\"\n";
    // A stream creates its file without execute permission. Both temporary streams are closed by
    // now, so the scripts are complete before they become runnable.
    fs::permissions(tools / "osascript", fs::perms::owner_all);
    fs::permissions(tools / "open", fs::perms::owner_all);
  }
  void TearDown() override { fs::remove_all(root); }
  // The helper takes the recording osascript and open from the environment in
  // test builds only; a release build runs the system's own, which this
  // machine has not.
  static bool stand_ins_taken() { return plv_pptx_ui::auth::accepts_local_backend(); }

  std::vector<std::string> env() const {
    return {"HOME=" + home.string(), "PLV_STATE_DIR=" + (root / "state").string(),
            "PLV_TEST_TOOLS=" + tools.string(), "PATH=/usr/bin:/bin",
            "ASAN_OPTIONS=detect_leaks=0"};
  }
  // Runs the mode, expects success and returns the parsed answer. An empty e means the fixture's
  // environment, so a test cannot ask for a truly empty one this way. The checks are EXPECT
  // because ASSERT does not compile in a function that returns a value; parsing therefore goes on
  // after a failed check.
  plv_json::Value run_json(const std::vector<std::string>& words, std::vector<std::string> e = {}) {
    if (e.empty()) e = env();
    std::vector<std::string> args{"connect-ai"};
    args.insert(args.end(), words.begin(), words.end());
    const Ran r = helper(args, e);
    EXPECT_EQ(r.status, 0) << r.out;
    // The answer must be a single line ended by its line feed.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    return plv_json::parse_or(r.out);
  }
  // Returns a reference into done, so the caller must keep done in a variable while using the row.
  // An id that is not listed gives the static default value, which outlives the call.
  static const plv_json::Value& row(const plv_json::Value& done, const char* id) {
    for (const auto& r : done["rows"])
      if (r["id"] == id) return r;
    static const plv_json::Value none;
    return none;
  }

  fs::path root, home, tools;
};

TEST_F(ConnectAiMode, WrongWordsPrintTheGrammarAndFail) {
  // In order: a missing provider, an extra word, a verb in the wrong case, no words at all, and a
  // good verb with an unknown provider, which gets its own error instead of the grammar.
  const struct {
    std::vector<std::string> words;
    std::string out;
  } cases[] = {
      {{"connect"}, "ERR expected refresh | connect|disconnect|restart <provider>\n"},
      {{"refresh", "more"}, "ERR expected refresh | connect|disconnect|restart <provider>\n"},
      {{"Connect", "cursor"}, "ERR expected refresh | connect|disconnect|restart <provider>\n"},
      {{}, "ERR expected refresh | connect|disconnect|restart <provider>\n"},
      {{"connect", "vim"}, "ERR Unknown MCP provider: vim\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"connect-ai"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    // Calls helper directly because run_json expects exit status 0.
    const Ran r = helper(args, env());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(ConnectAiMode, RefreshListsTheSixClientsInOrder) {
  const plv_json::Value done = run_json({"refresh"});
  EXPECT_TRUE(done["changed"].is_null());
  EXPECT_TRUE(done["unavailable"].is_null());
  std::vector<std::string> ids;
  for (const auto& r : done["rows"]) ids.push_back(r["id"].get<std::string>());
  // Comparing whole vectors checks the order and the count as well as the names.
  EXPECT_EQ(ids, (std::vector<std::string>{"claude-desktop", "claude-code", "codex", "cursor",
                                           "opencode", "antigravity"}));
  EXPECT_EQ(row(done, "cursor")["status"], "not_connected");
}

TEST_F(ConnectAiMode, ConnectWritesTheFileMarksItAndTellsTheRemovalBehindItsBack) {
  if (!stand_ins_taken()) GTEST_SKIP() << "the stand-in osascript and open are for test builds only";
  fs::create_directories(home / ".cursor");
  // The user's own server entry is there first, to show that connecting adds to the file and keeps
  // what it held.
  std::ofstream(home / ".cursor/mcp.json") << R"({"mcpServers": {"mine": {"command": "/x"}}})";
  // Cursor runs: the note offers its restart.
  std::ofstream(root / "running.txt") << "Cursor\n";
  plv_json::Value done = run_json({"connect", "cursor"});
  EXPECT_EQ(done["changed"]["id"], "cursor");
  EXPECT_EQ(done["changed"]["note"], "Restart Cursor to load the change.");
  EXPECT_EQ(done["changed"]["restart"], "Cursor");
  // The build tree has no MCP server beside the helper: the entry names a
  // missing program, which a new connect would mend.
  EXPECT_EQ(row(done, "cursor")["status"], "outdated");
  const plv_json::Value file = plv_json::parse_or(slurp(home / ".cursor/mcp.json"));
  EXPECT_EQ(file["mcpServers"]["mine"]["command"], "/x");
  EXPECT_EQ(file["mcpServers"]["plotvane-powerpoint"]["type"], "stdio");
  // The raw text is compared, so even a blank or a final line feed in the mark file would fail
  // this.
  EXPECT_EQ(slurp(root / "state/connected-ai-clients.json"), R"(["cursor"])");

  // Removed by hand: the row tells it was lost.
  std::ofstream(home / ".cursor/mcp.json") << R"({"mcpServers": {"mine": {"command": "/x"}}})";
  // The config file was just overwritten without the helper's entry, while the mark file still
  // lists cursor. That mismatch is what the row has to report.
  done = run_json({"refresh"});
  EXPECT_EQ(row(done, "cursor")["lost"], true);
  EXPECT_EQ(row(done, "cursor")["note"], "Removed by Cursor.");

  // Disconnect while Cursor is closed: the client's hint, no target; the mark goes.
  std::ofstream(root / "running.txt") << "";
  done = run_json({"disconnect", "cursor"});
  EXPECT_EQ(done["changed"]["note"], "Restart Cursor (or refresh MCP).");
  EXPECT_TRUE(done["changed"]["restart"].is_null());
  // The mark file stays, holding an empty list.
  EXPECT_EQ(slurp(root / "state/connected-ai-clients.json"), "[]");
}

TEST_F(ConnectAiMode, ClaudeChangesAreMadeWithTheClaudeAppClosed) {
  if (!stand_ins_taken()) GTEST_SKIP() << "the stand-in osascript and open are for test builds only";
  std::ofstream(root / "running.txt") << "Claude\n";
  const plv_json::Value done = run_json({"connect", "claude-code"});
  EXPECT_EQ(done["changed"]["note"], "Done; Claude restarted with the change.");
  const std::string calls = slurp(root / "calls.txt");
  // These two searches show that both calls were made, not which came first.
  EXPECT_NE(calls.find("tell application \"Claude\" to quit"), std::string::npos) << calls;
  EXPECT_NE(calls.find("open -a Claude"), std::string::npos) << calls;
  EXPECT_NE(slurp(home / ".claude.json").find("plotvane-powerpoint"), std::string::npos);
}

TEST_F(ConnectAiMode, WithoutHomeOrInTheSandboxNothingIsRead) {
  // The first case leaves HOME out; the second sets it, so there the refusal comes from the
  // sandbox variable.
  const struct {
    std::vector<std::string> env;
    std::string reason;
  } cases[] = {
      {{"PATH=/usr/bin:/bin", "ASAN_OPTIONS=detect_leaks=0"}, "HOME is not set"},
      {{"HOME=" + home.string(), "APP_SANDBOX_CONTAINER_ID=", "ASAN_OPTIONS=detect_leaks=0"},
       "PowerPoint's sandbox keeps Plotvane from changing other apps' settings. Use Copy config "
       "and "
       "paste it into the app's MCP settings."},
  };
  for (const auto& c : cases) {
    // Being unavailable is an answer and not a failure: run_json still expects status 0 and one
    // line of JSON.
    const plv_json::Value done = run_json({"connect", "cursor"}, c.env);
    EXPECT_EQ(done["unavailable"], c.reason);
    EXPECT_EQ(done["changed"]["note"], c.reason);
    // Without this count an empty list would pass the loop below with nothing checked.
    ASSERT_EQ(done["rows"].size(), 6u);
    for (const auto& r : done["rows"]) {
      EXPECT_TRUE(r["status"].is_null());
      EXPECT_EQ(r["note"], "");
    }
  }
  // The second case knew this home and asked to connect cursor, so a file here would mean the
  // refusal came too late.
  EXPECT_FALSE(fs::exists(home / ".cursor/mcp.json"));
}

}  // namespace
