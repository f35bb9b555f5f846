// The press dispatcher against the worked examples of the toolbar rows: each
// press is run on a document and the document it leaves is compared; and
// presses that do not fit their button (hostile or stale ones from the
// bridge) give no command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"
#include "plv_pptx_ui_model/path.h"

namespace toolbar_press_test {

using plv_json::Value;
using plv_pptx_ui_model::commands::Command;
using namespace plv_pptx_ui_model::menus;
using namespace plv_pptx_ui_model::menus::toolbar_actions;

Value json(std::string_view text) { return plv_json::must_parse(text); }

// Owns the document and points its inner view at that member. A copied View would still refer to
// the document of the object it was copied from, so keep each one where it was built.
struct View {
  explicit View(std::string_view doc_text) : doc(json(doc_text)) { view.document = &doc; }
  Value doc;
  std::vector<std::string> keys;
  ToolbarInputsView view;
  // Hands the keys over again at each call, because tests fill them after construction. Other
  // fields, such as the scales and the series count, are set directly on the inner view and are
  // left alone here.
  const ToolbarInputsView& operator()() {
    view.keys = keys;
    return view;
  }
};

// Takes the document by value, so the command changes a copy and the caller's document can serve
// the next press unchanged. Each run also gets a fresh host.
Value applied(Value doc, Command command) {
  plv_pptx_ui_model::commands::Host host;
  command.execute(doc, host);
  return doc;
}

// A button starts out with the plain how, which writes its path as it stands. Replacing the how
// sends the press through a special writer instead.
Button with_how(Button b, How how) {
  b.how = std::move(how);
  return b;
}

// A missing path gives the bare word absent. A stored string of that text would be dumped with its
// quotes, so the two cannot be mistaken for each other.
std::string at(const Value& doc, std::string_view path) {
  const Value* v = plv_pptx_ui_model::path::get(doc, path);
  return v ? plv_json::dump(*v) : std::string("absent");
}

TEST(ToolbarPress, WorkedExamplesLeaveTheDocumentsTheRowsPromise) {
  // One press and the single place in the document where its result is looked up. The expected
  // JSON lists keys alphabetically, because that is how values are dumped, whatever order they
  // were written in.
  struct Case {
    const char* name;
    const char* doc;
    Button button;
    // A press carries either the index of an option or a typed text. Fixed writes need neither,
    // and both are then left empty.
    std::optional<std::size_t> choice;
    std::optional<std::string> text;
    const char* path;
    const char* want;
  };
  // Stroke options pack two values around a bar, and the how decides how they are stored. "2|5,5"
  // on a connector becomes width 2 and dash array "5,5" beside the colour already there, while
  // "1.5|10,5,2,5" on an arrow becomes width 1.5 and the style name "dash-dot". Waterfall writes
  // also tidy up: once column 3 has lost its last flag, the whole columns object goes. In a
  // region, a label text also sets visible, even when it is blank, and a border colour raises a
  // width of 0 to 1, as the border would not show otherwise.
  const Case cases[] = {
      {"start on a segmented column",
       R"({"waterfall":{"columns":{"2":{"showSegments":true}}}})",
       with_how(button("waterfallColumn.type.start", "Start",
                       Act::Set{"waterfall.columns", Value("start")}),
                How::WaterfallText{{2}}),
       {},
       {},
       "waterfall.columns.2",
       R"({"isTotal":true,"showSegments":true,"startBar":true})"},
      {"contribution keeps only the segments",
       R"({"waterfall":{"columns":{"2":{"showSegments":true,"isTotal":true}}}})",
       with_how(button("t", "", Act::Set{"waterfall.columns", Value("contribution")}),
                How::WaterfallText{{2}}),
       {},
       {},
       "waterfall.columns.2",
       R"({"showSegments":true})"},
      {"the last flag off removes the columns",
       R"({"waterfall":{"columns":{"3":{"showSegments":true}}}})",
       with_how(button("t", "", Act::Set{"waterfall.columns", Value(false)}),
                How::WaterfallFlag{{3}}),
       {},
       {},
       "waterfall.columns",
       "absent"},
      {"label parts drop empty pieces",
       R"({"annotations":{"cagrs":{"a":{}}}})",
       with_how(
           button("arrow.displayType", "", Act::Choose{{}, "x", {Option{"", Value("a | | b")}}}),
           How::LabelParts{"annotations.cagrs.a"}),
       0,
       {},
       "annotations.cagrs.a.labelParts",
       R"(["a","b"])"},
      {"a smoothed curve",
       R"({})",
       with_how(button("line.smoothness.on", "", Act::Set{"series.2.curveType", Value(true)}),
                How::CurveType{}),
       {},
       {},
       "series.2",
       R"({"curveParameter":0.85,"curveType":"cardinal"})"},
      {"style and gap",
       R"({})",
       with_how(button("break.breakStyle", "",
                       Act::Choose{{}, "b.style", {Option{"", Value("dotted|-3")}}}),
                How::StyleAndGap{"b"}),
       0,
       {},
       "b",
       R"({"gapPixels":-3,"style":"dotted"})"},
      {"a region's label text shows it",
       R"({"annotations":{"shadedRegions":{"r":{}}}})",
       with_how(button("shadedRegion.labelText", "", Act::Text{"label.text", ""}),
                How::RegionPart{"annotations.shadedRegions.r"}),
       {},
       "Peak",
       "annotations.shadedRegions.r.label",
       R"({"text":"Peak","visible":true})"},
      {"an empty label text keeps it shown",
       R"({"annotations":{"shadedRegions":{"r":{"label":{"text":"x","visible":true}}}}})",
       with_how(button("shadedRegion.labelText", "", Act::Text{"label.text", "x"}),
                How::RegionPart{"annotations.shadedRegions.r"}),
       {},
       "  ",
       "annotations.shadedRegions.r.label",
       R"({"text":"  ","visible":true})"},
      {"a border colour gives the border a width",
       R"({"annotations":{"shadedRegions":{"r":{"border":{"width":0}}}}})",
       with_how(button("shadedRegion.borderColor", "",
                       Act::Choose{{}, "border.color", {Option{"", Value("#FF0000")}}}),
                How::RegionPart{"annotations.shadedRegions.r"}),
       0,
       {},
       "annotations.shadedRegions.r.border",
       R"({"color":"#FF0000","width":1})"},
      {"the total's label is trimmed",
       R"({"waterfall":{}})",
       button("generalChart.seriesVisibility.total.label", "",
              Act::Text{"waterfall.totalLegendLabel", "Total"}),
       {},
       "  Sum ",
       "waterfall.totalLegendLabel",
       R"("Sum")"},
      {"a typed number format",
       R"({})",
       with_how(button("numberFormat.format", "",
                       Act::Choose{{}, "annotations.dataLabels.numberFormat", {}}),
                How::NumberFormat{Value(), Value(0), 0.5}),
       {},
       "0.0%",
       "annotations.dataLabels.numberFormat.mode",
       R"("custom")"},
      {"a connector's stroke",
       R"({"waterfall":{"connectorOverrides":{"1":{"connectorColor":"#000"}}}})",
       with_how(button("waterfallConnector.strokeStyle", "",
                       Act::Choose{{}, "strokeStyle", {Option{"", Value("2|5,5")}}}),
                How::Connector{1}),
       0,
       {},
       "waterfall.connectorOverrides.1",
       R"({"connectorColor":"#000","connectorDasharray":"5,5","connectorWidth":2})"},
      {"an arrow's stroke names its dash style",
       R"({})",
       with_how(button("arrow.strokeStyle", "",
                       Act::Choose{{}, "strokeStyle", {Option{"", Value("1.5|10,5,2,5")}}}),
                How::LineWidthAndStyle{"annotations.cagrs.a"}),
       0,
       {},
       "annotations.cagrs.a",
       R"({"lineStyle":"dash-dot","lineWidth":1.5})"},
  };
  for (const Case& c : cases) {
    View v(c.doc);
    const auto command = toolbar_actions::command(c.button, c.choice, c.text, v());
    // Stops the test before the result is dereferenced, since a refused press returns no command.
    ASSERT_TRUE(command) << c.name;
    EXPECT_EQ(at(applied(v.doc, *command), c.path), c.want) << c.name;
  }
}

TEST(ToolbarPress, RangeAxisRescalesTheLevelBetweenTheTwoRanges) {
  View v(R"({"annotations":{"levelLines":{"L1":{"value":50}}}})");
  const Button b =
      with_how(button("levelLine.axisToggle.secondaryRange", "Right",
                      Act::Set{"annotations.levelLines.L1.rangeAxis", Value("secondaryRange")}),
               How::RangeAxis{"L1"});
  // The primary range comes first, then the secondary. The value keeps its relative height: 50
  // lies halfway between 0 and 100, and halfway between 0 and 10 is 5.
  v.view.secondary_scales = SecondaryScales{0, 100, 0, 10};
  auto moved = toolbar_actions::command(b, {}, {}, v());
  ASSERT_TRUE(moved);
  EXPECT_EQ(at(applied(v.doc, *moved), "annotations.levelLines.L1"),
            R"({"rangeAxis":"secondaryRange","value":5})");
  // A primary range of no width cannot carry the value over: the line only
  // changes axis.
  v.view.secondary_scales = SecondaryScales{7, 7, 0, 10};
  // Rescaling would divide by the width of the primary range, here 7 minus 7. The value 50
  // therefore stays while the axis still changes.
  moved = toolbar_actions::command(b, {}, {}, v());
  ASSERT_TRUE(moved);
  EXPECT_EQ(at(applied(v.doc, *moved), "annotations.levelLines.L1"),
            R"({"rangeAxis":"secondaryRange","value":50})");
  // Already on the secondary range: nothing to do.
  View on(R"({"annotations":{"levelLines":{"L1":{"rangeAxis":"secondaryRange","value":5}}}})");
  // The same button now finds its target value already stored, so no command comes back, and no
  // empty step is produced.
  EXPECT_FALSE(toolbar_actions::command(b, {}, {}, on()));
}

TEST(ToolbarPress, CommandsBuiltHereCarryTheirKinds) {
  View v(R"({"waterfall":{}})");
  // The how alone decides the kind: the button holds an ordinary fixed write, yet the result is a
  // SetValue command.
  const auto set_value = toolbar_actions::command(
      with_how(button("wysiwyg.bold", "B", Act::Set{"title.fontWeight", Value("bold")}),
               How::SetValue{}),
      {}, {}, v());
  ASSERT_TRUE(set_value);
  EXPECT_EQ(set_value->kind, Command::Kind::SetValue);
  // An empty list does not mean an empty command. SetValue and WaterfallMetadata commands carry
  // their change elsewhere, so code that reads only the writes would miss them.
  EXPECT_TRUE(set_value->writes.empty());
  EXPECT_FALSE(set_value->second_flag);
  const auto metadata = toolbar_actions::command(
      with_how(button("t", "", Act::Set{"waterfall.columns", Value("total")}),
               How::WaterfallText{{1}}),
      {}, {}, v());
  ASSERT_TRUE(metadata);
  EXPECT_EQ(metadata->kind, Command::Kind::WaterfallMetadata);
  // The second flag sets the metadata command apart from the SetValue command above, which leaves
  // it false.
  EXPECT_TRUE(metadata->second_flag);
  EXPECT_TRUE(metadata->writes.empty());
  // With the plain how, the path and value of the button go straight into one write of a
  // ChangeProperty command.
  const auto plain =
      toolbar_actions::command(button("x", "", Act::Set{"a.b", Value(1)}), {}, {}, v());
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->kind, Command::Kind::ChangeProperty);
  ASSERT_EQ(plain->writes.size(), 1u);
  EXPECT_EQ(plain->writes[0].path, "a.b");
}

TEST(ToolbarPress, PressesThatDoNotFitTheirButtonGiveNoCommand) {
  // The level line "a.b" really exists in this document. The press on it below is refused for the
  // dot, which would split the id into two path steps, and not because the line is missing.
  View v(
      R"({"annotations":{"levelLines":{"a.b":{"value":1}},"shadedRegions":{"r":{}}},"waterfall":{}})");
  const Button set = button("x", "", Act::Set{"a", Value(1)});
  // Two options, so 0 and 1 are the valid choices and 2 is the first index past the end.
  const Button pick =
      button("y", "", Act::Choose{{}, "a", {Option{"0", Value(0)}, Option{"1", Value(1)}}});
  // A number format button is a pick list that also takes typed text, unlike the pick list above,
  // where a text is refused.
  const Button typed = with_how(
      button("numberFormat.format", "", Act::Choose{{}, "n", {Option{"", Value::object()}}}),
      How::NumberFormat{Value(), Value(0), 0});
  const Button field = button("z", "", Act::Text{"t", ""});
  Act::Table table;
  // About a million digits. Being all digits, it passes the rule that a format needs at least one,
  // so the refusal has to come from its length. The thirty zeros below test the same limit closer
  // by.
  const std::string huge(1 << 20, '7');
  struct Case {
    const char* name;
    Button button;
    std::optional<std::size_t> choice;
    std::optional<std::string> text;
  };
  // The first rows give the wrong kind of input for the button, and the later ones give a value
  // that its how cannot place. The largest index must be refused by comparison with the option
  // count, with no arithmetic that could wrap. A blank text for the total's label amounts to no
  // change, and "contribution" on column 4 has no flags to clear, so both yield nothing. A stroke
  // of "2" lacks the bar that separates width from dashes.
  const Case cases[] = {
      {"a fixed write with a choice", set, 0, {}},
      {"a fixed write with a text", set, {}, "t"},
      {"a choice at the end of the options", pick, 2, {}},
      {"a choice far past it", pick, std::numeric_limits<std::size_t>::max(), {}},
      {"a pick list with text", pick, {}, "1"},
      {"a pick list with nothing", pick, {}, {}},
      {"a text field with a choice", field, 0, "t"},
      {"a text field with no text", field, {}, {}},
      {"a text past the label bound", field, {}, huge},
      {"a typed format past its limit", typed, {}, huge},
      {"a typed format of thirty characters", typed, {}, std::string(30, '0')},
      {"a typed format without a digit", typed, {}, "abc"},
      {"a panel", button("p", "", table), {}, {}},
      {"a disabled button", button("d", "", Act::Disabled{}), {}, {}},
      {"the data button",
       with_how(button("generalChart.data", "", Act::Set{"", Value()}), How::Nothing{}),
       {},
       {}},
      {"a level line whose id holds a dot",
       with_how(button("levelLine.axisToggle.secondaryRange", "",
                       Act::Set{"r", Value("secondaryRange")}),
                How::RangeAxis{"a.b"}),
       {},
       {}},
      {"a series type no chart knows",
       with_how(button("s", "", Act::Set{"combo.seriesTypes.0", Value("area")}),
                How::SeriesType{0}),
       {},
       {}},
      {"a flag for a series colour",
       with_how(button("c", "", Act::Set{"legend.colors.0", Value(true)}), How::SeriesColour{0}),
       {},
       {}},
      {"a width that is no number",
       with_how(button("b", "", Act::Set{"x", Value("dotted|x")}), How::StyleAndGap{"b"}),
       {},
       {}},
      {"a stroke without its bar",
       with_how(button("g", "", Act::Set{"strokeStyle", Value("2")}), How::GridlineStyle{}),
       {},
       {}},
      {"a region part it does not know",
       with_how(button("r", "", Act::Set{"shadow.color", Value("#000")}),
                How::RegionPart{"annotations.shadedRegions.r"}),
       {},
       {}},
      {"a quick style path it does not know",
       with_how(button("q", "", Act::Set{"quickStyle.other", Value(1)}), How::QuickStyle{}),
       {},
       {}},
      {"a text size step of 1.0",
       with_how(button("q", "", Act::Set{"quickStyle.fontSize", Value(1.0)}), How::QuickStyle{}),
       {},
       {}},
      {"an unchanged total label",
       button("t", "", Act::Text{"waterfall.totalLegendLabel", "Total"}),
       {},
       "   "},
      {"a contribution on a column without metadata",
       with_how(button("w", "", Act::Set{"waterfall.columns", Value("contribution")}),
                How::WaterfallText{{4}}),
       {},
       {}},
  };
  // One view serves every case, because asking for a command only reads the document and nothing
  // here is executed.
  for (const Case& c : cases)
    EXPECT_FALSE(toolbar_actions::command(c.button, c.choice, c.text, v())) << c.name;
}

TEST(ToolbarPress, ASelectionOfSeveralSlicesFansOneWriteOut) {
  View v(R"({"chartType":"pie","seriesData":[["",""],["a",1],["b",2],["c",3]]})");
  // The button names slice 0, but the selection also holds slice 2, and the colour has to reach
  // both.
  v.keys = {"pie-0", "pie-2"};
  // The count is set on the inner view, because the call operator renews only the keys.
  v.view.series_count = 3;
  const Button b = with_how(button("fillAndStroke.fillColor", "",
                                   Act::Choose{{}, "fillColor", {Option{"", Value("#123456")}}}),
                            How::SeriesColour{0});
  const auto fanned = toolbar_actions::command(b, 0, {}, v());
  ASSERT_TRUE(fanned);
  const Value after = applied(v.doc, *fanned);
  EXPECT_EQ(at(after, "legend.colors.0"), R"("#123456")");
  EXPECT_EQ(at(after, "legend.colors.2"), R"("#123456")");
  // Only the new colour is ruled out for the slice that was not selected. The check accepts both
  // an absent entry and some other value there.
  EXPECT_NE(at(after, "legend.colors.1"), R"("#123456")");
}

}  // namespace toolbar_press_test
