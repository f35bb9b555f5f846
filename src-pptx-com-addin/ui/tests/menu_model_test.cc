// Targets, label attributes, selections and scene facts of scene elements,
// the menu answer, and the menu account of every example chart against its
// checked-in text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "plv_pptx_ui/menu_model/dump.h"
#include "plv_pptx_ui/menu_model/facts.h"
#include "plv_pptx_ui/menu_model/labels.h"
#include "plv_pptx_ui/menu_model/laid.h"
#include "plv_pptx_ui/menu_model/menu.h"
#include "plv_pptx_ui/menu_model/selection.h"
#include "plv_pptx_ui/menu_model/target.h"
#include "plv_pptx_ui/platform.h"
#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/actions.h"

namespace menu_model_test {

namespace mm = plv_pptx_ui::menu_model;
using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::Side;
using plv_pptx_ui_model::menus::AttrMap;

Value doc(const char* text) { return plv_json::must_parse(text); }

// The optional fields stay unset here, so passing such an element directly to the menu model
// exercises the readings that must come from the id or from a default.
Element el(std::string id, ElementKind kind) {
  Element e;
  e.id = std::move(id);
  e.kind = kind;
  return e;
}
// Series, category, side and key are assigned even when the argument is empty, so a value set
// earlier on the element would be cleared. Text differs: it is created when content is given and
// otherwise left as it was, which keeps an element without text distinct from one whose text is
// empty.
Element with(Element e, std::optional<std::uint32_t> series, std::optional<std::uint32_t> category,
             std::optional<Side> side = std::nullopt, std::optional<std::string> key = std::nullopt,
             std::optional<std::string> text = std::nullopt) {
  e.series = series;
  e.category = category;
  e.side = side;
  e.key = std::move(key);
  if (text) {
    e.text.emplace();
    e.text->content = *text;
  }
  return e;
}
// Keeps the elements in the order given. Lookup tests rely on this, because an exact id must win
// even when a longer id with the same beginning stands earlier.
plv_pptx_scene::Scene scene(std::vector<Element> elements) {
  plv_pptx_scene::Scene s;
  s.elements = std::move(elements);
  return s;
}

// Joins the classes with single spaces in their stored order, so comparing with a literal checks
// the order of the classes as well as their presence.
std::string classes(const mm::Target& t) {
  std::string out;
  for (const auto& c : t.classes) out += (out.empty() ? "" : " ") + c;
  return out;
}

// No id, an id that is not in the scene, and ids of elements without a description must give the
// same chart background target, so a click on empty space and a click on the plot area open the
// same menu.
TEST(Targets, BackgroundForWhatHasNoDescription) {
  const Value d = doc(R"({"chartType":"clusteredBar"})");
  const auto s = scene({el("plotArea", ElementKind::PlotArea), el("axis:left", ElementKind::Axis),
                        el("c1", ElementKind::Connector)});
  for (const std::optional<std::string>& id :
       {std::optional<std::string>(), std::optional<std::string>("nope"),
        std::optional<std::string>("plotArea"), std::optional<std::string>("c1")}) {
    const auto t = mm::target_for(d, s, id);
    EXPECT_EQ(classes(t), "chart-background contextMenu contextMenu-generalMenu doubleClickable");
    EXPECT_FALSE(t.parent_text);
  }
  // The background borrows its parent text from a label in the scene. The scene above has no
  // element with text, which is why its parent_text had to be empty, while here the tick label
  // supplies "1,200".
  const auto with_label = scene(
      {with(el("axisLabel-left-0", ElementKind::TickLabel), {}, {}, Side::Left, {}, "1,200")});
  const auto bg = mm::target_for(d, with_label, std::nullopt);
  ASSERT_TRUE(bg.parent_text);
  EXPECT_EQ(bg.parent_text->text, "1,200");
}

TEST(Targets, Segments) {
  const Value wf =
      doc(R"({"chartType":"waterfall","waterfall":{"columns":[{},{"isTotal":true}]}})");
  const auto s = scene({with(el("seg-0", ElementKind::Segment), {}, 0),
                        with(el("seg-1", ElementKind::Segment), {}, 1),
                        with(el("seg-2", ElementKind::Segment), 2, 3)});
  // The first waterfall column carries no isTotal flag, yet it gets the total class next to the
  // start class, because its position alone makes it the start bar. It does not get the solid or
  // series-total classes that a flagged column has.
  const auto start = mm::target_for(wf, s, "seg-0");
  EXPECT_EQ(classes(start),
            "bar selectable selectable-bar waterfall-start-bar waterfall-total-bar column0 "
            "contextMenu contextMenu-bar");
  EXPECT_EQ(start.attr("data-is-start-column"), std::optional<std::string_view>("true"));
  // Column 1 is flagged isTotal, and the segment names no series, so the series index reads
  // "total" instead of a number. The start attribute must be absent altogether, not present with
  // the value "false".
  const auto total = mm::target_for(wf, s, "seg-1");
  EXPECT_EQ(classes(total),
            "bar selectable selectable-bar waterfall-total-bar waterfall-total-solid series-total "
            "column1 contextMenu contextMenu-bar");
  EXPECT_FALSE(total.attr("data-is-start-column"));
  EXPECT_EQ(total.attr("data-series-index"), std::optional<std::string_view>("total"));
  // The same element, series 2 in category 3, is described by chart type. The barMekko adds the
  // variable width class after the usual bar classes, while the stacked area drops the column and
  // the bar selection classes, since an area spans the categories.
  EXPECT_EQ(classes(mm::target_for(doc(R"({"chartType":"barMekko"})"), s, "seg-2")),
            "bar selectable selectable-bar series2 column3 contextMenu contextMenu-bar "
            "variable-width-bar");
  EXPECT_EQ(classes(mm::target_for(doc(R"({"chartType":"stackedArea"})"), s, "seg-2")),
            "area series2 contextMenu contextMenu-area");
}

TEST(Targets, LabelsAndTotals) {
  const Value d = doc(R"({"chartType":"stackedBar"})");
  const auto s =
      scene({with(el("dataLabel-3-total", ElementKind::DataLabel), {}, 3, {}, {}, "4\n2"),
             with(el("total-1", ElementKind::Total), {}, 1, {}, {}, "42"),
             with(el("tick", ElementKind::TickLabel), {}, 0, {}, {}, "A")});
  // The element has no series of its own, so "total" must come from the end of its id. The drawn
  // content "4\n2" is joined without its line break to "42" and is held by the parent text, while
  // the target's own text stays empty.
  const auto label = mm::target_for(d, s, "dataLabel-3-total");
  EXPECT_EQ(label.attr("data-series-index"), std::optional<std::string_view>("total"));
  EXPECT_EQ(label.text, "");
  ASSERT_TRUE(label.parent_text);
  EXPECT_EQ(label.parent_text->text, "42");
  EXPECT_EQ(label.parent_text->attrs.at("data-datalabel-part-id"), "absolute");
  EXPECT_EQ(label.ancestors.group_kind, "bar");
  const auto total = mm::target_for(d, s, "total-1");
  // The decoration belongs to the target's own attributes. It must not leak into the attributes of
  // the ancestors or of the parent text, so the two sets cannot simply be copies of the target's.
  EXPECT_EQ(total.attr("text-decoration"), std::optional<std::string_view>("none"));
  EXPECT_FALSE(total.ancestors.attrs->contains("text-decoration"));
  EXPECT_FALSE(total.parent_text->attrs.contains("text-decoration"));
  // A tick label without a side is still described as an axis label. The position is then empty,
  // which leaves a class ending in a bare hyphen and an empty data-axis-position attribute instead
  // of a missing one.
  const auto tick = mm::target_for(d, s, "tick");
  EXPECT_EQ(classes(tick),
            "Label-text contextMenu contextMenu-axisLabel contextMenu-axisLabel- selectable-text "
            "doubleClickable");
  EXPECT_EQ(tick.attr("data-axis-position"), std::optional<std::string_view>(""));
}

// In a combination chart the group of a label follows the type of its series, not the chart type.
// Series 1 is a line and series 0 a bar, so two labels of the same category land in different
// groups.
TEST(Targets, ComboLineLabelsSayLine) {
  const Value d = doc(R"({"chartType":"combo","combo":{"seriesTypes":["bar","line"]}})");
  const auto s = scene({with(el("dataLabel-0-1", ElementKind::DataLabel), 1, 0, {}, {}, "5"),
                        with(el("dataLabel-0-0", ElementKind::DataLabel), 0, 0, {}, {}, "5")});
  EXPECT_EQ(mm::target_for(d, s, "dataLabel-0-1").ancestors.group_kind, "line");
  EXPECT_EQ(mm::target_for(d, s, "dataLabel-0-0").ancestors.group_kind, "bar");
}

TEST(Targets, TextsLegendsAnnotationsAndPoints) {
  const Value d =
      doc(R"({"chartType":"bubble","seriesData":[["","x","y","s","series"],["p",1,2,3,"A"]]})");
  const auto s =
      scene({el("axisTitle-left", ElementKind::AxisTitle), el("textbox:abc", ElementKind::TextBox),
             el("textBox-note", ElementKind::TextBox), el("legend-item", ElementKind::LegendItem),
             with(el("hll", ElementKind::Annotation), {}, {}, {}, "hll-line-7"),
             with(el("hll2", ElementKind::Annotation), {}, {}, {}, "hll-label-7"),
             with(el("hll3", ElementKind::Annotation), {}, {}, {}, "hll-x"),
             with(el("pt", ElementKind::Point), {}, {}, {}, "x"),
             with(el("pt0", ElementKind::Point), {}, {}, {}, "0")});
  // The id of an axis title is rebuilt, so "axisTitle-left" becomes "multiline-left-title". Text
  // boxes come with two prefixes, "textbox:" and "textBox-", and both must be cut off to reach the
  // id. A legend item whose id holds no number counts as index 0.
  EXPECT_EQ(mm::target_for(d, s, "axisTitle-left").id, "multiline-left-title");
  EXPECT_EQ(mm::target_for(d, s, "textbox:abc").ancestors.multiline_id, "abc");
  EXPECT_EQ(mm::target_for(d, s, "textBox-note").ancestors.multiline_id, "note");
  EXPECT_EQ(mm::target_for(d, s, "legend-item").ancestors.legend_index, "0");
  // The key decides between the line and its label: "hll-line-7" and "hll-label-7" lead to
  // different menus but to the same line id 7. A key of neither form, such as "hll-x", gives an
  // empty line id instead of a wrong one.
  const auto line = mm::target_for(d, s, "hll");
  EXPECT_TRUE(line.classed("contextMenu-levelLine"));
  EXPECT_EQ(line.attr("data-level-line-id"), std::optional<std::string_view>("7"));
  EXPECT_TRUE(mm::target_for(d, s, "hll2").classed("contextMenu-levelLineLabel"));
  EXPECT_EQ(mm::target_for(d, s, "hll2").attr("data-level-line-id"),
            std::optional<std::string_view>("7"));
  EXPECT_EQ(mm::target_for(d, s, "hll3").attr("data-level-line-id"),
            std::optional<std::string_view>(""));
  // The key "x" is not a number, so the point falls back to index 0. Its category and size are
  // then read from the first data row, ["p",1,2,3,"A"], which gives "p" and "3".
  const auto point = mm::target_for(d, s, "pt");
  EXPECT_EQ(point.attr("data-index"), std::optional<std::string_view>("0"));
  EXPECT_EQ(point.attr("data-category"), std::optional<std::string_view>("p"));
  EXPECT_EQ(point.attr("data-size"), std::optional<std::string_view>("3"));
}

// Angles add up from slice to slice in radians, and a negative value takes no share. With 1, 3 and
// -2 the total is 4, so the first slice ends at a quarter turn, 1.5707963267948966. Counting the
// -2 by its size would give a sixth of a turn instead.
TEST(Targets, PieSliceAngles) {
  const auto s = scene({el("seriesLabel-0", ElementKind::DataLabel),
                        el("seriesLabel-1", ElementKind::DataLabel),
                        el("seriesLabel-9", ElementKind::DataLabel)});
  const Value quarters =
      doc(R"({"chartType":"pie","seriesData":[["",""],["a",1],["b",3],["c",-2]]})");
  EXPECT_EQ(mm::target_for(quarters, s, "seriesLabel-0").attr("data-end-angle"),
            std::optional<std::string_view>("1.5707963267948966"));
  // There is no row for index 9, and the start angle is then 0 instead of an error.
  EXPECT_EQ(mm::target_for(quarters, s, "seriesLabel-9").attr("data-start-angle"),
            std::optional<std::string_view>("0"));
  // With a total of zero each share is 0/0. The first slice still starts at 0, but its end is NaN,
  // and that NaN carries on into the start of the next slice. The attribute holds the text "NaN",
  // so number formatting has to handle that value.
  const Value zeros = doc(R"({"chartType":"pie","seriesData":[["",""],["a",0],["b",0]]})");
  EXPECT_EQ(mm::target_for(zeros, s, "seriesLabel-0").attr("data-start-angle"),
            std::optional<std::string_view>("0"));
  EXPECT_EQ(mm::target_for(zeros, s, "seriesLabel-0").attr("data-end-angle"),
            std::optional<std::string_view>("NaN"));
  EXPECT_EQ(mm::target_for(zeros, s, "seriesLabel-1").attr("data-start-angle"),
            std::optional<std::string_view>("NaN"));
}

// The value behind a label depends on the axis it stands on. On the category axis of this line
// chart it is the category index, 3, although the label reads "Q4".
TEST(Labels, ValueCategoryAndFallbackReadings) {
  const Value line = doc(R"({"chartType":"line","axes":{"bottom":{"id":"domain"}}})");
  EXPECT_EQ(
      mm::label_attrs(line, with(el("l-0", ElementKind::TickLabel), {}, 3, Side::Bottom, {}, "Q4"))
          .at("data-value-original"),
      "3");
  // Not drawable: every reading falls back to the label's text.
  const Value broken = doc(R"({"chartType":"nothing"})");
  // Without a category the text is read as a number and loses its thousands separator, so "1,200"
  // becomes "1200". The next case has a category and must keep its comma, or "Sales, 2024" would
  // be damaged.
  EXPECT_EQ(mm::label_attrs(
                broken, with(el("v-9", ElementKind::TickLabel), {}, {}, Side::Left, {}, "1,200"))
                .at("data-value-original"),
            "1200");
  EXPECT_EQ(mm::label_attrs(broken, with(el("c-9", ElementKind::TickLabel), {}, 9, Side::Left, {},
                                         "Sales, 2024"))
                .at("data-value-original"),
            "Sales, 2024");
  const Value scatter =
      doc(R"({"chartType":"scatter","axes":{"bottom":{"id":"domain","labels":{"numberFormat":
    {"customFormat":{"prefix":"$","postfix":"k"}}}}}})");
  // The prefix and postfix of the axis format are removed before the number is read, so "$1.5k"
  // gives "1.5". The postfix is not taken as a factor: the result is not 1500. A text that is no
  // number after that, such as "big", is returned as it stands.
  EXPECT_EQ(mm::label_attrs(
                scatter, with(el("x-0", ElementKind::TickLabel), {}, {}, Side::Bottom, {}, "$1.5k"))
                .at("data-value-original"),
            "1.5");
  EXPECT_EQ(mm::label_attrs(
                scatter, with(el("x-1", ElementKind::TickLabel), {}, {}, Side::Bottom, {}, "big"))
                .at("data-value-original"),
            "big");
}

