/*
 * Checks how seed elements get their final ids, fills, outlines, rounding, backdrops and leaders,
 * along two routes. Some tests patch a chart template, build the whole scene from it and look
 * elements up by id. The others lay the document out and pass one hand-made element through
 * restyled(), which sets it against the fixed bars of seed_bars() and returns whatever was pushed,
 * followed by the element itself. Stroke widths, lengths and radii in the documents are pixels,
 * while the expected values are points, at 0.75 points a pixel.
 */
#include "plv_pptx_engine/chart/restyle.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "entry_fixture.h"
#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/title_wrap.h"
#include "plv_pptx_engine/chart/seed_scene.h"
#include "plv_pptx_engine/paint/colour.h"

namespace plv_pptx_engine::chart {
namespace entry_restyle_test {

using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::Rect;
using plv_pptx_scene::Side;
using testing::find_element;
using testing::scene_of;
using testing::template_with;

// A fragment without its outer braces, so that a test can append members before closing it. Its
// single category stacks 3 and 4 upwards and -2 downwards, which gives the stack an outer end in
// both directions.
constexpr const char* kThreeSeries =
    R"("seriesData": [["", "A"], ["S0", 3], ["S1", 4], ["S2", -2]])";

// A segment's own colour paints it; one that does not paint (a sheet cell or
// an override that is no colour) gives way to the legend's, and a legend entry
// that does not paint either leaves the bar without a fill.
TEST(EntryRestyle, SegmentFillFallsBackToTheLegend) {
  // The position in "bar.series" is the series and the key under "overrides" is the category. The
  // override "spreadsheet" hands the choice to the cell of "seriesDataColors", whose row and
  // column match those of "seriesData": series 0 gets "nope" for A and blue for B.
  const plv_json::Value doc = template_with("stackedBar", R"({
      "seriesData": [["", "A", "B"], ["S0", 3, 4], ["S1", 4, 5], ["S2", 2, 1]],
      "seriesDataColors": [["", "", ""], ["", "nope", "#0000ff"]],
      "legend": {"colors": ["#123456", "#654321", 7]},
      "bar": {"series": [{"overrides": {"0": {"color": "spreadsheet"}, "1": {"color": "spreadsheet"}}},
                         {"overrides": {"1": {"color": "#00ff00"}}},
                         {"overrides": {"0": {"color": "bad"}}}]}})");
  const plv_pptx_scene::Scene s = scene_of(doc);
  // Ids read segment-category-series, so "segment-1-0" is category B of series S0.
  const std::pair<const char*, std::optional<plv_pptx_scene::Paint>> cases[] = {
      {"segment-0-0", paint::paint("#123456")},  // the sheet cell "nope"
      {"segment-1-0", paint::paint("#0000ff")},  // the sheet cell
      {"segment-0-1", paint::paint("#654321")},  // the legend, no override
      {"segment-1-1", paint::paint("#00ff00")},  // its own override
      {"segment-0-2", std::nullopt},             // "bad", and a legend entry that is no text
  };
  for (const auto& [id, fill] : cases) {
    const Element* e = find_element(s, id);
    ASSERT_NE(e, nullptr) << id;
    // Both sides are optional, so the std::nullopt case demands that there is no fill at all, not
    // merely a different one.
    EXPECT_EQ(e->fill, fill) << id;
  }
}

// In a stack only the last bar away from the baseline is rounded, on its far side, once for
// positive and once for negative values. Reversing the stack makes series 0 the outer positive bar
// instead of series 1. Clustered bars do not share a stack, so a bar is rounded by its own sign,
// and a bar of value 0 is not rounded.
TEST(EntryRestyle, RoundsOnlyTheOutermostSegmentOfEachDirection) {
  struct Case {
    const char* type;
    std::string extra;  // more members of the patch
    // Maps a series to the side that must be rounded; std::nullopt means that the bar must have no
    // rounding.
    std::map<int, std::optional<Side>> rounded;
  };
  const Case cases[] = {
      {"stackedBar", "", {{0, std::nullopt}, {1, Side::Top}, {2, Side::Bottom}}},
      {"stackedBar",
       R"(, "bar": {"cornerRadius": 8, "reverseStackOrder": true})",
       {{0, Side::Top}, {1, std::nullopt}, {2, Side::Bottom}}},
      {"stackedBar",
       R"(, "orientation": "horizontal")",
       {{0, std::nullopt}, {1, Side::Right}, {2, Side::Left}}},
      {"clusteredBar",
       R"(, "seriesData": [["", "A"], ["S0", 3], ["S1", 0], ["S2", -2]])",
       {{0, Side::Top}, {1, std::nullopt}, {2, Side::Bottom}}},
      {"stackedBar100",
       R"(, "seriesData": [["", "A"], ["S0", 3], ["S1", 4], ["S2", 0]])",
       {{0, std::nullopt}, {1, Side::Top}, {2, std::nullopt}}},
  };
  for (const Case& c : cases) {
    // The extra members come last and may repeat "bar" or "seriesData". The expectations rest on
    // the later member replacing the earlier one, which is why the reversed case states its
    // cornerRadius again.
    const std::string patch =
        std::string("{") + kThreeSeries + R"(, "bar": {"cornerRadius": 8})" + c.extra + "}";
    plv_json::Value doc = template_with(c.type, patch);
    const plv_pptx_scene::Scene s = scene_of(doc);
    for (const auto& [series, side] : c.rounded) {
      const std::string id = "segment-0-" + std::to_string(series);
      const Element* e = find_element(s, id);
      ASSERT_NE(e, nullptr) << c.type << c.extra << " " << id;
      // This has to come before the checks below, which read the side that is absent here.
      if (!side) {
        EXPECT_FALSE(e->rounded.has_value()) << c.type << c.extra << " " << id;
        continue;
      }
      ASSERT_TRUE(e->rounded.has_value()) << c.type << c.extra << " " << id;
      EXPECT_EQ(e->rounded->first, *side) << c.type << c.extra << " " << id;
      // The radius of 8 pixels is 6 points, capped at half the bar's width and half its height. A
      // bar 20 points wide and 8 high would get min(6, 10, 4) = 4.
      EXPECT_DOUBLE_EQ(e->rounded->second, std::min({6.0, e->bounds.w / 2, e->bounds.h / 2}))
          << c.type << c.extra << " " << id;
    }
  }
}

// The patch names no corner radius, so this pins the template's default: segments stay square,
// whatever their sign.
TEST(EntryRestyle, NoCornerRadiusNoRounding) {
  const plv_pptx_scene::Scene s =
      scene_of(template_with("clusteredBar", std::string("{") + kThreeSeries + "}"));
  for (const auto& e : s.elements) {
    if (e.kind == ElementKind::Segment) {
      EXPECT_FALSE(e.rounded.has_value()) << e.id;
    }
  }
}

TEST(EntryRestyle, SegmentFillsAndStrokes) {
  // Series 0 has a null stroke entry but an override for category 0, series 1 has entries of its
  // own, and series 2 lies past the end of the arrays.
  plv_json::Value doc = template_with("stackedBar", std::string("{") + kThreeSeries + R"(,
      "bar": {"seriesStrokes": [null, "#00ff00"], "seriesStrokeWidths": [1, 3],
              "seriesStrokeDashArrays": ["", "6 3"],
              "series": [{"overrides": {"0": {"stroke": "#ff0000", "strokeWidth": 2,
                                              "strokeDashArray": "4,2"}}}]}})");
  // The layout is needed only for its chart, from which the expected fills are computed further
  // down; the elements under test come from the full scene of the same document.
  const auto laid = testing::laid_of(doc);
  ASSERT_TRUE(laid.has_value());
  const plv_pptx_scene::Scene s = scene_of(doc);
  const Element* s0 = find_element(s, "segment-0-0");
  const Element* s1 = find_element(s, "segment-0-1");
  const Element* s2 = find_element(s, "segment-0-2");
  ASSERT_TRUE(s0 && s1 && s2);
  // The per-cell override wins over a series entry that is not a text.
  EXPECT_EQ(s0->stroke, paint::paint("#ff0000"));
  // The override's width of 2 pixels gives 2 * 0.75 = 1.5 points.
  EXPECT_DOUBLE_EQ(*s0->stroke_width_pt, 1.5);
  // Dash lengths are divided by the stroke width in pixels: "4,2" over 2 gives 2 and 1.
  EXPECT_EQ(s0->dash, (std::vector<double>{2, 1}));
  EXPECT_EQ(s1->stroke, paint::paint("#00ff00"));
  EXPECT_DOUBLE_EQ(*s1->stroke_width_pt, 2.25);
  // "6 3" over a width of 3 gives the same 2 and 1, and shows that a space separates the lengths
  // as well as a comma does.
  EXPECT_EQ(s1->dash, (std::vector<double>{2, 1}));
  // No entry for series 2: a white stroke one pixel wide.
  EXPECT_EQ(s2->stroke, paint::paint("#ffffff"));
  EXPECT_DOUBLE_EQ(*s2->stroke_width_pt, 0.75);
  EXPECT_FALSE(s2->dash.has_value());
  for (const Element* e : {s0, s1, s2}) {
    // Outline settings must not disturb the fill, which stays the colour that segment_colour gives
    // for the cell.
    EXPECT_EQ(e->fill, paint::paint(bar::segment_colour(laid->chart, 0, *e->series))) << e->id;
  }

