#include "plvmac_sim/render.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <variant>

#include "faces.h"
#include "plv_base/utf8.h"
#include "plv_pptx_engine/text/powerpoint.h"

namespace plvmac_sim {
namespace {

constexpr double kPi = 3.14159265358979323846;

void set_colour(cairo_t* cr, long long bgr, double alpha) {
  const double r = static_cast<double>(bgr & 0xFF) / 255.0;
  const double g = static_cast<double>((bgr >> 8) & 0xFF) / 255.0;
  const double b = static_cast<double>((bgr >> 16) & 0xFF) / 255.0;
  cairo_set_source_rgba(cr, r, g, b, alpha);
}

// A rectangle whose corners have their own radii (top-left, top-right,
// bottom-right, bottom-left).
void corner_rect(cairo_t* cr, double x, double y, double w, double h, double tl, double tr,
                 double br, double bl) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - tr, y + tr, tr, -kPi / 2, 0);
  cairo_arc(cr, x + w - br, y + h - br, br, 0, kPi / 2);
  cairo_arc(cr, x + bl, y + h - bl, bl, kPi / 2, kPi);
  cairo_arc(cr, x + tl, y + tl, tl, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void set_dash(cairo_t* cr, int dash, double width) {
  const double w = std::max(width, 0.1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  switch (dash) {
    case 2: {
      const double d[] = {w, w};
      cairo_set_dash(cr, d, 2, 0);
      break;
    }
    case 3: {
      // Round dots: zero-length dashes with round caps.
      const double d[] = {0, 2 * w};
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_dash(cr, d, 2, 0);
      break;
    }
    case 4: {
      const double d[] = {4 * w, 3 * w};
      cairo_set_dash(cr, d, 2, 0);
      break;
    }
    case 5: {
      const double d[] = {4 * w, 3 * w, w, 3 * w};
      cairo_set_dash(cr, d, 4, 0);
      break;
    }
    default:
      cairo_set_dash(cr, nullptr, 0, 0);
  }
}

void outline_of(cairo_t* cr, const Shape& s) {
  switch (s.kind) {
    case Kind::Line:
      cairo_move_to(cr, s.x, s.y);
      cairo_line_to(cr, s.x + s.w, s.y + s.h);
      break;
    case Kind::Freeform:
      for (const Seg& g : s.path) {
        switch (g.op) {
          case 'M':
            cairo_move_to(cr, g.v[0], g.v[1]);
            break;
          case 'L':
            if (!cairo_has_current_point(cr)) cairo_move_to(cr, g.v[0], g.v[1]);
            cairo_line_to(cr, g.v[0], g.v[1]);
            break;
          case 'Q': {
            double x0 = g.v[0], y0 = g.v[1];
            if (cairo_has_current_point(cr))
              cairo_get_current_point(cr, &x0, &y0);
            else
              cairo_move_to(cr, x0, y0);
            // The quadratic curve as its equal cubic.
            cairo_curve_to(cr, x0 + 2.0 / 3.0 * (g.v[0] - x0), y0 + 2.0 / 3.0 * (g.v[1] - y0),
                           g.v[2] + 2.0 / 3.0 * (g.v[0] - g.v[2]),
                           g.v[3] + 2.0 / 3.0 * (g.v[1] - g.v[3]), g.v[2], g.v[3]);
            break;
          }
          default:
            cairo_close_path(cr);
        }
      }
      break;
    case Kind::Pill: {
      const double r = s.adjust * std::min(s.w, s.h);
      corner_rect(cr, s.x, s.y, s.w, s.h, r, r, r, r);
      break;
    }
    case Kind::Rounded: {
      // Drawn unturned with its top corners rounded, then turned about the
      // box's centre, as the presentation program turns the shape.
      const double r = s.adjust * std::min(s.w, s.h);
      cairo_save(cr);
      cairo_translate(cr, s.x + s.w / 2, s.y + s.h / 2);
      cairo_rotate(cr, s.turn * kPi / 180);
      corner_rect(cr, -s.w / 2, -s.h / 2, s.w, s.h, r, r, 0, 0);
      cairo_restore(cr);
      break;
    }
    case Kind::Rect:
    case Kind::Text:
      cairo_rectangle(cr, s.x, s.y, s.w, s.h);
      break;
  }
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    auto nl = text.find('\n', start);
    out.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) return out;
    start = nl + 1;
  }
}

double advance(cairo_t* cr, const std::string& s) {
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  return e.x_advance;
}

// The width of one line of a text box as it is drawn: as the measurer sets
// it, or in the font on `cr` when no face can set it.
double line_width(cairo_t* cr, Faces& faces, const Shape& s, const std::string& line) {
  if (auto laid = faces.line(line, s.font, s.bold, s.italic, s.size)) return laid->width;
  return advance(cr, line);
}

// Words that fit the width stay on one line; a longer word has a line of its
// own. Widths are summed word by word, so a long paragraph costs linear time.
std::vector<std::string> wrapped_by_words(cairo_t* cr, Faces& faces, const Shape& s,
                                          const std::string& para, double width) {
  auto advance = [&](const std::string& t) { return line_width(cr, faces, s, t); };
  std::vector<std::string> out;
  std::string cur;
  double cur_w = 0;
  const double space = advance(" ");
  std::size_t start = 0;
  while (start <= para.size()) {
    auto sp = para.find(' ', start);
    std::string word = para.substr(start, sp == std::string::npos ? std::string::npos : sp - start);
    start = sp == std::string::npos ? para.size() + 1 : sp + 1;
    const double w = advance(word);
    if (!cur.empty() && cur_w + space + w > width + 0.01) {
      out.push_back(cur);
      cur = word;
      cur_w = w;
    } else {
      cur_w += (cur.empty() ? 0 : space) + w;
      cur += (cur.empty() ? "" : " ") + word;
    }
  }
  out.push_back(cur);
  return out;
}

// Paragraphs up to this long break as the presentation program breaks them;
// its rule measures every candidate line, so a longer one (which no chart
// writes) breaks between words in linear time.
constexpr std::size_t kMaxPresentationWrap = 4096;

// A paragraph broken into lines the width holds: at spaces and hyphens, and
// a word wider than the line between characters, as the presentation
// program and the helper's measurer break it (CJK text has no spaces).
std::vector<std::string> wrapped(cairo_t* cr, Faces& faces, const Shape& s, const std::string& para,
                                 double width) {
  if (para.size() > kMaxPresentationWrap) return wrapped_by_words(cr, faces, s, para, width);
  namespace pp = plv_pptx_engine::text::powerpoint;
  // The width is written to a ten-thousandth of a point.
  const pp::Fits fits = [&](std::string_view piece) -> pp::FitResult {
    return line_width(cr, faces, s, std::string(piece)) <= width + 0.01;
  };
  auto lines = pp::wrap_lines(para, fits);
  if (auto* l = std::get_if<std::vector<std::string>>(&lines)) return std::move(*l);
  return wrapped_by_words(cr, faces, s, para, width);
}

// Cairo refuses a string that is not UTF-8 and then draws nothing more: a
// byte that does not belong to a well-formed sequence becomes "?".
std::string clean_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const plv_base::utf8::Decoded d = plv_base::utf8::decode_at(in, i);
    if (d.valid && in[i] != '\0') {
      out.append(in.substr(i, d.size));
    } else {
      out += '?';
    }
    i += d.size;
  }
  return out;
}

