// Scatter marker size: the drag on a marker, the validating writer of
// "scatter.diameter" and the marker key test.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/json.h"

namespace plv_pptx_ui::overlay_scatter {

inline constexpr double kMinDiameter = 5;
inline constexpr double kMaxDiameter = 100;

using Writes = std::vector<std::pair<std::string, plv_json::Value>>;

struct ScatterDrag {
  double press_x = 0, press_y = 0;
  double start = 10;
  double diameter = 10;

  ScatterDrag(const plv_json::Value& document, double press_x, double press_y);
  bool on_move(double x, double y);
  std::string readout() const;
  Writes writes() const;
};

bool is_diameter_path(std::string_view path);
plv_base::Status put_diameter(plv_json::Value& document, const plv_json::Value& value);
bool is_point(std::string_view key);

}  // namespace plv_pptx_ui::overlay_scatter
