// The kit's own pictures. Ink pictures draw in currentColor and the grey ones
// in "#666", so the rasteriser can give both the colour of the moment; other
// colours (accents, badges, the chart palette) stay as drawn.
#include <algorithm>
#include <string>

#include "kit/icon_pictures.h"
#include "plv_pptx_ui/kit/icons.h"

namespace plv_pptx_ui::kit::icons {
namespace {

// Turns an Icon into SVG text for the kinds whose drawing is fixed. fixed_picture picks the
// drawing by kind and builds it through sized, which sets the root element so that one unit is one
// pixel at natural size, or through ink, which adds a currentColor outline group around the body.
// Kinds that carry a chart type go on to chart_picture, and the label pictures add text through
// abc. Bodies are inserted as they are, without escaping, so they must be well-formed SVG. An
// empty result means the kind has no fixed drawing.
std::string sized(int w, int h, std::string_view body) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(w) + "\" height=\"" +
         std::to_string(h) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) +
         "\">" + std::string(body) + "</svg>";
}

// Holds the attributes without the stroke width, because that varies from 1.2 to 1.6 among the
// pictures and is added by ink.
constexpr std::string_view kInk =
    "fill=\"none\" stroke=\"currentColor\" stroke-linecap=\"round\" stroke-linejoin=\"round\"";

// The width comes as text and goes into the attribute unchanged, which avoids number formatting.
// Elements in the body inherit the outline style and must set their own fill, or stroke "none", to
// be drawn as solid areas.
std::string ink(int w, int h, std::string_view width, std::string_view body) {
  return sized(w, h,
               "<g " + std::string(kInk) + " stroke-width=\"" + std::string(width) + "\">" +
                   std::string(body) + "</g>");
}

// An "abc" label for the overflow and label pictures, in the face the
// rasteriser names on the root element.
std::string abc(double x, double y, double size, std::string_view extra = "") {
  // x is the left edge of the text and y its baseline, not its top, so the letters stand above y.
  // std::to_string would write 4.5 as 4.500000, so the numbers go through shortest. extra lands
  // directly after the last attribute and must begin with a space.
  return "<text x=\"" + shortest(x) + "\" y=\"" + shortest(y) + "\" font-size=\"" + shortest(size) +
         "\" font-weight=\"700\" fill=\"currentColor\" stroke=\"none\"" + std::string(extra) +
         ">abc</text>";
}

