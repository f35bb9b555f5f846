#include "plv_pptx_ui/plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "base/tests/one_core.h"

namespace plan_test {

namespace plan = plv_pptx_ui::plan;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::Paint;
using plv_pptx_scene::PathSeg;
using plv_pptx_scene::Scene;

Element element(std::string id, ElementKind kind, plv_pptx_scene::Rect r) {
  Element e;
  e.id = std::move(id);
  e.kind = kind;
  e.bounds = r;
  return e;
}

Scene scene_of(std::vector<Element> elements) {
  Scene s;
  s.elements = std::move(elements);
  return s;
}

TEST(ShapePlan, ColoursDashesAndNames) {
  EXPECT_EQ(plan::hex_to_bgr("#336699"), 10053171u);
  EXPECT_EQ(plan::hex_to_bgr("#ffffff"), 16777215u);
  for (const char* bad : {"#FFF", "336699", "#33669G", "red", "#3366990"})
    EXPECT_EQ(plan::hex_to_bgr(bad), std::nullopt);
  const std::vector<std::pair<std::vector<double>, std::uint32_t>> dashes{
      {{1, 3}, 3}, {{2, 2}, 2}, {{6, 3}, 4}, {{4}, 4}, {{4, 2, 1, 2}, 5}, {{}, 1}};
  for (const auto& [d, style] : dashes) EXPECT_EQ(plan::dash_style(d), style);
  EXPECT_EQ(plan::dash_style(std::nullopt), 1u);

  auto seg = element("segment-0-1", ElementKind::Segment, {10, 20, 30, 40});
  seg.stroke = Paint::rgb("#FFFFFF");
  seg.fill = Paint::rgb("#336699");
  auto faint = element("segment-0-2", ElementKind::Segment, {0, 0, 5, 5});
  faint.fill = Paint::rgb("#336699");
  faint.fill_opacity = 0.7;
  auto almost = faint;
  almost.id = "segment-0-3";
  almost.fill_opacity = 0.996;
  auto slot = element("segment-0-4", ElementKind::Segment, {0, 0, 5, 5});
  slot.fill = Paint{std::nullopt, 3};
  auto hidden = element("segment-0-5", ElementKind::Segment, {0, 0, 5, 5});
  hidden.visible = false;
  auto specs = plan::shapes(scene_of({element("plot", ElementKind::PlotArea, {0, 0, 9, 9}),
                                      element("axis-left", ElementKind::Axis, {0, 0, 0, 9}),
                                      element("legend", ElementKind::Legend, {0, 0, 9, 9}), seg,
                                      faint, almost, slot, hidden}),
                            100, 200);
  ASSERT_EQ(specs.size(), 4u);
  EXPECT_EQ(specs[0].kind, plan::ShapeKind::Rect);
  EXPECT_EQ(specs[0].line, std::make_pair(16777215u, 0.75));
  EXPECT_EQ(specs[0].fill, 10053171u);
  EXPECT_DOUBLE_EQ(specs[0].x, 110);
  EXPECT_DOUBLE_EQ(specs[0].y, 220);
  EXPECT_EQ(specs[1].name, "segment-0-2#o700");
  EXPECT_EQ(specs[2].name, "segment-0-3");
  EXPECT_EQ(specs[3].fill, std::nullopt);
}

TEST(ShapePlan, TextBoxesPillsRoundedAndFreeforms) {
  auto label = element("dataLabel-0-0", ElementKind::DataLabel, {0, 0, 40, 10});
  label.fill = Paint::rgb("#000000");
  label.text = plv_pptx_scene::Text{};
  label.text->content = "12";
  label.text->rotation = -90;
  auto boxed = label;
  boxed.id = "dataLabel-0-1";
  boxed.corner_pt = 4;
  boxed.text->rotation.reset();
  boxed.text->align = "center";
  boxed.text->font_family = "Calibri";
  boxed.text->size_pt = 9;
  auto pill = element("pill", ElementKind::Other, {0, 0, 20, 8});
  pill.corner_pt = 100;
  auto rounded = element("segment-1-0", ElementKind::Segment, {0, 0, 40, 10});
  rounded.rounded = std::make_pair(plv_pptx_scene::Side::Right, 2.0);
  auto shape = element("annotation-0", ElementKind::Annotation, {0, 0, 10, 10});
  shape.path = std::vector<PathSeg>{PathSeg::move(0, 0), PathSeg::line(10, 0),
                                    PathSeg::quad(10, 10, 0, 10), PathSeg::close()};
  const Scene s = scene_of({label, boxed, pill, rounded, shape});
  auto specs = plan::shapes(s, 0, 0);
  ASSERT_EQ(specs.size(), 5u);
  const auto& t = specs[0];
  EXPECT_EQ(t.kind, plan::ShapeKind::Text);
  EXPECT_EQ(t.fill, std::nullopt);  // no cornerPt: the fill is dropped
  EXPECT_EQ(t.text->font, "Arial");
  EXPECT_EQ(t.text->size, 12);
  EXPECT_EQ(t.text->rotation, 270);
  EXPECT_DOUBLE_EQ(t.x, 15);  // turned about its centre
  EXPECT_DOUBLE_EQ(t.w, 10);
  EXPECT_EQ(specs[1].fill, 0u);
  EXPECT_EQ(specs[1].text->align, 2u);
  EXPECT_EQ(specs[1].adjust, std::make_pair(0.0, 0.4));
  EXPECT_EQ(specs[2].kind, plan::ShapeKind::Pill);
  EXPECT_EQ(specs[2].adjust, std::make_pair(0.0, 0.5));
  EXPECT_EQ(specs[3].kind, plan::ShapeKind::Rounded);
  EXPECT_EQ(specs[3].adjust, std::make_pair(90.0, 0.2));
  EXPECT_DOUBLE_EQ(specs[3].w, 10);
  EXPECT_EQ(specs[4].kind, plan::ShapeKind::Freeform);
  // The digest is over chart coordinates: moving the chart keeps the name.
  auto moved = plan::shapes(s, 50, 60);
  EXPECT_EQ(moved[4].name, specs[4].name);
  EXPECT_EQ(moved[4].path->front(), PathSeg::move(50, 60));
  EXPECT_NE(plan::digest(*shape.path, 1), plan::digest(*shape.path, 4));
}

// Merged shapes are named by their digest and decks keep those names, so the
// digest of a path never changes: FNV-1a 32 over the dash style and, per
// command, its tag and four numbers (hundredths, half away from zero, NaN as
// 0, beyond the range clamped), each as eight little-endian bytes.
TEST(ShapePlan, DigestValuesStayFixed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const PathSeg close = PathSeg::close();
  struct Case {
    std::vector<PathSeg> path;
    std::uint32_t dash;
    std::uint32_t digest;
  };
  const Case cases[] = {
      {{}, 1, 0x3e801244u},
      {{PathSeg::move(0, 0)}, 1, 0xe29048c4u},
      {{PathSeg::move(10.5, 20.25), PathSeg::line(30, 20.25), PathSeg::line(30, -40.125), close},
       1,
       0x8a2685b8u},
      {{PathSeg::move(-1, -2), PathSeg::quad(-3.5, 4.005, 1e6, -1e6), close}, 4, 0x20b6b20cu},
      {{PathSeg::move(nan, inf), PathSeg::line(-inf, 1e300)}, 1, 0x42e20655u},
      {{PathSeg::move(123456.78, 0.01), PathSeg::line(0.005, -0.005)}, 5, 0xc00034fcu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plan::digest(c.path, c.dash), c.digest) << std::hex << c.digest;
  }
  // Relative to an origin: the digest of the path moved there.
  const std::vector<PathSeg> moved{PathSeg::move(110.5, 220.25), PathSeg::line(130, 220.25),
                                   PathSeg::line(130, 159.875), close};
  EXPECT_EQ(plan::digest_from(moved, 1, 100, 200), 0x8a2685b8u);
}

plan::ShapeSpec rect(std::string name, double x, double y, double w, double h,
                     std::optional<plan::Colour> fill) {
  plan::ShapeSpec s;
  s.name = std::move(name);
  s.x = x, s.y = y, s.w = w, s.h = h;
  s.fill = fill;
  return s;
}

plan::ShapeSpec text(std::string name, double x, double y, double w, double h) {
  auto s = rect(std::move(name), x, y, w, h, std::nullopt);
  s.kind = plan::ShapeKind::Text;
  s.text = plan::TextStyle{};
  s.text->align = 2;
  return s;
}

// A scene from outside may carry NaN or huge coordinates: the digest and
// the opacity names convert to integers without undefined behaviour, and
// equal paths still name alike.
TEST(ShapePlan, NonFiniteAndHugeCoordinatesNameWithoutOverflow) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<PathSeg> wild{PathSeg::move(nan, inf), PathSeg::line(-inf, 1e300),
                                  PathSeg::quad(-1e300, nan, 1.7976931348623157e308, 0)};
  EXPECT_EQ(plan::digest(wild, 1), plan::digest(wild, 1));
  EXPECT_NE(plan::digest(wild, 1), plan::digest({PathSeg::move(0, 0)}, 1));
  Element e = element("seg", ElementKind::Other, {nan, inf, -inf, 1e300});
  e.fill = Paint::rgb("#336699");
  e.fill_opacity = nan;
  e.path = wild;
  const auto shapes = plan::shapes(scene_of({e}), 0, 0);
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].kind, plan::ShapeKind::Freeform);
}

