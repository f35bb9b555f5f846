/*
 * Turns environment variables into on/off switches; the two named lanes are read once and then
 * held for the life of the process, and Switches::process() bundles both held values.
 */
#include "plv_pptx_engine/flags/flags.h"

#include <cstdlib>
#include <string>

namespace plv_pptx_engine::flags {

// An unset or empty variable, "yes", or "true" with a stray space all read as off.
bool env(std::string_view name) {
  const std::string key(name);
  const char* raw = std::getenv(key.c_str());
  if (raw == nullptr) return false;
  const std::string_view value(raw);
  if (value == "1") return true;
  // This length check also keeps value[i] below within bounds.
  if (value.size() != 4) return false;
  constexpr std::string_view kTrue = "true";
  for (std::size_t i = 0; i < 4; ++i) {
    char c = value[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kTrue[i]) return false;
  }
  return true;
}

// Function-local statics give the once-only, thread-safe first read.
namespace arrow_lanes {
bool enabled() {
  static const bool value = env(kVariable);
  return value;
}
}  // namespace arrow_lanes

namespace arrow_geometry {
bool enabled() {
  static const bool value = env(kVariable);
  return value;
}
}  // namespace arrow_geometry

Switches Switches::process() { return Switches{arrow_lanes::enabled(), arrow_geometry::enabled()}; }

}  // namespace plv_pptx_engine::flags
