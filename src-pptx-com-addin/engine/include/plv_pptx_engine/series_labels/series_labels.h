// Direct series labels: the name of each series next to the end of the series
// (instead of, or besides, a legend). Which charts have them and where, how
// much room they take, where each label goes and which elements draw them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/model/series_labels_edge.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model
namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::series_labels {

struct Item {
  std::vector<std::string> lines;  // already wrapped
  std::string colour;
  plv_json::Value style;  // the six-key label style of the series
  std::size_t series = 0;
  double width = 0;  // widest line, px
  double height = 0;
};

// The end of a series that its label names; early: the series ends before
// the last category (right side) or starts after the first (left side).
struct Anchor {
  double x = 0;
  double y = 0;
  bool early = false;
};

struct Placed {
  Item item;
  // Reference point: y is the box centre; x the box's left edge on the right
  // edge, its right edge on the left edge, its centre on top and bottom.
  double x = 0;
  double y = 0;
  double anchor_x = 0;
  double anchor_y = 0;
  double base_x = 0;  // the reference point without solving or manual offset
  double base_y = 0;
  bool leader = false;
  bool early = false;
};

struct Target {
  double target = 0;
  double size = 0;
  bool pinned = false;
};

// "left" or "right".
std::string side(const plv_json::Value& document);
// The labels hug the series ends: a left or right edge without a shown axis.
bool hugging(const model::Chart& chart);
// Gap between a series end and its label, px.
double label_gap(const model::Chart& chart);
// The label style (fontSize, fontColor, fontFamily, fontWeight, fontStyle,
// colorBySeries) of all labels, or of one series with its overrides.
plv_json::Value style(const plv_json::Value& document, bool per_series, std::size_t series);
// A series' manual label offset; none when absent or (0, 0).
std::optional<std::pair<double, double>> offset(const plv_json::Value& document,
                                                std::size_t series);
// The labels' items in legend order.
std::vector<Item> items(const bar::Inputs& inputs);
// (extent, gap) the labels need on the named edge; none unless it is the
// label edge and there is a label.
std::optional<std::pair<double, double>> column(const bar::Inputs& inputs, std::string_view side);
std::map<std::size_t, Anchor> anchors(const model::Chart& chart, const solver::Solved& solved,
                                      const plv_pptx_scene::Rect& plot, std::string_view side);
// Centres along one axis, in input order: as close to the targets as the
// range allows, in target order, never closer than the gap.
std::vector<double> solve_column(const std::vector<Target>& targets, double lo, double hi,
                                 double gap);
// Column labels first (legend order), then labels beside early series ends.
std::vector<Placed> place(const seed::Laid& laid, const bar::Inputs& inputs);
// The column width the hugging labels need once the plot is known.
std::optional<double> settle(const bar::Inputs& inputs, const solver::Solved& solved,
                             const plv_pptx_scene::Rect& plot);
// "directLabel-{i}" texts and "directLabelLeader-{i}" leader lines.
std::vector<plv_pptx_scene::Element> elements(const seed::Laid& laid, const bar::Inputs& inputs);
std::pair<double, double> reference_of(std::string_view edge, double x, double y, double width,
                                       double height);

}  // namespace plv_pptx_engine::series_labels
