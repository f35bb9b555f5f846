// The popups a toolbar button opens, against the dispatcher: "pl" opens a
// choice list, a colour swatch panel or a panel of controls under the
// button; keys and presses move in them; picks press the button, write a
// colour or ask the add-in for a text or a custom colour; "pr" rebuilds an
// open panel from the chart's toolbar; the match-size menu resizes the
// slide's charts.
#include <gtest/gtest.h>

#include "handled.h"

#include <sstream>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/overlay/popups.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_ui/kit/swatches.h"
#include "plv_pptx_ui_model/path.h"

namespace toolbar_popups_test {

namespace h = plv_pptx_mac_helper;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;
namespace ov = plv_pptx_mac_helper::overlay;
using h::protocol::Error;
using plv_json::Value;
using plv_pptx_ui_model::commands::Command;

ta::Button button(std::string id, std::string label, ta::Act act) {
  ta::Button b;
  b.id = std::move(id);
  b.label = std::move(label);
  b.act = std::move(act);
  return b;
}

ta::Options options(std::initializer_list<const char*> values) {
  ta::Options out;
  for (const char* v : values) out.push_back({v, Value(v)});
  return out;
}

// One toolbar row: a font list, a number format, a colour list and a panel
// of two rows, the first led by a check box that is off. Every press writes
// the title: the picked option's value, the typed text, or the button id.
// `with_panel` false drops the panel, as a changed selection would.
class Toolbar : public h::chart::MenuModel {
 public:
  bool with_panel = true;
  bool panel_check_on = false;
  std::vector<std::string> pressed;
  Value menu_extra;  // what the last menu was built with

  std::variant<std::vector<h::chart::MenuEntry>, std::string> menu_for_all_at(
      const Value&, const plv_pptx_scene::Scene&, const std::optional<std::string>&,
      const std::vector<std::string>&, const Value& extra) override {
    menu_extra = extra;
    std::vector<h::chart::MenuEntry> rows;
    rows.push_back({plv_json::parse_or(R"({"label":"Add region","enabled":true})"),
                    Command::set_property("title.text", Value("region"))});
    return rows;
  }
  h::chart::ToolbarBuilt toolbar_for_all(const Value&, const plv_pptx_scene::Scene&,
                                         const std::optional<std::string>&,
                                         const std::vector<std::string>&) override {
    ta::Row row;
    row.label = "Text";
    row.buttons.push_back(
        button("text.fontFamily", "Arial \xE2\x96\xBE",
               ta::Act::Choose{0, "text.fontFamily", options({"Arial", "Georgia", "Verdana"})}));
    ta::Button format =
        button("labels.format", "0.0 \xE2\x96\xBE",
               ta::Act::Choose{std::nullopt, "labels.format", options({"0", "0.0"})});
    format.how = ta::How::NumberFormat{Value("0.0"), Value(), 1.5};
    row.buttons.push_back(std::move(format));
    row.buttons.push_back(
        button("fill.color", "Colour",
               ta::Act::Choose{1, "fill.color", options({"#FF0000", "#00ff00", "#0000FF"})}));
    if (with_panel) {
      ta::Act::Table table;
      ta::Row show;
      show.label = "Show";
      ta::Button check =
          button("x.seriesVisibility.visible.0", "Visible", ta::Act::Set{"s.visible", Value(true)});
      check.checked = panel_check_on;
      show.buttons.push_back(std::move(check));
      show.buttons.push_back(button("x.width", "Width", ta::Act::Set{"s.width", Value(2)}));
      ta::Row more;
      more.label = "More";
      more.buttons.push_back(button("quick.write", "Write", ta::Act::Set{"t", Value(1)}));
      more.buttons.push_back(
          button("quick.list", "Pick \xE2\x96\xBE",
                 ta::Act::Choose{std::nullopt, "quick.list", options({"one", "two"})}));
      more.buttons.push_back(button("quick.text", "Name", ta::Act::Text{"t.name", "abc"}));
      table.rows = {std::move(show), std::move(more)};
      table.row_texts = {std::nullopt, std::string("a note")};
      table.caption = "Labels";
      row.buttons.push_back(button("labels.panel", "Labels", std::move(table)));
    }
    h::chart::ToolbarBuilt built;
    built.rows.push_back(std::move(row));
    return built;
  }
  std::optional<Command> command(const ta::Button& b, std::optional<std::size_t> choice,
                                 const std::optional<std::string>& text,
                                 const plv_pptx_ui::menu_model::ToolbarView&) override {
    pressed.push_back(b.id);
    std::string written = b.id;
    if (text) written = *text;
    if (const auto* c = b.act.get<ta::Act::Choose>(); c && choice && *choice < c->options.size())
      written = c->options[*choice].value.get<std::string>();
    return Command::set_property("title.text", Value(written));
  }
  std::optional<std::string> normalize_colour(std::string_view text) override {
    return plv_pptx_ui::kit::swatches::normalize(text);
  }
  Value in_form_of(const std::vector<ta::Option>&, const std::string& colour) override {
    return Value(colour);
  }
};

struct Target {
  double x0, y0, x1, y1;
  std::string cx() const { return std::to_string((x0 + x1) / 2); }
  std::string cy() const { return std::to_string((y0 + y1) / 2); }
};

std::vector<std::pair<std::string, Target>> targets(const std::string& answer) {
  std::vector<std::pair<std::string, Target>> out;
  std::istringstream in(answer);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("p\t", 0) != 0) continue;
    std::istringstream f(line.substr(2));
    std::string name;
    Target t{};
    std::getline(f, name, '\t');
    f >> t.x0 >> t.y0 >> t.x1 >> t.y1;
    out.emplace_back(name, t);
  }
  return out;
}

