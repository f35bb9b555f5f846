// The overlay popup requests against the dispatcher: the context menu opened
// by "pc", steered by "ph" and "pk", closed by "px" and picked from by "pp"
// and "pe", whose pick writes the chart as the native menu's row would.
#include <gtest/gtest.h>

#include "handled.h"

#include <sstream>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/overlay/popups.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_ui_model/path.h"

namespace popup_requests_test {

namespace h = plv_pptx_mac_helper;
using h::protocol::Error;
using plv_json::Value;
using plv_pptx_ui_model::commands::Command;

// A menu of a heading, two rows with commands, a separator and a row that is
// off; element "empty" has no menu at all.
class Scripted : public h::chart::MenuModel {
 public:
  std::variant<std::vector<h::chart::MenuEntry>, std::string> menu_for_all_at(
      const Value&, const plv_pptx_scene::Scene&, const std::optional<std::string>& key,
      const std::vector<std::string>&, const Value&) override {
    std::vector<h::chart::MenuEntry> rows;
    if (key && *key == "empty") return rows;
    rows.push_back({plv_json::parse_or(R"({"label":"Title","header":true})"), std::nullopt});
    rows.push_back({plv_json::parse_or(R"({"label":"Retitle","enabled":true})"),
                    Command::set_property("title.text", Value("from the popup"))});
    rows.push_back({plv_json::parse_or(R"({"label":"Rename it","enabled":true})"),
                    Command::set_property("title.text", Value("renamed"))});
    rows.push_back({plv_json::parse_or(R"({"kind":"separator"})"), std::nullopt});
    rows.push_back({plv_json::parse_or(R"({"label":"Off","enabled":false})"),
                    Command::set_property("title.text", Value("never"))});
    return rows;
  }
  h::chart::ToolbarBuilt toolbar_for_all(const Value&, const plv_pptx_scene::Scene&,
                                         const std::optional<std::string>&,
                                         const std::vector<std::string>&) override {
    return {};
  }
  std::optional<Command> command(const plv_pptx_ui_model::menus::toolbar_actions::Button&,
                                 std::optional<std::size_t>, const std::optional<std::string>&,
                                 const plv_pptx_ui::menu_model::ToolbarView&) override {
    return std::nullopt;
  }
  std::optional<std::string> normalize_colour(std::string_view) override { return std::nullopt; }
  Value in_form_of(const std::vector<plv_pptx_ui_model::menus::toolbar_actions::Option>&,
                   const std::string& colour) override {
    return Value(colour);
  }
};

struct Target {
  double x0, y0, x1, y1;
  double cx() const { return (x0 + x1) / 2; }
  double cy() const { return (y0 + y1) / 2; }
};

// The box of the target line of that name; a failure when there is none.
Target target(const std::string& answer, const std::string& name) {
  std::istringstream in(answer);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("p\t" + name + "\t", 0) != 0) continue;
    Target t{};
    std::istringstream f(line.substr(3 + name.size()));
    f >> t.x0 >> t.y0 >> t.x1 >> t.y1;  // TABs part the numbers
    EXPECT_FALSE(f.fail()) << line;
    return t;
  }
  ADD_FAILURE() << "no target " << name << " in " << answer.substr(0, 200);
  return {};
}

std::size_t count_lines(const std::string& answer, std::string_view start) {
  std::size_t n = 0;
  std::istringstream in(answer);
  std::string line;
  while (std::getline(in, line)) n += line.rfind(start, 0) == 0;
  return n;
}

class PopupRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    h::chart::use_menu_model(&model);
    h::overlay::store_popup(nullptr);
    ok("load\ta\t0\t0\t" + plv_json::dump(plv_pptx_engine::document::default_document()));
  }
  void TearDown() override {
    h::overlay::store_popup(nullptr);
    h::chart::use_menu_model(nullptr);
  }
  std::string v() { return helper.held("a")->committed_hash; }
  std::string title() {
    const Value* t = plv_pptx_ui_model::path::get(helper.held("a")->document, "title.text");
    return t && t->is_string() ? t->get<std::string>() : "";
  }
  std::string ok(std::string_view line) { return handled::ok(helper, line); }
  Error err(std::string_view line) { return handled::err(helper, line); }
  std::string open(std::string_view element = "frame", double x = 100, double y = 80) {
    return ok("pc\ta\t" + v() + "\t" + std::string(element) + "\t" + std::to_string(x) + "\t" +
              std::to_string(y) + "\t0\t0\t1600\t900\t2");
  }

  Scripted model;
  int next = 0;
  h::protocol::Helper helper{
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [this] { return "id-" + std::to_string(next++); }};
};

TEST_F(PopupRequests, ContextMenuPaintsRowsWithTargetsAndBounds) {
  const std::string answer = open();
  EXPECT_GT(count_lines(answer, "o\t"), 3u);
  // Named rows for every non-separator row, headings included; the
  // separator gets none.
  EXPECT_EQ(count_lines(answer, "p\t"), 4u);
  const Target retitle = target(answer, "menu-Retitle");
  const Target rename = target(answer, "menu-Rename_it");
  EXPECT_LT(retitle.y1, rename.y1);
  EXPECT_GE(retitle.x0, 100);  // opens at the pointer, to its right
  EXPECT_EQ(count_lines(answer, "P\t"), 1u);
  EXPECT_NE(h::overlay::open_popup(), nullptr);
}

