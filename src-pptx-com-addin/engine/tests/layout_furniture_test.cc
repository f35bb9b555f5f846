/*
 * Checks how a solved plot and recorded boxes turn into the positions of legend, texts, axes and
 * axis titles. The tests skip the solver: they build a Solved by hand, put recorded boxes into a
 * LayoutFixture and compare the resulting rectangles. Recorded boxes supply sizes and offsets,
 * while the solved plot and its edge stacks supply the places.
 */
#include "plv_pptx_engine/bar/furniture.h"

#include <gtest/gtest.h>

#include "layout_fixture.h"
#include "plv_pptx_engine/bar/axis_boxes.h"
#include "plv_pptx_engine/bar/records.h"

namespace plv_pptx_engine::bar {
namespace layout_furniture_test {

using testing::LayoutFixture;

// Leaves the rest of the solution at its defaults, so the edge stacks are empty until a test fills
// them.
solver::Solved solved_with_plot(double x, double y, double w, double h) {
  solver::Solved s;
  s.plot = {x, y, w, h};
  return s;
}

// Shows that top and bottom legends align to the plot, while bottomLeft starts from the canvas
// margin. For bottomCenter, x = 60 + 150 - 5 = 205 and y = 400 - 30 - 5 = 365. For bottomLeft, 4 -
// 5 = -1 is raised to 0, yet the y of -5 at the top is kept. A plain "top" lands where "topRight"
// does, at 355.
TEST(LayoutFurniture, LegendPlacementBySide) {
  struct Case {
    const char* position;
    double x, y;  // expected box corner
  };
  // Canvas 600 x 400, plot (60, 40, 500, 300), legend 200 x 30, padding 5,
  // margin 4; no stack items so every stack span starts at 0.
  const Case cases[] = {
      {"bottomCenter", 60 + (500 - 200) * 0.5 - 5, 400 - 0 - 30 - 5},
      {"bottomLeft", 4 - 5 < 0 ? 0 : 4 - 5, 365},
      {"top", 360 - 5, -5},
      {"topRight", 355, -5},
      {"rightTop", 600 - 0 - 200 - 5, 40 - 5},
      {"rightCenter", 395, 40 + (300 - 30) * 0.5 - 5},
      {"leftBottom", 0, 40 + 300 - 30 - 5},
  };
  for (const Case& c : cases) {
    LayoutFixture f(
        std::string(
            R"({"canvas":{"width":600,"height":400},"legend":{"visible":true,"position":")") +
        c.position + R"("}})");
    // The recorded corner is 0, 0, so the expected corners can come only from the placement rule;
    // the recording contributes the size.
    f.measured.legend = plv_pptx_scene::Rect{0, 0, 200, 30};
    const auto boxes = furniture(f.inputs(), solved_with_plot(60, 40, 500, 300));
    ASSERT_TRUE(boxes.contains("legend")) << c.position;
    EXPECT_EQ(boxes.at("legend"), (plv_pptx_scene::Rect{c.x, c.y, 200, 30})) << c.position;
  }
}

// A free position is a fraction of the plot. With x = 1.2 the corner would be 60 + 600 - 5 = 655,
// past the 600 px canvas, so it is pulled back until the legend, the padding and the canvas edge
// fit. With outsideChart the 655 stands.
TEST(LayoutFurniture, FreeLegendIsClampedUnlessOutside) {
  const char* inside = R"({"canvas":{"width":600,"height":400},
      "legend":{"visible":true,"position":"free","x":1.2,"y":0.5}})";
  LayoutFixture f(inside);
  f.measured.legend = plv_pptx_scene::Rect{0, 0, 100, 30};
  const double e = f.chart.canvas_edge();
  const auto boxes = furniture(f.inputs(), solved_with_plot(60, 40, 500, 300));
  EXPECT_EQ(boxes.at("legend").x, 600 - 100 - e - 5);
  EXPECT_EQ(boxes.at("legend").y, 40 + 150 - 5);

  LayoutFixture g(R"({"canvas":{"width":600,"height":400},
      "legend":{"visible":true,"position":"free","x":1.2,"outsideChart":true}})");
  g.measured.legend = plv_pptx_scene::Rect{0, 0, 100, 30};
  EXPECT_EQ(furniture(g.inputs(), solved_with_plot(60, 40, 500, 300)).at("legend").x,
            60 + 500 * 1.2 - 5);

  // A "center" legend gets no box here even though it is visible and has a recorded size.
  LayoutFixture c(R"({"legend":{"visible":true,"position":"center"}})");
  c.measured.legend = plv_pptx_scene::Rect{0, 0, 100, 30};
  EXPECT_FALSE(furniture(c.inputs(), solved_with_plot(60, 40, 500, 300)).contains("legend"));
}

