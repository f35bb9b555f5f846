#include "plv_pptx_mac_helper/update.h"

#include "plv_pptx_ui/auth.h"

namespace plv_pptx_mac_helper::update {

// The feed shares its origin with the account service of the build.
std::string feed_url() {
  return std::string(plv_pptx_ui::auth::product_origin()) +
         "/downloads/pptx-addin/latest-macos-aarch64.json";
}

}  // namespace plv_pptx_mac_helper::update
