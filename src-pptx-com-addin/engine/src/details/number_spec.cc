/*
 * Works out which number format a label ends up with when formats may link to one another. A spec
 * linked to a known source is followed from source to source through the document until one stands
 * on its own or the chain closes on itself. A spec that isn't linked keeps its own format or gets
 * a default. A format reached by link at the primary range axis is also adjusted to that axis's
 * tick interval.
 */
#include "plv_pptx_engine/details/number_spec.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "plv_pptx_engine/bar/number_format.h"
#include "plv_pptx_engine/document/read.h"

namespace plv_pptx_engine::details {
namespace {

namespace doc = plv_pptx_engine::document;

// Sides are tried in a fixed order and the first match wins, so left beats bottom if both carry
// the id. Null when no side has it, which callers pass on as an absent axis.
const plv_json::Value* primary_range_axis(const plv_json::Value& document) {
  for (std::string_view side : {"left", "right", "bottom", "top"}) {
    const plv_json::Value* axis = doc::path(&document, {"axes", side});
    const auto id = doc::string(doc::member(axis, "id"));
    if (id && *id == "primaryRange") return axis;
  }
  return nullptr;
}

const plv_json::Value* spec_of(const plv_json::Value& document, const plv_json::Value* axis,
                               std::string_view source) {
  if (source == "totalLabels")
    return doc::path(&document, {"annotations", "totals", "numberFormat"});
  if (source == "dataLabels") {
    return doc::path(&document, {"annotations", "dataLabels", "numberFormat"});
  }
  // Reached for "primaryRangeAxis"; the axis may be null here.
  return doc::path(axis, {"labels", "numberFormat"});
}

plv_json::Value custom_from(const plv_json::Value* format, std::string_view fallback) {
  plv_json::Value out = plv_json::Value::object();
  out["mode"] = "custom";
  // An object is copied whole and missing keys are not filled in; the defaults, and with them the
  // fallback postfix, apply only when there is no object at all.
  if (format != nullptr && format->is_object()) {
    out["customFormat"] = *format;
  } else {
    plv_json::Value f = plv_json::Value::object();
    f["prefix"] = "";
    f["postfix"] = std::string(fallback);
    f["thousandSeparator"] = ",";
    f["decimalSeparator"] = ".";
    f["decimalPlaces"] = 0;
    f["scaleDown"] = 0;
    out["customFormat"] = std::move(f);
  }
  return out;
}

// The axis's tick interval for its labels: the custom one, else the
// preferred one, else 0.
double tick_interval(const plv_json::Value* axis) {
  const auto custom = doc::number(doc::path(axis, {"labels", "customTickInterval"}));
  const auto preferred = doc::number(doc::path(axis, {"labels", "preferredTickInterval"}));
  // An interval counts only when positive: custom 0 with preferred 20 gives 20.
  if (custom && *custom > 0) return *custom;
  if (preferred && *preferred > 0) return *preferred;
  return 0;
}

}  // namespace

bool is_link_source(std::string_view s) {
  return s == "primaryRangeAxis" || s == "totalLabels" || s == "dataLabels";
}

plv_json::Value linked_format(const plv_json::Value& document, std::string_view source) {
  const plv_json::Value* axis = primary_range_axis(document);
  // Holds the sources in the order followed, starting with the one asked for. It detects circles,
  // and its last entry names the source that cur belongs to.
  std::vector<std::string> visited{std::string(source)};
  const plv_json::Value* cur = spec_of(document, axis, source);
  // Ends because there are just three link sources: each round stops or adds a new one, so a
  // repeat comes by the third hop at the latest.
  while (true) {
    const auto mode = doc::string(doc::member(cur, "mode"));
    const auto next = doc::string(doc::member(cur, "source"));
    if (!mode || *mode != "linked" || !next || !is_link_source(*next)) break;
    const auto seen = std::find(visited.begin(), visited.end(), *next);
    if (seen != visited.end()) {
      // A circle of links: the first source on it shows its own format, as
      // the toolbar's number format resolver has it, so a label and its
      // preview agree. Sources before the circle follow their links to it.
      visited.erase(seen + 1, visited.end());
      cur = spec_of(document, axis, visited.back());
      plv_json::Value own = custom_from(doc::member(cur, "customFormat"), "");
      // Size above 1 means the axis was reached through a link. For dataLabels to primaryRangeAxis
      // to totalLabels and back to primaryRangeAxis, the list is cut to the first two, so the tick
      // interval applies; asked for directly, the axis format is left as it is.
      if (visited.size() > 1 && visited.back() == "primaryRangeAxis") {
        return bar::tick_format(std::move(own), tick_interval(axis));
      }
      return own;
    }
    visited.push_back(*next);
    cur = spec_of(document, axis, *next);
  }
  plv_json::Value current = cur != nullptr ? *cur : plv_json::Value();
  if (visited.size() > 1 && visited.back() == "primaryRangeAxis") {
    return bar::tick_format(std::move(current), tick_interval(axis));
  }
  return current;
}

plv_json::Value resolve_spec(const plv_json::Value& document, const plv_json::Value& spec,
                             std::string_view fallback) {
  const auto source = doc::string(doc::member(&spec, "source"));
  const auto mode = doc::string(doc::member(&spec, "mode"));
  if (source && mode && *mode == "linked" && is_link_source(*source)) {
    plv_json::Value linked = linked_format(document, *source);
    const auto lmode = doc::string(doc::member(&linked, "mode"));
    const plv_json::Value* custom = doc::member(&linked, "customFormat");
    // Returned whole rather than rebuilt, so members other than the mode and custom format
    // survive.
    if (lmode && *lmode == "custom" && custom != nullptr && custom->is_object()) return linked;
    // The caller's fallback postfix is not used for linked specs; it serves only the unlinked case
    // below.
    return custom_from(custom, "");
  }
  return custom_from(doc::member(&spec, "customFormat"), fallback);
}

}  // namespace plv_pptx_engine::details
