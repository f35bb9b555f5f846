// Kinds without Cartesian axes: pie, doughnut and sunburst; radar; funnel; treemap.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cellwright_chart/render.h"
#include "limits.h"

namespace cellwright_chart::render {

using K = cellwright_model::features::ChartKind;

namespace {

// A full turn in radians. Angles start at twelve o'clock and grow clockwise, so x takes the sine
// and y the negated cosine.
constexpr double kTwoPi = 2 * std::numbers::pi;
// All the rings of a doughnut draw on this one count. The tile bound counts positions in the
// series before blanks are skipped and values sorted.
constexpr std::size_t kMaxSlices = 20000;
constexpr std::size_t kMaxSpokes = 1000;
constexpr std::size_t kMaxTiles = 5000;

// Takes the longest of the category list and every series, so a value past the last category still
// gets a spoke, and so does a category without a value.
std::size_t category_count(const ChartData& data) {
  std::size_t n = data.categories.size();
  for (const auto& s : data.series) n = std::max(n, s.values.size());
  return n;
}

}  // namespace

void pie(Ctx& ctx, const Chart& chart, const ChartData& data, Box box) {
  // The share of the radius left open in the middle. Zero means slices that meet at the centre,
  // and the label radius below tests for it.
  const double hole = chart.kind == K::Doughnut ? 0.5 : chart.kind == K::Sunburst ? 0.2 : 0;
  // In a box of 200 by 100 this gives R = 46, which leaves 4 clear above and below.
  const double R = 0.46 * std::min(box.w, box.h);
  if (R < 2) return;
  const double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  const double r0 = R * hole;
  // A doughnut draws every series as a ring of its own, the first innermost, as Excel and the
  // saved file's other readers draw it; a pie and a sunburst draw the first series alone. The
  // rings share the slice bound between them.
  const std::size_t rings = chart.kind == K::Doughnut ? data.series.size() : 1;
  // With R = 46 a doughnut has r0 = 23, so two series get a band of 11.5 each: 23 to 34.5, then
  // 34.5 to 46.
  const double band = (R - r0) / static_cast<double>(rings);
  std::size_t room = kMaxSlices;
  for (std::size_t ring = 0; ring < rings && room > 0; ++ring) {
    const auto& series = data.series[ring];
    // A series cut short here is totalled over the kept slices only, so its ring still closes. As
    // n is at most room, the subtraction cannot wrap.
    const std::size_t n = std::min(series.values.size(), room);
    room -= n;
    std::vector<double> v(n);
    double total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      // A negative value takes the slice of its size. A missing one stays as zero, so that i keeps
      // matching the categories and colours.
      v[i] = series.values[i] ? std::abs(*series.values[i]) : 0;
      total += v[i];
    }
    // The negated test also catches NaN. A zero or infinite total would spoil the division below;
    // the skipped ring leaves its band empty and the other rings where they are.
    if (!(std::isfinite(total) && total > 0)) continue;
    const double inner = r0 + band * static_cast<double>(ring), outer = inner + band;
    // Labels stand midway across a ring, or at 0.65 of the radius in a pie.
    const double rl = hole > 0 ? (outer + inner) / 2 : 0.65 * R, th = outer - inner;
    const axis::Fmt fmt(series.number_format);
    // A sunburst shows its category names whatever the data label setting; the other kinds show
    // values, and only when asked.
    const bool labels = (chart.kind == K::Sunburst || chart.data_labels) &&
                        series.values.size() <= limits::kMaxLabelled;
    struct Label {
      std::size_t i;
      double a, sweep;
    };
    // Labels wait for a second pass, so they follow all the arcs of their ring in the list and no
    // neighbouring slice comes after them.
    std::vector<Label> drawn;
    double a = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double sweep = v[i] / total * kTwoPi;
      // A sliver gets neither arc nor label, but the angle still moves on by its sweep, so later
      // slices keep their places. The end is held to a full turn because rounding in the sum may
      // overshoot it.
      if (sweep > 0.0001) {
        ctx.push(Prim::Arc{static_cast<float>(cx), static_cast<float>(cy),
                           static_cast<float>(outer), static_cast<float>(inner),
                           static_cast<float>(a), static_cast<float>(std::min(a + sweep, kTwoPi)),
                           point_color(data, i), Stroke{kWhite, 1.5f}});
        drawn.push_back({i, a, sweep});
      }
      a += sweep;
    }
    if (!labels) continue;
    for (const auto& l : drawn) {
      const std::string text = chart.kind == K::Sunburst
                                   ? cat_label(data, l.i)
                                   : fmt.format(series.values[l.i].value_or(0));
      const double arc = rl * l.sweep;
      // The text must fit either along the arc or across the ring. In a pie of R = 46 a quarter
      // slice has rl = 29.9 and an arc of about 47, so text up to that width is drawn.
      if (arc < 9 || ctx.width(text, false, 9) > std::max(arc, th)) continue;
      const double m = l.a + l.sweep / 2;
      ctx.text(text, text_on(point_color(data, l.i)), 1, 1,
               static_cast<float>(cx + rl * std::sin(m)), static_cast<float>(cy - rl * std::cos(m)),
               9);
    }
  }
}

