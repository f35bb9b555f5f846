// The Sort page: sort levels kept in the dialog's values and read back every frame, and
// "data.sort" run when the user confirms.

#include "cellwright_ui/app.h"
#include "cellwright_ui/widgets.h"
#include "dialogs/json_value.h"

namespace cellwright_ui::dialogs {

namespace {

// Changes only the bytes a to z, so "ab" becomes "AB" while digits and the bytes of non-ASCII
// UTF-8 text pass through as they are.
std::string ascii_upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Draws one level row; answers whether the row asked to be removed.
bool level_row(tk::Ui& ui, Json& level, std::size_t i) {
  // The keyed reads and writes below need an object; a level of any other kind starts over empty
  // and takes the defaults A, values and ascending.
  if (!level.is_object()) level = Json::object();
  const auto tr = [&ui](std::string_view key) { return widgets::tr(ui.ctx(), key); };
  bool remove = false;
  // The widget ids below, such as "column" and "by", repeat in every row; the index keeps the rows
  // apart.
  ui.push_id("level" + std::to_string(i));
  ui.horizontal(
      [&](tk::Ui& row) {
        row.label(tr(i == 0 ? "Sort by" : "Then by"));
        std::string column = text_of(level, "column").value_or("A");
        row.text_edit("column", &column, 50, 1, false);
        level["column"] = ascii_upper(column);
        std::string by = text_of(level, "by").value_or("values");
        const char* shown = by == "cellColor"   ? "Cell Color"
                            : by == "fontColor" ? "Font Color"
                                                : "Cell Values";
        row.combo("by", tr(shown), [&](tk::Ui& list) {
          const std::pair<const char*, const char*> choices[] = {
              {"Cell Values", "values"}, {"Cell Color", "cellColor"}, {"Font Color", "fontColor"}};
          for (const auto& [label, value] : choices) {
            if (list.selectable(by == value, tr(label)).clicked) {
              by = value;
              list.close_popup();
            }
          }
        });
        level["by"] = by;
        // Any order but "desc", a missing one included, counts as ascending and is written back as
        // "asc".
        bool desc = text_of(level, "order") == "desc";
        if (row.radio(!desc, tr("A to Z")).clicked) desc = false;
        if (row.radio(desc, tr("Z to A")).clicked) desc = true;
        level["order"] = desc ? "desc" : "asc";
        remove = row.button("✕").clicked;
      },
      false, -1, true);
  ui.pop_id();
  return remove;
}

}  // namespace

void sort(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok) {
  Json& v = json(d.values);
  bool header = flag_of(v, "header").value_or(true);
  ui.checkbox(&header, widgets::tr(ui.ctx(), "My list has headers"));
  v["header"] = header;
  Json levels = member(v, "levels").is_array() ? member(v, "levels") : Json::array();
  // The removal waits until the loop is over: erasing inside it would shift the rows still to be
  // drawn.
  std::optional<std::size_t> removal;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (level_row(ui, levels[i], i)) removal = i;
  }
  // The last remaining level stays, so its ✕ has no effect.
  if (removal && levels.size() > 1) levels.erase(*removal);
  // The new level has no "by" yet; level_row fills in "values" when it first draws the row.
  if (ui.button(widgets::tr(ui.ctx(), "+ Add Level")).clicked) levels.push_back({{"column", "B"}, {"order", "asc"}});
  // Rows that come or go are laid out from the next frame on.
  if (levels.size() != member(json(d.values), "levels").size()) ui.ctx().request_repaint();
  // Stored after the size check above, which needs the previous list to notice an added or removed
  // row.
  json(d.values)["levels"] = levels;
  bool open = true;
  ok_cancel(ui, ok, open);
  if (ok) app.run_or_alert("data.sort", dump(Json{{"header", header}, {"keys", levels}}));
  // `ok` also tells the caller to close, so Cancel sets it too. This must follow the sort, or
  // Cancel would run it.
  if (!open) ok = true;
}

}  // namespace cellwright_ui::dialogs
