// The row builders of the toolbar modules against the worked examples: what
// each button shows, offers and writes.
#include <gtest/gtest.h>

#include <set>

#include <map>

#include <string>
#include <vector>

#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/numfmt.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"
#include "plv_pptx_ui_model/path.h"

namespace toolbar_rows_test {

using plv_json::Value;
using namespace plv_pptx_ui_model::menus;
using namespace plv_pptx_ui_model::menus::toolbar_actions;

Value json(std::string_view text) { return plv_json::must_parse(text); }

// Owns what a view refers to and has to outlive the views made from it. Tests change the fields
// between calls, and each call to view() reads them afresh.
struct Inputs {
  explicit Inputs(std::string_view doc_text = "{}") : doc(json(doc_text)) {}
  Value doc;
  std::vector<std::string> keys;
  // The order matters: tests expect the third colour at index 2.
  std::vector<std::string> palette = {"#000000", "#FFFFFF", "#1E90FF"};
  std::uint64_t series = 0, columns = 0;
  ToolbarInputsView view() const {
    ToolbarInputsView v;
    v.document = &doc;
    v.keys = keys;
    v.palette = palette;
    v.series_count = series;
    v.column_count = columns;
    return v;
  }
};

const Button& find(const Row& row, std::string_view id) {
  for (const Button& b : row.buttons)
    if (b.id == id) return b;
  static const Button none = button("absent", "", Act::Disabled{});
  ADD_FAILURE() << "no button " << id;
  return none;
}

// Flattens a fixed write into path=JSON, so one comparison covers both where and what. Disabled
// buttons and pick lists give "no write", which is how the stepper tests recognise an end stop.
std::string written(const Button& b) {
  const auto* set = b.act.get<Act::Set>();
  return set ? set->path + "=" + plv_json::dump(set->value) : std::string("no write");
}

// Empty has two meanings here: the button is no pick list, or it is one without a current option.
// Tests that need to tell them apart look at the act itself.
std::optional<std::size_t> current(const Button& b) {
  const auto* choose = b.act.get<Act::Choose>();
  return choose ? choose->current : std::nullopt;
}

// Wraps a single module in a description and copies its row out. The size check is an EXPECT,
// because the fatal form cannot be used in a function that returns a value, so an empty row is
// returned when there is none.
Row one_row(std::string_view module, const Inputs& in) {
  const auto rows = toolbar_actions::rows(
      json(std::string(R"({"modules":[)") + std::string(module) + "]}"), in.view());
  EXPECT_EQ(rows.size(), 1u) << module;
  return rows.empty() ? Row{} : rows.front();
}

TEST(ToolbarRowBuilders, LegendGapStepperRoundsToOneDecimalAndStopsAtZero) {
  const Inputs in;
  struct Case {
    double gap;
    const char* shown;
    const char* down;
    const char* up;
  };
  // The gap is rounded to one decimal before it is stepped by 0.1. Thus 0.04 shows as 0, cannot go
  // down, and goes up to 0.1 rather than 0.14. At 6 the upper end is reached, so only the step
  // down to 5.9 writes.
  const Case cases[] = {{0.4, "0.4 em", "legend.markerGap=0.3", "legend.markerGap=0.5"},
                        {0.04, "0 em", "no write", "legend.markerGap=0.1"},
                        {0.1, "0.1 em", "legend.markerGap=0", "legend.markerGap=0.2"},
                        {6, "6 em", "legend.markerGap=5.9", "no write"}};
  for (const Case& c : cases) {
    const Row row = one_row(R"({"type":"legend","config":{"part":"markers","markerGap":)" +
                                std::to_string(c.gap) + "}}",
                            in);
    EXPECT_EQ(find(row, "legend.markerGap.value").label, c.shown) << c.gap;
    EXPECT_EQ(written(find(row, "legend.markerGap.down")), c.down) << c.gap;
    EXPECT_EQ(written(find(row, "legend.markerGap.up")), c.up) << c.gap;
  }
  // Without a "part" the row covers the whole legend, from the orientation buttons to the gap
  // stepper. No orientation is given, and vertical is the one shown as checked.
  const Row whole = one_row(R"({"type":"legend","config":{"onLabelSeriesDirectly":null}})", in);
  EXPECT_EQ(whole.buttons.front().id, "legend.orientation.vertical");
  EXPECT_TRUE(whole.buttons.front().checked);
  EXPECT_EQ(whole.buttons.back().id, "legend.markerGap.up");
}

TEST(ToolbarRowBuilders, ShadedRegionOpacityPicksItsFivePercentStep) {
  const Inputs in;
  struct Case {
    const char* opacity;
    const char* label;
    std::size_t index;
  };
  // The label tells the real percentage, while the slider takes the last 5% step not above it,
  // kept within 0 to 19. So 0.333 reads 33% but sits at index 5, the 30% step, and 1.2 reads 120%
  // at the last index. At 3%, below the first step, the index is 0. An opacity that is no number
  // is treated as 15%.
  const Case cases[] = {{"0.15", "Opacity 15% \xE2\x96\xBE", 2},
                        {"0.333", "Opacity 33% \xE2\x96\xBE", 5},
                        {"1.2", "Opacity 120% \xE2\x96\xBE", 19},
                        {"\"x\"", "Opacity 15% \xE2\x96\xBE", 2},
                        {"0.03", "Opacity 3% \xE2\x96\xBE", 0}};
  for (const Case& c : cases) {
    const Row row = one_row(
        std::string(R"({"type":"shadedRegion","config":{"identity":"shaded-region-r","opacity":)") +
            c.opacity + "}}",
        in);
    const Button& b = find(row, "shadedRegion.opacity");
    EXPECT_EQ(b.label, c.label) << c.opacity;
    EXPECT_EQ(slider(b), std::make_pair(c.index, std::size_t{19})) << c.opacity;
    // The button's path is relative to the region, and the how supplies the region it belongs to.
    EXPECT_TRUE(b.how.is<How::RegionPart>());
  }
  // An id that would address another member of the regions gets no buttons.
  EXPECT_TRUE(one_row(R"({"type":"shadedRegion","config":{"identity":"shaded-region-a.b"}})", in)
                  .buttons.empty());
}

TEST(ToolbarRowBuilders, MarkerSizeSelectsTheStepWithinATenth) {
  Inputs in(R"({"chartType":"line"})");
  // Stored sizes rarely equal a step exactly, so 3.05 still selects the step labelled 3.0. At 3.1
  // the distance is a full tenth and nothing is selected, just as for 10.
  const std::pair<double, std::optional<std::size_t>> cases[] = {
      {3, 14}, {3.05, 14}, {3.1, std::nullopt}, {10, std::nullopt}};
  for (const auto& [size, index] : cases) {
    const auto rows = toolbar_actions::rows(
        json(R"({"modules":[{"type":"fillAndStroke","config":{"identity":"linePoint-3-7","size":)" +
             std::to_string(size) + "}}]}"),
        in.view());
    // A selected line point gives three rows, and the marker row is read by position below, so a
    // wrong count has to end the test here.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "Fill");
    EXPECT_EQ(rows[2].label, "Marker");
    const Button& b = find(rows[2], "fillAndStroke.size");
    EXPECT_EQ(current(b), index) << size;
    if (index) {
      EXPECT_EQ(b.act.get<Act::Choose>()->options[*index].label, "3.0");
    }
    // The two numbers of the identity "linePoint-3-7" become the last two steps before the radius,
    // so the write touches that one point only.
    EXPECT_EQ(b.act.get<Act::Choose>()->path, "line.pointMarker.overrides.3.7.radius");
  }
}

TEST(ToolbarRowBuilders, ASelectedBarWritesItsSegmentStyle) {
  Inputs in(R"({"chartType":"stackedBar"})");
  // The selection is what turns the generic fill button into one for a single segment. The module
  // itself names no target.
  in.keys = {"segment-0-1"};
  const auto rows = toolbar_actions::rows(
      json(R"({"modules":[{"type":"fillAndStroke","config":{"fillColor":"#1e90ff"}}]})"),
      in.view());
  ASSERT_EQ(rows.size(), 2u);
  const Button& fill = find(rows[0], "fillAndStroke.fillColor");
  EXPECT_EQ(current(fill), std::optional<std::size_t>(2));  // the palette colour whatever its case
  // The how carries the name of the style member to write, here "color", although the button id
  // says fillColor.
  const auto* how = fill.how.get<How::SegmentStyle>();
  ASSERT_TRUE(how);
  EXPECT_EQ(how->text, "color");
  // The document stores no colour for this segment, so there is nothing to reset.
  EXPECT_FALSE(find(rows[0], "fillAndStroke.resetColor").enabled());
}

TEST(ToolbarRowBuilders, ScatterContentTogglesKeepContentOrder) {
  const Inputs in;
  const Row row =
      one_row(R"({"type":"scatterDataLabel","config":{"labelContent":["y","name"]}})", in);
  // The parts are written as name, x, y whatever order the module lists them in. From y and name,
  // adding x gives all three in that order, and removing name leaves just y.
  EXPECT_EQ(written(find(row, "scatterDataLabel.labelContent.x")),
            R"(scatter.labelContent=["name","x","y"])");
  EXPECT_EQ(written(find(row, "scatterDataLabel.labelContent.name")),
            R"(scatter.labelContent=["y"])");
  const Row last = one_row(R"({"type":"scatterDataLabel","config":{"labelContent":["name"]}})", in);
  // The last remaining part stays checked but cannot be switched off, since that would leave the
  // label empty.
  EXPECT_FALSE(find(last, "scatterDataLabel.labelContent.name").enabled());
  EXPECT_TRUE(find(last, "scatterDataLabel.labelContent.name").checked);
}

TEST(ToolbarRowBuilders, AxisSwapCarriesTheTitleToTheOtherSide) {
  const Value doc =
      json(R"({"axes":{"left":{"id":"primaryRange","axisTitle":{"id":"multiline-left-title"}},
                                    "right":{"id":"secondaryRange","axisTitle":{"id":"multiline-right-title"}}}})");
  // The axes trade places with their contents, yet each title ends up with the id that belongs to
  // its side. The left axis arrives on the right with "multiline-right-title" as its title id, and
  // both axes get a position naming their new side.
  const auto swap = axis_swap(doc, "left", "right");
  ASSERT_TRUE(swap);
  Value after = doc;
  plv_pptx_ui_model::commands::Host host;
  // The swap is held as const, so it is copied into a variable that can be executed. The original
  // document stays as it was for the refusals below.
  plv_pptx_ui_model::commands::Command copy = *swap;
  copy.execute(after, host);
  EXPECT_EQ(
      plv_json::dump(*plv_pptx_ui_model::path::get(after, "axes.right")),
      R"({"axisTitle":{"id":"multiline-right-title"},"id":"primaryRange","position":"right"})");
  EXPECT_EQ(
      plv_json::dump(*plv_pptx_ui_model::path::get(after, "axes.left")),
      R"({"axisTitle":{"id":"multiline-left-title"},"id":"secondaryRange","position":"left"})");
  // Swapping a side with itself, or with "top", which this document does not have, gives no
  // command.
  EXPECT_FALSE(axis_swap(doc, "left", "left"));
  EXPECT_FALSE(axis_swap(doc, "left", "top"));
}

