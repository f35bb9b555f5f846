// Where a bar's corner-radius handle sits and which way it points.
#pragma once

namespace plv_pptx_handles::bar {

// The handle's corner point in chart pixels, its direction from the corner
// into the bar (each +1 or -1) and a fixed reach kept with it.
struct RadiusHandle {
  double x = 0, y = 0;
  double dx = 1, dy = 1;
  double reach = 3.0;
  friend bool operator==(const RadiusHandle&, const RadiusHandle&) = default;
};

}  // namespace plv_pptx_handles::bar