  // A null entry without an override leaves a plain bar without stroke.
  doc["bar"]["series"] = plv_json::Value::array();
  // Null and missing entries differ: the null of series 0 turns the outline off, width included,
  // while the missing entry of series 2 brought the white default.
  const plv_pptx_scene::Scene plain = scene_of(doc);
  const Element* p0 = find_element(plain, "segment-0-0");
  ASSERT_NE(p0, nullptr);
  EXPECT_FALSE(p0->stroke.has_value());
  EXPECT_FALSE(p0->stroke_width_pt.has_value());
}

// A segment that overrides its outline does not change its series' outline
// for the segments after it.
TEST(EntryRestyle, EachSegmentTakesItsSeriesOutlineUnlessItOverridesIt) {
  // Only category 1 of series 0 has an override. Categories 0 and 2 lie on either side of it, so a
  // value that leaked from the override into later segments would show up in category 2.
  const plv_json::Value doc = template_with("clusteredBar", R"({
      "seriesData": [["", "A", "B", "C"], ["S0", 3, 4, 5], ["S1", 4, 5, 6]],
      "bar": {"seriesStrokes": ["#0000ff", "#00ff00"], "seriesStrokeWidths": [2, 3],
              "seriesStrokeDashArrays": ["4,2", ""],
              "series": [{"overrides": {"1": {"stroke": "#ff0000", "strokeWidth": 1}}}]}})");
  const plv_pptx_scene::Scene s = scene_of(doc);
  struct Want {
    const char* id;
    const char* stroke;
    double width_pt;
  };
  // The widths of 2, 3 and 1 pixels become 1.5, 2.25 and 0.75 points.
  const Want wants[] = {
      {"segment-0-0", "#0000ff", 1.5},  {"segment-1-0", "#ff0000", 0.75},
      {"segment-2-0", "#0000ff", 1.5},  {"segment-0-1", "#00ff00", 2.25},
      {"segment-1-1", "#00ff00", 2.25}, {"segment-2-1", "#00ff00", 2.25},
  };
  for (const Want& w : wants) {
    const Element* e = find_element(s, w.id);
    ASSERT_NE(e, nullptr) << w.id;
    EXPECT_EQ(e->stroke, paint::paint(w.stroke)) << w.id;
    ASSERT_TRUE(e->stroke_width_pt.has_value()) << w.id;
    EXPECT_DOUBLE_EQ(*e->stroke_width_pt, w.width_pt) << w.id;
  }
  // The dash is in stroke widths: the override's thinner stroke makes its
  // dash longer.
  EXPECT_EQ(find_element(s, "segment-0-0")->dash, (std::vector<double>{2, 1}));
  // The override sets no dash, so the series' "4,2" still applies, now divided by the override's
  // width of 1 instead of 2.
  EXPECT_EQ(find_element(s, "segment-1-0")->dash, (std::vector<double>{4, 2}));
  EXPECT_EQ(find_element(s, "segment-2-0")->dash, (std::vector<double>{2, 1}));
  EXPECT_EQ(find_element(s, "segment-2-1")->dash, find_element(s, "segment-0-1")->dash);
}