TEST(ToolbarRowBuilders, ArrowReverseSwapsEndsAndSeries) {
  const Inputs in(R"({"annotations":{"differenceArrows":{"d1":{"start":2,"end":5,"startSeries":0}},
                                     "levelArrows":{"l1":{"anchorPoints":["a","b","c"]}}}})");
  const Row row = one_row(R"({"type":"arrow","config":{"arrowID":"d1"}})", in);
  // The whole arrow is written back as one object. The missing end series is swapped along and
  // written as an explicit null for the start, while series 0 moves from the start to the end.
  EXPECT_EQ(
      written(find(row, "arrow.reverseDirection")),
      R"(annotations.differenceArrows.d1={"end":2,"endSeries":0,"start":5,"startSeries":null})");
  const Row level = one_row(R"({"type":"arrow","config":{"arrowID":"l1","isLevel":true}})", in);
  // This level arrow has three anchor points and offers no reversal. The button stays in the row
  // but is disabled.
  EXPECT_FALSE(find(level, "arrow.reverseDirection").enabled());
  // An id with a dot would lead into a member of the arrow "d1", so the row comes back without
  // buttons.
  EXPECT_TRUE(one_row(R"({"type":"arrow","config":{"arrowID":"d1.start"}})", in).buttons.empty());
}

