// The Connect AI agents window worked through its "ca" requests: errors that
// change nothing, the first frame after "open", the row buttons and their
// places, focus, a command handed to the bridge inside the sandbox, and the
// merge of a command-line result or failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "plv_pptx_mac_helper/connect_ai.h"
#include "scoped_env.h"

namespace connect_ai_window_test {

namespace ca = plv_pptx_mac_helper::connect_ai;
namespace mc = plv_mcp_connect;

using scoped_env::Env;

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string one;
  std::istringstream in(s);
  while (std::getline(in, one, sep)) out.push_back(one);
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

struct Frame {
  std::vector<std::string> head;
  std::vector<std::vector<std::string>> nodes;
  std::vector<std::string> runs;
  std::string text;
};

Frame frame_of(const std::string& text) {
  Frame f;
  f.text = text;
  for (const auto& line : split(text, '\n')) {
    if (line.rfind("A\t", 0) == 0) f.head = split(line, '\t');
    if (line.rfind("a\t", 0) == 0) f.nodes.push_back(split(line, '\t'));
    if (line.rfind("X\tca-run\t", 0) == 0) f.runs.push_back(line.substr(9));
  }
  return f;
}

Frame ask(const std::vector<std::string>& fields) {
  auto a = ca::request(fields);
  EXPECT_TRUE(a.ok()) << (a.ok() ? "" : a.error());
  return frame_of(a.ok() ? a.value() : "");
}

const std::vector<std::string>* node(const Frame& f, const std::string& label) {
  for (const auto& n : f.nodes)
    if (n.size() >= 7 && n[6] == label) return &n;
  return nullptr;
}

ca::Row row(mc::ProviderId id, std::uint8_t status, bool detected = true) {
  ca::Row r;
  r.provider = id;
  r.status = status;
  r.detected = detected;
  return r;
}

// Inside the sandbox every job is a command for the bridge: no worker
// thread touches the state behind the test's back.
class CaWindow : public ::testing::Test {
 protected:
  Env sandbox{"APP_SANDBOX_CONTAINER_ID", "com.microsoft.Powerpoint"};
  void SetUp() override { ca::replace_state(ca::State{}); }
};

TEST_F(CaWindow, BadRequestsAreRefusedAndChangeNothing) {
  (void)ask({"open", "2", "1"});
  const ca::State before = ca::snapshot_state();
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "ca ?"},
      {{"zoom"}, "ca zoom?"},
      {{"key", "up", "0"}, "ca key up?"},
      {{"key"}, "ca key ?"},
      {{"move", "12"}, "ca move needs a number at 2"},
      {{"click", "x", "1"}, "ca click needs a number at 1"},
      {{"open"}, "ca open needs a number at 1"},
      {{"press", " "}, "ca press needs a number at 1"},
  };
  for (const auto& [fields, error] : cases) {
    auto a = ca::request(fields);
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error(), error);
  }
  auto bad = ca::request({"result", "{\"rows\":"});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().rfind("bad connect-ai json: ", 0), 0u) << bad.error();
  const ca::State after = ca::snapshot_state();
  EXPECT_EQ(after.rows.size(), before.rows.size());
  EXPECT_EQ(after.scale, before.scale);
  EXPECT_FALSE(after.banner);
}

TEST_F(CaWindow, PaintBeforeOpenHasOnlyTheFooterButtonsAndNoPixels) {
  const Frame f = ask({"paint"});
  EXPECT_EQ(f.head, (std::vector<std::string>{"A", "0", "0", "0", "0", "-1", "0"}));
  ASSERT_EQ(f.nodes.size(), 2u);
  EXPECT_EQ(f.nodes[0][6], "Copy config");
  EXPECT_EQ(f.nodes[1][6], "Close");
  EXPECT_EQ(ca::height_for(ca::snapshot_state()), 126);
}

TEST_F(CaWindow, OpenClampsTheScaleAndChecksSixClients) {
  Frame f = ask({"open", "0.5", "1"});
  EXPECT_EQ(ca::snapshot_state().scale, 1);
  EXPECT_TRUE(ca::snapshot_state().animate);
  ASSERT_GE(f.head.size(), 7u);
  EXPECT_EQ(f.head[1], "680");
  EXPECT_EQ(f.head[3], "1");  // rows work, so the bridge keeps painting
  EXPECT_EQ(f.runs, (std::vector<std::string>{"refresh"}));
  // Six rows, no row buttons: the nodes are Copy, Close and the rows.
  ASSERT_EQ(f.nodes.size(), 8u);
  EXPECT_EQ(f.nodes[2][6], "Claude Desktop, not found: Checking.");
  EXPECT_EQ(f.nodes[7][6], "Antigravity, not found: Checking.");
  EXPECT_EQ(std::count(f.text.begin(), f.text.end(), '\n') > 10, true);
  EXPECT_NE(f.text.find("Checking\u2026"), std::string::npos);
  // The command went once: the next answer hands nothing again.
  EXPECT_TRUE(ask({"paint"}).runs.empty());

  f = ask({"open", "9", "0"});
  EXPECT_EQ(ca::snapshot_state().scale, 4);
  EXPECT_FALSE(ca::snapshot_state().animate);
  EXPECT_EQ(f.head[1], "2720");
  EXPECT_EQ(f.head[6], "208");
}