TEST(ShapePlanPasses, LabelCapTakesBackgroundsAndLeadersAlong) {
  std::vector<plan::ShapeSpec> specs;
  for (int series = 0; series < 5; ++series) {
    for (int p = 0; p < 50; ++p) {
      const std::string key = std::to_string(series) + "-" + std::to_string(p);
      specs.push_back(rect("dataLabelBackground-" + key + "#o500", 0, 0, 1, 1, 1));
      specs.push_back(text("dataLabel-" + key, 0, 0, 1, 1));
      specs.push_back(rect("leadline-" + key, 0, 0, 1, 0, std::nullopt));
    }
  }
  plan::cap_labels(specs);
  std::size_t labels = 0, backgrounds = 0, leaders = 0;
  for (const auto& s : specs) {
    labels += s.name.rfind("dataLabel-", 0) == 0;
    backgrounds += s.name.rfind("dataLabelBackground-", 0) == 0;
    leaders += s.name.rfind("leadline-", 0) == 0;
  }
  EXPECT_LE(labels, 200u);
  EXPECT_EQ(backgrounds, labels);
  EXPECT_EQ(leaders, labels);

  // A scene whose engine already left labels out is not capped again.
  Scene s;
  for (int i = 0; i < 250; ++i) {
    auto e = element("dataLabel-0-" + std::to_string(i), ElementKind::DataLabel, {0, 0, 1, 1});
    e.visible = i < 180;
    s.elements.push_back(e);
  }
  EXPECT_EQ(plan::scene_cap(s), std::make_pair(std::size_t{180}, std::size_t{250}));
  for (auto& e : s.elements) e.visible = true;
  EXPECT_EQ(plan::scene_cap(s), std::nullopt);
}

