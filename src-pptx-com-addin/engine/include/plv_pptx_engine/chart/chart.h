// The public entry of the chart layout engine: lays a chart document out,
// builds its seed scene and paints the final scene in its fixed painting
// order. Every call is a pure function of its arguments.
#pragma once

#include <string>
#include <variant>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/document/measurements.h"

namespace plv_pptx_engine::text {
class MeasureText;
}  // namespace plv_pptx_engine::text

namespace plv_pptx_engine::chart {

// Why a chart could not be laid out: "chart type {} is not drawn yet", "the
// chart has no values to draw", a document past the bounds of
// model/check.h or of the wrong shape (not an object, a grid of the wrong
// type), or values so near the ends of the double range that the geometry
// overflows ("the chart's values are too large to draw").
struct Failure {
  std::string message;
  friend bool operator==(const Failure&, const Failure&) = default;
};

// The finished scene, or the reason there is none.
using LayoutResult = std::variant<plv_pptx_scene::Scene, Failure>;

// Lays out `document` with its recorded measurements; `measurer` (may be
// nullptr) measures what was not recorded. Borrowed arguments are only read.
LayoutResult layout_with(const plv_json::Value& document, const document::Measurements& measurements,
                         text::MeasureText* measurer);

// layout_with without a live measurer.
LayoutResult layout(const plv_json::Value& document, const document::Measurements& measurements);

// Whether the chart model loads from the document (the chart can be drawn).
bool drawable(const plv_json::Value& document);

}  // namespace plv_pptx_engine::chart
