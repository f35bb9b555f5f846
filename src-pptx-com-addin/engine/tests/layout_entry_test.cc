/*
 * Runs lay_out end to end on whole chart documents and checks the solved plot, the number of
 * passes and the refusals. Most tests go through lay(), which feeds the shared default
 * measurements and no live measurer; the others call lay_out directly to change one of those
 * inputs. The cases run from an exact reference result, through the built-in templates, to
 * documents with extreme or wrongly typed values. For the latter the checks ask for a result
 * within solver::kMaxPasses, not for particular numbers.
 */
#include "plv_pptx_engine/seed/lay_out.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/solver/solver.h"
#include "plv_pptx_engine/text/metrics.h"
#include "text_fake_measurer.h"

namespace plv_pptx_engine::seed {
namespace layout_entry_test {

// Built on first use and kept for the whole process, so the references and the samples pointer
// handed to lay_out stay valid across tests.
const document::Measurements& defaults() {
  static const document::Measurements m = document::default_measurements();
  return m;
}

// Passes a null measurer, so the result rests on the recorded measurements. An empty optional
// means that lay_out refused the document.
std::optional<Laid> lay(const plv_json::Value& doc, const flags::Switches& switches = {}) {
  const auto& m = defaults();
  return lay_out(doc, m.layout, true, &m.samples, m.metrics, nullptr, default_options(), switches);
}

// Complements the size checks: an infinite width would pass a test for being above 0, but fails
// here, as NaN does.
bool finite_plot(const solver::Solved& s) {
  return std::isfinite(s.plot.x) && std::isfinite(s.plot.y) && std::isfinite(s.plot.w) &&
         std::isfinite(s.plot.h);
}

// The default document with the default fixture lands on the reference run's
// plot area. It settles after two passes: the first starts from the seed
// frame and asks 35 px above the stacked totals, the second knows the plot's
// real value range and asks 20, which the fixpoint test then confirms.
TEST(LayoutEntry, DefaultDocumentMatchesTheReferenceRun) {
  const auto laid = lay(document::default_document());
  ASSERT_TRUE(laid.has_value());
  EXPECT_EQ(laid->solved.plot, (plv_pptx_scene::Rect{110.365, 28, 685.635, 397}));
  EXPECT_TRUE(laid->solved.converged);
  // Has to be an ASSERT, because the next lines index both passes and would read past the end if
  // the solver had stopped after one.
  ASSERT_EQ(laid->solved.renders.size(), 2u);
  const auto& first = laid->solved.renders[0].frame.requests.at("top");
  const auto& second = laid->solved.renders[1].frame.requests.at("top");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first[0], (requests::Request{"stacked-bar-totals-top-padding", 35}));
  EXPECT_EQ(second[0], (requests::Request{"stacked-bar-totals-top-padding", 20}));
}

TEST(LayoutEntry, DefaultDocumentSettles) {
  const auto laid = lay(document::default_document());
  ASSERT_TRUE(laid.has_value());
  const solver::Solved& s = laid->solved;
  EXPECT_TRUE(s.converged);
  // Top and right edges agree with the reference run (28 and 4 from the top
  // and right canvas edges).
  EXPECT_EQ(s.plot.y, 28);
  // The right edge is the plot's x plus its width, 110.365 + 685.635 = 796, which leaves 4 of the
  // 800 px canvas.
  EXPECT_EQ(s.plot.x + s.plot.w, 796);
  // The left stack holds the docked legend, its padding, the value labels and
  // the axis distance.
  for (const char* name : {"boundPadding", "legend", "legendPadding", "leftLabel", "axisDistance"}) {
    EXPECT_TRUE(s.left.spans.contains(name)) << name;
  }
  // The value range returned beside the solution must be the one the solver ended on, not the
  // range it was seeded with.
  EXPECT_EQ(laid->values.max, s.values.max);
  EXPECT_FALSE(laid->chart.series_label_column.has_value());
}

TEST(LayoutEntry, EveryTemplateLaysOut) {
  for (std::string_view name : document::kTemplateNames) {
    const auto doc = document::document_for(name);
    ASSERT_TRUE(doc.has_value()) << name;
    // The first switch, arrow lanes, stays off while the second, arrow geometry, takes both
    // values, so a template has to lay out with either geometry.
    for (bool geometry : {false, true}) {
      const auto laid = lay(*doc, flags::Switches{false, geometry});
      ASSERT_TRUE(laid.has_value()) << name;
      EXPECT_GE(laid->solved.renders.size(), 1u) << name;
      EXPECT_LE(laid->solved.renders.size(), solver::kMaxPasses) << name;
      EXPECT_TRUE(finite_plot(laid->solved)) << name;
      EXPECT_GT(laid->solved.plot.w, 0) << name;
      EXPECT_GT(laid->solved.plot.h, 0) << name;
    }
  }
}

TEST(LayoutEntry, UndrawnChartTypesGiveNothing) {
  // The strings are JSON text: the quoted ones parse to unknown type names, while null and 3 parse
  // to values that are not strings at all.
  for (const char* type : {R"("bubble")", "null", R"("radar")", "3"}) {
    plv_json::Value doc = document::default_document();
    doc["chartType"] = plv_json::must_parse(type);
    const auto& m = defaults();
    // A live measurer is supplied here so that the refusal can't be put down to missing text
    // sizes.
    testing::FakeMeasurer measurer;
    EXPECT_FALSE(lay_out(doc, m.layout, true, &m.samples, m.metrics, &measurer, default_options())
                     .has_value())
        << type;
  }
  // A missing key is a different case from the explicit null above and must be refused as well.
  plv_json::Value doc = document::default_document();
  doc.erase("chartType");
  EXPECT_FALSE(lay(doc).has_value());
}

TEST(LayoutEntry, RunsWithoutSamplesOrMeasurer) {
  const text::TextMetrics none = text::TextMetrics::from_samples({});
  const auto laid = lay_out(document::default_document(), plv_json::Value(), true, nullptr, none,
                            nullptr, default_options());
  ASSERT_TRUE(laid.has_value());
  EXPECT_TRUE(finite_plot(laid->solved));
  EXPECT_FALSE(laid->measured.plot_area.has_value());
}

TEST(LayoutEntry, LiveMeasurerSizesTheDocumentTexts) {
  plv_json::Value doc = document::default_document();
  // The text is set along with the visibility, since a title with empty text gets no box even when
  // it is visible.
  doc["title"]["visible"] = true;
  doc["title"]["text"] = "Quarterly revenue";
  const auto& m = defaults();
  testing::FakeMeasurer measurer;
  const auto live = lay_out(doc, m.layout, true, &m.samples, m.metrics, &measurer,
                            default_options());
  ASSERT_TRUE(live.has_value());
  EXPECT_TRUE(live->measured.title_height.has_value());
  // Follows the measured height into the solution: the title must take up room in the top stack,
  // not just be recorded as measured.
  EXPECT_GT(live->solved.top.get("title").size, 0);
}

// Builds a table in the seriesData shape: a header row with an empty corner cell and the category
// names, then one row per series that starts with its name.
plv_json::Value wide_document(std::size_t series, std::size_t categories) {
  plv_json::Value doc = document::default_document();
  plv_json::Value rows = plv_json::Value::array();
  plv_json::Value header = plv_json::Value::array({""});
  for (std::size_t c = 0; c < categories; ++c) header.push_back("C" + std::to_string(c));
  rows.push_back(header);
  for (std::size_t s = 0; s < series; ++s) {
    plv_json::Value row = plv_json::Value::array({"S" + std::to_string(s)});
    for (std::size_t c = 0; c < categories; ++c) {
      // The remainder runs from 0 to 10, so cells lie between -3.5 and 6.5 and none is zero.
      // Series 1, category 2 gives 13 % 11 = 2, hence -1.5. Mixed signs make the stacks grow both
      // ways from the zero line.
      row.push_back(static_cast<double>((s * 7 + c * 3) % 11) - 3.5);
    }
    rows.push_back(row);
  }
  doc["seriesData"] = rows;
  return doc;
}

TEST(LayoutEntry, HostileDocumentsFinish) {
  std::vector<plv_json::Value> docs;
  // One document is long in categories and the next in series, so work that grows too fast in
  // either direction shows up as a slow test.
  docs.push_back(wide_document(2, 10000));
  docs.push_back(wide_document(1000, 3));
  plv_json::Value zero = document::default_document();
  // A zero canvas leaves no room for the plot, and a division by its width or height would give
  // infinity or NaN.
  zero["canvas"] = {{"width", 0}, {"height", 0}};
  docs.push_back(zero);
  plv_json::Value negative = document::default_document();
  negative["chartPositionPercentages"] = {{"left", -5}, {"top", -1}, {"right", -2}, {"bottom", 9}};
  // Mixes a negative width with a height whose square no longer fits a double.
  negative["canvas"] = {{"width", -300}, {"height", 1e300}};
  docs.push_back(negative);
  plv_json::Value huge = document::default_document();
  // Both values fit a double, but their span, 2e308, overflows to infinity. The second series
  // holds strings, one of them a number too large for a double.
  huge["seriesData"] = plv_json::must_parse(R"([["", "A", "B"], ["S", 1e308, -1e308], ["T", "NaN", "1e999"]])");
  // Stepping through the range at this interval would take an astronomical number of ticks, so the
  // layout must finish without walking them one by one.
  huge["axes"]["left"]["labels"]["customTickInterval"] = 1e-300;
  docs.push_back(huge);
  plv_json::Value odd = document::default_document();
  // Wrong shapes instead of extreme numbers: a string where the legend object belongs, an array
  // for the axes, and annotations that lack usable fields.
  odd["legend"] = "rightTop";
  odd["axes"] = plv_json::Value::array({1, 2});
  odd["annotations"] = {{"cagrs", {{"a", 1}}}, {"differenceArrows", {{"b", {{"from", "x"}}}}}};
  docs.push_back(odd);
  for (const plv_json::Value& doc : docs) {
    for (bool geometry : {false, true}) {
      const auto laid = lay(doc, flags::Switches{false, geometry});
      ASSERT_TRUE(laid.has_value());
      EXPECT_LE(laid->solved.renders.size(), solver::kMaxPasses);
    }
  }
}

}  // namespace layout_entry_test
}  // namespace plv_pptx_engine::seed
