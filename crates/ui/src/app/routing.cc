// Routing: every user action is a named command with JSON parameters; the window's own
// commands are handled here, the rest go to the session, whose requests to the interface are
// then applied.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/json_util.h"
#include "cellwright_engine/io/files.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/datasheet.h"
#include "cellwright_ui/formula_locale.h"
#include "cmd/data/validation.h"
#include "cmd/solver/solver.h"
#include "plv_base/ascii.h"

namespace cellwright_ui {

using cellwright_core::addr::CellRef;
using json_util::Json;

namespace {

bool is_one_of(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

RunResult ok(const Json& j) { return JsonText{j.dump()}; }

// "Toggle": the parameters' boolean "on", else the opposite of the current value.
bool toggled(const Json& params, bool current) {
  // A non-boolean "on", such as 1 or "true", counts as absent and so flips the value. {"on":true}
  // leaves a setting that is already on as it is.
  return json_util::bool_at(params, "on").value_or(!current);
}

std::string display_title_or_book(const SheetApp& app) {
  const auto* doc = app.active_doc();
  if (!doc) return "Book1";
  const std::string t = doc->display_title();
  return t.empty() ? "Book1" : t;
}

}  // namespace

cellwright_engine::DocState* SheetApp::active_doc() { return session().active_doc(); }
const cellwright_engine::DocState* SheetApp::active_doc() const { return session().active_doc(); }
// Null when there is no document, no workbook, or the active index lies past the sheet list, so
// callers must test it. The pointer is borrowed from the workbook, which keeps ownership.
const cellwright_model::sheet::Sheet* SheetApp::active_sheet() const {
  const auto* doc = active_doc();
  if (!doc || !doc->workbook) return nullptr;
  const auto& wb = *doc->workbook;
  if (wb.active_sheet >= wb.sheets.size()) return nullptr;
  return wb.sheets[wb.active_sheet].get();
}

// An id left over from a deleted object, or from an object on another sheet, counts as no
// selection as long as the active sheet has no object with that id. The stored id is not cleared
// here.
bool SheetApp::object_selected() const {
  const auto* sheet = active_sheet();
  if (!selected_object || !sheet) return false;
  const auto has = [id = *selected_object](const auto& list) {
    return std::any_of(list.begin(), list.end(), [&](const auto& o) { return o.id == id; });
  };
  return has(sheet->charts) || has(sheet->images) || has(sheet->shapes) || has(sheet->slicers);
}

// Tells run_or_alert which commands to drop while an object is selected. The "home." and "edit."
// groups count as acting on cells unless excepted, so a new command there is blocked by default;
// commands of other groups must be listed to be blocked.
bool SheetApp::acts_on_selected_cells(std::string_view command, std::string_view params) {
  const Json p = json_util::parse_or_null(params);
  // The print area set and a page break put where the active cell is, not cleared or reset.
  if (command == "pageLayout.printArea") return !json_util::bool_at(p, "clear").value_or(false);
  // {"reset":true} gives false and the command may run; missing or malformed parameters give true.
  if (command == "pageLayout.breaks") return !json_util::bool_at(p, "reset").value_or(false);
  // The Home tab's sheet commands and the workbook's own add-ins leave the cells alone.
  if (command.starts_with("home."))
    return !is_one_of(command, {"home.insertSheet", "home.deleteSheet", "home.addIns",
                                "home.defaultWidth", "home.newCellStyle"});
  // Finding, going to cells and the history do not change the cells: a search or a jump
  // selects what it finds and so takes the selection from the object.
  if (command.starts_with("edit."))
    return !is_one_of(command,
                      {"edit.undo", "edit.redo", "edit.find", "edit.replace", "edit.goToSpecial"});
  return is_one_of(
      command,
      {"data.sortAscending", "data.sortDescending", "data.sort", "data.filter", "data.filterBy",
       "data.clearFilter", "data.reapply", "data.advancedFilter", "data.removeDuplicates",
       "data.textToColumns", "data.validation", "data.group", "data.ungroup", "data.hideDetail",
       "data.showDetail", "data.subtotal", "data.flashFill", "data.consolidate", "data.dataTable",
       "data.fromTableRange", "data.forecastSheet", "formulas.autoSum", "formulas.insertFunction",
       "formulas.createFromSelection", "formulas.useInFormula", "review.newNote",
       "review.newComment", "review.showNote", "review.deleteComment", "insert.table",
       "insert.pivotTable", "insert.recommendedPivotTables", "insert.checkbox", "insert.symbol",
       "insert.link", "insert.sparkline", "table.insertSlicer", "insert.slicer", "insert.chart",
       "insert.recommendedCharts", "insert.pivotChart"});
}

// The counterpart of acts_on_selected_cells for dialogs, asked by open_dialog. A dialog that is
// not listed is taken to leave the cells alone and opens even with an object selected.
bool SheetApp::dialog_acts_on_selected_cells(std::string_view dialog, std::string_view params) {
  // A picture placed in the active cell, not over the cells.
  if (dialog == "insertPicture")
    return json_util::text_at(json_util::parse_or_null(params), "placement") == "cell";
  return is_one_of(dialog, {"formatCells", "insertCells", "deleteCells", "pasteSpecial",
                            "insertPaste", "series", "rowHeight", "columnWidth", "comment",
                            "pickList", "insertLink", "sort", "subtotal", "textToColumns",
                            "removeDuplicates", "dataValidation", "insertFunction", "sparkline",
                            "cfQuick", "forecastSheet", "defineName", "evaluateFormula",
                            "recommendedCharts"});
}

// The single gate through which this code runs named session commands. The solver check comes
// first, so on_session_command cannot answer a cell-changing command during a search.
RunResult SheetApp::session_run(std::string_view name, std::string params_json) {
  // The search reads the cells as they were when it began, and its solution is written over
  // them when it ends: nothing may change them in between.
  if (solver_run && cellwright_engine::cmd::solver::changes_cells(name))
    return std::string("Solver is running: stop it or let it finish before changing cells.");
  // An answer from the hook ends the call: the session does not see the command, and the selected
  // object is kept even for a "selection." command.
  if (on_session_command) {
    if (auto answer = on_session_command(name, params_json)) return *answer;
  }
  auto r = session().run(name, params_json);
  if (auto* j = std::get_if<cellwright_engine::JsonText>(&r)) {
    // Cells chosen by any road (a key, Go To, Find, a script) take the selection from a
    // selected chart, picture or shape, as a click on a cell does: otherwise the object stays
    // drawn selected, and its contextual tab shown, while keys go to the cells.
    if (name.starts_with("selection.") && name != "selection.stats") selected_object.reset();
    return *j;
  }
  return std::get<std::string>(r);
}

// Runs a command and shows its error instead of returning it. The checks for the datasheet and for
// a selected object live here and not in run or run_command, so callers of those two bypass them.
// Both checks drop the command without a message.
void SheetApp::run_or_alert(std::string_view name, std::string params_json) {
  if (datasheet && !datasheet::allows(name)) return;
  // The cells behind a selected chart, picture or shape are hidden from the user.
  if (object_selected() && acts_on_selected_cells(name, params_json)) return;
  if (services.host_save_as &&
      is_one_of(name, {"file.new", "file.open", "file.close", "file.print", "file.exportPdf"})) {
    // The wording matters: alert looks for "is not available right now" and shows such text as a
    // toast, not as a message.
    alert(std::string(name) + " is not available right now");
    return;
  }
  // With a print service the command opens the print page and its parameters are not used; without
  // one it prints at once.
  if (name == "file.print") {
    if (!services.submit_print_job) {
      print_now(params_json);
    } else {
      open_backstage("print");
    }
    return;
  }
  // With a non-empty "path" this block does nothing more and the export runs below like any other
  // command. Without one the user is asked for a file first.
  if (name == "file.exportPdf" && services.pick_save_path) {
    Json params = json_util::parse_or_null(params_json);
    const auto path = json_util::text_at(params, "path");
    if (!path || path->empty()) {
      // The cell edit in progress is committed before the file is chosen; if that fails, the
      // export stops here.
      if (!commit_edit(0, 0, false, false)) return;
      // A title such as "Budget.xlsx" gives the stem "Budget", so the picker suggests
      // "Budget.pdf".
      std::string stem = std::filesystem::path(display_title_or_book(*this)).stem().string();
      if (stem.empty()) stem = "Book1";
      auto chosen = services.pick_save_path(stem + ".pdf");
      if (!chosen) return;
      const auto target = backstage::export_target(*chosen, "pdf");
      // Empty or malformed parameters arrive as null, and an array cannot be indexed by a string
      // key, so anything but an object is replaced before "path" is set.
      if (!params.is_object()) params = Json::object();
      params["path"] = target.path;
      if (target.ask) {
        // The export is not run yet: its full parameters, path included, are stored with the
        // overwrite question.
        overwrite = backstage::Overwrite{"file.exportPdf", target.path, params.dump(), false};
        return;
      }
      auto r = run_command("file.exportPdf", params.dump());
      if (auto* e = std::get_if<std::string>(&r)) alert(*e);
      return;
    }
  }
  auto r = run(name, std::move(params_json));
  if (auto* e = std::get_if<std::string>(&r)) alert(*e);
}

// Adds clipboard bookkeeping to run_command. The clipboard is read after the command has
// succeeded, so it is read with the command's own text in place; a failed cut or copy leaves both
// remembered texts as they were.
RunResult SheetApp::run(std::string_view name, std::string params_json) {
  RunResult result = run_command(name, std::move(params_json));
  if ((name == "edit.cut" || name == "edit.copy") && std::holds_alternative<JsonText>(result)) {
    own_copy_text = system_clipboard_text();
    // A copy clears cut_text, so an earlier cut is no longer remembered.
    cut_text = name == "edit.cut" ? own_copy_text : std::nullopt;
  }
  return result;
}

// Handles the window's own commands by name and passes the rest to session_run, then applies what
// the session asked of the interface. Errors come back as the string alternative and are not shown
// here.
RunResult SheetApp::run_command(std::string_view name, std::string params_json) {
  // The view state must be stored before the save command runs further down, or the save would go
  // ahead without the latest state.
  if (is_one_of(name, {"file.save", "file.saveAs", "file.saveBytes"})) store_view_state();
  const bool commits_text_box =
      name.starts_with("file.") ||
      is_one_of(name,
                {"edit.undo", "edit.redo", "sheet.new", "sheet.next", "sheet.move", "sheet.hide",
                 "sheet.unhide", "sheet.activate", "sheet.previous", "object.move", "object.delete",
                 "view.newWindow", "window.activate", "view.hideWindow", "view.unhideWindow",
                 "home.insertSheet", "home.deleteSheet"});
  if (commits_text_box) {
    // Text being typed in a text box is committed before commands that save, undo or switch sheets
    // and windows. If the commit fails, the command is not run and the caller gets the commit
    // error.
    if (auto err = text_box::commit(*this); !err.ok()) return err.error();
  }
  // Malformed text becomes null, so commands with optional parameters fall back to their defaults:
  // view.darkMode with broken JSON simply toggles.
  const Json params = json_util::parse_or_null(params_json);
  UiState& s = ui_state;

  if (name == "view.theme") {
    const auto mode = json_util::text_at(params, "mode");
    if (mode == "light") {
      s.dark = false, s.system_theme = false;
    } else if (mode == "dark") {
      s.dark = true, s.system_theme = false;
    } else if (mode == "system") {
      // s.dark keeps its last value; it is not consulted for the reported mode while system_theme
      // is set.
      s.system_theme = true;
    } else {
      return std::string("theme mode must be system, light, or dark");
    }
    return ok({{"mode", s.system_theme ? "system" : s.dark ? "dark" : "light"}});
  }
  if (name == "view.darkMode") {
    // While the system theme is followed, the toggle starts from effective_dark, not from the
    // stored choice. If effective_dark is true and s.dark false, a plain toggle gives light, and
    // the system theme is no longer followed.
    const bool current = s.system_theme ? effective_dark : s.dark;
    s.dark = toggled(params, current);
    s.system_theme = false;
    return ok({{"on", s.dark}});
  }
  if (name == "view.animations") {
    s.animations = toggled(params, s.animations);
    return ok({{"on", s.animations}});
  }
  if (name == "options.autoComplete") {
    s.autocomplete = toggled(params, s.autocomplete);
    return ok({{"on", s.autocomplete}});
  }
  if (name == "view.collapseRibbon") {
    s.ribbon_collapsed = !s.ribbon_collapsed;
    return ok(nullptr);
  }
  if (name == "ui.ribbonTab") {
    s.ribbon_tab = json_util::text_at(params, "tab").value_or("Home");
    return ok(nullptr);
  }
  // No page opens home; a blank page, "none" or "close" closes the File view. An unknown name is
  // refused and leaves the view as it was.
  if (name == "ui.backstage") {
    const auto page = json_util::text_at(params, "page");
    if (!page) {
      open_backstage("home");
    } else {
      const std::string t(plv_base::ascii::trim_c_space(*page));
      if (t.empty() || t == "none" || t == "close") {
        backstage.reset();
      } else if (backstage::parse_page(t)) {
        open_backstage(t);
      } else {
        return "unknown File page " + Json(t).dump() +
               " (use home, new, open, info, saveAs, print, export, options or close)";
      }
    }
    // Reports the page that is open after the request, or null when the view is closed.
    return ok({{"page", backstage ? Json(std::string(backstage::page_name(backstage->page)))
                                  : Json(nullptr)}});
  }
  if (name == "view.interfaceScale") {
    // contains must be asked first: params is const, and indexing a const JSON object with a
    // missing key is undefined.
    const Json* p = params.is_object() && params.contains("percent") ? &params["percent"] : nullptr;
    std::optional<std::uint16_t> value;
    if (p && p->is_number()) {
      // Rounding and clamping come before the cast, so the value fits 16 bits: 133.4 gives 133, 20
      // gives 75 and 1e9 gives 200. A number written as a string, such as "120", is refused.
      value = static_cast<std::uint16_t>(std::clamp(std::round(p->get<double>()), 75.0, 200.0));
    } else if (p && p->is_string() && plv_base::ascii::iequal(p->get<std::string>(), "auto")) {
      value = 100;
    }
    if (!value) return std::string("missing `percent` (75–200, or \"auto\")");
    s.interface_scale = *value;
    return ok({{"percent", *value}});
  }
  if (name == "app.language.set") {
    std::optional<std::string> tag;
    bool had_key = false;
    // The first key present decides, even if its value is no string: {"language":5,"code":"es"} is
    // refused, and "code" is not tried.
    for (const char* key : {"language", "code"}) {
      if (params.is_object() && params.contains(key)) {
        had_key = true;
        tag = json_util::text_at(params, key);
        break;
      }
    }
    (void)had_key;
    const auto lang = tag ? i18n::Language::from_tag(*tag) : std::nullopt;
    if (!lang) {
      return "unknown language " + Json(tag.value_or("")).dump() +
             " (use \"en\", \"es\", \"zh\", \"ja\", \"ko\", \"ru\", \"pt\", \"de\", \"cs\", \"fr\" "
             "or \"sr\")";
    }
    s.language = *lang;
    return ok({{"language", std::string(lang->tag())}});
  }
  if (name == "app.language.english") {
    s.language = i18n::Language(i18n::Language::Code::En);
    return ok({{"language", "en"}});
  }
  if (name == "app.language.japanese") {
    s.language = i18n::Language(i18n::Language::Code::Ja);
    return ok({{"language", "ja"}});
  }
  if (name == "ui.dialog") {
    open_dialog(json_util::text_at(params, "name").value_or(""),
                params.is_null() ? "{}" : params.dump());
    // open_dialog can refuse silently and leave an earlier dialog open, so this names whichever
    // dialog is open now, which need not be the one requested.
    return ok({{"dialog", dialog ? Json(dialog->id) : Json(nullptr)}});
  }
  if (name == "ui.notice") {
    if (!notice) return ok(nullptr);
    Json action = nullptr;
    if (notice->action) action = Json::array({notice->action->first, notice->action->second});
    return ok({{"action", action},
               {"kind", notice->warning ? "warning" : "info"},
               {"text", notice->text}});
  }
  if (name == "ui.notice.dismiss") {
    notice.reset();
    return ok(nullptr);
  }
  if (name == "ui.message.dismiss") {
    message.reset();
    return ok(nullptr);
  }
  if (name == "ui.printSubmit") return submit_print(params_json);
  if (name == "ui.printSettings") {
    return printing::settings(print, params_json, services.discover_printers);
  }

  // params_json is passed as a copy. From here on the command belongs to the session; the code
  // below only reacts to its answer, and the result is returned unchanged.
  RunResult result = session_run(name, params_json);
  // Runs after a refusal too, so requests queued by a failed command are still applied.
  after_engine();
  if (auto* j = std::get_if<JsonText>(&result)) {
    const Json r = json_util::parse_or_null(j->text);
    // An answer without "path" means the PDF came back as base64 instead of being written to a
    // file, so the decoded bytes go to the host. If decoding fails, nothing is saved here.
    if (name == "file.exportPdf" && r.is_object() && !r.contains("path") && services.save_bytes) {
      if (auto b64 = json_util::text_at(r, "base64")) {
        if (auto bytes = cellwright_engine::io::base64_decode(*b64)) {
          std::filesystem::path n(display_title_or_book(*this));
          n.replace_extension("pdf");
          services.save_bytes(n.string(), std::move(*bytes));
        }
      }
    }
    // The new chart becomes the selected object, so cell commands given through run_or_alert are
    // held back until the selection changes.
    if (name == "insert.chart" && r.is_object() && r.contains("chart") &&
        r["chart"].is_number_integer()) {
      const auto v = r["chart"];
      // Signed and unsigned values are tested apart so that a negative id is not read as a huge
      // one. 4294967295 is accepted; 4294967296 and -1 leave the selection alone.
      const bool in_range = v.is_number_unsigned()
                                ? v.get<std::uint64_t>() < (1ull << 32)
                                : v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() < (1ll << 32);
      if (in_range) selected_object = static_cast<std::uint32_t>(v.get<std::uint64_t>());
    }
    // A trace run from anywhere (its button, its key tip, a script) leaves its arrows for the
    // grid to draw; removing them takes them away.
    if (name == "formulas.tracePrecedents" || name == "formulas.traceDependents") {
      keep_trace(name, j->text);
    } else if (name == "formulas.removeArrows") {
      // This drops the traces of every sheet and document, not just those of the active sheet.
      traces.clear();
    } else if (name == "data.circleInvalid") {
      keep_invalid_circles(j->text);
    }
  }
  return result;
}

// Applies the requests the session has queued, in their order.
void SheetApp::after_engine() {
  std::vector<cellwright_engine::UiRequest> queue;
  // The queue is taken out before the loop because a request can come back here: a "saveAs" dialog
  // may run file.save, which calls after_engine again. That inner call works on the session's own
  // list, so this loop is not disturbed and no request is applied twice.
  queue.swap(session().ui_requests);
  for (auto& req : queue) {
    using K = cellwright_engine::UiRequest::Kind;
    switch (req.kind) {
      case K::Dialog:
        open_dialog(req.text, req.payload.value_or("{}"));
        break;
      case K::Alert:
        message = std::make_pair(std::string(kAppTitle), req.text);
        break;
      case K::Edit: {
        std::optional<std::string> initial = req.payload;
        if (const auto* doc = active_doc(); doc && initial) {
          // The session's text is converted to the form shown for the interface language before
          // editing starts. Without a payload, the edit begins with no initial text.
          initial = formula_locale::display_template(*initial, ui_state.language.is_spanish(),
                                                     *doc->workbook, doc->workbook->active_sheet);
        }
        begin_edit(initial, false);
        break;
      }
      case K::OpenUrl:
        open_link_checked(req.text);
        break;
    }
  }
}

// Does not open the link itself; an accepted address waits in pending_link for the user's answer.
// Without an open_link service the request is dropped silently.
void SheetApp::open_link_checked(const std::string& url) {
  if (!services.open_link) return;
  // Links come from opened files: only web and mail addresses open, and only after the user
  // said yes.
  auto lower = url;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!(lower.starts_with("http://") || lower.starts_with("https://") ||
        lower.starts_with("mailto:"))) {
    message = std::make_pair(std::string(kAppTitle),
                             "This link was not opened: only web and mail links open.");
    return;
  }
  pending_link = url;
}

// Checks run in a fixed order: host requests, the datasheet, a selected object, then the text box
// commit. File dialogs and File pages are handled here, and other ids go to the dialog registry.
// An early return leaves the current dialog as it is.
void SheetApp::open_dialog(std::string_view id, std::string params_json) {
  if (id.starts_with("host:")) {
    // "host:about" stores "about" for the host. This precedes the datasheet check, so host
    // requests pass even while a datasheet is open.
    host_request = std::string(id.substr(5));
    return;
  }
  // The "dialog:" prefix keeps dialog ids apart from command names in the datasheet's rules: the
  // dialog "sort" is asked about as "dialog:sort".
  if (datasheet && !datasheet::allows("dialog:" + std::string(id))) return;
  if (object_selected() && dialog_acts_on_selected_cells(id, params_json)) return;
  if (auto err = text_box::commit(*this); !err.ok()) {
    message = std::make_pair(std::string("Text Box"), clean_error(err.error()));
    return;
  }
  const Json params = json_util::parse_or_null(params_json);
  if (id == "open") {
    if (services.host_open) {
      services.host_open();
    } else if (services.pick_open_path) {
      if (auto p = services.pick_open_path()) open_path(*p);
    }
    return;
  }
  // Tries the host's own Save As first, then a path picker, then handing over the bytes. With none
  // of the three services nothing happens.
  if (id == "saveAs") {
    const std::string suggested = display_title_or_book(*this);
    if (services.host_save_as) {
      services.host_save_as();
    } else if (services.pick_save_path) {
      if (auto p = services.pick_save_path(suggested)) {
        std::filesystem::path path(*p);
        // "Budget" becomes "Budget.xlsx", while "Budget.csv" keeps its extension.
        if (!path.has_extension()) path += ".xlsx";
        // Going through run_or_alert shows a failed save to the user and applies the same checks
        // as a direct file.save.
        run_or_alert("file.save", Json{{"path", path.string()}}.dump());
      }
    } else if (services.save_bytes) {
      auto r = run_command("file.saveBytes", R"({"format":"xlsx"})");
      if (auto* j = std::get_if<JsonText>(&r)) {
        const Json v = json_util::parse_or_null(j->text);
        if (auto b64 = json_util::text_at(v, "base64")) {
          if (auto bytes = cellwright_engine::io::base64_decode(*b64)) {
            services.save_bytes(json_util::text_at(v, "name").value_or("Book.xlsx"),
                                std::move(*bytes));
          }
        }
      }
    }
    return;
  }
  if (id == "options") {
    open_backstage("options");
    return;
  }
  if (id == "backstage") {
    const auto page = json_util::text_at(params, "page");
    // An unknown page falls back to home here, whereas the ui.backstage command refuses it.
    open_backstage(page && backstage::parse_page(*page) ? *page : "home");
    return;
  }
  // The registry's answer replaces the open dialog, also when it is nothing.
  auto opened = dialogs::Dialog::open(*this, id, params.is_null() ? "{}" : params.dump());
  // The new dialog is built in a local first, so the old one is still in place while Dialog::open
  // works with the app.
  dialog = std::move(opened);
}

void SheetApp::alert(std::string_view error) {
  if (error.find("is not available right now") != std::string_view::npos) {
    // The session's refusal names its command; a person is told only the reason after it.
    toast = std::make_pair(clean_error(error), now());
    return;
  }
  message = std::make_pair(std::string(kAppTitle), clean_error(error));
}

// Stores the arrows with the cell they start from, its input text and the document revision, which
// refresh_traces uses later. Without an active document and sheet the trace has no origin; it is
// then not matched with others, and refresh_traces leaves it alone.
void SheetApp::keep_trace(std::string_view command, std::string arrows_json) {
  Trace t{std::string(command), std::move(arrows_json), std::nullopt, 0};
  const auto* doc = active_doc();
  const auto* sheet = active_sheet();
  if (doc && sheet) {
    const auto at = doc->selection.active;
    t.origin = TraceOrigin{doc->uid, doc->workbook->active_sheet, at.row, at.col,
                           sheet->input_text(at.row, at.col)};
    t.revision = doc->revision;
  }
  // The same trace again replaces its arrows where they are, so they are not drawn twice.
  const auto same = std::find_if(traces.begin(), traces.end(), [&](const Trace& o) {
    // Precedents and dependents of one cell are separate traces because the command is compared
    // too. The formula text is not, so tracing again after an edit still replaces the old entry.
    return o.command == t.command && o.origin && t.origin && o.origin->doc == t.origin->doc &&
           o.origin->sheet == t.origin->sheet && o.origin->row == t.origin->row &&
           o.origin->col == t.origin->col;
  });
  if (same != traces.end()) {
    *same = std::move(t);
  } else {
    traces.push_back(std::move(t));
  }
}

// Runs each outdated trace of the active sheet again and keeps the arrows that still hold. Traces
// on other sheets keep their old revision, so they are checked once their sheet is active.
void SheetApp::refresh_traces() {
  const auto* doc = active_doc();
  if (!doc || traces.empty()) return;
  const std::size_t si = doc->workbook->active_sheet;
  std::erase_if(traces, [&](Trace& t) {
    if (!t.origin || t.origin->doc != doc->uid || t.origin->sheet != si ||
        t.revision == doc->revision)
      return false;
    // Recorded before the outcome is known, so each trace is checked once per revision, not on
    // each call.
    t.revision = doc->revision;
    const std::string cell = cellwright_core::addr::CellRef{t.origin->row, t.origin->col}.a1();
    // The cell is named because the active cell may have moved since. session_run is used rather
    // than run_command, which would call keep_trace and change the list while erase_if is walking
    // it.
    const RunResult again = session_run(t.command, Json{{"cell", cell}}.dump());
    const auto* ok = std::get_if<JsonText>(&again);
    const Json now = ok ? json_util::parse_or_null(ok->text) : Json(nullptr);
    const Json before = json_util::parse_or_null(t.arrows);
    // Returning true removes the trace: an error or a non-array answer drops it. If just the
    // stored arrows are unreadable, it stays unchanged.
    if (!now.is_array() || !before.is_array()) return !now.is_array();
    // Arrows can disappear but are not added: with A and B stored and B and C in the new answer, B
    // alone remains.
    Json kept = Json::array();
    for (const Json& arrow : before)
      if (std::find(now.begin(), now.end(), arrow) != now.end()) kept.push_back(arrow);
    if (kept.empty()) return true;
    t.arrows = kept.dump();
    if (const auto* sheet = active_sheet())
      t.origin->formula = sheet->input_text(t.origin->row, t.origin->col);
    return false;
  });
}

namespace {

// The cells named by the "invalid" list of a Circle Invalid Data answer.
std::vector<CellRef> invalid_cells(const Json& answer) {
  std::vector<CellRef> cells;
  // For anything but an object, end() stands for "not found", so one test below covers both cases.
  // Entries that are no strings or do not parse as a cell are skipped.
  const auto list = answer.is_object() ? answer.find("invalid") : answer.end();
  if (list == answer.end() || !list->is_array()) return cells;
  for (const Json& a1 : *list)
    if (a1.is_string())
      if (auto c = CellRef::parse(a1.get<std::string>())) cells.push_back(*c);
  return cells;
}

}  // namespace

// Replaces the earlier circles as a whole, whichever sheet they were on. An answer naming no cells
// still replaces them, with an empty list.
void SheetApp::keep_invalid_circles(std::string_view answer_json) {
  const auto* doc = active_doc();
  if (!doc) return;
  invalid_circles = InvalidCircles{doc->uid, doc->workbook->active_sheet, doc->revision,
                                   invalid_cells(json_util::parse_or_null(answer_json))};
}

// Works like refresh_traces: it acts when the circled sheet is active and the document revision
// has changed, and it records the revision first so that one change leads to one check.
void SheetApp::refresh_invalid_circles() {
  const auto* doc = active_doc();
  if (!invalid_circles || !doc) return;
  auto& rings = *invalid_circles;
  if (rings.doc != doc->uid || rings.sheet != doc->workbook->active_sheet ||
      rings.revision == doc->revision)
    return;
  rings.revision = doc->revision;
  // The engine's own check, called without the command so that no journal entry is made
  // for a look the user did not ask for.
  const auto again = cellwright_engine::cmd::data::circle_invalid(session(), Json::object());
  const auto* now = std::get_if<Json>(&again);
  // A failed check counts as no invalid cells, so all circles go.
  const std::vector<CellRef> still = now ? invalid_cells(*now) : std::vector<CellRef>{};
  // Circles are removed but not added: with A1 and B2 circled and B2 and C3 now invalid, B2 alone
  // stays circled.
  std::erase_if(rings.cells, [&](const CellRef& c) {
    return std::find(still.begin(), still.end(), c) == still.end();
  });
  if (rings.cells.empty()) invalid_circles.reset();
}

}  // namespace cellwright_ui
