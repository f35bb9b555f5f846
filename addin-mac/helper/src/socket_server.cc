#include "plv_pptx_mac_helper/socket_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "plv_pptx_mac_helper/fields.h"
#include "plv_pptx_mac_helper/push.h"
#include "plv_base/utf8.h"
#include "plv_base/ascii.h"

namespace plv_pptx_mac_helper::server {

void Reply::send(std::string text) {
  std::lock_guard<std::mutex> lock(mu_);
  if (done_) return;
  text_ = std::move(text);
  done_ = true;
  cv_.notify_all();
}

void Reply::drop() {
  std::lock_guard<std::mutex> lock(mu_);
  done_ = true;
  cv_.notify_all();
}

std::optional<std::string> Reply::wait() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [&] { return done_; });
  return text_;
}

void Reply::written() {
  std::lock_guard<std::mutex> lock(mu_);
  written_ = true;
  cv_.notify_all();
}

void Reply::wait_written(long ms) {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return written_; });
}

bool RequestQueue::push(Request r) {
  std::lock_guard<std::mutex> lock(mu_);
  if (closed_) return false;
  q_.push_back(std::move(r));
  cv_.notify_one();
  return true;
}

std::optional<Request> RequestQueue::pop(long timeout_ms, bool* timed_out) {
  std::unique_lock<std::mutex> lock(mu_);
  auto ready = [&] { return !q_.empty() || closed_; };
  if (timed_out) *timed_out = false;
  if (timeout_ms < 0) {
    cv_.wait(lock, ready);
  } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) {
    if (timed_out) *timed_out = true;
    return std::nullopt;
  }
  if (q_.empty()) return std::nullopt;
  Request r = std::move(q_.front());
  q_.pop_front();
  return r;
}

void RequestQueue::close() {
  std::lock_guard<std::mutex> lock(mu_);
  closed_ = true;
  cv_.notify_all();
}

std::string frame(const std::string& answer) { return std::to_string(answer.size()) + "\n" + answer; }

std::variant<int, std::string> listen_at(const std::string& path) {
  sockaddr_un addr{};
  if (path.empty() || path.size() >= sizeof(addr.sun_path)) return std::string("socket path too long");
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(path).parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    // Only this user may create files next to the socket.
    if (fs::create_directories(folder, ec)) fs::permissions(folder, fs::perms::owner_all, ec);
  }
  // An old helper's socket is removed; any other file at the path is left
  // alone and the bind fails on it.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) ::unlink(path.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string(std::strerror(errno));
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const mode_t old = ::umask(0077);
  const int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::umask(old);
  if (bound != 0 || ::listen(fd, 64) != 0) {
    std::string err = std::strerror(errno);
    ::close(fd);
    return err;
  }
  return fd;
}

std::int32_t peer_pid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return 0;
  return cred.pid > 0 ? static_cast<std::int32_t>(cred.pid) : 0;
}

bool peer_is_own_user(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == ::getuid();
}

