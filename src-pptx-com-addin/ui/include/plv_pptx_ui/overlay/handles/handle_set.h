// The grips drawn on a selected chart part: one value type for every kind of
// handle, where each is anchored, which pointer it shows, the builders that
// need only laid-out geometry, and the step that keeps some handles at a
// steady size on screen. Positions are slide points unless said otherwise;
// chart pixels are 0.75 pt from the chart's top-left corner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/annotations/grips.h"
#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "plv_pptx_handles/bar_radius.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui/overlay/break.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/overlay/geom/hit.h"
#include "plv_pptx_ui/overlay/handles/handles.h"
#include "plv_pptx_ui/overlay/level.h"
#include "plv_pptx_ui/overlay/pie.h"
#include "plv_pptx_ui/overlay/textbox.h"

namespace plv_pptx_ui::overlay_handles {

using Rect = plv_pptx_scene::Rect;

namespace handle {
struct Gap {
  overlay_geom::GapHandle gap;
  friend bool operator==(const Gap&, const Gap&) = default;
};
struct TickInterval {
  double x = 0, y = 0;
  double interval = 0;
  bool horizontal = false;
  friend bool operator==(const TickInterval&, const TickInterval&) = default;
};
struct Bound {
  double x = 0, y = 0;
  std::uint8_t bound = 0;  // 0 the axis start, 1 its end
  bool horizontal = false;
  friend bool operator==(const Bound&, const Bound&) = default;
};
struct Dock {
  std::string name;  // "legend" or "sizeKey"
  Rect rect;
  friend bool operator==(const Dock&, const Dock&) = default;
};
struct LabelPlacement {
  std::string key;
  Rect rect;
  friend bool operator==(const LabelPlacement&, const LabelPlacement&) = default;
};
struct Spacing {
  std::string element;
  std::string gap;  // "edge" or "inner"
  Rect band;
  double x = 0, y = 0;
  bool vertical = false;
  friend bool operator==(const Spacing&, const Spacing&) = default;
};
struct CornerRadius {
  double x = 0, y = 0;
  plv_pptx_handles::bar::RadiusHandle geometry;
  std::uint32_t series = 0;
  friend bool operator==(const CornerRadius&, const CornerRadius&) = default;
};
struct AnnotationGrip {
  std::string key;
  plv_pptx_engine::annotations::GripKind kind;
  double x = 0, y = 0;
  bool horizontal = false;
  friend bool operator==(const AnnotationGrip&, const AnnotationGrip&);
};
struct Pie {
  overlay_pie::PiePlace place;
  std::uint64_t slice = 0;
  double x = 0, y = 0;
  std::uint8_t kind = 0;  // 0 inner radius, 1 outer radius, 2 explode
  friend bool operator==(const Pie&, const Pie&);
};
struct ScatterSize {
  std::string key;
  double x = 0, y = 0;
  friend bool operator==(const ScatterSize&, const ScatterSize&) = default;
};
struct PieLabel {
  overlay_pie::PiePlace place;
  std::uint64_t slice = 0;
  Rect rect;
  double centre_x = 0, centre_y = 0;  // chart pixels
  friend bool operator==(const PieLabel&, const PieLabel&);
};
struct TextBoxMove {
  std::string key;
  Rect rect;
  double width = 0, height = 0;  // chart pixels
  overlay_textbox::Rectangles frame;
  friend bool operator==(const TextBoxMove&, const TextBoxMove&);
};
struct TextBoxWidth {
  std::string key;
  double x = 0, y = 0;
  double grip_width = 0, grip_height = 0;
  overlay_textbox::Rectangles frame;
  std::uint8_t edge = 0;  // 1 the left edge, 0 the right one
  friend bool operator==(const TextBoxWidth&, const TextBoxWidth&);
};
struct Level {
  std::string id;
  overlay_level::LevelSetup setup;
  Rect rect;
  std::uint8_t kind = 0;  // 0 the line, 1 its label
  friend bool operator==(const Level&, const Level&);
};
struct BreakEdge {
  overlay_break::BreakSetup setup;
  std::uint64_t index = 0;
  double x = 0, y = 0;
  std::uint8_t edge = 0;
  friend bool operator==(const BreakEdge&, const BreakEdge&);
};
struct BreakMove {
  overlay_break::BreakSetup setup;
  std::uint64_t index = 0;
  Rect band;
  friend bool operator==(const BreakMove&, const BreakMove&);
};
struct Region {
  std::optional<Rect> grip;  // drawn edge line; none for the body
  std::string id;
  Rect box;                  // hit box
  bool sideways = false;     // the edge moves left and right
  std::uint8_t edge = 0;     // 0 to 3 an edge, 4 the body
  friend bool operator==(const Region&, const Region&) = default;
};
}  // namespace handle

struct Handle {
  std::variant<handle::Gap, handle::TickInterval, handle::Bound, handle::Dock, handle::LabelPlacement,
               handle::Spacing, handle::CornerRadius, handle::AnnotationGrip, handle::Pie, handle::ScatterSize,
               handle::PieLabel, handle::TextBoxMove, handle::TextBoxWidth, handle::Level, handle::BreakEdge,
               handle::BreakMove, handle::Region>
      value;
  friend bool operator==(const Handle&, const Handle&) = default;

