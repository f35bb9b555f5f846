/*
 * Reads from chart documents what matters for sharing a scale, and picks the tip text for a
 * selection of charts. The tests run in a fixed order: a blocker in any chart wins, then
 * unsuitable directions, then whether all charts carry the same link.
 */
#include "plv_pptx_ui/same_scale.h"

#include <algorithm>

#include "plv_pptx_engine/scale_link/scale_link.h"

namespace plv_pptx_ui::same_scale {

Linkable Linkable::of(std::string key, const plv_json::Value& document) {
  namespace link = plv_pptx_engine::scale_link;
  Linkable l;
  l.key = std::move(key);
  l.link_id = link::link_id(document);
  l.blocker = link::blocker(document);
  l.direction = static_cast<std::uint8_t>(link::direction(document));
  return l;
}

std::string same_scale_tip(const std::vector<Linkable>& charts) {
  if (charts.empty()) return std::string(kGive);
  for (const auto& c : charts) {
    if (c.blocker) return *c.blocker;
  }
  const auto& first = charts.front();
  const bool mixed = std::any_of(charts.begin(), charts.end(), [&](const Linkable& c) { return c.direction != first.direction; });
  if (first.direction == 2 || mixed) return std::string(kOtherDirections);
  // The first link must exist, because charts without a link also compare equal to each other and
  // would otherwise count as sharing one.
  const bool shared = first.link_id && std::all_of(charts.begin(), charts.end(),
                                                   [&](const Linkable& c) { return c.link_id == first.link_id; });
  return std::string(shared ? kShared : kGive);
}

}  // namespace plv_pptx_ui::same_scale
