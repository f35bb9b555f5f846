// The two contextual tabs: Chart Design over the selected chart and Table Design over the
// table under the active cell. Each draws nothing while its subject is gone.

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::ribbon {

using json_util::Json;

namespace {

namespace design_icon {
// Some icons serve a button with another name: kReapply marks Switch Row/Column, and kColumnChart
// marks Change Chart Type.
constexpr int kChart = 61;
constexpr int kReapply = 43;
constexpr int kTable = 59;
constexpr int kColumnChart = 62;
constexpr int kSettings = 103;
constexpr int kText = 71;
constexpr int kDeleteCells = 35;
constexpr int kRemoveDuplicates = 82;
constexpr int kFilter = 79;
constexpr int kFormatAsTable = 32;
}  // namespace design_icon

// label is the menu text; type and subtype go to chart.set together, so one type can fill several
// rows, as column does with its clustered and stacked forms.
struct ChartKind {
  std::string_view label, type, subtype;
};
// The types are listed again by hand in chart_design's group_keytips call. Twelve rows need eleven
// ids there, since both column rows share one; a row with a new type has to be added in both
// places.
constexpr ChartKind kChartKinds[] = {{"Clustered Column", "column", ""},
                                     {"Stacked Column", "column", "stacked"},
                                     {"Bar", "bar", ""},
                                     {"Line", "line", "markers"},
                                     {"Area", "area", ""},
                                     {"Pie", "pie", ""},
                                     {"Doughnut", "doughnut", ""},
                                     {"Scatter", "scatter", ""},
                                     {"Radar", "radar", ""},
                                     {"Waterfall", "waterfall", ""},
                                     {"Funnel", "funnel", ""},
                                     {"Treemap", "treemap", ""}};

}  // namespace

// Draws nothing without a selected object. The id is copied out first, because the delete button
// at the end clears selected_object while with_chart still refers to the id.
void chart_design(SheetApp& app, tk::Ui& ui) {
  if (!app.selected_object) return;
  namespace I = design_icon;
  using widgets::big_button;
  const std::uint32_t id = *app.selected_object;
  // Takes its parameters by value, so the chart id is added to a copy and the caller's entry stays
  // as it was. For chart 7, a legend of "top" becomes an object with legend "top" and chart 7; an
  // empty object becomes one with just the chart.
  const auto with_chart = [&](Json params) {
    params["chart"] = id;
    return params.dump();
  };
  const tk::Response add =
      big_button(ui, I::kChart, "Add Chart\nElement", "Add Chart Element", true);
  group_keytips(app, ui, add, {"chart.set"});
  // Nothing forces this menu open, so a click alone toggles it.
  toggle_popup(ui, "add_chart_element", add.clicked, false);
  ui.popup_below("add_chart_element", add, 200, [&](tk::Ui& pop) {
    struct Entry {
      std::string_view label;
      Json params;
    };
    const Entry entries[] = {{"Legend: Bottom", {{"legend", "bottom"}}},
                             {"Legend: Right", {{"legend", "right"}}},
                             {"Legend: Top", {{"legend", "top"}}},
                             {"Legend: None", {{"legend", "none"}}},
                             {"-", nullptr},
                             {"Data Labels: Show", {{"dataLabels", true}}},
                             {"Data Labels: None", {{"dataLabels", false}}},
                             {"Gridlines: Show", {{"gridlines", true}}},
                             {"Gridlines: None", {{"gridlines", false}}}};
    // The parameters carry this frame's chart id, so the list is built here.
    std::vector<std::string> params;
    // All strings are built before the first MenuItem is made. The items refer to these strings
    // without owning them, and a push_back after that point could move them. The separator has
    // null parameters and gets "{}" without passing through with_chart.
    for (const Entry& e : entries) params.push_back(e.label == "-" ? "{}" : with_chart(e.params));
    std::vector<MenuItem> items;
    for (std::size_t i = 0; i < std::size(entries); ++i)
      items.push_back({entries[i].label, entries[i].label == "-" ? "" : "chart.set", params[i]});
    // menu_items draws the separator, adds the badges and sends a click through run_item; params
    // and items both outlive the call.
    menu_items(app, pop, items);
  });
  const tk::Response sw =
      big_button(ui, I::kReapply, "Switch\nRow/Column", "Switch Row/Column", false);
  control_keytip(app, ui, sw, "chart.switchRowColumn");
  if (sw.clicked) app.run_or_alert("chart.switchRowColumn", with_chart(Json::object()));
  if (big_button(ui, I::kTable, "Select\nData", "Select Data", false).clicked)
    app.open_dialog("selectData", with_chart(Json::object()));
  const tk::Response type =
      big_button(ui, I::kColumnChart, "Change\nChart Type", "Change Chart Type", true);
  group_keytips(app, ui, type,
                {"column", "bar", "line", "area", "pie", "doughnut", "scatter", "radar",
                 "waterfall", "funnel", "treemap"});
  toggle_popup(ui, "change_chart_type", type.clicked, false);
  ui.popup_below("change_chart_type", type, 180, [&](tk::Ui& pop) {
    for (const ChartKind& k : kChartKinds) {
      if (pop.button(k.label, std::nullopt, tk::Vec2{180, 22}).clicked) {
        // Both fields are sent on each pick, so changing from Stacked Column to Clustered Column
        // also replaces the subtype.
        app.run_or_alert("chart.set", with_chart({{"subtype", k.subtype}, {"type", k.type}}));
        pop.close_popup();
      }
    }
  });
  // Sets the task pane directly; no command runs.
  if (big_button(ui, I::kSettings, "Format\nPane", "Format Chart pane", false).clicked)
    app.task_pane = "formatChart";
  const tk::Response title = big_button(ui, I::kText, "Chart\nTitle", "Edit chart title", false);
  control_keytip(app, ui, title, "chartTitle");
  if (title.clicked) app.open_dialog("chartTitle", with_chart(Json::object()));
  const tk::Response del = big_button(ui, I::kDeleteCells, "Delete\nChart", "Delete chart", false);
  control_keytip(app, ui, del, "chart.delete");
  if (del.clicked) {
    app.run_or_alert("chart.delete", with_chart(Json::object()));
    // Cleared whatever the command's outcome, so the next frame leaves at the top of this function
    // and draws no tab for an id that may be gone.
    app.selected_object.reset();
  }
}

// Needs a document, a sheet and a table under the active cell, and draws nothing if one is
// missing. The name and the flags are read out of the table before the first control is drawn, and
// the table pointer is not used after that.
void table_design(SheetApp& app, tk::Ui& ui) {
  const auto* doc = app.active_doc();
  const auto* sheet = app.active_sheet();
  if (!doc || !sheet) return;
  const auto* table = sheet->table_at(doc->selection.active.row, doc->selection.active.col);
  if (!table) return;
  namespace I = design_icon;
  using widgets::big_button;
  // Copies: a command run below may replace the workbook the table lives in.
  const std::string name = table->name;
  struct Flag {
    std::string_view label, command;
    bool shown;
  };
  // Header Row shows as ticked only when the table has both the header row and its filter button;
  // with one of them off, the box is empty and a click sends on as true.
  const Flag left[] = {{"Header Row", "table.headerRow", table->header_row && table->filter_button},
                       {"Total Row", "table.totalRow", table->totals_row},
                       {"Banded Rows", "table.bandedRows", table->banded_rows}};
  const Flag right[] = {{"First Column", "table.firstColumn", table->first_col},
                        {"Last Column", "table.lastColumn", table->last_col},
                        {"Banded Columns", "table.bandedColumns", table->banded_cols}};
  ui.vertical(
      [&](tk::Ui& col) {
        col.label("Table Name:");
        // The field's id contains the table's name, so moving to another table starts a separate
        // field. The comparison with name keeps a commit without a change from running a rename.
        if (auto typed = widgets::committed_text(col, "cellwright.table_name" + name, name, 120.f);
            typed && *typed != name)
          app.run_or_alert("table.rename", Json{{"name", *typed}, {"table", name}}.dump());
      },
      2);
  sep(ui);
  const tk::Response dup =
      big_button(ui, I::kRemoveDuplicates, "Remove\nDuplicates", "Remove Duplicates", false);
  control_keytip(app, ui, dup, "data.removeDuplicates");
  // Sends no table name, unlike the other table commands on this tab, which identify their table
  // by it.
  if (dup.clicked) app.run_or_alert("data.removeDuplicates", "{}");
  const tk::Response convert =
      big_button(ui, I::kTable, "Convert\nto Range", "Convert to Range", false);
  control_keytip(app, ui, convert, "table.convertToRange");
  if (convert.clicked) app.run_or_alert("table.convertToRange", Json{{"table", name}}.dump());
  sep(ui);
  if (big_button(ui, I::kFilter, "Insert\nSlicer", "Insert Slicer", false).clicked)
    app.run_or_alert("table.insertSlicer", Json{{"table", name}}.dump());
  sep(ui);
  // Inside the braces the arrays decay to pointers and lose their length, which is why the loop
  // below counts to a fixed 3. Both arrays must keep exactly three rows.
  for (const auto* group : {left, right}) {
    ui.vertical(
        [&](tk::Ui& col) {
          for (int i = 0; i < 3; ++i) {
            const Flag& f = group[i];
            // The checkbox edits a copy, and a difference from the table's own value is what marks
            // a click. The command then carries the new value: a flag shown as true and unticked
            // sends on as false. The next frame reads the table again.
            bool v = f.shown;
            col.checkbox(&v, f.label);
            if (v != f.shown) app.run_or_alert(f.command, Json{{"on", v}, {"table", name}}.dump());
          }
        },
        2);
  }
  sep(ui);
  const tk::Response styles =
      big_button(ui, I::kFormatAsTable, "Table\nStyles", "Table Styles", true);
  anchor_keytip(app, ui, styles, {"table.style"});
  if (styles.clicked) ui.open_popup("table_styles_gallery");
  // The gallery is given the command id to use, table.style, which is also the id behind the
  // button's badge.
  ui.popup_below("table_styles_gallery", styles, 430,
                 [&](tk::Ui& pop) { table_gallery(app, pop, "table.style"); });
}

}  // namespace cellwright_ui::ribbon
