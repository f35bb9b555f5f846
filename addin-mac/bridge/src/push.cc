// The push channel: frames the helper sends on its own (relayed operations,
// agent chart writes), read whenever the main queue runs.
#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "plvmac/bridge.h"
#include "plvmac/platform.h"

namespace plvmac {

namespace {
int g_push = -1;
std::string g_buf;
bool g_retry = false;
double g_next_retry = 0;
bool g_polling = false;

void push_read() {
  if (g_push < 0) return;
  char chunk[65536];
  for (int i = 0; i < 256; ++i) {
    ssize_t n = ::recv(g_push, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
    if (n <= 0) {
      push_lost();
      return;
    }
    g_buf.append(chunk, static_cast<std::size_t>(n));
  }
  while (!g_buf.empty()) {
    auto nl = g_buf.substr(0, 24).find('\n');
    if (nl == std::string::npos) {
      if (g_buf.size() > 23) push_lost();
      return;
    }
    auto len = frame_length(g_buf.substr(0, nl));
    if (!len) {
      push_lost();
      return;
    }
    if (g_buf.size() < nl + 1 + static_cast<std::size_t>(*len)) return;
    std::string msg = g_buf.substr(nl + 1, static_cast<std::size_t>(*len));
    g_buf.erase(0, nl + 1 + static_cast<std::size_t>(*len));
    if (valid_utf8(msg)) push_handle(msg);
  }
}

void push_tick() {
  if (!g_retry || platform::now_ms() < g_next_retry) return;
  g_next_retry = platform::now_ms() + 1000;
  push_open();
  if (g_push >= 0) {
    g_retry = false;
    reload("helper back");
  } else {
    start_helper("push lost");
  }
}
}  // namespace

bool push_is_open() { return g_push >= 0; }

void push_open() {
  if (!g_polling) {
    g_polling = true;
    platform::add_poller([] {
      push_read();
      push_tick();
    });
  }
  if (g_push >= 0) return;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  std::string path = socket_path();
  sockaddr_un addr{};
  if (path.size() >= sizeof addr.sun_path) {
    ::close(fd);
    return;
  }
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  ucred cred{};
  socklen_t len = sizeof cred;
  // Pushed operations are run by the VBA: only a helper of this user is heard.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid() ||
      ::send(fd, "listen\n", 7, MSG_NOSIGNAL) != 7) {
    ::close(fd);
    return;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  g_push = fd;
  g_buf.clear();
  log_event("\"ev\":\"push_open\"");
}

void push_lost() {
  if (g_push >= 0) ::close(g_push);
  g_push = -1;
  g_buf.clear();
  if (g_retry || !state().attached) return;
  log_event("\"ev\":\"push_lost\"");
  g_retry = true;
  g_next_retry = platform::now_ms() + 1000;
}

void push_handle(const std::string& msg) {
  if (msg == "GS") return;
  if (msg.rfind("Q\t", 0) == 0) {
    if (!write_atomic("op.txt", msg)) return;
    std::string first =
        msg.substr(2, msg.find('\n') == std::string::npos ? std::string::npos : msg.find('\n') - 2);
    log_event("\"ev\":\"vba_op\",\"op\":\"" + json_safe(first) + "\"");
    platform::queue_main([] { call_vba(7, 0); });
    return;
  }
  bool whole = msg.rfind("D\t", 0) == 0 && msg.find("\nI\t") != std::string::npos &&
               msg.find("\nV\t") != std::string::npos && msg.find("\nM\t") != std::string::npos;
  if (!whole) {
    log_event("\"ev\":\"push_refused\"");
    return;
  }
  auto at = msg.find("\nI\t") + 3;
  std::string id = msg.substr(at, msg.find('\n', at) - at);
  bool current = id == state().id;
  log_event("\"ev\":\"push\",\"chart\":\"" + json_safe(id) +
            "\",\"selected\":" + (current ? "1" : "0"));
  if (current) {
    commit(msg, "agent", platform::now_ms());
  } else if (write_atomic("write.txt", msg)) {
    call_vba(1, 0);
  }
}

}  // namespace plvmac
