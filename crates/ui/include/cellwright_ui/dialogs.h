#pragma once
// The dialog registry. The dialogs work builds the forms; the shell opens one dialog at a time.

#include <string>
#include <string_view>

namespace cellwright_ui {
class SheetApp;
}
namespace cellwright_ui::tk {
class Context;
}

namespace cellwright_ui::dialogs {

struct Dialog {
  std::string id;
  std::string params;  // JSON text

  static Dialog open(SheetApp& app, std::string_view id, std::string params_json);
};

// Draws the open dialog.
void show(SheetApp& app, tk::Context& ctx);

}  // namespace cellwright_ui::dialogs
