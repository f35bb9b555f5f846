// Reading the signed update feed: base64 as the feed writes it, minisign
// signatures checked against the update key, the payload's checks, and the
// version rule every part of the updater compares releases by.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/value.h"

namespace plv_pptx_mac_helper::update::feed {

// The update key of this build: the base64 form of a minisign public-key
// file, set when the helper is configured (empty: every update is refused).
std::string_view update_key();

// What the payload must say, and the time to judge its expiry by.
struct Expected {
  std::string platform, brand, channel;
  std::uint64_t now = 0;  // seconds since 1970
};

// The checked payload of a feed document.
plv_base::Result<plv_json::Value, std::string> open(std::string_view text, std::string_view key,
                                                    const Expected& expected);

// Whether `signature` (base64 of a minisign signature file) signs exactly
// `data` under `key` (base64 of a minisign public-key file). Only the
// pre-hashed signatures are taken; the legacy ones are refused.
plv_base::Status minisign(std::string_view data, std::string_view signature, std::string_view key);

// Base64 decoded to UTF-8 text; `what` names it in messages.
plv_base::Result<std::string, std::string> unwrap_text(std::string_view text,
                                                       std::string_view what);
// Standard base64; white space is skipped, the first "=" ends the input.
plv_base::Result<std::string, std::string> base64(std::string_view text);

// A version's dotted numbers, or none when it is not one.
std::optional<std::vector<std::uint32_t>> parts(std::string_view version);
// Whether `a` is a later release than `b` (both valid; 1.2 and 1.2.0 equal).
bool newer(std::string_view a, std::string_view b);

}  // namespace plv_pptx_mac_helper::update::feed
