/*
 * Helpers shared by the solver's passes: an exact comparison of two request tables, the plot
 * rectangle left between four stacks, and the shrinking of two opposite stacks that overfill their
 * canvas side.
 */
#include <algorithm>

#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/solver/solver.h"

namespace plv_pptx_engine::solver {
namespace {

std::vector<requests::Request> sorted_by_name(const requests::RequestTable& table,
                                              std::string_view edge) {
  std::vector<requests::Request> list;
  if (const auto* found = requests::requests_on(table, edge)) list = *found;
  // Stable, so requests that share a name keep their list order and are compared pair by pair.
  std::stable_sort(
      list.begin(), list.end(),
      [](const requests::Request& a, const requests::Request& b) { return a.name < b.name; });
  return list;
}

}  // namespace

bool same_requests(const requests::RequestTable& a, const requests::RequestTable& b) {
  for (std::string_view edge : {"top", "bottom", "left", "right"}) {
    const auto x = sorted_by_name(a, edge);
    const auto y = sorted_by_name(b, edge);
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      // Exact comparison: NaN never matches, so such a frame never settles.
      if (x[i].name != y[i].name || !(x[i].amount == y[i].amount)) return false;
    }
  }
  return true;
}

// A 400 x 300 canvas with totals left 40, right 20, top 30 and bottom 30 gives x 40, y 30, width
// 340, height 240.
plv_pptx_scene::Rect plot_of(double canvas_width, double canvas_height, double left_total,
                             double right_total, double top_total, double bottom_total) {
  return plv_pptx_scene::Rect{left_total, top_total, canvas_width - left_total - right_total,
                              canvas_height - top_total - bottom_total};
}

void fit_pair(bar::Stack& near, bar::Stack& far, double length) {
  const double t = near.total + far.total;
  const double room = length - 12;
  if (t <= 0 || t <= room) return;
  // Keeps 12 px for the plot: totals 60 and 50 on a length of 100 leave room for 88, so k is 0.8
  // and they become 48 and 40. A length of 12 or less collapses both to zero.
  const double k = room > 0 ? room / t : 0;
  for (bar::Stack* stack : {&near, &far}) {
    stack->total *= k;
    for (auto& [name, span] : stack->spans) {
      span.start *= k;
      span.end *= k;
    }
  }
}

}  // namespace plv_pptx_engine::solver
