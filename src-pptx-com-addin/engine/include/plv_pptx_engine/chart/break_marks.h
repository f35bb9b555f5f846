// Break marks of a value axis with breaks: a white mask between two black
// edge strokes where a break cuts through a bar group, across the whole plot,
// or across the axis line.
#pragma once

#include <string_view>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/chart/area_paths.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::bar {
struct Values;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::chart {

struct BreakMarks {
  std::vector<plv_pptx_scene::Element> plot;  // marks across bars or the whole plot
  std::vector<plv_pptx_scene::Element> axis;  // marks across the value axis line
};

// The marks of every break of `values` ("axisBreak-{k}", "axisBreak-{k}-{c}-{s}",
// "axisBreak-{k}-axis", each as three elements); `axis_marks` asks for the
// marks on the axis line. `plot` is the plot frame in pixels.
BreakMarks break_marks(const model::Chart& chart, const bar::Values& values,
                       const plv_pptx_scene::Rect& plot, bool axis_marks);

// Appends "{id}-mask", "{id}-top" and "{id}-bottom" of one mark across the
// cross axis from `a` to `b` between the value positions `p1` and `p2`
// (pixels, in the chart's own orientation).
void break_mark(std::vector<plv_pptx_scene::Element>& out, std::string_view id, bool horizontal,
                std::string_view style, double a, double b, double p1, double p2);

// The edge line of a mask at value position `p` from cross position `a` to
// `b`, as (u along the cross axis, v along the value axis) points.
std::vector<CurvePoint> break_line(std::string_view style, double a, double b, double p);

}  // namespace plv_pptx_engine::chart
