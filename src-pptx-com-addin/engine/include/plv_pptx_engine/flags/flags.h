// Process-wide switches for newer arrow layouts. Each is read from the
// environment on its first query and kept for the rest of the process, so
// every layout run of one process behaves the same. Layout code that must be
// testable with either setting takes a `Switches` value instead of querying.
#pragma once

#include <string_view>

namespace plv_pptx_engine::flags {

// True exactly when the variable holds "1" or "true" in any ASCII letter
// case. Reads the environment at every call.
bool env(std::string_view name);

namespace arrow_lanes {
inline constexpr std::string_view kVariable = "PLOTVANE_FEATURE_ARROW_LANES";
// The switch's process value (computed once, thread-safe).
bool enabled();
}  // namespace arrow_lanes

namespace arrow_geometry {
inline constexpr std::string_view kVariable = "PLOTVANE_FEATURE_ARROW_GEOMETRY";
bool enabled();
}  // namespace arrow_geometry

// Both switches as one value, so a layout run can be given them explicitly.
struct Switches {
  bool arrow_lanes = false;
  bool arrow_geometry = false;

  // The process values.
  static Switches process();
  friend bool operator==(const Switches&, const Switches&) = default;
};

}  // namespace plv_pptx_engine::flags
