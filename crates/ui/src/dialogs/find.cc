// Find and Replace and Go To: pages that run the find, replace and go-to commands themselves.

#include "cellwright_ui/app.h"
#include "dialogs/json_value.h"

namespace cellwright_ui::dialogs {

namespace {

// Draws two pages whose field values stay in the dialog's JSON between frames: a frame reads them
// into locals, lets the widgets change those and writes them back before a command button is
// handled. find_replace builds one parameter object from the fields and passes variants of it to
// edit.find and edit.replace. A Find All answer is parsed into d.data, and results redraws its
// list from there on later frames. go_to takes its reference from a clicked name or from typed
// text and runs edit.goTo once ok is set.
constexpr std::string_view kFindTitle = "Find and Replace";

// Does nothing when r holds a JsonText, so a caller can pass a result on without checking it
// first, as Find Next does.
void fail_box(SheetApp& app, const RunResult& r) {
  if (auto* e = std::get_if<std::string>(&r))
    app.message = std::make_pair(std::string(kFindTitle), clean_error(*e));
}

std::string not_found(const std::string& what) {
  return "We couldn't find what you were looking for: " + what;
}

// Takes p by value, so the caller's object gains neither key and can still serve for the plain
// edit.find that follows a Replace.
Json with(Json p, const std::string& replacement, bool all) {
  p["with"] = replacement;
  p["all"] = all;
  return p;
}

void results(SheetApp& app, tk::Ui& ui, const Json& data) {
  const Json& list = member(data, "results");
  // An answer without a results array draws nothing, not even the separator. An empty array still
  // draws the line "0 cell(s) found".
  if (!list.is_array()) return;
  ui.separator();
  ui.label(std::to_string(list.size()) + " cell(s) found");
  ui.scroll_area("found", 180, false, [&](tk::Ui& area) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Json& r = list[i];
      // A part that text_of can't give becomes empty text, so the row is still listed and can
      // still be clicked.
      const std::string text = text_of(r, "sheet").value_or("") + "  " +
                               text_of(r, "cell").value_or("") + "  " +
                               text_of(r, "value").value_or("");
      // The row's index is its id, since two rows may carry the same text.
      area.push_id(std::to_string(i));
      if (area.selectable(false, text).clicked) {
        // The sheet is activated first, because selection.set is given only the cell and no sheet.
        // A result without a sheet selects the cell on the sheet already active.
        if (auto sheet = text_of(r, "sheet"))
          (void)app.run_command("sheet.activate", dump(Json{{"sheet", *sheet}}));
        (void)app.run_command("selection.set", dump(Json{{"cell", member(r, "cell")}}));
        app.scroll_to_active = true;
      }
      area.pop_id();
    }
  });
}

}  // namespace