TEST_F(CaWindow, RowButtonsSitWhereTheirRowsSay) {
  ca::State s;
  s.scale = 1;
  s.rows = {row(mc::ProviderId::ClaudeDesktop, 0)};
  auto cs = ca::controls(s);
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(cs[0].label, "Disconnect Claude Desktop");
  EXPECT_EQ(cs[0].left, 558);
  EXPECT_EQ(cs[0].right, 656);

  s.rows[0].restart_target = "Claude";
  cs = ca::controls(s);
  ASSERT_EQ(cs.size(), 4u);
  EXPECT_EQ(cs[0].left, 448);
  EXPECT_EQ(cs[0].right, 542);
  EXPECT_EQ(cs[1].label, "Restart Claude");
  EXPECT_EQ(cs[1].left, 550);
  EXPECT_EQ(cs[1].right, 656);

  ca::Row r = row(mc::ProviderId::ClaudeDesktop, 1);
  r.restarts = "Claude";
  s.rows = {r};
  cs = ca::controls(s);
  ASSERT_EQ(cs.size(), 3u);
  EXPECT_EQ(ca::action_label(r), "Connect & restart Claude");
  EXPECT_EQ(cs[0].label, "Connect & restart Claude for Claude Desktop");
  EXPECT_EQ(cs[0].left, 452);
  EXPECT_EQ(cs[0].right, 656);

  // Labels by status; a lost client is reconnected.
  r.restarts.reset();
  r.lost = true;
  EXPECT_EQ(ca::action_label(r), "Reconnect");
  r.status = 2;
  EXPECT_EQ(ca::action_label(r), "Update");
  r.status = 3;
  EXPECT_EQ(ca::action_label(r), "Update");
}

TEST_F(CaWindow, RowsGrowWithTheirTextAndABannerPushesThemDown) {
  std::vector<ca::Row> rows = {row(mc::ProviderId::Cursor, 1), row(mc::ProviderId::Codex, 0)};
  rows[1].note = std::string(100, 'x');  // 42 + 42 + 16: three lines
  auto lay = ca::rows_layout_with_banner(rows, std::nullopt);
  EXPECT_EQ(lay.top, 68);
  EXPECT_EQ(lay.rows[0], (std::pair<double, double>{68, 56}));
  EXPECT_EQ(lay.rows[1], (std::pair<double, double>{124, 91}));
  EXPECT_EQ(lay.height, 68 + 56 + 91 + 58);
  lay = ca::rows_layout_with_banner(rows, std::string(100, 'b'));  // two banner lines
  EXPECT_EQ(lay.top, 126);
  // The hub's sentence joins the note.
  ca::Row hub = row(mc::ProviderId::Cursor, 0);
  hub.hub_too = true;
  EXPECT_EQ(ca::row_text(hub), "Plotvane Hub is connected too (both servers active).");
  hub.note = "Done.";
  EXPECT_EQ(ca::row_text(hub), "Done. Plotvane Hub is connected too (both servers active).");
}

TEST_F(CaWindow, TabCyclesAndAPressMovesFocusToCopyAndQueuesItsCommand) {
  (void)ask({"open", "1", "0"});
  Frame f = ask({"key", "tab", "0"});
  EXPECT_EQ(f.head[5], "0");  // "Copy config" is the only control before "Close"
  (void)ca::request({"key", "escape", "0"});
  ca::State s = ca::snapshot_state();
  s.focus.reset();
  s.rows = {row(mc::ProviderId::ClaudeDesktop, 1), row(mc::ProviderId::Cursor, 0)};
  for (auto& r : s.rows) r.working = false;
  ca::replace_state(s);
  f = ask({"key", "tab", "1"});
  ASSERT_TRUE(ca::snapshot_state().focus);
  EXPECT_EQ(ca::snapshot_state().focus->kind, ca::Hit::Kind::Close);
  s.focus.reset();
  ca::replace_state(s);
  // A click on Cursor's Disconnect (at 1x: pixels are points).
  const auto cs = ca::controls(s);
  ASSERT_EQ(cs[1].label, "Disconnect Cursor");
  f = ask({"click", std::to_string((cs[1].left + cs[1].right) / 2),
           std::to_string((cs[1].top + cs[1].bottom) / 2)});
  EXPECT_EQ(f.runs, (std::vector<std::string>{"disconnect cursor"}));
  const ca::State now = ca::snapshot_state();
  ASSERT_TRUE(now.focus);
  EXPECT_EQ(now.focus->kind, ca::Hit::Kind::Copy);
  EXPECT_TRUE(now.rows[1].working);
  EXPECT_EQ(now.rows[1].busy_text, "Disconnecting\u2026");
  EXPECT_EQ(f.head[3], "1");
  // Cursor's row has no button while it works.
  EXPECT_EQ(node(f, "Disconnect Cursor"), nullptr);
  EXPECT_NE(node(f, "Connect Claude Desktop"), nullptr);
  // Escape closes.
  EXPECT_EQ(ask({"key", "escape", "0"}).head[4], "1");
}

