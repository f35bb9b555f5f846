// The placement search. Every label gets candidate positions, each is scored
// with a weighted cost, the cheapest few are checked against the labels
// already placed, and the one with the fewest hard collisions wins. Labels are
// placed in a priority order, the worst ones placed again in refinement
// passes, and the whole procedure is repeated with other orders and angle
// offsets; the cheapest attempt is the result.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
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
    const std::vector<std::pair<double, std::optional<Layout>>> results = attempts();
    double best_cost = std::numeric_limits<double>::infinity();
    const Layout* best = nullptr;
    for (auto& [total, layout] : results) {
      if (total < best_cost) {
        best_cost = total;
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

  // Every label's density as the measuring sums it.
  std::vector<double> densities() {
    {
      Crew crew(helpers(threads_for_steps()));
      measure(crew);
    }
    std::vector<double> out;
    out.reserve(labels_.size());
    for (std::size_t i = 0; i < labels_.size(); ++i) out.push_back(measured_[i].density);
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
    for (auto& [total, layout] : attempts()) out.push_back({total, std::move(layout->states)});
    return out;
  }

 private:
  std::vector<std::pair<double, std::optional<Layout>>> attempts() {
    const std::size_t n = labels_.size();
    const bool allow_threads = routes_.threads;
    {
      Crew crew(helpers(threads_for_steps()));
      measure(crew);
    }
    const std::size_t attempts = attempts_;
    std::vector<std::pair<double, std::optional<Layout>>> results(attempts);
    // No more attempts side by side than the process has cores: on fewer,
    // their threads only took turns on them, and the caller waited for the
    // last.
    const std::size_t side_by_side =
        allow_threads && n >= kParallelLabels ? std::min({attempts, kMaxThreads, cores()}) : 1;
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
      const std::size_t share = std::max<std::size_t>(1, threads_for_steps() / side_by_side);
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

  // --- measuring -------------------------------------------------------------

  // What a placement call leaves to the next on its thread. The measuring's
  // lists are kept with the room they took: at tens of thousands of labels
  // and obstacles, taking their memory afresh cost the calling thread a
  // millisecond or two of page faults each call, and each label's record its
  // lists' allocations.
  // The records are reset as each is measured; the other lists are emptied
  // here and filled as before.
  struct Stock {
    std::vector<Measured> measured;
    std::vector<plv_pptx_scene::Edges> rects;
    std::array<std::vector<double>, 4> edges;
    ObstacleShapes shapes;
    std::vector<std::size_t> others_before;
    std::vector<SegmentBlock> blocks;
    // A small chart's shared parts (take_spare_parts).
    std::vector<std::array<FixedPart, 6>> fixed;
    std::vector<std::array<BoundPart, 6>> bound;
  };
  static Stock& stock() {
    thread_local Stock kept;
    return kept;
  }
  void take_stock() {
    Stock& s = stock();
    measured_ = std::move(s.measured);
    rects_ = std::move(s.rects);
    rects_.clear();
    for (std::size_t k = 0; k < 4; ++k) {
      edges_[k] = std::move(s.edges[k]);
      edges_[k].clear();
    }
    shapes_ = std::move(s.shapes);
    for (auto* v : {&shapes_.cx, &shapes_.cy, &shapes_.half_w, &shapes_.half_h, &shapes_.cap_x,
                    &shapes_.cap_y}) {
      v->clear();
    }
    shapes_.kind.clear();
    for (std::vector<std::uint8_t>& v : shapes_.kept) v.clear();
    shapes_.segment.clear();
    others_before_ = std::move(s.others_before);
    others_before_.clear();
    blocks_ = std::move(s.blocks);
    blocks_.clear();
  }
  void give_stock() {
    Stock& s = stock();
    s.measured = std::move(measured_);
    s.rects = std::move(rects_);
    for (std::size_t k = 0; k < 4; ++k) s.edges[k] = std::move(edges_[k]);
    s.shapes = std::move(shapes_);
    s.others_before = std::move(others_before_);
    s.blocks = std::move(blocks_);
  }

  // The interaction of a label kind with every obstacle kind, looked up once
  // instead of for every obstacle near every label.
  void fill_interactions() {
    for (std::size_t k = 0; k < 256; ++k) {
      const auto other = static_cast<std::uint8_t>(k);
      obstacle_in_[0][k] = interaction(preset_, 0, other, true);
      obstacle_in_[1][k] = interaction(preset_, 1, other, true);
      obstacle_in_[2][k] = interaction(preset_, 2, other, true);
      label_in_[0][k] = interaction(preset_, 0, other, false);
      label_in_[1][k] = interaction(preset_, 1, other, false);
      label_in_[2][k] = interaction(preset_, 2, other, false);
    }
  }
  const Interaction& label_interaction(std::uint8_t label_kind, std::uint8_t kind) const {
    return label_in_[label_kind < 2 ? label_kind : 2][kind];
  }
  const Interaction& obstacle_interaction(std::uint8_t label_kind, std::uint8_t kind) const {
    return obstacle_in_[label_kind < 2 ? label_kind : 2][kind];
  }

  // Density and push of label i: every other label whose anchor is near adds
  // to them, by ascending index. That is the order in which the pairs (j, i)
  // with j < i and then (i, j) with j > i reach label i when every pair is
  // taken once, i ascending and j ascending, and each pair's terms are
  // computed here as that pair computes them, so the sums are the same bit
  // for bit while each label's own sums need nothing from another's.
  // Without `with_push` only the density is summed: labels whose candidates
  // never read their preferred angles need no push.
  void neighbour_sums(std::size_t i, const std::optional<Axis>& axis, const Buckets* anchors,
                      std::vector<std::size_t>& found, double& density, Point& push,
                      bool with_push) const {
    if (!with_push) {
      neighbour_density(i, axis, anchors, found, density);
      return;
    }
    const Point me = labels_[i].anchor;
    // One pair's terms, with dx, dy taken from the pair's first label to its
    // second. A pair that adds nothing gives zeros: adding +0 leaves the sums
    // as they are (they start at +0 and never become -0), and the loop needs
    // no branch the crowded charts would mispredict.
    auto terms = [](double dx, double dy, double& g, double& px, double& py) {
      const double d2 = dx * dx + dy * dy;
      const double root = std::sqrt(d2);
      g = d2 > 0 && root < 120 ? root / -120.0 + 1.0 : 0.0;
      const bool pushes = d2 > 0 && d2 < 22500;
      const double inv = 1 / d2;
      px = pushes ? dx * inv : 0.0;
      py = pushes ? dy * inv : 0.0;
    };
    // A label before i pushes i by minus the pair's terms, one after it by
    // the terms themselves.
    auto before = [&](std::size_t j) {
      double g, px, py;
      const Point a = labels_[j].anchor;
      terms(a.x - me.x, a.y - me.y, g, px, py);
      density += g;
      push.x -= px;
      push.y -= py;
    };
    auto after = [&](std::size_t j) {
      double g, px, py;
      const Point b = labels_[j].anchor;
      terms(me.x - b.x, me.y - b.y, g, px, py);
      density += g;
      push.x += px;
      push.y += py;
    };
    if (axis) {
      // Pairs 150 px or more apart on one axis add nothing (their squared
      // distance is at least 22500). Along an ordered axis the labels within
      // that reach of label i are one run of indexes around it.
      const double from = along(me, *axis);
      const std::size_t first = first_within(i, *axis, 150);
      for (std::size_t j = first; j < i; ++j) before(j);
      for (std::size_t j = i + 1; j < labels_.size(); ++j) {
        if (std::fabs(along(labels_[j].anchor, *axis) - from) >= 150) break;
        after(j);
      }
      return;
    }
    // Every pair that adds anything is within 150 px on both axes, and the
    // buckets then give each label of the pair to the other's search.
    found = anchors->within({me.x - 150, me.y - 150, me.x + 150, me.y + 150});
    for (std::size_t j : found) {
      if (j < i) before(j);
      if (j > i) after(j);
    }
  }

  // The density alone of neighbour_sums, pair by pair the same terms in the
  // same order.
  // A pair 120 px or more apart adds nothing to the density: its squared
  // distance is at least 14400, whose root is at least 120. Such pairs are
  // passed over (adding their +0 would leave the sum as it is), so the
  // roots and quotients are worked out only for the pairs that count.
  void neighbour_density(std::size_t i, const std::optional<Axis>& axis, const Buckets* anchors,
                         std::vector<std::size_t>& found, double& density) const {
    const Point me = anchors_[i];
    auto add = [&](double dx, double dy) {
      const double d2 = dx * dx + dy * dy;
      if (!(d2 > 0 && d2 < 14400)) return;
      const double root = std::sqrt(d2);
      if (root < 120) density += root / -120.0 + 1.0;
    };
    if (axis) {
      // Along an ordered axis the labels within 120 px of label i on that
      // axis are one run of indexes around it.
      const double from = along(me, *axis);
      const std::size_t first = first_within(i, *axis, 120);
      for (std::size_t j = first; j < i; ++j) {
        const Point a = anchors_[j];
        add(a.x - me.x, a.y - me.y);
      }
      for (std::size_t j = i + 1; j < anchors_.size(); ++j) {
        const Point b = anchors_[j];
        if (std::fabs(along(b, *axis) - from) >= 120) break;
        add(me.x - b.x, me.y - b.y);
      }
      return;
    }
    found = anchors->within({me.x - 150, me.y - 150, me.x + 150, me.y + 150});
    for (std::size_t j : found) {
      const Point o = anchors_[j];
      if (j < i) add(o.x - me.x, o.y - me.y);
      if (j > i) add(me.x - o.x, me.y - o.y);
    }
  }

  // The first index of the run of labels before label i whose anchors lie
  // nearer than `reach` to label i's along the ordered axis. Along that axis
  // the distance from label i never grows towards it, so a halving search
  // finds where the run starts.
  std::size_t first_within(std::size_t i, const Axis& axis, double reach) const {
    const double from = along(anchors_[i], axis);
    std::size_t lo = 0;
    std::size_t hi = i;
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      if (std::fabs(along(anchors_[mid], axis) - from) < reach) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  }

  // Whether a label's candidates read its preferred angles: the vertical
  // stack and the pie shelves do not.
  bool reads_preferred(const Label& l) const {
    const std::uint8_t mode = role(l).candidates.mode;
    return !(mode == 3 || (mode >= 4 && l.pie));
  }

  // Working lists of one thread's measuring, kept from label to label.
  struct MeasureScratch {
    std::vector<std::size_t> found;
    std::vector<std::size_t> others;
    std::vector<std::size_t> lines;
    std::vector<std::pair<double, std::size_t>> keyed;
    std::vector<std::uint8_t> pass;
  };

  void measure_one(std::size_t i, const std::optional<Axis>& axis, const Buckets* anchors,
                   const NearObstacles& nearby, MeasureScratch& work, bool lanes) {
    const Label& l = labels_[i];
    const RoleConfig& r = role(l);
    const double ax = l.anchor.x;
    const double ay = l.anchor.y;
    const double sx = r.candidates.max_dx + l.w * 0.5 + 12;
    const double sy = r.candidates.max_dx + l.h * 0.5 + 12;
    std::vector<std::size_t>& others = work.others;
    std::vector<std::size_t>& lines = work.lines;
    others.clear();
    lines.clear();
    Measured& m = measured_[i];
    const std::uint8_t kind = l.kind < 2 ? l.kind : 2;
    const ObstacleShapes& o = shapes_;
    // Whether a line sample's category is too far from the label's.
    auto far_slot = [&](std::size_t k) {
      if (!(l.slot && obstacles_[k].slot)) return false;
      const std::size_t a = *l.slot;
      const std::size_t b = *obstacles_[k].slot;
      return (a > b ? a - b : b - a) > 3;
    };
    std::size_t lo = 0;
    std::size_t hi = 0;
    if (nearby.run(ax, ay, sx, sy, lo, hi)) {
      if (routes_.lazy && others_before_[hi] == others_before_[lo]) {
        m.reach_lazy = true;
        m.reach_lo = lo;
        m.reach_hi = hi;
        m.reach_free = reach_free(l);
      } else {
        walk_run(l, m, lo, hi, sx, sy, far_slot, work);
      }
    } else {
      nearby.each(ax, ay, sx, sy, work.found, [&](std::size_t k) {
        const std::uint8_t ok = o.kind[k];
        if (!keeps_[kind][ok]) return;
        if (l.own_obstacle && *l.own_obstacle == k) return;
        if (ok == 3 && far_slot(k)) return;
        double hx = o.half_w[k] + sx;
        double hy = o.half_h[k] + sy;
        if (ok == 3) {
          hx = std::fmin(hx, 96.0);
          hy = std::fmin(hy, 48.0);
        }
        if (!(hx >= std::fabs(o.cx[k] - ax) && hy >= std::fabs(o.cy[k] - ay))) return;
        if (ok == 5) {
          // The segments come by ascending index, mostly one after another.
          std::vector<std::pair<std::size_t, std::size_t>>& runs = m.segments.runs;
          if (!runs.empty() && runs.back().second == k) {
            runs.back().second = k + 1;
          } else {
            runs.emplace_back(k, k + 1);
          }
          return;
        }
        (ok == 3 ? lines : others).push_back(k);
      });
    }
    if (!lines.empty()) {
      std::vector<std::pair<double, std::size_t>>& keyed = work.keyed;
      keyed.clear();
      for (std::size_t k : lines) {
        const plv_pptx_scene::Edges& q = obstacles_[k].rect;
        const double dx = (q.left + q.right) * 0.5 - ax;
        const double dy = (q.top + q.bottom) * 0.5 - ay;
        keyed.emplace_back(dx * dx + dy * dy, k);
      }
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return js_math::total_less(a.first, b.first);
      });
      for (std::size_t k = 0; k < keyed.size() && k < 96; ++k) others.push_back(keyed[k].second);
    }
    for (std::size_t k : others) {
      const Obstacle& o = obstacles_[k];
      const Interaction& in = obstacle_interaction(l.kind, o.kind);
      m.near.push_back({o.rect, in.weight * r.overlap_weight, in.hard});
    }
    // The runs ascend, so each block is enclosed once, at the first run in
    // it (enclosing a block again would change nothing but a zero's sign,
    // which these boxes never read). Unlisted ids take every block of their
    // run that holds a segment: a box that encloses more still passes every
    // segment it has to.
    std::size_t next_block = 0;
    auto runs = [&](auto each) {
      if (!m.reach_lazy) {
        m.segments.each_run(each);
      } else if (m.reach_lo < m.reach_hi) {
        for (std::size_t b = m.reach_lo / kSegmentBlock; b * kSegmentBlock < m.reach_hi; ++b) {
          if (blocks_[b].any) {
            each(std::max(b * kSegmentBlock, m.reach_lo),
                 std::min((b + 1) * kSegmentBlock, m.reach_hi));
          }
        }
      }
    };
    runs([&](std::size_t first, std::size_t last) {
      for (std::size_t b = std::max(first / kSegmentBlock, next_block); b * kSegmentBlock < last;
           ++b) {
        next_block = b + 1;
        const SegmentBlock& block = blocks_[b];
        if (!block.finite) m.segments_finite = false;
        if (!m.has_segment_box) {
          m.segment_box = block.box;
          m.has_segment_box = true;
        } else {
          enclose(m.segment_box, block.box);
        }
      }
    });
    for (const Near& e : m.near) {
      if (!m.has_box) {
        m.box = e.rect;
        m.has_box = true;
        continue;
      }
      m.box.left = std::fmin(m.box.left, e.rect.left);
      m.box.top = std::fmin(m.box.top, e.rect.top);
      m.box.right = std::fmax(m.box.right, e.rect.right);
      m.box.bottom = std::fmax(m.box.bottom, e.rect.bottom);
    }
    const bool preferred = !routes_.lean || reads_preferred(l);
    // A density summed beside its neighbours' (lane_densities) is there.
    if (!preferred && lanes) return;
    double density = 0;
    Point push;
    neighbour_sums(i, axis, anchors, work.found, density, push, preferred);
    if (preferred) m.preferred = preferred_angles(l, push);
    m.density = density;
  }

  // The measuring's tests over the run [lo, hi) of ordered obstacles, with
  // the outcome the one-by-one tests give: the segments kept go to the
  // label's runs, the others kept to work.lines (line samples) and
  // work.others, each by ascending index. The tests that need no slot are
  // worked out first for the whole run, without a branch on the data (a
  // crowded bar chart keeps every other bar or so, which a branch would
  // mispredict); the bounds are finite here (the walk needs them so), where
  // the library's fmin is the smaller of the two.
  template <class FarSlot>
  void walk_run(const Label& l, Measured& m, std::size_t lo, std::size_t hi, double sx, double sy,
                FarSlot far_slot, MeasureScratch& work) const {
    const std::size_t count = hi - lo;
    std::vector<std::uint8_t>& pass = work.pass;
    pass.resize(count);
    const double ax = l.anchor.x;
    const double ay = l.anchor.y;
    const double* cx = shapes_.cx.data() + lo;
    const double* cy = shapes_.cy.data() + lo;
    const double* hw = shapes_.half_w.data() + lo;
    const double* hh = shapes_.half_h.data() + lo;
    const double* cap_x = shapes_.cap_x.data() + lo;
    const double* cap_y = shapes_.cap_y.data() + lo;
    std::uint8_t* out = pass.data();
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (routes_.vectors && has_avx2()) {
      reach_pass_avx2(cx, cy, hw, hh, cap_x, cap_y, count, ax, ay, sx, sy, out);
    } else
#endif
    {
      for (std::size_t k = 0; k < count; ++k) {
        out[k] = reaches(cx[k], cy[k], hw[k], hh[k], cap_x[k], cap_y[k], ax, ay, sx, sy);
      }
    }
    if (l.own_obstacle && *l.own_obstacle >= lo && *l.own_obstacle < hi) {
      out[*l.own_obstacle - lo] = 0;
    }
    // The kept obstacles as bits, 64 a word: the segments' words are the
    // label's segment ids; the others are visited bit by bit (seldom any in
    // bar charts, every sample in line charts), each list by ascending index.
    const std::uint8_t* by_kind = shapes_.kept[l.kind < 2 ? l.kind : 2].data() + lo;
    const std::uint8_t* segment = shapes_.segment.data() + lo;
    m.segments.bits.reserve((count + 63) / 64);
    for (std::size_t word = 0; word * 64 < count; ++word) {
      std::uint64_t segs = 0;
      std::uint64_t rest = 0;
      const std::size_t base = word * 64;
      const std::size_t n = std::min<std::size_t>(64, count - base);
      std::size_t j = 0;
#if defined(__SSE2__)
      for (; j + 16 <= n; j += 16) {
        const std::size_t at = base + j;
        const __m128i kept = _mm_and_si128(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out + at)),
                           _mm_set1_epi8(1)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(by_kind + at)));
        const __m128i seg =
            _mm_and_si128(kept, _mm_loadu_si128(reinterpret_cast<const __m128i*>(segment + at)));
        segs |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(seg))) << j;
        rest |= static_cast<std::uint64_t>(
                    static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_andnot_si128(seg, kept))))
                << j;
      }
