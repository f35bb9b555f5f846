#pragma once
// The desktop theme watcher: a thread named "cellwright-desktop-theme" that reports the
// desktop's light or dark mode over a channel, and the window's receiving end.

#include <memory>

namespace cellwright_ui::desktop_theme {

enum class Value { Light, Dark, Unknown };

class DesktopTheme {
 public:
  // No watcher.
  DesktopTheme() = default;
  // Starts the watcher thread; an absent watcher when the thread cannot start.
  static DesktopTheme start();
  // The newest value sent since the last call; unknown when none or no watcher runs.
  Value take_change();
  bool running() const { return channel_ != nullptr; }

  struct Channel;

 private:
  std::shared_ptr<Channel> channel_;
};

}  // namespace cellwright_ui::desktop_theme
