#include "plv_pptx_mac_helper/main_loop.h"

#include "plv_pptx_mac_helper/answer.h"

namespace plv_pptx_mac_helper {

void main_loop(guard::Guard& guard, protocol::Helper& helper, server::RequestQueue& queue) {
  while (true) {
    guard.run_settle("settle", helper);
    bool timed_out = false;
    auto request = queue.pop(-1, &timed_out);
    if (!request) {
      if (timed_out) continue;
      return;
    }
    const std::string& line = request->line;
    if (line.rfind("vbadone\t", 0) == 0) {
      // The add-in reporting a relayed operation: nothing is relayed while
      // no push channel exists, so the result is acknowledged and dropped.
      request->reply->send("ok\n");
      continue;
    }
    request->reply->send(answer(guard, helper, line));
  }
}

}  // namespace plv_pptx_mac_helper