TEST(ShapePlanPasses, FoldsBackgroundsAndWidensLabels) {
  std::vector<plan::ShapeSpec> specs{
      rect("dataLabelBackground-0-0", 10, 10, 30, 14, 255), text("dataLabel-0-0", 12, 12, 20, 10),
      rect("dataLabelBackground-0-1", 0, 0, 5, 5, std::nullopt), text("dataLabel-0-1", 1, 1, 2, 2)};
  specs[3].text->rotation = 90;
  plan::fold_label_backgrounds(specs);
  ASSERT_EQ(specs.size(), 2u);
  EXPECT_EQ(specs[0].name, "dataLabel-0-0");
  EXPECT_EQ(specs[0].fill, 255u);
  EXPECT_DOUBLE_EQ(specs[0].w, 30);
  EXPECT_DOUBLE_EQ(specs[0].text->insets[0], 2);
  EXPECT_DOUBLE_EQ(specs[0].text->insets[2], 8);

  // Two stacked segments of one category form a column: the label takes the
  // segment's width.
  std::vector<plan::ShapeSpec> bars{rect("segment-0-0", 0, 50, 40, 50, 1),
                                    rect("segment-1-0", 0, 0, 40, 50, 2),
                                    text("dataLabel-0-0", 10, 70, 20, 10)};
  plan::band_labels(bars);
  EXPECT_DOUBLE_EQ(bars[2].x, 0);
  EXPECT_DOUBLE_EQ(bars[2].w, 40);
}

