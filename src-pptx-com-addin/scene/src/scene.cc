#include "plv_pptx_scene/scene.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <deque>
#include <future>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "plv_base/number_text.h"
#include "plv_json/text.h"

namespace plv_pptx_scene {
namespace {

constexpr std::array<std::string_view, 19> kKindNames = {
    "plotArea",  "segment", "total",    "dataLabel", "axis",   "tickLabel",  "gridline",
    "axisTitle", "title",   "subtitle", "footnote",  "legend", "legendItem", "annotation",
    "textBox",   "point",   "line",     "connector", "other"};
constexpr std::array<std::string_view, 4> kSideNames = {"top", "bottom", "left", "right"};

// Writes JSON straight into one string, each member and item on a line of
// its own, indented two spaces per level, and "{}" or "[]" for an empty
// object or array. A scene of tens of thousands of elements is written
// without building a tree of its values first.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  // A writer that hands its text to `sink` whenever `piece` bytes have
  // gathered, at the next point `spill` is called.
  Writer(std::string& out, std::size_t piece, const Sink* sink)
      : out_(out), piece_(piece), sink_(sink) {}
  // A writer of items of an array `depth` levels deep, as the array's own
  // writer would write them after `before` items: a part of a long path
  // written apart and joined in order.
  Writer(std::string& out, std::size_t depth, std::size_t before)
      : out_(out), stack_(depth, Frame{false, 1}) {
    stack_.back() = Frame{true, before};
  }

