// Docking guides: the legend and the bubble size key docked on one side of
// the chart may share one row along that side instead of standing one behind
// the other. These functions list the docked items of a side, pack them into
// rows that fit the side's band and place the items of the first shared row.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::solver {
struct Solved;
}  // namespace plv_pptx_engine::solver

namespace plv_pptx_engine::guides {

enum class Kind : std::uint8_t { Legend = 0, SizeKey = 1 };
enum class Align : std::uint8_t { Start = 0, Centre = 1, End = 2 };

// One docked item; the three placement fields stay 0 until a row places it.
struct Guide {
  double along = 0;       // extent along the side
  double across = 0;      // extent away from the plot
  double edge_gap = 0;    // gap on its outer side
  double inner_gap = 0;   // gap on its plot side
  double across_offset = 0;  // from the row's outer edge
  double group_extent = 0;   // length of its alignment group in the row
  double group_offset = 0;   // from the group's start to the item
  Align align = Align::Start;
  Kind kind = Kind::Legend;

  friend bool operator==(const Guide&, const Guide&) = default;
};

struct Extents {
  double min = 0;  // the row must stay within min..max
  double max = 0;
  double start = 0;   // anchor of start-aligned groups
  double centre = 0;  // anchor of centre-aligned groups
  double end = 0;     // anchor of end-aligned groups
  double gap = 0;     // between neighbouring items

  friend bool operator==(const Extents&, const Extents&) = default;
};

struct Row {
  std::vector<Guide> guides;  // placed
  double depth = 0;
};

// Placement of one item of a shared row in a solved layout.
struct Placement {
  double position = 0;  // canvas edge to the item's outer side
  Guide guide;
};

// Alignment from the end of a position text ("rightCenter" centre, "bottomLeft"
// and "rightTop" start, anything else end).
Align alignment_of(std::string_view position);

// The items docked on `side`, in dock order; empty for other side names.
std::vector<Guide> docked(const bar::Inputs& inputs, std::string_view side);

// The band of `side` between positions a and b.
Extents extents(const bar::Inputs& inputs, std::string_view side, double a, double b);

std::vector<Row> solve_band(const std::vector<Guide>& guides, const Extents& extents);

Row place_row(const std::vector<Guide>& guides, double gap);

// The first row holding more than one item, if any.
std::optional<Row> shared_row(const bar::Inputs& inputs, std::string_view side, double a, double b);

std::optional<Placement> in_shared_row(const bar::Inputs& inputs, const solver::Solved& solved,
                                       std::string_view side, Kind kind);

}  // namespace plv_pptx_engine::guides