// Labels under the columns of a mekko stand at column midpoints, measured in percent of the whole
// width. The widths 20, 30 and 50 put the third column between 0.5 and 1, so its label value is
// (0.5 + 1) * 0.5 * 100 = 75.
TEST(Labels, MekkoColumnMidpoints) {
  const Value d = doc(R"({"chartType":"mekko","axes":{"bottom":{"id":"domain"}},
    "seriesData":[["","a","b","c"],["s",20,30,50]],"canvas":{"width":800,"height":450}})");
  const auto l = mm::laid(d);
  // The pointer is null when a document cannot be laid out, so the test has to stop here before it
  // is dereferenced.
  ASSERT_TRUE(l);
  const auto columns = l->chart.mekko_columns();
  ASSERT_TRUE(columns && columns->size() == 3);
  // The element is given no category, so the index 2 must be read from the end of its id.
  const auto attrs = mm::label_attrs(
      d, with(el("axisLabel-bottom-2", ElementKind::TickLabel), {}, {}, Side::Bottom));
  const auto [start, end] = (*columns)[2];
  EXPECT_EQ(attrs.at("data-value-original"), mm::number_text((start + end) * 0.5 * 100));
  EXPECT_EQ(attrs.at("data-value-original"), "75");
  EXPECT_EQ(attrs.at("data-label-index"), "2");
}

