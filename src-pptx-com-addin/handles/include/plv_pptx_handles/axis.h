// Value-axis drags: the custom minimum or maximum by an axis end, and the
// tick interval by its handle; where the handles stand; and when zero must
// stay inside the range.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_handles/write.h"

namespace plv_pptx_handles::axis {

struct Geometry {
  double min = 0, max = 0;
  double start_px = 0, end_px = 0;  // along the axis, of `min` and of `max`
  double line_x = 0, line_y = 0;    // the axis line
  double offset = 0;                // added along a horizontal axis
  uint8_t side = 0;                 // 0 left, 1 right, 2 top, 3 bottom
  friend bool operator==(const Geometry&, const Geometry&) = default;
};

// "left", "right", "top" or "bottom".
std::string_view side_name(uint8_t side);
bool is_horizontal(const Geometry& g);
// The position of a value along the axis (x on a horizontal axis, else y).
double position(const Geometry& g, double value);

std::vector<double> filter_options_by_axis_range(const std::vector<double>& options, double min, double max);
double current_interval(bool has_preferred, double preferred, bool has_custom, double custom,
                        const std::vector<double>& options);
std::pair<double, double> interval_handle(const Geometry& g, double interval);
bool zero_must_be_in_range(std::string_view chart_type, std::string_view range);

// The tick-interval options the axis would offer for the range lo to hi;
// none when it offers none.
using OptionsFor = std::function<std::optional<std::vector<double>>(double lo, double hi)>;

struct BoundsSetup {
  std::optional<double> custom_min, custom_max;        // "customMin", "customMax"
  std::optional<double> preferred, custom;             // the tick-interval settings
  std::vector<double> options;
  Geometry geometry;
  double data_min = 0, data_max = 0;
  uint8_t end = 0;  // 0 the minimum, 1 the maximum
  bool zero_in_range = false;
};

struct AxisBoundsResizeDrag {
  std::optional<double> start_min, start_max;
  std::optional<double> preferred, custom;
  std::vector<double> options;
  Geometry geometry;
  double data_min = 0, data_max = 0;
  uint8_t end = 0;
  bool zero_in_range = false;
  std::optional<double> cur_min, cur_max;
  std::optional<double> last;
  std::vector<double> steps;
  double min_step = 1;
  std::optional<std::string> refusal;

  explicit AxisBoundsResizeDrag(const BoundsSetup& setup);

  double snap(const OptionsFor& options_for, double value) const;
  bool on_move(const OptionsFor& options_for, double x, double y);
  Writes on_up() const;
  std::pair<double, double> handle(const Geometry& g) const;
};

struct AnchorMark {
  std::string colour;
  double value = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double width = 0;
};

struct AxisTickIntervalResizeDrag {
  std::optional<std::size_t> selected;
  std::vector<double> options;
  Geometry geometry;
  double start = 1;
  bool had_custom_min = false, had_custom_max = false;
  bool moved = false;

  // None when fewer than two options fit the axis range.
  static std::optional<AxisTickIntervalResizeDrag> make(const Geometry& g, const std::vector<double>& options,
                                                        bool has_preferred, bool has_custom, bool had_custom_min,
                                                        bool had_custom_max, double preferred, double custom);

  bool on_move(double x, double y);
  Writes on_up() const;
  std::pair<double, double> handle() const;
  std::vector<AnchorMark> anchors() const;
  double interval() const;
};

}  // namespace plv_pptx_handles::axis
