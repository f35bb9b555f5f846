// The Settings window worked through its "st" requests: the errors, the
// scale and section of "open", focus, the Updates section of a per-user and
// of a machine-wide installation, "Check now" with its check thread, the
// confirmed update's line for the bridge, and a switch of the General section.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plv_pptx_mac_helper/settings.h"

namespace settings_window_test {

namespace st = plv_pptx_mac_helper::settings;

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string one;
  std::istringstream in(s);
  while (std::getline(in, one, sep)) out.push_back(one);
  return out;
}

struct Frame {
  std::vector<std::string> head;
  std::vector<std::vector<std::string>> nodes;
  std::string text;
  const std::vector<std::string>* node(const std::string& label) const {
    for (const auto& n : nodes)
      if (n.size() >= 7 && n[6] == label) return &n;
    return nullptr;
  }
};

class StWindow : public ::testing::Test {
 protected:
  bool switch_on = true;
  std::vector<st::Row> rows;
  void SetUp() override {
    rows = {st::Row{"Convert charts from other add-ins", "A short description.",
                    [this] { return switch_on; }, [this](bool on) { switch_on = on; }}};
    st::replace_window_state(st::WindowState{});
    st::set_check(st::Check{});
    st::set_available(std::nullopt);
  }
  Frame ask(const std::vector<std::string>& fields) {
    auto a = st::request(fields, rows);
    EXPECT_TRUE(a.ok()) << (a.ok() ? "" : a.error());
    Frame f;
    f.text = a.ok() ? a.value() : "";
    for (const auto& line : split(f.text, '\n')) {
      if (line.rfind("A\t", 0) == 0) f.head = split(line, '\t');
      if (line.rfind("a\t", 0) == 0) f.nodes.push_back(split(line, '\t'));
    }
    return f;
  }
  // Points to the pixels of a request at the window's scale.
  std::vector<std::string> at(const char* what, const std::vector<std::string>& node) {
    const double x = (std::stod(node[2]) + std::stod(node[4])) / 2;
    const double y = (std::stod(node[3]) + std::stod(node[5])) / 2;
    return {what, std::to_string(x), std::to_string(y)};
  }
};

TEST_F(StWindow, BadRequestsAreRefusedAndChangeNothing) {
  (void)ask({"open", "2", "1", "general"});
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"zoom"}, "st zoom?"},
      {{}, "st ?"},
      {{"key", "up"}, "st key up?"},
      {{"open"}, "st open needs a number at 1"},
      {{"move", "3"}, "st move needs a number at 2"},
      {{"press", "x"}, "st press needs a number at 1"},
  };
  for (const auto& [fields, error] : cases) {
    auto a = st::request(fields, rows);
    ASSERT_FALSE(a.ok());
    EXPECT_EQ(a.error(), error);
  }
  EXPECT_EQ(st::window_state().section, 2u);
  EXPECT_EQ(st::window_state().scale, 2);
}

TEST_F(StWindow, OpenTakesScaleAndSection) {
  Frame f = ask({"open", "2", "1", "general"});
  EXPECT_EQ(f.head, (std::vector<std::string>{"A", "1280", "800", "0", "0", "-1", "104"}));
  ASSERT_NE(f.node("General"), nullptr);
  EXPECT_EQ((*f.node("General"))[1], "tab1");
  EXPECT_EQ((*f.node("Account"))[1], "tab0");
  EXPECT_EQ(st::window_state().section, 2u);
  (void)ask({"open", "0.5"});
  EXPECT_EQ(st::window_state().scale, 1);
  EXPECT_EQ(st::window_state().section, 0u);
  (void)ask({"open", "9", "0", "updates"});
  EXPECT_EQ(st::window_state().scale, 4);
  EXPECT_EQ(st::window_state().section, 1u);
}

TEST_F(StWindow, PointerAndKeys) {
  (void)ask({"open", "2", "1"});
  // (10, 20) pixels at scale 2 is (5, 10): nothing is there.
  (void)ask({"click", "10", "20"});
  EXPECT_EQ(st::window_state().section, 0u);
  Frame f = ask({"key", "tab", "0"});
  EXPECT_EQ(f.head[5], "0");  // the Account tab
  (void)ask({"key", "escape", "0"});
  (void)ask({"open", "1"});
  f = ask({"key", "tab", "1"});
  ASSERT_TRUE(st::window_state().focus);
  EXPECT_EQ(st::window_state().focus->kind, st::Hit::Kind::Close);
  EXPECT_EQ(f.nodes[std::stoul(f.head[5])][6], "Close");
  f = ask(at("move", *f.node("General")));
  ASSERT_TRUE(st::window_state().hover);
  (void)ask({"move", "-1", "-1"});
  EXPECT_FALSE(st::window_state().hover);
  f = ask(at("click", *f.node("Updates")));
  EXPECT_EQ(st::window_state().section, 1u);
  EXPECT_EQ(ask({"key", "enter", "0"}).head[4], "1");  // the focused Close
}

