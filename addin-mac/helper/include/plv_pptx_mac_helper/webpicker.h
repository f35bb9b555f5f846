// The helper's side of the web chart picker: the page's files, its messages,
// and its account requests run on their own threads with the replies queued
// until the page polls for them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plv_base/result.h"

namespace plv_pptx_mac_helper::webpicker {

// One "wp" request: the fields after the word.
plv_base::Result<std::string, std::string> request(const std::vector<std::string>& fields);

// The page's requests that may run at once; more are answered 503 at once.
inline constexpr std::size_t kMaxInFlight = 16;
// The bridge reads answers of at most 8 MiB: the queued replies go out in
// answers of at most this many bytes, the rest with the next poll, and a
// reply larger than that on its own is answered 502.
inline constexpr std::size_t kMaxRepliesBytes = 6u << 20;
// The number of page requests still running.
std::size_t in_flight();

}  // namespace plv_pptx_mac_helper::webpicker
