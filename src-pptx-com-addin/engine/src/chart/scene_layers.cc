/*
 * Gives scene elements their layer numbers, places category ticks between neighbouring bar slots,
 * and looks up waterfall overrides in a JSON value. Kinds with a fixed layer return at once; what
 * they leave open is decided by id prefixes, with 2 as the last resort. The parts share no state.
 */
#include "plv_pptx_engine/chart/scene_layers.h"

#include <string>
#include <string_view>

#include "plv_pptx_engine/bar/series_geometry.h"

namespace plv_pptx_engine::chart {

using plv_pptx_scene::ElementKind;

namespace {

// `id` starts with `prefix` (of two characters or more). The first two
// characters are compared before the rest: every element is asked about
// several prefixes, and a long chart's elements start with none of them.
bool prefixed(std::string_view id, std::string_view prefix) {
  return id.size() >= prefix.size() && id[0] == prefix[0] && id[1] == prefix[1] &&
         id.starts_with(prefix);
}

}  // namespace

std::uint8_t layer(const plv_pptx_scene::Element& element) {
  return layer(element.kind, element.id);
}

std::uint8_t layer(ElementKind kind, std::string_view id) {
  // Tested before the kind, so this id gets 0 whatever its kind is.
  if (id == "frame") return 0;
  switch (kind) {
    case ElementKind::Total:
    case ElementKind::DataLabel:
      return 5;
    case ElementKind::TickLabel:
      return 3;
    case ElementKind::Gridline:
      return 1;
    case ElementKind::AxisTitle:
      return 6;
    case ElementKind::Point:
      return 4;
    default:
      break;
  }
  // Has to stay ahead of the second switch: an Annotation with this prefix gets 1 here and would
  // get 7 there.
  if (prefixed(id, "shaded-region-")) return 1;
  switch (kind) {
    case ElementKind::Title:
    case ElementKind::Subtitle:
    case ElementKind::Footnote:
    case ElementKind::TextBox:
      return 9;
    case ElementKind::Legend:
    case ElementKind::LegendItem:
      return 8;
    case ElementKind::Annotation:
      return prefixed(id, "waterfallConnector-") ? 2 : 7;
    default:
      break;
  }
  // The shortest prefixes below have 8 characters, so a shorter id can match none of them. Adding
  // a shorter prefix means lowering this bound.
  if (id.size() < 8) return 2;
  if (prefixed(id, "axisLine") || prefixed(id, "tickMark")) return 3;
  if (prefixed(id, "axisBreak-") && id.ends_with("-axis")) return 3;
  if (prefixed(id, "dataLabelBackground-")) return 5;
  if (prefixed(id, "leadline-")) return 5;
  return 2;
}

std::vector<double> category_ticks(const model::Chart& chart, double start, double end) {
  const std::vector<bar::Slot> slots = bar::slots(chart, start, end);
  std::vector<double> ticks;
  if (slots.size() < 2) return ticks;
  ticks.reserve(slots.size() - 1);
  for (std::size_t i = 0; i + 1 < slots.size(); ++i) {
    // Midpoint of the gap: a slot at 0 of width 10 and the next at 14 give a tick at (0 + 10 + 14)
    // / 2 = 12.
    ticks.push_back((slots[i].start + slots[i].width + slots[i + 1].start) / 2);
  }
  return ticks;
}

std::optional<plv_json::Value> waterfall_segment_override(bool is_total, std::size_t index,
                                                          const plv_json::Value& overrides) {
  if (is_total) {
    if (!overrides.is_object()) return std::nullopt;
    auto it = overrides.find("total");
    if (it == overrides.end()) return std::nullopt;
    return *it;
  }
  if (overrides.is_array()) {
    if (index < overrides.size()) return overrides[index];
    return std::nullopt;
  }
  if (overrides.is_object()) {
    // Objects are keyed by the decimal index, so index 3 looks for "3".
    auto it = overrides.find(std::to_string(index));
    if (it != overrides.end()) return *it;
  }
  return std::nullopt;
}

}  // namespace plv_pptx_engine::chart
