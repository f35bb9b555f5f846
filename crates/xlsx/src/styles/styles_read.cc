#include <algorithm>
#include <cmath>
#include <string>

#include "cellwright_xlsx/feature_bags.h"
#include "cellwright_xlsx/styles.h"
#include "cellwright_xlsx/tables.h"
#include "keywords.h"

namespace cellwright_xlsx::styles {

using namespace cellwright_model::style;

const std::vector<std::uint32_t>& default_palette() {
  static const std::vector<std::uint32_t> kPalette = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
  };
  return kPalette;
}

Color read_color(const xml::El& el, const std::vector<std::uint32_t>& palette) {
  if (el.attr_bool("auto") == true) return Color::automatic();
  if (const std::string* rgb = el.attr("rgb")) {
    auto c = Color::from_hex(*rgb);
    return c ? *c : Color::automatic();
  }
  if (el.attr("theme")) {
    auto t = el.attr_u32("theme");
    if (!t || *t > 11) return Color::automatic();
    double tint = el.attr_f64("tint").value_or(0.0);
    double k = std::round(tint * 1000);
    if (k < -1000) k = -1000;
    if (k > 1000) k = 1000;
    return Color::theme(static_cast<std::uint8_t>(*t), static_cast<std::int16_t>(k));
  }
  if (el.attr("indexed")) {
    auto i = el.attr_u32("indexed");
    if (i && *i < palette.size()) return Color::rgb(palette[*i]);
    return Color::automatic();
  }
  return Color::automatic();
}

bool bool_prop(const xml::El& parent, std::string_view name) {
  const xml::El* c = parent.child(name);
  if (!c) return false;
  return c->attr_bool("val") != false;
}

Font read_font(const xml::El& el, const std::vector<std::uint32_t>& palette) {
  Font f;
  const xml::El* name = el.child("name");
  if (!name) name = el.child("rFont");
  if (name)
    if (const std::string* v = name->attr("val")) f.name = *v;
  if (const xml::El* sz = el.child("sz"))
    if (auto v = sz->attr_f64("val")) f.size = static_cast<float>(std::clamp(*v, 1.0, 409.0));
  f.bold = bool_prop(el, "b");
  f.italic = bool_prop(el, "i");
  f.strike = bool_prop(el, "strike");
  if (const xml::El* u = el.child("u")) {
    const std::string* v = u->attr("val");
    std::string_view s = v ? std::string_view(*v) : "single";
    if (s == "none")
      f.underline = Underline::None;
    else if (s == "double")
      f.underline = Underline::Double;
    else if (s == "singleAccounting")
      f.underline = Underline::SingleAccounting;
    else if (s == "doubleAccounting")
      f.underline = Underline::DoubleAccounting;
    else
      f.underline = Underline::Single;
  }
  if (const std::string* va = el.child_val("vertAlign")) {
    if (*va == "superscript")
      f.vert = VertAlign::Superscript;
    else if (*va == "subscript")
      f.vert = VertAlign::Subscript;
  }
  if (const xml::El* c = el.child("color")) {
    Color col = read_color(*c, palette);
    // The dark-1 text colour is what automatic text shows anyway.
    if (col.kind() == Color::Kind::Theme && col.theme_index() == 1 && col.theme_tint() == 0)
      col = Color::automatic();
    f.color = col;
  }
  return f;
}

namespace {
using keywords::kBorderStyles;
using keywords::kPatterns;

template <class E, std::size_t N>
std::optional<E> keyword(const std::string_view (&table)[N], std::string_view k) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == k) return static_cast<E>(i + 1);
  return std::nullopt;
}
std::optional<PatternType> pattern_of(std::string_view k) {
  return keyword<PatternType>(kPatterns, k);
}
}  // namespace

Fill read_fill(const xml::El& el, const std::vector<std::uint32_t>& palette, bool differential) {
  Fill fill;
  if (const xml::El* pf = el.child("patternFill")) {
    Color fg, bg;
    if (const xml::El* c = pf->child("fgColor")) fg = read_color(*c, palette);
    if (const xml::El* c = pf->child("bgColor")) bg = read_color(*c, palette);
    const std::string* kw = pf->attr("patternType");
    if (differential && !kw) {
      Color c = !bg.is_auto() ? bg : fg;
      if (c.is_auto()) return fill;
      fill.pattern = PatternType::Solid;
      fill.fg = c;
      return fill;
    }
    if (differential && *kw == "solid") {
      fill.pattern = PatternType::Solid;
      fill.fg = !bg.is_auto() ? bg : fg;
      return fill;
    }
    if (!kw) return fill;
    auto p = pattern_of(*kw);
    if (!p) return fill;
    fill.pattern = *p;
    fill.fg = fg;
    fill.bg = bg;
    return fill;
  }
  if (const xml::El* gf = el.child("gradientFill")) {
    if (const xml::El* stop = gf->child("stop"))
      if (const xml::El* c = stop->child("color")) {
        fill.pattern = PatternType::Solid;
        fill.fg = read_color(*c, palette);
      }
  }
  return fill;
}

