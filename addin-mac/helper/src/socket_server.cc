#include "plv_pptx_mac_helper/socket_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "plv_pptx_mac_helper/fields.h"
#include "plv_pptx_mac_helper/push.h"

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

bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > s.size()) return false;
    char32_t c = len == 1 ? b : (b & (0xFF >> (len + 1)));
    for (std::size_t k = 1; k < len; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80) return false;
      c = (c << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c < 0xE000)) {
      return false;
    }
    i += len;
  }
  return true;
}

// Reads lines from a stream: 8 KiB at a time, at most kMaxLine per line.
class LineReader {
 public:
  LineReader(int fd, std::size_t max_line) : fd_(fd), max_(max_line) {}
  // The next line without its line feed; none at the end of the stream, on
  // an error or for a line over the bound.
  std::optional<std::string> next() {
    while (true) {
      const auto nl = buf_.find('\n', scanned_);
      if (nl != std::string::npos) {
        std::string line = buf_.substr(0, nl);
        buf_.erase(0, nl + 1);
        scanned_ = 0;
        return line;
      }
      scanned_ = buf_.size();
      if (buf_.size() > max_) return std::nullopt;
      char chunk[8192];
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0 && !buf_.empty()) {
          // A last line without a line feed still counts.
          std::string line = std::move(buf_);
          buf_.clear();
          scanned_ = 0;
          return line;
        }
        return std::nullopt;
      }
      buf_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::size_t max_;
  std::string buf_;
  std::size_t scanned_ = 0;
};

}  // namespace

Connection::~Connection() { ::close(fd_); }

bool Connection::write_all(std::string_view bytes) {
  std::lock_guard<std::mutex> lock(write_mu_);
  return server::write_all(fd_, bytes);
}

void serve_connection(int fd, std::shared_ptr<RequestQueue> queue, std::size_t max_line, std::shared_ptr<Push> push) {
  auto conn = std::make_shared<Connection>(fd);
  const std::int32_t pid = peer_pid(fd);
  LineReader reader(fd, max_line);
  while (auto line = reader.next()) {
    if (line->size() > max_line || !valid_utf8(*line)) break;
    if (!line->empty() && line->back() == '\r') line->pop_back();
    const std::string_view trimmed = fields::trim(*line);
    // The push channel is taken over by its own writer; nothing is answered.
    if (trimmed == "listen" || trimmed == "listen\tseq") {
      if (push) push->listen(conn, trimmed != "listen");
      continue;
    }
    auto reply = std::make_shared<Reply>();
    if (!queue->push(Request{std::move(*line), reply, pid})) break;
    auto text = reply->wait();
    const bool sent = text && conn->write_all(frame(*text));
    reply->written();
    if (!sent) break;
  }
  // Closing the read side ends the client's wait; the descriptor itself is
  // closed once the push writer of this connection lets go too.
  ::shutdown(fd, SHUT_RDWR);
}

void start_accepting(int listener, std::shared_ptr<RequestQueue> queue, std::size_t max_line,
                     std::shared_ptr<Push> push) {
  std::thread([listener, queue, max_line, push] {
    while (true) {
      const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EBADF || errno == EINVAL) return;  // the listener is gone
        continue;
      }
      // Requests change charts and drive the presentation: only this user's
      // processes are served.
      if (!peer_is_own_user(fd)) {
        ::close(fd);
        continue;
      }
      std::thread(serve_connection, fd, queue, max_line, push).detach();
    }
  }).detach();
}

}  // namespace plv_pptx_mac_helper::server
