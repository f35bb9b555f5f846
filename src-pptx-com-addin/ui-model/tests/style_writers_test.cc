// The label, axis label, gridline and quick style writers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/axis_label_style.h"
#include "plv_pptx_ui_model/menus/gridline_style.h"
#include "plv_pptx_ui_model/menus/label_style.h"
#include "plv_pptx_ui_model/menus/parse_float.h"
#include "plv_pptx_ui_model/menus/quick_style.h"

namespace style_writers_test {

using plv_json::Value;
using plv_pptx_ui_model::commands::Command;
using plv_pptx_ui_model::commands::Edit;
using plv_pptx_ui_model::commands::Edits;
namespace menus = plv_pptx_ui_model::menus;
namespace ls = plv_pptx_ui_model::menus::label_style;
namespace als = plv_pptx_ui_model::menus::axis_label_style;
namespace gs = plv_pptx_ui_model::menus::gridline_style;
namespace qs = plv_pptx_ui_model::menus::quick_style;

// Lets each test state its document as a JSON literal, so the expected edits can be read against
// it.
Value doc(std::string_view text) { return plv_json::must_parse(text); }

// The reference points into the command, so the command must outlive it. A body that holds
// something other than Edits makes std::get throw, which fails the test.
const std::vector<Edit>& edits_of(const Command& c) { return std::get<Edits>(c.body).edits; }

// The edits of a command as "path=value" lines.
std::string edits_text(const Command& c) {
  std::string out;
  // One line per edit keeps the number and order of edits part of the comparison. Object keys come
  // out sorted, so the expected strings list "fontWeight" before "visible" whatever order the
  // document was written in.
  for (const Edit& e : edits_of(c)) out += e.path + "=" + plv_json::dump(e.value) + "\n";
  return out;
}

// ---- label style ------------------------------------------------------------------

constexpr const char* kThreeLabels = R"({"chartType":"stackedBar",
  "seriesData":[["", "a", "b", "c"], ["s", 1, 2, 3]],
  "annotations":{"dataLabels":{"visible":true}},"bar":{"series":[]}})";

// Follows one label through two commands: bold creates an override, then normal removes it again
// and settles the group style.
TEST(LabelStyle, OneLabelThenBackToTheGroup) {
  const Value d0 = doc(kThreeLabels);
  const std::vector<std::string> one = {"dataLabel-1-0"};
  // The first number of the id is the point and the second the series: "dataLabel-1-0" lands in
  // bar.series[0] under overrides "1". The series list starts empty and gains the entry it needs.
  // The closing 3 and 1 count points and series, so one label of three is selected here.
  auto bold = ls::command(d0, ls::Family::DataLabels, "fontWeight", "bold", one, 3, 1);
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->kind, Command::Kind::DataLabelStyle);
  EXPECT_TRUE(bold->writes.empty());
  EXPECT_EQ(edits_text(*bold),
            "bar.series=[{\"overrides\":{\"1\":{\"dataLabel\":{\"fontWeight\":\"bold\"}}}}]\n");

  Value d1 = d0;
  // The first command made a single edit, so applying edit 0 to a copy gives the full state that
  // the second command starts from.
  plv_pptx_ui_model::commands::apply(d1, edits_of(*bold)[0]);
  auto normal = ls::command(d1, ls::Family::DataLabels, "fontWeight", "normal", one, 3, 1);
  ASSERT_TRUE(normal);
  // The override equals the group's "normal" and goes; all three share it,
  // so the group takes it.
  EXPECT_EQ(edits_text(*normal),
            "annotations.dataLabels={\"fontWeight\":\"normal\",\"visible\":true}\n"
            "bar.series=[{\"overrides\":{\"1\":{\"dataLabel\":{}}}}]\n");
}

