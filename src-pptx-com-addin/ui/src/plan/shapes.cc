#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "plv_base/hash.h"
#include "plv_base/ordered_parts.h"
#include "plv_pptx_ui/plan.h"

namespace plv_pptx_ui::plan {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;
using plv_pptx_scene::Side;

namespace {

// Each byte's hexadecimal digit value, or -1: a colour of every shape of a
// large chart is read through it.
constexpr std::array<std::int8_t, 256> kHexDigits = [] {
  std::array<std::int8_t, 256> t{};
  t.fill(-1);
  for (int c = '0'; c <= '9'; ++c)
    t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) {
    t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    t[static_cast<std::size_t>(c - 'a' + 'A')] = static_cast<std::int8_t>(c - 'a' + 10);
  }
  return t;
}();

int hex_digit(char c) { return kHexDigits[static_cast<unsigned char>(c)]; }

// Rounds half away from zero into the 64-bit range. The layout refuses
// scenes with non-finite geometry, but a scene may also come from outside,
// and converting NaN or a value past the range to an integer is undefined.
// The halves are decided on the truncated whole number and the exact rest
// (x minus a whole number near it is exact), without a library call: a
// path's digest rounds every coordinate. Doubles near 2^63 are 1024 apart,
// so x below 2^63 rounds below it.
std::int64_t round_away(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775807.0) return INT64_MAX;
  if (x <= -9223372036854775808.0) return INT64_MIN;
  auto whole = static_cast<std::int64_t>(x);
  const double rest = x - static_cast<double>(whole);
  if (rest >= 0.5) ++whole;
  if (rest <= -0.5) --whole;
  return whole;
}

// The low `digits` hexadecimal digits of `v` in lower case, appended: a
// name part of every leader and merged shape of a long chart.
void append_hex(std::string& out, std::uint32_t v, int digits) {
  char buf[8];
  for (int i = digits; i-- > 0; v >>= 4) buf[i] = "0123456789abcdef"[v & 15];
  out.append(buf, static_cast<std::size_t>(digits));
}

// The colour of a paint's "#RRGGBB" text, remembered for the last few
// texts read: a long chart's bars and labels share a handful of colours.
// A text of seven bytes is read as the eight bytes up to and with its
// terminating zero, which a std::string always has.
class Colours {
 public:
  std::optional<Colour> of(const std::optional<plv_pptx_scene::Paint>& p) {
    if (!p || !p->rgb_text) return std::nullopt;
    const std::string& text = *p->rgb_text;
    if (text.size() != 7) return hex_to_bgr(text);
    std::uint64_t key = 0;
    std::memcpy(&key, text.c_str(), 8);
    Slot& slot = slots_[(key * 0x9E3779B97F4A7C15u) >> 62];
    if (slot.key != key) {
      const std::optional<Colour> colour = hex_to_bgr(text);
      if (!colour) return std::nullopt;
      slot = Slot{key, *colour};
    }
    return slot.colour;
  }

 private:
  struct Slot {
    std::uint64_t key = 0;  // 0: none (a text of seven bytes is never all zero)
    Colour colour = 0;
  };
  Slot slots_[4];
};

// Turns a box a quarter turn about its centre.
void turn_box(ShapeSpec& s) {
  s.x += (s.w - s.h) / 2;
  s.y += (s.h - s.w) / 2;
  std::swap(s.w, s.h);
}

// How many elements ahead of the one planned are fetched.
constexpr std::size_t kAhead = 4;

double corner_adjust(double corner, double w, double h) {
  return std::min(corner / std::max(std::min(w, h), DBL_MIN), 0.5);
}

}  // namespace

std::string_view kind_name(ShapeKind kind) {
  switch (kind) {
    case ShapeKind::Rect:
      return "rect";
    case ShapeKind::Rounded:
      return "rounded";
    case ShapeKind::Line:
      return "line";
    case ShapeKind::Text:
      return "text";
    case ShapeKind::Freeform:
      return "freeform";
    case ShapeKind::Pill:
      return "pill";
  }
  return "rect";
}

