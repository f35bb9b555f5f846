#include "cellwright_model/style_json.h"

#include "common.h"
#include "style_names.h"

namespace cellwright_model::style {

using namespace cellwright_model::json_common;

namespace {

constexpr std::array<std::string_view, 3> kColorKinds = {"Auto", "Rgb", "Theme"};

}  // namespace

void write(Writer& w, const Color& c) {
  switch (c.kind()) {
    case Color::Kind::Auto:
      w.string("Auto");
      return;
    case Color::Kind::Rgb:
      w.begin_object();
      key_uint(w, "Rgb", c.rgb_value());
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

bool read(Reader& r, Color& out) {
  std::size_t kind = 0;
  bool payload = false;
  if (!cellwright_core::json::read_variant_tag(r, kColorKinds, kind, payload)) return false;
  if (!payload) {
    if (kind == 1) return r.fail("invalid type: unit variant, expected newtype variant");
    if (kind == 2) return r.fail("invalid type: unit variant, expected tuple variant");
    out = Color::automatic();
    return true;
  }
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
    for (int i = 0; i < 2; ++i) {
      const int more = r.next_element();
      if (more < 0) return false;
      if (more == 0) {
        return r.fail("invalid length " + std::to_string(i) +
                      ", expected tuple variant Color::Theme with 2 elements");
      }
      if (i == 0 ? !r.read_u(index, "u8") : !r.read_int(tint, -32768, 32767, "i16")) return false;
    }
    if (!r.leave_array()) return false;
    out = Color::theme(index, static_cast<std::int16_t>(tint));
  }
  return cellwright_core::json::finish_variant(r);
}

void write(Writer& w, const Font& f) {
  w.begin_object();
  key_string(w, "name", f.name);
  key_f32(w, "size", f.size);
  key_bool(w, "bold", f.bold);
  key_bool(w, "italic", f.italic);
  w.key("underline");
  write_enum(w, f.underline, kUnderline);
  key_bool(w, "strike", f.strike);
  w.key("color");
  write(w, f.color);
  w.key("vert");
  write_enum(w, f.vert, kVertAlign);
  w.end_object();
}

bool read(Reader& r, Font& out) {
  static constexpr FieldSpec kFields[] = {{"name"},      {"size"},   {"bold"},  {"italic"},
                                          {"underline"}, {"strike"}, {"color"}, {"vert"}};
  Font f;
  if (!cellwright_core::json::read_struct(r, "Font", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_string(f.name);
          case 1:
            return r.read_f32(f.size);
          case 2:
            return r.read_bool(f.bold);
          case 3:
            return r.read_bool(f.italic);
          case 4:
            return read_enum(r, f.underline, kUnderline);
          case 5:
            return r.read_bool(f.strike);
          case 6:
            return read(r, f.color);
          default:
            return read_enum(r, f.vert, kVertAlign);
        }
      })) {
    return false;
  }
  out = std::move(f);
  return true;
}

void write(Writer& w, const Fill& f) {
  w.begin_object();
  w.key("pattern");
  write_enum(w, f.pattern, kPattern);
  w.key("fg");
  write(w, f.fg);
  w.key("bg");
  write(w, f.bg);
  w.end_object();
}

bool read(Reader& r, Fill& out) {
  static constexpr FieldSpec kFields[] = {{"pattern"}, {"fg"}, {"bg"}};
  Fill f;
  if (!cellwright_core::json::read_struct(r, "Fill", kFields, [&](std::size_t i) {
        if (i == 0) return read_enum(r, f.pattern, kPattern);
        return read(r, i == 1 ? f.fg : f.bg);
      })) {
    return false;
  }
  out = f;
  return true;
}

void write(Writer& w, const BorderLine& b) {
  w.begin_object();
  w.key("style");
  write_enum(w, b.style, kBorderStyle);
  w.key("color");
  write(w, b.color);
  w.end_object();
}

bool read(Reader& r, BorderLine& out) {
  static constexpr FieldSpec kFields[] = {{"style"}, {"color"}};
  BorderLine b;
  if (!cellwright_core::json::read_struct(r, "BorderLine", kFields, [&](std::size_t i) {
        return i == 0 ? read_enum(r, b.style, kBorderStyle) : read(r, b.color);
      })) {
    return false;
  }
  out = b;
  return true;
}

void write(Writer& w, const Borders& b) {
  w.begin_object();
  const BorderLine* lines[] = {&b.left, &b.right, &b.top, &b.bottom, &b.diag_down, &b.diag_up};
  static constexpr std::string_view kKeys[] = {"left",   "right",     "top",
                                               "bottom", "diag_down", "diag_up"};
  for (int i = 0; i < 6; ++i) {
    w.key(kKeys[i]);
    write(w, *lines[i]);
  }
  w.end_object();
}

bool read(Reader& r, Borders& out) {
  static constexpr FieldSpec kFields[] = {{"left"},   {"right"},     {"top"},
                                          {"bottom"}, {"diag_down"}, {"diag_up"}};
  Borders b;
  BorderLine* lines[] = {&b.left, &b.right, &b.top, &b.bottom, &b.diag_down, &b.diag_up};
  if (!cellwright_core::json::read_struct(r, "Borders", kFields,
                                          [&](std::size_t i) { return read(r, *lines[i]); })) {
    return false;
  }
  out = b;
  return true;
}

