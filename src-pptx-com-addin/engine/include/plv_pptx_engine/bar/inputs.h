// The measuring context of one layout run: everything a layout function needs
// to size a text or an element, always answering in canvas pixels.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::text {
class MeasureText;
class TextMetrics;
}  // namespace plv_pptx_engine::text

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::bar {

struct Measured;
struct Spacing;
struct StackItem;

// The plot rectangle's edges in canvas coordinates.
struct PlotRect {
  double top = 0;
  double bottom = 0;
  double left = 0;
  double right = 0;

  friend bool operator==(const PlotRect&, const PlotRect&) = default;
};

// Borrows everything it refers to from the layout run that built it and never
// outlives that run. The layout entry builds one without a plot rectangle; the
// frame solver copies it per pass and fills the rectangle and reservations.
struct Inputs {
  Inputs(const model::Chart& chart, const Measured& measured, const Spacing& spacing,
         double value_max = 0, double value_min = 0, const text::TextMetrics* metrics = nullptr,
         text::MeasureText* measurer = nullptr);

  std::optional<PlotRect> plot_rect;
  const model::Chart& chart;
  const Measured& measured;
  const Spacing& spacing;
  double value_max = 0;
  double value_min = 0;
  const text::TextMetrics* metrics = nullptr;  // recorded widths, optional
  text::MeasureText* measurer = nullptr;       // live measurer, optional
  plv_pptx_scene::Edges level_arrow_edges;
  plv_pptx_scene::Edges level_line_edges;
  // chart.legend_pos() and chart.canvas_edge(), read once: the stacks, the
  // guides and the legend ask for them on every frame pass, and each is a
  // dozen look-ups in the document, which a layout run does not change.
  std::optional<std::string> legend_position;
  double canvas_edge = 0;

 private:
  struct CategoryWidths;
  // Shared by the copies the solver makes per pass; made on construction.
  std::shared_ptr<CategoryWidths> category_widths_;
  struct ValueLabels;
  // Likewise: what each value axis's end labels read.
  std::shared_ptr<ValueLabels> value_labels_;

 public:
  // The same context reading another chart model (for instance a copy at
  // another canvas size).
  Inputs with_chart(const model::Chart& other) const;

  // Width of one line of text at `size` px: recorded, else live, else the
  // width-table estimate.
  double text_w(std::string_view text, std::string_view family, double size) const;

  // text_w of category label `index` (chart.categories[index]). The frame
  // solver measures every category label several times a pass; without a
  // live measurer each width is worked out once for this context and its
  // copies, while a live measurer still hears every call (the plan's text log
  // keeps one line a call).
  double category_w(std::size_t index, std::string_view family, double size) const;

  // Height of the title ("title"), subtitle ("subtitle") or footnote (any other
  // key) block.
  double text_h(std::string_view key) const;

  // Thickness of a side's axis title; nothing when the title is not shown.
  std::optional<double> axis_title_h(std::string_view side) const;

  // Appends the outer offset, the title and the inner offset of a side's axis
  // title under `names` (in that order); nothing when the title is not shown.
  void push_axis_title(std::vector<StackItem>& items, std::string_view side,
                       const std::array<std::string_view, 3>& names) const;

  // Width of the wider of the two end labels of a value axis object, an
  // object of the chart's document (or one that lasts as long as this
  // context, unchanged). The stacks ask for it on every frame pass: each
  // axis's label texts are formatted once for this context and its copies
  // at the same value range, and without a live measurer their width is
  // worked out once too (a live measurer still hears every call).
  double value_label_width(const plv_json::Value& axis) const;

  // The legend's gap toward the canvas edge ("edge") or the plot ("inner").
  double legend_gap(std::string_view key) const;
};

}  // namespace plv_pptx_engine::bar
