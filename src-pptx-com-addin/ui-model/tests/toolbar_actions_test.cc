/*
 * Feeds hand-written JSON to the toolbar layer and compares what comes back with literal
 * expectations: module descriptions become rows of buttons, and the helpers turn raw values into
 * labels, options, target paths and commands. Each test parses its own document and shares no
 * state with the others. Rows read the document through a view that holds only its address, so the
 * document has to stay in a named variable while a view of it is in use. The later tests go below
 * the rows, down to the option lists that buttons carry and the kind codes of the commands.
 */
#include "plv_pptx_ui_model/menus/toolbar_actions.h"

#include "plv_pptx_ui_model/commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace toolbar_actions_test {

using plv_json::Value;
using namespace plv_pptx_ui_model::menus;
using namespace plv_pptx_ui_model::menus::toolbar_actions;

Value doc(std::string_view text) { return plv_json::must_parse(text); }

// The view stores the address of the document and no copy. Bind the Value to a variable first: a
// view kept from a temporary would point at a destroyed object once the statement ends.
ToolbarInputsView view_of(const Value& document) {
  ToolbarInputsView v;
  v.document = &document;
  return v;
}

// A button id is the module type, a dot and the control key, so "bar" with "gap" gives "bar.gap".
// Odd input shrinks a row but does not drop it: the 3 in the key order is skipped, a numeric type
// leaves an empty prefix as in ".displayType", and the plain string and the module whose key order
// is no list each still give an empty row. Rows therefore stay in step with the modules by index.
TEST(ToolbarRows, GenericRowsShowEveryControlDisabled) {
  const Value document = Value::object();
  const Value description = doc(R"({"modules":[
    {"type":"bar","label":"Bars","config":{"controls":{"keyOrder":["seriesVisibility",3,"gap"]}}},
    {"type":"Text","label":"Capital","config":{"controls":{"keyOrder":["labelText","quickStyle"]}}},
    {"type":7,"label":"Number type","config":{"controls":{"keyOrder":["displayType","formatInput"]}}},
    "not a module",
    {"type":"sizeKeyRange","label":5,"config":{"controls":{"keyOrder":"gap"}}}]})");
  // The qualified name is needed because the local variable of the same name already hides the
  // function inside its own initializer.
  const std::vector<Row> rows = toolbar_actions::rows(description, view_of(document));
  // Has to stop the test on a mismatch, since the loop below indexes the five expected rows with
  // the index of the actual ones.
  ASSERT_EQ(rows.size(), 5u);
  struct Want {
    std::string label;
    std::vector<std::pair<std::string, std::string>> buttons;
  };
  const Want want[] = {
      {"Bars", {{"bar.seriesVisibility", "Manage series"}, {"bar.gap", "gap"}}},
      {"Capital", {{"Text.labelText", "Label"}, {"Text.quickStyle", "Quick style"}}},
      {"Number type", {{".displayType", "Show"}, {".formatInput", "Format"}}},
      {"", {}},
      {"", {}},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].label, want[i].label) << i;
    ASSERT_EQ(rows[i].buttons.size(), want[i].buttons.size()) << i;
    for (std::size_t k = 0; k < rows[i].buttons.size(); ++k) {
      const Button& b = rows[i].buttons[k];
      EXPECT_EQ(b.id, want[i].buttons[k].first);
      EXPECT_EQ(b.label, want[i].buttons[k].second);
      EXPECT_FALSE(b.enabled());
      EXPECT_FALSE(b.group);
      EXPECT_FALSE(b.checked);
      EXPECT_TRUE(b.how.is<How::Plain>());
    }
  }
  // Only a list under "modules" gives rows. A missing key, a null, an object in its place and a
  // description that is itself a list all give none and raise no error.
  for (const char* none : {R"({})", R"({"modules":null})", R"({"modules":{"a":1}})", "[]"})
    EXPECT_TRUE(toolbar_actions::rows(doc(none), view_of(document)).empty()) << none;
}

