// Menus and toolbars of a chart session over a scripted menu model: the
// "Q", "R" and "B" lines, and what choosing a row or pressing a button runs.
#include <gtest/gtest.h>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_ui_model/path.h"

namespace chart_menus_test {

namespace h = plv_pptx_mac_helper;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;
using h::chart::Chart;
using plv_json::Value;
using plv_pptx_ui_model::commands::Command;

// The context is built on first use and lives until the program ends, so the reference stays valid
// for every test that passes it to a session.
const h::chart::Cx& cx() {
  static const h::chart::Cx context{plv_pptx_engine::document::default_measurements(), nullptr};
  return context;
}

Value row(const char* json) { return plv_json::parse_or(json); }

// A menu model whose answers a test sets.
class Scripted : public h::chart::MenuModel {
 public:
  // Holds either the rows to offer or an error text. The text alternative is what the session
  // turns into its single line with index -1.
  std::variant<std::vector<h::chart::MenuEntry>, std::string> menu;
  h::chart::ToolbarBuilt bar;
  std::vector<std::string> pressed;  // "id choice text"
  // Both the menu and the toolbar calls write this, so it holds the key of whichever ran last. It
  // is empty when the session passed no key.
  std::optional<std::string> seen_key;
  std::vector<std::string> seen_keys;  // the view's keys at the last press
  std::optional<Value> seen_document;  // the view's document at the last press

