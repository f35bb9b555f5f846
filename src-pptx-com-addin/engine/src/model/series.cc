#include "plv_pptx_engine/model/series.h"

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/scatter.h"

namespace plv_pptx_engine::details {

namespace doc = plv_pptx_engine::document;

bool series_hidden(const plv_json::Value& document, std::size_t series) {
  return doc::is_false(
      doc::at(document, {"seriesVisibility", "overrides", doc::index_key(series)}));
}

std::vector<std::pair<std::size_t, std::string>> legend_series(const plv_json::Value& document) {
  std::vector<std::pair<std::size_t, std::string>> out;
  const plv_json::Value& item_visibility = doc::at(document, {"legend", "itemVisibility"});
  auto listed = [&](std::size_t i) {
    return !doc::is_false(doc::at(item_visibility, doc::index_key(i)));
  };

  if (doc::text_is(doc::at(document, "chartType"), "scatter")) {
    model::Scatter sc = model::Scatter::load(document);
    const plv_json::Value& shown = doc::at(document, {"scatter", "categoryVisibility"});
    for (std::size_t i = 0; i < sc.series.size(); ++i) {
      if (doc::is_false(doc::at(shown, sc.series[i])) || !listed(i)) continue;
      out.emplace_back(i, sc.series[i]);
    }
    return out;
  }

  const plv_json::Value& grid = doc::at(document, "seriesData");
  if (!grid.is_array()) return out;
  for (std::size_t r = 1; r < grid.size(); ++r) {
    std::size_t k = r - 1;
    if (series_hidden(document, k) || !listed(k)) continue;
    const plv_json::Value& row = grid[r];
    const plv_json::Value& first = row.is_array() && !row.empty() ? row[0] : doc::null_value();
    out.emplace_back(k, doc::cell_text(first));
  }
  return out;
}

}  // namespace plv_pptx_engine::details
