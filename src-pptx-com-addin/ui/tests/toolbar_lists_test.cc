// The toolbar's pop-up lists: option rows with their headings, the picked
// colour's form, the standard palette and the offered colour sets.
#include <gtest/gtest.h>

#include "plv_pptx_ui/set_colours.h"
#include "plv_pptx_ui/toolbar_geom.h"
#include "plv_pptx_ui/toolbar_model/lists.h"

#include "fake_kit.h"

namespace toolbar_lists_test {

using namespace fake_kit;

namespace tm = plv_pptx_ui::toolbar_model;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;
using plv_json::Value;
using plv_pptx_ui::paint::Rgba;

// list_items returns the rows and, beside them, an index from each row back to its option. The
// index is needed because headings shift the rows away from the option positions.
TEST_F(WithKit, OptionListsHeadStrokesAndBreaks) {
  // Headings are put in brackets so that one list of texts checks wording, order and which rows
  // are headings.
  auto labels = [](const std::vector<tm::ListRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.heading ? "[" + r.label + "]" : r.label);
    return out;
  };
  // The part after the bar decides the heading, and width 0 gives "None". Options c and d differ
  // in width but share the dashes 5,5, so they stand under one heading.
  auto [rows, index] = tm::list_items({{"a", Value("0|")},
                                       {"b", Value("1|")},
                                       {"c", Value("1|5,5")},
                                       {"d", Value("2|5,5")},
                                       {"e", Value("1|2,2")}},
                                      false, 7, false);
  EXPECT_EQ(labels(rows), (std::vector<std::string>{"[None]", "a", "[Solid]", "b", "[Dashed]", "c",
                                                    "d", "[Dotted]", "e"}));
  // Headings have no option, so picking one must lead nowhere. Four headings and five options make
  // nine rows, and the last row, 8, leads to option 4.
  EXPECT_EQ(index[0], std::nullopt);
  EXPECT_EQ(index[8], 4u);
  // The caller's flag is put on option rows only; headings keep 0.
  EXPECT_EQ(rows[1].flag, 7);
  EXPECT_EQ(rows[0].flag, 0);

  auto [breaks, _] = tm::list_items({{"s4", Value("slashPair|4")},
                                     {"s8", Value("slashPair|8")},
                                     {"w4", Value("wave|4")},
                                     {"big", Value("wave|256")}},
                                    false, 0, false);
  // Breaks are grouped by the name before the bar, so both wave sizes share a heading, even though
  // the larger one has no preview.
  EXPECT_EQ(labels(breaks),
            (std::vector<std::string>{"[Slashed]", "s4", "s8", "[Wave]", "w4", "big"}));
  EXPECT_EQ(breaks[4].preview->form, tm::LinePreview::Form::Wave);
  EXPECT_FALSE(breaks[5].preview);

  // With chart types asked for, no headings are added and row positions equal option positions. A
  // value that is no known chart type can still get a dash preview, and "mekko" stays a plain row.
  auto [types, __] = tm::list_items(
      {{"Bar", Value("bar")}, {"Mekko", Value("mekko")}, {"Dash", Value("5,5")}}, true, 0, true);
  EXPECT_EQ(types[0].chart_type, "bar");
  EXPECT_FALSE(types[1].chart_type);
  EXPECT_EQ(types[2].preview->form, tm::LinePreview::Form::Dashed);
}

// in_form_of writes a picked colour the way the list's own options are written, so that the new
// value has the same letter case or functional form as they do.
TEST(ToolbarModel, PickedColourTakesTheOptionsForm) {
  struct Case {
    std::vector<std::pair<std::string, Value>> options;
    const char* picked;
    const char* want;
  };
  // For the functional form the hex pairs become decimal: 1A is 26, 2B is 43 and 3C is 60, with
  // alpha 1. Spaces before the option and a doubled mark on the pick are tolerated, and digits
  // that cannot be read give black. Options that are not text are passed over, and with no options
  // the result is capital hex.
  const Case cases[] = {
      {{{"a", Value("#aabbcc")}}, "#1A2B3C", "#1a2b3c"},
      {{{"a", Value("rgba(0,0,0,1)")}}, "#1A2B3C", "rgba(26,43,60,1)"},
      {{{"a", Value("  rgb(0,0,0)")}}, "##1a2b3c", "rgba(26,43,60,1)"},
      {{{"a", Value("rgba(0,0,0,1)")}}, "#zz", "rgba(0,0,0,1)"},
      {{{"a", Value("#AABBCC")}}, "#1a2b3c", "#1A2B3C"},
      {{{"n", Value(3)}, {"a", Value("#AABBCC")}}, "#1a2b3c", "#1A2B3C"},
      {{}, "#1a2b3c", "#1A2B3C"},
  };
  for (const auto& c : cases) {
    ta::Options options;
    for (const auto& [l, v] : c.options) options.push_back({l, v});
    EXPECT_EQ(tm::in_form_of(options, c.picked), Value(c.want)) << c.picked;
  }
}

