// The Info page (the workbook's name, place, structure protection and document properties) and
// the Options page (preferences and the workbook's calculation settings). Both show values
// read afresh each frame and change them only through named commands.

#include "app/json_util.h"
#include "cellwright_model/workbook.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/backstage.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"

namespace cellwright_ui::backstage {

namespace {

// Ties a property's command key and label to its member in DocProps. The pointer to member lets a
// single loop read all six.
struct Property {
  std::string_view key, label;
  std::string cellwright_model::workbook::DocProps::*field;
};
// The position in this table is also the index into Backstage::props, so that array needs a slot
// for every row here.
const Property kProperties[] = {
    {"title", "Title", &cellwright_model::workbook::DocProps::title},
    {"subject", "Subject", &cellwright_model::workbook::DocProps::subject},
    {"author", "Author", &cellwright_model::workbook::DocProps::author},
    {"company", "Company", &cellwright_model::workbook::DocProps::company},
    {"keywords", "Keywords", &cellwright_model::workbook::DocProps::keywords},
    {"description", "Description", &cellwright_model::workbook::DocProps::description}};

// `key` is the value sent to the view.theme command, and `label` is the English text to translate.
struct ThemeChoice {
  std::string_view key, label;
};
constexpr ThemeChoice kThemes[] = {{"system", "System"}, {"light", "Light"}, {"dark", "Dark"}};

// Links the model's mode, used to mark the current choice, with the key that the calculation
// command takes.
struct CalcChoice {
  cellwright_model::workbook::CalcMode mode;
  std::string_view key, label;
};
constexpr CalcChoice kModes[] = {
    {cellwright_model::workbook::CalcMode::Automatic, "automatic", "Automatic"},
    {cellwright_model::workbook::CalcMode::AutomaticExceptTables, "automaticExceptTables",
     "Automatic Except for Data Tables"},
    {cellwright_model::workbook::CalcMode::Manual, "manual", "Manual"}};

}  // namespace

// Structure protection without a password is switched off at once. With a password the dialog for
// removing it opens, and in the remaining cases the dialog for setting it.
void protect_workbook(SheetApp& app) {
  const auto* doc = app.active_doc();
  const auto* wb = doc ? doc->workbook.get() : nullptr;
  if (wb && wb->protected_structure && !wb->structure_password) {
    app.run_or_alert("review.protectWorkbook", R"({"on":false})");
  } else if (wb && wb->protected_structure) {
    app.open_dialog("unprotectWorkbook", "{}");
  } else {
    app.open_dialog("protectWorkbook", "{}");
  }
}

// Shows the active workbook, or a single line when none is open. Property text lives in `b.props`
// between frames, while the mark that a field is being edited lives in the context's memory under
// a key for that property.
void info(SheetApp& app, tk::Ui& ui, Backstage& b) {
  tk::Context& ctx = ui.ctx();
  const i18n::Language lang = app.ui_state.language;
  const theme::Tokens t = theme::Tokens::get(ctx);
  const auto* doc = app.active_doc();
  if (!doc) {
    dim(ui, lang.tr("No workbook is open."));
    return;
  }
  const std::string location =
      doc->path ? doc->path->string() : std::string(lang.tr("Not saved yet"));
  ui.horizontal([&](tk::Ui& row) {
    tk::Response r = row.allocate({38, 38}, tk::Sense::Hover, "info_book");
    tk::Painter p = row.painter();
    icons::paint(p, {r.rect.left, r.rect.top + 5, r.rect.left + 28, r.rect.top + 33}, icon::kBook,
                 t.text);
    row.vertical([&](tk::Ui& col) {
      col.label(doc->display_title(), t.text, tk::Font{"ui-bold", 16});
      dim(col, location);
    });
  });
  ui.space(18);
  // Read before the button is handled, so the wording describes the state as the frame began.
  const bool locked = doc->workbook->protected_structure;
  ui.horizontal([&](tk::Ui& row) {
    if (square_button(row, icon::kLock, lang.tr("Protect Workbook")).clicked) protect_workbook(app);
    row.space(12);
    row.vertical([&](tk::Ui& col) {
      col.space(14);
      col.label(lang.tr("Protect Workbook"), t.text, tk::Font{"ui-bold", 13.5f});
      dim(col, lang.tr(locked ? "Sheet structure is locked: sheets can't be added, moved, renamed "
                                "or deleted."
                              : "Lock the sheet structure so sheets can't be added, moved, renamed "
                                "or deleted."));
    });
  });
  ui.space(22);
  section(ui, lang, "Properties");
  ui.grid("backstage_props", 2, false, [&](tk::Ui& g) {
    g.label(lang.tr("Location"), t.text_muted);
    g.label(location);
    g.end_row();
    g.label(lang.tr("Sheets"), t.text_muted);
    g.label(std::to_string(doc->workbook->sheets.size()));
    g.end_row();
    for (std::size_t i = 0; i < std::size(kProperties); ++i) {
      const Property& prop = kProperties[i];
      const std::string current = doc->workbook->props.*prop.field;
      const std::string id = g.id_key("backstage_prop") + std::string(prop.key);
      const std::string editing_key = "backstage.prop_editing/" + std::string(prop.key);
      // Read before the field is drawn, so this tells whether the field had focus in the previous
      // pass. Together with r.has_focus below it reveals the frame in which editing ends.
      const bool editing = ctx.get<bool>(editing_key) != nullptr;
      // A field that is not being typed in shows the document's value, so changes made
      // elsewhere appear at once. One that was typed in keeps its text until it is committed,
      // however its editing ended: Enter, Tab into the next field or a click elsewhere.
      if (!editing) b.props[i] = current;
      g.label(lang.tr(prop.label), t.text_muted);
      tk::Response r = g.text_field(id, &b.props[i], 360);
      // While the field has focus, the mark is renewed and nothing is sent. In the first frame
      // without focus the mark is dropped and a changed text goes out once. If "Draft" was edited
      // to "Final", that frame sends "Final" for this one property; the next frame loads the field
      // from the document again, whatever the command did.
      if (r.has_focus) {
        ctx.set_memory(editing_key, true);
      } else if (editing) {
        ctx.forget(editing_key);
        // Entering and leaving a field without changing it runs no command.
        if (b.props[i] != current)
          app.run_or_alert("file.properties",
                           json_util::Json{{std::string(prop.key), b.props[i]}}.dump());
      }
      g.end_row();
    }
  });
}

// Most controls here work on a local copy and send a command when it changes. The next frame reads
// the real setting again, so a control does not keep showing a change that was not carried out.
void options(SheetApp& app, tk::Ui& ui) {
  // A copy, so the rest of the frame stays in one language even after the language command below
  // has run.
  const i18n::Language lang = app.ui_state.language;
  const UiState& s = app.ui_state;
  section(ui, lang, "Options|General");
  ui.grid("backstage_options_general", 2, false, [&](tk::Ui& g) {
    // Following the system comes first: with both system_theme and dark set, the choice shown is
    // "system". Each of the three results needs a row in kThemes, or the box would show no label.
    const std::string_view theme_key = s.system_theme ? "system" : s.dark ? "dark" : "light";
    std::string_view shown;
    for (const auto& c : kThemes)
      if (c.key == theme_key) shown = c.label;
    g.label(lang.tr("Display theme"));
    g.combo(
        "backstage_theme", lang.tr(shown),
        [&](tk::Ui& list) {
          for (const auto& c : kThemes)
            if (list.selectable(c.key == theme_key, lang.tr(c.label)).clicked) {
              app.run_or_alert("view.theme", json_util::Json{{"mode", c.key}}.dump());
              list.close_popup();
            }
        },
        160);
    g.end_row();
    g.label(lang.tr("Interface language"));
    // Languages appear under their native names, which are not passed through translation.
    g.combo(
        "backstage_language", lang.native_name(),
        [&](tk::Ui& list) {
          for (int i = 0; i < i18n::Language::kCount; ++i) {
            const auto l = i18n::Language::from_index(i);
            if (list.selectable(l == lang, l.native_name()).clicked) {
              app.run_or_alert("app.language.set", json_util::Json{{"language", l.tag()}}.dump());
              list.close_popup();
            }
          }
        },
        160);
    g.end_row();
  });
  ui.space(6);
  // This flag comes from the session's preferences, not from UiState as the other settings in this
  // section do.
  bool formula_bar = app.session().prefs.formula_bar;
  if (ui.checkbox(&formula_bar, lang.tr("Show formula bar")).changed)
    app.run_or_alert("view.formulaBar", json_util::Json{{"on", formula_bar}}.dump());
  ui.space(18);
  section(ui, lang, "Options|Editing");
  bool autocomplete = s.autocomplete;
  if (ui.checkbox(&autocomplete, lang.tr("Enable AutoComplete for cell values")).changed)
    app.run_or_alert("options.autoComplete", json_util::Json{{"on", autocomplete}}.dump());
  ui.space(18);
  section(ui, lang, "Options|Save");
  // The switch is the window's own; the saving itself happens between frames.
  ui.checkbox(&app.autosave, lang.tr("Save .xlsx workbooks automatically after every change"));
  const auto* doc = app.active_doc();
  // The settings below belong to a workbook, so without one the page ends here.
  if (!doc) return;
  ui.space(18);
  section(ui, lang, "Formulas");
  ui.label(lang.tr("Workbook calculation"));
  // A copy taken before the radio buttons, so all of them compare with the mode that held when the
  // loop began, even after one has run its command.
  const auto calc = doc->workbook->calc;
  for (const auto& m : kModes) {
    // Clicking the mode that is already chosen sends nothing.
    if (ui.radio(calc.mode == m.mode, lang.tr(m.label)).clicked && calc.mode != m.mode)
      app.run_or_alert("formulas.calculationOptions", json_util::Json{{"mode", m.key}}.dump());
  }
  ui.space(4);
  // The command carries the iterative flag alone, just as the radio buttons send the mode alone.
  bool iterative = calc.iterative;
  if (ui.checkbox(&iterative, lang.tr("Enable iterative calculation")).changed)
    app.run_or_alert("formulas.calculationOptions",
                     json_util::Json{{"iterative", iterative}}.dump());
  ui.space(6);
  dim(ui, lang.tr("Calculation settings are saved with the workbook."));
}

}  // namespace cellwright_ui::backstage
