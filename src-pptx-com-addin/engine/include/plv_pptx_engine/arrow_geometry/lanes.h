// Lanes: arrows placed one after another so that none runs through the labels
// of those placed before it, and level arrows slid along the category axis
// until they are free of bars, labels and earlier arrows. All coordinates are
// in the value-up frame of arrow_geometry.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/arrow_geometry/geometry.h"

namespace plv_pptx_engine::arrow_geometry {

// What is kept of every placed arrow.
struct Shape {
  std::vector<Segment> segments;
  plv_pptx_scene::Rect label;
  double line_width = 1.5;
  Side side = Side::Above;
};

struct PlacedDiff {
  Offsets offsets;  // start shift, end shift, signed lift (negative above)
  std::size_t lifts = 0;
  double from_x = 0;
  double to_x = 0;
  double from_y = 0;
  double to_y = 0;
  double spine = 0;
  double label_cx = 0;
  plv_pptx_scene::Rect label;
  plv_pptx_scene::Rect bounds;
  Side side = Side::Above;
  bool pinned = false;
  bool overlaps = false;
};

struct PlacedCagr {
  CagrGeometry geometry;
  double lift = 0;
  double label_at = 0.5;
  std::size_t lifts = 0;
  bool pinned = false;
  bool overlaps = false;
};

struct Placed {
  std::vector<std::pair<std::string, PlacedDiff>> differences;
  std::vector<std::pair<std::string, PlacedCagr>> cagrs;
};

// How far `a` must move away from the bars to clear `b`: 0, or at least 1.
double lift_needed(const At& a, const Shape& b, bool labels_only, double gap);

Placed place_arrows(const Ctx& ctx, const std::vector<DiffEntry>& differences,
                    const std::vector<CagrEntry>& cagrs);

// One level arrow as its placement takes it.
struct LevelInput {
  std::optional<double> start_along;
  std::optional<double> end_along;
  std::string key;
  double spine = 0;
  double start_level = 0;
  double end_level = 0;
  double label_along = 0;
  double label_across = 0;
  double gap = 10;
  double line_width = 1.5;
  std::uint8_t side = 2;       // 0 before the spine, 1 after it, 2 on it
  std::uint8_t direction = 2;  // 0 towards smaller, 1 towards larger, 2 both
};

struct LevelObstacles {
  std::vector<plv_pptx_scene::Rect> labels;
  std::vector<Segment> segments;
};

struct PlacedLevel {
  std::string key;
  plv_pptx_scene::Rect label;
  Segment segment;
  double offset = 0;
  std::size_t lane = 0;
};

std::vector<std::pair<std::string, PlacedLevel>> place_level_arrows(
    const Ctx& ctx, const std::vector<LevelInput>& levels, const LevelObstacles& obstacles);

// Places the levels in the given order; second: how many found no free spot.
std::pair<std::vector<std::pair<std::string, PlacedLevel>>, std::size_t> levels_in_order(
    const std::vector<Bar>& bars, const std::vector<LevelInput>& levels,
    const LevelObstacles& obstacles);

// The visible pieces (start, end) of the line at y from xa to xb, cut around
// total labels and obstacle entries.
std::vector<std::pair<double, double>> level_line_segments(const Ctx& ctx, double xa, double xb,
                                                           double y);

}  // namespace plv_pptx_engine::arrow_geometry
