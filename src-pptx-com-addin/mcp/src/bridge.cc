/*
 * Sorts an add-in answer into a value or an error: only an object whose "ok" is boolean true
 * passes, and it passes whole.
 */
#include "plv_pptx_mac_mcp/bridge.h"

namespace plv_pptx_mac_mcp::bridge {

Result<plv_json::Value> result_of(plv_json::Value answer) {
  if (answer.is_object()) {
    auto ok = answer.find("ok");
    if (ok != answer.end() && ok->is_boolean() && ok->get<bool>()) return answer;
  }
  // Each default stands alone: an error with a string code but no message keeps its code.
  std::string code = "addin_error";
  std::string message = "the add-in answered without a result";
  if (answer.is_object()) {
    auto err = answer.find("error");
    if (err != answer.end() && err->is_object()) {
      auto c = err->find("code");
      if (c != err->end() && c->is_string()) code = c->get<std::string>();
      auto m = err->find("message");
      if (m != err->end() && m->is_string()) message = m->get<std::string>();
    }
  }
  return BridgeError(code, message);
}

}  // namespace plv_pptx_mac_mcp::bridge
