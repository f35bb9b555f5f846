#pragma once
// The styles part read into complete model styles: one per cell format and per differential
// format, the named cell styles, the indexed palette and the custom number formats.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cellwright_model/style.h"
#include "cellwright_model/style_table.h"
#include "cellwright_model/workbook.h"
#include "cellwright_xlsx/xml.h"

namespace cellwright_xlsx::styles {

using cellwright_model::style::Color;
using cellwright_model::style::Style;

struct StylesIn {
  std::vector<Style> xf_styles;
  std::vector<Style> dxf_styles;
  std::vector<std::uint32_t> palette;
  std::vector<std::pair<std::string, Style>> cell_styles;
  std::map<std::uint32_t, std::string> custom_formats;
  std::vector<cellwright_model::workbook::CustomTableStyle> table_styles;
  std::optional<std::string> default_table_style;
  std::optional<std::string> default_pivot_style;
};

// The 64 colours of the default indexed palette.
const std::vector<std::uint32_t>& default_palette();

StylesIn read_styles(const xml::El& root, const std::vector<bool>& checkbox_flags);

namespace records {
struct XfRec;
}

// The same records built from the part's items one at a time (as `xml::parse_items_from` hands
// them out), keeping only compact records of the cell formats until `finish`. As in the tree,
// only the first section of each name counts. The indexed palette comes after the fonts in the
// part's own order: a part whose colours index a palette given later is read again with that
// palette (`second_pass`).
class StylesReader {
 public:
  // `palette`, when given, is the part's palette, known before its items are read. With
  // `stream_room` the cell formats of a list that gives their count are interned as they are
  // read, with room reserved for that many but at most `*stream_room`: no record of them is
  // kept, which matters for a part of hundreds of thousands of formats; the fonts, fills, borders
  // and differential formats of a list that gives its count are read into room for that many.
  StylesReader(const std::vector<bool>& checkbox_flags,
               std::optional<std::vector<std::uint32_t>> palette = std::nullopt,
               std::optional<std::size_t> stream_room = std::nullopt);
  // The flags are kept by reference, so a temporary (gone before the reader) is refused.
  StylesReader(std::vector<bool>&&, std::optional<std::vector<std::uint32_t>> = std::nullopt,
               std::optional<std::size_t> = std::nullopt) = delete;
  StylesReader(const StylesReader&) = delete;
  StylesReader& operator=(const StylesReader&) = delete;
  ~StylesReader();

  void add(const xml::El& section, std::size_t section_at, const xml::El& item);
  // `root` is the part's root with its sections (their items handed out before).
  void finish(const xml::El& root);
  // The palette the items' indexed colours needed differs from the one they were read with.
  bool second_pass() const;
  const std::vector<std::uint32_t>& palette() const;
  // After `finish`: the cell formats were interned as read, but the part gives something they
  // name only after them (or a section that counts for nothing held what they were read with),
  // so the part is to be read again without streaming.
  bool needs_records() const;
  // After `finish`, when the part has cell formats: `table` becomes style 0 (the default style
  // with the first format's font) and one style per further format, `ids` each format's id.
  void intern_into(cellwright_model::style::StyleTable& table,
                   std::vector<cellwright_model::style::StyleId>& ids);
  // After `finish`, without streaming: the cell formats one at a time.
  std::size_t xf_count() const;
  Style xf_style(std::size_t i);
  // After `finish`: everything but the cell formats.
  StylesIn take();

 private:
  struct State;
  Style style_of(const records::XfRec& r, const std::map<std::uint32_t, std::string>& custom);
  void stream_xf(const xml::El& section, const records::XfRec& r);
  std::unique_ptr<State> state_;
};
Color read_color(const xml::El& el, const std::vector<std::uint32_t>& palette);
// The colour a cell's font keeps of the one its file names: the dark-1 text colour, which
// every default font names, is automatic, so that a table's header text and a rule's colour
// may take its place.
Color cell_font_color(const Color& named);
cellwright_model::style::Font read_font(const xml::El& el,
                                        const std::vector<std::uint32_t>& palette);
cellwright_model::style::Fill read_fill(const xml::El& el,
                                        const std::vector<std::uint32_t>& palette,
                                        bool differential);
cellwright_model::style::Borders read_border(const xml::El& el,
                                             const std::vector<std::uint32_t>& palette);
cellwright_model::style::Alignment read_alignment(const xml::El& el);
cellwright_model::style::Protection read_protection(const xml::El& el);
std::string num_fmt_code(std::uint32_t id, const std::map<std::uint32_t, std::string>& custom);
// A differential format written inside the rule it belongs to (Excel's extension lists), its
// number format given by its code or by a built-in id.
Style read_differential(const xml::El& dxf, const std::vector<std::uint32_t>& palette);
bool bool_prop(const xml::El& parent, std::string_view name);

// Writing. The model knows no font, fill, border or number-format ids: the writer builds
// those lists, de-duplicated, and writes one cell format per model style, so a style id is
// its cell-format index.

// The custom number formats of one styles part: ids 164, 165, ... in order of first use.
class NumFmts {
 public:
  std::uint32_t id(const std::string& code);
  const std::vector<std::pair<std::uint32_t, std::string>>& list() const { return list_; }
  const std::map<std::string, std::uint32_t>& map() const { return map_; }

 private:
  std::vector<std::pair<std::uint32_t, std::string>> list_;
  std::map<std::string, std::uint32_t> map_;
};

struct StylesOut {
  std::string text;
  std::map<std::string, std::uint32_t> custom;  // custom code -> numFmtId
};

StylesOut write_styles(const cellwright_model::workbook::Workbook& workbook,
                       const std::vector<Style>& dxf_styles,
                       const std::vector<std::string>& extra_codes);
std::string font_xml(const cellwright_model::style::Font& font, bool differential,
                     bool scheme_minor);
std::string fill_xml(const cellwright_model::style::Fill& fill, bool differential);
std::string border_xml(const cellwright_model::style::Borders& borders);
std::string line_xml(std::string_view name, const cellwright_model::style::BorderLine& line);
std::string color_attrs(const Color& color);
std::string alignment_xml(const cellwright_model::style::Alignment& alignment);
std::string protection_xml(const cellwright_model::style::Protection& protection);

}  // namespace cellwright_xlsx::styles
