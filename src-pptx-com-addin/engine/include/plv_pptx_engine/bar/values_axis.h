// The primary value axis: data range, custom bounds, tick intervals, bounds
// rounded to the interval, axis breaks and the value-to-pixel mapping.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::bar {

// A value span cut out of the axis.
struct AxisBreak {
  double start = 0;  // data value where the cut begins
  double end = 0;    // data value where it ends
  double gap = 0;    // pixels the cut takes on the axis
};

struct Values {
  std::vector<double> positive_sums;  // per category; empty for a secondary axis
  std::vector<double> negative_sums;
  std::vector<AxisBreak> breaks;  // ascending, not overlapping
  double min = 0;
  double max = 0;
  double interval = 0;

  // Distance in pixels from the axis origin of value `v` on an axis `length`
  // pixels long.
  double offset(double v, double length) const;
};

struct RawRange {
  std::vector<double> positive_sums;
  std::vector<double> negative_sums;
  double min = 0;
  double max = 0;
};

struct CustomBounds {
  std::optional<double> min;
  std::optional<double> max;
};

struct TickRules {
  bool continuous_x = false;   // "scatter" or "bubble"
  bool fixed_percent = false;  // "mekko", "stackedBar100", "stackedArea100"
  static TickRules of(const plv_json::Value& document);
};

// Outward rounding of a bound to a multiple of `interval` (kept when within
// 1e-6 intervals of one).
double snap_down(double x, double interval);
double snap_up(double x, double interval);

RawRange raw(const model::Chart& chart);
std::pair<double, double> raw_bounds(const model::Chart& chart);
// The values the primary (secondary false) or secondary axis must cover.
std::vector<double> combo_values(const model::Chart& chart, bool secondary);
CustomBounds custom_bounds(const model::Chart& chart);
// The same, given the chart's `raw(chart)`, which a caller that holds it
// need not have worked out again: a long chart's raw range adds up every
// value, and each layout pass asks for the bounds.
CustomBounds custom_bounds(const model::Chart& chart, const RawRange& raw_range);
CustomBounds validated_custom(const plv_json::Value& labels, double data_min, double data_max);

std::vector<double> allowed_intervals(std::size_t max_ticks, double lo, double hi);
std::vector<double> allowed_for(std::size_t max_ticks, bool continuous_x, bool fixed_percent,
                                double lo, double hi);
// The intervals the overlay's handles offer.
std::vector<double> interval_options(bool continuous_x, bool fixed_percent, double lo, double hi,
                                     double length, double extent);

// The first value axis of a layout run, sized for the canvas.
Values values(const model::Chart& chart);
// The value axis at interval `interval` (when `given`).
Values values_at(const model::Chart& chart, bool given, double interval);

// Chooses a tick interval for an axis `length` long whose labels take
// `extent` each along it.
double retick(std::optional<double> preferred, std::optional<double> current, bool continuous_x,
              bool fixed_percent, double min, double max, double length, double extent);
// The same when a custom minimum or maximum holds (min and max are then the
// custom bounds where present).
double retick_bounds(bool has_custom_min, bool has_custom_max, std::optional<double> preferred,
                     std::optional<double> current, bool continuous_x, bool fixed_percent,
                     double min, double max, double length, double extent);

// The axis's `tickMarks` object when tick marks are shown on a value axis.
const plv_json::Value* ticks_at_labels(const plv_json::Value& axis);

// Values where bar segments begin or end; nullopt for percent and Mekko charts.
std::optional<std::vector<double>> break_transitions(const model::Chart& chart);

}  // namespace plv_pptx_engine::bar
