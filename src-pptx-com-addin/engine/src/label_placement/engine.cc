// The placement search. Every label gets candidate positions, each is scored
// with a weighted cost, the cheapest few are checked against the labels
// already placed, and the one with the fewest hard collisions wins. Labels are
// placed in a priority order, the worst ones placed again in refinement
// passes, and the whole procedure is repeated with other orders and angle
// offsets; the cheapest attempt is the result.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "label_placement/crew.h"
#include "label_placement/engine_detail.h"
#include "label_placement/grid.h"
#include "plv_pptx_engine/js_math/js_math.h"
#include "plv_pptx_engine/js_math/total_order.h"
#include "plv_pptx_engine/label_placement/placement.h"
#include "plv_pptx_engine/label_placement/run_sort.h"
#include "units.h"

namespace plv_pptx_engine::label_placement {

namespace {

#include "label_placement/basics.inc"
#include "label_placement/vector_routes.inc"
#include "label_placement/records.inc"
#include "label_placement/pick_records.inc"

class Engine {
 public:
  Engine(std::span<const Label> labels, std::span<const Obstacle> obstacles,
         const plv_pptx_scene::Edges& bounds, const Preset& preset, const detail::Routes& routes)
      : labels_(labels), obstacles_(obstacles), bounds_(bounds), preset_(preset), routes_(routes) {
    take_stock();
    kinds_.reserve(labels_.size());
    anchors_.reserve(labels_.size());
    for (const Label& l : labels_) {
      kinds_.push_back(l.kind);
      anchors_.push_back(l.anchor);
      attempts_ = std::max(attempts_, role(l).candidates.attempts);
      passes_ = std::max(passes_, role(l).candidates.passes);
    }
    // Every label overlap adds (weight x overlap weight) x area, with a
    // positive area: no negative factor means no overlap lowers a cost.
    overlaps_only_add_ = !(preset_.label_label.weight < 0) && !(preset_.label_total.weight < 0) &&
                         !(preset_.total_total.weight < 0) && !(preset_.role0.overlap_weight < 0) &&
                         !(preset_.role1.overlap_weight < 0);
    // And every term of a label overlap sum is a number of no sign, whatever
    // the kinds: each weight is one (a neutral pair) or one of the preset's.
    terms_add_ = true;
    for (const Interaction* in : {&preset_.label_total, &preset_.total_total, &preset_.label_marker,
                                  &preset_.label_line, &preset_.label_label}) {
      terms_add_ = terms_add_ && in->weight >= 0 && std::isfinite(in->weight);
    }
    for (const RoleConfig* rc : {&preset_.role0, &preset_.role1}) {
      terms_add_ = terms_add_ && rc->overlap_weight >= 0 && std::isfinite(rc->overlap_weight);
    }
    for (std::size_t k = 0; k < 2; ++k) {
      const Candidates& cc = (k == 1 ? preset_.role1 : preset_.role0).candidates;
      stack_rings_[k] = unique_non_negative(cc.ring_radii);
      stack_locals_[k] = unique_non_negative(cc.local_radii);
    }
  }

  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine() {
    give_back_parts();
    give_stock();
  }

  std::vector<State> run() {
    const std::size_t n = labels_.size();
    const std::vector<std::pair<std::optional<double>, std::optional<Layout>>> results = attempts();
    double best_cost = std::numeric_limits<double>::infinity();
    const Layout* best = nullptr;
    for (auto& [total, layout] : results) {
      // A total left unsummed is a lone attempt's, proven finite.
      if (!total || *total < best_cost) {
        best_cost = total ? *total : -std::numeric_limits<double>::infinity();
        best = &*layout;
      }
    }
    std::vector<State> out;
    out.reserve(n);
    for (std::size_t row = 0; row < n; ++row) {
      if (best && best->states[row]) {
        out.push_back(*best->states[row]);
      } else {
        out.push_back(start_state(row));
      }
    }
    return out;
  }