// A hand-made seed scene: one bar from (10, 50) to (30, 150) points, and the
// total bar of category 1.
std::vector<Element> seed_bars() {
  Element bar;
  bar.id = "seg:0:0";
  bar.kind = ElementKind::Segment;
  bar.series = 0;
  bar.category = 0;
  bar.bounds = Rect{10, 50, 20, 100};
  // The copy keeps the Segment kind, but its series and category are cleared below, so that it can
  // be found by its id alone.
  Element total = bar;
  total.id = "seg:1:total";
  total.series.reset();
  total.category.reset();
  total.bounds = Rect{40, 60, 20, 90};
  return {bar, total};
}

// Makes a data label that carries a background colour as its fill, which restyling has to drop or
// move elsewhere. Passing false for indexed leaves series and category empty, as for the label of
// a total, so that the bar must be found through the label's id.
Element label(std::string id, Rect bounds, bool indexed = true) {
  Element e;
  e.id = std::move(id);
  e.kind = ElementKind::DataLabel;
  if (indexed) {
    e.series = 0;
    e.category = 0;
  }
  e.bounds = bounds;
  e.fill = paint::paint("#8b0000");
  return e;
}

// Restyles a copy of one element against the seed bars. The element goes in last, after anything
// restyle pushed, so the result has one entry when nothing was added and out[0] is the element
// itself only in that case.
std::vector<Element> restyled(const Element& e, const seed::Laid& laid) {
  std::vector<Element> out;
  const std::vector<Element> seed = seed_bars();
  RestyleInputs styling = RestyleInputs::read(laid.chart.document);
  Element label = e;
  // The index is a temporary that ends with this statement, while the seed bars it was built from
  // live until the function returns.
  restyle(label, laid, styling, SeedSegments(seed), out);
  out.push_back(std::move(label));
  return out;
}

