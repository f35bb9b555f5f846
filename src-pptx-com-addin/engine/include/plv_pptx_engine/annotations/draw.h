// Drawing of the arrow annotations (difference, CAGR and level arrows) and
// the level lines of a laid-out chart, their grips, and the anchor targets
// the editing overlay snaps dragged ends to.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_json/json.h>

#include "plv_pptx_engine/annotations/elements.h"
#include "plv_pptx_engine/annotations/geo.h"
#include "plv_pptx_engine/annotations/grips.h"
#include "plv_pptx_engine/flags/flags.h"

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::seed {
struct Laid;
}

namespace plv_pptx_engine::annotations {

// Every drawn annotation: difference arrows, CAGR arrows, level arrows, then
// level lines; each family in key order. Never fails.
std::vector<Drawn> draw(const seed::Laid& laid, const bar::Inputs& inputs,
                        flags::Switches switches = flags::Switches::process());

std::vector<Drawn> cagr_arrows(const Geo& geo);
std::vector<Drawn> level_arrows(const Geo& geo);

// The three grips of a level arrow; anchors are (along, across) pairs.
std::vector<Grip> level_grips(const seed::Laid& layout, const plv_json::Value& arrow,
                              const std::pair<std::pair<double, double>, std::pair<double, double>>& anchors,
                              std::size_t position_index, const std::vector<double>& positions,
                              double spine);

Anchors anchors(const seed::Laid& layout, const bar::Inputs& inputs,
                flags::Switches switches = flags::Switches::process());

// One dashed arm of a level arrow, split around obstacles when `ctx` is given.
void arm(Builder& builder, const arrow_geometry::Ctx* ctx, std::string_view name, bool horizontal,
         double from, double to, double level, double line_width);
void arm_hover(Builder& builder, std::string_view name, bool horizontal, double from, double to,
               double level);

}  // namespace plv_pptx_engine::annotations
