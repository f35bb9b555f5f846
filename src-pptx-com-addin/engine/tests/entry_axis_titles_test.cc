/*
 * Checks the titles drawn beside a chart's axes: their side, text, rotation, wrap width and line
 * limit. Each test joins JSON fragments into an axes object, which is merged into a combination
 * chart and laid out before the titles are built. Layout and titles come back together, so a wrap
 * width can be compared with the plot it derives from.
 */
#include "plv_pptx_engine/chart/axis_titles.h"

#include <string>

#include <gtest/gtest.h>

#include "entry_fixture.h"

namespace plv_pptx_engine::chart {
namespace entry_axis_titles_test {

using plv_pptx_scene::Element;
using testing::template_with;

struct Titles {
  seed::Laid laid;
  std::vector<Element> titles;

  // The pointer leads into titles, so it lasts only as long as this Titles; null means the side
  // got no title.
  const Element* side(std::string_view name) const {
    for (const Element& e : titles) {
      if (e.id == "axisTitle-" + std::string(name)) return &e;
    }
    return nullptr;
  }
};

// A combination chart so that a right value axis exists.
Titles titles_of(std::string_view axes) {
  std::optional<seed::Laid> laid = testing::laid_of(
      template_with("combo", std::string(R"({"axes": )") + std::string(axes) + "}"));
  EXPECT_TRUE(laid.has_value());
  const bar::Inputs inputs(laid->chart, laid->measured, laid->spacing, laid->values.max,
                           laid->values.min);
  std::vector<Element> titles = axis_titles(*laid, inputs);
  return Titles{std::move(*laid), std::move(titles)};
}

// Both texts go in unescaped, and more must bring its own leading comma: "Up" with , "rotation": 0
// gives {"axisTitle": {"visible": true, "text": "Up", "rotation": 0}}.
std::string title(std::string_view text, std::string_view more = "") {
  return std::string(R"({"axisTitle": {"visible": true, "text": ")") + std::string(text) + "\"" +
         std::string(more) + "}}";
}

TEST(EntryAxisTitles, SidesRotationAndWrapWidth) {
  const Titles t = titles_of("{\"left\": " + title("<div>Revenue</div>") +
                             ", \"bottom\": " + title("Quarter") + "}");
  const Element* left = t.side("left");
  const Element* bottom = t.side("bottom");
  ASSERT_NE(left, nullptr);
  ASSERT_NE(bottom, nullptr);
  const plv_pptx_scene::Rect& plot = t.laid.solved.plot;

  EXPECT_EQ(left->kind, plv_pptx_scene::ElementKind::AxisTitle);
  EXPECT_EQ(left->key, "axisTitle");
  EXPECT_EQ(left->side, plv_pptx_scene::Side::Left);
  EXPECT_EQ(left->text->content, "Revenue");
  EXPECT_EQ(left->text->align, "center");
  EXPECT_EQ(left->text->rotation, -90);
  // A turned title runs along the plot's height and wraps at 90% of it; 0.75 turns pixels into
  // points, so a plot 400 high gives 270.
  EXPECT_DOUBLE_EQ(*left->text->wrap_pt, 0.75 * (0.9 * plot.h));

  EXPECT_EQ(bottom->side, plv_pptx_scene::Side::Bottom);
  EXPECT_FALSE(bottom->text->rotation.has_value());
  EXPECT_DOUBLE_EQ(*bottom->text->wrap_pt, 0.75 * (plot.w - 20));
}

TEST(EntryAxisTitles, ExplicitRotation) {
  const Titles t = titles_of("{\"left\": " + title("Up", R"(, "rotation": 0)") +
                             ", \"right\": " + title("Share") + "}");
  ASSERT_NE(t.side("left"), nullptr);
  // An explicit 0 has to survive as a value and not fall back to the left side's -90.
  EXPECT_EQ(t.side("left")->text->rotation, 0);
  const Element* right = t.side("right");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->side, plv_pptx_scene::Side::Right);
  EXPECT_EQ(right->text->rotation, 90);
}

TEST(EntryAxisTitles, MaxLinesShortensOnlyWhenNeeded) {
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
  const std::string many = words + " " + words + " " + words + " " + words + " " + words;
  struct Case {
    const char* max_lines;
    bool shortened;
  };
  // Limits are JSON text, so the quoted 2 arrives as a string. Zero, negative, fractional and
  // string limits leave the text whole, and 60 cuts nothing because the text has just 60 words.
  for (const Case& c : {Case{"2", true}, Case{"0", false}, Case{"-1", false},
                        Case{"1.5", false}, Case{"\"2\"", false}, Case{"60", false}}) {
    const Titles t = titles_of("{\"bottom\": " +
                               title(many, std::string(R"(, "maxLines": )") + c.max_lines) + "}");
    const Element* bottom = t.side("bottom");
    ASSERT_NE(bottom, nullptr) << c.max_lines;
    const std::string& content = bottom->text->content;
    if (c.shortened) {
      EXPECT_LT(content.size(), many.size()) << c.max_lines;
      EXPECT_TRUE(content.ends_with("\u2026")) << content;
      // The ellipsis takes three bytes in UTF-8; what stands before it must be an unbroken start
      // of the text.
      EXPECT_TRUE(many.starts_with(content.substr(0, content.size() - 3))) << content;
    } else {
      EXPECT_EQ(content, many) << c.max_lines;
    }
  }
}

}  // namespace entry_axis_titles_test
}  // namespace plv_pptx_engine::chart
