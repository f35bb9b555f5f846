#include "plotvane_data/control_server.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "cellwright_core/json.h"
#include "cellwright_core/text_util.h"
#include "cellwright_engine/log.h"
#include "plv_base/utf8.h"

namespace plotvane_data::control_server {
namespace {

using cellwright_ui::control::ControlRequest;
using cellwright_ui::control::RequestSender;
using nlohmann::json;
// Texts from files and workbooks may hold bytes that are not UTF-8: answers carry U+FFFD
// for them instead of failing to be written.
constexpr auto kLenient = json::error_handler_t::replace;

constexpr std::string_view kTarget = "plotvane_data::control_server";
constexpr std::string_view kHttpMethods[] = {"GET",     "HEAD",    "POST",  "PUT",   "DELETE",
                                             "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};

bool looks_like_http(std::string_view line) {
  const auto first = line.find(' ');
  if (first == std::string_view::npos) return false;
  const auto method = line.substr(0, first);
  for (auto m : kHttpMethods)
    if (method == m) return true;
  const auto last = line.substr(line.rfind(' ') + 1);
  return last.size() >= 5 && last.starts_with("HTTP/");
}

void write_all(int fd, std::string_view s, bool& ok) {
  while (ok && !s.empty()) {
    const ssize_t n = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      return;
    }
    s.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The bytes that unfinished requests hold together.
struct Pending {
  std::mutex mutex;
  std::size_t bytes = 0;
};

// One connection's place among the served ones.
struct Slot {
  int fd = -1;
  // Answering a request (or writing its last words): the only state in which no newcomer may
  // take the place, since this connection's thread writes to the socket.
  bool serving = false;
  // Since when it has waited for its next line: a line that has begun keeps the time it
  // began waiting, so a client sending a byte now and then looks no younger.
  std::chrono::steady_clock::time_point waiting_since;
  bool in_line = false;  // some of the next line has arrived
  bool evicted = false;  // closed to make room; the thread only leaves
};

struct Server {
  int listen_fd = -1;
  std::uint16_t port = 0;
  Options options;
  std::mutex mutex;
  std::vector<std::shared_ptr<Slot>> slots;
  Pending pending;

  // Leaves the place; false when it was taken away already.
  bool leave(const std::shared_ptr<Slot>& slot) {
    std::lock_guard lock(mutex);
    if (slot->evicted) return false;
    std::erase(slots, slot);
    return true;
  }
  // Takes the place for writing to the client (a whole line arrived, or the connection is to
  // be closed with a reason); false when it was closed for a newcomer meanwhile.
  bool serve(Slot& slot) {
    std::lock_guard lock(mutex);
    slot.serving = true;
    return !slot.evicted;
  }
  // Waits for the first byte of a line.
  void rest(Slot& slot) {
    std::lock_guard lock(mutex);
    if (!slot.serving && !slot.in_line) return;
    slot.serving = false;
    slot.in_line = false;
    slot.waiting_since = std::chrono::steady_clock::now();
  }
  // The first bytes of a line arrived; false when the connection was closed for a newcomer.
  bool started_line(Slot& slot) {
    std::lock_guard lock(mutex);
    // The rest of an earlier read began this line while the previous answer was written.
    if (slot.serving) slot.waiting_since = std::chrono::steady_clock::now();
    slot.serving = false;
    slot.in_line = true;
    return !slot.evicted;
  }
  bool evicted(Slot& slot) {
    std::lock_guard lock(mutex);
    return slot.evicted;
  }
};

// The bytes a connection's unfinished request holds of the shared budget.
class Held {
 public:
  explicit Held(Pending& pool) : pool_(pool) {}
  ~Held() { release(); }
  // Takes `more`; when the budget has no room, gives back all this request held, in the same
  // step, so that of several requests that meet the bound together only as many fail as must.
  bool take(std::size_t more) {
    std::lock_guard lock(pool_.mutex);
    if (pool_.bytes + more > kPendingBytes) {
      pool_.bytes -= held_;
      held_ = 0;
      return false;
    }
    pool_.bytes += more;
    held_ += more;
    return true;
  }
  void release() {
    std::lock_guard lock(pool_.mutex);
    pool_.bytes -= held_;
    held_ = 0;
  }

 private:
  Pending& pool_;
  std::size_t held_ = 0;
};

// Reads lines through a buffer, each at most kMaxLine + 1 bytes. The wait for a line's first
// byte is bounded by the idle limit, and so is the whole line from its first byte on: a client
// that sends a byte now and then cannot hold its place for ever.
class LineReader {
 public:
  LineReader(int fd, Server& server, Slot& slot, Held& held)
      : fd_(fd), server_(server), slot_(slot), held_(held) {}
  enum class Got { Line, End, Error, Idle, Slow, Evicted, Full };
  // The bytes of the next line (with its line feed when there was one); on Error, `error`
  // holds the system's text and `line` what had arrived.
  Got next(std::string& line, std::string& error) {
    using Clock = std::chrono::steady_clock;
    line.clear();
    Clock::time_point began{};
    while (true) {
      if (pos_ < len_) {
        const std::size_t room = kMaxLine + 1 - line.size();
        const std::size_t avail = std::min(len_ - pos_, room);
        const void* nl = std::memchr(buf_ + pos_, '\n', avail);
        const std::size_t take =
            nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - (buf_ + pos_)) + 1 : avail;
        if (!held_.take(take)) return Got::Full;
        if (line.empty()) began = received_;
        line.append(buf_ + pos_, take);
        pos_ += take;
        if (nl || line.size() > kMaxLine) return Got::Line;
      }
      auto wait = server_.options.idle_limit;
      if (line.empty()) {
        server_.rest(slot_);
      } else {
        if (!server_.started_line(slot_)) return Got::Evicted;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(began + wait - Clock::now());
        if (left.count() <= 0) return Got::Slow;
        wait = left;
      }
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(wait.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (server_.evicted(slot_)) return Got::Evicted;
      if (ready == 0) {
        if (line.empty()) return Got::Idle;
        continue;  // the line's own bound is checked above
      }
      const ssize_t n = ::recv(fd_, buf_, sizeof buf_, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = std::strerror(errno);
        return Got::Error;
      }
      if (n == 0) return line.empty() ? Got::End : Got::Line;
      received_ = Clock::now();
      pos_ = 0;
      len_ = static_cast<std::size_t>(n);
    }
  }

 private:
  int fd_;
  Server& server_;
  Slot& slot_;
  Held& held_;
  char buf_[kReadBuffer];
  std::size_t pos_ = 0, len_ = 0;
  std::chrono::steady_clock::time_point received_;  // when the buffer's bytes came
};

// Writes a closing error line and gives the client a moment to read it: closing at once on
// bytes it is still sending would reset the connection and lose the line.
void close_with(int fd, std::string_view error) {
  bool ok = true;
  write_all(fd, error_line(error), ok);
  ::shutdown(fd, SHUT_WR);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  char sink[kReadBuffer];
  while (ok) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    if (::recv(fd, sink, sizeof sink, 0) <= 0) break;
  }
}

std::string read_table(const char* path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// What the kernel says of the socket at the other end of a loopback connection, asked by
// the connection's two addresses (sock_diag): it finds that one socket without printing a
// table of every socket of the machine, which takes milliseconds a reading and, read for
// each connection, slowed the accept loop under a flood of strangers' connections.
struct DiagAnswer {
  enum { Owner, Unproven, Unavailable } how = Unavailable;
  uid_t uid = 0;
};

DiagAnswer diag_peer_uid(int fd) {
  sockaddr_in self{}, peer{};
  socklen_t self_len = sizeof self, peer_len = sizeof peer;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &self_len) != 0 ||
      ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_len) != 0 ||
      self.sin_family != AF_INET || peer.sin_family != AF_INET)
    return {};
  const int nl = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (nl < 0) return {};
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } ask{};
  ask.header.nlmsg_len = sizeof ask;
  ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  ask.header.nlmsg_flags = NLM_F_REQUEST;
  ask.header.nlmsg_seq = 1;
  ask.request.sdiag_family = AF_INET;
  ask.request.sdiag_protocol = IPPROTO_TCP;
  ask.request.idiag_states = ~0u;
  // The peer's socket: its own end is the peer's address, its other end ours.
  ask.request.id.idiag_sport = peer.sin_port;
  ask.request.id.idiag_dport = self.sin_port;
  ask.request.id.idiag_src[0] = peer.sin_addr.s_addr;
  ask.request.id.idiag_dst[0] = self.sin_addr.s_addr;
  ask.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  ask.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  DiagAnswer answer;
  alignas(nlmsghdr) char buffer[8192];
  pollfd p{nl, POLLIN, 0};
  ssize_t got = -1;
  if (::sendto(nl, &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
          static_cast<ssize_t>(sizeof ask) &&
      ::poll(&p, 1, 2000) == 1)
    got = ::recv(nl, buffer, sizeof buffer, 0);
  ::close(nl);
  if (got <= 0) return answer;
  int left = static_cast<int>(got);
  // NLMSG_OK's own test, written without comparing the header's unsigned length to a signed one.
  const auto whole = [](const nlmsghdr* h, int rest) {
    return rest >= static_cast<int>(sizeof(nlmsghdr)) && h->nlmsg_len >= sizeof(nlmsghdr) &&
           h->nlmsg_len <= static_cast<unsigned>(rest);
  };
  for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); whole(h, left); h = NLMSG_NEXT(h, left)) {
    if (h->nlmsg_type == NLMSG_ERROR) {
      const auto* e = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
      // No such socket: the peer has let go of its end already, which proves no one.
      if (h->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)) && e->error == -ENOENT)
        answer.how = DiagAnswer::Unproven;
      return answer;
    }
    if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
      continue;
    const auto* m = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
    answer.how = DiagAnswer::Unproven;
    // The socket asked for, connected or having shut down its sending side, and held by a
    // program (an orphan has no inode and names no owner).
    if (m->id.idiag_sport != peer.sin_port || m->id.idiag_dport != self.sin_port ||
        m->id.idiag_src[0] != peer.sin_addr.s_addr || m->id.idiag_dst[0] != self.sin_addr.s_addr)
      return answer;
    if (m->idiag_inode == 0 || (m->idiag_state != TCP_ESTABLISHED &&
                                m->idiag_state != TCP_FIN_WAIT1 && m->idiag_state != TCP_FIN_WAIT2))
      return answer;
    answer.how = DiagAnswer::Owner;
    answer.uid = m->idiag_uid;
    return answer;
  }
  return answer;
}

