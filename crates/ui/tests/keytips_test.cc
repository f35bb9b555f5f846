// Key tips on recorded event streams: what is taken from the window's input, what is left for
// the grid in its order, and which actions come out; and the table queries the badges use.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cellwright_ui/keytips.h"
#include "cellwright_ui/tk.h"
#include "headless.h"

namespace cellwright_ui::keytips {
namespace {

using tk::Event;
using tk::Key;
using tk::Modifiers;
using AK = Action::Kind;

constexpr Modifiers kAlt{false, false, true, false};
constexpr Modifiers kCtrl{true, false, false, false};

// A key as the window system reports it: the press, the text it types, the release.
std::vector<Event> typed_key(Key k, Modifiers m = {}) {
  std::vector<Event> out{Event::key_down(k, m)};
  const std::string_view name = key_name(k);
  if (!name.empty() && !m.alt && !m.ctrl) {
    std::string text(name);
    if (text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    out.push_back(Event::typed(text));
  }
  out.push_back(Event::key_up(k, m));
  return out;
}

std::vector<Event> alt_tap() {
  return {Event::key_down(Key::LeftAlt, kAlt), Event::key_up(Key::LeftAlt)};
}

struct Stream {
  KeyTips tips;
  std::vector<Action> actions;
  std::vector<Event> left;  // what the rest of the window gets
  bool mac = false;

  void feed(std::vector<Event> events) {
    auto a = tips.process(events, true, true, mac);
    actions.insert(actions.end(), a.begin(), a.end());
    left.insert(left.end(), events.begin(), events.end());
  }
  void keys(std::string_view letters) {
    for (char c : letters) {
      const Key k = c >= '0' && c <= '9' ? static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'))
                                         : static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
      feed(typed_key(k));
    }
  }
};

bool same_events(const std::vector<Event>& a, const std::vector<Event>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].key != b[i].key || a[i].down != b[i].down ||
        a[i].text != b[i].text || !(a[i].mods == b[i].mods))
      return false;
  }
  return true;
}

TEST(KeyTipsTable, HoldsEveryEntryByKind) {
  using TK = keytip_table::Kind;
  std::map<TK, int> counts;
  for (const auto& e : keytip_table::entries()) ++counts[e.kind];
  EXPECT_EQ(keytip_table::entries().size(), 364u);
  EXPECT_EQ(counts[TK::Command], 225);
  EXPECT_EQ(counts[TK::Dialog], 39);
  EXPECT_EQ(counts[TK::IfAvailable], 36);
  EXPECT_EQ(counts[TK::DropDown], 21);
  EXPECT_EQ(counts[TK::Tab], 10);
  EXPECT_EQ(counts[TK::Group], 33);
  // Every key is an upper-case letter or a digit, and no two entries share keys.
  std::map<std::string_view, int> seen;
  for (const auto& e : keytip_table::entries()) {
    for (char c : e.keys) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << e.keys;
    EXPECT_EQ(++seen[e.keys], 1) << e.keys;
  }
}

TEST(KeyTipsTable, BadgeQueries) {
  using namespace keytip_table;
  EXPECT_EQ(control_badge("H", "home.borders"), "HB");
  EXPECT_EQ(control_badge("HB", "home.borders"), std::nullopt);
  EXPECT_EQ(control_badges("HB", "home.borders").size(), 17u);
  EXPECT_TRUE(control_badges("", "home.borders").empty());
  EXPECT_EQ(control_badge("", "home.bold"), std::nullopt);
  EXPECT_EQ(control_badge("H", "home.bold"), "H1");
  EXPECT_EQ(control_badge("H1", "home.bold"), std::nullopt);  // typed in full: no badge
  // Several sequences agreeing only on the typed prefix give no badge.
  EXPECT_EQ(control_badge("H", "home.conditionalFormat"), std::nullopt);
  EXPECT_EQ(tab_sequence("Home"), "H");
  EXPECT_EQ(tab_sequence("Draw"), "JI");
  EXPECT_EQ(tab_sequence("Chart Design"), std::nullopt);
  EXPECT_EQ(anchor_badge("H", {"home.conditionalFormat", "home.manageRules", "home.clearRules"}),
            "HL");
  EXPECT_EQ(group_extension("H", {"edit.paste", "edit.pasteSpecial", "dialog:pasteSpecial"}),
            std::vector<std::string>{"HV"});
  EXPECT_EQ(item_letter("HV", "dialog:pasteSpecial"), "HVS");
  EXPECT_EQ(item_letter("HV", "pasteSpecial"), std::nullopt);  // a dialog needs its prefix
  EXPECT_EQ(item_letter("H", "home.alignRight"), std::nullopt);
  EXPECT_TRUE(is_group_level("HF"));   // no entry, deeper ones
  EXPECT_TRUE(is_group_level("HB"));   // a group entry
  EXPECT_FALSE(is_group_level("H"));   // a tab
  EXPECT_FALSE(is_group_level("H1"));  // a command
}