Target target(const std::string& answer, const std::string& name) {
  for (const auto& [n, t] : targets(answer))
    if (n == name) return t;
  ADD_FAILURE() << "no target " << name << " in " << answer.substr(0, 300);
  return {};
}

Target bounds(const std::string& answer) {
  const auto at = answer.rfind("\nP\t");
  Target t{};
  if (at == std::string::npos) {
    ADD_FAILURE() << "no P line";
    return t;
  }
  std::istringstream f(answer.substr(at + 3));
  f >> t.x0 >> t.y0 >> t.x1 >> t.y1;
  return t;
}

class ToolbarPopups : public ::testing::Test {
 protected:
  void SetUp() override {
    h::chart::use_menu_model(&model);
    ov::store_popup(nullptr);
    ok("load\ta\t0\t0\t" + plv_json::dump(plv_pptx_engine::document::default_document()));
    toolbar();
  }
  void TearDown() override {
    ov::store_popup(nullptr);
    h::chart::use_menu_model(nullptr);
  }
  void toolbar() { (void)ok("toolbar\ta\t" + v() + "\tlegend"); }
  std::string v() { return helper.held("a")->committed_hash; }
  std::string title() {
    const Value* t = plv_pptx_ui_model::path::get(helper.held("a")->document, "title.text");
    return t && t->is_string() ? t->get<std::string>() : "";
  }
  std::string ok(std::string_view line) { return handled::ok(helper, line); }
  Error err(std::string_view line) { return handled::err(helper, line); }
  // Opens the button's popup under a button box at (100, 40)-(180, 64) in
  // a 1600 x 900 overlay.
  std::string open(const std::string& id, const std::string& colours = "") {
    std::string line = "pl\ta\t" + v() + "\t" + id + "\t100\t40\t180\t64\t0\t0\t1600\t900\t1";
    if (!colours.empty()) line += "\t" + colours;
    return ok(line);
  }
  std::string press_at(const Target& t) {
    return ok("pp\ta\t" + v() + "\t" + t.cx() + "\t" + t.cy());
  }

  Toolbar model;
  int next = 0;
  h::protocol::Helper helper{
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [this] { return "id-" + std::to_string(next++); }};
};

