// The registration rule, the family table and the joint solver.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/details/labels_above.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/arrows.h"
#include "plv_pptx_engine/requests/category_edge.h"
#include "plv_pptx_engine/requests/columns.h"
#include "plv_pptx_engine/requests/edge_labels.h"
#include "plv_pptx_engine/requests/horizontal.h"
#include "plv_pptx_engine/requests/pie.h"
#include "plv_pptx_engine/requests/requests.h"
#include "shared.h"

namespace plv_pptx_engine::requests {
namespace {

using model::Chart;
using model::Stacking;

const plv_json::Value* annotation(const Chart& chart, std::string_view key) {
  return document::member(document::member(chart.document, "annotations"), key);
}

// A non-empty array or object.
bool has_members(const plv_json::Value* value) {
  return value && (value->is_array() || value->is_object()) && !value->empty();
}

bool has_annotation(const Chart& chart, std::string_view key) {
  return has_members(annotation(chart, key));
}

// The flag may be one boolean or an array of them. A single true entry is enough, so [false, true]
// counts as shown.
bool data_labels_shown(const Chart& chart) {
  const plv_json::Value* visible = document::member(annotation(chart, "dataLabels"), "visible");
  if (document::is_true(visible)) return true;
  if (visible && visible->is_array()) {
    for (const plv_json::Value& v : *visible) {
      if (document::is_true(&v)) return true;
    }
  }
  return false;
}

bool stacked_v(const Chart& c) { return !c.horizontal && c.stacking == Stacking::Stacked; }
bool percent_v(const Chart& c) { return !c.horizontal && c.stacking == Stacking::Percent; }
bool clustered_v(const Chart& c) { return !c.horizontal && c.stacking == Stacking::Clustered; }
// Horizontal percent charts share the stacked family, while vertical ones have the separate
// percent_v condition and a top family of their own.
bool stacked_h(const Chart& c) {
  return c.horizontal && (c.stacking == Stacking::Stacked || c.stacking == Stacking::Percent);
}
bool clustered_h(const Chart& c) { return c.horizontal && c.stacking == Stacking::Clustered; }
bool waterfall_v(const Chart& c) { return !c.horizontal && c.stacking == Stacking::Waterfall; }
bool waterfall_h(const Chart& c) { return c.horizontal && c.stacking == Stacking::Waterfall; }
// Mekko widths rule out the CAGR padding here, but difference_v has no such test, so the two
// conditions are not interchangeable.
bool cagr_v(const Chart& c) {
  return !c.horizontal && c.stacking != Stacking::Percent && !c.mekko_widths &&
         has_annotation(c, "cagrs");
}
bool difference_v(const Chart& c) {
  return !c.horizontal && c.stacking != Stacking::Percent && has_annotation(c, "differenceArrows");
}
// Either annotation is enough, because one side-padding family serves both on horizontal charts.
bool arrows_h(const Chart& c) {
  return c.horizontal && (has_annotation(c, "differenceArrows") || has_annotation(c, "cagrs"));
}
bool level_lines(const Chart& c) { return has_annotation(c, "levelLines"); }
// Reads the chart type from the document text, so a missing or non-text type means no pie
// requests.
bool pie_chart(const Chart& c) {
  auto kind = document::text(document::member(c.document, "chartType"));
  return kind && *kind == "pie";
}
bool always(const Chart&) { return true; }
// Guards the table row that has no run function. A chart that passes this test is therefore listed
// by unported() and gets no request from that row.
bool horizontal_line_extras(const Chart& c) {
  if (!c.horizontal || !c.line_like) return false;
  if (data_labels_shown(c)) return true;
  for (std::string_view key : {"levelArrows", "differenceArrows", "cagrs", "levelLines"}) {
    if (has_annotation(c, key)) return true;
  }
  return false;
}
bool labels_above(const Chart& c) { return details::labels_above(c); }

// Level lines reserve their room through the edge reservations of the
// measuring context, so their family asks for nothing here.
void nothing(const Context&, RequestTable&) {}

// Row order is the order in which initiate() runs the families, and so the order of requests under
// one edge. The descriptions carry behaviour too: initiate() searches them for "arrow" and
// unported() returns them, so rewording one can change results. Keep the array size equal to the
// number of rows, since the loops call the condition of each element, blank ones included.
const std::array<Family, 22> kFamilies = {{
    {"stacked totals, top", stacked_v, stacked_top},
    {"stacked totals, bottom", stacked_v, stacked_bottom},
    {"100 % totals, top", percent_v, stacked100_top},
    {"clustered totals, top", clustered_v, clustered_top},
    {"clustered totals, bottom", clustered_v, clustered_bottom},
    {"horizontal stacked totals", stacked_h, horizontal_stacked_totals},
    {"horizontal clustered totals", clustered_h, horizontal_clustered_totals},
    {"waterfall totals, top", waterfall_v, waterfall_top},
    {"waterfall totals, bottom", waterfall_v, waterfall_bottom},
    {"horizontal waterfall totals", waterfall_h, horizontal_waterfall_totals},
    {"CAGR arrow top padding", cagr_v, cagr_top},
    {"difference arrow top padding", difference_v, difference_top},
    {"difference arrow bottom padding", difference_v, difference_bottom},
    {"difference arrow side padding", arrows_h, difference_sides},
    {"level line side padding", level_lines, nothing},
    {"pie series labels", pie_chart, pie_series_labels},
    {"vertical category edge labels", vertical, vertical_category_edge_requests},
    {"horizontal category labels", horizontal, horizontal_category_labels},
    {"continuous axis edge labels", always, continuous_edge_labels},
    {"data labels or arrows on a horizontal line", horizontal_line_extras, nullptr},
    {"labels above the axis line", labels_above, above_axis_labels},
    {"value axis top label", vertical, value_axis_top_label},
}};

// The demand of `list` with the greatest extent - fraction x length; the
// earlier one on ties; (0, 0) for an empty list.
Demand binding(const std::vector<Demand>& list, double length) {
  // Which demand wins depends on the length. Extent 30 with fraction 0 against extent 50 with
  // fraction 0.1 compares 30 with 40 at length 100, but 30 with 20 at length 300. That is why the
  // solver asks again whenever its length changes.
  if (list.empty()) return {};
  const Demand* best = &list.front();
  double best_need = best->extent - best->fraction * length;
  for (const Demand& d : list) {
    const double need = d.extent - d.fraction * length;
    if (need > best_need) {
      best = &d;
      best_need = need;
    }
  }
  return *best;
}

double greatest_need(const std::vector<Demand>& list, double length) {
  // Starting from zero means demands already met by the plot, whose need is negative, and an empty
  // list both yield 0.
  double need = 0;
  for (const Demand& d : list) need = std::max(need, d.extent - d.fraction * length);
  return need;
}

}  // namespace

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2, where std::round would give
// -3.
double round_half_up(double x) { return std::floor(x + 0.5); }

void register_request(RequestTable& table, std::string_view edge, std::string_view name,
                      double amount) {
  // Families can pass on their raw result, because zero, negative, NaN and infinite amounts end
  // here. An edge appears in the table once it has a real request.
  if (!std::isfinite(amount) || !(amount > 0)) return;
  auto it = table.find(edge);
  if (it == table.end()) it = table.emplace(std::string(edge), std::vector<Request>{}).first;
  // Requests for the same edge are appended in call order, neither merged nor checked for a
  // repeated name.
  it->second.push_back(Request{std::string(name), amount});
}

std::span<const Family> families() { return kFamilies; }

bool horizontal(const Chart& chart) { return chart.horizontal; }
bool vertical(const Chart& chart) { return !chart.horizontal; }

RequestTable initiate(const bar::Inputs& inputs, const bar::Values& values,
                      const solver::Frame& frame, bool include_arrows) {
  return initiate(inputs, values, frame, include_arrows, flags::Switches::process());
}

RequestTable initiate(const bar::Inputs& inputs, const bar::Values& values,
                      const solver::Frame& frame, bool include_arrows,
                      const flags::Switches& switches) {
  RequestTable table;
  const Context context{inputs, values, frame, switches};
  for (const Family& family : kFamilies) {
    // With arrows excluded, the filter goes by description and so also skips the row for data
    // labels or arrows on a horizontal line.
    if (!include_arrows && family.description.find("arrow") != std::string_view::npos) continue;
    // The condition is tested before the run function, and a null run function is passed over
    // here.
    if (family.condition(inputs.chart) && family.run) family.run(context, table);
  }
  return table;
}

std::vector<std::string> unported(const Chart& chart) {
  std::vector<std::string> out;
  for (const Family& family : kFamilies) {
    if (!family.run && family.condition(chart)) out.emplace_back(family.description);
  }
  // Sorting makes the result independent of the row order in the table.
  std::sort(out.begin(), out.end());
  return out;
}

// Without breaks this is plain linear scaling: on a scale from 20 to 120, the value 45 gives 0.25.
// Nothing is clamped, so values beyond the scale fall below 0 or above 1.
double detail::value_fraction(const Context& context, double v) {
  const double span = context.frame.value_range[1] - context.frame.value_range[0];
  const bar::Values& scale = context.values;
  if (context.inputs.chart.horizontal && span != 0 && !std::isnan(span) && !scale.breaks.empty()) {
    // The range may run backwards, so the offset is taken over its absolute length and divided by
    // that same length. The direction is put back by value_position() through the signed span.
    const double length = std::fabs(span);
    return scale.offset(v, length) / length;
  }
  return (v - scale.min) / (scale.max - scale.min);
}

double value_position(const Context& context, double v) {
  const double a = context.frame.value_range[0];
  const double span = context.frame.value_range[1] - a;
  // For a range from 400 to 100 and a fraction of 0.25 this gives 400 - 300 x 0.25 = 325.
  return a + span * detail::value_fraction(context, v);
}

// Looks for whole-number paddings on both sides such that each demand's extent - fraction x plot
// fits its padding to within half a unit, where the plot is what the paddings leave of `room`. The
// first loop solves for the binding demands, and the second widens the paddings until the full
// lists are met.
std::pair<double, double> solve_joint_multi(const std::vector<Demand>& near_list,
                                            const std::vector<Demand>& far_list, double room) {
  double near = 0;
  double far = 0;
  double length = room;
  for (int iteration = 1; iteration <= 8; ++iteration) {
    const Demand bn = binding(near_list, length);
    const Demand bf = binding(far_list, length);
    // Putting near = extent - fraction x plot, and the same for far, into plot = room - near - far
    // gives plot x d = room - both extents. For room 400, extents 60 and 40 and fractions of 0.1,
    // the plot is 300 / 0.8 = 375, so n = 22.5 and m = 2.5, rounded to 23 and 3. A d near zero or
    // below has no usable solution.
    const double d = 1 - bn.fraction - bf.fraction;
    if (d <= 0.000001) {
      near = 0;
      far = 0;
    } else {
      const double plot = (room - bn.extent - bf.extent) / d;
      const double n = bn.extent - bn.fraction * plot;
      const double m = bf.extent - bf.fraction * plot;
      if (n >= 0 && m >= 0) {
        near = std::max(std::floor(n + 0.5), 0.0);
        far = std::max(std::floor(m + 0.5), 0.0);
      } else if (n < 0) {
        near = 0;
        far = std::max(std::floor((bf.extent - room * bf.fraction) / (1 - bf.fraction) + 0.5), 0.0);
      } else {
        far = 0;
        near = std::max(std::floor((bn.extent - room * bn.fraction) / (1 - bn.fraction) + 0.5), 0.0);
      }
    }
    const double next = room - near - far;
    // A new length can make another demand binding, so the equations are solved again until the
    // length settles. The cap of eight rounds stops two demands that keep swapping places.
    if (std::fabs(next - length) < 0.01 || iteration == 8) break;
    length = next;
  }
  // Paddings that take the whole room leave no plot; the callers then ask
  // for nothing, as when the repair below runs out of room.
  if (near + far >= room) return {0, 0};
  // Rounding, or a first loop that did not settle, can leave some demand short. Paddings only grow
  // here, and since growth shrinks the plot and can raise the needs again, both sides are measured
  // anew each round.
  for (int iteration = 0; iteration < 40; ++iteration) {
    const double plot = room - near - far;
    const double need_near = greatest_need(near_list, plot);
    const double need_far = greatest_need(far_list, plot);
    if (need_near <= near + 0.5 && need_far <= far + 0.5) break;
    near = std::max(near, std::ceil(need_near));
    far = std::max(far, std::ceil(need_far));
    if (near + far >= room) return {0, 0};
  }
  return {near, far};
}

}  // namespace plv_pptx_engine::requests
