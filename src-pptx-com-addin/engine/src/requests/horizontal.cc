// Total labels beside the bars of horizontal charts, their category labels
// above and below the plot, and the extent of a waterfall total label.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plv_base/ascii.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/horizontal.h"
#include "plv_pptx_engine/text/unicode.h"
#include "shared.h"

namespace plv_pptx_engine::requests {
namespace {

// Lets the totals functions return before measuring any text. An empty category list counts as
// nothing shown.
bool any_total_shown(const model::Chart& chart) {
  for (std::size_t i = 0; i < chart.categories.size(); ++i) {
    if (chart.total_shown(i)) return true;
  }
  return false;
}

// The width of a total label showing `value`.
double total_width(const Context& context, const detail::TotalsFont& font, double value) {
  return context.inputs.text_w(bar::format_number(font.format, value), font.family, font.size);
}

// For both sides, start is the distance from the canvas edge to the padding and size is the
// padding's current width.
struct Paddings {
  bar::Span left;
  bar::Span right;
};

Paddings paddings(const Context& context) {
  return {detail::item(context.frame.left, "leftChartPadding"),
          detail::item(context.frame.right, "rightChartPadding")};
}

// Joint solving of the left and right demands; the right result first.
void register_joint(const Context& context, RequestTable& table, const std::vector<Demand>& left,
                    const std::vector<Demand>& right, std::string_view left_name,
                    std::string_view right_name) {
  // With no demand at all nothing is registered. If only one list is empty, both sides are still
  // solved and registered.
  if (left.empty() && right.empty()) return;
  const Paddings pad = paddings(context);
  const double room = context.inputs.chart.canvas_width - pad.left.start - pad.right.start;
  const auto [l, r] = solve_joint_multi(left, right, room);
  register_request(table, "right", right_name, r);
  register_request(table, "left", left_name, l);
}

}  // namespace

// Positions here are canvas coordinates: the left stack's total plus the position within the plot.
// Overshoots are measured with the current layout and added to the current padding, rather than
// solved jointly as for clustered bars and waterfalls.
void horizontal_stacked_totals(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  if (!any_total_shown(chart)) return;
  const detail::TotalsFont font = detail::totals_font(chart);
  const Paddings pad = paddings(context);
  // The outer edge of the right padding, which a label's right end should not pass.
  const double right_limit = chart.canvas_width - pad.right.start;
  const double a = context.frame.value_range[0];
  const double span = context.frame.value_range[1] - a;
  const double left_total = context.frame.left.total;
  // A side that no label reaches asks for nothing.
  std::optional<double> max_right;
  std::optional<double> max_left;
  // The first value is stored even if negative, so a side whose labels all have space to spare can
  // ask for less than its current padding.
  auto raise = [](std::optional<double>& slot, double v) { slot = slot ? std::max(*slot, v) : v; };
  const std::size_t n = chart.categories.size();
  if (chart.stacking == model::Stacking::Percent) {
    // Every full bar ends at 100 percent, so the labels start at the same place and only their
    // widths differ.
    const double at_hundred = left_total + a + span * detail::value_fraction(context, 100);
    for (std::size_t i = 0; i < n; ++i) {
      double sum = 0;
      for (std::size_t s = 0; s < chart.values.size(); ++s) {
        // Absolute values are added, so 30 and -10 are measured as a label showing 40.
        sum += std::fabs(detail::value_at(chart, s, i));
      }
      const double right_end = at_hundred + 3.5 + total_width(context, font, sum);
      raise(max_right, right_end - right_limit);
    }
  } else {
    // The smallest of the three sizes keeps the index valid in the category list and in both sums.
    const std::size_t count =
        std::min({n, context.values.positive_sums.size(), context.values.negative_sums.size()});
    // A bar Mekko column without width is not drawn, nor is its total.
    const auto spans = chart.mekko_columns();
    for (std::size_t i = 0; i < count; ++i) {
      const double p = context.values.positive_sums[i];
      const double m = context.values.negative_sums[i];
      // A category whose sums are both zero makes no demand on either side.
      if ((p == 0 && m == 0) || model::widthless(spans, i)) continue;
      const double total = p + m;
      const double width = total_width(context, font, total);
      // The net total picks the side and the text, but the label stands at the end of the stack:
      // sums of 30 and -10 give a label reading 20 placed beyond 30. A NaN total enters neither
      // branch.
      if (total >= 0) {
        const double right_end =
            left_total + a + span * detail::value_fraction(context, p) + 3.5 + width;
        raise(max_right, right_end - right_limit);
      } else if (total < 0) {
        const double left_end =
            left_total + a + span * detail::value_fraction(context, m) - 3.5 - width;
        raise(max_left, pad.left.start - left_end);
      }
    }
  }
  // A label ending at 605 with a limit of 590 overshoots by 15, so a padding of 20 grows to 35.
  if (max_right) {
    register_request(table, "right", "h-stacked-total-right",
                     round_half_up(pad.right.size + *max_right));
  }
  if (max_left) {
    register_request(table, "left", "h-stacked-total-left",
                     round_half_up(pad.left.size + *max_left));
  }
}

// Each bar contributes its own label. The demands keep the bar end as a fraction of the plot, not
// as a fixed position, because changing either padding moves the bar ends; register_joint then
// settles both sides together.
void horizontal_clustered_totals(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  if (!any_total_shown(chart)) return;
  const detail::TotalsFont font = detail::totals_font(chart);
  std::vector<Demand> left;
  std::vector<Demand> right;
  for (std::size_t i = 0; i < chart.categories.size(); ++i) {
    for (std::size_t s = 0; s < chart.values.size(); ++s) {
      const double v = detail::value_at(chart, s, i);
      if (v == 0 || std::isnan(v)) continue;
      const double w = total_width(context, font, v);
      const double f = detail::value_fraction(context, v);
      if (v > 0) {
        // A positive bar's distance to the right end is the remainder of its fraction: a bar
        // ending at 0.9 leaves 0.1 of the plot for its label.
        right.push_back({w + 3.5, 1 - f});
      } else {
        left.push_back({w + 3.5, f});
      }
    }
  }
  register_joint(context, table, left, right, "h-clustered-total-left", "h-clustered-total-right");
}

// Solved jointly like the clustered bars, with one label per column. Visibility is checked again
// for each column, since the early return only shows that at least one total is visible.
void horizontal_waterfall_totals(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  if (!any_total_shown(chart)) return;
  const detail::TotalsFont font = detail::totals_font(chart);
  const std::vector<bar::WfColumn> columns = bar::waterfall_columns(chart);
  std::vector<Demand> left;
  std::vector<Demand> right;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!chart.total_shown(i)) continue;
    const bar::WfColumn& column = columns[i];
    double value;
    double anchor;
    // Uses the same rule as waterfall_label_box: the first column counts as a change, and later
    // totals show the net of their positive and negative parts.
    if (i > 0 && column.is_total) {
      value = column.positive + column.negative;
      anchor = value < 0 ? column.negative : column.positive;
    } else {
      value = column.delta;
      anchor = column.delta >= 0 ? column.base + column.positive : column.base + column.negative;
    }
    const double w = total_width(context, font, value);
    const double f = detail::value_fraction(context, anchor);
    // The sign of the displayed value picks the side, and zero goes to the right.
    if (value < 0) {
      left.push_back({w + 3.5, f});
    } else {
      right.push_back({w + 3.5, 1 - f});
    }
  }
  register_joint(context, table, left, right, "h-waterfall-total-left", "h-waterfall-total-right");
}

