// Chart recommendations: the few chart types that suit a block's shape, from how many series
// it makes, how long the first one is, the sign of its numbers and whether it looks like
// X and Y columns.

#include "cellwright_formula/printer.h"
#include "cmd/insert/chart.h"

namespace cellwright_engine::cmd::insert {

namespace {

constexpr Recommendation kScatter{"scatter", "", "Scatter"};
constexpr Recommendation kLineMarkers{"line", "markers", "Line with Markers"};
constexpr Recommendation kColumn{"column", "", "Clustered Column"};
constexpr Recommendation kBar{"bar", "", "Clustered Bar"};
constexpr Recommendation kPie{"pie", "", "Pie"};
constexpr Recommendation kDoughnut{"doughnut", "", "Doughnut"};
constexpr Recommendation kLine{"line", "", "Line"};
constexpr Recommendation kArea{"area", "", "Area"};
constexpr Recommendation kStackedColumn{"column", "stacked", "Stacked Column"};
constexpr Recommendation kStackedBar{"bar", "stacked", "Stacked Bar"};

// Longer series read better as lines than as a row of thin columns.
constexpr std::uint64_t kShortSeries = 12;

}  // namespace

Or<std::vector<Recommendation>> recommend_charts(const Session& session, const Json& params) {
  auto block_r = block(session, params);
  if (auto* e = error_of(block_r)) return *e;
  const RangeRef b = std::get<RangeRef>(block_r);
  if (b.cell_count() > kMaxChartCells)
    return bad("insert.chart", std::string_view("range too large for a chart"));
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const auto* sheet = session.active_doc()->workbook->sheet(std::get<std::size_t>(si_r));
  if (!sheet) return EngineError::failed("no such sheet");

  const std::uint64_t rows = std::uint64_t{b.end.row} - b.start.row + 1;
  const std::uint64_t cols = std::uint64_t{b.end.col} - b.start.col + 1;
  const bool by_rows = cols > rows + 1;
  const std::vector<Series> series =
      series_from_range(*sheet, session.active_doc()->workbook->styles,
                        cellwright_formula::printer::quote_sheet(sheet->name), b, by_rows);

  std::vector<RangeRef> ranges;
  for (const Series& s : series)
    if (auto r = plain_reference(s.values)) ranges.push_back(r->range());
  const std::uint64_t points = ranges.empty() ? 0 : ranges.front().cell_count();

  // The sign only decides between lists for a single series; with more, the first number
  // seen settles everything the scan can tell.
  bool seen = false, non_negative = true;
  const auto scan = [&] {
    for (const RangeRef& r : ranges)
      for (std::uint32_t row = r.start.row; row <= r.end.row; ++row)
        for (std::uint32_t col = r.start.col; col <= r.end.col; ++col) {
          const auto* v = sheet->value_ref(row, col);
          if (v == nullptr || !v->is_number()) continue;
          seen = true;
          non_negative = non_negative && v->as_number() >= 0;
          if (series.size() > 1 || !non_negative) return;
        }
  };
  scan();
  if (series.empty() || !seen) return EngineError::failed("Select data for the chart first.");

  if (!by_rows && series.size() == 2 && !series.front().categories)
    return std::vector<Recommendation>{kScatter, kLineMarkers, kColumn};
  if (series.size() == 1) {
    if (points > kShortSeries) return std::vector<Recommendation>{kLine, kColumn, kArea};
    std::vector<Recommendation> out{kColumn, kBar};
    if (points > 1 && non_negative) {
      out.push_back(kPie);
      out.push_back(kDoughnut);
    }
    out.push_back(kLineMarkers);
    return out;
  }
  if (points > kShortSeries)
    return std::vector<Recommendation>{kLine, kColumn, kArea, kStackedColumn};
  return std::vector<Recommendation>{kColumn, kBar, kStackedColumn, kLineMarkers, kStackedBar};
}

Result chart_recommendations(Session& session, const Json& params) {
  auto list = recommend_charts(session, params);
  if (auto* e = error_of(list)) return *e;
  Json out = Json::array();
  for (const Recommendation& r : std::get<std::vector<Recommendation>>(list))
    out.push_back(Json{{"type", r.type}, {"subtype", r.subtype}, {"label", r.label}});
  return out;
}

}  // namespace cellwright_engine::cmd::insert
