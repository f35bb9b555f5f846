/*
 * Gives the two gaps around the size key. A top key takes its pair from the scatter module, and a
 * key on another side reads sizeKey.spacing from the chart document.
 */
#include "plv_pptx_engine/bar/legend.h"

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/key_gaps.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

using plv_json::Value;

SizeKeyGaps size_key_gaps(const bar::Inputs& inputs, std::string_view side) {
  if (side == "top") {
    const auto [top, bottom] = scatter::key_gaps(inputs.chart);
    return SizeKeyGaps{top, bottom};
  }
  const Value* key = doc::member(&inputs.chart.document.get(), "sizeKey");
  const auto fk_given = doc::number(doc::path(key, {"text", "fontSize"}));
  const double fk = fk_given.value_or(12.0);
  const Value* spacing = doc::member(key, "spacing");
  const Value& spacing_obj = spacing != nullptr ? *spacing : doc::null_value();
  SizeKeyGaps g;
  g.edge_gap = spacing_override(spacing_obj, "edge", fk).value_or(0.0);
  // The fallback gets fk_given, not fk, so gap() can still tell an absent font size from a given
  // one; the 12 default reaches only the overrides.
  g.padding = spacing_override(spacing_obj, "inner", fk).value_or(gap("legendToPlot", fk_given));
  return g;
}

}  // namespace plv_pptx_engine::bar