TEST(ShapePlanPasses, BandsLabelsOnlyWhereOneNeighbourLinesUp) {
  // A label takes its segment's height when another segment of its category
  // (else of its series) shares the segment's row, its width when one shares
  // the column, and nothing when both or neither do.
  struct Case {
    const char* name;
    std::vector<plan::ShapeSpec> segments;
    double x, y, w, h;  // the label afterwards (it starts at 10, 5, 20, 10)
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases{
      {"a row of one series",
       {rect("segment-0-0", 0, 0, 40, 20, 1), rect("segment-1-0", 50, 0, 40, 20, 1)},
       10,
       0,
       20,
       20},
      {"a neighbour 0.02 off the row",
       {rect("segment-0-0", 0, 0, 40, 20, 1), rect("segment-1-0", 50, 0.02, 40, 20, 1)},
       10,
       5,
       20,
       10},
      {"a neighbour within 0.01 of the row",
       {rect("segment-0-0", 0, 0, 40, 20, 1), rect("segment-1-0", 50, 0.009, 40, 20, 1)},
       10,
       0,
       20,
       20},
      {"row and column neighbours",
       {rect("segment-0-0", 0, 0, 40, 20, 1), rect("segment-1-0", 50, 0, 40, 20, 1),
        rect("segment-2-0", 0, 30, 40, 20, 1)},
       10,
       5,
       20,
       10},
      {"a neighbour without a place",
       {rect("segment-0-0", 0, 0, 40, 20, 1), rect("segment-1-0", nan, nan, 40, 20, 1),
        rect("segment-2-0", 50, 0, 40, 20, 1)},
       10,
       0,
       20,
       20},
  };
  // Each case alone, and again among a dozen more segments of the series
  // that share neither row nor column with any: a small group is searched
  // one by one, a large one through its sorted order, with equal answers.
  for (const auto& c : cases) {
    for (const bool crowded : {false, true}) {
      std::vector<plan::ShapeSpec> specs = c.segments;
      if (crowded) {
        for (int k = 0; k < 12; ++k)
          specs.push_back(rect("segment-" + std::to_string(10 + k) + "-0", 1000.0 + 50 * k,
                               1000.0 + 30 * k, 41 + k, 21 + k, 1));
      }
      specs.push_back(text("dataLabel-0-0", 10, 5, 20, 10));
      plan::band_labels(specs);
      const auto& label = specs.back();
      EXPECT_EQ((std::vector<double>{label.x, label.y, label.w, label.h}),
                (std::vector<double>{c.x, c.y, c.w, c.h}))
          << c.name << (crowded ? " (crowded)" : "");
    }
  }

  // Thousands of categories of one series in a row: every label still finds
  // its neighbours along the row.
  std::vector<plan::ShapeSpec> row;
  for (int i = 0; i < 3000; ++i)
    row.push_back(rect("segment-" + std::to_string(i) + "-0", 3.0 * i, 0, 2, 20, 1));
  for (int i = 0; i < 3000; i += 1499)
    row.push_back(text("dataLabel-" + std::to_string(i) + "-0", 3.0 * i, 5, 2, 10));
  plan::band_labels(row);
  for (std::size_t k = 3000; k < row.size(); ++k) {
    EXPECT_DOUBLE_EQ(row[k].y, 0) << row[k].name;
    EXPECT_DOUBLE_EQ(row[k].h, 20) << row[k].name;
  }
}

TEST(ShapePlanPasses, MergesSegmentsOfOneSeriesColour) {
  std::vector<plan::ShapeSpec> specs;
  for (int i = 0; i < 3; ++i) {
    auto s = rect("segment-" + std::to_string(i) + "-7", i * 50.0, 0, 40, 80, 10053171u);
    s.line = std::make_pair(16777215u, 1.0);
    specs.push_back(s);
  }
  specs.push_back(rect("segment-9-7", 200, 0, 40, 80, 255u));
  specs.push_back(rect("segment-10-7", 250, 0, 40, 80, 255u));
  plan::series_freeforms(specs);
  ASSERT_EQ(specs.size(), 2u);
  EXPECT_EQ(specs[0].kind, plan::ShapeKind::Freeform);
  EXPECT_EQ(specs[0].name.rfind("segments-7-0#", 0), 0u) << specs[0].name;
  EXPECT_EQ(specs[0].path->size(), 17u);
  EXPECT_EQ(specs[0].line, std::nullopt);
  EXPECT_DOUBLE_EQ(specs[0].x, 0.5);
  EXPECT_EQ(specs[1].name.rfind("segments-7-1#", 0), 0u);
  EXPECT_EQ(specs[1].path->size(), 11u);
}

// The names that carry a fade, a gradient or a path's digest read as printf
// writes them ("%03lld" thousandths, "%06x" colours, "%08x" digests), and
// each shape's colours are its paints' own, however many colours a long
// chart repeats and in whatever order.
TEST(ShapePlan, NamesAndColoursOfManyShapesReadAsEachAlone) {
  const char* fills[] = {"#336699", "#ffffff", "#000000", "#FF0000", "#00ff00",
                         "#0000FF", "#123456", "#12345G", "#abcdef", "#ABCDEF"};
  const double opacities[] = {0.0, 0.0004, 0.0005, 0.05, 0.5, 0.994, 0.995, 1.0};
  std::vector<Element> elements;
  for (int i = 0; i < 400; ++i) {
    auto e =
        element("segment-" + std::to_string(i) + "-1", ElementKind::Segment, {i * 1.0, 2, 3, 4});
    e.fill = Paint::rgb(fills[(i * 7) % 10]);
    if (i % 3 == 0) e.stroke = Paint::rgb(fills[(i * 3) % 10]);
    e.fill_opacity = opacities[i % 8];
    if (i % 5 == 0) e.gradient = plv_pptx_scene::Gradient{fills[i % 10], fills[(i + 4) % 10]};
    if (i % 4 == 0) {
      e.path = std::vector<PathSeg>{PathSeg::move(i * 0.37, 1), PathSeg::line(i * 1.5, 2 * i)};
    }
    elements.push_back(e);
  }
  const auto specs = plan::shapes(scene_of(elements), 10, 20);
  ASSERT_EQ(specs.size(), elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const Element& e = elements[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(specs[i].fill, plan::hex_to_bgr(*e.fill->rgb_text));
    if (e.stroke) {
      const auto line = plan::hex_to_bgr(*e.stroke->rgb_text);
      EXPECT_EQ(specs[i].line.has_value(), line.has_value());
      if (line && specs[i].line) {
        EXPECT_EQ(specs[i].line->first, *line);
      }
    } else {
      EXPECT_EQ(specs[i].line, std::nullopt);
    }
    std::string name = e.id;
    char buf[64];
    const auto top = plan::hex_to_bgr(e.gradient ? e.gradient->top : "");
    const auto bottom = plan::hex_to_bgr(e.gradient ? e.gradient->bottom : "");
    if (top && bottom) {
      std::snprintf(buf, sizeof buf, "#g%06x%06x", *top, *bottom);
      name += buf;
    }
    if (specs[i].fill && *e.fill_opacity < 0.995) {
      std::snprintf(buf, sizeof buf, "#o%03lld",
                    static_cast<long long>(std::llround(*e.fill_opacity * 1000)));
      name += buf;
    }
    if (e.path) {
      std::snprintf(buf, sizeof buf, "#%08x", plan::digest(*e.path, 1));
      name += buf;
    }
    EXPECT_EQ(specs[i].name, name);
  }
}

// Fields of two shape records, all of them.
void expect_same_shape(const plan::ShapeSpec& a, const plan::ShapeSpec& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.y, b.y);
  EXPECT_EQ(a.w, b.w);
  EXPECT_EQ(a.h, b.h);
  EXPECT_EQ(a.fill, b.fill);
  EXPECT_EQ(a.line, b.line);
  EXPECT_EQ(a.dash, b.dash);
  EXPECT_EQ(a.opacity, b.opacity);
  EXPECT_EQ(a.path, b.path);
  EXPECT_EQ(a.adjust, b.adjust);
  EXPECT_EQ(a.gradient, b.gradient);
  EXPECT_EQ(a.chart_x, b.chart_x);
  EXPECT_EQ(a.chart_y, b.chart_y);
  ASSERT_EQ(a.text.has_value(), b.text.has_value());
  if (a.text) {
    EXPECT_EQ(a.text->text, b.text->text);
    EXPECT_EQ(a.text->font, b.text->font);
    EXPECT_EQ(a.text->size, b.text->size);
    EXPECT_EQ(a.text->colour, b.text->colour);
    EXPECT_EQ(a.text->align, b.text->align);
    EXPECT_EQ(a.text->rotation, b.text->rotation);
    EXPECT_EQ(a.text->bold, b.text->bold);
    EXPECT_EQ(a.text->wrap, b.text->wrap);
  }
}

// A scene long enough to be planned in parts side by side plans as its
// elements planned one by one, in order, with the hidden and undrawn
// elements left out wherever a part starts or ends; so it does planned in
// place by a caller alone on one core.
TEST(ShapePlan, AScenePlannedInPartsIsItsElementsPlannedInTurn) {
  for (const std::size_t count : {std::size_t{16383}, std::size_t{16384}, std::size_t{40001}}) {
    std::vector<Element> elements;
    elements.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      const bool label = k % 3 == 0;
      auto e = element((label ? "totalLabel-" : "segment-") + std::to_string(k) + "-1",
                       label ? ElementKind::Total : ElementKind::Segment,
                       {k * 0.25, 1e-3 * static_cast<double>(k), 3, 4});
      e.fill = Paint::rgb(k % 2 ? "#336699" : "#ffffff");
      if (label) {
        e.text.emplace().content = std::to_string(k);
        e.text->align = k % 4 ? "center" : "right";
      }
      if (k % 8191 == 0 || k % 8192 == 0 || k % 8192 == 8191) e.visible = false;
      if (k % 1000 == 7) e.kind = ElementKind::Axis;
      if (k % 997 == 3) e.path = std::vector<PathSeg>{PathSeg::move(k, 1), PathSeg::close()};
      elements.push_back(std::move(e));
    }
    std::vector<plan::ShapeSpec> one_by_one;
    for (const Element& e : elements) {
      for (auto& s : plan::shapes(scene_of({e}), 5, 6)) one_by_one.push_back(std::move(s));
    }
    const Scene scene = scene_of(elements);
    plv_test::on_all_cores_and_on_one([&] {
      const auto whole = plan::shapes(scene, 5, 6);
      ASSERT_EQ(whole.size(), one_by_one.size()) << count;
      for (std::size_t i = 0; i < whole.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << count << " shape " << i);
        expect_same_shape(whole[i], one_by_one[i]);
        if (::testing::Test::HasFailure()) break;
      }
    });
  }
}

