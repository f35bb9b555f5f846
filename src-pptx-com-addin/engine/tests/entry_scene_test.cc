// Whole charts through the public entry: identifiers, painting order and
// the element families each chart type shows.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entry_fixture.h"
#include "plv_pptx_engine/chart/scene_layers.h"

namespace plv_pptx_engine::chart {
namespace entry_scene_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using testing::find_element;
using testing::scene_of;
using testing::template_with;

// Gives the index of the first element with this id, which is also its place in the painting
// order, or -1 if there is none. As -1 is below every real index, a test that expects something to
// come early must first make sure that it exists.
std::ptrdiff_t position(const plv_pptx_scene::Scene& s, std::string_view id) {
  for (std::size_t i = 0; i < s.elements.size(); ++i) {
    if (s.elements[i].id == id) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

// Matches by prefix, so "segment-0-1" would also accept "segment-0-10"; find_element is the choice
// where the exact id matters.
bool any_id(const plv_pptx_scene::Scene& s, std::string_view prefix) {
  return std::any_of(s.elements.begin(), s.elements.end(),
                     [&](const Element& e) { return e.id.starts_with(prefix); });
}

// Collects the kinds that occur, however many elements share one, for tests that ask only whether
// a family is present.
std::set<ElementKind> kinds(const plv_pptx_scene::Scene& s) {
  std::set<ElementKind> out;
  for (const Element& e : s.elements) out.insert(e.kind);
  return out;
}

TEST(EntryScene, DefaultDocumentIdentifiersAndOrder) {
  const plv_pptx_scene::Scene s = scene_of(document::default_document());
  // Three categories of two series each, under the segments' final ids.
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 2; ++k) {
      const std::string id = "segment-" + std::to_string(c) + "-" + std::to_string(k);
      const Element* e = find_element(s, id);
      ASSERT_NE(e, nullptr) << id;
      // The id names the category before the series, and the element's own fields must agree with
      // it.
      EXPECT_EQ(e->category, static_cast<std::uint32_t>(c));
      EXPECT_EQ(e->series, static_cast<std::uint32_t>(k));
    }
  }
  // Frame, then plot area and bars, then axis furniture, with the legend
  // above everything but titles.
  EXPECT_EQ(position(s, "frame"), 0);
  const auto plot = position(s, "plotArea");
  const auto bar = position(s, "segment-0-0");
  const auto axis = position(s, "axisLine-left");
  // This rules out a missing plot area, and through the next comparison a missing bar as well,
  // since the bar's index has to be larger still.
  ASSERT_GT(plot, 0);
  EXPECT_LT(plot, bar);
  ASSERT_GE(axis, 0);
  for (const Element& e : s.elements) {
    if (e.kind == ElementKind::TickLabel) {
      // Tick labels must follow the first bar in the list, because a later element is painted over
      // an earlier one.
      EXPECT_GT(position(s, e.id), bar) << e.id;
    }
    if (e.kind == ElementKind::Legend || e.kind == ElementKind::LegendItem) {
      EXPECT_EQ(layer(e), 8) << e.id;
    }
  }
  // Bottom axis labels carry their category.
  for (const Element& e : s.elements) {
    if (e.id.starts_with("axisLabel-bottom-")) {
      EXPECT_TRUE(e.category.has_value()) << e.id;
    }
  }
}

TEST(EntryScene, WaterfallConnectorsLieBelowTheBars) {
  // The falling value -30 between rising ones makes the connectors join steps in both directions.
  const plv_pptx_scene::Scene s = scene_of(template_with(
      "waterfall", R"({"seriesData": [["", "A", "B", "C", "D"], ["Value", 100, 50, -30, 20]]})"));
  std::vector<std::string> connectors;
  for (const Element& e : s.elements) {
    if (e.id.starts_with("waterfallConnector-")) connectors.push_back(e.id);
  }
  ASSERT_FALSE(connectors.empty());
  const auto first_segment =
      std::find_if(s.elements.begin(), s.elements.end(),
                   [](const Element& e) { return e.kind == ElementKind::Segment; });
  // At least one bar must have been drawn; its position is not used any further, as the connectors
  // are checked by layer.
  ASSERT_NE(first_segment, s.elements.end());
  for (const std::string& id : connectors) {
    // Layer 2 puts them above the gridlines and below the bars' labels.
    EXPECT_EQ(layer(*find_element(s, id)), 2) << id;
  }
  for (const Element& e : s.elements) {
    if (e.kind == ElementKind::Segment) {
      // The loop takes in the total bars too. They enter as "seg:" ids without a category, so both
      // checks show that restyling reached them.
      EXPECT_TRUE(e.id.starts_with("segment-")) << e.id;
      EXPECT_TRUE(e.category.has_value()) << e.id;
    }
  }
}

TEST(EntryScene, CombinationChartWithSecondaryAxis) {
  // Series 0 is the line series; bound to the right axis it makes that axis
  // a value side with its own line and ticks.
  const plv_pptx_scene::Scene s = scene_of(template_with("combo", R"({"axes": {"right":
      {"boundSeries": [0], "visible": true, "enabled": true, "tickMarks": {"visible": true}}}})"));
  // A combination chart draws series 0 as a line, so it has no bar in category 0, while series 1
  // does.
  EXPECT_TRUE(any_id(s, "line-0"));
  EXPECT_FALSE(any_id(s, "segment-0-0"));
  EXPECT_TRUE(any_id(s, "segment-0-1"));
  const Element* right = find_element(s, "axisLine-right");
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->key, "axisLine");
  EXPECT_EQ(right->side, plv_pptx_scene::Side::Right);
  EXPECT_TRUE(any_id(s, "tickMark-right-0"));

  // Without a series on it the right side shows nothing.
  const plv_pptx_scene::Scene plain = scene_of(template_with("combo", R"({"axes": {"right":
      {"boundSeries": [], "visible": true, "enabled": true, "tickMarks": {"visible": true}}}})"));
  EXPECT_EQ(find_element(plain, "axisLine-right"), nullptr);
}

