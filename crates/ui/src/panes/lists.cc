// The Watch Window and the Selection pane: each frame they ask the session for their list.

#include "app/json_util.h"
#include "cellwright_formula/printer.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/panes.h"
#include "cellwright_ui/theme.h"

namespace cellwright_ui::panes {

using json_util::Json;

namespace {

// Draws two list panes from JSON that the session returns for a command, asking again on each
// frame and keeping no copy. The buttons send further commands, and lines are built from the list
// fetched in the same frame, so a removed or moved entry shows its old place until the next one.
// Missing text in an entry is drawn as empty.
std::string text_or_empty(const Json& j, const char* key) {
  return json_util::text_at(j, key).value_or("");
}

// A failed command and unreadable text both become JSON null, so callers need only check that they
// got an array.
Json answer(SheetApp& app, std::string_view name, const std::string& params) {
  auto r = app.session_run(name, params);
  if (auto* ok = std::get_if<JsonText>(&r)) return json_util::parse_or_null(ok->text);
  return nullptr;
}

}  // namespace

void watch(SheetApp& app, tk::Ui& ui) {
  // Handled before the list is fetched, so a new watch appears in the same frame. The sheet name
  // is quoted and joined to the active cell, giving a reference that does not depend on which
  // sheet is active later.
  if (ui.button("Add Watch (active cell)").clicked) {
    const auto* doc = app.active_doc();
    const auto* sheet = app.active_sheet();
    if (doc && sheet) {
      const std::string ref =
          cellwright_formula::printer::quote_sheet(sheet->name) + "!" + doc->selection.active.a1();
      (void)app.session_run("formulas.watchWindow", Json{{"add", ref}}.dump());
    }
  }
  const Json list = answer(app, "formulas.watchWindow", "{}");
  ui.grid("watch_grid", 4, true, [&](tk::Ui& g) {
    g.strong("Cell");
    g.strong("Value");
    g.strong("Formula");
    g.label("");
    g.end_row();
    // The heading row stays even when there is no list.
    if (!list.is_array()) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& e = list[i];
      g.push_id(std::to_string(i));
      const std::string cell = text_or_empty(e, "cell");
      g.label(cell);
      g.label(text_or_empty(e, "value"));
      g.label(text_or_empty(e, "formula"));
      // The watch is removed by its cell text, not by its index, so a list that has changed in the
      // session cannot make the button hit a different line.
      if (g.small_button("✕").clicked)
        (void)app.session_run("formulas.watchWindow", Json{{"remove", cell}}.dump());
      g.end_row();
      g.pop_id();
    }
  });
}

void selection(SheetApp& app, tk::Ui& ui) {
  const Json list = answer(app, "arrange.selectionPane", "{}");
  if (!list.is_array() || list.empty()) {
    ui.label("There are no shapes, pictures or charts on this sheet.", {}, {}, true, true);
    return;
  }
  // Walks backwards so the session's last entry stands at the top: three entries come out as 2, 1,
  // 0. Testing before the decrement lets the unsigned index stop cleanly at zero.
  for (std::size_t k = list.size(); k-- > 0;) {
    const Json& e = list[k];
    const std::string kind = text_or_empty(e, "kind");
    const std::string name = text_or_empty(e, "name");
    // The id is accepted whether the JSON holds it as an unsigned number or as a signed one that
    // is not negative. Anything else leaves it at 0.
    std::uint32_t id = 0;
    if (e.is_object() && e.contains("id") && e["id"].is_number_unsigned()) {
      id = static_cast<std::uint32_t>(e["id"].get<std::uint64_t>());
    } else if (e.is_object() && e.contains("id") && e["id"].is_number_integer() &&
               e["id"].get<std::int64_t>() >= 0) {
      id = static_cast<std::uint32_t>(e["id"].get<std::int64_t>());
    }
    ui.push_id(std::to_string(k));
    // Kind goes along with the id in all three commands below, while the selection itself is
    // compared and set by id alone.
    const std::string params = Json{{"id", id}, {"kind", kind}}.dump();
    ui.horizontal([&](tk::Ui& row) {
      if (row.selectable(app.selected_object == id, name).clicked) app.selected_object = id;
      tk::Response up = row.small_button("▲");
      row.tooltip(up, "Bring Forward");
      if (up.clicked) app.run_or_alert("arrange.bringForward", params);
      tk::Response down = row.small_button("▼");
      row.tooltip(down, "Send Backward");
      if (down.clicked) app.run_or_alert("arrange.sendBackward", params);
      tk::Response del = row.small_button("✕");
      row.tooltip(del, "Delete");
      if (del.clicked) app.run_or_alert("object.delete", params);
    });
    ui.pop_id();
  }
}

}  // namespace cellwright_ui::panes
