/*
 * Reserves room for horizontal or vertical level lines and draws them with their labels. edges
 * runs on the chart inputs and reports the space labels need at either end; draw runs on the
 * finished layout and looks up the bands kept under the levelLine edge names. Both go through
 * lines_of, place, font, secondary, effective and text, so a change to one of these affects the
 * reserved room as well as the drawing. The JSON pointers handed around belong to the chart's
 * document.
 */
#include "plv_pptx_engine/level_lines/level_lines.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "plv_pptx_engine/annotations/geo.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/values_secondary.h"
#include "plv_pptx_engine/details/number_spec.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/colour.h"
#include "units.h"

namespace plv_pptx_engine::level_lines {
namespace {

namespace doc = plv_pptx_engine::document;
// Upper limit on the moves of one label in draw, so a crowded slot cannot keep the loop running.
// After the last move the label stays where it is.
constexpr std::size_t kMaxPushes = 10;

// Prefers the recorded height of the text; without one it estimates 1.07 times the font size, so
// 13.33 gives 14.
double label_height(const bar::Measured& measured, const std::string& text, double px) {
  const auto recorded = measured.bbox(text, px);
  return recorded ? *recorded : std::round(px * 1.07);
}

// The reserved band's centre, measured from its own canvas edge; nothing
// when the band is missing or empty.
std::optional<double> band_centre(const bar::Stack& stack, std::string_view name) {
  const bar::Span s = stack.get(name);
  if (!(s.size > 0)) return std::nullopt;
  return (s.start + s.end) / 2;
}

}  // namespace

// Lists the lines in the document's iteration order, with pointers into its JSON. Entries without
// a finite value are left out, which also removes the shared fontFamily that sits in the same
// object as the lines.
std::vector<std::pair<std::string, const plv_json::Value*>> lines_of(const model::Chart& chart) {
  std::vector<std::pair<std::string, const plv_json::Value*>> out;
  const plv_json::Value* lines = doc::path(&chart.document.get(), {"annotations", "levelLines"});
  if (lines == nullptr || !lines->is_object()) return out;
  for (auto it = lines->begin(); it != lines->end(); ++it) {
    const auto v = doc::number(doc::member(&it.value(), "value"));
    if (!v || !std::isfinite(*v)) continue;
    out.emplace_back(it.key(), &it.value());
  }
  return out;
}

// The line's own family wins over the one shared by all lines, and Arial is the last resort. The
// size is in points; callers multiply by 1.333 to get pixels.
std::pair<double, std::string> font(const model::Chart& chart, const plv_json::Value& line) {
  std::string family = "Arial";
  if (auto own = doc::string(doc::member(&line, "labelFontFamily"))) {
    family = *own;
  } else if (auto shared = doc::string(
                 doc::path(&chart.document.get(), {"annotations", "levelLines", "fontFamily"}))) {
    family = *shared;
  }
  const auto size = doc::number(doc::member(&line, "labelFontSize"));
  return {size ? *size : 10.0, family};
}

// Yields the secondary axis values only if the chart has that axis, the line names it and the axis
// is enabled. Nothing means the line is measured on the primary axis.
std::optional<bar::Values> secondary(const model::Chart& chart, const plv_json::Value& line) {
  const plv_json::Value* axis = chart.secondary_axis();
  if (axis == nullptr) return std::nullopt;
  const auto range = doc::string(doc::member(&line, "rangeAxis"));
  if (!range || *range != "secondaryRange") return std::nullopt;
  if (!doc::is_true(doc::member(axis, "enabled"))) return std::nullopt;
  return bar::secondary_values_in(chart, std::nullopt);
}

// Picks the number format in order: the line's own specification, the secondary axis for a line
// that names it, then the labels of the primary axis. If none applies, the value is formatted with
// an empty JSON value.
std::string text(const model::Chart& chart, const plv_json::Value& line, double value) {
  const plv_json::Value* spec = doc::member(&line, "labelNumberFormatSpec");
  plv_json::Value format;
  const auto range = doc::string(doc::member(&line, "rangeAxis"));
  if (spec != nullptr && spec->is_object()) {
    format = details::resolve_spec(chart.document, *spec, "");
  } else if (chart.secondary_axis() != nullptr && range && *range == "secondaryRange") {
    format = bar::secondary_format(*chart.secondary_axis());
  } else if (const plv_json::Value* f =
                 doc::path(&chart.primary_axis(), {"labels", "numberFormat"})) {
    format = *f;
  }
  return bar::format_number(format, value);
}

// Returns the value held within the axis range, followed by the upper end of that range. The
// bounds may come in either order; they are sorted first because std::clamp requires low before
// high. A value of 150 with bounds 100 and 0 gives 100 and 100, and a missing value is treated as
// 0.
std::pair<double, double> effective(const plv_json::Value& line, double a, double b) {
  const auto v = doc::number(doc::member(&line, "value"));
  const double lo = std::min(a, b);
  const double hi = std::max(a, b);
  return {std::clamp(v ? *v : 0.0, lo, hi), hi};
}

// Decides whether a label sits at the start, at the end or at a numbered position between them.
Place place(const model::Chart& chart, const plv_json::Value& line) {
  const std::vector<std::size_t> cluster = chart.cluster_series();
  const bool slotted =
      chart.stacking == model::Stacking::Clustered && !chart.horizontal && cluster.size() >= 2;
  // Upright clusters of 3 series have 4 positions per category, so 4 categories end at index 16.
  // The numbering has to agree with the one edges_at uses for level arrows.
  const double per = slotted ? static_cast<double>(cluster.size() + 1) : 2.0;
  const double n = static_cast<double>(chart.categories.size()) * per;
  const auto index = doc::number(doc::member(&line, "labelPositionIndex"));
  if (index && *index >= 0) {
    // The fraction is dropped first, so 16.8 still means the end when n is 16. An index of 17
    // matches none of the cases and falls through to the default side below.
    const double i = std::trunc(*index);
    if (i == 0) return Place{Place::Kind::Start, 0};
    if (i == n) return Place{Place::Kind::End, 0};
    if (i < n) return Place{Place::Kind::Interior, static_cast<std::size_t>(i)};
  }
  // By default the label goes to the side away from the primary value axis: to the end if that
  // axis is on the left, to the start if it is on the right. With neither it goes to the end.
  const auto left_id = doc::string(doc::path(&chart.document.get(), {"axes", "left", "id"}));
  if (left_id && *left_id == "primaryRange") return Place{Place::Kind::End, 0};
  const auto right_id = doc::string(doc::path(&chart.document.get(), {"axes", "right", "id"}));
  if (right_id && *right_id == "primaryRange") return Place{Place::Kind::Start, 0};
  return Place{Place::Kind::End, 0};
}

plv_pptx_scene::Edges edges(const bar::Inputs& inputs) {
  const model::Chart& chart = inputs.chart;
  plv_pptx_scene::Edges room;
  for (const auto& [key, line] : lines_of(chart)) {
    const Place p = place(chart, *line);
    // An interior label lies over the plot and takes no room at the edges.
    if (p.kind == Place::Kind::Interior) continue;
    const auto [size, family] = font(chart, *line);
    const double px = 1.333 * size;
    const bool start = p.kind == Place::Kind::Start;
    if (chart.horizontal) {
      // Only the height matters in a horizontal chart, so a single digit is measured instead of
      // the label itself.
      const double h = label_height(inputs.measured, "0", px);
      // The 3 is the box margin of 1.5 above and below that draw adds around the text.
      const double need = std::ceil(h + 3 + 1 + 10);
      double& edge = start ? room.top : room.bottom;
      edge = std::max(edge, need);
    } else {
      double lo = inputs.value_min;
      double hi = inputs.value_max;
      // A line on the secondary axis is held to that axis's range, which can change its text and
      // so its width.
      if (auto sec = secondary(chart, *line)) {
        lo = sec->min;
        hi = sec->max;
      }
      const double value = effective(*line, lo, hi).first;
      const double w = inputs.text_w(text(chart, *line, value), family, px);
      // The 6 is the margin of 3 on either side of the text in draw; a change there has to be
      // repeated here. A text 30.2 wide asks for 48.
      const double need = std::ceil(w + 6 + 1 + 10);
      double& edge = start ? room.left : room.right;
      // All lines at one side share a single band, so the widest label decides.
      edge = std::max(edge, need);
    }
  }
  room.left = std::floor(room.left + 0.5);
  room.right = std::floor(room.right + 0.5);
  room.top = std::floor(room.top + 0.5);
  room.bottom = std::floor(room.bottom + 0.5);
  return room;
}

// Gives the coordinates along the category axis that position indices refer to. The order of
// sources matches edges_at for level arrows: variable widths, then points, then evenly spaced
// bands.
std::vector<double> label_positions(const seed::Laid& laid) {
  const model::Chart& chart = laid.chart;
  const solver::Solved& s = laid.solved;
  const bool h = chart.horizontal;
  const double c = h ? s.plot.y : s.plot.x;
  const double length = h ? s.plot.h : s.plot.w;
  const std::size_t n = chart.categories.size();
  if (n == 0) return {};
  const bar::Stack& first = h ? s.top : s.left;
  const bar::Stack& last = h ? s.bottom : s.right;
  if (auto v = annotations::variable_width_snaps(chart, first, last, c, c + length)) return *v;
  if (auto v = annotations::point_snaps(chart, first, last, c, c + length)) return *v;
  const double p = chart.bar_padding;
  const double step = length / static_cast<double>(std::max<std::size_t>(n, 1));
  std::vector<double> starts;
  starts.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Each band is centred in its step: two categories over 100 with padding 0.5 start at 12.5 and
    // 62.5 and are 25 wide.
    starts.push_back(c + p * step / 2 + static_cast<double>(i) * step);
  }
  const double width = (1 - p) * step;
  return h ? annotations::spine_positions_h(chart, starts, first, last, width)
           : annotations::spine_positions(chart, starts, first, last, width);
}

