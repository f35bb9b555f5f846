// The in-place text requests against the dispatcher: the live tick, the
// checkpoint and the end of an edit of the shown chart's title.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../../src-pptx-com-addin/engine/tests/text_fake_measurer.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/overlay/shown.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_ui/text_edit.h"

namespace text_requests_test {

namespace h = plv_pptx_mac_helper;
using namespace std::chrono_literals;

class TextRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    helper.set_steady_clock([this] { return now; });
    const std::string made = ask("new\t960\t540\tclusteredBar");
    for (const auto& l : lines(made, "I")) chart = l;
    ASSERT_FALSE(chart.empty()) << made;
    ask("set\t" + chart + "\t" + version() + "\ttitle.visible\ttrue");
    ask("set\t" + chart + "\t" + version() + "\ttitle.text\t\"Sales\"");
    ASSERT_EQ(title(), "Sales");
  }
  std::string ask(const std::string& line) {
    auto answer = helper.handle(line);
    if (auto* e = std::get_if<h::protocol::Error>(&answer))
      return "E\t" + e->code + "\t" + e->message + "\n";
    return std::get<std::string>(answer);
  }
  static std::vector<std::string> lines(const std::string& text, std::string_view tag) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
      auto end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string_view line(text.data() + start, end - start);
      if (line.size() > tag.size() && line.starts_with(tag) && line[tag.size()] == '\t')
        out.emplace_back(line.substr(tag.size() + 1));
      start = end + 1;
    }
    return out;
  }
  std::string version() const { return helper.held(chart)->committed_hash; }
  std::string title() const {
    return plv_pptx_ui::text_edit::stored_html(helper.held(chart)->document, "title").value_or("-");
  }
  std::string view() {
    ask("osc\t1\t256\t1\t180,101.25,600,337.5," + chart);
    return ask("ov\t" + chart + "\t" + version() + "\t0\t0\t1\t960\t540\t1");
  }
  static std::string numbers() { return "10\t20\t300\t30\t40\t14\t7\t7\t3\t3\t0\t0\t1\t1\t1"; }

  plv_pptx_engine::testing::FakeMeasurer measurer;
  h::protocol::Helper helper{
      h::chart::Cx{plv_pptx_engine::document::default_measurements(), &measurer},
      [this] { return "id-" + std::to_string(++next); }};
  std::chrono::steady_clock::time_point now{};
  int next = 0;
  std::string chart;
};

TEST_F(TextRequests, EveryTextRequestNeedsTheOverlayAndItsChart) {
  for (const std::string& line : {"tt\t1\ttitle\t" + numbers() + "\tx", std::string("tk\ttitle\tx"),
                                  std::string("te\ttitle\tx")}) {
    EXPECT_EQ(ask(line), "E\toverlay\tno chart shown (ov first)\n") << line;
  }
  view();
  EXPECT_EQ(ask("tt\t1\ttitle\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\tx"),
            "E\tbad_request\ttt needs the edited shape's 15 numbers\n");
  EXPECT_EQ(ask("tt\t1\ttitle\t1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\tNaN\tx"),
            "E\tbad_request\ttt needs the edited shape's 15 numbers\n");
  EXPECT_EQ(ask("tk\ttextBox-none\tx"),
            "E\tinvalid_property\tthe chart document has no textBox-none\n");
  EXPECT_EQ(title(), "Sales");
}

TEST_F(TextRequests, TypingATitleTicksChecksAndStoresIt) {
  view();
  const std::string tick = "tt\t1\ttitle\t" + numbers() + "\t";
  EXPECT_EQ(ask(tick + "Sales"), "N\n");
  now += 10ms;
  EXPECT_EQ(ask(tick + "Sales\\nby region"), "N\n");
  now += 200ms;
  const std::string laid = ask(tick + "Sales\\nby region");
  EXPECT_EQ(lines(laid, "M"), std::vector<std::string>{"live"}) << laid;
  EXPECT_EQ(title(), "Sales<br>by region");

  // A checkpoint of what was just laid out is no news.
  EXPECT_EQ(ask("tk\ttitle\tSales\\nby region"), "N\n");
  const std::string kept = ask("tk\ttitle\tRevenue");
  ASSERT_EQ(lines(kept, "K").size(), 1u) << kept;
  EXPECT_NE(kept.find("Revenue"), std::string::npos);
  EXPECT_EQ(title(), "Sales<br>by region");  // the document waits for the end

  const std::string ended = ask("te\ttitle\tRevenue");
  EXPECT_EQ(lines(ended, "I"), std::vector<std::string>{chart}) << ended;
  EXPECT_EQ(lines(ended, "M"), std::vector<std::string>{"full"}) << ended;
  EXPECT_EQ(title(), "Revenue");
  // Nothing left to store.
  EXPECT_EQ(ask("te\ttitle\tRevenue"), "N\n");
  // An emptied title is hidden.
  ask("te\ttitle\t");
  EXPECT_FALSE(helper.held(chart)->document["title"]["visible"].get<bool>());
}