// Each label finds its bar: the first segment of a cell, a total bar by id,
// nothing for a cell or id without a segment or for elements of other kinds.
TEST(EntryRestyle, SeedSegmentsFindTheFirstBarOfACell) {
  // The x of the bounds serves as a tag that tells which of several similar segments a lookup
  // returned.
  auto segment = [](std::string id, std::optional<std::uint32_t> series,
                    std::optional<std::uint32_t> category, Rect bounds,
                    ElementKind kind = ElementKind::Segment) {
    Element e;
    e.id = std::move(id);
    e.kind = kind;
    e.series = series;
    e.category = category;
    e.bounds = bounds;
    return e;
  };
  const std::vector<Element> seed = {
      segment("seg:1:0", 0, 1, Rect{1, 0, 0, 0}),
      segment("seg:0:2", 2, 0, Rect{2, 0, 0, 0}),
      segment("seg:1:0", 0, 1, Rect{3, 0, 0, 0}),  // the same cell again
      segment("seg:4:total", std::nullopt, std::nullopt, Rect{4, 0, 0, 0}),
      segment("seg:4:total", std::nullopt, std::nullopt, Rect{5, 0, 0, 0}),
      segment("label", 1, 1, Rect{6, 0, 0, 0}, ElementKind::DataLabel),
  };
  const SeedSegments index(seed);
  // Pairs are series first, then category, the reverse of the order in the seed ids: cell(2, 0) is
  // "seg:0:2". The cell (0, 1) occurs twice and must give x 1, not 3, and (1, 1) belongs to a data
  // label only, so it gives nothing.
  const std::pair<std::uint32_t, std::uint32_t> cells[] = {{0, 1}, {2, 0}, {1, 1}, {1, 0}};
  const std::optional<double> cell_x[] = {1, 2, std::nullopt, std::nullopt};
  for (std::size_t i = 0; i < std::size(cells); ++i) {
    const Rect* found = index.cell(cells[i].first, cells[i].second);
    EXPECT_EQ(found ? std::optional<double>(found->x) : std::nullopt, cell_x[i]) << i;
  }
  ASSERT_NE(index.by_id("seg:4:total"), nullptr);
  // The first one wins for totals too: x is 4, not 5.
  EXPECT_EQ(index.by_id("seg:4:total")->x, 4);
  EXPECT_EQ(index.by_id("seg:5:total"), nullptr);
}

