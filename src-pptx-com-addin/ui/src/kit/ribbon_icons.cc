/*
 * Rasterises SVG text with librsvg and cairo into RGBA byte maps and encodes such maps as PNG.
 * Chart icons start as fragments in a fixed table, which are wrapped in an SVG root, recoloured by
 * text replacement and then sent down the same drawing path as caller-supplied SVG. Pixels stay
 * premultiplied from drawing to PNG encoding, so a map built elsewhere must be premultiplied too.
 * Failures come back as an empty optional, or as 0 for a width, and the cairo and librsvg objects
 * are released by hand on every path.
 */
#include "plv_pptx_ui/kit/ribbon_icons.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace plv_pptx_ui::kit {
namespace {

// Cairo may deliver the PNG in several chunks, so each call appends. The closure is the
// std::string that png() keeps alive for the whole write.
cairo_status_t append_png(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Draws the SVG into a premultiplied pixel map of the given size, scaled
// uniformly by `scale`.
std::optional<Pixmap> render(std::string_view svg, std::uint32_t width, std::uint32_t height,
                             double scale) {
  // The cap keeps the int casts below in range and holds the pixel buffer to 4096 * 4096 * 4
  // bytes, 64 MiB. A zero size, such as a chart icon of height 0, also ends here.
  if (width == 0 || height == 0 || width > 4096 || height > 4096) return std::nullopt;
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  std::optional<Pixmap> out;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(surface);
    gdouble w = 0, h = 0;
    gboolean has_w = FALSE, has_h = FALSE, has_box = FALSE;
    RsvgLength lw, lh;
    RsvgRectangle box;
    rsvg_handle_get_intrinsic_dimensions(handle, &has_w, &lw, &has_h, &lh, &has_box, &box);
    // The viewBox size wins over the width and height attributes, and the pixel size is the last
    // resort. The lengths are used as bare numbers, without looking at their units.
    w = has_box ? box.width : (has_w ? lw.length : width);
    h = has_box ? box.height : (has_h ? lh.length : height);
    // The viewport is in pixels: a 20 by 16 viewBox at scale 2 fills 40 by 32. Whatever falls
    // outside the surface is clipped.
    RsvgRectangle viewport{0, 0, w * scale, h * scale};
    if (rsvg_handle_render_document(handle, cr, &viewport, &error)) {
      // Cairo may still hold pending drawing, so the surface must be flushed before its pixels are
      // read directly.
      cairo_surface_flush(surface);
      Pixmap p{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
      const unsigned char* data = cairo_image_surface_get_data(surface);
      // Cairo may pad its rows, so source rows step by the stride while the output is packed at
      // width * 4.
      const int stride = cairo_image_surface_get_stride(surface);
      for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
          std::uint32_t px;
          // ARGB32 is a 32-bit word in native byte order. Copying it whole and shifting gives the
          // right channels on either endianness, and memcpy avoids alignment trouble.
          std::memcpy(&px, data + y * static_cast<std::size_t>(stride) + x * 4, 4);
          std::uint8_t* o = &p.rgba[(std::size_t{y} * width + x) * 4];
          // A pixel of 0x80402010 becomes the bytes 40 20 10 80 in hex, which is R, G, B, A. The
          // colour channels are not divided by alpha.
          o[0] = static_cast<std::uint8_t>(px >> 16);
          o[1] = static_cast<std::uint8_t>(px >> 8);
          o[2] = static_cast<std::uint8_t>(px);
          o[3] = static_cast<std::uint8_t>(px >> 24);
        }
      }
      out = std::move(p);
    } else if (error) {
      g_error_free(error);
    }
    cairo_destroy(cr);
  }
  // Reached also when creating the surface failed: cairo then returns an error surface that may
  // still be destroyed.
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return out;
}

// Parses the SVG just to learn its height. 0 stands for text that does not parse or declares no
// height, and pixmap() turns that into an empty result.
double declared_height(std::string_view svg) {
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) {
    if (error) g_error_free(error);
    return 0;
  }
  gboolean has_w = FALSE, has_h = FALSE, has_box = FALSE;
  RsvgLength lw, lh;
  RsvgRectangle box;
  rsvg_handle_get_intrinsic_dimensions(handle, &has_w, &lw, &has_h, &lh, &has_box, &box);
  g_object_unref(handle);
  if (has_h) return lh.length;
  return has_box ? box.height : 0;
}

}  // namespace

