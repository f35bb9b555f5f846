/*
 * Turns pointer drags on a pie's slices and labels into document writes. place runs the engine's
 * layout and keeps the geometry in a PiePlace, which handle_points uses to position a slice's
 * handles and both make functions use to begin a drag. A drag copies what it needs at the press,
 * on_move updates its value and reports a change, and writes yields a path and value once the
 * result differs from the stored one. Angles run clockwise from straight up, with y growing
 * downwards.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/pie/labels.h"
#include "plv_pptx_engine/pie/layout.h"
#include "plv_pptx_ui/overlay/pie.h"

namespace plv_pptx_ui::overlay_pie {
namespace {

using plv_json::Value;

// The chord from the explode handle at which a radius handle moves aside in
// a thin ring, squared, and the ring thickness below which it does.
constexpr double kChordSquared = 409.10207524817594;
constexpr double kThinRing = 20.31370849898476;

// Matches on the stored index, not the position in the list. The pointer reaches into
// place.slices, so it lasts only while that vector stays unchanged.
const PlacedSlice* find_slice(const PiePlace& place, uint64_t slice) {
  for (const auto& s : place.slices) {
    if (s.index == slice) return &s;
  }
  return nullptr;
}

const Value* pie_member(const Value& document, std::string_view key) {
  if (!document.is_object() || !document.contains("pie") || !document["pie"].is_object())
    return nullptr;
  const Value& pie = document["pie"];
  return pie.contains(key) ? &pie[key] : nullptr;
}

// Empty for a missing list, a slice past its end or an entry that is not a number; callers here
// read that as 0.
std::optional<double> explode_of(const Value& document, uint64_t slice) {
  const Value* e = pie_member(document, "explode");
  if (!e || !e->is_array() || slice >= e->size()) return std::nullopt;
  const Value& v = (*e)[static_cast<std::size_t>(slice)];
  if (!v.is_number()) return std::nullopt;
  return plv_json::as_double(v);
}

// A stored 0 counts as absent, so a scaleFactor of 0 starts its drag from 1.
double nonzero_or(const Value* v, double fallback) {
  if (!v || !v->is_number()) return fallback;
  const double x = plv_json::as_double(*v);
  return x != 0 ? x : fallback;
}

// The angle by which a radius handle moves aside along a thin ring.
double aside(double r, double l) {
  // Law of cosines, solved for the angle between radii r and l whose end points lie the wanted
  // chord apart. With r = 100 and l = 90 this is acos(17690.9 / 18000), about 0.19 rad. The clamp
  // keeps acos from returning NaN when no such chord exists.
  const double c = std::clamp((r * r + l * l - kChordSquared) / (2 * r * l), -1.0, 1.0);
  return std::min(std::acos(c), std::numbers::pi / 2);
}

}  // namespace

PiePlace place(const plv_pptx_engine::seed::Laid& laid,
               plv_pptx_engine::text::MeasureText* measurer) {
  namespace pie = plv_pptx_engine::pie;
  const plv_pptx_engine::bar::Inputs inputs(laid.chart, laid.measured, laid.spacing, 0, 0, nullptr,
                                            measurer);
  const pie::PieLayout layout = pie::layout(inputs, laid.solved);
  const pie::Area area = pie::drawable(laid.chart, laid.solved);
  PiePlace out;
  for (const auto& s : layout.slices) out.slices.push_back({s.index, s.start, s.end});
  out.cx = layout.geometry.cx;
  out.cy = layout.geometry.cy;
  out.outer = layout.geometry.radius;
  out.inner = layout.geometry.inner;
  out.max_radius = std::min(area.width, area.height) / 2;
  // Canvas size without the margins; PieLabelDrag::writes stores label offsets as fractions of it.
  out.ref_width = laid.chart.canvas_width - laid.solved.left.total - laid.solved.right.total;
  out.ref_height = laid.chart.canvas_height - laid.solved.top.total - laid.solved.bottom.total;
  return out;
}

std::optional<std::array<HandlePoint, 3>> handle_points(const PiePlace& place,
                                                        const Value& document, uint64_t i) {
  const PlacedSlice* s = find_slice(place, i);
  if (!s) return std::nullopt;
  const double theta = (s->start + s->end) / 2;
  // A factor of 1 shifts the slice 20 px along its middle angle, and its handles shift with it.
  const double e = 20 * explode_of(document, i).value_or(0);
  const double cx = place.cx + std::sin(theta) * e;
  const double cy = place.cy - std::cos(theta) * e;
  auto at = [&](uint8_t kind, double angle, double r) {
    return HandlePoint{kind, cx + std::sin(angle) * r, cy - std::cos(angle) * r};
  };
  const double l = (place.outer + place.inner) / 2;
  double inner_angle = theta, outer_angle = theta;
  // The distance tested runs from the rim to the middle of the ring, where the explode handle
  // sits. Radii 100 and 80 give 10, so both radius handles step aside, in opposite directions. An
  // inner radius of 0 leaves its handle at the centre.
  if (place.inner > 0 && std::abs(place.inner - l) < kThinRing)
    inner_angle = theta - aside(place.inner, l);
  if (place.outer > 0 && std::abs(place.outer - l) < kThinRing)
    outer_angle = theta + aside(place.outer, l);
  return std::array<HandlePoint, 3>{at(0, inner_angle, place.inner),
                                    at(1, outer_angle, place.outer), at(2, theta, l)};
}

std::optional<PieDrag> PieDrag::make(uint8_t kind, uint64_t slice, const PiePlace& place,
                                     const Value& document, double press_x, double press_y) {
  const PlacedSlice* s = find_slice(place, slice);
  if (!s) return std::nullopt;
  PieDrag d;
  const double theta = (s->start + s->end) / 2;
  d.index = slice;
  d.kind = kind > 2 ? 2 : kind;
  // Unit vector outwards along the slice's middle. on_move projects the pointer on it, so movement
  // across it has no effect.
  d.dir_x = std::sin(theta);
  d.dir_y = -std::cos(theta);
  d.cx = place.cx;
  d.cy = place.cy;
  d.outer = place.outer;
  d.max_radius = place.max_radius;
  d.explode_px = 20 * explode_of(document, slice).value_or(0);
  if (d.kind == 0) {
    d.start = nonzero_or(pie_member(document, "innerRadiusRatio"), 0);
  } else if (d.kind == 1) {
    d.start = nonzero_or(pie_member(document, "scaleFactor"), 1);
  } else {
    d.start = explode_of(document, slice).value_or(0);
  }
  d.value = d.start;
  // Where along that line the press fell. The explode drag works from the distance moved since
  // then, while the radius drags follow the pointer's own position.
  d.press_along = (press_x - d.cx) * d.dir_x + (press_y - d.cy) * d.dir_y;
  return d;
}

bool PieDrag::on_move(double x, double y) {
  const double d = (x - cx) * dir_x + (y - cy) * dir_y;
  double next = 0;
  if (kind == 0) {
    // The explode offset comes off first because the handle sits on the shifted slice. With outer
    // 100, explode_px 10 and the pointer at 60, the ratio is 0.5.
    const double r = std::clamp(d - explode_px, 0.0, std::max(outer, 0.0));
    next = outer > 0 ? r / outer : 0;
    next = std::clamp(next, 0.0, 0.9);
  } else if (kind == 1) {
    // The 10 px floor exceeds a max_radius below 10 and gives a factor above 1, which the next
    // line cuts back to 1.
    next = max_radius > 0 ? std::max(std::min(d - explode_px, max_radius), 10.0) / max_radius : 0;
    next = std::min(std::max(next, 0.1), 1.0);
  } else {
    // Moving 20 px covers the whole range: from a start of 0.2, 10 px outwards gives 0.7.
    next = std::clamp(start + (d - press_along) / 20, 0.0, 1.0);
  }
  // A NaN passes through the clamps above, so it is dropped here and the last good value stays.
  if (std::isnan(next)) return false;
  const bool changed = next != value;
  value = next;
  return changed;
}

Writes PieDrag::writes() const {
  // A press without a real move writes nothing. The negated test also catches a NaN difference.
  if (!(std::abs(value - start) > 0.001)) return {};
  static constexpr const char* kPaths[] = {"pie.innerRadiusRatio", "pie.scaleFactor"};
  const std::string path = kind < 2 ? kPaths[kind] : "pie.explode." + std::to_string(index);
  return {{path, Value(value)}};
}

std::string PieDrag::readout() const {
  static constexpr const char* kNames[] = {"Inner", "Size", "Explode"};
  // Halves away from zero.
  const double percent = std::round(value * 100) + 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s %.0f%%", kNames[kind > 2 ? 2 : kind], percent);
  return buffer;
}

std::optional<PieLabelDrag> PieLabelDrag::make(uint64_t slice, const PiePlace& place,
                                               const Value& document, double label_x,
                                               double label_y, double press_x, double press_y) {
  namespace pie = plv_pptx_engine::pie;
  const PlacedSlice* s = find_slice(place, slice);
  if (!s) return std::nullopt;
  const std::size_t i = static_cast<std::size_t>(slice);
  const double a = pie::label_angle(document, i, s->start, s->end);
  const auto [ex, ey] = pie::explode(document, i, s->start, s->end);
  PieLabelDrag d;
  d.index = slice;
  // The anchor is the point on the outer rim at the label's angle, moved along with an exploded
  // slice; offsets are measured from it.
  d.anchor_x = place.cx + place.outer * std::sin(a) + ex;
  d.anchor_y = place.cy - place.outer * std::cos(a) + ey;
  // Keeps the gap between label and pointer, so the label does not jump to the pointer on the
  // first move.
  d.grab_x = label_x - press_x;
  d.grab_y = label_y - press_y;
  d.ref_width = place.ref_width;
  d.ref_height = place.ref_height;
  const Value* labels = pie_member(document, "labels");
  const std::string key = std::to_string(slice);
  if (labels && labels->is_object() && labels->contains("overrides") &&
      (*labels)["overrides"].is_object() && (*labels)["overrides"].contains(key)) {
    d.start = (*labels)["overrides"][key];
  }
  return d;
}

bool PieLabelDrag::on_move(double x, double y) {
  const std::pair<double, double> next{x + grab_x - anchor_x, y + grab_y - anchor_y};
  const bool changed = !moved_to || *moved_to != next;
  moved_to = next;
  return changed;
}

Writes PieLabelDrag::writes() const {
  if (!moved_to) return {};
  Value override_value = Value::object();
  // An offset of 30 px on a 300 px wide reference is stored as 0.1. The floor of 1 prevents
  // division by zero.
  override_value["dxRatio"] = moved_to->first / std::max(ref_width, 1.0);
  override_value["dyRatio"] = moved_to->second / std::max(ref_height, 1.0);
  if (start.is_object() && start == override_value) return {};
  return {{"pie.labels.overrides." + std::to_string(index), std::move(override_value)}};
}

}  // namespace plv_pptx_ui::overlay_pie