TEST_F(ToolbarPopups, ChoiceListDropsUnderItsButtonAndPressesTheOption) {
  const std::string answer = open("text.fontFamily");
  const auto rows = targets(answer);
  ASSERT_EQ(rows.size(), 3u) << answer;
  EXPECT_EQ(rows[0].first, "list-Arial");
  EXPECT_EQ(rows[2].first, "list-Verdana");
  // Under the button, never narrower than it.
  EXPECT_GE(rows[0].second.y0, 64);
  const Target frame = bounds(answer);
  EXPECT_LE(frame.x0, 100);
  EXPECT_GE(frame.x1 - frame.x0, 80);
  // The keyboard walks the rows without wrapping; Tab is no list key.
  EXPECT_EQ(ok("pk\ttab"), "X\n");
  ok("pk\tdown");
  ok("pk\tdown");
  EXPECT_EQ(ov::open_popup()->hover, std::optional<std::size_t>(1));
  const std::string written = ok("pe\ta\t" + v());
  EXPECT_EQ(title(), "Georgia");
  EXPECT_EQ(written.rfind("D\t", 0), 0u) << written.substr(0, 80);
  EXPECT_EQ(ov::open_popup(), nullptr);
  EXPECT_EQ(model.pressed.back(), "text.fontFamily");
  // A top-level popup closed by "px" leaves nothing.
  open("text.fontFamily");
  EXPECT_EQ(ok("px"), "X\n");
  EXPECT_EQ(ov::open_popup(), nullptr);
}

TEST_F(ToolbarPopups, ButtonsThatOpenNothingAnswerX) {
  for (const char* id : {"nobody", "x.width", "quick.text"}) EXPECT_EQ(open(id), "X\n") << id;
  EXPECT_EQ(ov::open_popup(), nullptr);
  EXPECT_EQ(err("pl\ta\t" + v()).message, "pl needs argument 3");
  EXPECT_EQ(err("pl\ta\told\tfill.color").code, "stale");
}

TEST_F(ToolbarPopups, NumberFormatListStartsWithTheTypedRowWhichAsksForAText) {
  const std::string answer = open("labels.format");
  const auto rows = targets(answer);
  ASSERT_EQ(rows.size(), 3u) << answer;
  EXPECT_EQ(rows[0].first, "list-Type_a_format...");
  EXPECT_EQ(press_at(rows[0].second), "Q\ttext\tlabels.format\tNumber format\t0.0\n");
  EXPECT_EQ(ov::open_popup(), nullptr);
  EXPECT_TRUE(model.pressed.empty());
  // The text comes back as a press with the typed format.
  ok("press\ta\t" + v() + "\tlabels.format\t0\t0.00");
  EXPECT_EQ(title(), "0.00");
}

TEST_F(ToolbarPopups, SwatchPanelSectionsArrowKeysAndTheCustomColour) {
  // 20 organisation colours, "#abc" and "#AABBCC" among them counting once.
  Value doc = helper.held("a")->document;
  Value colours = Value::array();
  colours.push_back(Value("#abc"));
  colours.push_back(Value("#AABBCC"));
  colours.push_back(Value(3));
  for (int i = 0; i < 20; ++i) {
    char c[8];
    std::snprintf(c, sizeof c, "#%02X0000", i + 1);
    colours.push_back(Value(c));
  }
  doc["legend"]["colors"] = colours;
  ok("load\ta\t0\t0\t" + plv_json::dump(doc));
  toolbar();
  std::string presentation;
  for (int i = 0; i < 20; ++i)
    presentation += (i ? "," : "") + std::string("#0000") + (i < 10 ? "0" : "") + std::to_string(i);
  const std::string answer = open("fill.color", presentation + ",nonsense");
  const auto* panel = std::get_if<ov::SwatchPop>(&ov::open_popup()->content);
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->sections.size(), 3u);
  EXPECT_EQ(panel->sections[0].colours.size(), 16u);
  EXPECT_EQ(panel->sections[0].colours[0], "#AABBCC");
  EXPECT_EQ(panel->sections[1].colours.size(), 16u);
  EXPECT_EQ(panel->current, std::optional<std::string>("#00FF00"));
  EXPECT_EQ(targets(answer).back().first, "custom");
  // Tab is no swatch key; arrows move; enough "down"s reach the custom
  // button, whose pick asks for the system colour panel.
  EXPECT_EQ(ok("pk\ttab"), "X\n");
  ok("pk\tright");
  ok("pk\tright");
  EXPECT_EQ(ov::open_popup()->hover, std::optional<std::size_t>(1));
  for (int i = 0; i < 12; ++i) ok("pk\tdown");
  const auto& boxes = std::get<ov::SwatchPop>(ov::open_popup()->content).panel.boxes;
  EXPECT_EQ(ov::open_popup()->hover, std::optional<std::size_t>(boxes.size() - 1));
  EXPECT_EQ(ok("pe\ta\t" + v()), "Q\tcolour\tfill.color\t#00FF00\n");
  EXPECT_EQ(ov::open_popup(), nullptr);
  // The colour the panel gives comes back as "pcol" and is written.
  EXPECT_EQ(ok("pcol\ta\t" + v() + "\tfill.color\t#123456").rfind("D\t", 0), 0u);
  EXPECT_EQ(title(), "#123456");
  // A swatch writes its colour.
  toolbar();
  const std::string again = open("fill.color");
  press_at(target(again, "#0000FF"));
  EXPECT_EQ(title(), "#0000FF");
}

