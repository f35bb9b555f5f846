// The helper's Unix stream socket: request lines in, framed answers out.
// Socket threads never touch chart state; they hand each line with a private
// reply slot to the main thread and write back what it answers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace plv_pptx_mac_helper {
class Push;
}

namespace plv_pptx_mac_helper::server {

// Longest request line taken for the requests that carry chart documents.
inline constexpr std::size_t kMaxLine = 64u << 20;
// Longest line of every other request.
inline constexpr std::size_t kMaxSmallLine = 64u << 10;

// What one client may take of the server. A line over its bound is answered
// with an error and skipped; a connection beyond the cap is refused with an
// error frame and closed; a connection silent for `idle_ms` is closed. The
// add-in's own process (`host_pid`, PowerPoint's) is never refused nor timed
// out, and a connection that became the push channel never times out.
struct Limits {
  std::size_t large_line = kMaxLine;
  std::size_t small_line = kMaxSmallLine;
  std::size_t max_connections = 64;
  long idle_ms = 10 * 60 * 1000;
  std::int32_t host_pid = 0;  // 0: not known
};

// Whether a request (named by its first field) carries a chart document or
// another large value, and so gets the large line bound.
bool carries_documents(std::string_view word);

// The one answer to one request; the main thread fills it or drops it.
class Reply {
 public:
  void send(std::string text);
  // Dropped without an answer: the connection ends.
  void drop();
  // Waits for the answer; none when it was dropped.
  std::optional<std::string> wait();
  // The connection has written the answer, or can no longer write it.
  void written();
  // Waits, at most `ms`, until the answer has been written: an answer that must reach the
  // peer before what its request sets off on the same connection (a push) waits here.
  void wait_written(long ms);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  bool written_ = false;
  std::optional<std::string> text_;
};

struct Request {
  std::string line;
  std::shared_ptr<Reply> reply;
  // The sending process as the socket reports it; 0 when unknown.
  std::int32_t peer_pid = 0;
  // Set only by the main loop's own workers, never by a socket thread: work
  // finished elsewhere that the main thread takes up in its turn.
  std::function<void()> finish;
};

// One accepted stream. Answers and pushes may go to the same connection from
// two threads, so every write takes the connection's write lock.
class Connection {
 public:
  explicit Connection(int fd) : fd_(fd) {}
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  int fd() const { return fd_; }
  bool write_all(std::string_view bytes);

 private:
  int fd_;
  std::mutex write_mu_;
};

// The channel from every connection thread to the main thread.
class RequestQueue {
 public:
  bool push(Request r);  // false once closed
  // The next request; none when closed and empty, or when `timeout_ms`
  // (negative: no limit) passed first. `timed_out` tells the two apart.
  std::optional<Request> pop(long timeout_ms, bool* timed_out = nullptr);
  void close();

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Request> q_;
  bool closed_ = false;
};

// The frame of an answer: its byte length in decimal, a line feed, the text.
std::string frame(const std::string& answer);

// Binds the listener at `path`: the folder is created for this user only,
// an old socket file is removed, and the socket itself is readable and
// writable by this user only. The error text on failure.
std::variant<int, std::string> listen_at(const std::string& path);

// Whether the connected peer runs as this process's user.
bool peer_is_own_user(int fd);
// The connected peer's process id; 0 when the system does not tell.
std::int32_t peer_pid(int fd);

// Starts the accept thread: every connection gets a thread that reads
// lines, checks its peer, queues requests and writes framed answers, within
// `limits`. A connection that sends "listen" becomes `push`'s connection
// when `push` lets it (none: the line is ignored).
void start_accepting(int listener, std::shared_ptr<RequestQueue> queue, Limits limits,
                     std::shared_ptr<Push> push = nullptr);
// The same with the default limits, the large line bound `max_line` and a
// small one no larger.
void start_accepting(int listener, std::shared_ptr<RequestQueue> queue,
                     std::size_t max_line = kMaxLine, std::shared_ptr<Push> push = nullptr);

// Serves one connected stream until it ends (used by the accept thread).
void serve_connection(int fd, std::shared_ptr<RequestQueue> queue, const Limits& limits,
                      std::shared_ptr<Push> push = nullptr);
// Whether the peer of a stream is still there: false once it closed.
bool peer_alive(int fd);

// Answers every request a connection still waits on with `answer` and waits,
// at most `ms`, until those answers are written. The helper calls it before
// it ends on its own, so that no client is left with a closed connection
// and no word of why.
void answer_waiting(const std::string& answer, long ms);

}  // namespace plv_pptx_mac_helper::server
