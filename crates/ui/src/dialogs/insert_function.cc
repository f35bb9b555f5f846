// Insert Function: the worksheet functions whose name or description holds the query, in the
// entry language, with the highlighted one's signature; OK starts the formula in the cell.

#include "cellwright_formula/input.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/editor.h"
#include "cellwright_ui/formula_locale.h"
#include "cmd/formulas/formulas.h"
#include "dialogs/json_value.h"
#include "dialogs/page_parts.h"
#include "plv_base/ascii.h"

namespace cellwright_ui::dialogs {

namespace {

// Filters the function list by the search text and starts a formula with the chosen entry.
// insert_function asks function_rows for fresh rows on each frame, so d.selected is a position in
// the current result rather than a fixed function, and it is checked against the row count before
// a row is read through it. A row carries both the name shown in the entry language and the
// canonical one, from which the inserted name is made.
constexpr std::size_t kMaxRows = 300;

}  // namespace

std::vector<FunctionRow> function_rows(std::string_view query, bool spanish) {
  using cellwright_formula::input::FormulaLocale;
  const FormulaLocale locale = spanish ? FormulaLocale::Spanish : FormulaLocale::Canonical;
  const std::string q = plv_base::ascii::lower(query);
  std::vector<FunctionRow> out;
  for (const Json& f : cellwright_engine::cmd::formulas::function_list()) {
    // Counts the rows kept, not the functions looked at, so a narrow search still reaches the end
    // of the list.
    if (out.size() >= kMaxRows) break;
    const Json& name = member(f, "name");
    // The name is a pointer into the function list's own string, so the list must outlive the
    // rows. It is null for an entry whose name isn't a string.
    FunctionRow row{name.is_string() ? &name.get_ref<const std::string&>() : nullptr, {}, {}};
    const std::string canonical = row.name ? *row.name : std::string();
    row.shown = cellwright_formula::input::function_name(locale, canonical);
    row.category = text_of(f, "category").value_or("");
    // An empty query keeps every entry. Otherwise a hit in either text is enough, without regard
    // to case; the name compared is the shown one, so a Spanish user searches by Spanish names.
    if (!q.empty() && plv_base::ascii::lower(row.shown).find(q) == std::string::npos &&
        plv_base::ascii::lower(text_of(f, "description").value_or("")).find(q) == std::string::npos)
      continue;
    out.push_back(std::move(row));
  }
  return out;
}

void insert_function(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok) {
  const bool spanish = app.ui_state.language.is_spanish();
  ui.horizontal([&](tk::Ui& row) {
    row.label("Search:");
    row.text_edit("insertFunction/search", &d.search, 300, 1, false, "e.g. lookup, average, date",
                  true);
  });
  const std::vector<FunctionRow> rows = function_rows(d.search, spanish);
  ui.scroll_area("functions", 260, false, [&](tk::Ui& list) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::string caption = rows[i].shown;
      // Pads short names so the categories line up: SUM gets 15 spaces, then the separating one.
      // Longer names are not cut and push their category to the right.
      if (caption.size() < 18) caption.resize(18, ' ');
      caption += " " + rows[i].category;
      list.push_id(std::to_string(i));
      const tk::Response r = row_button(list, caption, i == d.selected);
      if (r.clicked || r.double_clicked) d.selected = i;
      // The selection was set just above, so a double click picks the row and inserts it within
      // one frame.
      if (r.double_clicked) ok = true;
      list.pop_id();
    }
  });
  if (d.selected < rows.size()) {
    ui.separator();
    ui.label(formula_locale::signature(rows[d.selected].shown, spanish).value_or(""));
    ui.label(formula_locale::description(rows[d.selected].shown, spanish).value_or(""),
             std::nullopt, std::nullopt, true);
  }
  bool open = true;
  ok_cancel(ui, ok, open);
  // OK with no valid row, or with a row that has no name, starts no formula.
  if (ok && d.selected < rows.size() && rows[d.selected].name) {
    const std::string& canonical = *rows[d.selected].name;
    std::string name = canonical;
    if (const auto* doc = app.active_doc())
      name = formula_locale::completion_name(canonical, spanish, *doc->workbook,
                                             doc->workbook->active_sheet);
    std::string text = "=" + name + "(";
    // A formula already being typed is continued: with the name SUM, "=A1+" becomes "=A1+SUM(".
    // Other text in the cell is replaced by "=SUM(".
    if (app.edit && app.edit->text.starts_with("=")) text = app.edit->text + name + "(";
    app.begin_edit(text, true);
  }
  if (!open) ok = true;
}

}  // namespace cellwright_ui::dialogs