std::optional<Colour> hex_to_bgr(std::string_view t) {
  if (t.size() != 7 || t[0] != '#') return std::nullopt;
  int d[6];
  for (int i = 0; i < 6; ++i) {
    d[i] = hex_digit(t[static_cast<std::size_t>(i) + 1]);
    if (d[i] < 0) return std::nullopt;
  }
  const Colour r = static_cast<Colour>(d[0] * 16 + d[1]);
  const Colour g = static_cast<Colour>(d[2] * 16 + d[3]);
  const Colour b = static_cast<Colour>(d[4] * 16 + d[5]);
  return r + 256 * g + 65536 * b;
}

namespace {

// kFnv32Prime to the powers 0 to 9: a run of k zero bytes multiplies the
// running hash by the k-th power (zero leaves the exclusive or a no-op).
constexpr std::array<std::uint32_t, 10> kPrimePowers = [] {
  std::array<std::uint32_t, 10> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * plv_base::hash::kFnv32Prime;
  return p;
}();

// kFnv32Prime to the power 8 × words: the multiplier of `words` whole zero
// numbers.
constexpr std::uint32_t zero_words(int words) {
  std::uint32_t p = 1;
  for (int i = 0; i < words; ++i) p *= kPrimePowers[8];
  return p;
}

// The hash continued over the eight little-endian bytes of `v`, then over
// the eight zero bytes of each of `zeros` numbers 0. Path numbers are mostly
// small and non-negative, so their high bytes are zero: those, and the zero
// numbers after, are folded into the multiplication of the last non-zero
// byte, which gives the same hash with one dependent step a byte that
// counts (a long chart's merged outlines digest tens of thousands of
// points).
template <int zeros = 0>
std::uint32_t eat(std::uint32_t h, std::int64_t v) {
  constexpr std::uint32_t kAfter = zero_words(zeros);
  auto u = static_cast<std::uint64_t>(v);
  if (u == 0) return h * (kPrimePowers[8] * kAfter);
  int bytes = 1;
  while (true) {
    h ^= static_cast<std::uint8_t>(u);
    u >>= 8;
    if (u == 0) return h * (kPrimePowers[static_cast<std::size_t>(9 - bytes)] * kAfter);
    h *= plv_base::hash::kFnv32Prime;
    ++bytes;
  }
}

}  // namespace

std::uint32_t digest_from(const std::vector<PathSeg>& path, std::uint32_t dash, double ox,
                          double oy) {
  std::uint32_t h = eat(plv_base::hash::kFnv32Basis, static_cast<std::int64_t>(dash));
  for (const auto& seg : path) {
    switch (seg.op) {
      case PathSeg::Op::Move:
      case PathSeg::Op::Line:
        h = eat(h, seg.op == PathSeg::Op::Move ? 0 : 1);
        h = eat(h, round_away((seg.x - ox) * 100));
        h = eat<2>(h, round_away((seg.y - oy) * 100));
        break;
      case PathSeg::Op::Quad:
        h = eat(h, 2);
        h = eat(h, round_away((seg.cx - ox) * 100));
        h = eat(h, round_away((seg.cy - oy) * 100));
        h = eat(h, round_away((seg.x - ox) * 100));
        h = eat(h, round_away((seg.y - oy) * 100));
        break;
      case PathSeg::Op::Close:
        h = eat<4>(h, 3);
        break;
    }
  }
  return h;
}

std::uint32_t digest(const std::vector<PathSeg>& path, std::uint32_t dash) {
  return digest_from(path, dash, 0, 0);
}

std::uint32_t dash_style(const std::optional<std::vector<double>>& dash) {
  if (!dash || dash->empty()) return 1;
  if (dash->size() == 1) return 4;
  if (dash->size() <= 3) {
    const double a = (*dash)[0], b = (*dash)[1];
    if (a <= 1.5 && b >= 2) return 3;
    if (std::fabs(a - b) < 0.5 && a <= 2.5) return 2;
    return 4;
  }
  return 5;
}

