// The key tip state machine. It runs on the window's own input queue before the toolkit
// applies it, because the toolkit keeps no ordered event queue of its own: a letter that walks
// the tips must be taken, with the text it would type, before the grid or a text field sees it.

#include <algorithm>

#include "cellwright_ui/keytips.h"
#include "cellwright_ui/tk.h"

namespace cellwright_ui::keytips {

namespace {

using tk::Event;
using tk::Key;

// Relies on tk::Key listing the modifier keys in one unbroken run from LeftShift to RightSuper.
bool is_modifier_key(Key k) { return k >= Key::LeftShift && k <= Key::RightSuper; }

bool is_modifier_event(const Event& e) {
  return e.kind == Event::Kind::Key && is_modifier_key(e.key);
}

}  // namespace

// Gives the one-character name of a letter or digit key, and an empty view for other keys, so
// callers test for size 1. Letters and digits must each be consecutive in tk::Key.
std::string_view key_name(Key key) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static constexpr std::string_view kDigits = "0123456789";
  const int k = static_cast<int>(key);
  if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z))
    return kLetters.substr(static_cast<std::size_t>(k - static_cast<int>(Key::A)), 1);
  if (k >= static_cast<int>(Key::Num0) && k <= static_cast<int>(Key::Num9))
    return kDigits.substr(static_cast<std::size_t>(k - static_cast<int>(Key::Num0)), 1);
  return {};
}

void KeyTips::reset() {
  keytip_prefix.reset();
  held_keys.clear();
  alt_pending = false;
  alt_down = false;
}

// An empty prefix means the tips are open at the top level; no value at all means they are closed.
void KeyTips::toggle() {
  if (keytip_prefix) {
    keytip_prefix.reset();
  } else {
    keytip_prefix = std::string();
  }
  alt_pending = false;
}

void KeyTips::finish(Action action, std::vector<Action>& actions) {
  keytip_prefix.reset();
  actions.push_back(std::move(action));
}

std::vector<Action> KeyTips::process(std::vector<Event>& events, bool enabled, bool window_focused,
                                     bool is_mac) {
  // The queue is emptied even when tips are disabled or the window lacks focus, so actions queued
  // until then are dropped and not run later.
  std::vector<Action> actions = std::exchange(queued, {});
  if (!enabled || !window_focused) {
    reset();
    actions.clear();
    return actions;
  }
  const std::size_t n = events.size();
  // Each text event is what the key press next to it typed; find that press, so that taking
  // the key also takes its text.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> pair(n, kNone);
  // A press can own only one text event. Keys without a one-character name qualify only with Alt,
  // Ctrl or Super held.
  const auto can_type = [&](std::size_t j) {
    const Event& e = events[j];
    if (e.kind != Event::Kind::Key || !e.down || pair[j] != kNone) return false;
    return key_name(e.key).size() == 1 || e.mods.alt || e.mods.ctrl || e.mods.super;
  };
  // Looks at the nearest non-modifier event on either side, the earlier one first. For a press of
  // A followed by the text "a", pair links 0 and 1 both ways.
  for (std::size_t i = 0; i < n; ++i) {
    if (events[i].kind != Event::Kind::Text) continue;
    std::size_t before = kNone;
    for (std::size_t j = i; j-- > 0;) {
      if (is_modifier_event(events[j])) continue;
      before = j;
      break;
    }
    std::size_t after = kNone;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (is_modifier_event(events[j])) continue;
      after = j;
      break;
    }
    for (std::size_t j : {before, after}) {
      if (j != kNone && can_type(j)) {
        pair[i] = j;
        pair[j] = i;
        break;
      }
    }
  }

  std::vector<bool> take(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const Event& e = events[i];
    switch (e.kind) {
      case Event::Kind::PointerButton:
        if (e.down) reset();
        break;
      case Event::Kind::Scroll:
        reset();
        break;
      case Event::Kind::Focus:
        if (!e.down) reset();
        break;
      case Event::Kind::PointerMoved:
      case Event::Kind::PointerGone:
        break;
      case Event::Kind::Text:
        alt_pending = false;
        // Text that no press accounts for would reach the grid or a field behind open tips, so it
        // is taken.
        if (shown() && pair[i] == kNone) take[i] = true;
        break;
      case Event::Kind::Key:
        take[i] = on_key(e, actions, is_mac);
        break;
    }
  }
  // This needs a second pass: text may come before its key press in the queue, when the fate of
  // that press is still undecided.
  for (std::size_t i = 0; i < n; ++i)
    if (events[i].kind == Event::Kind::Text && pair[i] != kNone && take[pair[i]]) take[i] = true;
  std::size_t kept = 0;
  // Closes the gaps in place and keeps the order of the remaining events. The index test avoids
  // moving an event onto itself.
  for (std::size_t i = 0; i < n; ++i) {
    if (take[i]) continue;
    if (kept != i) events[kept] = std::move(events[i]);
    ++kept;
  }
  events.resize(kept);
  return actions;
}

