// Scatter and bubble charts: series of (x, y) points on two value axes.

#include <algorithm>
#include <cmath>

#include "cellwright_chart/render.h"
#include "limits.h"

namespace cellwright_chart::render {

using K = cellwright_model::features::ChartKind;

namespace {

// Turns each series into optional (x, y) points, fits two value axes around them, and draws
// bubbles, joined lines or markers, followed by trend lines. The ranges are gathered from the
// whole data first, because no point can be placed until both scales are settled. Points keep
// their index in the series until the marks are drawn, which is how bubble sizes and labels find
// their point. The x labels and trend line texts are held back and pushed last, after the marks.
constexpr std::size_t kMaxBubbles = 5000;
constexpr std::size_t kMaxMarked = 500;

struct DataPoint {
  bool present = false;
  double x = 0, y = 0;
};

// A point needs a y value and, when the series has x values, an x at the same index; otherwise its
// entry stays absent instead of being removed. Without x values the position counts from 1, so the
// values 5, empty, 7 give (1, 5), a gap and (3, 7).
std::vector<DataPoint> points_of(const SeriesData& s) {
  std::vector<DataPoint> out(s.values.size());
  for (std::size_t i = 0; i < s.values.size(); ++i) {
    if (!s.values[i]) continue;
    double x = static_cast<double>(i + 1);
    if (s.x_values) {
      if (i >= s.x_values->size() || !(*s.x_values)[i]) continue;
      x = *(*s.x_values)[i];
    }
    out[i] = {true, x, *s.values[i]};
  }
  return out;
}

}  // namespace

void scatter(Ctx& ctx, const Chart& chart, const ChartData& data, Box box) {
  const auto& series = data.series;
  std::vector<std::vector<DataPoint>> pts;
  pts.reserve(series.size());
  bool any = false;
  double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
  for (const auto& s : series) {
    pts.push_back(points_of(s));
    for (const auto& p : pts.back()) {
      if (!p.present) continue;
      // The first present point sets the bounds outright, so their starting zeros never pull the
      // range toward the origin.
      xlo = any ? std::min(xlo, p.x) : p.x;
      xhi = any ? std::max(xhi, p.x) : p.x;
      ylo = any ? std::min(ylo, p.y) : p.y;
      yhi = any ? std::max(yhi, p.y) : p.y;
      any = true;
    }
  }
  if (!any) return;
  // Fitted trend lines run past the data by their forecasts, so the x range must grow before the
  // scale is made. With x from 1 to 10 and limits::forecast giving 0.5 backward and 2 forward, the
  // range becomes 0.5 to 12. The y range is not widened, so a curve that leaves it is clipped when
  // drawn.
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (series[i].trendlines.empty()) continue;
    bool seen = false;
    double a = 0, b = 0;
    for (const auto& p : pts[i]) {
      if (!p.present) continue;
      a = seen ? std::min(a, p.x) : p.x;
      b = seen ? std::max(b, p.x) : p.x;
      seen = true;
    }
    if (!seen) continue;
    double back = 0, fwd = 0;
    for (const auto& tl : series[i].trendlines) {
      if (tl.kind.type == cellwright_model::features::TrendlineKind::Type::MovingAverage) continue;
      back = std::max(back, limits::forecast(tl.backward));
      fwd = std::max(fwd, limits::forecast(tl.forward));
    }
    xlo = std::min(xlo, a - back);
    xhi = std::max(xhi, b + fwd);
  }
  const axis::Scale xs = axis::nice_scale(false, xlo, xhi), ys = axis::nice_scale(false, ylo, yhi);
  // The horizontal axis reads like the first series' x values (dates as dates); without x
  // values the points are numbered.
  std::string xcode = "General";
  for (const auto& s : series)
    if (s.x_values) {
      xcode = s.x_number_format;
      break;
    }
  const axis::Fmt xfmt(xcode);
  const axis::Fmt yfmt(series.empty() ? std::string("General") : series.front().number_format);
  std::vector<Prim> x_labels;
  CatAxis cat;
  cat.values = ValAxis{&xfmt, xs};
  cat.position = chart.category_labels;
  cat.on_top = &x_labels;
  const Box plot = frame(ctx, box, cat, ValAxis{&yfmt, ys}, nullptr, false, chart.gridlines);
  if (plot.degenerate()) {
    // The labels were handed over through cat.on_top, so this early return has to push them or
    // they would be lost.
    for (Prim& p : x_labels) ctx.push(std::move(p));
    return;
  }
  auto screen = [&](double x, double y) {
    return Point{plot.x + static_cast<float>(share(x, xs.min, xs.max)) * plot.w,
                 plot.y + plot.h - static_cast<float>(share(y, ys.min, ys.max)) * plot.h};
  };

