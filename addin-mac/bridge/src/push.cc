// The push channel: frames the helper sends on its own (relayed operations,
// agent chart writes), read whenever the main queue runs.
#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "plv_base/ascii.h"
#include "plv_base/utf8.h"
#include "plvmac/bridge.h"
#include "plvmac/platform.h"
#include "plvmac/sheet.h"
#include "plvmac/vba_ops.h"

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
  if (!split_frames(g_buf, push_handle)) push_lost();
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

bool split_frames(std::string& buf, const std::function<void(const std::string&)>& handle) {
  while (!buf.empty()) {
    const auto nl = std::string_view(buf).substr(0, 24).find('\n');
    if (nl == std::string_view::npos) {
      if (buf.size() <= 23) return true;
      buf.clear();
      return false;
    }
    const auto len = frame_length(std::string_view(buf).substr(0, nl));
    if (!len) {
      buf.clear();
      return false;
    }
    const auto n = static_cast<std::size_t>(*len);
    if (buf.size() - nl - 1 < n) return true;
    // Taken off the buffer before it is handled: handling may close the channel.
    std::string msg = buf.substr(nl + 1, n);
    buf.erase(0, nl + 1 + n);
    if (plv_base::utf8::valid(msg)) handle(msg);
  }
  return true;
}

namespace {
bool plain_name(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return false;
  return true;
}

// "segments.{n}.name": the member a walk step names.
bool segment_name_key(std::string_view key) {
  constexpr std::string_view head = "segments.", tail = ".name";
  if (key.size() <= head.size() + tail.size() || key.substr(0, head.size()) != head ||
      key.substr(key.size() - tail.size()) != tail)
    return false;
  const auto digits = key.substr(head.size(), key.size() - head.size() - tail.size());
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace

plv_base::Status frame_refusal(std::string_view frame) {
  // The VBA reads its files without carriage returns: so is the frame read here.
  std::string text;
  for (char c : frame)
    if (c != '\r') text += c;
  if (text.rfind("Q\t", 0) != 0) return std::string("not an operation frame");
  const auto nl = text.find('\n');
  const std::string name = text.substr(2, nl == std::string::npos ? std::string::npos : nl - 2);
  auto listed = [&](const auto& table) {
    return std::find(table.begin(), table.end(), std::string_view(name)) != table.end();
  };
  if (!listed(vba_ops::kRelayed) && !listed(vba_ops::kOwnFrames))
    return name + " is not an operation the add-in runs";
  if (name != "ObjectModel") return {};
  // The helper has checked the walk already; a helper that did not (or a
  // process in its place) must still not reach outside the decks.
  std::size_t members = 0;
  for (const auto& line :
       split_at(nl == std::string::npos ? std::string() : text.substr(nl + 1), '\n')) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos || !segment_name_key(std::string_view(line).substr(0, tab)))
      continue;
    const std::string_view member = std::string_view(line).substr(tab + 1);
    if (!plain_name(member)) return std::string("a member of the path is not a plain name");
    for (auto refused : vba_ops::kRefusedMembers)
      if (plv_base::ascii::iequal(member, refused))
        return std::string(member) + " is refused here: it reaches outside the deck";
    ++members;
  }
  if (members == 0) return std::string("the object-model walk names no member");
  return {};
}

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
  if (!socket_path_fits(path)) {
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
  remember_selection();
  if (g_retry || !state().attached) return;
  log_event("\"ev\":\"push_lost\"");
  g_retry = true;
  g_next_retry = platform::now_ms() + 1000;
}

void reset_push() {
  if (g_push >= 0) ::close(g_push);
  g_push = -1;
  g_buf.clear();
  g_retry = false;
  g_next_retry = 0;
  // The poller stays installed, as g_polling says: it reads nothing while
  // the channel is closed.
}

void push_handle(const std::string& msg) {
  if (msg == "GS") {
    // The data sheet has news: fetch it now rather than at the next tick.
    if (sheet_polling() && !exists("no-event-cues")) sheet_poll_now();
    return;
  }
  if (msg.rfind("Q\t", 0) == 0) {
    std::string first =
        msg.substr(2, msg.find('\n') == std::string::npos ? std::string::npos : msg.find('\n') - 2);
    if (const auto refusal = frame_refusal(msg); !refusal.ok()) {
      const std::string& why = refusal.error();
      log_event("\"ev\":\"vba_op_refused\",\"op\":\"" + json_safe(first) + "\",\"why\":\"" +
                json_safe(why) + "\"");
      // The waiting client learns of the refusal now rather than at its time-out.
      (void)req_within("vbadone\t{\"error\":{\"code\":\"refused\",\"message\":\"" + json_safe(why) +
                           "\"},\"ok\":false}",
                       250);
      return;
    }
    if (!write_atomic("op.txt", msg)) return;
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
