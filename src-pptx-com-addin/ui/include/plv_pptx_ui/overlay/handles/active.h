// The running handle drag: one drag of the family the pressed handle names,
// fed pointer positions in chart pixels, with the writes that end it, its
// kind, value and starting value, the document as it would leave it, the
// readout beside the pointer and the label of a dragged axis value; and the
// cheap preview of bar-gap drags, interpolated between two layouts.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_handles/annotation.h"
#include "plv_pptx_handles/axis.h"
#include "plv_pptx_handles/bar.h"
#include "plv_pptx_handles/dock.h"
#include "plv_pptx_handles/label.h"
#include "plv_pptx_ui/overlay/break.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/handles/handle_set.h"
#include "plv_pptx_ui/overlay/handles/handles.h"
#include "plv_pptx_ui/overlay/level.h"
#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui/overlay/region.h"
#include "plv_pptx_ui/overlay/scatter.h"
#include "plv_pptx_ui/overlay/snap.h"
#include "plv_pptx_ui/overlay/spacing.h"
#include "plv_pptx_ui/overlay/textbox.h"

namespace plv_pptx_ui::overlay_handles {

using DragWriteList = std::vector<std::pair<std::string, plv_json::Value>>;

// A dragged axis value as the painter labels it: text, axis side (0 left,
// 1 right, 2 top, 3 bottom), the handle's slide point, and whether it is a
// tick interval (else a bound).
struct AxisLabel {
  std::string text;
  std::uint8_t side = 0;
  double x = 0, y = 0;
  bool tick = true;
  friend bool operator==(const AxisLabel&, const AxisLabel&) = default;
};

// A legend dragged freely may leave the chart: the slide's other shapes it
// snaps to and the slide it stays on. Slide points.
struct OverSlide {
  overlay_snap::SnapParams snap;
  std::vector<Rect> rects;  // the chart frame, the legend's room, then the other shapes
  std::vector<overlay_snap::Guide> guides;
  double origin_x = 0, origin_y = 0;
  double slide_w = 0, slide_h = 0;
  double legend_w = 0, legend_h = 0;

  // Snaps and clamps a block whose top-left corner is (x, y) in chart
  // pixels; the placed corner in chart pixels. The guides of this placement
  // replace `guides_out`.
  std::pair<double, double> place(std::vector<overlay_snap::Guide>& guides_out, double x,
                                  double y) const;
  // Whether the legend ends outside the chart, and where on the slide.
  DragWriteList outside_writes(std::string_view key, std::uint8_t position, double free_x,
                               double free_y) const;
};

// A dragged annotation grip: which data point an arrow end sits on, a level
// arrow's anchor, a snapped position index, one offset, or both ends of a
// growth-rate arrow.
using AnnotationDrag =
    std::variant<plv_pptx_handles::annotation::ArrowEndDrag,
                 plv_pptx_handles::annotation::LevelAnchorDrag,
                 plv_pptx_handles::annotation::SnapDrag, plv_pptx_handles::annotation::OffsetDrag,
                 plv_pptx_handles::annotation::CagrBothDrag>;

// Where a dragged annotation grip may land, slide points; `current` marks
// the place it takes now.
struct SnapTarget {
  double x = 0, y = 0;
  bool current = false;
  friend bool operator==(const SnapTarget&, const SnapTarget&) = default;
};

namespace active {
struct BarGap {
  plv_pptx_handles::bar::BarResizeDrag drag;
};
struct TickInterval {
  plv_pptx_handles::axis::AxisTickIntervalResizeDrag drag;
};
struct Bounds {
  plv_pptx_handles::axis::AxisBoundsResizeDrag drag;
  ValueAxis axis;
};
struct Dock {
  plv_pptx_handles::dock::DockDrag drag;
  LegendSetup setup;
  std::optional<OverSlide> over;
};
struct Label {
  plv_pptx_handles::label::LabelPlacementDrag drag;
  double plot_w = 0, plot_h = 0;
  double box_w = 0, box_h = 0;
};
struct Spacing {
  overlay_spacing::SpacingDrag drag;
  std::optional<double> font_size;
  double room = 0;
};
struct Radius {
  plv_pptx_handles::bar::BarCornerRadiusDrag drag;
};
struct Annotation {
  AnnotationDrag drag;
  std::vector<std::optional<std::pair<double, double>>>
      drawn;                      // drawn anchor positions, chart pixels
  double grip_x = 0, grip_y = 0;  // the pressed grip, slide points
  bool horizontal = false;
};
struct Pie {
  overlay_pie::PieDrag drag;
};
struct Scatter {
  overlay_scatter::ScatterDrag drag;
};
struct PieLabel {
  overlay_pie::PieLabelDrag drag;
};
struct TextBox {
  overlay_textbox::TextBoxDrag drag;
};
struct TextBoxWidth {
  overlay_textbox::TextBoxWidthDrag drag;
};
struct Level {
  overlay_level::LevelDrag drag;
};
struct Break {
  overlay_break::BreakDrag drag;
};
struct Region {
  overlay_region::RegionDrag drag;
  bool copy = false;  // Option held: the drag copies the region
};
}  // namespace active

class Active {
 public:
  std::variant<active::BarGap, active::TickInterval, active::Bounds, active::Dock, active::Label,
               active::Spacing, active::Radius, active::Annotation, active::Pie, active::Scatter,
               active::PieLabel, active::TextBox, active::TextBoxWidth, active::Level,
               active::Break, active::Region>
      drag;