  std::variant<std::vector<h::chart::MenuEntry>, std::string> menu_for_all_at(
      const Value&, const plv_pptx_scene::Scene&, const std::optional<std::string>& key,
      const std::vector<std::string>&, const Value&) override {
    seen_key = key;
    return menu;
  }
  h::chart::ToolbarBuilt toolbar_for_all(const Value&, const plv_pptx_scene::Scene&,
                                         const std::optional<std::string>& key,
                                         const std::vector<std::string>&) override {
    seen_key = key;
    return bar;
  }
  // Picks the outcome from the button's id first and its act second. The press is recorded before
  // any of that, so a press that yields no command, changes nothing or is refused still shows up
  // in pressed.
  std::optional<Command> command(const ta::Button& b, std::optional<std::size_t> choice,
                                 const std::optional<std::string>& text,
                                 const plv_pptx_ui::menu_model::ToolbarView& view) override {
    pressed.push_back(b.id + " " + (choice ? std::to_string(*choice) : "-") + " " +
                      text.value_or("-"));
    seen_keys.assign(view.keys.begin(), view.keys.end());
    seen_document = view.doc();
    if (b.id == "none") return std::nullopt;
    // An empty composite is a command that changes nothing, which lets a test tell "ran without a
    // change" (false) from "has no command" (an error text).
    if (b.id == "same") return Command::composite({});
    if (b.id == "refused") return Command::set_property("legend.colors.2", Value("red"));
    // A choice counts only for a list button and only below the number of options. Otherwise
    // control falls through to the text, or to "pressed" when there is no text either.
    if (const auto* list = b.act.get<ta::Act::Choose>();
        list && choice && *choice < list->options.size())
      return Command::set_property("title.text", list->options[*choice].value);
    return Command::set_property("title.text", Value(text.value_or("pressed")));
  }
  // Knows exactly one colour name and matches it whole, so "reddish" gives nothing and the session
  // has to report it.
  std::optional<std::string> normalize_colour(std::string_view text) override {
    if (text == "red") return std::string("#FF0000");
    return std::nullopt;
  }
  Value in_form_of(const std::vector<ta::Option>&, const std::string& colour) override {
    return Value(colour);
  }
};

// Installs the scripted model for the length of one test. The session code keeps only a pointer to
// it, so TearDown must withdraw it before the fixture and its model are destroyed.
class ChartMenus : public ::testing::Test {
 protected:
  void SetUp() override { h::chart::use_menu_model(&model); }
  void TearDown() override { h::chart::use_menu_model(nullptr); }
  Chart chart() {
    auto made = Chart::at(plv_pptx_engine::document::default_document(), cx(), 10, 20);
    // std::get throws if the chart could not be built, so a test stops here instead of going on
    // with an error text.
    return std::get<Chart>(std::move(made));
  }
  // A missing title and one that is not a string both read as "", so a test that expects a real
  // title cannot pass by accident.
  std::string title(const Chart& c) {
    const Value* v = plv_pptx_ui_model::path::get(c.document, "title.text");
    return v && v->is_string() ? v->get_ref<const std::string&>() : "";
  }
  Scripted model;
};

// The label is composed from b.id, not from the parameter, because id has already been moved from
// by then.
ta::Button button(std::string id, ta::Act act, bool checked = false) {
  ta::Button b;
  b.id = std::move(id);
  b.label = "Label of " + b.id;
  b.act = std::move(act);
  b.checked = checked;
  return b;
}

TEST_F(ChartMenus, MenuRowsBecomeQLinesWithTheirKindsAndFlags) {
  std::vector<h::chart::MenuEntry> entries;
  entries.push_back({row(R"({"label":"Colours","header":true,"enabled":true})"), std::nullopt});
  entries.push_back({row(R"({"kind":"separator"})"), std::nullopt});
  // Inside the raw string, \t is a JSON escape, so the parsed label holds a real tab. It must come
  // out as a space, since tabs separate the fields of a "Q" line.
  entries.push_back(
      {row(R"({"kind":"check","label":"Show\tlegend","enabled":true,"checked":true})"),
       Command::set_property("title.text", Value("from the menu"))});
  // Each member has the wrong JSON type: a number as label becomes empty, and 1 and "yes" both
  // count as false. The missing kind falls back to "item".
  entries.push_back({row(R"({"label":7,"enabled":1,"checked":"yes"})"), std::nullopt});
  model.menu = entries;
  Chart c = chart();
  // The fields after "Q" are index, kind, enabled, checked and label. Flags absent from a row, as
  // on the separator, are written as 0.
  EXPECT_EQ(c.menu(std::string(""), {}, Value()),
            "Q\t0\theader\t1\t0\tColours\n"
            "Q\t1\tseparator\t0\t0\t\n"
            "Q\t2\titem\t1\t1\tShow legend\n"
            "Q\t3\titem\t0\t0\t\n");
  // An empty selection key is none.
  EXPECT_FALSE(model.seen_key);
  EXPECT_EQ(c.menu_items.size(), 4u);
  // Extended rows continue the indexes and have no command.
  EXPECT_EQ(c.menu_extend({row(R"({"label":"More"})")}), "Q\t4\titem\t0\t0\tMore\n");
  // Three different cases share one message: an extended row, a header pushed without a command,
  // and index 9, which lies past the last row.
  EXPECT_EQ(std::get<std::string>(c.menu_item(4, cx())), "that item has no command");
  EXPECT_EQ(std::get<std::string>(c.menu_item(0, cx())), "that item has no command");
  EXPECT_EQ(std::get<std::string>(c.menu_item(9, cx())), "that item has no command");
  // A row's command runs once; the pending commands are then gone.
  EXPECT_EQ(std::get<bool>(c.menu_item(2, cx())), true);
  EXPECT_EQ(title(c), "from the menu");
  EXPECT_EQ(std::get<std::string>(c.menu_item(2, cx())), "that item has no command");
}

TEST_F(ChartMenus, AFailingModelGivesOneErrorLineAndNoCommands) {
  model.menu = std::string("engine_error: no scene");
  Chart c = chart();
  EXPECT_EQ(c.menu(std::string("legend"), {"legend"}, Value()),
            "Q\t-1\tnone\t0\t0\tengine_error: no scene\n");
  EXPECT_EQ(model.seen_key, "legend");
  EXPECT_EQ(std::get<std::string>(c.menu_item(0, cx())), "that item has no command");
  // The model in place answers from the chart's scene: off any part, the
  // chart's general menu. Its title row has a command; "Add text box" never
  // has one and stays greyed.
  h::chart::use_menu_model(nullptr);
  const std::string general = c.menu(std::nullopt, {}, Value());
  // rfind with position 0 can match only at the very start, so this is a prefix test on the first
  // two rows.
  EXPECT_EQ(general.rfind("Q\t0\theader\t0\t0\tTitles & Text\nQ\t1\titem\t1\t0\t", 0), 0u)
      << general;
  EXPECT_NE(general.find("\tseparator\t0\t0\t\n"), std::string::npos);
  const auto box = general.find("\titem\t0\t0\tAdd text box\n");
  ASSERT_NE(box, std::string::npos) << general;
  // Searches backwards from the label to the start of its own row and reads the digits between
  // "Q\t" and the next tab. For "Q\t12\titem", with the row at 0 and the match at 4, that is
  // substr(2, 2), or "12".
  const auto row_start = general.rfind("Q\t", box);
  const std::size_t box_row = std::stoul(general.substr(row_start + 2, box - row_start - 2));
  EXPECT_EQ(std::get<std::string>(c.menu_item(box_row, cx())), "that item has no command");
  EXPECT_FALSE(std::holds_alternative<std::string>(c.menu_item(1, cx())));
}

TEST_F(ChartMenus, ARefusedMenuCommandKeepsTheMenuPending) {
  model.menu = std::vector<h::chart::MenuEntry>{
      {row(R"({"label":"Red"})"), Command::set_property("legend.colors.2", Value("red"))}};
  Chart c = chart();
  const std::string committed = c.committed;
  (void)c.menu(std::nullopt, {}, Value());
  // The error must name the property path, and neither the pending commands nor the committed text
  // may change, so another row can still be chosen.
  auto refused = c.menu_item(0, cx());
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_NE(std::get<std::string>(refused).find("legend.colors.2"), std::string::npos);
  EXPECT_TRUE(c.menu_commands);
  EXPECT_EQ(c.committed, committed);
}

TEST_F(ChartMenus, ToolbarLinesGoDepthFirstWithPanelsIndented) {
  ta::Act::Choose colours{
      std::nullopt,
      "",
      {ta::Option{"Red", Value("#FF0000")}, ta::Option{"Blue\tdark", Value("#000080")}}};
  // The leading 1 is the index of the current option and appears as the value field of the "B"
  // line. The colour list has none, which is written as -1.
  ta::Act::Choose sizes{1, "", {ta::Option{"8", Value(8)}, ta::Option{"10", Value(10)}}};
  ta::Act::Table more;
  more.rows = {ta::Row{"Inner", {button("inner", ta::Act::Text{"", "a\nb"})}}};
  model.bar.rows = {
      ta::Row{"Top",
              {button("colour", colours), button("more", more), button("size", sizes, true)}},
      ta::Row{"Other", {button("bold", ta::Act::Set{}), button("off", ta::Act::Disabled{})}}};
  Chart c = chart();
  // Options are joined by the byte 0x1F. The literals are split right after \x1f because a hex
  // escape takes in every hex digit that follows, and both the B of "Blue" and the 10 would be
  // read as part of it.
  EXPECT_EQ(
      c.toolbar(std::string("title"), {"x"}),
      "R\tTop\n"
      "B\tcolour\tLabel of colour\t0\tchoose\t-1\tRed\x1f"
      "Blue dark\n"
      "B\tmore\tLabel of more\t0\tpanel\t\t\n"
      "R\t> Inner\n"
      "B\tinner\tLabel of inner\t0\tinput\ta\\nb\t\n"  // a line feed is written as backslash, n
      "B\tsize\tLabel of size\t1\tchoose\t1\t8\x1f"
      "10\n"
      "R\tOther\n"
      "B\tbold\tLabel of bold\t0\twrite\t\t\n"
      "B\toff\tLabel of off\t0\tnone\t\t\n");
  // A panel's buttons come directly after the button that opens it, so "inner" stands between
  // "more" and "size", as in the lines above.
  EXPECT_EQ(h::chart::toolbar_ids(model.bar.rows),
            (std::vector<std::string>{"colour", "more", "inner", "size", "bold", "off"}));
  // Both the key and the list of keys must equal those the toolbar was made for; a difference in
  // either one is enough to say no.
  EXPECT_TRUE(c.toolbar_is(std::string("title"), {"x"}));
  EXPECT_FALSE(c.toolbar_is(std::string("title"), {}));
  EXPECT_FALSE(c.toolbar_is(std::string("legend"), {"x"}));
  ASSERT_TRUE(c.toolbar_button("inner"));
  EXPECT_EQ(c.toolbar_button("inner")->label, "Label of inner");
  EXPECT_FALSE(c.toolbar_button("missing"));
}

TEST_F(ChartMenus, PressingRunsTheButtonsCommandAndDropsTheToolbarOnlyOnAChange) {
  ta::Act::Choose sizes{
      std::nullopt, "", {ta::Option{"A", Value("first")}, ta::Option{"B", Value("second")}}};
  model.bar.rows = {ta::Row{
      "",
      {button("pick", sizes), button("same", ta::Act::Set{}), button("none", ta::Act::Set{}),
       button("text", ta::Act::Text{"", "old"}), button("refused", ta::Act::Set{})}}};
  Chart c = chart();
  // The model already offers "pick", but the session looks buttons up in the toolbar it last made,
  // and none has been made yet.
  EXPECT_EQ(std::get<std::string>(c.press("pick", 1, std::nullopt, cx())), "no button pick");
  (void)c.toolbar(std::nullopt, {});
  // Unchanged: the toolbar stays.
  EXPECT_EQ(std::get<bool>(c.press("same", std::nullopt, std::nullopt, cx())), false);
  EXPECT_TRUE(c.toolbar_state);
  EXPECT_EQ(std::get<std::string>(c.press("none", std::nullopt, std::nullopt, cx())),
            "none has no command");
  EXPECT_EQ(std::get<std::string>(c.press("nothing", std::nullopt, std::nullopt, cx())),
            "no button nothing");
  auto refused = c.press("refused", std::nullopt, std::nullopt, cx());
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_TRUE(c.toolbar_state);
  // A choice goes to a list; a text to an input, not the choice.
  EXPECT_EQ(std::get<bool>(c.press("pick", 1, std::nullopt, cx())), true);
  EXPECT_EQ(title(c), "second");
  EXPECT_FALSE(c.toolbar_state);
  // The button is passed in directly, so no lookup by id can fail. The successful press before it
  // dropped the toolbar, and that alone stops the run.
  EXPECT_EQ(std::get<std::string>(
                c.run_button(button("x", ta::Act::Set{}), std::nullopt, std::nullopt, cx())),
            "no toolbar");
  (void)c.toolbar(std::nullopt, {});
  EXPECT_EQ(std::get<bool>(c.press("text", 3, std::string("typed"), cx())), true);
  EXPECT_EQ(title(c), "typed");
  EXPECT_EQ(model.pressed.back(), "text - typed");
  // The entry before the last is still the "pick" press, which shows that the run without a
  // toolbar never reached the model.
  EXPECT_EQ(model.pressed[model.pressed.size() - 2], "pick 1 -");
}

TEST_F(ChartMenus, APressSeesTheToolbarsInputsWithTheCurrentDocument) {
  model.bar.rows = {
      ta::Row{"",
              {button("pick", ta::Act::Choose{std::nullopt, "", {ta::Option{"A", Value("a")}}}),
               button("same", ta::Act::Set{})}}};
  model.bar.inputs.keys = {"title", "legend"};
  Chart c = chart();
  (void)c.toolbar(std::string("title"), {});
  // The document changes after the toolbar was made: the press reads the
  // document as it is now.
  EXPECT_EQ(std::get<bool>(c.press("pick", 0, std::nullopt, cx())), true);
  // The press above changed the chart and so dropped its toolbar; a new one is needed, this time
  // with other keys.
  model.bar.inputs.keys = {"other"};
  (void)c.toolbar(std::string("title"), {});
  // Emptying the model's keys after the toolbar was made shows that a press uses the inputs kept
  // with the toolbar, not what the model holds now.
  model.bar.inputs.keys.clear();
  EXPECT_EQ(std::get<bool>(c.press("same", std::nullopt, std::nullopt, cx())), false);
  EXPECT_EQ(model.seen_keys, (std::vector<std::string>{"other"}));
  ASSERT_TRUE(model.seen_document);
  EXPECT_EQ(*model.seen_document, c.document);
  EXPECT_EQ(title(c), "a");
}

TEST_F(ChartMenus, ATextForANonDefaultKindGoesInsteadOfTheChoice) {
  ta::Button fmt =
      button("fmt", ta::Act::Choose{std::nullopt, "", {ta::Option{"0.0", Value("0.0")}}});
  // The act is still a list, so it is this setting that makes the session pass on "0.00" and leave
  // out choice 0.
  fmt.how = ta::How::NumberFormat{Value("a"), Value("b"), 0};
  model.bar.rows = {ta::Row{"", {fmt}}};
  Chart c = chart();
  (void)c.toolbar(std::nullopt, {});
  (void)c.press("fmt", 0, std::string("0.00"), cx());
  EXPECT_EQ(model.pressed.back(), "fmt - 0.00");
}

TEST_F(ChartMenus, ColourPressesNormaliseTheColourIntoTheList) {
  model.bar.rows = {
      ta::Row{"",
              {button("fill", ta::Act::Choose{0, "", {ta::Option{"Blue", Value("#0000FF")}}}),
               button("bold", ta::Act::Set{})}}};
  Chart c = chart();
  (void)c.toolbar(std::nullopt, {});
  EXPECT_EQ(std::get<std::string>(c.press_colour("nope", "red", cx())), "no button nope");
  EXPECT_EQ(std::get<std::string>(c.press_colour("bold", "red", cx())),
            "bold is not a colour list");
  EXPECT_EQ(std::get<std::string>(c.press_colour("fill", "reddish", cx())),
            "reddish is not a colour");
  EXPECT_EQ(std::get<bool>(c.press_colour("fill", "red", cx())), true);
  EXPECT_EQ(title(c), "#FF0000");
  // The list offered only blue, yet the model is asked for choice 0 and the title becomes
  // "#FF0000". The list handed to the command must therefore hold the normalised colour at that
  // index.
  EXPECT_EQ(model.pressed.back(), "fill 0 -");
}

}  // namespace chart_menus_test
