// In-cell sparklines.

#include "cellwright_chart/sparkline.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "cellwright_chart/render.h"

namespace cellwright_chart::sparkline {

using Kind = cellwright_model::features::SparklineKind;

namespace {

constexpr std::size_t kMaxValues = 100000;
constexpr std::size_t kMaxRun = 4000;

using cellwright_model::style::Color;

// The value of ` name="..."` in kept attribute text, whose values are escaped and so hold no
// quote.
std::optional<std::string_view> attr_in(std::string_view text, std::string_view name) {
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t from = at + key.size(), to = text.find('"', from);
  if (to == std::string_view::npos) return std::nullopt;
  return text.substr(from, to - from);
}

std::optional<bool> flag_in(std::string_view attrs, std::string_view name) {
  const auto v = attr_in(attrs, name);
  if (!v) return std::nullopt;
  return *v == "1" || *v == "true";
}

// The colour of the kept element `<x14:name .../>`: an rgb or theme colour; none for an
// automatic or indexed one, or when the group has no such element.
std::optional<Color> colour_in(std::string_view elements, std::string_view name) {
  const std::string tag = "<x14:" + std::string(name);
  for (std::size_t at = elements.find(tag); at != std::string_view::npos;
       at = elements.find(tag, at + 1)) {
    const std::size_t after = at + tag.size();
    if (after >= elements.size() || (elements[after] != ' ' && elements[after] != '/')) continue;
    const std::size_t end = elements.find("/>", after);
    const std::string_view el = elements.substr(after, end == std::string_view::npos
                                                           ? std::string_view::npos
                                                           : end - after);
    if (flag_in(el, "auto") == true) return std::nullopt;
    if (const auto rgb = attr_in(el, "rgb")) return Color::from_hex(*rgb);
    if (const auto theme = attr_in(el, "theme")) {
      int index = -1;
      for (char c : *theme) {
        if (c < '0' || c > '9' || index > 11) return std::nullopt;
        index = std::max(index, 0) * 10 + (c - '0');
      }
      if (index < 0 || index > 11) return std::nullopt;
      double tint = 0;
      if (const auto t = attr_in(el, "tint")) {
        try {
          tint = std::stod(std::string(*t));
        } catch (...) {
          tint = 0;
        }
        if (!std::isfinite(tint)) tint = 0;
      }
      const double k = std::clamp(std::round(tint * 1000), -1000.0, 1000.0);
      return Color::theme(static_cast<std::uint8_t>(index), static_cast<std::int16_t>(k));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

Options options_of(const cellwright_model::features::SparklineGroup* group,
                   const cellwright_model::style::Theme& theme, Rgba colour) {
  Options o;
  if (!group) return o;
  auto ink = [&](std::string_view name, Rgba fallback) {
    const auto c = colour_in(group->elements, name);
    const auto rgb = c ? c->resolve(theme) : std::nullopt;
    return rgb ? Rgba{rgb->r, rgb->g, rgb->b, 255} : fallback;
  };
  const std::string_view attrs = group->attrs;
  if (flag_in(attrs, "high") == true) o.high = ink("colorHigh", colour);
  if (flag_in(attrs, "low") == true) o.low = ink("colorLow", colour);
  if (flag_in(attrs, "first") == true) o.first = ink("colorFirst", colour);
  if (flag_in(attrs, "last") == true) o.last = ink("colorLast", colour);
  // A group that says nothing of negative points keeps them red, as one made here draws them.
  if (const auto negative = flag_in(attrs, "negative")) {
    o.negative = *negative ? std::optional<Rgba>(ink("colorNegative", kNegative)) : std::nullopt;
    o.line_negatives = *negative;
  }
  if (colour_in(group->elements, "colorMarkers")) o.marker = ink("colorMarkers", colour);
  o.x_axis = flag_in(attrs, "displayXAxis") == true;
  o.axis = ink("colorAxis", o.axis);
  if (const auto w = attr_in(attrs, "lineWeight")) {
    try {
      const double x = std::stod(std::string(*w));
      if (std::isfinite(x) && x > 0) o.line_weight = static_cast<float>(std::clamp(x, 0.25, 20.0));
    } catch (...) {
    }
  }
  return o;
}

std::vector<Prim> render_sparkline(Kind kind, const std::vector<std::optional<double>>& input,
                                   Rgba colour, bool markers, float width, float height,
                                   const Options& options) {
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
  std::size_t first = n, last = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (v[i]) {
      first = std::min(first, i);
      last = i;
    }
  // The colour that marks point i, by the order of precedence; none for a plain point.
  auto special = [&](std::size_t i) -> std::optional<Rgba> {
    const double x = *v[i];
    if (options.high && x == hi) return options.high;
    if (options.low && x == lo) return options.low;
    if (options.first && i == first) return options.first;
    if (options.last && i == last) return options.last;
    if (options.negative && x < 0 && (kind != Kind::Line || options.line_negatives))
      return options.negative;
    return std::nullopt;
  };
  auto axis = [&](double y) {
    out.push_back(Prim::Line{{Point{static_cast<float>(p), static_cast<float>(y)},
                              Point{static_cast<float>(p + W), static_cast<float>(y)}},
                             options.axis, 0.75f, false});
  };

  if (kind == Kind::Column || kind == Kind::WinLoss) {
    const bool wl = kind == Kind::WinLoss;
    const double bottom = wl ? -1 : std::min(lo, 0.0), top = wl ? 1 : std::max(hi, 0.0);
    const double R = top - bottom;
    auto y = [&](double x) { return R > 0 ? p + H - H * (x - bottom) / R : p + H; };
    const double slot = W / count, bar = std::max(0.8 * slot, 0.25);
    for (std::size_t i = 0; i < n; ++i) {
      if (!v[i]) continue;
      double x = *v[i];
      const Rgba fill = special(i).value_or(colour);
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
                               fill, std::nullopt});
    }
    // Bars stand on zero, so the axis is always within the range.
    if (options.x_axis) axis(y(0));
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
        out.push_back(Prim::Line{std::move(run), colour, options.line_weight, false});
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
    if (options.x_axis && lo <= 0 && hi >= 0 && hi > lo) axis(p + H - H * (0 - lo) / (hi - lo));
    // Plain markers and marked points on every k-th index, keeping markers under a thousand;
    // the first and last points and the first high and low are marked wherever they fall.
    const float r = static_cast<float>(std::clamp(height * 0.08, 1.0, 3.0));
    const std::size_t k = std::max<std::size_t>(n / 500, 1);
    const Rgba plain = options.marker.value_or(colour);
    bool high_seen = false, low_seen = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!v[i]) continue;
      const bool first_high = !high_seen && *v[i] == hi, first_low = !low_seen && *v[i] == lo;
      high_seen = high_seen || first_high;
      low_seen = low_seen || first_low;
      const bool always = i == first || i == last || first_high || first_low;
      if (i % k != 0 && !always) continue;
      const auto mark = special(i);
      if (!mark && !markers && n != 1) continue;
      const Point c = at(i);
      out.push_back(Prim::Circle{c.x, c.y, r, mark.value_or(plain), std::nullopt});
    }
  }
  return render::finalize(std::move(out), width, height);
}

}  // namespace cellwright_chart::sparkline
