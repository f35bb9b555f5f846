// The styles part written from the workbook's style table: fonts, fills and borders are
// built and de-duplicated on the fly, and each model style becomes the cell format of the
// same index.

#include <cstdio>
#include <string>
#include <unordered_map>

#include "cellwright_xlsx/styles.h"
#include "cellwright_xlsx/tables.h"
#include "cellwright_xlsx/xml.h"
#include "keywords.h"
#include "plv_base/number_text.h"

namespace cellwright_xlsx::styles {

using namespace cellwright_model::style;

// Returns the number a format code is written under. A code with a built-in id keeps that id and
// is not listed; another code is looked up among those already seen and otherwise takes the next
// number from 164 up. The first custom code gets 164, the second 165, and asking for the first
// again gives 164. The id rests on the length of list_, so entries must not be removed or
// reordered.
std::uint32_t NumFmts::id(const std::string& code) {
  if (auto b = tables::builtin_id(code)) return *b;
  auto it = map_.find(code);
  if (it != map_.end()) return it->second;
  std::uint32_t id = 164 + static_cast<std::uint32_t>(list_.size());
  list_.emplace_back(id, code);
  map_.emplace(code, id);
  return id;
}

namespace {

// Hashes a font by placing it in an otherwise default Style and using that style's hash, so equal
// fonts hash alike and no second list of font fields has to be kept in step. FillHash and
// BordersHash work the same way.
struct FontHash {
  std::size_t operator()(const Font& f) const {
    Style s;
    s.font = f;
    return s.hash();
  }
};
struct FillHash {
  std::size_t operator()(const Fill& f) const {
    Style s;
    s.fill = f;
    return s.hash();
  }
};
struct BordersHash {
  std::size_t operator()(const Borders& b) const {
    Style s;
    s.borders = b;
    return s.hash();
  }
};

// A list without duplicates whose positions serve as the ids written to the file. T needs
// operator== as well as the hash H, because the map compares whole items when hashes collide.
template <class T, class H>
struct Interned {
  std::vector<T> list;
  std::unordered_map<T, std::uint32_t, H> index;
  // Returns the position of an equal item already stored, or appends the item. Interning A, B, A
  // gives 0, 1, 0 and leaves two entries, so ids handed out earlier stay valid as the list grows.
  std::uint32_t intern(const T& item) {
    auto it = index.find(item);
    if (it != index.end()) return it->second;
    auto id = static_cast<std::uint32_t>(list.size());
    list.push_back(item);
    index.emplace(item, id);
    return id;
  }
};

bool default_alignment(const Alignment& a) { return a == Alignment(); }
bool default_protection(const Protection& p) { return p == Protection(); }

// The keyword table has no entry for None, so a pattern with enum value n reads entry n - 1, and
// None has to be answered before the subtraction.
std::string_view pattern_keyword(PatternType p) {
  if (p == PatternType::None) return "none";
  return keywords::kPatterns[static_cast<std::size_t>(p) - 1];
}
// The table starts at the first real line style, as with the patterns. The caller must rule out
// None beforehand, as line_xml does, since None has no entry here.
std::string_view border_keyword(BorderStyle b) {
  return keywords::kBorderStyles[static_cast<std::size_t>(b) - 1];
}

std::string_view h_keyword(HAlign h) {
  switch (h) {
    case HAlign::Left: return "left";
    case HAlign::Center: return "center";
    case HAlign::Right: return "right";
    case HAlign::Fill: return "fill";
    case HAlign::Justify: return "justify";
    case HAlign::CenterAcross: return "centerContinuous";
    case HAlign::Distributed: return "distributed";
    case HAlign::General: break;
  }
  return "general";
}
// Bottom is the fallback here, as General is for the horizontal keyword. alignment_xml leaves both
// defaults out, so the fallbacks are not reached from there.
std::string_view v_keyword(VAlign v) {
  switch (v) {
    case VAlign::Top: return "top";
    case VAlign::Center: return "center";
    case VAlign::Justify: return "justify";
    case VAlign::Distributed: return "distributed";
    case VAlign::Bottom: break;
  }
  return "bottom";
}

// The extension that marks a cell format as a checkbox. Its index is fixed at 0, so every checkbox
// format refers to the same entry.
const char* kCheckboxExt =
    "<extLst><ext uri=\"{C7286773-470A-42A8-94C5-96B5CB345126}\" "
    "xmlns:xfpb=\"http://schemas.microsoft.com/office/spreadsheetml/2022/featurepropertybag\">"
    "<xfpb:xfComplement i=\"0\"/></ext></extLst>";

}  // namespace

// Gives just the attributes of a colour, without an element around them, so that the same text can
// go into color, fgColor and bgColor. Callers that want an automatic colour written differently,
// such as indexed 64, test is_auto() first.
std::string color_attrs(const Color& c) {
  switch (c.kind()) {
    case Color::Kind::Auto:
      return "auto=\"1\"";
    case Color::Kind::Rgb: {
      char buf[16];
      // The mask holds the value to six digits and the FF in front makes it opaque: 0x1F4E79
      // becomes rgb="FF1F4E79".
      std::snprintf(buf, sizeof buf, "%06X", c.rgb_value() & 0xFFFFFFu);
      return std::string("rgb=\"FF") + buf + "\"";
    }
    case Color::Kind::Theme: {
      std::string s = "theme=\"" + std::to_string(c.theme_index()) + "\"";
      // The tint is held in thousandths and written as a fraction: 400 becomes 0.4 and -250
      // becomes -0.25. A zero tint is left out.
      if (c.theme_tint() != 0)
        s += " tint=\"" + plv_base::number_text::ooxml(c.theme_tint() / 1000.0) + "\"";
      return s;
    }
  }
  return "auto=\"1\"";
}

// Writes a full font for the fonts list, or, with differential set, just the properties a
// conditional or table format changes. The differential form leaves out size, name, family and an
// automatic colour, so that the cell keeps its own. scheme_minor has no effect in that form.
std::string font_xml(const Font& f, bool differential, bool scheme_minor) {
  std::string s = "<font>";
  if (f.bold) s += "<b/>";
  if (f.italic) s += "<i/>";
  if (f.strike) s += "<strike/>";
  switch (f.underline) {
    case Underline::Single: s += "<u/>"; break;
    case Underline::Double: s += "<u val=\"double\"/>"; break;
    case Underline::SingleAccounting: s += "<u val=\"singleAccounting\"/>"; break;
    case Underline::DoubleAccounting: s += "<u val=\"doubleAccounting\"/>"; break;
    case Underline::None: break;
  }
  if (f.vert == VertAlign::Superscript) s += "<vertAlign val=\"superscript\"/>";
  if (f.vert == VertAlign::Subscript) s += "<vertAlign val=\"subscript\"/>";
  if (!differential) {
    s += "<sz val=\"" + plv_base::number_text::ooxml(static_cast<double>(f.size)) + "\"/>";
    // A full font names its colour even when it is automatic. Theme colour 1 is the first dark
    // colour, the usual text colour.
    s += f.color.is_auto() ? "<color theme=\"1\"/>" : "<color " + color_attrs(f.color) + "/>";
    s += "<name val=\"" + xml::esc_attr(f.name) + "\"/><family val=\"2\"/>";
    if (scheme_minor) s += "<scheme val=\"minor\"/>";
  } else if (!f.color.is_auto()) {
    s += "<color " + color_attrs(f.color) + "/>";
  }
  return s + "</font>";
}

// Writes a fill either for the fills list or, with differential set, for a dxf. The two forms
// treat automatic colours differently: a cell fill spells them out as indexed 64, while a dxf
// omits them. Gradients are written for the fills list alone.
std::string fill_xml(const Fill& f, bool differential) {
  if (f.gradient && !differential) {
    const Gradient& g = *f.gradient;
    auto num = [](double v) { return plv_base::number_text::ooxml(v); };
    std::string s = "<fill><gradientFill";
    // A path gradient is described by its four edges and a linear one by its angle. An angle of 0
    // is the default and needs no attribute.
    if (g.path) {
      s += " type=\"path\" left=\"" + num(g.left) + "\" right=\"" + num(g.right) + "\" top=\"" +
           num(g.top) + "\" bottom=\"" + num(g.bottom) + "\"";
    } else if (g.degree != 0) {
      s += " degree=\"" + num(g.degree) + "\"";
    }
    s += ">";
    for (const GradientStop& stop : g.stops)
      s += "<stop position=\"" + num(stop.position) + "\"><color " + color_attrs(stop.color) +
           "/></stop>";
    return s + "</gradientFill></fill>";
  }
  if (f.pattern == PatternType::None) return "<fill><patternFill patternType=\"none\"/></fill>";
  // A rule's format names only the colours it was read with: an automatic colour written in
  // its place (auto or the system's index 64) paints the cells black.
  if (differential && f.pattern == PatternType::Solid && f.fg.is_auto())
    return "<fill><patternFill patternType=\"solid\"/></fill>";
  // Excel takes the colour of a solid fill in a dxf from bgColor, while in a cell format it takes
  // it from fgColor. Writing the same colour in both places shows it whichever one a reader uses.
  if (differential && f.pattern == PatternType::Solid) {
    std::string a = color_attrs(f.fg);
    return "<fill><patternFill patternType=\"solid\"><fgColor " + a + "/><bgColor " + a +
           "/></patternFill></fill>";
  }
  std::string s = "<fill><patternFill patternType=\"" + std::string(pattern_keyword(f.pattern)) + "\">";
  if (differential) {
    if (!f.fg.is_auto()) s += "<fgColor " + color_attrs(f.fg) + "/>";
    if (!f.bg.is_auto()) s += "<bgColor " + color_attrs(f.bg) + "/>";
    return s + "</patternFill></fill>";
  }
  // Gray125 with an automatic foreground gets no fgColor element, which is the case for the
  // reserved second fill that write_styles adds. Other patterns name the system foreground, index
  // 64.
  if (!f.fg.is_auto())
    s += "<fgColor " + color_attrs(f.fg) + "/>";
  else if (f.pattern != PatternType::Gray125)
    s += "<fgColor indexed=\"64\"/>";
  s += f.bg.is_auto() ? "<bgColor indexed=\"64\"/>" : "<bgColor " + color_attrs(f.bg) + "/>";
  return s + "</patternFill></fill>";
}

// Writes one side of a border. A side without a line becomes an empty element such as <left/>,
// which also keeps None away from border_keyword.
std::string line_xml(std::string_view name, const BorderLine& line) {
  std::string n(name);
  if (line.style == BorderStyle::None) return "<" + n + "/>";
  std::string color =
      line.color.is_auto() ? "<color indexed=\"64\"/>" : "<color " + color_attrs(line.color) + "/>";
  return "<" + n + " style=\"" + std::string(border_keyword(line.style)) + "\">" + color + "</" +
         n + ">";
}

// Writes the sides in the order the schema fixes. The format has one diagonal element with two
// direction flags, so when both diagonals are set, the style and colour of the down line serve for
// both; with just the up line, that line's are used.
std::string border_xml(const Borders& b) {
  std::string s = "<border";
  bool up = b.diag_up.style != BorderStyle::None;
  bool down = b.diag_down.style != BorderStyle::None;
  if (up) s += " diagonalUp=\"1\"";
  if (down) s += " diagonalDown=\"1\"";
  s += ">";
  s += line_xml("left", b.left) + line_xml("right", b.right) + line_xml("top", b.top) +
       line_xml("bottom", b.bottom) + line_xml("diagonal", down ? b.diag_down : b.diag_up);
  return s + "</border>";
}

// Returns an empty string for a default alignment, so callers can append the result without a
// test. Otherwise just the settings that differ from the default are written.
std::string alignment_xml(const Alignment& a) {
  if (default_alignment(a)) return {};
  std::string s = "<alignment";
  if (a.h != HAlign::General) s += " horizontal=\"" + std::string(h_keyword(a.h)) + "\"";
  if (a.v != VAlign::Bottom) s += " vertical=\"" + std::string(v_keyword(a.v)) + "\"";
  int rot = a.rotation;
  // Stays -1 when no rotation is to be written, which covers 0 and values outside the ranges
  // below. Upward angles 1 to 90 and the stacked-text value 255 are kept; downward ones are stored
  // above 90, so -45 becomes 135 and -90 becomes 180.
  int written = -1;
  if (rot >= 1 && rot <= 90)
    written = rot;
  else if (rot == 255)
    written = 255;
  else if (rot >= -90 && rot <= -1)
    written = 90 - rot;
  if (written >= 0) s += " textRotation=\"" + std::to_string(written) + "\"";
  if (a.wrap) s += " wrapText=\"1\"";
  if (a.indent != 0) s += " indent=\"" + std::to_string(a.indent) + "\"";
  if (a.shrink) s += " shrinkToFit=\"1\"";
  return s + "/>";
}

// Empty for default protection, as with alignment_xml. Once either flag differs, both are written,
// so the result does not depend on a reader's defaults.
std::string protection_xml(const Protection& p) {
  if (default_protection(p)) return {};
  return std::string("<protection locked=\"") + (p.locked ? "1" : "0") + "\" hidden=\"" +
         (p.hidden ? "1" : "0") + "\"/>";
}

// Builds the whole part. The cell formats, named styles, dxfs and table styles are first put
// together in separate strings, because each may add fonts, fills, borders or number formats.
// Those lists stand earlier in the file and carry counts, so they are written once nothing can add
// to them any more.
StylesOut write_styles(const cellwright_model::workbook::Workbook& wb,
                       const std::vector<Style>& dxf_styles,
                       const std::vector<std::string>& extra_codes) {
  Interned<Font, FontHash> fonts;
  Interned<Fill, FillHash> fills;
  Interned<Borders, BordersHash> borders;
  // Excel reserves the first two fills for none and gray125, so both go in before any style's
  // fill. The empty border takes id 0 likewise. The apply flags below depend on this, as they read
  // id 0 as the default.
  fills.intern(Fill());
  Fill gray;
  gray.pattern = PatternType::Gray125;
  fills.intern(gray);
  borders.intern(Borders());
  NumFmts fmts;

  const auto& table = wb.styles.styles();
  // The first style's font must be font 0, because the Normal style written below refers to fontId
  // 0.
  fonts.intern(table.empty() ? Style().font : table[0].font);

  // The position of each named cell style among the cell style formats written below (the
  // first of equal ones): a cell format that is exactly a named style's links to it, so a
  // cell given "Good" reads back as a cell of that style.
  std::unordered_map<Style, std::uint32_t, StyleHash> named_at;
  // Counting starts at 1 because 0 is Normal. at++ runs even when an equal style is already in the
  // map, which keeps the numbers in step with k in the later loop. If Good and Fine are equal and
  // Bad follows, Good has 1, Fine uses up 2 without being stored, and Bad has 3.
  std::uint32_t at = 1;
  for (const auto& [name, st] : wb.cell_styles)
    if (!name.empty() && name != "Normal") named_at.try_emplace(st, at++);

  std::string xfs;
  // An empty style table still yields one cell format, made from the default style, so that format
  // 0 exists for cells to refer to.
  std::size_t xf_count = table.empty() ? 1 : table.size();
  for (std::size_t i = 0; i < xf_count; ++i) {
    const Style& st = table.empty() ? default_style() : table[i];
    std::uint32_t f = fonts.intern(st.font), l = fills.intern(st.fill), b = borders.intern(st.borders);
    // "checkbox" is a marker in the model and not a real number format. It is written as number
    // format 0 plus the extension, and must not reach fmts.id, which would list it as a custom
    // code.
    bool checkbox = st.num_fmt.text() == "checkbox";
    std::uint32_t n = checkbox ? 0 : fmts.id(st.num_fmt.text());
    bool align = !default_alignment(st.align), prot = !default_protection(st.protection);
    // Format 0 is the workbook's default and stays linked to Normal, even if a named style happens
    // to equal it. Other formats link to a named style when the whole style matches, and to 0
    // otherwise.
    const auto named = i == 0 ? named_at.end() : named_at.find(st);
    const std::uint32_t parent = named == named_at.end() ? 0 : named->second;
    xfs += "<xf numFmtId=\"" + std::to_string(n) + "\" fontId=\"" + std::to_string(f) +
           "\" fillId=\"" + std::to_string(l) + "\" borderId=\"" + std::to_string(b) +
           "\" xfId=\"" + std::to_string(parent) + "\"";
    if (n != 0) xfs += " applyNumberFormat=\"1\"";
    if (f != 0) xfs += " applyFont=\"1\"";
    if (l != 0) xfs += " applyFill=\"1\"";
    if (b != 0) xfs += " applyBorder=\"1\"";
    if (align) xfs += " applyAlignment=\"1\"";
    if (prot) xfs += " applyProtection=\"1\"";
    if (!align && !prot && !checkbox) {
      xfs += "/>";
    } else {
      // The schema wants alignment, protection and then the extension list. Either of the first
      // two may be empty here.
      xfs += ">" + alignment_xml(st.align) + protection_xml(st.protection);
      if (checkbox) xfs += kCheckboxExt;
      xfs += "</xf>";
    }
  }

  // Normal takes position 0 in both lists and uses the first font, fill and border.
  std::string style_xfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>";
  std::string cell_styles = "<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>";
  std::uint32_t k = 1;
  for (const auto& [name, st] : wb.cell_styles) {
    // This test must stay the same as the one that filled named_at. If one loop skipped a style
    // the other counted, the xfId values in the cell formats would point at the wrong named style.
    if (name.empty() || name == "Normal") continue;
    std::uint32_t f = fonts.intern(st.font), l = fills.intern(st.fill), b = borders.intern(st.borders);
    std::uint32_t n = fmts.id(st.num_fmt.text());
    style_xfs += "<xf numFmtId=\"" + std::to_string(n) + "\" fontId=\"" + std::to_string(f) +
                 "\" fillId=\"" + std::to_string(l) + "\" borderId=\"" + std::to_string(b) + "\"";
    if (default_alignment(st.align) && default_protection(st.protection))
      style_xfs += "/>";
    else
      style_xfs += ">" + alignment_xml(st.align) + protection_xml(st.protection) + "</xf>";
    // k is at once the position of the format just added to style_xfs and, after the loop, the
    // length of both lists with Normal included.
    cell_styles += "<cellStyle name=\"" + xml::esc_attr(name) + "\" xfId=\"" + std::to_string(k) +
                   "\" customBuiltin=\"1\"/>";
    ++k;
  }

  std::string dxfs;
  const Style& def = default_style();
  // The next free dxf number. The formats passed in keep their positions, and those of table
  // styles come after: with three passed in, the first table style element gets dxfId 3.
  std::size_t dxf_count = dxf_styles.size();
  // Appends one dxf holding just what differs from the default style, in the order the schema asks
  // for: font, number format, fill, alignment, border. The two extra lines are for table styles;
  // formats from sheets pass empty ones.
  const auto write_dxf = [&](const Style& st, const BorderLine& vertical,
                             const BorderLine& horizontal) {
    dxfs += "<dxf>";
    const Font& f = st.font;
    // These are the properties font_xml writes in its differential form. A font that differs in
    // size or name alone would give an empty element, so it is passed over.
    if (f.bold || f.italic || f.strike || f.underline != Underline::None || !f.color.is_auto() ||
        f.vert != VertAlign::Baseline)
      dxfs += font_xml(f, true, false);
    if (st.num_fmt.text() != "General")
      dxfs += "<numFmt numFmtId=\"" + std::to_string(fmts.id(st.num_fmt.text())) +
              "\" formatCode=\"" + xml::esc_attr(st.num_fmt.text()) + "\"/>";
    if (st.fill != def.fill) dxfs += fill_xml(st.fill, true);
    dxfs += alignment_xml(st.align);
    const bool inner = vertical.style != BorderStyle::None || horizontal.style != BorderStyle::None;
    // Inner lines need a border element to stand in, so they bring one about even when the outer
    // borders are default.
    if (st.borders != def.borders || inner) {
      std::string b = border_xml(st.borders);
      // The lines inside the part a table style's format covers follow the diagonal.
      if (inner)
        b.insert(b.size() - std::string_view("</border>").size(),
                 line_xml("vertical", vertical) + line_xml("horizontal", horizontal));
      dxfs += b;
    }
    dxfs += "</dxf>";
  };
  for (const Style& st : dxf_styles) write_dxf(st, {}, {});
  // The workbook's own table styles: each element's format follows the sheets' formats.
  std::string table_styles;
  for (const auto& ts : wb.table_styles) {
    table_styles += "<tableStyle name=\"" + xml::esc_attr(ts.name) + "\"";
    // Both attributes count as true when absent, so they are written just to switch a use off.
    if (!ts.for_pivots) table_styles += " pivot=\"0\"";
    if (!ts.for_tables) table_styles += " table=\"0\"";
    table_styles += " count=\"" + std::to_string(ts.elements.size()) + "\">";
    for (const auto& e : ts.elements) {
      table_styles += "<tableStyleElement type=\"" + xml::esc_attr(e.type) + "\"";
      if (e.size != 1) table_styles += " size=\"" + std::to_string(e.size) + "\"";
      if (e.style) {
        // Each call here must go with exactly one step of dxf_count, or the later dxfId values
        // shift. An element without a style is still written and counted, but has no dxfId.
        write_dxf(*e.style, e.inner_vertical, e.inner_horizontal);
        table_styles += " dxfId=\"" + std::to_string(dxf_count++) + "\"";
      }
      table_styles += "/>";
    }
    table_styles += "</tableStyle>";
  }
  // Called for the entry it leaves in fmts; the ids reach the caller through out.custom. It has to
  // come before the numFmts list is written.
  for (const std::string& code : extra_codes) fmts.id(code);

  StylesOut out;
  std::string& s = out.text;
  s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
  if (!fmts.list().empty()) {
    s += "<numFmts count=\"" + std::to_string(fmts.list().size()) + "\">";
    for (const auto& [id, code] : fmts.list())
      s += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + xml::esc_attr(code) + "\"/>";
    s += "</numFmts>";
  }
  s += "<fonts count=\"" + std::to_string(fonts.list.size()) + "\">";
  // Font 0 is tied to the theme's minor font when the names agree, so it follows a change of
  // theme. Other fonts keep their literal names.
  for (std::size_t i = 0; i < fonts.list.size(); ++i)
    s += font_xml(fonts.list[i], false, i == 0 && fonts.list[i].name == wb.theme.minor_font);
  s += "</fonts><fills count=\"" + std::to_string(fills.list.size()) + "\">";
  for (const Fill& f : fills.list) s += fill_xml(f, false);
  s += "</fills><borders count=\"" + std::to_string(borders.list.size()) + "\">";
  for (const Borders& b : borders.list) s += border_xml(b);
  s += "</borders><cellStyleXfs count=\"" + std::to_string(k) + "\">" + style_xfs +
       "</cellStyleXfs><cellXfs count=\"" + std::to_string(xf_count) + "\">" + xfs +
       "</cellXfs><cellStyles count=\"" + std::to_string(k) + "\">" + cell_styles +
       "</cellStyles><dxfs count=\"" + std::to_string(dxf_count) + "\">" + dxfs +
       "</dxfs><tableStyles count=\"" + std::to_string(wb.table_styles.size()) +
       "\" defaultTableStyle=\"" +
       xml::esc_attr(wb.default_table_style.empty() ? "TableStyleMedium2" : wb.default_table_style) +
       "\" defaultPivotStyle=\"" +
       xml::esc_attr(wb.default_pivot_style.empty() ? "PivotStyleLight16" : wb.default_pivot_style) +
       "\"";
  s += table_styles.empty() ? "/>" : ">" + table_styles + "</tableStyles>";
  s += "</styleSheet>";
  // Holds the custom codes alone. A code with a built-in id is not in the map, so a lookup that
  // finds nothing may mean a built-in format.
  out.custom = fmts.map();
  return out;
}

}  // namespace cellwright_xlsx::styles