TEST_F(PopupRequests, KeysMoveOverEnabledRowsAndReturnPicksTheRow) {
  open();
  // Return with nothing highlighted picks nothing; the menu stays.
  EXPECT_EQ(ok("pe\ta\t" + v()), "X\n");
  ASSERT_NE(h::overlay::open_popup(), nullptr);
  // "down" skips the heading; a second "down" reaches the last enabled row;
  // a third stays there (no wrap past the separator and the disabled row).
  EXPECT_NE(ok("pk\tdown"), "X\n");
  EXPECT_EQ(h::overlay::open_popup()->hover, std::optional<std::size_t>(1));
  ok("pk\tdown");
  ok("pk\tdown");
  EXPECT_EQ(h::overlay::open_popup()->hover, std::optional<std::size_t>(2));
  ok("pk\tup");
  EXPECT_EQ(h::overlay::open_popup()->hover, std::optional<std::size_t>(1));
  // Tab is not a menu key.
  EXPECT_EQ(ok("pk\ttab"), "X\n");
  const std::string written = ok("pe\ta\t" + v());
  EXPECT_EQ(title(), "from the popup");
  EXPECT_NE(written.rfind("N\n", 0), 0u) << "a changed chart is written, not answered unchanged";
  EXPECT_EQ(h::overlay::open_popup(), nullptr);
  // With the menu closed the keys and the hover find nothing.
  EXPECT_EQ(ok("pk\tdown"), "X\n");
  EXPECT_EQ(ok("ph\t10\t10"), "");
}

TEST_F(PopupRequests, PointerHoversAndPicksTheRowUnderIt) {
  const Target rename = target(open(), "menu-Rename_it");
  const std::string hovered =
      ok("ph\t" + std::to_string(rename.cx()) + "\t" + std::to_string(rename.cy()));
  EXPECT_EQ(count_lines(hovered, "P\t"), 1u);
  EXPECT_EQ(h::overlay::open_popup()->hover, std::optional<std::size_t>(2));
  ok("pp\ta\t" + v() + "\t" + std::to_string(rename.cx()) + "\t" + std::to_string(rename.cy()));
  EXPECT_EQ(title(), "renamed");
  EXPECT_EQ(h::overlay::open_popup(), nullptr);
}

TEST_F(PopupRequests, PicksOffTheRowsCloseAndPickNothing) {
  const std::string answer = open();
  // The heading and the disabled row are no picks: the menu closes, the
  // title stays.
  const Target heading = target(answer, "menu-Title");
  EXPECT_EQ(ok("pp\ta\t" + v() + "\t" + std::to_string(heading.cx()) + "\t" +
               std::to_string(heading.cy())),
            "X\n");
  EXPECT_EQ(h::overlay::open_popup(), nullptr);
  open();
  const Target off = target(open(), "menu-Off");
  EXPECT_EQ(ok("pp\ta\t" + v() + "\t" + std::to_string(off.cx()) + "\t" + std::to_string(off.cy())),
            "X\n");
  open();
  EXPECT_EQ(ok("pp\ta\t" + v() + "\t1500\t880"), "X\n");
  EXPECT_EQ(h::overlay::open_popup(), nullptr);
  EXPECT_NE(title(), "never");
  EXPECT_NE(title(), "from the popup");
  // A top-level popup closed by "px" leaves nothing open.
  open();
  EXPECT_EQ(ok("px"), "X\n");
  EXPECT_EQ(h::overlay::open_popup(), nullptr);
  EXPECT_EQ(ok("px"), "X\n");
}

TEST_F(PopupRequests, EmptyMenuOpensNothingAndKeepsTheOpenPopup) {
  open();
  const auto* before = h::overlay::open_popup();
  EXPECT_EQ(open("empty"), "X\n");
  EXPECT_EQ(h::overlay::open_popup(), before);
}

TEST_F(PopupRequests, MatchSizeMenuHasNoTargets) {
  const std::string answer = open("match-size");
  EXPECT_GT(count_lines(answer, "o\t"), 0u);
  EXPECT_EQ(count_lines(answer, "p\t"), 0u);
  EXPECT_EQ(count_lines(answer, "P\t"), 1u);
  ok("pk\tdown");
  EXPECT_EQ(h::overlay::open_popup()->hover, std::optional<std::size_t>(0));
}

TEST_F(PopupRequests, BadFieldsAndStaleVersionsAreErrors) {
  EXPECT_EQ(err("pc").message, "pc needs argument 1");
  EXPECT_EQ(err("pc\ta").message, "pc needs argument 2");
  EXPECT_EQ(err("pc\ta\told\tframe\t1\t1\t0\t0\t10\t10\t1").code, "stale");
  EXPECT_EQ(err("pe\ta").code, "bad_request");
  EXPECT_EQ(err("pp\tnobody\tv\t1\t1").code, "stale");
  // Numbers that are no numbers place at 0 and a bad scale counts as 1:
  // the menu still opens inside the work area.
  const std::string answer = ok("pc\ta\t" + v() + "\tframe\tx\tNaN\t0\t0\t800\t600\t-3");
  EXPECT_GE(target(answer, "menu-Retitle").x0, 0);
}

}  // namespace popup_requests_test