// Each text fails or passes for one reason: the title has a box but empty text, the footnote has
// text but no box, and the subtitle has both.
TEST(LayoutFurniture, TextsNeedVisibleTextAndARecordedBox) {
  LayoutFixture f(R"({"title":{"visible":true,"text":""},
                      "subtitle":{"visible":true,"text":"Q4"},
                      "footnote":{"visible":true,"text":"Source"}})");
  f.measured.title = plv_pptx_scene::Rect{0, 0, 300, 20};
  f.measured.subtitle = plv_pptx_scene::Rect{0, 0, 200, 16};
  solver::Solved s = solved_with_plot(60, 40, 700, 400);
  // The padding comes first in the stack, which is why the subtitle's span starts at 3.
  s.top = stacked({{"subtitleTopPadding", 3, true}, {"subtitle", 16, true}});
  const auto boxes = furniture(f.inputs(), s);
  EXPECT_FALSE(boxes.contains("title"));
  EXPECT_FALSE(boxes.contains("footnote"));  // no recorded footnote box
  // x = margin 4 - extra gap 4; y = subtitle start 3 - title gap 8 / 2.
  EXPECT_EQ(boxes.at("subtitle"), (plv_pptx_scene::Rect{0, -1, 200, 16}));
}

// The recorded axis keeps its offsets from the recorded plot. The left axis began 8 above the plot
// and was 20 taller, so it now starts at 30 - 8 = 22 with height 420. The bottom axis sat 2 below
// the plot's end at 428, so it moves to 430 + 2 = 432 and takes the new plot width of 600.
TEST(LayoutAxisBoxes, CarriedOverToTheSolvedPlot) {
  LayoutFixture f(R"({"axes":{"left":{"id":"domain"}}})");
  solver::Solved s = solved_with_plot(100, 30, 600, 400);
  EXPECT_TRUE(axis_boxes(f.inputs(), s).empty());  // no recorded plot area

  f.measured.axis_left = plv_pptx_scene::Rect{60, 20, 40, 420};
  f.measured.axis_bottom = plv_pptx_scene::Rect{110, 430, 680, 20};
  f.measured.plot_area = plv_pptx_scene::Rect{110, 28, 680, 400};
  const auto boxes = axis_boxes(f.inputs(), s);
  EXPECT_EQ(boxes.at("axis:left"), (plv_pptx_scene::Rect{100 - 40, 30 - 8, 40, 420 - 400 + 400}));
  EXPECT_EQ(boxes.at("axis:bottom"), (plv_pptx_scene::Rect{100, 430 - 28 - 400 + 430, 600, 20}));
  EXPECT_FALSE(boxes.contains("axis:right"));
}

// Zero lies a quarter of the way through -50 to 150, so with the plot at 80 the axis ends at 80 +
// 150 = 230. The comparison with the recorded right edge less 1, which is 99, is strict: at
// exactly 99 the axis stays on the plot's left edge.
TEST(LayoutAxisBoxes, HorizontalCategoryAxisStandsAtZero) {
  LayoutFixture f(R"({"orientation":"horizontal","axes":{"left":{"id":"domain"}}})");
  f.measured.axis_left = plv_pptx_scene::Rect{60, 20, 40, 420};
  f.measured.plot_area = plv_pptx_scene::Rect{110, 28, 680, 400};
  bar::Inputs in = f.inputs();
  in.value_min = -50;
  in.value_max = 150;
  const auto at = [&](double fx) {
    return axis_boxes(in, solved_with_plot(fx, 30, 600, 400)).at("axis:left");
  };
  EXPECT_EQ(at(80).x + at(80).w, 80 + 0.25 * 600);  // fx < 60 + 40 - 1
  EXPECT_EQ(at(99).x + at(99).w, 99);
}

// A title spans the plot's height and takes its distance from the edge stack. On the left it
// starts after the 4 px padding. On the right the stack has no title item, so the start counts as
// 0 and x is the full canvas width of 800.
TEST(LayoutAxisTitles, FromTitleSpans) {
  LayoutFixture f(R"({"axes":{"left":{"axisTitle":{"visible":true,"text":"Values"}},
                              "right":{"axisTitle":{"visible":true,"text":"Share"}}}})");
  solver::Solved s = solved_with_plot(100, 30, 600, 400);
  s.left = stacked({{"boundPadding", 4, true}, {"leftTitle", 20, true}});
  const auto titles = axis_titles(f.inputs(), s);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0].side, "left");
  EXPECT_EQ(titles[0].box.x, 4);
  EXPECT_EQ(titles[0].box.y, 30);
  EXPECT_EQ(titles[0].box.h, 400);
  EXPECT_EQ(titles[1].side, "right");
  EXPECT_EQ(titles[1].box.x, 800);  // the title's item is missing from the stack
}

}  // namespace layout_furniture_test
}  // namespace plv_pptx_engine::bar
