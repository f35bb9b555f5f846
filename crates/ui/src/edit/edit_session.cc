// The cell edit session, the clipboard, opening files and the remembered scroll positions.

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/json_util.h"
#include "cellwright_engine/display.h"
#include "cellwright_model/line_index.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/formula_locale.h"
#include "cmd/data/validation.h"
#include "plv_base/ascii.h"

namespace cellwright_ui {

using json_util::Json;

namespace {

// Turns typed entries, clipboard text and file paths into engine commands, and keeps the UI state
// around them. An edit starts in begin_edit, lives in `edit`, and ends in commit_edit, which
// checks the entry, writes it and then moves the selection. Copying records what was cut so that a
// later paste can tell the window's own text from text copied elsewhere. Opening goes through
// open_path to after_open, which refreshes the recent list and the notice. Scroll offsets are kept
// in `views` per document and sheet, and are converted to and from a top left cell when the view
// is stored or first needed.
std::string lower(std::string_view s) {
  std::string o(s);
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

// Drops a carriage return only when a line feed follows, so "a\r\nb\rc" becomes "a\nb\rc". Cut
// text and text read from the system clipboard both pass through here, which lets them be compared
// whatever line ends the platform uses.
std::string crlf_to_lf(std::string_view s) {
  std::string o;
  o.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    o += s[i];
  }
  return o;
}

// The result is a view into the caller's string, so that string has to outlive it and stay
// unchanged while the view is in use.
std::string_view trim_newlines_end(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// A range that is one cell, or exactly one merged area, which stands for one cell.
bool one_cell(const cellwright_model::sheet::Sheet* sheet,
              const cellwright_core::addr::RangeRef& r) {
  if (r.start == r.end) return true;
  // The range has to equal the merged area exactly. With A1:B2 merged, A1:B2 counts as one cell,
  // but A1:B3 does not.
  const auto* m = sheet ? sheet->merge_at(r.start.row, r.start.col) : nullptr;
  return m && *m == r;
}

}  // namespace

// Starts an edit at the active cell. With `initial` the given text replaces the content and the
// mode is Enter; without it the present content is loaded and the mode is Edit. Nothing starts
// when there is no document or sheet.
void SheetApp::begin_edit(std::optional<std::string> initial, bool caret) {
  // An open text box is committed first. If that fails, its error is shown and no cell edit
  // begins, so the text box's problem is dealt with before another edit exists.
  if (auto err = text_box::commit(*this); !err.ok()) {
    message = std::make_pair(std::string("Text Box"), clean_error(err.error()));
    return;
  }
  const auto* doc = active_doc();
  const auto* sheet = active_sheet();
  if (!doc || !sheet) return;
  std::uint32_t row = doc->selection.active.row, col = doc->selection.active.col;
  // Any cell of a merged area edits the area's first cell: with B2:C3 merged and C3 active, the
  // edit is for B2.
  if (const auto* m = sheet->merge_at(row, col)) row = m->start.row, col = m->start.col;
  const bool has_picture = sheet->cell_pictures.count({row, col}) > 0;
  // A cell picture has no text to load, so only typing, which brings its own text, may start an
  // edit there.
  if (!initial && has_picture) return;
  const bool spanish = ui_state.language.is_spanish();
  std::string current;
  if (!has_picture) {
    const auto* cell = sheet->cells.get(row, col);
    if (cell && cell->formula) {
      // Formulas are shown in the user's language. commit_edit turns them back with
      // formula_locale::canonical, using the `spanish` flag stored in the edit state, so a
      // language change during the edit does not alter how the entry is read.
      current = formula_locale::display(cell->input_text(), spanish, *doc->workbook,
                                        doc->workbook->active_sheet);
    } else {
      current = cellwright_engine::display::edit_text(*doc->workbook, *sheet, row, col);
    }
  }
  const bool typing = initial.has_value();
  // The caret flag says the entry starts in the formula bar rather than over the cell.
  editor::EditState st = editor::EditState::make(doc->workbook->active_sheet, row, col,
                                                 typing ? *initial : current, typing, caret);
  st.spanish = spanish;
  if (typing && ui_state.autocomplete && !st.is_formula())
    st.column_hint = editor::column_completion(*sheet, row, col, st.text);
  edit = std::move(st);
  session().mode = typing ? cellwright_engine::Mode::Enter : cellwright_engine::Mode::Edit;
}

// Returns true when no edit is left open, including when there was none, and false when the entry
// was refused and the edit is open again. Callers should therefore not carry on with an action
// that needs the edit finished after a false. `dr` and `dc` give the move afterwards, and 0, 0
// stays put.
bool SheetApp::commit_edit(int dr, int dc, bool array, bool fill) {
  if (!edit) return true;
  // The edit is taken out and the mode set to Ready before any command runs. Each path that
  // refuses the entry must therefore go through put_back, or the user's text is lost.
  editor::EditState st = std::move(*edit);
  edit.reset();
  session().mode = cellwright_engine::Mode::Ready;
  std::string entry = st.text;
  if (st.column_hint && lower(*st.column_hint).starts_with(lower(st.text))) entry = *st.column_hint;
  auto put_back = [&] {
    // Restores the text as it was typed, not the converted entry, and in Edit mode even if the
    // edit began by typing.
    edit = st;
    session().mode = cellwright_engine::Mode::Edit;
    return false;
  };
  const auto* doc = active_doc();
  if (doc) {
    // Conversion comes before validation, so the rules and the engine both see the canonical form
    // rather than the localized one.
    auto conv =
        formula_locale::canonical(entry, st.spanish, *doc->workbook, st.sheet, st.row, st.col);
    if (auto* e = std::get_if<formula_locale::Error>(&conv)) {
      message = std::make_pair(std::string(kAppTitle), e->text);
      return put_back();
    }
    if (auto* s = std::get_if<std::string>(&conv)) entry = *s;
    if (auto fail = cellwright_engine::cmd::data::check_validation(*doc->workbook, st.sheet, st.row,
                                                                   st.col, entry)) {
      // Only a Stop rule refuses the entry. The other styles show their message as a toast and the
      // entry is still written.
      if (fail->rule.error_style == cellwright_model::features::ErrorStyle::Stop) {
        const std::string& title = fail->rule.error_title;
        message = std::make_pair(title.empty() ? std::string(kAppTitle) : title, fail->message);
        return put_back();
      }
      toast = std::make_pair(fail->message, now());
    }
  }
  RunResult r = JsonText{"null"};
  bool wrote = true;
  // A fill hands the entry to the whole range command, so the check below for an unchanged empty
  // cell does not apply to it.
  if (fill) {
    r = session_run("range.fill", Json{{"input", entry}}.dump());
  } else {
    bool holds = false;
    if (doc && st.sheet < doc->workbook->sheets.size()) {
      const auto* cell = doc->workbook->sheets[st.sheet]->cells.get(st.row, st.col);
      holds = cell && (cell->formula || !cell->value.is_empty());
    }
    // Committing nothing into a cell that holds nothing runs no command. An empty entry over a
    // value or formula still goes through, because that is how the content is cleared.
    if (!array && entry.empty() && !holds) {
      wrote = false;
    } else {
      const std::string a1 = cellwright_core::addr::CellRef(st.row, st.col).a1();
      r = session_run("cell.set", Json{{"array", array}, {"cell", a1}, {"input", entry}}.dump());
    }
  }
  if (wrote) {
    if (auto* e = std::get_if<std::string>(&r)) {
      message = std::make_pair(std::string(kAppTitle), clean_error(*e));
      return put_back();
    }
  }
  // The selection moves only after a successful write, so a refused entry leaves it on the cell
  // being edited.
  if (dr != 0 || dc != 0) move_after_enter(dr, dc);
  after_engine();
  return true;
}

bool SheetApp::one_cell_selected() const {
  const auto* doc = active_doc();
  return doc && doc->selection.ranges.size() == 1 &&
         one_cell(active_sheet(), doc->selection.ranges[0]);
}

// Moves the selection after an entry. With several cells selected it steps through the selection,
// by row when `dc` is set; otherwise it moves the active cell, and Enter after a run of Tabs
// returns to the column where the run began.
void SheetApp::move_after_enter(int dr, int dc) {
  const auto* doc = active_doc();
  const bool single = one_cell_selected();
  // The run is taken and cleared up front, so anything but another single step to the right ends
  // it.
  std::optional<TabRun> run = std::exchange(tab_run, std::nullopt);
  if (doc && !single) {
    (void)session_run("selection.next",
                      Json{{"byRow", dc != 0}, {"forward", dr > 0 || dc > 0}}.dump());
  } else if (doc) {
    const auto at = doc->selection.active;
    // The run counts only if the active cell is still where the last Tab left it; selecting
    // another cell in between breaks it.
    const bool in_run = run && run->row == at.row && run->col == at.col;
    // Tab from B2 to C2 and D2 records B as first_col, so Enter on D2 selects B3 instead of D3.
    if (dr == 1 && dc == 0 && in_run && at.col != run->first_col) {
      const std::string below = cellwright_core::addr::CellRef(at.row + 1, run->first_col).a1();
      (void)session_run("selection.set", Json{{"cell", below}}.dump());
    } else {
      (void)session_run("selection.move", Json{{"dc", dc}, {"dr", dr}}.dump());
      if (dr == 0 && dc == 1) {
        const auto* now = active_doc();
        // No run is recorded when the column did not change, as when the move could not go further
        // right.
        if (now && now->selection.active.col != at.col)
          tab_run = TabRun{in_run ? run->first_col : at.col, now->selection.active.row,
                           now->selection.active.col};
      }
    }
  }
  scroll_to_active = true;
}

// Gives the text for the name box: a visible defined name that refers to exactly the last selected
// range, else the size while dragging, else the active cell's address.
std::string SheetApp::name_box_text() const {
  const auto* doc = active_doc();
  if (!doc) return {};
  const auto& sel = doc->selection;
  const cellwright_core::addr::RangeRef range =
      sel.ranges.empty() ? cellwright_core::addr::RangeRef::single(sel.active) : sel.ranges.back();
  const auto* sheet = active_sheet();
  for (const auto& dn : doc->workbook->names) {
    // Hidden names (a saved Solver model's solver_opt, say) are the workbook's own records.
    if (dn.hidden) continue;
    std::string ref;
    for (char c : dn.formula) {
      if (c != '$') ref += c;
    }
    // "=Data!$A$1:$B$3" has become "=Data!A1:B3" by here. The equals sign goes next, then the
    // sheet part is split at the last exclamation mark and must match the active sheet, ignoring
    // case, which leaves "A1:B3" to parse.
    std::string_view part = ref;
    if (!part.empty() && part.front() == '=') part.remove_prefix(1);
    const std::size_t bang = part.rfind('!');
    if (bang != std::string_view::npos) {
      std::string_view sh = part.substr(0, bang);
      while (!sh.empty() && sh.front() == '\'') sh.remove_prefix(1);
      while (!sh.empty() && sh.back() == '\'') sh.remove_suffix(1);
      if (!sheet || !plv_base::ascii::iequal(sh, sheet->name)) continue;
      part = part.substr(bang + 1);
    }
    auto parsed = cellwright_core::addr::RangeRef::parse(part);
    if (parsed && *parsed == range) return dn.name;
  }
  if (selection_dragging && !one_cell(sheet, range)) {
    // Both ends are inclusive, hence the added 1: dragging from A1 to C4 shows "4R x 3C".
    return std::to_string(range.end.row - range.start.row + 1) + "R x " +
           std::to_string(range.end.col - range.start.col + 1) + "C";
  }
  return sel.active.a1();
}

void SheetApp::copy_to_clipboard(tk::Context& ctx, std::string_view name) {
  // A selected chart, picture or shape is what the user means to copy or cut, not the cell
  // hidden behind it; objects do not go on the clipboard, so the cells and the clipboard are
  // left as they were.
  if (object_selected()) return;
  auto r = run_command(name, Json{{"html", static_cast<bool>(services.set_clipboard_html)}}.dump());
  if (auto* e = std::get_if<std::string>(&r)) {
    alert(*e);
    return;
  }
  const Json v = json_util::parse_or_null(std::get<JsonText>(r).text);
  const auto text = json_util::text_at(v, "text");
  if (!text) return;
  own_copy_text.reset();
  // Anything but a cut clears the remembered cut text, so a copy made after a cut is not taken for
  // that cut when pasted.
  cut_text = name == "edit.cut" ? std::optional<std::string>(crlf_to_lf(*text)) : std::nullopt;
  // If the HTML clipboard takes the data, the plain text has gone with it and the method ends
  // there. If it fails, the window's plain text copy is used instead.
  if (auto html = json_util::text_at(v, "html"); html && services.set_clipboard_html) {
    auto err = services.set_clipboard_html(*html, *text);
    if (err.ok()) return;
    std::fprintf(stderr, "HTML clipboard unavailable; copying plain text: %s\n",
                 err.error().c_str());
  }
  ctx.copy_text(*text);
}

// Copies text out of an entry. The clipboard no longer holds cells afterwards, so both records of
// the window's own cell copies are dropped.
void SheetApp::copy_entry_text(tk::Context& ctx, const std::string& text) {
  own_copy_text.reset();
  cut_text.reset();
  // The host's clipboard owner is also where the window reads the clipboard back from; with
  // no HTML it offers the plain text alone.
  if (services.set_clipboard_html) {
    auto err = services.set_clipboard_html(std::string(), text);
    if (err.ok()) return;
    std::fprintf(stderr, "Clipboard unavailable; copying through the window: %s\n",
                 err.error().c_str());
  }
  ctx.copy_text(text);
}

// Gives no value when the service is absent, has nothing or returns an empty string, so callers
// need only one test for "no text".
std::optional<std::string> SheetApp::system_clipboard_text() {
  if (!services.clipboard_text) return std::nullopt;
  auto t = services.clipboard_text();
  if (!t || t->empty()) return std::nullopt;
  return crlf_to_lf(*t);
}

std::optional<std::string> SheetApp::entry_paste_text() {
  auto t = system_clipboard_text();
  // The window's own copy of cells ends its last row with a line break that belongs to no
  // cell; the entry takes the cells' text without it, as pasting them into a cell would.
  const auto& clip = session().clipboard;
  // Both sides are trimmed before comparing, so "5\n" is cut to "5" only when the session's
  // clipboard holds the same text. Text from elsewhere keeps its final line break.
  if (t && clip && trim_newlines_end(clip->text) == trim_newlines_end(*t))
    t->resize(trim_newlines_end(*t).size());
  return t;
}

void SheetApp::paste_from_clipboard() {
  // Nothing is pasted over cells the selected object hides from the user.
  if (object_selected()) return;
  const auto t = system_clipboard_text();
  // With no text to read, the command gets no parameters and the engine works from its own state.
  if (!t) {
    run_or_alert("edit.paste", "{}");
    return;
  }
  // The session's clipboard is used only while the system clipboard still holds the text recorded
  // in own_copy_text. Otherwise the text is treated as coming from outside.
  if (!session().clipboard || !own_copy_text || *t != *own_copy_text) {
    paste_external(*t);
    return;
  }
  run_or_alert("edit.paste", "{}");
}

void SheetApp::paste_external(const std::string& text) {
  if (cut_text) {
    // Different text means something else was copied since the cut, so the cut is forgotten. The
    // same text with no session clipboard left is not passed on as new content; the command runs
    // without it.
    if (trim_newlines_end(*cut_text) != trim_newlines_end(text)) {
      cut_text.reset();
    } else if (!session().clipboard) {
      run_or_alert("edit.paste", "{}");
      return;
    }
  }
  std::optional<std::string> html =
      services.clipboard_html ? services.clipboard_html() : std::nullopt;
  if (html) {
    run_or_alert("edit.paste", Json{{"html", *html}, {"text", text}}.dump());
  } else {
    run_or_alert("edit.paste", Json{{"text", text}}.dump());
  }
}

// Finds the index of an open document by file rather than by spelling, so "a/../b.xlsx" matches
// "b.xlsx". Documents without a path are skipped.
std::optional<std::size_t> SheetApp::open_document_of(const std::string& path) const {
  std::error_code ec;
  const auto wanted = std::filesystem::weakly_canonical(path, ec);
  const auto& docs = session().documents;
  for (std::size_t i = 0; i < docs.size(); ++i) {
    if (!docs[i].path) continue;
    std::error_code ec2;
    const auto have = std::filesystem::weakly_canonical(*docs[i].path, ec2);
    // If either path cannot be resolved, the two are compared as plain strings.
    if (ec || ec2 ? docs[i].path->string() == path : have == wanted) return i;
  }
  return std::nullopt;
}

void SheetApp::cycle_window(int step) {
  const auto& docs = session().documents;
  const std::size_t n = docs.size();
  if (n < 2) return;
  const auto& hidden = session().hidden_windows;
  std::size_t i = session().active;
  for (std::size_t tries = 0; tries < n; ++tries) {
    // Stepping back adds n - 1 rather than subtracting, which keeps the unsigned index from
    // wrapping: with three documents, from index 0 it gives (0 + 3 + 2) % 3 = 2.
    i = (i + n + static_cast<std::size_t>(step < 0 ? n - 1 : 1)) % n;
    if (std::find(hidden.begin(), hidden.end(), i) == hidden.end()) break;
  }
  // When all the other windows are hidden, the search comes back round to the active one and no
  // command runs.
  if (i != session().active) run_or_alert("window.activate", Json{{"index", i}}.dump());
}

void SheetApp::open_path(const std::string& path) {
  // A workbook that is open already is brought forward, not opened a second time.
  if (const auto open = open_document_of(path)) {
    auto r = run("window.activate", Json{{"index", *open}}.dump());
    if (std::holds_alternative<JsonText>(r)) {
      // The empty result has no warnings, so this moves the path to the front of the recent list
      // and clears any notice.
      after_open(path, JsonText{"{}"});
    } else {
      message = std::make_pair(std::string(kAppTitle), clean_error(std::get<std::string>(r)));
    }
    after_engine();
    return;
  }
  auto r = run("file.open", Json{{"path", path}}.dump());
  if (auto* e = std::get_if<std::string>(&r)) {
    // A password request is not shown as an error. The dialog is given the path, and calls
    // after_open itself once its OK command succeeds.
    if (e->find(kPasswordAsked) != std::string::npos) {
      open_dialog("openPassword", Json{{"path", path}}.dump());
    } else {
      message = std::make_pair(std::string(kAppTitle), clean_error(*e));
    }
  } else {
    after_open(path, std::get<JsonText>(r));
  }
  after_engine();
}

void SheetApp::after_open(const std::optional<std::string>& path, const JsonText& result) {
  backstage.reset();
  if (path) {
    auto& rec = ui_state.recent;
    // Removing the path before inserting it keeps it in the list once, at the front; the oldest
    // entries fall off past kMaxRecent.
    rec.erase(std::remove(rec.begin(), rec.end(), *path), rec.end());
    rec.insert(rec.begin(), *path);
    if (rec.size() > kMaxRecent) rec.resize(kMaxRecent);
  }
  show_open_warnings(result);
}

void SheetApp::show_open_warnings(const JsonText& result) {
  const json_util::Json v = json_util::parse_or_null(result.text);
  std::vector<std::string> warnings;
  if (v.is_object() && v.contains("warnings") && v["warnings"].is_array()) {
    for (const auto& w : v["warnings"]) {
      if (w.is_string()) warnings.push_back(w.get<std::string>());
    }
  }
  if (warnings.empty()) {
    notice.reset();
    return;
  }
  const bool macros = std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return lower(w).find("macro") != std::string::npos || w.find("VBA") != std::string::npos;
  });
  // A macro warning takes precedence over the rest, even when there are several, since it tells
  // the user that part of the workbook was removed.
  if (macros) {
    // The file readers drop a VBA project and warn about it.
    notice = Notice{
        "This workbook contained VBA macros. Cellwright removed them: they never run and are "
        "not saved.",
        std::make_pair(std::string("What this means"), std::string("macros")), true};
    return;
  }
  if (warnings.size() == 1) {
    notice = Notice{warnings[0], std::nullopt, false};
  } else {
    notice = Notice{std::to_string(warnings.size()) +
                        " items in this file were handled differently. First: " + warnings[0],
                    std::nullopt, false};
  }
}

