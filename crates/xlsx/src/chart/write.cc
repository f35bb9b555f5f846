// Writing a chart part: a fresh "chartSpace" from fixed templates in a fixed element order,
// with the model's kind, series, colours, trend lines, titles and axes, and a fixed value for
// everything the model does not hold.

#include <algorithm>
#include <cmath>

#include "cellwright_formula/parser.h"
#include "cellwright_xlsx/chart.h"
#include "cellwright_xlsx/drawing.h"
#include "plv_base/ascii.h"
#include "plv_base/number_text.h"

namespace cellwright_xlsx::chart {

using namespace cellwright_model::features;
using cellwright_model::workbook::Workbook;

namespace {

// Whether the cells a reference names hold text: categories read as numbers are cached as
// text once they do (a program that wrote them as numbers over labels, or labels typed in
// since), since a number cache keeps none of the labels.
bool names_text(const Workbook& wb, std::size_t sheet, std::string_view text) {
  const auto values = ref_values(wb, sheet, text);
  return values && std::any_of(values->begin(), values->end(), [](const auto& v) {
           return (v.is_array() ? v.scalar() : v).is_text();
         });
}

// Whether a scatter or bubble series' X values are labels: cells holding text, or a literal
// of quoted texts (as a text literal is read).
bool labels_x(const Workbook& wb, std::size_t sheet, std::string_view text) {
  const std::string_view t = plv_base::ascii::trim_c_space(text);
  if (!t.empty() && t.front() == '{') return t.find('"') != std::string_view::npos;
  return names_text(wb, sheet, t);
}

// The format a series' categories are cached in as numbers: the one the file gave them, else,
// for categories of numbers whose first cell shows them in a format of its own (dates), that
// cell's format, so that a reader of the cache sees the dates the chart shows rather than their
// serial numbers as text, as Excel writes them. Categories of text, or of General numbers,
// are cached as text, and so are quoted texts given as a literal (as a series holds the labels
// of cells it no longer has) whatever format the file gave the cells they were.
std::optional<std::string> category_format(const Workbook& wb, std::size_t sheet,
                                           const Series& ser) {
  if (labels_x(wb, sheet, *ser.categories)) return std::nullopt;
  if (ser.category_format) return ser.category_format;
  const auto target = ref_target(wb, sheet, *ser.categories);
  const auto* cells = target ? wb.sheet(target->first) : nullptr;
  if (!cells) return std::nullopt;
  const auto& first = target->second.start;
  const auto value = cells->value(first.row, first.col);
  if (!value.is_number()) return std::nullopt;
  const std::string& code = wb.styles.get(cells->style_id(first.row, first.col)).num_fmt.text();
  if (code.empty() || plv_base::ascii::iequal(code, "General")) return std::nullopt;
  return code;
}

enum class Family : std::uint8_t { Bar, Line, Pie, Doughnut, Area, Scatter, Bubble, Radar, Stock };

// The plot-group element of a kind and its details.
struct Form {
  Family family = Family::Bar;
  bool first = false;   // bars across; stacked lines and areas; scatter with lines
  bool second = false;  // markers on lines
  std::string_view grouping = "clustered";
  ChartKind kind = ChartKind::ColumnClustered;  // the kind the group is written for
};

Form family_of(ChartKind k);

Form group_for(ChartKind k) {
  Form form = family_of(k);
  form.kind = k;
  return form;
}

Form family_of(ChartKind k) {
  switch (k) {
    case ChartKind::ColumnClustered:
      return {Family::Bar, false, false, "clustered"};
    case ChartKind::ColumnStacked:
      return {Family::Bar, false, false, "stacked"};
    case ChartKind::ColumnStacked100:
      return {Family::Bar, false, false, "percentStacked"};
    case ChartKind::BarClustered:
      return {Family::Bar, true, false, "clustered"};
    case ChartKind::BarStacked:
      return {Family::Bar, true, false, "stacked"};
    case ChartKind::BarStacked100:
      return {Family::Bar, true, false, "percentStacked"};
    case ChartKind::Line:
      return {Family::Line, false, false, {}};
    case ChartKind::LineMarkers:
      return {Family::Line, false, true, {}};
    case ChartKind::LineStacked:
      return {Family::Line, true, false, {}};
    case ChartKind::Pie:
      return {Family::Pie, false, false, {}};
    case ChartKind::Doughnut:
      return {Family::Doughnut, false, false, {}};
    case ChartKind::Area:
      return {Family::Area, false, false, {}};
    case ChartKind::AreaStacked:
      return {Family::Area, true, false, {}};
    case ChartKind::Scatter:
      return {Family::Scatter, false, false, {}};
    case ChartKind::ScatterLines:
      return {Family::Scatter, true, false, {}};
    case ChartKind::Bubble:
      return {Family::Bubble, false, false, {}};
    case ChartKind::Radar:
      return {Family::Radar, false, false, {}};
    case ChartKind::Stock:
      return {Family::Stock, false, false, {}};
    default:
      return {Family::Bar, false, false, "clustered"};
  }
}

constexpr Form kLineForm{Family::Line, false, false, {}, ChartKind::Line};

struct Axis {
  std::optional<std::string> title;
  std::string_view pos;
  std::uint32_t id = 0;
  std::uint32_t cross = 0;
  bool category = false;
  bool deleted = false;
  bool gridlines = false;
  bool at_max = false;
  bool on_ticks = false;  // a value axis crossing categories on their tick marks
  // A category axis's labels and layout.
  TickLabels labels = TickLabels::NextTo;
  CategoryAxis layout = CategoryAxis::Auto;
  DateUnit unit = DateUnit::Auto;
  std::optional<double> major = std::nullopt;
  DateUnit major_unit = DateUnit::Auto;
  std::string format = "General";  // the labels' format, taken from the cells
};

struct Ctx {
  const Workbook& wb;
  std::size_t sheet;
  const Chart& chart;
  std::optional<std::string> colour(const std::optional<cellwright_model::style::Color>& c) const {
    if (!c) return std::nullopt;
    return drawing::srgb(*c, wb.theme);
  }
};

// The chart's own axis across: its labels where the chart shows them, its categories laid out
// as the chart lays them and labelled in their cells' format where that is one of their own
// (dates), as Excel writes it, so that a reader that takes the axis's format shows the dates.
Axis categories_of(Axis a, const Ctx& ctx) {
  const Chart& c = ctx.chart;
  a.labels = c.category_labels;
  a.layout = c.category_axis;
  a.unit = c.date_unit;
  a.major = c.date_major;
  a.major_unit = c.date_major_unit;
  if (!a.category) {
    // Numbers across read like the first series' x values that are numbers.
    for (const Series& ser : c.series)
      if (ser.categories && !labels_x(ctx.wb, ctx.sheet, *ser.categories)) {
        a.format = source_format(ctx.wb, ctx.sheet, *ser.categories);
        break;
      }
    return a;
  }
  for (const Series& ser : c.series) {
    if (!ser.categories) continue;
    if (const auto format = category_format(ctx.wb, ctx.sheet, ser)) a.format = *format;
    break;
  }
  return a;
}

// A value axis is labelled in the format of the first series it plots, as the chart view
// labels it: of the series on the secondary axis when `secondary`, on the primary one (or of
// any, when none is) when not, and of the first series of all for a chart whose series share
// one axis (none given).
Axis values_of(Axis a, const Ctx& ctx, std::optional<bool> secondary) {
  const auto& series = ctx.chart.series;
  const auto end = series.begin() + std::min(series.size(), kMaxChartSeries);
  auto first = std::find_if(series.begin(), end, [&](const Series& s) {
    return !secondary || s.secondary == *secondary;
  });
  if (first == end && secondary == false) first = series.begin();
  if (first != end) a.format = source_format(ctx.wb, ctx.sheet, first->values);
  return a;
}

// A value axis across categories (`categories`) crosses them where the chart sets them: on
// their tick marks or between them.
Axis values_across(Axis a, const Chart& c, bool categories) {
  a.on_ticks = categories && c.categories_on_ticks;
  return a;
}

// A value axis of bars stacked to 100% (`shares`) is labelled in percentages, as it is drawn,
// in the format Excel gives it: a reader that labels an axis in its format (LibreOffice) would
// otherwise label the shares from 0 to 1.
Axis shares_of(Axis a, bool shares) {
  if (shares) a.format = "0%";
  return a;
}

std::string val(std::string_view tag, std::string_view v) {
  return "<c:" + std::string(tag) + " val=\"" + std::string(v) + "\"/>";
}

std::string title_xml(std::string_view text) {
  std::string s = "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/>";
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view line = text.substr(start, nl == text.npos ? text.npos : nl - start);
    s += "<a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:t>" + xml::esc(line) + "</a:t></a:r></a:p>";
    if (nl == text.npos) break;
    start = nl + 1;
  }
  return s + "</c:rich></c:tx><c:overlay val=\"0\"/></c:title>";
}

std::string axis_xml(const Axis& a) {
  static constexpr std::string_view kLabels[] = {"nextTo", "low", "high", "none"};
  static constexpr std::string_view kUnits[] = {"", "days", "months", "years"};
  const bool dates = a.category && a.layout == CategoryAxis::Date;
  std::string s = dates ? "<c:dateAx>" : a.category ? "<c:catAx>" : "<c:valAx>";
  s += val("axId", std::to_string(a.id));
  s += "<c:scaling><c:orientation val=\"minMax\"/></c:scaling>";
  s += val("delete", a.deleted ? "1" : "0");
  s += val("axPos", a.pos);
  if (a.gridlines) s += "<c:majorGridlines/>";
  if (a.title) s += title_xml(*a.title);
  s += "<c:numFmt formatCode=\"" + xml::esc_attr(a.format) + "\" sourceLinked=\"1\"/>";
  s += "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/>";
  s += val("tickLblPos", kLabels[std::size_t(a.labels)]);
  s += val("crossAx", std::to_string(a.cross));
  s += val("crosses", a.at_max ? "max" : "autoZero");
  if (dates) {
    s += "<c:auto val=\"1\"/><c:lblOffset val=\"100\"/>";
    if (a.unit != DateUnit::Auto) s += val("baseTimeUnit", kUnits[std::size_t(a.unit)]);
    if (a.major && std::isfinite(*a.major) && *a.major > 0) {
      s += val("majorUnit", plv_base::number_text::ooxml(*a.major));
      if (a.major_unit != DateUnit::Auto)
        s += val("majorTimeUnit", kUnits[std::size_t(a.major_unit)]);
    }
    return s + "</c:dateAx>";
  }
  if (!a.category) return s + val("crossBetween", a.on_ticks ? "midCat" : "between") + "</c:valAx>";
  s += val("auto", a.layout == CategoryAxis::Text ? "0" : "1");
  return s +
         "<c:lblAlgn val=\"ctr\"/><c:lblOffset val=\"100\"/><c:noMultiLvlLbl val=\"0\"/>"
         "</c:catAx>";
}

constexpr std::string_view kDashNames[] = {"solid",   "dot",        "dash",         "lgDash",
                                           "dashDot", "lgDashDot",  "lgDashDotDot", "sysDash",
                                           "sysDot",  "sysDashDot", "sysDashDotDot"};

std::string trendline_xml(const Trendline& t, const Ctx& ctx) {
  std::string s = "<c:trendline>";
  if (t.name) s += "<c:name>" + xml::esc(*t.name) + "</c:name>";
  const auto colour = ctx.colour(t.color);
  if (colour || t.width || t.dash) {
    s += "<c:spPr><a:ln";
    if (t.width && std::isfinite(*t.width)) {
      const double emu = std::round(double(*t.width) * drawing::kEmuPerPoint);
      s += " w=\"" + std::to_string(static_cast<std::int64_t>(std::clamp(emu, 0.0, 20116800.0))) +
           "\"";
    }
    s += " cap=\"rnd\">";
    if (colour) s += "<a:solidFill>" + *colour + "</a:solidFill>";
    if (t.dash) s += "<a:prstDash val=\"" + std::string(kDashNames[std::size_t(*t.dash)]) + "\"/>";
    s += "</a:ln></c:spPr>";
  }
  using T = TrendlineKind::Type;
  static constexpr std::string_view kTypes[] = {"linear", "exp",   "log",
                                                "poly",   "power", "movingAvg"};
  s += val("trendlineType", kTypes[std::size_t(t.kind.type)]);
  if (t.kind.type == T::MovingAverage)
    s += val("period", std::to_string(std::clamp<std::uint32_t>(t.kind.period, 2, 255)));
  if (t.kind.type == T::Polynomial)
    s += val("order", std::to_string(std::clamp<unsigned>(t.kind.order, 2, 6)));
  if (std::isfinite(t.forward) && t.forward > 0)
    s += val("forward", plv_base::number_text::ooxml(t.forward));
  if (std::isfinite(t.backward) && t.backward > 0)
    s += val("backward", plv_base::number_text::ooxml(t.backward));
  if (t.intercept && std::isfinite(*t.intercept))
    s += val("intercept", plv_base::number_text::ooxml(*t.intercept));
  s += val("dispRSqr", t.display_r_squared ? "1" : "0");
  s += val("dispEq", t.display_equation ? "1" : "0");
  if (t.display_r_squared || t.display_equation)
    s += "<c:trendlineLbl><c:numFmt formatCode=\"General\" sourceLinked=\"0\"/></c:trendlineLbl>";
  return s + "</c:trendline>";
}

// The outline of the markers lines are drawn with: 0.75 points of white.
constexpr std::string_view kMarkerOutline =
    "<a:ln w=\"9525\"><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill></a:ln>";

// A series' own marker as it was read: symbol, size, then its fill and outline.
std::string marker_xml(const SeriesMarker& m, const Ctx& ctx) {
  std::string s = "<c:marker>";
  if (!m.symbol.empty()) s += val("symbol", m.symbol);
  if (m.size) s += val("size", std::to_string(std::clamp<unsigned>(*m.size, 2, 72)));
  const auto fill = ctx.colour(m.fill), line = ctx.colour(m.line);
  if (fill || line) {
    s += "<c:spPr>";
    if (fill) s += "<a:solidFill>" + *fill + "</a:solidFill>";
    if (line) s += "<a:ln><a:solidFill>" + *line + "</a:solidFill></a:ln>";
    s += "</c:spPr>";
  }
  return s + "</c:marker>";
}

std::string series_xml(const Series& ser, std::size_t i, const Form& form, const Ctx& ctx) {
  std::string s = "<c:ser>" + val("idx", std::to_string(i)) + val("order", std::to_string(i));
  if (ser.name) {
    if (is_reference(*ser.name))
      s += str_data("tx", *ser.name, ctx.wb, ctx.sheet);
    else
      s += "<c:tx><c:v>" + xml::esc(literal_name(*ser.name)) + "</c:v></c:tx>";
  }
  const auto colour = ctx.colour(ser.color);
  const std::string fill =
      colour ? "<c:spPr><a:solidFill>" + *colour + "</a:solidFill></c:spPr>" : "";
  const std::string line = colour ? "<c:spPr><a:ln w=\"28575\" cap=\"rnd\"><a:solidFill>" +
                                        *colour + "</a:solidFill><a:round/></a:ln></c:spPr>"
                                  : "";
  // The markers lines are drawn with of their own accord (lines with markers, scatter lines),
  // as they are drawn here: a circle 7 points across in the series' colour with a white
  // outline. Left automatic, a reader would draw them in its palette's colour for the series'
  // place and in a shape of its choosing, unlike the line they sit on. A series without a
  // colour of its own leaves the fill to the reader, which then fills the circle in the colour
  // it draws the series' line in.
  const std::string kind_marker =
      "<c:marker><c:symbol val=\"circle\"/><c:size val=\"7\"/><c:spPr>" +
      (colour ? "<a:solidFill>" + *colour + "</a:solidFill>" : std::string()) +
      std::string(kMarkerOutline) + "</c:spPr></c:marker>";
  constexpr std::string_view kNoMarker = "<c:marker><c:symbol val=\"none\"/></c:marker>";
  constexpr std::string_view kHiddenLine = "<c:spPr><a:ln w=\"19050\"><a:noFill/></a:ln></c:spPr>";
  switch (form.family) {
    case Family::Bar:
      s += fill + "<c:invertIfNegative val=\"0\"/>";
      break;
    case Family::Line:
      s += line;
      if (ser.marker)
        s += marker_xml(*ser.marker, ctx);
      else
        s += form.second ? kind_marker : kNoMarker;
      break;
    case Family::Pie:
    case Family::Doughnut:
    case Family::Area:
      s += fill;
      break;
    case Family::Scatter:
      if (form.first) {
        // Lines with the markers drawn on them: the kind's unless the series has its own.
        s += line;
        s += ser.marker ? marker_xml(*ser.marker, ctx) : kind_marker;
      } else if (ser.marker) {
        s += kHiddenLine;
        s += marker_xml(*ser.marker, ctx);
      } else {
        // Markers only: the line hidden and the marker named, so that no reader draws a line
        // or leaves the points out.
        s += kHiddenLine;
        s += "<c:marker><c:symbol val=\"circle\"/><c:size val=\"5\"/>";
        if (colour) s += "<c:spPr><a:solidFill>" + *colour + "</a:solidFill></c:spPr>";
        s += "</c:marker>";
      }
      break;
    case Family::Bubble:
      s += fill + "<c:invertIfNegative val=\"0\"/>";
      break;
    case Family::Radar:
      // A radar is drawn without markers unless a series has its own: left out, the marker
      // would be the reader's automatic one.
      s += line;
      s += ser.marker ? marker_xml(*ser.marker, ctx) : std::string(kNoMarker);
      break;
    case Family::Stock:
      s += colour ? fill : std::string(kHiddenLine);
      s += kNoMarker;
      break;
  }
  if (form.family != Family::Pie && form.family != Family::Doughnut && form.family != Family::Radar)
    for (const Trendline& t : ser.trendlines) s += trendline_xml(t, ctx);
  if (form.family == Family::Scatter || form.family == Family::Bubble) {
    // X values over labels are written as text, as Excel writes them (it then plots the points
    // at 1, 2, 3 ...): a number cache keeps none of the labels, leaving the points without X.
    if (ser.categories) {
      if (labels_x(ctx.wb, ctx.sheet, *ser.categories))
        s += str_data("xVal", *ser.categories, ctx.wb, ctx.sheet);
      else
        s += num_data("xVal", *ser.categories, ctx.wb, ctx.sheet,
                      source_format(ctx.wb, ctx.sheet, *ser.categories));
    }
    s += num_data("yVal", ser.values, ctx.wb, ctx.sheet,
                  source_format(ctx.wb, ctx.sheet, ser.values));
    if (form.family == Family::Scatter) {
      s += val("smooth", ser.smooth ? "1" : "0");
    } else {
      const std::string& sizes = ser.bubble_sizes ? *ser.bubble_sizes : ser.values;
      s +=
          num_data("bubbleSize", sizes, ctx.wb, ctx.sheet, source_format(ctx.wb, ctx.sheet, sizes));
      s += "<c:bubble3D val=\"0\"/>";
    }
  } else {
    if (ser.categories) {
      // Categories of several columns (or rows) label each point by a text of each: a flat
      // cache of their cells would give the series a point for every cell.
      if (auto levels = multi_level_data("cat", *ser.categories, ser.values, ctx.wb, ctx.sheet))
        s += *levels;
      else if (const auto format = category_format(ctx.wb, ctx.sheet, ser))
        s += num_data("cat", *ser.categories, ctx.wb, ctx.sheet, *format);
      else
        s += str_data("cat", *ser.categories, ctx.wb, ctx.sheet);
    }
    s += num_data("val", ser.values, ctx.wb, ctx.sheet,
                  source_format(ctx.wb, ctx.sheet, ser.values));
    if (form.family == Family::Line) s += val("smooth", ser.smooth ? "1" : "0");
  }
  return s + "</c:ser>";
}

constexpr std::string_view kCandles =
    "<c:upDownBars><c:gapWidth val=\"150\"/><c:upBars><c:spPr><a:solidFill><a:srgbClr "
    "val=\"FFFFFF\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"404040\"/>"
    "</a:solidFill></a:ln></c:spPr></c:upBars><c:downBars><c:spPr><a:solidFill><a:srgbClr "
    "val=\"404040\"/></a:solidFill><a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"404040\"/>"
    "</a:solidFill></a:ln></c:spPr></c:downBars></c:upDownBars>";

std::string group_xml(const Form& form, const std::vector<std::size_t>& members, const Ctx& ctx,
                      std::uint32_t ax1, std::uint32_t ax2) {
  std::string series;
  for (std::size_t i : members) series += series_xml(ctx.chart.series[i], i, form, ctx);
  // The labels' own place where it fits the group's kind; elsewhere they stand where the
  // kind's labels do, which the file then leaves to the reader.
  static constexpr std::string_view kPlaces[] = {"ctr", "inEnd", "inBase", "outEnd",
                                                 "l",   "r",     "t",      "b"};
  const auto& place = ctx.chart.label_place;
  const std::string labels =
      "<c:dLbls>" +
      (place && label_place_fits(form.kind, *place) ? val("dLblPos", kPlaces[std::size_t(*place)])
                                                    : std::string()) +
      "<c:showLegendKey val=\"0\"/><c:showVal val=\"" + (ctx.chart.data_labels ? "1" : "0") +
      "\"/><c:showCatName val=\"0\"/><c:showSerName val=\"0\"/><c:showPercent val=\"0\"/>"
      "<c:showBubbleSize val=\"0\"/></c:dLbls>";
  const std::string axes = val("axId", std::to_string(ax1)) + val("axId", std::to_string(ax2));
  const std::string_view standard = form.first ? "stacked" : "standard";
  switch (form.family) {
    case Family::Bar:
      return "<c:barChart>" + val("barDir", form.first ? "bar" : "col") +
             val("grouping", form.grouping) + "<c:varyColors val=\"0\"/>" + series + labels +
             "<c:gapWidth val=\"150\"/>" +
             (form.grouping == "clustered" ? "" : "<c:overlap val=\"100\"/>") + axes +
             "</c:barChart>";
    case Family::Line:
      return "<c:lineChart>" + val("grouping", standard) + "<c:varyColors val=\"0\"/>" + series +
             labels + "<c:marker val=\"1\"/>" + axes + "</c:lineChart>";
    case Family::Pie:
      return "<c:pieChart><c:varyColors val=\"1\"/>" + series + labels +
             "<c:firstSliceAng val=\"0\"/></c:pieChart>";
    case Family::Doughnut:
      return "<c:doughnutChart><c:varyColors val=\"1\"/>" + series + labels +
             "<c:firstSliceAng val=\"0\"/><c:holeSize val=\"50\"/></c:doughnutChart>";
    case Family::Area:
      return "<c:areaChart>" + val("grouping", standard) + "<c:varyColors val=\"0\"/>" + series +
             labels + axes + "</c:areaChart>";
    case Family::Scatter:
      return "<c:scatterChart><c:scatterStyle val=\"lineMarker\"/><c:varyColors val=\"0\"/>" +
             series + labels + axes + "</c:scatterChart>";
    case Family::Bubble:
      return "<c:bubbleChart><c:varyColors val=\"0\"/>" + series + labels +
             "<c:bubbleScale val=\"100\"/><c:showNegBubbles val=\"0\"/>" + axes +
             "</c:bubbleChart>";
    case Family::Radar:
      return "<c:radarChart><c:radarStyle val=\"marker\"/><c:varyColors val=\"0\"/>" + series +
             labels + axes + "</c:radarChart>";
    case Family::Stock:
      // Open, high, low and close are drawn as candles, white where the price rose and dark
      // where it fell: up/down bars of those colours show them so elsewhere.
      return "<c:stockChart>" + series + labels + "<c:hiLowLines/>" +
             (members.size() == 4 ? std::string(kCandles) : std::string()) + axes +
             "</c:stockChart>";
  }
  return {};
}

std::string single_kind(const Ctx& ctx) {
  const Chart& c = ctx.chart;
  Form form = group_for(c.kind);
  if (stock_as_lines(c)) form = kLineForm;
  std::vector<std::size_t> all(c.series.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
  std::string s = group_xml(form, all, ctx, 1, 2);
  switch (form.family) {
    case Family::Pie:
    case Family::Doughnut:
      break;
    case Family::Scatter:
    case Family::Bubble:
      s += axis_xml(categories_of({c.x_title, "b", 1, 2, false, false, false, false}, ctx));
      s += axis_xml(
          values_of({c.y_title, "l", 2, 1, false, false, c.gridlines, false}, ctx, std::nullopt));
      break;
    default:
      s += axis_xml(categories_of({c.x_title, form.first && form.family == Family::Bar ? "l" : "b",
                                   1, 2, true, false, false, false},
                                  ctx));
      s += axis_xml(shares_of(
          values_across(values_of({c.y_title, form.first && form.family == Family::Bar ? "b" : "l",
                                   2, 1, false, false, c.gridlines, false},
                                  ctx, std::nullopt),
                        c, form.family != Family::Radar && form.family != Family::Stock),
          form.family == Family::Bar && form.grouping == "percentStacked"));
  }
  return s;
}

bool extended(ChartKind k) {
  return k == ChartKind::Histogram || k == ChartKind::Waterfall || k == ChartKind::Funnel ||
         k == ChartKind::Treemap || k == ChartKind::Sunburst || k == ChartKind::BoxWhisker;
}

// The kind a series of a combination is drawn as: its own, else the chart's, else (a
// combination of no kind of its own) columns for the first series and lines for the others.
ChartKind combined_kind(const Chart& c, std::size_t i,
                        const std::optional<ChartKind>& default_kind) {
  std::optional<ChartKind> kind = c.series[i].kind;
  if (kind == ChartKind::Combo) kind.reset();
  if (!kind) kind = default_kind;
  if (!kind) return i == 0 ? ChartKind::ColumnClustered : ChartKind::Line;
  return *kind;
}

// Whether a chart part can draw a series of the kind beside others in one plot area: bars,
// lines, areas and scatter series combine; any other kind is drawn as columns.
bool combines(ChartKind k) {
  const Family f = group_for(k).family;
  return !extended(k) &&
         (f == Family::Bar || f == Family::Line || f == Family::Area || f == Family::Scatter);
}

// Whether series i of a combination is written as its own kind: bars, lines, areas and scatter
// series are, and stock series too where those of its side make a stock group of three or
// four (high-low-close, open-high-low-close), as a volume bar beside them.
bool combines_at(const Chart& c, std::size_t i, const std::optional<ChartKind>& default_kind) {
  const ChartKind kind = combined_kind(c, i, default_kind);
  if (kind != ChartKind::Stock) return combines(kind);
  std::size_t side = 0;
  for (std::size_t j = 0; j < std::min(c.series.size(), kMaxChartSeries); ++j)
    if (c.series[j].secondary == c.series[i].secondary &&
        combined_kind(c, j, default_kind) == ChartKind::Stock)
      ++side;
  return side == 3 || side == 4;
}

std::string combo(const Ctx& ctx, const std::optional<ChartKind>& default_kind) {
  const Chart& c = ctx.chart;
  // One plot group per family on each pair of axes, in the order the series first name them,
  // each in the form of its first series.
  struct Group {
    Form form;
    std::vector<std::size_t> members;
  };
  std::vector<Group> primary, secondary;
  for (std::size_t i = 0; i < c.series.size(); ++i) {
    ChartKind kind = combined_kind(c, i, default_kind);
    if (!combines_at(c, i, default_kind)) kind = ChartKind::ColumnClustered;
    const Form form = group_for(kind);
    auto& groups = c.series[i].secondary ? secondary : primary;
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&](const Group& g) { return g.form.family == form.family; });
    if (it == groups.end()) it = groups.insert(groups.end(), Group{form, {}});
    it->members.push_back(i);
  }
  if (primary.empty() && secondary.empty())
    primary.push_back({group_for(ChartKind::ColumnClustered), {}});
  // A scatter series has numbers on both axes. Beside series of categories it stands on value
  // axes of its own, hidden, so that a reader that takes a scatter group's axes as numbers
  // (openpyxl) reads it and its x values stay numbers; alone on a side, it takes that side's
  // axes, which are then value axes.
  const auto only_scatter = [](const std::vector<Group>& groups) {
    return !groups.empty() && std::all_of(groups.begin(), groups.end(), [](const Group& g) {
      return g.form.family == Family::Scatter;
    });
  };
  const bool scatter_apart[2] = {!only_scatter(primary), !only_scatter(secondary)};
  std::string s;
  bool hidden[2] = {false, false};
  for (int side = 0; side < 2; ++side)
    for (const Group& g : side == 0 ? primary : secondary) {
      const std::uint32_t x = side == 0 ? 1 : 3;
      if (g.form.family == Family::Scatter && scatter_apart[side]) {
        s += group_xml(g.form, g.members, ctx, x + 4, x + 5);
        hidden[side] = true;
      } else {
        s += group_xml(g.form, g.members, ctx, x, x + 1);
      }
    }
  s += axis_xml(
      categories_of({c.x_title, "b", 1, 2, !only_scatter(primary), false, false, false}, ctx));
  // An axis all of whose series are bars stacked to 100% is drawn in percentages.
  const auto all_shares = [](const std::vector<Group>& groups) {
    return !groups.empty() && std::all_of(groups.begin(), groups.end(), [](const Group& g) {
      return g.form.family == Family::Bar && g.form.grouping == "percentStacked";
    });
  };
  s += axis_xml(shares_of(
      values_across(values_of({c.y_title, "l", 2, 1, false, false, c.gridlines, false}, ctx, false),
                    c, !only_scatter(primary)),
      all_shares(primary)));
  if (!secondary.empty()) {
    s += axis_xml({std::nullopt, "b", 3, 4, !only_scatter(secondary), true, false, false});
    s += axis_xml(shares_of(
        values_across(values_of({std::nullopt, "r", 4, 3, false, false, false, true}, ctx, true), c,
                      !only_scatter(secondary)),
        all_shares(secondary)));
  }
  for (int side = 0; side < 2; ++side) {
    if (!hidden[side]) continue;
    const std::uint32_t x = side == 0 ? 5 : 7;
    s += axis_xml({std::nullopt, "b", x, x + 1, false, true, false, false});
    s += axis_xml({std::nullopt, side == 0 ? "l" : "r", x + 1, x, false, true, false, false});
  }
  return s;
}

