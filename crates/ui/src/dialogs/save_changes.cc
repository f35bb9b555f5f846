// The Save Changes page: asks whether to save a modified workbook before it closes, and closes
// it saved or not, or leaves it open (Cancel, Escape, the close box).

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "dialogs/json_value.h"

namespace cellwright_ui::dialogs {

void save_changes(SheetApp& app, tk::Ui& ui, Dialog& d, bool& open) {
  const auto title = text_of(json(d.values), "title");
  const std::string question =
      std::string(app.ui_state.language.tr("Do you want to save the changes you made to {title}?"));
  std::string text = question;
  if (const auto at = text.find("{title}"); at != std::string::npos)
    text.replace(at, 7, title ? *title : std::string(app.ui_state.language.tr("this workbook")));
  ui.label(text, std::nullopt, std::nullopt, true);
  ui.space(12);
  const json_util::Json force{{"force", true}};
  ui.horizontal([&](tk::Ui& row) {
    if (row.button(app.ui_state.language.tr("Don't Save")).clicked) {
      app.run_or_alert("file.close", force.dump());
      open = false;
    }
    if (row.button(app.ui_state.language.tr("Cancel")).clicked) open = false;
    if (row.button(app.ui_state.language.tr("Save")).clicked && app.commit_edit(0, 0, false, false)) {
      app.run_or_alert("file.save", "{}");
      const auto* doc = app.active_doc();
      if (doc && !doc->modified()) app.run_or_alert("file.close", force.dump());
      open = false;
    }
  });
}

}  // namespace cellwright_ui::dialogs
