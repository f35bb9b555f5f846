/*
 * Turns an icon value into SVG text and that text into pixels at a given height and colour.
 * Icon::svg picks the source of the text by kind: the named table, a fixed picture, or the strokes
 * and break lines built here. raster then recolours the text, names the interface font on it,
 * renders it with librsvg and Cairo, fades the result and keeps it in a per-thread cache. Sizes
 * are read from the SVG text itself, so a picture without a usable height in its opening tag
 * cannot be rasterised. The preview functions go the other way and parse a "kind|value" spec into
 * an icon and its label.
 */
#include "plv_pptx_ui/kit/icons.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "kit/icon_pictures.h"
#include "plv_base/ascii.h"
#include "plv_pptx_ui/platform.h"

namespace plv_pptx_ui::kit::icons {

std::string shortest(double v) {
  // Negative zero also compares equal to 0, so it prints as "0" and not as "-0".
  if (v == 0) return "0";
  char buf[32];
  // Without a precision argument to_chars writes the fewest digits that read back to the same
  // double, and it ignores the locale, so the decimal mark is a point as SVG needs.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

namespace {

// A decimal number filling the whole text; none for anything else, and for
// "nan" and the infinities.
std::optional<double> decimal(std::string_view t) {
  if (t.empty() || t.size() > 64) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars stops at the first character it cannot use, so the end check is what rejects
  // "12abc". It also accepts "nan" and "inf", hence the finite check.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Drops one trailing "px", so "24px" becomes "24". Other units stay in the text and make decimal()
// fail.
std::string_view strip_px(std::string_view v) {
  if (v.size() >= 2 && v.substr(v.size() - 2) == "px") v.remove_suffix(2);
  return v;
}

// A size from the opening tag: the attribute form first, then the style's.
std::optional<double> tag_size(std::string_view tag, std::string_view name) {
  // The leading space keeps a search for width from matching inside stroke-width.
  const std::string attr = " " + std::string(name) + "=\"";
  if (auto at = tag.find(attr); at != std::string_view::npos) {
    const auto start = at + attr.size();
    if (auto end = tag.find('"', start); end != std::string_view::npos) {
      // An attribute that is not a plain or px number, such as "100%", does not end the search;
      // the style is tried next.
      if (auto v = decimal(strip_px(tag.substr(start, end - start)))) return v;
    }
  }
  const auto style = tag.find("style=\"");
  if (style == std::string_view::npos) return std::nullopt;
  const auto start = style + 7;
  const auto end = tag.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view body = tag.substr(start, end - start);
  const auto key = body.find(std::string(name) + ":");
  if (key == std::string_view::npos) return std::nullopt;
  std::string_view value = body.substr(key + name.size() + 1);
  // Without a semicolon find gives npos and the rest of the style is taken. For "width:
  // 20px;height:10px" and width the value is " 20px", which trims and strips to 20.
  value = value.substr(0, value.find(';'));
  return decimal(strip_px(plv_base::ascii::trim_c_space(value)));
}

// Ends at the first '>', so sizes on inner elements are not taken for the picture's own. A text
// without '>' is returned whole.
std::string_view opening_tag(std::string_view svg) {
  const auto close = svg.find('>');
  return close == std::string_view::npos ? svg : svg.substr(0, close + 1);
}

// Zero and negative heights count as undeclared, which makes raster return null.
std::optional<double> declared_height(std::string_view svg) {
  auto h = tag_size(opening_tag(svg), "height");
  if (h && *h > 0) return h;
  return std::nullopt;
}

// The width arrives in tenths of a unit: 15 gives stroke-width 1.5. The stroke is currentColor,
// which raster replaces with the requested colour.
std::string stroke_svg(Dash dash, std::uint16_t tenths) {
  return "<svg width=\"56\" height=\"16\" viewBox=\"0 0 56 16\" "
         "xmlns=\"http://www.w3.org/2000/svg\">"
         "<line x1=\"2\" y1=\"8\" x2=\"54\" y2=\"8\" stroke=\"currentColor\" stroke-width=\"" +
         shortest(tenths / 10.0) + "\"" + dash_attr(dash) +
         " stroke-linecap=\"round\" shape-rendering=\"geometricPrecision\"/></svg>";
}

// The quoted #666 here is the exact text raster looks for when it recolours; another spelling
// would leave the line grey.
std::string dash_line_svg(Dash dash) {
  return "<svg width=\"60\" height=\"16\" viewBox=\"0 0 60 16\" "
         "xmlns=\"http://www.w3.org/2000/svg\">"
         "<line x1=\"0\" y1=\"8\" x2=\"60\" y2=\"8\" stroke=\"#666\" stroke-width=\"2\"" +
         dash_attr(dash) + " stroke-linecap=\"round\"/></svg>";
}

std::string point(double x, double y) { return shortest(x) + "," + shortest(y); }

std::string break_path(bool wave, double y) {
  // The straight form is one slanted line that rises 3.6 units over the 52 from x = 2 to x = 54.
  if (!wave) return "M " + point(2, y + 1.8) + " L " + point(54, y - 1.8);
  std::string d = "M " + point(2, y);
  double x = 2;
  double sign = -1;
  while (x < 54) {
    // The wave is a chain of cubic curves 4 units long, 13 of them across the 52 units. For y = 6
    // the first runs from 2,6 to 6,6 with both control points at height 4.2. The next bends the
    // other way as the sign flips. The min and k would shorten and flatten a last piece that did
    // not fit, so the path ends at 54.
    const double len = std::min(54 - x, 4.0);
    const double k = len / 4;
    const double a = sign * 1.8 * k;
    d += " C " + point(x + 2.2 * k, y + a) + " " + point(x + len - 2.2 * k, y + a) + " " +
         point(x + len, y);
    x += len;
    sign = -sign;
  }
  return d;
}

// The fonts of the icons' texts: the platform's interface face where its
// files load, else the system's. Built once for the process.
void load_fonts_once() {
  // The first call in the process does the loading and later calls do nothing, so the platform has
  // to be in place before the first raster for its faces to be added.
  static std::once_flag once;
  std::call_once(once, [] {
    bool loaded = false;
    if (const platform::Platform* p = platform::process_cell().get()) {
      for (const std::string& file : p->ui_font().files) {
        // A null config means fontconfig's current one. A file that fails to load is passed over
        // and the others are still tried.
        if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.c_str())))
          loaded = true;
      }
    }
    (void)loaded;  // without the platform's faces fontconfig's system fonts serve
  });
}

// Asked again at each raster that misses the cache. Without a platform or a family name it falls
// back to the generic sans-serif.
std::string ui_family() {
  if (const platform::Platform* p = platform::process_cell().get()) {
    std::string family = p->ui_font().family;
    if (!family.empty()) return family;
  }
  return "sans-serif";
}

// Draws the SVG into premultiplied BGRA bytes (Cairo's own order on a little
// endian machine), `width` × `height`, scaled by height over the declared
// height of the picture.
std::optional<std::vector<std::uint8_t>> render_bgra(const std::string& svg, std::uint32_t width,
                                                     std::uint32_t height) {
  // Caps one picture at 4096 × 4096 × 4 bytes, 64 MiB, and keeps the casts to int below in range.
  if (width == 0 || height == 0 || width > 4096 || height > 4096) return std::nullopt;
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  if (!handle) {
    if (error) g_error_free(error);
    return std::nullopt;
  }
  // Stays empty on each failing path, so the clean-up at the end is the same for success and
  // failure.
  std::optional<std::vector<std::uint8_t>> out;
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(surface);
    // librsvg fits the document into this rectangle, so the caller derives the width from the
    // picture's aspect.
    RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
    if (rsvg_handle_render_document(handle, cr, &viewport, &error)) {
      // Cairo requires a flush before the surface's memory is read directly.
      cairo_surface_flush(surface);
      std::vector<std::uint8_t> bytes(std::size_t{width} * height * 4);
      const unsigned char* data = cairo_image_surface_get_data(surface);
      const int stride = cairo_image_surface_get_stride(surface);
      for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
          std::uint32_t px;
          // Cairo's rows may be padded to a stride above width × 4, while the output is packed
          // tightly. Each pixel is one native 32-bit number with alpha on top, so the shifts below
          // write B, G, R, A whatever the machine's byte order.
          std::memcpy(&px, data + y * static_cast<std::size_t>(stride) + x * 4, 4);
          std::uint8_t* o = &bytes[(std::size_t{y} * width + x) * 4];
          o[0] = static_cast<std::uint8_t>(px);
          o[1] = static_cast<std::uint8_t>(px >> 8);
          o[2] = static_cast<std::uint8_t>(px >> 16);
          o[3] = static_cast<std::uint8_t>(px >> 24);
        }
      }
      out = std::move(bytes);
    } else if (error) {
      g_error_free(error);
    }
    cairo_destroy(cr);
  }
  cairo_surface_destroy(surface);
  g_object_unref(handle);
  return out;
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty, or the loop would not end.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The colour is packed as 8-bit RGBA, so float colours that round to the same bytes share one
// picture.
struct Key {
  Icon icon;
  std::uint32_t height;
  std::uint32_t colour;
  friend bool operator==(const Key&, const Key&) = default;
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    // The height is shifted above the 32 bits of the colour so the two do not overlap, and the
    // icon's own hash is spread over both by the multiplier.
    return IconHash{}(k.icon) * 1000003u ^ (std::size_t{k.height} << 32) ^ k.colour;
  }
};
// The byte count is the sum of the pixel buffers in the map, without the map's own overhead. It
// has to change together with the map.
struct Cache {
  std::unordered_map<Key, std::shared_ptr<const std::vector<std::uint8_t>>, KeyHash> map;
  std::size_t bytes = 0;
};
// One cache per thread needs no lock, but the size bound then holds for each thread separately.
thread_local Cache t_cache;