std::optional<uid_t> proc_peer_uid(int fd) {
  const DiagAnswer asked = diag_peer_uid(fd);
  if (asked.how == DiagAnswer::Owner) return asked.uid;
  if (asked.how == DiagAnswer::Unproven) return std::nullopt;
  // Without sock_diag (a kernel built without it), the socket tables.
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  // The kernel prints its socket tables a page at a time while connections come and go, so
  // one reading can miss a row that exists: read again before calling a peer unproven. An
  // orphan or a stranger stays unproven however often the tables are read.
  for (int reading = 0; reading < 3; ++reading) {
    if (auto uid = peer_owner(read_table("/proc/net/tcp"), read_table("/proc/net/tcp6"), st.st_ino))
      return uid;
  }
  return std::nullopt;
}

void serve_connection(std::shared_ptr<Server> server, std::shared_ptr<Slot> slot,
                      RequestSender requests) {
  pthread_setname_np(pthread_self(), "control-conn");
  const int fd = slot->fd;
  struct Closer {
    Server& s;
    const std::shared_ptr<Slot>& slot;
    ~Closer() {
      // A connection closed for a newcomer was shut down already; its place is the newcomer's.
      s.leave(slot);
      ::close(slot->fd);
    }
  } closer{*server, slot};
  const int read_fd = ::dup(fd);
  if (read_fd < 0) return;
  struct ReadCloser {
    int fd;
    ~ReadCloser() { ::close(fd); }
  } read_closer{read_fd};
  Held held(server->pending);
  LineReader reader(read_fd, *server, *slot, held);
  std::string line, error;
  bool ok = true;
  const auto limit_text = [&] {
    return std::to_string(
        std::chrono::duration_cast<std::chrono::seconds>(server->options.idle_limit).count());
  };
  while (ok) {
    held.release();
    const auto got = reader.next(line, error);
    // From here on this thread writes to the socket: a newcomer no longer takes the place.
    if (got != LineReader::Got::End && got != LineReader::Got::Evicted && !server->serve(*slot))
      return;
    switch (got) {
      case LineReader::Got::Line:
        break;
      case LineReader::Got::End:
      case LineReader::Got::Evicted:
        return;
      case LineReader::Got::Error:
        if (!line.empty()) write_all(fd, error_line(error), ok);
        return;
      case LineReader::Got::Idle:
        close_with(fd, "idle for " + limit_text() + " s; closing the connection");
        return;
      case LineReader::Got::Slow:
        std::string().swap(line);
        close_with(
            fd, "a request line unfinished after " + limit_text() + " s; closing the connection");
        return;
      case LineReader::Got::Full:
        std::string().swap(line);
        close_with(fd, "the requests being read hold over " + std::to_string(kPendingBytes) +
                           " bytes together; closing the connection");
        return;
    }
    if (line.ends_with('\n')) {
      line.pop_back();
    } else if (line.size() > kMaxLine) {
      write_all(fd,
                error_line("request too large (over " + std::to_string(kMaxLine) +
                           " bytes); closing the connection"),
                ok);
      return;
    }
    auto verdict = check_line(line);
    // A connection that once carried a huge line does not keep its buffer while idle.
    if (line.capacity() > (std::size_t{1} << 20)) std::string().swap(line);
    if (std::holds_alternative<Skip>(verdict)) continue;
    if (auto* refuse = std::get_if<Refuse>(&verdict)) {
      write_all(fd, error_line(refuse->error), ok);
      return;
    }
    auto& req = std::get<Request>(verdict);
    auto [request, reply] = ControlRequest::make(std::move(req.method), std::move(req.params_json));
    if (!requests.send(std::move(request))) return;
    if (server->options.wake) server->options.wake();
    auto answer = reply.wait_for(kAnswerTimeout);
    // A Solver search answers when it ends, however long it runs; the window keeps
    // answering other connections meanwhile.
    while (!answer && reply.still_working()) answer = reply.wait_for(kAnswerTimeout);
    std::string out;
    if (answer) {
      out = with_id(*answer, req.id_json);
    } else {
      out = json{{"error", "timed out waiting for the UI (is the window minimised?)"},
                 {"id", json::parse(req.id_json)},
                 {"ok", false}}
                .dump(-1, ' ', false, kLenient);
    }
    out.push_back('\n');
    write_all(fd, out, ok);
  }
}