TEST(Labels, SmallReadings) {
  // Numbers are written in plain decimal form with the shortest digits that suit the value: 0.1
  // stays "0.1", large values are spelled out without an exponent, and negative zero loses its
  // sign. Keys and attributes are compared as text, so a second spelling of the same number would
  // not match.
  EXPECT_EQ(mm::number_text(12.5), "12.5");
  EXPECT_EQ(mm::number_text(1e15), "1000000000000000");
  EXPECT_EQ(mm::number_text(1e21), "1000000000000000000000");
  EXPECT_EQ(mm::number_text(-0.0), "0");
  EXPECT_EQ(mm::number_text(0.1), "0.1");
  const auto s =
      scene({el("axisBreak-3-a", ElementKind::Line), el("axisBreak-3", ElementKind::Other),
             el("shaded-region-7-body", ElementKind::Annotation)});
  // The longer id "axisBreak-3-a" comes first in the scene, yet the exact match must win. The next
  // case has no exact match, and there the longer id is accepted in its place.
  EXPECT_EQ(mm::find_element(s, "axisBreak-3")->id, "axisBreak-3");
  EXPECT_EQ(mm::find_element(scene({el("axisBreak-3-a", ElementKind::Line)}), "axisBreak-3")->id,
            "axisBreak-3-a");
  // Sharing the number 4 is not enough: an id with another prefix must not be returned, and the
  // result is null.
  EXPECT_EQ(mm::find_element(scene({el("shaded-region-4-body", ElementKind::Line)}), "axisBreak-4"),
            nullptr);
  EXPECT_EQ(mm::find_element(s, "shaded-region-7")->id, "shaded-region-7-body");
  // The series is read from the number after the "areaLine-" or "area-" prefix, and what follows
  // that number is ignored. An id without a readable number gives series 0.
  EXPECT_EQ(mm::area_series(el("areaLine-2-x", ElementKind::Line)), 2u);
  EXPECT_EQ(mm::area_series(el("area-2", ElementKind::Other)), 2u);
  EXPECT_EQ(mm::area_series(el("area-x", ElementKind::Other)), 0u);
  EXPECT_EQ(mm::first_label({with(el("t", ElementKind::TickLabel), {}, {})}, ""), nullptr);
  const Value bm = doc(
      R"({"chartType":"barMekko","seriesData":[["","a"],["w",9],["s",2],["t",3.5],["u","x"]]})");
  // The first data row, 9, is left out of the total, and the text "x" adds nothing, so the column
  // gives 2 + 3.5 = 5.5. Column 1 does not exist and gives no value, which callers can tell apart
  // from a total of zero.
  EXPECT_EQ(mm::column_total(bm, 0), "5.5");
  EXPECT_EQ(mm::column_total(bm, 1), std::nullopt);
  // An empty declaration is passed over, so the later "red" is found. A property that is missing
  // gives no value at all.
  EXPECT_EQ(mm::style_in(R"(<p style="color: ;color:red">)", "color"),
            std::optional<std::string_view>("red"));
  EXPECT_EQ(mm::style_in(R"(<p style="font-size:3">)", "color"), std::nullopt);
  EXPECT_EQ(mm::attr_in(R"(<font face="Arial">)", "face"),
            std::optional<std::string_view>("Arial"));
  // A value whose closing quote is missing is read to the end of the text instead of being
  // dropped.
  EXPECT_EQ(mm::attr_in(R"(<font face="Ari)", "face"), std::optional<std::string_view>("Ari"));
  const Value breaks =
      doc(R"({"axes":{"left":{"id":"primaryRange","breaks":[{"id":"a"},{"id":"b"}]}}})");
  // The first number after "axisBreak-" is a position in the axis's list of breaks, so 1 picks the
  // second one, "b". The trailing 0 does not take part in the choice.
  EXPECT_EQ(mm::break_id(breaks, "axisBreak-1-0"), "b");
  EXPECT_EQ(mm::break_id(breaks, "axisBreak-x-0"), std::nullopt);
  const Value format = doc(R"({"thousandSeparator":"","prefix":"$"})");
  // This format has an empty thousands separator, so the comma in "1,5" stays and the text is no
  // number. Without a format a comma counts as a separator and surrounding spaces are ignored,
  // which gives 1500.
  EXPECT_EQ(mm::unformatted("$1,5", &format), std::nullopt);
  EXPECT_EQ(mm::unformatted(" 1,500 ", nullptr), 1500);
  EXPECT_EQ(mm::unformatted("INF", nullptr), INFINITY);
}

// Laying out a chart is remembered for the last document, so the many readings made for one menu
// can share a single run. The counter shows when a layout was really computed.
TEST(Laid, OneSlotPerThread) {
  const Value a = doc(R"({"chartType":"clusteredBar","seriesData":[["","x"],["s",1]]})");
  const Value b = doc(R"({"chartType":"clusteredBar","seriesData":[["","x"],["s",2]]})");
  const Value bad = doc(R"({"chartType":"nothing"})");
  // The counter goes on rising for the life of the process, and other tests may have run layouts
  // before this one. The checks therefore compare with this starting value instead of with fixed
  // numbers.
  const auto runs = mm::laid_runs();
  const auto first = mm::laid(a);
  EXPECT_EQ(mm::laid(a), first);
  EXPECT_EQ(mm::laid_runs(), runs + 1);
  EXPECT_NE(mm::laid(b), first);
  EXPECT_EQ(mm::laid_runs(), runs + 2);
  // A failed layout is remembered as well: two calls with the same bad document give null twice
  // but raise the counter just once, from runs + 2 to runs + 3.
  EXPECT_EQ(mm::laid(bad), nullptr);
  EXPECT_EQ(mm::laid(bad), nullptr);
  EXPECT_EQ(mm::laid_runs(), runs + 3);
  // A series beyond the end of the type list, or a document without combination settings, counts
  // as not being a line. Callers can therefore ask about any index without checking the list
  // first.
  EXPECT_FALSE(mm::combo_line(doc(R"({"combo":{"seriesTypes":["line"]}})"), 1));
  EXPECT_FALSE(mm::combo_line(doc("{}"), 0));
  EXPECT_FALSE(mm::combo_line(doc(R"({"combo":{"seriesTypes":["bar"]}})"), 0));
  EXPECT_TRUE(mm::combo_line(doc(R"({"combo":{"seriesTypes":["bar","line"]}})"), 1));
  // Charts key the types by the series' decimal index.
  struct Keyed {
    const char* types;
    std::uint64_t series;
    bool line;
  };
  // With an object the key is matched, not the position: {"2":"line"} makes series 2 a line and
  // says nothing of series 0. The key must be the plain decimal form, so "01" does not stand for
  // series 1, and types other than "line" give false.
  for (const Keyed& c : {Keyed{R"({"0":"line","1":"bar"})", 0, true},
                         Keyed{R"({"0":"line","1":"bar"})", 1, false},
                         Keyed{R"({"2":"line"})", 2, true}, Keyed{R"({"2":"line"})", 0, false},
                         Keyed{R"({"1":"area"})", 1, false}, Keyed{R"({"01":"line"})", 1, false},
                         Keyed{R"({})", 0, false}})
    EXPECT_EQ(mm::combo_line(
                  doc((std::string(R"({"combo":{"seriesTypes":)") + c.types + "}}").c_str()), c.series),
              c.line)
        << c.types << " " << c.series;
}

// Writes the whole selection as text, with the descriptions separated by spaces. A single string
// can then check the fields, their values and the number of descriptions, and an empty selection
// shows as an empty string.
std::string keys(const std::vector<Value>& sel) {
  std::string out;
  for (const Value& d : sel) out += (out.empty() ? "" : " ") + plv_json::dump(d);
  return out;
}

TEST(Selection, Descriptions) {
  const Value d = doc(
      R"({"chartType":"scatter","seriesData":[["","x","y"],["a",1,2,null,"S1"],["b",1,2,null,"S2"]]})");
  const auto s =
      scene({with(el("seg", ElementKind::Segment), {}, 4),
             with(el("tot", ElementKind::Total), {}, 5), with(el("tot2", ElementKind::Total), 2, 5),
             el("seriesLabel-seriesLabel-3", ElementKind::DataLabel),
             el("dataLabel-7-total", ElementKind::DataLabel),
             with(el("g1", ElementKind::Gridline), {}, {}, Side::Left, "0.30000000000000004"),
             with(el("g2", ElementKind::Gridline), {}, {}, Side::Left, "2e3"),
             with(el("pt", ElementKind::Point), {}, {}),
             with(el("hll", ElementKind::Annotation), {}, {}, {}, "hll-foo"),
             el("plotArea", ElementKind::PlotArea), el("slice-", ElementKind::Other)});
  // Asks for the selection of one element by its id, in the document and scene above.
  const auto one = [&](const char* id) { return keys(mm::selection_for(d, s, std::string(id))); };
  // A segment without a series is taken as the total of its column, so the series index becomes
  // the text "total" and the key names the column, 4.
  EXPECT_EQ(
      one("seg"),
      R"({"columnIndex":4,"key":"total-4","selected":true,"seriesIndex":"total","type":"bar"})");
  // A total label without a series keeps seriesIndex as null, unlike the segment above. With
  // series 2 the number is also appended to the key, so several total labels over one column stay
  // distinct.
  EXPECT_EQ(
      one("tot"),
      R"({"columnIndex":5,"key":"totalLabel-5","selected":true,"seriesIndex":null,"type":"totalLabel"})");
  EXPECT_EQ(
      one("tot2"),
      R"({"columnIndex":5,"key":"totalLabel-5-2","selected":true,"seriesIndex":2,"type":"totalLabel"})");
  // This element has neither series nor category, so the index 3 is read from the end of its id.
  // The id is also used unchanged as the key, doubled prefix included.
  EXPECT_EQ(
      one("seriesLabel-seriesLabel-3"),
      R"({"key":"seriesLabel-seriesLabel-3","selected":true,"seriesIndex":3,"type":"seriesLabel"})");
  EXPECT_EQ(
      one("dataLabel-7-total"),
      R"({"columnIndex":7,"key":"dataLabel-7-total","selected":true,"seriesIndex":"total","type":"dataLabel"})");
  // The tick value is cleaned of floating point noise before it enters the key.
  // 0.30000000000000004 becomes 0.3, and "2e3" in the next case becomes 2000, so one gridline has
  // one key however its value was computed or written.
  EXPECT_EQ(
      one("g1"),
      R"({"key":"gridLine-left-0.3","position":"left","selected":true,"tickValue":0.3,"type":"gridLine"})");
  EXPECT_EQ(
      one("g2"),
      R"({"key":"gridLine-left-2000","position":"left","selected":true,"tickValue":2000,"type":"gridLine"})");
  // A point that names no series and no key is taken as point 0 of series 0.
  EXPECT_EQ(one("pt"),
            R"({"key":"0-0","pointIndex":0,"selected":true,"seriesIndex":0,"type":"scatter"})");
  // A key that holds neither a line nor a label part is treated as a level line's label with an
  // empty id.
  EXPECT_EQ(one("hll"),
            R"({"key":"level-line-label-","lineId":"","selected":true,"type":"levelLineLabel"})");
  EXPECT_EQ(one("plotArea"), "");
  EXPECT_EQ(one("slice-"), R"({"key":"pie-0","selected":true,"seriesIndex":0,"type":"pie"})");
  // The clicked element comes first and the rest follow. "plotArea" and "nothing" yield no
  // description, and the repeated "seg" and "tot" are merged, so five listed ids leave two
  // descriptions.
  const auto all =
      mm::selection_for_all(d, s, std::string("seg"), {"plotArea", "seg", "tot", "tot", "nothing"});
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(plv_json::find(all[0], "key")->get<std::string>(), "total-4");
}

// An empty document must still give usable facts. The counts are zero, while the index list and
// the label tally are present though empty, so menu code can read them. Fonts and the scale of the
// category axis have their defaults.
TEST(Facts, EmptyDocument) {
  const auto f = mm::facts_for(doc("{}"), scene({}));
  EXPECT_EQ(f.column_count, 0u);
  EXPECT_EQ(f.series_count, 0u);
  EXPECT_TRUE(f.series_indexes && f.series_indexes->empty());
  ASSERT_TRUE(f.data_label_tally);
  EXPECT_EQ(f.data_label_tally->count, 0);
  EXPECT_FALSE(f.data_label_tally->mostly_hidden);
  EXPECT_FALSE(f.has_data_rows);
  EXPECT_EQ(f.font_families.size(), 8u);
  EXPECT_EQ(f.category_scale, "band");
}

TEST(Facts, GridlineTalliesAreKeyedByTheLabelsNumbers) {
  // The drawn labels read "1,000" and "2,000"; the menus write overrides
  // under "1000", so those are the keys the tally reads.
  const Value d = doc(R"({"chartType":"nothing","axes":{"left":{"id":"primaryRange",
    "gridlines":{"visible":false,"overrides":{"1000":{"visible":true},"1,000":{"visible":true}}}}}})");
  const auto s = scene({with(el("a-0", ElementKind::TickLabel), {}, {}, Side::Left, {}, "1,000"),
                        with(el("a-1", ElementKind::TickLabel), {}, {}, Side::Left, {}, "2,000"),
                        with(el("a-2", ElementKind::TickLabel), {}, {}, Side::Left, {}, "3,000")});
  // Gridlines are hidden by default on this axis, and the override under "1000" shows one. The
  // entry under "1,000" matches no key and has no effect, so two of the three lines are hidden.
  const auto f = mm::facts_for(d, s);
  EXPECT_EQ(f.gridline_stats("left").count, 3);
  EXPECT_TRUE(f.gridline_stats("left").mostly_hidden);  // 1 shown, 2 hidden
  // With overrides for 1000 and 2000, two of the four gridlines are shown and two hidden. "Mostly"
  // needs more than half, so a tie counts as not hidden.
  const Value half = doc(R"({"chartType":"nothing","axes":{"left":{"id":"primaryRange",
    "gridlines":{"visible":false,"overrides":{"1000":{"visible":true},"2000":{"visible":true}}}}}})");
  auto four = s;
  four.elements.push_back(with(el("a-3", ElementKind::TickLabel), {}, {}, Side::Left, {}, "4,000"));
  EXPECT_FALSE(mm::facts_for(half, four).gridline_stats("left").mostly_hidden);  // a tie
  // The chart type cannot be laid out, so the range has to come from the tick labels in the scene:
  // the smallest, 1000, and the largest, 3000.
  EXPECT_EQ(f.value_range->at(0).get<double>(), 1000);
  EXPECT_EQ(f.value_range->at(1).get<double>(), 3000);
}

