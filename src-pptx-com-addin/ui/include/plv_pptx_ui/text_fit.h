// Text fitting of a chart's planned shapes to the way PowerPoint really sets
// their texts: docked titles take their full dock width, and every text shape
// is measured with the live measurer and moved, resized or given insets so
// that the measured text sits where the engine placed it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_engine/text/measure.h"
#include "plv_pptx_scene/scene.h"
#include "plv_pptx_ui/plan.h"

namespace plv_pptx_ui::text_fit {

// Titles, subtitles, footnotes, axis titles and text boxes: texts drawn in a
// box of their own.
bool boxed(std::string_view id);
// The boxed texts that are docked to a chart side (all but text boxes).
bool docked(std::string_view id);

// Widens every docked text that wraps to its full wrap width, keeping the
// aligned edge in place (a quarter-turned text grows along y instead).
void dock_full_width(plv_pptx_scene::Scene& scene);

struct Fitted {
  std::vector<std::string> messages;  // one per text the measurer refused
  std::size_t fitted = 0;             // text shapes measured and placed
};

// Measures and places every text shape of `specs` (shapes of `scene`).
Fitted fit(const plv_pptx_scene::Scene& scene, std::vector<plan::ShapeSpec>& specs,
           plv_pptx_engine::text::MeasureText& measurer);

}  // namespace plv_pptx_ui::text_fit