// A place for a new connection: a free one, or the one of the connection that has waited
// longest for its next line (idle, or with a line that has stalled), which is told and shut
// down. None when every connection is busy answering a request.
std::shared_ptr<Slot> admit(Server& server, int fd) {
  std::lock_guard lock(server.mutex);
  if (server.slots.size() >= kMaxConnections) {
    auto oldest = server.slots.end();
    for (auto it = server.slots.begin(); it != server.slots.end(); ++it)
      if (!(*it)->serving &&
          (oldest == server.slots.end() || (*it)->waiting_since < (*oldest)->waiting_since))
        oldest = it;
    if (oldest == server.slots.end()) return nullptr;
    Slot& gone = **oldest;
    gone.evicted = true;
    // The waiting connection's thread only reads, so this is the only writer; a client that
    // reads nothing does not hold the accept thread up.
    const std::string line = error_line(
        gone.in_line ? "closing this connection, whose request line is unfinished, to make room "
                       "for another client; closing the connection"
                     : "closing this idle connection to make room for another client; closing "
                       "the connection");
    (void)::send(gone.fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(gone.fd, SHUT_RDWR);
    server.slots.erase(oldest);
  }
  auto slot = std::make_shared<Slot>();
  slot->fd = fd;
  slot->waiting_since = std::chrono::steady_clock::now();
  server.slots.push_back(slot);
  return slot;
}

void serve_listener(std::shared_ptr<Server> server, RequestSender requests) {
  pthread_setname_np(pthread_self(), "control");
  while (true) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int fd =
        ::accept4(server->listen_fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    const auto peer_port = ntohs(peer.sin_port);
    const auto uid = server->options.peer_uid ? server->options.peer_uid(fd) : proc_peer_uid(fd);
    if (!uid || *uid != ::getuid()) {
      cellwright_engine::log::warn(
          kTarget, "refused a control connection from 127.0.0.1:" + std::to_string(peer_port) +
                       (uid ? " owned by uid " + std::to_string(*uid)
                            : std::string(" whose owner is unknown")) +
                       "; only this user's programs may drive the window");
      ::close(fd);
      continue;
    }
    auto slot = admit(*server, fd);
    if (!slot) {
      bool ok = true;
      write_all(fd,
                error_line("too many control connections (at most " +
                           std::to_string(kMaxConnections) + "); closing the connection"),
                ok);
      cellwright_engine::log::warn(
          kTarget, "refused a control connection: " + std::to_string(kMaxConnections) +
                       " are busy with requests already");
      ::close(fd);
      continue;
    }
    try {
      std::thread(serve_connection, server, slot, requests).detach();
    } catch (const std::system_error&) {
      server->leave(slot);
      ::close(fd);
    }
  }
}

}  // namespace

