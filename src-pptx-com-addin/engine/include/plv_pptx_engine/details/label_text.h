// What a data label says and the per-cell label settings behind it: the
// parts a chart's labels show (free text, value, share of the category), the
// override objects where a cell's label settings live for each chart kind,
// the style of total labels, and the text colour that reads on a fill.
// Pure functions of the chart model or document; absent or ill-typed
// settings take their defaults, nothing reports an error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::seed {
struct Laid;
}

namespace plv_pptx_engine::details {

// The lines of one data label: the cell's text (already trimmed) first when
// the text part is shown and the text is not empty, then one line per numeric
// part in the chart's part order.
std::vector<std::string> label_lines(const model::Chart& chart, std::string_view text,
                                     double absolute, double percentage);

// The lines of the label of cell (category, series): its value, its share of
// the sum of absolute values at the category, and its text label.
std::vector<std::string> data_label_lines(const model::Chart& chart, std::size_t category,
                                          std::size_t series);

// The data-label override object of cell (category, series), or of the
// category's total when `series` is empty; JSON null when there is none. The
// reference points into `chart.document` (or a shared null).
const plv_json::Value& cell_label(const model::Chart& chart, std::size_t category,
                                  std::optional<std::size_t> series);

// cell_label with the chart type and the override holder looked up once: a
// loop over every cell of a large chart then pays one member look-up for a
// cell without overrides, and builds the key texts only where a holder exists.
class CellLabels {
 public:
  explicit CellLabels(const model::Chart& chart);
  const plv_json::Value& at(std::size_t category, std::optional<std::size_t> series) const;

 private:
  enum class Holder { Keyed, Area, BarSeries };
  Holder kind_ = Holder::BarSeries;
  // The type's "overrides", "area" -> "dataLabels" -> "overrides", or "bar" -> "series".
  const plv_json::Value* holder_ = nullptr;
};

// "line" -> "dataLabels" -> "overrides" -> series -> point (JSON null when absent).
const plv_json::Value& point_label(const model::Chart& chart, std::size_t series,
                                   std::size_t point);

// The total labels' style with the text-valued font keys of the category's
// override (or, for one bar of a clustered chart, the bar's override) laid
// over it. Without such keys that is the totals setting itself, returned
// without a copy (a chart has a total a category); otherwise the style is
// built in `scratch` and that is returned.
const plv_json::Value& total_style(const model::Chart& chart, std::size_t category,
                                   std::optional<std::size_t> series, plv_json::Value& scratch);

// A waterfall bar's own data-label switch: "waterfall" -> "overrides" ->
// category -> key ("total" or the series in decimal) -> "dataLabel" ->
// "visible" when it is a boolean; none otherwise.
std::optional<bool> waterfall_label(const model::Chart& chart, std::size_t category,
                                    std::string_view key);

// Whether the user has dragged the category's total label away.
bool has_total_drag(const seed::Laid& laid, std::size_t category);

// A series name cell as text: null is empty, a text is itself, anything else
// its compact JSON text.
std::string series_name(const plv_json::Value& value);

// "#000000" on light colours (and on colours that do not parse), "#FFFFFF"
// on dark ones.
std::string contrasting(std::string_view colour);

}  // namespace plv_pptx_engine::details
