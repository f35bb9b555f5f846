// In-cell sparklines.

#include "cellwright_chart/sparkline.h"

#include <algorithm>
#include <cmath>

#include "cellwright_chart/render.h"

namespace cellwright_chart::sparkline {

using Kind = cellwright_model::features::SparklineKind;

namespace {

constexpr std::size_t kMaxValues = 100000;
constexpr std::size_t kMaxRun = 4000;

}  // namespace

std::vector<Prim> render_sparkline(Kind kind, const std::vector<std::optional<double>>& input,
                                   Rgba colour, bool markers, float width, float height) {
  auto bad = [](float v) { return !std::isfinite(v) || v < 1 || v > 1e6f; };
  if (bad(width) || bad(height)) return {};
  const std::size_t n = std::min(input.size(), kMaxValues);
  if (n == 0) return {};
  std::vector<std::optional<double>> v(n);
  bool any = false;
  double lo = 0, hi = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!input[i] || !std::isfinite(*input[i])) continue;
    const double x = std::clamp(*input[i], -1e300, 1e300);
    v[i] = x;
    lo = any ? std::min(lo, x) : x;
    hi = any ? std::max(hi, x) : x;
    any = true;
  }
  if (!any) return {};
  const double p = std::clamp(height * 0.1, 0.5, 2.0);
  const double W = std::max(width - 2 * p, 0.5), H = std::max(height - 2 * p, 0.5);
  std::vector<Prim> out;
  const double count = static_cast<double>(n);

  if (kind == Kind::Column || kind == Kind::WinLoss) {
    const bool wl = kind == Kind::WinLoss;
    const double bottom = wl ? -1 : std::min(lo, 0.0), top = wl ? 1 : std::max(hi, 0.0);
    const double R = top - bottom;
    auto y = [&](double x) { return R > 0 ? p + H - H * (x - bottom) / R : p + H; };
    const double slot = W / count, bar = std::max(0.8 * slot, 0.25);
    for (std::size_t i = 0; i < n; ++i) {
      if (!v[i]) continue;
      double x = *v[i];
      if (wl) {
        x = x > 0 ? 1 : x < 0 ? -1 : 0;
        if (x == 0) continue;
      }
      const double a = y(x), b = y(0);
      double t = std::min(a, b), h = std::abs(a - b);
      if (h < 0.5) h = 0.5;
      const double left = p + slot * static_cast<double>(i) + (slot - bar) / 2;
      out.push_back(Prim::Rect{static_cast<float>(left), static_cast<float>(t),
                               static_cast<float>(bar), static_cast<float>(h), 0,
                               x < 0 ? kNegative : colour, std::nullopt});
    }
  } else {
    auto at = [&](std::size_t i) {
      const double x = n == 1 ? p + W / 2 : p + W * static_cast<double>(i) / (count - 1);
      const double y = hi > lo ? p + H - H * (*v[i] - lo) / (hi - lo) : p + H / 2;
      return Point{static_cast<float>(x), static_cast<float>(y)};
    };
    std::vector<Point> run;
    auto close = [&] {
      if (run.size() >= 2) {
        if (run.size() > kMaxRun) {
          const std::size_t s = run.size() / 2000 + 1;
          std::vector<Point> thin;
          for (std::size_t k = 0; k < run.size(); k += s) thin.push_back(run[k]);
          run = std::move(thin);
        }
        out.push_back(Prim::Line{std::move(run), colour, 1.25f, false});
      }
      run.clear();
    };
    for (std::size_t i = 0; i < n; ++i) {
      if (v[i]) {
        run.push_back(at(i));
      } else {
        close();
      }
    }
    close();
    if (markers || n == 1) {
      const float r = static_cast<float>(std::clamp(height * 0.08, 1.0, 3.0));
      const std::size_t k = std::max<std::size_t>(n / 500, 1);
      for (std::size_t i = 0; i < n; i += k) {
        if (!v[i]) continue;
        const Point c = at(i);
        out.push_back(Prim::Circle{c.x, c.y, r, colour, std::nullopt});
      }
    }
  }
  return render::finalize(std::move(out), width, height);
}

}  // namespace cellwright_chart::sparkline
