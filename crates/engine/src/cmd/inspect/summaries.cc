// Table and chart summaries of "document.inspect".
#include "cmd/inspect/inspect.h"

namespace cellwright_engine::cmd::inspect {

namespace {

// The enumerator's number is the index into this table, so the names must stand in the order of
// the enum: number 9 gives "Pie". A kind inserted in the middle of the enum needs its name at the
// same place here.
const char* chart_kind_name(cellwright_model::features::ChartKind k) {
  static const char* const names[] = {
      "ColumnClustered", "ColumnStacked", "ColumnStacked100", "BarClustered", "BarStacked",
      "BarStacked100",   "Line",          "LineMarkers",      "LineStacked",  "Pie",
      "Doughnut",        "Area",          "AreaStacked",      "Scatter",      "ScatterLines",
      "Bubble",          "Radar",         "Histogram",        "Waterfall",    "Funnel",
      "Treemap",         "Sunburst",      "BoxWhisker",       "Stock",        "Combo"};
  const auto i = static_cast<std::size_t>(k);
  // A number beyond the table falls back to the first name, so the lookup never reads past the
  // end.
  return i < std::size(names) ? names[i] : "ColumnClustered";
}

// Two kinds carry their setting in the name: a polynomial of order 3 gives "Polynomial(3)", and a
// moving average over 5 points gives "MovingAverage(5)". The others are the bare name.
std::string trendline_name(const cellwright_model::features::TrendlineKind& k) {
  using T = cellwright_model::features::TrendlineKind::Type;
  switch (k.type) {
    case T::Linear:
      return "Linear";
    case T::Exponential:
      return "Exponential";
    case T::Logarithmic:
      return "Logarithmic";
    case T::Polynomial:
      return "Polynomial(" + std::to_string(k.order) + ")";
    case T::Power:
      return "Power";
    case T::MovingAverage:
      return "MovingAverage(" + std::to_string(k.period) + ")";
  }
  return "Linear";
}

}  // namespace

// Sets "tables" on the sheet's summary; a sheet without tables gets an empty array.
void summarize_tables(const Workbook&, const Sheet& sheet, Json& summary) {
  Json tables = Json::array();
  for (const auto& t : sheet.tables) {
    Json o = Json::object();
    o["name"] = t.name;
    o["range"] = t.range.a1();
    o["style"] = t.style;
    o["totals"] = t.totals_row;
    Json cols = Json::array();
    for (const auto& c : t.columns) cols.push_back(c.name);
    o["columns"] = std::move(cols);
    tables.push_back(std::move(o));
  }
  summary["tables"] = std::move(tables);
}

// Sets "charts" in the same way, with each series list reduced to its count.
void summarize_charts(const Workbook&, const Sheet& sheet, Json& summary) {
  Json charts = Json::array();
  for (const auto& c : sheet.charts) {
    Json o = Json::object();
    o["id"] = c.id;
    o["kind"] = chart_kind_name(c.kind);
    o["title"] = c.title ? Json(*c.title) : Json(nullptr);
    o["at"] = c.anchor.cell.a1();
    o["series"] = c.series.size();
    // Trendlines of all series go into one flat list in series order. Two on the first series and
    // one on the second give three names, with nothing to show which series each belongs to.
    Json tl = Json::array();
    for (const auto& s : c.series) {
      for (const auto& t : s.trendlines) tl.push_back(trendline_name(t.kind));
    }
    o["trendlines"] = std::move(tl);
    charts.push_back(std::move(o));
  }
  summary["charts"] = std::move(charts);
}

}  // namespace cellwright_engine::cmd::inspect
