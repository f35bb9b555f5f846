/*
 * Checks how a chart's "multilines" entries become text box elements. boxes_of lays out a stacked
 * bar chart with the given entries and computes their layouts in pixels; Boxes::box then turns a
 * seed element into the finished box, in points, by finding the layout with the seed's key. The
 * tests cover position, default sizes, wrapping, duplicate ids and backgrounds, and the last one
 * follows a box into a whole scene.
 */
#include "plv_pptx_engine/chart/text_boxes.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "entry_fixture.h"
#include "plv_pptx_engine/paint/colour.h"

namespace plv_pptx_engine::chart {
namespace entry_text_boxes_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using testing::template_with;

// The id is built before the key is moved from. The finished box gets a new id, "textBox-" and the
// key, so the "textbox:" prefix marks an element not yet resolved.
Element seed_box(std::string key) {
  Element e;
  e.id = "textbox:" + key;
  e.kind = ElementKind::TextBox;
  e.key = std::move(key);
  return e;
}

// Keeps the laid chart beside its layouts, since text_box needs both; the inputs are built anew
// from the chart on each call.
struct Boxes {
  seed::Laid laid;
  std::vector<bar::TextBoxLayout> layouts;

  std::optional<Element> box(const Element& e) const {
    const bar::Inputs inputs(laid.chart, laid.measured, laid.spacing);
    return text_box(e, layouts, laid, inputs);
  }
};

// Both arguments are raw JSON. An empty canvas leaves that key out of the patch, so the template's
// own canvas stands.
Boxes boxes_of(std::string_view multilines, std::string_view canvas = "") {
  std::string patch = std::string(R"({"multilines": )") + std::string(multilines);
  if (!canvas.empty()) patch += std::string(R"(, "canvas": )") + std::string(canvas);
  patch += "}";
  std::optional<seed::Laid> laid = testing::laid_of(template_with("stackedBar", patch));
  EXPECT_TRUE(laid.has_value());
  // This must come before the return, which moves the chart out of `laid`.
  std::vector<bar::TextBoxLayout> layouts = text_box_layouts(*laid);
  return Boxes{std::move(*laid), std::move(layouts)};
}

TEST(EntryTextBoxes, PositionsSizesAndDefaults) {
  const Boxes b = boxes_of(R"([
      {"id": "full", "leftXPercentage": 0.5, "topYPercentage": 0, "positionRelativeTo": "fullChart",
       "text": "<div>one</div><div>two</div>"},
      {"id": "plot", "leftXPercentage": 0.25, "topYPercentage": 0.5, "width": 200, "fontSize": 22,
       "text": "x"},
      {"id": "no-top", "leftXPercentage": 0.5, "text": "lost"},
      {"id": 7, "leftXPercentage": 0.5, "topYPercentage": 0.5},
      {"id": "empty", "leftXPercentage": 0.1, "topYPercentage": "0.2"}])",
                           R"({"width": 960, "height": 450})");
  // Three of the five entries give no layout: one has no topYPercentage, one has a number as its
  // id, and one gives topYPercentage as a string.
  ASSERT_EQ(b.layouts.size(), 2u);
  const bar::TextBoxLayout& full = b.layouts[0];
  EXPECT_EQ(full.key, "full");
  // With "fullChart" the fractions are of the canvas: 0.5 x 960 = 480. No width is given, so 720
  // is the default on this canvas.
  EXPECT_DOUBLE_EQ(full.x, 480);
  EXPECT_DOUBLE_EQ(full.y, 0);
  EXPECT_DOUBLE_EQ(full.w, 720);
  // Two lines at 11 pt: 2 x floor(14.666... x 15 / 11 + 0.5) = 40 pixels.
  EXPECT_DOUBLE_EQ(full.h, 40);
  EXPECT_EQ(full.lines, (std::vector<std::string>{"one", "two"}));

  // Without positionRelativeTo the fractions are of the solved plot area, and its own origin is
  // added.
  const plv_pptx_scene::Rect& plot = b.laid.solved.plot;
  const bar::TextBoxLayout& inner = b.layouts[1];
  EXPECT_DOUBLE_EQ(inner.x, plot.x + 0.25 * plot.w);
  EXPECT_DOUBLE_EQ(inner.y, plot.y + 0.5 * plot.h);
  EXPECT_DOUBLE_EQ(inner.w, 200);
  EXPECT_DOUBLE_EQ(inner.h, 40);  // floor(29.333... x 15 / 11 + 0.5) = 40, one line

  const std::optional<Element> e = b.box(seed_box("full"));
  ASSERT_TRUE(e.has_value());
  EXPECT_EQ(e->id, "textBox-full");
  EXPECT_EQ(e->kind, ElementKind::TextBox);
  EXPECT_EQ(e->key, "full");
  // The layout of 480, 0, 720, 40 in pixels, each times 0.75.
  EXPECT_EQ(e->bounds, (plv_pptx_scene::Rect{360, 0, 540, 30}));
  ASSERT_TRUE(e->text.has_value());
  EXPECT_EQ(e->text->content, "one\ntwo");
  EXPECT_EQ(e->text->align, "left");

  // Entries without a usable position have no layout: their elements go.
  EXPECT_FALSE(b.box(seed_box("no-top")).has_value());
  EXPECT_FALSE(b.box(seed_box("empty")).has_value());
  // The layout "full" exists, but a seed without a key cannot be matched to it.
  Element keyless = seed_box("full");
  keyless.key.reset();
  EXPECT_FALSE(b.box(keyless).has_value());
}

