#include "outline/outline.h"

#include <algorithm>
#include <array>
#include <optional>

namespace cellwright_engine::outline {

std::vector<Group> groups(const cellwright_model::sheet::LineMap& lines) {
  std::vector<Group> out;
  std::array<std::optional<Group>, 8> open;  // by level 1..7
  std::optional<std::uint32_t> prev;
  auto close_above = [&](int k, std::uint32_t last) {
    for (int lv = 7; lv > k; --lv) {
      if (!open[lv]) continue;
      open[lv]->last = last;
      out.push_back(*open[lv]);
      open[lv].reset();
    }
  };
  for (const auto& [n, info] : lines) {
    if (info.outline == 0) continue;
    const int k = std::min<int>(info.outline, 7);
    if (prev) {
      if (n != *prev + 1) {
        close_above(0, *prev);
      } else {
        close_above(k, *prev);
      }
    }
    for (int lv = 1; lv <= k; ++lv) {
      if (!open[lv]) {
        open[lv] = Group{n, n, static_cast<std::uint8_t>(lv), info.hidden};
      } else {
        // One visible line is enough to make the group not hidden.
        open[lv]->hidden = open[lv]->hidden && info.hidden;
      }
    }
    prev = n;
  }
  if (prev) close_above(0, *prev);
  return out;
}

std::uint8_t max_level(const cellwright_model::sheet::LineMap& lines) {
  std::uint8_t m = 0;
  for (const auto& [n, info] : lines) m = std::max<std::uint8_t>(m, std::min<std::uint8_t>(info.outline, 7));
  return m;
}

}  // namespace cellwright_engine::outline
