// A chart of the other add-in found in a saved deck and converted: the
// refusals of each step, what is read, and the chart documents it becomes.
#include <gtest/gtest.h>

#include "plv_pptx_tc/convert.h"
#include "tcdeck.h"

namespace convert_test {

namespace tc = plv_pptx_tc;
using plv_json::Value;
using tc_deck::SequenceChart;
using tc_deck::TcData;
using tc_deck::TcSlide;

// The gap in South's 2024 value is an empty optional, so the data has a missing cell as well as
// numbers.
std::string stacked_data() {
  TcData d;
  SequenceChart chart;
  chart.categories = {"2023", "2024", "2025"};
  chart.series = {"North", "South"};
  chart.values = {{10, 20, 30}, {5, std::nullopt, 15}};
  chart.series_theme = {5, 6};
  chart.write(d);
  return d.xml();
}

// Folds success and refusal into one string so that a single table can hold both: "found
// CSequenceChartSE" on success, or the code, a colon and the message.
std::string refusal_of(const std::string& deck, std::uint64_t slide, const std::string& shape) {
  auto r = tc::find(deck, slide, shape);
  if (r.ok()) return "found " + r->class_name;
  return r.error().code + ": " + r.error().message;
}

TEST(Find, EachStepRefusesWithItsCodeAndMessage) {
  const std::string good = tc_deck::deck_of({TcSlide{stacked_data()}});
  TcSlide other_prog{stacked_data()};
  other_prog.prog_id = "Excel.Sheet.12";
  TcSlide damaged{stacked_data()};
  TcSlide no_root{"<data/>"};
  TcSlide broken{"<root><x"};
  std::string damaged_deck = tc_deck::deck_of({damaged});
  {
    // The embedded compound file loses its signature.
    tc_deck::Deck deck;
    // The slide has to be added before its embedded object can be changed, and the deck zipped
    // after that. Changing one byte of the signature leaves the zip itself readable, so the
    // refusal comes from the compound file step.
    auto slide = damaged.slide(deck, 1);
    deck.parts["ppt/embeddings/oleObject1.bin"][0] = 'X';
    damaged_deck = deck.zip({slide});
  }
  std::string no_stream_deck;
  {
    tc_deck::Deck deck;
    auto slide = damaged.slide(deck, 1);
    // This is a valid compound file that holds only an unrelated stream. It gets past the
    // signature check and fails one step later, at the lookup of the XML stream.
    deck.parts["ppt/embeddings/oleObject1.bin"] = tc_fixtures::cfb_of({{"Other", "x"}}).bytes;
    no_stream_deck = deck.zip({slide});
  }
  // The rows follow the steps of the search: the zip, the slide number, the data object, its
  // stream, the XML, and last the shape. Slides count from 1, so a deck of one slide refuses both
  // 0 and 2.
  struct Case {
    std::string name, deck;
    std::uint64_t slide;
    std::string shape, result;
  } cases[] = {
      {"found", good, 1, "TC-chart", "found CSequenceChartSE"},
      {"not a zip", "no zip", 1, "TC-chart",
       "unreadable_deck: not a zip file: no end of central directory"},
      {"slide 0", good, 0, "TC-chart", "unreadable_deck: the deck has no slide 0"},
      {"past the last", good, 2, "TC-chart", "unreadable_deck: the deck has no slide 2"},
      {"other program", tc_deck::deck_of({other_prog}), 1, "TC-chart",
       "no_slide_data: this slide has no data object of another add-in, so its charts cannot be "
       "read"},
      {"damaged object", damaged_deck, 1, "TC-chart",
       "damaged_slide_data: the add-in data object is damaged: not a compound file"},
      {"no stream", no_stream_deck, 1, "TC-chart",
       "damaged_slide_data: the add-in data object has no XML stream"},
      {"not root", tc_deck::deck_of({no_root}), 1, "TC-chart",
       "damaged_slide_data: the add-in data is not readable XML: the slide data starts with "
       "<data>, not <root>"},
      {"bad XML", tc_deck::deck_of({broken}), 1, "TC-chart",
       "damaged_slide_data: the add-in data is not readable XML: an unterminated tag"},
      {"other shape", good, 1, "Title 1",
       "not_in_slide_data: this shape is not part of a chart in the slide's add-in data"},
  };
  for (const auto& c : cases) EXPECT_EQ(refusal_of(c.deck, c.slide, c.shape), c.result) << c.name;
}

TEST(Find, WhatIsReadAndKept) {
  TcSlide slide{stacked_data()};
  slide.texts = {{"label-1", "Revenue"}, {"label-1", "Revenue 2"}, {"TC-x", "x"}};
  // The chart part's categories differ on purpose from the 2023 to 2025 of the add-in data, so the
  // checks below can tell which source each list came from.
  slide.chart_xml = tc_deck::chart_part_xml({"A", "B", "C"},
                                            {{"c:barChart", "stacked", {{"North", {10, 20, 30}}}}});
  // The chart sits on the second slide, behind one whose data is an empty root. Reading the wrong
  // slide would therefore not find it.
  const std::string deck = tc_deck::deck_of({TcSlide{"<root/>"}, slide});
  auto r = tc::find(deck, 2, "TC-chart");
  ASSERT_TRUE(r.ok()) << r.error().message;
  const tc::Found& f = r.value();
  EXPECT_EQ(f.class_name, "CSequenceChartSE");
  EXPECT_EQ(f.shapes, (std::vector<std::string>{"TC-chart"}));
  EXPECT_EQ(f.chart_shape, "TC-chart");
  EXPECT_EQ(f.version, 1u);
  ASSERT_TRUE(f.sequence.has_value());
  EXPECT_EQ(f.sequence->categories, (std::vector<std::string>{"2023", "2024", "2025"}));
  ASSERT_TRUE(f.chart_part.has_value());
  EXPECT_EQ(f.chart_part->categories, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(f.minor_font, "Calibri");
  EXPECT_EQ(f.theme.at("accent1"), "#FF0000");
  EXPECT_EQ(f.texts.at("label-1"), "Revenue 2");  // a later shape of the same tag wins
  // Without its native chart the chart is still found, only without a chart part.
  auto bare = tc::find(tc_deck::deck_of({TcSlide{stacked_data()}}), 1, "TC-chart");
  // This slide sets no chart XML, so the chart part stays empty while the chart shape's name is
  // still known.
  ASSERT_TRUE(bare.ok());
  EXPECT_FALSE(bare->chart_part.has_value());
  EXPECT_EQ(bare->chart_shape, "TC-chart");
}

TEST(Convert, RefusalsByClass) {
  struct Case {
    std::string cls, code, message;
  } cases[] = {
      {"CGanttChartSE", "gantt", "Gantt charts can't be converted yet; the chart is left as it is"},
      {"CTimeLineSE", "gantt", "Gantt charts can't be converted yet; the chart is left as it is"},
      {"xCALENDARx", "gantt", "Gantt charts can't be converted yet; the chart is left as it is"},
      {"CBubbleSizeLegendSE", "unsupported_chart",
       "scatter and bubble charts are not converted yet; it is left as it is"},
      {"CFooChartSE", "unsupported_chart",
       "this kind of chart is not converted yet; it is left as it is"},
      {"CShort", "unsupported_chart", "this element is not a chart; it is left as it is"},
      {"CTextFieldSE", "unsupported_chart", "this element is not a chart; it is left as it is"},
  };
  // Only the class name is filled in, so each refusal has to follow from the name alone.
  // "xCALENDARx" shows that the word counts inside a longer name and in capitals, and CFooChartSE
  // that an unknown chart gets a different message from an element that is no chart.
  for (const auto& c : cases) {
    tc::Found f;
    f.class_name = c.cls;
    auto r = tc::convert(f, 100, 100);
    ASSERT_FALSE(r.ok()) << c.cls;
    EXPECT_EQ(r.error(), (tc::Refusal{c.code, c.message})) << c.cls;
  }
  // A gantt class refuses even with a record read.
  tc::Found f;
  f.class_name = "CGanttChartSE";
  f.pie.emplace();
  EXPECT_EQ(tc::convert(f, 100, 100).error().code, "gantt");
}

// A missing path gives a reference to one static default value instead of a null pointer, so a
// comparison fails normally rather than crashing. A found value is returned by reference into the
// document, which must outlive it.
const Value& at(const Value& v, std::initializer_list<std::string_view> keys) {
  static const Value null;
  const Value* p = plv_json::find_path(v, keys);
  return p != nullptr ? *p : null;
}

// Runs the whole way from a chart description to a converted document: write the add-in data, pack
// it into a deck, find the chart and convert it. A refusal from either step comes back as its
// message alone, without the code. An empty part_xml stands for a deck without a chart part.
tc::map::Result sequence_of(const SequenceChart& chart, const std::string& part_xml, double w = 360,
                            double h = 216.4, std::optional<bool> percent = std::nullopt) {
  TcData d;
  SequenceChart c = chart;
  // The reference to axis 90 must be in the chart before write turns it into XML, and the axis
  // object itself follows after. With percent left empty neither is written, which is a different
  // case from an axis whose flag is 0.
  if (percent) c.extra_chart += tc_deck::ref("m_daxisPrimaryValue", 90);
  c.write(d);
  if (percent)
    d.object("CAxis", 90, std::string("<m_bPercentage val=\"") + (*percent ? "1" : "0") + "\"/>");
  TcSlide slide{d.xml()};
  slide.chart_xml = part_xml;
  auto found = tc::find(tc_deck::deck_of({slide}), 1, "TC-chart");
  if (!found.ok()) return plv_base::fail(found.error().message);
  auto r = tc::convert(found.value(), w, h);
  if (!r.ok()) return plv_base::fail(r.error().message);
  return std::move(r.value());
}

TEST(ConvertSequence, ChartTypeFromKindAndChartPart) {
  SequenceChart chart;
  chart.categories = {"a", "b", "c"};
  chart.series = {"s1", "s2"};
  chart.values = {{30, 45, 0}, {70, 55, 10}};
  auto part = [](std::vector<tc_deck::PartGroup> groups) {
    return tc_deck::chart_part_xml({"a", "b", "c"}, groups);
  };
  const tc_deck::PartSeries s1{"s1", {30, 45, 0}}, s2{"s2", {70, 55, 10}};
  // The columns of share1 and share2 add up to 100, 100 and 0, and a part holding them becomes
  // stackedBar100 although its grouping is only "stacked". In s1 and s2 the last column adds up to
  // 10 instead.
  const tc_deck::PartSeries share1{"s1", {30, 45, 0}}, share2{"s2", {70, 55, 0}};
  // The result is the chart type or the refusal message. Kind 1 can't be settled without the chart
  // part, which tells clustered bars from lines. Kind 11 becomes barMekko only when an axis is
  // there and says it is not a percentage; without an axis it is a mekko.
  struct Case {
    std::string name;
    int kind;
    std::string part;
    std::optional<bool> percent;
    std::string result;
  } cases[] = {
      {"kind 7", 7, "", std::nullopt,
       "this kind of chart (kind 7) is not converted yet; it is left as it is"},
      {"kind 0 without part", 0, "", std::nullopt, "stackedBar"},
      {"percent stacked", 0, part({{"c:barChart", "percentStacked", {s1, s2}}}), std::nullopt,
       "stackedBar100"},
      {"shares in the part", 0, part({{"c:barChart", "stacked", {share1, share2}}}), std::nullopt,
       "stackedBar100"},
      {"bar and line", 0,
       part({{"c:barChart", "stacked", {s1}}, {"c:lineChart", "standard", {s2}}}), std::nullopt,
       "combo"},
      {"bar and area", 0,
       part({{"c:barChart", "stacked", {s1}}, {"c:areaChart", "standard", {s2}}}), std::nullopt,
       "this mix of chart kinds is not converted yet; it is left as it is"},
      {"clustered", 1, part({{"c:barChart", "clustered", {s1, s2}}}), std::nullopt, "clusteredBar"},
      {"kind 1 stacked", 1, part({{"c:barChart", "stacked", {s1, s2}}}), std::nullopt,
       "this mix of chart kinds is not converted yet; it is left as it is"},
      {"kind 1 without part", 1, "", std::nullopt,
       "this clustered or line chart has no chart part to tell which it is; it is left as it is"},
      {"line", 1, part({{"c:lineChart", "standard", {s1, s2}}}), std::nullopt, "line"},
      {"line from scatter", 1, part({{"c:scatterChart", "", {s1, s2}}}), std::nullopt, "line"},
      {"waterfall", 4, "", std::nullopt, "waterfall"},
      {"bar mekko by axis", 11, "", false, "barMekko"},
      {"mekko, percent axis", 11, "", true, "mekko"},
      {"mekko, no axis", 11, "", std::nullopt, "mekko"},
      {"kind 12", 12, "", std::nullopt, "barMekko"},
      {"area", 13, part({{"c:areaChart", "stacked", {s1, s2}}}), std::nullopt, "stackedArea"},
      {"area without part", 13, "", std::nullopt,
       "this mix of chart kinds is not converted yet; it is left as it is"},
  };
  for (const auto& c : cases) {
    SequenceChart k = chart;
    k.kind = c.kind;
    auto r = sequence_of(k, c.part, 360, 216.4, c.percent);
    EXPECT_EQ(r.ok() ? r->chart_type : r.error(), c.result) << c.name;
    // A refused chart has no document, so the checks below apply only to the converted ones.
    if (!r.ok()) continue;
    // The size is scaled by 4/3 and rounded: 360 gives 480, and 216.4 gives 288.53, so 289.
    EXPECT_EQ(plv_json::dump(at(r->document, {"canvas"})), "{\"height\":289,\"width\":480}")
        << c.name;
    EXPECT_EQ(at(r->document, {"title", "visible"}), Value(false)) << c.name;
  }
}

TEST(ConvertSequence, SeriesOrderAndDataTable) {
  SequenceChart chart;
  chart.categories = {"a", "b"};
  chart.series = {"South", "North"};
  chart.values = {{1, 2}, {3, 4}};
  // Without a chart part the read series are taken in reverse.
  auto plain = sequence_of(chart, "");
  ASSERT_TRUE(plain.ok()) << plain.error();
  // The first row holds the categories after an empty corner cell, then comes one row per series.
  // South was written first and comes out last.
  EXPECT_EQ(plv_json::dump(at(plain->document, {"seriesData"})),
            "[[\"\",\"a\",\"b\"],[\"North\",3,4],[\"South\",1,2]]");
  // Names settle the order; the chart part's categories are used.
  const std::string part = tc_deck::chart_part_xml(
      {"A", "B"},
      {{"c:barChart", "stacked", {{"North", {3, 4}, "4472c4"}, {"South", {1, 2}, "ED7D31"}}}});
  auto named = sequence_of(chart, part);
  ASSERT_TRUE(named.ok()) << named.error();
  EXPECT_EQ(plv_json::dump(at(named->document, {"seriesData"})),
            "[[\"\",\"A\",\"B\"],[\"North\",3,4],[\"South\",1,2]]");
  // The colours stand in the order of the output rows, in capitals and with a leading "#", though
  // the part gives the first as "4472c4".
  EXPECT_EQ(plv_json::dump(at(named->document, {"legend", "colors"})), "[\"#4472C4\",\"#ED7D31\"]");
  EXPECT_TRUE(named->notes.empty());
  // Series colours from theme fills, resolved through the deck's theme.
  chart.series_theme = {5, 99};
  // Fill 5 resolves to accent1, while 99 resolves to nothing. North therefore has no colour of its
  // own, and the note checked below reports it.
  auto themed = sequence_of(chart, "");
  ASSERT_TRUE(themed.ok());
  const Value& colours = at(themed->document, {"legend", "colors"});
  EXPECT_EQ(colours[1], Value("#FF0000"));  // South (read 0) is output 1: accent1
  EXPECT_EQ(themed->notes,
            (std::vector<std::string>{
                "some series colours were not in the file and use the default palette"}));
  // Every value 0 or empty.
  SequenceChart zero = chart;
  zero.values = {{0, std::nullopt}, {0, 0}};
  EXPECT_EQ(sequence_of(zero, "").error(),
            "every value of the chart is 0, so there is nothing to draw; it is left as it is");
  // A chart with no numbers at all is refused with its own message, apart from the chart above
  // whose numbers are all 0. A gap beside zeros still counts as the zero case.
  SequenceChart none = chart;
  none.values = {{std::nullopt, std::nullopt}, {std::nullopt, std::nullopt}};
  EXPECT_EQ(sequence_of(none, "").error(),
            "the chart has no values in the file; it is left as it is");
}

TEST(ConvertSequence, WaterfallTotalsAndBuildDown) {
  struct Case {
    std::vector<std::optional<double>> values;
    std::string row;
  } cases[] = {
      {{100, 60, 40, 0}, "[\"Profit\",100,-60,-40,\"\"]"},
      {{100, 30, 20, 50}, "[\"Profit\",\"\",30,20,\"\"]"},
  };
  // In the first row the drops are stored as 60 and 40 without a sign. Since 100 - 60 - 40 gives
  // the final 0, they come out as -60 and -40. In the second the row keeps 30 and 20 as they are,
  // which add up to the last value 50, and leaves the first cell empty.
  for (const auto& c : cases) {
    TcData d;
    SequenceChart chart;
    chart.kind = 4;
    chart.categories = {"Start", "Q1", "Q2", "End"};
    chart.series = {"Profit"};
    chart.values = {c.values};
    chart.write(d);
    // The first and last columns are totals ("equals" columns).
    std::string xml = d.xml();
    for (const char* col : {"<CColumn id=\"200\">", "<CColumn id=\"203\">"}) {
      // The position is looked up anew for each column because the first insertion shifts the text
      // behind it. The reference goes right after the opening tag, which makes it a child of that
      // column.
      const auto at_col = xml.find(col);
      xml.insert(at_col + std::string(col).size(), tc_deck::ref("m_scdscEquals", 9));
    }
    // Both references name id 9, so the object with that id has to exist inside the root as well.
    xml.insert(xml.find("</root>"), "<CEquals id=\"9\"/>");
    auto found = tc::find(tc_deck::deck_of({TcSlide{xml}}), 1, "TC-chart");
    ASSERT_TRUE(found.ok()) << found.error().message;
    auto r = tc::convert(found.value(), 300, 200);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(plv_json::dump(at(r->document, {"seriesData"})[1]), c.row);
    // Columns are keyed by their index from 0, so "3" is End. Start carries the same mark in the
    // data but is not listed as a total.
    EXPECT_EQ(plv_json::dump(at(r->document, {"waterfall", "columns"})),
              "{\"3\":{\"isTotal\":true}}");
    EXPECT_NE(std::find(r->notes.begin(), r->notes.end(), "drops shown without their minus sign"),
              r->notes.end());
  }
}

TEST(ConvertSequence, LineDashesAndMarkers) {
  SequenceChart chart;
  chart.kind = 1;
  chart.categories = {"a", "b"};
  chart.series = {"s"};
  chart.values = {{1, 2}};
  struct Case {
    std::string series_extra, dash, draw_points;
    std::size_t marker_notes;
  } cases[] = {
      {"<c:spPr><a:ln><a:prstDash val=\"sysDash\"/></a:ln></c:spPr>", "\"6,3\"", "false", 0},
      {"<c:spPr><a:ln><a:prstDash val=\"lgDashDot\"/></a:ln></c:spPr><c:marker><c:symbol "
       "val=\"diamond\"/></c:marker>",
       "\"10,4,2,4\"", "true", 0},
      {"<c:spPr><a:ln><a:prstDash val=\"solid\"/></a:ln></c:spPr><c:marker><c:symbol "
       "val=\"star\"/></c:marker>",
       "null", "false", 1},
  };
  // The dash names turn into stroke patterns, and a solid line gives null. A diamond marker
  // switches the points on; a star leaves them off and adds a note, so its loss is reported.
  for (const auto& c : cases) {
    tc_deck::PartSeries s{"s", {1, 2}, "", c.series_extra};
    auto r =
        sequence_of(chart, tc_deck::chart_part_xml({"a", "b"}, {{"c:lineChart", "standard", {s}}}));
    ASSERT_TRUE(r.ok()) << r.error();
    // Overrides are keyed by the series' index written as text, here "0" for the only series.
    EXPECT_EQ(plv_json::dump(at(r->document, {"line", "overrides", "0", "strokeDashArray"})),
              c.dash)
        << c.series_extra;
    EXPECT_EQ(plv_json::dump(at(r->document, {"line", "overrides", "0", "drawPoints"})),
              c.draw_points)
        << c.series_extra;
    // The note is counted rather than searched for, so a repeated note fails too. The cast matches
    // the signed type that std::count returns.
    EXPECT_EQ(std::count(r->notes.begin(), r->notes.end(),
                         "line markers of a shape Plotvane does not draw"),
              static_cast<long>(c.marker_notes));
  }
}

// Slice i takes accent(i + 1).
std::string theme_fill_for(std::size_t i) { return tc_deck::theme_fill(5 + static_cast<int>(i)); }

// A pie's slice objects: value, share, name, label shape.
std::string pie_data(const std::vector<std::tuple<std::optional<double>, std::optional<double>,
                                                  std::string, std::string>>& slices,
                     double hole) {
  TcData d;
  d.item(10);
  // The objects refer to each other by id: chart 10 to table 12, the table to column 20, the
  // column to slices from 100 up, and a slice to its label from 500 up. A changed id has to change
  // at both ends.
  d.object("CPieChartSE", 10,
           tc_deck::ref("m_dtable", 12) + "<m_font><m_nSize val=\"10.125\"/></m_font>");
  // The slice ids are needed first, because the column lists them before the slices themselves are
  // written.
  std::vector<int> ids;
  for (std::size_t i = 0; i < slices.size(); ++i) ids.push_back(100 + static_cast<int>(i));
  d.object("CDataTable", 12, tc_deck::refs("ocol", {20}));
  d.object("CPieColumn", 20,
           "<m_pptpiechart><m_bstrShapeName>TC-pie</m_bstrShapeName></"
           "m_pptpiechart><m_nHolePercent val=\"" +
               std::to_string(hole * 100) + "\"/><m_fRotationAngle val=\"4.71238898038469\"/>" +
               tc_deck::refs("ocol", ids));
  for (std::size_t i = 0; i < slices.size(); ++i) {
    const auto& [absolute, relative, name, label] = slices[i];
    std::string body = "<m_varsrcSeries>" + tc_deck::text_value(name) + "</m_varsrcSeries>";
    // An absent value or share leaves its element out instead of writing 0, so a missing number
    // stays distinct from a zero one.
    if (absolute)
      body += "<m_varsrcAbsolute>" + tc_deck::number_value(*absolute) + "</m_varsrcAbsolute>";
    if (relative)
      body += "<m_varsrcRelative>" + tc_deck::number_value(*relative) + "</m_varsrcRelative>";
    // A slice without a label name gets neither the reference nor the label object, so no
    // reference is left pointing at nothing.
    if (!label.empty()) {
      body += tc_deck::ref("m_piedlabel", 500 + static_cast<int>(i));
      d.object("CLabel", 500 + static_cast<int>(i),
               "<m_ppttb><m_bstrShapeName>" + label + "</m_bstrShapeName></m_ppttb>");
    }
    d.object("CSlice", ids[i], body + theme_fill_for(i));
  }
  return d.xml();
}

TEST(ConvertPie, DonutsSharesAndLabelParts) {
  struct Case {
    std::string name;
    std::vector<std::tuple<std::optional<double>, std::optional<double>, std::string, std::string>>
        slices;
    double hole;
    std::string label_text, type, rows, parts, display;
  } cases[] = {
      {"pie with values",
       {{30, 0.3, "A", "L0"}, {70, 0.7, "B", ""}},
       0,
       "30 (25%)",
       "pie",
       "[[\"\",\"Value\"],[\"A\",30],[\"B\",70]]",
       "[\"absolute\",\"percentage\"]",
       "\"absoluteWithPercentage\""},
      {"donut with shares",
       {{std::nullopt, 0.25, "A", "L0"}, {std::nullopt, 0.75, "B", ""}},
       0.5,
       "25%",
       "donut",
       "[[\"\",\"Value\"],[\"A\",25],[\"B\",75]]",
       "[\"percentage\"]",
       "\"percentage\""},
      {"share alone",
       {{30, std::nullopt, "A", "L0"}, {std::nullopt, std::nullopt, "B", ""}},
       0,
       "25%",
       "pie",
       "[[\"\",\"Value\"],[\"A\",30],[\"B\",\"\"]]",
       "[\"percentage\"]",
       "\"percentage\""},
      {"no percent",
       {{30, std::nullopt, "A", "L0"}, {5, std::nullopt, "B", ""}},
       0,
       "30",
       "pie",
       "[[\"\",\"Value\"],[\"A\",30],[\"B\",5]]",
       "[\"absolute\"]",
       "\"absolute\""},
  };
  // Only slice A has a label, and its text decides the parts for the whole chart. "30 (25%)" gives
  // value and percentage even though the share is 0.3, so the form of the text counts and not its
  // numbers. Slices that have only shares are written times 100, 0.25 as 25, and a slice with
  // neither gets an empty cell.
  for (const auto& c : cases) {
    // The name "TC-pie" has to agree in three places: the column's shape name in the data, the
    // shape on the slide, and the name passed to find.
    TcSlide slide{pie_data(c.slices, c.hole), "TC-pie"};
    slide.texts = {{"L0", c.label_text}};
    auto found = tc::find(tc_deck::deck_of({slide}), 1, "TC-pie");
    ASSERT_TRUE(found.ok()) << c.name << ": " << found.error().message;
    auto r = tc::convert(found.value(), 360, 216.4);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.error().message;
    EXPECT_EQ(r->chart_type, c.type) << c.name;
    EXPECT_EQ(plv_json::dump(at(r->document, {"seriesData"})), c.rows) << c.name;
    EXPECT_EQ(plv_json::dump(at(r->document, {"annotations", "dataLabels", "labelParts"})), c.parts)
        << c.name;
    EXPECT_EQ(plv_json::dump(at(r->document, {"annotations", "dataLabels", "displayType"})),
              c.display)
        << c.name;
    // The hole goes into the data as a percentage and comes back as a ratio: 0.5 is written as 50
    // and read as 0.5. A hole of 0 makes a pie, and 0.5 a donut.
    EXPECT_EQ(at(r->document, {"pie", "innerRadiusRatio"}), Value(c.hole)) << c.name;
    // The font size 10.125 in the data is rounded to two decimals.
    EXPECT_EQ(at(r->document, {"annotations", "dataLabels", "fontSize"}), Value(10.13)) << c.name;
    EXPECT_EQ(at(r->document, {"canvas", "width"}), Value(480)) << c.name;
    EXPECT_TRUE(r->notes.empty()) << c.name << ": " << (r->notes.empty() ? "" : r->notes[0]);
  }
  // The values 0 and -3 leave no positive slice. A negative value can't be drawn in a pie, so the
  // chart is refused with the same message as one whose values are all 0.
  TcSlide zero{pie_data({{0, std::nullopt, "A", ""}, {-3, std::nullopt, "B", ""}}, 0), "TC-pie"};
  auto found = tc::find(tc_deck::deck_of({zero}), 1, "TC-pie");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(tc::convert(found.value(), 100, 100).error().message,
            "every value of the chart is 0, so there is nothing to draw; it is left as it is");
}

}  // namespace convert_test
