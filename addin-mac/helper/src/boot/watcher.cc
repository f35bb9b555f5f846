#include "plv_pptx_mac_helper/boot/watcher.h"

#include <cstdlib>

namespace plv_pptx_mac_helper::boot {

bool sandboxed() { return std::getenv("APP_SANDBOX_CONTAINER_ID") != nullptr; }

Facts facts() { return Facts{false, sandboxed()}; }

Watcher watcher(const Facts& facts, std::optional<std::int32_t> powerpoint) {
  if (facts.per_user && !facts.sandboxed) return Watcher::Update;
  if (powerpoint) return Watcher::Exit;
  return Watcher::None;
}

}  // namespace plv_pptx_mac_helper::boot