// An index built from the segment map answers as the one read from the seed
// scene made from that map: every cell and total bar, and nothing for
// cells, ids and kinds the scene has no segment of.
TEST(EntryRestyle, SeedSegmentsFromTheirMapAnswerAsFromTheSeedScene) {
  for (const char* type : {"clusteredBar", "stackedBar", "waterfall"}) {
    SCOPED_TRACE(type);
    const plv_json::Value doc = template_with(type);
    // Not const, because the segment map is filled in below, before both the seed scene and the
    // second index are made from it.
    auto laid = testing::laid_of(doc);
    ASSERT_TRUE(laid.has_value());
    const Rect& p = laid->solved.plot;
    laid->segments = bar::segments(laid->chart, laid->values, Rect{p.x, p.y, p.w, p.h});
    const plv_pptx_scene::Scene seed =
        seed::scene_of("c", doc, *laid, &testing::entry_measurements().metrics, nullptr);
    const SeedSegments from_scene(seed.elements);
    const SeedSegments from_map(*laid->segments);
    std::size_t totals = 0;
    for (const auto& [at, box] : *laid->segments) {
      // The map's keys put the category first, whereas cell() takes the series first, so the two
      // are swapped in the calls below.
      const auto [category, series] = at;
      // Totals are stored in the same map under a reserved series value. They have no cell to look
      // up and are compared by id instead.
      if (series == bar::kTotalSeries) {
        const std::string id = "seg:" + std::to_string(category) + ":total";
        ASSERT_NE(from_scene.by_id(id), nullptr) << id;
        ASSERT_NE(from_map.by_id(id), nullptr) << id;
        EXPECT_EQ(*from_map.by_id(id), *from_scene.by_id(id)) << id;
        // The map is in pixels and the index answers in points. Comparing with the map's own box
        // also catches an error that both indexes would share.
        EXPECT_EQ(from_map.by_id(id)->w, box.w * 0.75) << id;
        ++totals;
        continue;
      }
      const auto s = static_cast<std::uint32_t>(series);
      const auto c = static_cast<std::uint32_t>(category);
      ASSERT_NE(from_scene.cell(s, c), nullptr) << s << " " << c;
      ASSERT_NE(from_map.cell(s, c), nullptr) << s << " " << c;
      EXPECT_EQ(*from_map.cell(s, c), *from_scene.cell(s, c)) << s << " " << c;
      EXPECT_EQ(from_map.cell(s, c)->h, box.h * 0.75) << s << " " << c;
      // The cell of the next series after the last has no segment.
      EXPECT_EQ(from_map.cell(s + 1000, c), nullptr);
    }
    // Of the three types only the waterfall has total bars. Without the count, the total branch
    // could go unvisited and the test would still pass.
    EXPECT_EQ(totals > 0, std::string_view(type) == "waterfall");
    EXPECT_EQ(from_map.by_id("seg:999:total"), nullptr);
    // The index knows the seed's ids, not the final ones that restyling hands out.
    EXPECT_EQ(from_map.by_id("segment-0-0"), nullptr);
  }
}

