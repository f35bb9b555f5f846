// The gap overrides of the elements docked along a chart's sides (title,
// subtitle, footnote, a docked legend, the four axis titles): their paths in
// the chart document, the validating writer, and the writes that reset them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/bar/laid.h"
#include "plv_pptx_engine/bar/records.h"

namespace plv_pptx_ui::overlay_spacing {

// The largest gap override, in em.
inline constexpr double kMaxEm = 6;

// The owner path and the field ("edge", "inner", or none for the whole
// "spacing" object) of a spacing path; none for any other path.
std::optional<std::pair<std::string, std::optional<std::string>>> split_path(std::string_view path);
bool is_spacing_path(std::string_view path);

// Stores `value` at a spacing path; on an error the document is unchanged.
plv_base::Status put_spacing(plv_json::Value& document, std::string_view path,
                             plv_json::Value value);

// The spacing element id of a scene element id ("axisTitle-left" gives
// "axisTitle:left").
std::optional<std::string> element_of(std::string_view scene_id);
// The owner path of a spacing element id.
std::string owner(std::string_view id);
// The side a legend position docks on ("topRight" gives "top").
std::optional<std::string> legend_dock(std::string_view position);
// The legend's edge and inner padding-request names on a side.
std::pair<std::string, std::string> gap_ids(std::string_view side);

// One gap shared by two touching elements stacked on the same side: the
// outer element's inner gap and the inner element's edge gap.
struct GapLink {
  std::optional<double> outer_font_size;
  std::optional<double> inner_font_size;
  std::string outer_id;
  std::string inner_id;
  double outer_inner_default = 0;  // the outer element's own default inner gap, pixels
  friend bool operator==(const GapLink&, const GapLink&) = default;
};

// One adjustable element of a laid-out chart, in chart pixels.
struct SpacingSetup {
  std::optional<double> font_size;
  std::optional<GapLink> edge_link;
  std::optional<GapLink> inner_link;
  std::string id;
  std::string side;
  std::string guide;
  std::string edge_request, inner_request;
  double edge_offset = 0, edge_thickness = 0, edge_default = 0;
  double inner_offset = 0, inner_thickness = 0, inner_default = 0;
  double room = 0;
  double width = 0, height = 0;
  double plot_left = 0, plot_top = 0, plot_right = 0, plot_bottom = 0;
  friend bool operator==(const SpacingSetup&, const SpacingSetup&) = default;

  // The gap's band in chart pixels: "edge" or else the inner gap.
  plv_pptx_scene::Rect band(std::string_view which) const;
};

using Rect = plv_pptx_scene::Rect;

// The part of a band that lies outside its element.
Rect trim_band(std::string_view side, bool is_inner, const Rect& band, const Rect& element_box);
// Where the readout pill of a gap stands (chart pixels); `unit` is one
// handle unit in chart pixels.
std::pair<double, double> pill_centre_at(std::string_view side, const Rect& band,
                                         const Rect& element_box, double W, double H, double unit);
// The handle box and the pill centre in slide points, from the element's
// box in slide points and the chart's top-left corner.
std::pair<Rect, std::pair<double, double>> place(const SpacingSetup& setup, std::string_view which,
                                                 const Rect& element_box,
                                                 std::pair<double, double> origin, double unit);
// Diagonal hatching of (x0, y0, x1, y1), lines `spacing` apart.
std::vector<std::vector<std::pair<float, float>>> hatch_lines(std::array<float, 4> rectangle,
                                                              float spacing);

// The setup of one element, none when it is not shown or the layout has no
// room for it.
std::optional<SpacingSetup> setup_for(const plv_json::Value& document,
                                      const plv_pptx_engine::seed::Laid& laid, std::string_view id);
// The setups of a chart with the gaps of touching elements linked.
std::vector<SpacingSetup> spacing_setups(const plv_json::Value& document,
                                         const plv_pptx_engine::seed::Laid& laid);

using Writes = std::vector<std::pair<std::string, plv_json::Value>>;
// The writes that reset one gap ("edge" or "inner") of a setup.
Writes reset_side(const SpacingSetup& setup, std::string_view which,
                  const plv_json::Value& document);
// The writes that remove every manual gap override of the chart.
Writes reset_writes(const plv_json::Value& document);

// One running gap drag: pointer motion into a gap in em, snapped to the
// default and to quarter ems unless `free`, held below the plot's room.
struct SpacingDrag {
  std::optional<double> font_size;
  std::optional<double> start_value;
  std::optional<double> value;
  std::optional<double> outer_start;
  std::optional<GapLink> link;
  std::string id;
  std::string which;
  double sign = 1;
  double press_x = 0, press_y = 0;
  double start_px = 0;
  double default_px = 0;
  double max_px = 0;
  double px = 0;
  bool free = false;
  bool vertical = true;
  bool at_max = false;
  bool moved = false;

  SpacingDrag(const SpacingSetup& setup, std::string_view which, const plv_json::Value& document,
              double x, double y);
  bool on_move(double x, double y);
  // Whole quarter ems up (`steps` > 0) or down from the current gap.
  bool step(int steps);
  std::string readout() const;
  Writes writes() const;

 private:
  double em() const;
  // Stores a value and its pixels, holding it at `max_px`; whether it changed.
  bool settle(std::optional<double> next, double pixels);
};

// The legend's new "spacing" value after it moved from one position to
// another, or none to leave it.
std::optional<plv_json::Value> legend_spacing_after_move(const plv_json::Value& spacing,
                                                         std::string_view old_position,
                                                         std::string_view new_position);

}  // namespace plv_pptx_ui::overlay_spacing