// A long chart's groups merged side by side give the shapes, names and
// order that merging them one by one gives: several fills a series (so a
// series' later groups are numbered after its earlier ones), white-lined
// bars, lone segments, other shapes between them and a frame away from the
// origin. On one core the caller merges every group itself, with one
// scratch kept from group to group: the same shapes again.
TEST(ShapePlanPasses, GroupsMergedSideBySideAreThoseMergedInTurn) {
  for (const int categories : {3, 700, 6000}) {
    std::vector<plan::ShapeSpec> specs;
    auto frame = rect("frame", 7, 9, 900, 500, std::nullopt);
    frame.chart_x = 3.25, frame.chart_y = -1.5;
    specs.push_back(frame);
    for (int c = 0; c < categories; ++c) {
      for (int series = 0; series < 5; ++series) {
        const plan::Colour fill = series == 4 && c % 3 == 0 ? 255u : 10053171u + series;
        auto seg = rect("segment-" + std::to_string(c) + "-" + std::to_string(series),
                        c * 0.75 + series * 0.125, 100.0 - (c * 7 + series) % 40, 0.5,
                        (c * 13 + series) % 40 + 0.25, fill);
        seg.chart_x = seg.x - 5 + series, seg.chart_y = seg.y + 2;
        if (series == 1) seg.line = std::make_pair(16777215u, 0.5 + c % 3);
        // A lone segment of its fill, and one that is dashed, merge with none.
        if (series == 2 && c == categories / 2) seg.fill = 65280u;
        if (series == 3 && c % 11 == 5) seg.dash = 4;
        specs.push_back(std::move(seg));
      }
      if (c % 9 == 0) specs.push_back(text("totalLabel-" + std::to_string(c), c * 0.75, 1, 2, 3));
    }
    std::vector<plan::ShapeSpec> in_turn = specs;
    plan::series_freeforms(in_turn, std::numeric_limits<std::size_t>::max());
    ASSERT_GT(in_turn.size(), 5u);
    plv_test::on_all_cores_and_on_one([&] {
      std::vector<plan::ShapeSpec> side_by_side = specs, by_default = specs;
      plan::series_freeforms(side_by_side, 0);
      plan::series_freeforms(by_default);
      for (const auto* other : {&side_by_side, &by_default}) {
        ASSERT_EQ(other->size(), in_turn.size()) << categories;
        for (std::size_t i = 0; i < in_turn.size(); ++i) {
          SCOPED_TRACE(::testing::Message() << categories << " categories, shape " << i);
          expect_same_shape((*other)[i], in_turn[i]);
          if (::testing::Test::HasFailure()) return;
        }
      }
    });
    if (::testing::Test::HasFailure()) return;
  }
}

