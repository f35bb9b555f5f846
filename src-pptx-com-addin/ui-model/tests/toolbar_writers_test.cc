// The writers the press dispatcher hands presses to, and the rows whose
// acts carry whole objects: line label styles kept minimal, direct label
// colours, pie label parts, waterfall columns, breaks, in-place text, date
// formats and overflow strategies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/menus/toolbar_actions.h"
#include "plv_pptx_ui_model/path.h"

namespace toolbar_writers_test {

using plv_json::Value;
using plv_pptx_ui_model::commands::Command;
using namespace plv_pptx_ui_model::menus;
using namespace plv_pptx_ui_model::menus::toolbar_actions;

Value json(std::string_view text) { return plv_json::must_parse(text); }

// Runs the command on a copy, so the caller's document stays unchanged and one document can serve
// several checks. A path that leads nowhere gives the bare word absent, which can't be mistaken
// for a dumped string because those carry quotes.
std::string after(const Value& doc, Command command, std::string_view path) {
  Value copy = doc;
  plv_pptx_ui_model::commands::Host host;
  command.execute(copy, host);
  const Value* v = plv_pptx_ui_model::path::get(copy, path);
  return v ? plv_json::dump(*v) : std::string("absent");
}

// Reads the write out of the button without running it. A button whose act is of another kind, or
// that has no act, gives "no write", so a comparison fails with readable text instead of following
// a null pointer.
std::string written(const Button& b) {
  const auto* set = b.act.get<Act::Set>();
  return set ? set->path + "=" + plv_json::dump(set->value) : std::string("no write");
}

TEST(ToolbarWriters, LineLabelStyleMovesAWholeSeriesUpAndDropsEmptyObjects) {
  struct Case {
    const char* name;
    const char* labels;
    // Each key names the point first and the series second, while the overrides nest the other way
    // round: dataLabel-2-0 ends up at overrides.0.2.
    std::vector<std::string> keys;
    const char* property;
    // An empty optional asks for a reset, which takes the property away instead of writing a
    // value.
    std::optional<Value> value;
    // Compared as exact text, so key order counts: the expected strings list object keys
    // alphabetically, even where the input does not.
    const char* want;
  };
  // In the first case the three keys cover all of series 1, so 14 is stored once under series.1.
  // The fontSize of points 0 and 2 goes, point 0 is then empty and is dropped, and point 2 stays
  // for its fontWeight. In the third case points 0 and 1 are already bold, so selecting point 2
  // alone completes the series and the overrides disappear.
  const Case cases[] = {
      {"every point of a series",
       R"({"overrides":{"1":{"0":{"fontSize":9},"2":{"fontSize":9,"fontWeight":"bold"}}}})",
       {"dataLabel-0-1", "dataLabel-1-1", "dataLabel-2-1"},
       "fontSize",
       Value(14),
       R"({"overrides":{"1":{"2":{"fontWeight":"bold"}}},"series":{"1":{"fontSize":14}}})"},
      {"one point",
       R"({})",
       {"dataLabel-2-0"},
       "fontWeight",
       Value("bold"),
       R"({"overrides":{"0":{"2":{"fontWeight":"bold"}}}})"},
      {"the last point that makes the series agree",
       R"({"overrides":{"0":{"0":{"fontWeight":"bold"},"1":{"fontWeight":"bold"}}}})",
       {"dataLabel-2-0"},
       "fontWeight",
       Value("bold"),
       R"({"series":{"0":{"fontWeight":"bold"}}})"},
      {"nothing selected sets every series",
       R"({"series":{"0":{"fontColor":"red"}},"overrides":{"1":{"1":{"fontColor":"blue"}}},"x":1})",
       {},
       "fontColor",
       Value("green"),
       R"({"series":{"0":{"fontColor":"green"},"1":{"fontColor":"green"}},"x":1})"},
      {"a reset with nothing selected only removes",
       R"({"series":{"0":{"fontColor":"red"}}})",
       {},
       "fontColor",
       std::nullopt,
       "{}"},
  };
  for (const Case& c : cases) {
    Value doc = Value::object();
    doc["line"] = Value::object({{"dataLabels", json(c.labels)}});
    ToolbarInputsView view;
    // The view holds only a pointer, so the document has to be complete and outlive the command
    // built from it.
    view.document = &doc;
    view.keys = c.keys;
    // These two counts decide the results above: three points make a whole series, and an empty
    // selection spreads over series 0 and 1.
    view.column_count = 3;
    view.series_count = 2;
    EXPECT_EQ(after(doc, line_label_style(view, "line", c.property, c.value), "line.dataLabels"),
              c.want)
        << c.name;
  }
}

TEST(ToolbarWriters, DirectLabelColoursGoSeriesBySeries) {
  const auto blue = direct_label_colour({1, 3}, Value("rgba(31,119,180,1)"));
  // A fatal check, because the lines below dereference the result; the size check after it guards
  // the indexing in the same way.
  ASSERT_TRUE(blue);
  ASSERT_EQ(blue->writes.size(), 4u);
  const char* paths[] = {
      "directLabels.overrides.1.text.fontColor", "directLabels.overrides.1.text.colorBySeries",
      "directLabels.overrides.3.text.fontColor", "directLabels.overrides.3.text.colorBySeries"};
  // Two writes for each series, in the order the series were given: the colour first, then the
  // flag that says whether the series colour applies.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(blue->writes[i].path, paths[i]);
  const Value doc = json(
      R"({"directLabels":{"overrides":{"1":{"text":{"fontColor":"#123456","colorBySeries":false}}}}})");
  // A null value means reset. It only turns colorBySeries back on; the stored #123456 stays in the
  // document.
  const auto reset = direct_label_colour({1}, Value());
  ASSERT_TRUE(reset);
  EXPECT_EQ(after(doc, *reset, "directLabels.overrides.1.text"),
            R"({"colorBySeries":true,"fontColor":"#123456"})");
  // With no series listed there is nothing to write, so no command comes back even though a colour
  // was given.
  EXPECT_FALSE(direct_label_colour({}, Value("#000")));
  // The row: a spaced colour still picks its palette entry, a custom one is
  // added, and the reset needs a series that left the series colour.
  const auto rows = direct_label_rows(
      json(R"j({"directLabels":{"text":{"fontColor":"rgba(214, 39, 40, 1)"}}})j"), {0});
  ASSERT_EQ(rows.size(), 1u);
  // The colour is found at index 7 although it is written with spaces after the commas. Series 0
  // has no override that turned colorBySeries off, so the reset button stays disabled.
  EXPECT_EQ(rows[0].buttons[0].act.get<Act::Choose>()->current, std::optional<std::size_t>(7));
  EXPECT_FALSE(rows[0].buttons[1].enabled());
  const auto own = direct_label_rows(doc, {1, 2});
  // #123456 matches none of the eight palette entries, so it is appended at index 8 and the list
  // grows to nine.
  EXPECT_EQ(own[0].buttons[0].act.get<Act::Choose>()->current, std::optional<std::size_t>(8));
  EXPECT_EQ(own[0].buttons[0].act.get<Act::Choose>()->options.size(), 9u);
  EXPECT_TRUE(own[0].buttons[1].enabled());
  // Only the first listed series' colour is shown; any of them may reset.
  const auto second = direct_label_rows(doc, {2, 1});
  EXPECT_FALSE(second[0].buttons[0].act.get<Act::Choose>()->current);
  EXPECT_TRUE(second[0].buttons[1].enabled());
}

TEST(ToolbarWriters, PieTogglesKeepValuesAndPercentagesApart) {
  const Value doc = json(R"({"seriesLabels":{"fontSize":9}})");
  // Only the config changes between the rows; all share the stored fontSize of 9. Each write
  // replaces the whole seriesLabels object, so the size must reappear in every expected text or a
  // press would lose it.
  const auto row = [&](const char* config) {
    return pie_series_label_row(json(std::string(R"({"config":)") + config + "}"), doc);
  };
  const Row labelled = row(R"({"showLabels":true,"showValues":true})");
  EXPECT_EQ(
      written(labelled.buttons[1]),
      R"(seriesLabels={"displayType":"label_percentage","fontSize":9,"labelParts":["text","percentage"]})");
  const Row bare = row(R"({"showValues":true})");
  EXPECT_EQ(
      written(bare.buttons[1]),
      R"(seriesLabels={"displayType":"percentage","fontSize":9,"labelParts":["percentage"]})");
  // With only values on, the first button is checked, and pressing it leaves text as the one label
  // part instead of an empty list.
  EXPECT_EQ(written(bare.buttons[0]),
            R"(seriesLabels={"displayType":"label","fontSize":9,"labelParts":["text"]})");
  EXPECT_TRUE(bare.buttons[0].checked);
}

TEST(ToolbarWriters, WaterfallColumnsOfTheSelection) {
  const std::vector<std::string> ids = {"segment-0-3", "totalLabel-3", "segment-1-1", "label-x",
                                        "segment-2-0"};
  // The column is the last number of an id: these give 3, 3, 1, none for label-x, and 0. The
  // result is sorted without duplicates, and the true flag leaves out column 0.
  EXPECT_EQ(waterfall_columns(ids, 5, true), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(waterfall_columns(ids, 5, false), (std::vector<std::int64_t>{0, 1, 3}));
  EXPECT_TRUE(waterfall_columns({}, 0, true).empty());
  // With no ids the second argument itself becomes the column, unless the flag drops it for being
  // 0. In the calls above, 5 had no effect because the ids named columns.
  EXPECT_EQ(waterfall_columns({}, 0, false), (std::vector<std::int64_t>{0}));
  Value doc = json(R"({"waterfall":{}})");
  const auto first = waterfall_metadata_edits(doc, {0}, false);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(plv_json::dump(first[0].value), R"({"isTotal":true,"startBar":true})");
  // A later column sees what an earlier one wrote.
  Value two = json(R"({"waterfall":{"columns":{"1":{"isTotal":true},"2":{"isTotal":true}}}})");
  // The literal is wrapped in a string_view because the same parameter takes a bool above, and a
  // bare character pointer can convert to bool.
  const auto both = waterfall_metadata_edits(two, {1, 2}, std::string_view("contribution"));
  // Both columns hold nothing but isTotal. The third edit deletes the whole columns object, which
  // is known to be empty only once the edits for columns 1 and 2 are both counted.
  ASSERT_EQ(both.size(), 3u);
  EXPECT_EQ(both[2].path, "waterfall.columns");
  EXPECT_EQ(both[2].kind, plv_pptx_ui_model::commands::Edit::Kind::Delete);
  const auto rows = waterfall_column_row(json(R"({"config":{"columnIndex":0,"currentType":"total",
      "controls":{"columnType":{"label":"Type"}}}})"),
                                         ToolbarInputsView{});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].label, "Type");
  EXPECT_TRUE(rows[0].buttons[2].checked);
  // The current type is shown as checked but can't be pressed again.
  EXPECT_FALSE(rows[0].buttons[2].enabled());
  // The view is empty, so the column comes from columnIndex, here 0. The text button leaves column
  // 0 out and gets no columns, while the flag button in the second row keeps it.
  EXPECT_TRUE(rows[0].buttons[0].how.get<How::WaterfallText>()->columns.empty());
  EXPECT_EQ(rows[1].buttons[1].how.get<How::WaterfallFlag>()->columns,
            (std::vector<std::uint64_t>{0}));
}

