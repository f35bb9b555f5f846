// The link's channel, inbox operations and the edit that goes into a chart.
#include <sys/wait.h>

#include <cstdio>
#include <thread>

#include "plv_json/json.h"
#include "plv_pptx_mac_helper/gridsheet.h"
#include "plv_pptx_sheet_link/formulas.h"
#include "plv_pptx_sheet_link/window_title.h"

namespace plv_pptx_mac_helper::gridsheet {

namespace proto = plv_pptx_sheet_link::protocol;
namespace th = proto::to_helper;

// Queues one encoded message for receive and doesn't wait for it to be written. False means the
// channel is closed or the message didn't fit.
bool Channel::send(const ToHelper& message) {
  const bool quit = std::holds_alternative<th::Quit>(message.body);
  std::string line = ToHelper::encode(message);
  {
    std::lock_guard lock(mu_);
    if (closed_) return false;
    // "quit" always gets in: it is what ends a data sheet that stopped reading.
    if (!quit && (queue_.size() >= kMaxQueued || bytes_ + line.size() > kMaxQueuedBytes)) {
      std::fprintf(stderr, "data sheet: the pipe's queue is full; a message is dropped\n");
      return false;
    }
    // receive subtracts the same size and close sets the sum to 0, so bytes_ stays the total of
    // the lines still waiting.
    bytes_ += line.size();
    queue_.emplace_back(std::move(line), quit);
  }
  cv_.notify_one();
  return true;
}

// Blocks until there is a line; the bool marks "quit". Once the last sender is gone, lines already
// queued are still delivered before nullopt comes. A Sender must exist before the first call, as
// zero senders and an empty queue mean the end.
std::optional<std::pair<std::string, bool>> Channel::receive() {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [this] { return closed_ || !queue_.empty() || senders_ == 0; });
  if (closed_ || queue_.empty()) return std::nullopt;
  auto next = std::move(queue_.front());
  queue_.pop_front();
  bytes_ -= next.first.size();
  return next;
}

void Channel::add_sender() {
  std::lock_guard lock(mu_);
  ++senders_;
}

void Channel::drop_sender() {
  {
    std::lock_guard lock(mu_);
    --senders_;
  }
  // Wakes receive, which would otherwise go on waiting for a line nobody is left to send.
  cv_.notify_all();
}

// Unlike the loss of the last sender, this throws the waiting lines away and makes later sends
// fail.
void Channel::close() {
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    queue_.clear();
    bytes_ = 0;
  }
  cv_.notify_all();
}

Sender::Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {
  channel_->add_sender();
}
// A copy counts as a sender of its own, to match the drop in its destructor.
Sender::Sender(const Sender& other) : channel_(other.channel_) { channel_->add_sender(); }
Sender::~Sender() { channel_->drop_sender(); }

// waitpid also reaps the child, after which the system may give its id to another process; ended_
// makes sure it isn't waited for again.
bool Child::running() {
  std::lock_guard lock(mu_);
  if (ended_) return false;
  int status = 0;
  const int r = ::waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  ended_ = true;  // reaped, or no longer ours to wait for
  return false;
}

Link::Link(Sender sender, std::shared_ptr<Child> child, std::shared_ptr<Inbox> inbox)
    : sender_(std::move(sender)), child_(std::move(child)), inbox_(std::move(inbox)) {}

