// Pie and donut handles: where the slice handles stand, the radius, scale
// and explode drags, the slice label drag, and the validating writers of
// "pie.explode.{i}" and "pie.labels.overrides.{i}".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/json.h"

namespace plv_pptx_engine::seed {
// Declared only, since place() takes it by reference; a source file that reads its members must
// include the engine's own header.
struct Laid;
}
namespace plv_pptx_engine::text {
class MeasureText;
}

namespace plv_pptx_ui::overlay_pie {

struct PlacedSlice {
  uint64_t index = 0;  // series index
  double start = 0, end = 0;
};

// Plain numbers with no link back to the layout. A chart view shares one instance read-only, so a
// drag must keep its changing state in its own fields.
struct PiePlace {
  std::vector<PlacedSlice> slices;
  double cx = 0, cy = 0;
  double outer = 0;
  double inner = 0;
  double max_radius = 0;
  double ref_width = 0, ref_height = 0;
};

PiePlace place(const plv_pptx_engine::seed::Laid& laid, plv_pptx_engine::text::MeasureText* measurer);

struct HandlePoint {
  uint8_t kind = 0;  // 0 inner radius, 1 outer radius, 2 explode
  double x = 0, y = 0;
};
// Gives all three handles or none, so a caller never has to deal with a partial set.
std::optional<std::array<HandlePoint, 3>> handle_points(const PiePlace& place, const plv_json::Value& document,
                                                        uint64_t slice);

using Writes = std::vector<std::pair<std::string, plv_json::Value>>;

// Holds copies of the geometry it needs rather than a reference to the PiePlace, so the drag does
// not depend on the lifetime of the chart view it began on.
struct PieDrag {
  uint64_t index = 0;
  double cx = 0, cy = 0;
  double dir_x = 0, dir_y = 0;
  double explode_px = 0;
  double max_radius = 0;
  double outer = 0;
  double press_along = 0;
  double start = 0;
  double value = 0;
  uint8_t kind = 0;

  static std::optional<PieDrag> make(uint8_t kind, uint64_t slice, const PiePlace& place,
                                     const plv_json::Value& document, double press_x, double press_y);
  bool on_move(double x, double y);
  // Const and without a document parameter: it only returns path and value pairs, and applying
  // them is left to the caller.
  Writes writes() const;
  // "Inner 13%", "Size 80%" or "Explode 50%".
  std::string readout() const;
};

struct PieLabelDrag {
  // Optional, so a label with no new position stays distinct from one moved to (0, 0).
  std::optional<std::pair<double, double>> moved_to;
  plv_json::Value start;
  uint64_t index = 0;
  double anchor_x = 0, anchor_y = 0;
  double grab_x = 0, grab_y = 0;
  double ref_width = 0, ref_height = 0;

  static std::optional<PieLabelDrag> make(uint64_t slice, const PiePlace& place, const plv_json::Value& document,
                                          double label_x, double label_y, double press_x, double press_y);
  bool on_move(double x, double y);
  Writes writes() const;
};

bool is_explode_path(std::string_view path);
bool is_label_override_path(std::string_view path);
// The path is passed along because it carries the index, as in "pie.explode.2". The document is
// changed in place and failure is reported only through the returned status.
plv_base::Status put_explode(plv_json::Value& document, std::string_view path,
                             const plv_json::Value& value);
plv_base::Status put_label_override(plv_json::Value& document, std::string_view path,
                                    const plv_json::Value& value);

}  // namespace plv_pptx_ui::overlay_pie
