#include "plv_pptx_scene/scene.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "plv_base/number_text.h"
#include "plv_base/ordered_parts.h"
#include "plv_base/recent_numbers.h"
#include "plv_json/text.h"

namespace plv_pptx_scene {
namespace {

constexpr std::array<std::string_view, 19> kKindNames = {
    "plotArea",  "segment", "total",    "dataLabel", "axis",   "tickLabel",  "gridline",
    "axisTitle", "title",   "subtitle", "footnote",  "legend", "legendItem", "annotation",
    "textBox",   "point",   "line",     "connector", "other"};
constexpr std::array<std::string_view, 4> kSideNames = {"top", "bottom", "left", "right"};

// A text the writer puts down as it stands, made once: a member's quoted key
// with its colon and space, or a quoted name. Copied as one block of
// kLiteralRoom bytes, of which the first `size` count.
constexpr std::size_t kLiteralRoom = 32;
struct Literal {
  char text[kLiteralRoom] = {};
  std::size_t size = 0;
};

constexpr Literal quoted(std::string_view name, bool key) {
  Literal l;
  l.text[l.size++] = '"';
  for (const char c : name) l.text[l.size++] = c;
  l.text[l.size++] = '"';
  if (key) {
    l.text[l.size++] = ':';
    l.text[l.size++] = ' ';
  }
  return l;
}
constexpr Literal key_of(std::string_view name) { return quoted(name, true); }

template <std::size_t N>
constexpr std::array<Literal, N> quoted_all(const std::array<std::string_view, N>& names,
                                            bool key) {
  std::array<Literal, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = quoted(names[i], key);
  return out;
}
constexpr auto kKindTexts = quoted_all(kKindNames, false);
constexpr auto kSideTexts = quoted_all(kSideNames, false);
constexpr auto kSideKeys = quoted_all(kSideNames, true);

// Writes JSON straight into one string, each member and item on a line of
// its own, indented two spaces per level, and "{}" or "[]" for an empty
// object or array. A scene of tens of thousands of elements is written
// without building a tree of its values first, and gathered in a buffer of
// the writer's own that goes into the string a block at a time: each piece
// of text is a few bytes put down at a pointer after one check for room,
// not an append that grows the string.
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
  Writer(std::string& out, std::size_t depth, std::size_t before) : out_(out) {
    for (std::size_t d = 0; d + 1 < depth; ++d) push(Frame{false, 1});
    push(Frame{true, before});
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  Writer& object() { return open(false); }
  Writer& array() { return open(true); }
  Writer& close() {
    room(kStepRoom);
    const Frame f = stack_[--depth_];
    if (f.count == 0) {
      *at_++ = f.array ? '[' : '{';
      *at_++ = f.array ? ']' : '}';
      return *this;
    }
    indent_line();
    *at_++ = f.array ? ']' : '}';
    return *this;
  }
  // The key of the next member of the open object.
  Writer& key(const Literal& k) {
    room(kStepRoom);
    next_line();
    put(k);
    return *this;
  }
  Writer& str(std::string_view s) {
    if (s.size() > kLongText) {
      // A long text goes straight into the string, in order after what has
      // gathered.
      room(kStepRoom);
      value();
      flush();
      plv_json::append_quoted(out_, s);
      return *this;
    }
    room(kStepRoom + plv_json::quoted_room(s.size()));
    value();
    at_ = plv_json::write_quoted(at_, s);
    return *this;
  }
  // A quoted name made once.
  Writer& name(const Literal& text) {
    room(kStepRoom);
    value();
    put(text);
    return *this;
  }
  Writer& num(double v) {
    room(kStepRoom);
    value();
    at_ = recent_.put(at_, v, 0,
                      [](char* at, double x) { return plv_base::number_text::write_scene(at, x); });
    return *this;
  }
  Writer& uint(std::uint32_t v) {
    room(kStepRoom);
    value();
    at_ = std::to_chars(at_, end_, v).ptr;
    return *this;
  }
  Writer& boolean(bool b) {
    room(kStepRoom);
    value();
    std::memcpy(at_, b ? "true" : "false", b ? 4 : 5);
    at_ += b ? 4 : 5;
    return *this;
  }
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
  // object().key(k).numbers(values).close() writes it: a long line's path
  // has hundreds of thousands.
  Writer& keyed_numbers(const Literal& k, std::initializer_list<double> values) {
    object().key(k).array();
    for (double v : values) num(v);
    return close().close();
  }
  // The depth of the open array or object and how many items or members it
  // holds so far.
  std::size_t depth() const { return depth_; }
  std::size_t count() const { return stack_[depth_ - 1].count; }
  // Items of the open array written apart (by a part writer): their text,
  // and how many they are.
  // They go in in slices, so the pieces a sink receives stay about a piece
  // long.
  Writer& items(std::string_view text, std::size_t n) {
    flush();
    const std::size_t slice = piece_ > 0 ? piece_ : text.size();
    for (std::size_t at = 0; at < text.size(); at += slice) {
      out_ += text.substr(at, slice);
      spill();
    }
    stack_[depth_ - 1].count += n;
    return *this;
  }
  // Whether the text is held whole, not handed to a sink piece by piece.
  bool whole() const { return sink_ == nullptr; }
  // Room for `more` bytes after what has been written.
  void reserve(std::size_t more) {
    const std::size_t want = out_.size() + pending() + more;
    if (out_.capacity() < want) out_.reserve(want);
  }
  // Items of the open array written apart, appended whole after what has
  // been flushed (nothing may be pending): a part of a text held whole.
  void join(std::string_view text, std::size_t n) {
    out_ += text;
    stack_[depth_ - 1].count += n;
  }
  // Hands what has gathered to the sink once it is a piece long.
  void spill() {
    if (sink_ == nullptr || pending() + out_.size() < piece_) return;
    flush();
    (*sink_)(out_);
    out_.clear();
  }
  // Moves what has gathered into the string: at the end, and before the
  // string is read.
  void flush() {
    out_.append(buffer_, pending());
    at_ = buffer_;
  }

 private:
  struct Frame {
    bool array;
    std::size_t count;
  };
  // Deeper than any scene goes (a path's numbers sit six levels down), and
  // so shallow that a line's indentation is one copy of kIndentRoom bytes.
  static constexpr std::size_t kMaxDepth = 15;
  static constexpr std::size_t kIndentRoom = 2 * kMaxDepth + 2;
  // Room for one step: a separator, a line's indentation, a key and a
  // number or a name, with room to spare.
  static constexpr std::size_t kStepRoom =
      4 + kIndentRoom + kLiteralRoom + std::max(kLiteralRoom, plv_base::number_text::kSceneRoom);
  static constexpr std::size_t kBuffer = 16384;
  // Texts longer than this go straight into the string.
  static constexpr std::size_t kLongText = (kBuffer - kStepRoom) / 6 - 2;
  static_assert(kStepRoom + plv_json::quoted_room(kLongText) <= kBuffer);

  std::size_t pending() const { return static_cast<std::size_t>(at_ - buffer_); }
  void room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) flush();
  }
  void put(const Literal& l) {
    std::memcpy(at_, l.text, kLiteralRoom);
    at_ += l.size;
  }
  void push(Frame f) {
    // A deeper scene would be a fault of this file's own writers.
    if (depth_ == kMaxDepth) std::abort();
    stack_[depth_++] = f;
  }
  Writer& open(bool array) {
    room(kStepRoom);
    value();
    push(Frame{array, 0});
    return *this;
  }
  // An array's values start lines of their own; an object's follow their key.
  void value() {
    if (depth_ > 0 && stack_[depth_ - 1].array) next_line();
  }
  void next_line() {
    Frame& f = stack_[depth_ - 1];
    *at_++ = f.count++ == 0 ? (f.array ? '[' : '{') : ',';
    indent_line();
  }
  // A line feed and the indentation of the current depth.
  void indent_line() {
    static constexpr auto kIndent = [] {
      std::array<char, kIndentRoom> text{};
      text.fill(' ');
      text[0] = '\n';
      return text;
    }();
    std::memcpy(at_, kIndent.data(), kIndentRoom);
    at_ += 1 + 2 * depth_;
  }