// Does the channel packing of render() in reverse and lets cairo encode the result. Cairo's PNG
// writer divides the colours by alpha itself, so the input has to be premultiplied.
std::optional<std::string> png(const Pixmap& pixmap) {
  // The buffer must be exactly width * height * 4 bytes, because the loops below index it without
  // further checks.
  if (pixmap.width == 0 || pixmap.height == 0 ||
      pixmap.rgba.size() != std::size_t{pixmap.width} * pixmap.height * 4) {
    return std::nullopt;
  }
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(pixmap.width), static_cast<int>(pixmap.height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  // Cairo requires a flush before the pixels are changed directly, and the mark_dirty call after
  // the loops so that it drops anything it cached.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (std::uint32_t y = 0; y < pixmap.height; ++y) {
    for (std::uint32_t x = 0; x < pixmap.width; ++x) {
      const std::uint8_t* i = &pixmap.rgba[(std::size_t{y} * pixmap.width + x) * 4];
      const std::uint32_t px = (std::uint32_t{i[3]} << 24) | (std::uint32_t{i[0]} << 16) |
                               (std::uint32_t{i[1]} << 8) | i[2];
      std::memcpy(data + y * static_cast<std::size_t>(stride) + x * 4, &px, 4);
    }
  }
  cairo_surface_mark_dirty(surface);
  std::string out;
  const auto status = cairo_surface_write_to_png_stream(surface, append_png, &out);
  cairo_surface_destroy(surface);
  // A failed write may leave part of a PNG in the string, so the string is dropped.
  if (status != CAIRO_STATUS_SUCCESS) return std::nullopt;
  return out;
}

std::optional<Pixmap> ribbon_icons::pixmap(std::string_view svg, std::uint32_t size) {
  const double h = declared_height(svg);
  // Written as a negated comparison so that NaN is refused along with zero and negative heights,
  // before the division below.
  if (!(h > 0)) return std::nullopt;
  // The result is always square. An SVG 16 units high asked for at size 24 is drawn at scale 1.5.
  return render(svg, size, size, size / h);
}

