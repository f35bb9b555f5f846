/*
 * Finds out how this process is installed and picks the watcher that suits it.
 */
#include "plv_pptx_mac_helper/boot/watcher.h"

#include <filesystem>

#include "plv_pptx_mac_helper/connect_ai.h"
#include "plv_pptx_mac_helper/install.h"

namespace plv_pptx_mac_helper::boot {

Facts facts() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // A link that cannot be read counts as not per user.
  const bool per_user = !ec && install::Layout::runs_from(install::Layout::user(), exe);
  return Facts{per_user, connect_ai::sandboxed()};
}

Watcher watcher(const Facts& facts, std::optional<std::int32_t> powerpoint) {
  // Tested first, so Update wins even when powerpoint has a value.
  if (facts.per_user && !facts.sandboxed) return Watcher::Update;
  if (powerpoint) return Watcher::Exit;
  return Watcher::None;
}

}  // namespace plv_pptx_mac_helper::boot