// Covers the whole group at once, then part of a group in the totals family.
TEST(LabelStyle, AllLabelsAndSeveralTotals) {
  const Value d0 = doc(kThreeLabels);
  const std::vector<std::string> all = {"dataLabel-0-0", "dataLabel-1-0", "dataLabel-2-0"};
  // The three ids are all of the 3 x 1 labels, so the value goes to annotations.dataLabels and
  // bar.series gets no edit. The colour is stored in lower case.
  auto red = ls::command(d0, ls::Family::DataLabels, "fontColor", "RGBA(214,39,40,1)", all, 3, 1);
  ASSERT_TRUE(red);
  EXPECT_EQ(edits_text(*red),
            "annotations.dataLabels={\"fontColor\":\"rgba(214,39,40,1)\",\"visible\":true}\n");

  const Value totals = doc(R"({"annotations":{"totals":{"visible":true}}})");
  // The dataLabel id belongs to the other family and is passed over when totals are styled: only
  // totals 1 and 3 receive an override.
  const std::vector<std::string> two = {"totalLabel-1", "totalLabel-3", "dataLabel-0-0"};
  // Two totals out of four are neither a single label nor the whole group, hence Several.
  const auto scope = ls::scope_of(ls::Family::TotalLabels, two, 4, 2);
  ASSERT_TRUE(scope);
  EXPECT_EQ(scope->scope, ls::Scope::Several);
  // Overrides of totals sit inside annotations.totals, keyed by the number in the id, and not
  // under bar.series as for data labels. The existing "visible" is carried along because the edit
  // replaces the whole object.
  auto italic = ls::command(totals, ls::Family::TotalLabels, "fontStyle", "italic", two, 4, 2);
  ASSERT_TRUE(italic);
  EXPECT_EQ(italic->kind, Command::Kind::TotalLabelStyle);
  EXPECT_EQ(
      edits_text(*italic),
      "annotations.totals={\"overrides\":{\"1\":{\"fontStyle\":\"italic\"},\"3\":{\"fontStyle\":"
      "\"italic\"}},\"visible\":true}\n");
}

TEST(LabelStyle, RefusalsAndEdges) {
  const Value d0 = doc(kThreeLabels);
  const std::vector<std::string> one = {"dataLabel-2-0"};
  // This writer refuses fontFamily and fontSize outright. The axis label writer differs: it
  // accepts fontSize and merely skips the tidying.
  EXPECT_FALSE(ls::command(d0, ls::Family::DataLabels, "fontFamily", "Arial", one, 3, 1));
  EXPECT_FALSE(ls::command(d0, ls::Family::DataLabels, "fontSize", 12, one, 3, 1));
  // This document has neither annotations.dataLabels nor a series list, so there is nothing to
  // hang the style on.
  EXPECT_FALSE(
      ls::command(doc(R"({"bar":{}})"), ls::Family::DataLabels, "fontWeight", "bold", one, 3, 1));
  // The selection holds ids of the other family only, which leaves no target.
  EXPECT_FALSE(ls::command(d0, ls::Family::DataLabels, "fontWeight", "bold",
                           std::vector<std::string>{"totalLabel-1"}, 3, 1));
  // No labels counted: the write happens without any clean-up.
  auto uncounted = ls::command(d0, ls::Family::DataLabels, "fontWeight", "normal", one, 0, 0);
  ASSERT_TRUE(uncounted);
  // With counts of 3 and 1 a "normal" that equals the group's is dropped, as in the first test.
  // With counts of zero it stays in the override.
  EXPECT_EQ(edits_text(*uncounted),
            "bar.series=[{\"overrides\":{\"2\":{\"dataLabel\":{\"fontWeight\":\"normal\"}}}}]\n");
  // An overrides list shorter than the point grows with nulls.
  const Value listed = doc(R"({"seriesData":[["", "a", "b", "c"], ["s", 1, 2, 3]],
    "annotations":{"dataLabels":{}},"bar":{"series":[{"overrides":[{"dataLabel":{"fontStyle":"italic"}}]}]}})");
  // Overrides may be a list as well as an object. Point 2 in a list of length 1 needs one null at
  // position 1, and the list form is kept.
  auto grown = ls::command(listed, ls::Family::DataLabels, "fontStyle", "italic", one, 3, 1);
  ASSERT_TRUE(grown);
  EXPECT_EQ(
      edits_text(*grown),
      "bar.series=[{\"overrides\":[{\"dataLabel\":{\"fontStyle\":\"italic\"}},null,{\"dataLabel\":"
      "{\"fontStyle\":\"italic\"}}]}]\n");

  // An empty text means that the key has no canonical form.
  struct Case {
    const char* key;
    Value value;
    std::optional<std::string> text;
  };
  // Equal styles can be spelled in several ways, and overrides are compared in canonical form. So
  // 700 and "700" are both bold, an unknown weight is normal, a blank colour is black, and other
  // colours are trimmed and put in lower case.
  const Case cases[] = {
      {"fontWeight", 700, "bold"},
      {"fontWeight", "700", "bold"},
      {"fontWeight", "lighter", "normal"},
      {"fontStyle", "oblique", "italic"},
      {"textDecoration", "overline underline", "underline"},
      {"textDecoration", true, "none"},
      {"fontColor", "  ", "black"},
      {"fontColor", " #ABC ", "#abc"},
      {"fontSize", 12, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ls::normalize(c.key, &c.value), c.text) << c.key;

  // Ids: "total" is the total marker, a bad part counts as 0.
  const auto parsed = ls::scope_of(
      ls::Family::DataLabels, std::vector<std::string>{"dataLabel-3-total", "dataLabel-x"}, 5, 5);
  ASSERT_TRUE(parsed);
  // Targets are (point, series) pairs in the order of the ids. The first is point 3 with the total
  // marker, and "dataLabel-x" gives 0 for its bad part and also for its missing one.
  EXPECT_EQ(parsed->targets[0].second, ls::kTotal);
  EXPECT_EQ(parsed->targets[1].first, 0u);
  EXPECT_EQ(parsed->targets[1].second, 0u);
}