  // Every label's exact density, as the measuring sums it or, where it
  // estimates one, as the placement order would sum it when asked.
  std::vector<double> densities() {
    {
      Crew crew(helpers(threads_for_steps()));
      measure(crew);
    }
    std::vector<double> out;
    out.reserve(labels_.size());
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      const Measured& m = measured_[i];
      out.push_back(m.density_bound == 0 ? m.density : exact_density(i, *estimated_axis_));
    }
    return out;
  }

  // The order in which attempt `a` first places the labels.
  std::vector<std::size_t> order_of(std::size_t a) {
    {
      Crew crew(helpers(threads_for_steps()));
      measure(crew);
    }
    return placement_order(a);
  }

  // Every attempt's total cost and states (unplaced labels absent).
  std::vector<detail::Attempt> every_attempt() {
    std::vector<detail::Attempt> out;
    totals_read_ = true;
    for (auto& [total, layout] : attempts()) out.push_back({*total, std::move(layout->states)});
    return out;
  }

  // Every attempt's refinement records and total cost.
  std::vector<detail::Refinement> every_refinement() {
    std::vector<std::vector<std::vector<detail::RefineRecord>>> records(attempts_);
    kept_records_ = &records;
    totals_read_ = true;
    const auto results = attempts();
    kept_records_ = nullptr;
    std::vector<detail::Refinement> out;
    for (std::size_t a = 0; a < results.size(); ++a) {
      out.push_back({std::move(records[a]), *results[a].first});
    }
    return out;
  }

 private:
  std::vector<std::pair<std::optional<double>, std::optional<Layout>>> attempts() {
    const std::size_t n = labels_.size();
    const bool allow_threads = routes_.threads;
    const std::size_t attempts = attempts_;
    // No more attempts side by side than the process has cores: on fewer,
    // their threads only took turns on them, and the caller waited for the
    // last.
    const std::size_t side_by_side =
        allow_threads && n >= kParallelLabels ? std::min({attempts, kMaxThreads, cores()}) : 1;
    // Each attempt's picks run on a crew of one: there the stacks' picks
    // are made one after another, each scoring only what it needs.
    const std::size_t attempt_threads =
        side_by_side < 2 ? threads_for_steps()
                         : std::max<std::size_t>(1, threads_for_steps() / side_by_side);
    const std::size_t deferring =
        routes_.deferred_labels > 0 ? routes_.deferred_labels : kDeferredLabels;
    defers_stacks_ = routes_.deferred && routes_.gathered && attempt_threads == 1 && n >= deferring;
    {
      Crew crew(helpers(threads_for_steps()));
      measure(crew);
      make_stack_parts(crew);
    }
    std::vector<std::pair<std::optional<double>, std::optional<Layout>>> results(attempts);
    if (side_by_side < 2) {
      // Small charts run every label's pick a dozen times or more, and
      // attempts one after another share what those picks have in common.
      if (routes_.shared && n <= kSharedPartLabels) {
        take_spare_parts();
        fixed_parts_.resize(n);
        shared_.assign(n, false);
        for (std::size_t row = 0; row < n; ++row) shared_[row] = shares_fixed_part(row);
        if (routes_.bounded) {
          bound_parts_.resize(n);
          bounded_.assign(n, false);
          ring_bases_.resize(n);
          for (std::size_t row = 0; row < n; ++row) {
            bounded_[row] = shared_[row] && bounds_its_picks(row);
            if (bounded_[row]) ring_bases_[row] = ring_basis(row);
          }
        }
      }
      Crew crew(helpers(threads_for_steps()));
      for (std::size_t a = 0; a < attempts; ++a) results[a] = attempt(a, crew);
    } else {
      // The attempts run side by side on the process's helpers and here,
      // each with its share of the helpers for its own steps. An attempt no
      // helper takes runs here; the outcome is the same.
      const std::size_t share = attempt_threads;
      Crew attempts_crew(helpers(side_by_side));
      attempts_crew.each(attempts, [&](std::size_t first, std::size_t last) {
        for (std::size_t a = first; a < last; ++a) {
          Crew crew(helpers(share));
          results[a] = attempt(a, crew);
        }
      });
    }
    return results;
  }

