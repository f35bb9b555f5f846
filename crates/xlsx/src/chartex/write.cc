// Writing extended chart parts: the data section names every range through a hidden defined
// name, the plot area holds one series per record series with its fill and the kind's layout,
// and the style and colour parts are fixed texts.

#include <cstdio>

#include "cellwright_formula/printer.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/chartex.h"
#include "cellwright_xlsx/drawing.h"
#include "plv_base/ascii.h"

namespace cellwright_xlsx::chartex {

using namespace cellwright_model::features;
using cellwright_model::workbook::Workbook;

namespace {

// The text colour of the theme, lightened; the gridlines and the outline of the whole chart share
// it, so both follow the workbook's theme.
constexpr std::string_view kMuted =
    "<a:schemeClr val=\"tx1\"><a:lumMod val=\"25000\"/><a:lumOff val=\"75000\"/></a:schemeClr>";
// Only this many values of a series are looked at for its coloured points.
constexpr std::size_t kMaxPoints = 10000;

// What sets one chart kind apart in the written XML. An empty `gap` leaves out both axes, and
// `value_axis` then has no effect; otherwise `gap` is the gapWidth of the category axis.
// `value_type` names the numeric dimension, and `layout_pr` is ready-made XML placed at the end of
// the series, empty where the kind needs none.
struct KindSettings {
  std::string_view layout;
  bool categories = true;
  std::string_view value_type = "val";
  std::string_view gap;  // empty: no axes
  bool value_axis = true;
  std::string_view layout_pr;
};

// The layout names are the ones read_chartex maps back to kinds, so a name changed here must
// change there too, or the reader returns no chart for the part.
KindSettings settings(ChartKind k) {
  switch (k) {
    case ChartKind::Histogram:
      // A histogram's bins come from the values themselves. The binning element gives neither a
      // size nor a count and closes intervals on the right, which is the form unkept_elements
      // counts as nothing lost.
      return {"clusteredColumn",
              false,
              "val",
              "0",
              true,
              "<cx:layoutPr><cx:binning intervalClosed=\"r\"/></cx:layoutPr>"};
    case ChartKind::Waterfall:
      return {"waterfall", true, "val", "0.5", true, {}};
    // The one kind here with a category axis but no value axis: a gap is given while `value_axis`
    // is false.
    case ChartKind::Funnel:
      return {"funnel", true, "val", "0.06", false, {}};
    case ChartKind::Treemap:
      // Treemap and sunburst put their numbers in a "size" dimension instead of "val", and their
      // empty gap means that no axis, axis title or gridline is written.
      return {"treemap", true,
              "size",    {},
              false,     "<cx:layoutPr><cx:parentLabelLayout val=\"overlapping\"/></cx:layoutPr>"};
    case ChartKind::Sunburst:
      return {"sunburst", true, "size", {}, false, {}};
    // Any kind not named above is written as a box plot. The visibility flags and the quartile
    // method are the ones unkept_elements compares a read part against, so the two places must
    // change together.
    default:
      return {"boxWhisker",
              true,
              "val",
              "1",
              true,
              "<cx:layoutPr><cx:visibility meanLine=\"0\" meanMarker=\"1\" nonoutliers=\"0\" "
              "outliers=\"1\"/><cx:statistics quartileMethod=\"exclusive\"/></cx:layoutPr>"};
  }
}

// `n` counts from 1. Callers pass an index modulo 6 plus 1, which keeps the name within accent1 to
// accent6.
std::string accent(std::size_t n) {
  return "<a:schemeClr val=\"accent" + std::to_string(n) + "\"/>";
}

// Pads with zeros to at least `digits` upper-case digits but never cuts: hex(26, 4) gives 001A,
// while a larger value comes out wider. The buffer holds the 16 digits of a full 64-bit value.
std::string hex(std::uint64_t v, int digits) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
  return buf;
}

// `open` must be a complete opening cx:title tag, since the closing tag is added here. It goes out
// as given; the text is escaped.
std::string text_title(std::string_view open, std::string_view text) {
  return std::string(open) + "<cx:tx><cx:txData><cx:v>" + xml::esc(text) +
         "</cx:v></cx:txData></cx:tx></cx:title>";
}

// The text of a series' name: its cell's, or the literal; empty without a name and for a cell
// of a sheet the workbook lacks.
std::string name_text(const Workbook& wb, std::size_t sheet, const std::string& name) {
  // A name that is a reference takes the display text of the first value of its range, so a name
  // spread over several cells shows just the first.
  if (!chart::is_reference(name)) return chart::literal_name(name);
  const auto v = chart::ref_values(wb, sheet, name);
  return v && !v->empty() ? (*v)[0].display() : std::string();
}

}  // namespace

