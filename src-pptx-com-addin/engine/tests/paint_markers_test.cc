/*
 * Checks how line and area point markers and label backgrounds are turned from document settings
 * into scene elements. A switch and its overrides decide whether a point has an element and
 * whether it is shown, then the style is resolved from point to series to chart, and finally an
 * element is built with bounds and outline. Positions and radii go in as pixels and come out as
 * points, three quarters of the number. A hidden marker can still be an element, so the tests keep
 * "hidden" apart from "none".
 */
#include "plv_pptx_engine/paint/markers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "plv_pptx_engine/paint/shapes.h"

namespace plv_pptx_engine::chart {
namespace paint_markers_test {

using plv_json::Value;
using plv_pptx_scene::PathSeg;

// Compares paths segment by segment, with a tiny tolerance for rounding in the pixel-to-point
// scaling. The ASSERT lines leave only this helper, so the calling test carries on after a
// failure.
void expect_path_near(const std::optional<std::vector<PathSeg>>& got,
                      const std::vector<PathSeg>& want) {
  ASSERT_TRUE(got);
  // Must hold before the loop, which indexes the result by the expected path's length.
  ASSERT_EQ(got->size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ((*got)[k].op, want[k].op) << k;
    EXPECT_NEAR((*got)[k].x, want[k].x, 1e-12) << k;
    EXPECT_NEAR((*got)[k].y, want[k].y, 1e-12) << k;
  }
}

// Visible flags of points 0..3 of series 0, or "none" per missing element.
std::vector<std::string> visibility(const Value& doc, std::string_view kind) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < 4; ++i) {
    const auto e = paint::point_element(doc, kind, 0, i, "#1E90FF", 10, 20);
    // No element and an element with visible set to false are different results, so they get
    // different words.
    out.push_back(!e ? "none" : (e->visible ? "shown" : "hidden"));
  }
  return out;
}

// A point's own visible flag beats the series switch, which beats the chart switch. If any marker
// of the series can be shown, all four points get elements, and those switched off are hidden. In
// the first case one visible point is enough to give the other three hidden elements. If nothing
// can be shown, there are no elements. The number 1 and the string "yes" are not booleans and have
// no effect.
TEST(SceneMarkersPointElement, PerPointVisibilityAgainstSeriesSwitch) {
  struct Case {
    const char* name;
    const char* kind;
    const char* doc;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"series off, point 2 on",
       "line",
       R"({"line": {"drawPoints": true, "overrides": {"0": {"drawPoints": false}},
           "pointMarker": {"overrides": {"0": {"2": {"visible": true}}}}}})",
       {"hidden", "hidden", "shown", "hidden"}},
      {"chart on, point 1 off",
       "area",
       R"({"area": {"drawPoints": true,
           "pointMarker": {"overrides": {"0": {"1": {"visible": false}}}}}})",
       {"shown", "hidden", "shown", "shown"}},
      {"no switch, no overrides", "line", R"({"line": {}})", {"none", "none", "none", "none"}},
      {"switch on another kind only",
       "line",
       R"({"area": {"drawPoints": true}})",
       {"none", "none", "none", "none"}},
      {"non-boolean switches count as absent",
       "line",
       R"({"line": {"drawPoints": 1, "pointMarker": {"overrides": {"0": {"3": {"visible": "yes"}}}}}})",
       {"none", "none", "none", "none"}},
      {"series override beats chart off",
       "line",
       R"({"line": {"drawPoints": false, "overrides": {"0": {"drawPoints": true}}}})",
       {"shown", "shown", "shown", "shown"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visibility(plv_json::must_parse(c.doc), c.kind), c.want) << c.name;
  }
}