std::string error_line(std::string_view error) {
  return json{{"error", std::string(error)}, {"ok", false}}.dump(-1, ' ', false, kLenient) + "\n";
}

std::string with_id(const std::string& answer_json, const std::string& id_json) {
  json answer = json::parse(answer_json, nullptr, false);
  if (answer.is_discarded()) return answer_json;
  if (answer.is_object()) answer["id"] = json::parse(id_json);
  return answer.dump(-1, ' ', false, kLenient);
}

Verdict check_line(std::string_view bytes) {
  if (!plv_base::utf8::valid(bytes))
    return Refuse{"not a control request (invalid UTF-8); closing the connection"};
  const std::string_view line = plv_base::utf8::trim_white_space(bytes);
  if (line.empty()) return Skip{};
  if (looks_like_http(line))
    return Refuse{"HTTP is not served here: this port takes JSON lines; closing the connection"};
  // The strict reader checks the text first: it bounds the depth and says where the text
  // went wrong; only text it accepts is built into a value.
  cellwright_core::json::Reader check(line);
  if (!check.skip() || !check.finish())
    return Refuse{"invalid JSON (" + check.error().text() +
                  "); expected one JSON request object per line; closing the connection"};
  json value = json::parse(line, nullptr, false);
  if (value.is_discarded())
    return Refuse{
        "invalid JSON (unreadable value); expected one JSON request object per line; closing the "
        "connection"};
  if (!value.is_object())
    return Refuse{"not a control request (expected a JSON object); closing the connection"};
  const auto method = value.find("method");
  if (method == value.end() || !method->is_string())
    return Refuse{"not a control request (missing string `method`); closing the connection"};
  Request r;
  r.method = method->get<std::string>();
  const auto id = value.find("id");
  r.id_json = id == value.end() ? "null" : id->dump();
  const auto params = value.find("params");
  r.params_json = params == value.end() ? "{}" : params->dump();
  return r;
}

