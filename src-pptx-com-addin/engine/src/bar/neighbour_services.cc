#include "neighbour_services.h"

#include "plv_pptx_engine/chart_model.h"
#include "plv_pptx_engine/inputs.h"
#include "plv_pptx_engine/layout_records.h"

// The size key and the direct series labels are separate modules; while one
// is not yet part of the library its items are simply not stacked.
#if __has_include("plv_pptx_engine/size_key.h")
#include "plv_pptx_engine/size_key.h"
#define PLV_HAS_SIZE_KEY 1
#endif
#if __has_include("plv_pptx_engine/series_labels.h")
#include "plv_pptx_engine/series_labels.h"
#define PLV_HAS_SERIES_LABELS 1
#endif

namespace plv_pptx_engine::bar {

std::optional<std::pair<double, double>> size_key_extent(const Inputs& inputs) {
#ifdef PLV_HAS_SIZE_KEY
  if (const auto key = scatter::size_key(inputs)) return std::pair{key->width, key->height};
#else
  (void)inputs;
#endif
  return std::nullopt;
}

std::string size_key_side(const Chart& chart) {
#ifdef PLV_HAS_SIZE_KEY
  return std::string(scatter::key_side(chart));
#else
  (void)chart;
  return "top";
#endif
}

std::optional<std::pair<double, double>> direct_label_column(const Inputs& inputs,
                                                             std::string_view side) {
#ifdef PLV_HAS_SERIES_LABELS
  if (const auto c = series_labels::column(inputs, side)) return std::pair{c->first, c->second};
#else
  (void)inputs;
  (void)side;
#endif
  return std::nullopt;
}

std::optional<double> settled_label_column(const Inputs& inputs, const solver::Solved& solved,
                                           const solver::Rect& plot) {
#ifdef PLV_HAS_SERIES_LABELS
  return series_labels::settle(inputs, solved, plot);
#else
  (void)inputs, (void)solved, (void)plot;
  return std::nullopt;
#endif
}

}  // namespace plv_pptx_engine::bar