// The series' own name as it is drawn, which its chart's automatic title shows: the texts of
// a reference's cells, or the literal name; none when it has no name or its cells are empty
// (it is drawn as "Series2" by its place then, which no automatic title shows).
std::optional<std::string> own_drawn_name(const Series& ser, const Ctx& ctx) {
  std::string name;
  if (ser.name && is_reference(*ser.name)) {
    if (const auto cells = ref_values(ctx.wb, ctx.sheet, *ser.name))
      for (const cellwright_core::value::Value& v : *cells) {
        std::string part = v.display();
        if (part.empty()) continue;
        if (!name.empty()) name += ' ';
        name += part;
      }
  } else if (ser.name) {
    name = literal_name(*ser.name);
  }
  if (name.empty()) return std::nullopt;
  return name;
}

// The one series a chart draws when every other series' cells are all hidden; none when it
// draws several, or has a single series of its own (whose automatic title other programs
// show as well).
std::optional<std::size_t> lone_drawn_series(const Chart& chart, const Ctx& ctx) {
  if (chart.series.size() < 2) return std::nullopt;
  std::optional<std::size_t> shown;
  for (std::size_t i = 0; i < chart.series.size(); ++i) {
    if (all_cells_hidden(ctx.wb, ctx.sheet, chart.series[i].values)) continue;
    if (shown) return std::nullopt;
    shown = i;
  }
  return shown;
}

}  // namespace

