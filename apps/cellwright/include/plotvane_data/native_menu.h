#pragma once
// The application's menu bar: the menu tables (labels, identifiers, key equivalents), the
// channel through which activated items reach the frame, and the per-frame handling of each
// item through the window's command runner, dialog opener and clipboard operations. This
// desktop draws no menu bar of its own; items are activated through `activate`.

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
