// Ink strokes in drawing parts. The reader accepts only what the writer makes: a stroke drawn
// elsewhere with round caps, a preset outline or a theme colour is an ordinary shape, so that
// reading never turns someone's drawing into something the pen would not have drawn.

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "cellwright_xlsx/drawing.h"

namespace cellwright_xlsx::drawing::ink {

using cellwright_model::features::Anchor;
using cellwright_model::features::Shape;
using cellwright_model::features::ShapeKind;
using cellwright_model::style::Color;

namespace {

// Both directions keep to these limits: write refuses a stroke with more points or a wider pen,
// and read leaves such a shape to be taken as an ordinary one. Changing a limit changes what both
// accept.
constexpr std::size_t kMaxPoints = 20000;
constexpr std::uint32_t kMaxWidth = 40;
// Pens this wide and wider are highlighters: drawn at 45 % opacity.
constexpr std::uint32_t kHighlighter = 9;

// The whole of s has to be one finite number: "3.5" passes, while "3.5x", " 3" and "inf" give
// nothing. from_chars may stop early and also accepts infinities and NaN, hence the two extra
// tests.
std::optional<double> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Zero, negative, infinite and NaN sizes fail, because write derives the path size from the box
// and read scales the points by it.
bool sane_box(const Anchor& a) {
  auto ok = [](float v) { return std::isfinite(v) && v > 0 && v <= kMaxPixels; };
  return ok(a.width) && ok(a.height);
}

bool has_attrs(const xml::El& el) { return !el.attrs.empty(); }
bool bare(const xml::El& el) { return el.attrs.empty() && el.children.empty(); }

std::string hex6(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", r, g, b);
  return buf;
}

// A 32-bit coordinate in its shortest decimal form without exponent.
std::string coord(float v) {
  // Fixed form has no exponent to shorten it, but 64 characters still hold any finite float: the
  // largest has 39 digits and the smallest stay under fifty characters.
  std::array<char, 64> buf{};
  auto [p, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf.data(), p);
}

}  // namespace

// Gives the child of that name only if there is exactly one. A duplicate gives null just as a
// missing child does, so a caller's null check turns away both.
const xml::El* one(const xml::El& el, std::string_view name) {
  const xml::El* found = nullptr;
  for (const xml::El& c : el.children) {
    if (c.name != name) continue;
    if (found) return nullptr;
    found = &c;
  }
  return found;
}

// Looks for strangers only: an element without attributes passes, so callers test the required
// ones themselves.
bool only_attrs(const xml::El& el, std::initializer_list<std::string_view> names) {
  for (const auto& [k, v] : el.attrs) {
    bool known = false;
    for (std::string_view n : names) known = known || k == n;
    if (!known) return false;
  }
  return true;
}

// Repeated children pass too; callers pair this with one() where a child must be single.
bool only_children(const xml::El& el, std::initializer_list<std::string_view> names) {
  for (const xml::El& c : el.children) {
    bool known = false;
    for (std::string_view n : names) known = known || c.name == n;
    if (!known) return false;
  }
  return true;
}

// Checks the whole stroke before any markup is built, so the result is either a complete element
// or nothing.
std::optional<std::string> write(const Shape& shape, const cellwright_model::style::Theme& theme,
                                 std::uint64_t id) {
  if (shape.kind != ShapeKind::Ink || shape.format.no_line) return std::nullopt;
  // The pen width in pixels travels in the red byte of the fill colour: 0x0C0000 means 12. Red 0
  // and 1 both give 1, more than 40 is refused, and a fill that is not RGB leaves the default of
  // 2. Green and blue are not looked at.
  std::uint32_t w = 2;
  if (shape.fill.kind() == Color::Kind::Rgb) {
    std::uint32_t r = (shape.fill.rgb_value() >> 16) & 0xFF;
    if (r > kMaxWidth) return std::nullopt;
    w = r <= 1 ? 1 : r;
  }
  const Anchor& a = shape.anchor;
  if (!sane_box(a) || !std::isfinite(a.dx) || !std::isfinite(a.dy)) return std::nullopt;
  // read demands a path size above 0, so a side that rounds to 0 is written as 1.
  std::int64_t cx = std::max<std::int64_t>(round_emu(a.width), 1);
  std::int64_t cy = std::max<std::int64_t>(round_emu(a.height), 1);

  std::vector<std::pair<std::int64_t, std::int64_t>> pts;
  std::string_view text = shape.text;
  std::size_t pieces = 0;
  // The text holds x,y pairs parted by ';', such as "0,0;10,5". The loop ends only after a piece
  // is stored, so the last pair is kept. A closing ';' or an empty text leaves a piece without a
  // comma, which refuses the stroke.
  for (std::size_t start = 0;;) {
    std::size_t end = text.find(';', start);
    std::string_view piece =
        text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (++pieces > kMaxPoints) return std::nullopt;
    std::size_t comma = piece.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto x = number(piece.substr(0, comma));
    // A second comma stays in this half, so "1,2,3" fails in number.
    auto y = number(piece.substr(comma + 1));
    if (!x || !y || std::fabs(*x) > kMaxPixels || std::fabs(*y) > kMaxPixels) return std::nullopt;
    // Points use the same unit as the path size, so the path maps onto the box without scaling.
    // They may be negative or lie beyond the box.
    pts.emplace_back(round_emu(*x), round_emu(*y));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  if (pts.size() < 2) return std::nullopt;
  // The colour is written as plain RGB, the one form read accepts, so a theme colour has to be
  // resolved first; one that does not resolve refuses the stroke.
  auto rgb = shape.line.resolve(theme);
  if (!rgb) return std::nullopt;

  std::string ids = std::to_string(id);
  std::string s = "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"" + ids +
                  "\" name=\"Ink " + ids + "\"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr>" +
                  xfrm(a, "a:xfrm") +
                  "<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:pathLst><a:path w=\"" +
                  std::to_string(cx) + "\" h=\"" + std::to_string(cy) + "\" fill=\"none\">";
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const char* cmd = i == 0 ? "moveTo" : "lnTo";
    s += std::string("<a:") + cmd + "><a:pt x=\"" + std::to_string(pts[i].first) + "\" y=\"" +
         std::to_string(pts[i].second) + "\"/></a:" + cmd + ">";
  }
  // The flat cap and the miter join are among the marks read tells pen strokes by. The width is in
  // EMU: 2 becomes 19050.
  s += "</a:path></a:pathLst></a:custGeom><a:noFill/><a:ln w=\"" + std::to_string(w * 9525) +
       "\" cap=\"flat\"><a:solidFill><a:srgbClr val=\"" + hex6(rgb->r, rgb->g, rgb->b) + "\">";
  // Alpha counts thousandths of a percent. read refuses a width and alpha that do not match, so
  // both sides must use the same threshold.
  if (w >= kHighlighter) s += "<a:alpha val=\"45000\"/>";
  s += "</a:srgbClr></a:solidFill><a:miter/></a:ln></xdr:spPr></xdr:sp>";
  return s;
}

std::optional<Shape> read(const xml::El& el, const Anchor& anchor) {
  // Any other child, a text body or a style for instance, makes this an ordinary shape.
  if (el.name != "sp" || !only_children(el, {"nvSpPr", "spPr"}) ||
      !only_attrs(el, {"macro", "textlink"}))
    return std::nullopt;
  for (const auto& [k, v] : el.attrs)
    if (!v.empty()) return std::nullopt;
  if (const xml::El* nv = el.child("nvSpPr"))
    if (const xml::El* c = nv->child("cNvSpPr"))
      if (c->attr_bool("txBox").value_or(false)) return std::nullopt;

  const xml::El* sp = one(el, "spPr");
  if (!sp || has_attrs(*sp) || !only_children(*sp, {"xfrm", "custGeom", "noFill", "ln"}))
    return std::nullopt;
  const xml::El* nofill = one(*sp, "noFill");
  if (!nofill || !bare(*nofill)) return std::nullopt;

  // Attributes here, such as rot or flipH, refuse the shape: the points are scaled below but not
  // turned.
  const xml::El* xf = one(*sp, "xfrm");
  if (!xf || has_attrs(*xf) || !only_children(*xf, {"off", "ext"})) return std::nullopt;
  const xml::El* off = one(*xf, "off");
  const xml::El* ext = one(*xf, "ext");
  // A missing offset fails as well, since an empty optional is unequal to 0.
  if (!off || !ext || off->attr_i64("x") != 0 || off->attr_i64("y") != 0) return std::nullopt;
  auto cx = ext->attr_i64("cx");
  auto cy = ext->attr_i64("cy");
  if (!cx || !cy || *cx <= 0 || *cy <= 0) return std::nullopt;
  if (!sane_box(anchor)) return std::nullopt;
  const double W = anchor.width, H = anchor.height;
  // The size stated in the shape has to agree with the anchor's. The slack is 0.001 pixel up to
  // about 4194 pixels and 2^-22 of the size beyond that, which leaves room for float rounding: at
  // 100 it is 0.001, at 8192 about 0.00195.
  if (std::fabs(double(*cx) / kEmuPerPixel - W) > std::max(W * std::ldexp(1.0, -22), 0.001) ||
      std::fabs(double(*cy) / kEmuPerPixel - H) > std::max(H * std::ldexp(1.0, -22), 0.001))
    return std::nullopt;

  const xml::El* geom = one(*sp, "custGeom");
  if (!geom || has_attrs(*geom) ||
      !only_children(*geom, {"avLst", "gdLst", "ahLst", "cxnLst", "rect", "pathLst"}))
    return std::nullopt;
  std::size_t rects = 0;
  // One childless text rectangle may be present although write makes none. The lists beside the
  // path have to be empty, so a path that depends on guides is refused.
  for (const xml::El& c : geom->children) {
    if (c.name == "rect") {
      if (++rects > 1 || !c.children.empty() || !only_attrs(c, {"l", "t", "r", "b"}))
        return std::nullopt;
    } else if (c.name != "pathLst" && !bare(c)) {
      return std::nullopt;
    }
  }
  const xml::El* list = one(*geom, "pathLst");
  if (!list || list->children.size() != 1) return std::nullopt;
  const xml::El* path = one(*list, "path");
  if (!path) return std::nullopt;
  // Both divide the coordinates below, so neither may be 0.
  auto pw = path->attr_i64("w");
  auto ph = path->attr_i64("h");
  const std::string* fill = path->attr("fill");
  if (!pw || !ph || *pw <= 0 || *ph <= 0 || !fill || *fill != "none" ||
      !only_attrs(*path, {"w", "h", "fill", "stroke", "extrusionOk"}))
    return std::nullopt;
  // A missing attribute passes, but one that is present has to give exactly the expected value; a
  // value that yields no bool is refused.
  if (path->attr("stroke") && path->attr_bool("stroke") != true) return std::nullopt;
  if (path->attr("extrusionOk") && path->attr_bool("extrusionOk") != false) return std::nullopt;
  if (path->children.size() < 2 || path->children.size() > kMaxPoints) return std::nullopt;

  const xml::El* ln = one(*sp, "ln");
  if (!ln || !only_attrs(*ln, {"w", "cap", "cmpd", "algn"}) ||
      !only_children(*ln, {"solidFill", "miter"}))
    return std::nullopt;
  const std::string* cap = ln->attr("cap");
  const std::string* cmpd = ln->attr("cmpd");
  const std::string* algn = ln->attr("algn");
  // cap has to be stated, while cmpd and algn may be missing, as write leaves them out.
  if (!cap || *cap != "flat" || (cmpd && *cmpd != "sng") || (algn && *algn != "ctr"))
    return std::nullopt;
  auto lw = ln->attr_i64("w");
  // Only whole widths from 1 to 40 count: 19050 gives 2, while 12700 leaves a remainder and is
  // refused.
  if (!lw || *lw % 9525 != 0 || *lw / 9525 < 1 || *lw / 9525 > kMaxWidth) return std::nullopt;
  const auto width = static_cast<std::uint32_t>(*lw / 9525);

  const xml::El* miter = one(*ln, "miter");
  if (!miter || !bare(*miter)) return std::nullopt;
  const xml::El* solid = one(*ln, "solidFill");
  if (!solid || solid->children.size() != 1) return std::nullopt;
  const xml::El* clr = one(*solid, "srgbClr");
  if (!clr || !only_attrs(*clr, {"val"}) || !only_children(*clr, {"alpha"})) return std::nullopt;
  const xml::El* alpha = one(*clr, "alpha");
  // one() gives null for two alphas as well as for none, so children without a single alpha mean
  // duplicates.
  if (!clr->children.empty() && !alpha) return std::nullopt;
  if (alpha && (!only_attrs(*alpha, {"val"}) || !alpha->children.empty())) return std::nullopt;
  auto alpha_val = alpha ? alpha->attr_i64("val") : std::nullopt;
  // A thin pen may omit alpha or state full opacity; from width 9 on it must be exactly 45000.
  // Opacity thus follows from the width, which is what the shape stores.
  if (width < kHighlighter) {
    if (alpha && alpha_val != 100000) return std::nullopt;
  } else if (!alpha || alpha_val != 45000) {
    return std::nullopt;
  }
  const std::string* val = clr->attr("val");
  std::optional<Color> colour = val ? Color::from_hex(*val) : std::nullopt;
  if (!colour) return std::nullopt;

  std::string text;
  for (std::size_t i = 0; i < path->children.size(); ++i) {
    const xml::El& cmd = path->children[i];
    // One moveTo followed by lnTo alone: curves, closed paths and a second stroke in the same path
    // are refused.
    if (cmd.name != (i == 0 ? "moveTo" : "lnTo") || has_attrs(cmd) || cmd.children.size() != 1)
      return std::nullopt;
    const xml::El* pt = one(cmd, "pt");
    if (!pt || !pt->children.empty() || !only_attrs(*pt, {"x", "y"})) return std::nullopt;
    auto x = pt->attr_i64("x");
    auto y = pt->attr_i64("y");
    if (!x || !y) return std::nullopt;
    // Scales path units to pixels of the anchor box, whatever unit the path uses: with W 100, a
    // path width of 2000 and x 500, the result is 25.
    const auto fx = static_cast<float>(W * double(*x) / double(*pw));
    const auto fy = static_cast<float>(H * double(*y) / double(*ph));
    if (!std::isfinite(fx) || !std::isfinite(fy) || std::fabs(fx) > kMaxPixels ||
        std::fabs(fy) > kMaxPixels)
      return std::nullopt;
    // The separator goes between points only; write would refuse a text that ends in one.
    if (i) text += ';';
    text += coord(fx) + "," + coord(fy);
  }

  Shape s;
  s.kind = ShapeKind::Ink;
  s.text = std::move(text);
  s.line = *colour;
  // The reverse of the unpacking in write. Opacity needs no field of its own, as write derives it
  // from this width.
  s.fill = Color::rgb(width << 16);
  s.anchor = anchor;
  return s;
}

}  // namespace cellwright_xlsx::drawing::ink