// The text after "lineLimit-" is followed as a dotted path into the document, and the path is
// returned only if it leads to something. The first module with that prefix decides alone: when
// "lineLimit-multiline-title" leads nowhere, the valid "lineLimit-title" after it is not tried.
// List positions must be written plainly, so "1" is accepted where "01" and "x" are refused.
TEST(ToolbarRows, LineLimitTarget) {
  struct Case {
    const char* description;
    const char* document;
    std::optional<std::string> target;
  };
  // The module names its text by the text's document path.
  const Case cases[] = {
      // Only the first line-limit module counts.
      {R"({"modules":[{"config":{"identity":"other"}},{"config":{"identity":"lineLimit-title"}},
                      {"config":{"identity":"lineLimit-multilines.0"}}]})",
       R"({"title":{"id":"multiline-title"},"multilines":[{"id":"m"}]})", "title"},
      {R"({"modules":[{"config":{"identity":"lineLimit-multilines.1"}}]})",
       R"({"title":{"id":"t1"},"multilines":[{"id":"x"},{"id":"m"}]})", "multilines.1"},
      {R"({"modules":[{"config":{"identity":"lineLimit-axes.bottom.axisTitle"}}]})",
       R"({"axes":{"top":{"axisTitle":{"id":"a"}},"bottom":{"axisTitle":{"id":"a"}}}})",
       "axes.bottom.axisTitle"},
      // A path to nothing, past the list, not a position, or the text's id
      // instead of its path: no target.
      {R"({"modules":[{"config":{"identity":"lineLimit-footnote"}}]})", R"({"title":{"id":"x"}})",
       std::nullopt},
      {R"({"modules":[{"config":{"identity":"lineLimit-multilines.2"}}]})",
       R"({"multilines":[{"id":"x"},{"id":"m"}]})", std::nullopt},
      {R"({"modules":[{"config":{"identity":"lineLimit-multilines.01"}}]})",
       R"({"multilines":[{"id":"x"},{"id":"m"}]})", std::nullopt},
      {R"({"modules":[{"config":{"identity":"lineLimit-multilines.x"}}]})",
       R"({"multilines":[{"id":"x"}]})", std::nullopt},
      {R"({"modules":[{"config":{"identity":"lineLimit-multiline-title"}},{"config":{"identity":"lineLimit-title"}}]})",
       R"({"title":{"id":"multiline-title"}})", std::nullopt},
      {R"({"modules":[{"config":{"identity":"lineLimit-"}}]})", R"({"title":{"id":""}})",
       std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(line_limit_target(doc(c.description), doc(c.document)), c.target) << c.description;
}

TEST(ToolbarButtons, ConstructorSliderAndMerged) {
  const Button b = button("x.y", "Label", Act::Text{"title.text", "old"});
  EXPECT_EQ(b.id, "x.y");
  EXPECT_TRUE(b.enabled());
  EXPECT_TRUE(b.how.is<How::Plain>());

  Options five;
  for (int i = 0; i < 5; ++i) five.push_back({std::to_string(i), Value(i)});
  // A slider is the pair of current index and last index, so five options end at 4, and a pick
  // list with no current option starts at 0. The three refusals below differ in cause: a fixed
  // write has no options to slide over, an empty list has no last index, and "line.opacity" gets
  // no slider even with five options.
  EXPECT_EQ(slider(button("shadedRegion.opacity", "", Act::Choose{std::nullopt, "o", five})),
            (std::pair<std::size_t, std::size_t>{0, 4}));
  EXPECT_EQ(slider(button("fillAndStroke.size", "", Act::Choose{3, "s", five})),
            (std::pair<std::size_t, std::size_t>{3, 4}));
  EXPECT_FALSE(slider(button("line.fillOpacity", "", Act::Set{"p", 1})));
  EXPECT_FALSE(slider(button("line.fillOpacity", "", Act::Choose{0, "p", {}})));
  EXPECT_FALSE(slider(button("line.opacity", "", Act::Choose{0, "p", five})));

  // A null base counts as an empty object, so the first write needs no special case in the caller.
  // An existing key is replaced and its neighbours are kept.
  EXPECT_EQ(plv_json::dump(merged(Value(), "a", 1)), R"({"a":1})");
  EXPECT_EQ(plv_json::dump(merged(doc(R"({"a":1,"b":2})"), "a", 3)), R"({"a":3,"b":2})");
}

