/*
 * Gives each distinct style a small id, its position in a list, and builds changed styles from
 * existing ones. intern() finds a style through a hash index with open addressing and adds it when
 * it is new; derive() copies a style, runs a Change on the copy and interns the result. Copies of
 * a table can share one Data until own() separates them before a write. The functions in the
 * change namespace return closures that hold their arguments by value, so they can be kept and run
 * on many styles.
 */
#include "cellwright_model/style_table.h"

#include <algorithm>
#include <utility>

namespace cellwright_model::style {

namespace {
// The slot bits of a style's hash, mixed so that the low bits the slots are picked by depend
// on all of it.
std::uint32_t slot_hash(std::size_t h) {
  // The upper half of the product is kept because its bits depend on the low and the high bits of
  // h, while the lowest bits of a product depend on the lowest bits of h alone.
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(h) * 0x9E3779B97F4A7C15ull) >> 32);
}
}  // namespace

StyleTable::StyleTable() : d_(std::make_shared<Data>()) {
  d_->styles.push_back(Style());
  add_to_index(*d_, d_->styles.front(), 0);
}

// The constructor has already listed and indexed a plain Style, so both list and index are emptied
// before the given style takes id 0.
StyleTable StyleTable::with_default(Style style) {
  StyleTable t;
  Data& d = *t.d_;
  d.styles.clear();
  d.index.clear();
  d.indexed = 0;
  d.styles.push_back(std::move(style));
  add_to_index(d, d.styles.front(), 0);
  return t;
}

// Keeps the list as given, repeats included, so that ids equal the positions in it. The index
// stays empty with indexed at 0, which makes the first intern() build it.
StyleTable StyleTable::from_list(std::vector<Style> styles) {
  StyleTable t;
  t.d_->styles = std::move(styles);
  t.d_->index.clear();
  t.d_->indexed = 0;
  return t;
}

// A table without data reads as an empty list, so readers need no null check.
const StyleTable::Data& StyleTable::data() const {
  static const Data* const kEmpty = new Data();
  return d_ ? *d_ : *kEmpty;
}

StyleTable::Data& StyleTable::own() {
  if (!d_)
    d_ = std::make_shared<Data>();
  else if (d_.use_count() > 1)
    d_ = std::make_shared<Data>(*d_);
  return *d_;
}

// An id past the end falls back to the first style, and an empty list to the default style. The
// reference can dangle once the list grows.
const Style& StyleTable::get(StyleId id) const {
  const auto& styles = data().styles;
  if (styles.empty()) return default_style();
  if (id >= styles.size()) return styles.front();
  return styles[id];
}

// Returns the slot that holds an equal style, or the empty slot where it belongs. The index must
// not be empty and its size must be a power of two for the mask to work. The loop ends because
// grow_index() leaves at least a quarter of the slots free. Comparing the stored hash first spares
// most full style comparisons.
StyleTable::Slot& StyleTable::probe(Data& d, const Style& style, std::uint32_t hash) {
  const std::size_t mask = d.index.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = d.index[at];
    if (slot.id1 == 0 || (slot.hash == hash && d.styles[slot.id1 - 1] == style)) return slot;
  }
}

// Makes room for n entries at no more than three quarters full: 12 fit in 16 slots, while 13 need
// 32. Entries are placed again by their stored hash, without hashing or comparing styles, since
// those in the index already differ from one another.
void StyleTable::grow_index(Data& d, std::size_t n) {
  std::size_t slots = 16;
  while (slots / 4 * 3 < n) slots *= 2;
  if (slots <= d.index.size()) return;
  std::vector<Slot> old = std::exchange(d.index, std::vector<Slot>(slots));
  const std::size_t mask = slots - 1;
  for (const Slot& s : old) {
    if (s.id1 == 0) continue;
    std::size_t at = s.hash & mask;
    while (d.index[at].id1 != 0) at = (at + 1) & mask;
    d.index[at] = s;
  }
}

void StyleTable::add_to_index(Data& d, const Style& style, StyleId id) {
  grow_index(d, d.indexed + 1);
  const std::uint32_t h = slot_hash(style.hash());
  Slot& slot = probe(d, style, h);
  // indexed counts filled slots, not styles: an equal style takes over the slot with its own id
  // and leaves the count alone.
  if (slot.id1 == 0) ++d.indexed;
  // Ids are stored one higher because 0 marks an empty slot.
  slot = Slot{h, id + 1};
}

