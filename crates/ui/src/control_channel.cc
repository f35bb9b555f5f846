/*
 * Carries requests from senders to a receiver through a mutex-guarded queue, and brings one answer
 * back for each through a separate shared reply state. request_channel makes the two ends of the
 * queue; ControlRequest::make pairs a request, which owns the ReplySender, with the ReplyReceiver
 * to wait on. An end that goes away records it in the shared state, so the other side sees it
 * instead of waiting for nothing.
 */
#include "cellwright_ui/control_channel.h"

namespace cellwright_ui::control {

ReplySender& ReplySender::operator=(ReplySender&& other) {
  if (this != &other) {
    // The old state is dropped before it is replaced, so whoever waits on it wakes without an
    // answer.
    drop();
    state_ = std::move(other.state_);
  }
  return *this;
}

ReplySender::~ReplySender() { drop(); }

void ReplySender::drop() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->sender_gone = true;
  }
  state_->changed.notify_all();
  state_.reset();
}

// One answer at most: drop() wakes the waiter and clears state_, so a second send returns false.
bool ReplySender::send(std::string answer) {
  if (!state_) return false;
  bool delivered = false;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->receiver_gone) {
      state_->value = std::move(answer);
      delivered = true;
    }
  }
  drop();
  return delivered;
}

void ReplySender::working() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->working = true;
  }
  state_->changed.notify_all();
}

// Tells the two empty results of wait_for apart: true after a timeout with work in progress, false
// once the sender is gone.
bool ReplyReceiver::still_working() {
  std::lock_guard lock(state_->mutex);
  return state_->working && !state_->sender_gone && !state_->value;
}

ReplyReceiver::~ReplyReceiver() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->receiver_gone = true;
}

std::optional<std::string> ReplyReceiver::wait_for(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait_for(lock, limit, [&] { return state_->value || state_->sender_gone; });
  if (state_->value) {
    std::optional<std::string> out = std::move(state_->value);
    // A moved-from optional still counts as holding a value, so without the reset a second wait
    // would return a leftover string.
    state_->value.reset();
    return out;
  }
  return std::nullopt;
}

std::pair<ControlRequest, ReplyReceiver> ControlRequest::make(std::string method,
                                                              std::string params_json) {
  auto state = std::make_shared<detail::ReplyState>();
  return {ControlRequest{ReplySender(state), std::move(method), std::move(params_json)},
          ReplyReceiver(state)};
}

RequestSender::RequestSender(std::shared_ptr<detail::QueueState> s) : state_(std::move(s)) {
  std::lock_guard lock(state_->mutex);
  ++state_->senders;
}

RequestSender::RequestSender(const RequestSender& other) : RequestSender(other.state_) {}

RequestSender::~RequestSender() {
  std::lock_guard lock(state_->mutex);
  --state_->senders;
}

bool RequestSender::send(ControlRequest request) {
  std::lock_guard lock(state_->mutex);
  if (state_->receiver_gone) return false;
  state_->items.push_back(std::move(request));
  return true;
}

RequestReceiver::~RequestReceiver() {
  if (!state_) return;
  std::deque<ControlRequest> left;
  {
    std::lock_guard lock(state_->mutex);
    state_->receiver_gone = true;
    left.swap(state_->items);
  }
  // Unanswered requests drop their reply senders here, outside the lock.
}

std::variant<ControlRequest, Empty, Disconnected> RequestReceiver::try_recv() {
  std::lock_guard lock(state_->mutex);
  if (!state_->items.empty()) {
    ControlRequest r = std::move(state_->items.front());
    state_->items.pop_front();
    return r;
  }
  // Checked only once the queue is empty, so requests queued by senders that have since gone are
  // still delivered.
  if (state_->senders == 0) return Disconnected{};
  return Empty{};
}

std::pair<RequestSender, RequestReceiver> request_channel() {
  auto state = std::make_shared<detail::QueueState>();
  return {RequestSender(state), RequestReceiver(state)};
}

}  // namespace cellwright_ui::control