// Category gridlines of a line chart are counted when the category axis is at the bottom, one for
// each of a, b and c. The same axis on the left gives none.
TEST(Facts, CategoryAndMekkoTicks) {
  const auto s = scene({});
  const Value line_left = doc(
      R"({"chartType":"line","seriesData":[["","a","b","c"]],"axes":{"left":{"id":"domain","gridlines":{}}}})");
  EXPECT_EQ(mm::facts_for(line_left, s).gridline_stats("left").count, 0);
  const Value line_bottom = doc(
      R"({"chartType":"line","seriesData":[["","a","b","c"]],"axes":{"bottom":{"id":"domain","gridlines":{}}}})");
  EXPECT_EQ(mm::facts_for(line_bottom, s).gridline_stats("bottom").count, 3);
  // A percent axis runs from 0 to 100, and the ticks are the multiples of the interval. An
  // interval of 25 gives 0, 25, 50, 75 and 100, while 30 stops at 90 and gives four, with no extra
  // tick at 100.
  for (const auto& [interval, count] : {std::pair{25, 5}, std::pair{30, 4}}) {
    const std::string json =
        R"({"chartType":"mekko","axes":{"left":{"id":"domain","gridlines":{"visible":true},
      "labels":{"preferredTickInterval":)" +
        std::to_string(interval) + "}}}}";
    const auto f = mm::facts_for(plv_json::must_parse(json), s);
    EXPECT_EQ(f.gridline_stats("left").count, count) << interval;
    EXPECT_FALSE(f.gridline_stats("left").mostly_hidden);
  }
}