std::optional<std::pair<std::size_t, cellwright_core::addr::RangeRef>> ref_range(
    const Workbook& wb, std::size_t sheet, std::string_view text) {
  return chart::ref_target(wb, sheet, text);
}

// Appends exactly one entry to `formulas` and returns an element naming that entry by its index.
// With two entries already there, the element reads _xlchart.v1.2 and its text is formulas[2]. The
// list must therefore keep its order, and nothing may be removed from it, until the defined names
// have been made from it.
std::string f_xml(const Workbook& wb, std::size_t sheet, std::string_view text,
                  std::vector<std::string>& formulas) {
  const std::size_t k = formulas.size();
  std::string dir;
  auto r = ref_range(wb, sheet, text);
  // A range one row high and several columns wide is marked as running along the row: B2:F2 gets
  // dir="row", while B2:B9 and the single cell B2 get no mark.
  if (r && r->second.start.row == r->second.end.row && r->second.start.col != r->second.end.col)
    dir = " dir=\"row\"";
  // A defined name belongs to the workbook, where a reference without a sheet would mean
  // whichever sheet is active: it names the chart's own sheet.
  const std::string_view trimmed = plv_base::ascii::trim_c_space(text);
  // The order of the tests matters. A reference to a sheet the workbook lacks becomes the
  // lost-range text first; then a range without a sheet gets one, so A1:A5 on a sheet called Data
  // becomes Data!A1:A5. Whatever remains, such as text that already has a sheet or is no plain
  // range, passes unchanged.
  if (chart::names_missing_sheet(wb, text))
    formulas.emplace_back(chart::kLostRange);
  else if (r && sheet < wb.sheets.size() && trimmed.find('!') == trimmed.npos)
    formulas.push_back(cellwright_formula::printer::quote_sheet(wb.sheets[sheet]->name) + "!" +
                       std::string(trimmed));
  else
    formulas.emplace_back(text);
  return "<cx:f" + dir + ">_xlchart.v1." + std::to_string(k) + "</cx:f>";
}

// `colour` is a finished colour element and is inserted as it stands. The outline, 9525 EMU or
// 0.75 pt wide, repeats the colour of the fill.
std::string fill_xml(std::string_view colour, bool outline) {
  std::string s = "<cx:spPr><a:solidFill>" + std::string(colour) + "</a:solidFill>";
  if (outline)
    s += "<a:ln w=\"9525\"><a:solidFill>" + std::string(colour) + "</a:solidFill></a:ln>";
  return s + "</cx:spPr>";
}

