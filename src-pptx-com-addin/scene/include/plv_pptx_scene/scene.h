// The scene of one laid-out chart: its frame size, its drawable elements in
// the order the engine emitted them, and diagnostics of the layout run. All
// lengths are points in the chart's own space (origin top left, y down).
// Everything is a plain value: owned strings and lists, copied as a whole.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plv_pptx_scene {

// What an element is; the JSON form is the name in the comment.
enum class ElementKind {
  PlotArea,    // "plotArea"
  Segment,     // "segment"
  Total,       // "total"
  DataLabel,   // "dataLabel"
  Axis,        // "axis"
  TickLabel,   // "tickLabel"
  Gridline,    // "gridline"
  AxisTitle,   // "axisTitle"
  Title,       // "title"
  Subtitle,    // "subtitle"
  Footnote,    // "footnote"
  Legend,      // "legend"
  LegendItem,  // "legendItem"
  Annotation,  // "annotation"
  TextBox,     // "textBox"
  Point,       // "point"
  Line,        // "line"
  Connector,   // "connector"
  Other,       // "other"
};

std::string_view kind_name(ElementKind kind);
std::optional<ElementKind> kind_from_name(std::string_view name);

// Sides of the plot, in the order in which maps keyed by side are kept.
enum class Side { Top, Bottom, Left, Right };

std::string_view side_name(Side side);  // "top", "bottom", "left", "right"
std::optional<Side> side_from_name(std::string_view name);

// A box by its top-left corner and size, in canvas or slide units.
struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A box by its four edges, or the room kept outside each edge of one.
struct Edges {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  friend bool operator==(const Edges&, const Edges&) = default;
};

struct Text {
  std::string content;  // lines separated by line feeds
  std::optional<std::string> font_family;
  std::optional<double> size_pt;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<std::string> color;  // "#RRGGBB"
  std::optional<std::string> align;  // "center", "right", ...
  std::optional<double> rotation;    // degrees
  // Width and height of a rotated text's box before rotation.
  std::optional<std::pair<double, double>> unturned;
  std::optional<double> wrap_pt;  // only for text that wraps
  friend bool operator==(const Text&, const Text&) = default;
};

// A fill or line paint: a colour text and/or a slot of the chart's palette.
// (The JSON member "rgb" is the field `rgb_text`, since `rgb` names the
// constructor function.)
struct Paint {
  std::optional<std::string> rgb_text;
  std::optional<std::uint32_t> palette_slot;

  // A solid paint of colour `colour` without a palette slot.
  static Paint rgb(std::string_view colour);
  friend bool operator==(const Paint&, const Paint&) = default;
};

// A vertical two-colour fill.
struct Gradient {
  std::string top;
  std::string bottom;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

// One path command in chart coordinates.
struct PathSeg {
  enum class Op { Move, Line, Quad, Close };
  Op op = Op::Close;
  double cx = 0;  // control point, Quad only
  double cy = 0;
  double x = 0;  // end point, all but Close
  double y = 0;

  // Defined here, so a path of many points is built without a call a point.
  static PathSeg move(double x, double y) { return PathSeg{Op::Move, 0, 0, x, y}; }
  static PathSeg line(double x, double y) { return PathSeg{Op::Line, 0, 0, x, y}; }
  static PathSeg quad(double cx, double cy, double x, double y) {
    return PathSeg{Op::Quad, cx, cy, x, y};
  }
  static PathSeg close() { return PathSeg{}; }
  friend bool operator==(const PathSeg&, const PathSeg&) = default;
};

struct Element {
  std::string id;
  ElementKind kind = ElementKind::Other;
  std::optional<std::uint32_t> series;
  std::optional<std::uint32_t> category;
  std::optional<Side> side;
  std::optional<std::string> key;
  Rect bounds;
  std::optional<Text> text;
  std::optional<Paint> fill;
  std::optional<Paint> stroke;
  std::optional<double> stroke_width_pt;
  std::optional<std::string> placement;
  std::optional<std::pair<Side, double>> rounded;  // side with rounded corners, radius
  std::optional<std::vector<PathSeg>> path;
  std::optional<std::vector<double>> dash;  // dash, gap, dash, ...
  std::optional<std::vector<PathSeg>> hover_path;
  std::optional<double> corner_pt;
  std::optional<double> fill_opacity;  // 0 to 1
  std::optional<Gradient> gradient;
  bool visible = true;
  friend bool operator==(const Element&, const Element&) = default;
};

struct StackEntry {
  std::string id;
  double distance = 0;
  bool visible = false;
  friend bool operator==(const StackEntry&, const StackEntry&) = default;
};

struct Request {
  std::string id;
  double amount = 0;
  friend bool operator==(const Request&, const Request&) = default;
};

// One frame-solver pass: side stacks and space requests, sides in order.
struct RenderTrace {
  std::map<Side, std::vector<StackEntry>> stacks;
  std::map<Side, std::vector<Request>> requests;
  friend bool operator==(const RenderTrace&, const RenderTrace&) = default;
};

struct LayoutInfo {
  std::optional<std::uint32_t> renders;
  std::optional<bool> settled;
  bool history_dependent = false;
  std::vector<RenderTrace> trace;
  std::vector<std::string> unported;
  friend bool operator==(const LayoutInfo&, const LayoutInfo&) = default;
};

struct Scene {
  std::uint32_t schema = 1;
  std::string chart_id;
  std::string producer;
  double width = 0;
  double height = 0;
  std::vector<Element> elements;
  LayoutInfo layout;

  // A new scene: schema 1, no elements, empty diagnostics. (The constructor
  // function that the engine calls `new`.)
  static Scene make(std::string_view chart_id, std::string_view producer, double width,
                    double height);
  friend bool operator==(const Scene&, const Scene&) = default;
};

// The scene as indented JSON text (two spaces a level, no final line feed).
std::string to_json(const Scene& scene);

// The same text handed to `sink` in order, in pieces of at least
// `piece_bytes` (the last may be shorter), so a scene of hundreds of
// thousands of path points is written out without being held whole.
using Sink = std::function<void(std::string_view)>;
void write_json(const Scene& scene, std::size_t piece_bytes, const Sink& sink);

// The scene's text of a double: shortest round trip; plain decimal with a
// fraction part for magnitudes from 1e-5 below 1e16 (and zero), else
// exponent form such as 1e+16 or 1.5e-7; "null" for NaN and infinities.
std::string number_text(double value);

}  // namespace plv_pptx_scene
