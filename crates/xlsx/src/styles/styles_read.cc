#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <tuple>

#include "cellwright_xlsx/feature_bags.h"
#include "cellwright_xlsx/styles.h"
#include "cellwright_xlsx/tables.h"
#include "keywords.h"

namespace cellwright_xlsx::styles {

using namespace cellwright_model::style;

const std::vector<std::uint32_t>& default_palette() {
  return cellwright_model::style::default_palette();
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
  if (const xml::El* c = el.child("color")) f.color = cell_font_color(read_color(*c, palette));
  return f;
}

Color cell_font_color(const Color& named) {
  // The dark-1 text colour is what automatic text shows anyway.
  if (named.kind() == Color::Kind::Theme && named.theme_index() == 1 && named.theme_tint() == 0)
    return Color::automatic();
  return named;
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
    // The gradient itself, for the cells that draw it and the file written again; a share
    // or an angle that is not a finite number counts as 0, and positions keep to 0..1.
    auto number = [&](const char* name, double lo, double hi) {
      const double v = gf->attr_f64(name).value_or(0.0);
      return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0;
    };
    Gradient g;
    const std::string* type = gf->attr("type");
    g.path = type && *type == "path";
    g.degree = number("degree", -1e6, 1e6);
    g.left = number("left", 0, 1);
    g.right = number("right", 0, 1);
    g.top = number("top", 0, 1);
    g.bottom = number("bottom", 0, 1);
    gf->each("stop", [&](const xml::El& s) {
      const xml::El* c = s.child("color");
      if (!c) return;
      const double at = s.attr_f64("position").value_or(0.0);
      g.stops.push_back({std::isfinite(at) ? std::clamp(at, 0.0, 1.0) : 0.0, read_color(*c, palette)});
    });
    if (!g.stops.empty() && !differential) fill.gradient = std::make_shared<const Gradient>(std::move(g));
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

// The records kept while the part is read (named, as the reader's state holds them).
namespace records {

// A cell format as the part gives it: its ids resolve once the whole part has been read, since a
// lenient part may list its formats before the fonts, fills or number formats they name.
struct XfRec {
  std::optional<std::uint32_t> font;
  std::optional<std::uint32_t> fill;
  std::optional<std::uint32_t> border;
  std::uint32_t num_fmt = 0;
  bool checkbox = false;
  Alignment align;
  Protection protection;
};

XfRec read_xf(const xml::El& xf, const std::vector<bool>& flags) {
  XfRec r;
  r.font = xf.attr_u32("fontId");
  r.fill = xf.attr_u32("fillId");
  r.border = xf.attr_u32("borderId");
  r.num_fmt = xf.attr_u32("numFmtId").value_or(0);
  r.checkbox = feature_bags::xf_is_checkbox(xf, flags);
  if (const xml::El* a = xf.child("alignment")) r.align = read_alignment(*a);
  if (const xml::El* pr = xf.child("protection")) r.protection = read_protection(*pr);
  return r;
}

// A differential format, whole but for a number format given by id, which resolves at the end.
struct DxfRec {
  Style style;
  std::optional<std::uint32_t> num_fmt_id;
  // The lines between the cells of a range, which only a table style's formats use.
  BorderLine vertical, horizontal;
};

DxfRec read_dxf(const xml::El& dxf, const std::vector<std::uint32_t>& palette) {
  DxfRec d;
  Style& s = d.style;
  if (const xml::El* f = dxf.child("font")) {
    Font r = read_font(*f, palette);
    s.font.bold = r.bold;
    s.font.italic = r.italic;
    s.font.strike = r.strike;
    s.font.underline = r.underline;
    s.font.vert = r.vert;
    // A rule that names the dark-1 text colour turns a cell's own coloured text dark: kept as
    // that theme colour, not folded into automatic as a cell's font is, which a rule's format
    // would leave alone and a save would drop.
    if (const xml::El* c = f->child("color")) s.font.color = read_color(*c, palette);
  }
  if (const xml::El* nf = dxf.child("numFmt")) {
    if (const std::string* code = nf->attr("formatCode"))
      s.num_fmt = NumFmtCode(*code);
    else
      d.num_fmt_id = nf->attr_u32("numFmtId");
  }
  if (const xml::El* f = dxf.child("fill")) s.fill = read_fill(*f, palette, true);
  if (const xml::El* b = dxf.child("border")) {
    s.borders = read_border(*b, palette);
    d.vertical = read_line(b->child("vertical"), palette);
    d.horizontal = read_line(b->child("horizontal"), palette);
  }
  if (const xml::El* a = dxf.child("alignment")) s.align = read_alignment(*a);
  if (const xml::El* p = dxf.child("protection")) s.protection = read_protection(*p);
  return d;
}

bool has_indexed_color(const xml::El& el) {
  if (el.attr("indexed")) return true;
  for (const xml::El& c : el.children)
    if (has_indexed_color(c)) return true;
  return false;
}

std::vector<std::uint32_t> read_palette(const xml::El& indexed_colors) {
  std::vector<std::uint32_t> pal;
  indexed_colors.each("rgbColor", [&](const xml::El& c) {
    Color col = read_color(c, default_palette());
    pal.push_back(col.kind() == Color::Kind::Rgb ? col.rgb_value() : 0);
  });
  return pal;
}

enum Section : std::size_t {
  kColors, kNumFmts, kFonts, kFills, kBorders, kCellXfs, kCellStyleXfs, kCellStyles, kDxfs,
  kTableStyles, kSections
};
constexpr std::string_view kSectionNames[kSections] = {
    "colors", "numFmts", "fonts", "fills", "borders", "cellXfs", "cellStyleXfs", "cellStyles",
    "dxfs", "tableStyles"};
constexpr std::string_view kItemNames[kSections] = {
    "indexedColors", "numFmt", "font", "fill", "border", "xf", "xf", "cellStyle", "dxf",
    "tableStyle"};
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A table style as the part gives it; its elements name differential formats by position, which
// are known only once the whole part is read.
struct TableStyleRec {
  std::string name;
  bool for_tables = true;
  bool for_pivots = true;
  std::vector<std::pair<cellwright_model::workbook::TableStyleElement, std::optional<std::uint32_t>>>
      elements;
};

std::optional<TableStyleRec> read_table_style(const xml::El& el) {
  const std::string* name = el.attr("name");
  if (!name || name->empty()) return std::nullopt;
  TableStyleRec r;
  r.name = *name;
  r.for_tables = el.attr_bool("table").value_or(true);
  r.for_pivots = el.attr_bool("pivot").value_or(true);
  el.each("tableStyleElement", [&](const xml::El& e) {
    const std::string* type = e.attr("type");
    if (!type || type->empty()) return;
    cellwright_model::workbook::TableStyleElement t;
    t.type = *type;
    // Excel writes stripe sizes 1 to 9; anything else reads as one row or column.
    const std::uint32_t size = e.attr_u32("size").value_or(1);
    t.size = size >= 1 && size <= 9 ? size : 1;
    r.elements.emplace_back(std::move(t), e.attr_u32("dxfId"));
  });
  return r;
}

}  // namespace records

Style read_differential(const xml::El& dxf, const std::vector<std::uint32_t>& palette) {
  records::DxfRec d = records::read_dxf(dxf, palette);
  if (d.num_fmt_id) d.style.num_fmt = NumFmtCode(num_fmt_code(*d.num_fmt_id, {}));
  return std::move(d.style);
}

using namespace records;

struct StylesReader::State {
  const std::vector<bool>& flags;
  bool preset = false;  // the palette was known before the items
  std::vector<std::uint32_t> palette = default_palette();
  bool custom_palette = false;
  // Indexed colours were read with the default palette, or with the part's own.
  bool indexed_by_default = false;
  bool indexed_by_custom = false;
  // Where each section's items came from (the first section of the name), kNone before any.
  std::size_t from[kSections];
  std::map<std::uint32_t, std::string> custom;
  std::vector<Font> fonts;
  std::vector<Fill> fills;
  std::vector<Borders> borders;
  std::vector<XfRec> xfs;
  std::vector<XfRec> style_xfs;
  std::vector<std::pair<std::string, std::uint32_t>> cell_styles;
  std::vector<DxfRec> dxfs;
  std::vector<TableStyleRec> table_styles;
  std::map<std::string, NumFmtCode> codes;
  StylesIn out;
  // Streaming: the most formats worth reserving room for, the table the formats go into as they
  // are read and their ids, and whether the part turned out to need its records.
  bool stream = false;
  std::size_t room = 0;
  std::optional<StyleTable> table;
  std::vector<StyleId> ids;
  bool broken = false;

  explicit State(const std::vector<bool>& f) : flags(f) { std::fill(std::begin(from), std::end(from), kNone); }

  void clear(std::size_t section) {
    switch (section) {
      case kColors:
        if (!preset) {
          palette = default_palette();
          custom_palette = false;
        }
        break;
      case kNumFmts: custom.clear(); break;
      case kFonts: fonts.clear(); break;
      case kFills: fills.clear(); break;
      case kBorders: borders.clear(); break;
      case kCellXfs: xfs.clear(); break;
      case kCellStyleXfs: style_xfs.clear(); break;
      case kCellStyles: cell_styles.clear(); break;
      case kDxfs: dxfs.clear(); break;
      case kTableStyles: table_styles.clear(); break;
      default: break;
    }
  }
};

namespace {
// Appends one item; a list that gives its count is first given room for that many (at most
// `room`), so that it never grows by copying what it holds: the copies of a list of hundreds of
// thousands of fonts would stay behind in the heap as the part's memory.
template <class T>
void append_counted(std::vector<T>& list, const xml::El& section, std::size_t room, T item) {
  if (list.empty() && room > 0)
    if (auto n = section.attr_u32("count")) list.reserve(std::min<std::size_t>(*n, room));
  list.push_back(std::move(item));
}
}  // namespace

StylesReader::StylesReader(const std::vector<bool>& flags,
                           std::optional<std::vector<std::uint32_t>> palette,
                           std::optional<std::size_t> stream_room)
    : state_(std::make_unique<State>(flags)) {
  if (palette) {
    state_->preset = true;
    state_->palette = std::move(*palette);
  }
  if (stream_room) {
    state_->stream = true;
    state_->room = *stream_room;
  }
}

StylesReader::~StylesReader() = default;

void StylesReader::add(const xml::El& section, std::size_t section_at, const xml::El& item) {
  State& st = *state_;
  std::size_t k = 0;
  while (k < kSections && (kSectionNames[k] != section.name || kItemNames[k] != item.name)) ++k;
  if (k == kSections || (k == kColors && st.preset)) return;
  if (st.from[k] == kNone) st.from[k] = section_at;
  if (st.from[k] != section_at) return;
  const bool coloured = k == kFonts || k == kFills || k == kBorders || k == kDxfs;
  if (coloured && !st.preset && has_indexed_color(item))
    (st.custom_palette ? st.indexed_by_custom : st.indexed_by_default) = true;
  switch (k) {
    case kColors:
      // Only the first list of indexed colours counts.
      if (st.custom_palette) return;
      if (std::vector<std::uint32_t> pal = read_palette(item); !pal.empty()) {
        st.palette = std::move(pal);
        st.custom_palette = true;
      }
      return;
    case kNumFmts: {
      auto id = item.attr_u32("numFmtId");
      const std::string* code = item.attr("formatCode");
      if (id && code) st.custom[*id] = *code;
      return;
    }
    case kFonts:
      append_counted(st.fonts, section, st.room, read_font(item, st.palette));
      return;
    case kFills:
      append_counted(st.fills, section, st.room, read_fill(item, st.palette, false));
      return;
    case kBorders:
      append_counted(st.borders, section, st.room, read_border(item, st.palette));
      return;
    case kCellXfs:
      // Without a count the list could only grow by copying the styles it holds, and would keep
      // room for up to as many again: the formats wait as records until their number is known.
      if (st.stream && !st.table && !section.attr("count")) st.stream = false;
      if (st.stream)
        stream_xf(section, read_xf(item, st.flags));
      else
        st.xfs.push_back(read_xf(item, st.flags));
      return;
    case kCellStyleXfs: st.style_xfs.push_back(read_xf(item, {})); return;
    case kCellStyles: {
      const std::string* name = item.attr("name");
      auto xf = item.attr_u32("xfId");
      if (name && xf && *name != "Normal") st.cell_styles.emplace_back(*name, *xf);
      return;
    }
    case kDxfs:
      append_counted(st.dxfs, section, st.room, read_dxf(item, st.palette));
      return;
    case kTableStyles:
      if (auto t = read_table_style(item)) st.table_styles.push_back(std::move(*t));
      return;
    default: return;
  }
}

void StylesReader::finish(const xml::El& root) {
  State& st = *state_;
  // A section whose items were taken but which is not the first of its name (an empty one came
  // before it) counts for nothing, as the first one alone is read.
  for (std::size_t k = 0; k < kSections; ++k) {
    if (st.from[k] == kNone) continue;
    std::size_t first = kNone;
    for (std::size_t i = 0; i < root.children.size() && first == kNone; ++i)
      if (root.children[i].name == kSectionNames[k]) first = i;
    if (first != st.from[k]) {
      st.clear(k);
      if (k == kNumFmts || k == kFonts || k == kFills || k == kBorders || k == kCellXfs)
        st.broken = st.broken || st.table.has_value();
    }
  }
  // Formats interned as read took what came before them; a section they name that comes after
  // them would have changed them.
  if (st.table)
    for (std::size_t k : {kNumFmts, kFonts, kFills, kBorders})
      if (st.from[k] != kNone && st.from[k] > st.from[kCellXfs]) st.broken = true;
  StylesIn& out = st.out;
  out.palette = st.palette;
  out.custom_formats = std::move(st.custom);
  for (const auto& [name, xf] : st.cell_styles)
    if (xf < st.style_xfs.size())
      out.cell_styles.emplace_back(name, style_of(st.style_xfs[xf], out.custom_formats));
  std::vector<std::pair<BorderLine, BorderLine>> inner;
  inner.reserve(st.table_styles.empty() ? 0 : st.dxfs.size());
  if (!st.table_styles.empty())
    for (const DxfRec& d : st.dxfs) inner.emplace_back(d.vertical, d.horizontal);
  out.dxf_styles.reserve(st.dxfs.size());
  for (DxfRec& d : st.dxfs) {
    if (d.num_fmt_id) d.style.num_fmt = NumFmtCode(num_fmt_code(*d.num_fmt_id, out.custom_formats));
    out.dxf_styles.push_back(std::move(d.style));
  }
  st.dxfs = {};
  for (TableStyleRec& t : st.table_styles) {
    cellwright_model::workbook::CustomTableStyle c;
    c.name = std::move(t.name);
    c.for_tables = t.for_tables;
    c.for_pivots = t.for_pivots;
    for (auto& [e, dxf] : t.elements) {
      // An element naming a differential format the part lacks keeps its place, unformatted.
      if (dxf && *dxf < out.dxf_styles.size()) {
        e.style = out.dxf_styles[*dxf];
        std::tie(e.inner_vertical, e.inner_horizontal) = inner[*dxf];
      }
      c.elements.push_back(std::move(e));
    }
    out.table_styles.push_back(std::move(c));
  }
  st.table_styles = {};
  if (const xml::El* ts = root.child("tableStyles")) {
    if (const std::string* d = ts->attr("defaultTableStyle"); d && !d->empty() && *d != "TableStyleMedium2")
      out.default_table_style = *d;
    if (const std::string* d = ts->attr("defaultPivotStyle"); d && !d->empty() && *d != "PivotStyleLight16")
      out.default_pivot_style = *d;
  }
}

Style StylesReader::style_of(const XfRec& r, const std::map<std::uint32_t, std::string>& custom) {
  State& st = *state_;
  Style s;
  if (r.font && *r.font < st.fonts.size())
    s.font = st.fonts[*r.font];
  else if (!st.fonts.empty())
    s.font = st.fonts[0];
  if (r.fill && *r.fill < st.fills.size()) s.fill = st.fills[*r.fill];
  if (r.border && *r.border < st.borders.size()) s.borders = st.borders[*r.border];
  std::string code = r.checkbox ? "checkbox" : num_fmt_code(r.num_fmt, custom);
  // One shared code text per distinct code, so equal styles share their format string.
  auto [it, fresh] = st.codes.try_emplace(std::move(code));
  if (fresh) it->second = it->first == "General" ? NumFmtCode() : NumFmtCode(it->first);
  s.num_fmt = it->second;
  s.align = r.align;
  s.protection = r.protection;
  return s;
}

void StylesReader::stream_xf(const xml::El& section, const XfRec& r) {
  State& st = *state_;
  Style s = style_of(r, st.custom);
  if (st.table) {
    st.ids.push_back(st.table->intern(s));
    return;
  }
  // The first format gives only its font to style 0, the style of cells that name none.
  Style base;
  base.font = std::move(s.font);
  st.table = StyleTable::with_default(std::move(base));
  const std::size_t n = std::min<std::size_t>(section.attr_u32("count").value_or(0), st.room);
  st.table->reserve(n);
  st.ids.reserve(n);
  st.ids.push_back(0);
}

bool StylesReader::needs_records() const { return state_->broken; }

void StylesReader::intern_into(StyleTable& table, std::vector<StyleId>& ids) {
  State& st = *state_;
  if (st.stream) {
    if (st.table && !st.broken) {
      table = std::move(*st.table);
      ids = std::move(st.ids);
    }
    return;
  }
  const std::size_t n = st.xfs.size();
  if (n == 0) return;
  Style base;
  base.font = xf_style(0).font;
  table = StyleTable::with_default(std::move(base));
  table.reserve(n);
  ids.clear();
  ids.reserve(n);
  ids.push_back(0);
  for (std::size_t i = 1; i < n; ++i) ids.push_back(table.intern(xf_style(i)));
}

std::size_t StylesReader::xf_count() const { return state_->xfs.size(); }

Style StylesReader::xf_style(std::size_t i) {
  return style_of(state_->xfs[i], state_->out.custom_formats);
}

bool StylesReader::second_pass() const {
  const State& st = *state_;
  return st.custom_palette ? st.indexed_by_default : st.indexed_by_custom;
}

const std::vector<std::uint32_t>& StylesReader::palette() const { return state_->palette; }

StylesIn StylesReader::take() { return std::move(state_->out); }

StylesIn read_styles(const xml::El& root, const std::vector<bool>& flags) {
  std::vector<std::uint32_t> palette = default_palette();
  if (const xml::El* colors = root.child("colors"))
    if (const xml::El* ic = colors->child("indexedColors"))
      if (std::vector<std::uint32_t> pal = read_palette(*ic); !pal.empty())
        palette = std::move(pal);
  StylesReader reader(flags, std::move(palette));
  for (std::size_t i = 0; i < root.children.size(); ++i)
    for (const xml::El& item : root.children[i].children) reader.add(root.children[i], i, item);
  reader.finish(root);
  std::vector<Style> xf_styles;
  xf_styles.reserve(reader.xf_count());
  for (std::size_t i = 0; i < reader.xf_count(); ++i) xf_styles.push_back(reader.xf_style(i));
  StylesIn out = reader.take();
  out.xf_styles = std::move(xf_styles);
  return out;
}

}  // namespace cellwright_xlsx::styles
