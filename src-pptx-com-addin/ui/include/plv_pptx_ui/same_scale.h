// Whether the selected charts can share one value axis range, as the tip of
// the card button that links them tells it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui::same_scale {

// What a selected chart brings to a shared scale.
struct Linkable {
  std::string key;
  std::optional<std::string> link_id;  // "scaleLink.id"
  std::optional<std::string> blocker;  // why it cannot share a scale
  std::uint8_t direction = 2;          // 0 vertical values, 1 horizontal, 2 none

  static Linkable of(std::string key, const plv_json::Value& document);
  friend bool operator==(const Linkable&, const Linkable&) = default;
};

inline constexpr std::string_view kOtherDirections =
    "Only charts whose values run the same way (columns and lines, or bars) can share a scale";
inline constexpr std::string_view kShared = "These charts share one value axis range";
inline constexpr std::string_view kGive = "Give the selected charts one value axis range";

// The tip for a non-empty list of selected charts.
std::string same_scale_tip(const std::vector<Linkable>& charts);

}  // namespace plv_pptx_ui::same_scale
