/*
 * Places the document's free text boxes, turning their fractional positions into coordinates and
 * finding a height for each. The output keeps the document's order but leaves out unusable
 * entries.
 */
#include "plv_pptx_engine/bar/text_box_layout.h"

#include <algorithm>
#include <cmath>

#include "plv_pptx_engine/bar/measured.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/text/richtext.h"

namespace plv_pptx_engine::bar {

namespace doc = plv_pptx_engine::document;

std::vector<TextBoxLayout> text_box_layout(const model::Chart& chart, const Measured& measured,
                                           const plv_pptx_scene::Rect& plot) {
  std::vector<TextBoxLayout> out;
  const plv_json::Value* entries = doc::member(&chart.document.get(), "multilines");
  if (entries == nullptr || !entries->is_array()) return out;
  for (const plv_json::Value& entry : *entries) {
    // An entry without "visible" is shown; only an explicit false hides it.
    if (doc::is_false(doc::member(&entry, "visible"))) continue;
    const auto text = doc::string(doc::member(&entry, "text"));
    const auto id = doc::string(doc::member(&entry, "id"));
    const auto left = doc::number(doc::member(&entry, "leftXPercentage"));
    const auto top = doc::number(doc::member(&entry, "topYPercentage"));
    // Text, id and both positions are required, and an entry lacking one is dropped without
    // notice.
    if (!text || text->empty() || !id || !left || !top) continue;
    TextBoxLayout box;
    box.key = *id;
    box.lines = seed::html_lines(*text);
    // Positions are fractions, not percentages: 0.5 is the middle of the canvas here, or of the
    // plot rectangle in the other branch, which is also the default.
    if (doc::string(doc::member(&entry, "positionRelativeTo")) == "fullChart") {
      box.x = *left * chart.canvas_width;
      box.y = *top * chart.canvas_height;
    } else {
      box.x = plot.x + *left * plot.w;
      box.y = plot.y + *top * plot.h;
    }
    box.w = doc::number(doc::member(&entry, "width")).value_or(720);
    // A recorded height wins over the estimate below.
    if (const auto recorded = measured.text_box_heights.find(*id);
        recorded != measured.text_box_heights.end()) {
      box.h = recorded->second;
    } else {
      const auto fs = doc::number(doc::member(&entry, "fontSize"));
      const double size = fs ? *fs * 4 / 3 : 14.666666666666666;
      const double lines = static_cast<double>(std::max<std::size_t>(box.lines.size(), 1));
      // The line height is rounded before multiplying: 12 pt is 16 px, 21.8 rounds to 22, and
      // three lines give 66.
      box.h = std::floor(size * 1.3636363636363638 + 0.5) * lines;
    }
    out.push_back(std::move(box));
  }
  return out;
}

}  // namespace plv_pptx_engine::bar