void radar(Ctx& ctx, const Chart& chart, const ChartData& data, Box box) {
  const std::size_t n = std::min(category_count(data), kMaxSpokes);
  if (n == 0) return;
  float widest = 0;
  for (std::size_t i = 0; i < n; ++i)
    widest = std::max(widest, ctx.width(cat_label(data, i), false, 9));
  const float lw = std::min(widest, 0.2f * box.w);
  // Leaves the label width plus 8 on both sides, and 37.2 of the height for the labels above and
  // below. A box of 300 by 200 with labels 80 wide gives lw = 60 and R = min(164, 162.8) / 2 =
  // 81.4.
  const double R = std::max(std::min<double>(box.w - 2 * (lw + 8), box.h - 37.2) / 2, 0.0);
  if (R < 5) return;
  const double cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  // Spoke 0 points up and the rest follow clockwise: of four spokes, number 1 points right.
  auto at = [&](std::size_t i, double r) {
    const double t = kTwoPi * static_cast<double>(i) / static_cast<double>(n);
    return Point{static_cast<float>(cx + r * std::sin(t)),
                 static_cast<float>(cy - r * std::cos(t))};
  };
  // The range starts from the first value present, not from zero: 5 and 9 give 5 to 9. Without any
  // value both ends stay 0.
  bool seen = false;
  double lo = 0, hi = 0;
  for (const auto& s : data.series)
    for (const auto& v : s.values) {
      if (!v) continue;
      lo = seen ? std::min(lo, *v) : *v;
      hi = seen ? std::max(hi, *v) : *v;
      seen = true;
    }
  const axis::Scale scale = axis::nice_scale(true, lo, hi);
  const axis::Fmt fmt(data.series.front().number_format);
  // Rings and series share this mapping, so a value equal to a tick lies at that tick's radius.
  auto radius = [&](double v) { return R * share(v, scale.min, scale.max); };
  const auto ticks = scale.ticks();
  // Tick labels need 11.7 between them. With R = 40 and 11 ticks the rings are 4 apart, and 11.7 /
  // 4 rounds up to 3, so every third tick is labelled. The inner bounds keep a single tick or a
  // tiny gap from dividing by zero.
  const std::size_t stride = static_cast<std::size_t>(std::max(
      1.0, std::ceil(11.7 / std::max(R / std::max<double>(static_cast<double>(ticks.size()) - 1, 1),
                                     0.001))));
  for (std::size_t t = 0; t < ticks.size(); ++t) {
    const double rr = radius(ticks[t]);
    if (rr > 0.5 && chart.gridlines) {
      std::vector<Point> ring;
      // The wrap at n repeats the first spoke and closes the ring. One or two spokes span no
      // polygon, so a circle of 48 segments takes its place.
      if (n >= 3) {
        for (std::size_t i = 0; i <= n; ++i) ring.push_back(at(i % n, rr));
      } else {
        for (int j = 0; j <= 48; ++j) {
          const double a = kTwoPi * j / 48;
          ring.push_back({static_cast<float>(cx + rr * std::sin(a)),
                          static_cast<float>(cy - rr * std::cos(a))});
        }
      }
      ctx.line(std::move(ring), kBorder, 0.75f);
    }
    if (t % stride == 0)
      ctx.text(fmt.format(ticks[t], scale.step), kText, 2, 1, static_cast<float>(cx - 3),
               static_cast<float>(cy - rr), 8.1f);
  }
  // At most 72 spokes and labels are drawn: 100 categories give k = 2, hence 50 spokes. The rings
  // and the series still use all n points.
  const std::size_t k = std::max<std::size_t>(1, (n + 71) / 72);
  for (std::size_t i = 0; i < n; i += k) {
    const Point end = at(i, R);
    ctx.line({{static_cast<float>(cx), static_cast<float>(cy)}, end}, kBorder, 0.75f);
    const double th = kTwoPi * static_cast<double>(i) / static_cast<double>(n);
    const double sn = std::sin(th), cs = std::cos(th);
    // The text grows away from the circle: it starts at its point on the right half, ends there on
    // the left, and is centred near the vertical. The line after does the same for above and
    // below.
    const std::uint8_t h = sn > 0.1 ? 0 : sn < -0.1 ? 2 : 1;
    const std::uint8_t v = cs > 0.1 ? 2 : cs < -0.1 ? 0 : 1;
    const Point lp = at(i, R + 6);
    ctx.text(ctx.fit(cat_label(data, i), 9, std::max(lw, 20.0f)), kText, h, v, lp.x, lp.y, 9);
  }
  for (const auto& s : data.series) {
    std::vector<Point> line;
    line.reserve(n + 1);
    // Runs to n inclusive to close the outline. A missing value is drawn at the scale's minimum,
    // so the outline never breaks.
    for (std::size_t i = 0; i <= n; ++i) {
      const std::size_t j = i % n;
      const double v = j < s.values.size() && s.values[j] ? *s.values[j] : scale.min;
      line.push_back(at(j, radius(v)));
    }
    // Markers only where a series has its own and a value to mark: a radar's own are none.
    std::vector<RunPoint> marked;
    // Has to be built before the line is handed over below, since that move takes the points away.
    if (s.marker) {
      marked.reserve(n);
      for (std::size_t j = 0; j < n; ++j)
        marked.push_back({j < s.values.size() && s.values[j].has_value(), line[j].x, line[j].y});
    }
    ctx.line(std::move(line), s.color, 2);
    if (s.marker) draw_markers(ctx, marked, *s.marker);
  }
}

