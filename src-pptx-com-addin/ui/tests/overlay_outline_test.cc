// Outline shapes of scene elements, the four looks, and which selected
// elements draw an outline of their own.
#include "plv_pptx_ui/overlay/outline.h"

#include <gtest/gtest.h>

namespace overlay_outline_test {

namespace oo = plv_pptx_ui::overlay_outline;
namespace og = plv_pptx_ui::overlay_geom;
namespace paint = plv_pptx_ui::paint;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

// Sets only the id, the kind and the bounds, so each test adds just the path, fill, stroke or
// corner its case depends on. The default bounds are a 10 by 10 square at the origin.
plv_pptx_scene::Element element(std::string id, ElementKind kind, plv_pptx_scene::Rect b = {0, 0, 10, 10}) {
  plv_pptx_scene::Element e;
  e.id = std::move(id);
  e.kind = kind;
  e.bounds = b;
  return e;
}

TEST(OverlayOutline, Shapes) {
  auto e = element("area-0", ElementKind::Other);
  // A move opens a figure and each line adds a point, so three segments become one open
  // three-point figure. With neither fill nor stroke set, the line width comes out as 1.5.
  e.path = std::vector<PathSeg>{PathSeg::move(0, 0), PathSeg::line(10, 0), PathSeg::line(10, 5)};
  EXPECT_EQ(oo::shape(e, 0, 0), (std::optional<oo::Shape>(oo::Lines{{{{0, 0}, {10, 0}, {10, 5}}}, 1.5})));
  // The path stays the same; the fill alone turns the outline from lines into an area.
  e.fill = plv_pptx_scene::Paint::rgb("#ff0000");
  EXPECT_TRUE(std::holds_alternative<oo::Area>(*oo::shape(e, 0, 0)));
  // A gridline without a stroke width: one two-point figure of width 0.75.
  auto grid = element("gridline-left-1", ElementKind::Gridline, {0, 20, 100, 0});
  grid.stroke = plv_pptx_scene::Paint::rgb("#cccccc");
  const auto g = oo::shape(grid, 5, 5);
  ASSERT_TRUE(g);
  const auto& lines = std::get<oo::Lines>(*g);
  EXPECT_EQ(lines.width, 0.75);
  ASSERT_EQ(lines.figures.size(), 1u);
  EXPECT_EQ(lines.figures[0].size(), 2u);
  auto marker = element("point-0-1", ElementKind::Point);
  marker.corner_pt = 4;
  EXPECT_EQ(oo::shape(marker, 0, 0), (std::optional<oo::Shape>(oo::Rounded{4})));
  // A corner of 0 yields no shape at all, not a rounded shape with radius 0.
  marker.corner_pt = 0;
  EXPECT_FALSE(oo::shape(marker, 0, 0));
}

TEST(OverlayOutline, Looks) {
  // A box is left, top, right, bottom, so this one is 20 wide and 10 high. The inward figure below
  // lists its four corners clockwise from the top left.
  const paint::Box r{10, 10, 30, 20};
  const oo::Mapping m{0, 0, 1, 1};
  // Style 0 with lines uses the rectangle's outline.
  const auto inward = oo::look(oo::Shape{oo::Lines{{{{0, 0}, {1, 1}}}, 1}}, 0, r, m, {0, 0, 0, 0}, true, 1, 1);
  ASSERT_EQ(inward.size(), 1u);
  EXPECT_EQ(std::get<paint::Inward>(inward[0]).figures,
            (std::vector<paint::Figure>{{{10, 10}, {30, 10}, {30, 20}, {10, 20}}}));
  // Style 3 grows the box by the pads × 0.75 × view scale.
  const auto box = oo::look(std::nullopt, 3, r, m, {2, 0, 2, 0}, false, 1, 1);
  const auto& rect = std::get<paint::Rect>(box[0]);
  // Each side pad gives 2 × 0.75 × 1 = 1.5, so the left edge goes from 10 to 8.5 and the right
  // from 30 to 31.5. The zero pads leave top and bottom alone.
  EXPECT_EQ(rect.box, (paint::Box{8.5f, 10, 31.5f, 20}));
  EXPECT_FALSE(rect.fill);
  // Style 1 on lines widens by the view scale × the line width.
  const auto stroke = oo::look(oo::Shape{oo::Lines{{{{0, 0}, {1, 1}}}, 3}}, 1, r, m, {}, true, 2, 2);
  EXPECT_EQ(std::get<paint::Stroke>(stroke[0]).width, 10);  // 2s + 2 × 3
  EXPECT_FALSE(std::get<paint::Stroke>(stroke[0]).closed);
}

TEST(OverlayOutline, OwnOutlineInASelection) {
  using og::Selection;
  // With the whole axis selected, its line carries the outline and its tick marks stay bare.
  const std::optional<Selection> axis = Selection{Selection::Axis{"left"}};
  EXPECT_FALSE(oo::outlined_in_selection(axis, "tickMark-left-2"));
  EXPECT_TRUE(oo::outlined_in_selection(axis, "axisLine-left"));
  // The number in the id decides here: a piece of a numbered break gets no outline, while the id
  // without a number does.
  EXPECT_FALSE(oo::outlined_in_selection(std::nullopt, "axisBreak-3-top"));
  EXPECT_TRUE(oo::outlined_in_selection(std::nullopt, "axisBreak-top"));
  const std::optional<Selection> legend = Selection{Selection::Element{"legend"}};
  EXPECT_TRUE(oo::outlined_in_selection(legend, "legend"));
  // The selected legend is outlined as one element, so a text inside it adds no second outline.
  EXPECT_FALSE(oo::outlined_in_selection(legend, "legendText-0"));
}

}  // namespace overlay_outline_test
