// Families that read their series as roles: stock (high, low, open, close), box and whisker,
// histogram bins and the waterfall bridge.

#include <algorithm>
#include <cmath>

#include "cellwright_chart/render.h"
#include "limits.h"
#include "plv_base/ascii.h"

namespace cellwright_chart::render {

namespace {

// Draws four chart families that give their series or values fixed meanings: stock, box and
// whisker, histogram and waterfall. Each one derives its figures first, makes a value scale from
// their range, has frame() lay out the axes, and then draws one group of marks per equal slot of
// the plot width. A chart without data returns before the frame is drawn, while a degenerate plot
// returns after it. Range, at() and Axes are the shared helpers for finding the extent, reading a
// possibly missing value and turning a value into a screen height.
constexpr std::size_t kMaxOutliers = 5000;
constexpr Rgba kDark{64, 64, 64, 255};
constexpr Rgba kConnector{191, 191, 191, 255};

// Running minimum and maximum. While `any` is false, lo and hi are only placeholders, so callers
// that may have no values test it first.
struct Range {
  bool any = false;
  double lo = 0, hi = 0;
  void take(double v) {
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  }
};

// An index past the end reads as a missing value, so series of unequal length can be walked with
// one index.
std::optional<double> at(const SeriesData& s, std::size_t i) {
  return i < s.values.size() ? s.values[i] : std::nullopt;
}

struct Axes {
  Box plot;
  axis::Scale scale;
  // Screen y grows downward, so the share of the scale is measured up from the bottom edge.
  float y(double v) const {
    return plot.y + plot.h - static_cast<float>(share(v, scale.min, scale.max)) * plot.h;
  }
};

}  // namespace

// Interpolates linearly between neighbouring ranks. The input must be sorted ascending and p must
// lie in 0 to 1. For {1, 2, 3, 4} and p = 0.25 the rank is 0.75, which gives 1 + 0.75 * (2 - 1) =
// 1.75. An empty list gives 0.
double quantile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const double r = p * static_cast<double>(sorted.size() - 1);
  const std::size_t i = static_cast<std::size_t>(std::floor(r));
  const double f = r - static_cast<double>(i);
  const double next = i + 1 < sorted.size() ? sorted[i + 1] : sorted[i];
  return sorted[i] + f * (next - sorted[i]);
}

void stock(Ctx& ctx, const Chart& chart, const ChartData& data, Box box) {
  const auto& series = data.series;
  Range r;
  std::size_t N = data.categories.size();
  for (const auto& s : series) {
    N = std::max(N, s.values.size());
    for (const auto& v : s.values)
      if (v) r.take(*v);
  }
  if (!r.any || N == 0) return;
  const std::size_t n = std::min(N, limits::kMaxSlots);
  const axis::Scale scale = axis::nice_scale(false, r.lo, r.hi);
  // front() is valid here because r.any can only be true when some series held a value.
  const axis::Fmt fmt(series.front().number_format);
  // Dates stand as far apart as they are in time, so days without trading leave gaps; a
  // category without a date on a date axis has no place and draws nothing.
  const std::optional<DateSlots> dated = date_slots(chart, data, n);
  // At least one slot is kept, since the plot width is divided by this number.
  const std::size_t used = dated ? std::max<std::size_t>(dated->count, 1) : n;
  CatAxis cat;
  cat.position = chart.category_labels;
  if (dated) {
    cat.labels = dated->labels;
    cat.steps = &dated->steps;
  } else {
    for (std::size_t i = 0; i < n; ++i) cat.labels.push_back(cat_label(data, i));
  }
  const Box plot = frame(ctx, box, cat, ValAxis{&fmt, scale}, nullptr, false, chart.gridlines);
  if (plot.degenerate()) return;
  const Axes axes{plot, scale};
  std::vector<const SeriesData*> all;
  for (const auto& s : series) all.push_back(&s);
  const StockRoles roles = stock_roles(all);
  const float slot = plot.w / static_cast<float>(used);
  const auto y = [&](double v) { return axes.y(v); };
  for (std::size_t i = 0; i < n; ++i) {
    // On a date axis the slot comes from the date, so the index i still reads the values while
    // `place` decides where they are drawn.
    const std::optional<std::size_t> place = dated ? dated->slot[i] : i;
    if (!place) continue;
    stock_marks(ctx, roles, i, plot.x + (static_cast<float>(*place) + 0.5f) * slot, slot, y);
  }
}