TEST(ToolbarWriters, BreakRowFindsItsBreakOnThePrimaryValueAxis) {
  const Value doc = json(R"({"axes":{"left":{"id":"domain"},"right":{"id":"primaryRange",
      "breaks":[{"id":"a"},{"id":"b"}]}}})");
  ToolbarInputsView view;
  view.document = &doc;
  // The axis is found by its primaryRange id, not by its side, and break-b is matched to the break
  // with id b, the second in the list. That gives the path axes.right.breaks.1.style.
  const Row row = break_row(json(R"({"config":{"identity":"break-b","style":"wave","gapPixels":6,
      "disableLocalCoverage":true,"controls":{"breakStyle":{},"coverageMode":{}}}})"),
                            view);
  ASSERT_EQ(row.buttons.size(), 3u);
  EXPECT_EQ(row.buttons[0].label, "Wave 6px \xE2\x96\xBE");
  EXPECT_EQ(row.buttons[0].act.get<Act::Choose>()->path, "axes.right.breaks.1.style");
  EXPECT_FALSE(row.buttons[1].enabled());
  // disableLocalCoverage blocks both coverage buttons, yet the one in force still shows as
  // checked.
  EXPECT_FALSE(row.buttons[2].enabled());
  EXPECT_TRUE(row.buttons[2].checked);
  // No break has the id c, so the row comes back without buttons and offers no path to write to.
  EXPECT_TRUE(
      break_row(json(R"({"config":{"identity":"break-c","controls":{"breakStyle":{}}}})"), view)
          .buttons.empty());
}

