#include "plv_pptx_engine/details/labels_above.h"

#include "../bar/doc_values.h"
#include "plv_pptx_engine/bar/chart_model.h"

namespace plv_pptx_engine::details {

bool labels_above(const bar::Chart& chart) {
  if (chart.horizontal) return false;
  const auto position =
      bar::doc::string(bar::doc::path(&chart.document, {"axes", "bottom", "labels", "position"}));
  return position && (*position == "chart-top" || *position == "top");
}

}  // namespace plv_pptx_engine::details
