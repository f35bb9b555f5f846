/*
 * Converts the position of freely placed chart elements between slide coordinates and fractions of
 * a frame's inner room, and moves stored slide positions by an offset.
 */
#include "plv_pptx_ui/legend_anchor.h"

#include <string>

namespace plv_pptx_ui::legend_anchor {

// Gives a position only if the element is free, lies outside the chart and has both coordinates as
// numbers. A missing or mistyped field counts as no position, not as an error.
std::optional<std::pair<double, double>> slide_place(const plv_json::Value& document, std::string_view key) {
  const auto* element = plv_json::find(document, key);
  if (!element || !element->is_object()) return std::nullopt;
  const auto* position = plv_json::find(*element, "position");
  const auto* outside = plv_json::find(*element, "outsideChart");
  const auto* left = plv_json::find(*element, "slideLeft");
  const auto* top = plv_json::find(*element, "slideTop");
  if (!position || !position->is_string() || position->get<std::string>() != "free") return std::nullopt;
  if (!outside || !outside->is_boolean() || !outside->get<bool>()) return std::nullopt;
  if (!left || !left->is_number() || !top || !top->is_number()) return std::nullopt;
  return std::make_pair(plv_json::as_double(*left), plv_json::as_double(*top));
}

// With width 400, side margins of 20, chart_left 100 and fx 0.5, x is 100 + (20 + 180) * 0.75 =
// 250.
std::pair<double, double> slide_point(const Frame& frame, double fx, double fy, double chart_left, double chart_top) {
  const double room_x = frame.width - frame.left - frame.right;
  const double room_y = frame.height - frame.top - frame.bottom;
  return {chart_left + (frame.left + fx * room_x) * 0.75, chart_top + (frame.top + fy * room_y) * 0.75};
}

std::pair<double, double> fractions(const Frame& frame, double x, double y, double chart_left, double chart_top) {
  const double room_x = frame.width - frame.left - frame.right;
  const double room_y = frame.height - frame.top - frame.bottom;
  // Undoes slide_point(): 250 gives back 0.5. Without room the fraction is 0, which avoids
  // dividing by zero; values outside 0 to 1 are kept.
  const double fx = room_x > 0 ? ((x - chart_left) / 0.75 - frame.left) / room_x : 0.0;
  const double fy = room_y > 0 ? ((y - chart_top) / 0.75 - frame.top) / room_y : 0.0;
  return {fx, fy};
}

std::optional<plv_json::Value> shifted(const plv_json::Value& document, double dx, double dy) {
  std::optional<plv_json::Value> copy;
  for (const char* key : {"legend", "sizeKey"}) {
    const auto place = slide_place(document, key);
    if (!place) continue;
    // Copies the document on the first element that moves, so an empty result means nothing did.
    if (!copy) copy = document;
    (*copy)[key]["slideLeft"] = place->first + dx;
    (*copy)[key]["slideTop"] = place->second + dy;
  }
  return copy;
}

}  // namespace plv_pptx_ui::legend_anchor
