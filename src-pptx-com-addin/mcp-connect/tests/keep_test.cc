/*
 * Checks how connections to AI clients are remembered and survive an app restart, and how the TOML
 * entry of one client is edited. The marks tests read and write a small JSON list in the scratch
 * folder. The restart tests run against FakeApps, which answers the commands that ask whether an
 * app runs, quit it and open it, and which can overwrite a config file at the moment of quitting.
 * That moment matters: an entry written before the app closes may be lost, so the step must run
 * between quit and reopen. The TOML tests compare whole texts before and after an edit.
 */
#include "plv_mcp_connect/keep.h"

#include "plv_mcp_connect/connection.h"
#include "plv_mcp_connect/tomldoc.h"
#include "scratch.h"

namespace plv_mcp_connect {
namespace {

class Keep : public testing::Scratch {};

TEST_F(Keep, MarksAreWrittenOnlyWhenTheyChangeInClientOrder) {
  // The state folder does not exist yet, so loading must take a missing file as no marks and the
  // first set must make the folder.
  const keep::Marks marks{root / "state/connected-ai-clients.json"};
  EXPECT_TRUE(keep::Marks::load(marks).empty());
  ASSERT_TRUE(keep::Marks::set(marks, ProviderId::Cursor, true));
  ASSERT_TRUE(keep::Marks::set(marks, ProviderId::ClaudeDesktop, true));
  // Cursor was marked first yet stands second, so the order is the clients' own and not that of
  // the calls.
  EXPECT_EQ(read(marks.path), R"(["claude-desktop","cursor"])");
  // An unchanged set leaves the file alone (its time and bytes).
  write(marks.path, R"(["cursor", "claude-desktop", "zed"])");
  // Cursor is already in the list, so nothing is written, although a rewrite would have changed
  // the order, the spacing and the unknown name.
  ASSERT_TRUE(keep::Marks::set(marks, ProviderId::Cursor, true));
  EXPECT_EQ(read(marks.path), R"(["cursor", "claude-desktop", "zed"])");
  // The unknown name is dropped at the next write.
  ASSERT_TRUE(keep::Marks::set(marks, ProviderId::Cursor, false));
  EXPECT_EQ(read(marks.path), R"(["claude-desktop"])");
  ASSERT_TRUE(keep::Marks::set(marks, ProviderId::ClaudeDesktop, false));
  EXPECT_EQ(read(marks.path), "[]");
  // One element that is not a string voids the list: in [1, "cursor"] the valid name is not picked
  // out either.
  for (const char* bad : {"not json", "{\"a\":1}", "[1, \"cursor\"]", ""}) {
    write(marks.path, bad);
    EXPECT_TRUE(keep::Marks::load(marks).empty()) << bad;
  }
}

// A stand-in system: the apps in `running`, a quit that works unless
// refused, and every call recorded.
struct FakeApps {
  std::set<std::string> running;
  bool refuse_quit = false;
  // The program and its last argument for each call, oldest first, so back() tells what was done
  // last.
  std::vector<std::string> calls;
  // Runs after the app has left `running` and before the quit command returns, so what it writes
  // is in place when the caller goes on.
  std::function<void()> on_quit = [] {};  // what the app does as it closes
  // The functions hold a pointer to this object, so it must outlive them. In return, later changes
  // to `running`, `refuse_quit` and `on_quit` reach an Apps that was handed out earlier.
  restart::Apps apps() {
    return {[this](const std::string& program, const std::vector<std::string>& args)
                -> plv_base::Result<restart::Ran, std::string> {
              calls.push_back(program + " " + args.back());
              const std::string& a = args.back();
              // Opening does not put the app back into `running`, so a test that wants a second
              // restart has to set it again.
              if (program == "open") return restart::Ran{0, ""};
              if (a.size() > 11 && a.compare(a.size() - 11, 11, " is running") == 0) {
                // The name lies between 13 characters before it and 12 after it, the closing quote
                // and " is running". A query of 31 characters leaves 6, the length of Claude. New
                // wording in the script needs new numbers here.
                const std::string app = a.substr(13, a.size() - 13 - 12);
                // The status is 0 either way, since the answer is in the output.
                return restart::Ran{0, running.count(app) ? "true\n" : "false\n"};
              }
              // What is neither an open nor a query is taken as the quit command, with 18
              // characters before the name and 9 after it.
              const std::string app = a.substr(18, a.size() - 18 - 9);
              // A refused quit leaves the app in `running` and skips `on_quit`, as if it had
              // stayed open.
              if (refuse_quit) return restart::Ran{1, ""};
              running.erase(app);
              on_quit();
              return restart::Ran{0, ""};
            },
            [](std::chrono::milliseconds) {}};
  }
};

TEST_F(Keep, RestartsQuitTheRunningAppAndReopenIt) {
  FakeApps fake;
  fake.running = {"ChatGPT Classic"};
  // For this client the offer names the app that is found running.
  auto offer = restart::restart_offer(fake.apps(), ProviderId::Codex);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->app, "ChatGPT Classic");
  EXPECT_TRUE(offer->running);
  bool stepped = false;
  ASSERT_TRUE(restart::restart_client_then(fake.apps(), ProviderId::Codex, [&] {
    // Checked inside the step itself, which proves that the app is gone before the step runs.
    EXPECT_FALSE(fake.running.count("ChatGPT Classic"));
    stepped = true;
  }));
  EXPECT_TRUE(stepped);
  EXPECT_EQ(fake.calls.back(), "open ChatGPT Classic");
  // No app is in `running` now, so these restarts must fail before they quit or open anything. The
  // list spells out ProviderId so that its elements have one type.
  for (ProviderId c : {ProviderId(ProviderId::ClaudeCode), ProviderId(ProviderId::OpenCode),
                       ProviderId(ProviderId::Cursor)}) {
    auto r = restart::restart_client_then(fake.apps(), c, [] {});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), std::string(c.label()) + " is not open.");
  }
  fake.running = {"Claude"};
  fake.refuse_quit = true;
  stepped = false;
  auto refused =
      restart::restart_client_then(fake.apps(), ProviderId::ClaudeDesktop, [&] { stepped = true; });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Claude did not quit. Save any open work, then try again.");
  // The step must not run while the app is still open, as the app could undo it on closing.
  EXPECT_FALSE(stepped);
}

