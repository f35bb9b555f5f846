// The main thread's loop: one request at a time from the socket threads,
// answered by the dispatcher, with the settle tick between requests.
#pragma once

#include <memory>

#include "plv_pptx_mac_helper/guard.h"
#include "plv_pptx_mac_helper/protocol.h"
#include "plv_pptx_mac_helper/socket_server.h"

namespace plv_pptx_mac_helper {

// Returns when the request queue is closed.
void main_loop(guard::Guard& guard, protocol::Helper& helper, server::RequestQueue& queue);

}  // namespace plv_pptx_mac_helper
