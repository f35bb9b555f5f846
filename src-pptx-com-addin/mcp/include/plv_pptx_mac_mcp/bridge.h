// The interface through which tools reach PowerPoint: one operation with JSON
// arguments to the add-in, answered by a JSON object or a bridge error.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "plv_base/result.h"
#include "plv_json/json.h"

namespace plv_pptx_mac_mcp::bridge {

// A failure that reaches the AI client as "code: message". Also the error type
// of argument validation and of the path policy.
struct BridgeError {
  std::string code;     // snake_case, such as "powerpoint_unavailable"
  std::string message;  // for people

  BridgeError() = default;
  BridgeError(std::string c, std::string m) : code(std::move(c)), message(std::move(m)) {}
  static BridgeError make(std::string_view c, std::string_view m) {
    return BridgeError(std::string(c), std::string(m));
  }
};

// A value or a bridge error.
template <class T>
using Result = plv_base::Result<T, BridgeError>;

using Status = plv_base::Result<void, BridgeError>;
inline Status ok_status() { return {}; }

class Addin {
 public:
  virtual ~Addin() = default;
  // The add-in's answer object as received (it carries "ok"); a refusal by
  // the add-in is still a success here and becomes an error in result_of.
  virtual Result<plv_json::Value> call(std::string_view operation,
                                       const plv_json::Value& arguments) = 0;
};

// Success when the answer's "ok" is true; otherwise the error it names.
Result<plv_json::Value> result_of(plv_json::Value answer);

}  // namespace plv_pptx_mac_mcp::bridge