// ---- axis label style -------------------------------------------------------------

TEST(AxisLabelStyle, KeysAndScopes) {
  // When parses is false the remaining fields are not compared.
  struct Case {
    const char* id;
    bool parses;
    std::string axis;
    std::uint64_t index;
    std::string text;
  };
  // The text is everything after the index, so its own dashes survive: "bottom-2-Q3-2024" is index
  // 2 with text "Q3-2024". A missing text is allowed, a missing or non-numeric index is not. In
  // "left--1-5" the index part is empty, so the key is refused.
  const Case cases[] = {
      {"axisLabel-left-0-20", true, "left", 0, "20"},
      {"axisLabel-bottom-2-Q3-2024", true, "bottom", 2, "Q3-2024"},
      {"axisLabel-left-3", true, "left", 3, ""},
      {"axisLabel-left-+4-x", true, "left", 4, "x"},
      {"axisLabel-left-x-5", false, "", 0, ""},
      {"axisLabel-left--1-5", false, "", 0, ""},
      {"axisLabel-left", false, "", 0, ""},
      {"gridLine-left-3", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    const auto parsed = als::parse_key(c.id);
    // Stops the test on a mismatch, so the dereferences below are reached only with a parsed key.
    ASSERT_EQ(parsed.has_value(), c.parses) << c.id;
    if (!parsed) continue;
    EXPECT_EQ(parsed->first, c.axis);
    EXPECT_EQ(parsed->second.index, c.index);
    EXPECT_EQ(parsed->second.text, c.text);
  }
  const std::vector<als::Tick> one_tick = {{"0", 0}};
  // The selected tick is also the only tick of its axis. Single wins over the whole axis in that
  // case.
  EXPECT_EQ(als::scope_of(std::vector<std::string>{"axisLabel-left-0-0"}, one_tick)->kind,
            als::Kind::Single);
  // A selection that spans two axes has no scope, even when no ticks are known.
  EXPECT_FALSE(
      als::scope_of(std::vector<std::string>{"axisLabel-left-0-0", "axisLabel-right-0-0"}, {}));
}

TEST(AxisLabelStyle, OverridesAndTidying) {
  const Value column = doc(R"({"chartType":"stackedBar","axes":{"bottom":{"labels":{}},
    "left":{"labels":{"fontColor":"#333333"}}}})");
  // Each entry pairs an axis with a tick's text and index. The writer needs the full list to tell
  // when a selection or a shared value covers the whole axis: three ticks at the bottom, two on
  // the left.
  const std::vector<std::pair<std::string, als::Tick>> ticks = {{"bottom", {"Q1", 0}},
                                                                {"bottom", {"Q2", 1}},
                                                                {"bottom", {"Q3", 2}},
                                                                {"left", {"0", 0}},
                                                                {"left", {"20", 1}}};
  // A bottom tick is stored in byIndex under its index, here 2. The edit writes both buckets, even
  // the empty one.
  auto bold = als::command(column, "fontWeight", "bold",
                           std::vector<std::string>{"axisLabel-bottom-2-Q3"}, ticks);
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->kind, Command::Kind::AxisLabelStyle);
  EXPECT_EQ(edits_text(*bold),
            "axes.bottom.labels={\"overrides\":{\"byIndex\":{\"2\":{\"fontWeight\":\"bold\"}},"
            "\"byValue\":{}}}\n");
  // A left tick is stored in byValue under its text, so "axisLabel-left-1-20" is keyed "20" and
  // not 1.
  auto by_value = als::command(column, "fontWeight", "bold",
                               std::vector<std::string>{"axisLabel-left-1-20"}, ticks);
  ASSERT_TRUE(by_value);
  EXPECT_EQ(edits_text(*by_value),
            "axes.left.labels={\"fontColor\":\"#333333\",\"overrides\":{\"byIndex\":{},\"byValue\":"
            "{\"20\":{\"fontWeight\":\"bold\"}}}}\n");

  // The last un-bolded tick made bold: the axis takes "bold" and the empty
  // overrides go; a stale override without "visible" goes, one with it stays.
  const Value two_bold = doc(R"({"axes":{"bottom":{"labels":{"overrides":{"byIndex":{
      "0":{"fontWeight":700},"1":{"fontWeight":"bold","fontColor":"red"},
      "7":{"fontColor":"blue"},"8":{"visible":false,"fontColor":"blue"}},"byValue":{}}}}}})");
  // Ticks 0 (700 counts as bold), 1 and 2 now agree, so fontWeight moves to the axis. Override 0
  // is then empty and goes, while 1 keeps its red. The axis has only indexes 0 to 2, so 7 and 8
  // are stale: 7 goes, and 8 stays for its "visible".
  auto last = als::command(two_bold, "fontWeight", "bold",
                           std::vector<std::string>{"axisLabel-bottom-2-Q3"}, ticks);
  ASSERT_TRUE(last);
  EXPECT_EQ(edits_text(*last),
            "axes.bottom.labels={\"fontWeight\":\"bold\",\"overrides\":{\"byIndex\":{\"1\":{"
            "\"fontColor\":\"red\"},\"8\":{\"fontColor\":\"blue\",\"visible\":false}},\"byValue\":{"
            "}}}\n");

  // Back to the axis colour, written otherwise: the override goes.
  const Value coloured = doc(R"({"axes":{"left":{"labels":{"fontColor":"#333333",
      "overrides":{"byValue":{"20":{"fontColor":"red"}}}}}}})");
  // The comparison uses the trimmed colour, so the padded value still equals the axis colour.
  // Override "20" ends up empty and is removed from byValue.
  auto back = als::command(coloured, "fontColor", " #333333 ",
                           std::vector<std::string>{"axisLabel-left-1-20"}, ticks);
  ASSERT_TRUE(back);
  EXPECT_EQ(edits_text(*back),
            "axes.left.labels={\"fontColor\":\"#333333\",\"overrides\":{\"byIndex\":{},\"byValue\":"
            "{}}}\n");

  // Every tick of the axis: the axis style, cleared from both buckets.
  auto every =
      als::command(two_bold, "fontWeight", "normal",
                   std::vector<std::string>{"axisLabel-bottom-0-Q1", "axisLabel-bottom-1-Q2",
                                            "axisLabel-bottom-2-Q3"},
                   ticks);
  ASSERT_TRUE(every);
  // Only fontWeight is cleared from the ticks. Tick 1 keeps its own red, and the stale overrides
  // are treated as before: 7 goes and 8 stays.
  EXPECT_EQ(edits_text(*every),
            "axes.bottom.labels={\"fontWeight\":\"normal\",\"overrides\":{\"byIndex\":{\"1\":{"
            "\"fontColor\":\"red\"},\"8\":{\"fontColor\":\"blue\",\"visible\":false}},\"byValue\":{"
            "}}}\n");

  // A key without a canonical form is written without tidying; an unchanged
  // axis gives a command without edits; no labels object, no command.
  auto size = als::command(two_bold, "fontSize", 14,
                           std::vector<std::string>{"axisLabel-bottom-7-x"}, ticks);
  ASSERT_TRUE(size);
  // Index 7 is no tick of this axis. Its override keeps the blue and gains the size, which shows
  // that no tidying ran.
  EXPECT_NE(edits_text(*size).find("\"7\":{\"fontColor\":\"blue\",\"fontSize\":14}"),
            std::string::npos);
  auto same =
      als::command(column, "fontColor", "#333333",
                   std::vector<std::string>{"axisLabel-left-0-0", "axisLabel-left-1-20"}, ticks);
  // The command must exist and yet be empty: "nothing to change" is a different answer from the
  // refusal checked below.
  ASSERT_TRUE(same);
  EXPECT_TRUE(edits_of(*same).empty());
  EXPECT_FALSE(als::command(doc(R"({"axes":{"top":{}}})"), "fontWeight", "bold",
                            std::vector<std::string>{"axisLabel-top-0-x"}, ticks));
}

