/*
 * Drives connect, snapshot and disconnect of ConnectionEnv against real configuration files and
 * checks the resulting bytes, statuses and messages. The fixture builds one env per test over the
 * home folder and an executable of the expected name; a test then writes a client's file at
 * path(), calls env and reads the file back. Written files are judged twice in the main tests: as
 * text, and through Python parsers that share no code with the writer. Calls that might block run
 * in a forked child with a time limit.
 */
#include "plv_mcp_connect/connection.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>

#include "plv_json/json.h"
#include "plv_mcp_connect/config_file.h"
#include "plv_mcp_connect/keep.h"
#include "scratch.h"

namespace plv_mcp_connect {
namespace {

namespace fs = std::filesystem;

// The two keys are equal, so a test has a single entry name to look for. label and display_name
// show up in different messages: label in "Plotvane command is missing.", display_name in "Removed
// Plotvane for PowerPoint from ...". The env field is left alone here; SnippetForPastingByHand
// sets it to provoke a refusal.
ServerSpec helper_spec() {
  ServerSpec s;
  s.matcher = FileName{"plv-pptx-mac-mcp"};
  s.entry_key = s.old_entry_key = "plotvane-powerpoint";
  s.label = "Plotvane";
  s.display_name = "Plotvane for PowerPoint";
  return s;
}

// Apps that never run: the Claude app and the others are closed.
restart::Apps closed_apps() {
  // Each command asked for gets the answer 1 with empty output and starts no process. The second
  // function ignores the duration it is given, so code that waits between attempts loses no time
  // in a test.
  return {[](const std::string&,
             const std::vector<std::string>&) -> plv_base::Result<restart::Ran, std::string> {
            return restart::Ran{1, ""};
          },
          [](std::chrono::milliseconds) {}};
}

// Scratch::SetUp has to come first, because root and home are used right after it. All tests go
// through env, so one that needs another spec copies env.spec and changes the copy.
class Connection : public testing::Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    // The file must exist on disk and keep this name: the name is what marks a command as ours,
    // and an entry of ours whose path is gone is reported as UpdateNeeded instead of Connected.
    exe = root / "bin/plv-pptx-mac-mcp";
    write(exe, "#!/bin/sh\n");
    env = ConnectionEnv{helper_spec(), home, launch_command(exe), closed_apps()};
  }
  fs::path path(ProviderId c) { return ProviderId::config_path(c, home); }
  // A peer's reading of a written file, as JSON: python's json5 for the
  // JSON files, tomlkit for TOML, whose document must keep the comments.
  plv_json::Value peer_reads(const fs::path& file, bool toml) {
    // Both scripts print plain JSON, so one comparison serves both formats. json5 is needed
    // because OpenCode's file may hold comments, single quotes, bare keys and trailing commas,
    // which Python's json module rejects. unwrap() turns tomlkit's document into ordinary Python
    // values that json.dumps accepts.
    const char* script = toml
                             ? "import json, sys, tomlkit\n"
                               "print(json.dumps(tomlkit.parse(open(sys.argv[1]).read()).unwrap()))"
                             : "import json, json5, sys\n"
                               "print(json.dumps(json5.loads(open(sys.argv[1]).read())))";
    auto r = testing::run_peer({PLV_CONNECT_PYTHON, "-c", script, file.string()});
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one. After a failure the caller still gets a Value to compare.
    EXPECT_EQ(r.status, 0) << file;
    return plv_json::parse_or(r.out);
  }
  fs::path exe;
  ConnectionEnv env;
};

using plv_json::must_parse;

