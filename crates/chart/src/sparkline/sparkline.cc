// In-cell sparklines.

#include "cellwright_chart/sparkline.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "cellwright_chart/render.h"
#include "cellwright_chart/resolve.h"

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
    const std::string_view el = elements.substr(
        after, end == std::string_view::npos ? std::string_view::npos : end - after);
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

// The values as drawn: at most the first 100000, a value that is not finite missing, the
// others clamped so that their differences stay finite, and an empty cell a zero where the
// group says so.
std::vector<std::optional<double>> drawn_values(const std::vector<std::optional<double>>& input,
                                                const Options& options) {
  std::vector<std::optional<double>> v(std::min(input.size(), kMaxValues));
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (input[i] && std::isfinite(*input[i])) {
      v[i] = std::clamp(*input[i], -1e300, 1e300);
    } else if (options.empty == Options::Empty::Zero) {
      v[i] = 0.0;
    }
  }
  return v;
}

std::optional<std::pair<double, double>> extent_of(const std::vector<std::optional<double>>& v) {
  std::optional<std::pair<double, double>> out;
  for (const auto& x : v) {
    if (!x) continue;
    if (!out) out.emplace(*x, *x);
    out->first = std::min(out->first, *x);
    out->second = std::max(out->second, *x);
  }
  return out;
}

// Turns the drawing about the box's vertical middle, for points that run right to left.
void mirror(std::vector<Prim>& prims, float width) {
  for (Prim& p : prims) {
    if (auto* r = std::get_if<Prim::Rect>(&p.v)) {
      r->x = width - r->x - r->w;
    } else if (auto* l = std::get_if<Prim::Line>(&p.v)) {
      for (Point& q : l->points) q.x = width - q.x;
    } else if (auto* c = std::get_if<Prim::Circle>(&p.v)) {
      c->cx = width - c->cx;
    }
  }
}

// A finite number of kept attribute text.
std::optional<double> number_in(std::string_view attrs, std::string_view name) {
  const auto v = attr_in(attrs, name);
  if (!v) return std::nullopt;
  try {
    const double x = std::stod(std::string(*v));
    if (std::isfinite(x)) return x;
  } catch (...) {
  }
  return std::nullopt;
}

// The values of the range `source` names without those of its hidden rows and columns.
std::vector<std::optional<double>> visible(const cellwright_model::workbook::Workbook& wb,
                                           std::size_t sheet, std::string_view source,
                                           std::vector<std::optional<double>> values,
                                           const Options& options) {
  if (options.show_hidden) return values;
  const auto ref = resolve::parse_ref(wb, sheet, source);
  if (!ref) return values;
  const auto* data = wb.sheet(ref->first);
  const auto& r = ref->second;
  const std::uint64_t cols = std::uint64_t{r.end.col} - r.start.col + 1;
  // The evaluation gives the range's cells row by row; anything else is left as it is.
  if (data == nullptr || values.size() != cols * (std::uint64_t{r.end.row} - r.start.row + 1))
    return values;
  std::vector<std::optional<double>> out;
  out.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto row = static_cast<std::uint32_t>(r.start.row + i / cols);
    const auto col = static_cast<std::uint32_t>(r.start.col + i % cols);
    if (data->row_height(row) > 0 && data->col_width(col) > 0) out.push_back(values[i]);
  }
  return out;
}

}  // namespace

std::optional<std::pair<double, double>> extent(const std::vector<std::optional<double>>& values,
                                                const Options& options) {
  return extent_of(drawn_values(values, options));
}

std::vector<std::optional<double>> shown_values(const cellwright_model::workbook::Workbook& wb,
                                                std::size_t sheet,
                                                const cellwright_model::features::Sparkline& sp,
                                                std::vector<std::optional<double>> values,
                                                const Options& options) {
  return visible(wb, sheet, sp.source, std::move(values), options);
}