namespace {

// The shapes of elements [begin, end), appended to `out`, noted in `found`.
void shapes_of(const std::vector<Element>& elements, std::size_t begin, std::size_t end,
               double left, double top, std::vector<ShapeSpec>& out, Found& found) {
  Colours colours;
  for (std::size_t i = begin; i < end; ++i) {
    // A long chart's scene is tens of megabytes, and each element's fields
    // are read over all its cache lines: the element a few ahead is asked
    // for while this one is planned.
    if (i + kAhead < end) {
      const char* ahead = reinterpret_cast<const char*>(&elements[i + kAhead]);
      for (std::size_t at = 0; at < sizeof(Element); at += 64) __builtin_prefetch(ahead + at);
    }
    const Element& e = elements[i];
    found.element(e);
    if (!e.visible || e.kind == ElementKind::PlotArea || e.kind == ElementKind::Axis ||
        e.kind == ElementKind::Legend) {
      continue;
    }
    // Made in place: a long chart's list holds tens of thousands of shapes.
    ShapeSpec& s = out.emplace_back();
    if (auto c = colours.of(e.stroke))
      s.line = std::make_pair(*c, e.stroke_width_pt.value_or(0.75));
    s.fill = colours.of(e.fill);
    s.dash = dash_style(e.dash);
    if (e.gradient) {
      auto t = hex_to_bgr(e.gradient->top), b = hex_to_bgr(e.gradient->bottom);
      if (t && b) s.gradient = std::make_pair(*t, *b);
    }
    s.x = e.bounds.x + left;
    s.y = e.bounds.y + top;
    s.chart_x = e.bounds.x;
    s.chart_y = e.bounds.y;
    s.w = e.bounds.w;
    s.h = e.bounds.h;
    s.opacity = std::clamp(e.fill_opacity.value_or(1.0), 0.0, 1.0);
    // The name with room for what follows the id, made once: most names of
    // a long chart are longer than a string holds in place.
    const bool faded = s.fill && !e.text && s.opacity < 0.995;
    s.name.reserve(e.id.size() + (s.gradient ? 14 : 0) + (faded ? 24 : 0) + (e.path ? 9 : 0));
    s.name = e.id;
    if (s.gradient) {
      s.name += "#g";
      append_hex(s.name, s.gradient->first, 6);
      append_hex(s.name, s.gradient->second, 6);
    }
    if (faded) {
      // printf's "%03lld": three characters at least, sign included, the
      // zeros after the sign.
      const long long thousandths = round_away(s.opacity * 1000);
      char buf[24];
      const auto end = std::to_chars(buf, buf + sizeof buf, thousandths).ptr;
      const std::string_view text(buf, static_cast<std::size_t>(end - buf));
      const std::size_t sign = thousandths < 0 ? 1 : 0;
      s.name += "#o";
      s.name += text.substr(0, sign);
      if (text.size() < 3) s.name.append(3 - text.size(), '0');
      s.name += text.substr(sign);
    }
    if (e.path) {
      s.kind = ShapeKind::Freeform;
      s.name += '#';
      append_hex(s.name, digest(*e.path, s.dash), 8);
      // Moved onto the slide in one pass over the path (a long line's
      // has hundreds of thousands of points).
      // Copied whole, then moved where it lies: no check for room per point.
      std::vector<PathSeg>& moved = s.path.emplace(*e.path);
      for (PathSeg& seg : moved) {
        seg.cx += left, seg.cy += top, seg.x += left, seg.y += top;
        if (seg.op != PathSeg::Op::Quad) seg.cx = seg.cy = 0;
        if (seg.op == PathSeg::Op::Close) seg.x = seg.y = 0;
      }
    } else if (e.corner_pt && !e.text) {
      s.kind = ShapeKind::Pill;
      s.adjust = std::make_pair(0.0, corner_adjust(*e.corner_pt, s.w, s.h));
    } else if (!e.text && e.rounded) {
      s.kind = ShapeKind::Rounded;
      double turn = 0;
      switch (e.rounded->first) {
        case Side::Top:
          turn = 0;
          break;
        case Side::Bottom:
          turn = 180;
          break;
        case Side::Left:
          turn = 270;
          break;
        case Side::Right:
          turn = 90;
          break;
      }
      if (e.rounded->first == Side::Left || e.rounded->first == Side::Right) turn_box(s);
      s.adjust = std::make_pair(turn, std::min(e.rounded->second / std::min(s.w, s.h), 0.5));
    } else if (e.text) {
      const auto& t = *e.text;
      s.kind = ShapeKind::Text;
      s.line.reset();
      double rotation = std::fmod(t.rotation.value_or(0), 360.0);
      if (rotation < 0) rotation += 360;
      if (rotation >= 360) rotation = 0;
      if (e.corner_pt && *e.corner_pt > 0) {
        s.adjust = std::make_pair(rotation, corner_adjust(*e.corner_pt, s.w, s.h));
      } else {
        s.fill.reset();
      }
      TextStyle& style = s.text.emplace();
      style.text = t.content;
      if (t.font_family) {
        style.font = *t.font_family;
      } else {
        style.font = "Arial";
      }
      style.size = t.size_pt.value_or(12);
      style.colour = t.color ? hex_to_bgr(*t.color).value_or(0) : 0;
      style.rotation = rotation;
      const std::string_view align = t.align ? std::string_view(*t.align) : std::string_view();
      style.align = align == "right" ? 3 : align == "center" ? 2 : 1;
      style.bold = t.bold.value_or(false);
      style.italic = t.italic.value_or(false);
      style.underline = t.underline.value_or(false);
      style.wrap = t.wrap_pt.has_value();
      if (t.unturned) {
        const auto [w2, h2] = *t.unturned;
        s.x += s.w / 2 - w2 / 2;
        s.y += s.h / 2 - h2 / 2;
        s.w = w2;
        s.h = h2;
      } else if (t.rotation) {
        double m = std::fmod(*t.rotation, 180.0);
        if (m < 0) m += 180;
        if (std::fabs(m - 90) <= 1e-6) turn_box(s);
      }
    } else if (e.stroke && !e.fill && (s.w == 0 || s.h == 0)) {
      s.kind = ShapeKind::Line;
    } else {
      s.kind = ShapeKind::Rect;
    }
    found.shape(s);
  }
}

// A scene of this many elements or more (a chart of thousands of
// categories, tens of megabytes of elements) is planned in parts of
// kPartElements side by side, by up to kPartHelpers helpers and the caller;
// each part's shapes are moved after the ones before them.
constexpr std::size_t kPartedElements = 16384;
constexpr std::size_t kPartElements = 8192;
constexpr std::size_t kPartHelpers = 3;

}  // namespace