  std::string& out_;
  // A long scene's boxes share their sizes, its labels their font size:
  // such numbers are written once and copied after.
  plv_base::RecentNumbers recent_;
  std::size_t piece_ = 0;
  const Sink* sink_ = nullptr;
  std::array<Frame, kMaxDepth> stack_{};
  std::size_t depth_ = 0;
  char buffer_[kBuffer];
  char* at_ = buffer_;
  char* const end_ = buffer_ + kBuffer;
};

// The members' keys, quoted once.
constexpr Literal kAlignKey = key_of("align");
constexpr Literal kAmountKey = key_of("amount");
constexpr Literal kBoldKey = key_of("bold");
constexpr Literal kBottomKey = key_of("bottom");
constexpr Literal kBoundsKey = key_of("bounds");
constexpr Literal kCategoryKey = key_of("category");
constexpr Literal kColorKey = key_of("color");
constexpr Literal kContentKey = key_of("content");
constexpr Literal kCornerPtKey = key_of("cornerPt");
constexpr Literal kDashKey = key_of("dash");
constexpr Literal kDistanceKey = key_of("distance");
constexpr Literal kFillKey = key_of("fill");
constexpr Literal kFillOpacityKey = key_of("fillOpacity");
constexpr Literal kFontFamilyKey = key_of("fontFamily");
constexpr Literal kGradientKey = key_of("gradient");
constexpr Literal kHKey = key_of("h");
constexpr Literal kHistoryDependentKey = key_of("historyDependent");
constexpr Literal kHoverPathKey = key_of("hoverPath");
constexpr Literal kIdKey = key_of("id");
constexpr Literal kItalicKey = key_of("italic");
constexpr Literal kKeyKey = key_of("key");
constexpr Literal kKindKey = key_of("kind");
constexpr Literal kLineKey = key_of("line");
constexpr Literal kMoveKey = key_of("move");
constexpr Literal kPaletteSlotKey = key_of("paletteSlot");
constexpr Literal kPathKey = key_of("path");
constexpr Literal kPlacementKey = key_of("placement");
constexpr Literal kQuadKey = key_of("quad");
constexpr Literal kRendersKey = key_of("renders");
constexpr Literal kRequestsKey = key_of("requests");
constexpr Literal kRgbKey = key_of("rgb");
constexpr Literal kRotationKey = key_of("rotation");
constexpr Literal kRoundedKey = key_of("rounded");
constexpr Literal kSeriesKey = key_of("series");
constexpr Literal kSettledKey = key_of("settled");
constexpr Literal kSideKey = key_of("side");
constexpr Literal kSizePtKey = key_of("sizePt");
constexpr Literal kStacksKey = key_of("stacks");
constexpr Literal kStrokeKey = key_of("stroke");
constexpr Literal kStrokeWidthPtKey = key_of("strokeWidthPt");
constexpr Literal kTextKey = key_of("text");
constexpr Literal kTopKey = key_of("top");
constexpr Literal kTraceKey = key_of("trace");
constexpr Literal kUnderlineKey = key_of("underline");
constexpr Literal kUnportedKey = key_of("unported");
constexpr Literal kUnturnedKey = key_of("unturned");
constexpr Literal kVisibleKey = key_of("visible");
constexpr Literal kWKey = key_of("w");
constexpr Literal kWrapPtKey = key_of("wrapPt");
constexpr Literal kXKey = key_of("x");
constexpr Literal kYKey = key_of("y");
constexpr Literal kChartIdKey = key_of("chartId");
constexpr Literal kElementsKey = key_of("elements");
constexpr Literal kFrameKey = key_of("frame");
constexpr Literal kHeightKey = key_of("height");
constexpr Literal kLayoutKey = key_of("layout");
constexpr Literal kProducerKey = key_of("producer");
constexpr Literal kSchemaKey = key_of("schema");
constexpr Literal kWidthKey = key_of("width");
constexpr Literal kCloseText = quoted("close", false);

