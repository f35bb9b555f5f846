// Total labels above and below the columns of vertical bar charts, category
// labels above the axis line and the top label of a value axis.
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "plv_pptx_engine/axes/category_fit.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/side_stacks.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/columns.h"
#include "plv_pptx_engine/requests/horizontal.h"
#include "shared.h"

namespace plv_pptx_engine::requests {
namespace {

// Height of a total label.
double label_height(const model::Chart& chart) {
  // Rounded line height of the totals font: a size of 10 gives 10 * 1.333 * 1.1 = 14.66, so 15,
  // the same as the fallback for a missing size.
  if (auto fs = document::number(document::member(&chart.totals(), "fontSize"))) {
    return std::floor(*fs * 1.333 * 1.1 + 0.5);
  }
  return 15;
}

// The shorter of the two lists, so an index below this count is valid in both.
std::size_t sum_count(const Context& context) {
  return std::min(context.values.positive_sums.size(), context.values.negative_sums.size());
}

// min and max that pass over a NaN operand.
double clamp_to_third(double amount, double canvas_height) {
  // A canvas 600 high caps the amount at 200, and a negative amount becomes 0. A NaN amount comes
  // out as a third of the canvas height, since fmin then returns its other operand.
  return std::fmax(std::fmin(amount, canvas_height / 3), 0.0);
}

}  // namespace

// y grows downwards, so a label's top is the column end less a gap of 3.5, the label height and 1
// more. The request is the current padding size plus the worst overshoot past the padding's start.
// With start 10, size 20, a column end at 24.5 and a height of 15, the label top is at 5 and the
// request is 20 + 5 = 25. A negative need asks for less than the current size.
void stacked_top(const Context& context, RequestTable& table) {
  const bar::Span pad = detail::item(context.frame.top, "topChartPadding");
  const double g = label_height(context.inputs.chart);
  // No qualifying stack asks for nothing (rather than the current padding
  // less a sentinel, which a very deep padding would turn into a request).
  bool any = false;
  // Lower than a normal need, so that a negative need, meaning spare space, can still replace it.
  // Starting at 0 would keep the padding from shrinking.
  double need = -999;
  // A bar Mekko column without width is not drawn, nor is its total.
  const auto spans = context.inputs.chart.mekko_columns();
  for (std::size_t i = 0; i < sum_count(context); ++i) {
    const double p = context.values.positive_sums[i];
    const double m = context.values.negative_sums[i];
    // The sign of the net sum picks the side. A column with 5 and -3 is labelled above its
    // positive end; a net of exactly 0 also belongs here, and stacked_bottom skips it.
    if (p <= 0 || p + m < 0 || model::widthless(spans, i)) continue;
    const double y = value_position(context, p);
    need = std::max(need, pad.start - (y - 3.5 - g - 1));
    any = true;
  }
  if (!any) return;
  register_request(table, "top", "stacked-bar-totals-top-padding", round_half_up(pad.size + need));
}

// Unlike stacked_top, this measures from the lower end of the plot and registers the overhang
// itself, without adding the current padding or rounding. When every label fits, the amount
// registered is 0.
void stacked_bottom(const Context& context, RequestTable& table) {
  const double g = label_height(context.inputs.chart);
  const double bottom = context.frame.value_range[0];
  double need = 0;
  const auto spans = context.inputs.chart.mekko_columns();
  for (std::size_t i = 0; i < sum_count(context); ++i) {
    const double p = context.values.positive_sums[i];
    const double m = context.values.negative_sums[i];
    if (m >= 0 || p + m >= 0 || model::widthless(spans, i)) continue;
    // The label hangs below the end of the negative stack, not below the net value: a gap of 3.5,
    // then its height, then 1 more.
    const double label_bottom = g + (value_position(context, m) + 3.5) + 1;
    if (label_bottom > bottom) need = std::max(need, label_bottom - bottom);
  }
  register_request(table, "bottom", "stacked-bar-totals-bottom-padding", need);
}

// No positions are needed here: the request is the stored font size plus 6, so 12 gives 18, and a
// missing size gives 6. One category with a shown total is enough, and the search stops at the
// first.
void stacked100_top(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  bool shown = false;
  for (std::size_t i = 0; i < chart.categories.size() && !shown; ++i) shown = chart.total_shown(i);
  if (!shown) return;
  const auto fs = document::number(document::member(&chart.totals(), "fontSize"));
  register_request(table, "top", "stacked-bar-100-percent-totals-top-padding", fs ? *fs + 6 : 6);
}

// Follows the arithmetic of stacked_top, but every positive bar carries its own label, so single
// values are tested instead of category sums.
void clustered_top(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  if (chart.categories.empty()) return;
  const bar::Span pad = detail::item(context.frame.top, "topChartPadding");
  const double g = label_height(chart);
  bool any = false;
  double need = -999;
  for (std::size_t i = 0; i < chart.categories.size(); ++i) {
    for (std::size_t s = 0; s < chart.values.size(); ++s) {
      if (!detail::has_value(chart, s, i)) continue;
      const double v = chart.values[s][i];
      // Written as a negation so that NaN is skipped together with zero and negative values.
      if (!(v > 0)) continue;
      need = std::max(need, pad.start - (value_position(context, v) - 3.5 - g - 1));
      any = true;
    }
  }
  if (!any) return;
  register_request(table, "top", "clustered-bar-totals-top-padding",
                   round_half_up(pad.size + need));
}

// The counterpart of stacked_bottom for single bars. Zero values are skipped both here and in
// clustered_top.
void clustered_bottom(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  const double g = label_height(chart);
  const double bottom = context.frame.value_range[0];
  double need = 0;
  for (std::size_t i = 0; i < chart.categories.size(); ++i) {
    for (std::size_t s = 0; s < chart.values.size(); ++s) {
      if (!detail::has_value(chart, s, i)) continue;
      const double v = chart.values[s][i];
      // Lets only negative values through; NaN fails the comparison and is skipped.
      if (!(v < 0)) continue;
      const double label_bottom = g + (value_position(context, v) + 3.5) + 1;
      if (label_bottom > bottom) need = std::max(need, label_bottom - bottom);
    }
  }
  register_request(table, "bottom", "clustered-bar-totals-bottom-padding", need);
}

// Finds the value at the column end that carries the label, maps it to a position and leaves the
// vertical extent to waterfall_label_span. The result is empty when the category's total is not
// shown.
std::optional<std::pair<double, double>> waterfall_label_box(const Context& context,
                                                             const bar::WfColumn& column,
                                                             std::size_t index) {
  double anchor;
  // The first column is handled as a change even if it is marked as a total. For later totals the
  // sign of the net value picks the end.
  if (index != 0 && column.is_total) {
    anchor = column.positive + column.negative < 0 ? column.negative : column.positive;
  } else {
    // A change starts from the running base: a base of 40 with a negative part of -15 anchors the
    // label at 25.
    anchor = column.delta >= 0 ? column.base + column.positive : column.base + column.negative;
  }
  return waterfall_label_span(context.inputs, column, index, value_position(context, anchor));
}

void waterfall_top(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  const bar::Span pad = detail::item(context.frame.top, "topChartPadding");
  const std::vector<bar::WfColumn> columns = bar::waterfall_columns(chart);
  std::optional<double> need;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Falling columns are left to waterfall_bottom, so a column is considered by one of the two
    // functions only.
    if (!(columns[i].delta >= 0)) continue;
    auto box = waterfall_label_box(context, columns[i], i);
    if (!box) continue;
    // Positive when the label's top lies above the start of the padding, negative when there is
    // space to spare.
    const double here = pad.start - box->first;
    need = need ? std::max(*need, here) : here;
  }
  // Without any label the current padding size is requested again, not zero. The cap then applies
  // in both cases.
  double amount = need ? round_half_up(pad.size + *need) : pad.size;
  amount = clamp_to_third(amount, chart.canvas_height);
  register_request(table, "top", "waterfall-totals-top-padding", amount);
}