// Text boxes longer than this draw their beginning only.
constexpr std::size_t kMaxDrawnText = 20000;

// The lines a text box shows, in the font set on `cr`; at most a few
// thousand are laid out: the rest would not show.
std::vector<std::string> laid_lines(cairo_t* cr, Faces& faces, const Shape& s,
                                    long* paragraphs = nullptr) {
  std::vector<std::string> lines;
  long paras = 0;
  for (const auto& para :
       split_lines(clean_utf8(std::string_view(s.text).substr(0, kMaxDrawnText)))) {
    if (lines.size() > 2000) break;
    ++paras;
    if (s.wrap && s.w > 0) {
      for (auto& l : wrapped(cr, faces, s, para, s.w)) lines.push_back(std::move(l));
    } else {
      lines.push_back(para);
    }
  }
  if (paragraphs) *paragraphs = paras;
  return lines;
}

// One line at the pen position (x, y) on its baseline, as it was laid out,
// or in the font on `cr` when no face could lay it out.
void show_line(cairo_t* cr, Faces& faces, const Shape& s,
               const std::optional<plv_pptx_mac_helper::coretext::LaidLine>& laid,
               const std::string& text, double x, double y) {
  if (laid) return faces.show(cr, *laid, x, y, s.size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

void draw_text(cairo_t* cr, const Shape& s, Faces& faces) {
  if (s.text.empty() || s.size <= 0) return;
  cairo_font_face_t* face = faces.face(s.font, s.bold, s.italic);
  if (!face) return;
  cairo_save(cr);
  cairo_translate(cr, s.x + s.w / 2, s.y + s.h / 2);
  cairo_rotate(cr, s.rotation * kPi / 180);
  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, s.size);
  const std::vector<std::string> lines = laid_lines(cr, faces, s);
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  const double line_h = s.size * 1.2;
  const double total = line_h * static_cast<double>(lines.size());
  double y = -total / 2 + (line_h - (fe.ascent + fe.descent)) / 2 + fe.ascent;
  set_colour(cr, s.colour, 1);
  for (const auto& l : lines) {
    const auto laid = faces.line(l, s.font, s.bold, s.italic, s.size);
    const double w = laid ? laid->width : advance(cr, l);
    const double x = s.align == 3 ? s.w / 2 - w : s.align == 2 ? -w / 2 : -s.w / 2;
    show_line(cr, faces, s, laid, l, x, y);
    if (s.underline) {
      cairo_set_line_width(cr, std::max(0.5, s.size / 16));
      cairo_move_to(cr, x, y + s.size / 8);
      cairo_line_to(cr, x + w, y + s.size / 8);
      cairo_stroke(cr);
    }
    y += line_h;
  }
  cairo_restore(cr);
}

void draw_shape(cairo_t* cr, const Shape& s, Faces& faces) {
  if (s.fill >= 0 && s.kind != Kind::Line) {
    outline_of(cr, s);
    set_colour(cr, s.fill, 1 - s.transparency);
    cairo_fill(cr);
  }
  if (s.line >= 0 && s.line_width > 0 && s.kind != Kind::Text) {
    outline_of(cr, s);
    set_colour(cr, s.line, 1);
    cairo_set_line_width(cr, s.line_width);
    set_dash(cr, s.dash, s.line_width);
    cairo_stroke(cr);
  }
  if (s.kind == Kind::Text) draw_text(cr, s, faces);
  cairo_new_path(cr);
}

}  // namespace

