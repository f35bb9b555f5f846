// The width at which the chart title, subtitle and footnote wrap.
#pragma once

namespace plv_pptx_engine::bar {

struct Chart;
struct Measured;

// The canvas width less the canvas edge margin on both sides and, for a legend
// docked on the right whose size was recorded, the legend's width and gap.
double title_wrap_w(const Chart& chart, const Measured& measured);

}  // namespace plv_pptx_engine::bar