// Converts the pixel offsets of the active document's sheets into top left cells and hands them to
// the document. Sheets not in Normal view, or whose index no longer exists, are left out.
void SheetApp::store_view_state() {
  auto* doc = active_doc();
  if (!doc) return;
  std::vector<std::tuple<std::size_t, std::uint32_t, std::uint32_t>> top_left;
  for (const auto& [key, offset] : views) {
    if (key.doc != doc->uid || key.sheet >= doc->workbook->sheets.size()) continue;
    const auto& sh = *doc->workbook->sheets[key.sheet];
    if (sh.view != cellwright_model::sheet::SheetViewMode::Normal) continue;
    const std::uint32_t fr = sh.freeze ? sh.freeze->row : 0, fc = sh.freeze ? sh.freeze->col : 0;
    // Offsets count from the edge of the frozen panes, so the frozen height is added back. With
    // rows 20 high and two frozen, an offset of 60 gives 40 + 60 = 100, the top of row index 5.
    // The added 0.01 keeps rounding from landing on the row before.
    const double y = sh.row_top(fr) + std::max(offset.second, 0.f) + 0.01;
    const double x = sh.col_left(fc) + std::max(offset.first, 0.f) + 0.01;
    const auto row = cellwright_model::sheet::line_at(sh.rows, 1048576, y, sh.default_row_height);
    const auto col = cellwright_model::sheet::line_at(sh.cols, 16384, x, sh.default_col_width);
    top_left.emplace_back(key.sheet, row, col);
  }
  std::sort(top_left.begin(), top_left.end());
  doc->store_view(top_left);
}

