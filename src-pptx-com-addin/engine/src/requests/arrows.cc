// Room for CAGR and difference arrows. The estimating mode follows the column
// ends with fixed clearances and the label size; the geometry mode places the
// arrows with the annotation geometry and measures the placed boxes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plv_pptx_engine/annotations/elements.h"
#include "plv_pptx_engine/annotations/inputs.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/level_arrows/level_arrows.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/model/series.h"
#include "plv_pptx_engine/requests/arrows.h"
#include "shared.h"

namespace plv_pptx_engine::requests {
namespace {

// 180 / pi, which turns the radians of std::atan into the degrees that limit_slope compares with.
constexpr double kDegrees = 57.29577951308232;
// The tangent of 30 degrees: the largest rise of an arrow for each pixel of run.
constexpr double kTan30 = 0.5773502691896256;
constexpr double kInf = std::numeric_limits<double>::infinity();
// The starting value of need_left and need_right in difference_sides. Real needs can be negative,
// so 0 could not mean "no arrow on this side".
constexpr double kUnset = -999;

bool waterfall(const model::Chart& chart) { return chart.stacking == model::Stacking::Waterfall; }

// A bar value below zero, except on waterfalls, whose arrows always sit
// above the column ends.
bool negative(const model::Chart& chart, double v) { return v < 0 && !waterfall(chart); }

// Reads a series index from an arrow. A missing key, a negative number, NaN or an index past the
// last series gives nothing; 1.9 is read as 1, and with 3 series 3 is refused.
std::optional<std::size_t> series_of(const plv_json::Value& arrow, std::string_view key,
                                     std::size_t count) {
  auto v = document::number(document::member(&arrow, key));
  if (!v || !(*v >= 0)) return std::nullopt;
  const double t = std::trunc(*v);
  // The range is tested while the value is still a double, because casting one that size_t cannot
  // hold is undefined. The negated comparisons here also catch NaN.
  if (!(t < static_cast<double>(count))) return std::nullopt;
  return static_cast<std::size_t>(t);
}

// Half the height of a difference arrow's pill label.
double difference_half_height(const plv_json::Value& arrow) {
  // With the default size 11: s = 14.663, line = 16 and pad = 1.9 + 0.2 = 2.1. The padded line
  // gives (16 + 4.2) / 2 = 10.1 and the second measure gives 2.93 + 7.33 + 0.5 = 10.76, so the
  // result is 10.76.
  auto fs = document::number(document::member(&arrow, "fontSize"));
  const double s = (fs ? *fs : 11) * 1.333;
  const double line = std::max(s, std::floor(s * 1.1 + 0.5));
  const double pad = std::max(std::floor(std::max(line, 10.0) * 0.12 * 10 + 0.5) / 10, 1.8) + 0.2;
  return std::max((line + pad * 2) * 0.5,
                  std::max(s * 0.2, 2.0) + std::min(line * 0.5, s * 0.5) + 0.5);
}

// An arrow's two ends: their values, and the series that a clustered
// chart's arrow names.
struct Ends {
  // Empty unless bar_ends accepts both names. It also decides which clearance and which in-between
  // value the helpers below use.
  std::optional<std::pair<std::size_t, std::size_t>> series;
  double start_value = 0;
  double end_value = 0;
};

// Reads both ends from the named series' own values when there are bar ends, and from the column
// totals otherwise. Only clustered charts can take the first branch.
Ends ends_of(const Context& context, const Arrow& arrow) {
  const model::Chart& chart = context.inputs.chart;
  Ends e;
  e.series = bar_ends(chart, *arrow.object);
  if (e.series) {
    e.start_value = detail::value_at(chart, e.series->first, arrow.start);
    e.end_value = detail::value_at(chart, e.series->second, arrow.end);
  } else {
    e.start_value = column_total(context, arrow.start);
    e.end_value = column_total(context, arrow.end);
  }
  return e;
}

// A vertical line chart's difference arrow stands on the points of one line,
// as the drawing places it: the series the arrow names, else the first line
// shown with a value at both ends. Its values per category; nothing when no
// such line is drawn.
std::optional<std::vector<std::optional<double>>> arrow_line(const model::Chart& chart,
                                                             const Arrow& arrow) {
  if (!chart.combo || chart.horizontal ||
      !document::text_is(document::member(&chart.document.get(), "chartType"), "line")) {
    return std::nullopt;
  }
  const model::Combo& combo = *chart.combo;
  // Checks every index before it is used, since line_values, is_line and the single lines may
  // differ in length.
  auto shown = [&](std::size_t s, std::size_t column) {
    return s < combo.line_values.size() && s < combo.is_line.size() && combo.is_line[s] &&
           !details::series_hidden(chart.document, s) && column < combo.line_values[s].size() &&
           combo.line_values[s][column].has_value();
  };
  // When the arrow names its series, a hidden or empty end drops the arrow; there is no fallback
  // to another line.
  if (const auto named = bar_ends(chart, *arrow.object)) {
    if (!shown(named->first, arrow.start) || !shown(named->second, arrow.end)) return std::nullopt;
    // Works on a copy: the columns between the ends keep the first series' points, and only the
    // end column takes its value from the second series.
    std::vector<std::optional<double>> line = combo.line_values[named->first];
    // The first line may be shorter than the end index, so it grows with empty entries before the
    // write. Both returned ends hold a value, and difference_top dereferences them without a test.
    line.resize(std::max(line.size(), arrow.end + 1));
    line[arrow.end] = combo.line_values[named->second][arrow.end];
    return line;
  }
  for (std::size_t s = 0; s < combo.line_values.size(); ++s) {
    if (shown(s, arrow.start) && shown(s, arrow.end)) return combo.line_values[s];
  }
  return std::nullopt;
}

// How far above a line point the drawing stops an arrow's leg.
constexpr double kPointGap = 5;

// The vertical clearance at category `i` for the arrow end of `series`
// (when the arrow has bar ends).
double clearance(const Context& context, const Ends& ends, std::size_t i, std::size_t series,
                 bool downward) {
  // The result is a signed pixel offset to add to a value position: positive moves down, negative
  // moves up.
  if (ends.series) return bar_clearance(context, i, series, downward);
  return arrow_clearance(context.inputs.chart, i, downward);
}

// The value of a category between the two ends of an arrow.
double between_value(const Context& context, const Ends& ends, std::size_t i, bool larger) {
  const model::Chart& chart = context.inputs.chart;
  // With bar ends only the two named series count, and `larger` picks the one reaching further in
  // the direction the arrow has to clear. The other two branches ignore `larger`.
  if (ends.series) {
    const double a = detail::value_at(chart, ends.series->first, i);
    const double b = detail::value_at(chart, ends.series->second, i);
    return larger ? std::max(a, b) : std::min(a, b);
  }
  if (waterfall(chart)) {
    double sum = 0;
    for (std::size_t s = 0; s < chart.values.size(); ++s) sum += detail::value_at(chart, s, i);
    return sum;
  }
  return column_total(context, i);
}

// How far a column between the ends of an arrow over the bars (a CAGR arrow,
// or a difference arrow above them) reaches towards larger values. A
// waterfall column's bar floats on the running total, so the arrow must clear
// the bar's top, not the sum of the column's own values. `columns` are the
// chart's waterfall columns (empty for other charts).
double top_between(const Context& context, const Ends& ends,
                    const std::vector<bar::WfColumn>& columns, std::size_t i) {
  if (waterfall(context.inputs.chart) && !ends.series) {
    // An index past the columns gives 0, which the callers skip because they only look at values
    // above 0.
    return i < columns.size() ? bar::waterfall_span(columns[i], i).second : 0;
  }
  return between_value(context, ends, i, true);
}

// Callers build this list once and pass it down, so the waterfall is not recomputed for each
// column between the ends.
std::vector<bar::WfColumn> columns_of(const model::Chart& chart) {
  return waterfall(chart) ? bar::waterfall_columns(chart) : std::vector<bar::WfColumn>{};
}

// The highest cleared top (smallest pixel) of the columns strictly between
// an arrow's ends on a vertical chart; nothing when none reaches above zero.
std::optional<double> highest_between(const Context& context, const Ends& ends,
                                      const std::vector<bar::WfColumn>& columns,
                                      const Arrow& arrow, std::size_t series) {
  std::optional<double> highest;
  const std::size_t hi = std::max(arrow.start, arrow.end);
  // Neighbouring or equal ends leave no column in this range, so the result stays empty.
  for (std::size_t i = std::min(arrow.start, arrow.end) + 1; i < hi; ++i) {
    const double v = top_between(context, ends, columns, i);
    if (!(v > 0)) continue;
    // The clearance is asked for with downward false and is therefore negative, which lifts the
    // point above the bar and its total. With bar ends, the clearance of every column uses the one
    // series passed in.
    const double p = value_position(context, v) + clearance(context, ends, i, series, false);
    highest = highest ? std::min(*highest, p) : p;
  }
  return highest;
}

// The growth rate of a CAGR arrow; nothing when it cannot be computed.
std::optional<double> growth(double va, double vb, std::size_t a, std::size_t b) {
  // The rate is a fraction per step: 100 to 121 over 2 steps gives sqrt(1.21) - 1 = 0.1. The step
  // count has no sign, so an arrow running backwards still divides by a positive number.
  const double n = std::fabs(static_cast<double>(b) - static_cast<double>(a));
  // An end value of 0 is allowed and gives -1, but a start of 0 or below has no rate. NaN fails
  // these tests too, and equal categories would divide by zero.
  if (!(vb >= 0) || !(va > 0) || n == 0) return std::nullopt;
  const double r = std::pow(vb / va, 1 / n) - 1;
  if (!std::isfinite(r)) return std::nullopt;
  return r;
}

bool has_text(const plv_json::Value& arrow) {
  auto t = document::text(document::member(&arrow, "text"));
  return t && !t->empty();
}

// Keeps an arrow no steeper than 30 degrees by moving the end that lies
// further from the steep side.
void limit_slope(double& a_end, double& b_end, double run) {
  // Example with a run of 100: ends at 200 and 100 make 45 degrees, so a_end becomes 100 + 57.7 =
  // 157.7 and b_end stays. The callers skip arrows whose two categories are equal, because the run
  // would be 0.
  const double angle = std::atan((a_end - b_end) / run) * kDegrees;
  if (angle < -30) {
    b_end = a_end + run * kTan30;
  } else if (angle > 30) {
    a_end = b_end + run * kTan30;
  }
}

// Converts before subtracting, since unsigned indices would wrap: from 3 to 1 gives -2. The sign
// gives limit_slope the direction of the run.
double signed_steps(std::size_t a, std::size_t b) {
  return static_cast<double>(b) - static_cast<double>(a);
}

// Stores the side as a plain number; the measuring code below leaves out side 1 when it looks for
// the top and side 0 when it looks for the bottom.
PlacedBox box_of(arrow_geometry::Side side, const plv_pptx_scene::Rect& r) {
  return PlacedBox{static_cast<int>(side), r.x, r.y, r.w, r.h};
}

// Horizontal charts: the gap beside a bar end at category `i`.
double side_gap(const Context& context, const Ends& ends, std::size_t i, std::size_t series,
                bool negative_side) {
  // Returns a distance without direction; the caller adds or subtracts it. bar_clearance is
  // signed, hence the fabs, while h_clearance is already positive.
  if (ends.series) return std::fabs(bar_clearance(context, i, series, negative_side));
  return h_clearance(context, i, negative_side);
}

}  // namespace

// Collects the usable arrows under one annotation key. Each result points into the chart's
// document, so the document must outlive the list and stay unchanged while it is used.
std::vector<Arrow> arrows_of(const model::Chart& chart, std::string_view key) {
  std::vector<Arrow> out;
  const plv_json::Value* all = document::path(&chart.document.get(), {"annotations", key});
  if (!all || !all->is_object()) return out;
  const double count = static_cast<double>(chart.categories.size());
  for (const auto& [name, arrow] : all->items()) {
    (void)name;
    auto start = document::number(document::member(&arrow, "start"));
    auto end = document::number(document::member(&arrow, "end"));
    // A missing, negative or NaN end drops the whole arrow, not just that end.
    if (!start || !end || !(*start >= 0) || !(*end >= 0)) continue;
    const double s = std::trunc(*start);
    const double e = std::trunc(*end);
    // With 3 categories, 2.7 becomes 2 and is kept, while 3 drops the arrow. A chart without
    // categories yields no arrows, so later code can index by these ends.
    if (!(s < count) || !(e < count)) continue;
    out.push_back({static_cast<std::size_t>(s), static_cast<std::size_t>(e), &arrow});
  }
  return out;
}

// The value an arrow stands on when it names no series: the running total after the column on
// waterfalls, else the net sum, so 8 and -3 give 5. An index out of range gives 0.
double column_total(const Context& context, std::size_t index) {
  const model::Chart& chart = context.inputs.chart;
  if (waterfall(chart)) {
    const std::vector<bar::WfColumn> columns = bar::waterfall_columns(chart);
    return index < columns.size() ? columns[index].end : 0;
  }
  const bar::Values& v = context.values;
  if (index >= v.positive_sums.size() || index >= v.negative_sums.size()) return 0;
  return v.positive_sums[index] + v.negative_sums[index];
}

std::optional<std::pair<std::size_t, std::size_t>> bar_ends(const model::Chart& chart,
                                                            const plv_json::Value& arrow) {
  // Both names must be valid. If one is missing, the arrow as a whole falls back to the column
  // totals.
  if (chart.stacking != model::Stacking::Clustered) return std::nullopt;
  auto start = series_of(arrow, "startSeries", chart.values.size());
  auto end = series_of(arrow, "endSeries", chart.values.size());
  if (!start || !end) return std::nullopt;
  return std::make_pair(*start, *end);
}

double arrow_clearance(const model::Chart& chart, std::size_t index, bool downward) {
  double c = 6;
  if (chart.total_shown(index)) {
    auto fs = document::number(document::member(&chart.totals(), "fontSize"));
    // The fallback equals size 10: 10 * 1.333 * 0.7 + 5 + 1 + 12 = 27.331. Size 12 gives about
    // 29.2.
    c = fs ? ((*fs * 1.333) * 0.7 + 5) + 1 + 12 : 27.331;
  }
  // Pixels grow downwards, so room above the column is negative.
  return downward ? c : -c;
}

// The counterpart of arrow_clearance for one bar of a clustered chart. On horizontal charts
// `downward` stands for the negative side, and side_gap drops the sign.
double bar_clearance(const Context& context, std::size_t index, std::size_t series, bool downward) {
  const model::Chart& chart = context.inputs.chart;
  double c = 6;
  if (document::is_true(document::member(&chart.totals(), "visible")) &&
      chart.bar_total_shown(index, series)) {
    const detail::TotalsFont font = detail::totals_font(chart);
    if (!chart.horizontal) {
      c = font.font_size ? ((*font.font_size * 1.333) * 0.7 + 5) + 1 + 12 : 27.331;
    } else {
      const double v = detail::value_at(chart, series, index);
      // The total's text lies beyond the bar only on the side its value points to, so just that
      // side needs the measured text width. The other side, and both sides of a zero bar, get 12.
      if ((downward && v < 0) || (!downward && v > 0)) {
        const double width =
            context.inputs.text_w(bar::format_number(font.format, v), font.family, font.size);
        c = width + 3.5 + 12;
      } else {
        c = 12;
      }
    }
  }
  return downward ? c : -c;
}

// Gap beside a whole bar on a horizontal chart, as an unsigned distance: 6 without a shown total,
// 12 where this side has no bar, and the text width plus 15.5 where it has one.
double h_clearance(const Context& context, std::size_t index, bool negative_side) {
  const model::Chart& chart = context.inputs.chart;
  if (!document::is_true(document::member(&chart.totals(), "visible")) ||
      !chart.total_shown(index)) {
    return 6;
  }
  const bar::Values& v = context.values;
  const std::vector<double>& sums = negative_side ? v.negative_sums : v.positive_sums;
  const double s = index < sums.size() ? sums[index] : 0;
  if ((negative_side && s >= 0) || (!negative_side && s <= 0)) return 12;
  const detail::TotalsFont font = detail::totals_font(chart);
  // The side is chosen by that side's own sum, but the text measured is the net total: with 8 and
  // -3 the right side is measured with the text for 5.
  const std::string text = bar::format_number(font.format, column_total(context, index));
  return context.inputs.text_w(text, font.family, font.size) + 3.5 + 12;
}

void arrow_top_request(const solver::Frame& frame, RequestTable& table, bool any_arrow,
                       std::string_view name, double arrow_top) {
  if (!any_arrow) return;
  const bar::Span pad = frame.top.get("topChartPadding");
  // The room runs from the inner edge of the padding up to the arrow's top: a padding at 10 with
  // size 20 and an arrow top at 12 asks for 18. Nothing is clamped here, unlike in the geometry
  // requests.
  register_request(table, "top", name, round_half_up(pad.start + pad.size - arrow_top));
}

// An empty result selects the estimating mode in the callers. Otherwise it describes the bars
// along the category axis, which runs down the canvas on horizontal charts and across it on the
// others.
std::optional<arrow_geometry::Ctx> geometry_ctx(const Context& context) {
  if (!context.switches.arrow_geometry) return std::nullopt;
  const model::Chart& chart = context.inputs.chart;
  const solver::Frame& frame = context.frame;
  const double s = chart.horizontal ? frame.top.total : frame.left.total;
  const double e = chart.horizontal ? chart.canvas_height - frame.bottom.total
                                    : chart.canvas_width - frame.right.total;
  arrow_geometry::ArrowFrame bars;
  if (chart.mekko || chart.mekko_widths) {
    double narrowest = kInf;
    // These slots differ in width, so each is recorded, and the narrowest serves as the common
    // band width.
    for (const bar::Slot& slot : bar::slots(chart, s, e)) {
      bars.positions.push_back(slot.start);
      bars.widths.push_back(slot.width);
      narrowest = std::min(narrowest, slot.width);
    }
    bars.band_width = narrowest;
  } else {
    const double n = static_cast<double>(chart.categories.size());
    const double p = chart.bar_padding;
    // The padding terms cancel out, so the pitch is the length divided by the category count, and
    // max keeps an empty chart from dividing by zero. For 4 categories, padding 0.2 and 0 to 400:
    // pitch 100, first bar at 10, band width 80, last bar ending at 390.
    const double pitch = (e - s) / std::max(n - p + p * 0.5 * 2, 1.0);
    const double first = s + (e - s - (n - p) * pitch) * 0.5;
    for (std::size_t i = 0; i < chart.categories.size(); ++i) {
      bars.positions.push_back(first + pitch * static_cast<double>(i));
    }
    bars.band_width = (1 - p) * pitch;
  }
  // The scale holds a reference to the context, and the four sides below are pointers into its
  // frame, so the context must stay alive while they are in use.
  bars.scale = [&context](double v) { return value_position(context, v); };
  bars.top = &frame.top;
  bars.bottom = &frame.bottom;
  bars.left = &frame.left;
  bars.right = &frame.right;
  for (const plv_pptx_scene::Rect& r : frame.text_boxes) {
    bars.obstacles.push_back(plv_pptx_scene::Rect{r.x, r.y, r.w, r.h});
  }
  return arrow_geometry::context(context.inputs, context.values, bars, context.switches);
}

// Places the requested arrows and returns their boxes. An entry may hold a difference arrow, a
// CAGR arrow or both, each placed on its own; one that cannot be placed adds no box.
std::vector<PlacedBox> geometry_bounds(const bar::Inputs& inputs, const arrow_geometry::Ctx& ctx,
                                       bool with_differences, bool with_cagrs) {
  std::vector<PlacedBox> out;
  for (const arrow_geometry::ArrowInput& entry :
       annotations::arrow_inputs(inputs, ctx, with_differences, with_cagrs)) {
    if (entry.difference) {
      if (auto placed =
              arrow_geometry::difference(ctx, entry.difference->input, entry.difference->offsets)) {
        out.push_back(box_of(placed->side, placed->bounds));
      }
    }
    if (entry.cagr) {
      if (auto placed = arrow_geometry::cagr(ctx, *entry.cagr)) {
        out.push_back(box_of(placed->side, placed->bounds));
      }
    }
  }
  return out;
}

// Handles one kind of arrow per call: `difference` selects which boxes are measured as well as the
// request's name.
void geometry_top(const Context& context, RequestTable& table, const arrow_geometry::Ctx& ctx,
                  bool difference) {
  double m = kInf;
  for (const PlacedBox& b : geometry_bounds(context.inputs, ctx, difference, !difference)) {
    if (b.side != 1) m = std::min(m, b.y);
  }
  // Without a box to measure, m is still infinite and no request is registered, which differs from
  // a request for 0.
  if (!std::isfinite(m)) return;
  const double top_size = context.frame.top.get("topChartPadding").size;
  // The new size is the current one plus the overshoot: size 20, ctx.top 60 and a box at 45.5 give
  // ceil(20 + 14.5) = 35. Boxes well inside the plot reduce it, down to 0.
  const double amount = std::max(std::ceil(top_size + (ctx.top - m)), 0.0);
  register_request(table, "top",
                   difference ? "difference-arrows-top-padding" : "cagr-arrows-top-padding",
                   amount);
}

void difference_top(const Context& context, RequestTable& table) {
  if (auto ctx = geometry_ctx(context)) {
    geometry_top(context, table, *ctx, true);
    return;
  }
  const model::Chart& chart = context.inputs.chart;
  bool any = false;
  double top = kInf;
  const std::vector<bar::WfColumn> columns = columns_of(chart);
  const bool line_chart =
      !chart.horizontal &&
      document::text_is(document::member(&chart.document.get(), "chartType"), "line");
  for (const Arrow& arrow : arrows_of(chart, "differenceArrows")) {
    if (line_chart) {
      const auto line = arrow_line(chart, arrow);
      if (!line) continue;
      // The dereferences rely on arrow_line, which returns a line only when both end points have
      // values.
      const double a_end = value_position(context, *(*line)[arrow.start]) - kPointGap;
      const double b_end = value_position(context, *(*line)[arrow.end]) - kPointGap;
      double reach = std::min(a_end, b_end) - 15;
      const std::size_t lo = std::min(arrow.start, arrow.end);
      const std::size_t hi = std::max(arrow.start, arrow.end);
      for (std::size_t col = lo + 1; col < hi && col < line->size(); ++col) {
        if (!(*line)[col]) continue;
        const double between = value_position(context, *(*line)[col]) - kPointGap;
        // Points at 100 and 80 give ends of 95 and 75 and a reach of 60. A point between them at
        // 50 becomes 45, which is below 57, so the reach moves to 40; one at 70 becomes 65 and
        // changes nothing.
        if (between < std::min(a_end, b_end) - 18) reach = std::min(reach, between - 8 + 3);
      }
      // The label is centred on the reach, so its upper half and one more pixel are added on top.
      const double arrow_top = reach - difference_half_height(*arrow.object) - 1;
      top = any ? std::min(top, arrow_top) : arrow_top;
      any = true;
      continue;
    }
    const Ends e = ends_of(context, arrow);
    const double va = e.start_value;
    const double vb = e.end_value;
    // Skipped on the raw values, so this holds for waterfalls too. With one negative end the arrow
    // still counts here.
    if (va < 0 && vb < 0) continue;
    const std::size_t sa = e.series ? e.series->first : 0;
    const std::size_t sb = e.series ? e.series->second : 0;
    // A negative end takes the downward clearance, which puts it below its bar; a waterfall end
    // takes the upward one whatever its sign.
    const double a_end =
        value_position(context, va) + clearance(context, e, arrow.start, sa, negative(chart, va));
    const double b_end =
        value_position(context, vb) + clearance(context, e, arrow.end, sb, negative(chart, vb));
    double reach = std::min(a_end, b_end) - 15;
    if (waterfall(chart)) {
      // The floating bars between the ends can stand higher than both ends;
      // the connector is then drawn 8 px above the highest of them and its
      // cleared total, so the room asked for follows it there.
      const std::optional<double> highest = highest_between(context, e, columns, arrow, sa);
      // With ends at 100 and 90 the reach is 75. A highest top of 60 is under 72 and moves it to
      // 55, while one of 74 leaves it alone.
      if (highest && *highest < std::min(a_end, b_end) - 18) reach = *highest - 8 + 3;
    }
    const double arrow_top = reach - difference_half_height(*arrow.object) - 1;
    top = any ? std::min(top, arrow_top) : arrow_top;
    any = true;
  }
  arrow_top_request(context.frame, table, any, "difference-arrows-top-padding", top);
}

void difference_bottom(const Context& context, RequestTable& table) {
  // Arrows below negative columns are only measured with the geometry.
  auto ctx = geometry_ctx(context);
  // In the estimating mode no bottom room is requested at all.
  if (!ctx) return;
  double m = -kInf;
  for (const PlacedBox& b : geometry_bounds(context.inputs, *ctx, true, false)) {
    if (b.side != 0) m = std::max(m, b.y + b.height);
  }
  if (!std::isfinite(m)) return;
  const double bottom_size = context.frame.bottom.get("bottomChartPadding").size;
  // Mirrors geometry_top: a bottom size of 20, ctx->bottom at 400 and a lowest edge at 412.3 give
  // ceil(32.3) = 33.
  register_request(table, "bottom", "difference-arrows-bottom-padding",
                   std::max(std::ceil(bottom_size + (m - ctx->bottom)), 0.0));
}

void cagr_top(const Context& context, RequestTable& table) {
  if (auto ctx = geometry_ctx(context)) {
    geometry_top(context, table, *ctx, false);
    return;
  }
  const model::Chart& chart = context.inputs.chart;
  const solver::Frame& frame = context.frame;
  const double count = static_cast<double>(chart.categories.size());
  // The width of one category, at least 1 pixel, so that the run given to limit_slope is not 0 on
  // a crowded canvas.
  const double slot =
      std::max((chart.canvas_width - frame.left.total - frame.right.total) / count, 1.0);
  bool any = false;
  double top = kInf;
  const std::vector<bar::WfColumn> columns = columns_of(chart);
  for (const Arrow& arrow : arrows_of(chart, "cagrs")) {
    const Ends e = ends_of(context, arrow);
    const double va = e.start_value;
    const double vb = e.end_value;
    const std::size_t sa = e.series ? e.series->first : 0;
    const std::size_t sb = e.series ? e.series->second : 0;
    double a_end =
        value_position(context, va) + clearance(context, e, arrow.start, sa, negative(chart, va));
    double b_end =
        value_position(context, vb) + clearance(context, e, arrow.end, sb, negative(chart, vb));
    // The slope limit comes before the minimum is taken, because it can move an end and so change
    // the arrow's highest point.
    if (arrow.start != arrow.end) {
      limit_slope(a_end, b_end, slot * signed_steps(arrow.start, arrow.end));
    }
    double m = std::min(a_end, b_end);
    // Unlike difference arrows, any chart's in-between columns count here, and without a
    // threshold.
    if (const auto highest = highest_between(context, e, columns, arrow, sa)) {
      m = std::min(m, *highest);
    }
    const std::optional<double> rate = growth(va, vb, arrow.start, arrow.end);
    // Label room is added only for custom text or a computed rate other than 0.
    if (has_text(*arrow.object) || (rate && *rate != 0)) {
      auto fs = document::number(document::member(arrow.object, "fontSize"));
      // Half the label's line height: size 10 gives floor(14.663 + 0.5) / 2 = 7.5. Two more pixels
      // separate the label from the arrow.
      const double h = fs ? std::floor(*fs * 1.333 * 1.1 + 0.5) * 0.5 : 6;
      m = std::min(m, m - h - 2);
    }
    top = any ? std::min(top, m) : m;
    any = true;
  }
  arrow_top_request(frame, table, any, "cagr-arrows-top-padding", top);
}

// Requests left and right room for difference arrows and CAGR arrows together, so each side gets
// one request covering the largest need.
void difference_sides(const Context& context, RequestTable& table) {
  const solver::Frame& frame = context.frame;
  const bar::Span left_pad = frame.left.get("leftChartPadding");
  const bar::Span right_pad = frame.right.get("rightChartPadding");
  if (auto ctx = geometry_ctx(context)) {
    double m = kInf;
    double m2 = -kInf;
    for (const PlacedBox& b : geometry_bounds(context.inputs, *ctx, true, true)) {
      // Here the boxes' y runs along the value axis: what passes ctx->top needs room on the right,
      // and what passes ctx->bottom needs room on the left.
      if (b.side != 1) m = std::min(m, b.y);
      if (b.side != 0) m2 = std::max(m2, b.y + b.height);
    }
    if (std::isfinite(m)) {
      register_request(table, "right", "h-arrows-right",
                       std::max(std::ceil(right_pad.size + (ctx->top - m)), 0.0));
    }
    if (std::isfinite(m2)) {
      register_request(table, "left", "h-arrows-left",
                       std::max(std::ceil(left_pad.size + (m2 - ctx->bottom)), 0.0));
    }
    return;
  }

  const model::Chart& chart = context.inputs.chart;
  const double left_total = frame.left.total;
  // value_position is relative to the plot on this axis, so the left side's total is added to get
  // canvas pixels.
  auto x = [&](double v) { return left_total + value_position(context, v); };
  // The furthest x that content may reach, leaving free whatever lies outside the right padding.
  const double right_limit = chart.canvas_width - right_pad.start;
  double need_left = kUnset;
  double need_right = kUnset;
  const std::vector<bar::WfColumn> columns = columns_of(chart);
  // The canvas x beside the end of a bar of value v: left of negative bars,
  // right of the others.
  auto beside = [&](const Ends& e, std::size_t i, std::size_t series, double v) {
    if (negative(chart, v)) return x(v) - side_gap(context, e, i, series, true);
    return x(v) + side_gap(context, e, i, series, false);
  };

  for (const Arrow& arrow : arrows_of(chart, "differenceArrows")) {
    const Ends e = ends_of(context, arrow);
    const double va = e.start_value;
    const double vb = e.end_value;
    const std::size_t sa = e.series ? e.series->first : 0;
    const std::size_t sb = e.series ? e.series->second : 0;
    double widest = 0;
    bool lines = false;
    for (const annotations::Part& line :
         level_arrows::label_lines(context.inputs, *arrow.object, va, vb)) {
      widest = lines ? std::max(widest, line.width) : line.width;
      lines = true;
    }
    // Half the widest label line plus a margin of 4, as the label is centred on the connector.
    const double half = lines ? 0.5 * widest + 4 : 4;
    const std::size_t lo = std::min(arrow.start, arrow.end);
    const std::size_t hi = std::max(arrow.start, arrow.end);
    // Only arrows with two negative ends go to the left; a mixed pair is drawn on the right.
    if (va < 0 && vb < 0) {
      const double a_end = x(va) - side_gap(context, e, arrow.start, sa, true);
      const double b_end = x(vb) - side_gap(context, e, arrow.end, sb, true);
      double left = std::min(a_end, b_end) - 18;
      std::optional<double> inner;
      for (std::size_t i = lo + 1; i < hi; ++i) {
        const double v = between_value(context, e, i, false);
        if (!(v < 0)) continue;
        const double p = x(v) - side_gap(context, e, i, sa, true);
        inner = inner ? std::min(*inner, p) : p;
      }
      // Ends at 200 and 150 put the connector at 132. A bar between them reaching 120 pushes it to
      // 112, while one reaching 140 leaves it.
      if (inner && left > *inner) left = *inner - 8;
      // How much the padding must grow. With a start of 10, a connector at 112 and half 30 the
      // need is 10 - 82 = -72, meaning 72 pixels are to spare.
      need_left = std::max(need_left, left_pad.start - (left - half));
    } else {
      const double a_end = beside(e, arrow.start, sa, va);
      const double b_end = beside(e, arrow.end, sb, vb);
      double right = std::max(a_end, b_end) + 18;
      std::optional<double> outer;
      for (std::size_t i = lo + 1; i < hi; ++i) {
        const double v = top_between(context, e, columns, i);
        if (!(v > 0)) continue;
        const double p = x(v) + side_gap(context, e, i, sa, false);
        outer = outer ? std::max(*outer, p) : p;
      }
      // The same on the right: ends at 500 and 450 give 518, and a bar reaching 530 pushes the
      // connector to 538.
      if (outer && right < *outer) right = *outer + 8;
      need_right = std::max(need_right, half + right - right_limit);
    }
  }

  const auto cagr_arrows = arrows_of(chart, "cagrs");
  if (!cagr_arrows.empty()) {
    const double n = static_cast<double>(chart.categories.size());
    const double p = chart.bar_padding;
    const double pitch = (chart.canvas_height - frame.bottom.total - frame.top.total) /
                         std::max(n - p + p * 0.5 * 2, 1.0);
    // The run per category: the full pitch on waterfalls with several columns, else only the bar's
    // thickness. The next line replaces a run of 0 or less, as with a padding of 1, because
    // limit_slope divides by it.
    double step = waterfall(chart) && chart.categories.size() > 1 ? pitch : (1 - p) * pitch;
    if (!(step > 0)) step = 1;
    for (const Arrow& arrow : cagr_arrows) {
      const Ends e = ends_of(context, arrow);
      const double va = e.start_value;
      const double vb = e.end_value;
      const std::size_t sa = e.series ? e.series->first : 0;
      const std::size_t sb = e.series ? e.series->second : 0;
      double a_end = beside(e, arrow.start, sa, va);
      double b_end = beside(e, arrow.end, sb, vb);
      if (arrow.start != arrow.end) {
        limit_slope(a_end, b_end, step * signed_steps(arrow.start, arrow.end));
      }
      const std::size_t lo = std::min(arrow.start, arrow.end);
      const std::size_t hi = std::max(arrow.start, arrow.end);
      std::optional<double> outer;
      for (std::size_t i = lo + 1; i < hi; ++i) {
        const double v = top_between(context, e, columns, i);
        if (!(v > 0)) continue;
        const double q = x(v) + side_gap(context, e, i, sa, false);
        outer = outer ? std::max(*outer, q) : q;
      }
      if (outer) {
        // Both ends are pushed out to the furthest bar after the slope is limited, so this step
        // can only bring them closer together or leave them.
        a_end = std::max(a_end, *outer);
        b_end = std::max(b_end, *outer);
      }
      // The arrow's own offsets come last and are not limited again; on this chart they shift the
      // ends along x.
      a_end += document::number(document::member(arrow.object, "startYOffset")).value_or(0);
      b_end += document::number(document::member(arrow.object, "endYOffset")).value_or(0);

      // Stays as the text to measure when no rate exists, so such an arrow still reserves label
      // width. A rate of 0.1 is passed on as 10.
      std::string text = "N/M";
      if (std::isfinite(va) && std::isfinite(vb)) {
        if (auto rate = growth(va, vb, arrow.start, arrow.end)) {
          text = annotations::percentage_text(chart, *arrow.object, *rate * 100);
        }
      }
      double w = 0;
      for (const annotations::Part& part :
           annotations::parts(context.inputs, *arrow.object, "cagr", "", text, 0)) {
        w = std::max(w, part.width);
      }
      w = w * 0.5;
      // Uses the end further right and half the label width plus 4, measured against the same
      // limit as the difference arrows.
      need_right = std::max(need_right, std::max(a_end, b_end) + w + 4 - right_limit);
    }
  }

  // A side that no arrow touched still holds kUnset and registers nothing. Otherwise the need is
  // added to the current size, so a size of 20 with a need of -5 asks for 15.
  if (need_right > kUnset) {
    register_request(table, "right", "h-arrows-right", round_half_up(right_pad.size + need_right));
  }
  if (need_left > kUnset) {
    register_request(table, "left", "h-arrows-left", round_half_up(left_pad.size + need_left));
  }
}

}  // namespace plv_pptx_engine::requests