// Each client, from a file holding another server (and, for TOML, comments),
// is connected, read back, and disconnected; the other entries and the
// comments stay, and python reads the file at every step.
TEST_F(Connection, EveryClientConnectsReadsBackAndDisconnectsKeepingTheRest) {
  // Expected texts use what launch_command made of exe, not exe itself, because that is the string
  // connect is given to write.
  const std::string cmd = env.command;
  // An entry's shape depends on the client: Claude Code and Cursor get "type": "stdio", Claude
  // Desktop and Antigravity do not, and OpenCode has one command array and no args. OpenCode's
  // other server sits directly under mcp, while ours goes into mcp.servers, an object connect has
  // to create here.
  const struct {
    ProviderId client;
    const char* before;
    const char* connected;  // the peer's reading once connected ({CMD}: the command)
  } cases[] = {
      {ProviderId::ClaudeDesktop,
       R"({"zeta": 1, "mcpServers": {"other": {"command": "/x"}}, "alpha": [1]})",
       R"({"alpha":[1],"mcpServers":{"other":{"command":"/x"},"plotvane-powerpoint":{"args":[],"command":"{CMD}"}},"zeta":1})"},
      {ProviderId::ClaudeCode, R"({"mcpServers": {"other": {"command": "/x"}}})",
       R"({"mcpServers":{"other":{"command":"/x"},"plotvane-powerpoint":{"args":[],"command":"{CMD}","type":"stdio"}}})"},
      {ProviderId::Cursor, "",
       R"({"mcpServers":{"plotvane-powerpoint":{"args":[],"command":"{CMD}","type":"stdio"}}})"},
      {ProviderId::Antigravity, "{}\n",
       R"({"mcpServers":{"plotvane-powerpoint":{"args":[],"command":"{CMD}"}}})"},
      {ProviderId::OpenCode,
       "// mine\n{\"theme\": 'dark', mcp: {other: {type: 'local', command: ['/x']},},}",
       R"({"mcp":{"other":{"command":["/x"],"type":"local"},"servers":{"plotvane-powerpoint":{"command":["{CMD}"],"type":"local"}}},"theme":"dark"})"},
      {ProviderId::Codex,
       "# my settings\nmodel = \"o3\" # inline note\n\n[mcp_servers.other]\n# keep me\ncommand = "
       "\"/x\"\n",
       R"({"mcp_servers":{"other":{"command":"/x"},"plotvane-powerpoint":{"args":[],"command":"{CMD}"}},"model":"o3"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.client.id()));
    const fs::path file = path(c.client);
    // An empty text means that no file is written at all: the Cursor case checks that connect
    // creates the file, and that a missing file reads as NotConnected.
    if (*c.before) write(file, c.before);
    EXPECT_EQ(env.snapshot(c.client).status, ConnectionStatus::NotConnected);
    auto done = env.connect(c.client);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(done.value(), "Connected " + std::string(c.client.label()) + " to " + display(file));
    std::string expected = c.connected;
    // 5 is the length of "{CMD}", which occurs once in each expected text. The command goes in
    // unescaped between JSON quotes, so this relies on a path without quotes or backslashes.
    expected.replace(expected.find("{CMD}"), 5, cmd);
    const bool toml = c.client == ProviderId::Codex;
    // Values are compared, not texts, so key order and spacing play no part; the tests further
    // down check those.
    EXPECT_EQ(peer_reads(file, toml), must_parse(expected));
    const ClientSnapshot snap = env.snapshot(c.client);
    EXPECT_EQ(snap.status, ConnectionStatus::Connected) << snap.message.value_or("");
    EXPECT_TRUE(snap.detected);
    // Guards against a second copy of the entry, which the status alone would not tell.
    EXPECT_EQ(env.own_entry_count(c.client).own, 1u);
    if (toml) {
      // The peer's JSON reading cannot show comments, so they are looked for in the raw text. The
      // second string also proves that an inline comment stays on the line of its value.
      const std::string text = read(file);
      for (const char* kept : {"# my settings\n", "model = \"o3\" # inline note\n", "# keep me\n"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << " lost from\n" << text;
    }

    auto removed = env.disconnect(c.client);
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(removed.value(), "Removed Plotvane for PowerPoint from " + display(file));
    EXPECT_EQ(env.snapshot(c.client).status, ConnectionStatus::NotConnected);
    plv_json::Value after = peer_reads(file, toml);
    EXPECT_FALSE(
        plv_json::find_path(after, {toml ? "mcp_servers" : "mcpServers", "plotvane-powerpoint"}));
    // OpenCode's entry lives under mcp.servers, which the check above does not look at. For the
    // other clients this path does not exist, so the check holds trivially.
    EXPECT_FALSE(plv_json::find_path(after, {"mcp", "servers", "plotvane-powerpoint"}));
    if (toml) {
      EXPECT_NE(read(file).find("# keep me\n"), std::string::npos) << read(file);
    }
  }
}

// The user's own files, each client's in its own format with the user's
// keys, other servers, comments and layout: connect adds the entry and
// nothing else, and disconnect gives the file back byte for byte. The plain
// JSON files are rewritten whole, sorted and indented by two spaces, so
// theirs are in that form already; OpenCode's JSON-with-comments file and
// Codex's TOML file are edited in place whatever their layout.
TEST_F(Connection, ConnectThenDisconnectGivesTheUsersBytesBack) {
  // The files must already have an mcpServers object with something in it. Connect adds that
  // object when it is absent and disconnect leaves it behind empty, as
  // DisconnectOfMissingAndBareFiles shows, so a file without one would not come back byte for
  // byte.
  const std::string plain_servers =
      R"("mcpServers": {"search": {"args": ["--fast"], "command": "/usr/bin/search",
         "env": {"TOKEN": "abc"}, "startup_timeout_sec": 20}})";
  // Puts the text into the form the writer produces: parsed, dumped with sorted keys and closed
  // with a line feed. For example "theme": null is put in front of mcpServers here, yet comes
  // after it in the result.
  auto plain = [&](const std::string& others) {
    return plv_json::dump_pretty(must_parse("{" + others + ", " + plain_servers + "}")) + "\n";
  };
  // Mixes what an in-place edit could disturb: tabs, both comment styles, quoted and bare keys,
  // single quotes and trailing commas. One server is in mcp.servers and one directly in mcp, so
  // the entry has to be added to the inner object, between the two.
  const std::string opencode =
      "// OpenCode settings, kept by hand\n"
      "{\n"
      "\t\"$schema\": \"https://opencode.ai/config.json\",\n"
      "\t\"theme\": \"tokyonight\", // the dark one\n"
      "\t/* the servers */\n"
      "\t\"mcp\": {\n"
      "\t\t\"servers\": {\n"
      "\t\t\t\"search\": { \"type\": \"local\", \"command\": [\"/usr/bin/search\", \"--fast\"], },\n"
      "\t\t},\n"
      "\t\tremote: {type: 'remote', url: 'https://example.com/mcp'}\n"
      "\t},\n"
      "\tagent: {model: 'sonnet',},\n"
      "}\n";
  // The existing server has a sub-table of its own at the end of the file. A new entry must not
  // land between a table's header and its keys, or TOML would count those keys to the wrong
  // server.
  const std::string codex =
      "# Codex settings\n"
      "model = \"o3\" # inline note\n"
      "\n"
      "[mcp_servers.search]\n"
      "# the search server\n"
      "command = \"/usr/bin/search\"\n"
      "args = [\"--fast\"]\n"
      "startup_timeout_sec = 20\n"
      "\n"
      "[mcp_servers.search.env]\n"
      "TOKEN = \"abc\"\n";
  const struct {
    ProviderId client;
    std::string text;
  } cases[] = {
      {ProviderId::ClaudeDesktop, plain(R"("globalShortcut": "Ctrl+Space", "zoom": 1.5)")},
      {ProviderId::ClaudeCode, plain(R"("numStartups": 12, "projects": {"/src/a": {"allowedTools": []}})")},
      {ProviderId::Cursor, plain(R"("a-first": true)")},
      {ProviderId::Antigravity, plain(R"("theme": null)")},
      {ProviderId::OpenCode, opencode},
      {ProviderId::Codex, codex},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.client.id()));
    const fs::path file = path(c.client);
    write(file, c.text);
    auto done = env.connect(c.client);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(env.snapshot(c.client).status, ConnectionStatus::Connected);
    const std::string connected = read(file);
    // Without this check, a connect that wrote nothing would also pass the byte comparison below.
    EXPECT_NE(connected, c.text);
    auto removed = env.disconnect(c.client);
    ASSERT_TRUE(removed) << removed.error();
    EXPECT_EQ(read(file), c.text);
  }
  // Connected, OpenCode's file holds the entry on lines of its own after
  // the last server, indented as that one is; every other byte as it was.
  write(path(ProviderId::OpenCode), opencode);
  ASSERT_TRUE(env.connect(ProviderId::OpenCode));
  std::string expected = opencode;
  const std::string after = "\"--fast\"], },";
  // The insertion point is right behind the comma that closes the search entry, before its line
  // feed. The new text therefore starts with a line feed and three tabs, goes one tab deeper per
  // level, and ends in "}," without a line feed, since the old one follows it. dump adds the
  // quotes and any escapes the command needs.
  expected.insert(expected.find(after) + after.size(),
                  "\n\t\t\t\"plotvane-powerpoint\": {\n\t\t\t\t\"command\": [\n\t\t\t\t\t" +
                      plv_json::dump(plv_json::Value(env.command)) +
                      "\n\t\t\t\t],\n\t\t\t\t\"type\": \"local\"\n\t\t\t},");
  EXPECT_EQ(read(path(ProviderId::OpenCode)), expected);
  // The expected text names type before command, the reverse of the file, which is fine as only
  // values are compared.
  EXPECT_EQ(peer_reads(path(ProviderId::OpenCode), false),
            must_parse(R"({"$schema": "https://opencode.ai/config.json", "theme": "tokyonight",
              "mcp": {"servers": {"search": {"type": "local", "command": ["/usr/bin/search", "--fast"]},
                                  "plotvane-powerpoint": {"type": "local", "command": [)" +
                       plv_json::dump(plv_json::Value(env.command)) + R"(]}},
                      "remote": {"type": "remote", "url": "https://example.com/mcp"}},
              "agent": {"model": "sonnet"}})"));
}

// Reconnecting Codex rewrites the entry's command and arguments and keeps
// what the user added to its table (a time-out, environment variables).
TEST_F(Connection, CodexReconnectKeepsTheUsersKeysOfTheEntry) {
  // Same file name in another folder: the entry is recognised as ours, but its path is not
  // env.command, hence UpdateNeeded. The file is created so that the path is outdated and not
  // missing.
  const fs::path moved = root / "old/plv-pptx-mac-mcp";
  write(moved, "");
  const std::string before = "[mcp_servers.plotvane-powerpoint]\ncommand = \"" + moved.string() +
                             "\"\nargs = []\nstartup_timeout_sec = 45 # slow disks\n"
                             "\n[mcp_servers.plotvane-powerpoint.env]\nPLV_LOG = \"1\"\n";
  write(path(ProviderId::Codex), before);
  EXPECT_EQ(env.snapshot(ProviderId::Codex).status, ConnectionStatus::UpdateNeeded);
  auto done = env.connect(ProviderId::Codex);
  ASSERT_TRUE(done) << done.error();
  // The old path is the one thing that may change. Both the comment behind the time-out and the
  // env sub-table have to survive byte for byte, so the expectation is built from the original
  // text.
  std::string expected = before;
  expected.replace(expected.find(moved.string()), moved.string().size(), env.command);
  EXPECT_EQ(read(path(ProviderId::Codex)), expected);
  EXPECT_EQ(peer_reads(path(ProviderId::Codex), true),
            must_parse(R"({"mcp_servers": {"plotvane-powerpoint": {"command": )" +
                       plv_json::dump(plv_json::Value(env.command)) +
                       R"(, "args": [], "startup_timeout_sec": 45, "env": {"PLV_LOG": "1"}}}})"));
  EXPECT_EQ(env.snapshot(ProviderId::Codex).status, ConnectionStatus::Connected);
}

// What `run` answers, from a child process, or nothing when it has not
// answered within `seconds` (the child is then killed).
std::optional<std::string> answered_within(int seconds, const std::function<std::string()>& run) {
  // A child process is used because a call stuck in opening a FIFO can be ended from outside only
  // by killing its process. The child has a copy of the memory but the same file system: what run
  // does to files is visible to the parent, while changes to variables, and test failures recorded
  // in the child, are not. The answer therefore travels back through the pipe as text.
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // After writing its answer the child leaves through _exit. Returning would carry on the test
    // in a second process, and a normal exit would run the exit handlers inherited from the
    // parent.
    const std::string out = run();
    (void)!::write(fds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent had to close its own writing end first: read reports the end of the data only once
  // no process holds that end open, so the loop below would otherwise run into its time limit.
  std::string out;
  pollfd p{fds[0], POLLIN, 0};
  bool done = false;
  // poll takes milliseconds, so a limit of 10 gives 10000. It returns 0 when the time is up and a
  // negative number on error; both end the loop with done still false, which means no answer.
  while (!done && ::poll(&p, 1, seconds * 1000) > 0) {
    char buf[4096];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    // 0 is the end of the data, reached when the child exits. A read error ends the loop the same
    // way, with whatever has arrived so far.
    if (n <= 0) {
      done = true;
    } else {
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fds[0]);
  // The kill must precede waitpid, which would otherwise wait for a stuck child without end.
  // waitpid runs in both cases, so no finished child is left as a zombie.
  if (!done) ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  if (!done) return std::nullopt;
  return out;
}

// A configuration path that is no regular file (a FIFO no client writes
// to, a folder, a link to nothing) is answered "Could not read" at once by
// connect, by the refresh the window runs when it opens, and by disconnect;
// nothing is written over it. The bound, ten times the second the window
// may take, only stands for "at once" against a wait without end.
TEST_F(Connection, WhatIsNoRegularFileIsCouldNotReadAtOnce) {
  // type is what the path itself must still be afterwards, proving that nothing replaced it. The
  // dangling link has a reason of its own because opening it follows the link to a name that does
  // not exist.
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    fs::file_type type;
    const char* reason;
  } kinds[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       fs::file_type::fifo, "not a regular file"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory,
       "not a regular file"},
      {"a dangling link", [](const fs::path& p) { fs::create_symlink("gone.json", p); },
       fs::file_type::symlink, "No such file or directory"},
  };
  for (const auto& kind : kinds) {
    for (ProviderId c : kAllProviders) {
      SCOPED_TRACE(std::string(kind.what) + " for " + std::string(c.id()));
      const fs::path file = path(c);
      // A client's folder may not exist yet, and none of the three make functions creates parents.
      fs::create_directories(file.parent_path());
      kind.make(file);
      const std::string reading = "Could not read " + display(file) + ": ";
      // All three calls run in one child and share the limit. A call that wrongly succeeds puts
      // "connected", "no message" or "removed" in its line, so the comparison below shows which of
      // them it was.
      auto answer = answered_within(10, [&] {
        auto connected = env.connect(c);
        const ClientSnapshot snap = env.snapshot(c);
        auto removed = env.disconnect(c);
        return (connected ? "connected" : connected.error()) + "\n" +
               snap.message.value_or("no message") + "\n" +
               (removed ? "removed" : removed.error());
      });
      ASSERT_TRUE(answer) << "no answer";
      const std::string line = reading + kind.reason;
      EXPECT_EQ(*answer, line + "\n" + line + "\n" + line);
      // Runs in the test process, without a limit, and is therefore placed after the child has
      // shown that a snapshot answers.
      EXPECT_EQ(env.snapshot(c).status, ConnectionStatus::BrokenEntry);
      // symlink_status looks at the link itself; status would follow it and report the missing
      // target.
      EXPECT_EQ(fs::symlink_status(file).type(), kind.type);
      // Clears the path for the next kind, whose mkfifo, create_directory or create_symlink needs
      // it free. A link is removed as a link, its target untouched.
      fs::remove_all(file);
    }
  }
}

// This client's file is parsed and dumped anew, so the input's comments, trailing comma and key
// order are gone from the output, while its values, null included, stay.
TEST_F(Connection, RewrittenJsonIsSortedIndentedAndEndsInALineFeed) {
  write(path(ProviderId::ClaudeDesktop), "// c\n{\"z\": true, /* d */ \"a\": null,}");
  ASSERT_TRUE(env.connect(ProviderId::ClaudeDesktop));
  EXPECT_EQ(read(path(ProviderId::ClaudeDesktop)),
            "{\n  \"a\": null,\n  \"mcpServers\": {\n    \"plotvane-powerpoint\": {\n      "
            "\"args\": [],\n"
            "      \"command\": \"" +
                env.command + "\"\n    }\n  },\n  \"z\": true\n}\n");
}

// A writer that renames a new file over the given path would turn the link into a regular file and
// leave the linked file as it was. The checks cover both ends: the path is still a link, and the
// entry is found in the file it points to.
TEST_F(Connection, AWriteKeepsTheFilesModeAndLink) {
  const fs::path real = root / "dotfiles/mcp.json";
  write(real, "{}");
  ::chmod(real.c_str(), 0600);
  fs::create_directories(home / ".cursor");
  fs::create_symlink(real, path(ProviderId::Cursor));
  ASSERT_TRUE(env.connect(ProviderId::Cursor));
  EXPECT_TRUE(fs::is_symlink(path(ProviderId::Cursor)));
  struct stat st;
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(read(real).find("plotvane-powerpoint"), std::string::npos);
}

// A file whose checks fail is left byte for byte as it was.
TEST_F(Connection, RefusalsLeaveTheFileUntouched) {
  // The message is searched for inside the error, so a case can leave out the path in front and
  // the parser's details behind. The first two Codex cases are valid TOML: an inline table and an
  // array of tables are both refused, as only an ordinary mcp_servers table is accepted.
  const struct {
    ProviderId client;
    const char* text;
    const char* message;  // after the path, or whole when it starts with no "/"
  } cases[] = {
      {ProviderId::Codex, "mcp_servers = { other = { command = \"/x\" } }\n",
       "mcp_servers must be a table."},
      {ProviderId::Codex, "[[mcp_servers]]\ncommand = \"/x\"\n", "mcp_servers must be a table."},
      {ProviderId::Codex, "[mcp_servers]\nplotvane-powerpoint = \"x\"\n",
       "plotvane-powerpoint must be a table."},
      {ProviderId::Codex, "[a\n", "is not valid TOML: "},
      {ProviderId::Cursor, "{\"mcpServers\": []}", "mcpServers must be an object."},
      {ProviderId::Cursor, "[1]", " root must be an object."},
      {ProviderId::Cursor, "{\"a\": }", " is not valid JSON/JSONC: "},
      {ProviderId::OpenCode, "{\"mcp\": 3}", "OpenCode mcp must be an object."},
      {ProviderId::OpenCode, "{\"mcp\": {\"servers\": \"x\"}}",
       "OpenCode mcp.servers must be an object."},
  };
  for (const auto& c : cases) {
    const fs::path file = path(c.client);
    write(file, c.text);
    auto r = env.connect(c.client);
    ASSERT_FALSE(r) << c.text;
    EXPECT_NE(r.error().find(c.message), std::string::npos) << r.error();
    EXPECT_EQ(read(file), c.text);
    fs::remove(file);
  }
}

// The key alone does not make an entry ours; its command decides, and /bin/true has another file
// name.
TEST_F(Connection, EntriesOfOtherProgramsUnderOurKey) {
  // Connect replaces them (keeping a Codex table's other keys); disconnect
  // leaves them, and they do not count as connected.
  write(path(ProviderId::Cursor),
        R"({"mcpServers": {"plotvane-powerpoint": {"command": "/bin/true", "type": "stdio"}}})");
  write(path(ProviderId::Codex),
        "[mcp_servers.plotvane-powerpoint]\ncommand = \"/bin/true\"\nstartup_timeout_ms = 5 # "
        "mine\n");
  for (ProviderId c : {ProviderId(ProviderId::Cursor), ProviderId(ProviderId::Codex)}) {
    EXPECT_EQ(env.snapshot(c).status, ConnectionStatus::NotConnected);
    // Disconnect comes before connect on purpose: it must succeed while the foreign entry is there
    // and leave it in place. Once connect has replaced the command, the entry would be ours and
    // would be removed.
    ASSERT_TRUE(env.disconnect(c));
    EXPECT_NE(read(path(c)).find("/bin/true"), std::string::npos);
    ASSERT_TRUE(env.connect(c));
    EXPECT_EQ(read(path(c)).find("/bin/true"), std::string::npos);
    EXPECT_EQ(env.snapshot(c).status, ConnectionStatus::Connected);
  }
  EXPECT_NE(read(path(ProviderId::Codex)).find("startup_timeout_ms = 5 # mine"), std::string::npos)
      << read(path(ProviderId::Codex));
}

// FileName compares the whole last part of the path, ignoring case and taking both slash and
// backslash as separators. So "-old" behind the name or "not" in front of it rules a command out.
// A link with another name counts when it leads to the executable, and an empty command is never
// ours.
TEST_F(Connection, CommandsRecognisedAsOurs) {
  fs::create_symlink(exe, root / "short-name");
  const struct {
    std::string command;
    bool ours;
  } cases[] = {{exe.string(), true},
               {"plv-pptx-mac-mcp", true},
               {"C:\\Tools\\PLV-PPTX-MAC-MCP", true},
               {"/opt/x/Plv-Pptx-Mac-Mcp", true},
               {(root / "short-name").string(), true},
               {"/opt/x/plv-pptx-mac-mcp-old", false},
               {"/opt/x/notplv-pptx-mac-mcp", false},
               {"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(ServerSpec::command_is_ours(env.spec, c.command), c.ours) << c.command;
  // Contains accepts the text anywhere, again ignoring case: "PPTX-MAC" is found in
  // plv-pptx-mac-mcp-old, a name that FileName refused above.
  ServerSpec contains = env.spec;
  contains.matcher = Contains{"PPTX-MAC"};
  EXPECT_TRUE(ServerSpec::command_is_ours(contains, "/a/plv-pptx-mac-mcp-old"));
}

// An entry of ours at another path is UpdateNeeded, without a message if that file exists and with
// one if it does not. An entry with the wrong shape is BrokenEntry with the reason. Absent args
// count as no arguments, so the bare Claude Desktop entry is Connected. The OpenCode cases put the
// entry directly under mcp, which is read as well as mcp.servers.
TEST_F(Connection, SnapshotsTellEveryKindOfEntry) {
  const fs::path old_copy = root / "old/plv-pptx-mac-mcp";
  write(old_copy, "");
  const struct {
    ProviderId client;
    std::string text;
    ConnectionStatus status;
    std::string message;
  } cases[] = {
      {ProviderId::Cursor,
       R"({"mcpServers":{"plotvane-powerpoint":{"command":")" + old_copy.string() +
           R"(","type":"stdio"}}})",
       ConnectionStatus::UpdateNeeded, ""},
      {ProviderId::Cursor,
       R"({"mcpServers":{"plotvane-powerpoint":{"command":"/gone/plv-pptx-mac-mcp","type":"stdio"}}})",
       ConnectionStatus::UpdateNeeded, "Plotvane binary was not found at /gone/plv-pptx-mac-mcp."},
      {ProviderId::Cursor,
       R"({"mcpServers":{"plotvane-powerpoint":{"command":")" + exe.string() +
           R"(","type":"sse"}}})",
       ConnectionStatus::BrokenEntry, "Plotvane server type must be stdio."},
      {ProviderId::ClaudeDesktop,
       R"({"mcpServers":{"plotvane-powerpoint":{"command":")" + exe.string() + R"("}}})",
       ConnectionStatus::Connected, ""},
      {ProviderId::ClaudeDesktop,
       R"({"mcpServers":{"plotvane-powerpoint":{"args":["x"],"command":")" + exe.string() +
           R"("}}})",
       ConnectionStatus::BrokenEntry, "Plotvane entry must have no arguments."},
      {ProviderId::ClaudeDesktop, R"({"mcpServers":{"plotvane-powerpoint":{}}})",
       ConnectionStatus::BrokenEntry, "Plotvane command is missing."},
      {ProviderId::OpenCode,
       R"({"mcp":{"plotvane-powerpoint":{"type":"local","command":")" + exe.string() + R"("}}})",
       ConnectionStatus::BrokenEntry, "OpenCode command must contain the Plotvane binary."},
      {ProviderId::OpenCode,
       R"({"mcp":{"plotvane-powerpoint":{"type":"local","command":[")" + exe.string() +
           R"(","x"]}}})",
       ConnectionStatus::BrokenEntry, "OpenCode command must be only the Plotvane binary."},
      {ProviderId::OpenCode,
       R"({"mcp":{"plotvane-powerpoint":{"type":"remote","command":[")" + exe.string() + R"("]}}})",
       ConnectionStatus::BrokenEntry, "OpenCode server type must be local."},
      {ProviderId::Codex,
       "[mcp_servers.plotvane-powerpoint]\ncommand = \"" + exe.string() + "\"\nargs = [\"x\"]\n",
       ConnectionStatus::BrokenEntry, "Plotvane entry must have no arguments."},
      {ProviderId::Antigravity, "{not json", ConnectionStatus::BrokenEntry,
       "is not valid JSON/JSONC"},
  };
  for (const auto& c : cases) {
    write(path(c.client), c.text);
    const ClientSnapshot s = env.snapshot(c.client);
    EXPECT_EQ(s.status, c.status) << c.text << " " << s.message.value_or("");
    // An empty expected message demands that there is none at all. Reading *s.message is fine
    // there, because the streamed part is evaluated only when the check has failed, and then a
    // message exists.
    if (c.message.empty()) {
      EXPECT_FALSE(s.message) << c.text << " " << *s.message;
    } else {
      EXPECT_NE(s.message.value_or("").find(c.message), std::string::npos)
          << s.message.value_or("-");
    }
    fs::remove(path(c.client));
  }
  // A broken file of one client leaves the others' snapshots alone.
  write(path(ProviderId::Antigravity), "{not json");
  // Cursor's file was removed by the loop, so this also covers a client without a file.
  EXPECT_EQ(env.snapshot(ProviderId::Cursor).status, ConnectionStatus::NotConnected);
}