TEST(ToolbarRowBuilders, PresetFormatsStoreWhatTheyShow) {
  const Inputs in;
  const Row row = one_row(R"({"type":"numberFormat","config":{"identity":"totalLabel"}})", in);
  const Button& format = find(row, "numberFormat.format");
  const auto* choose = format.act.get<Act::Choose>();
  ASSERT_TRUE(choose);
  // Five presets show at this value what an earlier one shows, and are
  // left out.
  ASSERT_EQ(choose->options.size(), 21u);
  EXPECT_EQ(choose->path, "annotations.totals.numberFormat");
  // Index 2 is a fixed position in the preset order, so adding or removing an earlier preset
  // shifts it.
  const Option& grouped = choose->options[2];  // "0,0"
  EXPECT_EQ(grouped.label, "1,235");
  const Value* spec = plv_json::find(grouped.value, "customFormat");
  ASSERT_TRUE(spec);
  // Stored and shown agree: read against 0 the same preset would keep ","
  // as a decimal separator with one place.
  EXPECT_EQ(plv_json::dump(*plv_json::find(*spec, "thousandSeparator")), R"(",")");
  EXPECT_EQ(plv_json::dump(*plv_json::find(*spec, "decimalPlaces")), "0");
  // Formatting the sample with the stored specification must give back exactly the label, so a
  // user gets the format that was previewed.
  for (std::size_t i = 0; i < choose->options.size(); ++i) {
    const Value* stored = plv_json::find(choose->options[i].value, "customFormat");
    ASSERT_TRUE(stored);
    EXPECT_EQ(numfmt::format_data_label(*stored, 1234.56), choose->options[i].label) << i;
  }
  // A typed format is read against the same sample.
  const auto* how = format.how.get<How::NumberFormat>();
  ASSERT_TRUE(how);
  EXPECT_EQ(how->number, 1234.56);
  EXPECT_FALSE(find(row, "numberFormat.scaleDown").enabled());
  // A dotted id does not empty this row as it does for regions and arrows. The format button is
  // still there, but disabled.
  const Row none =
      one_row(R"({"type":"numberFormat","config":{"identity":"level-line-label-a.b"}})", in);
  EXPECT_FALSE(find(none, "numberFormat.format").enabled());
}

