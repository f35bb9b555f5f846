// The floating toolbar card: where it sits, which layout the settings file
// picks, its keyboard focus, and the card lines and keys through the
// dispatcher, with a scripted menu model and a kit that counts its layouts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "kit_golden.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/overlay/card.h"
#include "plv_pptx_mac_helper/overlay/lines.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace overlay_card_test {

namespace h = plv_pptx_mac_helper;
namespace ov = plv_pptx_mac_helper::overlay;
namespace ta = plv_pptx_ui_model::menus::toolbar_actions;
namespace fs = std::filesystem;
using plv_json::Value;

std::vector<std::string> lines_with(const std::string& text, std::string_view kind) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.size() > kind.size() && line.compare(0, kind.size(), kind) == 0 &&
        line[kind.size()] == '\t')
      out.push_back(line);
  return out;
}

// The first n lines of an answer, line feeds included.
std::string first_lines(const std::string& text, int n) {
  std::size_t end = 0;
  for (int i = 0; i < n && end != std::string::npos; ++i) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  return text.substr(0, end);
}

// ---- Placement ---------------------------------------------------------------------

TEST(CardPlace, CardAndListLayouts) {
  using L = ov::Layout;
  struct Case {
    ov::PixelBox anchor, element;
    bool around;
    L layout;
    float w, h;
    double scale;
    float pane_w, pane_h;
    float x, y;
  };
  const Case cases[] = {
      // Room above: centred, 12 × scale above the frame.
      {{100, 200, 500, 400}, {100, 200, 500, 400}, true, L::Card, 200, 40, 1, 960, 540, 200, 148},
      {{100, 200, 500, 400}, {100, 200, 500, 400}, true, L::Card, 200, 40, 2, 960, 540, 200, 136},
      // At the top of the pane: below the frame's top edge.
      {{100, 10, 500, 400}, {100, 10, 500, 400}, true, L::Card, 200, 40, 1, 960, 540, 200, 22},
      // Wider than the pane: at x = 0.
      {{0, 100, 200, 300}, {0, 100, 200, 300}, true, L::Card, 300, 40, 1, 200, 540, 0, 48},
      // A list beside selected elements flips left at the right edge.
      {{0, 0, 960, 540}, {850, 100, 900, 120}, false, L::List, 120, 200, 1, 960, 540, 718, 100},
      {{0, 0, 960, 540}, {100, 100, 150, 120}, false, L::List, 120, 200, 1, 960, 540, 162, 100},
      // A list around the chart: above, else below, right, left.
      {{100, 300, 500, 400}, {}, true, L::List, 120, 200, 1, 960, 540, 100, 88},
      {{100, 100, 500, 200}, {}, true, L::List, 120, 200, 1, 960, 540, 100, 212},
      {{100, 100, 500, 500}, {}, true, L::List, 120, 200, 1, 960, 540, 512, 100},
      {{300, 100, 900, 500}, {}, true, L::List, 120, 200, 1, 960, 540, 168, 100},
      // No room anywhere: above, then kept in the pane.
      {{10, 100, 950, 500}, {}, true, L::List, 120, 200, 1, 960, 540, 10, 0},
  };
  for (const Case& c : cases) {
    const auto [x, y] =
        ov::place(c.anchor, c.element, c.around, c.layout, c.w, c.h, c.scale, c.pane_w, c.pane_h);
    EXPECT_EQ(x, c.x) << c.anchor.x0 << "," << c.anchor.y0 << " list " << (c.layout == L::List);
    EXPECT_EQ(y, c.y) << c.anchor.x0 << "," << c.anchor.y0 << " list " << (c.layout == L::List);
  }
}

// ---- The settings file -----------------------------------------------------------------