TEST_F(Keep, AClaudeChangeWhileTheAppRunsPutsTheOtherClaudeEntryBack) {
  FakeApps fake;
  fake.running = {"Claude"};
  ServerSpec spec;
  spec.matcher = FileName{"plv-pptx-mac-mcp"};
  spec.entry_key = spec.old_entry_key = "plotvane-powerpoint";
  spec.label = "Plotvane";
  spec.display_name = "Plotvane for PowerPoint";
  write(root / "plv-pptx-mac-mcp", "");
  // The scratch home keeps the edits away from the real config files, and the Apps still points at
  // `fake`, so the lines below can change how it behaves.
  ConnectionEnv env{spec, home, (root / "plv-pptx-mac-mcp").string(), fake.apps()};
  ASSERT_TRUE(env.connect(ProviderId::ClaudeDesktop));
  // With Claude running, a change to Claude Code asks for a restart of that app, while a change to
  // Cursor asks for none.
  EXPECT_EQ(keep::change_restarts(env.apps, ProviderId::ClaudeCode).value_or(""), "Claude");
  EXPECT_FALSE(keep::change_restarts(env.apps, ProviderId::Cursor));
  // The app drops Desktop's entry as it closes; the change puts it back.
  const auto desktop = ProviderId::config_path(ProviderId::ClaudeDesktop, home);
  fake.on_quit = [&] { write(desktop, "{}"); };
  auto r = env.change_with_restart(ProviderId::ClaudeCode, true);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value(), "Connected Claude Code to " + (home / ".claude.json").string() +
                           " Restarted Claude Desktop.");
  // The file held {} once the app had quit, so this status can come just from an entry written
  // again afterwards.
  EXPECT_EQ(env.snapshot(ProviderId::ClaudeDesktop).status, ConnectionStatus::Connected);
  EXPECT_EQ(fake.calls.back(), "open Claude");

  // A restart of Desktop that loses Claude Code's entry writes it again and says so.
  fake.running = {"Claude"};
  // This time the other file is emptied, so Claude Code is the one to be repaired.
  fake.on_quit = [&] { write(home / ".claude.json", "{}"); };
  auto kept = env.restart_keeping(ProviderId::ClaudeDesktop);
  ASSERT_TRUE(kept) << kept.error();
  // The result lists the clients whose entry had to be written again. It stays empty when the
  // files come through the quit unharmed.
  EXPECT_EQ(kept.value(), std::vector<ProviderId>{ProviderId::ClaudeCode});
  EXPECT_EQ(env.snapshot(ProviderId::ClaudeCode).status, ConnectionStatus::Connected);
  // Nothing lost: nothing written again.
  fake.running = {"Claude"};
  fake.on_quit = [] {};
  kept = env.restart_keeping(ProviderId::ClaudeDesktop);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept.value().empty());
}

