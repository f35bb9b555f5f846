// The dispatcher's menu and toolbar requests over a scripted menu model:
// "menu" with the same-scale rows, "menuitem", "toolbar", "press", "pcol".
#include <gtest/gtest.h>

#include "handled.h"

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/scale_link/scale_link.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_ui_model/path.h"

namespace menu_requests_test {

namespace h = plv_pptx_mac_helper;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;
namespace sl = plv_pptx_engine::scale_link;
using h::protocol::Error;
using plv_json::Value;
using plv_pptx_ui_model::commands::Command;

// A menu model that records what it was asked and answers a fixed menu and
// toolbar; the commands write the title text.
class Scripted : public h::chart::MenuModel {
 public:
  // Element argument of the latest menu or toolbar request; it stays empty when the request named
  // none.
  std::optional<std::string> key;
  // Part ids that came with the latest request, replaced on each one, so a test sees what the last
  // request carried.
  std::vector<std::string> elements;
  // One entry per command() call, with "-" for an absent choice or text: "pick 1 -" is choice 1
  // without text.
  std::vector<std::string> pressed;  // "id choice text"

  // Row 0 carries a command and row 1 has none although it is enabled, so a test can tell
  // "enabled" from "can be run".
  std::variant<std::vector<h::chart::MenuEntry>, std::string> menu_for_all_at(
      const Value&, const plv_pptx_scene::Scene&, const std::optional<std::string>& k,
      const std::vector<std::string>& ids, const Value&) override {
    key = k;
    elements = ids;
    std::vector<h::chart::MenuEntry> rows;
    rows.push_back({plv_json::parse_or(R"({"label":"Retitle","enabled":true})"),
                    Command::set_property("title.text", Value("from the menu"))});
    rows.push_back({plv_json::parse_or(R"({"label":"Plain","enabled":true})"), std::nullopt});
    return rows;
  }
  // One button for each kind of act: a pick list with no current choice, one whose current choice
  // is 0, a plain set and a text field. The id charts.sameScale is one the dispatcher answers
  // itself.
  h::chart::ToolbarBuilt toolbar_for_all(const Value&, const plv_pptx_scene::Scene&,
                                         const std::optional<std::string>& k,
                                         const std::vector<std::string>& ids) override {
    key = k;
    elements = ids;
    auto button = [](const char* id, const char* label, ta::Act act) {
      ta::Button b;
      b.id = id;
      b.label = label;
      b.act = std::move(act);
      return b;
    };
    return {
        {ta::Row{"Row",
                 {button("pick", "Pick",
                         ta::Act::Choose{
                             std::nullopt, "", {{"A", Value("first")}, {"B", Value("second")}}}),
                  button("fill", "Fill", ta::Act::Choose{0, "", {{"Blue", Value("#0000FF")}}}),
                  button("same", "Same", ta::Act::Set{}),
                  button("name", "Name", ta::Act::Text{"", "old"}),
                  button("charts.sameScale", "Same scale", ta::Act::Set{})}}},
        {}};
  }
  // The press is recorded before the outcome is chosen, so even one that changes nothing leaves an
  // entry. "same" yields an empty composite, which stands for no change. A choice inside the list
  // writes that option's value; everything else writes the text, or "pressed" without one.
  std::optional<Command> command(const ta::Button& b, std::optional<std::size_t> choice,
                                 const std::optional<std::string>& text,
                                 const plv_pptx_ui::menu_model::ToolbarView&) override {
    pressed.push_back(b.id + " " + (choice ? std::to_string(*choice) : "-") + " " +
                      text.value_or("-"));
    if (b.id == "same") return Command::composite({});
    if (const auto* list = b.act.get<ta::Act::Choose>();
        list && choice && *choice < list->options.size())
      return Command::set_property("title.text", list->options[*choice].value);
    return Command::set_property("title.text", Value(text.value_or("pressed")));
  }
  // Knows one name only, so "red" shows the normalised form being written and other words take the
  // refusal path.
  std::optional<std::string> normalize_colour(std::string_view text) override {
    if (text == "red") return std::string("#FF0000");
    return std::nullopt;
  }
  // Hands the colour back unchanged, so the title written by "pcol" is exactly what
  // normalize_colour returned.
  Value in_form_of(const std::vector<ta::Option>&, const std::string& colour) override {
    return Value(colour);
  }
};

class MenuRequests : public ::testing::Test {
 protected:
  // Charts a and b hold the same default document, so an element id worked out for one also fits
  // the other. The pie p is the chart without a value axis.
  void SetUp() override {
    h::chart::use_menu_model(&model);
    for (const char* id : {"a", "b"}) ok(std::string("load\t") + id + "\t0\t0\t" + doc());
    ok("load\tp\t0\t0\t" + doc("pie"));
  }
  // The registered pointer refers to a member of this fixture, so it has to be cleared before the
  // fixture goes away.
  void TearDown() override { h::chart::use_menu_model(nullptr); }

