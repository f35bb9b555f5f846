// Insert › PivotChart: a sheet chart whose series point at a report's cells and follow it.
#include <algorithm>

#include "cmd/insert/chart.h"
#include "cmd/pivot/pivot.h"
#include "plv_base/utf8.h"

namespace cellwright_engine::cmd::pivot {

using cellwright_model::features::Chart;
using cellwright_model::features::ChartKind;
using cellwright_model::features::LegendPos;

namespace {

// The PivotTable whose report holds the cell that `text` names, when it names a cell of an
// existing sheet; none when it does not name a cell at all.
Or<std::optional<Place>> pivot_at_cell(const Session& session, std::string_view text) {
  // Needs an active document; insert_pivot_chart checks for one before it calls here.
  const Workbook& wb = *session.active_doc()->workbook;
  std::size_t sheet = wb.active_sheet;
  std::string_view rest = text;
  // Splitting at the last `!` keeps a sheet name that itself holds one whole: `'a!b'!C3` gives
  // `'a!b'` and `C3`.
  if (auto bang = text.rfind('!'); bang != std::string_view::npos) {
    std::string_view s = plv_base::utf8::trim_white_space(text.substr(0, bang));
    std::string name;
    if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'') {
      s = s.substr(1, s.size() - 2);
      for (std::size_t i = 0; i < s.size(); ++i) {
        // Inside quotes a doubled apostrophe stands for one, so the second of the pair is skipped:
        // `'It''s'` becomes `It's`.
        name.push_back(s[i]);
        if (s[i] == '\'' && i + 1 < s.size() && s[i + 1] == '\'') ++i;
      }
    } else {
      name = std::string(s);
    }
    auto found = wb.sheet_index(name);
    // An unknown sheet is not an error here: on none the caller goes on to find_pivot, which reads
    // the same text as a PivotTable name.
    if (!found) return std::optional<Place>();
    sheet = *found;
    rest = text.substr(bang + 1);
  }
  std::string cell;
  for (char c : plv_base::utf8::trim_white_space(rest))
    if (c != '$') cell.push_back(c);
  auto ref = CellRef::parse(cell);
  if (!ref) return std::optional<Place>();
  const auto* sh = wb.sheet(sheet);
  if (!sh) return std::optional<Place>();
  for (std::size_t i = 0; i < sh->pivots.size(); ++i) {
    const auto& pt = sh->pivots[i];
    // The anchor test also finds a PivotTable that has no report range yet; the caller then
    // answers with its request to refresh.
    if ((pt.last_range && pt.last_range->contains(*ref)) || pt.anchor == *ref)
      return std::optional<Place>(Place{sheet, i});
  }
  // A text that reads as a cell of an existing sheet ends here and is not tried as a PivotTable
  // name.
  return bad("insert.pivotChart", std::string(text) + " is not in a PivotTable");
}

// A missing size takes the fallback unclamped; a given one is held to 10..10000, so 5 becomes 10.
float side(std::optional<double> v, float fallback) {
  if (!v) return fallback;
  return static_cast<float>(std::clamp(*v, 10.0, 10000.0));
}

}  // namespace