// The series' answer that a walk over its points asks once: whether any of
// its point markers can be visible.
TEST(SceneMarkersPointElement, SeriesShowsPointsAsTheWholeOrThroughOnePoint) {
  // The answer is true if the series is switched on or if at least one of its points is made
  // visible. A hidden point 7 does not cancel a visible point 9. Overrides of series 0 say nothing
  // about series 1, and a switch under "area" says nothing about "line".
  struct Case {
    const char* doc;
    std::size_t series;
    bool shows;
  };
  const Case cases[] = {
      {R"({"line": {}})", 0, false},
      {R"({"line": {"drawPoints": true}})", 0, true},
      {R"({"line": {"drawPoints": true, "overrides": {"1": {"drawPoints": false}}}})", 1, false},
      {R"({"line": {"pointMarker": {"overrides": {"0": {"7": {"visible": false},
           "9": {"visible": true}}}}}})",
       0, true},
      {R"({"line": {"pointMarker": {"overrides": {"0": {"7": {"visible": false}}}}}})", 0, false},
      {R"({"line": {"pointMarker": {"overrides": {"0": {"9": {"visible": true}}}}}})", 1, false},
      {R"({"line": {"pointMarker": {"overrides": {"0": {"9": {"visible": "yes"}}}}}})", 0, false},
      {R"({"area": {"drawPoints": true}})", 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(paint::series_shows_points(plv_json::must_parse(c.doc), "line", c.series), c.shows)
        << c.doc;
  }
}

// A series' points made in turn are the elements `point_element` makes of
// each, whether the series styles its points alike (worked out once) or some
// point has an override of its own; for either switch given by the caller.
TEST(SceneMarkersPointElement, SeriesPointsAreEachPointsElement) {
  // The documents cover both ways of styling a series: alike for all its points, with or without
  // settings of its own, and with overrides for single points. The last one has a string where the
  // overrides of a series should be an object.
  const char* docs[] = {
      R"({"line": {"drawPoints": true}})",
      R"({"line": {"drawPoints": false}})",
      R"({"line": {}})",
      R"({"line": {"drawPoints": true, "pointMarker": {"shape": "cross", "radius": 4,
          "series": {"1": {"fill": "#333333", "shape": "diamond", "strokeWidth": 3}}}}})",
      R"({"line": {"drawPoints": true, "overrides": {"1": {"drawPoints": false}},
          "pointMarker": {"shape": "square", "overrides": {"0": {"2": {"visible": false,
          "fill": "#ABCDEF"}, "3": {"shape": "triangle"}}, "1": {"1": {"visible": true}}}}}})",
      R"({"line": {"pointMarker": {"overrides": {"0": "not an object"}}}})",
  };
  for (const char* text : docs) {
    const Value doc = plv_json::must_parse(text);
    for (std::size_t series = 0; series < 2; ++series) {
      // Both values are tried because the caller passes this answer in; the two ways of making
      // points must agree even where it does not match the document.
      for (const bool shows : {false, true}) {
        SCOPED_TRACE(std::string(text) + " series " + std::to_string(series) +
                     (shows ? " shows" : ""));
        std::vector<plv_pptx_scene::Element> want;
        std::vector<plv_pptx_scene::Element> got;
        paint::SeriesPoints points(doc, "line", series, "#1E90FF", shows);
        for (std::size_t i = 0; i < 5; ++i) {
          // Every point gets its own position, from (0, 40) to (40, 0), so an element that kept an
          // earlier point's coordinates would not match.
          const double x = 10.0 * static_cast<double>(i), y = 40 - x;
          if (auto e = paint::point_element(doc, "line", series, i, "#1E90FF", x, y, shows)) {
            want.push_back(std::move(*e));
          }
          // Called for each point, also where point_element makes none. It must then append
          // nothing, or the two lists would differ in length.
          points.append(i, x, y, got);
        }
        EXPECT_EQ(got, want);
      }
    }
  }
}

