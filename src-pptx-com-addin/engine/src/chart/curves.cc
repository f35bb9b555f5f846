// Curve interpolation of line and area series. Every curve span is a cubic
// Bézier flattened into 12 straight line-to commands, so the scene never
// carries curve commands and every consumer draws the same polyline.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "plv_pptx_engine/chart/area_paths.h"

namespace plv_pptx_engine::chart {
namespace {

using plv_pptx_scene::PathSeg;

// A line through 100 points has 99 spans and so 1188 line commands when curved. The sampling and
// the reserved room both follow this number.
constexpr int kStepsPerSpan = 12;

// The current point: the end of the path's last point command, or
// `fallback` for an empty path.
CurvePoint current_point(const std::vector<PathSeg>& path, CurvePoint fallback) {
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    // A close command is passed over, as it brings no end point of its own.
    if (it->op != PathSeg::Op::Close) return {it->x, it->y};
  }
  return fallback;
}

// One cubic span from the current point (`from` when the path is empty) to
// `p3`, sampled at t = 1/12 .. 1.
void cubic_into(std::vector<PathSeg>& path, CurvePoint from, CurvePoint p1, CurvePoint p2,
                CurvePoint p3) {
  // The start is read before the loop appends anything. When the path has commands, `from` is
  // ignored; basis_into relies on this, because its spans start at smoothed points and not at the
  // point it passes.
  const CurvePoint p0 = current_point(path, from);
  // Step 0 would repeat the current point. At step 12, t is exactly 1 and the other terms vanish,
  // so the span ends on p3.
  for (int i = 1; i <= kStepsPerSpan; ++i) {
    const double t = static_cast<double>(i) / kStepsPerSpan;
    const double mt = 1 - t;
    const double x =
        mt * mt * mt * p0.x + 3 * mt * mt * t * p1.x + 3 * mt * t * t * p2.x + t * t * t * p3.x;
    const double y =
        mt * mt * mt * p0.y + 3 * mt * mt * t * p1.y + 3 * mt * t * t * p2.y + t * t * t * p3.y;
    path.push_back(PathSeg::line(x, y));
  }
}

// Room for `spans` more cubic spans at once: a long line's path has a dozen
// points a category, and growing it as they come would move all of them
// several times.
void reserve_spans(std::vector<PathSeg>& path, std::size_t spans) {
  path.reserve(path.size() + spans * kStepsPerSpan + 1);
}

void polyline_into(std::vector<PathSeg>& path, const std::vector<CurvePoint>& points) {
  path.reserve(path.size() + points.size());
  // The first point is skipped because curve_into has already put it in the path.
  for (std::size_t k = 1; k < points.size(); ++k)
    path.push_back(PathSeg::line(points[k].x, points[k].y));
}

// Gives 1 for 0, never 0, so a flat slope has to be handled before the call.
double sign_of(double x) { return std::signbit(x) ? -1.0 : 1.0; }

// A parameter of 1 or more means straight segments and is tested first. Otherwise points that run
// strictly one way in x or in y take the monotone curve, where the parameter has no effect.
void cardinal_into(std::vector<PathSeg>& path, const std::vector<CurvePoint>& p, bool has_parameter,
                   double parameter) {
  const std::size_t n = p.size();
  if (has_parameter && parameter >= 1) return polyline_into(path, p);
  if (n < 2) return;
  if (n == 2) return polyline_into(path, p);
  // Falling through is sound because monotone_into adds nothing to the path when it returns false.
  if (monotone_into(path, p)) return;
  const double s = (has_parameter && parameter != 0) ? (1 - parameter) / 6 : 1.0 / 6;
  reserve_spans(path, n - 1);
  for (std::size_t k = 1; k < n; ++k) {
    const CurvePoint p1 = p[k - 1];
    const CurvePoint p2 = p[k];
    // At either end the missing neighbour is replaced by the span's far point. The difference
    // below is then 0, and the control point sits on the end point itself.
    const CurvePoint p0 = k >= 2 ? p[k - 2] : p2;
    const CurvePoint p3 = k + 1 < n ? p[k + 1] : p1;
    const CurvePoint c1{p1.x + (p2.x - p0.x) * s, p1.y + (p2.y - p0.y) * s};
    const CurvePoint c2{p2.x - (p3.x - p1.x) * s, p2.y - (p3.y - p1.y) * s};
    cubic_into(path, p1, c1, c2, p2);
  }
}

double squared_length(CurvePoint a, CurvePoint b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  return dx * dx + dy * dy;
}

void catmull_rom_into(std::vector<PathSeg>& path, const std::vector<CurvePoint>& p,
                      bool has_parameter, double parameter) {
  const std::size_t n = p.size();
  if (n < 2) return;
  if (n == 2) return polyline_into(path, p);
  // A parameter of 0 counts as not given and becomes 0.5.
  const double alpha = (has_parameter && parameter != 0) ? parameter : 0.5;
  reserve_spans(path, n - 1);
  for (std::size_t k = 1; k < n; ++k) {
    const CurvePoint p1 = p[k - 1];
    const CurvePoint p2 = p[k];
    const CurvePoint p0 = p[k >= 2 ? k - 2 : 0];
    const CurvePoint p3 = p[std::min(k + 1, n - 1)];
    // The exponent works on squared distances: for points 4 apart and alpha 0.5, a is 16^0.5 = 4
    // and r is 2. The first and last spans have no outer neighbour, so their outer term is set to
    // 0.
    const double a1 = k == 1 ? 0 : std::pow(squared_length(p0, p1), alpha);
    const double a2 = std::pow(squared_length(p1, p2), alpha);
    const double a3 = k == n - 1 ? 0 : std::pow(squared_length(p2, p3), alpha);
    const double r1 = std::sqrt(a1);
    const double r2 = std::sqrt(a2);
    const double r3 = std::sqrt(a3);
    CurvePoint b1 = p1;
    // r1 is 0 on the first span and where two points coincide, and d would then be 0. The control
    // point stays on p1 instead.
    if (r1 > 1e-12) {
      const double m = 2 * a1 + 3 * r1 * r2 + a2;
      const double d = 3 * r1 * (r1 + r2);
      // The three weights add up to d. With all distances 1, m and d are both 6, which gives p1 +
      // (p2 - p0) / 6.
      b1 = {(a1 * p2.x - a2 * p0.x + m * p1.x) / d, (a1 * p2.y - a2 * p0.y + m * p1.y) / d};
    }
    CurvePoint b2 = p2;
    if (r3 > 1e-12) {
      const double m = 2 * a3 + 3 * r3 * r2 + a2;
      const double d = 3 * r3 * (r3 + r2);
      b2 = {(a3 * p1.x - a2 * p3.x + m * p2.x) / d, (a3 * p1.y - a2 * p3.y + m * p2.y) / d};
    }
    cubic_into(path, p1, b1, b2, p2);
  }
}

// The curve is drawn towards the inner points without having to meet them, but it starts and ends
// on the outer ones. For (0,0), (6,6), (12,0) it runs straight to (1,1), curves to (6,4) and
// (11,1), then runs straight to (12,0).
void basis_into(std::vector<PathSeg>& path, const std::vector<CurvePoint>& p) {
  const std::size_t n = p.size();
  if (n < 2) return;
  if (n == 2) return polyline_into(path, p);
  reserve_spans(path, n + 1);
  path.push_back(PathSeg::line((5 * p[0].x + p[1].x) / 6, (5 * p[0].y + p[1].y) / 6));
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const CurvePoint a = p[k - 1];
    const CurvePoint b = p[k];
    const CurvePoint c = p[k + 1];
    cubic_into(path, a, {(2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3},
               {(a.x + 2 * b.x) / 3, (a.y + 2 * b.y) / 3},
               {(a.x + 4 * b.x + c.x) / 6, (a.y + 4 * b.y + c.y) / 6});
  }
  const CurvePoint a = p[n - 2];
  const CurvePoint b = p[n - 1];
  cubic_into(path, a, {(2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3},
             {(a.x + 2 * b.x) / 3, (a.y + 2 * b.y) / 3},
             {(a.x + 5 * b.x) / 6, (a.y + 5 * b.y) / 6});
  path.push_back(PathSeg::line(b.x, b.y));
}

// True when every successive difference of `coordinate` is above 0, or every
// one is below 0.
template <typename Get>
bool strictly_monotone(const std::vector<CurvePoint>& p, Get coordinate) {
  bool rising = true;
  bool falling = true;
  for (std::size_t k = 1; k < p.size(); ++k) {
    const double d = coordinate(p[k]) - coordinate(p[k - 1]);
    // A repeated value or a NaN clears both flags, so the steps that monotone_into divides by are
    // never 0.
    rising = rising && d > 0;
    falling = falling && d < 0;
  }
  return rising || falling;
}

}  // namespace

// Draws a smooth curve through all the points if x, or failing that y, runs strictly one way.
// Otherwise it returns false and leaves the path as it was, so the caller can draw something else.
bool monotone_into(std::vector<PathSeg>& path, const std::vector<CurvePoint>& points) {
  const std::size_t n = points.size();
  // Both end tangents lean on an interior one, so a monotone curve needs at
  // least three points.
  if (n < 3) return false;
  bool along_x = true;
  if (strictly_monotone(points, [](const CurvePoint& q) { return q.x; })) {
    along_x = true;
  } else if (strictly_monotone(points, [](const CurvePoint& q) { return q.y; })) {
    along_x = false;
  } else {
    return false;
  }
  std::vector<double> t(n), v(n);
  for (std::size_t k = 0; k < n; ++k) {
    // From here `t` is the coordinate that runs one way and `v` the other; to_xy swaps them back.
    t[k] = along_x ? points[k].x : points[k].y;
    v[k] = along_x ? points[k].y : points[k].x;
  }
  std::vector<double> h(n - 1), m(n - 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    h[i] = t[i + 1] - t[i];
    m[i] = (v[i + 1] - v[i]) / h[i];
  }
  std::vector<double> s(n, 0.0);
  for (std::size_t k = 1; k + 1 < n; ++k) {
    // A flat span beside the point forces a flat tangent, so a plateau stays level.
    if (m[k - 1] == 0 || m[k] == 0) {
      s[k] = 0;
      continue;
    }
    const double blend = 0.5 * std::fabs((m[k - 1] * h[k] + m[k] * h[k - 1]) / (h[k - 1] + h[k]));
    // Slopes of opposite sign cancel to 0, which keeps a peak from overshooting. With steps of 1
    // and slopes 2 and 4, blend is 1.5, the smallest of the three, and the tangent is 2 * 1.5 = 3.
    s[k] = (sign_of(m[k - 1]) + sign_of(m[k])) *
           std::min({std::fabs(m[k - 1]), std::fabs(m[k]), blend});
  }
  // The end tangents need the inner ones finished: with m[0] = 2 and s[1] = 3 this gives 1.5.
  s[0] = (3 * m[0] - s[1]) / 2;
  s[n - 1] = (3 * m[n - 2] - s[n - 2]) / 2;
  const auto to_xy = [along_x](double tt, double vv) {
    return along_x ? CurvePoint{tt, vv} : CurvePoint{vv, tt};
  };
  reserve_spans(path, n - 1);
  for (std::size_t c = 0; c + 1 < n; ++c) {
    const std::size_t k = c + 1;
    // Control points a third of the step along turn the end tangents into a cubic span. When the
    // points run downwards, `l` is negative and the same formulas hold.
    const double l = h[c] / 3;
    cubic_into(path, to_xy(t[c], v[c]), to_xy(t[c] + l, v[c] + l * s[c]),
               to_xy(t[k] - l, v[k] - l * s[k]), to_xy(t[k], v[k]));
  }
  return true;
}

// No points add nothing, and a single point adds only the first command. FirstCommand::Move starts
// a new stretch, while the other choice joins on to the path already there with a straight line.
void curve_into(std::vector<PathSeg>& path, const std::vector<CurvePoint>& points,
                std::optional<std::string_view> type, bool has_parameter, FirstCommand first,
                double parameter) {
  if (points.empty()) return;
  const CurvePoint start = points.front();
  path.push_back(first == FirstCommand::Move ? PathSeg::move(start.x, start.y)
                                             : PathSeg::line(start.x, start.y));
  if (type == "cardinal") return cardinal_into(path, points, has_parameter, parameter);
  if (type == "catmullRom") return catmull_rom_into(path, points, has_parameter, parameter);
  if (type == "basis") return basis_into(path, points);
  // A type that is absent or not one of the three names above gives straight segments.
  polyline_into(path, points);
}

}  // namespace plv_pptx_engine::chart