TEST(EntryScene, AxisBreakMarksStayBelowTheLabels) {
  // The break from 50 to 400 lies in the gap between the values 20 and 500, so it cuts through the
  // tall bar of C and leaves A and B below it.
  const plv_pptx_scene::Scene s = scene_of(template_with("clusteredBar", R"({
      "seriesData": [["", "A", "B", "C"], ["S1", 10, 20, 500]],
      "axes": {"left": {"visible": true, "enabled": true,
                        "breaks": [{"domainStart": 50, "domainEnd": 400}]}}})"));
  std::vector<std::size_t> marks;
  // Starts one past the last index, which stands for "no label found"; all marks then count as
  // lying below the labels.
  std::size_t first_label = s.elements.size();
  for (std::size_t i = 0; i < s.elements.size(); ++i) {
    const Element& e = s.elements[i];
    if (e.id.starts_with("axisBreak-")) marks.push_back(i);
    // As i only grows, the last condition holds just once, and first_label keeps the lowest index
    // of a data label or total.
    if ((e.kind == ElementKind::DataLabel || e.kind == ElementKind::Total) && first_label > i) {
      first_label = i;
    }
  }
  ASSERT_FALSE(marks.empty());
  EXPECT_NE(find_element(s, "axisBreak-0-axis-mask"), nullptr);
  for (std::size_t i : marks) {
    EXPECT_LT(i, first_label) << s.elements[i].id;
  }
}

TEST(EntryScene, EveryTemplateHasItsElementFamilies) {
  // The kinds listed are a minimum: a template may show others as well, and only a missing one
  // fails.
  struct Case {
    std::string_view name;
    std::vector<ElementKind> kinds;
  };
  const std::vector<ElementKind> bars = {ElementKind::PlotArea, ElementKind::Segment,
                                         ElementKind::Other, ElementKind::TickLabel};
  const Case cases[] = {
      {"stackedBar", bars},     {"clusteredBar", bars}, {"stackedBar100", bars},
      {"waterfall", {ElementKind::PlotArea, ElementKind::Segment, ElementKind::Annotation}},
      {"mekko", bars},          {"barMekko", bars},
      {"line", {ElementKind::PlotArea, ElementKind::Other, ElementKind::TickLabel}},
      {"stackedArea", {ElementKind::PlotArea, ElementKind::Other, ElementKind::TickLabel}},
      {"stackedArea100", {ElementKind::PlotArea, ElementKind::Other, ElementKind::TickLabel}},
      {"combo", bars},
      {"pie", {ElementKind::PlotArea, ElementKind::Other}},
      {"donut", {ElementKind::PlotArea, ElementKind::Other}},
      {"scatter", {ElementKind::PlotArea, ElementKind::Other, ElementKind::TickLabel}},
      {"bubble", {ElementKind::PlotArea, ElementKind::Other, ElementKind::TickLabel}},
  };
  for (const Case& c : cases) {
    const plv_pptx_scene::Scene s = scene_of(template_with(c.name));
    ASSERT_FALSE(s.elements.empty()) << c.name;
    // The frame must come first in the list so that it is painted beneath everything else.
    EXPECT_EQ(s.elements.front().id, "frame") << c.name;
    const std::set<ElementKind> have = kinds(s);
    for (ElementKind k : c.kinds) {
      EXPECT_TRUE(have.count(k)) << c.name << " lacks " << plv_pptx_scene::kind_name(k);
    }
    EXPECT_FALSE(any_id(s, "annotation:")) << c.name;
    // Ids with a colon belong to the seed scene; a single one left over would mean an element that
    // missed its restyling.
    EXPECT_FALSE(any_id(s, "seg:")) << c.name;
  }
}

