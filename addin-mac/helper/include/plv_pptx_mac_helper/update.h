// Where the add-in's updates are published, which addresses the updater
// may fetch from, and the release the feed offers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plv_base/result.h"

namespace plv_pptx_mac_helper::update {

// The update feed of this platform: the product's production web origin,
// "/downloads/pptx-addin/" and "latest-macos-aarch64.json".
std::string feed_url();

// The address's host in lower case, or why it is refused: updates come over
// HTTPS only (plain HTTP to this machine's loopback alone), never with
// credentials in the address.
plv_base::Result<std::string, std::string> allowed_host(std::string_view url);

// The feed's entry for one kind of installation, after its checks.
struct Offer {
  std::string version;
  std::string url;
  std::string sha256;     // 64 lower-case hexadecimal digits
  std::string signature;  // base64 of a minisign signature file; empty when none
  std::optional<std::string> min_version;

  friend bool operator==(const Offer&, const Offer&) = default;
};

// The offer of a feed document for a per-user or per-machine installation.
plv_base::Result<Offer, std::string> parse_feed(std::string_view text, bool per_machine,
                                                std::string_view key, std::uint64_t now);

}  // namespace plv_pptx_mac_helper::update
