/*
 * Turns pointer movement on a value axis into a custom minimum or maximum, or a preferred tick
 * interval. Both drags keep the axis geometry from the start as a frozen scale, so pixel and value
 * conversions do not shift while the axis is redrawn. The bounds drag converts the pointer to a
 * value, snaps it to a round multiple and accepts or refuses it against the data and the other
 * bound. The interval drag picks the option whose position lies nearest the pointer. on_up then
 * returns the writes under the labels settings of the axis side.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "plv_pptx_handles/axis.h"

namespace plv_pptx_handles::axis {
namespace {

std::string labels_path(const Geometry& g, std::string_view member) {
  return "axes." + std::string(side_name(g.side)) + ".labels." + std::string(member);
}

// A range of zero width would divide by zero, so its values map to the middle of the axis.
double fraction(const Geometry& g, double v) { return g.max == g.min ? 0.5 : (v - g.min) / (g.max - g.min); }

// Where a handle stands 10 pixels inside the plot from the axis line, at a
// position p along the axis.
std::pair<double, double> inside(const Geometry& g, double p) {
  switch (g.side) {
    case 0:
      return {g.line_x + 10, p};
    case 1:
      return {g.line_x - 10, p};
    case 2:
      return {p, g.line_y + 10};
    default:
      return {p, g.line_y - 10};
  }
}

double interval_position(const Geometry& g, double interval) {
  // An interval is shown at the value lying that far from zero, on the negative side when the axis
  // has no positive part. On -100 to 0, an interval of 25 stands at -25; on 20 to 100, an interval
  // of 10 is clamped to 20.
  double v = g.max <= 0 ? -interval : interval;
  // Sorting the bounds first matters because std::clamp requires the lower one not to exceed the
  // upper.
  const double lo = std::min(g.min, g.max), hi = std::max(g.min, g.max);
  v = std::clamp(v, lo, hi);
  return position(g, v);
}

}  // namespace

std::string_view side_name(uint8_t side) {
  static constexpr std::array<std::string_view, 4> kNames = {"left", "right", "top", "bottom"};
  return kNames[side < 4 ? side : 0];
}

bool is_horizontal(const Geometry& g) { return g.side == 2 || g.side == 3; }

double position(const Geometry& g, double value) {
  // The mapping is linear and works in either pixel direction: for 0 to 100 drawn from pixel 300
  // to 100, the value 25 lands at 250.
  double p = g.start_px + (g.end_px - g.start_px) * fraction(g, value);
  if (is_horizontal(g)) p += g.offset;
  return p;
}

std::vector<double> filter_options_by_axis_range(const std::vector<double>& options, double min, double max) {
  const double span = std::abs(max - min);
  std::vector<double> out;
  for (double o : options) {
    if (o <= span) out.push_back(o);
  }
  // When each option is wider than the range, the smallest is kept so that callers still have an
  // interval: a span of 3 with options 5 and 10 yields 5. NaN entries are passed over.
  if (out.empty() && !options.empty()) {
    std::optional<double> smallest;
    for (double o : options) {
      if (!std::isnan(o) && (!smallest || o < *smallest)) smallest = o;
    }
    if (smallest) out.push_back(*smallest);
  }
  return out;
}

double current_interval(bool has_preferred, double preferred, bool has_custom, double custom,
                        const std::vector<double>& options) {
  // Zero counts as not set at each stage, so the result is never zero: preferred, then custom,
  // then the first option, then 1.
  if (has_preferred && preferred != 0) return preferred;
  if (has_custom && custom != 0) return custom;
  if (!options.empty() && options.front() != 0) return options.front();
  return 1;
}

std::pair<double, double> interval_handle(const Geometry& g, double interval) {
  return inside(g, interval_position(g, interval));
}

bool zero_must_be_in_range(std::string_view chart_type, std::string_view range) {
  if (range != "primaryRange" && range != "secondaryRange") return false;
  // "bar" and "area" are kept from the original list although no chart
  // document carries them as a chart type.
  static constexpr std::array<std::string_view, 8> kTypes = {"bar",       "area",       "combo",       "barMekko",
                                                             "waterfall", "stackedBar", "stackedArea", "clusteredBar"};
  return std::find(kTypes.begin(), kTypes.end(), chart_type) != kTypes.end();
}

AxisBoundsResizeDrag::AxisBoundsResizeDrag(const BoundsSetup& s)
    : start_min(s.custom_min),
      start_max(s.custom_max),
      preferred(s.preferred),
      custom(s.custom),
      options(s.options),
      geometry(s.geometry),
      data_min(s.data_min),
      data_max(s.data_max),
      end(s.end),
      zero_in_range(s.zero_in_range),
      cur_min(s.custom_min),
      cur_max(s.custom_max) {
  const auto filtered = filter_options_by_axis_range(options, geometry.min, geometry.max);
  std::vector<double> candidates = filtered;
  const double span = std::abs(geometry.max - geometry.min);
  // The logarithm of a zero or non-finite span has no finite value to convert to int, so the
  // generated steps are left out.
  if (span != 0 && !std::isnan(span) && std::isfinite(span)) {
    const int from = static_cast<int>(std::floor(std::log10(span / 40)));
    const int to = static_cast<int>(std::ceil(std::log10(span)));
    for (int e = from; e <= to; ++e) {
      // Rounding to 12 digits removes the noise of pow, so that equal steps from different sources
      // meet the exact comparison below.
      for (double m : {1.0, 2.0, 2.5, 4.0, 5.0, 8.0}) candidates.push_back(to_precision_12(std::pow(10.0, e) * m));
    }
  }
  for (double c : candidates) {
    if (std::find(steps.begin(), steps.end(), c) != steps.end()) continue;
    // A step must fit in the range and divide it into at most 40 parts. For a span of 100, the
    // generated steps that survive are 2.5, 4, 5, 8, 10, 20, 25, 40, 50, 80 and 100.
    if (c > 0 && c <= span && span / c <= 40) steps.push_back(c);
  }
  // This value serves snap only when no step survived, for example with a span of zero.
  if (!filtered.empty()) {
    min_step = *std::min_element(filtered.begin(), filtered.end());
  } else if (preferred && *preferred != 0) {
    min_step = *preferred;
  } else if (custom && *custom != 0) {
    min_step = *custom;
  } else {
    min_step = 1;
  }
}

double AxisBoundsResizeDrag::snap(const OptionsFor& options_for, double value) const {
  std::vector<double> list = steps;
  if (list.empty() && min_step > 0) list.push_back(min_step);
  if (list.empty()) return value;
  struct Candidate {
    double value;
    double step;
  };
  std::vector<Candidate> candidates;
  for (double s : list) {
    // The nearest multiple of each step and its two neighbours become candidates. For 97 with
    // steps 10 and 25 these are 90, 100, 110 and 75, 100, 125; the shared 100 is stored once, with
    // the larger step 25.
    const double k = std::floor(value / s + 0.5);
    for (double m : {k - 1, k, k + 1}) {
      const double c = to_precision_12(s * m);
      auto it = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& x) { return x.value == c; });
      if (it == candidates.end()) {
        candidates.push_back({c, s});
      } else {
        it->step = std::max(it->step, s);
      }
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
    const double da = std::abs(a.value - value), db = std::abs(b.value - value);
    // The closest candidate is tried first, and at equal distance the one from the coarser step,
    // which gives rounder bounds.
    if (da != db) return da < db;
    return a.step > b.step;
  });
  const double lo = std::min(geometry.min, geometry.max), hi = std::max(geometry.min, geometry.max);
  for (const auto& c : candidates) {
    // The range is tried with the dragged end at the candidate and the opposite end at its frozen
    // value; a candidate that would empty or reverse it is passed over.
    const double a = end == 0 ? c.value : lo;
    const double b = end == 0 ? hi : c.value;
    if (!(a < b)) continue;
    const auto offered = options_for ? options_for(a, b) : std::nullopt;
    // With no interval options for that range there is nothing to align to, so the candidate is
    // taken as it is.
    if (!offered) return c.value;
    if (!std::isfinite(c.value)) continue;
    for (double o : *offered) {
      if (!(o > 0)) continue;
      const double q = c.value / o;
      // The bound must fall on a tick of an offered interval. 100 fits 25, being four times it,
      // but not 30; the small tolerance absorbs division error.
      if (std::abs(q - std::round(q)) <= 0.000001) return c.value;
    }
  }
  // If no candidate passes, the closest one is returned, and on_move still checks it against the
  // data and the other bound.
  return candidates.front().value;
}

bool AxisBoundsResizeDrag::on_move(const OptionsFor& options_for, double x, double y) {
  const Geometry& g = geometry;
  // A refusal stores its reason and leaves the bounds and the last value alone, so the handle
  // stays at the last accepted position.
  auto refuse = [&](const char* message) {
    refusal = message;
    return false;
  };
  if (g.end_px == g.start_px) return refuse("invalid raw value from frozen scale");
  const double coordinate = is_horizontal(g) ? x - g.offset : y;
  // This inverts position(), which is why the offset of a horizontal axis is taken off first and
  // equal pixel ends are refused above.
  const double raw = g.min + (g.max - g.min) * (coordinate - g.start_px) / (g.end_px - g.start_px);
  if (!std::isfinite(raw)) return refuse("invalid raw value from frozen scale");
  const double v = snap(options_for, raw);
  double span = std::abs(data_max - data_min);
  // A data span below 1, or NaN, would make the cap below too tight or void, so the largest
  // magnitude in the data, at least 1, replaces it.
  if (!(span >= 1)) span = std::max({std::abs(data_max), std::abs(data_min), 1.0});
  const double middle = (data_min + data_max) / 2;
  if (end == 0) {
    if (v > data_min) return refuse("min would clip data");
    // Data from 0 to 200 has its middle at 100 and a reach of 10000, so the minimum may go down to
    // -9900 and the maximum up to 10100.
    if (v < middle - span * 50) return refuse("min exceeds the orders of magnitude cap");
    if (cur_max && *cur_max - v <= 0) return refuse("crosses the other bound");
    if (std::abs(v) > 1e15) return refuse("exceeds the absolute maximum");
    // Where zero must stay visible, data starting at 20 allows a minimum of 0 but not 10, although
    // 10 would not clip the data.
    const double limit = zero_in_range ? std::min(data_min, 0.0) : data_min;
    if (v > limit) return refuse("min would exceed the data or zero");
    cur_min = v;
  } else {
    if (v < data_max) return refuse("max would clip data");
    if (v > middle + span * 50) return refuse("max exceeds the orders of magnitude cap");
    if (cur_min && v - *cur_min <= 0) return refuse("crosses the other bound");
    if (std::abs(v) > 1e15) return refuse("exceeds the absolute maximum");
    const double limit = zero_in_range ? std::max(data_max, 0.0) : data_max;
    if (v < limit) return refuse("max would be below the data or zero");
    cur_max = v;
  }
  refusal.reset();
  last = v;
  // True means the value was accepted, even if it equals the previous one.
  return true;
}

Writes AxisBoundsResizeDrag::on_up() const {
  const auto path = labels_path(geometry, end == 0 ? "customMin" : "customMax");
  // Both bounds began as the stored settings, so a drag with no accepted move finds them equal and
  // writes nothing.
  const auto& now = end == 0 ? cur_min : cur_max;
  const auto& then = end == 0 ? start_min : start_max;
  if (now) {
    if (then && *then == *now) return {};
    return {Write::number(path, *now)};
  }
  if (!then) return {};
  return {Write::null(path)};
}

std::pair<double, double> AxisBoundsResizeDrag::handle(const Geometry& g) const {
  const bool horizontal = is_horizontal(g);
  const double end_at = end == 0 ? g.start_px : g.end_px;
  std::pair<double, double> at = horizontal ? std::pair{end_at + g.offset, g.line_y} : std::pair{g.line_x, end_at};
  // The last accepted value takes precedence; before one exists the stored custom bound is used,
  // and without either the handle stays at the pixel end of the given axis.
  std::optional<double> v = last ? last : (end == 0 ? cur_min : cur_max);
  if (v && std::isfinite(*v)) {
    // Along the drag's frozen scale, with the given axis' offset.
    Geometry frozen = geometry;
    frozen.offset = g.offset;
    frozen.side = g.side;
    const double p = position(frozen, *v);
    if (horizontal) {
      at.first = p;
    } else {
      at.second = p;
    }
  }
  return at;
}

std::optional<AxisTickIntervalResizeDrag> AxisTickIntervalResizeDrag::make(const Geometry& g,
                                                                          const std::vector<double>& all,
                                                                          bool has_preferred, bool has_custom,
                                                                          bool had_min, bool had_max,
                                                                          double preferred, double custom) {
  AxisTickIntervalResizeDrag d;
  d.options = filter_options_by_axis_range(all, g.min, g.max);
  if (d.options.size() < 2) return std::nullopt;
  d.geometry = g;
  d.start = current_interval(has_preferred, preferred, has_custom, custom, d.options);
  // The current interval may be absent from the options that fit the range; then nothing is
  // selected until the pointer picks one.
  for (std::size_t i = 0; i < d.options.size(); ++i) {
    if (d.options[i] == d.start) {
      d.selected = i;
      break;
    }
  }
  d.had_custom_min = had_min;
  d.had_custom_max = had_max;
  return d;
}

bool AxisTickIntervalResizeDrag::on_move(double x, double y) {
  const double c = is_horizontal(geometry) ? x : y;
  std::optional<std::size_t> best;
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < options.size(); ++i) {
    // The option positions already include the horizontal offset, so the raw pointer coordinate is
    // compared with them directly.
    const double d = std::abs(interval_position(geometry, options[i]) - c);
    if (!best || d < best_distance) {
      best = i;
      best_distance = d;
    }
  }
  // The pointer must come closer than 25 pixels. Between options at 250 and 200, a pointer at 222
  // picks the second, while 225 is 25 from both and changes nothing.
  if (!best || !(best_distance < 25) || selected == best) return false;
  selected = best;
  moved = true;
  return true;
}

double AxisTickIntervalResizeDrag::interval() const {
  // Until a move changes the selection, the starting interval holds, even if it is not among the
  // options.
  return selected && moved ? options[*selected] : start;
}

Writes AxisTickIntervalResizeDrag::on_up() const {
  Writes out;
  // Once the selection has changed, custom bounds are reset to automatic, also when the drag ends
  // on the starting interval again; the interval itself is written only if it differs.
  if (moved && had_custom_min) out.push_back(Write::null(labels_path(geometry, "customMin")));
  if (moved && had_custom_max) out.push_back(Write::null(labels_path(geometry, "customMax")));
  if (selected && interval() != start) {
    out.push_back(Write::number(labels_path(geometry, "preferredTickInterval"), interval()));
  }
  return out;
}

std::pair<double, double> AxisTickIntervalResizeDrag::handle() const { return interval_handle(geometry, interval()); }

std::vector<AnchorMark> AxisTickIntervalResizeDrag::anchors() const {
  std::vector<AnchorMark> out;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const double p = interval_position(geometry, options[i]);
    // With nothing selected this is false for each option, so no mark is emphasised.
    const bool chosen = selected == i;
    const double length = chosen ? 14 : 10;
    AnchorMark m{chosen ? "#E65100" : "#F57C00", options[i], 0, 0, 0, 0, chosen ? 2.5 : 2};
    switch (geometry.side) {
      case 0:
        m.x1 = geometry.line_x, m.y1 = p, m.x2 = geometry.line_x + length, m.y2 = p;
        break;
      case 1:
        m.x1 = geometry.line_x, m.y1 = p, m.x2 = geometry.line_x - length, m.y2 = p;
        break;
      default:
        m.x1 = p, m.y1 = geometry.line_y, m.x2 = p, m.y2 = geometry.line_y - length;
        break;
    }
    out.push_back(m);
  }
  return out;
}

}  // namespace plv_pptx_handles::axis
