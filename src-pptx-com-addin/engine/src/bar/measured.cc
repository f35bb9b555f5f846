/*
 * Turns the JSON of a measured layout into a Measured: one optional rectangle for each known
 * region, plus the plot area. What the layout lacks stays unset, and a layout that is not an
 * object gives a Measured with nothing filled in. Label boxes are not read here; bbox() only looks
 * them up.
 */
#include "plv_pptx_engine/bar/measured.h"

#include <array>

#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/text/metrics.h"

namespace plv_pptx_engine::bar {
namespace {

double number_or_zero(const plv_json::Value& object, std::string_view key) {
  const plv_json::Value* v = document::member(object, key);
  return v && v->is_number() ? plv_json::as_double(*v) : 0.0;
}

}  // namespace

std::optional<double> Measured::bbox(std::string_view text, double font_size) const {
  // The size enters the key times ten, so 10.5 is passed to round_key as 105 and tenths of a unit
  // stay distinct.
  const std::int64_t key = text::round_key(font_size * 10);
  auto it = label_boxes.find(std::pair<std::string_view, std::int64_t>(text, key));
  if (it != label_boxes.end()) return it->second;
  // An entry stored under -1 stands for the text at whatever size, and is used only when the exact
  // size has no entry.
  it = label_boxes.find(std::pair<std::string_view, std::int64_t>(text, -1));
  if (it != label_boxes.end()) return it->second;
  return std::nullopt;
}

Measured measured(const plv_json::Value& layout) {
  Measured m;
  if (!layout.is_object()) return m;

  const std::array<std::pair<std::string_view, std::optional<plv_pptx_scene::Rect> Measured::*>, 8>
      by_id = {{
          {"title", &Measured::title},
          {"subtitle", &Measured::subtitle},
          {"footnote", &Measured::footnote},
          {"legend", &Measured::legend},
          {"axis:left", &Measured::axis_left},
          {"axis:bottom", &Measured::axis_bottom},
          {"axis:right", &Measured::axis_right},
          {"axis:top", &Measured::axis_top},
      }};

  if (const plv_json::Value* regions = document::member(layout, "regions");
      regions && regions->is_array()) {
    for (const plv_json::Value& region : *regions) {
      const plv_json::Value* id = document::member(region, "id");
      if (!id || !id->is_string()) continue;
      const std::string& name = id->get_ref<const std::string&>();
      for (const auto& [wanted, field] : by_id) {
        // Unknown ids match nothing and are skipped. When two regions share an id, the later one
        // overwrites the earlier.
        if (name != wanted) continue;
        const plv_json::Value& b = document::at(region, "box");
        m.*field = plv_pptx_scene::Rect{number_or_zero(b, "x"), number_or_zero(b, "y"),
                                        number_or_zero(b, "w"), number_or_zero(b, "h")};
        break;
      }
    }
  }

  if (const plv_json::Value* plot = document::member(layout, "plotArea");
      plot && plot->is_object()) {
    // The plot area spells its size as width and height, where region boxes use w and h.
    m.plot_area =
        plv_pptx_scene::Rect{number_or_zero(*plot, "x"), number_or_zero(*plot, "y"),
                             number_or_zero(*plot, "width"), number_or_zero(*plot, "height")};
  }
  return m;
}

}  // namespace plv_pptx_engine::bar
