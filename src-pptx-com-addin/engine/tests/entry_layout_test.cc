#include "plv_pptx_engine/chart/chart.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "entry_fixture.h"
#include "plv_pptx_engine/chart/scene_layers.h"

namespace plv_pptx_engine::chart {
namespace entry_layout_test {

using plv_pptx_scene::ElementKind;
using testing::entry_measurements;
using testing::find_element;
using testing::scene_of;
using testing::template_with;

std::string failure_of(const plv_json::Value& doc) {
  const LayoutResult r = layout(doc, entry_measurements());
  const auto* f = std::get_if<Failure>(&r);
  return f != nullptr ? f->message : std::string("(laid out)");
}

TEST(EntryLayout, FailuresNameTheReason) {
  struct Case {
    const char* what;
    plv_json::Value doc;
    const char* message;
  };
  plv_json::Value no_type = template_with("stackedBar");
  no_type.erase("chartType");
  const Case cases[] = {
      {"unknown text type", template_with("stackedBar", R"({"chartType": "radar"})"),
       "chart type \"radar\" is not drawn yet"},
      {"missing type", no_type, "chart type null is not drawn yet"},
      {"number type", template_with("stackedBar", R"({"chartType": 7})"),
       "chart type 7 is not drawn yet"},
      {"horizontal scatter", template_with("scatter", R"({"orientation": "horizontal"})"),
       "chart type \"scatter\" is not drawn yet"},
      {"bar chart without categories",
       template_with("stackedBar", R"({"seriesData": [[""], ["S1"], ["S2"]]})"),
       "the chart has no values to draw"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_of(c.doc), c.message) << c.what;
    EXPECT_EQ(drawable(c.doc), std::string(c.message).starts_with("the chart")) << c.what;
  }
}

// Documents from outside that the loader cannot model, or that ask more
// than one layout may do, are refused with what is wrong and before any
// layout work.
TEST(EntryLayout, HostileDocumentsAreRefusedWithWhatIsWrong) {
  const auto grid = [](std::size_t categories, std::size_t rows) {
    plv_json::Value header = plv_json::Value::array({""});
    for (std::size_t c = 0; c < categories; ++c) header.push_back("c" + std::to_string(c));
    plv_json::Value g = plv_json::Value::array({header});
    for (std::size_t r = 0; r < rows; ++r) g.push_back(plv_json::Value::array({"s"}));
    return g;
  };
  const auto with_grid = [](const char* kind, plv_json::Value g) {
    plv_json::Value d = template_with(kind);
    d["seriesData"] = std::move(g);
    return d;
  };
  struct Case {
    const char* what;
    plv_json::Value doc;
    const char* message;
  };
  const Case cases[] = {
      {"an array", plv_json::must_parse("[1,2,3]"),
       "the chart document is an array, not an object"},
      {"a number", plv_json::must_parse("4"), "the chart document is an integer, not an object"},
      {"grid of the wrong type",
       template_with("clusteredBar", R"({"seriesData": 5, "canvas": "big", "legend": 3})"),
       "\"seriesData\" is an integer, not an array of rows; \"canvas\" is a string, not an object; "
       "\"legend\" is an integer, not an object"},
      {"no header row", template_with("line", R"({"seriesData": []})"),
       "\"seriesData\" has no header row"},
      {"header of the wrong type", template_with("pie", R"({"seriesData": [{"a": 1}]})"),
       "the header row of \"seriesData\" is an object, not an array"},
      {"too many categories", with_grid("stackedArea", grid(10001, 1)),
       "the chart has 10001 categories; at most 10000 can be drawn"},
      {"too many categories for a line", with_grid("line", grid(20001, 1)),
       "the chart has 20001 categories; at most 20000 can be drawn"},
      {"a combination keeps the lower bound", with_grid("combo", grid(10001, 1)),
       "the chart has 10001 categories; at most 10000 can be drawn"},
      {"too many series", with_grid("clusteredBar", grid(2, 1001)),
       "the chart has 1001 series; at most 1000 can be drawn"},
      {"too many values", with_grid("stackedBar", grid(1000, 101)),
       "the chart has more than 100000 values; at most 100000 can be drawn"},
      {"a label too long",
       with_grid("stackedBar",
                 plv_json::Value::array({plv_json::Value::array({"", std::string(4097, 'x')})})),
       "a label of the chart is 4097 bytes long; at most 4096 can be drawn"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure_of(c.doc), c.message) << c.what;
    EXPECT_FALSE(drawable(c.doc)) << c.what;
  }
  // At the bounds a document still loads.
  EXPECT_TRUE(drawable(with_grid("stackedArea", grid(10000, 1))));
  EXPECT_TRUE(drawable(with_grid("line", grid(20000, 1))));
  EXPECT_TRUE(drawable(with_grid("clusteredBar", grid(2, 1000))));
  EXPECT_TRUE(drawable(with_grid("stackedBar", grid(1000, 100))));
}

// A negative canvas side lays out in the model, but its shapes could stand
// on no slide: the layout entry refuses the chart, naming the side.
TEST(EntryLayout, ANegativeCanvasSideIsRefused) {
  EXPECT_EQ(
      failure_of(template_with("clusteredBar", R"({"canvas": {"width": -1, "height": 300}})")),
      "the canvas width is -1; it is at least 0");
  EXPECT_EQ(failure_of(template_with("waterfall", R"({"canvas": {"width": 500, "height": -0.5}})")),
            "the canvas height is -0.5; it is at least 0");
  EXPECT_EQ(failure_of(template_with("pie", R"({"canvas": {"width": 0, "height": 0}})")),
            "(laid out)");
}

// A value axis's bound the chart could not draw as a value is refused as
// such a value is, on either side of zero and whether it counts against
// the data or not; bounds of a size values draw at keep drawing.
TEST(EntryLayout, BoundsTooLargeToDrawAreRefusedLikeTheValues) {
  struct Case {
    const char* kind;
    const char* path;  // under axes.<side>.labels
    const char* side;
    double bound;
    bool refused;
  } cases[] = {
      {"stackedBar", "customMax", "left", 1e308, true},
      {"stackedBar", "customMax", "left", -1e308, true},
      {"stackedBar", "customMin", "left", 1e308, true},
      {"stackedBar", "customMin", "left", -1e308, true},
      {"waterfall", "customMax", "left", 1.7976931348623157e308, true},
      {"line", "customMax", "right", 1e307, true},
      {"clusteredBar", "customMax", "bottom", -1e306, true},
      {"stackedBar", "customMax", "left", 1e6, false},
      {"stackedBar", "customMin", "left", -1e6, false},
      {"waterfall", "customMax", "left", 1e299, false},
  };
  for (const Case& c : cases) {
    plv_json::Value doc = template_with(c.kind);
    doc["axes"][c.side]["labels"][c.path] = c.bound;
    const LayoutResult r = layout(doc, entry_measurements());
    const auto* f = std::get_if<Failure>(&r);
    EXPECT_EQ(f ? f->message : std::string("(laid out)"),
              c.refused ? "the chart's values are too large to draw" : "(laid out)")
        << c.kind << " " << c.side << "." << c.path << " = " << c.bound;
  }
}

// Values near the largest double overflow the running totals and the
// scale; the layout refuses rather than hand NaN or infinite geometry on.
TEST(EntryLayout, ValuesNearTheLargestDoubleAreRefused) {
  for (const char* kind : {"waterfall", "stackedBar", "line", "stackedArea", "clusteredBar"}) {
    SCOPED_TRACE(kind);
    plv_json::Value doc = template_with(kind);
    doc["seriesData"] = plv_json::must_parse(
        R"([["", "A", "B", "C", "D"], ["s", 1.7976931348623157e308, 1.7976931348623157e308, -1.7976931348623157e308, 1e308]])");
    const LayoutResult r = layout(doc, entry_measurements());
    if (const auto* f = std::get_if<Failure>(&r)) {
      EXPECT_EQ(f->message, "the chart's values are too large to draw");
      continue;
    }
    // A kind that draws such values draws them finite.
    for (const plv_pptx_scene::Element& e : std::get<plv_pptx_scene::Scene>(r).elements) {
      EXPECT_TRUE(std::isfinite(e.bounds.x) && std::isfinite(e.bounds.y) &&
                  std::isfinite(e.bounds.w) && std::isfinite(e.bounds.h))
          << e.id;
    }
  }
}

TEST(EntryLayout, ChartIdAndProducer) {
  plv_json::Value doc = template_with("stackedBar");
  doc.erase("id");
  EXPECT_EQ(scene_of(doc).chart_id, "chart");
  doc["id"] = 42;
  EXPECT_EQ(scene_of(doc).chart_id, "chart");
  doc["id"] = "c-7";
  const plv_pptx_scene::Scene s = scene_of(doc);
  EXPECT_EQ(s.chart_id, "c-7");
  EXPECT_EQ(s.producer, "plv-pptx-engine");
  EXPECT_EQ(s.schema, 1u);
  EXPECT_DOUBLE_EQ(s.width, 800 * 0.75);
  EXPECT_DOUBLE_EQ(s.height, 450 * 0.75);
}

TEST(EntryLayout, DefaultDocumentScene) {
  const plv_json::Value doc = document::default_document();
  const plv_pptx_scene::Scene s = scene_of(doc);
  ASSERT_FALSE(s.elements.empty());
  const auto& frame = s.elements.front();
  EXPECT_EQ(frame.id, "frame");
  EXPECT_EQ(frame.key, "frame");
  EXPECT_EQ(frame.kind, ElementKind::Other);
  EXPECT_EQ(frame.bounds, (plv_pptx_scene::Rect{0, 0, s.width, s.height}));
  EXPECT_FALSE(frame.fill || frame.stroke || frame.text || frame.path);

  // The seed's provisional ids are all replaced and its annotations dropped.
  for (const auto& e : s.elements) {
    EXPECT_FALSE(e.id.starts_with("seg:")) << e.id;
    EXPECT_FALSE(e.id.starts_with("annotation:")) << e.id;
    EXPECT_FALSE(e.id.starts_with("textbox:")) << e.id;
  }
  for (const char* id :
       {"plotArea", "segment-0-0", "segment-2-1", "axisLine-left", "axisLine-bottom"}) {
    EXPECT_NE(find_element(s, id), nullptr) << id;
  }
  // Painting layers never decrease along the list.
  for (std::size_t i = 1; i < s.elements.size(); ++i) {
    EXPECT_LE(layer(s.elements[i - 1]), layer(s.elements[i]))
        << s.elements[i - 1].id << " before " << s.elements[i].id;
  }
  // The seed's layout diagnostics come along whole.
  EXPECT_TRUE(s.layout.renders.has_value());
  EXPECT_FALSE(s.layout.trace.empty());
}

// A crowded clustered bar with data labels: more labels than the label cap
// keeps, labels standing outside their bars (each with a backdrop of its
// bar's colour) and leaders. The scene is assembled in place, so what is
// checked is where each element lands: a label's backdrop and leader just
// before the label, every kept label beside its own bar, and the left-out
// labels kept in the scene but hidden.
TEST(EntryLayout, CrowdedBarLabelsKeepTheirBackdropsLeadersAndBars) {
  constexpr std::size_t kCategories = 300;
  plv_json::Value header = plv_json::Value::array({""});
  plv_json::Value first = plv_json::Value::array({"S1"});
  plv_json::Value second = plv_json::Value::array({"S2"});
  for (std::size_t c = 0; c < kCategories; ++c) {
    header.push_back("c" + std::to_string(c));
    first.push_back(static_cast<double>(120 + c % 7));
    second.push_back(static_cast<double>(c % 2 == 0 ? 8 : 95));
  }
  plv_json::Value doc =
      template_with("clusteredBar", R"({"annotations": {"dataLabels": {"visible": true,
                           "leadline": {"enabled": true}}}})");
  doc["seriesData"] = plv_json::Value::array({header, first, second});
  const plv_pptx_scene::Scene s = scene_of(doc);

  std::size_t backdrops = 0;
  std::size_t shown = 0;
  std::size_t hidden = 0;
  for (std::size_t i = 0; i < s.elements.size(); ++i) {
    const plv_pptx_scene::Element& e = s.elements[i];
    if (e.id.starts_with("dataLabelBackground-")) {
      ++backdrops;
      const std::string cell = e.id.substr(std::string_view("dataLabelBackground-").size());
      std::size_t next = i + 1;
      if (next < s.elements.size() && s.elements[next].id == "leadline-" + cell) ++next;
      ASSERT_LT(next, s.elements.size()) << e.id;
      EXPECT_EQ(s.elements[next].id, "dataLabel-" + cell) << e.id;
      EXPECT_EQ(e.bounds, s.elements[next].bounds) << e.id;
    }
    if (e.kind != ElementKind::DataLabel) continue;
    if (!e.visible) {
      ++hidden;
      continue;
    }
    ++shown;
    ASSERT_TRUE(e.category && e.series) << e.id;
    const auto* bar =
        find_element(s, "segment-" + std::to_string(*e.category) + "-" + std::to_string(*e.series));
    ASSERT_NE(bar, nullptr) << e.id;
    // The placement moves a crowded label up to about 50 pt aside; a label
    // given another label's box lands up to a few hundred points away.
    const double label_x = e.bounds.x + e.bounds.w / 2;
    const double bar_x = bar->bounds.x + bar->bounds.w / 2;
    EXPECT_LE(std::fabs(label_x - bar_x), 60.0) << e.id;
  }
  EXPECT_EQ(shown, 200u);
  EXPECT_EQ(shown + hidden, 2 * kCategories);
  EXPECT_GT(backdrops, 0u);
}

