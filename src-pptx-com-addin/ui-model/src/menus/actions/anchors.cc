// Where the ends of new arrows attach on bars, segments, points and
// waterfall columns.
#include <algorithm>
#include <string>

#include "menus/actions/common.h"
#include "plv_pptx_ui_model/menus/actions.h"

namespace plv_pptx_ui_model::menus::actions {

using plv_json::Value;

// The series is stored as given: a number, the text "total" or null for the column as a whole.
Value anchor(std::uint64_t column, const Value& series, std::string_view type) {
  return Value::object(
      {{"columnIndex", column}, {"seriesIndex", series}, {"type", std::string(type)}});
}

// The type follows from the chart and from what the series value is, so callers settle the series
// first and then ask for the type with that same value.
std::string anchor_type(const Context& context, const Value& series) {
  const std::string_view kind = context.chart_type();
  if (kind == "line" || kind == "stackedArea" || kind == "stackedArea100") return "linePoint";
  if (kind == "combo") {
    const auto s = index_number(&series);
    // The bound is tested before the narrowing cast, so a larger number cannot wrap around onto a
    // listed line series.
    return s && *s <= 0xffffffffULL && combo_line(context.facts, static_cast<std::uint32_t>(*s))
               ? "linePoint"
               : "barTop";
  }
  if (kind == "barMekko" || kind == "stackedBar" || kind == "stackedBar100")
    return series.is_number() ? "stackedBarSegment" : "barTop";
  if (kind == "waterfall") {
    if (series.is_string() && series.get_ref<const std::string&>() == "total")
      return "waterfallTotal";
    return series.is_number() ? "waterfallSegment" : "barTop";
  }
  return "barTop";
}

std::vector<Value> stacked_anchors(const SceneFacts& facts, std::optional<std::uint32_t> column,
                                   const Value& series) {
  if (!column) return {anchor(0, nullptr, "barTop"), anchor(1, nullptr, "barTop")};
  const std::uint64_t c = *column;
  const std::uint64_t columns = facts.column_count == 0 ? 2 : facts.column_count;
  // The right-hand neighbour, or the left-hand one for the last column: with 4 columns, 1 pairs
  // with 2 and 3 pairs with 2. It equals c only when column 0 is the sole column.
  const std::uint64_t other = c + 1 < columns ? c + 1 : (c == 0 ? 0 : c - 1);
  if (other != c) return {anchor(c, series, "barTop"), anchor(other, series, "barTop")};
  // One column only: from the top of a segment to the top of the stack.
  const std::uint64_t n = facts.series_count == 0 ? 1 : facts.series_count;
  Value below = series;
  const auto s = index_number(&series);
  // The top segment ends where the stack ends, so the arrow would have no length; the segment
  // beneath is used. With 3 series, series 2 or null becomes 1. A single series has none beneath,
  // and both ends coincide.
  if (series.is_null() || (s && *s == n - 1)) {
    if (n == 1) return {anchor(c, series, "barTop"), anchor(c, series, "barTop")};
    below = n - 2;
  }
  return {anchor(c, below, "barTop"), anchor(c, nullptr, "barTop")};
}

// Neighbours are taken from the facts' column order, not from the column numbers. With order 2, 0,
// 1, column 0 pairs with 1, and column 1, being last, pairs with 0.
std::vector<Value> bar_mekko_anchors(const Context& context, std::optional<std::uint32_t> column,
                                     const Value& series) {
  const auto& order = context.facts.mekko_column_order;
  if (context.chart_type() != "barMekko" || order.empty())
    return stacked_anchors(context.facts, column, series);
  const std::string type = anchor_type(context, series);
  if (column) {
    const auto at = std::find(order.begin(), order.end(), *column);
    if (at != order.end()) {
      const std::size_t j = static_cast<std::size_t>(at - order.begin());
      const std::size_t k = j + 1 < order.size() ? j + 1 : (j == 0 ? 0 : j - 1);
      // A column that is alone in the order has no partner and falls through to the default pair,
      // as does a column the order does not list.
      if (order[k] != *column)
        return {anchor(*column, series, type), anchor(order[k], series, type)};
    }
  }
  const std::uint32_t first = order[0];
  const std::uint32_t second = order.size() >= 2 ? order[1] : (first != 0 ? 1 : 0);
  return {anchor(first, series, type), anchor(second, series, type)};
}

// Reuses the anchors so that difference arrows and level arrows pair columns alike. Both sources
// return exactly two anchors, which makes the indexing below valid.
std::pair<std::uint32_t, std::uint32_t> bar_mekko_pair(const Context& context,
                                                       std::optional<std::uint32_t> column) {
  const std::vector<Value> anchors = bar_mekko_anchors(context, column, nullptr);
  auto column_of = [&](std::size_t i, std::uint32_t fallback) {
    const auto c = index_number(plv_json::find(anchors[i], "columnIndex"));
    return c ? static_cast<std::uint32_t>(*c & 0xffffffffULL) : fallback;
  };
  return {column_of(0, 0), column_of(1, 1)};
}

}  // namespace plv_pptx_ui_model::menus::actions
