// The named pictures of the context menus: each action's name shows a base
// picture of the chart part it works on; "show…" adds a green plus badge,
// "hide…" a red minus badge, and the "…Eye" forms an eye instead (blue open,
// grey crossed). The chart pictures are small coloured charts.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <string_view>

#include "kit/icon_pictures.h"

namespace plv_pptx_ui::kit::icons {
namespace {

// Builds the list of name and SVG text pairs for the names below. build_named_table passes each
// name to picture, which takes one of three ways: a name ending in "Chart" is drawn by
// chart_board, a name that is itself a key of bases once lower-cased is framed without a badge,
// and the rest lose a prefix and perhaps an "Eye" suffix and get a badge over the base that
// remains. A new name must fit one of these ways, as a badged name with no base throws and no
// table is returned. Only the bases map outlives a call.
constexpr std::string_view kNames[] = {
    "addAxisBreak",
    "axisLabel",
    "axisTitle",
    "bubbleChart",
    "cagrArrow",
    "chartType",
    "clusteredBarChart",
    "dataLabel",
    "differenceArrow",
    "donutChart",
    "eye",
    "eyeSlash",
    "footnote",
    "hideAxisLabel",
    "hideAxisTitle",
    "hideCAGRArrow",
    "hideCAGRArrowEye",
    "hideDataLabel",
    "hideDifferenceArrow",
    "hideDifferenceArrowEye",
    "hideFootnote",
    "hideHorizontalGridlines",
    "hideHorizontalGridlinesEye",
    "hideHorizontalLine",
    "hideLegend",
    "hideLevelArrow",
    "hideLevelArrowEye",
    "hideLevelLine",
    "hideLinePoints",
    "hideMultiline",
    "hideRightYAxis",
    "hideSeriesLabel",
    "hideSizeKey",
    "hideSubtitle",
    "hideTickMarks",
    "hideTitle",
    "hideTotalLabel",
    "hideVerticalGridlines",
    "hideVerticalGridlinesEye",
    "hideXAxis",
    "hideXAxisLabel",
    "hideYAxis",
    "hideYAxisLabel",
    "horizontalGridlines",
    "legend",
    "levelArrow",
    "lineChart",
    "lineWithMarkers",
    "lineWithoutMarkers",
    "mekkoChart",
    "pieChart",
    "removeAxisBreak",
    "reset",
    "scatterChart",
    "seriesLabel",
    "showAxisLabel",
    "showAxisTitle",
    "showCAGRArrow",
    "showCAGRArrowEye",
    "showDataLabel",
    "showDifferenceArrow",
    "showDifferenceArrowEye",
    "showFootnote",
    "showHorizontalGridlines",
    "showHorizontalGridlinesEye",
    "showHorizontalLine",
    "showLegend",
    "showLevelArrow",
    "showLevelArrowEye",
    "showLevelLine",
    "showLinePoints",
    "showRightYAxis",
    "showSeriesLabel",
    "showShadedArea",
    "showShadedCategories",
    "showShadedValueRange",
    "showSizeKey",
    "showSubtitle",
    "showTextBox",
    "showTickMarks",
    "showTitle",
    "showTotalLabel",
    "showVerticalGridlines",
    "showVerticalGridlinesEye",
    "showXAxis",
    "showXAxisLabel",
    "showYAxis",
    "showYAxisLabel",
    "sizeKey",
    "stackedBar100Chart",
    "stackedBarChart",
    "subtitle",
    "textBox",
    "tickMarks",
    "title",
    "totalLabel",
    "transposeIcon",
    "verticalGridlines",
    "waterfallChart",
    "xAxis",
    "xAxisLabel",
    "yAxis",
    "yAxisLabel",
};

// Outline pictures on the 24 × 24 grid: currentColor lines, #df9d29 accents.
const std::map<std::string, std::string, std::less<>>& bases() {
  // Built on the first call and kept, so the reference handed out stays valid. Keys are all lower
  // case because the same part is spelled two ways: "axisLabel" when it stands alone and
  // "AxisLabel" once "show" is cut from "showAxisLabel". A key with a capital would never be
  // found, since picture lower-cases what it looks up.
  static const std::map<std::string, std::string, std::less<>> table = {
      {"axisbreak",
       "<path d=\"M4 20V4M4 20H20\"/><path d=\"M1 11L7 9M1 14L7 12\" stroke=\"#df9d29\"/>"},
      {"axislabel",
       "<path d=\"M3 8H21\"/><path d=\"M4 13H8M10 13H14M16 13H20\" stroke=\"#df9d29\"/>"},
      {"axistitle",
       "<path d=\"M3 6H21\"/><path d=\"M6 16H18\" stroke=\"#df9d29\" stroke-width=\"2.5\"/>"},
      {"cagrarrow",
       "<path d=\"M4 20V14M10 20V11M16 20V7\"/><path d=\"M4 9L17 3M14 2L17 3L16 6\" "
       "stroke=\"#df9d29\"/>"},
      {"charttype", "<path d=\"M5 20V11M10 20V6M15 20V14M20 20V9\"/>"},
      {"datalabel",
       "<path d=\"M8 21V11M16 21V15\"/><rect x=\"4\" y=\"3\" width=\"8\" height=\"5\" rx=\"1\" "
       "stroke=\"#df9d29\"/>"},
      {"differencearrow",
       "<path d=\"M5 21V9M19 21V14\"/><path d=\"M5 5H12V10H19M16.5 8L19 10L16.5 12\" "
       "stroke=\"#df9d29\"/>"},
      {"eye",
       "<path d=\"M2 12C5 6 19 6 22 12C19 18 5 18 2 12Z\"/><circle cx=\"12\" cy=\"12\" r=\"3\"/>"},
      {"eyeslash",
       "<path d=\"M2 12C5 6 19 6 22 12C19 18 5 18 2 12Z\"/><circle cx=\"12\" cy=\"12\" "
       "r=\"3\"/><path d=\"M4 20L20 4\"/>"},
      {"footnote",
       "<path d=\"M4 5H20M4 9H20\" opacity=\"0.4\"/><path d=\"M4 18H14\" stroke=\"#df9d29\"/>"},
      {"horizontalgridlines", "<path d=\"M3 6H21M3 12H21M3 18H21\"/>"},
      {"horizontalline",
       "<path d=\"M3 12H21\" stroke=\"#df9d29\" stroke-dasharray=\"3,2\"/><path d=\"M3 20H21\"/>"},
      {"legend",
       "<rect x=\"4\" y=\"5\" width=\"4\" height=\"4\" fill=\"#df9d29\" stroke=\"none\"/><path "
       "d=\"M11 7H20\"/>"
       "<rect x=\"4\" y=\"14\" width=\"4\" height=\"4\" fill=\"#e1a437\" stroke=\"none\" "
       "opacity=\"0.6\"/><path d=\"M11 16H20\"/>"},
      {"levelarrow",
       "<path d=\"M4 20V8M14 20V13\"/><path d=\"M4 5H20V11M17.5 8.5L20 11L22.5 8.5\" "
       "stroke=\"#df9d29\"/>"},
      {"levelline",
       "<path d=\"M3 9H21\" stroke=\"#df9d29\"/><path d=\"M6 20V13M12 20V11M18 20V15\"/>"},
      {"linepoints",
       "<path d=\"M3 17L9 10L15 14L21 6\"/><circle cx=\"9\" cy=\"10\" r=\"2\" "
       "stroke=\"#df9d29\"/><circle cx=\"15\" cy=\"14\" r=\"2\" stroke=\"#df9d29\"/>"},
      {"linewithmarkers",
       "<path d=\"M3 17L9 10L15 14L21 6\"/><circle cx=\"9\" cy=\"10\" r=\"2\" fill=\"#ffffff\" "
       "stroke=\"#df9d29\"/>"
       "<circle cx=\"15\" cy=\"14\" r=\"2\" fill=\"#ffffff\" stroke=\"#df9d29\"/>"},
      {"linewithoutmarkers", "<path d=\"M3 17L9 10L15 14L21 6\"/>"},
      {"multiline", "<path d=\"M4 7H20M4 12H20M4 17H13\"/>"},
      {"reset", "<path d=\"M5 12A7 7 0 1 0 12 5H8\"/><path d=\"M10.5 2L7.5 5L10.5 8\"/>"},
      {"rightyaxis",
       "<path d=\"M19 3V21\"/><path d=\"M16 7H19M16 12H19M16 17H19\" stroke=\"#df9d29\"/>"},
      {"serieslabel",
       "<path d=\"M3 17L10 11L14 13\"/><path d=\"M16 12H21\" stroke=\"#df9d29\" "
       "stroke-width=\"2.5\"/>"},
      {"shadedarea",
       "<rect x=\"6\" y=\"4\" width=\"10\" height=\"16\" fill=\"#df9d29\" fill-opacity=\"0.35\" "
       "stroke=\"none\"/><path d=\"M3 20H21\"/>"},
      {"shadedcategories",
       "<rect x=\"9\" y=\"4\" width=\"7\" height=\"16\" fill=\"#df9d29\" fill-opacity=\"0.35\" "
       "stroke=\"none\"/><path d=\"M5 20V12M12 20V8M19 20V14\"/>"},
      {"shadedvaluerange",
       "<rect x=\"3\" y=\"8\" width=\"18\" height=\"6\" fill=\"#df9d29\" fill-opacity=\"0.35\" "
       "stroke=\"none\"/><path d=\"M3 20H21M3 4V20\"/>"},
      {"sizekey",
       "<circle cx=\"7\" cy=\"16\" r=\"3\"/><circle cx=\"15\" cy=\"13\" r=\"6\" "
       "stroke=\"#df9d29\"/>"},
      {"subtitle",
       "<path d=\"M4 6H20\" opacity=\"0.4\"/><path d=\"M4 12H16\" stroke=\"#df9d29\"/>"},
      {"textbox",
       "<rect x=\"3\" y=\"5\" width=\"18\" height=\"14\" rx=\"1\"/><path d=\"M7 10H17M12 10V16\" "
       "stroke=\"#df9d29\"/>"},
      {"tickmarks",
       "<path d=\"M3 12H21\"/><path d=\"M6 12V16M12 12V16M18 12V16\" stroke=\"#df9d29\"/>"},
      {"title",
       "<path d=\"M4 6H20\" stroke=\"#df9d29\" stroke-width=\"3\"/><path d=\"M4 13H20M4 18H14\" "
       "opacity=\"0.4\"/>"},
      {"totallabel",
       "<path d=\"M8 21V11M16 21V9\"/><path d=\"M5 5H19\" stroke=\"#df9d29\" "
       "stroke-width=\"2.5\"/>"},
      {"transposeicon", "<path d=\"M4 8H18M15 5L18 8L15 11M20 16H6M9 13L6 16L9 19\"/>"},
      {"verticalgridlines", "<path d=\"M6 3V21M12 3V21M18 3V21\"/>"},
      {"xaxis",
       "<path d=\"M3 18H21\"/><path d=\"M7 18V21M12 18V21M17 18V21\" stroke=\"#df9d29\"/>"},
      {"xaxislabel",
       "<path d=\"M3 12H21\"/><path d=\"M4 17H8M10 17H14M16 17H20\" stroke=\"#df9d29\"/>"},
      {"yaxis", "<path d=\"M6 3V21\"/><path d=\"M3 7H6M3 12H6M3 17H6\" stroke=\"#df9d29\"/>"},
      {"yaxislabel", "<path d=\"M10 3V21\"/><path d=\"M3 7H7M3 12H7M3 17H7\" stroke=\"#df9d29\"/>"},
  };
  return table;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, and char may be signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Wraps a body in a group whose fill, stroke, width and round ends are defaults: an element that
// sets none of them is a 1.6 wide outline in currentColor, and the accents override just the
// stroke. The size stays 24 px whatever the box, so a larger box shrinks the drawing: 27 units
// across give about 0.89 px per unit, 24 units give exactly 1.
std::string framed(std::string_view box, std::string_view body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + std::string(box) +
         "\" style=\"width: 24px; height: 24px; opacity: 1; \"><g fill=\"none\" "
         "stroke=\"currentColor\" "
         "stroke-width=\"1.6\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" +
         std::string(body) + "</g></svg>";
}

// The disc is centred on 20.5 with radius 5, so it reaches 25.5 and passes the edge of the 24 unit
// grid. It fits only in the wider box that picture asks for with a badge.
constexpr std::string_view kPlus =
    "<circle cx=\"20.5\" cy=\"20.5\" r=\"5\" fill=\"#00b300\" stroke=\"none\"/>"
    "<path d=\"M18 20.5H23M20.5 18V23\" stroke=\"#ffffff\" stroke-width=\"1.6\"/>";
// Same disc place and size as kPlus, with the horizontal bar alone, so a show and hide pair
// differs in nothing but the badge.
constexpr std::string_view kMinus =
    "<circle cx=\"20.5\" cy=\"20.5\" r=\"5\" fill=\"#cc0000\" stroke=\"none\"/>"
    "<path d=\"M18 20.5H23\" stroke=\"#ffffff\" stroke-width=\"1.6\"/>";
// The outline runs from x 15 to 26 and sets no stroke width, so it takes 1.6 from the group and
// its ink reaches about 26.8. The white fill hides the part of the base picture behind it.
constexpr std::string_view kBlueEye =
    "<path d=\"M15 21.5C17 18.5 24 18.5 26 21.5C24 24.5 17 24.5 15 21.5Z\" fill=\"#ffffff\" "
    "stroke=\"#0066cc\"/>"
    "<circle cx=\"20.5\" cy=\"21.5\" r=\"1.4\" fill=\"#0066cc\" stroke=\"none\"/>";
// Same eye shape as kBlueEye, with a slash drawn last so that it lies over the pupil.
constexpr std::string_view kGreyEye =
    "<path d=\"M15 21.5C17 18.5 24 18.5 26 21.5C24 24.5 17 24.5 15 21.5Z\" fill=\"#ffffff\" "
    "stroke=\"#ddd\"/>"
    "<circle cx=\"20.5\" cy=\"21.5\" r=\"1.4\" fill=\"#ddd\" stroke=\"none\"/><path d=\"M16 25L25 "
    "18\" stroke=\"#ddd\"/>";

// Small charts in the chart palette on a 160 × 120 board.
std::string chart_board(std::string_view name) {
  // Each branch fills body with shapes that stand on y 110, or touch it in the case of the pie and
  // donut. A name that matches no branch leaves body empty and yields the baseline alone, without
  // an error.
  std::string body;
  if (name == "stackedBarChart" || name == "stackedBar100Chart") {
    const bool full = name == "stackedBar100Chart";
    // Top edges, so a smaller number is a taller bar. In the 100 % form all four start at 10 and
    // are 100 units high.
    const int tops[] = {full ? 10 : 50, full ? 10 : 30, full ? 10 : 60, full ? 10 : 20};
    for (int i = 0; i < 4; ++i) {
      // mid is where the two colours meet: halfway between top and the baseline, moved down by 8
      // for odd bars so the joints do not line up. Bar 0 with top 50 gives mid 80 and two parts of
      // 30; bar 1 with top 30 gives 70 + 8 = 78, so 32 below and 48 above. The parts always add up
      // to 110 - top.
      const int x = 20 + i * 32, top = tops[i], mid = (top + 110) / 2 + (i % 2) * 8;
      body += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(mid) +
              "\" width=\"24\" height=\"" + std::to_string(110 - mid) +
              "\" fill=\"#27295f\"/><rect x=\"" + std::to_string(x) + "\" y=\"" +
              std::to_string(top) + "\" width=\"24\" height=\"" + std::to_string(mid - top) +
              "\" fill=\"#5a70dc\"/>";
    }
  } else if (name == "clusteredBarChart") {
    const int h[] = {60, 40, 80, 55, 70, 30};
    for (int i = 0; i < 6; ++i) {
      // i / 2 is whole-number division and adds 6 units per finished pair. The bars start at 18,
      // 39, 66, 87, 114 and 135, which leaves 3 units inside a pair and 9 between pairs. Odd bars
      // take the light colour, so each pair holds one of each.
      body += "<rect x=\"" + std::to_string(18 + i * 21 + (i / 2) * 6) + "\" y=\"" +
              std::to_string(110 - h[i]) + "\" width=\"18\" height=\"" + std::to_string(h[i]) +
              "\" fill=\"" + (i % 2 ? "#b5bce1" : "#27295f") + "\"/>";
    }
  } else if (name == "lineChart") {
    // A stroke of 7 looks heavy here but shrinks to about 1 px in the finished icon.
    body =
        "<polyline points=\"15,90 50,60 85,72 120,35 150,45\" fill=\"none\" stroke=\"#27295f\" "
        "stroke-width=\"7\"/>"
        "<polyline points=\"15,100 50,88 85,95 120,70 150,78\" fill=\"none\" stroke=\"#5a70dc\" "
        "stroke-width=\"7\"/>";
  } else if (name == "mekkoChart") {
    // Column widths differ (60, 40, 36) while each stack is 100 high: 55 + 45, 35 + 65 and 70 +
    // 30. A change to one part needs the opposite change in its partner to keep the columns full.
    body =
        "<rect x=\"10\" y=\"10\" width=\"60\" height=\"55\" fill=\"#27295f\"/><rect x=\"10\" "
        "y=\"65\" width=\"60\" height=\"45\" fill=\"#5a70dc\"/>"
        "<rect x=\"72\" y=\"10\" width=\"40\" height=\"35\" fill=\"#27295f\"/><rect x=\"72\" "
        "y=\"45\" width=\"40\" height=\"65\" fill=\"#b5bce1\"/>"
        "<rect x=\"114\" y=\"10\" width=\"36\" height=\"70\" fill=\"#5a70dc\"/><rect x=\"114\" "
        "y=\"80\" width=\"36\" height=\"30\" fill=\"#b5bce1\"/>";
  } else if (name == "pieChart") {
    // The dark slice lies over a full disc. It starts at the top and sweeps clockwise for about
    // 108 degrees, ending at 127.6, 75.5 on the rim, so it covers some 30 % of the pie.
    body =
        "<circle cx=\"80\" cy=\"60\" r=\"50\" fill=\"#5a70dc\"/><path d=\"M80 60V10A50 50 0 0 1 "
        "127.6 75.5Z\" fill=\"#27295f\"/>";
  } else if (name == "donutChart") {
    // The ring is a thick stroke, not a filled shape: radius 38 with width 24 spans radii 26 to
    // 50. The dark arc has the same radius and width, so it covers the ring exactly.
    body =
        "<circle cx=\"80\" cy=\"60\" r=\"38\" fill=\"none\" stroke=\"#5a70dc\" "
        "stroke-width=\"24\"/>"
        "<path d=\"M80 22A38 38 0 0 1 116 72\" fill=\"none\" stroke=\"#27295f\" "
        "stroke-width=\"24\"/>";
  } else if (name == "scatterChart" || name == "bubbleChart") {
    const bool bubble = name == "bubbleChart";
    // Each row is centre x, centre y and radius. The scatter form ignores the third number and
    // draws every dot with radius 7.
    const int pts[][3] = {{30, 85, 8}, {55, 60, 14}, {85, 70, 10}, {110, 35, 18}, {135, 50, 9}};
    for (const auto& p : pts) {
      body += "<circle cx=\"" + std::to_string(p[0]) + "\" cy=\"" + std::to_string(p[1]) +
              "\" r=\"" + std::to_string(bubble ? p[2] : 7) +
              "\" fill=\"#5a70dc\" fill-opacity=\"" + (bubble ? "0.7" : "1") + "\"/>";
    }
  } else if (name == "waterfallChart") {
    // The heights add up: 80, less 25, less 20, leaves 35, and each bar starts at the level where
    // the one before it ended. Changing one bar means moving those after it.
    body =
        "<rect x=\"15\" y=\"30\" width=\"24\" height=\"80\" fill=\"#27295f\"/><rect x=\"47\" "
        "y=\"30\" width=\"24\" height=\"25\" fill=\"#b5bce1\"/>"
        "<rect x=\"79\" y=\"55\" width=\"24\" height=\"20\" fill=\"#b5bce1\"/><rect x=\"111\" "
        "y=\"75\" width=\"24\" height=\"35\" fill=\"#27295f\"/>";
  }
  // The 160 × 120 board is scaled to fit a 24 px square with its shape kept, so the chart takes 24
  // × 18 px with 3 px free above and below. The baseline comes after body and is painted over the
  // feet of the bars.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 160 120\" style=\"width: 24px; "
         "height: 24px; opacity: 1; \">" +
         body + "<path d=\"M8 110H152\" stroke=\"#333333\" stroke-width=\"3\"/></svg>";
}

std::string picture(std::string_view name) {
  // Tested first because chart names have no entry in bases and would end in the throwing lookup
  // below. "chartType" does not end in "Chart" and goes on to the table.
  if (name.size() > 5 && name.substr(name.size() - 5) == "Chart") return chart_board(name);
  const auto& table = bases();
  // The whole name is tried before any prefix is cut. This keeps plain names such as "legend" free
  // of a badge, since everything past this point gets one.
  if (auto it = table.find(lower(name)); it != table.end()) return framed("0 0 24 24", it->second);
  std::string_view rest = name;
  bool show = true;
  // "add" counts as show and "remove" as hide, so "addAxisBreak" and "removeAxisBreak" share one
  // base and differ in the badge.
  for (auto [prefix, shows] : {std::pair<std::string_view, bool>{"show", true},
                               {"hide", false},
                               {"add", true},
                               {"remove", false}}) {
    // substr shortens its count when the name is shorter than the prefix, so no length test is
    // needed. The loop stops at the first match and cuts at most one prefix.
    if (rest.substr(0, prefix.size()) == prefix) {
      rest.remove_prefix(prefix.size());
      show = shows;
      break;
    }
  }
  // The length test makes sure something is left in front of the suffix. "hideCAGRArrowEye"
  // becomes "CAGRArrowEye", then "CAGRArrow" with eye set, and ends as the base "cagrarrow" under
  // the grey eye.
  const bool eye = rest.size() > 3 && rest.substr(rest.size() - 3) == "Eye";
  if (eye) rest.remove_suffix(3);
  // at throws std::out_of_range for a missing base, so a misspelled name fails at once and never
  // yields an empty picture.
  const std::string body = table.at(lower(rest));
  // The eye needs the larger box: it spans x from -1 to 27 and y from -2 to 26, enough for the
  // eye's right corner and the low end of the slash. The badge follows the body so that it is
  // painted on top.
  if (eye) return framed("-1 -2 28 28", body + std::string(show ? kBlueEye : kGreyEye));
  return framed("-1 -1 27 27", body + std::string(show ? kPlus : kMinus));
}

}  // namespace

// Draws every picture anew on each call and returns the list by value. An exception from picture
// passes straight through to the caller.
std::vector<std::pair<std::string, std::string>> build_named_table() {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(std::size(kNames));
  for (std::string_view n : kNames) out.emplace_back(std::string(n), picture(n));
  // Orders by plain character codes, where digits come before capitals and capitals before small
  // letters: "stackedBar100Chart" precedes "stackedBarChart", and "lineWithMarkers" precedes
  // "lineWithoutMarkers". Equal names would both stay in the list.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

}  // namespace plv_pptx_ui::kit::icons
