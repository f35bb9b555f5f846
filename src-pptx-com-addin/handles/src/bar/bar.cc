/*
 * Turns pointer moves on a bar chart into two settings, the padding between bars and the corner
 * radius. Each drag reads its start value from the document, updates its own copy in on_move, and
 * yields a write from on_up if that copy ended up different. A missing, wrongly typed or
 * non-object entry counts as absent, so a drag can begin on a sparse document. The bool from
 * on_move says whether the value changed.
 */
#include <algorithm>
#include <cmath>

#include "plv_pptx_handles/bar.h"
#include "plv_pptx_handles/readout.h"

namespace plv_pptx_handles::bar {
namespace {

using plv_json::Value;

const Value* member(const Value& document, std::string_view object, std::string_view key) {
  if (!document.is_object() || !document.contains(object)) return nullptr;
  const Value& o = document[object];
  if (!o.is_object() || !o.contains(key)) return nullptr;
  return &o[key];
}

std::optional<double> number(const Value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  return plv_json::as_double(*v);
}

}  // namespace

BarResizeDrag::BarResizeDrag(const Value& document, uint8_t edge, double press)
    : max_width(number(member(document, "bar", "maxWidth"))),
      start(number(member(document, "bar", "padding")).value_or(0)),
      padding(start),
      last(press),
      edge(edge) {}

bool BarResizeDrag::on_move(double x, double y) {
  const double coordinate = edge < 2 ? x : y;
  double delta = coordinate - last;
  // A positive delta always means a wider bar.
  if (edge == 0 || edge == 2) delta = -delta;
  // A known edge_rate wins over the bar width. Without one, a maxWidth of 200 makes a 10 pixel
  // widening lower the padding by 10 * 2 / 200 = 0.1.
  if (edge_rate) {
    delta /= *edge_rate;
  } else if (max_width && std::isfinite(*max_width) && *max_width > 0) {
    delta *= 2 / *max_width;
  } else {
    delta *= 0.02;
  }
  // A pointer or rate that gives no number moves nothing.
  if (std::isnan(delta)) return false;
  const double next = std::clamp(padding - delta, 0.0, kMaxPadding);
  if (next == padding) return false;
  padding = next;
  // While the padding sits at a bound `last` stays, so turning back acts at once.
  last = coordinate;
  return true;
}

Writes BarResizeDrag::on_up() const {
  if (std::abs(padding - start) > 0.001) return {Write::number("bar.padding", padding)};
  return {};
}

std::string BarResizeDrag::readout() const { return "Gap " + readout::whole(padding * 100) + "%"; }

BarCornerRadiusDrag::BarCornerRadiusDrag(const Value& document, double px, double py, double dir_x, double dir_y)
    : press_x(px), press_y(py), sign_x(dir_x == -1 ? -1 : 1), sign_y(dir_y == -1 ? -1 : 1) {
  const auto r = number(member(document, "bar", "cornerRadius"));
  start = r && std::isfinite(*r) ? *r : 0;
  radius = start;
}

bool BarCornerRadiusDrag::on_move(double x, double y) {
  // The signs make motion along the handle's direction positive, and the two axes are averaged: 4
  // px and 2 px give a distance of 3.
  const double distance = ((x - press_x) * sign_x + (y - press_y) * sign_y) * 0.5;
  double next = std::floor(start + distance + 0.5);
  next = std::clamp(next, 0.0, 10.0);
  // std::clamp passes NaN through, so a bad pointer value keeps the previous radius.
  if (std::isnan(next)) next = radius;
  const bool changed = next != radius;
  radius = next;
  return changed;
}

Writes BarCornerRadiusDrag::on_up() const {
  if (radius != start) return {Write::number("bar.cornerRadius", radius)};
  return {};
}

std::string BarCornerRadiusDrag::readout() const { return readout::size("px", radius); }

}  // namespace plv_pptx_handles::bar