// Builds the part from front to back in one string. The series are walked twice, first for the
// data section and then for the plot area, and the two passes are tied together by the series
// index, which serves as both data id and dataId. Formulas are appended along the way, so their
// numbers follow the order of writing.
std::string write_chartex(const Workbook& wb, std::size_t sheet, const Chart& chart,
                          std::vector<std::string>& formulas) {
  if (chart::series_past_limit(chart) != 0) {
    // The series the chart draws, and no more, as for a chart of any other kind.
    Chart drawn = chart;
    // The copy is cut, not the caller's chart, and the call returns before this level has added
    // anything to `formulas`.
    drawn.series.resize(chart::kMaxChartSeries);
    return write_chartex(wb, sheet, drawn, formulas);
  }
  const KindSettings k = settings(chart.kind);
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<cx:chartSpace xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"><cx:chartData>";
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const Series& ser = chart.series[i];
    s += "<cx:data id=\"" + std::to_string(i) + "\">";
    // Categories go before values, which fixes the numbering. From an empty list, two series with
    // categories and cell names take 0 and 1, then 2 and 3 for their data, and 4 and 5 for their
    // names in the second pass.
    if (chart.kind != ChartKind::Histogram && ser.categories)
      s +=
          "<cx:strDim type=\"cat\">" + f_xml(wb, sheet, *ser.categories, formulas) + "</cx:strDim>";
    s += "<cx:numDim type=\"" + std::string(k.value_type) + "\">" +
         f_xml(wb, sheet, ser.values, formulas) + "</cx:numDim></cx:data>";
  }
  s += "</cx:chartData><cx:chart>";
  // A chart of one series without a title of its own is drawn under the series' own name, and
  // untitled when it has none. The part has no automatic title, so it is given that name as
  // its title.
  std::optional<std::string> title = chart.title;
  if (!title && chart.series.size() == 1) {
    const auto& name = chart.series[0].name;
    title = name ? name_text(wb, sheet, *name) : std::string();
  }
  // An empty title is written as no title element; for a single series read_chartex turns that
  // back into an empty title.
  if (title && !title->empty())
    s += text_title("<cx:title pos=\"t\" align=\"ctr\" overlay=\"0\">", *title);
  s += "<cx:plotArea><cx:plotAreaRegion>";
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    const Series& ser = chart.series[i];
    // The last group of the id is the chart id in eight digits followed by the series index in
    // four: chart 3, series 1 ends in 000000030001. This keeps the ids of one chart's series
    // apart.
    s += "<cx:series layoutId=\"" + std::string(k.layout) +
         "\" uniqueId=\"{00000000-0000-0000-0000-" + hex(chart.id, 8) + hex(i, 4) + "}\">";
    // A reference is written as a formula together with its current text, a literal as text alone.
    // read_chartex tells the two apart by the presence of the formula and puts quotes round the
    // literal.
    if (ser.name) {
      const std::string text = xml::esc(name_text(wb, sheet, *ser.name));
      // A cell of a sheet the workbook lacks is lost, as a chart part writes it.
      if (chart::is_reference(*ser.name))
        s += "<cx:tx><cx:txData>" + f_xml(wb, sheet, *ser.name, formulas) + "<cx:v>" + text +
             "</cx:v></cx:txData></cx:tx>";
      else
        s += "<cx:tx><cx:txData><cx:v>" + text + "</cx:v></cx:txData></cx:tx>";
    }
    std::optional<std::string> colour;
    if (ser.color) colour = drawing::srgb(*ser.color, wb.theme);
    // Without a colour of its own a series takes the accent of its place, going round after six:
    // index 7 gets accent2. read_chartex drops that same untinted accent again, so an automatic
    // colour stays automatic. Box plots also get an outline.
    s += fill_xml(colour ? *colour : accent(i % 6 + 1), chart.kind == ChartKind::BoxWhisker);
    // Treemaps and sunbursts colour their points one by one, unless the series has a colour, which
    // then covers all of them.
    const bool every_point =
        (chart.kind == ChartKind::Treemap || chart.kind == ChartKind::Sunburst) && !ser.color;
    if (chart.kind == ChartKind::Waterfall || every_point)
      if (auto values = chart::ref_values(wb, sheet, ser.values)) {
        // Points past the limit get no element of their own and keep the fill of the series.
        const std::size_t n = std::min(values->size(), kMaxPoints);
        for (std::size_t j = 0; j < n; ++j) {
          const auto& v = (*values)[j];
          if (every_point)
            s += "<cx:dataPt idx=\"" + std::to_string(j) + "\">" +
                 fill_xml(accent(j % 6 + 1), false) + "</cx:dataPt>";
          else if (v.is_number() && v.as_number() < 0)
            // Falling bars take the next accent, so that they stand apart from rising ones.
            s += "<cx:dataPt idx=\"" + std::to_string(j) + "\">" +
                 fill_xml(accent((i + 1) % 6 + 1), false) + "</cx:dataPt>";
        }
      }
    if (chart.data_labels)
      s += "<cx:dataLabels><cx:visibility seriesName=\"0\" categoryName=\"0\" "
           "value=\"1\"/></cx:dataLabels>";
    s += "<cx:dataId val=\"" + std::to_string(i) + "\"/>" + std::string(k.layout_pr) +
         "</cx:series>";
  }
  s += "</cx:plotAreaRegion>";
  // Axis 0 is the category axis and axis 1 the value axis; read_chartex assigns the x and y titles
  // by these same ids. Gridlines are written on the value axis alone, so a funnel has none even
  // when the record asks for them.
  if (!k.gap.empty()) {
    s += "<cx:axis id=\"0\"><cx:catScaling gapWidth=\"" + xml::esc_attr(k.gap) + "\"/>";
    if (chart.x_title && !chart.x_title->empty()) s += text_title("<cx:title>", *chart.x_title);
    s += "<cx:tickLabels/></cx:axis>";
    if (k.value_axis) {
      s += "<cx:axis id=\"1\"><cx:valScaling/>";
      if (chart.y_title && !chart.y_title->empty()) s += text_title("<cx:title>", *chart.y_title);
      if (chart.gridlines)
        s += "<cx:majorGridlines><cx:spPr><a:ln w=\"9525\"><a:solidFill>" + std::string(kMuted) +
             "</a:solidFill></a:ln></cx:spPr></cx:majorGridlines>";
      s += "<cx:tickLabels/></cx:axis>";
    }
  }
  s += "</cx:plotArea>";
  if (chart.legend != LegendPos::None) {
    // Indexed by the numeric value of LegendPos, so this table must follow the order of that enum.
    static constexpr std::string_view kPos[] = {"", "b", "t", "l", "r"};
    s += "<cx:legend pos=\"" + std::string(kPos[std::size_t(chart.legend)]) +
         "\" align=\"ctr\" overlay=\"0\"/>";
  }
  return s +
         "</cx:chart><cx:spPr><a:solidFill><a:schemeClr val=\"bg1\"/></a:solidFill><a:ln "
         "w=\"9525\"><a:solidFill>" +
         std::string(kMuted) + "</a:solidFill></a:ln></cx:spPr></cx:chartSpace>";
}

