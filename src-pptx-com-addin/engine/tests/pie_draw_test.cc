/*
 * Builds small pie documents with Fixture, draws them with pie::draw and compares the scene
 * elements with pie::layout run on the same inputs and frame. Layout works in pixels and the scene
 * in points, so expected positions are scaled by 0.75. Elements are picked out by id, such as
 * slice-0 or dataLabel-0-1, whose last number is the slice's index. Arc flattening and the fitting
 * of centre text are called directly, without a drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pie_fixture.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/pie/draw.h"
#include "plv_pptx_engine/pie/labels.h"
#include "plv_pptx_engine/pie/layout.h"
#include "plv_pptx_engine/pie/texts.h"

namespace pie = plv_pptx_engine::pie;
namespace scene = plv_pptx_scene;
using pie_test::Fixture;
using pie_test::pie_doc;
using plv_json::Value;

namespace pie_draw_test {

constexpr double kPi = 3.141592653589793;

// Returns a pointer into the given vector, so the vector must outlive it and stay unchanged. The
// first match wins, and an unknown id gives nullptr, which some tests use to prove that an element
// is absent.
const scene::Element* find(const std::vector<scene::Element>& elements, const std::string& id) {
  for (const auto& e : elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

TEST(PieDrawArc, SegmentsEndOnTheCircle) {
  struct Case {
    double from;
    double to;
    std::size_t segments;
  };
  // The counts fit one curve per 30 degrees of sweep: a full turn takes 12 and a quarter 3. Sweeps
  // shorter than that, even an empty one from 1 to 1, still give one segment, and the sweep from
  // pi to 0 runs backwards.
  const Case cases[] = {{0, 2 * kPi, 12}, {0, kPi / 2, 3}, {kPi, 0, 6}, {1, 1, 1}, {0, 0.1, 1}};
  for (const Case& c : cases) {
    std::vector<scene::PathSeg> path;
    pie::arc(path, {10, 20}, c.from, c.to, 50);
    // Fatal on purpose: the step below is derived from this count, and path.back() needs a path
    // that isn't empty.
    ASSERT_EQ(path.size(), c.segments) << c.from << " " << c.to;
    const double step = (c.to - c.from) / static_cast<double>(c.segments);
    for (const auto& seg : path) {
      EXPECT_EQ(seg.op, scene::PathSeg::Op::Quad);
      EXPECT_NEAR(std::hypot(seg.x - 10, seg.y - 20), 50, 1e-9);
      // A quadratic curve touches the circle at both ends when its control point lies where the
      // two tangents cross, at radius / cos(half the step). For 30 degree steps that is 50 /
      // cos(15 degrees), about 51.76. The step is negative for a backward sweep, which cosine
      // ignores.
      EXPECT_NEAR(std::hypot(seg.cx - 10, seg.cy - 20), 50 / std::cos(step * 0.5), 1e-9);
    }
    // Angles start at 12 o'clock and grow clockwise while y grows downward, hence sine for x and
    // minus cosine for y. An end at pi/2 lands on (60, 20), which is 3 o'clock.
    EXPECT_NEAR(path.back().x, 10 + 50 * std::sin(c.to), 1e-9);
    EXPECT_NEAR(path.back().y, 20 - 50 * std::cos(c.to), 1e-9);
  }
}

TEST(PieDrawSlices, PathsStrokesAndExplode) {
  // Values 1, 1 and 2 give spans of a quarter, a quarter and a half turn. The explode list has one
  // entry, so slices 1 and 2 stay in place.
  Fixture f(pie_doc(R"([["A", 1], ["B", 1], ["C", 2]])",
                    R"({"pie": {"explode": [1], "line": {"width": 2, "color": "#123456"},
                        "overrides": {"1": {"strokeWidth": 0}}, "seriesStrokes": [null, null, "#ff0000"],
                        "innerRadiusRatio": 0.5}})"));
  const auto out = pie::draw(f.inputs, f.frame);
  const auto laid = pie::layout(f.inputs, f.frame);
  const auto& g = laid.geometry;
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[0].id, "slice-0");
  EXPECT_EQ(out[1].id, "slice-1");
  EXPECT_EQ(out[2].id, "slice-2");

  // Slice 0 spans [0, pi/2] and moves 20 px along 1:30.
  const double dx = std::cos(-kPi / 4) * 20;
  // The middle of the slice is pi/4 clockwise from the top; taking off pi/2 turns it into the
  // usual angle from the x axis, -pi/4. The shift is about 14.14 px right and 14.14 px up.
  const double dy = std::sin(-kPi / 4) * 20;
  // The bounds are the box of the whole shifted circle, not of the wedge, so width is twice the
  // radius even for a quarter slice.
  EXPECT_NEAR(out[0].bounds.x, (g.cx + dx - g.radius) * 0.75, 1e-9);
  EXPECT_NEAR(out[0].bounds.y, (g.cy + dy - g.radius) * 0.75, 1e-9);
  EXPECT_NEAR(out[0].bounds.w, 2 * g.radius * 0.75, 1e-9);
  EXPECT_EQ(out[0].stroke_width_pt, 2 * 0.75);
  ASSERT_TRUE(out[0].stroke);
  // The null entry for this slice in seriesStrokes leaves the pie's line colour in force; slice 2
  // has its own entry, which wins over it.
  EXPECT_EQ(out[0].stroke, plv_pptx_engine::paint::paint("#123456"));
  EXPECT_FALSE(out[1].stroke);  // a zero override beats the pie's line width
  EXPECT_EQ(out[2].stroke, plv_pptx_engine::paint::paint("#ff0000"));

  // Donut path: inner point, outer point, outer arc, inner point, inner arc, close.
  const auto& path = *out[2].path;
  EXPECT_EQ(path.front().op, scene::PathSeg::Op::Move);
  // Slice 2 starts at pi, so its path begins straight below the centre, on the edge of the hole.
  EXPECT_NEAR(path.front().x, g.cx * 0.75 + g.inner * std::sin(kPi) * 0.75, 1e-9);
  EXPECT_NEAR(path.front().y, (g.cy - g.inner * std::cos(kPi)) * 0.75, 1e-9);
  EXPECT_EQ(path.back().op, scene::PathSeg::Op::Close);
  // Half a turn takes six curves on the outer arc and six on the inner one. With the move, two
  // straight lines and the close that makes 16.
  EXPECT_EQ(path.size(), 1u + 1 + 6 + 1 + 6 + 1);
}

TEST(PieDrawSlices, NothingToDraw) {
  for (const char* rows : {R"([["A", 0], ["B", -1]])", R"([["A", "x"]])"}) {
    Fixture f(pie_doc(rows));
    EXPECT_TRUE(pie::draw(f.inputs, f.frame).empty()) << rows;
  }
  // Side paddings of 300 and 300 use up the 600 px canvas, so a valid slice has no width left to
  // be drawn in.
  Fixture squeezed(pie_doc(R"([["A", 1]])"), 300, 300);
  EXPECT_TRUE(pie::draw(squeezed.inputs, squeezed.frame).empty());
}

TEST(PieDrawLabels, InsideLabelsMoveWithTheirSlice) {
  Fixture f(pie_doc(R"([["A", 1], ["B", 1]])",
                    R"({"annotations": {"dataLabels": {"visible": true}}, "pie": {"explode": [1]},
                        "legend": {"colors": ["#ffff00", "#000080"]}})"));
  const auto out = pie::draw(f.inputs, f.frame);
  const auto laid = pie::layout(f.inputs, f.frame);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto* e = find(out, "dataLabel-0-" + std::to_string(i));
    ASSERT_NE(e, nullptr);
    const auto& s = laid.slices[i];
    // std::get throws if the value didn't fit inside its slice, so the test also requires that
    // both half-circle slices hold their labels.
    const auto v = std::get<pie::InsideBox>(pie::inside_value(f.inputs, s, laid.geometry));
    const auto [dx, dy] = pie::explode(f.chart.document, i, s.start, s.end);
    // The box from inside_value is relative to the pie's centre, so the centre and the slice's own
    // explode shift are both added before scaling. Slice 1 has no shift.
    EXPECT_EQ(e->bounds.x, (laid.geometry.cx + dx + v.x) * 0.75);
    EXPECT_EQ(e->bounds.y, (laid.geometry.cy + dy + v.y) * 0.75);
    EXPECT_EQ(e->category, 0u);
    ASSERT_TRUE(e->text);
    EXPECT_EQ(e->text->color, i == 0 ? "#000000" : "#FFFFFF");  // reads against the slice
  }
}

TEST(PieDrawLabels, SeriesLabelsAndLeaders) {
  Fixture f(pie_doc(R"([["East", 3], ["West", 2], ["North", 1]])",
                    R"({"seriesLabels": {"visible": true, "connector": {"color": "#ff00ff", "width": 2}}})"));
  const auto out = pie::draw(f.inputs, f.frame);
  std::size_t labels = 0;
  for (const auto& e : out) {
    if (e.id.rfind("seriesLabel-", 0) == 0) {
      ++labels;
      ASSERT_TRUE(e.text);
      const double centre = e.bounds.x + e.bounds.w * 0.5;
      // The canvas middle is 300 px, or 225 pt. Labels right of it are left-aligned and those on
      // the other side right-aligned, so the text's fixed edge faces the pie.
      EXPECT_EQ(e.text->align, centre > 300 * 0.75 ? "left" : "right") << e.id;
    }
    if (e.id.rfind("pieLeader-", 0) == 0) {
      EXPECT_EQ(e.kind, scene::ElementKind::Line);
      EXPECT_EQ(e.stroke, plv_pptx_engine::paint::paint("#ff00ff"));
      EXPECT_EQ(e.stroke_width_pt, 1.5);
      EXPECT_FALSE(e.fill);
    }
  }
  EXPECT_EQ(labels, 3u);
  EXPECT_NE(find(out, "seriesLabel-0"), nullptr);

  // Connectors switched off leave the labels alone.
  Fixture off(pie_doc(R"([["East", 3], ["West", 2]])",
                      R"({"seriesLabels": {"visible": true, "connector": {"visible": false}}})"));
  const auto hidden = pie::draw(off.inputs, off.frame);
  EXPECT_EQ(find(hidden, "pieLeader-0"), nullptr);
  EXPECT_NE(find(hidden, "seriesLabel-0"), nullptr);
}

TEST(PieDrawCentre, LinesShrinkUntilTheyFit) {
  Fixture f(pie_doc(R"([["A", 1]])"));
  const std::vector<pie::CentreLine> lines{{"headline", "1,234,567", "#333333", 20, true, false},
                                           {"caption", "Total revenue", "#333333", 14, false, false}};
  const auto placed = pie::centre_label(f.inputs, lines, "Arial", 60);
  ASSERT_TRUE(placed);
  ASSERT_EQ(placed->size(), 2u);
  // Text may use 88% of the hole's radius, here 52.8.
  const double room = 60 * 0.88;
  for (const auto& p : *placed) {
    // The edge of the line farther from the centre decides, since the circle is narrowest there.
    // An edge 30 away leaves a chord of 2 * sqrt(52.8^2 - 30^2), about 86.9. The check that u is
    // below room also keeps the square root real.
    const double u = std::max(std::fabs(p.offset - p.height / 2), std::fabs(p.offset + p.height / 2));
    EXPECT_LT(u, room);
    EXPECT_LE(p.width, 2 * std::sqrt(room * room - u * u));
  }
  EXPECT_LT((*placed)[0].offset, (*placed)[1].offset);
  EXPECT_LT((*placed)[0].size, 20);  // it had to shrink at radius 60

  // The caption would fall below 8 pt: nothing fits; the headline alone does.
  EXPECT_FALSE(pie::centre_label(f.inputs, lines, "Arial", 28));
  EXPECT_TRUE(pie::centre_label(f.inputs, {lines[0]}, "Arial", 40));
  // The lower size limit holds for the requested size too: 7 is refused although a single letter
  // would easily fit in radius 99.
  EXPECT_FALSE(pie::centre_label(f.inputs, {{"headline", "x", "#000", 7, true, false}}, "Arial", 99));
}

TEST(PieDrawCentre, HeadlineContentAndFallback) {
  struct Case {
    const char* centre;
    std::vector<std::string> ids;
  };
  // Blank custom text, a slice index past the data and a visible flag given as a string each
  // produce no centre element. Where both lines exist, the headline is expected before the
  // caption.
  const Case cases[] = {
      {R"({"visible": true, "caption": "  Total  "})", {"pieCenterLabel-headline", "pieCenterLabel-caption"}},
      {R"({"visible": true, "content": "custom", "text": "  "})", {}},
      {R"({"visible": true, "content": "slice", "slice": 9})", {}},
      {R"({"visible": true, "content": "slice", "slice": 1, "sliceMetric": "share"})", {"pieCenterLabel-headline"}},
      {R"({"visible": "true"})", {}},
  };
  for (const Case& c : cases) {
    Value d = pie_doc(R"([["A", 1], ["B", 3]])", R"({"pie": {"innerRadiusRatio": 0.6}})");
    // Set inside the existing pie object, so that the inner radius ratio, and with it the hole,
    // stays in the document.
    d["pie"]["centerLabel"] = plv_json::must_parse(c.centre);
    Fixture f(d);
    std::vector<std::string> ids;
    for (const auto& e : pie::draw(f.inputs, f.frame)) {
      if (e.id.rfind("pieCenterLabel-", 0) == 0) ids.push_back(e.id);
    }
    EXPECT_EQ(ids, c.ids) << c.centre;
  }
  Value d = pie_doc(R"([["A", 1], ["B", 3]])", R"({"pie": {"innerRadiusRatio": 0.6,
      "centerLabel": {"visible": true, "content": "slice", "slice": 1, "sliceMetric": "share",
                      "caption": "B", "captionPosition": "above", "fontColor": "#ff0000"}}})");
  Fixture f(d);
  const auto out = pie::draw(f.inputs, f.frame);
  const auto* head = find(out, "pieCenterLabel-headline");
  const auto* cap = find(out, "pieCenterLabel-caption");
  ASSERT_TRUE(head && cap);
  // Slice 1 holds 3 of a total of 4, which gives 75%.
  EXPECT_EQ(head->text->content, "75%");
  EXPECT_EQ(head->text->color, "#FF0000");
  EXPECT_LT(cap->bounds.y, head->bounds.y);  // the caption stands above
}

}  // namespace pie_draw_test
