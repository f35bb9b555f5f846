/*
 * Small helpers around text measurement: the wording of measuring errors, a check of font sizes,
 * and the choice of the face name that is written out. They settle what can be measured or named,
 * while the measuring itself belongs to the measurer passed in.
 */
#include "plv_pptx_engine/text/measure.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "plv_pptx_engine/text/unicode.h"
#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plv_base/number_text.h"

namespace plv_pptx_engine::text {
namespace {

// The shortest decimal that reads back exactly, positional (never exponent
// form), with the names NaN, inf and -inf for the non-finite values.
std::string shortest_decimal(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  return plv_base::number_text::fixed(x);
}

void append_escaped(std::string& out, std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t len = 0;
    // Steps by whole code points, so multi-byte characters are copied intact.
    const char32_t c = plv_base::utf8::decode_at(s, pos, len);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
          char hex[16];
          std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
          out += hex;
        } else {
          out.append(s.substr(pos, len));
        }
    }
    pos += len;
  }
}

}  // namespace

std::string Unmeasurable::debug() const {
  std::string out = kind == Kind::MissingFace ? "MissingFace(\"" : "Failed(\"";
  append_escaped(out, message);
  out += "\")";
  return out;
}

plv_base::Result<void, Unmeasurable> check_font_size(double size) {
  // Rejects NaN, infinities, zero and negative sizes; the error text names the value, as in "font
  // size NaN".
  if (std::isfinite(size) && size > 0) return {};
  return Unmeasurable::failed("font size " + shortest_decimal(size));
}

// Bold comes before italic, as in "Arial bold italic".
std::string face_name(const Font& font) {
  std::string face = font.family;
  if (font.bold) face += " bold";
  if (font.italic) face += " italic";
  return face;
}

bool is_theme_token(std::string_view name) {
  if (name.empty()) return false;
  return name.front() == '+' || plv_base::ascii::iequal(name, "theme");
}

Font written_font(const Font& font, MeasureText& measurer) {
  Font out = font;
  // The measurer is asked only about a real family name, neither empty nor a theme token. The
  // fallback changes the family alone; bold and italic are kept.
  const bool keep = !font.family.empty() && !is_theme_token(font.family) && measurer.has_face(font);
  if (!keep) out.family = "Arial";
  return out;
}

}  // namespace plv_pptx_engine::text