void rect(Writer& w, const Rect& r) {
  w.object()
      .key(kXKey)
      .num(r.x)
      .key(kYKey)
      .num(r.y)
      .key(kWKey)
      .num(r.w)
      .key(kHKey)
      .num(r.h)
      .close();
}

void paint(Writer& w, const Paint& p) {
  w.object();
  if (p.rgb_text) w.key(kRgbKey).str(*p.rgb_text);
  if (p.palette_slot) w.key(kPaletteSlotKey).uint(*p.palette_slot);
  w.close();
}

void text(Writer& w, const Text& t) {
  w.object();
  w.key(kContentKey).str(t.content);
  if (t.font_family) w.key(kFontFamilyKey).str(*t.font_family);
  if (t.size_pt) w.key(kSizePtKey).num(*t.size_pt);
  if (t.bold) w.key(kBoldKey).boolean(*t.bold);
  if (t.italic) w.key(kItalicKey).boolean(*t.italic);
  if (t.underline) w.key(kUnderlineKey).boolean(*t.underline);
  if (t.color) w.key(kColorKey).str(*t.color);
  if (t.align) w.key(kAlignKey).str(*t.align);
  if (t.rotation) w.key(kRotationKey).num(*t.rotation);
  if (t.unturned) w.key(kUnturnedKey).numbers({t.unturned->first, t.unturned->second});
  if (t.wrap_pt) w.key(kWrapPtKey).num(*t.wrap_pt);
  w.close();
}

