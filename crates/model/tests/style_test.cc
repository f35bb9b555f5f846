/*
 * Pins down how colours are parsed, themed and tinted, how the style table hands out ids, and how
 * style changes behave. A change is a callable that edits a Style in place; the tests either run
 * it on a plain copy through changed(), or pass it to StyleTable::derive, which also interns the
 * result and returns its id. Tables are compared by address where sharing matters and by value
 * elsewhere. Several tests depend on insertion order, since a new style takes the next free
 * position as its id.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "cellwright_model/color.h"
#include "cellwright_model/style.h"
#include "cellwright_model/style_table.h"
#include "cellwright_model/theme.h"

namespace cellwright_model::style {
namespace style_test {

// Whitespace and leading # signs, even two, are stripped before the digits are counted. Six digits
// are taken as they are; with eight the first two are dropped, so 00aBcDeF gives ABCDEF. Seven are
// refused. "+1F2E3" has six characters, but a sign is not a hex digit, although common integer
// parsers would accept it.
TEST(ColorFromHex, Forms) {
  struct Case {
    std::string text;
    std::optional<Color> expected;
  };
  const Case cases[] = {
      {"  #1f2e3d  ", Color::rgb(0x1F2E3D)},
      {"FF1F2E3D", Color::rgb(0x1F2E3D)},
      {"##1F2E3D", Color::rgb(0x1F2E3D)},
      {"\t00aBcDeF\n", Color::rgb(0xABCDEF)},
      {"1F2E3", std::nullopt},
      {"1F2E3G", std::nullopt},
      {"#1F2E3D4", std::nullopt},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"+1F2E3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Color::from_hex(c.text), c.expected) << c.text;
}

TEST(ColorHex, ResolvesAgainstTheme) {
  const Theme theme;
  struct Case {
    Color color;
    std::optional<std::string> hex;
  };
  // The second argument of Color::theme is a tint in thousandths: 500 lightens by half, -1000
  // reaches black and 1000 white whatever the base. Slot 11 still has a colour of its own, while
  // 12 is already past the table. An automatic colour has no hex form, and output digits are upper
  // case.
  const Case cases[] = {
      {Color::theme(4, 0), "#156082"},
      {Color::automatic(), std::nullopt},
      {Color::theme(12, 0), "#000000"},
      // Past the table the base is black; lightening black by half gives 808080.
      {Color::theme(255, 500), "#808080"},
      {Color::rgb(0x0a0b0c), "#0A0B0C"},
      {Color::theme(0, -1000), "#000000"},
      {Color::theme(1, 1000), "#FFFFFF"},
      {Color::theme(11, 0), "#96607D"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The index labels a failure because the hex value may be absent.
    EXPECT_EQ(cases[i].color.hex(theme), cases[i].hex) << i;
  }
}

TEST(ApplyTint, Examples) {
  struct Case {
    Rgb8 in;
    double tint;
    Rgb8 out;
  };
  // A negative tint scales lightness L by 1 + tint; a positive one moves it towards 1, giving L *
  // (1 - tint) + tint. Grey 80 is 128/255, so at 0.5 it becomes 191.5/255, which rounds up to C0.
  const Case cases[] = {
      {{0x15, 0x60, 0x82}, 0.0, {0x15, 0x60, 0x82}},
      {{0x15, 0x60, 0x82}, -1.0, {0, 0, 0}},
      {{0x15, 0x60, 0x82}, 1.0, {255, 255, 255}},
      {{0x80, 0x80, 0x80}, 0.5, {0xC0, 0xC0, 0xC0}},
      // Pure red lightened by 0.5: L .5 -> .75, S stays 1: FF8080.
      {{0xFF, 0x00, 0x00}, 0.5, {0xFF, 0x80, 0x80}},
      // Pure blue darkened by half: L .5 -> .25: 000080.
      {{0x00, 0x00, 0xFF}, -0.5, {0x00, 0x00, 0x80}},
      // Green maximum branch: 00FF00 darkened by .5 gives 008000.
      {{0x00, 0xFF, 0x00}, -0.5, {0x00, 0x80, 0x00}},
  };
  for (const auto& c : cases) {
    const Rgb8 got = apply_tint(c.in, c.tint);
    // The casts make the channels print as numbers; byte-sized integers would be streamed as
    // characters.
    EXPECT_EQ(got, c.out) << int(got.r) << "," << int(got.g) << "," << int(got.b) << " tint " << c.tint;
  }
}

// [ColorN] counts from the palette's ninth entry; numbers outside 1..56 have no colour of it.
TEST(FormatColor, CountsFromThePalettesNinthEntry) {
  // Number 1 is itself black, so the result for 0 or 57 cannot be told apart from a real colour 1.
  const std::pair<unsigned, std::uint32_t> cases[] = {
      {1, 0x000000}, {2, 0xFFFFFF}, {3, 0xFF0000}, {10, 0x008000},
      {17, 0x9999FF}, {56, 0x333333}, {0, 0x000000}, {57, 0x000000}};
  for (const auto& [n, rgb] : cases) EXPECT_EQ(format_color_rgb(n), rgb) << n;
}

TEST(StyleTable, FreshTable) {
  StyleTable t;
  EXPECT_EQ(t.get(0), Style());
  // An unknown id falls back to the table's own entry 0; comparing addresses shows it is that very
  // object and not an equal copy.
  EXPECT_EQ(&t.get(99), &t.get(0));
  // A fresh table already holds the default style, so interning it finds id 0 and adds nothing.
  EXPECT_EQ(t.intern(Style()), 0u);
  EXPECT_EQ(t.size(), 1u);
  // An empty loaded table answers with the process default.
  const auto empty = StyleTable::from_list({});
  EXPECT_EQ(&empty.get(0), &default_style());
  EXPECT_EQ(&empty.get(7), &default_style());
}

// Copies of a table share its styles until one of them changes; a change to one copy leaves
// the others as they were, and a table moved from reads as an empty one.
TEST(StyleTable, CopiesChangeApart) {
  StyleTable a;
  Style bold;
  bold.font.bold = true;
  const StyleId b = a.intern(bold);
  StyleTable copy = a;
  // Equal addresses of the style lists mean that both tables still use the same storage.
  EXPECT_EQ(&copy.styles(), &a.styles());
  EXPECT_EQ(copy.intern(bold), b);  // found, not added: still shared
  EXPECT_EQ(&copy.styles(), &a.styles());
  Style italic;
  italic.font.italic = true;
  // The first real addition makes the copy split off. Both tables held two styles, so italic
  // becomes id 2 here and, separately, in the original below.
  const StyleId i = copy.intern(italic);
  EXPECT_NE(&copy.styles(), &a.styles());
  EXPECT_EQ(copy.size(), 3u);
  EXPECT_EQ(a.size(), 2u);
  EXPECT_EQ(a.intern(italic), i);  // the original adds it on its own
  // Equality looks at the contents: the two tables have separate storage by now.
  EXPECT_EQ(a, copy);
  StyleTable from_list = StyleTable::from_list({Style(), bold, bold});
  StyleTable shared = from_list;
  EXPECT_EQ(shared.intern(bold), 2u);  // the later equal style wins
  EXPECT_EQ(from_list.index_size(), 0u);  // the copy built its own index
  StyleTable moved = std::move(a);
  EXPECT_EQ(moved.get(b), bold);
  EXPECT_EQ(a.size(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from table reads empty
  EXPECT_EQ(a.get(7), default_style());
  // With no default style left at position 0, the first style interned into the emptied table
  // takes id 0.
  EXPECT_EQ(a.intern(bold), 0u);
}

TEST(StyleTable, InternAndDeriveShareIds) {
  StyleTable t;
  // derive copies the base style, applies the change and interns the outcome, so repeating it
  // yields the same id, and so does interning an equal style built by hand.
  const StyleId a = t.derive(0, change::bold());
  const StyleId b = t.derive(0, change::bold());
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(t.size(), 2u);
  Style bold;
  bold.font.bold = true;
  EXPECT_EQ(t.intern(bold), a);
  EXPECT_EQ(t.size(), 2u);
  // An invalid base derives from style 0.
  EXPECT_EQ(t.derive(12345, change::bold()), a);
  // A different change is a new id; equal sizes of different sign share one style.
  Style neg;
  // The two zeros compare equal but differ in their bits, so a hash over raw bytes would store
  // both. The final size of 3 is the default, bold and one zero-size style.
  neg.font.size = -0.0f;
  Style pos;
  pos.font.size = 0.0f;
  const StyleId z = t.intern(neg);
  EXPECT_EQ(t.intern(pos), z);
  EXPECT_EQ(t.size(), 3u);
}

TEST(StyleTable, LoadedListIndexesOnFirstIntern) {
  Style italic;
  italic.font.italic = true;
  Style red;
  red.font.color = Color::rgb(0xFF0000);
  auto t = StyleTable::from_list({Style(), italic, red});
  // Loading does not build the index. The first intern does, covering all three entries, and then
  // finds red at its loaded position instead of appending it.
  EXPECT_EQ(t.index_size(), 0u);
  EXPECT_EQ(t.intern(red), 2u);
  EXPECT_EQ(t.size(), 3u);
  EXPECT_EQ(t.index_size(), 3u);

  // With duplicates in the list the later position wins.
  auto dup = StyleTable::from_list({Style(), italic, italic});
  dup.rebuild_index();
  EXPECT_EQ(dup.intern(italic), 2u);
  EXPECT_NE(dup, t);

  // Here italic occupies id 0, so the plain Style is an ordinary newcomer and gets id 1.
  auto w = StyleTable::with_default(italic);
  EXPECT_EQ(w.get(0), italic);
  EXPECT_EQ(w.intern(Style()), 1u);
}

// Tens of thousands of styles (the index grows many times over, and styles that differ in one
// field only crowd together): each keeps its id, an equal style finds it from a copy of the
// table, and a list with duplicates indexes each at its later position.
TEST(StyleTable, ManyStylesKeepTheirIds) {
  // Size and indent together encode i: for 1203 the size is 4, the indent 3, and bold is set
  // because 1203 divides by 3. The pair repeats only after 400 * 200 values, so all styles below
  // are distinct.
  const auto nth = [](int i) {
    Style s;
    s.font.size = static_cast<float>(1 + i % 400);
    s.align.indent = static_cast<std::uint8_t>(i / 400 % 200);
    s.font.bold = i % 3 == 0;
    return s;
  };
  constexpr int kStyles = 30000;
  StyleTable t;
  std::vector<StyleId> ids;
  for (int i = 0; i < kStyles; ++i) ids.push_back(t.intern(nth(i)));
  // Style 11 points, no indent, not bold is the default style.
  EXPECT_EQ(ids[10], 0u);
  // One generated style is the default already present, so the total is exactly kStyles and not
  // one more.
  EXPECT_EQ(t.size(), static_cast<std::size_t>(kStyles));
  EXPECT_EQ(t.index_size(), t.size());
  const StyleTable copy = t;
  StyleTable again = copy;
  for (int i = 0; i < kStyles; ++i) {
    // ASSERT ends the test at the first mismatch, which avoids thousands of repeated failures.
    ASSERT_EQ(again.intern(nth(i)), ids[i]) << i;
    ASSERT_EQ(t.get(ids[i]), nth(i)) << i;
  }
  EXPECT_EQ(&again.styles(), &copy.styles());  // nothing added, so nothing copied
  std::vector<Style> list(t.styles());
  // Appends ids 1 to 1000 a second time, at positions 30000 to 30999. The iterators come from t
  // because inserting may reallocate list.
  list.insert(list.end(), t.styles().begin() + 1, t.styles().begin() + 1001);
  StyleTable loaded = StyleTable::from_list(list);
  loaded.rebuild_index();
  // The list has 31000 entries, but the index counts distinct styles, so it stays at 30000.
  EXPECT_EQ(loaded.index_size(), t.size());
  for (int i = 0; i < kStyles; ++i) {
    // A repeated style is found at its appended position: id 1 becomes 30000 and id 1000 becomes
    // 30999. Id 0 and those above 1000 were not repeated and keep their place.
    const StyleId want = ids[i] >= 1 && ids[i] <= 1000 ? ids[i] + kStyles - 1 : ids[i];
    ASSERT_EQ(loaded.intern(nth(i)), want) << i;
  }
}

TEST(StyleTable, NumberFormatCodesAreShared) {
  StyleTable t;
  const StyleId a = t.derive(0, change::num_fmt_text("0.00%"));
  // Joining the text at run time gives it different storage from the literal, so the ids can match
  // only by content.
  const StyleId b = t.derive(0, change::num_fmt_text(std::string("0.00") + "%"));
  EXPECT_EQ(a, b);
  const Style copy = t.get(a);
  EXPECT_TRUE(copy.num_fmt.same_handle(t.get(a).num_fmt));
  // Going back to General makes the style equal to the default again, hence id 0.
  EXPECT_EQ(t.derive(a, change::general()), 0u);
  EXPECT_TRUE(Style().num_fmt.same_handle(NumFmtCode("General")));
}

// Applies a change without a table, so a test can inspect the resulting fields directly; base is
// left untouched.
Style changed(const Style& base, const Change& c) {
  Style s = base;
  c(s);
  return s;
}

TEST(Derive, IndentStep) {
  struct Case {
    std::uint8_t indent;
    HAlign h;
    int step;
    std::uint8_t want_indent;
    HAlign want_h;
  };
  // The sum is held within 0 to 250, so 249 + 5 stops at 250, and 2 - 3 gives 0 where 8-bit
  // unsigned arithmetic would wrap to 255. If the new indent is above 0, an alignment other than
  // Left, Right or Distributed turns into Left; at 0 the alignment is kept.
  const Case cases[] = {
      {2, HAlign::General, -3, 0, HAlign::General},
      {0, HAlign::Right, 1, 1, HAlign::Right},
      {0, HAlign::General, 1, 1, HAlign::Left},
      {0, HAlign::Center, 2, 2, HAlign::Left},
      {0, HAlign::Fill, 1, 1, HAlign::Left},
      {0, HAlign::Justify, 1, 1, HAlign::Left},
      {0, HAlign::CenterAcross, 1, 1, HAlign::Left},
      {0, HAlign::Distributed, 1, 1, HAlign::Distributed},
      {249, HAlign::Left, 5, 250, HAlign::Left},
      {3, HAlign::Center, -3, 0, HAlign::Center},  // sum 0 is not above 0
      {250, HAlign::General, -1000000, 0, HAlign::General},
  };
  for (const auto& c : cases) {
    Style s;
    s.align.indent = c.indent;
    s.align.h = c.h;
    const Style r = changed(s, change::indent_step(c.step));
    EXPECT_EQ(r.align.indent, c.want_indent) << int(c.indent) << " " << c.step;
    EXPECT_EQ(r.align.h, c.want_h) << int(c.indent) << " " << c.step;
  }
}

TEST(Derive, BorderPresets) {
  const BorderLine line{BorderStyle::Thin, Color::rgb(0x112233)};
  const BorderLine thick{BorderStyle::Thick, Color::rgb(0x112233)};
  const BorderLine dbl{BorderStyle::Double, Color::rgb(0x112233)};
  const BorderLine none{};
  using E = change::Edges;
  // The flags tell which borders of the selection the cell touches: all four for a single selected
  // cell, two for a corner, none for an interior cell.
  const E all_edges{true, true, true, true};
  const E top_left{true, false, true, false};
  const E middle{false, false, false, false};
  struct Case {
    std::string preset;
    E edges;
    Borders want;  // left, right, top, bottom, diag_down, diag_up
  };
  // Outer presets draw a side where the cell touches that border of the selection, inner ones
  // where it does not, and "all" ignores the flags. So "inside" on the top left cell gives right
  // and bottom. Thick and double presets swap the line style but keep its colour. An unknown name
  // draws nothing.
  const Case cases[] = {
      {"all", middle, {line, line, line, line, none, none}},
      {"outside", top_left, {line, none, line, none, none, none}},
      {"outside", middle, {}},
      {"thickOutside", all_edges, {thick, thick, thick, thick, none, none}},
      {"inside", all_edges, {}},
      {"inside", top_left, {none, line, none, line, none, none}},
      {"insideHorizontal", middle, {none, none, line, line, none, none}},
      {"insideVertical", top_left, {none, line, none, none, none, none}},
      {"top", top_left, {none, none, line, none, none, none}},
      {"bottom", top_left, {}},
      {"left", top_left, {line, none, none, none, none, none}},
      {"right", all_edges, {none, line, none, none, none, none}},
      {"topBottom", all_edges, {none, none, line, line, none, none}},
      {"thickBottom", all_edges, {none, none, none, thick, none, none}},
      {"doubleBottom", all_edges, {none, none, none, dbl, none, none}},
      {"topThickBottom", all_edges, {none, none, line, thick, none, none}},
      {"topDoubleBottom", top_left, {none, none, line, none, none, none}},
      {"diagonalDown", middle, {none, none, none, none, line, none}},
      {"diagonalUp", middle, {none, none, none, none, none, line}},
      {"sideways", all_edges, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(changed(Style(), change::border_preset(c.preset, line, c.edges)).borders, c.want) << c.preset;
  }
  // "none" clears every line, diagonals included.
  Style full;
  // Starting with every line set makes both clearing and keeping visible.
  full.borders = Borders{line, line, line, line, line, line};
  EXPECT_EQ(changed(full, change::border_preset("none", line, middle)).borders, Borders());
  // "inside" on a single-cell selection keeps whatever was there.
  EXPECT_EQ(changed(full, change::border_preset("inside", thick, all_edges)).borders, full.borders);
}

TEST(Derive, ClearOneSide) {
  const BorderLine line{BorderStyle::Medium, Color::theme(3)};
  Style full;
  full.borders = Borders{line, line, line, line, line, line};
  struct Case {
    int drow, dcol;
    BorderLine Borders::*cleared;
  };
  // The cleared side is the one facing back towards offset 0: a cell one row up loses its bottom,
  // one column right its left. A row offset takes precedence, so (-1, 1) clears just the bottom,
  // and (0, 0) ends up at left.
  const Case cases[] = {
      {-1, 0, &Borders::bottom}, {1, 0, &Borders::top},  {-1, 1, &Borders::bottom},
      {0, -1, &Borders::right},  {0, 1, &Borders::left}, {0, 0, &Borders::left},
  };
  for (const auto& c : cases) {
    Borders want = full.borders;
    // The member pointer picks the one side expected to change; the other five must survive.
    want.*c.cleared = BorderLine();
    EXPECT_EQ(changed(full, change::clear_border_side(c.drow, c.dcol)).borders, want) << c.drow << "," << c.dcol;
  }
}

TEST(Derive, FillHyperlinkCheckboxAndPaste) {
  const Style filled = changed(Style(), change::fill_color(Color::theme(5, -250)));
  EXPECT_EQ(filled.fill, (Fill{PatternType::Solid, Color::theme(5, -250), Color()}));
  // Setting a default Color removes the whole fill, pattern included, rather than leaving a solid
  // pattern without a colour.
  EXPECT_EQ(changed(filled, change::fill_color(Color())).fill, Fill());

  const Style link = changed(Style(), change::hyperlink());
  EXPECT_EQ(link.font.color, Color::theme(10, 0));
  EXPECT_EQ(link.font.underline, Underline::Single);

  const Style box = changed(Style(), change::checkbox());
  EXPECT_EQ(box.num_fmt.text(), "checkbox");
  EXPECT_EQ(box.align.h, HAlign::Center);

  // Source and target differ in bold, italic and number format, so each checked field shows which
  // of them it came from.
  Style source;
  source.font.bold = true;
  Style target;
  target.num_fmt = NumFmtCode("0.0");
  target.font.italic = true;
  // Whole style, but a General source keeps the target's own code.
  const Style pasted = changed(target, change::paste_formats(source, false));
  EXPECT_TRUE(pasted.font.bold);
  EXPECT_FALSE(pasted.font.italic);
  EXPECT_EQ(pasted.num_fmt.text(), "0.0");
  source.num_fmt = NumFmtCode("#,##0");
  EXPECT_EQ(changed(target, change::paste_formats(source, false)).num_fmt.text(), "#,##0");
  // With true, just the number format is taken over and the target's font stays.
  const Style only = changed(target, change::paste_formats(source, true));
  EXPECT_EQ(only.num_fmt.text(), "#,##0");
  EXPECT_TRUE(only.font.italic);
  EXPECT_FALSE(only.font.bold);
}

TEST(Derive, PatchKeepsCopyWhenResultIsNotAStyle) {
  StyleTable t;
  const StyleId red = t.derive(0, change::font_color(Color::rgb(0xFF0000)));
  // When the callback returns no style, the copy stays as it was, and interning it leads back to
  // the id of the base.
  const StyleId same = t.derive(red, change::patch([](const Style&) { return std::optional<Style>(); }));
  EXPECT_EQ(same, red);
  // A returned style replaces the copy as a whole; red survives because the callback starts from
  // the style it was given.
  const StyleId big = t.derive(red, change::patch([](const Style& s) {
    Style r = s;
    r.font.size = 20;
    return std::optional<Style>(r);
  }));
  EXPECT_EQ(t.get(big).font.size, 20.0f);
  EXPECT_EQ(t.get(big).font.color, Color::rgb(0xFF0000));
}

TEST(StyleNames, RoundTrip) {
  // The casts rely on enumerators numbered from 0 without gaps. The bounds are written out, so an
  // enumerator added at the end is not covered until its loop is extended.
  for (int i = 0; i < 19; ++i) {
    const auto p = static_cast<PatternType>(i);
    EXPECT_EQ(parse_pattern_type(name_of(p)), p);
  }
  for (int i = 0; i < 14; ++i) {
    const auto b = static_cast<BorderStyle>(i);
    EXPECT_EQ(parse_border_style(name_of(b)), b);
  }
  EXPECT_EQ(name_of(HAlign::CenterAcross), "CenterAcross");
  EXPECT_EQ(name_of(PatternType::Gray0625), "Gray0625");
  EXPECT_EQ(parse_v_align("Distributed"), VAlign::Distributed);
  // Parsing is case-sensitive: the lower-case spelling is refused instead of matching Center.
  EXPECT_EQ(parse_h_align("center"), std::nullopt);
  EXPECT_EQ(parse_underline("DoubleAccounting"), Underline::DoubleAccounting);
}

}  // namespace
}  // namespace cellwright_model::style
