// The toolbar card's model: the control each button becomes, the card's
// groups, colour lists, previews, the keyboard walk and spoken texts.
#include <gtest/gtest.h>

#include "plv_pptx_ui/toolbar_model/card.h"

#include "fake_kit.h"

namespace toolbar_model_test {

using namespace fake_kit;

namespace tm = plv_pptx_ui::toolbar_model;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;
using plv_json::Value;
using plv_pptx_ui::paint::Rgba;

// Under this fixture a button's id, label and act together decide its control. spec_of makes the
// spec, kind_of takes out the expected kind, and spoken turns a finished spec into words.
TEST_F(WithKit, ControlKindsOfButtons) {
  // Labels are cleaned of their list marks; a plain action with the mark
  // opens a list.
  auto fill = tm::spec_of(btn("bar.fill", "Fill \xE2\x96\xBE"));
  // The bar.fill button has no list of choices here; the mark at the end of its label alone makes
  // it a Dropdown, and the mark is gone from the label that is kept.
  EXPECT_EQ(kind_of<tm::kind::Dropdown>(fill).label, "Fill");
  EXPECT_FALSE(fill.text);
  EXPECT_EQ(kind_of<tm::kind::TextButton>(tm::spec_of(btn("bar.x", "Plain"))).label, "Plain");

  // Sliders and font-size steps.
  std::vector<std::pair<std::string, Value>> levels;
  // Label, value and position are the same number for all 101 options, so largest is the last
  // position, 100, and not the count, 101.
  for (int i = 0; i <= 100; ++i) levels.emplace_back(std::to_string(i), Value(i));
  auto slider = tm::spec_of(btn("shadedRegion.opacity", "Opacity", choose(levels, 40)));
  EXPECT_EQ(kind_of<tm::kind::Slider>(slider).index, 40u);
  EXPECT_EQ(kind_of<tm::kind::Slider>(slider).largest, 100u);
  // A slider is spoken as the name passed in, a colon and the current level. The tests below pass
  // an empty name and get the control's own words.
  EXPECT_EQ(tm::spoken("Opacity %", slider), "Opacity %: 40");
  // Only the number of the label is kept: "12 pt" gives the size "12" without its unit.
  EXPECT_EQ(kind_of<tm::kind::FontSize>(tm::spec_of(btn("text.fontSize.value", "12 pt"))).size,
            "12");
  EXPECT_TRUE(
      std::holds_alternative<tm::kind::Increase>(tm::spec_of(btn("text.fontSize.up", "+")).kind));
  // "up" outside a font size is no step button.
  EXPECT_TRUE(std::holds_alternative<tm::kind::TextButton>(tm::spec_of(btn("axis.up", "Up")).kind));

  // Quick-style text steps read differently when they cannot step.
  auto up = tm::spec_of(btn("generalChart.quickStyle.sizeUp", "A+"));
  // The id picks this text; the label "A+" does not show up in it.
  EXPECT_EQ(*up.text, "All text 1 pt larger");
  // The Disabled act has two effects: the spec is not enabled, and its text names the limit
  // reached, 96 pt upwards and 6 pt downwards, in place of the step.
  auto up_off = tm::spec_of(btn("generalChart.quickStyle.sizeUp", "A+", ta::Act::Disabled{}));
  EXPECT_EQ(*up_off.text, "All text is at 96 pt");
  EXPECT_FALSE(up_off.enabled);
  auto down_off = tm::spec_of(btn("generalChart.quickStyle.sizeDown", "A-", ta::Act::Disabled{}));
  EXPECT_EQ(*down_off.text, "All text is at 6 pt");
  // The short caption comes on top of the longer text, and a step that is switched off still has
  // it.
  EXPECT_EQ(kind_of<tm::kind::Step>(down_off).caption, "Smaller");

  // Icons carry the clean label, the write path and the "none" mark.
  auto shape = tm::spec_of(
      btn("arrow.labelShape.none", "None", ta::Act::Set{"annotations.x.shape", Value("none")}));
  // The path is taken from the Set act, while the icon name follows the id: labelShape ending in
  // none gives shape.none.
  EXPECT_EQ(kind_of<tm::kind::Icon>(shape).icon, "shape.none");
  EXPECT_EQ(shape.path, "annotations.x.shape");
  EXPECT_TRUE(shape.none_marker);
  EXPECT_EQ(*shape.text, "None");
  // The icon is often not the last word of the id: boxy gives plain, middle gives default, circle
  // gives on and stacked gives bars. Renaming an id therefore needs its icon mapping changed along
  // with it.
  const std::pair<const char*, const char*> icons[] = {
      {"arrow.labelShape.boxy", "shape.plain"},
      {"line.smoothness.off", "line.straight"},
      {"line.smoothness.on", "line.smooth"},
      {"axis.axisPosition.right", "side.right"},
      {"axis.axisPosition.top", "side.top"},
      {"label.labelPosition.middle", "labelPosition.default"},
      {"line.drawPoints.off", "markers.off"},
      {"line.drawPoints.circle", "markers.on"},
      {"series.seriesVisibility.type.line", "seriesType.line"},
      {"series.seriesVisibility.type.stacked", "seriesType.bars"},
      {"waterfall.type.total", "columnType.total"},
      {"break.coverageMode.fullWidth", "coverage.fullWidth"},
  };
  // Each row is built with the same label "x" and no act of its own, so the id alone has to pick
  // the icon.
  for (const auto& [id, want] : icons)
    EXPECT_EQ(kind_of<tm::kind::Icon>(tm::spec_of(btn(id, "x"))).icon, want) << id;
  // The right axis has a picture of its own, while the left one takes the general axis picture.
  EXPECT_EQ(kind_of<tm::kind::Icon>(tm::spec_of(btn("chart.axisToggle.right", "Right axis"))).icon,
            "axis.right");
  EXPECT_EQ(kind_of<tm::kind::Icon>(tm::spec_of(btn("chart.axisToggle.left", "Left axis"))).icon,
            "axis");

  // Menus, checks, scales and resets.
  ta::Act::Table panel;
  // A Table act turns the button into a Menu that shows three icons, and its text is "Column
  // types" although the label says "Columns".
  auto columns = tm::spec_of(btn("waterfall.columnProperties", "Columns", panel));
  EXPECT_EQ(kind_of<tm::kind::Menu>(columns).icons.size(), 3u);
  EXPECT_EQ(*columns.text, "Column types");
  EXPECT_EQ(*tm::spec_of(btn("shadedRegion.labelVisible", "x")).text, "Show label");
  // The label is split into two literals on purpose. A hex escape takes in every hex digit that
  // follows, so in one literal the 1 and 0 of "10" would be read as part of \x97.
  auto scale = tm::spec_of(btn("axis.scaleDown",
                               "\xC3\x97"
                               "10^3"));
  EXPECT_EQ(kind_of<tm::kind::Scale>(scale).exponent, "3");
  // With an empty name the scale is spoken from its own label, with a space put between the sign
  // and the power.
  EXPECT_EQ(tm::spoken("", scale), "\xC3\x97 10^3");
  EXPECT_EQ(*tm::spec_of(btn("bar.resetStroke", "R")).text, "Reset stroke");
}

TEST_F(WithKit, ChoicesAsColoursChartTypesAndLineStyles) {
  // A colour list: every text option is a colour.
  auto red = tm::spec_of(
      btn("bar.fill", "Fill", choose({{"r", Value("#ff0000")}, {"g", Value("#00FF00")}}, 0)));
  // Choice 0 is #ff0000, so red is 255/255 = 1, the other two channels are 0 and alpha is 1. The
  // spoken form writes the same colour in capitals.
  EXPECT_EQ(kind_of<tm::kind::Colour>(red).colour, (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(tm::spoken("", red), "Fill #FF0000");
  auto unset = tm::spec_of(
      btn("bar.fill", "Fill", choose({{"r", Value("#ff0000")}, {"g", Value("#00FF00")}}, {})));
  // With no current choice the list is still a Colour control, and its swatch falls back to opaque
  // white.
  EXPECT_EQ(kind_of<tm::kind::Colour>(unset).colour, (Rgba{1, 1, 1, 1}));
  // One text that is no colour makes it a plain list.
  const auto mixed = choose({{"r", Value("#ff0000")}, {"t", Value("transparent")}}, 0);
  EXPECT_FALSE(tm::colour_list(mixed));
  EXPECT_TRUE(
      std::holds_alternative<tm::kind::Dropdown>(tm::spec_of(btn("bar.fill", "Fill", mixed)).kind));
  // Non-text options are passed over; none left is no colour list.
  EXPECT_EQ(tm::colour_list(choose({{"n", Value(3)}, {"b", Value("#0000ff")}}, 0))->current,
            "#0000FF");
  EXPECT_FALSE(tm::colour_list(choose({{"n", Value(3)}}, 0)));
  EXPECT_EQ(
      *tm::spec_of(btn("text.fontColor", "Colour", choose({{"b", Value("#000000")}}, 0))).text,
      "Font colour");

  // Chart types with and without an icon.
  auto bar = tm::spec_of(
      btn("generalChart.chartType", "Bar \xE2\x96\xBE", choose({{"Bar", Value("bar")}}, 0)));
  EXPECT_EQ(kind_of<tm::kind::ChartType>(bar).chart_type, "bar");
  EXPECT_EQ(*bar.text, "Bar");
  // A chart type without a picture is not an error; the button becomes an ordinary Dropdown.
  EXPECT_TRUE(std::holds_alternative<tm::kind::Dropdown>(
      tm::spec_of(btn("generalChart.chartType", "Mekko", choose({{"Mekko", Value("mekko")}}, 0)))
          .kind));

  // Line styles: stroke previews, then the dash texts of a dash path.
  const auto strokes = choose({{"thin", Value("1|5,5")}}, 0, "gridlines.stroke");
  // A stroke value such as "1|5,5" holds the width before the bar and the dashes after it, and the
  // whole of it makes a Stroke preview.
  EXPECT_EQ(kind_of<tm::kind::LineStyle>(tm::spec_of(btn("gridline.strokeStyle", "Line", strokes)))
                .preview.form,
            tm::LinePreview::Form::Stroke);
  const tm::LinePreview::Form none = tm::LinePreview::Form::Solid;
  EXPECT_EQ(tm::line_style("a.dashArray", {{"d", Value("10,5,2,5")}}, 0)->form,
            tm::LinePreview::Form::DashDot);
  EXPECT_EQ(tm::line_style("a.dashArray", {{"d", Value("")}}, 0)->form, none);
  // Three separate reasons for no preview follow: a dash text that is not known, a path that is no
  // dash path, and no current choice. The last two use "5,5", a dash text that does have a preview
  // in the option lists.
  EXPECT_FALSE(tm::line_style("a.dashArray", {{"d", Value("3,3")}}, 0));
  EXPECT_FALSE(tm::line_style("a.other", {{"d", Value("5,5")}}, 0));
  EXPECT_FALSE(tm::line_style("a.dashArray", {{"d", Value("5,5")}}, std::nullopt));

  // Colour sets of the quick style show the selected set's swatches.
  Value set = plv_json::must_parse(R"({"swatches": [" #112233 ", "##445566", "bad", 7, "12345"]})");
  auto sets =
      tm::spec_of(btn("generalChart.quickStyle.setColours", "Colours", choose({{"A", set}}, 0)));
  const auto& swatches = kind_of<tm::kind::ColourSets>(sets).swatches;
  // Two of the five entries survive. The spaces around #112233 are trimmed, while a word, a number
  // and five digits without the leading mark are dropped without failing the set.
  ASSERT_EQ(swatches.size(), 2u);
  EXPECT_FLOAT_EQ(swatches[0].r, 0x11 / 255.0f);
  EXPECT_FLOAT_EQ(swatches[1].b, 0x66 / 255.0f);
}

// The readings in place are the panels kit's own: its colour texts and line
// previews, not a stand-in.
TEST(ToolbarModel, TheKitsReadingsAreInPlace) {
  // The functional form counts as a colour too, even with a fraction in a channel.
  EXPECT_TRUE(tm::colour_list(choose({{"r", Value("rgb(255, 0, 12.6)")}}, 0)));
  // normalize trims the text, doubles each digit of the short form and writes capitals. rgba does
  // not read the short form itself, as the next check shows, so short colours need normalize
  // first.
  EXPECT_EQ(tm::normalize(" #abc "), std::optional<std::string>("#AABBCC"));
  EXPECT_FALSE(tm::rgba("#F80"));
  // A preview keeps the full value text beside its form, so width and dashes can still be read
  // from it.
  EXPECT_EQ(tm::stroke_preview("1.5|5,5"), std::optional<tm::LinePreview>(tm::LinePreview{
                                               tm::LinePreview::Form::Stroke, "1.5|5,5"}));
  EXPECT_EQ(tm::break_preview("slashPair|4"),
            std::optional<tm::LinePreview>(
                tm::LinePreview{tm::LinePreview::Form::SlashPair, "slashPair|4"}));
  // A known break name is not enough: with the size 256 the wave has no preview.
  EXPECT_FALSE(tm::break_preview("wave|256"));
  // These readings know "stackedBar" and not "bar", while under the fixture above "bar" has a
  // picture. Which values become a ChartType thus depends on the readings in place.
  EXPECT_TRUE(std::holds_alternative<tm::kind::ChartType>(
      tm::spec_of(btn("generalChart.chartType", "Bar", choose({{"Bar", Value("stackedBar")}}, 0)))
          .kind));
  EXPECT_TRUE(std::holds_alternative<tm::kind::Dropdown>(
      tm::spec_of(btn("generalChart.chartType", "Bar", choose({{"Bar", Value("bar")}}, 0))).kind));
}

// groups_of makes one group per row and splits it into modules by the sub-heading of each button's
// id. A module is a run of neighbours, so the order of the buttons in a row matters.
TEST(ToolbarModel, GroupsClusterUnderSubHeadings) {
  ta::Row text{"Text",
               {btn("text.fontSize.down", "-"), btn("text.fontSize.value", "12 pt"),
                btn("text.fontSize.up", "+"), btn("text.bold", "B")}};
  // bar.bold has the sub-heading "Style" and cuts the unlabelled buttons into two runs, a with b,
  // and c alone, which makes three modules.
  ta::Row loose{"Bars",
                {btn("bar.a", "A"), btn("bar.b", "B"), btn("bar.bold", "B"), btn("bar.c", "C")}};
  auto [groups, order] = tm::groups_of({text, loose});
  ASSERT_EQ(groups.size(), 2u);
  ASSERT_EQ(groups[0].modules.size(), 2u);
  EXPECT_EQ(groups[0].modules[0].title, "Font size");
  EXPECT_EQ(groups[0].modules[0].specs.size(), 3u);
  EXPECT_EQ(groups[0].modules[1].title, "Style");
  EXPECT_EQ(groups[0].modules[1].specs.size(), 1u);
  // Two unlabelled runs: the first takes the row's title, the second none.
  ASSERT_EQ(groups[1].modules.size(), 3u);
  EXPECT_EQ(groups[1].modules[0].title, "Bars");
  EXPECT_EQ(groups[1].modules[0].specs.size(), 2u);
  EXPECT_EQ(groups[1].modules[2].title, "");
  // The order holds one entry for each of the 4 + 4 buttons, as a group and a position in that
  // group. Entry 5 comes after the four text buttons and bar.a, so it is bar.b at group 1,
  // position 1.
  ASSERT_EQ(order.size(), 8u);
  EXPECT_EQ(order[5], (std::pair<std::size_t, std::size_t>{1, 1}));

  // The sub-heading is found from the id alone. A step name or a number at the end does not hide
  // it, as in fontSize.up and borderWidth.2, and an id without a known part gives none.
  const std::pair<const char*, std::optional<std::string>> labels[] = {
      {"x.fontSize.up", "Font size"},
      {"gridline.lineColor", "Color"},
      {"shadedRegion.borderWidth.2", "Width"},
      {"bar.chartType", "Chart type"},
      {"bar.quickStyle", "Style"},
      {"bar.fill", std::nullopt},
  };
  for (const auto& [id, want] : labels) EXPECT_EQ(tm::sub_label(id), want) << id;
}

// next_enabled takes the enabled flags, the current position and a direction, and returns whether
// one was found and where.
TEST(ToolbarModel, NextEnabledWrapsAround) {
  // The only enabled control is the current one, so the walk goes 2, 0, 1 and ends where it began,
  // which still counts as found.
  EXPECT_EQ(tm::next_enabled({false, true, false}, 1, 1), (std::pair<bool, std::size_t>{true, 1}));
  EXPECT_EQ(tm::next_enabled({true, false, true}, 0, 1), (std::pair<bool, std::size_t>{true, 2}));
  EXPECT_EQ(tm::next_enabled({true, false, true}, 2, 1), (std::pair<bool, std::size_t>{true, 0}));
  // Without a current position, a backward walk begins at the last control and a forward one at
  // the first.
  EXPECT_EQ(tm::next_enabled({true, false, true}, std::nullopt, -1),
            (std::pair<bool, std::size_t>{true, 2}));
  EXPECT_EQ(tm::next_enabled({true, false, true}, std::nullopt, 1),
            (std::pair<bool, std::size_t>{true, 0}));
  // When nothing is enabled the flag is false and the 0 beside it is no position to use. An empty
  // list gives the same answer, so callers must check the flag first.
  EXPECT_EQ(tm::next_enabled({false, false}, 0, 1), (std::pair<bool, std::size_t>{false, 0}));
  EXPECT_EQ(tm::next_enabled({}, std::nullopt, 1), (std::pair<bool, std::size_t>{false, 0}));
}

}  // namespace toolbar_model_test