namespace {

bool write_all(int fd, std::string_view bytes) {
  std::size_t off = 0;
  while (off < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads lines from a stream, 8 KiB at a time. A line's bound is decided as
// soon as its request word is read; a line over it is reported at once and
// its further bytes are dropped up to its line feed, so a rude client costs
// at most one bound of memory.
class LineReader {
 public:
  enum class Got { Line, End, Long, Idle };

  LineReader(int fd, const Limits& limits) : fd_(fd), limits_(limits) {}
  // Silence longer than this ends the wait with Idle; negative: no limit.
  void set_idle(long ms) { idle_ms_ = ms; }
  // The bound of the line that was last reported Long.
  std::size_t long_bound() const { return long_bound_; }

  Got next(std::string& line) {
    while (true) {
      const auto nl = buf_.find('\n', scanned_);
      if (nl != std::string::npos) {
        const std::size_t bound = bound_of_front();
        const bool fits = nl <= bound;
        if (fits) line.assign(buf_, 0, nl);
        take(nl + 1);
        if (fits) return Got::Line;
        long_bound_ = bound;
        return Got::Long;
      }
      scanned_ = buf_.size();
      if (!dropping_ && buf_.size() > bound_of_front()) {
        long_bound_ = bound_of_front();
        take(buf_.size());
        dropping_ = true;
        return Got::Long;
      }
      if (idle_ms_ >= 0) {
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::min<long>(idle_ms_, 1L << 30)));
        if (r == 0) return Got::Idle;
        if (r < 0 && errno != EINTR) return Got::End;
        if (r < 0) continue;
      }
      char chunk[kChunk];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0 && !buf_.empty() && !dropping_) {
          // A last line without a line feed still counts.
          const std::size_t bound = bound_of_front();
          const bool fits = buf_.size() <= bound;
          if (fits) line = buf_;
          take(buf_.size());
          if (fits) return Got::Line;
          long_bound_ = bound;
          return Got::Long;
        }
        return Got::End;
      }
      std::string_view got(chunk, static_cast<std::size_t>(n));
      if (dropping_) {
        const auto end = got.find('\n');
        if (end == std::string_view::npos) continue;
        got.remove_prefix(end + 1);
        dropping_ = false;
      }
      buf_.append(got);
    }
  }

 private:
  // The bound of the line at the front of the buffer: the large one only
  // once its word is known and carries documents.
  std::size_t bound_of_front() const {
    const std::string_view head(buf_.data(), std::min<std::size_t>(buf_.size(), kWordLimit + 1));
    const auto end = head.find_first_of("\t\n");
    const std::string_view word = end == std::string_view::npos ? head : head.substr(0, end);
    const bool known = end != std::string_view::npos && word.size() <= kWordLimit;
    const std::size_t small = std::min(limits_.small_line, limits_.large_line);
    return known && carries_documents(word) ? limits_.large_line : small;
  }
  // Drops the first `n` bytes; a buffer grown for a large line is given
  // back once that line is taken.
  void take(std::size_t n) {
    buf_.erase(0, n);
    scanned_ = 0;
    if (buf_.capacity() > 4 * kChunk && buf_.size() < buf_.capacity() / 4) std::string(buf_).swap(buf_);
  }

  static constexpr std::size_t kWordLimit = 32, kChunk = 8192;
  int fd_;
  const Limits& limits_;
  long idle_ms_ = -1;
  std::string buf_;
  std::size_t scanned_ = 0;
  bool dropping_ = false;
  std::size_t long_bound_ = 0;
};

}  // namespace

Connection::~Connection() { ::close(fd_); }

bool Connection::write_all(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(write_mu_);
  return server::write_all(fd_, bytes);
}

bool carries_documents(std::string_view word) {
  // Chart documents, text formats, agents' operations, the VBA's answers
  // and the data sheet's pastes.
  static constexpr std::string_view kWords[] = {"load",     "learn", "op",  "vbadone",    "shift",
                                                "agentset", "set",   "new", "sheetpaste", "tcmap"};
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

bool peer_alive(int fd) {
  pollfd p{fd, static_cast<short>(POLLIN | POLLRDHUP), 0};
  if (::poll(&p, 1, 0) < 0) return false;
  if (p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) return false;
  if (!(p.revents & POLLIN)) return true;
  char c;
  return ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) != 0;
}

namespace {

// The replies connections wait on, for `answer_waiting`. Never destroyed:
// connection threads are detached, and one still serving while the process
// exits must not find the list already freed by the exit handlers.
struct Waiting {
  std::mutex mu;
  std::vector<std::shared_ptr<Reply>> replies;
};
Waiting& waiting_replies() {
  static Waiting* const waiting = new Waiting;
  return *waiting;
}

void wait_on(const std::shared_ptr<Reply>& reply) {
  Waiting& w = waiting_replies();
  std::lock_guard<std::mutex> lock(w.mu);
  w.replies.push_back(reply);
}

void done_with(const std::shared_ptr<Reply>& reply) {
  Waiting& w = waiting_replies();
  std::lock_guard<std::mutex> lock(w.mu);
  w.replies.erase(std::remove(w.replies.begin(), w.replies.end(), reply), w.replies.end());
}

}  // namespace

