// Where the add-in's updates are published.
#pragma once

#include <string>

namespace plv_pptx_mac_helper::update {

// The update feed of this platform: the product's production web origin,
// "/downloads/pptx-addin/" and "latest-macos-aarch64.json".
std::string feed_url();

}  // namespace plv_pptx_mac_helper::update
