// The mappers on records built in the test: the series order and data table
// of converted sequence charts, their orientation, labels, legend and axes,
// their arrows and trial layout, and the mapping of scatter and bubble
// charts. Each case sets up the sources so that a mapper that reads the wrong
// one, or applies a rule in the wrong order, gives another document.
#include <gtest/gtest.h>

#include <algorithm>

#include "plv_json/json.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_tc/map.h"

namespace map_test {

namespace map = plv_pptx_tc::map;
namespace sq = plv_pptx_tc::sequence;
namespace cp = plv_pptx_tc::chart_part;
namespace sc = plv_pptx_tc::scatter;
using plv_json::Value;
using Values = std::vector<std::optional<double>>;

// A missing path gives a default Value, so comparing with Value() checks that nothing is there.
// Otherwise the reference points into v, which must outlive it.
const Value& at(const Value& v, std::initializer_list<std::string_view> keys) {
  static const Value null;
  const Value* p = plv_json::find_path(v, keys);
  return p != nullptr ? *p : null;
}
// Compares as JSON text, so one expected string checks a whole subtree, including the keys that
// should not be there.
std::string dump_at(const Value& v, std::initializer_list<std::string_view> keys) {
  return plv_json::dump(at(v, keys));
}
// The note has to match in full; a part of its wording does not count.
bool has_note(const map::Mapped& m, const std::string& note) {
  return std::find(m.notes.begin(), m.notes.end(), note) != m.notes.end();
}

// An empty optional among the values is a category without a number, which differs from 0 and from
// a list that is too short.
sq::SeriesData read_series(std::string name, Values values) {
  sq::SeriesData s;
  s.name = std::move(name);
  s.values = std::move(values);
  return s;
}
// The kind alone does not fix the chart type: in these tests kind 1 becomes clustered bars with a
// clustered bar group in the chart part and a line chart with a line group.
sq::Sequence record(std::int64_t kind, std::vector<std::string> categories,
                    std::vector<sq::SeriesData> series) {
  sq::Sequence r;
  r.kind = kind;
  r.categories = std::move(categories);
  r.series = std::move(series);
  return r;
}
cp::Series part_series(std::string name, Values values, std::optional<std::string> colour = {}) {
  cp::Series s;
  s.name = std::move(name);
  s.values = std::move(values);
  s.colour = std::move(colour);
  return s;
}
cp::Group group(cp::KindTag kind, std::optional<std::string> grouping, std::vector<cp::Series> series,
                std::optional<std::string> bar_dir = "col") {
  cp::Group g;
  g.kind.tag = kind;
  g.grouping = std::move(grouping);
  g.series = std::move(series);
  // Without this guard a line group would carry the default "col" as a direction.
  if (kind == cp::KindTag::Bar) g.bar_dir = std::move(bar_dir);
  return g;
}
cp::ChartPart part_of(std::vector<std::string> categories, std::vector<cp::Group> groups) {
  cp::ChartPart p;
  p.categories = std::move(categories);
  p.groups = std::move(groups);
  return p;
}
map::MapContext context() {
  map::MapContext c;
  // The scatter test expects a canvas of 480 by 288 from this size, that is 4/3 of each side, the
  // ratio of points to pixels at 96 dpi.
  c.width = 360;
  c.height = 216;
  // The small theme matters to the scatter test: Theme{5} and Theme{6} resolve to the two accents
  // here, while Theme{12} finds nothing.
  c.theme = {{"accent1", "#112233"}, {"accent2", "#445566"}, {"tx1", "#000000"}};
  return c;
}

// A null chart part stands for a chart without one. On failure the test is marked failed and an
// empty result comes back, because a function that returns a value cannot use ASSERT; the caller's
// checks then run on an empty document.
map::Mapped mapped(const sq::Sequence& r, const cp::ChartPart* p,
                   const map::MapContext& c = context()) {
  auto m = map::sequence(r, p, c);
  EXPECT_TRUE(m.ok()) << (m.ok() ? "" : m.error());
  return m.ok() ? std::move(m.value()) : map::Mapped{};
}

// ---- Series order and data table ----------------------------------------

TEST(MapSequenceOrder, TheSeriesOrderAndTheDataTable) {
  const std::vector<std::string> ab = {"a", "b"};
  // Puts the series into a single bar group over the categories a and b, so the cases below differ
  // just in the series and their order.
  const auto bars = [&](std::vector<cp::Series> s, const char* grouping = "stacked") {
    return part_of(ab, {group(cp::KindTag::Bar, grouping, std::move(s))});
  };
  // Where names settle the order, the chart part holds 9s and the rows still show 3, 4 and 1, 2:
  // the part gives the order and the record the values. In the share case 3 of 10 and 30 of 100
  // are both 30%, so P comes first although no number is equal. With equal values both read series
  // fit the first place, so the higher one, R1, takes it and R0 is left for the second.
  struct Case {
    std::string name;
    sq::Sequence rec;
    std::optional<cp::ChartPart> part;
    // The first row holds the categories after a blank corner, and an empty string in a later row
    // is a cell without a value.
    std::string rows;
  } cases[] = {
      {"no chart part: the read series reversed",
       record(0, ab, {read_series("A", {1, 2}), read_series("B", {3, 4}), read_series("C", {5, 6})}),
       std::nullopt, R"([["","a","b"],["C",5,6],["B",3,4],["A",1,2]])"},
      {"two chart-part series for three read series: as read",
       record(0, ab, {read_series("A", {1, 2}), read_series("B", {3, 4}), read_series("C", {5, 6})}),
       bars({part_series("C", {5, 6}), part_series("A", {1, 2})}),
       R"([["","a","b"],["A",1,2],["B",3,4],["C",5,6]])"},
      {"names settle the order",
       record(0, ab, {read_series("South", {1, 2}), read_series("North", {3, 4})}),
       bars({part_series("North", {9, 9}), part_series("South", {9, 9})}),
       R"([["","a","b"],["North",3,4],["South",1,2]])"},
      {"two read series of one name: the values decide",
       record(0, ab, {read_series("X", {1, 2}), read_series("X", {3, 4})}),
       bars({part_series("X", {3, 4}), part_series("X", {1, 2})}),
       R"([["","a","b"],["X",3,4],["X",1,2]])"},
      {"equal values: the highest free read series first",
       record(0, ab, {read_series("R0", {10, 20}), read_series("R1", {10, 20})}),
       bars({part_series("", {10, 20}), part_series("", {10, 20})}),
       R"([["","a","b"],["R1",10,20],["R0",10,20]])"},
      {"a 100% chart compares shares",
       record(0, {"a"}, {read_series("P", {3}), read_series("Q", {7})}),
       part_of({"a"}, {group(cp::KindTag::Bar, "percentStacked",
                             {part_series("", {30}), part_series("", {70})})}),
       R"([["","a"],["P",3],["Q",7]])"},
      {"an empty read value agrees with a 0 in the chart part",
       record(0, ab, {read_series("R0", {std::nullopt, 5}), read_series("R1", {1, 1})}),
       bars({part_series("", {0, 5}), part_series("", {1, 1})}),
       R"([["","a","b"],["R0","",5],["R1",1,1]])"},
      {"but not with a 5: no match, the read series reversed",
       record(0, ab, {read_series("R0", {std::nullopt, 5}), read_series("R1", {1, 1})}),
       bars({part_series("", {5, 5}), part_series("", {1, 1})}),
       R"([["","a","b"],["R1",1,1],["R0","",5]])"},
      {"no read values: the chart part's rows, in its order",
       record(0, ab, {read_series("A", {}), read_series("B", {}), read_series("C", {})}),
       bars({part_series("Z", {1, 2}), part_series("Y", {3, 4}), part_series("X", {5, 6})}),
       R"([["","a","b"],["Z",1,2],["Y",3,4],["X",5,6]])"},
      {"one cell a category: a fifth value is dropped, a missing fourth is empty",
       record(0, {"a", "b", "c", "d"},
              {read_series("L", {1, 2, 3, 4, 5}), read_series("S", {1, 2, 3})}),
       std::nullopt, R"([["","a","b","c","d"],["S",1,2,3,""],["L",1,2,3,4]])"},
  };
  for (const auto& c : cases) {
    // The pointer refers to the optional inside the case, which lives as long as the table.
    const auto m = mapped(c.rec, c.part ? &*c.part : nullptr);
    EXPECT_EQ(dump_at(m.document, {"seriesData"}), c.rows) << c.name;
  }
}

TEST(MapSequenceOrder, WaterfallRowsAndTheChartsWithoutValues) {
  // A series whose only values stand in total columns after the first is
  // left out; build-down negates the steps when the first column is their sum.
  sq::Sequence fall = record(4, {"Start", "Q1", "Q2", "End"},
                             {read_series("Gone", {std::nullopt, std::nullopt, std::nullopt, 7}),
                              read_series("Profit", {100, 60, 40, 0})});
  // Marks the columns that show a running total, here Start and End.
  fall.equals = {true, false, false, true};
  auto m = mapped(fall, nullptr);
  // The steps 60 and 40 add up to the first column's 100, so they become -60 and -40. End is a
  // total after the first column, so its cell is blank although the record holds 0. For the same
  // reason the 7 of Gone does not count, and the series vanishes.
  EXPECT_EQ(dump_at(m.document, {"seriesData"}),
            R"([["","Start","Q1","Q2","End"],["Profit",100,-60,-40,""]])");
  // The three refusals lie close together: a series without any values, a series whose one number
  // is 0 beside an empty cell, and a series with a value but no category to put it in.
  struct Case {
    std::string name;
    sq::Sequence rec;
    std::string error;
  } cases[] = {
      {"nothing read", record(0, {"a"}, {read_series("A", {})}), "the chart has no values in the file"},
      {"all zero", record(0, {"a", "b"}, {read_series("A", {0, std::nullopt})}),
       "every value of the chart is 0, so there is nothing to draw"},
      {"no categories", record(0, {}, {read_series("A", {1})}),
       "the chart has no series or no categories"},
  };
  for (const auto& c : cases) {
    // Calls the mapper directly, since the mapped helper would report the expected refusal as a
    // failure.
    auto r = map::sequence(c.rec, nullptr, context());
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
}

// ---- Orientation, labels, legend and axes --------------------------------

TEST(MapSequenceLook, OrientationTakesTheChartPartsBarDirectionAndMovesTheAxes) {
  // Values and names agree between record and chart part in these cases, so the direction is the
  // one thing that can change the result.
  const sq::Sequence r = record(1, {"a", "b"}, {read_series("A", {1, 2}), read_series("B", {3, 4})});
  // Either source is enough to turn the chart: the second case has just the chart part's "bar",
  // the third just the record's flag against a chart part that says "col".
  struct Case {
    std::string name;
    bool flag;
    std::optional<std::string> bar_dir;
    std::string orientation, value_side, category_side;
  } cases[] = {
      {"columns", false, "col", "vertical", "left", "bottom"},
      {"bars by the chart part alone", false, "bar", "horizontal", "bottom", "left"},
      {"bars by the record's flag", true, "col", "horizontal", "bottom", "left"},
  };
  for (const auto& c : cases) {
    // Works on a copy, so the flag of one case does not reach the next.
    sq::Sequence rec = r;
    rec.horizontal = c.flag;
    const auto part = part_of({"a", "b"}, {group(cp::KindTag::Bar, "clustered",
                                                 {part_series("A", {1, 2}), part_series("B", {3, 4})},
                                                 c.bar_dir)});
    const auto m = mapped(rec, &part);
    EXPECT_EQ(m.chart_type, "clusteredBar") << c.name;
    EXPECT_EQ(at(m.document, {"orientation"}), Value(c.orientation)) << c.name;
    // The axes are found by side and checked by id: turning the chart moves primaryRange from left
    // to bottom and domain from bottom to left.
    EXPECT_EQ(at(m.document, {"axes", c.value_side, "id"}), Value("primaryRange")) << c.name;
    EXPECT_EQ(at(m.document, {"axes", c.category_side, "id"}), Value("domain")) << c.name;
  }
}

TEST(MapSequenceLook, DataLabelsTotalsAndLegend) {
  // Labels on three of four bars of one series hide the fourth; a series
  // without labels is switched off as a whole.
  sq::Sequence r = record(0, {"a", "b", "c", "d"},
                          {read_series("A", {1, 2, 3, 4}), read_series("B", {5, 6, 7, 8})});
  // One flag a category. A has no label at all, while B lacks just the one at index 2.
  r.series[0].point_labels = {false, false, false, false};
  r.series[1].point_labels = {true, true, false, true};
  r.has_totals = true;
  r.has_legend = true;
  const auto m = mapped(r, nullptr);  // reversed: B is output 0
  // Output order, not read order: without a chart part B comes first, so true belongs to B and
  // false to A.
  EXPECT_EQ(dump_at(m.document, {"annotations", "dataLabels", "visible"}), "[true,false]");
  Value doc = m.document;
  EXPECT_EQ(map::bar_cell(doc, "stackedBar", 0, 2)["dataLabel"]["visible"], Value(false));
  for (std::size_t c : {0, 1, 3}) {
    // A new copy for each column keeps the checks independent of anything bar_cell may change in
    // the document it is given.
    Value copy = m.document;
    EXPECT_NE(map::bar_cell(copy, "stackedBar", 0, c)["dataLabel"]["visible"], Value(false)) << c;
    // A is already off as a series, so its cells must not carry a hidden flag as well.
    EXPECT_NE(map::bar_cell(copy, "stackedBar", 1, c)["dataLabel"]["visible"], Value(false)) << c;
  }
  // Stacked: totals shown, the legend reversed and placed at the right.
  EXPECT_EQ(at(m.document, {"annotations", "totals", "visible"}), Value(true));
  EXPECT_EQ(at(m.document, {"legend", "visible"}), Value(true));
  EXPECT_EQ(at(m.document, {"legend", "reverseOrder"}), Value(true));
  EXPECT_EQ(at(m.document, {"legend", "position"}), Value("rightCenter"));
  // Horizontal: at the top left, not reversed.
  sq::Sequence h = r;
  // Turns the same record and nothing else, so the legend's new place and order follow from the
  // orientation.
  h.horizontal = true;
  const auto mh = mapped(h, nullptr);
  EXPECT_EQ(at(mh.document, {"legend", "reverseOrder"}), Value(false));
  EXPECT_EQ(at(mh.document, {"legend", "position"}), Value("topLeft"));
  // Clustered bars have no totals even with sum labels.
  const auto part = part_of({"a", "b", "c", "d"},
                            {group(cp::KindTag::Bar, "clustered",
                                   {part_series("A", {1, 2, 3, 4}), part_series("B", {5, 6, 7, 8})})});
  // The copy still has has_totals set; the missing totals below therefore come from the chart type
  // and not from the record.
  sq::Sequence k = r;
  k.kind = 1;
  const auto mk = mapped(k, &part);
  EXPECT_EQ(mk.chart_type, "clusteredBar");
  EXPECT_EQ(at(mk.document, {"annotations", "totals", "visible"}), Value(false));
}

TEST(MapSequenceLook, PercentChartsLabelWithShares) {
  sq::Sequence r = record(0, {"a"}, {read_series("A", {30}), read_series("B", {70})});
  const auto part = part_of({"a"}, {group(cp::KindTag::Bar, "percentStacked",
                                          {part_series("A", {30}), part_series("B", {70})})});
  // Mapped before any label format is set, this document is the baseline for the last check of the
  // test.
  const auto plain = mapped(r, &part);
  EXPECT_EQ(plain.chart_type, "stackedBar100");
  EXPECT_EQ(dump_at(plain.document, {"annotations", "dataLabels", "labelParts"}), R"(["percentage"])");
  EXPECT_EQ(at(plain.document, {"annotations", "dataLabels", "displayType"}), Value("percentage"));
  // The optional needs a value before its fields can be written. The format is then one decimal
  // with a percent sign, which has to land in the percentage format.
  r.label_format = sq::LabelFormat{};
  r.label_format->decimals = 1;
  r.label_format->suffix = "%";
  const auto formatted = mapped(r, &part);
  EXPECT_EQ(at(formatted.document, {"annotations", "dataLabels", "numberFormatPercentage", "mode"}),
            Value("custom"));
  EXPECT_EQ(at(formatted.document,
               {"annotations", "dataLabels", "numberFormatPercentage", "customFormat", "decimalPlaces"}),
            Value(1));
  // The absolute format is the template's, not the label format.
  EXPECT_EQ(at(formatted.document, {"annotations", "dataLabels", "numberFormat"}),
            at(plain.document, {"annotations", "dataLabels", "numberFormat"}));
}

TEST(MapSequenceLook, ACombinationChartsLineOnTheSecondaryAxis) {
  sq::Sequence r = record(0, {"a", "b"},
                          {read_series("Bars", {1, 2}), read_series("Line", {30, 40})});
  // The two axes get the ids 30 and 31, and a series is tied to an axis by carrying its id. The
  // line's values lie far above the bars', as is usual where a second axis is used.
  r.primary_axis = sq::ValueAxis{};
  r.primary_axis->id = 30;
  r.primary_axis->line = true;
  r.secondary_axis = sq::ValueAxis{};
  r.secondary_axis->id = 31;
  // Binds the line alone to the secondary axis. The chart part lists Bars before Line, so the line
  // is output series 1, the number expected in boundSeries.
  r.series[1].axis = 31;
  r.series[1].as_line = true;
  const auto part = part_of({"a", "b"}, {group(cp::KindTag::Bar, "stacked", {part_series("Bars", {1, 2})}),
                                         group(cp::KindTag::Line, "standard", {part_series("Line", {30, 40})})});
  const auto m = mapped(r, &part);
  EXPECT_EQ(m.chart_type, "combo");
  // The keys are output positions written as strings, not series names.
  EXPECT_EQ(dump_at(m.document, {"combo", "seriesTypes"}), R"({"0":"bar","1":"line"})");
  EXPECT_EQ(at(m.document, {"axes", "right", "enabled"}), Value(true));
  EXPECT_EQ(dump_at(m.document, {"axes", "right", "boundSeries"}), "[1]");
  // Every series bound to the secondary axis: the right axis is off.
  sq::Sequence all = r;
  // Now both series use axis 31. With nothing left on the primary axis there is no second scale to
  // show, so the right axis goes off and its list is empty.
  all.series[0].axis = 31;
  const auto m2 = mapped(all, &part);
  EXPECT_EQ(at(m2.document, {"axes", "right", "enabled"}), Value(false));
  EXPECT_EQ(dump_at(m2.document, {"axes", "right", "boundSeries"}), "[]");
}

// ---- Markers of line series ---------------------------------------------

TEST(MapSequenceLook, LineMarkersComeFromTheDataObjectThenTheChartPart) {
  // The names match the chart part's in the same order, so output 0, 1 and 2 are A, B and C.
  // Without the chart part the list would be reversed and the checks below would hit other series.
  sq::Sequence r = record(1, {"a", "b"},
                          {read_series("A", {1, 2}), read_series("B", {3, 4}), read_series("C", {5, 6})});
  // Covers three sources: A has a marker in both places, B in the chart part alone, and C has one
  // that cannot be drawn and nothing in the chart part.
  r.series[0].marker = "square";
  r.series[2].marker = "star";
  cp::Series pa = part_series("A", {1, 2}), pb = part_series("B", {3, 4}), pc = part_series("C", {5, 6});
  pa.marker = "circle";
  pb.marker = "diamond";
  const auto part = part_of({"a", "b"}, {group(cp::KindTag::Line, "standard", {pa, pb, pc})});
  const auto m = mapped(r, &part);
  EXPECT_EQ(m.chart_type, "line");
  // A: its own square over the chart part's circle; B: the chart part's
  // diamond; C: a star is not drawn.
  EXPECT_EQ(dump_at(m.document, {"line", "pointMarker", "series"}),
            R"({"0":{"radius":4.5,"shape":"square"},"1":{"radius":4.5,"shape":"diamond"}})");
  EXPECT_EQ(at(m.document, {"line", "overrides", "0", "drawPoints"}), Value(true));
  EXPECT_EQ(at(m.document, {"line", "overrides", "1", "drawPoints"}), Value(true));
  // C gets no marker entry, and its points are switched off explicitly; the note below tells the
  // user why.
  EXPECT_EQ(at(m.document, {"line", "overrides", "2", "drawPoints"}), Value(false));
  EXPECT_TRUE(has_note(m, "line markers of a shape Plotvane does not draw"));
}

// ---- Arrows and the trial layout -------------------------------------------

sq::Arrow arrow(std::size_t from, std::optional<std::size_t> from_series, std::size_t to,
                std::optional<std::size_t> to_series, bool level = false,
                std::optional<std::string> label = {}) {
  // An end without a series leaves seriesIndex or startSeries and endSeries out of the result. The
  // level flag chooses between a level arrow and a difference arrow, and the label is the name of
  // a shape whose text the context holds.
  sq::Arrow a;
  a.from = {from, from_series};
  a.to = {to, to_series};
  a.level = level;
  a.label_shape = std::move(label);
  return a;
}

TEST(MapSequenceArrows, ArrowsByTheSeriesOrderAndTheirNotes) {
  sq::Sequence r = record(0, {"a", "b", "c"},
                          {read_series("A", {1, 2, 3}), read_series("B", {4, 5, 6}), read_series("C", {7, 8, 9})});
  // The ends use read positions and the document output positions: with three series reversed,
  // read 0 becomes output 2, read 1 stays 1 and read 2 becomes 0. The ids tc0 to tc2 follow the
  // place in this list, whichever kind of arrow it is.
  r.arrows = {arrow(0, 0, 2, 1, false, "L1"), arrow(0, std::nullopt, 1, std::nullopt),
              arrow(1, 2, 2, std::nullopt, true)};
  auto c = context();
  // The text of L1 holds a percent sign, and its arrow is expected to show a percentage; the
  // second arrow has no label shape and shows the absolute difference.
  c.shape_texts = {{"L1", "+12%"}};
  // Lies exactly halfway between two hundredths, so the expected 10.13 also fixes that the size is
  // rounded up to two decimals and not cut.
  c.font_size = 10.125;
  const auto m = mapped(r, nullptr, c);
  // Without a chart part the read series are reversed: read 0 is output 2.
  EXPECT_EQ(dump_at(m.document, {"annotations", "differenceArrows", "tc0"}),
            R"({"end":2,"endSeries":1,"fontSize":10.13,"labelParts":["percentage"],"labelShape":"circle","start":0,"startSeries":2})");
  EXPECT_EQ(dump_at(m.document, {"annotations", "differenceArrows", "tc1"}),
            R"({"end":1,"fontSize":10.13,"labelParts":["absolute"],"labelShape":"circle","start":0})");
  EXPECT_EQ(dump_at(m.document, {"annotations", "levelArrows", "tc2", "anchorPoints"}),
            R"([{"columnIndex":1,"seriesIndex":0},{"columnIndex":2}])");
  // Both kinds of arrow are drawn on stacked bars, so no note may mention them.
  for (const auto& note : m.notes) EXPECT_EQ(note.find("arrows"), std::string::npos) << note;

  // A line chart shows no difference arrows (one note for two), a mekko no
  // level arrows; the arrows still count for the identifiers.
  sq::Sequence line = r;
  line.kind = 1;
  // Two difference arrows and then a level arrow: the first two are dropped, yet the third must
  // still be tc2, which shows that numbers are not closed up.
  line.arrows = {arrow(0, 0, 1, 0), arrow(1, 0, 2, 0), arrow(0, 1, 2, 1, true)};
  const auto lp = part_of({"a", "b", "c"}, {group(cp::KindTag::Line, "standard",
                                                  {part_series("A", {1, 2, 3}), part_series("B", {4, 5, 6}),
                                                   part_series("C", {7, 8, 9})})});
  const auto ml = mapped(line, &lp);
  EXPECT_EQ(std::count(ml.notes.begin(), ml.notes.end(), "difference arrows (not supported on line)"), 1);
  EXPECT_EQ(at(ml.document, {"annotations", "differenceArrows", "tc0"}), Value());
  EXPECT_NE(at(ml.document, {"annotations", "levelArrows", "tc2"}), Value());
  sq::Sequence mekko = r;
  mekko.kind = 11;
  // A level arrow by itself, so the note cannot stem from a difference arrow.
  mekko.arrows = {arrow(0, 0, 1, 0, true)};
  EXPECT_TRUE(has_note(mapped(mekko, nullptr), "level arrows (not supported on mekko)"));
}

TEST(MapSequenceArrows, TheTrialLayoutGivesTheValueLabelsTheDecimalsOfTheirStep) {
  // Values below 1 step by a fraction, which a format of no decimals
  // cannot show; values up to 100 step by whole tens and keep none.
  struct Case {
    Values values;
    bool fractional;
  } cases[] = {{{0.1, 0.2, 0.3}, true}, {{20, 50, 100}, false}};
  for (const auto& c : cases) {
    sq::Sequence r = record(0, {"a", "b", "c"}, {read_series("A", c.values)});
    r.primary_axis = sq::ValueAxis{};
    r.primary_axis->format = sq::LabelFormat{};
    // Asks for no decimals in both cases, so a larger number in the result must come from the
    // trial layout.
    r.primary_axis->format->decimals = 0;
    const auto m = mapped(r, nullptr);
    const Value& places =
        at(m.document, {"axes", "left", "labels", "numberFormat", "customFormat", "decimalPlaces"});
    ASSERT_TRUE(places.is_number());
    // For 0.1 to 0.3 the format must rise to at least one decimal; for 20 to 100 it must stay at
    // 0. The exact count is left open.
    EXPECT_EQ(places.get<double>() >= 1, c.fractional)
        << plv_json::dump(at(m.document, {"axes", "left", "labels", "numberFormat"}));
  }
}

// ---- Scatter and bubble charts ---------------------------------------------

sc::Point point(std::optional<double> x, std::optional<double> y, std::string group,
                std::optional<sq::Fill> fill = {}, std::optional<double> size = {}) {
  // The text is the same for every point, since it is just the first cell of the point's row. The
  // labelled flag keeps its default, which the tests below rely on as unlabelled.
  sc::Point p;
  p.x = x;
  p.y = y;
  p.group = std::move(group);
  p.text = "p";
  p.fill = std::move(fill);
  p.size = size;
  return p;
}

TEST(MapScatter, PointsGroupsColoursAndMarkers) {
  // The context's theme has no colour for Theme{12}, so that fill exists in the record and yet
  // resolves to nothing.
  const sq::Fill red = sq::Rgb{"#FF0000"}, blue = sq::Rgb{"#0000FF"}, missing = sq::Theme{12};
  sc::Scatter s;
  s.series = {"A", "B"};
  // Resolves to #112233 for A and #445566 for B through the context's theme.
  s.scheme = {sq::Theme{5}, sq::Theme{6}};
  // One marker that is drawn and one that is not: B falls back to a circle and a note is left. C,
  // which is not listed here, also gets a circle.
  s.markers = {"diamond", "none"};
  s.points = {point(1, std::nullopt, "A", blue),  // no y: takes no part
              point(1, 2, "A", red), point(2, 3, "A", red), point(3, 4, "A", blue),
              point(4, 5, "B", missing), point(5, 6, "C")};
  const auto r = map::scatter(s, context(), false);
  ASSERT_TRUE(r.ok()) << r.error();
  const Value& doc = r->document;
  EXPECT_EQ(r->chart_type, "scatter");
  EXPECT_EQ(dump_at(doc, {"seriesData"}),
            R"([["","X","Y","Size","Group"],["p",1,2,1,"A"],["p",2,3,1,"A"],["p",3,4,1,"A"],["p",4,5,1,"B"],["p",5,6,1,"C"]])");
  // A's points disagree: A takes the scheme's colour at its position, and
  // every point of another colour keeps its own. B's fill resolves to
  // nothing: no override, the scheme's colour. C is no series: the palette.
  const Value& colours = at(doc, {"legend", "colors"});
  // Two declared series and the group C, which appears on a point alone and is added behind them.
  ASSERT_EQ(colours.size(), 3u);
  EXPECT_EQ(colours[0], Value("#112233"));
  EXPECT_EQ(colours[1], Value("#445566"));
  const Value scatter_template = *plv_pptx_engine::document::document_for("scatter");
  const Value& templ = at(scatter_template, {"legend", "colors"});
  ASSERT_TRUE(templ.is_array() && !templ.empty());
  // C stands at position 2, and the remainder wraps the index if the template's palette is
  // shorter; the check above keeps the divisor from being 0.
  EXPECT_EQ(colours[2], templ[2 % templ.size()]);
  // The keys count the points that were kept: the one without y is gone, so "0" is the point at 1,
  // 2. Points 3 and 4, of B and C, have no colour of their own to keep.
  EXPECT_EQ(dump_at(doc, {"scatter", "overrides"}),
            R"({"0":{"color":"#FF0000"},"1":{"color":"#FF0000"},"2":{"color":"#0000FF"}})");
  EXPECT_EQ(dump_at(doc, {"scatter", "shapes"}), R"(["diamond","circle","circle"])");
  EXPECT_TRUE(has_note(*r, "none markers"));
  EXPECT_TRUE(has_note(*r, "some series colours were not in the file and use the default palette"));
  // Every point unlabelled: each hidden, the labels off.
  EXPECT_EQ(at(doc, {"scatter", "dataLabels", "overrides", "4", "visible"}), Value(false));
  EXPECT_EQ(at(doc, {"annotations", "dataLabels", "visible"}), Value(false));
  EXPECT_EQ(dump_at(doc, {"scatter", "labelContent"}), R"(["name"])");
  EXPECT_EQ(dump_at(doc, {"canvas"}), R"({"height":288,"width":480})");
  // A scatter chart never writes the size key's switch.
  EXPECT_EQ(at(doc, {"sizeKey", "visible"}), at(scatter_template, {"sizeKey", "visible"}));

  // Points of one agreeing colour give the group that colour, no overrides.
  sc::Scatter same = s;
  // Drops the blue point along with B's and C's points, so what remains of A agrees on red. The
  // fill then wins over the scheme's #112233.
  same.points = {point(1, 2, "A", red), point(2, 3, "A", red)};
  const auto r2 = map::scatter(same, context(), false);
  ASSERT_TRUE(r2.ok());
  EXPECT_EQ(at(r2->document, {"legend", "colors"})[0], Value("#FF0000"));
  EXPECT_EQ(at(r2->document, {"scatter", "overrides"}), at(scatter_template, {"scatter", "overrides"}));
  EXPECT_FALSE(has_note(*r2, "some series colours were not in the file and use the default palette"));
}

TEST(MapScatter, BubblesAxesAndRefusals) {
  sc::Scatter s;
  s.series = {"A"};
  // One size is enough to make the whole chart a bubble chart.
  s.points = {point(1, 2, "A", {}, 3), point(2, 3, "A")};
  // Labels just the first point: the labels as a whole go on, point 0 carries no override and
  // point 1 is hidden one by one.
  s.points[0].labelled = true;
  s.x_axis = sq::ValueAxis{};
  // Breaks cannot be carried over, so the test expects one note and, further down, the template's
  // own setting on the bottom axis.
  s.x_axis->breaks = {{1, 2}};
  s.y_axis = sq::ValueAxis{};
  s.partition_lines = true;
  const auto r = map::scatter(s, context(), false);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r->chart_type, "bubble");
  // The point without a size is drawn at size 1.
  EXPECT_EQ(dump_at(r->document, {"seriesData"}), R"([["","X","Y","Size","Group"],["p",1,2,3,"A"],["p",2,3,1,"A"]])");
  EXPECT_EQ(at(r->document, {"sizeKey", "visible"}), Value(false));
  EXPECT_EQ(at(r->document, {"annotations", "dataLabels", "visible"}), Value(true));
  EXPECT_EQ(at(r->document, {"scatter", "dataLabels", "overrides", "0", "visible"}), Value());
  EXPECT_EQ(at(r->document, {"scatter", "dataLabels", "overrides", "1", "visible"}), Value(false));
  EXPECT_EQ(std::count(r->notes.begin(), r->notes.end(), "axis breaks on a scatter chart"), 1);
  EXPECT_TRUE(has_note(*r, "partition lines"));
  const Value bubble_template = *plv_pptx_engine::document::document_for("bubble");
  EXPECT_EQ(at(r->document, {"axes", "bottom", "breaks"}), at(bubble_template, {"axes", "bottom", "breaks"}));
  // The last argument decides whether the size key is shown; the same chart mapped with false gave
  // false above.
  EXPECT_EQ(at(map::scatter(s, context(), true)->document, {"sizeKey", "visible"}), Value(true));

  sc::Scatter none = s;
  // Each point lacks the other coordinate, so both values occur in the data but never on one
  // point, and the chart must be refused.
  none.points = {point(1, std::nullopt, "A"), point(std::nullopt, 2, "A")};
  const auto refused = map::scatter(none, context(), false);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "the chart has no points with both values");
}

}  // namespace map_test
