/*
 * Decides from chart type and orientation whether series labels are supported and which edge they
 * take; edge does not consult supported itself.
 */
#include "plv_pptx_engine/model/series_labels_edge.h"

#include <string_view>

#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::series_labels {

namespace doc = plv_pptx_engine::document;

namespace {

bool horizontal(const plv_json::Value& document) {
  return doc::text_is(doc::at(document, "orientation"), "horizontal");
}

}  // namespace

bool supported(const plv_json::Value& document) {
  auto kind = doc::text(doc::at(document, "chartType"));
  if (!kind) return false;
  // The longer list below does not apply to horizontal charts.
  if (horizontal(document)) return *kind == "stackedBar" || *kind == "stackedBar100";
  for (std::string_view k : {"line", "combo", "mekko", "barMekko", "stackedBar", "stackedArea",
                             "stackedBar100", "stackedArea100"}) {
    if (*kind == k) return true;
  }
  return false;
}

std::string edge(const plv_json::Value& document) {
  bool left = doc::text_is(doc::at(document, {"directLabels", "side"}), "left");
  // The sides turn with the chart, and whatever is not "left" counts as the opposite side.
  if (horizontal(document)) return left ? "top" : "bottom";
  return left ? "left" : "right";
}

}  // namespace plv_pptx_engine::series_labels
