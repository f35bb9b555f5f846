#pragma once
// The channels between the control channel's connection threads and the user-interface
// thread: each request travels with the sending end of its own one-shot reply channel.
// JSON crosses as compact text, so no JSON library appears in this header.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace cellwright_ui::control {

namespace detail {
struct ReplyState {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<std::string> value;
  bool sender_gone = false;
  bool receiver_gone = false;
  // The answer is being worked out off the user-interface thread (a Solver search), so the
  // connection waits for it past the time a frame would take.
  bool working = false;
};
}  // namespace detail

// The answering side of one request; answering consumes it. Dropping it unanswered tells the
// waiting connection that no answer will come.
class ReplySender {
 public:
  explicit ReplySender(std::shared_ptr<detail::ReplyState> s) : state_(std::move(s)) {}
  ReplySender(ReplySender&&) = default;
  ReplySender& operator=(ReplySender&&);
  ~ReplySender();
  // False when nobody waits any longer (the client's connection gave up).
  bool send(std::string answer_json);
  // Tells the waiting connection that the answer comes later, from work that runs on.
  void working();

 private:
  void drop();
  std::shared_ptr<detail::ReplyState> state_;
};

class ReplyReceiver {
 public:
  explicit ReplyReceiver(std::shared_ptr<detail::ReplyState> s) : state_(std::move(s)) {}
  ReplyReceiver(ReplyReceiver&&) = default;
  ~ReplyReceiver();
  // The answer, or none when the time passed or the sender was dropped unanswered.
  std::optional<std::string> wait_for(std::chrono::milliseconds limit);
  // Whether the sender said the answer is being worked on and has neither sent nor dropped it.
  bool still_working();

 private:
  std::shared_ptr<detail::ReplyState> state_;
};

struct ControlRequest {
  ReplySender reply;
  std::string method;
  std::string params_json;

  static std::pair<ControlRequest, ReplyReceiver> make(std::string method, std::string params_json);
};

namespace detail {
struct QueueState {
  std::mutex mutex;
  std::deque<ControlRequest> items;
  std::size_t senders = 0;
  bool receiver_gone = false;
};
}  // namespace detail

// Many senders (one per connection thread), one receiver (the user-interface thread).
class RequestSender {
 public:
  explicit RequestSender(std::shared_ptr<detail::QueueState> s);
  RequestSender(const RequestSender& other);
  RequestSender& operator=(const RequestSender&) = delete;
  ~RequestSender();
  // False when the receiving end is gone (the window shut down).
  bool send(ControlRequest request);

 private:
  std::shared_ptr<detail::QueueState> state_;
};

struct Empty {};
struct Disconnected {};

class RequestReceiver {
 public:
  explicit RequestReceiver(std::shared_ptr<detail::QueueState> s) : state_(std::move(s)) {}
  RequestReceiver(RequestReceiver&&) = default;
  RequestReceiver& operator=(RequestReceiver&&) = default;
  ~RequestReceiver();
  std::variant<ControlRequest, Empty, Disconnected> try_recv();

 private:
  std::shared_ptr<detail::QueueState> state_;
};

std::pair<RequestSender, RequestReceiver> request_channel();

}  // namespace cellwright_ui::control