TEST(CardSettings, ToolbarLayout) {
  const fs::path dir = fs::temp_directory_path() / ("plv-card-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "pptx-mac-addin.json";
  ov::SETTINGS = file;
  EXPECT_EQ(ov::layout_setting(), ov::Layout::Card);  // no file yet
  struct Case {
    std::string text;
    ov::Layout layout;
  };
  const Case cases[] = {
      {R"({"toolbar_layout": "list"})", ov::Layout::List},
      {R"({"toolbar_layout": "List"})", ov::Layout::Card},
      {R"({"toolbar_layout": ["list"]})", ov::Layout::Card},
      {R"({"toolbar_layout": "list")", ov::Layout::Card},
      {R"(["list"])", ov::Layout::Card},
      {R"({"other": 1, "toolbar_layout": "list"})", ov::Layout::List},
      {R"({"toolbar_layout": "list", "pad": ")" + std::string(70000, 'x') + "\"}",
       ov::Layout::Card},
  };
  auto stamp = fs::file_time_type::clock::now();
  for (const Case& c : cases) {
    std::ofstream(file, std::ios::trunc) << c.text;
    // A new modification time for each text, so the file is read again.
    stamp += std::chrono::seconds(2);
    fs::last_write_time(file, stamp);
    EXPECT_EQ(ov::layout_setting(), c.layout) << c.text.substr(0, 40);
  }
  ov::SETTINGS.reset();
  EXPECT_EQ(ov::layout_setting(), ov::Layout::Card);
  fs::remove_all(dir);
}

// ---- Focus ---------------------------------------------------------------------------------

TEST(CardFocus, TabWrapsOverEnabledControls) {
  ov::CardRecord r;
  EXPECT_FALSE(ov::card_tab(r, false));
  EXPECT_FALSE(r.focus);
  auto stop = [](const char* id, bool enabled, bool list) {
    ov::CardStop s;
    s.id = id;
    s.spec.enabled = enabled;
    s.opens_popup = list;
    return s;
  };
  r.stops = {stop("a", true, false), stop("b", false, false), stop("c", true, true)};
  EXPECT_TRUE(ov::card_tab(r, false));
  EXPECT_EQ(ov::card_focused(r), "a");
  EXPECT_FALSE(ov::card_focused_list(r));
  EXPECT_TRUE(ov::card_tab(r, false));
  EXPECT_EQ(ov::card_focused(r), "c");
  EXPECT_TRUE(ov::card_focused_list(r));
  EXPECT_TRUE(ov::card_tab(r, false));
  EXPECT_EQ(ov::card_focused(r), "a");  // wrapped
  EXPECT_TRUE(ov::card_tab(r, true));
  EXPECT_EQ(ov::card_focused(r), "c");
  EXPECT_TRUE(ov::card_home(r));
  EXPECT_EQ(ov::card_focused(r), "a");
  EXPECT_TRUE(ov::card_end(r));
  EXPECT_EQ(ov::card_focused(r), "c");
  for (auto& s : r.stops) s.spec.enabled = false;
  EXPECT_FALSE(ov::card_tab(r, false));
  EXPECT_FALSE(ov::card_focused(r));
}

// ---- Through the dispatcher ---------------------------------------------------------------

// A menu model whose toolbar is one row of three buttons: a write, a pick
// list and a disabled one; it counts the toolbars it builds.
class Rows : public h::chart::MenuModel {
 public:
  int built = 0;
  // What the last toolbar was built for: the target and the other keys.
  std::optional<std::string> key;
  std::vector<std::string> extra_ids;
  std::variant<std::vector<h::chart::MenuEntry>, std::string> menu_for_all_at(
      const Value&, const plv_pptx_scene::Scene&, const std::optional<std::string>&,
      const std::vector<std::string>&, const Value&) override {
    return std::string("none");
  }
  h::chart::ToolbarBuilt toolbar_for_all(const Value&, const plv_pptx_scene::Scene&,
                                         const std::optional<std::string>& for_key,
                                         const std::vector<std::string>& ids) override {
    ++built;
    key = for_key;
    extra_ids = ids;
    ta::Row row;
    row.label = "Chart";
    row.buttons.push_back(ta::button("chart.bold", "Bold", ta::Act::Set{"title.bold", true}));
    row.buttons.push_back(
        ta::button("chart.type", "Type",
                   ta::Act::Choose{0, "chartType", {{"Bars", "clusteredBar"}, {"Line", "line"}}}));
    row.buttons.push_back(ta::button("chart.off", "Off\tline", ta::Act::Disabled{}));
    return {{std::move(row)}, {}};
  }
  std::optional<plv_pptx_ui_model::commands::Command> command(
      const ta::Button&, std::optional<std::size_t>, const std::optional<std::string>&,
      const plv_pptx_ui::menu_model::ToolbarView&) override {
    return std::nullopt;
  }
  std::optional<std::string> normalize_colour(std::string_view) override { return std::nullopt; }
  Value in_form_of(const std::vector<ta::Option>&, const std::string& colour) override {
    return Value(colour);
  }
};

