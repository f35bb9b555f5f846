/*
 * Finds horizontal positions for vertical level arrows and cuts horizontal level lines around
 * labels. Each level arrow starts at its preferred spine and searches sideways in 2 px steps until
 * its label, line and connecting arms are free; it then becomes an obstacle for the next one. The
 * whole set is placed shortest first, and if some arrows find no room a second attempt in reverse
 * order is compared with the first. Line cutting is independent of this and reads only the bars
 * and obstacle entries in Ctx.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "plv_pptx_engine/arrow_geometry/lanes.h"
#include "rects.h"

namespace plv_pptx_engine::arrow_geometry {
namespace {

constexpr int kSteps = 80;  // 2 px steps up to 160 px

bool overlaps_any(const plv_pptx_scene::Rect& r, const std::vector<plv_pptx_scene::Rect>& list) {
  return std::any_of(list.begin(), list.end(),
                     [&](const plv_pptx_scene::Rect& o) { return overlaps(r, o); });
}

// Whether the segment, thickened by `half` across, passes through the box.
bool passes_through(const Segment& s, const plv_pptx_scene::Rect& box, double half) {
  const double bx1 = box.x + box.w;
  const double by1 = box.y + box.h;
  if (s.x1 == s.x2) {
    // The comparisons are strict, so a line that only touches the box edge does not pass through
    // it.
    return s.x1 > box.x && s.x1 < bx1 && std::min(s.y1, s.y2) - half < by1 &&
           std::max(s.y1, s.y2) + half > box.y;
  }
  const double lo = std::max(std::min(s.x1, s.x2), box.x);
  const double hi = std::min(std::max(s.x1, s.x2), bx1);
  if (!(lo < hi)) return false;
  auto y_at = [&](double x) { return s.y1 + (s.y2 - s.y1) * (x - s.x1) / (s.x2 - s.x1); };
  const double ya = y_at(lo);
  const double yb = y_at(hi);
  return std::min(ya, yb) - half < by1 && std::max(ya, yb) + half > box.y;
}

// Side 0 puts the label left of the line, 1 right of it, and other values centre it. For x 100,
// length 40 and gap 6, left is 54, 106 or 80. Vertically it is centred between the two levels.
plv_pptx_scene::Rect label_at(const LevelInput& l, double x) {
  double left = x - l.label_along / 2;
  if (l.side == 0) {
    left = x - l.gap - l.label_along;
  } else if (l.side == 1) {
    left = x + l.gap;
  }
  const double mid = (l.start_level + l.end_level) / 2;
  return plv_pptx_scene::Rect{left, mid - l.label_across / 2, l.label_along, l.label_across};
}

}  // namespace

std::pair<std::vector<std::pair<std::string, PlacedLevel>>, std::size_t> levels_in_order(
    const std::vector<Bar>& bars, const std::vector<LevelInput>& levels,
    const LevelObstacles& obstacles) {
  std::vector<plv_pptx_scene::Rect> fixed_labels;
  std::vector<plv_pptx_scene::Rect> bodies;
  // Labels and bar bodies are kept apart because they block different things: a level arrow's
  // label may lie over a bar, but its line may not.
  for (const Bar& b : bars) {
    if (b.total_box) fixed_labels.push_back(*b.total_box);
  }
  for (const Bar& b : bars) {
    const plv_pptx_scene::Rect r{b.x0, b.top, b.x1 - b.x0, b.bottom - b.top};
    if (b.obstacle) {
      fixed_labels.push_back(r);
    } else {
      bodies.push_back(r);
    }
  }
  // Working copies, so a second attempt with another order starts from the same obstacles.
  std::vector<plv_pptx_scene::Rect> taken = obstacles.labels;
  std::vector<Segment> drawn = obstacles.segments;
  std::vector<std::pair<std::string, PlacedLevel>> out;
  std::size_t unplaced = 0;
  std::vector<double> placed_shifts;

  for (const LevelInput& l : levels) {
    const double half = l.line_width / 2;
    const double lo = std::min(l.start_level, l.end_level);
    const double hi = std::max(l.start_level, l.end_level);
    auto free_at = [&](double x) {
      const plv_pptx_scene::Rect label = label_at(l, x);
      // The label keeps 4 px of air on every side from other labels and from lines already drawn.
      const plv_pptx_scene::Rect padded{label.x - 4, label.y - 4, label.w + 8, label.h + 8};
      if (overlaps_any(padded, fixed_labels) || overlaps_any(padded, taken)) return false;
      for (const Segment& s : drawn) {
        if (passes_through(s, padded, 0)) return false;
      }
      const plv_pptx_scene::Rect line{x - (half + 2), lo, 2 * (half + 2), hi - lo};
      if (overlaps_any(line, fixed_labels) || overlaps_any(line, taken)) return false;
      // Against bars the line gets no extra 2 px, so it may run right along a bar's edge.
      const plv_pptx_scene::Rect body_line{x - half, lo, 2 * half, hi - lo};
      if (overlaps_any(body_line, bodies)) return false;
      // The arms join each end to its bar at the same level. They move with x, so they are checked
      // again for every candidate, but only against the labels in `taken`.
      const std::pair<std::optional<double>, double> arms[] = {{l.start_along, l.start_level},
                                                               {l.end_along, l.end_level}};
      for (const auto& [from, level] : arms) {
        if (!from) continue;
        const Segment c{*from, level, x, level};
        for (const plv_pptx_scene::Rect& t : taken) {
          if (passes_through(c, t, half)) return false;
        }
      }
      return true;
    };
    std::optional<double> found;
    if (free_at(l.spine)) found = 0.0;
    // Tries +2, -2, +4, -4 and so on, so the smallest shift wins and right beats left at equal
    // distance. Direction 0 allows only left and 1 only right.
    for (int k = 1; k <= kSteps && !found; ++k) {
      const double d = 2.0 * k;
      if (l.direction != 0 && free_at(l.spine + d)) {
        found = d;
      } else if (l.direction != 1 && free_at(l.spine - d)) {
        found = -d;
      }
    }
    // An arrow without a free spot stays on its spine and is still recorded below, so later arrows
    // avoid it.
    if (!found) ++unplaced;
    const double shift = found.value_or(0.0);
    const double x = l.spine + shift;
    PlacedLevel p;
    p.key = l.key;
    p.label = label_at(l, x);
    p.segment = Segment{x, l.start_level, x, l.end_level};
    p.offset = shift;
    if (shift != 0) {
      // The lane counts earlier arrows shifted the same way: after shifts of 4 and -2, a shift of
      // 6 gets lane 2. Unshifted arrows do not count.
      std::size_t same = 0;
      for (double s : placed_shifts) {
        if (s != 0 && (s > 0) == (shift > 0)) ++same;
      }
      p.lane = 1 + same;
    }
    placed_shifts.push_back(shift);
    taken.push_back(p.label);
    drawn.push_back(p.segment);
    // Arms are recorded too, so that later labels do not land on them.
    if (l.start_along) drawn.push_back(Segment{*l.start_along, l.start_level, x, l.start_level});
    if (l.end_along) drawn.push_back(Segment{*l.end_along, l.end_level, x, l.end_level});
    out.emplace_back(l.key, std::move(p));
  }
  return {std::move(out), unplaced};
}

std::vector<std::pair<std::string, PlacedLevel>> place_level_arrows(
    const Ctx& ctx, const std::vector<LevelInput>& levels, const LevelObstacles& obstacles) {
  std::vector<LevelInput> order = levels;
  // Short arrows go first and so get the spots nearest their spines; the key makes ties
  // repeatable.
  std::stable_sort(order.begin(), order.end(), [](const LevelInput& a, const LevelInput& b) {
    const int c = total_cmp(std::abs(a.end_level - a.start_level),
                            std::abs(b.end_level - b.start_level));
    if (c != 0) return c < 0;
    return a.key < b.key;
  });
  auto first = levels_in_order(ctx.bars, order, obstacles);
  // The reversed order replaces the first result only if it leaves strictly fewer arrows unplaced.
  if (first.second > 0) {
    std::reverse(order.begin(), order.end());
    auto second = levels_in_order(ctx.bars, order, obstacles);
    if (second.second < first.second) return std::move(second.first);
  }
  return std::move(first.first);
}

// Returns the parts of the line at height y that stay visible between labels. A line from 0 to 100
// crossing a box from 40 to 60 gives 0 to 38 and 62 to 100. The result is empty if labels cover it
// all.
std::vector<std::pair<double, double>> level_line_segments(const Ctx& ctx, double xa, double xb,
                                                           double y) {
  const double lo = std::min(xa, xb);
  const double hi = std::max(xa, xb);
  std::vector<std::pair<double, double>> gaps;
  auto test = [&](double x0, double x1, double top, double bottom) {
    // Each box is widened by 2 px on all sides, and only boxes that reach the line count.
    if (top - 2 < y && y < bottom + 2 && x0 - 2 < hi && x1 + 2 > lo) {
      gaps.emplace_back(x0 - 2, x1 + 2);
    }
  };
  for (const Bar& b : ctx.bars) {
    if (b.total_box) {
      const plv_pptx_scene::Rect& r = *b.total_box;
      test(r.x, r.x + r.w, r.y, r.y + r.h);
    }
  }
  for (const Bar& b : ctx.bars) {
    if (b.obstacle) test(b.x0, b.x1, b.top, b.bottom);
  }
  // The sweep below needs the gaps in order of their start.
  std::stable_sort(gaps.begin(), gaps.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<double, double>> pieces;
  double cursor = lo;
  for (const auto& [start, end] : gaps) {
    if (cursor < start) pieces.emplace_back(cursor, start);
    // Taking the maximum keeps a gap nested in a wider one from moving the cursor back.
    cursor = std::max(cursor, end);
  }
  if (hi > cursor) pieces.emplace_back(cursor, hi);
  std::vector<std::pair<double, double>> out;
  for (const auto& p : pieces) {
    // Stubs shorter than 3 px are dropped.
    if (p.second - p.first >= 3) out.push_back(p);
  }
  return out;
}

}  // namespace plv_pptx_engine::arrow_geometry