TEST_F(ToolbarPopups, ControlPanelWithAListOverIt) {
  const std::string answer = open("labels.panel");
  const auto controls = targets(answer);
  ASSERT_EQ(controls.size(), 5u) << answer;
  EXPECT_EQ(controls[0].first, "x.seriesVisibility.visible.0");
  // Below the button, by the 4-pixel gap.
  EXPECT_EQ(bounds(answer).y0, 68);
  // The check box that is off switches its row's other control off: no
  // hover there, and a press on it keeps the panel and picks nothing.
  const Target width = target(answer, "x.width");
  ok("ph\t" + width.cx() + "\t" + width.cy());
  EXPECT_EQ(ov::open_popup()->hover, std::nullopt);
  EXPECT_EQ(press_at(width), "X\n");
  ASSERT_NE(ov::open_popup(), nullptr);
  // A write control presses and the panel stays.
  press_at(target(answer, "quick.write"));
  EXPECT_EQ(title(), "quick.write");
  ASSERT_NE(ov::open_popup(), nullptr);
  EXPECT_NE(ok("pr\ta\t" + v()), "X\n");
  // A text control asks for its text with its label and current text.
  EXPECT_EQ(press_at(target(answer, "quick.text")), "Q\ttext\tquick.text\tName\tabc\n");
  // A choice control opens its list above the panel; the bounds hold both.
  const Target pick = target(answer, "quick.list");
  EXPECT_EQ(press_at(pick), "X\n");
  ASSERT_TRUE(std::holds_alternative<ov::ListPop>(ov::open_popup()->content));
  const std::string both = ok("pr\ta\t" + v());
  EXPECT_EQ(targets(both).size(), 5u + 2u);
  const Target frame = bounds(both), panel = bounds(answer);
  EXPECT_LE(frame.y0, panel.y0);
  EXPECT_GE(frame.y1, target(both, "list-two").y1);
  // "px" on the list shows the panel again; a pick in the list presses and
  // hands back to the panel too.
  EXPECT_EQ(targets(ok("px")).size(), 5u);
  ASSERT_TRUE(std::holds_alternative<ov::ControlPop>(ov::open_popup()->content));
  press_at(pick);
  press_at(target(ok("pr\ta\t" + v()), "list-two"));
  EXPECT_EQ(title(), "two");
  ASSERT_TRUE(std::holds_alternative<ov::ControlPop>(ov::open_popup()->content));
  // The add-in refreshes the panel after every pick, from the toolbar the
  // changed chart has now.
  EXPECT_EQ(targets(ok("pr\ta\t" + v())).size(), 5u);
  // A press beside the list closes it only; between the panel's controls
  // nothing happens; on the panel's right edge it closes.
  press_at(pick);
  EXPECT_EQ(ok("pp\ta\t" + v() + "\t1590\t890"), "X\n");
  ASSERT_TRUE(std::holds_alternative<ov::ControlPop>(ov::open_popup()->content));
  const Target edge = bounds(answer);
  EXPECT_EQ(
      ok("pp\ta\t" + v() + "\t" + std::to_string(edge.x0 + 2) + "\t" + std::to_string(edge.y0 + 2)),
      "X\n");
  ASSERT_NE(ov::open_popup(), nullptr);
  EXPECT_EQ(
      ok("pp\ta\t" + v() + "\t" + std::to_string(edge.x1) + "\t" + std::to_string(edge.y0 + 2)),
      "X\n");
  EXPECT_EQ(ov::open_popup(), nullptr);
}