  Writer& object() { return open(false); }
  Writer& array() { return open(true); }
  Writer& close() {
    const Frame f = stack_.back();
    stack_.pop_back();
    if (f.count == 0) {
      out_ += f.array ? "[]" : "{}";
      return *this;
    }
    out_ += '\n';
    out_.append(stack_.size() * 2, ' ');
    out_ += f.array ? ']' : '}';
    return *this;
  }
  // The key of the next member of the open object.
  Writer& key(std::string_view k) {
    next_line();
    plv_json::append_quoted(out_, k);
    out_ += ": ";
    return *this;
  }
  Writer& str(std::string_view s) {
    value();
    plv_json::append_quoted(out_, s);
    return *this;
  }
  Writer& num(double v) {
    value();
    plv_base::number_text::append_scene(out_, v);
    return *this;
  }
  Writer& uint(std::uint32_t v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return raw(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  Writer& boolean(bool b) { return raw(b ? "true" : "false"); }
  Writer& numbers(std::initializer_list<double> values) {
    array();
    for (double v : values) num(v);
    return close();
  }
  Writer& numbers(const std::vector<double>& values) {
    array();
    for (double v : values) num(v);
    return close();
  }
  // An object of one member `k` holding the numbers, as
  // object().key(k).numbers(values).close() writes it, without opening and
  // closing three levels: a long line's path has hundreds of thousands.
  Writer& keyed_numbers(std::string_view k, std::initializer_list<double> values) {
    value();
    const std::size_t depth = stack_.size();
    out_ += "{\n";
    out_.append((depth + 1) * 2, ' ');
    plv_json::append_quoted(out_, k);
    out_ += ": ";
    if (values.size() == 0) {
      out_ += "[]";
    } else {
      const char* between = "[\n";
      for (double v : values) {
        out_ += between;
        between = ",\n";
        out_.append((depth + 2) * 2, ' ');
        plv_base::number_text::append_scene(out_, v);
      }
      out_ += '\n';
      out_.append((depth + 1) * 2, ' ');
      out_ += ']';
    }
    out_ += '\n';
    out_.append(depth * 2, ' ');
    out_ += '}';
    return *this;
  }
  // The depth of the open array or object and how many items or members it
  // holds so far.
  std::size_t depth() const { return stack_.size(); }
  std::size_t count() const { return stack_.back().count; }
  // Items of the open array written apart (by a part writer): their text,
  // and how many they are.
  // They go in in slices, so the pieces a sink receives stay about a piece
  // long.
  Writer& items(std::string_view text, std::size_t n) {
    const std::size_t slice = piece_ > 0 ? piece_ : text.size();
    for (std::size_t at = 0; at < text.size(); at += slice) {
      out_ += text.substr(at, slice);
      spill();
    }
    stack_.back().count += n;
    return *this;
  }
  // Hands what has gathered to the sink once it is a piece long.
  void spill() {
    if (sink_ == nullptr || out_.size() < piece_) return;
    (*sink_)(out_);
    out_.clear();
  }

 private:
  struct Frame {
    bool array;
    std::size_t count;
  };

  Writer& open(bool array) {
    value();
    stack_.push_back({array, 0});
    return *this;
  }
  Writer& raw(std::string_view text) {
    value();
    out_ += text;
    return *this;
  }
  // An array's values start lines of their own; an object's follow their key.
  void value() {
    if (!stack_.empty() && stack_.back().array) next_line();
  }
  void next_line() {
    Frame& f = stack_.back();
    if (f.count++ == 0) {
      out_ += f.array ? "[\n" : "{\n";
    } else {
      out_ += ",\n";
    }
    out_.append(stack_.size() * 2, ' ');
  }

  std::string& out_;
  std::size_t piece_ = 0;
  const Sink* sink_ = nullptr;
  std::vector<Frame> stack_;
};

void rect(Writer& w, const Rect& r) {
  w.object().key("x").num(r.x).key("y").num(r.y).key("w").num(r.w).key("h").num(r.h).close();
}

void paint(Writer& w, const Paint& p) {
  w.object();
  if (p.rgb_text) w.key("rgb").str(*p.rgb_text);
  if (p.palette_slot) w.key("paletteSlot").uint(*p.palette_slot);
  w.close();
}

void text(Writer& w, const Text& t) {
  w.object();
  w.key("content").str(t.content);
  if (t.font_family) w.key("fontFamily").str(*t.font_family);
  if (t.size_pt) w.key("sizePt").num(*t.size_pt);
  if (t.bold) w.key("bold").boolean(*t.bold);
  if (t.italic) w.key("italic").boolean(*t.italic);
  if (t.underline) w.key("underline").boolean(*t.underline);
  if (t.color) w.key("color").str(*t.color);
  if (t.align) w.key("align").str(*t.align);
  if (t.rotation) w.key("rotation").num(*t.rotation);
  if (t.unturned) w.key("unturned").numbers({t.unturned->first, t.unturned->second});
  if (t.wrap_pt) w.key("wrapPt").num(*t.wrap_pt);
  w.close();
}

void path_seg(Writer& w, const PathSeg& s) {
  switch (s.op) {
    case PathSeg::Op::Move:
      w.keyed_numbers("move", {s.x, s.y});
      break;
    case PathSeg::Op::Line:
      w.keyed_numbers("line", {s.x, s.y});
      break;
    case PathSeg::Op::Quad:
      w.keyed_numbers("quad", {s.cx, s.cy, s.x, s.y});
      break;
    case PathSeg::Op::Close:
      w.str("close");
      break;
  }
}

// A path of this many points or more (a line of tens of thousands of
// categories, a dozen points each) is written in parts of kPartPoints, a
// few of them at a time on threads of their own, and joined in order: its
// text is tens of megabytes of numbers. Only the parts in flight are held.
constexpr std::size_t kPartedPath = 65536;
constexpr std::size_t kPartPoints = 8192;
constexpr std::size_t kPartsAhead = 4;

void path(Writer& w, const std::vector<PathSeg>& segs) {
  w.array();
  if (segs.size() < kPartedPath) {
    for (const PathSeg& s : segs) {
      path_seg(w, s);
      w.spill();
    }
    w.close();
    return;
  }
  const std::size_t depth = w.depth();
  const std::size_t size = segs.size();
  const std::size_t parts = (size + kPartPoints - 1) / kPartPoints;
  auto part = [&segs, depth, size](std::size_t k) {
    const std::size_t begin = k * kPartPoints;
    const std::size_t end = std::min(size, begin + kPartPoints);
    std::string text;
    text.reserve(160 * (end - begin));
    Writer pw(text, depth, begin);
    for (std::size_t i = begin; i < end; ++i) path_seg(pw, segs[i]);
    return text;
  };
  std::deque<std::future<std::string>> ahead;
  std::size_t next = 0;
  for (std::size_t k = 0; k < parts; ++k) {
    while (next < parts && ahead.size() < kPartsAhead) {
      ahead.push_back(std::async(std::launch::async | std::launch::deferred, part, next++));
    }
    const std::string text = ahead.front().get();
    ahead.pop_front();
    w.items(text, std::min(size, (k + 1) * kPartPoints) - k * kPartPoints);
  }
  w.close();
}

void element(Writer& w, const Element& e) {
  w.object();
  w.key("id").str(e.id);
  w.key("kind").str(kind_name(e.kind));
  if (e.series) w.key("series").uint(*e.series);
  if (e.category) w.key("category").uint(*e.category);
  if (e.side) w.key("side").str(side_name(*e.side));
  if (e.key) w.key("key").str(*e.key);
  rect(w.key("bounds"), e.bounds);
  if (e.text) text(w.key("text"), *e.text);
  if (e.fill) paint(w.key("fill"), *e.fill);
  if (e.stroke) paint(w.key("stroke"), *e.stroke);
  if (e.stroke_width_pt) w.key("strokeWidthPt").num(*e.stroke_width_pt);
  if (e.placement) w.key("placement").str(*e.placement);
  if (e.rounded) {
    w.key("rounded").array().str(side_name(e.rounded->first)).num(e.rounded->second).close();
  }
  if (e.path) path(w.key("path"), *e.path);
  if (e.dash) w.key("dash").numbers(*e.dash);
  if (e.hover_path) path(w.key("hoverPath"), *e.hover_path);
  if (e.corner_pt) w.key("cornerPt").num(*e.corner_pt);
  if (e.fill_opacity) w.key("fillOpacity").num(*e.fill_opacity);
  if (e.gradient) {
    w.key("gradient")
        .object()
        .key("top")
        .str(e.gradient->top)
        .key("bottom")
        .str(e.gradient->bottom)
        .close();
  }
  if (!e.visible) w.key("visible").boolean(false);
  w.close();
}

void trace(Writer& w, const RenderTrace& t) {
  w.object().key("stacks").object();
  for (const auto& [side, entries] : t.stacks) {
    w.key(side_name(side)).array();
    for (const StackEntry& s : entries) {
      w.object()
          .key("id")
          .str(s.id)
          .key("distance")
          .num(s.distance)
          .key("visible")
          .boolean(s.visible)
          .close();
    }
    w.close();
  }
  w.close().key("requests").object();
  for (const auto& [side, entries] : t.requests) {
    w.key(side_name(side)).array();
    for (const Request& r : entries) {
      w.object().key("id").str(r.id).key("amount").num(r.amount).close();
    }
    w.close();
  }
  w.close().close();
}

void layout(Writer& w, const LayoutInfo& l) {
  w.object();
  if (l.renders) w.key("renders").uint(*l.renders);
  if (l.settled) w.key("settled").boolean(*l.settled);
  w.key("historyDependent").boolean(l.history_dependent);
  if (!l.trace.empty()) {
    w.key("trace").array();
    for (const RenderTrace& t : l.trace) trace(w, t);
    w.close();
  }
  if (!l.unported.empty()) {
    w.key("unported").array();
    for (const std::string& s : l.unported) w.str(s);
    w.close();
  }
  w.close();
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

namespace {

void write_scene(Writer& w, const Scene& scene) {
  w.object();
  w.key("schema").uint(scene.schema);
  w.key("chartId").str(scene.chart_id);
  w.key("producer").str(scene.producer);
  w.key("frame").object().key("width").num(scene.width).key("height").num(scene.height).close();
  w.key("elements").array();
  for (const Element& e : scene.elements) {
    element(w, e);
    w.spill();
  }
  w.close();
  layout(w.key("layout"), scene.layout);
  w.close();
}

}  // namespace

std::string to_json(const Scene& scene) {
  std::string out;
  // Room for the whole text at once, a little more than it takes: a large
  // chart's text is tens of megabytes, and growing it by doubling would
  // copy it and touch fresh memory several times. Room never written costs
  // no memory.
  std::size_t room = 4096;
  for (const Element& e : scene.elements) {
    room += 640 + 2 * e.id.size();
    if (e.text) room += 2 * e.text->content.size();
    if (e.path) room += 160 * e.path->size();
    if (e.hover_path) room += 160 * e.hover_path->size();
  }
  out.reserve(room);
  Writer w(out);
  write_scene(w, scene);
  return out;
}

void write_json(const Scene& scene, std::size_t piece_bytes, const Sink& sink) {
  std::string out;
  out.reserve(piece_bytes + 4096);
  Writer w(out, piece_bytes, &sink);
  write_scene(w, scene);
  if (!out.empty()) sink(out);
}

}  // namespace plv_pptx_scene