// Returns one drawing for each line inside the plot, followed by one for its label unless that is
// switched off. Positions are settled for all lines first, because labels can push each other.
std::vector<annotations::Drawn> draw(const seed::Laid& laid, const bar::Inputs& inputs) {
  const model::Chart& chart = laid.chart;
  const solver::Solved& s = laid.solved;
  const bool h = chart.horizontal;
  const double W = chart.canvas_width;
  const double H = chart.canvas_height;
  const double left = s.left.total;
  const double right = W - s.right.total;
  const double top = s.top.total;
  const double bottom = H - s.bottom.total;
  const std::vector<double> positions = label_positions(laid);

  struct Line {
    std::string key;
    const plv_json::Value* json = nullptr;
    Place place;
    double value = 0;
    double position = 0;
    double shift = 0;
  };
  std::vector<Line> kept;
  for (const auto& [key, json] : lines_of(chart)) {
    Line l;
    l.key = key;
    l.json = json;
    l.place = place(chart, *json);
    // Horizontal charts always measure level lines on the primary values.
    const auto sec = h ? std::nullopt : secondary(chart, *json);
    const bar::Values& axis = sec ? *sec : laid.values;
    l.value = effective(*json, axis.min, axis.max).first;
    if (h) {
      l.position = left + axis.offset(l.value, right - left);
      // A line that still falls outside the plot is dropped here with its label, so it takes no
      // part in the spacing below either.
      if (l.position < left || l.position > right) continue;
    } else {
      // Canvas coordinates grow downwards, so values are measured up from the bottom.
      l.position = bottom - axis.offset(l.value, bottom - top);
      if (l.position < top || l.position > bottom) continue;
    }
    kept.push_back(std::move(l));
  }

  // Labels sharing a slot are pushed apart along the value axis.
  const double min_gap = h ? 34 : 20;
  // The step is larger than the minimum gap, so one move always clears the label that caused it.
  const double step = h ? 36 : 22;
  // Sorting indices lets labels be placed in order of position while kept, and with it the output,
  // stays in document order.
  std::vector<std::size_t> order(kept.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return kept[a].position < kept[b].position;
  });
  // Start and end are one slot each. Interior labels are keyed by rounded coordinate and not by
  // index, so two indices that fall on the same spot still avoid each other.
  auto slot_of = [&](const Line& l) -> std::pair<int, double> {
    if (l.place.kind == Place::Kind::Start) return {0, 0};
    if (l.place.kind == Place::Kind::End) return {1, 0};
    const double x = l.place.index < positions.size() ? positions[l.place.index] : 0;
    return {2, std::floor(x + 0.5)};
  };
  std::map<std::pair<int, double>, std::vector<double>> slots;
  for (std::size_t i : order) {
    Line& l = kept[i];
    std::vector<double>& taken = slots[slot_of(l)];
    double at = l.position;
    // In an upright chart, lines at 100, 105 and 110 in one slot get labels at 100, 122 and 144:
    // the third first meets 100, moves to 122, finds that taken and moves on.
    for (std::size_t push = 0; push < kMaxPushes; ++push) {
      auto near = std::find_if(taken.begin(), taken.end(),
                               [&](double q) { return std::abs(at - q) < min_gap; });
      if (near == taken.end()) break;
      at = *near + step;
    }
    // Only the label moves; the line keeps its true position, as draw uses the shift for the label
    // alone.
    l.shift = at - l.position;
    taken.push_back(at);
  }

  // Centres of the reserved edge bands along the category axis.
  std::optional<double> start_band;
  std::optional<double> end_band;
  if (h) {
    start_band = band_centre(s.top, "levelLineTopEdge");
    // band_centre measures from the band's own canvas edge, so on the far side it has to be turned
    // into a canvas coordinate.
    if (auto c = band_centre(s.bottom, "levelLineBottomEdge")) end_band = H - *c;
  } else {
    start_band = band_centre(s.left, "levelLineLeftEdge");
    if (auto c = band_centre(s.right, "levelLineRightEdge")) end_band = W - *c;
  }
  // Without categories there are no positions, and the ends fall back to 2 inside the canvas.
  const double first_pos = positions.empty() ? 2 : positions.front();
  const double last_pos = positions.empty() ? W - 2 : positions.back();

  std::vector<annotations::Drawn> out;
  for (const Line& l : kept) {
    const plv_json::Value& json = *l.json;
    double from = h ? top : left;
    double to = h ? bottom : right;
    if (l.place.kind == Place::Kind::Start) {
      // A line runs into the reserved band to its centre, where its label sits. Without a band it
      // stops at the plot edge in a horizontal chart, or at the first or last position in an
      // upright one.
      from = start_band ? *start_band : (h ? from : first_pos);
    } else if (l.place.kind == Place::Kind::End) {
      to = end_band ? *end_band : (h ? to : last_pos);
    }
    const auto colour = doc::string(doc::member(&json, "color"));
    const auto paint = paint::paint(colour ? *colour : "#000000");
    const auto wv = doc::number(doc::member(&json, "width"));
    const double width = wv ? *wv : 1.5;
    const auto [size, family] = font(chart, json);

    annotations::Builder line("hll-line-" + l.key, paint, width, family);
    const double x1 = h ? l.position : from;
    const double y1 = h ? from : l.position;
    const double x2 = h ? l.position : to;
    const double y2 = h ? to : l.position;
    if (width > 0) {
      std::optional<std::vector<double>> dash;
      const auto dash_text = doc::string(doc::member(&json, "dashArray"));
      if (dash_text) {
        dash = paint::dash_in_widths(*dash_text, width);
        // A pattern with no positive length would draw nothing sensible, so it is discarded and
        // the line is drawn without dashes.
        if (dash && std::none_of(dash->begin(), dash->end(), [](double d) { return d > 0; })) {
          dash.reset();
        }
      }
      line.line("line", x1, y1, x2, y2, dash, width);
    } else {
      // A line of zero width is not drawn but still counts towards the bounds of its drawing.
      line.include(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    }
    out.push_back(std::move(line).done());

    if (doc::is_false(doc::member(&json, "labelVisible"))) continue;
    const double across = l.position + l.shift;
    double along = 0;
    if (l.place.kind == Place::Kind::Interior) {
      along = l.place.index < positions.size() ? positions[l.place.index] : 0;
      // std::clamp needs its bounds in order, hence the min and max. The clamp keeps the label
      // within the plot even when its index has no position and 0 was used.
      along = h ? std::clamp(along, std::min(top, bottom), std::max(top, bottom))
                : std::clamp(along, std::min(left, right), std::max(left, right));
    } else if (l.place.kind == Place::Kind::Start) {
      along = start_band ? *start_band : (h ? top + 8 : first_pos);
    } else {
      along = end_band ? *end_band : (h ? bottom - 8 : last_pos);
    }
    const std::string label = text(chart, json, l.value);
    const double px = 1.333 * size;
    const double tw = inputs.text_w(label, family, px);
    const double th = label_height(laid.measured, label, px);
    const double cx = h ? across : along;
    const double cy = h ? along : across;
    annotations::Builder box("hll-label-" + l.key, paint, 0.75 / kPt, family);
    // These margins, 3 at the sides and 1.5 above and below, are the ones edges allows for.
    const double bx0 = cx - (tw / 2 + 3);
    const double by0 = cy - (th / 2 + 1.5);
    const double bx1 = cx + (tw / 2 + 3);
    const double by1 = cy + (th / 2 + 1.5);
    box.include(bx0, by0, bx1, by1);
    if (!doc::is_false(doc::member(&json, "labelBackground"))) {
      plv_pptx_scene::Element pill = box.element("pill", bx0, by0, bx1, by1);
      pill.fill = paint::paint("#FFFFFF");
      pill.stroke = paint;
      pill.stroke_width_pt = 0.75;
      pill.corner_pt = 2.25;
      // The background is pushed before the text, so the text follows it in the element order.
      box.push(std::move(pill));
    }
    plv_pptx_scene::Element t =
        box.element("text", cx - tw / 2, cy - th / 2, cx + tw / 2, cy + th / 2);
    plv_pptx_scene::Text content;
    content.content = label;
    content.font_family = family;
    content.size_pt = size;
    const auto fc = doc::string(doc::member(&json, "labelFontColor"));
    // A missing colour and one that css_colour cannot resolve both end up as black.
    std::optional<std::string> css = fc ? paint::css_colour(*fc) : std::nullopt;
    content.color = css ? *css : "#000000";
    content.align = "center";
    content.bold = false;
    content.italic = false;
    t.text = std::move(content);
    box.push(std::move(t));
    out.push_back(std::move(box).done());
  }
  return out;
}

}  // namespace plv_pptx_engine::level_lines