  // An empty kind gives the default document. Other kinds are dereferenced unchecked, so they must
  // be ones document_for knows.
  static std::string doc(std::string_view kind = "") {
    return plv_json::dump(kind.empty() ? plv_pptx_engine::document::default_document()
                                       : *plv_pptx_engine::document::document_for(kind));
  }
  // Read anew for each request line: a write changes the committed hash, and a line with an older
  // one is answered "stale". The chart must be loaded.
  std::string v(const char* id) { return helper.held(id)->committed_hash; }
  // A missing title and one that is not a string both come back as "".
  std::string title(const char* id) {
    const Value* t = plv_pptx_ui_model::path::get(helper.held(id)->document, "title.text");
    return t && t->is_string() ? t->get<std::string>() : "";
  }
  std::string ok(std::string_view line) { return handled::ok(helper, line); }
  Error err(std::string_view line) { return handled::err(helper, line); }
  // The label of the primary value axis's first tick label.
  std::string axis_label(const char* id) {
    // EXPECT rather than ASSERT, because this function returns a value; value_or keeps a chart
    // without a primary side from dereferencing an empty optional.
    auto side = sl::primary_side(helper.held(id)->document);
    EXPECT_TRUE(side);
    return "axisLabel-" + side.value_or("") + "-0";
  }

