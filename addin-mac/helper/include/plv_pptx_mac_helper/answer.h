// The answer text of one request line, as every client receives it: the
// handler's lines and the timing line, one "E" line for an error, or the
// feature-off line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace plv_pptx_mac_helper {

// `text` cut to at most `max` bytes at a character boundary, with "…" after
// a cut: what an error quotes of a client's request. A long quote would cost
// that client, and every client queued behind it, the time to write it back.
std::string shortened(std::string_view text, std::size_t max);

std::string answer(guard::Guard& guard, protocol::Helper& helper, std::string_view line);

}  // namespace plv_pptx_mac_helper
