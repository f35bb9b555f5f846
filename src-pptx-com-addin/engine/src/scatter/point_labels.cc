/*
 * Builds the data labels of scatter points and the leader lines that tie moved labels to their
 * markers. Points come in one at a time through add_point, which records the marker as an obstacle
 * and queues a measured label; place then lays out the whole queue at once, because labels must
 * avoid markers added after them. So place belongs after the last add_point, and it empties the
 * queue. Layout works in pixels around label centres, and the elements handed out are in points.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "element_ids.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/text_box_layout.h"
#include "plv_pptx_engine/details/chart_leaders.h"
#include "plv_pptx_engine/details/label_geometry.h"
#include "plv_pptx_engine/details/label_text.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/label_cap/label_cap.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/border.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/markers.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/scatter/details.h"
#include "plv_pptx_engine/scatter/point_labels.h"

namespace plv_pptx_engine::scatter {

namespace doc = plv_pptx_engine::document;
using label_placement::Label;
using label_placement::ManualOffset;
using label_placement::Obstacle;
using label_placement::State;
using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::ElementKind;

namespace {

constexpr std::uint8_t kMarkerObstacle = 2;
constexpr std::uint8_t kTextBoxObstacle = 4;

const Value& data_labels(const Value& document) {
  return doc::at(document, {"annotations", "dataLabels"});
}

// A point's override can hide its label but cannot switch one on. Otherwise the chart setting
// decides, either as one flag or as an array by series, where a series beyond the array's end has
// no label.
bool labelled(const Value& document, const model::ScatterPoint& p) {
  if (doc::is_false(doc::at(label_override(document, p.index), "visible"))) return false;
  const Value& visible = doc::at(data_labels(document), "visible");
  if (doc::is_true(visible)) return true;
  return visible.is_array() && p.series_index < visible.size() &&
         doc::is_true(visible[p.series_index]);
}

bool has_word(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// A label background that lets the marker show through: the text colour then
// follows the marker under the label.
bool see_through(const Value& background) {
  const std::optional<std::string_view> t = doc::text(background);
  if (!t) return true;
  // The prefix includes the closing bracket, so the match needs an alpha of exactly 0.
  return *t == "transparent" || t->starts_with("rgba(250, 250, 250, 0)");
}

}  // namespace

// Numbers appear in the order x, y, size whatever order the document lists them in, and non-finite
// ones are skipped. With name, x and y wanted, a point "A" at 3 and 4 reads "A (3, 4)" under a
// plain format. A missing list means the name alone, while an empty list gives empty text and so
// no label.
std::string label_text(const Value& document, const model::ScatterPoint& p) {
  std::vector<std::string> content;
  const Value& listed = doc::at(document, {"scatter", "labelContent"});
  if (listed.is_array()) {
    for (const Value& item : listed) {
      if (const auto t = doc::text(item)) content.emplace_back(*t);
    }
  } else {
    content.emplace_back("name");
  }
  const Value& format = doc::at(data_labels(document), "numberFormat");
  std::string joined;
  const std::pair<std::string_view, double> parts[] = {{"x", p.x}, {"y", p.y}, {"size", p.size}};
  for (const auto& part : parts) {
    if (!has_word(content, part.first) || !std::isfinite(part.second)) continue;
    if (!joined.empty()) joined += ", ";
    joined += bar::format_number(format, part.second);
  }
  if (!has_word(content, "name")) return joined;
  if (joined.empty()) return p.name;
  if (p.name.empty()) return joined;
  return p.name + " (" + joined + ")";
}

PointLabels::PointLabels(const seed::Laid& laid, const bar::Inputs& inputs)
    : laid_(laid), inputs_(inputs) {}

// The marker is recorded before the tests for a label, so unlabelled points still push other
// labels away.
void PointLabels::add_point(const model::ScatterPoint& p, double r, double cx, double cy,
                            const std::optional<Disc>& disc) {
  if (disc) discs_.push_back(*disc);
  // Tiny markers are treated as 2 px in radius, and 3 px of air is added, so the blocked square
  // reaches at least 5 px from the centre.
  const double half = std::fmax(r, 2) + 3;
  // Taken before the push, this is the index the marker is about to get, which lets the label
  // refer to its own obstacle.
  const std::size_t own = obstacles_.size();
  obstacles_.push_back({p.index, {cx - half, cy - half, cx + half, cy + half}, kMarkerObstacle});

  const Value& doc = laid_.chart.document;
  if (!labelled(doc, p)) return;
  std::string text = label_text(doc, p);
  if (text.empty()) return;

  const Value& ov = label_override(doc, p.index);
  const Value& settings = data_labels(doc);
  double pt = 11;
  if (const auto n = doc::number(doc::at(ov, "fontSize"))) {
    pt = *n;
  } else if (const auto n2 = doc::number(doc::at(settings, "fontSize"))) {
    pt = *n2;
  }
  std::string family = "Arial";
  if (const auto t = doc::text(doc::at(ov, "fontFamily"))) {
    family = *t;
  } else if (const auto t2 = doc::text(doc::at(settings, "fontFamily"))) {
    family = *t2;
  }
  const double px = pt * 1.333;

  const double tw = inputs_.text_w(text, family, px);
  const std::optional<double> recorded_h = inputs_.measured.bbox(text, px);
  // Without a recorded height the estimate for 11 pt text is 14.663 * 1.07, rounded to 16 px.
  const double th = recorded_h ? *recorded_h : std::round(px * 1.07);
  const double w = tw + 4;
  const double h = th + 4;

  Pending item;
  Label& label = item.label;
  const double R = std::fmax(r, 2);
  label.mark = plv_pptx_scene::Edges{cx - R, cy - R, cx + R, cy + R};
  label.shape = label_placement::MarkShape::round(R);
  label.own_obstacle = own;
  label.slot = p.index;
  label.anchor = {cx, cy};
  label.w = w;
  label.h = h;
  // The label starts centred in the marker when half its diagonal fits inside the radius less 2.5
  // px. A 20 by 12 label has a half diagonal of 11.7, so it needs a radius of about 14.2.
  // Otherwise it starts above, with 4 px between its lower edge and the marker.
  const bool fits = std::hypot(w / 2, h / 2) <= std::fmax(R - 2.5, 0);
  label.start = label_placement::StartOffset{0, fits ? 0 : -(R + h / 2 + 4), !fits};
  // The fixed radii would be too small for big markers or long labels, so four more grow with
  // both. Radius 30 and a 40 by 20 label give 58, 68, 78 and 94.
  const double D = std::ceil(R + std::fmax(w / 2, h / 2) + 8);
  std::vector<double> rings = {0,   24,  32,  40, 50,     62,     78,    96,
                               112, 128, 148, D,  D + 10, D + 20, D + 36};
  std::sort(rings.begin(), rings.end());
  // A grown radius can equal a fixed one, such as the 78 above. Unique drops neighbours alone, so
  // the list has to be sorted first.
  rings.erase(std::unique(rings.begin(), rings.end()), rings.end());
  label.ring_radii = std::move(rings);
  const std::optional<double> recorded_y =
      details::measured_box_y(inputs_.measured, {"ScatterRenderer"}, text);
  // Estimates the top of the text box relative to the label's centre when no measurement was
  // recorded. At 14.663 px it is -(13 - 3.8), about -9.2; adding half the 16 px text height leaves
  // the box about 1.2 px above the centre.
  const double y0 = recorded_y ? *recorded_y : -(std::round(px * 0.905) + px * -0.519 * 0.5);
  const double oy = y0 + (h - 4) * 0.5;
  label.box_offset = {0, oy};
  label.kind = 0;

  const plv_pptx_scene::Rect& plot = laid_.solved.plot;
  item.offset = label_placement::manual_offset(doc::at(ov, "manualPlacement"), plot.w, plot.h);

  Element& e = item.element;
  e.id = id_of("dataLabel-", p.index, "-", p.series_index);
  e.kind = ElementKind::DataLabel;
  e.side = std::nullopt;
  e.series = static_cast<std::uint32_t>(p.series_index);
  e.category = static_cast<std::uint32_t>(p.index);
  // Only the size is known here; place sets the position. The text is moved into the element next,
  // so measuring has to come before this point.
  e.bounds = {0, 0, w * 0.75, h * 0.75};
  e.text = paint::text(std::move(text), settings, "center");
  e.text->size_pt = pt;
  e.text->font_family = family;
  if (const auto colour_text = doc::text(doc::at(ov, "fontColor"))) {
    // A font colour that cannot be parsed leaves the colour from the general settings in place.
    if (std::optional<std::string> colour = paint::css_colour(*colour_text)) {
      e.text->color = std::move(*colour);
    }
  }
  std::optional<std::string_view> backdrop = doc::text(doc::at(ov, "backgroundColor"));
  if (!backdrop) backdrop = doc::text(doc::at(settings, "backgroundColor"));
  paint::point_label_backdrop(e, backdrop);

  // The text colour may follow the marker only if the point has no font colour of its own.
  item.contrast =
      doc::at(ov, "fontColor").is_null() && see_through(doc::at(settings, "backgroundColor"));
  item.cx = cx;
  item.cy = cy;
  item.R = R;
  item.oy = oy;
  pending_.push_back(std::move(item));
}

// Appends to the output in the order labels are handled, a leader just before its label. Labels
// cut by the cap are still handed out, but invisible, and take no part in the layout.
void PointLabels::place(std::vector<Element>& out) {
  const model::Chart& chart = laid_.chart;
  const plv_pptx_scene::Rect& plot = laid_.solved.plot;
  for (const bar::TextBoxLayout& box : bar::text_box_layout(chart, laid_.measured, plot)) {
    // Text boxes block labels with a 4 px margin on each side.
    obstacles_.push_back({std::nullopt,
                          {box.x - 4, box.y - 4, box.x + box.w + 4, box.y + box.h + 4},
                          kTextBoxObstacle});
  }

  label_cap::Split<Pending> split =
      label_cap::split(std::move(pending_),
                       [](const Pending& item) -> const std::string& { return item.element.id; });
  pending_.clear();
  for (Pending& dropped : split.left_out) {
    dropped.element.visible = false;
    out.push_back(std::move(dropped.element));
  }
  if (split.kept.empty()) return;

  // Labels, offsets and the returned states are matched by index, so the three must keep the order
  // of the kept items.
  std::vector<Label> labels;
  std::vector<ManualOffset> offsets;
  labels.reserve(split.kept.size());
  offsets.reserve(split.kept.size());
  for (const Pending& item : split.kept) {
    labels.push_back(item.label);
    offsets.push_back(item.offset);
  }
  const double left = plot.x;
  const double top = plot.y;
  const double right = plot.x + plot.w;
  const double bottom = plot.y + plot.h;
  const std::vector<State> states = label_placement::layout_labels_with_manual(
      labels, offsets, obstacles_, {left, top, right, bottom}, label_placement::Preset::scatter(),
      chart.canvas_width, chart.canvas_height);

  const Value& leadline =
      doc::at(doc::at(chart.document, {"annotations", "dataLabels"}), "leadline");
  const bool leaders = !doc::is_false(doc::at(leadline, "enabled")) &&
                       !doc::text_is(doc::at(leadline, "mode"), "never");
  const bool always = doc::text_is(doc::at(leadline, "mode"), "always");
  const bool to_anchor = doc::text_is(doc::at(leadline, "attachTo"), "anchor");
  const double min_length = doc::number(doc::at(leadline, "minLength")).value_or(18);
  const std::string route(doc::text(doc::at(leadline, "route")).value_or("auto"));

  for (std::size_t i = 0; i < split.kept.size() && i < states.size(); ++i) {
    Pending& item = split.kept[i];
    const State& state = states[i];
    const double w = state.box.right - state.box.left;
    const double h = state.box.bottom - state.box.top;
    const double x = state.pos.x;
    const double y = state.pos.y;
    // A label wider or taller than the plot keeps its left or top edge on the
    // plot's edge.
    const double px = std::fmin(std::fmax(x, left + w / 2), std::fmax(right - w / 2, left + w / 2));
    const double py = std::fmin(std::fmax(y, top + h / 2), std::fmax(bottom - h / 2, top + h / 2));

    Element& e = item.element;
    if (item.contrast) {
      // The search runs backwards, so where discs overlap the one added last sets the contrast.
      // The test uses the label's centre, not its whole box.
      for (auto it = discs_.rbegin(); it != discs_.rend(); ++it) {
        const double dx = px - it->cx;
        const double dy = py - it->cy;
        if (dx * dx + dy * dy <= it->r * it->r) {
          if (e.text) e.text->color = details::contrasting(it->colour);
          break;
        }
      }
    }
    // The vertical text offset goes into the drawn box alone; the leader below still aims at the
    // layout centre.
    e.bounds = {(px + 0 - w / 2) * 0.75, (py + item.oy - h / 2) * 0.75, w * 0.75, h * 0.75};

    const double R = item.R;
    // A label that sits on its marker's centre needs no line. One that has moved gets a line when
    // its centre leaves the marker's bounding square, or at any distance above 0.5 px in "always"
    // mode.
    if (leaders && std::hypot(px - item.cx, py - item.cy) > 0.5) {
      const bool outside = std::fabs(px - item.cx) > R || std::fabs(py - item.cy) > R;
      if (outside || always) {
        label_placement::Point start{item.cx, item.cy};
        if (!to_anchor) {
          // The line starts on the border of the marker's bounding square, on the side facing the
          // label, unless it is to be attached to the centre.
          start = border_point({item.cx - R, item.cy - R, item.cx + R, item.cy + R}, {px, py});
        }
        if (std::optional<Element> line = chart::leader(leadline, "leadline-" + e.id, px, py, w, h,
                                                        route, start.x, start.y, min_length, 12)) {
          out.push_back(std::move(*line));
        }
      }
    }
    // The element is moved away here, so its id has to be used for the leader before this.
    out.push_back(std::move(e));
  }
}

}  // namespace plv_pptx_engine::scatter
