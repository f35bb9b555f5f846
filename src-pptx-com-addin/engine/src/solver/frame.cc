/*
 * Builds one layout frame from the one before it. Starting from the previous stacks and tick
 * interval, it gathers the size requests of the four edges, turns them into new stacks, squeezes
 * opposite stacks that overfill the canvas, and then settles the next tick interval. Horizontal
 * and vertical charts build their edges in different orders, because the stacks are measured
 * against a plot rectangle made from the totals known so far. The resulting pass carries the new
 * frame, the requests its stacks were built from, and a wider record of the requests met on the
 * way.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "plv_pptx_engine/axes/category_fit.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/side_stacks.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/level_arrows/level_arrows.h"
#include "plv_pptx_engine/level_lines/level_lines.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/category_edge.h"
#include "plv_pptx_engine/requests/requests.h"
#include "plv_pptx_engine/scale_link/scale_link.h"
#include "plv_pptx_engine/solver/solver.h"
#include "scatter_services.h"
#include "text_boxes.h"

namespace plv_pptx_engine::solver {
namespace {

namespace doc = plv_pptx_engine::document;
using plv_json::Value;
using requests::Request;
using requests::RequestTable;

// Moves the edge's list out and drops its entry, so taking the same edge a second time yields an
// empty list.
std::vector<Request> take(RequestTable& table, std::string_view edge) {
  const auto it = table.find(edge);
  if (it == table.end()) return {};
  std::vector<Request> list = std::move(it->second);
  table.erase(it);
  return list;
}

// The reference points into `table`, or at a shared empty list when the edge has no entry, so it
// holds only while that table entry stays in place.
const std::vector<Request>& list_of(const RequestTable& table, std::string_view edge) {
  static const std::vector<Request> kNone;
  const auto* found = requests::requests_on(table, edge);
  return found != nullptr ? *found : kNone;
}

// An edge keeps no entry when it holds no request, as in every request table.
void put(RequestTable& table, std::string_view edge, std::vector<Request> list) {
  if (!list.empty()) table.insert_or_assign(std::string(edge), std::move(list));
}

// Takes canvas positions, not stack sizes: on a canvas 400 high, a bottom stack of 30 is passed as
// bottom 370.
bar::Inputs with_rect(const bar::Inputs& inputs, double top, double bottom, double left,
                      double right) {
  bar::Inputs out = inputs;
  out.plot_rect = bar::PlotRect{top, bottom, left, right};
  return out;
}

// Works on a copy, so the caller's inputs keep the arrow edges they already had.
bar::Inputs with_arrows(const bar::Inputs& inputs, const plv_pptx_scene::Edges& arrows) {
  bar::Inputs out = inputs;
  out.level_arrow_edges = arrows;
  return out;
}

// Label font size in px: the axis labels' points x 1.3333, else 12 pt.
double label_px(const Value& labels) {
  const auto fs = doc::number(doc::member(&labels, "fontSize"));
  // The fallback equals an explicit size of 12, since 12 x 1.3333 = 15.9996.
  return fs ? *fs * 1.3333 : 15.9996;
}

std::string label_family(const Value& labels) {
  const auto family = doc::string(doc::member(&labels, "fontFamily"));
  return family ? *family : std::string("Arial");
}

const Value& member_or_null(const Value& v, std::string_view key) {
  const Value* m = doc::member(&v, key);
  return m != nullptr ? *m : doc::null_value();
}

// The tick interval for the new plot length.
// A horizontal chart with a secondary axis also has that axis re-ticked for
// the new plot length, stored in `model` (the chart `inputs` reads).
std::optional<double> next_tick_interval(const bar::Inputs& inputs, model::Chart& model,
                                         const Frame& previous, const bar::Stack& left,
                                         const bar::Stack& right, const bar::Stack& top,
                                         const bar::Stack& bottom) {
  // This is the same object as `model`, seen as const, so a secondary axis re-ticked below through
  // `model` also shows through `chart`.
  const model::Chart& chart = inputs.chart;
  // A linked scale dictates the interval and returns before any measuring, which also skips the
  // secondary axis re-tick.
  if (const auto range = scale_link::linked(chart)) return range->interval;
  const Value& labels = doc::at(chart.primary_axis(), "labels");
  const double s = label_px(labels);
  const bar::RawRange data = bar::raw(chart);
  const double min = data.min;
  const double max = data.max;
  const double w = chart.canvas_width;
  const double h = chart.canvas_height;
  double length = 0;
  // `extent` is the room one label needs along the value axis: the font size when the axis is
  // vertical, the widest sample text when it is horizontal.
  double extent = s;
  if (!chart.horizontal) {
    // Only the part of each stack before its chart padding entry is subtracted, not the stack
    // total. With starts of 6 and 6 on a height of 400, the length is 388 even if both totals are
    // 30.
    length = h - top.get("topChartPadding").start - bottom.get("bottomChartPadding").start;
  } else {
    const std::string family = label_family(labels);
    const Value& format = member_or_null(labels, "numberFormat");
    double widest = 0;
    // Three samples stand in for all tick labels; a range of 0 to 100 measures the texts for 0, 50
    // and 100.
    for (double v : {min, (min + max) * 0.5, max}) {
      widest = std::max(widest, inputs.text_w(bar::format_number(format, v), family, s));
    }
    // Labels that measure no width fall back to the font size, so the extent handed to the tick
    // choice does not drop to zero.
    extent = widest > 0 ? widest : s;
    length = w - left.get("leftChartPadding").start - right.get("rightChartPadding").start;
    if (const Value* secondary = chart.secondary_axis()) {
      const Value& labels2 = doc::at(*secondary, "labels");
      const double s2 = label_px(labels2);
      const std::string family2 = label_family(labels2);
      double w2 = 0;
      for (const std::string& text : bar::secondary_sample_labels(chart)) {
        w2 = std::max(w2, inputs.text_w(text, family2, s2));
      }
      if (!(w2 > 0)) w2 = s2;
      bar::retick_secondary(model, length, w2 * 1.2);
    }
  }
  std::optional<double> preferred;
  // A zero or negative preference counts as no preference.
  if (const auto p = doc::number(doc::member(&labels, "preferredTickInterval")); p && *p > 0) {
    preferred = *p;
  }
  const bar::TickRules rules = bar::TickRules::of(chart.document);
  const bar::CustomBounds custom = bar::custom_bounds(chart, data);
  if (!custom.min && !custom.max) {
    return bar::retick(preferred, previous.tick_interval, rules.continuous_x, rules.fixed_percent,
                       min, max, length, extent * 1.2);
  }
  // A bound that is not custom is filled from the data. Data from 3 to 87 with a custom maximum of
  // 100 is ticked over 3 to 100, with the flags saying that only the maximum is fixed.
  return bar::retick_bounds(custom.min.has_value(), custom.max.has_value(), preferred,
                            previous.tick_interval, rules.continuous_x, rules.fixed_percent,
                            custom.min.value_or(min), custom.max.value_or(max), length,
                            extent * 1.2);
}

bool has_members(const Value* v) { return v != nullptr && v->is_object() && !v->empty(); }

}  // namespace

Pass frame(const bar::Inputs& inputs, model::Chart& chart, const Frame& previous,
           const Options& options) {
  return frame(inputs, chart, previous, options, flags::Switches::process());
}

Pass frame(const bar::Inputs& inputs, model::Chart& model, const Frame& previous,
           const Options& options, const flags::Switches& switches) {
  // Compares addresses, not contents. Re-ticking the secondary axis writes to `model` while the
  // layout reads `inputs.chart`, so with an equal copy the change would never reach the inputs.
  if (&model != &inputs.chart) {
    throw std::invalid_argument("solver::frame: the chart must be the one the inputs read");
  }
  const model::Chart& chart = inputs.chart;
  const Frame& p = previous;
  const double w = chart.canvas_width;
  const double h = chart.canvas_height;

  const bar::Values v =
      bar::values_at(chart, p.tick_interval.has_value(), p.tick_interval.value_or(0));
  bar::Inputs i1 = inputs;
  i1.value_max = v.max;
  i1.value_min = v.min;

  // Arrow edges are taken at the stacks that flank the category axis, here still those of the
  // previous frame.
  const plv_pptx_scene::Edges a0 = chart.horizontal
                                       ? level_arrows::edges_at(i1, p, p.top, p.bottom)
                                       : level_arrows::edges_at(i1, p, p.left, p.right);
  const plv_pptx_scene::Edges e0 = level_lines::edges(i1);

  // The pass starts from the previous frame's plot rectangle; later copies replace its sides as
  // new stacks become known.
  bar::Inputs i2 = with_rect(i1, p.top.total, h - p.bottom.total, p.left.total, w - p.right.total);
  i2.level_arrow_edges = a0;
  i2.level_line_edges = e0;

  RequestTable r = requests::initiate(i2, v, p, options.include_arrows, switches);
  Pass out;
  // Copied before the `take` calls below empty `r`.
  out.all_requests = r;
  RequestTable u;

  bar::Stack left, right, top, bottom;
  axes::Fit fit;
  if (chart.horizontal) {
    // The category fit comes first here because the left stack needs it. The bottom and top stacks
    // then see the new left total, and the right stack sees the other three.
    fit = axes::fit(i2, 0);
    std::vector<Request> left_list = take(r, "left");
    left = bar::left_stack(i2, left_list, fit);
    const bar::Inputs i3 =
        with_rect(i2, p.top.total, h - p.bottom.total, left.total, w - p.right.total);
    std::vector<Request> bottom_list = take(r, "bottom");
    std::vector<Request> top_list = take(r, "top");
    bottom = bar::bottom_stack(i3, bottom_list, 0, fit);
    top = bar::top_stack(i3, top_list);
    std::vector<Request> right_list = take(r, "right");
    right = bar::right_stack(
        with_rect(i3, top.total, h - bottom.total, left.total, w - p.right.total), right_list);
    // `u` records the lists the final stacks were built from, which solve later compares with
    // fresh requests. The lists are moved only now, after their last use.
    put(u, "left", std::move(left_list));
    put(u, "bottom", std::move(bottom_list));
    put(u, "top", std::move(top_list));
    put(u, "right", std::move(right_list));
  } else {
    // A vertical chart needs its plot width to choose the category fit, yet that width depends on
    // the side stacks. Provisional side stacks break the circle: they use the as-is fit and the
    // first requests, and give the width for the real fit.
    const bar::Stack l1 =
        bar::left_stack(with_arrows(i2, level_arrows::edges_at(i2, p, p.left, p.right)),
                        take(r, "left"), axes::Fit{axes::CategoryFit::AsIs, 0});
    const bar::Stack rt1 = bar::right_stack(
        with_arrows(i2, level_arrows::edges_at(i2, p, l1, p.right)), take(r, "right"));
    const double plot_w = w - l1.total - rt1.total;
    fit = axes::fit(i2, plot_w);

    RequestTable n;
    requests::register_vertical_category_edge(i2, l1, rt1, fit, n);
    if (chart.scatter) scatter_edge_requests(i2, p, l1, rt1, n);
    for (const auto& [edge, list] : n) {
      // Left and right requests of the second round are appended to those of the first, so this
      // record can hold both rounds for one edge.
      auto& target = out.all_requests[edge];
      target.insert(target.end(), list.begin(), list.end());
    }
    // References into `n`, which must not change from here on, because the side stacks may be
    // built twice from these lists.
    const std::vector<Request>& n_left = list_of(n, "left");
    const std::vector<Request>& n_right = list_of(n, "right");

    // The final side stacks use the second round's requests only. Each arrow edge lookup takes the
    // newest stacks available, so the right stack already sees the new left one.
    left = bar::left_stack(with_arrows(i2, level_arrows::edges_at(i2, p, l1, rt1)), n_left, fit);
    right = bar::right_stack(with_arrows(i2, level_arrows::edges_at(i2, p, left, rt1)), n_right);

    bar::Inputs i5 = with_rect(i2, p.top.total, h - p.bottom.total, left.total, w - right.total);
    i5.level_arrow_edges = a0;
    std::vector<Request> bottom_list = take(r, "bottom");
    std::vector<Request> top_list = take(r, "top");
    // `plot_w` stays the width the fit was chosen for, although the side stacks have been rebuilt
    // since.
    bottom = bar::bottom_stack(i5, bottom_list, plot_w, fit);
    top = bar::top_stack(i5, top_list);

    // The side stacks were built for the old plot height, so they are rebuilt once if it changed.
    // At height 400, totals going from 30 + 30 to 50 + 30 cut the plot from 340 to 320 and trigger
    // this.
    if (h - top.total - bottom.total != h - p.top.total - p.bottom.total) {
      const bar::Inputs i6 =
          with_rect(i2, top.total, h - bottom.total, left.total, w - right.total);
      left =
          bar::left_stack(with_arrows(i6, level_arrows::edges_at(i2, p, left, right)), n_left, fit);
      right =
          bar::right_stack(with_arrows(i6, level_arrows::edges_at(i2, p, left, right)), n_right);
    }
    put(u, "left", n_left);
    put(u, "right", n_right);
    put(u, "bottom", std::move(bottom_list));
    put(u, "top", std::move(top_list));
  }

  // Squeezing comes before the value range, tick interval and scatter scale, so that all three use
  // the final stack sizes.
  fit_pair(top, bottom, h);
  fit_pair(left, right, w);

  Frame& f = out.frame;
  if (chart.horizontal) {
    f.value_range = {0, w - left.total - right.total};
  } else {
    // Pixel y grows downward, so the range runs from the plot's bottom to its top: height 400 with
    // bottom 30 and top 20 gives {370, 20}.
    f.value_range = {h - bottom.total, top.total};
  }
  // Must run before the stacks are moved into the frame below. Without re-ticking, the previous
  // interval is carried over unchanged.
  f.tick_interval =
      options.retick ? next_tick_interval(i2, model, p, left, right, top, bottom) : p.tick_interval;
  if (chart.scatter) f.scatter_x = scatter_x_scale(i2, p, left, right);
  f.category_fit = fit;
  f.left = std::move(left);
  f.right = std::move(right);
  f.top = std::move(top);
  f.bottom = std::move(bottom);
  f.requests = std::move(u);
  f.built = true;

  const Value* annotations = doc::member(&chart.document.get(), "annotations");
  // The boxes are laid out from `f`, so its stacks, tick interval and scatter scale have to be set
  // by now. The detail layout is run only if there are arrows to place.
  if (switches.arrow_geometry && (has_members(doc::member(annotations, "differenceArrows")) ||
                                  has_members(doc::member(annotations, "cagrs")))) {
    f.text_boxes = text_boxes_of(i2, f);
  }
  return out;
}

}  // namespace plv_pptx_engine::solver
