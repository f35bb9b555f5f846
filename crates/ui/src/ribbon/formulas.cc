// The Formulas tab: the function library by category, defined names, formula auditing with the
// trace arrows kept for the grid, the watch window and calculation.

#include "cmd/formulas/formulas.h"
#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/formula_locale.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::ribbon {

using json_util::Json;

namespace {

namespace formulas_icon {
constexpr int kInsertFunction = 51;
constexpr int kSum = 37;
constexpr int kBook = 107;
constexpr int kNameManager = 106;
constexpr int kTable = 59;
constexpr int kTrace = 77;
constexpr int kClose = 49;
constexpr int kShowFormulas = 75;
constexpr int kValidation = 84;
constexpr int kCalculator = 78;
constexpr int kSearch = 102;
// Has the same number as kCalculator, so Calculate Sheet shows the same icon as the other
// calculation buttons.
constexpr int kCalculateSheet = 78;
}  // namespace formulas_icon

// The key is compared exactly with the "category" text of the engine's functions, so a misspelt
// key gives an empty menu. The keytip does double duty: it also forms the id of the category's
// popup.
struct Category {
  std::string_view label, key, keytip;
};
constexpr Category kCategories[] = {{"Financial", "Financial", "formulas.financial"},
                                    {"Logical", "Logical", "formulas.logical"},
                                    {"Text", "Text", "formulas.text"},
                                    {"Date &\nTime", "DateTime", "formulas.dateTime"},
                                    {"Lookup &\nReference", "Lookup", "formulas.lookup"},
                                    {"Math &\nTrig", "MathTrig", "formulas.mathTrig"},
                                    {"More\nFunctions", "Statistical", "formulas.moreFunctions"}};

// The three entries run one command and differ only in the mode they pass as JSON.
constexpr MenuItem kCalculationMenu[] = {
    {"Automatic", "formulas.calculationOptions", R"({"mode":"automatic"})"},
    {"Automatic Except for Data Tables", "formulas.calculationOptions",
     R"({"mode":"automaticExceptTables"})"},
    {"Manual", "formulas.calculationOptions", R"({"mode":"manual"})"}};

// The trace buttons come here instead of through control because the command's JSON result is
// needed: it is stored together with the command's name, which tells precedents from dependents.
void run_trace(SheetApp& app, std::string_view command) {
  // A failed trace keeps the arrows there are and says nothing.
  const RunResult r = app.run_command(command, "{}");
  if (const auto* ok = std::get_if<JsonText>(&r)) app.keep_trace(command, ok->text);
}

// Handles a button that has already been drawn: it ties the keytip to it and, on a click, runs the
// id with empty arguments. Dialog ids and command ids take the same route. An empty keytip skips
// the registration.
void control(SheetApp& app, tk::Ui& ui, const tk::Response& r, std::string_view keytip,
             std::string_view id) {
  if (!keytip.empty()) control_keytip(app, ui, r, keytip);
  if (r.clicked) run_item(app, {"", id, "{}"});
}

}  // namespace

// Fills the popup of one category. Entries that are not objects, or that lack a text category or
// name, are skipped, so one malformed entry doesn't cost the rest of the list.
void function_menu(SheetApp& app, tk::Ui& ui, std::string_view category) {
  // The engine's function list never changes while the program runs.
  static const Json& kFunctions = cellwright_engine::cmd::formulas::function_list();
  const auto* doc = app.active_doc();
  const bool spanish = app.ui_state.language.is_spanish();
  ui.scroll_area("function_list", 420, false, [&](tk::Ui& list) {
    if (!kFunctions.is_array()) return;
    for (const Json& f : kFunctions) {
      if (!f.is_object()) continue;
      const auto cat = f.find("category");
      const auto name = f.find("name");
      if (cat == f.end() || !cat->is_string() || *cat != category) continue;
      if (name == f.end() || !name->is_string()) continue;
      const std::string english = name->get<std::string>();
      // The label follows the user's language and the workbook, but the English name remains the
      // identity: it is the widget id and the name sent to the command. Without an open workbook
      // the label is English too.
      const std::string label =
          doc && doc->workbook ? formula_locale::completion_name(english, spanish, *doc->workbook,
                                                                 doc->workbook->active_sheet)
                               : english;
      list.push_id(english);
      const tk::Response r = list.button(label, std::nullopt, tk::Vec2{200, 20});
      list.pop_id();
      list.tooltip(r, formula_locale::description(english, spanish).value_or(""));
      if (r.clicked) {
        app.run_or_alert("formulas.insertFunction", Json{{"name", english}}.dump());
        // The popup closes after any click, whatever came of the command.
        list.close_popup();
      }
    }
  });
}

