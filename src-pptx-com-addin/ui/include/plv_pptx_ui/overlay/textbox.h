// Free text boxes ("multilines"): moving one and widening it by an edge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"

namespace plv_pptx_ui::overlay_textbox {

// The plot area and the chart size, in chart pixels.
struct Rectangles {
  double plot_x = 0, plot_y = 0, plot_w = 0, plot_h = 0;
  double chart_w = 0, chart_h = 0;
};

using Writes = std::vector<std::pair<std::string, plv_json::Value>>;

// The "multilines" id that a text box's element key "textBox-{id}" names;
// any other key is taken as the id itself.
std::string_view box_id(std::string_view key);

struct TextBoxDrag {
  uint64_t index = 0;
  double plot_x = 0, plot_y = 0, plot_w = 0, plot_h = 0;
  double chart_w = 0, chart_h = 0;
  double box_w = 1, box_h = 1;
  double last_x = 0, last_y = 0;
  double start_left = 0, start_top = 0;
  double left = 0, top = 0;
  bool full_chart = false;

  static std::optional<TextBoxDrag> make(const plv_json::Value& document, std::string_view key,
                                         const Rectangles& rectangles, double box_w, double box_h, double x, double y);
  bool on_move(double x, double y);
  Writes writes() const;
};

struct TextBoxWidthDrag {
  uint64_t index = 0;
  double reference_w = 0;
  double last_x = 0;
  double start_width = 720, start_left = 0;
  double width = 720, left = 0;
  bool left_edge = false;

  static std::optional<TextBoxWidthDrag> make(const plv_json::Value& document, std::string_view key, bool left_edge,
                                              const Rectangles& rectangles, double x);
  bool on_move(double x);
  std::string readout() const;
  Writes writes() const;
};

}  // namespace plv_pptx_ui::overlay_textbox