// The reverse of store_view_state: the offset that puts the sheet's stored top left cell at the
// edge of the frozen panes.
std::pair<float, float> SheetApp::saved_view() const {
  const auto* sh = active_sheet();
  if (!sh || sh->view != cellwright_model::sheet::SheetViewMode::Normal) return {0, 0};
  const std::uint32_t fr = sh->freeze ? sh->freeze->row : 0, fc = sh->freeze ? sh->freeze->col : 0;
  const auto tl = sh->view_top_left.value_or(cellwright_core::addr::CellRef(0, 0));
  // A stored cell inside the frozen part is raised to the first scrolling line, which gives an
  // offset of 0 rather than a negative one.
  const double x = sh->col_left(std::max(tl.col, fc)) - sh->col_left(fc);
  const double y = sh->row_top(std::max(tl.row, fr)) - sh->row_top(fr);
  return {static_cast<float>(std::max(x, 0.0)), static_cast<float>(std::max(y, 0.0))};
}

// Reads the live offset if there is one, else the saved one, without adding an entry to `views`.
std::pair<float, float> SheetApp::view() const {
  const auto* doc = active_doc();
  if (!doc) return saved_view();
  auto it = views.find({doc->uid, doc->workbook->active_sheet});
  return it == views.end() ? saved_view() : it->second;
}

// Gives the offset for changing in place, or null without a document. The first call for a sheet
// starts from its saved view, so scrolling continues from there rather than from the top.
std::pair<float, float>* SheetApp::view_mut() {
  auto* doc = active_doc();
  if (!doc) return nullptr;
  const ViewKey key{doc->uid, doc->workbook->active_sheet};
  auto it = views.find(key);
  if (it == views.end()) it = views.emplace(key, saved_view()).first;
  return &it->second;
}

}  // namespace cellwright_ui
