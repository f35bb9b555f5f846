// The draggable handles of drawn arrows and the anchor targets a dragged end
// can snap to. The editing overlay compares grip kinds to know whether the
// handle under the pointer is the one being dragged.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <plv_json/json.h>

namespace plv_pptx_engine::annotations {

// What a level-arrow anchor refers to.
struct LevelRef {
  struct Line {
    std::string line_id;  // empty when "lineId" is not a text
    double position_index = 0;
  };
  struct Point {
    double column = 0;
    double series = 0;
  };
  std::variant<Line, Point> ref;

  static LevelRef of(const plv_json::Value& anchor);
  friend bool operator==(const LevelRef& a, const LevelRef& b);
};

struct ArrowEndRef {
  std::size_t column = 0;
  std::optional<std::size_t> series;
  friend bool operator==(const ArrowEndRef&, const ArrowEndRef&) = default;
};

namespace grip {
struct ArrowEnd {
  ArrowEndRef start;
  ArrowEndRef end;
  bool cagr = false;
  bool is_start = false;
};
struct LevelAnchor {
  LevelRef first_ref;
  LevelRef second_ref;
  bool first = false;
};
struct LevelSpine {
  std::vector<double> positions;
  std::size_t position_index = 0;
};
struct DifferenceConnector {
  double level = 0;
  double p1 = 0;
  double p2 = 0;
  double offset = 0;
  bool below = false;
};
struct DifferenceLabel {
  std::optional<double> index;
  double a = 0;
  double b = 0;
};
struct CagrEnd {
  double reference = 0;
  double offset = 0;
  bool is_start = false;
};
struct CagrBoth {
  double start_reference = 0;
  double end_reference = 0;
  double start_offset = 0;
  double end_offset = 0;
};
}  // namespace grip

// The seven kinds in their fixed order.
using GripKind = std::variant<grip::ArrowEnd, grip::LevelAnchor, grip::LevelSpine,
                              grip::DifferenceConnector, grip::DifferenceLabel, grip::CagrEnd,
                              grip::CagrBoth>;

// Same variant and equal fields; doubles compare as numbers, so a NaN never matches.
bool same_kind(const GripKind& a, const GripKind& b);
// The overlay's drag kind that a grip starts ("arrow_end", "level_arrow_anchor", ...).
std::string_view drag_kind(const GripKind& kind);

struct Grip {
  GripKind kind;
  double x = 0;  // chart pixels
  double y = 0;
};

struct Anchors {
  struct ArrowTarget {
    std::optional<std::size_t> series;
    std::size_t column = 0;
    double position = 0;  // along the category axis
  };
  std::vector<ArrowTarget> arrow_targets;
  std::vector<std::optional<std::pair<double, double>>> arrow_points;  // screen (x, y)
  std::vector<std::pair<LevelRef, std::pair<double, double>>> level_targets;
};

}  // namespace plv_pptx_engine::annotations
