/*
 * Decides from the chart document whether direct series labels apply and which edge carries them,
 * turning left and right into top and bottom on horizontal charts.
 */
#include "plv_pptx_engine/series_labels/edge.h"

#include <string_view>

#include "bar/chart_read.h"

namespace plv_pptx_engine::series_labels {

namespace cr = chart_read;

namespace {

bool horizontal(const plv_json::Value& document) {
  return cr::text_is(cr::at(document, "orientation"), "horizontal");
}

}  // namespace

bool supported(const plv_json::Value& document) {
  auto kind = cr::text(cr::at(document, "chartType"));
  if (!kind) return false;
  // Horizontal charts support just the two stacked bar kinds.
  if (horizontal(document)) return *kind == "stackedBar" || *kind == "stackedBar100";
  for (std::string_view k : {"line", "combo", "mekko", "barMekko", "stackedBar", "stackedArea",
                             "stackedBar100", "stackedArea100"}) {
    if (*kind == k) return true;
  }
  return false;
}

std::string edge(const plv_json::Value& document) {
  // Whatever is not "left" counts as right, so horizontal charts default to the bottom.
  bool left = cr::text_is(cr::at(document, {"directLabels", "side"}), "left");
  if (horizontal(document)) return left ? "top" : "bottom";
  return left ? "left" : "right";
}

}  // namespace plv_pptx_engine::series_labels