// Uses its own group in place of ink, because these outlines are in "#666" and not in
// currentColor.
std::string chart_picture(ChartIcon c) {
  // 24 × 24 outlines in "#666", stroke 2 with round ends; areas and dots at
  // reduced opacity.
  const std::string g =
      "<g fill=\"none\" stroke=\"#666\" stroke-width=\"2\" stroke-linecap=\"round\" "
      "stroke-linejoin=\"round\">";
  std::string body;
  // There is no default case. A value that matches none leaves body empty, and the result is then
  // a valid 24 × 24 picture with nothing in it, not an empty string.
  switch (c) {
    // The bars stand on y 20, and the short strokes across them mark where the segments meet: the
    // first bar runs from 10 to 20 with its joint at 15.
    case ChartIcon::StackedBar:
      body =
          "<rect x=\"4\" y=\"10\" width=\"4\" height=\"10\"/><rect x=\"10\" y=\"6\" width=\"4\" "
          "height=\"14\"/>"
          "<rect x=\"16\" y=\"12\" width=\"4\" height=\"8\"/><path d=\"M4 15H8M10 13H14M16 "
          "16H20\"/>";
      break;
    // All three bars have the full height of 16, so only the joints at 12, 9 and 14 tell them
    // apart.
    case ChartIcon::StackedBar100:
      body =
          "<rect x=\"4\" y=\"4\" width=\"4\" height=\"16\"/><rect x=\"10\" y=\"4\" width=\"4\" "
          "height=\"16\"/>"
          "<rect x=\"16\" y=\"4\" width=\"4\" height=\"16\"/><path d=\"M4 12H8M10 9H14M16 "
          "14H20\"/>";
      break;
    // Bars are single strokes here, as outlined boxes would run together at this size. Strokes 3
    // units apart form a cluster, with 5 units between clusters.
    case ChartIcon::ClusteredBar:
      body = "<path d=\"M4 20V10M7 20V14M12 20V6M15 20V11M20 20V9\"/><path d=\"M2 21H22\"/>";
      break;
    case ChartIcon::Line:
      body = "<path d=\"M3 17L9 11L13 14L21 6\"/><path d=\"M2 21H22\"/>";
      break;
    // The lower line stays inside the filled shape at each of its four points, and reads as the
    // border between two stacked series.
    case ChartIcon::StackedArea:
      body =
          "<path d=\"M3 20V13L9 9L14 12L21 7V20Z\" fill=\"#666\" fill-opacity=\"0.35\"/><path "
          "d=\"M3 16L9 14L14 16L21 12\"/>";
      break;
    // The box stands for the full 100 %, and the shaded part below the line for the share of one
    // series.
    case ChartIcon::StackedArea100:
      body =
          "<rect x=\"3\" y=\"4\" width=\"18\" height=\"16\"/><path d=\"M3 13L9 10L14 14L21 "
          "9V20H3Z\" fill=\"#666\" fill-opacity=\"0.35\"/>";
      break;
    // The strokes follow a running total: 14 up, 5 down, 4 down, and a last bar of 5, which is 14
    // - 5 - 4. The dashed links sit at the levels 6, 11 and 15 where one bar hands over to the
    // next.
    case ChartIcon::Waterfall:
      body =
          "<path d=\"M4 20V6M9 6V11M14 11V15M19 20V15\"/><path d=\"M4 6H9M9 11H14M14 15H19\" "
          "stroke-dasharray=\"1,2\"/>";
      break;
    // The widths 8, 5 and 5 share their edges and fill x 3 to 21 without gaps, so moving one edge
    // means changing two boxes.
    case ChartIcon::Mekko:
      body =
          "<rect x=\"3\" y=\"4\" width=\"8\" height=\"16\"/><rect x=\"11\" y=\"4\" width=\"5\" "
          "height=\"16\"/>"
          "<rect x=\"16\" y=\"4\" width=\"5\" height=\"16\"/><path d=\"M3 12H11M11 9H16M16 "
          "14H21\"/>";
      break;
    // Same column edges as Mekko, but with different heights and no joints. Each y and height add
    // up to 20, the common foot.
    case ChartIcon::BarMekko:
      body =
          "<rect x=\"3\" y=\"10\" width=\"8\" height=\"10\"/><rect x=\"11\" y=\"5\" width=\"5\" "
          "height=\"15\"/>"
          "<rect x=\"16\" y=\"13\" width=\"5\" height=\"7\"/>";
      break;
    case ChartIcon::Combo:
      body = "<path d=\"M5 20V12M12 20V9M19 20V13\"/><path d=\"M3 9L10 5L14 7L21 4\"/>";
      break;
    // The two radii run from the centre to the top and to 19.8, 16.5, which lies on the circle 30
    // degrees below the horizontal. The slice between them is 120 degrees, a third of the pie.
    case ChartIcon::Pie:
      body = "<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M12 3V12L19.8 16.5\"/>";
      break;
    // The cuts run exactly between the two circles: from 3 to 8 at the top and from 16 to 21 at
    // the right, for radii 9 and 4 around 12.
    case ChartIcon::Donut:
      body =
          "<circle cx=\"12\" cy=\"12\" r=\"9\"/><circle cx=\"12\" cy=\"12\" r=\"4\"/><path d=\"M12 "
          "3V8M16 12H21\"/>";
      break;
    // The inner group turns the stroke off, which leaves plain dots. With the inherited stroke of
    // 2 they would be more than half as large again.
    case ChartIcon::Scatter:
      body =
          "<path d=\"M3 3V21H21\"/><g fill=\"#666\" fill-opacity=\"0.6\" stroke=\"none\"><circle "
          "cx=\"8\" cy=\"15\" r=\"1.8\"/>"
          "<circle cx=\"12\" cy=\"10\" r=\"1.8\"/><circle cx=\"16\" cy=\"13\" r=\"1.8\"/><circle "
          "cx=\"19\" cy=\"6\" r=\"1.8\"/></g>";
      break;
    // Unlike the scatter dots, the bubbles keep the inherited stroke, so each has a firm rim
    // around a pale fill.
    case ChartIcon::Bubble:
      body =
          "<path d=\"M3 3V21H21\"/><g fill=\"#666\" fill-opacity=\"0.35\"><circle cx=\"9\" "
          "cy=\"14\" r=\"3\"/>"
          "<circle cx=\"16\" cy=\"8\" r=\"4\"/><circle cx=\"17\" cy=\"17\" r=\"1.5\"/></g>";
      break;
  }
  return sized(24, 24, g + body + "</g>");
}

}  // namespace