TEST(ToolbarGeom, StandardPalette) {
  const auto palette = plv_pptx_ui::toolbar_geom::standard_palette();
  // The palette is one flat list of 7 rows with 8 colours each, so row n begins at (n - 1) * 8:
  // row 3 at 16 and row 7 at 48.
  ASSERT_EQ(palette.size(), 56u);
  const std::vector<std::string> row3(palette.begin() + 16, palette.begin() + 24);
  EXPECT_EQ(row3, (std::vector<std::string>{"#DCB3B3", "#FFC7B3", "#FFF3B3", "#E6FFC1", "#BCDEFF",
                                            "#B3B3FF", "#DCB3FF", "#FFB3FF"}));
  const std::vector<std::string> row4(palette.begin() + 24, palette.begin() + 32);
  EXPECT_EQ(row4[3], "#CAFF78");
  EXPECT_EQ(row4[4], "#6DB7FF");
  const std::vector<std::string> row7(palette.begin() + 48, palette.end());
  EXPECT_EQ(row7, (std::vector<std::string>{"#460000", "#802300", "#806C00", "#578018", "#0F4880",
                                            "#000080", "#460080", "#800080"}));
  // 40 is the start of row 6, and 4 more is its fifth colour.
  EXPECT_EQ(palette[40 + 4], "#1565B3");
  EXPECT_EQ(plv_pptx_ui::toolbar_geom::rgb("#0f4880"),
            (std::array<std::uint8_t, 3>{0x0F, 0x48, 0x80}));
  // rgb is strict: it needs the mark and exactly six hex digits. Lower case is accepted, as the
  // check above shows.
  for (const char* bad : {"0F4880", "#0F488", "#0F48800", "#0G4880", ""})
    EXPECT_FALSE(plv_pptx_ui::toolbar_geom::rgb(bad)) << bad;
}

// offered_from filters the sets, groups them by place and adds the place to each name.
TEST(SetColours, OfferedSetsSortedByGroupAndLabelled) {
  const Value boot = plv_json::must_parse(R"({"chartDefaultSets": [
    {"id": "o1", "name": "Org", "place": "organization", "style": {"palette": ["#111111"]}},
    {"id": "p1", "name": "Mine", "style": {"palette": ["#222222"]}},
    {"id": "j1", "name": "Job", "place": "project", "project": {"name": "Alpha"}, "style": {"palette": ["#333333"]}},
    {"id": "p2", "name": "Also mine", "place": "personal", "style": {"title.color": "#444444"}},
    {"id": "x1", "name": "No colours", "style": {"fontFamily": "Arial"}},
    {"name": "No key", "style": {"palette": ["#555555"]}}
  ]})");
  // Personal sets come first, then organization, then project. p1 has no place and counts as
  // personal, and it stays ahead of p2 as in the input, not by name. A set without an id is
  // dropped, and so is x1, which only has a font, while a single title.color is enough to keep p2.
  const auto sets = plv_pptx_ui::set_colours::offered_from(boot);
  std::vector<std::string> seen;
  for (const auto& s : sets) seen.push_back(s.id + "=" + s.name);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "p1=Mine \xC2\xB7 Personal", "p2=Also mine \xC2\xB7 Personal",
                      "o1=Org \xC2\xB7 Organization", "j1=Job \xC2\xB7 Project: Alpha"}));
  // The style is passed on unchanged; only the name is extended.
  EXPECT_EQ(sets[0].style, plv_json::must_parse(R"({"palette": ["#222222"]})"));
  // Nothing in this program registers a source, so nothing is offered.
  ASSERT_EQ(plv_pptx_ui::set_colours::source(), nullptr);
  // With no source registered, offered gives an empty list and does not fail.
  EXPECT_TRUE(plv_pptx_ui::set_colours::offered().empty());
}

}  // namespace toolbar_lists_test