  // The shared parts of the last small chart this thread placed, emptied
  // but with their room: a request lays out a chart's labels in a few calls,
  // and taking the parts' lists afresh in each cost a tenth of a small
  // chart's placement, taking them and giving them back again.
  void take_spare_parts() {
    Stock& spare = stock();
    fixed_parts_.swap(spare.fixed);
    // Without the bounded route no pick may find bound parts.
    if (routes_.bounded) bound_parts_.swap(spare.bound);
    took_parts_ = true;
  }
  void give_back_parts() {
    if (!took_parts_) return;
    for (auto& variants : fixed_parts_) {
      for (FixedPart& part : variants) part.recycle();
    }
    for (auto& variants : bound_parts_) {
      for (BoundPart& part : variants) part.recycle();
    }
    Stock& spare = stock();
    spare.fixed.swap(fixed_parts_);
    if (routes_.bounded) spare.bound.swap(bound_parts_);
  }

  // How many threads the steps that treat each label on its own may use.
  std::size_t threads_for_steps() const {
    if (!routes_.threads) return 1;
    if (routes_.workers > 0) return routes_.workers;
    if (labels_.size() < kCrewLabels) return 1;
    return std::clamp<std::size_t>(cores(), 1, kMaxThreads);
  }
  // The cores the placement's threads may use: those the process may run
  // on, or as many as the routes ask for.
  std::size_t cores() const { return routes_.workers > 0 ? routes_.workers : usable_cores(); }
  static std::size_t helpers(std::size_t threads) { return threads > 1 ? threads - 1 : 0; }

  const RoleConfig& role(const Label& l) const {
    return l.kind == 1 ? preset_.role1 : preset_.role0;
  }
  // By the dense kinds: a crowded layout asks for every label it places.
  const RoleConfig& role_of(std::size_t row) const {
    return kinds_[row] == 1 ? preset_.role1 : preset_.role0;
  }

  // --- positions -----------------------------------------------------------

  State make_state(std::size_t row, Point pos, bool moved) const {
    const Label& l = labels_[row];
    State s;
    s.pos = pos;
    s.moved = moved;
    s.box = {pos.x + l.box_offset.x - l.w / 2, pos.y + l.box_offset.y - l.h / 2,
             pos.x + l.box_offset.x + l.w / 2, pos.y + l.box_offset.y + l.h / 2};
    return s;
  }

  State positioned(std::size_t row, bool apply, double dx, double dy) const {
    const Label& l = labels_[row];
    if (!apply) return make_state(row, l.anchor, false);
    const Candidates& c = role(l).candidates;
    const double mx = c.max_dx;
    const double my = c.max_dy ? *c.max_dy : c.max_dx;
    return make_state(row, {l.anchor.x + clampd(dx, -mx, mx), l.anchor.y + clampd(dy, -my, my)},
                      true);
  }

  State start_state(std::size_t row) const {
    const Label& l = labels_[row];
    if (!l.start) return make_state(row, l.anchor, false);
    return positioned(row, l.start->apply, l.start->dx, l.start->dy);
  }

  // The stages, in the order a placement runs them.
#include "label_placement/measuring.inc"
#include "label_placement/scoring.inc"
#include "label_placement/candidates.inc"
#include "label_placement/bounded_picks.inc"
#include "label_placement/crowded_picks.inc"
#include "label_placement/attempts.inc"
};

}  // namespace

Interaction interaction(const Preset& preset, std::uint8_t label_kind, std::uint8_t other_kind,
                        bool other_is_obstacle) {
  if (label_kind == 0) {
    switch (other_kind) {
      case 0:
        return preset.label_label;
      case 1:
        return preset.label_total;
      case 2:
        return preset.label_marker;
      case 3:
        return preset.label_line;
      default:
        if (other_is_obstacle && other_kind >= 6) return preset.label_line;
        return {};
    }
  }
  if (label_kind == 1) {
    if (other_kind == 0) return preset.label_total;
    if (other_kind == 1) return preset.total_total;
  }
  return {};
}

