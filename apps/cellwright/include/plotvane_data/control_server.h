#pragma once
// The control channel's transport: JSON request lines over TCP on 127.0.0.1, one thread
// accepting and one per connection, each request handed to the user-interface thread and its
// answer written back as one line.
//
// Anyone on the machine can reach a loopback port, and a request can open, save and write
// any path the user can, so a connection is served only when the peer's socket belongs to
// the same user; a bounded number of connections is served at once, since each may hold a
// request line of up to 64 MiB.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "cellwright_ui/control_channel.h"

namespace plotvane_data::control_server {

inline constexpr std::size_t kMaxLine = 67108864;
inline constexpr std::size_t kReadBuffer = 8192;
inline constexpr std::size_t kMaxConnections = 16;
inline constexpr auto kAnswerTimeout = std::chrono::seconds(60);

// What one request line comes to.
struct Skip {};
struct Request {
  std::string method;
  std::string id_json;      // "null" when absent
  std::string params_json;  // "{}" when absent
};
struct Refuse {
  std::string error;  // written as the error line, then the connection closes
};
using Verdict = std::variant<Skip, Request, Refuse>;

// Checks one line (its line feed already removed; at most kMaxLine bytes).
Verdict check_line(std::string_view bytes);

// A transport error line: {"error":…,"ok":false}.
std::string error_line(std::string_view error);
// The answer text for the client: an object answer gets `id`; others go out unchanged.
std::string with_id(const std::string& answer_json, const std::string& id_json);

// The uid that owns the TCP socket with this local and remote address in a /proc/net/tcp
// table (addresses and ports in host order); none when no row matches.
std::optional<uid_t> socket_uid(std::string_view proc_net_tcp, std::uint32_t local_addr,
                                std::uint16_t local_port, std::uint32_t remote_addr,
                                std::uint16_t remote_port);

struct Options {
  // Asks the window for a frame; callable from any thread.
  std::function<void()> wake;
  // Who owns the peer's end of a connection, given the peer's and our address and port;
  // reads /proc/net/tcp when empty.
  std::function<std::optional<uid_t>(std::uint32_t peer_addr, std::uint16_t peer_port,
                                     std::uint32_t our_addr, std::uint16_t our_port)>
      peer_uid;
};

struct Started {
  cellwright_ui::control::RequestReceiver requests;
  std::uint16_t port;  // the bound port, also when 0 was asked for
};

// Binds 127.0.0.1:port and starts the accept thread; the system's error text on failure.
std::variant<Started, std::string> start(std::uint16_t port, Options options);

}  // namespace plotvane_data::control_server