namespace icons {
namespace {

// Chart-type artwork on a 20 × 16 grid, drawn in one colour.
struct Art {
  std::string_view kind;
  // Only the shapes, without an svg root. Shapes without a fill inherit the root's; a stroke must
  // be spelled exactly '#444' in single quotes, or chart_icon() will not recolour it.
  std::string_view body;
};

// Second tones are made with opacity, not a second colour, so replacing the one colour keeps the
// contrast between the parts. New artwork has to fit the 20 by 16 viewBox.
constexpr Art kArt[] = {
    {"stackedBar",
     "<rect x='2' y='8' width='4' height='7'/><rect x='2' y='3' width='4' height='4' "
     "opacity='.55'/>"
     "<rect x='8' y='6' width='4' height='9'/><rect x='8' y='1' width='4' height='4' "
     "opacity='.55'/>"
     "<rect x='14' y='9' width='4' height='6'/><rect x='14' y='5' width='4' height='3' "
     "opacity='.55'/>"},
    {"stackedBar100",
     "<rect x='2' y='7' width='4' height='8'/><rect x='2' y='1' width='4' height='5' "
     "opacity='.55'/>"
     "<rect x='8' y='9' width='4' height='6'/><rect x='8' y='1' width='4' height='7' "
     "opacity='.55'/>"
     "<rect x='14' y='5' width='4' height='10'/><rect x='14' y='1' width='4' height='3' "
     "opacity='.55'/>"},
    {"clusteredBar",
     "<rect x='1' y='6' width='3' height='9'/><rect x='4' y='9' width='3' height='6' "
     "opacity='.55'/>"
     "<rect x='9' y='2' width='3' height='13'/><rect x='12' y='7' width='3' height='8' "
     "opacity='.55'/>"
     "<rect x='16' y='8' width='3' height='7'/>"},
    {"combo",
     "<rect x='2' y='8' width='4' height='7'/><rect x='8' y='5' width='4' height='10'/>"
     "<rect x='14' y='9' width='4' height='6'/>"
     "<polyline points='2,6 10,2 18,5' fill='none' stroke='#444' stroke-width='1.5'/>"},
    {"waterfall",
     "<rect x='1' y='4' width='4' height='11'/><rect x='6' y='4' width='4' height='4' "
     "opacity='.55'/>"
     "<rect x='11' y='8' width='4' height='3' opacity='.55'/><rect x='16' y='7' width='3' "
     "height='8'/>"},
    {"barMekko",
     "<rect x='1' y='6' width='6' height='9'/><rect x='8' y='2' width='4' height='13'/>"
     "<rect x='13' y='9' width='6' height='6'/>"},
    {"mekko",
     "<rect x='1' y='1' width='7' height='8'/><rect x='1' y='10' width='7' height='5' "
     "opacity='.55'/>"
     "<rect x='9' y='1' width='4' height='5' opacity='.55'/><rect x='9' y='7' width='4' "
     "height='8'/>"
     "<rect x='14' y='1' width='5' height='10'/><rect x='14' y='12' width='5' height='3' "
     "opacity='.55'/>"},
    {"line", "<polyline points='1,12 6,7 11,9 19,2' fill='none' stroke='#444' stroke-width='2'/>"},
    {"stackedArea",
     "<polygon points='1,15 1,9 7,6 13,8 19,4 19,15'/>"
     "<polygon points='1,9 7,6 13,8 19,4 19,1 13,4 7,2 1,5' opacity='.55'/>"},
    {"stackedArea100",
     "<polygon points='1,15 1,8 7,10 13,6 19,9 19,15'/>"
     "<polygon points='1,8 7,10 13,6 19,9 19,1 1,1' opacity='.55'/>"},
    {"pie",
     "<path d='M10 8 L10 1 A7 7 0 1 1 3.9 11.5 Z'/><path d='M9 7 L2.9 10.5 A7 7 0 0 1 9 0 Z' "
     "opacity='.55'/>"},
    {"donut",
     "<path d='M10 1 A7 7 0 1 1 3 8 L6 8 A4 4 0 1 0 10 4 Z'/>"
     "<path d='M3 8 A7 7 0 0 1 10 1 L10 4 A4 4 0 0 0 6 8 Z' opacity='.55'/>"},
    {"scatter",
     "<circle cx='4' cy='11' r='1.8'/><circle cx='8' cy='6' r='1.8'/><circle cx='12' cy='9' "
     "r='1.8'/>"
     "<circle cx='16' cy='3' r='1.8'/><path d='M1 1 V15 H19' fill='none' stroke='#444'/>"},
    {"bubble",
     "<circle cx='5' cy='10' r='3.5' opacity='.55'/><circle cx='12' cy='6' r='4.5'/>"
     "<circle cx='17' cy='12' r='2'/>"},
};

// The match is exact and case-sensitive. The pointer refers to the static table, so it stays valid
// for the life of the program.
const Art* art(std::string_view kind) {
  for (const auto& a : kArt) {
    if (a.kind == kind) return &a;
  }
  return nullptr;
}

std::string hex(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // Eight bytes hold the hash sign, six digits and the terminating null.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", r, g, b);
  return buf;
}

}  // namespace

std::optional<std::string> chart_icon_svg(std::string_view kind) {
  const Art* a = art(kind);
  if (!a) return std::nullopt;
  // The root must stay first and contain no earlier '>', since chart_icon() inserts its opacity at
  // the first one.
  return "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='16' viewBox='0 0 20 16' "
         "fill='#444'>" +
         std::string(a->body) + "</svg>";
}

std::uint32_t chart_icon_width(std::string_view kind, std::uint32_t height) {
  if (!art(kind)) return 0;
  // Keeps the 20 to 16 ratio, rounded to whole pixels: height 24 gives 30, and height 18 gives
  // 22.5, which rounds to 23.
  return static_cast<std::uint32_t>(std::lround(height * 20.0 / 16.0));
}

std::optional<Pixmap> chart_icon(std::string_view kind, std::uint32_t height, std::uint8_t r,
                                 std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  auto svg = chart_icon_svg(kind);
  if (!svg) return std::nullopt;
  std::string text = *svg;
  const std::string colour = hex(r, g, b);
  // The quotes are part of the search, so only whole attribute values match. Four characters are
  // replaced by seven inside the quotes, and the new value cannot match again, even for a colour
  // that starts with 444.
  for (std::size_t pos = text.find("'#444'"); pos != std::string::npos;
       pos = text.find("'#444'", pos + colour.size())) {
    text.replace(pos + 1, 4, colour);
  }
  // Opacity goes on the root, so it fades the finished icon as a whole and multiplies with the
  // opacity of single shapes. An alpha of 128 is written as 0.5020; 255 needs no attribute.
  if (a != 255) {
    char op[32];
    std::snprintf(op, sizeof op, " opacity='%.4f'>", a / 255.0);
    text.replace(text.find('>'), 1, op);
  }
  // The scale comes from the height alone: height 32 gives scale 2 and a 40 by 32 map.
  return render(text, chart_icon_width(kind, height), height, height / 16.0);
}

}  // namespace icons
}  // namespace plv_pptx_ui::kit