TEST(ToolbarHelpers, LabelsAndColourChoices) {
  // The lookup is case sensitive: "LabelText" finds no entry and comes back unchanged, although
  // "labelText" has the label "Label".
  EXPECT_EQ(label_of("LabelText"), "LabelText");
  EXPECT_EQ(label_of("seriesVisibility"), "Manage series");

  Options options = {{"a", Value("a")}};
  // No option has matched yet, so the hex colour is trimmed and appended, and the pair reports it
  // as found at index 1, where it now stands. Its letter case is kept as typed.
  EXPECT_EQ(keep_current(options, false, 1, "  #A1b2C3 "), (std::pair<bool, std::size_t>{true, 1}));
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[1].label, "#A1b2C3");
  EXPECT_EQ(options[1].value, "#A1b2C3");
  // Only three or six hex digits after the sign count as a colour here. For two or four digits, a
  // colour name, an empty text or a stray "g", the list must not grow and the index 7 must come
  // back untouched.
  for (const char* other : {"#12", "#1234", "red", "", "#12345g"}) {
    EXPECT_EQ(keep_current(options, false, 7, other), (std::pair<bool, std::size_t>{false, 7}));
    EXPECT_EQ(options.size(), 2u) << other;
  }
  // When the flag says a match was already found, the pair passes through as given, even for a
  // valid colour.
  EXPECT_EQ(keep_current(options, true, 0, "#abc"), (std::pair<bool, std::size_t>{true, 0}));

  const std::vector<std::string> palette = {"#FFFFFF", "#000000"};
  struct Case {
    Value current;
    std::size_t options;
    std::optional<std::size_t> index;
  };
  // Palette colours match whatever their letter case, so "#ffffff" is index 0. A colour outside
  // the palette, in hex or rgb form, is added as a third option and selected at index 2. Null and
  // the name "navy" add nothing and select nothing.
  const Case cases[] = {
      {"#ffffff", 2, 0},          {"#000000", 2, 1},         {"rgb(1,2,3)", 3, 2},
      {nullptr, 2, std::nullopt}, {"navy", 2, std::nullopt}, {" #123 ", 3, 2},
  };
  for (const Case& c : cases) {
    const auto [opts, index] = palette_choice(palette, c.current);
    EXPECT_EQ(opts.size(), c.options) << plv_json::dump(c.current);
    EXPECT_EQ(index, c.index) << plv_json::dump(c.current);
  }
  EXPECT_EQ(palette_choice(palette, "rgb(1,2,3)").first[2].value, "rgb(1,2,3)");
}

TEST(ToolbarHelpers, StrokeStyles) {
  // A header entry gives no choice of its own but names the entries that follow it. The label is
  // that name plus the part before the bar, so "1|solid" under "Solid" reads "Solid 1", while the
  // entry under "None" shows the name alone. The last entry has no value and still gives a choice,
  // which leaves "Solid " with its trailing space. Six entries with two headers make four choices.
  const Value options = doc(R"([{"value":"None","isHeader":true},{"value":"0|none"},
    {"value":"Solid","isHeader":true},{"value":"1|solid"},{"value":"2"},{"isHeader":false}])");
  const Options choices = stroke_style_choices(options);
  ASSERT_EQ(choices.size(), 4u);
  EXPECT_EQ(choices[0].label, "None");
  EXPECT_EQ(choices[1].label, "Solid 1");
  EXPECT_EQ(choices[2].label, "Solid 2");
  EXPECT_EQ(choices[3].label, "Solid ");
  EXPECT_EQ(choices[1].value, "1|solid");
  EXPECT_TRUE(stroke_style_choices(Value("x")).empty());

  const Value config = Value::object(
      {{"controls", Value::object({{"strokeStyle", Value::object({{"options", options}})}})}});
  // The current option is found by comparing stored values, not labels: "1|solid" stands at index
  // 1 and lends the button its label. The path is just "strokeStyle", so the press has to learn
  // from the how what object to write to.
  const Button chosen =
      stroke_button("gridline.strokeStyle", config, "1|solid", How::GridlineStyle{});
  EXPECT_EQ(chosen.label, "Solid 1 \xE2\x96\xBE");
  EXPECT_EQ(chosen.act.get<Act::Choose>()->current, 1u);
  EXPECT_EQ(chosen.act.get<Act::Choose>()->path, "strokeStyle");
  EXPECT_TRUE(chosen.how.is<How::GridlineStyle>());
  // A stroke that is not among the options is still shown, by its raw value, and no option is
  // marked as current.
  const Button unknown = stroke_button("gridline.strokeStyle", config, "3|dots", How{});
  EXPECT_EQ(unknown.label, "3|dots \xE2\x96\xBE");
  EXPECT_FALSE(unknown.act.get<Act::Choose>()->current);
}