std::uint64_t combination_changes(const Chart& chart) {
  if (written_kind(chart) != ChartKind::Combo) return 0;
  const std::optional<ChartKind> default_kind =
      chart.kind == ChartKind::Combo ? std::nullopt : std::optional(chart.kind);
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < std::min(chart.series.size(), kMaxChartSeries); ++i)
    if (!combines_at(chart, i, default_kind)) ++n;
  return n;
}

namespace {

// Whether a chart of one kind draws some of its series on a secondary value axis: columns,
// lines and areas do, when some series are on it and some are not (bars across draw every
// series on one axis, as does any other kind).
bool draws_two_axes(const Chart& chart) {
  const Form form = group_for(chart.kind);
  if (form.family != Family::Line && form.family != Family::Area &&
      !(form.family == Family::Bar && !form.first))
    return false;
  bool primary = false, secondary = false;
  for (std::size_t i = 0; i < std::min(chart.series.size(), kMaxChartSeries); ++i)
    (chart.series[i].secondary ? secondary : primary) = true;
  return primary && secondary;
}

}  // namespace

ChartKind written_kind(const Chart& chart) {
  if (chart.kind == ChartKind::Combo || extended(chart.kind)) return chart.kind;
  for (const Series& s : chart.series)
    if (s.kind && *s.kind != chart.kind && *s.kind != ChartKind::Combo) return ChartKind::Combo;
  // A plot group stands on one pair of axes: the series of the secondary axis need one of
  // their own, as in a combination.
  if (draws_two_axes(chart)) return ChartKind::Combo;
  return chart.kind;
}