void path_seg(Writer& w, const PathSeg& s) {
  switch (s.op) {
    case PathSeg::Op::Move:
      w.keyed_numbers(kMoveKey, {s.x, s.y});
      break;
    case PathSeg::Op::Line:
      w.keyed_numbers(kLineKey, {s.x, s.y});
      break;
    case PathSeg::Op::Quad:
      w.keyed_numbers(kQuadKey, {s.cx, s.cy, s.x, s.y});
      break;
    case PathSeg::Op::Close:
      w.name(kCloseText);
      break;
  }
}

// Items [0, count) of the open array, written by `write_item(writer, i)`
// in parts of `per_part` by a few threads side by side, and joined in
// order: a long chart's text is tens of megabytes of numbers, and its parts
// do not depend on each other. `room(begin, end)` is about the text of
// items [begin, end). A text held whole takes each part where it was
// written, as soon as the parts before it are in; a text handed to a sink
// takes them on the caller's thread, and only a few parts wait at a time.
constexpr std::size_t kPartHelpers = 6;

template <typename Room, typename WriteItem>
void items_in_parts(Writer& w, std::size_t count, std::size_t per_part, const Room& room,
                    const WriteItem& write_item) {
  namespace op = plv_base::ordered_parts;
  const std::size_t depth = w.depth();
  const std::size_t parts = (count + per_part - 1) / per_part;
  auto items_of = [count, per_part](std::size_t k) {
    return std::min(count, (k + 1) * per_part) - k * per_part;
  };
  const bool whole = w.whole();
  if (op::helpers_for(kPartHelpers) == 0) {
    // The caller alone would make every part in turn: it writes them where
    // they go instead, and a text held whole takes its room first. A part's
    // block of its own, copied in after, had written a long chart's text
    // twice.
    if (whole) w.reserve(4096 + room(0, count));
    for (std::size_t i = 0; i < count; ++i) {
      write_item(w, i);
      w.spill();
    }
    return;
  }
  // Each part's room, found by every thread at once: reading the items'
  // sizes is most of a long scene's memory traffic before its text.
  std::vector<std::size_t> rooms(parts);
  op::run<std::string>(
      {.parts = parts,
       .helpers = kPartHelpers,
       .join = whole ? op::Join::anywhere : op::Join::on_caller},
      [&](std::size_t k) { rooms[k] = room(k * per_part, k * per_part + items_of(k)); },
      [&] {
        // The whole text takes room for every part at once (and a little
        // for what follows them), so joining one never copies the ones
        // before it.
        if (whole) {
          std::size_t all = 4096;
          for (std::size_t r : rooms) all += r;
          w.reserve(all);
        }
        for (std::size_t i = 0; i < items_of(0); ++i) {
          write_item(w, i);
          w.spill();
        }
        if (whole) w.flush();
      },
      [&](std::size_t k) {
        const std::size_t begin = k * per_part;
        std::string text;
        text.reserve(rooms[k]);
        Writer pw(text, depth, begin);
        for (std::size_t i = begin; i < begin + items_of(k); ++i) write_item(pw, i);
        pw.flush();
        return text;
      },
      [&](std::size_t k, std::string text) {
        if (whole) {
          w.join(text, items_of(k));
        } else {
          w.items(text, items_of(k));
        }
      });
}

