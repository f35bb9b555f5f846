/*
 * Checks how text shapes are resized to measured text, with a measurer so regular that each
 * expected box can be worked out by hand. A scene element gives a text's wrap width, alignment and
 * theme font; the shape spec with the same name holds the content and the box that is changed.
 * Docking widens elements in the scene, while fitting reads the scene and rewrites the specs. The
 * two helpers build such pairs, and their ids and names must match for a spec to find its element.
 */
#include "plv_pptx_ui/text_fit.h"

#include <gtest/gtest.h>

#include <string>

namespace text_fit_test {

namespace fit = plv_pptx_ui::text_fit;
namespace plan = plv_pptx_ui::plan;
namespace text = plv_pptx_engine::text;
using plv_pptx_scene::Element;
using plv_pptx_scene::Scene;

// Every byte 10 points wide, every line 10 high; only Arial has faces; a
// text holding "BAD" is refused.
class GridMeasurer final : public text::MeasureText {
 public:
  std::vector<std::string> measured;
  // The width comes from the longest line and the height from the number of breaks plus one, so
  // "ab\nc" measures 20 × 20. An empty text still has one line, and a break at the end adds
  // another.
  text::MeasureResult measure(std::string_view t, const text::Font& font) override {
    measured.emplace_back(t);
    // The refusal comes before any counting, so a caller gets a reason and no size to use.
    if (t.find("BAD") != std::string_view::npos) return text::Unmeasurable::failed("no glyphs");
    std::size_t widest = 0, current = 0, lines = 1;
    for (char c : t) {
      if (c == '\n') {
        ++lines;
        current = 0;
      } else {
        widest = std::max(widest, ++current);
      }
    }
    last_family = font.family;
    return text::TextBox{10.0 * widest, 10.0 * lines, lines};
  }
  // Wrapping is refused, so the wrapped heights expected below have to come from measured widths
  // alone.
  text::WrapResult wrap(std::string_view, const text::Font&, double) override {
    return text::Unmeasurable::failed("not used");
  }
  // Fonts other than Arial have no face here, which lets a test see the font being replaced.
  bool has_face(const text::Font& font) override { return font.family == "Arial"; }
  std::string last_family;
};

Element text_element(std::string id, plv_pptx_scene::Rect r, std::optional<double> wrap = std::nullopt,
                     std::optional<std::string> align = std::nullopt, std::optional<double> rotation = std::nullopt) {
  Element e;
  e.id = std::move(id);
  e.bounds = r;
  plv_pptx_scene::Text t;
  // The content is a filler. The expected sizes follow from the spec's text, not from this one.
  t.content = "x";
  t.font_family = "Arial";
  t.wrap_pt = wrap;
  t.align = std::move(align);
  t.rotation = rotation;
  e.text = t;
  return e;
}

// The alignment is a number here, 1 left, 2 centre and 3 right, while the scene element takes a
// word. A test that sets both must keep them in step.
plan::ShapeSpec text_spec(std::string name, double x, double y, double w, double h, std::string content,
                          std::uint32_t align = 1, std::string font = "Arial") {
  plan::ShapeSpec s;
  s.name = std::move(name);
  s.kind = plan::ShapeKind::Text;
  s.x = x, s.y = y, s.w = w, s.h = h;
  plan::TextStyle style;
  style.text = std::move(content);
  style.font = std::move(font);
  style.align = align;
  s.text = style;
  return s;
}

TEST(TextFitIds, BoxedAndDocked) {
  struct Case {
    const char* id;
    bool boxed, docked;
  };
  // Docked texts are boxed as well, but a text box is boxed without being docked. The dash is part
  // of the prefix: "textBox-" counts even with an empty id, "textBox" does not.
  for (const Case& c : {Case{"title", true, true}, Case{"subtitle", true, true}, Case{"footnote", true, true},
                        Case{"axisTitle-left", true, true}, Case{"textBox-7", true, false},
                        Case{"textBox-", true, false}, Case{"textBox", false, false}, Case{"Title", false, false},
                        Case{"legend", false, false}}) {
    EXPECT_EQ(fit::boxed(c.id), c.boxed) << c.id;
    EXPECT_EQ(fit::docked(c.id), c.docked) << c.id;
  }
}

TEST(TextFitDock, DockedTextsTakeTheirFullWidthKeepingTheAlignedEdge) {
  struct Case {
    std::optional<std::string> align;
    std::optional<double> rotation;
    plv_pptx_scene::Rect expected;
  };
  // The box is 300 wide and the wrap width 400, so it grows by 100. Centred text moves by half, 50
  // - 50 = 0; right-aligned text by all of it, 50 - 100 = -50; left-aligned text stays at 50.
  const std::vector<Case> cases{
      {"center", std::nullopt, {0, 10, 400, 20}},
      {"right", std::nullopt, {-50, 10, 400, 20}},
      {std::nullopt, std::nullopt, {50, 10, 400, 20}},
      // Quarter turns grow along y; at 270 degrees the anchor flips.
      {"center", 90.0, {50, -40, 300, 400}},
      {std::nullopt, 270.0, {50, -90, 300, 400}},
      {std::nullopt, -90.5, {50, -90, 300, 400}},
      {"right", 450.0, {50, -90, 300, 400}},
  };
  for (const auto& c : cases) {
    Scene scene;
    auto e = text_element("title", {50, 10, 300, 20}, 400.0, c.align, c.rotation);
    // A turned text has bounds on the page and a separate size before turning. At 90 degrees the
    // extra 100 goes into the height, so a centred text moves from y 10 to -40. At 270 degrees a
    // left-aligned text keeps its lower end, 310, and starts at 310 - 400 = -90. Angles are
    // reduced to the nearest quarter turn: -90.5 acts as 270 and 450 as 90.
    if (c.rotation) {
      e.bounds = {50, 10, 300, 300};
      e.text->unturned = std::make_pair(300.0, 20.0);
    }
    scene.elements.push_back(e);
    fit::dock_full_width(scene);
    const auto& b = scene.elements[0].bounds;
    EXPECT_EQ(b, c.expected) << c.align.value_or("left") << " " << c.rotation.value_or(0);
    // The unturned width must grow along with the bounds, or the two would describe different
    // boxes.
    if (c.rotation) {
      EXPECT_EQ(scene.elements[0].text->unturned->first, 400);
    }
  }
}

TEST(TextFitDock, LeavesOtherTextsAlone) {
  Scene scene;
  // Each element fails one condition: a text box is not docked, the title has no wrap width, and
  // the subtitle's wrap width is 0.
  scene.elements.push_back(text_element("textBox-1", {50, 10, 300, 20}, 400.0, "center"));
  scene.elements.push_back(text_element("title", {50, 10, 300, 20}, std::nullopt, "center"));
  scene.elements.push_back(text_element("subtitle", {50, 10, 300, 20}, 0.0, "center"));
  const auto before = scene;
  fit::dock_full_width(scene);
  EXPECT_EQ(scene, before);
}

TEST(TextFit, WrappingLabelCountsLinesPerParagraph) {
  Scene scene;
  scene.elements.push_back(text_element("dataLabel-0-1", {0, 0, 80, 60}, 100.0));
  // Paragraph widths 250, 80 and 0: 3 + 1 + 1 lines of 10 points.
  std::string paragraphs(25, 'a');
  paragraphs.append("\n").append(8, 'b').append("\n");
  // The scene's wrap width of 100 decides the line count, not the spec's own width of 80: 250
  // points need three lines, 80 need one, and the empty paragraph after the last break still takes
  // one.
  std::vector<plan::ShapeSpec> specs{text_spec("dataLabel-0-1", 10, 20, 80, 60, paragraphs)};
  GridMeasurer m;
  const auto result = fit::fit(scene, specs, m);
  EXPECT_EQ(result.fitted, 1u);
  EXPECT_TRUE(result.messages.empty());
  EXPECT_TRUE(specs[0].text->wrap);
  EXPECT_DOUBLE_EQ(specs[0].w, 82);  // wider than the wrap width: the box width + 2
  EXPECT_DOUBLE_EQ(specs[0].h, 50);
  EXPECT_DOUBLE_EQ(specs[0].x, 10);
  // The box keeps its middle: 20 + 60 / 2 = 50, less half of the new height of 50, gives 25.
  EXPECT_DOUBLE_EQ(specs[0].y, 25);
}

TEST(TextFit, TextBoxesGetInsetsOrGrowToTheirText) {
  Scene scene;
  scene.elements.push_back(text_element("textBox-a", {0, 0, 200, 40}, std::nullopt, "right"));
  scene.elements.push_back(text_element("textBox-b", {0, 0, 20, 10}));
  std::vector<plan::ShapeSpec> specs{text_spec("textBox-a", 100, 100, 200, 40, "abc", 3),
                                     text_spec("textBox-b", 100, 100, 20, 10, "abcdef")};
  GridMeasurer m;
  EXPECT_EQ(fit::fit(scene, specs, m).fitted, 2u);
  // Text that fits leaves the box alone and is placed by insets in the order left, top, right,
  // bottom. "abc" is 30 × 10 in 200 × 40: right-aligned, the spare 170 goes to the left, and the
  // spare height of 30 is split into 15 and 15.
  const auto& a = specs[0];
  EXPECT_EQ((plv_pptx_scene::Rect{a.x, a.y, a.w, a.h}), (plv_pptx_scene::Rect{100, 100, 200, 40}));
  EXPECT_DOUBLE_EQ(a.text->insets[0], 170);
  EXPECT_DOUBLE_EQ(a.text->insets[1], 15);
  EXPECT_DOUBLE_EQ(a.text->insets[2], 0);
  EXPECT_DOUBLE_EQ(a.text->insets[3], 15);
  // Six characters need 60 points but the box has 20, so it grows to the text. Left-aligned, it
  // keeps x at 100, and no room is left for insets.
  const auto& b = specs[1];
  EXPECT_EQ((plv_pptx_scene::Rect{b.x, b.y, b.w, b.h}), (plv_pptx_scene::Rect{100, 100, 60, 10}));
  for (double inset : b.text->insets) EXPECT_DOUBLE_EQ(inset, 0);
}

TEST(TextFit, DockedWrappingTitleKeepsItsWidthAndGrowsInHeight) {
  Scene scene;
  scene.elements.push_back(text_element("title", {0, 0, 100, 10}, 100.0, "center"));
  std::vector<plan::ShapeSpec> specs{text_spec("title", 5, 40, 100, 10, std::string(15, 'a'), 2)};
  // An inset left over from before must be reset, or it would narrow the line and upset the line
  // count.
  specs[0].text->insets[0] = 3;
  GridMeasurer m;
  fit::fit(scene, specs, m);
  // 150 points at a wrap width of 100: two lines of 10.
  EXPECT_DOUBLE_EQ(specs[0].x, 5);
  // Unlike the wrapping label, a docked title gets no extra 2 points, so its aligned edges stay
  // where docking put them.
  EXPECT_DOUBLE_EQ(specs[0].w, 100);
  // The middle is kept again: 40 + 5 = 45, less half of 20, is 35.
  EXPECT_DOUBLE_EQ(specs[0].y, 35);
  EXPECT_DOUBLE_EQ(specs[0].h, 20);
  for (double inset : specs[0].text->insets) EXPECT_DOUBLE_EQ(inset, 0);
}

TEST(TextFit, FontsRefusalsAndNonTextShapes) {
  Scene scene;
  auto themed = text_element("dataLabel-0-0", {0, 0, 50, 10});
  themed.text->font_family = "+mn-lt";
  scene.elements.push_back(themed);
  // The part from "#" on is not used in finding the element, so this spec is matched with
  // dataLabel-0-0 and sees its theme font.
  std::vector<plan::ShapeSpec> specs{text_spec("dataLabel-0-0#o500", 0, 0, 50, 10, "ab", 1, "Calibri"),
                                     text_spec("missing", 0, 0, 50, 10, "abc", 1, "Futura"),
                                     text_spec("dataLabel-0-2", 1, 2, 3, 4, "BAD")};
  plan::ShapeSpec rect;
  rect.name = "segment-0-0";
  rect.x = 7;
  specs.push_back(rect);
  GridMeasurer m;
  const auto result = fit::fit(scene, specs, m);
  // The refused text and the shape without text are not counted, and just the refusal leaves a
  // message.
  EXPECT_EQ(result.fitted, 2u);
  EXPECT_EQ(specs[0].text->font, "Arial");  // theme token in the scene
  EXPECT_EQ(specs[1].text->font, "Arial");  // no element: written in Arial
  EXPECT_FALSE(specs[1].text->wrap);
  ASSERT_EQ(result.messages.size(), 1u);
  EXPECT_EQ(result.messages[0], "dataLabel-0-2 (Failed(\"no glyphs\"))");
  // A refused text keeps its old box, so a failed measurement cannot move or collapse a shape.
  EXPECT_DOUBLE_EQ(specs[2].x, 1);
  EXPECT_DOUBLE_EQ(specs[2].h, 4);
  EXPECT_DOUBLE_EQ(specs[3].x, 7);
}

TEST(TextFit, UnboxedTextsMoveToKeepTheirAlignedPlace) {
  // A 6-byte text measures 60 × 10 in a 50 × 20 box at x 100: it grows by
  // 10, moving 5 left when centred, 10 when right-aligned, none when left.
  struct Case {
    std::uint32_t align;  // 1 left, 2 centre, 3 right
    double x;
  } cases[] = {{1, 100}, {2, 95}, {3, 90}};
  for (const auto& c : cases) {
    Scene scene;
    scene.elements.push_back(text_element("dataLabel-0-0", {100, 40, 50, 20}));
    // The text's lines are 10 high in a box of 20, so the top moves down by half the difference,
    // from 40 to 45, for each alignment.
    std::vector<plan::ShapeSpec> specs{text_spec("dataLabel-0-0", 100, 40, 50, 20, "abcdef", c.align)};
    GridMeasurer m;
    ASSERT_EQ(fit::fit(scene, specs, m).fitted, 1u);
    EXPECT_DOUBLE_EQ(specs[0].x, c.x) << c.align;
    EXPECT_DOUBLE_EQ(specs[0].w, 60) << c.align;
    EXPECT_DOUBLE_EQ(specs[0].y, 45) << c.align;  // always centred vertically
    EXPECT_DOUBLE_EQ(specs[0].h, 10) << c.align;
  }
}

}  // namespace text_fit_test
