// The scene of one laid-out chart: its frame size, its drawable elements in
// the order the engine emitted them, and diagnostics of the layout run. All
// lengths are points in the chart's own space (origin top left, y down).
// Everything is a plain value: owned strings and lists, copied as a whole.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace plv_pptx_scene {

// A value that may be absent, kept on the heap: read and written as a
// `std::optional<T>` is, but an element without it carries one pointer
// instead of room for the whole value. A long chart's scene holds tens of
// thousands of elements, most without the large and rare members, and every
// pass over the list (making, restyling, ordering, writing, freeing) walks
// all of its bytes. Copies are deep; a moved-from holder is empty.
template <class T>
class OutOfLine {
 public:
  using value_type = T;

  OutOfLine() noexcept = default;
  OutOfLine(std::nullopt_t) noexcept {}
  OutOfLine(const T& value) : held_(std::make_unique<T>(value)) {}
  OutOfLine(T&& value) : held_(std::make_unique<T>(std::move(value))) {}
  OutOfLine(const std::optional<T>& value) : held_(value ? std::make_unique<T>(*value) : nullptr) {}
  OutOfLine(std::optional<T>&& value)
      : held_(value ? std::make_unique<T>(std::move(*value)) : nullptr) {}
  OutOfLine(const OutOfLine& other) : held_(other ? std::make_unique<T>(*other) : nullptr) {}
  OutOfLine(OutOfLine&&) noexcept = default;
  ~OutOfLine() = default;

  OutOfLine& operator=(const OutOfLine& other) {
    if (this != &other) assign_from(other.held_.get());
    return *this;
  }
  OutOfLine& operator=(OutOfLine&&) noexcept = default;
  OutOfLine& operator=(std::nullopt_t) noexcept {
    held_.reset();
    return *this;
  }
  OutOfLine& operator=(const std::optional<T>& value) {
    assign_from(value ? &*value : nullptr);
    return *this;
  }
  OutOfLine& operator=(std::optional<T>&& value) {
    if (!value) {
      held_.reset();
    } else if (held_) {
      *held_ = std::move(*value);
    } else {
      held_ = std::make_unique<T>(std::move(*value));
    }
    return *this;
  }
  // A value (or what builds one) takes the place of any held before, as an
  // optional's assignment does: in the held room when there is one.
  template <class U = T>
  requires(!std::is_same_v<std::remove_cvref_t<U>, OutOfLine> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::optional<T>> &&
           !std::is_same_v<std::remove_cvref_t<U>, std::nullopt_t> &&
           std::is_constructible_v<T, U> && std::is_assignable_v<T&, U>) OutOfLine&
  operator=(U&& value) {
    if (held_) {
      *held_ = std::forward<U>(value);
    } else {
      held_ = std::make_unique<T>(std::forward<U>(value));
    }
    return *this;
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    held_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *held_;
  }
  void reset() noexcept { held_.reset(); }

  bool has_value() const noexcept { return held_ != nullptr; }
  explicit operator bool() const noexcept { return held_ != nullptr; }

  T& operator*() & { return *held_; }
  const T& operator*() const& { return *held_; }
  T&& operator*() && { return std::move(*held_); }
  T* operator->() { return held_.get(); }
  const T* operator->() const { return held_.get(); }

  T& value() & { return held_ ? *held_ : throw std::bad_optional_access(); }
  const T& value() const& { return held_ ? *held_ : throw std::bad_optional_access(); }
  template <class U>
  T value_or(U&& fallback) const {
    return held_ ? *held_ : static_cast<T>(std::forward<U>(fallback));
  }
  // The same value as a plain optional, for code that keeps one.
  std::optional<T> as_optional() const& { return held_ ? std::optional<T>(*held_) : std::nullopt; }

  friend bool operator==(const OutOfLine& a, const OutOfLine& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  }
  friend bool operator==(const OutOfLine& a, std::nullopt_t) noexcept { return !a; }
  friend bool operator==(const OutOfLine& a, const std::optional<T>& b) {
    return a.has_value() == b.has_value() && (!a || *a == *b);
  }
  // A value compares equal when one is held and equals it, as with an
  // optional: `placement == "early"`.
  template <class U>
  requires(!std::is_same_v<U, OutOfLine> && !std::is_same_v<U, std::optional<T>> &&
           !std::is_same_v<U, std::nullopt_t> &&
           requires(const T& t, const U& u) { bool(t == u); }) friend bool
  operator==(const OutOfLine& a, const U& b) {
    return a && *a == b;
  }

 private:
  void assign_from(const T* value) {
    if (value == nullptr) {
      held_.reset();
    } else if (held_) {
      *held_ = *value;
    } else {
      held_ = std::make_unique<T>(*value);
    }
  }

  std::unique_ptr<T> held_;
};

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
  OutOfLine<Text> text;
  std::optional<Paint> fill;
  std::optional<Paint> stroke;
  std::optional<double> stroke_width_pt;
  OutOfLine<std::string> placement;
  std::optional<std::pair<Side, double>> rounded;  // side with rounded corners, radius
  std::optional<std::vector<PathSeg>> path;
  std::optional<std::vector<double>> dash;  // dash, gap, dash, ...
  OutOfLine<std::vector<PathSeg>> hover_path;
  std::optional<double> corner_pt;
  std::optional<double> fill_opacity;  // 0 to 1
  OutOfLine<Gradient> gradient;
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