TEST(SceneMarkersPointElement, HiddenMarkerKeepsItsStyledGeometry) {
  const Value doc =
      plv_json::must_parse(R"({"line": {"drawPoints": true, "pointMarker": {"radius": 5,
      "overrides": {"0": {"1": {"visible": false}}}}}})");
  const auto hidden = paint::point_element(doc, "line", 0, 1, "#000000", 100, 40);
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->visible);
  EXPECT_EQ(hidden->id, "point-1-0");
  // The centre (100, 40) px is (75, 30) pt and the radius 5 px is 3.75 pt, so the box starts at
  // (71.25, 26.25) with sides of 7.5. Hiding a marker changes none of this.
  EXPECT_EQ(hidden->bounds, (plv_pptx_scene::Rect{71.25, 26.25, 7.5, 7.5}));
}

TEST(SceneMarkersStyle, PointThenSeriesThenChartDefaults) {
  const Value doc = plv_json::must_parse(R"({"line": {"pointMarker": {
      "fill": "#111111", "stroke": "#222222", "shape": "square", "radius": 6, "strokeWidth": 2,
      "series": {"1": {"fill": "#333333", "radius": null, "shape": "diamond"}},
      "overrides": {"1": {"4": {"stroke": "#444444", "shape": null, "strokeWidth": "3"}}}}}})");
  const auto m = paint::marker_style(doc, "line", 1, 4, "#FFFFFF", true);
  ASSERT_TRUE(m);
  // Every field is resolved on its own and null counts as not set. The stroke comes from the
  // point, and so does the width, read from the string "3". The fill comes from the series, and so
  // does the shape, as the point's is null. The radius 6 comes from the chart, as the series' is
  // null.
  EXPECT_EQ(*m, (paint::Marker{"#333333", "#444444", "diamond", 6, 3}));
  const auto other_series = paint::marker_style(doc, "line", 0, 4, "#FFFFFF", true);
  ASSERT_TRUE(other_series);
  EXPECT_EQ(*other_series, (paint::Marker{"#111111", "#222222", "square", 6, 2}));
  // The visibility test applies unless skipped.
  EXPECT_FALSE(paint::marker_style(doc, "line", 1, 4, "#FFFFFF", false));
}

