// The toolkit every arrow annotation and level line is drawn with: an element
// builder that turns chart-pixel paths and labels into scene elements, the
// label lines of arrow labels (texts, fonts, colours, measured and stacked),
// the number texts of arrow labels and the dash patterns of arrow lines.
//
// The layout's space requests measure arrow labels through `parts` and
// `label_box` too, so a label measures the same when room is reserved and
// when it is drawn.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/annotations/grips.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model
namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::annotations {

// One text line of an arrow label.
struct Part {
  std::string name;  // "label", "absolute" or "percentage"
  std::string text;
  std::string colour;  // "#RRGGBB"
  double font_size = 0;   // points
  double pixel_size = 0;  // font_size x 1.333
  double width = 0;       // measured, pixels
  double height = 0;      // line height, pixels
  double centre = 0;      // centre along the stacking axis, pixels
};

// One drawn annotation: its elements, grips and rounded bounds (pixels).
struct Drawn {
  std::string key;
  std::vector<plv_pptx_scene::Element> elements;
  std::vector<Grip> grips;
  double min_x = 0;
  double min_y = 0;
  double max_x = 0;
  double max_y = 0;
};

// Box in chart pixels.
struct PixelBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

class Builder {
 public:
  // `annotation` is the arrow (or level line) object; `key` names it.
  Builder(const model::Chart& chart, std::string key, const plv_json::Value& annotation);
  // A builder with explicit paint, width and family (level lines read their
  // own keys).
  Builder(std::string key, std::optional<plv_pptx_scene::Paint> paint, double width,
          std::string font_family);

  plv_pptx_scene::Element element(std::string_view name, double min_x, double min_y,
                                  double max_x, double max_y) const;
  void path(std::string_view name, const std::vector<plv_pptx_scene::PathSeg>& commands,
            const std::optional<std::vector<double>>& dash, bool filled, double width);
  void line(std::string_view name, double x1, double y1, double x2, double y2,
            const std::optional<std::vector<double>>& dash, double width);
  // Adds the label background and one text element per part; returns the
  // background box. `anchor` is "start", "end" or anything else (centred).
  PixelBox label(const std::vector<Part>& parts, std::string_view anchor, std::string_view shape,
                 double x);
  // Grows the bounds to hold the rectangle.
  void include(double min_x, double min_y, double max_x, double max_y);
  // Appends a ready element (bounds unchanged).
  void push(plv_pptx_scene::Element element) { elements_.push_back(std::move(element)); }
  std::vector<plv_pptx_scene::Element>& elements() { return elements_; }
  Drawn done() &&;

  const std::string& key() const { return key_; }
  double width() const { return width_; }
  const std::optional<plv_pptx_scene::Paint>& paint() const { return paint_; }
  const std::string& font_family() const { return font_family_; }

 private:
  std::string font_family_;
  std::vector<plv_pptx_scene::Element> elements_;
  std::optional<plv_pptx_scene::Paint> paint_;
  std::string key_;
  double width_ = 1.5;
  double min_x_;
  double min_y_;
  double max_x_;
  double max_y_;
};

// The free label text, trimmed; possibly empty.
std::string label_text(const plv_json::Value& annotation);
// The label line names in order; `kind` is "cagr", "difference" or another arrow kind.
std::vector<std::string> label_parts(const plv_json::Value& annotation, std::string_view kind);
std::string font_family(const model::Chart& chart, const plv_json::Value& annotation);
// The measured label lines, stacked around `centre`.
std::vector<Part> parts(const bar::Inputs& inputs, const plv_json::Value& annotation,
                        std::string_view kind, std::string_view absolute_text,
                        std::string_view percentage_text, double centre);
// (width, height) of the label as drawn; (0, 0) without lines.
std::pair<double, double> label_box(const bar::Inputs& inputs, const plv_json::Value& annotation,
                                    std::string_view kind, std::string_view absolute_text,
                                    std::string_view percentage_text);
// The resolved number format of the percentage or absolute line.
plv_json::Value arrow_format(const plv_json::Value& document, const plv_json::Value& annotation,
                             bool percentage);
// Sign ("-" for negatives and NaN, else "+") and |value| in the given line's format.
std::string signed_text(const model::Chart& chart, const plv_json::Value& annotation, double value,
                        bool percentage);
std::string percentage_text(const model::Chart& chart, const plv_json::Value& annotation,
                            double value);
std::string cagr_text(const model::Chart& chart, const plv_json::Value& annotation,
                      double start_value, double end_value, double periods);
std::optional<std::vector<double>> dash(std::string_view line_style);

// The text of a JSON value when it is a string, else `fallback`.
std::string_view text_or(const plv_json::Value* value, std::string_view fallback);

}  // namespace plv_pptx_engine::annotations