void horizontal_category_labels(const Context& context, RequestTable& table) {
  const model::Chart& chart = context.inputs.chart;
  const plv_json::Value* labels = document::member(chart.domain_axis(), "labels");
  if (document::is_false(document::member(labels, "visible"))) return;
  if (chart.categories.empty()) return;
  const auto fs = document::number(document::member(labels, "fontSize"));
  // Half the rounded line height plus 2, since a label is centred on its category. A size of 12
  // gives 18 / 2 + 2 = 11, which is also the fallback.
  const double h = fs ? std::ceil(round_half_up(*fs * 1.333 * 1.1) * 0.5) + 2 : 11;

  double top_fraction;
  double bottom_fraction;
  if (!chart.mekko && !chart.mekko_widths) {
    const double p = chart.bar_padding;
    const double n = static_cast<double>(chart.categories.size());
    // Evenly spaced bands put the first centre at 0.5 / n whatever the bar padding, so four
    // categories give 0.125, and by symmetry the same distance at the bottom.
    top_fraction = (p * 0.5 + (1 - p) * 0.5) / std::max(p * 0.5 + p * 0.5 + (n - p), 0.000001);
    bottom_fraction = top_fraction;
  } else {
    // Uneven widths need the outermost centres, found by a scan that ignores NaN. If none is
    // usable, the infinities make d negative infinity below and both requests of a bar chart stay
    // 0.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    for (double f : chart.centre_fractions()) {
      if (std::isnan(f)) continue;
      lo = std::min(lo, f);
      hi = std::max(hi, f);
    }
    top_fraction = lo;
    bottom_fraction = 1 - hi;
  }

  const double top_start = detail::item(context.frame.top, "topChartPadding").start;
  const double bottom_start = detail::item(context.frame.bottom, "bottomChartPadding").start;
  const double room = chart.canvas_height - top_start - bottom_start;
  double top = 0;
  double bottom = 0;
  // Line-like charts ignore the centre fractions and reserve the full half label on both sides,
  // less the space already outside the padding.
  if (chart.line_like) {
    top = std::max(round_half_up(h - top_start), 0.0);
    bottom = std::max(round_half_up(h - bottom_start), 0.0);
  } else {
    const double d = 1 - top_fraction - bottom_fraction;
    // Guards the division. With a single evenly spaced category both fractions are 0.5 and d is 0,
    // so nothing is requested.
    if (d > 0.000001) {
      // Comes from requiring padding + fraction * plot = h on both sides while the paddings and
      // the plot fill the room. With room 30, h 11 and both fractions 0.25, the plot is 8 / 0.5 =
      // 16 and each padding is 11 - 4 = 7, which adds up to 30 again.
      const double plot = (room - 2 * h) / d;
      const double t = h - top_fraction * plot;
      const double u = h - bottom_fraction * plot;
      if (t >= 0 && u >= 0) {
        top = std::max(round_half_up(t), 0.0);
        bottom = std::max(round_half_up(u), 0.0);
      } else if (t < 0) {
        // The top needs no padding, so the plot takes the room less the bottom padding alone, and
        // the equation is solved again for that one unknown. Keeping the joint result would count
        // a negative top padding.
        bottom = std::max(
            round_half_up((h - bottom_fraction * room) / (1 - bottom_fraction)), 0.0);
      } else if (t >= 0 && u < 0) {
        // The mirror case, with the bottom padding fixed at 0.
        top = std::max(round_half_up((h - top_fraction * room) / (1 - top_fraction)), 0.0);
      }
    }
  }
  register_request(table, "top", "h-category-top", top);
  register_request(table, "bottom", "h-category-bottom", bottom);
}

