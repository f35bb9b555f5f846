#pragma once
// Inserting sheet charts: the words of the chart commands as chart kinds, the rules that cut
// a block of cells into series, and the chart record built from a block.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cellwright_core/range_ref.h"
#include "cellwright_formula/ast.h"
#include "cellwright_model/features.h"
#include "cellwright_model/sheet.h"
#include "cellwright_model/style_table.h"
#include "cmd/params.h"

namespace cellwright_engine::cmd::insert {

using cellwright_core::addr::RangeRef;
using cellwright_model::features::Chart;
using cellwright_model::features::ChartKind;
using cellwright_model::features::Series;

inline constexpr std::uint64_t kMaxChartCells = 1000000;
// The sizes "chart.set" accepts; an insert is held to the same.
inline constexpr double kMinChartSide = 20;
inline constexpr double kMaxChartSide = 10000;
// The style of a new chart: the number Excel and LibreOffice draw in the theme's accent colours,
// as this program draws every chart, where style 1 would show the saved chart in greys.
inline constexpr std::uint32_t kNewChartStyle = 2;

ChartKind chart_kind(std::string_view type, std::string_view subtype);
// The block a chart command works on: `range`, else the selection (the current region around
// the active cell when one cell is selected).
Or<RangeRef> block(const Session& session, const Json& params);
std::vector<Series> series_from_range(const cellwright_model::sheet::Sheet& sheet,
                                      const cellwright_model::style::StyleTable& styles,
                                      std::string_view sheet_name, const RangeRef& range,
                                      bool by_rows);
void scatter_x_from_first(ChartKind kind, std::vector<Series>& series);
// The chart the parameters would insert, with its target sheet; the workbook is not changed.
Or<std::pair<std::size_t, Chart>> build_chart(const Session& session, const Json& params);
// A copy of the parameter object with the member set (a non-object becomes an object).
Json with(const Json& params, std::string_view key, Json value);

Result insert_chart(Session& session, const Json& params);
Result recommended_charts(Session& session, const Json& params);

// ---- recommendations
struct Recommendation {
  std::string_view type;
  std::string_view subtype;
  std::string_view label;
  friend bool operator==(const Recommendation&, const Recommendation&) = default;
};
// The chart types that suit the block's shape, best first; the workbook is not changed.
Or<std::vector<Recommendation>> recommend_charts(const Session& session, const Json& params);
Result chart_recommendations(Session& session, const Json& params);

// ---- finding and editing a chart
// (sheet index, position in that sheet's chart list).
using ChartPos = std::pair<std::size_t, std::size_t>;
// A JSON number that is a whole number from 0 (a fraction-free float counts), saturated to
// 64 bits; none for anything else.
std::optional<std::uint64_t> whole_number(const Json* value);
// The chart of the active sheet with the id "chart" names, else its last chart; `missing` is
// the message when there is none.
Or<ChartPos> locate_chart(const Session& session, const Json& params, std::string_view missing);
// "no such chart" when missing: the finder of chart.set, chart.delete and the switch.
Or<ChartPos> find_chart(const Session& session, const Json& params);
// Runs `change` on the chart at `pos` inside one edit transaction.
Result change_chart(Session& session, ChartPos pos, const std::function<Result(Chart&)>& change);

Result chart_set(Session& session, const Json& params);
Result chart_delete(Session& session, const Json& params);

// ---- the data block
struct SeriesBlock {
  std::string text;  // "Sheet1!A1:D7"
  bool by_rows = false;
};
// The reference a series text is when it is nothing but one reference, else none.
std::optional<cellwright_formula::ast::Reference> plain_reference(std::string_view text);
// The block the series were cut from, rebuilt from their references, or none.
std::optional<SeriesBlock> series_block(const std::vector<Series>& series);
Result chart_switch(Session& session, const Json& params);

// ---- sparklines
Result insert_sparkline(Session& session, const Json& params);

}  // namespace cellwright_engine::cmd::insert