void answer_waiting(const std::string& answer, long ms) {
  std::vector<std::shared_ptr<Reply>> waiting;
  {
    Waiting& w = waiting_replies();
    std::lock_guard<std::mutex> lock(w.mu);
    waiting = w.replies;
  }
  // An answer the main thread already gave stays: only the unanswered get this one.
  for (const auto& reply : waiting) reply->send(answer);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (const auto& reply : waiting) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    reply->wait_written(std::max<long>(0, static_cast<long>(left.count())));
  }
}

void serve_connection(int fd, std::shared_ptr<RequestQueue> queue, const Limits& limits, std::shared_ptr<Push> push) {
  auto conn = std::make_shared<Connection>(fd);
  const std::int32_t pid = peer_pid(fd);
  const bool host = limits.host_pid > 0 && pid == limits.host_pid;
  LineReader reader(fd, limits);
  if (!host) reader.set_idle(limits.idle_ms);
  std::string line;
  while (true) {
    const auto got = reader.next(line);
    if (got == LineReader::Got::End || got == LineReader::Got::Idle) break;
    if (got == LineReader::Got::Long) {
      // Only the size is told: echoing any of it would cost what the bound saves.
      if (!conn->write_all(frame("E\tbad_request\ta request line is longer than " +
                                 std::to_string(reader.long_bound()) + " bytes\n")))
        break;
      continue;
    }
    if (!plv_base::utf8::valid(line)) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view trimmed = plv_base::ascii::trim_c_space(line);
    // The push channel is taken over by its own writer; nothing is answered.
    if (trimmed == "listen" || trimmed == "listen\tseq") {
      if (push && !push->listen(conn, trimmed != "listen")) {
        std::fprintf(stderr, "push: refused \"listen\" from process %d: the push channel is the add-in's\n",
                     static_cast<int>(pid));
        (void)conn->write_all(frame("E\tnot_allowed\tthe push channel belongs to the add-in\n"));
        break;
      }
      // The add-in's channel is quiet by nature.
      reader.set_idle(-1);
      continue;
    }
    auto reply = std::make_shared<Reply>();
    wait_on(reply);
    if (!queue->push(Request{std::move(line), reply, pid, {}})) {
      done_with(reply);
      (void)conn->write_all(frame("E\tpowerpoint_unavailable\tthe helper is ending\n"));
      break;
    }
    line = std::string();
    auto text = reply->wait();
    const bool sent = text && conn->write_all(frame(*text));
    reply->written();
    done_with(reply);
    if (!sent) break;
  }
  // Closing the read side ends the client's wait; the descriptor itself is
  // closed once the push writer of this connection lets go too.
  ::shutdown(fd, SHUT_RDWR);
  if (push) push->ended(conn.get());
}

void start_accepting(int listener, std::shared_ptr<RequestQueue> queue, std::size_t max_line,
                     std::shared_ptr<Push> push) {
  Limits limits;
  limits.large_line = max_line;
  start_accepting(listener, std::move(queue), limits, std::move(push));
}

void start_accepting(int listener, std::shared_ptr<RequestQueue> queue, Limits limits, std::shared_ptr<Push> push) {
  auto live = std::make_shared<std::atomic<std::size_t>>(0);
  std::thread([listener, queue, limits, push, live] {
    while (true) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EBADF || errno == EINVAL) return;  // the listener is gone
        // Out of descriptors or memory: wait for some to come back rather
        // than spin.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        continue;
      }
      // Requests change charts and drive the presentation: only this user's
      // processes are served.
      if (!peer_is_own_user(fd)) {
        ::close(fd);
        continue;
      }
      // PowerPoint's own connections always get in; every other client
      // shares the cap, so idle or rude clients cannot pile up threads.
      const std::int32_t pid = peer_pid(fd);
      const bool host = limits.host_pid > 0 && pid == limits.host_pid;
      if (!host && live->load() >= limits.max_connections) {
        const std::string refusal = frame("E\tbusy\tthe helper serves at most " +
                                          std::to_string(limits.max_connections) +
                                          " connections at a time; try again later\n");
        (void)!::send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        continue;
      }
      if (!host) ++*live;
      std::thread([fd, queue, limits, push, live, host] {
        serve_connection(fd, queue, limits, push);
        if (!host) --*live;
      }).detach();
    }
  }).detach();
}

}  // namespace plv_pptx_mac_helper::server