TEST(EntryRestyle, DataLabelBackdropsAndLeaders) {
  // The minimum length of 18 pixels is 13.5 points. The cases below move a label around the seed
  // bar, which spans 10 to 30 across and 50 to 150 down.
  const auto laid = testing::laid_of(template_with("stackedBar", R"({"annotations": {"dataLabels":
      {"leadline": {"enabled": true, "minLength": 18, "color": "#123456", "width": 2}}}})"));
  ASSERT_TRUE(laid.has_value());

  // Inside its bar: the colour is dropped, nothing else is pushed.
  auto out = restyled(label("dataLabel-0-0", Rect{12, 60, 10, 8}), *laid);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FALSE(out[0].fill.has_value());

  // Above its bar: the colour moves to a backdrop of the label's size.
  out = restyled(label("dataLabel-0-0", Rect{12, 30, 10, 8}), *laid);
  // The label ends at 38 and the bar starts at 50. That gap of 12 points is under the minimum of
  // 13.5, and there is no leader.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].id, "dataLabelBackground-0-0");
  EXPECT_EQ(out[0].kind, ElementKind::Other);
  EXPECT_EQ(out[0].fill, paint::paint("#8b0000"));
  EXPECT_EQ(out[0].bounds, (Rect{12, 30, 10, 8}));
  EXPECT_FALSE(out[0].key.has_value());
  EXPECT_FALSE(out[1].fill.has_value());

  // Right of its bar by 20 points (at least 13.5): backdrop, leader, label.
  out = restyled(label("dataLabel-0-0", Rect{50, 90, 10, 8}), *laid);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].id, "dataLabelBackground-0-0");
  EXPECT_EQ(out[1].id, "leadline-0-0");
  // The leader runs from the bar's right edge at 30 to the label's left edge at 50. It lies at the
  // bar's middle, 50 + 100 / 2 = 100, not at the label's middle of 94, and has no height.
  EXPECT_EQ(out[1].bounds, (Rect{30, 100, 20, 0}));
  EXPECT_EQ(out[1].stroke, paint::paint("#123456"));
  EXPECT_DOUBLE_EQ(*out[1].stroke_width_pt, 1.5);
  EXPECT_EQ(out[2].id, "dataLabel-0-0");

  // 10 points away is too short for a leader.
  out = restyled(label("dataLabel-0-0", Rect{40, 90, 10, 8}), *laid);
  // The gap from 30 to 40 stays below 13.5, so only the backdrop and the label are left.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].id, "dataLabelBackground-0-0");

  // A total's label finds the total bar by its id.
  out = restyled(label("dataLabel-1-total", Rect{42, 40, 10, 8}, false), *laid);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].id, "dataLabelBackground-1-total");

  // Without a segment the fill is simply dropped.
  for (const char* id : {"dataLabel-7-total", "dataLabel-x-total", "dataLabel-1-totals"}) {
    out = restyled(label(id, Rect{42, 40, 10, 8}, false), *laid);
    ASSERT_EQ(out.size(), 1u) << id;
    EXPECT_FALSE(out[0].fill.has_value()) << id;
  }
}

TEST(EntryRestyle, LeadersOnlyWhenEnabledIsTrue) {
  // Only the JSON boolean true switches leaders on; the text "true" and the number 1 do not.
  for (const char* enabled : {"false", "\"true\"", "1"}) {
    const auto laid = testing::laid_of(template_with(
        "stackedBar", std::string(R"({"annotations": {"dataLabels": {"leadline": {"enabled": )") +
                          enabled + "}}}}"));
    ASSERT_TRUE(laid.has_value());
    const auto out = restyled(label("dataLabel-0-0", Rect{80, 90, 10, 8}), *laid);
    // Two elements are the backdrop and the label. The label stands 50 points from its bar, and
    // there is still no leader.
    EXPECT_EQ(out.size(), 2u) << enabled;
  }
}

