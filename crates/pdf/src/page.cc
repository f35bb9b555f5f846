// The drawing operations of one page. Each writes one group of operator lines; arguments
// that fail its checks draw nothing.
#include <algorithm>
#include <cmath>

#include "cellwright_pdf/pdf.h"
#include "embedded.h"
#include "plv_base/utf8.h"

namespace cellwright_pdf {

namespace {

bool finite(std::initializer_list<double> values) {
  for (const double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

double line_width(double w) { return std::isfinite(w) ? std::max(w, 0.0) : 0.0; }

// Appends numbers each followed by a blank.
void nums(std::string& out, std::initializer_list<double> values) {
  for (const double v : values) {
    append_n(out, v);
    out += ' ';
  }
}

bool points_finite(const std::vector<Point>& points) {
  return std::all_of(points.begin(), points.end(),
                     [](const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// "{colour} RG" or "rg" and a line feed.
void color_line(std::string& out, Color color, bool stroke) {
  out += rgb_op(color, stroke);
  out += '\n';
}

// The stroke colour line and the width and dash line up to its end.
void stroke_head(std::string& out, Color color, double lw, std::string_view dash,
                 std::string_view tail) {
  color_line(out, color, true);
  append_n(out, line_width(lw));
  out += " w [";
  out += dash;
  out += "] 0 d";
  out += tail;
  out += '\n';
}

// "x Y m " for the first point and "x Y l " for each later one.
void path(std::string& out, const std::vector<Point>& points, double height) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    nums(out, {points[i].x, height - points[i].y});
    out += i == 0 ? "m " : "l ";
  }
}

// B, f or S for a shape that has a fill, a stroke or both.
const char* paint_op(bool fill, bool stroke) { return fill && stroke ? "B" : fill ? "f" : "S"; }

}  // namespace

bool Page::op(std::string_view text) {
  if (full()) return false;
  content_.append(text);
  content_ += '\n';
  return true;
}

void Page::fill_rect(Color color, double x, double y, double w, double h) {
  if (!finite({x, y, w, h}) || !(w > 0) || !(h > 0) || full()) return;
  std::string s;
  color_line(s, color, false);
  nums(s, {x, height_ - (y + h), w, h});
  s += "re f";
  op(s);
}

void Page::rect_stroke(Color color, double x, double y, double w, double h, double lw) {
  if (!finite({x, y, w, h}) || full()) return;
  std::string s;
  stroke_head(s, color, lw, "", "");
  nums(s, {x, height_ - (y + h), w, h});
  s += "re S";
  op(s);
}

void Page::stroke_line_dashed(Color color, const std::vector<double>& dash, double x1, double y1,
                              double x2, double y2, double lw) {
  if (!finite({x1, y1, x2, y2}) || full()) return;
  std::string s;
  stroke_head(s, color, lw, dash_values(dash), "");
  nums(s, {x1, height_ - y1});
  s += "m ";
  nums(s, {x2, height_ - y2});
  s += "l S";
  op(s);
}

void Page::polyline(const std::vector<Point>& points, Color color, const std::vector<double>& dash,
                    double lw) {
  if (points.size() < 2 || !points_finite(points) || full()) return;
  std::string s;
  stroke_head(s, color, lw, dash_values(dash), " 1 j");
  path(s, points, height_);
  s += " S";
  op(s);
}

void Page::polygon(const std::vector<Point>& points, std::optional<Color> fill,
                   std::optional<Stroke> stroke) {
  if (points.size() < 2 || (!fill && !stroke) || !points_finite(points) || full()) return;
  std::string s;
  if (fill) color_line(s, *fill, false);
  if (stroke) stroke_head(s, stroke->color, stroke->width, "", " 1 j");
  path(s, points, height_);
  s += "h ";
  s += paint_op(fill.has_value(), stroke.has_value());
  op(s);
}

void Page::circle(std::optional<Color> fill, std::optional<Stroke> stroke, double cx, double cy,
                  double r) {
  if (!finite({cx, cy, r}) || !(r > 0) || (!fill && !stroke) || full()) return;
  std::string s;
  if (fill) color_line(s, *fill, false);
  if (stroke) stroke_head(s, stroke->color, stroke->width, "", "");
  const double y = height_ - cy;
  const double k = 0.5522848 * r;
  nums(s, {cx + r, y});
  s += "m ";
  nums(s, {cx + r, y + k, cx + k, y + r, cx, y + r});
  s += "c ";
  nums(s, {cx - k, y + r, cx - r, y + k, cx - r, y});
  s += "c ";
  nums(s, {cx - r, y - k, cx - k, y - r, cx, y - r});
  s += "c ";
  nums(s, {cx + k, y - r, cx + r, y - k, cx + r, y});
  s += "c h ";
  s += paint_op(fill.has_value(), stroke.has_value());
  op(s);
}

void Page::clip_rect(double x, double y, double w, double h) {
  if (full()) return;
  const double cw = std::isfinite(w) ? std::max(w, 0.0) : w;
  const double ch = std::isfinite(h) ? std::max(h, 0.0) : h;
  std::string s;
  nums(s, {x, height_ - (y + ch), cw, ch});
  s += "re W n";
  op(s);
}

void Page::text_rotated(Font font, Color color, std::string_view text, double x, double y,
                        double size, double angle) {
  if (text.empty() || !finite({x, y, size}) || !(size > 0) || full()) return;
  if (font.index >= Font::kCount) font = Font{0};
  // An embedded family's face prints every character it has; the rest print as in its
  // standard stand-in.
  const bool own_face = Font::embedded(font);
  const Font standard = Font::standard(font);
  if (!std::isfinite(angle)) angle = 0;
  size = std::min(size, 10000.0);

  // The text in runs: characters WinAnsiEncoding has (and those no installed face has,
  // which print as "?") in the standard font, the others in the face that has them.
  struct Run {
    std::optional<std::uint32_t> face;
    std::string_view standard;            // the run's UTF-8 text, for the standard font
    std::vector<embedded::Glyph> glyphs;  // for an embedded face
  };
  std::vector<Run> runs;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t begin = pos;
    const auto b = static_cast<unsigned char>(text[pos]);
    const char32_t ch = b < 0x80 ? (++pos, char32_t{b}) : plv_base::utf8::decode(text, pos);
    std::optional<embedded::Glyph> g;
    if (own_face && ch >= 0x20 && ch != 0x7F) g = embedded::glyph_for(font, ch);
    if (!g && ch >= 0xA0 && embedded::beyond_win_ansi(ch)) g = embedded::glyph_for(standard, ch);
    const std::optional<std::uint32_t> face =
        g ? std::optional<std::uint32_t>(g->face) : std::nullopt;
    if (runs.empty() || runs.back().face != face) runs.push_back(Run{face, {}, {}});
    Run& run = runs.back();
    if (g) {
      run.glyphs.push_back(*g);
    } else {
      const std::size_t from = run.standard.empty()
                                   ? begin
                                   : static_cast<std::size_t>(run.standard.data() - text.data());
      run.standard = text.substr(from, pos - from);
    }
  }

  const auto font_line = [&](std::string& out, const Run& run) {
    if (run.face) {
      out += '/';
      out += embedded::resource_name(*run.face);
    } else {
      out += "/F";
      out += std::to_string(standard.index + 1);
    }
    out += ' ';
    append_n(out, size);
    out += " Tf\n";
  };
  std::string s = "BT\n";
  color_line(s, color, false);
  font_line(s, runs.front());
  const double c = angle == 0 ? 1.0 : std::cos(angle);
  const double sn = angle == 0 ? 0.0 : std::sin(angle);
  nums(s, {c, -sn, sn, c, x, height_ - y});
  s += "Tm\n";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // Each Tj moves the text position by the widths of what it showed, so the runs follow
    // each other without positions of their own.
    if (i > 0) font_line(s, runs[i]);
    if (runs[i].face) {
      s += '<';
      for (const auto& g : runs[i].glyphs) s += embedded::hex4(g.code);
      s += '>';
    } else {
      s += pdf_string(runs[i].standard);
    }
    s += " Tj\n";
  }
  s += "ET";
  if (!op(s)) return;
  for (const Run& run : runs) {
    if (!run.face) {
      fonts_ = static_cast<std::uint16_t>(fonts_ | 1u << standard.index);
      continue;
    }
    auto& used = embedded_[*run.face];
    for (const auto& g : run.glyphs) used.emplace(g.code, g.glyph);
  }
}

void Page::image_rgba(std::string_view rgba, std::uint32_t pw, std::uint32_t ph, double x, double y,
                      double w, double h) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(pw) * ph;
  if (pw == 0 || ph == 0 || pixels > kMaxImagePixels || rgba.size() / 4 < pixels) return;
  if (!finite({x, y, w, h}) || !(w > 0) || !(h > 0) || full()) return;
  std::string s = "q ";
  nums(s, {w, 0, 0, h, x, height_ - (y + h)});
  s += "cm /Im";
  s += std::to_string(images_.size() + 1);
  s += " Do Q";
  if (!op(s)) return;
  ImageData image;
  image.width = pw;
  image.height = ph;
  image.rgb.resize(pixels * 3);
  std::string alpha(pixels, '\0');
  bool opaque = true;
  for (std::uint64_t i = 0; i < pixels; ++i) {
    image.rgb[3 * i] = rgba[4 * i];
    image.rgb[3 * i + 1] = rgba[4 * i + 1];
    image.rgb[3 * i + 2] = rgba[4 * i + 2];
    alpha[i] = rgba[4 * i + 3];
    if (static_cast<unsigned char>(alpha[i]) != 255) opaque = false;
  }
  if (!opaque) image.alpha = std::move(alpha);
  images_.push_back(std::move(image));
}

void Page::save() {
  content_ += "q\n";
  if (depth_ < UINT32_MAX) ++depth_;
}

void Page::restore() {
  if (depth_ == 0) return;
  content_ += "Q\n";
  --depth_;
}

}  // namespace cellwright_pdf