// Checks the request and builds the whole chart against the current workbook first, so a refusal
// comes before any transaction starts. The transaction itself just appends the finished chart to
// the sheet that holds the report.
Result insert_pivot_chart(Session& session, const Json& params) {
  const DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  std::optional<Place> place;
  // Only a string can name a cell; a number, a null or an absent `pivot` goes straight to
  // find_pivot.
  if (const Json* p = member(params, "pivot"); p && p->is_string()) {
    auto at = pivot_at_cell(session, p->get_ref<const std::string&>());
    if (auto* e = error_of(at)) return *e;
    place = std::get<std::optional<Place>>(at);
  }
  if (!place) {
    auto found = find_pivot(session, params);
    if (auto* e = error_of(found)) return *e;
    place = std::get<Place>(found);
  }
  const auto* sh = wb.sheet(place->sheet);
  // A non-null answer also proves that `sh` is not null, which the next line relies on.
  if (!pivot_at(wb, *place)) return no_such_pivot();
  const PivotTable& pt = sh->pivots[place->index];
  // The series addresses and the default position are both counted from the report's range, so
  // without one there is nothing to point at.
  if (!pt.last_range) return other("Refresh the PivotTable before adding a PivotChart.");
  // The report is computed afresh for its layout; a string in place of an Output is the error
  // message.
  auto computed = cellwright_engine::pivot::compute(wb, pt, place->sheet);
  if (auto* e = std::get_if<std::string>(&computed)) return other(*e);
  const auto& out = std::get<cellwright_engine::pivot::Output>(computed);
  if (out.data_rows.empty() || out.series.empty())
    return other(
        "Add a field to the Values area and one to Rows or Columns before creating a PivotChart.");
  Chart chart;
  chart.series = cellwright_engine::pivot::chart_series(sh->name, pt.last_range->start.row,
                                                        pt.last_range->start.col, out);
  const Json* type = member(params, "type");
  const Json* subtype = member(params, "subtype");
  chart.kind =
      insert::chart_kind(type && type->is_string() ? type->get<std::string>() : "column",
                         subtype && subtype->is_string() ? subtype->get<std::string>() : "");
  auto at_r = cell_param(session, params, "at");
  if (auto* e = error_of(at_r)) return *e;
  const auto at = std::get<std::optional<CellRef>>(at_r);
  // Without `at` the chart leaves one column free beside the report: a report ending in column C
  // puts it in E, on the report's first row. The cap keeps the column on the sheet.
  chart.anchor.cell = at ? *at
                         : CellRef(pt.last_range->start.row,
                                   std::min<std::uint32_t>(pt.last_range->end.col + 2,
                                                           cellwright_core::addr::kMaxCol));
  chart.anchor.dx = 0;
  chart.anchor.dy = 0;
  chart.anchor.width = side(f64_param(params, "width"), 480);
  chart.anchor.height = side(f64_param(params, "height"), 288);
  chart.anchor.mode = anchor_mode_param(params).value_or(AnchorMode::MoveAndSize);
  // An explicit null means no title, while an absent one gets a default chosen by the number of
  // series.
  if (const Json* t = member(params, "title"); t && t->is_string()) {
    chart.title = t->get<std::string>();
  } else if (t && t->is_null()) {
    chart.title.reset();
  } else {
    chart.title = chart.series.size() == 1 ? "Total" : "Chart Title";
  }
  const bool round = chart.kind == ChartKind::Pie || chart.kind == ChartKind::Doughnut;
  chart.legend = round ? LegendPos::Right : LegendPos::Bottom;
  chart.data_labels = false;
  chart.gridlines = !(round || chart.kind == ChartKind::Funnel ||
                      chart.kind == ChartKind::Treemap || chart.kind == ChartKind::Sunburst);
  chart.style = insert::kNewChartStyle;
  chart.by_rows = false;
  chart.id = wb.next_object_id();
  chart.pivot = cellwright_engine::pivot::chart_link(sh->name, pt.name);
  // Copied out because `pt` refers into the workbook as it was before the transaction.
  const std::size_t series = chart.series.size();
  const std::string pivot_name = pt.name;
  const std::size_t target = place->sheet;
  return transact(session, [&](Ctx& ctx) -> Result {
    // A Place is just a pair of positions, so it is looked up again in the transaction's own
    // workbook.
    if (!pivot_at(ctx.workbook, *place)) return no_such_pivot();
    auto m = ctx.sheet_mut(target);
    if (auto* e = error_of(m)) return *e;
    std::get<Sheet*>(m)->charts.push_back(chart);
    return Json{{"chart", chart.id}, {"pivot", pivot_name}, {"series", series}};
  });
}

}  // namespace cellwright_engine::cmd::pivot
