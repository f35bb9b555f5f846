// In-place text editing on the chart session's side: checkpoints of typed
// text, the full text of a shape drawn shortened, the live re-layout of a
// docked title and the growth of a free text box while it is typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../../src-pptx-com-addin/engine/tests/text_fake_measurer.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/ascii_json.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/text_live.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/text_edit.h"

namespace text_editing_test {

namespace h = plv_pptx_mac_helper;
namespace live = plv_pptx_mac_helper::text_live;
using h::chart::Chart;
using plv_json::Value;
using namespace std::chrono_literals;

// Titles and text boxes are drawn only when they can be measured: a
// fixed-width measurer makes their boxes predictable.
const h::chart::Cx& cx() {
  static plv_pptx_engine::testing::FakeMeasurer measurer;
  static const h::chart::Cx context{plv_pptx_engine::document::default_measurements(), &measurer};
  return context;
}

Chart titled(std::string_view title) {
  Value d = plv_pptx_engine::document::default_document();
  d["title"]["visible"] = Value(true);
  d["title"]["text"] = Value(std::string(title));
  auto made = Chart::at(d, cx(), 0, 0);
  EXPECT_TRUE(std::holds_alternative<Chart>(made));
  Chart chart = std::get<Chart>(std::move(made));
  chart.id = "c1";
  chart.written = chart.committed;
  return chart;
}

Chart annotated() {
  std::ifstream in(std::filesystem::path(PLV_SOURCE_DIR) / "examples/clustered-bar-annotated.json");
  std::stringstream text;
  text << in.rdbuf();
  auto made = Chart::load(text.str(), cx(), 0, 0);
  EXPECT_TRUE(std::holds_alternative<Chart>(made));
  Chart chart = std::get<Chart>(std::move(made));
  chart.written = chart.committed;
  return chart;
}

const plv_pptx_scene::Element* element(const Chart& chart, std::string_view id) {
  for (const auto& e : chart.scene.elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// A title typed over two lines is taller than the one-line title.
constexpr std::string_view kTwoLines = "Sales\nby region";
constexpr std::string_view kLong =
    "Quarterly revenue by region and product line, with the outlook for the next two years of "
    "trading";

TEST(TextLive, ParseTakesExactlyFifteenDecimalNumbers) {
  const std::vector<std::string_view> good = {"1", "2.5", "-3", "4e1", " 5 ", "6", "7", "8",
                                              "9", "10",  "1",  "90",  "2",   "3", "1"};
  const auto parsed = live::parse(good);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->top, 2.5);
  EXPECT_EQ(parsed->width, -3);
  EXPECT_EQ(parsed->height, 40);
  EXPECT_EQ(parsed->bounds_width, 5);
  EXPECT_EQ(parsed->margin_bottom, 10);
  EXPECT_EQ(parsed->rotation, 90);
  EXPECT_EQ(parsed->count_b, 1);

  struct Case {
    std::size_t at;
    std::string_view field;
  } bad[] = {{0, ""}, {3, "abc"}, {4, "0x10"}, {5, "1e999"}, {6, "nan"}, {7, "inf"}, {14, "1,5"}};
  for (const auto& c : bad) {
    auto fields = good;
    fields[c.at] = c.field;
    EXPECT_FALSE(live::parse(fields)) << c.at << " " << c.field;
  }
  auto fewer = good;
  fewer.pop_back();
  EXPECT_FALSE(live::parse(fewer));
  auto more = good;
  more.push_back("1");
  EXPECT_FALSE(live::parse(more));
}

TEST(ChartEditing, CheckpointAnswersOnlyAChangedText) {
  Chart chart = titled("Sales");
  (void)h::chart::take_checkpoint("c1");
  const Value before = chart.document;
  std::string out;

  ASSERT_TRUE(chart.checkpoint("title", "Sales", {}, out).ok());
  EXPECT_EQ(out, "N\n");
  EXPECT_FALSE(h::chart::take_checkpoint("c1"));

  out.clear();
  ASSERT_TRUE(chart.checkpoint("title", "Revenue", {}, out).ok());
  ASSERT_TRUE(out.starts_with("K\t{")) << out;
  EXPECT_NE(out.find("Revenue"), std::string::npos);
  EXPECT_EQ(out, "K\t" + chart.written + "\n");
  EXPECT_TRUE(h::chart::take_checkpoint("c1"));
  EXPECT_EQ(chart.document, before);

  // The same typed text again is no news; a toolbar write on it is.
  out.clear();
  ASSERT_TRUE(chart.checkpoint("title", "Revenue", {}, out).ok());
  EXPECT_EQ(out, "N\n");
  out.clear();
  ASSERT_TRUE(chart.checkpoint("title", "Revenue", {{"fontWeight", Value("bold")}}, out).ok());
  EXPECT_NE(out.find("\"fontWeight\":\"bold\""), std::string::npos) << out;
  (void)h::chart::take_checkpoint("c1");

  out.clear();
  EXPECT_FALSE(chart.checkpoint("legend", "x", {}, out).ok());
  EXPECT_FALSE(chart.checkpoint("textBox-nope", "x", {{"fontWeight", Value("bold")}}, out).ok());
  EXPECT_EQ(out, "");
  EXPECT_FALSE(h::chart::take_checkpoint("c1"));
}

TEST(ChartEditing, UnclippedGivesTheWholeTextOfAWrappedTextBox) {
  Chart chart = annotated();
  (void)h::chart::take_checkpoint(chart.id);
  // A title drawn as stored needs nothing.
  EXPECT_FALSE(chart.unclipped("title", cx()));
  EXPECT_FALSE(chart.unclipped("textBox-missing", cx()));

  Value d = chart.document;
  d["multilines"][0]["text"] = Value(std::string(kLong));
  ASSERT_TRUE(chart.replace_document(d, cx()).ok());
  const auto full = chart.unclipped("textBox-note", cx());
  ASSERT_TRUE(full);
  EXPECT_EQ(full->text, kLong);
  std::string shown;
  for (const auto& s : h::chart::specs_for(chart.scene, cx(), 0, 0)) {
    if (s.name == "textBox-note" && s.text) shown = s.text->text;
  }
  ASSERT_NE(shown, kLong);
  ASSERT_EQ(full->carets.size(), shown.size() + 1);  // ASCII: one unit a byte
  EXPECT_EQ(full->carets.front(), 0u);
  EXPECT_EQ(full->carets.back(), kLong.size());
  EXPECT_TRUE(std::is_sorted(full->carets.begin(), full->carets.end()));
  EXPECT_TRUE(h::chart::take_checkpoint(chart.id));
}

TEST(ChartEditing, RelayoutEditingWritesOnlyWhenTheBoxMoves) {
  Chart chart = titled("Sales");
  (void)h::chart::take_checkpoint("c1");
  const auto short_box = chart.laid_box("title", "Sales", {}, cx());
  const auto long_box = chart.laid_box("title", kTwoLines, {}, cx());
  ASSERT_TRUE(short_box && long_box);
  ASSERT_GT(long_box->h, short_box->h + 1);
  EXPECT_FALSE(chart.laid_box("legend", "Sales", {}, cx()));

  // PowerPoint holds the chart's shapes: a live write then names only what moved.
  std::string out;
  chart.write_shapes(out, true, std::nullopt, cx());
  out.clear();
  std::optional<plv_pptx_scene::Rect> last;
  // With no box yet there is nothing to compare: the box is only kept.
  ASSERT_TRUE(chart.relayout_editing("title", "Sales", {}, last, cx(), out).ok());
  EXPECT_EQ(out, "N\n");
  ASSERT_TRUE(last);
  out.clear();
  ASSERT_TRUE(chart.relayout_editing("title", "Sales!", {}, last, cx(), out).ok());
  EXPECT_EQ(out, "N\n");
  EXPECT_FALSE(h::chart::take_checkpoint("c1"));

  out.clear();
  ASSERT_TRUE(chart.relayout_editing("title", kTwoLines, {}, last, cx(), out).ok());
  ASSERT_TRUE(out.starts_with("D\t")) << out;
  EXPECT_NE(out.find("M\tlive\n"), std::string::npos) << out;
  EXPECT_EQ(*last, *long_box);
  EXPECT_EQ(plv_pptx_ui::text_edit::stored_html(chart.document, "title"), "Sales<br>by region");
  EXPECT_TRUE(h::chart::take_checkpoint("c1"));
}

live::Numbers shape(double left, double width, double bounds_width, int alignment) {
  live::Numbers n;
  n.left = left;
  n.top = 50;
  n.width = width;
  n.height = 20;
  n.bounds_width = bounds_width;
  n.bounds_height = 14;
  n.alignment = alignment;
  return n;
}

TEST(TextLive, AFreeTextBoxGrowsAndKeepsItsAnchor) {
  // The box may grow to the width its text wraps at in the scene.
  Chart chart = annotated();
  auto* note = const_cast<plv_pptx_scene::Element*>(element(chart, "textBox-note"));
  ASSERT_TRUE(note && note->text);
  note->text->wrap_pt = 150;
  const double maximum = 150;
  const auto t0 = live::Clock::time_point{};
  struct Case {
    std::string name;
    live::Numbers numbers;
    std::string want;
  } cases[] = {
      {"still fits", shape(100, 50, 49.8, 1), "N\n"},
      {"left grows", shape(100, 50, 60, 1), "F\t-\t-\t60.00\t-\t-\n"},
      {"centred grows 10, moves 5", shape(100, 50, 60, 2), "F\t95.00\t-\t60.00\t-\t-\n"},
      {"right grows 10, moves 10", shape(100, 50, 60, 3), "F\t90.00\t-\t60.00\t-\t-\n"},
      {"taller text", shape(100, 50, 40, 1), "N\n"},
      {"at its maximum", shape(100, maximum, maximum + 30, 1), "F\t-\t-\t-\t-\t1\n"},
      {"past its maximum", shape(100, maximum - 20, maximum + 30, 1),
       "F\t-\t-\t" + std::to_string(maximum).substr(0, std::to_string(maximum).find('.') + 3) +
           "\t-\t1\n"},
  };
  cases[4].numbers.bounds_height = 30;
  cases[4].want = "F\t-\t-\t-\t30.00\t-\n";
  for (const auto& c : cases) {
    live::reset();
    std::string out;
    ASSERT_TRUE(live::tick(chart, c.name, "textBox-note", c.numbers, "x", {}, t0, cx(), out).ok());
    EXPECT_EQ(out, c.want) << c.name;
  }

  // Later ticks move against the box the edit started with, not the last one.
  live::reset();
  std::string out;
  ASSERT_TRUE(
      live::tick(chart, "k", "textBox-note", shape(100, 50, 50, 2), "x", {}, t0, cx(), out).ok());
  EXPECT_EQ(out, "N\n");
  out.clear();
  ASSERT_TRUE(
      live::tick(chart, "k", "textBox-note", shape(100, 60, 70, 2), "xx", {}, t0, cx(), out).ok());
  EXPECT_EQ(out, "F\t90.00\t-\t70.00\t-\t-\n");

  // A wrapping box that is not wrapped yet asks PowerPoint to stop wrapping.
  live::reset();
  auto wrapping = shape(100, 50, 30, 1);
  wrapping.word_wrap = 1;
  wrapping.count_a = 1;
  wrapping.count_b = 1;
  out.clear();
  ASSERT_TRUE(live::tick(chart, "w", "textBox-note", wrapping, "x", {}, t0, cx(), out).ok());
  EXPECT_EQ(out, "F\t-\t-\t-\t-\t0\n");
  out.clear();
  ASSERT_TRUE(live::tick(chart, "w", "textBox-note", wrapping, "x", {}, t0, cx(), out).ok());
  EXPECT_EQ(out, "N\n");
}

TEST(TextLive, ATitleIsReLaidOnlyOnceTheTextStaysPast150ms) {
  live::reset();
  Chart chart = titled("Sales");
  const auto t0 = live::Clock::time_point{} + 10s;
  live::Numbers n = shape(10, 300, 40, 2);
  const auto tick = [&](std::string_view text, live::Clock::duration at) {
    std::string out;
    EXPECT_TRUE(live::tick(chart, "c1\t1", "title", n, text, {}, t0 + at, cx(), out).ok());
    return out;
  };
  EXPECT_EQ(tick("Sales", 0ms), "N\n");      // the box of the text as it starts
  EXPECT_EQ(tick("Sales\n", 10ms), "N\n");   // deadline at 160 ms
  EXPECT_EQ(tick(kTwoLines, 100ms), "N\n");  // pushed to 250 ms
  EXPECT_EQ(tick(kTwoLines, 249ms), "N\n");
  const std::string laid = tick(kTwoLines, 250ms);
  EXPECT_TRUE(laid.starts_with("D\t")) << laid;
  EXPECT_EQ(tick(kTwoLines, 400ms), "N\n");  // no deadline left
  // A blank title is never laid out around.
  EXPECT_EQ(tick("  ", 500ms), "N\n");
  EXPECT_EQ(tick("  ", 900ms), "N\n");
  // The document followed the typing.
  EXPECT_EQ(plv_pptx_ui::text_edit::stored_html(chart.document, "title"), "Sales<br>by region");
  (void)h::chart::take_checkpoint("c1");
}

}  // namespace text_editing_test

namespace text_editing_test {

// A text box drawn over a shaded region is what a click at its centre takes.
TEST(ChartEditing, ATextBoxOverAShadedRegionTakesTheClick) {
  const Chart chart = annotated();
  const auto* note = element(chart, "textBox-note");
  ASSERT_TRUE(note);
  const auto placed =
      plv_pptx_ui::overlay_geom::place(chart.scene, chart.anchor_left, chart.anchor_top);
  const auto at = std::find_if(placed.begin(), placed.end(),
                               [](const auto& p) { return p.id == "textBox-note"; });
  ASSERT_NE(at, placed.end());
  const double x = at->bounds.x + at->bounds.w / 2;
  const double y = at->bounds.y + at->bounds.h / 2;
  EXPECT_EQ(chart.hit(x, y), "textBox-note");
}

}  // namespace text_editing_test
