#include "plv_pptx_engine/model/series.h"

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/scatter.h"

namespace plv_pptx_engine::details {

namespace doc = plv_pptx_engine::document;

bool series_hidden(const plv_json::Value& document, std::size_t series) {
  return doc::is_false(
      doc::at(document, {"seriesVisibility", "overrides", doc::index_key(series)}));
}

namespace {

// Walks the legend's entries in legend order, calling `take(index, name)`
// where `name()` gives the entry's text only when asked, until `take`
// returns false. Layout asks whether a legend has any entry far more often
// than it asks for the names, so the names are not built for that question.
template <class Take>
void each_legend_series(const plv_json::Value& document, Take&& take) {
  const plv_json::Value& item_visibility = doc::at(document, {"legend", "itemVisibility"});
  auto listed = [&](std::size_t i) {
    return !doc::is_false(doc::at(item_visibility, doc::index_key(i)));
  };

  if (doc::text_is(doc::at(document, "chartType"), "scatter")) {
    model::Scatter sc = model::Scatter::load(document);
    const plv_json::Value& shown = doc::at(document, {"scatter", "categoryVisibility"});
    for (std::size_t i = 0; i < sc.series.size(); ++i) {
      if (doc::is_false(doc::at(shown, sc.series[i])) || !listed(i)) continue;
      if (!take(i, [&] { return std::move(sc.series[i]); })) return;
    }
    return;
  }

  const plv_json::Value& grid = doc::at(document, "seriesData");
  if (!grid.is_array()) return;
  for (std::size_t r = 1; r < grid.size(); ++r) {
    std::size_t k = r - 1;
    if (series_hidden(document, k) || !listed(k)) continue;
    const plv_json::Value& row = grid[r];
    const plv_json::Value& first = row.is_array() && !row.empty() ? row[0] : doc::null_value();
    if (!take(k, [&] { return doc::cell_text(first); })) return;
  }
}

}  // namespace

std::vector<std::pair<std::size_t, std::string>> legend_series(const plv_json::Value& document) {
  std::vector<std::pair<std::size_t, std::string>> out;
  each_legend_series(document, [&](std::size_t i, auto&& name) {
    out.emplace_back(i, name());
    return true;
  });
  return out;
}

bool has_legend_series(const plv_json::Value& document) {
  bool any = false;
  each_legend_series(document, [&](std::size_t, auto&&) {
    any = true;
    return false;
  });
  return any;
}

}  // namespace plv_pptx_engine::details