namespace {
BorderLine read_line(const xml::El* el, const std::vector<std::uint32_t>& palette) {
  BorderLine line;
  if (!el) return line;
  const std::string* st = el->attr("style");
  if (!st) return line;
  auto s = keyword<BorderStyle>(kBorderStyles, *st);
  if (!s) return line;
  line.style = *s;
  if (const xml::El* c = el->child("color")) line.color = read_color(*c, palette);
  return line;
}
}  // namespace

Borders read_border(const xml::El& el, const std::vector<std::uint32_t>& palette) {
  Borders b;
  const xml::El* left = el.child("left");
  if (!left) left = el.child("start");
  const xml::El* right = el.child("right");
  if (!right) right = el.child("end");
  b.left = read_line(left, palette);
  b.right = read_line(right, palette);
  b.top = read_line(el.child("top"), palette);
  b.bottom = read_line(el.child("bottom"), palette);
  BorderLine diag = read_line(el.child("diagonal"), palette);
  if (el.attr_bool("diagonalDown") == true) b.diag_down = diag;
  if (el.attr_bool("diagonalUp") == true) b.diag_up = diag;
  return b;
}

Alignment read_alignment(const xml::El& el) {
  Alignment a;
  if (const std::string* h = el.attr("horizontal")) {
    if (*h == "left")
      a.h = HAlign::Left;
    else if (*h == "center")
      a.h = HAlign::Center;
    else if (*h == "right")
      a.h = HAlign::Right;
    else if (*h == "fill")
      a.h = HAlign::Fill;
    else if (*h == "justify")
      a.h = HAlign::Justify;
    else if (*h == "centerContinuous")
      a.h = HAlign::CenterAcross;
    else if (*h == "distributed")
      a.h = HAlign::Distributed;
  }
  if (const std::string* v = el.attr("vertical")) {
    if (*v == "top")
      a.v = VAlign::Top;
    else if (*v == "center")
      a.v = VAlign::Center;
    else if (*v == "justify")
      a.v = VAlign::Justify;
    else if (*v == "distributed")
      a.v = VAlign::Distributed;
  }
  a.wrap = el.attr_bool("wrapText") == true;
  a.shrink = el.attr_bool("shrinkToFit") == true;
  if (auto ind = el.attr_u32("indent"))
    a.indent = static_cast<std::uint8_t>(std::min<std::uint32_t>(*ind, 250));
  if (auto r = el.attr_i64("textRotation")) {
    std::int64_t v = *r;
    if (v >= 0 && v <= 90)
      a.rotation = static_cast<std::int16_t>(v);
    else if (v >= 91 && v <= 180)
      a.rotation = static_cast<std::int16_t>(90 - v);
    else if (v == 255)
      a.rotation = 255;
  }
  return a;
}

Protection read_protection(const xml::El& el) {
  Protection p;
  p.locked = el.attr_bool("locked") != false;
  p.hidden = el.attr_bool("hidden") == true;
  return p;
}

std::string num_fmt_code(std::uint32_t id, const std::map<std::uint32_t, std::string>& custom) {
  if (auto it = custom.find(id); it != custom.end()) return it->second;
  if (auto b = tables::builtin_code(id)) return std::string(*b);
  return "General";
}

