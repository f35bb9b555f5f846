/*
 * Checks the built-in document templates and the recorded default fixture against their exact
 * content. document_for gives a template by name without its id, and raw_templates() gives the
 * embedded text behind it. The templates are loaded into the chart model and compared with the
 * stackedBar base; the recorded fixture is followed from the raw record through
 * default_measurements to the boxes and sizes that the bar code reads. Many expected numbers
 * repeat the embedded data, so a change to a template or to the recording has to be matched here.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <variant>

#include "plv_json/json.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/sizes.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/document/embedded.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::document {
namespace document_templates_test {

using plv_json::Value;

Value json(const char* text) { return plv_json::parse_or(text); }

// The exact top-level keys of every raw template, whatever its kind: a pie also carries "bar" and
// "waterfall" options. A key added to or dropped from a single template fails the comparison. "id"
// is in the list, so a document from document_for has one member fewer.
const std::set<std::string> kMembers = {"annotations",
                                        "area",
                                        "axes",
                                        "backgroundColor",
                                        "bar",
                                        "barMekko",
                                        "canvas",
                                        "chartPositionPercentages",
                                        "chartType",
                                        "combo",
                                        "footnote",
                                        "id",
                                        "isDataTransposed",
                                        "legend",
                                        "line",
                                        "mekko",
                                        "multilines",
                                        "orientation",
                                        "origin",
                                        "pie",
                                        "scatter",
                                        "seriesData",
                                        "seriesDataSource",
                                        "seriesLabels",
                                        "subtitle",
                                        "title",
                                        "version",
                                        "waterfall"};

// Gathers the keys in a set, so the order in which a template writes them does not matter.
std::set<std::string> keys_of(const Value& v) {
  std::set<std::string> out;
  for (auto it = v.begin(); it != v.end(); ++it) out.insert(it.key());
  return out;
}

// The embedded template texts, for what document_for strips (the "id").
const std::map<std::string, std::string_view>& raw_templates() {
  // Built on the first call and then shared by reference. It holds views of the embedded texts,
  // not copies. The loop over kTemplateNames looks names up with at(), which throws if a template
  // has no entry here.
  static const std::map<std::string, std::string_view> kRaw = {
      {"stackedBar", template_stackedBar_json},
      {"clusteredBar", template_clusteredBar_json},
      {"stackedBar100", template_stackedBar100_json},
      {"waterfall", template_waterfall_json},
      {"mekko", template_mekko_json},
      {"barMekko", template_barMekko_json},
      {"line", template_line_json},
      {"stackedArea", template_stackedArea_json},
      {"stackedArea100", template_stackedArea100_json},
      {"combo", template_combo_json},
      {"pie", template_pie_json},
      {"donut", template_donut_json},
      {"scatter", template_scatter_json},
      {"bubble", template_bubble_json},
  };
  return kRaw;
}

TEST(Templates, EveryNameGivesAFreshDocumentOfItsKind) {
  // The chart type each template name must produce. "donut" and "bubble" are names of their own,
  // but their documents are of type "pie" and "scatter".
  const std::map<std::string, std::string> kinds = {{"stackedBar", "stackedBar"},
                                                    {"clusteredBar", "clusteredBar"},
                                                    {"stackedBar100", "stackedBar100"},
                                                    {"waterfall", "waterfall"},
                                                    {"mekko", "mekko"},
                                                    {"barMekko", "barMekko"},
                                                    {"line", "line"},
                                                    {"stackedArea", "stackedArea"},
                                                    {"stackedArea100", "stackedArea100"},
                                                    {"combo", "combo"},
                                                    {"pie", "pie"},
                                                    {"donut", "pie"},
                                                    {"scatter", "scatter"},
                                                    {"bubble", "scatter"}};
  std::set<std::string> ids;
  // Equal counts, together with the at() lookups below, catch a template that was added to only
  // one of the lists.
  ASSERT_EQ(std::size(kTemplateNames), kinds.size());
  for (std::string_view name : kTemplateNames) {
    SCOPED_TRACE(std::string(name));
    Value raw = plv_json::parse_or(raw_templates().at(std::string(name)));
    ASSERT_TRUE(raw.is_object());
    EXPECT_EQ(keys_of(raw), kMembers);
    ASSERT_TRUE(raw["id"].is_string());
    // The id is checked for its length here and for being unique through the ids set.
    EXPECT_EQ(raw["id"].get<std::string>().size(), 36u);
    ids.insert(raw["id"].get<std::string>());

    // From here on the test looks at the document as callers get it, no longer at the raw text.
    auto doc = document_for(name);
    ASSERT_TRUE(doc.has_value());
    EXPECT_FALSE(doc->contains("id"));
    // Together with the line above: "id" is the only member taken out.
    EXPECT_EQ(doc->size(), kMembers.size() - 1);
    EXPECT_EQ((*doc)["chartType"], kinds.at(std::string(name)));
    EXPECT_EQ((*doc)["version"], "1.8.30");
    EXPECT_TRUE(plv_json::equal((*doc)["canvas"], json(R"({"width": 800, "height": 450})")));
    // A fresh value each time: changing one leaves the next untouched.
    (*doc)["chartType"] = "changed";
    EXPECT_EQ((*document_for(name))["chartType"], kinds.at(std::string(name)));
  }
  // A set drops duplicates, so a template copied together with its id would leave fewer ids than
  // kinds.
  EXPECT_EQ(ids.size(), kinds.size());
}

// Every template loads into the chart model.
TEST(Templates, LoadIntoTheChartModel) {
  for (std::string_view name : kTemplateNames) {
    auto doc = document_for(name);
    // The optional is dereferenced next, so the test has to stop here if the name is unknown.
    ASSERT_TRUE(doc.has_value()) << name;
    auto chart = model::load_chart(*doc);
    ASSERT_TRUE(chart.has_value()) << name;
    EXPECT_EQ(chart->canvas_width, 800) << name;
    EXPECT_EQ(chart->canvas_height, 450) << name;
  }
  auto pie = model::load_chart(*document_for("pie"));
  ASSERT_TRUE(pie.has_value());
  EXPECT_TRUE(pie->pie);
  // The value column's heading becomes the only category, and each of the four slices becomes a
  // row of values.
  EXPECT_EQ(pie->categories, std::vector<std::string>{"Value"});
  EXPECT_EQ(pie->values.size(), 4u);
  auto mekko = model::load_chart(*document_for("barMekko"));
  ASSERT_TRUE(mekko.has_value());
  ASSERT_TRUE(mekko->mekko_widths.has_value());
  // The widths come out of the table into a member of their own, one for each column.
  EXPECT_EQ(*mekko->mekko_widths, (std::vector<double>{22, 14, 28, 18, 12}));
  auto combo = model::load_chart(*document_for("combo"));
  ASSERT_TRUE(combo.has_value() && combo->combo.has_value());
  // Both vectors hold one entry for each series. Series 0 is the line and also the one bound to
  // the secondary axis, in line with "seriesTypes" and "boundSeries" in the template, which are
  // checked further down.
  EXPECT_EQ(combo->combo->is_line, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(combo->combo->secondary, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(combo->stacking, model::Stacking::Clustered);
  auto scatter = model::load_chart(*document_for("bubble"));
  ASSERT_TRUE(scatter.has_value());
  // A bubble template loads through the scatter branch of the model, as its chart type is
  // "scatter".
  EXPECT_TRUE(scatter->scatter.has_value());
}

// Compares templates with each other, so that the data they share is pinned only once. stackedBar
// is the base and equals the default document. The donut template is identical to the pie one,
// down to an inner radius of 0, so the hole of a donut does not come from its template.
TEST(Templates, DifferencesAgainstTheBase) {
  Value base = *document_for("stackedBar");
  EXPECT_TRUE(plv_json::equal(base, default_document()));
  EXPECT_TRUE(plv_json::equal(*document_for("donut"), *document_for("pie")));
  EXPECT_TRUE(plv_json::equal((*document_for("pie"))["pie"]["innerRadiusRatio"], Value(0)));

  Value bubble = *document_for("bubble");
  Value scatter = *document_for("scatter");
  std::vector<double> sizes, ones;
  // Row 0 is the header, so points start at 1, and column 3 holds the size. The scatter table is
  // indexed alongside, which relies on both templates having the same five points.
  for (std::size_t i = 1; i < bubble["seriesData"].size(); ++i) {
    sizes.push_back(bubble["seriesData"][i][3].get<double>());
    ones.push_back(scatter["seriesData"][i][3].get<double>());
  }
  EXPECT_EQ(sizes, (std::vector<double>{20, 45, 30, 15, 50}));
  EXPECT_EQ(ones, (std::vector<double>(5, 1)));
  EXPECT_EQ(bubble["seriesData"][0][3], "Size");
  // The diameter is the plain scatter value even in the bubble template; only the sizes and their
  // effect on the table differ.
  EXPECT_TRUE(plv_json::equal(bubble["scatter"]["diameter"], Value(10)));
  // Apart from the sizes the two point templates are one document.
  for (std::size_t i = 1; i < bubble["seriesData"].size(); ++i) bubble["seriesData"][i][3] = 1;
  EXPECT_TRUE(plv_json::equal(bubble, scatter));

  struct Tick {
    const char* name;
    const char* interval;
  };
  // The intervals are JSON texts so that pie, which has none, can be listed as null. "donut" and
  // "bubble" need no row, because the comparisons above tie them to pie and scatter.
  const Tick ticks[] = {{"stackedBar", "8"},  {"clusteredBar", "5"},    {"stackedBar100", "20"},
                        {"waterfall", "25"},  {"mekko", "20"},          {"line", "5"},
                        {"stackedArea", "8"}, {"stackedArea100", "20"}, {"combo", "5"},
                        {"pie", "null"},      {"scatter", "5"}};
  for (const Tick& t : ticks) {
    Value doc = *document_for(t.name);
    EXPECT_TRUE(
        plv_json::equal(doc["axes"]["left"]["labels"]["customTickInterval"], json(t.interval)))
        << t.name;
  }

  Value waterfall = *document_for("waterfall");
  EXPECT_TRUE(
      plv_json::equal(waterfall["seriesData"],
                      json(R"([["", "Start", "Contribution", "Total"], ["Value", 100, 50, 0]])")));
  // The key must be absent altogether, not merely null or empty.
  EXPECT_FALSE(waterfall["bar"].contains("seriesStrokes"));
  EXPECT_TRUE(plv_json::equal(waterfall["waterfall"]["seriesStrokeWidths"], json("[0.5]")));
  EXPECT_TRUE(plv_json::equal(waterfall["legend"]["visible"], Value(false)));
  // Looked up in the base document, which carries the waterfall options although it is a stacked
  // bar. Columns count from 0 without the label column, so in the waterfall table above "2" is
  // "Total".
  EXPECT_TRUE(plv_json::equal(base["waterfall"]["columns"], json(R"({"2": {"isTotal": true}})")));

  Value combo = *document_for("combo");
  EXPECT_TRUE(plv_json::equal(combo["combo"]["seriesTypes"],
                              json(R"({"0": "line", "1": "bar", "2": "bar"})")));
  EXPECT_TRUE(plv_json::equal(combo["axes"]["right"]["boundSeries"], json("[0]")));
  // The list runs parallel to the series: null for series 0, the line, and a white stroke for the
  // two bars.
  EXPECT_TRUE(
      plv_json::equal(combo["bar"]["seriesStrokes"], json(R"([null, "#ffffff", "#ffffff"])")));
  // The base sets a maximum width and combo drops the key, so this is a removal and not another
  // value. The widths below are compared in full, so the digits must not be shortened.
  EXPECT_FALSE(combo["bar"].contains("maxWidth"));
  EXPECT_TRUE(plv_json::equal(base["bar"]["maxWidth"], Value(223.91158955891925)));
  EXPECT_TRUE(plv_json::equal((*document_for("stackedBar100"))["bar"]["maxWidth"],
                              Value(216.20807800292968)));

  Value pie = *document_for("pie");
  EXPECT_TRUE(plv_json::equal(
      pie["seriesData"],
      json(
          R"([["Category", "Value"], ["North", 45], ["South", 25], ["East", 15], ["West", 15]])")));
  EXPECT_TRUE(plv_json::equal(pie["seriesLabels"]["visible"], Value(true)));
  EXPECT_TRUE(plv_json::equal(pie["axes"]["bottom"]["enabled"], Value(false)));
}

// Names must match exactly, including case and a trailing space. "area" and "area100" are aliases
// of chart kinds, but no template goes by these names.
TEST(Templates, UnknownNamesGiveNothing) {
  for (const char* name : {"StackedBar", "area", "area100", "", "pie ", "bar"}) {
    EXPECT_FALSE(document_for(name).has_value()) << name;
  }
}

// Width and height are overwritten even when the document has its own, while other canvas members
// such as "topMargin" survive. A missing or null canvas is created.
TEST(DefaultDocument, AtDefaultSize) {
  struct Case {
    const char* doc;
    const char* after;
  };
  const Case cases[] = {
      {R"({"chartType": "pie"})",
       R"({"chartType": "pie", "canvas": {"width": 800, "height": 450}})"},
      {R"({"canvas": null})", R"({"canvas": {"width": 800, "height": 450}})"},
      {R"({"canvas": {"width": 1200, "height": 600, "topMargin": 3}})",
       R"({"canvas": {"width": 800, "height": 450, "topMargin": 3}})"},
      // A canvas that is no object is left as it is rather than replaced.
      {R"({"canvas": 5})", R"({"canvas": 5})"},
  };
  for (const Case& c : cases) {
    Value out = at_default_size(json(c.doc));
    EXPECT_TRUE(plv_json::equal(out, json(c.after))) << c.doc << " gave " << plv_json::dump(out);
  }
}

// The fixture is read once and handed out as copies: what one caller
// changes in its record, document or measurements, the next call does not see.
TEST(DefaultFixture, EachCallGetsItsOwnCopy) {
  // Changes a plain member and a whole array of the copy, then reads both from a new call, so a
  // copy that shared either with the stored record would be noticed.
  Value record = default_record();
  record["format"] = "changed";
  record["measurements"] = Value::array();
  EXPECT_EQ(default_record()["format"], "plotvane-layout-oracle");
  EXPECT_EQ(default_record()["measurements"].size(), 212u);

  Value doc = default_document();
  ASSERT_TRUE(doc.is_object());
  doc["canvas"] = 5;
  EXPECT_TRUE(default_document()["canvas"].is_object());

  // The same check for the converted form: if samples or layout were shared between calls, the
  // next result would come back empty.
  Measurements m = default_measurements();
  m.samples.clear();
  m.layout = nullptr;
  const Measurements again = default_measurements();
  EXPECT_EQ(again.samples.size(), 212u);
  EXPECT_TRUE(plv_json::equal(again.layout["canvas"], json(R"({"width": 800, "height": 450})")));
}

// Follows the recorded fixture in two stages: first the raw record is checked for its own
// consistency, then the same figures are looked for in what default_measurements and the bar
// readers make of it.
TEST(DefaultFixture, RecordAndMeasurements) {
  Value record = default_record();
  EXPECT_EQ(record["format"], "plotvane-layout-oracle");
  EXPECT_TRUE(plv_json::equal(record["version"], Value(2)));
  ASSERT_TRUE(record["measurements"].is_array());
  ASSERT_EQ(record["measurements"].size(), 212u);
  std::map<std::string, int> by_api, by_phase;
  for (std::size_t i = 0; i < record["measurements"].size(); ++i) {
    const Value& m = record["measurements"][i];
    // The sequence number equals the position in the array, so the samples stand in the order they
    // were recorded.
    EXPECT_TRUE(plv_json::equal(m["seq"], Value(i)));
    ++by_api[m["api"].get<std::string>()];
    ++by_phase[m["phase"]["kind"].get<std::string>()];
    // "font" is an index into the record's font list. It has to be known as an integer before it
    // is read as an unsigned size and compared with the length of that list.
    ASSERT_TRUE(m["font"].is_number_integer());
    EXPECT_LT(m["font"].get<std::size_t>(), record["fonts"].size());
  }
  // Counts by measuring call: 167 + 24 + 15 + 6 = 212. The counts by phase below, 200 + 12, give
  // the same total, so a new recording changes both tables along with the sizes above.
  EXPECT_EQ(by_api, (std::map<std::string, int>{{"pretext.layoutWithLines", 167},
                                                {"legend.getDimensions", 24},
                                                {"getBBox", 15},
                                                {"measureText", 6}}));
  EXPECT_EQ(by_phase, (std::map<std::string, int>{{"render", 200}, {"probe", 12}}));
  EXPECT_EQ(record["fonts"].size(), 5u);
  EXPECT_TRUE(plv_json::equal(record["cycles"][0]["renders"], json("[0, 1, 2, 3]")));
  // The same four numbers are expected again from bar::measured below, which ties the layout in
  // the measurements to the record's final state.
  EXPECT_TRUE(plv_json::equal(record["final"]["plotArea"],
                              json(R"({"x": 110.365, "y": 28, "w": 685.635, "h": 397})")));

  Measurements m = default_measurements();
  ASSERT_EQ(m.samples.size(), 212u);
  // The first and last samples are compared to show that the conversion keeps both the order and
  // the number of records.
  EXPECT_EQ(m.samples.front().api, record["measurements"][0]["api"].get<std::string>());
  EXPECT_EQ(m.samples.back().api, "measureText");
  EXPECT_TRUE(plv_json::equal(m.layout["canvas"], json(R"({"width": 800, "height": 450})")));
  // Unbounded one-line layouts of the value labels enter the recorded sizes.
  EXPECT_TRUE(m.metrics.size("40", "Arial", 15.996).has_value());
  // The font family is asked for as "arial" here and as "Arial" above, and both spellings have to
  // be found.
  EXPECT_TRUE(m.metrics.size("Series 1", "arial", 14.663).has_value());

  // Reads the boxes out of the layout. The samples are added to the same object further down by
  // measured_sizes, so the order of the two calls matters.
  bar::Measured boxes = bar::measured(m.layout);
  ASSERT_TRUE(boxes.plot_area.has_value());
  EXPECT_EQ(boxes.plot_area->x, 110.365);
  EXPECT_EQ(boxes.plot_area->y, 28);
  EXPECT_EQ(boxes.plot_area->w, 685.635);
  EXPECT_EQ(boxes.plot_area->h, 397);
  EXPECT_TRUE(boxes.legend.has_value());
  EXPECT_TRUE(boxes.axis_left.has_value());
  EXPECT_TRUE(boxes.axis_bottom.has_value());
  // The default chart has no measured title, which leaves the optional empty instead of giving a
  // box of size zero.
  EXPECT_FALSE(boxes.title.has_value());

  // The recorded samples give the legend size and the label boxes their
  // readers expect from the record's form.
  bar::measured_sizes(m.samples, boxes);
  // Needed before the two dereferences that follow; the pair holds the width first, then the
  // height.
  ASSERT_TRUE(boxes.legend_size.has_value());
  EXPECT_EQ(boxes.legend_size->first, 72.579);
  EXPECT_EQ(boxes.legend_size->second, 30.8);
  // Without a title in the recording its height stays empty even after the samples are read.
  EXPECT_FALSE(boxes.title_height.has_value());
  // Label boxes are looked up by text and font size together.
  EXPECT_TRUE(boxes.bbox("25", 13.33).has_value());
  EXPECT_TRUE(boxes.bbox("40", 16).has_value());
}

}  // namespace document_templates_test
}  // namespace plv_pptx_engine::document