// An unusable fill gives way to the colour passed in, and a missing stroke is a darker shade of
// the fill that results: #808080 gives #646464, whatever the passed colour. Numbers may be written
// as strings, with spaces around them; otherwise the radius is 3 and the stroke width 1. An empty
// shape string is kept as it is, unlike an empty fill or stroke.
TEST(SceneMarkersStyle, FallbacksForMissingOrUnusableValues) {
  struct Case {
    const char* marker;
    paint::Marker want;
  };
  const Case cases[] = {
      {R"({})", {"#FF0000", "#C70000", "circle", 3, 1}},
      {R"({"fill": "", "stroke": ""})", {"#FF0000", "#C70000", "circle", 3, 1}},
      {R"({"fill": 7, "shape": 2})", {"#FF0000", "#C70000", "circle", 3, 1}},
      {R"({"fill": "#808080"})", {"#808080", "#646464", "circle", 3, 1}},
      {R"({"fill": "teal"})", {"teal", "teal", "circle", 3, 1}},  // unparseable: kept
      {R"({"radius": "4", "strokeWidth": " 2.5 "})", {"#FF0000", "#C70000", "circle", 4, 2.5}},
      {R"({"radius": "big", "strokeWidth": true})", {"#FF0000", "#C70000", "circle", 3, 1}},
      {R"({"shape": ""})", {"#FF0000", "#C70000", "", 3, 1}},
  };
  for (const auto& c : cases) {
    Value doc = Value::object();
    doc["area"]["pointMarker"] = plv_json::must_parse(c.marker);
    const auto m = paint::marker_style(doc, "area", 0, 0, "#FF0000", true);
    ASSERT_TRUE(m) << c.marker;
    EXPECT_EQ(*m, c.want) << c.marker;
  }
}

TEST(SceneMarkersElement, CircleIsARoundedBox) {
  const auto e =
      paint::marker_element(paint::Marker{"#1e90ff", "#123456", "circle", 4, 2}, 2, 7, 40, 80);
  // The id names the point first and then the series, the reverse of the argument order.
  EXPECT_EQ(e.id, "point-7-2");
  EXPECT_EQ(e.kind, plv_pptx_scene::ElementKind::Point);
  EXPECT_EQ(e.series, 2u);
  EXPECT_EQ(e.category, 7u);
  EXPECT_TRUE(e.visible);
  // The centre (40, 80) px is (30, 60) pt and the radius 4 px is 3 pt, which gives a 6 pt box
  // starting at (27, 57).
  EXPECT_EQ(e.bounds, (plv_pptx_scene::Rect{27, 57, 6, 6}));
  ASSERT_TRUE(e.fill);
  EXPECT_EQ(e.fill->rgb_text, "#1E90FF");
  EXPECT_EQ(e.fill->palette_slot, 4u);
  ASSERT_TRUE(e.stroke);
  EXPECT_EQ(e.stroke->rgb_text, "#123456");
  EXPECT_EQ(e.stroke_width_pt, 1.5);
  // The corner radius is half the side of the box, and that makes the box a circle without a path.
  EXPECT_EQ(e.corner_pt, 3);
  EXPECT_FALSE(e.path);
}

TEST(SceneMarkersElement, ShapedMarkersCarryTheirOutlineInPoints) {
  const auto tri =
      paint::marker_element(paint::Marker{"#FF0000", "#000000", "triangle", 3, 1}, 0, 0, 8, 4);
  // The box is a square of 1.5 times the radius: 4.5 px, or 3.375 pt. The triangle is as tall as
  // the box but narrower, 2.925 pt, so the box cannot be worked out from the outline's width.
  EXPECT_DOUBLE_EQ(tri.bounds.w, 3.375);
  EXPECT_DOUBLE_EQ(tri.bounds.h, 3.375);
  EXPECT_FALSE(tri.corner_pt);
  // The outline uses the plain radius 3 around (8, 4), scaled to points.
  expect_path_near(tri.path, {PathSeg::move(6, 1.3125), PathSeg::line(4.5375, 4.6875),
                              PathSeg::line(7.4625, 4.6875), PathSeg::close()});
  EXPECT_TRUE(tri.fill);

  const auto cross =
      paint::marker_element(paint::Marker{"#FF0000", "#000000", "cross", 4, 1}, 0, 0, 10, 10);
  EXPECT_FALSE(cross.fill);  // drawn by its stroke alone
  ASSERT_TRUE(cross.stroke);
  // A cross is drawn with a stroke 1.2 times as wide as the style says: 1 px becomes 1.2 px, or
  // 0.9 pt.
  EXPECT_DOUBLE_EQ(*cross.stroke_width_pt, 0.9);
  // Each arm reaches 1.2 times the radius, 4.8 px or 3.6 pt, so the box is 7.2 pt wide around the
  // centre at 7.5.
  EXPECT_DOUBLE_EQ(cross.bounds.w, 7.2);
  expect_path_near(cross.path, {PathSeg::move(3.9, 7.5), PathSeg::line(11.1, 7.5),
                                PathSeg::move(7.5, 3.9), PathSeg::line(7.5, 11.1)});

  const auto unknown =
      paint::marker_element(paint::Marker{"#FF0000", "#000000", "star", 4, 1}, 0, 0, 10, 10);
  // A shape name that is not known falls back to the round marker: no path, and a corner radius of
  // half the 6 pt box.
  EXPECT_FALSE(unknown.path);
  EXPECT_EQ(unknown.corner_pt, 3);
  EXPECT_EQ(unknown.bounds.w, 6);
}

// Each shape has its own reach for the same radius. At radius 10 the square goes 7 from the
// centre, and the diamond and the cross go 12. The triangle goes 7.5 up and down but 6.5 to the
// sides. Y grows downwards, so the triangle's tip at -7.5 is its top.
TEST(SceneMarkersShapes, OutlinesAroundTheCentre) {
  expect_path_near(scatter::shape_path("square", 10, 20, 10),
                   {PathSeg::move(3, 13), PathSeg::line(17, 13), PathSeg::line(17, 27),
                    PathSeg::line(3, 27), PathSeg::close()});
  expect_path_near(scatter::shape_path("diamond", 0, 0, 10),
                   {PathSeg::move(0, -12), PathSeg::line(12, 0), PathSeg::line(0, 12),
                    PathSeg::line(-12, 0), PathSeg::close()});
  expect_path_near(
      scatter::shape_path("cross", 0, 0, 10),
      {PathSeg::move(-12, 0), PathSeg::line(12, 0), PathSeg::move(0, -12), PathSeg::line(0, 12)});
  expect_path_near(scatter::shape_path("triangle", 0, 0, 10),
                   {PathSeg::move(0, -7.5), PathSeg::line(-6.5, 7.5), PathSeg::line(6.5, 7.5),
                    PathSeg::close()});
  // A circle has no outline path, and shape names are case-sensitive, so "Square" has none either.
  EXPECT_FALSE(scatter::shape_path("circle", 0, 0, 10));
  EXPECT_FALSE(scatter::shape_path("Square", 0, 0, 10));
}

// Opacity is held between 0 and 1, and an rgba text without its fourth number is opaque. A result
// of 0 means no backdrop at all, so an alpha of -1 gives none. Upper and lower case are read alike
// and the spaces around "None" do not matter. A colour name that is not recognised, here "pink",
// gives no backdrop instead of a default colour.
TEST(SceneMarkersBackdrop, ColourAndOpacityOfLabelBackgrounds) {
  struct Case {
    const char* text;
    std::optional<std::string> colour;
    double opacity;
  };
  const Case cases[] = {
      {"rgba(255,255,255,0.5)", "#FFFFFF", 0.5},
      {"rgba(0,0,0,0)", std::nullopt, 0},
      {"RGBA(0,0,0,2)", "#000000", 1},
      {"rgba(0,0,0,-1)", std::nullopt, 0},
      {"rgba(1,2,3)", "#010203", 1},
      {" None ", std::nullopt, 0},
      {"transparent", std::nullopt, 0},
      {"", std::nullopt, 0},
      {"#ABC", "#AABBCC", 1},
      {"White", "#FFFFFF", 1},
      {"pink", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    const auto got = paint::label_backdrop(c.text);
    if (!c.colour) {
      EXPECT_FALSE(got) << c.text;
      // There is no pair to read when no backdrop is expected, so the checks below are skipped.
      continue;
    }
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(got->first.rgb_text, c.colour) << c.text;
    EXPECT_EQ(got->second, c.opacity) << c.text;
  }
}

TEST(SceneMarkersBackdrop, AppliedToALabelElement) {
  plv_pptx_scene::Element label;
  paint::point_label_backdrop(label, "rgba(255,0,0,0.25)");
  ASSERT_TRUE(label.fill);
  EXPECT_EQ(label.fill->rgb_text, "#FF0000");
  // The rounding is 2.25 pt, which is 3 px.
  EXPECT_EQ(label.corner_pt, 2.25);
  EXPECT_EQ(label.fill_opacity, 0.25);

  plv_pptx_scene::Element opaque;
  paint::point_label_backdrop(opaque, "#1E90FF");
  ASSERT_TRUE(opaque.fill);
  EXPECT_EQ(opaque.fill->palette_slot, 4u);
  // A fully opaque backdrop leaves the opacity unset instead of storing 1.
  EXPECT_FALSE(opaque.fill_opacity);

  plv_pptx_scene::Element untouched;
  // A corner value set beforehand shows that a missing or "none" background leaves the element
  // alone and does not reset its rounding. The whole element is compared, so a change to another
  // field would fail too.
  untouched.corner_pt = 9;
  paint::point_label_backdrop(untouched, std::nullopt);
  paint::point_label_backdrop(untouched, "none");
  EXPECT_EQ(untouched, [] {
    plv_pptx_scene::Element e;
    e.corner_pt = 9;
    return e;
  }());
}

}  // namespace paint_markers_test
}  // namespace plv_pptx_engine::chart
