/*
 * Works out the width left for a chart title: the canvas width less a margin on both sides and,
 * when a measured legend has a position starting with "right", less the legend's width and a gap.
 */
#include "plv_pptx_engine/bar/title_wrap.h"

#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {

double title_wrap_w(const model::Chart& chart, const Measured& measured) {
  const double base = chart.base_font_pt();
  // Written as "not above 0" so that a NaN base size takes the fixed margin too.
  const double edge = !(base > 0) ? 4.0 : scale_half_px(base, 4, 12);

  double reserve = 0;
  const std::optional<std::string> pos = chart.legend_pos();
  if (measured.legend && pos && pos->starts_with("right")) {
    double gap = 8;
    const plv_json::Value* fs =
        document::path(&chart.document.get(), {"legend", "text", "fontSize"});
    // A missing, non-numeric or non-positive font size leaves the gap at 8.
    if (fs && fs->is_number() && plv_json::as_double(*fs) > 0) {
      gap = scale_half_px(plv_json::as_double(*fs), 8, 11);
    }
    reserve = measured.legend->w + gap;
  }
  return chart.canvas_width - edge - (edge + reserve);
}

}  // namespace plv_pptx_engine::bar
