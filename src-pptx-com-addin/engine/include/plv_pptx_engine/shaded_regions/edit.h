// Editing support for shaded regions: named snap positions for dragged
// edges, readout texts, shifts that keep a region aligned, and new regions
// made at a pointer (`RegionAxes::snap`, `RegionAxes::nearest_value` and
// `RegionAxes::region_at` are declared with `RegionAxes`). Pixels are layout
// pixels; rounding is half away from zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"

namespace plv_pptx_engine::shaded_regions {

// A named position on the category axis.
struct CategorySnap {
  std::string name;
  RegionEdge edge;
  double px = 0;
};

// What a snapped edge snapped to.
enum class SnapKind : int {
  Category = 0,  // a category boundary or centre
  AxisEnd = 1,
  LevelLine = 2,
  DataValue = 3,
  Rounded = 4,  // a free value rounded to the snap step
};

struct SnappedEdge {
  std::string label;                         // the readout shown to the user
  std::variant<RegionEdge, ValueEdge> edge;  // RegionEdge for x edges, ValueEdge for y
  double px = 0;
  SnapKind kind = SnapKind::Rounded;
};

// "Start of axis", then per category "Before {name}" and "{name}", then
// "After {last name}" and "End of axis". Missing names read "Category {n}"
// (n counted from 1).
std::vector<CategorySnap> category_snaps(const CategorySlots& slots,
                                         const std::vector<std::string>& names);

// The snap nearest to `px` (the first of equally near ones); nullptr for an
// empty list.
const CategorySnap* nearest_snap(const std::vector<CategorySnap>& snaps, double px);

// `value` rounded to a fifth of the nice step of b - a, cleaned to a sensible
// number of decimals, clamped into the range.
double snap_value(double value, double a, double b);

// The readout text of a value: 0, 1 or 2 decimals by magnitude, trailing
// zeros dropped, "," between thousands.
std::string format_value(double value);

// (low, high) when both are set, finite and at least 0.5 apart.
std::optional<std::pair<double, double>> sorted_span(std::optional<double> a,
                                                     std::optional<double> b);

// The region's value edges moved by `delta` (rounded to the snap step and
// kept inside lo..hi); edges that cannot move come back unchanged.
std::pair<ValueEdge, ValueEdge> shift_value_edges(const ValueEdge& from, const ValueEdge& to,
                                                  double delta, double lo, double hi);

// The edges at snap indexes `from` and `to` moved by `delta` snaps (rounded to
// an even count, so that boundaries stay boundaries); the axis-end snaps never
// move and are never reached. None when nothing can move. The indexes must lie
// within `snaps`.
std::optional<std::pair<RegionEdge, RegionEdge>> shift_category_edges(
    const std::vector<CategorySnap>& snaps, std::size_t from, std::size_t to, std::int64_t delta);

}  // namespace plv_pptx_engine::shaded_regions