TEST_F(CaWindow, AResultMergesAndABadOnePutsTheSandboxTextInTheBanner) {
  (void)ask({"open", "1", "0"});
  const std::string refreshed =
      "{\"changed\":null,\"rows\":[{\"detected\":true,\"hub_too\":false,\"id\":"
      "\"claude-desktop\",\"lost\":true,\"note\":\"Removed by Claude.\",\"restarts\":null,"
      "\"status\":\"not_connected\"},{\"id\":\"cursor\",\"status\":\"connected\",\"detected\":"
      "true},{\"id\":5}],\"unavailable\":null}";
  // A result's JSON may hold a tab: the fields after "result" are joined back.
  const auto at = refreshed.find(",\"rows\"");
  Frame f = ask({"result", refreshed.substr(0, at), refreshed.substr(at)});
  ca::State s = ca::snapshot_state();
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_TRUE(s.rows[0].lost);
  EXPECT_EQ(s.rows[0].note, "Removed by Claude.");
  EXPECT_FALSE(s.rows[0].working);
  EXPECT_EQ(f.head[3], "0");
  EXPECT_NE(node(f, "Reconnect Claude Desktop"), nullptr);

  // A change: its row takes the note and the restart target; the other
  // row's job (here the one just started) keeps spinning.
  (void)ask({"press", "0"});
  ASSERT_TRUE(ca::snapshot_state().rows[0].working);
  f = ask({"result",
           "{\"changed\":{\"id\":\"cursor\",\"note\":\"Restart Cursor to load the change.\","
           "\"restart\":\"Cursor\"},\"rows\":[{\"id\":\"claude-desktop\",\"status\":"
           "\"not_connected\"},{\"id\":\"cursor\",\"status\":\"connected\",\"detected\":"
           "true}]}"});
  s = ca::snapshot_state();
  EXPECT_TRUE(s.rows[0].working);
  EXPECT_EQ(s.rows[0].note, "Removed by Claude.");
  EXPECT_EQ(s.rows[1].note, "Restart Cursor to load the change.");
  EXPECT_EQ(s.rows[1].restart_target, std::optional<std::string>("Cursor"));
  EXPECT_FALSE(s.rows[1].working);
  EXPECT_EQ(f.head[3], "1");
  EXPECT_NE(node(f, "Restart Cursor"), nullptr);
  EXPECT_NE(node(f, "Cursor, installed: Connected. Restart Cursor to load the change."), nullptr);

  // A failed command marks its own row only.
  f = ask({"fail", "connect  cursor", "no", "script"});
  EXPECT_EQ(ca::snapshot_state().rows[1].note, "no script");
  EXPECT_FALSE(ca::snapshot_state().banner);
  // A failed refresh (or words that do not parse) puts the sandbox text up.
  f = ask({"fail", "refresh"});
  const std::string sandbox =
      "PowerPoint's sandbox keeps Plotvane from changing other apps' settings. Use Copy config "
      "and paste it into the app's MCP settings.";
  EXPECT_EQ(ca::snapshot_state().banner, std::optional<std::string>(sandbox));
  // With a banner the rows lose their buttons.
  EXPECT_EQ(ca::controls(ca::snapshot_state()).size(), 2u);

  f = ask({"result", "{\"changed\":{\"note\":\"x\"},\"rows\":[]}"});
  EXPECT_EQ(ca::snapshot_state().banner,
            std::optional<std::string>(sandbox + " (changed.id missing)"));
  f = ask({"result", "{\"rows\":[{\"id\":\"notepad\"}]}"});
  EXPECT_EQ(ca::snapshot_state().banner,
            std::optional<std::string>(sandbox + " (Unknown MCP provider: notepad)"));
  // An empty "rows" keeps the rows and takes the rest.
  f = ask({"result", "{\"changed\":null,\"rows\":[],\"unavailable\":\"HOME is not set\"}"});
  EXPECT_EQ(ca::snapshot_state().rows.size(), 2u);
  EXPECT_EQ(ca::snapshot_state().banner, std::optional<std::string>("HOME is not set"));
  EXPECT_NE(node(f, "Cursor, unavailable: Connected. no script"), nullptr);
}

TEST_F(CaWindow, APressByIndexAndTheCopyMessage) {
  // pbcopy is not a program here: the copy fails and says so in the footer.
  Env tools("PLV_TEST_TOOLS", "/nonexistent-tools");
  (void)ask({"open", "1", "0"});
  Frame f = ask({"press", "0"});
  const std::string message = ca::snapshot_state().message;
  EXPECT_EQ(message.rfind("Could not copy: ", 0), 0u) << message;
  EXPECT_NE(f.text.find(message), std::string::npos);
  EXPECT_EQ(ask({"press", "1.9"}).head[4], "1");  // Close, cut to whole
  EXPECT_EQ(ask({"press", "7"}).head[4], "0");    // past the controls: nothing
}

}  // namespace connect_ai_window_test