void formulas(SheetApp& app, tk::Ui& ui) {
  using widgets::big_button;
  using widgets::small_button;
  namespace I = formulas_icon;
  control(app, ui,
          big_button(ui, I::kInsertFunction, "Insert\nFunction", "Insert Function (⇧F3)", false),
          "dialog:insertFunction", "dialog:insertFunction");
  control(app, ui, big_button(ui, I::kSum, "AutoSum", "AutoSum", true), "formulas.autoSum",
          "formulas.autoSum");
  for (const Category& c : kCategories) {
    const tk::Response r = big_button(ui, I::kBook, c.label, c.label, true);
    control_keytip(app, ui, r, c.keytip);
    // For Financial this is "formulas.financial#menu". The suffix keeps the popup's id distinct
    // from the keytip itself.
    const std::string id = std::string(c.keytip) + "#menu";
    // This menu has two triggers, the click and take_dropdown for the same keytip. The Use in
    // Formula and Calculation Options menus pass false for the second.
    toggle_popup(ui, id, r.clicked, take_dropdown(app, c.keytip));
    ui.popup_below(id, r, 200, [&](tk::Ui& pop) { function_menu(app, pop, c.key); });
  }
  sep(ui);
  control(app, ui, big_button(ui, I::kNameManager, "Name\nManager", "Name Manager", false),
          "dialog:nameManager", "dialog:nameManager");
  ui.vertical(
      [&](tk::Ui& col) {
        control(app, col, small_button(col, I::kNameManager, "Define Name", "Define Name", false),
                "dialog:defineName", "dialog:defineName");
        const tk::Response use =
            small_button(col, I::kInsertFunction, "Use in Formula", "Use in Formula", true);
        anchor_keytip(app, col, use, {"formulas.pasteName"});
        toggle_popup(col, "use_in_formula", use.clicked, false);
        col.popup_below("use_in_formula", use, 160, [&](tk::Ui& pop) {
          const auto* doc = app.active_doc();
          if (!doc || !doc->workbook) return;
          for (const auto& n : doc->workbook->names) {
            // A name can exist for the whole workbook and again for single sheets, so the scope
            // becomes part of the id. Rate without a scope gives "Rate" and Rate with scope 0
            // gives "Rate@0", while both buttons read Rate.
            pop.push_id(n.name + (n.scope ? "@" + std::to_string(*n.scope) : std::string()));
            const bool clicked = pop.button(n.name).clicked;
            pop.pop_id();
            if (clicked) {
              // The name goes at the end of the text being edited, so "=SUM(" becomes "=SUM(Rate";
              // with no edit open a new formula "=Rate" begins. The text is built as a separate
              // string before begin_edit is called with it.
              const std::string text = (app.edit ? app.edit->text : std::string("=")) + n.name;
              pop.close_popup();
              app.begin_edit(text, false);
              // Leaves the loop once an edit has begun, so the list of names is not read again
              // after that call.
              break;
            }
          }
        });
        control(
            app, col,
            small_button(col, I::kTable, "Create from Selection", "Create from Selection", false),
            "formulas.createFromSelection", "formulas.createFromSelection");
      },
      2);
  sep(ui);
  ui.vertical(
      [&](tk::Ui& col) {
        if (small_button(col, I::kTrace, "Trace Precedents", "Trace Precedents", false).clicked)
          run_trace(app, "formulas.tracePrecedents");
        if (small_button(col, I::kTrace, "Trace Dependents", "Trace Dependents", false).clicked)
          run_trace(app, "formulas.traceDependents");
        // Empties the kept arrows directly, without running a command.
        if (small_button(col, I::kClose, "Remove Arrows", "Remove Arrows", false).clicked)
          app.traces.clear();
      },
      2);
  ui.vertical(
      [&](tk::Ui& col) {
        control(app, col,
                small_button(col, I::kShowFormulas, "Show Formulas", "Show Formulas (⌃`)", false),
                "formulas.showFormulas", "formulas.showFormulas");
        control(app, col,
                small_button(col, I::kValidation, "Error Checking", "Error Checking", false),
                "dialog:errorChecking", "dialog:errorChecking");
        control(app, col,
                small_button(col, I::kCalculator, "Evaluate Formula", "Evaluate Formula", false),
                "dialog:evaluateFormula", "dialog:evaluateFormula");
      },
      2);
  // Sets the pane rather than toggling it, so a second click leaves the watch pane selected.
  if (big_button(ui, I::kSearch, "Watch\nWindow", "Watch Window", false).clicked)
    app.task_pane = "watch";
  sep(ui);
  const tk::Response calc =
      big_button(ui, I::kCalculator, "Calculation\nOptions", "Calculation Options", true);
  group_keytips(app, ui, calc, {"formulas.calculationOptions"});
  // The toggle and popup_below must use the same id, since that string is all that links the
  // button's click to its menu.
  toggle_popup(ui, "calculation_menu", calc.clicked, false);
  ui.popup_below("calculation_menu", calc, 220,
                 [&](tk::Ui& pop) { menu_items(app, pop, kCalculationMenu); });
  ui.vertical(
      [&](tk::Ui& col) {
        control(app, col,
                small_button(col, I::kCalculator, "Calculate Now", "Calculate Now (F9)", false),
                "formulas.calculateNow", "formulas.calculateNow");
        control(app, col,
                small_button(col, I::kCalculateSheet, "Calculate Sheet", "Calculate Sheet (⇧F9)",
                             false),
                "formulas.calculateSheet", "formulas.calculateSheet");
      },
      2);
}

}  // namespace cellwright_ui::ribbon
