// Bar drags: the gap between bars ("bar.padding") by a bar edge, and the
// corner radius ("bar.cornerRadius") by a corner handle.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "plv_json/json.h"
#include "plv_pptx_handles/write.h"

namespace plv_pptx_handles::bar {

// The largest padding a drag reaches: bars never vanish.
inline constexpr double kMaxPadding = 0.85;

struct BarResizeDrag {
  std::optional<double> max_width;  // "bar.maxWidth" when a number
  std::optional<double> edge_rate;  // pixels per padding unit, when measured
  double start = 0;
  double padding = 0;
  double last = 0;    // pointer coordinate at the last change
  uint8_t edge = 0;   // 0 left, 1 right, 2 top, 3 bottom

  // `press` is the pointer's x for a left or right edge, else its y.
  BarResizeDrag(const plv_json::Value& document, uint8_t edge, double press);

  bool on_move(double x, double y);
  Writes on_up() const;
  std::string readout() const;
};

struct BarCornerRadiusDrag {
  double press_x = 0, press_y = 0;
  double sign_x = 1, sign_y = 1;
  double start = 0;
  double radius = 0;

  // (dir_x, dir_y) is the handle's outward direction.
  BarCornerRadiusDrag(const plv_json::Value& document, double press_x, double press_y, double dir_x, double dir_y);

  bool on_move(double x, double y);
  Writes on_up() const;
  std::string readout() const;
};

}  // namespace plv_pptx_handles::bar