// Up to the cap of data labels a plan keeps every shape; one more and the
// cap leaves some out.
TEST(ShapePlanPasses, LabelCapStartsPastTheCap) {
  for (const int count : {200, 201}) {
    std::vector<plan::ShapeSpec> specs;
    for (int p = 0; p < count; ++p) {
      specs.push_back(
          text("dataLabel-" + std::to_string(p % 3) + "-" + std::to_string(p), 0, 0, 1, 1));
      specs.push_back(text("totalLabel-" + std::to_string(p), 0, 0, 1, 1));
    }
    plan::cap_labels(specs);
    std::size_t labels = 0;
    for (const auto& s : specs) labels += s.name.rfind("dataLabel-", 0) == 0;
    if (count == 200) {
      EXPECT_EQ(labels, 200u);
    } else {
      EXPECT_LT(labels, 201u);
    }
    EXPECT_EQ(specs.size(), labels + static_cast<std::size_t>(count));
  }
}

// What a pass reads and may change of the shapes, one line a shape.
std::string listing(const std::vector<plan::ShapeSpec>& specs) {
  std::string out;
  for (const auto& s : specs) {
    out += s.name + " " + std::to_string(s.x) + " " + std::to_string(s.y) + " " +
           std::to_string(s.w) + " " + std::to_string(s.h) + " " +
           (s.fill ? std::to_string(*s.fill) : "-");
    if (s.text) {
      for (const double inset : s.text->insets) out += " " + std::to_string(inset);
    }
    out += "\n";
  }
  return out;
}