// Roles go by position, not by name, and series after the fourth are ignored. Two series give a
// high-low line alone, three add a close, and a single one is taken as the close. Roles that are
// not filled are tested as null by stock_marks().
StockRoles stock_roles(const std::vector<const SeriesData*>& series) {
  const std::size_t s = series.size();
  StockRoles r;
  if (s >= 4) return {series[0], series[1], series[2], series[3]};
  if (s >= 2) {
    r.high = series[0];
    r.low = series[1];
  }
  if (s == 3) r.close = series[2];
  if (s == 1) r.close = series[0];
  return r;
}

// Draws one category centred on x, choosing the marks by which values exist at i. The high-low
// line needs both ends. Without a close nothing more is drawn. With an open there is a body,
// otherwise a tick to the right when a high role exists, or a dot when it does not.
void stock_marks(Ctx& ctx, const StockRoles& roles, std::size_t i, float x, float slot,
                 const std::function<float(double)>& y) {
  const float body = std::max(0.5f * slot, 1.0f), tick = std::max(0.25f * slot, 1.0f);
  if (roles.high && roles.low) {
    const auto h = at(*roles.high, i), l = at(*roles.low, i);
    if (h && l) ctx.vline(kDark, x, y(*h), y(*l), 1.25f);
  }
  const auto c = roles.close ? at(*roles.close, i) : std::nullopt;
  if (!c) return;
  const double cv = *c;
  if (roles.open) {
    if (const auto o = at(*roles.open, i)) {
      const float yo = y(*o), yc = y(cv);
      // The minimum height keeps the body visible when open and close are equal.
      const float top = std::min(yo, yc), h = std::max(std::abs(yo - yc), 0.75f);
      // A close at or above the open gives a white body, a lower one a dark body.
      ctx.rect(cv >= *o ? kWhite : kDark, Stroke{kDark, 1}, x - body / 2, top, body, h);
      return;
    }
  }
  if (roles.high) {
    ctx.hline(kDark, x, x + tick, y(cv), 1.25f);
  } else {
    ctx.push(Prim::Circle{x, y(cv), 2.5f, kDark, std::nullopt});
  }
}

void box_whisker(Ctx& ctx, const Chart& chart, const ChartData& data, Box box) {
  const auto& series = data.series;
  Range r;
  for (const auto& s : series)
    for (const auto& v : s.values)
      if (v) r.take(*v);
  if (!r.any) return;
  const axis::Scale scale = axis::nice_scale(false, r.lo, r.hi);
  const axis::Fmt fmt(series.front().number_format);
  CatAxis cat;
  for (const auto& s : series) cat.labels.push_back(s.name);
  const Box plot = frame(ctx, box, cat, ValAxis{&fmt, scale}, nullptr, false, chart.gridlines);
  if (plot.degenerate()) return;
  const Axes axes{plot, scale};
  const float slot = plot.w / static_cast<float>(std::max<std::size_t>(series.size(), 1));
  const float W = std::min(0.4f * slot, 80.0f);
  for (std::size_t k = 0; k < series.size(); ++k) {
    const auto& s = series[k];
    std::vector<double> v;
    for (const auto& x : s.values)
      if (x) v.push_back(*x);
    // A series without numbers draws nothing but keeps its slot, so the later boxes stay above
    // their names.
    if (v.empty()) continue;
    std::sort(v.begin(), v.end());
    const double q1 = quantile(v, 0.25), med = quantile(v, 0.5), q3 = quantile(v, 0.75);
    // Values more than 1.5 box heights beyond the quartiles are outliers. For 1, 2, 3, 4, 100 the
    // quartiles are 2 and 4, so d is 3 and the fences are -1 and 7; the whiskers end at 1 and 4,
    // and 100 becomes a ring.
    const double d = 1.5 * (q3 - q1);
    double lo_end = q1, hi_end = q3;
    for (double x : v)
      if (x >= q1 - d) {
        lo_end = x;
        break;
      }
    for (auto it = v.rbegin(); it != v.rend(); ++it)
      if (*it <= q3 + d) {
        hi_end = *it;
        break;
      }
    double sum = 0;
    for (double x : v) sum += x;
    const double mean = sum / static_cast<double>(v.size());
    const float x = plot.x + (static_cast<float>(k) + 0.5f) * slot;
    const Rgba c = s.color;
    ctx.vline(c, x, axes.y(hi_end), axes.y(q3), 1.25f);
    ctx.vline(c, x, axes.y(q1), axes.y(lo_end), 1.25f);
    ctx.hline(c, x - W / 4, x + W / 4, axes.y(hi_end), 1.25f);
    ctx.hline(c, x - W / 4, x + W / 4, axes.y(lo_end), 1.25f);
    const float yt = axes.y(q3), yb = axes.y(q1);
    ctx.rect(c, std::nullopt, x - W / 2, std::min(yt, yb), W, std::max(std::abs(yb - yt), 0.5f));
    // The median line and the mean's cross are white, so they must come after the filled box to be
    // seen on it.
    ctx.hline(kWhite, x - W / 2, x + W / 2, axes.y(med), 1.5f);
    const float ym = axes.y(mean);
    ctx.line({{x - 3, ym - 3}, {x + 3, ym + 3}}, kWhite, 1.25f);
    ctx.line({{x - 3, ym + 3}, {x + 3, ym - 3}}, kWhite, 1.25f);
    std::size_t outliers = 0;
    for (double o : v) {
      if (!(o < q1 - d || o > q3 + d)) continue;
      if (outliers++ >= kMaxOutliers) break;
      ctx.push(Prim::Circle{x, axes.y(o), 2.5f, std::nullopt, Stroke{c, 1}});
    }
  }
}

