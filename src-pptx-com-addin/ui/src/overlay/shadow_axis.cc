#include <algorithm>
#include <cmath>
#include <numbers>

#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_ui/overlay/break.h"
#include "plv_pptx_ui/overlay/shadow_axis.h"
#include "plv_pptx_ui_model/path.h"

namespace plv_pptx_ui::overlay_shadow_axis {
namespace {

using plv_json::Value;
using plv_pptx_ui_model::commands::Command;
using plv_pptx_scene::ElementKind;

// The ghost blue, translucent for the axis and its labels.
constexpr paint::Rgba kGhost{0, 0.3882353f, 1, 0.45f};
constexpr paint::Rgba kBlue{0, 0.3882353f, 1, 1};
constexpr paint::Rgba kWhite{1, 1, 1, 1};

// Unit vector pointing away from the plot, with y growing downwards. An unrecognised side counts
// as left, as it does in with_ghost_lines.
std::pair<double, double> outward(std::string_view side) {
  if (side == "right") return {1, 0};
  if (side == "top") return {0, -1};
  if (side == "bottom") return {0, 1};
  return {-1, 0};
}

const Value* at(const Value& document, const std::string& path) { return plv_pptx_ui_model::path::get(document, path); }

bool is_text(const Value* v, std::string_view s) { return v && v->is_string() && *v == Value(s); }

}  // namespace

// The main value side comes first. After it comes the first side, in the order right, left, top,
// bottom, whose axis id is "secondaryRange", and then the bottom for scatter and bubble charts,
// whose horizontal axis carries values too.
std::vector<std::string> value_sides(const Value& document) {
  std::vector<std::string> out{overlay_handles::value_side(document)};
  for (const char* side : {"right", "left", "top", "bottom"}) {
    if (is_text(at(document, "axes." + std::string(side) + ".id"), "secondaryRange")) {
      out.emplace_back(side);
      break;
    }
  }
  const Value* type = at(document, "chartType");
  if (is_text(type, "scatter") || is_text(type, "bubble")) out.emplace_back("bottom");
  // This drops only neighbouring repeats. with_ghost_lines copes with a side named twice, because
  // the line it appended the first time is found on the second pass.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<overlay_geom::Placed> with_ghost_lines(const plv_pptx_scene::Scene& scene,
                                                   std::vector<overlay_geom::Placed> placed,
                                                   const std::vector<std::string>& sides, double x0, double y0) {
  const auto plot = std::find_if(scene.elements.begin(), scene.elements.end(),
                                 [](const auto& e) { return e.kind == ElementKind::PlotArea; });
  // Without a plot area there is no edge to put a line on, so the list goes back unchanged.
  if (plot == scene.elements.end() || sides.empty()) return placed;
  const auto b = plot->bounds;
  for (const auto& side : sides) {
    const std::string id = "axisLine-" + side;
    if (std::any_of(placed.begin(), placed.end(), [&](const auto& p) { return p.id == id; })) continue;
    overlay_geom::Placed ghost;
    ghost.id = id;
    ghost.kind = ElementKind::Other;  // kind code 18: a ghost line, not a drawn axis
    // Each ghost lies on one edge of the plot area and has no thickness, so anything that
    // hit-tests or outlines it has to allow for a width or height of 0.
    if (side == "right") {
      ghost.bounds = {x0 + b.x + b.w, y0 + b.y, 0, b.h};
    } else if (side == "top") {
      ghost.bounds = {x0 + b.x, y0 + b.y, b.w, 0};
    } else if (side == "bottom") {
      ghost.bounds = {x0 + b.x, y0 + b.y + b.h, b.w, 0};
    } else {
      ghost.bounds = {x0 + b.x, y0 + b.y, 0, b.h};
    }
    placed.push_back(std::move(ghost));
  }
  return placed;
}

// Expects the list as it was before with_ghost_lines ran. The lines added there carry the same
// "axisLine-" ids, so with them included a ghost side would answer false.
bool is_ghost(const std::vector<overlay_geom::Placed>& placed, const Axis& axis) {
  const std::string id = "axisLine-" + axis.side;
  return std::none_of(placed.begin(), placed.end(), [&](const auto& p) { return p.id == id; });
}

// Gives 0 for the primary axis and 1 for the secondary when the whole selection agrees. A mixed
// selection, an empty list of parts, or a part that belongs to no series gives no answer.
std::optional<uint8_t> series_axis(const overlay_geom::Selection& selection,
                                   const std::optional<std::vector<overlay_geom::Placed>>& elements,
                                   const std::vector<bool>& on_secondary) {
  using S = overlay_geom::Selection;
  // An index beyond the end of the list counts as primary.
  auto secondary = [&](uint32_t i) { return i < on_secondary.size() && on_secondary[i]; };
  std::vector<const S*> items;
  if (const auto* parts = std::get_if<S::Parts>(&selection.value)) {
    for (const auto& p : parts->entries) items.push_back(&p);
  } else {
    items.push_back(&selection);
  }
  std::optional<uint8_t> common;
  for (const S* item : items) {
    std::optional<uint8_t> answer;
    if (const auto* s = std::get_if<S::Series>(&item->value)) {
      answer = secondary(s->index) ? 1 : 0;
    } else if (std::holds_alternative<S::Totals>(item->value)) {
      answer = 0;
    } else if (const auto* e = std::get_if<S::Element>(&item->value)) {
      // An element is known here only by its key, so its series has to be looked up among the
      // placed elements; without them the question stays open.
      if (!elements) return std::nullopt;
      const auto it = std::find_if(elements->begin(), elements->end(), [&](const auto& p) { return p.id == e->key; });
      if (it == elements->end() || !it->series) return std::nullopt;
      const int code = static_cast<int>(it->kind);
      // Elements of these kinds give no answer even when they carry a series index.
      if (code == 2 || code == 3 || code == 5 || (code >= 11 && code <= 14)) return std::nullopt;
      answer = secondary(*it->series) ? 1 : 0;
    } else {
      return std::nullopt;
    }
    // One part on the other axis is enough to leave the whole selection without a common axis.
    if (common && *common != *answer) return std::nullopt;
    common = answer;
  }
  return common;
}

// Lists the multiples of the current interval within the axis range, lowest first. A range of 0 to
// 100 with an interval of 25 gives 0, 25, 50, 75 and 100. A reversed axis gives the same list,
// since the two ends are sorted first.
std::vector<double> tick_values(const Axis& axis) {
  const double interval = plv_pptx_handles::axis::current_interval(
      axis.preferred_interval.has_value(), axis.preferred_interval.value_or(0), axis.custom_interval.has_value(),
      axis.custom_interval.value_or(0), axis.interval_options);
  const double lo = std::min(axis.geometry.min, axis.geometry.max), hi = std::max(axis.geometry.min, axis.geometry.max);
  std::vector<double> out;
  // An endless range, an interval that is zero, negative or NaN, or more than 200 intervals gives
  // no ticks, which also bounds the loop below.
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(interval > 0) || (hi - lo) / interval > 200) return out;
  // The small allowance keeps a tick at the very end of the range: 0.3 / 0.1 comes out just under
  // 3 in binary floating point, and a plain floor would lose the tick at 0.3.
  const double first = std::ceil(lo / interval - 0.000000001), last = std::floor(hi / interval + 0.000000001);
  // Rounding to nine decimals removes the noise of the multiplication, so 3 * 0.1 yields 0.3, and
  // adding 0.0 turns a negative zero into zero.
  for (double k = first; k <= last; ++k) out.push_back(std::round(k * interval * 1e9) / 1e9 + 0.0);
  return out;
}

