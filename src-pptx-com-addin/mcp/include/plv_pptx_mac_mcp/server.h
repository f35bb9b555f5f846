// The MCP session: JSON-RPC 2.0 over standard input and output, one message
// per line, answered strictly in arrival order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "plv_base/result.h"
#include "plv_pptx_mac_mcp/bridge.h"

namespace plv_pptx_mac_mcp::server {

using plv_json::Value;

inline constexpr std::string_view kName = "plotvane-powerpoint";
inline constexpr std::string_view kTitle = "Plotvane for PowerPoint";
inline constexpr std::string_view kVersion = "1.9.23";
inline constexpr std::size_t kMaxMessage = 8388608;
// A batch answers in one line: its size and its replies are bounded too.
inline constexpr std::size_t kMaxBatch = 100;
inline constexpr std::size_t kMaxBatchReply = 48u << 20;

Value response(const Value& id, Value result);
Value error(const Value& id, int code, std::string_view message);
std::string client_config(std::string_view command_path);
std::string instructions();

class Server {
 public:
  explicit Server(std::unique_ptr<bridge::Addin> addin) : addin_(std::move(addin)) {}

  // Serves until end of input: done, or the first read or write error.
  plv_base::Status serve(int in_fd, int out_fd);
  std::optional<std::string> handle_line(std::string_view line);
  std::optional<Value> handle(const Value& message);

 private:
  Value dispatch(const Value& id, const std::string& method, const Value& params);
  std::unique_ptr<bridge::Addin> addin_;
};

}  // namespace plv_pptx_mac_mcp::server