// Counts the first series' numbers in bins of equal width; other series are not read. The data
// must hold at least one series.
void histogram(Ctx& ctx, const Chart& chart, const ChartData& data, Box box) {
  const auto& first = data.series.front();
  std::vector<double> v;
  for (const auto& x : first.values)
    if (x) v.push_back(*x);
  if (v.empty()) return;
  const auto [mn_it, mx_it] = std::minmax_element(v.begin(), v.end());
  const double m = *mn_it, M = *mx_it;
  std::size_t b = 1;
  double width = 1;
  // The bin count is the square root of the number of values, rounded up and capped at 100. Ten
  // values from 0 to 20 give 4 bins of width 5. Equal values, or a range that overflows, stay in
  // one bin.
  if (std::isfinite(M - m) && M - m > 0) {
    b = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(v.size())))), 1, 100);
    width = (M - m) / static_cast<double>(b);
  }
  std::vector<double> edge(b);
  for (std::size_t i = 0; i + 1 < b; ++i) edge[i] = m + width * static_cast<double>(i + 1);
  // The last edge is never below the maximum, so rounding in the multiplication cannot leave the
  // largest value outside.
  edge[b - 1] = std::max(M, m + width * static_cast<double>(b - 1));
  std::vector<std::uint64_t> counts(b, 0);
  for (double x : v) {
    // Finds the first upper edge not below x, so a value on an edge counts in the lower bin, as
    // the labels' closing brackets say. With edges 5, 10, 15, 20 the value 5 goes to the first bin
    // and 5.1 to the second.
    const auto it = std::lower_bound(edge.begin(), edge.end(), x);
    ++counts[it == edge.end() ? b - 1 : static_cast<std::size_t>(it - edge.begin())];
  }
  const axis::Fmt fmt(first.number_format);
  CatAxis cat;
  for (std::size_t i = 0; i < b; ++i) {
    const double lo = m + width * static_cast<double>(i);
    cat.labels.push_back(std::string(i == 0 ? "[" : "(") + fmt.format(lo, width / 10) + ", " +
                         fmt.format(edge[i], width / 10) + "]");
  }
  const double largest = static_cast<double>(*std::max_element(counts.begin(), counts.end()));
  const axis::Scale scale = axis::nice_scale(true, 0, largest);
  const axis::Fmt general("General");
  const Box plot = frame(ctx, box, cat, ValAxis{&general, scale}, nullptr, false, chart.gridlines);
  if (plot.degenerate()) return;
  const Axes axes{plot, scale};
  const float slot = plot.w / static_cast<float>(b);
  const float bottom = plot.y + plot.h;
  for (std::size_t i = 0; i < b; ++i) {
    const float x = plot.x + static_cast<float>(i) * slot;
    const float y = axes.y(static_cast<double>(counts[i]));
    ctx.rect(first.color, Stroke{kWhite, 0.75f}, x, y, slot, bottom - y);
    if (chart.data_labels)
      ctx.text(std::to_string(counts[i]), kText, 1, 2, x + slot / 2, std::min(y, bottom) - 2, 9);
  }
}