// A kit that counts its layouts and lays every control out as 50 × 20.
class Counting : public ov::CardKit {
 public:
  int laid = 0;
  std::vector<ov::CardGroup> groups_of(const std::vector<ta::Row>& rows) override {
    std::vector<ov::CardGroup> out;
    for (const auto& r : rows) {
      ov::CardGroup g{r.label, {}};
      for (const auto& b : r.buttons) g.buttons.push_back(&b);
      out.push_back(std::move(g));
    }
    return out;
  }
  ov::ControlSpec spec_of(const ta::Button& b) override {
    return {static_cast<std::uint8_t>(b.act.is<ta::Act::Choose>() ? 1 : 0), b.enabled(), b.checked};
  }
  std::string spoken(const ov::CardGroup&, const ta::Button& b) override { return b.label; }
  ov::Palette palette() override { return {"test", {}}; }
  ov::Laid lay_out(const std::vector<ov::CardGroup>& groups, ov::Layout, double) override {
    ++laid;
    ov::Laid l;
    float x = 0;
    for (std::size_t g = 0; g < groups.size(); ++g)
      for (std::size_t i = 0; i < groups[g].buttons.size(); ++i, x += 50)
        l.controls.push_back({g, i, {x, 0, x + 50, 20}});
    l.width = x;
    l.height = 20;
    return l;
  }
  std::vector<plv_pptx_ui::paint::Op> ops(const std::vector<ov::CardGroup>&, const ov::Laid& l,
                                          const ov::Palette&, std::optional<std::size_t>, double,
                                          float x, float y) override {
    return {plv_pptx_ui::paint::Rect{{x, y, x + l.width, y + l.height}, {}, 1, std::nullopt}};
  }
};

class CardRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    h::chart::use_menu_model(&model);
    ov::use_card_kit(&kit);
    const std::string made = ask("new\t960\t540\tclusteredBar");
    for (const auto& l : lines_with(made, "I")) chart = l.substr(2);
    ask("osc\t1\t256\t1\t180,101.25,600,337.5," + chart);
  }
  void TearDown() override {
    h::chart::use_menu_model(nullptr);
    ov::use_card_kit(nullptr);
  }
  std::string ask(const std::string& line) {
    auto answer = helper.handle(line);
    if (auto* e = std::get_if<h::protocol::Error>(&answer))
      return "E\t" + e->code + "\t" + e->message + "\n";
    return std::get<std::string>(answer);
  }
  // "ov" naming the chart, which selects it as a whole.
  std::string view(const std::string& card_scale = "1") {
    return ask("ov\t" + chart + "\t" + helper.held(chart)->committed_hash +
               "\t0\t0\t1\t960\t540\t" + card_scale);
  }
  Rows model;
  Counting kit;
  int next = 0;
  h::protocol::Helper helper{
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
      [this] { return "id-" + std::to_string(++next); }};
  std::string chart;
};

TEST_F(CardRequests, TheCardIsWrittenOnceAndResentFromTheCache) {
  const std::string first = view();
  const auto controls = lines_with(first, "C");
  ASSERT_EQ(controls.size(), 3u) << first.substr(0, 400);
  // Centred 12 pixels above the chart frame (180, 101.25 to 780, 438.75).
  EXPECT_EQ(controls[0],
            "C\tchart.bold\tBold\twrite\t\t\t405.0\t69.0\t455.0\t89.0\t\tbutton\t1\t-\tBold\t0");
  EXPECT_EQ(controls[1],
            "C\tchart.type\tType\tchoose\t0\tBars\x1fLine\t455.0\t69.0\t505.0\t89.0\t\tcombo\t1\t-"
            "\tType\t0");
  EXPECT_EQ(
      controls[2],
      "C\tchart.off\tOff line\tnone\t\t\t505.0\t69.0\t555.0\t89.0\t\tbutton\t0\t-\tOff line\t0");
  const int laid = kit.laid, built = model.built;
  const std::string second = view();
  EXPECT_EQ(lines_with(second, "C"), controls);
  EXPECT_EQ(kit.laid, laid);  // from the cache
  EXPECT_EQ(model.built, built);
  // Another card scale lays the card out again.
  view("2");
  EXPECT_EQ(kit.laid, laid + 1);
}

