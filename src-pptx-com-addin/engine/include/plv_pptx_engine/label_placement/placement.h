// The label placement engine: decides where the text labels of one chart go
// (data labels, scatter point labels, pie slice labels) so that they stay near
// their marks and keep clear of each other and of the chart's elements.
//
// The search is deterministic and reproduces the reference layout exactly, so
// every computation keeps its operation order; the same input always gives
// the same states, whether attempts run on worker threads or not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::label_placement {

// Chart pixels, x to the right, y downwards.
struct Point {
  double x = 0;
  double y = 0;

  friend bool operator==(const Point&, const Point&) = default;
};

// The shape of a label's data mark. A circle of radius 0 counts as a rectangle.
struct MarkShape {
  bool circle = false;
  double radius = 0;

  static MarkShape rectangle() { return {}; }
  static MarkShape round(double r) { return {true, r}; }
};

// A pie label's shelf geometry; side is +1 right of the pie, -1 left of it.
struct PieShelf {
  double cx = 0;
  double cy = 0;
  double radius = 0;
  double side = 1;
};

// Where a label starts: anchor + (dx, dy) when `apply` is set, else its anchor.
struct StartOffset {
  double dx = 0;
  double dy = 0;
  bool apply = false;
};

// Kinds shared by labels and obstacles: 0 data labels (and label-like boxes),
// 1 total labels, 2 data markers, 3 samples along series lines, 4 other
// padded boxes, 5 bar and area segments.
struct Label {
  std::optional<plv_pptx_scene::Edges> mark;
  MarkShape shape;
  std::optional<std::size_t> own_obstacle;
  std::optional<std::size_t> slot;
  std::optional<PieShelf> pie;
  std::optional<std::vector<double>> ring_radii;
  std::optional<StartOffset> start;
  Point anchor;
  double w = 0;  // label size
  double h = 0;
  Point box_offset;  // from the label position to the centre of its box
  std::uint8_t kind = 0;
};

struct Obstacle {
  std::optional<std::size_t> slot;
  plv_pptx_scene::Edges rect;
  std::uint8_t kind = 0;
};

// A placed label (or a candidate position).
struct State {
  Point pos;
  plv_pptx_scene::Edges box;
  bool moved = false;

  friend bool operator==(const State&, const State&) = default;
};

struct Candidates {
  std::optional<double> max_dy;  // absent: max_dx
  std::vector<double> ring_radii;
  std::vector<double> ring_angles;
  std::vector<double> local_radii;
  std::vector<double> local_angles;
  std::vector<double> far_radii;
  std::vector<double> far_angles;
  std::size_t keep = 0;
  double max_dx = 0;
  std::size_t attempts = 0;
  std::size_t passes = 0;
  double obstacle_count_limit = 0;
  double obstacle_area_limit = 0;
  bool horizontal_only = false;
  // 0 radial, 1 ring with far-ring fallback, 2 inside the mark, 3 vertical
  // stack, 4 and above pie shelf.
  std::uint8_t mode = 0;
};

struct RoleConfig {
  Candidates candidates;
  double priority = 0;
  double home_cost = 0;
  double near_reward = 0;
  double inside_base = 0;
  double outside_base = 0;
  double inside_dist = 0;
  double inside_align_x = 0;
  double inside_align_y = 0;
  double outside_dist = 0;
  double outside_align_x = 0;
  double outside_align_y = 0;
  double overlap_weight = 0;
  double margin = 0;
  double vertical_inset = 0;
  double inside_segment = 0;
  double outside_segment = 0;
  double bounds_linear = 0;
  double bounds_square = 0;
  double dist_square = 0;
  double home_crossing = 0;
  double home_overhang = 0;
  double home_contained = 0;
  double crossing_penalty = 0;
  double inside_reward = 0;
  double tolerance = 0;
  bool fixed = false;  // never moved by refinement
};

struct Interaction {
  double weight = 1;
  bool ignore = false;
  bool hard = true;
};

// The tuning of one chart kind: two label roles (0 data labels, 1 totals)
// and five pair interactions.
struct Preset {
  RoleConfig role0;
  RoleConfig role1;
  Interaction label_total;
  Interaction total_total;
  Interaction label_marker;
  Interaction label_line;
  Interaction label_label;

  // Stacked, 100%, waterfall and Mekko bars, and horizontal clustered bars.
  static Preset stacked_bar(bool horizontal);
  // Vertical clustered bars: labels inside their bars, totals stacked upward.
  static Preset clustered_bar();
  static Preset area(bool horizontal);
  static Preset line();
  static Preset pie();
  static Preset scatter();
};

// The interaction between a label of kind `label_kind` and an obstacle or
// other label of kind `other_kind`.
Interaction interaction(const Preset& preset, std::uint8_t label_kind, std::uint8_t other_kind,
                        bool other_is_obstacle);

// Places every label; one state per label, in input order.
std::vector<State> layout_labels(std::span<const Label> labels, std::span<const Obstacle> obstacles,
                                 const plv_pptx_scene::Edges& bounds, const Preset& preset);

// 0 when the box lies (mostly) inside the mark, 1 when it crosses it, 2 when
// it is apart from it. A circle mark (circle with radius > 0) is the circle
// inscribed in `mark`'s centre with that radius.
std::uint8_t classify_mark(const plv_pptx_scene::Edges& box, const plv_pptx_scene::Edges& mark,
                           bool circle, double radius, double tolerance);

// The finite, non-negative values in order, without repeats.
std::vector<double> unique_non_negative(std::span<const double> values);

}  // namespace plv_pptx_engine::label_placement
