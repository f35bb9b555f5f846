// Level lines on the overlay: the per-chart setup, which level line a scene
// element belongs to, the drag of a line's value or of its label's place,
// and the validating writer of a label place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/bar/values_axis.h"

namespace plv_pptx_engine::seed {
struct Laid;
}

namespace plv_pptx_ui::overlay_level {

struct LevelSetup {
  std::vector<plv_pptx_engine::bar::AxisBreak> breaks;
  std::vector<double> label_positions;
  double plot_start = 0;
  double plot_length = 0;
  double min = 0, max = 0;
  bool horizontal = false;
};

std::optional<LevelSetup> setup(const plv_pptx_engine::seed::Laid& chart);

// (level line id, the element is its label).
std::optional<std::pair<std::string, bool>> of_key(std::string_view id);

using Writes = std::vector<std::pair<std::string, plv_json::Value>>;

struct LevelDrag {
  std::string key;
  plv_json::Value start;
  plv_json::Value current;
  LevelSetup setup;
  bool is_label = false;

  static std::optional<LevelDrag> make(const plv_json::Value& document, std::string_view id, bool is_label,
                                       const LevelSetup& setup);
  bool on_move(double x, double y);
  Writes writes() const;
};

bool is_label_index_path(std::string_view path);
plv_base::Status put_label_index(plv_json::Value& document, std::string_view path,
                                 const plv_json::Value& value);

}  // namespace plv_pptx_ui::overlay_level
