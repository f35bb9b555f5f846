// The socket's line reading takes whatever bytes any local client writes:
// every request it queues is one line within its bound, a long line is
// answered and skipped, and the connection ends when the client does.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>

#include "plv_pptx_mac_helper/socket_server.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace srv = plv_pptx_mac_helper::server;
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return 0;
  srv::Limits limits;
  limits.small_line = 64;
  limits.large_line = 1024;
  limits.idle_ms = 10000;
  auto queue = std::make_shared<srv::RequestQueue>();
  std::thread writer([&] {
    std::size_t off = 0;
    while (off < size) {
      const ssize_t n = ::send(sv[1], data + off, size - off, MSG_NOSIGNAL);
      if (n <= 0) break;
      off += static_cast<std::size_t>(n);
    }
    ::shutdown(sv[1], SHUT_WR);
  });
  std::thread drain([&] {
    char buf[4096];
    while (::recv(sv[1], buf, sizeof buf, 0) > 0) {
    }
  });
  std::thread answers([&] {
    while (auto r = queue->pop(-1)) {
      const std::string_view line = r->line;
      const std::string_view word = line.substr(0, line.find('\t'));
      const std::size_t bound =
          srv::carries_documents(word) ? limits.large_line : limits.small_line;
      if (line.size() > bound || line.find('\n') != std::string_view::npos) std::abort();
      r->reply->send("ok\n");
    }
  });
  srv::serve_connection(sv[0], queue, limits);
  queue->close();
  answers.join();
  writer.join();
  drain.join();
  ::close(sv[1]);
  return 0;
}