TEST(ToolbarHelpers, ArrowBasesAndOptionButtons) {
  const Value document = doc(R"({"annotations":{"differenceArrows":{"d1":{}},
    "levelArrows":{"l1":{},"":{}},"cagrs":{"c1":{},"d1":{}}}})");
  struct Case {
    const char* identity;
    std::optional<std::string> base;
  };
  // The id is what stands between the prefix and the next hyphen, and any further parts are
  // ignored. "d1" exists both as a difference arrow and as a cagr, and the difference arrow wins.
  // An identity with another prefix, or an id found in none of the groups, has no base.
  const Case cases[] = {
      {"arrowLabelPart-d1-percentage-format", "annotations.differenceArrows.d1"},
      {"arrowLabelPart-c1-absolute-format", "annotations.cagrs.c1"},
      {"arrowLabelPart-l1", "annotations.levelArrows.l1"},
      {"arrowLabelPart-", "annotations.levelArrows."},
      {"arrowLabel-d1", std::nullopt},
      {"arrowLabelPart-zz", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(arrow_part_base(document, c.identity), c.base) << c.identity;

  const std::vector<OptionItem> items = {
      {"edge", "First and last category on the plot edges", Value("edge")},
      {"center", "Each category centred in its slot, like bars", Value("center")}};
  const auto none = option_buttons(items, 0, std::nullopt, "axes.bottom.categoryAlignment",
                                   "categoryAlignment", How{});
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none[0].id, "categoryAlignment.edge");
  EXPECT_EQ(none[1].id, "categoryAlignment.center");
  for (const Button& b : none) {
    EXPECT_TRUE(b.enabled());
    EXPECT_FALSE(b.checked);
    EXPECT_EQ(b.group, "categoryAlignment");
  }
  // The items are numbered from 5 here, so the checked index 6 means the second item. That button
  // is disabled as well as checked, because pressing it would change nothing, while the first one
  // still writes its own value.
  const auto second = option_buttons(items, 5, 6, "p", "g", How::AxisSwap{"x"});
  EXPECT_FALSE(second[0].checked);
  EXPECT_EQ(second[0].act.get<Act::Set>()->value, "edge");
  EXPECT_TRUE(second[1].checked);
  EXPECT_FALSE(second[1].enabled());
  EXPECT_EQ(second[1].how.get<How::AxisSwap>()->text, "x");
  EXPECT_EQ(options_from_pairs({{"A", "a"}})[0].value, "a");
}

// The kind code and flags each command constructor gives; composites keep
// their parts' writes in order.
TEST(ToolbarCommands, KindsAndFlags) {
  using plv_pptx_ui_model::commands::Command;
  struct Case {
    Command command;
    Command::Kind kind;
    bool second_flag;
    std::size_t writes;
  };
  // The number of writes does not follow from a command doing something: the stack order and
  // object property commands list none, while a composite lists those of its parts together. Among
  // these five only the stack order sets the second flag.
  const Case cases[] = {
      {Command::change_property("a", 1), Command::Kind::ChangeProperty, false, 1},
      {Command::set_property("a", 1), Command::Kind::SetProperty, false, 1},
      {Command::change_stack_order("a", 1), Command::Kind::ChangeStackOrder, true, 0},
      {Command::create_object_property("a", 1), Command::Kind::CreateObjectProperty, false, 0},
      {Command::composite({Command::set_property("a", 1), Command::set_property("b", 2)}),
       Command::Kind::Composite, false, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(c.command.kind), static_cast<int>(c.kind));
    EXPECT_FALSE(c.command.first_flag);
    EXPECT_EQ(c.command.second_flag, c.second_flag);
    EXPECT_EQ(c.command.writes.size(), c.writes);
  }
  // These two codes are pinned as numbers, so inserting or reordering enumerators ahead of them
  // breaks the test even though the names still compile.
  EXPECT_EQ(static_cast<int>(Command::Kind::SetProperty), 18);
  EXPECT_EQ(static_cast<int>(Command::Kind::TotalLabelStyle), 15);
}

}  // namespace toolbar_actions_test