  Scripted model;
  // Declared ahead of helper, whose id maker counts it up, so it is initialised before a call can
  // reach it.
  int next = 0;
  h::protocol::Helper helper{
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [this] { return "id-" + std::to_string(next++); }};
};

TEST_F(MenuRequests, MenuAnswersTheModelsRowsThenTheSameScaleRows) {
  // Without an element there are no same-scale rows.
  EXPECT_EQ(ok("menu\ta\t" + v("a")), "Q\t0\titem\t1\t0\tRetitle\nQ\t1\titem\t1\t0\tPlain\n");
  // A left-out element arrives as no key at all, not as an empty string.
  EXPECT_FALSE(model.key);
  // A wrong version is "stale", while a left-out one is reported as a missing argument.
  EXPECT_EQ(err("menu\ta\tstale").code, "stale");
  EXPECT_EQ(err("menu\ta").message, "menu needs argument 2");
  // A value-axis label with no other chart on the slide: the link row is off.
  const std::string label = axis_label("a");
  // The separator and the header use up indices 2 and 3, so the link row is 4. The tests below
  // send that number to "menuitem".
  EXPECT_EQ(ok("menu\ta\t" + v("a") + "\t" + label),
            "Q\t0\titem\t1\t0\tRetitle\nQ\t1\titem\t1\t0\tPlain\n"
            "Q\t2\tseparator\t0\t0\t\nQ\t3\theader\t0\t0\tSame scale\n"
            "Q\t4\titem\t0\t0\tLink scale with the other charts on this slide\n");
  EXPECT_EQ(model.key, label);
  // Other labels, and a pie, have none.
  EXPECT_EQ(ok("menu\ta\t" + v("a") + "\tlegend").find("Same scale"), std::string::npos);
  // The label id is a's, yet the pie still gets no rows: the chart's own document decides as well
  // as the element.
  EXPECT_EQ(ok("menu\tp\t" + v("p") + "\t" + label).find("Same scale"), std::string::npos);
}

// The overlay's part selection on the chart it shows reaches the model; a
// selection on another chart, or none, does not.
TEST(MenuSelection, TheOverlaysSelectedPartsGoWithTheRequests) {
  Scripted model;
  h::chart::use_menu_model(&model);
  int next = 0;
  h::protocol::Helper helper{
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [&] { return "id-" + std::to_string(++next); }};
  // Flattens both outcomes into one string; an error becomes a line starting "E", so it can be
  // checked by prefix.
  auto ask = [&](const std::string& line) {
    auto r = helper.handle(line);
    if (auto* e = std::get_if<Error>(&r)) return "E\t" + e->code + "\t" + e->message + "\n";
    return std::get<std::string>(r);
  };
  const std::string made = ask("new\t960\t540\tclusteredBar");
  // Cuts the new chart's id out of the answer's "I" line. In "D\t{}\nI\tid-1\n" the marker is at
  // 4, the id starts at 7 and its line ends at 11, so the length is 11 - 4 - 3 = 4. The second
  // search starts one past the marker, or it would find the marker's own newline.
  const std::string id = made.substr(
      made.find("\nI\t") + 3, made.find('\n', made.find("\nI\t") + 1) - made.find("\nI\t") - 3);
  // The id maker puts a number after "id-", so this id can't belong to a chart.
  const std::string other = "id-x";
  // The box spans 180 to 780 across and 101.25 to 438.75 down, so the press at 400, 300 below
  // falls inside the chart.
  ask("osc\t1\t256\t1\t180,101.25,600,337.5," + id);
  ask("ov\t-\t-\t0\t0\t1\t960\t540\t1");
  const auto v = [&] { return helper.held(id)->committed_hash; };
  (void)ask("menu\t" + id + "\t" + v());
  EXPECT_TRUE(model.elements.empty());
  // A press and release on a bar open the chart with that bar selected.
  ask("od\t400\t300\t0");
  const std::string released = ask("ou\t400\t300\t0");
  // ASSERT, since the checks that follow mean nothing unless this bar was really selected.
  ASSERT_NE(released.find("\tsegment-0-1\t"), std::string::npos) << released;
  (void)ask("menu\t" + id + "\t" + v());
  // The menu line names no element here, so the part can only have come from the overlay.
  EXPECT_EQ(model.elements, std::vector<std::string>{"segment-0-1"});
  (void)ask("toolbar\t" + id + "\t" + v() + "\tsegment-0-1");
  // With an element in the line, the selected parts and the key still travel separately; the next
  // check reads the key.
  EXPECT_EQ(model.elements, std::vector<std::string>{"segment-0-1"});
  EXPECT_EQ(model.key, "segment-0-1");
  // Escape drops the part.
  ask("ok\tesc\t0");
  (void)ask("menu\t" + id + "\t" + v());
  // An empty list again shows that the parts are read at each request and not kept from the one
  // before.
  EXPECT_TRUE(model.elements.empty());
  // A chart the helper doesn't hold is answered like an outdated one, with the code "stale".
  EXPECT_EQ(ask("menu\t" + other + "\tv").rfind("E\tstale\t", 0), 0u);
  // The model is a local of this test, so the pointer must be dropped before it goes out of scope.
  h::chart::use_menu_model(nullptr);
}

TEST_F(MenuRequests, MenuItemsRunTheirCommandOrLinkAndUnlinkScales) {
  // No menu has been asked for yet, so even index 0 finds no row.
  EXPECT_EQ(err("menuitem\ta\t" + v("a") + "\t0").message, "that item has no command");
  (void)ok("menu\ta\t" + v("a"));
  // Row 1 exists and is enabled but has no command. Comparing the whole Error pins its code as
  // well.
  EXPECT_EQ(err("menuitem\ta\t" + v("a") + "\t1"), (Error{"command", "that item has no command"}));
  EXPECT_EQ(err("menuitem\ta\t" + v("a") + "\tx").message,
            "argument 3 of menuitem is not a number");
  // These parse as numbers but name no row. Cutting 0.5 or -0.5 down to 0 would run "Retitle".
  for (const char* row : {"-1", "-0.5", "0.5"})
    EXPECT_EQ(err("menuitem\ta\t" + v("a") + "\t" + row).message, "that item has no command")
        << row;
  // NaN counts as text that is not a number, not as an index out of range.
  EXPECT_EQ(err("menuitem\ta\t" + v("a") + "\tNaN").message,
            "argument 3 of menuitem is not a number");
  // No new menu was asked for since the refusals above, so they must have left the rows in place.
  const std::string wrote = ok("menuitem\ta\t" + v("a") + "\t0");
  EXPECT_EQ(wrote.rfind("D\t", 0), 0u);
  EXPECT_EQ(title("a"), "from the menu");

  // With a and b (and the pie) listed on the slide, the link row links the
  // two bar charts; the unlink row then undoes it.
  ok("osc\t960\t540\t-\t0,0,100,100,a 200,0,100,100,b 400,0,100,100,p");
  const std::string label = axis_label("a");
  const std::string menu = ok("menu\ta\t" + v("a") + "\t" + label);
  // Row 4 is the same row as with a lone chart, but its enabled flag is now 1 because b is on the
  // slide.
  EXPECT_NE(menu.find("Q\t4\titem\t1\t0\tLink scale with the other charts on this slide\n"),
            std::string::npos);
  const std::string linked = ok("menuitem\ta\t" + v("a") + "\t4");
  // "&" on its own line parts two chart writes in one answer, so this finds the second write.
  EXPECT_NE(linked.find("\n&\nD\t"), std::string::npos);
  const auto group = sl::link_id(helper.held("a")->document);
  // Stops here if a has no link: two empty ids would also compare equal on the next line.
  ASSERT_TRUE(group);
  EXPECT_EQ(sl::link_id(helper.held("b")->document), group);
  EXPECT_FALSE(sl::link_id(helper.held("p")->document));
  const std::string again = ok("menu\tb\t" + v("b") + "\t" + label);
  // Asked on b, though the link was made from a: each member of the group offers the unlink row,
  // which follows the link row at 5.
  EXPECT_NE(again.find("Q\t5\titem\t1\t0\tUnlink scale\n"), std::string::npos);
  (void)ok("menuitem\tb\t" + v("b") + "\t5");
  // Unlinking from b clears a too, so no group of one chart stays behind.
  EXPECT_FALSE(sl::link_id(helper.held("a")->document));
  EXPECT_FALSE(sl::link_id(helper.held("b")->document));
  // A link row with no partner left is refused.
  ok("osc\t960\t540\t-\t0,0,100,100,a");
  (void)ok("menu\ta\t" + v("a") + "\t" + label);
  // The row is still listed at index 4, so the refusal has its own code instead of "that item has
  // no command".
  EXPECT_EQ(err("menuitem\ta\t" + v("a") + "\t4").code, "too_few_charts");
}

TEST_F(MenuRequests, PressesReadTheirIndexAndTextAndAnswerWritesOrGeometry) {
  // Buttons are looked up in the toolbar last answered, and none has been asked for yet.
  EXPECT_EQ(err("press\ta\t" + v("a") + "\tpick\t1").message, "no button pick");
  // The -1 stands for "no current choice". The option labels are joined by the byte 0x1f; the
  // literal is split before "B" because B is a hex digit and would be read as part of the escape.
  EXPECT_EQ(ok("toolbar\ta\t" + v("a") + "\tlegend")
                .rfind("R\tRow\nB\tpick\tPick\t0\tchoose\t-1\tA\x1f"
                       "B\n",
                       0),
            0u);
  EXPECT_EQ(model.key, "legend");
  // The element is required here, whereas "menu" can do without it.
  EXPECT_EQ(err("toolbar\ta\t" + v("a")).message, "toolbar needs argument 3");
  // Each row is the tail of a press line, choice then text, and what the model should then record.
  // "-1" and "x" count as no choice, "+1" is 1 and an empty text is none. The plain button "same"
  // loses its text, and the text button "name" loses its choice.
  const struct {
    const char* fields;
    const char* pressed;
  } cases[] = {
      {"\tpick", "pick - -"},
      {"\tpick\t-1", "pick - -"},
      {"\tpick\tx", "pick - -"},
      {"\tpick\t+1", "pick 1 -"},
      {"\tpick\t0\t", "pick 0 -"},
      {"\tsame\t\ttyped", "same - -"},
      {"\tname\t\ttyped", "name - typed"},
      {"\tname\t2", "name - -"},
  };
  // A press that writes changes the hash and drops the toolbar, so each case asks for a fresh one.
  // The press's answer is ignored, as only the model's record matters.
  for (const auto& c : cases) {
    (void)ok("toolbar\ta\t" + v("a") + "\tlegend");
    (void)helper.handle("press\ta\t" + v("a") + c.fields);
    EXPECT_EQ(model.pressed.back(), c.pressed) << c.fields;
  }
  // A change writes the chart and stamps the press; no change answers "N"
  // and the geometry lines.
  (void)ok("toolbar\ta\t" + v("a") + "\tlegend");
  // Stamped by the writing presses of the loop above.
  EXPECT_GT(helper.held("a")->pressed_ms, 0);
  // Nothing is written, so the hash and the toolbar both stay valid and the next press needs no
  // new "toolbar" line.
  const std::string same = ok("press\ta\t" + v("a") + "\tsame");
  EXPECT_EQ(same.rfind("N\nG\t", 0), 0u);
  const std::string wrote = ok("press\ta\t" + v("a") + "\tpick\t1");
  EXPECT_EQ(wrote.rfind("D\t", 0), 0u);
  EXPECT_EQ(title("a"), "second");
  EXPECT_EQ(err("press\ta\t" + v("a")).message, "press needs argument 3");

  // Colours from the panel.
  (void)ok("toolbar\ta\t" + v("a") + "\tlegend");
  EXPECT_EQ(err("pcol\ta\t" + v("a") + "\tfill\treddish"),
            (Error{"command", "reddish is not a colour"}));
  // The colour itself is valid here; the refusal comes from the button, whose act has no list of
  // options.
  EXPECT_EQ(err("pcol\ta\t" + v("a") + "\tsame\tred"),
            (Error{"command", "same is not a colour list"}));
  EXPECT_EQ(err("pcol\ta\t" + v("a") + "\tfill").message, "pcol needs argument 4");
  // The two refusals left the toolbar held, so this works without asking again. The title gets the
  // normalised "#FF0000", not the word sent.
  EXPECT_EQ(ok("pcol\ta\t" + v("a") + "\tfill\tred").rfind("D\t", 0), 0u);
  EXPECT_EQ(title("a"), "#FF0000");
}

TEST_F(MenuRequests, TheSameScaleButtonLinksTheSelectedChartsWithThePressedOneLast) {
  ok("osc\t960\t540\t-\t0,0,100,100,a 200,0,100,100,b");
  // One chart selected: nothing written.
  ok("osel\t1\ta");
  (void)ok("toolbar\ta\t" + v("a") + "\tplotArea");
  // The scripted command would have written the title "pressed"; "N" shows that the dispatcher
  // answers this button itself.
  EXPECT_EQ(ok("press\ta\t" + v("a") + "\tcharts.sameScale").rfind("N\nG\t", 0), 0u);
  EXPECT_FALSE(sl::link_id(helper.held("a")->document));
  // Both selected on the overlay, b first (numbers in order of first use).
  ok("osel\t1\tb");
  // Set directly to fix the order: a was selected first and has number 1, b has 2.
  helper.shown_mut()->selected = {2, 1};
  // Checks the numbering on its own, so a change in it fails here and not in the order check
  // below.
  ASSERT_EQ(helper.shown()->selected_ids(), (std::vector<std::string>{"b", "a"}));
  (void)ok("toolbar\ta\t" + v("a") + "\tplotArea");
  const std::string linked = ok("press\ta\t" + v("a") + "\tcharts.sameScale");
  // b is written first, then the pressed chart a.
  const auto b_at = linked.find("\nI\tb\n");
  const auto a_at = linked.find("\nI\ta\n");
  ASSERT_NE(b_at, std::string::npos);
  ASSERT_NE(a_at, std::string::npos);
  EXPECT_LT(b_at, a_at);
  // Needed beside the comparison below, which two unlinked charts would also pass.
  EXPECT_TRUE(sl::link_id(helper.held("a")->document));
  EXPECT_EQ(sl::link_id(helper.held("a")->document), sl::link_id(helper.held("b")->document));
}

}  // namespace menu_requests_test