// Gives the entries the same neutral references, with index 0 for line, fill and effect and the
// minor font in the theme's text colour. They are written in the order of the table.
std::string style_xml() {
  static constexpr std::string_view kEntries[] = {"axisTitle",
                                                  "categoryAxis",
                                                  "chartArea",
                                                  "dataLabel",
                                                  "dataLabelCallout",
                                                  "dataPoint",
                                                  "dataPoint3D",
                                                  "dataPointLine",
                                                  "dataPointMarker",
                                                  "dataPointMarkerLayout",
                                                  "dataPointWireframe",
                                                  "dataTable",
                                                  "downBar",
                                                  "dropLine",
                                                  "errorBar",
                                                  "floor",
                                                  "gridlineMajor",
                                                  "gridlineMinor",
                                                  "hiLoLine",
                                                  "leaderLine",
                                                  "legend",
                                                  "plotArea",
                                                  "plotArea3D",
                                                  "seriesAxis",
                                                  "seriesLine",
                                                  "title",
                                                  "trendline",
                                                  "trendlineLabel",
                                                  "upBar",
                                                  "valueAxis",
                                                  "wall"};
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<cs:chartStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" id=\"201\">";
  for (std::string_view e : kEntries) {
    // This entry holds a marker's symbol and size as attributes and has no style references, so it
    // can't share the text below.
    if (e == "dataPointMarkerLayout") {
      s += "<cs:dataPointMarkerLayout symbol=\"circle\" size=\"5\"/>";
      continue;
    }
    s += "<cs:" + std::string(e) +
         "><cs:lnRef idx=\"0\"/><cs:fillRef idx=\"0\"/><cs:effectRef idx=\"0\"/><cs:fontRef "
         "idx=\"minor\"><a:schemeClr val=\"tx1\"/></cs:fontRef></cs:" +
         std::string(e) + ">";
  }
  return s + "</cs:chartStyle>";
}

// Lists accents 1 to 6 in the order write_chartex goes through them for series and points.
std::string colors_xml() {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<cs:colorStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" meth=\"cycle\" id=\"10\">";
  for (int i = 1; i <= 6; ++i) s += accent(i);
  return s + "<cs:variation/></cs:colorStyle>";
}

}  // namespace cellwright_xlsx::chartex