  std::vector<std::string> trend_labels;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const auto& s = series[i];
    std::vector<RunPoint> run(pts[i].size());
    for (std::size_t k = 0; k < pts[i].size(); ++k) {
      if (!pts[i][k].present) continue;
      const Point q = screen(pts[i][k].x, pts[i][k].y);
      run[k] = {true, q.x, q.y};
    }
    if (chart.kind == K::Bubble) {
      struct Bubble {
        Point at;
        double size;
      };
      std::vector<Bubble> bubbles;
      const bool sized = s.bubble_sizes && !s.bubble_sizes->empty();
      double largest = sized ? 0 : 1;
      if (sized)
        for (const auto& z : *s.bubble_sizes)
          if (z) largest = std::max(largest, *z);
      // The cap counts bubbles kept, not points read. A missing, zero or negative size drops its
      // bubble, so the largest size is above zero whenever there is a bubble to divide by it.
      for (std::size_t k = 0; k < run.size() && bubbles.size() < kMaxBubbles; ++k) {
        if (!run[k].present) continue;
        double size = 1;
        if (sized) {
          if (k >= s.bubble_sizes->size() || !(*s.bubble_sizes)[k] || !(*(*s.bubble_sizes)[k] > 0))
            continue;
          size = *(*s.bubble_sizes)[k];
        }
        bubbles.push_back({{run[k].x, run[k].y}, size});
      }
      // Larger bubbles go first so that smaller ones land on top of them; equal sizes stay in data
      // order.
      std::stable_sort(bubbles.begin(), bubbles.end(),
                       [](const Bubble& a, const Bubble& b) { return a.size > b.size; });
      Rgba fill = s.color;
      fill.a = 192;
      const double side = 0.12 * std::min(plot.w, plot.h);
      for (const auto& b : bubbles) {
        // The square root makes the area, not the radius, follow the size. In a 400 by 300 plot
        // the largest bubble has radius 36, and one a quarter of its size has radius 18; the floor
        // of 1 keeps tiny ones visible.
        const float r = static_cast<float>(std::max(side * std::sqrt(b.size / largest), 1.0));
        ctx.push(Prim::Circle{b.at.x, b.at.y, r, fill, Stroke{kWhite, 0.75f}});
      }
    } else if (chart.kind == K::ScatterLines || s.kind == K::ScatterLines) {
      draw_runs(ctx, run, s.color, RunOptions{s.smooth, plot}, 2.0f);
      if (s.values.size() <= kMaxMarked) draw_series_markers(ctx, run, s);
    } else {
      draw_series_markers(ctx, run, s);
    }
    if (chart.data_labels && s.values.size() <= limits::kMaxLabelled) {
      using P = cellwright_model::features::LabelPlace;
      const K kind = chart.kind == K::Combo ? s.kind : chart.kind;
      const auto& own = chart.label_place;
      const P at =
          own && cellwright_model::features::label_place_fits(kind, *own) ? *own : P::Above;
      for (std::size_t k = 0; k < run.size(); ++k) {
        if (!run[k].present) continue;
        point_label(ctx, yfmt.format(pts[i][k].y), at, run[k].x, run[k].y, 6);
      }
    }
  }
  // A second pass over the series puts the trend lines after the marks of every series, not just
  // their own.
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (series[i].trendlines.empty()) continue;
    std::vector<std::pair<double, double>> points;
    for (const auto& p : pts[i])
      if (p.present) points.emplace_back(p.x, p.y);
    draw_trendlines(ctx, series[i], points,
                    UnitMap{xs.min, xs.max - xs.min, ys.min, ys.max - ys.min}, PlotMap{plot, false},
                    trend_labels);
  }
  for (Prim& p : x_labels) ctx.push(std::move(p));
  draw_trend_labels(ctx, plot, trend_labels);
}

}  // namespace cellwright_chart::render