TEST_F(CardRequests, KeysMoveTheFocusAndPressTheFocusedControl) {
  view();
  EXPECT_EQ(ask("ok\thome\t0").substr(0, 4), "k\t0\n");  // no focus: not handled
  EXPECT_EQ(ask("ok\treturn\t0").substr(0, 4), "k\t0\n");
  const std::string f6 = ask("ok\tf6\t0");
  EXPECT_EQ(f6.substr(0, 4), "k\t1\n");
  // The focus shows in the card written with the answer.
  const auto controls = lines_with(f6, "C");
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_EQ(controls[0].back(), '1');
  EXPECT_EQ(first_lines(ask("ok\tspace\t0"), 2), "R\tchart.bold\nk\t1\n");
  ask("ok\ttab\t0");
  EXPECT_EQ(first_lines(ask("ok\treturn\t0"), 2), "R\tchart.type\nk\t1\n");
  // The disabled control is passed over: Tab wraps to the first.
  ask("ok\ttab\t0");
  EXPECT_EQ(first_lines(ask("ok\tspace\t0"), 2), "R\tchart.bold\nk\t1\n");
  EXPECT_EQ(ask("ok\tend\t0").substr(0, 4), "k\t1\n");
  // Down on a pick list opens it; Up does nothing but is taken.
  EXPECT_EQ(first_lines(ask("ok\tdown\t0"), 2), "R\tchart.type\nk\t1\n");
  EXPECT_EQ(ask("ok\tup\t0").substr(0, 4), "k\t1\n");
  EXPECT_EQ(ask("ok\tleft\t0").substr(0, 4), "k\t1\n");
  EXPECT_EQ(first_lines(ask("ok\tspace\t0"), 2), "R\tchart.bold\nk\t1\n");
  // Shift+Tab steps back.
  EXPECT_EQ(ask("ok\ttab\t2").substr(0, 4), "k\t1\n");
  EXPECT_EQ(first_lines(ask("ok\tspace\t0"), 2), "R\tchart.type\nk\t1\n");
  // Escape and F6 take the focus off the card.
  EXPECT_EQ(ask("ok\tesc\t0").substr(0, 4), "k\t1\n");
  EXPECT_EQ(ask("ok\tspace\t0").substr(0, 4), "k\t0\n");
  ask("ok\tf6\t0");
  EXPECT_EQ(ask("ok\tf6\t0").substr(0, 4), "k\t1\n");
  EXPECT_EQ(ask("ok\tspace\t0").substr(0, 4), "k\t0\n");
  // A press on the slide takes the focus off too.
  ask("ok\tf6\t0");
  ask("od\t5\t5\t0");
  EXPECT_EQ(ask("ok\tspace\t0").substr(0, 4), "k\t0\n");
  EXPECT_EQ(ask("ok\tspace\tx").substr(0, 2), "E\t");
}