Link::~Link() {
  (void)sender_.send({th::Quit{}});
  // The child is neither killed nor waited for here: it ends on "quit" or when its pipes
  // close, and a watcher reaps it so no zombie stays behind.
  if (child_) {
    // The thread holds the shared child itself, so the Link can be gone while it waits.
    std::thread([child = child_] {
      while (child->running()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }).detach();
  }
}

// The inbox is switched to the new chart before the message goes out, so an edit still waiting for
// the previous chart is dropped and take judges later ones against the new chart.
void Link::open(const std::string& chart_ref, const plv_json::Value& document, Place place) {
  {
    std::lock_guard lock(inbox_->mu);
    inbox_->hidden = false;
    inbox_->opened = true;
    inbox_->pending.reset();
    inbox_->shown = chart_ref;
    ++inbox_->opens;
  }
  send({th::Open{chart_ref, document, plv_pptx_sheet_link::window_title(document), place}});
}

// Moves an open sheet to another chart. It does nothing when the sheet is closed or already shows
// that chart, so it never brings a window up.
void Link::follow(const std::string& chart_ref, const plv_json::Value& document) {
  {
    std::lock_guard lock(inbox_->mu);
    if (!inbox_->opened || inbox_->hidden || inbox_->gone || inbox_->shown == chart_ref) return;
    inbox_->pending.reset();
    inbox_->shown = chart_ref;
    ++inbox_->opens;
  }
  send({th::Switch{chart_ref, document, plv_pptx_sheet_link::window_title(document)}});
}

// Sends a new document for the chart already shown. A waiting edit and the open count stay as they
// are, so the follower keeps its deck window.
void Link::refresh(const std::string& chart_ref, const plv_json::Value& document) {
  {
    std::lock_guard lock(inbox_->mu);
    if (inbox_->shown != chart_ref) return;
  }
  send({th::Switch{chart_ref, document, plv_pptx_sheet_link::window_title(document)}});
}

void Link::send(const ToHelper& message) { (void)sender_.send(message); }

// Hands out the waiting edit once. An edit for a chart that is no longer shown is discarded, not
// kept for later.
Link::Taken Link::take() {
  Taken out;
  std::lock_guard lock(inbox_->mu);
  auto change = std::move(inbox_->pending);
  inbox_->pending.reset();
  if (change && inbox_->shown && change->chart_ref == *inbox_->shown) {
    // Remembered so that fail can tell the data sheet which edit was refused.
    inbox_->handed = std::pair{change->chart_ref, change->seq};
    if (inbox_->arrival) {
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                  *inbox_->arrival)
                            .count();
      inbox_->arrival.reset();
      std::fprintf(stderr, "data sheet: edit %lld picked up %.1f ms after it came\n",
                   static_cast<long long>(change->seq), ms);
    }
    out.change = std::move(change);
  }
  out.closed = inbox_->hidden || inbox_->gone;
  return out;
}

std::optional<std::string> Link::take_open_source() {
  std::lock_guard lock(inbox_->mu);
  auto ref = std::move(inbox_->open_source);
  inbox_->open_source.reset();
  // The request was cleared above either way, so one for another chart is dropped and doesn't come
  // back on the next call.
  if (ref && inbox_->shown == ref) return ref;
  return std::nullopt;
}

// Reports the edit last handed out by take. The pair is cleared first, so a second call for the
// same edit sends nothing.
void Link::fail(const std::string& message) {
  std::optional<std::pair<std::string, std::int64_t>> handed;
  {
    std::lock_guard lock(inbox_->mu);
    handed = std::move(inbox_->handed);
    inbox_->handed.reset();
  }
  if (handed) send({th::Failed{handed->first, handed->second, message}});
}

bool Link::alive() {
  // A data sheet whose pipe ended is dead even while its process is still on its way out
  // (saving, tearing down): it can bring no edit back, and a chart sent to it opens nowhere.
  {
    std::lock_guard lock(inbox_->mu);
    if (inbox_->gone) return false;
  }
  // A link without a child process counts as alive until its pipe ends.
  return !child_ || child_->running();
}

// Asks the data sheet and blocks, looking every 10 ms until the answer comes, the limit passes or
// the pipe ends.
std::optional<plv_json::Value> Link::query(std::chrono::milliseconds limit) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(inbox_->mu);
    id = ++inbox_->last_query;
    // Registered before the question is sent, so even an immediate answer finds its id among those
    // waited for.
    inbox_->waiting.insert(id);
  }
  send({th::Query{id}});
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    {
      std::lock_guard lock(inbox_->mu);
      // Looked at before the deadline, so an answer that is already there counts even when the
      // time is up.
      if (auto it = inbox_->answers.find(id); it != inbox_->answers.end()) {
        plv_json::Value answer = std::move(it->second);
        inbox_->answers.erase(it);
        inbox_->waiting.erase(id);
        return answer;
      }
      if (std::chrono::steady_clock::now() >= deadline || inbox_->gone) {
        // A question given up on is no longer listed as waited for.
        inbox_->waiting.erase(id);
        return std::nullopt;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Works on a copy and leaves the given document alone; one that isn't an object is replaced by an
// empty object.
plv_json::Value apply(const plv_json::Value& document, const Change& change) {
  plv_json::Value out = document.is_object() ? document : plv_json::Value::object();
  out["seriesData"] = change.series_data;
  // Without a value in the change, the document keeps the orientation it had.
  if (change.transposed) out["isDataTransposed"] = *change.transposed;
  plv_pptx_sheet_link::formulas::store(out, change.sheet);
  return out;
}

}  // namespace plv_pptx_mac_helper::gridsheet
