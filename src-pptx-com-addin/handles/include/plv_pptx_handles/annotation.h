// Drags of arrow annotations: an arrow end's offset from its bar, both CAGR
// ends at once, which data point an arrow end sits on, a position index
// among snap positions, and the anchors of a level arrow.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "plv_pptx_handles/write.h"

namespace plv_pptx_handles::annotation {

// A data point an arrow end sits on; no series stands for the whole column.
struct ArrowEnd {
  uint64_t column = 0;
  std::optional<uint64_t> series;
  friend bool operator==(const ArrowEnd&, const ArrowEnd&) = default;
};

// A column anchor: an arrow end and its pixel position (on x for a vertical
// chart, on y for a horizontal one; the other coordinate 0).
struct ColumnAnchor {
  ArrowEnd end;
  double x = 0, y = 0;
};

struct LevelPoint {
  uint64_t column_index = 0;
  uint64_t series_index = 0;
  friend bool operator==(const LevelPoint&, const LevelPoint&) = default;
};
struct LevelLinePosition {
  std::string line_id;
  uint64_t position_index = 0;
  friend bool operator==(const LevelLinePosition&, const LevelLinePosition&) = default;
};
using LevelEnd = std::variant<LevelPoint, LevelLinePosition>;

struct LevelAnchor {
  LevelEnd end;
  double x = 0, y = 0;
};

enum class SnapKind : uint8_t { before = 0, after = 1, inner = 2 };
struct SnapPosition {
  double value = 0;
  SnapKind kind = SnapKind::inner;
};

// The connector of a difference arrow, as its grip carries it.
struct Connector {
  double base = 0;
  double reference_a = 0, reference_b = 0;
  bool smaller_side = false;
};

struct OffsetDrag {
  std::string path;
  double origin = 0;
  double lo = 0, hi = 0;
  double start = 0;
  double offset = 0;
  double press = 0;
  bool moved = false;
  bool shows_readout = false;

  static OffsetDrag difference_connector(const std::string& key, const Connector& connector, bool horizontal,
                                         double limit, double offset, double press);
  static OffsetDrag cagr_end(const std::string& key, bool is_end, bool horizontal, double anchor, double width,
                             double offset, double press);

  // `c` is the pointer's coordinate along the value direction.
  bool on_move(double c);
  Writes on_up() const;
  std::optional<std::string> readout() const;
};

struct CagrBothDrag {
  std::string key;
  double start_anchor = 0, end_anchor = 0;
  double start_offset = 0, end_offset = 0;
  double shift = 0;
  double lo = 0, start_hi = 0, end_hi = 0;
  double press = 0;
  bool moved = false;

  CagrBothDrag(std::string key, bool horizontal, double start_anchor, double end_anchor, double width,
               double start_offset, double end_offset, double press);

  bool on_move(double c);
  Writes on_up() const;
  std::string readout() const;
};

struct ArrowEndDrag {
  std::array<ArrowEnd, 2> start_ends;
  std::array<ArrowEnd, 2> ends;
  std::string key;
  std::vector<ColumnAnchor> anchors;
  bool is_difference = false;
  uint8_t end = 0;
  bool horizontal = false;

  ArrowEndDrag(bool is_difference, std::string key, uint8_t end, std::array<ArrowEnd, 2> ends,
               std::vector<ColumnAnchor> anchors, bool horizontal);

  bool on_move(double x, double y);
  Writes on_up() const;
};

struct SnapDrag {
  std::optional<uint64_t> start;
  std::optional<uint64_t> current;
  std::string path;
  std::vector<SnapPosition> positions;
  bool moved = false;

  static SnapDrag difference_label(const std::string& key, std::optional<uint64_t> index, double from, double to);
  static SnapDrag spine(const std::string& key, std::vector<SnapPosition> positions, uint64_t index);

  // `c` is the pointer's coordinate along the category direction.
  bool on_move(double c);
  Writes on_up() const;
};

// The outer kinds of a spine grip's positions: the first before, the last
// after, the others inner (one position alone is before).
std::vector<SnapPosition> spine_positions(const std::vector<double>& values);

std::optional<std::size_t> closest_position(const std::vector<SnapPosition>& positions, double c);

struct LevelAnchorDrag {
  std::string key;
  std::vector<LevelAnchor> candidates;
  std::array<LevelEnd, 2> start_ends;
  std::array<LevelEnd, 2> ends;
  uint8_t end = 0;

  LevelAnchorDrag(std::string key, uint8_t end, std::array<LevelEnd, 2> ends, const std::vector<LevelAnchor>& anchors);

  bool on_move(double x, double y);
  Writes on_up() const;
};

}  // namespace plv_pptx_handles::annotation
