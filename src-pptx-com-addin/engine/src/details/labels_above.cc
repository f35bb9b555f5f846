/*
 * Tells whether the bottom axis labels are set to stand at the top; horizontal charts and charts
 * without a position answer false.
 */
#include "plv_pptx_engine/details/labels_above.h"

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::details {

bool labels_above(const model::Chart& chart) {
  if (chart.horizontal) return false;
  const auto position = document::string(
      document::path(&chart.document.get(), {"axes", "bottom", "labels", "position"}));
  return position && (*position == "chart-top" || *position == "top");
}

}  // namespace plv_pptx_engine::details