TEST(EntryTextBoxes, WrappingGrowsShortBoxesOnly) {
  const Boxes b = boxes_of(R"([
      {"id": "narrow", "leftXPercentage": 0, "topYPercentage": 0, "width": 60,
       "text": "alpha beta gamma delta", "textAlign": "center"},
      {"id": "roomy", "leftXPercentage": 0, "topYPercentage": 0, "width": 600,
       "text": "alpha beta gamma delta"}])");
  const std::optional<Element> narrow = b.box(seed_box("narrow"));
  ASSERT_TRUE(narrow.has_value());
  const std::string& content = narrow->text->content;
  // Wrapping is written into the content as newlines, so the lines are one more than the breaks.
  const auto lines = 1 + std::count(content.begin(), content.end(), '\n');
  ASSERT_GT(lines, 1) << content;
  // The phrase is no longer found whole because a break now stands inside it.
  EXPECT_EQ(content.find("alpha beta gamma delta"), std::string::npos);
  // Each line at the default size takes 20 pixels, or 15 points, so three lines would make a box
  // 45 points high.
  EXPECT_DOUBLE_EQ(narrow->bounds.h, 0.75 * 20 * static_cast<double>(lines));
  EXPECT_EQ(narrow->text->align, "center");

  const std::optional<Element> roomy = b.box(seed_box("roomy"));
  ASSERT_TRUE(roomy.has_value());
  EXPECT_EQ(roomy->text->content, "alpha beta gamma delta");
  // At 600 pixels the same text fits on one line and the box keeps its height of 20 x 0.75 = 15
  // points.
  EXPECT_DOUBLE_EQ(roomy->bounds.h, 15);
}

TEST(EntryTextBoxes, DuplicateIdsTakeTheFirstEntry) {
  const Boxes b = boxes_of(R"([
      {"id": "d", "leftXPercentage": 0, "topYPercentage": 0, "text": "first", "fontColor": "#ff0000"},
      {"id": "d", "leftXPercentage": 0.5, "topYPercentage": 0.5, "text": "second"}])");
  // Both entries keep a layout; it is the lookup by key that stops at the first.
  ASSERT_EQ(b.layouts.size(), 2u);
  // Asking twice shows that a lookup does not use up the first entry: a second seed with the same
  // key gets "first" again, not "second".
  for (int i = 0; i < 2; ++i) {
    const std::optional<Element> e = b.box(seed_box("d"));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->text->content, "first");
    EXPECT_EQ(e->text->color, paint::css_colour("#ff0000"));
  }
}

// A box's background fills it as a label's backdrop does; a clear or
// unreadable colour leaves the box unfilled, so what lies beneath shows.
TEST(EntryTextBoxes, BackgroundFillsTheBox) {
  // The colour is pasted into the entry unquoted, so strings bring their own quotes and null and 7
  // can be tried too. No fill means the box stays unfilled; no opacity means that none is set on
  // the element.
  struct Case {
    const char* colour;  // the entry's "backgroundColor", as JSON
    std::optional<std::string> fill;
    std::optional<double> opacity;
  } cases[] = {
      {"\"#ffffff\"", "#FFFFFF", std::nullopt},
      {"\"#1F77B4\"", "#1F77B4", std::nullopt},
      {"\"rgba(255, 0, 0, 0.5)\"", "#FF0000", 0.5},
      {"\"transparent\"", std::nullopt, std::nullopt},
      {"\"\"", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
      {"7", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour);
    const Boxes b = boxes_of(std::string(R"([{"id": "n", "leftXPercentage": 0, "topYPercentage": 0,
        "text": "Note", "backgroundColor": )") + c.colour + "}]");
    const std::optional<Element> e = b.box(seed_box("n"));
    ASSERT_TRUE(e.has_value());
    if (!c.fill) {
      EXPECT_FALSE(e->fill.has_value());
      continue;
    }
    ASSERT_TRUE(e->fill.has_value());
    // The colour is written as six upper-case hex digits with alpha kept apart: rgba(255, 0, 0,
    // 0.5) gives "#FF0000" and an opacity of 0.5.
    EXPECT_EQ(e->fill->rgb_text, c.fill);
    EXPECT_EQ(e->fill_opacity, c.opacity);
    // The shape plan keeps a text's fill only on a box with rounded corners.
    ASSERT_TRUE(e->corner_pt.has_value());
    EXPECT_GT(*e->corner_pt, 0);
  }
}

TEST(EntryTextBoxes, ScenePaintsThemOnce) {
  const plv_pptx_scene::Scene s = testing::scene_of(template_with("stackedBar", R"({"multilines": [
      {"id": "note", "leftXPercentage": 0.1, "topYPercentage": 0.1, "text": "Note"}]})"));
  const Element* e = testing::find_element(s, "textBox-note");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text->content, "Note");
  // Counting by kind, not by id, also catches a second copy left under another id, such as an
  // unresolved seed.
  EXPECT_EQ(std::count_if(s.elements.begin(), s.elements.end(),
                          [](const Element& x) { return x.kind == ElementKind::TextBox; }),
            1);
}

}  // namespace entry_text_boxes_test
}  // namespace plv_pptx_engine::chart