// A label's preset formats, previewed at the label's own value: each entry
// is a format of its own, shown once, and its "," only groups thousands.
TEST(ToolbarRowBuilders, EachPresetFormatIsShownOnce) {
  const Inputs in;
  // Lists labels that must appear once for the given value and labels that must not appear. The
  // second kind would show a comma used as a decimal sign, such as "7,5".
  struct Case {
    double value;
    std::vector<std::string> shown;  // among the entries, each once
    std::vector<std::string> never;
  } cases[] = {
      {40, {"40", "40.0", "40.00", "$40", "$40.00"}, {"40,0", "40,00"}},
      {7.5, {"8", "7.5", "7.50"}, {"7,5", "7,50"}},
      {1234.56, {"1235", "1,235", "$1,235"}, {}},
      {-40, {"-40", "-40.0", "-40.00"}, {"-40,0"}},
  };
  for (const Case& c : cases) {
    // The value reaches the row as the module's original data value, which takes the place of the
    // built-in sample 1234.56.
    const Row row = one_row(R"({"type":"numberFormat","config":{"identity":"dataLabel",)"
                            R"("originalDataValue":)" +
                                plv_json::dump(Value(c.value)) + "}}",
                            in);
    const auto* choose = find(row, "numberFormat.format").act.get<Act::Choose>();
    ASSERT_TRUE(choose) << c.value;
    // Two separate checks for duplicates: the map counts labels, and the set collects the stored
    // formats. Two presets could look alike yet be stored differently, or the reverse, so neither
    // check covers the other.
    std::map<std::string, int> seen;
    std::set<std::string> formats;
    for (const Option& o : choose->options) {
      ++seen[o.label];
      formats.insert(plv_json::dump(o.value));
    }
    std::string all;
    // Joins all labels for the failure messages, so that a miss shows the full list.
    for (const Option& o : choose->options) all += " [" + o.label + "]";
    for (const auto& [label, n] : seen) EXPECT_EQ(n, 1) << c.value << ": " << label << all;
    EXPECT_EQ(formats.size(), choose->options.size()) << c.value << all;
    for (const auto& want : c.shown) EXPECT_EQ(seen.count(want), 1u) << c.value << ": " << want << all;
    for (const auto& not_want : c.never) EXPECT_EQ(seen.count(not_want), 0u) << c.value << ": " << not_want << all;
  }
}

TEST(ToolbarRowBuilders, LevelLineStepsAndDashes) {
  const Inputs in;
  // The width 5 is the upper end, so only the step down to 4.5 is offered. The dash list
  // "10,5,2,5" is shown by its name, and the second axis option, having no tooltip, is labelled
  // "Axis".
  const Row row =
      one_row(R"({"type":"levelLine","config":{"identity":"level-line-L1","lineWidth":5,"value":10,
      "lineStyle":"10,5,2,5","controls":{"axisToggle":{"currentValue":"primaryRange",
      "options":[{"value":"primaryRange","tooltip":"Left"},{"value":"secondaryRange"}]}}}})",
              in);
  EXPECT_EQ(written(find(row, "levelLine.lineWidth.down")), "annotations.levelLines.L1.width=4.5");
  EXPECT_FALSE(find(row, "levelLine.lineWidth.up").enabled());
  EXPECT_EQ(find(row, "levelLine.lineStyle").label, "Dash dot \xE2\x96\xBE");
  EXPECT_EQ(written(find(row, "levelLine.value.down")), "annotations.levelLines.L1.value=9");
  EXPECT_TRUE(find(row, "levelLine.axisToggle.primaryRange").checked);
  EXPECT_EQ(find(row, "levelLine.axisToggle.secondaryRange").label, "Axis");
  // This how lets the press convert the level between the two ranges, where a plain write would
  // only change the axis name.
  EXPECT_TRUE(find(row, "levelLine.axisToggle.secondaryRange").how.is<How::RangeAxis>());
  EXPECT_TRUE(one_row(R"({"type":"levelLine","config":{"identity":"level-line-a.b"}})", in)
                  .buttons.empty());
}