void fit_group_axis(Options& options,
                    const std::vector<cellwright_model::features::Sparkline>& sparklines,
                    std::size_t index,
                    const std::function<std::vector<std::optional<double>>(std::size_t)>& values_of,
                    GroupExtents* kept) {
  if (!options.group_min && !options.group_max) return;
  const auto* group = index < sparklines.size() ? sparklines[index].group.get() : nullptr;
  if (group == nullptr) kept = nullptr;
  std::optional<std::pair<double, double>> all;
  if (const auto found = kept ? kept->find(group) : GroupExtents::iterator();
      kept && found != kept->end()) {
    all = found->second;
  } else {
    for (std::size_t i = 0; i < sparklines.size(); ++i) {
      if (i != index && (group == nullptr || sparklines[i].group.get() != group)) continue;
      const auto e = extent(values_of(i), options);
      if (!e) continue;
      if (!all) all = e;
      all->first = std::min(all->first, e->first);
      all->second = std::max(all->second, e->second);
    }
    if (kept) kept->emplace(group, all);
  }
  if (!all) return;
  if (options.group_min) options.axis_min = all->first;
  if (options.group_max) options.axis_max = all->second;
}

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
  if (const auto w = number_in(attrs, "lineWeight"); w && *w > 0)
    o.line_weight = static_cast<float>(std::clamp(*w, 0.25, 20.0));
  if (const auto e = attr_in(attrs, "displayEmptyCellsAs")) {
    if (*e == "zero") o.empty = Options::Empty::Zero;
    if (*e == "span") o.empty = Options::Empty::Span;
  }
  const auto min_type = attr_in(attrs, "minAxisType"), max_type = attr_in(attrs, "maxAxisType");
  if (min_type == "custom") o.axis_min = number_in(attrs, "manualMin");
  if (max_type == "custom") o.axis_max = number_in(attrs, "manualMax");
  o.group_min = min_type == "group";
  o.group_max = max_type == "group";
  o.right_to_left = flag_in(attrs, "rightToLeft") == true;
  o.show_hidden = flag_in(attrs, "displayHidden") == true;
  o.date_axis = flag_in(attrs, "dateAxis") == true;
  return o;
}

