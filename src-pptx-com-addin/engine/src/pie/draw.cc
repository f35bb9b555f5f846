// The scene of a pie or donut chart. Layout lengths are px; every length that
// reaches an element is px x 0.75 (points).
#include "plv_pptx_engine/pie/draw.h"

#include <algorithm>
#include <cmath>

#include "plv_base/utf8.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/details/label_text.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/pie/labels.h"
#include "plv_pptx_engine/pie/outside.h"
#include "plv_pptx_engine/pie/texts.h"
#include "plv_pptx_engine/text/unicode.h"
#include "units.h"

namespace plv_pptx_engine::pie {

namespace doc = plv_pptx_engine::document;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;
using plv_pptx_scene::PathSeg;

namespace {

// Converts a px rectangle to points. Pass it px values that have not been converted yet, as a
// second pass would shrink them again.
plv_pptx_scene::Rect scaled(double x, double y, double w, double h) {
  return {x * 0.75, y * 0.75, w * 0.75, h * 0.75};
}

// Scales the control point and the end point of each segment in place. Call it once per path,
// after the last segment is added, so that the geometry code can work in px throughout.
void scale_path(std::vector<PathSeg>& path) {
  for (PathSeg& seg : path) {
    seg.cx *= 0.75;
    seg.cy *= 0.75;
    seg.x *= 0.75;
    seg.y *= 0.75;
  }
}

// Returns the first value that holds text, in the order given, so callers list the most specific
// setting first. The pointers are dereferenced unchecked and must not be null.
std::optional<std::string_view> first_text(std::initializer_list<const plv_json::Value*> values) {
  for (const plv_json::Value* v : values) {
    if (const auto t = doc::text(*v)) return t;
  }
  return std::nullopt;
}

// A missing list or an index past its end yields the shared null value, so lookups in per-slice
// lists fall through to the next default without a bounds check at the call.
const plv_json::Value& element_at(const plv_json::Value& list, std::size_t i) {
  if (list.is_array() && i < list.size()) return list[i];
  return doc::null_value();
}

// Builds the closed outline of one slice. Angles run clockwise from 12 o'clock, hence x = cx + r
// sin(a) and y = cy - r cos(a): an angle of pi/2 gives (cx + r, cy), which is 3 o'clock.
Element slice_element(const plv_json::Value& doc, const Slice& s, const PieGeometry& g) {
  const auto [dx, dy] = explode(doc, s.index, s.start, s.end);
  const double cx = g.cx + dx;
  const double cy = g.cy + dy;
  const double r = g.radius;
  const double inner = g.inner;
  std::vector<PathSeg> path;
  // A donut slice starts on the inner rim, a pie slice at the centre point.
  if (inner > 0) {
    path.push_back(PathSeg::move(cx + inner * std::sin(s.start), cy - inner * std::cos(s.start)));
  } else {
    path.push_back(PathSeg::move(cx, cy));
  }
  path.push_back(PathSeg::line(cx + r * std::sin(s.start), cy - r * std::cos(s.start)));
  arc(path, {cx, cy}, s.start, s.end, r);
  if (inner > 0) {
    path.push_back(PathSeg::line(cx + inner * std::sin(s.end), cy - inner * std::cos(s.end)));
    // The inner arc runs backwards, from end to start, so the outline stays one continuous loop
    // and the close segment follows the starting edge.
    arc(path, {cx, cy}, s.end, s.start, inner);
  }
  path.push_back(PathSeg::close());
  scale_path(path);

  Element e;
  e.id = "slice-" + std::to_string(s.index);
  e.kind = ElementKind::Other;
  e.series = static_cast<std::uint32_t>(s.index);
  // The bounds are the square around the whole circle, shifted by the slice's explosion, not the
  // tight box of the wedge.
  e.bounds = scaled(cx - r, cy - r, 2 * r, 2 * r);
  e.path = std::move(path);
  e.fill = paint::paint(paint::series_colour(doc, s.index));

  const plv_json::Value& pie = doc::at(doc, "pie");
  const plv_json::Value& o = doc::at(doc::at(pie, "overrides"), doc::index_key(s.index));
  // The width comes from the slice's override, then the per-slice list, then the common line
  // width, then 1 px. The first number found wins even when it is 0, so an override of 0 removes
  // the outline of that slice alone.
  double w = 1;
  if (const auto v = doc::number(doc::at(o, "strokeWidth"))) {
    w = *v;
  } else if (const auto v2 = doc::number(element_at(doc::at(pie, "seriesStrokeWidths"), s.index))) {
    w = *v2;
  } else if (const auto v3 = doc::number(doc::at(pie, {"line", "width"}))) {
    w = *v3;
  }
  if (w > 0) {
    const std::string_view colour =
        first_text({&doc::at(o, "stroke"), &element_at(doc::at(pie, "seriesStrokes"), s.index),
                    &doc::at(pie, {"line", "color"})})
            .value_or("#ffffff");
    e.stroke = paint::paint(colour);
    e.stroke_width_pt = w * 0.75;
  }
  return e;
}

// Collects the lines of text for the donut's hole, at most a headline and a caption. The font
// family goes back through the reference argument and is set even when no line results.
std::vector<CentreLine> centre_lines(const plv_json::Value& doc, const std::vector<Slice>& slices,
                                     std::string& family) {
  const plv_json::Value& c = doc::at(doc, {"pie", "centerLabel"});
  const plv_json::Value& series = doc::at(doc, "seriesLabels");
  family = std::string(
      first_text({&doc::at(c, "fontFamily"), &doc::at(series, "fontFamily")}).value_or("Arial"));
  const std::string colour(
      first_text({&doc::at(c, "fontColor"), &doc::at(series, "fontColor")}).value_or("#333333"));
  double total = 0;
  // The slices passed in exclude hidden and valueless rows, so both the total and the shares refer
  // to what is drawn.
  for (const Slice& s : slices) total += s.value;
  const auto [absolute, percentage] = formats(doc);

  std::string headline;
  const plv_json::Value& content = doc::at(c, "content");
  if (doc::text_is(content, "slice")) {
    std::size_t n = 0;
    if (const auto v = doc::number(doc::at(c, "slice"));
        v && std::isfinite(*v) && *v >= 0 && std::floor(*v) == *v) {
      // A huge number is replaced by the largest index instead of being cast, because converting a
      // double that does not fit is undefined. The bounds test below then rejects it.
      n = *v < 1e15 ? static_cast<std::size_t>(*v) : static_cast<std::size_t>(-1);
    }
    // This list leaves out blank rows but keeps hidden ones, so n is a position among the filled
    // rows. Slice::index differs, as it counts blank rows too.
    const auto all = rows(doc);
    if (n < all.size()) {
      const plv_json::Value& row = *all[n];
      const plv_json::Value* cell = row.is_array() && row.size() > 1 ? &row[1] : nullptr;
      const double v = numeric_value(cell);
      // An unreadable or infinite cell leaves the headline empty, and the line is then omitted.
      // With share chosen, a value of 30 in a total of 120 is formatted as 25.
      if (std::isfinite(v)) {
        if (doc::text_is(doc::at(c, "sliceMetric"), "share")) {
          if (total > 0) headline = bar::format_number(percentage, v / total * 100);
        } else {
          headline = bar::format_number(absolute, v);
        }
      }
    }
  } else if (doc::text_is(content, "custom")) {
    // Text made of white space alone trims to nothing and so gives no headline.
    headline =
        std::string(plv_base::utf8::trim_white_space(doc::text(doc::at(c, "text")).value_or("")));
  } else if (total > 0) {
    headline = bar::format_number(absolute, total);
  }
  const std::string caption(
      plv_base::utf8::trim_white_space(doc::text(doc::at(c, "caption")).value_or("")));

  std::vector<CentreLine> lines;
  // The headline is bold unless the document names another weight as text. The caption is the
  // reverse: normal unless it is set to bold.
  if (!headline.empty()) {
    const plv_json::Value& weight = doc::at(c, "fontWeight");
    lines.push_back({"headline", headline, colour, doc::number(doc::at(c, "fontSize")).value_or(20),
                     doc::text_is(weight, "bold") || !weight.is_string(),
                     doc::text_is(doc::at(c, "fontStyle"), "italic")});
  }
  if (!caption.empty()) {
    lines.push_back({"caption", caption,
                     std::string(doc::text(doc::at(c, "captionFontColor")).value_or(colour)),
                     doc::number(doc::at(c, "captionFontSize")).value_or(10),
                     doc::text_is(doc::at(c, "captionFontWeight"), "bold"),
                     doc::text_is(doc::at(c, "captionFontStyle"), "italic")});
  }
  // The order of this vector is the order from top to bottom in which centre_label stacks the
  // lines.
  if (doc::text_is(doc::at(c, "captionPosition"), "above"))
    std::reverse(lines.begin(), lines.end());
  return lines;
}

// Adds the centre text of a donut. It needs visible set to true explicitly and an inner radius
// above 0, so a plain pie gets none.
void centre_elements(const bar::Inputs& inputs, const std::vector<Slice>& slices,
                     const PieGeometry& g, std::vector<Element>& out) {
  const plv_json::Value& doc = inputs.chart.document;
  const plv_json::Value& c = doc::at(doc, {"pie", "centerLabel"});
  if (!doc::is_true(doc::at(c, "visible")) || !(g.inner > 0)) return;
  std::string family;
  const std::vector<CentreLine> lines = centre_lines(doc, slices, family);
  if (lines.empty()) return;
  auto placed = centre_label(inputs, lines, family, g.inner);
  // When both lines fit at no permitted size, the caption is given up and the headline is tried
  // again alone, starting from full size.
  if (!placed && lines.size() == 2) {
    const auto it = std::find_if(lines.begin(), lines.end(),
                                 [](const CentreLine& l) { return l.style == "headline"; });
    placed = centre_label(inputs, {it != lines.end() ? *it : lines.front()}, family, g.inner);
  }
  if (!placed) return;
  for (const PlacedLine& p : *placed) {
    Element e;
    e.id = "pieCenterLabel-" + p.line.style;
    e.kind = ElementKind::Other;
    // The offset is measured from the pie's centre to the middle of the line, so half the height
    // comes off. With cy 100, offset -10 and height 20 the top is 80 px, or 60 pt.
    e.bounds = scaled(g.cx - p.width * 0.5, g.cy + p.offset - p.height * 0.5, p.width, p.height);
    plv_json::Value style = plv_json::Value::object();
    style["fontFamily"] = family;
    // This size is already in points and includes the shrinking done by centre_label, so it must
    // not be multiplied by 0.75.
    style["fontSize"] = p.size;
    style["fontColor"] = p.line.colour;
    style["fontWeight"] = p.line.bold ? "bold" : "normal";
    style["fontStyle"] = p.line.italic ? "italic" : "normal";
    e.text = paint::text(p.line.text, style, "center");
    out.push_back(std::move(e));
  }
}

// Draws the labels beside the pie and their leaders. It measures each label into a seed, lets
// stack give the seeds a first position per quarter, then passes both to solve for the final
// callouts. Seeds and parts_map are filled together, so each seed has its parts under the same
// slice index.
void outside_elements(const bar::Inputs& inputs, const solver::Solved& frame, const PieLayout& laid,
                      std::vector<Element>& out) {
  const model::Chart& chart = inputs.chart;
  const plv_json::Value& doc = chart.document;
  if (!doc::is_true(doc::at(doc, {"seriesLabels", "visible"})) && laid.outside.empty()) return;
  const Fonts f = fonts(doc);
  // A label may take up to a fifth of the canvas width: 192 px on a canvas of 960. The place
  // function in the layout reserves room by the same fraction, so the two must change together.
  const double limit = chart.canvas_width * 0.2;
  std::vector<CalloutSeed> seeds;
  PartsMap parts_map;
  // The formats copy and resolve parts of the document: read once.
  const auto both = formats(doc);
  for (const Slice& s : laid.slices) {
    const auto [absolute, percentage] = numbers(both, s.value, s.percent);
    auto label_parts = outside_parts(doc, s, laid.outside, absolute, percentage);
    if (!label_parts) continue;
    const MeasuredLabel m = truncate_parts(inputs, *label_parts, f, limit);
    const auto [dx, dy] = explode(doc, s.index, s.start, s.end);
    seeds.push_back({dx, dy, m.width, m.height, s.index, s.start, s.end,
                     label_angle(doc, s.index, s.start, s.end)});
    // The parts are moved away here, so measuring has to come first.
    parts_map.emplace(s.index, std::move(*label_parts));
  }
  if (seeds.empty()) return;
  const Area area = drawable(chart, frame);
  const plv_json::Value& k = doc::at(doc, {"seriesLabels", "connector"});
  const std::string colour(doc::text(doc::at(k, "color")).value_or("#555555"));
  // The document gives the width in px. Without one, the connector is 1 px wide, which is 0.75 pt.
  const double width = doc::number(doc::at(k, "width")).has_value()
                           ? *doc::number(doc::at(k, "width")) * 0.75
                           : 0.75;
  // Connectors are shown unless visible is explicitly false. A missing setting counts as shown.
  const bool leaders_shown = !doc::is_false(doc::at(k, "visible"));
  const PieGeometry& g = laid.geometry;
  // The pair holds the left and right edges as x positions, not a position and a width.
  const auto stacked =
      stack(seeds, std::pair{area.left, area.left + area.width}, g.cx, g.cy, g.radius);
  // The plot size takes off the frame's side totals, whereas area takes off the four chart
  // paddings alone. The solver receives both.
  const double plot_width = chart.canvas_width - frame.left.total - frame.right.total;
  const double plot_height = chart.canvas_height - frame.top.total - frame.bottom.total;
  const auto callouts =
      solve(inputs, seeds, parts_map, stacked, plot_width, plot_height, g, area, f);
  const plv_json::Value& series_style = doc::at(doc, "seriesLabels");
  for (const Callout& c : callouts) {
    double length = 0;
    for (std::size_t i = 1; i < c.leader.size(); ++i) {
      length += std::hypot(c.leader[i].first - c.leader[i - 1].first,
                           c.leader[i].second - c.leader[i - 1].second);
    }
    // The length is the sum over the leader's legs. Legs of 6 and 3 px make 9, so no leader is
    // drawn, but the label itself still is. Reaching 10 also proves the leader has at least two
    // points, which makes the front() calls below valid.
    if (length >= 10 && leaders_shown) {
      Element e;
      e.id = "pieLeader-" + std::to_string(c.index);
      e.kind = ElementKind::Line;
      e.series = static_cast<std::uint32_t>(c.index);
      double x0 = c.leader.front().first;
      double y0 = c.leader.front().second;
      double x1 = x0;
      double y1 = y0;
      std::vector<PathSeg> path;
      for (const auto& [x, y] : c.leader) {
        x0 = std::fmin(x0, x);
        y0 = std::fmin(y0, y);
        x1 = std::fmax(x1, x);
        y1 = std::fmax(y1, y);
        // The first point has to open the path with a move; the later ones draw lines from it.
        path.push_back(path.empty() ? PathSeg::move(x, y) : PathSeg::line(x, y));
      }
      scale_path(path);
      e.bounds = scaled(x0, y0, x1 - x0, y1 - y0);
      e.path = std::move(path);
      e.stroke = paint::paint(colour);
      e.stroke_width_pt = width;
      out.push_back(std::move(e));
    }
    Element label;
    label.id = "seriesLabel-" + std::to_string(c.index);
    label.kind = ElementKind::DataLabel;
    label.series = static_cast<std::uint32_t>(c.index);
    label.bounds = scaled(c.x, c.y, c.width, c.height);
    // Text on the right of the pie is left-aligned and the reverse, so each label's text starts at
    // the side facing the pie.
    label.text = paint::text(c.text, series_style, c.right ? "left" : "right");
    out.push_back(std::move(label));
  }
}

}  // namespace

// Appends an arc as quadratic segments of up to 30 degrees each. It adds no move, so the path must
// already end at the arc's start. When to is smaller than from, the step is negative and the arc
// runs anticlockwise, which slice_element uses for the inner rim.
void arc(std::vector<PathSeg>& path, std::pair<double, double> centre, double from, double to,
         double radius) {
  // The span is counted in units of 30 degrees. An arc of 100 degrees gives 3.33 and so 4 segments
  // of 25 degrees, while a zero span still gives one segment.
  const double span = std::fabs(to - from) / (kPi / 6);
  // A NaN or infinite span (a document with an infinite value) draws one
  // segment rather than an unbounded number of them.
  const double count = std::isfinite(span) ? std::max(std::ceil(span), 1.0) : 1.0;
  // The cap is applied before the cast, so the count always fits the integer type and the loop
  // stays bounded.
  const auto n = static_cast<std::size_t>(std::min(count, 1e6));
  const double step = (to - from) / static_cast<double>(n);
  // The tangents at both ends of a segment meet at radius / cos(half step), on the line through
  // its middle angle. Using that point as the control keeps neighbouring segments smooth at their
  // joins.
  const double f = std::cos(step * 0.5);
  const auto [cx, cy] = centre;
  for (std::size_t g = 0; g < n; ++g) {
    // Angles are computed from the segment number instead of being added up, so rounding errors do
    // not build up along the arc.
    const double a = from + step * static_cast<double>(g);
    const double b = from + step * static_cast<double>(g + 1);
    const double mid = (a + b) * 0.5;
    path.push_back(PathSeg::quad(cx + (radius / f) * std::sin(mid),
                                 cy - (radius / f) * std::cos(mid), cx + radius * std::sin(b),
                                 cy - radius * std::cos(b)));
  }
}

// Finds the largest scale, in steps of 5%, at which all lines fit inside the hole. Gives nullopt
// if none does before the text becomes smaller than 8 pt.
std::optional<std::vector<PlacedLine>> centre_label(const bar::Inputs& inputs,
                                                    const std::vector<CentreLine>& lines,
                                                    std::string_view family, double inner) {
  if (lines.empty()) return std::nullopt;
  // The text must stay within 88% of the inner radius, which keeps it clear of the ring.
  const double room = inner * 0.88;
  const auto headline = std::find_if(lines.begin(), lines.end(),
                                     [](const CentreLine& l) { return l.style == "headline"; });
  const double e = headline != lines.end() ? headline->size : lines.front().size;
  // The test is negated so that a NaN size is turned away too.
  if (!(e >= 8)) return std::nullopt;
  // Each round takes 5% off the scale, so at most 20 rounds reach e x s < 8.
  for (double s = 1; e * s >= 8; s = s - 0.05) {
    std::vector<PlacedLine> placed;
    double total = 0;
    double max_h = 0;
    for (const CentreLine& line : lines) {
      // Line sizes are in points, and the factor 1.333 turns them into px for measuring.
      const auto [w, h] = measure(inputs, line.text, line.size * s * 1.333, family);
      placed.push_back({line, line.size * s, 0, w, h});
      total += h;
      max_h = std::max(max_h, h);
    }
    // Two lines are set apart by 15% of the taller one, and a single line has no gap.
    const double gap = lines.size() >= 2 ? max_h * 0.15 : 0;
    total += static_cast<double>(lines.size() - 1) * gap;
    // The block is centred on 0. Heights of 20 and 10 with a gap of 3 total 33, so the top is
    // -16.5 and the line middles land at -6.5 and 11.5.
    double top = -total / 2;
    bool fits = true;
    for (PlacedLine& p : placed) {
      p.offset = top + p.height / 2;
      top = top + p.height + gap;
      // u is the distance from the centre to the line's farther edge, where the circle is
      // narrowest for that line. With room 50 and u 30 the chord is 80 px, the widest text
      // allowed. Testing u < room first keeps the square root real.
      const double u =
          std::max(std::fabs(p.offset - p.height / 2), std::fabs(p.offset + p.height / 2));
      if (!(u < room && p.width <= 2 * std::sqrt(room * room - u * u))) fits = false;
    }
    if (fits) {
      for (const PlacedLine& p : placed) {
        // The loop watches the headline's size, so a smaller caption can drop below 8 pt while the
        // headline is still large enough: 10 pt at a scale of 0.75 is 7.5. Further rounds would
        // shrink it more, so the search ends here.
        if (p.size < 8) return std::nullopt;
      }
      return placed;
    }
  }
  return std::nullopt;
}

// Produces the chart's elements in a fixed order: all slices, the values inside them, the centre
// text, then the outside labels with their leaders. The layout is computed once and shared by all
// four steps.
std::vector<Element> draw(const bar::Inputs& inputs, const solver::Solved& frame) {
  std::vector<Element> out;
  const PieLayout laid = layout(inputs, frame);
  const PieGeometry& g = laid.geometry;
  // A radius that is zero, negative or NaN gives an empty scene, as does a chart without slices.
  if (!(g.radius > 0) || laid.slices.empty()) return out;
  const plv_json::Value& doc = inputs.chart.document;
  for (const Slice& s : laid.slices) out.push_back(slice_element(doc, s, g));
  for (const Slice& s : laid.slices) {
    const InsideValue v = inside_value(inputs, s, g);
    const auto* box = std::get_if<InsideBox>(&v);
    // A slice with no value text, or whose value did not fit, gets no inside label. The second
    // kind is handled by outside_elements.
    if (box == nullptr) continue;
    const auto [dx, dy] = explode(doc, s.index, s.start, s.end);
    const std::string colour = paint::series_colour(doc, s.index);
    Element e;
    e.id = "dataLabel-0-" + std::to_string(s.index);
    e.kind = ElementKind::DataLabel;
    e.series = static_cast<std::uint32_t>(s.index);
    e.category = 0;
    // The box is relative to the pie's centre, so the slice's explosion is added to keep the label
    // on a slice that is pulled out.
    e.bounds = scaled(g.cx + dx + box->x, g.cy + dy + box->y, box->width, box->height);
    e.fill = paint::paint(colour);
    e.text = paint::text(box->text, doc::at(doc, {"annotations", "dataLabels"}), "center");
    // This must follow the creation of the text, since it replaces the colour taken from the label
    // style with one that contrasts with the slice.
    e.text->color = details::contrasting(colour);
    out.push_back(std::move(e));
  }
  centre_elements(inputs, laid.slices, g, out);
  outside_elements(inputs, frame, laid, out);
  return out;
}

}  // namespace plv_pptx_engine::pie
