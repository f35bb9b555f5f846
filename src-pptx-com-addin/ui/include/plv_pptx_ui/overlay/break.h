// Axis breaks on the overlay: the geometry of a broken value axis, the
// marks and handles of an opened break, and the drag of its edges or of the
// whole break between the bar ends around it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_engine/bar/values_axis.h"
#include "plv_pptx_ui/overlay/geom/geom.h"

namespace plv_pptx_engine::seed {
struct Laid;
}

namespace plv_pptx_ui::overlay_break {

struct DocBreak {
  std::string style;  // "slashPair" when not a text
  uint64_t index = 0;  // position in the document array
  double domain_start = 0, domain_end = 0;
  friend bool operator==(const DocBreak&, const DocBreak&) = default;
};

struct Marks {
  std::array<std::vector<overlay_geom::Point>, 2> lines;  // start edge, end edge
  std::array<overlay_geom::Point, 3> handles;            // start edge, end edge, middle
};

struct BreakSetup {
  std::string side;
  std::vector<plv_pptx_engine::bar::AxisBreak> breaks;
  std::vector<DocBreak> doc_breaks;
  std::vector<double> snaps;
  double axis_start = 0, axis_len = 0;
  double cross_start = 0, cross_len = 0;
  double min = 0, max = 0;
  bool horizontal = false;

  double y_of(double value) const;
  std::optional<Marks> opened_at(uint64_t index, std::optional<std::pair<double, double>> override_ = {}) const;
  const DocBreak* doc_break(uint64_t index) const;
};

// The document breaks of "axes.{side}.breaks"; none when it is no array.
std::optional<std::vector<DocBreak>> doc_breaks(const plv_json::Value& document, std::string_view side);

std::optional<BreakSetup> setup(const plv_pptx_engine::seed::Laid& chart, const std::vector<overlay_geom::Placed>& elements,
                                double x0, double y0);
BreakSetup build(const plv_pptx_engine::seed::Laid& chart, const std::vector<overlay_geom::Placed>& elements, double x0,
                 double y0, std::vector<DocBreak> doc_breaks);
BreakSetup unbroken_setup(const plv_pptx_engine::seed::Laid& chart, const std::vector<overlay_geom::Placed>& elements,
                          const BreakSetup& opened, double x0, double y0);
plv_json::Value without_break(const plv_json::Value& document, std::string_view side, uint64_t position);
std::optional<uint64_t> of_key(std::string_view key, const BreakSetup& setup);
double invert(const std::vector<plv_pptx_engine::bar::AxisBreak>& breaks, double min, double max, double offset,
              double length);

using Writes = std::vector<std::pair<std::string, plv_json::Value>>;

struct BreakDrag {
  BreakSetup setup;
  uint64_t index = 0;
  double start_lo = 0, start_hi = 0;
  double lo = 0, hi = 0;
  double grab = 0;
  double gap_lo = 0, gap_hi = 0;
  double edge_offset = 0;
  uint8_t kind = 0;  // 0 start edge, 1 end edge, 2 the whole break

  static std::optional<BreakDrag> make(uint8_t kind, uint64_t index, const BreakSetup& setup, double x, double y);
  bool on_move(double x, double y);
  Writes writes() const;
};

}  // namespace plv_pptx_ui::overlay_break
