/*
 * Turns the ticks and categories of a chart that is already laid out into tick label elements
 * appended to the caller's list. Each public function settles which side it serves; value axes
 * then share value_labels, while the bottom and left category axes have their own code for
 * rotating, stacking or wrapping names. All of them read the axis through AxisStyle and add
 * nothing when it is not shown. Positions are worked out in pixels from the solved plot rectangle,
 * and tick_label converts them to points as it stores the element.
 */
#include "plv_pptx_engine/details/axis_labels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "element_ids.h"
#include "plv_pptx_engine/axes/category_fit.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/bar/records.h"
#include "plv_pptx_engine/bar/series_geometry.h"
#include "plv_pptx_engine/bar/side_stacks.h"
#include "plv_pptx_engine/bar/text_width.h"
#include "plv_pptx_engine/details/label_geometry.h"
#include "plv_pptx_engine/details/measure.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/paint/scene_paint.h"

namespace plv_pptx_engine::details {
namespace {

using plv_json::Value;
using plv_pptx_scene::Element;
using plv_pptx_scene::Side;
namespace doc = plv_pptx_engine::document;

// The axis object of one side and its "labels" object, with the settings
// every tick label of that axis shares.
struct AxisStyle {
  // Null when the document has no such axis. This and `labels` point into the document, which must
  // outlive the style. The declaration order matters too, as the constructor uses `axis` to find
  // `labels`.
  const Value* axis = nullptr;
  const Value& labels;
  double size = 15.996;  // px
  std::string family = "Arial";
  double gap = 0;
  // Whether the labels have an "overrides" member, without which no label
  // is hidden by one.
  bool overridden = false;

  AxisStyle(const Value& document, std::string_view side)
      : axis(doc::member(doc::member(document, "axes"), side)),
        labels(doc::at(axis, "labels")),
        overridden(doc::member(labels, "overrides") != nullptr) {
    // Font sizes are in points and are raised to at least 1 before conversion to pixels: 12 pt
    // gives 15.996, the same as the default above, and 0 gives 1.333.
    if (const auto pt = doc::number(doc::member(labels, "fontSize"))) {
      size = 1.333 * std::max(*pt, 1.0);
    }
    if (const auto f = doc::text(doc::member(labels, "fontFamily"))) family = std::string(*f);
    // The tick settings are passed along with the label settings, so the gap can take account of
    // ticks on the labels' side.
    gap = bar::axis_label_gap(labels, axis != nullptr ? bar::ticks_at_labels(*axis) : nullptr);
  }

  // The axis is switched on ("visible" exactly true, "enabled" not false) and
  // its labels are not switched off.
  bool shown() const {
    return doc::is_true(doc::member(axis, "visible")) &&
           !doc::is_false(doc::member(axis, "enabled")) &&
           !doc::is_false(doc::member(labels, "visible"));
  }

  // An override hides a label just when its "visible" is the boolean false; a missing value or one
  // of another type leaves the label shown.
  bool hidden_by_override(bool by_value, std::size_t index, std::string_view key) const {
    if (!overridden) return false;
    const Value& o = axes::label_override(labels, by_value, index, key);
    const Value* visible = doc::member(o, "visible");
    return visible != nullptr && visible->is_boolean() && !visible->get<bool>();
  }
};

// A tick label made at the end of `out`, where it stays: a long chart has one
// a category, each several hundred bytes.
void tick_label(std::vector<Element>& out, std::string id, Side side, std::string key, double x,
                double y, double w, double h, plv_pptx_scene::Text text) {
  // The reference holds until the vector next grows, so the element is filled completely before
  // anything else is appended.
  Element& e = out.emplace_back();
  e.id = std::move(id);
  e.kind = plv_pptx_scene::ElementKind::TickLabel;
  e.side = side;
  e.key = std::move(key);
  // Pixels at 96 to the inch become points at 72 to the inch: 100 px is 75 pt.
  e.bounds = {x * 0.75, y * 0.75, w * 0.75, h * 0.75};
  e.text = std::move(text);
  e.visible = true;
}

// Category labels use this twice on the same lines: with line breaks for the text to draw, and
// with nothing between the lines for the element's key.
std::string joined(const std::vector<std::string>& lines, std::string_view separator) {
  std::string out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) out += separator;
    out += lines[k];
  }
  return out;
}