void funnel(Ctx& ctx, const Chart& chart, const ChartData& data, Box box) {
  const auto& first = data.series.front();
  // Rows cover the longer of values and categories; a row without a value keeps its label and has
  // no bar.
  const std::size_t m =
      std::min(std::max(first.values.size(), data.categories.size()), limits::kMaxSlots);
  if (m == 0) return;
  std::vector<double> v(m, 0);
  double maxv = 0;
  for (std::size_t i = 0; i < m && i < first.values.size(); ++i) {
    v[i] = first.values[i] ? std::abs(*first.values[i]) : 0;
    maxv = std::max(maxv, v[i]);
  }
  // The bar widths divide by maxv, so a series of zeros or blanks draws nothing.
  if (maxv == 0) return;
  float widest = 0;
  for (std::size_t i = 0; i < m && i < 2000; ++i)
    widest = std::max(widest, ctx.width(cat_label(data, i), false, 9));
  const LabelMargin margin = label_margin(widest, 8, 0.35f * box.w);
  const float lw = margin.margin;
  const float bw = box.w - lw;
  if (!std::isfinite(bw) || bw <= 4) return;
  const axis::Fmt fmt(first.number_format);
  // A bar fills 85% of its row and the gap is split evenly: a row of 20 holds a bar of 17 that
  // starts 1.5 down.
  const float rh = box.h / static_cast<float>(m), bh = 0.85f * rh;
  for (std::size_t i = 0; i < m; ++i) {
    const float yi = box.y + rh * static_cast<float>(i) + (rh - bh) / 2;
    const float wi = static_cast<float>(bw * v[i] / maxv);
    if (wi > 0) ctx.rect(first.color, std::nullopt, box.x + lw + (bw - wi) / 2, yi, wi, bh);
    if (rh < 8.1f) continue;
    const float yc = yi + bh / 2;
    if (chart.data_labels) {
      const std::string t = fmt.format(i < first.values.size() ? first.values[i].value_or(0) : 0);
      // A value that does not fit in its bar with 4 to spare runs over the background, so it takes
      // the ordinary text colour instead of one chosen against the fill.
      const Rgba ink = ctx.width(t, false, 9) + 4 > wi ? kText : text_on(first.color);
      ctx.text(t, ink, 1, 1, box.x + lw + bw / 2, yc, 9);
    }
    ctx.text(ctx.fit(cat_label(data, i), 9, margin.room), kText, 2, 1, box.x + lw - 6, yc, 9);
  }
}

// The worst aspect ratio, 1 being a square, if these areas share one strip along a side. Only the
// largest and smallest can be the extreme: areas 6 and 6 on a side of 4 make tiles of 3 by 2, and
// the result is 1.5.
double worst(const std::vector<double>& areas, double side) {
  if (areas.empty() || side <= 0) return INFINITY;
  double s = 0, big = areas.front(), small = areas.front();
  for (double a : areas) {
    s += a;
    big = std::max(big, a);
    small = std::min(small, a);
  }
  if (s <= 0) return INFINITY;
  return std::max(side * side * big / (s * s), s * s / (side * side * small));
}