TEST(KeyTips, AltTapShowsAndHidesButNotWithAnotherKey) {
  Stream r;
  r.feed(alt_tap());
  EXPECT_EQ(r.tips.keytip_prefix, "");
  EXPECT_TRUE(r.left.empty());
  r.feed(alt_tap());
  EXPECT_FALSE(r.tips.shown());
  // Alt held over a key that starts no sequence: no toggle, and the key goes on as usual.
  Stream chord;
  std::vector<Event> held{Event::key_down(Key::LeftAlt, kAlt), Event::key_down(Key::X, kAlt),
                          Event::key_up(Key::X, kAlt), Event::key_up(Key::LeftAlt)};
  chord.feed(held);
  EXPECT_FALSE(chord.tips.shown());
  EXPECT_TRUE(same_events(chord.left, {held[1], held[2], held[3]}));
}

TEST(KeyTips, AltHoldingALetterOpensThatTab) {
  Stream r;
  r.feed({Event::key_down(Key::LeftAlt, kAlt), Event::key_down(Key::H, kAlt),
          Event::key_up(Key::H, kAlt), Event::key_up(Key::LeftAlt)});
  EXPECT_EQ(r.tips.keytip_prefix, "H");
  EXPECT_EQ(r.actions, (std::vector<Action>{{AK::SelectTab, "Home"}}));
  EXPECT_TRUE(same_events(r.left, {Event::key_up(Key::LeftAlt)}));
  // Off the Mac only: there Alt never shows key tips, F10 does.
  Stream mac;
  mac.mac = true;
  mac.feed(alt_tap());
  mac.feed({Event::key_down(Key::LeftAlt, kAlt), Event::key_down(Key::H, kAlt)});
  EXPECT_FALSE(mac.tips.shown());
  mac.feed(typed_key(Key::F10));
  EXPECT_EQ(mac.tips.keytip_prefix, "");
}

TEST(KeyTips, SequencesEndInTheirActionWithNothingLeftForTheGrid) {
  struct Case {
    std::string_view keys;
    std::vector<Action> actions;
    std::optional<std::string> prefix;
  };
  const Case cases[] = {
      {"HAR", {{AK::SelectTab, "Home"}, {AK::RunCommand, "home.alignRight"}}, std::nullopt},
      {"HBA", {{AK::SelectTab, "Home"}, {AK::RunCommand, "home.borders"}}, std::nullopt},
      {"HBB", {{AK::SelectTab, "Home"}, {AK::RunCommand, "home.borders"}}, std::nullopt},
      {"P", {{AK::SelectTab, "Page Layout"}}, "P"},
      // Complete and a prefix of a longer one: the shorter wins.
      {"NZT", {{AK::SelectTab, "Insert"}, {AK::RunCommand, "insert.textBox"}}, std::nullopt},
      {"HFF", {{AK::SelectTab, "Home"}, {AK::OpenControl, "home.fontName"}}, std::nullopt},
      {"HFM", {{AK::SelectTab, "Home"}, {AK::OpenDialog, "formatCells"}}, std::nullopt},
      {"Q", {{AK::RunSessionCommand, "ui.search"}}, std::nullopt},
      // A wrong letter is swallowed and changes nothing.
      {"HZ", {{AK::SelectTab, "Home"}}, "H"},
      // A level without an entry of its own.
      {"HF", {{AK::SelectTab, "Home"}}, "HF"},
  };
  for (const Case& c : cases) {
    Stream r;
    r.feed(alt_tap());
    r.keys(c.keys);
    EXPECT_EQ(r.actions, c.actions) << c.keys;
    EXPECT_EQ(r.tips.keytip_prefix, c.prefix) << c.keys;
    EXPECT_TRUE(r.left.empty()) << c.keys << ": " << r.left.size() << " events reached the grid";
    EXPECT_TRUE(r.tips.held_keys.empty()) << c.keys;
  }
}

TEST(KeyTips, EscapeStepsBackALevelAtATime) {
  Stream r;
  r.feed(alt_tap());
  r.keys("HB");
  EXPECT_EQ(r.tips.keytip_prefix, "HB");
  r.feed(typed_key(Key::Escape));
  EXPECT_EQ(r.tips.keytip_prefix, "H");
  r.feed(typed_key(Key::Escape));
  EXPECT_EQ(r.tips.keytip_prefix, "");
  r.feed(typed_key(Key::Escape));
  EXPECT_FALSE(r.tips.shown());
  EXPECT_TRUE(r.left.empty());
  // With the tips off, Escape belongs to the window again.
  r.feed(typed_key(Key::Escape));
  EXPECT_EQ(r.left.size(), 2u);
}

