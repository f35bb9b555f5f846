/*
 * Gives a scatter series its colour and builds its legend icon as a scene element. The icon reads
 * shape and outline from per-series arrays in the document's scatter object, while the caller
 * passes the colour in, so series_colour has to be asked separately. Geometry is worked out in
 * pixels and stored in points, a factor of 0.75.
 */
#include "plv_pptx_engine/scatter/legend.h"

#include <cmath>
#include <optional>

#include "plv_pptx_engine/bar/colors_waterfall.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/paint/colour.h"
#include "plv_pptx_engine/paint/markers.h"
#include "plv_pptx_engine/paint/scene_paint.h"

namespace plv_pptx_engine::scatter {
namespace {

using plv_json::Value;
namespace doc = plv_pptx_engine::document;

// Entry `i` of the array `key` of the document's "scatter" object.
const Value* scatter_entry(const Value& document, std::string_view key, std::size_t i) {
  const Value* list = doc::member(doc::member(document, "scatter"), key);
  if (list == nullptr || !list->is_array() || i >= list->size()) return nullptr;
  return &(*list)[i];
}

}  // namespace

// An entry that is absent, empty, not a string or "spreadsheet" falls back to the palette, which
// repeats when there are more series than colours.
std::string series_colour(const Value& document, std::size_t series) {
  const Value* colours = doc::member(doc::member(document, "legend"), "colors");
  if (colours != nullptr && colours->is_array() && series < colours->size()) {
    const Value& c = (*colours)[series];
    if (c.is_string()) {
      const std::string& text = c.get_ref<const std::string&>();
      if (!text.empty() && text != "spreadsheet") return text;
    }
  }
  return std::string(bar::kSeriesPalette[series % bar::kSeriesPalette.size()]);
}

plv_pptx_scene::Element legend_icon(const Value& document, std::size_t series,
                                    std::string_view colour, double x, double y, double w,
                                    double h) {
  std::string shape = "circle";
  // The series' own shape beats the chart-wide one, and a circle is the last resort.
  if (auto own = doc::text(scatter_entry(document, "shapes", series))) {
    shape = std::string(*own);
  } else if (auto all = doc::text(doc::member(doc::member(document, "scatter"), "shape"))) {
    shape = std::string(*all);
  }
  const double b = 0.4 * w;
  const double cx = x + w * 0.5;
  const double cy = y + h * 0.5;

  plv_pptx_scene::Element e;
  e.id = "legendIcon-" + std::to_string(series);
  e.kind = plv_pptx_scene::ElementKind::LegendItem;
  e.visible = true;
  e.bounds = {(cx - b) * 0.75, (cy - b) * 0.75, 2 * b * 0.75, 2 * b * 0.75};
  if (auto tint = paint::over_white(colour, 0.9)) e.fill = paint::paint(*tint);

  const auto width = doc::number(scatter_entry(document, "seriesStrokeWidths", series));
  // The line width is the square root of the document's number: 4 gives 2 px, or 1.5 pt. A
  // negative number gives NaN, which fails the test below and leaves the icon without an outline.
  const double s = width ? std::sqrt(*width) : 0;
  const auto stroke = doc::text(scatter_entry(document, "seriesStrokes", series));
  if (s > 0 && stroke) {
    e.stroke = paint::paint(*stroke);
    e.stroke_width_pt = s * 0.75;
    e.dash = paint::dash_in_widths(
        doc::text(scatter_entry(document, "seriesStrokeDashArrays", series)), s);
  }

  if (!paint::marker_outline(e, shape, cx, cy, b)) return e;
  // A cross has no area to fill, so it is drawn as lines in the full series colour, replacing the
  // stroke colour and width set above.
  if (shape == "cross") {
    e.fill.reset();
    e.stroke = paint::paint(colour);
    e.stroke_width_pt = b * 0.3 * 0.75;
  }
  return e;
}

}  // namespace plv_pptx_engine::scatter