void waterfall_bottom(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  const bar::Span pad = detail::item(context.frame.bottom, "bottomChartPadding");
  const std::vector<bar::WfColumn> columns = bar::waterfall_columns(chart);
  std::optional<double> need;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!(columns[i].delta < 0)) continue;
    auto box = waterfall_label_box(context, columns[i], i);
    if (!box) continue;
    // The bottom padding's start counts up from the canvas bottom, so subtracting it from the
    // canvas height gives the position that the label's lower end must not pass.
    const double here = box->second - (chart.canvas_height - pad.start);
    need = need ? std::max(*need, here) : here;
  }
  double amount = need ? round_half_up(pad.size + *need) : pad.size;
  amount = clamp_to_third(amount, chart.canvas_height);
  register_request(table, "bottom", "waterfall-totals-bottom-padding", amount);
}

void above_axis_labels(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  const plv_json::Value* labels =
      document::path(&chart.document.get(), {"axes", "bottom", "labels"});
  const plv_json::Value* visible = document::member(labels, "visible");
  // Only an explicit boolean false hides the labels; a missing or non-boolean setting counts as
  // visible.
  if (visible && visible->is_boolean() && !visible->get<bool>()) return;
  if (document::text_is(document::member(labels, "position"), "top") && context.values.max > 0) {
    return;
  }
  const double canvas = chart.canvas_width;
  const double plot = canvas - context.frame.left.total - context.frame.right.total;
  double h = 0;
  bool measured = false;
  // The measured band needs a real plot width. If the side stacks leave nothing, or take up
  // nothing at all, the font-based estimate below is used.
  if (0 < plot && plot < canvas) {
    h = axes::bottom_band(context.inputs, context.frame.category_fit.mode, plot,
                          context.frame.category_fit.angle);
    measured = true;
  }
  // Also covers a band measured as zero. The estimate is 1.4 times the font size rounded up, so 10
  // gives 14; without a size it is 17.
  if (!measured || !(h > 0)) {
    auto fs = document::number(document::member(labels, "fontSize"));
    h = fs ? std::ceil(*fs * 1.4) : 17;
  }
  h = h + bar::axis_label_gap(labels ? *labels : document::null_value(), nullptr);
  register_request(table, "top", "above-axis-labels-top", std::ceil(h));
}

// Reserves half a label height, because the topmost label extends above its tick. Both sides share
// one request, so the larger need decides.
void value_axis_top_label(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  double need = 0;
  for (std::string_view side : {"left", "right"}) {
    const plv_json::Value* axis = document::path(&chart.document.get(), {"axes", side});
    const plv_json::Value* id = document::member(axis, "id");
    if (!document::text_is(id, "primaryRange") && !document::text_is(id, "secondaryRange"))
      continue;
    // Visibility must be set to true explicitly here, whereas a missing enabled flag or label
    // visibility does not exclude the axis.
    if (!document::is_true(document::member(axis, "visible"))) continue;
    if (document::is_false(document::member(axis, "enabled"))) continue;
    const plv_json::Value* labels = document::member(axis, "labels");
    if (document::is_false(document::member(labels, "visible"))) continue;
    auto fs = document::number(document::member(labels, "fontSize"));
    // A size of 12 gives 12 * 1.333 * 0.5 = 7.998, rounded up to 8, which is also the value used
    // without a size.
    need = std::max(need, fs ? std::ceil(*fs * 1.333 * 0.5) : 8.0);
  }
  register_request(table, "top", "value-axis-top-label", need);
}

}  // namespace plv_pptx_engine::requests
