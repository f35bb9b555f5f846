// What a layout run takes from a recorded reference run of the same chart: the
// boxes of its final layout, and the text sizes its measurement samples give
// (filled in by the measured and document sizes step). Canvas pixels.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <plv_json/json.h>
#include <plv_pptx_scene/scene.h>

namespace plv_pptx_engine::bar {

// Orders (text, size key) pairs text first, and lets lookups use a view.
struct LabelBoxLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    std::string_view at = a.first, bt = b.first;
    if (at != bt) return at < bt;
    return a.second < b.second;
  }
};

// Orders (owner, text) pairs byte-wise, first then second; lookups by views.
struct LabelOffsetLess {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    std::string_view a1 = a.first, b1 = b.first;
    if (a1 != b1) return a1 < b1;
    return std::string_view(a.second) < std::string_view(b.second);
  }
};

struct Measured {
  // Boxes of the recorded final layout (title to footnote may be replaced by
  // measured sizes).
  std::optional<plv_pptx_scene::Rect> title;
  std::optional<plv_pptx_scene::Rect> subtitle;
  std::optional<plv_pptx_scene::Rect> footnote;
  std::optional<plv_pptx_scene::Rect> legend;
  std::optional<plv_pptx_scene::Rect> axis_left;
  std::optional<plv_pptx_scene::Rect> axis_bottom;
  std::optional<plv_pptx_scene::Rect> axis_right;
  std::optional<plv_pptx_scene::Rect> axis_top;
  std::optional<plv_pptx_scene::Rect> plot_area;

  // Sizes from recorded samples or live measurement.
  std::optional<double> title_height;
  std::optional<double> subtitle_height;
  std::optional<double> footnote_height;
  std::optional<std::pair<double, double>> legend_size;  // (width, height)
  // Subject -> (max width, height) pairs at the widths the reference wrapped to.
  std::map<std::string, std::vector<std::pair<double, double>>, std::less<>> samples;
  std::map<std::string, double, std::less<>> axis_title_sizes;  // side -> thickness
  std::map<std::string, double, std::less<>> text_box_heights;  // text box id -> height
  // (text, font size x 10 rounded half away from zero, or -1 unsized) -> height.
  std::map<std::pair<std::string, std::int64_t>, double, LabelBoxLess> label_boxes;
  // (owner, text) -> vertical offset recorded by that owner's measuring routine.
  std::map<std::pair<std::string, std::string>, double, LabelOffsetLess> label_offsets;

  // The recorded label box height of `text` at `font_size`, else the one
  // recorded without a size, else nothing.
  std::optional<double> bbox(std::string_view text, double font_size) const;
};

// The nine boxes of a recorded final layout ("regions" by id, "plotArea");
// everything else starts absent or empty. Never fails.
Measured measured(const plv_json::Value& layout);

}  // namespace plv_pptx_engine::bar