// Reads icon.kind, and icon.chart for the Chart kind alone; nothing else in the icon affects the
// result. There is no default, so a compiler with switch warnings turned on can point out a kind
// added without a case here.
std::string fixed_picture(const Icon& icon) {
  switch (icon.kind) {
    // The letter is a path and needs no font. The upper bow is a true half circle, as its ends are
    // 5.4 apart with radius 2.7; the lower one has radius 2.9 over 4.8 and is a little flatter.
    case IconKind::Bold:
      return ink(
          14, 14, "1.6",
          "<path d=\"M4 2H8.5A2.7 2.7 0 0 1 8.5 7.4H4ZM4 7.4H9.2A2.9 2.9 0 0 1 9.2 12.2H4Z\"/>");
    case IconKind::Italic:
      return ink(14, 14, "1.4", "<path d=\"M6 2H11M3 12H8M8.5 2L5.5 12\"/>");
    // The arc joins points 6 apart with radius 3, a half circle. Its last flag is 0, which sends
    // it below the stems; with 1 it would arch upwards.
    case IconKind::Underline:
      return ink(14, 14, "1.4", "<path d=\"M4 2V7A3 3 0 0 0 10 7V2M3 12.5H11\"/>");
    case IconKind::Eyedropper:
      return sized(16, 16,
                   "<g fill=\"none\" stroke=\"#666\" stroke-width=\"1.4\" stroke-linecap=\"round\" "
                   "stroke-linejoin=\"round\">"
                   "<path d=\"M10 2.5L13.5 6L12 7.5L8.5 4Z\"/><path d=\"M9.5 5L3.5 11L3 13L5 "
                   "12.5L11 6.5\"/></g>");
    // Holds the same two paths as the "reset" base in icon_named.cc, here in grey with stroke 2.
    // The copies are separate, so a change of shape in one does not reach the other. The arc
    // covers 270 degrees and stops at the top, where the arrow leaves to the left.
    case IconKind::Reset:
      return sized(24, 24,
                   "<g fill=\"none\" stroke=\"#666\" stroke-width=\"2\" stroke-linecap=\"round\" "
                   "stroke-linejoin=\"round\">"
                   "<path d=\"M5 12A7 7 0 1 0 12 5H8\"/><path d=\"M10.5 2L7.5 5L10.5 8\"/></g>");
    // The columns share the foot at 15, as each y and height add up to it; the horizontal form
    // below shares the left edge at x 3.
    case IconKind::OrientVertical:
      return sized(22, 16,
                   "<g fill=\"currentColor\"><rect x=\"3\" y=\"6\" width=\"4\" height=\"9\"/><rect "
                   "x=\"9\" y=\"2\" width=\"4\" height=\"13\"/>"
                   "<rect x=\"15\" y=\"8\" width=\"4\" height=\"7\"/></g>");
    case IconKind::OrientHorizontal:
      return sized(22, 16,
                   "<g fill=\"currentColor\"><rect x=\"3\" y=\"2\" width=\"10\" "
                   "height=\"3\"/><rect x=\"3\" y=\"6.5\" width=\"16\" height=\"3\"/>"
                   "<rect x=\"3\" y=\"11\" width=\"7\" height=\"3\"/></g>");
    // In the four Axis pictures the chosen axis has full strength and the crossing one 0.3. Left
    // and right mirror each other about x 7, top and bottom about y 7.
    case IconKind::AxisLeft:
      return ink(14, 14, "1.6", "<path d=\"M3 2V12\"/><path d=\"M3 12H12\" opacity=\"0.3\"/>");
    case IconKind::AxisRight:
      return ink(14, 14, "1.6", "<path d=\"M11 2V12\"/><path d=\"M2 12H11\" opacity=\"0.3\"/>");
    case IconKind::AxisTop:
      return ink(14, 14, "1.6", "<path d=\"M2 3H12\"/><path d=\"M2 3V12\" opacity=\"0.3\"/>");
    case IconKind::AxisBottom:
      return ink(14, 14, "1.6", "<path d=\"M2 11H12\"/><path d=\"M2 2V11\" opacity=\"0.3\"/>");
    case IconKind::Chart:
      return chart_picture(icon.chart);
    // The second line is fainter at 0.6, which keeps the two apart although both use the one ink
    // colour.
    case IconKind::TwoLines:
      return ink(20, 16, "1.5",
                 "<path d=\"M2 2V14H18\" opacity=\"0.4\"/><path d=\"M3 11L8 7L12 9L17 4\"/><path "
                 "d=\"M3 13L8 11L12 12L17 9\" opacity=\"0.6\"/>");
    // Fill and line are separate paths so that only the upper edge is stroked. A stroke on the
    // closed area would outline the sides and foot as well.
    case IconKind::Area:
      return ink(16, 16, "1.5",
                 "<path d=\"M2 14V9L6 6L10 8L14 4V14Z\" fill=\"currentColor\" "
                 "fill-opacity=\"0.25\" stroke=\"none\"/><path d=\"M2 9L6 6L10 8L14 4\"/>");
    // The rules at 6.3 and 9.7 split the table height of 10 into three nearly equal rows.
    case IconKind::DataTable:
      return ink(16, 16, "1.2",
                 "<rect x=\"2\" y=\"3\" width=\"12\" height=\"10\"/><path d=\"M6 3V13M2 6.3H14M2 "
                 "9.7H14\"/>");
    case IconKind::ColumnStart:
      return ink(28, 16, "1.4",
                 "<path d=\"M4 14H24\"/><rect x=\"11\" y=\"4\" width=\"6\" height=\"10\" "
                 "fill=\"currentColor\"/>");
    // The solid block spans y 3 to 6 and rests on the level where the faded column ends, so it
    // reads as a rise on top of it. The dashed line carries that level across.
    case IconKind::ColumnStep:
      return ink(28, 16, "1.4",
                 "<rect x=\"5\" y=\"6\" width=\"6\" height=\"8\" opacity=\"0.35\"/><path d=\"M11 "
                 "6H17\" stroke-dasharray=\"1,2\"/>"
                 "<rect x=\"17\" y=\"3\" width=\"6\" height=\"3\" fill=\"currentColor\"/>");
    // Differs from ColumnStep in the solid block, which starts at the same level 6 but reaches
    // down to the foot at 14, as a total does.
    case IconKind::ColumnTotal:
      return ink(28, 16, "1.4",
                 "<rect x=\"5\" y=\"6\" width=\"6\" height=\"8\" opacity=\"0.35\"/><path d=\"M11 "
                 "6H17\" stroke-dasharray=\"1,2\"/>"
                 "<rect x=\"17\" y=\"6\" width=\"6\" height=\"8\" fill=\"currentColor\"/>");
    case IconKind::ColumnSolid:
      return sized(28, 16,
                   "<rect x=\"10\" y=\"2\" width=\"8\" height=\"12\" fill=\"currentColor\"/>");
    // Fills the same 8 × 12 outline as ColumnSolid. The parts of 5, 3 and 3 leave gaps of 0.5
    // between them and fade upwards from full strength to 0.65 and 0.4.
    case IconKind::ColumnSegmented:
      return sized(28, 16,
                   "<g fill=\"currentColor\"><rect x=\"10\" y=\"9\" width=\"8\" height=\"5\"/>"
                   "<rect x=\"10\" y=\"5.5\" width=\"8\" height=\"3\" opacity=\"0.65\"/><rect "
                   "x=\"10\" y=\"2\" width=\"8\" height=\"3\" opacity=\"0.4\"/></g>");
    case IconKind::SeriesLine:
      return ink(16, 14, "1.5", "<path d=\"M2 11L6 6L10 8L14 3\"/>");
    // Gaps of 0.5 part the segments: the first column's upper block ends at 6.5 and its lower one
    // starts at 7. Both columns stand on y 12.
    case IconKind::SeriesStacked:
      return sized(16, 14,
                   "<g fill=\"currentColor\"><rect x=\"3\" y=\"7\" width=\"4\" height=\"5\"/><rect "
                   "x=\"3\" y=\"3\" width=\"4\" height=\"3.5\" opacity=\"0.6\"/>"
                   "<rect x=\"9\" y=\"8\" width=\"4\" height=\"4\"/><rect x=\"9\" y=\"5\" "
                   "width=\"4\" height=\"2.5\" opacity=\"0.6\"/></g>");
    // The two bars of a pair touch, and 1 unit separates the pairs. Opacity alone marks the second
    // series.
    case IconKind::SeriesClustered:
      return sized(16, 14,
                   "<g fill=\"currentColor\"><rect x=\"2\" y=\"5\" width=\"3\" height=\"7\"/><rect "
                   "x=\"5\" y=\"7\" width=\"3\" height=\"5\" opacity=\"0.6\"/>"
                   "<rect x=\"9\" y=\"3\" width=\"3\" height=\"9\"/><rect x=\"12\" y=\"6\" "
                   "width=\"3\" height=\"6\" opacity=\"0.6\"/></g>");
    // The solid strip is the axis, and the pale bars begin 1 unit away from it. AxisAtRight is the
    // mirror image about x 8, with its bars ending at 11, 1 unit short of the strip.
    case IconKind::AxisAtLeft:
      return sized(
          16, 16,
          "<g fill=\"currentColor\"><rect x=\"2\" y=\"2\" width=\"2\" height=\"12\"/><rect x=\"5\" "
          "y=\"4\" width=\"8\" height=\"3\" opacity=\"0.35\"/>"
          "<rect x=\"5\" y=\"9\" width=\"5\" height=\"3\" opacity=\"0.35\"/></g>");
    case IconKind::AxisAtRight:
      return sized(
          16, 16,
          "<g fill=\"currentColor\"><rect x=\"12\" y=\"2\" width=\"2\" height=\"12\"/><rect "
          "x=\"3\" y=\"4\" width=\"8\" height=\"3\" opacity=\"0.35\"/>"
          "<rect x=\"6\" y=\"9\" width=\"5\" height=\"3\" opacity=\"0.35\"/></g>");
    // The pale bars end at 11, 1 unit above the strip, whatever their height. AxisAtTop flips this
    // about y 8, so its bars hang from 5.
    case IconKind::AxisAtBottom:
      return sized(
          16, 16,
          "<g fill=\"currentColor\"><rect x=\"2\" y=\"12\" width=\"12\" height=\"2\"/><rect "
          "x=\"3\" y=\"6\" width=\"2.5\" height=\"5\" opacity=\"0.35\"/>"
          "<rect x=\"7\" y=\"3\" width=\"2.5\" height=\"8\" opacity=\"0.35\"/><rect x=\"11\" "
          "y=\"7\" width=\"2.5\" height=\"4\" opacity=\"0.35\"/></g>");
    case IconKind::AxisAtTop:
      return sized(
          16, 16,
          "<g fill=\"currentColor\"><rect x=\"2\" y=\"2\" width=\"12\" height=\"2\"/><rect x=\"3\" "
          "y=\"5\" width=\"2.5\" height=\"5\" opacity=\"0.35\"/>"
          "<rect x=\"7\" y=\"5\" width=\"2.5\" height=\"8\" opacity=\"0.35\"/><rect x=\"11\" "
          "y=\"5\" width=\"2.5\" height=\"4\" opacity=\"0.35\"/></g>");
    // The frame ends at 10, and the text baseline at 17 puts the label outside it. In the two
    // pictures that follow the frame reaches 17 and encloses the label.
    case IconKind::LabelBelow:
      return sized(28, 18,
                   "<rect x=\"4\" y=\"1\" width=\"20\" height=\"9\" fill=\"none\" "
                   "stroke=\"currentColor\" opacity=\"0.35\"/>"
                   "<path d=\"M4 6H24\" stroke=\"currentColor\"/>" +
                       abc(8, 17, 7));
    case IconKind::LabelInside:
      return sized(28, 18,
                   "<rect x=\"4\" y=\"1\" width=\"20\" height=\"16\" fill=\"none\" "
                   "stroke=\"currentColor\" opacity=\"0.35\"/>"
                   "<path d=\"M4 5H24\" stroke=\"currentColor\"/>" +
                       abc(8, 13, 7));
    // The line drops to 12 and the baseline rises to 9, which puts the label above the line.
    // LabelInside has them the other way round, with the line at 5 and the text below.
    case IconKind::LabelTop:
      return sized(28, 18,
                   "<rect x=\"4\" y=\"1\" width=\"20\" height=\"16\" fill=\"none\" "
                   "stroke=\"currentColor\" opacity=\"0.35\"/>"
                   "<path d=\"M4 12H24\" stroke=\"currentColor\"/>" +
                       abc(8, 9, 7));
    case IconKind::LabelAboveChart:
      return sized(28, 18,
                   abc(8, 7, 7) +
                       "<rect x=\"4\" y=\"9\" width=\"20\" height=\"8\" fill=\"none\" "
                       "stroke=\"currentColor\" opacity=\"0.35\"/>");
    // The three labels keep one baseline and sit 9 units apart, a spacing that the other overflow
    // pictures use too.
    case IconKind::OverflowNone:
      return sized(28, 16,
                   "<path d=\"M1 4H27\" stroke=\"currentColor\" opacity=\"0.35\"/>" +
                       abc(1, 11, 5) + abc(10, 11, 5) + abc(19, 11, 5));
    // Each rotation names its label's own x and y as the centre, so the label turns about its
    // start and stays in its place. A turn without a centre would swing it around the picture's
    // corner. The negative angle makes the text climb to the right.
    case IconKind::OverflowRotate:
      return sized(28, 16,
                   abc(2, 14, 5, " transform=\"rotate(-45 2 14)\"") +
                       abc(11, 14, 5, " transform=\"rotate(-45 11 14)\"") +
                       abc(20, 14, 5, " transform=\"rotate(-45 20 14)\""));
    // The middle label drops from baseline 7 to 14, so neighbours do not share a row.
    case IconKind::OverflowAlternate:
      return sized(28, 16, abc(1, 7, 5) + abc(10, 14, 5) + abc(19, 7, 5));
    // Every label is drawn twice, on baselines 7 and 13, to look like two lines of text. The size
    // goes down to 4.5.
    case IconKind::OverflowWrap:
      return sized(28, 16,
                   abc(2, 7, 4.5) + abc(2, 13, 4.5) + abc(11, 7, 4.5) + abc(11, 13, 4.5) +
                       abc(20, 7, 4.5) + abc(20, 13, 4.5));
    case IconKind::ShapeNone:
      return ink(16, 16, "1.4", "<circle cx=\"8\" cy=\"8\" r=\"5.5\"/><path d=\"M4 12L12 4\"/>");
    // The rounded, pill and ellipse shapes fill the same 12 × 8 box, so they differ in their
    // outline alone. The pill's corner radius of 4 is half the height, which turns each end into a
    // half circle.
    case IconKind::ShapeRounded:
      return ink(16, 16, "1.4", "<rect x=\"2\" y=\"4\" width=\"12\" height=\"8\" rx=\"1.33\"/>");
    case IconKind::ShapePill:
      return ink(16, 16, "1.4", "<rect x=\"2\" y=\"4\" width=\"12\" height=\"8\" rx=\"4\"/>");
    case IconKind::ShapeEllipse:
      return ink(16, 16, "1.4", "<ellipse cx=\"8\" cy=\"8\" rx=\"6\" ry=\"4\"/>");
    case IconKind::SwapEnds:
      return ink(15, 15, "1.4",
                 "<path d=\"M2 5H12M9.5 2.5L12 5L9.5 7.5M13 10H3M5.5 7.5L3 10L5.5 12.5\"/>");
    // The grey is written "#666666" in the four line pictures, while Eyedropper and Reset write
    // "#666"; a match on one quoted spelling does not find the other.
    case IconKind::LinePlain:
      return sized(16, 16,
                   "<path d=\"M2 12L6 7L10 9L14 4\" fill=\"none\" stroke=\"#666666\" "
                   "stroke-width=\"1.5\"/>");
    // Keeps the path of LinePlain and puts rings on its two inner corners, 6, 7 and 10, 9. They
    // come after the line, and their white fill hides it inside the rings.
    case IconKind::LineWithPoints:
      return sized(
          16, 16,
          "<path d=\"M2 12L6 7L10 9L14 4\" fill=\"none\" stroke=\"#666666\" stroke-width=\"1.5\"/>"
          "<g fill=\"#ffffff\" stroke=\"#df9d29\" stroke-width=\"1.2\"><circle cx=\"6\" cy=\"7\" "
          "r=\"1.8\"/>"
          "<circle cx=\"10\" cy=\"9\" r=\"1.8\"/></g>");
    // The dots mark corners of the path, so they have to move along with its points.
    case IconKind::LineStraight:
      return sized(
          16, 16,
          "<path d=\"M2 11L6 5L10 11L14 5\" fill=\"none\" stroke=\"#666666\" stroke-width=\"1.5\"/>"
          "<g fill=\"#666666\"><circle cx=\"6\" cy=\"5\" r=\"1.5\"/><circle cx=\"10\" cy=\"11\" "
          "r=\"1.5\"/></g>");
    // The S command mirrors the control point before it, 8, 4, about the joint 8, 8. The curve
    // therefore passes through the middle dot without a kink.
    case IconKind::LineSmooth:
      return sized(16, 16,
                   "<path d=\"M2 11C4 4 8 4 8 8S12 12 14 5\" fill=\"none\" stroke=\"#666666\" "
                   "stroke-width=\"1.5\"/>"
                   "<g fill=\"#666666\"><circle cx=\"8\" cy=\"8\" r=\"1.5\"/><circle cx=\"14\" "
                   "cy=\"5\" r=\"1.5\"/></g>");
    // The dots stand right over the ticks at 5, 14 and 23. In AlignCenter the ticks are at 2, 10,
    // 18 and 26 and the dots at 6, 14 and 22, midway between them.
    case IconKind::AlignEdge:
      return ink(
          28, 18, "1.3",
          "<path d=\"M2 13H26M5 11V15M14 11V15M23 11V15\"/>"
          "<g fill=\"currentColor\" stroke=\"none\"><circle cx=\"5\" cy=\"7\" r=\"2\"/><circle "
          "cx=\"14\" cy=\"5\" r=\"2\"/><circle cx=\"23\" cy=\"8\" r=\"2\"/></g>");
    case IconKind::AlignCenter:
      return ink(
          28, 18, "1.3",
          "<path d=\"M2 13H26M2 11V15M10 11V15M18 11V15M26 11V15\"/>"
          "<g fill=\"currentColor\" stroke=\"none\"><circle cx=\"6\" cy=\"7\" r=\"2\"/><circle "
          "cx=\"14\" cy=\"5\" r=\"2\"/><circle cx=\"22\" cy=\"8\" r=\"2\"/></g>");
    // A slanted white band cuts the two tall bars and passes them by 1 unit on each side: x 3 to
    // 11 over a bar from 4 to 10. The middle bar starts at 9 and has no band.
    case IconKind::BreakLocal:
      return sized(32, 16,
                   "<g fill=\"#94a3b8\"><rect x=\"4\" y=\"2\" width=\"6\" height=\"13\"/><rect "
                   "x=\"13\" y=\"9\" width=\"6\" height=\"6\"/>"
                   "<rect x=\"22\" y=\"1\" width=\"6\" height=\"14\"/></g>"
                   "<g fill=\"#ffffff\" stroke=\"#475569\" stroke-width=\"0.8\"><path d=\"M3 7L11 "
                   "5V7.5L3 9.5Z\"/><path d=\"M21 6L29 4V6.5L21 8.5Z\"/></g>");
    // Same bars as BreakLocal, with one band from edge to edge. Where it crosses the middle its
    // lower edge is at about 8, so it clears the short bar.
    case IconKind::BreakFullWidth:
      return sized(32, 16,
                   "<g fill=\"#94a3b8\"><rect x=\"4\" y=\"2\" width=\"6\" height=\"13\"/><rect "
                   "x=\"13\" y=\"9\" width=\"6\" height=\"6\"/>"
                   "<rect x=\"22\" y=\"1\" width=\"6\" height=\"14\"/></g>"
                   "<path d=\"M1 7L31 4V6.5L1 9.5Z\" fill=\"#ffffff\" stroke=\"#475569\" "
                   "stroke-width=\"0.8\"/>");
    // Same ring and slash as ShapeNone, but in a fixed light grey, so it does not follow
    // currentColor.
    case IconKind::NoStroke:
      return sized(16, 16,
                   "<g fill=\"none\" stroke=\"#aaa\" stroke-width=\"1.4\" "
                   "stroke-linecap=\"round\"><circle cx=\"8\" cy=\"8\" r=\"5.5\"/>"
                   "<path d=\"M4 12L12 4\"/></g>");
    // These kinds are listed to show that they have no drawing here. They leave the switch and end
    // in the empty string below, which callers must tell apart from a picture.
    case IconKind::Named:
    case IconKind::Break:
    case IconKind::Stroke:
    case IconKind::DashLine:
      break;
  }
  return {};
}

}  // namespace plv_pptx_ui::kit::icons
