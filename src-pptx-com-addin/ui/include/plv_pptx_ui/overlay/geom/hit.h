// Which placed element of a chart lies under a point, where the bar-gap
// handles of the selected bars sit, and how a key no longer drawn finds its
// nearest drawn neighbour of the same indexed family.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "plv_pptx_ui/overlay/geom/geom.h"

namespace plv_pptx_ui::overlay_geom {

// Whether the point lies on the element's shape: its hit line, else its hit
// area, else its bounds widened to at least 4 on each axis.
bool shape_hit(const Placed& element, double x, double y);

// Whether the element paints the point: its stroke, its area, its box,
// within half a screen pixel; not merely the reach a thin part is widened to
// (`shape_hit`) so that it can be pressed at all.
bool paints(const Placed& element, double x, double y);

// Lower wins: small, on-top things (labels, markers, lines) before the
// areas they sit on, shaded regions last.
int hit_priority(const Placed& element);

// The element under the point (never the "frame"); a label's backdrop or
// leader answers the label itself when it is placed. A part that paints the
// point answers over every part that only reaches it. Otherwise a part on a higher
// painting layer answers over every part on a lower one; within one layer the
// ranks decide, and a label, a legend entry or a text box answers over every
// part painted before it; of two lines the nearer answers, the one painted
// later where both are as near. A gridline answers only when no other element
// under the point is painted after it (the placed list is in painting order).
// Null when none.
const Placed* hit_test(const std::vector<Placed>& placed, double x, double y);

struct GapHandle {
  std::string key;
  double x = 0;
  double y = 0;
  std::uint32_t category = 0;
  int side = 0;  // 0 left, 1 right, 2 top, 3 bottom edge
  friend bool operator==(const GapHandle&, const GapHandle&) = default;
};

// Two anchors per category that has a selected segment.
std::vector<GapHandle> gap_handles(const std::vector<Placed>& placed,
                                   const std::vector<std::string>& selected, bool horizontal);
// Two anchors on the edges of every selected segment.
std::vector<GapHandle> bar_gap_handles(const std::vector<Placed>& placed,
                                       const std::vector<std::string>& selected, bool horizontal);

// A key's family as prefix, index and suffix: "axisLabel-left-3" is
// ("axisLabel-left-", 3, ""), "dataLabel-2-5" is ("dataLabel-", 2, "-5").
std::optional<std::tuple<std::string, std::uint32_t, std::string>> indexed_family(
    std::string_view key);

// The drawn member of the key's family nearest below it, else the lowest
// one above; none without a drawn member.
std::optional<std::string> nearest_drawn(const std::vector<Placed>& placed, std::string_view key);
// The same over the drawn (visible) elements of a scene.
std::optional<std::string> nearest_drawn(const std::vector<plv_pptx_scene::Element>& elements,
                                         std::string_view key);

}  // namespace plv_pptx_ui::overlay_geom
