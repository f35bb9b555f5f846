// Drawing of the helper's overlay ops. Each op is drawn straight from its
// split fields: the overlay repaints on every pointer move over a chart.
#include "plvmac/draw.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <numbers>

#include "plvmac/bridge.h"
#include "plvmac/platform.h"
#include "plv_base/number_text.h"

namespace plvmac {
namespace {

// An unreadable number reads as 0; pixels far off any screen are held at
// a bound the graphics library can still add up.
double num(const std::string& s) {
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // Trailing characters are tolerated, so "12px" reads as 12. Infinities and NaN become 0 here,
  // before the clamp that turns 2e6 into 1e6.
  if (end == s.c_str() || !std::isfinite(v)) return 0;
  return std::fmax(-1e6, std::fmin(1e6, v));
}

// Stricter than num: both halves must be numeric to their last character, so "3,4" is a point
// while "3,4px" and "1,2,3" are not. No bound is applied to the values; extent_of checks the range
// itself before it turns coordinates into ints.
std::optional<std::pair<double, double>> point(const std::string& s) {
  auto xy = split_at(s, ',');
  if (xy.size() != 2) return std::nullopt;
  char *e1 = nullptr, *e2 = nullptr;
  double x = std::strtod(xy[0].c_str(), &e1), y = std::strtod(xy[1].c_str(), &e2);
  if (xy[0].empty() || xy[1].empty() || *e1 || *e2 || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  return std::pair{x, y};
}

// Adds to the canvas's current path without painting; the caller fills, strokes or clips
// afterwards. Figures are parted by ';', points by spaces, x and y by a comma.
void add_figures(Canvas& c, const std::string& figures, bool closed) {
  for (const auto& fig : split_at(figures, ';')) {
    bool started = false;
    for (const auto& p : split_at(fig, ' ')) {
      auto xy = point(p);
      if (!xy) continue;
      // The figure starts at its first readable point, not its first entry: "x 1,2 3,4" moves to
      // 1,2 and draws a line to 3,4.
      if (!started) c.move_to(xy->first, xy->second);
      else c.line_to(xy->first, xy->second);
      started = true;
    }
    if (closed && started) c.close_path();
  }
}

// Total milliseconds and number of drawn ops by kind. draw_ops adds to it; take_kind_ms hands it
// out and empties it.
std::map<std::string, std::pair<double, long>>& kind_ms() {
  static std::map<std::string, std::pair<double, long>> m;
  return m;
}

// Decoded bitmaps under a key made of width, height and the whole hex text, so changed pixels form
// a new entry and an old one cannot go stale.
std::unordered_map<std::string, Bitmap>& image_cache() {
  static std::unordered_map<std::string, Bitmap> c;
  return c;
}

int hex(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Bytes blue, green, red, alpha (premultiplied) per pixel: one native ARGB
// word each on a little-endian machine.
std::optional<Bitmap> decode(int w, int h, const std::string& text) {
  // The text must hold eight hex digits per pixel. The loop indexes it without a check, relying on
  // draw_image having compared the length first.
  auto px = std::make_shared<std::vector<std::uint32_t>>(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (std::size_t i = 0; i < px->size(); ++i) {
    std::uint32_t word = 0;
    for (int b = 0; b < 4; ++b) {
      const int hi = hex(text[i * 8 + static_cast<std::size_t>(b) * 2]), lo = hex(text[i * 8 + static_cast<std::size_t>(b) * 2 + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // Byte b lands at bit 8 * b: "0000ffff" is blue 0, green 0, red 255, alpha 255 and gives the
      // word 0xffff0000, an opaque red.
      word |= static_cast<std::uint32_t>(hi * 16 + lo) << (8 * b);
    }
    (*px)[i] = word;
  }
  return Bitmap{w, h, std::move(px)};
}

void draw_image(Canvas& c, const std::vector<std::string>& f) {
  const long w = std::atol(f[6].c_str()), h = std::atol(f[7].c_str());
  const std::string& text = f[8];
  // A 2 by 3 image needs exactly 48 digits. atol gives 0 for an unreadable size, which this
  // refuses too, and the 512 limit keeps w * h * 8 at 2097152 or less. A refused image draws
  // nothing, yet draw_one still reports its op as handled.
  if (w < 1 || w > 512 || h < 1 || h > 512 || text.size() != static_cast<std::size_t>(w * h * 8)) return;
  const bool cache = !exists("image-nocache");
  // The size belongs in the key because 2 by 8 and 4 by 4 images have texts of the same length and
  // could share the same digits.
  const std::string key = std::to_string(w) + " " + std::to_string(h) + " " + text;
  std::optional<Bitmap> img;
  if (cache) {
    auto it = image_cache().find(key);
    if (it != image_cache().end()) img = it->second;
  }
  if (!img) {
    img = decode(static_cast<int>(w), static_cast<int>(h), text);
    if (!img) return;
    if (cache) {
      // The cache is emptied whole when full rather than entry by entry. The image in hand is a
      // copy in img, so it outlives the clearing.
      if (image_cache().size() >= kImageCacheSize) image_cache().clear();
      image_cache().emplace(key, *img);
    }
  }
  const double x0 = num(f[2]), y0 = num(f[3]), x1 = num(f[4]), y1 = num(f[5]);
  c.draw_image(*img, x0, y0, x1 - x0, y1 - y0);
}

void draw_text(Canvas& c, const std::string& text, const Font& font, const std::string& colour, bool centred, double x,
               double y, double box_h, double kern) {
  // An unreadable colour falls back to opaque black, so the text still shows.
  const Colour col = rgba(colour).value_or(Colour{0, 0, 0, 1});
  auto [tw, th] = c.measure(text, font, kern);
  // With centred set, x is the middle of the text: x 100 and a measured width of 40 start it at
  // 80. Vertically it is centred in the box: y 10, box_h 20 and a height of 12 give 14. extent_of
  // repeats this arithmetic for "text" and must change with it.
  c.draw_text(text, font, col, kern, centred ? x - tw / 2 : x, y + (box_h - th) / 2);
}

// Draws one op of a known kind with enough fields; false for any other line.
bool draw_one(Canvas& c, const std::vector<std::string>& f) {
  const std::string& kind = f[1];
  const std::size_t n = f.size();
  if (kind == "rect" && n >= 9) {
    const double x0 = num(f[2]), y0 = num(f[3]), x1 = num(f[4]), y1 = num(f[5]);
    // A "-" means no fill at all. A colour that rgba cannot read is different: the fill still
    // happens, with the colour the canvas already has.
    if (f[8] != "-") {
      if (auto fill = rgba(f[8])) c.set_fill(*fill);
      c.add_rect(x0, y0, x1 - x0, y1 - y0);
      c.fill();
    }
    if (auto s = rgba(f[6])) c.set_stroke(*s);
    c.set_line_width(num(f[7]));
    c.add_rect(x0, y0, x1 - x0, y1 - y0);
    c.stroke();
  } else if (kind == "circle" && n >= 8) {
    const double cx = num(f[2]), cy = num(f[3]), r = num(f[4]);
    if (auto fill = rgba(f[5])) c.set_fill(*fill);
    c.add_ellipse(cx - r, cy - r, 2 * r, 2 * r);
    c.fill();
    if (auto s = rgba(f[6])) c.set_stroke(*s);
    c.set_line_width(num(f[7]));
    c.add_ellipse(cx - r, cy - r, 2 * r, 2 * r);
    c.stroke();
  } else if (kind == "pill" && n >= 7) {
    const double x = num(f[2]), y = num(f[3]), s = num(f[5]);
    // The text has 7 * s of room on either side, and the height is 20.85 * s, so 41.7 at s = 2.
    // extent_of computes the same font, width and height; a change here has to be made there as
    // well.
    const Font font = op_font("Segoe UI", 600, 11 * s);
    const double w = 14 * s + c.measure(f[6], font, 0).first, h = 6 * s + 14.85 * s;
    if (auto fill = rgba(f[4])) c.set_fill(*fill);
    c.add_round_rect(x, y, w, h, 4 * s);
    c.fill();
    draw_text(c, f[6], font, "1,1,1,1", false, x + 7 * s, y, h, 0);
  } else if (kind == "polygon" && n >= 6) {
    add_figures(c, f[5], true);
    if (f[4] != "-") {
      if (auto fill = rgba(f[4])) c.set_fill(*fill);
      c.fill();
      // Filling uses up the path, so the figures are laid down again for the outline.
      add_figures(c, f[5], true);
    }
    if (auto s = rgba(f[2])) c.set_stroke(*s);
    c.set_line_width(num(f[3]));
    c.stroke();
  } else if (kind == "stroke" && n >= 7) {
    c.set_round_lines();
    auto shadow = split_at(f[5], '/');
    // The radius is doubled here, and extent_of pads by the same doubled amount. If the two drift
    // apart, a cached piece cuts the shadow off.
    if (shadow.size() == 2) c.set_shadow(2 * num(shadow[1]), rgba(shadow[0]));
    add_figures(c, f[6], f[2] == "1");
    if (auto s = rgba(f[3])) c.set_stroke(*s);
    c.set_line_width(num(f[4]));
    c.stroke();
  } else if (kind == "inward" && n >= 6) {
    add_figures(c, f[5], true);
    // From here to the restore in draw_ops only the inside of the figures can be painted. A line
    // centred on the edge then loses its outer half, which is why the widths below are doubled: a
    // width of 3 is stroked as 6 and shows 3.
    c.clip();
    auto glow = split_at(f[4], '/');
    if (glow.size() == 3) {
      auto gc = rgba(glow[0]);
      c.set_shadow(num(glow[2]), gc);
      add_figures(c, f[5], true);
      if (gc) c.set_stroke(*gc);
      c.set_line_width(2 * num(glow[1]));
      c.stroke();
      // The glow is switched off before the border is stroked, otherwise the border would cast one
      // as well.
      c.set_shadow(0, std::nullopt);
    }
    add_figures(c, f[5], true);
    if (auto s = rgba(f[2])) c.set_stroke(*s);
    c.set_line_width(2 * num(f[3]));
    c.stroke();
  } else if (kind == "roundrect" && n >= 9) {
    const double x0 = num(f[2]), y0 = num(f[3]), x1 = num(f[4]), y1 = num(f[5]);
    const double w = x1 - x0, h = y1 - y0;
    // The radius is held to half the shorter side: a 40 by 10 box asking for 8 gets 5.
    const double r = std::min(num(f[6]), std::min(std::fabs(w), std::fabs(h)) / 2);
    if (f[7] != "-") {
      if (auto fill = rgba(f[7])) c.set_fill(*fill);
      c.add_round_rect(x0, y0, w, h, std::max(0.0, r));
      c.fill();
    }
    auto border = split_at(f[8], '/');
    if (border.size() == 2) {
      const double bw = num(border[1]);
      // The border is inset by half its width so that its outer edge falls on the box. With bw 2,
      // a 40 by 10 box of radius 5 strokes a 38 by 8 outline, starting 1 pixel in, with radius 4.
      const double iw = w - bw, ih = h - bw;
      const double r2 = std::max(0.0, std::min(r - bw / 2, std::min(std::fabs(iw), std::fabs(ih)) / 2));
      if (auto s = rgba(border[0])) c.set_stroke(*s);
      c.set_line_width(bw);
      c.add_round_rect(x0 + bw / 2, y0 + bw / 2, iw, ih, r2);
      c.stroke();
    }
  } else if (kind == "text" && n >= 12) {
    const Font font = op_font(f[10], std::atoi(f[6].c_str()), num(f[5]));
    draw_text(c, f[11], font, f[7], f[8] == "1", num(f[2]), num(f[3]), num(f[4]), num(f[9]));
  } else if (kind == "boxes" && n >= 5) {
    // Puts the whole box list into one path. It runs once for the fill and again for the border,
    // as painting uses the path up. An entry without four numbers' worth of fields is skipped.
    auto add = [&] {
      for (const auto& b : split_at(f[4], ' ')) {
        auto v = split_at(b, ',');
        if (v.size() != 4) continue;
        c.add_rect(num(v[0]), num(v[1]), num(v[2]) - num(v[0]), num(v[3]) - num(v[1]));
      }
    };
    add();
    if (f[2] != "-") {
      if (auto fill = rgba(f[2])) c.set_fill(*fill);
      c.fill();
    }
    auto border = split_at(f[3], '/');
    if (border.size() == 2) {
      add();
      if (auto s = rgba(border[0])) c.set_stroke(*s);
      c.set_line_width(num(border[1]));
      c.stroke();
    }
  } else if (kind == "textup" && n >= 8) {
    const double size = num(f[4]);
    // Moving the origin to the anchor and turning a quarter circle makes the text run upwards. The
    // changed axes last until draw_ops restores the canvas.
    c.translate(num(f[2]), num(f[3]));
    c.rotate(-std::numbers::pi / 2);
    const Font font = op_font("Segoe UI", std::atoi(f[5].c_str()), size);
    // The box from -0.7 to 0.7 times the size is centred on the turned origin: at size 10 a text
    // 12 high starts at -7 + (14 - 12) / 2 = -6 and ends at 6.
    draw_text(c, f[7], font, f[6], true, 0, -0.7 * size, 1.4 * size, 0);
  } else if (kind == "image" && n >= 9) {
    draw_image(c, f);
  } else {
    return false;
  }
  return true;
}

// Where an op may draw, in pixels: a box around its geometry wide enough
// for its line, shadow and antialiasing, with the op's fields rewritten
// relative to the box's whole-pixel top-left corner (the key of its piece).
struct Extent {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::string> relative;
};

// Pieces are kept up to this size; larger ops (a whole chart's frame) are
// drawn directly, which for their few long edges costs little.
constexpr int kPieceSide = 512;
// Both limits apply: 512 by 128 just fits, while 300 by 300 is within the side limit but too large
// in area.
constexpr long kPieceArea = 256L * 256L;

struct Box {
  // Starts inside out, so the first added point sets all four edges and a box that got no point
  // stays empty. A single point is not empty.
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  void add(double x, double y) {
    x0 = std::fmin(x0, x);
    y0 = std::fmin(y0, y);
    x1 = std::fmax(x1, x);
    y1 = std::fmax(y1, y);
  }
  bool empty() const { return !(x0 <= x1 && y0 <= y1); }
};

// The points of a figure list shifted by (-dx, -dy); unreadable points are
// dropped, as drawing skips them.
std::string shifted_figures(const std::string& figures, double dx, double dy) {
  std::string out;
  bool first_fig = true;
  for (const auto& fig : split_at(figures, ';')) {
    // The separator is kept even for a figure that loses all its points: "10,20 30,40;x" shifted
    // by 5 and 10 becomes "5,10 25,30;".
    if (!first_fig) out += ';';
    first_fig = false;
    bool first = true;
    for (const auto& p : split_at(fig, ' ')) {
      auto xy = point(p);
      if (!xy) continue;
      if (!first) out += ' ';
      first = false;
      out += plv_base::number_text::shortest(xy->first - dx) + "," + plv_base::number_text::shortest(xy->second - dy);
    }
  }
  return out;
}

void add_figure_points(Box& box, const std::string& figures) {
  for (const auto& fig : split_at(figures, ';'))
    for (const auto& p : split_at(fig, ' '))
      if (auto xy = point(p)) box.add(xy->first, xy->second);
}

// The extent of an op of a kind that pieces can hold, none for the others
// (images, clipped glows, turned text, box lists) and for ops `draw_one`
// would not draw.
std::optional<Extent> extent_of(Canvas& c, const std::vector<std::string>& f) {
  const std::string& kind = f[1];
  const std::size_t n = f.size();
  Box box;
  double pad = 2;
  std::vector<std::size_t> xs, ys;  // fields holding x and y coordinates
  // 0 can stand for "none" because field 0 is the op's marker and never a figure list.
  std::size_t figures = 0;          // the field of a figure list, if any
  if (kind == "rect" && n >= 9) {
    box.add(num(f[2]), num(f[3]));
    box.add(num(f[4]), num(f[5]));
    pad += std::fabs(num(f[7])) / 2;
    xs = {2, 4};
    ys = {3, 5};
  } else if (kind == "circle" && n >= 8) {
    const double cx = num(f[2]), cy = num(f[3]), r = std::fabs(num(f[4]));
    box.add(cx - r, cy - r);
    box.add(cx + r, cy + r);
    pad += std::fabs(num(f[7])) / 2;
    xs = {2};
    ys = {3};
  } else if (kind == "roundrect" && n >= 9) {
    box.add(num(f[2]), num(f[3]));
    box.add(num(f[4]), num(f[5]));
    auto border = split_at(f[8], '/');
    if (border.size() == 2) pad += std::fabs(num(border[1]));
    xs = {2, 4};
    ys = {3, 5};
  } else if (kind == "pill" && n >= 7) {
    const double x = num(f[2]), y = num(f[3]), k = num(f[5]);
    const double w = 14 * k + c.measure(f[6], op_font("Segoe UI", 600, 11 * k), 0).first;
    box.add(x, y);
    box.add(x + w, y + 6 * k + 14.85 * k);
    pad += 2 + std::fabs(k);
    xs = {2};
    ys = {3};
  } else if (kind == "text" && n >= 12) {
    const double size = num(f[5]);
    const auto [tw, th] = c.measure(f[11], op_font(f[10], std::atoi(f[6].c_str()), size), num(f[9]));
    const double x = f[8] == "1" ? num(f[2]) - tw / 2 : num(f[2]);
    const double y = num(f[3]) + (num(f[4]) - th) / 2;
    box.add(x, y);
    box.add(x + tw, y + th);
    pad += std::fabs(size) / 2;
    xs = {2};
    ys = {3};
  } else if (kind == "stroke" && n >= 7) {
    add_figure_points(box, f[6]);
    auto shadow = split_at(f[5], '/');
    pad += std::fabs(num(f[4])) / 2 + (shadow.size() == 2 ? 2 * std::fabs(num(shadow[1])) : 0);
    figures = 6;
  } else if (kind == "polygon" && n >= 6) {
    add_figure_points(box, f[5]);
    pad += 5 * std::fabs(num(f[3]));  // mitred corners reach out up to ten half widths
    figures = 5;
  } else {
    return std::nullopt;
  }
  if (box.empty()) return std::nullopt;
  // Floor and ceil keep the corner on whole pixels. A rect from 10.5,20 to 50,40 with line width 3
  // has pad 3.5, so the box runs from 7,16 to 54,44 and is 47 by 28.
  const double x0 = std::floor(box.x0 - pad), y0 = std::floor(box.y0 - pad);
  const double x1 = std::ceil(box.x1 + pad), y1 = std::ceil(box.y1 + pad);
  // Written as a negation so that NaN is refused too. It also keeps the casts to int below in
  // range, since figure points are not clamped.
  if (!(x0 >= -1e6 && y0 >= -1e6 && x1 <= 1e6 && y1 <= 1e6)) return std::nullopt;
  Extent e;
  e.x = static_cast<int>(x0);
  e.y = static_cast<int>(y0);
  e.w = static_cast<int>(x1 - x0);
  e.h = static_cast<int>(y1 - y0);
  e.relative = f;
  // Only the whole-pixel corner is taken off, so the fraction stays in the key: x 10.5 with corner
  // 7 becomes 3.5. The same shape moved by whole pixels finds its old piece, while one moved by a
  // quarter pixel gets its own.
  for (auto i : xs) e.relative[i] = plv_base::number_text::shortest(num(f[i]) - x0);
  for (auto i : ys) e.relative[i] = plv_base::number_text::shortest(num(f[i]) - y0);
  if (figures) e.relative[figures] = shifted_figures(f[figures], x0, y0);
  return e;
}

// Starts at field 1, the kind, and takes in all that follows, so a changed colour or text makes
// another key. Fields come from a split at tabs and hold none, so the closing tab keeps "a", "bc"
// apart from "ab", "c".
std::string piece_key(const std::vector<std::string>& fields) {
  std::string key;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    key += fields[i];
    key += '\t';
  }
  return key;
}

// Draws one op, from its piece when the canvas keeps pieces.
bool draw_op(Canvas& c, const std::vector<std::string>& f) {
  if (!c.pieces()) return draw_one(c, f);
  auto e = extent_of(c, f);
  if (!e) {
    // Without an extent there is no telling which pixels change, so the whole canvas is reported.
    c.touched_all();
    return draw_one(c, f);
  }
  if (e->w > kPieceSide || e->h > kPieceSide || static_cast<long>(e->w) * e->h > kPieceArea) {
    // Shapes stay inside their extent; a glyph may reach past the measured
    // box of a text drawn without a piece to hold it.
    if (f[1] == "text" || f[1] == "pill") {
      c.touched_all();
    } else {
      c.touched(e->x, e->y, e->x + e->w, e->y + e->h);
    }
    return draw_one(c, f);
  }
  c.touched(e->x, e->y, e->x + e->w, e->y + e->h);
  const std::string key = piece_key(e->relative);
  if (c.put_piece(key, e->x, e->y)) return true;
  // If the canvas cannot open a piece, the op is drawn in place with its original fields. Once one
  // is open, drawing must use the relative fields, because the piece's own corner is the origin.
  if (!c.begin_piece(e->w, e->h)) return draw_one(c, f);
  const bool drawn = draw_one(c, e->relative);
  c.end_piece(key, e->x, e->y);
  return drawn;
}

}  // namespace

// Defaults for a canvas that keeps no pieces: nothing is found, nothing can be begun, and reports
// of touched pixels are ignored. draw_op then falls through to direct drawing.
bool Canvas::put_piece(const std::string&, int, int) { return false; }
bool Canvas::begin_piece(int, int) { return false; }
void Canvas::end_piece(const std::string&, int, int) {}
void Canvas::touched(int, int, int, int) {}
void Canvas::touched_all() {}
void Canvas::clear() {}

std::optional<Colour> rgba(const std::string& text) {
  auto parts = split_at(text, ',');
  if (parts.size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    const auto& p = parts[static_cast<std::size_t>(i)];
    char* end = nullptr;
    v[i] = std::strtod(p.c_str(), &end);
    // The negated range test also turns NaN away. All four parts must be numeric and within 0 to
    // 1; otherwise there is no colour, and callers choose their own fallback.
    if (p.empty() || *end || !(v[i] >= 0 && v[i] <= 1)) return std::nullopt;
  }
  return Colour{v[0], v[1], v[2], v[3]};
}

Font op_font(const std::string& family, int weight, double size) {
  Font f;
  // One interface font measures and draws the overlay's own labels.
  f.family = family == "Segoe UI" ? "" : family;
  // Weights are rounded down to one of four steps, so 550 gives 500 and anything below 500 gives
  // 400. Bold starts at 600.
  f.weight = weight >= 700 ? 700 : weight >= 600 ? 600 : weight >= 500 ? 500 : 400;
  f.size = size;
  f.bold = weight >= 600;
  return f;
}

// Sorts the helper's answer by line: drawing ops are returned in order, known state lines are
// dropped, and the remainder is appended to rest, which is not cleared first. Passing null for
// rest discards that remainder.
std::vector<std::string> ops_of(const std::string& answer, std::string* rest) {
  std::vector<std::string> ops;
  static const std::string kState = "bczqxtCsem";
  for (const auto& line : split_at(answer, '\n')) {
    if (line.empty()) continue;
    // The tab is part of the test: "b", tab, "1" is a state line and dropped, whereas "bx" goes to
    // rest.
    if (line.size() >= 2 && line[1] == '\t') {
      if (line[0] == 'o') {
        ops.push_back(line);
        continue;
      }
      if (kState.find(line[0]) != std::string::npos) continue;
    }
    if (rest) *rest += line + "\n";
  }
  return ops;
}

long draw_ops(Canvas& canvas, const std::vector<std::string>& ops) {
  long count = 0;
  for (const auto& op : ops) {
    const double t0 = platform::now_ms();
    auto f = split_at(op, '\t');
    if (f.size() < 3) continue;
    // Saved and restored around every op that is drawn, so the clip, turned axes or shadow of one
    // cannot reach the next.
    canvas.save();
    const bool drawn = draw_op(canvas, f);
    canvas.restore();
    // Ops that draw_op does not know are neither timed nor counted.
    if (!drawn) continue;
    auto& k = kind_ms()[f[1]];
    k.first += platform::now_ms() - t0;
    k.second += 1;
    ++count;
  }
  return count;
}

std::map<std::string, std::pair<double, long>> take_kind_ms() {
  auto out = std::move(kind_ms());
  // A moved-from map is valid but its contents are unspecified, hence the explicit clear.
  kind_ms().clear();
  return out;
}

std::size_t image_cache_size() { return image_cache().size(); }

void reset_draw_caches() {
  kind_ms().clear();
  image_cache().clear();
}

}  // namespace plvmac
