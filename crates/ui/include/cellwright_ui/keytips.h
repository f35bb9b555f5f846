#pragma once
// Key tips of the ribbon: the fixed table of key sequences, the queries the badges ask of it,
// and the state machine that reads each frame's keys before anything else sees them. Tapping
// Alt (or F10) shows the badges; typed letters walk the table until a sequence ends in a tab,
// a command, a dialog or a drop-down.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cellwright_ui::tk {
struct Event;
enum class Key : std::uint8_t;
}  // namespace cellwright_ui::tk

namespace cellwright_ui::keytips {

struct Action {
  enum class Kind { SelectTab, RunCommand, OpenDialog, RunSessionCommand, OpenControl };
  Kind kind = Kind::RunCommand;
  std::string text;
  friend bool operator==(const Action&, const Action&) = default;
};

namespace keytip_table {

enum class Kind : std::uint8_t { Command, Dialog, IfAvailable, DropDown, Tab, Group };

struct Entry {
  std::string_view keys;
  Kind kind;
  std::string_view payload;  // empty for a group
};

// All entries in their fixed order; the first match wins where several share keys or payload.
std::span<const Entry> entries();

const Entry* lookup(std::string_view keys);
bool has_deeper(std::string_view keys);
bool is_group_level(std::string_view keys);
std::optional<std::string> tab_sequence(std::string_view name);
// The sequences reaching a control id ("dialog:x" for dialog entries), in table order.
std::vector<std::string_view> sequences_of(std::string_view id);
std::optional<std::string> control_badge(std::string_view prefix, std::string_view id);
std::vector<std::string> control_badges(std::string_view prefix, std::string_view id);
std::optional<std::string> anchor_badge(std::string_view prefix,
                                        const std::vector<std::string_view>& ids);
std::optional<std::string> item_letter(std::string_view prefix, std::string_view id);
std::vector<std::string> group_extension(std::string_view prefix,
                                         const std::vector<std::string_view>& ids);

}  // namespace keytip_table

// The one-character name of a key: "A" to "Z" and "0" to "9"; empty for every other key.
std::string_view key_name(tk::Key key);

struct KeyTips {
  // Keys whose press was taken here: their repeats and releases are taken too.
  std::vector<tk::Key> held_keys;
  // Absent while key tips are off; otherwise the keys typed so far (empty at the top level).
  std::optional<std::string> keytip_prefix;
  bool alt_pending = false;  // left Alt went down alone; its release toggles the tips
  bool alt_down = false;     // left Alt is held, for Alt+letter chords
  // Actions handed to the next call as they are (tests and the control channel queue them).
  std::vector<Action> queued;

  bool shown() const { return keytip_prefix.has_value(); }
  void reset();
  void toggle();

  // Walks the frame's own input queue before the toolkit applies it: takes the events that
  // key tips use, puts every other event back in its order, and answers the actions to carry
  // out. `window_focused` is whether the window has keyboard focus; `is_mac` switches to the
  // macOS rules (no Alt taps, Command in place of Ctrl).
  std::vector<Action> process(std::vector<tk::Event>& events, bool enabled, bool window_focused,
                              bool is_mac = false);

 private:
  // One key event by the key rules; true when the event is taken.
  bool on_key(const tk::Event& e, std::vector<Action>& actions, bool is_mac);
  void finish(Action action, std::vector<Action>& actions);
};

}  // namespace cellwright_ui::keytips