// Lays one row as a strip along the shorter side of rect and then cuts that strip off, so the next
// call fills what is left. Row 6, 6 in a rect of 6 by 4 gives two tiles 3 wide and 2 high, and
// leaves 3 by 4.
void squarify(const std::vector<std::pair<std::size_t, double>>& row, Box& rect,
              std::vector<Tile>& out) {
  double s = 0;
  for (const auto& r : row) s += r.second;
  if (s <= 0) return;
  if (rect.w < rect.h) {
    const double t = s / std::max<double>(rect.w, 1e-6);
    double x = rect.x;
    for (const auto& [i, a] : row) {
      const double w = a / std::max(t, 1e-6);
      out.push_back(
          {i, static_cast<float>(x), rect.y, static_cast<float>(w), static_cast<float>(t)});
      x += w;
    }
    rect.y += static_cast<float>(t);
    rect.h = std::max(rect.h - static_cast<float>(t), 0.0f);
  } else {
    const double t = s / std::max<double>(rect.h, 1e-6);
    double y = rect.y;
    for (const auto& [i, a] : row) {
      const double h = a / std::max(t, 1e-6);
      out.push_back(
          {i, rect.x, static_cast<float>(y), static_cast<float>(t), static_cast<float>(h)});
      y += h;
    }
    rect.x += static_cast<float>(t);
    rect.w = std::max(rect.w - static_cast<float>(t), 0.0f);
  }
}

// Expects areas in falling order that add up to the area of rect. Items join the current row as
// long as its worst ratio does not grow.
std::vector<Tile> treemap_tiles(const std::vector<std::pair<std::size_t, double>>& items,
                                Box rect) {
  std::vector<Tile> out;
  std::vector<std::pair<std::size_t, double>> row;
  std::vector<double> areas;
  auto side = [&] { return std::min<double>(rect.w, rect.h); };
  std::size_t j = 0;
  while (j < items.size()) {
    std::vector<double> with = areas;
    with.push_back(items[j].second);
    // The item is not consumed here: it is tried again against the reduced rect. The row is then
    // empty, so it is accepted and the loop moves on.
    if (!row.empty() && worst(with, side()) > worst(areas, side())) {
      squarify(row, rect, out);
      row.clear();
      areas.clear();
      continue;
    }
    row.push_back(items[j]);
    areas.push_back(items[j].second);
    ++j;
  }
  // The last row is still pending when the items run out.
  squarify(row, rect, out);
  return out;
}

void treemap(Ctx& ctx, const Chart& chart, const ChartData& data, Box box) {
  const auto& first = data.series.front();
  std::vector<std::pair<std::size_t, double>> items;
  for (std::size_t i = 0; i < first.values.size() && i < kMaxTiles; ++i)
    if (first.values[i] && *first.values[i] > 0) items.emplace_back(i, *first.values[i]);
  if (items.empty()) return;
  // Large tiles come first, as the layout expects; equal values keep their category order.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  double total = 0;
  for (const auto& it : items) total += it.second;
  const double area = static_cast<double>(box.w) * box.h;
  if (!(total > 0) || !(area > 0)) return;
  std::vector<std::pair<std::size_t, double>> scaled;
  scaled.reserve(items.size());
  // Turns values into areas that fill the box: 5 out of a total of 50 in a box of 200 by 100
  // becomes 2000.
  for (const auto& [i, v] : items) scaled.emplace_back(i, v * area / total);
  const axis::Fmt fmt(first.number_format);
  for (const Tile& t : treemap_tiles(scaled, box)) {
    const Rgba fill = point_color(data, t.index);
    ctx.push(Prim::Rect{t.x, t.y, t.w, t.h, 0, fill, Stroke{kWhite, 1.5f}});
    if (!(t.w > 24 && t.h > 14.4f)) continue;
    const Rgba ink = text_on(fill);
    ctx.text(ctx.fit(cat_label(data, t.index), 9, t.w - 8), ink, 0, 0, t.x + 4, t.y + 4, 9);
    // The value goes on a second line, so it needs a taller tile. Reading it unchecked is valid
    // because tiles carry only indexes whose value was found present above.
    if (t.h > 28.8f && chart.data_labels)
      ctx.text(ctx.fit(fmt.format(*first.values[t.index]), 9, t.w - 8), ink, 0, 0, t.x + 4,
               t.y + 16.6f, 9);
  }
}

}  // namespace cellwright_chart::render