// The closing flag has no name because nothing on this page confirms or closes the dialog: Enter
// means Find Next here, and a search leaves the page open for the next one.
void find_replace(SheetApp& app, tk::Ui& ui, Dialog& d, bool&) {
  ui.horizontal([&](tk::Ui& row) {
    for (const char* tab : {"Find", "Replace"}) {
      if (row.selectable(d.tab == tab, tab).clicked) d.tab = tab;
    }
  });
  Json& v = json(d.values);
  std::string what = text_of(v, "what").value_or("");
  std::string replacement = text_of(v, "with").value_or("");
  const bool replace_tab = d.tab == "Replace";
  ui.horizontal(
      [&](tk::Ui& row) {
        row.label("Find what:");
        // What a person types straight after Ctrl+F or Ctrl+H is what they look for.
        row.text_edit("what", &what, 260, 1, false, {}, row.window_appearing());
      },
      false, -1, true);
  if (replace_tab) {
    ui.horizontal(
        [&](tk::Ui& row) {
          row.label("Replace with:");
          row.text_edit("with", &replacement, 244, 1, false);
        },
        false, -1, true);
  }
  bool match_case = flag_of(v, "matchCase").value_or(false);
  bool whole = flag_of(v, "wholeCell").value_or(false);
  bool workbook = text_of(v, "within") == "workbook";
  ui.horizontal([&](tk::Ui& row) {
    row.checkbox(&match_case, "Match case");
    row.checkbox(&whole, "Match entire cell contents");
    row.checkbox(&workbook, "Within workbook");
  });
  // Written back before the buttons below, and on both tabs, so replacement text typed on the
  // Replace tab survives a switch to Find and back.
  v["what"] = what;
  v["with"] = replacement;
  v["matchCase"] = match_case;
  v["wholeCell"] = whole;
  v["within"] = workbook ? "workbook" : "sheet";
  // A range of more than one cell selected is what the sheet's search looks in.
  const Json p = {{"inSelection", true},
                  {"matchCase", match_case},
                  {"what", what},
                  {"wholeCell", whole},
                  {"within", workbook ? "workbook" : "sheet"}};
  tk::Context& ctx = ui.ctx();
  ui.horizontal([&](tk::Ui& row) {
    // Replace All sends the search with all set to true and expects a "replaced" count in the
    // answer. With a count of 3 the toast reads "All done. We made 3 replacements."
    if (replace_tab && row.button("Replace All").clicked) {
      const RunResult r = app.run_command("edit.replace", dump(with(p, replacement, true)));
      if (auto* ok = std::get_if<JsonText>(&r)) {
        const Json answer = json(JsonValue::parse(ok->text));
        const Json& count = member(answer, "replaced");
        if (count == Json(0)) {
          // Nothing replaced is a search that found nothing, and the person is told so.
          app.message = std::make_pair(std::string(kFindTitle), not_found(what));
        } else {
          std::string text = "All done. We made {count} replacements.";
          // 7 is the length of the "{count}" placeholder.
          text.replace(text.find("{count}"), 7, dump(count));
          app.toast = std::make_pair(std::move(text), app.now());
        }
      } else {
        fail_box(app, r);
      }
    }
    // Replaces with all set to false, then runs the same search again without the replacement
    // keys. Both results are dropped, so this button itself shows no message.
    if (replace_tab && row.button("Replace").clicked) {
      (void)app.run_command("edit.replace", dump(with(p, replacement, false)));
      (void)app.run("edit.find", dump(p));
    }
    if (row.button("Find All").clicked) {
      Json all = p;
      all["all"] = true;
      const RunResult r = app.run("edit.find", dump(all));
      if (auto* ok = std::get_if<JsonText>(&r)) {
        d.data = JsonValue::parse(ok->text);
      } else {
        // A failed search drops the earlier answer, so the list below doesn't go on showing rows
        // from another search.
        d.data.reset();
      }
    }
    // Enter is read from the context rather than from one field, so it repeats the search on
    // either tab.
    if (row.button("Find Next").clicked || ctx.key_pressed(tk::Key::Enter)) {
      fail_box(app, app.run("edit.find", dump(p)));
      app.scroll_to_active = true;
    }
  });
  // Drawn after the buttons, so a Find All click shows its list in the same frame. The answer
  // stays in d.data until the next Find All, whichever tab is open.
  if (d.data && json(*d.data).is_object()) results(app, ui, json(*d.data));
}

// Here ok means both "run the command" and, once set from open at the end, "the page is done". A
// click on Cancel must therefore reach ok only after the test that runs edit.goTo.
void go_to(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok) {
  Json& v = json(d.values);
  if (const auto* doc = app.active_doc()) {
    for (const auto& n : doc->workbook->names) {
      ui.push_id(n.name);
      // Stored in the values before the reference is read from them below, so a clicked name shows
      // in the text box in the same frame.
      if (ui.selectable(false, n.name).clicked) v["reference"] = n.name;
      ui.pop_id();
    }
  }
  std::string reference = text_of(v, "reference").value_or("");
  ui.horizontal(
      [&](tk::Ui& row) {
        row.label("Reference:");
        row.text_edit("reference", &reference, 240, 1, false, {}, true);
      },
      false, -1, true);
  v["reference"] = reference;
  if (ui.button("Special…").clicked) {
    app.open_dialog("goToSpecial", "{}");
    // Leaves before the OK and Cancel row, so an Enter in this same frame can't also run
    // edit.goTo.
    return;
  }
  bool open = true;
  ok_cancel(ui, ok, open);
  if (ok) {
    app.run_or_alert("edit.goTo", dump(Json{{"reference", reference}}));
    app.scroll_to_active = true;
  }
  // Cancel ends the page without going anywhere, because the command's test has already been
  // passed.
  if (!open) ok = true;
}

}  // namespace cellwright_ui::dialogs