TEST(EntryLayout, LayoutEqualsLayoutWithoutMeasurer) {
  for (std::string_view name : document::kTemplateNames) {
    const plv_json::Value doc = template_with(name);
    const LayoutResult a = layout(doc, entry_measurements());
    const LayoutResult b = layout_with(doc, entry_measurements(), nullptr);
    EXPECT_TRUE(a == b) << name;
  }
}

TEST(EntryLayout, ScatterWithoutPointsIsDrawn) {
  const plv_json::Value doc = template_with("scatter");
  const std::optional<seed::Laid> laid = testing::laid_of(doc);
  ASSERT_TRUE(laid.has_value());
  // A scatter chart has no categories and still lays out.
  EXPECT_TRUE(laid->chart.categories.empty());
  EXPECT_EQ(failure_of(doc), "(laid out)");
}

TEST(EntryLayout, PieShowsNoAxisFurniture) {
  for (const char* name : {"pie", "donut"}) {
    // Every side asks for its line, ticks and gridlines; none may survive.
    const plv_pptx_scene::Scene s = scene_of(template_with(name, R"({"axes": {
        "left": {"visible": true, "enabled": true, "tickMarks": {"visible": true},
                 "gridlines": {"visible": true}},
        "bottom": {"visible": true, "enabled": true, "tickMarks": {"visible": true}}}})"));
    ASSERT_FALSE(s.elements.empty()) << name;
    for (const auto& e : s.elements) {
      for (const char* prefix : {"axisLabel-", "axisLine-", "tickMark-", "gridline-"}) {
        EXPECT_FALSE(e.id.starts_with(prefix)) << name << ": " << e.id;
      }
    }
  }
}

}  // namespace entry_layout_test
}  // namespace plv_pptx_engine::chart