namespace menu_requests_test {

// The model in place: a bar's fill picked from the card writes the chart
// once; a choice past the swatches, a text for a pick list or a button the
// toolbar no longer holds changes nothing and says why.
TEST(MenuPressesInPlace, ABarsFillIsOneWriteAndHostilePressesChangeNothing) {
  h::chart::use_menu_model(nullptr);
  // The id maker can return a constant, because the one chart here is loaded under its own id,
  // "a".
  h::protocol::Helper helper{
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [] { return std::string("id"); }};
  const std::string bars = plv_json::dump(*plv_pptx_engine::document::document_for("stackedBar"));
  ASSERT_TRUE(std::holds_alternative<std::string>(helper.handle("load\ta\t0\t0\t" + bars)));
  const auto v = [&] { return helper.held("a")->committed_hash; };
  const auto answer = [&](const std::string& line) {
    auto r = helper.handle(line);
    if (auto* e = std::get_if<Error>(&r)) return "E " + e->message;
    return std::get<std::string>(r);
  };
  const std::string card = answer("toolbar\ta\t" + v() + "\tsegment-0-1");
  ASSERT_NE(card.find("B\tfillAndStroke.fillColor\t"), std::string::npos) << card;
  const Value before = helper.held("a")->document;
  // 99999999999 doesn't fit in 32 bits and must not wrap round to a valid swatch. In the last case
  // choice 0 is good by itself, but the text beside it spoils the press.
  for (const char* fields : {"\t56", "\t99999999999", "\t0\tred"}) {
    EXPECT_EQ(answer("press\ta\t" + v() + "\tfillAndStroke.fillColor" + fields),
              "E fillAndStroke.fillColor has no command")
        << fields;
    EXPECT_TRUE(plv_json::equal(helper.held("a")->document, before)) << fields;
  }
  // Uses the toolbar asked for before the refused presses, so those must not have dropped it.
  const std::string wrote = answer("press\ta\t" + v() + "\tfillAndStroke.fillColor\t12");
  EXPECT_EQ(wrote.rfind("D\t", 0), 0u) << wrote.substr(0, 80);
  // Searches the whole dumped document, so the check doesn't depend on where the fill is stored.
  EXPECT_NE(plv_json::dump(helper.held("a")->document).find("#1E90FF"), std::string::npos);
  // The write dropped the toolbar it came from: the same press is stale.
  EXPECT_EQ(answer("press\ta\t" + v() + "\tfillAndStroke.fillColor\t12"),
            "E no button fillAndStroke.fillColor");
}

}  // namespace menu_requests_test
