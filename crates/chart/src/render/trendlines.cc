// Drawing trend lines inside a plot and their equation and R² labels.

#include <algorithm>
#include <cmath>

#include "cellwright_chart/render.h"
#include "cellwright_chart/trend.h"
#include "limits.h"

namespace cellwright_chart::render {

namespace {

// Draws the trend lines of one series, clipped to the plot, and lists their equation and R² texts.
// Each curve is sampled in data units, mapped by UnitMap to a square where the plot spans 0 to 1,
// cut there by clip_curve(), and only then mapped to the screen by PlotMap. The texts are
// collected in the caller's list, so that draw_trend_labels() can stack those of several series
// after all the lines.
constexpr int kSamples = 201;

// The visible part of a segment, as fractions of the way from its first point to its second.
struct Clipped {
  double t0, t1;
};

// Liang–Barsky against the unit square.
std::optional<Clipped> clip(Point a, Point b) {
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  // Each pair tests one side, in the order left, right, bottom, top. A negative p means the
  // segment is entering past that side and can raise t0; a positive p means it is leaving and can
  // lower t1. From (-0.5, 0.5) to (0.5, 0.5) the left side gives -0.5 / -1, so the visible part is
  // 0.5 to 1.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x, 1 - a.x, a.y, 1 - a.y};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this side never crosses it, so it is either wholly outside or not
    // limited by it.
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) {
      if (r > t1) return std::nullopt;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return std::nullopt;
      t1 = std::min(t1, r);
    }
  }
  if (t0 > t1) return std::nullopt;
  return Clipped{t0, t1};
}

Point lerp(Point a, Point b, double t) {
  return {static_cast<float>(a.x + (b.x - a.x) * t), static_cast<float>(a.y + (b.y - a.y) * t)};
}

// Polylines of the curve inside the unit square; a missing point is a gap.
std::vector<std::vector<Point>> clip_curve(const std::vector<std::optional<Point>>& curve) {
  std::vector<std::vector<Point>> out;
  std::vector<Point> cur;
  auto end = [&] {
    if (cur.size() >= 2) out.push_back(std::move(cur));
    cur.clear();
  };
  for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
    const auto& a = curve[i];
    const auto& b = curve[i + 1];
    if (!a || !b) {
      end();
      continue;
    }
    const auto c = clip(*a, *b);
    if (!c) {
      end();
      continue;
    }
    // The segment enters from outside, so it must start a new line at the crossing instead of
    // joining the previous one.
    if (c->t0 > 0) {
      end();
      cur.push_back(lerp(*a, *b, c->t0));
    }
    if (cur.empty()) cur.push_back(lerp(*a, *b, c->t0));
    cur.push_back(lerp(*a, *b, c->t1));
    if (c->t1 < 1) end();
  }
  end();
  return out;
}

}  // namespace

Point UnitMap::unit(double x, double y) const {
  // Clamping before the narrowing to float keeps steep or infinite values as finite points far
  // outside the square, which can still be clipped. NaN is passed through, and draw_trendlines()
  // turns it into a gap.
  auto f = [](double v) { return std::isnan(v) ? v : std::clamp(v, -1e9, 1e9); };
  return {static_cast<float>(f((x - x0) / xs)), static_cast<float>(f((y - y0) / ys))};
}

Point PlotMap::operator()(double u, double v) const {
  if (swap) std::swap(u, v);
  return {static_cast<float>(plot.x + plot.w * u),
          static_cast<float>(plot.y + plot.h - plot.h * v)};
}

void draw_trendlines(Ctx& ctx, const SeriesData& series,
                     const std::vector<std::pair<double, double>>& points, const UnitMap& to_unit,
                     const PlotMap& to_plot, std::vector<std::string>& labels) {
  if (points.empty()) return;
  double xmin = points.front().first, xmax = xmin;
  for (const auto& p : points) {
    xmin = std::min(xmin, p.first);
    xmax = std::max(xmax, p.first);
  }
  for (std::size_t t = 0; t < series.trendlines.size() && t < limits::kMaxTrendlines; ++t) {
    const TrendlineData& tl = series.trendlines[t];
    std::vector<std::optional<Point>> curve;
    auto add = [&](std::optional<double> x, std::optional<double> y) {
      if (!x || !y) {
        curve.emplace_back();
        return;
      }
      const Point u = to_unit.unit(*x, *y);
      if (std::isfinite(u.x) && std::isfinite(u.y)) {
        curve.emplace_back(u);
      } else {
        curve.emplace_back();
      }
    };
    if (tl.kind.type == cellwright_model::features::TrendlineKind::Type::MovingAverage) {
      for (const auto& [x, y] : trend::moving_average(points, tl.kind.period)) add(x, y);
    } else {
      const auto fit = trend::fit_trendline(tl, points);
      // A line that cannot be fitted adds neither a curve nor texts.
      if (!fit) continue;
      const double a = xmin - limits::forecast(tl.backward),
                   b = xmax + limits::forecast(tl.forward);
      for (int i = 0; i < kSamples; ++i) {
        // Dividing by one less than the sample count makes the first sample fall on a and the last
        // on b.
        const double x = a + (b - a) * i / (kSamples - 1);
        add(x, fit->eval(x));
      }
      if (tl.display_equation) labels.push_back(fit->equation());
      if (tl.display_r_squared) labels.push_back(fit->r_squared());
    }
    float width = tl.width && std::isfinite(*tl.width) ? *tl.width : 1.5f;
    width = std::clamp(width, 0.25f, 12.0f);
    for (auto& line : clip_curve(curve)) {
      std::vector<Point> mapped;
      mapped.reserve(line.size());
      for (Point p : line) mapped.push_back(to_plot(p.x, p.y));
      // Thinning comes after clipping, so points outside the plot do not use up the limit.
      mapped = decimate(mapped, 2000);
      if (mapped.size() < 2) continue;
      ctx.push(Prim::Line{std::move(mapped), tl.resolved_color, width,
                          tl.dash != cellwright_model::features::LineDash::Solid});
    }
  }
}

void draw_trend_labels(Ctx& ctx, Box plot, const std::vector<std::string>& labels) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const float y = plot.y + 4 + 11.7f * static_cast<float>(i);
    // Stops at the first row that would cross the bottom edge. A plot 30 high holds two rows,
    // ending at 15.7 and 27.4; a third would end at 39.1.
    if (y + 11.7f > plot.y + plot.h) break;
    ctx.text(ctx.fit(labels[i], 9, plot.w - 8), kText, 2, 0, plot.x + plot.w - 4, y, 9);
  }
}

}  // namespace cellwright_chart::render
