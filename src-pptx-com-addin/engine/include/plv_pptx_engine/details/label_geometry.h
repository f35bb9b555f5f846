// Small pieces of label geometry shared by the detail painters: the top of a
// label block standing above an anchor line, the vertical offset a reference
// renderer recorded for a text, the element of a rotated category label and
// the point marker drawn in front of a legend entry. Arguments are engine
// pixels (y down); elements come out in points (pixels x 0.75).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/details/labels_above.h"

namespace plv_pptx_engine::bar {
struct Inputs;
struct Measured;
}  // namespace plv_pptx_engine::bar
namespace plv_pptx_engine::details {

// The top of a block of label lines above an anchor line.
struct AboveTop {
  double top = 0;
  double ascent = 0;          // font size x ascent ratio of the family
  double extra_height = 0;    // height of the lines after the first
  std::size_t extra_lines = 0;
};

// `style` is an axis "labels" object; `lines` the block's line count, `anchor_y`
// the line it stands above, `offset` a further lift (stacking level), `font_px`
// the font size in px.
AboveTop above_top(const plv_json::Value& style, std::size_t lines, std::string_view family,
                   double anchor_y, double offset, double font_px);

// The first offset recorded for `text` by one of `renderers`, asked in order.
std::optional<double> measured_box_y(const bar::Measured& recorded,
                                     const std::vector<std::string_view>& renderers,
                                     std::string_view text);

// The tick label element "axisLabel-bottom-{index}" of a category label
// rotated by `angle_deg` whose text ends at the anchor (ax, ay), lowered by
// `offset` along the text's normal. `labels` is the bottom axis "labels" object.
plv_pptx_scene::Element rotated_category_label(const bar::Inputs& ctx,
                                               const plv_json::Value& labels, std::size_t index,
                                               std::string_view text, std::string_view family,
                                               double ax, double ay, double offset,
                                               double angle_deg, double font_px);

// The hidden marker "legendMarker-{series}" of a line or area series (`kind`
// "line" or "area") centred at (cx, cy) for a legend whose reference size is
// `size`; none without a colour or when the series shows no point markers.
std::optional<plv_pptx_scene::Element> legend_marker(const plv_json::Value& document,
                                                     std::string_view kind, std::size_t series,
                                                     std::optional<std::string_view> colour,
                                                     double cx, double cy, double size);

}  // namespace plv_pptx_engine::details
