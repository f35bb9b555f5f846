// The read-only view of what a toolbar's rows and presses need besides the
// toolbar description: the chart document, the selection, the palette and
// the facts of the chart's scene. It borrows everything and lives for one
// call.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/menus/axis_label_style.h"
#include "plv_pptx_ui_model/menus/quick_style.h"

namespace plv_pptx_ui_model::menus {

// The laid-out chart's primary value scale and its secondary value axis.
struct SecondaryScales {
  double primary_low = 0;
  double primary_high = 0;
  double secondary_low = 0;
  double secondary_high = 0;
};

struct ToolbarInputsView {
  std::optional<SecondaryScales> secondary_scales;
  const plv_json::Value* document = nullptr;  // never null in a real view
  std::span<const std::string> keys;          // selected element ids, in selection order
  std::span<const std::string> palette;       // the standard swatch colours
  std::span<const std::pair<std::string, axis_label_style::Tick>> tick_labels;  // (axis side, tick)
  std::span<const std::string> gridlines;  // scene keys beginning "gridLine-"
  std::span<const quick_style::ColourSet> colours;
  std::uint64_t column_count = 0;  // points per series
  std::uint64_t series_count = 0;
  // The point groups a scatter or bubble chart draws, by series index: the
  // series its panels list (empty for other charts).
  std::span<const std::string> drawn_series;
  quick_style::Applier source = nullptr;  // the colour-set applier, when one is registered

  const plv_json::Value& doc() const;
};

}  // namespace plv_pptx_ui_model::menus
