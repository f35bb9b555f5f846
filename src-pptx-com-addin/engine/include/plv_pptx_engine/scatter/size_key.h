// The bubble size key: reference circles with their values (and a title) in
// the key's own coordinates, its docking side, and its box on the canvas.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <plv_json/json.h>

#include "plv_pptx_engine/bar/records.h"

namespace plv_pptx_engine::model {
struct Chart;
}  // namespace plv_pptx_engine::model
namespace plv_pptx_engine::bar {
struct Inputs;
}  // namespace plv_pptx_engine::bar

namespace plv_pptx_engine::scatter {

struct KeyLabel {
  std::string text;
  double x = 0;
  double y = 0;  // vertical centre of the text
  double width = 0;
  bool centred = false;  // x is the text's centre; otherwise its left edge
};

struct SizeKey {
  std::vector<std::array<double, 3>> circles;  // (cx, cy, r), value order
  std::vector<KeyLabel> labels;                // one per value, value order
  std::vector<std::array<double, 4>> leaders;  // (x1, y1, x2, y2), compact keys only
  std::optional<KeyLabel> title;
  plv_json::Value label_style;
  plv_json::Value title_style;
  plv_json::Value settings;  // a copy of "sizeKey"
  double width = 0;
  double height = 0;
};

// A copy of base; when both are objects every member of over replaces or
// adds the member of the same name.
plv_json::Value merged(const plv_json::Value& base, const plv_json::Value& over);

// The key laid out from its top-left corner; none unless the chart is a
// bubble chart whose "sizeKey" is visible and has a value to show.
std::optional<SizeKey> size_key(const bar::Inputs& inputs);

// "top", "bottom", "left", "right" or "free".
std::string key_side(const model::Chart& chart);

// The key's box on the canvas, in pixels.
struct KeyBox {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;

  friend bool operator==(const KeyBox&, const KeyBox&) = default;
};

// Where the key stands on the canvas of a solved layout.
std::optional<KeyBox> size_key_origin(const bar::Inputs& inputs, const solver::Solved& solved);

}  // namespace plv_pptx_engine::scatter