// Builds a bridge from the first series, which must exist. The values 100, -30, 50 give bars from
// 0 to 100, 100 to 70 and 70 to 120, then a total from 0 to 120.
void waterfall(Ctx& ctx, const Chart& chart, const ChartData& data, Box box) {
  const auto& first = data.series.front();
  const std::size_t N = std::max(data.categories.size(), first.values.size());
  if (N == 0) return;
  const std::size_t n = std::min(N, limits::kMaxSlots);
  std::vector<std::string> labels;
  std::vector<double> values;
  for (std::size_t i = 0; i < n; ++i) {
    labels.push_back(cat_label(data, i));
    values.push_back(at(first, i).value_or(0));
  }
  std::string last = labels.back();
  for (char& ch : last) ch = plv_base::ascii::lower(ch);
  // A last kept label containing "total" in any ASCII letter case makes that category the closing
  // bar; otherwise one is appended.
  const bool own_total = last.find("total") != std::string::npos;
  if (!own_total) {
    labels.push_back("Total");
    values.push_back(0);
  }
  enum class Bar { Total, Up, Down };
  struct Step {
    double base, top;
    Bar kind;
  };
  std::vector<Step> bars;
  double s = 0;
  for (std::size_t j = 0; j < values.size(); ++j) {
    if (j + 1 == values.size()) {
      // The category's own total is used unless it is zero or missing, in which case the running
      // sum stands in.
      const double top = own_total && values[j] != 0 ? values[j] : s;
      bars.push_back({0, top, Bar::Total});
      s = top;
      continue;
    }
    double t = s + values[j];
    // Keeps the running sum finite for the scale and the following steps; an overflowing step
    // falls back to 0.
    t = std::isfinite(t) ? std::clamp(t, -1e300, 1e300) : 0;
    bars.push_back({s, t, values[j] >= 0 ? Bar::Up : Bar::Down});
    s = t;
  }
  Range r;
  for (const auto& b : bars) {
    r.take(b.base);
    r.take(b.top);
  }
  const axis::Scale scale = axis::nice_scale(true, r.lo, r.hi);
  const axis::Fmt fmt(first.number_format);
  CatAxis cat;
  cat.labels = labels;
  const Box plot = frame(ctx, box, cat, ValAxis{&fmt, scale}, nullptr, false, chart.gridlines);
  if (plot.degenerate()) return;
  const Axes axes{plot, scale};
  const std::size_t t = bars.size();
  const float slot = plot.w / static_cast<float>(t), bw = slot / 1.5f;
  for (std::size_t j = 0; j < t; ++j) {
    const auto& b = bars[j];
    const float x = plot.x + (static_cast<float>(j) + 0.5f) * slot - bw / 2;
    // yb is the level after this step, so the connector below runs at that height to the next
    // bar's left edge.
    const float ya = axes.y(b.base), yb = axes.y(b.top);
    const Rgba fill = b.kind == Bar::Total ? first.color
                      : b.kind == Bar::Up  ? kIncrease
                                           : kDecrease;
    ctx.rect(fill, std::nullopt, x, std::min(ya, yb), bw, std::max(std::abs(ya - yb), 0.5f));
    if (t <= 500 && j + 1 < t)
      ctx.push(Prim::Line{{{x + bw, yb}, {x + slot, yb}}, kConnector, 0.75f, true});
    if (chart.data_labels && t <= 200) {
      // Steps are labelled with their signed change, so a fall from 100 to 70 reads -30, while a
      // total shows its level.
      const double shown = b.kind == Bar::Total ? b.top : b.top - b.base;
      ctx.text(fmt.format(shown), kText, 1, 2, x + bw / 2, std::min(ya, yb) - 2, 9);
    }
  }
}

}  // namespace cellwright_chart::render