TextExtent measure_text(const Shape& s) {
  TextExtent out;
  Faces& faces = Faces::shared();
  cairo_font_face_t* face = s.size > 0 ? faces.face(s.font, s.bold, s.italic) : nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  if (face) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, s.size);
    const auto lines = laid_lines(cr, faces, s, &out.paragraphs);
    out.lines = static_cast<long>(lines.size());
    for (const auto& l : lines) out.width = std::max(out.width, line_width(cr, faces, s, l));
    out.height = s.size * 1.2 * static_cast<double>(lines.size());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return out;
}

std::optional<std::array<double, 4>> extent(const std::vector<Shape>& shapes) {
  if (shapes.empty()) return std::nullopt;
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const auto& s : shapes) {
    x0 = std::min(x0, s.x);
    y0 = std::min(y0, s.y);
    x1 = std::max(x1, s.x + s.w);
    y1 = std::max(y1, s.y + s.h);
  }
  return std::array<double, 4>{x0, y0, x1, y1};
}

std::optional<std::array<double, 4>> covered(std::vector<Shape> shapes) {
  for (auto& s : shapes) {
    if (s.w < 0) s.x += s.w, s.w = -s.w;
    if (s.h < 0) s.y += s.h, s.h = -s.h;
  }
  return extent(shapes);
}

Page page_around(const std::vector<Shape>& shapes, double margin, double scale) {
  Page p;
  p.scale = scale;
  if (shapes.empty()) {
    p.width = p.height = 10;
    return p;
  }
  const auto [x0, y0, x1, y1] = *extent(shapes);
  p.left = std::floor(x0 - margin);
  p.top = std::floor(y0 - margin);
  p.width = std::ceil(x1 + margin) - p.left;
  p.height = std::ceil(y1 + margin) - p.top;
  return p;
}

std::optional<Image> render(const std::vector<Shape>& shapes, const Page& page) {
  if (!(page.scale > 0) || !(page.width > 0) || !(page.height > 0)) return std::nullopt;
  const double wd = std::ceil(page.width * page.scale), hd = std::ceil(page.height * page.scale);
  if (!(wd <= kMaxSide) || !(hd <= kMaxSide)) return std::nullopt;
  const int w = static_cast<int>(wd), h = static_cast<int>(hd);
  Image img;
  img.width = w;
  img.height = h;
  img.px.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(img.px.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, page.scale, page.scale);
  cairo_translate(cr, -page.left, -page.top);
  Faces& faces = Faces::shared();
  for (const auto& s : shapes) draw_shape(cr, s, faces);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return img;
}

bool write_png(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  std::vector<std::uint32_t> copy = image.px;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(copy.data()), CAIRO_FORMAT_ARGB32, image.width, image.height,
      image.width * 4);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                  cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

std::optional<Image> read_png(const std::string& path) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  std::optional<Image> out;
  if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    // Whatever format the file had, the pixels are copied as ARGB32.
    cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, png, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(argb);
    Image img;
    img.width = w;
    img.height = h;
    img.px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const unsigned char* data = cairo_image_surface_get_data(argb);
    const int stride = cairo_image_surface_get_stride(argb);
    for (int y = 0; y < h; ++y)
      std::memcpy(&img.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)],
                  data + y * stride, static_cast<std::size_t>(w) * 4);
    cairo_surface_destroy(argb);
    out = std::move(img);
  }
  cairo_surface_destroy(png);
  return out;
}

long count_different(const Image& a, const Image& b, int tol) {
  if (a.width != b.width || a.height != b.height) return -1;
  long n = 0;
  for (std::size_t i = 0; i < a.px.size(); ++i) {
    for (int sh = 0; sh < 32; sh += 8) {
      const int ca = static_cast<int>((a.px[i] >> sh) & 0xFF),
                cb = static_cast<int>((b.px[i] >> sh) & 0xFF);
      if (std::abs(ca - cb) > tol) {
        ++n;
        break;
      }
    }
  }
  return n;
}

}  // namespace plvmac_sim