  // The drag a pressed handle starts at pointer (x, y), chart pixels; none
  // when the handle lacks what it needs. The setups may be absent; the
  // origin is the chart's top-left corner on the slide. Region handles
  // start through `region`.
  static std::optional<Active> start_with(const Handle& handle, const plv_json::Value& document,
                                          const ValueAxis* axis, const LegendSetup* dock,
                                          const LabelSetup* labels,
                                          const std::vector<overlay_spacing::SpacingSetup>& spacing,
                                          double origin_x, double origin_y, double x, double y,
                                          const AnnotationSetup* annotations = nullptr);
  static Active region(overlay_region::RegionDrag drag) {
    return Active{active::Region{std::move(drag), false}};
  }

  // One pointer position in chart pixels; true when the drag changed.
  bool on_move(double x, double y);
  // Option held: spacing drags and legends over the slide stop snapping,
  // region drags copy.
  void set_alternate(bool alternate);
  // Whole quarter-em steps of a docked spacing; false for every other drag.
  bool nudge(int steps);

  // The writes that end the drag; empty when nothing changed.
  DragWriteList writes() const;
  std::string_view kind() const;
  double value() const;
  double initial() const;

  // A copy of the document as the drag would leave it.
  plv_json::Value preview(const plv_json::Value& document) const;
  std::optional<std::string> readout() const;
  std::optional<AxisLabel> axis_label(const plv_json::Value& document, double origin_x,
                                      double origin_y) const;
  std::optional<AxisLabel> bound_label(const plv_json::Value& document, double origin_x,
                                       double origin_y) const;
  // The places a dragged annotation grip may snap to; empty for every other drag.
  std::vector<SnapTarget> candidates(double origin_x, double origin_y) const;
  // Keeps a bounds drag's dragged end as the engine laid the previewed
  // document out: its computed bound, set only where it counts as custom.
  void settle_bounds(const plv_pptx_engine::seed::Laid& laid, const plv_json::Value& document);
  // The current handle point of a tick-interval or bounds drag, chart pixels.
  std::optional<std::pair<double, double>> axis_handle() const;
  // A running break drag's current values (from, to).
  std::optional<std::pair<double, double>> break_range() const;

  // Legends over the slide.
  void over_slide(const Rect& frame, const std::vector<Rect>& others, overlay_snap::SnapParams snap,
                  double origin_x, double origin_y, double slide_w, double slide_h);
  void reproject_legend(const plv_pptx_handles::dock::Frame& geometry, double x, double y);
  // The dock position of a legend drag.
  std::optional<std::uint8_t> dock_position() const;

  bool is_bar_gap() const { return std::holds_alternative<active::BarGap>(drag); }
  bool is_break() const { return std::holds_alternative<active::Break>(drag); }
  bool is_region() const { return std::holds_alternative<active::Region>(drag); }
  bool is_annotation() const { return std::holds_alternative<active::Annotation>(drag); }
};

// Applies one drag write to a document the way the chart session stores it:
// the validating writers of the drag families first, then a value that
// already exists, then the overlay's own path writers. False when nobody
// takes it; the document is then unchanged.
bool apply_write(plv_json::Value& document, const std::string& path, const plv_json::Value& value);

// What the painter draws of a dragged part: the outline around the moved
// block, the strokes and fills of a moved annotation and the leaders of
// moved labels. Slide points.
struct GhostLook {
  std::optional<Rect> box;
  std::vector<std::vector<overlay_geom::Point>> lines;
  std::vector<std::vector<overlay_geom::Point>> fills;
  std::vector<std::vector<overlay_geom::Point>> leaders;
};
std::optional<Rect> ghost_area(const Handle& handle,
                               const std::vector<overlay_geom::Placed>& placed,
                               const std::vector<std::string>& selected);
GhostLook ghost_look(const Handle& handle, const std::vector<overlay_geom::Placed>& placed,
                     const std::vector<std::string>& selected);
// The two lines of an opened axis break, slide points; empty when the key
// names no opened break.
std::vector<std::vector<overlay_geom::Point>> opened_break_lines(
    const overlay_break::BreakSetup& setup, std::string_view key, double chart_left,
    double chart_top);

// The extreme edge (0 left, 1 right, 2 top, 3 bottom) of a category's bar
// segments, slide points.
std::optional<double> column_edge(const std::vector<overlay_geom::Placed>& placed,
                                  std::uint32_t category, std::uint8_t edge);

// Two layouts of the chart at bar gaps 0 and 0.85 that move linearly, so a
// gap drag can interpolate instead of laying the chart out.
struct LinearPreview {
  std::vector<overlay_geom::Placed> low, high;
  double low_value = 0, high_value = 0.85;

  // `layout` lays a document out and places it at the chart corner.
  using PlaceFn =
      std::function<std::optional<std::vector<overlay_geom::Placed>>(const plv_json::Value&)>;
  static std::optional<LinearPreview> make(const std::vector<overlay_geom::Placed>& current,
                                           const plv_json::Value& document, double gap,
                                           const PlaceFn& layout);
  // The elements at gap value `gap`, pair by pair over the shorter list.
  std::vector<overlay_geom::Placed> at(double gap) const;
  std::optional<double> edge_slope(std::uint32_t category, std::uint8_t edge) const;
};

// The slope, chart pixels per unit of gap, of an edge between two layouts.
std::optional<double> slope_between(const std::vector<overlay_geom::Placed>& low,
                                    const std::vector<overlay_geom::Placed>& high,
                                    std::uint32_t category, std::uint8_t edge);

}  // namespace plv_pptx_ui::overlay_handles