TEST(EntryRestyle, TotalBackdrop) {
  Element total;
  total.id = "total-0";
  total.kind = ElementKind::Total;
  total.bounds = Rect{1, 2, 3, 4};
  // A total carries its backdrop itself, so nothing is pushed. The base opacity of 0.75 is
  // multiplied by the colour's own alpha: 0.5 * 0.75 = 0.375. A colour that does not paint leaves
  // both the fill and the corner unset.
  for (const auto& [colour, opacity] : std::vector<std::pair<const char*, std::optional<double>>>{
           {"\"#ff0000\"", 0.75},
           {"\"rgba(255, 0, 0, 0.5)\"", 0.375},
           {"\"transparent\"", {}},
           {"null", {}}}) {
    // The colours bring their own JSON quotes, so that null can be inserted as a bare value.
    const auto laid = testing::laid_of(template_with(
        "stackedBar",
        std::string(R"({"annotations": {"totals": {"backgroundColor": )") + colour + "}}}"));
    ASSERT_TRUE(laid.has_value());
    const auto out = restyled(total, *laid);
    ASSERT_EQ(out.size(), 1u);
    if (!opacity) {
      EXPECT_FALSE(out[0].fill.has_value()) << colour;
      EXPECT_FALSE(out[0].corner_pt.has_value()) << colour;
      continue;
    }
    EXPECT_EQ(out[0].fill, paint::paint("#ff0000")) << colour;
    EXPECT_DOUBLE_EQ(*out[0].fill_opacity, *opacity) << colour;
    EXPECT_DOUBLE_EQ(*out[0].corner_pt, 1.5) << colour;
  }
}

TEST(EntryRestyle, BottomAxisLabelCategoriesAndLegendVisibility) {
  const auto column = testing::laid_of(template_with("stackedBar"));
  const auto sideways =
      testing::laid_of(template_with("stackedBar", R"({"orientation": "horizontal"})"));
  ASSERT_TRUE(column && sideways);
  struct Case {
    const char* id;
    std::optional<std::uint32_t> category;
  };
  // The number after the prefix must fill the rest of the id. A leading plus is accepted, but
  // trailing letters, no digits at all, or a value above the 32-bit limit of 4294967295 give no
  // category.
  for (const Case& c :
       {Case{"axisLabel-bottom-3", 3}, Case{"axisLabel-bottom-+12", 12},
        Case{"axisLabel-bottom-3x", std::nullopt}, Case{"axisLabel-bottom-", std::nullopt},
        Case{"axisLabel-bottom-99999999999", std::nullopt}}) {
    Element e;
    e.id = c.id;
    e.kind = ElementKind::TickLabel;
    e.side = Side::Bottom;
    // A starting value that none of the ids contain, so that a failed parse is seen to clear the
    // category and not just leave it alone.
    e.category = 5;
    EXPECT_EQ(restyled(e, *column)[0].category, c.category) << c.id;
    // Horizontal charts keep what the seed gave.
    EXPECT_EQ(restyled(e, *sideways)[0].category, 5u) << c.id;
  }

  Element marker;
  marker.id = "legendMarker-1";
  marker.kind = ElementKind::LegendItem;
  marker.visible = false;
  EXPECT_TRUE(restyled(marker, *column)[0].visible);
  // Only the id changes here, so it is the id and not the kind that decides: a hidden marker is
  // shown again, while a hidden legend text stays hidden.
  marker.id = "legendText-1";
  EXPECT_FALSE(restyled(marker, *column)[0].visible);
  Element line;
  line.id = "legendLine-0";
  line.kind = ElementKind::Line;
  line.visible = false;
  EXPECT_TRUE(restyled(line, *column)[0].visible);
}