// A width that is not a number counts as none.
double not_nan(double w) { return std::isnan(w) ? 0 : w; }

// The widest line; a width that is not a number does not count.
double widest(const bar::Inputs& inputs, const std::vector<std::string>& lines,
              std::string_view family, double size) {
  // Starting from 0 means that an empty list, or one without a usable width, yields 0 rather than
  // NaN.
  double w = 0;
  for (const std::string& line : lines) {
    const double lw = text_width(inputs, line, family, size);
    if (!std::isnan(lw)) w = std::max(w, lw);
  }
  return w;
}

// Left and right share one member because they differ just in the horizontal placement; top and
// bottom each need their own vertical rule.
enum class ValueFamily { Side, Bottom, Top };

// Makes one label for each tick. A tick pairs the value to write with its position in pixels,
// which runs down the page for the side axes and across it for the bottom and top ones.
void value_labels(const seed::Laid& laid, const bar::Inputs& inputs, ValueFamily family, Side side,
                  const AxisTicks& ticks, const Value& format, std::vector<Element>& out) {
  const AxisStyle a(laid.chart.document, plv_pptx_scene::side_name(side));
  if (!a.shown()) return;
  const plv_pptx_scene::Rect& p = laid.solved.plot;
  // True for labels on a vertical axis. The flag goes to both the override lookup and the text
  // style; left_category_labels passes true as well, although its labels are categories.
  const bool by_value = family == ValueFamily::Side;
  const double ratio = ascent_ratio(a.family);
  const std::string side_text(plv_pptx_scene::side_name(side));
  const std::string_view align =
      family != ValueFamily::Side ? "center" : (side == Side::Left ? "right" : "left");
  paint::TickLabelTexts texts(a.labels);
  // Built once before the loop, as all ticks of an axis share one format.
  const bar::NumberFormat number(format);
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    const auto [value, pos] = ticks[i];
    const std::string key = number_key(value);
    // A hidden tick still uses up its index, so the ids of the later labels do not shift.
    if (a.hidden_by_override(by_value, i, key)) continue;
    std::string label = number(value);
    const double w = text_width(inputs, label, a.family, a.size);
    const double h = family == ValueFamily::Side ? text_height(inputs, label, a.family, a.size)
                                                 : bar::text_bbox_h(a.family, a.size);
    double x = 0;
    double y = 0;
    switch (family) {
      case ValueFamily::Side:
        // On the left the box ends one gap before the plot: with the plot at 100, a gap of 8 and a
        // width of 30, it starts at 62. On the right it starts one gap after the plot.
        x = side == Side::Left ? p.x - a.gap - w : p.x + p.w + a.gap;
        // Centres the text on its tick by eye: the baseline lies 0.35 of the font size below the
        // tick, and taking off the ascent gives the top of the box.
        y = pos + (0.35 - ratio) * a.size;
        break;
      case ValueFamily::Bottom:
        x = pos - 0.5 * w;
        y = p.y + p.h + a.gap;
        break;
      case ValueFamily::Top:
        x = pos - 0.5 * w;
        // The box stands on top of the plot, so its own height is taken off as well; the last term
        // moves it down slightly, by 0.6 px at a size of 16.
        y = p.y - a.gap - h + 0.0375 * a.size;
        break;
    }
    // The text has to be made before the next statement, which moves `label` into the element as
    // its key.
    plv_pptx_scene::Text text = texts(label, by_value, i, key, align);
    tick_label(out, "axisLabel-" + side_text + "-" + std::to_string(i), side, std::move(label), x,
               y, w, h, std::move(text));
  }
}

}  // namespace