TEST_F(CardRequests, AnAxisCardIsTheToolbarOfItsLineOrOfItsLabelsAlone) {
  // The left axis line and its first label, from the chart's geometry (slide
  // points, the pane's pixels at scale 1).
  std::string geometry;
  helper.held(chart)->geometry(geometry);
  auto centre_of = [&](const std::string& id) -> std::optional<std::string> {
    for (const auto& l : lines_with(geometry, "G")) {
      std::istringstream f(l);
      std::string g, name, kind, series, category;
      double x = 0, y = 0, w = 0, h = 0;
      if (f >> g >> name >> kind >> series >> category >> x >> y >> w >> h && name == id)
        return std::to_string(x + w / 2) + "\t" + std::to_string(y + h / 2);
    }
    return std::nullopt;
  };
  const auto line = centre_of("axisLine-left"), label = centre_of("axisLabel-left-0");
  ASSERT_TRUE(line && label) << geometry;
  view();
  // A click on the line selects it with its tick labels; the toolbar is the
  // line's alone.
  ask("od\t" + *line + "\t0");
  const std::string on_line = ask("ou\t" + *line + "\t0");
  ASSERT_NE(on_line.find("axisLabel-left-0"), std::string::npos) << on_line.substr(0, 600);
  EXPECT_FALSE(lines_with(on_line, "C").empty());
  EXPECT_EQ(model.key, "axisLine-left");
  EXPECT_TRUE(model.extra_ids.empty());
  // On a label of the selected axis, the toolbar is the labels' alone.
  ask("od\t" + *label + "\t0");
  EXPECT_FALSE(lines_with(ask("ou\t" + *label + "\t0"), "C").empty());
  ASSERT_TRUE(model.key);
  EXPECT_EQ(model.key->rfind("axisLabel-left-", 0), 0u) << *model.key;
  ASSERT_FALSE(model.extra_ids.empty());
  for (const auto& id : model.extra_ids) EXPECT_EQ(id.rfind("axisLabel-left-", 0), 0u) << id;
}

TEST_F(CardRequests, NoCardWithoutRowsOrSelection) {
  // Nothing selected yet: "ov" without a chart writes no card.
  EXPECT_TRUE(lines_with(ask("ov\t-\t-\t0\t0\t1\t960\t540\t1"), "C").empty());
  h::chart::use_menu_model(nullptr);
  // The model in place gives the chart-wide module as its row of controls,
  // which the keyboard can reach.
  const auto controls = lines_with(view(), "C");
  ASSERT_FALSE(controls.empty());
  EXPECT_NE(controls[0].find("\tgeneralChart.chartType\t"), std::string::npos) << controls[0];
  EXPECT_EQ(ask("ok\tf6\t0").substr(0, 4), "k\t1\n");
}

}  // namespace overlay_card_test

namespace overlay_card_test {

const fs::path kExamples =
    fs::path(PLV_SOURCE_DIR) /
    "examples";

// The model in place on the sample charts: the element's toolbar rows as
// the card would show them, by their button ids.
TEST(CardModelInPlace, EachSelectedPartGetsItsElementToolbar) {
  struct Case {
    const char* example;
    const char* hit;  // empty: the chart as a whole
    std::vector<std::string> selected;
    std::vector<std::string> buttons;
  };
  // The legend with one of its texts selected: the whole legend's row, then
  // the text style of its labels.
  const std::vector<std::string> text = {"legend.labelSeriesDirectly",
                                         "legend.orientation.vertical",
                                         "legend.orientation.horizontal",
                                         "legend.reverseOrder",
                                         "legend.entryGap.down",
                                         "legend.entryGap.value",
                                         "legend.entryGap.up",
                                         "legend.markerGap.down",
                                         "legend.markerGap.value",
                                         "legend.markerGap.up",
                                         "text.fontFamily",
                                         "text.fontSize.down",
                                         "text.fontSize.value",
                                         "text.fontSize.up",
                                         "text.fontColor",
                                         "text.bold",
                                         "text.italic"};
  const std::vector<Case> cases = {
      {"line-campaign",
       "",
       {},
       {"generalChart.chartType", "generalChart.seriesVisibility", "generalChart.quickStyle",
        "generalChart.data"}},
      {"line-campaign",
       "axisLine-left",
       {"axisLine-left", "tickMark-left-0"},
       {"axisLine.lineColor", "axisLine.lineWidth", "axisLine.axisPosition.left",
        "axisLine.axisPosition.right"}},
      // The axis line with its tick labels is two kinds of element: no toolbar.
      {"line-campaign", "axisLine-left", {"axisLine-left", "axisLabel-left-0"}, {}},
      {"line-campaign", "legendText-0", {"legend", "legendText-0"}, text},
      {"line-campaign",
       "line-0",
       {"line-0"},
       {"line.axisToggle.primaryRange", "line.axisToggle.secondaryRange", "line.drawPoints.off",
        "line.drawPoints.on", "line.seriesColor", "line.strokeStyle", "line.smoothness.off",
        "line.smoothness.on", "categoryAlignment.edge", "categoryAlignment.center"}},
      {"waterfall-bridge",
       "waterfallConnector-2",
       {"waterfallConnector-2"},
       {"waterfallConnector.lineColor", "waterfallConnector.strokeStyle"}},
      // A bar's card is its fill and stroke and the order of its segments.
      {"stacked-bar-revenue",
       "segment-0-0",
       {"segment-0-0"},
       {"fillAndStroke.fillColor", "fillAndStroke.resetColor", "fillAndStroke.strokeColor",
        "fillAndStroke.resetStroke", "fillAndStroke.strokeStyle", "stackOrder.order"}},
  };
  const h::chart::Cx context{plv_pptx_engine::document::default_measurements(), nullptr};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.example) + " " + c.hit);
    std::ifstream in(kExamples / (std::string(c.example) + ".json"));
    std::stringstream json;
    json << in.rdbuf();
    auto made = h::chart::Chart::at(plv_json::parse_or(json.str()), context, 0, 0);
    auto* chart = std::get_if<h::chart::Chart>(&made);
    ASSERT_TRUE(chart);
    std::optional<std::string> hit;
    if (*c.hit) hit = c.hit;
    (void)chart->toolbar(hit, c.selected);
    std::vector<std::string> ids;
    if (chart->toolbar_state)
      for (const auto& row : chart->toolbar_state->rows)
        for (const auto& b : row.buttons) ids.push_back(b.id);
    EXPECT_EQ(ids, c.buttons);
  }
}

}  // namespace overlay_card_test