std::vector<ShapeSpec> shapes(const plv_pptx_scene::Scene& scene, double left, double top) {
  Found found;
  return shapes(scene, left, top, found);
}

std::vector<ShapeSpec> shapes(const plv_pptx_scene::Scene& scene, double left, double top,
                              Found& found) {
  namespace op = plv_base::ordered_parts;
  const std::vector<Element>& elements = scene.elements;
  std::vector<ShapeSpec> out;
  out.reserve(elements.size());
  // Alone, the caller makes its shapes where they go: parts of their own,
  // moved in after, had written a long chart's shapes twice.
  if (elements.size() < kPartedElements || op::helpers_for(kPartHelpers) == 0) {
    shapes_of(elements, 0, elements.size(), left, top, out, found);
    return out;
  }
  const std::size_t parts = (elements.size() + kPartElements - 1) / kPartElements;
  auto end_of = [&](std::size_t k) { return std::min(elements.size(), (k + 1) * kPartElements); };
  struct Part {
    std::vector<ShapeSpec> specs;
    Found found;
  };
  op::run<Part>(
      {.parts = parts, .helpers = kPartHelpers, .join = op::Join::anywhere}, [](std::size_t) {},
      [&] { shapes_of(elements, 0, end_of(0), left, top, out, found); },
      [&](std::size_t k) {
        Part part;
        part.specs.reserve(end_of(k) - k * kPartElements);
        shapes_of(elements, k * kPartElements, end_of(k), left, top, part.specs, part.found);
        return part;
      },
      [&](std::size_t, Part part) {
        out.insert(out.end(), std::make_move_iterator(part.specs.begin()),
                   std::make_move_iterator(part.specs.end()));
        found.add(part.found);
      });
  return out;
}

}  // namespace plv_pptx_ui::plan
