/*
 * Decides which series the legend lists and under what names, pairing each name with its series
 * index. Scatter charts take their series from the scatter model, others from the rows of the data
 * grid.
 */
#include "plv_pptx_engine/details/series.h"

#include "bar/chart_read.h"
#include "plv_pptx_engine/scatter/model.h"

namespace plv_pptx_engine::details {

namespace cr = chart_read;

bool series_hidden(const plv_json::Value& document, std::size_t series) {
  // Only an explicit false hides a series; one without an override stays visible.
  return cr::is_false(cr::at(document, {"seriesVisibility", "overrides", cr::index_key(series)}));
}

std::vector<std::pair<std::size_t, std::string>> legend_series(const plv_json::Value& document) {
  std::vector<std::pair<std::size_t, std::string>> out;
  const plv_json::Value& item_visibility = cr::at(document, {"legend", "itemVisibility"});
  auto listed = [&](std::size_t i) {
    return !cr::is_false(cr::at(item_visibility, cr::index_key(i)));
  };

  if (cr::text_is(cr::at(document, "chartType"), "scatter")) {
    scatter::Scatter sc = scatter::Scatter::load(document);
    const plv_json::Value& shown = cr::at(document, {"scatter", "categoryVisibility"});
    for (std::size_t i = 0; i < sc.series.size(); ++i) {
      // One switch is keyed by series name, the other by index; either can drop the entry.
      if (cr::is_false(cr::at(shown, sc.series[i])) || !listed(i)) continue;
      out.emplace_back(i, sc.series[i]);
    }
    return out;
  }

  const plv_json::Value& grid = cr::at(document, "seriesData");
  if (!grid.is_array()) return out;
  // Row 0 is no series, so row 3 is series 2. Skipped series leave gaps: indices are not
  // renumbered.
  for (std::size_t r = 1; r < grid.size(); ++r) {
    std::size_t k = r - 1;
    if (series_hidden(document, k) || !listed(k)) continue;
    const plv_json::Value& row = grid[r];
    const plv_json::Value& first = row.is_array() && !row.empty() ? row[0] : cr::null_value();
    out.emplace_back(k, cr::cell_text(first));
  }
  return out;
}

}  // namespace plv_pptx_engine::details
