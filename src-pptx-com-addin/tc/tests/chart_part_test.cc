/*
 * Checks how the XML of a chart part turns into chart data: colours resolved from fills, then
 * groups, series, labels and categories, and last the bound on a declared point count. The tests
 * build an element from literal text with xml_of, pass it to colour or parse, and compare the
 * result with written-out values. A colour that can't be resolved is an empty optional, while a
 * chart part without a plot area or a chart is an error with a message.
 */
#include <gtest/gtest.h>

#include "plv_pptx_tc/chart_part.h"

namespace chart_part_test {

namespace cp = plv_pptx_tc::chart_part;
namespace x = plv_pptx_tc::xml;

// Text that doesn't parse marks the test as failed but still yields an empty element, so the value
// of a failed result is never moved from.
x::Element xml_of(const std::string& text) {
  auto r = x::parse(text);
  EXPECT_TRUE(r.ok());
  return r.ok() ? std::move(r.value()) : x::Element{};
}

// The doubled "#" of accent1 is deliberate input for the schemeClr case below.
const cp::Theme kTheme{{"accent2", "#ED7D31"}, {"accent1", "##4472C4"}};

TEST(ChartPartColour, FillsModifiersAndTheirFailures) {
  struct Case {
    std::string fill;
    std::optional<std::string> colour;
  } cases[] = {
      {"<a:srgbClr val=\"4472c4\"/>", "#4472C4"},
      {"<a:sysClr val=\"windowText\" lastClr=\"ff0000\"/>", "#FF0000"},
      {"<a:schemeClr val=\"accent2\"/>", "#ED7D31"},
      {"<a:schemeClr val=\"accent1\"/>", "#4472C4"},  // leading "#" characters dropped
      {"<a:schemeClr val=\"accent6\"/>", std::nullopt},
      {"<a:prstClr val=\"black\"/>", "#000000"},
      {"<a:prstClr val=\"white\"/>", "#FFFFFF"},
      {"<a:prstClr val=\"red\"/>", std::nullopt},
      {"<a:srgbClr val=\"12345\"/>", std::nullopt},
      {"<a:srgbClr val=\"GG0000\"/>", std::nullopt},
      {"<a:srgbClr val=\"808080\"><a:tint val=\"50000\"/></a:srgbClr>", "#C0C0C0"},
      {"<a:srgbClr val=\"808080\"><a:shade val=\"50000\"/></a:srgbClr>", "#404040"},
      {"<a:srgbClr val=\"FF0000\"><a:lumMod val=\"50000\"/></a:srgbClr>", "#800000"},
      {"<a:srgbClr val=\"000000\"><a:lumOff val=\"100000\"/></a:srgbClr>", "#FFFFFF"},
      {"<a:hslClr/>", std::nullopt},
  };
  // Modifier values are thousandths of a percent, so 50000 is one half. For 808080, tint moves 128
  // halfway to 255, giving 191.5 and so C0, while shade halves it to 64, which is 40. For FF0000,
  // lumMod halves the lightness from 0.5 to 0.25, which leaves red at 127.5 and so 80.
  for (const auto& c : cases) {
    const x::Element sp = xml_of("<c:spPr><a:solidFill>" + c.fill + "</a:solidFill></c:spPr>");
    EXPECT_EQ(cp::colour(sp, kTheme), c.colour) << c.fill;
  }
  // An accent2 at three quarters of its lightness.
  const x::Element darker = xml_of(
      "<a:solidFill><a:schemeClr val=\"accent2\"><a:lumMod "
      "val=\"75000\"/></a:schemeClr></a:solidFill>");
  // The expected text is built from lum and then pinned to a literal, so a change in lum shows up
  // even if colour changes along with it.
  const auto l = cp::lum(0xED, 0x7D, 0x31, 0.75, 0);
  char expected[8];
  std::snprintf(expected, sizeof expected, "#%02X%02X%02X", l[0], l[1], l[2]);
  EXPECT_EQ(cp::colour(darker, kTheme), std::string(expected));
  EXPECT_EQ(std::string(expected), "#C55A11");
}

TEST(ChartPartParse, GroupsSeriesAndLabels) {
  const x::Element root = xml_of(R"(<c:chartSpace><c:chart><c:plotArea><c:layout/>
    <c:barChart><c:barDir val="bar"/><c:grouping val="clustered"/><c:gapWidth val="150"/>
      <c:ser><c:order val="2"/><c:tx><c:v>Third</c:v></c:tx></c:ser>
      <c:ser><c:order val="0"/><c:tx><c:strRef><c:strCache><c:pt idx="0"><c:v>First</c:v></c:pt></c:strCache></c:strRef></c:tx>
        <c:spPr><a:ln><a:solidFill><a:srgbClr val="00ff00"/></a:solidFill><a:prstDash val="solid"/></a:ln></c:spPr>
        <c:marker><c:symbol val="none"/></c:marker>
        <c:dLbls><c:delete val="1"/><c:showVal val="1"/></c:dLbls>
        <c:val><c:numRef><c:numCache><c:ptCount val="5"/><c:pt idx="0"><c:v> 12.5 </c:v></c:pt><c:pt idx="3"><c:v>x</c:v></c:pt><c:pt idx="1"><c:v>2</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser>
      <c:ser><c:order val="1"/><c:tx><c:v>Second</c:v></c:tx>
        <c:cat><c:strRef><c:strCache><c:ptCount val="3"/><c:pt idx="0"><c:v>a</c:v></c:pt><c:pt idx="2"><c:v>c</c:v></c:pt></c:strCache></c:strRef></c:cat>
        <c:dLbls><c:showVal val="true"/><c:dLbl><c:idx val="2"/><c:delete val="1"/></c:dLbl><c:dLbl><c:idx val="x"/></c:dLbl>
          <c:dLbl><c:idx val="1"/><c:showVal val="1"/><c:txPr><a:p><a:pPr><a:defRPr><a:solidFill><a:srgbClr val="abcdef"/></a:solidFill></a:defRPr></a:pPr></a:p></c:txPr></c:dLbl></c:dLbls>
        <c:dPt><c:idx val="1"/><c:spPr><a:solidFill><a:srgbClr val="112233"/></a:solidFill></c:spPr></c:dPt>
        <c:spPr><a:ln><a:prstDash val="sysDash"/></a:ln></c:spPr><c:marker><c:symbol val="diamond"/></c:marker></c:ser>
      <c:ser><c:order val="1"/><c:tx><c:v>Second too</c:v></c:tx></c:ser>
    </c:barChart>
    <c:lineChart><c:grouping val="standard"/></c:lineChart><c:radarChart/><c:valAx/><c:dTable/>
  </c:plotArea></c:chart></c:chartSpace>)");
  auto r = cp::parse(root, kTheme);
  ASSERT_TRUE(r.ok()) << r.error();
  // Only the bar, line and radar elements make groups; the layout, the axis and the data table are
  // passed over. A chart kind without its own tag is kept as Other with its element name.
  ASSERT_EQ(r->groups.size(), 3u);
  EXPECT_EQ(r->groups[0].kind, (cp::Kind{cp::KindTag::Bar, ""}));
  EXPECT_EQ(r->groups[1].kind, (cp::Kind{cp::KindTag::Line, ""}));
  EXPECT_EQ(r->groups[2].kind, (cp::Kind{cp::KindTag::Other, "radarChart"}));
  const auto& g = r->groups[0];
  EXPECT_EQ(g.bar_dir, "bar");
  EXPECT_EQ(g.grouping, "clustered");
  EXPECT_EQ(g.gap_width, 150.0);
  std::vector<std::string> names;
  for (const auto& s : g.series) names.push_back(s.name);
  // The series stand in the XML with orders 2, 0, 1, 1 and come out sorted. The two with order 1
  // keep their document order, so the sort must be stable.
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second", "Second too", "Third"}));
  const auto& first = g.series[0];
  // ptCount gives the length 5 and idx gives the slot, so the 2 written last lands second. Spaces
  // around 12.5 are dropped, and the "x" at index 3 becomes an empty value like the slots without
  // a point.
  EXPECT_EQ(first.values, (std::vector<std::optional<double>>{12.5, 2, std::nullopt, std::nullopt,
                                                              std::nullopt}));
  EXPECT_EQ(first.colour, "#00FF00");  // the line's fill when the shape has none
  // A solid dash and a marker of "none" both read as no value. For the labels, delete wins over
  // the showVal beside it.
  EXPECT_FALSE(first.dash.has_value());
  EXPECT_FALSE(first.marker.has_value());
  EXPECT_FALSE(first.labels_shown);
  const auto& second = g.series[1];
  EXPECT_TRUE(second.labels_shown);
  // Point 2 is deleted and point 1 shown, in document order; the label whose index is "x" is
  // skipped. The label colour below comes from point 1's text properties, since the series' own
  // labels set none.
  EXPECT_EQ(second.point_labels,
            (std::vector<std::pair<std::uint64_t, bool>>{{2, false}, {1, true}}));
  EXPECT_EQ(second.label_colour, "#ABCDEF");
  EXPECT_EQ(second.point_colours,
            (std::vector<std::pair<std::uint64_t, std::string>>{{1, "#112233"}}));
  EXPECT_EQ(second.dash, "sysDash");
  EXPECT_EQ(second.marker, "diamond");
  // The first series that has categories gives them, gaps filled empty.
  EXPECT_EQ(r->categories, (std::vector<std::string>{"a", "", "c"}));

  struct Failure {
    std::string text, error;
  } failures[] = {
      {"<c:chartSpace/>", "the chart part has no plot area"},
      {"<c:chartSpace><c:chart><c:plotArea><c:valAx/></c:plotArea></c:chart></c:chartSpace>",
       "the chart part has no chart in its plot area"},
  };
  for (const auto& f : failures) EXPECT_EQ(cp::parse(xml_of(f.text), kTheme).error(), f.error);
}

TEST(ChartPartPoints, ADeclaredCountIsHeldToWhatAChartCanDraw) {
  // A cache claiming four billion points reads as its bound, not as an
  // allocation of the claim.
  const x::Element root = xml_of(
      "<c:chartSpace><c:chart><c:plotArea><c:barChart><c:ser><c:val><c:numRef><c:numCache><c:"
      "ptCount "
      "val=\"4000000000\"/><c:pt "
      "idx=\"0\"><c:v>1</c:v></c:pt></c:numCache></c:numRef></c:val></c:ser></c:barChart>"
      "</c:plotArea></c:chart></c:chartSpace>");
  auto r = cp::parse(root, {});
  ASSERT_TRUE(r.ok());
  // The bound is 1048576 slots: the one real point is kept and the rest of the claim is cut off.
  EXPECT_EQ(r->groups[0].series[0].values.size(), std::size_t{1} << 20);
}

}  // namespace chart_part_test
