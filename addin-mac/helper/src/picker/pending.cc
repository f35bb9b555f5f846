// The chart-default choices that outlive one picker window.
#include <mutex>

#include "plv_pptx_mac_helper/picker.h"

namespace plv_pptx_mac_helper::picker {
namespace {

std::mutex REMEMBERED_LOCK;
std::optional<std::string> REMEMBERED;
std::mutex PENDING_LOCK;
std::optional<Defaults> PENDING;

}  // namespace

std::optional<std::string> remembered() {
  std::lock_guard<std::mutex> l(REMEMBERED_LOCK);
  return REMEMBERED;
}

void remember(std::optional<std::string> id) {
  std::lock_guard<std::mutex> l(REMEMBERED_LOCK);
  REMEMBERED = std::move(id);
}

Defaults take_defaults() {
  std::lock_guard<std::mutex> l(PENDING_LOCK);
  if (PENDING) {
    Defaults taken = std::move(*PENDING);
    PENDING.reset();
    return taken;
  }
  const auto id = remembered();
  if (!id) return Default{};
  if (*id == "none") return Plain{};
  return Set{*id};
}

void choose(Defaults defaults) {
  std::lock_guard<std::mutex> l(PENDING_LOCK);
  PENDING = std::move(defaults);
}

}  // namespace plv_pptx_mac_helper::picker