// A path of this many points or more (a line of tens of thousands of
// categories, a dozen points each) is written in parts of kPartPoints.
constexpr std::size_t kPartedPath = 65536;
constexpr std::size_t kPartPoints = 8192;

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
  items_in_parts(
      w, segs.size(), kPartPoints,
      [](std::size_t begin, std::size_t end) { return 160 * (end - begin); },
      [&segs](Writer& pw, std::size_t i) { path_seg(pw, segs[i]); });
  w.close();
}

void element(Writer& w, const Element& e) {
  w.object();
  w.key(kIdKey).str(e.id);
  w.key(kKindKey).name(kKindTexts[static_cast<std::size_t>(e.kind)]);
  if (e.series) w.key(kSeriesKey).uint(*e.series);
  if (e.category) w.key(kCategoryKey).uint(*e.category);
  if (e.side) w.key(kSideKey).name(kSideTexts[static_cast<std::size_t>(*e.side)]);
  if (e.key) w.key(kKeyKey).str(*e.key);
  rect(w.key(kBoundsKey), e.bounds);
  if (e.text) text(w.key(kTextKey), *e.text);
  if (e.fill) paint(w.key(kFillKey), *e.fill);
  if (e.stroke) paint(w.key(kStrokeKey), *e.stroke);
  if (e.stroke_width_pt) w.key(kStrokeWidthPtKey).num(*e.stroke_width_pt);
  if (e.placement) w.key(kPlacementKey).str(*e.placement);
  if (e.rounded) {
    w.key(kRoundedKey)
        .array()
        .name(kSideTexts[static_cast<std::size_t>(e.rounded->first)])
        .num(e.rounded->second)
        .close();
  }
  if (e.path) path(w.key(kPathKey), *e.path);
  if (e.dash) w.key(kDashKey).numbers(*e.dash);
  if (e.hover_path) path(w.key(kHoverPathKey), *e.hover_path);
  if (e.corner_pt) w.key(kCornerPtKey).num(*e.corner_pt);
  if (e.fill_opacity) w.key(kFillOpacityKey).num(*e.fill_opacity);
  if (e.gradient) {
    w.key(kGradientKey)
        .object()
        .key(kTopKey)
        .str(e.gradient->top)
        .key(kBottomKey)
        .str(e.gradient->bottom)
        .close();
  }
  if (!e.visible) w.key(kVisibleKey).boolean(false);
  w.close();
}