// A bar Mekko column of no width (a width of 0 or below) draws nothing: no
// bar, no category label and no total, so each label that is drawn has an id
// of its own and stands over its own column, in either orientation and
// whatever the order of the columns.
TEST(EntryScene, ABarMekkoColumnWithoutWidthDrawsNoLabelOrTotal) {
  for (const char* orientation : {"vertical", "horizontal"}) {
    for (const char* sort : {"heightDesc", "dataOrder", "widthAsc"}) {
      SCOPED_TRACE(std::string(orientation) + " " + sort);
      const bool across = std::string_view(orientation) == "vertical";
      // A horizontal chart shows its categories down the left side.
      const std::string axes = across ? "{}" : R"({"left": {"id": "domain", "visible": true,
        "enabled": true, "labels": {"visible": true}}, "bottom": {"id": "primaryRange"}})";
      // Gamma has a width of -2 and Delta of 0, though both have a margin and revenue. That leaves
      // Alpha, Beta and Epsilon, with widths 4, 11 and 7, to be drawn.
      const plv_pptx_scene::Scene s = scene_of(template_with("barMekko", std::string(R"({
        "axes": )") + axes + R"(, "orientation": ")" + orientation + R"(",
        "barMekko": {"sort": ")" + sort + R"("},
        "annotations": {"totals": {"visible": true}},
        "seriesData": [["", "Alpha", "Beta", "Gamma", "Delta", "Epsilon"],
                       ["Width", 4, 11, -2, 0, 7],
                       ["Margin", 22, 18, 30, 25, 12],
                       ["Revenue", 120, 60, 200, 90, 35]]})"));
      const plv_pptx_scene::Side side =
          across ? plv_pptx_scene::Side::Bottom : plv_pptx_scene::Side::Left;
      const std::vector<std::string> names{"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
      // Each column's span along the category axis, from its drawn bars.
      std::vector<std::pair<double, double>> spans(names.size(), {1e9, -1e9});
      std::multiset<std::string> ids;
      std::set<std::uint32_t> totals;
      // This pass has to finish before the labels are checked, because a label may come before
      // some of its column's bars and its id can only be counted once all are gathered.
      for (const Element& e : s.elements) {
        if (!e.visible) continue;
        ids.insert(e.id);
        if (e.kind == ElementKind::Total && e.category) totals.insert(*e.category);
        if (e.kind != ElementKind::Segment || !e.category || *e.category >= names.size()) continue;
        const double from = across ? e.bounds.x : e.bounds.y;
        const double size = across ? e.bounds.w : e.bounds.h;
        if (!(size > 0)) continue;
        auto& span = spans[*e.category];
        // Spans start inverted, from 1e9 to -1e9, so the first bar sets both ends and later ones
        // widen them. A column without bars stays inverted, and no centre can pass the two checks
        // below.
        span = {std::min(span.first, from), std::max(span.second, from + size)};
      }
      std::vector<std::string> labels;
      for (const Element& e : s.elements) {
        if (!e.visible || e.kind != ElementKind::TickLabel || e.side != side || !e.text) continue;
        // A repeated id would mean that two columns share a label's identity, as could happen if
        // columns without width were still labelled.
        EXPECT_EQ(ids.count(e.id), 1u) << e.id;
        labels.push_back(e.text->content);
        // The label stands over the column it names.
        const auto at = std::find(names.begin(), names.end(), e.text->content) - names.begin();
        // An unknown text gives an index equal to the number of names; stopping here keeps it from
        // reaching past the end of spans.
        ASSERT_LT(static_cast<std::size_t>(at), names.size()) << e.text->content;
        const double centre =
            across ? e.bounds.x + e.bounds.w / 2 : e.bounds.y + e.bounds.h / 2;
        EXPECT_GE(centre, spans[at].first) << e.text->content;
        EXPECT_LE(centre, spans[at].second) << e.text->content;
      }
      // The three sort modes place the columns in different orders, so the names are sorted before
      // they are compared.
      std::sort(labels.begin(), labels.end());
      EXPECT_EQ(labels, (std::vector<std::string>{"Alpha", "Beta", "Epsilon"}));
      // Totals keep the category's index from the data, whatever the sort: Alpha is 0, Beta 1 and
      // Epsilon 4.
      EXPECT_EQ(totals, (std::set<std::uint32_t>{0, 1, 4}));
    }
  }
}

}  // namespace entry_scene_test
}  // namespace plv_pptx_engine::chart
