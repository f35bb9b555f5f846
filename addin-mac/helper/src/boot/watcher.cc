#include "plv_pptx_mac_helper/boot/watcher.h"

#include "plv_pptx_mac_helper/connect_ai.h"

namespace plv_pptx_mac_helper::boot {

Facts facts() { return Facts{false, connect_ai::sandboxed()}; }

Watcher watcher(const Facts& facts, std::optional<std::int32_t> powerpoint) {
  if (facts.per_user && !facts.sandboxed) return Watcher::Update;
  if (powerpoint) return Watcher::Exit;
  return Watcher::None;
}

}  // namespace plv_pptx_mac_helper::boot