std::uint8_t channel(float c) {
  // NaN has to become 0 before the clamp, which would pass it on to lround. A value of 0.5 gives
  // 127.5 and rounds to 128.
  const float v = std::clamp(std::isnan(c) ? 0.0f : c, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}

}  // namespace

std::optional<ChartIcon> chart_icon_of(std::string_view t) {
  static constexpr std::pair<std::string_view, ChartIcon> kTypes[] = {
      {"stackedBar", ChartIcon::StackedBar},
      {"stackedBar100", ChartIcon::StackedBar100},
      {"clusteredBar", ChartIcon::ClusteredBar},
      {"line", ChartIcon::Line},
      {"stackedArea", ChartIcon::StackedArea},
      {"stackedArea100", ChartIcon::StackedArea100},
      {"waterfall", ChartIcon::Waterfall},
      {"mekko", ChartIcon::Mekko},
      {"barMekko", ChartIcon::BarMekko},
      {"combo", ChartIcon::Combo},
      {"pie", ChartIcon::Pie},
      {"donut", ChartIcon::Donut},
      {"scatter", ChartIcon::Scatter},
      {"bubble", ChartIcon::Bubble},
  };
  // The match is exact and case-sensitive; an unknown type gives none.
  for (const auto& [name, icon] : kTypes) {
    if (name == t) return icon;
  }
  return std::nullopt;
}

