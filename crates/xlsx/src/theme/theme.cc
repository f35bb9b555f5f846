/*
 * Reads a theme's name, twelve colours and two fonts from its XML into the model, and writes a
 * complete theme part back. Both directions go through the same slot table, which ties each colour
 * element to its place in the model. Reading is lenient: whatever is absent or cannot be parsed
 * keeps the model's default. Writing is not a copy of what was read, since system colours come out
 * as plain RGB and the format scheme is a fixed one.
 */
#include <cstdio>
#include <string>

#include "cellwright_xlsx/theme.h"
#include "plv_base/utf8.h"

namespace cellwright_xlsx::theme {
namespace {

struct Slot {
  std::string_view element;
  int index;
};
// File order of the colour scheme; the model numbers light before dark.
constexpr Slot kSlots[] = {{"dk1", 1},     {"lt1", 0},     {"dk2", 3},     {"lt2", 2},
                           {"accent1", 4}, {"accent2", 5}, {"accent3", 6}, {"accent4", 7},
                           {"accent5", 8}, {"accent6", 9}, {"hlink", 10},  {"folHlink", 11}};

// Parses hexadecimal text, allowing white space around it and one leading plus sign. Null, empty
// or non-hex text gives nothing. The limit is tested after each digit, so v cannot overflow
// however long the text is, and leading zeros do no harm.
std::optional<std::uint32_t> parse_hex(const std::string* text) {
  if (!text) return std::nullopt;
  std::string_view s = plv_base::utf8::trim_white_space(*text);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return std::nullopt;
    v = v * 16 + static_cast<std::uint64_t>(d);
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

}  // namespace

cellwright_model::style::Theme read_theme(const xml::El& root) {
  cellwright_model::style::Theme t;
  if (const std::string* name = root.attr("name")) t.name = *name;
  const xml::El* elements = root.child("themeElements");
  if (!elements) return t;
  if (const xml::El* scheme = elements->child("clrScheme")) {
    for (const Slot& slot : kSlots) {
      const xml::El* e = scheme->child(slot.element);
      if (!e) continue;
      std::optional<std::uint32_t> v;
      // An RGB value is preferred. If it is present but cannot be parsed, the system colour is not
      // tried and the slot keeps its default.
      if (const xml::El* srgb = e->child("srgbClr"); srgb && srgb->attr("val")) {
        v = parse_hex(srgb->attr("val"));
      } else if (const xml::El* sys = e->child("sysClr")) {
        // lastClr is the colour the system last showed for this name. Without a usable one, the
        // two common names stand for white and black.
        v = parse_hex(sys->attr("lastClr"));
        if (!v) {
          const std::string* val = sys->attr("val");
          if (val && *val == "window")
            v = 0xFFFFFF;
          else if (val && *val == "windowText")
            v = 0x000000;
        }
      }
      // The mask drops any alpha digits: FF1F4E79 is stored as 1F4E79. The slot index does the
      // reordering, so dk1, first in the file, goes to position 1.
      if (v) t.colors[static_cast<std::size_t>(slot.index)] = *v & 0xFFFFFF;
    }
  }
  if (const xml::El* fonts = elements->child("fontScheme")) {
    // Takes the Latin typeface of the major or minor font. An empty name is ignored, so the
    // default font is not overwritten with nothing.
    auto typeface = [&](std::string_view which, std::string& into) {
      if (const xml::El* f = fonts->child(which))
        if (const xml::El* latin = f->child("latin"))
          if (const std::string* tf = latin->attr("typeface"); tf && !tf->empty()) into = *tf;
    };
    typeface("majorFont", t.major_font);
    typeface("minorFont", t.minor_font);
  }
  return t;
}

// The escaped theme name is used for the theme, the colour scheme and the font scheme alike.
// "Wright" stands in when the model has no name.
std::string write_theme(const cellwright_model::style::Theme& theme) {
  const std::string n = xml::esc_attr(theme.name.empty() ? "Wright" : theme.name);
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  s += "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"" + n +
       "\"><a:themeElements>";
  s += "<a:clrScheme name=\"" + n + "\">";
  for (const Slot& slot : kSlots) {
    // Six digits and the terminating zero fit because the value is masked to 24 bits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%06X",
                  theme.colors[static_cast<std::size_t>(slot.index)] & 0xFFFFFFu);
    std::string el(slot.element);
    s += "<a:" + el + "><a:srgbClr val=\"" + hex + "\"/></a:" + el + ">";
  }
  s += "</a:clrScheme>";
  s += "<a:fontScheme name=\"" + n + "\"><a:majorFont><a:latin typeface=\"" +
       xml::esc_attr(theme.major_font) +
       "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin "
       "typeface=\"" +
       xml::esc_attr(theme.minor_font) +
       "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>";
  // phClr is a placeholder for the colour of the object that uses the style. The schema asks for
  // at least three entries in each style list, hence the repetition here and in the line and
  // effect lists.
  const std::string solid = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
  s += "<a:fmtScheme name=\"Wright\"><a:fillStyleLst>" + solid + solid + solid +
       "</a:fillStyleLst><a:lnStyleLst>";
  for (const char* w : {"6350", "12700", "19050"}) {
    s += std::string("<a:ln w=\"") + w + "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">" + solid +
         "<a:prstDash val=\"solid\"/></a:ln>";
  }
  s += "</a:lnStyleLst><a:effectStyleLst>";
  for (int i = 0; i < 3; ++i) s += "<a:effectStyle><a:effectLst/></a:effectStyle>";
  s += "</a:effectStyleLst><a:bgFillStyleLst>" + solid + solid + solid;
  s += "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/"
       "></a:theme>";
  return s;
}

}  // namespace cellwright_xlsx::theme