// Splits a line into dashes, beginning with a full one and cutting the last at the end point. A
// length of 10 with dash 4 and gap 3 gives 0 to 4 and 7 to 10.
std::vector<Segment> dashes(double x1, double y1, double x2, double y2, double dash, double gap) {
  std::vector<Segment> out;
  const double length = std::hypot(x2 - x1, y2 - y1);
  // Written as negated comparisons so that NaN is refused too. The limit of a million periods
  // keeps the loop and the list bounded.
  if (!(dash > 0) || !(length > 0) || !std::isfinite(length) || !(gap >= 0) || length / (dash + gap) > 1e6) return out;
  const double ux = (x2 - x1) / length, uy = (y2 - y1) / length;
  for (double s = 0; s < length; s += dash + gap) {
    const double e = std::min(s + dash, length);
    out.push_back({x1 + ux * s, y1 + uy * s, x1 + ux * e, y1 + uy * e});
  }
  return out;
}

// Returns the paint operations together with the box they cover. The operations are offset by x0
// and y0 and scaled by 0.75, but the box stays in the unscaled coordinates of the axis geometry,
// so a caller must convert it before comparing the two.
std::pair<std::vector<paint::Op>, Bounds> ghost_ops(const Value& document, const Axis& axis, const Measure& measure,
                                                    double x0, double y0, double text_scale, double line_scale) {
  const auto g = overlay_handles::drag_geometry(axis.geometry);
  const bool vertical = !plv_pptx_handles::axis::is_horizontal(g);
  auto sx = [&](double x) { return static_cast<float>(x0 + x * 0.75); };
  auto sy = [&](double y) { return static_cast<float>(y0 + y * 0.75); };
  const double ax1 = vertical ? g.line_x : g.start_px + g.offset, ay1 = vertical ? g.start_px : g.line_y;
  const double ax2 = vertical ? g.line_x : g.end_px + g.offset, ay2 = vertical ? g.end_px : g.line_y;
  Bounds box{std::min(ax1, ax2), std::min(ay1, ay2), std::max(ax1, ax2), std::max(ay1, ay2)};
  auto grow = [&](double x, double y) {
    box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y), box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
  };
  std::vector<paint::Op> ops;
  paint::Stroke line;
  line.colour = kGhost;
  line.width = static_cast<float>(1.25 * line_scale);
  for (const auto& d : dashes(ax1, ay1, ax2, ay2, 4 * line_scale, 3 * line_scale)) {
    line.figures.push_back({{sx(d.x1), sy(d.y1)}, {sx(d.x2), sy(d.y2)}});
  }
  ops.emplace_back(std::move(line));
  const std::string labels = "axes." + axis.side + ".labels";
  const Value* visible = at(document, labels + ".visible");
  // Labels are left out only when "visible" is explicitly false; an absent setting draws them.
  const bool draw_labels = !(visible && *visible == Value(false));
  const Value* format = at(document, labels + ".numberFormat");
  const Value* font = at(document, labels + ".fontSize");
  // The fallback equals a font size of 12 put through the same factor.
  const double size = (font && font->is_number() ? plv_json::as_double(*font) * 1.3333 : 15.9996) * text_scale;
  const double line_height = size * 1.2;
  const auto [dx, dy] = outward(axis.side);
  paint::Stroke ticks;
  ticks.colour = kGhost;
  ticks.width = static_cast<float>(line_scale);
  for (double v : tick_values(axis)) {
    // A range of no width would divide by zero, so its tick goes to the middle of the line.
    const double f = g.max == g.min ? 0.5 : (v - g.min) / (g.max - g.min);
    const double px = ax1 + (ax2 - ax1) * f, py = ay1 + (ay2 - ay1) * f;
    ticks.figures.push_back({{sx(px), sy(py)}, {sx(px + 5 * dx), sy(py + 5 * dy)}});
    grow(px + 5 * dx, py + 5 * dy);
    // The tick mark has been recorded by now, so hiding the labels still leaves the ticks.
    if (!draw_labels) continue;
    const std::string text = plv_pptx_engine::bar::format_number(format ? *format : Value(), v);
    // Without a measuring function the width is 0, so a label for the top or bottom starts at its
    // tick instead of being centred on it.
    const double w = measure ? measure(text, size) : 0;
    const double ax = px + 8 * dx, ay = py + 8 * dy;
    double left = ax, top = ay;
    if (axis.side == "right") {
      top = ay - line_height / 2;
    } else if (axis.side == "top") {
      left = ax - w / 2, top = ay - line_height;
    } else if (axis.side == "bottom") {
      left = ax - w / 2;
    } else {
      left = ax - w, top = ay - line_height / 2;
    }
    paint::Text t;
    t.x = sx(left), t.y = sy(top);
    t.box_height = static_cast<float>(line_height * 0.75);
    t.size = static_cast<float>(size * 0.75);
    t.weight = 400;
    t.colour = kGhost;
    t.text = text;
    ops.emplace_back(std::move(t));
    grow(left, top);
    grow(left + w, top + line_height);
  }
  // The tick strokes share one operation, which is complete only after the loop and so follows the
  // labels.
  ops.emplace_back(std::move(ticks));
  return {std::move(ops), box};
}