// ---- gridline style ---------------------------------------------------------------

TEST(GridlineStyle, OverridesNeverRepeatTheAxis) {
  const Value d0 =
      doc(R"({"axes":{"left":{"gridlines":{"color":"#cccccc","width":1,"dashArray":"2,2",
    "visible":true}}}})");
  // The ids of every gridline drawn. The writer compares a selection with them to decide between
  // one line's override and the axis style, here three on the left and one at the bottom.
  const std::vector<std::string> scene = {"gridLine-left-0", "gridLine-left-20", "gridLine-left-40",
                                          "gridLine-bottom-1"};
  const gs::Pairs red = {{"color", "#ff0000"}};
  // The tick part is read as a number, so "20.0" and "20" reach the same override, keyed "20".
  auto one = gs::command(d0, std::vector<std::string>{"gridLine-left-20.0"}, scene, red);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->kind, Command::Kind::GridlineStyle);
  EXPECT_EQ(
      edits_text(*one),
      "axes.left.gridlines={\"color\":\"#cccccc\",\"dashArray\":\"2,2\",\"overrides\":{\"20\":"
      "{\"color\":\"#ff0000\"}},\"visible\":true,\"width\":1}\n");
  Value d1 = d0;
  plv_pptx_ui_model::commands::apply(d1, edits_of(*one)[0]);
  // The colour now equals the axis colour, so override "20" is dropped. The overrides object
  // itself remains, empty.
  auto back = gs::command(d1, std::vector<std::string>{"gridLine-left-20"}, scene,
                          gs::Pairs{{"color", "#cccccc"}});
  EXPECT_EQ(edits_text(*back),
            "axes.left.gridlines={\"color\":\"#cccccc\",\"dashArray\":\"2,2\",\"overrides\":{},"
            "\"visible\":true,\"width\":1}\n");

  // Width 1 then dash 5,5: the width alone repeats the axis and goes; the
  // dash makes the override again.
  auto stroke = gs::command(d0, std::vector<std::string>{"gridLine-left-20"}, scene,
                            gs::Pairs{{"width", 1.0}, {"dashArray", "5,5"}});
  EXPECT_NE(edits_text(*stroke).find("\"overrides\":{\"20\":{\"dashArray\":\"5,5\"}}"),
            std::string::npos);

  // All three of the axis: the axis style, cleared from the overrides.
  Value with_overrides = d1;
  with_overrides["axes"]["left"]["gridlines"]["overrides"]["40"] = doc(R"({"color":"#00ff00"})");
  with_overrides["axes"]["left"]["gridlines"]["overrides"]["0"] =
      doc(R"({"color":"#00ff00","visible":false})");
  auto all = gs::command(
      with_overrides,
      std::vector<std::string>{"gridLine-left-0", "gridLine-left-20", "gridLine-left-40"}, scene,
      gs::Pairs{{"color", "#0000ff"}});
  // The colour is removed from each override. Those of 20 and 40 are then empty and vanish, while
  // 0 survives with its "visible".
  EXPECT_EQ(edits_text(*all),
            "axes.left.gridlines={\"color\":\"#0000ff\",\"dashArray\":\"2,2\",\"overrides\":{\"0\":"
            "{\"visible\":false}},\"visible\":true,\"width\":1}\n");
  // "visible" that differs keeps an override alive.
  auto hidden = gs::command(with_overrides, std::vector<std::string>{"gridLine-left-0"}, scene,
                            gs::Pairs{{"color", "#cccccc"}});
  // The override is judged as a whole: its "visible" differs from the axis, so even the colour
  // that repeats the axis is kept in it.
  EXPECT_NE(edits_text(*hidden).find("\"0\":{\"color\":\"#cccccc\",\"visible\":false}"),
            std::string::npos);

  // Refused selections: two axes at once, an axis the document does not have, and an id that is no
  // gridline.
  EXPECT_FALSE(gs::command(d0, std::vector<std::string>{"gridLine-left-0", "gridLine-bottom-1"},
                           scene, red));
  EXPECT_FALSE(gs::command(d0, std::vector<std::string>{"gridLine-right-0"}, scene, red));
  EXPECT_FALSE(gs::command(d0, std::vector<std::string>{"axisLabel-left-0-0"}, scene, red));
}

TEST(GridlineStyle, Scopes) {
  const std::vector<std::string> scene = {"gridLine-left-0", "gridLine-left-20", "gridLine-top-5"};
  EXPECT_EQ(
      gs::scope_of(std::vector<std::string>{"gridLine-left-0", "gridLine-left-20"}, scene)->kind,
      gs::Kind::Axis);
  // The only line of its axis counts as Single, just as for axis labels.
  EXPECT_EQ(gs::scope_of(std::vector<std::string>{"gridLine-top-5"}, scene)->kind,
            gs::Kind::Single);
  // Tick parts go through number-prefix parsing: " 1e2x" becomes "100" and "abc" becomes "NaN".
  // Ids that are not in the scene still get a key.
  const auto keys =
      gs::scope_of(std::vector<std::string>{"gridLine-left-abc", "gridLine-left- 1e2x"}, scene);
  EXPECT_EQ(keys->tick_keys, (std::vector<std::string>{"NaN", "100"}));
}

// ---- parseFloat -------------------------------------------------------------------

TEST(ParseFloat, EcmaScriptPrefixes) {
  struct Case {
    const char* text;
    double value;
  };
  // The longest valid prefix counts: "1e" and "1e+" fall back to 1, and "1.2.3" stops at the
  // second dot. The byte order mark is a separate literal because a hex escape would otherwise
  // take in the 7 after it.
  const Case cases[] = {
      {"12.5pt", 12.5},
      {"  -3e2x", -300},
      {".5", 0.5},
      {"5.", 5},
      {"1e", 1},
      {"1e+", 1},
      {"+Infinityx", INFINITY},
      {"-Infinity", -INFINITY},
      {"\xEF\xBB\xBF"
       "7",
       7},  // a byte order mark is white space
      {"1.2.3", 1.2},
  };
  for (const Case& c : cases) EXPECT_EQ(menus::parse_float(c.text), c.value) << c.text;
  // NaN equals nothing, itself included, so these need isnan. U+0085 is not white space to
  // ECMAScript, a sign must touch its digits, and "Infinity" is case sensitive.
  for (const char* nan : {"", ".", "abc", "infinity",
                          "\xC2\x85"
                          "1",
                          "- 1"})
    EXPECT_TRUE(std::isnan(menus::parse_float(nan))) << nan;
  // -0.0 == 0.0 holds, so only the sign bit shows that the minus was kept.
  EXPECT_TRUE(std::signbit(menus::parse_float("-0")));
}

// ---- quick style ------------------------------------------------------------------

TEST(QuickStyle, FontsAndSizes) {
  const Value d =
      doc(R"({"a":{"fontFamily":"Arial"},"b":[{"fontFamily":"Calibri"},{"fontFamily":"Arial"}],
    "c":{"fontFamily":"Calibri","x":{"fontFamily":"Arial"}},"d":{"fontFamily":"Calibri"},"e":{"fontFamily":5},
    "rowData":{"fontFamily":"Calibri"},"_cache":{"fontFamily":"Calibri"}})");
  // Through lists and nested objects Arial and Calibri occur three times each, and the tie goes to
  // Arial, which is also met first. Counting rowData or "_cache" would tip it to Calibri, and the
  // number 5 is no font name.
  EXPECT_EQ(qs::dominant_value(d, "fontFamily"), "Arial");
  EXPECT_FALSE(qs::dominant_value(d, "nothing"));

  const Value sizes =
      doc(R"({"title":{"fontSize":11.3},"legend":{"fontSize":11.2},"a":{"fontSize":6.2},
    "b":{"fontSize":96},"c":{"fontSize":"14"},"d":{"fontSize":5.5},"e":{"fontSize":true},
    "rowData":[{"fontSize":10}],"_x":{"fontSize":10},"f":{"fontSize":[12]}})");
  auto up = qs::step_text_size(sizes, 1);
  std::string text;
  for (const auto& w : up) text += w.path + "=" + plv_json::dump(w.value) + " ";
  // A size is rounded to the nearest half and then moved by one: 11.3 becomes 11.5 and then 12.5,
  // while 11.2 becomes 11 and then 12. The numeric string "14" takes part. The boolean, the list,
  // rowData and keys with a leading underscore do not. 96 cannot grow, and 5.5 is left alone in
  // both directions.
  EXPECT_EQ(text, "a.fontSize=7 c.fontSize=15 legend.fontSize=12 title.fontSize=12.5 ");
  auto down = qs::step_text_size(sizes, -1);
  text.clear();
  for (const auto& w : down) text += w.path + "=" + plv_json::dump(w.value) + " ";
  // 6.2 rounds to 6 and stops there instead of reaching 5. 96 can still shrink.
  EXPECT_EQ(text,
            "a.fontSize=6 b.fontSize=95 c.fontSize=13 legend.fontSize=10 title.fontSize=10.5 ");
  // Entry 1 is c.fontSize: the string "14" comes back as a whole number, not as 15.0 or as text.
  EXPECT_TRUE(up[1].value.is_number_integer());
  EXPECT_FALSE(qs::can_step_text_size(doc(R"({"t":{"fontSize":96}})"), 1));
  EXPECT_TRUE(qs::can_step_text_size(doc(R"({"t":{"fontSize":96}})"), -1));
}