// The overlay pixel at the centre of a placed element of the shown chart.
std::pair<double, double> centre_of(const h::protocol::Helper& helper, std::string_view id) {
  const auto& state = helper.shown()->session->state();
  EXPECT_TRUE(state.view);
  for (const auto& p : state.view->chart.placed) {
    if (p.id != id) continue;
    const auto& v = *state.view;
    return {v.origin_x + (p.bounds.x + p.bounds.w / 2) * v.scale_x,
            v.origin_y + (p.bounds.y + p.bounds.h / 2) * v.scale_y};
  }
  ADD_FAILURE() << "nothing placed as " << id;
  return {0, 0};
}

TEST_F(TextRequests, ADoubleClickOnTheTitleEditsItWithTheTextToolbar) {
  view();
  // The overlay measures its chart view with the installed platform, which
  // this test process has none of: the title is placed where the held
  // chart's fixed-width layout put it.
  auto& placed = helper.shown_mut()->session->state().view->chart.placed;
  if (std::none_of(placed.begin(), placed.end(), [](const auto& p) { return p.id == "title"; })) {
    // The view places the chart in slide points, the scene in its canvas.
    const auto* held = helper.held(chart);
    const auto frame =
        std::find_if(placed.begin(), placed.end(), [](const auto& p) { return p.id == "frame"; });
    ASSERT_NE(frame, placed.end());
    const double k = frame->bounds.w / held->scene.width;
    for (const auto& e : held->scene.elements) {
      if (e.id != "title") continue;
      plv_pptx_ui::overlay_geom::Placed title;
      title.id = e.id;
      title.bounds = {frame->bounds.x + e.bounds.x * k, frame->bounds.y + e.bounds.y * k,
                      e.bounds.w * k, e.bounds.h * k};
      placed.push_back(title);
    }
  }
  const auto [x, y] = centre_of(helper, "title");
  const auto at = [](double px, double py) {
    return std::to_string(px) + "\t" + std::to_string(py);
  };
  // Off every text: nothing to edit.
  EXPECT_EQ(ask("tb\t" + at(500, 300)), "N\n");  // the plot
  EXPECT_EQ(ask("tp\t" + at(x, y)), "N\n");

  const std::string begun = ask("tb\t" + at(x, y));
  ASSERT_TRUE(begun.starts_with("T\ttitle\n")) << begun;
  const auto buttons = lines(begun, "U");
  ASSERT_EQ(buttons.size(), 8u) << begun;  // bold, italic, smaller, larger, four colours
  EXPECT_TRUE(buttons[0].starts_with("Bold\t"));
  EXPECT_TRUE(buttons[4].starts_with("Colour\t"));
  EXPECT_EQ(helper.shown()->mode, "editing");
  // The add-in begins an edit only when none runs on its side: an edit
  // whose end never came (its text disappeared) gives way to the new one,
  // and its toolbar presses go with it.
  EXPECT_TRUE(ask("tp\t" + buttons[0].substr(5)).starts_with("S\tBold\t-1\n"));
  ASSERT_TRUE(ask("tb\t" + at(x, y)).starts_with("T\ttitle\n"));
  EXPECT_TRUE(helper.shown()->text_edit->writes.empty());
  EXPECT_EQ(helper.shown()->mode, "editing");

  // The text toolbar's Bold, pressed twice and once more.
  const std::string bold = buttons[0].substr(5);  // "x\ty"
  EXPECT_TRUE(ask("tp\t" + bold).starts_with("S\tBold\t-1\n"));
  EXPECT_TRUE(ask("tp\t" + bold).starts_with("S\tBold\t0\n"));
  EXPECT_TRUE(ask("tp\t" + bold).starts_with("S\tBold\t-1\n"));
  EXPECT_EQ(ask("tp\tx\t1"), "N\n");

  // While the typed title is empty the overlay shows its placeholder.
  const std::string tick = "tt\t1\ttitle\t" + numbers() + "\t";
  ask(tick);
  std::string painted;
  helper.shown()->session->paint(painted);
  EXPECT_NE(painted.find("Add a title"), std::string::npos) << painted.substr(0, 600);

  ask("te\ttitle\tRevenue");
  EXPECT_EQ(title(), "Revenue");
  EXPECT_EQ(helper.held(chart)->document["title"]["fontWeight"].get<std::string>(), "bold");

  // The add-in sends its presses as "tp" while it edits: an overlay press
  // after an edit whose end never came ends that edit here too.
  ASSERT_TRUE(ask("tb\t" + at(x, y)).starts_with("T\ttitle\n"));
  ask("od\t" + at(500, 300) + "\t0");
  EXPECT_EQ(helper.shown()->mode, "");
  EXPECT_FALSE(helper.shown()->text_edit);
  ask("ou\t" + at(500, 300) + "\t0");
  EXPECT_EQ(helper.shown()->mode, "");
  EXPECT_FALSE(helper.shown()->text_edit);
}

}  // namespace text_requests_test
