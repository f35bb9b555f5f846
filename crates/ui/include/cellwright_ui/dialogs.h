#pragma once
// The dialog registry. The dialogs work builds the forms; the shell opens one dialog at a time.

#include <optional>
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
  std::string params;  // JSON text: the form's values, an object once a field is set
  std::string title;   // the shown title
  std::string tab;     // the current tab's name
  std::string search;  // the search text
  std::optional<std::string> ok_command;  // run with the values when the dialog is confirmed

  static Dialog open(SheetApp& app, std::string_view id, std::string params_json);
};

// Draws the open dialog.
void show(SheetApp& app, tk::Context& ctx);

}  // namespace cellwright_ui::dialogs
