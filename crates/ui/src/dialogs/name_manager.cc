// The Name Manager: the workbook's defined names read afresh every frame, with New and Edit
// through the Define Name dialog and Delete through the engine.

#include "cellwright_ui/app.h"
#include "dialogs/json_value.h"
#include "dialogs/page_parts.h"

namespace cellwright_ui::dialogs {

namespace {

// Counts characters of the JSON text, so the quotes around a string value are part of the 30.
constexpr std::size_t kValueChars = 30;

// The first `n` characters of a UTF-8 text; a cut never splits a character.
std::string first_chars(const std::string& text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size(); ++i) {
    // Continuation bytes (binary 10xxxxxx) are not counted, so the loop can stop at the first byte
    // of a character only. With `n` = 2, "aéb" breaks at the "b", byte 3, and yields "aé".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count++ == n) break;
  }
  return text.substr(0, i);
}

}  // namespace

// A failed command, or an answer that is not a list, gives no rows, so the page then shows the
// same line as for a workbook without names.
std::vector<NameRow> name_rows(SheetApp& app) {
  std::vector<NameRow> out;
  const RunResult r = app.session_run("formulas.nameManager", "{}");
  if (!std::holds_alternative<JsonText>(r)) return out;
  const Json list = json(JsonValue::parse(std::get<JsonText>(r).text));
  if (!list.is_array()) return out;
  for (const Json& n : list) {
    const auto text = [&](const char* key) { return text_of(n, key).value_or(""); };
    // Tested first because indexing a const object needs the key to exist. A missing value shows
    // as empty, a null one as "null".
    const bool has_value = n.is_object() && n.contains("value");
    out.push_back({text("name"), has_value ? first_chars(dump(n["value"]), kValueChars) : "",
                   text("refersTo"), text("scope"), text("comment")});
  }
  return out;
}

void name_manager(SheetApp& app, tk::Ui& ui, Dialog& d, bool& open) {
  const std::vector<NameRow> rows = name_rows(app);
  // The selection is a row index kept in the dialog between frames, while the rows are new on each
  // call. After a delete the same index means the row that moved up, or no row when it is past the
  // end, and Edit and Delete are then faded.
  const NameRow* picked = d.selected < rows.size() ? &rows[d.selected] : nullptr;
  ui.horizontal([&](tk::Ui& row) {
    if (row.button("New…").clicked) app.open_dialog("defineName", "{}");
    // With no row picked the button reports no click, so `picked` is not dereferenced while null.
    if (gated_button(row, "Edit…", picked).clicked) {
      // `oldName` and `oldScope` keep the name's identity while the person edits the other
      // members; `oldName` also makes the registry title the dialog "Edit Name".
      app.open_dialog("defineName", dump(Json{{"name", picked->name},
                                              {"scope", picked->scope},
                                              {"comment", picked->comment},
                                              {"refersTo", picked->refers_to},
                                              {"oldName", picked->name},
                                              {"oldScope", picked->scope}}));
    }
    if (gated_button(row, "Delete", picked).clicked) {
      app.run_or_alert("formulas.deleteName",
                       dump(Json{{"name", picked->name}, {"scope", picked->scope}}));
    }
  });
  ui.space(4);
  ui.scroll_area("names", 260, false, [&](tk::Ui& area) {
    area.grid("names", 4, true, [&](tk::Ui& g) {
      for (const char* head : {"Name", "Value", "Refers To", "Scope"}) g.strong(head);
      g.end_row();
      if (rows.empty()) {
        g.label("No names defined", std::nullopt, std::nullopt, false, true);
        g.end_row();
      }
      for (std::size_t i = 0; i < rows.size(); ++i) {
        // The index keeps rows apart for the toolkit even when two scopes hold the same name.
        g.push_id(std::to_string(i));
        if (g.selectable(i == d.selected, rows[i].name).clicked) d.selected = i;
        g.label(rows[i].value);
        g.label(rows[i].refers_to);
        g.label(rows[i].scope);
        g.pop_id();
        g.end_row();
      }
    });
  });
  // The empty accent caption leaves out the OK place, so just the second flag matters.
  if (button_row(ui, "", " Close ").second) open = false;
}

}  // namespace cellwright_ui::dialogs
