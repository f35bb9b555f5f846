// Placing a scene for hit-testing: which elements are kept and which lines,
// areas and leaders they carry.
#include <gtest/gtest.h>

#include <cmath>

#include "plv_pptx_ui/overlay/geom/geom.h"

namespace overlay_geom_test {

namespace geom = plv_pptx_ui::overlay_geom;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

// The bounds are four different numbers, so a swapped field or an offset applied to the wrong one
// shows up in an expectation. Tests fill in path, stroke and key themselves where they need them.
Element element(const char* id, ElementKind kind, bool visible = true) {
  Element e;
  e.id = id;
  e.kind = kind;
  e.visible = visible;
  e.bounds = {1, 2, 3, 4};
  return e;
}

TEST(OverlayGeom, PlacesWhatTheOverlayHits) {
  plv_pptx_scene::Scene scene;
  // The two legend items differ only in id, and so do the two legends, yet one of each is kept:
  // kind alone does not decide. An invisible point stays in the list.
  scene.elements = {element("legendIcon-2", ElementKind::LegendItem), element("legend-box", ElementKind::Legend),
                    element("point-0-3", ElementKind::Point, false), element("gridline-left-1", ElementKind::Gridline, false),
                    element("plotArea", ElementKind::PlotArea), element("legendMarker-1", ElementKind::LegendItem),
                    element("legend", ElementKind::Legend)};
  std::vector<std::string> ids;
  for (const auto& p : geom::place(scene, 10, 20)) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"legendIcon-2", "point-0-3", "legend"}));
  // The offset moves the origin only: 1 + 10 and 2 + 20, with width and height unchanged.
  EXPECT_EQ(geom::place(scene, 10, 20)[0].bounds, (plv_pptx_scene::Rect{11, 22, 3, 4}));
}

TEST(OverlayGeom, LinesAreasAndTolerances) {
  Element line = element("areaLine-2-outline", ElementKind::Line);
  line.path = std::vector<PathSeg>{PathSeg::move(0, 0), PathSeg::line(10, 0), PathSeg::move(20, 0), PathSeg::line(30, 0)};
  auto hit = geom::line_stroke(line, 0, 0);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->points.size(), 4u);  // a line path keeps its subpaths joined
  EXPECT_EQ(hit->tolerance, 2);
  // Same id and path, other kind: the path alone gives no stroke to hit.
  line.kind = ElementKind::Other;
  EXPECT_FALSE(geom::line_stroke(line, 0, 0));

  Element arrow = element("annotation-c1-arrow", ElementKind::Annotation);
  arrow.path = line.path;
  arrow.stroke = plv_pptx_scene::Paint::rgb("#000000");
  arrow.stroke_width_pt = 4;
  hit = geom::line_stroke(arrow, 0, 0);
  ASSERT_TRUE(hit);
  // Two points for each of the two subpaths, plus one NaN entry at index 2.
  ASSERT_EQ(hit->points.size(), 5u);
  EXPECT_TRUE(std::isnan(hit->points[2].x));  // a break between the subpaths
  EXPECT_EQ(hit->tolerance, 2.75);

  Element hair = element("connector-1", ElementKind::Connector);
  hair.bounds = {0, 5, 10, 0};
  hair.stroke = plv_pptx_scene::Paint::rgb("#000000");
  EXPECT_FALSE(geom::line_stroke(hair, 0, 0));
  // Only the key changes between the refusal and the hit; the id stays "connector-1".
  hair.key = "waterfall-connector-1";
  hit = geom::line_stroke(hair, 1, 1);
  ASSERT_TRUE(hit);
  // The box has no height, so it becomes its two ends, (0, 5) and (10, 5), each shifted by (1, 1).
  EXPECT_EQ(hit->points, (std::vector<geom::Point>{{1, 6}, {11, 6}}));

  Element slice = element("slice-0", ElementKind::Other);
  slice.path = std::vector<PathSeg>{PathSeg::quad(4, 0, 8, 8), PathSeg::line(0, 8), PathSeg::close()};
  const auto pts = geom::path_points(slice, 0, 0);
  ASSERT_TRUE(pts);
  // Eight samples of the curve and the end of the line; closing adds no point. With the start at
  // (8, 8), the first sample at t = 1/8 has x = 8 - 0.21875 * 4 = 7.125.
  ASSERT_EQ(pts->size(), 9u);
  // A first curve starts at its own end point.
  EXPECT_EQ(pts->front(), (geom::Point{7.125, 6.25}));
  EXPECT_EQ((*pts)[7], (geom::Point{8, 8}));
  plv_pptx_scene::Scene scene;
  scene.elements = {slice};
  EXPECT_EQ(geom::place(scene, 0, 0)[0].hit_area->size(), 9u);
}

}  // namespace overlay_geom_test
