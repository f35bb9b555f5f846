// Pie outside labels, second stage: the stacked guess goes through the label
// placement engine, then each side is spaced evenly inside the drawable area,
// labels near 12 and 6 o'clock are pulled towards the pie, labels leaving the
// area are shortened, and each label gets a radial or elbowed leader that is
// untangled from its neighbours and starts with a short radial stub.
#include "plv_pptx_engine/pie/outside.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/label_placement/placement.h"
#include "plv_pptx_engine/model/chart.h"
#include "units.h"

namespace plv_pptx_engine::pie {

namespace doc = plv_pptx_engine::document;
namespace lp = label_placement;

namespace {

// An arc point per 0.05 rad; a longer span than a full turn (from a document
// with an infinite value) would otherwise ask for unbounded points.
constexpr double kMaxArcPoints = 200;

using Pt = std::pair<double, double>;
using Polygon = std::vector<Pt>;

// A NaN `v` becomes `lo`, because fmax returns the operand that is a number. If the bounds are
// reversed (`lo` > `hi`), the result is `hi`, which std::clamp would leave undefined.
double clamp(double v, double lo, double hi) { return std::fmin(std::fmax(v, lo), hi); }

// Cross product of ab and ac: its sign tells on which side of the line through a and b the point c
// lies, and zero means the three are collinear.
double orient(const Pt& a, const Pt& b, const Pt& c) {
  return (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
}

// True only for a proper crossing: each segment must have its ends strictly on both sides of the
// other. Segments that merely touch, share an end or overlap along one line give a zero product
// and do not count, so leaders that meet at a point are not treated as tangled.
bool segments_cross(const Pt& a, const Pt& b, const Pt& c, const Pt& d) {
  return orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0;
}

bool polylines_cross(const std::vector<Pt>& p, const std::vector<Pt>& q) {
  for (std::size_t i = 1; i < p.size(); ++i) {
    for (std::size_t j = 1; j < q.size(); ++j) {
      if (segments_cross(p[i - 1], p[i], q[j - 1], q[j])) return true;
    }
  }
  return false;
}

// Raises `c` so that a box around each line y clears every obstacle edge
// that crosses it by `margin`.
double raise_for(double c, const std::vector<Polygon>& obstacles, double y, double margin,
                 double side, double cx) {
  const double lines[3] = {y - margin, y, y + margin};
  for (const Polygon& poly : obstacles) {
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const Pt& a = poly[i];
      const Pt& b = poly[(i + 1) % poly.size()];
      // A horizontal edge would divide by zero below. Its two ends are still tested as ends of the
      // neighbouring edges, since a product of zero passes the next check.
      if (a.second == b.second) continue;
      for (const double line : lines) {
        if ((a.second - line) * (b.second - line) > 0) continue;
        const double x = a.first + (line - a.second) / (b.second - a.second) * (b.first - a.first);
        // `side * (x - cx)` is the distance from the pie's centre line towards the label's side.
        // With margin 12 on the right, an edge met 90 beyond `cx` raises `c` to at least 102; the
        // same edge gives -78 for the left side and changes nothing.
        c = std::fmax(c, margin + side * (x - cx));
      }
    }
  }
  return c;
}

// State of one label while `solve` runs. `seed` and `stacked` point into the caller's vectors and
// own nothing. `x` and `y` are the centre of the box, whereas the finished Callout stores its top
// left corner.
struct Work {
  const CalloutSeed* seed = nullptr;
  const StackedLabel* stacked = nullptr;
  std::string text;
  double w = 0;
  double h = 0;
  double y0 = 0;
  double side = 1;
  double theta = 0;
  double x = 0;  // centre
  double y = 0;
  std::optional<std::pair<double, double>> manual;
};

}  // namespace

// The stages depend on their order: spacing fixes the heights, x and the final text follow from
// the height, leaders are drawn to the final boxes, untangling may push boxes outward, and stubs
// come last because they add a point to the leaders. The result keeps the order of `stacked`.
std::vector<Callout> solve(const bar::Inputs& inputs, const std::vector<CalloutSeed>& seeds,
                           const PartsMap& parts, const std::vector<StackedLabel>& stacked,
                           double plot_width, double plot_height, const PieGeometry& pie,
                           const Area& area, const Fonts& fonts) {
  const plv_json::Value& doc = inputs.chart.document;
  const double left = area.left;
  const double top = area.top;
  const double right = area.left + area.width;
  const double bottom = area.top + area.height;
  const double cx = pie.cx;
  const double cy = pie.cy;
  const double r = pie.radius;

  std::vector<Work> work;
  work.reserve(stacked.size());
  for (const StackedLabel& s : stacked) {
    const auto seed = std::find_if(seeds.begin(), seeds.end(),
                                   [&](const CalloutSeed& c) { return c.index == s.index; });
    // Labels without a seed or without parts are dropped here, which is what lets the later
    // `parts.at` calls and the seed lookup in the stub stage go unchecked.
    if (seed == seeds.end() || parts.count(s.index) == 0) continue;
    Work wk;
    wk.seed = &*seed;
    wk.stacked = &s;
    wk.side = s.right ? 1 : -1;
    // Seed angles start at 12 o'clock and run clockwise, while y grows downwards. Angle 0 becomes
    // -pi/2, whose sine of -1 points up.
    wk.theta = seed->angle - kPi / 2;
    work.push_back(std::move(wk));
  }

  std::vector<Polygon> obstacles;
  for (const Work& wk : work) {
    const CalloutSeed& s = *wk.seed;
    // A slice that was not moved lies within the pie circle, which `clearance` handles by formula,
    // so only moved slices need a polygon.
    if (s.dx == 0 && s.dy == 0) continue;
    const double ex = cx + s.dx;
    const double ey = cy + s.dy;
    const double span = s.end - s.start;
    const double steps = std::ceil(span / 0.05);
    // A span of 0.52 gives 10.4, so 11 steps and 12 arc points after the tip. A span that is not
    // finite falls back to 2 steps, so the loop below ends.
    const double n = std::isfinite(steps) ? std::fmin(std::fmax(steps, 2), kMaxArcPoints) : 2;
    Polygon poly{{ex, ey}};
    for (double m = 0; m <= n; m += 1) {
      const double a = s.start + span * m / n - kPi / 2;
      poly.emplace_back(ex + r * std::cos(a), ey + r * std::sin(a));
    }
    obstacles.push_back(std::move(poly));
  }
  // Distance from the pie's centre line that a label at height `y` must keep: half the chord of a
  // circle of radius r + margin, then raised past moved slices. With r = 100 and margin 12 it is
  // 112 level with the centre. Above or below that circle the square root is 0 and the margin
  // itself remains.
  const auto clearance = [&](double y, double side, double margin) {
    const double d = (r + margin) * (r + margin) - (y - cy) * (y - cy);
    const double c = std::fmax(margin, std::sqrt(std::fmax(d, 0)));
    return raise_for(c, obstacles, y, margin, side, cx);
  };

  // Seeding the placement engine from the stacked guess.
  std::vector<lp::Label> labels;
  labels.reserve(work.size());
  for (Work& wk : work) {
    const CalloutSeed& s = *wk.seed;
    // The height the label would like, 15 outside the rim at the slice's middle. It is kept
    // because the spacing stage sorts the labels by it.
    wk.y0 = cy + (r + 15) * std::sin(wk.theta);
    const double k = clearance(wk.y0, wk.side, 12);
    const double room = (wk.side > 0 ? right - (cx + k) : cx - k - left) - 4;
    // The width limit does not drop below the smaller of 30 and a fifth of the canvas width, even
    // when `room` is tiny or negative. A canvas 400 wide gives a floor of 30, one 100 wide a floor
    // of 20.
    const MeasuredLabel m = truncate_parts(
        inputs, parts.at(s.index), fonts,
        std::fmax(std::fmin(0.2 * inputs.chart.canvas_width, 30), room));
    wk.text = m.text;
    wk.w = m.width;
    wk.h = m.height;
    lp::Label label;
    label.shape = lp::MarkShape::rectangle();
    label.slot = s.index;
    label.pie = lp::PieShelf{cx, cy, r + std::sqrt(s.dx * s.dx + s.dy * s.dy), wk.side};
    label.anchor = {cx + wk.side * (k + wk.w * 0.5), wk.y0};
    // The start offset is the stacked centre minus the anchor, so the anchor plus this offset is
    // the stacked guess again. The half sizes use the text measured just now.
    label.start = lp::StartOffset{wk.stacked->label.x + wk.w * 0.5 - label.anchor.x,
                                  wk.stacked->label.y + wk.h * 0.5 - wk.y0, true};
    label.w = wk.w;
    label.h = wk.h;
    label.kind = 0;
    labels.push_back(label);
  }
  const std::vector<lp::State> states = lp::layout_labels(
      labels, {}, plv_pptx_scene::Edges{left, top, right, bottom}, lp::Preset::pie());
  for (std::size_t i = 0; i < work.size() && i < states.size(); ++i) {
    work[i].x = states[i].pos.x;
    work[i].y = states[i].pos.y;
  }
  // Read before the spacing, because labels with a manual offset must neither take a slot in a
  // column nor push others.
  for (Work& wk : work) wk.manual = manual_offset(doc, wk.seed->index, plot_width, plot_height);

  // Even spacing of each side, right first.
  for (const double side : {1.0, -1.0}) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < work.size(); ++i) {
      if (work[i].side == side && !work[i].manual) order.push_back(i);
    }
    if (order.empty()) continue;
    // Heights and labels are sorted separately, so the k-th label by wished height gets the k-th
    // placed height. If A wishes 50 and B 80 but the engine put them at 90 and 60, A gets 60 and B
    // gets 90, which keeps the labels in slice order.
    std::vector<double> ys;
    for (const std::size_t i : order) ys.push_back(work[i].y);
    std::stable_sort(ys.begin(), ys.end(), [](double a, double b) { return a < b; });
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return work[a].y0 < work[b].y0; });
    std::vector<double> y = ys;
    std::vector<double> half;
    // Must follow the sort of `order`, since half[k] has to belong to the label that receives
    // y[k].
    for (const std::size_t i : order) half.push_back(work[i].h * 0.5);
    const std::size_t n = order.size();
    // Pushes each label down until 2 units separate it from the one above. Two labels 16 high at
    // 100 and 105 end at 100 and 118.
    const auto downward = [&]() {
      for (std::size_t k = 0; k + 1 < n; ++k) {
        y[k + 1] = std::fmax(y[k + 1], y[k] + half[k] + half[k + 1] + 2);
      }
    };
    downward();
    // The last label is held above the bottom edge, and the loop then pushes the others up as far
    // as needed. `k-- > 0` tests before decrementing, so the unsigned index does not wrap into the
    // body; `n` is at least 1 here.
    y[n - 1] = std::fmin(y[n - 1], bottom - half[n - 1]);
    for (std::size_t k = n - 1; k-- > 0;) {
      y[k] = std::fmin(y[k], y[k + 1] - half[k + 1] - half[k] - 2);
    }
    // If the upward pass pushed the first label over the top, the top edge wins and the column is
    // laid out downwards once more.
    if (y[0] < top + half[0]) {
      y[0] = top + half[0];
      downward();
    }
    for (std::size_t k = 0; k < n; ++k) {
      Work& wk = work[order[k]];
      const CalloutSeed& s = *wk.seed;
      double yk = y[k];
      // The engine's x is not used for these labels: the height may have changed, so the distance
      // from the pie is worked out afresh with a margin of 12.
      const double d12 = (r + 12) * (r + 12) - (yk - cy) * (yk - cy);
      double c = std::fmax(std::sqrt(std::fmax(d12, 0)), 12);
      c = raise_for(c, obstacles, yk, 12, side, cx);
      double x = cx + side * (wk.w * 0.5 + c);

      const double sin_t = std::sin(wk.theta);
      const double cos_t = std::cos(wk.theta);
      // Holds within roughly 45 degrees of 12 or 6 o'clock, where a label can sit above or below
      // its slice instead of beside the pie.
      if (std::fabs(sin_t) > 0.7) {
        const bool top_label = sin_t < 0;
        const double edge = top_label ? yk + wk.h * 0.5 : yk - wk.h * 0.5;
        // Distance along the slice's ray, from its own moved centre, to a point 2 short of the
        // label's facing edge. For a top label with cy = 200, no offset, sin_t = -1 and edge = 80,
        // it is (82 - 200) / -1 = 118, which passes the test for r = 100.
        const double t = top_label ? (edge + 2 - (cy + s.dy)) / sin_t
                                   : (edge - 2 - (cy + s.dy)) / sin_t;
        if (t >= r + 6) {
          // Centres the label so that the ray meets it a little inside its inner end, by a quarter
          // of the width but at most 6. A label 40 wide has its centre 14 further out than the
          // meeting point.
          const double xc =
              side * (wk.w * 0.5 - std::fmin(wk.w * 0.25, 6)) + cx + s.dx + cos_t * t;
          const double near = xc - side * wk.w * 0.5;
          // The move is taken only if it brings the label inward and leaves its inner end at least
          // 6 from the centre line on its own side.
          bool take = side * (xc - x) < 0 && side * (near - cx) >= 6;
          const bool clear = top_label ? edge < cy - r - 2 : edge > cy + r + 2;
          // When the facing edge is not yet 2 beyond the top or bottom of the circle, the inner
          // end must also clear the chord at that height and any moved slices.
          if (take && !clear) {
            const double d2 = (r + 2) * (r + 2) - (edge - cy) * (edge - cy);
            double d = std::fmax(std::sqrt(std::fmax(d2, 0)), 2);
            d = raise_for(d, obstacles, edge, 2, side, cx);
            take = d <= side * (near - cx);
          }
          if (take) x = xc;
        }
      }

      const double o = side > 0 ? x + wk.w * 0.5 - right : left - (x - wk.w * 0.5);
      if (o > 0.5) {
        const MeasuredLabel m =
            truncate_parts(inputs, parts.at(s.index), fonts, std::fmax(wk.w - o, 30));
        if (m.width < wk.w) {
          // Shifting by half the lost width keeps the inner end where it was; only the outer end
          // moves in.
          x -= side * (wk.w - m.width) * 0.5;
          wk.text = m.text;
          wk.w = m.width;
        }
        x = clamp(x, left + wk.w * 0.5, right - wk.w * 0.5);
      }
      wk.x = x;
      wk.y = yk;
    }
  }

  // Leaders.
  std::vector<Callout> out;
  out.reserve(work.size());
  for (Work& wk : work) {
    const CalloutSeed& s = *wk.seed;
    const double ex = cx + s.dx;
    const double ey = cy + s.dy;
    const Pt a{ex + r * std::cos(wk.theta), ey + r * std::sin(wk.theta)};
    double x = wk.x;
    double y = wk.y;
    double side = wk.side;
    const double w = wk.w;
    const double h = wk.h;
    // A manual offset runs from the rim point at the slice's middle to the label's centre. The
    // side is derived again, because the label may now lie across the centre line.
    if (wk.manual) {
      y = clamp(a.second + wk.manual->second, top + h * 0.5, bottom - h * 0.5);
      x = clamp(a.first + wk.manual->first, left + w * 0.5, right - w * 0.5);
      side = cx <= x ? 1 : -1;
    }

    double b = 0;
    const auto angle = doc::number(doc::at(
        doc::at(doc::at(doc, {"seriesLabels", "overrides"}), doc::index_key(s.index)), "angle"));
    // The override only decides the branch: if it lies strictly inside the slice, the leader
    // starts at `s.angle`.
    if (angle && *angle > s.start && *angle < s.end) {
      b = s.angle;
    } else {
      // Angle at which a circle 6 outside the rim is level with the label. The clamp keeps acos
      // defined for labels above or below that circle. Level with the centre this gives pi/2 on
      // the right and 3 pi/2 on the left.
      double phi = std::acos(clamp((cy - (y - s.dy)) / (r + 6), -1, 1));
      if (side < 0) phi = 2 * kPi - phi;
      // Shifts phi by whole turns to the one nearest the slice's middle, then keeps it 5% of the
      // span away from both ends. For a slice from -0.4 to 0.2, phi = 6.1 becomes about -0.18.
      b = clamp(phi + std::floor(((s.start + s.end) * 0.5 - phi) / (2 * kPi) + 0.5) * (2 * kPi),
                s.start + 0.05 * (s.end - s.start), s.end - 0.05 * (s.end - s.start));
    }
    const Pt p{ex + r * std::cos(b - kPi / 2), ey + r * std::sin(b - kPi / 2)};

    std::vector<Pt> leader;
    std::optional<double> ty;
    // `ty` is set only when the label lies wholly beyond the rim point, away from the pie's
    // centre. Then a straight radial leader ending 2 short of the label is tried first.
    if (a.second < y - h * 0.5 - 2 && a.second > cy) {
      ty = y - h * 0.5 - 2;
    } else if (a.second > y + h * 0.5 + 2 && a.second < cy) {
      ty = y + h * 0.5 + 2;
    }
    if (ty) {
      const double len = std::hypot(a.first - ex, a.second - ey);
      const double ux = (a.first - ex) / len;
      const double uy = (a.second - ey) / len;
      if (std::fabs(uy) >= 0.001) {
        const double t = (*ty - ey) / uy;
        if (t >= r + 2) {
          const double xt = ex + ux * t;
          const double i = std::fmin(w * 0.25, 6);
          // The ray must land on the label's width, inset at both ends, with 0.5 of tolerance.
          // Otherwise `leader` stays empty and the elbow below is used.
          if (xt >= x - w * 0.5 + i - 0.5 && xt <= x + w * 0.5 - i + 0.5) {
            leader = {a, {xt, *ty}};
          }
        }
      }
    }
    if (leader.empty()) {
      const double near = x - side * w * 0.5 - side * 0.2 * h;
      const double len = std::hypot(p.first - ex, p.second - ey);
      const double vx = (p.first - ex) / len;
      const double vy = (p.second - ey) / len;
      std::optional<double> xe;
      if (std::fabs(vy) >= 0.001) {
        const double t = (y - ey) / vy;
        const double xr = ex + vx * t;
        // Preferred bend: where the radial line through `p` reaches the label's height, provided
        // that is outside the rim and not past the leader's end.
        if (t >= r + 2 && side * (near - xr) >= 0) xe = xr;
      }
      if (!xe) {
        // Otherwise the bend sits 6 clear of the pie, but no further out than the leader's end at
        // the label.
        const double xc = cx + side * clearance(y, side, 6);
        xe = side > 0 ? std::fmin(xc, near) : std::fmax(xc, near);
      }
      leader = {p, {*xe, y}, {near, y}};
    }

    Callout c;
    c.text = wk.text;
    c.leader = std::move(leader);
    c.index = s.index;
    c.x = x - w * 0.5;
    c.y = y - h * 0.5;
    c.width = w;
    c.height = h;
    c.side = side;
    c.gap = 0.2 * h;
    c.right = side > 0;
    c.manual = wk.manual.has_value();
    out.push_back(std::move(c));
  }

  // Untangling crossed elbow leaders, each side on its own.
  for (const bool on_right : {true, false}) {
    std::vector<std::size_t> list;
    for (std::size_t i = 0; i < out.size(); ++i) {
      // Three points mark an elbow. Straight leaders and manual labels stay as they are and are
      // not looked at when a group is rerouted.
      if (out[i].right == on_right && out[i].leader.size() == 3 && !out[i].manual) {
        list.push_back(i);
      }
    }
    std::stable_sort(list.begin(), list.end(),
                     [&](std::size_t a, std::size_t b) { return out[a].y < out[b].y; });
    const double side = on_right ? 1 : -1;
    // Rerouting one group can make it cross a neighbour outside the group, so the side is scanned
    // again, at most three times.
    for (int pass = 0; pass < 3; ++pass) {
      bool changed = false;
      std::size_t i = 0;
      while (i < list.size()) {
        std::vector<std::size_t> group{list[i]};
        std::size_t j = i + 1;
        // The group grows while the next label down crosses the last member, so a chain of 1 with
        // 2 and 2 with 3 gives one group of three.
        while (j < list.size() && polylines_cross(out[list[j]].leader, out[group.back()].leader)) {
          group.push_back(list[j]);
          ++j;
        }
        if (group.size() < 2) {
          ++i;
          continue;
        }
        double x0 = out[group.front()].leader[1].first;
        for (const std::size_t g : group) {
          const double gx = out[g].leader[1].first;
          x0 = on_right ? std::fmax(x0, gx) : std::fmin(x0, gx);
        }
        struct Reroute {
          std::vector<Pt> leader;
          double x = 0;
        };
        std::optional<std::vector<Reroute>> previous;
        std::optional<std::vector<Reroute>> chosen;
        // Tries one shared bend column for the whole group, moving outward 4 at a time from the
        // outermost bend. On the right with x0 = 300 the columns are 300, 304 and so on up to 340.
        for (int q = 0; q <= 10; ++q) {
          const double column = x0 + side * 4 * q;
          std::vector<Reroute> attempt;
          bool outside = false;
          for (const std::size_t g : group) {
            const Callout& c = out[g];
            const double yc = c.y + c.height * 0.5;
            const double third = c.leader[2].first;
            // The leader's end, and with it the label, moves outward only once the column has
            // passed it.
            const double end = on_right ? std::fmax(third, column) : std::fmin(third, column);
            Reroute rr;
            rr.leader = {c.leader[0], {column, yc}, {end, yc}};
            rr.x = on_right ? end + c.gap : end - c.gap - c.width;
            if (rr.x < left - 0.5 || rr.x + c.width > right + 0.5) outside = true;
            attempt.push_back(std::move(rr));
          }
          if (outside) {
            // Falls back to the last column that still fitted, though its leaders cross. If even
            // the first did not fit, `previous` is empty and the group stays unchanged.
            chosen = std::move(previous);
            break;
          }
          bool crossing = false;
          for (std::size_t u = 0; u < attempt.size() && !crossing; ++u) {
            for (std::size_t v = u + 1; v < attempt.size() && !crossing; ++v) {
              crossing = polylines_cross(attempt[u].leader, attempt[v].leader);
            }
          }
          if (!crossing || q == 10) {
            chosen = std::move(attempt);
            break;
          }
          previous = std::move(attempt);
        }
        if (chosen) {
          for (std::size_t g = 0; g < group.size(); ++g) {
            Callout& c = out[group[g]];
            Reroute& rr = (*chosen)[g];
            if (c.leader != rr.leader || c.x != rr.x) changed = true;
            c.leader = std::move(rr.leader);
            c.x = rr.x;
          }
        }
        i = j;
      }
      if (!changed) break;
    }
  }

  // Radial stubs at the slice edge.
  for (std::size_t i = 0; i < out.size(); ++i) {
    Callout& c = out[i];
    if (c.leader.size() < 2) continue;
    const auto seed = std::find_if(seeds.begin(), seeds.end(),
                                   [&](const CalloutSeed& s) { return s.index == c.index; });
    // The lookup finds a seed, since each callout was built from one with the same index.
    const double ex = cx + seed->dx;
    const double ey = cy + seed->dy;
    const Pt p0 = c.leader[0];
    const Pt p1 = c.leader[1];
    const double len = std::hypot(p0.first - ex, p0.second - ey);
    if (!(len > 0)) continue;
    const double ux = (p0.first - ex) / len;
    const double uy = (p0.second - ey) / len;
    // The cross product with a unit vector is the distance of the next point from the radial line.
    // Below 1 the leader already starts radially and needs no stub.
    if (std::fabs(uy * (p1.first - p0.first) - ux * (p1.second - p0.second)) < 1) continue;
    const double along = ux * (p1.first - p0.first) + uy * (p1.second - p0.second);
    for (const double cap : {8.0, 4.0}) {
      // The stub covers at most 80% of the way the next point lies along the ray. With `along` = 6
      // it is 4.8, then 4 if that crosses another leader; with 2 it would be 1.6, too short to
      // draw. A leader that turns back has a negative `along` and gets none.
      const double length = std::fmin(cap, 0.8 * along);
      if (!(length >= 2)) break;
      std::vector<Pt> candidate = c.leader;
      candidate.insert(candidate.begin() + 1, {p0.first + ux * length, p0.second + uy * length});
      bool crosses = false;
      for (std::size_t k = 0; k < out.size() && !crosses; ++k) {
        // Compared with the current leaders, so stubs already added to earlier callouts count too.
        if (k != i) crosses = polylines_cross(candidate, out[k].leader);
      }
      if (!crosses) {
        c.leader = std::move(candidate);
        break;
      }
    }
  }
  return out;
}

}  // namespace plv_pptx_engine::pie
