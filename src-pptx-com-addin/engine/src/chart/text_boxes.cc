/*
 * Lays out the text boxes listed under the document's "multilines" and turns matching scene
 * elements into painted text boxes. The layout step works out position, lines and size in pixels
 * for each usable entry. The painting step finds a layout by the element's key, reads the entry
 * again for its style, wraps the lines to the box width and fills in a copy of the element. The
 * entry's id ties layout, document entry and element together.
 */
#include "plv_pptx_engine/chart/text_boxes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "entry_util.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/markers.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/text/richtext.h"

namespace plv_pptx_engine::chart {
namespace {

using document::member;
using document::number;

// Default size: 11 pt in pixels.
constexpr double kDefaultPx = 44.0 / 3;

// 15/11 of the font size, rounded to whole pixels: the default 44/3 px gives 20 px.
double line_height(double px) { return std::floor(0.5 + px * 15 / 11); }

// With duplicate ids the first entry wins.
const plv_json::Value* entry_with_id(const plv_json::Value& document, std::string_view id) {
  const plv_json::Value* entries = member(&document, "multilines");
  if (entries == nullptr || !entries->is_array()) return nullptr;
  for (const plv_json::Value& e : *entries) {
    const plv_json::Value* eid = member(&e, "id");
    if (eid != nullptr && eid->is_string() && eid->get_ref<const std::string&>() == id) return &e;
  }
  return nullptr;
}

}  // namespace

std::vector<bar::TextBoxLayout> text_box_layouts(const seed::Laid& laid) {
  std::vector<bar::TextBoxLayout> out;
  const model::Chart& chart = laid.chart;
  const plv_json::Value* entries = member(&chart.document.get(), "multilines");
  if (entries == nullptr || !entries->is_array()) return out;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  for (const plv_json::Value& e : *entries) {
    const auto id = document::string(member(&e, "id"));
    const auto left = number(member(&e, "leftXPercentage"));
    const auto top = number(member(&e, "topYPercentage"));
    // An entry without an id or without either coordinate is skipped, so there can be fewer
    // layouts than entries.
    if (!id || !left || !top) continue;
    bar::TextBoxLayout box;
    box.key = *id;
    // Both coordinates are used as fractions: 0.25 on a canvas 800 px wide gives x 200. Otherwise
    // they are fractions of the plot, counted from its corner.
    if (document::string(member(&e, "positionRelativeTo")) == "fullChart") {
      box.x = *left * chart.canvas_width;
      box.y = *top * chart.canvas_height;
    } else {
      box.x = plot.x + *left * plot.w;
      box.y = plot.y + *top * plot.h;
    }
    const plv_json::Value* text = member(&e, "text");
    if (text != nullptr && text->is_string()) {
      box.lines = seed::html_lines(text->get_ref<const std::string&>());
    }
    box.w = number(member(&e, "width")).value_or(720);
    const auto fs = number(member(&e, "fontSize"));
    // Points to pixels: 12 pt gives 16 px.
    const double px = fs ? *fs * 4 / 3 : kDefaultPx;
    // A measured height wins. The estimate counts unwrapped lines, and at least one, so an empty
    // box keeps the height of a line; three lines at the default size give 60 px.
    if (const auto rec = laid.measured.text_box_heights.find(*id);
        rec != laid.measured.text_box_heights.end()) {
      box.h = rec->second;
    } else {
      box.h = std::floor(px * 15 / 11 + 0.5) *
              static_cast<double>(std::max<std::size_t>(box.lines.size(), 1));
    }
    out.push_back(std::move(box));
  }
  return out;
}

std::optional<plv_pptx_scene::Element> text_box(const plv_pptx_scene::Element& element,
                                                const std::vector<bar::TextBoxLayout>& layouts,
                                                const seed::Laid& laid, const bar::Inputs& inputs) {
  if (layouts.empty() || !element.key) return std::nullopt;
  const auto found = std::find_if(layouts.begin(), layouts.end(), [&](const bar::TextBoxLayout& t) {
    return t.key == *element.key;
  });
  if (found == layouts.end()) return std::nullopt;
  const bar::TextBoxLayout& t = *found;
  const plv_json::Value* d = entry_with_id(laid.chart.document, t.key);
  const plv_json::Value& style = d != nullptr ? *d : document::null_value();

  plv_pptx_scene::Element e = element;
  e.id = "textBox-" + t.key;
  e.bounds = entry::points(t.x, t.y, t.w, t.h);

  const auto fs = number(member(d, "fontSize"));
  const double px = fs ? *fs * 4 / 3 : kDefaultPx;
  const std::string family = document::string(member(d, "fontFamily")).value_or("Arial");
  const paint::WidthMeasure measure = [&](std::string_view s) {
    return inputs.text_w(s, family, px);
  };
  std::vector<std::string> wrapped;
  for (const std::string& line : t.lines) {
    // Each source line is wrapped on its own, so its breaks survive. The measure uses the entry's
    // own font, and `t.w` is in pixels like the measured widths.
    for (std::string& wrapped_line : paint::wrap_words(line, measure, t.w)) {
      wrapped.push_back(std::move(wrapped_line));
    }
  }
  const double required = line_height(px) * static_cast<double>(wrapped.size());
  // The box only ever grows: four wrapped lines at the default size need 80 px, so a height of 60
  // is raised to 80 and one of 100 stays. The comparison is in pixels, the bounds are in points.
  if (t.h < required) e.bounds.h = kPt * required;

  std::string content;
  for (std::size_t i = 0; i < wrapped.size(); ++i) {
    if (i > 0) content += '\n';
    content += wrapped[i];
  }
  const auto align = document::string(member(d, "textAlign"));
  e.text = paint::text(std::move(content), style, align ? std::string_view(*align) : "left");
  // The box's own background, filled as a label's backdrop is: without it a
  // box laid over a line or a label lets it show through its empty part.
  const auto background = document::string(member(d, "backgroundColor"));
  paint::point_label_backdrop(e, background ? std::optional<std::string_view>(*background) : std::nullopt);
  return e;
}

}  // namespace plv_pptx_engine::chart
