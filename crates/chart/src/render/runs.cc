// Series lines: thinning long polylines, splitting at gaps and smoothing.

#include <algorithm>
#include <cmath>

#include "cellwright_chart/render.h"

namespace cellwright_chart::render {

namespace {

// The point count above which a run is thinned, and the rough number of points smoothing aims for.
constexpr std::size_t kRunLimit = 2000;
constexpr std::size_t kSmoothBudget = 4000;

}  // namespace

// Thins by whole-unit x columns, keeping each column's first, last, lowest and highest point so
// that spikes survive. Columns are formed from neighbours in list order, so a line that turns back
// keeps its shape.
std::vector<Point> decimate(const std::vector<Point>& points, std::size_t max) {
  if (points.size() <= max) return points;
  std::vector<Point> cols;
  std::size_t i = 0;
  while (i < points.size()) {
    const float key = std::floor(points[i].x);
    std::size_t j = i + 1, lo = i, hi = i;
    while (j < points.size() && std::floor(points[j].x) == key) {
      if (points[j].y < points[lo].y) lo = j;
      if (points[j].y > points[hi].y) hi = j;
      ++j;
    }
    // The four roles in list order, each point once.
    std::size_t picks[4] = {i, lo, hi, j - 1};
    // Sorting restores drawing order and puts equal indices side by side for the duplicate test.
    std::sort(picks, picks + 4);
    for (int k = 0; k < 4; ++k)
      if (k == 0 || picks[k] != picks[k - 1]) cols.push_back(points[picks[k]]);
    // A NaN x never equals itself: it forms a column of one point.
    i = j;
  }
  if (cols.size() <= 4 * max) return cols;
  // Falls back to plain skipping: with max 2000, 10000 points give a step of 3 and 3334 points.
  // The end point is added back if skipped.
  const std::size_t s = cols.size() / (2 * max) + 1;
  std::vector<Point> out;
  for (std::size_t k = 0; k < cols.size(); k += s) out.push_back(cols[k]);
  if (!(out.back() == cols.back())) out.push_back(cols.back());
  return out;
}

namespace {

// Catmull-Rom curve through the points; it needs at least one point, as v divides the budget. 100
// points get 40 steps per segment, 10 get the cap of 100, and from 2001 up the step is 1, which
// adds no points.
std::vector<Point> smooth(const std::vector<Point>& p, const Box& clip) {
  const std::size_t v = p.size();
  const std::size_t c = v <= kSmoothBudget ? std::min<std::size_t>(kSmoothBudget / v, 100) : 1;
  const float x0 = std::min(clip.x, clip.x + clip.w), x1 = std::max(clip.x, clip.x + clip.w);
  const float y0 = std::min(clip.y, clip.y + clip.h), y1 = std::max(clip.y, clip.y + clip.h);
  // The curve can overshoot its points, so results are held inside the clip box.
  auto clamp = [&](Point q) { return Point{std::clamp(q.x, x0, x1), std::clamp(q.y, y0, y1)}; };
  std::vector<Point> out;
  out.reserve((v - 1) * c + 1);
  for (std::size_t k = 0; k + 1 < v; ++k) {
    // The end points stand in for their missing outer neighbours.
    const Point P0 = p[k == 0 ? 0 : k - 1], P1 = p[k], P2 = p[k + 1],
                P3 = p[std::min(k + 2, v - 1)];
    for (std::size_t j = 0; j < c; ++j) {
      const float s = static_cast<float>(j) / static_cast<float>(c), s2 = s * s, s3 = s2 * s;
      auto f = [&](float a0, float a1, float a2, float a3) {
        return 0.5f * (2 * a1 + (a2 - a0) * s + (2 * a0 - 5 * a1 + 4 * a2 - a3) * s2 +
                       (3 * a1 - a0 - 3 * a2 + a3) * s3);
      };
      out.push_back(clamp({f(P0.x, P1.x, P2.x, P3.x), f(P0.y, P1.y, P2.y, P3.y)}));
    }
  }
  out.push_back(clamp(p.back()));
  return out;
}

}  // namespace

void draw_runs(Ctx& ctx, const std::vector<RunPoint>& points, Rgba colour,
               const RunOptions& options, float width) {
  std::vector<Point> run;
  // A run of one point draws no line. Thinning comes first to bound the work of smoothing.
  auto close = [&] {
    if (run.size() >= 2) {
      std::vector<Point> d = decimate(run, kRunLimit);
      if (options.smooth && d.size() > 2) d = smooth(d, options.clip);
      ctx.line(std::move(d), colour, width);
    }
    run.clear();
  };
  for (const RunPoint& p : points) {
    if (p.present) {
      run.push_back({p.x, p.y});
    } else {
      close();
    }
  }
  // The last run has no gap after it to close it.
  close();
}

}  // namespace cellwright_chart::render
