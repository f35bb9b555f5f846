// Where the chart document's free text boxes ("multilines") stand: their
// lines and their box in engine pixels, relative to the canvas or the plot.
#pragma once

#include <string>
#include <vector>

#include <plv_pptx_scene/scene.h>

#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/model/chart.h"

namespace plv_pptx_engine::bar {

struct TextBoxLayout {
  std::string key;                 // the entry's "id"
  std::vector<std::string> lines;  // the rich text's lines
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
};

// One record per entry of "multilines", in document order, that is not
// hidden, has a non-empty "text", a string "id" and numeric
// "leftXPercentage" and "topYPercentage".
std::vector<TextBoxLayout> text_box_layout(const model::Chart& chart, const Measured& measured,
                                           const plv_pptx_scene::Rect& plot);

}  // namespace plv_pptx_engine::bar