// The result starts with a space so it can follow another attribute directly, and is empty for a
// solid line. stroke_preview parses the same dash lists, so a new pattern belongs in both places.
std::string dash_attr(Dash dash) {
  switch (dash) {
    case Dash::Solid:
      return "";
    case Dash::Dashed:
      return " stroke-dasharray=\"5,5\"";
    case Dash::Dotted:
      return " stroke-dasharray=\"2,2\"";
    case Dash::DashDot:
      return " stroke-dasharray=\"10,5,2,5\"";
    case Dash::LongDash:
      return " stroke-dasharray=\"10,5\"";
  }
  return "";
}

std::string Icon::svg() const {
  switch (kind) {
    case IconKind::Named: {
      const auto& table = named_table();
      // An index past the table gives an empty text, which has no declared height, so raster
      // returns null for it.
      return index < table.size() ? table[index].second : std::string();
    }
    case IconKind::Break:
      return break_svg(wave, px);
    case IconKind::Stroke:
      return stroke_svg(dash, tenths);
    case IconKind::DashLine:
      return dash_line_svg(dash);
    default:
      return fixed_picture(*this);
  }
}

double aspect_of(std::string_view svg) {
  const std::string_view tag = opening_tag(svg);
  const auto w = tag_size(tag, "width");
  const auto h = tag_size(tag, "height");
  // A 56 × 16 picture gives 3.5. A missing size or a height of zero or less counts as square.
  if (w && h && *h > 0) return *w / *h;
  return 1;
}