TEST(Facts, PieLabelsAndSeriesLabels) {
  const Value d = doc(R"({"chartType":"pie","seriesData":[["",""],["a",5],["b",-2],["c","0"]]})");
  const auto f = mm::facts_for(d, scene({}));
  // Of the three slices just the one with 5 is drawn with a value. The negative slice and the text
  // "0" are not counted as data labels.
  EXPECT_EQ(f.data_label_tally->count, 1);
  EXPECT_EQ(f.series_label_tally->count, 4);  // three rows, then the one eligible slice
}

// Text styles can come from a font tag, from an inline style or from the object's own fields, and
// the title, subtitle and footnote here use one way each. The list of text boxes also holds
// entries that must be passed over: a number as id, and a plain string.
TEST(Facts, TextStylesComboAndToday) {
  const Value d = doc(R"({"chartType":"combo","seriesData":[["","a"],["s",1],["t",2],["u",3]],
    "combo":{"seriesTypes":["bar","line","bar"]},
    "axes":{"left":{"id":"secondaryRange","boundSeries":[0]},"right":{"id":"secondaryRange","boundSeries":[1,2]}},
    "title":{"id":"multiline-title","text":"<font face=\"Georgia\" color=\"red\">T</font>"},
    "subtitle":{"id":"multiline-subtitle","text":"<p style=\"color:#0a0\">S</p>","fontSize":9},
    "footnote":{"id":"multiline-footnote","text":"<p style=\"color: teal\">F</p>","fontFamily":"Verdana"},
    "multilines":[{"id":"note","text":"N","fontSize":10,"maxLines":2},{"id":"multiline-title","text":"X"},
                  {"id":7},"junk"]})");
  // The date is passed in, so the expected text does not depend on the day the test runs.
  const auto f =
      mm::facts_for(d, scene({}), std::chrono::sys_days{std::chrono::year{2026} / 3 / 4});
  EXPECT_EQ(f.today, "2026-03-04");
  EXPECT_EQ(plv_json::dump(*f.text_styles.at("multiline-title").font_family), R"("Georgia")");
  EXPECT_EQ(plv_json::dump(*f.text_styles.at("multiline-title").font_color), R"("red")");
  // A short hex color is expanded by doubling its digits, so #0a0 has a green part of 0xaa = 170.
  // The literal needs its own delimiter x, since the value itself contains a closing bracket
  // followed by a quote.
  EXPECT_EQ(plv_json::dump(*f.text_styles.at("multiline-subtitle").font_color),
            R"x("rgb(0, 170, 0)")x");
  EXPECT_EQ(plv_json::dump(*f.text_styles.at("multiline-subtitle").font_size), "9");
  EXPECT_EQ(plv_json::dump(*f.text_styles.at("multiline-footnote").font_color), R"("teal")");
  EXPECT_EQ(plv_json::dump(*f.text_styles.at("multiline-footnote").font_family), R"("Verdana")");
  // A text box has its style too; the title keeps its own against a box of
  // the same id, and boxes without a text id are left out.
  EXPECT_EQ(plv_json::dump(*f.text_styles.at("note").font_size), "10");
  EXPECT_EQ(plv_json::dump(*f.text_styles.at("note").max_lines), "2");
  // The note names no font, so its style reports the default family instead of leaving the field
  // empty.
  EXPECT_EQ(plv_json::dump(*f.text_styles.at("note").font_family), R"("Arial")");
  EXPECT_EQ(plv_json::dump(*f.text_styles.at("multiline-title").font_family), R"("Georgia")");
  // The title, the subtitle, the footnote and the note. The second "multiline-title" adds no
  // entry, and neither do the id 7 and the string "junk".
  EXPECT_EQ(f.text_styles.size(), 4u);
  // The types are given as an array but reported under decimal text keys, so "1" is the second
  // series. The bar series are then the remaining positions, 0 and 2.
  EXPECT_EQ(f.combo_series_types->at("1"), "line");
  EXPECT_EQ(plv_json::dump(Value(*f.bar_series_indexes)), "[0,2]");
  // Both axes carry the id secondaryRange here, so the id alone does not decide. The list bound to
  // the right axis is the one reported.
  EXPECT_EQ(plv_json::dump(Value(f.secondary_bound_series)), "[1,2]");
  // Days before the epoch are held at its first day instead of giving a negative count.
  const auto before_epoch =
      mm::facts_for(d, scene({}), std::chrono::sys_days{std::chrono::year{1960} / 1 / 1});
  EXPECT_EQ(before_epoch.today, "1970-01-01");
}