void write(Writer& w, const Alignment& a) {
  w.begin_object();
  w.key("h");
  write_enum(w, a.h, kHAlign);
  w.key("v");
  write_enum(w, a.v, kVAlign);
  key_bool(w, "wrap", a.wrap);
  key_bool(w, "shrink", a.shrink);
  key_uint(w, "indent", a.indent);
  w.key("rotation");
  w.sint(a.rotation);
  w.end_object();
}

bool read(Reader& r, Alignment& out) {
  static constexpr FieldSpec kFields[] = {{"h"},      {"v"},      {"wrap"},
                                          {"shrink"}, {"indent"}, {"rotation"}};
  Alignment a;
  if (!cellwright_core::json::read_struct(r, "Alignment", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return read_enum(r, a.h, kHAlign);
          case 1:
            return read_enum(r, a.v, kVAlign);
          case 2:
            return r.read_bool(a.wrap);
          case 3:
            return r.read_bool(a.shrink);
          case 4:
            return r.read_u(a.indent, "u8");
          default: {
            std::int64_t v = 0;
            if (!r.read_int(v, -32768, 32767, "i16")) return false;
            a.rotation = static_cast<std::int16_t>(v);
            return true;
          }
        }
      })) {
    return false;
  }
  out = a;
  return true;
}

void write(Writer& w, const Protection& p) {
  w.begin_object();
  key_bool(w, "locked", p.locked);
  key_bool(w, "hidden", p.hidden);
  w.end_object();
}

bool read(Reader& r, Protection& out) {
  static constexpr FieldSpec kFields[] = {{"locked"}, {"hidden"}};
  Protection p;
  if (!cellwright_core::json::read_struct(r, "Protection", kFields, [&](std::size_t i) {
        return r.read_bool(i == 0 ? p.locked : p.hidden);
      })) {
    return false;
  }
  out = p;
  return true;
}

void write(Writer& w, const Style& s) {
  w.begin_object();
  w.key("font");
  write(w, s.font);
  w.key("fill");
  write(w, s.fill);
  w.key("borders");
  write(w, s.borders);
  w.key("align");
  write(w, s.align);
  key_string(w, "num_fmt", s.num_fmt.text());
  w.key("protection");
  write(w, s.protection);
  w.end_object();
}

bool read(Reader& r, Style& out) {
  static constexpr FieldSpec kFields[] = {{"font"},  {"fill"},    {"borders"},
                                          {"align"}, {"num_fmt"}, {"protection"}};
  Style s;
  if (!cellwright_core::json::read_struct(r, "Style", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return read(r, s.font);
          case 1:
            return read(r, s.fill);
          case 2:
            return read(r, s.borders);
          case 3:
            return read(r, s.align);
          case 4: {
            std::string code;
            if (!r.read_string(code)) return false;
            s.num_fmt = NumFmtCode(std::move(code));
            return true;
          }
          default:
            return read(r, s.protection);
        }
      })) {
    return false;
  }
  out = std::move(s);
  return true;
}

void write(Writer& w, const Theme& t) {
  w.begin_object();
  key_string(w, "name", t.name);
  w.key("colors");
  w.begin_array();
  for (std::uint32_t c : t.colors) w.uint(c);
  w.end_array();
  key_string(w, "major_font", t.major_font);
  key_string(w, "minor_font", t.minor_font);
  w.end_object();
}

bool read(Reader& r, Theme& out) {
  static constexpr FieldSpec kFields[] = {{"name"}, {"colors"}, {"major_font"}, {"minor_font"}};
  Theme t;
  if (!cellwright_core::json::read_struct(r, "Theme", kFields, [&](std::size_t i) {
        switch (i) {
          case 0:
            return r.read_string(t.name);
          case 1: {
            if (r.peek() != Tok::Array) return r.invalid_type("an array of length 12");
            if (!r.enter_array()) return false;
            for (std::size_t k = 0; k < 12; ++k) {
              const int more = r.next_element();
              if (more < 0) return false;
              if (more == 0)
                return r.fail("invalid length " + std::to_string(k) +
                              ", expected an array of length 12");
              if (!r.read_u(t.colors[k], "u32")) return false;
            }
            return r.leave_array();
          }
          case 2:
            return r.read_string(t.major_font);
          default:
            return r.read_string(t.minor_font);
        }
      })) {
    return false;
  }
  out = std::move(t);
  return true;
}

void write(Writer& w, const StyleTable& t) {
  w.begin_object();
  w.key("styles");
  w.begin_array();
  for (const Style& s : t.styles()) write(w, s);
  w.end_array();
  w.end_object();
}

bool read(Reader& r, StyleTable& out) {
  static constexpr FieldSpec kFields[] = {{"styles"}};
  std::vector<Style> styles;
  if (!cellwright_core::json::read_struct(r, "StyleTable", kFields, [&](std::size_t) {
        return cellwright_core::json::read_list(r, styles,
                                                [](Reader& rr, Style& s) { return read(rr, s); });
      })) {
    return false;
  }
  out = StyleTable::from_list(std::move(styles));
  return true;
}

}  // namespace cellwright_model::style
