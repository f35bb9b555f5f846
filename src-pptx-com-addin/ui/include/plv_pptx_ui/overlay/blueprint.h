// The blueprint: a light wireframe of a chart scene fitted into the frame a
// chart is being resized or moved to, all in brand blue.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui/paint.h"

namespace plv_pptx_ui::overlay_blueprint {

struct DockedBlock {
  std::string group;  // "legend" or "sizeKey"
  double x = 0, y = 0;
};

struct BlueprintView {
  std::function<float(double)> X, Y;  // chart coordinate to overlay pixel
  double base_x = 0, base_y = 0;
  double target_w = 0, target_h = 0;
  double s = 1;
  std::vector<DockedBlock> docked;
};

std::vector<paint::Op> ops(const plv_pptx_scene::Scene& scene, const BlueprintView& view);

using Map = std::function<paint::Point(double, double)>;
std::vector<paint::Figure> figures(const std::vector<plv_pptx_scene::PathSeg>& path, const Map& map);
std::pair<paint::Point, paint::Point> line_of(const plv_pptx_scene::Element& element, const Map& map);
std::optional<std::string> guide_of(std::string_view id);
std::vector<paint::Point> rounded_points(const paint::Box& rect, int corner, float radius);

}  // namespace plv_pptx_ui::overlay_blueprint