std::uint8_t classify_mark(const plv_pptx_scene::Edges& box, const plv_pptx_scene::Edges& mark,
                           bool circle, double radius, double tolerance) {
  if (circle && radius > 0) {
    const double ri = larger(radius - 1.5, 0.0);
    const double cx = (mark.left + mark.right) * 0.5;
    const double cy = (mark.top + mark.bottom) * 0.5;
    bool all_in = true;
    for (double x : {box.left, box.right}) {
      for (double y : {box.top, box.bottom}) {
        if (!((x - cx) * (x - cx) + (y - cy) * (y - cy) <= ri * ri)) all_in = false;
      }
    }
    if (all_in) return 0;
    const double nx = clampd(cx, box.left, box.right);
    const double ny = clampd(cy, box.top, box.bottom);
    const double outer = radius + 1.5;
    return (nx - cx) * (nx - cx) + (ny - cy) * (ny - cy) < outer * outer ? 1 : 2;
  }
  if (rect_inside(box, mark)) return 0;
  const double a = overlap_area(box, mark);
  if (!(a > 0)) return 2;
  const double u = 1 - a / larger((box.right - box.left) * (box.bottom - box.top), 1e-6);
  const double t = clampd(tolerance, 0, 1);
  return u >= t ? 1 : 0;
}

std::vector<double> unique_non_negative(std::span<const double> values) {
  std::vector<double> out;
  for (double v : values) {
    if (!std::isfinite(v) || v < 0) continue;
    if (std::find(out.begin(), out.end(), v) != out.end()) continue;
    out.push_back(v);
  }
  return out;
}

std::vector<State> layout_labels(std::span<const Label> labels, std::span<const Obstacle> obstacles,
                                 const plv_pptx_scene::Edges& bounds, const Preset& preset) {
  return detail::layout_labels_with(labels, obstacles, bounds, preset, detail::Routes{});
}

std::vector<State> detail::layout_labels_with(std::span<const Label> labels,
                                              std::span<const Obstacle> obstacles,
                                              const plv_pptx_scene::Edges& bounds,
                                              const Preset& preset, const Routes& routes) {
  if (labels.empty()) return {};
  Engine engine(labels, obstacles, bounds, preset, routes);
  return engine.run();
}

std::vector<detail::Attempt> detail::every_attempt(std::span<const Label> labels,
                                                   std::span<const Obstacle> obstacles,
                                                   const plv_pptx_scene::Edges& bounds,
                                                   const Preset& preset, const Routes& routes) {
  if (labels.empty()) return {};
  Engine engine(labels, obstacles, bounds, preset, routes);
  return engine.every_attempt();
}

std::vector<detail::Refinement> detail::every_refinement(std::span<const Label> labels,
                                                         std::span<const Obstacle> obstacles,
                                                         const plv_pptx_scene::Edges& bounds,
                                                         const Preset& preset,
                                                         const Routes& routes) {
  if (labels.empty()) return {};
  Engine engine(labels, obstacles, bounds, preset, routes);
  return engine.every_refinement();
}

std::vector<double> detail::densities(std::span<const Label> labels,
                                      std::span<const Obstacle> obstacles,
                                      const plv_pptx_scene::Edges& bounds, const Preset& preset,
                                      const Routes& routes) {
  if (labels.empty()) return {};
  Engine engine(labels, obstacles, bounds, preset, routes);
  return engine.densities();
}

std::vector<std::size_t> detail::placement_order(std::span<const Label> labels,
                                                 std::span<const Obstacle> obstacles,
                                                 const plv_pptx_scene::Edges& bounds,
                                                 const Preset& preset, const Routes& routes,
                                                 std::size_t attempt) {
  if (labels.empty()) return {};
  Engine engine(labels, obstacles, bounds, preset, routes);
  return engine.order_of(attempt);
}

}  // namespace plv_pptx_engine::label_placement