// The TOML edits on the layouts a user's file may have: every byte outside
// the entry's own lines stays.
TEST(TomlEdits, KeepEverythingOutsideTheEntry) {
  // The entry keeps the form it had. Under a header, command and args go straight below it and the
  // other lines stay, while dotted keys under [mcp_servers] are written again as dotted keys after
  // the rest. A new table gets a blank line before it unless the document is empty.
  const struct {
    const char* before;
    const char* after_set;
  } cases[] = {
      {"", "[mcp_servers.plotvane-powerpoint]\ncommand = \"/p\"\nargs = []\n"},
      {"a = 1 # one\n",
       "a = 1 # one\n\n[mcp_servers.plotvane-powerpoint]\ncommand = \"/p\"\nargs = []\n"},
      {"[mcp_servers.plotvane-powerpoint]\n# why\ncommand = [\n  \"old\", # c\n]\nenv = { A = "
       "\"1\" }\n\n# next\n[b]\nx = 2\n",
       "[mcp_servers.plotvane-powerpoint]\ncommand = \"/p\"\nargs = []\n# why\nenv = { A = \"1\" "
       "}\n\n# next\n[b]\nx = 2\n"},
      {"[mcp_servers]\nplotvane-powerpoint.command = \"old\"\nplotvane-powerpoint.x = 1\n",
       "[mcp_servers]\nplotvane-powerpoint.x = 1\nplotvane-powerpoint.command = "
       "\"/p\"\nplotvane-powerpoint.args = []\n"},
      {"[mcp_servers.'plotvane-powerpoint']\nargs = ['''a''']\n",
       "[mcp_servers.'plotvane-powerpoint']\ncommand = \"/p\"\nargs = []\n"},
  };
  for (const auto& c : cases) {
    auto doc = tomldoc::Document::parse(c.before);
    ASSERT_TRUE(doc) << c.before;
    tomldoc::Document d = std::move(doc).value();
    // The empty argument list is still written, as args = [], so arguments of the old command
    // cannot remain.
    ASSERT_TRUE(d.set_command({"mcp_servers", "plotvane-powerpoint"}, "/p", {})) << c.before;
    EXPECT_EQ(d.text(), c.after_set) << c.before;
    ASSERT_TRUE(d.remove({"mcp_servers", "plotvane-powerpoint"}));
    // A quoted header and dotted keys name the same entry as the plain header, so remove must find
    // it in each of these forms.
    EXPECT_EQ(d.kind({"mcp_servers", "plotvane-powerpoint"}), tomldoc::Kind::missing) << d.text();
  }
  // Taking out the only table under mcp_servers leaves an empty one, and the
  // comment that speaks of the next table.
  auto doc = tomldoc::Document::parse(
      "[mcp_servers.plotvane-powerpoint]\ncommand = \"/p\"\n\n# about b\n[b]\n");
  ASSERT_TRUE(doc);
  ASSERT_TRUE(doc.value().remove({"mcp_servers", "plotvane-powerpoint"}));
  // The blank line and the comment stay because they stand in front of [b], outside the lines of
  // the removed entry.
  EXPECT_EQ(doc.value().text(), "[mcp_servers]\n\n# about b\n[b]\n");
}

}  // namespace
}  // namespace plv_mcp_connect
