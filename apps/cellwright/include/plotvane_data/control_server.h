#pragma once
// The control channel's transport: JSON request lines over TCP on 127.0.0.1, one thread
// accepting and one per connection, each request handed to the user-interface thread and its
// answer written back as one line.
//
// Anyone on the machine can reach a loopback port, and a request can open, save and write
// any path the user can, so a connection is served only when the peer's socket belongs to
// the same user; a bounded number of connections is served at once, since each may hold a
// request line of up to 64 MiB. A new client always finds a place unless every connection is
// being answered: when all are taken, the connection that has waited longest for its next line
// (idle, or with a line that stalled halfway) is closed for it, and such connections time out
// anyway.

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
// A connection that sends nothing for this long is closed, and so is one whose request line
// is not finished this long after its first byte, so that neither an idle client nor one
// that trickles a byte now and then can hold the places of others for ever.
inline constexpr auto kIdleLimit = std::chrono::seconds(300);
// What the request lines being read, and the requests they made until answered, may hold
// together: two of the longest lines.
inline constexpr std::size_t kPendingBytes = 2 * kMaxLine;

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

// Who owns the other end of the accepted socket whose inode is `inode`, read from the
// kernel's socket tables (the text of /proc/net/tcp and /proc/net/tcp6). Our own row is found
// by its inode, which ties the answer to this very connection; the peer's row is the one with
// the addresses reversed. Only a peer socket that a process still holds proves its owner: a
// socket its program closed already (an orphan, left in FIN_WAIT2 or TIME_WAIT) shows inode 0
// and uid 0 whoever made it, so it gives none, as does a table without both rows.
std::optional<uid_t> peer_owner(std::string_view tcp, std::string_view tcp6, std::uint64_t inode);

struct Options {
  // Asks the window for a frame; callable from any thread.
  std::function<void()> wake;
  // Who owns the peer's end of an accepted connection (its socket given); reads the
  // kernel's socket tables when empty. A connection whose owner is not this user, or cannot
  // be proved, is refused.
  std::function<std::optional<uid_t>(int fd)> peer_uid;
  std::chrono::milliseconds idle_limit = kIdleLimit;
};

struct Started {
  cellwright_ui::control::RequestReceiver requests;
  std::uint16_t port;  // the bound port, also when 0 was asked for
};

// Binds 127.0.0.1:port and starts the accept thread; the system's error text on failure.
std::variant<Started, std::string> start(std::uint16_t port, Options options);

}  // namespace plotvane_data::control_server
