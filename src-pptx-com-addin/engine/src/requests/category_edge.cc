// The first and last category labels of a vertical chart at the plot's left
// and right ends. Every label contributes a demand on each side, because with
// wide or wrapped labels an inner one can reach further than an end one.
#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "plv_pptx_engine/axes/category_fit.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/stack.h"
#include "plv_pptx_engine/js_math/js_math.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/requests/category_edge.h"
#include "shared.h"

namespace plv_pptx_engine::requests {
namespace {

// A demand whose fraction is below a millionth counts as standing on the edge. direct_amount and
// off_edge compare against the same value, so a numeric fraction lands in exactly one of them.
constexpr double kEdgeFraction = 0.000001;

// The largest rounded extent of the demands standing on the plot's edge.
double direct_amount(const std::vector<Demand>& list) {
  // Starting from 0 makes an empty list, or one whose extents are all negative, ask for nothing.
  // Extents round half up, so 7.5 counts as 8.
  double amount = 0;
  for (const Demand& d : list) {
    if (d.fraction < kEdgeFraction)
      amount = std::max(amount, std::max(std::floor(d.extent + 0.5), 0.0));
  }
  return amount;
}

// The complement of direct_amount: the demands whose centre lies inside the plot, in their
// original order.
std::vector<Demand> off_edge(const std::vector<Demand>& list) {
  std::vector<Demand> out;
  for (const Demand& d : list) {
    if (d.fraction >= kEdgeFraction) out.push_back(d);
  }
  return out;
}

}  // namespace

// Each demand pairs an extent, how far a label reaches beyond its centre plus 5 less the space
// before the padding starts, with a fraction, the distance of that centre from the side as a share
// of the plot width. Hidden labels or an empty category list leave the table untouched.
void register_vertical_category_edge(const bar::Inputs& inputs, const bar::Stack& left_stack,
                                     const bar::Stack& right_stack, const axes::Fit& fit,
                                     RequestTable& table) {
  const model::Chart& chart = inputs.chart;
  const plv_json::Value* labels_ptr = document::member(chart.domain_axis(), "labels");
  if (document::is_false(document::member(labels_ptr, "visible"))) return;
  if (chart.categories.empty()) return;
  const plv_json::Value& labels = labels_ptr ? *labels_ptr : document::null_value();

  const auto fs = document::number(document::member(labels_ptr, "fontSize"));
  // The fallback is 12 * 1.333, so a missing font size measures like an explicit 12.
  const double size = fs ? *fs * 1.333 : 15.996;
  std::string family = "Arial";
  if (auto f = document::text(document::member(labels_ptr, "fontFamily"))) family = std::string(*f);
  const bool wrap = document::text_is(document::member(labels_ptr, "fitMechanism"), "wrap");
  // Stays at 5 when wrapMaxLines is missing, zero or negative.
  std::size_t max_lines = 5;
  if (auto most = document::number(document::member(labels_ptr, "wrapMaxLines"));
      most && *most > 0) {
    // Truncated; a huge count only means "no limit" in practice.
    max_lines = *most >= 1e9 ? static_cast<std::size_t>(1e9) : static_cast<std::size_t>(*most);
  }

  const double p = chart.bar_padding;
  const std::size_t count = chart.categories.size();
  const double n = static_cast<double>(count);
  const double left_start = left_stack.get("leftChartPadding").start;
  const double right_start = right_stack.get("rightChartPadding").start;
  // The width that both paddings and the plot share. Only the starts are taken off, because the
  // padding sizes are what is being solved for.
  const double room = chart.canvas_width - left_start - right_start;
  // Unlike room, this is the plot at its current size; it only sets the width available to wrapped
  // lines.
  const double plot_width = chart.canvas_width - left_stack.total - right_stack.total;

  // Wrapping wins over rotation, and an angle of one degree or less is measured as if the label
  // were level.
  const bool rotated = fit.mode == axes::CategoryFit::Rotate && !wrap && std::fabs(fit.angle) > 1;
  // Degrees to radians. The sign of the angle is dropped, so both directions of tilt give the same
  // extent.
  const double theta = std::fabs(fit.angle) * 0.017453292519943295;
  const double line_height = std::floor(size * 1.1 + 0.5);
  // A tilted label spans cos * width + sin * line height horizontally. At 45 degrees, a width of
  // 100 and a line height of 18 give about 70.7 + 12.7 = 83.4.
  const double rise = js_math::sin(theta) * line_height;
  const double lean = js_math::cos(theta);

  // These charts take their centres from the model; the others get the even band spacing computed
  // in the loop.
  const bool by_centres = chart.mekko || chart.mekko_widths || chart.line_like;
  const std::vector<double> centres = by_centres ? chart.centre_fractions() : std::vector<double>{};

  std::vector<Demand> left;
  std::vector<Demand> right;
  left.reserve(count);
  right.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& text = chart.categories[i];
    double w = 0;
    if (wrap) {
      const std::vector<std::string> lines = axes::wrap(
          inputs, text, family, max_lines, axes::available(chart, labels, i, plot_width), size);
      for (const std::string& line : lines) w = std::max(w, inputs.text_w(line, family, size));
      // If no wrapped line has a positive width, the width of the whole label is used instead.
      if (!(w > 0)) w = inputs.category_w(i, family, size);
    } else {
      w = inputs.category_w(i, family, size);
    }
    double f;
    if (by_centres) {
      // The chart model gives one centre per category; a missing one falls
      // back to the even spacing below.
      f = i < centres.size() ? centres[i] : (static_cast<double>(i) + 0.5) / n;
    } else {
      // The bar padding cancels out, leaving (i + 0.5) / n: with four categories the first centre
      // is at 0.125 and the last at 0.875.
      f = ((p * 0.5 + static_cast<double>(i)) + (1 - p) * 0.5) / ((p * 0.5 + p * 0.5) + (n - p));
    }
    if (rotated) {
      // A rotated label puts its full horizontal span on the left side and adds nothing to the
      // right list, which therefore stays empty for rotated labels.
      left.push_back({rise + lean * w + 5 - left_start, f});
    } else {
      // A level label is centred, so half its width counts on each side. With a width of 80 and a
      // left start of 10 the left extent is 40 + 5 - 10 = 35.
      left.push_back({w * 0.5 + 5 - left_start, f});
      right.push_back({w * 0.5 + 5 - right_start, 1 - f});
    }
  }

  double left_amount;
  double right_amount;
  // Points of a line-like chart can stand exactly on the plot's edge, where resizing the plot does
  // not move them inwards. Those demands are met in full and only the others go through the joint
  // solver.
  if (chart.line_like) {
    left_amount = direct_amount(left);
    right_amount = direct_amount(right);
    const std::vector<Demand> reduced_left = off_edge(left);
    const std::vector<Demand> reduced_right = off_edge(right);
    if (!reduced_left.empty() || !reduced_right.empty()) {
      const auto [l, r] = solve_joint_multi(reduced_left, reduced_right, room);
      // Both groups must fit, so the larger amount wins on each side.
      left_amount = std::max(left_amount, l);
      right_amount = std::max(right_amount, r);
    }
  } else {
    std::tie(left_amount, right_amount) = solve_joint_multi(left, right, room);
  }
  register_request(table, "left", "first-x-label", left_amount);
  register_request(table, "right", "final-x-label", right_amount);
}

void vertical_category_edge_requests(const Context& context, RequestTable& table) {
  register_vertical_category_edge(context.inputs, context.frame.left, context.frame.right,
                                  context.frame.category_fit, table);
}

}  // namespace plv_pptx_engine::requests