// Returns the top and bottom of the label around a column end at the given position, with y
// growing downwards. waterfall_top uses the first value and waterfall_bottom the second.
std::optional<std::pair<double, double>> waterfall_label_span(const bar::Inputs& inputs,
                                                              const bar::WfColumn& column,
                                                              std::size_t index, double position) {
  const model::Chart& chart = inputs.chart;
  if (!chart.total_shown(index)) return std::nullopt;
  const detail::TotalsFont font = detail::totals_font(chart);
  const bool inter = font.family.size() == 5 && plv_base::ascii::iequal(font.family, "inter");
  const double value =
      index > 0 && column.is_total ? column.positive + column.negative : column.delta;
  const std::string label = bar::format_number(font.format, value);
  double height;
  // A recorded height for this exact text and size is preferred to the estimate, which for a size
  // of 16 is 17.12 rounded to 17.
  if (auto recorded = inputs.measured.bbox(label, font.size)) {
    height = *recorded;
  } else {
    // Half away from zero.
    height = std::round(font.size * 1.07);
  }
  double anchor;
  double k;
  // The label stands 5 above the column end for values of zero or more and 5 below it for negative
  // ones. The factor k then gives the share of the font size from that anchor up to the label's
  // top, and depends on the font family.
  if (value >= 0) {
    anchor = position - 5;
    k = inter ? 0.969 : 0.905;
  } else {
    anchor = position + 5;
    k = inter ? 0.1938 : 0.181;
  }
  // At size 16, position 100, a positive value and a font other than Inter, the top is 95 - 14.48
  // - 0.5 = 80.02; a height of 17 puts the bottom at 98.02. The 0.5 here and the 1 added below
  // leave half a unit of margin at each end.
  const double top = anchor - font.size * k - 0.5;
  return std::make_pair(top, top + height + 1);
}

}  // namespace plv_pptx_engine::requests