TEST(KeyTips, ClicksWheelCtrlChordsAndFocusLossHideAndPassOn) {
  const std::vector<std::vector<Event>> interruptions = {
      tk::click_at({10, 10}),
      {Event::scroll({0, 1})},
      {Event::key_down(Key::C, kCtrl), Event::key_up(Key::C, kCtrl)},
      {Event::focus(false)},
      {Event::key_down(Key::LeftCtrl, kCtrl)},
  };
  for (const auto& events : interruptions) {
    Stream r;
    r.feed(alt_tap());
    r.keys("H");
    ASSERT_TRUE(r.tips.shown());
    r.feed(events);
    EXPECT_FALSE(r.tips.shown());
    EXPECT_TRUE(same_events(r.left, events));
  }
}

TEST(KeyTips, F10TogglesAndShiftPassesThrough) {
  Stream r;
  r.feed(typed_key(Key::F10));
  EXPECT_EQ(r.tips.keytip_prefix, "");
  r.feed({Event::key_down(Key::LeftShift, {false, true, false, false})});
  EXPECT_EQ(r.left.size(), 1u);
  EXPECT_TRUE(r.tips.shown());
  r.feed(typed_key(Key::F10));
  EXPECT_FALSE(r.tips.shown());
  // While off, typing reaches the grid, text and all, in order.
  const auto a = typed_key(Key::A);
  r.left.clear();
  r.feed(a);
  EXPECT_TRUE(same_events(r.left, a));
}

TEST(KeyTips, HeldKeysRepeatsAndReleasesStayTaken) {
  Stream r;
  r.feed(alt_tap());
  r.feed({Event::key_down(Key::H)});
  Event again = Event::key_down(Key::H);
  again.repeat = true;
  r.feed({again});
  EXPECT_EQ(r.tips.keytip_prefix, "H");  // a repeat is no second H
  r.feed({Event::key_down(Key::Num1), Event::typed("1")});
  EXPECT_FALSE(r.tips.shown());
  // The releases after the command ran are still taken: the grid never sees half a key.
  r.feed({Event::key_up(Key::H), Event::key_up(Key::Num1)});
  EXPECT_TRUE(r.left.empty());
  EXPECT_TRUE(r.tips.held_keys.empty());
}

TEST(KeyTips, NothingIsTakenWhileNotEnabled) {
  KeyTips tips;
  auto events = alt_tap();
  tips.queued.push_back({AK::SelectTab, "Insert"});
  EXPECT_TRUE(tips.process(events, false, true).empty());
  EXPECT_EQ(events.size(), 2u);
  EXPECT_FALSE(tips.shown());
  EXPECT_TRUE(tips.process(events, true, false).empty());
  EXPECT_EQ(events.size(), 2u);
}

// Every command a key tip can send goes out with {}: each either runs or fails with a text
// that its alert can show, and none crashes.
TEST(KeyTipsShell, EveryCommandEntryRunsWithEmptyParametersOrAlerts) {
  testing::Headless h;
  std::set<std::string_view> seen;
  for (const auto& e : keytip_table::entries()) {
    if (e.kind != keytip_table::Kind::Command || !seen.insert(e.payload).second) continue;
    // Cut, copy and paste take the clipboard path; the files ones the host's choosers.
    if (e.payload.starts_with("edit.cut") || e.payload.starts_with("edit.copy") ||
        e.payload == "edit.paste" || e.payload.starts_with("file."))
      continue;
    h.app.message.reset();
    h.app.dialog.reset();
    const RunResult r = h.app.run_command(e.payload, "{}");
    if (const auto* err = std::get_if<std::string>(&r)) {
      EXPECT_FALSE(clean_error(*err).empty()) << e.payload;
    }
  }
  EXPECT_GT(seen.size(), 100u);
}

// The whole window: keys from the window system go through the shell's input pass.
TEST(KeyTipsShell, AltHOneMakesTheCellBoldWithoutTypingIntoIt) {
  testing::Headless h;
  // One batch a key, as the window system delivers a press with the text it types.
  h.settle(alt_tap());
  h.settle(typed_key(Key::H));
  EXPECT_EQ(h.app.key_tips.keytip_prefix, "H");
  h.settle(typed_key(Key::Num1));
  ASSERT_EQ(h.sent_named("home.bold").size(), 1u);
  EXPECT_EQ(h.sent_named("home.bold")[0].params, nlohmann::json::object());
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Home");
  EXPECT_FALSE(h.app.edit.has_value());
  EXPECT_TRUE(h.sent_named("cell.set").empty());
  EXPECT_FALSE(h.app.key_tips.shown());
}

TEST(KeyTipsShell, QDoesNothingWithoutASearchCommandAndPTurnsToPageLayout) {
  testing::Headless h;
  h.settle(alt_tap());
  h.settle(typed_key(Key::Q));
  EXPECT_TRUE(h.sent_named("ui.search").empty());
  EXPECT_FALSE(h.app.key_tips.shown());
  EXPECT_FALSE(h.app.message.has_value());
  h.settle(alt_tap());
  h.settle(typed_key(Key::P));
  EXPECT_EQ(h.app.ui_state.ribbon_tab, "Page Layout");
  EXPECT_EQ(h.app.key_tips.keytip_prefix, "P");
}

}  // namespace
}  // namespace cellwright_ui::keytips
