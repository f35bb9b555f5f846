#pragma once
// The automation control channel.
//
// This module belongs to the start-up and control-channel work; the window shell holds here
// only the screenshot requests the application state keeps and the three per-frame calls the
// frame makes. That work fills them in; keep the signatures.

#include <string>
#include <vector>

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_ui::tk {
class Context;
}

namespace cellwright_ui::control {

struct Shots {
  // Screenshot requests not yet taken: each the path of the PNG to write.
  std::vector<std::string> requested;
};

// Handles control-channel requests received since the last frame.
void poll(SheetApp& app, tk::Context& ctx);
void issue_screenshots(SheetApp& app, tk::Context& ctx);
void collect_screenshots(SheetApp& app, tk::Context& ctx);

}  // namespace cellwright_ui::control