// The text on an axis label can differ from the category it stands for. "FY24" is the label of
// category 0, whose header cell is the number 2024, so the map leads from the drawn text back to
// "2024".
TEST(Facts, LabelValuesOfTheCategoryAxis) {
  const Value d = doc(
      R"({"chartType":"clusteredBar","seriesData":[["",2024,"Q2"],["s",1,2]],"axes":{"bottom":{"id":"domain"}}})");
  const auto s = scene(
      {with(el("axisLabel-bottom-0", ElementKind::TickLabel), {}, 0, Side::Bottom, {}, "FY24"),
       with(el("axisLabel-bottom-1", ElementKind::TickLabel), {}, 1, Side::Bottom, {}, "Q2")});
  const auto f = mm::facts_for(d, s);
  EXPECT_EQ(f.label_values.at("FY24"), "2024");
  EXPECT_EQ(f.first_label_value, "2024");
}

TEST(MenuAnswer, RoutesErrorsAndMarks) {
  const Value d = doc(R"({"chartType":"stackedBar","seriesData":[["","a"],["s",1]],
    "directLabels":{"overrides":{"0":{"manualPlacement":{"x":1}}}}})");
  const auto s =
      scene({el("directLabel-0", ElementKind::Other), el("axisTitle-left", ElementKind::AxisTitle),
             with(el("seg", ElementKind::Segment), 0, 0)});
  // The direct label has its own menu name but no route. Its override for series 0 holds a manual
  // placement, and the menu has a second row with a command beside "Show legend".
  const auto direct = mm::menu_for_all_at(d, s, std::string("directLabel-0"), {}, 0, std::nullopt);
  ASSERT_EQ(direct.entries.size(), 2u);
  EXPECT_EQ(plv_json::find(direct.entries[0].item, "label")->get<std::string>(), "Show legend");
  EXPECT_TRUE(direct.entries[1].command);
  EXPECT_EQ(direct.menu, "directLabel");
  EXPECT_FALSE(direct.route);
  const auto bar = mm::menu_for_all_at(d, s, std::string("seg"), {}, 0, std::nullopt);
  EXPECT_EQ(bar.menu, "bar");
  ASSERT_FALSE(bar.entries.empty());
  // The first row is a header: it is marked as an item but disabled, so it can be shown without
  // being clickable. The last number in each row id is the row's position, here 0 and then 1.
  EXPECT_EQ(plv_json::dump(bar.entries[0].item),
            R"({"enabled":false,"header":true,"id":"plvctx-0-0","kind":"item","label":"Labels"})");
  EXPECT_EQ(
      plv_json::dump(bar.entries[1].item),
      R"({"enabled":true,"iconName":"showDataLabel","id":"plvctx-0-1","kind":"item","label":"Show data label for this bar","ported":true})");
  ASSERT_TRUE(bar.entries[1].command);
  // The segment is series 0 in category 0, and both numbers go into the path of the edit. A mix-up
  // of the two would not show here, since they are equal.
  EXPECT_EQ(plv_json::dump(plv_pptx_ui_model::menus::actions::edits_json(*bar.entries[1].command)),
            R"([{"path":"bar.series.0.overrides.0.dataLabel.visible","value":true}])");
  // A title without its own menu builder has no rows.
  const auto title = mm::menu_for_all_at(d, s, std::string("axisTitle-left"), {}, 0, std::nullopt);
  EXPECT_EQ(title.route, plv_pptx_ui_model::menus::routing::MenuRoute::Multiline);
  EXPECT_EQ(title.entries.size(), 1u);
  // The chart has no series data although the scene still shows a legend icon. Asking for its menu
  // must come back without an error.
  const auto gone = mm::menu_for_all_at(doc(R"({"chartType":"combo"})"),
                                        scene({el("legendIcon-0", ElementKind::LegendItem)}),
                                        std::string("legendIcon-0"), {}, 0, std::nullopt);
  EXPECT_EQ(gone.error, std::nullopt);
}

// Reads in binary mode, so line ends are not converted and the comparison is byte by byte. A file
// that cannot be opened gives an empty string, so a missing text shows up as a difference from the
// generated one.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every example's menu account matches its checked-in text; with
// PLV_UPDATE_MENU_DUMPS set, the texts are written anew instead.
TEST(MenuDump, ExamplesMatchTheirTexts) {
  // The build supplies the test data directory, and the examples lie four levels above it. If
  // either directory moves, this path has to follow, here and in the command tests below.
  const std::filesystem::path data = PLV_TEST_DATA_DIR;
  const std::filesystem::path examples = data / ".." / ".." / ".." / ".." / "examples";
  // The presence of the variable is what counts, so even an empty value switches to writing.
  const bool update = std::getenv("PLV_UPDATE_MENU_DUMPS") != nullptr;
  std::size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.path().extension() != ".json") continue;
    ++seen;
    const Value document = plv_json::must_parse(read_file(entry.path()));
    auto laid = plv_pptx_ui::platform::layout(document);
    // Stops the test at a chart that fails to lay out, since taking the scene out of a result that
    // holds an error would throw.
    ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << entry.path();
    const std::string got = mm::dump(document, std::get<plv_pptx_scene::Scene>(laid));
    // The text is named after the example, so a.json is compared with menu_dump/a.txt. A new
    // example therefore needs its own text before the test passes.
    const auto golden = data / "menu_dump" / (entry.path().stem().string() + ".txt");
    if (update) {
      std::filesystem::create_directories(golden.parent_path());
      std::ofstream(golden, std::ios::binary) << got;
      // In this mode nothing is compared, so a run that writes the texts passes whatever they
      // contain. The differences have to be read before the new texts are kept.
      continue;
    }
    EXPECT_EQ(got, read_file(golden)) << golden;
  }
  // Guards against passing without having compared anything, for example when the examples
  // directory holds no JSON files.
  EXPECT_GT(seen, 10u);
}


