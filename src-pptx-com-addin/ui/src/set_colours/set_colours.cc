/*
 * Lists the colour sets a menu can offer, taken from settings supplied by a source registered once
 * for the process. Until that source exists, or when it has no settings to give, the list is
 * empty.
 */
#include "plv_pptx_ui/set_colours.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "plv_pptx_ui/picker.h"

namespace plv_pptx_ui::set_colours {
namespace {

// The first registration wins and later ones are ignored. SOURCE is written before the ready flag
// is released, so a reader that sees the flag also sees the complete object, which no longer
// changes.
std::once_flag SOURCE_SET;
Source SOURCE;
std::atomic<bool> SOURCE_READY{false};

}  // namespace

void register_source(Source s) {
  std::call_once(SOURCE_SET, [&] {
    SOURCE = std::move(s);
    SOURCE_READY.store(true, std::memory_order_release);
  });
}

const Source* source() { return SOURCE_READY.load(std::memory_order_acquire) ? &SOURCE : nullptr; }

std::vector<plv_pptx_ui_model::menus::quick_style::ColourSet> offered_from(
    const plv_json::Value& boot) {
  std::vector<picker::SetEntry> sets = picker::sets(&boot);
  // Entries without an id go first, because the loop below dereferences the id unchecked.
  std::erase_if(sets, [](const picker::SetEntry& s) { return !s.id; });
  auto rank = [](const picker::SetEntry& s) {
    if (!s.group) return 2;
    switch (s.group->kind) {
      case picker::Group::Kind::Personal:
        return 0;
      case picker::Group::Kind::Organization:
        return 1;
      default:
        return 2;
    }
  };
  // Personal sets come first, then those of the organization, then the rest. The stable sort keeps
  // the incoming order within each rank.
  std::stable_sort(
      sets.begin(), sets.end(),
      [&](const picker::SetEntry& a, const picker::SetEntry& b) { return rank(a) < rank(b); });
  std::vector<plv_pptx_ui_model::menus::quick_style::ColourSet> out;
  for (const auto& s : sets) {
    const auto style = picker::set_style(boot, *s.id);
    if (!style) continue;
    auto colours = plv_pptx_ui_model::menus::quick_style::colour_style(*style);
    if (!colours) continue;
    out.push_back({*s.id, s.label + " \xC2\xB7 " + (s.group ? s.group->title() : std::string()),
                   std::move(*colours)});
  }
  return out;
}

std::vector<plv_pptx_ui_model::menus::quick_style::ColourSet> offered() {
  const Source* s = source();
  if (!s || !s->settings) return {};
  const auto boot = s->settings();
  return boot ? offered_from(*boot)
              : std::vector<plv_pptx_ui_model::menus::quick_style::ColourSet>{};
}

}  // namespace plv_pptx_ui::set_colours
