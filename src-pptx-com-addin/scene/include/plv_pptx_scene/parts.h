#pragma once
// The parts of a scene that say what a chart shows, without its geometry:
// each visible text, annotation, gridline and axis line with its id, kind,
// series, category, side, key and text, and each mark of the legend with
// its fill and stroke colour. The helper hands them to the MCP server with
// a chart's document, so what an agent reads back is what the chart session
// drew with the slide's own text measuring rather than another layout's
// estimate. The other marks without a text (bars, points, lines) stay out:
// a chart of many thousand bars would send them all and they name nothing
// the texts do not; the legend has a few, and its colours tell which
// series each text stands for.

#include <vector>

#include "plv_json/value.h"
#include "plv_pptx_scene/scene.h"

namespace plv_pptx_scene {

// One object a visible part, in scene order: "id", "kind" and, when the
// element has them, "series", "category", "side", "key" and "text"; a
// legend mark's "fill" and "stroke" as "#RRGGBB".
plv_json::Value parts_json(const Scene& scene);

// The elements a parts list names, visible, without bounds; the paints are
// the legend marks' colours alone.
// Entries that are not objects or have no string id are skipped; an unknown
// kind reads as Other, a member of the wrong type as absent.
std::vector<Element> parts_from_json(const plv_json::Value& parts);

}  // namespace plv_pptx_scene
