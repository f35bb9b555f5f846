// The test host's share of the undo integration: the macros PowerPoint was
// asked to run, the main menu it shows and the items performed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace undo_host {

struct Host {
  std::vector<std::string> macros;  // "name wait"
  // What the waiting and the sending request answer (0: taken).
  long wait_result = 0, send_result = 0;
  // One line per item: title, key equivalent, modifier mask.
  std::string menu;
  bool menu_throws = false;  // as AppKit may inside PowerPoint
  std::vector<int> performed;
  // What PowerPoint does when a menu item is performed (its own undo step).
  std::function<void(int)> on_perform;
  // The accessibility labels at any point, innermost first, one a line.
  std::string labels;
  int key_window = 0;
};

inline Host& host() {
  static Host h;
  return h;
}

}  // namespace undo_host
