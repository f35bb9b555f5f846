/*
 * Turns each title box from the layout into a text element placed at that box. The title's own
 * settings supply its text, font, line limit and rotation. The rich text is first reduced to plain
 * lines, then cut to the line limit by measuring in pixels, and finally stored with a wrap width
 * in points.
 */
#include "plv_pptx_engine/chart/axis_titles.h"

#include <string>
#include <string_view>

#include "entry_util.h"
#include "plv_pptx_engine/bar/axis_boxes.h"
#include "plv_pptx_engine/document/read.h"
#include "plv_pptx_engine/model/chart.h"
#include "plv_pptx_engine/paint/scene_paint.h"
#include "plv_pptx_engine/text/richtext.h"

namespace plv_pptx_engine::chart {

std::vector<plv_pptx_scene::Element> axis_titles(const seed::Laid& laid,
                                                 const bar::Inputs& inputs) {
  using document::member;
  std::vector<plv_pptx_scene::Element> out;
  const plv_pptx_scene::Rect& plot = laid.solved.plot;
  for (const bar::AxisTitleBox& title : bar::axis_titles(inputs, laid.solved)) {
    const std::string& side = title.side;
    plv_pptx_scene::Element e;
    e.id = "axisTitle-" + side;
    e.kind = plv_pptx_scene::ElementKind::AxisTitle;
    e.key = "axisTitle";
    e.bounds = entry::points(title.box.x, title.box.y, title.box.w, title.box.h);
    // Any side other than "right" or "left" is treated as the bottom.
    e.side = side == "right"  ? plv_pptx_scene::Side::Right
             : side == "left" ? plv_pptx_scene::Side::Left
                              : plv_pptx_scene::Side::Bottom;

    const plv_json::Value* settings =
        document::path(&laid.chart.document.get(), {"axes", side, "axisTitle"});
    // Bottom titles run along the plot; side titles along its height, turned.
    const double ww = side == "bottom" ? plot.w - 20 : 0.9 * plot.h;
    // The pixel size serves just the measuring below: the default of 11 gives about 14.66.
    const double px = document::number(member(settings, "fontSize")).value_or(11) * 1.333;
    const std::string family = document::string(member(settings, "fontFamily")).value_or("Arial");

    std::string text;
    const auto rich = document::string(member(settings, "text"));
    const std::vector<std::string> lines = seed::html_lines(rich.value_or(std::string{}));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += '\n';
      text += lines[i];
    }
    const plv_json::Value* max_lines = member(settings, "maxLines");
    // A plot 20 pixels wide or less leaves a bottom title no positive width to wrap in, so the
    // text is then kept whole.
    if (max_lines != nullptr && ww > 0 && !text.empty()) {
      const paint::WidthMeasure measure = [&](std::string_view s) {
        return inputs.text_w(s, family, px);
      };
      text = paint::clamp_lines(text, *max_lines, ww, measure);
    }
    e.text = paint::text(
        std::move(text),
        paint::html_style(settings != nullptr ? *settings : document::null_value()), "center");
    if (side == "left" || side == "right") {
      const auto rotation = document::number(member(settings, "rotation"));
      // Left titles read upwards and right titles downwards by default. A rotation of 0 in the
      // settings is a real value and is kept.
      e.text->rotation = rotation ? *rotation : (side == "left" ? -90.0 : 90.0);
    }
    e.text->wrap_pt = kPt * ww;
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace plv_pptx_engine::chart