TEST(QuickStyle, FontFamilyReachesTitlesAndFontTags) {
  const Value d = doc(R"({"title":{"text":"<FONT FACE=\"Arial\" color=\"#F00\">Hi</FONT>"},
    "subtitle":{"fontFamily":null,"text":"<fontsize>x</fontsize>"},"footnote":{"fontFamily":"Georgia"},
    "legend":{"fontFamily":"Lato"},"x":{"text":"<font color=\"red\">a</font> <font typeface=\"b\">c</font>"}})");
  // Existing families are rewritten first, then title and subtitle get one although theirs was
  // missing or null, then the text. Only a face attribute inside a real font tag is replaced, in
  // any case, so "fontsize" tags and tags with just color or typeface cause no write. Quotes in
  // the name become &quot; within the markup.
  auto writes = qs::set_font_family(d, "Lato \"Bold\"");
  std::string text;
  for (const auto& w : writes) text += w.path + "=" + plv_json::dump(w.value) + "\n";
  EXPECT_EQ(
      text,
      "footnote.fontFamily=\"Lato \\\"Bold\\\"\"\n"
      "legend.fontFamily=\"Lato \\\"Bold\\\"\"\n"
      "title.fontFamily=\"Lato \\\"Bold\\\"\"\n"
      "subtitle.fontFamily=\"Lato \\\"Bold\\\"\"\n"
      "title.text=\"<FONT FACE=\\\"Lato &quot;Bold&quot;\\\" color=\\\"#F00\\\">Hi</FONT>\"\n");
  // A family that already matches gives no write, and titles the document lacks are not created.
  EXPECT_TRUE(qs::set_font_family(doc(R"({"legend":{"fontFamily":"Lato"}})"), "Lato").empty());
}