#endif
      for (; j < n; ++j) {
        const std::size_t at = base + j;
        const bool kept = out[at] != 0 && by_kind[at] != 0;
        const bool seg = kept && segment[at] != 0;
        segs |= static_cast<std::uint64_t>(seg) << j;
        rest |= static_cast<std::uint64_t>(kept && !seg) << j;
      }
      m.segments.add_word(lo + base, segs);
      while (rest) {
        const std::size_t at = lo + base + static_cast<std::size_t>(std::countr_zero(rest));
        rest &= rest - 1;
        const bool line = shapes_.kind[at] == 3;
        if (line && far_slot(at)) continue;
        (line ? work.lines : work.others).push_back(at);
      }
    }
    m.segments.trim();
  }

  // The densities of labels [first, last), at most `width` of them
  // consecutive along the ordered axis, summed side by side: one walk over
  // the union of their runs of near anchors gives each label the terms of
  // every anchor in it, in ascending index, as neighbour_density adds them.
  // An anchor outside a label's own run lies 120 px or more from it on the
  // axis, and itself (d2 = 0) adds nothing either, so each gets a term of +0,
  // which leaves a sum that starts at +0 and only grows as it is. So every
  // label's sum is the same sequence of additions, bit for bit, while the
  // roots and quotients of several labels are worked out at once.
  void lane_densities(std::size_t first, std::size_t last, const Axis& axis, std::size_t width) {
    const std::size_t n = anchors_.size();
    const std::size_t from = first_within(first, axis, 120);
    const double top = along(anchors_[last - 1], axis);
    std::size_t to = last;
    while (to < n && std::fabs(along(anchors_[to], axis) - top) < 120) ++to;
    std::array<double, kWideDensityLanes> xs{};
    std::array<double, kWideDensityLanes> ys{};
    for (std::size_t k = 0; k < width; ++k) {
      // Lanes past the last label repeat the first; their sums are dropped.
      const Point a = anchors_[first + k < last ? first + k : first];
      xs[k] = a.x;
      ys[k] = a.y;
    }
    std::array<double, kWideDensityLanes> sums{};
    density_lanes(anchors_.data() + from, to - from, xs.data(), ys.data(), sums.data(), width,
                  routes_.vectors);
    for (std::size_t i = first; i < last; ++i) measured_[i].density = sums[i - first];
  }

  // Every label is measured on its own, so the labels are shared out among
  // the crew.
  void measure(Crew& crew) {
    const std::size_t n = labels_.size();
    fill_interactions();
    blocks_.resize((obstacles_.size() + kSegmentBlock - 1) / kSegmentBlock);
    rects_.reserve(obstacles_.size());
    for (std::vector<double>& e : edges_) e.reserve(obstacles_.size());
    for (auto* v : {&shapes_.cx, &shapes_.cy, &shapes_.half_w, &shapes_.half_h, &shapes_.cap_x,
                    &shapes_.cap_y}) {
      v->reserve(obstacles_.size());
    }
    shapes_.kind.reserve(obstacles_.size());
    for (const Obstacle& o : obstacles_) {
      rects_.push_back(o.rect);
      edges_[0].push_back(o.rect.left);
      edges_[1].push_back(o.rect.top);
      edges_[2].push_back(o.rect.right);
      edges_[3].push_back(o.rect.bottom);
      const plv_pptx_scene::Edges& e = o.rect;
      shapes_.cx.push_back((e.left + e.right) * 0.5);
      shapes_.cy.push_back((e.top + e.bottom) * 0.5);
      shapes_.half_w.push_back((e.right - e.left) * 0.5);
      shapes_.half_h.push_back((e.bottom - e.top) * 0.5);
      shapes_.kind.push_back(o.kind);
      const double unbounded = std::numeric_limits<double>::infinity();
      shapes_.cap_x.push_back(o.kind == 3 ? 96.0 : unbounded);
      shapes_.cap_y.push_back(o.kind == 3 ? 48.0 : unbounded);
    }
    for (std::size_t k = 0; k < 256; ++k) {
      for (std::size_t label = 0; label < 3; ++label) {
        const Interaction& in = obstacle_in_[label][k];
        keeps_[label][k] = !(in.ignore && !in.hard);
      }
    }
    // The same per obstacle, and which obstacles are segments, as bytes of
    // 0 or 0xff that a run of obstacles is masked with at once.
    for (std::size_t label = 0; label < 3; ++label) {
      shapes_.kept[label].reserve(obstacles_.size());
      for (const Obstacle& o : obstacles_) {
        shapes_.kept[label].push_back(keeps_[label][o.kind] ? 0xff : 0);
      }
    }
    shapes_.segment.reserve(obstacles_.size());
    for (const Obstacle& o : obstacles_) shapes_.segment.push_back(o.kind == 5 ? 0xff : 0);
    // How many obstacles before each are not segments: a run with none
    // leaves its segment ids unlisted.
    modest_obstacles_ = true;
    for (const Obstacle& o : obstacles_) {
      const plv_pptx_scene::Edges& e = o.rect;
      modest_obstacles_ = modest_obstacles_ && std::fabs(e.left) <= 1e6 &&
                          std::fabs(e.right) <= 1e6 && std::fabs(e.top) <= 1e6 &&
                          std::fabs(e.bottom) <= 1e6;
    }
    others_before_.assign(obstacles_.size() + 1, 0);
    for (std::size_t k = 0; k < obstacles_.size(); ++k) {
      others_before_[k + 1] = others_before_[k] + (obstacles_[k].kind == 5 ? 0 : 1);
    }
    for (std::size_t k = 0; k < obstacles_.size(); ++k) {
      const Obstacle& o = obstacles_[k];
      if (o.kind != 5) continue;
      SegmentBlock& block = blocks_[k / kSegmentBlock];
      if (!block.any) {
        block.box = o.rect;
        block.any = true;
      } else {
        enclose(block.box, o.rect);
      }
      block.finite = block.finite && finite_edges(o.rect);
    }
    // When the anchors run in order along an axis, as a chart's categories
    // do, a label's neighbours are found by walking out from it instead of
    // gathering and merging a crowded chart's bucket lists for every label.
    const std::optional<Axis> axis =
        routes_.sweeps ? ordered_axis(n, [&](std::size_t i) { return labels_[i].anchor; })
                       : std::nullopt;
    std::optional<Buckets> anchors;
    if (!axis) {
      anchors.emplace(150.0);
      for (std::size_t i = 0; i < n; ++i) {
        const Point a = labels_[i].anchor;
        anchors->insert(i, {a.x, a.y, a.x, a.y});
      }
    }
    NearObstacles nearby(obstacles_, routes_.sweeps);
    order_across();
    for (std::size_t i = 0; i < n && !nearby.ready(); ++i) {
      const Label& l = labels_[i];
      const double max_dx = role(l).candidates.max_dx;
      nearby.prepare(l.anchor.x, l.anchor.y, max_dx + l.w * 0.5 + 12, max_dx + l.h * 0.5 + 12);
    }
    // Records past the labels' count stay for a later call.
    if (measured_.size() < n) measured_.resize(n);
    const Buckets* buckets = anchors ? &*anchors : nullptr;
    // Along an ordered axis the labels that sum their density alone sum it
    // beside their neighbours, a few consecutive labels at a time, each
    // group just before its labels are measured: one step of the crew, not
    // two (on a thousand labels, waking the helpers for a second step cost
    // about what the step did).
    const bool lanes = axis && routes_.lanes && routes_.lean;
    if (lanes) {
      const std::size_t width = density_width(routes_.vectors, routes_.wide);
      const std::size_t groups = (n + width - 1) / width;
      crew.each(groups, std::max<std::size_t>(1, kMeasureItems / width),
                [&](std::size_t first, std::size_t last) {
                  thread_local MeasureScratch work;
                  for (std::size_t g = first; g < last; ++g) {
                    const std::size_t from = g * width;
                    const std::size_t to = std::min(n, from + width);
                    bool alone = false;
                    for (std::size_t i = from; i < to; ++i) {
                      measured_[i].reset();
                      alone = alone || !reads_preferred(labels_[i]);
                    }
                    if (alone) lane_densities(from, to, *axis, width);
                    for (std::size_t i = from; i < to; ++i) {
                      measure_one(i, axis, buckets, nearby, work, lanes);
                    }
                  }
                });
    } else {
      crew.each(n, kMeasureItems, [&](std::size_t first, std::size_t last) {
        thread_local MeasureScratch work;
        for (std::size_t i = first; i < last; ++i) {
          measured_[i].reset();
          measure_one(i, axis, buckets, nearby, work, lanes);
        }
      });
    }
    order_ = sorted_order();
  }

  // The placement order before an attempt turns its runs: the same for
  // every attempt, so it is sorted once. The sort compares three numbers of
  // two labels each time, which lie far apart in the labels and their
  // measured records; side by side they are read at a fraction of the cost.
  std::vector<std::size_t> sorted_order() const {
    const std::size_t n = labels_.size();
    struct Key {
      double priority, density, area;
    };
    std::vector<Key> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
      keys[i] = {role_of(i).priority, measured_[i].density, labels_[i].w * labels_[i].h};
    }
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    run_sort(order, [&keys](std::size_t x, std::size_t y) {
      const Key& a = keys[x];
      const Key& b = keys[y];
      double cmp = b.priority - a.priority;
      if (cmp == 0) {
        const double d = b.density - a.density;
        cmp = std::fabs(d) > 0.01 ? d : b.area - a.area;
      }
      return cmp < 0;
    });
    return order;
  }

  std::vector<double> preferred_angles(const Label& l, Point p) const {
    const double ax = l.anchor.x;
    const double ay = l.anchor.y;
    const plv_pptx_scene::Edges& b = bounds_;
    const double w = b.right - b.left;
    const double h = b.bottom - b.top;
    double px = p.x;
    double py = p.y;
    if (px == 0 && py == 0) {
      px = ax - (b.left + w * 0.5);
      py = (b.top + h * 0.5) - ay;
    }
    const double e = normalise(std::atan2(py, px) * kDegPerRad);
    double f = e;
    if (ax < b.left + w * 0.22) {
      f = 0;
    } else if (ax > b.left + w * 0.78) {
      f = 180;
    } else if (ay < b.top + h * 0.22) {
      f = 270;
    } else if (ay > b.top + h * 0.78) {
      f = 90;
    }
    AngleList out;
    for (double a : {e, f, 0.0, 45.0, 90.0, 135.0, 180.0, 225.0, 270.0, 315.0})
      out.add(normalise(a));
    return std::move(out.angles());
  }

  // --- costs -----------------------------------------------------------------

  plv_pptx_scene::Edges padded(std::size_t row, const State& s) const {
    const RoleConfig& r = role_of(row);
    plv_pptx_scene::Edges p{s.box.left - r.margin, s.box.top - r.margin, s.box.right + r.margin,
                            s.box.bottom + r.margin};
    const double v = r.vertical_inset;
    if (v != 0) {
      if (p.bottom - v <= p.top + v) {
        const double mid = (p.top + p.bottom) * 0.5;
        p.top = mid;
        p.bottom = mid;
      } else {
        p.top = p.top + v;
        p.bottom = p.bottom - v;
      }
    }
    return p;
  }

  // The overlaps with the placed labels, summed by ascending label index (the
  // order the grid gives them in) so the sums do not depend on the grid. With `hard_limit`, gives
  // nullopt as soon as more hard collisions than that are certain: a candidate the caller then
  // rejects whatever the sums would be.
  std::optional<Overlap> label_overlap(std::size_t row, const State& s, const Layout& layout,
                                       Scratch& work, std::size_t hard_limit) const {
    std::vector<std::pair<std::size_t, double>>& scratch = work.overlaps;
    Overlap o;
    const plv_pptx_scene::Edges q = padded(row, s);
    const RoleConfig& r = role_of(row);
    const std::uint8_t kind = labels_[row].kind;
    layout.overlapping_into(q, row, scratch, work.runs);
    if (hard_limit < scratch.size()) {
      std::size_t hard = 0;
      for (const auto& [j, a] : scratch) {
        if (label_interaction(kind, kinds_[j]).hard && ++hard > hard_limit) {
          return std::nullopt;
        }
      }
    }
    for (const auto& [j, a] : scratch) {
      const Interaction& in = label_interaction(kind, kinds_[j]);
      o.count += 1;
      o.area += a;
      if (in.hard) {
        o.hard_count += 1;
        o.hard_area += a;
      }
      if (!in.ignore) o.weighted += (in.weight * r.overlap_weight) * a;
    }
    return o;
  }

  Overlap label_overlap(std::size_t row, const State& s, const Layout& layout,
                        Scratch& work) const {
    return *label_overlap(row, s, layout, work, std::numeric_limits<std::size_t>::max());
  }

  Overlap role_obstacles(std::size_t row, const State& s) const {
    Overlap o;
    const Measured& m = measured_[row];
    if (!m.has_box) return o;
    if (!(s.box.right > m.box.left && s.box.left < m.box.right && s.box.bottom > m.box.top &&
          s.box.top < m.box.bottom))
      return o;
    for (const Near& e : m.near) {
      const double a = overlap_area(s.box, e.rect);
      if (!(a > 0)) continue;
      o.count += 1;
      o.area += a;
      if (e.hard) {
        o.hard_count += 1;
        o.hard_area += a;
      }
      o.weighted += a * e.weight;
    }
    return o;
  }

  // Whether the obstacles' centres run in order across, and their keys.
  void order_across() {
    if (!routes_.sweeps || obstacles_.empty()) return;
    for (const plv_pptx_scene::Edges& e : rects_) {
      if (!finite_edges(e)) return;
    }
    const std::optional<Axis> axis = ordered_axis(obstacles_.size(), [&](std::size_t k) {
      return Point{shapes_.cx[k], shapes_.cy[k]};
    });
    if (!axis || axis->vertical) return;
    double reach = 0;
    for (double h : shapes_.half_w) reach = std::fmax(reach, h);
    if (!std::isfinite(reach)) return;
    across_ = true;
    across_descending_ = axis->descending;
    across_keys_ = shapes_.cx;
    across_reach_ = reach;
  }

  // The obstacle indexes [lo, hi) outside which no segment overlaps the
  // columns [left, right] with a positive width, or all of them. A segment
  // reaches at most the widest half width from its centre, so only centres
  // within that of the columns can overlap them; the margin covers the
  // rounding of centres and half widths. Every segment inside is still
  // tested, so a wider window changes no sum.
  std::pair<std::size_t, std::size_t> across_window(double left, double right) const {
    const std::size_t n = obstacles_.size();
    if (!across_ || !std::isfinite(left) || !std::isfinite(right)) return {0, n};
    const double slack = 1 + (std::fabs(left) + std::fabs(right) + across_reach_) * 1e-9;
    const double from = left - across_reach_ - slack;
    const double to = right + across_reach_ + slack;
    // The first index whose key has passed `v` in the list's direction.
    auto first_past = [&](double v, bool strictly) {
      std::size_t a = 0;
      std::size_t b = n;
      while (a < b) {
        const std::size_t mid = a + (b - a) / 2;
        const double d = across_descending_ ? v - across_keys_[mid] : across_keys_[mid] - v;
        if (strictly ? d > 0 : d >= 0) {
          b = mid;
        } else {
          a = mid + 1;
        }
      }
      return a;
    };
    const std::size_t lo = first_past(across_descending_ ? to : from, false);
    const std::size_t hi = first_past(across_descending_ ? from : to, true);
    return {lo, std::max(lo, hi)};
  }

  // Calls each(first, last) for the label's segment runs clipped to the
  // window [lo, hi), in order. Unlisted ids are found as the measuring would
  // have listed them, within the window alone.
  template <class Each>
  void clipped_runs(std::size_t row, const Measured& m, std::pair<std::size_t, std::size_t> window,
                    Each each) const {
    if (!m.reach_lazy) {
      m.segments.each_run(window, each);
      return;
    }
    const std::size_t lo = std::max(window.first, m.reach_lo);
    const std::size_t hi = std::min(window.second, m.reach_hi);
    if (lo >= hi) return;
    const Label& l = labels_[row];
    const double max_dx = role(l).candidates.max_dx;
    thread_local Measured found;
    thread_local MeasureScratch work;
    found.segments.runs.clear();
    found.segments.bits.clear();
    found.segments.from = 0;
    work.lines.clear();
    work.others.clear();
    // The run holds segments alone, so no line sample asks for its slot.
    walk_run(
        l, found, lo, hi, max_dx + l.w * 0.5 + 12, max_dx + l.h * 0.5 + 12,
        [](std::size_t) { return false; }, work);
    found.segments.each_run(each);
  }

  // The same runs for a sum over the segments the candidates' boxes meet:
  // where no segment a box can meet lies beyond the measuring's reach, every
  // segment of the run but the label's own, kept by its kind; the others
  // meet no candidate, and their overlaps of 0 leave the sums as they are.
  template <class Each>
  void summed_runs(std::size_t row, const Measured& m, std::pair<std::size_t, std::size_t> window,
                   Each each) const {
    if (!m.reach_free) {
      clipped_runs(row, m, window, each);
      return;
    }
    const std::size_t lo = std::max(window.first, m.reach_lo);
    const std::size_t hi = std::min(window.second, m.reach_hi);
    const Label& l = labels_[row];
    if (lo >= hi || !keeps_[l.kind < 2 ? l.kind : 2][5]) return;
    const std::size_t own = l.own_obstacle ? *l.own_obstacle : hi;
    if (own >= lo && own < hi) {
      if (lo < own) each(lo, own);
      if (own + 1 < hi) each(own + 1, hi);
      return;
    }
    each(lo, hi);
  }

  // Whether every segment that a box of one of the label's candidates can
  // meet is within the measuring's reach: a candidate's position lies
  // within max_dx across and max_dy (no more than max_dx) down of the
  // anchor, its box half its size and its box offset beyond that, while the
  // reach takes max_dx, half the size and 12 px on both axes. With an
  // offset of at most 11 px the reach is wider by 1 px, which the roundings
  // of numbers this size (the obstacles' too, see modest_obstacles_) do not
  // come near.
  bool reach_free(const Label& l) const {
    const Candidates& c = role(l).candidates;
    const double mx = c.max_dx;
    const double my = c.max_dy ? *c.max_dy : mx;
    constexpr double kNear = 1e6;
    auto modest = [&](double v) { return std::fabs(v) <= kNear; };
    return modest_obstacles_ && my <= mx && mx >= 0 && modest(mx) && modest(l.anchor.x) &&
           modest(l.anchor.y) && l.w >= 0 && l.h >= 0 && modest(l.w) && modest(l.h) &&
           std::fabs(l.box_offset.x) <= 11 && std::fabs(l.box_offset.y) <= 11;
  }

  // Whether the label has no segment ids (unlisted ones may still turn out
  // none, whose sums are the same zeros).
  static bool no_segments(const Measured& m) { return !m.reach_lazy && m.segments.empty(); }

  double segment_overlap_area(std::size_t row, const State& s) const {
    const RoleConfig& r = role_of(row);
    if (r.inside_segment == 0 && r.outside_segment == 0) return 0;
    const Measured& m = measured_[row];
    // A finite box that does not overlap the finite blocks' enclosing box
    // overlaps none of the segments in them; the sum of no overlaps is the
    // same zero.
    if (no_segments(m)) return 0;
    const bool box_finite = finite_edges(s.box);
    if (m.segments_finite && box_finite && !(overlap_area(s.box, m.segment_box) > 0)) return 0;
    // The same holds block by block: a block the box misses adds nothing,
    // and the others add their overlaps in the list's order.
    double sum = 0;
    const auto window = box_finite ? across_window(s.box.left, s.box.right)
                                   : std::pair<std::size_t, std::size_t>{0, obstacles_.size()};
    summed_runs(row, m, window, [&](std::size_t first, std::size_t last) {
      for (std::size_t b = first / kSegmentBlock; b * kSegmentBlock < last; ++b) {
        const SegmentBlock& block = blocks_[b];
        if (box_finite && block.finite && !(overlap_area(s.box, block.box) > 0)) continue;
        const std::size_t end = std::min(last, (b + 1) * kSegmentBlock);
        for (std::size_t k = std::max(first, b * kSegmentBlock); k < end; ++k) {
          const double a = overlap_area(s.box, rects_[k]);
          if (a > 0) sum += a;
        }
      }
    });
    return sum;
  }

  // The segment overlap of every moved state of `list`, into sums.sums (0
  // for unmoved states, whose cost does not read it), as
  // segment_overlap_area gives each. The states of one pick lie close
  // together, so the segments are walked once for all of them: a block that
  // misses every state is passed over, and each segment's overlaps with the
  // states are summed side by side, each state's sum still segment by segment
  // in the list's order. A block one state misses gives that state only
  // zeros, which leave its sum as it is (it starts at +0).
  void segment_sums(std::size_t row, std::span<const Scored> list, SegmentSums& sums) const {
    sums.sums.assign(list.size(), 0.0);
    const RoleConfig& r = role_of(row);
    if (r.inside_segment == 0 && r.outside_segment == 0) return;
    const Measured& m = measured_[row];
    if (no_segments(m)) return;
    sums.which.clear();
    sums.left.clear();
    sums.top.clear();
    sums.right.clear();
    sums.bottom.clear();
    bool finite = m.segments_finite;
    plv_pptx_scene::Edges all{};
    for (std::size_t i = 0; i < list.size(); ++i) {
      const State& s = list[i].state;
      if (!s.moved) continue;
      const plv_pptx_scene::Edges& e = s.box;
      finite = finite && finite_edges(e);
      if (sums.which.empty()) {
        all = e;
      } else {
        all = {lesser(all.left, e.left), lesser(all.top, e.top), greater(all.right, e.right),
               greater(all.bottom, e.bottom)};
      }
      sums.which.push_back(i);
      sums.left.push_back(e.left);
      sums.top.push_back(e.top);
      sums.right.push_back(e.right);
      sums.bottom.push_back(e.bottom);
    }
    const std::size_t n = sums.which.size();
    if (n == 0) return;
    if (!finite) {
      for (std::size_t i : sums.which) sums.sums[i] = segment_overlap_area(row, list[i].state);
      return;
    }
    if (!(overlap_area(all, m.segment_box) > 0)) return;
    if (shared_columns(sums)) {
      column_segment_sums(row, m, all, sums);
      return;
    }
    // Four states at a time, each sum in a register of its own; a last group
    // of fewer repeats its first state in the lanes left over.
    constexpr std::size_t kLanes = 4;
    for (std::size_t from = 0; from < n; from += kLanes) {
      std::array<std::size_t, kLanes> lane{};
      plv_pptx_scene::Edges around{};
      for (std::size_t c = 0; c < kLanes; ++c) {
        lane[c] = from + c < n ? from + c : from;
        const plv_pptx_scene::Edges& e = list[sums.which[lane[c]]].state.box;
        around = c == 0 ? e
                        : plv_pptx_scene::Edges{
                              lesser(around.left, e.left), lesser(around.top, e.top),
                              greater(around.right, e.right), greater(around.bottom, e.bottom)};
      }
      const std::array<double, kLanes> l{sums.left[lane[0]], sums.left[lane[1]], sums.left[lane[2]],
                                         sums.left[lane[3]]};
      const std::array<double, kLanes> t{sums.top[lane[0]], sums.top[lane[1]], sums.top[lane[2]],
                                         sums.top[lane[3]]};
      const std::array<double, kLanes> rt{sums.right[lane[0]], sums.right[lane[1]],
                                          sums.right[lane[2]], sums.right[lane[3]]};
      const std::array<double, kLanes> b{sums.bottom[lane[0]], sums.bottom[lane[1]],
                                         sums.bottom[lane[2]], sums.bottom[lane[3]]};
      double acc0 = 0, acc1 = 0, acc2 = 0, acc3 = 0;
      auto term = [&](std::size_t c, const plv_pptx_scene::Edges& q) {
        const double w = lesser(rt[c], q.right) - greater(l[c], q.left);
        const double h = lesser(b[c], q.bottom) - greater(t[c], q.top);
        const double a = w * h;
        return ((w > 0) & (a > 0)) ? a : 0.0;
      };
      summed_runs(row, m, across_window(around.left, around.right),
                  [&](std::size_t first, std::size_t last) {
                    for (std::size_t blk = first / kSegmentBlock; blk * kSegmentBlock < last;
                         ++blk) {
                      if (!(overlap_area(around, blocks_[blk].box) > 0)) continue;
                      const std::size_t end = std::min(last, (blk + 1) * kSegmentBlock);
                      for (std::size_t k = std::max(first, blk * kSegmentBlock); k < end; ++k) {
                        const plv_pptx_scene::Edges& q = rects_[k];
                        acc0 += term(0, q);
                        acc1 += term(1, q);
                        acc2 += term(2, q);
                        acc3 += term(3, q);
                      }
                    }
                  });
      const double acc[kLanes] = {acc0, acc1, acc2, acc3};
      for (std::size_t c = 0; c < kLanes && from + c < n; ++c) {
        sums.sums[sums.which[from + c]] = acc[c];
      }
    }
  }

  double score_base(std::size_t row, const State& s, double seg, double obst) const {
    return finished(row, s, base_terms(row, s), seg, obst);
  }

  // The cost from its terms: a moved state adds its obstacle cost and its
  // weighted segment overlap, an unmoved one neither.
  double finished(std::size_t row, const State& s, const Terms& t, double seg, double obst) const {
    if (!s.moved) return t.cost;
    const RoleConfig& r = role_of(row);
    const double w = t.inside ? r.inside_segment : r.outside_segment;
    return obst + (t.cost + w * seg);
  }

  Terms base_terms(std::size_t row, const State& s) const {
    const Label& l = labels_[row];
    const RoleConfig& r = role(l);
    const Point p = s.pos;
    const Point a = l.anchor;
    const double rad = l.shape.radius;
    const bool circle = l.shape.circle && rad != 0;
    double ox = 0, oy = 0, hx = 0, hy = 0;
    if (l.mark) {
      const plv_pptx_scene::Edges& m = *l.mark;
      if (circle) {
        hx = rad;
        hy = rad;
      } else {
        hx = (m.right - m.left) * 0.5;
        hy = (m.bottom - m.top) * 0.5;
      }
      if (s.moved) {
        if (circle) {
          const double cx = (m.left + m.right) * 0.5;
          const double cy = (m.top + m.bottom) * 0.5;
          ox = larger(std::fabs(p.x - cx) - rad, 0.0);
          oy = larger(std::fabs(p.y - cy) - rad, 0.0);
        } else {
          ox = p.x < m.left ? m.left - p.x : (p.x > m.right ? p.x - m.right : 0);
          oy = p.y < m.top ? m.top - p.y : (p.y > m.bottom ? p.y - m.bottom : 0);
        }
      }
    }
    const bool inside = ox == 0 && oy == 0;
    const double dist = leg_length(p.x - a.x, p.y - a.y);
    const double out = leg_length(ox, oy);
    const double reach = larger(larger(hx, hy), 12.0);
    const double near = larger(reach - dist, 0.0);
    auto align = [](double h, double d) {
      if (!(h > 0)) return 0.0;
      const double t = larger(h - std::fabs(d), 0.0);
      if (!(t > 0)) return 0.0;
      const double q = t / h;
      return q * (h * q);
    };
    const double align_x = align(hx, p.x - a.x);
    const double align_y = align(hy, p.y - a.y);
    auto klass = [&] { return classify_mark(s.box, *l.mark, l.shape.circle, rad, r.tolerance); };
    double c = 0;
    if (s.moved) {
      if (inside) {
        c = r.inside_base + dist * r.inside_dist - align_x * r.inside_align_x -
            align_y * r.inside_align_y;
      } else {
        c = r.outside_base + out * r.outside_dist - align_x * r.outside_align_x -
            align_y * r.outside_align_y;
      }
      c = c - near * r.near_reward + (dist * dist) * r.dist_square;
      if (l.mark) {
        const std::uint8_t k = klass();
        if (k == 0) c = c - r.inside_reward;
        if (k == 1) c = c + r.crossing_penalty;
      }
    } else {
      c = r.home_cost;
      std::uint8_t k = 2;
      if (l.mark) {
        const plv_pptx_scene::Edges& m = *l.mark;
        k = klass();
        if (k != 0 && !rect_inside(s.box, m)) {
          const double overhang =
              larger(larger(larger(larger(m.left - s.box.left, 0.0), s.box.right - m.right),
                            m.top - s.box.top),
                     s.box.bottom - m.bottom);
          c = c + (r.home_crossing + overhang * r.home_overhang);
        } else {
          c = c - r.home_contained;
        }
      }
      c = c - near * r.near_reward + (dist * dist) * r.dist_square;
      if (l.mark) {
        if (k == 0) c = c - r.inside_reward;
        if (k == 1) c = c + r.crossing_penalty;
      }
    }
    const plv_pptx_scene::Edges& b = bounds_;
    const double o = larger(b.left - s.box.left, 0.0) + larger(s.box.right - b.right, 0.0) +
                     larger(b.top - s.box.top, 0.0) + larger(s.box.bottom - b.bottom, 0.0);
    c = c + (r.bounds_linear * o + r.bounds_square * (o * o));
    return {c, inside};
  }

  // Whether the moved states of a pick all have the same left and right
  // edges, as a vertical stack's do.
  static bool shared_columns(const SegmentSums& sums) {
    for (std::size_t c = 1; c < sums.left.size(); ++c) {
      if (!(sums.left[c] == sums.left[0] && sums.right[c] == sums.right[0])) return false;
    }
    return true;
  }

  // segment_sums for states that share their columns: each segment's
  // overlapping width is the same for all of them, so the segments that
  // overlap those columns are listed once with that width (ascending, as the
  // runs go), and each state's sum takes the products with its own heights
  // in that order. A state's width and height are those the overlap area
  // multiplies, so each product is the area segment_overlap_area adds.
  void column_segment_sums(std::size_t row, const Measured& m, const plv_pptx_scene::Edges& all,
                           SegmentSums& sums) const {
    const double left = sums.left[0];
    const double right = sums.right[0];
    const auto window = across_window(left, right);
    // No more segments than the window holds, or than the runs hold.
    std::size_t most = window.second - window.first;
    if (!across_) {
      most = m.reach_lazy ? m.reach_hi - m.reach_lo : m.segments.count();
    }
    // Three more for the last group of four the vector listing writes.
    for (auto* v : {&sums.width, &sums.seg_top, &sums.seg_bottom}) v->resize(most + 3);
    double* wide = sums.width.data();
    double* tops = sums.seg_top.data();
    double* bottoms = sums.seg_bottom.data();
    // Each segment is written at the end of the list, which then grows only
    // when its width is positive and it reaches into the rows the states
    // span between them: no branch on the data. A segment wholly above or
    // below every state gives each a height of at most 0, whose product
    // adds +0, which leaves a sum as it is; in a crowd of bars of unequal
    // heights half the neighbours stand below a total's candidates.
    const double rows_top = all.top;
    const double rows_bottom = all.bottom;
    std::size_t segments = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    const bool vectors = routes_.vectors && has_avx2();
#endif
    summed_runs(row, m, window, [&](std::size_t first, std::size_t last) {
      for (std::size_t blk = first / kSegmentBlock; blk * kSegmentBlock < last; ++blk) {
        if (!(overlap_area(all, blocks_[blk].box) > 0)) continue;
        const std::size_t end = std::min(last, (blk + 1) * kSegmentBlock);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        if (vectors) {
          segments =
              list_segments_avx2(edges_[0].data(), edges_[1].data(), edges_[2].data(),
                                 edges_[3].data(), std::max(first, blk * kSegmentBlock), end, left,
                                 right, rows_top, rows_bottom, wide, tops, bottoms, segments);
          continue;
        }
#endif
        for (std::size_t k = std::max(first, blk * kSegmentBlock); k < end; ++k) {
          const plv_pptx_scene::Edges& q = rects_[k];
          const double w = lesser(right, q.right) - greater(left, q.left);
          wide[segments] = w;
          tops[segments] = q.top;
          bottoms[segments] = q.bottom;
          segments +=
              static_cast<std::size_t>((w > 0) & (q.top < rows_bottom) & (q.bottom > rows_top));
        }
      }
    });
    const std::size_t n = sums.which.size();
    const double* w = sums.width.data();
    const double* st = sums.seg_top.data();
    const double* sb = sums.seg_bottom.data();
    // Eight states at a time: eight sums under way side by side keep the
    // additions, each waiting on its sum's last, from holding the loop up.
    constexpr std::size_t kLanes = 8;
    for (std::size_t from = 0; from < n; from += kLanes) {
      std::array<double, kLanes> t{};
      std::array<double, kLanes> b{};
      for (std::size_t c = 0; c < kLanes; ++c) {
        const std::size_t lane = from + c < n ? from + c : from;
        t[c] = sums.top[lane];
        b[c] = sums.bottom[lane];
      }
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
      if (routes_.vectors && has_avx2()) {
        std::array<double, kLanes> acc{};
        column_products_avx2(w, st, sb, segments, t.data(), b.data(), acc.data());
        for (std::size_t c = 0; c < kLanes && from + c < n; ++c) {
          sums.sums[sums.which[from + c]] = acc[c];
        }
        continue;
      }
#endif
      double acc0 = 0, acc1 = 0, acc2 = 0, acc3 = 0, acc4 = 0, acc5 = 0, acc6 = 0, acc7 = 0;
      auto term = [&](std::size_t c, std::size_t k) {
        const double a = w[k] * (lesser(b[c], sb[k]) - greater(t[c], st[k]));
        return a > 0 ? a : 0.0;
      };
      for (std::size_t k = 0; k < segments; ++k) {
        acc0 += term(0, k);
        acc1 += term(1, k);
        acc2 += term(2, k);
        acc3 += term(3, k);
        acc4 += term(4, k);
        acc5 += term(5, k);
        acc6 += term(6, k);
        acc7 += term(7, k);
      }
      const double acc[kLanes] = {acc0, acc1, acc2, acc3, acc4, acc5, acc6, acc7};
      for (std::size_t c = 0; c < kLanes && from + c < n; ++c) {
        sums.sums[sums.which[from + c]] = acc[c];
      }
    }
  }

  // The cost of state s with its obstacle overlap ro. An unmoved state's
  // cost reads neither its segment overlap nor its obstacle cost, so the
  // segments are summed only for moved ones.
  double cost_of(std::size_t row, const State& s, const Overlap& ro) const {
    return score_base(row, s, s.moved ? segment_overlap_area(row, s) : 0.0, ro.weighted);
  }

  // --- candidates ------------------------------------------------------------

  // The offsets of each angle at unit radius. The radius loop is the outer
  // one, so working out each angle's sine and cosine once saves them for
  // every further radius; the products are those of the nested loops.
  static void directions(std::span<const double> angles, std::vector<Direction>& out) {
    out.clear();
    thread_local DirectionCache cache;
    for (double t : angles) out.push_back(cache.at(t));
  }

  // The directions of the angles met so far, by the angle's bits: every
  // pick asks for much the same few dozen angles, and the exact sine and
  // cosine cost far more than a look-up. The table is emptied when it
  // fills; it only ever saves work.
  class DirectionCache {
   public:
    Direction at(double t) {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &t, sizeof bits);
      // Whole and half degrees leave the low bits zero: the product's top
      // bits, which every bit reaches, pick the slot.
      const std::uint64_t h = (bits ^ (bits >> 32)) * 0x9E3779B97F4A7C15ull;
      for (std::size_t i = static_cast<std::size_t>(h >> 54);; i = (i + 1) & (kSize - 1)) {
        Slot& slot = slots_[i];
        if (slot.used && slot.bits == bits) return slot.d;
        if (slot.used) continue;
        if (count_ == kSize / 2) {
          slots_.fill(Slot{});
          count_ = 0;
          return at(t);
        }
        const double rad = t * kPi / 180;
        slot = {true, bits, {js_math::cos(rad), js_math::sin(rad)}};
        ++count_;
        return slot.d;
      }
    }

   private:
    static constexpr std::size_t kSize = 1024;  // the 10 top bits of a hash
    struct Slot {
      bool used = false;
      std::uint64_t bits = 0;
      Direction d{0, 0};
    };
    std::array<Slot, kSize> slots_{};
    std::size_t count_ = 0;
  };

  // With `rings`, each radius's run of candidates is noted with the least
  // distance from the anchor its offsets can have.
  void ring(std::size_t row, std::span<const double> radii, std::span<const double> angles,
            std::vector<State>& out, std::vector<RingSpan>* rings = nullptr) const {
    thread_local std::vector<Direction> dirs;
    directions(angles, dirs);
    for (double rr : radii) {
      const std::size_t first = out.size();
      for (const Direction& d : dirs) {
        out.push_back(positioned(row, true, rr * d.cos, -rr * d.sin));
      }
      if (rings) note_ring(row, first, out.size(), std::fabs(rr), rings);
    }
  }

  void local(std::size_t row, Point base, std::span<const double> radii,
             std::span<const double> angles, std::vector<State>& out,
             std::vector<RingSpan>* rings = nullptr) const {
    const Point a = labels_[row].anchor;
    thread_local std::vector<Direction> dirs;
    directions(angles, dirs);
    // Around `base`, an offset of radius r lies at least | r - |base - a| |
    // from the anchor.
    const double from = rings ? std::hypot(base.x - a.x, base.y - a.y) : 0.0;
    for (double rr : radii) {
      const std::size_t first = out.size();
      for (const Direction& d : dirs) {
        out.push_back(positioned(row, true, base.x + rr * d.cos - a.x, base.y - rr * d.sin - a.y));
      }
      if (rings) {
        note_ring(row, first, out.size(), std::fabs(std::fabs(rr) - from), rings,
                  std::fabs(base.x) + std::fabs(base.y));
      }
    }
  }

  void home(std::size_t row, std::vector<State>& out) const {
    out.push_back(start_state(row));
    out.push_back(make_state(row, labels_[row].anchor, false));
    out.push_back(positioned(row, true, 0, 0));
  }

  double current_angle(std::size_t row, const State& c) const {
    const Point a = labels_[row].anchor;
    return normalise(std::atan2(a.y - c.pos.y, c.pos.x - a.x) * kDegPerRad);
  }

  std::vector<double> ring_angle_list(std::size_t row, std::size_t attempt,
                                      double odd_shift) const {
    const RoleConfig& r = role_of(row);
    AngleList list;
    const double shift = static_cast<double>(attempt % 3) * 7.5;
    for (double p : measured_[row].preferred) list.add(normalise(p + shift));
    const double odd = attempt % 2 == 1 ? odd_shift : 0.0;
    for (double t : r.candidates.ring_angles) list.add(normalise(t + odd));
    return std::move(list.angles());
  }

  static std::vector<double> horizontal_filter(std::vector<double> angles) {
    std::vector<double> kept;
    for (double a : angles) {
      if (std::fmin(std::fmin(a, std::fabs(a - 180)), std::fabs(a - 360)) <= 25) kept.push_back(a);
    }
    if (kept.empty()) kept = {0.0, 180.0};
    return kept;
  }

  bool fails_limits(std::size_t row, const Overlap& ro) const {
    const Candidates& c = role_of(row).candidates;
    return static_cast<double>(ro.hard_count) > c.obstacle_count_limit ||
           ro.area > c.obstacle_area_limit || ro.hard_area > c.obstacle_area_limit;
  }

  void radial(std::size_t row, std::size_t attempt, const std::optional<State>& current,
              std::vector<State>& out, Part part = Part::all,
              std::vector<RingSpan>* rings = nullptr) const {
    const Label& l = labels_[row];
    const RoleConfig& r = role(l);
    if (part != Part::moving) {
      const std::vector<double> angles = ring_angle_list(row, attempt, 10);
      home(row, out);
      ring(row,
           l.ring_radii ? std::span<const double>(*l.ring_radii)
                        : std::span<const double>(r.candidates.ring_radii),
           angles, out, rings);
    }
    if (part != Part::fixed && current && current->moved) {
      out.push_back(*current);
      AngleList la;
      la.add(current_angle(row, *current));
      for (double t : r.candidates.local_angles) la.add(t);
      local(row, current->pos, r.candidates.local_radii, la.angles(), out, rings);
    }
  }

  // Home, the ring, and the far ring when the ring's best leaves the
  // obstacle limits: what mode 1 offers whatever the current state.
  void ring_far_fixed(std::size_t row, std::size_t attempt, std::vector<State>& out,
                      std::vector<RingSpan>* rings) const {
    const Candidates& cc = role_of(row).candidates;
    std::vector<double> angles = ring_angle_list(row, attempt, 8);
    if (cc.horizontal_only) angles = horizontal_filter(std::move(angles));
    // The far ring's test reads only the candidates this part adds.
    const std::size_t from = out.size();
    home(row, out);
    ring(row, cc.ring_radii, angles, out, rings);
    bool have = false;
    Overlap best;
    for (std::size_t k = from; k < out.size(); ++k) {
      const State& s = out[k];
      const Overlap ro = role_obstacles(row, s);
      const bool better = !have || ro.hard_count < best.hard_count ||
                          (ro.hard_count == best.hard_count &&
                           (ro.hard_area < best.hard_area ||
                            (ro.hard_area == best.hard_area && ro.area < best.area)));
      if (better) {
        best = ro;
        have = true;
      }
    }
    if (have && fails_limits(row, best)) {
      AngleList fa;
      for (double a : angles) fa.add(a);
      for (double a : cc.far_angles) fa.add(a);
      ring(row, cc.far_radii, fa.angles(), out, rings);
    }
  }

  void ring_far(std::size_t row, std::size_t attempt, const std::optional<State>& current,
                std::vector<State>& out, Part part = Part::all,
                std::vector<RingSpan>* rings = nullptr) const {
    const RoleConfig& r = role_of(row);
    const Candidates& cc = r.candidates;
    if (part != Part::moving) ring_far_fixed(row, attempt, out, rings);
    if (part != Part::fixed && current && current->moved) {
      out.push_back(*current);
      AngleList la;
      la.add(current_angle(row, *current));
      for (double t : cc.local_angles) la.add(t);
      std::vector<double> langles = std::move(la.angles());
      if (cc.horizontal_only) langles = horizontal_filter(std::move(langles));
      std::span<const double> radii(cc.local_radii);
      std::span<const double> lspan(langles);
      if (!fails_limits(row, role_obstacles(row, *current))) {
        const std::size_t n = radii.size();
        const std::size_t m = lspan.size();
        radii = radii.first(std::min(n, std::max<std::size_t>(2, (n + 1) / 2)));
        lspan = lspan.first(std::min(m, std::max<std::size_t>(3, (m + 1) / 2)));
      }
      local(row, current->pos, radii, lspan, out, rings);
    }
  }

  void inside_mark(std::size_t row, std::size_t attempt, const std::optional<State>& current,
                   std::vector<State>& out, Part part = Part::all,
                   std::vector<RingSpan>* rings = nullptr) const {
    if (part != Part::moving) inside_points(row, out);
    radial(row, attempt, current, out, part, rings);
  }

  // The candidates inside a label's mark of positive size.
  void inside_points(std::size_t row, std::vector<State>& out) const {
    const Label& l = labels_[row];
    if (l.mark) {
      const plv_pptx_scene::Edges& m = *l.mark;
      const double mw = m.right - m.left;
      const double mh = m.bottom - m.top;
      if (mw > 0 && mh > 0) {
        const double hw = l.w * 0.5;
        const double hh = l.h * 0.5;
        Point lo{m.left + hw, m.top + hh};
        Point hi{m.right - hw, m.bottom - hh};
        if (lo.x > hi.x || hi.y < lo.y) {
          lo = {m.left, m.top};
          hi = {m.right, m.bottom};
        }
        const double sx = std::fmin(std::fmax(mw * 0.18, 2.0), std::fmax((hi.x - lo.x) * 0.5, 0.0));
        const double sy = std::fmin(std::fmax(mh * 0.18, 2.0), std::fmax((hi.y - lo.y) * 0.5, 0.0));
        const Point a = l.anchor;
        const Point p{clampd(a.x, lo.x, hi.x), clampd(a.y, lo.y, hi.y)};
        const Point c{clampd((m.left + m.right) * 0.5, lo.x, hi.x),
                      clampd((m.top + m.bottom) * 0.5, lo.y, hi.y)};
        const Point pts[] = {p,
                             c,
                             {c.x, c.y - sy},
                             {c.x, c.y + sy},
                             {c.x - sx, c.y},
                             {c.x + sx, c.y},
                             {p.x, c.y - sy},
                             {p.x, c.y + sy}};
        for (const Point& q : pts) out.push_back(positioned(row, true, q.x - a.x, q.y - a.y));
      }
    }
  }

  void vertical_stack(std::size_t row, const std::optional<State>& current,
                      std::vector<State>& out) const {
    const Label& l = labels_[row];
    const std::size_t k = l.kind == 1 ? 1 : 0;
    home(row, out);
    for (double v : stack_rings_[k]) out.push_back(positioned(row, true, 0, -v));
    if (current && current->moved) {
      const Point a = l.anchor;
      const Point c = current->pos;
      out.push_back(*current);
      for (double v : stack_locals_[k]) {
        out.push_back(positioned(row, true, c.x - a.x, (std::fmin(c.y, a.y) - v) - a.y));
        out.push_back(positioned(row, true, c.x - a.x, std::fmin(a.y, c.y + v) - a.y));
      }
    }
  }

  void pie_shelves(std::size_t row, std::size_t attempt, const std::optional<State>& current,
                   std::vector<State>& out, Part part = Part::all) const {
    const Label& l = labels_[row];
    const PieShelf& pie = *l.pie;
    const Point a = l.anchor;
    const double hw = l.w * 0.5;
    const double hh = l.h * 0.5;
    const double step = std::fmax(hh, 4.0);
    const double outer = pie.radius + 12;
    auto shelf = [&](double y) {
      const double d = clampd(pie.cy, y - hh, y + hh) - pie.cy;
      const double g = std::sqrt(std::fmax(outer * outer - d * d, 0.0));
      for (double extra : {0.0, 10.0, 24.0}) {
        const double x =
            extra == 0 ? pie.cx + pie.side * (g + hw) : pie.cx + pie.side * ((g + extra) + hw);
        out.push_back(positioned(row, true, x - a.x, y - a.y));
      }
    };
    if (part != Part::moving) {
      out.push_back(start_state(row));
      const double odd = attempt % 2 == 1 ? 1.0 : 0.0;
      for (int i = -14; i <= 14; ++i)
        shelf((step * odd) * 0.5 + a.y + step * static_cast<double>(i));
    }
    if (part != Part::fixed && current && current->moved) {
      out.push_back(*current);
      for (double v : role(l).candidates.local_radii) {
        shelf(current->pos.y - v);
        shelf(current->pos.y + v);
      }
    }
  }

  // The part of a mode's list that does not depend on the current state
  // (which depends only on the attempt modulo 6: its angle shift by the
  // attempt modulo 3 and its odd or even offsets), then the part that does.
  // With `rings`, the runs of candidates on one ring are noted (see ring).
  void mode_list(std::size_t row, std::size_t attempt, const std::optional<State>& current,
                 std::vector<State>& out, Part part, std::vector<RingSpan>* rings = nullptr) const {
    const Label& l = labels_[row];
    switch (role(l).candidates.mode) {
      case 0:
        radial(row, attempt, current, out, part, rings);
        break;
      case 1:
        ring_far(row, attempt, current, out, part, rings);
        break;
      case 2:
        inside_mark(row, attempt, current, out, part, rings);
        break;
      case 3:
        vertical_stack(row, current, out);
        break;
      default:
        if (l.pie) {
          pie_shelves(row, attempt, current, out, part);
        } else {
          radial(row, attempt, current, out, part, rings);
        }
        break;
    }
  }

  bool at_anchor_moved(std::size_t row, const State& s) const {
    const Point a = labels_[row].anchor;
    return s.moved && std::fabs(s.pos.x - a.x) <= 0.5 && std::fabs(s.pos.y - a.y) <= 0.5;
  }

  // The candidate list of one pick, into `out` (a list reused from pick to
  // pick, so it is allocated once per attempt).
  void candidates(std::size_t row, std::size_t attempt, const std::optional<State>& current,
                  std::vector<State>& out) const {
    out.clear();
    mode_list(row, attempt, current, out, Part::all);
    const Point a = labels_[row].anchor;
    const bool has_anchor = std::any_of(out.begin(), out.end(),
                                        [&](const State& s) { return at_anchor_moved(row, s); });
    if (!has_anchor) out.insert(out.begin(), positioned(row, true, 0, 0));
    if (role_of(row).candidates.mode == 3) {
      // In place, in order, so the list keeps its room from pick to pick.
      auto below = [&](const State& s) { return s.moved && s.pos.y - a.y > 0.5; };
      if (!std::all_of(out.begin(), out.end(), below)) std::erase_if(out, below);
    }
  }

  // floor(v) + 0.0 (a zero of either sign gives +0), without the library's
  // rounding sequence: below 2^52 a number's integer part fits an int64,
  // and truncating then stepping down below zero is floor; larger
  // magnitudes, infinities and NaN are their own floor.
  static double half_pixel(double v) {
    if (!(std::fabs(v) < 4503599627370496.0)) return v + 0.0;
    double t = static_cast<double>(static_cast<std::int64_t>(v));
    if (t > v) t -= 1;
    return t + 0.0;
  }
  static CandidateKey key_of(const State& s) {
    return {s.moved, half_pixel(s.pos.x * 2 + 0.5), half_pixel(s.pos.y * 2 + 0.5)};
  }
  static bool keyed(const CandidateKey& k) { return !std::isnan(k.x) && !std::isnan(k.y); }

  Scored scored(std::size_t row, const State& s) const {
    Scored c;
    c.state = s;
    c.ro = role_obstacles(row, s);
    c.score = cost_of(row, s, c.ro);
    return c;
  }

  // The candidates of a pick, without repeats and scored, into work.scored:
  // positions are compared to half a pixel and the first of equal keys
  // stays.
  void score_candidates(std::size_t row, std::size_t attempt, const std::optional<State>& current,
                        Scratch& work) const {
    if (fixed_parts_.empty() || !shared_[row] ||
        !score_with_fixed_part(row, attempt, current, work)) {
      std::vector<State>& list = work.candidates;
      candidates(row, attempt, current, list);
      work.scored.clear();
      work.scored.reserve(list.size());
      work.seen.reset(list.size());
      for (const State& s : list) {
        const CandidateKey k = key_of(s);
        // NaN keys never equal anything, so such candidates are all kept.
        if (keyed(k) && !work.seen.insert(k)) continue;
        Scored c;
        c.state = s;
        c.ro = role_obstacles(row, s);
        work.scored.push_back(c);
      }
      if (routes_.batched) {
        segment_sums(row, work.scored, work.segments);
        for (std::size_t i = 0; i < work.scored.size(); ++i) {
          Scored& c = work.scored[i];
          c.score = score_base(row, c.state, work.segments.sums[i], c.ro.weighted);
        }
      } else {
        for (Scored& c : work.scored) c.score = cost_of(row, c.state, c.ro);
      }
      work.fixed = nullptr;
    }
  }

  // How many variants of a label's fixed part its attempts and passes ask
  // for: pie shelves depend on the attempt's parity alone, the other modes on
  // the attempt modulo 6 (mode 3 on nothing, but its list is filtered as a
  // whole).
  std::size_t fixed_variants(std::size_t row) const {
    const Label& l = labels_[row];
    return role(l).candidates.mode >= 4 && l.pie ? 2 : 6;
  }

  // Sharing pays when a label's picks outnumber the variants they ask for;
  // otherwise every part is scored once anyway and keeping it only costs.
  bool shares_fixed_part(std::size_t row) const {
    if (role_of(row).candidates.mode == 3) return false;
    const std::size_t picks = attempts_ * (passes_ + 1);
    const std::size_t asked = std::min(fixed_variants(row), attempts_ + passes_);
    return picks > asked;
  }

  // The same list from the part that does not depend on the current state,
  // scored once per attempt variant, and the part that does. The list starts
  // with the anchor candidate when neither part has a moved candidate at the
  // anchor; false (the caller then builds the list afresh) when that
  // candidate's key is one of the fixed part's, which would leave that part
  // other than it was kept.
  bool score_with_fixed_part(std::size_t row, std::size_t attempt,
                             const std::optional<State>& current, Scratch& work) const {
    FixedPart& fixed = fixed_parts_[row][attempt % fixed_variants(row)];
    if (!fixed.ready) make_fixed_part(row, attempt, current, fixed, work);
    std::vector<State>& moving = work.candidates;
    moving.clear();
    mode_list(row, attempt, current, moving, Part::moving);
    bool has_anchor = fixed.has_anchor;
    for (const State& s : moving) has_anchor = has_anchor || at_anchor_moved(row, s);
    // The fixed part's keys are distinct and kept apart: only the pick's own
    // candidates go into the seen set, and each is looked up in both.
    work.seen.reset(moving.size() + 1);
    std::vector<Scored>& own = work.scored;
    own.clear();
    // Pointers into `own` are taken once it is complete.
    own.reserve(moving.size() + 1);
    if (!has_anchor) {
      const State anchor = positioned(row, true, 0, 0);
      const CandidateKey k = key_of(anchor);
      if (keyed(k)) {
        if (fixed.holds(k)) return false;
        work.seen.insert(k);
      }
      own.push_back(scored(row, anchor));
    }
    for (const State& s : moving) {
      const CandidateKey k = key_of(s);
      if (keyed(k) && (fixed.holds(k) || !work.seen.insert(k))) continue;
      own.push_back(scored(row, s));
    }
    work.fixed = &fixed;
    work.lead = has_anchor ? 0 : 1;
    return true;
  }

  // Scores the part of the list that does not depend on the current state
  // and keeps what its picks need of it.
  void make_fixed_part(std::size_t row, std::size_t attempt, const std::optional<State>& current,
                       FixedPart& fixed, Scratch& work) const {
    std::vector<State>& list = work.candidates;
    list.clear();
    mode_list(row, attempt, current, list, Part::fixed);
    work.seen.reset(list.size());
    std::vector<Scored>& all = work.scored;
    all.clear();
    all.reserve(list.size());
    fixed.keys.reserve(list.size());
    std::vector<std::pair<std::int64_t, std::uint32_t>>& home = work.home;
    std::vector<std::pair<std::int64_t, std::uint32_t>>& away = work.away;
    home.clear();
    away.clear();
    for (const State& s : list) {
      if (at_anchor_moved(row, s)) fixed.has_anchor = true;
      const CandidateKey k = key_of(s);
      if (keyed(k) && !work.seen.insert(k)) continue;
      if (keyed(k)) fixed.keys.push_back(k);
      all.push_back(scored(row, s));
      sort_into(row, all.back(), all.size() - 1, home, away);
    }
    fixed.index_keys();
    fixed.count = all.size();
    fixed.away_count = away.size();
    std::sort(home.begin(), home.end());
    // A pick's final list holds every candidate at the anchor, the part's
    // among them, so it takes at most the quota less those of the part's
    // others: the cheapest of them, found as prepare finds its own.
    const std::size_t keep = role_of(row).candidates.keep;
    const std::size_t taken = std::min(keep > home.size() ? keep - home.size() : 0, away.size());
    const auto cut = away.begin() + static_cast<std::ptrdiff_t>(taken);
    if (taken < away.size()) std::nth_element(away.begin(), cut, away.end());
    std::sort(away.begin(), cut);
    fixed.home.reserve(home.size());
    for (const auto& [key, place] : home) fixed.home.push_back({key, place, all[place]});
    fixed.away.reserve(taken);
    for (std::size_t k = 0; k < taken; ++k) {
      fixed.away.push_back({away[k].first, away[k].second, all[away[k].second]});
    }
    fixed.ready = true;
  }

  // Files candidate `index` under those at the anchor or the others, keyed
  // by its score's total order.
  void sort_into(std::size_t row, const Scored& c, std::size_t index,
                 std::vector<std::pair<std::int64_t, std::uint32_t>>& home,
                 std::vector<std::pair<std::int64_t, std::uint32_t>>& away) const {
    (at_home(row, c.state) ? home : away)
        .emplace_back(js_math::total_order_key(c.score + 0.0), static_cast<std::uint32_t>(index));
  }

  // The final list of one pick, cheapest first, as pointers into the
  // scored candidates (work.final): everything of the choice that does not
  // look at other labels, so that the picks of many labels can be prepared
  // at once, apart from the layout they are placed in.
  void prepare(std::size_t row, std::size_t attempt, const std::optional<State>& current,
               Scratch& work) const {
    std::vector<const Scored*>& out = work.final;
    score_candidates(row, attempt, current, work);
    // The candidates go by their scores' total order, equal scores in list
    // order: those at the anchor all, then the cheapest others up to the
    // label's quota. That order is strict, so sorting (key, index) pairs, the
    // index breaking ties, gives it; of the others only the first few need
    // sorting.
    const std::vector<Scored>& own = work.scored;
    std::vector<std::pair<std::int64_t, std::uint32_t>>& home = work.home;
    std::vector<std::pair<std::int64_t, std::uint32_t>>& away = work.away;
    home.clear();
    away.clear();
    const std::size_t keep = role_of(row).candidates.keep;
    out.clear();
    if (!work.fixed) {
      for (std::size_t i = 0; i < own.size(); ++i) sort_into(row, own[i], i, home, away);
      std::sort(home.begin(), home.end());
      const std::size_t extra = std::min(keep > home.size() ? keep - home.size() : 0, away.size());
      // The keys are distinct, so selecting the first `extra` and sorting them
      // gives what a partial sort does, without keeping a heap of them.
      const auto cut = away.begin() + static_cast<std::ptrdiff_t>(extra);
      if (extra < away.size()) std::nth_element(away.begin(), cut, away.end());
      std::sort(away.begin(), cut);
      for (const auto& entry : home) out.push_back(&own[entry.second]);
      for (std::size_t k = 0; k < extra; ++k) out.push_back(&own[away[k].second]);
      return;
    }
    // With a shared fixed part, whose lists come sorted: the pick's own
    // candidates are sorted and merged in. Their places in the list (the
    // lead before the fixed part, the others after it) are the indexes that
    // break ties, so the merge gives the order one sort of the whole list
    // gives.
    const FixedPart& fixed = *work.fixed;
    const std::size_t lead = work.lead;
    const std::size_t nf = fixed.count;
    auto place_of = [&](std::size_t k) { return k < lead ? k : nf + k; };
    auto own_at = [&](std::size_t place) -> const Scored& {
      return own[place < lead ? place : place - nf];
    };
    std::vector<std::pair<std::int64_t, std::uint32_t>>& own_home = work.own_home;
    std::vector<std::pair<std::int64_t, std::uint32_t>>& own_away = work.own_away;
    own_home.clear();
    own_away.clear();
    for (std::size_t k = 0; k < own.size(); ++k) {
      sort_into(row, own[k], place_of(k), own_home, own_away);
    }
    std::sort(own_home.begin(), own_home.end());
    std::sort(own_away.begin(), own_away.end());
    // Merges the fixed part's sorted list (its places shifted past the
    // lead) with the pick's own into the final list, up to `limit` entries;
    // gives how many it took.
    auto merge = [&](const std::vector<FixedPart::Ranked>& part,
                     const std::vector<std::pair<std::int64_t, std::uint32_t>>& mine,
                     std::size_t limit) {
      std::size_t i = 0;
      std::size_t j = 0;
      std::size_t taken = 0;
      for (; taken < limit && (i < part.size() || j < mine.size()); ++taken) {
        const bool from_part =
            j == mine.size() ||
            (i < part.size() &&
             std::pair<std::int64_t, std::uint32_t>(
                 part[i].key, part[i].place + static_cast<std::uint32_t>(lead)) < mine[j]);
        if (from_part) {
          out.push_back(&part[i++].c);
        } else {
          out.push_back(&own_at(mine[j++].second));
        }
      }
      return taken;
    };
    const std::size_t at_home =
        merge(fixed.home, own_home, std::numeric_limits<std::size_t>::max());
    const std::size_t others = fixed.away_count + own_away.size();
    const std::size_t extra = std::min(keep > at_home ? keep - at_home : 0, others);
    merge(fixed.away, own_away, extra);
  }

  // --- bounded picks --------------------------------------------------------

  // Whether a rectangle's edges are numbers of a size whose overlap areas,
  // and sums of a few thousand of them, stay finite.
  static bool modest(const plv_pptx_scene::Edges& e) {
    constexpr double kFar = 1e15;
    return std::fabs(e.left) <= kFar && std::fabs(e.top) <= kFar && std::fabs(e.right) <= kFar &&
           std::fabs(e.bottom) <= kFar;
  }

  // Whether a label's picks may score their candidates only as far as the
  // choice needs. The terms without obstacles bound a moved candidate's
  // score from below when what follows only adds: obstacle costs and
  // segment overlaps that are finite and not negative (so no 0 x inf), and
  // label overlaps that only add to a cost.
  bool bounds_its_picks(std::size_t row) const {
    if (!overlaps_only_add_) return false;
    const RoleConfig& r = role_of(row);
    if (!gain(r.inside_segment) || !gain(r.outside_segment)) return false;
    const Measured& m = measured_[row];
    for (const Near& e : m.near) {
      if (!gain(e.weight) || !modest(e.rect)) return false;
    }
    bool all = true;
    clipped_runs(row, m, {0, obstacles_.size()}, [&](std::size_t first, std::size_t last) {
      for (std::size_t k = first; k < last && all; ++k) all = modest(rects_[k]);
    });
    return all;
  }
  static bool gain(double w) { return std::isfinite(w) && w >= 0; }

  // Notes the ring of candidates [first, last) of a list, whose offsets
  // from the anchor are at least `reach` long before they are clamped to
  // the role's limits; clamping leaves an offset at least as long as the
  // shorter limit when it clamps. `far` is the size of the other numbers
  // the positions were worked out from, for the rounding's allowance.
  void note_ring(std::size_t row, std::size_t first, std::size_t last, double reach,
                 std::vector<RingSpan>* rings, double far = 0) const {
    if (first == last || !std::isfinite(reach)) return;
    rings->push_back({first, last, ring_reach(row, reach, far)});
  }

  // What a ring's bound (ring_bound) reads of a label: whether its role's
  // weights give one, its mark's half sizes (not below 0) and the reach
  // below which a candidate earns the nearness reward.
  struct RingBasis {
    bool ok = false;
    double hx = 0, hy = 0, reach = 12, reward = 0;
  };

  RingBasis ring_basis(std::size_t row) const {
    RingBasis basis;
    const Label& l = labels_[row];
    const RoleConfig& r = role(l);
    for (double w : {r.inside_dist, r.outside_dist, r.inside_align_x, r.inside_align_y,
                     r.outside_align_x, r.outside_align_y, r.near_reward, r.dist_square,
                     r.inside_reward, r.crossing_penalty, r.bounds_linear, r.bounds_square}) {
      if (!gain(w)) return basis;
    }
    if (!std::isfinite(r.inside_base) || !std::isfinite(r.outside_base)) return basis;
    double hx = 0, hy = 0;
    if (l.mark) {
      const plv_pptx_scene::Edges& m = *l.mark;
      if (l.shape.circle && l.shape.radius != 0) {
        hx = l.shape.radius;
        hy = l.shape.radius;
      } else {
        hx = (m.right - m.left) * 0.5;
        hy = (m.bottom - m.top) * 0.5;
      }
    }
    if (!std::isfinite(hx) || !std::isfinite(hy)) return basis;
    basis.ok = true;
    basis.reach = std::fmax(std::fmax(hx, hy), 12.0);
    basis.hx = std::fmax(hx, 0.0);
    basis.hy = std::fmax(hy, 0.0);
    basis.reward = l.mark ? r.inside_reward : 0.0;
    return basis;
  }

  // A number no moved candidate of the label at least `reach` from its
  // anchor scores below, or minus infinity when the role's weights leave no
  // such bound. Each term of base_terms is taken at its least: the mark's
  // alignments at their largest (its half sizes), the distance at `reach`,
  // the nearness at its largest, no outside distance, no bounds overhang,
  // and the mark's reward. The allowance covers the rounding of the terms.
  double ring_bound(std::size_t row, double reach) const {
    const RingBasis& b = ring_bases_[row];
    if (!b.ok) return -std::numeric_limits<double>::infinity();
    const RoleConfig& r = role_of(row);
    const double d = reach;
    const double in =
        r.inside_base + d * r.inside_dist - b.hx * r.inside_align_x - b.hy * r.inside_align_y;
    const double out = r.outside_base - b.hx * r.outside_align_x - b.hy * r.outside_align_y;
    const double nearness = std::fmax(b.reach - d, 0.0) * r.near_reward;
    const double bound = std::fmin(in, out) - nearness + (d * d) * r.dist_square - b.reward;
    const double size = std::fabs(r.inside_base) + std::fabs(r.outside_base) + d * r.inside_dist +
                        b.hx * (r.inside_align_x + r.outside_align_x) +
                        b.hy * (r.inside_align_y + r.outside_align_y) + b.reach * r.near_reward +
                        (d * d) * r.dist_square + b.reward + 1;
    if (!std::isfinite(bound) || !std::isfinite(size)) {
      return -std::numeric_limits<double>::infinity();
    }
    return bound - 1e-6 * size;
  }

  // A candidate's bound from its terms as the pick orders by it: one whose
  // box is not modest, or whose bound is not a finite number, is reached
  // before any other, since nothing is known of its score.
  static double order_bound(const State& s, const Terms& t) {
    if (!modest(s.box) || !std::isfinite(t.cost)) return -std::numeric_limits<double>::infinity();
    return t.cost;
  }

  // Whether a candidate belongs to the final list's first part: unmoved, or
  // within half a pixel of the anchor.
  bool at_home(std::size_t row, const State& st) const {
    const Point a = labels_[row].anchor;
    const double dx = st.pos.x - a.x;
    const double dy = st.pos.y - a.y;
    // hypot is at least either leg, so a leg past half a pixel settles it
    // without the library call.
    return !st.moved || (std::fabs(dx) <= 0.5 && std::fabs(dy) <= 0.5 && std::hypot(dx, dy) <= 0.5);
  }

  // Adds candidate s of a list to a pool, as the member of ring `ring` of
  // the pool when it has one (a candidate whose box is not modest is kept
  // on its own).
  void pool_add(std::size_t row, Pool& pool, const State& s, bool in_ring,
                std::size_t place) const {
    const auto index = static_cast<std::uint32_t>(pool.entries.size());
    Pool::Entry& e = pool.entries.emplace_back();
    e.state = s;
    e.place = static_cast<std::uint32_t>(place);
    if (at_home(row, s)) {
      pool.home.push_back(index);
    } else if (in_ring && modest(s.box)) {
      pool.members.push_back(index);
      pool.ring_end.back() = static_cast<std::uint32_t>(pool.members.size());
    } else {
      pool.loose.emplace_back(order_bound(s, terms_of(row, pool, index)), index);
    }
  }

  // Walks a list with the rings noted for it: calls add(state, in a ring)
  // for every candidate, opening each ring in the pool first.
  template <class Add>
  void walk_rings(std::size_t row, const std::vector<State>& list,
                  const std::vector<RingSpan>& rings, Pool& pool, Add add) const {
    std::size_t g = 0;
    for (std::size_t k = 0; k < list.size(); ++k) {
      while (g < rings.size() && rings[g].last <= k) ++g;
      const bool in_ring = g < rings.size() && rings[g].first <= k;
      if (in_ring && rings[g].first == k) {
        pool.ring_bound.push_back(ring_bound(row, rings[g].reach));
        pool.ring_end.push_back(static_cast<std::uint32_t>(pool.members.size()));
      }
      add(list[k], in_ring, k);
    }
  }

  const Terms& terms_of(std::size_t row, Pool& pool, std::uint32_t i) const {
    Pool::Entry& e = pool.entries[i];
    if (!e.termed) {
      e.terms = base_terms(row, e.state);
      e.termed = true;
    }
    return e.terms;
  }

  // Room for the scores of every candidate of a pool, made before any is
  // pointed to.
  static void make_room(Pool& pool) { pool.scored.reserve(pool.entries.size()); }

  // The score of a candidate from its terms, as score_base gives it.
  const Scored& scored_of(std::size_t row, Pool& pool, std::uint32_t i) const {
    Pool::Entry& e = pool.entries[i];
    if (e.slot == 0) {
      const State& s = e.state;
      Scored& c = pool.scored.emplace_back();
      c.state = s;
      c.ro = role_obstacles(row, s);
      c.score = finished(row, s, terms_of(row, pool, i),
                         s.moved ? segment_overlap_area(row, s) : 0.0, c.ro.weighted);
      e.slot = static_cast<std::uint32_t>(pool.scored.size());
    }
    return pool.scored[e.slot - 1];
  }

  void make_bound_part(std::size_t row, std::size_t attempt, const std::optional<State>& current,
                       BoundPart& part, Scratch& work) const {
    std::vector<State>& list = work.candidates;
    list.clear();
    work.rings.clear();
    mode_list(row, attempt, current, list, Part::fixed, &work.rings);
    work.seen.reset(list.size());
    part.keys.reserve(list.size());
    Pool& pool = part.pool;
    pool.clear(list.size());
    walk_rings(row, list, work.rings, pool, [&](const State& s, bool in_ring, std::size_t at) {
      if (at_anchor_moved(row, s)) part.has_anchor = true;
      const CandidateKey k = key_of(s);
      if (keyed(k) && !work.seen.insert(k)) return;
      if (keyed(k)) part.keys.push_back(k);
      pool_add(row, pool, s, in_ring, at);
    });
    part.list_size = static_cast<std::uint32_t>(list.size());
    part.index_keys();
    make_room(pool);
    part.ready = true;
  }

  // Whether the label's part can leave its rings unmade: a radial list (or
  // one inside the mark) whose every ring keeps its candidates more than
  // 0.75 px from the anchor (or all on it, radius 0), so that none of them
  // is at the anchor or shares a key with a candidate there, and whose
  // positions are numbers of a modest size, so that every ring's bound
  // holds for all its candidates.
  bool lazy_rings(std::size_t row) const {
    const Label& l = labels_[row];
    const Candidates& c = role(l).candidates;
    if (!(c.mode == 0 || c.mode == 2 || (c.mode >= 4 && !l.pie))) return false;
    if (!ring_bases_[row].ok) return false;
    const double my = c.max_dy ? *c.max_dy : c.max_dx;
    if (!(c.max_dx >= 0 && my >= 0 && std::isfinite(c.max_dx) && std::isfinite(my))) return false;
    double far = std::fabs(l.anchor.x) + std::fabs(l.anchor.y) + std::fabs(l.box_offset.x) +
                 std::fabs(l.box_offset.y) + std::fabs(l.w) + std::fabs(l.h);
    const std::span<const double> radii = l.ring_radii ? std::span<const double>(*l.ring_radii)
                                                       : std::span<const double>(c.ring_radii);
    for (double rr : radii) {
      if (!std::isfinite(rr)) return false;
      far = std::fmax(far, std::fabs(l.anchor.x) + std::fabs(l.anchor.y) + std::fabs(rr) +
                               std::fabs(l.box_offset.x) + std::fabs(l.box_offset.y) +
                               std::fabs(l.w) + std::fabs(l.h));
      if (rr != 0 && !(ring_reach(row, std::fabs(rr), 0) > 0.75)) return false;
    }
    return far <= 1e14;
  }

  // The least distance from the anchor of offsets at least `reach` long
  // once clamped to the role's limits, less an allowance for the rounding
  // of positions worked out from numbers of size `far`.
  double ring_reach(std::size_t row, double reach, double far) const {
    const Label& l = labels_[row];
    const Candidates& c = role(l).candidates;
    const double my = c.max_dy ? *c.max_dy : c.max_dx;
    const double least = std::fmin(reach, std::fmin(c.max_dx, my));
    const double around = 1 + std::fabs(l.anchor.x) + std::fabs(l.anchor.y) + far;
    return std::fmax(least * (1 - 1e-9) - 1e-9 * around, 0.0);
  }

  // The part with its rings unmade (see lazy_rings): the candidates inside
  // the mark and at home, then a ring per radius on the attempt's angles.
  // A ring of radius 0 is all the moved anchor, a repeat of the home's.
  void make_lazy_part(std::size_t row, std::size_t attempt, BoundPart& part, Scratch& work) const {
    const Label& l = labels_[row];
    const RoleConfig& r = role(l);
    std::vector<State>& head = work.candidates;
    head.clear();
    if (r.candidates.mode == 2) inside_points(row, head);
    home(row, head);
    Pool& pool = part.pool;
    const std::span<const double> radii = l.ring_radii
                                              ? std::span<const double>(*l.ring_radii)
                                              : std::span<const double>(r.candidates.ring_radii);
    directions(ring_angle_list(row, attempt, 10), part.dirs);
    pool.clear(head.size() + radii.size() * part.dirs.size());
    // The candidates before the rings, and the rings' bounds, are the same
    // in every variant: another variant made already lends them.
    const BoundPart* twin = nullptr;
    for (const BoundPart& other : bound_parts_[row]) {
      if (&other != &part && other.ready && other.lazy) twin = &other;
    }
    if (twin) {
      for (std::size_t i = 0; i < twin->head_entries; ++i) {
        Pool::Entry e = twin->pool.entries[i];
        e.slot = 0;
        pool.entries.push_back(e);
      }
      for (std::uint32_t i : twin->pool.home) pool.home.push_back(i);
      for (const auto& entry : twin->pool.loose) {
        if (entry.second < twin->head_entries) pool.loose.push_back(entry);
      }
      part.keys.assign(twin->keys.begin(),
                       twin->keys.begin() + static_cast<std::ptrdiff_t>(twin->head_keys));
      part.has_anchor = twin->has_anchor;
    } else {
      work.seen.reset(head.size());
      for (std::size_t k = 0; k < head.size(); ++k) {
        const State& s = head[k];
        if (at_anchor_moved(row, s)) part.has_anchor = true;
        const CandidateKey key = key_of(s);
        if (keyed(key) && !work.seen.insert(key)) continue;
        if (keyed(key)) part.keys.push_back(key);
        pool_add(row, pool, s, false, k);
      }
    }
    part.head_entries = pool.size();
    part.head_keys = part.keys.size();
    std::size_t place = head.size();
    std::size_t g = 0;
    for (double rr : radii) {
      if (rr != 0) {
        if (twin) {
          const BoundPart::Ring& same = twin->rings[g++];
          part.rings.push_back({rr, same.reach, same.bound, static_cast<std::uint32_t>(place)});
        } else {
          const double reach = ring_reach(row, std::fabs(rr), 0);
          part.rings.push_back(
              {rr, reach, ring_bound(row, reach), static_cast<std::uint32_t>(place)});
        }
      }
      place += part.dirs.size();
    }
    part.list_size = static_cast<std::uint32_t>(place);
    part.lazy = true;
    part.index_keys();
    // Room for the scores of the rings' candidates too, made when reached.
    pool.scored.reserve(pool.size() + part.rings.size() * part.dirs.size());
    part.ready = true;
  }

  // Works out the keys of a lazy part's rings before ring `end`, in list
  // order after the candidates before them and the rings worked out before,
  // and which candidates they keep. A candidate repeats only keys that come
  // before it in the list, so the later rings can wait: a pick mostly
  // reaches the first ring or two of the ten.
  void make_keys_through(std::size_t row, BoundPart& part, std::size_t end, KeySet& seen) const {
    if (end <= part.keyed_rings) return;
    const std::size_t n = part.rings.size() * part.dirs.size();
    seen.reset(part.keys.size() + (end - part.keyed_rings) * part.dirs.size());
    for (const CandidateKey& k : part.keys) seen.insert(k);
    part.ring_states.reserve(n);
    part.kept.reserve(n);
    for (std::size_t g = part.keyed_rings; g < end; ++g) {
      const BoundPart::Ring& ring = part.rings[g];
      for (const Direction& d : part.dirs) {
        const State s = positioned(row, true, ring.radius * d.cos, -ring.radius * d.sin);
        const CandidateKey k = key_of(s);
        const bool fresh = !keyed(k) || seen.insert(k);
        if (fresh && keyed(k)) part.keys.push_back(k);
        part.ring_states.push_back(s);
        part.kept.push_back(fresh ? 1 : 0);
      }
    }
    part.keyed_rings = end;
    part.index_keys();
  }

  // Makes ring g of a lazy part: its kept candidates join the pool on their
  // own, and go into `pending` by the bounds of their terms.
  void make_ring(std::size_t row, BoundPart& part, std::size_t g, Scratch& work) const {
    make_keys_through(row, part, g + 1, work.part_seen);
    BoundPart::Ring& ring = part.rings[g];
    Pool& pool = part.pool;
    const std::size_t from = pool.loose.size();
    for (std::size_t j = 0; j < part.dirs.size(); ++j) {
      const std::size_t at = g * part.dirs.size() + j;
      if (part.kept[at]) pool_add(row, pool, part.ring_states[at], false, ring.first_place + j);
    }
    ring.made = true;
    for (std::size_t k = from; k < pool.loose.size(); ++k) {
      const auto [bound, i] = pool.loose[k];
      work.pending.push_back({bound, i, false, false});
      std::push_heap(work.pending.begin(), work.pending.end(), std::greater<>());
    }
  }

  // Whether a pick's own candidate repeats a key of the part. A lazy part
  // whose rings are unmade knows the keys before them; a ring's candidates
  // lie between its reach and its radius from the anchor, and a repeat lies
  // within 0.71 px of its candidate, so only the rings in that band of the
  // candidate's own distance need their keys worked out (with those before
  // them, which decide which of theirs are repeats).
  bool part_holds(std::size_t row, BoundPart& part, const State& s, const CandidateKey& k,
                  KeySet& seen) const {
    if (part.lazy && part.keyed_rings < part.rings.size()) {
      const Point a = labels_[row].anchor;
      const double d = std::hypot(s.pos.x - a.x, s.pos.y - a.y);
      std::size_t end = part.keyed_rings;
      for (std::size_t g = end; g < part.rings.size(); ++g) {
        const BoundPart::Ring& ring = part.rings[g];
        if (!(ring.reach >= d + 0.75 || std::fabs(ring.radius) <= d - 0.75)) end = g + 1;
      }
      make_keys_through(row, part, end, seen);
    }
    return part.holds(k);
  }

  // The pick's own list of a radial label (its current state, then a ring
  // per local radius around it) with the rings left unmade: into `moving`
  // the candidates before them (the current state, and the one candidate a
  // ring of radius 0 comes to), into work.own_rings the others. Only where
  // every other ring keeps more than 0.75 px from the anchor, so that none is
  // at the anchor or shares a key with a candidate there; which of a ring's
  // candidates repeat an earlier key is worked out once a pick reaches the
  // ring (make_own_keys). False otherwise, and the list is made whole.
  bool own_rings(std::size_t row, const std::optional<State>& current, std::vector<State>& moving,
                 Scratch& work) const {
    if (!current || !current->moved) return true;
    const Label& l = labels_[row];
    const Candidates& c = role(l).candidates;
    const Point a = l.anchor;
    const Point base = current->pos;
    if (!std::isfinite(base.x) || !std::isfinite(base.y)) return false;
    const double far = std::fabs(base.x) + std::fabs(base.y);
    if (!(far <= 1e14)) return false;
    const double from = std::hypot(base.x - a.x, base.y - a.y);
    std::vector<std::uint32_t>& places = work.own_places;
    places.clear();
    moving.push_back(*current);
    places.push_back(0);
    AngleList la;
    la.add(current_angle(row, *current));
    for (double t : c.local_angles) la.add(t);
    directions(la.angles(), work.own_dirs);
    work.own_base = base;
    const auto n = static_cast<std::uint32_t>(work.own_dirs.size());
    std::uint32_t place = 1;
    for (double rr : c.local_radii) {
      if (!std::isfinite(rr)) return false;
      if (rr == 0) {
        // Every direction gives the same state, a number, so the first
        // stands for them and the rest repeat its key.
        if (n > 0) {
          const Direction& d = work.own_dirs.front();
          moving.push_back(
              positioned(row, true, base.x + rr * d.cos - a.x, base.y - rr * d.sin - a.y));
          places.push_back(place);
        }
      } else {
        const double reach = ring_reach(row, std::fabs(std::fabs(rr) - from), far);
        if (!(reach > 0.75 && std::fabs(rr) > 0.75)) return false;
        work.own_rings.push_back({rr, ring_bound(row, reach), place});
      }
      place += n;
    }
    work.own_before.clear();
    for (const State& m : moving) work.own_before.push_back(key_of(m));
    return true;
  }

  // Works out the states of every own ring and which of them the list
  // keeps: not a repeat of an earlier one of them, of the candidates made
  // before the rings (offsets clamped to the role's limits can bring a ring's
  // candidate back onto the current state) nor of a key of the part.
  void make_own_keys(std::size_t row, BoundPart& part, Scratch& work) const {
    if (work.own_keys) return;
    const Point a = labels_[row].anchor;
    const Point base = work.own_base;
    const std::size_t n = work.own_rings.size() * work.own_dirs.size();
    work.seen.reset(n + work.own_before.size());
    for (const CandidateKey& k : work.own_before) {
      if (keyed(k)) work.seen.insert(k);
    }
    work.own_states.clear();
    work.own_kept.clear();
    for (const Scratch::OwnRing& ring : work.own_rings) {
      for (const Direction& d : work.own_dirs) {
        const State s = positioned(row, true, base.x + ring.radius * d.cos - a.x,
                                   base.y - ring.radius * d.sin - a.y);
        const CandidateKey k = key_of(s);
        const bool kept =
            !keyed(k) || (!part_holds(row, part, s, k, work.part_seen) && work.seen.insert(k));
        work.own_states.push_back(s);
        work.own_kept.push_back(kept ? 1 : 0);
      }
    }
    work.own_keys = true;
  }

  // Makes own ring g: its kept candidates join the pick's pool on their
  // own, and go into `pending` by the bounds of their terms.
  void make_own_ring(std::size_t row, BoundPart& part, std::size_t g, std::size_t lead,
                     Scratch& work) const {
    make_own_keys(row, part, work);
    Pool& own = work.own;
    const Scratch::OwnRing& ring = work.own_rings[g];
    const std::size_t from = own.loose.size();
    for (std::size_t j = 0; j < work.own_dirs.size(); ++j) {
      const std::size_t at = g * work.own_dirs.size() + j;
      if (work.own_kept[at]) {
        pool_add(row, own, work.own_states[at], false, lead + ring.first_place + j);
      }
    }
    work.own_rings[g].made = true;
    for (std::size_t k = from; k < own.loose.size(); ++k) {
      const auto [bound, i] = own.loose[k];
      work.pending.push_back({bound, i, true, false});
      std::push_heap(work.pending.begin(), work.pending.end(), std::greater<>());
    }
  }

  // One pick, choosing exactly what prepare and choose choose, with only
  // the scores that can reach the choice worked out. The final list is
  // those at the anchor, then the cheapest others by (score, place) up to
  // the quota. Every score is at least its bound (a ring's bound, then its
  // terms' cost), so a scored candidate cheaper than every unscored one's
  // bound has its place in the list settled, and is offered to the choice
  // in turn. Once the best so far has no collision and costs no more than
  // the lowest bound left, nothing after it can win: a cost is at least its
  // score, and a tie keeps the earlier. Nullopt when the pick must build its
  // list afresh, or met a score that is not a number (whose place no bound
  // settles); the caller then takes the plain route.
  std::optional<Scored> bounded_pick(std::size_t row, std::size_t attempt,
                                     const std::optional<State>& current, const Layout& layout,
                                     Scratch& work) const {
    BoundPart& part = bound_parts_[row][attempt % fixed_variants(row)];
    if (!part.ready) {
      if (lazy_rings(row)) {
        make_lazy_part(row, attempt, part, work);
      } else {
        make_bound_part(row, attempt, current, part, work);
      }
    }
    std::vector<State>& moving = work.candidates;
    moving.clear();
    work.rings.clear();
    work.own_rings.clear();
    work.own_keys = false;
    // The current state's rings wait unmade where they can (own_rings);
    // else the pick's own list is made whole.
    const bool own_lazy = part.lazy && own_rings(row, current, moving, work);
    if (!own_lazy) {
      moving.clear();
      work.own_rings.clear();
      mode_list(row, attempt, current, moving, Part::moving, &work.rings);
    }
    bool has_anchor = part.has_anchor;
    for (const State& s : moving) has_anchor = has_anchor || at_anchor_moved(row, s);
    // The part's keys are distinct and kept apart: only the pick's own
    // candidates go into the seen set, and each is looked up in both.
    work.seen.reset(moving.size() + 1);
    Pool& own = work.own;
    own.clear(moving.size() + 1);
    if (!has_anchor) {
      const State anchor = positioned(row, true, 0, 0);
      const CandidateKey k = key_of(anchor);
      if (keyed(k)) {
        if (part.holds(k)) return std::nullopt;
        work.seen.insert(k);
      }
      pool_add(row, own, anchor, false, 0);
    }
    const std::size_t lead = has_anchor ? 0 : 1;
    walk_rings(row, moving, work.rings, own, [&](const State& s, bool in_ring, std::size_t at) {
      const CandidateKey k = key_of(s);
      if (keyed(k) && (part_holds(row, part, s, k, work.part_seen) || !work.seen.insert(k))) {
        return;
      }
      pool_add(row, own, s, in_ring, lead + (own_lazy ? work.own_places[at] : at));
    });
    // Room for the scores of the own rings' candidates too, made when reached.
    own.scored.reserve(own.size() + work.own_rings.size() * work.own_dirs.size());
    Pool& fixed = part.pool;
    // Places in the whole list: the anchor candidate it lacked first, then
    // the part, then the rest of the pick's own.
    const std::size_t nf = part.list_size;
    auto place_of = [&](bool mine, std::uint32_t i) {
      const std::uint32_t at = (mine ? own : fixed).entries[i].place;
      return static_cast<std::uint32_t>(mine ? (at < lead ? at : nf + at) : lead + at);
    };
    auto waiting = [](const Scored& c, std::uint32_t place) {
      return Scratch::Waiting{js_math::total_order_key(c.score + 0.0), place, &c};
    };
    Choice choice;
    auto offer = [&](const Scored& c) {
      if (beaten(c, choice)) return;
      const std::size_t limit =
          choice.best ? choice.conf - c.ro.hard_count : std::numeric_limits<std::size_t>::max();
      const std::optional<Overlap> lo = label_overlap(row, c.state, layout, work, limit);
      if (!lo) return;
      choice.offer(&c, lo->hard_count + c.ro.hard_count, c.score + lo->weighted,
                   lo->hard_area + c.ro.hard_area);
    };
    // Those at the anchor all take part, cheapest first.
    std::vector<Scratch::Waiting>& homes = work.homes;
    homes.clear();
    for (std::uint32_t i : fixed.home)
      homes.push_back(waiting(scored_of(row, fixed, i), place_of(false, i)));
    for (std::uint32_t i : own.home)
      homes.push_back(waiting(scored_of(row, own, i), place_of(true, i)));
    std::sort(homes.begin(), homes.end(), [](const auto& a, const auto& b) { return b > a; });
    for (const Scratch::Waiting& h : homes) offer(*h.c);
    // The quota of the others; a list with fewer takes them all, which the
    // loop below ends with too, once nothing is left to reach.
    const std::size_t keep = role_of(row).candidates.keep;
    const std::size_t extra = keep > homes.size() ? keep - homes.size() : 0;
    // The others not yet reached, by bound.
    std::vector<Scratch::Pending>& pending = work.pending;
    pending.clear();
    for (const bool mine : {false, true}) {
      const Pool& pool = mine ? own : fixed;
      for (const auto& [bound, i] : pool.loose) pending.push_back({bound, i, mine, false});
      for (std::size_t g = 0; g < pool.ring_bound.size(); ++g) {
        const std::uint32_t from = g == 0 ? 0 : pool.ring_end[g - 1];
        if (from == pool.ring_end[g]) continue;
        pending.push_back({pool.ring_bound[g], static_cast<std::uint32_t>(g), mine, true});
      }
    }
    for (std::size_t g = 0; g < part.rings.size(); ++g) {
      if (!part.rings[g].made) {
        pending.push_back({part.rings[g].bound, static_cast<std::uint32_t>(g), false, true});
      }
    }
    for (std::size_t g = 0; g < work.own_rings.size(); ++g) {
      pending.push_back({work.own_rings[g].bound, static_cast<std::uint32_t>(g), true, true});
    }
    const auto later = std::greater<>();
    std::make_heap(pending.begin(), pending.end(), later);
    std::vector<Scratch::Waiting>& heap = work.waiting;
    heap.clear();
    std::size_t offered = 0;
    while (offered < extra) {
      const bool more = !pending.empty();
      const double lowest = more ? pending.front().bound : 0.0;
      // The scored candidates cheaper than any unscored one's bound come
      // next in the final list.
      while (offered < extra && !heap.empty() && (!more || heap.front().c->score < lowest)) {
        std::pop_heap(heap.begin(), heap.end(), later);
        offer(*heap.back().c);
        heap.pop_back();
        ++offered;
      }
      if (!more || offered == extra) break;
      if (choice.best && choice.conf == 0 && choice.cost <= lowest) break;
      std::pop_heap(pending.begin(), pending.end(), later);
      const Scratch::Pending next = pending.back();
      pending.pop_back();
      Pool& pool = next.own ? own : fixed;
      if (next.ring && !next.own && part.lazy) {
        make_ring(row, part, next.index, work);
        continue;
      }
      if (next.ring && next.own && own_lazy) {
        make_own_ring(row, part, next.index, lead, work);
        continue;
      }
      if (next.ring) {
        // A ring reached: its members go by the bounds of their own terms.
        const std::uint32_t from = next.index == 0 ? 0 : pool.ring_end[next.index - 1];
        for (std::uint32_t m = from; m < pool.ring_end[next.index]; ++m) {
          const std::uint32_t i = pool.members[m];
          pending.push_back(
              {order_bound(pool.entries[i].state, terms_of(row, pool, i)), i, next.own, false});
          std::push_heap(pending.begin(), pending.end(), later);
        }
        continue;
      }
      const Scored& c = scored_of(row, pool, next.index);
      if (std::isnan(c.score)) return std::nullopt;
      heap.push_back(waiting(c, place_of(next.own, next.index)));
      std::push_heap(heap.begin(), heap.end(), later);
    }
    // The list always holds the anchor candidate, so a choice exists.
    return choice.best ? *choice.best : scored(row, positioned(row, true, 0, 0));
  }

  // The overlaps of padded box q with the gathered labels, summed by
  // ascending label index as label_overlap sums them; nullopt once more hard
  // collisions than `hard_limit` are certain. With every box finite the
  // area of each pair is the same product label_overlap computes (its early
  // zero for boxes apart on an axis is what the product gives them), so the
  // areas are worked out in one pass the compiler can vectorise, and the
  // sums take them in order: a term that does not count adds +0, which
  // leaves a sum that starts at +0 as it is.
  std::optional<Overlap> near_overlap(const plv_pptx_scene::Edges& q, NearLabels& near,
                                      std::size_t hard_limit) const {
    const std::size_t n = near.left.size();
    near.areas.resize(n);
    double* areas = near.areas.data();
    const double* l = near.left.data();
    const double* t = near.top.data();
    const double* r = near.right.data();
    const double* b = near.bottom.data();
    for (std::size_t k = 0; k < n; ++k) {
      const double w = lesser(q.right, r[k]) - greater(q.left, l[k]);
      const double h = lesser(q.bottom, b[k]) - greater(q.top, t[k]);
      // max(w, 0) x max(h, 0): positive exactly when w is and w x h is.
      const double a = w * h;
      areas[k] = ((w > 0) & (a > 0)) ? a : 0.0;
    }
    const std::uint8_t* hard = near.hard.data();
    if (hard_limit < n) {
      std::size_t count = 0;
      for (std::size_t k = 0; k < n; ++k) count += (areas[k] > 0) & hard[k];
      if (count > hard_limit) return std::nullopt;
    }
    const std::uint8_t* costs = near.costs.data();
    const double* weight = near.weight.data();
    Overlap o;
    for (std::size_t k = 0; k < n; ++k) {
      const double a = areas[k];
      const bool in = a > 0;
      const bool firm = in && hard[k];
      o.count += in;
      o.area += in ? a : 0.0;
      o.hard_count += firm;
      o.hard_area += firm ? a : 0.0;
      o.weighted += in && costs[k] ? weight[k] * a : 0.0;
    }
    return o;
  }

  // Gathers the placed labels whose padded boxes meet the union of the
  // final candidates' padded boxes: every label that overlaps one of them.
  // False when a box is not finite; the choice then asks the grid for every
  // candidate.
  // `finite` is whether every box the layout's cells hold is finite.
  template <class At>
  bool gather_near(std::size_t row, std::size_t from, std::size_t count, At at,
                   const Layout& layout, bool finite, Scratch& work) const {
    plv_pptx_scene::Edges all{};
    for (std::size_t k = from; k < count; ++k) {
      const plv_pptx_scene::Edges p = padded(row, at(k).state);
      if (!finite_edges(p)) return false;
      if (k == from) {
        all = p;
      } else {
        all = {std::min(all.left, p.left), std::min(all.top, p.top), std::max(all.right, p.right),
               std::max(all.bottom, p.bottom)};
      }
    }
    NearLabels& near = work.near;
    near.clear();
    near.reach = all;
    layout.overlapping_boxes(all, row, near.found, work.runs);
    const RoleConfig& r = role_of(row);
    const std::uint8_t kind = kinds_[row];
    const std::size_t n = near.found.size();
    for (auto* v : {&near.left, &near.top, &near.right, &near.bottom, &near.weight}) v->resize(n);
    near.ids.resize(n);
    near.hard.resize(n);
    near.costs.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t j = near.found[k].first;
      const plv_pptx_scene::Edges& p = near.found[k].second;
      if (!finite && !finite_edges(p)) return false;
      near.ids[k] = j;
      const Interaction& in = label_interaction(kind, kinds_[j]);
      near.left[k] = p.left;
      near.top[k] = p.top;
      near.right[k] = p.right;
      near.bottom[k] = p.bottom;
      near.weight[k] = in.weight * r.overlap_weight;
      near.hard[k] = in.hard ? 1 : 0;
      near.costs[k] = in.ignore ? 0 : 1;
    }
    return true;
  }

  // The number of gathered labels that padded box q overlaps with a positive
  // area and a hard interaction: the areas as near_overlap works them out,
  // counted in any order (a count does not depend on it).
  static std::size_t near_hard_count(const plv_pptx_scene::Edges& q, NearLabels& near) {
    if (!near.spanned || !(near.span_left == q.left && near.span_right == q.right)) {
      near.spanned = true;
      near.span_left = q.left;
      near.span_right = q.right;
      near.span_width.clear();
      near.span_top.clear();
      near.span_bottom.clear();
      for (std::size_t k = 0; k < near.left.size(); ++k) {
        const double w = lesser(q.right, near.right[k]) - greater(q.left, near.left[k]);
        if (!(w > 0 && near.hard[k])) continue;
        near.span_width.push_back(w);
        near.span_top.push_back(near.top[k]);
        near.span_bottom.push_back(near.bottom[k]);
      }
    }
    const std::size_t n = near.span_width.size();
    const double* w = near.span_width.data();
    const double* t = near.span_top.data();
    const double* b = near.span_bottom.data();
    std::size_t count = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const double h = lesser(q.bottom, b[k]) - greater(q.top, t[k]);
      // max(w, 0) x max(h, 0) > 0 with w > 0, without a branch.
      count += w[k] * h > 0;
    }
    return count;
  }

  // The running choice of a pick: the candidate with the fewest hard
  // collisions, then the lowest cost, then the smallest hard area; among
  // equals the earliest, so candidates must be offered in list order.
  struct Choice {
    const Scored* best = nullptr;
    std::size_t conf = 0;
    double cost = 0;
    double area = 0;

    void offer(const Scored* c, std::size_t conf_c, double cost_c, double area_c) {
      const bool better = !best || conf_c < conf ||
                          (conf_c == conf && (cost_c < cost || (cost_c == cost && area_c < area)));
      if (better) {
        best = c;
        conf = conf_c;
        cost = cost_c;
        area = area_c;
      }
    }
  };

  // Whether candidate c can be passed over, whatever its label overlaps:
  // more obstacle collisions than the best so far alone, or, with no
  // collision to beat, a score already dearer than the best cost while
  // label overlaps only add to a score.
  bool beaten(const Scored& c, const Choice& choice) const {
    if (!choice.best) return false;
    if (c.ro.hard_count > choice.conf) return true;
    return choice.conf == 0 && overlaps_only_add_ && c.score > choice.cost;
  }

  // The final candidate with the fewest hard collisions, then the lowest
  // cost, then the smallest hard area, against the labels placed so far.
  // `at(k)` is the k-th of the `count` final candidates (a Scored).
  template <class At>
  Scored choose(std::size_t row, std::size_t count, At at, const Layout& layout,
                Scratch& work) const {
    Choice choice;
    std::size_t k = 0;
    // Most picks of an uncrowded chart settle within their first candidates:
    // one free of collisions leaves the dearer rest passed over unseen. Those
    // ask the grid; once a candidate collides, or the first few did not
    // settle it, the labels near the rest are gathered once for all of them.
    // Where the last pick's first candidate collided, this one's likely
    // does too, and the gathering starts at once.
    for (std::size_t asked = 0; k < count; ++k) {
      const Scored* c = &at(k);
      if (beaten(*c, choice)) continue;
      if (routes_.gathered &&
          (asked == kGridAsks || work.crowded || (choice.best && choice.conf > 0))) {
        break;
      }
      ++asked;
      // A candidate with more collisions than the best so far never wins, so
      // its label overlaps are counted only until that is certain.
      const std::size_t limit =
          choice.best ? choice.conf - c->ro.hard_count : std::numeric_limits<std::size_t>::max();
      const std::optional<Overlap> lo = label_overlap(row, c->state, layout, work, limit);
      if (!lo) continue;
      choice.offer(c, lo->hard_count + c->ro.hard_count, c->score + lo->weighted,
                   lo->hard_area + c->ro.hard_area);
    }
    if (k < count) {
      work.crowded = false;
      if (gather_near(row, k, count, at, layout, layout.all_finite(), work)) {
        choose_gathered(row, k, count, at, work, choice);
      } else {
        for (; k < count; ++k) {
          const Scored* c = &at(k);
          if (beaten(*c, choice)) continue;
          const std::size_t limit = choice.best ? choice.conf - c->ro.hard_count
                                                : std::numeric_limits<std::size_t>::max();
          const std::optional<Overlap> lo = label_overlap(row, c->state, layout, work, limit);
          if (!lo) continue;
          choice.offer(c, lo->hard_count + c->ro.hard_count, c->score + lo->weighted,
                       lo->hard_area + c->ro.hard_area);
        }
      }
    }
    // The list always holds the anchor candidate, so a choice exists.
    return choice.best ? *choice.best : scored(row, positioned(row, true, 0, 0));
  }

  // The rest of a choice, candidates [from, count), against the gathered
  // labels, in two rounds. Collisions come first in the order of choice, and
  // a count does not depend on the order it is made in, so the first round
  // only counts each candidate's collisions, passing over those that cannot
  // reach the fewest. The second works out cost and area, whose sums keep
  // their order, only for the candidates with the fewest, in list order: a
  // candidate with more never wins, whatever its cost.
  template <class At>
  void choose_gathered(std::size_t row, std::size_t from, std::size_t count, At at, Scratch& work,
                       Choice& choice) const {
    std::vector<std::pair<std::size_t, std::size_t>>& counted = work.counted;
    counted.clear();
    std::optional<std::size_t> fewest;
    if (choice.best) fewest = choice.conf;
    bool first = true;
    for (std::size_t k = from; k < count; ++k) {
      const Scored& c = at(k);
      if (beaten(c, choice)) continue;
      if (fewest && c.ro.hard_count > *fewest) continue;
      const std::size_t hits = near_hard_count(padded(row, c.state), work.near);
      if (first) work.crowded = hits > 0;
      first = false;
      const std::size_t conf = hits + c.ro.hard_count;
      if (fewest && conf > *fewest) continue;
      fewest = conf;
      counted.emplace_back(k, conf);
    }
    // One alone with the fewest, and fewer than the best so far, wins
    // whatever its sums.
    if (fewest && (!choice.best || choice.conf > *fewest)) {
      std::size_t alone = 0;
      std::size_t with_fewest = 0;
      for (const auto& [k, conf] : counted) {
        if (conf != *fewest) continue;
        alone = k;
        if (++with_fewest > 1) break;
      }
      if (with_fewest == 1) {
        choice.best = &at(alone);
        choice.conf = *fewest;
        return;
      }
    }
    for (const auto& [k, conf] : counted) {
      if (conf != *fewest) continue;
      const Scored* c = &at(k);
      // The best so far has as few collisions: a dearer score cannot win.
      if (choice.best && choice.conf == conf && overlaps_only_add_ && c->score > choice.cost) {
        continue;
      }
      const Overlap lo =
          *near_overlap(padded(row, c->state), work.near, std::numeric_limits<std::size_t>::max());
      choice.offer(c, conf, c->score + lo.weighted, lo.hard_area + c->ro.hard_area);
    }
  }

  // The area of two finite boxes' overlap as near_overlap works it out,
  // where positive; 0 otherwise.
  static double positive_overlap(const plv_pptx_scene::Edges& q, const plv_pptx_scene::Edges& p) {
    const double w = lesser(q.right, p.right) - greater(q.left, p.left);
    const double h = lesser(q.bottom, p.bottom) - greater(q.top, p.top);
    const double a = w * h;
    return ((w > 0) & (a > 0)) ? a : 0.0;
  }

  // Lists the gathered labels that overlap the columns of padded box q with
  // a positive width, unless the last listing was for the same columns.
  static void list_columns(const plv_pptx_scene::Edges& q, const NearLabels& near,
                           ColumnLabels& col) {
    if (col.ready && col.left == q.left && col.right == q.right) return;
    col.ready = true;
    col.left = q.left;
    col.right = q.right;
    const std::size_t n = near.ids.size();
    col.fit(n);
    // Kept without branches on the data: each label is written at the end
    // of the list, which grows only past those that overlap.
    std::size_t m = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const double w = lesser(q.right, near.right[k]) - greater(q.left, near.left[k]);
      col.ids[m] = near.ids[k];
      col.width[m] = w;
      col.top[m] = near.top[k];
      col.bottom[m] = near.bottom[k];
      col.weight[m] = near.weight[k];
      col.hard[m] = near.hard[k];
      col.hard_width[m] = near.hard[k] ? w : 0.0;
      col.costs[m] = near.costs[k];
      m += w > 0;
    }
    col.count = m;
  }

  // Works out, for every final candidate of a pick, its hard collisions with
  // the labels placed so far, and for those few whose count leaves them a
  // chance to be chosen, their overlaps too, as near_overlap sums them: a
  // term of no overlap adds +0, which leaves these sums (they start at +0
  // and so are never -0) as they are, so only the positive overlaps are
  // kept, by ascending label. Consecutive candidates often share their
  // columns (all of a vertical stack do): the gathered labels overlapping
  // those columns, and by how much, are then listed once and only their rows
  // compared. Not ready where a box is not finite. It reads the layout's
  // cells alone, which may be read while a block is staged but not settled;
  // `finite` is whether every box they hold is finite.
  template <class At>
  void freeze_pick(std::size_t row, std::size_t count, At at, const Layout& layout, bool finite,
                   Scratch& work, FrozenPick& out) const {
    out.ready = false;
    out.candidates.clear();
    if (count == 0 || !finite) return;
    out.candidates.reserve(count);
    if (!gather_near(row, 0, count, at, layout, true, work)) return;
    const NearLabels& near = work.near;
    out.reach = near.reach;
    ColumnLabels& col = work.columns;
    col.ready = false;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    const bool vectors = routes_.vectors && has_avx2();
#endif
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = 0; i < count; ++i) {
      FrozenPick::Candidate c;
      c.box = padded(row, at(i).state);
      list_columns(c.box, near, col);
      // The areas positive_overlap gives: the same width, times the height.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
      const std::size_t hard =
          vectors ? hard_collisions_avx2(col.hard_width.data(), col.top.data(), col.bottom.data(),
                                         col.count, c.box.top, c.box.bottom)
                  : hard_collisions_plain(col.hard_width.data(), col.top.data(), col.bottom.data(),
                                          col.count, c.box.top, c.box.bottom);
#else
      const std::size_t hard =
          hard_collisions_plain(col.hard_width.data(), col.top.data(), col.bottom.data(), col.count,
                                c.box.top, c.box.bottom);
#endif
      const std::size_t base = hard + at(i).ro.hard_count;
      // Never so many on a chart that fits in memory; the layout's own search
      // would still count them.
      if (base > std::numeric_limits<std::uint32_t>::max()) return;
      c.base = static_cast<std::uint32_t>(base);
      fewest = std::min(fewest, base);
      out.candidates.push_back(c);
    }
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
      FrozenPick::Candidate& c = out.candidates[i];
      if (c.base > fewest + kFrozenSlack) continue;
      list_columns(c.box, near, col);
      c.listed = true;
      c.first = static_cast<std::uint32_t>(used);
      const std::size_t m = col.count;
      out.fit(used + m);
      std::size_t* ids = out.ids.data() + used;
      double* wt = out.weighted_terms.data() + used;
      double* ht = out.hard_terms.data() + used;
      double* ws = out.weighted_sums.data() + used;
      double* hs = out.hard_sums.data() + used;
      // The positive overlaps first, kept without branches on the data;
      // then the sums over them alone, in label order: the others would add
      // +0, which leaves the sums as they are.
      std::uint32_t* place = col.place.data();
      double* area = col.area.data();
      double weighted = 0;
      double hard_area = 0;
      std::size_t len = 0;
      for (std::size_t e = 0; e < m; ++e) {
        const double h = lesser(c.box.bottom, col.bottom[e]) - greater(c.box.top, col.top[e]);
        const double a = col.width[e] * h;
        place[len] = static_cast<std::uint32_t>(e);
        area[len] = a;
        len += a > 0;
      }
      for (std::size_t k = 0; k < len; ++k) {
        const std::size_t e = place[k];
        const double a = area[k];
        const double hard_term = col.hard[e] != 0 ? a : 0.0;
        const double weighted_term = col.costs[e] != 0 ? col.weight[e] * a : 0.0;
        hard_area += hard_term;
        weighted += weighted_term;
        ids[k] = col.ids[e];
        wt[k] = weighted_term;
        ht[k] = hard_term;
        ws[k] = weighted;
        hs[k] = hard_area;
      }
      used += len;
      if (used > std::numeric_limits<std::uint32_t>::max()) return;
      c.last = static_cast<std::uint32_t>(used);
      c.cost = at(i).score + weighted;
      c.area = hard_area + at(i).ro.hard_area;
    }
    out.used = used;
    out.ready = true;
  }

  // Which of a frozen pick's candidates with the `fewest` collisions cannot
  // be chosen, for their cost is surely above another's (work.conflicts and
  // work.touched and work.near_changes as choose_frozen made them). Where
  // every term of a cost is a positive overlap times a weight of no sign,
  // a touched candidate's cost is its frozen cost less the terms of the
  // changes it met before and plus those of the changes it meets now, but
  // for the rounding of sums made in another order: that is below `slack`
  // of the magnitudes summed, however many labels there are. One whose
  // lowest possible cost is above the highest possible cost of another
  // cannot be chosen, so its frozen overlaps, written by the crew on other
  // cores, need not be read to sum it again. All candidates stay when any
  // cost is not a finite number.
  template <class At>
  const std::vector<std::uint8_t>& surely_dearer(std::size_t row, std::size_t count, At at,
                                                 const FrozenPick& pick, std::size_t fewest,
                                                 Scratch& work) const {
    std::vector<std::uint8_t>& dearer = work.dearer;
    std::vector<double>& low = work.low;
    dearer.assign(count, 0);
    if (!terms_add_) return dearer;
    // Short frozen lists are read again sooner than the estimates are made.
    std::size_t listed = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const FrozenPick::Candidate& fc = pick.candidates[i];
      if (work.conflicts[i] == fewest && work.touched[i] && fc.listed) listed += fc.last - fc.first;
    }
    if (listed < kDearerOverlaps) return dearer;
    low.resize(count);
    const NearChanges& nc = work.near_changes;
    const std::uint8_t kind = kinds_[row];
    const double weight = role_of(row).overlap_weight;
    const double slack = static_cast<double>(labels_.size() + 16) * 0x1p-48;
    double cap = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < count; ++i) {
      if (work.conflicts[i] != fewest) continue;
      const FrozenPick::Candidate& fc = pick.candidates[i];
      if (!fc.listed) {
        low[i] = -std::numeric_limits<double>::infinity();
        continue;
      }
      double cost = fc.cost;
      double magnitude = std::fabs(fc.cost);
      if (work.touched[i]) {
        magnitude += std::fabs(at(i).score);
        for (std::size_t e = 0; e < nc.size(); ++e) {
          const double was = positive_overlap(fc.box, nc.old_box(e));
          const double is = positive_overlap(fc.box, nc.new_box(e));
          if (!(was > 0) && !(is > 0)) continue;
          const Interaction& in = label_interaction(kind, kinds_[nc.rows[e]]);
          if (in.ignore) continue;
          const double w = in.weight * weight;
          cost += w * is - w * was;
          magnitude += w * is + w * was;
        }
      }
      if (!std::isfinite(cost) || !std::isfinite(magnitude)) return dearer;
      const double margin = fc.listed && !work.touched[i] ? 0.0 : magnitude * slack;
      low[i] = cost - margin;
      cap = std::min(cap, cost + margin);
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (work.conflicts[i] == fewest) dearer[i] = low[i] > cap;
    }
    return dearer;
  }

  // The choice of a frozen pick (its list `at`, as freeze_pick saw it)
  // against the labels placed so far: those placed before the block as the
  // crew found them, corrected for the ones this block placed since. Each
  // candidate's collisions are the frozen count less the changed labels it
  // met where they stood and plus those it meets where they stand now; only
  // candidates such a change touches have their sums made again, in label
  // order, from the frozen overlaps and the changed ones.
  template <class At>
  Scored choose_frozen(std::size_t row, std::size_t count, At at, const FrozenPick& pick,
                       const Layout& layout, Scratch& work) const {
    BlockChanges& ch = work.changes;
    const plv_pptx_scene::Edges& reach = pick.reach;
    const std::uint8_t kind = kinds_[row];
    // The changes near the pick, side by side: whether each is a hard
    // collision for this label, and its boxes before and now (a label the
    // block placed for the first time has no box before: one that meets
    // nothing stands for it).
    NearChanges& nc = work.near_changes;
    nc.start(ch.rows.size());
    {
      const std::size_t c0 = ch.column(reach.left);
      const std::size_t c1 = ch.column(reach.right);
      const std::size_t r0 = ch.row(reach.top);
      const std::size_t r1 = ch.row(reach.bottom);
      for (std::size_t y = r0; y <= r1; ++y) {
        for (std::size_t c = c0; c <= c1; ++c) {
          for (const BlockChanges::InCell& in : ch.cells[y * ch.column_count + c]) {
            // Seen only in the first cell both share, and near the pick;
            // tested without a branch each, for about half fail.
            const double w = lesser(reach.right, in.right) - greater(reach.left, in.left);
            const double h = lesser(reach.bottom, in.bottom) - greater(reach.top, in.top);
            const bool first = (std::max<std::size_t>(in.first_column, c0) == c) &
                               (std::max<std::size_t>(in.first_row, r0) == y);
            if (first & (w > 0) & (h > 0)) {
              nc.add(ch, in.e, label_interaction(kind, in.kind).hard);
            }
          }
        }
      }
    }
    nc.pad();
    std::vector<std::size_t>& conflicts = work.conflicts;
    std::vector<std::uint8_t>& touched = work.touched;
    conflicts.resize(count);
    touched.resize(count);
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    const std::size_t changes = nc.size();
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    const bool vectors = routes_.vectors && has_avx2();
#endif
    for (std::size_t i = 0; i < count; ++i) {
      const FrozenPick::Candidate& fc = pick.candidates[i];
      ChangeCounts cc;
      if (changes > 0) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        cc = vectors ? change_counts_avx2(fc.box, nc) : change_counts_plain(fc.box, nc);
#else
        cc = change_counts_plain(fc.box, nc);
#endif
      }
      conflicts[i] = fc.base + cc.gained - cc.lost;
      touched[i] = cc.touched;
      fewest = std::min(fewest, conflicts[i]);
    }
    // A candidate with more collisions than the fewest never wins; among
    // those with the fewest the first cheapest does, as the plain search
    // offers them. One alone with the fewest wins whatever its sums.
    std::size_t alone = count;
    for (std::size_t i = 0; i < count; ++i) {
      if (conflicts[i] != fewest) continue;
      if (alone != count) {
        alone = count;
        break;
      }
      alone = i;
    }
    if (alone != count) return at(alone);
    Choice choice;
    const RoleConfig& r = role_of(row);
    const std::vector<std::uint8_t>& dearer = surely_dearer(row, count, at, pick, fewest, work);
    for (std::size_t i = 0; i < count; ++i) {
      if (conflicts[i] != fewest || dearer[i]) continue;
      const FrozenPick::Candidate& fc = pick.candidates[i];
      // Its cost and area as they were: only the one line of the candidate
      // is read. (Where a score dearer than the best cost is passed over
      // below, this cost, no less than that score, loses the offer too.)
      if (fc.listed && !touched[i]) {
        choice.offer(&at(i), fewest, fc.cost, fc.area);
        continue;
      }
      const Scored* c = &at(i);
      if (choice.best && overlaps_only_add_ && c->score > choice.cost) continue;
      std::vector<std::size_t>& lost = work.lost;
      std::vector<std::pair<std::size_t, double>>& gained = work.gained;
      lost.clear();
      gained.clear();
      for (std::size_t e = 0; e < changes; ++e) {
        // A candidate the crew did not list reads the cells, which hold
        // some changes already.
        if (!fc.listed && nc.held[e]) continue;
        if (positive_overlap(fc.box, nc.old_box(e)) > 0) lost.push_back(nc.rows[e]);
        const double a = positive_overlap(fc.box, nc.new_box(e));
        if (a > 0) gained.emplace_back(nc.rows[e], a);
      }
      std::sort(lost.begin(), lost.end());
      std::sort(gained.begin(), gained.end());
      auto add_gained = [&](std::size_t j, double a, double& weighted, double& hard_area) {
        const Interaction& in = label_interaction(kind, kinds_[j]);
        hard_area += in.hard ? a : 0.0;
        weighted += in.ignore ? 0.0 : (in.weight * r.overlap_weight) * a;
      };
      if (!fc.listed) {
        // The layout's cells hold the labels as they stood before the block
        // (they take in the block's labels once it is placed) with the
        // changes they hold already: their overlaps are those the crew would
        // have listed against them, corrected for the others alike.
        layout.overlapping_into(fc.box, row, work.overlaps, work.runs);
        double weighted = 0;
        double hard_area = 0;
        std::size_t g = 0;
        std::size_t x = 0;
        for (const auto& [j, a] : work.overlaps) {
          for (; g < gained.size() && gained[g].first < j; ++g) {
            add_gained(gained[g].first, gained[g].second, weighted, hard_area);
          }
          while (x < lost.size() && lost[x] < j) ++x;
          if (x < lost.size() && lost[x] == j) continue;
          add_gained(j, a, weighted, hard_area);
        }
        for (; g < gained.size(); ++g) {
          add_gained(gained[g].first, gained[g].second, weighted, hard_area);
        }
        choice.offer(c, fewest, c->score + weighted, hard_area + c->ro.hard_area);
        continue;
      }
      // The sums run in label order; up to the first label a change meets
      // they are the frozen ones, kept entry by entry.
      std::size_t j0 = std::numeric_limits<std::size_t>::max();
      if (!lost.empty()) j0 = lost.front();
      if (!gained.empty()) j0 = std::min(j0, gained.front().first);
      const auto from =
          std::lower_bound(pick.ids.begin() + static_cast<std::ptrdiff_t>(fc.first),
                           pick.ids.begin() + static_cast<std::ptrdiff_t>(fc.last), j0);
      const std::size_t start = static_cast<std::size_t>(from - pick.ids.begin());
      double weighted = start > fc.first ? pick.weighted_sums[start - 1] : 0.0;
      double hard_area = start > fc.first ? pick.hard_sums[start - 1] : 0.0;
      std::size_t g = 0;
      std::size_t x = 0;
      for (std::size_t k = start; k < fc.last; ++k) {
        const std::size_t j = pick.ids[k];
        for (; g < gained.size() && gained[g].first < j; ++g) {
          add_gained(gained[g].first, gained[g].second, weighted, hard_area);
        }
        while (x < lost.size() && lost[x] < j) ++x;
        if (x < lost.size() && lost[x] == j) continue;
        hard_area += pick.hard_terms[k];
        weighted += pick.weighted_terms[k];
      }
      for (; g < gained.size(); ++g) {
        add_gained(gained[g].first, gained[g].second, weighted, hard_area);
      }
      choice.offer(c, fewest, c->score + weighted, hard_area + c->ro.hard_area);
    }
    return choice.best ? *choice.best : scored(row, positioned(row, true, 0, 0));
  }

  // --- attempts --------------------------------------------------------------

  std::vector<std::size_t> placement_order(std::size_t attempt) const {
    const std::size_t n = labels_.size();
    std::vector<std::size_t> order = order_;
    if (attempt == 0) return order;
    std::size_t start = 0;
    while (start < n) {
      std::size_t end = start + 1;
      while (end < n && role_of(order[end]).priority == role_of(order[start]).priority) ++end;
      auto b = order.begin() + static_cast<std::ptrdiff_t>(start);
      auto e = order.begin() + static_cast<std::ptrdiff_t>(end);
      if (attempt % 2 == 1) {
        std::reverse(b, e);
      } else {
        std::rotate(b, b + static_cast<std::ptrdiff_t>(attempt % (end - start)), e);
      }
      start = end;
    }
    return order;
  }

  // Places the chosen candidate, keeping its obstacle overlaps and score for
  // the refinement records and the attempt's total, which read them for
  // every placed label.
  void place(Layout& layout, std::size_t row, const Scored& c) const {
    layout.place(row, c.state, padded(row, c.state));
    layout.obstacle_overlaps[row] = c.ro;
    layout.scores[row] = c.score;
  }
  // The same with the layout's cells settled later (Layout::stage), for a
  // label whose padded box was `before`.
  void stage(Layout& layout, std::size_t row, const Scored& c,
             const std::optional<plv_pptx_scene::Edges>& before) const {
    layout.stage(row, c.state, padded(row, c.state), before);
    layout.obstacle_overlaps[row] = c.ro;
    layout.scores[row] = c.score;
  }

  // Places `rows` in their order: each pick's final list is prepared apart
  // from the layout, a block of rows at a time shared among the crew, and the
  // choices against the labels placed so far follow one by one. A row's
  // current state is the one it had before the rows were taken up (each row
  // comes once, and only its own placing changes its state).
  void place_rows(Layout& layout, std::span<const std::size_t> rows, std::size_t attempt,
                  const std::vector<std::optional<State>>* current, Crew& crew,
                  Scratch& scratch) const {
    if (crew.size() == 1) {
      // Alone, each pick is chosen straight from its prepared list.
      for (std::size_t row : rows) {
        const std::optional<State>& now = current ? (*current)[row] : kUnplaced;
        if (!bound_parts_.empty() && bounded_[row]) {
          if (const std::optional<Scored> c = bounded_pick(row, attempt, now, layout, scratch)) {
            place(layout, row, *c);
            continue;
          }
        }
        prepare(row, attempt, now, scratch);
        const std::vector<const Scored*>& list = scratch.final;
        const Scored s = choose(
            row, list.size(), [&](std::size_t k) -> const Scored& { return *list[k]; }, layout,
            scratch);
        place(layout, row, s);
      }
      return;
    }
    const std::size_t block = routes_.block_rows > 0            ? routes_.block_rows
                              : rows.size() >= kCrowdedPassRows ? kCrowdedBlockRows
                                                                : kBlockRows;
    const std::size_t blocks = (rows.size() + block - 1) / block;
    // The crew prepares and freezes the next block while this one is
    // chosen, where the cells stand still meanwhile (stage() defers them to
    // the block's end) and there is a next block.
    const bool ahead = routes_.frozen && routes_.ahead && layout.defers() && blocks > 1;
    // Two sets of prepared lists: the block being chosen, and the next.
    const std::size_t slots = std::min(rows.size(), block);
    std::vector<std::vector<Scored>>& mine = scratch.slots;
    std::vector<FrozenPick>& frozen = scratch.frozen;
    const std::size_t sets = ahead ? 2 : 1;
    if (mine.size() < sets * slots) mine.resize(sets * slots);
    if (frozen.size() < sets * slots) frozen.resize(sets * slots);
    auto block_of = [&](std::size_t b) {
      const std::size_t start = b * block;
      return std::pair<std::size_t, std::size_t>(start, std::min(block, rows.size() - start));
    };
    // The step of block b: each pick's list prepared and, with `freeze`,
    // what its candidates meet among the labels the cells hold (every box
    // of them finite with `finite`, as the cells stood when the step began).
    // It reads no more of the layout than the cells and its own rows'
    // boxes, which only their own picks change.
    auto step = [&](std::size_t b, bool freeze, bool finite) {
      const std::size_t start = block_of(b).first;
      const std::size_t set = (b % sets) * slots;
      return [this, &rows, &mine, &frozen, &layout, current, attempt, start, set, freeze, finite](
                 std::size_t first, std::size_t last) {
        thread_local Scratch work;
        for (std::size_t k = first; k < last; ++k) {
          const std::size_t row = rows[start + k];
          prepare(row, attempt, current ? (*current)[row] : std::nullopt, work);
          std::vector<Scored>& list = mine[set + k];
          list.clear();
          list.reserve(work.final.size());
          for (const Scored* c : work.final) list.push_back(*c);
          FrozenPick& pick = frozen[set + k];
          pick.ready = false;
          pick.before.reset();
          if (layout.states[row]) pick.before = layout.padded(row);
          if (freeze) {
            freeze_pick(
                row, list.size(), [&](std::size_t i) -> const Scored& { return list[i]; }, layout,
                finite, work, pick);
          }
        }
      };
    };
    BlockChanges& changes = scratch.changes;
    changes.clear(bounds_);
    // The first block's step while the layout stands still.
    crew.each(block_of(0).second, step(0, routes_.frozen, layout.all_finite()));
    // Once a box that is not finite is placed, the rest of the picks ask the
    // layout, settled: the corrections compare finite boxes, and the cells
    // they read must stand as the picks were frozen against. It stays so to
    // the end, for no row comes twice.
    bool exact = true;
    for (std::size_t b = 0; b < blocks; ++b) {
      const std::size_t start = block_of(b).first;
      const std::size_t count = block_of(b).second;
      const std::size_t set = (b % sets) * slots;
      // In turn: each block's step once the block before is settled.
      if (!ahead && b > 0) crew.each(count, step(b, routes_.frozen, layout.all_finite()));
      // The next block's step, against the cells as they stand before this
      // block: while this block is chosen they take in none of its labels.
      // Its picks are corrected for this block's labels and their own
      // block's earlier ones.
      std::unique_ptr<Crew::Ahead> next;
      bool next_reads = false;
      if (ahead && b + 1 < blocks) {
        next_reads = exact;
        next = crew.ahead(block_of(b + 1).second, 1, step(b + 1, exact, layout.all_finite()));
      }
      // This block's changes start here (a label placed again where it
      // stood adds none).
      const std::size_t own = changes.rows.size();
      for (std::size_t k = 0; k < count; ++k) {
        const std::size_t row = rows[start + k];
        if (k + 2 < count) {
          prefetch_lines(&frozen[set + k + 2], sizeof(FrozenPick));
          prefetch_lines(&mine[set + k + 2], sizeof(std::vector<Scored>));
        }
        if (k + 1 < count) {
          layout.prefetch(rows[start + k + 1]);
          const std::vector<FrozenPick::Candidate>& following = frozen[set + k + 1].candidates;
          prefetch_lines(following.data(), following.size() * sizeof(FrozenPick::Candidate));
          const std::vector<Scored>& scores = mine[set + k + 1];
          prefetch_lines(scores.data(), scores.size() * sizeof(Scored));
          // And the overlaps of its listed candidates, which it reads again
          // for those a change touches.
          const FrozenPick& following_pick = frozen[set + k + 1];
          if (following_pick.ready) {
            const std::size_t n = following_pick.used;
            prefetch_lines(following_pick.ids.data(), n * sizeof(std::size_t));
            prefetch_lines(following_pick.weighted_terms.data(), n * sizeof(double));
            prefetch_lines(following_pick.hard_terms.data(), n * sizeof(double));
          }
        }
        const std::vector<Scored>& list = mine[set + k];
        auto at = [&](std::size_t i) -> const Scored& { return list[i]; };
        // A pick that asks the layout finds the block's labels in its cells,
        // and from then on the cells no longer stand as before the block:
        // the rest asks the layout too, once the next block's step no
        // longer reads the cells.
        if (!frozen[set + k].ready) exact = false;
        if (!exact) {
          if (next_reads) next->wait();
          next_reads = false;
          layout.settle();
        }
        const Scored s = exact
                             ? choose_frozen(row, list.size(), at, frozen[set + k], layout, scratch)
                             : choose(row, list.size(), at, layout, scratch);
        stage(layout, row, s, frozen[set + k].before);
        const plv_pptx_scene::Edges& now = layout.padded(row);
        if (!finite_edges(now)) exact = false;
        // A label placed again where it stood changes no overlap: each of
        // its terms is the one the frozen sums hold, so leaving it out keeps
        // the sums, and the picks it would touch skip their sums again.
        if (!same_bits(frozen[set + k].before, now)) {
          changes.add(row, kinds_[row], frozen[set + k].before, now);
        }
        if (!layout.defers()) changes.in_cells = changes.rows.size();
      }
      // The next step has read the cells as they stood before this block;
      // they take it in now, and the next block's picks, frozen against
      // them without it, are corrected for it.
      if (next) next->wait();
      layout.settle(crew);
      if (ahead) {
        changes.keep_from(own, bounds_);
      } else {
        changes.clear(bounds_);
      }
    }
  }

  // Whether a label had a padded box before and it is `now`, bit for bit.
  static bool same_bits(const std::optional<plv_pptx_scene::Edges>& before,
                        const plv_pptx_scene::Edges& now) {
    if (!before) return false;
    auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    return bits(before->left) == bits(now.left) && bits(before->top) == bits(now.top) &&
           bits(before->right) == bits(now.right) && bits(before->bottom) == bits(now.bottom);
  }

  // Asks for what the next picks read of what the crew prepared, while this
  // one is chosen: the crew wrote it on other cores. Where a pick's
  // candidates and prepared list are is asked for two picks ahead, so that
  // both can be asked for one pick ahead without waiting for it: the choice
  // reads scores from the list, and copies out the one it takes.
  static void prefetch_lines(const void* data, std::size_t bytes) {
    const char* p = static_cast<const char*>(data);
    for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(p + at);
  }

  std::pair<double, std::optional<Layout>> attempt(std::size_t a, Crew& crew) const {
    // Kept by the thread from attempt to attempt and call to call, as the
    // helpers keep theirs: the prepared lists of a block and their frozen
    // overlaps are hundreds of small blocks of memory, which freeing and
    // taking afresh for every attempt cost a tenth of a crowded placement.
    thread_local Scratch scratch;
    Layout layout(labels_.size(), bounds_, grid_lanes(routes_.vectors, routes_.wide));
    const std::vector<std::size_t> order = placement_order(a);
    place_rows(layout, order, a, nullptr, crew, scratch);
    refine(layout, a, crew, scratch);
    // Each label's share is measured on the finished layout on its own; the
    // shares are added in the placement order.
    std::vector<double> shares(order.size(), 0.0);
    crew.each(order.size(), kCheapItems, [&](std::size_t first, std::size_t last) {
      thread_local Scratch work;
      for (std::size_t k = first; k < last; ++k) {
        const std::size_t row = order[k];
        if (!layout.states[row]) continue;
        const State& s = *layout.states[row];
        shares[k] = layout.scores[row] + label_overlap(row, s, layout, work).weighted;
      }
    });
    double total = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (layout.states[order[k]]) total += shares[k];
    }
    return {total, std::move(layout)};
  }

  void refine(Layout& layout, std::size_t a, Crew& crew, Scratch& scratch) const {
    const std::size_t n = labels_.size();
    std::vector<detail::RefineRecord> records(n);
    std::vector<std::size_t> rows;
    for (std::size_t p = 0; p < passes_; ++p) {
      // Every record reads the layout as the pass finds it.
      crew.each(n, kCheapItems, [&](std::size_t first, std::size_t last) {
        thread_local Scratch work;
        for (std::size_t row = first; row < last; ++row) {
          const bool placed = layout.states[row].has_value();
          const State s = placed ? *layout.states[row] : start_state(row);
          const Overlap lo = label_overlap(row, s, layout, work);
          const Overlap ro = placed ? layout.obstacle_overlaps[row] : role_obstacles(row, s);
          const double c = placed ? layout.scores[row] : cost_of(row, s, ro);
          records[row] = {static_cast<double>(lo.count + ro.count), lo.area + ro.area,
                          static_cast<double>(lo.hard_count + ro.hard_count),
                          lo.hard_area + ro.hard_area, lo.weighted + c};
        }
      });
      // The sort moves label indexes, not the records: it makes the same
      // comparisons either way, so the order is the same, and at tens of
      // thousands of labels moving the records cost more than comparing them.
      rows.resize(n);
      for (std::size_t row = 0; row < n; ++row) rows[row] = row;
      run_sort(rows, [&records](std::size_t a, std::size_t b) {
        return detail::refines_before(records[a], records[b]);
      });
      std::erase_if(rows, [&](std::size_t row) { return role_of(row).fixed; });
      const std::vector<std::optional<State>> current = layout.states;
      place_rows(layout, rows, a + 1 + p, &current, crew, scratch);
    }
  }

  std::span<const Label> labels_;
  std::span<const Obstacle> obstacles_;
  plv_pptx_scene::Edges bounds_;
  const Preset& preset_;
  std::vector<Measured> measured_;
  // The placement order of attempt 0, which the others turn.
  std::vector<std::size_t> order_;
  // The labels' kinds alone, densely: the overlap sums read them for every
  // placed label near a candidate.
  std::vector<std::uint8_t> kinds_;
  // And their anchors, for the neighbour sums.
  std::vector<Point> anchors_;
  // Each role's ring and local radii for the vertical stack, without repeats.
  std::array<std::vector<double>, 2> stack_rings_;
  std::array<std::vector<double>, 2> stack_locals_;
  std::size_t attempts_ = 1;
  std::size_t passes_ = 0;
  // Threads, and whether the neighbour searches may walk lists that run in
  // order instead of asking the buckets (the results are the same either way).
  detail::Routes routes_;
  std::array<std::array<Interaction, 256>, 3> obstacle_in_;
  std::array<std::array<Interaction, 256>, 3> label_in_;
  std::vector<SegmentBlock> blocks_;
  std::vector<std::size_t> others_before_;
  // Whether every obstacle's edges are numbers within 1e6 of 0.
  bool modest_obstacles_ = false;
  // The obstacles' rectangles alone, densely, for the segment sums; and
  // their left, top, right and bottom edges, each in a list of its own, for
  // the column sums' listing four at a time.
  std::vector<plv_pptx_scene::Edges> rects_;
  std::array<std::vector<double>, 4> edges_;
  // And their centres, half sizes and kinds, for the measuring's search.
  ObstacleShapes shapes_;
  // The obstacles' centres across, when they run in order left to right or
  // right to left (a chart's bars, category by category), with the widest
  // half width: what clips a label's segments to those near some columns.
  bool across_ = false;
  bool across_descending_ = false;
  std::vector<double> across_keys_;
  double across_reach_ = 0;
  // Per label kind (0, 1, other) and obstacle kind: whether the measuring
  // keeps such obstacles (their interaction is not ignored and soft).
  std::array<std::array<bool, 256>, 3> keeps_{};
  bool overlaps_only_add_ = false;
  bool terms_add_ = false;
  // Per label and attempt variant, when shared (see kSharedPartLabels); each
  // label's entries are filled by the one thread that prepares its picks.
  mutable std::vector<std::array<FixedPart, 6>> fixed_parts_;
  std::vector<bool> shared_;
  // The same for the picks that score only what their choice needs (see
  // bounded_pick), and which labels take that route.
  mutable std::vector<std::array<BoundPart, 6>> bound_parts_;
  // Whether the parts came from the thread's spares, to go back there.
  bool took_parts_ = false;
  std::vector<bool> bounded_;
  std::vector<RingBasis> ring_bases_;
  static inline const std::optional<State> kUnplaced{};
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
