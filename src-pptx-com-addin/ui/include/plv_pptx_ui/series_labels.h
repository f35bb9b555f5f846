// Direct series labels on the overlay: their element keys, the stored
// placement of a dragged label, range selection, delete, reset and the side
// swap with its chip button.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui/overlay/geom/geom.h"
#include "plv_pptx_ui/paint.h"
#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_engine::seed {
struct Laid;
}

namespace plv_pptx_ui::series_labels {

// The chip button's side, in chart pixels.
inline constexpr double kChip = 13.5;

std::optional<uint32_t> series_of(std::string_view key);

// "directLabels.overrides.{n}.manualPlacement".
bool is_placement(std::string_view path);
// Null within 3 pixels of the automatic position, else {"dx", "dy"} rounded
// to tenths.
plv_json::Value placement(double dx, double dy);

// Where the engine puts a series label without its manual placement, less
// where the scene draws it, in chart pixels.
struct BaseOffset {
  uint32_t series = 0;
  double dx = 0, dy = 0;
};
std::vector<BaseOffset> to_base(const plv_pptx_engine::seed::Laid& laid, const plv_pptx_scene::Scene& scene);
// Arrow keys (37 to 40) move the selected labels by 1 pixel, 10 with the
// modifier for large steps.
std::optional<plv_pptx_ui_model::commands::Command> nudge(const plv_pptx_engine::seed::Laid& laid,
                                                          const plv_pptx_scene::Scene& scene,
                                                          const std::vector<uint32_t>& series, int key, bool large);

std::optional<std::vector<overlay_geom::Placed>> range(bool by_x, const std::vector<overlay_geom::Placed>& elements,
                                                       std::string_view first_key, std::string_view second_key);
std::optional<plv_pptx_ui_model::commands::Command> delete_labels(const plv_json::Value& document,
                                                                  const std::vector<uint32_t>& selected,
                                                                  const std::vector<uint32_t>& visible);
std::optional<plv_pptx_ui_model::commands::Command> reset_positions(const plv_json::Value& document);
plv_pptx_ui_model::commands::Command swap_side(const plv_json::Value& document);

struct Rectangle {
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rectangle&, const Rectangle&) = default;
};
std::optional<Rectangle> chip_box(const plv_json::Value& document, const std::vector<overlay_geom::Placed>& elements,
                                  const Rectangle& bounds);

std::vector<paint::Op> chip_ops(const Rectangle& chip, bool hovered, double angle, double scale);

}  // namespace plv_pptx_ui::series_labels