// Stands in for the function that applies a style to a document. It makes one real colour change,
// one change outside the colour paths and one assignment of the colour already there, so the
// caller's filtering can be seen.
std::optional<Value> recolour(const Value& document, const Value& style) {
  Value out = document;
  out["legend"]["colors"] = style["palette"];
  out["palette"] = "changed, but no colour path";
  out["title"]["fontColor"] = "#111111";
  return out;
}

TEST(QuickStyle, ColourSets) {
  const Value d =
      doc(R"({"chartType":"stackedBar","legend":{"colors":["#d62728","#2CA02C","#D62728"]},
    "title":{"fontColor":"#111111"}})");
  const std::vector<qs::ColourSet> sets = {
      {"blue", "Blues", doc(R"({"palette":["1f77b4"]})")},
      {"none", "Empty", doc(R"({"palette":[]})")},
      {"rg", "Red and green", doc(R"({"palette":["d62728","2ca02c"]})")}};
  // Case, the leading "#" and repeats of the palette do not matter: red, green, red matches the
  // two-colour set at index 2.
  EXPECT_EQ(qs::matching_set(d, sets), (std::pair<bool, std::size_t>{true, 2}));
  EXPECT_EQ(qs::matching_set(doc(R"({"legend":{"colors":["#1F77B4"]}})"), sets),
            (std::pair<bool, std::size_t>{true, 0}));
  // With usable colours but no match the index is the number of sets, 3. With no colour string at
  // all, as in the next check, it is 0, so the index means something only when the flag is true.
  EXPECT_EQ(qs::matching_set(doc(R"({"legend":{"colors":["#000000"]}})"), sets),
            (std::pair<bool, std::size_t>{false, 3}));
  EXPECT_EQ(qs::matching_set(doc(R"({"legend":{"colors":[1]}})"), sets),
            (std::pair<bool, std::size_t>{false, 0}));

  // Asks for five colours from a palette of two, so it is repeated and each entry gets its "#". Of
  // the three assignments in recolour only legend.colors is left: "palette" is no colour path and
  // the title colour did not change.
  auto writes = qs::set_colour_writes(d, sets[2].style, 5, recolour);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].path, "legend.colors");
  EXPECT_EQ(plv_json::dump(writes[0].value),
            R"(["#d62728","#2ca02c","#d62728","#2ca02c","#d62728"])");
  // Without a function to apply the style there are no writes.
  EXPECT_TRUE(qs::set_colour_writes(d, sets[2].style, 5, nullptr).empty());

  // A write the house style refuses is left out; nothing left, no command.
  std::vector<plv_pptx_ui_model::settings::Write> mixed = {{"title.fontSize", "abc"}};
  mixed.push_back(writes[0]);
  auto c = qs::command(d, mixed);
  ASSERT_TRUE(c);
  // A composite command carries settings writes in its writes list, unlike the style commands
  // above, whose changes are edits in the body.
  EXPECT_EQ(c->kind, Command::Kind::Composite);
  ASSERT_EQ(c->writes.size(), 1u);
  EXPECT_EQ(c->writes[0].path, "legend.colors");
  EXPECT_FALSE(qs::command(d, {{"title.fontSize", "abc"}}));
  EXPECT_FALSE(qs::command(d, {}));

  // Keeps the palette and the colour entries that have a value. The null entry and the unrelated
  // "x" are dropped, and if nothing remains there is no style at all.
  EXPECT_EQ(plv_json::dump(*qs::colour_style(
                doc(R"({"palette":["a"],"legend.color":null,"title.color":"#000","x":1})"))),
            R"({"palette":["a"],"title.color":"#000"})");
  EXPECT_FALSE(qs::colour_style(doc(R"({"legend.color":null})")));
  // The match is on the full path: "title.text" counts but "axes.title.text" does not, a bare
  // "fontColor" needs a parent, and an element inside a colour list is not a path of its own.
  for (const char* p : {"legend.colors", "title.text", "a.b.fontColor"})
    EXPECT_TRUE(qs::is_colour_path(p)) << p;
  for (const char* p : {"palette", "legend.colors.0", "fontColor", "axes.title.text"})
    EXPECT_FALSE(qs::is_colour_path(p)) << p;
}

TEST(QuickStyle, DiffKeepsIntegersAndFloatsApart) {
  std::vector<plv_pptx_ui_model::settings::Write> out;
  std::vector<std::string> stack;
  // 12 and 12.0 count as different, so "a" is written. A list is replaced as a whole, giving "b"
  // and not its second element. The equal object "c" gives nothing, nor does "e", which is null
  // and was absent before.
  qs::diff(doc(R"({"a":12,"b":[1,2],"c":{"d":1}})"),
           doc(R"({"a":12.0,"b":[1,3],"c":{"d":1},"e":null})"), stack, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].path, "a");
  EXPECT_TRUE(out[0].value.is_number_float());
  EXPECT_EQ(out[1].path, "b");
  EXPECT_EQ(plv_json::dump(out[1].value), "[1,3]");
}

}  // namespace style_writers_test
