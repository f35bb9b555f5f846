#pragma once
// The parts of a scene that say what a chart shows, without its geometry:
// each visible text, annotation, gridline and axis line with its id, kind,
// series, category, side, key and text, and each mark of the legend with
// its fill and stroke colour. The helper hands them to the MCP server with
// a chart's document, so what an agent reads back is what the chart session
// drew with the slide's own text measuring rather than another layout's
// estimate. Of the marks without a text only a few go: the legend's, whose
// colours tell which series each text stands for; each series' first mark
// of a kind (bar, line, area, slice), which tells what it is drawn as and in
// which colour; a waterfall's total columns; and a scatter chart's points,
// each a row of its own. The other bars and edges stay out: a chart of many
// thousand bars would send them all.

#include <vector>

#include "plv_json/value.h"
#include "plv_pptx_scene/scene.h"

namespace plv_pptx_scene {

// One object a visible part, in scene order: "id", "kind" and, when the
// element has them, "series", "category", "side", "key" and "text"; a
// legend mark's or a series mark's "fill" and "stroke" as "#RRGGBB".
plv_json::Value parts_json(const Scene& scene);

// The elements a parts list names, visible, without bounds; the paints are
// the marks' colours alone.
// Entries that are not objects or have no string id are skipped; an unknown
// kind reads as Other, a member of the wrong type as absent.
std::vector<Element> parts_from_json(const plv_json::Value& parts);

}  // namespace plv_pptx_scene