bool stock_as_lines(const Chart& chart) {
  // An empty chart draws nothing either way; it is written as lines all the same.
  return written_kind(chart) == ChartKind::Stock && chart.series.size() != 3 &&
         chart.series.size() != 4;
}

std::uint64_t series_past_limit(const Chart& chart) {
  if (chart.series.size() <= kMaxChartSeries) return 0;
  return chart.series.size() - kMaxChartSeries;
}

std::string write_chart(const Workbook& wb, std::size_t sheet, const Chart& chart) {
  if (series_past_limit(chart) != 0) {
    // The series a chart draws, and no more: Excel takes none past its limit.
    Chart drawn = chart;
    drawn.series.resize(kMaxChartSeries);
    return write_chart(wb, sheet, drawn);
  }
  const Ctx ctx{wb, sheet, chart};
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<c:chartSpace xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<c:roundedCorners val=\"0\"/>";
  if (chart.style >= 1 && chart.style <= 48) s += val("style", std::to_string(chart.style));
  if (chart.pivot) {
    const std::string_view p = plv_base::ascii::trim_c_space(*chart.pivot);
    if (!p.empty())
      s +=
          "<c:pivotSource><c:name>" + xml::esc(p) + "</c:name><c:fmtId val=\"0\"/></c:pivotSource>";
  }
  s += "<c:chart>";
  // A chart of one series without a title of its own is drawn under the series' own name (and
  // untitled when it has none), as Excel and LibreOffice draw it where the automatic title is
  // not deleted; an empty title is one deleted, and a chart of several series has no automatic
  // title. A chart of several series that draws one alone, the others' cells all hidden, is
  // drawn under that series' own name too: other programs count every series for their
  // automatic title, so the name is written as the title.
  const std::optional<std::size_t> lone =
      chart.title ? std::nullopt : lone_drawn_series(chart, ctx);
  const std::optional<std::string> lone_name =
      lone ? own_drawn_name(chart.series[*lone], ctx) : std::nullopt;
  if (chart.title && !chart.title->empty())
    s += title_xml(*chart.title) + "<c:autoTitleDeleted val=\"0\"/>";
  else if (lone_name)
    s += title_xml(*lone_name) + "<c:autoTitleDeleted val=\"0\"/>";
  else if (!chart.title && chart.series.size() == 1)
    s += "<c:autoTitleDeleted val=\"0\"/>";
  else
    s += "<c:autoTitleDeleted val=\"1\"/>";
  s += "<c:plotArea><c:layout/>";
  const ChartKind kind = written_kind(chart);
  if (kind == ChartKind::Combo)
    // A chart of one kind that holds series of other kinds keeps its own kind for the series
    // without one, so that a column chart with line series stays columns and lines.
    s += combo(ctx, chart.kind == ChartKind::Combo ? std::nullopt : std::optional(chart.kind));
  else
    s += single_kind(ctx);
  s += "</c:plotArea>";
  if (chart.legend != LegendPos::None) {
    static constexpr std::string_view kPos[] = {"", "b", "t", "l", "r"};
    s += "<c:legend>" + val("legendPos", kPos[std::size_t(chart.legend)]) +
         "<c:overlay val=\"0\"/></c:legend>";
  }
  return s + "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart></c:chartSpace>";
}

}  // namespace cellwright_xlsx::chart
