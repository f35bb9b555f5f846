/*
 * Converts colours, fonts, cell styles and the style table to and from JSON. A fields template
 * names a record's members once, and that list serves both directions, with a form such as
 * code_text where a value needs its own text. Color has hand-written functions because its shape
 * depends on its kind. The style table travels as its list of styles alone, so its index has to be
 * rebuilt after reading.
 */
#include "cellwright_model/style_json.h"

#include "common.h"
#include "style_names.h"

namespace cellwright_model::style {

using namespace cellwright_model::json_common;

namespace {

// The order matters: read for Color compares the position found here with 0, 1 and 2.
constexpr std::array<std::string_view, 3> kColorKinds = {"Auto", "Rgb", "Theme"};

// A number format as its code text.
struct CodeText {
  static bool read(Reader& r, NumFmtCode& x) {
    std::string code;
    if (!r.read_string(code)) return false;
    x = NumFmtCode(std::move(code));
    return true;
  }
  static void write(Writer& w, const NumFmtCode& x) { w.string(x.text()); }
};
constexpr CodeText code_text{};

// The table as the list of its styles in id order; the lookup index is left to
// StyleTable::rebuild_index.
struct StyleList {
  // No ids are in the text, so a style's place in the list is what carries its id; dropping or
  // reordering entries would shift the ids after them.
  static bool read(Reader& r, StyleTable& t) {
    std::vector<Style> styles;
    if (!Form<std::vector<Style>>::read(r, styles)) return false;
    t = StyleTable::from_list(std::move(styles));
    return true;
  }
  static void write(Writer& w, const StyleTable& t) {
    Form<std::vector<Style>>::write(w, t.styles());
  }
};
constexpr StyleList style_list{};

}  // namespace

// Auto is a bare string, while the other kinds are an object with one key: an rgb_value() of 255
// gives {"Rgb": 255}, theme index 4 with tint -100 gives {"Theme": [4, -100]}.
void write(Writer& w, const Color& c) {
  switch (c.kind()) {
    case Color::Kind::Auto:
      w.string("Auto");
      return;
    case Color::Kind::Rgb:
      w.begin_object();
      w.key("Rgb");
      w.uint(c.rgb_value());
      w.end_object();
      return;
    case Color::Kind::Theme:
      w.begin_object();
      w.key("Theme");
      w.begin_array();
      w.uint(c.theme_index());
      w.sint(c.theme_tint());
      w.end_array();
      w.end_object();
      return;
  }
}

// Takes the bare tag or the one-key object. On false, out may already hold the new colour, since
// finish_variant runs after the assignment.
bool read(Reader& r, Color& out) {
  std::size_t kind = 0;
  bool payload = false;
  if (!cellwright_core::json::read_variant_tag(r, kColorKinds, kind, payload)) return false;
  if (!payload) {
    // Only Auto can stand without a payload; a bare "Rgb" or "Theme" lacks its value and is
    // refused.
    if (kind == 1) return r.fail("invalid type: unit variant, expected newtype variant");
    if (kind == 2) return r.fail("invalid type: unit variant, expected tuple variant");
    out = Color::automatic();
    return true;
  }
  // Auto is also accepted in object form, though write never produces that.
  if (kind == 0) {
    if (!cellwright_core::json::read_unit_payload(r)) return false;
    out = Color::automatic();
  } else if (kind == 1) {
    std::uint32_t v = 0;
    if (!r.read_u(v, "u32")) return false;
    out = Color::rgb(v);
  } else {
    if (r.peek() != Tok::Array) return r.invalid_type("tuple variant Color::Theme");
    if (!r.enter_array()) return false;
    std::uint8_t index = 0;
    std::int64_t tint = 0;
    // Both elements are required: [5] ends when i is 1 and fails with "invalid length 1".
    for (int i = 0; i < 2; ++i) {
      const int more = r.next_element();
      if (more < 0) return false;
      if (more == 0) {
        return r.fail("invalid length " + std::to_string(i) +
                      ", expected tuple variant Color::Theme with 2 elements");
      }
      // The tint is read into 64 bits but held to the 16-bit range here, so the cast below loses
      // nothing.
      if (i == 0 ? !r.read_u(index, "u8") : !r.read_int(tint, -32768, 32767, "i16")) return false;
    }
    if (!r.leave_array()) return false;
    out = Color::theme(index, static_cast<std::int16_t>(tint));
  }
  return cellwright_core::json::finish_variant(r);
}

template <class V>
void fields(V& v, Font& f) {
  v("name", f.name);
  v("size", f.size);
  v("bold", f.bold);
  v("italic", f.italic);
  v("underline", f.underline, kUnderline);
  v("strike", f.strike);
  v("color", f.color);
  v("vert", f.vert, kVertAlign);
}

template <class V>
void fields(V& v, Fill& f) {
  v("pattern", f.pattern, kPattern);
  v("fg", f.fg);
  v("bg", f.bg);
}

template <class V>
void fields(V& v, BorderLine& b) {
  v("style", b.style, kBorderStyle);
  v("color", b.color);
}

template <class V>
void fields(V& v, Borders& b) {
  v("left", b.left);
  v("right", b.right);
  v("top", b.top);
  v("bottom", b.bottom);
  v("diag_down", b.diag_down);
  v("diag_up", b.diag_up);
}

template <class V>
void fields(V& v, Alignment& a) {
  v("h", a.h, kHAlign);
  v("v", a.v, kVAlign);
  v("wrap", a.wrap);
  v("shrink", a.shrink);
  v("indent", a.indent);
  v("rotation", a.rotation);
}

template <class V>
void fields(V& v, Protection& p) {
  v("locked", p.locked);
  v("hidden", p.hidden);
}

template <class V>
void fields(V& v, Style& s) {
  v("font", s.font);
  v("fill", s.fill);
  v("borders", s.borders);
  v("align", s.align);
  v("num_fmt", s.num_fmt, code_text);
  v("protection", s.protection);
}

template <class V>
void fields(V& v, Theme& t) {
  v("name", t.name);
  v("colors", t.colors);
  v("major_font", t.major_font);
  v("minor_font", t.minor_font);
}

template <class V>
void fields(V& v, StyleTable& t) {
  // The whole table is passed, not a member, so that style_list can go through from_list and
  // styles().
  v("styles", t, style_list);
}

CW_JSON_RECORD(Font)
CW_JSON_RECORD(Fill)
CW_JSON_RECORD(BorderLine)
CW_JSON_RECORD(Borders)
CW_JSON_RECORD(Alignment)
CW_JSON_RECORD(Protection)
CW_JSON_RECORD(Style)
CW_JSON_RECORD(Theme)
CW_JSON_RECORD(StyleTable)

}  // namespace cellwright_model::style
