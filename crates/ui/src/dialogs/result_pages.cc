// Small pages: how agents drive the window, the values typed above the active cell, saving a
// copy in another format, and the answer of an engine check shown as indented JSON.

#include <map>

#include "cellwright_engine/display.h"
#include "cellwright_ui/app.h"
#include "cmd/table.h"
#include "dialogs/json_value.h"
#include "dialogs/page_parts.h"

namespace cellwright_ui::dialogs {

void agents(tk::Ui& ui) {
  ui.label(
      "Cellwright is fully drivable by agents. Every menu item, button and gesture is a "
      "command:",
      std::nullopt, std::nullopt, true);
  ui.space(4);
  ui.label("plotvane-data --control 7979        # JSON-lines control channel", std::nullopt,
           mono_font(ui.ctx()));
  ui.space(4);
  ui.label(std::to_string(cellwright_engine::cmd::specs().size()) +
               " engine commands are available. See the README for the control channel's "
               "requests.",
           std::nullopt, std::nullopt, true);
}

namespace {

// The values above the active cell up to the first empty one, each display text once with the
// first value that shows it, in byte order of the texts.
std::map<std::string, cellwright_core::value::Value> pick_list_entries(const SheetApp& app) {
  std::map<std::string, cellwright_core::value::Value> entries;
  const auto* doc = app.active_doc();
  const auto* sheet = app.active_sheet();
  if (!doc || !sheet) return {};
  const auto active = doc->selection.active;
  for (std::uint32_t row = active.row; row > 0; --row) {
    auto v = sheet->value(row - 1, active.col);
    if (v.is_empty()) break;
    std::string text = v.display();
    entries.emplace(std::move(text), std::move(v));
  }
  return entries;
}

}  // namespace

std::vector<std::string> pick_list_values(const SheetApp& app) {
  std::vector<std::string> texts;
  for (const auto& [text, value] : pick_list_entries(app)) texts.push_back(text);
  return texts;
}

void pick_list(SheetApp& app, tk::Ui& ui, bool& open) {
  for (const auto& [text, value] : pick_list_entries(app)) {
    ui.push_id(text);
    if (ui.button(text).clicked) {
      // A text picked goes in as that text: "007" or "1/2" from the column must not come back
      // as a number or a date, nor a text "=A1" as a formula.
      std::string input = text;
      const auto* doc = app.active_doc();
      if (value.is_text() && doc)
        input = cellwright_engine::display::text_as_typed(*doc->workbook, *app.active_sheet(),
                                                          doc->selection.active.row,
                                                          doc->selection.active.col, text);
      app.run_or_alert("cell.set", dump(Json{{"input", input}}));
      open = false;
    }
    ui.pop_id();
  }
}

std::string save_copy_command(std::string_view format) {
  if (format == "html") return "file.exportHtml";
  if (format == "csv") return "file.exportCsv";
  return "file.saveAs";
}

void save_copy(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok, bool& open) {
  const std::string format = text_of(json(d.values), "format").value_or("xlsx");
  ui.label("Save a copy as ." + format);
  std::string path = text_of(json(d.values), "path").value_or("");
  ui.text_edit("saveCopy/path", &path, 320, 1, false);
  json(d.values)["path"] = path;
  ok_cancel(ui, ok, open);
  if (!ok) return;
  std::string target = path;
  if (target.empty()) {
    if (!app.services.pick_save_path) return;
    const auto chosen = app.services.pick_save_path("Copy." + format);
    if (!chosen) return;
    target = *chosen;
  }
  app.run_or_alert(save_copy_command(format), dump(Json{{"path", target}}));
}

std::string result_text(const Dialog& d) {
  if (!d.data) return "null";
  try {
    return json(*d.data).dump(2, ' ', false, Json::error_handler_t::replace);
  } catch (const Json::exception&) {
    return {};
  }
}

void result_view(tk::Ui& ui, const Dialog& d) {
  const std::string text = result_text(d);
  ui.scroll_area("result", 360, false,
                 [&](tk::Ui& area) { area.label(text, std::nullopt, mono_font(area.ctx())); });
}

}  // namespace cellwright_ui::dialogs