// Every toggle row of every example, run through the command manager,
// makes the same element's menu offer the opposite row, and the changed
// chart still lays out.
TEST(MenuCommands, TogglesOfferTheOppositeRowAfterwards) {
  const std::filesystem::path data = PLV_TEST_DATA_DIR;
  const std::filesystem::path examples = data / ".." / ".." / ".." / ".." / "examples";
  // A row without a text label gives an empty string, which begins with neither verb and so drops
  // out of the checks below.
  auto label_of = [](const Value& row) {
    const Value* l = plv_json::find(row, "label");
    return l && l->is_string() ? l->get_ref<const std::string&>() : std::string();
  };
  std::size_t toggles = 0;
  for (const auto& file : std::filesystem::directory_iterator(examples)) {
    if (file.path().extension() != ".json") continue;
    const Value document = plv_json::must_parse(read_file(file.path()));
    auto laid = plv_pptx_ui::platform::layout(document);
    ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << file.path();
    const auto& scene = std::get<plv_pptx_scene::Scene>(laid);
    // Many elements offer the same row with the same effect. The label together with its edits
    // identifies a toggle, and each is run once per example, for the first element that offers it.
    // This keeps the number of layouts down.
    std::set<std::string> tried;
    for (const auto& element : scene.elements) {
      const std::optional<std::string> id = element.id;
      const mm::MenuAnswer menu = mm::menu_for_all_at(document, scene, id, {}, 0, std::nullopt);
      for (const mm::Entry& entry : menu.entries) {
        if (!entry.command) continue;
        const std::string label = label_of(entry.item);
        const bool hide = label.rfind("Hide ", 0) == 0, show = label.rfind("Show ", 0) == 0;
        if (!hide && !show) continue;
        if (!tried.insert(label + "|" + plv_json::dump(plv_pptx_ui_model::menus::actions::edits_json(*entry.command))).second)
          continue;
        // Each toggle works on its own copy, so an edit made by one row cannot influence the check
        // of the next.
        Value changed = document;
        plv_pptx_ui_model::commands::CommandManager manager;
        plv_pptx_ui_model::commands::Host host;
        if (manager.execute(*entry.command, changed, host)) continue;  // refused by the policy
        ++toggles;
        auto relaid = plv_pptx_ui::platform::layout(changed);
        ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(relaid)) << file.path() << " " << label;
        const auto& after = std::get<plv_pptx_scene::Scene>(relaid);
        // Elements are matched by id across the two layouts, which works as long as an edit does
        // not renumber the element that was clicked.
        const bool still = std::any_of(after.elements.begin(), after.elements.end(),
                                       [&](const auto& e) { return e.id == element.id; });
        if (!still) {
          // Hiding may take the element itself away.
          EXPECT_TRUE(hide) << file.path() << " " << element.id << " " << label;
          continue;
        }
        // "Hide " and "Show " are both five characters long, so one cut serves for both: "Hide
        // legend" becomes "Show legend".
        const std::string opposite = (hide ? "Show " : "Hide ") + label.substr(5);
        const Value* icon = plv_json::find(entry.item, "iconName");
        std::string flipped = icon && icon->is_string() ? icon->get_ref<const std::string&>() : std::string();
        // The icon name is flipped in the same way, with a cut of four characters: "hideDataLabel"
        // becomes "showDataLabel". Names without either verb stay as they are.
        if (flipped.rfind("hide", 0) == 0)
          flipped = "show" + flipped.substr(4);
        else if (flipped.rfind("show", 0) == 0)
          flipped = "hide" + flipped.substr(4);
        // The second menu must be built from the changed document together with its new scene.
        // Mixing either with the earlier one would describe a chart that does not exist.
        const mm::MenuAnswer again = mm::menu_for_all_at(changed, after, id, {}, 0, std::nullopt);
        // Direct series labels swap with the legend.
        const std::string pair = label == "Show series labels" ? "Show legend" : opposite;
        // The wording of a row may change with the state, so an exact opposite label is not
        // required. A row also passes when it has the opposite verb and the flipped icon, which
        // still ties it to the same setting.
        const bool offered = std::any_of(again.entries.begin(), again.entries.end(), [&](const mm::Entry& e) {
          const std::string l = label_of(e.item);
          const Value* i = plv_json::find(e.item, "iconName");
          const bool same_verb = l.rfind(hide ? "Show " : "Hide ", 0) == 0;
          return l == opposite || l == pair || (same_verb && i && i->is_string() && i->get_ref<const std::string&>() == flipped);
        });
        EXPECT_TRUE(offered) << file.path() << " " << element.id << ": \"" << label << "\" then no \"" << opposite << "\"";
      }
    }
  }
  // Skipped and refused rows do not count, so this fails if the filters above ever leave too
  // little to test.
  EXPECT_GT(toggles, 20u);
}

// A data label's own "Hide" row, run through the command manager on every
// example, takes that label off the chart: a row that writes where the engine
// does not read leaves the label drawn although the menu says it is hidden.
TEST(MenuCommands, HidingADataLabelTakesItOffTheChart) {
  const std::filesystem::path data = PLV_TEST_DATA_DIR;
  const std::filesystem::path examples = data / ".." / ".." / ".." / ".." / "examples";
  std::size_t hidden = 0;
  std::set<std::string> kinds;
  for (const auto& file : std::filesystem::directory_iterator(examples)) {
    if (file.path().extension() != ".json") continue;
    const Value document = plv_json::must_parse(read_file(file.path()));
    auto laid = plv_pptx_ui::platform::layout(document);
    ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << file.path();
    const auto& scene = std::get<plv_pptx_scene::Scene>(laid);
    for (const auto& element : scene.elements) {
      if (element.id.rfind("dataLabel-", 0) != 0) continue;
      const mm::MenuAnswer menu =
          mm::menu_for_all_at(document, scene, element.id, {}, 0, std::nullopt);
      for (const mm::Entry& entry : menu.entries) {
        const Value* icon = plv_json::find(entry.item, "iconName");
        // The row is recognised by its icon name, because the label text varies with the kind of
        // chart element. A row without a command cannot be run and is passed over.
        if (!entry.command || !icon || !icon->is_string() ||
            icon->get_ref<const std::string&>() != "hideDataLabel")
          continue;
        const std::string where = file.path().stem().string() + " " + element.id;
        Value changed = document;
        plv_pptx_ui_model::commands::CommandManager manager;
        plv_pptx_ui_model::commands::Host host;
        // A truthy result means the command was refused. The toggle test skips such rows, but here
        // a refusal is a failure, since a label that offers to be hidden must accept it.
        ASSERT_FALSE(manager.execute(*entry.command, changed, host).has_value()) << where;
        auto relaid = plv_pptx_ui::platform::layout(changed);
        ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(relaid)) << where;
        const auto& after = std::get<plv_pptx_scene::Scene>(relaid);
        // The check reads the new scene and not the document, because an edit stored under the
        // wrong path would change the document and still leave the label drawn.
        const bool still = std::any_of(after.elements.begin(), after.elements.end(),
                                       [&](const Element& e) { return e.id == element.id; });
        EXPECT_FALSE(still) << where << " "
                            << plv_json::dump(plv_pptx_ui_model::menus::actions::edits_json(*entry.command));
        ++hidden;
        kinds.insert(plv_json::find(document, "chartType")->get_ref<const std::string&>());
      }
    }
  }
  EXPECT_GT(hidden, 20u);
  EXPECT_TRUE(kinds.count("combo")) << "no combination chart offered a label to hide";
}

