// A plain client of the helper's socket for tests that talk to a helper the
// way the add-in does: connect, send lines, read framed answers.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace socket_client {

// A connection to the socket at `path`; -1 when nothing listens there.
inline int connect_to(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool send_all(int fd, std::string_view s) {
  std::size_t off = 0;
  while (off < s.size()) {
    const ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<std::size_t>(n);
  }
  return true;
}

inline bool ready(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) == 1;
}

// One frame, each read within `ms` (a bound on a failure, not a
// measurement); none on silence or at the end.
inline std::optional<std::string> read_frame(int fd, int ms) {
  std::string len;
  char c;
  while (true) {
    if (!ready(fd, ms) || ::recv(fd, &c, 1, 0) != 1) return std::nullopt;
    if (c == '\n') break;
    len += c;
    if (len.size() > 20) return std::nullopt;
  }
  std::string body(std::stoul(len), '\0');
  std::size_t got = 0;
  while (got < body.size()) {
    if (!ready(fd, ms)) return std::nullopt;
    const ssize_t n = ::recv(fd, body.data() + got, body.size() - got, 0);
    if (n <= 0) return std::nullopt;
    got += static_cast<std::size_t>(n);
  }
  return body;
}

}  // namespace socket_client
