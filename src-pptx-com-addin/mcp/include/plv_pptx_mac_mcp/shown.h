// What a chart step asked for that the chart would not show. The chart tools
// change a document that the add-in then draws; a change that the drawing
// leaves out (a tick interval the layout replaces, a date format on text
// categories, an arrow on an area chart) is refused with what to ask
// instead, so that an answer of "applied" always stands on the slide.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

namespace plv_pptx_mac_mcp::shown {

// Why the chart drawn from `after` would not show what the step of the
// chart-operations script `operation` ("configure_axes") changed from
// `before`, or nothing when every such change is drawn.
std::optional<std::string> unshown(std::string_view operation, const plv_json::Value& before,
                                   const plv_json::Value& after);

// An annotation family of the chart document ("levelArrows") and the kind
// the tools call its members ("levelArrow").
struct AnnotationFamily {
  const char* family;
  const char* kind;
};
std::span<const AnnotationFamily> annotation_families();

// The scene's elements of one annotation: whether any is drawn, and their
// texts in painting order, joined by blanks.
struct AnnotationLook {
  bool drawn = false;
  std::string label;
};
AnnotationLook annotation_look(const plv_pptx_scene::Scene& scene, std::string_view family,
                               const std::string& id);

}  // namespace plv_pptx_mac_mcp::shown
