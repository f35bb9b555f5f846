#include "plv_pptx_mac_helper/overlay/lines.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "plv_base/number_text.h"
#include "plv_pptx_ui/platform.h"

namespace plv_pptx_mac_helper::overlay {
namespace {

namespace p = plv_pptx_ui::paint;

// A float with a fixed number of decimals, appended in place, as the C
// library's "%.*f" writes it. A selected line or area of a large chart
// paints tens of thousands of points on every pointer move, and formatting
// them was most of that move's time. A float has 24 significant bits, so
// times 10 or 1,000 it is exact in a double, and rounding that product to a
// whole number (ties to even) is exactly printf's decimal rounding of the
// float's binary value; the rest goes through `to_chars`, which rounds the
// same way.
void put_fixed(std::string& out, float v, int decimals) {
  const double d = v;
  if ((decimals == 1 || decimals == 3) && std::fabs(d) < 1e15) {
    const double scaled = std::nearbyint(d * (decimals == 1 ? 10.0 : 1000.0));
    auto n = static_cast<std::uint64_t>(std::fabs(scaled));
    char buf[32];
    char* const end = buf + sizeof buf;
    char* p = end;
    for (int i = 0; i < decimals; ++i, n /= 10) *--p = static_cast<char>('0' + n % 10);
    *--p = '.';
    do {
      *--p = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    // printf keeps the sign of a negative value that rounds to zero.
    if (std::signbit(d)) *--p = '-';
    out.append(p, end);
    return;
  }
  // The largest float has 39 digits before the point.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, decimals);
  out.append(buf, r.ptr);
}

std::string fixed(float v, int decimals) {
  std::string out;
  put_fixed(out, v, decimals);
  return out;
}

std::string colour(const p::Rgba& c) {
  return three(c.r) + "," + three(c.g) + "," + three(c.b) + "," + three(c.a);
}

std::string oc(const std::optional<p::Rgba>& c) { return c ? colour(*c) : "-"; }

std::string border(const std::optional<std::pair<p::Rgba, float>>& b) {
  return b ? colour(b->first) + "/" + shortest(b->second) : "-";
}

void put_pts(std::string& out, const std::vector<p::Point>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i) out += ' ';
    put_fixed(out, points[i].first, 1);
    out += ',';
    put_fixed(out, points[i].second, 1);
  }
}

void put_figs(std::string& out, const std::vector<p::Figure>& figures) {
  for (std::size_t i = 0; i < figures.size(); ++i) {
    if (i) out += ';';
    put_pts(out, figures[i]);
  }
}

std::string box_fields(const p::Box& b) {
  return one(b.x0) + "\t" + one(b.y0) + "\t" + one(b.x1) + "\t" + one(b.y1);
}

// The overlay's own texts are set in the interface font: the installed
// platform's family ("Helvetica Neue" on the Mac), the Mac's without one.
std::string ui_family() {
  if (const auto* platform = plv_pptx_ui::platform::process_cell().get()) {
    auto family = platform->ui_font().family;
    if (!family.empty()) return family;
  }
  return "Helvetica Neue";
}

void text_line(std::string& out, const p::Text& t, const std::string& kern,
               std::string_view family) {
  out += "o\ttext\t" + shortest(t.x) + "\t" + shortest(t.y) + "\t" + shortest(t.box_height) + "\t" +
         shortest(t.size) + "\t" + std::to_string(t.weight) + "\t" + colour(t.colour) + "\t" +
         (t.centred ? "1" : "0") + "\t" + kern + "\t" + field_text(family) + "\t" +
         field_text(t.text) + "\n";
}

}  // namespace

std::string bounds_line(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  return "b\t" + std::to_string(x0) + "\t" + std::to_string(y0) + "\t" + std::to_string(x1) + "\t" +
         std::to_string(y1) + "\n";
}

std::string timer_line(std::uint64_t id, std::optional<std::uint64_t> delay_ms) {
  return "q\t" + std::to_string(id) + "\t" +
         (delay_ms ? std::to_string(*delay_ms) : std::string("-")) + "\n";
}

std::string one(float v) { return fixed(v, 1); }
std::string three(float v) { return fixed(v, 3); }

std::string shortest(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // The shortest digits that read back to the float, then written out
  // without an exponent: 1e20 is a 1 and twenty zeros, not the float's
  // exact expansion.
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  return plv_base::number_text::positional(v);
}

