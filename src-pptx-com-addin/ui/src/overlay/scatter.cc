/*
 * Turns pointer movement into a new value for the document's scatter.diameter, and checks and
 * stores that value. The ScatterDrag constructor reads the starting size, on_move recomputes the
 * size from the press point on each call, and readout and writes report the size it last left.
 * put_diameter enforces the same size limits for values that arrive by another route.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plv_pptx_handles/readout.h"
#include "plv_pptx_ui/overlay/scatter.h"

namespace plv_pptx_ui::overlay_scatter {
namespace {

using plv_json::Value;

// An optional "+" and decimal digits fitting 32 bits.
bool u32(std::string_view part) {
  if (part.starts_with('+')) part.remove_prefix(1);
  // Ten characters at the most keep the sum well inside 64 bits; leading zeros count towards the
  // ten.
  if (part.empty() || part.size() > 10) return false;
  uint64_t n = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n <= UINT32_MAX;
}

}  // namespace

ScatterDrag::ScatterDrag(const Value& document, double px, double py) : press_x(px), press_y(py) {
  if (document.is_object() && document.contains("scatter") && document["scatter"].is_object() &&
      document["scatter"].contains("diameter") && document["scatter"]["diameter"].is_number()) {
    const double d = plv_json::as_double(document["scatter"]["diameter"]);
    if (d != 0) start = d;
  }
  diameter = start;
}

// Right and down both enlarge, at a quarter of the summed movement: 12 right and 8 down add 5.
bool ScatterDrag::on_move(double x, double y) {
  // Halves away from zero, then into the allowed sizes.
  double next = std::round(start + ((x - press_x) + (y - press_y)) * 0.5 * 0.5);
  next = std::clamp(next, kMinDiameter, kMaxDiameter);
  // A NaN keeps the previous diameter and reports no change.
  if (std::isnan(next)) return false;
  const bool changed = next != diameter;
  diameter = next;
  return changed;
}

std::string ScatterDrag::readout() const { return plv_pptx_handles::readout::size("px", diameter); }

Writes ScatterDrag::writes() const {
  if (std::abs(diameter - start) <= 0.001) return {};
  return {{"scatter.diameter", Value(diameter)}};
}

bool is_diameter_path(std::string_view path) { return path == "scatter.diameter"; }

plv_base::Status put_diameter(Value& document, const Value& value) {
  // The negated comparisons refuse NaN as well as sizes outside the limits.
  if (!value.is_number() || !(plv_json::as_double(value) >= kMinDiameter) ||
      !(plv_json::as_double(value) <= kMaxDiameter)) {
    return "scatter.diameter takes a number from 5 to 100";
  }
  if (!document.is_object()) return "the document is not an object";
  if (document.contains("scatter") && !document["scatter"].is_object()) return "scatter is not an object";
  Value& scatter = document["scatter"];
  if (scatter.is_null()) scatter = Value::object();
  scatter["diameter"] = value;
  return {};
}

// One or more numbers joined by dashes must follow the prefix: "point-3-12" passes, while "point-"
// and "point-3-" fail on an empty part.
bool is_point(std::string_view key) {
  constexpr std::string_view kPrefix = "point-";
  if (!key.starts_with(kPrefix)) return false;
  std::string_view rest = key.substr(kPrefix.size());
  while (true) {
    const auto dash = rest.find('-');
    if (!u32(rest.substr(0, dash))) return false;
    if (dash == std::string_view::npos) return true;
    rest = rest.substr(dash + 1);
  }
}

}  // namespace plv_pptx_ui::overlay_scatter
