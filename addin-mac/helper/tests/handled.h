// A request line run through the dispatcher, as the request tests want it:
// the answer, or the error, with a test failure when it came out the other way.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>

#include "plv_pptx_mac_helper/protocol.h"

namespace handled {

inline std::string ok(plv_pptx_mac_helper::protocol::Helper& helper, std::string_view line) {
  auto r = helper.handle(line);
  if (auto* e = std::get_if<plv_pptx_mac_helper::protocol::Error>(&r)) {
    ADD_FAILURE() << line.substr(0, 60) << ": " << e->code << " " << e->message;
    return {};
  }
  return std::get<std::string>(r);
}

inline plv_pptx_mac_helper::protocol::Error err(plv_pptx_mac_helper::protocol::Helper& helper,
                                                std::string_view line) {
  auto r = helper.handle(line);
  if (auto* e = std::get_if<plv_pptx_mac_helper::protocol::Error>(&r)) return *e;
  ADD_FAILURE() << line.substr(0, 60) << " answered " << std::get<std::string>(r).substr(0, 80);
  return {};
}

}  // namespace handled