TEST_F(ToolbarPopups, PanelKeysWalkTheEnabledControlsAndReturnPicksTheFocus) {
  model.panel_check_on = true;
  toolbar();
  open("labels.panel");
  // Return with neither focus nor hover picks nothing.
  EXPECT_EQ(ok("pe\ta\t" + v()), "X\n");
  // Shift-Tab from nothing starts at the last control and wraps on.
  ok("pk\tbacktab");
  auto* panel = std::get_if<ov::ControlPop>(&ov::open_popup()->content);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->focus, std::optional<std::size_t>(4));
  ok("pk\ttab");
  EXPECT_EQ(std::get<ov::ControlPop>(ov::open_popup()->content).focus,
            std::optional<std::size_t>(0));
  // "down" goes by the boxes: from the check box to the row under it.
  ok("pk\tdown");
  EXPECT_EQ(std::get<ov::ControlPop>(ov::open_popup()->content).focus,
            std::optional<std::size_t>(2));
  ok("pk\tright");
  // Return picks the focused control even with another one hovered.
  const std::string panel_answer = ok("pr\ta\t" + v());
  const Target write = target(panel_answer, "quick.write");
  ok("ph\t" + write.cx() + "\t" + write.cy());
  EXPECT_EQ(ok("pe\ta\t" + v()), "X\n");  // the list opens over the panel
  ASSERT_TRUE(std::holds_alternative<ov::ListPop>(ov::open_popup()->content));
  EXPECT_EQ(ok("pk\ttab"), "X\n");
}

// "up" and "down" go by the boxes of the controls from a current control;
// a panel of one row has none above or below, so the focus stays where it
// is. Without a current control they start as Tab and Shift-Tab do.
TEST_F(ToolbarPopups, OneRowPanelUpAndDownKeepTheFocus) {
  open("labels.panel");
  auto& panel = std::get<ov::ControlPop>(ov::open_popup()->content);
  // Keep the first row only: the check box and its neighbour, both on.
  panel.content.ids.resize(2);
  panel.content.enabled = {true, true};
  panel.content.layout.boxes.resize(2);
  ok("pk\tdown");
  EXPECT_EQ(panel.focus, std::optional<std::size_t>(0));
  ok("pk\tdown");
  EXPECT_EQ(panel.focus, std::optional<std::size_t>(0)) << "no row below: the focus stays";
  ok("pk\tup");
  EXPECT_EQ(panel.focus, std::optional<std::size_t>(0));
  ok("pk\tright");
  EXPECT_EQ(panel.focus, std::optional<std::size_t>(1));
  panel.focus.reset();
  ok("pk\tup");
  EXPECT_EQ(panel.focus, std::optional<std::size_t>(1)) << "from none, up starts at the last";
}

TEST_F(ToolbarPopups, RefreshFollowsTheToolbarAndClosesWhenTheButtonIsGone) {
  open("labels.panel");
  ok("pk\tbacktab");
  ASSERT_EQ(std::get<ov::ControlPop>(ov::open_popup()->content).focus,
            std::optional<std::size_t>(4));
  // Switching the check box on enables the row; focus and content follow.
  model.panel_check_on = true;
  const std::string refreshed = ok("pr\ta\t" + v());
  const auto& panel = std::get<ov::ControlPop>(ov::open_popup()->content);
  EXPECT_EQ(panel.focus, std::optional<std::size_t>(4));
  EXPECT_TRUE(panel.content.enabled[1]);
  EXPECT_EQ(targets(refreshed).size(), 5u);
  // Without the panel's button every level closes.
  press_at(target(refreshed, "quick.list"));
  model.with_panel = false;
  EXPECT_EQ(ok("pr\ta\t" + v()), "X\n");
  EXPECT_EQ(ov::open_popup(), nullptr);
  EXPECT_EQ(ok("pr\ta\t" + v()), "X\n");
}

