// Leader lines: one leader's route and style, the bar/total leaders of placed
// labels and the leaders of line-series data labels.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/spacing.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/details/chart_leaders.h"
#include "plv_pptx_engine/details/leaders.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/border.h"

namespace plv_pptx_engine {
namespace totals_leaders_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

struct Pt {
  double x, y;
};

// The path of a leader in pixels.
std::vector<Pt> route_of(const Element& e) {
  std::vector<Pt> out;
  for (const PathSeg& s : *e.path) out.push_back({s.x / 0.75, s.y / 0.75});
  return out;
}

void expect_route(const Element& e, const std::vector<Pt>& want) {
  ASSERT_TRUE(e.path.has_value());
  const std::vector<Pt> got = route_of(e);
  ASSERT_EQ(got.size(), want.size());
  EXPECT_EQ(e.path->front().op, PathSeg::Op::Move);
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(got[k].x, want[k].x, 1e-9) << "point " << k;
    EXPECT_NEAR(got[k].y, want[k].y, 1e-9) << "point " << k;
  }
}

TEST(TotalsLeader, Routes) {
  struct Case {
    const char* name;
    double cx, cy, w, h;
    const char* route;
    double tx, ty;
    std::vector<Pt> want;
  };
  const std::vector<Case> cases = {
      // Sideways target: start on the facing edge, elbow along x.
      {"auto", 100, 50, 40, 20, "auto", 200, 60, {{120, 50}, {132, 50}, {200, 60}}},
      // The start edge follows the box centre even when the route is forced.
      {"vertical-first",
       100,
       50,
       40,
       20,
       "vertical-first",
       200,
       60,
       {{120, 50}, {120, 62}, {200, 60}}},
      // Target left of the box.
      {"left", 100, 50, 40, 20, "auto", 20, 40, {{80, 50}, {68, 50}, {20, 40}}},
      // Target below: bottom edge, elbow downwards.
      {"below", 100, 50, 40, 20, "auto", 110, 150, {{100, 60}, {100, 72}, {110, 150}}},
      // Straight above on a horizontal-first route: ex = 0 counts as +1.
      {"ex zero", 0, 0, 10, 10, "horizontal-first", 0, -40, {{0, -5}, {12, -5}, {0, -40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = chart::leader(plv_json::Value(), "leadline-x", c.cx, c.cy, c.w, c.h, c.route, c.tx,
                           c.ty, 18, 12);
    ASSERT_TRUE(e.has_value());
    expect_route(*e, c.want);
    EXPECT_EQ(e->kind, ElementKind::Line);
    EXPECT_EQ(e->id, "leadline-x");
    EXPECT_TRUE(e->visible);
    EXPECT_FALSE(e->fill.has_value());
    EXPECT_FALSE(e->series.has_value());
    EXPECT_FALSE(e->side.has_value());
  }
}

TEST(TotalsLeader, BoundsCoverTheRoute) {
  auto e = chart::leader(plv_json::Value(), "l", 100, 50, 40, 20, "auto", 200, 60, 18, 12);
  ASSERT_TRUE(e.has_value());
  EXPECT_DOUBLE_EQ(e->bounds.x, 120 * 0.75);
  EXPECT_DOUBLE_EQ(e->bounds.y, 50 * 0.75);
  EXPECT_DOUBLE_EQ(e->bounds.w, 80 * 0.75);
  EXPECT_DOUBLE_EQ(e->bounds.h, 10 * 0.75);
}

TEST(TotalsLeader, MinimumLengthFromTheBoxEdge) {
  // A box of no size starts at its centre.
  EXPECT_FALSE(chart::leader(plv_json::Value(), "l", 0, 0, 0, 0, "auto", 17, 0, 18, 12));
  EXPECT_TRUE(chart::leader(plv_json::Value(), "l", 0, 0, 0, 0, "auto", 18, 0, 18, 12));
  // Measured from the edge, not the centre: 30 px from the centre, 10 from the edge.
  EXPECT_FALSE(chart::leader(plv_json::Value(), "l", 0, 0, 40, 10, "auto", 30, 0, 18, 12));
  // Non-finite geometry draws nothing.
  EXPECT_FALSE(chart::leader(plv_json::Value(), "l", 0, 0, 0, 0, "auto", NAN, 0, 18, 12));
}

TEST(TotalsLeader, Style) {
  struct Case {
    const char* settings;
    std::optional<std::string> colour;
    double width_pt;
  };
  const std::vector<Case> cases = {
      // #666666 blended over white at 0.9.
      {"null", "#757575", 0.6375},
      {R"({"color": "#000000", "opacity": 1, "width": 2})", "#000000", 1.5},
      {R"({"color": "#FF0000", "opacity": 0.5})", "#FF8080", 0.6375},
      {R"({"color": "no colour", "width": "3"})", std::nullopt, 0.6375},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    auto e =
        chart::leader(plv_json::must_parse(c.settings), "l", 0, 0, 0, 0, "auto", 50, 0, 18, 12);
    ASSERT_TRUE(e.has_value());
    if (c.colour) {
      ASSERT_TRUE(e->stroke.has_value());
      EXPECT_EQ(e->stroke->rgb_text, c.colour);
    } else {
      EXPECT_FALSE(e->stroke.has_value());
    }
    ASSERT_TRUE(e->stroke_width_pt.has_value());
    EXPECT_DOUBLE_EQ(*e->stroke_width_pt, c.width_pt);
  }
}

TEST(TotalsBorderPoint, NearestPointOfTheRectangle) {
  struct Case {
    label_placement::Point p, want;
  };
  const plv_pptx_scene::Edges r{0, 0, 10, 20};
  const std::vector<Case> cases = {
      {{-5, 5}, {0, 5}},     // left of it
      {{15, 25}, {10, 20}},  // below right
      {{2, 10}, {0, 10}},    // inside, left edge nearest
      {{9, 10}, {10, 10}},   // right edge
      {{5, 1}, {5, 0}},      // top edge
      {{5, 19}, {5, 20}},    // bottom edge
      {{5, 5}, {0, 5}},      // left, right and top tie: the left edge comes first
      {{10, 5}, {10, 5}},    // on the edge: stays
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(scatter::border_point(r, cases[k].p), cases[k].want) << k;
  }
}

// A laid-out chart built by hand: the document, a plot rectangle and a value
// scale from `min` to `max`.
struct Laid {
  seed::Laid laid;
  explicit Laid(const char* json, plv_pptx_scene::Rect plot = {100, 50, 400, 300}, double min = 0,
                double max = 40) {
    auto chart = model::load_chart(plv_json::must_parse(json));
    EXPECT_TRUE(chart.has_value());
    if (chart) laid.chart = std::move(*chart);
    laid.values = bar::values(laid.chart);
    laid.values.min = min;
    laid.values.max = max;
    laid.values.interval = 10;
    laid.values.breaks.clear();
    laid.solved.plot = plot;
    laid.spacing = bar::spacing_presets(true);
  }
  bar::Inputs inputs() const { return bar::Inputs(laid.chart, laid.measured, laid.spacing); }
  plv_pptx_scene::Rect plot() const {
    const plv_pptx_scene::Rect& p = laid.solved.plot;
    return {p.x, p.y, p.w, p.h};
  }
};

std::string doc(const char* extra) {
  std::string out = R"({"chartType": "stackedBar", "canvas": {"width": 800, "height": 500},
      "seriesData": [["", "A", "B"], ["S1", 10, 20], ["S2", 5, 5]])";
  out += extra;
  out += "}";
  return out;
}

// Three labels over a bar spanning (0, 0)-(20, 100), its anchor at the bar
// top (10, 0): one placed inside its bar, one just beside its anchor, one
// placed far to the right.
struct Placed {
  std::vector<label_placement::Label> labels;
  std::vector<label_placement::State> placed;
  std::vector<Element> elements;

  Placed() {
    for (int k = 0; k < 3; ++k) {
      label_placement::Label l;
      l.mark = plv_pptx_scene::Edges{0, 0, 20, 100};
      l.anchor = {10, 0};
      l.w = 20;
      l.h = 10;
      labels.push_back(l);
      Element e;
      e.id = "dataLabel-" + std::to_string(k) + "-1";
      e.kind = ElementKind::DataLabel;
      e.category = static_cast<std::uint32_t>(k);
      e.series = 1;
      elements.push_back(e);
    }
    placed.push_back({{10, 50}, {}, false});     // inside its bar
    placed.push_back({{10.3, 0.2}, {}, false});  // on its anchor
    placed.push_back({{100, 50}, {}, true});     // far right
  }
};

// The leaders bar_leaders appends for `p`: they follow what the list held.
std::vector<Element> leaders(const seed::Laid& laid, bool totals,
                             const details::LeaderDefaults& defaults, const Placed& p) {
  std::vector<Element> out(1);
  out[0].id = "before";
  details::bar_leaders(laid, totals, defaults, p.labels, p.placed, p.elements, out);
  EXPECT_EQ(out[0].id, "before");
  out.erase(out.begin());
  return out;
}

TEST(TotalsBarLeaders, OnlyLabelsAwayFromTheirBars) {
  Laid l(doc("").c_str());
  Placed p;
  auto out = leaders(l.laid, false, {18, false, "auto"}, p);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].id, "leadline-dataLabel-2-1");
  EXPECT_EQ(out[0].category, 2u);
  EXPECT_EQ(out[0].series, 1u);
  // Not attached: ends on the bar's right edge at the label's height.
  expect_route(out[0], {{90, 50}, {78, 50}, {20, 50}});
}

TEST(TotalsBarLeaders, AttachToAnchor) {
  Placed p;
  // The default attach flag, then the settings overriding it.
  Laid by_default(doc("").c_str());
  auto out = leaders(by_default.laid, true, {18, true, "auto"}, p);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(route_of(out[0]).back().x, 10, 1e-9);
  EXPECT_NEAR(route_of(out[0]).back().y, 0, 1e-9);

  Laid geometry(
      doc(R"(, "annotations": {"totals": {"leadline": {"attachTo": "geometry"}}})").c_str());
  out = leaders(geometry.laid, true, {18, true, "auto"}, p);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(route_of(out[0]).back().x, 20, 1e-9);

  // The totals settings do not apply to data labels.
  out = leaders(geometry.laid, false, {18, true, "auto"}, p);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(route_of(out[0]).back().x, 10, 1e-9);
}

TEST(TotalsBarLeaders, Switches) {
  Placed p;
  struct Case {
    const char* leadline;
    std::size_t count;
  };
  const std::vector<Case> cases = {
      // "always" also draws for the label inside its bar and the one on its
      // anchor, but the minimum length still applies: theirs are too short.
      {R"({"mode": "always"})", 1},
      {R"({"mode": "always", "minLength": 0})", 3},
      {R"({"minLength": 0})", 1},
      {R"({"enabled": false, "mode": "always"})", 0},
      {R"({"mode": "never"})", 0},
      {R"({"enabled": "no"})", 1},  // only the boolean false switches off
      // A longer minimum length drops the last one too.
      {R"({"minLength": 500})", 0},
      {R"({"minLength": "500"})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leadline);
    Laid l(doc((std::string(R"(, "annotations": {"dataLabels": {"leadline": )") + c.leadline + "}}")
                   .c_str())
               .c_str());
    auto out = leaders(l.laid, false, {18, false, "auto"}, p);
    EXPECT_EQ(out.size(), c.count);
  }
}

TEST(TotalsBarLeaders, LabelsWithoutMarkAndShortLists) {
  Laid l(doc("").c_str());
  Placed p;
  p.labels[2].mark.reset();
  EXPECT_TRUE(leaders(l.laid, false, {}, p).empty());
  Placed q;
  q.elements.pop_back();  // the third label has no element: not looked at
  EXPECT_TRUE(leaders(l.laid, false, {}, q).empty());
}

TEST(TotalsBarLeaders, Defaults) {
  struct Case {
    const char* json;
    bool attach;
  };
  const std::vector<Case> cases = {
      {R"({"chartType": "stackedBar", "seriesData": [["", "A"], ["S", 1]]})", true},
      {R"({"chartType": "waterfall", "seriesData": [["", "A"], ["S", 1]]})", false},
      {R"({"chartType": "mekko", "seriesData": [["", "A"], ["S", 1]]})", false},
      {R"({"chartType": "combo", "seriesData": [["", "A"], ["S", 1], ["T", 2]],
           "combo": {"seriesTypes": {"0": "bar", "1": "line"}}})",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto chart = model::load_chart(plv_json::must_parse(c.json));
    ASSERT_TRUE(chart.has_value());
    const auto d = details::LeaderDefaults::totals(*chart);
    EXPECT_EQ(d.attach, c.attach);
    EXPECT_EQ(d.min_length, 18);
    EXPECT_EQ(d.route, "auto");
  }
  auto area = model::load_chart(
      plv_json::must_parse(R"({"chartType": "stackedArea", "seriesData": [["", "A"], ["S", 1]]})"));
  ASSERT_TRUE(area.has_value());
  const auto d = details::LeaderDefaults::data_labels(*area);
  EXPECT_EQ(d.min_length, 8);
  EXPECT_EQ(d.route, "horizontal-first");
  EXPECT_FALSE(d.attach);
}

}  // namespace totals_leaders_test
}  // namespace plv_pptx_engine