// Reads the first height attribute anywhere in the text and takes plain numbers alone; a height
// with a unit, or one given in a style, yields the default of 16.
double native_height_of(std::string_view svg) {
  constexpr std::string_view kAttr = " height=\"";
  const auto at = svg.find(kAttr);
  if (at == std::string_view::npos) return 16;
  const auto start = at + kAttr.size();
  const auto end = svg.find('"', start);
  if (end == std::string_view::npos) return 16;
  return decimal(svg.substr(start, end - start)).value_or(16);
}

double Icon::aspect() const { return aspect_of(svg()); }

std::uint32_t Icon::width_at(std::uint32_t height) const {
  const double w = std::round(aspect() * height);
  // Written as a negation so that NaN also ends at 1. A 3.5 aspect at height 20 gives 70. The
  // upper limit keeps the cast in range; render_bgra refuses such a width anyway.
  if (!(w >= 1)) return 1;
  return w > 1e6 ? 1000000u : static_cast<std::uint32_t>(w);
}

double Icon::native_height() const { return native_height_of(svg()); }

std::size_t IconHash::operator()(const Icon& i) const {
  // Mixes the fields one after another, each with its own multiplier; overflow wraps harmlessly in
  // an unsigned type.
  std::size_t h = static_cast<std::size_t>(i.kind);
  h = h * 31 + static_cast<std::size_t>(i.chart);
  h = h * 131 + i.index;
  h = h * 257 + i.px;
  h = h * 3 + (i.wave ? 1 : 0);
  h = h * 7 + static_cast<std::size_t>(i.dash);
  h = h * 65537 + i.tenths;
  return h;
}

const std::vector<std::pair<std::string, std::string>>& named_table() {
  // Built on first use, with the thread-safe initialisation of a local static. Named icons store a
  // position in this table, so its order must not change while the process runs.
  static const std::vector<std::pair<std::string, std::string>> table = build_named_table();
  return table;
}

std::optional<Icon> named(std::string_view name) {
  const auto& table = named_table();
  // The binary search relies on the table being sorted by name. It returns the first entry not
  // less than the name, so equality still has to be checked.
  auto it = std::lower_bound(table.begin(), table.end(), name,
                             [](const auto& entry, std::string_view n) { return entry.first < n; });
  if (it == table.end() || it->first != name) return std::nullopt;
  return Icon::named(static_cast<std::uint16_t>(it - table.begin()));
}

std::string break_svg(bool wave, double gap) {
  std::string out =
      "<svg width=\"56\" height=\"18\" viewBox=\"0 0 56 18\" xmlns=\"http://www.w3.org/2000/svg\">";
  // Places the two lines evenly around the middle of the 18-unit height: a gap of 6 puts them at y
  // = 6 and y = 12.
  for (double y : {9 - gap / 2, 9 + gap / 2}) {
    out += "<path d=\"" + break_path(wave, y) +
           "\" fill=\"none\" stroke=\"#333\" stroke-width=\"1.2\" stroke-linecap=\"round\"/>";
  }
  return out + "</svg>";
}

// Reads "width|dashes". "1.5|5,5" gives a dashed stroke of 15 tenths with the label "1.5px", and
// "2|" gives a solid one. An unknown dash list gives none.
std::optional<std::pair<Icon, std::string>> stroke_preview(std::string_view spec) {
  const auto bar = spec.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  const std::string_view width_text = spec.substr(0, bar);
  const auto width = decimal(width_text);
  // A negative width is no line width at all.
  if (!width || *width < 0) return std::nullopt;
  // A zero width returns before the dash part is looked at, so "0|" followed by anything is "No
  // stroke".
  if (*width == 0) return std::pair{Icon::of(IconKind::NoStroke), std::string("No stroke")};
  const std::string_view dashes = spec.substr(bar + 1);
  Dash dash = Dash::Solid;
  if (!dashes.empty()) {
    static constexpr std::pair<std::string_view, Dash> kDashes[] = {{"5,5", Dash::Dashed},
                                                                    {"2,2", Dash::Dotted},
                                                                    {"10,5,2,5", Dash::DashDot},
                                                                    {"10,5", Dash::LongDash}};
    const auto* found = std::find_if(std::begin(kDashes), std::end(kDashes),
                                     [&](const auto& d) { return d.first == dashes; });
    if (found == std::end(kDashes)) return std::nullopt;
    dash = found->second;
  }
  // The clamp keeps the cast within 16 bits. The label below keeps the width as it was written,
  // not the rounded tenths.
  const double tenths = std::min(std::round(*width * 10), 65535.0);
  return std::pair{Icon::stroke(dash, static_cast<std::uint16_t>(tenths)),
                   std::string(width_text) + "px"};
}

