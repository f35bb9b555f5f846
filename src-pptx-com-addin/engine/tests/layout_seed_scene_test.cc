/*
 * Checks the step from a laid-out document to a scene: scene_of turns the solution into elements
 * with ids, kinds, bounds and fills, and layout_info turns the solver's passes into diagnostics.
 * Lengths in the scene are the layout's lengths times 0.75. Three tests lay out real documents
 * first, and the last builds a Solved by hand to reach states that are awkward to produce
 * otherwise.
 */
#include "plv_pptx_engine/chart/seed_scene.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/seed/lay_out.h"

namespace plv_pptx_engine::seed {
namespace layout_seed_scene_test {

using plv_pptx_scene::ElementKind;

// One instance serves the whole process, because the scene step takes a pointer to its metrics
// after the layout step has used the rest.
const document::Measurements& defaults() {
  static const document::Measurements m = document::default_measurements();
  return m;
}

// Uses EXPECT and an empty scene on failure, since ASSERT can't be used in a function that returns
// a value. Callers then fail on the elements they look for.
plv_pptx_scene::Scene scene_for(const plv_json::Value& doc) {
  const auto& m = defaults();
  const auto laid = lay_out(doc, m.layout, true, &m.samples, m.metrics, nullptr, default_options());
  EXPECT_TRUE(laid.has_value());
  if (!laid) return plv_pptx_scene::Scene{};
  return scene_of("c1", doc, *laid, &m.metrics, nullptr);
}

// Returns the first match or null. The pointer refers into the scene's own list, so the scene must
// outlive it and stay unchanged.
const plv_pptx_scene::Element* find(const plv_pptx_scene::Scene& s, std::string_view id) {
  for (const auto& e : s.elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

TEST(LayoutSeedScene, DefaultDocumentElementsAndDiagnostics) {
  const plv_json::Value doc = document::default_document();
  const auto& m = defaults();
  const auto laid = lay_out(doc, m.layout, true, &m.samples, m.metrics, nullptr, default_options());
  ASSERT_TRUE(laid.has_value());
  const auto scene = scene_of("c1", doc, *laid, &m.metrics, nullptr);
  EXPECT_EQ(scene.producer, kSeedProducer);
  // The size is the scaled canvas: 800 * 0.75 = 600 and 450 * 0.75 = 337.5.
  EXPECT_EQ(scene.width, 600);
  EXPECT_EQ(scene.height, 337.5);
  ASSERT_FALSE(scene.elements.empty());
  // The plot area comes first in the element list, ahead of the legend, axes and segments.
  const auto& plot = scene.elements.front();
  EXPECT_EQ(plot.id, "plotArea");
  EXPECT_EQ(plot.kind, ElementKind::PlotArea);
  EXPECT_EQ(plot.bounds.x, laid->solved.plot.x * 0.75);
  EXPECT_EQ(plot.bounds.h, laid->solved.plot.h * 0.75);

  const auto* legend = find(scene, "legend");
  ASSERT_NE(legend, nullptr);
  EXPECT_EQ(legend->kind, ElementKind::Legend);
  const auto* axis = find(scene, "axis:left");
  ASSERT_NE(axis, nullptr);
  EXPECT_EQ(axis->side, plv_pptx_scene::Side::Left);

  // Segments in category then series order, coloured, keyed by their id.
  const auto* first = find(scene, "seg:0:0");
  const auto* second = find(scene, "seg:0:1");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Both pointers lead into the same list, so comparing them compares the elements' places in it.
  EXPECT_LT(first, second);
  EXPECT_LT(second, find(scene, "seg:1:0"));
  EXPECT_EQ(first->key, "seg:0:0");
  EXPECT_EQ(first->series, 0u);
  EXPECT_EQ(second->series, 1u);
  ASSERT_TRUE(first->fill.has_value());
  EXPECT_EQ(first->fill->rgb_text, "#8B0000");
  EXPECT_TRUE(first->visible);

  EXPECT_EQ(scene.layout.renders, laid->solved.passes);
  EXPECT_EQ(scene.layout.settled, true);
  EXPECT_FALSE(scene.layout.history_dependent);
  // The sizes agree here because no pass of this document is an alternate one; alternates would be
  // left out of the trace.
  ASSERT_EQ(scene.layout.trace.size(), laid->solved.renders.size());
  const auto& left = scene.layout.trace.back().stacks.at(plv_pptx_scene::Side::Left);
  ASSERT_EQ(left.size(), laid->solved.left.items.size());
  EXPECT_EQ(left[0].id, "boundPadding");
  EXPECT_EQ(left[0].distance, laid->solved.left.items[0].size * 0.75);
}

// A waterfall total is a segment with a fill but no series, so code that reads the series of a
// segment must allow for its absence. A connector's id is its key with "annotation:" in front.
TEST(LayoutSeedScene, WaterfallTotalsAndConnectors) {
  const auto doc = document::document_for("waterfall");
  ASSERT_TRUE(doc.has_value());
  const auto scene = scene_for(*doc);
  bool total = false;
  bool connector = false;
  for (const auto& e : scene.elements) {
    if (e.id.starts_with("seg:") && e.id.ends_with(":total")) {
      total = true;
      EXPECT_FALSE(e.series.has_value());
      EXPECT_TRUE(e.fill.has_value());
    }
    if (e.id.starts_with("annotation:waterfall-connector-")) {
      connector = true;
      EXPECT_EQ(e.kind, ElementKind::Annotation);
      EXPECT_EQ("annotation:" + *e.key, e.id);
    }
  }
  // Without these two flags the loop would pass on a scene that had neither totals nor connectors.
  EXPECT_TRUE(total);
  EXPECT_TRUE(connector);
}

// Area charts keep their segments in the scene but mark them invisible, whereas a hidden text box
// is left out altogether.
TEST(LayoutSeedScene, AreaSegmentsAreHiddenAndTextBoxesJoinLines) {
  plv_json::Value doc = document::default_document();
  doc["chartType"] = "stackedArea";
  doc["multilines"] = plv_json::must_parse(R"([
      {"id":"note","text":"<div>One</div><div>Two</div>","leftXPercentage":0.5,
       "topYPercentage":0.25,"positionRelativeTo":"fullChart","width":100},
      {"id":"gone","text":"x","visible":false,"leftXPercentage":0,"topYPercentage":0}])");
  const auto scene = scene_for(doc);
  const auto* box = find(scene, "textbox:note");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->kind, ElementKind::TextBox);
  ASSERT_TRUE(box->text.has_value());
  // The markup is dropped and the two lines are joined with nothing between them.
  EXPECT_EQ(box->text->content, "OneTwo");
  // Half of the 800 px canvas is 400, less 4 on the left, which scales to 297. The width of 100
  // grows by 8 to 108, which scales to 81.
  EXPECT_EQ(box->bounds.x, (400 - 4) * 0.75);
  EXPECT_EQ(box->bounds.w, 108 * 0.75);
  EXPECT_EQ(find(scene, "textbox:gone"), nullptr);
  for (const auto& e : scene.elements) {
    if (e.kind == ElementKind::Segment) {
      EXPECT_FALSE(e.visible) << e.id;
    }
  }
}

// The first of three passes is an alternate, so the trace holds two entries and trace[0] describes
// renders[1]. The render count of 2 matches the passes field, not the length of renders.
TEST(LayoutSeedScene, AlternatePassesStayOutOfTheTrace) {
  solver::Solved s;
  s.renders.resize(3);
  s.renders[0].alternate = true;
  s.renders[1].all_requests["top"] = {{"value-axis-top-label", 8}};
  s.renders[2].all_requests["middle"] = {{"x", 4}};
  s.passes = 2;
  s.converged = false;
  s.unported = {"a"};
  const auto info = layout_info(s);
  EXPECT_EQ(info.renders, 2u);
  EXPECT_EQ(info.settled, false);
  EXPECT_TRUE(info.history_dependent);
  ASSERT_EQ(info.trace.size(), 2u);
  // Request amounts are scaled like other lengths: 8 * 0.75 = 6.
  EXPECT_EQ(info.trace[0].requests.at(plv_pptx_scene::Side::Top)[0].amount, 6);
  // An edge name other than the four counts as right.
  EXPECT_EQ(info.trace[1].requests.at(plv_pptx_scene::Side::Right)[0].id, "x");
  EXPECT_EQ(info.unported, (std::vector<std::string>{"a"}));
}

}  // namespace layout_seed_scene_test
}  // namespace plv_pptx_engine::seed
