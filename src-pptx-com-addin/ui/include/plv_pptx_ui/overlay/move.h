// The move or copy of chart frames as the overlay state holds it: none,
// armed by a press, or started once the pointer passed the drag threshold.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plv_pptx_ui/overlay/model/host.h"
#include "plv_pptx_ui/overlay/snap.h"
#include "plv_pptx_ui/overlay/snapctx.h"

namespace plv_pptx_ui::overlay_move {

struct Armed {
  overlay_model::ChartId chart;
  std::int32_t x = 0, y = 0;  // press point, overlay pixels
  bool copy = false;
};

struct Started {
  overlay_snapctx::Scene scene;
  std::string key;                                                  // the pressed chart
  std::vector<std::pair<std::string, overlay_model::Frame>> others;  // carried along, frames at the start
  std::vector<overlay_snap::Guide> guides;
  std::int32_t last_x = 0, last_y = 0;
  overlay_model::Frame start;
  overlay_model::SlidePoint press;
  double dx = 0, dy = 0;          // offset after constraint and snapping
  double raw_dx = 0, raw_dy = 0;  // the pointer's travel
  std::uint32_t updates = 0;
  bool copy = false;
  bool shift = false;
  bool suppressed = false;

  // The pressed chart's key, then the carried charts' keys.
  std::vector<std::string> chart_refs() const;
};

using Move = std::variant<std::monostate, Armed, Started>;

}  // namespace plv_pptx_ui::overlay_move