// Only folders are created, no configuration file, so detected depends on the client's folder and
// not on an entry or a file.
TEST_F(Connection, DetectionFollowsTheClientsFolders) {
  for (ProviderId c : kAllProviders) EXPECT_FALSE(env.snapshot(c).detected) << c.id();
  for (const char* d : {".claude", ".codex", ".cursor", ".opencode", ".gemini",
                        "Library/Application Support/Claude"})
    fs::create_directories(home / d);
  for (ProviderId c : kAllProviders) EXPECT_TRUE(env.snapshot(c).detected) << c.id();
}

TEST_F(Connection, ClaudeCodeWithASecondFileNeedsBoth) {
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("CLAUDE_CONFIG_DIR", (root / "cc").c_str(), 1);
  // CLAUDE_CONFIG_DIR has to be set before this call, as it is what yields the second path. The
  // order matters below: paths[0] is written before paths[1] is tried.
  const auto paths = ProviderId::config_paths(ProviderId::ClaudeCode, home);
  ASSERT_EQ(paths.size(), 2u);
  write(paths[1], "{oops");
  auto r = env.connect(ProviderId::ClaudeCode);
  ASSERT_FALSE(r);
  // rfind with position 0 can match only at the start, so this tests that the error begins with
  // the text; the parser's details may follow.
  EXPECT_EQ(r.error().rfind("Existing " + paths[1].string() + " is not valid JSON/JSONC: ", 0), 0u)
      << r.error();
  // A failure at the second file does not undo the first, so a failed connect can leave the client
  // half connected.
  EXPECT_NE(read(paths[0]).find("plotvane-powerpoint"), std::string::npos);
  // With the broken file gone, the second path is merely missing. The snapshot then gives
  // UpdateNeeded and names the file that lacks the entry, and connecting again completes it.
  fs::remove(paths[1]);
  const ClientSnapshot s = env.snapshot(ProviderId::ClaudeCode);
  EXPECT_EQ(s.status, ConnectionStatus::UpdateNeeded);
  EXPECT_EQ(s.message.value_or(""), "Not yet in " + paths[1].string() + ".");
  ASSERT_TRUE(env.connect(ProviderId::ClaudeCode));
  EXPECT_EQ(env.snapshot(ProviderId::ClaudeCode).status, ConnectionStatus::Connected);
  EXPECT_EQ(
      env.disconnect(ProviderId::ClaudeCode).value(),
      "Removed Plotvane for PowerPoint from " + paths[0].string() + " and " + paths[1].string());
}

