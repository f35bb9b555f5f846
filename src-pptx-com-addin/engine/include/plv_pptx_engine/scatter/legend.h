// The colour of a scatter series and the icon its legend entry shows: the
// series' marker shape, filled with a pale tint of the series colour.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::scatter {

// "legend" -> "colors"[series] when it is a non-empty text other than
// "spreadsheet", else the default palette colour of slot series mod 8.
std::string series_colour(const plv_json::Value& document, std::size_t series);

// The visible icon "legendIcon-{series}" centred in the marker box (x, y, w,
// h) in pixels.
plv_pptx_scene::Element legend_icon(const plv_json::Value& document, std::size_t series,
                                    std::string_view colour, double x, double y, double w,
                                    double h);

}  // namespace plv_pptx_engine::scatter