void side_value_labels(const seed::Laid& laid, const bar::Inputs& inputs, Side side,
                       const AxisTicks& ticks, const Value& format, std::vector<Element>& out) {
  // Other sides are turned away here, because the placement in value_labels treats anything but
  // left as right.
  if (side != Side::Left && side != Side::Right) return;
  value_labels(laid, inputs, ValueFamily::Side, side, ticks, format, out);
}

void bottom_value_labels(const seed::Laid& laid, const bar::Inputs& inputs, const AxisTicks& ticks,
                         std::vector<Element>& out) {
  const Value& labels = doc::at(laid.chart.document, {"axes", "bottom", "labels"});
  // Storage for an adjusted format. The reference returned by tick_format may refer to it, so it
  // must live until value_labels has returned.
  Value changed;
  const Value& format =
      bar::tick_format(doc::at(labels, "numberFormat"), laid.values.interval, changed);
  value_labels(laid, inputs, ValueFamily::Bottom, Side::Bottom, ticks, format, out);
}

// Unlike the bottom axis, the format comes from the caller and is used as given, without adjusting
// it to the tick interval.
void top_value_labels(const seed::Laid& laid, const bar::Inputs& inputs, const AxisTicks& ticks,
                      const Value& format, std::vector<Element>& out) {
  value_labels(laid, inputs, ValueFamily::Top, Side::Top, ticks, format, out);
}