namespace {

// One row of a kernel socket table, its addresses as sixteen bytes (an IPv4 address as
// ::ffff:a.b.c.d, as the IPv6 table shows one an IPv6 socket reached it through).
struct SocketRow {
  std::array<unsigned char, 16> local{}, remote{};
  std::uint16_t local_port = 0, remote_port = 0;
  unsigned state = 0;
  std::uint64_t uid = 0, inode = 0;
};

std::optional<std::uint64_t> hex_number(std::string_view s, std::uint64_t max) {
  if (s.empty() || s.size() > 16) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    const int d = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  if (v > max) return std::nullopt;
  return v;
}

// "ADDR:PORT", the address printed as the in-memory (network order) 32-bit words read in this
// machine's byte order: one word in the IPv4 table, four in the IPv6 one.
bool read_endpoint(std::string_view s, std::array<unsigned char, 16>& addr, std::uint16_t& port) {
  const auto colon = s.find(':');
  if (colon == std::string_view::npos || (colon != 8 && colon != 32)) return false;
  const auto p = hex_number(s.substr(colon + 1), 0xFFFF);
  if (!p) return false;
  port = static_cast<std::uint16_t>(*p);
  addr.fill(0);
  const std::size_t words = colon / 8;
  unsigned char* out = words == 1 ? addr.data() + 12 : addr.data();
  if (words == 1) addr[10] = addr[11] = 0xFF;
  for (std::size_t w = 0; w < words; ++w) {
    const auto v = hex_number(s.substr(w * 8, 8), 0xFFFFFFFFu);
    if (!v) return false;
    const auto word = static_cast<std::uint32_t>(*v);
    std::memcpy(out + 4 * w, &word, 4);
  }
  return true;
}

template <class Visit>
void each_row(std::string_view table, Visit&& visit) {
  // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout
  // inode ...", blank-separated.
  std::size_t start = 0;
  while (start < table.size()) {
    auto end = table.find('\n', start);
    if (end == std::string_view::npos) end = table.size();
    std::string_view row = table.substr(start, end - start);
    start = end + 1;
    std::string_view fields[10];
    std::size_t n = 0;
    while (n < 10) {
      while (!row.empty() && (row.front() == ' ' || row.front() == '\t')) row.remove_prefix(1);
      if (row.empty()) break;
      const auto sp = row.find_first_of(" \t");
      fields[n++] = row.substr(0, sp);
      row.remove_prefix(sp == std::string_view::npos ? row.size() : sp);
    }
    if (n < 10) continue;
    SocketRow r;
    const auto state = hex_number(fields[3], 0xFF);
    const auto uid = cellwright_core::text::read_i64(fields[7]);
    const auto inode = cellwright_core::text::read_i64(fields[9]);
    if (!state || !uid || *uid < 0 || *uid > 0xFFFFFFFFll || !inode || *inode < 0) continue;
    if (!read_endpoint(fields[1], r.local, r.local_port) ||
        !read_endpoint(fields[2], r.remote, r.remote_port))
      continue;
    r.state = static_cast<unsigned>(*state);
    r.uid = static_cast<std::uint64_t>(*uid);
    r.inode = static_cast<std::uint64_t>(*inode);
    visit(r);
  }
}

// States in which the peer's program may still hold its socket: connected, or having shut
// down its sending side (a client that writes its last line, ends its stream and waits for
// the answer).
constexpr unsigned kEstablished = 0x01, kFinWait1 = 0x04, kFinWait2 = 0x05;

}  // namespace

