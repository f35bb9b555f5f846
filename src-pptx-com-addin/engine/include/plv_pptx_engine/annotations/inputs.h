// The arrow annotations of a chart document read once into the inputs of the
// arrow geometry, so that drawing, space requests, edge reservations and the
// overlay's anchors all see the same arrows with the same defaults.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <plv_json/json.h>

#include "plv_pptx_engine/annotations/geo.h"
#include "plv_pptx_engine/arrow_geometry/geometry.h"
#include "plv_pptx_engine/flags/flags.h"

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::annotations {

struct KeyedDiff {
  std::string key;
  arrow_geometry::Offsets offsets;
  arrow_geometry::DiffInput input;
};
struct KeyedCagr {
  std::string key;
  arrow_geometry::CagrInput input;
};
struct KeyedInputs {
  std::vector<KeyedDiff> differences;
  std::vector<KeyedCagr> cagrs;
};

KeyedInputs keyed_inputs(const bar::Inputs& inputs, const arrow_geometry::Ctx& ctx);
std::vector<arrow_geometry::ArrowInput> arrow_inputs(const bar::Inputs& inputs,
                                                     const arrow_geometry::Ctx& ctx,
                                                     bool with_differences, bool with_cagrs);
arrow_geometry::DiffInput diff_input(const bar::Inputs& inputs, const arrow_geometry::Ctx& ctx,
                                     const Keyed& entry, double start_value, double end_value);
arrow_geometry::CagrInput cagr_input(const bar::Inputs& inputs, const arrow_geometry::Ctx& ctx,
                                     const Keyed& entry, double start_value, double end_value);

// (along the category axis, along the value axis, value) of an anchor.
struct AnchorPoint {
  double along = 0;
  double across = 0;
  double value = 0;
};
std::optional<AnchorPoint> level_anchor(const Geo& geo, const plv_json::Value& anchor);

// A series index read from "startSeries"/"endSeries": truncated, 0 when
// negative, not a number or not below the series count.
std::size_t series_index(const plv_json::Value* value, std::size_t series_count);

}  // namespace plv_pptx_engine::annotations
