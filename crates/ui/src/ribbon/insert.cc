// The Insert tab: pivot tables, tables, pictures, charts by family, slicers, checkboxes, links
// and comments.

#include "app/json_util.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/ribbon.h"
#include "cellwright_ui/widgets.h"

namespace cellwright_ui::ribbon {

using json_util::Json;

namespace {

namespace insert_icon {
// Icon ids passed to the button widgets. Two are borrowed for controls their names don't suggest:
// the Slicer button draws kFilter and the "Hierarchy & more" family draws kTheme, so changing
// either one changes that button.
constexpr int kPivotTable = 60;
constexpr int kTable = 59;
constexpr int kPicture = 66;
constexpr int kChart = 61;
constexpr int kColumnChart = 62;
constexpr int kLineChart = 63;
constexpr int kPieChart = 64;
constexpr int kScatter = 65;
constexpr int kTheme = 93;
constexpr int kFilter = 79;
constexpr int kCheckbox = 74;
constexpr int kLink = 68;
constexpr int kComment = 69;
constexpr int kText = 71;
}  // namespace insert_icon

// One row of a chart menu. The label is what the menu shows, while type and subtype travel to the
// insert.chart command. The views own no text, so they must refer to storage that outlives the
// table, as the string literals in families() do.
struct ChartType {
  std::string_view label, type, subtype;
};
// One chart button with its menu. The key does three jobs in family_button: it registers the key
// tip, it is what take_dropdown is asked about, and it is the stem of the popup id. Two families
// sharing a key would therefore share a popup.
struct Family {
  std::string_view tooltip, key;
  int icon;
  std::vector<ChartType> items;
};

// The table is built on the first call and lives until the program ends, so callers may keep
// references into it. Order and count matter: insert() reads indexes 0 to 5 to fill two rows of
// three buttons. A seventh family would not be drawn, and with fewer than six that loop would read
// past the end.
const std::vector<Family>& families() {
  static const std::vector<Family> kFamilies = {
      {"Column or Bar",
       "insert.chart.column",
       insert_icon::kColumnChart,
       {{"Clustered Column", "column", ""},
        {"Stacked Column", "column", "stacked"},
        {"100% Stacked Column", "column", "stacked100"},
        {"Clustered Bar", "bar", ""},
        {"Stacked Bar", "bar", "stacked"}}},
      {"Line or Area",
       "insert.chart.line",
       insert_icon::kLineChart,
       {{"Line", "line", ""},
        {"Line with Markers", "line", "markers"},
        {"Stacked Line", "line", "stacked"},
        {"Area", "area", ""},
        {"Stacked Area", "area", "stacked"}}},
      {"Pie or Doughnut",
       "insert.chart.pie",
       insert_icon::kPieChart,
       {{"Pie", "pie", ""}, {"Doughnut", "doughnut", ""}}},
      {"Scatter or Bubble",
       "insert.chart.scatter",
       insert_icon::kScatter,
       {{"Scatter", "scatter", ""},
        {"Scatter with Lines", "scatter", "lines"},
        {"Bubble", "bubble", ""}}},
      {"Statistic",
       "insert.chart.statistic",
       insert_icon::kChart,
       {{"Histogram", "histogram", ""}, {"Box & Whisker", "boxWhisker", ""}}},
      {"Hierarchy & more",
       "insert.chart.hierarchy",
       insert_icon::kTheme,
       {{"Treemap", "treemap", ""},
        {"Sunburst", "sunburst", ""},
        {"Waterfall", "waterfall", ""},
        {"Funnel", "funnel", ""},
        {"Radar", "radar", ""},
        {"Stock", "stock", ""},
        {"Combo", "combo", ""}}},
  };
  return kFamilies;
}

// Draws one family's button and, beneath it, the menu of its charts. Picking a row runs the shared
// insert.chart command, so a new chart type needs only a new table row here, provided the command
// knows the type.
void family_button(SheetApp& app, tk::Ui& ui, const Family& f) {
  const tk::Response r = widgets::small_button(ui, f.icon, "", f.tooltip, true);
  control_keytip(app, ui, r, f.key);
  // The suffix keeps the popup's id apart from the key itself, for example
  // "insert.chart.pie#menu".
  const std::string id = std::string(f.key) + "#menu";
  // The menu can be toggled by the mouse or by a request made under the family's key. As an
  // argument, take_dropdown is evaluated on each pass, whether or not the button was clicked.
  toggle_popup(ui, id, r.clicked, take_dropdown(app, f.key));
  ui.popup_below(id, r, 180, [&](tk::Ui& pop) {
    for (const ChartType& t : f.items) {
      if (pop.button(t.label, std::nullopt, tk::Vec2{180, 22}).clicked) {
        // The pairs become a JSON object: "Stacked Bar" sends {"subtype":"stacked","type":"bar"}.
        // A plain variant such as "Pie" still sends its subtype, as an empty string, so the
        // command receives both keys either way.
        app.run_or_alert("insert.chart", Json{{"subtype", t.subtype}, {"type", t.type}}.dump());
        pop.close_popup();
      }
    }
    // Every chart type with a preview: the Insert Chart dialog on its catalogue.
    pop.separator();
    if (pop.button("More Charts…", std::nullopt, tk::Vec2{180, 22}).clicked) {
      app.open_dialog("recommendedCharts", R"({"tab":"All Charts"})");
      pop.close_popup();
    }
  });
}

}  // namespace

// Selected when the engine names the chart it inserted.
void recommended_chart(SheetApp& app) {
  // The chart would be drawn from the cells a selected object hides.
  if (app.object_selected()) return;
  // A pending cell entry is committed first, as Save does, so the chart sees what was typed.
  if (!app.commit_edit(0, 0, false, false)) return;
  // Uses run_command instead of run_or_alert because the reply is needed: it names the new chart.
  // The price is that a failure has to be reported here.
  const RunResult r = app.run_command("insert.recommendedCharts", "{}");
  // The result holds either an error string or JSON text. On an error the cleaned message is
  // stored under the app's title and the function leaves before the selection is touched.
  if (const auto* err = std::get_if<std::string>(&r)) {
    app.message = std::make_pair(std::string(kAppTitle), clean_error(*err));
    return;
  }
  const Json v = json_util::parse_or_null(std::get<JsonText>(r).text);
  // Cleared before the reply is examined, so a reply that is not an object, or has no integer
  // under "chart", ends with no object selected instead of keeping an old one.
  app.selected_object.reset();
  if (v.is_object() && v.contains("chart") && v["chart"].is_number_integer()) {
    const auto& c = v["chart"];
    // The id must fit in 32 bits before it is narrowed. 4294967295 is accepted; 4294967296 would
    // wrap to 0 and select the wrong object, so it is ignored. A negative number parses as a
    // signed integer and fails the first test.
    if (c.is_number_unsigned() && c.get<std::uint64_t>() <= 0xFFFFFFFFu)
      app.selected_object = static_cast<std::uint32_t>(c.get<std::uint64_t>());
  }
}

// Draws the tab from left to right and handles each click right after the widget that reported it.
// Layout order is therefore also the order in which commands run within a pass.
void insert(SheetApp& app, tk::Ui& ui) {
  using widgets::big_button;
  const tk::Response pivot =
      big_button(ui, insert_icon::kPivotTable, "PivotTable", "PivotTable", false);
  control_keytip(app, ui, pivot, "insert.pivotTable");
  if (pivot.clicked) app.run_or_alert("insert.pivotTable", "{}");
  const tk::Response table = big_button(ui, insert_icon::kTable, "Table", "Table (⌘T)", false);
  control_keytip(app, ui, table, "insert.table");
  if (table.clicked) app.run_or_alert("insert.table", "{}");
  sep(ui);
  const tk::Response pictures =
      big_button(ui, insert_icon::kPicture, "Pictures", "Insert a picture", true);
  anchor_keytip(app, ui, pictures, {"insert.picture"});
  // This id must match the one given to popup_below on the next statement, or the click would open
  // a popup that nobody draws.
  if (pictures.clicked) ui.open_popup("pictures_menu");
  // Both rows open the same insertPicture dialog and differ only in the placement they hand it.
  ui.popup_below("pictures_menu", pictures, 180, [&](tk::Ui& pop) {
    if (pop.button("Place in Cell").clicked) {
      app.open_dialog("insertPicture", R"({"placement":"cell"})");
      pop.close_popup();
    }
    if (pop.button("Place over Cells").clicked) {
      app.open_dialog("insertPicture", R"({"placement":"overCells"})");
      pop.close_popup();
    }
  });
  sep(ui);
  const tk::Response rec =
      big_button(ui, insert_icon::kChart, "Recommended\nCharts", "Recommended Charts", false);
  control_keytip(app, ui, rec, "insert.recommendedCharts");
  // Goes through recommended_chart instead of running the command directly, so that a pending edit
  // is committed first and the new chart ends up selected.
  if (rec.clicked) recommended_chart(app);
  ui.vertical(
      [&](tk::Ui& col) {
        for (int row = 0; row < 2; ++row) {
          col.horizontal(
              [&](tk::Ui& line) {
                // Maps the grid position to the table index: row 0 shows families 0 to 2, and row
                // 1 with i = 2 gives 1 * 3 + 2 = 5, the last one.
                for (int i = 0; i < 3; ++i) family_button(app, line, families()[row * 3 + i]);
              },
              false, 2);
        }
      },
      2);
  // Sparklines and Text Box had only their key tips; a person who does not know the keys finds
  // them here, beside the charts and the other things drawn on the sheet.
  sep(ui);
  const tk::Response sparklines =
      big_button(ui, insert_icon::kLineChart, "Sparklines", "Insert sparklines", false);
  control_keytip(app, ui, sparklines, "dialog:sparkline");
  if (sparklines.clicked) app.open_dialog("sparkline", "{}");
  sep(ui);
  if (big_button(ui, insert_icon::kFilter, "Slicer", "Insert a slicer to filter a table", false)
          .clicked)
    app.run_or_alert("insert.slicer", "{}");
  sep(ui);
  if (big_button(ui, insert_icon::kCheckbox, "Checkbox", "Insert checkboxes in the selected cells",
                 false)
          .clicked)
    app.run_or_alert("insert.checkbox", "{}");
  const tk::Response text_box =
      big_button(ui, insert_icon::kText, "Text\nBox", "Text Box", false);
  control_keytip(app, ui, text_box, "insert.textBox");
  if (text_box.clicked) app.run_or_alert("insert.textBox", "{}");
  sep(ui);
  const tk::Response link = big_button(ui, insert_icon::kLink, "Link", "Insert Link (⌘K)", false);
  control_keytip(app, ui, link, "dialog:insertLink");
  if (link.clicked) app.open_dialog("insertLink", "{}");
  const tk::Response comment =
      big_button(ui, insert_icon::kComment, "Comment", "New Comment", false);
  control_keytip(app, ui, comment, "dialog:comment");
  // The same dialog serves comments and notes. True asks for a threaded comment; New Note on the
  // Review tab passes false.
  if (comment.clicked) app.open_dialog("comment", R"({"threaded":true})");
}

}  // namespace cellwright_ui::ribbon
