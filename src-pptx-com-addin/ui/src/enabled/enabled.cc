/*
 * Holds one process-wide on/off flag, on at the start, and builds the texts that describe it.
 */
#include "plv_pptx_ui/enabled.h"

#include <atomic>

namespace plv_pptx_ui::enabled {
namespace {
std::atomic<bool> g_on{true};
}

bool is_on() { return g_on.load(); }
// Returns the previous value in the same atomic step, so a caller can tell whether anything
// changed.
bool set(bool on) { return g_on.exchange(on); }

std::string label(std::string_view name, bool on) { return std::string(name) + (on ? " on" : " off"); }

std::string tip(std::string_view name) {
  return "Turn " + std::string(name) +
         " off to work in plain PowerPoint: no chart selection, toolbar or chart menus, and a chart's shapes act "
         "as ordinary shapes. Turn it on again to get everything back.";
}

}  // namespace plv_pptx_ui::enabled