TEST(ToolbarWriters, InPlaceTextStepsWithinItsBoundsAndStylesOnlyAxisTitles) {
  const Value doc =
      json(R"({"axes":{"left":{"axisTitle":{"fontWeight":"700","fontColor":"#1F3864"}}}})");
  const auto row = [&](const char* config, std::optional<std::string> path) {
    return wysiwyg_row(json(std::string(R"({"config":)") + config + "}"), path, doc);
  };
  const Row title = row(R"({"fontFamily":"Georgia","fontSize":4.5})", "title");
  EXPECT_EQ(title.buttons[0].act.get<Act::Choose>()->options.size(), 9u);
  EXPECT_FALSE(title.buttons[1].enabled());
  // One press adds a whole point, 4.5 to 5.5. Stepping down is already disabled at 4.5, just as
  // stepping up is at 72 below.
  EXPECT_EQ(written(title.buttons[3]), "title.fontSize=5.5");
  EXPECT_FALSE(title.buttons[4].enabled());
  EXPECT_TRUE(title.buttons[3].how.is<How::SetValue>());
  // The size shown opens the list of sizes, its own among them.
  const auto* sizes = title.buttons[2].act.get<Act::Choose>();
  ASSERT_TRUE(sizes);
  EXPECT_TRUE(title.buttons[2].how.is<How::SetValue>());
  EXPECT_EQ(sizes->path, "title.fontSize");
  // Must hold before the next line, which uses the optional as an index.
  ASSERT_TRUE(sizes->current);
  EXPECT_EQ(sizes->options[*sizes->current].label, "4.5");
  EXPECT_EQ(sizes->options.front().label, "4.5");
  EXPECT_EQ(sizes->options.back().label, "72");
  EXPECT_FALSE(row("{}", std::nullopt).buttons[2].enabled());
  const Row axis = row(R"({"fontSize":72})", "axes.left.axisTitle");
  EXPECT_FALSE(axis.buttons[3].enabled());
  EXPECT_TRUE(axis.buttons[4].checked);
  // A stored weight of "700" counts as bold, so the button is checked and its press writes normal.
  EXPECT_EQ(written(axis.buttons[4]), R"(axes.left.axisTitle.fontWeight="normal")");
  EXPECT_EQ(axis.buttons[7].act.get<Act::Choose>()->current, std::optional<std::size_t>(3));
  // Without a path there is no place to write, so every button is disabled. The loop may run over
  // a member of a temporary row because binding to that member keeps the whole row alive until the
  // loop ends.
  for (const Button& b : row("{}", std::nullopt).buttons) EXPECT_FALSE(b.enabled()) << b.id;
}

TEST(ToolbarWriters, DateAndOverflowRowsWriteTheirAxis) {
  const Value doc =
      json(R"({"axes":{"bottom":{"labels":{"dateFormat":{"format":"YYYY","treatAsDate":true}}}}})");
  const Row date = date_format_row(json(R"({"config":{"currentFormat":"MMM YY","dateFormatOptions":[
      {"value":"Spreadsheet format","label":"Sheet"},{"value":"MMM YY"}]}})"),
                                   doc);
  const auto* choose = date.buttons[0].act.get<Act::Choose>();
  ASSERT_TRUE(choose);
  EXPECT_EQ(choose->path, "axes.bottom.labels.dateFormat");
  // The spreadsheet entry is not stored as a format of its own: it keeps the document's YYYY and
  // only turns treatAsDate off. An ordinary entry replaces the format and turns the flag on.
  EXPECT_EQ(plv_json::dump(choose->options[0].value), R"({"format":"YYYY","treatAsDate":false})");
  EXPECT_EQ(plv_json::dump(choose->options[1].value), R"({"format":"MMM YY","treatAsDate":true})");
  EXPECT_EQ(date.buttons[0].label, "MMM YY \xE2\x96\xBE");
  // Deliberately unfinished JSON: it ends after a comma, and the lambda below adds the identity
  // and the closing braces.
  const char* options =
      R"({"controls":{"overflowStrategy":{"options":[{"value":"Alternating Stacked"},
      {"value":"Rotation","tooltip":"Rotate"},{"value":"None"},{"value":"Wrap"}]}},"currentValue":"Rotation",)";
  // Reduces each button to the part of its id after the last dot, with a star if it is checked, so
  // one comparison covers which buttons appear, their order and the current one.
  const auto ids = [&](const char* identity, const char* document) {
    std::vector<std::string> out;
    const Row r = overflow_row(
        json(std::string(R"({"config":)") + options + R"("identity":")" + identity + R"("}})"),
        json(document));
    for (const Button& b : r.buttons)
      out.push_back(b.id.substr(b.id.rfind('.') + 1) + (b.checked ? "*" : ""));
    return out;
  };
  EXPECT_EQ(ids("axisLabelOverflow-left", "{}"),
            (std::vector<std::string>{"alternating", "rotation*"}));
  EXPECT_EQ(ids("axisLabelOverflow-bottom", "{}"),
            (std::vector<std::string>{"alternating", "rotation*", "wrap"}));
  // The same left axis offers different strategies once the document is horizontal. Rotation is
  // still the current value but is not among them, so nothing is starred.
  EXPECT_EQ(ids("axisLabelOverflow-left", R"({"orientation":"horizontal"})"),
            (std::vector<std::string>{"none", "wrap"}));
}

}  // namespace toolbar_writers_test
