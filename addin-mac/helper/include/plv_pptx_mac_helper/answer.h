// The answer text of one request line, as every client receives it: the
// handler's lines and the timing line, one "E" line for an error, or the
// feature-off line.
#pragma once

#include <string>
#include <string_view>

#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/protocol.h"

namespace plv_pptx_mac_helper {

std::string answer(guard::Guard& guard, protocol::Helper& helper, std::string_view line);

}  // namespace plv_pptx_mac_helper
