/*
 * Finds where a frame's texts would land by running the detail pass on a provisional layout. The
 * frame's stacks and scales are copied into a solved record, the detail elements are generated
 * from it, and those that show text are reduced to their boxes.
 */
#include "text_boxes.h"

#include <string_view>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/solver/solver.h"
#include "plv_pptx_engine/text/unicode.h"

// The text boxes of a frame are where scene generation's detail pass puts
// its labels for that frame.
#include "plv_base/utf8.h"
#include "plv_pptx_engine/details/pass.h"

namespace plv_pptx_engine::solver {
namespace {

bool is_text_kind(plv_pptx_scene::ElementKind kind) {
  using K = plv_pptx_scene::ElementKind;
  switch (kind) {
    case K::DataLabel:
    case K::Total:
    case K::TickLabel:
    case K::AxisTitle:
    case K::Title:
    case K::Subtitle:
    case K::Footnote:
    case K::LegendItem:
    case K::TextBox:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<plv_pptx_scene::Rect> text_boxes_of(const bar::Inputs& inputs, const Frame& frame) {
  std::vector<plv_pptx_scene::Rect> boxes;
  const model::Chart& chart = inputs.chart;
  // The solved record is filled by hand from `frame`. This code runs inside a frame pass, so
  // calling solve here would recurse.
  seed::Laid laid{
      inputs.measured, chart,
      bar::values_at(chart, frame.tick_interval.has_value(), frame.tick_interval.value_or(0)),
      Solved{}, inputs.spacing, {}, {}};
  laid.solved.values = laid.values;
  laid.solved.top = frame.top;
  laid.solved.bottom = frame.bottom;
  laid.solved.left = frame.left;
  laid.solved.right = frame.right;
  laid.solved.scatter_x = frame.scatter_x;
  laid.solved.plot = plot_of(chart.canvas_width, chart.canvas_height, frame.left.total,
                             frame.right.total, frame.top.total, frame.bottom.total);
  for (const plv_pptx_scene::Element& e : details::details(laid, inputs)) {
    if (!is_text_kind(e.kind) || !e.visible || !e.text) continue;
    // Text made only of white space shows nothing, so it must not block arrow placement.
    if (plv_base::utf8::trim_white_space(e.text->content).empty()) continue;
    // Element bounds are in points, and one pixel is 0.75 pt: a width of 9 becomes 12 px.
    boxes.push_back(plv_pptx_scene::Rect{e.bounds.x / 0.75, e.bounds.y / 0.75, e.bounds.w / 0.75,
                                         e.bounds.h / 0.75});
  }
  return boxes;
}

}  // namespace plv_pptx_engine::solver