  // The point the handle is drawn and hit-tested around.
  static std::pair<double, double> at(const Handle& handle);
  // "move", "ew", "ns", "nwse", "nesw" or "" (the ordinary arrow).
  static std::string_view cursor(const Handle& handle);
  // The running drag's kind name that a press on the handle starts.
  static std::string_view drag_kind(const Handle& handle);
};

// The diagonal or straight pointer that points along a slice's middle.
std::string_view pie_cursor(const overlay_pie::PiePlace& place, std::uint64_t slice);

// An unsigned decimal with an optional leading "+"; none for anything else.
std::optional<std::uint64_t> key_number(std::string_view text);

std::vector<Handle> pie_handles(const std::optional<overlay_pie::PiePlace>& place, const plv_json::Value& document,
                                const std::optional<overlay_geom::Selection>& selection, double origin_x,
                                double origin_y);

// The legend's dock handle for a press on "legend" or on one of its icons or
// texts; none for anything else.
std::optional<Handle> legend_press_handle(const std::vector<overlay_geom::Placed>& placed, std::string_view pressed);

std::vector<Handle> pie_label_handles(const std::vector<overlay_geom::Placed>& placed,
                                      const std::optional<overlay_pie::PiePlace>& place,
                                      const std::optional<overlay_geom::Selection>& selection, double origin_x,
                                      double origin_y);

std::vector<Handle> scatter_handles(const std::vector<overlay_geom::Placed>& placed, const plv_json::Value& document,
                                    const std::optional<overlay_geom::Selection>& selection);

std::vector<Handle> level_handles(const std::vector<overlay_geom::Placed>& placed,
                                  const std::optional<overlay_level::LevelSetup>& setup,
                                  const std::optional<overlay_geom::Selection>& selection);

// The two edge grips and the move band of one opened axis break; the
// dragged range, while a break drag supplies one, stands in for the stored one.
std::vector<Handle> break_handles(const overlay_break::BreakSetup& setup, std::uint64_t index,
                                  const std::optional<std::pair<double, double>>& dragged, double origin_x,
                                  double origin_y);

std::vector<Handle> radius_handles(const std::vector<overlay_geom::Placed>& placed,
                                   const std::vector<std::string>& selected, const plv_json::Value& document,
                                   double origin_x, double origin_y);

std::vector<Handle> region_handles(const plv_json::Value& document,
                                   const std::optional<plv_pptx_engine::shaded_regions::RegionAxes>& axes,
                                   const std::optional<overlay_geom::Selection>& selection, double origin_x,
                                   double origin_y);

// Keeps tick-interval handles, text-box width grips and region edge grips at
// a steady size or distance on screen for handle scale s; every other handle
// passes through. Same handles, same order. The axis is the chart's primary
// value axis; chart left and top are the frame's corner on the slide.
std::vector<Handle> at_screen_size(std::vector<Handle> handles, const std::optional<ValueAxis>& axis,
                                   double chart_left, double chart_top, double s);

}  // namespace plv_pptx_ui::overlay_handles