void trace(Writer& w, const RenderTrace& t) {
  w.object().key(kStacksKey).object();
  for (const auto& [side, entries] : t.stacks) {
    w.key(kSideKeys[static_cast<std::size_t>(side)]).array();
    for (const StackEntry& s : entries) {
      w.object()
          .key(kIdKey)
          .str(s.id)
          .key(kDistanceKey)
          .num(s.distance)
          .key(kVisibleKey)
          .boolean(s.visible)
          .close();
    }
    w.close();
  }
  w.close().key(kRequestsKey).object();
  for (const auto& [side, entries] : t.requests) {
    w.key(kSideKeys[static_cast<std::size_t>(side)]).array();
    for (const Request& r : entries) {
      w.object().key(kIdKey).str(r.id).key(kAmountKey).num(r.amount).close();
    }
    w.close();
  }
  w.close().close();
}

void layout(Writer& w, const LayoutInfo& l) {
  w.object();
  if (l.renders) w.key(kRendersKey).uint(*l.renders);
  if (l.settled) w.key(kSettledKey).boolean(*l.settled);
  w.key(kHistoryDependentKey).boolean(l.history_dependent);
  if (!l.trace.empty()) {
    w.key(kTraceKey).array();
    for (const RenderTrace& t : l.trace) trace(w, t);
    w.close();
  }
  if (!l.unported.empty()) {
    w.key(kUnportedKey).array();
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

// A little more than the element's text takes.
std::size_t text_room(const Element& e) {
  std::size_t room = 640 + 2 * e.id.size();
  if (e.text) room += 2 * e.text->content.size();
  if (e.path) room += 160 * e.path->size();
  if (e.hover_path) room += 160 * e.hover_path->size();
  return room;
}

// A scene of this many elements or more (a chart of a thousand categories
// and more) has its elements written in parts of kPartElements; a sample
// chart's few dozen are written where they are asked for.
constexpr std::size_t kPartedElements = 2048;
constexpr std::size_t kPartElements = 1024;

void write_scene(Writer& w, const Scene& scene) {
  w.object();
  w.key(kSchemaKey).uint(scene.schema);
  w.key(kChartIdKey).str(scene.chart_id);
  w.key(kProducerKey).str(scene.producer);
  w.key(kFrameKey)
      .object()
      .key(kWidthKey)
      .num(scene.width)
      .key(kHeightKey)
      .num(scene.height)
      .close();
  w.key(kElementsKey).array();
  const std::vector<Element>& elements = scene.elements;
  if (elements.size() < kPartedElements) {
    for (const Element& e : elements) {
      element(w, e);
      w.spill();
    }
  } else {
    items_in_parts(
        w, elements.size(), kPartElements,
        [&elements](std::size_t begin, std::size_t end) {
          std::size_t room = 0;
          for (std::size_t i = begin; i < end; ++i) room += text_room(elements[i]);
          return room;
        },
        [&elements](Writer& pw, std::size_t i) { element(pw, elements[i]); });
  }
  w.close();
  layout(w.key(kLayoutKey), scene.layout);
  w.close();
}

}  // namespace

std::string to_json(const Scene& scene) {
  std::string out;
  // Room for the whole text at once, a little more than it takes: a large
  // chart's text is tens of megabytes, and growing it by doubling would
  // copy it and touch fresh memory several times. Room never written costs
  // no memory. A scene written in parts takes its elements' room there,
  // found by all the threads that write them.
  std::size_t room = 4096;
  if (scene.elements.size() < kPartedElements) {
    for (const Element& e : scene.elements) room += text_room(e);
  }
  out.reserve(room);
  Writer w(out);
  write_scene(w, scene);
  w.flush();
  return out;
}

void write_json(const Scene& scene, std::size_t piece_bytes, const Sink& sink) {
  std::string out;
  out.reserve(piece_bytes + 4096);
  Writer w(out, piece_bytes, &sink);
  write_scene(w, scene);
  w.flush();
  if (!out.empty()) sink(out);
}

}  // namespace plv_pptx_scene