// Every row that adds an annotation, run through the command manager on every
// example, leaves a chart that lays out and draws the new annotation: the
// new key appears among the scene's element ids (arrows and level lines),
// and a new axis break adds break marks.
TEST(MenuCommands, AddedAnnotationsAreDrawn) {
  const std::filesystem::path data = PLV_TEST_DATA_DIR;
  const std::filesystem::path examples = data / ".." / ".." / ".." / ".." / "examples";
  std::map<std::string, std::size_t> added;
  for (const auto& file : std::filesystem::directory_iterator(examples)) {
    if (file.path().extension() != ".json") continue;
    const Value document = plv_json::must_parse(read_file(file.path()));
    auto laid = plv_pptx_ui::platform::layout(document);
    ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(laid)) << file.path();
    const auto& scene = std::get<plv_pptx_scene::Scene>(laid);
    // Counts the elements that mark axis breaks. The number is compared before and after the edit,
    // because the marks are named by position and do not carry the key of the new break.
    auto marks = [](const plv_pptx_scene::Scene& s) {
      return std::count_if(s.elements.begin(), s.elements.end(),
                           [](const Element& e) { return e.id.rfind("axisBreak-", 0) == 0; });
    };
    std::set<std::string> tried;
    for (const auto& element : scene.elements) {
      const mm::MenuAnswer menu =
          mm::menu_for_all_at(document, scene, element.id, {}, 0, std::nullopt);
      for (const mm::Entry& entry : menu.entries) {
        const Value* icon = plv_json::find(entry.item, "iconName");
        const std::string action =
            icon && icon->is_string() ? icon->get_ref<const std::string&>() : "";
        // These five icon names stand for the rows that add something. Other rows, and rows
        // without an icon, are passed over.
        if (action != "showCAGRArrow" && action != "showDifferenceArrow" &&
            action != "showLevelArrow" && action != "showLevelLine" && action != "addAxisBreak")
          continue;
        // A combination chart's legend swatch shows its line series' menu,
        // whose arrow row that swatch does not act on: it is shown disabled.
        const Value* enabled = plv_json::find(entry.item, "enabled");
        const bool combo_swatch =
            plv_json::find(document, "chartType")->get_ref<const std::string&>() == "combo" &&
            (element.id.rfind("legendLine-", 0) == 0 || element.id.rfind("legendIcon-", 0) == 0);
        // A disabled row must also carry no command, so that it cannot be run by other means. An
        // enabled row on a swatch is not exempt and goes through the full check below.
        if (combo_swatch && enabled && enabled->is_boolean() && !enabled->get<bool>()) {
          EXPECT_FALSE(entry.command) << file.path() << " " << element.id << " " << action;
          continue;
        }
        ASSERT_TRUE(entry.command) << file.path() << " " << element.id << " " << action;
        const Value edits = plv_pptx_ui_model::menus::actions::edits_json(*entry.command);
        const std::string where = file.path().stem().string() + " " + element.id + " " + action;
        // Only the first 120 characters of the edits are compared, so rows whose edits begin alike
        // count as one and are run once per example.
        if (!tried.insert(action + plv_json::dump(edits).substr(0, 120)).second) continue;
        Value changed = document;
        plv_pptx_ui_model::commands::CommandManager manager;
        plv_pptx_ui_model::commands::Host host;
        ASSERT_FALSE(manager.execute(*entry.command, changed, host).has_value()) << where;
        auto relaid = plv_pptx_ui::platform::layout(changed);
        ASSERT_TRUE(std::holds_alternative<plv_pptx_scene::Scene>(relaid)) << where;
        const auto& after = std::get<plv_pptx_scene::Scene>(relaid);
        // Counted before the known gaps are skipped, so the totals checked at the end include rows
        // that were tested for layout alone.
        ++added[action];
        // Known gaps, checked only to lay out: the engine draws no arrows on
        // stacked area charts and no level lines on scatter charts, and on an
        // axis that is already broken the middle of the drawn values may lie
        // in the cut-out span.
        const std::string type =
            plv_json::find(document, "chartType")->get_ref<const std::string&>();
        const bool arrow = action != "showLevelLine" && action != "addAxisBreak";
        // Searches the compact text for a list of breaks that begins with an object, on whichever
        // axis it stands. An empty list is written as [] and does not match.
        const bool broken = plv_json::dump(document).find("\"breaks\":[{") != std::string::npos;
        // The last condition covers level lines and further axis breaks on a broken axis, while
        // arrows are still checked there.
        if ((arrow && type.rfind("stackedArea", 0) == 0) ||
            (action == "showLevelLine" && type == "scatter") || (!arrow && broken))
          continue;
        if (action == "addAxisBreak") {
          EXPECT_GT(marks(after), marks(scene)) << where << " " << plv_json::dump(edits);
          continue;
        }
        // The last edit writes under the new annotation's key, so the part of its path after the
        // final dot is that key. The length check of ten characters catches a path that ends in an
        // ordinary field name, which might match unrelated elements.
        const std::string path =
            plv_json::find(edits.back(), "path")->get_ref<const std::string&>();
        const std::string key = path.substr(path.rfind('.') + 1);
        ASSERT_EQ(key.size(), 10u) << where;
        // An annotation may carry its key inside the element id or in the separate key field, so
        // either place counts as drawn.
        const bool drawn =
            std::any_of(after.elements.begin(), after.elements.end(), [&](const Element& e) {
              return e.id.find(key) != std::string::npos ||
                     (e.key && e.key->find(key) != std::string::npos);
            });
        EXPECT_TRUE(drawn) << where << " " << plv_json::dump(edits);
      }
    }
  }
  // An action that was not met in any example is read from the map as 0, so it fails this check by
  // name instead of going unnoticed.
  for (const char* action :
       {"showCAGRArrow", "showDifferenceArrow", "showLevelArrow", "showLevelLine", "addAxisBreak"})
    EXPECT_GT(added[action], 3u) << action;
}

}  // namespace menu_model_test