TEST(ToolbarRowBuilders, TextRowWritesWhereItsLabelsLive) {
  Inputs in(R"({"chartType":"stackedArea"})");
  const Row none =
      one_row(R"({"type":"text","config":{"identity":"dataLabel","controls":{"keyOrder":
      ["bold","fontFamily","fontSize"],"fontFamily":{"options":["Arial"]}}}})",
              in);
  // Bold needs a selected label and is disabled without one, whereas the font size is written to
  // the setting shared by the data labels.
  EXPECT_FALSE(find(none, "text.bold").enabled());
  EXPECT_EQ(written(find(none, "text.fontSize.up")), "annotations.dataLabels.fontSize=12");
  // With one label selected, bold is enabled. The path still names the shared setting, and it is
  // the how that directs the write to the selected label.
  in.keys = {"dataLabel-2-1"};
  const Row one = one_row(
      R"({"type":"text","config":{"identity":"dataLabel","controls":{"keyOrder":["bold","labelText"]}}})",
      in);
  EXPECT_EQ(written(find(one, "text.bold")), R"(annotations.dataLabels.fontWeight="bold")");
  EXPECT_TRUE(find(one, "text.bold").how.is<How::LabelStyle>());
  const auto* text = find(one, "text.labelText").act.get<Act::Text>();
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->path.ends_with(".textLabel"));
  // The reset colour control changes where the row writes: to the labels of the area chart instead
  // of the annotations. Resetting writes null.
  const Row area =
      one_row(R"({"type":"text","config":{"identity":"dataLabel","controls":{"keyOrder":
      ["resetFontColor","fontSize"],"resetFontColor":{}}}})",
              in);
  EXPECT_EQ(written(find(area, "text.resetFontColor")), "area.dataLabels.fontColor=null");
  // No enabled button may keep another how, or part of the row would write elsewhere. Disabled
  // ones never write and are exempt.
  for (const Button& b : area.buttons) {
    if (b.enabled()) {
      EXPECT_TRUE(b.how.is<How::LineLabelStyle>()) << b.id;
    }
  }
}

TEST(ToolbarRowBuilders, GeneralRowOrdersItsControlsAndListsEverySeries) {
  // The data holds a header and four rows, but the series count is 3, because the first row of
  // this chart type is no series. The panel therefore has to start at "b" and end at "d".
  Inputs in(R"({"chartType":"barMekko","seriesData":[["",""],["a",1],["b",2],["c",3],["d",4]]})");
  in.series = 3;
  const auto rows = general_row(json(R"({"config":{"controls":{"keyOrder":
      ["quickStyle","chartType","orientation","extra","seriesVisibility"]}}})"),
                                in.view());
  ASSERT_EQ(rows.size(), 1u);
  std::vector<std::string> ids;
  for (const Button& b : rows[0].buttons) ids.push_back(b.id);
  // The known controls come in a fixed order, whatever the module says, and the unknown "extra"
  // follows them. Orientation is dropped for this chart type, and the data button is added at the
  // end though the module does not list it.
  EXPECT_EQ(ids, (std::vector<std::string>{
                     "generalChart.chartType", "generalChart.seriesVisibility",
                     "generalChart.quickStyle", "generalChart.extra", "generalChart.data"}));
  EXPECT_EQ(rows[0].label, "Chart Settings");
  const auto* panel = rows[0].buttons[1].act.get<Act::Table>();
  ASSERT_TRUE(panel);
  // Has to be fatal, as the panel rows are read by index right after it.
  ASSERT_EQ(panel->rows.size(), 3u);
  EXPECT_EQ(panel->rows[0].label, "b");  // bar mekko series start at 1
  EXPECT_EQ(panel->rows[2].label, "d");
}

}  // namespace toolbar_rows_test