// Returns true when the event must be removed from the queue. The checks run in order, and
// modifiers come first because they can close the tips.
bool KeyTips::on_key(const Event& e, std::vector<Action>& actions, bool is_mac) {
  const tk::Modifiers m = e.mods;
  const bool command = m.ctrl || (is_mac && m.super);
  if (e.key == Key::LeftAlt && !is_mac && !command && !m.shift) {
    alt_down = e.down;
    if (e.down) {
      // Auto-repeat doesn't arm the toggle again, so a key pressed while Alt is held still cancels
      // it.
      if (!e.repeat) alt_pending = true;
      return true;
    }
    if (!alt_pending) return false;
    toggle();
    return true;
  }
  alt_pending = false;
  const std::string_view name = key_name(e.key);
  bool chord = false;
  // With Alt held, a letter or digit that starts a known sequence opens the tips at once, without
  // waiting for Alt to be released.
  if (alt_down && m.alt && !m.shift && !command && name.size() == 1) {
    const std::string seq = keytip_prefix.value_or(std::string()) + std::string(name);
    if (keytip_table::lookup(seq) || keytip_table::has_deeper(seq)) {
      chord = true;
      if (e.down && !shown()) keytip_prefix = std::string();
    }
  }
  if (command) {
    reset();
    return false;
  }
  if (is_modifier_key(e.key) && e.key != Key::LeftShift && e.key != Key::RightShift) {
    reset();
    return false;
  }
  const bool held = std::find(held_keys.begin(), held_keys.end(), e.key) != held_keys.end();
  // The release of a held key gets past this test, so it is taken like its press.
  if (m.alt && !chord && (e.down || !held)) {
    reset();
    return false;
  }
  if (!e.down) {
    // Only a key whose press was taken has its release taken, so the application never sees a lone
    // release.
    if (!held) return false;
    std::erase(held_keys, e.key);
    return true;
  }
  // A letter that ran a command has closed the tips but may still be down; its repeats must not
  // type into the grid.
  if (e.repeat && (shown() || held)) return true;
  const auto handled = [&] {
    if (std::find(held_keys.begin(), held_keys.end(), e.key) == held_keys.end())
      held_keys.push_back(e.key);
    return true;
  };
  if (e.key == Key::F10) {
    if (!m.alt && !m.shift) {
      toggle();
      return handled();
    }
    if (!shown()) return false;
    // Reached with Shift+F10: it is swallowed while tips are open and passes through otherwise.
    return handled();
  }
  if (e.key == Key::LeftShift || e.key == Key::RightShift) return false;
  if (!shown()) return false;
  if (e.key == Key::Escape) {
    // Escape goes back one key at a time: "HB", "H", the top level, then closed.
    if (keytip_prefix->empty()) {
      keytip_prefix.reset();
    } else {
      keytip_prefix->pop_back();
    }
    return handled();
  }
  if (name.size() != 1) return handled();
  const std::string seq = *keytip_prefix + std::string(name);
  const keytip_table::Entry* entry = keytip_table::lookup(seq);
  if (!entry) {
    // A key that leads nowhere is swallowed and the prefix stays as it was.
    if (keytip_table::has_deeper(seq)) keytip_prefix = seq;
    return handled();
  }
  using TK = keytip_table::Kind;
  using AK = Action::Kind;
  const std::string payload(entry->payload);
  switch (entry->kind) {
    case TK::Group:
      keytip_prefix = seq;
      break;
    case TK::Tab:
      // The tab is selected either way; the tips stay open only if longer sequences follow.
      if (keytip_table::has_deeper(seq)) {
        keytip_prefix = seq;
      } else {
        keytip_prefix.reset();
      }
      actions.push_back({AK::SelectTab, payload});
      break;
    case TK::Command:
      finish({AK::RunCommand, payload}, actions);
      break;
    case TK::Dialog:
      finish({AK::OpenDialog, payload}, actions);
      break;
    case TK::IfAvailable:
      finish({AK::RunSessionCommand, payload}, actions);
      break;
    case TK::DropDown:
      finish({AK::OpenControl, payload}, actions);
      break;
  }
  return handled();
}

}  // namespace cellwright_ui::keytips
