#pragma once
// The workbook's interned styles: equal formatting always shares one id.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cellwright_model/style.h"

namespace cellwright_model::style {

// A change applied to a copy of a style by StyleTable::derive.
using Change = std::function<void(Style&)>;

class StyleTable {
 public:
  // Only Style() as id 0.
  StyleTable();
  // Only `style` as id 0.
  static StyleTable with_default(Style style);
  // A table from a stored list (as a file reader has it); the index is built on first intern
  // or by rebuild_index.
  static StyleTable from_list(std::vector<Style> styles);

  // The style with that id; id 0 for ids past the end; the process default for an empty table.
  const Style& get(StyleId id) const;
  // The id of an equal stored style, or the id of the newly appended one.
  StyleId intern(const Style& style);
  // Room for `n` styles in all, so that a reader interning a file's many formats grows the
  // list and its index once.
  void reserve(std::size_t n);
  // Index rebuilt from the list; with equal styles in the list the later position wins.
  void rebuild_index();
  // Copies get(base), applies `change` to the copy and interns it.
  StyleId derive(StyleId base, const Change& change);

  const std::vector<Style>& styles() const { return data().styles; }
  std::size_t size() const { return data().styles.size(); }
  // The distinct styles indexed (0 before the index is built).
  std::size_t index_size() const { return data().indexed; }

  // The index follows from the list, so equal lists make equal tables.
  friend bool operator==(const StyleTable& a, const StyleTable& b) {
    return a.d_ == b.d_ || a.data().styles == b.data().styles;
  }

 private:
  // One distinct style: its id plus one (0 marks an empty slot) beside 32 bits of its hash,
  // so that a probe compares whole styles only where those bits agree.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t id1 = 0;
  };
  struct Data {
    std::vector<Style> styles;
    // Open addressing over a power-of-two number of slots, at most three quarters full: the
    // styles themselves live once, in the list, and a file of hundreds of thousands of formats
    // costs eight bytes a slot here instead of a node allocated per style.
    std::vector<Slot> index;
    std::size_t indexed = 0;
  };
  // Shared by a table's copies (a workbook is copied for every edit) until one of them
  // changes: a file's hundreds of thousands of styles are not copied with each edit.
  std::shared_ptr<Data> d_;
  // A table moved from reads as an empty one.
  const Data& data() const;
  Data& own();
  // The slot of the stored style equal to `style`, or the empty slot where it would go.
  static Slot& probe(Data& d, const Style& style, std::uint32_t hash);
  // Room in the index for `n` distinct styles, keeping those it holds.
  static void grow_index(Data& d, std::size_t n);
  static void add_to_index(Data& d, const Style& style, StyleId id);
};

// The changes that the formatting commands derive styles with. Each changes only what its
// name says.
namespace change {
Change font_name(std::string name);
Change font_size(float size);
Change bold();
Change underline(Underline kind);
Change font_color(Color color);
// Hyperlink look: theme colour 10 with tint 0 and a single underline.
Change hyperlink();
Change h_align(HAlign h);
Change center();
Change v_align(VAlign v);
Change wrap();
Change rotation(std::int16_t angle);
// Adds `step` to the indent, limited to 0..250; a positive sum turns General, Center, Fill,
// Justify and CenterAcross alignment into Left.
Change indent_step(int step);
// A solid fill of `color`; Auto removes the fill.
Change fill_color(Color color);
Change borders(Borders borders);

// Which edges of the selection the cell lies on.
struct Edges {
  bool top = false;
  bool bottom = false;
  bool left = false;
  bool right = false;
};
// A named border preset ("all", "outside", "thickBottom", ...); unknown names change nothing.
Change border_preset(std::string preset, BorderLine line, Edges edges);
// Row step -1 clears bottom, +1 top; otherwise column step -1 clears right, else left.
Change clear_border_side(int row_step, int col_step);

Change num_fmt(NumFmtCode code);
Change num_fmt_text(std::string_view text);
Change general();
Change checkbox();
// The formatting commands' JSON patch: `patched` returns the style read back after merging
// the patch into the style's JSON form, or none when the result is not a style (the copy
// then stays as it was).
Change patch(std::function<std::optional<Style>(const Style&)> patched);
// Paste formats: with `num_fmt_only` only the number format is taken; otherwise the whole
// source style, keeping the target's own code when the source's is "General".
Change paste_formats(Style source, bool num_fmt_only);
}  // namespace change

}  // namespace cellwright_model::style
