// A laid-out chart: what one layout run (`seed::lay_out`) returns and every
// later stage (the seed scene, the details, the overlay) reads.
// It stands on the bar floor, below the layout run that makes it, because
// the details, the paint, the annotations and the solver all read it.
#pragma once

#include <optional>

#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::seed {

// A laid-out chart, the result of the layout entry.
struct Laid {
  bar::Measured measured;  // recorded boxes completed with sample and live sizes
  model::Chart chart;      // series_label_column holds the settled width after a re-solve
  bar::Values values;      // copy of solved.values
  solver::Solved solved;   // the last solve's result
  bar::Spacing spacing;
  // Filled by the chart layout before it builds the scene, for the stages
  // that colour every cell; empty elsewhere, where reads go to the document.
  bar::SegmentColours segment_colours;
  // `bar::segments` of `values` in `solved.plot`, filled alongside: the seed
  // scene and the data labels both walk every bar piece.
  std::optional<bar::SegmentMap> segments;
};

}  // namespace plv_pptx_engine::seed