// What `shapes` notes of a scene tells which later passes have anything to
// do: the data labels to cap (unless the scene capped them itself), the
// backgrounds to fold, the centred labels to widen to their bars. Where it
// tells of none, the pass leaves the shapes as they are; where it tells of
// some, the pass changes them. So it is for a long scene planned in parts
// side by side and for one planned in place on one core, its labels in a
// later part than its first.
TEST(ShapePlanPasses, WhatShapesNoteTellsWhichPassesHaveWork) {
  auto box = [](std::string id, ElementKind kind, plv_pptx_scene::Rect r, const char* fill) {
    auto e = element(std::move(id), kind, r);
    if (fill != nullptr) e.fill = Paint::rgb(fill);
    return e;
  };
  auto label = [&](std::string id, plv_pptx_scene::Rect r, const char* align) {
    auto e = box(std::move(id), ElementKind::DataLabel, r, nullptr);
    e.text.emplace().content = "12";
    e.text->align = align;
    return e;
  };
  auto many_labels = [&](int count, int hidden) {
    std::vector<Element> out;
    for (int i = 0; i < count; ++i) {
      out.push_back(label("dataLabel-0-" + std::to_string(i), {i * 3.0, 0, 2, 2}, "left"));
      out.back().visible = i >= hidden;
    }
    return out;
  };
  const struct {
    const char* name;
    std::vector<Element> elements;
    bool capping, backgrounds, bandable;
  } cases[] = {
      {"bars and totals",
       {box("segment-0-0", ElementKind::Segment, {0, 50, 40, 50}, "#336699"),
        box("segment-1-0", ElementKind::Segment, {0, 0, 40, 50}, "#336699"),
        label("totalLabel-0", {10, 70, 20, 10}, "center")},
       false,
       false,
       false},
      {"a centred label on a column",
       {box("segment-0-0", ElementKind::Segment, {0, 50, 40, 50}, "#336699"),
        box("segment-1-0", ElementKind::Segment, {0, 0, 40, 50}, "#112233"),
        label("dataLabel-0-0", {10, 70, 20, 10}, "center")},
       false,
       false,
       true},
      {"a label on a background",
       {box("dataLabelBackground-0-0", ElementKind::Other, {10, 10, 30, 14}, "#ff0000"),
        label("dataLabel-0-0", {12, 12, 20, 10}, "left")},
       false,
       true,
       false},
      {"more labels than the cap", many_labels(250, 0), true, false, false},
      {"labels the scene capped", many_labels(300, 40), false, false, false},
  };
  for (const auto& c : cases) {
    for (const bool crowded : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.name << (crowded ? ", crowded" : ""));
      std::vector<Element> elements;
      if (crowded) {
        // Bars of a series of their own, each its own category, apart from
        // everything else: enough for the scene to be planned in parts.
        for (int k = 0; k < 16400; ++k)
          elements.push_back(box("segment-" + std::to_string(100 + k) + "-9", ElementKind::Segment,
                                 {1000.0 + 3 * k, 500, 2, 1.0 + k % 7}, "#00ff00"));
      }
      elements.insert(elements.end(), c.elements.begin(), c.elements.end());
      const Scene scene = scene_of(std::move(elements));
      plv_test::on_all_cores_and_on_one([&] {
        plan::Found found;
        const auto specs = plan::shapes(scene, 5, 6, found);
        EXPECT_EQ(listing(specs), listing(plan::shapes(scene, 5, 6)));
        EXPECT_EQ(found.scene_cap(), plan::scene_cap(scene));
        EXPECT_EQ(found.capping(), c.capping);
        EXPECT_EQ(found.backgrounds, c.backgrounds);
        EXPECT_EQ(found.bandable, c.bandable);
        auto capped = specs, folded = specs, banded = specs;
        plan::cap_labels(capped);
        plan::fold_label_backgrounds(folded);
        plan::band_labels(banded);
        // The scene's own cap stands in for the plan's.
        if (!found.scene_cap()) {
          EXPECT_EQ(listing(capped) != listing(specs), c.capping);
        }
        EXPECT_EQ(listing(folded) != listing(specs), c.backgrounds);
        EXPECT_EQ(listing(banded) != listing(specs), c.bandable);
      });
    }
  }
}

TEST(ZOrder, MovesAroundTheLongestOrderedStretch) {
  using plan::Z;
  struct Case {
    std::vector<std::string> current, target;
    std::vector<std::pair<std::string, Z>> moves;
  };
  const std::vector<Case> cases{
      {{"a", "b", "c"}, {"a", "b", "c"}, {}},
      {{"a", "b", "c"}, {"c", "a", "b"}, {{"c", Z::Back}}},
      {{"a", "b", "c"}, {"b", "c", "a"}, {{"a", Z::Front}}},
      {{"a", "b", "c", "d"},
       {"d", "c", "b", "a"},
       {{"c", Z::Front}, {"b", Z::Front}, {"a", Z::Front}}},
      {{"a", "b", "c", "d"}, {"b", "a", "d", "c"}, {{"b", Z::Back}, {"c", Z::Front}}},
      {{"a", "b"}, {"a"}, {}},
      {{"a"}, {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(plan::z_moves_for_order(c.current, c.target), c.moves);
}

}  // namespace plan_test