// Places the category names along the bottom axis. One fit is chosen for the whole axis, and each
// name then takes one of three paths: rotated, on a single line (perhaps at a stacked level), or
// wrapped.
void bottom_category_labels(const seed::Laid& laid, const bar::Inputs& inputs,
                            std::vector<Element>& out) {
  const model::Chart& chart = laid.chart;
  const AxisStyle a(chart.document, "bottom");
  if (!a.shown()) return;
  const plv_pptx_scene::Rect& p = laid.solved.plot;
  const double s = a.size;
  const std::optional<std::string_view> position = doc::text(doc::member(a.labels, "position"));

  // The line the labels hang from: the plot's bottom, or the zero line when
  // the labels follow it.
  double base = p.y + p.h;
  // A missing position also follows the zero line. With the plot from 50 to 250 and zero 60 px
  // above its bottom, the base is 190. The clamp keeps the labels at the plot's edge when zero
  // lies outside the axis range.
  if (position != "bottom" && laid.values.max > laid.values.min) {
    base = std::clamp(p.y + p.h - laid.values.offset(0, p.h), p.y, p.y + p.h);
  }
  double distance = 0;
  const bar::Stack& bottom = laid.solved.bottom;
  auto item = bottom.spans.find(std::string_view("bottomLabel"));
  // When room was set aside for the labels in the bottom stack, its inner edge gives their
  // distance from the plot: a total of 40 and an end of 30 leave 10. Without such room the
  // distance is worked out from the axis settings.
  if (item != bottom.spans.end() && item->second.size > 0) {
    distance = bottom.total - item->second.end;
  } else {
    distance = a.axis != nullptr ? bar::bottom_axis_distance(*a.axis)
                                 : bar::bottom_axis_distance(doc::null_value());
  }
  const double top_line = base + distance;
  const bool above = labels_above(chart);
  const double anchor_above = position == "chart-top" ? p.y : base;

  const axes::Fit fit = axes::fit(inputs, p.w);
  axes::StackAssignment levels;
  if (fit.mode == axes::CategoryFit::Stack) levels = axes::stack_assignment(inputs, p.w);
  // Zero outside stack mode, so the terms that multiply it by a level below drop out.
  const double step = fit.mode == axes::CategoryFit::Stack ? levels.offset : 0;
  // An angle of 1 or less, in either direction, is drawn as a flat single line.
  const bool rotated = fit.mode == axes::CategoryFit::Rotate && std::abs(fit.angle) > 1;
  const std::vector<bar::Slot> slots = bar::slots(chart, p.x, p.x + p.w);

  // Names and slots are read by the same index, so the shorter list sets the limit.
  const std::size_t n = std::min(chart.categories.size(), slots.size());
  // One label a category, and room for the legend entries after them:
  // growing the list as they come would move every element made so far,
  // several times on a long chart.
  out.reserve(out.size() + n + 64);
  paint::TickLabelTexts texts(a.labels);
  const auto spans = chart.mekko_columns();
  for (std::size_t i = 0; i < n; ++i) {
    // A column without width gets no label, but `i` still moves on and stays in step with the
    // slots.
    if (model::widthless(spans, i)) continue;
    const std::string& name = chart.categories[i];
    const axes::CategoryKey key = axes::category_key(chart, i, name);
    // This index names the category in overrides and ids and may differ from `i`, which is the
    // position on the axis and selects the slot, the level and the measured width.
    const std::size_t index = static_cast<std::size_t>(key.index);
    if (a.hidden_by_override(false, index, key.text)) continue;
    const double centre = slots[i].start + 0.5 * slots[i].width;
    if (rotated) {
      if (above) {
        // Above the anchor both the offset and the angle change sign, so the text leans away from
        // the plot. With a gap of 8 and a size of 16 the offset is -8 - 11.36 = -19.36.
        out.push_back(rotated_category_label(
            inputs, a.labels, index, name, a.family, centre, anchor_above,
            -bar::axis_label_gap(a.labels, nullptr) - 0.71 * s, -fit.angle, s));
      } else {
        out.push_back(rotated_category_label(inputs, a.labels, index, name, a.family, centre, base,
                                             distance, fit.angle, s));
      }
      continue;
    }
    // A name without an assigned level is placed on the first row.
    const double level = i < levels.levels.size() ? static_cast<double>(levels.levels[i]) : 0;
    if (fit.mode != axes::CategoryFit::Wrap) {
      // One line, the category's own text, whose width the fit above has
      // already worked out: no list of lines or joined texts for it.
      const double w = not_nan(inputs.category_w(i, a.family, s));
      const double h = bar::text_bbox_h(a.family, s);
      const double y = above ? above_top(a.labels, 1, a.family, anchor_above, step * level, s).top
                             : top_line + step * level;
      plv_pptx_scene::Text text = texts(name, false, index, key.text, "center");
      tick_label(out, id_of("axisLabel-bottom-", index), Side::Bottom, name, centre - 0.5 * w, y, w,
                 h, std::move(text));
      continue;
    }
    std::vector<std::string> lines = axes::category_lines(inputs, fit.mode, i, p.w);
    // Keeps at least one line, which the calls to front() and the line count minus one below rely
    // on.
    if (lines.empty()) lines.push_back(name);
    // An unwrapped label is the category's own text, whose width the fit
    // above has already worked out.
    const double w = lines.size() == 1 && lines.front() == name
                         ? not_nan(inputs.category_w(i, a.family, s))
                         : widest(inputs, lines, a.family, s);
    double h = 0;
    if (lines.size() > 1) {
      // The first line takes its measured height, or about 1.07 of the size, and each further line
      // adds 1.2 of it. Three lines at 16 px without a measurement take 17 + 38.4 = 55.4 px.
      const auto first = inputs.measured.bbox(lines.front(), s);
      h = (first ? *first : std::round(1.07 * s)) + 1.2 * s * static_cast<double>(lines.size() - 1);
    } else {
      h = bar::text_bbox_h(a.family, s);
    }
    const double y =
        above ? above_top(a.labels, lines.size(), a.family, anchor_above, step * level, s).top
              : top_line + step * level;
    const double x = centre - 0.5 * w;
    plv_pptx_scene::Text text = texts(joined(lines, "\n"), false, index, key.text, "center");
    tick_label(out, id_of("axisLabel-bottom-", index), Side::Bottom, joined(lines, ""), x, y, w, h,
               std::move(text));
  }
}

