// The detail pass: gridlines, axis tick labels, total labels, data labels with
// their leader lines, and legend entries of a laid-out chart, in painting
// order. The frame solver runs it on every trial layout; the seed scene runs
// it once on the solved layout.
#pragma once

#include <vector>

#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::seed {
struct Laid;
}  // namespace plv_pptx_engine::seed

namespace plv_pptx_engine::details {

// Never fails; missing or mistyped document values take their defaults.
std::vector<plv_pptx_scene::Element> details(const seed::Laid& laid, const bar::Inputs& inputs);
// The same elements appended to `out`, whose elements so far are left as
// they are: a long chart's scene takes its labels without a second move.
void details(const seed::Laid& laid, const bar::Inputs& inputs,
             std::vector<plv_pptx_scene::Element>& out);

}  // namespace plv_pptx_engine::details
