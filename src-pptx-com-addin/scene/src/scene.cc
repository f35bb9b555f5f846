#include "plv_pptx_scene/scene.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

#include "plv_json/text.h"
#include "plv_base/number_text.h"

namespace plv_pptx_scene {
namespace {

constexpr std::array<std::string_view, 19> kKindNames = {
    "plotArea",   "segment",    "total",  "dataLabel", "axis",     "tickLabel", "gridline",
    "axisTitle",  "title",      "subtitle", "footnote", "legend",  "legendItem", "annotation",
    "textBox",    "point",      "line",   "connector", "other"};
constexpr std::array<std::string_view, 4> kSideNames = {"top", "bottom", "left", "right"};

// A JSON value being written: a finished scalar text, or an object or array
// whose children are laid out on lines of their own.
struct Node {
  enum class Type { Scalar, Object, Array };
  Type type = Type::Scalar;
  std::string scalar;
  // Keys and values side by side: a pair holding Node cannot be a member of
  // Node itself, since the pair needs a complete type.
  std::vector<std::string> keys;
  std::vector<Node> members;
  std::vector<Node> items;

  static Node object() {
    Node n;
    n.type = Type::Object;
    return n;
  }
  static Node array() {
    Node n;
    n.type = Type::Array;
    return n;
  }
  Node& add(std::string key, Node value) {
    keys.push_back(std::move(key));
    members.push_back(std::move(value));
    return *this;
  }
  Node& push(Node value) {
    items.push_back(std::move(value));
    return *this;
  }
};

std::string quoted(std::string_view s) {
  std::string out;
  plv_json::append_quoted(out, s);
  return out;
}

Node scalar(std::string text) {
  Node n;
  n.scalar = std::move(text);
  return n;
}
Node str(std::string_view s) { return scalar(quoted(s)); }
Node num(double v) { return scalar(number_text(v)); }
Node uint(std::uint32_t v) { return scalar(std::to_string(v)); }
Node boolean(bool b) { return scalar(b ? "true" : "false"); }

Node numbers(const std::vector<double>& values) {
  Node a = Node::array();
  for (double v : values) a.push(num(v));
  return a;
}

void render(const Node& n, int level, std::string& out) {
  switch (n.type) {
    case Node::Type::Scalar:
      out += n.scalar;
      return;
    case Node::Type::Object:
      if (n.members.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      for (std::size_t i = 0; i < n.members.size(); ++i) {
        if (i > 0) out += ",\n";
        out.append(static_cast<std::size_t>(level + 1) * 2, ' ');
        out += quoted(n.keys[i]);
        out += ": ";
        render(n.members[i], level + 1, out);
      }
      out += '\n';
      out.append(static_cast<std::size_t>(level) * 2, ' ');
      out += '}';
      return;
    case Node::Type::Array:
      if (n.items.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      for (std::size_t i = 0; i < n.items.size(); ++i) {
        if (i > 0) out += ",\n";
        out.append(static_cast<std::size_t>(level + 1) * 2, ' ');
        render(n.items[i], level + 1, out);
      }
      out += '\n';
      out.append(static_cast<std::size_t>(level) * 2, ' ');
      out += ']';
      return;
  }
}

Node rect(const Rect& r) {
  Node o = Node::object();
  o.add("x", num(r.x)).add("y", num(r.y)).add("w", num(r.w)).add("h", num(r.h));
  return o;
}

Node paint(const Paint& p) {
  Node o = Node::object();
  if (p.rgb_text) o.add("rgb", str(*p.rgb_text));
  if (p.palette_slot) o.add("paletteSlot", uint(*p.palette_slot));
  return o;
}

Node text(const Text& t) {
  Node o = Node::object();
  o.add("content", str(t.content));
  if (t.font_family) o.add("fontFamily", str(*t.font_family));
  if (t.size_pt) o.add("sizePt", num(*t.size_pt));
  if (t.bold) o.add("bold", boolean(*t.bold));
  if (t.italic) o.add("italic", boolean(*t.italic));
  if (t.underline) o.add("underline", boolean(*t.underline));
  if (t.color) o.add("color", str(*t.color));
  if (t.align) o.add("align", str(*t.align));
  if (t.rotation) o.add("rotation", num(*t.rotation));
  if (t.unturned) o.add("unturned", numbers({t.unturned->first, t.unturned->second}));
  if (t.wrap_pt) o.add("wrapPt", num(*t.wrap_pt));
  return o;
}

Node path(const std::vector<PathSeg>& segs) {
  Node a = Node::array();
  for (const PathSeg& s : segs) {
    switch (s.op) {
      case PathSeg::Op::Move:
        a.push(Node::object().add("move", numbers({s.x, s.y})));
        break;
      case PathSeg::Op::Line:
        a.push(Node::object().add("line", numbers({s.x, s.y})));
        break;
      case PathSeg::Op::Quad:
        a.push(Node::object().add("quad", numbers({s.cx, s.cy, s.x, s.y})));
        break;
      case PathSeg::Op::Close:
        a.push(str("close"));
        break;
    }
  }
  return a;
}

Node element(const Element& e) {
  Node o = Node::object();
  o.add("id", str(e.id));
  o.add("kind", str(kind_name(e.kind)));
  if (e.series) o.add("series", uint(*e.series));
  if (e.category) o.add("category", uint(*e.category));
  if (e.side) o.add("side", str(side_name(*e.side)));
  if (e.key) o.add("key", str(*e.key));
  o.add("bounds", rect(e.bounds));
  if (e.text) o.add("text", text(*e.text));
  if (e.fill) o.add("fill", paint(*e.fill));
  if (e.stroke) o.add("stroke", paint(*e.stroke));
  if (e.stroke_width_pt) o.add("strokeWidthPt", num(*e.stroke_width_pt));
  if (e.placement) o.add("placement", str(*e.placement));
  if (e.rounded) {
    Node a = Node::array();
    a.push(str(side_name(e.rounded->first))).push(num(e.rounded->second));
    o.add("rounded", std::move(a));
  }
  if (e.path) o.add("path", path(*e.path));
  if (e.dash) o.add("dash", numbers(*e.dash));
  if (e.hover_path) o.add("hoverPath", path(*e.hover_path));
  if (e.corner_pt) o.add("cornerPt", num(*e.corner_pt));
  if (e.fill_opacity) o.add("fillOpacity", num(*e.fill_opacity));
  if (e.gradient) {
    o.add("gradient",
          Node::object().add("top", str(e.gradient->top)).add("bottom", str(e.gradient->bottom)));
  }
  if (!e.visible) o.add("visible", boolean(false));
  return o;
}

Node trace(const RenderTrace& t) {
  Node stacks = Node::object();
  for (const auto& [side, entries] : t.stacks) {
    Node a = Node::array();
    for (const StackEntry& s : entries) {
      a.push(Node::object()
                 .add("id", str(s.id))
                 .add("distance", num(s.distance))
                 .add("visible", boolean(s.visible)));
    }
    stacks.add(std::string(side_name(side)), std::move(a));
  }
  Node requests = Node::object();
  for (const auto& [side, entries] : t.requests) {
    Node a = Node::array();
    for (const Request& r : entries) {
      a.push(Node::object().add("id", str(r.id)).add("amount", num(r.amount)));
    }
    requests.add(std::string(side_name(side)), std::move(a));
  }
  return Node::object().add("stacks", std::move(stacks)).add("requests", std::move(requests));
}

Node layout(const LayoutInfo& l) {
  Node o = Node::object();
  if (l.renders) o.add("renders", uint(*l.renders));
  if (l.settled) o.add("settled", boolean(*l.settled));
  o.add("historyDependent", boolean(l.history_dependent));
  if (!l.trace.empty()) {
    Node a = Node::array();
    for (const RenderTrace& t : l.trace) a.push(trace(t));
    o.add("trace", std::move(a));
  }
  if (!l.unported.empty()) {
    Node a = Node::array();
    for (const std::string& s : l.unported) a.push(str(s));
    o.add("unported", std::move(a));
  }
  return o;
}

}  // namespace

std::string_view kind_name(ElementKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<ElementKind> kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i) {
    if (kKindNames[i] == name) return static_cast<ElementKind>(i);
  }
  return std::nullopt;
}

std::string_view side_name(Side side) { return kSideNames[static_cast<std::size_t>(side)]; }

std::optional<Side> side_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kSideNames.size(); ++i) {
    if (kSideNames[i] == name) return static_cast<Side>(i);
  }
  return std::nullopt;
}