// Places the category names to the left of the plot, right-aligned and centred on their slots.
// Names are wrapped when needed but not rotated or stacked.
void left_category_labels(const seed::Laid& laid, const bar::Inputs& inputs,
                          std::vector<Element>& out) {
  const model::Chart& chart = laid.chart;
  const AxisStyle a(chart.document, "left");
  if (!a.shown()) return;
  const plv_pptx_scene::Rect& p = laid.solved.plot;
  const double s = a.size;
  const double ratio = ascent_ratio(a.family);

  const Value* mechanism = doc::member(a.labels, "fitMechanism");
  // Wrapping is the default: a missing setting or one that is not text allows it, and any text
  // other than "wrap" forbids it.
  const bool may_wrap = mechanism == nullptr || !mechanism->is_string() ||
                        mechanism->get_ref<const std::string&>() == "wrap";
  const double wrap_w = chart.canvas_width * 0.2;
  bool wrapping = false;
  if (may_wrap && wrap_w > 0) {
    // One name wider than a fifth of the canvas, 160 px on a canvas of 800, sends all the names
    // through wrapping, with one shared line height and line limit.
    for (const std::string& name : chart.categories) {
      if (text_width(inputs, name, a.family, s) > wrap_w) {
        wrapping = true;
        break;
      }
    }
  }
  const std::vector<bar::Slot> slots = bar::slots(chart, p.y, p.y + p.h);
  double line_h = 1.2 * s;
  std::size_t line_limit = 1;
  if (wrapping) {
    if (const auto lh = doc::number(doc::member(a.labels, "lineHeight")); lh && *lh > 0) {
      line_h = *lh * s;
    }
    // The room for one label is the distance between the starts of the first two slots, or the
    // full plot height when there is just one slot.
    const double pitch = slots.size() >= 2 ? slots[1].start - slots[0].start : p.h;
    // Two pixels stay free between neighbours. A pitch of 60 with lines of 19.2 gives 58 / 19.2,
    // so three lines; the result is then held between 1 and 6.
    const double room = std::floor(std::max(pitch - 2, 0.0) / line_h);
    // A NaN or endless room still allows the most lines a label may take.
    line_limit = !(room < 6) ? 6 : room < 1 ? 1 : static_cast<std::size_t>(room);
  }

  const std::size_t n = std::min(chart.categories.size(), slots.size());
  out.reserve(out.size() + n + 64);
  paint::TickLabelTexts texts(a.labels);
  const auto spans = chart.mekko_columns();
  for (std::size_t i = 0; i < n; ++i) {
    if (model::widthless(spans, i)) continue;
    const std::string& name = chart.categories[i];
    const axes::CategoryKey key = axes::category_key(chart, i, name);
    const std::size_t index = static_cast<std::size_t>(key.index);
    if (a.hidden_by_override(true, index, key.text)) continue;
    std::vector<std::string> lines;
    if (wrapping) lines = axes::wrap(inputs, name, a.family, line_limit, wrap_w, s);
    if (lines.empty()) lines.push_back(name);
    // The height the further lines add below the first; it is 0 for a single line.
    const double extra = static_cast<double>(lines.size() - 1) * (wrapping ? line_h : 0);
    const double w = widest(inputs, lines, a.family, s);
    const double first_h = text_height(inputs, lines.front(), a.family, s);
    const double x = p.x - a.gap - w;
    // Moves the first line up by half the added height so that the whole block is centred on the
    // slot. Two lines of 19.2 px start 9.6 px higher than one line would.
    const double y = slots[i].start + 0.5 * slots[i].width - 0.5 * extra + (0.35 - ratio) * s;
    plv_pptx_scene::Text text = texts(joined(lines, "\n"), true, index, key.text, "right");
    tick_label(out, id_of("axisLabel-left-", index), Side::Left, joined(lines, ""), x, y, w,
               extra + first_h, std::move(text));
  }
}

}  // namespace plv_pptx_engine::details