std::optional<uid_t> peer_owner(std::string_view tcp, std::string_view tcp6, std::uint64_t inode) {
  if (inode == 0) return std::nullopt;
  std::optional<SocketRow> ours;
  bool twice = false;
  const auto find_ours = [&](const SocketRow& r) {
    if (r.inode != inode) return;
    if (ours) twice = true;
    ours = r;
  };
  each_row(tcp, find_ours);
  each_row(tcp6, find_ours);
  if (!ours || twice) return std::nullopt;
  std::optional<std::uint64_t> owner;
  bool unsure = false;
  const auto find_peer = [&](const SocketRow& r) {
    if (r.local != ours->remote || r.local_port != ours->remote_port || r.remote != ours->local ||
        r.remote_port != ours->local_port)
      return;
    // An orphan's row names no owner of its own; it proves nothing.
    if (r.inode == 0 || (r.state != kEstablished && r.state != kFinWait1 && r.state != kFinWait2))
      return;
    if (owner && *owner != r.uid) unsure = true;
    owner = r.uid;
  };
  each_row(tcp, find_peer);
  each_row(tcp6, find_peer);
  if (!owner || unsure) return std::nullopt;
  return static_cast<uid_t>(*owner);
}

std::variant<Started, std::string> start(std::uint16_t port, Options options) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string(std::strerror(errno));
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0) {
    const std::string e = std::strerror(errno);
    ::close(fd);
    return e;
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  auto server = std::make_shared<Server>();
  server->listen_fd = fd;
  server->port = ntohs(addr.sin_port);
  server->options = std::move(options);
  auto [sender, receiver] = cellwright_ui::control::request_channel();
  try {
    std::thread(serve_listener, server, sender).detach();
  } catch (const std::system_error& e) {
    ::close(fd);
    return std::string(e.what());
  }
  // A port of 0 lets the system choose; the chosen one is named here, the only place a
  // client can learn it.
  cellwright_engine::log::info(
      kTarget,
      "control channel listening on 127.0.0.1:" + std::to_string(port) +
          (port == 0 ? " (bound to port " + std::to_string(server->port) + ")" : std::string()));
  return Started{std::move(receiver), server->port};
}

}  // namespace plotvane_data::control_server