// Builds a button 16 * scale on a side, centred on x and y, with an eye on it. The active state
// swaps the colours, giving a white eye on blue.
std::vector<paint::Op> eye_ops(bool active, double x, double y, double scale) {
  const auto f = [](double v) { return static_cast<float>(v); };
  std::vector<paint::Op> ops;
  paint::RoundRect button;
  button.box = {f(x - 8 * scale), f(y - 8 * scale), f(x + 8 * scale), f(y + 8 * scale)};
  button.radius = f(3 * scale);
  button.fill = active ? kBlue : kWhite;
  button.stroke = std::pair{kBlue, f(scale)};
  ops.emplace_back(button);
  const paint::Rgba ink = active ? kWhite : kBlue;
  paint::Stroke eye;
  eye.closed = true;
  eye.colour = ink;
  eye.width = f(1.2 * scale);
  paint::Figure outline;
  // The outline is an ellipse of 24 points, 15 degrees apart. The closed flag joins the last point
  // to the first, so the starting point is not repeated.
  for (int k = 0; k < 24; ++k) {
    const double a = k * std::numbers::pi / 12;
    outline.emplace_back(f(x + 5.5 * scale * std::cos(a)), f(y + 3.2 * scale * std::sin(a)));
  }
  eye.figures.push_back(std::move(outline));
  ops.emplace_back(std::move(eye));
  paint::Circle pupil;
  pupil.cx = f(x), pupil.cy = f(y), pupil.radius = f(1.6 * scale);
  pupil.fill = ink;
  pupil.stroke = ink;
  pupil.width = 0;
  ops.emplace_back(pupil);
  return ops;
}

// Gives no command when the axis is not an object in the document or already needs no change, so a
// caller must be ready for an empty result. A missing "visible" is written as true, while a
// missing "enabled" is left alone.
std::optional<Command> show_axis(const Value& document, std::string_view side) {
  const std::string axis = "axes." + std::string(side);
  const Value* object = at(document, axis);
  if (!object || !object->is_object()) return std::nullopt;
  std::vector<Command> commands;
  // "visible" unless already true, then "enabled" only where it is false.
  if (!(object->contains("visible") && (*object)["visible"] == Value(true))) {
    commands.push_back(Command::change_property(axis + ".visible", true));
  }
  if (object->contains("enabled") && (*object)["enabled"] == Value(false)) {
    commands.push_back(Command::change_property(axis + ".enabled", true));
  }
  if (commands.empty()) return std::nullopt;
  // A single change is returned as it is; only two are wrapped in a composite.
  if (commands.size() == 1) return std::move(commands.front());
  return Command::composite(std::move(commands));
}

}  // namespace plv_pptx_ui::overlay_shadow_axis