// A context menu opened on the shown chart gets the pointer in the chart's
// canvas units (points from its corner over 0.75), so rows that add
// something put it where the menu opened; a chart the overlay does not
// show gets none.
TEST_F(ToolbarPopups, ContextMenuOnTheShownChartKnowsThePointer) {
  ok("load\ta\t30\t40\t" + plv_json::dump(plv_pptx_engine::document::default_document()));
  ok("load\tb\t0\t0\t" + plv_json::dump(plv_pptx_engine::document::default_document()));
  const std::string vb = helper.held("b")->committed_hash;
  ok("pc\tb\t" + vb + "\tframe\t120\t100\t0\t0\t960\t540\t1");
  EXPECT_TRUE(model.menu_extra.is_null()) << "no overlay session yet";
  ok("osc\t960\t540\t-\t30,40,400,300,a");
  ok("ov\ta\t" + v() + "\t10\t20\t2\t960\t540\t1");
  ok("pc\ta\t" + v() + "\tframe\t130.9\t220\t0\t0\t960\t540\t1");
  const Value* x = plv_json::find(model.menu_extra, "x");
  const Value* y = plv_json::find(model.menu_extra, "y");
  ASSERT_TRUE(x && y) << plv_json::dump(model.menu_extra);
  // Pixel 130 (cut to a whole pixel) is slide point 60, 30 points into the
  // chart; pixel 220 is slide point 100, 60 points down.
  EXPECT_DOUBLE_EQ(x->get<double>(), 40);
  EXPECT_DOUBLE_EQ(y->get<double>(), 80);
  ok("pc\tb\t" + vb + "\tframe\t120\t100\t0\t0\t960\t540\t1");
  EXPECT_TRUE(model.menu_extra.is_null()) << "b is not the shown chart";
}

// Three charts on the slide; "Same height" gives the second and third the
// first one's height through the overlay's settle, and a second time
// nothing is left to change.
TEST_F(ToolbarPopups, SameHeightResizesTheOtherChartsOnTheSlide) {
  const auto load = [&](const char* id, int w, int h) {
    Value doc = plv_pptx_engine::document::default_document();
    doc["canvas"]["width"] = Value(w);
    doc["canvas"]["height"] = Value(h);
    ok(std::string("load\t") + id + "\t0\t0\t" + plv_json::dump(doc));
  };
  load("a", 400, 300);
  load("b", 500, 200);
  load("c", 300, 250);
  const auto height = [&](const char* id) { return helper.held(id)->scene.height; };
  ASSERT_NE(height("a"), height("b"));
  ok("osc\t960\t540\t-\t0,0,400,300,a 420,0,500,200,b 0,320,300,250,c");
  ok("ov\ta\t" + v() + "\t0\t0\t1\t960\t540\t1");
  const auto match = [&] {
    ok("pc\ta\t" + v() + "\tmatch-size\t100\t100\t0\t0\t960\t540\t1");
    ok("pk\tdown");
    ok("pk\tdown");
    return ok("pe\ta\t" + v());
  };
  const std::string resized = match();
  EXPECT_EQ(ov::open_popup(), nullptr);
  EXPECT_DOUBLE_EQ(height("b"), height("a")) << resized.substr(0, 200);
  EXPECT_DOUBLE_EQ(height("c"), height("a"));
  EXPECT_NE(resized.find("\ns\t"), std::string::npos) << "the status line follows the settle";
  EXPECT_EQ(match(), "N\n");
  // Without an overlay session there is nothing to match.
  h::protocol::Helper bare{h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
                           [] { return std::string("x"); }};
  handled::ok(bare,
              "load\ta\t0\t0\t" + plv_json::dump(plv_pptx_engine::document::default_document()));
  const std::string bv = bare.held("a")->committed_hash;
  handled::ok(bare, "pc\ta\t" + bv + "\tmatch-size\t10\t10\t0\t0\t960\t540\t1");
  handled::ok(bare, "pk\tdown");
  EXPECT_EQ(handled::err(bare, "pe\ta\t" + bv), (Error{"overlay", "no chart shown (ov first)"}));
}

}  // namespace toolbar_popups_test
