// Shaded regions on the overlay: the edge and body drag (with Option for a
// copy), its readouts and preview, the command that ends it, the edge lines
// handles are made from, the arrow-key nudge and the Delete-key mapping.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/shaded_regions/shaded_regions.h"
#include "plv_pptx_engine/shaded_regions/edit.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_engine/shaded_regions/geometry.h"
#include "plv_pptx_ui_model/commands.h"

namespace plv_pptx_ui::overlay_region {

namespace sr = plv_pptx_engine::shaded_regions;

// Milliseconds since the Unix epoch; the copy id is made from it.
using Clock = std::function<int64_t()>;
int64_t system_millis();
// Base 36, most significant digit first ("0" for 0; negative counts as 0).
std::string base36(int64_t millis);

struct Finish {
  std::optional<plv_pptx_ui_model::commands::Command> command;
  std::optional<std::string> select;  // the element key to select
};

struct RegionDrag {
  std::string id;
  std::vector<std::string> existing_ids;
  std::string readout;
  std::optional<std::vector<sr::CategorySnap>> snaps;
  sr::ShadedRegion stored;
  sr::ShadedRegion current;
  std::optional<std::string> copy_of;
  sr::RegionAxes axes;
  double press_x = 0, press_y = 0;
  bool started = false;
  bool copy = false;
  uint8_t mode = 4;  // 0 to 3 an edge, 4 the body
  Clock clock;

  static std::optional<RegionDrag> make(const plv_json::Value& document, std::string_view id, uint8_t mode,
                                        const sr::RegionAxes& axes, double press_x, double press_y,
                                        Clock clock = system_millis);
  bool on_move(bool copy, double x, double y);
  plv_json::Value preview(const plv_json::Value& document) const;
  Finish finish(const plv_json::Value& document) const;
  std::string category_readout(const sr::RegionEdge& edge) const;
};

struct EdgeLine {
  std::array<double, 4> hit;   // x0, y0, x1, y1
  std::array<double, 4> grip;
  uint8_t edge = 0;
  bool vertical = false;
};
std::vector<EdgeLine> edges(const sr::RegionAxes& axes, const sr::ShadedRegion& region);

struct NotHandled {};
struct Unchanged {};
using Nudge = std::variant<NotHandled, Unchanged, plv_pptx_ui_model::commands::Command>;
Nudge nudge(const plv_json::Value& document, const sr::RegionAxes& axes, const std::vector<std::string>& ids, int key,
            bool large);
// The arrow-key step of a value axis with range bounds a and b.
double nudge_step(double a, double b);

std::string edge_label(const sr::RegionEdge& edge, const std::optional<std::vector<sr::CategorySnap>>& snaps);
std::string value_edge_label(const std::vector<sr::LevelLineRef>& level_lines, const sr::ValueEdge& edge,
                             bool secondary);
std::optional<std::size_t> snap_index(const std::vector<sr::CategorySnap>& snaps, const sr::RegionEdge& edge,
                                      const sr::RegionAxes& axes);
std::optional<std::string> engine_delete_key(const plv_json::Value& document, std::string_view element_id);

}  // namespace plv_pptx_ui::overlay_region