TEST(EntryRestyle, TitlesTakeTheirRichText) {
  const auto laid = testing::laid_of(template_with("stackedBar", R"({"title": {"visible": true,
      "text": "<div>Sales</div><div>2024</div>", "fontSize": 14, "fontWeight": "bold"},
      "subtitle": {"text": ""}})"));
  ASSERT_TRUE(laid.has_value());
  Element e;
  e.id = "title";
  e.kind = ElementKind::Title;
  e.text = plv_pptx_scene::Text{};
  e.text->content = "plain";
  const Element t = restyled(e, *laid)[0];
  ASSERT_TRUE(t.text.has_value());
  // Each div becomes a line of its own, joined by a newline.
  EXPECT_EQ(t.text->content, "Sales\n2024");
  // The font size is taken over as points, without the factor of 0.75 that the wrap width below
  // gets.
  EXPECT_EQ(t.text->size_pt, 14);
  EXPECT_EQ(t.text->bold, true);
  EXPECT_EQ(t.text->align, "left");
  EXPECT_DOUBLE_EQ(*t.text->wrap_pt, 0.75 * bar::title_wrap_w(laid->chart, laid->measured));

  // No lines in the document: the seed's text stays.
  e.id = "subtitle";
  // The element still holds "plain", because restyled() worked on a copy.
  e.kind = ElementKind::Subtitle;
  EXPECT_EQ(restyled(e, *laid)[0].text->content, "plain");
}

TEST(EntryRestyle, WaterfallSegments) {
  // The outer key of these overrides is the category and the inner one the series. Strokes are
  // given as an object with only a "total" member, widths as an array by series.
  const auto laid = testing::laid_of(template_with("waterfall", R"({"waterfall": {
      "seriesStrokes": {"total": "#0000ff"}, "seriesStrokeWidths": [2],
      "overrides": {"1": {"0": {"stroke": 5}}}}})"));
  const auto plain = testing::laid_of(template_with("waterfall", R"({"waterfall": {}})"));
  ASSERT_TRUE(laid && plain);
  Element seg;
  seg.id = "seg:0:0";
  seg.kind = ElementKind::Segment;
  seg.series = 0;
  seg.category = 0;
  seg.bounds = Rect{0, 0, 30, 2.25};  // 3 pixels tall
  Element e = restyled(seg, *plain)[0];
  EXPECT_EQ(e.id, "segment-0-0");
  EXPECT_EQ(e.stroke, paint::paint("#ffffff"));
  // The default outline of a waterfall bar is half a pixel: 0.5 * 0.75 = 0.375 points.
  EXPECT_DOUBLE_EQ(*e.stroke_width_pt, 0.375);
  EXPECT_EQ(e.fill, paint::paint(bar::waterfall_series_colour(plain->chart, 0, 0)));
  EXPECT_FALSE(e.dash.has_value());

  seg.bounds.h = 1.5;  // 2 pixels: too thin for a stroke
  EXPECT_FALSE(restyled(seg, *plain)[0].stroke.has_value());

  // Array widths apply to series segments; the total takes its own member.
  seg.bounds.h = 30;
  e = restyled(seg, *laid)[0];
  // The "total" stroke does not reach a series bar, which keeps the white default, but the array's
  // first width applies: 2 pixels, or 1.5 points.
  EXPECT_EQ(e.stroke, paint::paint("#ffffff"));
  EXPECT_DOUBLE_EQ(*e.stroke_width_pt, 1.5);

  // A stroke override that is not a text removes the stroke.
  seg.category = 1;
  seg.id = "seg:1:0";
  EXPECT_FALSE(restyled(seg, *laid)[0].stroke.has_value());

  Element total;
  total.id = "seg:2:total";
  total.kind = ElementKind::Segment;
  total.bounds = Rect{0, 0, 30, 30};
  // The total comes without series and category; its category 2 is read from the id.
  e = restyled(total, *laid)[0];
  EXPECT_EQ(e.id, "segment-2-total");
  EXPECT_EQ(e.category, 2u);
  EXPECT_EQ(e.stroke, paint::paint("#0000ff"));
  EXPECT_DOUBLE_EQ(*e.stroke_width_pt, 0.375);  // no "total" width: 0.5 px
  EXPECT_EQ(e.fill, paint::paint(bar::waterfall_total_colour(laid->chart, 2)));

  total.id = "seg:x:total";
  // An id whose number cannot be read counts as category 0 here, unlike the total labels above,
  // which then find no bar.
  EXPECT_EQ(restyled(total, *laid)[0].id, "segment-0-total");
}

}  // namespace entry_restyle_test
}  // namespace plv_pptx_engine::chart