StyleId StyleTable::intern(const Style& style) {
  // A list that came in without an index gets one first, or its styles would be added a second
  // time.
  if (data().indexed == 0 && !data().styles.empty()) rebuild_index();
  const std::uint32_t h = slot_hash(style.hash());
  // Looked up in the shared list; only a new style makes the table its own.
  if (d_ && !d_->index.empty())
    if (const Slot& found = probe(*d_, style, h); found.id1 != 0) return found.id1 - 1;
  Data& d = own();
  const auto id = static_cast<StyleId>(d.styles.size());
  d.styles.push_back(style);
  // Growth comes before the probe, since it replaces the slot array and would leave an earlier
  // slot reference dangling.
  grow_index(d, d.indexed + 1);
  probe(d, style, h) = Slot{h, id + 1};
  ++d.indexed;
  return id;
}

// n is the total number of styles to make room for, not the number to add.
void StyleTable::reserve(std::size_t n) {
  Data& d = own();
  d.styles.reserve(n);
  grow_index(d, n);
}

void StyleTable::rebuild_index() {
  Data& d = own();
  d.index.clear();
  d.indexed = 0;
  // Sized once for the whole list, so the calls below do not grow it step by step.
  grow_index(d, d.styles.size());
  // With equal styles in the list the later position wins.
  for (std::size_t i = 0; i < d.styles.size(); ++i)
    add_to_index(d, d.styles[i], static_cast<StyleId>(i));
}

StyleId StyleTable::derive(StyleId base, const Change& change) {
  // Works on a copy, because the stored style may be in use under its id and intern() may move the
  // list. An empty change gives back the id of a style equal to the base.
  Style copy = get(base);
  if (change) change(copy);
  return intern(copy);
}

