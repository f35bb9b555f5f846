// Level lines: reference lines across the plot at one value, with an optional
// number label in a small white pill; the room their edge labels need, and
// the candidate label positions along the category axis.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/annotations/elements.h"
#include "plv_pptx_engine/bar/inputs.h"
#include "plv_pptx_engine/bar/values_axis.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model

namespace plv_pptx_engine::seed {
struct Laid;
}

namespace plv_pptx_engine::level_lines {

// Where a label stands: an interior position (index into label_positions)
// or one of the two edges.
struct Place {
  enum class Kind { Start, End, Interior };
  Kind kind = Kind::End;
  std::size_t index = 0;  // Interior only
  friend bool operator==(const Place&, const Place&) = default;
};

std::vector<annotations::Drawn> draw(const seed::Laid& laid, const bar::Inputs& inputs);
// (left, right, top, bottom) room for edge labels, rounded to whole pixels.
plv_pptx_scene::Edges edges(const bar::Inputs& inputs);
std::vector<double> label_positions(const seed::Laid& laid);
Place place(const model::Chart& chart, const plv_json::Value& line);
// (size in points, family).
std::pair<double, std::string> font(const model::Chart& chart, const plv_json::Value& line);
std::string text(const model::Chart& chart, const plv_json::Value& line, double value);
std::optional<bar::Values> secondary(const model::Chart& chart, const plv_json::Value& line);
// ("value" clamped to [min(a, b), max(a, b)], max(a, b)).
std::pair<double, double> effective(const plv_json::Value& line, double a, double b);

// The document's level lines in key order whose "value" is a finite number.
std::vector<std::pair<std::string, const plv_json::Value*>> lines_of(const model::Chart& chart);

}  // namespace plv_pptx_engine::level_lines