std::string field_text(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\n') c = ' ';
  return out;
}

void op_line(std::string& out, const p::Op& op) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::visit(
      [&](const auto& o) {
        using T = std::decay_t<decltype(o)>;
        if constexpr (std::is_same_v<T, p::Rect>) {
          out += "o\trect\t" + box_fields(o.box) + "\t" + colour(o.stroke) + "\t" +
                 shortest(o.width) + "\t" + oc(o.fill) + "\n";
        } else if constexpr (std::is_same_v<T, p::Circle>) {
          out += "o\tcircle\t" + shortest(o.cx) + "\t" + shortest(o.cy) + "\t" +
                 shortest(o.radius) + "\t" + colour(o.fill) + "\t" + colour(o.stroke) + "\t" +
                 shortest(o.width) + "\n";
        } else if constexpr (std::is_same_v<T, p::Pill>) {
          out += "o\tpill\t" + shortest(o.x) + "\t" + shortest(o.y) + "\t" + colour(o.fill) + "\t" +
                 shortest(o.scale) + "\t" + field_text(o.text) + "\n";
        } else if constexpr (std::is_same_v<T, p::Polygon>) {
          out += "o\tpolygon\t" + colour(o.stroke) + "\t" + shortest(o.width) + "\t" + oc(o.fill) +
                 "\t";
          put_pts(out, o.points);
          out += '\n';
        } else if constexpr (std::is_same_v<T, p::Stroke>) {
          out += std::string("o\tstroke\t") + (o.closed ? "1" : "0") + "\t" + colour(o.colour) +
                 "\t" + shortest(o.width) + "\t" + border(o.glow) + "\t";
          put_figs(out, o.figures);
          out += '\n';
        } else if constexpr (std::is_same_v<T, p::Inward>) {
          out += "o\tinward\t" + colour(o.colour) + "\t" + shortest(o.width) + "\t" +
                 colour(o.glow) + "/" + shortest(o.glow_width) + "/" + shortest(o.glow_blur) + "\t";
          put_figs(out, o.figures);
          out += '\n';
        } else if constexpr (std::is_same_v<T, p::RoundRect>) {
          out += "o\troundrect\t" + box_fields(o.box) + "\t" + shortest(o.radius) + "\t" +
                 oc(o.fill) + "\t" + border(o.stroke) + "\n";
        } else if constexpr (std::is_same_v<T, p::Text>) {
          text_line(out, o, "0", ui_family());
        } else if constexpr (std::is_same_v<T, p::SpacedText>) {
          text_line(out, o.text, shortest(o.spacing), ui_family());
        } else if constexpr (std::is_same_v<T, p::FontText>) {
          text_line(out, o.text, "0", o.font);
        } else if constexpr (std::is_same_v<T, p::Boxes>) {
          out += "o\tboxes\t" + oc(o.fill) + "\t" + border(o.stroke) + "\t";
          for (std::size_t i = 0; i < o.boxes.size(); ++i) {
            const auto& b = o.boxes[i];
            if (i) out += ' ';
            put_fixed(out, b.x0, 1);
            out += ',';
            put_fixed(out, b.y0, 1);
            out += ',';
            put_fixed(out, b.x1, 1);
            out += ',';
            put_fixed(out, b.y1, 1);
          }
          out += '\n';
        } else if constexpr (std::is_same_v<T, p::TextUp>) {
          out += "o\ttextup\t" + shortest(o.x) + "\t" + shortest(o.y) + "\t" + shortest(o.size) +
                 "\t" + std::to_string(o.weight) + "\t" + colour(o.colour) + "\t" +
                 field_text(o.text) + "\n";
        } else if constexpr (std::is_same_v<T, p::Image>) {
          out += "o\timage\t" + box_fields(o.box) + "\t" + std::to_string(o.width) + "\t" +
                 std::to_string(o.height) + "\t";
          if (o.pixels) {
            // Written in place: a popup's icons are tens of kilobytes of
            // hex on every repaint.
            const std::size_t at = out.size();
            out.resize(at + o.pixels->size() * 2);
            char* hex = out.data() + at;
            for (std::uint8_t b : *o.pixels) {
              *hex++ = kHex[b >> 4];
              *hex++ = kHex[b & 15];
            }
          }
          out += "\n";
        }
      },
      op);
}

}  // namespace plv_pptx_mac_helper::overlay