TEST_F(StWindow, APerUserInstallationDoesNotUpdateItself) {
  (void)ask({"open", "1", "0", "updates"});
  const Frame f = ask({"paint"});
  EXPECT_NE(f.text.find("This is a development build, which does not update itself."),
            std::string::npos);
  ASSERT_NE(f.node("Update automatically"), nullptr);
  EXPECT_EQ((*f.node("Update automatically"))[1], "check0off");
  ASSERT_NE(f.node("Check now"), nullptr);
  EXPECT_EQ((*f.node("Check now"))[1], "buttonoff");
  // A disabled button does nothing when clicked.
  std::atomic<int> checks{0};
  st::set_checker([&] { ++checks; });
  (void)ask(at("click", *f.node("Check now")));
  EXPECT_FALSE(st::check_state().busy);
  EXPECT_EQ(checks.load(), 0);
  st::set_checker({});
}

TEST_F(StWindow, CheckNowRunsItsThreadAndUpdateNowAsksTheBridgeOnce) {
  st::WindowState machine;
  machine.scale = 1;
  machine.machine = true;
  machine.section = 1;
  st::replace_window_state(machine);
  std::atomic<bool> release{false};
  st::set_checker([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    st::set_available(std::string("2.0.1"));
    st::set_check(st::Check{false, st::check_said(std::optional<std::string>("2.0.1"))});
  });
  Frame f = ask({"paint"});
  EXPECT_EQ((*f.node("Update automatically"))[1], "check1off");
  f = ask(at("click", *f.node("Check now")));
  EXPECT_EQ(f.head[3], "1");  // animating while the check runs
  EXPECT_NE(f.text.find("Checking for updates\u2026"), std::string::npos);
  EXPECT_EQ((*f.node("Check now"))[1], "buttonoff");
  release = true;
  for (int i = 0; i < 2000 && st::check_state().busy; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  f = ask({"paint"});
  EXPECT_EQ(f.head[3], "0");
  EXPECT_NE(f.text.find("Version 2.0.1 is available."), std::string::npos);
  ASSERT_NE(f.node("Update now"), nullptr);
  f = ask(at("click", *f.node("Update now")));
  EXPECT_TRUE(st::window_state().confirm);
  EXPECT_EQ((*f.node("Update now"))[1], "buttonoff");
  ASSERT_NE(f.node("Continue"), nullptr);
  f = ask(at("click", *f.node("Continue")));
  EXPECT_NE(f.text.find("\nX\tinstall-update\n"), std::string::npos);
  EXPECT_NE(f.text.find("Opening macOS Installer"), std::string::npos);
  EXPECT_EQ(ask({"paint"}).text.find("install-update"), std::string::npos);
  st::set_checker({});
}

TEST_F(StWindow, TheGeneralRowTogglesItsSwitch) {
  (void)ask({"open", "1", "0", "general"});
  Frame f = ask({"paint"});
  const auto* box = f.node("Convert charts from other add-ins");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ((*box)[1], "check1");
  f = ask(at("click", *box));
  EXPECT_FALSE(switch_on);
  EXPECT_EQ((*f.node("Convert charts from other add-ins"))[1], "check0");
}

TEST(StLayout, ALongDescriptionIsCutAtThreeLinesAndTheMessagesRead) {
  st::View v;
  v.section = 2;
  v.rows = {{"Title", std::string(300, 'w')}};
  const auto [controls, lines] = st::layout(v);
  // Sidebar, the row (3 lines: 16 x 3 + 36 high), Close.
  ASSERT_EQ(controls.size(), 5u);
  EXPECT_EQ(controls[3].y1 - controls[3].y0, 84);
  EXPECT_EQ(st::check_said(plv_base::fail(std::string("no network"))),
            "Could not check for updates: no network");
  EXPECT_EQ(st::check_said(std::optional<std::string>()), "You have the latest version.");
}

}  // namespace settings_window_test
