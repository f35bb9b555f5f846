/*
 * Checks the elements that details::data_labels yields for whole charts: which cells get a label,
 * its text, colours, box and position, the leader lines of moved labels, and the order of the
 * output. The tests patch a chart template, run it through seed::lay_out by way of lay(), and hand
 * the layout to labels_of(), which returns the elements in the order they were appended. Expected
 * bar positions come from bar::segments over the same layout, so they follow whatever plot
 * rectangle was solved. Element bounds are in points and segments in pixels, so px() converts the
 * bounds before the two are compared. Where totals take part, details::totals runs first and its
 * result goes into the label pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/details/data_labels.h"
#include "plv_pptx_engine/details/label_text.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/details/totals.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/seed/lay_out.h"
#include "plv_pptx_engine/text/metrics.h"

namespace plv_pptx_engine {
namespace labels_data_labels_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

// Points per pixel at 96 pixels to the inch. Expected pixel sizes are multiplied by it and element
// bounds divided by it: a 15 px line gives a height of 11.25.
constexpr double kPt = 0.75;

// A chart laid out without recorded sizes or a live measurer, so that every
// text is measured by the built-in estimate.
struct Laidout {
  seed::Laid laid;
  // Builds the inputs from the same stored layout that data_labels reads, so a width a test
  // computes itself rests on the same measurements and value range as the label under test.
  bar::Inputs inputs() const {
    return bar::Inputs(laid.chart, laid.measured, laid.spacing, laid.values.max, laid.values.min);
  }
};

// The estimate is reached by passing an empty JSON value for the sizes, null pointers and metrics
// made from no samples. The metrics object is static, so it is built on the first call and shared
// by the later ones.
Laidout lay(const plv_json::Value& doc) {
  static const text::TextMetrics none = text::TextMetrics::from_samples({});
  std::optional<seed::Laid> laid =
      seed::lay_out(doc, plv_json::Value(), true, nullptr, none, nullptr, seed::default_options());
  // A fatal ASSERT needs a function returning void, so a failed layout is recorded here and the
  // caller goes on with an empty Laid instead of dereferencing an empty optional.
  EXPECT_TRUE(laid.has_value());
  return Laidout{laid ? std::move(*laid) : seed::Laid{}};
}

// The template of `type` with `extra` members (a JSON object text) merged
// over it.
plv_json::Value doc_of(const std::string& type, const std::string& extra) {
  // The result is dereferenced unchecked, so the type must be one that document_for knows. The
  // dereference copies the template, and the patch touches that copy.
  plv_json::Value doc = *document::document_for(type);
  // Merge-patch rules apply: objects merge member by member, arrays are replaced whole, and a null
  // member deletes the template's own. That is why the documents below set formats and label parts
  // to null: it clears the template's settings, and the numbers print plainly.
  doc.merge_patch(plv_json::parse_or(extra));
  return doc;
}

// The default argument stands for a chart with no totals waiting to be placed. Tests that need
// waiting totals pass the result of details::totals for the same layout.
std::vector<Element> labels_of(const Laidout& l, const details::Totals& totals = {}) {
  std::vector<Element> out;
  details::data_labels(l.laid, l.inputs(), totals, out);
  return out;
}

std::vector<Element> labels_of(const plv_json::Value& doc) { return labels_of(lay(doc)); }

std::vector<std::string> ids_of(const std::vector<Element>& elements) {
  std::vector<std::string> ids;
  for (const Element& e : elements) ids.push_back(e.id);
  return ids;
}

// Returns a pointer into the given vector, or null if the id is absent. The vector must outlive
// any use of the pointer, so callers keep it in a local before they dereference.
const Element* find(const std::vector<Element>& elements, const std::string& id) {
  for (const Element& e : elements) {
    if (e.id == id) return &e;
  }
  return nullptr;
}

// Pixel rectangle (x0, y0, x1, y1) of an element's bounds.
struct Px {
  double x0, y0, x1, y1;
};
Px px(const Element& e) {
  return {e.bounds.x / kPt, e.bounds.y / kPt, (e.bounds.x + e.bounds.w) / kPt,
          (e.bounds.y + e.bounds.h) / kPt};
}
// Boxes overlap only when they intrude by more than the slack on both axes, so touching edges and
// rounding noise do not count. With a.x1 = 10 and b.x0 = 9.995 the default gives 9.995 < 9.99,
// which is false: no overlap.
bool overlap(const Px& a, const Px& b, double slack = 0.01) {
  return a.x0 < b.x1 - slack && b.x0 < a.x1 - slack && a.y0 < b.y1 - slack && b.y0 < a.y1 - slack;
}

// Computes the bar rectangles in pixels from the solved plot. The map is keyed by category first
// and series second, the same order as the numbers in a label id.
bar::SegmentMap segments_of(const Laidout& l) {
  const plv_pptx_scene::Rect& p = l.laid.solved.plot;
  return bar::segments(l.laid.chart, l.laid.values, {p.x, p.y, p.w, p.h});
}

// One dark and one light series colour, so that both the white and the black text choice are
// exercised. All six values are non-zero, so every cell has a bar to label.
constexpr const char* kTwoSeries = R"({
  "seriesData": [["", "Q1", "Q2", "Q3"], ["Dark", 10, 20, 15], ["Light", 15, 10, 25]],
  "legend": {"colors": ["#8B0000", "#FFD700"]},
  "bar": {"series": [{"overrides": {}}, {"overrides": {}}]},
  "annotations": {"dataLabels": {"visible": true, "fontSize": 10, "fontFamily": "Arial",
                                 "labelParts": null, "displayType": "absolute",
                                 "numberFormat": null, "numberFormatAbsolute": null}}})";

TEST(LabelsDataLabels, BarLabelsSitInTheirBars) {
  const Laidout l = lay(doc_of("stackedBar", kTwoSeries));
  const std::vector<Element> out = labels_of(l);
  // Ids read category, then series, and the output walks the categories in the outer loop. The
  // vector comparison pins that order as well as the set of labels.
  EXPECT_EQ(ids_of(out),
            (std::vector<std::string>{"dataLabel-0-0", "dataLabel-0-1", "dataLabel-1-0",
                                      "dataLabel-1-1", "dataLabel-2-0", "dataLabel-2-1"}));
  const bar::SegmentMap segs = segments_of(l);
  const bar::Inputs in = l.inputs();
  // Font sizes are in points, and text is measured in pixels at 1.333 times that: 10 becomes
  // 13.33.
  const double size = 1.333 * 10;
  for (const Element& e : out) {
    SCOPED_TRACE(e.id);
    // These optionals are dereferenced below, so a missing one has to stop the test here.
    ASSERT_TRUE(e.series && e.category && e.text);
    EXPECT_EQ(e.kind, ElementKind::DataLabel);
    EXPECT_FALSE(e.side.has_value());
    EXPECT_TRUE(e.visible);
    const std::string colour = *e.series == 0 ? "#8B0000" : "#FFD700";
    EXPECT_EQ(e.fill, paint::paint(colour));
    // The text colour follows the label's fill: #8B0000 has a luma near 42 and takes white,
    // #FFD700 one near 202 and takes black.
    EXPECT_EQ(e.text->color, *e.series == 0 ? "#FFFFFF" : "#000000");
    EXPECT_EQ(e.text->align, "center");
    // The values are indexed by series and then category, the reverse of the segment map's key.
    const double v = l.laid.chart.values[*e.series][*e.category];
    EXPECT_EQ(e.text->content, bar::format_number(plv_json::Value(), v));
    // Box: the text width plus a pixel, then 3 px; one line 15 px high.
    const double w = std::max(details::text_width(in, e.text->content, "Arial", size) + 1,
                              std::ceil(1.05 * size)) +
                     3;
    EXPECT_NEAR(e.bounds.w, w * kPt, 1e-9);
    EXPECT_NEAR(e.bounds.h, 15 * kPt, 1e-9);
    // Big bars: the engine keeps each label on its own bar.
    const plv_pptx_scene::Rect& seg = segs.at({*e.category, *e.series});
    const Px box = px(e);
    const double cx = (box.x0 + box.x1) / 2;
    const double cy = (box.y0 + box.y1) / 2;
    // The centre is tested, not the whole box, so a label may stick out over its bar's edge and
    // still count as sitting in it.
    EXPECT_GE(cx, seg.x);
    EXPECT_LE(cx, seg.x + seg.w);
    EXPECT_GE(cy, seg.y);
    EXPECT_LE(cy, seg.y + seg.h);
  }
}

TEST(LabelsDataLabels, CellFontSettingsReachOnlyTheirOwnLabels) {
  // A cell's text-valued weight, slant and decoration lie over the chart's
  // label style for that label alone; a number there is no setting, and the
  // other labels keep the style as it is.
  const Laidout l = lay(doc_of("stackedBar", R"({
    "seriesData": [["", "Q1", "Q2", "Q3"], ["Dark", 10, 20, 15], ["Light", 15, 10, 25]],
    "legend": {"colors": ["#8B0000", "#FFD700"]},
    "bar": {"series": [
      {"overrides": {"1": {"dataLabel": {"fontWeight": "bold", "textDecoration": "underline"}}}},
      {"overrides": {"2": {"dataLabel": {"fontStyle": "italic", "fontWeight": 700}}}}]},
    "annotations": {"dataLabels": {"visible": true, "fontSize": 10, "fontFamily": "Arial",
                                   "fontStyle": "normal", "labelParts": null,
                                   "displayType": "absolute", "numberFormat": null,
                                   "numberFormatAbsolute": null}}})"));
  struct Case {
    const char* id;
    bool bold, italic, underline;
  };
  // Override keys are category indexes inside a series entry: key "1" of series 0 is
  // dataLabel-1-0, and key "2" of series 1 is dataLabel-2-1. The latter also has a numeric
  // fontWeight of 700, which must leave it not bold. The last two rows are neighbours without
  // overrides.
  const Case cases[] = {{"dataLabel-1-0", true, false, true},
                        {"dataLabel-2-1", false, true, false},
                        {"dataLabel-0-0", false, false, false},
                        {"dataLabel-2-0", false, false, false}};
  const std::vector<Element> out = labels_of(l);
  for (const Case& c : cases) {
    auto it = std::find_if(out.begin(), out.end(), [&](const Element& e) { return e.id == c.id; });
    ASSERT_NE(it, out.end()) << c.id;
    ASSERT_TRUE(it->text) << c.id;
    // An unset flag and an explicit false both read as off, so the test does not fix which of the
    // two the engine writes.
    EXPECT_EQ(it->text->bold.value_or(false), c.bold) << c.id;
    EXPECT_EQ(it->text->italic.value_or(false), c.italic) << c.id;
    EXPECT_EQ(it->text->underline.value_or(false), c.underline) << c.id;
    EXPECT_EQ(it->text->font_family, std::optional<std::string>("Arial")) << c.id;
  }
}

TEST(LabelsDataLabels, TwoLineLabelsAreTallerAndCarryBothParts) {
  plv_json::Value doc = doc_of("stackedBar", kTwoSeries);
  // Assigned after the merge, because the shared document asks for the absolute value alone.
  doc["annotations"]["dataLabels"]["displayType"] = "absolute_percentage";
  const std::vector<Element> out = labels_of(doc);
  const Element* e = find(out, "dataLabel-0-0");
  ASSERT_NE(e, nullptr);
  // 10 of 10 + 15 is 40 %.
  // The template's share format carries a "%" postfix.
  EXPECT_EQ(e->text->content, "10\n40%");
  // Two lines of 15 px and a 2 px gap make 32 px, or 24 in bounds.
  EXPECT_NEAR(e->bounds.h, (2 * 15 + 2) * kPt, 1e-9);
}

TEST(LabelsDataLabels, VisibilitySwitches) {
  // A boolean sets all series, an array sets them one by one, and a cell's own boolean beats both.
  // Other types are not switches: a chart-wide "yes" shows nothing, and a cell's "no" leaves that
  // cell on the chart's setting. So in the last case dataLabel-0-0 disappears while dataLabel-1-0
  // stays, which leaves eight of the nine labels.
  struct Case {
    const char* labels;     // "annotations" -> "dataLabels" members
    const char* overrides;  // "bar" -> "series"
    std::set<std::string> ids;
  } cases[] = {
      {R"({"visible": [true, false]})", "[]", {"dataLabel-0-0", "dataLabel-1-0", "dataLabel-2-0"}},
      // Series 2 lies beyond the array: only its cell's own switch shows it.
      {R"({"visible": [false, true]})",
       R"([{}, {}, {"overrides": {"1": {"dataLabel": {"visible": true}}}}])",
       {"dataLabel-0-1", "dataLabel-1-1", "dataLabel-2-1", "dataLabel-1-2"}},
      {R"({"visible": "yes"})", "[]", {}},
      {R"({"visible": false})",
       R"([{"overrides": {"2": {"dataLabel": {"visible": true}}}}])",
       {"dataLabel-2-0"}},
      {R"({"visible": true})",
       R"([{"overrides": {"0": {"dataLabel": {"visible": false}}, "1": {"dataLabel": {"visible": "no"}}}}])",
       {"dataLabel-1-0", "dataLabel-2-0", "dataLabel-0-1", "dataLabel-1-1", "dataLabel-2-1",
        "dataLabel-0-2", "dataLabel-1-2", "dataLabel-2-2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    plv_json::Value doc = doc_of("stackedBar", R"({
      "seriesData": [["", "Q1", "Q2", "Q3"], ["A", 10, 20, 15], ["B", 15, 10, 25], ["C", 5, 5, 5]]})");
    // Plain assignment replaces the whole object, unlike the merge in doc_of, so no label setting
    // of the template can influence which labels appear.
    doc["annotations"]["dataLabels"] = plv_json::parse_or(c.labels);
    doc["bar"]["series"] = plv_json::parse_or(c.overrides);
    const std::vector<Element> out = labels_of(doc);
    const std::vector<std::string> ids = ids_of(out);
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), c.ids);
    // The set above swallows duplicates. Comparing the counts as well catches a label that is
    // emitted twice.
    EXPECT_EQ(ids.size(), c.ids.size());
  }
}

TEST(LabelsDataLabels, EmptyBarsGetNoLabel) {
  plv_json::Value doc = doc_of("stackedBar", kTwoSeries);
  // Series A has a zero in Q1 and an empty text in Q2. Neither makes a bar, so only series B,
  // index 1, is labelled.
  doc["seriesData"] = plv_json::parse_or(R"([["", "Q1", "Q2"], ["A", 0, ""], ["B", 4, 5]])");
  const std::vector<Element> out = labels_of(doc);
  EXPECT_EQ(ids_of(out), (std::vector<std::string>{"dataLabel-0-1", "dataLabel-1-1"}));
}

TEST(LabelsDataLabels, WaterfallColumnsAndTotals) {
  // The null for column "2" removes whatever the template holds for it, and the null formats make
  // values and shares print without prefix or postfix. Overrides are keyed by column and then by
  // series index or "total".
  plv_json::Value doc = doc_of("waterfall", R"({
      "seriesData": [["", "Start", "Up", "Down", "End"], ["Value", 100, 50, -30, 0]],
      "waterfall": {"columns": {"2": null, "3": {"isTotal": true}},
                    "overrides": {"2": {"0": {"dataLabel": {"visible": false}}},
                                  "3": {"total": {"dataLabel": {"textLabel": " Sum "}}}}},
      "annotations": {"dataLabels": {"visible": [true], "displayType": "absolute_percentage",
                                     "labelParts": null,
                                     "numberFormat": null, "numberFormatAbsolute": null,
                                     "numberFormatPercentage": null}}})");
  const std::vector<Element> out = labels_of(doc);
  // Column 2 is switched off by its own override.
  ASSERT_EQ(ids_of(out),
            (std::vector<std::string>{"dataLabel-0-total", "dataLabel-1-0", "dataLabel-3-total"}));
  EXPECT_EQ(out[0].text->content, "100\n100");
  // A total label is identified by a key built from its id and has neither category nor series. An
  // ordinary label is the opposite: it has a category and no key.
  EXPECT_EQ(out[0].key, "label:dataLabel-0-total");
  EXPECT_FALSE(out[0].category.has_value());
  EXPECT_FALSE(out[0].series.has_value());
  EXPECT_EQ(out[0].fill, paint::paint("#808080"));
  EXPECT_EQ(out[1].text->content, "50\n100");
  EXPECT_EQ(out[1].category, 1u);
  EXPECT_EQ(out[1].key, std::nullopt);
  // A cell text switches the text part on for the whole chart; the closing
  // total shows the running total before it.
  EXPECT_EQ(out[2].text->content, "Sum\n120\n100");
  EXPECT_EQ(out[2].key, "label:dataLabel-3-total");
}

TEST(LabelsDataLabels, WaterfallSegmentsShareTheirColumn) {
  plv_json::Value doc = doc_of("waterfall", R"({
      "seriesData": [["", "Start", "Total"], ["A", 30, 0], ["B", 10, 0]],
      "legend": {"colors": ["#8B0000", "#FFD700"]},
      "waterfall": {"columns": {"1": {"isTotal": true, "showSegments": true}, "2": null}},
      "annotations": {"dataLabels": {"visible": true, "displayType": "percentage", "labelParts": null,
                                     "numberFormat": null, "numberFormatPercentage": null}}})");
  const std::vector<Element> out = labels_of(doc);
  // Collected by id, since this test is about which text each label has and not about the output
  // order.
  std::map<std::string, std::string> texts;
  for (const Element& e : out) texts[e.id] = e.text->content;
  // 30 and 10 carried into the total column: 75 % and 25 % of it; the
  // first column is a total bar only.
  EXPECT_EQ(texts, (std::map<std::string, std::string>{{"dataLabel-0-total", "100"},
                                                       {"dataLabel-1-0", "75"},
                                                       {"dataLabel-1-1", "25"},
                                                       {"dataLabel-1-total", "100"}}));
}

TEST(LabelsDataLabels, StackedAreaLabelsHaveNoFill) {
  // Area overrides are keyed by series and then category, so "1" and "2" switch off dataLabel-2-1.
  // Reading them the other way round would name a category 2 in series 1 that does not match the
  // id order.
  plv_json::Value doc = doc_of("stackedArea", R"({
      "seriesData": [["", "Q1", "Q2", "Q3"], ["A", 10, 20, 15], ["B", 15, 10, 25]],
      "legend": {"colors": ["#202020", "#FFFFFF"]},
      "area": {"dataLabels": {"overrides": {"1": {"2": {"visible": false}}}}},
      "annotations": {"dataLabels": {"visible": true, "numberFormat": null,
                                     "numberFormatAbsolute": null, "labelParts": null,
                                     "displayType": "absolute"}}})");
  const std::vector<Element> out = labels_of(doc);
  std::vector<const Element*> labels;
  for (const Element& e : out) {
    if (e.kind == ElementKind::DataLabel) labels.push_back(&e);
  }
  // Two series over three categories make six cells, less the one switched off.
  ASSERT_EQ(labels.size(), 5u);
  EXPECT_EQ(find(out, "dataLabel-2-1"), nullptr);
  for (const Element* e : labels) {
    SCOPED_TRACE(e->id);
    EXPECT_FALSE(e->fill.has_value());
    // Although no fill is drawn, the text colour still depends on the series colour: white on
    // #202020, black on #FFFFFF.
    EXPECT_EQ(e->text->color, *e->series == 0 ? "#FFFFFF" : "#000000");
  }
}

TEST(LabelsDataLabels, LabelsBeyondTheCapStayInvisible) {
  plv_json::Value doc = doc_of("stackedBar", kTwoSeries);
  plv_json::Value rows = plv_json::Value::array();
  plv_json::Value header = plv_json::Value::array({""});
  for (int c = 0; c < 30; ++c) header.push_back("C" + std::to_string(c));
  rows.push_back(header);
  for (int s = 0; s < 8; ++s) {
    plv_json::Value row = plv_json::Value::array({"S" + std::to_string(s)});
    // The values cycle through 1 to 4 and are never zero, because an empty bar would get no label
    // and lower the expected count.
    for (int c = 0; c < 30; ++c) row.push_back(1 + (c + s) % 4);
    rows.push_back(row);
  }
  doc["seriesData"] = rows;
  const std::vector<Element> out = labels_of(doc);
  std::set<std::string> ids;
  std::size_t shown = 0;
  for (const Element& e : out) {
    if (e.kind != ElementKind::DataLabel) continue;
    ids.insert(e.id);
    ASSERT_TRUE(e.text.has_value());
    // A label past the cap is still emitted with its text; only its visible flag is off.
    EXPECT_FALSE(e.text->content.empty());
    if (e.visible) ++shown;
  }
  // 30 categories by 8 series give 240 distinct ids, which is more than the 200 labels that may be
  // shown.
  EXPECT_EQ(ids.size(), 240u);
  EXPECT_LE(shown, 200u);
  EXPECT_GT(shown, 0u);
}

TEST(LabelsDataLabels, DraggedLabelMovesAndGetsALeader) {
  plv_json::Value doc = doc_of("stackedBar", kTwoSeries);
  // Category 1 of series 0. The offset is in pixels with y growing downwards, so a dy of -150
  // lifts the label well clear of its bar and makes a leader necessary.
  doc["bar"]["series"][0]["overrides"]["1"] =
      plv_json::parse_or(R"({"dataLabel": {"manualPlacement": {"dx": 0, "dy": -150}}})");
  const Laidout l = lay(doc);
  const std::vector<Element> out = labels_of(l);
  const Element* e = find(out, "dataLabel-1-0");
  ASSERT_NE(e, nullptr);
  // Copied, not bound by reference, because the map that segments_of returns is gone at the end of
  // this statement.
  const plv_pptx_scene::Rect seg = segments_of(l).at({1, 0});
  const Px box = px(*e);
  // The offset is counted from the centre of the bar to the centre of the label, so the label's
  // own size does not enter into it.
  EXPECT_NEAR((box.y0 + box.y1) / 2, seg.y + seg.h / 2 - 150, 1e-6);
  EXPECT_NEAR((box.x0 + box.x1) / 2, seg.x + seg.w / 2, 1e-6);
  const Element* leader = find(out, "leadline-dataLabel-1-0");
  ASSERT_NE(leader, nullptr);
  EXPECT_EQ(leader->kind, ElementKind::Line);
  EXPECT_EQ(leader->series, 0u);
  EXPECT_EQ(leader->category, 1u);
  ASSERT_TRUE(leader->path.has_value());
  // The leader ends on the top edge of its bar, below the label.
  const plv_pptx_scene::PathSeg& end = leader->path->back();
  EXPECT_NEAR(end.y / kPt, seg.y, 1e-6);
  // Leaders come before the labels they serve.
  const std::vector<std::string> ids = ids_of(out);
  EXPECT_LT(std::find(ids.begin(), ids.end(), "leadline-dataLabel-1-0"),
            std::find(ids.begin(), ids.end(), "dataLabel-1-0"));
  // Leaders switched off: the label still moves, without a line.
  doc["annotations"]["dataLabels"]["leadline"] = plv_json::parse_or(R"({"enabled": false})");
  // The searched vector is a temporary. That is fine here because the returned pointer is only
  // compared with null, never followed.
  EXPECT_EQ(find(labels_of(doc), "leadline-dataLabel-1-0"), nullptr);
}

TEST(LabelsDataLabels, CrowdedLabelsKeepApartAndAwayFromOtherBars) {
  // Stacks with slivers too thin for their labels: those labels must find
  // room beside their bars, clear of each other and of the other segments.
  plv_json::Value doc = doc_of("stackedBar", R"({
      "seriesData": [["", "A", "B", "C", "D", "E", "F"], ["S0", 40, 35, 42, 38, 30, 41],
                     ["S1", 1, 2, 1, 1, 1, 1], ["S2", 1, 1, 2, 1, 1, 1], ["S3", 1, 1, 1, 2, 1, 1],
                     ["S4", 1, 1, 1, 1, 2, 1], ["S5", 25, 30, 1, 20, 35, 22]],
      "annotations": {"dataLabels": {"visible": true, "fontSize": 10, "numberFormat": null,
                                     "numberFormatAbsolute": null, "labelParts": null,
                                     "displayType": "absolute"},
                      "totals": {"visible": false}}})");
  const Laidout l = lay(doc);
  const std::vector<Element> out = labels_of(l);
  const bar::SegmentMap segs = segments_of(l);
  std::vector<const Element*> labels;
  for (const Element& e : out) {
    if (e.kind == ElementKind::DataLabel && e.visible) labels.push_back(&e);
  }
  // Six categories by six series: every label must be visible, otherwise the pairwise checks below
  // would pass by having dropped the difficult ones.
  ASSERT_EQ(labels.size(), 36u);
  std::size_t leaders = 0;
  for (std::size_t a = 0; a < labels.size(); ++a) {
    // Starting at a + 1 visits each pair once and never compares a label with itself.
    for (std::size_t b = a + 1; b < labels.size(); ++b) {
      EXPECT_FALSE(overlap(px(*labels[a]), px(*labels[b])))
          << labels[a]->id << " overlaps " << labels[b]->id;
    }
    // No label covers a neighbouring bar (a sliver's label may straddle the
    // other segments of its own stack).
    for (const auto& [key, seg] : segs) {
      if (key.first == *labels[a]->category) continue;
      const Px bar{seg.x, seg.y, seg.x + seg.w, seg.y + seg.h};
      // Bars get a wider slack of half a pixel, so a label that just grazes a neighbouring bar is
      // accepted.
      EXPECT_FALSE(overlap(px(*labels[a]), bar, 0.5))
          << labels[a]->id << " covers bar " << key.first << "-" << key.second << " label "
          << px(*labels[a]).x0 << "," << px(*labels[a]).y0 << "," << px(*labels[a]).x1 << ","
          << px(*labels[a]).y1 << " bar " << bar.x0 << "," << bar.y0 << "," << bar.x1 << ","
          << bar.y1;
    }
  }
  // Every leader belongs to a label that stands off its bar.
  for (const Element& e : out) {
    if (e.kind != ElementKind::Line) continue;
    ++leaders;
    // A leader's id is its label's id behind the prefix "leadline-", so cutting the prefix off
    // finds the owner.
    const Element* label = find(out, e.id.substr(std::string("leadline-").size()));
    ASSERT_NE(label, nullptr) << e.id;
    const plv_pptx_scene::Rect& seg = segs.at({*label->category, *label->series});
    const Px box = px(*label);
    const double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    EXPECT_FALSE(cx >= seg.x && cx <= seg.x + seg.w && cy >= seg.y && cy <= seg.y + seg.h) << e.id;
  }
  // The slivers' labels find room on their own stacks here, so nothing
  // stands off its bar; a dragged label shows the leaders (above).
  EXPECT_EQ(leaders, 0u);
}

TEST(LabelsDataLabels, WaitingTotalsArePlacedFirstWithNarrowedBoxes) {
  plv_json::Value doc = doc_of("clusteredBar", R"({
      "seriesData": [["", "Q1", "Q2"], ["A", 10, 20], ["B", 15, 10]],
      "annotations": {"totals": {"visible": true, "fontSize": 10},
                      "dataLabels": {"visible": true, "numberFormat": null,
                                     "numberFormatAbsolute": null, "labelParts": null,
                                     "displayType": "absolute"}}})");
  const Laidout l = lay(doc);
  // The totals pass must run before the label pass: for clustered bars it leaves its labels in
  // `waiting`, and data_labels then places them together with the data labels.
  const details::Totals totals = details::totals(l.laid, l.inputs());
  // Without waiting totals the loop over them below would check nothing.
  ASSERT_FALSE(totals.waiting.empty());
  const std::vector<Element> out = labels_of(l, totals);
  std::size_t first_data = out.size();
  std::size_t last_total = 0;
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (out[k].kind == ElementKind::Total) last_total = k;
    if (out[k].kind == ElementKind::DataLabel) first_data = std::min(first_data, k);
  }
  // The last total has to come before the first data label, so no two of them are interleaved.
  EXPECT_LT(last_total, first_data);
  for (std::size_t k = 0; k < totals.waiting.size(); ++k) {
    // `made` and `labels` run in parallel: entry k of one is the element, entry k of the other the
    // box used for placing it.
    const std::string& id = totals.waiting.made[k].id;
    const label_placement::Label& label = totals.waiting.labels[k];
    const Element* e = find(out, id);
    ASSERT_NE(e, nullptr) << id;
    // The drawn box is 4 px narrower than the box used for placing, while the height stays the
    // same. A 30 px placement box gives a 26 px element, or 19.5 in bounds.
    EXPECT_NEAR(e->bounds.w, (label.w - 4) * kPt, 1e-9);
    EXPECT_NEAR(e->bounds.h, label.h * kPt, 1e-9);
    // A total never covers a data label placed after it.
    for (const Element& d : out) {
      if (d.kind != ElementKind::DataLabel) continue;
      EXPECT_FALSE(overlap(px(*e), px(d))) << e->id << " " << d.id;
    }
  }
}

TEST(LabelsDataLabels, NoWaitingTotalsMeansNoTotalLeaders) {
  plv_json::Value doc = doc_of("stackedBar", kTwoSeries);
  // Leader mode "always" is the setting most likely to produce total leaders, which makes their
  // absence meaningful.
  doc["annotations"]["totals"] =
      plv_json::parse_or(R"({"visible": true, "leadline": {"mode": "always"}})");
  const Laidout l = lay(doc);
  const details::Totals totals = details::totals(l.laid, l.inputs());
  EXPECT_TRUE(totals.waiting.empty());
  for (const Element& e : labels_of(l, totals)) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(e.id.rfind("leadline-totalLabel", 0), std::string::npos) << e.id;
    EXPECT_NE(e.kind, ElementKind::Total);
  }
}

TEST(LabelsDataLabels, CombinationLineLabelsComeLast) {
  // The null removes any type the template gives to a third series, since the data has only two.
  plv_json::Value doc = doc_of("combo", R"({
      "seriesData": [["", "Q1", "Q2", "Q3"], ["Bars", 10, 20, 15], ["Line", 30, 35, 32]],
      "combo": {"seriesTypes": {"0": "bar", "1": "line", "2": null}},
      "annotations": {"dataLabels": {"visible": true, "numberFormat": null,
                                     "numberFormatAbsolute": null, "labelParts": null,
                                     "displayType": "absolute"}}})");
  const Laidout l = lay(doc);
  ASSERT_TRUE(l.laid.chart.combo.has_value());
  const std::vector<bool>& is_line = l.laid.chart.combo->is_line;
  ASSERT_EQ(is_line, (std::vector<bool>{false, true}));
  const std::vector<Element> out = labels_of(l);
  const std::vector<std::string> ids = ids_of(out);
  // Bar labels for all categories come first and then the line's, so the order is no longer
  // category by category across both series.
  EXPECT_EQ(ids, (std::vector<std::string>{"dataLabel-0-0", "dataLabel-1-0", "dataLabel-2-0",
                                           "dataLabel-0-1", "dataLabel-1-1", "dataLabel-2-1"}));
  const char* line_texts[] = {"30", "35", "32"};
  // The first three elements are the bar labels, so the line's texts start at index 3.
  for (std::size_t k = 3; k < out.size(); ++k) {
    EXPECT_EQ(out[k].text->content, line_texts[k - 3]);
    // Placed: the bounds are no longer at the origin.
    EXPECT_GT(out[k].bounds.x, 0);
  }
}

TEST(LabelsDataLabels, PresetFollowsTheChartFamily) {
  using label_placement::Preset;
  // Compares two presets field by field over both roles. A difference in a field that is not
  // listed here would go unnoticed, so a new preset field has to be added to the lambda.
  auto same = [](const Preset& a, const Preset& b) {
    auto role = [](const label_placement::RoleConfig& r, const label_placement::RoleConfig& s) {
      return r.candidates.mode == s.candidates.mode && r.candidates.max_dx == s.candidates.max_dx &&
             r.candidates.max_dy == s.candidates.max_dy && r.candidates.keep == s.candidates.keep &&
             r.candidates.ring_radii == s.candidates.ring_radii &&
             r.candidates.horizontal_only == s.candidates.horizontal_only &&
             r.priority == s.priority && r.home_cost == s.home_cost &&
             r.candidates.ring_angles == s.candidates.ring_angles &&
             r.inside_align_x == s.inside_align_x && r.inside_align_y == s.inside_align_y &&
             r.outside_align_x == s.outside_align_x && r.outside_align_y == s.outside_align_y &&
             r.near_reward == s.near_reward && r.inside_base == s.inside_base &&
             r.outside_base == s.outside_base && r.overlap_weight == s.overlap_weight &&
             r.margin == s.margin && r.fixed == s.fixed;
    };
    return role(a.role0, b.role0) && role(a.role1, b.role1);
  };
  // The comparison tells the presets apart.
  const Preset all[] = {Preset::stacked_bar(false), Preset::stacked_bar(true),
                        Preset::clustered_bar(), Preset::area(false), Preset::area(true)};
  for (std::size_t a = 0; a < 5; ++a) {
    // Checks all ten pairs. If the comparison called two presets equal, the table below could
    // accept the wrong one without anyone noticing.
    for (std::size_t b = a + 1; b < 5; ++b) ASSERT_FALSE(same(all[a], all[b])) << a << " " << b;
  }
  // Orientation decides the flag of the bar and area presets. Clustered bars have a preset of
  // their own only when vertical; horizontal ones share the horizontal stacked-bar preset. The 100
  // % variants, waterfall and mekko shown here use the preset of their family.
  struct Case {
    const char* type;
    const char* orientation;
    Preset preset;
  } cases[] = {
      {"stackedBar", "vertical", Preset::stacked_bar(false)},
      {"stackedBar", "horizontal", Preset::stacked_bar(true)},
      {"stackedBar100", "vertical", Preset::stacked_bar(false)},
      {"waterfall", "horizontal", Preset::stacked_bar(true)},
      {"mekko", "vertical", Preset::stacked_bar(false)},
      {"clusteredBar", "vertical", Preset::clustered_bar()},
      {"clusteredBar", "horizontal", Preset::stacked_bar(true)},
      {"stackedArea", "vertical", Preset::area(false)},
      {"stackedArea", "horizontal", Preset::area(true)},
      {"stackedArea100", "vertical", Preset::area(false)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.orientation);
    plv_json::Value doc = *document::document_for(c.type);
    doc["orientation"] = c.orientation;
    const Laidout l = lay(doc);
    EXPECT_TRUE(same(details::data_label_preset(l.laid), c.preset));
  }
}

TEST(LabelsDataLabels, HostileChartsFinish) {
  // Inputs at the edges: a canvas without area, values whose sum 1e308 + 1e308 overflows a double
  // to infinity, a negative and an enormous font size, and label settings of the wrong type. The
  // test asks only that the call returns and that every element has an id.
  struct Case {
    const char* type;
    const char* extra;
  } cases[] = {
      {"stackedBar", R"({"canvas": {"width": 0, "height": 0}})"},
      {"stackedBar", R"({"seriesData": [["", "A", "B"], ["S", 1e308, -1e308], ["T", 1e-300, 5]]})"},
      {"waterfall", R"({"seriesData": [["", "A", "B"], ["S", 1e308, 1e308]]})"},
      {"stackedArea", R"({"annotations": {"dataLabels": {"fontSize": -5, "visible": [null, 3]}}})"},
      {"clusteredBar",
       R"({"annotations": {"dataLabels": {"fontSize": 1e6, "labelParts": [1, {}]}}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    plv_json::Value doc = doc_of(c.type, c.extra);
    // Fills in true only where the setting is missing, so the case with the array [null, 3] keeps
    // its odd value.
    doc["annotations"]["dataLabels"]["visible"] =
        doc["annotations"]["dataLabels"].value("visible", plv_json::Value(true));
    const std::vector<Element> out = labels_of(doc);
    for (const Element& e : out) EXPECT_FALSE(e.id.empty());
  }
  // Many series and categories: prepared in full, placed up to the cap.
  plv_json::Value doc = doc_of("stackedBar", kTwoSeries);
  plv_json::Value rows = plv_json::Value::array();
  plv_json::Value header = plv_json::Value::array({""});
  // All categories share one name, as do all series below. Cells are told apart by index, so
  // repeated names must not merge any of them.
  for (int c = 0; c < 60; ++c) header.push_back("C");
  rows.push_back(header);
  for (int s = 0; s < 120; ++s) {
    plv_json::Value row = plv_json::Value::array({"S"});
    for (int c = 0; c < 60; ++c) row.push_back(s + c + 1);
    rows.push_back(row);
  }
  doc["seriesData"] = rows;
  const std::vector<Element> out = labels_of(doc);
  std::size_t labels = 0, shown = 0;
  for (const Element& e : out) {
    if (e.kind != ElementKind::DataLabel) continue;
    ++labels;
    if (e.visible) ++shown;
  }
  // 60 categories by 120 series with values of at least 1 give 7200 labels, each emitted although
  // at most 200 are visible.
  EXPECT_EQ(labels, 7200u);
  EXPECT_LE(shown, 200u);
}

}  // namespace labels_data_labels_test
}  // namespace plv_pptx_engine
