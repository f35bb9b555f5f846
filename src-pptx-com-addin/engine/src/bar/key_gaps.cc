/*
 * Looks up two gaps at the document's legend font size: first the one above a top legend, then the
 * one between legend and plot.
 */
#include "plv_pptx_engine/bar/key_gaps.h"

#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::scatter {

std::pair<double, double> key_gaps(const model::Chart& chart) {
  namespace doc = plv_pptx_engine::document;
  const auto fs = doc::number(doc::path(&chart.document.get(), {"legend", "text", "fontSize"}));
  return {bar::gap("legendTopAbove", fs), bar::gap("legendToPlot", fs)};
}

}  // namespace plv_pptx_engine::scatter
