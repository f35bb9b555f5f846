// Room for CAGR and difference arrows with their labels: above the columns
// (below them when both ends are negative) of a vertical chart and beside the
// bars of a horizontal one. Without the arrow-geometry switch the room is
// estimated from the column ends and fixed clearances; with it the arrow
// geometry places the arrows and their boxes are measured.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_json/json.h>

#include "plv_pptx_engine/arrow_geometry/geometry.h"
#include "plv_pptx_engine/requests/requests.h"

namespace plv_pptx_engine::requests {

void cagr_top(const Context& context, RequestTable& table);
void difference_top(const Context& context, RequestTable& table);
void difference_bottom(const Context& context, RequestTable& table);
void difference_sides(const Context& context, RequestTable& table);

// One arrow of "annotations" -> `key` ("differenceArrows" or "cagrs").
struct Arrow {
  std::size_t start = 0;
  std::size_t end = 0;
  const plv_json::Value* object = nullptr;
};

// The arrows of the collection in key order; an array collection gives none.
std::vector<Arrow> arrows_of(const model::Chart& chart, std::string_view key);

// The stack total of category `index` (the running total for waterfalls).
double column_total(const Context& context, std::size_t index);

// (start series, end series) of a clustered chart's arrow.
std::optional<std::pair<std::size_t, std::size_t>> bar_ends(const model::Chart& chart,
                                                            const plv_json::Value& arrow);

// Signed gaps between a column end and an arrow anchor (positive: downward).
double arrow_clearance(const model::Chart& chart, std::size_t index, bool downward);
double bar_clearance(const Context& context, std::size_t index, std::size_t series,
                     bool downward);
double h_clearance(const Context& context, std::size_t index, bool negative_side);

// Registers `name` on "top" for the highest arrow top, when any arrow was
// measured.
void arrow_top_request(const solver::Frame& frame, RequestTable& table, bool any_arrow,
                       std::string_view name, double arrow_top);

// A placed arrow box: side 0 above the bars, 1 below, 2 across.
struct PlacedBox {
  int side = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The arrow geometry context of the frame; nothing with the switch off.
std::optional<arrow_geometry::Ctx> geometry_ctx(const Context& context);

void geometry_top(const Context& context, RequestTable& table, const arrow_geometry::Ctx& ctx,
                  bool difference);
std::vector<PlacedBox> geometry_bounds(const bar::Inputs& inputs, const arrow_geometry::Ctx& ctx,
                                       bool with_differences, bool with_cagrs);

}  // namespace plv_pptx_engine::requests