namespace overlay_card_test {

// ---- The card as the kit draws it ------------------------------------------------

// The card of a chart selected as a whole, through the menu model and
// the kit in place, held to checked-in goldens at scale 1, at scale 2 and in
// high contrast. Image lines keep their place and size but not their pixel
// bytes, which belong to the SVG renderer. PLV_UPDATE_GOLDENS=1 writes them
// afresh after a deliberate change.
class KitCard : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  std::string ask(const std::string& line) {
    auto answer = helper->handle(line);
    if (auto* e = std::get_if<h::protocol::Error>(&answer))
      return "E\t" + e->code + "\t" + e->message + "\n";
    return std::get<std::string>(answer);
  }
  std::string select_chart(const std::string& scale) {
    for (const auto& l : lines_with(ask("new\t960\t540\tclusteredBar"), "I")) chart = l.substr(2);
    ask("osc\t1\t256\t1\t180,101.25,600,337.5," + chart);
    ask("ov\t" + chart + "\t" + helper->held(chart)->committed_hash + "\t0\t0\t1\t960\t540\t" +
        scale);
    return card_text();
  }
  // The lines of the card last written, as the chart session keeps them.
  std::string card_text() { return card_lines(helper->held(chart)->card.text); }
  // The "o" and "C" lines of an answer, image pixels cut.
  static std::string card_lines(const std::string& answer) {
    std::string out;
    std::istringstream in(answer);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("C\t", 0) != 0 && line.rfind("o\t", 0) != 0) continue;
      if (line.rfind("o\timage\t", 0) == 0) {
        // Keep "o image x0 y0 x1 y1 width height".
        std::size_t tabs = 0, cut = line.size();
        for (std::size_t i = 0; i < line.size(); ++i)
          if (line[i] == '\t' && ++tabs == 8) {
            cut = i;
            break;
          }
        line = line.substr(0, cut) + "\t<pixels>";
      }
      out += line + "\n";
    }
    return out;
  }
  void fresh() {
    helper = std::make_unique<h::protocol::Helper>(
        h::chart::Cx{plv_pptx_engine::document::default_measurements(), nullptr},
        [this] { return "id-" + std::to_string(++next); });
  }
  int next = 0;
  std::unique_ptr<h::protocol::Helper> helper;
  std::string chart;
};

