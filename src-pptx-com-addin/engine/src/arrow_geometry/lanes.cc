/*
 * Places difference and CAGR arrows one after another so that their labels keep clear of arrows
 * already placed on the same side. Each arrow is computed at zero lift, sorted by priority, and
 * then moved away from the bars step by step by calling diff_at or cagr_at again with a larger
 * lift. Every finished arrow joins the list that later ones must avoid, so the sort order decides
 * who gives way. When lanes are on, a band limits how far arrows may move before the spacing rules
 * are relaxed.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "plv_pptx_engine/arrow_geometry/lanes.h"
#include "rects.h"

namespace plv_pptx_engine::arrow_geometry {
namespace {

// Bounds the retries for one arrow; a pass that only relaxes a rule counts too.
constexpr std::size_t kMaxPasses = 24;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The segment clipped to [x0, x1]: its y at both clip ends, or nothing when
// it misses the range. A vertical segment takes its smaller y.
std::optional<std::pair<double, double>> clipped_y(const Segment& s, double x0, double x1) {
  // A segment from (0, 10) to (100, 60) clipped to [20, 40] gives 20 and 30. The values follow x,
  // not size, so callers take the minimum and maximum themselves.
  const double lo = std::max(std::min(s.x1, s.x2), x0);
  const double hi = std::min(std::max(s.x1, s.x2), x1);
  if (lo > hi) return std::nullopt;
  // The interpolation below would divide by zero here.
  if (s.x1 == s.x2) {
    const double y = std::min(s.y1, s.y2);
    return std::pair{y, y};
  }
  auto y_at = [&](double x) { return s.y1 + (s.y2 - s.y1) * (x - s.x1) / (s.x2 - s.x1); };
  return std::pair{y_at(lo), y_at(hi)};
}

// An arrow waiting for its place. Only one of diff and cagr is set, as `difference` tells, and it
// points into the caller's vectors, which must not change during placement.
struct Item {
  std::string key;
  bool difference = true;
  const DiffEntry* diff = nullptr;
  const CagrEntry* cagr = nullptr;
  Side side = Side::Above;
  double span = 0;
  double label_along = 0;
  double from_x = 0;
  double to_x = 0;
  bool pinned = false;
};

// Only the limit on the arrow's own outer side is tested.
bool inside(const At& at, double top_limit, double bottom_limit) {
  if (at.side == Side::Below) return at.bounds.y + at.bounds.h <= bottom_limit;
  return at.bounds.y >= top_limit;
}

Shape shape_of(const At& at) { return Shape{at.segments, at.label, at.line_width, at.side}; }

}  // namespace

// Returns how far `a` must move away from the bars to clear `b` by `gap`, or 0 if nothing
// collides. It checks label against label and then, unless labels_only is set, each arrow's line
// against the other's label. Lines are not compared with each other. The gap is added only once
// there is an overlap, so labels that are merely close are left alone.
double lift_needed(const At& a, const Shape& b, bool labels_only, double gap) {
  const bool above = a.side == Side::Above;
  double need = 0;
  if (overlaps(a.label, b.label)) {
    // With gap 4, a label of `a` from 100 to 120 over a label of `b` starting at 110 needs 14: it
    // then ends at 106, 4 px above `b`.
    need = above ? gap + (a.label.y + a.label.h - b.label.y)
                 : gap + (b.label.y + b.label.h - a.label.y);
    need = std::max(need, 0.0);
  }
  if (!labels_only) {
    const double a_half = a.line_width / 2;
    for (const Segment& s : a.segments) {
      const auto ys = clipped_y(s, b.label.x, b.label.x + b.label.w);
      if (!ys) continue;
      const double lo = std::min(ys->first, ys->second);
      const double hi = std::max(ys->first, ys->second);
      if (lo - a_half < b.label.y + b.label.h && hi + a_half > b.label.y) {
        // The point of the line nearest the bars has to pass the label's far edge, hence hi when
        // moving up and lo when moving down.
        need = above ? std::max(need, gap + a_half + (hi - b.label.y))
                     : std::max(need, gap + a_half + (b.label.y + b.label.h - lo));
      }
    }
    const double b_half = b.line_width / 2;
    for (const Segment& s : b.segments) {
      const auto ys = clipped_y(s, a.label.x, a.label.x + a.label.w);
      if (!ys) continue;
      const double lo = std::min(ys->first, ys->second);
      const double hi = std::max(ys->first, ys->second);
      if (lo - b_half < a.label.y + a.label.h && hi + b_half > a.label.y) {
        need = above ? std::max(need, gap + b_half + (a.label.y + a.label.h - lo))
                     : std::max(need, gap + b_half + (hi - a.label.y));
      }
    }
  }
  // Tiny needs are raised to 1 px so that each lift makes real progress.
  return need > 0 ? std::max(need, 1.0) : 0.0;
}

Placed place_arrows(const Ctx& ctx, const std::vector<DiffEntry>& differences,
                    const std::vector<CagrEntry>& cagrs) {
  std::vector<Item> items;
  for (const DiffEntry& d : differences) {
    // An arrow whose bars cannot be found is left out of the result.
    auto at = diff_at(ctx, d, true, 0);
    if (!at) continue;
    Item it;
    it.key = d.key;
    it.difference = true;
    it.diff = &d;
    it.side = at->side;
    it.span = std::abs(at->diff->to_x - at->diff->from_x);
    it.pinned = d.input.bar_offset && *d.input.bar_offset != 0;
    items.push_back(std::move(it));
  }
  for (const CagrEntry& c : cagrs) {
    auto at = cagr_at(ctx, c.input, 0, c.input.label_at);
    if (!at) continue;
    Item it;
    it.key = c.key;
    it.difference = false;
    it.cagr = &c;
    it.side = at->side;
    it.from_x = at->cagr_geo->from_x;
    it.to_x = at->cagr_geo->to_x;
    it.span = std::abs(it.to_x - it.from_x);
    it.label_along = c.input.label_along;
    // An Across arrow is pinned because cagr() ignores lift for that side, so retrying could never
    // move it.
    it.pinned = at->side == Side::Across || (c.input.start_offset && *c.input.start_offset != 0) ||
                (c.input.end_offset && *c.input.end_offset != 0);
    items.push_back(std::move(it));
  }
  // Pinned arrows come first, since they cannot give way. Then differences precede CAGRs, and
  // among free arrows shorter spans stay closest to the bars. The key settles ties so the result
  // does not depend on input order, and total_cmp keeps the ordering valid even for NaN.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.pinned != b.pinned) return a.pinned;
    if (a.difference != b.difference) return a.difference;
    if (!a.pinned) {
      const int c = total_cmp(a.span, b.span);
      if (c != 0) return c < 0;
    }
    return a.key < b.key;
  });

  auto first_at = [&](const Item& it) -> std::optional<At> {
    if (it.difference) return diff_at(ctx, *it.diff, it.side == Side::Above, 0);
    return cagr_at(ctx, it.cagr->input, 0, it.cagr->input.label_at);
  };

  bool band = false;
  double top_limit = kInf;
  double bottom_limit = -kInf;
  if (ctx.lanes) {
    band = true;
    double min_above = kInf;
    double max_below = -kInf;
    bool any_above = false;
    bool any_below = false;
    for (const Item& it : items) {
      // Pinned arrows never move, so they do not shape the band.
      if (it.pinned) continue;
      auto at = first_at(it);
      if (!at) continue;
      if (at->side == Side::Above) {
        any_above = true;
        min_above = std::min(min_above, at->bounds.y);
      } else if (at->side == Side::Below) {
        any_below = true;
        max_below = std::max(max_below, at->bounds.y + at->bounds.h);
      }
    }
    double margin = ctx.lane_margin;
    // With arrows on both sides each gets at most half the pair margin: for margins of 100 and 160
    // that is 80.
    if (any_above && any_below) margin = std::min(ctx.lane_margin, ctx.pair_margin / 2);
    if (any_above) top_limit = min_above - margin;
    if (any_below) bottom_limit = max_below + margin;
  }

  Placed out;
  std::vector<Shape> placed;
  // Label positions along a CAGR line, nearest the middle first and alternating between its
  // halves.
  static constexpr double kFractions[] = {0.42, 0.58, 0.34, 0.66, 0.26, 0.74};
  for (const Item& it : items) {
    auto start = first_at(it);
    if (!start) continue;
    At at = std::move(*start);
    double gap = 4;
    bool labels_only = false;
    double lift = 0;
    std::size_t lifts = 0;
    // Gives the largest need against any single shape on the same side. Lifting by it may run into
    // another shape, which is why the caller repeats the test.
    auto need_of = [&](const At& a, bool only, double g, bool* any) {
      double need = 0;
      for (const Shape& s : placed) {
        if (s.side != a.side) continue;
        if (any != nullptr) *any = true;
        need = std::max(need, lift_needed(a, s, only, g));
      }
      return need;
    };
    if (!it.pinned) {
      for (std::size_t pass = 0; pass < kMaxPasses; ++pass) {
        bool any = false;
        const double need = need_of(at, labels_only, gap, &any);
        if (!any || need == 0) break;
        if (!it.difference) {
          std::optional<At> best;
          double best_mid = 0;
          const double half_span = std::abs(it.to_x - it.from_x) / 2;
          for (double f : kFractions) {
            // The label must stay 8 px short of both line ends. With a label of 60 and f 0.74, a
            // span of 200 gives 78 against 92 and fits, while a span of 120 gives 58.8 against 52
            // and is skipped.
            if (!(it.label_along / 2 + std::abs((f - 0.5) * (it.to_x - it.from_x)) <=
                  half_span - 8)) {
              continue;
            }
            // Sliding the label is tried at the current lift, before the arrow is raised any
            // further.
            auto c = cagr_at(ctx, it.cagr->input, lift, f);
            if (!c) continue;
            if (need_of(*c, labels_only, gap, nullptr) != 0) continue;
            if (band && !inside(*c, top_limit, bottom_limit)) continue;
            const double mid = (c->segments[0].y1 + c->segments[0].y2) / 2;
            // The candidate closest to the bars wins; differences up to 0.5 px keep the earlier,
            // more central one.
            const bool nearer =
                !best || (c->side == Side::Below ? mid < best_mid - 0.5 : mid > best_mid + 0.5);
            if (nearer) {
              best = std::move(c);
              best_mid = mid;
            }
          }
          if (best) {
            at = std::move(*best);
            break;
          }
        }
        // The need is added to the lift so far, and a CAGR label goes back to the middle.
        const double new_lift = lift + need;
        auto next = it.difference ? diff_at(ctx, *it.diff, it.side == Side::Above, new_lift)
                                  : cagr_at(ctx, it.cagr->input, new_lift, 0.5);
        if (!next) break;
        // A step that would leave the band is not taken at first. The gap shrinks from 4 to 1,
        // then lines are ignored and only labels must clear. If that is still not enough, the
        // arrow may leave the band.
        if (band && !inside(*next, top_limit, bottom_limit) &&
            inside(at, top_limit, bottom_limit) && !labels_only) {
          if (gap > 1) {
            gap = 1;
          } else {
            labels_only = true;
          }
          continue;
        }
        at = std::move(*next);
        lift = new_lift;
        ++lifts;
      }
    }
    // Only an arrow that stopped avoiding lines is tested again with them, to report what it still
    // touches.
    bool overlapping = false;
    if (labels_only) {
      for (const Shape& s : placed) {
        if (s.side == at.side && lift_needed(at, s, false, gap) > 0) overlapping = true;
      }
    }
    placed.push_back(shape_of(at));
    // Results come out in placement order, not input order, so callers match them by key.
    if (at.diff) {
      const DiffGeometry& g = *at.diff;
      PlacedDiff p;
      p.offsets = at.offsets;
      p.lifts = lifts;
      p.from_x = g.from_x;
      p.to_x = g.to_x;
      p.from_y = g.from_y;
      p.to_y = g.to_y;
      p.spine = g.spine;
      p.label_cx = g.label_cx;
      p.label = g.label;
      p.bounds = g.bounds;
      p.side = g.side;
      p.pinned = it.pinned;
      p.overlaps = overlapping;
      out.differences.emplace_back(it.key, p);
    } else if (at.cagr_geo) {
      PlacedCagr p;
      p.geometry = *at.cagr_geo;
      p.lift = at.lift;
      p.label_at = at.cagr_geo->label_at;
      p.lifts = lifts;
      p.pinned = it.pinned;
      p.overlaps = overlapping;
      out.cagrs.emplace_back(it.key, p);
    }
  }
  return out;
}

}  // namespace plv_pptx_engine::arrow_geometry
