/*
 * Sends texts to one listening connection at a time. listen gives the slot a fresh channel and a
 * detached writer thread, send queues a text there without touching the socket, and the writer
 * puts it on the wire. The slot empties through ended or a failed write. mu_ guards the owner and
 * the slot; where a channel's lock is needed as well, mu_ is taken first.
 */
#include "plv_pptx_mac_helper/push.h"

#include <condition_variable>
#include <deque>
#include <thread>

#include "plv_pptx_mac_helper/socket_server.h"

namespace plv_pptx_mac_helper {

std::atomic<std::uint64_t> Push::NEXT{0};

// An unbounded channel of byte strings from senders to one writer thread.
struct Push::Channel {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<std::string> q;
  bool closed = false;

  bool put(std::string bytes) {
    std::lock_guard<std::mutex> lock(mu);
    if (closed) return false;
    q.push_back(std::move(bytes));
    cv.notify_one();
    return true;
  }
  void close() {
    std::lock_guard<std::mutex> lock(mu);
    closed = true;
    cv.notify_all();
  }
  // The next message; none once closed (messages still queued are dropped).
  std::optional<std::string> take() {
    std::unique_lock<std::mutex> lock(mu);
    cv.wait(lock, [&] { return closed || !q.empty(); });
    if (closed) return std::nullopt;
    std::string s = std::move(q.front());
    q.pop_front();
    return s;
  }
};

void Push::set_owner(std::int32_t pid) {
  std::lock_guard<std::mutex> lock(mu_);
  owner_ = pid;
}

// A set owner is the only process let in. Without one, a live listener gives way only to its own
// process, and a pid of 0 or less counts as a stranger; a dead listener is simply replaced.
bool Push::listen(std::shared_ptr<server::Connection> conn, bool sequenced) {
  std::lock_guard<std::mutex> lock(mu_);
  const std::int32_t pid = server::peer_pid(conn->fd());
  if (owner_ > 0 && pid != owner_) return false;
  if (owner_ <= 0 && slot_ && server::peer_alive(slot_->conn->fd())) {
    const std::int32_t holder = server::peer_pid(slot_->conn->fd());
    if (pid <= 0 || holder <= 0 || pid != holder) return false;
  }
  auto channel = std::make_shared<Channel>();
  const std::uint64_t generation = NEXT.fetch_add(1);
  // Closing the old channel wakes its writer so that it can end; otherwise that thread would keep
  // waiting on a queue nobody fills.
  if (slot_) slot_->channel->close();
  slot_ = Slot{generation, conn, channel, sequenced};
  std::thread([self = shared_from_this(), channel, conn, generation] { self->writer(channel, conn, generation); })
      .detach();
  return true;
}

std::optional<Push::Peer> Push::peer() {
  std::lock_guard<std::mutex> lock(mu_);
  if (!slot_) return std::nullopt;
  const std::int32_t pid = server::peer_pid(slot_->conn->fd());
  return Peer{pid > 0, pid, slot_->sequenced};
}

bool Push::send(std::string_view text) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!slot_) return false;
  // The byte length goes first, on its own line: "abc" is queued as 3, a newline and abc. True
  // means queued, not delivered.
  return slot_->channel->put(std::to_string(text.size()) + "\n" + std::string(text));
}

void Push::ended(const server::Connection* conn) {
  std::lock_guard<std::mutex> lock(mu_);
  if (!slot_ || slot_->conn.get() != conn) return;
  slot_->channel->close();
  slot_.reset();
}

void Push::writer(std::shared_ptr<Channel> channel, std::shared_ptr<server::Connection> conn,
                  std::uint64_t generation) {
  while (auto bytes = channel->take()) {
    if (conn->write_all(*bytes)) continue;
    // The add-in went away: the slot empties unless a newer "listen" has
    // already replaced this generation.
    std::lock_guard<std::mutex> lock(mu_);
    if (slot_ && slot_->generation == generation) {
      slot_->channel->close();
      slot_.reset();
    }
    return;
  }
}

}  // namespace plv_pptx_mac_helper