TEST_F(KitCard, GoldenLinesAtEachScaleAndInHighContrast) {
  auto check = [](const std::string& name, const std::string& got) {
    kit_golden::check("card-chart-" + name, got);
  };
  for (const auto& [name, scale] : {std::pair{"s1", "1"}, std::pair{"s2", "2"}}) {
    fresh();
    const std::string got = select_chart(scale);
    ASSERT_FALSE(lines_with(got, "C").empty()) << name;
    check(name, got);
  }
  // High contrast: the same card's controls at scale 2, the second one
  // focused, painted in the palette the system's contrast colours give (no
  // shadow, no fixed colours), where the helper placed it.
  const h::chart::Chart& held = *helper->held(chart);
  ASSERT_TRUE(held.toolbar_state);
  ov::CardKit& kit = ov::card_kit();
  const auto groups = kit.groups_of(held.toolbar_state->rows);
  const ov::Laid laid = kit.lay_out(groups, ov::Layout::Card, 2);
  ov::Palette contrast{"hc", plv_pptx_ui::kit::tokens::Palette::high_contrast(
                                 {0x000000, 0xFFFFFF, 0x1A5FFF, 0xFFFF00, 0x8C8C8C})};
  std::string painted;
  for (const auto& op : kit.ops(groups, laid, contrast, 1, 2, held.card.x, held.card.y))
    ov::op_line(painted, op);
  EXPECT_EQ(painted.find("0.011"), std::string::npos) << "a shadow in high contrast";
  check("hc", card_lines(painted));
}

// The focus ring and the "C" boxes come from the same layout: the ring is
// the focused control's box drawn after every control, on top.
TEST_F(KitCard, TheFocusRingSitsOnTheFocusedControlsBox) {
  select_chart("1");
  for (const char* keys : {"ok\tf6\t0", "ok\ttab\t0", "ok\tend\t0"}) {
    const std::string answer = ask(keys);
    ASSERT_EQ(answer.substr(0, 4), "k\t1\n") << keys;
    const std::string lines = card_text();
    const auto controls = lines_with(lines, "C");
    const auto drawn = lines_with(lines, "o");
    ASSERT_FALSE(controls.empty() || drawn.empty()) << keys;
    auto fields = [](const std::string& line) {
      std::vector<std::string> f;
      std::istringstream in(line);
      for (std::string s; std::getline(in, s, '\t');) f.push_back(s);
      return f;
    };
    std::optional<std::vector<std::string>> focused;
    for (const auto& c : controls)
      if (c.back() == '1') focused = fields(c);
    ASSERT_TRUE(focused) << keys << "\n" << lines;
    // The last drawing is the ring: a roundrect 1 pixel inside the box, 2
    // pixels wide.
    const auto ring = fields(drawn.back());
    ASSERT_GE(ring.size(), 6u);
    EXPECT_EQ(ring[1], "roundrect") << drawn.back();
    const double x0 = std::stod((*focused)[6]), y0 = std::stod((*focused)[7]);
    const double x1 = std::stod((*focused)[8]), y1 = std::stod((*focused)[9]);
    EXPECT_DOUBLE_EQ(std::stod(ring[2]), x0 + 1) << drawn.back();
    EXPECT_DOUBLE_EQ(std::stod(ring[3]), y0 + 1) << drawn.back();
    EXPECT_DOUBLE_EQ(std::stod(ring[4]), x1 - 1) << drawn.back();
    EXPECT_DOUBLE_EQ(std::stod(ring[5]), y1 - 1) << drawn.back();
    // Every control lies inside the card's surface (the first roundrect
    // after the eight shadow rings).
    ASSERT_GT(drawn.size(), 9u);
    const auto card = fields(drawn[8]);
    for (const auto& c : controls) {
      const auto f = fields(c);
      EXPECT_GE(std::stod(f[6]), std::stod(card[2])) << c;
      EXPECT_GE(std::stod(f[7]), std::stod(card[3])) << c;
      EXPECT_LE(std::stod(f[8]), std::stod(card[4])) << c;
      EXPECT_LE(std::stod(f[9]), std::stod(card[5])) << c;
    }
  }
}

}  // namespace overlay_card_test
