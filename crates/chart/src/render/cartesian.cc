// Category charts: columns, bars, lines and areas on category slots, stacked or not, with an
// optional secondary value axis, data labels and trend lines.

#include <algorithm>
#include <cmath>
#include <map>

#include "cellwright_chart/render.h"
#include "limits.h"

namespace cellwright_chart::render {

using K = cellwright_model::features::ChartKind;

namespace {

using limits::kMaxLabelled;
using limits::kMaxSlots;

// Decides how a series' values become spans and which drawing pass takes it. Together with the
// axis number it also keys the running totals, so families never stack on each other.
enum class Fam : std::uint8_t {
  Clustered,
  Stacked,
  Stacked100,
  Line,
  LineStacked,
  Area,
  AreaStacked,
  // Stock series beside others: the marks of a stock chart on their own axis.
  Stock
};

// Kinds without a case of their own, Combo among them, are drawn as clustered bars.
Fam family(K k) {
  switch (k) {
    case K::ColumnStacked:
    case K::BarStacked:
      return Fam::Stacked;
    case K::ColumnStacked100:
    case K::BarStacked100:
      return Fam::Stacked100;
    case K::Line:
    case K::LineMarkers:
    case K::Scatter:
    case K::ScatterLines:
    case K::Radar:
      return Fam::Line;
    case K::Stock:
      return Fam::Stock;
    case K::LineStacked:
      return Fam::LineStacked;
    case K::Area:
      return Fam::Area;
    case K::AreaStacked:
      return Fam::AreaStacked;
    default:
      return Fam::Clustered;
  }
}

bool is_bar(Fam f) { return f == Fam::Clustered || f == Fam::Stacked || f == Fam::Stacked100; }
// Families whose marks stand at their values alone, which set no zero on the axis.
bool is_line(Fam f) { return f == Fam::Line || f == Fam::LineStacked || f == Fam::Stock; }
bool is_area(Fam f) { return f == Fam::Area || f == Fam::AreaStacked; }

// Stacked kinds are left out: trends are fitted to the raw values, while stacked marks stand at
// running totals.
bool trend_kind(K k) {
  return k == K::ColumnClustered || k == K::BarClustered || k == K::Line || k == K::LineMarkers ||
         k == K::Area || k == K::Scatter || k == K::ScatterLines || k == K::Bubble;
}

double tame(double v) { return std::isfinite(v) ? std::clamp(v, -1e300, 1e300) : 0.0; }

// The start and end of one mark in axis values, not screen units. A negative bar has its top below
// its base.
struct Span {
  double base, top;
};

// Running totals per category. Bars keep positive and negative values apart so that each sign
// grows away from zero; stacked lines and areas use pos alone.
struct Acc {
  std::vector<double> pos, neg;
};

struct AxisScale {
  axis::Scale scale;
  axis::Fmt fmt;
};

}  // namespace

// Works in a fixed order: values become spans, spans give the axis scales, the scales let frame
// settle the plot box, and only then can marks be placed. Later marks cover earlier ones, so the
// order of the passes is the stacking order on screen.
void cartesian(Ctx& ctx, const Chart& chart, const ChartData& data, Box box, bool horizontal) {
  const auto& series = data.series;
  std::size_t N = data.categories.size();
  // The longest series counts too, so values beyond the last category name still get a slot.
  for (const auto& s : series) N = std::max(N, s.values.size());
  if (N == 0) return;
  const std::size_t n = std::min(N, kMaxSlots);
  const std::size_t count = series.size();

  std::vector<K> kind(count);
  std::vector<Fam> fam(count);
  std::vector<int> ax(count, 0);
  bool any_primary = false;
  for (std::size_t i = 0; i < count; ++i) {
    K k = chart.kind;
    // In a combo chart each series brings its own kind, and one that still says Combo becomes a
    // line. A horizontal chart gives every series the chart's kind.
    if (!horizontal && k == K::Combo) k = series[i].kind == K::Combo ? K::Line : series[i].kind;
    kind[i] = k;
    fam[i] = family(k);
    // The secondary axis is used only beside a primary one. If every series asks for the
    // secondary, all fall back to axis 0, as without a primary scale nothing would be drawn.
    if (!series[i].secondary || horizontal) any_primary = true;
  }
  for (std::size_t i = 0; i < count; ++i)
    ax[i] = series[i].secondary && !horizontal && any_primary ? 1 : 0;

  // Dates are placed by their distance in time; other categories take a slot each in order.
  // A category without a date on a date axis has no place and draws nothing.
  const std::optional<DateSlots> dated = date_slots(chart, data, n);
  const std::size_t used = dated ? dated->count : n;
  std::vector<std::optional<std::size_t>> place(n);
  for (std::size_t k = 0; k < n; ++k) place[k] = dated ? dated->slot[k] : k;
  // Lines and areas run through the categories in the order of their places.
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < n; ++k)
    if (place[k]) order.push_back(k);
  // The sort is stable, so categories that share a date slot keep their original order.
  if (dated)
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return *place[a] < *place[b]; });
  // Sums of magnitudes per axis and category, the divisor of 100% stacks: 30, -10 and 60 add up to
  // 100 and become 0.3, -0.1 and 0.6.
  std::vector<double> totals[2] = {std::vector<double>(n, 0), std::vector<double>(n, 0)};
  for (std::size_t i = 0; i < count; ++i) {
    if (fam[i] != Fam::Stacked100) continue;
    for (std::size_t k = 0; k < n && k < series[i].values.size(); ++k)
      if (series[i].values[k] && place[k]) totals[ax[i]][k] += std::abs(*series[i].values[k]);
  }

  std::map<std::pair<int, Fam>, Acc> accs;
  std::vector<std::vector<std::optional<Span>>> spans(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto& sp = spans[i];
    sp.assign(n, std::nullopt);
    const auto& vals = series[i].values;
    auto value = [&](std::size_t k) -> std::optional<double> {
      return k < vals.size() ? vals[k] : std::nullopt;
    };
    const Fam f = fam[i];
    Acc* acc = nullptr;
    if (f == Fam::Stacked || f == Fam::Stacked100 || f == Fam::LineStacked ||
        f == Fam::AreaStacked) {
      acc = &accs[{ax[i], f}];
      if (acc->pos.empty()) {
        acc->pos.assign(n, 0);
        acc->neg.assign(n, 0);
      }
    }
    for (std::size_t k = 0; k < n; ++k) {
      // A category without a place gets no span, so it neither draws nor affects the scale.
      if (!place[k]) continue;
      const auto v = value(k);
      switch (f) {
        case Fam::Clustered:
        case Fam::Line:
        case Fam::Area:
        case Fam::Stock:
          if (v) sp[k] = Span{0, *v};
          break;
        case Fam::Stacked:
        case Fam::Stacked100: {
          if (!v) break;
          double u = *v;
          // A category whose values are all zero has a zero total, and its shares are set to 0
          // instead of dividing by it.
          if (f == Fam::Stacked100) u = totals[ax[i]][k] > 0 ? *v / totals[ax[i]][k] : 0;
          // The reference picks the total for the value's sign and is advanced below. Values 5, -3
          // and 4 give the spans 0 to 5, 0 to -3 and 5 to 9.
          double& s = u >= 0 ? acc->pos[k] : acc->neg[k];
          sp[k] = Span{s, s + u};
          s += u;
          break;
        }
        case Fam::LineStacked:
        case Fam::AreaStacked: {
          double& s = acc->pos[k];
          // An empty cell counts as zero here, so the stack runs on at its current height, and a
          // negative value lowers it: 10, empty and -4 put the tops at 10, 10 and 6.
          const double t = tame(s + v.value_or(0));
          sp[k] = Span{s, t};
          s = t;
          break;
        }
      }
    }
  }

  // The scale of each axis over its series' spans; the secondary only when a series uses it.
  auto scale_for = [&](int a) -> std::optional<AxisScale> {
    bool any = false, all100 = true, include_zero = false, seen = false;
    double lo = 0, hi = 0;
    std::string code = "General";
    auto take = [&](double v) {
      lo = seen ? std::min(lo, v) : v;
      hi = seen ? std::max(hi, v) : v;
      seen = true;
    };
    for (std::size_t i = 0; i < count; ++i) {
      if (ax[i] != a) continue;
      // The first series on an axis lends its number format to the axis labels.
      if (!any) code = series[i].number_format;
      any = true;
      // One series of another family is enough to give up the fixed percent axis and scale by the
      // values.
      if (fam[i] != Fam::Stacked100) all100 = false;
      if (!is_line(fam[i])) include_zero = true;
      for (const auto& sp : spans[i]) {
        if (!sp) continue;
        take(sp->top);
        if (!is_line(fam[i])) take(sp->base);
      }
    }
    if (!any) return std::nullopt;
    if (all100) {
      // The bases at zero were taken into lo and hi too, so purely negative shares give -1 to 0,
      // mixed signs -1 to 1, and the rest 0 to 1.
      const bool negative = lo < -1e-9;
      return AxisScale{{negative ? -1.0 : 0.0, negative && hi <= 1e-9 ? 0.0 : 1.0, 0.2},
                       axis::Fmt("0%")};
    }
    return AxisScale{axis::nice_scale(include_zero, lo, hi), axis::Fmt(code)};
  };
  const std::optional<AxisScale> primary_scale = scale_for(0);
  // Some series always lands on axis 0, so this leaves only when there are categories but no
  // series at all.
  if (!primary_scale) return;
  const std::optional<AxisScale> secondary_scale = scale_for(1);
  const AxisScale& primary = *primary_scale;
  const AxisScale* secondary = secondary_scale ? &*secondary_scale : nullptr;

  // The longest forecast of any fitted trend line widens the category axis by whole slots: 12
  // slots in use and a forecast of 2.5 make 15. The slot limit may cut the forecast short but
  // never the slots in use.
  double forward = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!trend_kind(kind[i])) continue;
    for (const auto& tl : series[i].trendlines) {
      if (tl.kind.type == cellwright_model::features::TrendlineKind::Type::MovingAverage) continue;
      forward = std::max(forward, limits::forecast(tl.forward));
    }
  }
  const double slots_d = std::min<double>(static_cast<double>(used) + std::ceil(forward),
                                          static_cast<double>(kMaxSlots));
  const std::size_t slots = std::max<std::size_t>(static_cast<std::size_t>(slots_d), used);
  std::vector<Prim> category_labels;
  CatAxis cat;
  cat.position = chart.category_labels;
  // Categories on tick marks stand at the ends of the axis and between them, a slot apart.
  cat.on_ticks = chart.categories_on_ticks && slots > 1;
  // Labels that frame puts here are held back and pushed after the marks, so that the marks do not
  // cover them. The early return below has to push them as well.
  cat.on_top = &category_labels;
  if (dated) cat.steps = &dated->steps;
  cat.labels.reserve(slots);
  for (std::size_t i = 0; i < slots; ++i)
    cat.labels.push_back(i >= used ? "" : dated ? dated->labels[i] : cat_label(data, i));

  // The axes hold pointers to the formats inside the two scales, which must therefore outlive the
  // frame call.
  const ValAxis pv{&primary.fmt, primary.scale};
  std::optional<ValAxis> sv;
  if (secondary) sv = ValAxis{&secondary->fmt, secondary->scale};
  const Box plot = frame(ctx, box, cat, pv, sv ? &*sv : nullptr, horizontal, chart.gridlines);
  if (plot.degenerate()) {
    for (Prim& p : category_labels) ctx.push(std::move(p));
    return;
  }

  const float first = cat.on_ticks ? 0.0f : 0.5f;
  // On tick marks n slots leave n - 1 gaps: a plot 400 wide with 5 slots has slots of 100, against
  // 80 otherwise. Tick placement requires more than one slot, which keeps the divisor above zero.
  const float slot =
      (horizontal ? plot.h : plot.w) / (static_cast<float>(slots) - (cat.on_ticks ? 1.0f : 0.0f));
  // The centre of category k's place.
  auto centre = [&](std::size_t k) {
    // Horizontal charts count categories from the bottom edge upwards, so the first one stands
    // lowest.
    const float i = static_cast<float>(place[k].value_or(0)) + first;
    return horizontal ? plot.y + plot.h - i * slot : plot.x + i * slot;
  };
  auto scale_of = [&](std::size_t i) -> const axis::Scale& {
    return ax[i] == 1 && secondary ? secondary->scale : primary.scale;
  };
  // Screen y grows downwards, so on a vertical value axis the fraction is taken off the bottom
  // edge.
  auto coord = [&](double w, const axis::Scale& s) {
    const float t = static_cast<float>(share(w, s.min, s.max));
    return horizontal ? plot.x + t * plot.w : plot.y + plot.h - t * plot.h;
  };

  // Clusters in order of first use.
  std::vector<std::tuple<int, Fam, std::size_t>> keys;
  std::vector<std::size_t> cluster(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    if (!is_bar(fam[i])) continue;
    // Each clustered series gets a position of its own, while stacked series of the same axis and
    // family share one through SIZE_MAX. Two clustered series beside three stacked ones make three
    // positions.
    const auto key = std::make_tuple(ax[i], fam[i], fam[i] == Fam::Clustered ? i : SIZE_MAX);
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) {
      keys.push_back(key);
      it = keys.end() - 1;
    }
    cluster[i] = static_cast<std::size_t>(it - keys.begin());
  }
  const float c = static_cast<float>(std::max<std::size_t>(keys.size(), 1));
  // The gap between neighbouring clusters is one and a half bars wide: with two bars in a slot of
  // 70, each bar is 20 and the gap 30.
  const float bar = slot / (c + 1.5f);
  const float half = bar * c / 2;
  // The test uses the full count N, not the count cut to the slot limit.
  const bool labels_on = chart.data_labels && N <= kMaxLabelled;
  // Where series i's labels stand: the chart's own place where it fits the series' kind.
  const auto place_of = [&](std::size_t i, cellwright_model::features::LabelPlace usual) {
    const auto& own = chart.label_place;
    return own && cellwright_model::features::label_place_fits(kind[i], *own) ? *own : usual;
  };
  // Labels and trend lines read the raw value here, not the running total or share held in spans.
  auto value_at = [&](std::size_t i, std::size_t k) -> std::optional<double> {
    return k < series[i].values.size() ? series[i].values[k] : std::nullopt;
  };

  // Areas first, then bars, then lines.
  struct Pending {
    std::string text;
    float x, y;
  };
  // Labels wait until all areas are filled, or a later area would cover those of an earlier one.
  std::vector<Pending> area_labels;
  for (std::size_t i = 0; i < count; ++i) {
    if (!is_area(fam[i])) continue;
    const axis::Fmt fmt(series[i].number_format);
    const auto& s = scale_of(i);
    std::vector<Point> top, base;
    for (const std::size_t k : order) {
      const float x = centre(k);
      const auto& sp = spans[i][k];
      // In an unstacked area an empty cell drops the outline to zero. Stacked areas have a span at
      // every placed category and stay at the running total.
      const float yt = coord(sp ? sp->top : 0, s), yb = coord(sp ? sp->base : 0, s);
      auto pt = [&](float along, float v) {
        return horizontal ? Point{v, along} : Point{along, v};
      };
      top.push_back(pt(x, yt));
      base.push_back(pt(x, yb));
      if (labels_on) {
        if (const auto v = value_at(i, k)) area_labels.push_back({fmt.format(*v), x, yt - 5});
      }
    }
    // A single category would give an outline of two points, which the size check below drops, so
    // it is widened to 0.6 of a slot.
    if (top.size() == 1) {
      auto widen = [&](std::vector<Point>& p) {
        Point a = p[0], b = p[0];
        if (horizontal) {
          a.y -= 0.3f * slot;
          b.y += 0.3f * slot;
        } else {
          a.x -= 0.3f * slot;
          b.x += 0.3f * slot;
        }
        p = {a, b};
      };
      widen(top);
      widen(base);
    }
    top = decimate(top, 4000);
    base = decimate(base, 4000);
    std::vector<Point> poly = top;
    // The base is added backwards, so the outline goes out along the top and returns along the
    // base without crossing itself.
    poly.insert(poly.end(), base.rbegin(), base.rend());
    if (poly.size() >= 3) ctx.push(Prim::Polygon{std::move(poly), series[i].color, std::nullopt});
  }
  for (const auto& l : area_labels) ctx.text(l.text, kText, 1, 2, l.x, l.y, 9);

  for (std::size_t i = 0; i < count; ++i) {
    if (!is_bar(fam[i])) continue;
    const axis::Fmt fmt(series[i].number_format);
    const auto& s = scale_of(i);
    const Rgba col = series[i].color;
    for (const std::size_t k : order) {
      const auto& sp = spans[i][k];
      if (!sp) continue;
      const float a = coord(sp->base, s), b = coord(sp->top, s);
      const float lo = std::min(a, b), ext = std::abs(b - a);
      // Bars of a cluster follow the direction of the categories: upwards from the bottom in a
      // horizontal chart, left to right otherwise.
      const float across = horizontal ? centre(k) + half - static_cast<float>(cluster[i] + 1) * bar
                                      : centre(k) - half + static_cast<float>(cluster[i]) * bar;
      // Bars of the first and the last category on tick marks stand half outside the plot,
      // which cuts them at its edges.
      const float from = std::max(across, horizontal ? plot.y : plot.x);
      const float to = std::min(across + bar, horizontal ? plot.bottom() : plot.right());
      if (to <= from) continue;
      if (horizontal) {
        ctx.rect(col, std::nullopt, lo, from, ext, to - from);
      } else {
        ctx.rect(col, std::nullopt, from, lo, to - from, ext);
      }
      if (!labels_on) continue;
      const auto v = value_at(i, k);
      if (!v) continue;
      using P = cellwright_model::features::LabelPlace;
      // Stacked bars default to the centre, because the next piece of the stack begins where an
      // outside label would stand.
      const P at = place_of(i, fam[i] == Fam::Clustered ? P::OutsideEnd : P::Center);
      // The bar's end and base along the value axis, and which way the end lies from the base.
      const float end = b, base = a;
      // A bar of zero length counts as pointing ahead, so its outside label goes where a positive
      // bar's would.
      const bool ahead = horizontal ? end >= base : end <= base;
      const float out = ahead ? 1.0f : -1.0f;  // from the base towards the end, in screen terms
      const float step = horizontal ? 3.0f : -2.0f;
      float along = (a + b) / 2;
      std::uint8_t anchor = 1;  // the text's anchor at `along`: its start, middle or end
      // For a positive column, outside the end means 2 units above it with anchor 2, so the text
      // stands on top; inside the end means 2 units below it with anchor 0. A negative column
      // mirrors both. Center calls this for no edge and keeps the midpoint.
      const auto beside = [&](float edge, bool outward) {
        along = edge + (outward ? out : -out) * step;
        // The text stands on the side of `along` away from the edge.
        anchor = ((outward ? out : -out) * step > 0) ? 0 : 2;
      };
      if (at == P::OutsideEnd) beside(end, true);
      if (at == P::InsideEnd) beside(end, false);
      if (at == P::InsideBase) beside(base, true);
      const Rgba ink = at == P::OutsideEnd ? kText : text_on(col);
      const std::string text = fmt.format(*v);
      const float mid_across = (from + to) / 2;
      if (horizontal) {
        ctx.text(text, ink, anchor, 1, along, mid_across, 9);
      } else {
        ctx.text(text, ink, 1, anchor, mid_across, along, 9);
      }
    }
  }

  // Stock series of each axis in their roles, by their number on it, as a stock chart draws
  // them: high-low lines with candles, close ticks or dots.
  for (int a = 0; a < 2 && !horizontal; ++a) {
    std::vector<const SeriesData*> stock;
    const axis::Scale* s = nullptr;
    for (std::size_t i = 0; i < count; ++i)
      if (fam[i] == Fam::Stock && ax[i] == a) {
        stock.push_back(&series[i]);
        // Series gathered here share axis a and thus one scale, and s is set whenever the list is
        // not empty.
        s = &scale_of(i);
      }
    if (stock.empty()) continue;
    const StockRoles roles = stock_roles(stock);
    const auto y = [&](double v) { return coord(v, *s); };
    for (const std::size_t k : order) stock_marks(ctx, roles, k, centre(k), slot, y);
  }

  for (std::size_t i = 0; i < count; ++i) {
    if (!is_line(fam[i]) || fam[i] == Fam::Stock) continue;
    const axis::Fmt fmt(series[i].number_format);
    const auto& s = scale_of(i);
    std::vector<RunPoint> pts(order.size());
    for (std::size_t j = 0; j < order.size(); ++j) {
      const auto& sp = spans[i][order[j]];
      // The point stays unset but keeps its index, so points and labels still pair up by j.
      if (!sp) continue;
      const float along = centre(order[j]), v = coord(sp->top, s);
      pts[j] = horizontal ? RunPoint{true, v, along} : RunPoint{true, along, v};
    }
    draw_runs(ctx, pts, series[i].color, RunOptions{series[i].smooth, plot}, 2.25f);
    // Markers are left out once slots are narrower than 3 units, where they would run into each
    // other.
    if (kind[i] == K::LineMarkers && slot >= 3) draw_series_markers(ctx, pts, series[i]);
    if (!labels_on) continue;
    const auto at = place_of(i, cellwright_model::features::LabelPlace::Above);
    for (std::size_t j = 0; j < order.size(); ++j) {
      const auto v = value_at(i, order[j]);
      // A stacked line has a point even at an empty cell, so the value is checked as well and no
      // label appears there.
      if (!v || !pts[j].present) continue;
      point_label(ctx, fmt.format(*v), at, pts[j].x, pts[j].y, 5);
    }
  }

  for (Prim& p : category_labels) ctx.push(std::move(p));

  // The trend texts of all series are collected first and drawn together at the end, above every
  // line.
  std::vector<std::string> trend_labels;
  for (std::size_t i = 0; i < count; ++i) {
    if (series[i].trendlines.empty() || !trend_kind(kind[i])) continue;
    std::vector<std::pair<double, double>> points;
    for (const std::size_t k : order)
      if (const auto v = value_at(i, k))
        points.emplace_back(static_cast<double>(*place[k] + 1), *v);
    const auto& s = scale_of(i);
    // Category k stands at k + 1 in the trend's terms: half a slot in from the edge, or on it.
    const UnitMap unit{1.0 - first, static_cast<double>(slots) - (cat.on_ticks ? 1.0 : 0.0), s.min,
                       s.max - s.min};
    draw_trendlines(ctx, series[i], points, unit, PlotMap{plot, horizontal}, trend_labels);
  }
  draw_trend_labels(ctx, plot, trend_labels);
}

}  // namespace cellwright_chart::render