std::vector<Prim> render_sparkline(Kind kind, const std::vector<std::optional<double>>& input,
                                   Rgba colour, bool markers, float width, float height,
                                   const Options& options) {
  auto bad = [](float v) { return !std::isfinite(v) || v < 1 || v > 1e6f; };
  if (bad(width) || bad(height)) return {};
  std::vector<std::optional<double>> v = drawn_values(input, options);
  const std::size_t n = v.size();
  // Dates to place the points by: the first and last of them, and each point's own.
  // Dates that are all missing space the points evenly, as a group without dates does.
  bool dated = false;
  double day0 = 0, day1 = 0;
  if (!options.dates.empty() && options.dates.size() == n) {
    std::vector<std::optional<double>> days(n);
    for (std::size_t i = 0; i < n; ++i) {
      const auto& d = options.dates[i];
      if (d && std::isfinite(*d) && std::abs(*d) < 1e9) days[i] = std::floor(*d);
    }
    if (const auto span = extent_of(days)) {
      dated = true;
      day0 = span->first, day1 = span->second;
      for (std::size_t i = 0; i < n; ++i)
        if (!days[i]) v[i].reset();
    }
  }
  const auto day_of = [&](std::size_t i) { return std::floor(*options.dates[i]); };
  const auto own = extent_of(v);
  if (!own) return {};
  const double lo = own->first, hi = own->second;
  // The axis's ends: the group's where it fixes them, each sparkline's own otherwise; ends
  // that cross (a custom minimum above the maximum) give way to the sparkline's own.
  double axis_lo = options.axis_min.value_or(lo), axis_hi = options.axis_max.value_or(hi);
  const bool crossed = !(axis_lo <= axis_hi);
  if (crossed) axis_lo = lo, axis_hi = hi;
  // A line's markers are drawn whole: its points stand in from the edges by their radius, as
  // the points that are marked first are the high, low, first and last ones at the edges.
  const float r = static_cast<float>(std::clamp(height * 0.08, 1.0, 3.0));
  const bool marked = kind == Kind::Line &&
                      (markers || n == 1 || options.high || options.low || options.first ||
                       options.last || (options.negative && options.line_negatives));
  const double p = std::max(std::clamp(height * 0.1, 0.5, 2.0), marked ? double{r} : 0.0);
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
                             options.axis,
                             0.75f,
                             false});
  };

  if (kind == Kind::Column || kind == Kind::WinLoss) {
    const bool wl = kind == Kind::WinLoss;
    // Bars stand on zero unless the group fixes an end of its own: the ends of the whole
    // group reach zero as a single sparkline's do.
    const bool own_min = !crossed && options.axis_min && !options.group_min;
    const bool own_max = !crossed && options.axis_max && !options.group_max;
    const double bottom = wl ? -1 : own_min ? axis_lo : std::min(axis_lo, 0.0);
    const double top = wl ? 1 : own_max ? axis_hi : std::max(axis_hi, 0.0);
    const double R = top - bottom;
    // A bar beyond a fixed end is cut at that end.
    auto y = [&](double x) {
      return R > 0 ? p + H - H * (std::clamp(x, bottom, top) - bottom) / R : p + H;
    };
    // With dates, every day from the first to the last has a slot.
    const double slots = dated ? std::min(day1 - day0 + 1, static_cast<double>(kMaxValues)) : count;
    const double slot = W / slots, bar = std::max(0.8 * slot, 0.25);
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
      const double at = dated ? std::min(day_of(i) - day0, slots - 1) : static_cast<double>(i);
      const double left = p + slot * at + (slot - bar) / 2;
      out.push_back(Prim::Rect{static_cast<float>(left), static_cast<float>(t),
                               static_cast<float>(bar), static_cast<float>(h), 0, fill,
                               std::nullopt});
    }
    // Bars stand on zero, so the axis is always within the range.
    if (options.x_axis) axis(y(0));
  } else {
    auto at = [&](std::size_t i) {
      const double x = dated
                           ? (day1 > day0 ? p + W * (day_of(i) - day0) / (day1 - day0) : p + W / 2)
                       : n == 1 ? p + W / 2
                                : p + W * static_cast<double>(i) / (count - 1);
      const double y =
          axis_hi > axis_lo ? p + H - H * (*v[i] - axis_lo) / (axis_hi - axis_lo) : p + H / 2;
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
      } else if (options.empty != Options::Empty::Span) {
        close();
      }
    }
    close();
    if (options.x_axis && axis_lo <= 0 && axis_hi >= 0 && axis_hi > axis_lo)
      axis(p + H - H * (0 - axis_lo) / (axis_hi - axis_lo));
    // Plain markers and marked points on every k-th index, keeping markers under a thousand;
    // the first and last points and the first high and low are marked wherever they fall.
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
  if (options.right_to_left) mirror(out, width);
  return render::finalize(std::move(out), width, height);
}

std::vector<Prim> render_in_sheet(
    const cellwright_model::workbook::Workbook& wb, std::size_t sheet_index,
    const cellwright_model::sheet::Sheet& sheet, std::size_t index, Rgba colour, float width,
    float height, const std::function<std::vector<std::optional<double>>(std::size_t)>& evaluated,
    GroupExtents* kept) {
  if (index >= sheet.sparklines.size()) return {};
  const auto& sp = sheet.sparklines[index];
  Options options = options_of(sp.group.get(), wb.theme, colour);
  const auto values_of = [&](std::size_t i) {
    return shown_values(wb, sheet_index, sheet.sparklines[i], evaluated(i), options);
  };
  fit_group_axis(options, sheet.sparklines, index, values_of, kept);
  if (options.date_axis && sp.group && !sp.group->date_range.empty())
    options.dates = visible(wb, sheet_index, sp.group->date_range,
                            resolve::nums(wb, sheet_index, sp.group->date_range), options);
  return render_sparkline(sp.kind, values_of(index), colour, sp.markers, width, height, options);
}

}  // namespace cellwright_chart::sparkline