// Disconnecting where there is nothing to remove is a success, not an error. A missing file stays
// missing, but an existing one is still rewritten: {"x": 1} comes back sorted and indented, with
// an empty mcpServers added.
TEST_F(Connection, DisconnectOfMissingAndBareFiles) {
  auto r = env.disconnect(ProviderId::ClaudeDesktop);
  ASSERT_TRUE(r);
  EXPECT_EQ(r.value(), "Claude Desktop was not connected (" +
                           path(ProviderId::ClaudeDesktop).string() + " missing).");
  EXPECT_FALSE(fs::exists(path(ProviderId::ClaudeDesktop)));
  write(path(ProviderId::Cursor), R"({"x": 1})");
  ASSERT_TRUE(env.disconnect(ProviderId::Cursor));
  EXPECT_EQ(read(path(ProviderId::Cursor)), "{\n  \"mcpServers\": {},\n  \"x\": 1\n}\n");
  // OpenCode: own entries under "mcp" and "mcp"."servers" go, another
  // program's under the same key stays.
  write(path(ProviderId::OpenCode),
        R"({"mcp":{"plotvane-powerpoint":{"command":[")" + exe.string() +
            R"("]},"servers":{"plotvane-powerpoint":{"command":["/bin/other"]}}}})");
  // Each place is judged by its own command, so one entry goes and the other stays although both
  // have the same key. The then empty rest of mcp is kept.
  ASSERT_TRUE(env.disconnect(ProviderId::OpenCode));
  EXPECT_EQ(
      must_parse(read(path(ProviderId::OpenCode))),
      must_parse(R"({"mcp":{"servers":{"plotvane-powerpoint":{"command":["/bin/other"]}}}})"));
}

TEST_F(Connection, SnippetForPastingByHand) {
  // The snippet has the same layout as a rewritten file: sorted keys, two spaces per level and a
  // final line feed.
  EXPECT_EQ(ServerSpec::json_snippet(env.spec, "/p/plv-pptx-mac-mcp", false),
            "{\n  \"mcpServers\": {\n    \"plotvane-powerpoint\": {\n      \"args\": [],\n"
            "      \"command\": \"/p/plv-pptx-mac-mcp\"\n    }\n  }\n}\n");
  // A spec that carries environment variables is refused for Codex by an error, even though there
  // is no Codex file yet that could be at fault.
  ServerSpec with_env = env.spec;
  with_env.env = must_parse(R"({"A":"1"})");
  auto refused =
      ConnectionEnv{with_env, home, env.command, closed_apps()}.connect(ProviderId::Codex);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            "A test Plotvane for PowerPoint can connect Claude, Cursor and the other JSON configs, "
            "not ChatGPT/Codex.");
}

}  // namespace
}  // namespace plv_mcp_connect
