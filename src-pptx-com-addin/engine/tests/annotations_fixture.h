// A chart document loaded into the records the annotation code reads: the
// chart model, a measuring context without recorded or live text sizes, and
// a hand-made laid-out chart with a known plot rectangle.
#pragma once

#include <optional>
#include <utility>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::testing_ann {

struct Loaded {
  seed::Laid laid;
  bar::Spacing spacing = bar::spacing_presets(true);

  // `document` must load; the plot runs (x, y, w, h) with value axis min..max.
  Loaded(plv_json::Value document, double x, double y, double w, double h, double min, double max) {
    laid.chart = *model::load_chart(document);
    // Stack sums straight from the data; the bounds are the given ones.
    const bar::RawRange raw = bar::raw(laid.chart);
    laid.values.positive_sums = raw.positive_sums;
    laid.values.negative_sums = raw.negative_sums;
    laid.values.min = min;
    laid.values.max = max;
    const double W = laid.chart.canvas_width;
    const double H = laid.chart.canvas_height;
    laid.solved.left = bar::hack({}, x);
    laid.solved.top = bar::hack({}, y);
    laid.solved.right = bar::hack({}, W - x - w);
    laid.solved.bottom = bar::hack({}, H - y - h);
    laid.solved.plot = plv_pptx_scene::Rect{x, y, w, h};
    laid.solved.values = laid.values;
    solver::Render render;
    render.frame.left = laid.solved.left;
    render.frame.right = laid.solved.right;
    render.frame.top = laid.solved.top;
    render.frame.bottom = laid.solved.bottom;
    render.frame.built = true;
    laid.solved.renders.push_back(std::move(render));
  }

  bar::Inputs inputs() const {
    bar::Inputs in(laid.chart, laid.measured, spacing, laid.values.max, laid.values.min);
    in.plot_rect = bar::PlotRect{laid.solved.plot.y, laid.solved.plot.y + laid.solved.plot.h,
                                 laid.solved.plot.x, laid.solved.plot.x + laid.solved.plot.w};
    return in;
  }
};

}  // namespace plv_pptx_engine::testing_ann
