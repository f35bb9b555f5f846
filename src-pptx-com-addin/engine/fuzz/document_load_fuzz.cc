// Any bytes, read as a chart document, load into the chart model (or are
// refused) and give a value axis without crashing.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/scatter.h"
#include "plv_pptx_engine/model/series.h"
#include "plv_pptx_engine/model/series_labels_edge.h"
#include "plv_pptx_engine/scale_link/scale_link.h"

namespace pe = plv_pptx_engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  plv_json::Limits limits;
  // Input over 1 MiB (1,048,576 bytes) is to be refused by the parser, which bounds the work per
  // run.
  limits.max_bytes = 1u << 20;
  auto parsed =
      plv_json::parse(std::string_view(reinterpret_cast<const char*>(data), size), limits);
  // Anything but a parsed value ends the run here, so the calls below get well-formed JSON, though
  // of any shape.
  if (!std::holds_alternative<plv_json::Value>(parsed)) return 0;
  // This refers into the parse result, which must stay alive and unchanged until the end of the
  // run.
  const plv_json::Value& document = std::get<plv_json::Value>(parsed);

  (void)pe::details::legend_series(document);
  (void)pe::series_labels::supported(document);
  (void)pe::series_labels::edge(document);
  (void)pe::scale_link::blocker(document);
  (void)pe::scale_link::bounds_changed(document, document);

  // The calls above take the raw document and so must cope with any JSON, even a bare number.
  // Those below run only on a chart the loader accepted.
  auto chart = pe::model::load_chart(document);
  if (!chart) return 0;
  (void)chart->legend_pos();
  (void)chart->canvas_edge();
  (void)chart->secondary_axis();
  // The cap of 64 categories keeps a very wide grid from using up the run's time.
  for (std::size_t c = 0; c < chart->categories.size() && c < 64; ++c) {
    (void)chart->total_shown(c);
    (void)chart->bar_total_shown(c, c);
  }
  (void)chart->render_order();
  (void)chart->mekko_columns();
  (void)chart->cluster_series();
  (void)pe::model::fitted(*chart, true);

  // The axis is probed at its minimum and at twice its maximum, so a maximum of 50 is asked for
  // 100, beyond its end.
  pe::bar::Values v = pe::bar::values(*chart);
  (void)v.offset(v.min, 400);
  (void)v.offset(v.max * 2, 400);
  (void)pe::bar::values_at(*chart, false, 0);
  (void)pe::bar::retick(v.interval, v.interval, false, false, v.min, v.max, 400, 20);
  (void)pe::bar::retick_bounds(true, true, {}, v.interval, false, false, v.min, v.max, 400, 20);
  (void)pe::bar::secondary_sample_labels(*chart);
  // Forces the horizontal case whatever the document chose. It comes after the calls above so that
  // they still see the chart's own orientation.
  chart->horizontal = true;
  pe::bar::retick_secondary(*chart, 300, 20);
  (void)pe::bar::secondary_values(*chart);
  return 0;
}