// Reads "wave|6" or "slashPair|6" into a break icon with that gap. The label is rebuilt from the
// number, so "wave|+06" also reads "6px".
std::optional<std::pair<Icon, std::string>> break_preview(std::string_view spec) {
  const auto bar = spec.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  const std::string_view kind = spec.substr(0, bar);
  if (kind != "wave" && kind != "slashPair") return std::nullopt;
  std::string_view digits = spec.substr(bar + 1);
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // At most eight digits keeps n below 100,000,000, so the sum cannot overflow before the limit of
  // 255 is checked.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  unsigned n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n > 255) return std::nullopt;
  return std::pair{Icon::break_gap(static_cast<std::uint8_t>(n), kind == "wave"),
                   std::to_string(n) + "px"};
}

std::shared_ptr<const std::vector<std::uint8_t>> raster(const Icon& icon, std::uint32_t height,
                                                        const paint::Rgba& colour) {
  const std::uint8_t r = channel(colour.r), g = channel(colour.g), b = channel(colour.b),
                     a = channel(colour.a);
  const Key key{icon, height,
                (std::uint32_t{r} << 24) | (std::uint32_t{g} << 16) | (std::uint32_t{b} << 8) | a};
  // A hit returns before any SVG is built. Failures are not stored, so a picture that cannot be
  // drawn is tried again on each call.
  if (auto it = t_cache.map.find(key); it != t_cache.map.end()) return it->second;

  char hex[8];
  // The text takes the colour without its alpha, which is applied to the finished pixels further
  // down. The buffer holds exactly "#", six digits and the terminator.
  std::snprintf(hex, sizeof hex, "#%02x%02x%02x", r, g, b);
  std::string text = icon.svg();
  const auto declared = declared_height(text);
  if (!declared) return nullptr;
  replace_all(text, "currentColor", hex);
  // The quotes limit this to whole attribute values. Other fixed colours, such as the #333 of the
  // break lines, stay as they are.
  replace_all(text, "\"#666\"", std::string("\"") + hex + "\"");
  // The face of the icons' texts is the interface font, named once on the
  // root element so every text inherits it.
  load_fonts_once();
  // The attribute goes directly behind the four characters of "<svg", before the tag's other
  // attributes.
  if (auto root = text.find("<svg"); root != std::string::npos) {
    text.insert(root + 4, " font-family=\"" + ui_family() + "\"");
  }
  const std::uint32_t width = icon.width_at(height);
  auto bytes = render_bgra(text, width, height);
  if (!bytes) return nullptr;
  const float alpha = std::clamp(std::isnan(colour.a) ? 0.0f : colour.a, 0.0f, 1.0f);
  // The pixels are premultiplied, so all four bytes are scaled alike: at alpha 0.5 a byte of 200
  // becomes 100. This also fades the parts with fixed colours.
  if (alpha < 1) {
    for (std::uint8_t& byte : *bytes) {
      byte = static_cast<std::uint8_t>(std::min(255L, std::lround(byte * alpha)));
    }
  }
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
  // Every distinct colour of every icon stays until the cache would pass its
  // bound; then it starts again, so a long session's memory stays bounded.
  if (t_cache.bytes + shared->size() > kRasterCacheBytes) {
    // Clearing drops the cache's own references; pictures still held by paint operations live on
    // through their shared pointers.
    t_cache.map.clear();
    t_cache.bytes = 0;
  }
  t_cache.bytes += shared->size();
  t_cache.map.emplace(key, shared);
  return shared;
}

// Reports the calling thread's cache alone.
std::size_t raster_cache_bytes() { return t_cache.bytes; }

}  // namespace plv_pptx_ui::kit::icons