Paint Paint::rgb(std::string_view colour) {
  Paint p;
  p.rgb_text = std::string(colour);
  return p;
}

PathSeg PathSeg::move(double x, double y) { return PathSeg{Op::Move, 0, 0, x, y}; }
PathSeg PathSeg::line(double x, double y) { return PathSeg{Op::Line, 0, 0, x, y}; }
PathSeg PathSeg::quad(double cx, double cy, double x, double y) {
  return PathSeg{Op::Quad, cx, cy, x, y};
}
PathSeg PathSeg::close() { return PathSeg{}; }

Scene Scene::make(std::string_view chart_id, std::string_view producer, double width,
                  double height) {
  Scene s;
  s.chart_id = std::string(chart_id);
  s.producer = std::string(producer);
  s.width = width;
  s.height = height;
  return s;
}

std::string number_text(double value) { return plv_base::number_text::scene(value); }

std::string to_json(const Scene& scene) {
  Node elements = Node::array();
  for (const Element& e : scene.elements) elements.push(element(e));
  Node root = Node::object();
  root.add("schema", uint(scene.schema));
  root.add("chartId", str(scene.chart_id));
  root.add("producer", str(scene.producer));
  root.add("frame", Node::object().add("width", num(scene.width)).add("height", num(scene.height)));
  root.add("elements", std::move(elements));
  root.add("layout", layout(scene.layout));
  std::string out;
  render(root, 0, out);
  return out;
}

}  // namespace plv_pptx_scene
