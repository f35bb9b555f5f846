/*
 * Turns pointer pixels into region edges and creates or moves regions during editing. A dragged
 * edge enters through RegionAxes::snap, which hands it to snap_x or snap_y; both answer with an
 * edge, its label, its pixel and the kind of snap that won. Categorical axes choose from the list
 * built by category_snaps, while value axes compare pixel distances and fall back to a value
 * rounded by nice_step. The two shift functions move both edges of a span by one shared amount,
 * and region_at builds a new region around a point. Inputs are left unchanged, and an empty
 * optional means there is nothing to apply.
 */
#include "plv_pptx_engine/shaded_regions/edit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <plv_json/json.h>

#include "plv_pptx_engine/bar/number_format.h"
#include "units.h"
#include "plv_base/number_text.h"

namespace plv_pptx_engine::shaded_regions {
namespace {

// Reach in pixels, inclusive, within which an axis end, level line or data value captures the
// pointer. Category snaps ignore it and take the nearest entry at any distance.
constexpr double kSnapPx = 6;

// The nice step of a range `span` long: 1, 2, 5 or 10 times a power of ten,
// about a fifth of the span.
double nice_step(double span) {
  if (span == 0 || !std::isfinite(span)) return 1;
  // fabs gives a reversed range the same step as an ascending one. A span of 20 gives f = 4, m = 1
  // and r = 4, so the step is 5.
  const double f = std::fabs(span) / 5;
  const double m = std::pow(10.0, std::floor(std::log10(f)));
  const double r = f / m;
  double factor = 1;
  // The thresholds are roughly the geometric means of neighbouring factors: sqrt(50), sqrt(10) and
  // sqrt(2).
  if (r >= 7.07) {
    factor = 10;
  } else if (r >= 3.16) {
    factor = 5;
  } else if (r >= 1.41) {
    factor = 2;
  }
  return m * factor;
}

// `v` rounded to a fifth of `unit`, then to the decimals that step needs so
// that binary noise does not reach the document.
double round_to_step(double v, double unit) {
  // With unit 10 the increment is 2, so 13.2 becomes 14.
  const double inc = unit / 5;
  const double u1 = inc * std::round(v / inc);
  // Keeps one decimal beyond the leading digit of the increment: 0.2 gives two decimals. The max
  // stops large increments from asking for a negative count.
  const double decimals = std::max(1 - std::floor(std::log10(inc)), 0.0);
  const double scale = std::pow(10.0, decimals);
  const double scaled = u1 * scale;
  // Only a range near the smallest doubles needs more digits than a double
  // can scale to; it keeps the step-rounded value.
  if (!std::isfinite(scale) || !std::isfinite(scaled)) return u1;
  return std::round(scaled) / scale;
}

// v + d rounded to 12 significant digits, which removes floating-point noise
// such as 0.30000000000000004.
double twelve_digits(double v) {
  if (!std::isfinite(v)) return v;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.11e", v);
  return std::strtod(buf, nullptr);
}

// Whether `px` lies past the axis end `p`, on the side away from `other`.
bool beyond(double px, double p, double other) {
  // A vertical axis has its maximum at the smaller pixel, so the other end decides which way is
  // outward. If both ends coincide there is no outward side.
  if (p > other) return px > p;
  if (p < other) return px < p;
  return false;
}

enum class AxisEndHit { None, Start, End };

// A pointer past an end counts as that end however far away it is, so dragging out of the plot
// pins the edge there. The maximum is tested first and wins when both ends are within reach.
AxisEndHit axis_end_test(const ValueAxis& axis, double px) {
  const double p_max = axis.pos(axis.scale.max);
  const double p_min = axis.pos(axis.scale.min);
  if (std::fabs(px - p_max) <= kSnapPx || beyond(px, p_max, p_min)) return AxisEndHit::End;
  if (beyond(px, p_min, p_max) || std::fabs(px - p_min) <= kSnapPx) return AxisEndHit::Start;
  return AxisEndHit::None;
}

// Callers rule out None first; it would read as "Axis start".
std::string_view end_label(AxisEndHit hit) {
  return hit == AxisEndHit::End ? "Axis end" : "Axis start";
}

// Category slots take precedence over a value axis. On a value axis the order is axis end, data
// value, rounded value.
std::optional<SnappedEdge> snap_x(const RegionAxes& axes, double px) {
  if (axes.slots) {
    const std::vector<CategorySnap> snaps = category_snaps(*axes.slots, axes.categories);
    const CategorySnap* s = nearest_snap(snaps, px);
    if (s == nullptr) return std::nullopt;
    const bool end = std::holds_alternative<RegionEdge::End>(s->edge.edge);
    return SnappedEdge{s->name, s->edge, s->px, end ? SnapKind::AxisEnd : SnapKind::Category};
  }
  if (!axes.x_axis) return std::nullopt;
  const ValueAxis& x = *axes.x_axis;
  const AxisEndHit hit = axis_end_test(x, px);
  if (hit != AxisEndHit::None) {
    const bool at_end = hit == AxisEndHit::End;
    // The edge stores which end it is and not a number, so x_edge_px resolves it against whatever
    // scale is current.
    return SnappedEdge{std::string(end_label(hit)), RegionEdge{RegionEdge::End{at_end}},
                       x.pos(at_end ? x.scale.max : x.scale.min), SnapKind::AxisEnd};
  }
  double v = 0;
  SnapKind kind = SnapKind::DataValue;
  if (auto found = RegionAxes::nearest_value(x, axes.x_values, px)) {
    v = *found;
  } else {
    v = snap_value(ValueAxis::to_value(x, px), x.scale.min, x.scale.max);
    kind = SnapKind::Rounded;
  }
  return SnappedEdge{format_value(v), RegionEdge{RegionEdge::Value{v}},
                     x.pos(clamp_between(v, x.scale.min, x.scale.max)), kind};
}

std::optional<SnappedEdge> snap_y(const RegionAxes& axes, const ShadedRegion& region, double px) {
  const bool secondary = region.y->range_axis == RangeAxis::Secondary;
  const std::optional<ValueAxis>& axis = secondary ? axes.secondary : axes.primary;
  if (!axis) return std::nullopt;
  const std::vector<double>& data = secondary ? axes.secondary_values : axes.values;

  const LevelLineRef* line = nullptr;
  double line_distance = 0;
  for (const LevelLineRef& l : axes.level_lines) {
    // y_edge_px finds a line only on its own axis, so a line of the other axis could not be
    // resolved.
    if (l.secondary != secondary) continue;
    const double d = std::fabs(axis->pos(l.value) - px);
    // The negated test also rejects a NaN distance.
    if (!(d <= kSnapPx)) continue;
    if (line == nullptr || d < line_distance) {
      line = &l;
      line_distance = d;
    }
  }

  SnappedEdge out;
  const AxisEndHit hit = axis_end_test(*axis, px);
  if (hit != AxisEndHit::None) {
    out.label = std::string(end_label(hit));
    out.edge = ValueEdge{ValueEdge::End{hit == AxisEndHit::End}};
    out.kind = SnapKind::AxisEnd;
  } else if (line != nullptr) {
    out.label = line->label.empty() ? "Level line" : "Level line " + line->label;
    out.edge = ValueEdge{ValueEdge::LevelLine{line->id}};
    out.kind = SnapKind::LevelLine;
  } else if (auto v = RegionAxes::nearest_value(*axis, data, px)) {
    out.label = format_value(*v);
    out.edge = ValueEdge{ValueEdge::Value{*v}};
    out.kind = SnapKind::DataValue;
  } else {
    const double r = snap_value(ValueAxis::to_value(*axis, px), axis->scale.min, axis->scale.max);
    out.label = format_value(r);
    out.edge = ValueEdge{ValueEdge::Value{r}};
    out.kind = SnapKind::Rounded;
  }
  // The pixel comes from the function that geometry uses too, so the snapped position matches the
  // drawn edge.
  const auto at = RegionAxes::y_edge_px(axes, std::get<ValueEdge>(out.edge), secondary);
  if (!at) return std::nullopt;
  out.px = *at;
  return out;
}

// A value at the pointer for a new region: rounded to the snap step of its
// axis and kept inside the axis.
double placed(double v, double unit, const bar::Values& scale) {
  // Clamping has to come last because rounding can overshoot: with unit 2 and a maximum of 9.9,
  // the value 9.9 rounds to 10.
  return clamp_between(round_to_step(v, unit), scale.min, scale.max);
}

}  // namespace

// The order is a contract with shift_category_edges: axis start, Before and Middle of each
// category, After of the last one, axis end. Category i sits at 2i + 1 and 2i + 2, so three
// categories give nine entries. An inner category has no After entry, because the next Before
// marks that boundary.
std::vector<CategorySnap> category_snaps(const CategorySlots& slots,
                                         const std::vector<std::string>& names) {
  std::vector<CategorySnap> out;
  const std::size_t count = slots.centres.size();
  out.reserve(2 * count + 3);
  out.push_back({"Start of axis", RegionEdge{RegionEdge::End{false}}, slots.first_edge});
  const auto name = [&](std::size_t i) {
    return i < names.size() ? names[i] : "Category " + std::to_string(i + 1);
  };
  // first_edge is the larger pixel when categories run backwards, so these bounds are not
  // necessarily ascending.
  const auto clamp = [&](double px) {
    return clamp_between(px, slots.first_edge, slots.last_edge);
  };
  for (std::size_t i = 0; i < count; ++i) {
    const auto index = static_cast<std::int64_t>(i);
    const double centre = slots.centres[i];
    std::string n = name(i);
    out.push_back({"Before " + n, RegionEdge{RegionEdge::Category{index, CategoryAt::Before}},
                   clamp(centre - slots.step * 0.5)});
    out.push_back(
        {std::move(n), RegionEdge{RegionEdge::Category{index, CategoryAt::Middle}}, clamp(centre)});
  }
  if (count > 0) {
    out.push_back(
        {"After " + name(count - 1),
         RegionEdge{RegionEdge::Category{static_cast<std::int64_t>(count - 1), CategoryAt::After}},
         clamp(slots.centres.back() + slots.step * 0.5)});
  }
  out.push_back({"End of axis", RegionEdge{RegionEdge::End{true}}, slots.last_edge});
  return out;
}

// A tie keeps the earlier entry, so the axis start beats a first Before at the same pixel. The
// result points into `snaps` and is null only when the list is empty.
const CategorySnap* nearest_snap(const std::vector<CategorySnap>& snaps, double px) {
  const CategorySnap* best = nullptr;
  double best_distance = 0;
  for (const CategorySnap& s : snaps) {
    const double d = std::fabs(s.px - px);
    if (best == nullptr || d < best_distance) {
      best = &s;
      best_distance = d;
    }
  }
  return best;
}

std::optional<SnappedEdge> RegionAxes::snap(const RegionAxes& axes, const ShadedRegion& region,
                                            EdgeSelector selector, double px) {
  switch (selector) {
    case EdgeSelector::XFrom:
    case EdgeSelector::XTo:
      if (!region.x) return std::nullopt;
      return snap_x(axes, px);
    case EdgeSelector::YFrom:
    case EdgeSelector::YTo:
      if (!region.y) return std::nullopt;
      return snap_y(axes, region, px);
  }
  return std::nullopt;
}

std::optional<double> RegionAxes::nearest_value(const ValueAxis& axis,
                                                const std::vector<double>& values, double px) {
  std::optional<double> best;
  double best_distance = 0;
  for (double v : values) {
    // Values outside the scale are no snap targets, and the negated form drops NaN as well.
    if (!(v >= axis.scale.min && v <= axis.scale.max)) continue;
    const double d = std::fabs(axis.pos(v) - px);
    if (!(d <= kSnapPx)) continue;
    if (!best || d < best_distance) {
      best = v;
      best_distance = d;
    }
  }
  return best;
}

double snap_value(double value, double a, double b) {
  return clamp_between(round_to_step(value, nice_step(b - a)), a, b);
}

std::string format_value(double value) {
  if (!std::isfinite(value)) return plv_base::number_text::js(value);
  const double magnitude = std::fabs(value);
  const std::uint32_t decimals = magnitude >= 100 ? 0 : magnitude >= 10 ? 1 : 2;
  std::string digits = bar::js_to_fixed(decimals, magnitude);
  // Zeros are trimmed only behind a decimal point; otherwise "100" would shrink to "1".
  if (const std::size_t point = digits.find('.'); point != std::string::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  // Trimming may have removed the point, so it is looked up again; npos then makes `whole` the
  // entire text.
  const std::size_t point = digits.find('.');
  const std::string whole = digits.substr(0, point);
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes wherever the digits still to come are a multiple of three: 1234567 becomes
    // 1,234,567.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  if (point != std::string::npos) out += digits.substr(point);
  // The digits come from the magnitude, so the sign is added last. A value that rounds to zero,
  // such as -0.001, stays "0".
  if (std::signbit(value) && out != "0") out.insert(out.begin(), '-');
  return out;
}

std::optional<std::pair<double, double>> sorted_span(std::optional<double> a,
                                                     std::optional<double> b) {
  if (!a || !b || !std::isfinite(*a) || !std::isfinite(*b)) return std::nullopt;
  const double low = std::min(*a, *b);
  const double high = std::max(*a, *b);
  if (!(high - low >= 0.5)) return std::nullopt;
  return std::pair{low, high};
}

std::pair<ValueEdge, ValueEdge> shift_value_edges(const ValueEdge& from, const ValueEdge& to,
                                                  double delta, double lo, double hi) {
  std::vector<double> numbers;
  for (const ValueEdge* e : {&from, &to}) {
    if (const auto* v = std::get_if<ValueEdge::Value>(&e->edge)) numbers.push_back(v->number);
  }
  if (numbers.empty()) return {from, to};
  const double inc = nice_step(hi - lo) / 5;
  // The shift is rounded, not the edges, which preserves their distance. On a range of 0 to 50 the
  // increment is 2, so a delta of 3.4 becomes 4 and edges at 13 and 21 go to 17 and 25.
  double d = inc * std::round(delta / inc);
  const auto [smallest, largest] = std::minmax_element(numbers.begin(), numbers.end());
  // Stops the whole span at the axis end instead of squeezing it. If the span is wider than the
  // axis the limits conflict, and the one at `lo` wins.
  d = std::max(std::min(d, hi - *largest), lo - *smallest);
  // A shift that is not a number (a NaN pointer delta or edge) would write NaN
  // into the document; the region stays where it is instead.
  if (!std::isfinite(d)) return {from, to};
  const auto moved = [d](const ValueEdge& e) {
    if (const auto* v = std::get_if<ValueEdge::Value>(&e.edge)) {
      return ValueEdge{ValueEdge::Value{twelve_digits(v->number + d)}};
    }
    return e;
  };
  return {moved(from), moved(to)};
}

std::optional<std::pair<RegionEdge, RegionEdge>> shift_category_edges(
    const std::vector<CategorySnap>& snaps, std::size_t from, std::size_t to, std::int64_t delta) {
  const std::size_t count = snaps.size();
  if (count == 0 || from >= count || to >= count) return std::nullopt;
  // The first and last entries are the axis ends, which stay put while the other edge moves.
  const auto movable = [count](std::size_t k) { return k != 0 && k != count - 1; };
  if (!movable(from) && !movable(to)) return std::nullopt;

  // Matching entries of neighbouring categories lie two apart, so the request is rounded to an
  // even count: 3 becomes 4.
  double step = 2 * std::round(static_cast<double>(delta) / 2);
  std::size_t low = count;
  std::size_t high = 0;
  for (std::size_t k : {from, to}) {
    if (!movable(k)) continue;
    low = std::min(low, k);
    high = std::max(high, k);
  }
  // Movable indices lie in 1 to count - 2, so the bounds enclose zero, as std::clamp needs them in
  // order. With nine entries and edges at 3 and 5 the step is limited to -2 through 2.
  step = std::clamp(step, 1 - static_cast<double>(low),
                    static_cast<double>(count) - 2 - static_cast<double>(high));
  const auto moved = [&](std::size_t k) {
    if (!movable(k)) return k;
    return static_cast<std::size_t>(static_cast<double>(k) + step);
  };
  return std::pair{snaps[moved(from)].edge, snaps[moved(to)].edge};
}

std::optional<ShadedRegion> RegionAxes::region_at(const RegionAxes& axes, std::string_view mode,
                                                  double x, double y) {
  // `c` runs along the categories or the x axis and `w` along the values; a horizontal chart swaps
  // them.
  const double c = axes.horizontal ? y : x;
  const double w = axes.horizontal ? x : y;
  ShadedRegion region;
  if (mode == "categories") {
    if (!axes.slots || axes.slots->centres.empty()) return std::nullopt;
    const std::vector<double>& centres = axes.slots->centres;
    std::size_t best = 0;
    for (std::size_t i = 1; i < centres.size(); ++i) {
      if (std::fabs(centres[i] - c) < std::fabs(centres[best] - c)) best = i;
    }
    const auto i = static_cast<std::int64_t>(best);
    region.x = XRange{RegionEdge{RegionEdge::Category{i, CategoryAt::Before}},
                      RegionEdge{RegionEdge::Category{i, CategoryAt::After}}};
    return region;
  }
  if (mode == "values") {
    if (!axes.primary) return std::nullopt;
    const bar::Values& scale = axes.primary->scale;
    const double unit = nice_step(scale.max - scale.min);
    const double v = ValueAxis::to_value(*axes.primary, w);
    // Leaves at least a fifth of a step below the axis end, so the region has height. On 0 to 50 a
    // pointer at the top gives 48, not 50.
    const double from = std::min(placed(v, unit, scale), scale.max - unit / 5);
    region.y =
        YRange{ValueEdge{ValueEdge::Value{from}}, ValueEdge{ValueEdge::End{true}}, std::nullopt};
    return region;
  }
  if (mode == "area") {
    if (!axes.x_axis || !axes.primary) return std::nullopt;
    // A box one snap unit wide and tall around the pointer, kept inside both
    // axes.
    const auto box = [](const ValueAxis& axis, double px) {
      const bar::Values& scale = axis.scale;
      const double unit = nice_step(scale.max - scale.min);
      const double u = ValueAxis::to_value(axis, px);
      double lo = placed(u - unit / 2, unit, scale);
      // Makes room for a full unit below the maximum. On 0 to 50 a pointer at 49 first gives 44,
      // which is lowered to 40, so the box is 40 to 50.
      lo = std::max(std::min(lo, scale.max - unit), scale.min);
      const double hi = placed(lo + unit, unit, scale);
      return std::pair{lo, hi};
    };
    const auto [x_lo, x_hi] = box(*axes.x_axis, c);
    const auto [y_lo, y_hi] = box(*axes.primary, w);
    region.x = XRange{RegionEdge{RegionEdge::Value{x_lo}}, RegionEdge{RegionEdge::Value{x_hi}}};
    region.y =
        YRange{ValueEdge{ValueEdge::Value{y_lo}}, ValueEdge{ValueEdge::Value{y_hi}}, std::nullopt};
    return region;
  }
  return std::nullopt;
}

}  // namespace plv_pptx_engine::shaded_regions
