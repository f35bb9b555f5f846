// Pie outside labels, first stage: each quarter's labels start next to the
// horizontal (3 or 9 o'clock) and are stacked towards 12 or 6 o'clock so that
// none overlaps the previous one, each joined to its slice by a short
// diagonal and a horizontal elbow.
#include "plv_pptx_engine/pie/labels.h"

#include <algorithm>
#include <cmath>

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/js_math/total_order.h"
#include "plv_pptx_engine/label_placement/run_sort.h"
#include "units.h"

namespace plv_pptx_engine::pie {

namespace doc = plv_pptx_engine::document;

namespace {

// Grows the box until it also covers the points. Because fmin and fmax ignore a NaN operand, a NaN
// coordinate leaves the box as it was.
Box bounds_of(std::initializer_list<std::pair<double, double>> points, const Box& box) {
  double x0 = box.x;
  double y0 = box.y;
  double x1 = box.x + box.width;
  double y1 = box.y + box.height;
  for (const auto& [x, y] : points) {
    x0 = std::fmin(x0, x);
    y0 = std::fmin(y0, y);
    x1 = std::fmax(x1, x);
    y1 = std::fmax(y1, y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

std::pair<double, double> explode(const plv_json::Value& document, std::size_t index, double start,
                                  double end) {
  const plv_json::Value& list = doc::at(doc::at(document, "pie"), "explode");
  double e = 0;
  if (list.is_array() && index < list.size() && list[index].is_number()) {
    e = list[index].get<double>() * 20;
  }
  if (e == 0) return {0, 0};
  const double theta = (start + end) * 0.5 - kPi / 2;
  return {std::cos(theta) * e, std::sin(theta) * e};
}

// An override outside the slice is pulled to its nearer edge, so a leader always starts on its own
// slice. Without one the middle angle is used.
double label_angle(const plv_json::Value& document, std::size_t index, double start, double end) {
  const plv_json::Value& o =
      doc::at(doc::at(document, {"seriesLabels", "overrides"}), doc::index_key(index));
  if (o.is_object()) {
    if (const auto a = doc::number(doc::at(o, "angle"))) {
      // fmin/fmax keep a NaN or reversed span from stopping anything.
      return std::fmin(std::fmax(*a, start), end);
    }
  }
  return (start + end) * 0.5;
}

// The result is ordered by quarter and then by angle, not as the seeds came, so match entries by
// their index field.
std::vector<StackedLabel> stack(const std::vector<CalloutSeed>& seeds,
                                std::optional<std::pair<double, double>> bounds, double cx,
                                double cy, double radius) {
  struct Group {
    bool descending;
    bool upwards;
    bool right;
    std::vector<std::size_t> members;
  };
  // The quarters in clockwise order from 12 o'clock. The sort direction makes each one start at
  // the label nearest the horizontal and move away from it.
  Group groups[4] = {{true, true, true, {}},
                     {false, false, true, {}},
                     {true, false, false, {}},
                     {false, true, false, {}}};
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const double a = seeds[i].angle;
    // The last quarter also takes angles that pass none of the tests below, such as exactly 2 pi
    // or NaN, so no seed is lost.
    std::size_t g = 3;
    if (a >= 0 && a < kPi / 2) {
      g = 0;
    } else if (a >= kPi / 2 && a < kPi) {
      g = 1;
    } else if (a >= kPi && a < 3 * kPi / 2) {
      g = 2;
    }
    groups[g].members.push_back(i);
  }
  std::vector<StackedLabel> out;
  // The reserve is required for correctness: previous points into this vector, and a reallocation
  // would leave it dangling.
  out.reserve(seeds.size());
  const double m = radius + 15;
  for (Group& group : groups) {
    std::stable_sort(group.members.begin(), group.members.end(), [&](std::size_t x, std::size_t y) {
      const double ax = seeds[x].angle;
      const double ay = seeds[y].angle;
      return group.descending ? js_math::total_less(ay, ax) : js_math::total_less(ax, ay);
    });
    const double dir = group.right ? 1.0 : -1.0;
    int c = 0;
    const StackedLabel* previous = nullptr;
    for (std::size_t idx : group.members) {
      const CalloutSeed& s = seeds[idx];
      const double theta = s.angle - kPi / 2;
      const double gap = 0.2 * s.height;
      double y = cy + m * std::sin(theta);
      const double half = s.height * 0.5;
      double elbow = 20;
      // The elbow starts 15 px outside the rim and ignores the explosion, while the anchor on the
      // rim follows it.
      const double e = cx + m * std::cos(theta);
      const double anchor_x = cx + radius * std::cos(theta) + s.dx;
      if (previous) {
        const double pt = previous->group.y;
        const double pb = previous->group.y + previous->group.height;
        const double target = group.upwards ? std::fmin(y, pt - gap) : std::fmax(y, pb + gap);
        // If clearing the previous label would move this one by more than half its height, it is
        // placed level with that group's edge and further out instead. For example, height 20, y
        // 100 and a previous top of 90 give a target of 86; the move of 14 exceeds 10, so y
        // becomes 90. After two such placements in a row the next label is moved to its target.
        if (c < 2 && std::fabs(target - y) > half) {
          y = group.upwards ? pt : pb;
          c = c + 1;
          elbow = 30;
          if (y - half < pb && y + half > pt) {
            const double end20 = e + dir * 20;
            const double box_l = group.right ? end20 + gap : end20 - gap - s.width;
            const double box_r = box_l + s.width;
            const double span_l = std::fmin(std::fmin(std::fmin(anchor_x, e), end20), box_l);
            const double span_r = std::fmax(std::fmax(std::fmax(anchor_x, e), end20), box_r);
            const double prev_l = previous->group.x;
            const double prev_r = previous->group.x + previous->group.width;
            // Where the two would also overlap sideways, the elbow is made long enough to pass the
            // previous group: a width of 80 and an elbow of 20 give 110.
            if (std::fmin(span_r, prev_r) > std::fmax(span_l, prev_l)) {
              elbow = previous->group.width + previous->elbow + 10;
            }
          }
        } else {
          c = 0;
          y = target;
          elbow = 20;
        }
      }
      StackedLabel l;
      l.index = s.index;
      l.right = group.right;
      l.anchor = {anchor_x, cy + radius * std::sin(theta) + s.dy};
      // Recomputes every position that depends on y and elbow, which it reads by reference. Call
      // it again after changing either one, or the label and its group box go stale.
      auto lay = [&]() {
        const double end = e + dir * elbow;
        l.text_x = group.right ? end + gap : end - gap;
        l.elbow = elbow;
        l.y = y;
        l.elbow_start = {e, y};
        l.elbow_end = {end, y};
        l.label = {group.right ? l.text_x : l.text_x - s.width, y - half, s.width, s.height};
        l.group = bounds_of({l.anchor, l.elbow_start, l.elbow_end}, l.label);
      };
      lay();
      if (previous) {
        const Box& p = previous->label;
        const double top = l.label.y;
        const double bottom = l.label.y + l.label.height;
        // A second check on the label boxes themselves, with a clearance of 6 px. It corrects y
        // alone and keeps the elbow.
        if (top < p.y + p.height + 6 && l.label.x < p.x + p.width && p.y < bottom + 6 &&
            p.x < l.label.x + l.label.width) {
          y = group.upwards ? p.y - 6 - half : p.y + p.height + 6 + half;
          lay();
        }
      }
      if (bounds) {
        const double right_edge = l.group.x + l.group.width;
        if (group.right && right_edge > bounds->second) {
          // The elbow is shortened by the overflow, but not below 5 px: 30 with an overflow of 12
          // becomes 18. This comes last because the earlier steps may have lengthened it.
          elbow = std::fmax(elbow + (bounds->second - right_edge), 5.0);
          lay();
        } else if (!group.right && l.group.x < bounds->first) {
          elbow = std::fmax(elbow + (l.group.x - bounds->first), 5.0);
          lay();
        }
      }
      out.push_back(l);
      // Points at the stored copy, as the local label ends with this iteration.
      previous = &out.back();
    }
  }
  return out;
}

}  // namespace plv_pptx_engine::pie