namespace {

struct Parts {
  std::vector<Font> fonts;
  std::vector<Fill> fills;
  std::vector<Borders> borders;
};

Style read_xf(const xml::El& xf, const Parts& p, const std::map<std::uint32_t, std::string>& custom,
              const std::vector<bool>& flags, std::map<std::string, NumFmtCode>& codes) {
  Style s;
  auto font = xf.attr_u32("fontId");
  if (font && *font < p.fonts.size())
    s.font = p.fonts[*font];
  else if (!p.fonts.empty())
    s.font = p.fonts[0];
  auto fill = xf.attr_u32("fillId");
  if (fill && *fill < p.fills.size()) s.fill = p.fills[*fill];
  auto border = xf.attr_u32("borderId");
  if (border && *border < p.borders.size()) s.borders = p.borders[*border];
  std::string code = num_fmt_code(xf.attr_u32("numFmtId").value_or(0), custom);
  if (feature_bags::xf_is_checkbox(xf, flags)) code = "checkbox";
  // One shared code text per distinct code, so equal styles share their format string.
  auto [it, fresh] = codes.try_emplace(code);
  if (fresh) it->second = code == "General" ? NumFmtCode() : NumFmtCode(code);
  s.num_fmt = it->second;
  if (const xml::El* a = xf.child("alignment")) s.align = read_alignment(*a);
  if (const xml::El* pr = xf.child("protection")) s.protection = read_protection(*pr);
  return s;
}

Style read_dxf(const xml::El& dxf, const std::vector<std::uint32_t>& palette,
               const std::map<std::uint32_t, std::string>& custom) {
  Style s;
  if (const xml::El* f = dxf.child("font")) {
    Font r = read_font(*f, palette);
    s.font.bold = r.bold;
    s.font.italic = r.italic;
    s.font.strike = r.strike;
    s.font.underline = r.underline;
    s.font.vert = r.vert;
    s.font.color = r.color;
  }
  if (const xml::El* nf = dxf.child("numFmt")) {
    if (const std::string* code = nf->attr("formatCode"))
      s.num_fmt = NumFmtCode(*code);
    else if (auto id = nf->attr_u32("numFmtId"))
      s.num_fmt = NumFmtCode(num_fmt_code(*id, custom));
  }
  if (const xml::El* f = dxf.child("fill")) s.fill = read_fill(*f, palette, true);
  if (const xml::El* b = dxf.child("border")) s.borders = read_border(*b, palette);
  if (const xml::El* a = dxf.child("alignment")) s.align = read_alignment(*a);
  if (const xml::El* p = dxf.child("protection")) s.protection = read_protection(*p);
  return s;
}

}  // namespace

StylesIn read_styles(const xml::El& root, const std::vector<bool>& flags) {
  StylesIn out;
  out.palette = default_palette();
  if (const xml::El* colors = root.child("colors"))
    if (const xml::El* ic = colors->child("indexedColors")) {
      std::vector<std::uint32_t> pal;
      ic->each("rgbColor", [&](const xml::El& c) {
        Color col = read_color(c, default_palette());
        pal.push_back(col.kind() == Color::Kind::Rgb ? col.rgb_value() : 0);
      });
      if (!pal.empty()) out.palette = std::move(pal);
    }
  if (const xml::El* nfs = root.child("numFmts"))
    nfs->each("numFmt", [&](const xml::El& nf) {
      auto id = nf.attr_u32("numFmtId");
      const std::string* code = nf.attr("formatCode");
      if (id && code) out.custom_formats[*id] = *code;
    });
  Parts p;
  if (const xml::El* e = root.child("fonts"))
    e->each("font", [&](const xml::El& f) { p.fonts.push_back(read_font(f, out.palette)); });
  if (const xml::El* e = root.child("fills"))
    e->each("fill", [&](const xml::El& f) { p.fills.push_back(read_fill(f, out.palette, false)); });
  if (const xml::El* e = root.child("borders"))
    e->each("border", [&](const xml::El& b) { p.borders.push_back(read_border(b, out.palette)); });
  std::map<std::string, NumFmtCode> codes;
  if (const xml::El* e = root.child("cellXfs"))
    e->each("xf", [&](const xml::El& xf) {
      out.xf_styles.push_back(read_xf(xf, p, out.custom_formats, flags, codes));
    });
  std::vector<Style> style_xfs;
  if (const xml::El* e = root.child("cellStyleXfs"))
    e->each("xf", [&](const xml::El& xf) {
      style_xfs.push_back(read_xf(xf, p, out.custom_formats, {}, codes));
    });
  if (const xml::El* e = root.child("cellStyles"))
    e->each("cellStyle", [&](const xml::El& cs) {
      const std::string* name = cs.attr("name");
      auto xf = cs.attr_u32("xfId");
      if (!name || !cs.attr("xfId") || !xf || *xf >= style_xfs.size() || *name == "Normal") return;
      out.cell_styles.emplace_back(*name, style_xfs[*xf]);
    });
  if (const xml::El* e = root.child("dxfs"))
    e->each("dxf", [&](const xml::El& d) {
      out.dxf_styles.push_back(read_dxf(d, out.palette, out.custom_formats));
    });
  return out;
}

}  // namespace cellwright_xlsx::styles
