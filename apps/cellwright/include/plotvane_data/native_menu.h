#pragma once
// The application's menu bar: the menu tables (labels, identifiers, key equivalents), the
// channel through which activated items reach the frame, and the per-frame handling of each
// item through the window's command runner, dialog opener and clipboard operations. This
// desktop draws no menu bar of its own; items are activated through `activate`, and the key
// equivalents reach the window through `give_key_equivalents`.

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_ui/app.h"

namespace plotvane_data::native_menu {

struct Item {
  std::string_view label;
  std::string_view id;
  std::string_view keys;  // CMD, CTRL, SHIFT, ALT joined by "+"; empty for none
};
struct Menu {
  std::string_view title;
  std::vector<Item> items;
};

// The application menu and the nine menus, left to right.
const std::vector<Menu>& menus();

// What an item identifier does.
struct Action {
  enum class Kind { Run, Dialog, Link, Copy, Cut, Paste };
  Kind kind = Kind::Run;
  std::string name;         // command, dialog id, link or theme mode
  std::string params_json;  // Run and Dialog
  friend bool operator==(const Action&, const Action&) = default;
};
Action action_for(std::string_view id);

// Runs a menu item's identifier through the window, as a click on the item would.
void run_item(cellwright_ui::SheetApp& app, cellwright_ui::tk::Context& ctx, const std::string& id);

// The menu's key equivalents that this desktop, which has no menu bar to hold them, gives to
// the window: Quit, Close, New, Open, Save, Save As, Print, Undo and Redo, the command key
// being Ctrl.
struct KeyEquivalent {
  cellwright_ui::tk::Key key{};
  cellwright_ui::tk::Modifiers mods;
  std::string id;  // a menu item identifier, or "app:quit"
  bool not_while_typing = false;  // left to a text field or cell being edited
};
const std::vector<KeyEquivalent>& key_equivalents();
// Takes this frame's presses of those keys from the input (so the grid does not act on them
// again) and runs their items, each frame before the window's logic.
void give_key_equivalents(cellwright_ui::SheetApp& app, cellwright_ui::tk::Context& ctx);

class NativeMenu {
 public:
  static NativeMenu install(cellwright_ui::tk::Repainter repainter);
  // The menu's event handler: queues the item and asks for a frame; safe from any thread.
  void activate(std::string id) const;
  // Handles every item activated since the last frame, then updates the theme checks.
  void poll(cellwright_ui::SheetApp& app, cellwright_ui::tk::Context& ctx);
  // The checked state of the "System", "Light" and "Dark" items.
  const std::array<bool, 3>& theme_checks() const { return checks_; }

 private:
  struct Channel {
    std::mutex mutex;
    std::vector<std::string> ids;
    cellwright_ui::tk::Repainter repainter;
  };
  std::shared_ptr<Channel> channel_;
  std::array<bool, 3> checks_{false, false, false};
};

}  // namespace plotvane_data::native_menu