namespace plv_pptx_engine::chart {
namespace entry_layout_test {

TEST(EntryLayout, HostileDocumentsFinish) {
  // Many categories with labels, totals and a text box, and values that are
  // NaN-like or huge: the entry finishes with a scene or a failure.
  plv_json::Value wide = testing::template_with("stackedBar");
  plv_json::Value header = plv_json::Value::array({""});
  plv_json::Value row = plv_json::Value::array({"S"});
  for (int i = 0; i < 3000; ++i) {
    header.push_back("c" + std::to_string(i));
    row.push_back(i % 7 == 0 ? plv_json::Value(1e300) : plv_json::Value(i % 5 - 2));
  }
  wide["seriesData"] = plv_json::Value::array({header, row});
  wide["annotations"]["dataLabels"]["visible"] = true;
  wide["multilines"] = plv_json::must_parse(
      R"([{"id": "t", "leftXPercentage": 1e308, "topYPercentage": -1e308, "width": -5}])");
  const plv_json::Value docs[] = {
      wide,
      testing::template_with("waterfall", R"({"canvas": {"width": 0, "height": 0}})"),
      testing::template_with("combo", R"({"bar": {"cornerRadius": 1e308}, "axes": null})"),
      testing::template_with("line", R"({"seriesData": [["", "a", "b"], ["s", "x", null]]})"),
  };
  for (const plv_json::Value& doc : docs) {
    const LayoutResult r = layout(doc, testing::entry_measurements());
    if (const auto* s = std::get_if<plv_pptx_scene::Scene>(&r)) {
      ASSERT_FALSE(s->elements.empty());
      EXPECT_EQ(s->elements.front().id, "frame");
      EXPECT_FALSE(plv_pptx_scene::to_json(*s).empty());
    } else {
      EXPECT_FALSE(std::get<Failure>(r).message.empty());
    }
  }
}

}  // namespace entry_layout_test
}  // namespace plv_pptx_engine::chart
