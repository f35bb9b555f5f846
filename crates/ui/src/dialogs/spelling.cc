// The Spelling page: the unknown words the check found when the dialog opened, one at a
// time, each ignored, added to the dictionary or changed in its cell or everywhere.

#include "cellwright_ui/app.h"
#include "dialogs/json_value.h"
#include "dialogs/page_parts.h"

namespace cellwright_ui::dialogs {

void spelling(SheetApp& app, tk::Ui& ui, Dialog& d, bool& open) {
  static const Json kNoData;
  const Json& data = d.data ? json(*d.data) : kNoData;
  if (const auto error = text_of(data, "error")) {
    ui.label(clean_error(*error), std::nullopt, std::nullopt, true);
    return;
  }
  const Json& issues = member(data, "issues");
  if (!issues.is_array() || d.selected >= issues.size()) {
    ui.label("The spelling check is complete for the entire sheet.");
    if (ui.button("OK").clicked) open = false;
    return;
  }
  const Json& entry = issues[d.selected];
  const std::string word = text_of(entry, "word").value_or("");
  const std::string cell = text_of(entry, "cell").value_or("");
  std::string pick = text_of(json(d.values), "pick").value_or("");
  ui.label("Not in Dictionary (" + cell + "):");
  ui.label(word, tk::Color::rgb(0xC4, 0x2B, 0x1C), bold_font(ui.ctx()));
  ui.label("Suggestions:");
  bool any = false;
  if (const Json& s = member(entry, "suggestions"); s.is_array()) {
    for (const Json& item : s) {
      if (!item.is_string()) continue;
      any = true;
      const std::string& text = item.get_ref<const std::string&>();
      ui.push_id(text);
      if (ui.selectable(text == pick, text).clicked) pick = text;
      ui.pop_id();
    }
  }
  if (!any) ui.label("(No suggestions)", std::nullopt, std::nullopt, false, true);
  json(d.values)["pick"] = pick;
  // The sheet follows the entry once, when it comes up: selecting it every frame would fill
  // the journal at the frame rate and take the selection back from the user.
  if (d.followed != d.selected) {
    (void)app.session_run("selection.set", dump(Json{{"cell", cell}}));
    d.followed = d.selected;
  }
  bool advance = false;
  ui.horizontal([&](tk::Ui& row) {
    if (row.button("Ignore Once").clicked) advance = true;
    if (row.button("Add to Dictionary").clicked) {
      (void)app.session_run("review.addToDictionary", dump(Json{{"word", word}}));
      advance = true;
    }
    if (pick.empty()) return;
    if (row.button("Change").clicked) {
      app.run_or_alert("review.changeSpelling",
                       dump(Json{{"cell", cell}, {"word", word}, {"to", pick}}));
      advance = true;
    }
    if (row.button("Change All").clicked) {
      app.run_or_alert("review.changeSpelling",
                       dump(Json{{"word", word}, {"to", pick}, {"all", true}}));
      advance = true;
    }
  });
  if (!advance) return;
  ++d.selected;
  // A replacement chosen for one word is no answer for the next: kept, one Change would
  // write it into another cell.
  json(d.values)["pick"] = "";
  ui.ctx().request_repaint();
}

}  // namespace cellwright_ui::dialogs
