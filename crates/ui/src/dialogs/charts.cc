// Insert Chart: the chart types on its two tabs (the fixed catalogue and the recommendations
// for the selection), the icon beside each, and the page that inserts the picked one.

#include <array>

#include "cellwright_chart/render.h"
#include "cellwright_chart/resolve.h"
#include "cellwright_ui/app.h"
#include "cellwright_ui/chartview.h"
#include "cellwright_ui/icons.h"
#include "cellwright_ui/theme.h"
#include "cmd/insert/chart.h"
#include "dialogs/json_value.h"

namespace cellwright_ui::dialogs {

namespace {

// An empty subtype marks the plain form of a type. Type and subtype go into the dialog's values;
// the label is only shown.
struct CatalogueEntry {
  const char* type;
  const char* subtype;
  const char* label;
};

constexpr std::array<CatalogueEntry, 20> kCatalogue = {{
    {"column", "", "Clustered Column"},
    {"column", "stacked", "Stacked Column"},
    {"column", "stacked100", "100% Stacked Column"},
    {"bar", "", "Clustered Bar"},
    {"bar", "stacked", "Stacked Bar"},
    {"bar", "stacked100", "100% Stacked Bar"},
    {"line", "", "Line"},
    {"line", "markers", "Line with Markers"},
    {"line", "stacked", "Stacked Line"},
    {"pie", "", "Pie"},
    {"doughnut", "", "Doughnut"},
    {"area", "", "Area"},
    {"area", "stacked", "Stacked Area"},
    {"scatter", "", "Scatter"},
    {"scatter", "lines", "Scatter with Lines"},
    {"radar", "", "Radar"},
    {"histogram", "", "Histogram"},
    {"waterfall", "", "Waterfall"},
    {"funnel", "", "Funnel"},
    {"combo", "", "Combo"},
}};

// These strings are both the captions of the tabs and the values kept in d.tab. chart_choices
// compares with this one and treats every other value as the recommendations.
constexpr std::string_view kAllCharts = "All Charts";
constexpr std::string_view kRecommended = "Recommended Charts";

// The type and subtype as "insert.chart" takes them: the values, null where there are none.
Json chart_params(const Dialog& d) {
  const Json& v = json(d.values);
  return Json{{"type", member(v, "type")}, {"subtype", member(v, "subtype")}};
}

}  // namespace

// Builds the list anew on each call from d.tab, so an index is only meaningful for the tab that
// was current when it was chosen. Recommendations come from d.data; if that is absent or not an
// array, the list is empty. Missing members of an item become empty strings.
std::vector<ChartChoice> chart_choices(const Dialog& d) {
  std::vector<ChartChoice> out;
  if (d.tab == kAllCharts) {
    for (const CatalogueEntry& e : kCatalogue) out.push_back({e.type, e.subtype, e.label});
    return out;
  }
  if (!d.data || !json(*d.data).is_array()) return out;
  for (const Json& item : json(*d.data)) {
    out.push_back({text_of(item, "type").value_or(""), text_of(item, "subtype").value_or(""),
                   text_of(item, "label").value_or("")});
  }
  return out;
}

// Keeps two records in step: d.selected drives the highlight and the heading, while the type and
// subtype in the values drive the preview and the inserted chart. An index past the end changes
// nothing, and for an empty list that includes 0.
void select_chart(Dialog& d, std::size_t index) {
  const std::vector<ChartChoice> choices = chart_choices(d);
  if (index >= choices.size()) return;
  d.selected = index;
  json(d.values)["type"] = choices[index].type;
  json(d.values)["subtype"] = choices[index].subtype;
}

int chart_icon(std::string_view type) {
  // An icon name that is not found gives 0 instead of failing.
  const auto named = [](std::string_view name) { return icons::from_name(name).value_or(0); };
  if (type == "line" || type == "area" || type == "radar") return named("line chart");
  if (type == "pie" || type == "doughnut") return named("pie chart");
  if (type == "scatter" || type == "bubble") return named("scatter");
  // The column family and every other name share the three upright bars of "chart".
  return named("chart");
}

void recommended_charts(SheetApp& app, tk::Ui& ui, Dialog& d, bool& ok, bool& open) {
  ui.horizontal([&](tk::Ui& row) {
    for (std::string_view tab : {kRecommended, kAllCharts}) {
      // The second test keeps a click on the current tab from resetting the choice to the first
      // row. d.tab must change before select_chart runs, since the list is read through it.
      if (row.selectable(d.tab == tab, tab).clicked && d.tab != tab) {
        d.tab = std::string(tab);
        select_chart(d, 0);
      }
    }
  });
  ui.separator();
  // Taken after the tabs, so a tab click shows its own list in the same frame.
  const std::vector<ChartChoice> choices = chart_choices(d);
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  ui.horizontal([&](tk::Ui& columns) {
    // The list keeps its 190 points whatever its labels; the preview stands beside it.
    const tk::Response slot = columns.allocate({190, 300}, tk::Sense::Hover);
    columns.child_at(slot.rect, [&](tk::Ui& left) {
      left.scroll_area("chart_choices", 300, false, [&](tk::Ui& list) {
        for (std::size_t i = 0; i < choices.size(); ++i) {
          // Labels may repeat among recommendations, so the index serves as the row's id.
          list.push_id(std::to_string(i));
          list.horizontal([&](tk::Ui& line) {
            const tk::Response square = line.allocate({22, 22}, tk::Sense::Hover);
            tk::Painter p = line.painter();
            icons::paint(p, square.rect.shrink(2), chart_icon(choices[i].type), t.text);
            const tk::Response r = line.selectable(i == d.selected, choices[i].label);
            // A double click selects as well, so the values are up to date before ok leads to the
            // insertion below.
            if (r.clicked || r.double_clicked) select_chart(d, i);
            if (r.double_clicked) ok = true;
          });
          list.pop_id();
        }
      });
    });
    columns.space(12);
    columns.vertical([&](tk::Ui& right) {
      // An empty list leaves d.selected out of range, and the heading is then blank.
      right.strong(d.selected < choices.size() ? choices[d.selected].label : std::string());
      const tk::Response box = right.allocate({360, 216}, tk::Sense::Hover);
      tk::Painter p = right.painter();
      p.fill_rect(box.rect, 2, tk::Color::rgb(255, 255, 255));
      p.stroke_rect(
          box.rect, 2, 1,
          t.is_dark ? tk::Color::rgb(0x48, 0x48, 0x48) : tk::Color::rgb(0xE0, 0xE0, 0xE0));
      // The chart "insert.chart" would add, built from the live workbook every frame.
      const auto* doc = app.active_doc();
      // This and the return after build_chart leave only the lambda: the white box stays empty,
      // and the buttons are still drawn.
      if (!doc) return;
      const auto built =
          cellwright_engine::cmd::insert::build_chart(app.session(), chart_params(d));
      if (cellwright_engine::cmd::failed(built)) return;
      // Taking the first alternative is valid only after the failure test above; on the other one
      // std::get would throw.
      const auto& [sheet, chart] = std::get<0>(built);
      const auto data = cellwright_chart::resolve::resolve(*doc->workbook, sheet, chart);
      const chartview::ScreenMeasure measure(right.ctx(), 1);
      // 360 and 216 repeat the size allocated for the box and must change with it, or the drawing
      // would no longer fit its frame.
      chartview::paint_prims(p, cellwright_chart::render::render(chart, data, measure, 360, 216),
                             box.rect.left, box.rect.top, 1);
    });
  });
  ok_cancel(ui, ok, open);
  if (!ok) return;
  // The function runs the command itself, so it takes the confirmation back and closes the dialog
  // through open. On an error it returns with open untouched, leaving the dialog up behind the
  // message.
  ok = false;
  const RunResult r = app.run_command("insert.chart", dump(chart_params(d)));
  if (const auto* e = std::get_if<std::string>(&r)) {
    app.message = std::make_pair(d.title, clean_error(*e));
    return;
  }
  const Json answer = json(JsonValue::parse(std::get<JsonText>(r).text));
  const Json& chart = member(answer, "chart");
  app.selected_object.reset();
  // The range test precedes the narrowing cast, since 4294967296 would otherwise turn into 0. An
  // answer that is missing, negative or too large leaves no object selected.
  if (chart.is_number_unsigned() && chart.get<std::uint64_t>() < (std::uint64_t{1} << 32))
    app.selected_object = static_cast<std::uint32_t>(chart.get<std::uint64_t>());
  open = false;
}

}  // namespace cellwright_ui::dialogs
