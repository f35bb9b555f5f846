// Handle setups of a chart view, computed once when the view is built: the
// value axes (stored custom settings, laid-out range, value-to-pixel mapping,
// tick intervals on offer), the draggable labels with their automatic
// offsets, and the docking geometry of the legend and the size key. Pixel
// values are chart pixels from the frame's top-left corner (0.75 pt each).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/annotations/grips.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_handles/axis.h"
#include "plv_pptx_handles/dock.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/platform.h"

namespace plv_pptx_ui::overlay_handles {

// Gives the scene of a document, or the layout error. Answers the view's own
// document with the view's scene without laying it out again.
using LayoutFn = std::function<platform::Laidout(const plv_json::Value& document)>;

// The callback a view build hands to the setups.
LayoutFn view_layout(const plv_json::Value& document, const plv_pptx_scene::Scene& scene,
                     platform::Platform* platform);

// How values map to pixels along one axis: v sits at start_px + (end_px −
// start_px) × (v − min) / (max − min) along the axis, offset by offset_px.
struct AxisGeometry {
  double min = 0, max = 0;
  double start_px = 0, end_px = 0;
  double line_x = 0, line_y = 0;
  double offset_px = 0;
  std::uint8_t side_code = 0;  // 0 left, 1 right, 2 top, 3 bottom
  friend bool operator==(const AxisGeometry&, const AxisGeometry&) = default;

  bool vertical() const { return side_code < 2; }
  // The pixel along the axis of a value; the middle when max equals min.
  double pixel_of(double value) const;
  // The value at a pointer coordinate along the axis (y, or x for a
  // horizontal axis, offset included).
  double value_at(double q) const;
};

// The axis mapping in the form the axis drags take.
plv_pptx_handles::axis::Geometry drag_geometry(const AxisGeometry& geometry);

struct ValueAxis {
  std::optional<double> preferred_interval;
  std::optional<double> custom_interval;
  std::optional<double> custom_min;
  std::optional<double> custom_max;
  std::string side;
  std::vector<double> interval_options;
  AxisGeometry geometry;
  double raw_min = 0, raw_max = 0;
  double plot_length = 0;
  double label_room = 0;
  bool continuous = false;
  bool fixed_percent = false;
  bool bounds_effective = false;
  bool zero_in_range = false;
  friend bool operator==(const ValueAxis&, const ValueAxis&) = default;

  // The tick intervals on offer for a candidate range; none when empty.
  std::optional<std::vector<double>> options_for(double min, double max) const;
};

struct Bars {
  bool horizontal = false;
  bool waterfall = false;
  bool mekko = false;
  bool percent = false;
  friend bool operator==(const Bars&, const Bars&) = default;
  static Bars of(const plv_json::Value& document);
};

// The side of the primary value axis.
std::string value_side(const plv_json::Value& document);

struct SetupInputs {
  const plv_json::Value& document;
  const plv_pptx_engine::seed::Laid& laid;
  const std::vector<overlay_geom::Placed>& placed;  // ghost axis lines included
  const LayoutFn& layout;
  platform::Platform* platform;
  double chart_left = 0, chart_top = 0;
};

std::optional<ValueAxis> value_axis(const SetupInputs& in);
std::optional<ValueAxis> secondary_axis(const SetupInputs& in);
std::optional<ValueAxis> scatter_x_axis(const SetupInputs& in);

// The document path of a label's manual placement; none when the label
// cannot be placed by hand on this chart type.
std::optional<std::string> label_path(const plv_json::Value& document,
                                      const plv_pptx_engine::seed::Laid* laid, std::string_view id);

struct LabelEntry {
  std::string id;
  std::string path;
  double auto_dx = 0, auto_dy = 0;  // points: automatic position minus current one
  friend bool operator==(const LabelEntry&, const LabelEntry&) = default;
};

struct LabelSetup {
  std::vector<LabelEntry> labels;  // data and total labels, then series labels
  double plot_width = 0, plot_height = 0;
  friend bool operator==(const LabelSetup&, const LabelSetup&) = default;
  const LabelEntry* path(std::string_view id) const;
};

std::optional<LabelSetup> label_setup(const plv_json::Value& document,
                                      const plv_pptx_engine::seed::Laid& laid,
                                      const std::vector<overlay_geom::Placed>& placed,
                                      const LayoutFn& layout);

// The legend or the bubble size key.
struct LegendSetup {
  std::optional<std::pair<double, double>> origin;  // the size key's left and top
  double block_width = 0, block_height = 0;
  std::vector<plv_pptx_handles::dock::Zone> zones;
  double x = 0, y = 0;
  std::uint8_t position = plv_pptx_handles::dock::kFree;
  bool horizontal = false;
  plv_json::Value spacing;
  std::string key;  // "legend" or "sizeKey"
  double chart_width = 0, chart_height = 0;
  double margin_left = 0, margin_right = 0, margin_top = 0, margin_bottom = 0;
};

std::optional<LegendSetup> legend_setup(const plv_json::Value& document,
                                        const plv_pptx_engine::seed::Laid& laid,
                                        const std::vector<overlay_geom::Placed>& placed);

// The size key's left, top, width and height in chart pixels.
struct KeyOrigin {
  double left = 0, top = 0, width = 0, height = 0;
};
LegendSetup size_key_setup(const plv_json::Value& document, const plv_pptx_engine::seed::Laid& laid,
                           const KeyOrigin& origin);

// The arrow annotations of a chart: each grip with the key of its annotation,
// the targets a dragged end snaps to, the chart's size in chart pixels and
// whether its categories run vertically.
struct AnnotationSetup {
  std::vector<std::pair<std::string, plv_pptx_engine::annotations::Grip>> grips;
  plv_pptx_engine::annotations::Anchors anchors;
  double chart_width = 0, chart_height = 0;
  bool horizontal = false;
};

// Bounding boxes in points of the legend block and of the size key.
std::optional<plv_pptx_scene::Rect> legend_area(const std::vector<overlay_geom::Placed>& placed);
std::optional<plv_pptx_scene::Rect> size_key_area(const std::vector<overlay_geom::Placed>& placed);

}  // namespace plv_pptx_ui::overlay_handles
