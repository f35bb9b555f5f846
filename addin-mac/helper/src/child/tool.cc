#include <cstdlib>

#include "plv_pptx_mac_helper/child.h"
#include "plv_pptx_ui/auth.h"

namespace plv_pptx_mac_helper::child {

std::string tool(std::string_view system_path) {
  const std::size_t slash = system_path.rfind('/');
  const std::string_view name =
      slash == std::string_view::npos ? system_path : system_path.substr(slash + 1);
  // The macOS tools are stood in for by recording fakes in the test builds
  // only: a release build never takes a program from the environment.
  if (plv_pptx_ui::auth::accepts_local_backend()) {
    if (const char* dir = std::getenv("PLV_TEST_TOOLS"); dir && *dir == '/')
      return std::string(dir) + "/" + std::string(name);
  }
  return std::string(system_path);
}

}  // namespace plv_pptx_mac_helper::child
