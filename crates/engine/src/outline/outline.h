#pragma once
// Outline groups computed from the outline levels of a row or column map: the grid's outline
// bar and the grouping commands read them; nothing about a group is stored.

#include <cstdint>
#include <vector>

#include "cellwright_model/line_index.h"

namespace cellwright_engine::outline {

struct Group {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint8_t level = 0;  // 1 to 7
  bool hidden = false;     // every line of the group is hidden
  friend bool operator==(const Group&, const Group&) = default;
};

// The groups in the order they close (within one closing, deeper levels first).
std::vector<Group> groups(const cellwright_model::sheet::LineMap& lines);
// The deepest level of the map (each entry taken as at most 7); 0 without levels.
std::uint8_t max_level(const cellwright_model::sheet::LineMap& lines);

}  // namespace cellwright_engine::outline