namespace change {
namespace {
const BorderLine kNoLine{};
}

Change font_name(std::string name) {
  return [name = std::move(name)](Style& s) { s.font.name = name; };
}
Change font_size(float size) {
  return [size](Style& s) { s.font.size = size; };
}
Change bold() {
  return [](Style& s) { s.font.bold = true; };
}
Change underline(Underline kind) {
  return [kind](Style& s) { s.font.underline = kind; };
}
Change font_color(Color color) {
  return [color](Style& s) { s.font.color = color; };
}
Change hyperlink() {
  return [](Style& s) {
    s.font.color = Color::theme(10, 0);
    s.font.underline = Underline::Single;
  };
}
Change h_align(HAlign h) {
  return [h](Style& s) { s.align.h = h; };
}
Change center() { return h_align(HAlign::Center); }
Change v_align(VAlign v) {
  return [v](Style& s) { s.align.v = v; };
}
Change wrap() {
  return [](Style& s) { s.align.wrap = true; };
}
Change rotation(std::int16_t angle) {
  return [angle](Style& s) { s.align.rotation = angle; };
}
// The sum is clamped to 0..250, so indent 249 with step 5 gives 250 and indent 1 with step -3
// gives 0. When some indent remains, the listed alignments turn to Left, while Left, Right and
// Distributed stay.
Change indent_step(int step) {
  return [step](Style& s) {
    const long long sum = static_cast<long long>(s.align.indent) + step;
    s.align.indent = static_cast<std::uint8_t>(std::clamp<long long>(sum, 0, 250));
    if (sum > 0) {
      switch (s.align.h) {
        case HAlign::General:
        case HAlign::Center:
        case HAlign::Fill:
        case HAlign::Justify:
        case HAlign::CenterAcross:
          s.align.h = HAlign::Left;
          break;
        default:
          break;
      }
    }
  };
}
// Replaces the whole fill, a gradient included; an automatic color means no fill at all.
Change fill_color(Color color) {
  return [color](Style& s) {
    if (color.is_auto()) {
      s.fill = Fill{};
    } else {
      s.fill = Fill{PatternType::Solid, color, Color::automatic()};
    }
  };
}
Change borders(Borders b) {
  return [b](Style& s) { s.borders = b; };
}

// e tells which sides of this cell lie on the edge of the block being formatted. For the top left
// cell of a 2 by 2 block, "outside" sets top and left and "inside" sets right and bottom. Sides
// that a preset does not set keep their lines, and an unknown preset changes nothing.
Change border_preset(std::string preset, BorderLine line, Edges e) {
  return [preset = std::move(preset), line, e](Style& s) {
    Borders& b = s.borders;
    // The thick and double lines take only the color of line; its style is not used for them.
    const BorderLine thick{BorderStyle::Thick, line.color};
    const BorderLine dbl{BorderStyle::Double, line.color};
    if (preset == "all") {
      b.left = b.right = b.top = b.bottom = line;
    } else if (preset == "none") {
      // Clears the diagonals too, which "all" leaves alone.
      b = Borders{};
    } else if (preset == "outside" || preset == "thickOutside") {
      const BorderLine& l = preset == "outside" ? line : thick;
      if (e.top) b.top = l;
      if (e.bottom) b.bottom = l;
      if (e.left) b.left = l;
      if (e.right) b.right = l;
    } else if (preset == "inside") {
      if (!e.top) b.top = line;
      if (!e.bottom) b.bottom = line;
      if (!e.left) b.left = line;
      if (!e.right) b.right = line;
    } else if (preset == "insideHorizontal") {
      if (!e.top) b.top = line;
      if (!e.bottom) b.bottom = line;
    } else if (preset == "insideVertical") {
      if (!e.left) b.left = line;
      if (!e.right) b.right = line;
    } else if (preset == "top") {
      if (e.top) b.top = line;
    } else if (preset == "bottom") {
      if (e.bottom) b.bottom = line;
    } else if (preset == "left") {
      if (e.left) b.left = line;
    } else if (preset == "right") {
      if (e.right) b.right = line;
    } else if (preset == "topBottom") {
      if (e.top) b.top = line;
      if (e.bottom) b.bottom = line;
    } else if (preset == "thickBottom") {
      if (e.bottom) b.bottom = thick;
    } else if (preset == "doubleBottom") {
      if (e.bottom) b.bottom = dbl;
    } else if (preset == "topThickBottom") {
      if (e.top) b.top = line;
      if (e.bottom) b.bottom = thick;
    } else if (preset == "topDoubleBottom") {
      if (e.top) b.top = line;
      if (e.bottom) b.bottom = dbl;
    } else if (preset == "diagonalDown") {
      b.diag_down = line;
    } else if (preset == "diagonalUp") {
      b.diag_up = line;
    }
  };
}

// Clears the side that faces back along the step: with row_step -1 the cell lies above the
// starting cell, and its bottom is the edge they share. The row step is tested first, and any
// other pair of steps ends at the left side.
Change clear_border_side(int row_step, int col_step) {
  return [row_step, col_step](Style& s) {
    if (row_step == -1) {
      s.borders.bottom = kNoLine;
    } else if (row_step == 1) {
      s.borders.top = kNoLine;
    } else if (col_step == -1) {
      s.borders.right = kNoLine;
    } else {
      s.borders.left = kNoLine;
    }
  };
}

Change num_fmt(NumFmtCode code) {
  return [code = std::move(code)](Style& s) { s.num_fmt = code; };
}
Change num_fmt_text(std::string_view text) { return num_fmt(NumFmtCode(std::string(text))); }
Change general() { return num_fmt(NumFmtCode()); }
Change checkbox() {
  return [](Style& s) {
    s.num_fmt = NumFmtCode("checkbox");
    s.align.h = HAlign::Center;
  };
}
// An empty function, or one that returns none, leaves the style unchanged.
Change patch(std::function<std::optional<Style>(const Style&)> patched) {
  return [patched = std::move(patched)](Style& s) {
    if (!patched) return;
    if (auto r = patched(s)) s = std::move(*r);
  };
}
Change paste_formats(Style source, bool num_fmt_only) {
  return [source = std::move(source), num_fmt_only](Style& s) {
    if (num_fmt_only) {
      s.num_fmt = source.num_fmt;
      return;
    }
    // Saved before the assignment overwrites it, so that a source with the general format does not
    // wipe out the target's number format. With num_fmt_only set, the general format is copied
    // like any other.
    NumFmtCode own = s.num_fmt;
    s = source;
    if (source.num_fmt.is_general()) s.num_fmt = own;
  };
}

}  // namespace change
}  // namespace cellwright_model::style
