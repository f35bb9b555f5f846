// The width at which the chart title, subtitle and footnote wrap.
#pragma once

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::bar {

struct Measured;

// The canvas width less the canvas edge margin on both sides and, for a legend
// docked on the right whose size was recorded, the legend's width and gap.
double title_wrap_w(const model::Chart& chart, const Measured& measured);

}  // namespace plv_pptx_engine::bar
